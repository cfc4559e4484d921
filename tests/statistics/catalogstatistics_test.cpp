#include "statistics/statisticstext.h"
#include "statisticsfixture.h"

#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;

namespace {

struct ExpectedGroup
{
    const char* text; // nullptr for the books without a value
    qint64 books;
    double prezzo;
    double costo;
};

void expectGroups(const std::vector<ValueGroup>& groups, std::vector<ExpectedGroup> expected)
{
    ASSERT_EQ(groups.size(), expected.size());
    for (std::size_t i = 0; i < groups.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(groups[i].blank, expected[i].text == nullptr);
        EXPECT_EQ(groups[i].text, QString::fromUtf8(expected[i].text ? expected[i].text : ""));
        EXPECT_EQ(groups[i].books, expected[i].books);
        EXPECT_DOUBLE_EQ(groups[i].prezzo, expected[i].prezzo);
        EXPECT_DOUBLE_EQ(groups[i].costo, expected[i].costo);
    }
}

std::vector<std::pair<QString, qint64>> bars(const std::vector<YearBucket>& buckets)
{
    std::vector<std::pair<QString, qint64>> result;
    for (const YearBucket& bucket : buckets)
        result.emplace_back(bucket.label, bucket.books);
    return result;
}

// Every figure, amounts with all their digits: figures kept up to date one
// book at a time must equal figures counted afresh, to the last bit.
QString everyFigure(const CatalogueStatistics& statistics, const RegionalSettings& settings)
{
    QStringList lines {StatisticsText::summaryLine(statistics.summary(), settings)};
    const StatisticsSummary s = statistics.summary();
    lines << u"sums %1 %2"_s.arg(s.prezzo.sum, 0, 'g', 17).arg(s.costo.sum, 0, 'g', 17);
    for (const YearBucket& bucket : statistics.years().buckets())
        lines << u"%1=%2"_s.arg(bucket.label).arg(bucket.books);
    const GroupRanking ranking = statistics.ranking(20);
    for (const ValueGroup& group : ranking.largest) {
        lines << u"%1%2=%3 %4 %5"_s.arg(group.blank ? u"-"_s : QString(), group.text)
                     .arg(group.books)
                     .arg(group.prezzo, 0, 'g', 17)
                     .arg(group.costo, 0, 'g', 17);
    }
    lines << u"others %1 %2"_s.arg(ranking.otherBooks).arg(ranking.otherGroups);
    return lines.join(u'\n');
}

} // namespace

class CatalogueStatisticsTest : public StatisticsFixture
{
protected:
    QString summaryLine() const
    {
        return StatisticsText::summaryLine(statistics->summary(), table.regionalSettings());
    }

    // The figures of a new follower, counted from scratch.
    QString countedAfresh(Field groupField) const
    {
        CatalogueStatistics fresh(*view);
        fresh.setGroupField(groupField);
        fresh.setFollowing(true);
        return everyFigure(fresh, table.regionalSettings());
    }

    void expectSameAsCountedAfresh() const
    {
        EXPECT_EQ(everyFigure(*statistics, table.regionalSettings()).toStdString(),
            countedAfresh(statistics->groupField()).toStdString());
    }
};

TEST_F(CatalogueStatisticsTest, SummaryOfEveryBook)
{
    const StatisticsSummary s = statistics->summary();
    EXPECT_EQ(s.shownBooks, 6);
    EXPECT_EQ(s.totalBooks, 6);
    // Book C has no price: five books count, and the smallest is the
    // 0,005 of book B.
    EXPECT_EQ(s.prezzo.books, 5);
    EXPECT_DOUBLE_EQ(s.prezzo.sum, 70.349);
    EXPECT_DOUBLE_EQ(*s.prezzo.average, 70.349 / 5);
    EXPECT_DOUBLE_EQ(*s.prezzo.minimum, 0.005);
    EXPECT_DOUBLE_EQ(*s.prezzo.maximum, 30);
    EXPECT_DOUBLE_EQ(s.costo.sum, 48.833);
    EXPECT_DOUBLE_EQ(*s.costo.minimum, 0);
    EXPECT_EQ(s.pages, 1130);
    EXPECT_EQ(s.withoutCode, 2);
    EXPECT_EQ(s.withoutAuthor, 1);
    // Book B on the new book's date and book C without one; book E's
    // 2 January 1900 is a date.
    EXPECT_EQ(s.withoutDate, 2);
    EXPECT_EQ(summaryLine(),
        u"Libri mostrati: 6 su 6 \u2014 Prezzo: somma 70,35, media 14,07, minimo 0,01, "
        u"massimo 30,00 \u2014 Costo: somma 48,83, media 9,77, minimo 0,00, massimo 20,00 "
        u"\u2014 Pagine in tutto: 1.130 \u2014 Senza codice: 2, senza autore: 1, senza data: 2"_s);
}

TEST_F(CatalogueStatisticsTest, YearsByDecadeWithTheGapsAndTheBooksWithoutADate)
{
    const std::vector<std::pair<QString, qint64>> expected {{u"1900-1909"_s, 1},
        {u"1910-1919"_s, 0}, {u"1920-1929"_s, 0}, {u"1930-1939"_s, 0}, {u"1940-1949"_s, 0},
        {u"1950-1959"_s, 0}, {u"1960-1969"_s, 0}, {u"1970-1979"_s, 1}, {u"1980-1989"_s, 0},
        {u"1990-1999"_s, 1}, {u"2000-2009"_s, 1}, {u"Senza data"_s, 2}};
    EXPECT_EQ(bars(statistics->years().buckets()), expected);
}

struct GroupCase
{
    const char* name;
    Field field;
    std::vector<ExpectedGroup> groups;
};

class GroupsByColumn : public CatalogueStatisticsTest,
                       public ::testing::WithParamInterface<GroupCase>
{
};

// Values that differ only in letter case are one group, spelt as most of its
// books spell it (the first met on a tie); groups of as many books follow
// the collation, the books without a value first.
TEST_P(GroupsByColumn, LargestFirst)
{
    statistics->setGroupField(GetParam().field);
    const GroupRanking ranking = statistics->ranking(20);
    expectGroups(ranking.largest, GetParam().groups);
    EXPECT_EQ(ranking.otherBooks, 0);
    EXPECT_EQ(ranking.otherGroups, 0);
}

INSTANTIATE_TEST_SUITE_P(Statistics, GroupsByColumn,
    ::testing::Values(GroupCase {"Lingua", Field::Lingua,
                          {{"Italiano", 3, 32.35, 25.5}, {nullptr, 1, 7.999, 3.333},
                              {"Francese", 1, 30, 20}, {"Inglese", 1, 0, 0}}},
        GroupCase {"Autore", Field::Autore,
            {{"Bianchi Anna", 2, 50, 35.5}, {"Rossi Mario", 2, 12.35, 10}, {nullptr, 1, 0, 0},
                {"Verdi Luca", 1, 7.999, 3.333}}},
        GroupCase {"Casaedi", Field::Casaedi,
            {{"Einaudi", 3, 32.345, 25.5}, {"Adelphi", 2, 30.005, 20},
                {"Ricordi", 1, 7.999, 3.333}}},
        GroupCase {"Formato", Field::Formato, {{nullptr, 6, 70.349, 48.833}}}),
    [](const ::testing::TestParamInfo<GroupCase>& test) { return std::string(test.param.name); });

TEST_F(CatalogueStatisticsTest, OnlyTheBooksTheFilterLetsThrough)
{
    filterOn(Field::Lingua, u"italiano"_s); // books A, B and D, whatever their letter case
    EXPECT_EQ(summaryLine(),
        u"Libri mostrati: 3 su 6 \u2014 Prezzo: somma 32,35, media 10,78, minimo 0,01, "
        u"massimo 20,00 \u2014 Costo: somma 25,50, media 8,50, minimo 0,00, massimo 15,50 "
        u"\u2014 Pagine in tutto: 670 \u2014 Senza codice: 1, senza autore: 0, senza data: 1"_s);
    // 1998 and 2005 span less than 30 years: a bar a year.
    const std::vector<std::pair<QString, qint64>> expected {{u"1998"_s, 1}, {u"1999"_s, 0},
        {u"2000"_s, 0}, {u"2001"_s, 0}, {u"2002"_s, 0}, {u"2003"_s, 0}, {u"2004"_s, 0},
        {u"2005"_s, 1}, {u"Senza data"_s, 1}};
    EXPECT_EQ(bars(statistics->years().buckets()), expected);
    statistics->setGroupField(Field::Autore);
    expectGroups(statistics->ranking(20).largest,
        {{"Rossi Mario", 2, 12.35, 10}, {"Bianchi Anna", 1, 20, 15.5}});

    // Sorting and grouping the grid change nothing.
    const QString before = everyFigure(*statistics, table.regionalSettings());
    view->sortBy(view->layout().columnOf(Field::Prezzo), SortOrder::Descending);
    view->groupBy(view->layout().columnOf(Field::Casaedi));
    EXPECT_EQ(everyFigure(*statistics, table.regionalSettings()), before);
}

TEST_F(CatalogueStatisticsTest, FollowsAChangeADeletionAndTheirUndoAtOnce)
{
    const QString original = everyFigure(*statistics, table.regionalSettings());
    QSignalSpy changed(statistics.get(), &CatalogueStatistics::changed);

    table.moveToRow(rowTitled(u"D"_s));
    table.edit();
    table.setText(Field::Lingua, u"Inglese"_s);
    table.setText(Field::Prezzo, u"25"_s);
    table.post();
    EXPECT_FALSE(changed.isEmpty());
    expectGroups(statistics->ranking(20).largest,
        {{"Inglese", 2, 25, 15.5}, {"Italiano", 2, 12.35, 10}, {nullptr, 1, 7.999, 3.333},
            {"Francese", 1, 30, 20}});
    EXPECT_DOUBLE_EQ(statistics->summary().prezzo.sum, 75.349);
    expectSameAsCountedAfresh();

    table.moveToRow(rowTitled(u"A"_s));
    table.remove();
    expectGroups(statistics->ranking(20).largest,
        {{"Inglese", 2, 25, 15.5}, {nullptr, 1, 7.999, 3.333}, {"Francese", 1, 30, 20},
            {"Italiano", 1, 0.005, 0}});
    EXPECT_EQ(statistics->summary().shownBooks, 5);
    EXPECT_EQ(statistics->summary().totalBooks, 5);
    EXPECT_EQ(statistics->years().buckets().front().label, u"1900-1909"_s);
    expectSameAsCountedAfresh();

    ASSERT_TRUE(dm.journal().canUndo());
    dm.journal().undo(); // A back
    expectSameAsCountedAfresh();
    dm.journal().undo(); // D as it was
    EXPECT_EQ(
        everyFigure(*statistics, table.regionalSettings()).toStdString(), original.toStdString());
}

TEST_F(CatalogueStatisticsTest, ABookHiddenByTheFilterChangesTheTotalOnly)
{
    filterOn(Field::Lingua, u"Francese"_s);
    QSignalSpy changed(statistics.get(), &CatalogueStatistics::changed);
    addBook({{Field::Titolo, u"G"_s}, {Field::Lingua, u"Inglese"_s}, {Field::Prezzo, u"99"_s}});
    EXPECT_FALSE(changed.isEmpty());
    const StatisticsSummary s = statistics->summary();
    EXPECT_EQ(s.shownBooks, 1);
    EXPECT_EQ(s.totalBooks, 7);
    EXPECT_DOUBLE_EQ(s.prezzo.sum, 30);

    addBook({{Field::Titolo, u"H"_s}, {Field::Lingua, u"FRANCESE"_s}, {Field::Prezzo, u"1,5"_s}});
    EXPECT_EQ(statistics->summary().shownBooks, 2);
    expectSameAsCountedAfresh();
}

TEST_F(CatalogueStatisticsTest, NotFollowingItKeepsItsFiguresAndCountsAgainWhenFollowingAgain)
{
    statistics->setFollowing(false);
    QSignalSpy changed(statistics.get(), &CatalogueStatistics::changed);
    addBook({{Field::Titolo, u"G"_s}, {Field::Lingua, u"Inglese"_s}});
    filterOn(Field::Lingua, u"Inglese"_s);
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_EQ(statistics->summary().shownBooks, 6);

    statistics->setGroupField(Field::Autore);
    statistics->setFollowing(true);
    EXPECT_EQ(statistics->summary().shownBooks, 2);
    expectSameAsCountedAfresh();
}

TEST_F(CatalogueStatisticsTest, ManyValuesShowTheLargestAndTheRestTogether)
{
    // 25 more publishers of one book each, and a second Ricordi.
    for (int i = 0; i < 25; ++i)
        addBook({{Field::Titolo, u"Z%1"_s.arg(i)},
            {Field::Casaedi, u"Editore %1"_s.arg(i, 2, 10, QChar(u'0'))}});
    addBook({{Field::Titolo, u"ZZ"_s}, {Field::Casaedi, u"RICORDI"_s}});
    statistics->setGroupField(Field::Casaedi);
    const GroupRanking ranking = statistics->ranking(20);
    ASSERT_EQ(ranking.largest.size(), 20u);
    EXPECT_EQ(ranking.largest[0].text, u"Einaudi"_s);
    EXPECT_EQ(ranking.largest[1].text, u"Adelphi"_s);
    EXPECT_EQ(ranking.largest[2].text, u"Ricordi"_s);
    EXPECT_EQ(ranking.largest[2].books, 2);
    // Then the publishers of one book in the collation's order.
    EXPECT_EQ(ranking.largest[3].text, u"Editore 00"_s);
    EXPECT_EQ(ranking.largest[19].text, u"Editore 16"_s);
    EXPECT_EQ(ranking.otherBooks, 8);
    EXPECT_EQ(ranking.otherGroups, 8);
}

// A pick in the drop-down gives the value as the first book in the
// catalogue's order writes it, which need not be the spelling shown.
TEST_F(CatalogueStatisticsTest, FilterTextIsTheSpellingOfTheFirstBookInTheCatalogue)
{
    addBook({{Field::Titolo, u"0"_s}, {Field::Casaedi, u"ADELPHI"_s}});
    statistics->setGroupField(Field::Casaedi);
    const std::vector<ValueGroup> groups = statistics->ranking(20).largest;
    ASSERT_FALSE(groups.empty());
    EXPECT_EQ(groups[0].text, u"Adelphi"_s);
    EXPECT_EQ(groups[0].books, 3);
    EXPECT_EQ(statistics->filterText(groups[0]), u"ADELPHI"_s);

    ValueGroup blank;
    blank.blank = true;
    EXPECT_EQ(statistics->filterText(blank), QString());
}

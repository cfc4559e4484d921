#include "catalogfixture.h"
#include "components/grid/bandedtableview.h"
#include "components/grid/gridsummaries.h"

#include <string>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Book
{
    const char* titolo;
    const char* autore;
    const char* lingua;
    const char* prezzo;
    const char* npagine;
    const char* data;
};

// Titles in order: ALFA, BETA, DELTA, EPSILON, GAMMA.
const Book books[] = {
    {"ALFA", "ROSSI", "ITALIANO", "10", "100", "01/02/2000"},
    {"BETA", "BIANCHI", "INGLESE", "5", "250", ""},
    {"GAMMA", "ROSSI", "ITALIANO", "", "", "15/03/1999"},
    {"DELTA", "VERDI", "FRANCESE", "20,5", "80", "07/09/2012"},
    {"EPSILON", "", "ITALIANO", "7", "333", ""},
};

const Field shownFields[] = {Field::Titolo, Field::Autore, Field::Lingua, Field::Prezzo,
    Field::NPagine, Field::AnnoPubblicazione};
const char* const captions[]
    = {"Titolo", "Autore", "Lingua", "Prezzo", "N.Pagine", "Data pubblicazione"};

void configure(BandedTableView& view)
{
    const int band = view.layout().addBand({QString(), 600, false});
    int position = 0;
    for (const Field field : shownFields) {
        GridColumn column;
        column.field = field;
        column.caption = QString::fromLatin1(captions[position]);
        column.band = band;
        column.position = position++;
        view.layout().addColumn(column);
    }
}

FilterExpression where(Field field, FilterOperator op, const QString& value)
{
    FilterExpression filter;
    filter.root.items.push_back(FilterCondition {field, op, {value}});
    return filter;
}

} // namespace

class GridSummariesTest : public CatalogueFixture
{
protected:
    GridSummariesTest()
    {
        for (const Book& book : books) {
            addBook({{Field::Titolo, QString::fromLatin1(book.titolo)},
                {Field::Autore, QString::fromLatin1(book.autore)},
                {Field::Lingua, QString::fromLatin1(book.lingua)},
                {Field::Prezzo, QString::fromLatin1(book.prezzo)},
                {Field::NPagine, QString::fromLatin1(book.npagine)},
                {Field::AnnoPubblicazione, QString::fromLatin1(book.data)}});
        }
        view = std::make_unique<BandedTableView>(table);
        configure(*view);
    }

    int column(Field field) const { return view->layout().columnOf(field); }
    GridSummaries& summaries() const { return view->summaries(); }

    // The footer texts of a column, group by group in the order shown:
    // "Lingua : ITALIANO=17,00".
    std::vector<std::string> groupFooters(Field field) const
    {
        std::vector<std::string> texts;
        for (int i = 0; i < view->rowCount(); ++i) {
            const BandedTableView::Row row = view->row(i);
            if (row.kind == BandedTableView::Row::Kind::GroupFooter) {
                const QString text = view->groupText(row.group) + u'='
                    + view->footerText(row.group, column(field));
                texts.push_back(text.toStdString());
            }
        }
        return texts;
    }

    std::unique_ptr<BandedTableView> view;
};

using Strings = std::vector<std::string>;

// The grid starts as designed: group footers shown and empty, no grid
// footer.
TEST_F(GridSummariesTest, StartsWithEmptyGroupFootersAndNoGridFooter)
{
    view->groupBy(column(Field::Lingua));
    EXPECT_TRUE(view->groupFootersShown());
    EXPECT_FALSE(view->gridFooterShown());
    EXPECT_TRUE(summaries().isEmpty(SummaryPlace::GroupFooters));
    EXPECT_TRUE(summaries().isEmpty(SummaryPlace::GridFooter));
    for (const Field field : shownFields) {
        if (field != Field::Lingua) {
            EXPECT_EQ(groupFooters(field),
                (Strings {"Lingua : FRANCESE=", "Lingua : INGLESE=", "Lingua : ITALIANO="}))
                << index(field);
        }
        EXPECT_EQ(view->gridFooterText(column(field)), QString()) << index(field);
    }
}

struct OneSummary
{
    const char* name;
    Field field;
    SummaryKind kind;
    const char* expected; // over every book; nullptr: the kind is refused
};

class EachKind : public GridSummariesTest, public ::testing::WithParamInterface<OneSummary>
{
};

// Each kind on numbers, amounts, dates and texts, with books that have no
// value in the column: they count for nothing.
TEST_P(EachKind, ShowsInTheColumnsForm)
{
    const OneSummary& c = GetParam();
    summaries().setKind(SummaryPlace::GridFooter, column(c.field), c.kind);
    if (!c.expected) {
        EXPECT_EQ(summaries().kind(SummaryPlace::GridFooter, column(c.field)), SummaryKind::None);
        EXPECT_EQ(view->gridFooterText(column(c.field)), QString());
        return;
    }
    EXPECT_EQ(view->gridFooterText(column(c.field)), QString::fromLatin1(c.expected));
}

INSTANTIATE_TEST_SUITE_P(OverEveryBook, EachKind,
    ::testing::Values(OneSummary {"AmountSum", Field::Prezzo, SummaryKind::Sum, "42,50"},
        OneSummary {"AmountCount", Field::Prezzo, SummaryKind::Count, "4"},
        OneSummary {"AmountAverage", Field::Prezzo, SummaryKind::Average, "10,63"},
        OneSummary {"AmountMin", Field::Prezzo, SummaryKind::Min, "5,00"},
        OneSummary {"AmountMax", Field::Prezzo, SummaryKind::Max, "20,50"},
        OneSummary {"PagesSum", Field::NPagine, SummaryKind::Sum, "763"},
        OneSummary {"PagesAverageAsAWholeNumber", Field::NPagine, SummaryKind::Average, "191"},
        OneSummary {"PagesMin", Field::NPagine, SummaryKind::Min, "80"},
        OneSummary {"PagesMax", Field::NPagine, SummaryKind::Max, "333"},
        OneSummary {"DateCount", Field::AnnoPubblicazione, SummaryKind::Count, "3"},
        OneSummary {"DateMin", Field::AnnoPubblicazione, SummaryKind::Min, "15/03/1999"},
        OneSummary {"DateMax", Field::AnnoPubblicazione, SummaryKind::Max, "07/09/2012"},
        OneSummary {"DateSumRefused", Field::AnnoPubblicazione, SummaryKind::Sum, nullptr},
        OneSummary {"DateAverageRefused", Field::AnnoPubblicazione, SummaryKind::Average, nullptr},
        OneSummary {"TextCount", Field::Autore, SummaryKind::Count, "4"},
        OneSummary {"TextMin", Field::Autore, SummaryKind::Min, "BIANCHI"},
        OneSummary {"TextMax", Field::Autore, SummaryKind::Max, "VERDI"},
        OneSummary {"TextSumRefused", Field::Autore, SummaryKind::Sum, nullptr},
        OneSummary {"TextAverageRefused", Field::Autore, SummaryKind::Average, nullptr},
        OneSummary {"None", Field::Prezzo, SummaryKind::None, ""}),
    [](const ::testing::TestParamInfo<OneSummary>& row) { return row.param.name; });

// Nested groups: each footer sums its own group; the outer footers hold
// their inner groups.
TEST_F(GridSummariesTest, NestedGroupsEachSumTheirOwnBooks)
{
    view->groupBy(column(Field::Lingua));
    view->groupBy(column(Field::Autore));
    view->expandAll();
    summaries().setKind(SummaryPlace::GroupFooters, column(Field::Prezzo), SummaryKind::Sum);
    summaries().setKind(SummaryPlace::GroupFooters, column(Field::NPagine), SummaryKind::Count);
    EXPECT_EQ(groupFooters(Field::Prezzo),
        (Strings {"Autore : VERDI=20,50", "Lingua : FRANCESE=20,50", "Autore : BIANCHI=5,00",
            "Lingua : INGLESE=5,00", "Autore : =7,00", "Autore : ROSSI=10,00",
            "Lingua : ITALIANO=17,00"}));
    EXPECT_EQ(groupFooters(Field::NPagine),
        (Strings {"Autore : VERDI=1", "Lingua : FRANCESE=1", "Autore : BIANCHI=1",
            "Lingua : INGLESE=1", "Autore : =1", "Autore : ROSSI=1", "Lingua : ITALIANO=2"}));
    // The other place keeps its own choice.
    EXPECT_EQ(view->gridFooterText(column(Field::Prezzo)), QString());
}

// Stores, changes and deletions update the figures at once, the least and
// greatest values included when the book that held them leaves.
TEST_F(GridSummariesTest, FollowStoresChangesAndDeletions)
{
    view->groupBy(column(Field::Lingua));
    const int prezzo = column(Field::Prezzo);
    for (const SummaryKind kind : {SummaryKind::Sum, SummaryKind::Max})
        summaries().setKind(SummaryPlace::GroupFooters, prezzo, kind);
    summaries().setKind(SummaryPlace::GridFooter, prezzo, SummaryKind::Min);
    EXPECT_EQ(groupFooters(Field::Prezzo),
        (Strings {"Lingua : FRANCESE=20,50", "Lingua : INGLESE=5,00", "Lingua : ITALIANO=10,00"}));
    EXPECT_EQ(view->gridFooterText(prezzo), u"5,00"_s);

    addBook({{Field::Titolo, u"ZETA"_s}, {Field::Lingua, u"ITALIANO"_s}, {Field::Prezzo, u"12"_s}});
    EXPECT_EQ(groupFooters(Field::Prezzo).back(), "Lingua : ITALIANO=12,00");

    table.edit(); // ZETA, still current
    table.setText(Field::Prezzo, u"3"_s);
    table.post();
    EXPECT_EQ(groupFooters(Field::Prezzo).back(), "Lingua : ITALIANO=10,00");
    EXPECT_EQ(view->gridFooterText(prezzo), u"3,00"_s);

    table.remove(); // ZETA, the least
    EXPECT_EQ(view->gridFooterText(prezzo), u"5,00"_s);
    for (int i = 0; i < table.recordCount(); ++i) {
        if (table.displayText(table.rowAt(i), Field::Titolo) == u"BETA"_s) {
            table.moveTo(i);
            table.remove(); // the one book of its group
            break;
        }
    }
    EXPECT_EQ(groupFooters(Field::Prezzo),
        (Strings {"Lingua : FRANCESE=20,50", "Lingua : ITALIANO=10,00"}));
    EXPECT_EQ(view->gridFooterText(prezzo), u"7,00"_s);
}

// Group footers can be switched off and the grid footer on; the summaries
// chosen stay.
TEST_F(GridSummariesTest, FootersSwitchOnAndOff)
{
    view->groupBy(column(Field::Lingua));
    EXPECT_EQ(view->rowCount(), 6);
    view->setGroupFootersShown(false);
    EXPECT_EQ(view->rowCount(), 3);
    for (int i = 0; i < view->rowCount(); ++i)
        EXPECT_EQ(view->row(i).kind, BandedTableView::Row::Kind::Group);
    view->setGroupFootersShown(true);
    EXPECT_EQ(view->rowCount(), 6);
    view->setGridFooterShown(true);
    EXPECT_TRUE(view->gridFooterShown());
}

// Amounts added and taken away many times, large ones among them, sum as
// exactly as written: a plain running sum would keep the rounding of each.
TEST_F(GridSummariesTest, ManyChangesLeaveTheSumExact)
{
    const int prezzo = column(Field::Prezzo);
    summaries().setKind(SummaryPlace::GridFooter, prezzo, SummaryKind::Sum);
    EXPECT_EQ(view->gridFooterText(prezzo), u"42,50"_s);
    table.moveTo(0);
    for (int k = 0; k < 2000; ++k) {
        table.edit();
        table.setText(Field::Prezzo, k % 2 ? u"0,1"_s : u"1000000000000000"_s);
        table.post();
    }
    // ALFA ends at 0,10 instead of 10.
    EXPECT_EQ(view->gridFooterText(prezzo), u"32,60"_s);
}

// After any series of stores, changes, deletions, filters and groupings,
// every footer shows what a view made afresh shows.
TEST_F(GridSummariesTest, KeptFiguresMatchAFreshView)
{
    const char* languages[] = {"ITALIANO", "INGLESE", "FRANCESE"};
    const char* authors[] = {"ROSSI", "BIANCHI", "VERDI", "", "NERI"};
    const char* prices[] = {"", "0,10", "0,20", "7", "7", "12,35"};
    const SummaryKind kinds[] = {SummaryKind::Sum, SummaryKind::Min, SummaryKind::Max,
        SummaryKind::Count, SummaryKind::Average};
    auto choose = [&](BandedTableView& v, int step) {
        for (const Field field : shownFields) {
            const int c = v.layout().columnOf(field);
            v.summaries().setKind(SummaryPlace::GroupFooters, c, kinds[(index(field) + step) % 5]);
            v.summaries().setKind(SummaryPlace::GridFooter, c, kinds[(index(field) + 2) % 5]);
        }
    };
    uint32_t seed = 5;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % uint32_t(n));
    };
    bool grouped = true;
    bool filtered = false;
    auto arrange = [&](BandedTableView& v) {
        if (grouped && v.groupedColumns().empty()) {
            v.groupBy(v.layout().columnOf(Field::Lingua));
            v.groupBy(v.layout().columnOf(Field::Autore));
        } else if (!grouped && !v.groupedColumns().empty()) {
            v.ungroup(v.layout().columnOf(Field::Lingua));
            v.ungroup(v.layout().columnOf(Field::Autore));
        }
        if (filtered != v.hasFilter())
            v.setFilter(filtered ? where(Field::Autore, FilterOperator::NotEqual, u"NERI"_s)
                                 : FilterExpression());
    };
    arrange(*view);
    choose(*view, 0);
    for (int step = 0; step < 250; ++step) {
        switch (next(7)) {
        case 0:
        case 1:
            addBook({{Field::Titolo, u"T%1"_s.arg(next(40))},
                {Field::Autore, QString::fromLatin1(authors[next(5)])},
                {Field::Lingua, QString::fromLatin1(languages[next(3)])},
                {Field::Prezzo, QString::fromLatin1(prices[next(6)])},
                {Field::NPagine, next(3) ? QString::number(next(500)) : QString()}});
            break;
        case 2:
            if (table.recordCount() > 0) {
                table.moveTo(next(table.recordCount()));
                table.edit();
                table.setText(Field::Prezzo, QString::fromLatin1(prices[next(6)]));
                table.setText(Field::Autore, QString::fromLatin1(authors[next(5)]));
                table.post();
            }
            break;
        case 3:
        case 4:
            if (table.recordCount() > 0) {
                table.moveTo(next(table.recordCount()));
                table.remove();
            }
            break;
        case 5:
            filtered = !filtered;
            arrange(*view);
            break;
        default:
            if (next(3) == 0) {
                grouped = !grouped;
                arrange(*view);
            } else {
                choose(*view, step);
            }
            break;
        }
        BandedTableView fresh(table);
        configure(fresh);
        arrange(fresh);
        for (const Field field : shownFields) {
            const int c = column(field);
            fresh.summaries().setKind(SummaryPlace::GroupFooters, c,
                view->summaries().kind(SummaryPlace::GroupFooters, c));
            fresh.summaries().setKind(
                SummaryPlace::GridFooter, c, view->summaries().kind(SummaryPlace::GridFooter, c));
        }
        view->expandAll();
        fresh.expandAll();
        ASSERT_EQ(view->rowCount(), fresh.rowCount()) << "step " << step;
        for (const Field field : shownFields) {
            const int c = column(field);
            ASSERT_EQ(view->gridFooterText(c), fresh.gridFooterText(c))
                << "step " << step << " field " << index(field);
            for (int i = 0; i < fresh.rowCount(); ++i) {
                if (fresh.row(i).kind != BandedTableView::Row::Kind::GroupFooter)
                    continue;
                ASSERT_EQ(view->footerText(view->row(i).group, c),
                    fresh.footerText(fresh.row(i).group, c))
                    << "step " << step << " row " << i << " field " << index(field);
            }
        }
    }
}

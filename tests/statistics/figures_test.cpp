// The figures the statistics keep, each on its own: amounts, publication
// years, the values of a text column.
#include "components/filter/caselesscollation.h"
#include "data/codepage.h"
#include "statistics/amountfigures.h"
#include "statistics/publicationyears.h"
#include "statistics/valuecounts.h"

#include <QDate>

#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <random>
#include <set>

using namespace Qt::Literals::StringLiterals;

// --- Amounts

TEST(AmountFigures, SmallestAndLargestAfterTheirBooksLeave)
{
    AmountFigures figures;
    for (const double amount : {5.0, 1.0, 9.0, 1.0})
        figures.add(amount);
    EXPECT_EQ(figures.minimum(), 1.0);
    EXPECT_EQ(figures.maximum(), 9.0);
    figures.remove(1.0);
    EXPECT_EQ(figures.minimum(), 1.0) << "the other book of 1 is still there";
    figures.remove(1.0);
    EXPECT_EQ(figures.minimum(), 5.0);
    figures.remove(9.0);
    EXPECT_EQ(figures.maximum(), 5.0);
    EXPECT_EQ(figures.count(), 1);
    figures.remove(5.0);
    EXPECT_EQ(figures.count(), 0);
    EXPECT_FALSE(figures.minimum());
    EXPECT_FALSE(figures.maximum());
    EXPECT_FALSE(figures.average());
}

// Amounts of three decimals come and go at random; every figure is checked
// against the amounts present, counted in thousandths, after every step.
TEST(AmountFigures, ManyComingsAndGoingsLeaveTheFiguresExact)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> thousandths(-5000, 250000);
    AmountFigures figures;
    std::multiset<int> present;
    figures.assign({1.234, 0.001});
    present = {1234, 1};
    for (int step = 0; step < 20000; ++step) {
        const bool adding = present.empty() || random() % 5 < 3;
        if (adding) {
            const int amount = thousandths(random);
            figures.add(amount / 1000.0);
            present.insert(amount);
        } else {
            auto it = present.begin();
            std::advance(it, random() % present.size());
            figures.remove(*it / 1000.0);
            present.erase(it);
        }
        ASSERT_EQ(figures.count(), qint64(present.size())) << step;
        if (present.empty())
            continue;
        ASSERT_EQ(*figures.minimum(), *present.begin() / 1000.0) << step;
        ASSERT_EQ(*figures.maximum(), *present.rbegin() / 1000.0) << step;
    }
    const long long total = std::accumulate(present.begin(), present.end(), 0LL);
    EXPECT_DOUBLE_EQ(figures.sum(), total / 1000.0);
}

TEST(AmountFigures, ASumReturnsExactlyToWhatItWas)
{
    AmountFigures figures;
    figures.add(0.1);
    figures.add(0.2);
    const double before = figures.sum();
    // Doubles added and taken away one by one would leave a trace.
    for (int i = 0; i < 1000; ++i)
        figures.add(0.7 + i / 1000.0);
    for (int i = 0; i < 1000; ++i)
        figures.remove(0.7 + i / 1000.0);
    EXPECT_EQ(figures.sum(), before);
    // An amount too large for millionths leaves nothing behind either.
    figures.add(3e15);
    EXPECT_DOUBLE_EQ(figures.sum(), 3e15 + 0.3);
    figures.remove(3e15);
    EXPECT_EQ(figures.sum(), before);
}

TEST(AmountFigures, ZeroIsOneAmountWhateverItsSign)
{
    AmountFigures figures;
    figures.add(-0.0);
    figures.add(2);
    figures.remove(0.0);
    EXPECT_EQ(figures.minimum(), 2.0);
    EXPECT_EQ(figures.count(), 1);
}

// --- Publication years

namespace {

std::optional<int> day(int year, int month, int dayOfMonth)
{
    return int(QDate(year, month, dayOfMonth).toJulianDay());
}

std::vector<QString> labels(const std::vector<YearBucket>& buckets)
{
    std::vector<QString> result;
    for (const YearBucket& bucket : buckets)
        result.push_back(bucket.label);
    return result;
}

} // namespace

struct YearsCase
{
    const char* name;
    std::vector<int> years;
    std::vector<QString> labels;
};

class YearBars : public ::testing::TestWithParam<YearsCase>
{
};

TEST_P(YearBars, AsTheSpanAsks)
{
    PublicationYears years;
    for (const int year : GetParam().years)
        years.add(day(year, 6, 1));
    EXPECT_EQ(labels(years.buckets()), GetParam().labels);
}

INSTANTIATE_TEST_SUITE_P(Statistics, YearBars,
    ::testing::Values(YearsCase {"OneYear", {2001, 2001}, {u"2001"_s}},
        YearsCase {"TwentyNineYearsApart", {1990, 2019},
            [] {
                std::vector<QString> all;
                for (int year = 1990; year <= 2019; ++year)
                    all.push_back(QString::number(year));
                return all;
            }()},
        YearsCase {"ThirtyYearsApart", {2020, 1990},
            {u"1990-1999"_s, u"2000-2009"_s, u"2010-2019"_s, u"2020-2029"_s}},
        YearsCase {"FortyDecades", {1610, 2009},
            [] {
                std::vector<QString> all;
                for (int year = 1610; year <= 2000; year += 10)
                    all.push_back(u"%1-%2"_s.arg(year).arg(year + 9));
                return all;
            }()},
        YearsCase {"MoreThanFortyDecades", {1500, 2024, 1999},
            {u"1500-1599"_s, u"1600-1699"_s, u"1700-1799"_s, u"1800-1899"_s, u"1900-1999"_s,
                u"2000-2099"_s}},
        YearsCase {"NoDatedBook", {}, {}}),
    [](const ::testing::TestParamInfo<YearsCase>& test) { return std::string(test.param.name); });

// Each day counts in the year QDate gives it, at the turn of years, of
// centuries and of leap days, and before the common era.
TEST(PublicationYears, TheYearOfADayIsQDatesYear)
{
    const QDate days[] = {QDate(1999, 12, 31), QDate(2000, 1, 1), QDate(2000, 2, 29),
        QDate(2000, 3, 1), QDate(1900, 2, 28), QDate(1900, 3, 1), QDate(1, 1, 1), QDate(1, 12, 31),
        QDate(1582, 10, 4), QDate(9999, 12, 31), QDate(400, 2, 29), QDate(-1, 12, 31),
        QDate(-44, 3, 15), QDate(-401, 1, 1)};
    for (const QDate& date : days) {
        SCOPED_TRACE(date.year());
        PublicationYears years;
        years.add(int(date.toJulianDay()));
        const std::vector<YearBucket> buckets = years.buckets();
        ASSERT_EQ(buckets.size(), 1u);
        EXPECT_EQ(buckets[0].label, QString::number(date.year()));
    }
}

TEST(PublicationYears, TheNewBooksDateIsNoDate)
{
    PublicationYears years;
    years.add(std::nullopt);
    years.add(day(1900, 1, 1));
    years.add(day(1900, 1, 2));
    years.add(day(1900, 12, 31));
    EXPECT_EQ(years.undated(), 2);
    EXPECT_EQ(years.dated(), 2);
    const std::vector<YearBucket> buckets = years.buckets();
    ASSERT_EQ(buckets.size(), 2u);
    EXPECT_EQ(buckets[0].label, u"1900"_s);
    EXPECT_EQ(buckets[0].books, 2);
    EXPECT_EQ(buckets[1].label, u"Senza data"_s);
    EXPECT_TRUE(buckets[1].undated);
    EXPECT_EQ(buckets[1].books, 2);

    years.remove(day(1900, 1, 1));
    years.remove(std::nullopt);
    EXPECT_EQ(years.buckets().size(), 1u) << "no bar for no book without a date";
}

// --- Values of a text column

struct SameValueCase
{
    const char* name;
    const char* a;
    const char* b;
    bool oneGroup;
};

class ValueGroups : public ::testing::TestWithParam<SameValueCase>
{
};

// Grouped as the grid's filters compare: letter case ignored, accents not.
TEST_P(ValueGroups, AsTheFiltersCompare)
{
    auto collation = std::make_shared<CaselessCollation>(QLocale(QLocale::Italian, QLocale::Italy));
    ValueCounts counts(collation);
    const QByteArray a = CodePage::windows1252().encode(QString::fromUtf8(GetParam().a));
    const QByteArray b = CodePage::windows1252().encode(QString::fromUtf8(GetParam().b));
    counts.add(a, 1.0, std::nullopt);
    counts.add(b, 2.0, std::nullopt);
    EXPECT_EQ(counts.groupCount(), GetParam().oneGroup ? 1 : 2);
    EXPECT_EQ(collation->equalBytes(a, b), GetParam().oneGroup) << "the filters disagree";
    counts.remove(a, 1.0, std::nullopt);
    EXPECT_EQ(counts.groupCount(), 1);
    const std::vector<ValueGroup> groups = counts.largest(5);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].books, 1);
    EXPECT_DOUBLE_EQ(groups[0].prezzo, 2.0);
}

INSTANTIATE_TEST_SUITE_P(Statistics, ValueGroups,
    ::testing::Values(SameValueCase {"LetterCase", "Ammaniti Niccolò", "AMMANITI NICCOLÒ", true},
        SameValueCase {"Accents", "perche", "perché", false},
        SameValueCase {"SharpS", "Straße", "STRASSE", false},
        SameValueCase {"BlankAndSpace", "", " ", false},
        SameValueCase {"Spaces", "De Luca", "DeLuca", false}),
    [](const ::testing::TestParamInfo<SameValueCase>& test) {
        return std::string(test.param.name);
    });

TEST(ValueCounts, CountsStartAgainFromNothing)
{
    auto collation = std::make_shared<CaselessCollation>(QLocale(QLocale::Italian, QLocale::Italy));
    ValueCounts counts(collation);
    counts.add("Rossi", std::nullopt, std::nullopt);
    counts.add("ROSSI", std::nullopt, std::nullopt);
    counts.add("ROSSI", std::nullopt, std::nullopt);
    EXPECT_EQ(counts.largest(1).front().text, u"ROSSI"_s) << "the spelling of most books";
    counts.clearCounts();
    EXPECT_EQ(counts.books(), 0);
    EXPECT_EQ(counts.groupCount(), 0);
    EXPECT_TRUE(counts.largest(5).empty());
    counts.add("rossi", 4.5, 1.25);
    const std::vector<ValueGroup> groups = counts.largest(5);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].text, u"rossi"_s);
    EXPECT_DOUBLE_EQ(groups[0].prezzo, 4.5);
    EXPECT_DOUBLE_EQ(groups[0].costo, 1.25);
}

// Groups of as many books follow the collation, not the order their texts
// were met in, also where the last of them is cut: the books without a
// value first, accented letters after the plain ones.
TEST(ValueCounts, GroupsOfAsManyBooksInTheCollationsOrder)
{
    auto collation = std::make_shared<CaselessCollation>(QLocale(QLocale::Italian, QLocale::Italy));
    ValueCounts counts(collation);
    for (const char16_t* text :
        {u"zeta", u"\u00C8tna", u"Gamma", u"etna", u"beta", u"", u"Alfa", u"GAMMA", u"\u00E8TNA"}) {
        counts.add(
            CodePage::windows1252().encode(QString::fromUtf16(text)), std::nullopt, std::nullopt);
    }
    const auto texts = [&counts](std::size_t count) {
        QStringList result;
        for (const ValueGroup& group : counts.largest(count))
            result << (group.blank ? u"-"_s : group.text) + QString::number(group.books);
        return result.join(u' ');
    };
    EXPECT_EQ(texts(0), QString());
    EXPECT_EQ(texts(1), u"\u00C8tna2"_s);
    EXPECT_EQ(texts(3), u"\u00C8tna2 Gamma2 -1"_s);
    EXPECT_EQ(texts(5), u"\u00C8tna2 Gamma2 -1 Alfa1 beta1"_s);
    EXPECT_EQ(texts(6), u"\u00C8tna2 Gamma2 -1 Alfa1 beta1 etna1"_s);
    EXPECT_EQ(texts(10), u"\u00C8tna2 Gamma2 -1 Alfa1 beta1 etna1 zeta1"_s);
}

// Many books counted at once, on all the cores, must give what counting
// them one by one gives: the same index for each text (the first met first,
// whichever part of the books it lies in), the same groups, spellings and
// sums. Texts repeat across the parts, in other letter cases too, and some
// need the collator.
TEST(ValueCounts, ManyBooksAtOnceAsOneByOne)
{
    auto collation = std::make_shared<CaselessCollation>(QLocale(QLocale::Italian, QLocale::Italy));
    std::mt19937 random(2024);
    const char16_t* const names[] = {u"Rossi", u"ROSSI", u"Verdi", u"B\u00E9la", u"BELA",
        u"Stra\u00DFe", u"STRASSE", u"Al\u0001fa", u"ALFA", u"", u"\u0152uvre", u"Oeuvre"};
    std::vector<QByteArray> texts;
    std::vector<CountedBook> books;
    for (int i = 0; i < 120000; ++i) {
        QString text = QString::fromUtf16(names[random() % std::size(names)]);
        if (random() % 3 == 0)
            text += QString::number(random() % 20000); // many texts met once or twice
        texts.push_back(CodePage::windows1252().encode(text));
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const auto amount = [&random]() -> std::optional<double> {
            if (random() % 4 == 0)
                return std::nullopt;
            return double(random() % 100000) / 1000;
        };
        books.push_back({texts[i], amount(), amount()});
    }

    ValueCounts oneByOne(collation);
    std::vector<uint32_t> expected;
    for (const CountedBook& book : books) {
        expected.push_back(oneByOne.textIndex(book.text));
        oneByOne.add(expected.back(), book.prezzo, book.costo);
    }
    ValueCounts atOnce(collation);
    atOnce.add("Verdi", 1.5, std::nullopt); // a text learned before
    atOnce.remove("Verdi", 1.5, std::nullopt);
    std::vector<uint32_t> indexes(books.size(), UINT32_MAX);
    atOnce.addBooks(
        books.size(), [&books](std::size_t i) { return books[i]; },
        [&indexes](std::size_t i, uint32_t text) { indexes[i] = text; });

    EXPECT_EQ(atOnce.books(), oneByOne.books());
    EXPECT_EQ(atOnce.groupCount(), oneByOne.groupCount());
    const std::vector<ValueGroup> all = oneByOne.largest(std::size_t(oneByOne.groupCount()));
    EXPECT_EQ(atOnce.largest(all.size()), all);
    // The same texts behind the indexes; "Verdi" was learned first, every
    // other text in the order met.
    std::map<uint32_t, uint32_t> sameText;
    std::map<uint32_t, uint32_t> sameIndex;
    const uint32_t verdi = atOnce.textIndex("Verdi");
    std::vector<bool> met(books.size() + 1);
    uint32_t next = verdi + 1;
    for (std::size_t i = 0; i < books.size(); ++i) {
        ASSERT_NE(indexes[i], UINT32_MAX) << "book " << i << " was not told its text";
        const auto [found, added] = sameText.emplace(expected[i], indexes[i]);
        ASSERT_EQ(found->second, indexes[i]) << "book " << i;
        ASSERT_EQ(sameIndex.emplace(indexes[i], expected[i]).first->second, expected[i])
            << "book " << i << " has the index of another text";
        if (indexes[i] != verdi && !met[indexes[i]]) {
            ASSERT_EQ(indexes[i], next++) << "book " << i << " was not learned in order";
            met[indexes[i]] = true;
        }
    }
}

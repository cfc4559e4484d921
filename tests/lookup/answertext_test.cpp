#include "lookup/answertext.h"

#include <QJsonValue>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

struct PlainCase
{
    const char* name;
    const char16_t* value;
    const char16_t* plain;
};

void PrintTo(const PlainCase& c, std::ostream* out)
{
    *out << c.name;
}

class PlainText : public testing::TestWithParam<PlainCase>
{
};

TEST_P(PlainText, IsWhatTheUserReads)
{
    const PlainCase& c = GetParam();
    EXPECT_EQ(AnswerText::plain(QStringView(c.value)), QString::fromUtf16(c.plain));
}

INSTANTIATE_TEST_SUITE_P(Values, PlainText,
    testing::Values(PlainCase {"asItIs", u"Il nome della rosa", u"Il nome della rosa"},
        PlainCase {"spacesAtTheEndsAndInRuns", u"  Il  nome \t della rosa ", u"Il nome della rosa"},
        PlainCase {"lineBreaksAsSpaces", u"Il nome\r\ndella\nrosa", u"Il nome della rosa"},
        PlainCase {"inlineTagsLeaveNothing", u"L'<i>Eneide</i> di <b>Virgilio</b>",
            u"L'Eneide di Virgilio"},
        PlainCase {
            "breakingTagsLeaveASpace", u"Primo<br/>Secondo<p>Terzo</p>", u"Primo Secondo Terzo"},
        PlainCase {"tagWithAttributes", u"<a href=\"http://x\" onclick=\"f()\">Rosa</a>", u"Rosa"},
        PlainCase {
            "scriptTagsButNotTheirTextRemoved", u"<script>alert(1)</script>Rosa", u"alert(1)Rosa"},
        PlainCase {"comment", u"Ro<!-- nascosto -->sa", u"Rosa"},
        PlainCase {"unclosedComment", u"Rosa<!-- nascosto", u"Rosa"},
        PlainCase {"anglesThatAreNoTag", u"1 < 2 > 0", u"1 < 2 > 0"},
        PlainCase {"unclosedTag", u"Rosa <b", u"Rosa <b"},
        PlainCase {"namedReferences", u"Tom &amp; Jerry &lt;3&gt; &quot;x&quot; &apos;y&apos;",
            u"Tom & Jerry <3> \"x\" 'y'"},
        PlainCase {"numericReferences", u"Citt&#224; &#xE8; &#X20AC;", u"Città è €"},
        PlainCase {"referenceToNothing", u"A&#0;B&#xD800;C&#1114112;D", u"ABCD"},
        PlainCase {"unknownReferenceStays", u"A &foo; B &amp", u"A &foo; B &amp"},
        PlainCase {"escapedTagStaysText", u"&lt;b&gt;x&lt;/b&gt;", u"<b>x</b>"},
        PlainCase {"controlCharactersAsSpaces", u"A\u0001B\u0085C\u2028D", u"A B C D"},
        PlainCase {"noBreakSpace", u"A&nbsp;B\u00A0C", u"A B C"},
        PlainCase {"directionMarksAndZeroWidthLeaveNothing", u"Ro\u202Esa\u200B\uFEFF", u"Rosa"},
        PlainCase {"characterBeyondTheFirstPlane", u"A\U0001D11EB", u"A\U0001D11EB"},
        PlainCase {"loneSurrogate",
            u"A\xD800"
            u"B",
            u"AB"},
        PlainCase {"empty", u"", u""}));

TEST(PlainText, IsBoundedWhateverTheValue)
{
    const QString longValue = QString(100000, u'x');
    EXPECT_EQ(AnswerText::plain(longValue).size(), AnswerText::longestText);
    // Cut between the halves of a character beyond the first plane: neither
    // half is kept.
    const QString pairs = QString(u"y"_s).repeated(AnswerText::longestText - 1)
        + QString::fromUtf16(u"\U0001D11E\U0001D11E");
    const QString cut = AnswerText::plain(pairs);
    EXPECT_EQ(cut, QString(u"y"_s).repeated(AnswerText::longestText - 1));
    EXPECT_EQ(AnswerText::plainValue(QJsonValue(42)), QString());
    EXPECT_EQ(AnswerText::plainValue(QJsonValue(QJsonValue::Null)), QString());
}

struct PagesCase
{
    const char* name;
    QJsonValue value;
    int pages;
};

void PrintTo(const PagesCase& c, std::ostream* out)
{
    *out << c.name;
}

class PageCount : public testing::TestWithParam<PagesCase>
{
};

TEST_P(PageCount, IsReadFromNumbersAndTexts)
{
    EXPECT_EQ(AnswerText::pageCount(GetParam().value), GetParam().pages);
}

INSTANTIATE_TEST_SUITE_P(Values, PageCount,
    testing::Values(PagesCase {"number", 623, 623}, PagesCase {"fraction", 12.7, 12},
        PagesCase {"zero", 0, 0}, PagesCase {"negative", -5, 0}, PagesCase {"implausible", 1e12, 0},
        PagesCase {"textWithP", u"623 p."_s, 623},
        PagesCase {"romanPrefacePages", u"xii, 480 p."_s, 480},
        PagesCase {"pages", u"320 pages"_s, 320}, PagesCase {"pagine", u"250 pagine"_s, 250},
        PagesCase {"digitsAlone", u" 96 "_s, 96}, PagesCase {"noCount", u"1 v. (unpaged)"_s, 0},
        PagesCase {"otherKind", QJsonValue(true), 0}));

struct DateCase
{
    const char* name;
    const char16_t* text;
    QDate date;
};

void PrintTo(const DateCase& c, std::ostream* out)
{
    *out << c.name;
}

class PublicationDate : public testing::TestWithParam<DateCase>
{
};

TEST_P(PublicationDate, FullMonthOrYear)
{
    EXPECT_EQ(AnswerText::publicationDate(GetParam().text), GetParam().date);
}

INSTANTIATE_TEST_SUITE_P(Texts, PublicationDate,
    testing::Values(DateCase {"isoDay", u"2004-06-15", QDate(2004, 6, 15)},
        DateCase {"isoMonth", u"2005-03", QDate(2005, 3, 1)},
        DateCase {"isoYear", u"1980", QDate(1980, 1, 1)},
        DateCase {"isoImpossibleDay", u"2005-02-30", QDate(2005, 2, 1)},
        DateCase {"isoImpossibleMonth", u"2005-13", QDate(2005, 1, 1)},
        DateCase {"englishMonthDayYear", u"October 1, 2012", QDate(2012, 10, 1)},
        DateCase {"dayShortMonthYear", u"1 Oct. 1988", QDate(1988, 10, 1)},
        DateCase {"monthYear", u"March 2005", QDate(2005, 3, 1)},
        DateCase {"italianMonth", u"15 maggio 1999", QDate(1999, 5, 15)},
        DateCase {"copyrightYear", u"c1994", QDate(1994, 1, 1)},
        DateCase {"bracketedYear", u"[1994?]", QDate(1994, 1, 1)},
        DateCase {"yearAndPrinting", u"1994 printing", QDate(1994, 1, 1)},
        DateCase {"dayTheMonthHasNot", u"February 30, 2001", QDate(2001, 2, 1)},
        DateCase {"noYear", u"October", QDate()}, DateCase {"tooEarly", u"0999", QDate()},
        DateCase {"empty", u"", QDate()}));

} // namespace

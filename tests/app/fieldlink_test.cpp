/*
 * Tests the field editing layer through its inputs and outputs. It covers which characters each
 * field kind takes, letter case kept inside the code page, close forms for typed text, trimming,
 * and date display formats. It also covers reading and stepping dates in regional formats, line
 * breaks in notes, and how a FieldDataLink follows a DataSource. The FieldInput, DateInput and
 * NotesText tests call static or const functions over tables of cases. The FieldDataLink tests
 * share a fixture whose CatalogueTable is opened before each test. They drive it through append,
 * setValue, setText, post, moveTo and cancel while watching the link.
 */
#include "app/fieldlink.h"
#include "data/catalogtable.h"
#include "data/codepage.h"
#include "data/datasource.h"
#include "data/error.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

TEST(FieldInput, CharactersANumberFieldTakes)
{
    // Each case pairs a kind with characters it must take and characters it must refuse, with ','
    // as the decimal separator. Text and Date list nothing refused, so their second loop runs zero
    // times.
    const struct
    {
        FieldKind kind;
        const char16_t* accepted;
        const char16_t* refused;
    } cases[] = {
        {FieldKind::Integer, u"0123456789+-", u"eE,.aZ /"},
        {FieldKind::Float, u"0123456789+-eE,", u".aZd /"},
        {FieldKind::Text, u"aZ9,. -/\u00e8", u""},
        {FieldKind::Date, u"0123456789/", u""},
    };
    // A failure prints the kind as a number and the character's Latin-1 value. That value is 0 for
    // any character above U+00FF.
    for (const auto& c : cases) {
        for (const QChar ch : QStringView(c.accepted))
            EXPECT_TRUE(FieldInput::acceptsCharacter(c.kind, ch, u','))
                << int(c.kind) << " " << ch.toLatin1();
        for (const QChar ch : QStringView(c.refused))
            EXPECT_FALSE(FieldInput::acceptsCharacter(c.kind, ch, u','))
                << int(c.kind) << " " << ch.toLatin1();
    }
    // The decimal separator is the one of the regional settings.
    EXPECT_TRUE(FieldInput::acceptsCharacter(FieldKind::Float, u'.', u'.'));
    // With '.' as the separator, ',' is refused for Float, so the comma taken in the table comes
    // from the separator argument.
    EXPECT_FALSE(FieldInput::acceptsCharacter(FieldKind::Float, u',', u'.'));
}

TEST(FieldInput, LetterCaseKeepsTheLength)
{
    // Accented letters and the exponent letter change alike, and the 21 characters stay 21.
    EXPECT_EQ(FieldInput::toCase(u"Città di Castello 1e5"_s, LetterCase::Upper),
        u"CITTÀ DI CASTELLO 1E5"_s);
    EXPECT_EQ(FieldInput::toCase(u"1E5 ÀB"_s, LetterCase::Lower), u"1e5 àb"_s);
    EXPECT_EQ(FieldInput::toCase(u"MiXeD"_s, LetterCase::AsTyped), u"MiXeD"_s);
    // A letter whose upper case is two letters stays one character.
    EXPECT_EQ(FieldInput::toCase(u"straße"_s, LetterCase::Upper).size(), 6);
}

// The upper case of the micro sign is Greek capital Mu, that of y with
// diaeresis is in the code page, that of sharp s is two letters.
TEST(FieldInput, LetterCaseStaysInTheCodePage)
{
    // As described above: the micro sign and sharp s stay, y with diaeresis and s with caron gain
    // their capitals, and the f with hook stays as typed.
    EXPECT_EQ(FieldInput::toCase(u"\u00b5m \u00df \u00ff \u0192 \u0161"_s, LetterCase::Upper),
        u"\u00b5M \u00df \u0178 \u0192 \u0160"_s);
    // Lower case maps the capitals back to their small forms in the page.
    EXPECT_EQ(
        FieldInput::toCase(u"\u0178\u0160\u00c0"_s, LetterCase::Lower), u"\u00ff\u0161\u00e0"_s);
}

// What typed or pasted text becomes in an edit, and what the edit refuses.
TEST(FieldInput, AcceptsWhatTheCodePageHoldsOrCloseForms)
{
    // Rules are kind, letter case and decimal separator, in that order. upper and asTyped differ
    // only in case, amount is a Float folded to lower case, and pages is an Integer.
    const FieldInput::Rules upper {FieldKind::Text, LetterCase::Upper, u','};
    const FieldInput::Rules asTyped {FieldKind::Text, LetterCase::AsTyped, u','};
    const FieldInput::Rules amount {FieldKind::Float, LetterCase::Lower, u','};
    const FieldInput::Rules pages {FieldKind::Integer, LetterCase::Upper, u','};
    // Each case gives the input, the text the edit keeps and the characters it refuses, the latter
    // in input order. In the amount case the euro sign and space are refused and E becomes e under
    // Lower case, so "-1,5E3" keeps as "-1,5e3".
    const struct
    {
        const char* name;
        FieldInput::Rules rules;
        const char16_t* input;
        const char16_t* text;
        const char16_t* refused;
    } cases[] = {
        {"code page as it is", asTyped, u"Citt\u00e0 \u20ac \u00b5 \u00df",
            u"Citt\u00e0 \u20ac \u00b5 \u00df", u""},
        {"polish and russian", upper, u"\u0141\u00f3d\u017a \u0424\u0451\u0434\u043e\u0440",
            u"L\u00d3DZ F\u00cbDOR", u""},
        {"double acute", asTyped, u"\u0151\u0171\u0150", u"\u00f6\u00fc\u00d6", u""},
        {"marks kept where the code page has them", asTyped, u"\u1ec7\u01d8\u0219",
            u"\u00ea\u00fcs", u""},
        {"greek", asTyped, u"\u03a9\u03bc\u03ad\u03b3\u03b1 \u039c", u"Om\u00e9ga M", u""},
        {"greek final sigma", upper, u"\u038c\u03bc\u03b7\u03c1\u03bf\u03c2", u"\u00d3MEROS", u""},
        {"decomposed", upper, u"e\u0301o\u030b", u"\u00c9\u00d6", u""},
        {"stroke, dotless, ligature", asTyped, u"\u0142\u0131\u0133\u01c5", u"liijDz", u""},
        {"no letters", asTyped, u"a\u2192b\u2260c\U0001F600d", u"abcd", u"\u2192\u2260\U0001F600"},
        {"lone mark", asTyped, u"\u0301x", u"x", u"\u0301"},
        {"letters in an amount", amount, u"ur      rizzoli", u"", u"ur      rizzoli"},
        {"amount", amount, u"\u20ac -1,5E3", u"-1,5e3", u"\u20ac "},
        {"accented e in an amount", amount, u"\u0117", u"", u"\u0117"},
        {"pages", pages, u"1.000 pagine", u"1000", u". pagine"},
    };
    for (const auto& c : cases) {
        // Labels any failed expectation with the case's name.
        SCOPED_TRACE(c.name);
        // Both halves of the result are compared whole, so a kept character that turns up in
        // refused, or the reverse, fails.
        const FieldInput::Accepted accepted = FieldInput::accept(c.input, c.rules);
        EXPECT_EQ(accepted.text, QString::fromUtf16(c.text));
        EXPECT_EQ(accepted.refused, QString::fromUtf16(c.refused));
    }
}

TEST(FieldInput, CloseFormsAreInTheCodePage)
{
    // Every code point from 0x80 up to 0x2FFF must get a close form made only of characters the
    // page holds. Characters the page holds must map to themselves, and non-letters outside it
    // must map to nothing. Letters outside the page are only checked to land inside it.
    for (char32_t c = 0x80; c < 0x3000; ++c) {
        const QString form = FieldInput::closeForm(c);
        for (const QChar taken : form)
            EXPECT_TRUE(CodePage::windows1252().holds(taken.unicode())) << int(c);
        if (CodePage::windows1252().holds(c)) {
            // fromUcs4 with length 1 gives the one-character string of c, which is one UTF-16 unit
            // for every c in this range.
            EXPECT_EQ(form, QString::fromUcs4(&c, 1)) << int(c);
        } else if (!QChar::isLetter(c)) {
            EXPECT_TRUE(form.isEmpty()) << int(c);
        }
    }
}

TEST(FieldInput, TrimmedDropsSpacesAndControlCharacters)
{
    EXPECT_EQ(FieldInput::trimmed(u"   "), u"");
    EXPECT_EQ(FieldInput::trimmed(u"\t\r\n \x01"), u"");
    // Only the ends are cut: the inner space stays, and the 0x1f before the final space goes with
    // it.
    EXPECT_EQ(FieldInput::trimmed(u" \tA B\x1f "), u"A B");
    EXPECT_EQ(FieldInput::trimmed(u"\u00a0A"), u"\u00a0A"); // not a control character
}

TEST(FieldInput, DateDisplayFormatQuotesLetters)
{
    // Patterns made only of format letters, digits-free separators and spaces come back unchanged.
    EXPECT_EQ(FieldInput::dateDisplayFormat(u"dd/MM/yyyy"), u"dd/MM/yyyy"_s);
    EXPECT_EQ(FieldInput::dateDisplayFormat(u"M/d/yyyy"), u"M/d/yyyy"_s);
    EXPECT_EQ(FieldInput::dateDisplayFormat(u"yyyy. MM. dd."), u"yyyy. MM. dd."_s);
    // A run of letters that are not format letters is quoted together with the space before it and
    // the dot after it.
    EXPECT_EQ(FieldInput::dateDisplayFormat(u"dd.MM.yyyy г."), u"dd.MM.yyyy' г.'"_s);
    // Each single quote of the regional pattern becomes four quotes. That is a quoted literal
    // quote, so dd, MM and yyyy stay date parts.
    EXPECT_EQ(FieldInput::dateDisplayFormat(u"dd'MM'yyyy"), u"dd''''MM''''yyyy"_s);
}

TEST(DateInput, ReadsTheRegionalFormatOrItsDigitsAlone)
{
    // Italian reads day/month/year with '/', American reads month/day/year, and Hungarian reads
    // year, month and day each followed by a dot.
    const DateInput italian(RegionalSettings::italian());
    const DateInput american(
        RegionalSettings::fromLocale(QLocale(QLocale::English, QLocale::UnitedStates)));
    const DateInput hungarian(
        RegionalSettings::fromLocale(QLocale(QLocale::Hungarian, QLocale::Hungary)));
    using Kind = DateInput::Kind;
    // Each case gives a text, the kind expected and the date, which is a null QDate unless the
    // kind is Date. The digits alone must be eight, with the parts in the regional order and a
    // four-digit year. Two-digit years are unreadable, as are year 0, other separators, and
    // doubled, leading or trailing separators. Spaces around parts are allowed. Leap days follow
    // the Gregorian rule: 2000 and 2004 have 29 February, while 1900 and 2001 do not.
    const struct
    {
        const DateInput& input;
        const char16_t* text;
        Kind kind;
        QDate date;
    } cases[] = {
        {italian, u"15/03/1998", Kind::Date, {1998, 3, 15}},
        {italian, u"1/3/1998", Kind::Date, {1998, 3, 1}},
        {italian, u"15031998", Kind::Date, {1998, 3, 15}},
        {italian, u" 15 / 03 / 1998 ", Kind::Date, {1998, 3, 15}},
        {italian, u"29/02/2000", Kind::Date, {2000, 2, 29}},
        {italian, u"29022004", Kind::Date, {2004, 2, 29}},
        {italian, u"30/04/2001", Kind::Date, {2001, 4, 30}},
        // Days the month does not have are no date, not the month's last day.
        {italian, u"31/02/2005", Kind::Unreadable, {}},
        {italian, u"31022000", Kind::Unreadable, {}},
        {italian, u"29/02/2001", Kind::Unreadable, {}},
        {italian, u"29/02/1900", Kind::Unreadable, {}},
        {italian, u"31/04/2001", Kind::Unreadable, {}},
        {italian, u"31/06/2001", Kind::Unreadable, {}},
        {italian, u"31/09/2001", Kind::Unreadable, {}},
        {italian, u"31112001", Kind::Unreadable, {}},
        {italian, u"15/00/2001", Kind::Unreadable, {}},
        {italian, u"00052001", Kind::Unreadable, {}},
        {italian, u"01/01/0001", Kind::Date, {1, 1, 1}},
        {italian, u"", Kind::Blank, {}},
        {italian, u"   ", Kind::Blank, {}},
        {italian, u"15/03/98", Kind::Unreadable, {}},
        {italian, u"150398", Kind::Unreadable, {}},
        {italian, u"150319980", Kind::Unreadable, {}},
        {italian, u"15/13/1998", Kind::Unreadable, {}},
        {italian, u"32/01/1998", Kind::Unreadable, {}},
        {italian, u"00/01/1998", Kind::Unreadable, {}},
        {italian, u"15/03/0000", Kind::Unreadable, {}},
        {italian, u"15-03-1998", Kind::Unreadable, {}},
        {italian, u"15//03/1998", Kind::Unreadable, {}},
        {italian, u"/15/03/1998", Kind::Unreadable, {}},
        {italian, u"15/03/1998/", Kind::Unreadable, {}},
        {american, u"3/15/1998", Kind::Date, {1998, 3, 15}},
        {american, u"03151998", Kind::Date, {1998, 3, 15}},
        {american, u"2/30/2000", Kind::Unreadable, {}},
        {american, u"04312001", Kind::Unreadable, {}},
        {hungarian, u"1998. 03. 15.", Kind::Date, {1998, 3, 15}},
        {hungarian, u"1998.3.15", Kind::Date, {1998, 3, 15}},
        {hungarian, u"19980315", Kind::Date, {1998, 3, 15}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        // read reports Blank for empty or all-space text, so the caller can tell no date from a
        // wrong date.
        const DateInput::Reading reading = c.input.read(c.text);
        EXPECT_EQ(reading.kind, c.kind);
        EXPECT_EQ(reading.date, c.date);
    }
    // format pads day and month to two digits, and a null date gives a null QString.
    EXPECT_EQ(italian.format(QDate(1998, 3, 1)), u"01/03/1998"_s);
    EXPECT_EQ(italian.format(QDate()), QString());
}

TEST(DateInput, TakesDigitsSpacesAndSeparators)
{
    const DateInput italian(RegionalSettings::italian());
    // accept keeps digits, spaces and the regional '/'. '.' and '-' are refused because they are
    // not the Italian separator, and the superscript digit is refused too.
    const FieldInput::Accepted accepted = italian.accept(u"1 5/0a3.1-9\u00b998");
    EXPECT_EQ(accepted.text, u"1 5/031998"_s);
    EXPECT_EQ(accepted.refused, u"a.-\u00b9"_s);
}

TEST(DateInput, StepsThePartAtTheCursor)
{
    const DateInput italian(RegionalSettings::italian());
    // today is the date stepped from when the text is blank: "" with one step gives 11 June 2024
    // on the day part.
    const QDate today(2024, 6, 10);
    const struct
    {
        const char16_t* text;
        int cursor;
        int steps;
        QDate date;
        int partStart;
        int partLength;
    } cases[] = {
        {u"15/03/1998", 0, 1, {1998, 3, 16}, 0, 2},
        {u"15/03/1998", 2, -1, {1998, 3, 14}, 0, 2},
        {u"15/03/1998", 3, 1, {1998, 4, 15}, 3, 2},
        {u"15/03/1998", 10, 10, {2008, 3, 15}, 6, 4},
        {u"31/01/1998", 4, 1, {1998, 2, 28}, 3, 2},
        {u"1/3/1998", 2, 1, {1998, 4, 1}, 3, 2},
        {u"15031998", 3, 1, {1998, 4, 15}, 3, 2},
        {u"15031998", 8, -1, {1997, 3, 15}, 6, 4},
        {u"", 0, 1, {2024, 6, 11}, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        const auto stepped = italian.step(c.text, c.cursor, c.steps, today);
        ASSERT_TRUE(stepped);
        EXPECT_EQ(stepped->date, c.date);
        EXPECT_EQ(stepped->text, italian.format(c.date));
        EXPECT_EQ(stepped->partStart, c.partStart);
        EXPECT_EQ(stepped->partLength, c.partLength);
    }
    // Text that read cannot take gives nothing, and so does a step past 31/12/9999.
    EXPECT_FALSE(italian.step(u"15/03/98", 0, 1, today));
    EXPECT_FALSE(italian.step(u"31/12/9999", 0, 1, today));
}

TEST(NotesText, LineBreaksBetweenFieldAndBox)
{
    const struct
    {
        const char16_t* field;
        const char16_t* shown;
        const char16_t* back;
    } cases[] = {
        {u"", u"", u""},
        {u"one line", u"one line", u"one line"},
        {u"a\r\nb", u"a\nb", u"a\r\nb"},
        {u"a\rb\nc", u"a\nb\nc", u"a\r\nb\r\nc"},
        {u"a\r\n\r\nb\r\n", u"a\n\nb\n", u"a\r\n\r\nb\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NotesText::fromField(c.field), QString::fromUtf16(c.shown));
        EXPECT_EQ(NotesText::toField(NotesText::fromField(c.field)), QString::fromUtf16(c.back));
    }
    // What a text box holds: paragraph and line separators.
    EXPECT_EQ(NotesText::toField(u"a\u2029b\u2028c"), u"a\r\nb\r\nc"_s);
    // Each break counts as two field characters: 3 letters plus 2 breaks times 2 gives 7.
    EXPECT_EQ(NotesText::fieldLength(u"a\nb\u2029c"), 7);
    EXPECT_EQ(NotesText::fieldLength(NotesText::fromField(u"a\r\nb")), 4);
}

class FieldDataLinkTest : public ::testing::Test
{
protected:
    // SetUp opens the table before each test, so every test starts with an open, empty table.
    void SetUp() override { table.open(); }

    // table is declared before source, so it is built first and destroyed last, outliving the
    // source that points at it.
    CatalogueTable table {RegionalSettings::italian()};
    DataSource source {&table};
};

TEST_F(FieldDataLinkTest, FollowsTheCurrentAndThePendingRow)
{
    FieldDataLink link(Field::Prezzo);
    link.setDataSource(&source);
    // With no current row the link gives a null QString and is not editing.
    EXPECT_EQ(link.text(), QString()); // no row
    EXPECT_FALSE(link.editing());

    table.append();
    // append makes the pending row current and puts the link in editing.
    EXPECT_TRUE(link.editing());
    table.setValue(Field::Prezzo, 12.5);
    // The Float is shown with two decimals and the Italian comma.
    EXPECT_EQ(link.text(), u"12,50"_s);
    table.setText(Field::Titolo, u"B"_s);
    table.post();
    EXPECT_FALSE(link.editing());
    EXPECT_EQ(link.text(), u"12,50"_s);

    table.append();
    table.setText(Field::Titolo, u"A"_s);
    table.setValue(Field::Prezzo, 3.0);
    table.post();
    // Row 0 holds the record appended second, so the link shows whichever record becomes current,
    // not the one last posted.
    table.moveTo(1);
    EXPECT_EQ(link.text(), u"12,50"_s);
    table.moveTo(0);
    EXPECT_EQ(link.text(), u"3,00"_s);
}

// The control shows its field anew (dropping its input) when another row
// becomes current, the state changes or its own field changes, not when
// another field of the pending row does.
TEST_F(FieldDataLinkTest, TellsTheControlWhenToShowTheFieldAgain)
{
    FieldDataLink link(Field::Titolo);
    link.setDataSource(&source);
    // The spy counts recordChanged from here on.
    QSignalSpy changed(&link, &FieldDataLink::recordChanged);

    table.append();
    EXPECT_GE(changed.size(), 1);
    changed.clear();

    // setModified marks the control as holding input of its own.
    link.setModified(true);
    table.setText(Field::Autore, u"X"_s);
    // A change to another field of the pending row neither emits nor drops the input.
    EXPECT_EQ(changed.size(), 0);
    EXPECT_TRUE(link.isModified());

    // setText writes the field and emits exactly once. That signal is what clears modified.
    link.setText(u"TITOLO"_s);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_FALSE(link.isModified());
    EXPECT_EQ(link.text(), u"TITOLO"_s);

    changed.clear();
    // cancel drops the only, unposted row, so the link ends with no row and a null text.
    table.cancel();
    EXPECT_GE(changed.size(), 1);
    EXPECT_EQ(link.text(), QString());
}

TEST_F(FieldDataLinkTest, ATextTheFieldCannotTakeIsRefusedWithItsMessage)
{
    FieldDataLink pages(Field::NPagine);
    pages.setDataSource(&source);
    table.append();
    table.setValue(Field::NPagine, 7);
    pages.setModified(true);
    try {
        // A text the Integer field cannot take makes setText throw Error. The message quotes the
        // text and the field's lower-case name.
        pages.setText(u"12-3"_s);
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.message(), u"'12-3' is not a valid integer value for field 'npagine'"_s);
    }
    // The input stays for the user to correct.
    EXPECT_TRUE(pages.isModified());
    EXPECT_EQ(pages.text(), u"7"_s);
    // An empty text sets the field to null rather than refusing it.
    pages.setText(QString());
    EXPECT_TRUE(table.isNull(Field::NPagine));
}

#include "components/filter/caselesscollation.h"
#include "data/codepage.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

QByteArray bytes(const char16_t* text)
{
    return CodePage::windows1252().encode(QString::fromUtf16(text));
}

// Equality settled byte by byte must agree with the collator for every pair
// of texts, in locales with contractions of the code page's letters too
// (Czech "ch", Danish "aa", Catalan "l·l").
class CaselessEquality : public ::testing::TestWithParam<const char*>
{
};

// Pieces that make texts equal in tricky ways: letter case, accents,
// expansions ("ß" and "ss", "æ" and "ae", "½" and "1/2"), characters the
// collator ignores, contractions.
const char16_t* const pieces[] = {u"a", u"A", u"\u00E0", u"\u00C0", u"e", u"E", u"\u00E8",
    u"\u00C8", u"\u00E9", u"s", u"S", u"ss", u"\u00DF", u"ae", u"\u00E6", u"\u00C6", u"oe",
    u"\u0153", u"\u0152", u"1/2", u"\u00BD", u"2", u"\u00B2", u"TM", u"\u2122", u"\u0001",
    u"\u007F", u"\u00AD", u"c", u"C", u"h", u"H", u"ch", u"CH", u"l", u"L", u"\u00B7", u"l\u00B7l",
    u"aa", u"AA", u"\u00E5", u"\u00C5", u" ", u"'", u"-", u"\u00A0", u"o", u"\u00F6", u"\u00D6",
    u"\u00F8", u"y", u"\u00FF", u"\u0178", u"\u00FC", u"u", u"z", u"\u017D", u"\u017E"};

TEST_P(CaselessEquality, AgreesWithTheCollator)
{
    const CaselessCollation collation {QLocale(QString::fromLatin1(GetParam()))};
    std::mt19937 random(12345);
    auto pick = [&random](std::size_t n) { return std::size_t(random() % n); };
    auto text = [&] {
        QString result;
        const std::size_t length = pick(6);
        for (std::size_t i = 0; i < length; ++i)
            result += QString::fromUtf16(pieces[pick(std::size(pieces))]);
        return result;
    };
    int equal = 0;
    for (int n = 0; n < 40000; ++n) {
        const QString a = text();
        // Half of the pairs are the same text in other letter case.
        const QString b = n % 2 ? text() : (n % 4 ? a.toUpper() : a.toLower());
        const QByteArray x = CodePage::windows1252().encode(a);
        const QByteArray y = CodePage::windows1252().encode(b);
        const bool expected = collation.compareBytes(x, y) == 0;
        ASSERT_EQ(collation.equalBytes(x, y), expected)
            << '"' << a.toStdString() << "\" and \"" << b.toStdString() << '"';
        equal += expected;
    }
    // The pairs held many equal texts, not only different ones.
    EXPECT_GT(equal, 10000);
}

// Equality keys must be equal exactly when the collator finds the texts
// equal: on random texts of the tricky pieces, and on every text of one or
// two bytes, where a character or contraction that the classes do not see
// would show.
TEST_P(CaselessEquality, KeysAgreeWithTheCollator)
{
    const CaselessCollation collation {QLocale(QString::fromLatin1(GetParam()))};
    std::mt19937 random(54321);
    std::vector<QByteArray> texts;
    for (int n = 0; n < 20000; ++n) {
        QString text;
        for (std::size_t i = random() % 6; i > 0; --i)
            text += QString::fromUtf16(pieces[random() % std::size(pieces)]);
        texts.push_back(CodePage::windows1252().encode(n % 2 ? text.toUpper() : text));
    }
    for (int first = 1; first < 256; ++first) {
        texts.emplace_back(1, char(first));
        for (int second = 1; second < 256; ++second)
            texts.push_back(QByteArray(1, char(first)) + char(second));
    }
    const auto textAt = [&texts](std::size_t i) { return QByteArrayView(texts[i]); };
    const std::vector<std::string> equality = collation.equalityKeys(texts.size(), textAt);
    const std::vector<std::string> sorting = collation.keys(texts.size(), textAt);
    // Equal sort keys are equal texts; each must have one equality key, and
    // each equality key one sort key.
    std::map<std::string, std::size_t> byEquality, bySorting;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::size_t a = byEquality.try_emplace(equality[i], i).first->second;
        const std::size_t b = bySorting.try_emplace(sorting[i], i).first->second;
        ASSERT_EQ(sorting[a], sorting[i]) << "equal keys for \"" << texts[a].toHex().toStdString()
                                          << "\" and \"" << texts[i].toHex().toStdString() << '"';
        ASSERT_EQ(equality[b], equality[i]) << "other keys for \"" << texts[b].toHex().toStdString()
                                            << "\" and \"" << texts[i].toHex().toStdString() << '"';
    }
    // Many texts fell together, and not only those of the classes alone.
    EXPECT_LT(byEquality.size(), texts.size() / 2);
}

INSTANTIATE_TEST_SUITE_P(Locales, CaselessEquality,
    ::testing::Values("it_IT", "en_US", "de_DE", "fr_FR", "cs_CZ", "da_DK", "ca_ES", "C"));

TEST(CaselessCollation, IgnoresLetterCaseAndRespectsAccents)
{
    const CaselessCollation collation {QLocale(QLocale::Italian, QLocale::Italy)};
    struct Case
    {
        const char16_t* a;
        const char16_t* b;
        int expected;
    };
    const Case cases[] = {
        {u"Ammaniti Viola", u"AMMANITI VIOLA", 0},
        {u"ammaniti viola", u"Ammaniti Viola", 0},
        {u"Citt\u00E0", u"CITT\u00C0", 0},
        {u"Citta", u"Citt\u00E0", -1},
        {u"perche", u"perch\u00E9", -1},
        {u"Alfa", u"beta", -1},
        {u"BETA", u"alfa", 1},
        {u"Al\u0001fa", u"ALFA", 0},
        {u"Volume 2", u"VOLUME \u00B2", 0},
        {u"Strasse", u"STRA\u00DFE", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            QString::fromUtf16(c.a).toStdString() + " / " + QString::fromUtf16(c.b).toStdString());
        EXPECT_EQ(collation.compare(QString::fromUtf16(c.a), QString::fromUtf16(c.b)), c.expected);
        EXPECT_EQ(collation.compareBytes(bytes(c.a), bytes(c.b)), c.expected);
        EXPECT_EQ(collation.equalBytes(bytes(c.a), bytes(c.b)), c.expected == 0);
    }
}

// The letters of Italian texts are settled without the collator: a filter
// over a million books depends on it.
TEST(CaselessCollation, ItalianLettersHaveClasses)
{
    const CaselessCollation collation {QLocale(QLocale::Italian, QLocale::Italy)};
    for (const char16_t* text : {u"abcdefghijklmnopqrstuvwxyz", u"ABCDEFGHIJKLMNOPQRSTUVWXYZ",
             u"0123456789 .,;:'!?()-", u"\u00E0\u00E8\u00E9\u00EC\u00F2\u00F9\u00C0\u00C8\u00C9"}) {
        for (const char c : bytes(text))
            EXPECT_NE(collation.byteClass(c), 0) << "byte " << int(static_cast<unsigned char>(c));
    }
    EXPECT_EQ(collation.byteClass('a'), collation.byteClass('A'));
    EXPECT_NE(collation.byteClass('a'), collation.byteClass('\xE0'));
    EXPECT_EQ(collation.byteClass('\x01'), 0); // ignored by the collator
}

} // namespace

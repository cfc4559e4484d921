#include "data/isbn.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Code
{
    const char* name;
    const char16_t* code;
    bool shape;
    // The ISBN-13 of a valid ISBN, nullptr for none.
    const char16_t* isbn13;
};

void PrintTo(const Code& c, std::ostream* out)
{
    *out << c.name;
}

class IsbnReads : public testing::TestWithParam<Code>
{
};

TEST_P(IsbnReads, ShapeCheckDigitAndIsbn13)
{
    const Code& c = GetParam();
    EXPECT_EQ(Isbn::hasIsbnShape(c.code), c.shape);
    const std::optional<QString> isbn13 = Isbn::toIsbn13(c.code);
    if (c.isbn13) {
        ASSERT_TRUE(isbn13.has_value());
        EXPECT_EQ(*isbn13, QString::fromUtf16(c.isbn13));
        EXPECT_EQ(Isbn::matchKey(c.code), QString::fromUtf16(c.isbn13));
    } else {
        EXPECT_FALSE(isbn13.has_value());
    }
    EXPECT_EQ(Isbn::hasWrongCheckDigit(c.code), c.shape && !c.isbn13);
}

INSTANTIATE_TEST_SUITE_P(Codes, IsbnReads,
    testing::Values(Code {"isbn13", u"9788845292613", true, u"9788845292613"},
        Code {"isbn13Hyphens", u"978-88-452-9261-3", true, u"9788845292613"},
        Code {"isbn13Spaces", u" 978 88 452 9261 3 ", true, u"9788845292613"},
        Code {"isbn13Prefix979", u"9791032305690", true, u"9791032305690"},
        Code {"isbn13WrongCheck", u"9788845292614", true, nullptr},
        Code {"thirteenDigitsOtherPrefix", u"1234567890128", false, nullptr},
        Code {"isbn10", u"8845292614", true, u"9788845292613"},
        Code {"isbn10Hyphens", u"88-452-9261-4", true, u"9788845292613"},
        Code {"isbn10CheckX", u"080442957X", true, u"9780804429573"},
        Code {"isbn10CheckLowerX", u"080442957x", true, u"9780804429573"},
        Code {"isbn10WrongCheck", u"8845292615", true, nullptr},
        Code {"xInTheMiddle", u"88X5292614", false, nullptr},
        Code {"tooShort", u"884529261", false, nullptr}, Code {"letters", u"A001", false, nullptr},
        Code {"empty", u"", false, nullptr}));

TEST(IsbnMatchKey, OtherCodesCompareCompactAndUpperCase)
{
    EXPECT_EQ(Isbn::matchKey(u"a-00 1"), u"A001"_s);
    EXPECT_EQ(Isbn::matchKey(u" - "), QString());
    EXPECT_EQ(Isbn::matchKey(u"88-452-9261-4"), Isbn::matchKey(u"978 8845292613"));
}

} // namespace

#include "data/error.h"
#include "data/fieldtext.h"
#include "data/regionalsettings.h"
#include "data/rowstorage.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// A row whose every field is without a value, over values that would show if
// the wrong member were written.
RowScalars emptyRow()
{
    RowScalars row;
    row.date = 1;
    row.npagine = 2;
    row.prezzo = 3;
    row.costo = 4;
    row.nulls = 0xFFFF;
    return row;
}

struct Accepted
{
    const char* name;
    Field field;
    const char16_t* text;
    // What reading the text changes in the row, besides marking the field.
    void (*change)(RowScalars&);
};

void PrintTo(const Accepted& c, std::ostream* out)
{
    *out << c.name;
}

class FieldTextAccepts : public testing::TestWithParam<Accepted>
{
};

TEST_P(FieldTextAccepts, TheFieldAndNothingElse)
{
    const Accepted& c = GetParam();
    RowScalars row = emptyRow();
    RowScalars expected = row;
    c.change(expected);
    expected.setNull(c.field, false);
    FieldText::read(c.field, c.text, RegionalSettings::italian(), row);
    EXPECT_EQ(row, expected);
}

INSTANTIATE_TEST_SUITE_P(Values, FieldTextAccepts,
    testing::Values(
        Accepted {"pages", Field::NPagine, u"320", [](RowScalars& r) { r.npagine = 320; }},
        Accepted {"signedPages", Field::NPagine, u"-5", [](RowScalars& r) { r.npagine = -5; }},
        Accepted {"price", Field::Prezzo, u"12,5", [](RowScalars& r) { r.prezzo = 12.5; }},
        Accepted {"cost", Field::Costo, u"1,5E2", [](RowScalars& r) { r.costo = 150; }},
        Accepted {"date", Field::AnnoPubblicazione, u"15/03/1998",
            [](RowScalars& r) { r.date = int32_t(QDate(1998, 3, 15).toJulianDay()); }}),
    [](const testing::TestParamInfo<Accepted>& test) { return std::string(test.param.name); });

struct Refused
{
    const char* name;
    Field field;
    QString text;
    QString message;
};

void PrintTo(const Refused& c, std::ostream* out)
{
    *out << c.name;
}

class FieldTextRefuses : public testing::TestWithParam<Refused>
{
};

TEST_P(FieldTextRefuses, WithTheFieldsMessageAndLeavesTheRow)
{
    const Refused& c = GetParam();
    RowScalars row = emptyRow();
    try {
        FieldText::read(c.field, c.text, RegionalSettings::italian(), row);
        ADD_FAILURE() << "accepted";
    } catch (const Error& error) {
        EXPECT_EQ(error.message(), c.message);
    }
    EXPECT_EQ(row, emptyRow());
}

INSTANTIATE_TEST_SUITE_P(Texts, FieldTextRefuses,
    testing::Values(Refused {"letters", Field::NPagine, u"abc"_s,
                        u"'abc' is not a valid integer value for field 'npagine'"_s},
        Refused {"beyond32Bits", Field::NPagine, u"99999999999"_s,
            u"'99999999999' is not a valid integer value for field 'npagine'"_s},
        Refused {"pointForComma", Field::Prezzo, u"12.50"_s,
            u"'12.50' is not a valid floating point value for field 'prezzo'"_s},
        Refused {"grouped", Field::Costo, u"1.234,50"_s,
            u"'1.234,50' is not a valid floating point value for field 'costo'"_s},
        Refused {"impossibleDate", Field::AnnoPubblicazione, u"31/02/2001"_s,
            u"'31/02/2001' is not a valid date"_s},
        // The text is quoted as it is, never read as a place for the name.
        Refused {"placeMarkers", Field::Prezzo, u"%2%1"_s,
            u"'%2%1' is not a valid floating point value for field 'prezzo'"_s},
        // A very long text is quoted by its first 200 characters.
        Refused {"longText", Field::NPagine, QString(250, u'x'),
            u"'"_s + QString(200, u'x')
                + u"...' is not a valid integer value for field 'npagine'"_s},
        Refused {"text", Field::Titolo, u"ALFA"_s, u"Type mismatch for field 'titolo'"_s}),
    [](const testing::TestParamInfo<Refused>& test) { return std::string(test.param.name); });

} // namespace

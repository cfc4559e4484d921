// Values of a CSV file read for the fields of a book.
#include "data/error.h"
#include "data/rowstorage.h"
#include "exchange/importvalues.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const RegionalSettings italian = RegionalSettings::italian();
const RegionalSettings american = RegionalSettings::fromLocale(QLocale(u"en_US"_s));

} // namespace

TEST(ImportValues, Dates)
{
    const struct
    {
        const char* text;
        const RegionalSettings& settings;
        std::optional<QDate> date;
    } cases[] = {
        {"15/03/1998", italian, QDate(1998, 3, 15)},
        {"5/3/1998", italian, QDate(1998, 3, 5)},
        {"03/15/1998", american, QDate(1998, 3, 15)},
        {"1998-03-15", italian, QDate(1998, 3, 15)},
        {"1998-3-5", italian, QDate(1998, 3, 5)},
        {"1998-03-15T00:00:00+01:00", italian, QDate(1998, 3, 15)},
        {"1998-03-15 10:30:00", italian, QDate(1998, 3, 15)},
        {"15/03/1998 10:30", italian, QDate(1998, 3, 15)},
        {"2026/02/24", italian, QDate(2026, 2, 24)},
        {"1998", italian, QDate(1998, 1, 1)},
        {" 1998 ", italian, QDate(1998, 1, 1)},
        {"12/31/2005", italian, std::nullopt},
        {"1998-02-30", italian, std::nullopt},
        {"98", italian, std::nullopt},
        {"0000", italian, std::nullopt},
        {"19980", italian, std::nullopt},
        {"marzo 1998", italian, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ImportValues::readDate(QString::fromUtf8(c.text), c.settings), c.date);
    }
}

TEST(ImportValues, Amounts)
{
    const struct
    {
        const char* text;
        const RegionalSettings& settings;
        std::optional<double> amount;
    } cases[] = {
        {"12,50", italian, 12.5},
        {"12.50", italian, 12.5},
        {"12.50", american, 12.5},
        {"-3", italian, -3.0},
        {"1.234,50", italian, 1234.5},
        {"1,234.50", italian, 1234.5},
        {"\u20AC 12,50", italian, 12.5},
        {"12,50 \u20AC", italian, 12.5},
        {"$12.50", american, 12.5},
        {"EUR 9,90", italian, 9.9},
        {" 7 ", italian, 7.0},
        {"12,5,0", italian, std::nullopt},
        {"dodici", italian, std::nullopt},
        {"\u20AC", italian, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ImportValues::readAmount(QString::fromUtf8(c.text), c.settings), c.amount);
    }
}

TEST(ImportValues, CellTexts)
{
    const struct
    {
        const char* value;
        const char* text;
    } cases[] = {
        {"=\"9788466683081\"", "9788466683081"},
        {"=\"\"", ""},
        {"=\"0553\"\"X\"", "0553\"\"X"},
        {"=SUM(A1)", "=SUM(A1)"},
        {"uno<br/>due<br>tre<BR />quattro", "uno\ndue\ntre\nquattro"},
        {"a < b", "a < b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ImportValues::cellText(QString::fromUtf8(c.value)), QString::fromUtf8(c.text));
    }
}

// A value none of the forms reads is refused with the field's message, as
// the data file gives it, and the scalars stay as they were.
TEST(ImportValues, RefusedWithTheFieldsMessage)
{
    const struct
    {
        Field field;
        const char* value;
        const char* message;
    } cases[] = {
        {Field::AnnoPubblicazione, "12/31/2005", "'12/31/2005' is not a valid date"},
        {Field::NPagine, "320 pagine",
            "'320 pagine' is not a valid integer value for field 'npagine'"},
        {Field::Prezzo, "gratis",
            "'gratis' is not a valid floating point value for field 'prezzo'"},
        {Field::Costo, "1,2,3", "'1,2,3' is not a valid floating point value for field 'costo'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        RowScalars scalars;
        scalars.setNull(c.field, true);
        const RowScalars before = scalars;
        try {
            ImportValues::readScalar(c.field, QString::fromUtf8(c.value), italian, scalars);
            ADD_FAILURE() << "accepted";
        } catch (const Error& error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(c.message));
        }
        EXPECT_EQ(scalars, before);
    }
}

TEST(ImportValues, ReadScalarSetsTheField)
{
    RowScalars scalars;
    for (const Field field :
        {Field::AnnoPubblicazione, Field::NPagine, Field::Prezzo, Field::Costo})
        scalars.setNull(field, true);
    ImportValues::readScalar(Field::AnnoPubblicazione, u"1998"_s, italian, scalars);
    ImportValues::readScalar(Field::NPagine, u" 320 "_s, italian, scalars);
    ImportValues::readScalar(Field::Prezzo, u"12.50"_s, italian, scalars);
    ImportValues::readScalar(Field::Costo, u"7,25"_s, italian, scalars);
    EXPECT_EQ(scalars.date, QDate(1998, 1, 1).toJulianDay());
    EXPECT_EQ(scalars.npagine, 320);
    EXPECT_EQ(scalars.prezzo, 12.5);
    EXPECT_EQ(scalars.costo, 7.25);
    EXPECT_EQ(scalars.nulls, 0);
}

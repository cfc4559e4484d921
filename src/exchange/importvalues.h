#pragma once

#include "data/fields.h"
#include "data/regionalsettings.h"

#include <QDate>
#include <QString>
#include <QStringView>

#include <optional>

struct RowScalars;

// Values of a CSV file read for the fields of a book, in the forms real
// files hold them.
namespace ImportValues {

// The text a spreadsheet cell means: ="..." (how reading sites keep a code
// as text) gives what stands between the quotes, and HTML line breaks
// (<br/>, <br>, <br />) become line breaks.
QString cellText(QStringView value);

// A date in the regional short format, in the ISO form 1998-03-15 (a time
// after it, as in 1998-03-15T00:00:00+01:00, is left out), as 1998/03/15,
// or a year alone (1998) for 1 January of that year.
std::optional<QDate> readDate(QStringView text, const RegionalSettings& settings);
// calibre writes 0101-01-01 (with a time after it) for a date it does not
// know: no date at all.
bool meansNoDate(QStringView text);
// A whole number in decimal.
std::optional<qint32> readInteger(QStringView text);
// An amount with the regional decimal separator, or with a point (12.50);
// with both a point and a comma, the last one separates the decimals and
// the other groups thousands; a currency sign or code before or after it
// (€, $, £, EUR, USD, GBP) is left out.
std::optional<double> readAmount(QStringView text, const RegionalSettings& settings);

// Sets a date, whole-number or amount field of the scalars from a value,
// blanks around it left out. Throws Error with the field's message, which
// quotes the value, when none of the forms reads.
void readScalar(
    Field field, QStringView value, const RegionalSettings& settings, RowScalars& scalars);

} // namespace ImportValues

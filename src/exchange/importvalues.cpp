#include "exchange/importvalues.h"

#include "data/fieldtext.h"
#include "data/rowstorage.h"
#include "data/valuetext.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

int digitsAt(QStringView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i)
        value = value * 10 + (text[i].unicode() - u'0');
    return value;
}

bool allDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isAsciiDigit);
}

// yyyy-MM-dd or yyyy/MM/dd, with one or two digits for month and day.
std::optional<QDate> yearFirstDate(QStringView text)
{
    if (text.size() < 8 || !allDigits(text.first(4)) || (text[4] != u'-' && text[4] != u'/'))
        return std::nullopt;
    const QChar separator = text[4];
    const qsizetype second = text.indexOf(separator, 5);
    if (second < 6 || second > 7)
        return std::nullopt;
    const QStringView month = text.sliced(5, second - 5);
    const QStringView day = text.sliced(second + 1);
    if (!allDigits(month) || !allDigits(day) || day.size() > 2)
        return std::nullopt;
    const int y = digitsAt(text, 0, 4), m = digitsAt(month, 0, month.size()),
              d = digitsAt(day, 0, day.size());
    if (y < 1 || !QDate::isValid(y, m, d))
        return std::nullopt;
    return QDate(y, m, d);
}

// The date part of a date and time: before "T" in the ISO form, before the
// first blank otherwise.
QStringView datePart(QStringView text)
{
    if (text.size() > 10 && text[10] == u'T' && yearFirstDate(text.first(10)))
        return text.first(10);
    const qsizetype blank = text.indexOf(u' ');
    return blank > 0 ? text.first(blank) : text;
}

QStringView withoutCurrency(QStringView text)
{
    static const QStringView signs[] = {u"\u20AC", u"$", u"\u00A3", u"EUR", u"USD", u"GBP"};
    for (const QStringView sign : signs) {
        if (text.startsWith(sign, Qt::CaseInsensitive))
            return text.sliced(sign.size()).trimmed();
        if (text.endsWith(sign, Qt::CaseInsensitive))
            return text.first(text.size() - sign.size()).trimmed();
    }
    return text;
}

} // namespace

namespace ImportValues {

QString cellText(QStringView value)
{
    QString text = value.size() >= 3 && value.startsWith(u"=\"") && value.endsWith(u'"')
        ? value.sliced(2, value.size() - 3).toString()
        : value.toString();
    if (text.contains(u'<')) {
        static const QRegularExpression lineBreak(
            u"<br\\s*/?>"_s, QRegularExpression::CaseInsensitiveOption);
        text.replace(lineBreak, u"\n"_s);
    }
    return text;
}

std::optional<QDate> readDate(QStringView text, const RegionalSettings& settings)
{
    text = text.trimmed();
    if (const std::optional<QDate> regional = settings.parseDate(text))
        return regional;
    const QStringView date = datePart(text);
    if (date.size() != text.size()) {
        if (const std::optional<QDate> regional = settings.parseDate(date))
            return regional;
    }
    if (const std::optional<QDate> yearFirst = yearFirstDate(date))
        return yearFirst;
    if (text.size() == 4 && allDigits(text) && digitsAt(text, 0, 4) > 0)
        return QDate(digitsAt(text, 0, 4), 1, 1);
    return std::nullopt;
}

bool meansNoDate(QStringView text)
{
    return text.trimmed().startsWith(u"0101-01-01");
}

std::optional<qint32> readInteger(QStringView text)
{
    return ValueText::parseInteger(text.trimmed());
}

std::optional<double> readAmount(QStringView text, const RegionalSettings& settings)
{
    text = withoutCurrency(text.trimmed());
    const QChar decimal = settings.decimalSeparator();
    if (const std::optional<double> regional = ValueText::parseAmount(text, decimal))
        return regional;
    if (const std::optional<double> iso = ValueText::parseAmount(text, u'.'))
        return iso;
    const qsizetype point = text.lastIndexOf(u'.'), comma = text.lastIndexOf(u',');
    if (point < 0 || comma < 0)
        return std::nullopt;
    // Thousands grouped: the separator that comes last holds the decimals.
    const QChar decimals = point > comma ? u'.' : u',';
    QString ungrouped = text.toString();
    ungrouped.remove(decimals == u'.' ? u',' : u'.');
    return ValueText::parseAmount(ungrouped, decimals);
}

void readScalar(
    Field field, QStringView value, const RegionalSettings& settings, RowScalars& scalars)
{
    switch (fieldDef(field).kind) {
    case FieldKind::Date:
        if (const std::optional<QDate> date = readDate(value, settings)) {
            scalars.date = int32_t(date->toJulianDay());
            scalars.setNull(field, false);
            return;
        }
        break;
    case FieldKind::Integer:
        if (const std::optional<qint32> number = readInteger(value)) {
            scalars.npagine = *number;
            scalars.setNull(field, false);
            return;
        }
        break;
    case FieldKind::Float:
        if (const std::optional<double> amount = readAmount(value, settings)) {
            (field == Field::Prezzo ? scalars.prezzo : scalars.costo) = *amount;
            scalars.setNull(field, false);
            return;
        }
        break;
    case FieldKind::Text:
    case FieldKind::RecordNumber:
        break;
    }
    // None of the forms reads: the field's own message, which quotes the
    // value as the file holds it.
    RowScalars read = scalars;
    FieldText::read(field, value, settings, read);
    scalars = read;
}

} // namespace ImportValues

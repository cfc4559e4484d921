/*
 * Builds the Italian captions and the one-line summary text of the statistics: summaryLine joins
 * five parts, writing counts as the collation locale writes numbers and amounts with the regional
 * decimal separator.
 */
#include "statistics/statisticstext.h"

#include "data/regionalsettings.h"
#include "data/valuetext.h"
#include "statistics/catalogstatistics.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace StatisticsText {

const std::array<GroupColumn, 6>& groupColumns()
{
    // Built once, on the first call; the captions point at string literals.
    static const std::array<GroupColumn, 6> columns {{
        {Field::Lingua, u"Lingua"},
        {Field::Formato, u"Formato"},
        {Field::Argomento, u"Argomento"},
        {Field::Casaedi, u"Casa editrice"},
        {Field::Autore, u"Autore"},
        {Field::Collana, u"Collana"},
    }};
    return columns;
}

QString captionOf(Field field)
{
    for (const GroupColumn& column : groupColumns()) {
        if (column.field == field)
            return QString::fromUtf16(column.caption);
    }
    // A field outside the list falls back to its own name.
    return fieldDef(field).nameString();
}

QString count(qint64 number, const RegionalSettings& settings)
{
    // The grouping of thousands follows the collation locale's own number format.
    return settings.collationLocale().toString(number);
}

QString amount(double value, const RegionalSettings& settings)
{
    return ValueText::formatAmount(value, settings.decimalSeparator());
}

namespace {

QString amountsText(
    const QString& caption, const StatisticsSummary::Amounts& a, const RegionalSettings& settings)
{
    // The average, minimum and maximum are read only when some book has an amount.
    if (a.books == 0)
        return u"%1: nessun importo"_s.arg(caption);
    return u"%1: somma %2, media %3, minimo %4, massimo %5"_s.arg(caption, amount(a.sum, settings),
        amount(*a.average, settings), amount(*a.minimum, settings), amount(*a.maximum, settings));
}

} // namespace

QString summaryLine(const StatisticsSummary& s, const RegionalSettings& settings)
{
    QStringList parts;
    parts << u"Libri mostrati: %1 su %2"_s.arg(
        count(s.shownBooks, settings), count(s.totalBooks, settings));
    parts << amountsText(u"Prezzo"_s, s.prezzo, settings);
    parts << amountsText(u"Costo"_s, s.costo, settings);
    parts << u"Pagine in tutto: %1"_s.arg(count(s.pages, settings));
    parts << u"Senza codice: %1, senza autore: %2, senza data: %3"_s.arg(
        count(s.withoutCode, settings), count(s.withoutAuthor, settings),
        count(s.withoutDate, settings));
    // The parts are joined by an em dash with a space on each side.
    return parts.join(u" \u2014 "_s);
}

} // namespace StatisticsText

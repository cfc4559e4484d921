#include "components/filter/filtercolumns.h"

#include "components/filter/caselesscollation.h"
#include "data/valuetext.h"

#include <cmath>

FilterColumns::FilterColumns(const RegionalSettings& settings, std::vector<FilterColumn> columns,
    std::shared_ptr<const CaselessCollation> collation)
    : m_settings(settings)
    , m_collation(collation ? std::move(collation)
                            : std::make_shared<CaselessCollation>(settings.collationLocale()))
    , m_columns(std::move(columns))
{ }

FilterColumns FilterColumns::forTable(const CatalogueTable& table,
    const std::vector<std::pair<Field, QString>>& captions,
    std::shared_ptr<const CaselessCollation> collation,
    const std::function<QStringList(Field)>& distinctValues)
{
    const CatalogueTable* source = &table;
    std::vector<FilterColumn> columns;
    columns.reserve(captions.size());
    // Named copies, not structured bindings: clang before 16 cannot capture
    // a binding in a lambda.
    for (const auto& fieldCaption : captions) {
        const Field field = fieldCaption.first;
        FilterColumn column;
        column.field = field;
        column.caption = fieldCaption.second;
        column.value = [source, field](RowId row) { return source->value(row, field); };
        column.displayText = [source, field](RowId row) { return source->displayText(row, field); };
        if (fieldDef(field).kind == FieldKind::Text) {
            column.textBytes = [source, field](RowId row) { return source->textBytes(row, field); };
        }
        if (distinctValues)
            column.distinctValues = [distinctValues, field] { return distinctValues(field); };
        columns.push_back(std::move(column));
    }
    return FilterColumns(table.regionalSettings(), std::move(columns), std::move(collation));
}

const FilterColumn* FilterColumns::find(Field field) const
{
    for (const FilterColumn& column : m_columns) {
        if (column.field == field)
            return &column;
    }
    return nullptr;
}

QString FilterColumns::formatValue(Field field, const FieldValue& value) const
{
    if (const QString* text = std::get_if<QString>(&value))
        return *text;
    if (const QDate* date = std::get_if<QDate>(&value))
        return m_settings.formatDate(*date);
    // Numbers as the column shows them: amounts with two decimals.
    const bool amount = fieldDef(field).kind == FieldKind::Float;
    if (const qint32* number = std::get_if<qint32>(&value)) {
        return amount ? ValueText::formatAmount(*number, m_settings.decimalSeparator())
                      : QString::number(*number);
    }
    if (const double* number = std::get_if<double>(&value)) {
        return amount ? ValueText::formatAmount(*number, m_settings.decimalSeparator())
                      : QString::number(*number);
    }
    return QString();
}

std::optional<FieldValue> FilterColumns::parseValue(Field field, QStringView text) const
{
    if (text.isEmpty())
        return FieldValue();
    switch (fieldDef(field).kind) {
    case FieldKind::Text:
        return FieldValue(text.toString());
    case FieldKind::Date:
        if (const std::optional<QDate> date = m_settings.parseDate(text.trimmed()))
            return FieldValue(*date);
        return std::nullopt;
    case FieldKind::Integer:
    case FieldKind::RecordNumber:
        if (const std::optional<qint32> number = ValueText::parseInteger(text.trimmed()))
            return FieldValue(*number);
        return std::nullopt;
    case FieldKind::Float:
        if (const std::optional<double> amount
            = ValueText::parseAmount(text.trimmed(), m_settings.decimalSeparator()))
            return FieldValue(*amount);
        return std::nullopt;
    }
    return std::nullopt;
}

bool FilterColumns::suits(Field field, const FieldValue& value)
{
    if (isNullValue(value))
        return true;
    switch (filterKindOf(field)) {
    case FilterKind::Text:
        return std::holds_alternative<QString>(value);
    case FilterKind::Number:
        if (const double* amount = std::get_if<double>(&value))
            return fieldDef(field).kind == FieldKind::Float && std::isfinite(*amount);
        return std::holds_alternative<qint32>(value);
    case FilterKind::Date:
        if (const QDate* date = std::get_if<QDate>(&value))
            return date->isValid() && date->year() >= 1 && date->year() <= 9999;
        return false;
    }
    return false;
}

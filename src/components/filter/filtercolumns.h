#pragma once

#include "components/filter/filterexpression.h"
#include "data/catalogtable.h"
#include "data/regionalsettings.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CaselessCollation;

// A column a filter can refer to, as the grid describes it.
struct FilterColumn
{
    Field field = Field::Titolo;
    QString caption;
    // A row's value; std::monostate when it has none.
    std::function<FieldValue(RowId)> value;
    // A row's value as the grid shows it.
    std::function<QString(RowId)> displayText;
    // Text columns, optional: a row's text in the catalogue's code page. It
    // spares the matching of texts a conversion per row.
    std::function<QByteArrayView(RowId)> textBytes;
    // The column's distinct values as shown, in the order the value lists of
    // the dialogs offer them.
    std::function<QStringList()> distinctValues;

    FilterKind kind() const { return filterKindOf(field); }
};

// The columns of a grid that filters refer to, with the regional settings in
// which their values are written and compared. Texts compare by the regional
// collation with letter case ignored.
class FilterColumns
{
public:
    // Making a collation takes milliseconds: one made before for the same
    // settings may be given.
    FilterColumns(const RegionalSettings& settings, std::vector<FilterColumn> columns,
        std::shared_ptr<const CaselessCollation> collation = nullptr);

    // The columns of the catalogue table with these captions, in this order.
    // Values come from the table; a column's distinct values, when asked
    // for, from distinctValues (the grid that shows the columns lists them).
    static FilterColumns forTable(const CatalogueTable& table,
        const std::vector<std::pair<Field, QString>>& captions,
        std::shared_ptr<const CaselessCollation> collation = nullptr,
        const std::function<QStringList(Field)>& distinctValues = {});

    const std::vector<FilterColumn>& columns() const { return m_columns; }
    const FilterColumn* find(Field field) const;
    const RegionalSettings& settings() const { return m_settings; }
    const CaselessCollation& collation() const { return *m_collation; }
    std::shared_ptr<const CaselessCollation> sharedCollation() const { return m_collation; }

    // A value as the dialogs and the filter bar write it: texts as they are,
    // numbers and dates in their regional form, the empty text for a blank.
    QString formatValue(Field field, const FieldValue& value) const;
    // A value typed for the column: the empty text is the blank value; a text
    // the column cannot take gives nothing.
    std::optional<FieldValue> parseValue(Field field, QStringView text) const;
    // Whether a value is of a kind the column holds (or blank) and one that
    // could have been typed: a finite amount, a date of the years 1 to 9999.
    static bool suits(Field field, const FieldValue& value);

private:
    RegionalSettings m_settings;
    std::shared_ptr<const CaselessCollation> m_collation;
    std::vector<FilterColumn> m_columns;
};

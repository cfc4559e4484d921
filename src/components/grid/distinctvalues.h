#pragma once

#include "data/catalogtable.h"

#include <QString>
#include <QStringList>

#include <vector>

class ColumnOrder;

// A column's distinct values as shown, in the column's order, without the
// blank value: each shown text once, and each text once whatever its letter
// case, spelt as in its first row in the table's order. Each value is held
// as the row that shows it and read only when asked for, so that a list of a
// million titles costs no text until it is shown. Valid while the table
// keeps those rows: a row removed since reads as the empty text.
class DistinctValues
{
public:
    DistinctValues() = default;
    DistinctValues(const CatalogueTable& table, Field field, std::vector<RowId> rows);

    int size() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    QString text(int index) const;
    QStringList toStringList() const;

private:
    const CatalogueTable* m_table = nullptr;
    Field m_field = Field::Titolo;
    std::vector<RowId> m_rows;
};

// The distinct values of the order's column over every row of the table; the
// order is learned first when it is not, except for titles, which the table
// keeps in order.
DistinctValues distinctValuesOf(const CatalogueTable& table, ColumnOrder& order);

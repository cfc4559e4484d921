#pragma once

#include "components/filter/filtercolumns.h"
#include "components/grid/columnorder.h"
#include "components/grid/distinctvalues.h"
#include "data/catalogtable.h"

#include <QStringList>

#include <initializer_list>
#include <utility>

// A small catalogue under Italian settings, its books labelled by their code,
// and the filter columns over it.
class FilterCatalogue
{
public:
    FilterCatalogue()
        : table(RegionalSettings::italian())
    {
        table.open();
    }

    // A book with the given values; the fields not given have no value.
    RowId add(const QString& label, std::initializer_list<std::pair<Field, FieldValue>> values)
    {
        table.append();
        table.setValue(Field::Barcode, label);
        for (const auto& [field, value] : values)
            table.setValue(field, value);
        table.post();
        return table.currentRow();
    }

    std::vector<RowId> rows() const
    {
        std::vector<RowId> result;
        for (int i = 0; i < table.recordCount(); ++i)
            result.push_back(table.rowAt(i));
        return result;
    }

    // The labels of the rows, sorted.
    QStringList labels(const std::vector<RowId>& rows) const
    {
        QStringList result;
        for (const RowId row : rows)
            result << table.displayText(row, Field::Barcode);
        result.sort();
        return result;
    }

    // The columns with the distinct values the grid lists for them.
    FilterColumns columns() const
    {
        using namespace Qt::Literals::StringLiterals;
        return FilterColumns::forTable(table,
            {{Field::Titolo, u"Titolo"_s}, {Field::Lingua, u"Lingua"_s},
                {Field::NPagine, u"N.Pagine"_s}, {Field::Prezzo, u"Prezzo"_s},
                {Field::AnnoPubblicazione, u"Data pubblicazione"_s}, {Field::Note, u"note"_s}},
            nullptr, [this](Field field) {
                ColumnOrder order(table, field);
                return distinctValuesOf(table, order).toStringList();
            });
    }

    CatalogueTable table;
};

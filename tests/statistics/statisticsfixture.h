#pragma once

#include "catalogfixture.h"
#include "components/grid/bandedtableview.h"
#include "statistics/catalogstatistics.h"

#include <memory>

// A small catalogue worked out by hand, a grid's view of it with a column
// for every field the statistics read, and the statistics following it.
//
//  # titolo barcode autore       lingua   casaedi  date        pages prezzo  costo
//  1 A      111     Rossi Mario  Italiano Einaudi  15/03/1998  200   12,345  10
//  2 B      -       ROSSI MARIO  Italiano Adelphi  01/01/1900  150   0,005   0
//  3 C      333     -            Inglese  Einaudi  -           -     -       -
//  4 D      444     Bianchi Anna italiano Einaudi  31/12/2005  320   20      15,5
//  5 E      555     Verdi Luca   -        Ricordi  02/01/1900  60    7,999   3,333
//  6 F      -       Bianchi Anna Francese adelphi  10/06/1975  400   30      20
//
// The date 01/01/1900 is the one a new book is given: it counts as no date;
// the day after is a date of 1900.
class StatisticsFixture : public CatalogueFixture
{
protected:
    StatisticsFixture()
    {
        // With the change journal, for undo.
        dm.DataModuleCreate();
        addBook(
            "A", "111", "Rossi Mario", "Italiano", "Einaudi", "15/03/1998", "200", "12,345", "10");
        addBook("B", "", "ROSSI MARIO", "Italiano", "Adelphi", "01/01/1900", "150", "0,005", "0");
        addBook("C", "333", "", "Inglese", "Einaudi", "", "", "", "");
        addBook(
            "D", "444", "Bianchi Anna", "italiano", "Einaudi", "31/12/2005", "320", "20", "15,5");
        addBook("E", "555", "Verdi Luca", "", "Ricordi", "02/01/1900", "60", "7,999", "3,333");
        addBook("F", "", "Bianchi Anna", "Francese", "adelphi", "10/06/1975", "400", "30", "20");

        view = std::make_unique<BandedTableView>(table);
        GridLayout& layout = view->layout();
        const int band = layout.addBand({QString(), 1200, false});
        int position = 0;
        for (const Field field : {Field::Titolo, Field::Barcode, Field::Autore, Field::Casaedi,
                 Field::Argomento, Field::AnnoPubblicazione, Field::Collana, Field::NPagine,
                 Field::Lingua, Field::Formato, Field::Prezzo, Field::Costo}) {
            GridColumn column;
            column.field = field;
            column.caption = fieldDef(field).nameString();
            column.band = band;
            column.position = position++;
            layout.addColumn(column);
        }
        statistics = std::make_unique<CatalogueStatistics>(*view);
        statistics->setFollowing(true);
    }

    using CatalogueFixture::addBook;
    RowId addBook(const char* titolo, const char* barcode, const char* autore, const char* lingua,
        const char* casaedi, const char* date, const char* pages, const char* prezzo,
        const char* costo)
    {
        auto text = [](const char* value) { return QString::fromUtf8(value); };
        return addBook({{Field::Titolo, text(titolo)}, {Field::Barcode, text(barcode)},
            {Field::Autore, text(autore)}, {Field::Lingua, text(lingua)},
            {Field::Casaedi, text(casaedi)}, {Field::AnnoPubblicazione, text(date)},
            {Field::NPagine, text(pages)}, {Field::Prezzo, text(prezzo)},
            {Field::Costo, text(costo)}});
    }

    // Filters the view on one value of a column.
    void filterOn(Field field, const QString& value)
    {
        FilterExpression filter;
        filter.root.items.push_back(FilterCondition {field, FilterOperator::Equal, {value}});
        view->setFilter(filter);
    }

    RowId rowTitled(const QString& title) const
    {
        for (int position = 0; position < table.recordCount(); ++position) {
            if (table.displayText(table.rowAt(position), Field::Titolo) == title)
                return table.rowAt(position);
        }
        return NoRow;
    }

    std::unique_ptr<BandedTableView> view;
    std::unique_ptr<CatalogueStatistics> statistics;
};

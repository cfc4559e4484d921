#pragma once

#include "data/fields.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

// Which field each column of a CSV file goes to.
struct ImportMapping
{
    struct Column
    {
        std::optional<Field> field; // none: the column is left out
        // Among the columns of one field, the lower rank is read first: a
        // value of the first column that has one is taken (for "Codice":
        // ISBN13 before ISBN). The notes take the values of all their
        // columns, one line each.
        int rank = 0;
    };
    std::vector<Column> columns;

    // The columns of a field in the order they are read.
    std::vector<int> columnsOf(Field field) const;
    bool mapsAnything() const;
};

// The fields a book takes from a file: all of them but its key, which an
// import gives of its own.
const std::vector<Field>& importableFields();

namespace ColumnGuess {

// The field a column's name stands for, and how strongly among the names of
// that field: the field names, the grid's captions, the entry dialog's
// labels and the names other programs and the reading sites give their
// columns (ISBN, Title, Author, Publisher, Subject, Published, Series,
// Pages, Language, Format, Price, Cost, Notes and more), without regard to
// case, accents, blanks and punctuation.
struct Guess
{
    Field field;
    int rank;
};
std::optional<Guess> fieldFor(QStringView name);

// The mapping a header suggests. A field takes its best-named column, or
// the code all its code columns (the best first) and the notes all their
// note columns (left to right).
ImportMapping fromHeader(const std::vector<QString>& header);

// Whether a first row is more likely a header than a book: it names at
// least one field, or it has no value that looks like a number or a date
// while the row after it has some.
bool looksLikeHeader(const std::vector<QString>& first, const std::vector<QString>& second);

} // namespace ColumnGuess

#pragma once

#include "data/catalogtable.h"
#include "data/tablechange.h"

#include <memory>
#include <unordered_map>
#include <vector>

// What one version of the catalogue has that another lacks, book by book.
// Books are counted: each book of one version (or the book a change makes)
// once up, each book of the other version (or the book a change takes away)
// once down. What is left over is what the first version has that the second
// lacks (counted up) and the reverse (counted down). Two books are the same
// book when the data file holds the same line for them, read as the load
// reads it (an empty date, page count or amount as its default), so a book
// read back from a file is the book that was written.
class BookTally
{
public:
    explicit BookTally(const RegionalSettings& settings);
    ~BookTally();
    BookTally(const BookTally&) = delete;
    BookTally& operator=(const BookTally&) = delete;

    // Every stored row of the table, counted up (sign +1) or down (-1). The
    // books counted up are read from the table later: it must outlive the
    // tally, unchanged.
    void count(const CatalogueTable& table, int sign);
    // The change's effect: the row it makes counted up, the row it takes
    // away counted down.
    void count(const TableChange& change);

    // The changes that give the table the tally's books: a new row for each
    // book counted up more often than down, and the removal of one of the
    // table's rows for each book counted down more often than up, as long as
    // the table has such a row. New rows carry no record number yet.
    // In the order of the books counted up.
    std::vector<TableChange> changesFor(const CatalogueTable& table);

private:
    struct Entry
    {
        int count = 0;
        // Where a book counted up can be read: the index of its table among
        // the sources, and its row there.
        int source = -1;
        RowId row = NoRow;
    };
    std::size_t keyOf(QByteArrayView line) const;
    void countRow(int source, RowId row, QByteArrayView line, int sign);
    void countChangedBooks();

    // The text of the default of each column whose empty value the load
    // reads as its default; empty for the others.
    std::vector<QByteArray> m_defaults;
    std::unordered_map<std::size_t, Entry> m_entries;
    std::vector<const CatalogueTable*> m_sources;
    // The books of the changes counted, in a table of their own, with the
    // sign each is counted with once its line is known.
    std::unique_ptr<CatalogueTable> m_changed;
    std::vector<std::pair<RowId, int>> m_changedSigns;
};

#pragma once

#include "data/catalogtable.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

// Which books share their value in one column with at least one other book.
// Values compare as the entry dialog's notice compares books: codes without
// case, spaces and hyphens, an ISBN-10 as its ISBN-13; other texts without
// case and accents; numbers and dates by value, amounts to the cent as they
// show. A blank value is shared with no book.
class RepeatedValues
{
public:
    RepeatedValues(const CatalogueTable& table, Field field);

    Field field() const { return m_field; }
    // Reads every row of the table anew.
    void rebuild();
    bool isRepeated(RowId row) const;

    // A row comes (stored, or after its change) or goes (removed, or before
    // its change). Each returns the other books whose value became repeated,
    // or stopped being so: the one that gains its first companion, or the one
    // left alone.
    std::vector<RowId> add(RowId row);
    std::vector<RowId> remove(RowId row);

private:
    uint64_t keyOf(RowId row) const;
    // The other row of a key held by exactly two rows.
    RowId otherWith(uint64_t key, RowId row) const;

    const CatalogueTable& m_table;
    Field m_field;
    std::vector<uint64_t> m_keys; // by RowId; 0: blank or not held
    std::unordered_map<uint64_t, uint32_t> m_counts;
};

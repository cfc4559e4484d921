#pragma once

#include "data/tablechange.h"

#include <QByteArray>
#include <QObject>

#include <array>
#include <cstdint>
#include <vector>

class CatalogueTable;

// The books of the catalogue by the keys that make two books the same book
// (BookKeys): their code, and their title with their author. It follows
// every change of the table one row at a time; after the rows were read
// anew (a load, bulk changes) it is built again when it is next needed.
// Each answer costs a hash look-up and a walk over the books of that key.
class DuplicateIndex : public QObject
{
    Q_OBJECT

public:
    enum class Key : unsigned char { Code, TitleAndAuthor };

    // The books with a key, other than the one left out.
    struct Matches
    {
        // One of them: the oldest by record number of those whose keys were
        // compared (a very long run of books with one key counts the rest
        // by their hash alone).
        RowId first = NoRow;
        int count = 0;
    };

    explicit DuplicateIndex(const CatalogueTable& table, QObject* parent = nullptr);
    ~DuplicateIndex() override;

    // The books other than except whose key is this one (BookKeys::code or
    // BookKeys::titleAndAuthor); none for the empty key.
    Matches find(Key kind, const QByteArray& key, RowId except = NoRow) const;

    // Builds the index now if it is not up to date, so that the next
    // answers are quick.
    void prepare() const;
    bool isPrepared() const { return m_built; }

    std::size_t memoryBytes() const;

private:
    struct Chains
    {
        std::vector<uint64_t> hashOf; // by RowId; 0: no key
        std::vector<RowId> next; // by RowId: the next row of the same hash
        std::vector<RowId> heads; // open addressing by hash; NoRow: free
        std::size_t used = 0;
    };

    static QByteArray keyOf(const CatalogueTable& table, Key kind, RowId row);
    static uint64_t hashOf(const CatalogueTable& table, Key kind, RowId row);
    void build() const;
    void add(RowId row) const;
    void remove(RowId row) const;
    static void link(Chains& chains, RowId row, uint64_t hash);
    static void unlink(Chains& chains, RowId row);
    static std::size_t slotOf(const Chains& chains, uint64_t hash);
    static void grow(Chains& chains);
    static void eraseSlot(Chains& chains, std::size_t slot);

    const CatalogueTable& m_table;
    mutable std::array<Chains, 2> m_chains;
    mutable bool m_built = false;
};

#include "data/duplicateindex.h"

#include "data/bookkeys.h"
#include "data/catalogtable.h"

#include <algorithm>
#include <bit>
#include <thread>

namespace {

constexpr std::size_t firstCapacity = 1024;
// Beyond this many books of one hash, the rest count without their keys
// being compared: two different keys share a 64-bit hash next to never.
constexpr int comparedAtMost = 64;

} // namespace

DuplicateIndex::DuplicateIndex(const CatalogueTable& table, QObject* parent)
    : QObject(parent)
    , m_table(table)
{
    connect(&table, &CatalogueTable::rowInserted, this, [this](RowId row) { add(row); });
    connect(&table, &CatalogueTable::rowAboutToChange, this, [this](RowId row) { remove(row); });
    connect(&table, &CatalogueTable::rowChanged, this, [this](RowId row) { add(row); });
    connect(&table, &CatalogueTable::rowAboutToBeRemoved, this, [this](RowId row) { remove(row); });
    connect(&table, &CatalogueTable::rowsReset, this, [this] { m_built = false; });
}

DuplicateIndex::~DuplicateIndex() = default;

QByteArray DuplicateIndex::keyOf(const CatalogueTable& table, Key kind, RowId row)
{
    if (kind == Key::Code)
        return BookKeys::code(table.textBytes(row, Field::Barcode));
    return BookKeys::titleAndAuthor(
        table.textBytes(row, Field::Titolo), table.textBytes(row, Field::Autore));
}

void DuplicateIndex::prepare() const
{
    if (!m_built)
        build();
}

uint64_t DuplicateIndex::hashOf(const CatalogueTable& table, Key kind, RowId row)
{
    if (kind == Key::Code)
        return BookKeys::codeHash(table.textBytes(row, Field::Barcode));
    return BookKeys::titleAndAuthorHash(
        table.textBytes(row, Field::Titolo), table.textBytes(row, Field::Autore));
}

// The hashes of every row are worked out on two threads, each over half the
// rows, which only read the table while this one waits; the chains are then
// linked in record order.
void DuplicateIndex::build() const
{
    const RowId limit = m_table.isOpen() ? m_table.rowIdLimit() : 1;
    const std::size_t books = std::size_t(m_table.isOpen() ? m_table.recordCount() : 0);
    for (Chains& chains : m_chains) {
        chains.hashOf.assign(limit, 0);
        chains.next.assign(limit, NoRow);
        chains.heads.assign(std::max(firstCapacity, std::bit_ceil(2 * books + 1)), NoRow);
        chains.used = 0;
    }
    auto work = [this](RowId from, RowId to) {
        for (RowId row = from; row < to; ++row) {
            if (!m_table.contains(row))
                continue;
            for (std::size_t kind = 0; kind < m_chains.size(); ++kind)
                m_chains[kind].hashOf[row] = hashOf(m_table, Key(kind), row);
        }
    };
    if (books > 20000 && std::thread::hardware_concurrency() > 1) {
        const RowId middle = 1 + (limit - 1) / 2;
        std::thread other(work, middle, limit);
        work(1, middle);
        other.join();
    } else {
        work(1, limit);
    }
    for (Chains& chains : m_chains) {
        for (RowId row = 1; row < limit; ++row) {
            if (const uint64_t hash = chains.hashOf[row])
                link(chains, row, hash);
        }
    }
    m_built = true;
}

std::size_t DuplicateIndex::slotOf(const Chains& chains, uint64_t hash)
{
    const std::size_t mask = chains.heads.size() - 1;
    std::size_t slot = std::size_t(hash) & mask;
    while (chains.heads[slot] != NoRow && chains.hashOf[chains.heads[slot]] != hash)
        slot = (slot + 1) & mask;
    return slot;
}

void DuplicateIndex::grow(Chains& chains)
{
    std::vector<RowId> old = std::move(chains.heads);
    chains.heads.assign(std::max(firstCapacity, old.size() * 2), NoRow);
    for (const RowId head : old) {
        if (head != NoRow)
            chains.heads[slotOf(chains, chains.hashOf[head])] = head;
    }
}

// The row goes first in the chain of its hash.
void DuplicateIndex::link(Chains& chains, RowId row, uint64_t hash)
{
    if (chains.hashOf.size() <= row) {
        chains.hashOf.resize(row + 1, 0);
        chains.next.resize(row + 1, NoRow);
    }
    if ((chains.used + 1) * 4 > chains.heads.size() * 3)
        grow(chains);
    chains.hashOf[row] = hash;
    const std::size_t slot = slotOf(chains, hash);
    if (chains.heads[slot] == NoRow)
        ++chains.used;
    chains.next[row] = chains.heads[slot];
    chains.heads[slot] = row;
}

void DuplicateIndex::unlink(Chains& chains, RowId row)
{
    if (row >= chains.hashOf.size() || chains.hashOf[row] == 0)
        return;
    const std::size_t slot = slotOf(chains, chains.hashOf[row]);
    if (chains.heads[slot] == row) {
        chains.heads[slot] = chains.next[row];
        if (chains.heads[slot] == NoRow)
            eraseSlot(chains, slot);
    } else {
        RowId before = chains.heads[slot];
        while (before != NoRow && chains.next[before] != row)
            before = chains.next[before];
        if (before != NoRow)
            chains.next[before] = chains.next[row];
    }
    chains.next[row] = NoRow;
    chains.hashOf[row] = 0;
}

// Frees a slot of the open addressing, moving back the slots after it that
// would no longer be found (linear probing without tombstones).
void DuplicateIndex::eraseSlot(Chains& chains, std::size_t slot)
{
    const std::size_t mask = chains.heads.size() - 1;
    --chains.used;
    std::size_t hole = slot;
    chains.heads[hole] = NoRow;
    for (std::size_t at = (hole + 1) & mask; chains.heads[at] != NoRow; at = (at + 1) & mask) {
        const std::size_t home = std::size_t(chains.hashOf[chains.heads[at]]) & mask;
        // The entry at 'at' may move to the hole when its home is not
        // between the hole (exclusive) and 'at' (inclusive), cyclically.
        const bool homeBetween
            = hole <= at ? (home > hole && home <= at) : (home > hole || home <= at);
        if (homeBetween)
            continue;
        chains.heads[hole] = chains.heads[at];
        chains.heads[at] = NoRow;
        hole = at;
    }
}

void DuplicateIndex::add(RowId row) const
{
    if (!m_built)
        return;
    for (std::size_t kind = 0; kind < m_chains.size(); ++kind) {
        unlink(m_chains[kind], row);
        if (const uint64_t hash = hashOf(m_table, Key(kind), row))
            link(m_chains[kind], row, hash);
    }
}

void DuplicateIndex::remove(RowId row) const
{
    if (!m_built)
        return;
    for (Chains& chains : m_chains)
        unlink(chains, row);
}

DuplicateIndex::Matches DuplicateIndex::find(Key kind, const QByteArray& key, RowId except) const
{
    Matches matches;
    if (key.isEmpty() || !m_table.isOpen())
        return matches;
    prepare();
    const Chains& chains = m_chains[std::size_t(kind)];
    const std::size_t slot = slotOf(chains, BookKeys::hash(key));
    int compared = 0;
    for (RowId row = chains.heads[slot]; row != NoRow; row = chains.next[row]) {
        if (row == except)
            continue;
        if (compared >= comparedAtMost) {
            ++matches.count;
            continue;
        }
        ++compared;
        if (keyOf(m_table, kind, row) != key)
            continue;
        ++matches.count;
        if (matches.first == NoRow || row < matches.first)
            matches.first = row;
    }
    return matches;
}

std::size_t DuplicateIndex::memoryBytes() const
{
    std::size_t total = 0;
    for (const Chains& chains : m_chains) {
        total += chains.hashOf.capacity() * sizeof(uint64_t)
            + (chains.next.capacity() + chains.heads.capacity()) * sizeof(RowId);
    }
    return total;
}

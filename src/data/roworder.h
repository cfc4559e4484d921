#pragma once

#include "data/tablechange.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

// The order of the table's rows: row ids in ascending title order. Two forms
// hold it. FlatOrder is the table's own vector, where a row's position is its
// index. BlockedOrder holds the same sequence in blocks of a few thousand ids,
// so that storing or removing a row moves one block and not a million ids;
// a long run of changes (the replay of a journal) works on it and turns it
// back into the vector once at the end.
//
// Both give the same operations, on which the rules that keep the order are
// written once (placeRow, findRow, placeAfterTitleChange below).

class FlatOrder
{
public:
    using Cursor = std::size_t;

    explicit FlatOrder(std::vector<RowId>& ids)
        : m_ids(&ids)
        , m_changeable(&ids)
    { }
    // An order that is only read.
    explicit FlatOrder(const std::vector<RowId>& ids)
        : m_ids(&ids)
    { }

    Cursor end() const { return m_ids->size(); }
    RowId at(Cursor at) const { return (*m_ids)[at]; }
    std::optional<RowId> before(Cursor at) const
    {
        return at == 0 ? std::nullopt : std::optional<RowId>((*m_ids)[at - 1]);
    }
    std::optional<RowId> after(Cursor at) const
    {
        return at + 1 >= m_ids->size() ? std::nullopt : std::optional<RowId>((*m_ids)[at + 1]);
    }
    Cursor next(Cursor at) const { return at + 1; }
    std::size_t position(Cursor at) const { return at; }

    // The first cursor whose row is not before(row); before must hold for a
    // prefix of the order and for no row after it.
    template<typename Before>
    Cursor partitionPoint(Before before) const
    {
        return Cursor(std::partition_point(m_ids->begin(), m_ids->end(), before) - m_ids->begin());
    }

    // Returns the cursor of the inserted row.
    Cursor insert(Cursor at, RowId row)
    {
        m_changeable->insert(m_changeable->begin() + std::ptrdiff_t(at), row);
        return at;
    }
    void erase(Cursor at) { m_changeable->erase(m_changeable->begin() + std::ptrdiff_t(at)); }

private:
    const std::vector<RowId>* m_ids;
    std::vector<RowId>* m_changeable = nullptr;
};

class BlockedOrder
{
public:
    struct Cursor
    {
        std::size_t block = 0;
        std::size_t index = 0;
        bool operator==(const Cursor&) const = default;
    };

    // Blocks of blockSize ids at first, split in two at twice that size.
    explicit BlockedOrder(const std::vector<RowId>& ids, std::size_t blockSize = 2048);
    std::vector<RowId> flatten() const;
    std::size_t size() const { return m_size; }

    Cursor end() const { return {m_blocks.size(), 0}; }
    RowId at(Cursor at) const { return m_blocks[at.block][at.index]; }
    std::optional<RowId> before(Cursor at) const;
    std::optional<RowId> after(Cursor at) const;
    Cursor next(Cursor at) const;
    std::size_t position(Cursor at) const;

    template<typename Before>
    Cursor partitionPoint(Before before) const
    {
        // Blocks are never empty: the first block whose last row is not
        // before holds the point.
        const auto block = std::partition_point(m_blocks.begin(), m_blocks.end(),
            [&](const std::vector<RowId>& b) { return before(b.back()); });
        if (block == m_blocks.end())
            return end();
        const auto in = std::partition_point(block->begin(), block->end(), before);
        return {std::size_t(block - m_blocks.begin()), std::size_t(in - block->begin())};
    }

    // Returns the cursor of the inserted row.
    Cursor insert(Cursor at, RowId row);
    void erase(Cursor at);

private:
    std::size_t m_blockSize;
    std::vector<std::vector<RowId>> m_blocks;
    std::size_t m_size = 0;
};

// --- The rules of the order, written once for either form. compare(a, b)
// compares the titles of two stored rows as the table orders them.

// Where a stored row goes among the others: after every row whose title is
// not greater. Returns the cursor of the row.
template<typename Order, typename Compare>
typename Order::Cursor placeRow(Order& order, RowId row, Compare compare)
{
    const auto at = order.partitionPoint([&](RowId other) { return compare(other, row) <= 0; });
    return order.insert(at, row);
}

// The cursor of a row in the order: searched among the rows of an equal title.
template<typename Order, typename Compare>
std::optional<typename Order::Cursor> findRow(const Order& order, RowId row, Compare compare)
{
    for (auto at = order.partitionPoint([&](RowId other) { return compare(other, row) < 0; });
         at != order.end(); at = order.next(at)) {
        const RowId other = order.at(at);
        if (other == row)
            return at;
        if (compare(other, row) != 0)
            break;
    }
    return std::nullopt;
}

// A row whose title changed stays where it is when its neighbours still frame
// it; otherwise it moves to its place. Returns its cursor.
template<typename Order, typename Compare>
typename Order::Cursor placeAfterTitleChange(
    Order& order, typename Order::Cursor at, Compare compare)
{
    const RowId row = order.at(at);
    const std::optional<RowId> previous = order.before(at);
    const std::optional<RowId> following = order.after(at);
    if ((!previous || compare(*previous, row) <= 0)
        && (!following || compare(row, *following) <= 0))
        return at;
    order.erase(at);
    return placeRow(order, row, compare);
}

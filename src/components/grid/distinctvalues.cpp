#include "components/grid/distinctvalues.h"

#include "components/filter/caselesscollation.h"
#include "components/grid/columnorder.h"

#include <QSet>

#include <algorithm>
#include <limits>
#include <thread>

DistinctValues::DistinctValues(const CatalogueTable& table, Field field, std::vector<RowId> rows)
    : m_table(&table)
    , m_field(field)
    , m_rows(std::move(rows))
{ }

QString DistinctValues::text(int index) const
{
    const RowId row = m_rows[std::size_t(index)];
    return m_table->contains(row) ? m_table->displayText(row, m_field) : QString();
}

QStringList DistinctValues::toStringList() const
{
    QStringList list;
    list.reserve(size());
    for (int i = 0; i < size(); ++i)
        list << text(i);
    return list;
}

namespace {

// Numbers and dates in the order of their keys, each row after the rows
// before it in the table. Amounts that differ beyond the cent show alike and
// are listed once.
std::vector<RowId> distinctNumbers(const CatalogueTable& table, const ColumnOrder& order)
{
    const int count = table.recordCount();
    std::vector<std::pair<uint64_t, int>> keyed;
    keyed.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        keyed.push_back({order.key(table.rowAt(i)), i});
    std::sort(keyed.begin(), keyed.end());
    std::vector<RowId> rows;
    QSet<QString> listed;
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        if (i > 0 && keyed[i].first == keyed[i - 1].first)
            continue;
        const RowId row = table.rowAt(keyed[i].second);
        QString text = table.displayText(row, order.field());
        if (!text.isEmpty() && !listed.contains(text)) {
            listed.insert(std::move(text));
            rows.push_back(row);
        }
    }
    return rows;
}

// The texts of a learned column: one entry for each text that the filters
// hold equal whatever its letter case, spelt as in its first row in the
// table's order. The collated order ranks letter case last, so the ranks of
// one such text follow each other. The texts are read from the column's
// order, where they lie together, rather than from the table's rows.
std::vector<RowId> distinctTexts(const CatalogueTable& table, const ColumnOrder& order)
{
    constexpr int none = std::numeric_limits<int>::max();
    std::vector<int> firstOfRank(order.rankLimit(), none);
    const int count = table.recordCount();
    for (int i = 0; i < count; ++i) {
        const RowId row = table.rowAt(i);
        int& first = firstOfRank[order.key(row)];
        if (first == none && !order.bytesOf(row).isEmpty())
            first = i;
    }
    const auto bytesAt = [&](int position) { return order.bytesOf(table.rowAt(position)); };
    const CaselessCollation caseless(table.collation().locale());
    std::vector<RowId> rows;
    rows.reserve(order.rankLimit());
    int spelling = none; // the first row of the text being gathered
    QByteArrayView gathered;
    for (const int first : firstOfRank) {
        if (first == none)
            continue;
        const QByteArrayView bytes = bytesAt(first);
        if (spelling != none && caseless.equalBytes(gathered, bytes)) {
            spelling = std::min(spelling, first);
            continue;
        }
        if (spelling != none)
            rows.push_back(table.rowAt(spelling));
        spelling = first;
        gathered = bytes;
    }
    if (spelling != none)
        rows.push_back(table.rowAt(spelling));
    return rows;
}

// The table keeps its rows in the collated order of their titles, and that
// order weighs letter case only between texts that are otherwise equal: the
// spellings of one title stand next to each other, the first of them first.
// One walk through the table lists the titles, with no order to learn.
std::vector<RowId> distinctTitlesBetween(const CatalogueTable& table, int from, int to)
{
    const CaselessCollation caseless(table.collation().locale());
    std::vector<RowId> rows;
    QByteArrayView listed;
    for (int i = from; i < to; ++i) {
        const RowId row = table.rowAt(i);
        const QByteArrayView bytes = table.textBytes(row, Field::Titolo);
        if (bytes.isEmpty() || (!rows.empty() && caseless.equalBytes(listed, bytes)))
            continue;
        rows.push_back(row);
        listed = bytes;
    }
    return rows;
}

// A large table is walked in two halves side by side; the second half's
// first title is dropped when it is a spelling of the first half's last.
std::vector<RowId> distinctTitles(const CatalogueTable& table)
{
    const int count = table.recordCount();
    constexpr int worthASecondThread = 100000;
    if (count < worthASecondThread || std::thread::hardware_concurrency() < 2)
        return distinctTitlesBetween(table, 0, count);
    std::vector<RowId> second;
    std::thread secondHalf([&] { second = distinctTitlesBetween(table, count / 2, count); });
    std::vector<RowId> rows = distinctTitlesBetween(table, 0, count / 2);
    secondHalf.join();
    auto titleOf = [&](RowId row) { return table.textBytes(row, Field::Titolo); };
    const CaselessCollation caseless(table.collation().locale());
    const bool joined = !rows.empty() && !second.empty()
        && caseless.equalBytes(titleOf(rows.back()), titleOf(second.front()));
    rows.insert(rows.end(), second.begin() + (joined ? 1 : 0), second.end());
    return rows;
}

} // namespace

DistinctValues distinctValuesOf(const CatalogueTable& table, ColumnOrder& order)
{
    if (order.field() == Field::Titolo)
        return DistinctValues(table, Field::Titolo, distinctTitles(table));
    order.learn();
    return DistinctValues(table, order.field(),
        order.isText() ? distinctTexts(table, order) : distinctNumbers(table, order));
}

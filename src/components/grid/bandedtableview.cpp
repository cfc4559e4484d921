/*
 * Keeps the books of a catalogue table as a grid shows them: filtered, searched, sorted, grouped
 * into nested groups and flattened into shown rows of group headers, books and group footers. Data
 * flows from the table into m_data (book ids in view order), optionally through m_unsearched (the
 * filtered books before the search), then into m_groups (ranges of m_data per grouping level) and
 * m_visible (tagged entries naming a group, a footer or a data index). Whole changes call rebuild,
 * which ends in afterRowsMoved; single inserts, edits and deletes patch m_data and m_groups in
 * place and end in afterOneRowMoved. Both rebuild the shown rows and emit rowsChanged and
 * focusChanged. The focused shown row is worked out lazily from the table's current row and cached
 * until m_focusKnown is cleared.
 */
#include "components/grid/bandedtableview.h"

#include "components/filter/caselesscollation.h"
#include "components/filter/filtercolumns.h"
#include "components/filter/filtermatcher.h"
#include "components/filter/filtertext.h"
#include "components/grid/gridsummaries.h"
#include "components/grid/repeatedvalues.h"

#include <QDate>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// Mixes a parent's path hash, a group value's identity and its level into one 64-bit hash.
// Chaining it from the outermost level down gives each group a path hash that depends on every
// value above it, so the same value under different parents usually hashes apart.
uint64_t combine(uint64_t parent, uint64_t identity, int level)
{
    uint64_t hash = parent ^ (identity + 0x9E3779B97F4A7C15ULL + (parent << 6) + (parent >> 2));
    hash ^= uint64_t(level) * 0xC2B2AE3D27D4EB4FULL;
    return hash * 0xFF51AFD7ED558CCDULL;
}

} // namespace

// The table's signals keep the view in step, and rebuild at the end fills it before any caller
// reads it.
BandedTableView::BandedTableView(CatalogueTable& table, QObject* parent)
    : QObject(parent)
    , m_table(table)
    , m_search(table)
    , m_summaries(new GridSummaries(*this))
{
    connect(m_summaries, &GridSummaries::changed, this, &BandedTableView::footersChanged);
    // One slot per field, filled on first use by order(), so a field never sorted or grouped costs
    // nothing.
    m_orders.resize(fieldCount);
    connect(&table, &CatalogueTable::rowInserted, this, &BandedTableView::onRowInserted);
    connect(&table, &CatalogueTable::rowAboutToChange, this, &BandedTableView::onRowAboutToChange);
    connect(&table, &CatalogueTable::rowChanged, this, &BandedTableView::onRowChanged);
    connect(&table, &CatalogueTable::rowAboutToBeRemoved, this,
        &BandedTableView::onRowAboutToBeRemoved);
    connect(&table, &CatalogueTable::rowsReset, this, &BandedTableView::onReset);
    connect(&table, &CatalogueTable::currentChanged, this, &BandedTableView::onCurrentChanged);
    connect(&table, &CatalogueTable::stateChanged, this, &BandedTableView::onStateChanged);
    rebuild();
}

BandedTableView::~BandedTableView() = default;

void BandedTableView::layoutEdited()
{
    emit layoutChanged();
}

ColumnOrder& BandedTableView::order(int column) const
{
    // Orders are kept by field, not by layout column, so two columns showing the same field share
    // one learned order.
    const Field field = m_layout.column(column).field;
    std::unique_ptr<ColumnOrder>& order = m_orders[std::size_t(index(field))];
    // Created lazily from a const method, which is why m_orders is changed here.
    if (!order)
        order = std::make_unique<ColumnOrder>(m_table, field);
    return *order;
}

// --- Sorting, grouping, filtering

SortOrder BandedTableView::sortOrder(int column) const
{
    // m_grouped and m_groupOrder are parallel: a grouped column's order sits at the same index as
    // the column.
    const auto grouped = std::find(m_grouped.begin(), m_grouped.end(), column);
    if (grouped != m_grouped.end())
        return m_groupOrder[std::size_t(grouped - m_grouped.begin())];
    return column == m_sortColumn ? m_sortOrder : SortOrder::None;
}

void BandedTableView::sortBy(int column, SortOrder order)
{
    const auto grouped = std::find(m_grouped.begin(), m_grouped.end(), column);
    // A grouped column is always sorted, so asking it for None is ignored; only its direction can
    // change.
    if (grouped != m_grouped.end()) {
        if (order != SortOrder::None) {
            m_groupOrder[std::size_t(grouped - m_grouped.begin())] = order;
            rebuild();
        }
        return;
    }
    // Sorting by None drops the sort column (-1), leaving the rows in the table's order within
    // their groups.
    m_sortColumn = order == SortOrder::None ? -1 : column;
    m_sortOrder = order;
    rebuild();
}

void BandedTableView::toggleSort(int column)
{
    // Ascending turns into Descending; Descending or None turns into Ascending.
    const SortOrder next
        = sortOrder(column) == SortOrder::Ascending ? SortOrder::Descending : SortOrder::Ascending;
    const auto grouped = std::find(m_grouped.begin(), m_grouped.end(), column);
    if (grouped != m_grouped.end()) {
        m_groupOrder[std::size_t(grouped - m_grouped.begin())] = next;
        rebuild();
        return;
    }
    sortBy(column, next);
}

void BandedTableView::groupBy(int column, int index)
{
    SortOrder order = SortOrder::Ascending;
    const auto found = std::find(m_grouped.begin(), m_grouped.end(), column);
    // Grouping an already grouped column moves it to the new level and keeps its direction, e.g.
    // m_grouped {2, 5} with groupBy(5, 0) becomes {5, 2}.
    if (found != m_grouped.end()) {
        order = m_groupOrder[std::size_t(found - m_grouped.begin())];
        m_groupOrder.erase(m_groupOrder.begin() + (found - m_grouped.begin()));
        m_grouped.erase(found);
    }
    // A negative or too large index appends the column as the innermost level.
    if (index < 0 || index > int(m_grouped.size()))
        index = int(m_grouped.size());
    m_grouped.insert(m_grouped.begin() + index, column);
    m_groupOrder.insert(m_groupOrder.begin() + index, order);
    // The layout and the listeners learn of the grouping before the rows are rebuilt under it.
    m_layout.setGrouped(column, true);
    emit layoutChanged();
    rebuild();
}

void BandedTableView::ungroup(int column)
{
    const auto found = std::find(m_grouped.begin(), m_grouped.end(), column);
    // A column that is not grouped changes nothing and emits nothing.
    if (found == m_grouped.end())
        return;
    m_groupOrder.erase(m_groupOrder.begin() + (found - m_grouped.begin()));
    m_grouped.erase(found);
    m_layout.setGrouped(column, false);
    emit layoutChanged();
    rebuild();
}

void BandedTableView::toggleGroupOrder(int column)
{
    toggleSort(column);
}

void BandedTableView::setFilter(FilterExpression filter)
{
    std::unique_ptr<const FilterMatcher> matcher;
    // An empty filter is kept as a default expression with no matcher, so passes() lets every book
    // through.
    if (filter.isEmpty()) // groups without conditions, or an "OR" without members
        filter = FilterExpression();
    else
        matcher = std::make_unique<FilterMatcher>(filter, filterColumns(), QDate::currentDate());
    m_filter = std::move(filter);
    m_matcher = std::move(matcher);
    // Setting a filter always enables it, even if it was disabled before.
    m_filterEnabled = true;
    rebuild();
    emit shownBooksReset();
    emit filterChanged();
}

void BandedTableView::setFilterEnabled(bool enabled)
{
    // An unchanged state emits nothing and keeps the rows as they are.
    if (m_filterEnabled == enabled)
        return;
    m_filterEnabled = enabled;
    rebuild();
    emit shownBooksReset();
    emit filterChanged();
}

QString BandedTableView::filterText() const
{
    return hasFilter() ? ::filterText(m_filter, filterColumns()) : QString();
}

FilterColumns BandedTableView::filterColumns() const
{
    // Only visible columns can be filtered on; indices maps the k-th filter column back to its
    // index in the layout.
    std::vector<std::pair<Field, QString>> captions;
    std::vector<int> indices;
    for (std::size_t c = 0; c < m_layout.columns().size(); ++c) {
        const GridColumn& column = m_layout.columns()[c];
        if (column.visible) {
            captions.emplace_back(column.field, column.shownCaption());
            indices.push_back(int(c));
        }
    }
    // The collation is made once, from the table's regional settings, and shared by every
    // FilterColumns this view hands out.
    if (!m_collation) {
        m_collation
            = std::make_shared<CaselessCollation>(m_table.regionalSettings().collationLocale());
    }
    std::vector<FilterColumn> columns
        = FilterColumns::forTable(m_table, captions, m_collation).columns();
    // Each column's distinct values are fetched only when asked for; the lambdas capture this
    // view, so the returned columns may only be used while the view lives.
    for (std::size_t k = 0; k < columns.size(); ++k)
        columns[k].distinctValues
            = [this, column = indices[k]] { return distinctValues(column).toStringList(); };
    return FilterColumns(m_table.regionalSettings(), std::move(columns), m_collation);
}

bool BandedTableView::passes(RowId row) const
{
    // A book passes when no enabled filter rejects it and, while repeated values are shown, its
    // value is repeated.
    return (!m_matcher || !m_filterEnabled || m_matcher->matches(row))
        && (!m_repeated || m_repeated->isRepeated(row));
}

// --- Repeated values

void BandedTableView::showRepeatedValues(int column)
{
    // An out-of-range column is ignored and the current mode is kept.
    if (column < 0 || column >= int(m_layout.columns().size()))
        return;
    m_repeated = std::make_unique<RepeatedValues>(m_table, m_layout.column(column).field);
    m_repeatedColumn = column;
    // Showing repeated values drops every grouping, then sorts ascending by that column so equal
    // values stand next to each other.
    if (!m_grouped.empty()) {
        for (const int grouped : m_grouped)
            m_layout.setGrouped(grouped, false);
        m_grouped.clear();
        m_groupOrder.clear();
        emit layoutChanged();
    }
    m_sortColumn = column;
    m_sortOrder = SortOrder::Ascending;
    rebuild();
    emit shownBooksReset();
    emit filterChanged();
}

void BandedTableView::showAllValues()
{
    // Does nothing while repeated values are not shown.
    if (!m_repeated)
        return;
    m_repeated.reset();
    m_repeatedColumn = -1;
    rebuild();
    emit shownBooksReset();
    emit filterChanged();
}

QString BandedTableView::repeatedValuesText() const
{
    if (m_repeatedColumn < 0)
        return QString();
    return u"Valori ripetuti in \"%1\""_s.arg(m_layout.column(m_repeatedColumn).shownCaption());
}

void BandedTableView::updateCompanions(const std::vector<RowId>& rows)
{
    // Rows whose repeated state may have changed with another book's value: each is added or
    // removed to match passes() again.
    for (const RowId row : rows) {
        // While a search runs, a book that passes the filter but is not found is held only in
        // m_unsearched, so that is where it must be looked for.
        const bool listed = (hasSearch() ? locateIn(m_unsearched, row) : locate(row)) >= 0;
        const bool passing = passes(row);
        if (listed && !passing)
            withdraw(row);
        else if (!listed && passing)
            admit(row);
    }
}

// A book that passes the filter joins the rows the search looks through,
// and the rows shown when the search finds it.
void BandedTableView::admit(RowId row)
{
    // With a search, the book always joins m_unsearched but is shown only if the search finds it.
    if (!passes(row))
        return;
    if (hasSearch()) {
        insertUnsearched(row);
        if (!isFound(row))
            return;
    }
    insertData(row);
    afterOneRowMoved();
    // Emitted after the shown rows already hold the book.
    emit shownBookAdded(row);
}

int BandedTableView::withdraw(RowId row)
{
    // The book leaves m_unsearched and m_data alike; the return value is its former index in
    // m_data, or -1 when it was not shown.
    if (const int unsearched = hasSearch() ? locateIn(m_unsearched, row) : -1; unsearched >= 0)
        m_unsearched.erase(m_unsearched.begin() + unsearched);
    const int index = locate(row);
    if (index < 0)
        return -1;
    // Emitted while the book still stands in the shown rows, before they lose it.
    emit shownBookLeaving(row);
    removeData(index);
    afterOneRowMoved();
    return index;
}

// --- Searching

void BandedTableView::setSearch(const QString& text)
{
    // The new text is stored even when its words are unchanged, so searchChanged fires for a
    // change of text alone.
    const bool textChanged = text != std::exchange(m_searchText, text);
    SearchWords words(text);
    if (words == m_searchWords) {
        if (textChanged)
            emit searchChanged();
        return;
    }
    const bool wasSearching = hasSearch();
    const bool narrowing = wasSearching && words.narrows(m_searchWords);
    // The rows shown hold the words of the search before: a longer search
    // looks among them for the words they may not hold.
    const SearchWords newWords = narrowing ? words.beyond(m_searchWords) : words;
    m_searchWords = std::move(words);
    // An emptied search gives back the filtered rows kept aside and leaves m_unsearched empty.
    if (!hasSearch()) {
        m_data = std::exchange(m_unsearched, {});
    } else {
        // On the first search the shown rows are copied aside, so clearing the search later needs
        // no rebuild.
        if (!wasSearching)
            m_unsearched = m_data;
        m_search.setFields(searchedFields());
        // Narrowing looks only among the rows shown now and only for the new words; otherwise the
        // whole unsearched set is searched again.
        m_data = m_search.select(narrowing ? m_data : m_unsearched, newWords);
    }
    afterRowsMoved();
    emit shownBooksReset();
    emit searchChanged();
}

void BandedTableView::prepareSearch(const std::function<void(int)>& progress)
{
    // The searched fields must be set before prepare, so it works on the columns currently shown.
    m_search.setFields(searchedFields());
    m_search.prepare(progress);
}

bool BandedTableView::isFound(RowId row) const
{
    // With no search every book counts as found.
    return !hasSearch() || m_search.matches(row, m_searchWords);
}

// The shown columns, grouped ones included: their values stand in the group
// rows.
std::vector<Field> BandedTableView::searchedFields() const
{
    std::vector<Field> fields;
    for (const GridColumn& column : m_layout.columns()) {
        if (column.visible)
            fields.push_back(column.field);
    }
    return fields;
}

std::vector<RowId> BandedTableView::searchIn(const std::vector<RowId>& rows)
{
    m_search.setFields(searchedFields());
    return m_search.select(rows, m_searchWords);
}

// m_unsearched is kept in view order, so a binary search finds the place.
void BandedTableView::insertUnsearched(RowId row)
{
    m_unsearched.insert(m_unsearched.begin() + insertionIndexIn(m_unsearched, row), row);
}

// --- The order of the data rows

std::vector<BandedTableView::Level> BandedTableView::levels() const
{
    // Group levels come first, outermost first, then the sort column as the last level unless it
    // is one of the grouped columns, whose direction is then the group's.
    std::vector<Level> result;
    for (std::size_t k = 0; k < m_grouped.size(); ++k)
        result.push_back({&order(m_grouped[k]), m_groupOrder[k] == SortOrder::Descending});
    const bool sortGrouped
        = std::find(m_grouped.begin(), m_grouped.end(), m_sortColumn) != m_grouped.end();
    if (m_sortColumn >= 0 && !sortGrouped)
        result.push_back({&order(m_sortColumn), m_sortOrder == SortOrder::Descending});
    // Each order learns its keys before use, so key() can be called on any row afterwards.
    for (const Level& level : result)
        level.order->learn();
    return result;
}

// Rows compare by the keys of the levels, then by their place in the table.
int BandedTableView::compareRows(
    const std::vector<Level>& levels, RowId a, int positionA, RowId b) const
{
    // The first level whose keys differ decides; a descending level flips the result, e.g. keys 3
    // and 5 give -1 ascending and 1 descending.
    for (const Level& level : levels) {
        const uint64_t ka = level.order->key(a), kb = level.order->key(b);
        if (ka != kb)
            return (ka < kb) != level.descending ? -1 : 1;
    }
    // Ties fall back to table position, always ascending, so two different rows never compare
    // equal and the view order is total.
    const int positionB = m_table.positionOf(b);
    return positionA < positionB ? -1 : positionA > positionB ? 1 : 0;
}

// The index of a row among rows in the view's order (the shown data rows),
// -1 when the row is not among them.
int BandedTableView::locateIn(const std::vector<RowId>& rows, RowId row) const
{
    // A row the table no longer holds, or an empty list, gives -1 without a search.
    if (!m_table.contains(row) || rows.empty())
        return -1;
    const int index = insertionIndexIn(rows, row);
    // The binary search gives where the row would stand; it is there only if that slot holds the
    // very row.
    return index < int(rows.size()) && rows[std::size_t(index)] == row ? index : -1;
}

int BandedTableView::insertionIndexIn(const std::vector<RowId>& rows, RowId row) const
{
    // Levels are worked out once per call, not once per comparison.
    const std::vector<Level> sortLevels = levels();
    const int position = m_table.positionOf(row);
    const auto it = std::lower_bound(rows.begin(), rows.end(), row,
        [&](RowId other, RowId) { return compareRows(sortLevels, row, position, other) > 0; });
    return int(it - rows.begin());
}

void BandedTableView::rebuild()
{
    // A full rebuild drops the pending removal and departure, whose indices no longer mean
    // anything.
    m_removedAt = -1;
    m_departedRow = NoRow;
    m_data.clear();
    // A closed table gives no rows. Rows start in the table's order, which the stable sort passes
    // rely on for ties.
    const int count = m_table.isOpen() ? m_table.recordCount() : 0;
    m_data.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        m_data.push_back(m_table.rowAt(i));
    if (m_matcher && m_filterEnabled)
        m_data = m_matcher->select(m_data);
    if (m_repeated) {
        std::erase_if(m_data, [this](RowId row) { return !m_repeated->isRepeated(row); });
    }
    // Sorting happens before the search, so m_unsearched is also in view order and
    // insertUnsearched can binary search it.
    sortData(levels());
    if (hasSearch()) {
        m_unsearched = std::move(m_data);
        m_data = searchIn(m_unsearched);
    } else {
        m_unsearched = {};
    }
    afterRowsMoved();
}

// Sorts the data rows, which stand in the table's order, level by level from
// the last: each pass is stable, so earlier levels decide and equal rows keep
// the table's order.
void BandedTableView::sortData(const std::vector<Level>& sortLevels)
{
    // One buffer serves every pass: after the swap it holds the old rows, and the next pass
    // overwrites all of it.
    std::vector<RowId> sorted(m_data.size());
    for (auto level = sortLevels.rbegin(); level != sortLevels.rend(); ++level) {
        const ColumnOrder& order = *level->order;
        if (order.isText()) {
            // Ranks are dense: a counting sort.
            const uint32_t limit = order.rankLimit();
            std::vector<uint32_t> starts(std::size_t(limit) + 1, 0);
            auto rankOf = [&](RowId row) {
                const auto rank = uint32_t(order.key(row));
                return level->descending ? limit - 1 - rank : rank;
            };
            // starts[r + 1] counts the rows of rank r; the prefix sums then make starts[r] the
            // number of rows ranked below r.
            for (const RowId row : m_data)
                ++starts[rankOf(row) + 1];
            for (std::size_t k = 1; k < starts.size(); ++k)
                starts[k] += starts[k - 1];
            // E.g. ranks {1, 0, 1} with limit 2: counts [0, 1, 2], sums [0, 1, 3], so the rows go
            // to slots 1, 0 and 2, equal ranks in their old order.
            for (const RowId row : m_data)
                sorted[starts[rankOf(row)]++] = row;
            m_data.swap(sorted);
        } else {
            std::vector<std::pair<uint64_t, RowId>> keyed(m_data.size());
            for (std::size_t i = 0; i < m_data.size(); ++i) {
                const uint64_t key = order.key(m_data[i]);
                // Inverting the bits reverses unsigned order, so one ascending stable sort serves
                // both directions.
                keyed[i] = {level->descending ? ~key : key, m_data[i]};
            }
            std::stable_sort(keyed.begin(), keyed.end(),
                [](const auto& a, const auto& b) { return a.first < b.first; });
            for (std::size_t i = 0; i < m_data.size(); ++i)
                m_data[i] = keyed[i].second;
        }
    }
}

BandedTableView::Group BandedTableView::newGroup(
    int level, int parent, uint32_t at, uint64_t identity) const
{
    // The group starts empty at the given data index; callers extend its end.
    Group group;
    group.level = level;
    group.parent = parent;
    group.begin = group.end = at;
    group.identity = identity;
    // The parent must already stand in m_groups, since its path hash is read here.
    const uint64_t parentHash = parent >= 0 ? m_groups[std::size_t(parent)].pathHash : 0;
    group.pathHash = combine(parentHash, identity, level);
    // Expansion is remembered by path hash, so a group stays open across rebuilds, regrouping and
    // re-sorting.
    group.expanded = m_expandedPaths.count(group.pathHash) > 0;
    return group;
}

void BandedTableView::afterOneRowMoved()
{
    // The groups were already patched by insertData or removeData, so only the shown rows are
    // rebuilt.
    buildVisible();
    m_focusKnown = false;
    emit rowsChanged();
    emit focusChanged();
}

// The innermost group that holds a data index: groups stand in the order of
// their first rows, parents before their children.
int BandedTableView::innermostGroupAt(uint32_t index) const
{
    // Groups are ordered by begin, so upper_bound finds the first group starting after the index
    // and the one before it starts at or before it.
    const auto after = std::upper_bound(m_groups.begin(), m_groups.end(), index,
        [](uint32_t i, const Group& g) { return i < g.begin; });
    int g = int(after - m_groups.begin()) - 1;
    const int innermost = int(m_grouped.size()) - 1;
    // Innermost groups cover m_data without gaps, so the last innermost group starting at or
    // before the index holds it; -1 without groups.
    while (g >= 0 && m_groups[std::size_t(g)].level != innermost)
        --g;
    return g;
}

// The groups from the outermost down to the given innermost one.
std::vector<int> BandedTableView::groupPath(int innermost) const
{
    // The path is indexed by level; levels without a group, or an innermost index of -1, stay -1.
    std::vector<int> path(m_grouped.size(), -1);
    for (int g = innermost; g >= 0; g = m_groups[std::size_t(g)].parent)
        path[std::size_t(m_groups[std::size_t(g)].level)] = g;
    return path;
}

void BandedTableView::removeData(int index)
{
    m_data.erase(m_data.begin() + index);
    // Without grouping there are no ranges to fix.
    if (m_grouped.empty())
        return;
    const auto i = uint32_t(index);
    for (Group& g : m_groups) {
        // Ranges past the removed index shift down, e.g. with index 4 removed a group [5, 8)
        // becomes [4, 7) and a group [4, 5) becomes [4, 4).
        if (g.begin > i)
            --g.begin;
        if (g.end > i)
            --g.end;
    }
    // Groups left without rows go; the others keep their parents.
    std::vector<int> renumbered(m_groups.size(), -1);
    std::size_t kept = 0;
    // Parents stand before their children, so a parent's new index is known when its child is
    // copied; a dropped parent's children are empty too.
    for (std::size_t g = 0; g < m_groups.size(); ++g) {
        if (m_groups[g].begin == m_groups[g].end)
            continue;
        renumbered[g] = int(kept);
        Group group = m_groups[g];
        if (group.parent >= 0)
            group.parent = renumbered[std::size_t(group.parent)];
        m_groups[kept++] = group;
    }
    m_groups.resize(kept);
}

// The new row joins the groups of a neighbour whose values it shares, level
// by level; from the first level where it shares none, it opens new groups.
void BandedTableView::insertData(RowId row)
{
    // The neighbours' group paths are read before the insert, at the old indices j - 1 and j.
    const auto j = uint32_t(insertionIndex(row));
    const std::vector<int> before
        = j > 0 ? groupPath(innermostGroupAt(j - 1)) : std::vector<int>(m_grouped.size(), -1);
    const std::vector<int> after = j < m_data.size() ? groupPath(innermostGroupAt(j))
                                                     : std::vector<int>(m_grouped.size(), -1);
    m_data.insert(m_data.begin() + j, row);
    if (m_grouped.empty())
        return;

    // joined[level] is the existing group the row joins at that level; level ends as the first
    // level where it joins none.
    std::vector<int> joined(m_grouped.size(), -1);
    std::size_t level = 0;
    for (; level < m_grouped.size(); ++level) {
        const uint64_t identity = order(m_grouped[level]).identity(row);
        const int parent = level > 0 ? joined[level - 1] : -1;
        auto shares = [&](int g) {
            // A neighbour's group is shared only under the same parent and with the same value, so
            // equal values under different parents stay apart.
            return g >= 0 && m_groups[std::size_t(g)].parent == parent
                && m_groups[std::size_t(g)].identity == identity;
        };
        if (shares(before[level]))
            joined[level] = before[level];
        else if (shares(after[level]))
            joined[level] = after[level];
        else
            break;
    }
    // Groups the row joined grow by one; groups starting at or after the row move down by one.
    for (std::size_t g = 0; g < m_groups.size(); ++g) {
        Group& group = m_groups[g];
        if (std::find(joined.begin(), joined.end(), int(g)) != joined.end()) {
            ++group.end;
        } else if (group.begin >= j) {
            ++group.begin;
            ++group.end;
        }
    }
    if (level == m_grouped.size())
        return;

    // New groups stand before the first group that starts after the row.
    const auto at = std::upper_bound(m_groups.begin(), m_groups.end(), j,
        [](uint32_t i, const Group& g) { return i < g.begin; });
    const int first = int(at - m_groups.begin());
    const int added = int(m_grouped.size() - level);
    for (Group& group : m_groups) {
        // Inserting added groups at first moves every later group, so parent indices at or past
        // first grow by the same count.
        if (group.parent >= first)
            group.parent += added;
    }
    std::vector<Group> fresh;
    for (std::size_t l = level; l < m_grouped.size(); ++l) {
        // The first new group hangs under the last joined group, or at the top; each deeper one
        // under the new group just before it.
        const int parent
            = l == level ? (level > 0 ? joined[level - 1] : -1) : first + int(l - level) - 1;
        // The parent may itself be new, and not yet in m_groups.
        Group group;
        if (l == level) {
            group = newGroup(int(l), parent, j, order(m_grouped[l]).identity(row));
        } else {
            // A deeper new group copies its new parent's range and recomputes its hash from that
            // parent, which newGroup could not read from m_groups yet.
            group = fresh.back();
            group.level = int(l);
            group.parent = parent;
            group.identity = order(m_grouped[l]).identity(row);
            group.pathHash = combine(fresh.back().pathHash, group.identity, int(l));
            group.expanded = m_expandedPaths.count(group.pathHash) > 0;
        }
        // Each new group holds only the inserted row, [j, j + 1).
        group.end = j + 1;
        fresh.push_back(group);
    }
    m_groups.insert(m_groups.begin() + first, fresh.begin(), fresh.end());
}

void BandedTableView::afterRowsMoved()
{
    // Groups are rebuilt from scratch, then the shown rows; the current book is then moved into
    // view if grouping hides it.
    buildGroups();
    buildVisible();
    m_focusKnown = false;
    keepCurrentShown();
    emit rowsChanged();
    emit focusChanged();
}

// The data row at that index is on screen: no group hides it.
bool BandedTableView::isShown(int dataIndex) const
{
    // Without grouping every data row is shown.
    if (m_grouped.empty())
        return true;
    const int g = innermostGroupAt(uint32_t(dataIndex));
    // An innermost group gets a firstDataRow only when it and all its ancestors are shown and
    // expanded.
    return g >= 0 && m_groups[std::size_t(g)].firstDataRow >= 0;
}

// The first shown data row at or after an index, else the last one before
// it; -1 when no book is shown.
int BandedTableView::nearestShown(int dataIndex) const
{
    const int count = dataRowCount();
    if (count == 0)
        return -1;
    // Without grouping the index is only clamped, e.g. 10 rows and index 10 after deleting the
    // last give 9.
    if (m_grouped.empty())
        return std::min(dataIndex, count - 1);
    const int innermost = int(m_grouped.size()) - 1;
    int before = -1;
    for (const Group& g : m_groups) {
        // Only expanded, shown innermost groups hold shown books; they come in data order.
        if (g.level != innermost || g.firstDataRow < 0)
            continue;
        if (int(g.end) > dataIndex)
            return std::max(int(g.begin), dataIndex);
        before = int(g.end) - 1;
    }
    return before;
}

void BandedTableView::keepCurrentShown()
{
    const RowId current = m_table.currentRow();
    // Nothing moves while there is no current row or the table is editing.
    if (current == NoRow || m_table.state() != CatalogueTable::State::Browse)
        return;
    const int index = locate(current);
    if (index >= 0 && isShown(index))
        return;
    // A current book that is not in the view is placed where it would stand, and the nearest shown
    // book is chosen from there.
    moveCursorNear(index >= 0 ? index : insertionIndex(current));
}

// Groups of the sorted data: a new group starts at a level where a row's
// value differs from the row before it.
void BandedTableView::buildGroups()
{
    m_groups.clear();
    const std::size_t levelCount = m_grouped.size();
    if (levelCount == 0)
        return;
    std::vector<ColumnOrder*> orders;
    for (const int column : m_grouped)
        orders.push_back(&order(column));
    std::vector<int> open(levelCount, -1);
    std::vector<uint64_t> previous(levelCount), current(levelCount);
    for (std::size_t i = 0; i < m_data.size(); ++i) {
        for (std::size_t level = 0; level < levelCount; ++level)
            current[level] = orders[level]->identity(m_data[i]);
        // Levels before from keep their groups; from the first level whose value differs, every
        // deeper level opens a new group too.
        std::size_t from = 0;
        if (i > 0) {
            while (from < levelCount && current[from] == previous[from])
                ++from;
        }
        // E.g. rows (A, x), (A, y), (B, y): the first opens A and x, the second only y under A,
        // the third B and a new y under B.
        for (std::size_t level = from; level < levelCount; ++level) {
            m_groups.push_back(newGroup(
                int(level), level > 0 ? open[level - 1] : -1, uint32_t(i), current[level]));
            open[level] = int(m_groups.size() - 1);
        }
        // Every open group extends to include the current row.
        for (const int g : open)
            m_groups[std::size_t(g)].end = uint32_t(i + 1);
        // After the swap, current is overwritten fully on the next row.
        previous.swap(current);
    }
}

// The shown rows: each group row, its content when it is expanded, and its
// footer, also under a collapsed group, while footers are shown; footers
// close deepest first.
void BandedTableView::buildVisible()
{
    m_visible.clear();
    if (m_grouped.empty()) {
        // Ungrouped, each shown row is simply the data index with the data tag.
        m_visible.resize(m_data.size());
        for (std::size_t i = 0; i < m_data.size(); ++i)
            m_visible[i] = uint32_t(i) | dataTag;
        return;
    }
    // At most one header and one footer per group besides the books.
    m_visible.reserve(m_data.size() + 2 * m_groups.size());
    const int innermost = int(m_grouped.size()) - 1;
    std::vector<int> stack; // open groups that are shown
    auto closeUntil = [&](int level) {
        // Closing groups at the new group's level or deeper emits their footers deepest first,
        // before the new header.
        while (!stack.empty() && m_groups[std::size_t(stack.back())].level >= level) {
            if (m_groupFootersShown)
                m_visible.push_back(uint32_t(stack.back()) | footerTag);
            stack.pop_back();
        }
    };
    for (std::size_t g = 0; g < m_groups.size(); ++g) {
        Group& group = m_groups[g];
        closeUntil(group.level);
        // A group is shown at the top level or when its parent is shown and expanded; a collapsed
        // group is shown but hides its content.
        const bool shown = group.parent < 0
            || (m_groups[std::size_t(group.parent)].visibleRow >= 0
                && m_groups[std::size_t(group.parent)].expanded);
        // Hidden groups are marked -1, so stale row numbers from an earlier pass never survive.
        group.visibleRow = -1;
        group.firstDataRow = -1;
        if (!shown)
            continue;
        group.visibleRow = int(m_visible.size());
        m_visible.push_back(uint32_t(g) | groupTag);
        // Even a collapsed group is pushed on the stack, so its footer still follows it.
        stack.push_back(int(g));
        if (group.level == innermost && group.expanded) {
            // Filled in place rather than appended one by one: a delete in a
            // grid of a million books shown rebuilds them all.
            const std::size_t first = m_visible.size();
            group.firstDataRow = int(first);
            m_visible.resize(first + (group.end - group.begin));
            uint32_t* entries = m_visible.data() + first;
            for (uint32_t i = group.begin; i < group.end; ++i)
                *entries++ = i | dataTag;
        }
    }
    // Closes the groups still open at the end, emitting their footers.
    closeUntil(0);
}

// --- Rows shown

BandedTableView::Row BandedTableView::row(int index) const
{
    const uint32_t entry = m_visible[std::size_t(index)];
    // The top bits tell the kind of row; the rest is a group index or a data index.
    const uint32_t value = entry & ~tagMask;
    switch (entry & tagMask) {
    case groupTag:
        return {Row::Kind::Group, m_groups[value].level, NoRow, int(value)};
    case footerTag:
        return {Row::Kind::GroupFooter, m_groups[value].level, NoRow, int(value)};
    default:
        // Data rows sit one level below the innermost group and belong to no group.
        return {Row::Kind::Data, int(m_grouped.size()), m_data[value], -1};
    }
}

QString BandedTableView::groupText(int group) const
{
    const Group& g = m_groups[std::size_t(group)];
    const int column = m_grouped[std::size_t(g.level)];
    // The value is read from the group's first book, as every book of an innermost-ordered group
    // shares it at that level.
    return u"%1 : %2"_s.arg(
        m_layout.column(column).shownCaption(), cellText(m_data[g.begin], column));
}

QString BandedTableView::cellText(RowId row, int column) const
{
    return m_table.displayText(row, m_layout.column(column).field);
}

QString BandedTableView::footerText(int group, int column) const
{
    return m_summaries->groupText(group, column);
}

QString BandedTableView::gridFooterText(int column) const
{
    return m_summaries->gridText(column);
}

void BandedTableView::setGroupFootersShown(bool shown)
{
    if (m_groupFootersShown == shown)
        return;
    m_groupFootersShown = shown;
    // Group footers are entries of the shown rows, so these are rebuilt.
    buildVisible();
    m_focusKnown = false;
    emit rowsChanged();
    emit focusChanged();
    emit footersChanged();
}

void BandedTableView::setGridFooterShown(bool shown)
{
    if (m_gridFooterShown == shown)
        return;
    // The grid footer is not one of the shown rows, so only its listeners are told.
    m_gridFooterShown = shown;
    emit footersChanged();
}

ColumnOrder& BandedTableView::learnedOrder(int column) const
{
    ColumnOrder& columnOrder = order(column);
    columnOrder.learn();
    return columnOrder;
}

QString BandedTableView::longestText(int column) const
{
    const Field field = m_layout.column(column).field;
    // Text bytes hold one character a byte, so their size compares lengths without decoding any
    // text but the winner; ties keep the first.
    if (fieldDef(field).kind == FieldKind::Text) {
        // One character a byte in the code page; only the longest is decoded.
        RowId longest = NoRow;
        qsizetype most = 0;
        for (const RowId row : m_data) {
            const qsizetype size = m_table.textBytes(row, field).size();
            if (size > most) {
                most = size;
                longest = row;
            }
        }
        // An empty view or only empty texts give an empty string.
        return longest == NoRow ? QString() : cellText(longest, column);
    }
    RowId least = NoRow, greatest = NoRow;
    double low = 0, high = 0;
    // For numbers only the smallest and greatest are formatted; rows without a number are skipped,
    // and on equal lengths the greatest's text is returned.
    for (const RowId row : m_data) {
        const std::optional<double> value = m_table.number(row, field);
        if (!value)
            continue;
        if (least == NoRow || *value < low) {
            low = *value;
            least = row;
        }
        if (greatest == NoRow || *value > high) {
            high = *value;
            greatest = row;
        }
    }
    if (least == NoRow)
        return QString();
    const QString a = cellText(least, column), b = cellText(greatest, column);
    return a.size() > b.size() ? a : b;
}

std::vector<uint64_t> BandedTableView::groupPathsOf(RowId row) const
{
    std::vector<uint64_t> paths;
    paths.reserve(m_grouped.size());
    uint64_t path = 0;
    for (std::size_t level = 0; level < m_grouped.size(); ++level) {
        // The same chain as newGroup, starting from 0, so each entry equals the path hash of the
        // row's group at that level.
        path = combine(path, order(m_grouped[level]).identity(row), int(level));
        paths.push_back(path);
    }
    return paths;
}

void BandedTableView::setExpanded(int group, bool expanded)
{
    Group& g = m_groups[std::size_t(group)];
    if (g.expanded == expanded)
        return;
    // Kept in m_expandedPaths as well as on the group, so a rebuild keeps it.
    g.expanded = expanded;
    if (expanded)
        m_expandedPaths.insert(g.pathHash);
    else
        m_expandedPaths.erase(g.pathHash);
    buildVisible();
    m_focusKnown = false;
    // Collapsing may hide the current book, so the cursor moves to the nearest shown one;
    // expanding hides nothing.
    if (!expanded)
        keepCurrentShown();
    emit rowsChanged();
    emit focusChanged();
}

void BandedTableView::expandAll()
{
    bool changed = false;
    for (Group& g : m_groups) {
        // Every path is recorded even when nothing changes, but the rows are rebuilt only if some
        // group was collapsed.
        changed |= !g.expanded;
        g.expanded = true;
        m_expandedPaths.insert(g.pathHash);
    }
    if (!changed)
        return;
    buildVisible();
    m_focusKnown = false;
    emit rowsChanged();
    emit focusChanged();
}

// --- Focus

int BandedTableView::focusedRow() const
{
    // Cached until m_focusKnown is cleared, which every change to the shown rows or the cursor
    // does.
    if (m_focusKnown)
        return m_focused;
    m_focusKnown = true;
    m_focused = -1;
    // A focused group row, held by its path hash, wins while that group is shown.
    if (m_focusedGroup != 0) {
        for (const Group& g : m_groups) {
            if (g.pathHash == m_focusedGroup && g.visibleRow >= 0)
                return m_focused = g.visibleRow;
        }
    }
    const int index = locate(m_table.currentRow());
    // A current book outside the view leaves no focused row, -1.
    if (index < 0)
        return m_focused;
    if (m_grouped.empty())
        return m_focused = index;
    // The innermost group holding the row, then the outermost one of its
    // groups that hides it.
    const int g = innermostGroupAt(uint32_t(index));
    if (g < 0)
        return m_focused;
    const Group& leaf = m_groups[std::size_t(g)];
    // The book is shown: its row is the group's first shown row plus its offset in the group, e.g.
    // firstDataRow 12, begin 40 and index 43 give 15.
    if (leaf.firstDataRow >= 0)
        return m_focused = leaf.firstDataRow + (index - int(leaf.begin));
    int hiding = g;
    // Otherwise the nearest ancestor that is shown is the collapsed group that hides the book; its
    // row takes the focus.
    for (int up = g; up >= 0; up = m_groups[std::size_t(up)].parent) {
        if (m_groups[std::size_t(up)].visibleRow >= 0) {
            hiding = up;
            break;
        }
    }
    return m_focused = m_groups[std::size_t(hiding)].visibleRow;
}

void BandedTableView::setFocusedRow(int index)
{
    // Footers and out-of-range rows cannot take the focus and are ignored.
    if (!isFocusable(index))
        return;
    const Row target = row(index);
    m_focused = index;
    m_focusKnown = true;
    // Focusing a group keeps its path hash so the focus follows it through rebuilds; focusing any
    // other row clears it.
    m_focusedGroup
        = target.kind == Row::Kind::Group ? m_groups[std::size_t(target.group)].pathHash : 0;
    if (target.kind == Row::Kind::Data && target.row != m_table.currentRow()) {
        // The flag makes onCurrentChanged ignore the cursor move this call makes, so the group
        // focus is not dropped.
        m_movingCursor = true;
        m_table.moveToRow(target.row);
        m_movingCursor = false;
    }
    emit focusChanged();
}

RowId BandedTableView::focusedBook() const
{
    const int focused = focusedRow();
    return focused >= 0 && row(focused).kind == Row::Kind::Data ? row(focused).row : NoRow;
}

bool BandedTableView::isFocusable(int index) const
{
    // Group and data rows are focusable; footers never are.
    return index >= 0 && index < rowCount()
        && (m_visible[std::size_t(index)] & tagMask) != footerTag;
}

int BandedTableView::focusableRow(int index, int step) const
{
    // Steps from index by step until a focusable row or the end of the shown rows, -1 when none is
    // found.
    for (; index >= 0 && index < rowCount(); index += step) {
        if (isFocusable(index))
            return index;
    }
    return -1;
}

int BandedTableView::parentRow(int index) const
{
    if (index < 0 || index >= rowCount())
        return -1;
    const Row shown = row(index);
    int group = -1;
    // A book's parent is its innermost group and a group's is its parent group; footers have none.
    switch (shown.kind) {
    case Row::Kind::Data:
        group = innermostGroupAt(m_visible[std::size_t(index)] & ~tagMask);
        break;
    case Row::Kind::Group:
        group = m_groups[std::size_t(shown.group)].parent;
        break;
    case Row::Kind::GroupFooter:
        break;
    }
    // A top-level group, or a parent not shown, gives -1.
    return group >= 0 ? m_groups[std::size_t(group)].visibleRow : -1;
}

void BandedTableView::onCurrentChanged()
{
    // Cursor moves made by this view are already reflected in m_focused.
    if (m_movingCursor)
        return;
    m_focusedGroup = 0;
    m_focusKnown = false;
    // After a delete, the book now at the removed index, or the nearest shown one, becomes
    // current.
    if (m_removedAt >= 0)
        moveCursorNear(std::exchange(m_removedAt, -1));
    else if (m_departedRow != NoRow && m_table.currentRow() == m_departedRow)
        keepCurrentAmongShownRows();
    else
        m_departedRow = NoRow;
    emit focusChanged();
}

// An edit that made the current book leave the shown rows ends here: the
// cursor moves on once the table browses again.
void BandedTableView::onStateChanged(CatalogueTable::State state)
{
    // Acts only when browsing resumes on the same book that left the shown rows during its edit.
    if (state != CatalogueTable::State::Browse || m_departedRow == NoRow
        || m_table.currentRow() != m_departedRow)
        return;
    keepCurrentAmongShownRows();
    emit focusChanged();
}

void BandedTableView::keepCurrentAmongShownRows()
{
    // The book may have come back meanwhile; only if it is still not shown does the cursor move to
    // where it stood.
    if (m_table.state() == CatalogueTable::State::Browse && locate(m_departedRow) < 0)
        moveCursorNear(m_departedAt);
}

// The first shown book at or after a place in the view's order, else the
// last one before it, becomes the table's current row.
void BandedTableView::moveCursorNear(int dataIndex)
{
    const int nearest = nearestShown(dataIndex);
    // Nothing moves when no book is shown or the table is not browsing.
    if (nearest < 0 || m_table.state() != CatalogueTable::State::Browse)
        return;
    m_movingCursor = true;
    m_table.moveToRow(m_data[std::size_t(nearest)]);
    m_movingCursor = false;
    m_focusKnown = false;
}

// --- Following the table

void BandedTableView::updateOrders(RowId row)
{
    // Only orders already learned are updated; the rest will learn the new value when first used.
    for (const std::unique_ptr<ColumnOrder>& order : m_orders) {
        if (order)
            order->update(row);
    }
    // The search index follows the same row as the orders.
    m_search.update(row);
}

void BandedTableView::onRowInserted(RowId row)
{
    // Orders learn the new row first, since admit places it by its keys.
    updateOrders(row);
    // Adding the row may make other books repeated; they are updated after the row itself is
    // placed.
    const std::vector<RowId> companions = m_repeated ? m_repeated->add(row) : std::vector<RowId>();
    admit(row);
    updateCompanions(companions);
}

// A book left alone with its value by the change leaves before the book
// itself is looked for.
void BandedTableView::onRowAboutToChange(RowId row)
{
    if (m_repeated)
        updateCompanions(m_repeated->remove(row));
    // The row's old indices are found while the orders still hold its old values; after the change
    // its keys would no longer lead the binary search to it.
    m_changing = locate(row);
    m_changingUnsearched = hasSearch() ? locateIn(m_unsearched, row) : -1;
    if (m_changing >= 0)
        emit shownBookLeaving(row);
}

void BandedTableView::onRowChanged(RowId row)
{
    const int old = std::exchange(m_changing, -1);
    // The row leaves its old places before the orders learn its new values and it is placed anew.
    if (old >= 0)
        removeData(old);
    if (const int unsearched = std::exchange(m_changingUnsearched, -1); unsearched >= 0)
        m_unsearched.erase(m_unsearched.begin() + unsearched);
    updateOrders(row);
    const std::vector<RowId> companions = m_repeated ? m_repeated->add(row) : std::vector<RowId>();
    const bool passing = passes(row);
    if (passing && hasSearch())
        insertUnsearched(row);
    const bool shown = passing && isFound(row);
    if (shown)
        insertData(row);
    // A book that was shown and no longer is gets remembered, so the cursor can move on when
    // browsing resumes.
    if (old >= 0 && !shown) {
        m_departedRow = row;
        m_departedAt = old;
    }
    // Listeners hear of the move only when the shown rows changed.
    if (old >= 0 || shown)
        afterOneRowMoved();
    if (shown)
        emit shownBookAdded(row);
    // Rows whose repeated state changed with the new value are handled last, once the edited row
    // stands in its place.
    updateCompanions(companions);
}

void BandedTableView::onRowAboutToBeRemoved(RowId row)
{
    if (m_repeated)
        updateCompanions(m_repeated->remove(row));
    // The focus goes to the book that takes the deleted one's place.
    if (const int index = withdraw(row); index >= 0)
        m_removedAt = index;
}

void BandedTableView::onReset()
{
    // Learned keys are dropped since row ids and values may all have changed; orders learn again
    // on use.
    for (std::unique_ptr<ColumnOrder>& order : m_orders) {
        if (order)
            order->forget();
    }
    if (m_repeated)
        m_repeated->rebuild();
    m_search.forget();
    rebuild();
    emit shownBooksReset();
}

// --- Values of a column

DistinctValues BandedTableView::distinctValues(int column) const
{
    // Uses the learned order of the column's field, shared with sorting and grouping.
    return distinctValuesOf(m_table, order(column));
}

std::size_t BandedTableView::memoryBytes() const
{
    // Counts reserved capacity of the row lists and groups; the orders' memory is counted by
    // learnedOrderBytes.
    return (m_data.capacity() + m_unsearched.capacity()) * sizeof(RowId)
        + m_visible.capacity() * sizeof(uint32_t) + m_groups.capacity() * sizeof(Group);
}

std::size_t BandedTableView::learnedOrderBytes() const
{
    std::size_t total = 0;
    // Only orders already created are counted.
    for (const std::unique_ptr<ColumnOrder>& order : m_orders) {
        if (order)
            total += order->memoryBytes();
    }
    return total;
}

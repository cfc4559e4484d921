#pragma once

#include "components/filter/filterexpression.h"
#include "components/grid/booksearch.h"
#include "components/grid/columnorder.h"
#include "components/grid/distinctvalues.h"
#include "components/grid/gridlayout.h"
#include "data/catalogtable.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

class CaselessCollation;
class FilterColumns;
class FilterMatcher;
class GridSummaries;
class RepeatedValues;

// What a banded grid shows of the catalogue, without any widget: its bands
// and columns, its filter, the rows that the filter lets through in its order
// and grouping, the group rows with their footers, and the focused row, which
// follows the table's current row both ways.
//
// The view only ever reorders what it shows; the table keeps its own order.
// Rows that compare equal in the view keep the table's order.
class BandedTableView : public QObject
{
    Q_OBJECT

public:
    struct Row
    {
        enum class Kind : unsigned char { Data, Group, GroupFooter };
        Kind kind = Kind::Data;
        // 0 for the outermost grouping; data rows stand at the number of
        // grouped columns.
        int level = 0;
        RowId row = NoRow; // data rows
        int group = -1; // group rows and footers
    };

    struct Group
    {
        int level = 0;
        int parent = -1;
        // The group's data rows, as indices into the sorted data.
        uint32_t begin = 0;
        uint32_t end = 0;
        uint64_t identity = 0; // of the group's value, see ColumnOrder
        uint64_t pathHash = 0;
        bool expanded = false;
        // Where the group's row and its first data row stand among the shown
        // rows; -1 while hidden.
        int visibleRow = -1;
        int firstDataRow = -1;
    };

    explicit BandedTableView(CatalogueTable& table, QObject* parent = nullptr);
    ~BandedTableView() override;

    CatalogueTable& table() const { return m_table; }
    GridLayout& layout() { return m_layout; }
    const GridLayout& layout() const { return m_layout; }
    GridAppearance& appearance() { return m_appearance; }
    const GridAppearance& appearance() const { return m_appearance; }
    // To be called after the layout was changed directly.
    void layoutEdited();

    // --- Sorting: by one column at a time, besides the grouped columns
    SortOrder sortOrder(int column) const;
    // A grouped column orders its groups, which keep an order: None leaves
    // them as they are.
    void sortBy(int column, SortOrder order);
    // A header click: ascending first, then the other way at each click.
    void toggleSort(int column);

    // --- Grouping
    const std::vector<int>& groupedColumns() const { return m_grouped; }
    // Groups by the column at index among the grouped columns (-1: last); a
    // grouped column moves there.
    void groupBy(int column, int index = -1);
    void ungroup(int column);
    void toggleGroupOrder(int column);

    // --- Filtering: the view's one filter, which the drop-downs and dialogs
    // edit as a copy and hand back here
    const FilterExpression& filter() const { return m_filter; }
    // Shows only the rows the filter lets through, from now on also the rows
    // stored later; an empty filter shows every row and is kept as the
    // default one. The filter is switched on. Throws Error, changing
    // nothing, when the filter does not suit the columns (see FilterMatcher).
    // Relative dates count from the day the filter is set.
    void setFilter(FilterExpression filter);
    bool hasFilter() const { return !m_filter.isEmpty(); }
    // The filter bar can switch the filter off without dropping it.
    void setFilterEnabled(bool enabled);
    bool isFilterEnabled() const { return m_filterEnabled; }
    // The filter as the filter bar writes it.
    QString filterText() const;
    // The shown columns as filters refer to them, with their captions; their
    // distinct values are the view's.
    FilterColumns filterColumns() const;

    // --- Repeated values: only the books whose value in a column is also
    // the value of another book (see RepeatedValues), on top of the filter.
    // The grid is then grouped by nothing and sorted by that column. It
    // follows every change: a book joins when another takes its value, and
    // leaves when it is left alone with it.
    void showRepeatedValues(int column);
    void showAllValues();
    // The column whose repeated values are shown, -1 for none.
    int repeatedValuesColumn() const { return m_repeatedColumn; }
    // What the filter bar says of it, empty for none.
    QString repeatedValuesText() const;
    // --- Searching: of the rows the filter lets through, only the books
    // that hold every word of the search in the display text of one of
    // their shown columns (see SearchWords), also the books stored later.
    void setSearch(const QString& text);
    const QString& searchText() const { return m_searchText; }
    bool hasSearch() const { return !m_searchWords.isEmpty(); }
    // Searching many books looks through an index made once, by the first
    // such search or here; progress hears the percentage done.
    bool isSearchPrepared() const { return m_search.isPrepared(); }
    void prepareSearch(const std::function<void(int percent)>& progress = {});

    // --- The rows shown
    int rowCount() const { return int(m_visible.size()); }
    Row row(int index) const;
    int dataRowCount() const { return int(m_data.size()); }
    // The books shown, in the view's order, also those a collapsed group
    // hides.
    RowId dataRow(int index) const { return m_data[std::size_t(index)]; }
    int groupCount() const { return int(m_groups.size()); }
    const Group& group(int index) const { return m_groups[std::size_t(index)]; }
    // "Caption : value".
    QString groupText(int group) const;
    QString cellText(RowId row, int column) const;
    void setExpanded(int group, bool expanded);
    void expandAll();
    // The data rows, in the view's order and grouping, shown or in a
    // collapsed group.
    RowId dataRowAt(int index) const { return m_data[std::size_t(index)]; }
    // The paths of the groups a book belongs to by its values, outermost
    // first, as Group::pathHash names them.
    std::vector<uint64_t> groupPathsOf(RowId row) const;

    // --- Footers: a footer under each group, shown or not, and one under
    // the grid, not shown at first; the summaries their cells show.
    bool groupFootersShown() const { return m_groupFootersShown; }
    void setGroupFootersShown(bool shown);
    bool gridFooterShown() const { return m_gridFooterShown; }
    void setGridFooterShown(bool shown);
    GridSummaries& summaries() const { return *m_summaries; }
    // The text of a column's cell in a group's footer, and in the grid's.
    QString footerText(int group, int column) const;
    QString gridFooterText(int column) const;

    // A column's order of values, learned.
    ColumnOrder& learnedOrder(int column) const;
    // The display text with the most characters among the column's values
    // in the books shown (in collapsed groups too); empty when none has a
    // value. Numbers are read as numbers: the longest text is that of the
    // greatest or of the least value.
    QString longestText(int column) const;

    // --- Focus
    // The shown row that has the focus: the table's current row, or the group
    // row that hides it; -1 when the current row is not shown.
    int focusedRow() const;
    // Focuses a shown book or group row; a book becomes the table's current
    // row. Footers are never focused.
    void setFocusedRow(int index);
    // Whether a shown row can have the focus: a book or a group row.
    bool isFocusable(int index) const;
    // The first focusable row from index on, stepping by step (+1 or -1),
    // index included; -1 when there is none that way.
    int focusableRow(int index, int step) const;
    // The group row one level up from a shown book or group row: a book's
    // innermost group, a group's parent; -1 for none.
    int parentRow(int index) const;
    // The book of the focused row, NoRow when the focus is on a group row or
    // nothing is shown: commands on "the current book" act on this one only.
    RowId focusedBook() const;

    // The column's distinct values over every book (see DistinctValues).
    DistinctValues distinctValues(int column) const;

    // Memory of the view's own arrays and of the orders it learned.
    std::size_t memoryBytes() const;
    std::size_t learnedOrderBytes() const;
    std::size_t searchIndexBytes() const { return m_search.memoryBytes(); }

signals:
    // The filter or its switch changed, or the repeated values shown: once
    // for each change, after the rows it lets through were announced.
    void filterChanged();
    // The search text changed, after the rows it lets through were announced.
    void searchChanged();
    // The shown rows changed; the focus may have moved.
    void rowsChanged();
    // Bands or columns changed (moved, resized, grouped away).
    void layoutChanged();
    // A footer was switched on or off, or a footer summary chosen.
    void footersChanged();
    void focusChanged();
    // The books shown, whatever their order and grouping, for those who keep
    // figures of them (summaries, statistics) up to date one book at a time:
    // a book joined the shown books (stored, or changed so that it passes);
    // a shown book is about to leave them (removed, or about to change: its
    // values are still the old ones, and it may join again after the change);
    // the shown books were chosen anew (a filter, a load, bulk changes), and
    // are to be read again whole. Sorting and grouping change none of them.
    void shownBookAdded(RowId row);
    void shownBookLeaving(RowId row);
    void shownBooksReset();

private:
    struct Level
    {
        ColumnOrder* order;
        bool descending;
    };

    enum : uint32_t {
        dataTag = 0u << 30,
        groupTag = 1u << 30,
        footerTag = 2u << 30,
        tagMask = 3u << 30,
    };

    ColumnOrder& order(int column) const;
    std::vector<Level> levels() const;
    bool passes(RowId row) const;
    // Other books whose repetition changed join or leave the shown ones.
    void updateCompanions(const std::vector<RowId>& rows);
    // A book passing the filter joins the rows shown, one no longer passing
    // leaves them, both with the search's rows; withdraw gives the index the
    // book had among the books shown, -1 for none.
    void admit(RowId row);
    int withdraw(RowId row);
    bool isFound(RowId row) const;
    std::vector<Field> searchedFields() const;
    std::vector<RowId> searchIn(const std::vector<RowId>& rows);
    void insertUnsearched(RowId row);
    int compareRows(const std::vector<Level>& levels, RowId a, int positionA, RowId b) const;
    int locate(RowId row) const { return locateIn(m_data, row); }
    int locateIn(const std::vector<RowId>& rows, RowId row) const;
    int insertionIndex(RowId row) const { return insertionIndexIn(m_data, row); }
    int insertionIndexIn(const std::vector<RowId>& rows, RowId row) const;

    void rebuild();
    void sortData(const std::vector<Level>& levels);
    void buildGroups();
    void buildVisible();
    void afterRowsMoved();
    void afterOneRowMoved();
    // After the view hid rows: the table's current row, when hidden, gives
    // way to the nearest shown book.
    void keepCurrentShown();
    bool isShown(int dataIndex) const;
    int nearestShown(int dataIndex) const;

    // One data row in or out, with the groups kept up to date.
    void insertData(RowId row);
    void removeData(int index);
    int innermostGroupAt(uint32_t index) const;
    std::vector<int> groupPath(int innermost) const;
    Group newGroup(int level, int parent, uint32_t at, uint64_t identity) const;

    void onRowInserted(RowId row);
    void onRowAboutToChange(RowId row);
    void onRowChanged(RowId row);
    void onRowAboutToBeRemoved(RowId row);
    void onReset();
    void onCurrentChanged();
    void onStateChanged(CatalogueTable::State state);
    void updateOrders(RowId row);
    // A current book that a change took out of the shown rows gives way to
    // the shown book nearest to where it stood.
    void keepCurrentAmongShownRows();
    void moveCursorNear(int dataIndex);

    CatalogueTable& m_table;
    GridLayout m_layout;
    GridAppearance m_appearance = GridAppearance::standard();
    mutable std::vector<std::unique_ptr<ColumnOrder>> m_orders; // by field

    int m_sortColumn = -1;
    SortOrder m_sortOrder = SortOrder::None;
    std::vector<int> m_grouped;
    std::vector<SortOrder> m_groupOrder; // of each grouped column

    FilterExpression m_filter;
    // The filter made ready for matching; none for the empty filter.
    std::unique_ptr<const FilterMatcher> m_matcher;
    bool m_filterEnabled = true;
    // Made once, when a filter first needs it.
    mutable std::shared_ptr<const CaselessCollation> m_collation;
    std::unique_ptr<RepeatedValues> m_repeated;
    int m_repeatedColumn = -1;

    BookSearch m_search;
    QString m_searchText;
    SearchWords m_searchWords;
    // While a search is on: the rows the filter lets through, in the view's
    // order, of which the search shows some (m_data). A longer search looks
    // only through the rows shown, a shorter one through these.
    std::vector<RowId> m_unsearched;

    std::vector<RowId> m_data;
    std::vector<Group> m_groups;
    std::vector<uint32_t> m_visible;
    std::unordered_set<uint64_t> m_expandedPaths;

    int m_changing = -1; // data index of the row about to change
    int m_changingUnsearched = -1; // its index in m_unsearched
    mutable int m_focused = -1;
    mutable bool m_focusKnown = false;
    // A focused group row, by its path: it keeps the focus while groups are
    // expanded and collapsed, until the table's cursor moves.
    uint64_t m_focusedGroup = 0;
    bool m_movingCursor = false;
    bool m_groupFootersShown = true;
    bool m_gridFooterShown = false;
    GridSummaries* m_summaries;
    // Where a shown book was removed, until the table's cursor moves: the
    // cursor then goes to the book shown there, in the view's order.
    int m_removedAt = -1;
    // The last book that left the shown rows by a change of its values, and
    // where it stood among them.
    RowId m_departedRow = NoRow;
    int m_departedAt = -1;
};

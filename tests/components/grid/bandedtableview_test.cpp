#include "catalogfixture.h"
#include "components/grid/bandedtableview.h"
#include "data/changejournal.h"
#include "data/error.h"

#include <QSignalSpy>

#include <string>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Book
{
    const char* titolo;
    const char* autore;
    const char* lingua;
    const char* formato;
    const char* prezzo;
};

// A filter of one condition.
FilterExpression where(Field field, FilterOperator op, const QString& value)
{
    FilterExpression filter;
    filter.root.items.push_back(FilterCondition {field, op, {value}});
    return filter;
}

const Book books[] = {
    {"ALFA", "ROSSI", "ITALIANO", "CARTACEO", "10"},
    {"BETA", "BIANCHI", "INGLESE", "E-BOOK", "5"},
    {"GAMMA", "ROSSI", "ITALIANO", "E-BOOK", ""},
    {"DELTA", "VERDI", "FRANCESE", "CARTACEO", "20"},
    {"EPSILON", "BIANCHI", "ITALIANO", "CARTACEO", "7"},
};

} // namespace

class BandedTableViewTest : public CatalogueFixture
{
protected:
    BandedTableViewTest()
    {
        for (const Book& book : books) {
            addBook({{Field::Titolo, QString::fromLatin1(book.titolo)},
                {Field::Autore, QString::fromLatin1(book.autore)},
                {Field::Lingua, QString::fromLatin1(book.lingua)},
                {Field::Formato, QString::fromLatin1(book.formato)},
                {Field::Prezzo, QString::fromLatin1(book.prezzo)}});
        }
        view = std::make_unique<BandedTableView>(table);
        GridLayout& layout = view->layout();
        const int band = layout.addBand({QString(), 600, false});
        int position = 0;
        for (const auto& [field, caption] : {std::pair {Field::Titolo, "Titolo"},
                 {Field::Autore, "Autore"}, {Field::Lingua, "Lingua"}, {Field::Formato, "Formato"},
                 {Field::Prezzo, "Prezzo"}}) {
            GridColumn column;
            column.field = field;
            column.caption = QString::fromLatin1(caption);
            column.band = band;
            column.position = position++;
            layout.addColumn(column);
        }
    }

    int column(Field field) const { return view->layout().columnOf(field); }

    // From here on the session's changes can be undone.
    void startJournal()
    {
        dm.journal().start(
            dir.filePath(u"Librdata.journal"_s), PendingIdentity(DataFileIdentity::absent()));
    }
    void repeatedValuesFollowEveryChange(const QString& search);
    // The view shows the rows a view made afresh shows.
    void expectSameRows(const BandedTableView& fresh, int step);

    // The shown rows: "Lingua : INGLESE" for a group row, "/0" for the
    // footer of a level-0 group, the title for a book.
    std::vector<std::string> shown() const
    {
        std::vector<std::string> rows;
        for (int i = 0; i < view->rowCount(); ++i) {
            const BandedTableView::Row row = view->row(i);
            switch (row.kind) {
            case BandedTableView::Row::Kind::Group:
                rows.push_back(view->groupText(row.group).toStdString());
                break;
            case BandedTableView::Row::Kind::GroupFooter:
                rows.push_back("/" + std::to_string(row.level));
                break;
            case BandedTableView::Row::Kind::Data:
                rows.push_back(table.displayText(row.row, Field::Titolo).toStdString());
                break;
            }
        }
        return rows;
    }

    int groupNamed(const std::string& text) const
    {
        for (int g = 0; g < view->groupCount(); ++g) {
            if (view->groupText(g).toStdString() == text)
                return g;
        }
        return -1;
    }

    void editBook(const char* title, Field field, const QString& text)
    {
        table.moveToRow(bookNamed(title));
        table.edit();
        table.setText(field, text);
        table.post();
    }

    RowId bookNamed(const char* title) const
    {
        for (int i = 0; i < table.recordCount(); ++i) {
            if (table.displayText(table.rowAt(i), Field::Titolo) == QLatin1String(title))
                return table.rowAt(i);
        }
        return NoRow;
    }

    std::unique_ptr<BandedTableView> view;
};

using Strings = std::vector<std::string>;

TEST_F(BandedTableViewTest, ShowsTheTableInItsOrder)
{
    EXPECT_EQ(shown(), (Strings {"ALFA", "BETA", "DELTA", "EPSILON", "GAMMA"}));
}

TEST_F(BandedTableViewTest, SortsByAColumnAndKeepsTheTableOrderForEqualValues)
{
    const struct
    {
        Field field;
        SortOrder order;
        Strings titles;
    } cases[] = {
        {Field::Autore, SortOrder::Ascending, {"BETA", "EPSILON", "ALFA", "GAMMA", "DELTA"}},
        {Field::Autore, SortOrder::Descending, {"DELTA", "ALFA", "GAMMA", "BETA", "EPSILON"}},
        // The book without a price comes first.
        {Field::Prezzo, SortOrder::Ascending, {"GAMMA", "BETA", "EPSILON", "ALFA", "DELTA"}},
        {Field::Prezzo, SortOrder::Descending, {"DELTA", "ALFA", "EPSILON", "BETA", "GAMMA"}},
        {Field::Titolo, SortOrder::Descending, {"GAMMA", "EPSILON", "DELTA", "BETA", "ALFA"}},
    };
    for (const auto& c : cases) {
        view->sortBy(column(c.field), c.order);
        EXPECT_EQ(shown(), c.titles) << index(c.field);
    }
    view->sortBy(column(Field::Autore), SortOrder::None);
    EXPECT_EQ(shown(), (Strings {"ALFA", "BETA", "DELTA", "EPSILON", "GAMMA"}));
}

TEST_F(BandedTableViewTest, HeaderClicksSortAscendingThenDescending)
{
    const int autore = column(Field::Autore);
    view->toggleSort(autore);
    EXPECT_EQ(view->sortOrder(autore), SortOrder::Ascending);
    view->toggleSort(autore);
    EXPECT_EQ(view->sortOrder(autore), SortOrder::Descending);
    view->toggleSort(column(Field::Prezzo)); // another column takes over
    EXPECT_EQ(view->sortOrder(autore), SortOrder::None);
    EXPECT_EQ(table.displayText(table.rowAt(0), Field::Titolo), u"ALFA"_s);
}

// Groups start collapsed; each shows its row and its footer.
TEST_F(BandedTableViewTest, GroupsWithFootersAlsoWhenCollapsed)
{
    view->groupBy(column(Field::Lingua));
    EXPECT_EQ(shown(),
        (Strings {"Lingua : FRANCESE", "/0", "Lingua : INGLESE", "/0", "Lingua : ITALIANO", "/0"}));
    view->setExpanded(groupNamed("Lingua : ITALIANO"), true);
    EXPECT_EQ(shown(),
        (Strings {"Lingua : FRANCESE", "/0", "Lingua : INGLESE", "/0", "Lingua : ITALIANO", "ALFA",
            "EPSILON", "GAMMA", "/0"}));
    EXPECT_TRUE(view->layout().isGrouped(column(Field::Lingua)));
    view->ungroup(column(Field::Lingua));
    EXPECT_FALSE(view->layout().isGrouped(column(Field::Lingua)));
    EXPECT_EQ(view->rowCount(), 5);
}

TEST_F(BandedTableViewTest, NestedGroupsCloseDeepestFirst)
{
    view->groupBy(column(Field::Lingua));
    view->groupBy(column(Field::Formato));
    view->sortBy(column(Field::Autore), SortOrder::Descending);
    view->expandAll();
    EXPECT_EQ(shown(),
        (Strings {"Lingua : FRANCESE", "Formato : CARTACEO", "DELTA", "/1", "/0",
            "Lingua : INGLESE", "Formato : E-BOOK", "BETA", "/1", "/0", "Lingua : ITALIANO",
            "Formato : CARTACEO", "ALFA", "EPSILON", "/1", "Formato : E-BOOK", "GAMMA", "/1",
            "/0"}));
    // A collapsed outer group hides its inner groups, not its own footer.
    view->setExpanded(groupNamed("Lingua : ITALIANO"), false);
    const Strings collapsed = shown();
    EXPECT_EQ(Strings(collapsed.end() - 2, collapsed.end()), (Strings {"Lingua : ITALIANO", "/0"}));
    // Expanded groups stay so through a new sort.
    view->sortBy(column(Field::Prezzo), SortOrder::Ascending);
    EXPECT_EQ(shown()[2], "DELTA");
    EXPECT_EQ(view->groupCount(), 7);
    EXPECT_EQ(view->group(0).level, 0);
    EXPECT_EQ(view->group(1).level, 1);
}

TEST_F(BandedTableViewTest, GroupOrderCanBeReversed)
{
    view->groupBy(column(Field::Lingua));
    view->toggleGroupOrder(column(Field::Lingua));
    EXPECT_EQ(shown().front(), "Lingua : ITALIANO");
}

TEST_F(BandedTableViewTest, FilterHidesRowsAndCanBeSwitchedOff)
{
    view->setFilter(where(Field::Autore, FilterOperator::Equal, u"ROSSI"_s));
    EXPECT_EQ(shown(), (Strings {"ALFA", "GAMMA"}));
    view->setFilterEnabled(false);
    EXPECT_EQ(view->rowCount(), 5);
    EXPECT_TRUE(view->hasFilter());
    view->setFilterEnabled(true);
    view->groupBy(column(Field::Lingua));
    view->expandAll();
    EXPECT_EQ(shown(), (Strings {"Lingua : ITALIANO", "ALFA", "GAMMA", "/0"}));
    view->setFilter(FilterExpression());
    EXPECT_FALSE(view->hasFilter());
    EXPECT_EQ(view->dataRowCount(), 5);
}

// Each change of the filter, or of its switch, is announced once, and the
// rows are made anew once; what changes nothing announces nothing.
namespace {

struct FilterChange
{
    const char* name;
    void (*before)(BandedTableView& view);
    void (*change)(BandedTableView& view);
    int announcements;
    const char* shownAfter; // the titles shown afterwards, joined by spaces
};

void filterRossi(BandedTableView& view)
{
    view.setFilter(where(Field::Autore, FilterOperator::Equal, u"ROSSI"_s));
}
void switchOff(BandedTableView& view)
{
    view.setFilterEnabled(false);
}
void switchOn(BandedTableView& view)
{
    view.setFilterEnabled(true);
}
void nothing(BandedTableView&)
{ }

} // namespace

class FilterChanges : public BandedTableViewTest, public ::testing::WithParamInterface<FilterChange>
{
};

TEST_P(FilterChanges, AreAnnouncedOnce)
{
    const FilterChange& c = GetParam();
    c.before(*view);
    QSignalSpy filterChanges(view.get(), &BandedTableView::filterChanged);
    QSignalSpy rowChanges(view.get(), &BandedTableView::rowsChanged);
    c.change(*view);
    EXPECT_EQ(filterChanges.size(), c.announcements);
    EXPECT_EQ(rowChanges.size(), c.announcements);
    std::string titles;
    for (const std::string& title : shown())
        titles += (titles.empty() ? "" : " ") + title;
    EXPECT_EQ(titles, c.shownAfter);
}

INSTANTIATE_TEST_SUITE_P(OfTheFilter, FilterChanges,
    ::testing::Values(FilterChange {"Set", nothing, filterRossi, 1, "ALFA GAMMA"},
        FilterChange {"Replaced", filterRossi,
            [](BandedTableView& view) {
                view.setFilter(where(Field::Lingua, FilterOperator::Equal, u"ITALIANO"_s));
            },
            1, "ALFA EPSILON GAMMA"},
        FilterChange {"SetAgainWhileSwitchedOff",
            [](BandedTableView& view) {
                filterRossi(view);
                switchOff(view);
            },
            filterRossi, 1, "ALFA GAMMA"},
        FilterChange {"SwitchedOff", filterRossi, switchOff, 1, "ALFA BETA DELTA EPSILON GAMMA"},
        FilterChange {"SwitchedOffTwice",
            [](BandedTableView& view) {
                filterRossi(view);
                switchOff(view);
            },
            switchOff, 0, "ALFA BETA DELTA EPSILON GAMMA"},
        FilterChange {"SwitchedOnWhileOn", filterRossi, switchOn, 0, "ALFA GAMMA"},
        FilterChange {"Dropped", filterRossi,
            [](BandedTableView& view) { view.setFilter(FilterExpression()); }, 1,
            "ALFA BETA DELTA EPSILON GAMMA"}),
    [](const ::testing::TestParamInfo<FilterChange>& change) { return change.param.name; });

// A filter the columns cannot take is refused as a whole: the filter, its
// switch, its written form and the rows stay as they were, and nothing is
// announced.
TEST_F(BandedTableViewTest, FilterThatDoesNotSuitTheColumnsChangesNothing)
{
    filterRossi(*view);
    view->setFilterEnabled(false);
    const QString text = view->filterText();
    EXPECT_EQ(text, u"Autore equals 'ROSSI'"_s);
    QSignalSpy filterChanges(view.get(), &BandedTableView::filterChanged);
    QSignalSpy rowChanges(view.get(), &BandedTableView::rowsChanged);
    const FilterExpression notShown = where(Field::Note, FilterOperator::Equal, u"dedica"_s);
    EXPECT_THROW(view->setFilter(notShown), Error);
    FilterExpression wrongValue;
    wrongValue.root.items.push_back(FilterCondition {Field::Prezzo, FilterOperator::Equal, {}});
    wrongValue.root.items.front().condition()->values = {u"caro"_s};
    EXPECT_THROW(view->setFilter(wrongValue), Error);
    EXPECT_EQ(view->filter(), where(Field::Autore, FilterOperator::Equal, u"ROSSI"_s));
    EXPECT_FALSE(view->isFilterEnabled());
    EXPECT_EQ(view->filterText(), text);
    EXPECT_EQ(view->dataRowCount(), 5);
    EXPECT_EQ(filterChanges.size(), 0);
    EXPECT_EQ(rowChanges.size(), 0);
}

// A filter without conditions is no filter: it is kept as the default one,
// whatever its groups and operators were.
TEST_F(BandedTableViewTest, FilterWithoutConditionsIsTheEmptyFilter)
{
    filterRossi(*view);
    FilterExpression hollow;
    hollow.root.op = GroupOperator::NotOr;
    hollow.root.items.push_back(FilterGroup {GroupOperator::Or, {}});
    view->setFilter(hollow);
    EXPECT_FALSE(view->hasFilter());
    EXPECT_EQ(view->filter(), FilterExpression());
    EXPECT_EQ(view->filterText(), QString());
    EXPECT_EQ(view->dataRowCount(), 5);
}

// Stored, changed and deleted books take their place at once.
TEST_F(BandedTableViewTest, FollowsChangesWhileSortedGroupedAndFiltered)
{
    const int autore = column(Field::Autore);
    view->groupBy(column(Field::Lingua));
    view->sortBy(autore, SortOrder::Ascending);
    view->setFilter(where(Field::Autore, FilterOperator::NotBeginsWith, u"V"_s));
    view->expandAll();
    EXPECT_EQ(shown(),
        (Strings {"Lingua : INGLESE", "BETA", "/0", "Lingua : ITALIANO", "EPSILON", "ALFA", "GAMMA",
            "/0"}));

    addBook({{Field::Titolo, u"ZETA"_s}, {Field::Autore, u"ARIOSTO"_s},
        {Field::Lingua, u"ITALIANO"_s}});
    EXPECT_EQ(shown()[4], "ZETA");

    editBook("BETA", Field::Lingua, u"TEDESCO"_s); // a new group
    EXPECT_EQ(shown(),
        (Strings {"Lingua : ITALIANO", "ZETA", "EPSILON", "ALFA", "GAMMA", "/0", "Lingua : TEDESCO",
            "/0"}));
    view->setExpanded(groupNamed("Lingua : TEDESCO"), true);

    editBook("DELTA", Field::Autore, u"ALIGHIERI"_s); // now let through
    EXPECT_EQ(shown()[0], "Lingua : FRANCESE");
    EXPECT_EQ(view->group(0).expanded, false);

    editBook("ALFA", Field::Autore, u"VOLPI"_s); // now filtered out
    table.moveToRow(bookNamed("BETA"));
    table.remove(); // its group goes
    EXPECT_EQ(shown(),
        (Strings {
            "Lingua : FRANCESE", "/0", "Lingua : ITALIANO", "ZETA", "EPSILON", "GAMMA", "/0"}));

    // A new title changes the table's order, and the order of equal authors.
    editBook("GAMMA", Field::Autore, u"BIANCHI"_s);
    editBook("GAMMA", Field::Titolo, u"AAA"_s);
    EXPECT_EQ(shown(),
        (Strings {"Lingua : FRANCESE", "/0", "Lingua : ITALIANO", "ZETA", "AAA", "EPSILON", "/0"}));
}

TEST_F(BandedTableViewTest, NewTextValueBetweenKnownOnesSortsInPlace)
{
    view->sortBy(column(Field::Autore), SortOrder::Ascending);
    addBook({{Field::Titolo, u"OMEGA"_s}, {Field::Autore, u"PIRANDELLO"_s}});
    addBook({{Field::Titolo, u"PSI"_s}, {Field::Autore, u"pirandello"_s}});
    EXPECT_EQ(shown(), (Strings {"BETA", "EPSILON", "PSI", "OMEGA", "ALFA", "GAMMA", "DELTA"}));
    view->sortBy(column(Field::Autore), SortOrder::Descending);
    EXPECT_EQ(shown(), (Strings {"DELTA", "ALFA", "GAMMA", "OMEGA", "PSI", "BETA", "EPSILON"}));
}

// The titles' order is learned from the table's own order, the other texts'
// from collation keys: both give one order. Here the same texts stand in
// "Titolo" and in "Autore", in letter cases, accents and soft hyphens that
// the collation weighs differently or not at all.
TEST_F(BandedTableViewTest, TitlesSortAsTheSameTextsInAnotherColumn)
{
    const char16_t* texts[]
        = {u"alfa", u"Alfa", u"ALFA", u"\u00e0lfa", u"al\u00adfa", u"beta", u"Beta", u"b\u00e9ta",
            u"", u"zeta", u"Zeta", u"\u00abIl\u00bb", u"il", u"al\u00adfa", u"alfa"};
    table.close();
    table.open();
    for (const char16_t* text : texts) {
        const QString value = QString::fromUtf16(text);
        addBook({{Field::Titolo, value}, {Field::Autore, value}});
    }
    auto order = [&](Field field, SortOrder direction) {
        view->sortBy(column(field), direction);
        std::vector<std::string> rows;
        for (int i = 0; i < view->rowCount(); ++i)
            rows.push_back(std::to_string(view->row(i).row));
        return rows;
    };
    for (const SortOrder direction : {SortOrder::Ascending, SortOrder::Descending}) {
        SCOPED_TRACE(direction == SortOrder::Ascending ? "ascending" : "descending");
        EXPECT_EQ(order(Field::Titolo, direction), order(Field::Autore, direction));
    }
}

TEST_F(BandedTableViewTest, FocusFollowsTheCursorBothWays)
{
    QSignalSpy focusChanges(view.get(), &BandedTableView::focusChanged);
    table.moveToRow(bookNamed("DELTA"));
    EXPECT_EQ(view->focusedRow(), 2);
    EXPECT_GE(focusChanges.size(), 1);

    view->sortBy(column(Field::Autore), SortOrder::Descending);
    EXPECT_EQ(view->focusedRow(), 0);
    view->setFocusedRow(3);
    EXPECT_EQ(table.currentRow(), bookNamed("BETA"));

    // A book in a collapsed group: the focus is on its group row.
    view->groupBy(column(Field::Lingua));
    EXPECT_EQ(view->focusedRow(), 2);
    EXPECT_EQ(view->row(2).kind, BandedTableView::Row::Kind::Group);

    // A focused group row keeps the focus through expanding, and leaves the
    // cursor alone, until the cursor moves.
    view->setFocusedRow(0);
    EXPECT_EQ(table.currentRow(), bookNamed("BETA"));
    view->setExpanded(view->row(0).group, true);
    EXPECT_EQ(view->focusedRow(), 0);
    table.moveToRow(bookNamed("ALFA"));
    EXPECT_EQ(view->row(view->focusedRow()).kind, BandedTableView::Row::Kind::Group);
    EXPECT_EQ(view->groupText(view->row(view->focusedRow()).group), u"Lingua : ITALIANO"_s);

    // A filtered-out current book gives way to a shown one, which has the
    // focus.
    view->setFilter(where(Field::Titolo, FilterOperator::NotEqual, u"ALFA"_s));
    EXPECT_NE(table.currentRow(), bookNamed("ALFA"));
    ASSERT_GE(view->focusedRow(), 0);
    EXPECT_EQ(view->row(view->focusedRow()).row, table.currentRow());
}

// The table's current row is always a book the grid shows: when the view
// hides it, the nearest shown book (the next one in the grid's order, else
// the one before) becomes current. With no book shown it stays, and no book
// has the focus, so that nothing acts on a hidden book.
struct HiddenCurrent
{
    const char* name;
    const char* current;
    const char* filterLingua; // only books of this language; "" for none
    bool group; // by language, every group expanded
    const char* collapse; // the group collapsed afterwards
    const char* expected; // the current book afterwards; "" for no focused book
};

class KeepCurrentShown : public BandedTableViewTest,
                         public ::testing::WithParamInterface<HiddenCurrent>
{
};

TEST_P(KeepCurrentShown, TheNearestShownBookBecomesCurrent)
{
    const HiddenCurrent& c = GetParam();
    table.moveToRow(bookNamed(c.current));
    if (c.group) {
        view->groupBy(column(Field::Lingua));
        view->expandAll();
    }
    if (c.filterLingua) {
        view->setFilter(
            where(Field::Lingua, FilterOperator::Equal, QString::fromLatin1(c.filterLingua)));
    }
    if (c.collapse)
        view->setExpanded(groupNamed(c.collapse), false);
    if (*c.expected == 0) {
        EXPECT_EQ(view->focusedBook(), NoRow);
        EXPECT_EQ(table.currentRow(), bookNamed(c.current));
        return;
    }
    EXPECT_EQ(table.currentRow(), bookNamed(c.expected));
    EXPECT_EQ(view->focusedBook(), bookNamed(c.expected));
}

// Titles in order: ALFA, BETA, DELTA, EPSILON, GAMMA; ALFA, EPSILON and
// GAMMA are Italian, BETA English, DELTA French.
INSTANTIATE_TEST_SUITE_P(HiddenByTheView, KeepCurrentShown,
    ::testing::Values(
        HiddenCurrent {"FilterTakesTheNextShown", "DELTA", "ITALIANO", false, nullptr, "EPSILON"},
        HiddenCurrent {
            "FilterAfterTheLastTakesTheLastShown", "GAMMA", "INGLESE", false, nullptr, "BETA"},
        HiddenCurrent {
            "FilterHidingEveryBookLeavesNoFocusedBook", "BETA", "TEDESCO", false, nullptr, ""},
        HiddenCurrent {
            "CollapseTakesTheNearestShown", "EPSILON", nullptr, true, "Lingua : ITALIANO", "BETA"},
        HiddenCurrent {"CollapseOfTheFirstGroupTakesTheNextGroup", "DELTA", nullptr, true,
            "Lingua : FRANCESE", "BETA"},
        HiddenCurrent {"FilterAndCollapseHidingEveryBookLeaveNoFocusedBook", "ALFA", "ITALIANO",
            true, "Lingua : ITALIANO", ""}),
    [](const ::testing::TestParamInfo<HiddenCurrent>& row) { return row.param.name; });

TEST_F(BandedTableViewTest, EmptyCatalogue)
{
    table.close();
    table.open();
    EXPECT_EQ(view->rowCount(), 0);
    EXPECT_EQ(view->focusedRow(), -1);
    view->groupBy(column(Field::Lingua));
    view->sortBy(column(Field::Autore), SortOrder::Ascending);
    EXPECT_EQ(view->rowCount(), 0);
    EXPECT_TRUE(view->distinctValues(column(Field::Lingua)).isEmpty());
}

TEST_F(BandedTableViewTest, DistinctValuesInTheColumnsOrder)
{
    EXPECT_EQ(view->distinctValues(column(Field::Lingua)).toStringList(),
        (QStringList {u"FRANCESE"_s, u"INGLESE"_s, u"ITALIANO"_s}));
    EXPECT_EQ(view->distinctValues(column(Field::Prezzo)).toStringList(),
        (QStringList {u"5,00"_s, u"7,00"_s, u"10,00"_s, u"20,00"_s}));
}

TEST_F(BandedTableViewTest, ReloadedTableIsShownAnew)
{
    view->sortBy(column(Field::Autore), SortOrder::Ascending);
    table.loadFromBytes("titolo\tautore\r\nUNO\tZ\r\nDUE\tA\r\n");
    EXPECT_EQ(shown(), (Strings {"DUE", "UNO"}));
}

// After any series of changes, the view shows what a view made afresh shows.
TEST_F(BandedTableViewTest, ChangesKeepTheSameRowsAsAFreshView)
{
    const char* languages[] = {"ITALIANO", "INGLESE", "FRANCESE", "TEDESCO"};
    const char* formats[] = {"CARTACEO", "E-BOOK", "CD"};
    const char* authors[] = {"ROSSI", "BIANCHI", "VERDI", "NERI", "ROSSI"};
    auto configure = [&](BandedTableView& v) {
        if (&v != view.get()) {
            const int band = v.layout().addBand({QString(), 600, false});
            for (const GridColumn& c : view->layout().columns()) {
                GridColumn copy = c;
                copy.band = band;
                v.layout().addColumn(copy);
            }
        }
        v.groupBy(column(Field::Lingua));
        v.groupBy(column(Field::Formato));
        v.sortBy(column(Field::Autore), SortOrder::Descending);
        v.setFilter(where(Field::Autore, FilterOperator::NotEqual, u"NERI"_s));
    };
    configure(*view);
    view->expandAll();
    uint32_t seed = 7;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % uint32_t(n));
    };
    for (int step = 0; step < 300; ++step) {
        const int action = next(3);
        if (action == 0 || table.recordCount() < 3) {
            addBook({{Field::Titolo, u"T%1"_s.arg(next(50))},
                {Field::Autore, QString::fromLatin1(authors[next(5)])},
                {Field::Lingua, QString::fromLatin1(languages[next(4)])},
                {Field::Formato, QString::fromLatin1(formats[next(3)])}});
        } else if (action == 1) {
            table.moveTo(next(table.recordCount()));
            table.edit();
            const Field field = std::array {
                Field::Titolo, Field::Autore, Field::Lingua, Field::Formato}[std::size_t(next(4))];
            table.setText(field,
                field == Field::Titolo       ? u"T%1"_s.arg(next(50))
                    : field == Field::Autore ? QString::fromLatin1(authors[next(5)])
                    : field == Field::Lingua ? QString::fromLatin1(languages[next(4)])
                                             : QString::fromLatin1(formats[next(3)]));
            table.post();
        } else {
            table.moveTo(next(table.recordCount()));
            table.remove();
        }
        // New groups open collapsed: compare with every group expanded.
        view->expandAll();
        BandedTableView fresh(table);
        configure(fresh);
        fresh.expandAll();
        ASSERT_EQ(view->rowCount(), fresh.rowCount()) << "step " << step;
        for (int i = 0; i < fresh.rowCount(); ++i) {
            const BandedTableView::Row a = view->row(i), b = fresh.row(i);
            ASSERT_EQ(int(a.kind), int(b.kind)) << "step " << step << " row " << i;
            ASSERT_EQ(a.level, b.level) << "step " << step << " row " << i;
            ASSERT_EQ(a.row, b.row) << "step " << step << " row " << i;
            if (a.kind == BandedTableView::Row::Kind::Group) {
                ASSERT_EQ(view->groupText(a.group), fresh.groupText(b.group)) << "step " << step;
            }
        }
    }
}

// A figure of the shown books kept one book at a time by the view's signals
// (here the number of books and the letters of their authors) is always that
// of the books shown, through stores, changes, deletions, filters, searches,
// sorting and grouping.
TEST_F(BandedTableViewTest, ShownBookSignalsKeepAFigureUpToDate)
{
    struct Figure
    {
        int books = 0;
        qsizetype letters = 0;
    } kept;
    auto letters = [this](RowId row) { return table.displayText(row, Field::Autore).size(); };
    auto counted = [&] {
        Figure figure;
        for (int i = 0; i < view->rowCount(); ++i) {
            if (view->row(i).kind == BandedTableView::Row::Kind::Data) {
                ++figure.books;
                figure.letters += letters(view->row(i).row);
            }
        }
        return figure;
    };
    auto readAll = [&] {
        kept = {};
        view->expandAll();
        kept = counted();
    };
    QObject::connect(view.get(), &BandedTableView::shownBookAdded, [&](RowId row) {
        ++kept.books;
        kept.letters += letters(row);
    });
    QObject::connect(view.get(), &BandedTableView::shownBookLeaving, [&](RowId row) {
        --kept.books;
        kept.letters -= letters(row);
    });
    QObject::connect(view.get(), &BandedTableView::shownBooksReset, readAll);
    readAll();
    const char* authors[] = {"ROSSI", "BIANCHI", "VERDI", "NERI", "DE AMICIS"};
    uint32_t seed = 11;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % uint32_t(n));
    };
    const char* searches[] = {"", "ro", "bianchi", "t1 ro", "t", "zz"};
    for (int step = 0; step < 200; ++step) {
        switch (next(7)) {
        case 0:
            addBook({{Field::Titolo, u"T%1"_s.arg(next(50))},
                {Field::Autore, QString::fromLatin1(authors[next(5)])}});
            break;
        case 1:
            if (table.recordCount() > 0) {
                table.moveTo(next(table.recordCount()));
                table.edit();
                table.setText(Field::Autore, QString::fromLatin1(authors[next(5)]));
                table.post();
            }
            break;
        case 2:
            if (table.recordCount() > 0) {
                table.moveTo(next(table.recordCount()));
                table.remove();
            }
            break;
        case 3:
            view->setFilter(where(
                Field::Autore, FilterOperator::NotEqual, QString::fromLatin1(authors[next(5)])));
            break;
        case 4:
            view->setFilterEnabled(!view->isFilterEnabled());
            break;
        case 5:
            view->setSearch(QString::fromLatin1(searches[next(6)]));
            break;
        default:
            if (view->groupedColumns().empty())
                view->groupBy(column(Field::Autore));
            else
                view->ungroup(column(Field::Autore));
            view->sortBy(column(Field::Titolo), SortOrder::Descending);
            break;
        }
        view->expandAll();
        const Figure expected = counted();
        ASSERT_EQ(kept.books, expected.books) << "step " << step;
        ASSERT_EQ(kept.letters, expected.letters) << "step " << step;
    }
}

// After a deletion the focus goes to the book the grid showed just below
// the deleted one, in its sort, grouping and filter, or just above it at the
// end, so that a second Delete removes the neighbour the user saw. Undo
// brings the book back focused; redo removes it again the same way.
struct Deletion
{
    const char* name;
    Field sortedBy; // Field::RecId: not sorted
    SortOrder order;
    const char* filterLingua; // nullptr: no filter
    std::vector<const char*> expanded; // groups by language; empty: not grouped
    const char* deleted;
    const char* expected;
};

class FocusAfterDeletion : public BandedTableViewTest,
                           public ::testing::WithParamInterface<Deletion>
{
};

TEST_P(FocusAfterDeletion, GoesToTheBookShownBelow)
{
    const Deletion& c = GetParam();
    if (c.sortedBy != Field::RecId)
        view->sortBy(column(c.sortedBy), c.order);
    if (!c.expanded.empty()) {
        view->groupBy(column(Field::Lingua));
        for (const char* group : c.expanded)
            view->setExpanded(groupNamed(group), true);
    }
    if (c.filterLingua) {
        view->setFilter(
            where(Field::Lingua, FilterOperator::Equal, QString::fromLatin1(c.filterLingua)));
    }
    startJournal();
    const RowId deleted = bookNamed(c.deleted);
    table.moveToRow(deleted);
    ASSERT_EQ(view->focusedBook(), deleted);
    table.remove();
    EXPECT_EQ(table.displayText(Field::Titolo), QString::fromLatin1(c.expected));
    EXPECT_EQ(view->focusedBook(), table.currentRow());

    dm.journal().undo();
    EXPECT_EQ(table.displayText(Field::Titolo), QString::fromLatin1(c.deleted));
    EXPECT_EQ(view->focusedBook(), table.currentRow());
    dm.journal().redo();
    EXPECT_EQ(table.displayText(Field::Titolo), QString::fromLatin1(c.expected));
    EXPECT_EQ(view->focusedBook(), table.currentRow());
}

// Titles in order: ALFA, BETA, DELTA, EPSILON, GAMMA. By author: BETA and
// EPSILON (BIANCHI), ALFA and GAMMA (ROSSI), DELTA (VERDI). By language:
// DELTA (FRANCESE), BETA (INGLESE), ALFA, EPSILON, GAMMA (ITALIANO).
INSTANTIATE_TEST_SUITE_P(InTheGridsOrder, FocusAfterDeletion,
    ::testing::Values(Deletion {"UnsortedTakesTheNextTitle", Field::RecId, SortOrder::None, nullptr,
                          {}, "BETA", "DELTA"},
        Deletion {"UnsortedLastTakesTheOneAbove", Field::RecId, SortOrder::None, nullptr, {},
            "GAMMA", "EPSILON"},
        Deletion {"SortedByAuthorTakesTheBookBelow", Field::Autore, SortOrder::Ascending, nullptr,
            {}, "EPSILON", "ALFA"},
        Deletion {"SortedDescendingTakesTheBookBelow", Field::Autore, SortOrder::Descending,
            nullptr, {}, "ALFA", "GAMMA"},
        Deletion {"SortedLastTakesTheOneAbove", Field::Autore, SortOrder::Descending, nullptr, {},
            "EPSILON", "BETA"},
        Deletion {"GroupedTakesTheFirstBookOfTheNextGroup", Field::RecId, SortOrder::None, nullptr,
            {"Lingua : FRANCESE", "Lingua : INGLESE", "Lingua : ITALIANO"}, "DELTA", "BETA"},
        Deletion {"GroupedSkipsACollapsedGroup", Field::RecId, SortOrder::None, nullptr,
            {"Lingua : FRANCESE", "Lingua : ITALIANO"}, "DELTA", "ALFA"},
        Deletion {"GroupedLastTakesTheOneAbove", Field::Autore, SortOrder::Ascending, nullptr,
            {"Lingua : ITALIANO"}, "GAMMA", "ALFA"},
        Deletion {"FilteredTakesTheNextShownBook", Field::RecId, SortOrder::None, "ITALIANO", {},
            "ALFA", "EPSILON"},
        Deletion {"FilteredLastTakesTheShownBookAbove", Field::RecId, SortOrder::None, "ITALIANO",
            {}, "GAMMA", "EPSILON"}),
    [](const ::testing::TestParamInfo<Deletion>& row) { return row.param.name; });

// A change that takes the focused book out of the filter hands the focus to
// the shown book that stood below it, also after the return to the edited
// book that the entry dialog makes and after a redo; a change that keeps it
// shown keeps it focused.
TEST_F(BandedTableViewTest, ABookChangedOutOfTheFilterGivesTheFocusToItsNeighbour)
{
    view->sortBy(column(Field::Autore), SortOrder::Ascending);
    view->setFilter(where(Field::Lingua, FilterOperator::Equal, u"ITALIANO"_s));
    EXPECT_EQ(shown(), (Strings {"EPSILON", "ALFA", "GAMMA"}));
    startJournal();

    editBook("ALFA", Field::Formato, u"E-BOOK"_s);
    EXPECT_EQ(view->focusedBook(), bookNamed("ALFA"));

    editBook("ALFA", Field::Lingua, u"INGLESE"_s);
    EXPECT_EQ(shown(), (Strings {"EPSILON", "GAMMA"}));
    EXPECT_EQ(table.currentRow(), bookNamed("GAMMA"));
    table.moveToRow(bookNamed("ALFA")); // the dialog returns to the book it edited
    EXPECT_EQ(table.currentRow(), bookNamed("GAMMA"));
    EXPECT_EQ(view->focusedBook(), bookNamed("GAMMA"));

    dm.journal().undo();
    EXPECT_EQ(view->focusedBook(), bookNamed("ALFA"));
    dm.journal().redo();
    EXPECT_EQ(view->focusedBook(), bookNamed("GAMMA"));

    // Once the user has moved on, the hidden book can be made current on
    // purpose again.
    table.moveToRow(bookNamed("EPSILON"));
    table.moveToRow(bookNamed("ALFA"));
    EXPECT_EQ(table.currentRow(), bookNamed("ALFA"));
}

// Footers never take the focus; the keys step over them.
TEST_F(BandedTableViewTest, FootersAreNotFocusable)
{
    view->groupBy(column(Field::Lingua));
    EXPECT_EQ(shown(),
        (Strings {"Lingua : FRANCESE", "/0", "Lingua : INGLESE", "/0", "Lingua : ITALIANO", "/0"}));
    view->setFocusedRow(2);
    view->setFocusedRow(3);
    EXPECT_EQ(view->focusedRow(), 2);
    EXPECT_EQ(view->focusableRow(3, +1), 4);
    EXPECT_EQ(view->focusableRow(3, -1), 2);
    EXPECT_EQ(view->focusableRow(5, +1), -1);
    EXPECT_EQ(view->parentRow(2), -1);
}

// --- Repeated values of a column

// Only the books whose author another book shares, sorted by author and
// grouped by nothing, on top of the filter; then every book again.
TEST_F(BandedTableViewTest, ShowsTheBooksOfRepeatedValuesSortedAndUngrouped)
{
    view->groupBy(column(Field::Lingua));
    view->setFilter(where(Field::Titolo, FilterOperator::NotEqual, u"GAMMA"_s));
    QSignalSpy filterChanged(view.get(), &BandedTableView::filterChanged);
    QSignalSpy reset(view.get(), &BandedTableView::shownBooksReset);

    view->showRepeatedValues(column(Field::Autore));
    EXPECT_TRUE(view->groupedColumns().empty());
    EXPECT_EQ(view->sortOrder(column(Field::Autore)), SortOrder::Ascending);
    // ROSSI's GAMMA is filtered out, but ROSSI is still the author of two
    // books: ALFA stays. VERDI's DELTA shares its author with no book.
    EXPECT_EQ(shown(), (Strings {"BETA", "EPSILON", "ALFA"}));
    EXPECT_EQ(view->repeatedValuesColumn(), column(Field::Autore));
    EXPECT_EQ(view->repeatedValuesText(), u"Valori ripetuti in \"Autore\""_s);
    EXPECT_EQ(filterChanged.count(), 1);
    EXPECT_EQ(reset.count(), 1);

    view->showAllValues();
    EXPECT_EQ(shown(), (Strings {"BETA", "EPSILON", "ALFA", "DELTA"}));
    EXPECT_EQ(view->repeatedValuesColumn(), -1);
    EXPECT_TRUE(view->repeatedValuesText().isEmpty());
    EXPECT_EQ(filterChanged.count(), 2);
}

// Each kind of column compares its values as the duplicate notice does, and
// a blank value is no one's repeat.
TEST_F(BandedTableViewTest, RepeatedValuesCompareByTheirKind)
{
    table.close();
    table.open();
    const struct
    {
        const char* title;
        const char* code;
        const char* author;
        const char* price;
    } catalogue[] = {
        {"A", "0-306-40615-2", "Rossi", "10"},
        {"B", "9780306406157", "R\xC3\x92SSI", "10,001"},
        {"C", "", "", "10,01"},
        {"D", "", "", ""},
        {"E", "x-1", "VERDI", ""},
        {"F", "X1", "BIANCHI", "10,01"},
    };
    for (const auto& book : catalogue) {
        addBook({{Field::Titolo, QString::fromLatin1(book.title)},
            {Field::Barcode, QString::fromLatin1(book.code)},
            {Field::Autore, QString::fromUtf8(book.author)},
            {Field::Prezzo, QString::fromLatin1(book.price)}});
    }
    GridColumn code;
    code.field = Field::Barcode;
    code.caption = u"Codice"_s;
    code.position = 5;
    view->layout().addColumn(code);
    const struct
    {
        Field field;
        Strings shown;
    } cases[] = {
        {Field::Barcode, {"E", "F", "A", "B"}},
        {Field::Autore, {"A", "B"}},
        {Field::Prezzo, {"A", "B", "C", "F"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fieldDef(c.field).nameString().toStdString());
        view->showRepeatedValues(column(c.field));
        Strings titles = shown();
        std::sort(titles.begin(), titles.end());
        Strings expected = c.shown;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(titles, expected);
    }
}

// Stores, changes and deletions keep the repeated values shown as a fresh
// view shows them: a book joins when another takes its value and leaves
// when it is left alone with it; the signals of the shown books keep a count
// of them right. With a search on top, a book that joins or leaves the
// repeated ones joins or leaves the books searched too.
TEST_F(BandedTableViewTest, RepeatedValuesFollowEveryChange)
{
    for (const QString& search : {QString(), u"t1"_s})
        repeatedValuesFollowEveryChange(search);
}

void BandedTableViewTest::repeatedValuesFollowEveryChange(const QString& search)
{
    SCOPED_TRACE(search.toStdString());
    const char* authors[] = {"ROSSI", "BIANCHI", "VERDI", "NERI", "GIALLI", "BRUNI"};
    auto configure = [&](BandedTableView& v) {
        if (&v != view.get()) {
            const int band = v.layout().addBand({QString(), 600, false});
            for (const GridColumn& c : view->layout().columns()) {
                GridColumn copy = c;
                copy.band = band;
                v.layout().addColumn(copy);
            }
        }
        v.setFilter(where(Field::Lingua, FilterOperator::NotEqual, u"INGLESE"_s));
        v.showRepeatedValues(column(Field::Autore));
        v.setSearch(search);
    };
    configure(*view);
    int counted = 0;
    QObject counting;
    QObject::connect(view.get(), &BandedTableView::shownBookAdded, &counting, [&] { ++counted; });
    QObject::connect(view.get(), &BandedTableView::shownBookLeaving, &counting, [&] { --counted; });
    QObject::connect(view.get(), &BandedTableView::shownBooksReset, &counting,
        [&] { counted = view->dataRowCount(); });
    counted = view->dataRowCount();
    uint32_t seed = 5;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % uint32_t(n));
    };
    for (int step = 0; step < 150; ++step) {
        const int action = next(3);
        if (action == 0 || table.recordCount() < 3) {
            addBook({{Field::Titolo, u"T%1"_s.arg(next(50))},
                {Field::Autore, QString::fromLatin1(authors[next(6)])},
                {Field::Lingua, next(4) == 0 ? u"INGLESE"_s : u"ITALIANO"_s}});
        } else if (action == 1) {
            table.moveTo(next(table.recordCount()));
            table.edit();
            if (next(2) == 0)
                table.setText(Field::Autore, QString::fromLatin1(authors[next(6)]));
            else
                table.setText(Field::Titolo, u"T%1"_s.arg(next(50)));
            table.post();
        } else {
            table.moveTo(next(table.recordCount()));
            table.remove();
        }
        BandedTableView fresh(table);
        configure(fresh);
        ASSERT_NO_FATAL_FAILURE(expectSameRows(fresh, step));
        ASSERT_EQ(counted, view->dataRowCount()) << "step " << step;
    }
    // The books the search looked through followed the changes as well.
    view->setSearch(QString());
    BandedTableView fresh(table);
    configure(fresh);
    fresh.setSearch(QString());
    expectSameRows(fresh, -1);
}

void BandedTableViewTest::expectSameRows(const BandedTableView& fresh, int step)
{
    ASSERT_EQ(view->rowCount(), fresh.rowCount()) << "step " << step;
    for (int i = 0; i < fresh.rowCount(); ++i)
        ASSERT_EQ(view->row(i).row, fresh.row(i).row) << "step " << step << " row " << i;
}

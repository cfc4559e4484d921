/*
 * Tests the grid's accessibility layer through QAccessible. init() builds a four-book catalogue
 * table, a two-band view grouped by language and sorted by title, and a shown grid. It then
 * installs a ListeningAccessibility that records each event the grid tells instead of passing it
 * on. Each test reads the grid's table interface, cells, headers and states, drives the grid by
 * key clicks or view calls, and checks both what the interfaces report and which events the
 * listener recorded. Children are numbered with the column headers first and then each row's
 * cells, so with four columns cell (row, c) is child (row + 1) * 4 + c.
 */
#include "components/grid/bandedgrid.h"
#include "components/grid/bandedgridaccessible.h"
#include "components/grid/bandedtableview.h"
#include "components/grid/gridfilterbar.h"
#include "components/grid/gridsummaries.h"
#include "components/platform/platformfonts.h"
#include "components/texts/componenttexts.h"
#include "data/catalogtable.h"
#include "testenvironment.h"

#include <QAccessible>
#include <QScrollBar>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// What assistive technology was told, as it stood when it was told.
struct ToldEvent
{
    // The kind of event; the tests filter the record on Focus and TableModelChanged.
    QAccessible::Event type;
    // The child index the event named; for a focused cell in row 8 of four columns this is (8 + 1)
    // * 4 = 36.
    int child;
    // Filled only for Focus events, read at the moment of telling so later changes to the cell do
    // not alter the record.
    QString name;
    bool focused;
    // Meaningful only for TableModelChanged events; every other kind keeps the ModelReset value
    // set in tell().
    QAccessibleTableModelChangeEvent::ModelChangeType change;
};

// Stands in for an assistive technology. Offscreen, Qt has no platform
// accessibility to turn on, and QAccessible::updateAccessibility() passes
// nothing on, not even to an update handler.
class ListeningAccessibility : public BandedGridAccessibility
{
public:
    using BandedGridAccessibility::BandedGridAccessibility;

    // Returned by isListened(); a test sets it false to check that the grid then tells nothing at
    // all.
    bool listening = true;
    // Every event in the order told; tests clear it just before the action they check, so only
    // that action's events remain.
    std::vector<ToldEvent> told;

    // Returns copies of the recorded events of one kind in their original order, so front() is the
    // first told and back() the last.
    std::vector<ToldEvent> toldOf(QAccessible::Event type) const
    {
        std::vector<ToldEvent> found;
        std::copy_if(told.begin(), told.end(), std::back_inserter(found),
            [type](const ToldEvent& event) { return event.type == type; });
        return found;
    }

protected:
    // Overrides the grid's check of whether anything listens, letting a test switch listening off
    // without a platform.
    bool isListened() const override { return listening; }

    // Records the event instead of passing it on; name and focus are read now, because by the time
    // a test looks the focus may have moved.
    void tell(QAccessibleEvent& event) override
    {
        // Name, focus and change type start as empty, false and ModelReset, and are overwritten
        // only for the kinds that carry them.
        ToldEvent recorded {event.type(), event.child(), QString(), false,
            QAccessibleTableModelChangeEvent::ModelReset};
        if (event.type() == QAccessible::TableModelChanged)
            recorded.change
                = static_cast<QAccessibleTableModelChangeEvent&>(event).modelChangeType();
        if (event.type() == QAccessible::Focus) {
            // A Focus event without an interface is still recorded, with an empty name and not
            // focused.
            if (QAccessibleInterface* target = event.accessibleInterface()) {
                recorded.name = target->text(QAccessible::Name);
                recorded.focused = target->state().focused;
            }
        }
        told.push_back(recorded);
    }
};

// A null interface reads as "(none)", so comparing a missing cell against an expected text fails
// with a readable value instead of dereferencing null.
QString nameOf(QAccessibleInterface* iface)
{
    return iface ? iface->text(QAccessible::Name) : u"(none)"_s;
}

} // namespace

// The grid read through QAccessible as a screen reader reads it: four books
// in three languages, grouped by "Lingua", sorted by title, all groups open.
//
//   0  Lingua : FRANCESE        5  (footer)
//   1    DELTA                  6  Lingua : ITALIANO
//   2  (footer)                 7    ALFA
//   3  Lingua : INGLESE         8    GAMMA
//   4    BETA                   9  (footer)
class BandedGridAccessibleTest : public QObject
{
    Q_OBJECT

private:
    // Built first and reset last in cleanup(), since the view is made from it and the grid from
    // the view.
    std::unique_ptr<CatalogueTable> table;
    std::unique_ptr<BandedTableView> view;
    std::unique_ptr<BandedGrid> grid;
    // Set at the end of init(), after the grid is shown, so nothing told during setup is recorded.
    ListeningAccessibility* listener = nullptr; // owned by the grid

    // Given to ALFA only; longer than its 300-pixel column, so a test can check that the cell is
    // cut on screen yet read whole.
    static inline const QString longNote = u"Una nota lunga, molto più lunga della sua colonna, "
                                           u"che la griglia mostra tagliata"_s;

    // An index in the view's layout, not in the accessible table, which leaves out the grouped-by
    // column.
    int column(Field field) const { return view->layout().columnOf(field); }
    QAccessibleInterface* gridInterface() const
    {
        return QAccessible::queryAccessibleInterface(grid.get());
    }
    QAccessibleTableInterface* tableInterface() const { return gridInterface()->tableInterface(); }
    // Counted in shown rows and accessible columns, so (0, 0) is the first group row's strip.
    QAccessibleInterface* cell(int row, int column) const
    {
        return tableInterface()->cellAt(row, column);
    }
    // Collects one row's cell names in accessible column order; empty or hidden cells compare
    // equal to a null QString.
    QStringList rowTexts(int row) const
    {
        QStringList texts;
        for (int c = 0; c < tableInterface()->columnCount(); ++c)
            texts << nameOf(cell(row, c));
        return texts;
    }
    // Appends a column at the end of its band line: position is the count already there, so the
    // calling order sets the left-to-right order in each line.
    void addColumn(Field field, const char* caption, int band, int row, int width)
    {
        GridColumn c;
        c.field = field;
        c.caption = QString::fromLatin1(caption);
        c.band = band;
        c.row = row;
        c.position = int(view->layout().rowColumns(band, row).size());
        c.width = width;
        view->layout().addColumn(c);
    }

private slots:
    void initTestCase()
    {
        // Done once before init() makes any widget, so the rectangles and text widths the tests
        // measure come from the same setup.
        TestEnvironment::pin();
        installFontSubstitutions();
    }

    void init()
    {
        // Italian regional settings give the comma decimals the tests read, such as 9,00 and
        // 12,50.
        table = std::make_unique<CatalogueTable>(RegionalSettings::italian());
        table->open();
        const struct
        {
            const char* title;
            const char* author;
            const char* language;
            const char* price;
        } books[] = {{"ALFA", "ROSSI", "ITALIANO", ""}, {"BETA", "BIANCHI", "INGLESE", "9"},
            {"GAMMA", "ROSSI", "ITALIANO", "12,5"}, {"DELTA", "VERDI", "FRANCESE", ""}};
        // Each book is appended, filled and posted on its own; an empty price leaves the book
        // without an amount, which its cell reads as empty.
        for (const auto& book : books) {
            table->append();
            table->setText(Field::Titolo, QString::fromLatin1(book.title));
            table->setText(Field::Autore, QString::fromLatin1(book.author));
            table->setText(Field::Lingua, QString::fromLatin1(book.language));
            table->setText(Field::Prezzo, QString::fromLatin1(book.price));
            // Compared as text through string_view, not as pointers.
            if (book.title == std::string_view("ALFA"))
                table->setText(Field::Note, longNote);
            table->post();
        }
        table->first();
        view = std::make_unique<BandedTableView>(*table);
        // Two bands of two lines each: the table's columns are the first
        // line's, left to right across the bands, then the second line's.
        const int fixed = view->layout().addBand({QString(), 200, true});
        const int scrolling = view->layout().addBand({u"Dati"_s, 300, false});
        addColumn(Field::Titolo, "Titolo", fixed, 0, 200);
        addColumn(Field::Autore, "Autore", fixed, 1, 200);
        // Lingua and Prezzo share the scrolling band's first line and note fills its second;
        // note's caption is empty, so its header reads the field's name.
        addColumn(Field::Lingua, "Lingua", scrolling, 0, 100);
        addColumn(Field::Prezzo, "Prezzo", scrolling, 0, 100);
        addColumn(Field::Note, "", scrolling, 1, 300);
        // Grouping takes Lingua out of the accessible columns, leaving Titolo and Prezzo from the
        // first lines and Autore and note from the second.
        view->groupBy(column(Field::Lingua));
        view->sortBy(column(Field::Titolo), SortOrder::Ascending);
        // With every group open the table has the ten rows drawn above the class: three group
        // rows, four books and three footers.
        view->expandAll();
        grid = std::make_unique<BandedGrid>(*view);
        grid->resize(700, 500);
        grid->show();
        // Waiting for exposure gives cells real screen rectangles before any test measures them.
        QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
        grid->setFocus();
        listener = new ListeningAccessibility(*grid);
    }

    void cleanup()
    {
        // Reset in reverse order of building: the grid refers to the view and the view to the
        // table.
        grid.reset();
        view.reset();
        table.reset();
    }

    void theGridIsATableOfItsShownRowsAndColumns()
    {
        QAccessibleInterface* iface = gridInterface();
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Table);
        QAccessibleTableInterface* cells = iface->tableInterface();
        QVERIFY(cells);
        QCOMPARE(cells->rowCount(), 10);
        // "Lingua" is grouped by and leaves the headers; "note" has no
        // caption and shows its field's name.
        const QStringList captions {u"Titolo"_s, u"Prezzo"_s, u"Autore"_s, u"note"_s};
        QCOMPARE(cells->columnCount(), int(captions.size()));
        // One header row plus ten table rows, four children each: 11 * 4 = 44.
        QCOMPARE(iface->childCount(), (10 + 1) * 4);
        for (int c = 0; c < cells->columnCount(); ++c) {
            QCOMPARE(cells->columnDescription(c), captions[c]);
            QAccessibleInterface* header = iface->child(c);
            QCOMPARE(header->role(), QAccessible::ColumnHeader);
            QCOMPARE(nameOf(header), captions[c]);
            // Headers take child indices 0 to 3, before any cell.
            QCOMPARE(iface->indexOfChild(header), c);
            QCOMPARE(header->parent(), iface);
            // Every cell names its header, group rows' cells too.
            for (const int row : {0, 1, 9}) {
                const QList<QAccessibleInterface*> headers
                    = cell(row, c)->tableCellInterface()->columnHeaderCells();
                QCOMPARE(headers, QList<QAccessibleInterface*> {header});
            }
        }
        // A row or column past the end gives null instead of a cell.
        QCOMPARE(cells->cellAt(10, 0), nullptr);
        QCOMPARE(cells->cellAt(0, 4), nullptr);
    }

    void cellsReadTheTextsTheGridShows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("texts");
        const QString none;
        QTest::newRow("group row") << 0 << QStringList {u"Lingua : FRANCESE"_s, none, none, none};
        QTest::newRow("book without a price")
            << 1 << QStringList {u"DELTA"_s, none, u"VERDI"_s, none};
        // With no summary kinds set, a footer's cells read empty.
        QTest::newRow("group footer") << 2 << QStringList {none, none, none, none};
        QTest::newRow("book with an amount")
            << 4 << QStringList {u"BETA"_s, u"9,00"_s, u"BIANCHI"_s, none};
        QTest::newRow("group row of ITALIANO")
            << 6 << QStringList {u"Lingua : ITALIANO"_s, none, none, none};
        QTest::newRow("book with a note too long for its cell")
            << 7 << QStringList {u"ALFA"_s, none, u"ROSSI"_s, longNote};
        QTest::newRow("last book") << 8 << QStringList {u"GAMMA"_s, u"12,50"_s, u"ROSSI"_s, none};
    }

    void cellsReadTheTextsTheGridShows()
    {
        QFETCH(int, row);
        QFETCH(QStringList, texts);
        QCOMPARE(rowTexts(row), texts);
        for (int c = 0; c < texts.size(); ++c) {
            QAccessibleInterface* iface = cell(row, c);
            QCOMPARE(iface->role(), QAccessible::Cell);
            QCOMPARE(iface->tableCellInterface()->rowIndex(), row);
            QCOMPARE(iface->tableCellInterface()->columnIndex(), c);
            // Cell (row, c) comes after the header row and all earlier rows: for row 4, column 1
            // that is (4 + 1) * 4 + 1 = 21.
            QCOMPARE(gridInterface()->indexOfChild(iface), (row + 1) * 4 + c);
            QCOMPARE(gridInterface()->child((row + 1) * 4 + c), iface);
        }
    }

    // A footer cell reads its summary with its kind and column; the grid's
    // footer, while shown, is the table's last row, where it is painted.
    void footerCellsReadTheirSummaryWithItsKind()
    {
        // The Italian texts of the kinds, as the program registers them.
        componentTexts().add(u"Count", u"Conteggio");
        componentTexts().add(u"Sum", u"Somma");
        componentTexts().add(u"Max", u"Massimo");
        GridSummaries& summaries = view->summaries();
        // Group footers count titles and sum prices; the grid footer takes the largest price.
        summaries.setKind(SummaryPlace::GroupFooters, column(Field::Titolo), SummaryKind::Count);
        summaries.setKind(SummaryPlace::GroupFooters, column(Field::Prezzo), SummaryKind::Sum);
        summaries.setKind(SummaryPlace::GridFooter, column(Field::Prezzo), SummaryKind::Max);
        const QString none;
        // FRANCESE's footer: one book, DELTA, whose empty price sums to 0,00.
        QCOMPARE(rowTexts(2),
            (QStringList {u"Conteggio Titolo: 1"_s, u"Somma Prezzo: 0,00"_s, none, none}));
        // ITALIANO's footer: ALFA with no price and GAMMA at 12,50, so the count is 2 and the sum
        // 12,50.
        QCOMPARE(rowTexts(9),
            (QStringList {u"Conteggio Titolo: 2"_s, u"Somma Prezzo: 12,50"_s, none, none}));
        // The grid footer is not shown yet, so the row count stays at ten.
        QCOMPARE(tableInterface()->rowCount(), 10);

        view->setGridFooterShown(true);
        // Showing it adds an eleventh row, index 10, after every group's rows.
        QCOMPARE(tableInterface()->rowCount(), 11);
        QCOMPARE(rowTexts(10), (QStringList {none, u"Massimo Prezzo: 12,50"_s, none, none}));
        QAccessibleInterface* price = cell(10, 1);
        // A footer cell holds no book, so it cannot be selected.
        QVERIFY(!price->state().selectable);
        QVERIFY(!price->state().offscreen);
        const QRect rect = price->rect();
        // The footer's top is the viewport's rowsBottom mapped to screen coordinates, matching
        // where it is painted.
        QCOMPARE(rect.top(), grid->viewport()->mapToGlobal(QPoint(0, grid->rowsBottom())).y());
        QCOMPARE(gridInterface()->childAt(rect.center().x(), rect.center().y()), price);
    }

    // A group row is one strip: its first cell reads it and opens and
    // closes with it; the others are not shown, so it is read once.
    void aGroupRowIsReadOnceAndTellsWhetherItIsOpen()
    {
        QAccessibleInterface* group = cell(6, 0);
        QCOMPARE(nameOf(group), u"Lingua : ITALIANO"_s);
        QVERIFY(group->state().expandable);
        QVERIFY(group->state().expanded);
        QVERIFY(!group->state().collapsed);
        QVERIFY(!group->state().invisible);
        QVERIFY(!group->rect().isEmpty());
        // Columns 1 to 3 of the group row are invisible and have no area, so a reader meets the
        // row's text only in column 0.
        for (int c = 1; c < 4; ++c) {
            QVERIFY(cell(6, c)->state().invisible);
            QVERIFY(cell(6, c)->rect().isEmpty());
        }

        // The group row is focused first, because Left acts on the focused row.
        view->setFocusedRow(6);
        listener->told.clear();
        // Left closes ITALIANO, dropping ALFA and GAMMA: 10 - 2 = 8 rows.
        QTest::keyClick(grid.get(), Qt::Key_Left);
        QCOMPARE(tableInterface()->rowCount(), 8);
        group = cell(6, 0);
        QCOMPARE(nameOf(group), u"Lingua : ITALIANO"_s);
        QVERIFY(group->state().collapsed);
        QVERIFY(!group->state().expanded);
        // Row 7 is now ITALIANO's footer, which reads empty without summaries.
        QCOMPARE(nameOf(cell(7, 0)), QString()); // the footer follows
        const std::vector<ToldEvent> changes = listener->toldOf(QAccessible::TableModelChanged);
        QVERIFY(!changes.empty());
        // Closing a group is told as a reset of the whole table.
        QCOMPARE(changes.front().change, QAccessibleTableModelChangeEvent::ModelReset);
    }

    void theFocusedRowIsTheFocusedCellAndTheSelectedBook_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("aBook");
        // Rows with a book are selected when focused; group rows hold no book, so moving onto one
        // selects nothing.
        QTest::newRow("Down to a book") << 7 << int(Qt::Key_Down) << 8 << u"GAMMA"_s << true;
        QTest::newRow("Up to a group row")
            << 7 << int(Qt::Key_Up) << 6 << u"Lingua : ITALIANO"_s << false;
        QTest::newRow("Home to the first group row")
            << 4 << int(Qt::Key_Home) << 0 << u"Lingua : FRANCESE"_s << false;
        QTest::newRow("Down from a group row to its book")
            << 3 << int(Qt::Key_Down) << 4 << u"BETA"_s << true;
    }

    void theFocusedRowIsTheFocusedCellAndTheSelectedBook()
    {
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, to);
        QFETCH(QString, name);
        QFETCH(bool, aBook);
        view->setFocusedRow(from);
        QAccessibleInterface* before = cell(from, 0);
        listener->told.clear();

        QTest::keyClick(grid.get(), Qt::Key(key));

        QAccessibleInterface* focused = gridInterface()->focusChild();
        QCOMPARE(nameOf(focused), name);
        QCOMPARE(focused, cell(to, 0));
        QVERIFY(focused->state().focused);
        QVERIFY(!before->state().focused);
        // Only the row's first cell takes the focus, while selection covers every cell of a book's
        // row.
        QVERIFY(!cell(to, 1)->state().focused);
        QCOMPARE(focused->state().selected, aBook);
        QCOMPARE(cell(to, 2)->state().selected, aBook);
        QCOMPARE(cell(to, 2)->tableCellInterface()->isSelected(), aBook);
        QVERIFY(!before->state().selected);
        QCOMPARE(tableInterface()->selectedRows(), aBook ? QList<int> {to} : QList<int> {});
        // A book's row selects all four of its cells; a group row selects none.
        QCOMPARE(tableInterface()->selectedCellCount(), aBook ? 4 : 0);

        // The move is told once, as the focus on the row's first cell.
        const std::vector<ToldEvent> focus = listener->toldOf(QAccessible::Focus);
        QCOMPARE(focus.size(), std::size_t(1));
        // The focus event names the row's first cell as a child: for row 8, (8 + 1) * 4 = 36.
        QCOMPARE(focus.front().child, (to + 1) * 4);
        QCOMPARE(focus.front().name, name);
        QVERIFY(focus.front().focused);
    }

    void takingTheKeyboardFocusTellsTheFocusedCell()
    {
        view->setFocusedRow(4);
        // After clearing, no cell is focused and there is no focus child, though the view still
        // keeps row 4 as its focused row.
        grid->clearFocus();
        QVERIFY(!cell(4, 0)->state().focused);
        QCOMPARE(gridInterface()->focusChild(), nullptr);
        listener->told.clear();
        grid->setFocus(Qt::TabFocusReason);
        // Polled while events run, since the focus-in reaches the grid through the event loop.
        QTRY_VERIFY(!listener->toldOf(QAccessible::Focus).empty());
        const std::vector<ToldEvent> focus = listener->toldOf(QAccessible::Focus);
        QCOMPARE(focus.back().name, u"BETA"_s);
        // Row 4 is BETA, whose first cell is child (4 + 1) * 4 = 20.
        QCOMPARE(focus.back().child, 5 * 4);
    }

    void nothingIsToldWhileNoAssistiveTechnologyListens()
    {
        listener->listening = false;
        // Moving, closing a group, regrouping and refocusing each tell something in the other
        // tests; here none may be recorded.
        QTest::keyClick(grid.get(), Qt::Key_Down);
        view->setExpanded(view->row(6).group, false);
        view->groupBy(column(Field::Autore));
        grid->clearFocus();
        grid->setFocus();
        // Lets any queued telling run before the count is checked.
        QCoreApplication::processEvents();
        QCOMPARE(listener->told.size(), std::size_t(0));
    }

    // Cells are made when asked for and kept while the rows stay as they
    // are; a change of the rows, which Qt passes on to the table, drops them.
    void cellsAreKeptUntilTheRowsChange()
    {
        QAccessibleInterface* first = cell(1, 0);
        // Asking twice for the same cell gives the same interface.
        QCOMPARE(cell(1, 0), first);
        const QAccessible::Id id = QAccessible::uniqueId(first);
        // A focus move changes no rows, so the cell keeps its id and no model change is told.
        QTest::keyClick(grid.get(), Qt::Key_Down);
        QCOMPARE(QAccessible::uniqueId(cell(1, 0)), id);
        QVERIFY(listener->toldOf(QAccessible::TableModelChanged).empty());

        // Reversing the sort is told once, as a reset.
        view->sortBy(column(Field::Titolo), SortOrder::Descending);
        const std::vector<ToldEvent> changes = listener->toldOf(QAccessible::TableModelChanged);
        QCOMPARE(changes.size(), std::size_t(1));
        QCOMPARE(changes.front().change, QAccessibleTableModelChangeEvent::ModelReset);
        // Hands the reset to the table by hand, as Qt would with a told change; the table then
        // drops its cells, so the old id no longer resolves.
        QAccessibleTableModelChangeEvent reset(
            grid.get(), QAccessibleTableModelChangeEvent::ModelReset);
        tableInterface()->modelChange(&reset);
        QCOMPARE(QAccessible::accessibleInterface(id), nullptr);
        // Descending by title, ITALIANO's books come GAMMA then ALFA, in rows 7 and 8.
        QCOMPARE(nameOf(cell(7, 0)), u"GAMMA"_s);
        QCOMPARE(nameOf(cell(8, 0)), u"ALFA"_s);
    }

    // Widening a column changes no cell; grouping by another column takes it
    // out of the table.
    void columnsChangeOnlyWhenTheShownColumnsDo()
    {
        // Creates a cell first, so a change of columns would have something to drop.
        cell(1, 0);
        listener->told.clear();
        // Widening alone changes no shown column, so no model change is told.
        view->layout().resizeColumn(column(Field::Prezzo), 150);
        view->layoutEdited();
        QVERIFY(listener->toldOf(QAccessible::TableModelChanged).empty());

        // After grouping by Autore as well, three columns remain, with note last.
        view->groupBy(column(Field::Autore));
        QVERIFY(!listener->toldOf(QAccessible::TableModelChanged).empty());
        QCOMPARE(tableInterface()->columnCount(), 3);
        QCOMPARE(tableInterface()->columnDescription(2), u"note"_s);
    }

    void cellsStandWhereTheyArePainted()
    {
        QAccessibleInterface* iface = gridInterface();
        QAccessibleInterface* author = cell(1, 2);
        const QRect rect = author->rect();
        QVERIFY(!rect.isEmpty());
        // Cell rectangles are in screen coordinates and lie inside the grid's own rectangle.
        QVERIFY(iface->rect().contains(rect));
        QCOMPARE(iface->childAt(rect.center().x(), rect.center().y()), author);
        // The author stands under the title, in the row's second line.
        const QRect title = cell(1, 0)->rect();
        QCOMPARE(rect.left(), title.left());
        // The row's second line begins one pixel below the first line's bottom.
        QCOMPARE(rect.top(), title.bottom() + 1);

        QAccessibleInterface* header = iface->child(1);
        const QRect headerRect = header->rect();
        QVERIFY(!headerRect.isEmpty());
        QCOMPARE(iface->childAt(headerRect.center().x(), headerRect.center().y()), header);
        // A header lines up with its column's cells.
        QCOMPARE(headerRect.left(), cell(1, 1)->rect().left());

        QAccessibleInterface* group = cell(3, 0);
        // A group row's strip spans the row, so a point near its right edge, far past the first
        // column, still finds the first cell.
        QCOMPARE(iface->childAt(group->rect().right() - 2, group->rect().center().y()), group);

        // The long note is cut on screen, yet read whole.
        QVERIFY(grid->fontMetrics().horizontalAdvance(longNote) > cell(7, 3)->rect().width());
        QCOMPARE(nameOf(cell(7, 3)), longNote);
    }

    // Scrolled sideways, the scrolling band passes under the fixed one: the
    // part of a cell that shows is what a pointer finds.
    void aCellScrolledSidewaysPassesUnderTheFixedBand()
    {
        // Narrowed to 400 pixels, the grid has room to scroll sideways by 100.
        grid->resize(400, 500);
        grid->horizontalScrollBar()->setValue(100);
        QCOMPARE(grid->horizontalScrollBar()->value(), 100);
        const QRect title = cell(1, 0)->rect();
        const QRect price = cell(1, 1)->rect();
        QVERIFY(!price.isEmpty());
        // Scrolled, the price cell's hidden part lies under the fixed band, so its rectangle
        // begins just right of the title's.
        QCOMPARE(price.left(), title.right() + 1);
        QCOMPARE(gridInterface()->childAt(title.right() - 5, title.center().y()), cell(1, 0));
        QCOMPARE(gridInterface()->childAt(price.left() + 5, price.center().y()), cell(1, 1));
        const QRect header = gridInterface()->child(1)->rect();
        // The header scrolls with its column and is cut the same way.
        QCOMPARE(header.left(), price.left());
    }

    void rowsScrolledAwayAreOffScreen()
    {
        // Forty more ITALIANO books make the table taller than the 500-pixel grid.
        for (int i = 0; i < 40; ++i) {
            table->append();
            // Titles ZETA 00 to ZETA 39, padded to two digits so title order matches number order.
            table->setText(Field::Titolo, u"ZETA %1"_s.arg(i, 2, 10, QChar(u'0')));
            table->setText(Field::Lingua, u"ITALIANO"_s);
            table->post();
        }
        view->setFocusedRow(0);
        // The last row is ITALIANO's footer, so last - 1 is its last book, ZETA 39.
        const int last = tableInterface()->rowCount() - 1;
        QVERIFY(!cell(1, 0)->state().offscreen);
        // A row scrolled out of view is offscreen and has no area.
        QVERIFY(cell(last - 1, 0)->state().offscreen);
        QVERIFY(cell(last - 1, 0)->rect().isEmpty());
        // Ctrl+End scrolls to the end, swapping which rows are offscreen.
        QTest::keyClick(grid.get(), Qt::Key_End, Qt::ControlModifier);
        QVERIFY(cell(1, 0)->state().offscreen);
        QVERIFY(!cell(last - 1, 0)->state().offscreen);
        QCOMPARE(nameOf(cell(last - 1, 0)), u"ZETA 39"_s);
    }

    void selectingARowFocusesItsBook()
    {
        QAccessibleTableInterface* cells = tableInterface();
        // Selecting row 8 moves the view's focus and the table's current record to GAMMA.
        QVERIFY(cells->selectRow(8));
        QCOMPARE(view->focusedRow(), 8);
        QCOMPARE(table->displayText(Field::Titolo), u"GAMMA"_s);
        // Selecting a group row is refused.
        QVERIFY(!cells->selectRow(6)); // a group row holds no book
        // Unselecting is refused too, so row 8 stays the one selected row.
        QVERIFY(!cells->unselectRow(8));
        QCOMPARE(cells->selectedRows(), QList<int> {8});
    }

    void theFilterBarFollowsTheCells()
    {
        // A filter every book passes: the cells stay, the bar comes.
        FilterExpression everyBook;
        everyBook.root.items.push_back(
            FilterCondition {Field::Titolo, FilterOperator::NotBlank, {}});
        view->setFilter(everyBook);
        QVERIFY(grid->filterBar()->isVisible());
        QAccessibleInterface* iface = gridInterface();
        // The header row and each table row, times the columns; the bar comes after all of them.
        const int cells = (tableInterface()->rowCount() + 1) * tableInterface()->columnCount();
        QCOMPARE(iface->childCount(), cells + 1);
        QAccessibleInterface* bar = iface->child(cells);
        QVERIFY(bar);
        QCOMPARE(bar->object(), grid->filterBar());
        QCOMPARE(iface->indexOfChild(bar), cells);
        QCOMPARE(bar->parent(), iface);
        view->setFilter(FilterExpression());
        // Clearing the filter hides the bar, and the grid's children are the cells alone.
        QCOMPARE(iface->childCount(), cells);
    }
};

// Builds the main function, which runs every test slot with init() before and cleanup() after
// each.
QTEST_MAIN(BandedGridAccessibleTest)
#include "bandedgridaccessible_test.moc"

#include "components/filter/filterbuilderdialog.h"
#include "components/grid/bandedgrid.h"
#include "components/grid/bandedtableview.h"
#include "components/grid/gridfilter.h"
#include "components/grid/gridmenus.h"
#include "components/grid/gridsummaries.h"
#include "components/platform/platformfonts.h"
#include "components/texts/componenttexts.h"
#include "data/catalogtable.h"
#include "testenvironment.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QKeySequence>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolTip>

using namespace Qt::Literals::StringLiterals;

class BandedGridTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CatalogueTable> table;
    std::unique_ptr<BandedTableView> view;
    std::unique_ptr<BandedGrid> grid;

    int column(Field field) const { return view->layout().columnOf(field); }
    QString currentTitle() const { return table->displayText(Field::Titolo); }
    // The shown rows as they read: a group row's text, a book's title, "/0"
    // for the footer of a level-0 group.
    QStringList shownRows() const
    {
        QStringList rows;
        for (int i = 0; i < view->rowCount(); ++i) {
            const BandedTableView::Row row = view->row(i);
            switch (row.kind) {
            case BandedTableView::Row::Kind::Group:
                rows << view->groupText(row.group);
                break;
            case BandedTableView::Row::Kind::GroupFooter:
                rows << u"/%1"_s.arg(row.level);
                break;
            case BandedTableView::Row::Kind::Data:
                rows << table->displayText(row.row, Field::Titolo);
                break;
            }
        }
        return rows;
    }
    int rowNamed(const QString& name) const { return int(shownRows().indexOf(name)); }
    // A narrow "Prezzo" after the other columns.
    void addPriceColumn()
    {
        GridColumn price;
        price.field = Field::Prezzo;
        price.caption = u"Prezzo"_s;
        price.position = 3;
        price.width = 20;
        price.alignment = Qt::AlignRight;
        price.footerAlignment = Qt::AlignRight;
        view->layout().addColumn(price);
        view->layoutEdited();
    }
    QPoint headerCentre(Field field) const
    {
        return grid->gridGeometry().columnHeaderRect(column(field)).center() - QPoint(8, 0);
    }

private slots:
    void initTestCase()
    {
        TestEnvironment::pin();
        installFontSubstitutions();
    }

    void init()
    {
        table = std::make_unique<CatalogueTable>(RegionalSettings::italian());
        table->open();
        const char* books[][3] = {{"ALFA", "ROSSI", "ITALIANO"}, {"BETA", "BIANCHI", "INGLESE"},
            {"GAMMA", "ROSSI", "ITALIANO"}, {"DELTA", "VERDI", "FRANCESE"}};
        for (const auto& book : books) {
            table->append();
            table->setText(Field::Titolo, QString::fromLatin1(book[0]));
            table->setText(Field::Autore, QString::fromLatin1(book[1]));
            table->setText(Field::Lingua, QString::fromLatin1(book[2]));
            table->post();
        }
        table->first();
        view = std::make_unique<BandedTableView>(*table);
        const int band = view->layout().addBand({u"Libri"_s, 500, true});
        int position = 0;
        for (const auto& [field, caption] : {std::pair {Field::Titolo, "Titolo"},
                 {Field::Autore, "Autore"}, {Field::Lingua, "Lingua"}}) {
            GridColumn c;
            c.field = field;
            c.caption = QString::fromLatin1(caption);
            c.band = band;
            c.position = position++;
            c.width = 150;
            view->layout().addColumn(c);
        }
        grid = std::make_unique<BandedGrid>(*view);
        grid->resize(700, 400);
        grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
        grid->setFocus();
    }

    void cleanup()
    {
        grid.reset();
        view.reset();
        table.reset();
    }

    void keysMoveTheFocusAndTheCursor()
    {
        QCOMPARE(view->focusedRow(), 0);
        QTest::keyClick(grid.get(), Qt::Key_Down);
        QCOMPARE(currentTitle(), u"BETA"_s);
        QTest::keyClick(grid.get(), Qt::Key_End);
        QCOMPARE(currentTitle(), u"GAMMA"_s);
        QTest::keyClick(grid.get(), Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(currentTitle(), u"ALFA"_s);
        QTest::keyClick(grid.get(), Qt::Key_PageDown);
        QCOMPARE(currentTitle(), u"GAMMA"_s);
        QTest::keyClick(grid.get(), Qt::Key_Up);
        QCOMPARE(currentTitle(), u"DELTA"_s);
        // Insert does nothing.
        QTest::keyClick(grid.get(), Qt::Key_Insert);
        QCOMPARE(table->recordCount(), 4);
        QCOMPARE(table->state(), CatalogueTable::State::Browse);
    }

    void copiesTheFocusedRow()
    {
        table->moveTo(3);
        for (const auto& [key, modifiers] :
            {std::pair {Qt::Key_C, Qt::ControlModifier}, {Qt::Key_Insert, Qt::ControlModifier}}) {
            QGuiApplication::clipboard()->clear();
            QTest::keyClick(grid.get(), key, modifiers);
            QVERIFY2(QGuiApplication::clipboard()->text() == u"GAMMA\tROSSI\tITALIANO"_s,
                qPrintable(QKeySequence(key | modifiers).toString()));
        }
    }

    void leftAndRightCollapseAndExpandGroups()
    {
        view->groupBy(column(Field::Lingua));
        grid->setFocus();
        QCOMPARE(view->rowCount(), 6); // three collapsed groups with footers
        view->setFocusedRow(4); // the group of ITALIANO
        QTest::keyClick(grid.get(), Qt::Key_Right);
        QVERIFY(view->group(view->row(4).group).expanded);
        QCOMPARE(view->rowCount(), 8);
        QTest::keyClick(grid.get(), Qt::Key_Left);
        QVERIFY(!view->group(view->row(4).group).expanded);
    }

    // The keys in a grouped grid: the focus goes over books and group rows,
    // never onto a footer; group rows open and close as in a tree. Rows are
    // named as they read: "Lingua : INGLESE" for a group row, the title for a
    // book, "/0" for the footer of a level-0 group.
    void keysInAGroupedGrid_data()
    {
        QTest::addColumn<QStringList>("groupedBy"); // captions, outermost first
        QTest::addColumn<QStringList>("expanded");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QList<QKeyCombination>>("keys");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QStringList>("shown"); // empty: as at the start
        const QStringList lingua {u"Lingua"_s};
        const QStringList collapsed;
        const auto keys = [](std::initializer_list<QKeyCombination> list) {
            return QList<QKeyCombination>(list);
        };
        const QKeyCombination down(Qt::Key_Down), up(Qt::Key_Up), left(Qt::Key_Left),
            right(Qt::Key_Right), enter(Qt::Key_Return);
        // Groups by language: FRANCESE (DELTA), INGLESE (BETA), ITALIANO
        // (ALFA, GAMMA).
        QTest::newRow("Down from a collapsed group row skips its footer")
            << lingua << collapsed << u"Lingua : FRANCESE"_s << keys({down})
            << u"Lingua : INGLESE"_s << QStringList();
        QTest::newRow("Up from a group row skips the footer above")
            << lingua << collapsed << u"Lingua : ITALIANO"_s << keys({up}) << u"Lingua : INGLESE"_s
            << QStringList();
        QTest::newRow("Down from a group's last book goes to the next group row")
            << lingua << QStringList {u"Lingua : FRANCESE"_s} << u"DELTA"_s << keys({down})
            << u"Lingua : INGLESE"_s << QStringList();
        QTest::newRow("Up from a group row goes to the last book above")
            << lingua << QStringList {u"Lingua : FRANCESE"_s} << u"Lingua : INGLESE"_s << keys({up})
            << u"DELTA"_s << QStringList();
        QTest::newRow("Down on the last group row stays there")
            << lingua << collapsed << u"Lingua : ITALIANO"_s << keys({down, down})
            << u"Lingua : ITALIANO"_s << QStringList();
        QTest::newRow("Right expands a group row")
            << lingua << collapsed << u"Lingua : INGLESE"_s << keys({right})
            << u"Lingua : INGLESE"_s
            << QStringList {u"Lingua : FRANCESE"_s, u"/0"_s, u"Lingua : INGLESE"_s, u"BETA"_s,
                   u"/0"_s, u"Lingua : ITALIANO"_s, u"/0"_s};
        QTest::newRow("+ expands a group row")
            << lingua << collapsed << u"Lingua : INGLESE"_s << keys({Qt::Key_Plus})
            << u"Lingua : INGLESE"_s
            << QStringList {u"Lingua : FRANCESE"_s, u"/0"_s, u"Lingua : INGLESE"_s, u"BETA"_s,
                   u"/0"_s, u"Lingua : ITALIANO"_s, u"/0"_s};
        const QStringList allCollapsed {u"Lingua : FRANCESE"_s, u"/0"_s, u"Lingua : INGLESE"_s,
            u"/0"_s, u"Lingua : ITALIANO"_s, u"/0"_s};
        QTest::newRow("Left collapses a group row")
            << lingua << QStringList {u"Lingua : INGLESE"_s} << u"Lingua : INGLESE"_s
            << keys({left}) << u"Lingua : INGLESE"_s << allCollapsed;
        QTest::newRow("- collapses a group row")
            << lingua << QStringList {u"Lingua : INGLESE"_s} << u"Lingua : INGLESE"_s
            << keys({Qt::Key_Minus}) << u"Lingua : INGLESE"_s << allCollapsed;
        QTest::newRow("Enter toggles a group row")
            << lingua << collapsed << u"Lingua : ITALIANO"_s << keys({enter})
            << u"Lingua : ITALIANO"_s
            << QStringList {u"Lingua : FRANCESE"_s, u"/0"_s, u"Lingua : INGLESE"_s, u"/0"_s,
                   u"Lingua : ITALIANO"_s, u"ALFA"_s, u"GAMMA"_s, u"/0"_s};
        QTest::newRow("Enter twice leaves the group as it was")
            << lingua << collapsed << u"Lingua : ITALIANO"_s << keys({enter, enter})
            << u"Lingua : ITALIANO"_s << allCollapsed;
        QTest::newRow("Left on a book goes to its group row")
            << lingua << QStringList {u"Lingua : ITALIANO"_s} << u"GAMMA"_s << keys({left})
            << u"Lingua : ITALIANO"_s << QStringList();
        QTest::newRow("Right on an expanded group row goes to its first book")
            << lingua << QStringList {u"Lingua : ITALIANO"_s} << u"Lingua : ITALIANO"_s
            << keys({right}) << u"ALFA"_s << QStringList();
        QTest::newRow("Ctrl+End goes to the last group row, not to its footer")
            << lingua << collapsed << u"Lingua : FRANCESE"_s
            << keys({Qt::ControlModifier | Qt::Key_End}) << u"Lingua : ITALIANO"_s << QStringList();
        QTest::newRow("Ctrl+End goes to the last book of an expanded last group")
            << lingua << QStringList {u"Lingua : ITALIANO"_s} << u"Lingua : FRANCESE"_s
            << keys({Qt::ControlModifier | Qt::Key_End}) << u"GAMMA"_s << QStringList();
        QTest::newRow("Ctrl+Home goes to the first group row")
            << lingua << collapsed << u"Lingua : ITALIANO"_s
            << keys({Qt::ControlModifier | Qt::Key_Home}) << u"Lingua : FRANCESE"_s
            << QStringList();
        QTest::newRow("Page Down goes to the last group row, not to its footer")
            << lingua << collapsed << u"Lingua : FRANCESE"_s << keys({Qt::Key_PageDown})
            << u"Lingua : ITALIANO"_s << QStringList();
        QTest::newRow("Page Up goes to the first group row")
            << lingua << QStringList {u"Lingua : FRANCESE"_s} << u"Lingua : ITALIANO"_s
            << keys({Qt::Key_PageUp}) << u"Lingua : FRANCESE"_s << QStringList();
        // Nested: ITALIANO holds the authors ROSSI (ALFA, GAMMA).
        const QStringList nested {u"Lingua"_s, u"Autore"_s};
        QTest::newRow("Left on a collapsed inner group row goes to the outer one")
            << nested << QStringList {u"Lingua : ITALIANO"_s} << u"Autore : ROSSI"_s << keys({left})
            << u"Lingua : ITALIANO"_s << QStringList();
        QTest::newRow("Down from an inner group row skips both footers")
            << nested << QStringList {u"Lingua : INGLESE"_s} << u"Autore : BIANCHI"_s
            << keys({down}) << u"Lingua : ITALIANO"_s << QStringList();
        QTest::newRow("Left on a book of nested groups goes to the inner group row")
            << nested << QStringList {u"Lingua : ITALIANO"_s, u"Autore : ROSSI"_s} << u"ALFA"_s
            << keys({left}) << u"Autore : ROSSI"_s << QStringList();
    }

    void keysInAGroupedGrid()
    {
        QFETCH(QStringList, groupedBy);
        QFETCH(QStringList, expanded);
        QFETCH(QString, start);
        QFETCH(QList<QKeyCombination>, keys);
        QFETCH(QString, focus);
        QFETCH(QStringList, shown);
        for (const QString& caption : groupedBy) {
            for (const GridColumn& c : view->layout().columns()) {
                if (c.caption == caption)
                    view->groupBy(view->layout().columnOf(c.field));
            }
        }
        for (const QString& group : expanded)
            view->setExpanded(view->row(rowNamed(group)).group, true);
        const QStringList before = shownRows();
        QVERIFY2(rowNamed(start) >= 0, qPrintable(before.join(u", ")));
        view->setFocusedRow(rowNamed(start));
        grid->setFocus();
        for (const QKeyCombination key : keys)
            QTest::keyClick(grid.get(), key.key(), key.keyboardModifiers());
        QCOMPARE(shownRows().value(view->focusedRow()), focus);
        QCOMPARE(shownRows(), shown.isEmpty() ? before : shown);
    }

    // A footer takes no focus from a click either.
    void aClickOnAFooterLeavesTheFocus()
    {
        view->groupBy(column(Field::Lingua));
        view->setFocusedRow(rowNamed(u"Lingua : INGLESE"_s));
        const int footer = rowNamed(u"Lingua : INGLESE"_s) + 1;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
            QPoint(200, grid->rowTop(footer) + grid->rowHeight(footer) / 2));
        QCOMPARE(shownRows().value(view->focusedRow()), u"Lingua : INGLESE"_s);
    }

    void headerClicksSortAscendingThenDescending()
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, headerCentre(Field::Autore));
        QCOMPARE(view->sortOrder(column(Field::Autore)), SortOrder::Ascending);
        QCOMPARE(table->displayText(view->row(0).row, Field::Titolo), u"BETA"_s);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, headerCentre(Field::Autore));
        QCOMPARE(view->sortOrder(column(Field::Autore)), SortOrder::Descending);
        QCOMPARE(table->displayText(view->row(0).row, Field::Titolo), u"DELTA"_s);
        // The table keeps its own order.
        QCOMPARE(table->displayText(table->rowAt(0), Field::Titolo), u"ALFA"_s);
    }

    void draggingAHeaderIntoTheBoxGroupsAndBackUngroups()
    {
        QWidget* viewport = grid->viewport();
        const QPoint from = headerCentre(Field::Lingua);
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        QTest::mouseMove(viewport, from - QPoint(0, 30));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(from.x(), 10));
        QCOMPARE(view->groupedColumns(), std::vector<int> {column(Field::Lingua)});
        QVERIFY(grid->gridGeometry().columnHeaderRect(column(Field::Lingua)).isEmpty());

        const QPoint button(20, 14);
        QTest::mousePress(viewport, Qt::LeftButton, {}, button);
        QTest::mouseMove(viewport, button + QPoint(0, 40));
        QTest::mouseRelease(viewport, Qt::LeftButton, {},
            grid->gridGeometry().columnHeaderRect(column(Field::Titolo)).center());
        QVERIFY(view->groupedColumns().empty());
        QVERIFY(!grid->gridGeometry().columnHeaderRect(column(Field::Lingua)).isEmpty());
    }

    // While a header is dragged its image follows the mouse, and a mark
    // shows the gap it would land in: between headers, or in the group-by
    // box.
    void aDraggedHeaderShowsItsImageAndWhereItLands()
    {
        QWidget* viewport = grid->viewport();
        const QPoint from = headerCentre(Field::Lingua);
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        QVERIFY(grid->dragFeedback().image.isNull()); // not moved yet

        const QRect titolo = grid->gridGeometry().columnHeaderRect(column(Field::Titolo));
        const QPoint overTitoloLeftHalf = titolo.center() - QPoint(titolo.width() / 4, 0);
        QTest::mouseMove(viewport, overTitoloLeftHalf);
        BandedGrid::DragFeedback feedback = grid->dragFeedback();
        QVERIFY(!feedback.image.isNull());
        QCOMPARE(feedback.imageTopLeft
                + (from - grid->gridGeometry().columnHeaderRect(column(Field::Lingua)).topLeft()),
            overTitoloLeftHalf);
        QCOMPARE(feedback.mark.center().x(), titolo.left());
        QVERIFY(titolo.intersects(feedback.mark));

        const QPoint inTheBox(200, grid->gridGeometry().headerTop() / 2);
        QTest::mouseMove(viewport, inTheBox);
        feedback = grid->dragFeedback();
        QVERIFY(feedback.mark.bottom() < grid->gridGeometry().headerTop());
        QVERIFY(!feedback.mark.isEmpty());
        // Painted: the mark's colour stands in the gap.
        QCOMPARE(viewport->grab().toImage().pixelColor(feedback.mark.center()),
            grid->palette().color(QPalette::Highlight));

        QTest::mouseRelease(viewport, Qt::LeftButton, {}, inTheBox);
        QVERIFY(grid->dragFeedback().image.isNull());
        QCOMPARE(view->groupedColumns(), std::vector<int> {column(Field::Lingua)});
    }

    void doubleClickOnABookDoesNothing()
    {
        const QPoint secondBook(100, grid->rowTop(1) + 5);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, secondBook);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, secondBook);
        QCOMPARE(table->recordCount(), 4);
        QCOMPARE(table->state(), CatalogueTable::State::Browse);
        QCOMPARE(currentTitle(), u"BETA"_s);
        QVERIFY(!QApplication::activeModalWidget());
    }

    void aRowBroughtIntoViewShowsTheScreenThatSteppingReaches_data()
    {
        QTest::addColumn<bool>("grouped");
        QTest::addColumn<bool>("fromTheTop");
        QTest::addColumn<bool>("toTheEnd"); // else to a book two thirds of the way
        QTest::addColumn<int>("stepKey");
        const struct
        {
            const char* name;
            bool fromTheTop;
            bool toTheEnd;
            Qt::Key step;
        } moves[] = {
            {"Ctrl+End, Page Down", true, true, Qt::Key_PageDown},
            {"Ctrl+Home, Page Up", false, true, Qt::Key_PageUp},
            {"cursor down, Down", true, false, Qt::Key_Down},
            {"cursor up, Up", false, false, Qt::Key_Up},
        };
        for (const bool grouped : {false, true}) {
            for (const auto& move : moves) {
                QTest::addRow("%s, %s", grouped ? "groups" : "books", move.name)
                    << grouped << move.fromTheTop << move.toTheEnd << int(move.step);
            }
        }
    }

    // Rows of both heights (books, group rows) lie between the two places:
    // the jump computes the screen that stepping row by row or page by page
    // reaches.
    void aRowBroughtIntoViewShowsTheScreenThatSteppingReaches()
    {
        QFETCH(bool, grouped);
        QFETCH(bool, fromTheTop);
        QFETCH(bool, toTheEnd);
        QFETCH(int, stepKey);
        const char* languages[] = {"ITALIANO", "INGLESE", "FRANCESE", "TEDESCO", "SPAGNOLO"};
        for (int i = 0; i < 300; ++i) {
            table->append();
            table->setText(Field::Titolo, u"LIBRO %1"_s.arg(i, 3, 10, QChar(u'0')));
            table->setText(Field::Lingua, QString::fromLatin1(languages[i * 7 % 5]));
            table->post();
        }
        if (grouped) {
            view->groupBy(column(Field::Lingua));
            view->groupBy(column(Field::Autore));
            view->expandAll();
            view->setExpanded(view->row(1).group, false);
        }
        const int last = view->rowCount() - 1;
        // Footers take no focus: the end is the last book or group row.
        int target = fromTheTop ? view->focusableRow(last, -1) : 0;
        if (!toTheEnd) {
            target = fromTheTop ? last * 2 / 3 : last / 3;
            while (view->row(target).kind != BandedTableView::Row::Kind::Data)
                ++target;
        }
        const auto home = Qt::Key(fromTheTop ? Qt::Key_Home : Qt::Key_End);
        auto screen
            = [&] { return std::pair(grid->firstShownRow(), grid->viewport()->grab().toImage()); };

        QTest::keyClick(grid.get(), home, Qt::ControlModifier);
        if (toTheEnd)
            QTest::keyClick(
                grid.get(), fromTheTop ? Qt::Key_End : Qt::Key_Home, Qt::ControlModifier);
        else
            table->moveToRow(view->row(target).row); // a return to a remembered book
        QCOMPARE(view->focusedRow(), target);
        const auto jumped = screen();
        // Going down, the row and the footers that close after it end the
        // screen; going up, the row starts it.
        const int bottom = grid->viewport()->height();
        if (fromTheTop) {
            int end = target;
            while (end < last && !view->isFocusable(end + 1))
                ++end;
            QVERIFY(grid->rowTop(end) + grid->rowHeight(end) <= bottom);
            if (end < last)
                QVERIFY(grid->rowTop(end + 1) + grid->rowHeight(end + 1) > bottom);
        } else {
            QCOMPARE(grid->firstShownRow(), target);
        }

        QTest::keyClick(grid.get(), home, Qt::ControlModifier);
        for (int presses = 0; view->focusedRow() != target && presses <= last; ++presses)
            QTest::keyClick(grid.get(), Qt::Key(stepKey));
        QCOMPARE(view->focusedRow(), target);
        const auto stepped = screen();
        QCOMPARE(stepped.first, jumped.first);
        QVERIFY(stepped.second == jumped.second);
    }

    void aValueTooWideForItsCellIsMarked_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<bool>("number");
        QTest::addColumn<QString>("kept"); // what must stay of a text
        QTest::addColumn<bool>("cutOnTheLeft");
        QTest::newRow("amount") << u"1234567,89"_s << int(Qt::AlignRight) << true << QString()
                                << false;
        QTest::newRow("date") << u"07/09/2012"_s << int(Qt::AlignLeft) << true << QString()
                              << false;
        QTest::newRow("title, left-aligned") << u"IL NOME DELLA ROSA E ALTRI RACCONTI"_s
                                             << int(Qt::AlignLeft) << false << u"IL N"_s << false;
        QTest::newRow("text, right-aligned") << u"IL NOME DELLA ROSA E ALTRI RACCONTI"_s
                                             << int(Qt::AlignRight) << false << u"ONTI"_s << true;
    }

    // Never a different value: a number shows "#" across its cell, as
    // spreadsheets do, since its digits cut off would read as another
    // amount; a text is cut on the side the reader expects its
    // continuation, and the cut is marked.
    void aValueTooWideForItsCellIsMarked()
    {
        QFETCH(QString, text);
        QFETCH(int, alignment);
        QFETCH(bool, number);
        QFETCH(QString, kept);
        QFETCH(bool, cutOnTheLeft);
        const QFontMetrics metrics(QFont(u"DejaVu Sans Mono"_s, 9));
        const int width = metrics.horizontalAdvance(text) * 2 / 3;
        const auto overflow = number ? BandedGrid::Overflow::Hashes : BandedGrid::Overflow::Elide;
        const QString shown
            = BandedGrid::fittedText(text, metrics, width, Qt::Alignment(alignment), overflow);
        QVERIFY(metrics.horizontalAdvance(shown) <= width);
        if (number) {
            QCOMPARE(shown, QString(shown.size(), u'#'));
            QVERIFY(width - metrics.horizontalAdvance(shown) < metrics.horizontalAdvance(u'#'));
        } else {
            const QString visible = cutOnTheLeft ? shown.mid(1) : shown.chopped(1);
            QCOMPARE(cutOnTheLeft ? shown.front() : shown.back(), QChar(0x2026));
            QVERIFY(cutOnTheLeft ? text.endsWith(visible) : text.startsWith(visible));
            QVERIFY(visible.contains(kept));
        }
        QCOMPARE(BandedGrid::fittedText(text, metrics, metrics.horizontalAdvance(text),
                     Qt::Alignment(alignment), overflow),
            text);
    }

    void aCutCellShowsItsWholeTextOnHover_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("title cut")
            << int(Field::Titolo) << u"UN TITOLO MOLTO LUNGO CHE NON STA NELLA SUA COLONNA"_s;
        QTest::newRow("amount shown as #") << int(Field::Prezzo) << u"1234567,89"_s;
    }

    // Hovering a cell whose value does not fit shows the whole value.
    void aCutCellShowsItsWholeTextOnHover()
    {
        QFETCH(int, field);
        QFETCH(QString, text);
        addPriceColumn();
        table->moveTo(0);
        table->edit();
        table->setText(Field(field), text);
        table->post();
        const int row = view->focusedRow();
        const QRect cell
            = grid->gridGeometry().cellRect(column(Field(field)), grid->rowTop(row), 0);
        auto hover = [&](QPoint at) {
            QHelpEvent help(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
            QApplication::sendEvent(grid->viewport(), &help);
        };
        hover(cell.center());
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), text);
        const QRect author
            = grid->gridGeometry().cellRect(column(Field::Autore), grid->rowTop(row), 0);
        hover(author.center());
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    void headersLineUpWithTheCellsBelowThem_data()
    {
        QTest::addColumn<int>("groupings");
        QTest::newRow("not grouped") << 0;
        QTest::newRow("grouped once") << 1;
        QTest::newRow("grouped twice") << 2;
    }

    void headersLineUpWithTheCellsBelowThem()
    {
        QFETCH(int, groupings);
        const Field groupedBy[] = {Field::Lingua, Field::Autore};
        for (int k = 0; k < groupings; ++k)
            view->groupBy(column(groupedBy[k]));
        view->expandAll();
        int book = 0;
        while (view->row(book).kind != BandedTableView::Row::Kind::Data)
            ++book;
        const GridGeometry geometry = grid->gridGeometry();
        for (const GridColumn& c : view->layout().columns()) {
            const int index = view->layout().columnOf(c.field);
            if (view->layout().isGrouped(index))
                continue;
            const QRect header = geometry.columnHeaderRect(index);
            const QRect cell = geometry.cellRect(index, grid->rowTop(book), view->row(book).level);
            QCOMPARE(header.left(), cell.left());
            QCOMPARE(header.width(), cell.width());
        }
    }

    // The menu entry showing a component text, in a menu or its submenus.
    static QAction* entry(QMenu* menu, QStringView english)
    {
        const QString text = componentText(english);
        for (QAction* action : menu->actions()) {
            if (action->text() == text)
                return action;
            if (action->menu()) {
                if (QAction* inner = entry(action->menu(), english))
                    return inner;
            }
        }
        return nullptr;
    }

    QMenu* openPopup() const { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

    void closePopups()
    {
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }

    // Each entry of the header's menu does what it says on the column the
    // menu was opened for; those the user may not use are disabled.
    void eachHeaderMenuEntryDoesWhatItSays_data()
    {
        QTest::addColumn<QString>("english");
        QTest::addColumn<bool>("onAGroupedColumn");
        QTest::addColumn<bool>("enabled");
        for (const HeaderMenuEntry& e : GridMenus::headerEntries()) {
            const QString english = QString::fromUtf16(e.text);
            const bool grouped = english == u"Remove from grouping"_s;
            const bool disabled
                = english == u"Remove This Column"_s || english == u"Field Chooser"_s;
            QTest::newRow(qPrintable(english)) << english << grouped << !disabled;
        }
    }

    void eachHeaderMenuEntryDoesWhatItSays()
    {
        QFETCH(QString, english);
        QFETCH(bool, onAGroupedColumn);
        QFETCH(bool, enabled);
        const int autore = column(Field::Autore);
        if (onAGroupedColumn)
            view->groupBy(autore);
        if (english == u"Clear Sorting"_s)
            view->sortBy(autore, SortOrder::Descending);
        bool builderOpened = false;
        grid->filter().setDialogHook([&](QDialog& dialog) {
            builderOpened = qobject_cast<FilterBuilderDialog*>(&dialog) != nullptr;
            QTimer::singleShot(0, &dialog, &QDialog::reject);
        });
        std::unique_ptr<QMenu> menu(GridMenus::makeHeaderMenu(*grid, autore, nullptr));
        QAction* action = entry(menu.get(), english);
        QVERIFY(action);
        QCOMPARE(action->isEnabled(), enabled);
        if (!enabled)
            return;
        const int autoreWidth = grid->gridGeometry().columnWidth(autore);
        const bool wasChecked = action->isChecked();
        action->trigger();
        const GridColumn& c = view->layout().column(autore);
        if (english == u"Sort Ascending"_s)
            QCOMPARE(view->sortOrder(autore), SortOrder::Ascending);
        else if (english == u"Sort Descending"_s)
            QCOMPARE(view->sortOrder(autore), SortOrder::Descending);
        else if (english == u"Clear Sorting"_s)
            QCOMPARE(view->sortOrder(autore), SortOrder::None);
        else if (english == u"Group By This Field"_s)
            QCOMPARE(view->groupedColumns(), std::vector<int> {autore});
        else if (english == u"Remove from grouping"_s)
            QVERIFY(view->groupedColumns().empty());
        else if (english == u"Group By Box"_s) {
            QVERIFY(wasChecked);
            QVERIFY(!grid->groupByBoxShown());
            QCOMPARE(grid->gridGeometry().headerTop(), 0);
        } else if (english == u"Align Left"_s)
            QCOMPARE(c.alignment & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        else if (english == u"Align Right"_s)
            QCOMPARE(c.alignment & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        else if (english == u"Align Center"_s)
            QCOMPARE(c.alignment & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        else if (english == u"Best Fit"_s) {
            QCOMPARE(grid->gridGeometry().columnWidth(autore), grid->bestWidth(autore));
            QVERIFY(grid->gridGeometry().columnWidth(autore) < autoreWidth);
        } else if (english == u"Best Fit (all columns)"_s) {
            for (const Field f : {Field::Titolo, Field::Autore, Field::Lingua})
                QCOMPARE(grid->gridGeometry().columnWidth(column(f)), grid->bestWidth(column(f)));
        } else if (english == u"Footer"_s)
            QVERIFY(!wasChecked && view->gridFooterShown());
        else if (english == u"Group Footers"_s)
            QVERIFY(wasChecked && !view->groupFootersShown());
        else if (english == u"Customize..."_s)
            QVERIFY(builderOpened);
        else if (english == u"Mostra i valori ripetuti"_s) {
            QVERIFY(!wasChecked);
            QCOMPARE(view->repeatedValuesColumn(), autore);
            // Chosen again, it shows every book again.
            menu.reset(GridMenus::makeHeaderMenu(*grid, autore, nullptr));
            entry(menu.get(), english)->trigger();
            QCOMPARE(view->repeatedValuesColumn(), -1);
        } else
            QFAIL("an entry this test does not know");
    }

    // Best fit gives the longest shown text its whole width: it is no longer
    // cut.
    void bestFitShowsTheLongestTextWhole()
    {
        const QString title = u"IL SIGNORE DEGLI ANELLI - LA COMPAGNIA DELL'ANELLO"_s;
        table->moveTo(0);
        table->edit();
        table->setText(Field::Titolo, title);
        table->post();
        const int titolo = column(Field::Titolo);
        grid->bestFit(titolo);
        const GridColumn& c = view->layout().column(titolo);
        const QRect cell = grid->gridGeometry().cellRect(titolo, 0, 0);
        const QFontMetrics metrics(c.contentLook.font());
        QCOMPARE(BandedGrid::fittedText(
                     title, metrics, cell.width() - 6, c.alignment, BandedGrid::Overflow::Elide),
            title);
        QVERIFY(BandedGrid::fittedText(title, metrics, cell.width() - 16, c.alignment) != title);
    }

    // The right button on a footer cell opens the footer's menu: the six
    // summaries, sum and average only for numbers.
    void aFooterCellOpensTheSummaryMenu_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<bool>("number");
        QTest::newRow("text column") << int(Field::Autore) << false;
        QTest::newRow("amount column") << int(Field::Prezzo) << true;
    }

    void aFooterCellOpensTheSummaryMenu()
    {
        QFETCH(int, field);
        QFETCH(bool, number);
        addPriceColumn();
        view->groupBy(column(Field::Lingua));
        const int footer = rowNamed(u"Lingua : INGLESE"_s) + 1;
        const QRect cell = grid->gridGeometry().cellRect(
            column(Field(field)), grid->rowTop(footer), view->row(footer).level);
        QContextMenuEvent click(
            QContextMenuEvent::Mouse, cell.center(), grid->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(grid->viewport(), &click);
        QMenu* menu = openPopup();
        QVERIFY(menu);
        QStringList texts;
        for (QAction* action : menu->actions())
            texts << action->text() + (action->isEnabled() ? u""_s : u" (disabled)"_s);
        const QString numbersOnly = number ? u""_s : u" (disabled)"_s;
        QCOMPARE(texts,
            (QStringList {componentText(u"None"), componentText(u"Sum") + numbersOnly,
                componentText(u"Min"), componentText(u"Max"), componentText(u"Count"),
                componentText(u"Average") + numbersOnly}));
        QVERIFY(entry(menu, u"None")->isChecked());
        entry(menu, u"Count")->trigger();
        closePopups();
        QCOMPARE(view->summaries().kind(SummaryPlace::GroupFooters, column(Field(field))),
            SummaryKind::Count);
        // BETA, the one English book, has an author and no price.
        QCOMPARE(view->footerText(view->row(footer).group, column(Field(field))),
            number ? u"0"_s : u"1"_s);
    }

    // By keyboard alone: the Menu key or Shift+F10 opens the header's menu
    // of the focused column on a book, the group footers' menu on a group
    // row, and with Ctrl the grid footer's; Ctrl+Right moves to the next
    // column; the keys pick an entry.
    void theMenusOpenByKeyboard_data()
    {
        QTest::addColumn<bool>("onAGroupRow");
        QTest::addColumn<QKeyCombination>("menuKey");
        QTest::addColumn<QString>("expected"); // what the first entry did
        for (const QKeyCombination key :
            {QKeyCombination(Qt::Key_Menu), QKeyCombination(Qt::ShiftModifier, Qt::Key_F10)}) {
            const QString name = QKeySequence(key).toString();
            QTest::addRow("%s on a book", qPrintable(name))
                << false << key << u"Autore sorted ascending"_s;
            QTest::addRow("%s on a group row", qPrintable(name))
                << true << key << u"group footers sum Prezzo"_s;
            QTest::addRow("Ctrl+%s", qPrintable(name))
                << false
                << QKeyCombination(key.keyboardModifiers() | Qt::ControlModifier, key.key())
                << u"grid footer sums Prezzo"_s;
        }
    }

    void theMenusOpenByKeyboard()
    {
        QFETCH(bool, onAGroupRow);
        QFETCH(QKeyCombination, menuKey);
        QFETCH(QString, expected);
        addPriceColumn();
        view->setGridFooterShown(true);
        if (onAGroupRow) {
            view->groupBy(column(Field::Lingua));
            view->setFocusedRow(0);
        }
        grid->setFocus();
        // Titolo, Autore, Lingua (grouped away or not), Prezzo.
        const int steps = expected.contains(u"Prezzo") ? (onAGroupRow ? 2 : 3) : 1;
        for (int k = 0; k < steps; ++k)
            QTest::keyClick(grid.get(), Qt::Key_Right, Qt::ControlModifier);
        QTest::keyClick(grid.get(), menuKey.key(), menuKey.keyboardModifiers());
        QMenu* menu = openPopup();
        QVERIFY(menu);
        // "Nessuno" is the footer menu's first entry: the second one sums.
        QTest::keyClick(menu, Qt::Key_Down);
        if (menu->objectName() == u"FooterMenu"_s)
            QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        closePopups();
        const int prezzo = column(Field::Prezzo);
        QString did;
        if (view->sortOrder(column(Field::Autore)) == SortOrder::Ascending)
            did = u"Autore sorted ascending"_s;
        else if (view->summaries().kind(SummaryPlace::GroupFooters, prezzo) == SummaryKind::Sum)
            did = u"group footers sum Prezzo"_s;
        else if (view->summaries().kind(SummaryPlace::GridFooter, prezzo) == SummaryKind::Sum)
            did = u"grid footer sums Prezzo"_s;
        QCOMPARE(did, expected);
    }

    // The grid's footer stays at the bottom: the rows end above it, and a
    // sum too wide for its cell shows "#" there, whole in its tool tip.
    void theGridFooterStaysUnderTheRows()
    {
        addPriceColumn();
        table->moveTo(0);
        table->edit();
        table->setText(Field::Prezzo, u"123456789,5"_s);
        table->post();
        view->summaries().setKind(
            SummaryPlace::GridFooter, column(Field::Prezzo), SummaryKind::Sum);
        view->setGridFooterShown(true);
        const int bottom = grid->rowsBottom();
        QCOMPARE(
            bottom, grid->viewport()->height() - 2 * grid->gridGeometry().metrics().lineHeight);
        QCOMPARE(grid->rowAt(QPoint(100, bottom + 2)), -1);
        const QRect cell = grid->gridGeometry().cellRect(column(Field::Prezzo), bottom, 0);
        QHelpEvent help(
            QEvent::ToolTip, cell.center(), grid->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(grid->viewport(), &help);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), u"123456789,50"_s);
    }

    // The focused row is highlighted only while the grid has the focus.
    void highlightOnlyWithFocus()
    {
        const QPoint inFirstRow(100, grid->rowTop(0) + 5);
        const QColor highlight = grid->palette().color(QPalette::Highlight);
        grid->setFocus();
        QTRY_VERIFY(grid->hasFocus());
        QCOMPARE(grid->viewport()->grab().toImage().pixelColor(inFirstRow), highlight);
        grid->clearFocus();
        QVERIFY(!grid->hasFocus());
        QVERIFY(grid->viewport()->grab().toImage().pixelColor(inFirstRow) != highlight);
    }
};

QTEST_MAIN(BandedGridTest)

#include "bandedgrid_test.moc"

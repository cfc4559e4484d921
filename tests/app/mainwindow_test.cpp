#include "app/application.h"
#include "app/mainwindow.h"
#include "components/filter/filterbuilderdialog.h"
#include "components/grid/bandedgrid.h"
#include "components/grid/bandedtableview.h"
#include "components/grid/gridfilter.h"
#include "components/grid/gridfilterbar.h"
#include "components/grid/gridsearchbox.h"
#include "components/platform/fittedpicture.h"
#include "components/platform/splitbutton.h"
#include "components/report/report.h"
#include "components/report/reportpreview.h"
#include "components/texts/componenttexts.h"
#include "data/changejournal.h"
#include "data/datamodule.h"
#include "listings/report/catalogreport.h"
#include "messageboxes.h"
#include "testenvironment.h"
#include "texts/italiantexts.h"
#include "windowfit.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>

using namespace Qt::Literals::StringLiterals;

using TestEnvironment::onNextModal;

class MainWindowTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TDM1> dm;
    std::unique_ptr<TFFMAIN> window;

    void addBooks(std::initializer_list<const char*> titles)
    {
        for (const char* title : titles) {
            dm->ScadData.append();
            dm->ScadData.setText(Field::Titolo, QString::fromLatin1(title));
            dm->ScadData.post();
        }
    }
    QString currentTitle() const { return dm->ScadData.displayText(Field::Titolo); }

    // A part of the window by its name; the boxes without one by the name of
    // what they hold.
    QWidget* part(const char* name) const
    {
        auto* widget = window->findChild<QWidget*>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no part %s", name);
        return widget;
    }
    QWidget* captionBox() const { return part("Label1")->parentWidget(); }
    QWidget* linkBox() const { return part("cxHyperLinkEdit1")->parentWidget(); }
    FittedPicture* banner() const { return qobject_cast<FittedPicture*>(part("Image1")); }

    void resizeWindow(QSize size)
    {
        window->resize(size);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }

    // Answers the delete question with a key and reads the box.
    QString answerDeleteQuestion(int key)
    {
        QString seen;
        onNextModal([&seen, key](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            seen = box->windowTitle() + u'|' + box->text() + u'|'
                + QString::number(int(box->icon())) + u'|' + box->button(QMessageBox::Yes)->text()
                + u'|' + box->button(QMessageBox::No)->text() + u'|'
                + (box->defaultButton() == box->button(QMessageBox::Yes) ? u"yes"_s : u"no"_s);
            QTest::keyClick(box, Qt::Key(key));
        });
        window->BBCancella->click();
        return seen;
    }

private slots:
    void initTestCase()
    {
        TestEnvironment::pin();
        ApplyInterfaceTexts();
    }

    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        TDM1::Options options;
        options.executablePath = dir->filePath(u"Tomario"_s);
        options.settings = RegionalSettings::italian();
        dm = std::make_unique<TDM1>(options);
        dm->ScadData.open();
        window = std::make_unique<TFFMAIN>(*dm);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanup()
    {
        window.reset();
        dm.reset();
        dir.reset();
    }

    void namesCaptionsAndFocus()
    {
        QCOMPARE(window->objectName(), u"FFMAIN"_s);
        QCOMPARE(window->windowTitle(), Application::title());
        QCOMPARE(window->StampaTOTALE1->text(), u"Stampa TOTALE"_s);
        QCOMPARE(window->StampaHTMLselezione1->text(), u"Stampa HTML (selezione)"_s);
        QCOMPARE(window->PopupMenu1->objectName(), u"PopupMenu1"_s);
        // Showing the window puts the focus on "Inserisci".
        QTRY_COMPARE(QApplication::focusWidget(), window->BBInserisci);
        // The tab order runs from the search box to the grid, through the
        // five buttons, then "Statistiche".
        window->cxGrid1->setFocus();
        for (QWidget* next : std::initializer_list<QWidget*> {window->BBInserisci,
                 window->BBModifica, window->BBCancella, window->BBStampa, window->BBEsci,
                 window->BBStatistiche, window->ECerca, window->cxGrid1}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY2(QApplication::focusWidget() == next, qPrintable(next->objectName()));
        }
    }

    // The titles of the books the grid shows, in its order.
    QStringList shownTitles() const
    {
        QStringList titles;
        const BandedTableView& view = *window->cxGrid1DBTableView1;
        for (int i = 0; i < view.rowCount(); ++i)
            titles << dm->ScadData.displayText(view.row(i).row, Field::Titolo);
        return titles;
    }

    // Ctrl+F reaches the search box from anywhere in the window; typed words
    // narrow the grid at each key; Esc empties the box, and Esc in the empty
    // box returns to the grid. The filter bar tells of the search.
    void searchBoxByTheKeyboard_data()
    {
        QTest::addColumn<QString>("from");
        QTest::newRow("grid") << u"cxGrid1"_s;
        QTest::newRow("button") << u"BBStampa"_s;
        QTest::newRow("box itself") << u"ECerca"_s;
    }

    void searchBoxByTheKeyboard()
    {
        QFETCH(QString, from);
        addBooks({"LE CITT\xC0 INVISIBILI", "Il barone rampante", "Citt\xE0 di vetro"});
        GridSearchBox* box = window->ECerca;
        QCOMPARE(QAccessible::queryAccessibleInterface(box)->text(QAccessible::Name), u"Cerca"_s);
        box->setText(u"vecchia ricerca"_s);
        auto* start = window->findChild<QWidget*>(from);
        QVERIFY(start);
        start->setFocus();
        QTest::keyClick(start, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), box);
        QVERIFY(box->hasSelectedText()); // what is typed replaces the old search

        QTest::keyClicks(box, u"citta"_s);
        QCOMPARE(
            shownTitles(), QStringList({u"Citt\u00E0 di vetro"_s, u"LE CITT\u00C0 INVISIBILI"_s}));
        QTest::keyClicks(box, u" inv"_s);
        QCOMPARE(shownTitles(), QStringList({u"LE CITT\u00C0 INVISIBILI"_s}));
        GridFilterBar* bar = window->cxGrid1->filterBar();
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->searchLabel()->text(), u"Cerca: \u00ABcitta inv\u00BB"_s);
        QVERIFY(!bar->enabledBox()->isVisible()); // no filter to switch off

        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(shownTitles().size(), 2);
        QTest::keyClick(box, Qt::Key_Escape);
        QCOMPARE(box->text(), QString());
        QCOMPARE(shownTitles().size(), 3);
        QVERIFY(!bar->isVisible());
        QCOMPARE(QApplication::focusWidget(), box);
        QTest::keyClick(box, Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), window->cxGrid1);
    }

    // A search that finds nothing leaves the grid empty, and the grid says
    // so to assistive technology as it shows it; the commands have no book
    // to act on.
    void searchFindingNothing()
    {
        addBooks({"Alfa", "Beta"});
        QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(window->cxGrid1);
        QCOMPARE(grid->tableInterface()->rowCount(), 2);
        QVERIFY(grid->text(QAccessible::Description) != u"<Nessuna riga da mostrare>"_s);
        window->ECerca->setText(u"alfa"_s);
        QCOMPARE(grid->tableInterface()->rowCount(), 1);
        QCOMPARE(grid->tableInterface()->cellAt(0, 1)->text(QAccessible::Name), u"Alfa"_s);
        window->ECerca->setText(u"alfa beta"_s);
        QCOMPARE(grid->tableInterface()->rowCount(), 0);
        QCOMPARE(grid->text(QAccessible::Description), u"<Nessuna riga da mostrare>"_s);
    }

    void commandButtonsAsDesigned_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("Inserisci") << u"BBInserisci"_s << u"Inserisci"_s << QRect(8, 8, 121, 33);
        QTest::newRow("Modifica") << u"BBModifica"_s << u"Modifica"_s << QRect(8, 40, 121, 33);
        QTest::newRow("Cancella") << u"BBCancella"_s << u"Cancella"_s << QRect(8, 72, 121, 33);
        QTest::newRow("Stampa") << u"BBStampa"_s << u"Stampa"_s << QRect(8, 104, 121, 33);
        QTest::newRow("Esci") << u"BBEsci"_s << u"Esci"_s << QRect(8, 160, 121, 33);
        QTest::newRow("Statistiche")
            << u"BBStatistiche"_s << u"Statistiche"_s << QRect(8, 200, 121, 33);
    }

    void commandButtonsAsDesigned()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QRect, geometry);
        const std::map<QString, QPushButton*> members {{u"BBInserisci"_s, window->BBInserisci},
            {u"BBModifica"_s, window->BBModifica}, {u"BBCancella"_s, window->BBCancella},
            {u"BBStampa"_s, window->BBStampa}, {u"BBEsci"_s, window->BBEsci},
            {u"BBStatistiche"_s, window->BBStatistiche}};
        QPushButton* button = members.at(name);
        QCOMPARE(button->objectName(), name);
        QCOMPARE(button->text(), caption);
        QCOMPARE(button->geometry(), geometry);
        QVERIFY(!button->isDefault());
    }

    // At its designed size every part stands where it was designed to.
    void designedLayoutAtTheDesignedSize()
    {
        resizeWindow({966, 587});
        QCOMPARE(window->size(), QSize(966, 587));
        QCOMPARE(part("Panel1")->geometry(), QRect(0, 0, 966, 89));
        QVERIFY(banner());
        QCOMPARE(banner()->geometry(), QRect(6, 6, 780, 77));
        // The picture at its own size, centred in the space left free (its
        // last row a pixel under the bevel, as a centred label puts it).
        QCOMPARE(banner()->pictureRect(), QRectF(19, -1, 742, 78));
        QCOMPARE(captionBox()->geometry(), QRect(792, 6, 168, 77));
        QCOMPARE(part("Label1")->height(), 39);

        // The grid's place holds the search strip, then the grid.
        const QRect strip = part("SearchStrip")->geometry();
        QCOMPARE(strip.united(window->cxGrid1->geometry()), QRect(0, 89, 824, 431));
        QCOMPARE(window->cxGrid1->y(), strip.bottom() + 1);
        QVERIFY(strip.height() <= 30);
        QCOMPARE(part("Panel2")->geometry(), QRect(824, 89, 142, 431));

        QCOMPARE(part("Panel3")->geometry(), QRect(0, 520, 966, 49));
        QCOMPARE(part("Label3")->geometry(), QRect(6, 6, 554, 37));
        QCOMPARE(linkBox()->geometry(), QRect(560, 6, 226, 37));
        QCOMPARE(part("Panel4")->geometry(), QRect(790, 6, 170, 37));
        QCOMPARE(window->statusBar()->geometry(), QRect(0, 569, 966, 18));
    }

    // On a small screen, maximised or at the smallest size it takes, the
    // header picture and the grid give up width; the button column and the
    // footer keep their designed sizes and show whole.
    void fitsSmallScreens_data()
    {
        QTest::addColumn<QSize>("asked");
        QTest::addColumn<QSize>("room");
        for (const WindowFit::Screen& screen : WindowFit::smallScreens)
            QTest::newRow(screen.name) << screen.room << screen.room;
        QTest::newRow("the smallest it takes") << QSize(
            1, 1) << WindowFit::smallScreens[1].room.boundedTo(WindowFit::smallScreens[0].room);
    }

    void fitsSmallScreens()
    {
        QFETCH(QSize, asked);
        QFETCH(QSize, room);
        resizeWindow(asked);
        QVERIFY2(window->width() <= room.width() && window->height() <= room.height(),
            qPrintable(u"%1 x %2"_s.arg(window->width()).arg(window->height())));
        const QStringList cut = WindowFit::cutControls(*window);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u", "_s)));

        QCOMPARE(part("Panel2")->width(), 142);
        QCOMPARE(part("Panel2")->geometry().right(), window->width() - 1);
        QCOMPARE(part("Panel3")->height(), 49);
        QCOMPARE(linkBox()->width(), 226);
        QCOMPARE(part("Panel4")->width(), 170);
        QCOMPARE(captionBox()->width(), 168);
        // The picture shows whole, scaled down to the room it has.
        const QRectF picture = banner()->pictureRect();
        QVERIFY(QRectF(banner()->rect()).contains(picture));
        QCOMPARE(picture.width(), double(banner()->width()));
        QVERIFY(std::abs(picture.width() / picture.height() - 742.0 / 78) < 0.01);
        // The grid scrolls sideways to what it cannot show.
        QVERIFY(window->cxGrid1->horizontalScrollBar()->maximum() > 0);
    }

    // Opened on a screen smaller than its designed size, the window lies
    // on the screen also when it is not maximised, with room for a title bar
    // above it (its position is that of its frame).
    void opensOnASmallScreen()
    {
        const QRect screen = window->screen()->availableGeometry();
        if (screen.width() >= 966 && screen.height() >= 587 + 30)
            QSKIP("the screen holds the designed size");
        TFFMAIN other(*dm);
        QVERIFY2(screen.contains(QRect(other.pos(), other.size() + QSize(0, 20))),
            qPrintable(u"%1 x %2 at %3, %4"_s.arg(other.width())
                           .arg(other.height())
                           .arg(other.x())
                           .arg(other.y())));
    }

    void enterAndSpacePressTheFocusedButtonOnly_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
        QTest::newRow("space") << int(Qt::Key_Space) << int(Qt::NoModifier);
    }

    void enterAndSpacePressTheFocusedButtonOnly()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QSignalSpy esci(window->BBEsci, &QPushButton::clicked);
        QSignalSpy inserisci(window->BBInserisci, &QPushButton::clicked);
        window->BBEsci->setFocus();
        QTest::keyClick(window->BBEsci, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(esci.size(), 1);
        QCOMPARE(inserisci.size(), 0);
    }

    // The focus mark shows on "Inserisci" from the start, not only after Tab.
    void theFocusMarkShowsFromTheStart()
    {
        QTRY_COMPARE(QApplication::focusWidget(), window->BBInserisci);
        QVERIFY(window->testAttribute(Qt::WA_KeyboardFocusChange));
        QStyleOptionButton option;
        option.initFrom(window->BBInserisci);
        QVERIFY(option.state & QStyle::State_HasFocus);
        QVERIFY(option.state & QStyle::State_KeyboardFocusChange);
    }

    // A catalogue last saved under other regional settings: the status line
    // says once that it was read in its own forms; a catalogue read in the
    // present forms says nothing.
    void formsOfTheCatalogueAreToldInTheStatusLine()
    {
        QCOMPARE(window->statusBar()->currentMessage(), QString());
        QTemporaryDir folder;
        TestEnvironment::writeFile(folder.filePath(u"Librdata.dat"_s),
            TestEnvironment::dataFileHeader()
                + "A1\tUNO\t\t\t\t07/09/2012\t\t100\t\t\t10,30\t0,00\t\t120907100000\r\n");
        TDM1::Options options;
        options.executablePath = folder.filePath(u"Tomario"_s);
        options.settings = RegionalSettings::italian();
        {
            TDM1 italian(options);
            italian.DataModuleCreate();
            italian.DataModuleDestroy();
        }
        options.settings
            = RegionalSettings::fromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        TDM1 american(options);
        american.DataModuleCreate();
        TFFMAIN shown(american);
        QVERIFY(american.formsNote().contains(u"12/31/2005"_s));
        QCOMPARE(shown.statusBar()->currentMessage(), american.formsNote());
        QCOMPARE(
            american.ScadData.displayText(american.ScadData.rowAt(0), Field::Prezzo), u"10.30"_s);
    }

    void notesColumnShowsItsFieldName()
    {
        const GridLayout& layout = window->cxGrid1DBTableView1->layout();
        QCOMPARE(layout.column(layout.columnOf(Field::Note)).shownCaption(), u"note"_s);
        QCOMPARE(layout.column(layout.columnOf(Field::Barcode)).shownCaption(), u"Codice"_s);
        QVERIFY(!layout.column(layout.columnOf(Field::RecId)).visible);
        QVERIFY(!layout.column(layout.columnOf(Field::NumScad)).visible);
    }

    void cancellaAskedAndAnswered()
    {
        addBooks({"A", "B", "C"});
        dm->ScadData.moveTo(1);
        QCOMPARE(answerDeleteQuestion(Qt::Key_N),
            u"Confirm|Confermi cancellazione nominativo ?|4|&Yes|&No|yes"_s);
        QCOMPARE(dm->ScadData.recordCount(), 3);
        answerDeleteQuestion(Qt::Key_Escape);
        QCOMPARE(dm->ScadData.recordCount(), 3);
        answerDeleteQuestion(Qt::Key_Y);
        QCOMPARE(dm->ScadData.recordCount(), 2);
        QCOMPARE(currentTitle(), u"C"_s); // the following book
        answerDeleteQuestion(Qt::Key_Y);
        QCOMPARE(currentTitle(), u"A"_s); // the new last book
    }

    void deleteKeyInTheGridAsksNothing()
    {
        addBooks({"A", "B"});
        dm->ScadData.moveTo(0);
        window->cxGrid1->setFocus();
        QTest::keyClick(window->cxGrid1, Qt::Key_Delete);
        QCOMPARE(dm->ScadData.recordCount(), 1);
        QTest::keyClick(window->cxGrid1, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(dm->ScadData.recordCount(), 0);
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Picking an author in the drop-down hides the current book: the shown
    // book becomes current, and "Cancella" deletes that one.
    void commandsActOnTheBookTheGridShows()
    {
        addBooks({"A", "B", "C"});
        dm->ScadData.moveTo(0);
        dm->ScadData.edit();
        dm->ScadData.setText(Field::Autore, u"ROSSI"_s);
        dm->ScadData.post();
        dm->ScadData.moveTo(2); // "C", which the pick hides
        BandedGrid& grid = *window->cxGrid1;
        grid.filter().applyPick(window->cxGrid1DBTableView1->layout().columnOf(Field::Autore),
            {ColumnFilterPick::Kind::Value, u"ROSSI"_s});
        QCOMPARE(window->cxGrid1DBTableView1->dataRowCount(), 1);
        QCOMPARE(currentTitle(), u"A"_s);
        answerDeleteQuestion(Qt::Key_Y);
        QCOMPARE(dm->ScadData.recordCount(), 2);
        QStringList left;
        for (int i = 0; i < dm->ScadData.recordCount(); ++i)
            left << dm->ScadData.displayText(dm->ScadData.rowAt(i), Field::Titolo);
        QCOMPARE(left, QStringList({u"B"_s, u"C"_s}));
    }

    void commandsDoNothingWithoutAFocusedBook_data()
    {
        QTest::addColumn<QString>("hiding");
        QTest::addColumn<QString>("command");
        const std::pair<const char*, const char*> hidings[]
            = {{"filter", "a filter hiding every book"}, {"groups", "collapsed groups"},
                {"search", "a search finding nothing"}};
        for (const auto& [hiding, what] : hidings) {
            for (const char* command : {"Modifica", "Cancella", "Delete"}) {
                QTest::addRow("%s, %s", what, command)
                    << QString::fromLatin1(hiding) << QString::fromLatin1(command);
            }
        }
    }

    // With no book shown, or the focus on a group row, "Modifica",
    // "Cancella" and the Delete key change nothing and open nothing; the
    // status line says why.
    void commandsDoNothingWithoutAFocusedBook()
    {
        QFETCH(QString, hiding);
        QFETCH(QString, command);
        addBooks({"A", "B"});
        BandedTableView& view = *window->cxGrid1DBTableView1;
        if (hiding == u"groups"_s) {
            view.groupBy(view.layout().columnOf(Field::Lingua));
            view.setFocusedRow(0);
        } else if (hiding == u"search"_s) {
            window->ECerca->setText(u"nessuno"_s);
        } else {
            window->cxGrid1->filter().applyPick(
                view.layout().columnOf(Field::Autore), {ColumnFilterPick::Kind::NonBlanks, {}});
        }
        QCOMPARE(view.focusedBook(), NoRow);
        window->statusBar()->clearMessage();
        const MessageBoxes::ModalWatch watch;
        if (command == u"Modifica"_s) {
            window->BBModifica->click();
        } else if (command == u"Cancella"_s) {
            window->BBCancella->click();
        } else {
            window->cxGrid1->setFocus();
            QTest::keyClick(window->cxGrid1, Qt::Key_Delete);
        }
        QTest::qWait(20);
        QVERIFY(!watch.opened());
        QCOMPARE(dm->ScadData.recordCount(), 2);
        QCOMPARE(window->statusBar()->currentMessage(), u"Selezionare un libro"_s);
    }

    void deletionFocusesTheNeighbourShownInTheGrid_data()
    {
        QTest::addColumn<bool>("byKey"); // else "Cancella" answered Yes
        QTest::newRow("Delete key") << true;
        QTest::newRow("Cancella") << false;
    }

    // Sorted by author, the book below the deleted one in the grid takes the
    // focus (not the next title), so that a second deletion removes the
    // neighbour the user saw; Ctrl+Z brings the book back focused and Ctrl+Y
    // deletes it again.
    void deletionFocusesTheNeighbourShownInTheGrid()
    {
        QFETCH(bool, byKey);
        const char* books[][2] = {{"A", "VERDI"}, {"B", "BIANCHI"}, {"C", "ROSSI"}, {"D", "NERI"}};
        for (const auto& [title, author] : books) {
            dm->ScadData.append();
            dm->ScadData.setText(Field::Titolo, QString::fromLatin1(title));
            dm->ScadData.setText(Field::Autore, QString::fromLatin1(author));
            dm->ScadData.post();
        }
        dm->journal().start(
            dir->filePath(u"Librdata.journal"_s), PendingIdentity(DataFileIdentity::absent()));
        BandedTableView& view = *window->cxGrid1DBTableView1;
        view.sortBy(view.layout().columnOf(Field::Autore), SortOrder::Ascending);
        // Shown: B (BIANCHI), D (NERI), C (ROSSI), A (VERDI).
        dm->ScadData.moveTo(1); // "B"
        window->cxGrid1->setFocus();
        auto deleteFocused = [&] {
            if (byKey)
                QTest::keyClick(window->cxGrid1, Qt::Key_Delete);
            else
                answerDeleteQuestion(Qt::Key_Y);
        };
        deleteFocused();
        QCOMPARE(currentTitle(), u"D"_s); // the next title would be "C"
        QCOMPARE(view.focusedBook(), dm->ScadData.currentRow());
        deleteFocused();
        QCOMPARE(currentTitle(), u"C"_s);
        QCOMPARE(dm->ScadData.recordCount(), 2);

        // Back from the question box: the window takes its shortcuts again.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        window->cxGrid1->setFocus();
        QTest::keyClick(window->cxGrid1, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(currentTitle(), u"D"_s);
        QCOMPARE(view.focusedBook(), dm->ScadData.currentRow());
        QTest::keyClick(window->cxGrid1, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(currentTitle(), u"C"_s);
        QCOMPARE(dm->ScadData.recordCount(), 2);
    }

    // "Filtra..." in the header's menu opens the filter builder on a grid
    // without a filter (the filter bar, which also offers it, shows only
    // while a filter is set), by keyboard alone; what it builds filters the
    // grid.
    void filtraOpensTheFilterBuilderWithoutAFilter()
    {
        addBooks({"A", "B"});
        BandedTableView& view = *window->cxGrid1DBTableView1;
        QVERIFY(!view.hasFilter());
        QVERIFY(!window->cxGrid1->filterBar()->isVisible());
        bool opened = false;
        onNextModal([&](QWidget* modal) {
            auto* builder = qobject_cast<FilterBuilderDialog*>(modal);
            opened = builder != nullptr;
            if (!builder)
                return;
            FilterExpression titleA;
            titleA.root.items.push_back(
                FilterCondition {Field::Titolo, FilterOperator::Equal, {u"A"_s}});
            builder->setFilter(titleA);
            builder->accept();
        });
        window->cxGrid1->setFocus();
        QTest::keyClick(window->cxGrid1, Qt::Key_Menu);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QTest::keyClick(menu, Qt::Key_Up); // from the top round to the last entry
        QVERIFY(menu->activeAction());
        QCOMPARE(menu->activeAction()->text(), componentText(u"Customize..."));
        QTest::keyClick(menu, Qt::Key_Return);
        QTRY_VERIFY(opened);
        QCOMPARE(view.dataRowCount(), 1);
        QVERIFY(window->cxGrid1->filterBar()->isVisible());
    }

    // On an empty catalogue the commands that need books do nothing.
    void emptyCatalogueCommandsDoNothing()
    {
        const MessageBoxes::ModalWatch watch;
        window->BBModificaClick();
        window->BBCancellaClick();
        window->StampaTOTALE1Click();
        window->StampaHTMLselezione1Click();
        QTest::qWait(20);
        QVERIFY(!watch.opened());
        const QWidgetList windows = QApplication::topLevelWidgets();
        QCOMPARE(std::count_if(
                     windows.begin(), windows.end(), [](QWidget* w) { return w->isVisible(); }),
            1);
        QVERIFY(!QFile::exists(dir->filePath(u"LibrLst.html"_s)));
    }

    void splitButtonOpensItsMenuOnlyFromTheArrow()
    {
        SplitButton* stampa = window->BBStampa;
        bool menuShown = false;
        QTimer watcher;
        connect(&watcher, &QTimer::timeout, [&] {
            if (QApplication::activePopupWidget() == window->PopupMenu1) {
                menuShown = true;
                window->PopupMenu1->close();
            }
        });
        watcher.start(1);
        QTest::mouseClick(stampa, Qt::LeftButton, {}, QPoint(20, 16));
        QTest::qWait(20);
        QVERIFY(!menuShown);

        QTest::mouseClick(stampa, Qt::LeftButton, {}, QPoint(121 - 7, 16));
        QTRY_VERIFY(menuShown);

        menuShown = false;
        stampa->setFocus();
        QTest::keyClick(stampa, Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(menuShown);
        menuShown = false;
        QTest::keyClick(stampa, Qt::Key_Up, Qt::ShiftModifier);
        QTRY_VERIFY(menuShown);
        // Centred under the button.
        const QPoint at = stampa->dropDownPosition();
        QCOMPARE(at.y(), stampa->mapToGlobal(QPoint(0, stampa->height())).y());
        const int middle = stampa->mapToGlobal(QPoint(stampa->width() / 2, 0)).x();
        QVERIFY(std::abs(at.x() + window->PopupMenu1->sizeHint().width() / 2 - middle) <= 1);
    }

    // "Stampa TOTALE" opens the preview of the whole catalogue, in the
    // table's order whatever the grid shows; closing it returns.
    void stampaTotaleOpensThePreview()
    {
        addBooks({"C", "A", "B"});
        TFFQRSTSCAD report(dm->ScadData);
        window->setReportForm(&report);
        window->cxGrid1DBTableView1->sortBy(
            window->cxGrid1DBTableView1->layout().columnOf(Field::Titolo), SortOrder::Descending);
        QString caption;
        int pages = 0;
        bool modal = true;
        // Once the pages are made: read the window, then close it.
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            ReportPreview* preview = report.report().previewWindow();
            if (!preview || report.report().isBusy())
                return;
            poll.stop();
            caption = preview->windowTitle();
            pages = preview->pageCount();
            modal = QApplication::activeModalWidget() != nullptr;
            preview->close();
        });
        poll.start(10);
        window->StampaTOTALE1->trigger();
        QVERIFY(!modal); // the main window stays usable meanwhile
        QCOMPARE(caption, u"STAMPA LIBRI"_s);
        QCOMPARE(pages, 1);
        QCOMPARE(currentTitle(), u"C"_s); // the table's last book
    }

    void esciClosesTheWindow()
    {
        QSignalSpy closed(window.get(), &TFFMAIN::closed);
        window->BBEsci->click();
        QCOMPARE(closed.size(), 1);
        QVERIFY(!window->isVisible());
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    MainWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "mainwindow_test.moc"

/*
 * Drives a shown BandedGrid over a four-book CatalogueTable to check the column filter drop-down,
 * the filter bar, the custom filter dialog and the filter builder, and how each change reaches the
 * view. Before each test, init builds a fresh table, a view with one band of three columns
 * (Titolo, Lingua, Prezzo) and a shown grid; cleanup destroys them in the reverse order. Tests act
 * through GridFilter or the bar's widgets and read the result back as the titles of the rows the
 * view shows. Dialogs the filter opens are handed to a hook set with setDialogHook, where a
 * zero-delay timer edits and closes them.
 */
#include "components/filter/customfilterdialog.h"
#include "components/filter/filterbuilderdialog.h"
#include "components/filter/valuebox.h"
#include "components/grid/bandedgrid.h"
#include "components/grid/bandedtableview.h"
#include "components/grid/filterdropdown.h"
#include "components/grid/gridfilter.h"
#include "components/grid/gridfilterbar.h"
#include "data/catalogtable.h"
#include "filterbuilderrows.h"
#include "testenvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <tuple>

using namespace Qt::Literals::StringLiterals;

// What the user does to the filter in one go, from a grid that shows the
// Italian books.
enum class UserChange {
    PickValue,
    SwitchOffOnTheBar,
    CustomDialogAccepted,
    CustomDialogCancelled,
    BuilderAccepted,
    BuilderCancelled,
    BuilderAppliedThenCancelled,
};
// Registers the enum with Qt's meta-type system so QTest::addColumn<UserChange> and QFETCH can
// carry it in data rows.
Q_DECLARE_METATYPE(UserChange)

class GridFilterTest : public QObject
{
    Q_OBJECT

private:
    // The view holds a reference to *table and the grid to *view, so these are built in this order
    // and cleanup resets them grid first.
    std::unique_ptr<CatalogueTable> table;
    std::unique_ptr<BandedTableView> view;
    std::unique_ptr<BandedGrid> grid;

    // Index of the field's column in the view's layout, the form every pick and drop-down call
    // takes.
    int column(Field field) const { return view->layout().columnOf(field); }
    // Titles in the order the view shows them; each view row is mapped back to its table row, so
    // sorting and filtering done by the view are reflected here.
    QStringList shownTitles() const
    {
        QStringList titles;
        for (int i = 0; i < view->rowCount(); ++i)
            titles << table->displayText(view->row(i).row, Field::Titolo);
        return titles;
    }
    // The first FilterDropDown child of the grid, or null if none has been created.
    FilterDropDown* dropDown() const { return grid->findChild<FilterDropDown*>(); }

private slots:
    void initTestCase() { TestEnvironment::pin(); }

    void init()
    {
        // Italian regional settings make amounts show with a decimal comma, which is why prices
        // are written and compared as "5,00" or "9,99".
        table = std::make_unique<CatalogueTable>(RegionalSettings::italian());
        table->open();
        // GAMMA has a blank language and DELTA a blank price, giving the Blanks and NonBlanks
        // picks a row each to act on.
        const char* books[][3] = {{"ALFA", "ITALIANO", "10"}, {"BETA", "INGLESE", "5"},
            {"GAMMA", "", "7"}, {"DELTA", "ITALIANO", ""}};
        for (const auto& book : books) {
            table->append();
            table->setText(Field::Titolo, QString::fromLatin1(book[0]));
            table->setText(Field::Lingua, QString::fromLatin1(book[1]));
            table->setText(Field::Prezzo, QString::fromLatin1(book[2]));
            table->post();
        }
        view = std::make_unique<BandedTableView>(*table);
        const int band = view->layout().addBand({QString(), 400, false});
        int position = 0;
        for (const auto& [field, caption] : {std::pair {Field::Titolo, "Titolo"},
                 {Field::Lingua, "Lingua"}, {Field::Prezzo, "Prezzo"}}) {
            GridColumn c;
            c.field = field;
            c.caption = QString::fromLatin1(caption);
            c.band = band;
            c.position = position++;
            view->layout().addColumn(c);
        }
        grid = std::make_unique<BandedGrid>(*view);
        grid->resize(600, 400);
        grid->show();
        // Waits until the grid is on screen so key clicks and drop-downs act on visible widgets.
        QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    }

    void cleanup()
    {
        grid.reset();
        view.reset();
        table.reset();
    }

    void dropDownListsTheSpecialEntriesThenTheValues()
    {
        // The Lingua column holds INGLESE, ITALIANO and one blank, so the list is four special
        // entries then two values.
        grid->openFilterDropDown(column(Field::Lingua));
        FilterDropDown* list = dropDown();
        QVERIFY(list && list->isVisible());
        QStringList entries;
        for (int row = 0; row < list->list()->model()->rowCount(); ++row)
            entries << list->list()->model()->index(row, 0).data().toString();
        QCOMPARE(entries,
            (QStringList {u"(All)"_s, u"(Custom...)"_s, u"(Blanks)"_s, u"(NonBlanks)"_s,
                u"INGLESE"_s, u"ITALIANO"_s}));
        // Picking with the keyboard: down to "INGLESE" and Enter.
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(list->list(), Qt::Key_Down);
        // If the current entry starts at "(All)", row 0, four Down presses reach row 4, "INGLESE".
        QTest::keyClick(list->list(), Qt::Key_Return);
        QVERIFY(!list->isVisible());
        // Only BETA has INGLESE as its language.
        QCOMPARE(shownTitles(), QStringList {u"BETA"_s});
    }

    // The repeated values of a column are shown in the filter bar, beside
    // the filter when there is one, and its button shows every book again.
    void repeatedValuesShownInTheBarAndSwitchedOff()
    {
        // ALFA and DELTA share ITALIANO; BETA and GAMMA have a language no other book has, so they
        // are hidden.
        grid->showRepeatedValues(column(Field::Lingua));
        QCOMPARE(shownTitles(), (QStringList {u"ALFA"_s, u"DELTA"_s}));
        GridFilterBar* bar = grid->filterBar();
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->repeatedLabel()->text(), u"Valori ripetuti in \"Lingua\""_s);
        QVERIFY(bar->showAllButton()->isVisible());
        // The on/off box stays hidden while no filter exists, only the repeated-values
        // restriction.
        QVERIFY(!bar->enabledBox()->isVisible());

        // NonBlanks on Prezzo drops DELTA, whose price is blank, leaving ALFA of the repeated
        // pair.
        grid->filter().applyPick(
            column(Field::Prezzo), {ColumnFilterPick::Kind::NonBlanks, QString()});
        QCOMPARE(shownTitles(), QStringList {u"ALFA"_s});
        QVERIFY(bar->enabledBox()->isVisible());
        QVERIFY(bar->repeatedLabel()->isVisible());

        // Only the repeated-values restriction goes: DELTA is still hidden by the price filter,
        // and the rest sort by language with GAMMA's blank before INGLESE and ITALIANO.
        bar->showAllButton()->click();
        // Still sorted by language, the blank first.
        QCOMPARE(shownTitles(), (QStringList {u"GAMMA"_s, u"BETA"_s, u"ALFA"_s}));
        QVERIFY(!bar->repeatedLabel()->isVisible());
        QVERIFY(bar->isVisible()); // the filter is still there
        // With the filter switched off the view holds all four data rows again.
        bar->enabledBox()->click();
        QCOMPARE(view->dataRowCount(), 4);
    }

    void picksBecomeConditionsShownInTheFilterBar()
    {
        using Kind = ColumnFilterPick::Kind;
        GridFilter& filter = grid->filter();
        filter.applyPick(column(Field::Lingua), {Kind::Value, u"ITALIANO"_s});
        QCOMPARE(shownTitles(), (QStringList {u"ALFA"_s, u"DELTA"_s}));
        QVERIFY(grid->filterBar()->isVisible());
        QCOMPARE(grid->filterBar()->textLabel()->text(), u"Lingua equals 'ITALIANO'"_s);

        // Picks on different columns are joined with "and": ITALIANO and a blank price leave only
        // DELTA.
        filter.applyPick(column(Field::Prezzo), {Kind::Blanks, QString()});
        QCOMPARE(shownTitles(), QStringList {u"DELTA"_s});
        QCOMPARE(grid->filterBar()->textLabel()->text(),
            u"Lingua equals 'ITALIANO' and Prezzo is blank"_s);

        // A new pick on a column replaces that column's condition; All then removes Prezzo's, so
        // only GAMMA, with no language, stays hidden.
        filter.applyPick(column(Field::Lingua), {Kind::NonBlanks, QString()});
        filter.applyPick(column(Field::Prezzo), {Kind::All, QString()});
        QCOMPARE(shownTitles(), (QStringList {u"ALFA"_s, u"BETA"_s, u"DELTA"_s}));

        // The pick matches the shown text of the amount: BETA's stored "5" shows as "5,00".
        filter.applyPick(column(Field::Prezzo), {Kind::Value, u"5,00"_s});
        QCOMPARE(shownTitles(), QStringList {u"BETA"_s});

        // The bar's box switches the filter off and on again.
        grid->filterBar()->enabledBox()->click();
        // Switching off keeps the filter but shows every data row; switching on restores the
        // BETA-only result.
        QCOMPARE(view->dataRowCount(), 4);
        grid->filterBar()->enabledBox()->click();
        QCOMPARE(shownTitles(), QStringList {u"BETA"_s});

        // Removing the last condition of each column leaves the view with no filter, and the bar
        // hides.
        filter.applyPick(column(Field::Lingua), {Kind::All, QString()});
        filter.applyPick(column(Field::Prezzo), {Kind::All, QString()});
        QVERIFY(!view->hasFilter());
        QVERIFY(!grid->filterBar()->isVisible());
    }

    // "(Custom...)" opens the custom filter dialog of the column, or the
    // filter builder when the column's filter is more than it can show.
    void customOpensTheRightDialog()
    {
        GridFilter& filter = grid->filter();
        QStringList opened;
        // Records which dialog class was opened, then rejects it from the event loop once the
        // dialog is running, so nothing is changed.
        filter.setDialogHook([&](QDialog& dialog) {
            opened << QString::fromLatin1(dialog.metaObject()->className());
            QTimer::singleShot(0, &dialog, &QDialog::reject);
        });
        // With no filter on the column, Custom opens the column's custom filter dialog.
        filter.applyPick(column(Field::Lingua), {ColumnFilterPick::Kind::Custom, QString()});
        // Three conditions on one column, set below as Lingua's column filter, make the second
        // Custom open the filter builder instead.
        FilterGroup threeConditions;
        for (const char* value : {"A", "B", "C"}) {
            threeConditions.items.push_back(FilterCondition {
                Field::Lingua, FilterOperator::NotEqual, {QString::fromLatin1(value)}});
        }
        view->setFilter(withColumnFilter({}, Field::Lingua, threeConditions));
        filter.applyPick(column(Field::Lingua), {ColumnFilterPick::Kind::Custom, QString()});
        QCOMPARE(opened, (QStringList {u"CustomFilterDialog"_s, u"FilterBuilderDialog"_s}));
    }

    void customizeOnTheBarOpensTheBuilderAndApplies()
    {
        GridFilter& filter = grid->filter();
        filter.applyPick(column(Field::Lingua), {ColumnFilterPick::Kind::Value, u"ITALIANO"_s});
        filter.setDialogHook([&](QDialog& dialog) {
            // The hook is only reached here through the builder, so the cast holds; the builder
            // starts from a filter equal to the view's.
            auto& builder = static_cast<FilterBuilderDialog&>(dialog);
            QCOMPARE(builder.filter(), view->filter());
            QTimer::singleShot(0, &dialog, [&builder] {
                FilterExpression wider;
                // Prezzo greater than 6 keeps ALFA (10) and GAMMA (7) and drops BETA (5) and DELTA
                // (blank); the earlier ITALIANO condition is replaced, not kept.
                wider.root.items.push_back(
                    FilterCondition {Field::Prezzo, FilterOperator::Greater, {6.0}});
                builder.setFilter(wider);
                builder.accept();
            });
        });
        grid->filterBar()->customizeButton()->click();
        QCOMPARE(shownTitles(), (QStringList {u"ALFA"_s, u"GAMMA"_s}));
    }

    // One language held in several spellings is listed once, spelt as in
    // the first book of the table (by title), and picking it shows them all;
    // amounts listed once per shown text.
    void dropDownPicksEveryLetterCaseOfAValue()
    {
        // AAA sorts before every other title, so its spelling "italiano" names the merged entry;
        // 9,991 and 9,989 both show as 9,99.
        for (const auto& [title, language, price] :
            {std::tuple {"AAA", "italiano", "9,991"}, {"ZZZ", "Italiano", "9,989"}}) {
            table->append();
            table->setText(Field::Titolo, QString::fromLatin1(title));
            table->setText(Field::Lingua, QString::fromLatin1(language));
            table->setText(Field::Prezzo, QString::fromLatin1(price));
            table->post();
        }
        const QStringList special = {u"(All)"_s, u"(Custom...)"_s, u"(Blanks)"_s, u"(NonBlanks)"_s};
        auto entries = [this] {
            QStringList texts;
            for (int row = 0; row < dropDown()->list()->model()->rowCount(); ++row)
                texts << dropDown()->list()->model()->index(row, 0).data().toString();
            return texts;
        };
        // Finds the one entry whose display text is exactly the given one, makes it current and
        // confirms it with Enter.
        auto pick = [this](const QString& text) {
            QListView* list = dropDown()->list();
            const QModelIndexList found = list->model()->match(
                list->model()->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly);
            QCOMPARE(found.size(), 1);
            list->setCurrentIndex(found[0]);
            QTest::keyClick(list, Qt::Key_Return);
        };

        grid->openFilterDropDown(column(Field::Lingua));
        // ITALIANO of ALFA and DELTA and both new spellings fold into one entry.
        QCOMPARE(entries(), special + QStringList({u"INGLESE"_s, u"italiano"_s}));
        pick(u"italiano"_s);
        // The pick matches every letter case of the value, so all four Italian books show, in
        // title order.
        QCOMPARE(shownTitles(), (QStringList {u"AAA"_s, u"ALFA"_s, u"DELTA"_s, u"ZZZ"_s}));

        grid->openFilterDropDown(column(Field::Prezzo));
        // Amounts are ordered by value, not text, so 10,00 follows 9,99.
        QCOMPARE(entries(), special + QStringList({u"5,00"_s, u"7,00"_s, u"9,99"_s, u"10,00"_s}));
        // Both stored prices that show as 9,99 match; ALFA's 10 does not.
        pick(u"9,99"_s);
        QCOMPARE(shownTitles(), (QStringList {u"AAA"_s, u"ZZZ"_s}));
    }

    // Titles are listed once whatever their letter case, accents apart, in
    // collated order, spelt as the first of them in the table (lower case
    // sorts first); picking one filters by it.
    void dropDownListsTitlesOnceInCollatedOrder()
    {
        for (const char16_t* title :
            {u"citt\u00E0", u"CITT\u00C0", u"Citta", u"cittadella", u"Citt\u00E0 di vetro"}) {
            table->append();
            table->setText(Field::Titolo, QString::fromUtf16(title));
            table->post();
        }
        grid->openFilterDropDown(column(Field::Titolo));
        QAbstractItemModel* model = dropDown()->list()->model();
        QStringList values;
        // Starts at row 4 to skip the four special entries.
        for (int row = 4; row < model->rowCount(); ++row)
            values << model->index(row, 0).data().toString();
        // "città" and "CITTÀ" fold into one entry; "Citta" stays apart because of the accent yet
        // sorts beside it, before the longer titles.
        QCOMPARE(values,
            (QStringList {u"ALFA"_s, u"BETA"_s, u"Citta"_s, u"citt\u00E0"_s,
                u"Citt\u00E0 di vetro"_s, u"cittadella"_s, u"DELTA"_s, u"GAMMA"_s}));
        // Row 4 + 3 is the fourth value, "città".
        dropDown()->list()->setCurrentIndex(model->index(4 + 3, 0));
        QTest::keyClick(dropDown()->list(), Qt::Key_Return);
        // Both spellings of "città" match; "Citta" without the accent does not.
        QCOMPARE(shownTitles(), (QStringList {u"citt\u00E0"_s, u"CITT\u00C0"_s}));
    }

    // The builder shows the name of the filter file last opened or saved,
    // each time it opens again.
    void builderKeepsTheChosenFileName()
    {
        QTemporaryDir dir;
        GridFilter& filter = grid->filter();
        filter.applyPick(column(Field::Lingua), {ColumnFilterPick::Kind::Value, u"ITALIANO"_s});
        QStringList captions;
        // Extra action run inside the next builder before it is rejected; empty means just open
        // and close.
        std::function<void(FilterBuilderDialog&)> act;
        filter.setDialogHook([&](QDialog& dialog) {
            auto& builder = static_cast<FilterBuilderDialog&>(dialog);
            // The title is recorded as the builder opens, before act runs, so each entry shows the
            // name kept from the previous opening.
            captions << builder.windowTitle();
            QTimer::singleShot(0, &dialog, [&builder, &act] {
                if (act)
                    act(builder);
                builder.reject();
            });
        });
        // First opening: no file chosen yet, so the title shows untitled.flt.
        grid->filter().editFilter();
        QString saved = dir.filePath(u"lingua.flt"_s);
        act = [&](FilterBuilderDialog& builder) {
            // The file chooser is replaced so that Save As writes to the temporary path without
            // asking the user.
            builder.setFileChooser([&](auto, const QString&) { return saved; });
            builder.findChild<QPushButton*>(u"saveAs"_s)->click();
        };
        // The title is still untitled here; the save in this round sets lingua.flt for the next
        // opening, even though the builder is then rejected.
        grid->filter().editFilter();
        act = nullptr;
        grid->filter().editFilter();
        // Copies the file saved above so the later Open finds a real file under another name.
        QFile::copy(saved, dir.filePath(u"altro.flt"_s));
        act = [&](FilterBuilderDialog& builder) {
            builder.setFileChooser(
                [&](auto, const QString&) { return dir.filePath(u"altro.flt"_s); });
            builder.findChild<QPushButton*>(u"open"_s)->click();
        };
        // Opens showing lingua.flt, then loads altro.flt, whose name the last opening shows.
        grid->filter().editFilter();
        act = nullptr;
        grid->filter().editFilter();
        QCOMPARE(captions,
            (QStringList {u"Filter builder - [untitled.flt]"_s,
                u"Filter builder - [untitled.flt]"_s, u"Filter builder - [lingua.flt]"_s,
                u"Filter builder - [lingua.flt]"_s, u"Filter builder - [altro.flt]"_s}));
    }

    // Each change the user makes is announced once by the view, which owns
    // the filter; the dialogs edit a copy, so one cancelled leaves the view's
    // filter as it was, also after edits, while "Apply" has handed it back.
    void eachUserChangeIsAnnouncedOnce_data()
    {
        // Each row gives the change, how many times filterChanged and rowsChanged must fire, the
        // bar's expected text and the titles then shown.
        QTest::addColumn<UserChange>("change");
        QTest::addColumn<int>("announced");
        QTest::addColumn<QString>("barText");
        QTest::addColumn<QStringList>("shown");
        const QString italian = u"Lingua equals 'ITALIANO'"_s;
        const QStringList italianBooks {u"ALFA"_s, u"DELTA"_s};
        const QString english = u"Lingua equals 'INGLESE'"_s;
        // Adds a blank-price condition to the ITALIANO one: only DELTA has both.
        QTest::newRow("pick in a drop-down")
            << UserChange::PickValue << 1 << u"Lingua equals 'ITALIANO' and Prezzo is blank"_s
            << QStringList {u"DELTA"_s};
        // Switching off keeps the filter's text in the bar while all four books show in title
        // order.
        QTest::newRow("box of the bar")
            << UserChange::SwitchOffOnTheBar << 1 << italian
            << QStringList {u"ALFA"_s, u"BETA"_s, u"DELTA"_s, u"GAMMA"_s};
        // "or is blank" adds GAMMA, the one book without a language.
        QTest::newRow("custom filter, OK") << UserChange::CustomDialogAccepted << 1
                                           << u"(Lingua equals 'ITALIANO' or Lingua is blank)"_s
                                           << QStringList {u"ALFA"_s, u"DELTA"_s, u"GAMMA"_s};
        QTest::newRow("custom filter, Cancel")
            << UserChange::CustomDialogCancelled << 0 << italian << italianBooks;
        QTest::newRow("builder, OK")
            << UserChange::BuilderAccepted << 1 << english << QStringList {u"BETA"_s};
        QTest::newRow("builder, Cancel")
            << UserChange::BuilderCancelled << 0 << italian << italianBooks;
        // Apply hands the edited filter back once; the Cancel after it does not undo it.
        QTest::newRow("builder, Apply then Cancel")
            << UserChange::BuilderAppliedThenCancelled << 1 << english << QStringList {u"BETA"_s};
    }

    void eachUserChangeIsAnnouncedOnce()
    {
        QFETCH(UserChange, change);
        QFETCH(int, announced);
        QFETCH(QString, barText);
        QFETCH(QStringList, shown);
        GridFilter& filter = grid->filter();
        // The starting filter is set before the spies exist, so its own announcement is not
        // counted.
        filter.applyPick(column(Field::Lingua), {ColumnFilterPick::Kind::Value, u"ITALIANO"_s});
        const FilterExpression before = view->filter();
        QSignalSpy filterChanges(view.get(), &BandedTableView::filterChanged);
        QSignalSpy rowChanges(view.get(), &BandedTableView::rowsChanged);
        // In the custom filter dialog: "or is blank"; in the builder: the
        // value of the one condition becomes "INGLESE".
        auto editCustom = [](QDialog& dialog) {
            // Sets the dialog's join to "or" and its second condition's operator to "is blank".
            QTest::mouseClick(dialog.findChild<QRadioButton*>(u"or"_s), Qt::LeftButton);
            auto* second = dialog.findChild<QComboBox*>(u"operator2"_s);
            second->setCurrentIndex(second->findText(u"is blank"_s));
        };
        auto editBuilder = [](QDialog& dialog) {
            // The builder's first condition row holds the ITALIANO condition; its value is retyped
            // as INGLESE.
            QWidget* row = FilterBuilderRows::row(dialog, u"conditionRow"_s, u"0"_s);
            QLineEdit* value = row->findChild<ValueBox*>(u"value"_s)->lineEdit();
            value->clear();
            QTest::keyClicks(value, u"INGLESE"_s);
        };
        auto click = [](QDialog& dialog, const QString& button) {
            QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);
        };
        filter.setDialogHook([&](QDialog& dialog) {
            // The timer runs once the hook has returned and the dialog is open, so edits and
            // clicks happen inside it.
            QTimer::singleShot(0, &dialog, [&] {
                const bool custom = qobject_cast<CustomFilterDialog*>(&dialog);
                custom ? editCustom(dialog) : editBuilder(dialog);
                // The edited copy is the dialog's until it is handed back.
                QCOMPARE(view->filter(), before);
                QCOMPARE(filterChanges.size(), 0);
                switch (change) {
                case UserChange::CustomDialogAccepted:
                case UserChange::BuilderAccepted:
                    click(dialog, u"ok"_s);
                    break;
                case UserChange::BuilderAppliedThenCancelled:
                    click(dialog, u"apply"_s);
                    // Apply must announce the change at once, before the Cancel that follows.
                    QCOMPARE(filterChanges.size(), 1);
                    click(dialog, u"cancel"_s);
                    break;
                default:
                    click(dialog, u"cancel"_s);
                    break;
                }
            });
        });
        // Makes the change chosen by the data row; every builder case starts from the bar's
        // customize button.
        switch (change) {
        case UserChange::PickValue:
            filter.applyPick(column(Field::Prezzo), {ColumnFilterPick::Kind::Blanks, QString()});
            break;
        case UserChange::SwitchOffOnTheBar:
            grid->filterBar()->enabledBox()->click();
            break;
        case UserChange::CustomDialogAccepted:
        case UserChange::CustomDialogCancelled:
            filter.editColumnFilter(column(Field::Lingua));
            break;
        default:
            grid->filterBar()->customizeButton()->click();
            break;
        }
        // Every announced filter change also rebuilds the rows, so the two counts match.
        QCOMPARE(filterChanges.size(), announced);
        QCOMPARE(rowChanges.size(), announced);
        if (announced == 0)
            QCOMPARE(view->filter(), before);
        QCOMPARE(grid->filterBar()->textLabel()->text(), barText);
        // The bar's box mirrors whether the view's filter is enabled.
        QCOMPARE(grid->filterBar()->enabledBox()->isChecked(), view->isFilterEnabled());
        QCOMPARE(shownTitles(), shown);
    }

    void rowsChangedLaterFollowTheFilter()
    {
        grid->filter().applyPick(
            column(Field::Lingua), {ColumnFilterPick::Kind::Value, u"INGLESE"_s});
        // Changes ALFA's language to INGLESE; after the post the view applies the filter again and
        // ALFA joins BETA.
        table->moveTo(0);
        table->edit();
        table->setText(Field::Lingua, u"INGLESE"_s);
        table->post();
        QCOMPARE(shownTitles(), (QStringList {u"ALFA"_s, u"BETA"_s}));
    }
};

// Creates the application and runs each private slot as a test, with init and cleanup around each;
// the moc include supplies the Q_OBJECT code for this class.
QTEST_MAIN(GridFilterTest)

#include "gridfilter_test.moc"

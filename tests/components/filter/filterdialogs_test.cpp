// The custom filter and filter builder dialogs, driven as a user would.
#include "components/filter/customfilterdialog.h"
#include "components/filter/filterbuilderdialog.h"
#include "components/filter/filterfile.h"
#include "components/filter/filtertext.h"
#include "components/filter/valuebox.h"
#include "components/texts/componenttexts.h"
#include "data/error.h"
#include "filterbuilderrows.h"
#include "filterfixture.h"
#include "testenvironment.h"
#include "windowfit.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

using FilterBuilderRows::menuTexts;
using FilterBuilderRows::row;

using enum FilterOperator;
using G = GroupOperator;

// Fires the action whose text matches exactly, '&' mnemonic included, from the row's "rowMenu"
// tool button. It then processes events so rows the dialog rebuilds are in place before the caller
// looks them up. If no action matches, QFAIL records the failure and returns from this helper
// only, so the calling test goes on.
void triggerMenu(QWidget* row, const QString& text)
{
    const QToolButton* button = row->findChild<QToolButton*>(u"rowMenu"_s);
    for (QAction* action : button->menu()->actions()) {
        if (action->text() == text) {
            action->trigger();
            // The action may change the draft and rebuild the tree's row widgets, and later row()
            // lookups need the new rows.
            QCoreApplication::processEvents();
            return;
        }
    }
    QFAIL(qPrintable(u"no menu item "_s + text));
}

// Selects an item by its exact visible text. A missing item fails through QVERIFY2 with that text
// as the message, and the box is then left unchanged.
void choose(QComboBox* box, const QString& text)
{
    const int index = box->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    box->setCurrentIndex(index);
}

// The value fields of a condition row, once the row has shown its new ones.
QList<ValueBox*> valueBoxes(QWidget* row)
{
    // Rows replace their value fields when the operator changes, and the new ones only show once
    // pending events are handled, so stale or hidden fields would otherwise be counted.
    QCoreApplication::processEvents();
    QList<ValueBox*> boxes;
    // All children named "value", hidden ones included; only those not hidden are kept below.
    const QList<ValueBox*> all = row->findChildren<ValueBox*>(u"value"_s);
    for (ValueBox* box : all) {
        if (!box->isHidden())
            boxes << box;
    }
    // findChildren's order need not match the fields' places in the row, so they are ordered by
    // their "index" property. A box without that property reads as index 0.
    std::sort(boxes.begin(), boxes.end(), [](ValueBox* a, ValueBox* b) {
        return a->property("index").toInt() < b->property("index").toInt();
    });
    return boxes;
}

// Replaces the box's text key by key, so the box reacts as it does to a user typing, rather than
// appending to what was there.
void type(ValueBox* box, const QString& text)
{
    box->lineEdit()->clear();
    QTest::keyClicks(box->lineEdit(), text);
}

} // namespace

// Drives both filter dialogs through their widgets, found by object name, and checks the filters
// they hand back. Every test builds its dialog on the columns of the shared books catalogue.
class FilterDialogsTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests. The three books give three distinct Titolo values but only two
    // distinct Lingua values, because r1 and r3 share ITALIANO. The value-list checks below count
    // on exactly that: 3 titles, 2 languages.
    void initTestCase()
    {
        TestEnvironment::pin();
        componentTexts().clear();
        books.add(u"r1"_s, {{Field::Titolo, u"Alfa"_s}, {Field::Lingua, u"ITALIANO"_s}});
        books.add(u"r2"_s, {{Field::Titolo, u"Zeta"_s}, {Field::Lingua, u"INGLESE"_s}});
        books.add(u"r3"_s, {{Field::Titolo, u"Beta"_s}, {Field::Lingua, u"ITALIANO"_s}});
    }

    // Each filter dialog, as it opens, fits the smallest screens and shows
    // every control whole (the builder's rows scroll in their tree).
    void dialogsFitSmallScreens_data()
    {
        // One row per dialog; "builder" picks which dialog is built.
        QTest::addColumn<bool>("builder");
        QTest::newRow("custom filter") << false;
        QTest::newRow("filter builder") << true;
    }

    void dialogsFitSmallScreens()
    {
        QFETCH(bool, builder);
        FilterExpression filter;
        // The builder gets a nested group, so its tree holds group, condition and prompt rows when
        // measured; the custom dialog is measured with no filter set.
        filter.root = {G::And,
            {FilterCondition {Field::Titolo, Like, {u"A%"_s}},
                FilterGroup {G::Or,
                    {FilterCondition {Field::Prezzo, Between, {10.0, 20.5}},
                        FilterCondition {Field::Lingua, In, {u"ITALIANO"_s, u"INGLESE"_s}}}}}};
        std::unique_ptr<QDialog> dialog;
        if (builder) {
            auto filterBuilder = std::make_unique<FilterBuilderDialog>(books.columns());
            filterBuilder->setFilter(filter);
            dialog = std::move(filterBuilder);
        } else {
            dialog = std::make_unique<CustomFilterDialog>(books.columns(), Field::Titolo);
        }
        dialog->show();
        // Lets pending layout requests run so the dialog's size is final before it is measured,
        // without spinning a full event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Each small screen's usable room must hold the dialog in both width and height; a failure
        // names the screen.
        for (const WindowFit::Screen& screen : WindowFit::smallScreens) {
            QVERIFY2(
                dialog->width() <= screen.room.width() && dialog->height() <= screen.room.height(),
                screen.name);
        }
        // cutControls lists controls that don't show whole; the list becomes the failure message.
        const QStringList cut = WindowFit::cutControls(*dialog);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u", "_s)));
    }

    void builderBuildsAndAppliesATwoGroupFilter()
    {
        FilterBuilderDialog dialog(books.columns());
        dialog.show();
        // The spy exists before any click, so every emission of applied is counted.
        QSignalSpy applied(&dialog, &FilterBuilderDialog::applied);
        // A new builder has no file of its own, so its caption names untitled.flt.
        QCOMPARE(dialog.windowTitle(), u"Filter builder - [untitled.flt]"_s);

        // A condition on the title, through the prompt line of the top group.
        QWidget* prompt = row(dialog, u"promptRow"_s, QString());
        QVERIFY(prompt);
        QCOMPARE(prompt->findChild<QToolButton*>()->text(),
            u"press the button to add a new condition"_s);
        // The click adds a condition as item 0. Its column is left as it comes, and the expected
        // filter below shows it as Titolo.
        QTest::mouseClick(prompt->findChild<QToolButton*>(), Qt::LeftButton);
        QCoreApplication::processEvents();
        QWidget* title = row(dialog, u"conditionRow"_s, u"0"_s);
        QVERIFY(title);
        choose(title->findChild<QComboBox*>(u"operator"_s), u"like"_s);
        type(valueBoxes(title).value(0), u"A%"_s);

        // A subgroup, "OR", of a price range and a list of languages.
        QWidget* top = row(dialog, u"groupRow"_s, QString());
        QCOMPARE(top->findChild<QLabel*>(u"lead"_s)->text(), u"Filter"_s);
        QCOMPARE(top->findChild<QLabel*>(u"groupCaption"_s)->text(), u"<root>"_s);
        // The group goes in after the condition, at index 1, and already holds one condition row,
        // "1/0", so no extra click is needed for it.
        triggerMenu(top, u"Add &Group"_s);
        QWidget* group = row(dialog, u"groupRow"_s, u"1"_s);
        QVERIFY(group);
        QCOMPARE(group->findChild<QLabel*>(u"groupCaption"_s)->text(),
            u"applies to the following conditions"_s);
        choose(group->findChild<QComboBox*>(u"groupOperator"_s), u"OR"_s);
        QWidget* price = row(dialog, u"conditionRow"_s, u"1/0"_s);
        QVERIFY(price);
        choose(price->findChild<QComboBox*>(u"column"_s), u"Prezzo"_s);
        // "between" needs two value fields, checked right after.
        choose(price->findChild<QComboBox*>(u"operator"_s), u"between"_s);
        QCoreApplication::processEvents();
        QCOMPARE(valueBoxes(price).size(), 2);
        QCOMPARE(valueBoxes(price)[0]->lineEdit()->placeholderText(), u"<empty>"_s);
        type(valueBoxes(price)[0], u"10"_s);
        // The decimal comma is read as a number, so "20,5" becomes 20.5 in the expected filter,
        // and filterText later prints it as 20,50.
        type(valueBoxes(price)[1], u"20,5"_s);

        // The subgroup's own prompt row (path "1") adds its second condition, which lands at
        // "1/1".
        QTest::mouseClick(
            row(dialog, u"promptRow"_s, u"1"_s)->findChild<QToolButton*>(), Qt::LeftButton);
        QCoreApplication::processEvents();
        QWidget* language = row(dialog, u"conditionRow"_s, u"1/1"_s);
        QVERIFY(language);
        choose(language->findChild<QComboBox*>(u"column"_s), u"Lingua"_s);
        choose(language->findChild<QComboBox*>(u"operator"_s), u"in"_s);
        QCoreApplication::processEvents();
        // The value list offers the column's values.
        ValueBox* first = valueBoxes(language).value(0);
        // loadValues fills the list with the column's distinct values: 2 for Lingua, INGLESE
        // first, so index 1 is ITALIANO.
        first->loadValues();
        QCOMPARE(first->count(), 2);
        QCOMPARE(first->itemText(0), u"INGLESE"_s);
        first->setCurrentIndex(1);
        QCOMPARE(first->currentText(), u"ITALIANO"_s);
        // The add button appends a second value field, into which INGLESE is typed.
        QTest::mouseClick(language->findChild<QToolButton*>(u"addValue"_s), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(valueBoxes(language).size(), 2);
        type(valueBoxes(language)[1], u"INGLESE"_s);

        // Apply emits applied once and keeps the dialog open, unlike OK.
        QTest::mouseClick(dialog.findChild<QPushButton*>(u"apply"_s), Qt::LeftButton);
        QCOMPARE(applied.size(), 1);
        QVERIFY(dialog.isVisible()); // applied without closing

        FilterExpression expected;
        expected.root = {G::And,
            {FilterCondition {Field::Titolo, Like, {u"A%"_s}},
                FilterGroup {G::Or,
                    {FilterCondition {Field::Prezzo, Between, {10.0, 20.5}},
                        FilterCondition {Field::Lingua, In, {u"ITALIANO"_s, u"INGLESE"_s}}}}}};
        // The signal's first argument carries the built FilterExpression, which must equal
        // filter().
        QCOMPARE(applied[0][0].value<FilterExpression>(), expected);
        QCOMPARE(dialog.filter(), expected);
        // filterText renders numbers with two decimals and a comma, quotes strings, and wraps the
        // OR subgroup in parentheses.
        QCOMPARE(filterText(dialog.filter(), books.columns()),
            u"Titolo like 'A%' and (Prezzo between 10,00 and 20,50 or Lingua in ('ITALIANO', 'INGLESE'))"_s);

        // OK accepts the dialog and leaves the same filter as the earlier apply.
        QTest::mouseClick(dialog.findChild<QPushButton*>(u"ok"_s), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.filter(), expected);
    }

    // A condition's value fields follow its operator: a list grows and
    // shrinks, never below one value; a range shows "and" between its two.
    // The tree gives the row the room its fields take.
    void builderValueFieldsFollowTheOperator()
    {
        FilterBuilderDialog dialog(books.columns());
        FilterExpression filter;
        // A single In condition with one value, so the row starts at the smallest list.
        filter.root.items.emplace_back(FilterCondition {Field::Lingua, In, {u"ITALIANO"_s}});
        dialog.setFilter(filter);
        dialog.show();
        // Size hints are compared below, so the window must be exposed and laid out first.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QWidget* condition = row(dialog, u"conditionRow"_s, u"0"_s);
        QVERIFY(condition);
        // The row's button as it shows now; the fields it made anew show once
        // events are processed.
        auto button = [condition](const QString& name) {
            QCoreApplication::processEvents();
            const QList<QToolButton*> buttons = condition->findChildren<QToolButton*>(name);
            for (QToolButton* b : buttons) {
                if (!b->isHidden())
                    return b;
            }
            return static_cast<QToolButton*>(nullptr);
        };
        // The top-level item is the root group, and its first child holds the condition row.
        QTreeWidgetItem* item
            = dialog.findChild<QTreeWidget*>(u"conditions"_s)->topLevelItem(0)->child(0);
        // Baseline width with one value field; more fields must widen the item.
        const int oneValueWidth = item->sizeHint(0).width();
        // With one value left, removal is disabled, so a list never drops below one value.
        QVERIFY(!button(u"removeValue"_s)->isEnabled());

        QTest::mouseClick(button(u"addValue"_s), Qt::LeftButton);
        QTest::mouseClick(button(u"addValue"_s), Qt::LeftButton);
        // One field plus two clicks gives 3.
        QCOMPARE(valueBoxes(condition).size(), 3);
        QVERIFY(button(u"removeValue"_s)->isEnabled());
        // The tree item's size hint follows the row widget's own, so the tree gives the row
        // exactly the room its fields take.
        QCOMPARE(item->sizeHint(0), condition->sizeHint());
        QVERIFY(item->sizeHint(0).width() > oneValueWidth);
        // Fields are now ITALIANO, INGLESE and an empty one. After two removals one field is left,
        // and the apply below yields the original ITALIANO filter, so the first value survives.
        type(valueBoxes(condition)[1], u"INGLESE"_s);
        QTest::mouseClick(button(u"removeValue"_s), Qt::LeftButton);
        QTest::mouseClick(button(u"removeValue"_s), Qt::LeftButton);
        QCOMPARE(valueBoxes(condition).size(), 1);
        QVERIFY(!button(u"removeValue"_s)->isEnabled());
        // apply() returns whether the draft was taken as the filter.
        QVERIFY(dialog.apply());
        QCOMPARE(dialog.filter(), filter);

        // Switching to a range swaps the row to exactly two fields.
        choose(condition->findChild<QComboBox*>(u"operator"_s), u"between"_s);
        QCOMPARE(valueBoxes(condition).size(), 2);
        QStringList labels;
        // Only labels inside the "values" widget that are not hidden count; the one expected is
        // the "and" between the two range fields.
        const QList<QLabel*> all
            = condition->findChild<QWidget*>(u"values"_s)->findChildren<QLabel*>();
        for (const QLabel* label : all) {
            if (!label->isHidden())
                labels << label->text();
        }
        QCOMPARE(labels, QStringList {u"and"_s});
        QVERIFY(!button(u"addValue"_s));
        QCOMPARE(item->sizeHint(0), condition->sizeHint());
    }

    void builderMenusDependOnTheRow()
    {
        FilterBuilderDialog dialog(books.columns());
        QWidget* top = row(dialog, u"groupRow"_s, QString());
        // An empty top group offers adding only; "Clear &All" appears only once it holds items.
        QCOMPARE(menuTexts(top), QStringList({u"Add &Condition"_s, u"Add &Group"_s}));

        FilterExpression filter;
        // Blank and NotBlank take no values, so no value fields are needed.
        filter.root = {G::NotOr,
            {FilterCondition {Field::Titolo, Blank, {}},
                FilterGroup {G::And, {FilterCondition {Field::Lingua, NotBlank, {}}}}}};
        dialog.setFilter(filter);
        top = row(dialog, u"groupRow"_s, QString());
        QCOMPARE(top->findChild<QComboBox*>(u"groupOperator"_s)->currentText(), u"NOT OR"_s);
        QCOMPARE(
            menuTexts(top), QStringList({u"Add &Condition"_s, u"Add &Group"_s, u"Clear &All"_s}));
        // Every row below the root offers "&Remove Row"; the root never does.
        const QStringList member = {u"Add &Condition"_s, u"Add &Group"_s, u"&Remove Row"_s};
        QCOMPARE(menuTexts(row(dialog, u"groupRow"_s, u"1"_s)), member);
        QCOMPARE(menuTexts(row(dialog, u"conditionRow"_s, u"0"_s)), member);
        QCOMPARE(menuTexts(row(dialog, u"conditionRow"_s, u"1/0"_s)), member);

        // A condition's new neighbour goes right after it.
        triggerMenu(row(dialog, u"conditionRow"_s, u"0"_s), u"Add &Condition"_s);
        // draft() is the tree's working copy; filter() changes only on apply or OK.
        QCOMPARE(dialog.draft().root().items.size(), 3u);
        QVERIFY(!dialog.draft().isGroup({1}));
        QVERIFY(dialog.draft().isGroup({2}));
        // Removing the group at 2, then the condition at 0, leaves only the added condition, now
        // moved to index 0.
        triggerMenu(row(dialog, u"groupRow"_s, u"2"_s), u"&Remove Row"_s);
        triggerMenu(row(dialog, u"conditionRow"_s, u"0"_s), u"&Remove Row"_s);
        QCOMPARE(dialog.draft().root().items.size(), 1u);
        QVERIFY(row(dialog, u"conditionRow"_s, u"0"_s));
        QVERIFY(!row(dialog, u"conditionRow"_s, u"1"_s));
        // "Clear &All" empties the root, and its menu falls back to the two add actions.
        triggerMenu(row(dialog, u"groupRow"_s, QString()), u"Clear &All"_s);
        QVERIFY(dialog.draft().root().items.empty());
        QCOMPARE(menuTexts(row(dialog, u"groupRow"_s, QString())),
            QStringList({u"Add &Condition"_s, u"Add &Group"_s}));
        // Cancel hands back nothing new.
        QTest::mouseClick(dialog.findChild<QPushButton*>(u"cancel"_s), Qt::LeftButton);
        // The draft's edits never reached filter(), which still holds what setFilter gave.
        QCOMPARE(dialog.filter(), filter);
    }

    void builderRefusesInvalidValues()
    {
        FilterBuilderDialog dialog(books.columns());
        dialog.show();
        QSignalSpy applied(&dialog, &FilterBuilderDialog::applied);
        FilterExpression filter;
        filter.root.items.emplace_back(
            FilterCondition {Field::AnnoPubblicazione, Equal, {QDate(2024, 2, 29)}});
        dialog.setFilter(filter);
        QWidget* date = row(dialog, u"conditionRow"_s, u"0"_s);
        QCOMPARE(valueBoxes(date)[0]->currentText(), u"29/02/2024"_s);
        auto* invalid = date->findChild<QLabel*>(u"invalidValue"_s);
        // The date typed has a day its month lacks. Typing alone shows no mark; validation runs on
        // apply.
        type(valueBoxes(date)[0], u"31/02/2024"_s);
        QVERIFY(invalid->isHidden());
        // A refused apply emits nothing and shows the mark.
        QTest::mouseClick(dialog.findChild<QPushButton*>(u"apply"_s), Qt::LeftButton);
        QCOMPARE(applied.size(), 0);
        QVERIFY(invalid->isVisible());
        QCOMPARE(invalid->text(), u"Invalid value"_s);
        // OK is refused the same way and the dialog stays open.
        QTest::mouseClick(dialog.findChild<QPushButton*>(u"ok"_s), Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        // Mending the value takes the mark away.
        type(valueBoxes(date)[0], u"01/03/2024"_s);
        QVERIFY(invalid->isHidden());
        // Once valid, apply succeeds and the value is stored as a QDate, not as text.
        QVERIFY(dialog.apply());
        QCOMPARE(
            dialog.filter().root.items[0].condition()->values[0], FieldValue(QDate(2024, 3, 1)));
    }

    void builderSavesAndOpensFilterFiles()
    {
        QTemporaryDir dir;
        FilterBuilderDialog dialog(books.columns());
        QString chosen;
        QList<std::pair<FilterBuilderDialog::FileAction, QString>> asked;
        // The chooser stands in for the file dialog: it logs each request with its action and
        // suggested name, and returns `chosen`, where an empty string means the user cancelled.
        dialog.setFileChooser([&](FilterBuilderDialog::FileAction action, const QString& name) {
            asked.append({action, name});
            return chosen;
        });
        FilterExpression filter;
        // The null FieldValue in the In list must survive a save and load round trip.
        filter.root = {G::Or,
            {FilterCondition {Field::Lingua, In, {u"ITALIANO"_s, FieldValue()}},
                FilterCondition {Field::Prezzo, Greater, {12.5}}}};
        dialog.setFilter(filter);

        chosen = dir.filePath(u"lingue.flt"_s);
        QTest::mouseClick(dialog.findChild<QPushButton*>(u"saveAs"_s), Qt::LeftButton);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].first, FilterBuilderDialog::FileAction::Save);
        // The suggested name is the dialog's current file name.
        QCOMPARE(asked[0].second, u"untitled.flt"_s);
        QCOMPARE(FilterFile::load(chosen, books.columns()), filter);
        QCOMPARE(dialog.windowTitle(), u"Filter builder - [lingue.flt]"_s);
        // Caption and fileName() keep the base name only, not the directory.
        QCOMPARE(dialog.fileName(), u"lingue.flt"_s);

        // Opening reads the file into the tree; the filter is taken on apply.
        dialog.setFilter(FilterExpression());
        chosen.clear(); // the user cancels
        QTest::mouseClick(dialog.findChild<QPushButton*>(u"open"_s), Qt::LeftButton);
        // A cancelled choice leaves the draft untouched.
        QVERIFY(dialog.draft().root().items.empty());
        chosen = dir.filePath(u"lingue.flt"_s);
        QTest::mouseClick(dialog.findChild<QPushButton*>(u"open"_s), Qt::LeftButton);
        QCOMPARE(asked.last().first, FilterBuilderDialog::FileAction::Open);
        // Opening fills the draft only; filter() still holds the empty filter until apply.
        QCOMPARE(dialog.draft().expression(), filter);
        QVERIFY(dialog.apply());
        QCOMPARE(dialog.filter(), filter);

        // A damaged file leaves the tree, the filter and the caption alone.
        const QString damaged = dir.filePath(u"rotto.flt"_s);
        // The last line breaks off after "condition", which makes the file fail to parse.
        TestEnvironment::writeFile(damaged, "TOMARIO filter 1\ngroup and\ncondition");
        try {
            // openFile reports a parse failure by throwing Error.
            dialog.openFile(damaged);
            QFAIL("opened a damaged file");
        } catch (const Error& error) {
            QCOMPARE(error.message(), u"Can't build filter from source"_s);
        }
        // Draft, filter, caption and the first row's column all keep what the earlier open loaded.
        QCOMPARE(dialog.draft().expression(), filter);
        QCOMPARE(dialog.filter(), filter);
        QCOMPARE(dialog.windowTitle(), u"Filter builder - [lingue.flt]"_s);
        QCOMPARE(row(dialog, u"conditionRow"_s, u"0"_s)
                     ->findChild<QComboBox*>(u"column"_s)
                     ->currentText(),
            u"Lingua"_s);
    }

    // Filter files of many conditions, or of groups nested as deep as a file
    // may hold them, open in the builder at once.
    void builderOpensLargeFilterFiles_data()
    {
        // Each row carries the file's bytes, the number of conditions it holds, and the kind and
        // path of a row that lies at the end of the tree.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("conditions");
        // A row seen at the end of the tree.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("path");
        // A single OR group of 2000 conditions, so the last condition's path is "1999".
        QByteArray flat = "TOMARIO filter 1\ngroup or\n";
        for (int i = 0; i < 2000; ++i)
            flat += "condition titolo equals \"Titolo " + QByteArray::number(i) + "\"\n";
        flat += "end\n";
        QTest::newRow("2 000 conditions in one group")
            << flat << 2000 << u"conditionRow"_s << u"1999"_s;
        // Each level opens a group holding one condition, and all the groups close at the end.
        // With N = maxFilterDepth levels that gives N conditions, and the tree ends with the top
        // group's prompt row (empty path).
        QByteArray nested = "TOMARIO filter 1\n";
        for (int level = 0; level < maxFilterDepth; ++level)
            nested += "group and\ncondition lingua blank\n";
        for (int level = 0; level < maxFilterDepth; ++level)
            nested += "end\n";
        QTest::newRow("groups nested as deep as they may")
            << nested << maxFilterDepth << u"promptRow"_s << QString();
    }

    void builderOpensLargeFilterFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, conditions);
        QFETCH(QString, kind);
        QFETCH(QString, path);
        QTemporaryDir dir;
        const QString name = dir.filePath(u"grande.flt"_s);
        TestEnvironment::writeFile(name, file);
        FilterBuilderDialog dialog(books.columns());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Opens the file directly, with no chooser involved.
        dialog.openFile(name);
        QCOMPARE(dialog.windowTitle(), u"Filter builder - [grande.flt]"_s);
        QVERIFY(row(dialog, u"conditionRow"_s, u"0"_s));
        // The rows at the end are there once scrolled into view.
        auto* tree = dialog.findChild<QTreeWidget*>(u"conditions"_s);
        tree->scrollToBottom();
        QWidget* last = row(dialog, kind, path);
        QVERIFY(last);
        // The row's rectangle, mapped into viewport coordinates, must overlap the visible area.
        QVERIFY(tree->viewport()->rect().intersects(
            QRect(last->mapTo(tree->viewport(), QPoint()), last->size())));
        QVERIFY(dialog.apply());
        // Parsing the same bytes gives the filter the dialog must hold after apply.
        const FilterExpression filter = FilterFile::read(file, books.columns());
        QCOMPARE(dialog.filter(), filter);
        int count = 0;
        // Walks down one chain of groups, counting each level's conditions and stepping into the
        // last subgroup found. It stops at a level with none, which covers both files, since each
        // level has at most one subgroup.
        for (const FilterGroup* group = &filter.root; group;) {
            const FilterGroup* inner = nullptr;
            for (const FilterNode& item : group->items) {
                count += item.condition() ? 1 : 0;
                inner = item.group() ? item.group() : inner;
            }
            group = inner;
        }
        QCOMPARE(count, conditions);
    }

    // Rows come into view after "Apply" refused an invalid value: the
    // invalid one shows its mark as well.
    void builderMarksInvalidValuesOnRowsComingIntoView()
    {
        FilterBuilderDialog dialog(books.columns());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        FilterExpression filter;
        // 120 conditions with distinct dates; the tree cannot show them all at once.
        for (int day = 1; day <= 120; ++day) {
            filter.root.items.emplace_back(FilterCondition {
                Field::AnnoPubblicazione, Equal, {QDate(2024, 1, 1).addDays(day)}});
        }
        dialog.setFilter(filter);
        auto* tree = dialog.findChild<QTreeWidget*>(u"conditions"_s);
        // Row 119, the last one, has a widget only once scrolled into view.
        tree->scrollToBottom();
        QWidget* last = row(dialog, u"conditionRow"_s, u"119"_s);
        QVERIFY(last);
        // The invalid text lives only in that row's field until the draft takes it.
        type(valueBoxes(last)[0], u"31/02/2024"_s);
        // A new row, added at the top, makes the rows anew.
        tree->scrollToTop();
        // Row 119 still holds the invalid value afterwards, so the root menu's new condition goes
        // after the existing ones.
        triggerMenu(row(dialog, u"groupRow"_s, QString()), u"Add &Condition"_s);
        QCoreApplication::processEvents();
        // Scrolled to the top after the rebuild, the far rows have no widgets.
        QVERIFY(!row(dialog, u"conditionRow"_s, u"119"_s));
        // The invalid value was kept through the rebuild, so apply still refuses.
        QVERIFY(!dialog.apply());
        tree->scrollToBottom();
        last = row(dialog, u"conditionRow"_s, u"119"_s);
        QVERIFY(last);
        // The row made again on scrolling shows the mark; its valid neighbour 118 does not.
        QVERIFY(last->findChild<QLabel*>(u"invalidValue"_s)->isVisible());
        QVERIFY(row(dialog, u"conditionRow"_s, u"118"_s)
                    ->findChild<QLabel*>(u"invalidValue"_s)
                    ->isHidden());
    }

    // QDialog::open shows the builder, window-modal; it asks for no file.
    void builderShownByOpenAsksForNoFile()
    {
        FilterBuilderDialog dialog(books.columns());
        int asked = 0;
        // Counts chooser calls; showing the dialog must make none.
        dialog.setFileChooser([&](auto, const QString&) {
            ++asked;
            return QString();
        });
        static_cast<QDialog&>(dialog).open(); // as code that shows any dialog does
        QVERIFY(dialog.isVisible());
        // QDialog::open makes the dialog window-modal, unlike exec.
        QCOMPARE(dialog.windowModality(), Qt::WindowModal);
        QCOMPARE(asked, 0);
        dialog.reject();
    }

    // No chooser is set, so real QFileDialog instances are shown and inspected.
    void builderFileDialogs()
    {
        FilterBuilderDialog dialog(books.columns());
        dialog.show();
        QString title, suffix, selected;
        QStringList filters;
        bool native = true;
        // Reads the modal file dialog's settings, then rejects it so the blocking call behind the
        // click returns.
        auto inspect = [&] {
            auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(files);
            title = files->windowTitle();
            suffix = files->defaultSuffix();
            filters = files->nameFilters();
            native = !files->testOption(QFileDialog::DontUseNativeDialog);
            selected = files->selectedFiles().value(0);
            files->reject();
        };
        // A zero timer fires inside the file dialog's own event loop, after the click has opened
        // it.
        QTimer::singleShot(0, this, inspect);
        QTest::mouseClick(dialog.findChild<QPushButton*>(u"open"_s), Qt::LeftButton);
        QCOMPARE(title, u"Open an existing filter"_s);
        QCOMPARE(filters, QStringList({u"Filters (*.flt)"_s}));
        QCOMPARE(suffix, u"flt"_s);
        // The file dialog must not be native, or it would be no QFileDialog widget to find and
        // inspect.
        QVERIFY(!native);

        QTimer::singleShot(0, this, inspect);
        QTest::mouseClick(dialog.findChild<QPushButton*>(u"saveAs"_s), Qt::LeftButton);
        QCOMPARE(title, u"Save the active filter to file"_s);
        QCOMPARE(suffix, u"flt"_s);
        // Save suggests untitled.flt in some directory.
        QVERIFY(selected.endsWith(u"/untitled.flt"_s));
        // A cancelled save leaves the caption's file name as it was.
        QCOMPARE(dialog.windowTitle(), u"Filter builder - [untitled.flt]"_s);
    }

    void customFilterDialogWithLike()
    {
        // The dialog is bound to the Titolo column, named in its caption.
        CustomFilterDialog dialog(books.columns(), Field::Titolo);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), u"Custom Filter"_s);
        QCOMPARE(dialog.findChild<QLabel*>(u"heading"_s)->text(), u"Show rows where:"_s);
        QCOMPARE(dialog.findChild<QLabel*>(u"columnCaption"_s)->text(), u"Titolo"_s);
        QCOMPARE(dialog.findChild<QLabel*>(u"hintSingle"_s)->text(),
            u"Use _ to represent any single character"_s);
        QCOMPARE(dialog.findChild<QLabel*>(u"hintSeries"_s)->text(),
            u"Use % to represent any series of characters"_s);
        QCOMPARE(dialog.findChild<QRadioButton*>(u"and"_s)->text(), u"AND"_s);
        QCOMPARE(dialog.findChild<QRadioButton*>(u"or"_s)->text(), u"OR"_s);
        QCOMPARE(dialog.findChild<QPushButton*>(u"ok"_s)->text(), u"OK"_s);
        QCOMPARE(dialog.findChild<QPushButton*>(u"cancel"_s)->text(), u"Cancel"_s);

        auto* op1 = dialog.findChild<QComboBox*>(u"operator1"_s);
        auto* op2 = dialog.findChild<QComboBox*>(u"operator2"_s);
        auto* value1 = dialog.findChild<ValueBox*>(u"value1"_s);
        auto* value2 = dialog.findChild<ValueBox*>(u"value2"_s);
        // Operators of one value or none; ranges and lists belong to the builder.
        QCOMPARE(op1->itemText(0), QString());
        QVERIFY(op1->findText(u"like"_s) > 0);
        QVERIFY(op1->findText(u"is blank"_s) > 0);
        // Operators taking two or more values, or no typed value like "is today", are not offered.
        QCOMPARE(op1->findText(u"between"_s), -1);
        QCOMPARE(op1->findText(u"in"_s), -1);
        QCOMPARE(op1->findText(u"is today"_s), -1);

        choose(op1, u"like"_s);
        QTest::keyClicks(value1->lineEdit(), u"a%"_s);
        QTest::mouseClick(dialog.findChild<QRadioButton*>(u"or"_s), Qt::LeftButton);
        choose(op2, u"equals"_s);
        value2->loadValues();
        // The three books give 3 distinct titles.
        QCOMPARE(value2->count(), 3); // Alfa, Beta, Zeta
        value2->setCurrentIndex(value2->findText(u"Zeta"_s));
        // Selecting the already chosen operator again keeps value1's text, as the expected filter
        // shows.
        choose(op1, u"like"_s);
        QTest::mouseClick(dialog.findChild<QPushButton*>(u"ok"_s), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const FilterGroup expected {G::Or,
            {FilterCondition {Field::Titolo, Like, {u"a%"_s}},
                FilterCondition {Field::Titolo, Equal, {u"Zeta"_s}}}};
        // The OR radio button sets the group's operator.
        QCOMPARE(dialog.filter(), expected);

        // Shown again, the dialog holds the same conditions.
        CustomFilterDialog again(books.columns(), Field::Titolo);
        // setFilter puts each condition back into its operator and value slot, and the OR choice
        // into the radio buttons.
        again.setFilter(expected);
        QCOMPARE(again.findChild<QComboBox*>(u"operator1"_s)->currentText(), u"like"_s);
        QCOMPARE(again.findChild<ValueBox*>(u"value1"_s)->currentText(), u"a%"_s);
        QVERIFY(again.findChild<QRadioButton*>(u"or"_s)->isChecked());
        QCOMPARE(again.findChild<ValueBox*>(u"value2"_s)->currentText(), u"Zeta"_s);
        QTest::mouseClick(again.findChild<QPushButton*>(u"ok"_s), Qt::LeftButton);
        QCOMPARE(again.filter(), expected);
    }

    void customFilterDialogLeavesOutEmptyConditionsAndRefusesInvalidOnes()
    {
        CustomFilterDialog dialog(books.columns(), Field::Prezzo);
        dialog.show();
        auto* op1 = dialog.findChild<QComboBox*>(u"operator1"_s);
        auto* value1 = dialog.findChild<ValueBox*>(u"value1"_s);
        auto* op2 = dialog.findChild<QComboBox*>(u"operator2"_s);
        // Prezzo offers no "like", which this dialog shows only for the Titolo column.
        QCOMPARE(op1->findText(u"like"_s), -1);
        choose(op1, u"is greater than"_s);
        // Text that isn't a number, for a numeric column.
        QTest::keyClicks(value1->lineEdit(), u"dodici"_s);
        choose(op2, u"is blank"_s);
        // A value-less operator disables its value field.
        QVERIFY(!dialog.findChild<ValueBox*>(u"value2"_s)->isEnabled());
        // The invalid value keeps the dialog open and shows its "invalid1" mark.
        QTest::mouseClick(dialog.findChild<QPushButton*>(u"ok"_s), Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.findChild<QLabel*>(u"invalid1"_s)->isVisible());
        QCOMPARE(dialog.findChild<QLabel*>(u"invalid1"_s)->text(), u"Invalid value"_s);
        value1->lineEdit()->clear(); // no value: the condition is left out
        QTest::mouseClick(dialog.findChild<QPushButton*>(u"ok"_s), Qt::LeftButton);
        // With value1 empty, only the blank condition remains, joined by the default AND.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(
            dialog.filter(), (FilterGroup {G::And, {FilterCondition {Field::Prezzo, Blank, {}}}}));
    }

    void customFilterDialogShowsOnlyWhatItCan()
    {
        const FilterCondition like {Field::Titolo, Like, {u"A%"_s}};
        const FilterCondition blank {Field::Titolo, Blank, {}};
        // canShow accepts an empty group, or at most two conditions under And or Or, all on the
        // given column, each with a one-value or no-value operator, and no subgroups.
        QVERIFY(CustomFilterDialog::canShow({}, Field::Titolo));
        QVERIFY(CustomFilterDialog::canShow({G::Or, {like, blank}}, Field::Titolo));
        // Three conditions are one more than the dialog has slots for.
        QVERIFY(!CustomFilterDialog::canShow({G::Or, {like, blank, like}}, Field::Titolo));
        QVERIFY(!CustomFilterDialog::canShow({G::NotAnd, {like}}, Field::Titolo));
        QVERIFY(!CustomFilterDialog::canShow({G::And, {like}}, Field::Lingua));
        QVERIFY(!CustomFilterDialog::canShow(
            {G::And, {FilterCondition {Field::Titolo, Between, {u"A"_s, u"B"_s}}}}, Field::Titolo));
        QVERIFY(
            !CustomFilterDialog::canShow({G::And, {FilterGroup {G::And, {like}}}}, Field::Titolo));
    }

private:
    // Filled once in initTestCase and shared by every test; its columns() feed each dialog.
    FilterCatalogue books;
};

// The moc include is needed because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(FilterDialogsTest)
#include "filterdialogs_test.moc"

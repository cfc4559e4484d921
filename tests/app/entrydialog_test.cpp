/*
 * Drives the book entry dialog TFMFSCAD the way a user does, with keys, clipboard pastes, drops
 * and clicks, and checks what its controls show and what the catalogue table then holds. init
 * builds a fresh set for each test: a temporary folder, a data module with Italian regional
 * settings over an empty table, the main window, and one dialog that the window's commands open.
 * cleanup tears them down in reverse. Modal runs go through runDialog, which registers the user's
 * steps with whenReady before the blocking command. designedControls is the design that the
 * dialog's own controls() table must match, row by row.
 */
#include "app/application.h"
#include "app/dbcontrols.h"
#include "app/entrydialog.h"
#include "app/mainwindow.h"
#include "components/grid/bandedtableview.h"
#include "data/codepage.h"
#include "data/datamodule.h"
#include "messageboxes.h"
#include "testenvironment.h"
#include "windowfit.h"

#include <QClipboard>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <span>

using namespace Qt::Literals::StringLiterals;

using State = CatalogueTable::State;

namespace {

using MessageBoxes::whenReady;

// Types into a control, replacing what it shows.
void type(QWidget* control, const QString& text)
{
    // The focus comes first, as a user clicking into the control would give it, so the keys reach
    // a control in the state it has while being typed in, and leave() can later take the focus
    // away from it.
    control->setFocus();
    // Only a line edit has its text selected, so the typed text replaces it. A date editor, combo
    // box or memo gets the keys wherever its cursor stands, and callers that need a clear date
    // editor select its inner editor themselves.
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->selectAll();
    // keyClicks sends a press and a release for each character of the text, so each character goes
    // through the control's own key filter and letter case.
    QTest::keyClicks(control, text);
}

// Leaves a control for the next one, as the Tab key does.
void leave(QWidget* control)
{
    // Tab moves the focus to the next control in the dialog's tab order. Tests that read a table
    // field after typing call this first, and a value the field refuses shows its message at this
    // point.
    QTest::keyClick(control, Qt::Key_Tab);
}

// The control of the open drop-down that takes the keys.
QWidget* popupFocus()
{
    // While it is open, the calendar of the date editor, not the dialog, is the active popup
    // widget.
    QWidget* popup = QApplication::activePopupWidget();
    // Keys go to the popup's focus widget, such as the calendar's day grid, when it has one, or
    // else to the popup itself; the result is null when no popup is open.
    return popup && popup->focusWidget() ? popup->focusWidget() : popup;
}

// True when the focus is on the control or inside it. The date editor and the combo box keep the
// focus in an inner line edit, so a plain comparison with focusWidget would fail for them.
bool hasFocus(QWidget* control)
{
    QWidget* focus = QApplication::focusWidget();
    return focus && (focus == control || control->isAncestorOf(focus));
}

// Types text of any script into a control, one key per character, as a
// keyboard of that script does.
void typeKeys(QWidget* control, const QString& text)
{
    // toUcs4 gives one code point per character, so a character outside the basic plane is sent as
    // one key rather than as two surrogate halves.
    for (const char32_t c : text.toUcs4()) {
        const QString typed = QString::fromUcs4(&c, 1);
        // Printable ASCII, 0x20 to 0x7E, is sent with the key a Latin keyboard has for it.
        const bool ascii = c >= 0x20 && c < 0x7f;
        // For letters the Qt key code is that of the capital, so 'a' becomes Key_A (0x41) with the
        // text "a"; other ASCII keys have codes equal to their characters. Any other character
        // goes as Key_unknown carrying only its text.
        const auto key = ascii ? Qt::Key(QChar(c).toUpper().unicode()) : Qt::Key_unknown;
        // A Click sends a press and a release, each carrying the character as its text, which is
        // what the control reads.
        QTest::sendKeyEvent(QTest::Click, control, key, typed, Qt::NoModifier);
    }
}

// Pastes the text into the focused control with Ctrl+V.
void paste(const QString& text)
{
    // Setting the clipboard and pressing Ctrl+V sends the text through the control's own paste
    // handling, where its character rules apply, rather than through setText.
    QApplication::clipboard()->setText(text);
    // The key goes to whatever control has the focus, so callers set the focus first.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
}

// Drops the text on an edit, as when it is dragged there from another
// program.
void drop(QWidget* control, const QString& text)
{
    // The mime data lives on the stack and is used only by the two events below, both delivered
    // synchronously by sendEvent.
    QMimeData data;
    data.setText(text);
    // The drop lands in the middle of the control. In a short text that falls after the last
    // character, as with the pages edit's 0, which becomes 0300.
    const QPoint at(control->width() / 2, control->height() / 2);
    // The enter event goes first, as a real drag delivers it before the drop.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(control, &enter);
    QDropEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The drop event, at the same point and with the same copy action, inserts the text through
    // the control's drop handling.
    QApplication::sendEvent(control, &event);
}

// The letters of the code page in which the catalogue keeps its texts.
QString codePageLetters()
{
    QString letters;
    // Every byte from the space up to 0xFF is decoded with the Windows-1252 table; control bytes
    // below 0x20 are left out.
    for (int byte = 0x20; byte < 0x100; ++byte) {
        const QChar c(CodePage::windows1252().toUnicode(static_cast<unsigned char>(byte)));
        // Only letters are kept, so digits, signs and bytes without a character drop out. The
        // upper half adds the accented letters, and the micro sign and sharp s checked later.
        if (c.isLetter())
            letters += c;
    }
    return letters;
}

// The entry dialog as designed: its controls in the order they are made,
// which is the tab order of those that take the focus. A field's control has
// a label at its left; an edit turns letters to its case and takes at most
// its longest input.
struct DesignedControl
{
    // The object name, which also serves as the data row's name in controlsAsDesigned.
    const char* name;
    // The dialog member that holds the control, compared with the member at the same index in the
    // dialog's own table.
    TFMFSCAD::Control::Member member;
    // Geometry inside Panel1, the parent of every designed control.
    QRect geometry;
    // Text colour: the Text role for labelled controls and the ButtonText role for buttons. Panel2
    // has neither, so its empty colour is never compared.
    QColor text;
    // The label and its place, or a button's caption.
    QLabel* TFMFSCAD::*label = nullptr;
    // Text of the label, or of the button when there is no label.
    const char* caption = nullptr;
    // Position of the label inside Panel1.
    QPoint labelAt;
    // Set for the controls bound to a table field. MENote has a label but no field, so it must not
    // be a DataControl.
    std::optional<Field> field;
    // Checked only for DBEdit controls; the date editor and the combo box keep the default.
    LetterCase letterCase = LetterCase::AsTyped;
    // Expected maxLength of a DBEdit; 0 for controls that are not one.
    int longest = 0;
};

using D = TFMFSCAD;
// The two text colours of the design: darkBlue for the edits, navy for the date editor, the format
// box and the notes.
const QColor darkBlue(0, 0, 138);
const QColor navy(0, 0, 128);
constexpr LetterCase upper = LetterCase::Upper;
// 32767 is QLineEdit's default maximum length, so the number edits given it set no limit of their
// own.
constexpr int unlimited = 32767;

// The order must match TFMFSCAD::controls() index by index. The two tables are compared row by
// row, and since their sizes must be equal, an entry added to only one of them fails.
const DesignedControl designedControls[] = {
    {"EBarcode", &D::EBarcode, {128, 8, 289, 23}, darkBlue, &D::Label1, "Codice", {8, 14},
        Field::Barcode, upper, 20},
    {"ETitolo", &D::ETitolo, {128, 32, 521, 23}, darkBlue, &D::Label2, "Titolo", {8, 38},
        Field::Titolo, upper, 70},
    {"EAutore", &D::EAutore, {128, 56, 521, 23}, darkBlue, &D::Label3, "Autore", {8, 63},
        Field::Autore, upper, 40},
    {"ECasaEdi", &D::ECasaEdi, {128, 80, 289, 23}, darkBlue, &D::Label4, "Casa editrice", {8, 87},
        Field::Casaedi, upper, 40},
    {"EArgomento", &D::EArgomento, {128, 120, 257, 23}, darkBlue, &D::Label5, "Argomento", {8, 128},
        Field::Argomento, upper, 40},
    {"EDPubblica", &D::EDPubblica, {544, 120, 105, 23}, navy, &D::Label6, "Data di pubblicazione",
        {392, 128}, Field::AnnoPubblicazione},
    {"ECollana", &D::ECollana, {128, 146, 257, 23}, darkBlue, &D::Label7, "Collana", {8, 153},
        Field::Collana, upper, 40},
    {"ENPagine", &D::ENPagine, {128, 176, 81, 23}, darkBlue, &D::Label8, "Numero pagine", {8, 184},
        Field::NPagine, upper, unlimited},
    {"ELingua", &D::ELingua, {272, 176, 177, 23}, darkBlue, &D::Label9, "Lingua", {216, 184},
        Field::Lingua, upper, 20},
    {"CBFormato", &D::CBFormato, {512, 176, 137, 23}, navy, &D::Label10, "Formato", {456, 184},
        Field::Formato},
    {"EPrezzo", &D::EPrezzo, {128, 209, 121, 23}, darkBlue, &D::Label11, "Prezzo", {8, 217},
        Field::Prezzo, upper, unlimited},
    {"ECosto", &D::ECosto, {344, 210, 129, 23}, darkBlue, &D::Label12, "Costo", {264, 216},
        Field::Costo, LetterCase::Lower, unlimited},
    {"MENote", &D::MENote, {8, 264, 641, 57}, navy, &D::Label13, "Descrizione", {8, 244}},
    {"Panel2", &D::Panel2, {-16, 328, 681, 9}, {}},
    {"BBInserisci", &D::BBInserisci, {400, 344, 121, 33}, Qt::black, nullptr, "Conferma"},
    {"BBEsci", &D::BBEsci, {528, 344, 121, 33}, Qt::black, nullptr, "Esci"},
};

} // namespace

// Each test runs against a fresh catalogue made in init, so no test sees another's books or dialog
// state. Within a test, the one dialog is reused by every command that opens it.
class EntryDialogTest : public QObject
{
    Q_OBJECT

private:
    // Destroyed in cleanup in the reverse of the order init makes them, the dialog first and the
    // folder last. The dialog and the window are built on the data module, and the module is given
    // a path inside the folder.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TDM1> dm;
    std::unique_ptr<TFFMAIN> window;
    std::unique_ptr<TFMFSCAD> dialog;

    // Every check of stored books goes through the data module's catalogue table, the one the
    // dialog's data source is bound to.
    CatalogueTable& table() { return dm->ScadData; }

    // Each title is appended and posted as one book, with every other field left at its default;
    // no dialog is involved.
    void addBooks(std::initializer_list<const char*> titles)
    {
        for (const char* title : titles) {
            table().append();
            table().setText(Field::Titolo, QString::fromLatin1(title));
            table().post();
        }
    }
    // Titles in the table's row order, which the tests expect to be sorted by title, such as ALFA,
    // BETA, GAMMA whatever the order of insertion.
    QStringList titles()
    {
        QStringList list;
        for (int i = 0; i < table().recordCount(); ++i)
            list << table().displayText(table().rowAt(i), Field::Titolo);
        return list;
    }
    // The current row's title, including text written into a row still being inserted or edited.
    QString currentTitle() { return table().displayText(Field::Titolo); }
    // The row the main window's grid has focused.
    RowId gridRow()
    {
        // The main window's grid view, through which gridRow checks that the window shows the same
        // book as the table.
        const BandedTableView& view = *window->cxGrid1DBTableView1;
        // A focused row below 0 means the grid has none; otherwise the view row is mapped back to
        // the table row it shows.
        return view.focusedRow() < 0 ? NoRow : view.row(view.focusedRow()).row;
    }

    // Opens the dialog without waiting for it to close.
    void show(TFMFSCAD::TEditMode mode)
    {
        // The mode is set before showing, as the open commands would set it. show is modeless, so
        // the test keeps running while the dialog is open.
        dialog->EditMode = mode;
        dialog->show();
        // Key events sent before the window is active could go astray, so every test waits for it.
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    }

    // Runs a main window command that opens the dialog modally, and the
    // steps of the user while it is open; the steps close it, or end its
    // modal loop.
    void runDialog(
        const std::function<void()>& command, std::function<void()> steps, bool stepsClose = true)
    {
        // Tells whether the steps ran at all; it stays false when the command never opened the
        // dialog modally.
        bool ran = false;
        // Set when the steps were meant to close the dialog and did not.
        bool leftOpen = false;
        // The steps are registered before the command, because the command does not return while
        // the modal dialog is open.
        whenReady(
            [this] {
                // The steps start only once this dialog is the active modal window and holds the
                // focus, so their keys and clicks reach it.
                return QApplication::activeModalWidget() == dialog.get()
                    && dialog->isActiveWindow();
            },
            [&, this] {
                steps();
                ran = true;
                // With stepsClose false, the steps end the modal loop some other way, and the
                // dialog's visibility is not held against them.
                leftOpen = stepsClose && dialog->isVisible();
                if (leftOpen)
                    dialog->reject();
            });
        // Blocks until the dialog's modal loop ends.
        command();
        QVERIFY(ran);
        QVERIFY2(!leftOpen, "the steps left the dialog open");
        // Whatever the steps did, the dialog must be hidden once the command returns.
        QVERIFY(!dialog->isVisible());
    }

private slots:
    void initTestCase() { TestEnvironment::pin(); }

    void init()
    {
        // A new temporary folder for each test, removed with it in cleanup.
        dir = std::make_unique<QTemporaryDir>();
        TDM1::Options options;
        // The data module is pointed at a program path inside that folder.
        options.executablePath = dir->filePath(u"Tomario"_s);
        // Italian settings give the comma decimal separator and the dd/MM/yyyy dates that the
        // tests type and compare, such as 12,5 and 01/01/1900.
        options.settings = RegionalSettings::italian();
        dm = std::make_unique<TDM1>(options);
        // The table starts open and empty; each test adds its own books.
        dm->ScadData.open();
        window = std::make_unique<TFFMAIN>(*dm);
        dialog = std::make_unique<TFMFSCAD>(dm->ScadData);
        // The main window's Inserisci and Modifica then open this dialog, so the dialog the tests
        // inspect is the one the commands use.
        window->setEntryForm(dialog.get());
        window->show();
        // Waiting for the main window first keeps later focus and key checks from racing its
        // activation.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    void cleanup()
    {
        // A test that fails, or ends with the dialog open, still leaves it through Button2Click,
        // the call other tests use to close it. This happens before the table the dialog works on
        // is destroyed.
        if (dialog->isVisible())
            dialog->Button2Click();
        dialog.reset();
        window.reset();
        dm.reset();
        dir.reset();
    }

    void controlsNamesPlacesAndLooks()
    {
        // The object name is the first part of every path cutControls reports, as in
        // FMFSCAD/Panel1/Panel2.
        QCOMPARE(dialog->objectName(), u"FMFSCAD"_s);
        QCOMPARE(dialog->windowTitle(), u"INSERIMENTO/MODIFICA LIBRO"_s);
        // 667 by 420 is the designed size, checked again against small screens.
        QCOMPARE(dialog->size(), QSize(667, 420));
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->DataSource1->dataSet(), &table());
        // A maximum wider than the designed width means the dialog can be resized.
        QVERIFY(dialog->maximumSize().width() > 667); // resizable

        QVERIFY(dialog->CBFormato->isEditable());
        QStringList items;
        for (int i = 0; i < dialog->CBFormato->count(); ++i)
            items << dialog->CBFormato->itemText(i);
        // Four formats are offered, and the box is editable so other text can be typed too.
        QCOMPARE(items, (QStringList {u"CARTACEO"_s, u"E-BOOK"_s, u"CD"_s, u"CASSETTA"_s}));
        QCOMPARE(dialog->EDPubblica->displayFormat(), u"dd/MM/yyyy"_s);
        QCOMPARE(dialog->EDPubblica->calendar()->todayButton()->text(), u"Today"_s);
        QCOMPARE(dialog->MENote->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

        // Shown, the panel fills the dialog and the tab order runs down the
        // table of controls.
        show(TFMFSCAD::emInsert);
        // Panel1 covers the whole client area.
        QCOMPARE(dialog->Panel1->geometry(), dialog->rect());
        // A new book starts in the code edit, the first in the tab order.
        QVERIFY(hasFocus(dialog->EBarcode));
        // The order ends with EBarcode again, because Tab from Esci wraps to the first control.
        const std::initializer_list<QWidget*> order = {dialog->ETitolo, dialog->EAutore,
            dialog->ECasaEdi, dialog->EArgomento, dialog->EDPubblica, dialog->ECollana,
            dialog->ENPagine, dialog->ELingua, dialog->CBFormato, dialog->EPrezzo, dialog->ECosto,
            dialog->MENote, dialog->BBInserisci, dialog->BBEsci, dialog->EBarcode};
        for (QWidget* next : order) {
            // Each Tab goes to the widget that has the focus, which for the date editor and the
            // combo box is an inner edit.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY2(hasFocus(next), qPrintable(next->objectName()));
        }
    }

    // At its designed size the dialog fits the smallest screens, and every
    // control shows whole in it; only the strip above the buttons starts left
    // of the panel, as designed.
    void fitsSmallScreens()
    {
        show(TFMFSCAD::emInsert);
        // Each listed screen is named in the failure message when the dialog does not fit its
        // room.
        for (const WindowFit::Screen& screen : WindowFit::smallScreens) {
            QVERIFY2(
                dialog->width() <= screen.room.width() && dialog->height() <= screen.room.height(),
                screen.name);
        }
        // Only Panel2 is reported: at x -16 and 681 wide, it spans -16 to 665 inside a panel 667
        // wide, so its left end is cut.
        QCOMPARE(WindowFit::cutControls(*dialog), QStringList {u"FMFSCAD/Panel1/Panel2"_s});
    }

    // Each row of the dialog's own table of controls is the design's, and
    // the control made from it, with its label, looks and works as designed.
    void controlsAsDesigned_data()
    {
        // One data row per designed control, named after it and carrying only its index.
        QTest::addColumn<int>("index");
        for (std::size_t i = 0; i < std::size(designedControls); ++i)
            QTest::newRow(designedControls[i].name) << int(i);
    }
    void controlsAsDesigned()
    {
        QFETCH(int, index);
        const DesignedControl& designed = designedControls[index];
        // The dialog's own table of controls, whose rows widget() and label() resolve on a dialog
        // instance.
        const std::span<const TFMFSCAD::Control> controls = TFMFSCAD::controls();
        // Equal sizes make an entry present in only one of the two tables fail every row.
        QCOMPARE(controls.size(), std::size(designedControls));
        const TFMFSCAD::Control& row = controls[std::size_t(index)];
        // Pointers to members compare equal only when they name the same member.
        QVERIFY(row.member == designed.member);
        QVERIFY(row.label.member == designed.label);

        // widget() resolves the row's member on this dialog instance.
        QWidget* control = dialog->widget(row);
        QCOMPARE(control->objectName(), QString::fromLatin1(designed.name));
        QCOMPARE(control->geometry(), designed.geometry);
        QCOMPARE(control->parentWidget(), dialog->Panel1);

        if (auto* button = qobject_cast<QPushButton*>(control)) {
            QCOMPARE(button->text(), QString::fromLatin1(designed.caption));
            QCOMPARE(button->font().family(), u"Tahoma"_s);
            QCOMPARE(button->font().pointSize(), 11);
            QCOMPARE(button->palette().color(QPalette::ButtonText), designed.text);
            // Neither button is a default, so Enter in an edit clicks nothing;
            // enterAndEscDoNotCloseTheDialog relies on this.
            QVERIFY(!button->isDefault());
            QVERIFY(!button->autoDefault());
        }
        // Panel2 and the two buttons have no label, so nothing more is checked for them.
        if (!designed.label)
            return;
        // Every labelled control and its label use the same font at 9 points.
        QCOMPARE(control->font().family(), u"HE_TERMINAL"_s);
        QCOMPARE(control->font().pointSize(), 9);
        QCOMPARE(control->palette().color(QPalette::Text), designed.text);
        const auto* data = dynamic_cast<const DataControl*>(control);
        // A control is a data control exactly when the design gives it a field.
        QCOMPARE(data != nullptr, designed.field.has_value());
        if (data) {
            QCOMPARE(data->dataLink()->field(), *designed.field);
            QCOMPARE(data->dataLink()->dataSource(), dialog->DataSource1);
        }
        // Letter case and length apply to line edits only.
        if (const auto* edit = qobject_cast<const DBEdit*>(control)) {
            QCOMPARE(edit->letterCase(), designed.letterCase);
            QCOMPARE(edit->maxLength(), designed.longest);
        }

        // The label named in the design, read through the pointer to member on this dialog.
        QLabel* label = dialog.get()->*designed.label;
        // label() must give the same label for the dialog's own row.
        QCOMPARE(dialog->label(row), label);
        QCOMPARE(label->text(), QString::fromLatin1(designed.caption));
        QCOMPARE(label->pos(), designed.labelAt);
        QCOMPARE(label->parentWidget(), dialog->Panel1);
        QCOMPARE(label->font().family(), u"HE_TERMINAL"_s);
        QCOMPARE(label->font().pointSize(), 9);
        // Labels draw green text on a filled background, which shows only with autoFillBackground.
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0, 128, 0));
        QCOMPARE(label->palette().color(QPalette::Window), QColor(244, 243, 234));
        QVERIFY(label->autoFillBackground());
        // Only the description label, Label13, wraps its text.
        QCOMPARE(label->wordWrap(), designed.label == &TFMFSCAD::Label13);
    }

    // Three books confirmed in one series, the fourth abandoned: the book
    // current before is current again.
    void insertSeriesReturnsToTheCurrentBook()
    {
        // Titles are kept sorted, so position 1 is GAMMA.
        addBooks({"ALFA", "GAMMA", "OMEGA"});
        table().moveTo(1);
        // A RowId names the book itself, so it still matches GAMMA after other books are inserted
        // before and after it.
        const RowId gamma = table().currentRow();
        runDialog([this] { QTest::mouseClick(window->BBInserisci, Qt::LeftButton); },
            [this] {
                // Inserisci puts the table into Insert state before the dialog takes the keys.
                QCOMPARE(table().state(), State::Insert);
                QVERIFY(hasFocus(dialog->EBarcode));
                for (const char* title : {"BETA", "ZETA", "DELTA"}) {
                    type(dialog->ETitolo, QString::fromLatin1(title));
                    // Each Conferma stores the book and starts the next one at once: the table
                    // stays in Insert, the title is blank and the focus is back on the code.
                    QTest::mouseClick(dialog->BBInserisci, Qt::LeftButton);
                    QCOMPARE(table().state(), State::Insert);
                    QCOMPARE(dialog->ETitolo->text(), QString());
                    QVERIFY(hasFocus(dialog->EBarcode));
                }
                // The fourth title is typed but never confirmed, so Esci drops it.
                type(dialog->ETitolo, u"QUARTO"_s);
                QTest::mouseClick(dialog->BBEsci, Qt::LeftButton);
            });
        // The three stored books land in title order among the three already there; QUARTO is
        // missing.
        QCOMPARE(titles(),
            (QStringList {u"ALFA"_s, u"BETA"_s, u"DELTA"_s, u"GAMMA"_s, u"OMEGA"_s, u"ZETA"_s}));
        QCOMPARE(table().state(), State::Browse);
        QCOMPARE(table().currentRow(), gamma);
        // The grid returns to GAMMA too, rather than staying on the last book stored.
        QCOMPARE(gridRow(), gamma);
    }

    // With an empty catalogue before, the new book is left current.
    void insertIntoAnEmptyCatalogue()
    {
        // The command is called directly instead of clicking its button; both open the dialog the
        // same way.
        runDialog([this] { window->BBInserisciClick(); },
            [this] {
                type(dialog->ETitolo, u"UNICO"_s);
                dialog->BBInserisci->click();
                dialog->BBEsci->click();
            });
        QCOMPARE(titles(), QStringList {u"UNICO"_s});
        // With no book current before, there is none to go back to.
        QCOMPARE(currentTitle(), u"UNICO"_s);
    }

    void blankTitleIsRequired()
    {
        show(TFMFSCAD::emInsert);
        // Spaces alone count as no title.
        type(dialog->ETitolo, u"   "_s);
        // Catches the next message box shown, recording its text, icon, title and buttons, and
        // lets the test go on past it.
        const auto seen = MessageBoxes::closeNext();
        dialog->BBInserisci->click();
        QVERIFY(seen->shown);
        QCOMPARE(seen->text, u"Titolo richiesto !"_s);
        QCOMPARE(seen->icon, QMessageBox::NoIcon);
        QCOMPARE(seen->title, Application::title());
        // A single button.
        QCOMPARE(seen->buttons, 1);
        // The focus goes to the title edit, where the missing value is to be typed.
        QCOMPARE(dialog->focusWidget(), dialog->ETitolo);
        // The dialog keeps the message and the control it points at; both must be reset once a
        // book is stored.
        QCOMPARE(dialog->ValidationMessage, u"Titolo richiesto !"_s);
        QCOMPARE(dialog->ValidationControl, dialog->ETitolo);
        QCOMPARE(table().state(), State::Insert);
        QCOMPARE(table().recordCount(), 0);
        // The spaces are not written into the pending book's title.
        QCOMPARE(table().displayText(Field::Titolo), QString());
        // A title confirms; the check is reset for the next book.
        type(dialog->ETitolo, u"  X "_s);
        // Spaces around a title do not stop it from being stored.
        dialog->BBInserisci->click();
        QCOMPARE(table().recordCount(), 1);
        QCOMPARE(dialog->ValidationMessage, QString());
    }

    void insertKeyConfirms_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("confirms");
        // What the edit shows afterwards: it still receives the key, but the
        // key never changes the next book's text (Shift+Insert pastes nothing).
        QTest::addColumn<QString>("shown");
        // In the rows below, true marks the edits in which Insert stores the book; the others
        // ignore the key.
        const int none = Qt::NoModifier;
        // After a confirm, the edit shows the next book's default: empty for text, 0 for pages,
        // 0,00 for amounts.
        QTest::newRow("argomento") << u"EArgomento"_s << none << true << u""_s;
        QTest::newRow("collana shift") << u"ECollana"_s << int(Qt::ShiftModifier) << true << u""_s;
        // A modifier held with Insert does not stop it from confirming.
        QTest::newRow("pagine ctrl") << u"ENPagine"_s << int(Qt::ControlModifier) << true << u"0"_s;
        QTest::newRow("lingua alt") << u"ELingua"_s << int(Qt::AltModifier) << true << u""_s;
        QTest::newRow("prezzo") << u"EPrezzo"_s << none << true << u"0,00"_s;
        QTest::newRow("costo ctrl shift")
            << u"ECosto"_s << int(Qt::ControlModifier | Qt::ShiftModifier) << true << u"0,00"_s;
        // The code, title, author and publisher edits do not confirm with Insert, so the title
        // keeps LIBRO.
        QTest::newRow("codice") << u"EBarcode"_s << none << false << u""_s;
        QTest::newRow("titolo") << u"ETitolo"_s << none << false << u"LIBRO"_s;
        QTest::newRow("autore") << u"EAutore"_s << none << false << u""_s;
        QTest::newRow("casa editrice") << u"ECasaEdi"_s << none << false << u""_s;
        // The date, the format and the notes are not DBEdit controls, so their expected text is
        // null and never compared.
        QTest::newRow("data") << u"EDPubblica"_s << none << false << QString();
        QTest::newRow("formato") << u"CBFormato"_s << none << false << QString();
        QTest::newRow("note") << u"MENote"_s << none << false << QString();
    }
    void insertKeyConfirms()
    {
        QFETCH(QString, edit);
        QFETCH(int, modifiers);
        QFETCH(bool, confirms);
        QFETCH(QString, shown);
        // A clipboard text that would show up if Shift+Insert pasted into the next book.
        QApplication::clipboard()->setText(u"incollato"_s);
        show(TFMFSCAD::emInsert);
        type(dialog->ETitolo, u"LIBRO"_s);
        leave(dialog->ETitolo);
        // Controls are found by the object names the data rows give.
        auto* control = dialog->findChild<QWidget*>(edit);
        QVERIFY(control);
        control->setFocus();
        QTest::keyClick(control, Qt::Key_Insert, Qt::KeyboardModifiers(modifiers));
        // One book is stored when the key confirms, none otherwise.
        QCOMPARE(table().recordCount(), confirms ? 1 : 0);
        // The table is in Insert either way: the book is still being typed, or the next one was
        // begun after the confirm.
        QCOMPARE(table().state(), State::Insert);
        QCOMPARE(dialog->ETitolo->text(), confirms ? QString() : u"LIBRO"_s);
        // Only DBEdit controls are compared; the date editor, the format box and the notes have no
        // expected text.
        if (auto* lineEdit = qobject_cast<DBEdit*>(control))
            QCOMPARE(lineEdit->text(), shown);
    }

    // The handler of the Insert key confirms only for that key and only from
    // an edit of the dialog that confirms with it.
    void insertKeyHandlerLooksAtKeyAndSender()
    {
        show(TFMFSCAD::emInsert);
        type(dialog->ETitolo, u"LIBRO"_s);
        leave(dialog->ETitolo);
        // An edit outside the dialog, set to confirm with Insert, so the handler must look at
        // where the key came from and not only at that setting.
        DBEdit elsewhere(Field::Argomento);
        elsewhere.setInsertKeyConfirms(true);
        // Each pair must leave the table unchanged: an edit that does not confirm, the date
        // editor, another key, the outside edit, and no sender at all.
        const std::pair<QObject*, int> ignored[] = {{dialog->ETitolo, Qt::Key_Insert},
            {dialog->EDPubblica, Qt::Key_Insert}, {dialog->EArgomento, Qt::Key_Delete},
            {&elsewhere, Qt::Key_Insert}, {nullptr, Qt::Key_Insert}};
        for (const auto& [sender, key] : ignored) {
            // The key handler is called directly with each sender and key.
            dialog->DBComboBox3KeyDown(sender, key);
            QVERIFY2(table().recordCount() == 0,
                qPrintable(sender ? sender->objectName() : u"no sender"_s));
        }
        // The one pair that stores: Insert from the subject edit.
        dialog->DBComboBox3KeyDown(dialog->EArgomento, Qt::Key_Insert);
        QCOMPARE(table().recordCount(), 1);
    }

    // The amount typed with the regional separator is stored by the Insert
    // key without leaving the edit; the next book shows the default amount.
    void priceTypedAndConfirmedWithInsert()
    {
        show(TFMFSCAD::emInsert);
        type(dialog->ETitolo, u"LIBRO"_s);
        // Typed with the comma of the Italian settings.
        type(dialog->EPrezzo, u"12,5"_s);
        // There is no Tab before the key, so the price still in the edit is written and posted by
        // the confirm itself.
        QTest::keyClick(dialog->EPrezzo, Qt::Key_Insert);
        QCOMPARE(table().recordCount(), 1);
        // 12,5 is stored as the number 12.5.
        QCOMPARE(table().value(table().rowAt(0), Field::Prezzo), FieldValue(12.5));
        // The next book's edit shows the default amount with two decimals.
        QCOMPARE(dialog->EPrezzo->text(), u"0,00"_s);
        QVERIFY(hasFocus(dialog->EBarcode));
    }

    // The Insert key confirms with Shift too, and leaves the next book's edit
    // as the new book has it: nothing pasted.
    void insertKeyLeavesTheNextBookAlone_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("shown");
        QTest::newRow("argomento") << u"EArgomento"_s << u"x"_s << int(Field::Argomento) << u""_s;
        QTest::newRow("collana") << u"ECollana"_s << u"x"_s << int(Field::Collana) << u""_s;
        QTest::newRow("pagine") << u"ENPagine"_s << u"5"_s << int(Field::NPagine) << u"0"_s;
        QTest::newRow("lingua") << u"ELingua"_s << u"x"_s << int(Field::Lingua) << u""_s;
        QTest::newRow("prezzo") << u"EPrezzo"_s << u"5"_s << int(Field::Prezzo) << u"0,00"_s;
        QTest::newRow("costo") << u"ECosto"_s << u"5"_s << int(Field::Costo) << u"0,00"_s;
    }
    void insertKeyLeavesTheNextBookAlone()
    {
        QFETCH(QString, edit);
        QFETCH(QString, typed);
        QFETCH(int, field);
        QFETCH(QString, shown);
        show(TFMFSCAD::emInsert);
        type(dialog->ETitolo, u"LIBRO"_s);
        auto* control = dialog->findChild<DBEdit*>(edit);
        // The typed character makes the edit differ from its default, so the default being put
        // back is visible.
        type(control, typed);
        // Shift+Insert pastes in a line edit; 777 would appear if the key reached the next book's
        // edit as a paste.
        QApplication::clipboard()->setText(u"777"_s);
        QTest::keyClick(control, Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(table().recordCount(), 1);
        QCOMPARE(table().state(), State::Insert);
        QCOMPARE(control->text(), shown);
        // The new pending book holds the same default as the edit shows.
        QCOMPARE(table().editText(Field(field)), shown);
        QVERIFY(hasFocus(dialog->EBarcode));
    }

    void refusedKeysBeep_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("refused");
        // A price takes digits, the comma, signs and an exponent; a letter is refused and left
        // out, so 1a2 shows as 12.
        QTest::newRow("letter in price") << u"EPrezzo"_s << u"1a2"_s << u"12"_s << u"a"_s;
        // The point is not the decimal separator here, so it is refused.
        QTest::newRow("point in price") << u"EPrezzo"_s << u"1.5"_s << u"15"_s << u"."_s;
        // The price edit is upper case, so the exponent e shows as E, and nothing is refused.
        QTest::newRow("exponent in price")
            << u"EPrezzo"_s << u"-1,5e3+"_s << u"-1,5E3+"_s << QString();
        // The cost edit is lower case, so E shows as e.
        QTest::newRow("exponent in cost") << u"ECosto"_s << u"2E-1"_s << u"2e-1"_s << QString();
        // The space is refused too, so the refused keys read x, space, d.
        QTest::newRow("letters in cost") << u"ECosto"_s << u"x1 d"_s << u"1"_s << u"x d"_s;
        // Pages take digits and signs only, so the comma and the exponent are refused as well as
        // letters.
        QTest::newRow("pages") << u"ENPagine"_s << u"+12-x,3e"_s << u"+12-3"_s << u"x,e"_s;
        // A text edit takes every character and turns it to upper case.
        QTest::newRow("title takes all") << u"ETitolo"_s << u"a,.e-x"_s << u"A,.E-X"_s << QString();
    }
    void refusedKeysBeep()
    {
        QFETCH(QString, edit);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, refused);
        show(TFMFSCAD::emInsert);
        auto* control = dialog->findChild<DBEdit*>(edit);
        // keyRefused carries each refused character, in the order typed.
        QSignalSpy spy(control, &DBEdit::keyRefused);
        type(control, typed);
        QCOMPARE(control->text(), shown);
        QString refusedKeys;
        for (const QList<QVariant>& call : spy)
            refusedKeys += call.at(0).value<QChar>();
        QCOMPARE(refusedKeys, refused);
        // Typing alone stores nothing.
        QCOMPARE(table().recordCount(), 0);
    }

    // Pasted and dropped text goes through the rules of typed keys: what the
    // edit refuses is left out, with a beep.
    void pastedOrDroppedIntoANumber_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<bool>("replacing");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("refused");
        // What the book gets.
        QTest::addColumn<QString>("stored");
        // The cost edit refuses every character of this text, spaces included, so it keeps its
        // default 0,00 whether the text is pasted at the end, pasted over a selection or dropped.
        const QString letters = u"ur      rizzoli"_s;
        QTest::newRow("cost pasted")
            << u"ECosto"_s << false << false << letters << u"0,00"_s << letters << u"0,00"_s;
        QTest::newRow("cost pasted over")
            << u"ECosto"_s << false << true << letters << u"0,00"_s << letters << u"0,00"_s;
        QTest::newRow("cost dropped")
            << u"ECosto"_s << true << false << letters << u"0,00"_s << letters << u"0,00"_s;
        // Accepted text replaces the default and is stored with two decimals, 7,5 as 7,50.
        QTest::newRow("cost pasted amount")
            << u"ECosto"_s << false << true << u"7,5"_s << u"7,5"_s << QString() << u"7,50"_s;
        // The euro sign and the space are refused, and the amount is kept.
        QTest::newRow("price pasted") << u"EPrezzo"_s << false << true << u"\u20ac 12,50"_s
                                      << u"12,50"_s << u"\u20ac "_s << u"12,50"_s;
        // A drop goes where the text is dropped, after the 0 here.
        QTest::newRow("pages dropped") << u"ENPagine"_s << true << false << u"300 pagine"_s
                                       << u"0300"_s << u" pagine"_s << u"300"_s;
        // The point is not a thousands separator here, so it is refused and 1.000 becomes 1000.
        QTest::newRow("pages pasted")
            << u"ENPagine"_s << false << true << u"1.000"_s << u"1000"_s << u"."_s << u"1000"_s;
    }
    void pastedOrDroppedIntoANumber()
    {
        QFETCH(QString, edit);
        QFETCH(bool, dropped);
        QFETCH(bool, replacing);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(QString, refused);
        QFETCH(QString, stored);
        show(TFMFSCAD::emInsert);
        auto* control = dialog->findChild<DBEdit*>(edit);
        control->setFocus();
        // Replacing selects the default text. Otherwise the cursor goes to the end with nothing
        // selected, so the input is added after the default.
        if (replacing)
            control->selectAll();
        else
            control->end(false);
        // The spy starts just before the input, so it counts only the input's refused characters.
        QSignalSpy spy(control, &DBEdit::keyRefused);
        if (dropped)
            drop(control, text);
        else
            paste(text);
        QCOMPARE(control->text(), shown);
        QString refusedKeys;
        for (const QList<QVariant>& call : spy)
            refusedKeys += call.at(0).value<QChar>();
        QCOMPARE(refusedKeys, refused);
        // What the edit shows is what the book gets.
        type(dialog->ETitolo, u"LIBRO"_s);
        // A title is typed first, since a blank title would stop Conferma.
        dialog->BBInserisci->click();
        QCOMPARE(table().recordCount(), 1);
        // The stored value is read in its display form through the edit's own field.
        QCOMPARE(table().displayText(table().rowAt(0), control->dataLink()->field()), stored);
    }

    // After "Conferma" every box, the notes included, shows the defaults of
    // the next book.
    void confirmStoresEveryBoxAndShowsTheNextDefaults()
    {
        show(TFMFSCAD::emInsert);
        type(dialog->EBarcode, u"978-88"_s);
        type(dialog->ETitolo, u"il nome della rosa"_s);
        type(dialog->EAutore, u"eco"_s);
        type(dialog->ECasaEdi, u"bompiani"_s);
        type(dialog->EArgomento, u"romanzo"_s);
        // The date is set on the editor directly while it has the focus.
        dialog->EDPubblica->setFocus();
        dialog->EDPubblica->setDate(QDate(1980, 9, 30));
        type(dialog->ECollana, u"tascabili"_s);
        type(dialog->ENPagine, u"503"_s);
        type(dialog->ELingua, u"italiano"_s);
        dialog->CBFormato->setFocus();
        // Index 1 of the list is E-BOOK.
        dialog->CBFormato->setCurrentIndex(1);
        type(dialog->EPrezzo, u"9,9"_s);
        type(dialog->ECosto, u"4,5"_s);
        // The pasted lines end with CR LF, as stored notes do.
        QApplication::clipboard()->setText(u"prima riga\r\nseconda riga"_s);
        dialog->MENote->setFocus();
        QTest::keyClick(dialog->MENote, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(dialog->MENote, Qt::Key_Return); // no new line
        QTest::keyClicks(dialog->MENote, u"!"_s);
        // Conferma is clicked while the focus is still in the notes, and the notes are stored all
        // the same.
        QTest::mouseClick(dialog->BBInserisci, Qt::LeftButton);

        QCOMPARE(table().recordCount(), 1);
        const BookRecord book = table().record(table().rowAt(0));
        // A field without a value shows as a dash, so it cannot pass for an empty text.
        auto text = [](const std::optional<QString>& value) { return value.value_or(u"-"_s); };
        QCOMPARE(text(book.barcode), u"978-88"_s);
        // Text edits store upper case, although the text was typed in lower case.
        QCOMPARE(text(book.titolo), u"IL NOME DELLA ROSA"_s);
        QCOMPARE(text(book.autore), u"ECO"_s);
        QCOMPARE(text(book.casaedi), u"BOMPIANI"_s);
        QCOMPARE(text(book.argomento), u"ROMANZO"_s);
        QCOMPARE(book.annopubblicazione.value_or(QDate()), QDate(1980, 9, 30));
        QCOMPARE(text(book.collana), u"TASCABILI"_s);
        QCOMPARE(book.npagine.value_or(-1), 503);
        QCOMPARE(text(book.lingua), u"ITALIANO"_s);
        QCOMPARE(text(book.formato), u"E-BOOK"_s);
        QCOMPARE(book.prezzo.value_or(-1), 9.9);
        QCOMPARE(book.costo.value_or(-1), 4.5);
        // The notes keep CR LF between lines, and the exclamation mark follows the pasted text
        // directly because Return added nothing.
        QCOMPARE(text(book.note), u"prima riga\r\nseconda riga!"_s);
        // The book gets a NumScad 12 characters long when stored, though nothing was typed for it.
        QCOMPARE(text(book.NumScad).size(), 12);

        QCOMPARE(table().state(), State::Insert);
        for (DBEdit* edit : {dialog->EBarcode, dialog->ETitolo, dialog->EAutore, dialog->ECasaEdi,
                 dialog->EArgomento, dialog->ECollana, dialog->ELingua})
            QVERIFY2(edit->text().isEmpty(), qPrintable(edit->objectName()));
        // The next book shows the default date 01/01/1900, a page count of 0 and amounts of 0,00,
        // and its text boxes are empty.
        QCOMPARE(dialog->EDPubblica->text(), u"01/01/1900"_s);
        QCOMPARE(dialog->ENPagine->text(), u"0"_s);
        QCOMPARE(dialog->EPrezzo->text(), u"0,00"_s);
        QCOMPARE(dialog->ECosto->text(), u"0,00"_s);
        QCOMPARE(dialog->CBFormato->currentText(), QString());
        QCOMPARE(dialog->MENote->toPlainText(), QString());
        QVERIFY(hasFocus(dialog->EBarcode));
    }

    void modifyShowsTheBookAndEsciChangesNothing()
    {
        addBooks({"ALFA", "BETA", "GAMMA"});
        // Position 1 is BETA.
        table().moveTo(1);
        table().edit();
        table().setValue(Field::Prezzo, 7.0);
        // Notes stored with CR LF show in the memo with a plain line feed.
        table().setText(Field::Note, u"uno\r\ndue"_s);
        table().post();
        // The whole stored record, to compare with after Esci.
        const BookRecord before = table().record();
        runDialog([this] { window->BBModifica->click(); },
            [this] {
                // Modifica puts the row into Edit state.
                QCOMPARE(table().state(), State::Edit);
                QCOMPARE(dialog->ETitolo->text(), u"BETA"_s);
                QCOMPARE(dialog->EPrezzo->text(), u"7,00"_s);
                QCOMPARE(dialog->MENote->toPlainText(), u"uno\ndue"_s);
                QVERIFY(hasFocus(dialog->EBarcode));
                type(dialog->ETitolo, u"ZETA"_s);
                leave(dialog->ETitolo);
                type(dialog->EPrezzo, u"1"_s);
                leave(dialog->EPrezzo);
                // Leaving the title writes it into the row being edited, though nothing is stored
                // yet.
                QCOMPARE(table().displayText(Field::Titolo), u"ZETA"_s);
                dialog->MENote->setPlainText(u"altro"_s);
                // Esci cancels every change, including those already written into the row.
                QTest::mouseClick(dialog->BBEsci, Qt::LeftButton);
            });
        QCOMPARE(table().state(), State::Browse);
        QCOMPARE(table().record(), before);
        // The title order is untouched, as BETA was never renamed.
        QCOMPARE(titles(), (QStringList {u"ALFA"_s, u"BETA"_s, u"GAMMA"_s}));
    }

    // A new title moves the book in the grid; it stays current.
    void modifiedTitleMovesTheBookWhichStaysCurrent()
    {
        addBooks({"ALFA", "BETA", "GAMMA"});
        // Position 0 is ALFA.
        table().moveTo(0);
        const RowId alfa = table().currentRow();
        runDialog([this] { window->BBModificaClick(); },
            [this] {
                // The lower-case title is stored as ZETA, which comes last in title order.
                type(dialog->ETitolo, u"zeta"_s);
                QTest::mouseClick(dialog->BBInserisci, Qt::LeftButton);
                // Confirming a change closes the dialog.
                QVERIFY(!dialog->isVisible());
            });
        QCOMPARE(titles(), (QStringList {u"BETA"_s, u"GAMMA"_s, u"ZETA"_s}));
        // The renamed book is still the current row, not the book now at position 0.
        QCOMPARE(table().currentRow(), alfa);
        QCOMPARE(gridRow(), alfa);
        // Conferma in modify mode accepts the dialog.
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
    }

    // A change that takes the book out of the grid's filter hands the focus
    // to the book the grid showed below it, which the commands act on next.
    void aBookChangedOutOfTheFilterGivesTheFocusToItsNeighbour()
    {
        addBooks({"ALFA", "BETA", "GAMMA"});
        BandedTableView& view = *window->cxGrid1DBTableView1;
        // A filter that shows only books with a blank author; all three pass it at first.
        FilterExpression withoutAuthor;
        withoutAuthor.root.items.push_back(
            FilterCondition {Field::Autore, FilterOperator::Blank, {}});
        view.setFilter(withoutAuthor);
        // Position 1 is BETA, between ALFA and GAMMA in the grid.
        table().moveTo(1);
        runDialog([this] { window->BBModificaClick(); },
            [this] {
                // An author puts BETA outside the filter.
                type(dialog->EAutore, u"ROSSI"_s);
                QTest::mouseClick(dialog->BBInserisci, Qt::LeftButton);
            });
        // The grid now shows ALFA and GAMMA. GAMMA, the row below BETA, becomes current in both
        // the table and the grid.
        QCOMPARE(view.dataRowCount(), 2);
        QCOMPARE(table().displayText(Field::Titolo), u"GAMMA"_s);
        QCOMPARE(gridRow(), table().currentRow());
    }

    void modifyOnAnEmptyCatalogueDoesNothing()
    {
        // Records whether any modal window opens while it lives.
        const MessageBoxes::ModalWatch watch;
        window->BBModificaClick();
        // A short wait lets a window opened later by the event loop be seen.
        QTest::qWait(20);
        // With no book there is nothing to change, and neither the dialog nor a message opens.
        QVERIFY(!watch.opened());
    }

    // A row that cannot be put into editing: the message, and the dialog
    // stays open.
    void rowNotAvailable()
    {
        // The message expected when the empty table has no row to edit.
        const auto seen = MessageBoxes::closeNext();
        bool stayedOpen = false;
        // Esci is clicked only after the message was shown and the dialog is the modal window
        // again, so stayedOpen tells whether the message left the dialog open.
        whenReady([&] { return seen->shown && QApplication::activeModalWidget() == dialog.get(); },
            [&] {
                stayedOpen = dialog->isVisible();
                dialog->BBEsci->click();
            });
        // Called on the dialog directly, since the main window's command does nothing on an empty
        // catalogue; it returns once Esci closes the dialog.
        dialog->OpenForModify();
        QVERIFY(seen->shown);
        QCOMPARE(seen->text, u"Riga non disponibile !"_s);
        QCOMPARE(seen->icon, QMessageBox::NoIcon);
        QVERIFY(stayedOpen);
        // The table never left Browse.
        QCOMPARE(table().state(), State::Browse);
    }

    void closeBoxActsAsEsci()
    {
        // One book, so that Modifica has a row to edit.
        addBooks({"ALFA"});
        runDialog([this] { window->BBInserisciClick(); },
            [this] {
                type(dialog->ETitolo, u"NUOVO"_s);
                leave(dialog->ETitolo);
                // close() acts as the title bar's close box.
                dialog->close();
            });
        // The new book typed before closing is not stored.
        QCOMPARE(titles(), QStringList {u"ALFA"_s});
        QCOMPARE(table().state(), State::Browse);

        const BookRecord before = table().record();
        runDialog([this] { window->BBModificaClick(); },
            [this] {
                type(dialog->ETitolo, u"CAMBIATO"_s);
                leave(dialog->ETitolo);
                dialog->close();
            });
        // The title written into the row by leaving the edit is undone.
        QCOMPARE(table().record(), before);
        QCOMPARE(table().state(), State::Browse);
        // The close box rejects the dialog, where Conferma in modify accepts it.
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
    }

    // No default and no cancel button: Enter in an edit and Esc anywhere leave
    // the dialog open; Enter works on the focused button.
    void enterAndEscDoNotCloseTheDialog()
    {
        show(TFMFSCAD::emInsert);
        type(dialog->ETitolo, u"LIBRO"_s);
        // Return in an edit neither stores the book nor closes the dialog.
        QTest::keyClick(dialog->ETitolo, Qt::Key_Return);
        dialog->BBInserisci->setFocus();
        // Esc on a button and in the notes does not close the dialog, and adds nothing to the
        // notes.
        QTest::keyClick(dialog->BBInserisci, Qt::Key_Escape);
        dialog->MENote->setFocus();
        QTest::keyClick(dialog->MENote, Qt::Key_Escape);
        QVERIFY(dialog->isVisible());
        QCOMPARE(table().recordCount(), 0);
        QCOMPARE(dialog->MENote->toPlainText(), QString());

        dialog->BBInserisci->setFocus();
        // Return on the focused Conferma stores the book, and the dialog stays open for the next
        // one.
        QTest::keyClick(dialog->BBInserisci, Qt::Key_Return);
        QCOMPARE(table().recordCount(), 1);
        dialog->BBEsci->setFocus();
        // The keypad Enter works on the focused Esci, which closes the dialog and ends the insert.
        QTest::keyClick(dialog->BBEsci, Qt::Key_Enter);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(table().state(), State::Browse);
    }

    void valueTheFieldCannotTake_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // Digits and a minus sign pass the pages edit's key filter, but 12-3 is no integer, so the
        // field refuses it only on leaving.
        QTest::newRow("pages") << u"ENPagine"_s << u"12-3"_s
                               << u"'12-3' is not a valid integer value for field 'npagine'"_s;
        // 99999999999 has eleven digits, beyond the 2147483647 of a 32-bit integer.
        QTest::newRow("pages too many")
            << u"ENPagine"_s << u"99999999999"_s
            << u"'99999999999' is not a valid integer value for field 'npagine'"_s;
        // Two decimal separators make no number.
        QTest::newRow("price") << u"EPrezzo"_s << u"1,2,3"_s
                               << u"'1,2,3' is not a valid floating point value for field "
                                  u"'prezzo'"_s;
        // A lone exponent letter passes the key filter but is no number.
        QTest::newRow("cost") << u"ECosto"_s << u"e"_s
                              << u"'e' is not a valid floating point value for field 'costo'"_s;
    }
    // Leaving the edit shows the field's message and keeps the user there;
    // confirming gives "errore post"; the row stays pending in both cases.
    void valueTheFieldCannotTake()
    {
        QFETCH(QString, edit);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        show(TFMFSCAD::emInsert);
        type(dialog->ETitolo, u"LIBRO"_s);
        auto* control = dialog->findChild<DBEdit*>(edit);
        // type() selects all first, so the edit shows only the typed text, which the later
        // selection check compares against.
        type(control, typed);

        auto seen = MessageBoxes::closeNext();
        leave(control);
        // The message may appear after leave() returns, so the check retries until it is shown.
        QTRY_VERIFY(seen->shown);
        QCOMPARE(seen->icon, QMessageBox::Critical);
        QCOMPARE(seen->text, message);
        // The focus stays in the edit, with the refused text selected for retyping.
        QCOMPARE(dialog->focusWidget(), control);
        QCOMPARE(control->selectedText(), typed);
        QCOMPARE(table().state(), State::Insert);

        seen = MessageBoxes::closeNext();
        // Insert still tries to store; the refused value makes the post fail with its own message,
        // and the dialog stays open.
        QTest::keyClick(control, Qt::Key_Insert);
        QVERIFY(seen->shown);
        QCOMPARE(seen->text, u"errore post"_s);
        QCOMPARE(seen->icon, QMessageBox::NoIcon);
        QCOMPARE(table().state(), State::Insert);
        QCOMPARE(table().recordCount(), 0);
        QVERIFY(dialog->isVisible());

        // Corrected, the book is stored.
        QCOMPARE(dialog->focusWidget(), control);
        // Esc puts back what the edit showed before the typing, which is the new book's default,
        // so the next Insert stores the book.
        QTest::keyClick(control, Qt::Key_Escape);
        seen = MessageBoxes::closeNext();
        QTest::keyClick(control, Qt::Key_Insert);
        // No message this time.
        QVERIFY(!seen->shown);
        QCOMPARE(table().recordCount(), 1);
        QCOMPARE(table().displayText(table().rowAt(0), Field::Titolo), u"LIBRO"_s);
    }

    // A date that does not exist, typed with or without separators, is
    // refused as any text that is no date: the field's message, the focus
    // stays in the editor with the text selected, nothing is stored and
    // "Conferma" gives "errore post". Dates that exist are stored as typed.
    void impossibleDateIsRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("stored"); // invalid: refused
        // 2000 is a leap year, being divisible by 400; eight digits without separators are read as
        // day, month and year.
        QTest::newRow("29/02 of a leap year") << u"29/02/2000"_s << QDate(2000, 2, 29);
        QTest::newRow("29/02 of a leap year, digits") << u"29022004"_s << QDate(2004, 2, 29);
        QTest::newRow("29/02 of a common year") << u"29/02/2001"_s << QDate();
        // 1900 is divisible by 100 but not by 400, so it has no 29 February.
        QTest::newRow("29/02 of 1900, a common year") << u"29/02/1900"_s << QDate();
        QTest::newRow("31/02") << u"31/02/2000"_s << QDate();
        QTest::newRow("31/02, digits") << u"31022000"_s << QDate();
        QTest::newRow("30 April") << u"30/04/2001"_s << QDate(2001, 4, 30);
        QTest::newRow("31 April") << u"31/04/2001"_s << QDate();
        QTest::newRow("31 June") << u"31/06/2001"_s << QDate();
        QTest::newRow("31 September, digits") << u"31092001"_s << QDate();
        QTest::newRow("31 November") << u"31/11/2001"_s << QDate();
        QTest::newRow("31 December") << u"31/12/2001"_s << QDate(2001, 12, 31);
        // Day 00 and month 00 are refused.
        QTest::newRow("day 00") << u"00/05/2001"_s << QDate();
        QTest::newRow("month 00") << u"15/00/2001"_s << QDate();
        QTest::newRow("day 00, digits") << u"00052001"_s << QDate();
        // A year needs four digits; 98 is not read as 1998.
        QTest::newRow("two-digit year") << u"15/03/98"_s << QDate();
        QTest::newRow("two-digit year, digits") << u"150398"_s << QDate();
    }
    void impossibleDateIsRefused()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, stored);
        show(TFMFSCAD::emInsert);
        type(dialog->ETitolo, u"LIBRO"_s);
        DBDateEdit* editor = dialog->EDPubblica;
        // The editor is reached with Tab from the subject edit, the control before it in the tab
        // order, as a user would reach it.
        dialog->EArgomento->setFocus();
        leave(dialog->EArgomento);
        QVERIFY(hasFocus(editor));
        // Keys go to the focus widget, which is the editor's inner line edit.
        QTest::keyClicks(QApplication::focusWidget(), typed);
        // The editor shows the text exactly as typed, with separators or without.
        QCOMPARE(editor->text(), typed);

        auto seen = MessageBoxes::closeNext();
        leave(editor);
        if (stored.isValid()) {
            // A date that exists lets the focus move on to ECollana, with no message.
            QVERIFY(hasFocus(dialog->ECollana));
            QVERIFY(!seen->shown);
            // Leaving writes the date into the pending book before any Conferma.
            QCOMPARE(table().value(Field::AnnoPubblicazione), FieldValue(stored));
            dialog->BBInserisci->click();
            QCOMPARE(table().recordCount(), 1);
            QCOMPARE(table().value(table().rowAt(0), Field::AnnoPubblicazione), FieldValue(stored));
            return;
        }
        QTRY_VERIFY(seen->shown);
        QCOMPARE(seen->icon, QMessageBox::Critical);
        // The message quotes the typed text.
        QCOMPARE(seen->text, u"'%1' is not a valid date."_s.arg(typed));
        QCOMPARE(dialog->focusWidget(), editor);
        QCOMPARE(editor->editor()->selectedText(), typed);
        // The refused text is not written, so the pending book keeps the new book's default date.
        QCOMPARE(table().value(Field::AnnoPubblicazione), FieldValue(QDate(1900, 1, 1)));

        seen = MessageBoxes::closeNext();
        dialog->BBInserisci->click();
        QVERIFY(seen->shown);
        QCOMPARE(seen->text, u"errore post"_s);
        QCOMPARE(table().recordCount(), 0);
        QCOMPARE(table().state(), State::Insert);
        // The editor still shows the refused text after the failed post.
        QCOMPARE(editor->text(), typed);
    }

    void dateTypedClearedAndToday()
    {
        show(TFMFSCAD::emInsert);
        // A new book shows the default date.
        QCOMPARE(dialog->EDPubblica->text(), u"01/01/1900"_s);
        // Typed part by part.
        dialog->EDPubblica->setFocus(Qt::TabFocusReason);
        // With the focus given as by Tab, the eight digits fill day, month and year in turn:
        // 12052005 is 12 May 2005.
        QTest::keyClicks(dialog->EDPubblica, u"12052005"_s);
        leave(dialog->EDPubblica);
        QCOMPARE(table().value(Field::AnnoPubblicazione), FieldValue(QDate(2005, 5, 12)));

        // Cleared: no date.
        dialog->EDPubblica->setFocus();
        // Selecting the whole text and deleting it leaves the editor blank.
        dialog->EDPubblica->editor()->selectAll();
        QTest::keyClick(dialog->EDPubblica, Qt::Key_Delete);
        leave(dialog->EDPubblica);
        // A blank editor stores no date at all, not the default.
        QVERIFY(table().isNull(Field::AnnoPubblicazione));
        QVERIFY(!dialog->EDPubblica->hasDate());
        QCOMPARE(dialog->EDPubblica->text().trimmed(), QString());

        // Typing into the blank editor gives a date again.
        dialog->EDPubblica->setFocus(Qt::TabFocusReason);
        // 03042001 is 3 April 2001.
        QTest::keyClicks(dialog->EDPubblica, u"03042001"_s);
        leave(dialog->EDPubblica);
        QCOMPARE(table().value(Field::AnnoPubblicazione), FieldValue(QDate(2001, 4, 3)));

        // The calendar's one button picks today.
        QTest::mouseClick(dialog->EDPubblica, Qt::LeftButton, {},
            QPoint(dialog->EDPubblica->width() - 6, dialog->EDPubblica->height() / 2));
        // The click 6 pixels from the right edge, on the drop-down button, opens the calendar.
        TodayCalendar* calendar = dialog->EDPubblica->calendar();
        QTRY_VERIFY(calendar->isVisible());
        // The calendar's today button picks the date and closes the calendar.
        calendar->todayButton()->click();
        QTRY_VERIFY(!calendar->isVisible());
        QCOMPARE(dialog->EDPubblica->date(), QDate::currentDate());
        // Picking a date does not store it; only leaving the editor writes it into the book.
        dialog->EDPubblica->setFocus();
        leave(dialog->EDPubblica);
        QCOMPARE(table().value(Field::AnnoPubblicazione), FieldValue(QDate::currentDate()));

        type(dialog->ETitolo, u"LIBRO"_s);
        dialog->BBInserisci->click();
        // Conferma stores the picked date.
        QCOMPARE(table().value(table().rowAt(0), Field::AnnoPubblicazione),
            FieldValue(QDate::currentDate()));
    }

    // A date typed with the regional separators, with one or two digits for
    // day and month, or as eight digits alone, into the new book's default
    // date (reached by Tab or by a click) or into a cleared field. Every typed
    // character stays in the date editor.
    void dateTypedWithOrWithoutSeparators_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");
        // Each date is typed with two-digit day and month, with one-digit ones, and as eight
        // digits alone.
        const struct
        {
            const char* typed;
            QDate date;
        } dates[] = {
            {"15/03/1998", {1998, 3, 15}}, {"1/3/1998", {1998, 3, 1}}, {"15031998", {1998, 3, 15}}};
        // Three ways into the editor times three dates give nine rows, named like "tab
        // 15/03/1998".
        for (const char* start : {"tab", "click", "cleared"}) {
            for (const auto& [typed, date] : dates)
                QTest::addRow("%s %s", start, typed)
                    << QString::fromLatin1(start) << QString::fromLatin1(typed) << date;
        }
    }
    void dateTypedWithOrWithoutSeparators()
    {
        QFETCH(QString, start);
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        show(TFMFSCAD::emInsert);
        type(dialog->ETitolo, u"LIBRO"_s);
        DBDateEdit* editor = dialog->EDPubblica;
        // The cleared start begins from a blank editor, and checks that the field is empty before
        // typing.
        if (start == u"cleared") {
            editor->setFocus();
            editor->editor()->selectAll();
            QTest::keyClick(editor, Qt::Key_Delete);
            leave(editor);
            QVERIFY(table().isNull(Field::AnnoPubblicazione));
        }
        if (start == u"click") {
            // The click start puts the focus in with a click near the right end of the inner line
            // edit.
            QLineEdit* line = editor->editor();
            QTest::mouseClick(
                line, Qt::LeftButton, {}, QPoint(line->width() - 4, line->height() / 2));
        } else {
            // The tab start, and the cleared start once its blank is stored, reach the editor with
            // Tab from the subject edit.
            dialog->EArgomento->setFocus();
            leave(dialog->EArgomento);
        }
        QVERIFY(hasFocus(editor));
        QTest::keyClicks(QApplication::focusWidget(), typed);
        // No typed character moved the focus out of the editor early.
        QVERIFY(hasFocus(editor));
        // Nor did any typed character reach the next edit.
        QCOMPARE(dialog->ECollana->text(), QString());
        leave(editor);
        QVERIFY(hasFocus(dialog->ECollana));
        QCOMPARE(table().value(Field::AnnoPubblicazione), FieldValue(date));
        // After leaving, the editor shows the date in the regional format, whatever form was
        // typed.
        QCOMPARE(editor->text(), table().regionalSettings().formatDate(date));
        QCOMPARE(dialog->ECollana->text(), QString());

        dialog->BBInserisci->click();
        QCOMPARE(table().recordCount(), 1);
        const BookRecord book = table().record(table().rowAt(0));
        QCOMPARE(book.annopubblicazione.value_or(QDate()), date);
        // The collection is empty rather than missing for a book stored from the dialog.
        QCOMPARE(book.collana.value_or(u"-"_s), QString());
    }

    // The calendar of a new book opens on the present month, and the date
    // changes only when a day is picked.
    void calendarOfANewBookOpensOnToday()
    {
        show(TFMFSCAD::emInsert);
        DBDateEdit* date = dialog->EDPubblica;
        TodayCalendar* calendar = date->calendar();
        // Opens the calendar by clicking the editor's drop-down button, 6 pixels from its right
        // edge.
        auto open = [&] {
            QTest::mouseClick(
                date, Qt::LeftButton, {}, QPoint(date->width() - 6, date->height() / 2));
            QTRY_VERIFY(calendar->isVisible());
        };
        const QDate today = QDate::currentDate();
        open();
        // A new book's default date is in 1900, but the calendar opens on the present month.
        QCOMPARE(calendar->yearShown(), today.year());
        QCOMPARE(calendar->monthShown(), today.month());
        // Moving the selection in the calendar does not change the editor's date.
        QTest::keyClick(popupFocus(), Qt::Key_Right);
        QCOMPARE(date->text(), u"01/01/1900"_s);
        // Escape closes the calendar without picking, and the default stays in the field after
        // leaving.
        QTest::keyClick(popupFocus(), Qt::Key_Escape);
        QTRY_VERIFY(!calendar->isVisible());
        QCOMPARE(date->text(), u"01/01/1900"_s);
        leave(date);
        QCOMPARE(table().value(Field::AnnoPubblicazione), FieldValue(QDate(1900, 1, 1)));

        // Picked with the keyboard: the day after today.
        open();
        // Right moves the selection one day on from today, and Return picks it.
        QTest::keyClick(popupFocus(), Qt::Key_Right);
        QTest::keyClick(popupFocus(), Qt::Key_Return);
        QTRY_VERIFY(!calendar->isVisible());
        QCOMPARE(date->text(), table().regionalSettings().formatDate(today.addDays(1)));

        // A book's own date: the calendar opens on its month.
        date->setFocus();
        date->editor()->selectAll();
        // A typed date, not yet left, is what the calendar opens on.
        QTest::keyClicks(date, u"30/09/1980"_s);
        open();
        QCOMPARE(calendar->yearShown(), 1980);
        QCOMPARE(calendar->monthShown(), 9);
        QCOMPARE(calendar->selectedDate(), QDate(1980, 9, 30));
        QTest::keyClick(popupFocus(), Qt::Key_Escape);
        QTRY_VERIFY(!calendar->isVisible());

        // The keys of a drop-down open it too, on the date typed.
        for (const auto& [key, modifiers] :
            {std::pair(Qt::Key_Down, Qt::AltModifier), std::pair(Qt::Key_F4, Qt::NoModifier)}) {
            // Alt+Down and F4, the drop-down keys, need the focus in the editor, and it must be
            // back there after each Escape.
            QVERIFY(hasFocus(date));
            QTest::keyClick(date, key, modifiers);
            QTRY_VERIFY(calendar->isVisible());
            QCOMPARE(calendar->selectedDate(), QDate(1980, 9, 30));
            QTest::keyClick(popupFocus(), Qt::Key_Escape);
            QTRY_VERIFY(!calendar->isVisible());
        }
    }

    // Under a locale with digits of its own, the date shows and is typed with
    // the digits 0 to 9, as the data file holds it.
    void dateUsesTheDigitsZeroToNine()
    {
        // Arabic as used in Egypt has a zero digit other than 0, which this check requires.
        const QLocale arabic(QLocale::Arabic, QLocale::Egypt);
        QVERIFY(arabic.zeroDigit() != u"0"_s);
        // The default locale is Arabic only while the data module and the dialog are built, then
        // Italian again for the other tests.
        QLocale::setDefault(arabic);
        TDM1::Options options;
        options.executablePath = dir->filePath(u"Tomario"_s);
        // The regional settings come from the Arabic locale too.
        options.settings = RegionalSettings::fromLocale(arabic);
        TDM1 arabicDm(options);
        arabicDm.ScadData.open();
        TFMFSCAD arabicDialog(arabicDm.ScadData);
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));

        // Values are gathered inside the steps and checked after the dialog closes, since a
        // failing check inside the lambda would return only from the lambda.
        bool active = false;
        QString shown, typed;
        FieldValue stored;
        // A zero timer fires from the event loop, which here means once OpenForInsert's modal loop
        // is running.
        QTimer::singleShot(0, [&] {
            shown = arabicDialog.EDPubblica->text();
            active = QTest::qWaitForWindowActive(&arabicDialog);
            arabicDialog.EDPubblica->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(arabicDialog.EDPubblica, u"15031998"_s);
            leave(arabicDialog.EDPubblica);
            typed = arabicDialog.EDPubblica->text();
            stored = arabicDm.ScadData.value(Field::AnnoPubblicazione);
            // Closes the dialog, so OpenForInsert returns.
            arabicDialog.Button2Click();
        });
        // Opens the dialog modally and returns only after the steps have closed it.
        arabicDialog.OpenForInsert();
        QVERIFY(active);
        // The default date shows with the digits 0 to 9, and the typed digits do too once
        // reformatted.
        QCOMPARE(shown, u"01/01/1900"_s);
        QCOMPARE(typed, u"15/03/1998"_s);
        QCOMPARE(stored, FieldValue(QDate(1998, 3, 15)));
    }

    void lettersAndLengths()
    {
        show(TFMFSCAD::emInsert);
        // The code edit takes 20 characters in upper case: ten letters, the hyphen and nine more.
        type(dialog->EBarcode, u"abcdefghij-klmnopqrstuvwxyz"_s);
        QCOMPARE(dialog->EBarcode->text(), u"ABCDEFGHIJ-KLMNOPQRS"_s);
        const QString title75 = QString(75, u'x');
        type(dialog->ETitolo, title75);
        // 75 characters are typed, 70 kept.
        QCOMPARE(dialog->ETitolo->text(), QString(70, u'X'));
        // Pasted text too.
        QApplication::clipboard()->setText(u"inglese e francese antico"_s);
        dialog->ELingua->setFocus();
        dialog->ELingua->selectAll();
        // Pasted text is cut to the length too: INGLESE E FRANCESE A is 20 characters.
        QTest::keyClick(dialog->ELingua, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(dialog->ELingua->text(), u"INGLESE E FRANCESE A"_s);

        // The format keeps what is typed, as typed, cut to the field's size
        // when stored.
        dialog->CBFormato->setFocus();
        // The combo box keeps the case typed; 24 characters are typed.
        QTest::keyClicks(dialog->CBFormato, u"Cassetta audio originale"_s);
        leave(dialog->CBFormato);
        // Stored, the format is cut to 20 characters, and the box then shows the stored text.
        QCOMPARE(table().displayText(Field::Formato), u"Cassetta audio origi"_s);
        QCOMPARE(dialog->CBFormato->currentText(), u"Cassetta audio origi"_s);

        // The notes take 500 characters, a line break counting as two.
        dialog->MENote->setFocus();
        // 495 characters are typed, then five characters with one line break are pasted.
        QTest::keyClicks(dialog->MENote, QString(495, u'n'));
        QApplication::clipboard()->setText(u"ab\ncd"_s);
        QTest::keyClick(dialog->MENote, Qt::Key_V, Qt::ControlModifier);
        // ab brings the count to 497, the line break counts as two for 499, c makes 500, and d is
        // left out. notes() gives the break as CR LF.
        QCOMPARE(dialog->MENote->notes(), QString(495, u'n') + u"ab\r\nc");
        // At 500 characters, further typing is refused.
        QTest::keyClicks(dialog->MENote, u"zz"_s);
        QCOMPARE(dialog->MENote->notes().size(), 500);
        dialog->BBInserisci->click();
        // All 500 are stored.
        QCOMPARE(table().displayText(table().rowAt(0), Field::Note).size(), 500);
    }

    // Every letter of the code page typed into an upper-case edit is stored as
    // typed or as its upper case, never as a character the code page cannot
    // hold (the micro sign is no Greek Mu; sharp s has no one-letter upper case).
    void everyLetterOfTheCodePageInUpperCase()
    {
        show(TFMFSCAD::emInsert);
        const QString letters = codePageLetters();
        // The micro sign and sharp s must be among the letters, as their upper case is what the
        // code page cannot hold.
        QVERIFY(letters.contains(u'\u00b5'));
        QVERIFY(letters.contains(u'\u00df'));
        // Letters are typed in chunks of 60, within the title edit's 70.
        for (qsizetype from = 0; from < letters.size(); from += 60) {
            const QString typed = letters.mid(from, 60);
            dialog->ETitolo->setFocus();
            dialog->ETitolo->selectAll();
            typeKeys(dialog->ETitolo, typed);
            leave(dialog->ETitolo);
            // Leaving writes the edit's text into the pending book, and what the field holds must
            // match the edit.
            const QString stored = table().editText(Field::Titolo);
            QCOMPARE(stored, dialog->ETitolo->text());
            // The length is unchanged: no letter grew into two, as sharp s would in upper case.
            QCOMPARE(stored.size(), typed.size());
            for (qsizetype i = 0; i < typed.size(); ++i) {
                const QString inCapitals = QString(typed[i]).toUpper();
                const bool asTyped = stored[i] == typed[i];
                // Upper case counts only when it is a single character; for sharp s it is two, so
                // sharp s must stay as typed.
                const bool inUpperCase = inCapitals.size() == 1 && stored[i] == inCapitals[0];
                QVERIFY2(asTyped || inUpperCase,
                    qPrintable(u"%1 stored as %2"_s.arg(typed[i]).arg(stored[i])));
            }
        }
        // The last chunk's edit text, made a field value, must equal the stored value.
        QCOMPARE(FieldValue(table().editText(Field::Titolo)), table().value(Field::Titolo));
    }

    // A character the code page cannot hold, typed or pasted into an edit of
    // the dialog, takes a close form that the code page holds, or is refused:
    // the edit shows what the book gets.
    void charactersOutsideTheCodePage_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("shown");
        // A name mixing letters the code page cannot hold with ones it can.
        const QString city = u"\u0141\u00f3d\u017a \u0424\u0451\u0434\u043e\u0440"_s;
        for (const bool pasted : {false, true}) {
            const char* how = pasted ? "pasted" : "typed";
            // The title edit turns them into close forms in upper case.
            QTest::addRow("title %s", how)
                << u"ETitolo"_s << pasted << city << u"L\u00d3DZ F\u00cbDOR"_s;
            // The format box and the notes keep the case, with close forms for the letters the
            // code page lacks.
            QTest::addRow("format %s", how)
                << u"CBFormato"_s << pasted << city << u"L\u00f3dz F\u00ebdor"_s;
            QTest::addRow("notes %s", how)
                << u"MENote"_s << pasted << city << u"L\u00f3dz F\u00ebdor"_s;
            // Letters with a double acute take their umlaut form.
            QTest::addRow("double acute %s", how)
                << u"EAutore"_s << pasted << u"Erd\u0151s \u0171"_s << u"ERD\u00d6S \u00dc"_s;
            // Signs with no close form in the code page are dropped.
            QTest::addRow("no letters %s", how)
                << u"MENote"_s << pasted << u"a\u2192b\u2260c"_s << u"abc"_s;
        }
        // A character outside the basic plane is dropped.
        QTest::newRow("outside the plane pasted")
            << u"ETitolo"_s << true << u"a\U0001F600b"_s << u"AB"_s;
        // A letter followed by a combining mark becomes one letter that the code page holds.
        QTest::newRow("combining mark pasted")
            << u"ETitolo"_s << true << u"e\u0301o\u030b"_s << u"\u00c9\u00d6"_s;
        // Close forms of two letters still fit the field.
        QTest::newRow("longer close forms pasted")
            << u"EBarcode"_s << true << QString(12, QChar(0x03a8)) << u"PS"_s.repeated(10);
    }
    void charactersOutsideTheCodePage()
    {
        QFETCH(QString, control);
        QFETCH(bool, pasted);
        QFETCH(QString, input);
        QFETCH(QString, shown);
        show(TFMFSCAD::emInsert);
        // A blank title would stop Conferma, so it is filled in unless the title is the control
        // under test.
        if (control != u"ETitolo")
            type(dialog->ETitolo, u"LIBRO"_s);
        // Found by object name; the focus is set on it before the input.
        auto* widget = dialog->findChild<QWidget*>(control);
        widget->setFocus();
        if (pasted)
            paste(input);
        else
            typeKeys(widget, input);
        Field field = Field::Titolo;
        QString text;
        // The text shown and the field stored depend on the kind of control.
        if (auto* edit = qobject_cast<DBEdit*>(widget)) {
            text = edit->text();
            field = edit->dataLink()->field();
        } else if (auto* combo = qobject_cast<DBComboBox*>(widget)) {
            text = combo->currentText();
            field = Field::Formato;
        } else {
            text = dialog->MENote->toPlainText();
            field = Field::Note;
        }
        QCOMPARE(text, shown);
        dialog->BBInserisci->click();
        QCOMPARE(table().recordCount(), 1);
        // The book gets exactly what the control showed.
        QCOMPARE(table().displayText(table().rowAt(0), field), shown);
    }

    // Input of which the control takes nothing leaves its text, selected, as
    // it was.
    void refusedInputLeavesTheTextAsItWas_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("input");
        for (const bool pasted : {false, true}) {
            const char* how = pasted ? "pasted" : "typed";
            // No input here has anything the control takes: an arrow in a text control, and a
            // letter in the date editor and the cost edit.
            QTest::addRow("title %s", how) << u"ETitolo"_s << pasted << u"\u2192"_s;
            QTest::addRow("format %s", how) << u"CBFormato"_s << pasted << u"\u2192"_s;
            QTest::addRow("notes %s", how) << u"MENote"_s << pasted << u"\u2192"_s;
            QTest::addRow("date %s", how) << u"EDPubblica"_s << pasted << u"x"_s;
            QTest::addRow("cost %s", how) << u"ECosto"_s << pasted << u"x"_s;
        }
    }
    void refusedInputLeavesTheTextAsItWas()
    {
        QFETCH(QString, control);
        QFETCH(bool, pasted);
        QFETCH(QString, input);
        show(TFMFSCAD::emInsert);
        type(dialog->ETitolo, u"LIBRO"_s);
        // The format box and the notes get non-empty texts too, so an unchanged text can be told
        // from a cleared one.
        dialog->CBFormato->setEditText(u"CD"_s);
        dialog->MENote->setPlainText(u"nota"_s);
        auto* widget = dialog->findChild<QWidget*>(control);
        widget->setFocus();
        // The text and the selected text of whichever kind of control is under test.
        auto shown = [&]() -> std::pair<QString, QString> {
            if (auto* edit = qobject_cast<QLineEdit*>(widget))
                return {edit->text(), edit->selectedText()};
            if (auto* combo = qobject_cast<QComboBox*>(widget))
                return {combo->lineEdit()->text(), combo->lineEdit()->selectedText()};
            return {dialog->MENote->toPlainText(), dialog->MENote->textCursor().selectedText()};
        };
        // Everything is selected first, so the input would replace the text if any of its
        // characters were taken.
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            edit->selectAll();
        else if (auto* combo = qobject_cast<QComboBox*>(widget))
            combo->lineEdit()->selectAll();
        else
            dialog->MENote->selectAll();
        const auto before = shown();
        QVERIFY(!before.first.isEmpty());
        // Before the input, the whole text is selected.
        QCOMPARE(before.second, before.first);
        if (pasted)
            paste(input);
        else
            typeKeys(widget, input);
        // Both the text and the selection are unchanged.
        QCOMPARE(shown(), before);
    }

    // A text that is no date: leaving the editor shows the field's message and
    // keeps the user there; confirming gives "errore post"; Esc puts back the
    // date.
    void textThatIsNoDate()
    {
        show(TFMFSCAD::emInsert);
        type(dialog->ETitolo, u"LIBRO"_s);
        DBDateEdit* editor = dialog->EDPubblica;
        editor->setFocus();
        editor->editor()->selectAll();
        // A two-digit year, which is no date.
        QTest::keyClicks(editor, u"15/03/98"_s);
        auto seen = MessageBoxes::closeNext();
        leave(editor);
        QTRY_VERIFY(seen->shown);
        QCOMPARE(seen->icon, QMessageBox::Critical);
        QCOMPARE(seen->text, u"'15/03/98' is not a valid date."_s);
        QCOMPARE(dialog->focusWidget(), editor);
        QCOMPARE(editor->editor()->selectedText(), u"15/03/98"_s);

        // Conferma fails while the refused text stands.
        seen = MessageBoxes::closeNext();
        dialog->BBInserisci->click();
        QVERIFY(seen->shown);
        QCOMPARE(seen->text, u"errore post"_s);
        QCOMPARE(table().recordCount(), 0);

        editor->setFocus();
        // Esc puts the default date back, after which Conferma stores the book with no message.
        QTest::keyClick(editor, Qt::Key_Escape);
        QCOMPARE(editor->text(), u"01/01/1900"_s);
        seen = MessageBoxes::closeNext();
        dialog->BBInserisci->click();
        QVERIFY(!seen->shown);
        QCOMPARE(table().recordCount(), 1);
    }

    // Up and Down move the part of the date at the cursor, and select it.
    void dateStepsWithTheArrowKeys()
    {
        show(TFMFSCAD::emInsert);
        DBDateEdit* editor = dialog->EDPubblica;
        editor->setFocus();
        editor->editor()->selectAll();
        // Typed over the selected default.
        QTest::keyClicks(editor, u"31/01/1998"_s);
        // Home puts the cursor in the day.
        QTest::keyClick(editor, Qt::Key_Home);
        // Up steps the day from 31 January to the next day, 1 February, and selects the day.
        QTest::keyClick(editor, Qt::Key_Up);
        QCOMPARE(editor->text(), u"01/02/1998"_s);
        QCOMPARE(editor->editor()->selectedText(), u"01"_s);
        // End puts the cursor in the year.
        QTest::keyClick(editor, Qt::Key_End);
        // PageDown steps the year down by ten, from 1998 to 1988.
        QTest::keyClick(editor, Qt::Key_PageDown);
        QCOMPARE(editor->text(), u"01/02/1988"_s);
        QCOMPARE(editor->editor()->selectedText(), u"1988"_s);
        leave(editor);
        // Leaving stores the stepped date.
        QCOMPARE(table().value(Field::AnnoPubblicazione), FieldValue(QDate(1988, 2, 1)));
    }

    // Esc puts back what the edit showed before the typing in it.
    void escRestoresTheEdit()
    {
        show(TFMFSCAD::emInsert);
        type(dialog->ETitolo, u"PRIMO"_s);
        // Leaving stores PRIMO, which Esc later puts back.
        leave(dialog->ETitolo);
        dialog->ETitolo->setFocus();
        QTest::keyClick(dialog->ETitolo, Qt::Key_End);
        QTest::keyClicks(dialog->ETitolo, u" altro"_s);
        QCOMPARE(dialog->ETitolo->text(), u"PRIMO ALTRO"_s);
        // Esc drops only what was typed since the edit took the focus.
        QTest::keyClick(dialog->ETitolo, Qt::Key_Escape);
        QCOMPARE(dialog->ETitolo->text(), u"PRIMO"_s);
        QCOMPARE(dialog->ETitolo->selectedText(), u"PRIMO"_s);

        type(dialog->EPrezzo, u"12,5"_s);
        QTest::keyClick(dialog->EPrezzo, Qt::Key_Escape);
        // The price showed the default 0,00 before the typing.
        QCOMPARE(dialog->EPrezzo->text(), u"0,00"_s);
        leave(dialog->EPrezzo);
        QCOMPARE(table().value(Field::Prezzo), FieldValue(0.0));
        // Esc puts the edit back but does not close the dialog.
        QVERIFY(dialog->isVisible());
        QCOMPARE(table().displayText(Field::Titolo), u"PRIMO"_s);
    }

    // The dialog keeps its members from one use to the next.
    void reusedNotRecreated()
    {
        addBooks({"ALFA"});
        // Esci from a change leaves the mode at modify until the next command sets it.
        runDialog([this] { window->BBModificaClick(); },
            [this] { QTest::mouseClick(dialog->BBEsci, Qt::LeftButton); });
        QCOMPARE(dialog->EditMode, TFMFSCAD::emModify);
        TFMFSCAD* first = dialog.get();
        runDialog([this] { window->BBInserisciClick(); },
            [this] {
                QCOMPARE(dialog->EditMode, TFMFSCAD::emInsert);
                dialog->BBEsci->click();
            });
        // The same object both times.
        QCOMPARE(dialog.get(), first);
        QCOMPARE(titles(), QStringList {u"ALFA"_s});
    }

    // The program asked to end while the dialog is open (the window system
    // ends the session): the dialog closes and nothing stays pending for the
    // data file. Ending every event loop, this runs last.
    void programEndingWhileOpen()
    {
        addBooks({"ALFA"});
        runDialog([this] { window->BBInserisciClick(); },
            [this] {
                // A title is left in the pending book, so something would stay pending if ending
                // did not cancel it.
                type(dialog->ETitolo, u"NUOVO"_s);
                leave(dialog->ETitolo);
                QCOMPARE(table().state(), State::Insert);
                // Ends the event loops, the dialog's modal loop included; the steps leave closing
                // the dialog to the program.
                QCoreApplication::exit(0);
            },
            false);
        // The pending insert was cancelled, not stored.
        QCOMPARE(table().state(), State::Browse);
        QCOMPARE(titles(), QStringList {u"ALFA"_s});
    }
};

int main(int argc, char** argv)
{
    // The offscreen platform lets the tests run without a display, unless the environment already
    // names another platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's own application class, whose title the message box test compares.
    Application app(argc, argv);
    EntryDialogTest test;
    // Runs every private slot of the test object, passing on the program's arguments.
    return QTest::qExec(&test, argc, argv);
}

#include "entrydialog_test.moc"

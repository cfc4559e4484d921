/*
 * Builds and runs the book entry dialog. controlTable lists each control's label, widget member,
 * field, geometry, letter case and options. makeControls creates them in that order on Panel1,
 * links the bound ones to DataSource1 and chains the tab order. OpenForInsert or OpenForModify
 * sets EditMode and runs the modal loop, and the first non-spontaneous show calls FormShow, which
 * appends or edits a row of m_table. Conferma checks the title, stores the notes and every bound
 * control, then posts; Esci, or any other close, cancels a pending row through FormClose.
 */
#include "app/entrydialog.h"

#include "app/application.h"
#include "app/dbcontrols.h"
#include "app/entrylookup.h"
#include "components/platform/elidedlabel.h"
#include "components/platform/platformfonts.h"
#include "components/platform/windowplacement.h"
#include "data/catalogtable.h"
#include "data/datasource.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

const QColor labelText(0, 128, 0);
const QColor labelBackground(244, 243, 234);
const QColor editText(0, 0, 138);
const QColor editorText(0, 0, 128);
const QColor noticeText(160, 0, 0);
// The notice line, below the buttons, clear of the lines above them.
const QRect noticeGeometry(8, 399, 641, 17);

// Changes one role on a copy of the widget's palette and sets the copy back.
void setColor(QWidget* widget, QPalette::ColorRole role, const QColor& color)
{
    QPalette colors = widget->palette();
    colors.setColor(role, color);
    widget->setPalette(colors);
}

// The look of the date editor, the combo box and the notes box.
void placeEditor(QWidget* editor, const TFMFSCAD::Control& control)
{
    editor->setObjectName(QString::fromLatin1(control.name));
    editor->setFont(designFont("HE_TERMINAL", 9));
    setColor(editor, QPalette::Text, editorText);
    editor->setGeometry(control.geometry);
}

// A row is pending while the table is editing an existing row or inserting a new one.
bool isPending(const CatalogueTable& table)
{
    return table.state() == CatalogueTable::State::Edit
        || table.state() == CatalogueTable::State::Insert;
}

} // namespace

TFMFSCAD::TFMFSCAD(CatalogueTable& scadData, QWidget* parent)
    : QDialog(parent)
    , m_table(scadData)
    , m_notice(scadData)
{
    setObjectName(u"FMFSCAD"_s);
    setWindowTitle(u"INSERIMENTO/MODIFICA LIBRO"_s);
    // DataSource1 must exist before makeControls, which links each bound control to it.
    DataSource1 = new DataSource(&scadData, this);
    DataSource1->setObjectName(u"DataSource1"_s);
    makeControls();
    m_lookup = new EntryLookup(*this, scadData);
    resize(667, 420);
    centreOnScreen(*this, screen());
}

TFMFSCAD::~TFMFSCAD() = default;

// --- The controls

namespace {

using D = TFMFSCAD;
constexpr LetterCase upper = LetterCase::Upper;
// The choices of CBFormato's list, in list order.
constexpr const char* formats[] = {"CARTACEO", "E-BOOK", "CD", "CASSETTA"};

// Label, control, field, geometry, letter case, whether Insert confirms,
// choices.
const D::Control controlTable[] = {
    {{&D::Label1, "Label1", "Codice", {8, 14}}, &D::EBarcode, "EBarcode", Field::Barcode,
        {128, 8, 289, 23}, upper},
    {{&D::Label2, "Label2", "Titolo", {8, 38}}, &D::ETitolo, "ETitolo", Field::Titolo,
        {128, 32, 521, 23}, upper},
    {{&D::Label3, "Label3", "Autore", {8, 63}}, &D::EAutore, "EAutore", Field::Autore,
        {128, 56, 521, 23}, upper},
    {{&D::Label4, "Label4", "Casa editrice", {8, 87}}, &D::ECasaEdi, "ECasaEdi", Field::Casaedi,
        {128, 80, 289, 23}, upper},
    {{&D::Label5, "Label5", "Argomento", {8, 128}}, &D::EArgomento, "EArgomento", Field::Argomento,
        {128, 120, 257, 23}, upper, true},
    {{&D::Label6, "Label6", "Data di pubblicazione", {392, 128}}, &D::EDPubblica, "EDPubblica",
        Field::AnnoPubblicazione, {544, 120, 105, 23}},
    {{&D::Label7, "Label7", "Collana", {8, 153}}, &D::ECollana, "ECollana", Field::Collana,
        {128, 146, 257, 23}, upper, true},
    {{&D::Label8, "Label8", "Numero pagine", {8, 184}}, &D::ENPagine, "ENPagine", Field::NPagine,
        {128, 176, 81, 23}, upper, true},
    {{&D::Label9, "Label9", "Lingua", {216, 184}}, &D::ELingua, "ELingua", Field::Lingua,
        {272, 176, 177, 23}, upper, true},
    {{&D::Label10, "Label10", "Formato", {456, 184}}, &D::CBFormato, "CBFormato", Field::Formato,
        {512, 176, 137, 23}, LetterCase::AsTyped, false, formats},
    {{&D::Label11, "Label11", "Prezzo", {8, 217}}, &D::EPrezzo, "EPrezzo", Field::Prezzo,
        {128, 209, 121, 23}, upper, true},
    {{&D::Label12, "Label12", "Costo", {264, 216}}, &D::ECosto, "ECosto", Field::Costo,
        {344, 210, 129, 23}, LetterCase::Lower, true},
    {{&D::Label13, "Label13", "Descrizione", {8, 244}, true}, &D::MENote, "MENote", std::nullopt,
        {8, 264, 641, 57}},
    // The strip between the notes and the buttons.
    {.member = &D::Panel2, .name = "Panel2", .geometry = {-16, 328, 681, 9}},
    {.member = &D::BBInserisci,
        .name = "BBInserisci",
        .geometry = {400, 344, 121, 33},
        .caption = "Conferma",
        .clicked = &D::Button1Click},
    {.member = &D::BBEsci,
        .name = "BBEsci",
        .geometry = {528, 344, 121, 33},
        .caption = "Esci",
        .clicked = &D::Button2Click},
};

} // namespace

// The row order of controlTable is the order of creation, of m_dataControls and of tabbing.
std::span<const TFMFSCAD::Control> TFMFSCAD::controls()
{
    return controlTable;
}

QWidget* TFMFSCAD::widget(const Control& control) const
{
    // control.member is a variant of pointers to members of different widget types. visit reads
    // whichever one it holds through this and returns it as a plain QWidget.
    return std::visit([this](auto member) -> QWidget* { return this->*member; }, control.member);
}

QLabel* TFMFSCAD::label(const Control& control) const
{
    // Rows without a label, the strip and the buttons, give null.
    return control.label.member ? this->*control.label.member : nullptr;
}

void TFMFSCAD::makeControls()
{
    auto* layout = new QVBoxLayout(this);
    // Panel1 fills the dialog with no margins; every other widget is a child of it at a fixed
    // geometry.
    layout->setContentsMargins(0, 0, 0, 0);
    Panel1 = new BevelPanel(
        BevelPanel::Bevel::Raised, BevelPanel::Bevel::Lowered, 2, QPalette::Midlight, this);
    Panel1->setObjectName(u"Panel1"_s);
    layout->addWidget(Panel1);

    for (const Control& control : controls())
        make(control);

    QWidget* previous = nullptr;
    for (const Control& control : controls()) {
        QWidget* next = widget(control);
        // Widgets that take no focus, such as the strip, stay out of the chain. Labels never enter
        // it, since widget() returns the control alone.
        if (next->focusPolicy() == Qt::NoFocus)
            continue;
        if (previous)
            setTabOrder(previous, next);
        previous = next;
    }
    // Comes after the controls because it connects to three of the edits.
    makeNoticeLine();
}

// The notice follows the code, the title and the author as they are typed,
// and as a book's values are shown in them.
void TFMFSCAD::makeNoticeLine()
{
    NoticeLine = new ElidedLabel(Panel1);
    NoticeLine->setObjectName(u"NoticeLine"_s);
    NoticeLine->setFont(designFont("Tahoma", 8, true));
    setColor(NoticeLine, QPalette::WindowText, noticeText);
    NoticeLine->setGeometry(noticeGeometry);
    for (DBEdit* edit : {EBarcode, ETitolo, EAutore})
        connect(edit, &QLineEdit::textChanged, this, &TFMFSCAD::updateNotice);
}

// The edits follow the table's current row while the dialog is hidden too;
// the notice is worked out only while the user sees it.
void TFMFSCAD::updateNotice()
{
    if (!isVisible())
        return;
    // The current row is passed only while an existing book is modified; a new book gets NoRow.
    const RowId self
        = m_table.state() == CatalogueTable::State::Edit ? m_table.currentRow() : NoRow;
    NoticeLine->setFullText(
        m_notice.textFor(EBarcode->text(), ETitolo->text(), EAutore->text(), self));
}

// The label of a row, then its control, into their members.
void TFMFSCAD::make(const Control& control)
{
    if (control.label.member)
        this->*control.label.member = makeLabel(control);
    // visit calls the make overload for the member's pointer type. Each overload takes the member
    // by reference and stores the new widget in it.
    std::visit([&](auto member) { make(this->*member, control); }, control.member);
}

QLabel* TFMFSCAD::makeLabel(const Control& control)
{
    const Control::Label& label = control.label;
    auto* l = new QLabel(QString::fromLatin1(label.caption), Panel1);
    l->setObjectName(QString::fromLatin1(label.name));
    l->setFont(designFont("HE_TERMINAL", 9));
    l->setAutoFillBackground(true);
    setColor(l, QPalette::WindowText, labelText);
    setColor(l, QPalette::Window, labelBackground);
    l->adjustSize();
    l->move(label.at);
    // Wrapping comes after sizing, so the label keeps the size of its one
    // line.
    if (label.wraps)
        l->setWordWrap(true);
    return l;
}

void TFMFSCAD::make(DBEdit*& edit, const Control& control)
{
    // Every row with a DBEdit names a field; only the notes row has none.
    edit = new DBEdit(*control.field, Panel1);
    edit->setObjectName(QString::fromLatin1(control.name));
    edit->setFont(designFont("HE_TERMINAL", 9));
    setColor(edit, QPalette::Text, editText);
    edit->setLetterCase(control.letterCase);
    edit->setGeometry(control.geometry);
    edit->setDataSource(DataSource1);
    // Collects the bound controls, which Button1Click stores in creation order.
    m_dataControls.push_back(edit);
    // The dialog filters this edit's key presses, so its eventFilter confirms on Insert before the
    // edit itself handles the key.
    if (control.insertConfirms) {
        edit->installEventFilter(this);
        edit->setInsertKeyConfirms(true);
    }
}

void TFMFSCAD::make(DBDateEdit*& editor, const Control& control)
{
    editor = new DBDateEdit(*control.field, Panel1);
    placeEditor(editor, control);
    editor->setDataSource(DataSource1);
    m_dataControls.push_back(editor);
}

void TFMFSCAD::make(DBComboBox*& box, const Control& control)
{
    box = new DBComboBox(*control.field, Panel1);
    QStringList choices;
    // An empty choices list leaves the combo box without items.
    for (const char* choice : control.choices)
        choices << QString::fromLatin1(choice);
    box->addItems(choices);
    placeEditor(box, control);
    box->setDataSource(DataSource1);
    m_dataControls.push_back(box);
}

void TFMFSCAD::make(NotesMemo*& memo, const Control& control)
{
    memo = new NotesMemo(Panel1);
    // The notes box has no data source: startEntry and Button1Click move its text to and from the
    // Note field.
    placeEditor(memo, control);
}

void TFMFSCAD::make(BevelPanel*& strip, const Control& control)
{
    // The strip has both bevels lowered, no border, and the Highlight fill.
    strip = new BevelPanel(
        BevelPanel::Bevel::Lowered, BevelPanel::Bevel::Lowered, 0, QPalette::Highlight, Panel1);
    strip->setObjectName(QString::fromLatin1(control.name));
    strip->setGeometry(control.geometry);
}

void TFMFSCAD::make(QPushButton*& button, const Control& control)
{
    button = new QPushButton(QString::fromLatin1(control.caption), Panel1);
    button->setObjectName(QString::fromLatin1(control.name));
    button->setFont(designFont("Tahoma", 11));
    setColor(button, QPalette::ButtonText, Qt::black);
    // With auto-default and default both off, Enter never goes to a button that lacks the focus;
    // keyPressEvent handles the rest.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setGeometry(control.geometry);
    // Each button row names the dialog slot it calls.
    connect(button, &QPushButton::clicked, this, control.clicked);
}

void TFMFSCAD::setBookLookup(IsbnLookup* lookup)
{
    m_lookup->setLookup(lookup);
}

// --- Opening and closing

void TFMFSCAD::OpenForInsert()
{
    openModally(emInsert);
}

void TFMFSCAD::OpenForModify()
{
    openModally(emModify);
}

void TFMFSCAD::openModally(TEditMode mode)
{
    // EditMode is set before exec, because FormShow, run by the show, reads it.
    EditMode = mode;
    centreOnScreen(*this, screen());
    exec();
    // The modal loop also ends when the program is asked to end; the dialog
    // is closed then too, and nothing stays pending.
    if (isVisible())
        done(QDialog::Rejected);
    // FormClose runs once more after the loop. On the usual paths done has already run it, and
    // with no row pending, nothing is cancelled.
    FormClose();
}

void TFMFSCAD::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore; only a show from exec
    // starts an entry.
    if (!event->spontaneous())
        FormShow();
}

void TFMFSCAD::done(int result)
{
    // Runs before the base call, so a pending row is cancelled for accept and reject alike.
    FormClose();
    QDialog::done(result);
}

void TFMFSCAD::FormShow()
{
    if (EditMode == emInsert) {
        // Insert mode refreshes the table before appending the new row.
        m_table.refresh();
        m_table.append();
        startEntry();
        return;
    }
    try {
        // If the row cannot be put into edit, a message is shown and no entry is started.
        m_table.edit();
        startEntry();
    } catch (const std::exception&) {
        Application::showMessage(u"Riga non disponibile !"_s);
    }
}

// The notes of the pending row into their box, the focus on the first edit
// and the check reset.
void TFMFSCAD::startEntry()
{
    // The notes come from the pending row, which is new and empty in insert mode.
    MENote->setNotes(m_table.editText(Field::Note));
    EBarcode->setFocus();
    EBarcode->selectAll();
    // With false, this only clears any earlier message.
    ValidateEntry(false);
    // The notice is prepared before its first update for this entry.
    m_notice.prepare();
    updateNotice();
    m_lookup->entryStarted();
}

void TFMFSCAD::FormClose()
{
    m_lookup->entryEnded();
    if (isPending(m_table))
        m_table.cancel();
}

// --- Checking and storing

bool TFMFSCAD::ValidateEntry(bool check)
{
    ValidationMessage.clear();
    // Only the title is required, and a title of blanks counts as empty.
    if (!check)
        return true;
    if (!FieldInput::trimmed(ETitolo->text()).isEmpty())
        return true;
    ValidationMessage = u"Titolo richiesto !"_s;
    // ValidationControl is set only on failure, for Button1Click to focus.
    ValidationControl = ETitolo;
    return false;
}

void TFMFSCAD::Button1Click()
{
    if (!ValidateEntry(true)) {
        Application::showMessage(ValidationMessage);
        if (ValidationControl)
            ValidationControl->setFocus();
        return;
    }
    try {
        // The notes go first, then each bound control. A throw from any of them stops the rest and
        // the post.
        m_table.setText(Field::Note, MENote->notes());
        for (DataControl* control : m_dataControls)
            control->updateRecord();
        m_table.post();
    } catch (const std::exception&) {
        // Only exceptions derived from std::exception are caught here.
        Application::showMessage(u"errore post"_s);
        return;
    }
    // A posted new book is followed by a freshly appended row, so the dialog stays open for the
    // next one; a modified book closes the dialog.
    if (EditMode == emInsert) {
        m_table.append();
        startEntry();
    } else {
        accept();
    }
}

void TFMFSCAD::Button2Click()
{
    try {
        // A failing cancel does not stop the dialog from closing.
        m_table.cancel();
    } catch (const std::exception&) {
        // Leaving goes on: closing abandons the row anyway.
    }
    reject();
}

// Shift, Ctrl and Alt make no difference: Insert confirms with any of them.
void TFMFSCAD::DBComboBox3KeyDown(QObject* sender, int key)
{
    const auto* edit = qobject_cast<const DBEdit*>(sender);
    // isAncestorOf limits the check to this dialog's own edits.
    if (key == Qt::Key_Insert && edit && edit->insertKeyConfirms() && isAncestorOf(edit))
        Button1Click();
}

// --- Keys

// The edits that confirm with the Insert key still receive it afterwards,
// without a change to the next book's text.
bool TFMFSCAD::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        DBComboBox3KeyDown(watched, key->key());
    }
    // The base result is returned, so the key still goes on to the edit.
    return QDialog::eventFilter(watched, event);
}

// The dialog has no default and no cancel button: Enter works only on the
// button that has the focus, and Esc does not close it.
void TFMFSCAD::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Only a focused, enabled push button is clicked. NotesMemo leaves Enter to this handler,
        // which then ignores it.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget());
            button && button->isEnabled()) {
            event->accept();
            button->click();
            return;
        }
        event->ignore();
        return;
    case Qt::Key_Escape:
        // Esc is ignored here instead of reaching QDialog, which would reject.
        event->ignore();
        return;
    default:
        // Other keys get QDialog's usual handling.
        QDialog::keyPressEvent(event);
    }
}

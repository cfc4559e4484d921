/*
 * Edits one book row of a CatalogueTable in a modal dialog, either as a new row or as the current
 * one. makeControls places labelled, data-bound edits at fixed positions on a bevelled panel, each
 * bound through DataSource1 and, except the notes box, kept in m_dataControls. openModally sets
 * EditMode and runs the modal loop. The program's own show event calls FormShow, which puts the
 * table into Insert or Edit state. Conferma validates, writes the controls back and posts, and any
 * way of closing cancels a row still pending.
 */
#include "ufmfscad.h"

#include "application.h"
#include "catalogtable.h"
#include "datasource.h"
#include "dbcontrols.h"
#include "platform/platformfonts.h"
#include "platform/windowplacement.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Colours shared by every label and edit that makeControls creates.
const QColor labelText(0, 128, 0);
const QColor labelBackground(244, 243, 234);
const QColor editText(0, 0, 138);
const QColor editorText(0, 0, 128);

void setColor(QWidget* widget, QPalette::ColorRole role, const QColor& color)
{
    QPalette colors = widget->palette();
    colors.setColor(role, color);
    widget->setPalette(colors);
}

// FormClose relies on this so that cancel is called only while a row is being inserted or edited.
bool isPending(const CatalogueTable& table)
{
    return table.state() == CatalogueTable::State::Edit
        || table.state() == CatalogueTable::State::Insert;
}

} // namespace

TFMFSCAD::TFMFSCAD(CatalogueTable& scadData, QWidget* parent)
    : QDialog(parent)
    , m_table(scadData)
{
    setObjectName(QStringLiteral("FMFSCAD"));
    setWindowTitle(QStringLiteral("INSERIMENTO/MODIFICA LIBRO"));
    // DataSource1 must exist before makeControls, since each data control is bound to it there.
    DataSource1 = new DataSource(&scadData, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    makeControls();
    resize(667, 420);
    centreOnScreen(*this, screen());
}

TFMFSCAD::~TFMFSCAD() = default;

void TFMFSCAD::makeControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The panel fills the dialog with no margins; every control below is positioned in the panel's
    // own coordinates.
    Panel1 = new BevelPanel(
        BevelPanel::Bevel::Raised, BevelPanel::Bevel::Lowered, 2, QPalette::Midlight, this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    layout->addWidget(Panel1);

    const QFont terminal = designFont("HE_TERMINAL", 9);
    auto label = [&](const char* name, const char* caption, int left, int top) {
        auto* l = new QLabel(QString::fromLatin1(caption), Panel1);
        l->setObjectName(QString::fromLatin1(name));
        l->setFont(terminal);
        l->setAutoFillBackground(true);
        setColor(l, QPalette::WindowText, labelText);
        setColor(l, QPalette::Window, labelBackground);
        l->adjustSize();
        l->move(left, top);
        return l;
    };
    // Every DBEdit is 23 pixels tall and goes into m_dataControls, so Button1Click writes it back
    // into the record before posting.
    auto edit
        = [&](const char* name, Field field, LetterCase letterCase, int left, int top, int width) {
              auto* e = new DBEdit(field, Panel1);
              e->setObjectName(QString::fromLatin1(name));
              e->setFont(terminal);
              setColor(e, QPalette::Text, editText);
              e->setLetterCase(letterCase);
              e->setGeometry(left, top, width, 23);
              e->setDataSource(DataSource1);
              m_dataControls.push_back(e);
              return e;
          };
    // Styling only, for widgets that are not DBEdits; callers bind and register the data controls
    // themselves.
    auto editor = [&](QWidget* e, const char* name, int left, int top, int width, int height) {
        e->setObjectName(QString::fromLatin1(name));
        e->setFont(terminal);
        setColor(e, QPalette::Text, editorText);
        e->setGeometry(left, top, width, height);
    };
    const LetterCase upper = LetterCase::Upper;

    Label1 = label("Label1", "Codice", 8, 14);
    EBarcode = edit("EBarcode", Field::Barcode, upper, 128, 8, 289);
    Label2 = label("Label2", "Titolo", 8, 38);
    ETitolo = edit("ETitolo", Field::Titolo, upper, 128, 32, 521);
    Label3 = label("Label3", "Autore", 8, 63);
    EAutore = edit("EAutore", Field::Autore, upper, 128, 56, 521);
    Label4 = label("Label4", "Casa editrice", 8, 87);
    ECasaEdi = edit("ECasaEdi", Field::Casaedi, upper, 128, 80, 289);
    Label5 = label("Label5", "Argomento", 8, 128);
    EArgomento = edit("EArgomento", Field::Argomento, upper, 128, 120, 257);

    Label6 = label("Label6", "Data di pubblicazione", 392, 128);
    EDPubblica = new DBDateEdit(Field::AnnoPubblicazione, Panel1);
    editor(EDPubblica, "EDPubblica", 544, 120, 105, 23);
    EDPubblica->setDataSource(DataSource1);
    m_dataControls.push_back(EDPubblica);

    Label7 = label("Label7", "Collana", 8, 153);
    ECollana = edit("ECollana", Field::Collana, upper, 128, 146, 257);
    Label8 = label("Label8", "Numero pagine", 8, 184);
    ENPagine = edit("ENPagine", Field::NPagine, upper, 128, 176, 81);
    Label9 = label("Label9", "Lingua", 216, 184);
    ELingua = edit("ELingua", Field::Lingua, upper, 272, 176, 177);

    Label10 = label("Label10", "Formato", 456, 184);
    CBFormato = new DBComboBox(Field::Formato, Panel1);
    CBFormato->addItems({QStringLiteral("CARTACEO"), QStringLiteral("E-BOOK"), QStringLiteral("CD"),
        QStringLiteral("CASSETTA")});
    editor(CBFormato, "CBFormato", 512, 176, 137, 23);
    CBFormato->setDataSource(DataSource1);
    m_dataControls.push_back(CBFormato);

    Label11 = label("Label11", "Prezzo", 8, 217);
    EPrezzo = edit("EPrezzo", Field::Prezzo, upper, 128, 209, 121);
    Label12 = label("Label12", "Costo", 264, 216);
    ECosto = edit("ECosto", Field::Costo, LetterCase::Lower, 344, 210, 129);

    Label13 = label("Label13", "Descrizione", 8, 244);
    Label13->setWordWrap(true);
    // The notes box is not a data control: startEntry fills it from Field::Note, and Button1Click
    // writes it back with setText.
    MENote = new NotesMemo(Panel1);
    editor(MENote, "MENote", 8, 264, 641, 57);

    Panel2 = new BevelPanel(
        BevelPanel::Bevel::Lowered, BevelPanel::Bevel::Lowered, 0, QPalette::Highlight, Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    // A 9-pixel strip that separates the fields from the two buttons below it.
    Panel2->setGeometry(-16, 328, 681, 9);

    auto button = [&](const char* name, const char* caption, int left) {
        auto* b = new QPushButton(QString::fromLatin1(caption), Panel1);
        b->setObjectName(QString::fromLatin1(name));
        b->setFont(designFont("Tahoma", 11));
        setColor(b, QPalette::ButtonText, Qt::black);
        // With no default or auto-default button, Enter reaches keyPressEvent, which clicks only
        // the focused button.
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setGeometry(left, 344, 121, 33);
        return b;
    };
    BBInserisci = button("BBInserisci", "Conferma", 400);
    BBEsci = button("BBEsci", "Esci", 528);
    connect(BBInserisci, &QPushButton::clicked, this, &TFMFSCAD::Button1Click);
    connect(BBEsci, &QPushButton::clicked, this, &TFMFSCAD::Button2Click);

    const QWidget* tabOrder[] = {EBarcode, ETitolo, EAutore, ECasaEdi, EArgomento, EDPubblica,
        ECollana, ENPagine, ELingua, CBFormato, EPrezzo, ECosto, MENote, BBInserisci, BBEsci};
    // Links each widget to the next, so the 15 widgets give 14 setTabOrder calls.
    for (std::size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(const_cast<QWidget*>(tabOrder[i - 1]), const_cast<QWidget*>(tabOrder[i]));

    // For these six edits, key presses go through eventFilter first, so the Insert key there also
    // confirms the row.
    for (DBEdit* confirming : {EArgomento, ECollana, ENPagine, ELingua, EPrezzo, ECosto}) {
        confirming->installEventFilter(this);
        confirming->setInsertKeyConfirms(true);
    }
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

// FormShow runs inside exec when the dialog is shown, so EditMode must be set before exec.
void TFMFSCAD::openModally(TEditMode mode)
{
    EditMode = mode;
    centreOnScreen(*this, screen());
    exec();
    // The modal loop also ends when the program is asked to end; the dialog
    // is closed then too, and nothing stays pending.
    if (isVisible())
        done(QDialog::Rejected);
    // done has usually cancelled already; this call does nothing unless the table is still in Edit
    // or Insert.
    FormClose();
}

void TFMFSCAD::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore after minimizing, and
    // must not start a new entry.
    if (!event->spontaneous())
        FormShow();
}

void TFMFSCAD::done(int result)
{
    // Cancelling before QDialog::done leaves no pending row, whichever path closes the dialog.
    FormClose();
    QDialog::done(result);
}

void TFMFSCAD::FormShow()
{
    // A refresh and then an append give an empty new row. An exception here is not caught in this
    // method.
    if (EditMode == emInsert) {
        m_table.refresh();
        m_table.append();
        startEntry();
        return;
    }
    // If edit throws, only the message is shown. The dialog stays open with nothing pending, and a
    // later Conferma posts from whatever state the table is in.
    try {
        m_table.edit();
        startEntry();
    } catch (const std::exception&) {
        Application::showMessage(QStringLiteral("Riga non disponibile !"));
    }
}

// The notes of the pending row into their box, the focus on the first edit
// and the check reset.
void TFMFSCAD::startEntry()
{
    MENote->setNotes(m_table.editText(Field::Note));
    EBarcode->setFocus();
    EBarcode->selectAll();
    // With false, this only clears ValidationMessage, so no old message remains.
    ValidateEntry(false);
}

void TFMFSCAD::FormClose()
{
    if (isPending(m_table))
        m_table.cancel();
}

// --- Checking and storing

bool TFMFSCAD::ValidateEntry(bool check)
{
    ValidationMessage.clear();
    if (!check)
        return true;
    // The title is the only required field. A title of blank spaces trims to empty and fails.
    if (!FieldInput::trimmed(ETitolo->text()).isEmpty())
        return true;
    ValidationMessage = QStringLiteral("Titolo richiesto !");
    // This is set only on failure, so callers read it only after a false result.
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
        // The order is notes, then every data control, then post. If any step throws, the row
        // stays pending so the user can correct it and confirm again.
        m_table.setText(Field::Note, MENote->notes());
        for (DataControl* control : m_dataControls)
            control->updateRecord();
        m_table.post();
    } catch (const std::exception&) {
        Application::showMessage(QStringLiteral("errore post"));
        return;
    }
    // In insert mode the dialog stays open on a fresh row for the next book. In modify mode it
    // closes as accepted.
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
        // Errors from cancel are swallowed so that Esci always closes the dialog.
        m_table.cancel();
    } catch (const std::exception&) {
        // Leaving goes on: closing abandons the row anyway.
    }
    reject();
}

void TFMFSCAD::DBComboBox3KeyDown(QObject*, int key, Qt::KeyboardModifiers)
{
    // Only Insert confirms, and the modifiers are ignored, so Shift+Insert confirms too.
    if (key == Qt::Key_Insert)
        Button1Click();
}

// --- Keys

// The edits that confirm with the Insert key still receive it afterwards,
// without a change to the next book's text.
bool TFMFSCAD::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses are forwarded. Because the base class's answer is returned, the edit still
    // receives the key afterwards.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        DBComboBox3KeyDown(watched, key->key(), key->modifiers());
    }
    return QDialog::eventFilter(watched, event);
}

// The dialog has no default and no cancel button: Enter works only on the
// button that has the focus, and Esc does not close it.
void TFMFSCAD::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A disabled or non-button focus widget leaves Enter ignored, so it passes to the parent
        // widget.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget());
            button && button->isEnabled()) {
            event->accept();
            button->click();
            return;
        }
        event->ignore();
        return;
    case Qt::Key_Escape:
        // Ignoring Esc here bypasses QDialog::keyPressEvent, which would otherwise reject the
        // dialog.
        event->ignore();
        return;
    default:
        // Every other key gets QDialog's usual handling.
        QDialog::keyPressEvent(event);
    }
}

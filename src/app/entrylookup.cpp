#include "app/entrylookup.h"

#include "app/dbcontrols.h"
#include "app/entrydialog.h"
#include "components/platform/platformfonts.h"
#include "data/catalogtable.h"
#include "data/isbn.h"
#include "lookup/bookfields.h"
#include "lookup/isbnlookup.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

using namespace Qt::Literals::StringLiterals;

namespace {

// Places on the dialog's panel, clear of the designed controls: the button
// right of "Codice", the line below the buttons.
const QRect buttonPlace(424, 8, 65, 23);
const QRect linePlace(8, 381, 641, 17);

bool hasPendingRow(const CatalogueTable& table)
{
    return table.state() == CatalogueTable::State::Edit
        || table.state() == CatalogueTable::State::Insert;
}

// Whether an edit holds nothing of the user's: nothing typed into it, and
// the field empty or at a new book's default.
bool holdsNothing(const DBEdit* edit)
{
    if (edit->dataLink()->isModified())
        return false;
    const FieldValue value = edit->dataLink()->value();
    if (const auto* number = std::get_if<qint32>(&value))
        return *number == 0;
    if (const auto* amount = std::get_if<double>(&value))
        return *amount == 0;
    return FieldInput::trimmed(edit->text()).isEmpty();
}

bool holdsNothing(const DBDateEdit* editor)
{
    if (editor->dataLink()->isModified())
        return false;
    const FieldValue value = editor->dataLink()->value();
    const auto* date = std::get_if<QDate>(&value);
    return !date || *date == DBDateEdit::newBookDate();
}

bool holdsNothing(const QWidget* control)
{
    if (const auto* edit = qobject_cast<const DBEdit*>(control))
        return holdsNothing(edit);
    if (const auto* editor = qobject_cast<const DBDateEdit*>(control))
        return holdsNothing(editor);
    if (const auto* box = qobject_cast<const DBComboBox*>(control))
        return FieldInput::trimmed(box->currentText()).isEmpty();
    if (const auto* memo = qobject_cast<const NotesMemo*>(control))
        return FieldInput::trimmed(memo->notes()).isEmpty();
    return false;
}

// The letters and digits of a title, for telling whether two titles are the
// same book's.
QString titleKey(const QString& title)
{
    QString key;
    for (const QChar c : title) {
        if (c.isLetterOrNumber())
            key += c;
    }
    return key;
}

bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt
        || key == Qt::Key_Meta || key == Qt::Key_AltGr;
}

} // namespace

QString EntryLookup::searchingText()
{
    return u"Ricerca in corso..."_s;
}

QString EntryLookup::notFoundText()
{
    return u"Nessun libro trovato per questo ISBN"_s;
}

QString EntryLookup::unreachableText()
{
    return u"Catalogo in linea non raggiungibile"_s;
}

QString EntryLookup::wrongCheckDigitText()
{
    return u"Cifra di controllo ISBN errata"_s;
}

QString EntryLookup::notAnIsbnText()
{
    return u"Il codice non e' un ISBN"_s;
}

QString EntryLookup::foundText(const QString& source)
{
    return u"Libro trovato in "_s + source;
}

QString EntryLookup::otherTitleText(const QString& title)
{
    return u"Titolo diverso nel catalogo in linea: "_s + title;
}

EntryLookup::EntryLookup(TFMFSCAD& dialog, CatalogueTable& table)
    : QObject(&dialog)
    , m_dialog(dialog)
    , m_table(table)
    , m_button(new QPushButton(u"Cerca"_s, dialog.Panel1))
    , m_line(new QLabel(dialog.Panel1))
    , m_shortcut(new QShortcut(QKeySequence(Qt::Key_F3), &dialog))
    , m_code(dialog.EBarcode)
{
    m_clock.start();
    // Reached by F3, not by Tab, so that the designed tab order stays.
    m_button->setObjectName(u"BBCerca"_s);
    m_button->setFont(designFont("Tahoma", 9));
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setAutoDefault(false);
    m_button->setToolTip(u"Cerca il libro nei cataloghi in linea (F3)"_s);
    m_button->setGeometry(buttonPlace);
    m_button->hide();
    connect(m_button, &QPushButton::clicked, this, &EntryLookup::lookUpCode);

    // The catalogue's texts are shown as they are, never as markup.
    m_line->setObjectName(u"LookupStatus"_s);
    m_line->setTextFormat(Qt::PlainText);
    m_line->setFont(designFont("HE_TERMINAL", 9));
    m_line->setGeometry(linePlace);

    m_shortcut->setEnabled(false);
    connect(m_shortcut, &QShortcut::activated, this, &EntryLookup::lookUpCode);

    m_code->installEventFilter(this);
    connect(dialog.EBarcode, &QLineEdit::textChanged, this, &EntryLookup::codeEdited);
}

EntryLookup::~EntryLookup()
{
    drop();
}

void EntryLookup::setLookup(IsbnLookup* lookup)
{
    drop();
    setLine(QString());
    m_lookup = lookup;
    m_button->setVisible(isAvailable());
    m_shortcut->setEnabled(isAvailable());
}

bool EntryLookup::isAvailable() const
{
    return m_lookup && m_lookup->isEnabled();
}

void EntryLookup::lookUpCode()
{
    if (!start(Asked::ByCommand))
        setLine(notAnIsbnText());
}

void EntryLookup::entryStarted()
{
    drop();
    setLine(QString());
    m_scan.reset();
}

void EntryLookup::entryEnded()
{
    entryStarted();
}

bool EntryLookup::start(Asked asked)
{
    if (!isAvailable())
        return true;
    const QString code = m_dialog.EBarcode->text();
    if (!Isbn::hasIsbnShape(code))
        return false;
    const std::optional<QString> isbn13 = Isbn::toIsbn13(code);
    if (m_job && isbn13 == m_job->isbn())
        return true;
    drop();
    if (!isbn13) {
        setLine(wrongCheckDigitText());
        return true;
    }
    if (!hasPendingRow(m_table))
        return true;
    m_job = m_lookup->lookUp(code);
    if (!m_job)
        return true;
    connect(m_job, &LookupJob::finished, this, &EntryLookup::answered);
    setLine(searchingText());
    // The answer moves the focus on from "Codice", or from where a scan's Tab
    // took it, as long as the user leaves it there.
    QWidget* focus = m_dialog.focusWidget();
    if (asked == Asked::ByScanEndedWithTab && focus == m_dialog.EBarcode)
        focus = m_dialog.ETitolo;
    const bool fromCode = focus == m_dialog.EBarcode || asked == Asked::ByScanEndedWithTab;
    m_focusLeftAt = fromCode ? focus : nullptr;
    m_focusLeftText = focus == m_dialog.ETitolo ? m_dialog.ETitolo->text() : QString();
    return true;
}

void EntryLookup::drop()
{
    if (m_job)
        m_job->cancel();
    m_job = nullptr;
    m_focusLeftAt = nullptr;
}

// A look-up is of the code it started with; what it said, too.
void EntryLookup::codeEdited()
{
    drop();
    if (!m_lineText.isEmpty())
        setLine(QString());
}

void EntryLookup::answered(const LookupResult& result)
{
    m_job = nullptr;
    // Whether the user stayed where the look-up left the focus, judged before
    // the answer fills anything.
    const bool moveFocus = m_focusLeftAt && m_dialog.focusWidget() == m_focusLeftAt
        && (m_focusLeftAt != m_dialog.ETitolo || m_dialog.ETitolo->text() == m_focusLeftText);
    m_focusLeftAt = nullptr;
    switch (result.outcome) {
    case LookupResult::Outcome::Found:
        setLine(titleDiffers(result.book)
                ? otherTitleText(BookFields::titleWithSubtitle(result.book))
                : foundText(result.book.source));
        fill(result.book);
        break;
    case LookupResult::Outcome::NotFound:
        setLine(notFoundText());
        break;
    case LookupResult::Outcome::Unreachable:
        setLine(unreachableText());
        break;
    }
    if (moveFocus)
        focusFirstEmptyField();
}

// Each field that holds nothing of the user's takes the found value as its
// edit takes typed text.
void EntryLookup::fill(const FoundBook& book)
{
    if (!hasPendingRow(m_table))
        return;
    const BookFields fields = BookFields::of(book);
    const std::pair<DBEdit*, const QString*> texts[] = {
        {m_dialog.ETitolo, &fields.titolo},
        {m_dialog.EAutore, &fields.autore},
        {m_dialog.ECasaEdi, &fields.casaedi},
        {m_dialog.EArgomento, &fields.argomento},
        {m_dialog.ECollana, &fields.collana},
        {m_dialog.ELingua, &fields.lingua},
    };
    for (const auto& [edit, text] : texts) {
        const QString taken = edit->acceptedInput(*text);
        if (!taken.isEmpty() && holdsNothing(edit))
            m_table.setText(edit->dataLink()->field(), taken);
    }
    if (fields.annoPubblicazione.isValid() && holdsNothing(m_dialog.EDPubblica))
        m_table.setValue(Field::AnnoPubblicazione, fields.annoPubblicazione);
    if (fields.npagine > 0 && holdsNothing(m_dialog.ENPagine))
        m_table.setValue(Field::NPagine, qint32(fields.npagine));
}

// A title the user gave differs from the catalogue's when it is neither the
// title nor the title with its subtitle, letters and digits compared as the
// edit takes them.
bool EntryLookup::titleDiffers(const FoundBook& book) const
{
    const DBEdit* edit = m_dialog.ETitolo;
    if (holdsNothing(edit) || book.title.isEmpty())
        return false;
    const QString mine = titleKey(edit->acceptedInput(edit->text()));
    return mine != titleKey(edit->acceptedInput(book.title))
        && mine != titleKey(edit->acceptedInput(BookFields::titleWithSubtitle(book)));
}

void EntryLookup::focusFirstEmptyField()
{
    bool afterCode = false;
    for (const TFMFSCAD::Control& control : TFMFSCAD::controls()) {
        QWidget* widget = m_dialog.widget(control);
        if (widget == m_dialog.EBarcode) {
            afterCode = true;
            continue;
        }
        if (afterCode && control.field && holdsNothing(widget)) {
            widget->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void EntryLookup::setLine(const QString& text)
{
    m_lineText = text;
    m_line->setText(
        m_line->fontMetrics().elidedText(text, Qt::ElideRight, m_line->contentsRect().width()));
    // A tool tip reads markup: the text goes in escaped.
    m_line->setToolTip(text.isEmpty() ? QString() : u"<qt>"_s + text.toHtmlEscaped() + u"</qt>"_s);
    m_line->setAccessibleName(text);
}

// Keys in "Codice": Enter looks up an ISBN, Tab after a scan as well; the
// characters typed tell a scan from a person's typing.
bool EntryLookup::eventFilter(QObject* watched, QEvent* event)
{
    // Events reach the edit also while the dialog is being destroyed: only
    // keys look at the dialog.
    if (event->type() != QEvent::KeyPress || watched != m_code || !isAvailable())
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const qint64 now = m_clock.elapsed();
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter with no ISBN goes on to do what it always did.
        return start(Asked::ByEnter);
    case Qt::Key_Tab:
        if (m_scan.endsScan(now) && Isbn::hasIsbnShape(m_dialog.EBarcode->text()))
            start(Asked::ByScanEndedWithTab);
        return false;
    default:
        break;
    }
    if (isModifierKey(key->key()))
        return false;
    const DBEdit* edit = m_dialog.EBarcode;
    const bool atEnd = !edit->hasSelectedText() && edit->cursorPosition() == edit->text().size();
    if (key->text().isEmpty() || key->text()[0].unicode() < 0x20 || !atEnd)
        m_scan.reset();
    if (!key->text().isEmpty() && key->text()[0].unicode() >= 0x20)
        m_scan.characterTyped(now);
    return false;
}

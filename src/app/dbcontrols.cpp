/*
 * Data-bound controls that each show one field: a line edit, a date combo box with its own
 * calendar drop-down, and an editable combo box. Alongside them sit a notes box and a bevelled
 * panel that hold no link. Each bound control owns a FieldDataLink. The link's recordChanged
 * signal drives showField, user typing marks the link modified, and focusOutEvent calls
 * storeOnExit, which writes the text back through the control's updateRecord. Typed characters are
 * checked twice: keyPressEvent refuses a key of which nothing is taken, and InputFilter reworks
 * every change that reaches the text, pastes and drops included.
 */
#include "app/dbcontrols.h"

#include "components/texts/componenttexts.h"
#include "data/catalogtable.h"
#include "data/datasource.h"
#include "data/error.h"

#include <QApplication>
#include <qdrawutil.h>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QValidator>
#include <QVBoxLayout>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Passes what is typed, pasted or dropped into a line edit through the rules
// of its field. Only the text that changed since the last check is looked
// at: the rest was taken before. Input of which nothing is taken leaves the
// edit as it was.
class InputFilter : public QValidator
{
public:
    using Rule = std::function<FieldInput::Accepted(QStringView)>;
    using Refused = std::function<void(const QString&)>;

    // The rule splits a changed stretch into the text taken and the characters refused. The
    // refused callback receives those characters, for the beep and the signals.
    InputFilter(Rule rule, Refused refused, QObject* parent)
        : QValidator(parent)
        , m_rule(std::move(rule))
        , m_refused(std::move(refused))
    { }

    // Finds the changed stretch by stripping the longest common prefix, then the longest common
    // suffix, shared with m_last. Example: m_last "AB" and input "AXB" give prefix 1, suffix 1,
    // end 2, changed "X". A pure deletion leaves an empty stretch and passes untouched.
    State validate(QString& input, int& pos) const override
    {
        const qsizetype most = std::min(input.size(), m_last.size());
        qsizetype prefix = 0;
        while (prefix < most && input[prefix] == m_last[prefix])
            ++prefix;
        qsizetype suffix = 0;
        // Bounding the suffix by most - prefix keeps it from reaching back into the prefix. For
        // "AA" after "A", the change is the second A, not nothing.
        while (suffix < most - prefix
            && input[input.size() - 1 - suffix] == m_last[m_last.size() - 1 - suffix])
            ++suffix;
        const qsizetype end = input.size() - suffix;
        const QStringView changed = QStringView(input).sliced(prefix, end - prefix);
        if (changed.isEmpty()) {
            m_last = input;
            return Acceptable;
        }
        const FieldInput::Accepted accepted = m_rule(changed);
        // Refused characters are reported even when part of the stretch is taken.
        if (!accepted.refused.isEmpty())
            m_refused(accepted.refused);
        // Returning Invalid makes the line edit drop the whole change, so its text and m_last both
        // stay as before.
        if (accepted.text.isEmpty() && !accepted.refused.isEmpty())
            return Invalid;
        // The rule altered the stretch, by case or by leaving characters out, so the result is
        // spliced between the unchanged prefix and suffix. A cursor after the stretch shifts by
        // the size difference (3 characters taken as 1 moves it back 2). A cursor inside the
        // stretch is kept within the taken text, and one before it stays where it is.
        if (accepted.text != changed) {
            if (pos >= end)
                pos += int(accepted.text.size() - changed.size());
            else if (pos > prefix)
                pos = int(prefix + std::min<qsizetype>(pos - prefix, accepted.text.size()));
            input = input.first(prefix) + accepted.text + input.sliced(end);
        }
        m_last = input;
        return Acceptable;
    }

private:
    Rule m_rule;
    Refused m_refused;
    // The text as this filter last passed it. It is mutable because validate is const. It starts
    // empty, so the first check sees the whole text as changed.
    mutable QString m_last;
};

// A key that types a character, not a command.
bool typesCharacter(const QKeyEvent* event)
{
    // Counts space (0x20) and above, except DEL (0x7F). Control characters and Ctrl or Meta
    // combinations are treated as commands and reach the widget unchecked.
    const QString typed = event->text();
    return !typed.isEmpty() && typed[0].unicode() >= 0x20 && typed[0].unicode() != 0x7F
        && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
}

// The drop-down of the date editor. A click on the editor closes it without
// opening it again.
class CalendarPopup : public QFrame
{
public:
    // Qt::Popup makes the frame a popup window that closes on any click outside it.
    explicit CalendarPopup(QWidget* owner)
        : QFrame(owner, Qt::Popup)
        , m_owner(owner)
    {
        setFrameStyle(QFrame::Box | QFrame::Plain);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // A press that closes a popup is normally replayed to the widget under the mouse. For a
        // press on the editor, WA_NoMouseReplay stops that, so the combo box does not reopen the
        // calendar this press just closed.
        const QPoint at = m_owner->mapFromGlobal(event->globalPosition().toPoint());
        if (m_owner->rect().contains(at))
            setAttribute(Qt::WA_NoMouseReplay);
        QFrame::mousePressEvent(event);
    }

private:
    QWidget* m_owner;
};

// ActiveWindowFocusReason means another window, such as a message box, became active.
// PopupFocusReason means a popup, such as the calendar, opened.
bool leavesTheWindow(const QFocusEvent* event)
{
    return event->reason() == Qt::ActiveWindowFocusReason
        || event->reason() == Qt::PopupFocusReason;
}

} // namespace

// --- DataControl

// Only moving to another control of the window stores the input: the window
// losing the focus to a message box or a drop-down does not.
void DataControl::storeOnExit(QWidget* control, QFocusEvent* event, void (*select)(QWidget*))
{
    // Nothing is stored when the user changed nothing or the link is not editing.
    FieldDataLink* link = dataLink();
    if (leavesTheWindow(event) || !link->isModified() || !link->editing())
        return;
    try {
        // updateRecord throws Error when the field rejects the text. The input stays in the
        // control either way.
        updateRecord();
    } catch (const Error& error) {
        // The focus is moving on; once it has, it is brought back and the
        // message shown, unless the input was dropped meanwhile.
        QMetaObject::invokeMethod(
            control,
            [control, link, select, message = error.message()] {
                // The message is copied into the lambda because the caught Error does not outlive
                // the catch block. When the queued call runs, the control may already be hidden,
                // reset by Esc or no longer editing; in each of these cases the error is dropped.
                if (!control->isVisible() || !link->isModified() || !link->editing())
                    return;
                control->setFocus(Qt::OtherFocusReason);
                select(control);
                // The error is thrown only after the focus and selection are back, so the message
                // appears with the offending input selected.
                throw Error(message);
            },
            Qt::QueuedConnection);
    }
}

// --- DBEdit

DBEdit::DBEdit(Field field, QWidget* parent)
    : QLineEdit(parent)
    , m_link(new FieldDataLink(field, this))
{
    // Only text fields get a maximum length, the field's size. Number and amount fields keep
    // QLineEdit's default.
    if (m_link->fieldDef().kind == FieldKind::Text)
        setMaxLength(m_link->fieldDef().size);
    // The filter calls rules() on every check, so a later change of case, or of the table's
    // regional settings, takes effect at once.
    setValidator(
        new InputFilter([this](QStringView input) { return FieldInput::accept(input, rules()); },
            [this](const QString& refused) { refuse(refused); }, this));
    connect(m_link, &FieldDataLink::recordChanged, this, &DBEdit::showField);
    // textEdited fires for user changes only, not for setText, so showing a record never marks the
    // link modified.
    connect(this, &QLineEdit::textEdited, this, [this] { m_link->setModified(true); });
}

void DBEdit::setDataSource(DataSource* source)
{
    m_link->setDataSource(source);
}

void DBEdit::setLetterCase(LetterCase letterCase)
{
    // setText emits no textEdited, so recasing the shown text leaves the link's modified flag as
    // it was.
    m_case = letterCase;
    // What the edit shows already takes the case too.
    setText(FieldInput::toCase(text(), letterCase));
}

QString DBEdit::acceptedInput(const QString& text) const
{
    // simplified trims both ends and folds each run of inner whitespace into one space. Cutting to
    // maxLength can leave a space at the end, hence the second trim. Example with maxLength 5:
    // "ABCD  EF" becomes "ABCD EF", then "ABCD ", then "ABCD".
    QString taken = FieldInput::accept(text, rules()).text.simplified();
    if (taken.size() > maxLength())
        taken = taken.first(maxLength()).trimmed();
    return taken;
}

void DBEdit::showField()
{
    setText(m_link->text());
}

void DBEdit::updateRecord()
{
    // Only text the user changed is written back, so leaving an untouched edit never writes to the
    // field.
    if (m_link->isModified())
        m_link->setText(text());
}

FieldInput::Rules DBEdit::rules() const
{
    const CatalogueTable* table = m_link->table();
    // The decimal separator comes from the table's regional settings; before a table is linked, it
    // is a comma.
    return {m_link->fieldDef().kind, m_case,
        table ? table->regionalSettings().decimalSeparator() : QChar(u',')};
}

void DBEdit::refuse(const QString& refused)
{
    // One beep per refusal, but keyRefused is emitted once for each refused character.
    QApplication::beep();
    for (const QChar c : refused)
        emit keyRefused(c);
}

void DBEdit::keyPressEvent(QKeyEvent* event)
{
    // Esc resets the link and selects the whole text. The key is consumed here, so it never
    // reaches the dialog.
    if (event->key() == Qt::Key_Escape) {
        m_link->reset();
        selectAll();
        event->accept();
        return;
    }
    // An event filter runs before this handler, and the dialog's filter has already confirmed the
    // entry, so the text now belongs to the next book. Read-only lets the base class still handle
    // the key, including Shift+Insert, without changing that text.
    if (event->key() == Qt::Key_Insert && m_insertConfirms) {
        // Shift+Insert would paste into the next book.
        const bool wasReadOnly = isReadOnly();
        setReadOnly(true);
        QLineEdit::keyPressEvent(event);
        setReadOnly(wasReadOnly);
        return;
    }
    // A refused key leaves the edit as it is, its selection included.
    if (typesCharacter(event)) {
        // The key's text is checked alone. If part of it is taken, for example a letter in another
        // case, the key goes on and InputFilter reworks it.
        const FieldInput::Accepted accepted = FieldInput::accept(event->text(), rules());
        if (accepted.text.isEmpty()) {
            refuse(accepted.refused);
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void DBEdit::focusOutEvent(QFocusEvent* event)
{
    // The base handler runs first, then the store, which may queue a return of the focus.
    QLineEdit::focusOutEvent(event);
    storeOnExit(this, event, [](QWidget* w) { static_cast<DBEdit*>(w)->selectAll(); });
}

// --- TodayCalendar

TodayCalendar::TodayCalendar(QWidget* parent)
    : QCalendarWidget(parent)
    , m_today(new QPushButton(componentText(u"Today"), this))
{
    m_today->setObjectName(u"TodayButton"_s);
    m_today->setAutoDefault(false);
    // The button joins the calendar's own layout only if that layout is a box layout; otherwise
    // the button is left unplaced.
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->addWidget(m_today, 0, Qt::AlignHCenter);
    connect(m_today, &QPushButton::clicked, this, &TodayCalendar::pickToday);
}

QSize TodayCalendar::sizeHint() const
{
    // The base hint leaves out the button, so its height plus one layout spacing is added. The
    // spacing can be negative, hence the max with 0.
    return QCalendarWidget::sizeHint()
        + QSize(0, m_today->sizeHint().height() + std::max(0, layout()->spacing()));
}

QSize TodayCalendar::minimumSizeHint() const
{
    return QCalendarWidget::minimumSizeHint()
        + QSize(0, m_today->sizeHint().height() + std::max(0, layout()->spacing()));
}

void TodayCalendar::pickToday()
{
    const QDate today = QDate::currentDate();
    setSelectedDate(today);
    // As if the day had been clicked: the drop-down takes it and closes.
    emit clicked(today);
}

// --- DBDateEdit

DBDateEdit::DBDateEdit(Field field, QWidget* parent)
    : QComboBox(parent)
    , m_link(new FieldDataLink(field, this))
    , m_input(RegionalSettings::italian())
    , m_popup(new CalendarPopup(this))
    , m_calendar(new TodayCalendar(m_popup))
{
    // Editable, with no completer and no insertion: the drop-down shown is the calendar popup, not
    // the combo box's list.
    setEditable(true);
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
    // Both the filter and the key check use m_input, which holds the Italian settings until
    // setDataSource brings the data set's own.
    lineEdit()->setValidator(
        new InputFilter([this](QStringView input) { return m_input.accept(input); },
            [this](const QString& refused) { refuse(refused); }, lineEdit()));
    // Watches the inner line edit for mouse releases; see eventFilter.
    lineEdit()->installEventFilter(this);

    auto* layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_calendar);
    // Lets the calendar reach every date from year 1 to 9999.
    m_calendar->setDateRange(QDate(1, 1, 1), QDate(9999, 12, 31));
    // clicked (a day, or the Today button) and activated (Enter or a double-click on a day) both
    // pick the date.
    connect(m_calendar, &QCalendarWidget::clicked, this, &DBDateEdit::pickDate);
    connect(m_calendar, &QCalendarWidget::activated, this, &DBDateEdit::pickDate);

    connect(m_link, &FieldDataLink::recordChanged, this, &DBDateEdit::showField);
    // Only user edits mark the link modified; setEditText from showField does not.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { m_link->setModified(true); });
}

void DBDateEdit::setDataSource(DataSource* source)
{
    // Without a data set, the previous regional settings stay in m_input.
    if (source && source->dataSet())
        m_input = DateInput(source->dataSet()->regionalSettings());
    m_link->setDataSource(source);
}

QString DBDateEdit::displayFormat() const
{
    const CatalogueTable* table = m_link->table();
    // Falls back to the Italian short format while no table is linked.
    return FieldInput::dateDisplayFormat(table ? table->regionalSettings().shortDateFormat()
                                               : RegionalSettings::italian().shortDateFormat());
}

void DBDateEdit::showField()
{
    const FieldValue value = m_link->value();
    // Any value that is not a QDate, the empty monostate included, shows as a blank text.
    const QDate* shown = std::get_if<QDate>(&value);
    setEditText(shown ? m_input.format(*shown) : QString());
}

QDate DBDateEdit::date() const
{
    const DateInput::Reading reading = m_input.read(text());
    // A blank text and an unreadable one both give an invalid QDate.
    return reading.kind == DateInput::Kind::Date ? reading.date : QDate();
}

void DBDateEdit::setDate(QDate date)
{
    setEditText(m_input.format(date));
    // setEditText is not a user edit, so the modified flag is set by hand. The value reaches the
    // field only through updateRecord.
    m_link->setModified(true);
}

// A text that is no date goes to the field as it is, which refuses it with its
// own message.
void DBDateEdit::updateRecord()
{
    if (!m_link->isModified())
        return;
    const DateInput::Reading reading = m_input.read(text());
    switch (reading.kind) {
    case DateInput::Kind::Blank:
        // A blank text clears the field to no value.
        m_link->setValue(std::monostate());
        break;
    case DateInput::Kind::Date:
        m_link->setValue(reading.date);
        break;
    case DateInput::Kind::Unreadable:
        m_link->setText(text());
        break;
    }
}

void DBDateEdit::refuse(const QString& refused)
{
    QApplication::beep();
    for (const QChar c : refused)
        emit keyRefused(c);
}

bool DBDateEdit::showsNewBookDate() const
{
    // True only while the user has not touched the text and it reads as 1900-01-01.
    return !m_link->isModified() && date() == newBookDate();
}

// A date of the user's opens the calendar on its month; no date, or the date
// of a new book, on the present month, with today marked. The value changes
// only when a day is picked.
void DBDateEdit::showPopup()
{
    const QDate typed = date();
    // Example: a text reading 15 March 2021 opens March 2021 with that day selected. A blank text
    // or 1 January 1900 opens the present month on today.
    const QDate shown = typed.isValid() && typed != newBookDate() ? typed : QDate::currentDate();
    m_calendar->setSelectedDate(shown);
    m_calendar->setCurrentPage(shown.year(), shown.month());

    // adjustSize runs first, so the popup's height and width used below are the real ones.
    m_popup->adjustSize();
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect();
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (screen.isValid()) {
        // Opens upward when there is no room below. Example: screen bottom 1079, editor bottom at
        // 1000, popup height 220. Since 1220 > 1079, the popup's top moves to the editor's top
        // minus 220.
        if (at.y() + m_popup->height() > screen.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - m_popup->height());
        // The popup is kept inside the screen horizontally. std::max keeps clamp's upper bound no
        // lower than its lower bound when the popup is wider than the screen.
        at.setX(std::clamp(
            at.x(), screen.left(), std::max(screen.left(), screen.right() - m_popup->width())));
    }
    m_popup->move(at);
    m_popup->show();
    // With PopupFocusReason, the combo box's focus-out skips the store (see leavesTheWindow), and
    // its focus-in on return skips the new-book selection.
    m_calendar->setFocus(Qt::PopupFocusReason);
}

void DBDateEdit::hidePopup()
{
    m_popup->hide();
    QComboBox::hidePopup();
}

void DBDateEdit::pickDate(QDate date)
{
    // The popup hides before setDate, and the whole text is selected so that typing replaces the
    // picked date.
    hidePopup();
    setDate(date);
    lineEdit()->selectAll();
}

void DBDateEdit::stepBy(int steps)
{
    const auto stepped
        = m_input.step(text(), lineEdit()->cursorPosition(), steps, QDate::currentDate());
    // When step gives nothing, the text is left as it is.
    if (!stepped)
        return;
    setDate(stepped->date);
    // The stepped part is selected, so the next key steps the same part.
    lineEdit()->setSelection(stepped->partStart, stepped->partLength);
}

void DBDateEdit::keyPressEvent(QKeyEvent* event)
{
    // With Alt held, the arrow and page keys go on to QComboBox, where Alt+Down opens the popup.
    const bool alt = event->modifiers() & Qt::AltModifier;
    switch (event->key()) {
    case Qt::Key_Escape:
        m_link->reset();
        lineEdit()->selectAll();
        event->accept();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (!alt) {
            // Page keys step by 10 and arrows by 1; Up and PageUp step upward. Example: PageDown
            // calls stepBy(-10).
            const int size
                = event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown ? 10 : 1;
            stepBy(event->key() == Qt::Key_Up || event->key() == Qt::Key_PageUp ? size : -size);
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    if (typesCharacter(event)) {
        const FieldInput::Accepted accepted = m_input.accept(event->text());
        if (accepted.text.isEmpty()) {
            refuse(accepted.refused);
            event->accept();
            return;
        }
    }
    QComboBox::keyPressEvent(event);
}

// The date of a new book stands for no date yet: whatever brings the focus,
// typing replaces it.
void DBDateEdit::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    // Returning from the calendar (PopupFocusReason) keeps whatever pickDate selected.
    if (event->reason() != Qt::PopupFocusReason && showsNewBookDate()) {
        lineEdit()->selectAll();
        // A mouse click places the cursor after this selection, so the flag asks eventFilter to
        // select again on the release.
        m_selectOnClick = event->reason() == Qt::MouseFocusReason;
    }
}

// The click that brought the focus has placed the cursor; the date of a new
// book is selected again once it is done.
bool DBDateEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease && m_selectOnClick) {
        m_selectOnClick = false;
        // A selection the user dragged during the click is kept.
        if (showsNewBookDate() && !lineEdit()->hasSelectedText())
            lineEdit()->selectAll();
    }
    return QComboBox::eventFilter(watched, event);
}

void DBDateEdit::focusOutEvent(QFocusEvent* event)
{
    // A pending reselect is dropped once the focus leaves.
    m_selectOnClick = false;
    QComboBox::focusOutEvent(event);
    storeOnExit(
        this, event, [](QWidget* w) { static_cast<DBDateEdit*>(w)->lineEdit()->selectAll(); });
}

// --- DBComboBox

DBComboBox::DBComboBox(Field field, QWidget* parent)
    : QComboBox(parent)
    , m_link(new FieldDataLink(field, this))
{
    setEditable(true);
    // The text stays as typed: no completion from the list, no new items.
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
    // Default Rules, so no case change. A refused character only beeps; this class has no
    // keyRefused signal.
    lineEdit()->setValidator(new InputFilter(
        [](QStringView input) { return FieldInput::accept(input, FieldInput::Rules()); },
        [](const QString&) { QApplication::beep(); }, lineEdit()));
    connect(m_link, &FieldDataLink::recordChanged, this, &DBComboBox::showField);
    // editTextChanged also fires for programmatic changes, so m_showing screens out showField's
    // own setEditText.
    connect(this, &QComboBox::editTextChanged, this, [this] {
        if (!m_showing)
            m_link->setModified(true);
    });
}

void DBComboBox::setDataSource(DataSource* source)
{
    m_link->setDataSource(source);
}

void DBComboBox::showField()
{
    m_showing = true;
    setEditText(m_link->text());
    m_showing = false;
}

void DBComboBox::updateRecord()
{
    if (m_link->isModified())
        m_link->setText(currentText());
}

void DBComboBox::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    storeOnExit(
        this, event, [](QWidget* w) { static_cast<DBComboBox*>(w)->lineEdit()->selectAll(); });
}

// --- NotesMemo

NotesMemo::NotesMemo(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves the focus instead of being typed into the notes.
    setTabChangesFocus(true);
}

void NotesMemo::setNotes(const QString& note)
{
    // fromField turns the field's form into the box's lines; notes() goes back through toField.
    setPlainText(NotesText::fromField(note));
}

QString NotesMemo::notes() const
{
    return NotesText::toField(document()->toRawText());
}

int NotesMemo::room() const
{
    // Selected text counts as free, since typing replaces it. Example: maxLength 200, 195 in the
    // field's form, 3 selected: room is 8.
    return NotesText::maxLength - NotesText::fieldLength(document()->toRawText())
        + NotesText::fieldLength(textCursor().selectedText());
}

QString NotesMemo::accepted(const QString& input)
{
    const FieldInput::Accepted accepted = FieldInput::accept(input, FieldInput::Rules());
    if (!accepted.refused.isEmpty())
        QApplication::beep();
    return accepted.text;
}

void NotesMemo::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The event is ignored, so Enter travels up to the dialog's keyPressEvent.
        event->ignore();
        return;
    }
    if (typesCharacter(event)) {
        const QString typed = accepted(event->text());
        // When the rules changed or dropped part of the key's text, the taken part is inserted by
        // hand, cut to the room. Nothing is inserted when all of it was refused.
        if (typed != event->text()) {
            if (!typed.isEmpty())
                insertFitting(typed);
            event->accept();
            return;
        }
        // An unchanged key that does not fit is swallowed without a beep.
        if (NotesText::fieldLength(typed) > room()) {
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void NotesMemo::inputMethodEvent(QInputMethodEvent* event)
{
    // Input-method text goes through the same rules, and the replacement range is kept.
    const QString commit = accepted(event->commitString());
    if (commit != event->commitString())
        event->setCommitString(commit, event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(event);
}

// Pasted text keeps its line breaks, as much of it as fits.
void NotesMemo::insertFromMimeData(const QMimeData* source)
{
    if (!source || !source->hasText())
        return;
    // Text of which nothing is taken leaves the box as it was.
    const QString text = accepted(source->text());
    // fromField brings the pasted line breaks into the box's form, as it does for stored notes.
    if (!text.isEmpty() || source->text().isEmpty())
        insertFitting(NotesText::fromField(text));
}

void NotesMemo::insertFitting(const QString& text)
{
    const int free = room();
    qsizetype taken = 0;
    int length = 0;
    for (; taken < text.size(); ++taken) {
        // Each newline costs 2 because the field keeps line breaks as CR LF. Example: with room 5,
        // "ab\ncde" costs 1+1+2+1 = 5 through "d", so "e" is left out.
        const int cost = text[taken] == u'\n' ? 2 : 1;
        if (length + cost > free)
            break;
        length += cost;
    }
    // The text is cut at the first character that would overflow, never skipping ahead to a
    // cheaper one.
    textCursor().insertText(text.first(taken));
    ensureCursorVisible();
}

// --- BevelPanel

BevelPanel::BevelPanel(
    Bevel outer, Bevel inner, int borderWidth, QPalette::ColorRole fill, QWidget* parent)
    : QWidget(parent)
    , m_outer(outer)
    , m_inner(inner)
    , m_border(borderWidth)
    , m_fill(fill)
{ }

void BevelPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The fill covers the whole panel before any bevel is drawn over it.
    painter.fillRect(rect(), palette().color(m_fill));
    QRect r = rect();
    // Each present bevel draws a 1-pixel shade and shrinks r by 1. None draws nothing and takes no
    // room.
    auto bevel = [&](Bevel kind) {
        if (kind == Bevel::None)
            return;
        qDrawShadePanel(&painter, r, palette(), kind == Bevel::Lowered, 1, nullptr);
        r.adjust(1, 1, -1, -1);
    };
    bevel(m_outer);
    // The border is the gap between the two bevels. Example: with a raised outer bevel and border
    // 2, the inner bevel starts 3 pixels in.
    r.adjust(m_border, m_border, -m_border, -m_border);
    bevel(m_inner);
}

#pragma once

#include "app/fieldlink.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>

class DataSource;
class QPushButton;

// A control that shows one field of the current row and passes what the
// user typed back into it. Leaving the control stores the input; a value
// the field cannot take keeps the user in the control and shows the field's
// message through the program's error box.
class DataControl
{
public:
    virtual ~DataControl() = default;

    virtual FieldDataLink* dataLink() const = 0;
    // Stores the input into the field when the user changed it; throws the
    // field's error for a value it cannot take, keeping the input.
    virtual void updateRecord() = 0;

protected:
    // What leaving the control does; select marks the whole input.
    void storeOnExit(QWidget* control, QFocusEvent* event, void (*select)(QWidget*));
};

// An edit of a text, number or amount field. It turns letters to its case as
// they are typed or pasted, takes no more characters than a text field holds,
// gives a character the code page cannot hold its close form there, refuses
// with a beep what the field cannot take, and puts back the field's value on
// Esc.
class DBEdit : public QLineEdit, public DataControl
{
    Q_OBJECT

public:
    explicit DBEdit(Field field, QWidget* parent = nullptr);

    void setDataSource(DataSource* source);
    FieldDataLink* dataLink() const override { return m_link; }
    void updateRecord() override;

    void setLetterCase(LetterCase letterCase);
    LetterCase letterCase() const { return m_case; }

    // A text as the edit takes it when pasted: its letters in the edit's
    // case, what the code page cannot hold in its close form or left out, no
    // more characters than the edit takes, no spaces at either end.
    QString acceptedInput(const QString& text) const;

    // The Insert key confirms the entry from this edit. The key still reaches
    // the edit, but never changes its text: by then the edit shows the next
    // book.
    void setInsertKeyConfirms(bool confirms) { m_insertConfirms = confirms; }
    bool insertKeyConfirms() const { return m_insertConfirms; }

signals:
    // A typed, pasted or dropped character was refused.
    void keyRefused(QChar c);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showField();
    FieldInput::Rules rules() const;
    void refuse(const QString& refused);

    FieldDataLink* m_link;
    LetterCase m_case = LetterCase::AsTyped;
    bool m_insertConfirms = false;
};

// The calendar of the date editor's drop-down, with one button that picks
// today's date.
class TodayCalendar : public QCalendarWidget
{
    Q_OBJECT

public:
    explicit TodayCalendar(QWidget* parent = nullptr);

    QPushButton* todayButton() const { return m_today; }

    // Room for the button below the days.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void pickToday();

    QPushButton* m_today;
};

// An editor of a date field, with a drop-down calendar. It shows the date in
// the regional short format and takes it typed as that format shows it, with
// its separators, or as its eight digits alone; a blank text leaves the field
// without a date. Up and Down move the part at the cursor; Esc puts back the
// field's value.
class DBDateEdit : public QComboBox, public DataControl
{
    Q_OBJECT

public:
    explicit DBDateEdit(Field field, QWidget* parent = nullptr);

    // The date a new book gets, which stands for a date not yet given: typing
    // replaces it, and the calendar opens on the present month.
    static QDate newBookDate() { return QDate(1900, 1, 1); }

    void setDataSource(DataSource* source);
    FieldDataLink* dataLink() const override { return m_link; }
    void updateRecord() override;

    // The date the editor shows; invalid for a blank text or a text that is no
    // date.
    QDate date() const;
    bool hasDate() const { return date().isValid(); }
    // Shows the date as the user's input, stored on leaving the editor.
    void setDate(QDate date);
    QString text() const { return currentText(); }

    QLineEdit* editor() const { return lineEdit(); }
    TodayCalendar* calendar() const { return m_calendar; }
    // The regional short format, in the notation of Qt's date formats.
    QString displayFormat() const;

    void showPopup() override;
    void hidePopup() override;

signals:
    // A typed, pasted or dropped character was refused.
    void keyRefused(QChar c);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showField();
    void pickDate(QDate date);
    void stepBy(int steps);
    void refuse(const QString& refused);
    bool showsNewBookDate() const;

    FieldDataLink* m_link;
    DateInput m_input;
    QWidget* m_popup;
    TodayCalendar* m_calendar;
    bool m_selectOnClick = false;
};

// An editable combo box of a text field: a list of choices, or any text.
class DBComboBox : public QComboBox, public DataControl
{
    Q_OBJECT

public:
    explicit DBComboBox(Field field, QWidget* parent = nullptr);

    void setDataSource(DataSource* source);
    FieldDataLink* dataLink() const override { return m_link; }
    void updateRecord() override;

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showField();

    FieldDataLink* m_link;
    bool m_showing = false;
};

// A box for the notes of a book: several lines, at most the notes field's
// length of input, line breaks only by pasting; Enter is left to the window.
// What the code page cannot hold takes its close form there or is refused,
// as in the edits.
class NotesMemo : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit NotesMemo(QWidget* parent = nullptr);

    // The notes as the field keeps them, line breaks as CR LF.
    void setNotes(const QString& note);
    QString notes() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // The text as the box takes it; a beep for what it refuses.
    static QString accepted(const QString& input);
    // Inserts as much of the text as fits.
    void insertFitting(const QString& text);

    // How many more characters of the field fit, counting the selection as
    // free.
    int room() const;
};

// A panel with an outer and an inner bevel and a border between them, filled
// with a colour of the palette.
class BevelPanel : public QWidget
{
public:
    enum class Bevel { None, Lowered, Raised };

    BevelPanel(Bevel outer, Bevel inner, int borderWidth, QPalette::ColorRole fill,
        QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Bevel m_outer;
    Bevel m_inner;
    int m_border;
    QPalette::ColorRole m_fill;
};

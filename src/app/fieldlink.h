#pragma once

#include "data/bookrecord.h"
#include "data/fields.h"
#include "data/regionalsettings.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

class CatalogueTable;
class DataSource;

// The case into which an edit turns the letters typed into it.
enum class LetterCase { AsTyped, Upper, Lower };

// What the user may type into the edit of a field.
namespace FieldInput {

// Whether a typed character suits a field of that kind: digits and signs for
// whole numbers; digits, signs, the exponent letter and the decimal
// separator for amounts; anything for texts and dates.
bool acceptsCharacter(FieldKind kind, QChar c, QChar decimalSeparator);

// The text with its letters turned to the case, character by character, so
// that its length stays the same. A letter keeps its own form where the other
// case is not one character of the code page (sharp s, the micro sign).
QString toCase(QString text, LetterCase letterCase);

// How an edit takes what is typed, pasted or dropped into it.
struct Rules
{
    FieldKind kind = FieldKind::Text;
    LetterCase letterCase = LetterCase::AsTyped;
    QChar decimalSeparator = u',';
};

// What an edit makes of some input, and what it leaves out.
struct Accepted
{
    QString text;
    QString refused;
};

// The input as the edit takes it: composed characters; a character the code
// page cannot hold takes its close form there when it is a letter that has
// one, and is refused otherwise; a number field refuses what it cannot take;
// letters are turned to the edit's case.
Accepted accept(QStringView input, const Rules& rules);

// The form in the code page of a letter the code page cannot hold: the same
// letter with the marks the code page has for it (o with double acute as o
// with diaeresis), else its transliteration to Latin letters (L for L with
// stroke, F for Cyrillic ef); empty for any other character.
QString closeForm(char32_t c);

// The text without leading and trailing spaces and control characters.
QStringView trimmed(QStringView text);

// A short date format of the regional settings (runs of "d", "M" and "y" with
// text between them) as a display format of Qt's date editors, which quote
// the letters of that text.
QString dateDisplayFormat(QStringView shortDateFormat);

} // namespace FieldInput

// What the date editor reads from the text typed into it: a date in the
// regional short format, its separators included, with one or two digits for
// the day and the month and four for the year; or its eight digits alone, in
// the order of that format. A day the month does not have, and a day or
// month 0, make the text no date. Spaces do not count.
class DateInput
{
public:
    explicit DateInput(const RegionalSettings& settings);

    enum class Kind { Blank, Date, Unreadable };
    struct Reading
    {
        Kind kind = Kind::Blank;
        QDate date;
    };
    Reading read(QStringView text) const;

    // The date in the regional short format; blank for no date.
    QString format(QDate date) const;

    // What typed or pasted text the editor takes: digits, spaces and the
    // characters of the format's separators.
    FieldInput::Accepted accept(QStringView input) const;

    // The date of the text moved by steps in the part at the cursor (days,
    // months or years), and where that part is in the new text. A blank text
    // starts from today, in its first part; an unreadable one gives nothing.
    struct Stepped
    {
        QDate date;
        QString text;
        int partStart = 0;
        int partLength = 0;
    };
    std::optional<Stepped> step(QStringView text, int cursor, int steps, QDate today) const;

private:
    enum class Part { Day, Month, Year };
    static int width(Part part) { return part == Part::Year ? 4 : 2; }
    std::optional<QDate> readSeparated(QStringView text) const;
    std::optional<QDate> readDigits(QStringView text) const;
    int partAt(QStringView text, int cursor) const;

    RegionalSettings m_settings;
    std::array<Part, 3> m_order {};
    // Before the first part, between the parts and after the last, without
    // spaces.
    std::array<QString, 4> m_literals;
};

// The notes of a book as a text box shows them and as the field keeps them.
// The field keeps its line breaks as CR LF; a text box knows only one kind of
// break.
namespace NotesText {

// The longest notes the field takes, counting each line break as CR LF.
inline constexpr int maxLength = 500;

// Each CR LF, lone CR and lone LF of the field becomes one "\n".
QString fromField(QStringView note);
// Each "\n", paragraph and line separator becomes CR LF.
QString toField(QStringView text);
// The length the shown text has in the field: each line break counts twice.
int fieldLength(QStringView text);

} // namespace NotesText

// Connects one control to one field of the catalogue table through a data
// source: tells the control when to show the field anew (another row became
// current, the state changed, the field's pending value changed) and passes
// what the user typed back into the field.
class FieldDataLink : public QObject
{
    Q_OBJECT

public:
    explicit FieldDataLink(Field field, QObject* parent = nullptr);

    Field field() const { return m_field; }
    const FieldDef& fieldDef() const;

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return m_source; }
    CatalogueTable* table() const;

    // True while the table has a new row or a change pending.
    bool editing() const;
    // The field of the pending row while editing, else of the current row;
    // nothing without a row.
    QString text() const;
    FieldValue value() const;

    // Store into the pending row; throw the field's error for a value it
    // cannot take.
    void setText(const QString& text);
    void setValue(const FieldValue& value);

    // Whether the control holds input not yet stored into the field.
    bool isModified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }
    // Drops the input and shows the field again.
    void reset();

signals:
    // The control shows the field anew; input not yet stored is dropped.
    void recordChanged();

private:
    void fieldChanged(Field field);

    Field m_field;
    DataSource* m_source = nullptr;
    bool m_modified = false;
};

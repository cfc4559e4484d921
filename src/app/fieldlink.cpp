#include "app/fieldlink.h"

#include "data/catalogtable.h"
#include "data/codepage.h"
#include "data/datasource.h"

#include <algorithm>
#include <memory>
#include <unicode/translit.h>
#include <unicode/unistr.h>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

const CodePage& codePage()
{
    return CodePage::windows1252();
}

QString fromCodePoint(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

// ICU's transliterations of any script to Latin letters, and of Latin
// letters to plain ones; made once, as they take a while to build.
class Transliterations
{
public:
    static const Transliterations& instance()
    {
        static const Transliterations made;
        return made;
    }

    QString toLatin(const QString& text) const { return apply(m_toLatin.get(), text); }
    QString toAscii(const QString& text) const { return apply(m_toAscii.get(), text); }

private:
    Transliterations()
        : m_toLatin(make("Any-Latin"))
        , m_toAscii(make("Latin-ASCII"))
    { }

    static std::unique_ptr<icu::Transliterator> make(const char* id)
    {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> made(icu::Transliterator::createInstance(
            icu::UnicodeString::fromUTF8(id), UTRANS_FORWARD, status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }

    static QString apply(const icu::Transliterator* transliterator, const QString& text)
    {
        if (!transliterator)
            return text;
        icu::UnicodeString unicode(
            reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
        transliterator->transliterate(unicode);
        return QString(reinterpret_cast<const QChar*>(unicode.getBuffer()), unicode.length());
    }

    std::unique_ptr<icu::Transliterator> m_toLatin;
    std::unique_ptr<icu::Transliterator> m_toAscii;
};

// A mark the code page has no letters with, and the one that stands for it
// (Hungarian o and u with double acute are written with a diaeresis).
char16_t nearMark(char16_t mark)
{
    switch (mark) {
    case 0x030B: // double acute
        return 0x0308; // diaeresis
    case 0x0326: // comma below
        return 0x0327; // cedilla
    default:
        return mark;
    }
}

// The letter's base letter with as many of its marks as the code page has a
// letter for; empty when the base letter is not in the code page.
QString withMarksOfTheCodePage(char32_t c)
{
    const QString decomposed = fromCodePoint(c).normalized(QString::NormalizationForm_D);
    if (decomposed.isEmpty() || !codePage().holds(decomposed[0].unicode())
        || decomposed[0].isMark())
        return QString();
    QString letter = decomposed.first(1);
    for (const QChar mark : decomposed.sliced(1)) {
        const QString marked = QString(letter + QChar(nearMark(mark.unicode())))
                                   .normalized(QString::NormalizationForm_C);
        if (marked.size() == 1 && codePage().holds(marked[0].unicode()))
            letter = marked;
    }
    return letter;
}

bool printableInCodePage(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() != 0x7F && codePage().holds(c.unicode());
    });
}

} // namespace

namespace FieldInput {

bool acceptsCharacter(FieldKind kind, QChar c, QChar decimalSeparator)
{
    const bool digitOrSign = (c >= u'0' && c <= u'9') || c == u'+' || c == u'-';
    switch (kind) {
    case FieldKind::Integer:
        return digitOrSign;
    case FieldKind::Float:
        return digitOrSign || c == u'E' || c == u'e' || c == decimalSeparator;
    case FieldKind::Text:
    case FieldKind::Date:
    case FieldKind::RecordNumber:
        break;
    }
    return true;
}

QString toCase(QString text, LetterCase letterCase)
{
    if (letterCase == LetterCase::AsTyped)
        return text;
    for (QChar& c : text) {
        const QString single(c);
        const QString turned
            = letterCase == LetterCase::Upper ? single.toUpper() : single.toLower();
        if (turned.size() == 1 && codePage().holds(turned[0].unicode()))
            c = turned[0];
    }
    return text;
}

QString closeForm(char32_t c)
{
    if (codePage().holds(c))
        return fromCodePoint(c);
    if (!QChar::isLetter(c))
        return QString();
    if (QString letter = withMarksOfTheCodePage(c); !letter.isEmpty())
        return letter;
    const Transliterations& transliterations = Transliterations::instance();
    QString form;
    const QString latinText
        = transliterations.toLatin(fromCodePoint(c)).normalized(QString::NormalizationForm_C);
    for (const char32_t latin : latinText.toUcs4()) {
        // A mark left over that the code page has no letter for is dropped,
        // as the marks of a letter are (Greek final sigma is s with a macron
        // below).
        if (QChar::isMark(latin))
            continue;
        if (codePage().holds(latin)) {
            form += fromCodePoint(latin);
        } else if (QString letter = withMarksOfTheCodePage(latin); !letter.isEmpty()) {
            form += letter;
        } else {
            form += transliterations.toAscii(fromCodePoint(latin));
        }
    }
    return printableInCodePage(form) ? form : QString();
}

Accepted accept(QStringView input, const Rules& rules)
{
    Accepted accepted;
    const QString composed = input.toString().normalized(QString::NormalizationForm_C);
    for (const char32_t c : composed.toUcs4()) {
        const bool number = rules.kind == FieldKind::Integer || rules.kind == FieldKind::Float;
        QString form = number ? (codePage().holds(c) ? fromCodePoint(c) : QString()) : closeForm(c);
        form = toCase(std::move(form), rules.letterCase);
        const bool taken = !form.isEmpty() && std::all_of(form.begin(), form.end(), [&](QChar ch) {
            return acceptsCharacter(rules.kind, ch, rules.decimalSeparator);
        });
        if (taken)
            accepted.text += form;
        else
            accepted.refused += fromCodePoint(c);
    }
    return accepted;
}

QStringView trimmed(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= u' ')
        ++begin;
    while (end > begin && text[end - 1].unicode() <= u' ')
        --end;
    return text.sliced(begin, end - begin);
}

QString dateDisplayFormat(QStringView shortDateFormat)
{
    QString format;
    QString literal;
    auto flushLiteral = [&] {
        if (literal.isEmpty())
            return;
        const bool needsQuotes
            = std::any_of(literal.begin(), literal.end(), [](QChar c) { return c.isLetter(); })
            || literal.contains(u'\'');
        if (needsQuotes)
            format += u'\'' + literal.replace(u"'"_s, u"''"_s) + u'\'';
        else
            format += literal;
        literal.clear();
    };
    for (const QChar c : shortDateFormat) {
        if (c == u'd' || c == u'M' || c == u'y') {
            flushLiteral();
            format += c;
        } else {
            literal += c;
        }
    }
    flushLiteral();
    return format;
}

} // namespace FieldInput

// --- DateInput

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

QString withoutSpaces(QStringView text)
{
    QString kept;
    for (const QChar c : text) {
        if (!c.isSpace())
            kept += c;
    }
    return kept;
}

// Where the runs of digits of a text begin and end.
std::vector<std::pair<int, int>> digitRuns(QStringView text)
{
    std::vector<std::pair<int, int>> runs;
    for (int i = 0; i < int(text.size()); ++i) {
        if (!isAsciiDigit(text[i]))
            continue;
        const int begin = i;
        while (i < int(text.size()) && isAsciiDigit(text[i]))
            ++i;
        runs.emplace_back(begin, i);
    }
    return runs;
}

} // namespace

// The parts and separators of the format are read from a date it writes, whose
// day, month and year differ in length and value.
DateInput::DateInput(const RegionalSettings& settings)
    : m_settings(settings)
{
    const QString sample = m_settings.formatDate(QDate(3333, 11, 22));
    const auto runs = digitRuns(sample);
    int previousEnd = 0;
    for (std::size_t k = 0; k < runs.size() && k < 3; ++k) {
        const auto [begin, end] = runs[k];
        const QStringView digits = QStringView(sample).sliced(begin, end - begin);
        m_order[k] = digits == u"22" ? Part::Day : digits == u"11" ? Part::Month : Part::Year;
        m_literals[k] = withoutSpaces(QStringView(sample).sliced(previousEnd, begin - previousEnd));
        previousEnd = end;
    }
    m_literals[3] = withoutSpaces(QStringView(sample).sliced(previousEnd));
}

namespace {

// A day the month does not have (31 April, 29 February of a common year) is
// no date: the user may have meant another day or another month.
std::optional<QDate> makeDate(int year, int month, int day)
{
    if (year < 1 || year > 9999 || !QDate::isValid(year, month, day))
        return std::nullopt;
    return QDate(year, month, day);
}

} // namespace

DateInput::Reading DateInput::read(QStringView text) const
{
    const QString compact = withoutSpaces(text);
    if (compact.isEmpty())
        return {Kind::Blank, QDate()};
    const bool digitsOnly = std::all_of(compact.begin(), compact.end(), isAsciiDigit);
    const std::optional<QDate> date = digitsOnly ? readDigits(compact) : readSeparated(compact);
    return date ? Reading {Kind::Date, *date} : Reading {Kind::Unreadable, QDate()};
}

std::optional<QDate> DateInput::readDigits(QStringView text) const
{
    if (text.size() != 8)
        return std::nullopt;
    int values[3] = {};
    qsizetype at = 0;
    for (const Part part : m_order) {
        values[int(part)] = text.sliced(at, width(part)).toInt();
        at += width(part);
    }
    return makeDate(values[int(Part::Year)], values[int(Part::Month)], values[int(Part::Day)]);
}

std::optional<QDate> DateInput::readSeparated(QStringView text) const
{
    qsizetype at = 0;
    if (!m_literals[0].isEmpty() && text.startsWith(m_literals[0]))
        at = m_literals[0].size();
    int values[3] = {};
    for (int k = 0; k < 3; ++k) {
        const Part part = m_order[k];
        const int fewest = part == Part::Year ? 4 : 1;
        int digits = 0;
        while (digits < width(part) && at < text.size() && isAsciiDigit(text[at])) {
            values[int(part)] = values[int(part)] * 10 + (text[at].unicode() - u'0');
            ++digits;
            ++at;
        }
        if (digits < fewest)
            return std::nullopt;
        if (k < 2) {
            const QString& separator = m_literals[k + 1];
            if (separator.isEmpty() || !text.sliced(at).startsWith(separator))
                return std::nullopt;
            at += separator.size();
        }
    }
    // What follows the year may be left out.
    const QStringView rest = text.sliced(at);
    if (!rest.isEmpty() && !QStringView(m_literals[3]).startsWith(rest))
        return std::nullopt;
    return makeDate(values[int(Part::Year)], values[int(Part::Month)], values[int(Part::Day)]);
}

QString DateInput::format(QDate date) const
{
    return date.isValid() ? m_settings.formatDate(date) : QString();
}

FieldInput::Accepted DateInput::accept(QStringView input) const
{
    FieldInput::Accepted accepted;
    for (const QChar c : input) {
        const bool taken = isAsciiDigit(c) || c == u' '
            || std::any_of(m_literals.begin(), m_literals.end(),
                [c](const QString& literal) { return literal.contains(c); });
        (taken ? accepted.text : accepted.refused) += c;
    }
    return accepted;
}

// The part at the cursor: the run of digits it is in or just after; in eight
// digits alone, by the widths of the parts.
int DateInput::partAt(QStringView text, int cursor) const
{
    const auto runs = digitRuns(text);
    if (runs.size() == 1) {
        const int offset = cursor - runs[0].first;
        int end = 0;
        for (int k = 0; k < 2; ++k) {
            end += width(m_order[k]);
            if (offset <= end)
                return k;
        }
        return 2;
    }
    for (std::size_t k = 0; k < runs.size() && k < 3; ++k) {
        if (cursor <= runs[k].second)
            return int(k);
    }
    return 2;
}

std::optional<DateInput::Stepped> DateInput::step(
    QStringView text, int cursor, int steps, QDate today) const
{
    const Reading reading = read(text);
    if (reading.kind == Kind::Unreadable)
        return std::nullopt;
    const bool blank = reading.kind == Kind::Blank;
    const int k = blank ? 0 : partAt(text, cursor);
    const QDate from = blank ? today : reading.date;
    const QDate moved = m_order[k] == Part::Day ? from.addDays(steps)
        : m_order[k] == Part::Month             ? from.addMonths(steps)
                                                : from.addYears(steps);
    if (!moved.isValid() || moved.year() < 1 || moved.year() > 9999)
        return std::nullopt;
    Stepped stepped {moved, format(moved)};
    const auto runs = digitRuns(stepped.text);
    if (std::size_t(k) < runs.size()) {
        stepped.partStart = runs[k].first;
        stepped.partLength = runs[k].second - runs[k].first;
    }
    return stepped;
}

namespace NotesText {

namespace {

bool isBreak(QChar c)
{
    return c == u'\n' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

} // namespace

QString fromField(QStringView note)
{
    QString text;
    text.reserve(note.size());
    for (qsizetype i = 0; i < note.size(); ++i) {
        const QChar c = note[i];
        if (c == u'\r') {
            if (i + 1 < note.size() && note[i + 1] == u'\n')
                ++i;
            text += u'\n';
        } else {
            text += c;
        }
    }
    return text;
}

QString toField(QStringView text)
{
    QString note;
    note.reserve(text.size() + 16);
    for (const QChar c : text) {
        if (isBreak(c))
            note += u"\r\n";
        else
            note += c;
    }
    return note;
}

int fieldLength(QStringView text)
{
    qsizetype length = text.size();
    for (const QChar c : text) {
        if (isBreak(c))
            ++length;
    }
    return int(length);
}

} // namespace NotesText

FieldDataLink::FieldDataLink(Field field, QObject* parent)
    : QObject(parent)
    , m_field(field)
{ }

const FieldDef& FieldDataLink::fieldDef() const
{
    return ::fieldDef(m_field);
}

void FieldDataLink::setDataSource(DataSource* source)
{
    if (CatalogueTable* old = table())
        disconnect(old, nullptr, this, nullptr);
    m_source = source;
    if (CatalogueTable* t = table()) {
        connect(t, &CatalogueTable::pendingValueChanged, this, &FieldDataLink::fieldChanged);
        connect(t, &CatalogueTable::stateChanged, this, &FieldDataLink::reset);
        connect(t, &CatalogueTable::currentChanged, this, &FieldDataLink::reset);
        connect(t, &CatalogueTable::rowsReset, this, &FieldDataLink::reset);
        connect(t, &CatalogueTable::refreshed, this, &FieldDataLink::reset);
        connect(t, &CatalogueTable::rowChanged, this, &FieldDataLink::reset);
    }
    reset();
}

CatalogueTable* FieldDataLink::table() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

bool FieldDataLink::editing() const
{
    const CatalogueTable* t = table();
    return t
        && (t->state() == CatalogueTable::State::Edit
            || t->state() == CatalogueTable::State::Insert);
}

QString FieldDataLink::text() const
{
    const CatalogueTable* t = table();
    return t && t->isOpen() ? t->editText(m_field) : QString();
}

FieldValue FieldDataLink::value() const
{
    const CatalogueTable* t = table();
    return t && t->isOpen() ? t->value(m_field) : FieldValue();
}

void FieldDataLink::setText(const QString& text)
{
    if (CatalogueTable* t = table())
        t->setText(m_field, text);
}

void FieldDataLink::setValue(const FieldValue& value)
{
    if (CatalogueTable* t = table())
        t->setValue(m_field, value);
}

void FieldDataLink::reset()
{
    m_modified = false;
    emit recordChanged();
}

void FieldDataLink::fieldChanged(Field field)
{
    if (field == m_field)
        reset();
}

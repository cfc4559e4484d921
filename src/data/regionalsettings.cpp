#include "data/regionalsettings.h"

#include "data/codepage.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

bool isFieldLetter(QChar c)
{
    return c == u'd' || c == u'M' || c == u'y';
}

// Reads a quoted literal of a Qt date format starting at i; returns its text and
// moves i past the closing quote ("''" stands for one quote).
QString readQuoted(QStringView format, qsizetype& i)
{
    QString text;
    ++i;
    while (i < format.size()) {
        if (format[i] == u'\'') {
            if (i + 1 < format.size() && format[i + 1] == u'\'') {
                text += u'\'';
                i += 2;
                continue;
            }
            ++i;
            return text;
        }
        text += format[i++];
    }
    return text;
}

} // namespace

RegionalSettings::RegionalSettings(
    const QLocale& locale, QStringView dateFormat, QChar decimalSeparator)
    : m_locale(locale)
    , m_decimalSeparator(CodePage::windows1252().holds(QStringView(&decimalSeparator, 1))
              ? decimalSeparator
              : QChar(u','))
{
    if (!parseFormat(dateFormat) || !literalsFitTheCodePage())
        setNumericOrder(dateFormat);
    encodeLiterals();
}

// The data file holds single bytes: a mark or letter of another script in the
// format would be written as "?" and the date could not be read back.
bool RegionalSettings::literalsFitTheCodePage() const
{
    return std::all_of(m_literals.begin(), m_literals.end(),
        [](const QString& literal) { return CodePage::windows1252().holds(literal); });
}

void RegionalSettings::encodeLiterals()
{
    for (std::size_t k = 0; k < m_literals.size(); ++k) {
        const QByteArray bytes = CodePage::windows1252().encode(m_literals[k]);
        m_literalBytes[k].assign(bytes.constData(), std::size_t(bytes.size()));
    }
}

RegionalSettings RegionalSettings::italian()
{
    return RegionalSettings(QLocale(QLocale::Italian, QLocale::Italy), u"dd/MM/yyyy", u',');
}

RegionalSettings RegionalSettings::fromLocale(const QLocale& locale)
{
    if (locale.language() == QLocale::C)
        return italian();
    const QString point = locale.decimalPoint();
    return RegionalSettings(
        locale, locale.dateFormat(QLocale::ShortFormat), point.isEmpty() ? u'.' : point.at(0));
}

RegionalSettings RegionalSettings::fromSystem()
{
    return fromLocale(QLocale::system());
}

// Takes a numeric short format apart into its three fields and the literals
// around them. Fails for formats with names of months or days, or without
// exactly one day, month and year.
bool RegionalSettings::parseFormat(QStringView format)
{
    int fieldCount = 0;
    bool seen[3] = {false, false, false};
    QString literal;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format[i];
        if (c == u'\'') {
            literal += readQuoted(format, i);
            continue;
        }
        if (!isFieldLetter(c)) {
            literal += c;
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run] == c)
            ++run;
        i += run;
        if (fieldCount == 3)
            return false;
        const Part part = c == u'd' ? Part::Day : c == u'M' ? Part::Month : Part::Year;
        if (part != Part::Year && run > 2)
            return false; // names of days or months
        if (seen[int(part)])
            return false;
        seen[int(part)] = true;
        m_literals[fieldCount] = literal;
        literal.clear();
        m_fields[fieldCount++] = {part, part == Part::Year ? 4 : int(run)};
    }
    m_literals[3] = literal;
    qsizetype literalSize = 0;
    for (const QString& text : m_literals)
        literalSize += text.size();
    // Keeps a formatted date within maxFormattedDateSize.
    return fieldCount == 3 && literalSize <= maxFormattedDateSize - 16;
}

// For a format that shows names, or whose separators the code page cannot
// hold: the numeric day, month and year in the order in which that format
// names them, with "/".
void RegionalSettings::setNumericOrder(QStringView format)
{
    std::array<std::pair<qsizetype, Part>, 3> order {{
        {format.indexOf(u'd'), Part::Day},
        {format.indexOf(u'M'), Part::Month},
        {format.indexOf(u'y'), Part::Year},
    }};
    for (auto& [position, part] : order) {
        if (position < 0)
            position = format.size() + int(part);
    }
    std::sort(order.begin(), order.end());
    for (int k = 0; k < 3; ++k) {
        const Part part = order[k].second;
        m_fields[k] = {part, part == Part::Year ? 4 : 2};
    }
    m_literals = {QString(), u"/"_s, u"/"_s, QString()};
}

QString RegionalSettings::shortDateFormat() const
{
    QString format = m_literals[0];
    for (int k = 0; k < 3; ++k) {
        const QChar letter = m_fields[k].part == Part::Day ? u'd'
            : m_fields[k].part == Part::Month              ? u'M'
                                                           : u'y';
        format += QString(m_fields[k].width, letter);
        format += m_literals[k + 1];
    }
    return format;
}

QChar RegionalSettings::dateSeparator() const
{
    for (const QChar c : m_literals[1]) {
        if (!c.isSpace())
            return c;
    }
    return u'/';
}

int RegionalSettings::formatDate(QDate date, char* out) const
{
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    char* p = out;
    auto putLiteral = [&p](const std::string& literal) {
        for (const char c : literal)
            *p++ = c;
    };
    putLiteral(m_literalBytes[0]);
    for (int k = 0; k < 3; ++k) {
        const DateField field = m_fields[k];
        int value = field.part == Part::Day ? day : field.part == Part::Month ? month : year;
        char digits[8];
        int count = 0;
        do {
            digits[count++] = char('0' + value % 10);
            value /= 10;
        } while (value > 0 && count < 8);
        for (int pad = count; pad < field.width; ++pad)
            *p++ = '0';
        while (count > 0)
            *p++ = digits[--count];
        putLiteral(m_literalBytes[k + 1]);
    }
    return int(p - out);
}

QString RegionalSettings::formatDate(QDate date) const
{
    if (!date.isValid())
        return QString();
    char buffer[maxFormattedDateSize];
    const int size = formatDate(date, buffer);
    return CodePage::windows1252().decode(QByteArrayView(buffer, size));
}

std::optional<QDate> RegionalSettings::parseDate(QStringView text) const
{
    qsizetype i = 0;
    auto matchLiteral = [&](const QString& literal) {
        if (text.size() - i < literal.size())
            return false;
        for (const QChar c : literal) {
            if (text[i++] != c)
                return false;
        }
        return true;
    };
    int values[3] = {0, 0, 0};
    if (!matchLiteral(m_literals[0]))
        return std::nullopt;
    for (int k = 0; k < 3; ++k) {
        const DateField field = m_fields[k];
        const int maxDigits = field.part == Part::Year ? 4 : 2;
        const int minDigits = field.part == Part::Year ? 4 : 1;
        int digits = 0;
        int value = 0;
        while (digits < maxDigits && i < text.size() && text[i].isDigit()
            && text[i].unicode() < 0x80) {
            value = value * 10 + (text[i].unicode() - u'0');
            ++digits;
            ++i;
        }
        if (digits < minDigits)
            return std::nullopt;
        values[int(field.part)] = value;
        if (!matchLiteral(m_literals[k + 1]))
            return std::nullopt;
    }
    if (i != text.size())
        return std::nullopt;
    const int day = values[int(Part::Day)], month = values[int(Part::Month)],
              year = values[int(Part::Year)];
    if (year < 1 || !QDate::isValid(year, month, day))
        return std::nullopt;
    return QDate(year, month, day);
}

// The format with its literals quoted where a letter or a quote in them would
// be taken for a field or a quote.
QString RegionalSettings::quotedDateFormat() const
{
    auto literal = [](QString text) {
        const bool quote = std::any_of(
            text.begin(), text.end(), [](QChar c) { return c.isLetter() || c == u'\''; });
        return quote ? u'\'' + text.replace(u"'"_s, u"''"_s) + u'\'' : text;
    };
    QString format = literal(m_literals[0]);
    for (int k = 0; k < 3; ++k) {
        const QChar letter = m_fields[k].part == Part::Day ? u'd'
            : m_fields[k].part == Part::Month              ? u'M'
                                                           : u'y';
        format += QString(m_fields[k].width, letter);
        format += literal(m_literals[k + 1]);
    }
    return format;
}

QString RegionalSettings::formsText() const
{
    return u"date=%1\ndecimal=%2\n"_s.arg(quotedDateFormat(), m_decimalSeparator);
}

std::optional<RegionalSettings> RegionalSettings::fromFormsText(
    QStringView text, const QLocale& collation)
{
    std::optional<QString> format;
    std::optional<QString> decimal;
    for (QStringView line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.startsWith(u"date="))
            format = line.sliced(5).toString();
        else if (line.startsWith(u"decimal="))
            decimal = line.sliced(8).toString();
    }
    if (!format || !decimal || decimal->size() != 1)
        return std::nullopt;
    RegionalSettings settings(collation, *format, decimal->at(0));
    // Forms that the settings would have changed (a format they cannot read,
    // a separator the data file cannot hold) are not the forms written.
    if (settings.quotedDateFormat() != *format || settings.m_decimalSeparator != decimal->at(0))
        return std::nullopt;
    return settings;
}

bool RegionalSettings::sameForms(const RegionalSettings& other) const
{
    return m_decimalSeparator == other.m_decimalSeparator
        && shortDateFormat() == other.shortDateFormat();
}

bool RegionalSettings::operator==(const RegionalSettings& other) const
{
    return m_locale == other.m_locale && m_decimalSeparator == other.m_decimalSeparator
        && shortDateFormat() == other.shortDateFormat();
}

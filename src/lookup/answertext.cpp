#include "lookup/answertext.h"

#include <QRegularExpression>

#include <array>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// A value far longer than any field is cut before it is cleaned, so that the
// work stays small whatever the source sends.
constexpr qsizetype longestRead = 8 * AnswerText::longestText;

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Tags that end a line or a block of text stand for a space; others for
// nothing ("<i>Eneide</i>").
bool tagBreaksText(QStringView tag)
{
    static const std::array<QStringView, 8> breaking
        = {u"br", u"p", u"div", u"li", u"tr", u"td", u"h1", u"h2"};
    qsizetype end = 0;
    while (end < tag.size() && (isAsciiLetter(tag[end]) || isAsciiDigit(tag[end])))
        ++end;
    const QString name = tag.first(end).toString().toLower();
    return std::find(breaking.begin(), breaking.end(), name) != breaking.end();
}

std::optional<char32_t> namedCharacter(QStringView name)
{
    struct Named
    {
        QStringView name;
        char32_t c;
    };
    static const std::array<Named, 6> names = {{{u"amp", u'&'}, {u"lt", u'<'}, {u"gt", u'>'},
        {u"quot", u'"'}, {u"apos", u'\''}, {u"nbsp", u' '}}};
    for (const Named& named : names) {
        if (named.name == name)
            return named.c;
    }
    return std::nullopt;
}

// The character of a reference "&amp;", "&#232;" or "&#xE8;" at the start of
// the text, and the reference's length; nothing for anything else.
std::optional<std::pair<char32_t, qsizetype>> characterReference(QStringView text)
{
    const qsizetype semicolon = text.first(std::min<qsizetype>(text.size(), 12)).indexOf(u';');
    if (semicolon < 3)
        return std::nullopt;
    const QStringView body = text.sliced(1, semicolon - 1);
    if (body[0] != u'#') {
        if (const auto c = namedCharacter(body))
            return std::pair {*c, semicolon + 1};
        return std::nullopt;
    }
    const bool hex = body.size() > 1 && (body[1] == u'x' || body[1] == u'X');
    bool ok = false;
    const uint code = body.sliced(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
    if (!ok)
        return std::nullopt;
    // A reference to no character, or to half of one, stands for nothing.
    const bool valid = code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    return std::pair {valid ? char32_t(code) : char32_t(0), semicolon + 1};
}

// Characters that are not text: control characters stand for a space, and
// invisible format characters (among them the marks that turn the direction
// of text) for nothing.
enum class Kind { Text, Space, Nothing };
Kind kindOf(char32_t c)
{
    if (c == 0)
        return Kind::Nothing;
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029)
        return Kind::Space;
    if (QChar::isSpace(c))
        return Kind::Space;
    if (QChar::category(c) == QChar::Other_Format || QChar::category(c) == QChar::Other_Surrogate
        || QChar::category(c) == QChar::Other_NotAssigned
        || QChar::category(c) == QChar::Other_PrivateUse)
        return Kind::Nothing;
    return Kind::Text;
}

// Builds the plain text, one character at a time.
class PlainText
{
public:
    void add(char32_t c)
    {
        switch (kindOf(c)) {
        case Kind::Nothing:
            return;
        case Kind::Space:
            m_space = !m_text.isEmpty();
            return;
        case Kind::Text:
            if (m_space)
                m_text += u' ';
            m_space = false;
            m_text += QString::fromUcs4(&c, 1);
        }
    }
    void space() { m_space = !m_text.isEmpty(); }

    QString text() &&
    {
        if (m_text.size() > AnswerText::longestText) {
            m_text.truncate(AnswerText::longestText);
            if (m_text.back().isHighSurrogate())
                m_text.chop(1);
            while (m_text.endsWith(u' '))
                m_text.chop(1);
        }
        return std::move(m_text);
    }

private:
    QString m_text;
    bool m_space = false;
};

} // namespace

namespace AnswerText {

QString plainValue(const QJsonValue& value)
{
    return value.isString() ? plain(QStringView(value.toString())) : QString();
}

QString plain(QStringView text)
{
    text = text.first(std::min(text.size(), longestRead));
    PlainText plain;
    qsizetype i = 0;
    while (i < text.size()) {
        const QStringView rest = text.sliced(i);
        if (rest.startsWith(u"<!--")) {
            const qsizetype end = rest.indexOf(u"-->");
            i += end < 0 ? rest.size() : end + 3;
            continue;
        }
        const bool tag = rest.size() > 2 && rest[0] == u'<'
            && (isAsciiLetter(rest[1]) || (rest[1] == u'/' && isAsciiLetter(rest[2])));
        if (tag) {
            const qsizetype end = rest.indexOf(u'>');
            if (end > 0) {
                if (tagBreaksText(rest.sliced(rest[1] == u'/' ? 2 : 1)))
                    plain.space();
                i += end + 1;
                continue;
            }
        }
        if (rest[0] == u'&') {
            if (const auto reference = characterReference(rest)) {
                plain.add(reference->first);
                i += reference->second;
                continue;
            }
        }
        if (rest[0].isHighSurrogate() && rest.size() > 1 && rest[1].isLowSurrogate()) {
            plain.add(QChar::surrogateToUcs4(rest[0], rest[1]));
            i += 2;
            continue;
        }
        plain.add(rest[0].unicode());
        ++i;
    }
    return std::move(plain).text();
}

int pageCount(const QJsonValue& value)
{
    constexpr int mostPages = 100000;
    if (value.isDouble()) {
        const double pages = value.toDouble();
        return pages >= 1 && pages <= mostPages ? int(pages) : 0;
    }
    if (!value.isString())
        return 0;
    // "xii, 159 p." or "159 pages": the number before the "p".
    static const QRegularExpression counted(
        u"(?<![0-9])([0-9]{1,6})\\s*(?:p\\b|p\\.|pp\\b|pages|pagine)"_s,
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression alone(u"^\\s*([0-9]{1,6})\\s*\\z"_s);
    const QString text = value.toString().left(200);
    QRegularExpressionMatch match = counted.match(text);
    if (!match.hasMatch())
        match = alone.match(text);
    if (!match.hasMatch())
        return 0;
    const int pages = match.captured(1).toInt();
    return pages >= 1 && pages <= mostPages ? pages : 0;
}

namespace {

// The month a word names, in English (also shortened) or Italian; 0 for none.
int monthNamed(QStringView word)
{
    static const std::array<std::array<QStringView, 4>, 12> names = {{
        {u"january", u"jan", u"gennaio", u"genn"},
        {u"february", u"feb", u"febbraio", u"febbr"},
        {u"march", u"mar", u"marzo", u""},
        {u"april", u"apr", u"aprile", u""},
        {u"may", u"maggio", u"magg", u""},
        {u"june", u"jun", u"giugno", u""},
        {u"july", u"jul", u"luglio", u""},
        {u"august", u"aug", u"agosto", u""},
        {u"september", u"sep", u"sept", u"settembre"},
        {u"october", u"oct", u"ottobre", u"ott"},
        {u"november", u"nov", u"novembre", u""},
        {u"december", u"dec", u"dicembre", u"dic"},
    }};
    for (int month = 0; month < 12; ++month) {
        for (const QStringView name : names[std::size_t(month)]) {
            if (!name.isEmpty() && word.compare(name, Qt::CaseInsensitive) == 0)
                return month + 1;
        }
    }
    return 0;
}

QDate firstValid(int year, int month, int day)
{
    if (QDate::isValid(year, month, day))
        return QDate(year, month, day);
    if (month >= 1 && month <= 12)
        return QDate(year, month, 1);
    return QDate(year, 1, 1);
}

bool plausibleYear(int year)
{
    return year >= 1000 && year <= 2999;
}

} // namespace

QDate publicationDate(QStringView text)
{
    text = text.first(std::min<qsizetype>(text.size(), 100)).trimmed();
    static const QRegularExpression iso(u"^([0-9]{4})(?:-([0-9]{2})(?:-([0-9]{2}))?)?\\z"_s);
    if (const QRegularExpressionMatch match = iso.match(text); match.hasMatch()) {
        const int year = match.captured(1).toInt();
        if (!plausibleYear(year))
            return QDate();
        const int month = match.hasCaptured(2) ? match.captured(2).toInt() : 0;
        const int day = match.hasCaptured(3) ? match.captured(3).toInt() : 1;
        return firstValid(year, month, day);
    }
    // Otherwise words and numbers in any order: a year of four digits, a month
    // by its name, and a day of one or two digits when the month is named.
    static const QRegularExpression token(u"[0-9]+|[^\\W\\d_]+"_s);
    int year = 0;
    int month = 0;
    int day = 0;
    for (auto it = token.globalMatch(text); it.hasNext();) {
        const QStringView word = it.next().capturedView();
        if (isAsciiDigit(word[0])) {
            const int number = word.size() <= 4 ? word.toInt() : 0;
            if (word.size() == 4 && !year && plausibleYear(number))
                year = number;
            else if (word.size() <= 2 && !day && number >= 1 && number <= 31)
                day = number;
        } else if (!month) {
            month = monthNamed(word);
        }
    }
    if (!year)
        return QDate();
    if (!month)
        return QDate(year, 1, 1);
    return firstValid(year, month, day ? day : 1);
}

} // namespace AnswerText

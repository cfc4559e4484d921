#include "exchange/csvreader.h"

#include <algorithm>

namespace {

constexpr QChar quote = u'"';

bool isLineEnd(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// The line ends in a piece of text: CR LF counts once.
int lineEndsIn(QStringView text)
{
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool crBeforeLf = text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n';
        if (isLineEnd(text[i]) && !crBeforeLf)
            ++count;
    }
    return count;
}

} // namespace

bool CsvRecord::isBlank() const
{
    return std::all_of(fields.begin(), fields.end(), [](const QString& f) { return f.isEmpty(); });
}

CsvReader::CsvReader(QStringView text, QChar separator)
    : m_text(text)
    , m_separator(separator)
{
    if (declaredSeparator(text)) {
        m_at = 4 + 1;
        skipLineEnd();
    }
}

std::optional<QChar> CsvReader::declaredSeparator(QStringView text)
{
    if (text.size() < 5 || !text.startsWith(u"sep=", Qt::CaseInsensitive))
        return std::nullopt;
    if (text.size() > 5 && !isLineEnd(text[5]))
        return std::nullopt;
    return text[4];
}

bool CsvReader::skipLineEnd()
{
    if (m_at >= m_text.size() || !isLineEnd(m_text[m_at]))
        return false;
    if (m_text[m_at] == u'\r' && m_at + 1 < m_text.size() && m_text[m_at + 1] == u'\n')
        ++m_at;
    ++m_at;
    ++m_line;
    return true;
}

bool CsvReader::next(CsvRecord& record)
{
    record.fields.clear();
    if (atEnd())
        return false;
    record.line = m_line;
    for (;;) {
        QString field;
        if (m_text[m_at] == quote)
            readQuoted(field);
        else
            readPlain(field);
        record.fields.push_back(std::move(field));
        if (atEnd())
            break;
        if (m_text[m_at] != m_separator) {
            skipLineEnd();
            break;
        }
        ++m_at;
        if (atEnd()) {
            // A separator at the very end leaves one more, empty field.
            record.fields.emplace_back();
            break;
        }
    }
    return true;
}

// Up to the next separator or line end.
void CsvReader::readPlain(QString& field)
{
    const qsizetype from = m_at;
    while (m_at < m_text.size() && m_text[m_at] != m_separator && !isLineEnd(m_text[m_at]))
        ++m_at;
    field += m_text.sliced(from, m_at - from);
}

void CsvReader::readQuoted(QString& field)
{
    const qsizetype start = m_at;
    const int startLine = m_line;
    ++m_at;
    for (;;) {
        const qsizetype close = m_text.indexOf(quote, m_at);
        if (close < 0) {
            // Never closed: the quote is an ordinary character and the field
            // ends with its line. No quote follows at all, so this happens
            // at most once in a text.
            m_unclosedQuotes.push_back(startLine);
            m_at = start;
            m_line = startLine;
            field.clear();
            readPlain(field);
            return;
        }
        const QStringView piece = m_text.sliced(m_at, close - m_at);
        field += piece;
        m_line += lineEndsIn(piece);
        m_at = close + 1;
        if (m_at < m_text.size() && m_text[m_at] == quote) {
            field += quote;
            ++m_at;
            continue;
        }
        // Whatever follows the closing quote up to the separator belongs to
        // the field, as spreadsheets read it.
        readPlain(field);
        return;
    }
}

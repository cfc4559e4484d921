/*
 * Turns records into CSV lines and collects their UTF-8 bytes, sending them to the device in
 * pieces of about a megabyte and on each flush.
 */
#include "exchange/csvwriter.h"

#include "data/atomicfile.h"

#include <QIODevice>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qsizetype pieceSize = 1 << 20;

} // namespace

CsvWriter::CsvWriter(QIODevice& device, QChar separator)
    : m_device(device)
    , m_separator(separator)
{
    // The byte-order mark goes ahead of the first record and leaves with the first flush, even
    // when no record was written.
    m_pending = "\xEF\xBB\xBF";
}

CsvWriter::~CsvWriter() = default;

QChar CsvWriter::separatorFor(const RegionalSettings& settings)
{
    return settings.decimalSeparator() == u',' ? u';' : u',';
}

void CsvWriter::appendField(const QString& field)
{
    // With separator ';' the field a"b is written as "a""b", and " x" keeps its quotes because it
    // begins with a blank.
    const bool quoted = field.contains(m_separator) || field.contains(u'"') || field.contains(u'\n')
        || field.contains(u'\r')
        || (!field.isEmpty() && (field.front().isSpace() || field.back().isSpace()));
    if (!quoted) {
        m_line += field;
        return;
    }
    m_line += u'"';
    for (const QChar c : field) {
        if (c == u'"')
            m_line += u'"';
        m_line += c;
    }
    m_line += u'"';
}

void CsvWriter::writeRecord(std::span<const QString> fields)
{
    m_line.clear();
    for (std::size_t k = 0; k < fields.size(); ++k) {
        if (k > 0)
            m_line += m_separator;
        appendField(fields[k]);
    }
    m_line += u"\r\n"_s;
    m_pending += m_line.toUtf8();
    if (m_pending.size() >= pieceSize)
        flush();
}

void CsvWriter::flush()
{
    if (m_pending.isEmpty())
        return;
    if (!writeAll(m_device, m_pending))
        throw AtomicWriteError(u"Stream write error"_s, m_device.errorString());
    m_pending.clear();
}

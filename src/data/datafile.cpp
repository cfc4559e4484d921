// The data file of the catalogue: tab-separated single-byte text, a header line
// of column names and one line per book, CR LF after every line.

#include "data/atomicfile.h"
#include "data/catalogtable.h"
#include "data/codepage.h"
#include "data/error.h"
#include "data/fieldtext.h"
#include "data/valuetext.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {

// Splits text into lines: a line ends at CR, at LF or at CR LF; a line end at
// the very end adds no empty line.
class LineReader
{
public:
    explicit LineReader(QByteArrayView text)
        : m_p(text.data())
        , m_end(text.data() + text.size())
    { }

    bool next(QByteArrayView& line)
    {
        if (m_p == m_end)
            return false;
        // The next CR and the next LF are each searched once and reused until
        // passed, so files of any line end are read in linear time.
        if (m_cr < m_p)
            m_cr = find('\r');
        if (m_lf < m_p)
            m_lf = find('\n');
        const char* stop = std::min(m_cr, m_lf);
        line = QByteArrayView(m_p, stop - m_p);
        if (stop == m_end)
            m_p = m_end;
        else if (*stop == '\r' && stop + 1 < m_end && stop[1] == '\n')
            m_p = stop + 2;
        else
            m_p = stop + 1;
        return true;
    }

    // The bytes read so far.
    qsizetype position(QByteArrayView text) const { return m_p - text.data(); }

private:
    const char* find(char c) const
    {
        const void* found = std::memchr(m_p, c, std::size_t(m_end - m_p));
        return found ? static_cast<const char*>(found) : m_end;
    }

    const char* m_p;
    const char* m_end;
    const char* m_cr = nullptr;
    const char* m_lf = nullptr;
};

// Splits a line at its TABs: the text before each TAB is a value, the text
// after the last TAB is the last value unless it is empty.
class ValueReader
{
public:
    explicit ValueReader(QByteArrayView line)
        : m_rest(line)
    { }

    bool next(QByteArrayView& value)
    {
        if (m_rest.isEmpty())
            return false;
        const void* tab = std::memchr(m_rest.data(), '\t', std::size_t(m_rest.size()));
        if (!tab) {
            value = m_rest;
            m_rest = {};
            return true;
        }
        const qsizetype length = static_cast<const char*>(tab) - m_rest.data();
        value = m_rest.first(length);
        m_rest = m_rest.sliced(length + 1);
        return true;
    }

private:
    QByteArrayView m_rest;
};

// Whether any byte is below 14, which the control bytes TAB, LF, CR and NUL
// are. Nearly no value holds one, so the test runs on eight bytes at a time
// (the "has less" test of the bit twiddling folklore, exact for limits up to
// 128).
bool holdsByteBelow14(const char* p, qsizetype n)
{
    constexpr uint64_t ones = 0x0101010101010101ULL;
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t x;
        std::memcpy(&x, p + i, 8);
        if (((x - ones * 14) & ~x & (ones * 0x80)) != 0)
            return true;
    }
    for (; i < n; ++i) {
        if (static_cast<unsigned char>(p[i]) < 14)
            return true;
    }
    return false;
}

// Each TAB, CR LF pair, lone CR, lone LF and NUL inside a value becomes one
// space, so that every book stays one line of fourteen values.
char* putText(char* out, QByteArrayView value)
{
    const char* p = value.data();
    const qsizetype n = value.size();
    if (!holdsByteBelow14(p, n))
        return std::copy(p, p + n, out);
    for (qsizetype i = 0; i < n; ++i) {
        const char c = p[i];
        if (c == '\t' || c == '\n' || c == 0) {
            *out++ = ' ';
        } else if (c == '\r') {
            *out++ = ' ';
            if (i + 1 < n && p[i + 1] == '\n')
                ++i;
        } else {
            *out++ = c;
        }
    }
    return out;
}

// A buffer that grows by doubling; each line makes room for itself once.
class ByteWriter
{
public:
    explicit ByteWriter(qsizetype expected) { m_bytes.resize(std::max<qsizetype>(expected, 64)); }

    char* room(qsizetype size)
    {
        if (m_used + size > m_bytes.size())
            m_bytes.resize(std::max(m_bytes.size() * 2, m_used + size));
        return m_bytes.data() + m_used;
    }
    void commit(const char* end) { m_used = end - m_bytes.constData(); }
    void clear() { m_used = 0; }
    QByteArrayView written() const { return QByteArrayView(m_bytes.constData(), m_used); }
    QByteArray take()
    {
        m_bytes.resize(m_used);
        return std::move(m_bytes);
    }

private:
    QByteArray m_bytes;
    qsizetype m_used = 0;
};

} // namespace

// Fills the catalogue table from the bytes of a data file. The rows are
// appended as any new row is, so the table's new-row handler gives them their
// defaults first, and are put in title order once, after the last line.
class DataFileLoader
{
public:
    // Dates and amounts are read in the forms of writtenWith.
    DataFileLoader(
        CatalogueTable& table, const RegionalSettings& writtenWith, const ProgressReport& report)
        : m_table(table)
        , m_forms(writtenWith)
        , m_report(report)
    { }

    // Returns what was left unread, as a message for the user.
    QString load(QByteArrayView text)
    {
        if (const qsizetype end = text.indexOf('\0'); end >= 0) {
            if (end + 1 < text.size())
                m_unread << nulMessage(text.first(end));
            text = text.first(end);
        }
        LineReader lines(text);
        QByteArrayView header;
        if (!lines.next(header))
            return m_unread.join(u'\n');

        m_table.requireOpen();
        m_table.checkBrowseMode();
        m_table.disableNotifications();
        m_table.dropRows();
        m_table.noteChange();
        // Room for the rows at the size the file's books usually have.
        const auto expectedRows = std::size_t(text.size() / 128 + 16);
        m_table.m_rows.reserve(expectedRows);
        m_table.m_order.reserve(expectedRows);
        try {
            readHeader(header);
            QByteArrayView line;
            const ProgressStage progress(m_report, 0, 80);
            for (int n = 1; lines.next(line); ++n) {
                readRow(line);
                if (n % 16384 == 0)
                    progress(lines.position(text), text.size());
            }
        } catch (...) {
            finish();
            throw;
        }
        finish();
        return unreadMessage();
    }

private:
    // A NUL byte ends the text: the message names its line, counted as the
    // text is split into lines.
    static QString nulMessage(QByteArrayView before)
    {
        qsizetype line = 1;
        for (qsizetype i = 0; i < before.size(); ++i) {
            if (before[i] == '\n'
                || (before[i] == '\r' && (i + 1 == before.size() || before[i + 1] != '\n')))
                ++line;
        }
        return u"Il file contiene un byte nullo alla riga %1: le righe seguenti "
               "non sono state lette."_s.arg(line);
    }

    // Names are matched without a UTF-8 byte-order mark before the first and
    // without spaces around each, as spreadsheets may write them.
    void readHeader(QByteArrayView line)
    {
        if (line.startsWith("\xEF\xBB\xBF")) {
            line = line.sliced(3);
            m_lenientHeader = true;
        }
        ValueReader names(line);
        QByteArrayView name;
        while (names.next(name)) {
            const QString written = CodePage::windows1252().decode(name);
            const QString trimmed = written.trimmed();
            const std::optional<Field> field = findField(trimmed);
            const bool stored = field && fieldDef(*field).isStored();
            m_columns.push_back(stored ? *field : std::optional<Field>());
            m_names.push_back(written);
            if (stored && trimmed.size() != written.size())
                m_lenientHeader = true;
            if (stored && *field == Field::Titolo)
                m_hasTitolo = true;
        }
        m_unreadColumn.assign(m_columns.size(), false);
    }

    QString unreadMessage()
    {
        if (!m_hasTitolo) {
            m_unread << u"La prima riga del file non contiene la colonna \"titolo\": "
                        "forse il file non ha l'intestazione con i nomi delle "
                        "colonne."_s;
        }
        if (const QString columns = unreadColumns(); !columns.isEmpty())
            m_unread << columns;
        if (m_lenientHeader) {
            m_unread << u"L'intestazione del file contiene un contrassegno UTF-8 "
                        "iniziale o spazi intorno ai nomi delle colonne: i valori "
                        "sono stati letti, ma il file sara' riscritto nella forma "
                        "consueta."_s;
        }
        return m_unread.join(u'\n');
    }

    // The columns whose values were dropped because their name is no field.
    QString unreadColumns() const
    {
        constexpr int named = 5;
        constexpr qsizetype longestName = 30;
        QStringList columns;
        int count = 0;
        for (std::size_t k = 0; k < m_unreadColumn.size(); ++k) {
            if (!m_unreadColumn[k] || ++count > named)
                continue;
            QString name = m_names[k];
            if (name.size() > longestName)
                name = name.left(longestName) + u"..."_s;
            columns << u"%1 (\"%2\")"_s.arg(k + 1).arg(name);
        }
        if (count == 0)
            return QString();
        if (count == 1) {
            return u"La colonna %1 non corrisponde a nessun campo del catalogo: i "
                   "suoi valori non sono stati letti."_s.arg(columns.front());
        }
        QString list;
        if (count > named) {
            list = columns.join(u", "_s) + u" e altre %1"_s.arg(count - named);
        } else {
            const QString last = columns.takeLast();
            list = columns.join(u", "_s) + u" e "_s + last;
        }
        return u"Le colonne %1 non corrispondono a nessun campo del catalogo: i "
               "loro valori non sono stati letti."_s.arg(list);
    }

    void readRow(QByteArrayView line)
    {
        m_table.append();
        try {
            ValueReader values(line);
            QByteArrayView value;
            std::size_t column = 0;
            for (; values.next(value); ++column) {
                if (column >= m_columns.size())
                    throw Error(u"List index out of bounds (%1)"_s.arg(column));
                if (value.isEmpty())
                    continue;
                if (m_columns[column])
                    setFromText(*m_columns[column], value);
                else
                    m_unreadColumn[column] = true;
            }
        } catch (...) {
            m_table.cancel();
            throw;
        }
        m_table.postForLoad();
    }

    void setFromText(Field field, QByteArrayView bytes)
    {
        if (fieldDef(field).kind == FieldKind::Text) {
            m_table.storeText(field, bytes);
            return;
        }
        RowScalars& scalars = m_table.m_pending.scalars;
        // Numbers and dates are short: decoded on the stack, unless a value
        // is far too long to be one.
        constexpr qsizetype onStack = 400;
        if (bytes.size() > onStack) {
            FieldText::read(field, CodePage::windows1252().decode(bytes), m_forms, scalars);
            return;
        }
        char16_t buffer[onStack];
        CodePage::windows1252().decodeInto(bytes, buffer);
        FieldText::read(field, QStringView(buffer, bytes.size()), m_forms, scalars);
    }

    // Whether the load ended or stopped: the stored rows in order, the first
    // current, and one notification to the views.
    void finish()
    {
        if (m_report)
            m_report(80);
        m_table.sortRows();
        if (m_report)
            m_report(100);
        m_table.m_atEnd = m_table.m_order.empty();
        m_table.setCurrent(m_table.m_order.empty() ? -1 : 0);
        m_table.enableNotifications();
    }

    CatalogueTable& m_table;
    const RegionalSettings& m_forms;
    const ProgressReport& m_report;
    std::vector<std::optional<Field>> m_columns;
    // The header's names as written, and whether a column whose name is no
    // field held a value.
    std::vector<QString> m_names;
    std::vector<bool> m_unreadColumn;
    bool m_hasTitolo = false;
    bool m_lenientHeader = false;
    QStringList m_unread;
};

QString CatalogueTable::loadFromBytes(
    const QByteArray& bytes, const ProgressReport& report, const RegionalSettings* writtenWith)
{
    return DataFileLoader(*this, writtenWith ? *writtenWith : m_settings, report).load(bytes);
}

int CatalogueTable::rowCountOf(QByteArrayView bytes)
{
    if (const qsizetype end = bytes.indexOf('\0'); end >= 0)
        bytes = bytes.first(end);
    LineReader lines(bytes);
    QByteArrayView line;
    int count = -1;
    while (lines.next(line))
        ++count;
    return std::max(count, 0);
}

QString CatalogueTable::LoadDataFile(const QString& path, const FileBytes& read,
    const ProgressReport& report, const RegionalSettings* writtenWith)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Error(u"Cannot open file \"%1\". %2"_s.arg(
            QDir::toNativeSeparators(path), systemErrorText(file.errorString())));
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Error(u"Stream read error"_s);
    file.close();
    if (read)
        read({bytes});
    return loadFromBytes(bytes, report, writtenWith);
}

// Writes the table in the data file's form: the header line, then a line of
// edit texts for every row in the table's order. Large tables are written in
// parts side by side, one per core, which follow each other in the file.
class DataFileWriter
{
public:
    explicit DataFileWriter(const CatalogueTable& table)
        : m_table(table)
        , m_decimalSeparator(
              CodePage::windows1252().fromUnicode(table.m_settings.decimalSeparator().unicode()))
    {
        for (const FieldDef& def : allFields()) {
            if (def.isStored())
                m_columns.push_back(def.field);
        }
    }

    std::vector<QByteArray> parts() const
    {
        const std::size_t rows = m_table.m_order.size();
        constexpr std::size_t parallelThreshold = 50000;
        const std::size_t count = rows < parallelThreshold
            ? 1
            : std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
        std::vector<QByteArray> parts(count);
        auto write = [&](std::size_t part) {
            parts[part] = lines(rows * part / count, rows * (part + 1) / count, part == 0);
        };
        std::vector<std::thread> threads;
        for (std::size_t part = 1; part < count; ++part)
            threads.emplace_back(write, part);
        write(0);
        for (std::thread& thread : threads)
            thread.join();
        return parts;
    }

    void forEachLine(const std::function<void(RowId, QByteArrayView)>& visit) const
    {
        ByteWriter out(512);
        for (const RowId row : m_table.m_order) {
            out.clear();
            out.commit(line(m_table.stored(row), out));
            visit(row, out.written());
        }
    }

private:
    QByteArray lines(std::size_t begin, std::size_t end, bool withHeader) const
    {
        const std::size_t rows = m_table.m_order.size();
        const qsizetype expected
            = qsizetype(m_table.m_texts.memoryBytes() / std::max<std::size_t>(rows, 1) + 64)
            * qsizetype(end - begin);
        ByteWriter out(expected);
        if (withHeader) {
            QByteArray header;
            for (const Field field : m_columns) {
                if (!header.isEmpty())
                    header.append('\t');
                header.append(fieldDef(field).nameString().toLatin1());
            }
            header.append("\r\n");
            out.commit(std::copy(header.cbegin(), header.cend(), out.room(header.size())));
        }
        for (std::size_t i = begin; i < end; ++i)
            out.commit(line(m_table.stored(m_table.m_order[i]), out));
        return out.take();
    }

    char* line(const StoredRow& row, ByteWriter& out) const
    {
        // Room for every value but the texts: separators, line end, a date,
        // a page count and two amounts.
        constexpr qsizetype otherValues = storedFieldCount + 2
            + RegionalSettings::maxFormattedDateSize + 16 + 2 * ValueText::maxFormattedAmountSize;
        qsizetype textSize = 0;
        for (const uint16_t size : row.textSize)
            textSize += size;
        char* p = out.room(textSize + otherValues);
        for (const Field field : m_columns) {
            if (field != m_columns.front())
                *p++ = '\t';
            if (row.scalars.isNull(field))
                continue;
            const FieldDef& def = fieldDef(field);
            switch (def.kind) {
            case FieldKind::Text:
                p = putText(p, row.textAt(m_table.m_texts, def.textSlot));
                break;
            case FieldKind::Date:
                p += m_table.m_settings.formatDate(QDate::fromJulianDay(row.scalars.date), p);
                break;
            case FieldKind::Integer:
                p += ValueText::formatInteger(row.scalars.npagine, p);
                break;
            case FieldKind::Float:
                p += ValueText::formatAmount(
                    field == Field::Prezzo ? row.scalars.prezzo : row.scalars.costo,
                    m_decimalSeparator, p);
                break;
            case FieldKind::RecordNumber:
                break;
            }
        }
        *p++ = '\r';
        *p++ = '\n';
        return p;
    }

    const CatalogueTable& m_table;
    const char m_decimalSeparator;
    std::vector<Field> m_columns;
};

QByteArray CatalogueTable::saveToBytes()
{
    checkBrowseMode();
    QByteArray bytes;
    for (const QByteArray& part : DataFileWriter(*this).parts())
        bytes += part;
    return bytes;
}

void CatalogueTable::SaveDataFile(const QString& path, const FileBytes& written)
{
    if (!isOpen())
        return;
    checkBrowseMode();
    const std::vector<QByteArray> parts = DataFileWriter(*this).parts();
    writeFileAtomically(path, parts);
    if (written)
        written(parts);
}

void CatalogueTable::forEachLine(const std::function<void(RowId, QByteArrayView)>& visit) const
{
    DataFileWriter(*this).forEachLine(visit);
}

/*
 * Holds a CSV file's bytes along with what the import dialog can change: encoding, separator,
 * header and each column's field. The constructor guesses the layout, decodes the text and reads
 * the first rows into column names, a sample and a suggested mapping; each setter redoes only what
 * its change affects. preview and readAll read the whole text again, skip blank records and the
 * header, and turn each record into a RowImage through readRow.
 */
#include "exchange/importplan.h"

#include "data/codepage.h"
#include "data/error.h"
#include "data/rowstorage.h"
#include "data/valuetext.h"
#include "exchange/csvreader.h"
#include "exchange/csvwriter.h"
#include "exchange/importvalues.h"

#include <QDate>
#include <QIODevice>

using namespace Qt::Literals::StringLiterals;

namespace {

// How many rows the columns are counted on.
constexpr int columnSampleRows = 200;

// The text of a value as its field keeps it: blanks around it left out and
// line breaks as blanks, but for the notes, which keep their lines.
QString cleanText(Field field, QString text)
{
    if (field == Field::Note)
        return text;
    text = text.trimmed();
    if (text.contains(u'\r') || text.contains(u'\n')) {
        // CR LF is replaced before CR and LF alone so that it yields one blank: "Roma\r\nMilano"
        // becomes "Roma Milano".
        text.replace(u"\r\n"_s, u" "_s);
        text.replace(u'\r', u' ');
        text.replace(u'\n', u' ');
    }
    return text;
}

// A code as a list of codes ("[0140449132, 9780140449136]"): the first.
QString firstCode(const QString& code)
{
    // The size check keeps a lone "[" from counting as both ends; "[]" gives an empty code.
    if (code.size() < 2 || !code.startsWith(u'[') || !code.endsWith(u']'))
        return code;
    return code.sliced(1, code.size() - 2).section(u',', 0, 0).trimmed();
}

// The bytes a text field keeps: one "?" for each character the code page
// cannot hold, at most the field's size.
QByteArray storedBytes(const QString& text, int size, bool& cut, bool& replaced)
{
    const CodePage& page = CodePage::windows1252();
    QByteArray bytes;
    bytes.reserve(std::min<qsizetype>(text.size(), size + 1));
    // The loop stops after size + 1 bytes, and that extra byte tells a text that is too long from
    // one that fits exactly. For example, size 5 and "abcdefg" collect six bytes, are cut to five,
    // and set cut.
    for (qsizetype i = 0; i < text.size() && bytes.size() <= size; ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            bytes += '?';
            replaced = true;
        } else if (page.holds(char32_t(c.unicode()))) {
            bytes += page.fromUnicode(c.unicode());
        } else {
            bytes += '?';
            replaced = true;
        }
    }
    if (bytes.size() > size) {
        bytes.truncate(size);
        cut = true;
    }
    return bytes;
}

QString fieldList(const std::vector<Field>& fields)
{
    QStringList names;
    for (const Field field : fields)
        names << fieldDef(field).nameString();
    return names.join(u", "_s);
}

} // namespace

QByteArray ImportPlan::readDevice(QIODevice& device)
{
    if (!device.isOpen() && !device.open(QIODevice::ReadOnly))
        throw Error(
            u"Impossibile leggere il file: %1"_s.arg(systemErrorText(device.errorString())));
    // A file whose size is known is refused before anything is read; shifting by 20 turns bytes
    // into whole megabytes.
    if (!device.isSequential() && device.size() > largestFile) {
        throw Error(u"Il file e' troppo grande per l'importazione: %1 MB, al massimo %2 MB."_s
                        .arg(device.size() >> 20)
                        .arg(largestFile >> 20));
    }
    // One byte more than allowed is requested, so a sequential device, whose size is not known in
    // advance, shows that it is too large by returning that byte.
    QByteArray bytes = device.read(largestFile + 1);
    if (bytes.size() > largestFile) {
        throw Error(u"Il file e' troppo grande per l'importazione: al massimo %1 MB."_s.arg(
            largestFile >> 20));
    }
    return bytes;
}

ImportPlan::ImportPlan(QByteArray bytes, RegionalSettings settings)
    : m_bytes(std::move(bytes))
    , m_settings(std::move(settings))
    , m_layout(CsvGuess::layoutOf(m_bytes, CsvWriter::separatorFor(m_settings)))
{
    // decode must run first, because readColumns reads m_text.
    decode();
    readColumns();
}

std::optional<QString> ImportPlan::problem() const
{
    if (m_bytes.isEmpty())
        return u"Il file e' vuoto."_s;
    if (std::optional<QString> binary = CsvText::notText(m_bytes, m_layout.encoding))
        return binary;
    if (m_text.trimmed().isEmpty())
        return u"Il file non contiene righe."_s;
    return std::nullopt;
}

void ImportPlan::decode()
{
    m_text = CsvText::decode(m_bytes, m_layout.encoding);
}

void ImportPlan::setEncoding(CsvEncoding encoding)
{
    // An unchanged value returns early because readColumns rebuilds the mapping, which would drop
    // the fields the user chose with setField.
    if (m_layout.encoding == encoding)
        return;
    m_layout.encoding = encoding;
    decode();
    readColumns();
}

void ImportPlan::setSeparator(QChar separator)
{
    if (m_layout.separator == separator)
        return;
    m_layout.separator = separator;
    readColumns();
}

void ImportPlan::setHasHeader(bool hasHeader)
{
    if (m_layout.hasHeader == hasHeader)
        return;
    m_layout.hasHeader = hasHeader;
    readColumns();
}

// The columns of the first rows, their names and first values, and the
// mapping the header suggests.
void ImportPlan::readColumns()
{
    CsvReader reader(m_text, m_layout.separator);
    CsvRecord record;
    std::vector<QString> header;
    std::size_t columns = 0;
    m_sample.clear();
    bool first = true;
    // Only non-blank records count toward the 200, and the widest of them sets the column count,
    // so a short header still gets a name for every column.
    for (int n = 0; n < columnSampleRows && reader.next(record);) {
        if (record.isBlank())
            continue;
        ++n;
        columns = std::max(columns, record.fields.size());
        if (first && m_layout.hasHeader) {
            header = record.fields;
        } else if (m_sample.empty()) {
            m_sample = record.fields;
        }
        first = false;
    }
    m_columnNames.assign(columns, QString());
    m_sample.resize(columns);
    for (std::size_t c = 0; c < columns; ++c) {
        const QString name = c < header.size() ? header[c].trimmed() : QString();
        // A column without a header name is numbered from 1, so the third one becomes "Colonna 3".
        m_columnNames[c] = name.isEmpty() ? u"Colonna %1"_s.arg(c + 1) : name;
    }
    // Both header and mapping are padded to the column count, so fromHeader sees one name per
    // column and the mapping has an entry for every column.
    header.resize(columns);
    m_mapping = m_layout.hasHeader ? ColumnGuess::fromHeader(header) : ImportMapping();
    m_mapping.columns.resize(columns);
}

void ImportPlan::setField(int column, std::optional<Field> field)
{
    // A column outside the counted range is ignored. Its rank is whatever fieldFor gives for the
    // column's name, whichever field that name stands for, or 9 when it names none; clearing the
    // field resets the rank to 0.
    if (column < 0 || column >= columnCount())
        return;
    ImportMapping::Column& chosen = m_mapping.columns[std::size_t(column)];
    chosen.field = field;
    // A column the user maps is read after those the header suggested.
    chosen.rank = field ? (ColumnGuess::fieldFor(m_columnNames[std::size_t(column)])
                               .value_or(ColumnGuess::Guess {*field, 9})
                               .rank)
                        : 0;
}

RowImage ImportPlan::newRecord(const QString& numScad)
{
    RowImage values;
    // Every row starts from this date and from the given NumScad text, stored in windows-1252;
    // readRow copies this image before filling in the values.
    values.scalars.date = int32_t(QDate(1900, 1, 1).toJulianDay());
    values.texts[std::size_t(fieldDef(Field::NumScad).textSlot)]
        = CodePage::windows1252().encode(numScad);
    return values;
}

ImportPlan::FieldColumns ImportPlan::fieldColumns() const
{
    FieldColumns columns;
    // Fields follow the order of importableFields, and a field with no mapped column is left out,
    // so readRow never looks at it.
    for (const Field field : importableFields()) {
        std::vector<int> read = m_mapping.columnsOf(field);
        if (!read.empty())
            columns.emplace_back(field, std::move(read));
    }
    return columns;
}

ImportRow ImportPlan::readRow(
    const CsvRecord& record, const FieldColumns& columns, const RowImage& fresh) const
{
    ImportRow row;
    row.line = record.line;
    row.book = fresh;
    row.empty = true;
    auto valueAt = [&](int column) {
        return std::size_t(column) < record.fields.size()
            ? ImportValues::cellText(record.fields[std::size_t(column)])
            : QString();
    };
    for (const auto& [field, read] : columns) {
        const FieldDef& def = fieldDef(field);
        QString value;
        for (const int column : read) {
            const QString text = cleanText(field, valueAt(column));
            if (text.trimmed().isEmpty())
                continue;
            // Other fields take the first non-blank column in rank order, while the notes join all
            // such values with line breaks: columns "a", "" and "b" give "a\nb".
            if (field != Field::Note) {
                value = text;
                break;
            }
            value += (value.isEmpty() ? QString() : u"\n"_s) + text;
        }
        // A year value for which meansNoDate holds is dropped like a blank one and does not make
        // the row non-empty.
        if (value.isEmpty()
            || (field == Field::AnnoPubblicazione && ImportValues::meansNoDate(value)))
            continue;
        row.empty = false;
        if (def.kind != FieldKind::Text) {
            // Once a number or date fails, the row's remaining scalar fields are skipped and only
            // the first message is kept; text fields are still read.
            if (row.error)
                continue;
            try {
                ImportValues::readScalar(field, value, m_settings, row.book.scalars);
            } catch (const Error& error) {
                row.error = error.message();
            }
            continue;
        }
        if (field == Field::Barcode)
            value = firstCode(value);
        bool cut = false;
        bool replaced = false;
        row.book.texts[std::size_t(def.textSlot)] = storedBytes(value, def.size, cut, replaced);
        if (cut)
            row.cut.push_back(field);
        if (replaced)
            row.replaced.push_back(field);
    }
    return row;
}

std::vector<ImportRow> ImportPlan::preview(int count) const
{
    std::vector<ImportRow> rows;
    const FieldColumns columns = fieldColumns();
    const RowImage fresh = newRecord(QString());
    CsvReader reader(m_text, m_layout.separator);
    CsvRecord record;
    bool header = m_layout.hasHeader;
    std::size_t unclosed = 0;
    while (int(rows.size()) < count && reader.next(record)) {
        // Growth of the unclosed-quote list since the previous record marks this record. The count
        // is updated before blank and header records are skipped, so it stays in step with the
        // reader.
        const bool quoteLeftOpen = reader.unclosedQuotes().size() > unclosed;
        unclosed = reader.unclosedQuotes().size();
        if (record.isBlank())
            continue;
        if (std::exchange(header, false))
            continue;
        rows.push_back(readRow(record, columns, fresh));
        rows.back().unclosedQuote = quoteLeftOpen;
    }
    return rows;
}

ImportResult ImportPlan::readAll(const QString& numScad, const ProgressReport& report) const
{
    ImportResult result;
    const FieldColumns columns = fieldColumns();
    const RowImage fresh = newRecord(numScad);
    CsvReader reader(m_text, m_layout.separator);
    CsvRecord record;
    bool header = m_layout.hasHeader;
    const ProgressStage progress(report, 0, 100);
    for (int n = 0; reader.next(record); ++n) {
        if (n % 4096 == 0)
            progress(reader.position(), m_text.size());
        if (record.isBlank())
            continue;
        if (std::exchange(header, false))
            continue;
        ImportRow row = readRow(record, columns, fresh);
        // A row with an error or with no values adds no book. Cut or replaced texts are reported,
        // but their book is kept, and books and lines stay parallel, one line for each book.
        if (row.error) {
            result.unreadable.push_back({row.line, *row.error});
            continue;
        }
        if (row.empty) {
            result.empty.push_back(row.line);
            continue;
        }
        if (!row.cut.empty()) {
            result.cut.push_back({row.line,
                u"testo tagliato alla lunghezza del campo in %1"_s.arg(fieldList(row.cut))});
        }
        if (!row.replaced.empty()) {
            result.replaced.push_back({row.line,
                u"caratteri non rappresentabili scritti come \"?\" in %1"_s.arg(
                    fieldList(row.replaced))});
        }
        result.books.push_back(std::move(row.book));
        result.lines.push_back(row.line);
    }
    result.unclosedQuotes = reader.unclosedQuotes();
    return result;
}

QString ImportPlan::shownValue(const RowImage& book, Field field, const RegionalSettings& settings)
{
    const FieldDef& def = fieldDef(field);
    if (book.scalars.isNull(field))
        return QString();
    switch (def.kind) {
    case FieldKind::Text:
        return CodePage::windows1252().decode(book.text(field));
    case FieldKind::Date:
        return settings.formatDate(QDate::fromJulianDay(book.scalars.date));
    case FieldKind::Integer:
        return QString::number(book.scalars.npagine);
    case FieldKind::Float:
        return ValueText::formatAmount(
            field == Field::Prezzo ? book.scalars.prezzo : book.scalars.costo,
            settings.decimalSeparator());
    case FieldKind::RecordNumber:
        break;
    }
    return QString();
}

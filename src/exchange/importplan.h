#pragma once

#include "data/progress.h"
#include "data/regionalsettings.h"
#include "data/tablechange.h"
#include "exchange/columnguess.h"
#include "exchange/csvlayout.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

class QIODevice;

// A row of a CSV file as the import reads it: the book it makes, or why it
// makes none.
struct ImportRow
{
    int line = 0; // where the row begins in the file, from 1
    RowImage book;
    // The message of the first value its field cannot take; the row adds no
    // book.
    std::optional<QString> error;
    // No column that the mapping reads holds a value: no book either.
    bool empty = false;
    // Fields whose text was cut to the field's size, and fields where
    // characters the catalogue's code page cannot hold became "?".
    std::vector<Field> cut;
    std::vector<Field> replaced;
    // A quote opened a value of the row and never closed: the value was read
    // up to the end of its line.
    bool unclosedQuote = false;

    bool addsBook() const { return !error && !empty; }
};

// A row of the file to tell the user of, with its line.
struct ImportNote
{
    int line = 0;
    QString text;

    bool operator==(const ImportNote& other) const = default;
};

// What a whole file gives: the books to add in file order, and the rows to
// tell the user of.
struct ImportResult
{
    std::vector<RowImage> books;
    std::vector<int> lines; // of each book
    std::vector<ImportNote> unreadable; // with the field's message: not added
    std::vector<int> empty; // lines without a value to import: not added
    std::vector<ImportNote> cut; // added, texts cut to the field sizes
    std::vector<ImportNote> replaced; // added, with "?" for some characters
    std::vector<int> unclosedQuotes; // lines where a quote never closed
};

// The import of a CSV file into the catalogue, before anything is added: the
// file's layout and the mapping of its columns to the fields, first guessed
// and then as the user sets them, the rows as they will be read, and at the
// end every book it adds. A new book takes the defaults of a new record
// first, then the values of its row, texts cut to the field sizes.
class ImportPlan
{
public:
    // Files larger than this are not read: the whole file is held in memory.
    static constexpr qint64 largestFile = qint64(256) << 20;

    // Reads the whole device; throws Error when it cannot be read or is
    // larger than largestFile.
    static QByteArray readDevice(QIODevice& device);

    ImportPlan(QByteArray bytes, RegionalSettings settings);

    // Why the file cannot be imported at all (empty, no text, no row), or
    // nothing.
    std::optional<QString> problem() const;

    const CsvLayout& layout() const { return m_layout; }
    void setEncoding(CsvEncoding encoding);
    void setSeparator(QChar separator);
    // A header row names the columns and guesses the mapping; without one
    // the first row is a book and no column is mapped until the user says.
    void setHasHeader(bool hasHeader);

    // The columns: as many as the widest of the first rows, each named by
    // the header or by its number.
    int columnCount() const { return int(m_columnNames.size()); }
    const std::vector<QString>& columnNames() const { return m_columnNames; }
    // The first value of each column, for the user to recognise it.
    const std::vector<QString>& sampleValues() const { return m_sample; }

    const ImportMapping& mapping() const { return m_mapping; }
    void setField(int column, std::optional<Field> field);

    // The first rows (at most count) as they will be read.
    std::vector<ImportRow> preview(int count) const;
    // Every row; the books carry numScad as their key.
    ImportResult readAll(const QString& numScad, const ProgressReport& report = {}) const;

    // The text a field of a book shows, as the grid would.
    static QString shownValue(const RowImage& book, Field field, const RegionalSettings& settings);
    // The values of a new record, with numScad as its key.
    static RowImage newRecord(const QString& numScad);

private:
    void decode();
    void readColumns();
    // The columns of each importable field, in the order they are read.
    using FieldColumns = std::vector<std::pair<Field, std::vector<int>>>;
    FieldColumns fieldColumns() const;
    ImportRow readRow(
        const struct CsvRecord& record, const FieldColumns& columns, const RowImage& fresh) const;

    QByteArray m_bytes;
    RegionalSettings m_settings;
    CsvLayout m_layout;
    QString m_text;
    std::vector<QString> m_columnNames;
    std::vector<QString> m_sample;
    ImportMapping m_mapping;
};

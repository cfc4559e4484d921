#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

// One record of a CSV text: its fields, and the line where it begins.
struct CsvRecord
{
    std::vector<QString> fields;
    int line = 0; // 1 for the first line of the text

    bool isBlank() const;
};

// Reads a CSV text record by record, as RFC 4180 writes it and as real files
// come: a field in double quotes may hold the separator, line breaks and
// doubled quotes; a quote elsewhere in a field is an ordinary character;
// lines end with CR LF, LF or CR, mixed as they come. A quote that is never
// closed does not swallow the rest of the file: that field is read as if
// unquoted, up to the end of its line, and the reader notes the line.
//
// A first line "sep=X", as some spreadsheets write it, is no record.
class CsvReader
{
public:
    CsvReader(QStringView text, QChar separator);

    // The next record; false at the end of the text.
    bool next(CsvRecord& record);
    bool atEnd() const { return m_at >= m_text.size(); }
    // How far into the text the reader is.
    qsizetype position() const { return m_at; }

    // The lines where a quote opened a field and never closed, in order.
    const std::vector<int>& unclosedQuotes() const { return m_unclosedQuotes; }

    // The separator a "sep=" first line names, if the text has one.
    static std::optional<QChar> declaredSeparator(QStringView text);

private:
    void readQuoted(QString& field);
    void readPlain(QString& field);
    // Skips a line end at the read position; true if there was one.
    bool skipLineEnd();

    QStringView m_text;
    QChar m_separator;
    qsizetype m_at = 0;
    int m_line = 1;
    std::vector<int> m_unclosedQuotes;
};

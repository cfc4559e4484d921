#pragma once

#include "data/regionalsettings.h"

#include <QByteArray>
#include <QString>

#include <span>

class QIODevice;

// Writes records as CSV for spreadsheets: UTF-8 with a byte-order mark,
// CR LF after every record, and a field in double quotes (its quotes
// doubled) when it holds the separator, a quote or a line break, or begins
// or ends with a blank, so that it reads back as it was. Writes in large
// pieces; a failed write throws Error ("Stream write error").
class CsvWriter
{
public:
    CsvWriter(QIODevice& device, QChar separator);
    ~CsvWriter();
    CsvWriter(const CsvWriter&) = delete;
    CsvWriter& operator=(const CsvWriter&) = delete;

    // ";" where the decimal separator is ",", so that amounts stay whole;
    // "," otherwise.
    static QChar separatorFor(const RegionalSettings& settings);

    void writeRecord(std::span<const QString> fields);
    // Writes what is still held back; the destructor does not.
    void flush();

private:
    void appendField(const QString& field);

    QIODevice& m_device;
    QChar m_separator;
    QString m_line;
    QByteArray m_pending;
};

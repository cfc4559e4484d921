#pragma once

#include "exchange/csvencoding.h"

#include <QByteArrayView>
#include <QChar>
#include <QStringView>

// How a CSV file is written: its encoding, its separator, and whether its
// first row names the columns.
struct CsvLayout
{
    CsvEncoding encoding = CsvEncoding::Utf8;
    QChar separator = u';';
    bool hasHeader = true;

    bool operator==(const CsvLayout& other) const = default;
};

namespace CsvGuess {

// The separators the import offers.
inline constexpr QChar separators[] = {u';', u',', u'\t'};

// The separator of a text: the one a "sep=" first line names, else the one
// of ";", "," and TAB that splits the first records into the same number of
// fields (more than one) most often; fallback when none does.
QChar separator(QStringView text, QChar fallback);

// Encoding, separator and header of a file.
CsvLayout layoutOf(QByteArrayView bytes, QChar fallbackSeparator);

} // namespace CsvGuess

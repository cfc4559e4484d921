#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// The character encodings of the CSV files the program reads and writes.
enum class CsvEncoding : unsigned char {
    Utf8, // with or without a byte-order mark
    Windows1252,
    Utf16, // little- or big-endian, told by its byte-order mark
};

namespace CsvText {

// The encoding the bytes are most likely in: UTF-16 or UTF-8 when they start
// with that byte-order mark, UTF-8 when they are valid UTF-8, windows-1252
// otherwise.
CsvEncoding guessEncoding(QByteArrayView bytes);
bool hasUtf8Mark(QByteArrayView bytes);

// The text of the bytes, without the byte-order mark. A sequence that is no
// character of the encoding becomes U+FFFD; a UTF-16 file without its mark
// is read as little-endian.
QString decode(QByteArrayView bytes, CsvEncoding encoding);

// Why the bytes are not a text file, or nothing: a NUL byte where the
// encoding has none, or mostly control characters.
std::optional<QString> notText(QByteArrayView bytes, CsvEncoding encoding);

// The encoding's name, as the import dialog offers it.
QString name(CsvEncoding encoding);

} // namespace CsvText

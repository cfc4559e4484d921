/*
 * Decides which of three encodings a CSV file's bytes are in, turns them into text and tells a
 * text file from a binary one. guessEncoding looks for a byte-order mark first, then checks the
 * first 64 KiB as UTF-8 and otherwise falls back to windows-1252. decode removes whatever mark the
 * chosen encoding has. notText and name give the import dialog its messages and labels.
 */
#include "exchange/csvencoding.h"

#include "data/codepage.h"

#include <QStringDecoder>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr char utf8Mark[] = "\xEF\xBB\xBF";
// How much of a file the guesses look at.
constexpr qsizetype sampleSize = 1 << 16;

bool hasUtf16Mark(QByteArrayView bytes)
{
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

// Valid UTF-8, a sequence cut at the end of the sample allowed.
bool isUtf8(QByteArrayView bytes, bool cutAtEnd)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char lead = p[i];
        int follow = 0;
        if (lead < 0x80)
            follow = 0;
        else if (lead >= 0xC2 && lead <= 0xDF)
            follow = 1;
        else if (lead >= 0xE0 && lead <= 0xEF)
            follow = 2;
        else if (lead >= 0xF0 && lead <= 0xF4)
            follow = 3;
        else
            return false;
        // The continuation bytes of this lead would run past the end: a lead 0xE2 two bytes before
        // the end gives i + 2 >= n, so the answer is cutAtEnd rather than a rejection.
        if (i + follow >= n)
            return cutAtEnd; // a character cut off by the end of the sample
        for (int k = 1; k <= follow; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
        }
        i += follow + 1;
    }
    return true;
}

} // namespace

namespace CsvText {

bool hasUtf8Mark(QByteArrayView bytes)
{
    return bytes.startsWith(utf8Mark);
}

CsvEncoding guessEncoding(QByteArrayView bytes)
{
    if (hasUtf16Mark(bytes))
        return CsvEncoding::Utf16;
    if (hasUtf8Mark(bytes))
        return CsvEncoding::Utf8;
    // Only a sample that was shortened can have its last character cut off, so a whole file that
    // ends in a broken sequence is not taken as UTF-8.
    const bool cut = bytes.size() > sampleSize;
    return isUtf8(bytes.first(std::min(bytes.size(), sampleSize)), cut) ? CsvEncoding::Utf8
                                                                        : CsvEncoding::Windows1252;
}

QString decode(QByteArrayView bytes, CsvEncoding encoding)
{
    switch (encoding) {
    case CsvEncoding::Utf8:
        return QString::fromUtf8(hasUtf8Mark(bytes) ? bytes.sliced(3) : bytes);
    case CsvEncoding::Windows1252:
        return CodePage::windows1252().decode(bytes);
    case CsvEncoding::Utf16:
        break;
    }
    // Only a leading FE FF selects big-endian, so bytes without a mark are read little-endian.
    const bool bigEndian = bytes.startsWith("\xFE\xFF");
    QStringDecoder decoder(bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE);
    return decoder.decode(hasUtf16Mark(bytes) ? bytes.sliced(2) : bytes);
}

std::optional<QString> notText(QByteArrayView bytes, CsvEncoding encoding)
{
    // UTF-16 text of plain letters is full of zero bytes, so neither check below applies to it.
    if (encoding == CsvEncoding::Utf16)
        return std::nullopt;
    const QByteArrayView sample = bytes.first(std::min(bytes.size(), sampleSize));
    if (sample.contains('\0')) {
        return u"Il file contiene byte nulli: non e' un file di testo CSV (forse e' un foglio di "
               "calcolo o un file binario; salvarlo come CSV dal programma che lo ha creato)."_s;
    }
    qsizetype control = 0;
    for (const char c : sample) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && c != '\t' && c != '\r' && c != '\n')
            ++control;
    }
    // The limit is more than one control byte in twenty: 51 in a 1000-byte sample gives 1020 >
    // 1000 and is refused, while 50 gives exactly 1000 and passes.
    if (control * 20 > sample.size())
        return u"Il file e' fatto in gran parte di caratteri di controllo: non e' un file di "
               "testo CSV."_s;
    return std::nullopt;
}

QString name(CsvEncoding encoding)
{
    switch (encoding) {
    case CsvEncoding::Utf8:
        return u"UTF-8"_s;
    case CsvEncoding::Windows1252:
        return u"Windows-1252 (Europa occidentale)"_s;
    case CsvEncoding::Utf16:
        break;
    }
    return u"UTF-16"_s;
}

} // namespace CsvText

#include "exchange/csvlayout.h"

#include "exchange/columnguess.h"
#include "exchange/csvreader.h"

#include <map>

namespace {

// How many characters and records of a file the guesses look at.
constexpr qsizetype sampleCharacters = 1 << 16;
constexpr int sampleRecords = 30;

struct Score
{
    int agreeing = 0; // records with the most common number of fields
    int fields = 0; // that number
};

Score scoreOf(QStringView sample, QChar separator)
{
    CsvReader reader(sample, separator);
    std::map<int, int> counts;
    CsvRecord record;
    for (int n = 0; n < sampleRecords && reader.next(record);) {
        if (record.isBlank())
            continue;
        ++counts[int(record.fields.size())];
        ++n;
    }
    Score best;
    for (const auto& [fields, records] : counts) {
        if (fields > 1
            && (records > best.agreeing || (records == best.agreeing && fields > best.fields)))
            best = {records, fields};
    }
    return best;
}

} // namespace

namespace CsvGuess {

QChar separator(QStringView text, QChar fallback)
{
    if (const std::optional<QChar> declared = CsvReader::declaredSeparator(text))
        return *declared;
    QStringView sample = text.first(std::min(text.size(), sampleCharacters));
    // The last line of the sample may be cut short.
    if (sample.size() < text.size()) {
        const qsizetype lastBreak = sample.lastIndexOf(u'\n');
        if (lastBreak > 0)
            sample = sample.first(lastBreak);
    }
    QChar chosen = fallback;
    Score best;
    for (const QChar candidate : separators) {
        const Score score = scoreOf(sample, candidate);
        if (score.agreeing > best.agreeing
            || (score.agreeing == best.agreeing && score.fields > best.fields)) {
            best = score;
            chosen = candidate;
        }
    }
    return chosen;
}

CsvLayout layoutOf(QByteArrayView bytes, QChar fallbackSeparator)
{
    CsvLayout layout;
    layout.encoding = CsvText::guessEncoding(bytes);
    // Enough of the file for the guesses; a character cut off at its end
    // reads as U+FFFD, which they do not mind.
    const QString text = CsvText::decode(
        bytes.first(std::min(bytes.size(), sampleCharacters * 4)), layout.encoding);
    layout.separator = separator(text, fallbackSeparator);
    CsvReader reader(text, layout.separator);
    CsvRecord first;
    CsvRecord second;
    while (reader.next(first) && first.isBlank()) { }
    while (reader.next(second) && second.isBlank()) { }
    layout.hasHeader = ColumnGuess::looksLikeHeader(first.fields, second.fields);
    return layout;
}

} // namespace CsvGuess

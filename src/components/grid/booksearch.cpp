#include "components/grid/booksearch.h"

#include "data/bytehash.h"
#include "data/codepage.h"
#include "data/valuetext.h"

#include <QChar>
#include <QDate>
#include <QString>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <string.h> // memmem
#include <thread>

namespace {

constexpr char separator = '\0'; // after each distinct text of a column's index

// The character that a search compares in place of c: its base letter,
// lower case, without the accents that a canonical decomposition separates.
char16_t foldedCharacter(char16_t c)
{
    if (QChar::isSpace(c))
        return u' ';
    const QString decomposed = QString(QChar(c)).normalized(QString::NormalizationForm_D);
    return QChar::toLower(decomposed.isEmpty() ? c : decomposed.at(0).unicode());
}

// The distinct values of a column met while its index is made, found again
// by a key: a text's bytes as stored, a number's bits. Only a new value has
// its folded display text made, so rows that share a value cost a look-up.
class Interner
{
public:
    Interner(std::string& texts, std::vector<uint32_t>& begins)
        : m_texts(texts)
        , m_begins(begins)
    {
        m_slots.assign(1024, 0);
        m_keyBegins.push_back(0);
    }

    // writeText(std::string&) gives the folded text of a new value.
    template<typename WriteText>
    uint32_t idOf(std::string_view key, WriteText writeText)
    {
        const uint64_t hash = hashBytes(key);
        const std::size_t mask = m_slots.size() - 1;
        std::size_t slot = hash & mask;
        for (; m_slots[slot] != 0; slot = (slot + 1) & mask) {
            if (keyOf(m_slots[slot] - 1) == key)
                return m_slots[slot] - 1;
        }
        const uint32_t id = added(writeText);
        m_keys.append(key);
        m_keyBegins.push_back(m_keys.size());
        m_slots[slot] = id + 1;
        if ((id + 1) * 2 > m_slots.size())
            grow();
        return id;
    }

    // A value not looked for among the others: for a column whose values
    // hardly repeat, finding them again would cost more than it saves.
    template<typename WriteText>
    uint32_t added(WriteText writeText)
    {
        const auto id = uint32_t(m_begins.size() - 1);
        m_text.clear();
        writeText(m_text);
        m_texts.append(m_text);
        m_texts.push_back(separator);
        m_begins.push_back(uint32_t(m_texts.size()));
        return id;
    }

    uint32_t count() const { return uint32_t(m_begins.size() - 1); }

private:
    std::string_view keyOf(uint32_t id) const
    {
        return {m_keys.data() + m_keyBegins[id], m_keyBegins[id + 1] - m_keyBegins[id]};
    }
    void grow()
    {
        const std::size_t count = m_keyBegins.size() - 1;
        m_slots.assign(std::bit_ceil(count * 4), 0);
        const std::size_t mask = m_slots.size() - 1;
        for (uint32_t id = 0; id < count; ++id) {
            std::size_t slot = hashBytes(keyOf(id)) & mask;
            while (m_slots[slot] != 0)
                slot = (slot + 1) & mask;
            m_slots[slot] = id + 1;
        }
    }

    std::string& m_texts;
    std::vector<uint32_t>& m_begins;
    std::string m_keys;
    std::vector<std::size_t> m_keyBegins;
    std::vector<uint32_t> m_slots; // id + 1, 0 = free
    std::string m_text;
};

} // namespace

// --- Folding

namespace SearchFolding {

const std::array<unsigned char, 256>& table()
{
    static const std::array<unsigned char, 256> fold = [] {
        std::array<unsigned char, 256> result {};
        const CodePage& codePage = CodePage::windows1252();
        for (int byte = 0; byte < 256; ++byte) {
            const auto b = static_cast<unsigned char>(byte);
            result[b] = b;
            if (byte == separator)
                continue;
            const char16_t folded = foldedCharacter(codePage.toUnicode(b));
            if (codePage.holds(char32_t(folded)))
                result[b] = static_cast<unsigned char>(codePage.fromUnicode(folded));
        }
        return result;
    }();
    return fold;
}

void fold(QByteArrayView bytes, char* out)
{
    const std::array<unsigned char, 256>& fold = table();
    for (const char c : bytes)
        *out++ = char(fold[static_cast<unsigned char>(c)]);
}

QByteArray folded(QByteArrayView bytes)
{
    QByteArray result(bytes.size(), Qt::Uninitialized);
    fold(bytes, result.data());
    return result;
}

} // namespace SearchFolding

// --- The words of a search

SearchWords::SearchWords(QStringView text)
{
    const CodePage& codePage = CodePage::windows1252();
    QByteArray word;
    auto finishWord = [&] {
        if (word.isEmpty())
            return;
        if (std::find(m_words.begin(), m_words.end(), word) == m_words.end())
            m_words.push_back(word);
        word.clear();
    };
    for (const QChar c : text) {
        if (c.isSpace()) {
            finishWord();
            continue;
        }
        char16_t character = c.unicode();
        if (!codePage.holds(char32_t(character)))
            character = foldedCharacter(character); // "ő" typed finds "o"
        if (!codePage.holds(char32_t(character)) || character == separator) {
            m_impossible = true;
            continue;
        }
        const char byte = codePage.fromUnicode(character);
        word.append(char(SearchFolding::table()[static_cast<unsigned char>(byte)]));
    }
    finishWord();
    if (m_impossible) {
        m_words.clear();
        return;
    }
    std::stable_sort(m_words.begin(), m_words.end(),
        [](const QByteArray& a, const QByteArray& b) { return a.size() > b.size(); });
    std::vector<QByteArray> kept;
    for (const QByteArray& w : m_words) {
        const bool inside = std::any_of(
            kept.begin(), kept.end(), [&](const QByteArray& longer) { return longer.contains(w); });
        if (!inside)
            kept.push_back(w);
    }
    m_words = std::move(kept);
}

bool SearchWords::narrows(const SearchWords& wider) const
{
    if (m_impossible)
        return true;
    if (wider.m_impossible)
        return false;
    return std::all_of(wider.m_words.begin(), wider.m_words.end(), [this](const QByteArray& w) {
        return std::any_of(m_words.begin(), m_words.end(),
            [&](const QByteArray& mine) { return mine.contains(w); });
    });
}

SearchWords SearchWords::beyond(const SearchWords& found) const
{
    SearchWords rest;
    rest.m_impossible = m_impossible;
    for (const QByteArray& word : m_words) {
        const bool inside = std::any_of(found.m_words.begin(), found.m_words.end(),
            [&](const QByteArray& older) { return older.contains(word); });
        if (!inside)
            rest.m_words.push_back(word);
    }
    return rest;
}

// --- The index

struct BookSearch::Column
{
    Field field = Field::Titolo;
    // The distinct folded texts, each followed by the separator; text d
    // starts at begins[d] and the next one at begins[d + 1]. Text 0 is the
    // empty text.
    std::string texts;
    std::vector<uint32_t> begins;
    std::vector<uint32_t> valueOf; // by RowId

    uint32_t distinctCount() const { return uint32_t(begins.size() - 1); }

    // Marks the distinct texts that hold the word; false when none does.
    // The texts are searched as one, going on after each hit from the next
    // text: a word that most texts hold costs one short search each.
    bool mark(QByteArrayView word, std::vector<unsigned char>& marks) const
    {
        marks.assign(distinctCount(), 0);
        const char* const end = texts.data() + texts.size();
        if (word.size() == 1) {
            return markEach(marks, [&](const char* from) {
                const void* hit = std::memchr(from, word.front(), std::size_t(end - from));
                return hit ? static_cast<const char*>(hit) : end;
            });
        }
        return markEach(marks, [&](const char* from) {
            const void* hit = memmem(from, std::size_t(end - from), word.data(), word.size());
            return hit ? static_cast<const char*>(hit) : end;
        });
    }

    template<typename Find>
    bool markEach(std::vector<unsigned char>& marks, Find find) const
    {
        const char* const base = texts.data();
        const char* const end = base + texts.size();
        bool any = false;
        uint32_t d = 0;
        for (const char* from = base; from < end;) {
            const char* hit = find(from);
            if (hit == end)
                break;
            const auto at = std::size_t(hit - base);
            while (begins[d + 1] <= at)
                ++d;
            marks[d] = 1;
            any = true;
            from = base + begins[d + 1];
        }
        return any;
    }
};

BookSearch::BookSearch(const CatalogueTable& table)
    : m_table(table)
{ }

BookSearch::~BookSearch() = default;

void BookSearch::setFields(std::vector<Field> fields)
{
    if (fields == m_fields)
        return;
    m_fields = std::move(fields);
    forget();
}

void BookSearch::foldedText(RowId row, Field field, std::string& out) const
{
    out.clear();
    const FieldDef& def = fieldDef(field);
    if (def.kind == FieldKind::Text) {
        const QByteArrayView bytes = m_table.textBytes(row, field);
        out.resize(std::size_t(bytes.size()));
        SearchFolding::fold(bytes, out.data());
        return;
    }
    const std::optional<double> number = m_table.number(row, field);
    if (!number)
        return;
    const RegionalSettings& settings = m_table.regionalSettings();
    char
        buffer[std::max(ValueText::maxFormattedAmountSize, RegionalSettings::maxFormattedDateSize)];
    int size = 0;
    switch (def.kind) {
    case FieldKind::Date:
        size = settings.formatDate(QDate::fromJulianDay(qint64(*number)), buffer);
        break;
    case FieldKind::Float:
        size = ValueText::formatAmount(*number, settings.decimalSeparator().toLatin1(), buffer);
        break;
    case FieldKind::Integer:
    case FieldKind::RecordNumber:
    case FieldKind::Text:
        size = ValueText::formatInteger(qint32(*number), buffer);
        break;
    }
    out.resize(std::size_t(size));
    SearchFolding::fold(QByteArrayView(buffer, size), out.data());
}

bool BookSearch::matches(RowId row, const SearchWords& words) const
{
    if (words.findsNothing())
        return false;
    std::vector<std::string> texts(m_fields.size());
    for (std::size_t c = 0; c < m_fields.size(); ++c)
        foldedText(row, m_fields[c], texts[c]);
    return std::all_of(words.words().begin(), words.words().end(), [&](const QByteArray& word) {
        const std::string_view w(word.data(), std::size_t(word.size()));
        return std::any_of(texts.begin(), texts.end(),
            [&](const std::string& text) { return text.find(w) != std::string::npos; });
    });
}

BookSearch::Column BookSearch::indexColumn(Field field) const
{
    Column column;
    column.field = field;
    column.begins.push_back(0);
    Interner interner(column.texts, column.begins);
    interner.idOf({}, [](std::string&) {}); // the empty text, and the blank value, are 0
    const RowId limit = m_table.rowIdLimit();
    column.valueOf.assign(std::size_t(limit), 0);
    const bool text = fieldDef(field).kind == FieldKind::Text;
    // Texts whose first rows hardly repeat (codes, titles) are not looked for.
    constexpr RowId sample = 4096;
    bool lookUp = true;
    for (RowId row = 1; row < limit; ++row) {
        if (!m_table.contains(row))
            continue;
        const auto writeText = [&](std::string& out) { foldedText(row, field, out); };
        if (text) {
            const QByteArrayView bytes = m_table.textBytes(row, field);
            if (row == sample)
                lookUp = interner.count() * 2 < sample;
            if (bytes.isEmpty())
                column.valueOf[row] = 0;
            else if (lookUp)
                column.valueOf[row] = interner.idOf(
                    std::string_view(bytes.data(), std::size_t(bytes.size())), writeText);
            else
                column.valueOf[row] = interner.added(writeText);
        } else if (const std::optional<double> number = m_table.number(row, field)) {
            const auto bits = std::bit_cast<uint64_t>(*number);
            column.valueOf[row] = interner.idOf(
                std::string_view(reinterpret_cast<const char*>(&bits), sizeof bits), writeText);
        }
    }
    column.texts.shrink_to_fit();
    column.begins.shrink_to_fit();
    return column;
}

// The columns are made side by side, each by one thread; this thread takes
// its share and tells the progress.
void BookSearch::prepare(const std::function<void(int)>& progress)
{
    if (m_prepared)
        return;
    const std::size_t count = m_fields.size();
    std::vector<Column> columns(count);
    std::atomic<std::size_t> next {0};
    auto work = [&] {
        for (std::size_t c = next++; c < count; c = next++)
            columns[c] = indexColumn(m_fields[c]);
    };
    std::vector<std::thread> helpers;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const bool worthIt = m_table.recordCount() >= 20000;
    for (unsigned k = 1; worthIt && k < cores && k < count; ++k)
        helpers.emplace_back(work);
    std::size_t done = 0;
    for (std::size_t c = next++; c < count; c = next++) {
        columns[c] = indexColumn(m_fields[c]);
        if (progress)
            progress(int(100 * ++done / std::max<std::size_t>(count, 1)));
    }
    for (std::thread& helper : helpers)
        helper.join();
    m_columns = std::move(columns);
    m_indexedRows = std::size_t(m_table.rowIdLimit());
    m_recentWords.clear();
    m_prepared = true;
}

void BookSearch::update(RowId row)
{
    if (!m_prepared)
        return;
    m_recentWords.clear();
    std::string text;
    for (Column& column : m_columns) {
        foldedText(row, column.field, text);
        if (column.valueOf.size() <= row)
            column.valueOf.resize(std::max<std::size_t>(row + 1, column.valueOf.size() * 3 / 2), 0);
        m_indexedRows = std::max(m_indexedRows, std::size_t(row) + 1);
        if (text.empty()) {
            column.valueOf[row] = 0;
            continue;
        }
        // A new entry: values met again are not looked up, a few repeats
        // cost less than a table kept for them.
        column.valueOf[row] = column.distinctCount();
        column.texts += text;
        column.texts.push_back(separator);
        column.begins.push_back(uint32_t(column.texts.size()));
    }
}

void BookSearch::forget()
{
    m_recentWords.clear();
    m_indexedRows = 0;
    m_columns.clear();
    m_prepared = false;
}

std::vector<RowId> BookSearch::select(std::span<const RowId> rows, const SearchWords& words)
{
    if (words.findsNothing())
        return {};
    if (words.isEmpty())
        return {rows.begin(), rows.end()};
    // A few rows are quicker read than the whole index swept.
    constexpr std::size_t sweepFactor = 64;
    if (rows.size() * sweepFactor < std::size_t(m_table.rowIdLimit()))
        return selectOneByOne(rows, words);
    prepare();
    return selectByIndex(rows, words);
}

std::vector<RowId> BookSearch::selectOneByOne(
    std::span<const RowId> rows, const SearchWords& words) const
{
    std::vector<RowId> result;
    for (const RowId row : rows) {
        if (matches(row, words))
            result.push_back(row);
    }
    return result;
}

// A row is kept when it holds every word.
std::vector<RowId> BookSearch::selectByIndex(std::span<const RowId> rows, const SearchWords& words)
{
    std::vector<std::shared_ptr<const RowBits>> found;
    for (const QByteArray& word : words.words())
        found.push_back(rowsWith(word));
    std::vector<RowId> result;
    for (const RowId row : rows) {
        const bool holdsEvery = row < m_indexedRows
            ? std::all_of(found.begin(), found.end(),
                [row](const auto& bits) { return ((*bits)[row / 64] >> (row % 64)) & 1; })
            : matches(row, words);
        if (holdsEvery)
            result.push_back(row);
    }
    return result;
}

// The rows that hold the word in one of their columns: each column marks the
// texts that hold it, then the rows that show them, sweeping the rows by
// number. The columns are shared between two threads, each marking rows of
// its own. The answers to the last words asked stay at hand, so that a
// search taken back a key, or one that keeps a word, finds them again.
std::shared_ptr<const BookSearch::RowBits> BookSearch::rowsWith(const QByteArray& word)
{
    for (auto it = m_recentWords.begin(); it != m_recentWords.end(); ++it) {
        if (it->first == word) {
            std::rotate(m_recentWords.begin(), it, it + 1);
            return m_recentWords.front().second;
        }
    }
    const std::size_t limit = m_indexedRows;
    constexpr std::size_t parts = 2;
    std::vector<const Column*> bySize;
    for (const Column& column : m_columns)
        bySize.push_back(&column);
    std::sort(bySize.begin(), bySize.end(),
        [](const Column* a, const Column* b) { return a->texts.size() > b->texts.size(); });
    std::array<std::vector<const Column*>, parts> columnsOf;
    std::array<std::size_t, parts> textOf {};
    for (const Column* column : bySize) {
        const std::size_t part = textOf[0] <= textOf[1] ? 0 : 1;
        columnsOf[part].push_back(column);
        textOf[part] += column->texts.size();
    }
    // The rows where a column of the part holds the word; empty where none
    // does.
    std::array<std::vector<unsigned char>, parts> marked;
    auto markPart = [&](std::size_t part) {
        std::vector<unsigned char> marks;
        for (const Column* column : columnsOf[part]) {
            if (!column->mark(word, marks))
                continue;
            marked[part].resize(limit, 0);
            const uint32_t* valueOf = column->valueOf.data();
            unsigned char* withWord = marked[part].data();
            for (std::size_t row = 0; row < limit; ++row)
                withWord[row] |= marks[valueOf[row]];
        }
    };
    constexpr std::size_t worthASecondThread = 50000;
    if (limit >= worthASecondThread && std::thread::hardware_concurrency() > 1) {
        std::thread second(markPart, 1);
        markPart(0);
        second.join();
    } else {
        markPart(0);
        markPart(1);
    }
    auto bits = std::make_shared<RowBits>((limit + 63) / 64, 0);
    for (const std::vector<unsigned char>& part : marked) {
        for (std::size_t row = 0; row < part.size(); ++row)
            (*bits)[row / 64] |= uint64_t(part[row]) << (row % 64);
    }
    constexpr std::size_t wordsKept = 32;
    if (m_recentWords.size() == wordsKept)
        m_recentWords.pop_back();
    m_recentWords.insert(m_recentWords.begin(), {word, bits});
    return bits;
}

std::size_t BookSearch::memoryBytes() const
{
    std::size_t total = 0;
    for (const Column& column : m_columns) {
        total += column.texts.capacity() + column.begins.capacity() * sizeof(uint32_t)
            + column.valueOf.capacity() * sizeof(uint32_t);
    }
    return total;
}

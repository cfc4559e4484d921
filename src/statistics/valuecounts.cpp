#include "statistics/valuecounts.h"

#include "components/filter/caselesscollation.h"
#include "data/bytehash.h"
#include "data/catalogtable.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <thread>

namespace {

// Makes a table of slots larger, with room for room indexes, every index
// below count at its new place.
template<typename HashOf>
void rehash(std::vector<uint32_t>& table, uint32_t count, std::size_t room, HashOf hashOf)
{
    std::size_t size = std::max<std::size_t>(64, table.size());
    while (size < 2 * room + 2)
        size *= 2;
    table.assign(size, 0);
    const std::size_t mask = size - 1;
    for (uint32_t i = 0; i < count; ++i) {
        std::size_t slot = hashOf(i) & mask;
        while (table[slot] != 0)
            slot = (slot + 1) & mask;
        table[slot] = i + 1;
    }
}

bool same(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), std::size_t(a.size())) == 0;
}

} // namespace

// The distinct texts of a part of many books, copied together in the order
// first met, with the books of each and their amounts, and the distinct text
// of each book of the part.
struct ValueCounts::DistinctPart
{
    TextPool texts;
    std::vector<BookTally> tallies;
    std::vector<uint32_t> ofBook;
    // The hash of each distinct text, and of its key when the key needs no
    // collator (0 otherwise): where the learning of the text will look.
    std::vector<uint64_t> hashes;
    std::vector<uint64_t> keyHashes;

    void growPlaces(std::vector<uint64_t>& places) const;
};

// Makes the table of places four times larger: moving the texts is most of
// the cost of a growing table.
void ValueCounts::DistinctPart::growPlaces(std::vector<uint64_t>& places) const
{
    std::vector<uint64_t> larger(places.size() * 4, 0);
    const std::size_t mask = larger.size() - 1;
    for (const uint64_t place : places) {
        if (place == 0)
            continue;
        std::size_t slot = hashBytes(texts.at(uint32_t(place) - 1)) & mask;
        while (larger[slot] != 0)
            slot = (slot + 1) & mask;
        larger[slot] = place;
    }
    places.swap(larger);
}

// A place of the table holds the upper half of a text's hash beside its
// index plus one, so that most texts of another hash are passed over
// without reading them.
ValueCounts::DistinctPart ValueCounts::distinctTexts(std::size_t begin, std::size_t end,
    const std::function<CountedBook(std::size_t)>& bookAt, const CaselessCollation& collation)
{
    constexpr uint64_t tagBits = 0xFFFFFFFF00000000ULL;
    DistinctPart part;
    // As much room as the part may need: a large reservation costs only the
    // memory used, and growing would copy the tallies and touch fresh memory
    // again and again.
    part.ofBook.reserve(end - begin);
    part.tallies.reserve(end - begin);
    part.texts.reserve(end - begin, 0);
    part.hashes.reserve(end - begin);
    part.keyHashes.reserve(end - begin);
    std::string key;
    std::vector<uint64_t> places(1024, 0);
    // The books are read a block at a time: the places of the whole block,
    // then the texts and tallies these hold, are asked of memory before the
    // first book is looked for, so that the waits overlap.
    constexpr std::size_t block = 32;
    std::array<CountedBook, block> books;
    std::array<uint64_t, block> hashes {};
    for (std::size_t first = begin; first < end; first += block) {
        const std::size_t n = std::min(block, end - first);
        while (2 * (part.texts.size() + n) + 2 > places.size())
            part.growPlaces(places);
        const std::size_t mask = places.size() - 1;
        for (std::size_t j = 0; j < n; ++j) {
            books[j] = bookAt(first + j);
            hashes[j] = hashBytes(books[j].text);
            __builtin_prefetch(&places[hashes[j] & mask]);
        }
        for (std::size_t j = 0; j < n; ++j) {
            const uint64_t place = places[hashes[j] & mask];
            if (place != 0 && (place & tagBits) == (hashes[j] & tagBits)) {
                const uint32_t d = uint32_t(place) - 1;
                __builtin_prefetch(part.texts.address(d));
                __builtin_prefetch(&part.tallies[d]);
            }
        }
        for (std::size_t j = 0; j < n; ++j) {
            const CountedBook& book = books[j];
            const uint64_t hash = hashes[j];
            std::size_t slot = hash & mask;
            for (; places[slot] != 0; slot = (slot + 1) & mask) {
                if ((places[slot] & tagBits) == (hash & tagBits)
                    && same(part.texts.at(uint32_t(places[slot]) - 1), book.text))
                    break;
            }
            if (places[slot] == 0) {
                places[slot] = (hash & tagBits) | (part.texts.append(book.text) + 1);
                part.tallies.emplace_back();
                part.hashes.push_back(hash);
                key.clear();
                const bool keyed
                    = book.text.isEmpty() || collation.appendClassedKey(book.text, key);
                part.keyHashes.push_back(keyed ? hashBytes(key) : 0);
            }
            const auto d = uint32_t(places[slot]) - 1;
            part.tallies[d].add(book);
            part.ofBook.push_back(d);
        }
    }
    return part;
}

ValueCounts::ValueCounts(std::shared_ptr<const CaselessCollation> collation)
    : m_collation(std::move(collation))
{ }

ValueCounts::~ValueCounts() = default;

uint32_t ValueCounts::groupOfKey(QByteArrayView wanted)
{
    const auto groups = uint32_t(m_groupBooks.size());
    if (2 * std::size_t(groups) + 2 > m_keySlots.size())
        rehash(m_keySlots, groups, groups, [this](uint32_t g) { return hashBytes(groupKey(g)); });
    const std::size_t mask = m_keySlots.size() - 1;
    std::size_t slot = hashBytes(wanted) & mask;
    for (; m_keySlots[slot] != 0; slot = (slot + 1) & mask) {
        const uint32_t g = m_keySlots[slot] - 1;
        if (same(groupKey(g), wanted))
            return g;
    }
    m_keySlots[slot] = groups + 1;
    m_keys.append(wanted);
    m_firstSpelling.push_back(none);
    m_groupBooks.push_back(0);
    m_prezzo.emplace_back();
    m_costo.emplace_back();
    return groups;
}

uint32_t ValueCounts::distinctOf(QByteArrayView text)
{
    return distinctOf(text, hashBytes(text));
}

uint32_t ValueCounts::distinctOf(QByteArrayView text, std::size_t hash)
{
    const auto texts = uint32_t(m_groupOfText.size());
    if (2 * std::size_t(texts) + 2 > m_textSlots.size())
        rehash(
            m_textSlots, texts, texts, [this](uint32_t d) { return hashBytes(distinctText(d)); });
    const std::size_t mask = m_textSlots.size() - 1;
    std::size_t slot = hash & mask;
    for (; m_textSlots[slot] != 0; slot = (slot + 1) & mask) {
        const uint32_t d = m_textSlots[slot] - 1;
        if (same(distinctText(d), text))
            return d;
    }
    m_textSlots[slot] = texts + 1;
    m_texts.append(text);
    m_groupOfText.push_back(none);
    m_textBooks.push_back(0);
    m_nextSpelling.push_back(none);
    m_keyBuffer.clear();
    if (text.isEmpty() || m_collation->appendClassedKey(text, m_keyBuffer))
        joinGroup(texts, groupOfKey(m_keyBuffer));
    else
        m_ungrouped.push_back(texts);
    return texts;
}

// Each part of the books is read on a core of its own into its distinct
// texts and their tallies; the texts are then learned part after part, in
// the order of the books, so that the indexes are those that adding the
// books one by one gives.
void ValueCounts::addBooks(std::size_t count, const std::function<CountedBook(std::size_t)>& book,
    const std::function<void(std::size_t, uint32_t)>& learned)
{
    // Below this a second thread costs more than it saves.
    constexpr std::size_t parallelThreshold = 50000;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t parts = count < parallelThreshold ? 1 : std::min<std::size_t>(cores, 8);
    const auto beginOf = [&](std::size_t part) { return count * part / parts; };
    std::vector<DistinctPart> found(parts);
    std::vector<std::exception_ptr> failures(parts);
    const auto readPart = [&](std::size_t part) {
        try {
            found[part] = distinctTexts(beginOf(part), beginOf(part + 1), book, *m_collation);
        } catch (...) {
            failures[part] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    for (std::size_t part = 1; part < parts; ++part)
        threads.emplace_back(readPart, part);
    readPart(0);
    for (std::thread& thread : threads)
        thread.join();
    for (const std::exception_ptr& failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }

    std::size_t distinct = 0;
    std::size_t bytes = 0;
    for (const DistinctPart& part : found) {
        distinct += part.texts.size();
        bytes += part.texts.byteCount();
    }
    makeRoom(distinct, bytes);
    std::vector<std::vector<uint32_t>> indexes(parts);
    for (std::size_t part = 0; part < parts; ++part)
        indexes[part] = learn(found[part]);
    if (!m_ungrouped.empty())
        groupNewTexts();
    for (std::size_t part = 0; part < parts; ++part) {
        for (std::size_t d = 0; d < found[part].texts.size(); ++d)
            addTally(indexes[part][d], found[part].tallies[d]);
        std::size_t i = beginOf(part);
        for (const uint32_t d : found[part].ofBook)
            learned(i++, indexes[part][d]);
    }
}

// The distinct texts of a part, learned in order. The places where the
// texts and their keys will be looked for are asked of memory a few texts
// ahead: the tables are far larger than the processor's caches.
std::vector<uint32_t> ValueCounts::learn(const DistinctPart& part)
{
    constexpr std::size_t ahead = 16;
    const std::size_t textMask = m_textSlots.size() - 1;
    const std::size_t keyMask = m_keySlots.size() - 1;
    std::vector<uint32_t> learned(part.texts.size());
    for (std::size_t d = 0; d < learned.size(); ++d) {
        if (d + ahead < learned.size()) {
            __builtin_prefetch(m_textSlots.data() + (part.hashes[d + ahead] & textMask));
            __builtin_prefetch(m_keySlots.data() + (part.keyHashes[d + ahead] & keyMask));
        }
        learned[d] = distinctOf(part.texts.at(d), part.hashes[d]);
    }
    return learned;
}

void ValueCounts::addTally(uint32_t text, const BookTally& tally)
{
    const uint32_t g = m_groupOfText[text];
    m_textBooks[text] += tally.books;
    qint64& books = m_groupBooks[g];
    if (books == 0 && tally.books > 0)
        ++m_liveGroups;
    books += tally.books;
    m_books += tally.books;
    m_prezzo[g].add(tally.prezzo);
    m_costo[g].add(tally.costo);
}

// Room for more texts, and as many more groups, so that learning them moves
// nothing already learned: with a million books, moving is what costs most.
void ValueCounts::makeRoom(std::size_t texts, std::size_t bytes)
{
    const auto learnedTexts = uint32_t(m_groupOfText.size());
    const auto groups = uint32_t(m_groupBooks.size());
    if (2 * (learnedTexts + texts) + 2 > m_textSlots.size()) {
        rehash(m_textSlots, learnedTexts, learnedTexts + texts,
            [this](uint32_t d) { return hashBytes(distinctText(d)); });
    }
    if (2 * (groups + texts) + 2 > m_keySlots.size()) {
        rehash(m_keySlots, groups, groups + texts,
            [this](uint32_t g) { return hashBytes(groupKey(g)); });
    }
    m_texts.reserve(texts, bytes);
    for (std::vector<uint32_t>* list : {&m_groupOfText, &m_nextSpelling})
        list->reserve(list->size() + texts);
    m_textBooks.reserve(m_textBooks.size() + texts);
    // A key has a byte more than its text when the text's bytes have classes.
    m_keys.reserve(texts, bytes + texts);
    m_firstSpelling.reserve(m_firstSpelling.size() + texts);
    m_groupBooks.reserve(m_groupBooks.size() + texts);
    m_prezzo.reserve(m_prezzo.size() + texts);
    m_costo.reserve(m_costo.size() + texts);
}

void ValueCounts::joinGroup(uint32_t text, uint32_t group)
{
    m_groupOfText[text] = group;
    m_nextSpelling[text] = m_firstSpelling[group];
    m_firstSpelling[group] = text;
}

// The group of each text is that of its equality key. The books without a
// value have the empty key; no other key is empty.
void ValueCounts::groupNewTexts()
{
    const std::vector<std::string> keys = m_collation->equalityKeys(
        m_ungrouped.size(), [this](std::size_t i) { return distinctText(m_ungrouped[i]); });
    for (std::size_t i = 0; i < m_ungrouped.size(); ++i)
        joinGroup(m_ungrouped[i], groupOfKey(keys[i]));
    m_ungrouped.clear();
}

void ValueCounts::change(
    uint32_t d, std::optional<double> prezzo, std::optional<double> costo, int sign)
{
    if (m_groupOfText[d] == none)
        groupNewTexts();
    const uint32_t g = m_groupOfText[d];
    m_textBooks[d] += sign;
    qint64& books = m_groupBooks[g];
    if (books == 0 && sign > 0)
        ++m_liveGroups;
    books += sign;
    if (books == 0)
        --m_liveGroups;
    m_books += sign;
    if (prezzo)
        sign > 0 ? m_prezzo[g].add(*prezzo) : m_prezzo[g].remove(*prezzo);
    if (costo)
        sign > 0 ? m_costo[g].add(*costo) : m_costo[g].remove(*costo);
}

void ValueCounts::add(
    QByteArrayView text, std::optional<double> prezzo, std::optional<double> costo)
{
    change(distinctOf(text), prezzo, costo, 1);
}

void ValueCounts::remove(
    QByteArrayView text, std::optional<double> prezzo, std::optional<double> costo)
{
    change(distinctOf(text), prezzo, costo, -1);
}

void ValueCounts::add(uint32_t text, std::optional<double> prezzo, std::optional<double> costo)
{
    change(text, prezzo, costo, 1);
}

void ValueCounts::remove(uint32_t text, std::optional<double> prezzo, std::optional<double> costo)
{
    change(text, prezzo, costo, -1);
}

void ValueCounts::clearCounts()
{
    std::fill(m_textBooks.begin(), m_textBooks.end(), 0);
    std::fill(m_groupBooks.begin(), m_groupBooks.end(), 0);
    std::fill(m_prezzo.begin(), m_prezzo.end(), ExactSum());
    std::fill(m_costo.begin(), m_costo.end(), ExactSum());
    m_books = 0;
    m_liveGroups = 0;
}

// The spelling most books of the group use; of spellings used as often, the
// one met first.
QString ValueCounts::spellingOf(uint32_t group) const
{
    uint32_t best = none;
    for (uint32_t d = m_firstSpelling[group]; d != none; d = m_nextSpelling[d]) {
        if (best == none || m_textBooks[d] > m_textBooks[best]
            || (m_textBooks[d] == m_textBooks[best] && d < best))
            best = d;
    }
    return best == none ? QString() : CatalogueTable::textFromBytes(distinctText(best));
}

// The live groups with the most books; of the groups with as many books as
// the last of them, those first in the collation's order.
std::vector<uint32_t> ValueCounts::mostBooks(std::size_t count) const
{
    std::vector<uint32_t> live;
    live.reserve(std::size_t(m_liveGroups));
    for (uint32_t g = 0; g < m_groupBooks.size(); ++g) {
        if (m_groupBooks[g] > 0)
            live.push_back(g);
    }
    if (live.size() <= count)
        return live;
    if (count == 0)
        return {};
    const auto moreBooks
        = [this](uint32_t a, uint32_t b) { return m_groupBooks[a] > m_groupBooks[b]; };
    std::nth_element(live.begin(), live.begin() + std::ptrdiff_t(count - 1), live.end(), moreBooks);
    const qint64 fewest = m_groupBooks[live[count - 1]];
    std::vector<uint32_t> chosen;
    std::vector<uint32_t> tied;
    for (const uint32_t g : live) {
        if (m_groupBooks[g] > fewest)
            chosen.push_back(g);
        else if (m_groupBooks[g] == fewest)
            tied.push_back(g);
    }
    const auto wanted = std::ptrdiff_t(count - chosen.size());
    if (std::ptrdiff_t(tied.size()) > wanted) {
        learnOrderKeys(tied);
        std::nth_element(tied.begin(), tied.begin() + wanted, tied.end(),
            [this](uint32_t a, uint32_t b) { return m_orderKeys[a] < m_orderKeys[b]; });
        tied.resize(std::size_t(wanted));
    }
    chosen.insert(chosen.end(), tied.begin(), tied.end());
    return chosen;
}

// The collation keys of the groups that have none yet: the books without a
// value first, every other group after them in the collation's order.
void ValueCounts::learnOrderKeys(const std::vector<uint32_t>& groups) const
{
    m_orderKeys.resize(m_groupBooks.size());
    std::vector<uint32_t> missing;
    for (const uint32_t g : groups) {
        if (m_orderKeys[g].empty() && !groupKey(g).isEmpty())
            missing.push_back(g);
    }
    const std::vector<std::string> keys = m_collation->keys(
        missing.size(), [&](std::size_t i) { return distinctText(m_firstSpelling[missing[i]]); });
    for (std::size_t i = 0; i < missing.size(); ++i)
        m_orderKeys[missing[i]] = '\x01' + keys[i];
}

std::vector<ValueGroup> ValueCounts::largest(std::size_t count) const
{
    std::vector<uint32_t> chosen = mostBooks(count);
    learnOrderKeys(chosen);
    std::sort(chosen.begin(), chosen.end(), [this](uint32_t a, uint32_t b) {
        if (m_groupBooks[a] != m_groupBooks[b])
            return m_groupBooks[a] > m_groupBooks[b];
        return m_orderKeys[a] < m_orderKeys[b];
    });
    std::vector<ValueGroup> groups;
    groups.reserve(chosen.size());
    for (const uint32_t g : chosen) {
        ValueGroup group;
        group.blank = groupKey(g).isEmpty();
        group.text = spellingOf(g);
        group.books = m_groupBooks[g];
        group.prezzo = m_prezzo[g].value();
        group.costo = m_costo[g].value();
        groups.push_back(std::move(group));
    }
    return groups;
}

std::size_t ValueCounts::memoryBytes() const
{
    std::size_t orderKeys = m_orderKeys.capacity() * sizeof(std::string);
    for (const std::string& key : m_orderKeys)
        orderKeys += key.capacity();
    return orderKeys + m_texts.memoryBytes() + m_keys.memoryBytes()
        + (m_textSlots.capacity() + m_groupOfText.capacity() + m_nextSpelling.capacity()
              + m_ungrouped.capacity() + m_keySlots.capacity() + m_firstSpelling.capacity())
        * sizeof(uint32_t)
        + (m_textBooks.capacity() + m_groupBooks.capacity()) * sizeof(qint64)
        + (m_prezzo.capacity() + m_costo.capacity()) * sizeof(ExactSum);
}

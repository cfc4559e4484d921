#include "statistics/valuecounts.h"

#include "components/filter/caselesscollation.h"
#include "data/catalogtable.h"

#include <algorithm>
#include <cstring>

namespace {

// Makes a table of slots larger, every index at its new place.
template<typename HashOf>
void rehash(std::vector<uint32_t>& table, uint32_t count, HashOf hashOf)
{
    std::size_t size = std::max<std::size_t>(64, table.size());
    while (size < 2 * std::size_t(count) + 2)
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

// A quick hash of a short text, eight bytes at a time.
std::size_t hashOf(QByteArrayView bytes)
{
    const auto mix = [](uint64_t h, uint64_t word) {
        h ^= word;
        h *= 0xFF51AFD7ED558CCDULL;
        return h ^ (h >> 32);
    };
    uint64_t h = 0x9E3779B97F4A7C15ULL ^ uint64_t(bytes.size());
    const char* p = bytes.data();
    qsizetype left = bytes.size();
    for (; left >= 8; left -= 8, p += 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        h = mix(h, word);
    }
    uint64_t tail = 0;
    std::memcpy(&tail, p, std::size_t(left));
    return std::size_t(mix(h, tail) * 0xC4CEB9FE1A85EC53ULL);
}

bool same(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), std::size_t(a.size())) == 0;
}

} // namespace

ValueCounts::ValueCounts(std::shared_ptr<const CaselessCollation> collation)
    : m_collation(std::move(collation))
{ }

ValueCounts::~ValueCounts() = default;

uint32_t ValueCounts::groupOfKey(const std::string& key)
{
    const auto groups = uint32_t(m_groupBooks.size());
    if (2 * std::size_t(groups) + 2 > m_keySlots.size())
        rehash(m_keySlots, groups, [this](uint32_t g) { return hashOf(groupKey(g)); });
    const std::size_t mask = m_keySlots.size() - 1;
    const QByteArrayView wanted(key.data(), qsizetype(key.size()));
    std::size_t slot = hashOf(wanted) & mask;
    for (; m_keySlots[slot] != 0; slot = (slot + 1) & mask) {
        const uint32_t g = m_keySlots[slot] - 1;
        if (same(groupKey(g), wanted))
            return g;
    }
    m_keySlots[slot] = groups + 1;
    m_keys += key;
    m_keyBegin.push_back(uint32_t(m_keys.size()));
    m_firstSpelling.push_back(none);
    m_groupBooks.push_back(0);
    m_prezzo.emplace_back();
    m_costo.emplace_back();
    return groups;
}

uint32_t ValueCounts::distinctOf(QByteArrayView text)
{
    const auto texts = uint32_t(m_groupOfText.size());
    if (2 * std::size_t(texts) + 2 > m_textSlots.size())
        rehash(m_textSlots, texts, [this](uint32_t d) { return hashOf(distinctText(d)); });
    const std::size_t mask = m_textSlots.size() - 1;
    std::size_t slot = hashOf(text) & mask;
    for (; m_textSlots[slot] != 0; slot = (slot + 1) & mask) {
        const uint32_t d = m_textSlots[slot] - 1;
        if (same(distinctText(d), text))
            return d;
    }
    m_textSlots[slot] = texts + 1;
    m_texts.append(text.data(), std::size_t(text.size()));
    m_textBegin.push_back(uint32_t(m_texts.size()));
    m_groupOfText.push_back(none);
    m_textBooks.push_back(0);
    m_nextSpelling.push_back(none);
    m_ungrouped.push_back(texts);
    return texts;
}

// The group of each text is that of its key. The books without a value have
// the empty key; every other key starts with a byte of its own, so that no
// text shares their group.
void ValueCounts::groupNewTexts()
{
    const std::vector<std::string> keys = m_collation->keys(
        m_ungrouped.size(), [this](std::size_t i) { return distinctText(m_ungrouped[i]); });
    std::string key;
    for (std::size_t i = 0; i < m_ungrouped.size(); ++i) {
        const uint32_t d = m_ungrouped[i];
        key.clear();
        if (!distinctText(d).isEmpty()) {
            key.push_back('\x01');
            key += keys[i];
        }
        const uint32_t group = groupOfKey(key);
        m_groupOfText[d] = group;
        m_nextSpelling[d] = m_firstSpelling[group];
        m_firstSpelling[group] = d;
    }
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

std::vector<ValueGroup> ValueCounts::largest(std::size_t count) const
{
    std::vector<uint32_t> live;
    live.reserve(std::size_t(m_liveGroups));
    for (uint32_t g = 0; g < m_groupBooks.size(); ++g) {
        if (m_groupBooks[g] > 0)
            live.push_back(g);
    }
    const auto before = [this](uint32_t a, uint32_t b) {
        if (m_groupBooks[a] != m_groupBooks[b])
            return m_groupBooks[a] > m_groupBooks[b];
        return groupKey(a) < groupKey(b);
    };
    if (live.size() > count) {
        std::nth_element(live.begin(), live.begin() + std::ptrdiff_t(count), live.end(), before);
        live.resize(count);
    }
    std::sort(live.begin(), live.end(), before);
    std::vector<ValueGroup> groups;
    groups.reserve(live.size());
    for (const uint32_t g : live) {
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
    return m_texts.capacity() + m_keys.capacity()
        + (m_textBegin.capacity() + m_textSlots.capacity() + m_groupOfText.capacity()
              + m_nextSpelling.capacity() + m_ungrouped.capacity() + m_keyBegin.capacity()
              + m_keySlots.capacity() + m_firstSpelling.capacity())
        * sizeof(uint32_t)
        + (m_textBooks.capacity() + m_groupBooks.capacity()) * sizeof(qint64)
        + (m_prezzo.capacity() + m_costo.capacity()) * sizeof(ExactSum);
}

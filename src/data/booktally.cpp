#include "data/booktally.h"

#include "data/codepage.h"
#include "data/valuetext.h"

#include <QHashFunctions>

#include <algorithm>

BookTally::BookTally(const RegionalSettings& settings)
    : m_changed(std::make_unique<CatalogueTable>(settings))
{
    m_changed->open();
    for (const FieldDef& def : allFields()) {
        if (!def.isStored())
            continue;
        QString text;
        if (def.kind == FieldKind::Date)
            text = settings.formatDate(QDate(1900, 1, 1));
        else if (def.kind == FieldKind::Integer)
            text = u'0';
        else if (def.kind == FieldKind::Float)
            text = ValueText::formatAmount(0, settings.decimalSeparator());
        m_defaults.push_back(CodePage::windows1252().encode(text));
    }
}

std::size_t BookTally::keyOf(QByteArrayView line) const
{
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    std::size_t key = 0;
    std::size_t column = 0;
    for (;;) {
        const qsizetype tab = line.indexOf('\t');
        QByteArrayView value = tab < 0 ? line : line.first(tab);
        if (value.isEmpty() && column < m_defaults.size())
            value = m_defaults[column];
        key = qHashMulti(key, value, column);
        if (tab < 0)
            return key;
        line = line.sliced(tab + 1);
        ++column;
    }
}

BookTally::~BookTally() = default;

void BookTally::count(const CatalogueTable& table, int sign)
{
    const int source = int(m_sources.size());
    m_sources.push_back(&table);
    table.forEachLine([&](RowId row, QByteArrayView line) { countRow(source, row, line, sign); });
}

void BookTally::count(const TableChange& change)
{
    auto put = [this](const RowImage& image, int sign) {
        const RowId row = m_changed->rowIdLimit();
        m_changed->putRow(row, image);
        m_changedSigns.emplace_back(row, sign);
    };
    if (change.kind != TableChange::Kind::Insert)
        put(change.before, -1);
    if (change.kind != TableChange::Kind::Delete)
        put(change.after, +1);
}

void BookTally::countRow(int source, RowId row, QByteArrayView line, int sign)
{
    Entry& entry = m_entries[keyOf(line)];
    entry.count += sign;
    if (sign > 0 && entry.source < 0) {
        entry.source = source;
        entry.row = row;
    }
}

// The lines of the changed books are read once, all together.
void BookTally::countChangedBooks()
{
    if (m_changedSigns.empty())
        return;
    std::sort(m_changedSigns.begin(), m_changedSigns.end());
    const int source = int(m_sources.size());
    m_sources.push_back(m_changed.get());
    m_changed->forEachLine([&](RowId row, QByteArrayView line) {
        const auto found = std::lower_bound(
            m_changedSigns.begin(), m_changedSigns.end(), std::pair<RowId, int>(row, -1));
        countRow(source, row, line, found->second);
    });
    m_changedSigns.clear();
}

std::vector<TableChange> BookTally::changesFor(const CatalogueTable& table)
{
    countChangedBooks();
    std::vector<TableChange> changes;
    std::unordered_map<std::size_t, int> toRemove;
    for (const auto& [key, entry] : m_entries) {
        if (entry.count < 0)
            toRemove.emplace(key, -entry.count);
    }
    table.forEachLine([&](RowId row, QByteArrayView line) {
        const auto found = toRemove.find(keyOf(line));
        if (found == toRemove.end() || found->second == 0)
            return;
        --found->second;
        changes.push_back({TableChange::Kind::Delete, row, table.image(row), {}});
    });

    std::vector<const Entry*> added;
    for (const auto& [key, entry] : m_entries) {
        if (entry.count > 0)
            added.push_back(&entry);
    }
    std::sort(added.begin(), added.end(), [](const Entry* a, const Entry* b) {
        return std::pair(a->source, a->row) < std::pair(b->source, b->row);
    });
    for (const Entry* entry : added) {
        const RowImage image = m_sources[std::size_t(entry->source)]->image(entry->row);
        for (int n = 0; n < entry->count; ++n)
            changes.push_back({TableChange::Kind::Insert, NoRow, {}, image});
    }
    return changes;
}

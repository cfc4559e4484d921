#include "components/grid/repeatedvalues.h"

#include "data/bookkeys.h"

#include <cmath>
#include <utility>

namespace {

uint64_t mixed(uint64_t value)
{
    value ^= value >> 33;
    value *= 0xFF51AFD7ED558CCDULL;
    value ^= value >> 33;
    return value == 0 ? 1 : value;
}

} // namespace

RepeatedValues::RepeatedValues(const CatalogueTable& table, Field field)
    : m_table(table)
    , m_field(field)
{
    rebuild();
}

uint64_t RepeatedValues::keyOf(RowId row) const
{
    if (m_table.isNull(row, m_field))
        return 0;
    const FieldDef& def = fieldDef(m_field);
    if (def.kind == FieldKind::Text) {
        const QByteArrayView bytes = m_table.textBytes(row, m_field);
        const QByteArray key
            = m_field == Field::Barcode ? BookKeys::code(bytes) : BookKeys::folded(bytes);
        return key.isEmpty() ? 0 : BookKeys::hash(key);
    }
    const std::optional<double> number = m_table.number(row, m_field);
    if (!number)
        return 0;
    const double shown = def.kind == FieldKind::Float ? std::round(*number * 100) : *number;
    return mixed(uint64_t(int64_t(shown)));
}

void RepeatedValues::rebuild()
{
    m_keys.assign(m_table.isOpen() ? m_table.rowIdLimit() : 1, 0);
    m_counts.clear();
    if (!m_table.isOpen())
        return;
    for (int position = 0; position < m_table.recordCount(); ++position) {
        const RowId row = m_table.rowAt(position);
        if (const uint64_t key = keyOf(row)) {
            m_keys[row] = key;
            ++m_counts[key];
        }
    }
}

bool RepeatedValues::isRepeated(RowId row) const
{
    if (row >= m_keys.size() || m_keys[row] == 0)
        return false;
    const auto found = m_counts.find(m_keys[row]);
    return found != m_counts.end() && found->second > 1;
}

RowId RepeatedValues::otherWith(uint64_t key, RowId row) const
{
    for (RowId other = 1; other < m_keys.size(); ++other) {
        if (other != row && m_keys[other] == key)
            return other;
    }
    return NoRow;
}

std::vector<RowId> RepeatedValues::add(RowId row)
{
    if (m_keys.size() <= row)
        m_keys.resize(row + 1, 0);
    const uint64_t key = keyOf(row);
    m_keys[row] = key;
    if (key == 0)
        return {};
    const uint32_t count = ++m_counts[key];
    if (count != 2)
        return {};
    const RowId companion = otherWith(key, row);
    return companion == NoRow ? std::vector<RowId> {} : std::vector<RowId> {companion};
}

std::vector<RowId> RepeatedValues::remove(RowId row)
{
    if (row >= m_keys.size() || m_keys[row] == 0)
        return {};
    const uint64_t key = std::exchange(m_keys[row], 0);
    const auto found = m_counts.find(key);
    if (found == m_counts.end())
        return {};
    if (--found->second == 0) {
        m_counts.erase(found);
        return {};
    }
    if (found->second != 1)
        return {};
    const RowId alone = otherWith(key, row);
    return alone == NoRow ? std::vector<RowId> {} : std::vector<RowId> {alone};
}

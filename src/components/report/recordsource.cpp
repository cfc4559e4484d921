#include "components/report/recordsource.h"

int CatalogueRecordSource::recordCount() const
{
    return int(m_rows.size());
}

void CatalogueRecordSource::first()
{
    const int count = m_table.isOpen() ? m_table.recordCount() : 0;
    m_rows.resize(std::size_t(count));
    for (int i = 0; i < count; ++i)
        m_rows[std::size_t(i)] = m_table.rowAt(i);
    m_place = 0;
    skipRemoved();
}

void CatalogueRecordSource::next()
{
    if (m_place < m_rows.size()) {
        ++m_place;
        skipRemoved();
    }
}

void CatalogueRecordSource::skipRemoved()
{
    while (m_place < m_rows.size() && !m_table.contains(m_rows[m_place]))
        ++m_place;
}

bool CatalogueRecordSource::atEnd() const
{
    return m_place >= m_rows.size();
}

int CatalogueRecordSource::fieldIndex(QStringView name) const
{
    const std::optional<Field> field = findField(name);
    return field ? index(*field) : -1;
}

// A row removed while its band was being placed prints nothing.
QString CatalogueRecordSource::displayText(int field) const
{
    if (atEnd() || !m_table.contains(m_rows[m_place]))
        return QString();
    return m_table.displayText(m_rows[m_place], Field(field));
}

void CatalogueRecordSource::finish()
{
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_place = 0;
    if (m_table.state() == CatalogueTable::State::Browse && m_table.recordCount() > 0)
        m_table.last();
}

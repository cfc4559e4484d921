#pragma once

#include <QByteArrayView>

#include <cstdint>
#include <string>
#include <vector>

// Texts kept back to back, each found by its index: far fewer allocations,
// and far closer together, than a string each.
class TextPool
{
public:
    std::size_t size() const { return m_begins.size() - 1; }
    std::size_t byteCount() const { return m_bytes.size(); }
    QByteArrayView at(std::size_t index) const
    {
        return {m_bytes.data() + m_begins[index], qsizetype(m_begins[index + 1] - m_begins[index])};
    }
    // Where the text of that index begins, for asking memory for it ahead.
    const char* address(std::size_t index) const { return m_bytes.data() + m_begins[index]; }

    // The index of the text appended.
    uint32_t append(QByteArrayView text)
    {
        m_bytes.append(text.data(), std::size_t(text.size()));
        m_begins.push_back(uint32_t(m_bytes.size()));
        return uint32_t(size() - 1);
    }
    // Room for so many more texts of so many bytes in all.
    void reserve(std::size_t texts, std::size_t bytes)
    {
        m_bytes.reserve(m_bytes.size() + bytes);
        m_begins.reserve(m_begins.size() + texts);
    }
    std::size_t memoryBytes() const
    {
        return m_bytes.capacity() + m_begins.capacity() * sizeof(uint32_t);
    }

private:
    std::string m_bytes;
    std::vector<uint32_t> m_begins {0};
};

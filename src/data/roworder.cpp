#include "data/roworder.h"

BlockedOrder::BlockedOrder(const std::vector<RowId>& ids, std::size_t blockSize)
    : m_blockSize(std::max<std::size_t>(blockSize, 1))
    , m_size(ids.size())
{
    for (std::size_t begin = 0; begin < ids.size(); begin += m_blockSize) {
        const std::size_t end = std::min(begin + m_blockSize, ids.size());
        m_blocks.emplace_back(
            ids.begin() + std::ptrdiff_t(begin), ids.begin() + std::ptrdiff_t(end));
    }
}

std::vector<RowId> BlockedOrder::flatten() const
{
    std::vector<RowId> ids;
    ids.reserve(m_size);
    for (const std::vector<RowId>& block : m_blocks)
        ids.insert(ids.end(), block.begin(), block.end());
    return ids;
}

std::optional<RowId> BlockedOrder::before(Cursor at) const
{
    if (at.index > 0)
        return m_blocks[at.block][at.index - 1];
    if (at.block == 0)
        return std::nullopt;
    return m_blocks[at.block - 1].back();
}

std::optional<RowId> BlockedOrder::after(Cursor at) const
{
    const Cursor following = next(at);
    return following == end() ? std::nullopt : std::optional<RowId>(this->at(following));
}

BlockedOrder::Cursor BlockedOrder::next(Cursor at) const
{
    if (at.index + 1 < m_blocks[at.block].size())
        return {at.block, at.index + 1};
    return {at.block + 1, 0};
}

std::size_t BlockedOrder::position(Cursor at) const
{
    std::size_t position = at.index;
    for (std::size_t block = 0; block < at.block; ++block)
        position += m_blocks[block].size();
    return position;
}

BlockedOrder::Cursor BlockedOrder::insert(Cursor at, RowId row)
{
    ++m_size;
    if (m_blocks.empty()) {
        m_blocks.push_back({row});
        return {0, 0};
    }
    // The end of the order is the end of the last block.
    if (at == end())
        at = {m_blocks.size() - 1, m_blocks.back().size()};
    std::vector<RowId>& block = m_blocks[at.block];
    block.insert(block.begin() + std::ptrdiff_t(at.index), row);
    if (block.size() < 2 * m_blockSize)
        return at;
    // A block grown to twice its size is split in halves.
    const std::size_t half = block.size() / 2;
    std::vector<RowId> upper(block.begin() + std::ptrdiff_t(half), block.end());
    block.resize(half);
    m_blocks.insert(m_blocks.begin() + std::ptrdiff_t(at.block) + 1, std::move(upper));
    if (at.index < half)
        return at;
    return {at.block + 1, at.index - half};
}

void BlockedOrder::erase(Cursor at)
{
    --m_size;
    std::vector<RowId>& block = m_blocks[at.block];
    block.erase(block.begin() + std::ptrdiff_t(at.index));
    if (block.empty())
        m_blocks.erase(m_blocks.begin() + std::ptrdiff_t(at.block));
}

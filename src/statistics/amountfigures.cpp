#include "statistics/amountfigures.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// One key for zero, whatever its sign.
double normalised(double amount)
{
    return amount == 0 ? 0.0 : amount;
}

// Drops the tops of a heap that are counted as gone.
template<typename Compare>
void dropGone(std::vector<double>& heap, std::unordered_map<double, qint64>& gone, Compare compare)
{
    while (!heap.empty()) {
        const auto found = gone.find(heap.front());
        if (found == gone.end())
            return;
        if (--found->second == 0)
            gone.erase(found);
        std::pop_heap(heap.begin(), heap.end(), compare);
        heap.pop_back();
    }
}

} // namespace

void AmountFigures::assign(std::vector<double> amounts)
{
    std::erase_if(amounts, [](double amount) { return !std::isfinite(amount); });
    m_sum = ExactSum();
    for (double& amount : amounts) {
        amount = normalised(amount);
        m_sum.add(amount);
    }
    m_count = qint64(amounts.size());
    m_high = amounts;
    std::make_heap(m_high.begin(), m_high.end(), std::less<>());
    m_low = std::move(amounts);
    std::make_heap(m_low.begin(), m_low.end(), std::greater<>());
    m_goneLow.clear();
    m_goneHigh.clear();
}

void AmountFigures::add(double amount)
{
    if (!std::isfinite(amount))
        return;
    amount = normalised(amount);
    ++m_count;
    m_sum.add(amount);
    m_low.push_back(amount);
    std::push_heap(m_low.begin(), m_low.end(), std::greater<>());
    m_high.push_back(amount);
    std::push_heap(m_high.begin(), m_high.end(), std::less<>());
}

void AmountFigures::remove(double amount)
{
    if (!std::isfinite(amount) || m_count == 0)
        return;
    amount = normalised(amount);
    --m_count;
    m_sum.remove(amount);
    ++m_goneLow[amount];
    ++m_goneHigh[amount];
    dropGoneFromTops();
    compactWhenMostlyGone();
}

void AmountFigures::dropGoneFromTops()
{
    dropGone(m_low, m_goneLow, std::greater<>());
    dropGone(m_high, m_goneHigh, std::less<>());
}

// Amounts gone from the middle of the heaps would pile up while books come
// and go: once the heaps hold more gone amounts than present ones, they are
// made again from the present ones.
void AmountFigures::compactWhenMostlyGone()
{
    if (qint64(m_low.size()) <= 2 * m_count + 64)
        return;
    std::vector<double> present;
    present.reserve(std::size_t(m_count));
    for (const double amount : m_low) {
        const auto found = m_goneLow.find(amount);
        if (found == m_goneLow.end()) {
            present.push_back(amount);
            continue;
        }
        if (--found->second == 0)
            m_goneLow.erase(found);
    }
    const ExactSum sum = m_sum;
    assign(std::move(present));
    m_sum = sum;
}

std::optional<double> AmountFigures::average() const
{
    if (m_count == 0)
        return std::nullopt;
    return m_sum.value() / double(m_count);
}

std::optional<double> AmountFigures::minimum() const
{
    if (m_count == 0)
        return std::nullopt;
    return m_low.front();
}

std::optional<double> AmountFigures::maximum() const
{
    if (m_count == 0)
        return std::nullopt;
    return m_high.front();
}

#pragma once

#include "statistics/exactsum.h"

#include <QtGlobal>

#include <optional>
#include <unordered_map>
#include <vector>

// The figures of one amount field over books that come and go one at a time:
// how many books have an amount, their sum, average, smallest and largest.
// Books without an amount take no part, nor do amounts that are not finite.
class AmountFigures
{
public:
    // Starts again from these amounts, all at once.
    void assign(std::vector<double> amounts);
    void add(double amount);
    // An amount that was added before.
    void remove(double amount);
    void clear() { assign({}); }

    qint64 count() const { return m_count; }
    double sum() const { return m_sum.value(); }
    std::optional<double> average() const;
    std::optional<double> minimum() const;
    std::optional<double> maximum() const;

private:
    // Each heap holds every amount once; an amount taken away stays in the
    // heaps, counted as gone, until it comes to the top and is dropped.
    using Gone = std::unordered_map<double, qint64>;
    void dropGoneFromTops();
    void compactWhenMostlyGone();

    qint64 m_count = 0;
    ExactSum m_sum;
    std::vector<double> m_low; // smallest on top
    std::vector<double> m_high; // largest on top
    Gone m_goneLow;
    Gone m_goneHigh;
};

#pragma once

#include <QtGlobal>

#include <cmath>

// A sum of amounts that stays exact while amounts come and go: each amount
// counts in millionths, far below the cent that the figures show, so that
// adding an amount and taking it away again leaves the sum exactly as it was,
// however many amounts came and went meanwhile. Amounts of a thousand billion
// and more, too large for millionths, are summed apart as they are, and that
// part starts again from nothing once the last of them has gone.
class ExactSum
{
public:
    void add(double amount) { change(amount, 1); }
    void remove(double amount) { change(amount, -1); }

    // Adds the amounts of another sum.
    void add(const ExactSum& other)
    {
        m_millionths += other.m_millionths;
        m_largeCount += other.m_largeCount;
        m_large = m_largeCount == 0 ? 0.0 : m_large + other.m_large;
    }

    double value() const { return double(m_millionths) / scale + m_large; }
    bool isZero() const { return m_millionths == 0 && m_largeCount == 0; }

private:
    static constexpr double scale = 1e6;
    static constexpr double largeAmount = 1e12;

    void change(double amount, int sign)
    {
        if (std::fabs(amount) < largeAmount) {
            // Half a millionth away from zero, then cut: the nearest
            // millionth, the same each time an amount comes or goes.
            const double scaled = amount * scale + (amount < 0 ? -0.5 : 0.5);
            m_millionths += sign * __int128(qint64(scaled));
            return;
        }
        m_largeCount += sign;
        m_large = m_largeCount == 0 ? 0.0 : m_large + sign * amount;
    }

    __int128 m_millionths = 0;
    double m_large = 0;
    qint64 m_largeCount = 0;
};

/*
 * Counts books by publication year as books are added and removed. change() turns a Julian day
 * into a year with yearOf and moves that year's count, kept in a vector for years 1 to 9999 and in
 * a map for any other year; books without a date are counted apart. buckets() takes the first and
 * last years used from yearRange, chooses bars of one, ten or a hundred years and sums each with
 * booksIn. The vector is allocated only when a year in its range is first counted.
 */
#include "statistics/publicationyears.h"

#include <QDate>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// Computed once; isUndated compares each date with it.
const int newBookDay = int(QDate(1900, 1, 1).toJulianDay());

constexpr int yearsSpanned = 30;
constexpr int mostDecades = 40;

// The year of a day in the calendar QDate uses (Gregorian, proleptic, no
// year 0), by arithmetic on whole days: QDate itself takes several times
// longer, which counts over a million books.
int yearOf(int julianDay)
{
    // Days from 1 March of the year 0 of astronomers, in eras of 400 years.
    const qint64 days = qint64(julianDay) - 1721120;
    // Subtracting 146096 first makes the division round down for negative days: days -1 falls in
    // era -1, not 0.
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 dayOfEra = days - era * 146097;
    // Years start on 1 March, so the leap day ends the year. For 1 January 1900, Julian day
    // 2415021: days 693901, era 4, dayOfEra 109513, yearOfEra 299, dayOfYear 306, month 10, so
    // year 299 + 1600 + 1 = 1900.
    const qint64 yearOfEra
        = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 monthFromMarch = (5 * dayOfYear + 2) / 153;
    qint64 year = yearOfEra + era * 400 + (monthFromMarch >= 10 ? 1 : 0);
    // Year 0 of astronomers becomes -1 and year -1 becomes -2, as QDate has no year 0.
    if (year <= 0)
        --year; // 1 BC follows AD 1
    return int(year);
}

// The first year of the period of that length holding a year, for years
// before the common era too.
int periodStart(int year, int length)
{
    // Rounds down for negative years too: periodStart(-5, 10) is -10, periodStart(1987, 10) is
    // 1980.
    const int quotient = year / length;
    return (year % length < 0 ? quotient - 1 : quotient) * length;
}

} // namespace

bool PublicationYears::isUndated(std::optional<int> julianDay)
{
    return !julianDay || *julianDay == newBookDay;
}

void PublicationYears::clear()
{
    m_byYear.clear();
    m_otherYears.clear();
    m_dated = 0;
    m_undated = 0;
}

qint64& PublicationYears::countOf(int year)
{
    // A year outside 1 to 9999 gets a map entry, at 0 when first asked for.
    if (year < firstIndexedYear || year > lastIndexedYear)
        return m_otherYears[year];
    if (m_byYear.empty())
        m_byYear.resize(lastIndexedYear - firstIndexedYear + 1);
    return m_byYear[std::size_t(year - firstIndexedYear)];
}

void PublicationYears::change(std::optional<int> julianDay, int sign)
{
    if (isUndated(julianDay)) {
        m_undated += sign;
        return;
    }
    m_dated += sign;
    const int year = yearOf(*julianDay);
    qint64& count = countOf(year);
    count += sign;
    // Map entries are erased at zero, so the map's first and last keys are years with books, which
    // yearRange relies on; vector entries simply stay at 0.
    if (count == 0 && (year < firstIndexedYear || year > lastIndexedYear))
        m_otherYears.erase(year);
}

// The first and the last year that hold books.
std::optional<std::pair<int, int>> PublicationYears::yearRange() const
{
    // Without dated books there is no range, and buckets holds at most the undated bar.
    if (m_dated == 0)
        return std::nullopt;
    std::optional<int> first, last;
    const auto consider = [&](int year) {
        first = std::min(first.value_or(year), year);
        last = std::max(last.value_or(year), year);
    };
    // The map is ordered, so its first and last keys are its earliest and latest years.
    if (!m_otherYears.empty()) {
        consider(m_otherYears.begin()->first);
        consider(m_otherYears.rbegin()->first);
    }
    const auto used = [](qint64 books) { return books != 0; };
    const auto earliest = std::find_if(m_byYear.begin(), m_byYear.end(), used);
    if (earliest != m_byYear.end()) {
        consider(int(earliest - m_byYear.begin()) + firstIndexedYear);
        const auto latest = std::find_if(m_byYear.rbegin(), m_byYear.rend(), used);
        // rend() - latest is one past the index of the latest year with books, hence the - 1.
        consider(int(m_byYear.rend() - latest) - 1 + firstIndexedYear);
    }
    if (!first)
        return std::nullopt;
    return std::pair(*first, *last);
}

qint64 PublicationYears::booksIn(int firstYear, int lastYear) const
{
    qint64 books = 0;
    // Stays within 1 to 9999, and reads nothing when the vector was never allocated.
    for (int year = std::max(firstYear, firstIndexedYear);
         year <= std::min(lastYear, lastIndexedYear) && !m_byYear.empty(); ++year)
        books += m_byYear[std::size_t(year - firstIndexedYear)];
    for (auto it = m_otherYears.lower_bound(firstYear);
         it != m_otherYears.end() && it->first <= lastYear; ++it)
        books += it->second;
    return books;
}

std::vector<YearBucket> PublicationYears::buckets() const
{
    std::vector<YearBucket> bars;
    if (const auto range = yearRange()) {
        const auto [first, last] = *range;
        int length = 1;
        // Years 1950 to 1985 span 35, so decades 1950 to 1980 make 4 bars; 1500 to 1990 would make
        // 50 decades, over 40, so centuries are used instead.
        if (last - first >= yearsSpanned) {
            length = 10;
            if ((periodStart(last, 10) - periodStart(first, 10)) / 10 + 1 > mostDecades)
                length = 100;
        }
        for (int start = periodStart(first, length); start <= last; start += length) {
            const int end = start + length - 1;
            YearBucket bar;
            bar.firstYear = start;
            bar.lastYear = end;
            bar.books = booksIn(start, end);
            bar.label = length == 1 ? QString::number(start) : u"%1-%2"_s.arg(start).arg(end);
            bars.push_back(std::move(bar));
        }
    }
    // The undated bar comes last, with firstYear and lastYear left at 0.
    if (m_undated > 0) {
        YearBucket bar;
        bar.label = u"Senza data"_s;
        bar.books = m_undated;
        bar.undated = true;
        bars.push_back(std::move(bar));
    }
    return bars;
}

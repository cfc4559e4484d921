#pragma once

#include <QString>

#include <map>
#include <optional>
#include <vector>

// A bar of the chart of publication years: the books of one year, decade or
// century, or the books without a date.
struct YearBucket
{
    QString label;
    qint64 books = 0;
    bool undated = false;
    int firstYear = 0;
    int lastYear = 0; // the same as firstYear for a single year

    bool operator==(const YearBucket& other) const = default;
};

// How many books were published in each year, kept up to date one book at a
// time. A book without a date, and a book still on the date a new book is
// given (1 January 1900), count as books without a date: they say nothing of
// when the book came out.
class PublicationYears
{
public:
    // A publication date as a Julian day; nothing for a book without a date.
    void add(std::optional<int> julianDay) { change(julianDay, 1); }
    void remove(std::optional<int> julianDay) { change(julianDay, -1); }
    void clear();

    static bool isUndated(std::optional<int> julianDay);
    qint64 undated() const { return m_undated; }
    qint64 dated() const { return m_dated; }

    // The bars of the chart, oldest first, the books without a date last:
    // a bar a year while the dates span less than 30 years, else a bar a
    // decade, or a bar a century while that would make more than 40 bars;
    // the years between stand as empty bars.
    std::vector<YearBucket> buckets() const;

private:
    static constexpr int firstIndexedYear = 1;
    static constexpr int lastIndexedYear = 9999;

    void change(std::optional<int> julianDay, int sign);
    qint64& countOf(int year);
    std::optional<std::pair<int, int>> yearRange() const;
    qint64 booksIn(int firstYear, int lastYear) const;

    std::vector<qint64> m_byYear; // years 1 to 9999
    std::map<int, qint64> m_otherYears; // before 1 and after 9999
    qint64 m_dated = 0;
    qint64 m_undated = 0;
};

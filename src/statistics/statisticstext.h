#pragma once

#include "data/fields.h"

#include <QString>

#include <array>

class RegionalSettings;
struct StatisticsSummary;

// The Italian texts of the statistics.
namespace StatisticsText {

// The text columns whose values the statistics count, as the user chooses
// them, with their captions.
struct GroupColumn
{
    Field field;
    const char16_t* caption;
};
const std::array<GroupColumn, 6>& groupColumns();
QString captionOf(Field field);

// A number of books or pages, grouped in thousands as the regional settings
// write numbers.
QString count(qint64 number, const RegionalSettings& settings);
// An amount in the pattern "######0.00" with the regional decimal separator.
QString amount(double value, const RegionalSettings& settings);

// The summary of the books shown, on one line.
QString summaryLine(const StatisticsSummary& summary, const RegionalSettings& settings);

} // namespace StatisticsText

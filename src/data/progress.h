#pragma once

#include <functional>

// How far long work has gone, in percent from 0 to 100, told to whoever shows
// it. An empty report is allowed: nobody is told.
using ProgressReport = std::function<void(int percent)>;

// A stage of long work that takes the percentages from..to of the whole.
class ProgressStage
{
public:
    ProgressStage(const ProgressReport& report, int from, int to)
        : m_report(report)
        , m_from(from)
        , m_to(to)
    { }

    // done of total units of this stage are done.
    void operator()(long long done, long long total) const
    {
        if (m_report && total > 0)
            m_report(m_from + int((m_to - m_from) * done / total));
    }

private:
    const ProgressReport& m_report;
    int m_from;
    int m_to;
};

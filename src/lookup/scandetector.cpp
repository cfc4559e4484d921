#include "lookup/scandetector.h"

void ScanDetector::characterTyped(qint64 atMs)
{
    m_run = m_run > 0 && atMs - m_last <= longestGapMs ? m_run + 1 : 1;
    m_last = atMs;
}

void ScanDetector::reset()
{
    m_run = 0;
}

bool ScanDetector::endsScan(qint64 atMs) const
{
    return m_run >= fewestCharacters && atMs - m_last <= longestGapMs;
}

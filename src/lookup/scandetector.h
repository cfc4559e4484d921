#pragma once

#include <QtGlobal>

// Tells a barcode scanner's typing from a person's. A scanner is a keyboard
// that types a whole code, each key a few milliseconds after the one before,
// and ends it with Enter or Tab; a person leaves far longer gaps between keys.
class ScanDetector
{
public:
    // The longest gap between two keys of a scan, and the fewest characters a
    // scanned code has (an ISBN-10 has ten).
    static constexpr qint64 longestGapMs = 30;
    static constexpr int fewestCharacters = 10;

    // A character was typed at that time (milliseconds of a steady clock).
    void characterTyped(qint64 atMs);
    // The text was changed other than by typing at its end: what was typed
    // before no longer counts.
    void reset();

    // Whether the key that ends a code, pressed at that time, ends a scan:
    // enough characters, each close on the one before, and the key close on
    // the last.
    bool endsScan(qint64 atMs) const;

private:
    int m_run = 0;
    qint64 m_last = 0;
};

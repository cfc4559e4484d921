#include "lookup/scandetector.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Typing
{
    const char* name;
    // When each character was typed, then when the ending key came.
    std::vector<qint64> keys;
    qint64 end;
    bool scan;
};

void PrintTo(const Typing& c, std::ostream* out)
{
    *out << c.name;
}

std::vector<qint64> every(qint64 start, qint64 gap, int count)
{
    std::vector<qint64> times;
    for (int i = 0; i < count; ++i)
        times.push_back(start + gap * i);
    return times;
}

class ScanOrPerson : public testing::TestWithParam<Typing>
{
};

TEST_P(ScanOrPerson, TellsThem)
{
    ScanDetector detector;
    for (const qint64 at : GetParam().keys)
        detector.characterTyped(at);
    EXPECT_EQ(detector.endsScan(GetParam().end), GetParam().scan);
}

INSTANTIATE_TEST_SUITE_P(Typings, ScanOrPerson,
    testing::Values(Typing {"thirteenDigitsIn26ms", every(1000, 2, 13), 1026, true},
        Typing {"tenDigitsAtTheLongestGap", every(1000, 30, 10), 1300, true},
        Typing {"oneGapTooLong",
            [] {
                auto keys = every(1000, 2, 13);
                for (std::size_t i = 7; i < keys.size(); ++i)
                    keys[i] += 100;
                return keys;
            }(),
            1126, false},
        Typing {"enterLate", every(1000, 2, 13), 1100, false},
        Typing {"personTyping", every(1000, 120, 13), 2560, false},
        Typing {"tooFewCharacters", every(1000, 2, 9), 1018, false},
        Typing {"slowStartThenQuickScan",
            [] {
                auto keys = every(0, 500, 3);
                const auto scan = every(2000, 3, 13);
                keys.insert(keys.end(), scan.begin(), scan.end());
                return keys;
            }(),
            2039, true},
        Typing {"nothingTyped", {}, 10, false}));

TEST(ScanDetector, ResetForgetsWhatWasTyped)
{
    ScanDetector detector;
    for (const qint64 at : every(1000, 2, 13))
        detector.characterTyped(at);
    detector.reset();
    detector.characterTyped(1027);
    EXPECT_FALSE(detector.endsScan(1028));
}

} // namespace

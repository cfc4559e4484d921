#include "data/error.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

// The error box adds a full stop after a character that comes after "."
// (letters, digits, quotes above it), not after ")" or ".".
TEST(ErrorText, FullStopRule)
{
    const struct
    {
        const char16_t* message;
        const char16_t* shown;
    } cases[] = {
        {u"Stream write error", u"Stream write error."},
        {u"List index out of bounds (14)", u"List index out of bounds (14)"},
        {u"'12/31/2005' is not a valid date", u"'12/31/2005' is not a valid date."},
        {u"Done.", u"Done."},
        {u"Codice 4", u"Codice 4."},
        {u"Percorso \"x\"", u"Percorso \"x\""},
        {u"Città", u"Città."},
        {u"", u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(withFullStop(QString::fromUtf16(c.message)), QString::fromUtf16(c.shown))
            << QString::fromUtf16(c.message).toStdString();
    }
}

TEST(ErrorText, SystemTextLosesTrailingBlanksLineEndsAndFullStops)
{
    EXPECT_EQ(systemErrorText(u"Access is denied. \r\n"_s), u"Access is denied"_s);
    EXPECT_EQ(systemErrorText(u"Disk full"_s), u"Disk full"_s);
}

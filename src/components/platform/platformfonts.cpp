#include "components/platform/platformfonts.h"

using namespace Qt::Literals::StringLiterals;

QFont designFont(const char* family, int points, bool bold)
{
    QFont font(QString::fromLatin1(family));
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

void installFontSubstitutions()
{
    QFont::insertSubstitution(u"MS Sans Serif"_s, u"DejaVu Sans"_s);
    QFont::insertSubstitution(u"Tahoma"_s, u"DejaVu Sans"_s);
    QFont::insertSubstitution(u"HE_TERMINAL"_s, u"DejaVu Sans Mono"_s);
    QFont::insertSubstitution(u"Courier New"_s, u"Liberation Mono"_s);
}

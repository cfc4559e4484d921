#include "components/grid/gridlook.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

GridAppearance GridAppearance::standard()
{
    // The grid's font: "MS Sans Serif" 8 points, default character set.
    auto gridFont = [](QString name, LookColor background, LookColor text) {
        GridLook look;
        look.name = std::move(name);
        look.background = background;
        look.text = text;
        look.fontFamily = u"MS Sans Serif"_s;
        look.pointSize = 8;
        look.charset = 1;
        return look;
    };
    GridAppearance appearance;
    appearance.bandHeader = gridFont(u"bandHeader"_s, LookColor::ofRole(QPalette::Button),
        LookColor::ofRole(QPalette::ButtonText));
    appearance.bandBackground = gridFont(u"bandBackground"_s, LookColor::ofRole(QPalette::Button),
        LookColor::ofRole(QPalette::ButtonText));
    appearance.content = gridFont(
        u"content"_s, LookColor::ofRole(QPalette::Base), LookColor::ofRole(QPalette::Text));
    appearance.groupRow = gridFont(
        u"group"_s, LookColor::ofRole(QPalette::Midlight), LookColor::ofRole(QPalette::Text));
    appearance.footer = appearance.groupRow;
    appearance.footer.name = u"footer"_s;
    appearance.indicator = appearance.bandHeader;
    appearance.indicator.name = u"indicator"_s;
    return appearance;
}

const GridFonts::Entry& GridFonts::entry(const GridLook& look) const
{
    auto sameFont = [&look](const Entry& e) {
        return e.look.fontFamily == look.fontFamily && e.look.pointSize == look.pointSize
            && e.look.bold == look.bold && e.look.italic == look.italic
            && e.look.underline == look.underline && e.look.strikeOut == look.strikeOut;
    };
    const auto found = std::find_if(m_entries.begin(), m_entries.end(), sameFont);
    if (found != m_entries.end())
        return *found;
    const QFont font = look.font();
    m_entries.push_back({look, font, QFontMetrics(font)});
    return m_entries.back();
}

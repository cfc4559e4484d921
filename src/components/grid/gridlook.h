#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPalette>
#include <QString>

#include <deque>
#include <optional>

// A colour as the grid's styles name it: a fixed colour, or a colour of the
// desktop scheme, read from the palette at the moment of use.
struct LookColor
{
    std::optional<QPalette::ColorRole> role;
    QColor fixed;

    static LookColor ofRole(QPalette::ColorRole role) { return {role, {}}; }
    static LookColor ofRgb(int r, int g, int b) { return {std::nullopt, QColor(r, g, b)}; }
    QColor resolve(const QPalette& palette) const { return role ? palette.color(*role) : fixed; }
    bool operator==(const LookColor& other) const = default;
};

// What the grid paints a kind of cell with: background, text colour, font.
// The font keeps the name it was designed with; the system serves it with a
// substitute where it has no such font.
struct GridLook
{
    QString name;
    LookColor background;
    LookColor text;
    QString fontFamily;
    int pointSize = 8;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int charset = 0;

    QFont font() const
    {
        QFont f(fontFamily);
        f.setPointSize(pointSize);
        f.setBold(bold);
        f.setItalic(italic);
        f.setUnderline(underline);
        f.setStrikeOut(strikeOut);
        return f;
    }
    bool operator==(const GridLook& other) const = default;
};

// The looks of the parts of a grid that are not a column's: band headers and
// backgrounds, the content, the group rows (one look for every level, and
// for the indent it leaves beside deeper rows), group footers and the row
// indicator. The defaults are the grid's own appearance, from the desktop
// scheme and the grid's font.
struct GridAppearance
{
    GridLook bandHeader;
    GridLook bandBackground;
    GridLook content;
    GridLook groupRow;
    GridLook footer;
    GridLook indicator;

    static GridAppearance standard();
};

// The fonts of a grid's looks and their metrics, made once and kept: a grid
// paints hundreds of cells a screen and measures its rows at every scroll,
// while its looks change only when the user or the program restyles it.
class GridFonts
{
public:
    const QFont& font(const GridLook& look) const { return entry(look).font; }
    const QFontMetrics& metrics(const GridLook& look) const { return entry(look).metrics; }

private:
    struct Entry
    {
        GridLook look;
        QFont font;
        QFontMetrics metrics;
    };
    const Entry& entry(const GridLook& look) const;

    // A handful of distinct fonts: a short list searched by value, whose
    // entries stay where they are as it grows.
    mutable std::deque<Entry> m_entries;
};

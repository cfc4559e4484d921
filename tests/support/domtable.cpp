#include "domtable.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

void PrintTo(const DomCell& cell, std::ostream* out)
{
    *out << "{colspan=" << cell.columnSpan.toStdString()
         << " rowspan=" << cell.rowSpan.toStdString() << " align=" << cell.align.toStdString()
         << " class=" << cell.cssClass.toStdString() << " \"" << cell.html.toStdString() << "\"}";
}

namespace {

QString attribute(const QString& attributes, const QString& name)
{
    const QRegularExpression pattern(u"\\b%1=\"([^\"]*)\""_s.arg(name));
    return pattern.match(attributes).captured(1);
}

} // namespace

std::vector<std::vector<DomCell>> domTableRows(const QString& dom)
{
    static const QRegularExpression table(
        u"<table[^>]*>(.*?)</table>"_s, QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression row(
        u"<tr>(.*?)</tr>"_s, QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression cell(
        u"<td([^>]*)>(.*?)</td>"_s, QRegularExpression::DotMatchesEverythingOption);

    std::vector<std::vector<DomCell>> rows;
    const QString body = table.match(dom).captured(1);
    for (const auto& r : row.globalMatch(body)) {
        std::vector<DomCell>& cells = rows.emplace_back();
        for (const auto& c : cell.globalMatch(r.captured(1))) {
            const QString attributes = c.captured(1);
            cells.push_back({attribute(attributes, u"colspan"_s),
                attribute(attributes, u"rowspan"_s), attribute(attributes, u"align"_s),
                attribute(attributes, u"class"_s), c.captured(2)});
        }
    }
    return rows;
}

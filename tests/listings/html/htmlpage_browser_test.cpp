// Pages written by the writer, opened in a real browser: the table the
// browser builds must have the rows, cells, spans and texts we meant.
#include "domtable.h"
#include "headlessbrowser.h"
#include "listings/html/cellstyle.h"
#include "listings/html/htmlpage.h"
#include "listings/html/listingtable.h"
#include "testenvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <vector>

using namespace Qt::Literals::StringLiterals;

TEST(HtmlPageInBrowser, TableHasTheRowsCellsSpansAndTexts)
{
    rememberDefaultCellStyleColours(TestEnvironment::palette());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"LibrLst.html"_s);

    StyleRegistry registry;
    CellStyle left = DefaultCellStyle();
    left.alignment = CellAlignment::Left;
    CellStyle right = DefaultCellStyle();
    right.alignment = CellAlignment::Right;
    right.fontStyle.bold = true;
    const int band = registry.registerStyle(DefaultCellStyle());
    const int text = registry.registerStyle(left);
    const int number = registry.registerStyle(right);

    ListingTable table({60, 80, 100}, 4);
    table.placeBlock(0, 0, 3, 1, band, u"Catalogo & \"libri\"");
    table.placeBlock(0, 1, 1, 1, text, u"Codice");
    table.placeBlock(1, 1, 2, 2, text, u"uno\r\ndue\nè <tre>");
    table.placeBlock(0, 2, 1, 1, text, u"");
    table.placeBlock(0, 3, 1, 1, text, u"x\ry");
    table.placeBlock(1, 3, 1, 1, text, u"");
    table.placeBlock(2, 3, 1, 1, number, u"€ 5,00");
    WriteHtmlPage(path, table, registry);

    QString dom;
    try {
        dom = HeadlessBrowser::dumpDom(path);
    } catch (const std::exception& error) {
        FAIL() << error.what();
    }

    const auto rows = domTableRows(dom);
    const QString l = u"LEFT"_s;
    const std::vector<std::vector<DomCell>> expected {
        {{}, {}, {}, {}, {}},
        {{u"3"_s, {}, u"CENTER"_s, u"Style0"_s, u"Catalogo &amp; \"libri\""_s}},
        {{{}, {}, l, u"Style1"_s, u"Codice"_s},
            {u"2"_s, u"2"_s, l, u"Style1"_s, u"uno<br>due<br>è &lt;tre&gt;"_s}},
        {{{}, {}, l, u"Style1"_s, u"&nbsp;"_s}},
        {{{}, {}, l, u"Style1"_s, u"x\ny"_s}, {{}, {}, l, u"Style1"_s, u"&nbsp;"_s},
            {{}, {}, u"RIGHT"_s, u"Style2"_s, u"€ 5,00"_s}},
    };
    ASSERT_EQ(rows.size(), expected.size()) << dom.toStdString();
    // The width row: one empty cell per column, with its width.
    ASSERT_EQ(rows[0].size(), 3u) << dom.toStdString();
    EXPECT_TRUE(dom.contains(u"<td width=\"60\" height=\"0\"></td>"_s));
    EXPECT_TRUE(dom.contains(u"<td width=\"100\" height=\"0\"></td>"_s));
    for (std::size_t r = 1; r < rows.size(); ++r)
        EXPECT_EQ(rows[r], expected[r]) << "row " << r;

    EXPECT_TRUE(dom.contains(u"<title>"_s + path + u"</title>"_s)) << dom.toStdString();
    // Each class of the sheet reached the browser.
    for (const char* name : {".Style0 {", ".Style1 {", ".Style2 {"})
        EXPECT_TRUE(dom.contains(QLatin1String(name))) << name;
}

// The browser keeps its profile, crash reports and caches to itself: the
// user's home and configuration folders stay as they were.
TEST(HtmlPageInBrowser, LeavesNothingInTheHomeFolders)
{
    rememberDefaultCellStyleColours(TestEnvironment::palette());
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const char* const variables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"};
    std::vector<std::optional<QByteArray>> saved;
    for (const char* name : variables) {
        saved.push_back(
            qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        qputenv(name, QFile::encodeName(home.path()));
    }
    const QString path = home.filePath(u"LibrLst.html"_s);
    StyleRegistry registry;
    ListingTable table({60}, 1);
    table.placeBlock(0, 0, 1, 1, registry.registerStyle(DefaultCellStyle()), u"Codice");
    WriteHtmlPage(path, table, registry);

    QString dom;
    try {
        dom = HeadlessBrowser::dumpDom(path);
    } catch (const std::exception& error) {
        ADD_FAILURE() << error.what();
    }
    for (std::size_t k = 0; k < std::size(variables); ++k) {
        if (saved[k])
            qputenv(variables[k], *saved[k]);
        else
            qunsetenv(variables[k]);
    }

    EXPECT_TRUE(dom.contains(u"Codice"_s));
    QStringList left;
    QDirIterator it(home.path(),
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext())
        left << it.next();
    left.removeOne(path);
    EXPECT_TRUE(left.isEmpty()) << left.join(u'\n').toStdString();
}

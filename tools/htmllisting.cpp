// tomario_html_listing FILE [summaries]: writes the HTML listing of thirty
// books grouped by language, as the main window's grid shows them, to FILE;
// with "summaries", with the count of titles and the sum of prices in every
// group footer and in the grid footer. The picture in
// docs/ is that page in headless Chromium:
//   chromium --headless --no-sandbox --disable-gpu --window-size=1600,1000
//       --screenshot=docs/html-listing.png file://FILE
#include "listings/html/htmllisting.h"

#include "app/application.h"
#include "app/maingrid.h"
#include "cataloguegenerator.h"
#include "components/grid/bandedtableview.h"
#include "data/regionalsettings.h"
#include "examplesummaries.h"
#include "listings/html/cellstyle.h"

#include <QFileInfo>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    rememberDefaultCellStyleColours(QApplication::palette());
    CatalogueTable table(RegionalSettings::italian());
    table.open();
    CatalogueGenerator::fill(table, 30, 4);
    BandedTableView view(table);
    configureMainGrid(view);
    view.groupBy(view.layout().columnOf(Field::Lingua));
    if (argc > 2 && qstrcmp(argv[2], "summaries") == 0)
        showExampleSummaries(view);
    const QString path = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    WriteHtmlListing(path, view);
    std::printf("%s\n", qPrintable(path));
    return 0;
}

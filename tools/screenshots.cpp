// tomario_screenshots DIR: draws the program's windows over a catalogue of
// thirty books and saves them as pictures in DIR.
#include "app/application.h"
#include "app/dbcontrols.h"
#include "app/entrydialog.h"
#include "app/mainwindow.h"
#include "cataloguegenerator.h"
#include "components/grid/bandedgrid.h"
#include "components/grid/bandedtableview.h"
#include "components/grid/gridsearchbox.h"
#include "data/datamodule.h"
#include "examplesummaries.h"
#include "texts/italiantexts.h"

#include <QDir>
#include <QTimer>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

// Grabs the widget as it is currently drawn and saves it to path, with the image format taken from
// the file extension; the path is printed on its own line on stdout either way.
void save(QWidget& widget, const QString& path)
{
    widget.grab().save(path);
    std::printf("%s\n", qPrintable(path));
}

} // namespace

// A filter of two groups: Italian or English books, and a price between 10
// and 40 or a title that begins with "Il".
FilterExpression twoGroupFilter()
{
    FilterGroup languages {GroupOperator::Or, {}};
    languages.items.push_back(
        FilterCondition {Field::Lingua, FilterOperator::Equal, {u"ITALIANO"_s}});
    languages.items.push_back(
        FilterCondition {Field::Lingua, FilterOperator::Equal, {u"INGLESE"_s}});
    FilterGroup other {GroupOperator::Or, {}};
    other.items.push_back(FilterCondition {Field::Prezzo, FilterOperator::Between, {10.0, 40.0}});
    other.items.push_back(FilterCondition {Field::Titolo, FilterOperator::BeginsWith, {u"Il"_s}});
    FilterExpression filter;
    filter.root.items.push_back(languages);
    filter.root.items.push_back(other);
    return filter;
}

int main(int argc, char** argv)
{
    ApplyInterfaceTexts();
    Application app(argc, argv);
    // The argument check comes after Application is built, so a missing DIR prints the usage and
    // exits with status 2 without opening the data module.
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    TDM1::Options options;
    options.executablePath = QDir(dir).filePath(u"Tomario"_s);
    options.settings = RegionalSettings::italian();
    TDM1 dm(options);
    dm.ScadData.open();
    CatalogueGenerator::fill(dm.ScadData, 30, 4);

    TFFMAIN window(dm);
    window.resize(1280, 800);
    window.show();
    BandedTableView& view = *window.cxGrid1DBTableView1;
    // Groups the grid by language and expands every group, then collapses only the groups whose
    // text ends with INGLESE, so the picture shows expanded and collapsed groups together.
    view.groupBy(view.layout().columnOf(Field::Lingua));
    view.expandAll();
    for (int g = 0; g < view.groupCount(); ++g) {
        if (view.groupText(g).endsWith(u"INGLESE"_s))
            view.setExpanded(g, false);
    }
    // Moves the current record to row 3 so the grid shows a selected row.
    dm.ScadData.moveTo(3);
    window.cxGrid1->setFocus();
    // The entry dialog in insert mode, a book half typed.
    TFMFSCAD entry(dm.ScadData);
    // Fires 200 ms after the event loop starts, once the window is laid out and painted. The
    // nested timers count from this callback, so pictures are taken at about 400, 600 and 1000 ms,
    // in that order. The lambdas capture main's locals by reference, which stay alive while
    // app.exec runs.
    QTimer::singleShot(200, [&] {
        save(window, QDir(dir).filePath(u"main-window.png"_s));
        showExampleSummaries(view);
        // Repaints immediately so the summaries are drawn before the grab.
        window.repaint();
        save(window, QDir(dir).filePath(u"grid-summaries.png"_s));
        showExampleSummaries(view, false);
        // Ungroups before filtering so the filter picture shows a flat grid.
        view.ungroup(view.layout().columnOf(Field::Lingua));
        view.setFilter(twoGroupFilter());
        QTimer::singleShot(200, [&] {
            save(window, QDir(dir).filePath(u"grid-filter.png"_s));
            // The filter dropped, two words typed in the search box.
            view.setFilter(FilterExpression());
            window.ECerca->setFocus();
            window.ECerca->setText(u"calvino citta"_s);
        });
        // Runs 200 ms after the search text is set at the 400 ms mark, so the grid has had time to
        // update.
        QTimer::singleShot(400, [&] {
            save(window, QDir(dir).filePath(u"grid-search.png"_s));
            entry.EditMode = TFMFSCAD::emInsert;
            entry.show();
            entry.EBarcode->setText(u"978-88-452-0772-4"_s);
            entry.ETitolo->setText(u"IL NOME DELLA ROSA"_s);
            entry.EAutore->setText(u"UMBERTO ECO"_s);
            entry.ECasaEdi->setText(u"BOMPIANI"_s);
            entry.EArgomento->setText(u"ROMANZO STORICO"_s);
            entry.EDPubblica->setDate(QDate(1980, 9, 30));
            entry.ENPagine->setText(u"503"_s);
            entry.CBFormato->setCurrentIndex(0);
            entry.MENote->setNotes(u"Prima edizione nella collana.\r\nCopertina "
                                   "rigida, sovraccoperta un po' consumata."_s);
            // Focus and the partial text go to the language field last, so the caret is left
            // there.
            entry.ELingua->setFocus();
            entry.ELingua->setText(u"ITAL"_s);
        });
        QTimer::singleShot(800, [&] {
            save(entry, QDir(dir).filePath(u"entry-dialog.png"_s));
            entry.Button2Click();
            // Quitting the loop lets app.exec return and main end.
            app.quit();
        });
    });
    return app.exec();
}

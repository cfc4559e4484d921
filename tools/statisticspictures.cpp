// tomario_statistics_pictures DATAFILE PICTURE [LINGUA] [COLUMN] [WIDTHxHEIGHT]: the main
// window over the catalogue of a data file opens "Statistiche"; the grid is
// filtered to one language when one is given, the column is chosen in
// "Libri per..." when one is given (its caption), and the statistics window
// is saved as a picture at its own size or the one given, its page as
// PICTURE with ".pdf" for ".png".
#include "app/application.h"
#include "app/mainwindow.h"
#include "app/statisticswindow.h"
#include "components/grid/bandedgrid.h"
#include "components/grid/bandedtableview.h"
#include "components/grid/gridfilter.h"
#include "data/datamodule.h"
#include "listings/report/catalogreport.h"
#include "texts/italiantexts.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

int main(int argc, char** argv)
{
    ApplyInterfaceTexts();
    Application app(argc, argv);
    if (argc < 3) {
        std::fprintf(
            stderr, "usage: %s DATAFILE PICTURE [LINGUA] [COLUMN] [WIDTHxHEIGHT]\n", argv[0]);
        return 2;
    }
    const QString dataFile = QString::fromLocal8Bit(argv[1]);
    const QString picture = QString::fromLocal8Bit(argv[2]);
    const QString language = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    const QString column = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();
    const QStringList size = argc > 5 ? QString::fromLocal8Bit(argv[5]).split(u'x') : QStringList();

    TDM1::Options options;
    options.executablePath = QDir::temp().filePath(u"Tomario"_s);
    options.settings = RegionalSettings::italian();
    TDM1 dm(options);
    dm.ScadData.open();
    dm.ScadData.LoadDataFile(dataFile);
    TFFQRSTSCAD reportForm(dm.ScadData);
    TFFMAIN window(dm);
    window.setReportForm(&reportForm);
    window.resize(1280, 800);
    window.show();
    if (!language.isEmpty()) {
        BandedTableView& view = *window.cxGrid1DBTableView1;
        window.cxGrid1->filter().applyPick(
            view.layout().columnOf(Field::Lingua), {ColumnFilterPick::Kind::Value, language});
    }
    window.BBStatistiche->click();
    StatisticsWindow& statistics = *window.statisticsWindow();
    // The window's own size, whatever the screen the pictures are drawn on.
    statistics.resize(1200, 820);
    if (size.size() == 2)
        statistics.resize(size[0].toInt(), size[1].toInt());
    if (!column.isEmpty())
        statistics.CBLibriPer->setCurrentIndex(statistics.CBLibriPer->findText(column));
    QTimer::singleShot(500, [&] {
        statistics.grab().save(picture);
        std::printf("%s\n", qPrintable(picture));
        QString pdf = picture;
        pdf.replace(u".png"_s, u".pdf"_s);
        statistics.savePdf(pdf);
        std::printf("%s\n", qPrintable(pdf));
        app.quit();
    });
    return app.exec();
}

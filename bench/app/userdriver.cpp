#include "userdriver.h"

#include "app/mainwindow.h"
#include "cataloguegenerator.h"
#include "components/grid/bandedgrid.h"
#include "components/grid/bandedtableview.h"
#include "components/grid/gridgeometry.h"
#include "components/grid/gridsummaries.h"
#include "data/regionalsettings.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QTimer>
#include <QUrl>

#include <map>

using namespace Qt::Literals::StringLiterals;

namespace UserDriver {

void settle()
{
    // Two quiet turns in a row: a paint may post the next update.
    for (int quiet = 0; quiet < 2;) {
        QCoreApplication::sendPostedEvents();
        const bool busy = QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents);
        quiet = busy ? 0 : quiet + 1;
    }
}

double timed(const std::function<void()>& action)
{
    settle();
    Stopwatch watch;
    watch.start();
    action();
    settle();
    return watch.seconds();
}

void inNextLoop(std::function<void()> action)
{
    QTimer::singleShot(0, qApp, std::move(action));
}

namespace {

// Takes the browser's place for the HTML listing.
class NoBrowser : public QObject
{
    Q_OBJECT

public slots:
    void open(const QUrl&) { }
};

// The yardstick's catalogue when the benchmark runner gives one (its first
// lines hold the smaller catalogues), else our own generator's.
QByteArray catalogueBytes(int books)
{
    const QString yardstick = qEnvironmentVariable("TOMARIO_BENCH_FILE");
    QFile file(yardstick);
    if (yardstick.isEmpty() || !file.open(QIODevice::ReadOnly))
        return CatalogueGenerator::dataFile(books);
    QByteArray bytes;
    for (int line = 0; line <= books && !file.atEnd(); ++line)
        bytes += file.readLine();
    return bytes;
}

} // namespace

void writeCatalogue(const QString& path, int books)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(catalogueBytes(books)) < 0)
        qFatal("cannot write %s", qPrintable(path));
}

Session::Session(int books)
    : m_books(books)
{
    static NoBrowser noBrowser;
    QDesktopServices::setUrlHandler(u"file"_s, &noBrowser, "open");
    writeCatalogue(QDir(m_dir.path()).filePath(u"Librdata.dat"_s), books);
    TomarioProgram::Options options;
    options.executablePath = QDir(m_dir.path()).filePath(u"Tomario"_s);
    options.settings = RegionalSettings::italian();
    options.report = [](const QString& message) { qWarning("%s", qPrintable(message)); };
    // No benchmark asks the on-line catalogues; the look-up's own benchmarks
    // give the dialog one that asks a local server.
    options.lookup.enabled = false;
    m_program = std::make_unique<TomarioProgram>(std::move(options));
    if (!m_program->start())
        qFatal("the program did not start");
    window().resize(1600, 1000);
    window().show();
    QApplication::setActiveWindow(&window());
    settle();
    grid().setFocus();
    settle();
}

Session::~Session() = default;

TFFMAIN& Session::window()
{
    return *m_program->FFMAIN();
}

BandedGrid& Session::grid()
{
    return *window().cxGrid1;
}

BandedTableView& Session::view()
{
    return *window().cxGrid1DBTableView1;
}

CatalogueTable& Session::table()
{
    return m_program->DM1()->ScadData;
}

QPoint Session::headerCentre(Field field)
{
    return grid().gridGeometry().columnHeaderRect(view().layout().columnOf(field)).center()
        - QPoint(20, 0);
}

QPoint Session::filterButton(Field field)
{
    return grid().gridGeometry().filterButtonRect(view().layout().columnOf(field)).center();
}

QPoint Session::groupByBox()
{
    return {grid().viewport()->width() / 2, grid().gridGeometry().headerTop() / 2};
}

void Session::reset()
{
    BandedTableView& v = view();
    for (int c = 0; c < int(v.layout().columns().size()); ++c) {
        v.summaries().setKind(SummaryPlace::GroupFooters, c, SummaryKind::None);
        v.summaries().setKind(SummaryPlace::GridFooter, c, SummaryKind::None);
    }
    v.setGridFooterShown(false);
    v.setGroupFootersShown(true);
    while (!v.groupedColumns().empty())
        v.ungroup(v.groupedColumns().front());
    v.sortBy(-1, SortOrder::None);
    v.setFilter(FilterExpression());
    v.setSearch(QString());
    table().first();
    grid().setFocus();
    settle();
}

namespace {

std::map<int, std::unique_ptr<Session>>& sessions()
{
    static std::map<int, std::unique_ptr<Session>> made;
    return made;
}

} // namespace

void endSessions()
{
    sessions().clear();
}

Session& session(int books)
{
    std::unique_ptr<Session>& made = sessions()[books];
    if (!made)
        made = std::make_unique<Session>(books);
    return *made;
}

} // namespace UserDriver

#include "userdriver.moc"

#pragma once

// Drives the real program as its user does, for the end-to-end benchmarks:
// the main window, the entry dialog and the preview over a generated
// catalogue, offscreen, with QTest's key and mouse events. Every figure runs
// from the event until the event queue is idle and the windows repainted.

#include "app/program.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPoint>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class BandedGrid;
class BandedTableView;
class QWidget;

namespace UserDriver {

// Handles what is pending (posted events, timers that are due, paints) until
// nothing is left: the windows as the user sees them after an action.
void settle();

// Seconds from the action until the program is idle again.
double timed(const std::function<void()>& action);

// Runs an action inside the next modal loop that starts (the entry dialog,
// a message box), once that loop turns.
void inNextLoop(std::function<void()> action);

// A clock started in one place and read in another, across a modal loop.
struct Stopwatch
{
    QElapsedTimer clock;
    void start() { clock.start(); }
    double seconds() const { return double(clock.nsecsElapsed()) / 1e9; }
};

// The program started on a generated catalogue of a given size in a folder
// of its own, its main window shown at 1600 x 1000 with the focus on the
// grid. The browser the HTML listing asks for is not opened.
class Session
{
public:
    explicit Session(int books);
    ~Session();

    int books() const { return m_books; }
    TomarioProgram& program() { return *m_program; }
    TFFMAIN& window();
    BandedGrid& grid();
    BandedTableView& view();
    CatalogueTable& table();
    QString folder() const { return m_dir.path(); }

    // A point of the grid's viewport: a column's header, its filter button,
    // the group-by box.
    QPoint headerCentre(Field field);
    QPoint filterButton(Field field);
    QPoint groupByBox();

    // Back to no sorting, grouping, filter, search or footer summary, the
    // footers as at the start, the focus on the first book.
    void reset();

private:
    QTemporaryDir m_dir;
    int m_books;
    std::unique_ptr<TomarioProgram> m_program;
};

// The session of a size, made once and kept for every benchmark.
Session& session(int books);
// Ends the sessions, while the application object still exists.
void endSessions();

// Writes a generated catalogue of that size as a data file.
void writeCatalogue(const QString& path, int books);

} // namespace UserDriver

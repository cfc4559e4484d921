#pragma once

#include "components/grid/bandedgrid.h"

#include <QObject>

#include <functional>

class BandedTableView;
class QDialog;

// What the user does to a banded grid's filter: the picks of the column
// drop-downs, the custom filter dialog and the filter builder. Each edits a
// copy of the view's filter and hands it back to the view, which owns it.
class GridFilter : public QObject
{
    Q_OBJECT

public:
    explicit GridFilter(BandedGrid& grid);

    // What a pick in a column's drop-down does.
    void applyPick(int column, const ColumnFilterPick& pick);
    // The custom filter dialog of a column, or the filter builder when the
    // column's filter is more than that dialog can show.
    void editColumnFilter(int column);
    // The filter builder, on the whole filter; with a file, on the filter
    // read from it (an Error, and no builder, when it cannot be read).
    void editFilter(const QString& file = {});

    // Lets tests drive the dialogs before they run.
    void setDialogHook(std::function<void(QDialog&)> hook) { m_dialogHook = std::move(hook); }

private:
    BandedTableView& view() const { return m_grid.view(); }
    void prepare(QDialog& dialog);

    BandedGrid& m_grid;
    // The filter file last opened or saved in the filter builder, shown
    // again each time the builder opens.
    QString m_fileName;
    std::function<void(QDialog&)> m_dialogHook;
};

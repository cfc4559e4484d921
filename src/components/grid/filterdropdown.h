#pragma once

#include "components/grid/bandedgrid.h"
#include "components/grid/distinctvalues.h"

#include <QAbstractListModel>
#include <QFrame>

class QListView;

// The entries of a filter drop-down: "(All)", "(Custom...)", "(Blanks)",
// "(NonBlanks)" and the column's values, each value read only when the list
// shows it.
class FilterEntriesModel : public QAbstractListModel
{
    Q_OBJECT

public:
    static constexpr int specialEntries = 4;

    explicit FilterEntriesModel(QObject* parent = nullptr);

    void setValues(DistinctValues values);
    QString entry(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QStringList m_special;
    DistinctValues m_values;
};

// The list a column's filter button drops down.
class FilterDropDown : public QFrame
{
    Q_OBJECT

public:
    explicit FilterDropDown(QWidget* parent = nullptr);

    void open(int column, DistinctValues values, const QRect& under);
    int column() const { return m_column; }
    QListView* list() const { return m_list; }
    // The entry at a row of the list, as a pick.
    ColumnFilterPick pickAt(int row) const;

signals:
    void picked(int column, const ColumnFilterPick& pick);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pickCurrent();

    QListView* m_list;
    FilterEntriesModel* m_model;
    int m_column = -1;
};

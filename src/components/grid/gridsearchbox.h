#pragma once

#include <QLineEdit>

#include <functional>

class BandedTableView;

// The box in which the user types words to find books in a grid: each change
// of its text searches the view at once (BandedTableView::setSearch). Esc
// empties it, and in an empty box gives the focus back to the grid, as do
// Enter and the Down arrow. The first time it takes the focus it has the
// view make its search ready, so that no key waits for that.
class GridSearchBox : public QLineEdit
{
    Q_OBJECT

public:
    GridSearchBox(BandedTableView& view, QWidget* grid, QWidget* parent = nullptr);

    // How the search is made ready, in place of BandedTableView::prepareSearch
    // alone: with a progress window, for instance.
    void setPreparation(std::function<void()> preparation)
    {
        m_preparation = std::move(preparation);
    }
    // Makes the search ready now, unless it is.
    void prepare();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    BandedTableView& m_view;
    QWidget* m_grid;
    std::function<void()> m_preparation;
};

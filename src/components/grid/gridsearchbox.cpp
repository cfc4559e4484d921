#include "components/grid/gridsearchbox.h"

#include "components/grid/bandedtableview.h"

#include <QKeyEvent>

using namespace Qt::Literals::StringLiterals;

GridSearchBox::GridSearchBox(BandedTableView& view, QWidget* grid, QWidget* parent)
    : QLineEdit(parent)
    , m_view(view)
    , m_grid(grid)
{
    setObjectName(u"ECerca"_s);
    setAccessibleName(u"Cerca"_s);
    setPlaceholderText(u"Cerca in tutte le colonne (Ctrl+F)"_s);
    setClearButtonEnabled(true);
    connect(this, &QLineEdit::textChanged, &m_view, &BandedTableView::setSearch);
    // The view's search may change without the box (a test, a reload keeps
    // it): the box shows what the view searches.
    connect(&m_view, &BandedTableView::searchChanged, this, [this] {
        if (text() != m_view.searchText())
            setText(m_view.searchText());
    });
}

void GridSearchBox::prepare()
{
    if (m_view.isSearchPrepared())
        return;
    if (m_preparation)
        m_preparation();
    else
        m_view.prepareSearch();
}

void GridSearchBox::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        if (text().isEmpty())
            m_grid->setFocus(Qt::OtherFocusReason);
        else
            clear();
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        m_grid->setFocus(Qt::OtherFocusReason);
        event->accept();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void GridSearchBox::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    prepare();
}

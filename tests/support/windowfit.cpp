#include "windowfit.h"

#include <QAbstractScrollArea>
#include <QWidget>

using namespace Qt::Literals::StringLiterals;

namespace WindowFit {

namespace {

QString nameOf(const QWidget& widget)
{
    const QString own = widget.objectName().isEmpty()
        ? QString::fromLatin1(widget.metaObject()->className())
        : widget.objectName();
    const QWidget* parent = widget.parentWidget();
    return parent && !widget.isWindow() ? nameOf(*parent) + u'/' + own : own;
}

bool scrolls(const QWidget& widget)
{
    const auto* area = qobject_cast<const QAbstractScrollArea*>(widget.parentWidget());
    return area && area->viewport() == &widget;
}

void collectCut(const QWidget& parent, QStringList& cut)
{
    for (const QObject* child : parent.children()) {
        const auto* widget = qobject_cast<const QWidget*>(child);
        if (!widget || widget->isWindow() || widget->isHidden())
            continue;
        if (!parent.rect().contains(widget->geometry()))
            cut << nameOf(*widget);
        if (!scrolls(*widget))
            collectCut(*widget, cut);
    }
}

} // namespace

QStringList cutControls(const QWidget& window)
{
    QStringList cut;
    collectCut(window, cut);
    return cut;
}

} // namespace WindowFit

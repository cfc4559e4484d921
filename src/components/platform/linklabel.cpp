#include "components/platform/linklabel.h"

#include <QMouseEvent>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

LinkLabel::LinkLabel(const QString& address, QWidget* parent)
    : QLabel(address, parent)
{
    setTextFormat(Qt::PlainText);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, Qt::blue);
    setPalette(colors);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
}

QUrl LinkLabel::urlOf(const QString& address)
{
    const QString trimmed = address.trimmed();
    const bool hasScheme = trimmed.startsWith(u"http://"_s, Qt::CaseInsensitive)
        || trimmed.startsWith(u"https://"_s, Qt::CaseInsensitive);
    return QUrl(hasScheme ? trimmed : u"http://"_s + trimmed);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit activated(urlOf(text()));
}

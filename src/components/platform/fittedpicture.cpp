#include "components/platform/fittedpicture.h"

#include <QPainter>
#include <QStyle>

FittedPicture::FittedPicture(const QPixmap& picture, QWidget* parent)
    : QWidget(parent)
    , m_picture(picture)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QSize FittedPicture::sizeHint() const
{
    return m_picture.deviceIndependentSize().toSize();
}

QSize FittedPicture::minimumSizeHint() const
{
    return {0, 0};
}

QRectF FittedPicture::pictureRect() const
{
    const QSize natural = sizeHint();
    if (natural.isEmpty())
        return {};
    // At its own size it stands where a centred label would put it, on
    // whole pixels; only the width scales it down.
    if (width() >= natural.width())
        return QStyle::alignedRect(layoutDirection(), Qt::AlignCenter, natural, rect());
    const double scale = double(width()) / natural.width();
    const QSizeF scaled(width(), natural.height() * scale);
    return {QPointF(0, (height() - scaled.height()) / 2), scaled};
}

void FittedPicture::paintEvent(QPaintEvent* /*event*/)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    const QRectF target = pictureRect();
    if (target.size() == m_picture.deviceIndependentSize()) {
        painter.drawPixmap(target.topLeft(), m_picture);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, m_picture, m_picture.rect());
}

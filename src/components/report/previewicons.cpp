#include "components/report/previewicons.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

#include <cmath>
#include <numbers>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int side = 24;

// Full colours for the tools that can be used; their disabled form is made
// from them (see disabledForm).
const QColor outline(28, 52, 110);
const QColor paper(255, 255, 250);
const QColor arrow(22, 112, 214);
const QColor arrowEdge(12, 70, 150);
const QColor lens(190, 225, 255);
const QColor handle(196, 98, 24);
const QColor printerBody(64, 112, 186);
const QColor printerTop(120, 165, 225);
const QColor lamp(40, 190, 60);
const QColor gear(245, 170, 20);
const QColor folderBack(222, 160, 30);
const QColor folderFront(250, 200, 60);
const QColor folderEdge(130, 80, 10);
const QColor disk(30, 96, 200);
const QColor shutter(150, 175, 215);

// A sheet of paper with a folded corner.
void drawSheet(QPainter& p, QRectF r, const QColor& edge)
{
    QPainterPath path;
    const double fold = r.width() / 3;
    path.moveTo(r.topLeft());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.bottomRight());
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    p.setPen(QPen(edge, 1));
    p.setBrush(paper);
    p.drawPath(path);
    p.drawLine(QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold));
    p.drawLine(QPointF(r.right() - fold, r.top() + fold), QPointF(r.right(), r.top() + fold));
}

void drawMagnifier(QPainter& p)
{
    p.setPen(QPen(handle, 3.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(15.5, 15.5), QPointF(21, 21));
    p.setPen(QPen(outline, 1.8));
    p.setBrush(lens);
    p.drawEllipse(QPointF(10, 10), 7, 7);
}

void drawTriangle(QPainter& p, double tipX, double baseX)
{
    p.setPen(QPen(arrowEdge, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(arrow);
    p.drawPolygon(QPolygonF({QPointF(tipX, 12), QPointF(baseX, 5), QPointF(baseX, 19)}));
}

void drawBar(QPainter& p, double x)
{
    p.setPen(QPen(arrowEdge, 1));
    p.setBrush(arrow);
    p.drawRect(QRectF(x, 5, 2.5, 14));
}

void drawPrinter(QPainter& p)
{
    // The sheet waiting at the top.
    p.setPen(QPen(outline, 1));
    p.setBrush(paper);
    p.drawRect(QRectF(7.5, 2.5, 9, 8));
    // The body.
    QLinearGradient body(0, 9.5, 0, 17.5);
    body.setColorAt(0, printerTop);
    body.setColorAt(1, printerBody);
    p.setBrush(body);
    p.drawRoundedRect(QRectF(2.5, 9.5, 19, 8.5), 2, 2);
    // The printed sheet coming out, with lines of text.
    p.setBrush(paper);
    p.drawRect(QRectF(6.5, 14.5, 11, 7));
    p.setPen(QPen(arrow, 1));
    p.drawLine(QPointF(8.5, 17), QPointF(15.5, 17));
    p.drawLine(QPointF(8.5, 19), QPointF(13.5, 19));
    p.setPen(Qt::NoPen);
    p.setBrush(lamp);
    p.drawEllipse(QPointF(18.5, 12), 1.3, 1.3);
}

void drawGear(QPainter& p, QPointF centre)
{
    p.setPen(QPen(folderEdge, 1));
    p.setBrush(gear);
    QPolygonF teeth;
    for (int k = 0; k < 16; ++k) {
        const double radius = k % 2 == 0 ? 5.2 : 3.9;
        const double angle = k * std::numbers::pi / 8;
        teeth << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
    }
    p.drawPolygon(teeth);
    p.setBrush(paper);
    p.drawEllipse(centre, 1.5, 1.5);
}

void drawIcon(QPainter& p, PreviewIcon which)
{
    switch (which) {
    case PreviewIcon::ZoomToFit:
        drawMagnifier(p);
        drawSheet(p, QRectF(7, 5.5, 6, 8), outline);
        break;
    case PreviewIcon::Zoom100: {
        drawMagnifier(p);
        QFont font;
        font.setPixelSize(7);
        font.setBold(true);
        p.setFont(font);
        p.setPen(outline);
        p.drawText(QRectF(3, 3, 14, 14), Qt::AlignCenter, u"1:1"_s);
        break;
    }
    case PreviewIcon::ZoomToWidth:
        drawMagnifier(p);
        p.setPen(QPen(handle, 1.6));
        p.drawLine(QPointF(6, 10), QPointF(14, 10));
        p.setBrush(handle);
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF({QPointF(4.5, 10), QPointF(8, 7), QPointF(8, 13)}));
        p.drawPolygon(QPolygonF({QPointF(15.5, 10), QPointF(12, 7), QPointF(12, 13)}));
        break;
    case PreviewIcon::FirstPage:
        drawBar(p, 4.5);
        drawTriangle(p, 8.5, 18.5);
        break;
    case PreviewIcon::PreviousPage:
        drawTriangle(p, 7, 16);
        break;
    case PreviewIcon::NextPage:
        drawTriangle(p, 17, 8);
        break;
    case PreviewIcon::LastPage:
        drawTriangle(p, 15.5, 5.5);
        drawBar(p, 17);
        break;
    case PreviewIcon::PrinterSetup:
        drawPrinter(p);
        drawGear(p, QPointF(17.5, 17.5));
        break;
    case PreviewIcon::Print:
        drawPrinter(p);
        break;
    case PreviewIcon::Save:
        p.setPen(QPen(outline, 1));
        p.setBrush(disk);
        p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 1.5, 1.5);
        p.setBrush(paper);
        p.drawRect(QRectF(6.5, 3.5, 11, 7));
        p.setPen(QPen(arrow, 1));
        p.drawLine(QPointF(8.5, 6), QPointF(15.5, 6));
        p.setPen(QPen(outline, 1));
        p.setBrush(shutter);
        p.drawRect(QRectF(7.5, 13.5, 9, 7));
        p.setBrush(outline);
        p.drawRect(QRectF(13, 15, 2, 4));
        break;
    case PreviewIcon::Load:
        p.setPen(QPen(folderEdge, 1));
        p.setBrush(folderBack);
        p.drawPolygon(QPolygonF({QPointF(2.5, 6.5), QPointF(9, 6.5), QPointF(11, 8.5),
            QPointF(20.5, 8.5), QPointF(20.5, 19.5), QPointF(2.5, 19.5)}));
        drawSheet(p, QRectF(6.5, 4.5, 10, 10), outline);
        p.setPen(QPen(folderEdge, 1));
        p.setBrush(folderFront);
        p.drawPolygon(QPolygonF(
            {QPointF(2.5, 19.5), QPointF(5.5, 11.5), QPointF(22.5, 11.5), QPointF(20.5, 19.5)}));
        break;
    }
}

QPixmap normalForm(PreviewIcon which, int scale)
{
    QPixmap pixmap(side * scale, side * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    drawIcon(painter, which);
    painter.end();
    return pixmap;
}

// A tool that cannot be used shows its picture without colour, lightened and
// mostly transparent, so that it recedes into the tool bar on any face.
QPixmap disabledForm(const QPixmap& normal)
{
    QImage image = normal.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            const int grey = 110 + qGray(pixel) * 120 / 255;
            line[x] = qRgba(grey, grey, grey, qAlpha(pixel) * 45 / 100);
        }
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(normal.devicePixelRatio());
    return pixmap;
}

} // namespace

QIcon previewIcon(PreviewIcon which)
{
    QIcon icon;
    for (const int scale : {1, 2}) {
        const QPixmap normal = normalForm(which, scale);
        icon.addPixmap(normal, QIcon::Normal);
        icon.addPixmap(disabledForm(normal), QIcon::Disabled);
    }
    return icon;
}

#pragma once

#include <QPixmap>
#include <QWidget>

// A picture centred in its widget at its own size while the widget is wide
// enough for it, drawn as a centred label draws it; in a narrower widget it is
// scaled down to the widget's width, keeping its proportions, so that it shows
// whole instead of cut at both sides. Only the width scales it. It asks for
// its own size but can be made as narrow as its layout needs.
class FittedPicture : public QWidget
{
    Q_OBJECT

public:
    explicit FittedPicture(const QPixmap& picture, QWidget* parent = nullptr);

    // Where the picture is drawn, in the widget's coordinates.
    QRectF pictureRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
};

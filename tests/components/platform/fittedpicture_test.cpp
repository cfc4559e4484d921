#include "components/platform/fittedpicture.h"
#include "testenvironment.h"

#include <QLabel>
#include <QPainter>
#include <QTest>

class FittedPictureTest : public QObject
{
    Q_OBJECT

private:
    static constexpr QRgb face = 0xff336699;

    // A picture 100 x 20, green inside a red frame (10 wide at the sides),
    // every pixel of it told from the widget's face.
    static QPixmap framedPicture()
    {
        QPixmap picture(100, 20);
        picture.fill(Qt::red);
        QPainter painter(&picture);
        painter.fillRect(QRect(10, 5, 80, 10), Qt::green);
        return picture;
    }

    template<class Widget>
    static QImage drawn(Widget& widget, QSize size)
    {
        widget.resize(size);
        QPalette colors = widget.palette();
        colors.setColor(QPalette::Window, QColor::fromRgb(face));
        widget.setPalette(colors);
        widget.setAutoFillBackground(true);
        return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // The smallest rectangle that holds every pixel other than the face.
    static QRect coveredRect(const QImage& image)
    {
        QRect covered;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) != face)
                    covered |= QRect(x, y, 1, 1);
            }
        }
        return covered;
    }

private slots:
    void initTestCase() { TestEnvironment::pin(); }

    // Wide enough, the picture is drawn pixel for pixel as a centred label
    // draws it, also where the widget is a pixel lower than the picture.
    void atItsOwnWidthItIsDrawnAsACentredLabelDrawsIt_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("its own size") << QSize(100, 20);
        QTest::newRow("wider and a pixel lower") << QSize(138, 19);
        QTest::newRow("wider and higher") << QSize(161, 47);
    }

    void atItsOwnWidthItIsDrawnAsACentredLabelDrawsIt()
    {
        QFETCH(QSize, size);
        FittedPicture picture(framedPicture());
        QLabel label;
        label.setPixmap(framedPicture());
        label.setAlignment(Qt::AlignCenter);
        QCOMPARE(drawn(picture, size), drawn(label, size));
        QCOMPARE(picture.pictureRect().size(), QSizeF(100, 20));
    }

    // Narrower, it is scaled to the width, keeps its proportions and is
    // centred in height: whole, from the left edge to the right one.
    void narrowerItIsScaledDownWhole_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("covered");
        QTest::newRow("half as wide") << QSize(50, 40) << QRect(0, 15, 50, 10);
        QTest::newRow("a fifth, as high") << QSize(20, 20) << QRect(0, 8, 20, 4);
        QTest::newRow("a pixel narrower") << QSize(99, 30) << QRect(0, 5, 99, 20);
    }

    void narrowerItIsScaledDownWhole()
    {
        QFETCH(QSize, size);
        QFETCH(QRect, covered);
        FittedPicture picture(framedPicture());
        const QImage image = drawn(picture, size);
        QCOMPARE(coveredRect(image), covered);
        QCOMPARE(picture.pictureRect().width(), double(size.width()));
        QCOMPARE(picture.pictureRect().height(), size.width() / 5.0);
        // The frame still shows at both ends: nothing is cut off.
        const int middle = covered.center().y();
        for (const int x : {covered.left(), covered.right()}) {
            const QRgb pixel = image.pixel(x, middle);
            QVERIFY2(qRed(pixel) > qGreen(pixel), qPrintable(QString::number(x)));
        }
    }

    void asksForItsOwnSizeAndGivesUpWidth()
    {
        FittedPicture picture(framedPicture());
        QCOMPARE(picture.sizeHint(), QSize(100, 20));
        QCOMPARE(picture.minimumSizeHint().width(), 0);
    }
};

QTEST_MAIN(FittedPictureTest)
#include "fittedpicture_test.moc"

#include "components/platform/busyprogress.h"
#include "testenvironment.h"

#include <QApplication>
#include <QPointer>
#include <QProgressBar>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class BusyProgressTest : public QObject
{
    Q_OBJECT

private:
    static bool busyCursor()
    {
        const QCursor* cursor = QApplication::overrideCursor();
        return cursor && cursor->shape() == Qt::WaitCursor;
    }

private slots:
    void initTestCase() { TestEnvironment::pin(); }

    void quickWorkShowsNothing()
    {
        QWidget parent;
        parent.setWindowTitle(u"Tomario"_s);
        {
            BusyProgress progress(u"Lavoro..."_s, &parent);
            for (int percent = 0; percent <= 100; ++percent)
                progress.setPercent(percent);
            QVERIFY(!progress.window());
            QVERIFY(!busyCursor());
        }
        QVERIFY(!QApplication::overrideCursor());
    }

    // Past half a second: the busy cursor and a window with the percentage,
    // captioned as the parent; both gone when the work ends.
    void longWorkShowsItsPercentage()
    {
        QWidget parent;
        parent.setWindowTitle(u"Tomario"_s);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        {
            BusyProgress progress(u"Lavoro..."_s, &parent);
            progress.setPercent(10);
            QTest::qSleep(BusyProgress::delayMs + 100);
            progress.setPercent(40);
            QVERIFY(progress.window());
            QVERIFY(progress.window()->isVisible());
            QCOMPARE(progress.window()->windowTitle(), u"Tomario"_s);
            QCOMPARE(progress.window()->findChild<QProgressBar*>()->value(), 40);
            QVERIFY(busyCursor());
        }
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Paused for a message box, the window and the busy cursor go away; work
    // that goes on past the delay shows them again.
    void pausedForABoxAndShownAgain()
    {
        BusyProgress progress(u"Lavoro..."_s, nullptr, u"Tomario"_s, 0);
        progress.setPercent(10);
        QVERIFY(progress.window());
        QVERIFY(busyCursor());
        QPointer<QWidget> first = progress.window();
        progress.pause();
        QVERIFY(!progress.window());
        QVERIFY(!first);
        QVERIFY(!QApplication::overrideCursor());
        progress.setPercent(20);
        QVERIFY(progress.window());
        QVERIFY(progress.window()->isVisible());
        QCOMPARE(progress.window()->findChild<QProgressBar*>()->value(), 20);
        QVERIFY(busyCursor());
    }
};

QTEST_MAIN(BusyProgressTest)

#include "busyprogress_test.moc"

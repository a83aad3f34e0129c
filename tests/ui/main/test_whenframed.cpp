/*
 * Checks that a step armed on WhenFramed waits until the window is shown, then runs one time per
 * arming.
 */
#include "ui/main/FramedWindow.h"
#include "ui/main/WhenFramed.h"

#include <QTest>
#include <QWidget>

class TestWhenFramed final : public QObject
{
    Q_OBJECT

private slots:
    void runsOnceAfterTheFrameIsKnown();
    void waitsWhileHidden();
};

void TestWhenFramed::runsOnceAfterTheFrameIsKnown()
{
    QWidget window;
    FramedWindow outer(window);
    WhenFramed framed(window, outer);
    QMargins seen;
    int runs = 0;
    framed.arm([&] {
        ++runs;
        // Reading the frame inside the step proves it was already known when the step ran.
        seen = outer.frame();
    });
    window.resize(200, 100);
    window.move(40, 50);
    QCOMPARE(runs, 0);

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Keeps the event loop running until the count arrives, as the report may come after exposure.
    QTRY_COMPARE(runs, 1);
    QVERIFY(!seen.isNull());

    // Later moves and sizes run nothing more.
    window.move(60, 70);
    window.resize(220, 120);
    // Gives pending events time to arrive, so an unwanted second run would show in the count.
    QTest::qWait(50);
    QCOMPARE(runs, 1);

    // A step armed again runs at the next report of the framed window.
    framed.arm([&] { ++runs; });
    window.move(80, 90);
    QTRY_COMPARE(runs, 2);
}

void TestWhenFramed::waitsWhileHidden()
{
    QWidget window;
    FramedWindow outer(window);
    WhenFramed framed(window, outer);
    int runs = 0;
    framed.arm([&] { ++runs; });
    window.resize(200, 100);
    window.move(40, 50);
    window.setWindowTitle(QStringLiteral("never shown"));
    QTest::qWait(50);
    QCOMPARE(runs, 0);
}

QTEST_MAIN(TestWhenFramed)
#include "test_whenframed.moc"

// The window manager's word on a window, read from the X server: the frame it states in
// _NET_FRAME_EXTENTS (set here as a window manager sets it); and the time a startup id carries.
#include "platform/display/WindowActivation.h"
#include "platform/display/WindowFrame.h"
#include "platform/display/XConnection.h"

#include <QTest>
#include <QWidget>

class TestWindowFrame final : public QObject
{
    Q_OBJECT

private slots:
    void statedFrame();
    void startupIdTime_data();
    void startupIdTime();
};

namespace {

void setFrameExtents(const QWidget &window, const QList<uint32_t> &leftRightTopBottom)
{
    xcb_connection_t *connection = ApplicationConnection();
    const xcb_atom_t atom = InternAtom(connection, "_NET_FRAME_EXTENTS");
    QVERIFY(atom != XCB_ATOM_NONE);
    xcb_change_property(connection,
                        XCB_PROP_MODE_REPLACE,
                        static_cast<xcb_window_t>(window.winId()),
                        atom,
                        XCB_ATOM_CARDINAL,
                        32,
                        static_cast<uint32_t>(leftRightTopBottom.size()),
                        leftRightTopBottom.constData());
    xcb_flush(connection);
}

} // namespace

void TestWindowFrame::statedFrame()
{
    QWidget window;
    window.resize(200, 100);
    // No native window yet, and then none stated: no frame.
    QCOMPARE(WindowManagerFrame(window), std::nullopt);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(WindowManagerFrame(window), std::nullopt);

    // The property lists left, right, top and bottom.
    setFrameExtents(window, {1, 2, 29, 4});
    QCOMPARE(WindowManagerFrame(window), QMargins(1, 29, 2, 4));
    // A property of the wrong length states nothing.
    setFrameExtents(window, {1, 2});
    QCOMPARE(WindowManagerFrame(window), std::nullopt);
}

void TestWindowFrame::startupIdTime_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<uint>("time");
    QTest::newRow("Plasma on X11") << "host;1797700648;43809;22499_TIME2569076" << 2569076u;
    QTest::newRow("GTK") << "gnome-shell/Clocks/2046-1-host_TIME4242" << 4242u;
    QTest::newRow("the last _TIME counts") << "a_TIME1-b_TIME77" << 77u;
    QTest::newRow("KWin on Wayland") << "kwin-1" << 0u;
    QTest::newRow("no digits") << "host_TIME" << 0u;
    QTest::newRow("not a number") << "host_TIME12x" << 0u;
    QTest::newRow("empty") << "" << 0u;
}

void TestWindowFrame::startupIdTime()
{
    QFETCH(QString, id);
    QFETCH(uint, time);
    QCOMPARE(StartupIdTime(id), time);
}

QTEST_MAIN(TestWindowFrame)
#include "test_windowframe.moc"

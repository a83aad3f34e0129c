/*
 * Table-driven checks of how a window is assigned to a monitor and then fitted into its work area.
 * WorkAreaFor gets a window rectangle and the monitor list and must answer with one work area;
 * WndPlace gets a Placeable and an area and changes the window through its setters. QtTest runs
 * each test function once per row of the matching _data function. FakeWindow stands in for a real
 * window and enforces a minimum size, so the final rectangle is what the window accepted, not
 * merely what was requested.
 */
#include "placement/Placement.h"

#include <QTest>

#include <algorithm>

Q_DECLARE_METATYPE(PlaceRect)

namespace {

// A window with size limits, as the placement sees it.
class FakeWindow final : public Placeable
{
public:
    FakeWindow(PlaceRect r, int minW, int minH)
        : m_left(r.left)
        , m_top(r.top)
        , m_width(r.width())
        , m_height(r.height())
        , m_minW(minW)
        , m_minH(minH)
    {}
    std::int32_t left() const override { return m_left; }
    std::int32_t top() const override { return m_top; }
    std::int32_t width() const override { return m_width; }
    std::int32_t height() const override { return m_height; }
    void setLeft(std::int32_t v) override { m_left = v; }
    void setTop(std::int32_t v) override { m_top = v; }
    // A request below the minimum is raised to it, so the width afterwards can exceed what the
    // caller asked for.
    void setWidth(std::int32_t v) override { m_width = std::max(v, m_minW); }
    void setHeight(std::int32_t v) override { m_height = std::max(v, m_minH); }
    PlaceRect rect() const { return {m_left, m_top, m_left + m_width, m_top + m_height}; }

private:
    std::int32_t m_left, m_top, m_width, m_height, m_minW, m_minH;
};

PlaceRect R(int l, int t, int r, int b)
{
    return {l, t, r, b};
}

// Two monitors side by side, the left one at negative coordinates, each with a panel.
const std::vector<MonitorArea> Pair{
    {R(0, 0, 1920, 1080), R(0, 0, 1920, 1040)},
    {R(-1280, 0, 0, 1024), R(-1280, 30, 0, 1024)},
};

} // namespace

class TestPlacement final : public QObject
{
    Q_OBJECT

private slots:
    void workArea_data();
    void workArea();
    void wndPlace_data();
    void wndPlace();
};

void TestPlacement::workArea_data()
{
    QTest::addColumn<PlaceRect>("window");
    QTest::addColumn<PlaceRect>("expected");

    QTest::newRow("inside the primary") << R(20, 20, 246, 317) << Pair[0].workArea;
    QTest::newRow("inside the left one") << R(-500, 100, -274, 397) << Pair[1].workArea;
    QTest::newRow("more on the left one") << R(-150, 100, 76, 397) << Pair[1].workArea;
    QTest::newRow("more on the primary") << R(-76, 100, 150, 397) << Pair[0].workArea;
    // 113 columns lie on each monitor at equal height, so the overlaps tie and list order decides:
    // the primary comes first in Pair.
    QTest::newRow("exactly half wins for the first") << R(-113, 0, 113, 297) << Pair[0].workArea;
    QTest::newRow("far right: nearest") << R(5000, 20, 5226, 317) << Pair[0].workArea;
    QTest::newRow("far left: nearest") << R(-9000, 20, -8774, 317) << Pair[1].workArea;
    // The left monitor ends 976 above the window. The primary ends only 920 above it but lies 574
    // to the side, so the vertical gap alone would pick the wrong one.
    QTest::newRow("below the left one") << R(-800, 2000, -574, 2297) << Pair[1].workArea;
}

void TestPlacement::workArea()
{
    QFETCH(PlaceRect, window);
    QFETCH(PlaceRect, expected);
    QCOMPARE(WorkAreaFor(window, Pair), expected);
}

void TestPlacement::wndPlace_data()
{
    QTest::addColumn<PlaceRect>("window");
    QTest::addColumn<PlaceRect>("workArea");
    QTest::addColumn<PlaceRect>("expected");

    const PlaceRect area = R(0, 40, 1920, 1080); // a panel along the top
    QTest::newRow("inside stays") << R(20, 60, 246, 357) << area << R(20, 60, 246, 357);
    QTest::newRow("first run under a top panel")
        << R(20, 20, 246, 317) << area << R(20, 40, 246, 337);
    QTest::newRow("far left") << R(-5000, 60, -4774, 357) << area << R(0, 60, 226, 357);
    // The size is kept and the right edge is aligned: 1920 - 226 = 1694.
    QTest::newRow("far right") << R(5000, 60, 5226, 357) << area << R(1694, 60, 1920, 357);
    QTest::newRow("below") << R(20, 2000, 246, 2297) << area << R(20, 783, 246, 1080);
    QTest::newRow("corner") << R(4000, -900, 4226, -603) << area << R(1694, 40, 1920, 337);
    QTest::newRow("exactly as wide moves to the left edge")
        << R(10, 60, 1930, 357) << area << R(0, 60, 1920, 357);
    QTest::newRow("wider shrinks") << R(10, 60, 3000, 357) << area << R(0, 60, 1920, 357);
    // The area is 40 by 30, but the window refuses to go below 154 by 71. It starts at the area's
    // top left corner and overhangs to 254, 171.
    QTest::newRow("area smaller than the compact size")
        << R(500, 500, 726, 797) << R(100, 100, 140, 130) << R(100, 100, 254, 171);
    QTest::newRow("negative area")
        << R(0, 0, 226, 297) << R(-1280, 30, 0, 1024) << R(-226, 30, 0, 327);
}

void TestPlacement::wndPlace()
{
    QFETCH(PlaceRect, window);
    QFETCH(PlaceRect, workArea);
    QFETCH(PlaceRect, expected);
    FakeWindow w(window, 154, 71);
    WndPlace(w, workArea);
    QCOMPARE(w.rect(), expected);
}

QTEST_GUILESS_MAIN(TestPlacement)
#include "test_placement.moc"

/*
 * Checks when the application's icon is read and installed, relative to the windows the program
 * shows. Each test gives ProgramIcon a main window and a counting loader, then shows windows that
 * record whether the icon was there. If the main window shows first, the icon waits until its
 * first frame is painted; if another window shows first, the icon is in place by its show event.
 */
#include "platform/display/ProgramIcon.h"

#include <QApplication>
#include <QDialog>
#include <QPixmap>
#include <QTest>

namespace {

// A window that notes whether the application had an icon when it painted or showed.
template<typename Base>
class Noting : public Base
{
public:
    bool iconAtFirstPaint = false;
    bool iconAtShow = false;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // Only the first paint is recorded, as later ones may well find the icon installed.
        if (paints++ == 0)
            iconAtFirstPaint = !QApplication::windowIcon().isNull();
        Base::paintEvent(event);
    }
    void showEvent(QShowEvent *event) override
    {
        iconAtShow = !QApplication::windowIcon().isNull();
        Base::showEvent(event);
    }
};

} // namespace

class TestProgramIcon final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void comesAfterTheMainWindowsFirstFrame();
    void comesBeforeAWindowThatShowsFirst();

private:
    // The icon the program would read, counting the reads.
    std::function<QIcon()> load();

    int m_loads = 0;
};

void TestProgramIcon::init()
{
    // The application's icon outlives a test, so one left by an earlier test would make the next
    // see it too soon.
    QApplication::setWindowIcon(QIcon());
    m_loads = 0;
}

std::function<QIcon()> TestProgramIcon::load()
{
    return [this] {
        ++m_loads;
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::darkCyan);
        return QIcon(pixmap);
    };
}

void TestProgramIcon::comesAfterTheMainWindowsFirstFrame()
{
    Noting<QWidget> main;
    QWidget child(&main);
    ProgramIcon icon(main, load());
    main.show();
    // Showing the window and its children reads nothing.
    QVERIFY(!icon.installed());
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QTRY_VERIFY(icon.installed());
    // Without a paint, iconAtFirstPaint would still be false and the next check would prove
    // nothing.
    QVERIFY(main.paints > 0);
    QVERIFY(!main.iconAtFirstPaint);
    QVERIFY(!QApplication::windowIcon().isNull());
    QVERIFY(!main.windowIcon().isNull());

    // Later frames and windows read it no more.
    main.update();
    Noting<QDialog> later;
    later.show();
    QVERIFY(QTest::qWaitForWindowExposed(&later));
    QVERIFY(later.iconAtShow);
    QCOMPARE(m_loads, 1);
}

void TestProgramIcon::comesBeforeAWindowThatShowsFirst()
{
    Noting<QWidget> main;
    ProgramIcon icon(main, load());
    {
        Noting<QDialog> message;
        message.show();
        QVERIFY(message.iconAtShow);
        QVERIFY(!message.windowIcon().isNull());
    }
    QVERIFY(icon.installed());
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QVERIFY(main.iconAtFirstPaint);
    QCOMPARE(m_loads, 1);
}

QTEST_MAIN(TestProgramIcon)
#include "test_programicon.moc"

#include "platform/display/WindowPictures.h"
#include "platform/display/XcbWindowPictures.h"
#include "ui/main/DigitLabel.h"

#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <memory>

// Runs on the X11 platform under a private X server; at depth 24 the server keeps the pictures,
// at other depths the store declines and the label paints for itself.

namespace {

int screenDepth()
{
    return QGuiApplication::primaryScreen()->depth();
}

bool serverKeepsPictures()
{
    return screenDepth() == 24;
}

// What the screen shows in a widget's rectangle.
QImage onScreen(const QWidget &w)
{
    const QPoint at = w.mapToGlobal(QPoint(0, 0));
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, at.x(), at.y(), w.width(), w.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Whether the screen shows a picture: exactly at depth 24; at lower depths, where Qt blends the
// edges of the glyphs at the screen's own depth, to within that depth's steps.
bool shows(const QImage &screen, const QImage &picture)
{
    const QImage want = picture.convertToFormat(QImage::Format_RGB32);
    if (screenDepth() >= 24 || screen.size() != want.size())
        return screen == want;
    for (int y = 0; y < want.height(); ++y) {
        for (int x = 0; x < want.width(); ++x) {
            const QRgb a = screen.pixel(x, y);
            const QRgb b = want.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > 40 || std::abs(qGreen(a) - qGreen(b)) > 40
                || std::abs(qBlue(a) - qBlue(b)) > 40)
                return false;
        }
    }
    return true;
}

QImage stripes(const QSize &size, const QColor &a, const QColor &b)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(a);
    QPainter p(&image);
    for (int x = 0; x < size.width(); x += 6)
        p.fillRect(x, 0, 3, size.height(), b);
    return image;
}

// A native window that Qt leaves unpainted, and the picture store that draws into it.
struct Canvas
{
    std::unique_ptr<WindowPictures> pictures = MakeWindowPictures();
    QWidget widget;
    Canvas()
    {
        widget.setAttribute(Qt::WA_NativeWindow);
        widget.setAttribute(Qt::WA_NoSystemBackground);
        widget.setAttribute(Qt::WA_OpaquePaintEvent);
        widget.setGeometry(40, 40, 60, 50);
        widget.show();
    }
    bool ready() { return pictures && QTest::qWaitForWindowExposed(&widget); }
    bool show(const QString &key, const std::function<QImage()> &render)
    {
        return pictures->show(widget.winId(), key, render);
    }
};

// A renderer that counts its calls.
struct Renders
{
    int count = 0;
    std::function<QImage()> of(const QImage &image)
    {
        return [this, image] {
            ++count;
            return image;
        };
    }
};

} // namespace

class TestWindowPictures final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void showsEachPictureSentOnce();
    void declinesWhatItCannotShow();
    void laterRefusalIsNotKept();
    void clearAndTheLimitForget();
    void labelDigitsReachTheScreen();
    void labelRepaintsWhenUncovered();
};

void TestWindowPictures::init()
{
    // Every request's answer is taken by the store; an X error in the log is a fault.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("XCB error")));
}

void TestWindowPictures::showsEachPictureSentOnce()
{
    Canvas canvas;
    QVERIFY(canvas.ready());
    const QImage a = stripes(canvas.widget.size(), Qt::white, Qt::darkBlue);
    const QImage b = stripes(canvas.widget.size(), Qt::yellow, Qt::darkRed);
    Renders renders;

    QCOMPARE(canvas.show(QStringLiteral("a"), renders.of(a)), serverKeepsPictures());
    if (!serverKeepsPictures()) {
        // Declined before anything was rendered or sent.
        QCOMPARE(renders.count, 0);
        return;
    }
    QCOMPARE(onScreen(canvas.widget), a);
    QVERIFY(canvas.show(QStringLiteral("b"), renders.of(b)));
    QCOMPARE(onScreen(canvas.widget), b);
    QVERIFY(canvas.show(QStringLiteral("a"), renders.of(b)));
    QCOMPARE(onScreen(canvas.widget), a);
    QCOMPARE(renders.count, 2);
}

void TestWindowPictures::declinesWhatItCannotShow()
{
    if (!serverKeepsPictures())
        QSKIP("the server's depth is declined as a whole");
    Canvas canvas;
    QVERIFY(canvas.ready());
    const QImage good = stripes(canvas.widget.size(), Qt::white, Qt::black);
    Renders renders;

    QVERIFY(!canvas.pictures->show(0, QStringLiteral("none"), renders.of(good)));
    // A window that does not exist: declined, and its error stays out of the log.
    QVERIFY(!canvas.pictures->show(0x1fffff0, QStringLiteral("gone"), renders.of(good)));
    QVERIFY(!canvas.show(QStringLiteral("null"), renders.of(QImage())));
    // Larger than one request may carry.
    const QImage huge(5000, 5000, QImage::Format_RGB32);
    QVERIFY(!canvas.show(QStringLiteral("huge"), renders.of(huge)));

    // None of that spoils the store for a good picture.
    QVERIFY(canvas.show(QStringLiteral("good"), renders.of(good)));
    QCOMPARE(onScreen(canvas.widget), good);
}

void TestWindowPictures::laterRefusalIsNotKept()
{
    if (!serverKeepsPictures())
        QSKIP("the server's depth is declined as a whole");
    const std::unique_ptr<WindowPictures> pictures = MakeWindowPictures();
    QVERIFY(pictures);
    QWindow window;
    window.resize(60, 50);
    window.create();
    const WId id = window.winId();
    const QImage image = stripes(window.size(), Qt::white, Qt::black);
    Renders renders;
    QVERIFY(pictures->show(id, QStringLiteral("a"), renders.of(image)));
    QVERIFY(pictures->show(id, QStringLiteral("b"), renders.of(image)));

    // The server refuses the next picture once the window is gone, however many it took before;
    // the refused one is not kept, so asking again is another refusal, not a copy of nothing.
    window.destroy();
    QVERIFY(!pictures->show(id, QStringLiteral("c"), renders.of(image)));
    QVERIFY(!pictures->show(id, QStringLiteral("c"), renders.of(image)));
    QCOMPARE(renders.count, 4);
}

void TestWindowPictures::clearAndTheLimitForget()
{
    if (!serverKeepsPictures())
        QSKIP("the server's depth is declined as a whole");
    Canvas canvas;
    QVERIFY(canvas.ready());
    const QImage image = stripes(QSize(8, 8), Qt::white, Qt::black);
    Renders renders;

    QVERIFY(canvas.show(QStringLiteral("0"), renders.of(image)));
    canvas.pictures->clear();
    QVERIFY(canvas.show(QStringLiteral("0"), renders.of(image)));
    QCOMPARE(renders.count, 2);

    // Up to the limit every picture is kept; one more and the store starts over.
    for (int i = 1; i < XcbWindowPictures::MaxPictures; ++i)
        QVERIFY(canvas.show(QString::number(i), renders.of(image)));
    QVERIFY(canvas.show(QStringLiteral("0"), renders.of(image)));
    QCOMPARE(renders.count, XcbWindowPictures::MaxPictures + 1);
    QVERIFY(canvas.show(QStringLiteral("extra"), renders.of(image)));
    QVERIFY(canvas.show(QStringLiteral("0"), renders.of(image)));
    QCOMPARE(renders.count, XcbWindowPictures::MaxPictures + 3);
}

void TestWindowPictures::labelDigitsReachTheScreen()
{
    QWidget window;
    window.setGeometry(20, 20, 120, 60);
    auto *label = new DigitLabel(QStringLiteral("23"), MakeWindowPictures(), &window);
    label->setGeometry(10, 10, 43, 40);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(38);
    label->setFont(font);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    for (const char *text : {"23", "7", "59", "7"}) {
        label->setText(QString::fromLatin1(text));
        // Painted inside setText: the screen shows it without the event loop running.
        QVERIFY(shows(onScreen(*label), label->picture(label->text())));
    }
    QCOMPARE(label->usesStoredPictures(), serverKeepsPictures());
}

void TestWindowPictures::labelRepaintsWhenUncovered()
{
    QWidget window;
    window.setGeometry(20, 20, 120, 60);
    auto *label = new DigitLabel(QStringLiteral("42"), MakeWindowPictures(), &window);
    label->setGeometry(10, 10, 43, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage expected = label->picture(QStringLiteral("42"));
    QTRY_VERIFY(shows(onScreen(*label), expected));

    QWidget cover;
    cover.setAttribute(Qt::WA_NativeWindow);
    cover.setGeometry(0, 0, 200, 120);
    cover.setPalette(QPalette(Qt::red));
    cover.setAutoFillBackground(true);
    cover.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cover));
    QTRY_VERIFY(!shows(onScreen(*label), expected));
    cover.hide();
    QTRY_VERIFY(shows(onScreen(*label), expected));
}

QTEST_MAIN(TestWindowPictures)
#include "test_windowpictures.moc"

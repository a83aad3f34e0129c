#include "platform/display/WindowPictures.h"
#include "platform/display/XConnection.h"
#include "platform/display/XcbWindowPictures.h"
#include "ui/main/DigitLabel.h"

#include <QAbstractNativeEventFilter>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <utility>

// Runs on the X11 platform under a private X server; at depth 24 the server keeps the pictures,
// at other depths the store declines and the label paints for itself.

namespace {

// How often the program waited for an answer of the X server: libxcb waits for answers in these
// three functions only, and this program's own stand in for them (the test exports them, so that
// they also take the calls from inside libxcb: each xcb_..._reply waits in xcb_wait_for_reply).
std::atomic<int> waits{0};

template<typename F>
F libxcbs(const char *name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

void *xcb_wait_for_reply(xcb_connection_t *c, unsigned int request, xcb_generic_error_t **e)
{
    static const auto wait = libxcbs<decltype(&xcb_wait_for_reply)>("xcb_wait_for_reply");
    ++waits;
    return wait(c, request, e);
}

void *xcb_wait_for_reply64(xcb_connection_t *c, uint64_t request, xcb_generic_error_t **e)
{
    static const auto wait = libxcbs<decltype(&xcb_wait_for_reply64)>("xcb_wait_for_reply64");
    ++waits;
    return wait(c, request, e);
}

xcb_generic_error_t *xcb_request_check(xcb_connection_t *c, xcb_void_cookie_t cookie)
{
    static const auto check = libxcbs<decltype(&xcb_request_check)>("xcb_request_check");
    ++waits;
    return check(c, cookie);
}

} // extern "C"

namespace {

// What the X server sent the application, as Qt hands it out. Installed before any picture
// store, so that it sees last what Qt hands to native event filters: the errors that nobody took.
// (Qt logs those as debug messages only, so the log alone does not show them.)
class ServerAnswers final : public QAbstractNativeEventFilter
{
public:
    ServerAnswers()
        : m_connection(ApplicationConnection())
        , m_window(xcb_generate_id(m_connection))
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        xcb_create_window(m_connection,
                          XCB_COPY_FROM_PARENT,
                          m_window,
                          screen->root,
                          0,
                          0,
                          1,
                          1,
                          0,
                          XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT,
                          0,
                          nullptr);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    // Waits until Qt has handled everything that the server sent in answer to the requests made
    // so far, errors included: a message that the program sends itself through the server comes
    // after all of it.
    bool settle()
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = m_window;
        message.type = XCB_ATOM_INTEGER;
        message.data.data32[0] = ++m_sent;
        xcb_send_event(m_connection,
                       0,
                       m_window,
                       XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char *>(&message));
        xcb_flush(m_connection);
        return QTest::qWaitFor([this] { return m_received == m_sent; });
    }

    // The errors nobody took since the last call.
    int takeStrayErrors() { return std::exchange(m_strayErrors, 0); }

    bool nativeEventFilter(const QByteArray &, void *message, qintptr *) override
    {
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if (event->response_type == 0) {
            ++m_strayErrors;
            return false;
        }
        const auto *client = static_cast<const xcb_client_message_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE || client->window != m_window)
            return false;
        m_received = client->data.data32[0];
        return true;
    }

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_window;
    std::uint32_t m_sent = 0;
    std::uint32_t m_received = 0;
    int m_strayErrors = 0;
};

ServerAnswers &server()
{
    static ServerAnswers answers;
    return answers;
}

bool settle()
{
    return server().settle();
}

// Gives the number that the application's connection hands out next to a pixmap of the test's,
// so that the server refuses the next pixmap the program makes (libxcb hands numbers out in
// order). The test frees it with freeTaken.
xcb_pixmap_t takeNextNumber()
{
    xcb_connection_t *c = ApplicationConnection();
    const xcb_setup_t *setup = xcb_get_setup(c);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(setup).data;
    const std::uint32_t step = setup->resource_id_mask & (~setup->resource_id_mask + 1);
    const xcb_pixmap_t next = xcb_generate_id(c) + step;
    xcb_create_pixmap(c, screen->root_depth, next, screen->root, 1, 1);
    xcb_flush(c);
    return next;
}

// Whether the taken pixmap was still the test's to free: the program must not free a number
// that the server refused to it.
bool freeTaken(xcb_pixmap_t taken)
{
    xcb_connection_t *c = ApplicationConnection();
    xcb_generic_error_t *error = xcb_request_check(c, xcb_free_pixmap_checked(c, taken));
    std::free(error);
    return error == nullptr;
}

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
    void initTestCase();
    void init();
    void cleanup();
    void showsEachPictureSentOnce();
    void declinesWhatItCannotShow();
    void laterRefusalIsNotKept_data();
    void laterRefusalIsNotKept();
    void clearAndTheLimitForget();
    void storingWaitsForNoAnswer_data();
    void storingWaitsForNoAnswer();
    void labelDigitsReachTheScreen();
    void labelTicksWaitForNoAnswer();
    void labelRepaintsWhenUncovered();
    void labelPaintsItselfAfterARefusal_data();
    void labelPaintsItselfAfterARefusal();
};

void TestWindowPictures::initTestCase()
{
    xcb_connection_t *c = ApplicationConnection();
    QVERIFY(c);
    // Before any picture store, so that it sees what the stores leave.
    server();
    // The count of waits sees libxcb's own: a reply waited for is counted.
    const int before = waits;
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    QCOMPARE(waits - before, 1);
}

void TestWindowPictures::init()
{
    // Every request's answer is taken by the store; an X error in the log is a fault.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("XCB error")));
}

void TestWindowPictures::cleanup()
{
    // Every error the server sent was taken by what made the request, and none reached Qt.
    QVERIFY(settle());
    QCOMPARE(server().takeStrayErrors(), 0);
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

void TestWindowPictures::laterRefusalIsNotKept_data()
{
    QTest::addColumn<bool>("windowGone");
    // New pictures sent before the first refusal arrives.
    QTest::addColumn<int>("sent");
    QTest::newRow("the window is gone") << true << 1;
    QTest::newRow("the picture's number is taken") << false << 1;
    // The store gives up its pictures on the first refusal, the second among them, which the
    // server never made either.
    QTest::newRow("the window is gone, two pictures on the way") << true << 2;
}

void TestWindowPictures::laterRefusalIsNotKept()
{
    if (!serverKeepsPictures())
        QSKIP("the server's depth is declined as a whole");
    QFETCH(bool, windowGone);
    QFETCH(int, sent);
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

    // The server refuses the next picture, however many it took before. The picture is sent
    // without waiting for the answer, and once the refusal has arrived the store declines the
    // window: asking again is another refusal, not a copy of nothing, and nothing is rendered.
    xcb_pixmap_t taken = XCB_NONE;
    if (windowGone)
        window.destroy();
    else
        taken = takeNextNumber();
    for (int i = 0; i < sent; ++i)
        pictures->show(
            id, QStringList{QStringLiteral("c"), QStringLiteral("d")}.at(i), renders.of(image));
    QVERIFY(settle());
    QVERIFY(!pictures->show(id, QStringLiteral("c"), renders.of(image)));
    QVERIFY(!pictures->show(id, QStringLiteral("a"), renders.of(image)));
    QCOMPARE(renders.count, 2 + sent);
    if (taken != XCB_NONE)
        QVERIFY(freeTaken(taken));
    // What the store sent on taking the refusal is answered while the store lives, to the store.
    QVERIFY(settle());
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

void TestWindowPictures::storingWaitsForNoAnswer_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("cleared");
    QTest::addColumn<QString>("key");
    QTest::newRow("a new picture") << 1 << false << QStringLiteral("new");
    QTest::newRow("a picture shown before") << 1 << false << QStringLiteral("0");
    QTest::newRow("a new picture after clear") << 1 << true << QStringLiteral("new");
    QTest::newRow("a new picture past the limit")
        << XcbWindowPictures::MaxPictures << false << QStringLiteral("new");
}

void TestWindowPictures::storingWaitsForNoAnswer()
{
    if (!serverKeepsPictures())
        QSKIP("the server's depth is declined as a whole");
    QFETCH(int, stored);
    QFETCH(bool, cleared);
    QFETCH(QString, key);
    Canvas canvas;
    QVERIFY(canvas.ready());
    const QImage image = stripes(canvas.widget.size(), Qt::white, Qt::darkGreen);
    Renders renders;
    // The first picture learns the window, which asks the server.
    for (int i = 0; i < stored; ++i)
        QVERIFY(canvas.show(QString::number(i), renders.of(image)));
    if (cleared)
        canvas.pictures->clear();

    // Storing and showing a picture is sent to the server, with no answer waited for: on a
    // clock's tick, a round trip would wake the program and Qt's reader of the connection twice
    // more.
    const int before = waits;
    QVERIFY(canvas.show(key, renders.of(image)));
    QCOMPARE(waits - before, 0);
    QCOMPARE(onScreen(canvas.widget), image);

    // And the server took it: once its answers are in, the store still serves the window.
    QVERIFY(settle());
    QVERIFY(canvas.show(key, renders.of(image)));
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

void TestWindowPictures::labelTicksWaitForNoAnswer()
{
    // Qt's own painting, which the label falls back on, waits for the server on each repaint.
    if (!serverKeepsPictures())
        QSKIP("the server's depth is declined as a whole");
    QWidget window;
    window.setGeometry(20, 20, 120, 60);
    auto *label = new DigitLabel(QStringLiteral("00"), MakeWindowPictures(), &window);
    label->setGeometry(10, 10, 43, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(shows(onScreen(*label), label->picture(label->text())));

    // A minute's first seconds: each is a new text, whose picture is made on its tick.
    const int before = waits;
    for (int second = 1; second <= 5; ++second)
        label->setText(QStringLiteral("%1").arg(second, 2, 10, QLatin1Char('0')));
    QCOMPARE(waits - before, 0);
    QVERIFY(shows(onScreen(*label), label->picture(label->text())));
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

void TestWindowPictures::labelPaintsItselfAfterARefusal_data()
{
    QTest::addColumn<bool>("newText");
    // Refused in setText, on the tick.
    QTest::newRow("a new text") << true;
    // Refused in the paint event that follows a change of look, which made the store start over.
    QTest::newRow("the label's look changed") << false;
}

void TestWindowPictures::labelPaintsItselfAfterARefusal()
{
    if (!serverKeepsPictures())
        QSKIP("the server's depth is declined as a whole");
    QFETCH(bool, newText);
    QWidget window;
    window.setGeometry(20, 20, 120, 60);
    auto *label = new DigitLabel(QStringLiteral("23"), MakeWindowPictures(), &window);
    label->setGeometry(10, 10, 43, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(shows(onScreen(*label), label->picture(label->text())));
    label->setText(QStringLiteral("7"));
    QVERIFY(label->usesStoredPictures());

    // The server refuses the next picture. Its refusal comes after the label has copied it, and
    // the window shows what the copy left until the label paints with Qt.
    xcb_pixmap_t taken = XCB_NONE;
    if (newText) {
        taken = takeNextNumber();
        label->setText(QStringLiteral("59"));
    } else {
        QFont font = label->font();
        font.setPixelSize(30);
        label->setFont(font);
        taken = takeNextNumber();
    }
    QTRY_VERIFY(!label->usesStoredPictures());
    QTRY_VERIFY(shows(onScreen(*label), label->picture(label->text())));
    // Painted inside setText from then on.
    for (const char *text : {"8", "59", "23"}) {
        label->setText(QString::fromLatin1(text));
        QVERIFY(shows(onScreen(*label), label->picture(label->text())));
    }
    QVERIFY(freeTaken(taken));
}

QTEST_MAIN(TestWindowPictures)
#include "test_windowpictures.moc"

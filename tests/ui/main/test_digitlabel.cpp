/*
 * Tests a label that shows digits in one of two ways: from a store of ready pictures, or painted
 * by Qt. Each test builds a Rig, a window with one label, whose fake store logs renders, showings
 * and clearings while an event filter counts paint events. The tests set texts or change the look,
 * then compare the log, the count or the pixels with what the label's own picture of the text
 * leads them to expect. Qt has to take over when the store refuses a picture or the screen is
 * scaled.
 */
#include "platform/display/WindowPictures.h"
#include "ui/main/DigitLabel.h"

#include <QAccessible>
#include <QTest>

#include <functional>
#include <limits>
#include <memory>

namespace {

// What a label asked of its picture store.
struct StoreLog
{
    // How many pictures the store takes; it refuses every new one after that.
    qsizetype storable = std::numeric_limits<qsizetype>::max();
    QStringList shown;
    QStringList rendered;
    int clears = 0;
};

class FakePictures final : public WindowPictures
{
public:
    explicit FakePictures(StoreLog &log)
        : m_log(log)
    {}
    // Fails without a window, renders a key only when it is new, and shows a known key without
    // calling render. A refused key is neither logged nor kept.
    bool show(WId window, const QString &key, const std::function<QImage()> &render) override
    {
        if (window == 0)
            return false;
        if (!m_stored.contains(key)) {
            // clear() does not empty the log of renders, so the limit counts the renders of the
            // whole test.
            if (m_log.rendered.size() >= m_log.storable)
                return false;
            m_stored.insert(key);
            m_log.rendered << key;
            m_lastRender = render();
        }
        m_log.shown << key;
        return true;
    }
    void clear() override
    {
        ++m_log.clears;
        m_stored.clear();
    }
    QImage m_lastRender;

private:
    StoreLog &m_log;
    QSet<QString> m_stored;
};

// Counts the paint events Qt delivers to a widget.
struct PaintCounter : QObject
{
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// A shown window with one label, painted by Qt or from a fake store.
struct Rig
{
    // Declared before window, because the label, a child of window, holds a store that refers to
    // this log. Members are destroyed in reverse order, so the log outlives the store.
    StoreLog log;
    QWidget window;
    DigitLabel *label;
    FakePictures *store = nullptr;
    PaintCounter paints;

    explicit Rig(bool withStore)
    {
        std::unique_ptr<WindowPictures> pictures;
        if (withStore) {
            auto fake = std::make_unique<FakePictures>(log);
            // Taken before the move gives the store to the label, and valid only as long as the
            // label keeps it.
            store = fake.get();
            pictures = std::move(fake);
        }
        label = new DigitLabel(QStringLiteral("23"), std::move(pictures), &window);
        label->setGeometry(10, 10, 43, 40);
        QFont font = label->font();
        font.setPixelSize(30);
        label->setFont(font);
        label->installEventFilter(&paints);
        window.resize(80, 60);
    }
    bool shown()
    {
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
};

// The columns that hold ink in a picture: first and last.
std::pair<int, int> inkColumns(const QImage &image, QRgb background)
{
    // Both stay -1 when no pixel differs from the background. The comparison is exact and an RGB32
    // image gives opaque pixels, so background must have alpha 255.
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixel(x, y) != background) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

// A change to a label's look.
using LookChange = std::function<void(DigitLabel &)>;

} // namespace

// Lets QTest carry a LookChange in a data column. The macro has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(LookChange)

class TestDigitLabel final : public QObject
{
    Q_OBJECT

private slots:
    void newTextIsPaintedInsideSetText_data();
    void newTextIsPaintedInsideSetText();
    void storeRendersEachTextOnce();
    void lookChangeForgetsThePictures_data();
    void lookChangeForgetsThePictures();
    void refusedStoreHandsPaintingToQt_data();
    void refusedStoreHandsPaintingToQt();
    void scaledScreenIsPaintedByQt();
    void pictureIsRightAlignedOnTheTextBoxColour();
    void screenReadersReadTheDigits();
};

void TestDigitLabel::newTextIsPaintedInsideSetText_data()
{
    QTest::addColumn<bool>("withStore");
    QTest::newRow("painted by Qt") << false;
    QTest::newRow("shown from the store") << true;
}

void TestDigitLabel::newTextIsPaintedInsideSetText()
{
    QFETCH(bool, withStore);
    Rig rig(withStore);
    rig.label->hide();
    rig.label->setText(QStringLiteral("5"));
    QCOMPARE(rig.label->text(), QStringLiteral("5"));
    QVERIFY(rig.shown());
    rig.label->show();
    QCoreApplication::processEvents();
    // Counted only after the pending events have run, or a late first paint would be taken for one
    // caused by setText.
    const int paintsBefore = rig.paints.count;
    const qsizetype shownBefore = rig.log.shown.size();

    // No event loop runs in between: the new text is on screen when setText returns, shown
    // from the store without a paint event, or painted by Qt. The same text again is no change.
    for (int i = 0; i < 2; ++i) {
        rig.label->setText(QStringLiteral("7"));
        QCOMPARE(rig.paints.count, withStore ? paintsBefore : paintsBefore + 1);
        QCOMPARE(rig.log.shown.size(), withStore ? shownBefore + 1 : 0);
    }
    if (withStore) {
        QCOMPARE(rig.log.shown.last(), QStringLiteral("7"));
    } else {
        // grab() paints the label itself, so it has to come after the paint events have been
        // compared.
        QCOMPARE(rig.label->grab().toImage().convertToFormat(QImage::Format_RGB32),
                 rig.label->picture(QStringLiteral("7")));
    }
}

void TestDigitLabel::storeRendersEachTextOnce()
{
    Rig rig(true);
    QVERIFY(rig.shown());
    QVERIFY(rig.label->usesStoredPictures());
    for (const char *text : {"1", "2", "1", "2", "23"})
        rig.label->setText(QString::fromLatin1(text));
    // 23 is the text from the Rig's constructor, rendered when the window appeared. The five calls
    // above add only 1 and 2.
    QCOMPARE(rig.log.rendered, QStringList({"23", "1", "2"}));
    // Only the last five showings are compared, because the number of times 23 was shown while the
    // window appeared is left open.
    QCOMPARE(rig.log.shown.mid(rig.log.shown.size() - 5), QStringList({"1", "2", "1", "2", "23"}));
    // What the store was given is the label's own picture of that text.
    QCOMPARE(rig.store->m_lastRender, rig.label->picture(QStringLiteral("2")));
}

void TestDigitLabel::lookChangeForgetsThePictures_data()
{
    QTest::addColumn<LookChange>("change");
    QTest::newRow("font") << LookChange([](DigitLabel &label) {
        QFont font = label.font();
        font.setPixelSize(20);
        label.setFont(font);
    });
    QTest::newRow("palette") << LookChange([](DigitLabel &label) {
        QPalette palette = label.palette();
        palette.setColor(QPalette::Text, Qt::red);
        label.setPalette(palette);
    });
    QTest::newRow("size") << LookChange([](DigitLabel &label) { label.resize(50, 40); });
}

void TestDigitLabel::lookChangeForgetsThePictures()
{
    QFETCH(LookChange, change);
    Rig rig(true);
    QVERIFY(rig.shown());
    rig.label->setText(QStringLiteral("8"));
    const int clears = rig.log.clears;
    change(*rig.label);
    QVERIFY(rig.log.clears > clears);
    // The 8 was rendered once before the change. The second render may wait for a paint event, so
    // the check is retried.
    QTRY_COMPARE(rig.log.rendered.count(QStringLiteral("8")), 2);
    QCOMPARE(rig.store->m_lastRender, rig.label->picture(QStringLiteral("8")));
}

void TestDigitLabel::refusedStoreHandsPaintingToQt_data()
{
    QTest::addColumn<qsizetype>("storable");
    // With 0 the constructor's 23 is refused already; with 2 the store takes 23 and 1 and refuses
    // 42.
    QTest::newRow("refused from the first picture") << qsizetype(0);
    QTest::newRow("refused after taking two") << qsizetype(2);
}

void TestDigitLabel::refusedStoreHandsPaintingToQt()
{
    QFETCH(qsizetype, storable);
    Rig rig(true);
    rig.log.storable = storable;
    QVERIFY(rig.shown());
    rig.label->setText(QStringLiteral("1"));
    rig.label->setText(QStringLiteral("42"));
    QTRY_VERIFY(!rig.label->usesStoredPictures());
    QVERIFY(!rig.label->testAttribute(Qt::WA_PaintOnScreen));
    QCOMPARE(rig.log.rendered.size(), storable);

    // From then on Qt paints every text, those the store took before as well.
    const qsizetype shown = rig.log.shown.size();
    for (const char *text : {"23", "1", "42"}) {
        rig.label->setText(QString::fromLatin1(text));
        QCOMPARE(rig.label->grab().toImage().convertToFormat(QImage::Format_RGB32),
                 rig.label->picture(rig.label->text()));
    }
    QCOMPARE(rig.log.shown.size(), shown);
}

// Run by test_digitlabel_scaled, with two device pixels to a pixel.
void TestDigitLabel::scaledScreenIsPaintedByQt()
{
    if (qApp->devicePixelRatio() == 1.0)
        QSKIP("needs a scale factor: QT_SCALE_FACTOR=2");
    Rig rig(true);
    QVERIFY(rig.shown());
    rig.label->setText(QStringLiteral("42"));
    QVERIFY(!rig.label->usesStoredPictures());
    QVERIFY(rig.log.shown.isEmpty());
    const QImage shown = rig.label->grab().toImage();
    QCOMPARE(shown.devicePixelRatio(), qApp->devicePixelRatio());
    // Qt paints the text at the screen's resolution: the digits are there, right-aligned.
    const QImage half
        = shown.scaled(rig.label->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
              .convertToFormat(QImage::Format_RGB32);
    // At a ratio of 2 the label of 43 by 40 is grabbed as 86 by 80 pixels. Scaled back, its last
    // ink must lie at column 43 - 8 = 35 or beyond.
    const auto [first, last] = inkColumns(half, rig.label->palette().color(QPalette::Base).rgb());
    QVERIFY(first > 0);
    QVERIFY(last >= half.width() - 8);
}

void TestDigitLabel::pictureIsRightAlignedOnTheTextBoxColour()
{
    Rig rig(false);
    const QRgb base = rig.label->palette().color(QPalette::Base).rgb();
    const QImage one = rig.label->picture(QStringLiteral("1"));
    const QImage eleven = rig.label->picture(QStringLiteral("11"));
    QCOMPARE(one.size(), rig.label->size());
    QCOMPARE(one.pixel(0, 0), base);
    QCOMPARE(one.pixel(one.width() - 1, one.height() - 1), base);

    const auto [oneFirst, oneLast] = inkColumns(one, base);
    const auto [elevenFirst, elevenLast] = inkColumns(eleven, base);
    QVERIFY(oneFirst > 0);
    QVERIFY(elevenFirst < oneFirst);
    // Both end at the same column, near the right edge.
    QVERIFY(std::abs(oneLast - elevenLast) <= 1);
    QVERIFY(oneLast >= one.width() - 8);
    // Without a text the picture still has to cover the whole label with the base colour.
    QImage blank(one.size(), QImage::Format_RGB32);
    blank.fill(base);
    QCOMPARE(rig.label->picture(QString()), blank);
}

void TestDigitLabel::screenReadersReadTheDigits()
{
    Rig rig(false);
    rig.label->setText(QStringLiteral("15"));
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(rig.label);
    QVERIFY(a);
    QCOMPARE(a->role(), QAccessible::StaticText);
    QCOMPARE(a->text(QAccessible::Name), QStringLiteral("15"));
    // A name set by the program takes the place of the digits, which serve as the name until then.
    rig.label->setAccessibleName(QStringLiteral("秒"));
    QCOMPARE(a->text(QAccessible::Name), QStringLiteral("秒"));
}

QTEST_MAIN(TestDigitLabel)
#include "test_digitlabel.moc"

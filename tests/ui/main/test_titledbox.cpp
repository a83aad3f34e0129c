#include "ui/main/TitledBox.h"

#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QWidget>

#include <memory>

namespace {

// A window that records the keys its controls leave to it.
class KeyWindow final : public QWidget
{
public:
    QList<int> pressed;
    QList<int> released;

protected:
    void keyPressEvent(QKeyEvent *event) override { pressed << event->key(); }
    void keyReleaseEvent(QKeyEvent *event) override { released << event->key(); }
};

} // namespace

class TestTitledBox final : public QObject
{
    Q_OBJECT

private slots:
    void keysGoOnToTheWindow_data();
    void keysGoOnToTheWindow();
    void drawnAsTheStyleDrawsIt_data();
    void drawnAsTheStyleDrawsIt();
};

void TestTitledBox::keysGoOnToTheWindow_data()
{
    QTest::addColumn<int>("key");
    // Space and Select are button-press keys under every platform theme, Return and Enter under
    // GNOME's.
    QTest::newRow("Space") << int(Qt::Key_Space);
    QTest::newRow("Select") << int(Qt::Key_Select);
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
    QTest::newRow("a letter") << int(Qt::Key_A);
}

// A key that a control inside the box leaves passes the box on its way to the window.
void TestTitledBox::keysGoOnToTheWindow()
{
    QFETCH(int, key);
    KeyWindow window;
    auto *box = new TitledBox(QStringLiteral("box"), &window);
    auto *inner = new QWidget(box);
    inner->setFocusPolicy(Qt::StrongFocus);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    inner->setFocus();

    QTest::keyClick(inner, Qt::Key(key));
    QCOMPARE(window.pressed, QList<int>{key});
    QCOMPARE(window.released, QList<int>{key});
}

void TestTitledBox::drawnAsTheStyleDrawsIt_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<qreal>("scale");
    const QString title = QStringLiteral(" タイマーをセットする ");
    QTest::newRow("Fusion, titled") << "Fusion" << title << false << true << 1.0;
    QTest::newRow("Fusion, titled, scale 2") << "Fusion" << title << false << true << 2.0;
    QTest::newRow("Fusion, titled, scale 1.5") << "Fusion" << title << false << true << 1.5;
    QTest::newRow("Fusion, titled, disabled") << "Fusion" << title << false << false << 1.0;
    QTest::newRow("Fusion, no title") << "Fusion" << QString() << false << true << 1.0;
    QTest::newRow("Fusion, no title, scale 2") << "Fusion" << QString() << false << true << 2.0;
    QTest::newRow("Fusion, check box") << "Fusion" << title << true << true << 1.0;
    QTest::newRow("Windows, titled") << "Windows" << title << false << true << 1.0;
}

// The box's own drawing of the frame gives the very pixels of QGroupBox's, in every state the
// style draws differently, the first time and from the cache.
void TestTitledBox::drawnAsTheStyleDrawsIt()
{
    QFETCH(QString, style);
    QFETCH(QString, title);
    QFETCH(bool, checkable);
    QFETCH(bool, enabled);
    QFETCH(qreal, scale);
    const std::unique_ptr<QStyle> theStyle(QStyleFactory::create(style));
    QVERIFY(theStyle);
    const auto draw = [&](QGroupBox &box) {
        box.setStyle(theStyle.get());
        box.setTitle(title);
        box.setCheckable(checkable);
        box.setEnabled(enabled);
        box.setFont(QFont(QStringLiteral("IPAPGothic"), 10));
        box.setGeometry(0, 0, 218, 157);
        QImage image(box.size() * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        box.render(&image);
        return image;
    };
    // The plain box first, with nothing in the cache: what the style draws from its own file.
    QPixmapCache::clear();
    QGroupBox plain;
    const QImage expected = draw(plain);
    QPixmapCache::clear();
    TitledBox ours;
    const QImage first = draw(ours);
    QCOMPARE(first.size(), expected.size());
    QVERIFY(first == expected);
    // Drawn again, from the picture kept in the cache, and a plain box beside it.
    QVERIFY(draw(ours) == expected);
    QGroupBox another;
    QVERIFY(draw(another) == expected);
}

QTEST_MAIN(TestTitledBox)
#include "test_titledbox.moc"

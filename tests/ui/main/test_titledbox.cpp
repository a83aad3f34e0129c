#include "ui/main/TitledBox.h"

#include <QKeyEvent>
#include <QTest>
#include <QWidget>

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

QTEST_MAIN(TestTitledBox)
#include "test_titledbox.moc"

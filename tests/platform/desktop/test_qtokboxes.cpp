// The boxes with one OK button and the desktop's key for quitting: Ctrl+Q closes a box as its OK
// does, and the quit action runs only once the code that opened the box has gone on from it.
#include "platform/desktop/QtOkBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTimer>

class TestQtOkBoxes final : public QObject
{
    Q_OBJECT

private slots:
    void quitKey_data();
    void quitKey();
};

void TestQtOkBoxes::quitKey_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<bool>("quits");
    for (const char *kind : {"error", "information", "report"}) {
        QTest::addRow("%s, Ctrl+Q", kind)
            << kind << QKeyCombination(Qt::ControlModifier, Qt::Key_Q) << true;
        QTest::addRow("%s, Escape", kind) << kind << QKeyCombination(Qt::Key_Escape) << false;
    }
    QTest::newRow("information, Enter")
        << "information" << QKeyCombination(Qt::Key_Return) << false;
    QTest::newRow("error, Q alone") << "error" << QKeyCombination(Qt::Key_Q) << false;
}

void TestQtOkBoxes::quitKey()
{
    QFETCH(QString, kind);
    QFETCH(QKeyCombination, key);
    QFETCH(bool, quits);
    QtOkBoxes boxes;
    QStringList steps;
    boxes.setQuitAction([&steps] { steps << "quit"; });
    QWidget *box = nullptr;
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY((box = QApplication::activeModalWidget()) != nullptr);
        QTest::keyClick(box, key.key(), key.keyboardModifiers());
        // A key that does not close the box leaves it to OK.
        if (box->isVisible()) {
            steps << "still open";
            box->findChild<QAbstractButton *>()->click();
        }
    });
    if (kind == u"error")
        boxes.error(nullptr, QStringLiteral("text"), 10, 10);
    else if (kind == u"information")
        boxes.information(nullptr, QStringLiteral("text"), 10, 10);
    else
        boxes.errorReport(QStringLiteral("text"));
    QVERIFY(box);
    steps << "box returned";
    QCoreApplication::processEvents();
    QTest::qWait(0);
    const QStringList expected = quits ? QStringList{"box returned", "quit"}
                                 : key.key() == Qt::Key_Q
                                     ? QStringList{"still open", "box returned"}
                                     : QStringList{"box returned"};
    QCOMPARE(steps, expected);
}

QTEST_MAIN(TestQtOkBoxes)
#include "test_qtokboxes.moc"

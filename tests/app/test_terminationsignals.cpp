// SIGTERM, SIGINT and SIGHUP end the program as its end button does: an open box or the alarm
// dialog closes first, the main window closes, the event loop ends with 0, and the settings are
// saved once, on the way out; a further signal during the save leaves the process running. Before
// the program listens, a signal ends the process at once with 0. A signal that was ignored when
// the program started stays ignored.
#include "platform/desktop/QtOkBoxes.h"
#include "platform/process/TerminationSignals.h"
#include "tests/ui/alarm/AlarmRig.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <functional>
#include <memory>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// The program as main() puts it together, with real message boxes (whose loops a signal must end)
// and fakes for everything else, in a temporary program folder.
struct Program : BasicAlarmRig<QtOkBoxes>
{
    TerminationSignals termination;

    Program()
    {
        termination.listen();
        QObject::connect(&termination, &TerminationSignals::received, XQ.get(), &TXQ::BtnEndClick);
        XQ->show();
    }

    void startJikan(const char *h, const char *m, const char *s)
    {
        XQ->EdBH->setText(h);
        XQ->EdBM->setText(m);
        XQ->EdBS->setText(s);
        XQ->BtnStart->click();
    }
    QByteArray settings() const
    {
        QFile file(folder.filePath("XQTM.ini"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
    }
};

// Runs body once a modal window of type W is open, from inside its loop.
template<typename W>
void whenModal(QObject *context, std::function<void(W *)> body)
{
    auto *poll = new QTimer(context);
    QObject::connect(poll, &QTimer::timeout, context, [poll, body] {
        if (auto *modal = qobject_cast<W *>(QApplication::activeModalWidget())) {
            poll->deleteLater();
            body(modal);
        }
    });
    poll->start(10);
}

} // namespace

class TestTerminationSignals final : public QObject
{
    Q_OBJECT

private slots:
    void endsWhileABoxIsOpen_data();
    void endsWhileABoxIsOpen();
    void endsWhileTheAlarmDialogIsOpen();
    void beforeListeningASignalEndsTheProcess_data();
    void beforeListeningASignalEndsTheProcess();
    void anIgnoredSignalStaysIgnored_data();
    void anIgnoredSignalStaysIgnored();
};

void TestTerminationSignals::endsWhileABoxIsOpen_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void TestTerminationSignals::endsWhileABoxIsOpen()
{
    QFETCH(int, signalNumber);
    Program p;
    p.startJikan("0", "7", "5");
    QCOMPARE(p.XQ->engine().TimerST, TTimerST::stCount);

    bool boxReturned = false;
    QTimer::singleShot(0, p.XQ.get(), [&] {
        p.XQ->BtnQ->click(); // the Stop notice, a real modal box
        boxReturned = true;
    });
    whenModal<QMessageBox>(p.XQ.get(), [&](QMessageBox *) { std::raise(signalNumber); });
    const int code = QApplication::exec();

    QCOMPARE(code, 0);
    QVERIFY(boxReturned);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(!p.XQ->isVisible());
    QCOMPARE(p.settings(), QByteArray("(no file)")); // nothing saved before the way out

    // A signal while the settings are written is caught and changes nothing.
    std::raise(SIGTERM);
    p.XQ->FormDestroy();
    QVERIFY2(p.settings().contains("BMS=7\r\nBSS=5\r\n"), p.settings().constData());
}

void TestTerminationSignals::endsWhileTheAlarmDialogIsOpen()
{
    Program p;
    p.startJikan("0", "0", "1");
    p.tick(1001);
    QCOMPARE(p.XQ->engine().TimerST, TTimerST::stAlarmBegin);

    QTimer::singleShot(0, p.XQ.get(), [&] { p.tick(); }); // shows the dialog and waits in it
    whenModal<TXMsgDlg>(p.XQ.get(), [&](TXMsgDlg *dialog) {
        dialog->resize(420, 180);
        std::raise(SIGTERM);
    });
    const int code = QApplication::exec();

    QCOMPARE(code, 0);
    QVERIFY(!p.XMsgDlg->isVisible());
    QCOMPARE(p.notifications.calls.last(), "withdraw");
    QVERIFY(!p.XQ->isVisible());
    // The dialog's outer geometry, frame included, was taken as it closed.
    QVERIFY(p.XQ->dialogGeometry.MWidth >= 420);
    QVERIFY(p.XQ->dialogGeometry.MHeight >= 180);
    p.XQ->FormDestroy();
    QVERIFY2(
        p.settings().contains(QByteArray("M_W=") + QByteArray::number(p.XQ->dialogGeometry.MWidth)),
        p.settings().constData());
}

void TestTerminationSignals::beforeListeningASignalEndsTheProcess_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

// In a child process: the signal must end it with 0 before the code after it runs.
void TestTerminationSignals::beforeListeningASignalEndsTheProcess()
{
    QFETCH(int, signalNumber);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        TerminationSignals termination;
        std::raise(signalNumber);
        ::_exit(3);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY2(WIFEXITED(status), "ended by a signal");
    QCOMPARE(WEXITSTATUS(status), 0);
}

void TestTerminationSignals::anIgnoredSignalStaysIgnored_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGHUP under nohup") << SIGHUP;
    QTest::newRow("SIGINT of a background job") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
}

void TestTerminationSignals::anIgnoredSignalStaysIgnored()
{
    QFETCH(int, signalNumber);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction before = {};
    QCOMPARE(::sigaction(signalNumber, &ignore, &before), 0);
    const int other = signalNumber == SIGTERM ? SIGHUP : SIGTERM;
    {
        TerminationSignals termination;
        termination.listen();
        QSignalSpy spy(&termination, &TerminationSignals::received);
        std::raise(signalNumber);
        std::raise(other);
        // The pipe keeps the order: a caught ignored signal would come first.
        QTRY_VERIFY(!spy.isEmpty());
        QCOMPARE(spy.first().first().toInt(), other);
        QCOMPARE(spy.size(), 1);
    }
    struct sigaction after = {};
    ::sigaction(signalNumber, &before, &after);
    QVERIFY(after.sa_handler == SIG_IGN);
}

QTEST_MAIN(TestTerminationSignals)
#include "test_terminationsignals.moc"

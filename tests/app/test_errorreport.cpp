#include "app/XQApplication.h"
#include "platform/desktop/OkBoxes.h"
#include "platform/desktop/QtOkBoxes.h"
#include "platform/process/TerminationSignals.h"

#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <functional>
#include <stdexcept>

namespace {

class RecordingBoxes final : public OkBoxes
{
public:
    QStringList reports;
    // Set by the test while it delivers an event itself.
    bool delivering = false;
    bool shownWhileDelivering = false;
    void error(QWidget *, const QString &, int, int) override {}
    void information(QWidget *, const QString &, int, int) override {}
    void errorReport(const QString &message) override
    {
        reports << ErrorReportText(message);
        shownWhileDelivering = shownWhileDelivering || delivering;
    }
    void closeOpen() override {}
};

// An object whose handlers fail, as a tick with an out-of-range stored time does.
class Failing final : public QObject
{
public:
    int handled = 0;

protected:
    void timerEvent(QTimerEvent *) override
    {
        ++handled;
        throw std::runtime_error("時刻に変換できない値が渡されました");
    }
    void customEvent(QEvent *) override { throw std::runtime_error("書き込めません"); }
};

// Runs body once a modal box is open, from inside its loop. A box that is still open after a long
// while is closed and noted in the flag, so that a failing test ends instead of waiting for ever.
// Both timers end with the context, which the test keeps until its end.
void whenBoxOpen(QObject *context, std::function<void()> body, bool &leftOpen)
{
    auto *poll = new QTimer(context);
    QObject::connect(poll, &QTimer::timeout, context, [poll, body] {
        if (QApplication::activeModalWidget()) {
            poll->deleteLater();
            body();
        }
    });
    poll->start(10);
    leftOpen = false;
    QTimer::singleShot(60000, context, [&leftOpen] {
        if (QWidget *box = QApplication::activeModalWidget()) {
            leftOpen = true;
            box->close();
        }
    });
}

} // namespace

class TestErrorReport final : public QObject
{
    Q_OBJECT

public:
    explicit TestErrorReport(XQApplication &app)
        : m_app(app)
    {}

private slots:
    void fullStop_data();
    void fullStop();
    void escapedErrorIsReportedAndTheLoopGoesOn();
    void theReportWaitsUntilTheDeliveryIsOver();
    void aSignalInTheMainLoopEndsTheRun();
    void aSignalOutsideTheMainLoopClosesTheReport_data();
    void aSignalOutsideTheMainLoopClosesTheReport();

private:
    XQApplication &m_app;
};

void TestErrorReport::fullStop_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");

    QTest::newRow("Japanese sentence") << "時刻に変換できない値が渡されました"
                                       << "時刻に変換できない値が渡されました.";
    QTest::newRow("ends with the ideographic full stop") << "書き込めません。"
                                                         << "書き込めません。.";
    QTest::newRow("ends with a full stop") << "Done."
                                           << "Done.";
    QTest::newRow("ends with a comma, below the full stop") << "a,"
                                                            << "a,";
    QTest::newRow("ends with a slash, above it") << "/tmp/x/"
                                                 << "/tmp/x/.";
    QTest::newRow("empty") << ""
                           << "";
}

void TestErrorReport::fullStop()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ErrorReportText(message), shown);
}

void TestErrorReport::escapedErrorIsReportedAndTheLoopGoesOn()
{
    RecordingBoxes boxes;
    m_app.setErrorReport(&boxes);
    Failing failing;
    const int id = failing.startTimer(10);
    QTRY_VERIFY(failing.handled >= 2); // the loop went on after the first report
    failing.killTimer(id);
    QVERIFY(boxes.reports.size() >= 2);
    QCOMPARE(boxes.reports.front(), "時刻に変換できない値が渡されました.");
    m_app.setErrorReport(nullptr);
}

void TestErrorReport::theReportWaitsUntilTheDeliveryIsOver()
{
    RecordingBoxes boxes;
    m_app.setErrorReport(&boxes);
    Failing failing;
    QEvent event(QEvent::User);
    boxes.delivering = true;
    QCoreApplication::sendEvent(&failing, &event);
    boxes.delivering = false;
    QTRY_COMPARE(boxes.reports, QStringList{"書き込めません."});
    QVERIFY(!boxes.shownWhileDelivering);
    m_app.setErrorReport(nullptr);
}

void TestErrorReport::aSignalInTheMainLoopEndsTheRun()
{
    QtOkBoxes boxes;
    m_app.setErrorReport(&boxes);
    TerminationSignals termination;
    termination.listen();
    QObject::connect(
        &termination, &TerminationSignals::received, &m_app, &XQApplication::requestEnd);
    int ends = 0;
    m_app.setEndOfRun([&ends] {
        ++ends;
        QCoreApplication::exit(0);
    });
    // A box of the main loop is ended by the end of the run, not closed by itself.
    bool leftOpen = false;
    QObject scope;
    whenBoxOpen(&scope, [] { std::raise(SIGTERM); }, leftOpen);
    QTimer::singleShot(0, &m_app, [&boxes] { boxes.information(nullptr, "情報", -1, -1); });
    QCOMPARE(m_app.runMainLoop(), 0);
    QVERIFY(!leftOpen);
    QCOMPARE(ends, 1);
    QVERIFY(m_app.endRequested());
    m_app.setEndOfRun(nullptr);
    m_app.setErrorReport(nullptr);
}

void TestErrorReport::aSignalOutsideTheMainLoopClosesTheReport_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

// The report of a stored value out of range at the start, or of a refused save at the end: no
// main loop runs, and the box's own loop must end on the signal.
void TestErrorReport::aSignalOutsideTheMainLoopClosesTheReport()
{
    QFETCH(int, signalNumber);
    QtOkBoxes boxes;
    m_app.setErrorReport(&boxes);
    TerminationSignals termination;
    termination.listen();
    QObject::connect(
        &termination, &TerminationSignals::received, &m_app, &XQApplication::requestEnd);
    int ends = 0;
    m_app.setEndOfRun([&ends] { ++ends; });
    bool raised = false;
    bool leftOpen = false;
    QObject scope;
    whenBoxOpen(
        &scope,
        [&raised, signalNumber] {
            raised = true;
            std::raise(signalNumber);
        },
        leftOpen);
    m_app.report(std::runtime_error("時刻に変換できない値が渡されました"));
    QVERIFY(raised);
    QVERIFY(!leftOpen);
    QVERIFY(m_app.endRequested());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(ends, 0);
    m_app.setEndOfRun(nullptr);
    m_app.setErrorReport(nullptr);
}

int main(int argc, char **argv)
{
    XQApplication app(argc, argv);
    TestErrorReport test(app);
    return QTest::qExec(&test, argc, argv);
}

#include "test_errorreport.moc"

#include "app/XQApplication.h"
#include "platform/desktop/OkBoxes.h"

#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace {

class RecordingBoxes final : public OkBoxes
{
public:
    QStringList reports;
    void error(QWidget *, const QString &, int, int) override {}
    void information(QWidget *, const QString &, int, int) override {}
    void errorReport(const QString &message) override { reports << ErrorReportText(message); }
};

// An object whose timer handler fails, as a tick with an out-of-range stored time does.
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
};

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

int main(int argc, char **argv)
{
    XQApplication app(argc, argv);
    TestErrorReport test(app);
    return QTest::qExec(&test, argc, argv);
}

#include "test_errorreport.moc"

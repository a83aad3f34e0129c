#include "message/MessageLoad.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

// Long enough for any machine; a reader that waits this long has waited in vain.
constexpr auto Deadline = 60s;
constexpr int DeadlineMs = 60000;

// What a reader on the worker saw and did, for the test thread to look at afterwards.
struct ReaderLog
{
    std::mutex mutex;
    std::condition_variable_any changed;
    bool gateOpen = false;
    std::atomic<bool> waitedInVain = false;
    std::atomic<bool> sawStop = false;
    std::atomic<bool> returned = false;
    std::atomic<bool> onOtherThread = false;
    std::atomic<bool> documentDeleted = false;

    void openGate()
    {
        {
            const std::lock_guard lock(mutex);
            gateOpen = true;
        }
        changed.notify_all();
    }

    // A reader that waits for the gate, or a stop, then gives a document with the text.
    MessageLoad::Reader reader(const QString &text)
    {
        return [this, text](std::stop_token stop) {
            onOtherThread = QThread::currentThread() != QCoreApplication::instance()->thread();
            {
                std::unique_lock lock(mutex);
                if (!changed.wait_for(lock, stop, Deadline, [this] { return gateOpen; })
                    && !stop.stop_requested()) {
                    waitedInVain = true;
                }
            }
            sawStop = stop.stop_requested();
            auto doc = std::make_unique<QTextDocument>();
            doc->setPlainText(text);
            // Without a context object the lambda runs wherever the document goes.
            QObject::connect(doc.get(), &QObject::destroyed, [this] { documentDeleted = true; });
            returned = true;
            return doc;
        };
    }
};

} // namespace

class TestMessageLoad final : public QObject
{
    Q_OBJECT

private slots:
    void handsTheDocumentToTheStartingThread();
    void eventLoopRunsWhileReading();
    void noDocument();
    void readerError();
    void endBeforeTheDocumentIsTaken_data();
    void endBeforeTheDocumentIsTaken();
};

void TestMessageLoad::handsTheDocumentToTheStartingThread()
{
    ReaderLog log;
    log.openGate();
    MessageLoad load;
    QSignalSpy ready(&load, &MessageLoad::ready);
    load.start(log.reader("Wake up"));
    QVERIFY(ready.wait(DeadlineMs));
    QVERIFY(log.onOtherThread);
    QVERIFY(load.isReady());

    std::unique_ptr<QTextDocument> doc = load.take();
    QVERIFY(doc);
    QCOMPARE(doc->thread(), QThread::currentThread());
    QCOMPARE(doc->toPlainText(), "Wake up");
    // Its children came along: the document can be edited and given a parent here.
    QTextCursor(doc.get()).insertText("» ");
    QObject parent;
    doc->setParent(&parent);
    QCOMPARE(doc->parent(), &parent);
    doc.release();
    QVERIFY(!load.take());
    QCOMPARE(ready.size(), 1);
}

// The event loop of the starting thread goes on while the worker reads: here it is a timer of
// that loop that lets the reader finish.
void TestMessageLoad::eventLoopRunsWhileReading()
{
    ReaderLog log;
    MessageLoad load;
    QStringList order;
    connect(&load, &MessageLoad::ready, this, [&] { order << "ready"; });
    load.start(log.reader("late"));
    QTimer::singleShot(0, this, [&] {
        order << "timer";
        log.openGate();
    });
    QTRY_VERIFY_WITH_TIMEOUT(load.isReady(), DeadlineMs);
    QCOMPARE(order, (QStringList{"timer", "ready"}));
    QVERIFY(!log.waitedInVain);
    QCOMPARE(load.take()->toPlainText(), "late");
}

void TestMessageLoad::noDocument()
{
    MessageLoad load;
    QSignalSpy ready(&load, &MessageLoad::ready);
    load.start([](std::stop_token) { return std::unique_ptr<QTextDocument>(); });
    QVERIFY(ready.wait(DeadlineMs));
    QVERIFY(load.isReady());
    QVERIFY(!load.take());
}

// An error of the reader reaches the starting thread, where it can be reported, rather than
// ending the process on the worker.
void TestMessageLoad::readerError()
{
    MessageLoad load;
    QSignalSpy ready(&load, &MessageLoad::ready);
    load.start([](std::stop_token) -> std::unique_ptr<QTextDocument> {
        throw std::runtime_error("out of memory");
    });
    QVERIFY(ready.wait(DeadlineMs));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, load.take());
    QVERIFY(!load.take());
}

void TestMessageLoad::endBeforeTheDocumentIsTaken_data()
{
    QTest::addColumn<bool>("whileReading");
    QTest::addColumn<bool>("stopSeen");
    QTest::newRow("while the worker reads") << true << true;
    QTest::newRow("once ready") << false << false;
}

// The program may end at any moment of the read: the end asks the worker to stop, waits for it,
// and discards its document; nothing is told after the end.
void TestMessageLoad::endBeforeTheDocumentIsTaken()
{
    QFETCH(bool, whileReading);
    QFETCH(bool, stopSeen);
    ReaderLog log;
    if (!whileReading)
        log.openGate();
    auto load = std::make_unique<MessageLoad>();
    int told = 0;
    QObject witness;
    connect(load.get(), &MessageLoad::ready, &witness, [&] { ++told; });
    load->start(log.reader("unseen"));
    if (whileReading)
        QTRY_VERIFY_WITH_TIMEOUT(log.onOtherThread, DeadlineMs);
    else
        QTRY_VERIFY_WITH_TIMEOUT(load->isReady(), DeadlineMs);
    const int toldBefore = told;

    load.reset();
    QVERIFY(log.returned);
    QCOMPARE(log.sawStop, stopSeen);
    QVERIFY(!log.waitedInVain);
    QVERIFY(log.documentDeleted);
    QCoreApplication::processEvents();
    QCOMPARE(told, toldBefore);
}

QTEST_MAIN(TestMessageLoad)
#include "test_messageload.moc"

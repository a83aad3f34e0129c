// Notices through a notification server on the test's own D-Bus bus: what Notify carries, the
// withdrawal of the notice it returned (also when the withdrawal comes before the server's
// answer), the default action reported only for our notice, nothing at all without a bus or
// a server, and an end that does not wait for a server or a bus that keeps silent, nor at all once
// its deadline is over.
#include "platform/notifications/DBusNotifications.h"
#include "tests/platform/notifications/FakeNotificationServer.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <memory>

class TestDBusNotifications final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void postsACriticalNotice();
    void aPostBeforeTheConnectionIsReportedIsSent();
    void withdrawalBeforeTheAnswerClosesTheNoticeWhenItComes();
    void reportsOnlyThePickOfItsNotice();
    void thePickCarriesItsActivationToken();
    void aRefusedNoticeIsTriedOnceMore_data();
    void aRefusedNoticeIsTriedOnceMore();
    void withoutAServerNothingHappens();
    void withoutABusNothingHappens();
    void theEndWithdrawsAShownNotice();
    void theEndDoesNotWaitForSilence_data();
    void theEndDoesNotWaitForSilence();
    void theEndWaitsOnlyBeforeItsDeadline_data();
    void theEndWaitsOnlyBeforeItsDeadline();

private:
    std::unique_ptr<PrivateBus> m_bus;
    std::unique_ptr<FakeNotificationServer> m_server;
};

void TestDBusNotifications::init()
{
    m_bus = std::make_unique<PrivateBus>();
    QVERIFY2(!m_bus->address().isEmpty(), "dbus-daemon did not start");
    m_server = std::make_unique<FakeNotificationServer>();
}

void TestDBusNotifications::cleanup()
{
    m_server.reset();
    m_bus.reset();
}

void TestDBusNotifications::postsACriticalNotice()
{
    QVERIFY(m_server->start(m_bus->address()));
    DBusNotifications notifications(m_bus->address(), QStringLiteral("xqtm"));
    notifications.post(QStringLiteral("17 時 5 分 0 秒のお知らせ"),
                       QStringLiteral("お茶 <b>&\n二行目"));
    QTRY_COMPARE(m_server->notices.size(), 1);

    const FakeNotificationServer::Notice &notice = m_server->notices.first();
    QCOMPARE(notice.appName, QStringLiteral("ＸＱタイマー"));
    QCOMPARE(notice.replacesId, 0u);
    QCOMPARE(notice.appIcon, QStringLiteral("xqtm"));
    QCOMPARE(notice.summary, QStringLiteral("17 時 5 分 0 秒のお知らせ"));
    // Servers read the body as markup: the text's own markup characters arrive escaped.
    QCOMPARE(notice.body, QStringLiteral("お茶 &lt;b&gt;&amp;\n二行目"));
    QVERIFY(notice.actions.size() == 2 && notice.actions.first() == QLatin1String("default"));
    const QVariant urgency = notice.hints.value(QStringLiteral("urgency"));
    QCOMPARE(urgency.metaType(), QMetaType::fromType<uchar>());
    QCOMPARE(urgency.value<uchar>(), uchar(2));
    QCOMPARE(notice.hints.value(QStringLiteral("desktop-entry")).toString(), "xqtm");
    QCOMPARE(notice.expireTimeout, 0);

    notifications.withdraw();
    QTRY_COMPARE(m_server->closed, QList<uint>{FakeNotificationServer::idOf(0)});
    notifications.withdraw(); // nothing more to close
    notifications.post(QStringLiteral("a"), QStringLiteral("b"));
    QTRY_COMPARE(m_server->notices.size(), 2);
    QCOMPARE(m_server->closed.size(), 1);
}

// The connection is made on a worker thread and reported through the event loop. A notice posted
// after the worker is done but before the report has come is sent once it comes.
void TestDBusNotifications::aPostBeforeTheConnectionIsReportedIsSent()
{
    QVERIFY(m_server->start(m_bus->address()));
    DBusNotifications notifications(m_bus->address(), QStringLiteral("xqtm"));
    // Waits for the worker without running this thread's events.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(60000));
    notifications.post(QStringLiteral("s"), QStringLiteral("b"));
    QTRY_COMPARE(m_server->notices.size(), 1);
}

void TestDBusNotifications::withdrawalBeforeTheAnswerClosesTheNoticeWhenItComes()
{
    QVERIFY(m_server->start(m_bus->address()));
    m_server->answerLater = true;
    DBusNotifications notifications(m_bus->address(), QStringLiteral("xqtm"));
    QSignalSpy spy(&notifications, &Notifications::activated);

    // post() returns before the server has even seen the call: nothing waits for it.
    QTest::qWait(200); // the connection is made meanwhile
    notifications.post(QStringLiteral("first"), QString());
    QVERIFY(m_server->notices.isEmpty());
    QTRY_COMPARE(m_server->notices.size(), 1);

    notifications.withdraw();
    QTest::qWait(50);
    QVERIFY(m_server->closed.isEmpty()); // no id known yet
    m_server->answer();
    QTRY_COMPARE(m_server->closed, QList<uint>{FakeNotificationServer::idOf(0)});

    // A second notice replaces the first before its answer comes: only the second stays.
    m_server->answerLater = false;
    notifications.post(QStringLiteral("second"), QString());
    QTRY_COMPARE(m_server->notices.size(), 2);
    m_server->emitSignal(QStringLiteral("ActionInvoked"),
                         {FakeNotificationServer::idOf(1), QStringLiteral("default")});
    QTRY_COMPARE(spy.size(), 1);
    QCOMPARE(m_server->closed.size(), 1);
}

void TestDBusNotifications::reportsOnlyThePickOfItsNotice()
{
    QVERIFY(m_server->start(m_bus->address()));
    DBusNotifications notifications(m_bus->address(), QStringLiteral("xqtm"));
    QSignalSpy spy(&notifications, &Notifications::activated);
    notifications.post(QStringLiteral("s"), QStringLiteral("b"));
    QTRY_COMPARE(m_server->notices.size(), 1);
    const uint ours = FakeNotificationServer::idOf(0);

    // Signals arrive in order: once ours is reported, the two before it have been seen.
    m_server->emitSignal(QStringLiteral("ActionInvoked"), {ours + 100, QStringLiteral("default")});
    m_server->emitSignal(QStringLiteral("ActionInvoked"), {ours, QStringLiteral("other")});
    m_server->emitSignal(QStringLiteral("ActionInvoked"), {ours, QStringLiteral("default")});
    QTRY_COMPARE(spy.size(), 1);

    // A notice that the user dismissed is not closed again, and its id no longer counts.
    m_server->emitSignal(QStringLiteral("NotificationClosed"), {ours, 2u});
    m_server->emitSignal(QStringLiteral("ActionInvoked"), {ours, QStringLiteral("default")});
    QTest::qWait(100);
    QCOMPARE(spy.size(), 1);
    notifications.withdraw();
    QTest::qWait(100);
    QVERIFY(m_server->closed.isEmpty());
}

// The server sends the token for bringing a window forward just before the action it is for.
void TestDBusNotifications::thePickCarriesItsActivationToken()
{
    QVERIFY(m_server->start(m_bus->address()));
    DBusNotifications notifications(m_bus->address(), QStringLiteral("xqtm"));
    QSignalSpy spy(&notifications, &Notifications::activated);
    notifications.post(QStringLiteral("s"), QStringLiteral("b"));
    QTRY_COMPARE(m_server->notices.size(), 1);
    const uint ours = FakeNotificationServer::idOf(0);

    m_server->emitSignal(QStringLiteral("ActivationToken"), {ours + 1, QStringLiteral("other")});
    m_server->emitSignal(QStringLiteral("ActivationToken"), {ours, QStringLiteral("shell_TIME42")});
    m_server->emitSignal(QStringLiteral("ActionInvoked"), {ours, QStringLiteral("default")});
    QTRY_COMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("shell_TIME42"));

    // A token serves one pick; a server that sends none gives an empty one.
    m_server->emitSignal(QStringLiteral("ActionInvoked"), {ours, QStringLiteral("default")});
    QTRY_COMPARE(spy.size(), 2);
    QCOMPARE(spy.at(1).at(0).toString(), QString());
}

void TestDBusNotifications::aRefusedNoticeIsTriedOnceMore_data()
{
    QTest::addColumn<int>("refusals");
    QTest::addColumn<int>("calls");
    QTest::addColumn<bool>("shown");
    QTest::newRow("refused once") << 1 << 2 << true;
    QTest::newRow("refused twice") << 2 << 2 << false;
}

// A refusal is answered by one more try; a second one is reported, once, and tried no more.
void TestDBusNotifications::aRefusedNoticeIsTriedOnceMore()
{
    QFETCH(int, refusals);
    QFETCH(int, calls);
    QFETCH(bool, shown);
    QVERIFY(m_server->start(m_bus->address()));
    m_server->refusals = refusals;
    DBusNotifications notifications(m_bus->address(),
                                    QStringLiteral("xqtm"),
                                    DBusNotifications::EndDeadline,
                                    std::chrono::milliseconds(0));
    QSignalSpy failed(&notifications, &Notifications::failed);
    notifications.post(QStringLiteral("s"), QStringLiteral("b"));
    QTRY_COMPARE(m_server->notices.size(), calls);
    if (shown) {
        // The notice shown is the one withdrawn.
        notifications.withdraw();
        QTRY_COMPARE(m_server->closed, QList<uint>{FakeNotificationServer::idOf(0)});
        QCOMPARE(failed.size(), 0);
    } else {
        QTRY_COMPARE(failed.size(), 1);
        QVERIFY2(failed.at(0).at(0).toString().contains(m_server->refusal),
                 qPrintable(failed.at(0).at(0).toString()));
    }
    // Nothing more comes of it.
    QTest::qWait(100);
    QCOMPARE(m_server->notices.size(), calls);
    QCOMPARE(failed.size(), shown ? 0 : 1);
}

void TestDBusNotifications::withoutAServerNothingHappens()
{
    DBusNotifications notifications(m_bus->address(), QStringLiteral("xqtm"));
    QSignalSpy spy(&notifications, &Notifications::activated);
    notifications.post(QStringLiteral("s"), QStringLiteral("b"));
    QTest::qWait(300);
    notifications.withdraw();
    notifications.post(QStringLiteral("s"), QStringLiteral("b"));
    QTest::qWait(300);
    QCOMPARE(spy.size(), 0);
}

void TestDBusNotifications::withoutABusNothingHappens()
{
    DBusNotifications notifications(QString(), QStringLiteral("xqtm"));
    notifications.post(QStringLiteral("s"), QStringLiteral("b"));
    notifications.withdraw();
    DBusNotifications unreachable(QStringLiteral("unix:path=/nonexistent/bus"),
                                  QStringLiteral("xqtm"));
    unreachable.post(QStringLiteral("s"), QStringLiteral("b"));
    QTest::qWait(300);
    unreachable.withdraw();
}

void TestDBusNotifications::theEndWithdrawsAShownNotice()
{
    QVERIFY(m_server->start(m_bus->address()));
    {
        DBusNotifications notifications(m_bus->address(), QStringLiteral("xqtm"));
        QSignalSpy spy(&notifications, &Notifications::activated);
        notifications.post(QStringLiteral("s"), QStringLiteral("b"));
        QTRY_COMPARE(m_server->notices.size(), 1);
        // Shown: the answer with its id has come, so a pick of it is reported.
        m_server->emitSignal(QStringLiteral("ActionInvoked"),
                             {FakeNotificationServer::idOf(0), QStringLiteral("default")});
        QTRY_COMPARE(spy.size(), 1);
    }
    QTRY_COMPARE(m_server->closed, QList<uint>{FakeNotificationServer::idOf(0)});
}

void TestDBusNotifications::theEndDoesNotWaitForSilence_data()
{
    QTest::addColumn<bool>("post");
    QTest::addColumn<bool>("server");
    QTest::addColumn<bool>("answers");
    QTest::addColumn<bool>("stall");
    QTest::addColumn<bool>("bus");
    QTest::newRow("no notice sent") << false << true << true << false << true;
    QTest::newRow("server answers") << true << true << true << false << true;
    QTest::newRow("server never answers") << true << true << false << false << true;
    QTest::newRow("bus stalls") << true << true << false << true << true;
    QTest::newRow("no server") << true << false << false << false << true;
    QTest::newRow("no bus") << true << false << false << false << false;
}

// The end after an alarm comes back whatever the bus and the server do; how long it took is
// printed. Its bound is checked through its deadline, below, not by a time.
void TestDBusNotifications::theEndDoesNotWaitForSilence()
{
    QFETCH(bool, post);
    QFETCH(bool, server);
    QFETCH(bool, answers);
    QFETCH(bool, stall);
    QFETCH(bool, bus);
    if (server) {
        QVERIFY(m_server->start(m_bus->address()));
        m_server->answerLater = !answers;
    }
    auto notifications = std::make_unique<DBusNotifications>(bus ? m_bus->address() : QString(),
                                                             QStringLiteral("xqtm"));
    if (post) {
        notifications->post(QStringLiteral("17 時 5 分 0 秒のお知らせ"), QStringLiteral("b"));
        if (server)
            QTRY_COMPARE(m_server->notices.size(), 1);
    }
    if (stall)
        m_bus->stall();

    QElapsedTimer end;
    end.start();
    notifications.reset();
    const qint64 ms = end.elapsed();
    qInfo("the end took %lld ms", ms);
    if (server && answers)
        QTRY_COMPARE(m_server->closed.size(), post ? 1 : 0);
}

void TestDBusNotifications::theEndWaitsOnlyBeforeItsDeadline_data()
{
    QTest::addColumn<bool>("answers");
    QTest::newRow("server answers") << true;
    QTest::newRow("server never answers") << false;
}

// The end's only waits are calls that block for their answer (the pings); with its deadline over
// it makes none. A monitor of the bus sees every call, between two marks the test sends itself.
void TestDBusNotifications::theEndWaitsOnlyBeforeItsDeadline()
{
    QFETCH(bool, answers);
    QVERIFY(m_server->start(m_bus->address()));
    m_server->answerLater = !answers;
    QProcess monitor;
    monitor.start(QStringLiteral("dbus-monitor"),
                  {QStringLiteral("--address"), m_bus->address(), QStringLiteral("--monitor")});
    QVERIFY(monitor.waitForStarted());
    QByteArray seen;
    const auto mark = [&](const QString &member) {
        QDBusConnection marker = QDBusConnection::connectToBus(m_bus->address(), member);
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                           QStringLiteral("/org/freedesktop/DBus"),
                                                           QStringLiteral("org.freedesktop.DBus"),
                                                           member);
        const QByteArray line = "member=" + member.toLatin1();
        // The monitor may still be connecting: the mark goes again until it is seen.
        const bool marked = QTest::qWaitFor(
            [&] {
                marker.call(call);
                seen += monitor.readAllStandardOutput();
                return seen.contains(line);
            },
            60000);
        QDBusConnection::disconnectFromBus(member);
        return marked;
    };
    QVERIFY2(mark(QStringLiteral("GetId")), "the monitor saw nothing");

    auto notifications = std::make_unique<DBusNotifications>(
        m_bus->address(), QStringLiteral("xqtm"), std::chrono::milliseconds(0));
    notifications->post(QStringLiteral("17 時 5 分 0 秒のお知らせ"), QStringLiteral("b"));
    QTRY_COMPARE(m_server->notices.size(), 1);
    const qsizetype before = seen.size();
    notifications.reset();
    QVERIFY(mark(QStringLiteral("ListNames")));
    const QByteArray during = seen.mid(before);
    QVERIFY2(!during.contains("member=Ping"), during.constData());
    monitor.kill();
    monitor.waitForFinished();
}

QTEST_GUILESS_MAIN(TestDBusNotifications)
#include "test_dbusnotifications.moc"

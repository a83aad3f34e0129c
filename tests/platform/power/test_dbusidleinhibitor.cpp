// Holding the machine awake through a desktop portal on a session bus of the test's own, or
// through logind on a system bus of its own: what the calls carry, one inhibition at a time, a
// new reason taken before the old one goes, releases that come before the answer, the fall back
// to logind wherever the portal does not hold, callers that never wait, and nothing at all without
// the buses.
#include "platform/power/DBusIdleInhibitor.h"
#include "platform/process/ProgramLanguage.h"
#include "tests/platform/notifications/FakeNotificationServer.h"
#include "tests/platform/power/FakeInhibitPortal.h"
#include "tests/platform/power/FakeLogind.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

const QString First = QStringLiteral("ＸＱタイマーが 17:30:00 のアラームを待っています");
const QString Second = QStringLiteral("ＸＱタイマーが 18:00:00 のアラームを待っています");

} // namespace

// Which service the test expects to hold: the portal, or logind with no portal on the bus.
enum class Via { Portal, Logind };
Q_DECLARE_METATYPE(Via)

class TestDBusIdleInhibitor final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void holdsThroughThePortal_data();
    void holdsThroughThePortal();
    void aSecondHoldWithTheSameReasonDoesNothing_data();
    void aSecondHoldWithTheSameReasonDoesNothing();
    void aNewReasonHoldsBeforeTheOldGoes_data();
    void aNewReasonHoldsBeforeTheOldGoes();
    void theOldReasonStaysWhenTheNewOneIsRefused();
    void aReleaseBeforeTheAnswerLeavesNothingHeld_data();
    void aReleaseBeforeTheAnswerLeavesNothingHeld();
    void logindHoldsWhereThePortalDoesNot_data();
    void logindHoldsWhereThePortalDoesNot();
    void holdDoesNotWaitForThePortal();
    void withoutBusesNothingIsHeld_data();
    void withoutBusesNothingIsHeld();
    void theEndReleases_data();
    void theEndReleases();
    void theStandInProgramLogsEachEvent();
    void theReasonNamesTheAlarm_data();
    void theReasonNamesTheAlarm();

private:
    std::unique_ptr<DBusIdleInhibitor> inhibitor(std::chrono::milliseconds replyTimeout
                                                 = DBusIdleInhibitor::ReplyTimeout)
    {
        return std::make_unique<DBusIdleInhibitor>(
            m_session->address(), m_system->address(), replyTimeout);
    }
    // Starts logind, and the portal unless via says logind.
    bool startServices(Via via)
    {
        return m_logind->start(m_system->address())
               && (via == Via::Logind || m_portal->start(m_session->address()));
    }
    QStringList heldReasons(Via via) const
    {
        return via == Via::Portal ? m_portal->heldReasons() : m_logind->heldReasons();
    }
    qsizetype calls(Via via) const
    {
        return via == Via::Portal ? m_portal->calls.size() : m_logind->calls.size();
    }
    void answerLater(Via via)
    {
        if (via == Via::Portal)
            m_portal->answer = FakeInhibitPortal::Answer::Later;
        else
            m_logind->answer = FakeLogind::Answer::Later;
    }
    void answerNow(Via via)
    {
        if (via == Via::Portal)
            m_portal->answer = FakeInhibitPortal::Answer::Now;
        else
            m_logind->answer = FakeLogind::Answer::Now;
    }
    void answerWaiting(Via via)
    {
        if (via == Via::Portal)
            m_portal->answerWaiting();
        else
            m_logind->answerWaiting();
    }
    qsizetype waiting(Via via) const
    {
        return via == Via::Portal ? m_portal->waiting() : m_logind->waiting();
    }
    static void addViaRows()
    {
        QTest::addColumn<Via>("via");
        QTest::newRow("portal") << Via::Portal;
        QTest::newRow("logind") << Via::Logind;
    }

    std::unique_ptr<PrivateBus> m_session;
    std::unique_ptr<PrivateBus> m_system;
    std::unique_ptr<FakeInhibitPortal> m_portal;
    std::unique_ptr<FakeLogind> m_logind;
};

void TestDBusIdleInhibitor::init()
{
    m_session = std::make_unique<PrivateBus>();
    m_system = std::make_unique<PrivateBus>();
    QVERIFY2(!m_session->address().isEmpty() && !m_system->address().isEmpty(),
             "dbus-daemon did not start");
    m_portal = std::make_unique<FakeInhibitPortal>();
    m_logind = std::make_unique<FakeLogind>();
}

void TestDBusIdleInhibitor::cleanup()
{
    m_portal.reset();
    m_logind.reset();
    m_session.reset();
    m_system.reset();
}

void TestDBusIdleInhibitor::holdsThroughThePortal_data()
{
    QTest::addColumn<bool>("followsHandleToken");
    QTest::addColumn<int>("response");
    QTest::newRow("path from handle_token") << true << -1;
    QTest::newRow("path from handle_token, Response 0") << true << 0;
    // The request is the one the answer names, not the one the token would.
    QTest::newRow("path of the portal's own") << false << -1;
}

void TestDBusIdleInhibitor::holdsThroughThePortal()
{
    QFETCH(bool, followsHandleToken);
    QFETCH(int, response);
    QVERIFY(startServices(Via::Portal));
    m_portal->followsHandleToken = followsHandleToken;
    if (response >= 0)
        m_portal->response = uint(response);
    auto held = inhibitor();

    held->hold(First);
    QTRY_COMPARE(m_portal->heldReasons(), QStringList{First});
    const FakeInhibitPortal::Call call = m_portal->calls.first();
    QCOMPARE(call.window, QString());
    // Suspend only: the portal's idle flag (8) would keep the screen on as well.
    QCOMPARE(call.flags, 4u);
    const QString token = call.options.value(QStringLiteral("handle_token")).toString();
    QVERIFY2(!token.isEmpty(), "no handle_token");
    // The last element of an object path.
    QVERIFY2(QRegularExpression(QStringLiteral("^[A-Za-z0-9_]+$")).match(token).hasMatch(),
             qPrintable(token));
    QCOMPARE(call.options.keys(), (QStringList{"handle_token", "reason"}));

    // Nothing comes of an answer that holds: no second request, no lock.
    QTest::qWait(200);
    QCOMPARE(m_portal->calls.size(), 1);
    QVERIFY(m_logind->calls.isEmpty());

    held->release();
    QTRY_COMPARE(m_portal->closed, QStringList{call.request});
    QVERIFY(m_portal->heldReasons().isEmpty());
    held->release(); // nothing more to close
    QTest::qWait(100);
    QCOMPARE(m_portal->closed.size(), 1);
    QCOMPARE(m_portal->calls.size(), 1);
}

void TestDBusIdleInhibitor::aSecondHoldWithTheSameReasonDoesNothing_data()
{
    QTest::addColumn<Via>("via");
    QTest::addColumn<bool>("answered");
    QTest::newRow("portal, answered") << Via::Portal << true;
    QTest::newRow("portal, before the answer") << Via::Portal << false;
    QTest::newRow("logind, answered") << Via::Logind << true;
    QTest::newRow("logind, before the answer") << Via::Logind << false;
}

void TestDBusIdleInhibitor::aSecondHoldWithTheSameReasonDoesNothing()
{
    QFETCH(Via, via);
    QFETCH(bool, answered);
    QVERIFY(startServices(via));
    if (!answered)
        answerLater(via);
    auto held = inhibitor();

    held->hold(First);
    QTRY_COMPARE(calls(via), 1);
    if (answered)
        QTRY_COMPARE(heldReasons(via), QStringList{First});
    held->hold(First);
    answerWaiting(via);
    QTRY_COMPARE(heldReasons(via), QStringList{First});
    QTest::qWait(200);
    QCOMPARE(calls(via), 1);
    QCOMPARE(heldReasons(via), QStringList{First});

    // After a release the same reason is held anew.
    held->release();
    QTRY_VERIFY(heldReasons(via).isEmpty());
    answerNow(via);
    held->hold(First);
    QTRY_COMPARE(heldReasons(via), QStringList{First});
    QCOMPARE(calls(via), 2);
}

void TestDBusIdleInhibitor::aNewReasonHoldsBeforeTheOldGoes_data()
{
    addViaRows();
}

// There is never a moment without an inhibition, nor two once the new one holds.
void TestDBusIdleInhibitor::aNewReasonHoldsBeforeTheOldGoes()
{
    QFETCH(Via, via);
    QVERIFY(startServices(via));
    auto held = inhibitor();

    held->hold(First);
    QTRY_COMPARE(heldReasons(via), QStringList{First});
    answerLater(via);
    held->hold(Second);
    QTRY_COMPARE(waiting(via), 1);
    // The portal makes its request before it answers; logind hands out nothing before.
    QTest::qWait(100);
    QCOMPARE(heldReasons(via).first(), First);
    if (via == Via::Portal)
        QVERIFY(m_portal->closed.isEmpty());
    answerWaiting(via);
    QTRY_COMPARE(heldReasons(via), QStringList{Second});
    QCOMPARE(calls(via), 2);
    if (via == Via::Portal) {
        QCOMPARE(m_portal->closed, QStringList{m_portal->calls.at(0).request});
        QVERIFY(m_logind->calls.isEmpty());
    }

    // Back to the first reason, the second goes once the first holds again.
    answerNow(via);
    held->hold(First);
    QTRY_COMPARE(heldReasons(via), QStringList{First});
    QCOMPARE(calls(via), 3);
    held->release();
    QTRY_VERIFY(heldReasons(via).isEmpty());
}

// Better held for the old reason than not held.
void TestDBusIdleInhibitor::theOldReasonStaysWhenTheNewOneIsRefused()
{
    QVERIFY(startServices(Via::Portal));
    auto held = inhibitor();
    held->hold(First);
    QTRY_COMPARE(m_portal->heldReasons(), QStringList{First});

    m_portal->answer = FakeInhibitPortal::Answer::Refuse;
    m_logind->answer = FakeLogind::Answer::Refuse;
    held->hold(Second);
    QTRY_COMPARE(m_logind->calls.size(), 1);
    QTest::qWait(100);
    QCOMPARE(m_portal->calls.size(), 2);
    QCOMPARE(m_portal->heldReasons(), QStringList{First});

    held->release();
    QTRY_VERIFY(m_portal->heldReasons().isEmpty());
}

void TestDBusIdleInhibitor::aReleaseBeforeTheAnswerLeavesNothingHeld_data()
{
    QTest::addColumn<Via>("via");
    QTest::addColumn<bool>("holdAgain");
    QTest::newRow("portal") << Via::Portal << false;
    QTest::newRow("logind") << Via::Logind << false;
    // The first answer, late, is not taken for the second hold's.
    QTest::newRow("portal, held again before the answer") << Via::Portal << true;
    QTest::newRow("logind, held again before the answer") << Via::Logind << true;
}

void TestDBusIdleInhibitor::aReleaseBeforeTheAnswerLeavesNothingHeld()
{
    QFETCH(Via, via);
    QFETCH(bool, holdAgain);
    QVERIFY(startServices(via));
    answerLater(via);
    auto held = inhibitor();

    held->hold(First);
    QTRY_COMPARE(waiting(via), 1);
    held->release();
    if (holdAgain) {
        held->hold(First);
        QTRY_COMPARE(waiting(via), 2);
        answerWaiting(via);
    }
    answerWaiting(via);
    if (holdAgain) {
        QTRY_COMPARE(heldReasons(via), QStringList{First});
        QTest::qWait(200);
        QCOMPARE(heldReasons(via), QStringList{First});
        QCOMPARE(calls(via), 2);
        if (via == Via::Portal)
            QCOMPARE(m_portal->heldRequests(), QStringList{m_portal->calls.at(1).request});
    } else {
        QTRY_VERIFY(heldReasons(via).isEmpty());
        QCOMPARE(calls(via), 1);
        if (via == Via::Portal)
            QCOMPARE(m_portal->closed, QStringList{m_portal->calls.at(0).request});
    }
    // A release that came first does not lead to logind.
    QTest::qWait(100);
    if (via == Via::Portal)
        QVERIFY(m_logind->calls.isEmpty());
}

void TestDBusIdleInhibitor::logindHoldsWhereThePortalDoesNot_data()
{
    QTest::addColumn<QString>("portal");
    QTest::newRow("no portal on the bus") << "absent";
    QTest::newRow("portal without inhibit") << "refuses";
    QTest::newRow("portal's Response refuses") << "response 2";
    // Given up after the reply timeout; the request that the portal may yet make is closed.
    QTest::newRow("portal never answers") << "silent";
}

void TestDBusIdleInhibitor::logindHoldsWhereThePortalDoesNot()
{
    QFETCH(QString, portal);
    QVERIFY(startServices(portal == QLatin1String("absent") ? Via::Logind : Via::Portal));
    if (portal == QLatin1String("refuses"))
        m_portal->answer = FakeInhibitPortal::Answer::Refuse;
    else if (portal == QLatin1String("response 2"))
        m_portal->response = 2;
    else if (portal == QLatin1String("silent"))
        m_portal->answer = FakeInhibitPortal::Answer::Later;
    auto held = inhibitor(500ms);

    held->hold(First);
    QTRY_COMPARE_WITH_TIMEOUT(m_logind->heldReasons(), QStringList{First}, 60000);
    QCOMPARE(m_logind->calls.size(), 1);
    const FakeLogind::Call call = m_logind->calls.first();
    QCOMPARE(call.what, QStringLiteral("idle"));
    QCOMPARE(call.who, QStringLiteral("XQ Timer"));
    QCOMPARE(call.why, First);
    QCOMPARE(call.mode, QStringLiteral("block"));
    QTRY_VERIFY(m_portal->heldReasons().isEmpty());
    if (portal != QLatin1String("absent"))
        QCOMPARE(m_portal->calls.size(), 1);

    held->release();
    QTRY_VERIFY(m_logind->heldReasons().isEmpty());
    QCOMPARE(m_logind->calls.size(), 1);
}

// The portal has the call and has not answered, yet hold() came back: the test itself runs the
// stand-in's replies, and the hour-long reply timeout would stall a caller that waited.
void TestDBusIdleInhibitor::holdDoesNotWaitForThePortal()
{
    QVERIFY(startServices(Via::Portal));
    m_portal->answer = FakeInhibitPortal::Answer::Later;
    auto held = inhibitor(std::chrono::hours(1));

    held->hold(First);
    QTRY_COMPARE(m_portal->waiting(), 1);
    // Waiting for the portal, nothing else is tried.
    QTest::qWait(200);
    QVERIFY(m_logind->calls.isEmpty());
    QCOMPARE(m_portal->calls.size(), 1);

    m_portal->answerWaiting();
    held->release();
    QTRY_COMPARE(m_portal->closed.size(), 1);
    QVERIFY(m_portal->heldReasons().isEmpty());
    QVERIFY(m_logind->calls.isEmpty());
}

void TestDBusIdleInhibitor::withoutBusesNothingIsHeld_data()
{
    QTest::addColumn<QString>("session");
    QTest::addColumn<QString>("system");
    QTest::addColumn<bool>("logindRefuses");
    const QString none;
    const QString unreachable = QStringLiteral("unix:path=/nonexistent/bus");
    const QString bus = QStringLiteral("bus");
    QTest::newRow("no buses") << none << none << false;
    QTest::newRow("unreachable buses") << unreachable << unreachable << false;
    QTest::newRow("no portal, no system bus") << bus << none << false;
    QTest::newRow("no portal, logind refuses") << bus << bus << true;
}

void TestDBusIdleInhibitor::withoutBusesNothingIsHeld()
{
    QFETCH(QString, session);
    QFETCH(QString, system);
    QFETCH(bool, logindRefuses);
    QVERIFY(m_logind->start(m_system->address()));
    m_logind->answer = logindRefuses ? FakeLogind::Answer::Refuse : FakeLogind::Answer::Now;
    const auto address = [](const QString &given, const PrivateBus &bus) {
        return given == QLatin1String("bus") ? bus.address() : given;
    };
    {
        DBusIdleInhibitor held(address(session, *m_session), address(system, *m_system));
        held.hold(First);
        held.hold(Second);
        if (logindRefuses)
            QTRY_COMPARE(m_logind->calls.size(), 2);
        held.release();
        held.hold(First);
        QTest::qWait(300);
        QVERIFY(m_logind->heldReasons().isEmpty());
    }
    QVERIFY(m_logind->heldReasons().isEmpty());
    if (!logindRefuses)
        QVERIFY(m_logind->calls.isEmpty());
}

void TestDBusIdleInhibitor::theEndReleases_data()
{
    QTest::addColumn<Via>("via");
    QTest::addColumn<bool>("answered");
    QTest::newRow("portal") << Via::Portal << true;
    QTest::newRow("logind") << Via::Logind << true;
    QTest::newRow("portal, before the answer") << Via::Portal << false;
    QTest::newRow("logind, before the answer") << Via::Logind << false;
}

// The portal ends the requests of a caller that leaves the bus, as this stand-in does.
void TestDBusIdleInhibitor::theEndReleases()
{
    QFETCH(Via, via);
    QFETCH(bool, answered);
    QVERIFY(startServices(via));
    if (!answered)
        answerLater(via);
    {
        auto held = inhibitor();
        held->hold(First);
        if (answered)
            QTRY_COMPARE(heldReasons(via), QStringList{First});
        else
            QTRY_COMPARE(waiting(via), 1);
    }
    answerWaiting(via);
    QTRY_VERIFY(heldReasons(via).isEmpty());
}

// The stand-in portal that end-to-end tests start beside the program, with this class as the
// caller.
void TestDBusIdleInhibitor::theStandInProgramLogsEachEvent()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString log = folder.filePath(QStringLiteral("events"));
    QProcess portal;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_session->address());
    portal.setProcessEnvironment(environment);
    portal.setProcessChannelMode(QProcess::ForwardedChannels);
    portal.start(QStringLiteral(FAKE_INHIBIT_PORTAL), {log});
    QVERIFY(portal.waitForStarted());
    // The log is made once the portal's name is owned.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(log), 60000);
    const auto events = [&log] {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };

    {
        DBusIdleInhibitor held(m_session->address(), QString());
        held.hold(First);
        QTRY_COMPARE(events(), QStringLiteral("inhibit 4 %1\n").arg(First));
        held.hold(Second);
        QTRY_COMPARE(events(),
                     QStringLiteral("inhibit 4 %1\ninhibit 4 %2\nclose %1\n").arg(First, Second));
        held.release();
        QTRY_VERIFY(events().endsWith(QStringLiteral("close %1\n").arg(Second)));
        held.hold(First);
        QTRY_COMPARE(events().count(QStringLiteral("inhibit 4")), 3);
    }
    // The end closes it, or leaves the bus, which ends it too.
    QTRY_VERIFY(events().endsWith(QStringLiteral("close %1\n").arg(First))
                || events().endsWith(QStringLiteral("gone %1\n").arg(First)));
    portal.terminate();
    QVERIFY(portal.waitForFinished());
}

void TestDBusIdleInhibitor::theReasonNamesTheAlarm_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QTime>("alarm");
    QTest::addColumn<QString>("reason");
    QTest::newRow("Japanese") << "ja_JP" << QTime(17, 30)
                              << QStringLiteral("ＸＱタイマーが 17:30:00 のアラームを待っています");
    QTest::newRow("Japanese, the hour without a zero")
        << "ja_JP" << QTime(9, 5, 7)
        << QStringLiteral("ＸＱタイマーが 9:05:07 のアラームを待っています");
    QTest::newRow("English, midnight")
        << "en_US" << QTime(0, 0) << QStringLiteral("XQ Timer is waiting for the alarm at 0:00:00");
    QTest::newRow("English, in the evening")
        << "en_US" << QTime(23, 59, 59)
        << QStringLiteral("XQ Timer is waiting for the alarm at 23:59:59");
}

void TestDBusIdleInhibitor::theReasonNamesTheAlarm()
{
    QFETCH(QString, locale);
    QFETCH(QTime, alarm);
    QFETCH(QString, reason);
    ProgramLanguage language{QLocale(locale)};
    QVERIFY(language.install());
    QCOMPARE(IdleInhibitReason(alarm), reason);
}

QTEST_GUILESS_MAIN(TestDBusIdleInhibitor)
#include "test_dbusidleinhibitor.moc"

/*
 * Takes each inhibition through a chain of stages: session bus, portal, system bus, logind. hold()
 * appends an entry to m_inhibitions, and advance() moves it on once the bus it waits for is
 * connected or known to be missing. Answers and the portal's Response come through the event loop
 * and either make the entry held, pass it on to logind or end it. Each answer carries the entry's
 * id and looks it up again, since the vector may have changed in the meantime.
 */
#include "platform/power/DBusIdleInhibitor.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString InhibitInterface = QStringLiteral("org.freedesktop.portal.Inhibit");
const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString LogindService = QStringLiteral("org.freedesktop.login1");
const QString LogindPath = QStringLiteral("/org/freedesktop/login1");
const QString LogindInterface = QStringLiteral("org.freedesktop.login1.Manager");

// The portal's "suspend" flag. Its "idle" flag would also keep the screen from blanking, which a
// countdown has no need of.
constexpr uint SuspendFlag = 4;

// Qt keeps connections by name for the whole process, so each inhibitor needs names of its own:
// the first gets xq-inhibit-session-1 and xq-inhibit-system-1, the second the same with 2.
int nextConnectionNumber()
{
    static int number = 0;
    return ++number;
}

// Where the portal puts the request that Inhibit makes for handle_token: the caller's unique name
// without its colon and with each dot made an underscore, then the token.
QString requestPath(const QString &uniqueName, const QString &token)
{
    // For example, :1.42 and the token xqtm_3_77 give
    // /org/freedesktop/portal/desktop/request/1_42/xqtm_3_77.
    QString sender = uniqueName;
    if (sender.startsWith(QLatin1Char(':')))
        sender.remove(0, 1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return PortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

// Unique to this process and hard to guess, as the portal asks.
QString handleToken(quint64 id)
{
    return QStringLiteral("xqtm_%1_%2").arg(id).arg(QRandomGenerator::global()->generate());
}

} // namespace

DBusIdleInhibitor::DBusIdleInhibitor(const QString &sessionBusAddress,
                                     const QString &systemBusAddress,
                                     std::chrono::milliseconds replyTimeout)
    : m_replyTimeout(replyTimeout)
{
    const int number = nextConnectionNumber();
    m_session.name = QStringLiteral("xq-inhibit-session-%1").arg(number);
    m_system.name = QStringLiteral("xq-inhibit-system-%1").arg(number);
    startLink(m_session, sessionBusAddress);
    startLink(m_system, systemBusAddress);
}

DBusIdleInhibitor::~DBusIdleInhibitor()
{
    // Comes first, while m_session.bus is still there for closeRequest() to send on.
    release();
    finishLink(m_session);
    finishLink(m_system);
}

QString DBusIdleInhibitor::systemBusAddress()
{
    // An address in the environment wins and is taken as it stands; the usual socket counts only
    // if its file exists, and gives unix:path=/run/dbus/system_bus_socket.
    const QString address = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
    if (!address.isEmpty())
        return address;
    const QString socket = QStringLiteral("/run/dbus/system_bus_socket");
    if (QFileInfo::exists(socket))
        return QStringLiteral("unix:path=") + socket;
    return {};
}

void DBusIdleInhibitor::startLink(Link &link, const QString &address)
{
    // pending stays false and bus empty, which advance() takes for a missing bus.
    if (address.isEmpty())
        return;
    link.pending = true;
    // Connected before setFuture(), so that a connection made at once is still reported. The
    // lambda may keep a reference to the link because both links are members.
    connect(
        &link.connecting, &QFutureWatcher<bool>::finished, this, [this, &link] { linked(link); });
    // Connecting waits for the bus's answer, so it runs on a worker thread.
    link.connecting.setFuture(QtConcurrent::run([address, name = link.name] {
        // Works on copies, as the worker may outlive this object; the connection stays registered
        // under its name, where linked() picks it up.
        return QDBusConnection::connectToBus(address, name).isConnected();
    }));
}

void DBusIdleInhibitor::linked(Link &link)
{
    link.pending = false;
    if (link.connecting.result()) {
        link.bus = QDBusConnection(link.name);
        // Every Response of the portal, before any request is made, so that none is missed.
        if (&link == &m_session)
            link.bus->connect(PortalService,
                              QString(),
                              RequestInterface,
                              QStringLiteral("Response"),
                              this,
                              SLOT(onResponse(uint, QVariantMap, QDBusMessage)));
    }
    const Inhibition::Stage awaiting = &link == &m_session ? Inhibition::Stage::AwaitingSession
                                                           : Inhibition::Stage::AwaitingSystem;
    // The ids are gathered first because advance() can erase from m_inhibitions.
    std::vector<quint64> ids;
    for (const Inhibition &inhibition : m_inhibitions)
        if (inhibition.stage == awaiting)
            ids.push_back(inhibition.id);
    for (const quint64 id : ids)
        advance(id);
}

void DBusIdleInhibitor::finishLink(Link &link)
{
    // This copy must go first: Qt closes a named connection only once no QDBusConnection refers to
    // it.
    link.bus.reset();
    // A connection still being made is left to the end of the process.
    if (!link.connecting.isRunning())
        QDBusConnection::disconnectFromBus(link.name);
}

void DBusIdleInhibitor::hold(const QString &reason)
{
    // m_wanted is optional, so even an empty reason counts as new after release().
    if (m_wanted == reason)
        return;
    m_wanted = reason;
    Inhibition inhibition;
    inhibition.id = ++m_lastId;
    inhibition.reason = reason;
    m_inhibitions.push_back(inhibition);
    advance(inhibition.id);
}

void DBusIdleInhibitor::release()
{
    m_wanted.reset();
    std::vector<quint64> ids;
    for (const Inhibition &inhibition : m_inhibitions)
        ids.push_back(inhibition.id);
    for (const quint64 id : ids)
        if (Inhibition *inhibition = find(id))
            drop(*inhibition);
}

DBusIdleInhibitor::Inhibition *DBusIdleInhibitor::find(quint64 id)
{
    const auto it
        = std::find_if(m_inhibitions.begin(),
                       m_inhibitions.end(),
                       [id](const Inhibition &inhibition) { return inhibition.id == id; });
    return it == m_inhibitions.end() ? nullptr : &*it;
}

// A logind lock that is forgotten closes here, with the last copy of its descriptor.
void DBusIdleInhibitor::forget(quint64 id)
{
    std::erase_if(m_inhibitions,
                  [id](const Inhibition &inhibition) { return inhibition.id == id; });
}

// Takes the next step of an inhibition that waits for a bus.
void DBusIdleInhibitor::advance(quint64 id)
{
    Inhibition *inhibition = find(id);
    if (!inhibition)
        return;
    switch (inhibition->stage) {
    case Inhibition::Stage::AwaitingSession:
        if (m_session.pending)
            return;
        if (m_session.bus)
            askPortal(*inhibition);
        else
            toLogind(*inhibition);
        return;
    case Inhibition::Stage::AwaitingSystem:
        if (m_system.pending)
            return;
        // Without a system bus no service is left to ask, so the entry ends; an older one that
        // holds is not touched.
        if (m_system.bus)
            askLogind(*inhibition);
        else
            forget(id);
        return;
    default:
        return;
    }
}

void DBusIdleInhibitor::askPortal(Inhibition &inhibition)
{
    const QString token = handleToken(inhibition.id);
    // Stage and expected path are set before the call goes out, because the portal may send its
    // Response before the answer to Inhibit, and onResponse() finds the entry by this path.
    inhibition.stage = Inhibition::Stage::AskingPortal;
    inhibition.request = requestPath(m_session.bus->baseService(), token);
    QDBusMessage call = QDBusMessage::createMethodCall(
        PortalService, PortalPath, InhibitInterface, QStringLiteral("Inhibit"));
    const QVariantMap options{{QStringLiteral("handle_token"), token},
                              {QStringLiteral("reason"), inhibition.reason}};
    // The order and types make up the call's signature: window (none here), flags as an unsigned
    // integer, options.
    call << QString() << SuspendFlag << options;
    auto *watcher = new QDBusPendingCallWatcher(
        m_session.bus->asyncCall(call, static_cast<int>(m_replyTimeout.count())), this);
    // The lambda keeps the id, not the reference: m_inhibitions may move or lose the entry before
    // the answer. As a child of this object, the watcher cannot report after the object's end.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, id = inhibition.id] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
        portalAnswered(id, reply.isError() ? QString() : reply.value().path(), reply.error());
    });
}

void DBusIdleInhibitor::portalAnswered(quint64 id, const QString &request, const QDBusError &error)
{
    Inhibition *inhibition = find(id);
    if (!inhibition)
        return;
    if (error.isValid()) {
        // A portal that has not answered in time may still hold it: its request is made before
        // this close reaches it.
        if (error.type() == QDBusError::NoReply || error.type() == QDBusError::Timeout)
            closeRequest(inhibition->request);
        toLogind(*inhibition);
        return;
    }
    // A portal older than handle_token chooses the path itself.
    inhibition->request = request;
    // An early Response may have set refused, and drop() may have cleared wanted; either way the
    // request is closed here, and toLogind() decides whether the entry goes on or ends.
    if (inhibition->refused || !inhibition->wanted) {
        closeRequest(request);
        toLogind(*inhibition);
        return;
    }
    inhibition->stage = Inhibition::Stage::HeldByPortal;
    settle(id);
}

void DBusIdleInhibitor::onResponse(uint response, const QVariantMap &, const QDBusMessage &message)
{
    // 0 is success: portalAnswered() makes the entry held, so nothing is left to do.
    if (response == 0)
        return;
    for (Inhibition &inhibition : m_inhibitions) {
        if (inhibition.request != message.path())
            continue;
        if (inhibition.stage == Inhibition::Stage::AskingPortal) {
            // Only marked, as the answer is still due: were the entry moved to logind now,
            // portalAnswered() would later overwrite its stage.
            inhibition.refused = true;
        } else if (inhibition.stage == Inhibition::Stage::HeldByPortal) {
            // The desktop behind the portal could not hold it.
            closeRequest(inhibition.request);
            toLogind(inhibition);
        }
        // toLogind() may have erased the entry, which makes the loop's iterators invalid, so the
        // loop must not go on.
        return;
    }
}

// An inhibition that is still wanted goes on to logind; one that is not ends here.
void DBusIdleInhibitor::toLogind(Inhibition &inhibition)
{
    inhibition.request.clear();
    if (!inhibition.wanted) {
        forget(inhibition.id);
        return;
    }
    // advance() may erase the entry when there is no system bus, so callers must not use their
    // reference after toLogind().
    inhibition.stage = Inhibition::Stage::AwaitingSystem;
    advance(inhibition.id);
}

void DBusIdleInhibitor::askLogind(Inhibition &inhibition)
{
    inhibition.stage = Inhibition::Stage::AskingLogind;
    QDBusMessage call = QDBusMessage::createMethodCall(
        LogindService, LogindPath, LogindInterface, QStringLiteral("Inhibit"));
    // logind's Inhibit takes what, who, why and mode, in this order.
    call << QStringLiteral("idle") << QStringLiteral("XQ Timer") << inhibition.reason
         << QStringLiteral("block");
    auto *watcher = new QDBusPendingCallWatcher(
        m_system.bus->asyncCall(call, static_cast<int>(m_replyTimeout.count())), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, id = inhibition.id] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *watcher;
        logindAnswered(
            id, reply.isError() ? QDBusUnixFileDescriptor() : reply.value(), reply.isError());
    });
}

void DBusIdleInhibitor::logindAnswered(quint64 id, const QDBusUnixFileDescriptor &lock, bool failed)
{
    Inhibition *inhibition = find(id);
    if (!inhibition)
        return;
    // Nothing has been stored yet, so an unwanted lock ends with the answer's own copies of the
    // descriptor. Older entries stay, because they are dropped for a newer one only in settle().
    if (failed || !inhibition->wanted || !lock.isValid()) {
        forget(id);
        return;
    }
    inhibition->lock = lock;
    inhibition->stage = Inhibition::Stage::HeldByLogind;
    settle(id);
}

void DBusIdleInhibitor::settle(quint64 id)
{
    // Ids rise with each hold(). If 1 is held and 2 still being asked when 3 holds, 1 is closed
    // and erased, while 2 is only marked and ends with its answer; a later 4 is not touched.
    std::vector<quint64> older;
    for (const Inhibition &inhibition : m_inhibitions)
        if (inhibition.id < id)
            older.push_back(inhibition.id);
    for (const quint64 old : older)
        if (Inhibition *inhibition = find(old))
            drop(*inhibition);
}

void DBusIdleInhibitor::drop(Inhibition &inhibition)
{
    inhibition.wanted = false;
    switch (inhibition.stage) {
    case Inhibition::Stage::AskingPortal:
    case Inhibition::Stage::AskingLogind:
        // Closed when the answer comes.
        return;
    case Inhibition::Stage::HeldByPortal:
        closeRequest(inhibition.request);
        break;
    // Stages still waiting for a bus have nothing to close; a logind lock closes in forget().
    default:
        break;
    }
    forget(inhibition.id);
}

void DBusIdleInhibitor::closeRequest(const QString &request)
{
    if (!m_session.bus || request.isEmpty())
        return;
    m_session.bus->send(QDBusMessage::createMethodCall(
        PortalService, request, RequestInterface, QStringLiteral("Close")));
}

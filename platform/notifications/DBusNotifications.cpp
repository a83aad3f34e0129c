#include "platform/notifications/DBusNotifications.h"

#include "platform/process/ApplicationTitle.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QTimer>
#include <QVariantMap>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <utility>

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");

// Calls wait this long for the server; a reply that comes later finds its post forgotten.
constexpr int ReplyTimeoutMs = 5000;

// Servers read a body as simple markup when they can, so the text's own markup characters are
// escaped.
QString bodyMarkup(const QString &plain)
{
    QString text = plain;
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return text;
}

int nextConnectionNumber()
{
    static int number = 0;
    return ++number;
}

QDBusMessage closeCall(uint id)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        Service, Path, Interface, QStringLiteral("CloseNotification"));
    call << id;
    return call;
}

// Answered by the D-Bus library of whoever owns the name, or by the bus itself, in the order of
// the messages sent before it.
QDBusMessage pingCall(const QString &service, const QString &path)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    call.setAutoStartService(false);
    return call;
}

} // namespace

DBusNotifications::DBusNotifications(const QString &busAddress,
                                     const QString &iconName,
                                     std::chrono::milliseconds endDeadline,
                                     std::chrono::milliseconds retryDelay)
    : m_iconName(iconName)
    , m_endDeadline(endDeadline)
    , m_retryDelay(retryDelay)
    , m_connectionName(QStringLiteral("xq-notifications-%1").arg(nextConnectionNumber()))
    , m_busAddress(busAddress)
{}

void DBusNotifications::connectToBus()
{
    if (m_busAddress.isEmpty() || m_connectionStarted)
        return;
    m_connectionStarted = true;
    m_connectionPending = true;
    connect(&m_connecting, &QFutureWatcher<bool>::finished, this, &DBusNotifications::connected);
    // Connecting waits for the bus's answer, so it runs on a worker thread.
    m_connecting.setFuture(QtConcurrent::run([address = m_busAddress, name = m_connectionName] {
        return QDBusConnection::connectToBus(address, name).isConnected();
    }));
}

DBusNotifications::~DBusNotifications()
{
    if (m_bus && m_sent) {
        // Withdraws what can be withdrawn within one short deadline and goes: a ping to the
        // server comes back after its answers to the posts before it, and a ping to the bus after
        // the withdrawal has left. A post still unanswered then is left to the server.
        QDeadlineTimer deadline(m_endDeadline);
        const auto ping = [this, &deadline](const QString &service, const QString &path) {
            if (!deadline.hasExpired())
                m_bus->call(pingCall(service, path),
                            QDBus::Block,
                            static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
        };
        if (!findChildren<QDBusPendingCallWatcher *>().isEmpty())
            ping(Service, Path);
        // The answers that came are waiting as events for the watchers: deliver just those.
        for (QDBusPendingCallWatcher *watcher : findChildren<QDBusPendingCallWatcher *>())
            QCoreApplication::sendPostedEvents(watcher, QEvent::MetaCall);
        withdraw();
        ping(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"));
    }
    m_bus.reset();
    // A connection still being made is left to the end of the process.
    if (!m_connecting.isRunning())
        QDBusConnection::disconnectFromBus(m_connectionName);
}

QString DBusNotifications::sessionBusAddress()
{
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty())
        return address;
    // The bus that systemd starts for every login; D-Bus's own fallback would start a new bus.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus")))
        return QStringLiteral("unix:path=") + runtime + QStringLiteral("/bus");
    return {};
}

void DBusNotifications::connected()
{
    m_connectionPending = false;
    if (!m_connecting.result()) {
        m_waiting.reset();
        return;
    }
    m_bus = QDBusConnection(m_connectionName);
    m_bus->connect(QString(),
                   Path,
                   Interface,
                   QStringLiteral("ActionInvoked"),
                   this,
                   SLOT(onActionInvoked(uint, QString)));
    m_bus->connect(QString(),
                   Path,
                   Interface,
                   QStringLiteral("ActivationToken"),
                   this,
                   SLOT(onActivationToken(uint, QString)));
    m_bus->connect(QString(),
                   Path,
                   Interface,
                   QStringLiteral("NotificationClosed"),
                   this,
                   SLOT(onNotificationClosed(uint, uint)));
    if (m_waiting) {
        const auto [summary, body] = *m_waiting;
        m_waiting.reset();
        send(summary, body);
    }
}

void DBusNotifications::post(const QString &summary, const QString &body)
{
    withdraw();
    connectToBus();
    if (m_bus)
        send(summary, body);
    else if (m_connectionPending)
        m_waiting.emplace(summary, body);
}

void DBusNotifications::withdraw()
{
    ++m_generation;
    m_waiting.reset();
    if (m_shown != 0)
        close(m_shown);
    m_shown = 0;
    m_token.clear();
}

void DBusNotifications::send(const QString &summary, const QString &body, bool retry)
{
    QDBusMessage call
        = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("urgency"), QVariant::fromValue(uchar(2))},
                            {QStringLiteral("desktop-entry"), m_iconName}};
    //: The notice's one action, which brings the alarm dialog forward.
    const QString show = tr("表示", "notice action");
    call << ApplicationTitle() << uint(0) << m_iconName << summary << bodyMarkup(body)
         << QStringList{QStringLiteral("default"), show} << hints << int(0);
    auto *watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(call, ReplyTimeoutMs), this);
    m_sent = true;
    const quint64 generation = m_generation;
    connect(watcher,
            &QDBusPendingCallWatcher::finished,
            this,
            [this, watcher, generation, summary, body, retry] {
                watcher->deleteLater();
                const QDBusPendingReply<uint> reply = *watcher;
                if (reply.isError()) {
                    refused(reply.error(), generation, summary, body, retry);
                    return;
                }
                if (generation == m_generation)
                    m_shown = reply.value();
                else
                    close(reply.value());
            });
}

// Without a server there is nobody to refuse; a notice that is no longer wanted is not tried
// again.
void DBusNotifications::refused(const QDBusError &error,
                                quint64 generation,
                                const QString &summary,
                                const QString &body,
                                bool retry)
{
    if (error.type() == QDBusError::ServiceUnknown || generation != m_generation)
        return;
    if (retry) {
        //: One line on standard error: the desktop refused the alarm's notice twice. %1 is the
        //: desktop's own error name and message.
        emit failed(tr("デスクトップが通知を表示しませんでした（%1）。")
                        .arg(error.name() + QStringLiteral(": ") + error.message()));
        return;
    }
    QTimer::singleShot(m_retryDelay, this, [this, generation, summary, body] {
        if (generation == m_generation && m_bus)
            send(summary, body, true);
    });
}

void DBusNotifications::close(uint id)
{
    m_bus->send(closeCall(id));
}

void DBusNotifications::onActionInvoked(uint id, const QString &action)
{
    if (id != 0 && id == m_shown && action == QLatin1String("default"))
        emit activated(std::exchange(m_token, QString()));
}

// Sent just before the action it is for.
void DBusNotifications::onActivationToken(uint id, const QString &token)
{
    if (id != 0 && id == m_shown)
        m_token = token;
}

void DBusNotifications::onNotificationClosed(uint id, uint)
{
    if (id == m_shown)
        m_shown = 0;
}

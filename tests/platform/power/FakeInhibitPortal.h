#pragma once

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// A desktop portal with only its inhibit interface (org.freedesktop.portal.Inhibit on
// org.freedesktop.portal.Desktop), which records the calls it gets and keeps each request until
// it is closed or its caller leaves the bus, as the real portal does. It answers at once, when
// told, or with an error; after an answer it can send a Response on the request.
class FakeInhibitPortal final : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")

public:
    enum class Answer {
        Now,
        Later,  // through answerWaiting() only
        Refuse, // an error, as from a portal whose desktop has no inhibit backend
    };
    struct Call
    {
        QString window;
        uint flags;
        QVariantMap options;
        QString reason;
        // The request's path, empty for a refused call.
        QString request;
        QString caller;
    };

    explicit FakeInhibitPortal(const QString &connectionName = QStringLiteral("fake-portal"))
        : m_connectionName(connectionName)
        , m_requests(*this)
    {
        connect(&m_callers,
                &QDBusServiceWatcher::serviceUnregistered,
                this,
                &FakeInhibitPortal::callerLeft);
    }
    ~FakeInhibitPortal() override
    {
        // The objects leave the bus, and the deliveries still queued for them go, while their
        // connection lives: Qt 6.8 reaches into the connection when such an event is deleted.
        if (m_bus) {
            m_bus->unregisterObject(RequestRoot, QDBusConnection::UnregisterTree);
            m_bus->unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
        }
        QCoreApplication::removePostedEvents(&m_requests);
        QCoreApplication::removePostedEvents(this);
        m_bus.reset();
        QDBusConnection::disconnectFromBus(m_connectionName);
    }

    // Owns the portal's name on the bus at address; false when that fails.
    bool start(const QString &address)
    {
        m_bus.emplace(QDBusConnection::connectToBus(address, m_connectionName));
        if (!m_bus->isConnected())
            return false;
        m_callers.setConnection(*m_bus);
        m_callers.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
        return m_bus->registerObject(QStringLiteral("/org/freedesktop/portal/desktop"),
                                     this,
                                     QDBusConnection::ExportAllSlots)
               && m_bus->registerVirtualObject(RequestRoot, &m_requests, QDBusConnection::SubPath)
               && m_bus->registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }

    Answer answer = Answer::Now;
    // The Response sent on the request after each answer; none when unset.
    std::optional<uint> response;
    // The request's path comes from handle_token, as with portals since 0.9; otherwise the portal
    // makes one up, as older ones did.
    bool followsHandleToken = true;

    QList<Call> calls;
    // The requests closed by Request.Close, and those that ended because their caller left.
    QStringList closed;
    QStringList gone;

    // The reasons of the requests made and not ended, oldest first.
    QStringList heldReasons() const
    {
        QStringList reasons;
        for (const Call &call : calls)
            if (isHeld(call.request))
                reasons.append(call.reason);
        return reasons;
    }
    QStringList heldRequests() const
    {
        QStringList requests;
        for (const Call &call : calls)
            if (isHeld(call.request))
                requests.append(call.request);
        return requests;
    }
    qsizetype waiting() const { return m_unanswered.size(); }

    // Answers the oldest call that waits.
    void answerWaiting()
    {
        if (m_unanswered.isEmpty())
            return;
        const auto [message, request] = m_unanswered.takeFirst();
        m_bus->send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        if (response) {
            QDBusMessage signal
                = QDBusMessage::createSignal(request,
                                             QStringLiteral("org.freedesktop.portal.Request"),
                                             QStringLiteral("Response"));
            signal << *response << QVariantMap();
            m_bus->send(signal);
        }
    }

signals:
    // One of each event, for a log of them.
    void inhibited(uint flags, const QString &reason);
    void requestClosed(const QString &reason);
    void callerGone(const QString &reason);

public slots:
    QDBusObjectPath Inhibit(const QString &window, uint flags, const QVariantMap &options)
    {
        Call call{window,
                  flags,
                  options,
                  options.value(QStringLiteral("reason")).toString(),
                  QString(),
                  message().service()};
        if (answer == Answer::Refuse) {
            calls.append(call);
            sendErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such interface"));
            return {};
        }
        QString sender = call.caller.mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString token = followsHandleToken
                                  ? options.value(QStringLiteral("handle_token")).toString()
                                  : QStringLiteral("t%1").arg(calls.size());
        call.request = RequestRoot + QLatin1Char('/') + sender + QLatin1Char('/') + token;
        calls.append(call);
        m_callers.addWatchedService(call.caller);
        emit inhibited(flags, call.reason);
        // The request is made before the answer, as the portal does.
        setDelayedReply(true);
        m_unanswered.append({message(), call.request});
        if (answer == Answer::Now)
            answerWaiting();
        return {};
    }

private:
    // Request.Close on every request's path.
    class Requests final : public QDBusVirtualObject
    {
    public:
        explicit Requests(FakeInhibitPortal &portal)
            : m_portal(portal)
        {}
        QString introspect(const QString &) const override { return {}; }
        bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
        {
            if (message.type() != QDBusMessage::MethodCallMessage
                || message.interface() != QLatin1String("org.freedesktop.portal.Request")
                || message.member() != QLatin1String("Close"))
                return false;
            if (!m_portal.end(message.path(), m_portal.closed)) {
                connection.send(message.createErrorReply(QDBusError::UnknownObject,
                                                         QStringLiteral("No such request")));
                return true;
            }
            emit m_portal.requestClosed(m_portal.reasonOf(message.path()));
            connection.send(message.createReply());
            return true;
        }

    private:
        FakeInhibitPortal &m_portal;
    };

    static inline const QString RequestRoot
        = QStringLiteral("/org/freedesktop/portal/desktop/request");

    bool isHeld(const QString &request) const
    {
        return !request.isEmpty() && !closed.contains(request) && !gone.contains(request);
    }
    QString reasonOf(const QString &request) const
    {
        for (const Call &call : calls)
            if (call.request == request)
                return call.reason;
        return {};
    }
    bool end(const QString &request, QStringList &into)
    {
        if (!isHeld(request))
            return false;
        into.append(request);
        return true;
    }
    void callerLeft(const QString &caller)
    {
        for (const Call &call : calls)
            if (call.caller == caller && end(call.request, gone))
                emit callerGone(call.reason);
    }

    QString m_connectionName;
    std::optional<QDBusConnection> m_bus;
    Requests m_requests;
    QDBusServiceWatcher m_callers;
    QList<std::pair<QDBusMessage, QString>> m_unanswered;
};

#pragma once

#include "platform/power/IdleInhibitor.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusUnixFileDescriptor>
#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <optional>
#include <vector>

class QDBusMessage;

// Holds the machine awake over D-Bus: through the desktop portal on the session bus
// (org.freedesktop.portal.Inhibit, "suspend"), or, where no portal holds it (none on the bus, an
// error, a refusal in its Response, no answer within replyTimeout), through logind's "idle" lock
// on the system bus, which lasts as long as the file descriptor that logind hands out is open.
//
// A new reason is held before the old one goes; when the new one cannot be held at all, the old
// one stays.
//
// Nothing here waits: each bus is connected on a worker thread, and every call is asynchronous.
// What is released before its answer came is closed when the answer comes. Each bus gets a
// connection of its own, so the end closes whatever is left: the portal ends the requests of a
// connection that goes, and logind's lock goes with the descriptor. Without either bus, or when
// both refuse, nothing is held and nothing is reported.
class DBusIdleInhibitor final : public QObject, public IdleInhibitor
{
    Q_OBJECT

public:
    // A portal answers at once, after it is started if need be; one that has not answered by
    // then is taken for absent.
    static constexpr std::chrono::milliseconds ReplyTimeout{10000};

    // sessionBusAddress and systemBusAddress are D-Bus addresses (empty: no such bus);
    // replyTimeout bounds the wait for each answer.
    DBusIdleInhibitor(const QString &sessionBusAddress,
                      const QString &systemBusAddress,
                      std::chrono::milliseconds replyTimeout = ReplyTimeout);
    ~DBusIdleInhibitor() override;
    DBusIdleInhibitor(const DBusIdleInhibitor &) = delete;
    DBusIdleInhibitor &operator=(const DBusIdleInhibitor &) = delete;

    // The address of the system bus, or empty when there is none to reach.
    static QString systemBusAddress();

    void hold(const QString &reason) override;
    void release() override;

private slots:
    // By name: QDBusConnection::connect takes no member-function pointers. The portal's Response
    // to a request, sent once its desktop has held or refused it; message tells which request.
    void onResponse(uint response, const QVariantMap &results, const QDBusMessage &message);

private:
    // One bus, connected on a worker thread.
    struct Link
    {
        QString name;
        QFutureWatcher<bool> connecting;
        // Set until the worker's report has come.
        bool pending = false;
        std::optional<QDBusConnection> bus;
    };

    // One inhibition, from the hold() that asks for it until it is dropped.
    struct Inhibition
    {
        enum class Stage {
            AwaitingSession, // the session bus is still being connected
            AskingPortal,
            AwaitingSystem, // the system bus is still being connected
            AskingLogind,
            HeldByPortal,
            HeldByLogind,
        };
        quint64 id = 0;
        QString reason;
        Stage stage = Stage::AwaitingSession;
        // Cleared once a newer inhibition holds, or by release(): what is still asked for is
        // closed when it comes.
        bool wanted = true;
        // The portal's Response refused it before the answer to Inhibit came.
        bool refused = false;
        // The portal's request: the path that handle_token names until the answer says.
        QString request;
        QDBusUnixFileDescriptor lock;
    };

    void startLink(Link &link, const QString &address);
    void linked(Link &link);
    void finishLink(Link &link);

    Inhibition *find(quint64 id);
    void forget(quint64 id);
    void advance(quint64 id);
    void askPortal(Inhibition &inhibition);
    void portalAnswered(quint64 id, const QString &request, const QDBusError &error);
    void toLogind(Inhibition &inhibition);
    void askLogind(Inhibition &inhibition);
    void logindAnswered(quint64 id, const QDBusUnixFileDescriptor &lock, bool failed);
    // An inhibition holds: the older ones go.
    void settle(quint64 id);
    // Ends what the inhibition holds now, or marks it to be closed when it comes.
    void drop(Inhibition &inhibition);
    void closeRequest(const QString &request);

    std::chrono::milliseconds m_replyTimeout;
    Link m_session;
    Link m_system;
    // The reason of the last hold() since the last release().
    std::optional<QString> m_wanted;
    // Oldest first.
    std::vector<Inhibition> m_inhibitions;
    quint64 m_lastId = 0;
};

#pragma once

#include "platform/notifications/Notifications.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QFutureWatcher>

#include <chrono>
#include <optional>
#include <utility>

// Notices through the notification server of a D-Bus session bus (org.freedesktop.Notifications),
// as critical notices with the program's icon. Nothing here waits for the bus or the server: the
// connection is made on a worker thread, and every call is asynchronous. Without a bus or a server
// nothing is shown and nothing else changes. A server that refuses a notice (one that limits how
// often a program may post, say) gets it once more after retryDelay; a second refusal is reported
// by failed(). The activation token that the server sends before the notice's default action
// comes with activated().
class DBusNotifications final : public Notifications
{
    Q_OBJECT

public:
    // A server that answers at all answers in a few milliseconds; one that does not, or a stalled
    // bus, costs the end no more than this.
    static constexpr std::chrono::milliseconds EndDeadline{250};
    static constexpr std::chrono::milliseconds RetryDelay{1000};

    // busAddress is a D-Bus address (empty: no bus), connected to by connectToBus() or at the
    // first post; iconName names the icon in the icon theme; endDeadline bounds the wait of the
    // end; retryDelay is the wait before a refused notice is posted again.
    DBusNotifications(const QString &busAddress,
                      const QString &iconName,
                      std::chrono::milliseconds endDeadline = EndDeadline,
                      std::chrono::milliseconds retryDelay = RetryDelay);
    // Withdraws a notice that is still shown: the program is ending, and its notice must not
    // outlive it. Waits for the server and the bus only until the end's deadline.
    ~DBusNotifications() override;

    // The address of the user's session bus, or empty when there is none to reach without
    // starting one.
    static QString sessionBusAddress();

    // Starts connecting to the bus, on a worker thread, unless that has begun.
    void connectToBus();

    void post(const QString &summary, const QString &body) override;
    void withdraw() override;

private slots:
    // Slots by name: QDBusConnection::connect takes no member-function pointers.
    void onActionInvoked(uint id, const QString &action);
    void onActivationToken(uint id, const QString &token);
    void onNotificationClosed(uint id, uint reason);

private:
    void connected();
    // retry: this is the second try of a refused notice.
    void send(const QString &summary, const QString &body, bool retry = false);
    void refused(const QDBusError &error,
                 quint64 generation,
                 const QString &summary,
                 const QString &body,
                 bool retry);
    void close(uint id);

    QString m_iconName;
    std::chrono::milliseconds m_endDeadline;
    std::chrono::milliseconds m_retryDelay;
    QString m_connectionName;
    QString m_busAddress;
    QFutureWatcher<bool> m_connecting;
    bool m_connectionStarted = false;
    // Set until connected() has run. The future itself may be finished already while its
    // watcher's report still waits in the event queue.
    bool m_connectionPending = false;
    std::optional<QDBusConnection> m_bus;
    // A notice posted before the connection was ready.
    std::optional<std::pair<QString, QString>> m_waiting;
    // Counts posts and withdrawals: a reply to an older post brings the id of a notice that
    // is no longer wanted.
    quint64 m_generation = 0;
    uint m_shown = 0;
    // The activation token that came for the shown notice.
    QString m_token;
    bool m_sent = false;
};

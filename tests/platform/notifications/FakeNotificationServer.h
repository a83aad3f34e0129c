#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include <optional>

#include <signal.h>

// A D-Bus bus of the test's own (dbus-daemon with no services to start), so that nothing reaches
// the user's desktop and no installed notification server answers.
class PrivateBus final
{
public:
    PrivateBus()
    {
        const QString config = m_folder.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>session</type><listen>unix:dir="
            + QFile::encodeName(m_folder.path())
            + "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
              "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
              "<allow own=\"*\"/></policy></busconfig>\n");
        file.close();
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config,
                        QStringLiteral("--nofork"),
                        QStringLiteral("--print-address")});
        if (m_daemon.waitForStarted(5000) && m_daemon.waitForReadyRead(5000))
            m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
    }
    ~PrivateBus()
    {
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    // Empty when dbus-daemon did not start.
    const QString &address() const { return m_address; }
    // Stops the bus where it is: connections stay open, and nothing is answered or passed on.
    void stall() { ::kill(static_cast<pid_t>(m_daemon.processId()), SIGSTOP); }

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
};

// A notification server that records the calls it gets and answers them now or when told.
class FakeNotificationServer final : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Notice
    {
        QString appName;
        uint replacesId;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout;
    };

    // Registers the server on the bus at address; false when that fails.
    bool start(const QString &address)
    {
        m_bus.emplace(QDBusConnection::connectToBus(address, QStringLiteral("fake-server")));
        return m_bus->isConnected()
               && m_bus->registerObject(QStringLiteral("/org/freedesktop/Notifications"),
                                        this,
                                        QDBusConnection::ExportAllSlots)
               && m_bus->registerService(QStringLiteral("org.freedesktop.Notifications"));
    }
    ~FakeNotificationServer() override
    {
        m_bus.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-server"));
    }

    QList<Notice> notices;
    QList<uint> closed;
    // When set, Notify answers only through answer().
    bool answerLater = false;
    // So many Notify calls to come are refused with this error.
    int refusals = 0;
    QString refusal
        = QStringLiteral("org.freedesktop.Notifications.Error.ExcessNotificationGeneration");

    // Answers the oldest Notify call that waits, with the id it would have got.
    void answer()
    {
        if (!m_unanswered.isEmpty())
            m_bus->send(
                m_unanswered.takeFirst().createReply(QVariant::fromValue(idOf(m_answered++))));
    }
    static uint idOf(qsizetype notice) { return static_cast<uint>(41 + notice); }

    void emitSignal(const QString &name, const QVariantList &arguments)
    {
        QDBusMessage signal
            = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                         QStringLiteral("org.freedesktop.Notifications"),
                                         name);
        signal.setArguments(arguments);
        m_bus->send(signal);
    }

public slots:
    uint Notify(const QString &appName,
                uint replacesId,
                const QString &appIcon,
                const QString &summary,
                const QString &body,
                const QStringList &actions,
                const QVariantMap &hints,
                int expireTimeout)
    {
        notices.append(
            {appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout});
        if (refusals > 0) {
            --refusals;
            sendErrorReply(refusal, QStringLiteral("Created too many similar notifications"));
            return 0;
        }
        if (!answerLater)
            return idOf(m_answered++);
        setDelayedReply(true);
        m_unanswered.append(message());
        return 0;
    }
    void CloseNotification(uint id) { closed.append(id); }
    QStringList GetCapabilities() { return {QStringLiteral("body"), QStringLiteral("actions")}; }

private:
    std::optional<QDBusConnection> m_bus;
    QList<QDBusMessage> m_unanswered;
    qsizetype m_answered = 0;
};

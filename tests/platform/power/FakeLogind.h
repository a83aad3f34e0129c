#pragma once

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

// logind's Inhibit (org.freedesktop.login1.Manager), which records the calls it gets and hands
// out the write end of a pipe for each lock: the lock is held while some process has that end
// open, and its release shows on the read end that this keeps.
class FakeLogind final : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    enum class Answer {
        Now,
        Later,  // through answerWaiting() only
        Refuse, // as for a caller that may not inhibit
    };
    struct Call
    {
        QString what;
        QString who;
        QString why;
        QString mode;
    };

    ~FakeLogind() override
    {
        // As the portal's stand-in: off the bus, and no delivery left, before the connection goes.
        if (m_bus)
            m_bus->unregisterObject(QStringLiteral("/org/freedesktop/login1"));
        QCoreApplication::removePostedEvents(this);
        m_bus.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-logind"));
        for (const Lock &lock : m_locks)
            ::close(lock.readEnd);
    }

    // Registers logind on the bus at address; false when that fails or the bus cannot pass file
    // descriptors.
    bool start(const QString &address)
    {
        m_bus.emplace(QDBusConnection::connectToBus(address, QStringLiteral("fake-logind")));
        return m_bus->isConnected()
               && (m_bus->connectionCapabilities() & QDBusConnection::UnixFileDescriptorPassing)
               && m_bus->registerObject(
                   QStringLiteral("/org/freedesktop/login1"), this, QDBusConnection::ExportAllSlots)
               && m_bus->registerService(QStringLiteral("org.freedesktop.login1"));
    }

    Answer answer = Answer::Now;
    QList<Call> calls;

    // The reasons (why) of the locks handed out whose descriptor is still open somewhere, oldest
    // first.
    QStringList heldReasons() const
    {
        QStringList reasons;
        for (const Lock &lock : m_locks)
            if (isOpen(lock.readEnd))
                reasons.append(lock.why);
        return reasons;
    }
    qsizetype waiting() const { return m_unanswered.size(); }

    // Answers the oldest call that waits with a new lock.
    void answerWaiting()
    {
        if (m_unanswered.isEmpty())
            return;
        const auto [message, why] = m_unanswered.takeFirst();
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            m_bus->send(message.createErrorReply(QDBusError::Failed, QStringLiteral("no pipe")));
            return;
        }
        m_locks.append({ends[0], why});
        {
            // The message takes a copy of the write end; this process keeps none.
            const QDBusUnixFileDescriptor writeEnd(ends[1]);
            ::close(ends[1]);
            m_bus->send(message.createReply(QVariant::fromValue(writeEnd)));
        }
    }

public slots:
    QDBusUnixFileDescriptor
    Inhibit(const QString &what, const QString &who, const QString &why, const QString &mode)
    {
        calls.append({what, who, why, mode});
        if (answer == Answer::Refuse) {
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Permission denied"));
            return {};
        }
        setDelayedReply(true);
        m_unanswered.append({message(), why});
        if (answer == Answer::Now)
            answerWaiting();
        return {};
    }

private:
    struct Lock
    {
        int readEnd;
        QString why;
    };

    // A pipe whose write ends are all closed reads as hung up.
    static bool isOpen(int readEnd)
    {
        pollfd end{readEnd, POLLIN, 0};
        return ::poll(&end, 1, 0) == 0;
    }

    std::optional<QDBusConnection> m_bus;
    QList<std::pair<QDBusMessage, QString>> m_unanswered;
    QList<Lock> m_locks;
};

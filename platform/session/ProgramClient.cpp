/*
 * Sends commands over the session bus to the program that owns the name and turns each reply into
 * an Outcome. The command methods choose interface, method and arguments; call() does the blocking
 * exchange and sorts the errors, and status() then unpacks the returned values. A later success
 * does not clear m_failure, so it has meaning only right after a Failed.
 */
#include "platform/session/ProgramClient.h"

#include "platform/notifications/DBusNotifications.h"
#include "platform/session/ProgramService.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QThread>

namespace {

// Long enough for a program that is busy starting; a command line that waits longer seems hung.
constexpr int CallTimeoutMs = 20000;

// Hours, minutes and seconds as the bus carries them: three of type q.
QVariantList fields(std::uint16_t hours, std::uint16_t minutes, std::uint16_t seconds)
{
    // The explicit ushort makes QtDBus send type q; a plain int would go out as type i, which the
    // service's own fields() refuses.
    return {QVariant::fromValue<ushort>(hours),
            QVariant::fromValue<ushort>(minutes),
            QVariant::fromValue<ushort>(seconds)};
}

} // namespace

ProgramClient::ProgramClient(QDBusConnection bus)
    : m_bus(std::move(bus))
{}

ProgramClient::~ProgramClient()
{
    // Qt keeps a named connection open in its own table, so letting go of m_bus alone would not
    // close it.
    QDBusConnection::disconnectFromBus(m_bus.name());
}

bool ProgramClient::running() const
{
    // The connection is tested first because interface() is null on a disconnected one.
    return m_bus.isConnected() && m_bus.interface()->isServiceRegistered(ProgramBus::Name).value();
}

bool ProgramClient::waitForProgram(int waitMs) const
{
    const QDeadlineTimer deadline(waitMs);
    // The name is checked before the deadline, so a wait of 0 ms still asks once; the pause
    // between checks can make the return about 100 ms late.
    while (!running()) {
        if (!m_bus.isConnected() || deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
    return true;
}

ProgramClient::Outcome ProgramClient::call(const QString &interface,
                                           const QString &method,
                                           const QVariantList &arguments,
                                           QList<QVariant> *results) const
{
    if (!m_bus.isConnected())
        return Outcome::NotRunning;
    QDBusMessage message
        = QDBusMessage::createMethodCall(ProgramBus::Name, ProgramBus::Path, interface, method);
    message.setArguments(arguments);
    const QDBusMessage reply = m_bus.call(message, QDBus::Block, CallTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage) {
        if (results)
            *results = reply.arguments();
        return Outcome::Done;
    }
    const QString error = reply.errorName();
    // Refusals are told apart by error name, the same constants ProgramService replies with; their
    // text is never compared.
    if (error == ProgramBus::Busy)
        return Outcome::Busy;
    if (error == ProgramBus::Counting)
        return Outcome::Counting;
    // These two are the bus's own answers when nobody owns the name. Any other error, a timeout
    // included, ends as Failed.
    if (error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
        || error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        return Outcome::NotRunning;
    // An error may come without a text; its name then stands in, so that failure() still says
    // something.
    m_failure = reply.errorMessage().isEmpty() ? error : reply.errorMessage();
    return Outcome::Failed;
}

ProgramClient::Outcome ProgramClient::activate(const QString &token) const
{
    QVariantMap platformData;
    // The same token goes under both keys, so a receiver that knows just one of them finds it.
    // Without a token the map is sent empty.
    if (!token.isEmpty()) {
        platformData.insert(QStringLiteral("activation-token"), token);
        platformData.insert(QStringLiteral("desktop-startup-id"), token);
    }
    return call(ProgramBus::ApplicationInterface, QStringLiteral("Activate"), {platformData});
}

ProgramClient::Outcome
ProgramClient::after(std::uint16_t hours, std::uint16_t minutes, std::uint16_t seconds) const
{
    return call(ProgramBus::Interface, QStringLiteral("After"), fields(hours, minutes, seconds));
}

ProgramClient::Outcome
ProgramClient::at(std::uint16_t hours, std::uint16_t minutes, std::uint16_t seconds) const
{
    return call(ProgramBus::Interface, QStringLiteral("At"), fields(hours, minutes, seconds));
}

ProgramClient::Outcome ProgramClient::reset() const
{
    return call(ProgramBus::Interface, QStringLiteral("Reset"), {});
}

ProgramClient::Outcome ProgramClient::quit() const
{
    const Outcome outcome = call(ProgramBus::Interface, QStringLiteral("Quit"), {});
    // A program that ended before its answer left has done what was asked.
    if (outcome == Outcome::Failed && !running())
        return Outcome::Done;
    return outcome;
}

ProgramClient::Outcome ProgramClient::status(TimerStatus &status) const
{
    QList<QVariant> results;
    const Outcome outcome = call(ProgramBus::Interface, QStringLiteral("Status"), {}, &results);
    if (outcome != Outcome::Done)
        return outcome;
    // The count is checked before the values are indexed. Both Failed returns below come before
    // the first write, so the caller's status stays untouched by a bad answer.
    if (results.size() != 3) {
        m_failure = QStringLiteral("Status gave %1 values").arg(results.size());
        return Outcome::Failed;
    }
    // These words must match those stateName() writes in the service; a new state has to be added
    // in both places.
    const QString state = results[0].toString();
    if (state == QLatin1String("idle"))
        status.state = TimerStatus::State::Idle;
    else if (state == QLatin1String("counting"))
        status.state = TimerStatus::State::Counting;
    else if (state == QLatin1String("paused"))
        status.state = TimerStatus::State::Paused;
    else if (state == QLatin1String("alarm"))
        status.state = TimerStatus::State::Alarm;
    else {
        m_failure = QStringLiteral("unknown state %1").arg(state);
        return Outcome::Failed;
    }
    status.left = results[1].toInt();
    status.at = results[2].toString();
    return Outcome::Done;
}

QDBusConnection ProgramSessionBus()
{
    const QString address = DBusNotifications::sessionBusAddress();
    // This constructor only looks up an existing connection of that name; when there is none, the
    // result reports isConnected() as false and the client answers NotRunning.
    if (address.isEmpty())
        return QDBusConnection(ProgramBusConnectionName);
    return QDBusConnection::connectToBus(address, ProgramBusConnectionName);
}

#pragma once

#include "platform/session/TimerStatus.h"

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QString>

#include <cstdint>

// The running program on the session bus, as later starts of it reach it: the name
// io.github.xqtimer.XQTimer, object /io/github/xqtimer/XQTimer, with the freedesktop
// org.freedesktop.Application interface (Activate, ActivateAction) and io.github.xqtimer.XQTimer
// for the command line's options.
namespace ProgramBus {
inline const QString Name = QStringLiteral("io.github.xqtimer.XQTimer");
inline const QString Path = QStringLiteral("/io/github/xqtimer/XQTimer");
inline const QString Interface = QStringLiteral("io.github.xqtimer.XQTimer");
inline const QString ApplicationInterface = QStringLiteral("org.freedesktop.Application");
// The errors of a refused command: a box or the alarm dialog is open; a countdown runs, so that
// Start is disabled.
inline const QString Busy = QStringLiteral("io.github.xqtimer.XQTimer.Error.Busy");
inline const QString Counting = QStringLiteral("io.github.xqtimer.XQTimer.Error.Counting");
} // namespace ProgramBus

// What the running program does for the commands that come over the bus.
class ProgramCommands
{
public:
    enum class Refusal { None, Busy, Counting };

    virtual ~ProgramCommands() = default;
    // Brings the window the user works in forward with the focus; token is the launcher's
    // activation token or startup id, or empty.
    virtual void activate(const QString &token) = 0;
    virtual Refusal after(std::uint16_t hours, std::uint16_t minutes, std::uint16_t seconds) = 0;
    virtual Refusal at(std::uint16_t hours, std::uint16_t minutes, std::uint16_t seconds) = 0;
    virtual Refusal reset() = 0;
    virtual void quit() = 0;
    virtual TimerStatus status() const = 0;
};

// Serves the commands on a bus connection, which it owns and closes at the end. Every call is
// answered at once.
class ProgramService final : public QDBusVirtualObject
{
    Q_OBJECT

public:
    ProgramService(QDBusConnection bus, ProgramCommands &commands);
    ~ProgramService() override;

    // Registers the object and asks for the name, without waiting for the bus's answer; false
    // when there is no bus or the request could not be sent. A name that another program holds
    // stays with it.
    bool publish();

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    QDBusConnection m_bus;
    ProgramCommands &m_commands;
    bool m_registered = false;
};

#pragma once

#include "platform/session/TimerStatus.h"

#include <QDBusConnection>
#include <QString>

#include <cstdint>
#include <optional>

// Another start of the program talking to the running one over the session bus
// (ProgramService).
class ProgramClient final
{
public:
    enum class Outcome {
        Done,
        Busy,       // a box or the alarm dialog is open
        Counting,   // a countdown runs
        NotRunning, // nobody owns the name
        Failed,     // no answer, or an answer that makes no sense
    };

    // The connection is the client's: it closes it at the end.
    explicit ProgramClient(QDBusConnection bus);
    ~ProgramClient();
    ProgramClient(const ProgramClient &) = delete;
    ProgramClient &operator=(const ProgramClient &) = delete;

    // Whether a program owns the name now.
    bool running() const;
    // Waits up to waitMs for a program to take the name; true when one has it.
    bool waitForProgram(int waitMs) const;

    // token: the launcher's activation token or startup id, or empty.
    Outcome activate(const QString &token) const;
    Outcome after(std::uint16_t hours, std::uint16_t minutes, std::uint16_t seconds) const;
    Outcome at(std::uint16_t hours, std::uint16_t minutes, std::uint16_t seconds) const;
    Outcome reset() const;
    Outcome quit() const;
    Outcome status(TimerStatus &status) const;

    // The reason of the last Failed, as the bus gave it.
    const QString &failure() const { return m_failure; }

private:
    Outcome call(const QString &interface,
                 const QString &method,
                 const QVariantList &arguments,
                 QList<QVariant> *results = nullptr) const;

    QDBusConnection m_bus;
    mutable QString m_failure;
};

// The session bus as the program uses it, connected under the name ProgramBusConnectionName;
// disconnected when there is none.
inline const QString ProgramBusConnectionName = QStringLiteral("xqtm-program");
QDBusConnection ProgramSessionBus();

#pragma once

#include <QObject>

#include <array>

#include <signal.h>

class QSocketNotifier;

// Catches SIGTERM, SIGINT and SIGHUP, unless the signal was ignored when this object was made.
// Until listen(), a caught signal ends the process at once with exit code 0, running nothing else:
// made first in main(), this covers the start, when there is nothing to save yet. From listen()
// on, a signal becomes the Qt signal received() on the thread that made this object: the handler
// only writes the signal's number into a pipe, which a socket notifier reads, because nothing but
// async-signal-safe calls may run inside a handler. One object at a time; the previous handlers
// come back when it is destroyed, and until then further signals are caught too.
class TerminationSignals final : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // From now on signals are reported by received(); needs the application object.
    void listen();

    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

signals:
    void received(int signalNumber);

private:
    void readPipe();

    static constexpr std::array<int, 3> Caught{SIGTERM, SIGINT, SIGHUP};

    int m_read = -1;
    int m_write = -1;
    QSocketNotifier *m_notifier = nullptr;
    std::array<struct sigaction, Caught.size()> m_previous{};
    std::array<bool, Caught.size()> m_installed{};
};

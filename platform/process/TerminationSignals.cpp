#include "platform/process/TerminationSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The pipe's end while signals are reported; -1 while a signal ends the process at once.
std::atomic<int> s_writeEnd{-1};

extern "C" void onTerminationSignal(int signalNumber)
{
    if (s_writeEnd.load() < 0)
        ::_exit(0);
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a request; this one may be dropped.
    [[maybe_unused]] const ssize_t written = ::write(s_writeEnd.load(), &byte, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_read = ends[0];
    m_write = ends[1];

    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < Caught.size(); ++i) {
        // A signal ignored by whoever started the program (SIGHUP under nohup, SIGINT for a
        // background job of a shell without job control) stays ignored.
        ::sigaction(Caught[i], nullptr, &m_previous[i]);
        m_installed[i] = m_previous[i].sa_handler != SIG_IGN;
        if (m_installed[i])
            ::sigaction(Caught[i], &action, nullptr);
    }
}

void TerminationSignals::listen()
{
    if (m_write < 0 || m_notifier)
        return;
    m_notifier = new QSocketNotifier(m_read, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
    s_writeEnd.store(m_write);
}

TerminationSignals::~TerminationSignals()
{
    if (m_write < 0)
        return;
    for (std::size_t i = 0; i < Caught.size(); ++i) {
        if (m_installed[i])
            ::sigaction(Caught[i], &m_previous[i], nullptr);
    }
    s_writeEnd.store(-1);
    delete m_notifier;
    ::close(m_read);
    ::close(m_write);
}

void TerminationSignals::readPipe()
{
    unsigned char bytes[16];
    ssize_t count;
    while ((count = ::read(m_read, bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < count; ++i)
            emit received(bytes[i]);
    }
}

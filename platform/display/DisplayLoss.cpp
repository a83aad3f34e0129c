#include "platform/display/DisplayLoss.h"

#include "platform/display/XConnection.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<DisplayLoss *> s_armed{nullptr};

// Whether the application's X connection broke; empty without one.
std::function<bool()> xConnectionLost()
{
    xcb_connection_t *connection = ApplicationConnection();
    if (!connection)
        return {};
    // xcb_connection_has_error() reads a flag of the connection; it sends nothing.
    return [connection] {
        return xcb_connection_has_error(connection) != 0;
    };
}

} // namespace

DisplayLoss::DisplayLoss(std::function<int()> step)
    : DisplayLoss(std::move(step), xConnectionLost())
{}

DisplayLoss::DisplayLoss(std::function<int()> step, std::function<bool()> lost)
    : m_step(std::move(step))
    , m_lost(std::move(lost))
    , m_thread(std::this_thread::get_id())
{
    if (!m_lost || std::atexit(&DisplayLoss::atExit) != 0)
        return;
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &m_previousPipe);
    m_armed = true;
    s_armed.store(this);
}

DisplayLoss::~DisplayLoss()
{
    if (!m_armed)
        return;
    DisplayLoss *self = this;
    s_armed.compare_exchange_strong(self, nullptr);
    ::sigaction(SIGPIPE, &m_previousPipe, nullptr);
}

void DisplayLoss::atExit()
{
    // An exit on another thread leaves the object armed for one on its own thread.
    DisplayLoss *self = s_armed.load();
    if (!self || self->m_thread != std::this_thread::get_id() || !self->m_lost())
        return;
    if (!s_armed.compare_exchange_strong(self, nullptr))
        return;
    int code = 1;
    try {
        code = self->m_step();
    } catch (...) {
        // Nothing can be shown any more; the process ends as planned all the same.
    }
    std::fflush(nullptr);
    std::_Exit(code);
}

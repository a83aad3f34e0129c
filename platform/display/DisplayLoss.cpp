#include "platform/display/DisplayLoss.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<DisplayLoss *> s_armed{nullptr};

xcb_connection_t *xConnection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace

DisplayLoss::DisplayLoss(std::function<void()> step)
    : m_step(std::move(step))
    , m_thread(std::this_thread::get_id())
    , m_connection(xConnection())
{
    if (!m_connection)
        return;
    // Exit handlers and the destructors of statics made after this registration run before this
    // handler; the step uses none of them.
    static const bool registered = std::atexit(&DisplayLoss::atExit) == 0;
    if (registered)
        s_armed.store(this);
}

DisplayLoss::~DisplayLoss()
{
    DisplayLoss *self = this;
    s_armed.compare_exchange_strong(self, nullptr);
}

void DisplayLoss::atExit()
{
    DisplayLoss *self = s_armed.exchange(nullptr);
    // xcb_connection_has_error() reads a flag of the connection; it sends nothing.
    if (!self || self->m_thread != std::this_thread::get_id()
        || xcb_connection_has_error(static_cast<xcb_connection_t *>(self->m_connection)) == 0)
        return;
    try {
        self->m_step();
    } catch (...) {
        // Nothing can be shown any more; the process ends as planned all the same.
    }
    std::fflush(nullptr);
    std::_Exit(0);
}

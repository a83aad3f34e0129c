#pragma once

#include <functional>
#include <thread>

#include <signal.h>

// The end of the program when its X display goes away under it: an X session that ends without
// a session manager, an X server that crashes, XWayland stopped with its Wayland session.
//
// Qt's X11 platform then reports that the connection broke and calls exit(1) from inside the
// event loop; Xlib's default I/O error handler does the same. Both run the process's exit
// handlers first, and that is where this class steps in: while an object lives, an exit on the
// thread that made it, with the display lost, runs the given step and ends the process at once
// with the exit code the step returns (1 when it throws), leaving the rest of the exit handlers
// and static destructors out. Its exit handler is registered as the object is made, so that it
// runs before those of everything made earlier; make the object just before the event loop and
// end it just after, so that nothing made inside the loop comes before it. The step must not
// touch the display: it gets plain values, writes a file and may look up a text in the catalog
// installed on the application, which still lives then. SIGPIPE is ignored meanwhile, since a
// write to the broken connection would otherwise end the process before the step.
//
// One object at a time; without an X connection (another Qt platform) it does nothing.
class DisplayLoss final
{
public:
    // The display is lost when the application's X connection has an error.
    explicit DisplayLoss(std::function<int()> step);
    DisplayLoss(std::function<int()> step, std::function<bool()> lost);
    ~DisplayLoss();

    DisplayLoss(const DisplayLoss &) = delete;
    DisplayLoss &operator=(const DisplayLoss &) = delete;

    // What exit() runs.
    static void atExit();

private:
    std::function<int()> m_step;
    std::function<bool()> m_lost;
    std::thread::id m_thread;
    struct sigaction m_previousPipe = {};
    bool m_armed = false;
};

#pragma once

#include <functional>
#include <thread>

// The end of the program when its X display goes away under it: an X session that ends without
// a session manager, an X server that crashes, XWayland stopped with its Wayland session.
//
// Qt's X11 platform then reports that the connection broke and calls exit(1) from inside the
// event loop; Xlib's default I/O error handler does the same. Both run the process's exit
// handlers first, and that is where this class steps in: while an object lives, an exit on the
// thread that made it, with the X connection broken, runs the given step and ends the process
// at once with 0, leaving the rest of the exit handlers and static destructors out. The step must
// not touch the display and must not use Qt's global state, parts of which exit() has already
// destroyed by then: it gets plain values and writes a file.
//
// One object at a time; without an X connection (another Qt platform) it does nothing.
class DisplayLoss final
{
public:
    explicit DisplayLoss(std::function<void()> step);
    ~DisplayLoss();

    DisplayLoss(const DisplayLoss &) = delete;
    DisplayLoss &operator=(const DisplayLoss &) = delete;

private:
    static void atExit();

    std::function<void()> m_step;
    std::thread::id m_thread;
    void *m_connection = nullptr;
};

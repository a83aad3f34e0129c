// Starts a program and prints its process id and the milliseconds from the start to the first
// drawing into a window whose WM_CLASS contains the given name (the X Damage extension reports
// it), then waits for the program to end. Prints "-1" for the time when nothing was drawn within
// 30 seconds.
//
//     bench_first_frame NAME PROGRAM [ARGUMENTS...]
#include "bench/XWindowProbe.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s NAME PROGRAM [ARGUMENTS...]\n", argv[0]);
        return 2;
    }
    const std::string name = lower(argv[1]);
    xcb_connection_t *x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "cannot connect to the X server\n");
        return 2;
    }
    const xcb_query_extension_reply_t *damage = xcb_get_extension_data(x, &xcb_damage_id);
    if (!damage || !damage->present) {
        std::fprintf(stderr, "the X server has no DAMAGE extension\n");
        return 2;
    }
    std::free(xcb_damage_query_version_reply(x, xcb_damage_query_version(x, 1, 1), nullptr));

    // Every new top-level window gets a damage object as soon as it exists; the program draws
    // only after it was mapped, which takes the window manager a while longer.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
    std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));

    const double start = monotonicMs();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        return 2;
    }
    if (pid == 0) {
        execvp(argv[2], argv + 2);
        std::perror(argv[2]);
        _exit(127);
    }

    double firstFrame = -1;
    const std::uint8_t damageNotify = damage->first_event + XCB_DAMAGE_NOTIFY;
    pollfd fd{xcb_get_file_descriptor(x), POLLIN, 0};
    while (firstFrame < 0 && monotonicMs() - start < 30'000) {
        xcb_generic_event_t *event = xcb_poll_for_event(x);
        if (!event) {
            if (xcb_connection_has_error(x))
                break;
            poll(&fd, 1, 100);
            continue;
        }
        const std::uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto *created = reinterpret_cast<xcb_create_notify_event_t *>(event);
            xcb_damage_create(
                x, xcb_generate_id(x), created->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
            xcb_flush(x);
        } else if (type == damageNotify) {
            const double at = monotonicMs();
            const auto *drawn = reinterpret_cast<xcb_damage_notify_event_t *>(event);
            if (windowClass(x, drawn->drawable).find(name) != std::string::npos)
                firstFrame = at - start;
        }
        std::free(event);
    }
    std::printf("%d %.1f\n", static_cast<int>(pid), firstFrame);
    std::fflush(stdout);
    xcb_disconnect(x);

    int status = 0;
    waitpid(pid, &status, 0);
    return 0;
}

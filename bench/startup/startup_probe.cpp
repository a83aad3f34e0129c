// Starts a program, waits for its first frame (the first drawing into a top-level window whose
// WM_CLASS contains NAME, as the X Damage extension reports it) and then watches it from outside
// for a while before it ends it. Prints one line per figure, each a key and its values:
//
//     pid PID
//     frame_ms MS                  from the fork to the first frame; -1 when none within 30 s
//     frame_cpu_ms MS              CPU time of all its threads, read when the frame was reported
//     frame_switches VOL NONVOL    context switches of its threads, read at the same moment
//     at S switches VOL NONVOL cpu_ms MS rss_kb KB threads N
//                                  S seconds after the frame: switches and CPU since the frame,
//                                  the resident memory and the number of threads then
//     by_thread S NAME=N...        the switches since the start, by thread name, at S seconds
//                                  (S = 0: at the first frame)
//     ticks N max_gap_ms MS        the window's drawings in the first S seconds after the frame
//                                  and the longest time between two of them (the frame counts)
//     exit STATUS                  how the program ended: its exit code, or "signal N"
//
//     bench_startup_probe [--at S[,S...]] [--ticks S] NAME PROGRAM [ARGUMENTS...]
//
// After the last figure the program gets SIGTERM, and SIGKILL when it is still there 10 s later.
// The switches are read from /proc/PID/task/*/status once a second and added up per thread, so
// that a thread that ends keeps what it did until its last reading.
#include "bench/XWindowProbe.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Switches
{
    long long voluntary = 0;
    long long nonvoluntary = 0;
    std::string name;
};

// The value after "key:" in a /proc status file, or -1.
long long statusValue(const std::string &path, const char *key)
{
    std::ifstream in(path);
    std::string line;
    const std::size_t length = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, length, key) == 0 && line.size() > length && line[length] == ':')
            return std::atoll(line.c_str() + length + 1);
    return -1;
}

// Every thread's context switches as they are now, by thread id.
std::map<long, Switches> threadSwitches(pid_t pid)
{
    std::map<long, Switches> threads;
    const std::string folder = "/proc/" + std::to_string(pid) + "/task";
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return threads;
    while (const dirent *entry = readdir(dir)) {
        if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0])))
            continue;
        const std::string thread = folder + "/" + entry->d_name;
        const long long voluntary = statusValue(thread + "/status", "voluntary_ctxt_switches");
        const long long nonvoluntary
            = statusValue(thread + "/status", "nonvoluntary_ctxt_switches");
        std::string name;
        std::getline(std::ifstream(thread + "/comm"), name);
        // One word for the figures' line.
        std::replace(name.begin(), name.end(), ' ', '_');
        std::replace(name.begin(), name.end(), '=', '_');
        if (voluntary >= 0 && nonvoluntary >= 0)
            threads[std::atol(entry->d_name)] = {voluntary, nonvoluntary, name};
    }
    closedir(dir);
    return threads;
}

// The switches of all threads since the first reading: each reading adds what each thread did
// since its last one (all it did, for a thread that is new).
class SwitchCounter
{
public:
    explicit SwitchCounter(pid_t pid)
        : m_pid(pid)
    {}

    // Reads the threads and adds their switches since the last reading; returns the sum of all
    // readings so far.
    Switches read()
    {
        const std::map<long, Switches> now = threadSwitches(m_pid);
        for (const auto &[tid, counts] : now) {
            const auto before = m_last.find(tid);
            const Switches base = before == m_last.end() ? Switches{} : before->second;
            const long long voluntary = std::max(0LL, counts.voluntary - base.voluntary);
            const long long nonvoluntary = std::max(0LL, counts.nonvoluntary - base.nonvoluntary);
            m_total.voluntary += voluntary;
            m_total.nonvoluntary += nonvoluntary;
            m_byName[counts.name] += voluntary + nonvoluntary;
        }
        if (!now.empty())
            m_last = now;
        return m_total;
    }

    std::size_t threads() const { return m_last.size(); }
    // The switches of all readings so far, added up by the threads' names.
    const std::map<std::string, long long> &byName() const { return m_byName; }

private:
    pid_t m_pid;
    std::map<long, Switches> m_last;
    Switches m_total;
    std::map<std::string, long long> m_byName;
};

// The CPU time of all threads of the process, ever, in milliseconds; -1 when it cannot be read.
double processCpuMs(clockid_t clock)
{
    timespec ts{};
    if (clock_gettime(clock, &ts) != 0)
        return -1;
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

std::vector<double> parseSeconds(const char *text)
{
    std::vector<double> seconds;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ','))
        if (!item.empty())
            seconds.push_back(std::atof(item.c_str()));
    std::sort(seconds.begin(), seconds.end());
    return seconds;
}

// One line of figures on standard output, at once: the caller reads them as they come.
__attribute__((format(printf, 1, 2))) void line(const char *format, ...)
{
    va_list values;
    va_start(values, format);
    std::vprintf(format, values);
    va_end(values);
    std::printf("\n");
    std::fflush(stdout);
}

// Whether the program has ended, leaving it to be waited for.
bool ended(pid_t pid)
{
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0
           && info.si_pid == pid;
}

int usage(const char *program)
{
    std::fprintf(
        stderr, "usage: %s [--at S[,S...]] [--ticks S] NAME PROGRAM [ARGUMENTS...]\n", program);
    return 2;
}

// Ends the program: SIGTERM, then SIGKILL after 10 s; returns its wait status.
int endProgram(pid_t pid)
{
    int status = 0;
    kill(pid, SIGTERM);
    const double deadline = monotonicMs() + 10'000;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (monotonicMs() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        usleep(10'000);
    }
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<double> at;
    double tickSeconds = 0;
    int first = 1;
    while (first < argc && std::strncmp(argv[first], "--", 2) == 0) {
        if (std::strcmp(argv[first], "--at") == 0 && first + 1 < argc)
            at = parseSeconds(argv[first + 1]);
        else if (std::strcmp(argv[first], "--ticks") == 0 && first + 1 < argc)
            tickSeconds = std::atof(argv[first + 1]);
        else
            return usage(argv[0]);
        first += 2;
    }
    if (argc - first < 2)
        return usage(argv[0]);
    const std::string name = lower(argv[first]);
    char **command = argv + first + 1;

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
        execvp(command[0], command);
        std::perror(command[0]);
        _exit(127);
    }
    line("pid %d", static_cast<int>(pid));
    clockid_t cpuClock{};
    const bool haveCpuClock = clock_getcpuclockid(pid, &cpuClock) == 0;
    SwitchCounter switches(pid);
    switches.read();

    std::map<xcb_window_t, xcb_damage_damage_t> damages;
    xcb_window_t mainWindow = XCB_NONE;
    double frameAt = -1;
    double lastDrawing = -1;
    double maxGap = 0;
    int drawings = 0;
    bool ticksDone = tickSeconds <= 0;
    std::size_t nextAt = 0;
    double nextReading = 0;
    Switches atFrame;
    double cpuAtFrame = 0;

    const std::uint8_t damageNotify = damage->first_event + XCB_DAMAGE_NOTIFY;
    pollfd fd{xcb_get_file_descriptor(x), POLLIN, 0};
    for (;;) {
        const double now = monotonicMs();
        if (frameAt < 0 && now - start > 30'000) {
            line("frame_ms -1");
            break;
        }
        if (frameAt >= 0) {
            const double since = (now - frameAt) / 1e3;
            if (!ticksDone && since >= tickSeconds) {
                ticksDone = true;
                line("ticks %d max_gap_ms %.1f", drawings, std::max(maxGap, now - lastDrawing));
            }
            if (now >= nextReading) {
                switches.read();
                nextReading = now + 1000;
            }
            if (nextAt < at.size() && since >= at[nextAt]) {
                const Switches total = switches.read();
                const std::string status = "/proc/" + std::to_string(pid) + "/status";
                line("at %g switches %lld %lld cpu_ms %.1f rss_kb %lld threads %zu",
                     at[nextAt],
                     total.voluntary - atFrame.voluntary,
                     total.nonvoluntary - atFrame.nonvoluntary,
                     haveCpuClock ? processCpuMs(cpuClock) - cpuAtFrame : -1.0,
                     statusValue(status, "VmRSS"),
                     switches.threads());
                std::string names;
                for (const auto &[threadName, count] : switches.byName())
                    names += " " + threadName + "=" + std::to_string(count);
                line("by_thread %g%s", at[nextAt], names.c_str());
                ++nextAt;
            }
            if (ticksDone && nextAt >= at.size())
                break;
        }
        if (ended(pid)) {
            if (frameAt < 0)
                line("frame_ms -1");
            break;
        }

        xcb_generic_event_t *event = xcb_poll_for_event(x);
        if (!event) {
            if (xcb_connection_has_error(x))
                break;
            poll(&fd, 1, 20);
            continue;
        }
        const double eventAt = monotonicMs();
        const std::uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY && frameAt < 0) {
            const auto *created = reinterpret_cast<xcb_create_notify_event_t *>(event);
            const xcb_damage_damage_t id = xcb_generate_id(x);
            xcb_damage_create(x, id, created->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
            damages[created->window] = id;
            xcb_flush(x);
        } else if (type == damageNotify) {
            const auto *drawn = reinterpret_cast<xcb_damage_notify_event_t *>(event);
            if (frameAt < 0) {
                // Read first, before the program goes on with its start-up.
                const double cpu = haveCpuClock ? processCpuMs(cpuClock) : -1;
                const Switches counts = switches.read();
                if (windowClass(x, drawn->drawable).find(name) != std::string::npos) {
                    frameAt = eventAt;
                    cpuAtFrame = cpu;
                    atFrame = counts;
                    mainWindow = drawn->drawable;
                    lastDrawing = eventAt;
                    drawings = 1;
                    nextReading = eventAt + 1000;
                    line("frame_ms %.1f", frameAt - start);
                    line("frame_cpu_ms %.1f", cpu);
                    line("frame_switches %lld %lld", counts.voluntary, counts.nonvoluntary);
                    std::string names;
                    for (const auto &[threadName, count] : switches.byName())
                        names += " " + threadName + "=" + std::to_string(count);
                    line("by_thread 0%s", names.c_str());
                }
            } else if (drawn->drawable == mainWindow && !ticksDone) {
                maxGap = std::max(maxGap, eventAt - lastDrawing);
                lastDrawing = eventAt;
                ++drawings;
            }
            // The main window reports its next drawing only once this one is taken off.
            if (drawn->drawable == mainWindow) {
                xcb_damage_subtract(x, drawn->damage, XCB_NONE, XCB_NONE);
                xcb_flush(x);
            }
        }
        std::free(event);
    }
    xcb_disconnect(x);

    const int status = endProgram(pid);
    if (WIFSIGNALED(status))
        line("exit signal %d", WTERMSIG(status));
    else
        line("exit %d", WEXITSTATUS(status));
    return 0;
}

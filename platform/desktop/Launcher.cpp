#include "platform/desktop/Launcher.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

extern char **environ;

namespace {

// How often the wait looks whether the launcher has ended.
constexpr std::chrono::milliseconds PollInterval(10);

// With SIGCHLD ignored, which a program that started this one may have passed on, the system
// reaps an ended child at once and its exit code is lost: for as long as this object lives the
// signal is at its default, which reaps nothing.
class ChildrenKept final
{
public:
    ChildrenKept()
    {
        ::sigaction(SIGCHLD, nullptr, &m_previous);
        m_changed = m_previous.sa_handler == SIG_IGN || (m_previous.sa_flags & SA_NOCLDWAIT) != 0;
        if (m_changed) {
            struct sigaction plain = {};
            plain.sa_handler = SIG_DFL;
            sigemptyset(&plain.sa_mask);
            ::sigaction(SIGCHLD, &plain, nullptr);
        }
    }
    ~ChildrenKept()
    {
        if (m_changed)
            ::sigaction(SIGCHLD, &m_previous, nullptr);
    }
    ChildrenKept(const ChildrenKept &) = delete;
    ChildrenKept &operator=(const ChildrenKept &) = delete;

private:
    struct sigaction m_previous = {};
    bool m_changed = false;
};

// The settings of a launcher's start: its own session, standard input from /dev/null, every
// signal at its default, none blocked.
class SpawnSettings final
{
public:
    SpawnSettings()
    {
        posix_spawn_file_actions_init(&m_actions);
        posix_spawn_file_actions_addopen(&m_actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawnattr_init(&m_attributes);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&m_attributes, &none);
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigdefault(&m_attributes, &all);
        posix_spawnattr_setflags(
            &m_attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    }
    ~SpawnSettings()
    {
        posix_spawnattr_destroy(&m_attributes);
        posix_spawn_file_actions_destroy(&m_actions);
    }
    SpawnSettings(const SpawnSettings &) = delete;
    SpawnSettings &operator=(const SpawnSettings &) = delete;

    const posix_spawn_file_actions_t *actions() const { return &m_actions; }
    const posix_spawnattr_t *attributes() const { return &m_attributes; }

private:
    posix_spawn_file_actions_t m_actions;
    posix_spawnattr_t m_attributes;
};

LaunchResult endedWith(int status)
{
    if (WIFSIGNALED(status))
        return {LaunchResult::Outcome::Killed, WTERMSIG(status), 0};
    const int code = WEXITSTATUS(status);
    return {code == 0 ? LaunchResult::Outcome::Launched : LaunchResult::Outcome::Failed, code, 0};
}

} // namespace

LaunchResult runLauncher(const std::vector<std::string> &argv, std::chrono::milliseconds wait)
{
    if (argv.empty() || argv.front().empty())
        return {LaunchResult::Outcome::NotStarted, ENOENT, 0};
    std::vector<char *> arguments;
    arguments.reserve(argv.size() + 1);
    for (const std::string &argument : argv)
        arguments.push_back(const_cast<char *>(argument.c_str()));
    arguments.push_back(nullptr);

    const ChildrenKept kept;
    const SpawnSettings settings;
    pid_t pid = 0;
    const int refused = posix_spawnp(&pid,
                                     arguments.front(),
                                     settings.actions(),
                                     settings.attributes(),
                                     arguments.data(),
                                     environ);
    if (refused != 0)
        return {LaunchResult::Outcome::NotStarted, refused, 0};

    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        int status = 0;
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid)
            return endedWith(status);
        // Only a handler of SIGCHLD elsewhere in the process that reaps every child could have
        // taken it: it was started, and nothing says that it failed.
        if (ended < 0 && errno != EINTR)
            return {LaunchResult::Outcome::Launched, 0, 0};
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return {LaunchResult::Outcome::Launched, 0, pid};
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(PollInterval, deadline - now));
    }
}

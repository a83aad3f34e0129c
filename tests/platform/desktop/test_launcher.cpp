#include "platform/desktop/Launcher.h"
#include "tests/RemoveTree.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

Q_DECLARE_METATYPE(LaunchResult::Outcome)

namespace {

using namespace std::chrono_literals;

// Long enough for any stand-in that ends by itself: the wait ends as soon as the stand-in does.
constexpr std::chrono::milliseconds Generous = 120s;

// The signal state of the caller, which the launcher must not inherit: one signal ignored or
// blocked for the life of the object, or nothing when signal is 0.
class CallerSignal final
{
public:
    CallerSignal(int signal, bool blocked)
        : m_signal(signal)
        , m_blocked(blocked)
    {
        if (m_signal == 0)
            return;
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, m_signal);
        if (m_blocked) {
            pthread_sigmask(SIG_BLOCK, &one, &m_previousMask);
        } else {
            struct sigaction ignore = {};
            ignore.sa_handler = SIG_IGN;
            sigemptyset(&ignore.sa_mask);
            ::sigaction(m_signal, &ignore, &m_previousAction);
        }
    }
    ~CallerSignal()
    {
        if (m_signal == 0)
            return;
        if (m_blocked)
            pthread_sigmask(SIG_SETMASK, &m_previousMask, nullptr);
        else
            ::sigaction(m_signal, &m_previousAction, nullptr);
    }
    CallerSignal(const CallerSignal &) = delete;
    CallerSignal &operator=(const CallerSignal &) = delete;

private:
    int m_signal;
    bool m_blocked;
    sigset_t m_previousMask{};
    struct sigaction m_previousAction = {};
};

// Ends a launcher left running, on every path out of a test.
class RunningLauncher final
{
public:
    explicit RunningLauncher(pid_t pid)
        : m_pid(pid)
    {}
    ~RunningLauncher()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    // Reaped by the test itself.
    void ended() { m_pid = 0; }
    RunningLauncher(const RunningLauncher &) = delete;
    RunningLauncher &operator=(const RunningLauncher &) = delete;

private:
    pid_t m_pid;
};

// By the bytes of the name, which QFile would take as text.
bool writeFile(const QByteArray &path, const QByteArray &contents, mode_t mode)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written
        = ::write(fd, contents.constData(), static_cast<std::size_t>(contents.size()))
          == static_cast<ssize_t>(contents.size());
    return ::close(fd) == 0 && written && ::chmod(path.constData(), mode) == 0;
}

std::string symlinkTarget(const std::string &path)
{
    char target[4096];
    const ssize_t size = ::readlink(path.c_str(), target, sizeof target);
    return size < 0 ? std::string() : std::string(target, static_cast<std::size_t>(size));
}

} // namespace

class TestLauncher final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void tellsWhatBecameOfTheLauncher_data();
    void tellsWhatBecameOfTheLauncher();
    void aLauncherStillRunningIsLeftToRun();
    void passesTheBytesUnchanged_data();
    void passesTheBytesUnchanged();

private:
    std::unique_ptr<QTemporaryDir> m_root;
    QByteArray m_bin;
    // Where a stand-in's name holds bytes that are not UTF-8: Latin-1 "café".
    QByteArray m_latinBin;
};

void TestLauncher::initTestCase()
{
    // Beside the test program: a temporary folder on a file system mounted noexec runs nothing.
    m_root = std::make_unique<QTemporaryDir>(QCoreApplication::applicationDirPath()
                                             + QStringLiteral("/launcher-XXXXXX"));
    QVERIFY(m_root->isValid());
    const QByteArray root = QFile::encodeName(m_root->path());
    m_bin = root + "/bin";
    m_latinBin = root + "/caf\xe9";
    QCOMPARE(::mkdir(m_bin.constData(), 0755), 0);
    QCOMPARE(::mkdir(m_latinBin.constData(), 0755), 0);
    // The stand-ins are found on PATH first; the commands they use after them.
    qputenv("PATH", m_bin + ":" + m_latinBin + ":" + qgetenv("PATH"));
}

void TestLauncher::cleanupTestCase()
{
    if (m_root)
        removeTree(m_root->path());
}

void TestLauncher::tellsWhatBecameOfTheLauncher_data()
{
    // The stand-in's script, or null for none on PATH; its mode.
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("mode");
    // A signal the caller ignores, or blocks when blocked; 0 for none.
    QTest::addColumn<int>("callerSignal");
    QTest::addColumn<bool>("blocked");
    QTest::addColumn<LaunchResult::Outcome>("outcome");
    QTest::addColumn<int>("code");
    using Outcome = LaunchResult::Outcome;
    QTest::newRow("none on PATH") << QByteArray() << 0755 << 0 << false << Outcome::NotStarted
                                  << ENOENT;
    QTest::newRow("not executable")
        << QByteArray("#!/bin/sh\nexit 0\n") << 0644 << 0 << false << Outcome::NotStarted << EACCES;
    QTest::newRow("no interpreter line")
        << QByteArray("exit 0\n") << 0755 << 0 << false << Outcome::NotStarted << ENOEXEC;
    QTest::newRow("exits 0") << QByteArray("#!/bin/sh\nexit 0\n") << 0755 << 0 << false
                             << Outcome::Launched << 0;
    QTest::newRow("exits 3") << QByteArray("#!/bin/sh\nexit 3\n") << 0755 << 0 << false
                             << Outcome::Failed << 3;
    QTest::newRow("killed by a signal") << QByteArray("#!/bin/sh\nkill -KILL $$\nexit 0\n") << 0755
                                        << 0 << false << Outcome::Killed << SIGKILL;
    // What the caller ignores or blocks would reach the launcher through exec.
    QTest::newRow("a signal the caller ignores")
        << QByteArray("#!/bin/sh\nkill -TERM $$\nexit 0\n") << 0755 << SIGTERM << false
        << Outcome::Killed << SIGTERM;
    QTest::newRow("a signal the caller blocks")
        << QByteArray("#!/bin/sh\nkill -TERM $$\nexit 0\n") << 0755 << SIGTERM << true
        << Outcome::Killed << SIGTERM;
    // The system would reap the launcher and its exit code would be lost.
    QTest::newRow("exits 3 while the caller ignores SIGCHLD")
        << QByteArray("#!/bin/sh\nexit 3\n") << 0755 << SIGCHLD << false << Outcome::Failed << 3;
}

void TestLauncher::tellsWhatBecameOfTheLauncher()
{
    QFETCH(QByteArray, script);
    QFETCH(int, mode);
    QFETCH(int, callerSignal);
    QFETCH(bool, blocked);
    QFETCH(LaunchResult::Outcome, outcome);
    QFETCH(int, code);
    const QByteArray standIn = m_bin + "/xq-stand-in";
    ::unlink(standIn.constData());
    if (!script.isNull())
        QVERIFY(writeFile(standIn, script, static_cast<mode_t>(mode)));
    // Root may run a file with any execute bit, but not one without.
    if (mode == 0644 && ::access(standIn.constData(), X_OK) == 0)
        QSKIP("this user may run a file that is not executable");

    LaunchResult result;
    {
        const CallerSignal caller(callerSignal, blocked);
        result = runLauncher({"xq-stand-in", "file:///x"}, Generous);
    }
    const RunningLauncher left(result.running);
    QCOMPARE(result.outcome, outcome);
    QCOMPARE(result.code, code);
    QCOMPARE(result.running, pid_t(0));
}

void TestLauncher::aLauncherStillRunningIsLeftToRun()
{
    // The caller's standard input is a pipe here, which the launcher is not to read from.
    int ends[2];
    QCOMPARE(::pipe2(ends, O_CLOEXEC), 0);
    const int savedInput = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    QVERIFY(savedInput >= 0);
    QCOMPARE(::dup2(ends[0], STDIN_FILENO), STDIN_FILENO);
    // sleep stands in for a launcher that stays as long as the application it started.
    const LaunchResult result = runLauncher({"sleep", "1000"}, 200ms);
    ::dup2(savedInput, STDIN_FILENO);
    for (int fd : {savedInput, ends[0], ends[1]})
        ::close(fd);
    RunningLauncher left(result.running);
    QCOMPARE(result.outcome, LaunchResult::Outcome::Launched);
    QVERIFY(result.running > 0);
    // Apart from a terminal: its own session, nothing to read.
    QCOMPARE(::getsid(result.running), result.running);
    QCOMPARE(symlinkTarget("/proc/" + std::to_string(result.running) + "/fd/0"),
             std::string("/dev/null"));
    // Neither killed nor waited for: it ends only by the signal sent now.
    QCOMPARE(::kill(result.running, SIGTERM), 0);
    int status = 0;
    QCOMPARE(::waitpid(result.running, &status, 0), result.running);
    left.ended();
    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(WTERMSIG(status), SIGTERM);
}

void TestLauncher::passesTheBytesUnchanged_data()
{
    QTest::addColumn<QByteArray>("argument");
    QTest::newRow("a file URL") << QByteArray("file:///home/u/.local/share/XQTimer");
    QTest::newRow("Latin-1") << QByteArray("/home/ren\xe9/caf\xe9");
    QTest::newRow("Shift_JIS") << QByteArray("/home/\x83\x81\x83\x82");
    QTest::newRow("what a shell would read") << QByteArray("$(touch canary) `x` \"a\" 'b' *; |");
    QTest::newRow("leading dash") << QByteArray("--help");
    QTest::newRow("empty") << QByteArray("");
}

void TestLauncher::passesTheBytesUnchanged()
{
    QFETCH(QByteArray, argument);
    // A stand-in whose own name is Latin-1, in a folder whose name is too; it writes its name and
    // arguments, each ended by a NUL.
    const QByteArray name = "xq-lanceur-\xe9";
    const QByteArray calls = QFile::encodeName(m_root->path()) + "/calls";
    ::unlink(calls.constData());
    QVERIFY(writeFile(m_latinBin + "/" + name,
                      "#!/bin/sh\n"
                      "{ printf '%s\\0' \"$0\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } "
                      ">'" + calls
                          + "'\n",
                      0755));

    const LaunchResult result
        = runLauncher({name.toStdString(), argument.toStdString(), "second"}, Generous);
    const RunningLauncher left(result.running);
    QCOMPARE(result.outcome, LaunchResult::Outcome::Launched);
    QFile written(QFile::decodeName(calls));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), m_latinBin + "/" + name + '\0' + argument + '\0' + "second" + '\0');
}

QTEST_GUILESS_MAIN(TestLauncher)
#include "test_launcher.moc"

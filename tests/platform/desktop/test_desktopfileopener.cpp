/*
 * Checks that opening a file hands the default application exactly that path, byte for byte, and
 * that fileUrl escapes paths correctly. main() starts a private X server before QApplication
 * exists; initTestCase() then builds a desktop configuration in a temporary folder, whose default
 * text application is a recording script. Each opening row creates a file, opens it and reads back
 * what the recorder wrote. A second recorder, set as the browser, catches launches that missed the
 * default application, and a file named canary would betray a shell that ran part of a name.
 */
#include "platform/desktop/DesktopFileOpener.h"
#include "tests/RemoveTree.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

// POSIX leaves this declaration to the program; it lets the spawned server inherit the
// environment.
extern char **environ;

namespace {

constexpr int LaunchTimeoutMs = 10000;

// A private X server: the desktop services behind QDesktopServices exist only on a real window
// system, and xdg-open looks up default applications only when a display is set.
class XvfbServer final
{
public:
    XvfbServer() = default;
    // The object owns the process: a copy would signal and wait for the same pid a second time.
    XvfbServer(const XvfbServer &) = delete;
    XvfbServer &operator=(const XvfbServer &) = delete;
    ~XvfbServer();

    // The display name, or nothing when no server could be started.
    std::optional<std::string> start();

private:
    pid_t m_pid = 0;
};

XvfbServer::~XvfbServer()
{
    // Zero means no server to stop, and the check matters because kill() with pid 0 signals the
    // caller's whole process group. The wait reaps the server, so no zombie is left.
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
}

// With -displayfd the server picks a free display itself and writes its number and a newline to
// the given descriptor, so no number has to be guessed. If it writes "99", the result is ":99".
std::optional<std::string> XvfbServer::start()
{
    int fds[2];
    if (pipe(fds) != 0)
        return std::nullopt;
    // Only the read end is closed on exec. The write end has to survive into the server, where it
    // keeps the number passed on the command line.
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    const std::string displayFd = std::to_string(fds[1]);
    const char *argv[] = {"Xvfb",
                          "-displayfd",
                          displayFd.c_str(),
                          "-nolisten",
                          "tcp",
                          "-screen",
                          "0",
                          "640x480x24",
                          nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned
        = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, const_cast<char *const *>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's copy closed, a server that exits early brings end of file on the read end,
    // instead of a wait for the full timeout.
    close(fds[1]);
    if (spawned != 0) {
        // After a failed spawn the pid is unspecified, and the destructor acts on any positive
        // value.
        m_pid = 0;
        close(fds[0]);
        return std::nullopt;
    }

    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    char c = 0;
    // The loop ends on a newline, a timeout, end of file or an error. The 10 seconds apply to each
    // byte, not to the whole line.
    while (poll(&ready, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    // Since c keeps the last byte read, anything but a newline means the line was cut short. m_pid
    // stays set, so the destructor still stops a server that started but never reported.
    if (c != '\n' || number.empty())
        return std::nullopt;
    return ":" + number;
}

void writeFile(const QString &path, const QByteArray &contents, bool executable = false)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(contents), contents.size());
    if (executable)
        QVERIFY(file.setPermissions(file.permissions() | QFile::ExeOwner));
}

// Writes each call as its own file: the argument count and the arguments, each ended by a NUL.
QByteArray recorderScript(const QString &callsDir)
{
    // mktemp gives each call its own name, so launches cannot overwrite one another. The record is
    // written as .part and renamed to .done when complete, so a reader looking for .done never
    // sees half of one. A single argument /x/a.txt is stored as "1", NUL, "/x/a.txt", NUL.
    return "#!/bin/sh\n"
           "call=$(mktemp '"
           + QFile::encodeName(callsDir)
           + "/call.XXXXXX')\n"
             "{ printf '%s\\0' \"$#\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } "
             "> \"$call.part\"\n"
             "mv \"$call.part\" \"$call.done\"\n";
}

// Set by main() before the tests run; without a server the opening rows are skipped rather than
// failed.
bool xvfbAvailable = false;

} // namespace

class TestDesktopFileOpener final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void opensExactlyThePath_data();
    void opensExactlyThePath();
    void fileUrlKeepsEveryByte_data();
    void fileUrlKeepsEveryByte();

private:
    QStringList calls(const QString &dir) const;

    QTemporaryDir m_root;
    QString m_filesDir;
    QString m_workDir;
    QString m_callsDir;
    QString m_strayDir;
};

void TestDesktopFileOpener::cleanupTestCase()
{
    removeTree(m_root.path());
}

void TestDesktopFileOpener::initTestCase()
{
    QVERIFY(m_root.isValid());
    const QDir root(m_root.path());
    for (const char *dir : {"data/applications",
                            "config",
                            "system-data",
                            "system-config",
                            "files/ダブルクリック",
                            "work",
                            "calls",
                            "stray"})
        QVERIFY(root.mkpath(QString::fromUtf8(dir)));
    m_filesDir = root.filePath(QStringLiteral("files/ダブルクリック"));
    m_workDir = root.filePath(QStringLiteral("work"));
    m_callsDir = root.filePath(QStringLiteral("calls"));
    m_strayDir = root.filePath(QStringLiteral("stray"));

    // Both recorders run the same script but write to different folders, so the folder alone tells
    // which of them was started.
    const QString recorder = root.filePath(QStringLiteral("recorder"));
    writeFile(recorder, recorderScript(m_callsDir), true);
    const QString strayRecorder = root.filePath(QStringLiteral("stray-recorder"));
    writeFile(strayRecorder, recorderScript(m_strayDir), true);
    // %f stands for a single local path rather than a URL, which is why the test can compare the
    // recorded argument with the path itself.
    writeFile(root.filePath(QStringLiteral("data/applications/xq-recorder.desktop")),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Recorder\n"
              "Exec="
                  + QFile::encodeName(recorder)
                  + " %f\n"
                    "MimeType=text/plain;\n");
    writeFile(root.filePath(QStringLiteral("config/mimeapps.list")),
              "[Default Applications]\n"
              "text/plain=xq-recorder.desktop\n");

    // Launched programs inherit these variables. Redirecting the system folders as well as the
    // personal ones keeps the machine's own applications and associations from answering instead
    // of the recorder.
    qputenv("XDG_DATA_HOME", QFile::encodeName(root.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(root.filePath(QStringLiteral("system-data"))));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(root.filePath(QStringLiteral("system-config"))));
    // xdg-open's generic path: the default application from mimeapps.list, else $BROWSER.
    qputenv("XDG_CURRENT_DESKTOP", "X-Generic");
    const QString runtimeDir = root.filePath(QStringLiteral("runtime"));
    QVERIFY(root.mkpath(runtimeDir));
    // The XDG base directory specification requires the runtime folder to be accessible by its
    // owner alone.
    QVERIFY(
        QFile::setPermissions(runtimeDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir));
    qputenv("BROWSER", QFile::encodeName(strayRecorder));
    // Where a command substitution in a name would run.
    QVERIFY(QDir::setCurrent(m_workDir));
}

// QtTest calls this before every row, so records and traces of one row cannot count for the next.
// The test files are not in these folders; the test removes its own.
void TestDesktopFileOpener::init()
{
    for (const QString &dir : {m_callsDir, m_strayDir, m_workDir}) {
        QDir calls(dir);
        for (const QString &name : calls.entryList(QDir::Files | QDir::Hidden))
            QVERIFY(calls.remove(name));
    }
}

void TestDesktopFileOpener::opensExactlyThePath_data()
{
    // The bytes of the name, and of a folder between ダブルクリック/ and it.
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("folder");
    QTest::newRow("plain") << QByteArray("memo.txt") << QByteArray();
    QTest::newRow("spaces") << QByteArray("two  spaces .txt") << QByteArray();
    QTest::newRow("double quotes") << QByteArray("say \"hi\".txt") << QByteArray();
    QTest::newRow("single quote") << QByteArray("it's.txt") << QByteArray();
    QTest::newRow("semicolon") << QByteArray("a;b.txt") << QByteArray();
    QTest::newRow("command substitution") << QByteArray("$(touch canary).txt") << QByteArray();
    QTest::newRow("backticks") << QByteArray("`touch canary`.txt") << QByteArray();
    QTest::newRow("ampersand and pipe") << QByteArray("a & b | touch canary.txt") << QByteArray();
    // Decoding this name without having escaped its percent sign first would turn it into "100
    // .txt", a different file.
    QTest::newRow("percent escape") << QByteArray("100%20.txt") << QByteArray();
    QTest::newRow("leading dash") << QByteArray("-n.txt") << QByteArray();
    QTest::newRow("japanese") << QStringLiteral("メモ 日本語.txt").toUtf8() << QByteArray();
    QTest::newRow("everything at once")
        << QStringLiteral("\"$(touch canary)\"; `touch canary` 'メモ' & x.txt").toUtf8()
        << QByteArray();
    // Names from an old archive or disk, whose bytes are not UTF-8.
    QTest::newRow("Latin-1") << QByteArray("caf\xe9.txt") << QByteArray();
    QTest::newRow("Shift_JIS") << QByteArray("\x83\x81\x83\x82 \x93\xfa\x96\x7b.txt")
                               << QByteArray();
    QTest::newRow("Latin-1 folder") << QByteArray("memo.txt") << QByteArray("r\xe9sum\xe9");
}

void TestDesktopFileOpener::opensExactlyThePath()
{
    if (!xvfbAvailable)
        QSKIP("Xvfb could not be started; the desktop services need a window system");
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, folder);
    // The path is kept as bytes and the file made with system calls, because a QString cannot
    // carry names that are not valid UTF-8 through unchanged.
    QByteArray dir = QFile::encodeName(m_filesDir);
    if (!folder.isEmpty()) {
        dir += '/' + folder;
        QVERIFY(::mkdir(dir.constData(), 0700) == 0 || errno == EEXIST);
    }
    const QByteArray path = dir + '/' + name;
    {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        QVERIFY2(fd >= 0, path.constData());
        const QByteArray note("A note for the alarm.\n");
        QCOMPARE(::write(fd, note.constData(), static_cast<std::size_t>(note.size())),
                 static_cast<ssize_t>(note.size()));
        ::close(fd);
    }

    DesktopFileOpener opener;
    opener.openFile(path.toStdString());

    // A plain wait, not QTRY: a launch that records nothing should fail after one timeout.
    const bool launched = QTest::qWaitFor(
        [this] { return !calls(m_callsDir).isEmpty() || !calls(m_strayDir).isEmpty(); },
        LaunchTimeoutMs);
    QVERIFY2(launched, "no application was started");
    // The wait ends when either recorder has a record, so a count of 0 here means that the browser
    // fallback was started instead.
    QCOMPARE(calls(m_callsDir).size(), 1);
    QFile call(QDir(m_callsDir).filePath(calls(m_callsDir).first()));
    QVERIFY(call.open(QIODevice::ReadOnly));
    const QList<QByteArray> fields = call.readAll().split('\0');
    // The count, the one argument and the empty piece after the last NUL.
    QCOMPARE(fields.size(), 3);
    QCOMPARE(fields.at(0), QByteArray("1"));
    QCOMPARE(fields.at(1), path);

    // Let anything else the launch might have started finish before looking for its traces.
    QTest::qWait(300);
    QCOMPARE(calls(m_callsDir).size(), 1);
    QVERIFY(calls(m_strayDir).isEmpty());
    // The test program's current folder, which a launched shell would inherit: "touch canary" run
    // from a name would leave its file here.
    QVERIFY(QDir(m_workDir).isEmpty());
    QVERIFY(!QFile::exists(QDir(m_filesDir).filePath(QStringLiteral("canary"))));
    QCOMPARE(::unlink(path.constData()), 0);
}

void TestDesktopFileOpener::fileUrlKeepsEveryByte_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("url");
    QTest::newRow("plain") << QByteArray("/home/u/.local/share/XQTimer")
                           << QByteArray("file:///home/u/.local/share/XQTimer");
    QTest::newRow("unreserved kept") << QByteArray("/a-b_c~d.e") << QByteArray("file:///a-b_c~d.e");
    // A URL would end at "#" or "?", and read "%" as the start of an escape.
    QTest::newRow("URL syntax") << QByteArray("/x/#1 ?a=b&c %41")
                                << QByteArray("file:///x/%231%20%3Fa%3Db%26c%20%2541");
    QTest::newRow("UTF-8") << QStringLiteral("/ダブルクリック").toUtf8()
                           << QByteArray("file:///%E3%83%80%E3%83%96%E3%83%AB%E3%82%AF%E3%83%AA"
                                         "%E3%83%83%E3%82%AF");
    // The single byte E9 becomes %E9. Taking the path as Latin-1 text and converting it to UTF-8
    // would give %C3%A9, which names another folder.
    QTest::newRow("Latin-1") << QByteArray("/home/ren\xe9") << QByteArray("file:///home/ren%E9");
}

// A pure conversion of bytes, so it needs no display and runs even when the opening rows are
// skipped.
void TestDesktopFileOpener::fileUrlKeepsEveryByte()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, url);
    QCOMPARE(QByteArray::fromStdString(fileUrl(path.toStdString())), url);
}

// Names of completed records only, without their folder; the empty files left by mktemp and
// unfinished .part files do not match.
QStringList TestDesktopFileOpener::calls(const QString &dir) const
{
    return QDir(dir).entryList({QStringLiteral("*.done")}, QDir::Files);
}

// The order matters: QApplication picks its platform and connects to the display while it is
// constructed, so both variables must be set before. The server is declared first and therefore
// destroyed last, after the application has let go of the display.
int main(int argc, char **argv)
{
    XvfbServer xvfb;
    if (const std::optional<std::string> display = xvfb.start()) {
        qputenv("DISPLAY", QByteArray::fromStdString(*display));
        qputenv("QT_QPA_PLATFORM", "xcb");
        xvfbAvailable = true;
    }
    QApplication app(argc, argv);
    TestDesktopFileOpener test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_desktopfileopener.moc"

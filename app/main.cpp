#include "app/CommandLine.h"
#include "app/CommandText.h"
#include "app/ErrorText.h"
#include "app/RemoteControl.h"
#include "app/XQApplication.h"
#include "platform/desktop/CanberraBeep.h"
#include "platform/desktop/DesktopFileOpener.h"
#include "platform/desktop/Launcher.h"
#include "platform/desktop/QtOkBoxes.h"
#include "platform/display/DisplayLoss.h"
#include "platform/display/FontSubstitutes.h"
#include "platform/display/ProgramIcon.h"
#include "platform/display/QtScreens.h"
#include "platform/display/XDisplay.h"
#include "platform/notifications/DBusNotifications.h"
#include "platform/power/DBusIdleInhibitor.h"
#include "platform/process/FolderLock.h"
#include "platform/process/ProgramLanguage.h"
#include "platform/process/TerminationSignals.h"
#include "platform/session/ProgramClient.h"
#include "platform/session/ProgramService.h"
#include "platform/sound/SdlMediaPlayer.h"
#include "platform/time/SystemClock.h"
#include "resources/Picture.h"
#include "settings/FilesFolder.h"
#include "settings/ProgramFiles.h"
#include "text/ShownName.h"
#include "ui/alarm/AlarmSequence.h"
#include "ui/alarm/TXMsgDlg.h"
#include "ui/help/ChmHelp.h"
#include "ui/main/TXQ.h"

#include <QFile>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QIcon>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QTime>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

// Where the user's files live is decided by the build: the package keeps them in each user's own
// folder, so that the program never writes where it is installed, not even when root runs it.
// The menu entry's file name without ".desktop", which is also the icon's name.
const QString applicationId = QStringLiteral("io.github.xqtimer.XQTimer");

constexpr FilesPlace filesPlace
    = XQ_USERS_OWN_FOLDER ? FilesPlace::UsersOwnFolder : FilesPlace::BesideProgram;

QIcon programIcon()
{
    QIcon icon;
    // The sizes that title bars and window switchers show; a larger one comes from the icon theme.
    for (int size : {16, 24, 32, 48})
        icon.addPixmap(QPixmap::fromImage(Picture(QStringLiteral(":/icons/xqtm-%1").arg(size))));
    return icon;
}

// Turns a Qt start-up switch on unless the environment decides it; says whether it did.
bool switchOnForStartUp(const char *name)
{
    if (qEnvironmentVariableIsSet(name))
        return false;
    qputenv(name, "1");
    return true;
}

// Whether Qt will use its X11 platform, which needs a display to start at all.
bool usesX11(const CommandLine &command)
{
    const QByteArray platform = command.platform.empty()
                                    ? qgetenv("QT_QPA_PLATFORM")
                                    : QByteArray::fromStdString(command.platform);
    return platform.isEmpty() || platform.startsWith("xcb");
}

// One line on standard error, where nobody may be looking: for what cannot wait for a click.
void tellTerminal(const QString &line)
{
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

// A run without a window, in the language the program speaks: step runs once the catalog is
// installed and gives the exit code.
template<typename Step>
int withoutWindow(int &argc, char **argv, Step step)
{
    const QCoreApplication core(argc, argv);
    ProgramLanguage language(QLocale::system());
    language.install();
    return step();
}

// Ends a run without a window: one line on standard error, in the language the program speaks,
// and exit code 1 (or the one given). text gives the line once the catalog is installed.
template<typename Text>
int failInOneLine(int &argc, char **argv, Text text, int code = 1)
{
    return withoutWindow(argc, argv, [&text, code] {
        tellTerminal(QString(text()));
        return code;
    });
}

// "XQTM --help": the options, one a line, on standard output.
int printUsage(int &argc, char **argv)
{
    const QString program = QFile::decodeName(QByteArray(argv[0])).section(QLatin1Char('/'), -1);
    return withoutWindow(argc, argv, [&program] {
        const bool written = std::printf("%s\n", UsageText(program).toLocal8Bit().constData()) > 0;
        return written && std::fflush(stdout) == 0 ? 0 : 1;
    });
}

// What a launcher hands a program it starts, for the window to come forward with: Wayland's
// activation token or X11's startup id.
QString launcherToken()
{
    const QString token = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
    return token.isEmpty() ? qEnvironmentVariable("DESKTOP_STARTUP_ID") : token;
}

// The line and the exit code of a command that the running program answered.
int told(const ProgramClient &client, ProgramClient::Outcome outcome)
{
    if (outcome == ProgramClient::Outcome::Done)
        return 0;
    tellTerminal(OutcomeText(outcome, client.failure()));
    return 1;
}

// The end of a run that talked to the running program: at once, once its lines are out. Qt's D-Bus
// thread may still be reading what the bus sent the new connection while the exit handlers
// unregister the types it reads them into, and would then write warnings after our line.
[[noreturn]] void endAfterTalking(int code)
{
    std::fflush(nullptr);
    std::_Exit(code);
}

// "--reset", "--quit", "--status": commands for the running program of the user's folder, which
// start none.
int driveRunningProgram(int &argc, char **argv, const CommandLine &command)
{
    endAfterTalking(withoutWindow(argc, argv, [&command] {
        const ProgramClient client(ProgramSessionBus());
        if (command.action == CommandLine::Action::Reset)
            return told(client, client.reset());
        if (command.action == CommandLine::Action::Quit)
            return told(client, client.quit());
        TimerStatus status;
        const ProgramClient::Outcome outcome = client.status(status);
        if (outcome != ProgramClient::Outcome::Done)
            return told(client, outcome);
        const bool written
            = std::printf("%s\n", StatusText(status, command.json).toLocal8Bit().constData()) > 0;
        return written && std::fflush(stdout) == 0 ? 0 : 1;
    }));
}

// A program that starts while another holds its folder: the one of the user's own folder hands
// its command over to the running program, waiting for it to be on the bus when it is still
// starting. Without a bus to reach it, one line says that the folder is taken.
constexpr int HandOverWaitMs = 8000;

int handOver(
    int &argc, char **argv, const CommandLine &command, bool usersOwn, const std::string &folder)
{
    endAfterTalking(withoutWindow(argc, argv, [&] {
        if (usersOwn) {
            const ProgramClient client(ProgramSessionBus());
            if (client.waitForProgram(HandOverWaitMs)) {
                switch (command.action) {
                case CommandLine::Action::After:
                    return told(client,
                                client.after(command.hours, command.minutes, command.seconds));
                case CommandLine::Action::At:
                    return told(client, client.at(command.hours, command.minutes, command.seconds));
                default:
                    return told(client, client.activate(launcherToken()));
                }
            }
        }
        tellTerminal(AlreadyRunningText(QString::fromStdString(ShownName(folder))));
        return 1;
    }));
}

// Whether the folder is the user's own XQ Timer folder, which the package and ./start.sh share:
// its program is the one on the session bus.
bool isUsersOwnFolder(const std::string &folder)
{
    if (folder.empty())
        return false;
    if (filesPlace == FilesPlace::UsersOwnFolder)
        return true;
    std::error_code error;
    return std::filesystem::equivalent(folder, UsersOwnFolder(), error);
}

// Without a display Qt's X11 platform aborts with a core dump and advice that does not fit: say
// in one line what is missing instead.
int reportNoDisplay(int &argc, char **argv)
{
    return failInOneLine(argc, argv, [] {
        return QCoreApplication::translate(
            "main",
            "ＸＱタイマーには X ディスプレイが必要です（Wayland のセッションでは XWayland）。"
            "DISPLAY が設定されていないか、その X サーバーに接続できません。");
    });
}

// The end after the display went away: the settings as the end button saves them, from what the
// window last knew. A refused write can only be told on the terminal, and the exit code says it.
int saveAfterDisplayLoss(TXQ &XQ)
{
    try {
        XQ.SaveLastKnown();
    } catch (const std::exception &error) {
        tellTerminal(ErrorText(error));
        return 1;
    }
    return 0;
}

// "XQTM --open-folder", the menu entry's action: makes the folder of the user's files when it is
// missing and hands its file URL to xdg-open, which opens it in the desktop's file manager. No
// display is needed here: xdg-open finds the desktop's own. Exit code 0 once xdg-open has ended
// with success, or is still running after a few seconds (it may stay as long as the file manager
// it started, which is left to run); else 1, with one line on standard error that says why: the
// folder cannot be made, xdg-open cannot be started, or it failed.
int openFilesFolder(int &argc, char **argv)
{
    const std::string folder = FilesFolder(filesPlace, ProgramFolder());
    try {
        MakeFilesFolder(folder);
    } catch (const EFolderError &error) {
        return failInOneLine(argc, argv, [&error] { return ErrorText(error); });
    }
    const std::string launcher = "xdg-open";
    const LaunchResult result = runLauncher({launcher, fileUrl(folder)}, std::chrono::seconds(5));
    if (result.outcome == LaunchResult::Outcome::Launched)
        return 0;
    // The system's reason as the folder's error gives it, read before the locale is set.
    const QString reason = result.outcome == LaunchResult::Outcome::NotStarted
                               ? QString::fromLocal8Bit(std::strerror(result.code))
                               : QString();
    return failInOneLine(argc, argv, [&launcher, &result, &reason] {
        const QString name = QString::fromStdString(launcher);
        switch (result.outcome) {
        case LaunchResult::Outcome::NotStarted:
            return QCoreApplication::translate("main",
                                               "ＸＱタイマーのフォルダーを開けませんでした。"
                                               "%1 を起動できません（%2）。")
                .arg(name, reason);
        case LaunchResult::Outcome::Killed:
            return QCoreApplication::translate("main",
                                               "ＸＱタイマーのフォルダーを開けませんでした。"
                                               "%1 がシグナル %2 で終了しました。")
                .arg(name)
                .arg(result.code);
        default:
            return QCoreApplication::translate("main",
                                               "ＸＱタイマーのフォルダーを開けませんでした。"
                                               "%1 がエラーで終了しました（終了コード %2）。")
                .arg(name)
                .arg(result.code);
        }
    });
}

} // namespace

namespace {

int run(int argc, char **argv)
{
    // Until the settings are read a termination signal ends the program at once with 0: there is
    // nothing to save yet, and nothing is written.
    TerminationSignals terminationSignals;

    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const CommandLine command = ParseCommandLine(arguments);
    if (command.error != CommandLine::Error::None)
        return failInOneLine(argc, argv, [&command] { return CommandLineErrorText(command); }, 2);
    switch (command.action) {
    case CommandLine::Action::Version: {
        // The version as command-line tools give it: plain, on standard output, without a
        // display.
        const bool written = std::printf("XQ Timer %s\n", XQ_VERSION) > 0;
        return written && std::fflush(stdout) == 0 ? 0 : 1;
    }
    case CommandLine::Action::Help:
        return printUsage(argc, argv);
    case CommandLine::Action::OpenFolder:
        return openFilesFolder(argc, argv);
    case CommandLine::Action::Reset:
    case CommandLine::Action::Quit:
    case CommandLine::Action::Status:
        return driveRunningProgram(argc, argv, command);
    case CommandLine::Action::Run:
    case CommandLine::Action::After:
    case CommandLine::Action::At:
        break;
    }

    // The user's own folder is made before anything reads from it. One that cannot be made is
    // reported once the window is ready: the program starts with its defaults, reads no file of
    // the user's from anywhere else and has nowhere to save.
    const std::string programFolder = ProgramFolder();
    std::string filesFolder = FilesFolder(filesPlace, programFolder);
    std::exception_ptr folderError;
    if (filesPlace == FilesPlace::UsersOwnFolder) {
        try {
            MakeFilesFolder(filesFolder);
        } catch (const EFolderError &) {
            folderError = std::current_exception();
            filesFolder.clear();
        }
    }
    // One program for each folder, before any window: a second start hands its command over.
    const FolderLock folderLock(filesFolder);
    const bool usersOwn = isUsersOwnFolder(filesFolder);
    if (folderLock.state() == FolderLock::State::Taken)
        return handOver(argc, argv, command, usersOwn, filesFolder);

    // The program places its own windows, which Wayland does not allow: use XWayland unless a
    // platform was chosen.
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
        && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    if (usesX11(command) && !XDisplayAnswers())
        return reportNoDisplay(argc, argv);

    // An idle clock should wake once a second. Qt's plain UNIX event loop does less per wake-up
    // than the glib one, and X images without shared memory send no completion event back, which
    // would wake the X reader thread and then the GUI thread again after every repaint. Both are
    // read while the application starts; the programs opened at the alarm do not inherit them.
    const bool noGlib = switchOnForStartUp("QT_NO_GLIB");
    const bool noShm = switchOnForStartUp("QT_XCB_NO_MITSHM");
    // Only the digit labels need native windows of their own (their pictures are copied into
    // them on the X server): their siblings stay in their parent's window.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    XQApplication app(argc, argv);
    // The window's class, which desktops match to the menu entry's StartupWMClass, is the same
    // whether the program was started as XQTM or through the command xqtm; the entry's id lets
    // the desktop find its icon and name.
    QCoreApplication::setApplicationName(QStringLiteral("XQTM"));
    QGuiApplication::setDesktopFileName(applicationId);
    if (noGlib)
        qunsetenv("QT_NO_GLIB");
    if (noShm)
        qunsetenv("QT_XCB_NO_MITSHM");
    installFontSubstitutes();

    // Japanese under a Japanese locale, English under every other one; every text below is
    // created after this.
    ProgramLanguage language(QLocale::system());
    language.install();

    SystemClock clock;
    QtOkBoxes boxes;
    QtScreens screens;
    ChmHelp help;
    app.setErrorReport(&boxes);
    // Once the settings are read, the end of the session ends the program as its end button does,
    // also while a report is open at the start or the end. Signals stay caught until the process
    // ends, so that a second one cannot cut the save short. Such an end waits for nobody: what it
    // has to report goes to the terminal.
    bool endedBySignal = false;
    QObject::connect(&terminationSignals, &TerminationSignals::received, &app, [&] {
        endedBySignal = true;
        app.requestEnd();
    });

    TXQ XQ({clock, boxes, screens, help}, ProgramLanguage::weekdayNames());
    // The key for quitting, pressed in a box, ends the program after the box as the end button
    // does; the boxes come only while the alarm dialog is hidden.
    boxes.setQuitAction([&app] { app.requestEnd(); });
    const ProgramIcon icon(XQ, programIcon);
    // Quitting closes an open box or the alarm dialog first, so their loops end and the dialog
    // keeps its geometry.
    app.setEndOfRun([&XQ] { XQ.endWhenFramed(); });
    try {
        XQ.FormCreate(programFolder, filesFolder);
        terminationSignals.listen();
        if (folderError)
            std::rethrow_exception(folderError);
    } catch (const std::exception &error) {
        terminationSignals.listen();
        app.report(error);
    }

    // The dialog is created after the main window: it reads the main window's settings. Its
    // creation handler starts reading the message, which the first frame does not wait for: it
    // runs once the frame is out, so that a large message file takes nothing from the start-up.
    TXMsgDlg XMsgDlg(XQ, help, clock);
    QObject::connect(
        &XQ,
        &TXQ::firstFrameShown,
        &app,
        [&] {
            if (app.endRequested())
                return;
            try {
                XMsgDlg.FormCreate();
            } catch (const std::exception &error) {
                app.report(error);
            }
        },
        Qt::SingleShotConnection);
    SdlMediaPlayer MyMPlayer;
    CanberraBeep beep;
    DesktopFileOpener opener;
    DBusNotifications notifications(DBusNotifications::sessionBusAddress(), applicationId);
    // Nobody may be looking at the terminal, but a notice the desktop refused is not lost unseen.
    QObject::connect(&notifications, &Notifications::failed, &tellTerminal);
    AlarmSequence alarm(XQ, XMsgDlg, MyMPlayer, beep, opener, notifications);
    XQ.setAlarmHandler(alarm);
    // The key for quitting, pressed in the help window, ends the program by the end button of
    // the window the user works in: the alarm dialog while it is up, else the main window.
    QObject::connect(&help, &ChmHelp::quitRequested, &XQ, [&XQ, &XMsgDlg] {
        if (XMsgDlg.isVisible())
            XMsgDlg.BitBtn1->click();
        else
            XQ.BtnEnd->click();
    });

    // Later starts reach the program of the user's folder on the session bus, once its first
    // frame is on the screen.
    RemoteControl remote(XQ, XMsgDlg, app);
    std::unique_ptr<ProgramService> service;
    // Connecting waits for the bus's answer, so it runs on a worker thread.
    QFutureWatcher<bool> serviceConnecting;
    QObject::connect(&serviceConnecting, &QFutureWatcher<bool>::finished, &app, [&] {
        service
            = std::make_unique<ProgramService>(QDBusConnection(ProgramBusConnectionName), remote);
        service->publish();
    });
    QObject::connect(&XQ, &TXQ::firstFrameShown, &app, [&, usersOwn] {
        if (usersOwn)
            serviceConnecting.setFuture(
                QtConcurrent::run([] { return ProgramSessionBus().isConnected(); }));
        // Nothing is posted until the alarm: the connection is made once the window is up.
        notifications.connectToBus();
    });

    // While a countdown runs the desktop is asked not to suspend for idleness, so that the alarm
    // is not slept through; the buses are reached at the first countdown.
    std::unique_ptr<DBusIdleInhibitor> inhibitor;
    QObject::connect(
        &XQ, &TXQ::countingChanged, &app, [&inhibitor](bool counting, const QString &at) {
            if (!counting) {
                if (inhibitor)
                    inhibitor->release();
                return;
            }
            if (!inhibitor)
                inhibitor = std::make_unique<DBusIdleInhibitor>(
                    DBusNotifications::sessionBusAddress(), DBusIdleInhibitor::systemBusAddress());
            inhibitor->hold(IdleInhibitReason(QTime::fromString(at, QStringLiteral("HH:mm:ss"))));
        });

    if (!app.endRequested()) {
        XQ.show();
        // "--after" and "--at" with no program running: this one, with that countdown.
        if (command.action == CommandLine::Action::After)
            remote.after(command.hours, command.minutes, command.seconds);
        else if (command.action == CommandLine::Action::At)
            remote.at(command.hours, command.minutes, command.seconds);
        // Losing the display while the main loop runs ends the program as its end button does,
        // settings saved; a refused save is told on the terminal, with exit code 1.
        const DisplayLoss displayLoss([&XQ] { return saveAfterDisplayLoss(XQ); });
        app.runMainLoop();
    }

    try {
        XQ.FormDestroy();
    } catch (const std::exception &error) {
        if (endedBySignal) {
            tellTerminal(ErrorText(error));
            return 1;
        }
        app.report(error);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Every object of the run is gone here; the end skips the exit handlers for the reason the
    // command line's runs do (endAfterTalking): the bus connections had their D-Bus thread.
    endAfterTalking(run(argc, argv));
}

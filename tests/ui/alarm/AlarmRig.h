#pragma once

#include "platform/desktop/Beep.h"
#include "platform/desktop/FileOpener.h"
#include "platform/notifications/Notifications.h"
#include "platform/sound/MediaPlayer.h"
#include "tests/RemoveTree.h"
#include "tests/engine/FakeClock.h"
#include "tests/ui/main/FakeServices.h"
#include "ui/alarm/AlarmSequence.h"
#include "ui/alarm/TXMsgDlg.h"
#include "ui/main/GlyphButton.h"
#include "ui/main/TXQ.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

class FakePlayer final : public MediaPlayer
{
public:
    bool opens = true;
    bool opened = false;
    std::string fileName;
    QStringList calls;

    void setFileName(const std::string &name) override { fileName = name; }
    bool open() override
    {
        calls << "open";
        opened = opens;
        return opens;
    }
    bool play() override
    {
        calls << "play";
        return true;
    }
    void close() override
    {
        calls << "close";
        opened = false;
    }
    bool isOpen() const override { return opened; }
};

class FakeBeep final : public Beep
{
public:
    int beeps = 0;
    void messageBeep() override { ++beeps; }
};

class FakeOpener final : public FileOpener
{
public:
    std::vector<std::string> opened;
    void openFile(const std::string &path) override { opened.push_back(path); }
};

class FakeNotifications final : public Notifications
{
public:
    // "post <summary>|<body>" and "withdraw", in order.
    QStringList calls;
    void post(const QString &summary, const QString &body) override
    {
        calls << QStringLiteral("post ") + summary + QLatin1Char('|') + body;
    }
    void withdraw() override { calls << QStringLiteral("withdraw"); }
};

// A message reader that reads the file only once the test lets it: until then the message is
// not ready, however long the test takes. It tells what it saw.
class HeldReader final
{
public:
    // Lets the reader read.
    void release()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
    }
    bool started() const { return m_started; }
    // It was asked to stop while it waited or read.
    bool sawStop() const { return m_sawStop; }
    // It gave up waiting for release(), after a minute.
    bool waitedInVain() const { return m_waitedInVain; }
    bool returned() const { return m_returned; }

    // For the rig; this object must outlive the dialog.
    TXMsgDlg::MessageReader reader()
    {
        return [this](const std::string &path, std::stop_token stop) {
            m_started = true;
            std::unique_ptr<QTextDocument> doc;
            {
                std::unique_lock lock(m_mutex);
                if (!m_changed.wait_for(
                        lock, stop, std::chrono::minutes(1), [this] { return m_released; })
                    && !stop.stop_requested()) {
                    m_waitedInVain = true;
                }
            }
            if (!stop.stop_requested())
                doc = TXMsgDlg::fileReader()(path, stop);
            m_sawStop = stop.stop_requested();
            m_returned = true;
            return doc;
        };
    }

private:
    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    bool m_released = false;
    std::atomic<bool> m_started = false;
    std::atomic<bool> m_sawStop = false;
    std::atomic<bool> m_waitedInVain = false;
    std::atomic<bool> m_returned = false;
};

// An RTF message of about the size in bytes: numbered paragraphs with bold words.
inline QByteArray largeMessage(qsizetype size)
{
    QByteArray rtf = "{\\rtf1\\ansi ";
    rtf.reserve(size + 100);
    for (int i = 1; rtf.size() < size; ++i)
        rtf += "Paragraph " + QByteArray::number(i)
               + " of the message, {\\b with bold} words.\\par ";
    return rtf + "The end.}";
}

// The main window and the alarm dialog in a temporary program folder, with fakes for every
// platform effect and a stopped clock at 2026-12-15 12:00:00.400.
using Files = QList<QPair<QString, QByteArray>>;
// Files by the bytes of their names, which need not be UTF-8.
using RawFiles = QList<QPair<QByteArray, QByteArray>>;

// The main window, the dialog and the alarm sequence in a temporary program folder, with fakes
// for every platform effect; Boxes is the message-box service (a fake, or Qt's real boxes).
template<typename Boxes>
struct BasicAlarmRig
{
    QTemporaryDir folder;
    FakeClock clock;
    Boxes boxes;
    FakeScreens screens;
    FakeHelp help;
    FakePlayer player;
    FakeBeep beep;
    FakeOpener opener;
    FakeNotifications notifications;
    std::unique_ptr<TXQ> XQ;
    std::unique_ptr<TXMsgDlg> XMsgDlg;
    std::unique_ptr<AlarmSequence> sequence;

    // Files to put into the program folder before start-up, by relative name; the weekdays of
    // the day caption. The rig is ready once the dialog has its message.
    explicit BasicAlarmRig(const Files &files = {},
                           const WeekdayNames &days = {"日", "月", "火", "水", "木", "金", "土"},
                           const RawFiles &rawFiles = {})
    {
        startUp(files, days, rawFiles, TXMsgDlg::fileReader());
        QTRY_VERIFY_WITH_TIMEOUT(XMsgDlg->isMessageReady(), MessageWaitMs);
    }
    // The same, with the message read by readMessage and still being read as the rig is ready.
    BasicAlarmRig(const Files &files, TXMsgDlg::MessageReader readMessage)
    {
        startUp(files, {"日", "月", "火", "水", "木", "金", "土"}, {}, std::move(readMessage));
    }
    // Long enough for the largest message in a slow build.
    static constexpr int MessageWaitMs = 120000;

    void startUp(const Files &files,
                 const WeekdayNames &days,
                 const RawFiles &rawFiles,
                 TXMsgDlg::MessageReader readMessage)
    {
        clock.set(2026, 12, 15, 12, 0, 0, 400);
        for (const auto &[name, bytes] : files) {
            QDir().mkpath(QFileInfo(folder.filePath(name)).path());
            QFile file(folder.filePath(name));
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
        }
        for (const auto &[name, bytes] : rawFiles) {
            const QByteArray path = QFile::encodeName(folder.path()) + '/' + name;
            const QByteArray parent = path.left(path.lastIndexOf('/'));
            QDir().mkpath(QFile::decodeName(parent)); // the folders' names are UTF-8
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (fd >= 0) {
                [[maybe_unused]] const ssize_t written
                    = ::write(fd, bytes.constData(), static_cast<std::size_t>(bytes.size()));
                ::close(fd);
            }
        }
        XQ = std::make_unique<TXQ>(TXQ::Services{clock, boxes, screens, help}, days);
        XQ->XTimer->stop();
        XQ->FormCreate(folder.path().toStdString(), folder.path().toStdString());
        XMsgDlg = std::make_unique<TXMsgDlg>(*XQ, help, clock, std::move(readMessage));
        XMsgDlg->FormCreate();
        sequence
            = std::make_unique<AlarmSequence>(*XQ, *XMsgDlg, player, beep, opener, notifications);
        XQ->setAlarmHandler(*sequence);
    }
    ~BasicAlarmRig()
    {
        sequence.reset();
        XMsgDlg.reset();
        removeTree(folder.path());
    }
    void tick(int ms = 1000)
    {
        clock.advance(ms);
        XQ->XTimerTimer();
    }
    // Runs body as soon as the dialog's nested loop is running.
    void whenShown(std::function<void()> body)
    {
        QTimer::singleShot(0, XQ.get(), [this, body = std::move(body)] {
            QTRY_VERIFY(XMsgDlg->isVisible());
            body();
        });
    }
    // Runs body once the dialog is shown, from inside its loop, however long the dialog takes to
    // come up; the event loops before it run on meanwhile.
    void whenShownAtLast(std::function<void()> body)
    {
        auto *poll = new QTimer(XQ.get());
        QObject::connect(poll, &QTimer::timeout, XQ.get(), [this, poll, body = std::move(body)] {
            if (!XMsgDlg->isVisible())
                return;
            poll->stop();
            poll->deleteLater();
            body();
        });
        poll->start(10);
    }
    // Runs body as soon as the dialog is on the screen, within its first second there: the
    // clock stands still until body moves it.
    void whenOnScreen(std::function<void()> body)
    {
        whenShown([this, body = std::move(body)] {
            QVERIFY(QTest::qWaitForWindowExposed(XMsgDlg.get()));
            body();
        });
    }
    // Runs body once the dialog has been on the screen long enough to take the user's keys and
    // clicks.
    void whenTakingInput(std::function<void()> body)
    {
        whenOnScreen([this, body = std::move(body)] {
            clock.advance(TypingGuard::HoldMs);
            body();
        });
    }
};

using AlarmRig = BasicAlarmRig<FakeBoxes>;

// Arms a one-second Jikan countdown and runs the tick at which the alarm begins.
template<typename Boxes>
void armAndReachAlarm(BasicAlarmRig<Boxes> &rig)
{
    rig.XQ->EdBH->setText("0");
    rig.XQ->EdBM->setText("0");
    rig.XQ->EdBS->setText("1");
    rig.XQ->BtnStart->click();
    // A millisecond more than the duration: the end moment and the clock's reading one second
    // later need not compare equal in floating point.
    rig.tick(1001);
    QCOMPARE(rig.XQ->engine().TimerST, TTimerST::stAlarmBegin);
}

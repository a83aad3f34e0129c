#include "ui/alarm/AlarmSequence.h"

#include "platform/desktop/Beep.h"
#include "platform/desktop/FileOpener.h"
#include "platform/display/WindowActivation.h"
#include "platform/notifications/Notifications.h"
#include "platform/sound/MediaPlayer.h"
#include "ui/alarm/TXMsgDlg.h"
#include "ui/main/TXQ.h"

#include <QApplication>
#include <QEvent>
#include <QTextEdit>

#include <algorithm>

namespace {

// Whether a line says something: a rule of ornaments, such as the fallback message's rows of
// "∞", holds no letter or digit.
bool saysSomething(const QString &line)
{
    return std::any_of(line.begin(), line.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

// The start of the message for a notice: its first three lines that hold a letter or a digit, at
// most 200 characters in all.
QString firstLines(const QString &text)
{
    constexpr int MaxLines = 3;
    constexpr qsizetype MaxLength = 200;
    QStringList lines;
    // A line break inside a paragraph ends a line too.
    const QString paragraphs = QString(text).replace(QChar::LineSeparator, QLatin1Char('\n'));
    for (const QString &line : paragraphs.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (saysSomething(trimmed))
            lines << trimmed;
        if (lines.size() == MaxLines)
            break;
    }
    QString start = lines.join(QLatin1Char('\n'));
    if (start.size() > MaxLength) {
        qsizetype cut = MaxLength - 1;
        if (start.at(cut - 1).isHighSurrogate())
            --cut;
        start = start.left(cut) + QChar(0x2026);
    }
    return start;
}

} // namespace

AlarmSequence::AlarmSequence(TXQ &XQ,
                             TXMsgDlg &XMsgDlg,
                             MediaPlayer &MyMPlayer,
                             Beep &beep,
                             FileOpener &opener,
                             Notifications &notifications)
    : QObject(&XQ)
    , m_XQ(XQ)
    , m_XMsgDlg(XMsgDlg)
    , m_MyMPlayer(MyMPlayer)
    , m_beep(beep)
    , m_opener(opener)
    , m_notifications(notifications)
{
    if (m_XQ.UseSound)
        m_MyMPlayer.setFileName(m_XQ.soundFile());
    connect(&m_MyMPlayer, &MediaPlayer::notify, this, &AlarmSequence::MyMPlayerNotify);
    connect(&m_notifications, &Notifications::activated, this, &AlarmSequence::bringDialogForward);
    m_XMsgDlg.installEventFilter(this);
}

void AlarmSequence::AlarmBegin()
{
    if (!m_XQ.UseSound)
        m_beep.messageBeep();
    // A minimised window stays minimised: the dialog comes up on its own a second later.
    if (m_XQ.isMinimized())
        return;
    // While another program has the focus, a window manager that guards against stolen focus
    // refuses both the raise and the activation and announces the window in a notice of its own;
    // the dialog, which it lets come to the front with the focus a second later, is announced by
    // ours.
    if (QGuiApplication::applicationState() != Qt::ApplicationActive)
        return;
    m_XQ.raise();
    m_XQ.activateWindow();
}

void AlarmSequence::AlarmEnd()
{
    if (!m_XQ.DCFile.empty())
        m_opener.openFile(m_XQ.DCFile);
    if (m_XQ.UseSound) {
        if (m_MyMPlayer.open()) {
            m_MyMPlayer.play();
        } else {
            m_beep.messageBeep();
            m_XQ.UseSound = false;
        }
    }

    // The notice goes up once the dialog is on the screen (eventFilter), once for the alarm
    // however often a window manager shows the dialog again, and comes down however the dialog
    // closed.
    m_showing = true;
    m_posted = false;
    const int result = m_XMsgDlg.ShowModal();
    m_showing = false;
    m_notifications.withdraw();

    if (m_XQ.UseSound)
        m_MyMPlayer.close();
    if (result == TXMsgDlg::ResultAbort)
        m_XQ.close();
    else
        m_XQ.BtnRClick();
}

void AlarmSequence::MyMPlayerNotify()
{
    m_MyMPlayer.close();
}

bool AlarmSequence::eventFilter(QObject *watched, QEvent *event)
{
    // Posted once the dialog has handled its own show, which sets the caption.
    if (m_showing && watched == &m_XMsgDlg && event->type() == QEvent::Show)
        QMetaObject::invokeMethod(this, &AlarmSequence::postNotice, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

void AlarmSequence::postNotice()
{
    if (!m_showing || m_posted || !m_XMsgDlg.isVisible())
        return;
    m_posted = true;
    m_notifications.post(m_XMsgDlg.windowTitle(), firstLines(m_XMsgDlg.REd->toPlainText()));
}

void AlarmSequence::bringDialogForward(const QString &activationToken)
{
    if (m_XMsgDlg.isVisible())
        BringForward(m_XMsgDlg, activationToken);
}

#include "ui/alarm/AlarmSequence.h"

#include "platform/Beep.h"
#include "platform/FileOpener.h"
#include "platform/sound/MediaPlayer.h"
#include "ui/alarm/TXMsgDlg.h"
#include "ui/main/TXQ.h"

#include <QApplication>

AlarmSequence::AlarmSequence(
    TXQ &XQ, TXMsgDlg &XMsgDlg, MediaPlayer &MyMPlayer, Beep &beep, FileOpener &opener)
    : QObject(&XQ)
    , m_XQ(XQ)
    , m_XMsgDlg(XMsgDlg)
    , m_MyMPlayer(MyMPlayer)
    , m_beep(beep)
    , m_opener(opener)
{
    if (m_XQ.UseSound)
        m_MyMPlayer.setFileName(QString::fromStdString(m_XQ.soundFile()));
    connect(&m_MyMPlayer, &MediaPlayer::notify, this, &AlarmSequence::MyMPlayerNotify);
}

void AlarmSequence::AlarmBegin()
{
    if (!m_XQ.UseSound)
        m_beep.messageBeep();
    // A minimised window stays minimised; it only asks for attention on the task bar.
    if (m_XQ.isMinimized()) {
        QApplication::alert(&m_XQ);
        return;
    }
    m_XQ.raise();
    m_XQ.activateWindow();
}

void AlarmSequence::AlarmEnd()
{
    if (!m_XQ.DCFile.empty())
        m_opener.openFile(unquotedPath(m_XQ.DCFile));
    if (m_XQ.UseSound) {
        if (m_MyMPlayer.open()) {
            m_MyMPlayer.play();
        } else {
            m_beep.messageBeep();
            m_XQ.UseSound = false;
        }
    }

    const int result = m_XMsgDlg.ShowModal();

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

#pragma once

#include "engine/AlarmHandler.h"

#include <QObject>

class Beep;
class FileOpener;
class MediaPlayer;
class Notifications;
class TXMsgDlg;
class TXQ;

// The two alarm steps: at the alarm tick a beep (without a sound file) and the window brought
// forward; one tick later the double-click file, the sound and the dialog, with a desktop notice
// for as long as the dialog is shown, then End or Redo.
class AlarmSequence final : public QObject, public AlarmHandler
{
    Q_OBJECT

public:
    AlarmSequence(TXQ &XQ,
                  TXMsgDlg &XMsgDlg,
                  MediaPlayer &MyMPlayer,
                  Beep &beep,
                  FileOpener &opener,
                  Notifications &notifications);

    void AlarmBegin() override;
    void AlarmEnd() override;
    void MyMPlayerNotify();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void postNotice();
    void bringDialogForward(const QString &activationToken);

    TXQ &m_XQ;
    TXMsgDlg &m_XMsgDlg;
    MediaPlayer &m_MyMPlayer;
    Beep &m_beep;
    FileOpener &m_opener;
    Notifications &m_notifications;
    bool m_showing = false;
    bool m_posted = false;
};

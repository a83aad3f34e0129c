#pragma once

#include "settings/XQSettings.h"
#include "ui/alarm/TypingGuard.h"
#include "ui/main/FramedWindow.h"
#include "ui/main/WhenFramed.h"

#include <QDialog>

#include <optional>

class Clock;
class Help;
class QFrame;
class QPushButton;
class QTextEdit;
class TXQ;

// The alarm dialog: the message text, a caption naming the alarm time, OK, Quit and
// Help. It is created once, hidden, and shown modally for every alarm: a dialog window of the
// main window, which no desktop hides while another program has the focus. For its first second
// on the screen it takes no typed keys and no clicks on its buttons (TypingGuard); the clock
// tells that second.
class TXMsgDlg final : public QDialog
{
    Q_OBJECT

public:
    static constexpr int ResultCancel = 2;
    static constexpr int ResultAbort = 3;

    TXMsgDlg(TXQ &XQ, Help &help, const Clock &clock);

    // Restores the remembered geometry and loads the message from "Data.rtf". The dialog is
    // placed in the work area once the window manager has first shown it.
    void FormCreate();
    // Shows the dialog modally; returns 3 after Quit, else 2.
    int ShowModal();
    int ModalResult() const { return m_modalResult; }

    // The message's view (REd) above the row of buttons (Panel1): OK, Quit (BitBtn1), Help
    // (Button2).
    QFrame *Panel1;
    QTextEdit *REd;
    QPushButton *BtnOK;
    QPushButton *BitBtn1;
    QPushButton *Button2;

    void BtnOKClick();
    void BitBtn1Click();
    void FormShow();
    void FormCloseQuery();
    void Button2Click();

public slots:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void closeWith(int result);
    void applyStored(const DialogGeometry &stored);
    void settleFrame();
    void askHelp(int context);
    void showSelection(bool shown);

    TXQ &m_XQ;
    Help &m_help;
    FramedWindow m_outer;
    WhenFramed m_framed;
    TypingGuard m_guard;
    std::optional<DialogGeometry> m_pendingRestore;
    int m_modalResult = 0;
    bool m_shownBefore = false;
};

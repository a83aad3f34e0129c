#pragma once

#include "message/MessageLoad.h"
#include "settings/XQSettings.h"
#include "ui/alarm/TypingGuard.h"
#include "ui/main/FramedWindow.h"
#include "ui/main/WhenFramed.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

class Clock;
class Help;
class QFrame;
class QPushButton;
class QTextDocument;
class QTextEdit;
class TXQ;

// The alarm dialog: the message text, a caption naming the alarm time, OK, Quit and
// Help. It is created once, hidden, and shown modally for every alarm: a dialog window of the
// main window, which no desktop hides while another program has the focus. For its first second
// on the screen it takes no typed keys and no clicks on its buttons (TypingGuard); the clock
// tells that second.
//
// The message is read from "Data.rtf" at the start, on a worker thread, and the dialog comes up
// only once it is there: an alarm before then waits for it, the clock ticking.
class TXMsgDlg final : public QDialog
{
    Q_OBJECT

public:
    static constexpr int ResultCancel = 2;
    static constexpr int ResultAbort = 3;

    // Runs on the worker thread: the message read from the file at path, in a document of that
    // thread, or null when the file cannot be read. It should end soon once stop is requested.
    using MessageReader
        = std::function<std::unique_ptr<QTextDocument>(const std::string &path, std::stop_token)>;
    // The file read as MessageFile reads it, in the code page of the user's language.
    static MessageReader fileReader();

    TXMsgDlg(TXQ &XQ, Help &help, const Clock &clock, MessageReader readMessage = fileReader());

    // Restores the remembered geometry and starts reading the message from "Data.rtf". The
    // dialog is placed in the work area once the window manager has first shown it.
    void FormCreate();
    // Whether the message, or the fallback for a file that cannot be read, is in the text box.
    bool isMessageReady() const { return m_messageReady; }
    // Shows the dialog modally, once the message is ready; returns 3 after Quit, else 2, and 2
    // also when the program quits before then.
    int ShowModal();
    int ModalResult() const { return result(); }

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

signals:
    // Once, when isMessageReady() turns true.
    void messageReady();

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
    void showMessage(std::unique_ptr<QTextDocument> message);
    bool waitForMessage();

    TXQ &m_XQ;
    Help &m_help;
    FramedWindow m_outer;
    WhenFramed m_framed;
    TypingGuard m_guard;
    std::optional<DialogGeometry> m_pendingRestore;
    bool m_shownBefore = false;
    MessageReader m_readMessage;
    MessageLoad m_load;
    bool m_messageReady = false;
};

#include "ui/alarm/TXMsgDlg.h"

#include "message/MessageFile.h"
#include "message/PictureHandler.h"
#include "message/PlainTextReader.h"
#include "platform/desktop/QuitKey.h"
#include "platform/help/Help.h"
#include "settings/WorkingFolder.h"
#include "ui/alarm/TimeOfDayCaption.h"
#include "ui/main/BalloonHint.h"
#include "ui/main/DoorIcon.h"
#include "ui/main/MakeControl.h"
#include "ui/main/TXQ.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QEventLoop>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>

namespace {

constexpr int MinimumOuter = 100;

// While it lives, a window takes none of the user's keys, clicks and close requests, as while a
// modal dialog is up; what the program itself does to the window goes through.
class InputHold final : public QObject
{
public:
    explicit InputHold(const QWidget &window)
        : m_window(window)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~InputHold() override { QCoreApplication::instance()->removeEventFilter(this); }
    InputHold(const InputHold &) = delete;
    InputHold &operator=(const InputHold &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType() || static_cast<QWidget *>(watched)->window() != &m_window)
            return false;
        switch (event->type()) {
        case QEvent::Shortcut: // made only from a key press
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::Close:
            if (!event->spontaneous())
                return false;
            event->ignore(); // a close ignored keeps the window
            return true;
        default:
            return false;
        }
    }

private:
    const QWidget &m_window;
};

} // namespace

TXMsgDlg::MessageReader TXMsgDlg::fileReader()
{
    // The language is looked up here, on the thread that starts the read.
    return [codePage = PlainTextReader::systemCodePage()](const std::string &path,
                                                          std::stop_token stop) {
        return MessageFile::read(path, codePage, std::move(stop));
    };
}

TXMsgDlg::TXMsgDlg(TXQ &XQ, Help &help, const Clock &clock, MessageReader readMessage)
    : QDialog(&XQ,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                  | Qt::WindowCloseButtonHint)
    , m_XQ(XQ)
    , m_help(help)
    , m_outer(*this)
    , m_framed(*this, m_outer)
    , m_guard(*this, clock)
    , m_readMessage(std::move(readMessage))
{
    setObjectName(QStringLiteral("XMsgDlg"));
    setWindowTitle(QStringLiteral("XMsgDlg"));
    setFont(XQ.font());
    setModal(true);
    resize(312, 122);
    setMinimumSize(MinimumOuter, MinimumOuter);

    REd = makeControl<QTextEdit>(this, "REd", QRect(0, 0, 312, 87));
    REd->setReadOnly(true);
    REd->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    REd->setFocusPolicy(Qt::StrongFocus);
    REd->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    REd->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    REd->setLineWrapMode(QTextEdit::WidgetWidth);
    REd->setPlainText(QStringLiteral("REd"));
    REd->installEventFilter(this);
    showSelection(false);

    Panel1 = makeControl<QFrame>(this, "Panel1", QRect(0, 87, 312, 35));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(1);
    BtnOK = makeControl<QPushButton>(Panel1, "BtnOK", QRect(4, 4, 75, 27), tr("ＯＫ"));
    BtnOK->setDefault(true);
    //: Closes the dialog and ends the program; its letter also works alone while a button has
    //: the focus.
    BitBtn1 = makeControl<QPushButton>(
        Panel1, "BitBtn1", QRect(85, 4, 140, 27), tr("ＸＱタイマー終了(&E)"));
    BitBtn1->setIcon(doorIcon());
    BitBtn1->setIconSize(QSize(18, 18));
    //: Its letter also works alone while a button has the focus.
    Button2 = makeControl<QPushButton>(Panel1, "Button2", QRect(231, 4, 75, 27), tr("ヘルプ(&H)"));

    QWidget::setTabOrder(BtnOK, BitBtn1);
    QWidget::setTabOrder(BitBtn1, Button2);
    QWidget::setTabOrder(Button2, REd);
    BtnOK->setFocus();

    connect(BtnOK, &QPushButton::clicked, this, &TXMsgDlg::BtnOKClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TXMsgDlg::BitBtn1Click);
    connect(Button2, &QPushButton::clicked, this, &TXMsgDlg::Button2Click);

    XQ.BalloonHint1->attach(BtnOK, tr("閉じる"));
    //: The end button's hint: the main window closes with the dialog.
    XQ.BalloonHint1->attach(BitBtn1, tr("本体も閉じる"));
    //: Data.rtf is the name of the message file and stays as it is.
    XQ.BalloonHint1->attach(REd, tr("Data.rtf のデータ"));
    // The buttons are read by their captions; the text box has none.
    REd->setAccessibleName(tr("お知らせ"));

    m_framed.arm([this] { settleFrame(); });
}

void TXMsgDlg::FormCreate()
{
    // Without a stored geometry the window manager gives the dialog its place when it first
    // shows it; nothing moves it before then.
    if (m_XQ.dialogGeometry.MHeight > 0) {
        applyStored(m_XQ.dialogGeometry);
        m_pendingRestore = m_XQ.dialogGeometry;
        m_XQ.WndPlace(this);
    }

    // The message as the file is now; without a folder of the user's files there is no message
    // of theirs.
    const std::string &folder = m_XQ.dPath;
    if (folder.empty()) {
        showMessage(nullptr);
        return;
    }
    connect(&m_load, &MessageLoad::ready, this, [this] {
        // An error of the reading is reported as any other; the alarm still has the fallback.
        std::unique_ptr<QTextDocument> message;
        try {
            message = m_load.take();
        } catch (...) {
            showMessage(nullptr);
            throw;
        }
        showMessage(std::move(message));
    });
    m_load.start([read = m_readMessage, path = FileInFolder(folder, "Data.rtf")](
                     std::stop_token stop) { return read(path, std::move(stop)); });
}

// The text box takes the document read, or shows the fallback without one. The cursor starts at
// the beginning, or on the fallback's bold words.
void TXMsgDlg::showMessage(std::unique_ptr<QTextDocument> message)
{
    const auto ready = qScopeGuard([this] {
        m_messageReady = true;
        emit messageReady();
    });
    if (!message) {
        REd->setTextCursor(MessageFile::setFallback(*REd->document()));
        return;
    }
    // The whole document is handed over; the text box's own goes. The box gives it what it gives
    // its own: its font, and its view for the measures of the text. Its text is laid out once the
    // dialog is first shown, as the box's own would be: the layout of a large message on the GUI
    // thread now would hold the clock up.
    QTextDocument *const doc = message.release();
    doc->setParent(REd);
    doc->setLayoutEnabled(false);
    doc->setDefaultFont(REd->font());
    REd->setDocument(doc);
    doc->documentLayout()->setPaintDevice(REd->viewport());
    PictureHandler::install(*doc);
    REd->setTextCursor(QTextCursor(doc));
}

// Runs the event loop until the message is ready; false when the program quits before then.
bool TXMsgDlg::waitForMessage()
{
    if (m_messageReady)
        return true;
    QEventLoop loop;
    connect(this, &TXMsgDlg::messageReady, &loop, &QEventLoop::quit);
    loop.exec();
    return m_messageReady;
}

void TXMsgDlg::applyStored(const DialogGeometry &stored)
{
    m_outer.setTop(stored.MTop);
    m_outer.setLeft(stored.MLeft);
    m_outer.setHeight(stored.MHeight);
    m_outer.setWidth(stored.MWidth);
}

int TXMsgDlg::ShowModal()
{
    setResult(0);
    if (!m_messageReady) {
        // The main window is held as the dialog will hold it, and the clock goes on.
        const InputHold hold(m_XQ);
        if (!waitForMessage()) {
            setResult(ResultCancel);
            return result();
        }
    }
    // A dialog shown before comes back where it was closed: the window manager may have put the
    // window elsewhere while it was hidden.
    if (m_shownBefore && m_XQ.dialogGeometry.MHeight > 0)
        applyStored(m_XQ.dialogGeometry);
    FormShow();
    if (exec() == 0) {
        // The loop ended without a close: the program is quitting.
        setResult(ResultCancel);
        hide();
    }
    return result();
}

void TXMsgDlg::closeWith(int result)
{
    if (!isVisible())
        return;
    FormCloseQuery();
    done(result);
}

void TXMsgDlg::BtnOKClick()
{
    closeWith(ResultCancel);
}

void TXMsgDlg::BitBtn1Click()
{
    closeWith(ResultAbort);
}

void TXMsgDlg::reject()
{
    closeWith(ResultCancel);
}

void TXMsgDlg::FormShow()
{
    //: The caption names the alarm's time of day: %1 hour, %2 minute, %3 second as the fields
    //: show them; %4 the hour as a number, %5 and %6 the minute and second in two digits.
    setWindowTitle(TimeOfDayCaption(tr("%1 時 %2 分 %3 秒のお知らせ", "time of day"),
                                    m_XQ.EdAH->text(),
                                    m_XQ.EdAM->text(),
                                    m_XQ.EdAS->text()));
}

void TXMsgDlg::FormCloseQuery()
{
    DialogGeometry &remembered = m_XQ.dialogGeometry;
    remembered.MTop = m_outer.top();
    remembered.MLeft = m_outer.left();
    remembered.MHeight = m_outer.height();
    remembered.MWidth = m_outer.width();
}

void TXMsgDlg::Button2Click()
{
    askHelp(0);
}

void TXMsgDlg::askHelp(int context)
{
    m_help.showContext(m_XQ.helpFile(), context);
}

// Every key of the dialog that its control leaves comes here; Enter and Escape go on to QDialog,
// which presses the focused or the default button and cancels.
void TXMsgDlg::keyPressEvent(QKeyEvent *event)
{
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_F1 && modifiers == Qt::NoModifier) {
        askHelp(200);
        return;
    }
    // The desktop's key for quitting a program ends it as the end button does.
    if (IsQuitKey(*event)) {
        BitBtn1->click();
        return;
    }
    // A caption's letter alone presses its button while a button has the focus. The letters come
    // from the captions, so they follow the language the dialog speaks.
    const bool onButton = qobject_cast<QPushButton *>(focusWidget()) != nullptr;
    if (onButton && (modifiers & ~Qt::ShiftModifier) == Qt::NoModifier) {
        for (QPushButton *button : {BitBtn1, Button2}) {
            const QKeySequence letter = QKeySequence::mnemonic(button->text());
            if (!letter.isEmpty() && letter[0].key() == event->key()) {
                button->click();
                return;
            }
        }
    }
    QDialog::keyPressEvent(event);
}

void TXMsgDlg::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    Panel1->setGeometry(0, height() - 35, width(), 35);
    REd->setGeometry(0, 0, width(), height() - 35);
}

void TXMsgDlg::showEvent(QShowEvent *event)
{
    // The text box has its width by now.
    REd->document()->setLayoutEnabled(true);
    QDialog::showEvent(event);
    // The text box has just scrolled to its cursor. The first show of a run starts at the top;
    // later shows keep where the user left it.
    if (!m_shownBefore) {
        m_shownBefore = true;
        REd->verticalScrollBar()->setValue(0);
        REd->horizontalScrollBar()->setValue(0);
    }
}

// Once the window manager has first framed and shown the dialog, keep the limits and the stored
// geometry in outer measure, and pull the dialog into the work area where it reaches past it.
void TXMsgDlg::settleFrame()
{
    const QMargins frame = m_outer.frame();
    setMinimumSize(std::max(1, MinimumOuter - frame.left() - frame.right()),
                   std::max(1, MinimumOuter - frame.top() - frame.bottom()));
    if (m_pendingRestore) {
        const DialogGeometry stored = *m_pendingRestore;
        m_pendingRestore.reset();
        applyStored(stored);
    }
    m_XQ.WndPlace(this);
}

bool TXMsgDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == REd && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        showSelection(event->type() == QEvent::FocusIn);
    return QDialog::eventFilter(watched, event);
}

// The selection is hidden while the text box does not have the focus.
void TXMsgDlg::showSelection(bool shown)
{
    QPalette palette = QApplication::palette(REd);
    if (!shown) {
        for (auto group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::Highlight, palette.color(group, QPalette::Base));
            palette.setColor(
                group, QPalette::HighlightedText, palette.color(group, QPalette::Text));
        }
    }
    REd->setPalette(palette);
}

#include "ui/alarm/TXMsgDlg.h"

#include "platform/help/Help.h"
#include "message/MessageFile.h"
#include "ui/main/BalloonHint.h"
#include "ui/main/MakeControl.h"
#include "ui/main/Pictures.h"
#include "ui/main/TXQ.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextEdit>

namespace {

constexpr int MinimumOuter = 100;

} // namespace

TXMsgDlg::TXMsgDlg(TXQ &XQ, Help &help)
    : QDialog(&XQ,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_XQ(XQ)
    , m_help(help)
    , m_outer(*this)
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
    BtnOK = makeControl<QPushButton>(Panel1, "BtnOK", QRect(4, 4, 75, 27), QStringLiteral("ＯＫ"));
    BtnOK->setDefault(true);
    BitBtn1 = makeControl<QPushButton>(
        Panel1, "BitBtn1", QRect(85, 4, 140, 27), QStringLiteral("ＸＱタイマー終了(&E)"));
    BitBtn1->setIcon(doorIcon());
    BitBtn1->setIconSize(QSize(18, 18));
    Button2 = makeControl<QPushButton>(
        Panel1, "Button2", QRect(231, 4, 75, 27), QStringLiteral("ヘルプ(&H)"));

    QWidget::setTabOrder(BtnOK, BitBtn1);
    QWidget::setTabOrder(BitBtn1, Button2);
    QWidget::setTabOrder(Button2, REd);
    BtnOK->setFocus();

    connect(BtnOK, &QPushButton::clicked, this, &TXMsgDlg::BtnOKClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TXMsgDlg::BitBtn1Click);
    connect(Button2, &QPushButton::clicked, this, &TXMsgDlg::Button2Click);
    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    f1->setContext(Qt::WindowShortcut);
    connect(f1, &QShortcut::activated, this, [this] { askHelp(200); });

    XQ.BalloonHint1->attach(BtnOK, QStringLiteral("閉じる"));
    XQ.BalloonHint1->attach(BitBtn1, QStringLiteral("本体も閉じる"));
    XQ.BalloonHint1->attach(REd, QStringLiteral("Data.rtf のデータ"));
}

void TXMsgDlg::FormCreate()
{
    if (m_XQ.MHeight > 0) {
        const Stored stored{m_XQ.MTop, m_XQ.MLeft, m_XQ.MHeight, m_XQ.MWidth};
        applyStored(stored);
        m_pendingRestore = stored;
    }
    m_XQ.WndPlace(this);

    if (!MessageFile::load(QStringLiteral("Data.rtf"), *REd->document()))
        REd->setTextCursor(MessageFile::setFallback(*REd->document()));
}

void TXMsgDlg::applyStored(const Stored &stored)
{
    m_outer.setTop(stored.top);
    m_outer.setLeft(stored.left);
    m_outer.setHeight(stored.height);
    m_outer.setWidth(stored.width);
}

int TXMsgDlg::ShowModal()
{
    m_modalResult = 0;
    setResult(0);
    FormShow();
    exec();
    if (m_modalResult == 0) {
        // The loop ended without a close: the program is quitting.
        m_modalResult = ResultCancel;
        hide();
    }
    return m_modalResult;
}

void TXMsgDlg::closeWith(int result)
{
    if (!isVisible())
        return;
    FormCloseQuery();
    m_modalResult = result;
    done(result);
}

void TXMsgDlg::BtnOKClick()
{
    closeWith(ResultCancel);
}

void TXMsgDlg::BitBtn1Click()
{
    closeWith(ResultCancel);
    m_modalResult = ResultAbort;
    setResult(ResultAbort);
}

void TXMsgDlg::reject()
{
    closeWith(ResultCancel);
}

void TXMsgDlg::FormShow()
{
    setWindowTitle(m_XQ.EdAH->text() + QStringLiteral(" 時 ") + m_XQ.EdAM->text()
                   + QStringLiteral(" 分 ") + m_XQ.EdAS->text() + QStringLiteral(" 秒のお知らせ"));
}

void TXMsgDlg::FormCloseQuery()
{
    m_XQ.MTop = m_outer.top();
    m_XQ.MLeft = m_outer.left();
    m_XQ.MHeight = m_outer.height();
    m_XQ.MWidth = m_outer.width();
}

void TXMsgDlg::Button2Click()
{
    askHelp(0);
}

void TXMsgDlg::askHelp(int context)
{
    m_help.showContext(m_XQ.helpFile(), context);
}

void TXMsgDlg::keyPressEvent(QKeyEvent *event)
{
    // A caption's letter alone presses its button while a button has the focus.
    const bool onButton = qobject_cast<QPushButton *>(focusWidget()) != nullptr;
    const auto modifiers = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (onButton && modifiers == Qt::NoModifier) {
        if (event->key() == Qt::Key_E) {
            BitBtn1->click();
            return;
        }
        if (event->key() == Qt::Key_H) {
            Button2->click();
            return;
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

bool TXMsgDlg::event(QEvent *event)
{
    const bool result = QDialog::event(event);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate: {
        // Once the window manager has framed the dialog, keep the limits and the remembered
        // geometry in outer measure.
        const QMargins frame = m_outer.frame();
        if (frame.isNull() || !isVisible())
            break;
        setMinimumSize(std::max(1, MinimumOuter - frame.left() - frame.right()),
                       std::max(1, MinimumOuter - frame.top() - frame.bottom()));
        if (m_pendingRestore) {
            const Stored stored = *m_pendingRestore;
            m_pendingRestore.reset();
            applyStored(stored);
            m_XQ.WndPlace(this);
        }
        break;
    }
    default:
        break;
    }
    return result;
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

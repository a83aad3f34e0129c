#include "ui/main/TXQ.h"

#include "platform/MessageBoxes.h"
#include "ui/main/AlarmHandler.h"
#include "ui/main/BalloonHint.h"
#include "ui/main/DigitLabel.h"
#include "ui/main/GlyphButton.h"
#include "ui/main/UpDown.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

void TXQ::bindCommands()
{
    connect(BtnStart, &QPushButton::clicked, this, &TXQ::BtnStartClick);
    connect(BtnQ, &QPushButton::clicked, this, &TXQ::BtnQClick);
    connect(BtnR, &QPushButton::clicked, this, &TXQ::BtnRClick);
    connect(BtnEnd, &QPushButton::clicked, this, &TXQ::BtnEndClick);
    connect(BtnMini, &QToolButton::clicked, this, &TXQ::BtnMiniClick);
    connect(BtnMax, &QToolButton::clicked, this, &TXQ::BtnMaxClick);
    connect(XTimer, &TickTimer::timeout, this, &TXQ::XTimerTimer);
    // A mode button raises its click when it becomes checked, by the user or from code; its
    // double-click reaches RBjikokuDblClick through the window's eventFilter, with the keys.
    for (QRadioButton *rb : {RBjikoku, RBjikan}) {
        connect(rb, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                RBjikokuClick();
        });
    }
}

bool TXQ::jikokuChecked() const
{
    return RBjikoku->isChecked();
}

QLineEdit *TXQ::edit(EditId id) const
{
    switch (id) {
    case EditId::EdAH:
        return EdAH;
    case EditId::EdAM:
        return EdAM;
    case EditId::EdAS:
        return EdAS;
    case EditId::EdBH:
        return EdBH;
    case EditId::EdBM:
        return EdBM;
    case EditId::EdBS:
        return EdBS;
    }
    return EdAH;
}

UpDown *TXQ::upDown(UpDownId id) const
{
    switch (id) {
    case UpDownId::UAH:
        return UAH;
    case UpDownId::UAM:
        return UAM;
    case UpDownId::UAS:
        return UAS;
    case UpDownId::UBH:
        return UBH;
    case UpDownId::UBM:
        return UBM;
    case UpDownId::UBS:
        return UBS;
    }
    return UAH;
}

QWidget *TXQ::control(ControlId id) const
{
    switch (id) {
    case ControlId::RBjikoku:
        return RBjikoku;
    case ControlId::RBjikan:
        return RBjikan;
    case ControlId::BtnStart:
        return BtnStart;
    case ControlId::BtnQ:
        return BtnQ;
    case ControlId::BtnR:
        return BtnR;
    }
    return BtnStart;
}

std::string TXQ::editText(EditId id) const
{
    return edit(id)->text().toStdString();
}

void TXQ::setPosition(UpDownId id, std::uint16_t position)
{
    upDown(id)->setPosition(position);
}

void TXQ::setDigits(DigitId id, const std::string &text)
{
    DigitLabel *label = id == DigitId::THH ? THH : id == DigitId::TMM ? TMM : TSS;
    label->setText(QString::fromStdString(text));
}

void TXQ::setCaption(const std::string &caption)
{
    setWindowTitle(QString::fromStdString(caption));
}

void TXQ::EnablePanel(PanelId id, bool on)
{
    QWidget *panel = id == PanelId::PnlJikoku ? PnlJikoku : PnlJikan;
    for (QObject *child : panel->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (!w)
            continue;
        w->setEnabled(on);
        if (auto *ed = qobject_cast<QLineEdit *>(w)) {
            QPalette palette = ed->palette();
            const QColor colour = on ? QApplication::palette().color(QPalette::Base)
                                     : QApplication::palette().color(QPalette::Button);
            palette.setColor(QPalette::Active, QPalette::Base, colour);
            palette.setColor(QPalette::Inactive, QPalette::Base, colour);
            palette.setColor(QPalette::Disabled, QPalette::Base, colour);
            ed->setPalette(palette);
        }
    }
}

void TXQ::setControlEnabled(ControlId id, bool enabled)
{
    control(id)->setEnabled(enabled);
}

void TXQ::focusControl(ControlId id)
{
    control(id)->setFocus(Qt::OtherFocusReason);
}

int TXQ::windowLeft() const
{
    return x();
}

int TXQ::windowTop() const
{
    return y();
}

int TXQ::pnlBottomTop() const
{
    return PnlBottom->y();
}

// The engine's boxes show its own texts, which are looked up in the catalog here.
void TXQ::showErrorBox(const std::string &text, int x, int y)
{
    m_services.boxes.error(this, QCoreApplication::translate("Countdown", text.c_str()), x, y);
}

void TXQ::showInfoBox(const std::string &text, int x, int y)
{
    m_services.boxes.information(
        this, QCoreApplication::translate("Countdown", text.c_str()), x, y);
}

void TXQ::AlarmBegin()
{
    if (m_alarm) {
        m_alarm->AlarmBegin();
        return;
    }
    QApplication::beep();
    activateWindow();
    raise();
}

void TXQ::AlarmEnd()
{
    if (m_alarm)
        m_alarm->AlarmEnd();
    else
        BtnRClick();
}

void TXQ::BtnStartClick()
{
    m_engine.BtnStartClick();
    XTimer->rearm();
}

void TXQ::BtnQClick()
{
    m_engine.BtnQClick();
    XTimer->rearm();
}

void TXQ::BtnRClick()
{
    m_engine.BtnRClick();
    XTimer->rearm();
}

void TXQ::BtnEndClick()
{
    close();
}

void TXQ::RBjikokuClick()
{
    m_engine.RBjikokuClick();
}

void TXQ::RBjikokuDblClick()
{
    m_engine.ResetTimer();
    XTimer->rearm();
}

void TXQ::XTimerTimer()
{
    m_engine.XTimerTimer();
}

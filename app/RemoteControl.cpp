/*
 * Carries out commands from outside by working the widgets of the main window, so that they take
 * the same path as the user's clicks. after() and at() meet in start(), which fills in the fields
 * and presses the start button; reset() presses its own button, and quit() goes to the application
 * object. Commands that press a button first ask busy() and then whether the button is enabled.
 */
#include "app/RemoteControl.h"

#include "app/XQApplication.h"
#include "platform/display/WindowActivation.h"
#include "ui/alarm/TXMsgDlg.h"
#include "ui/main/GlyphButton.h"
#include "ui/main/TXQ.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

// Keeps references and owns nothing: the window, the dialog and the application must outlive this
// object.
RemoteControl::RemoteControl(TXQ &XQ, TXMsgDlg &XMsgDlg, XQApplication &app)
    : m_XQ(XQ)
    , m_XMsgDlg(XMsgDlg)
    , m_app(app)
{}

// A box or the alarm dialog is open, or the alarm is on its way to its dialog (which may wait for
// the message to be read).
bool RemoteControl::busy() const
{
    const TTimerST state = m_XQ.engine().TimerST;
    return QApplication::activeModalWidget() != nullptr || m_XMsgDlg.isVisible()
           || state == TTimerST::stAlarmBegin || state == TTimerST::stAlarmEnd;
}

// The window the user works in: an open box, the alarm dialog, or else the main window.
void RemoteControl::activate(const QString &token)
{
    // An open modal box comes first because it keeps input from the windows behind it.
    QWidget *window = QApplication::activeModalWidget();
    if (!window)
        window = m_XMsgDlg.isVisible() ? static_cast<QWidget *>(&m_XMsgDlg) : &m_XQ;
    if (window->isMinimized())
        window->showNormal();
    BringForward(*window, token);
}

ProgramCommands::Refusal
RemoteControl::start(bool jikoku, std::uint16_t hours, std::uint16_t minutes, std::uint16_t seconds)
{
    // Needed because click() from code also works on a window that a modal box blocks for the
    // user.
    if (busy())
        return Refusal::Busy;
    // click() does nothing on a disabled button. Testing before the fields are touched leaves the
    // user's entries as they were when the command is refused.
    if (!m_XQ.BtnStart->isEnabled())
        return Refusal::Counting;
    (jikoku ? m_XQ.RBjikoku : m_XQ.RBjikan)->setChecked(true);
    QLineEdit *const fields[3] = {jikoku ? m_XQ.EdAH : m_XQ.EdBH,
                                  jikoku ? m_XQ.EdAM : m_XQ.EdBM,
                                  jikoku ? m_XQ.EdAS : m_XQ.EdBS};
    // The numbers go in without padding: 0:01:30 fills the fields with "0", "1" and "30".
    const std::uint16_t values[3] = {hours, minutes, seconds};
    for (int i = 0; i < 3; ++i)
        fields[i]->setText(QString::number(values[i]));
    m_XQ.BtnStart->click();
    // None says that the button was pressed, not that a countdown is known to run.
    return Refusal::None;
}

ProgramCommands::Refusal
RemoteControl::after(std::uint16_t hours, std::uint16_t minutes, std::uint16_t seconds)
{
    return start(false, hours, minutes, seconds);
}

ProgramCommands::Refusal
RemoteControl::at(std::uint16_t hours, std::uint16_t minutes, std::uint16_t seconds)
{
    return start(true, hours, minutes, seconds);
}

ProgramCommands::Refusal RemoteControl::reset()
{
    if (busy())
        return Refusal::Busy;
    if (!m_XQ.BtnR->isEnabled())
        return Refusal::Counting;
    m_XQ.BtnR->click();
    return Refusal::None;
}

void RemoteControl::quit()
{
    // No busy() here: the end is accepted while a box or the alarm dialog is open.
    m_app.requestEnd();
}

TimerStatus RemoteControl::status() const
{
    const TTimerST state = m_XQ.engine().TimerST;
    TimerStatus s;
    // The order decides: the alarm comes before all else, and an open pause box is reported as
    // paused whatever the engine's state says. In the remaining states s keeps its defaults.
    if (m_XMsgDlg.isVisible() || state == TTimerST::stAlarmBegin || state == TTimerST::stAlarmEnd) {
        s.state = TimerStatus::State::Alarm;
    } else if (m_XQ.pauseBoxOpen()) {
        s.state = TimerStatus::State::Paused;
        s.left = m_XQ.secondsLeft();
    } else if (state == TTimerST::stCount) {
        s.state = TimerStatus::State::Counting;
        s.left = m_XQ.secondsLeft();
        s.at = m_XQ.alarmTimeOfDay();
    }
    return s;
}

#pragma once

#include "platform/session/ProgramService.h"

class TXMsgDlg;
class TXQ;
class XQApplication;

// The commands of later starts of the program, carried out as the user would in the window:
// refused while a box or the alarm dialog is open, and while the button they press is disabled.
class RemoteControl final : public ProgramCommands
{
public:
    RemoteControl(TXQ &XQ, TXMsgDlg &XMsgDlg, XQApplication &app);

    void activate(const QString &token) override;
    Refusal after(std::uint16_t hours, std::uint16_t minutes, std::uint16_t seconds) override;
    Refusal at(std::uint16_t hours, std::uint16_t minutes, std::uint16_t seconds) override;
    Refusal reset() override;
    void quit() override;
    TimerStatus status() const override;

private:
    bool busy() const;
    Refusal start(bool jikoku, std::uint16_t hours, std::uint16_t minutes, std::uint16_t seconds);

    TXQ &m_XQ;
    TXMsgDlg &m_XMsgDlg;
    XQApplication &m_app;
};

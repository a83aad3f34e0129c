#include "engine/Countdown.h"

#include "engine/XQView.h"

#include <cmath>

Countdown::Countdown(XQView &view,
                     const Clock &clock,
                     WeekdayNames weekdays,
                     std::string dayCaptionPattern)
    : m_view(view)
    , m_clock(clock)
    , m_weekdays(std::move(weekdays))
    , m_dayCaptionPattern(std::move(dayCaptionPattern))
{}

void Countdown::decode(TDateTime x)
{
    const TimeParts parts = DecodeTime(x);
    Hour = parts.hour;
    Min = parts.min;
    Sec = parts.sec;
    MSec = parts.msec;
}

void Countdown::DateCaption()
{
    m_view.setCaption(DayCaption(Now(m_clock), m_weekdays, m_dayCaptionPattern));
    NextDate = Date(m_clock) + 1;
}

void Countdown::XTimerTimer()
{
    NowT = Now(m_clock);
    if (NowT >= NextDate)
        DateCaption();
    decode(NowT);
    m_view.setDigits(DigitId::THH, IntToStr(Hour));
    m_view.setDigits(DigitId::TMM, IntToStr(Min));
    m_view.setDigits(DigitId::TSS, IntToStr(Sec));

    switch (TimerST) {
    case TTimerST::stIni:
        break;
    case TTimerST::stCount:
        if (NowT >= EndT) {
            TimerST = TTimerST::stAlarmBegin;
            m_view.setPosition(UpDownId::UBH, 0);
            m_view.setPosition(UpDownId::UBM, 0);
            m_view.setPosition(UpDownId::UBS, 0);
            m_view.AlarmBegin();
        } else {
            decode(DecT - NowT);
            m_view.setPosition(UpDownId::UBH, Hour);
            m_view.setPosition(UpDownId::UBM, Min);
            m_view.setPosition(UpDownId::UBS, Sec);
        }
        break;
    case TTimerST::stAlarmBegin:
        TimerST = TTimerST::stAlarmEnd;
        m_view.AlarmEnd();
        break;
    case TTimerST::stAlarmEnd:
        TimerST = TTimerST::stIni;
        break;
    }
}

// Today's moment of the stored Jikoku time, or tomorrow's when today's is past.
TDateTime Countdown::jikokuEnd() const
{
    const TDateTime today = Date(m_clock) + EncodeTime(stored.AHS, stored.AMS, stored.ASS, 0);
    return today >= NowT ? today : today + 1;
}

void Countdown::startJikoku()
{
    EndT = jikokuEnd();
    DecT = EndT + EncodeTime(0, 0, 0, 999);
    decode(EndT - NowT);
    m_view.setPosition(UpDownId::UBH, Hour);
    m_view.setPosition(UpDownId::UBM, Min);
    m_view.setPosition(UpDownId::UBS, Sec);
}

void Countdown::startJikan()
{
    EndT = EncodeTime(stored.BHS, stored.BMS, stored.BSS, 0) + NowT;
    decode(EndT);
    m_view.setPosition(UpDownId::UAH, Hour);
    m_view.setPosition(UpDownId::UAM, Min);
    m_view.setPosition(UpDownId::UAS, Sec);
    // The end rounded to the millisecond, cut down to its second, plus 999 ms. Taken from the
    // whole millisecond count so that an end at midnight keeps its own date.
    const auto endMs
        = static_cast<std::int64_t>(std::nearbyint(EndT * static_cast<double>(MSecsPerDay)));
    DecT = static_cast<double>(floorDiv(endMs, 1000) * 1000 + 999)
           / static_cast<double>(MSecsPerDay);
    m_view.setControlEnabled(ControlId::BtnQ, true);
}

void Countdown::BtnStartClick()
{
    std::uint16_t h = 0;
    std::uint16_t m = 0;
    std::uint16_t s = 0;
    if (m_view.jikokuChecked()) {
        if (!CheckNumber(m_view.editText(EditId::EdAH), 23, h)
            || !CheckNumber(m_view.editText(EditId::EdAM), 59, m)
            || !CheckNumber(m_view.editText(EditId::EdAS), 59, s))
            return;
        stored.AHS = h;
        stored.AMS = m;
        stored.ASS = s;
        startJikoku();
    } else {
        if (!CheckNumber(m_view.editText(EditId::EdBH), 23, h)
            || !CheckNumber(m_view.editText(EditId::EdBM), 59, m)
            || !CheckNumber(m_view.editText(EditId::EdBS), 59, s))
            return;
        if (h == 0 && m == 0 && s == 0) {
            ShowInputError();
            return;
        }
        stored.BHS = h;
        stored.BMS = m;
        stored.BSS = s;
        startJikan();
    }
    TimerST = TTimerST::stCount;
    m_view.setControlEnabled(ControlId::RBjikoku, false);
    m_view.EnablePanel(PanelId::PnlJikoku, false);
    m_view.setControlEnabled(ControlId::RBjikan, false);
    m_view.EnablePanel(PanelId::PnlJikan, false);
    m_view.setControlEnabled(ControlId::BtnStart, false);
    m_view.focusControl(ControlId::BtnR);
}

void Countdown::BtnQClick()
{
    TimerST = TTimerST::stIni;
    m_view.showInfoBox(std::string(StopNoticeText),
                       m_view.windowLeft() - 30,
                       m_view.windowTop() + m_view.pnlBottomTop());
    const StoredTimes first = stored;
    BtnStartClick();
    stored.BHS = first.BHS;
    stored.BMS = first.BMS;
    stored.BSS = first.BSS;
}

void Countdown::BtnRClick()
{
    m_view.setControlEnabled(ControlId::RBjikan, true);
    m_view.setControlEnabled(ControlId::RBjikoku, true);
    RBjikokuClick();
    ResetTimer();
    m_view.setControlEnabled(ControlId::BtnStart, true);
    m_view.focusControl(ControlId::BtnStart);
}

void Countdown::ResetTimer()
{
    XTimerTimer();
    if (m_view.jikokuChecked()) {
        m_view.setPosition(UpDownId::UAH, stored.AHS);
        m_view.setPosition(UpDownId::UAM, stored.AMS);
        m_view.setPosition(UpDownId::UAS, stored.ASS);
        decode(jikokuEnd() - NowT);
        m_view.setPosition(UpDownId::UBH, Hour);
        m_view.setPosition(UpDownId::UBM, Min);
        m_view.setPosition(UpDownId::UBS, Sec);
    } else {
        m_view.setPosition(UpDownId::UBH, stored.BHS);
        m_view.setPosition(UpDownId::UBM, stored.BMS);
        m_view.setPosition(UpDownId::UBS, stored.BSS);
        decode(EncodeTime(stored.BHS, stored.BMS, stored.BSS, 0) + NowT);
        m_view.setPosition(UpDownId::UAH, Hour);
        m_view.setPosition(UpDownId::UAM, Min);
        m_view.setPosition(UpDownId::UAS, Sec);
    }
    TimerST = TTimerST::stIni;
    m_view.setControlEnabled(ControlId::BtnQ, false);
}

void Countdown::RBjikokuClick()
{
    const bool c = m_view.jikokuChecked();
    m_view.EnablePanel(PanelId::PnlJikoku, c);
    m_view.EnablePanel(PanelId::PnlJikan, !c);
}

bool Countdown::CheckNumber(std::string_view text, std::uint16_t maximum, std::uint16_t &value)
{
    value = static_cast<std::uint16_t>(StrToIntDef(text, 100));
    if (value <= maximum)
        return true;
    ShowInputError();
    return false;
}

void Countdown::ShowInputError()
{
    m_view.showErrorBox(std::string(InputErrorText), m_view.windowLeft(), m_view.windowTop() + 50);
}

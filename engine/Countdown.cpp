#include "engine/Countdown.h"

#include "engine/AlarmHandler.h"
#include "engine/IntegerText.h"
#include "engine/XQView.h"

Countdown::Countdown(XQView &view,
                     AlarmHandler &alarm,
                     const Clock &clock,
                     WeekdayNames weekdays,
                     std::string dayCaptionPattern)
    : m_view(view)
    , m_alarm(&alarm)
    , m_clock(clock)
    , m_weekdays(std::move(weekdays))
    , m_dayCaptionPattern(std::move(dayCaptionPattern))
{}

void Countdown::decode(std::int64_t msecs)
{
    const TimeParts parts = DecodeMSecs(msecs);
    Hour = parts.hour;
    Min = parts.min;
    Sec = parts.sec;
    MSec = parts.msec;
}

void Countdown::DateCaption()
{
    const LocalTime now = m_clock.read().local;
    m_view.setCaption(DayCaption(MomentOf(now), m_weekdays, m_dayCaptionPattern));
    NextDate = MSecsOf({now.year, now.month, now.day}) + MSecsPerDay;
}

void Countdown::XTimerTimer()
{
    const ClockReading reading = m_clock.read();
    NowT = MSecsOf(reading.local);
    m_nowElapsed = reading.elapsed;
    // A new time zone or a clock set back can take the date back as well as forward.
    if (NowT >= NextDate || NowT < NextDate - MSecsPerDay)
        DateCaption();
    decode(NowT);
    m_view.setDigits(DigitId::THH, IntToStr(Hour));
    m_view.setDigits(DigitId::TMM, IntToStr(Min));
    m_view.setDigits(DigitId::TSS, IntToStr(Sec));

    switch (TimerST) {
    case TTimerST::stIni:
        break;
    case TTimerST::stCount:
        if (m_countsElapsed)
            followRealEnd();
        if (NowT >= EndT) {
            TimerST = TTimerST::stAlarmBegin;
            m_view.setPosition(UpDownId::UBH, 0);
            m_view.setPosition(UpDownId::UBM, 0);
            m_view.setPosition(UpDownId::UBS, 0);
            m_alarm->AlarmBegin();
        } else {
            decode(DecT - NowT);
            m_view.setPosition(UpDownId::UBH, Hour);
            m_view.setPosition(UpDownId::UBM, Min);
            m_view.setPosition(UpDownId::UBS, Sec);
        }
        break;
    case TTimerST::stAlarmBegin:
        TimerST = TTimerST::stAlarmEnd;
        m_alarm->AlarmEnd();
        break;
    case TTimerST::stAlarmEnd:
        TimerST = TTimerST::stIni;
        break;
    }
}

// Today's moment of the stored Jikoku time, or tomorrow's when today's is past.
std::int64_t Countdown::jikokuEnd() const
{
    const LocalTime now = m_clock.read().local;
    const std::int64_t today = MSecsOf({now.year, now.month, now.day})
                               + EncodeTimeMSecs(stored.AHS, stored.AMS, stored.ASS, 0);
    return today >= NowT ? today : today + MSecsPerDay;
}

void Countdown::startJikoku()
{
    m_countsElapsed = false;
    EndT = jikokuEnd();
    DecT = EndT + 999;
    decode(EndT - NowT);
    m_view.setPosition(UpDownId::UBH, Hour);
    m_view.setPosition(UpDownId::UBM, Min);
    m_view.setPosition(UpDownId::UBS, Sec);
}

void Countdown::startJikan()
{
    m_countsElapsed = true;
    m_endElapsed = m_nowElapsed + EncodeTimeMSecs(stored.BHS, stored.BMS, stored.BSS, 0);
    m_shownEnd = NoneShown;
    followRealEnd();
    m_view.setControlEnabled(ControlId::BtnQ, true);
}

// A Jikan ends a fixed real time after the tick that started it. At every tick its end is put
// again on the local clock as it reads now, so that the time left counts down evenly whatever
// summer time, a new time zone or a clock set by hand do to the clock.
void Countdown::followRealEnd()
{
    EndT = NowT + (m_endElapsed - m_nowElapsed);
    DecT = floorDiv(EndT, 1000) * 1000 + 999;
    showAlarmClockTime();
}

// The Jikoku fields show the local time that the clock will read at the end, rewritten only when
// that second changes.
void Countdown::showAlarmClockTime()
{
    const LocalTime end = m_clock.localAt(m_endElapsed);
    const std::int64_t second = floorDiv(MSecsOf(end), 1000);
    if (second == m_shownEnd)
        return;
    m_shownEnd = second;
    decode(MSecsOf(end));
    m_view.setPosition(UpDownId::UAH, Hour);
    m_view.setPosition(UpDownId::UAM, Min);
    m_view.setPosition(UpDownId::UAS, Sec);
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
    // A stored time that the clock cannot hold reaches the caller after the reset's last step,
    // so that Start is offered as after any reset.
    const auto offerStart = [this] {
        m_view.setControlEnabled(ControlId::BtnStart, true);
        m_view.focusControl(ControlId::BtnStart);
    };
    try {
        ResetTimer();
    } catch (...) {
        offerStart();
        throw;
    }
    offerStart();
}

void Countdown::ResetTimer()
{
    // A stored time that the clock cannot hold (a hand-edited file) throws from the conversion;
    // the countdown is idle and Pause disabled all the same, as after any reset.
    const auto idle = [this] {
        TimerST = TTimerST::stIni;
        m_view.setControlEnabled(ControlId::BtnQ, false);
    };
    try {
        fillFromStored();
    } catch (...) {
        idle();
        throw;
    }
    idle();
}

void Countdown::fillFromStored()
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
        const std::int64_t duration = EncodeTimeMSecs(stored.BHS, stored.BMS, stored.BSS, 0);
        decode(MSecsOf(m_clock.localAt(m_nowElapsed + duration)));
        m_view.setPosition(UpDownId::UAH, Hour);
        m_view.setPosition(UpDownId::UAM, Min);
        m_view.setPosition(UpDownId::UAS, Sec);
    }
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

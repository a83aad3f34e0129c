#pragma once

#include "engine/Clock.h"
#include "engine/DayCaption.h"
#include "engine/SourceText.h"
#include "engine/StoredTimes.h"

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

class AlarmHandler;
class XQView;

// The countdown's state: idle, counting down, the alarm moment reached, the alarm being given.
enum class TTimerST : std::uint8_t { stIni, stCount, stAlarmBegin, stAlarmEnd };

inline constexpr std::string_view InputErrorText
    = SourceText("Countdown", "入力した数字が間違っています。");
inline constexpr std::string_view StopNoticeText
    = SourceText("Countdown",
                 "カウントダウンを停止しました。ＯＫとすると、\r"
                 "\n停止時の残り時間でカウントダウンを始めます。");

// The four-state countdown machine of the main window, advanced by a tick about once a second.
// Every box it opens runs a nested event loop in which the tick runs again, so each operation
// puts TimerST into a harmless state before it opens one.
class Countdown final
{
public:
    // The day caption names the weekday from weekdays and fills in dayCaptionPattern (the
    // pattern of DayCaption). The alarm's two steps go to alarm until setAlarmHandler.
    Countdown(XQView &view,
              AlarmHandler &alarm,
              const Clock &clock,
              WeekdayNames weekdays,
              std::string dayCaptionPattern = DayCaptionPattern);

    void setAlarmHandler(AlarmHandler &alarm) { m_alarm = &alarm; }
    // Writes the day caption and sets NextDate.
    void DateCaption();
    // One tick: the clock, the caption after midnight, the countdown's next step.
    void XTimerTimer();
    void BtnStartClick();
    void BtnQClick();
    void BtnRClick();
    void ResetTimer();
    void RBjikokuClick();
    bool CheckNumber(std::string_view text, std::uint16_t maximum, std::uint16_t &value);
    void ShowInputError();

    TTimerST TimerST = TTimerST::stIni;
    // Moments are local times in milliseconds since 1899-12-30 00:00 (MSecsOf). The latest
    // tick's moment and the alarm's.
    std::int64_t NowT = 0;
    std::int64_t EndT = 0;
    // What the time left counts to: EndT's second plus 999 ms, so that it shows 0 at the alarm.
    std::int64_t DecT = 0;
    // The midnight after the day in the caption.
    std::int64_t NextDate = 0;
    // The parts of the latest time taken apart: the clock, or the time left.
    std::uint16_t Hour = 0;
    std::uint16_t Min = 0;
    std::uint16_t Sec = 0;
    std::uint16_t MSec = 0;
    // The Jikoku time and Jikan duration of the latest accepted Start, read from and written to
    // the settings file.
    StoredTimes stored;

private:
    // ResetTimer's fields: the stored values of the selected mode and the other mode's preview.
    void fillFromStored();
    void decode(std::int64_t msecs);
    std::int64_t jikokuEnd() const;
    void startJikoku();
    void startJikan();
    void followRealEnd();
    void showAlarmClockTime();

    XQView &m_view;
    AlarmHandler *m_alarm;
    const Clock &m_clock;
    WeekdayNames m_weekdays;
    // The elapsed time of the latest tick's reading.
    std::int64_t m_nowElapsed = 0;
    // A Jikan counts real time to the elapsed time of its end; a Jikoku counts to EndT on the
    // local clock.
    bool m_countsElapsed = false;
    std::int64_t m_endElapsed = 0;
    // The local second of the end that the Jikoku fields show while a Jikan counts.
    static constexpr std::int64_t NoneShown = INT64_MIN;
    std::int64_t m_shownEnd = NoneShown;
    std::string m_dayCaptionPattern;
};

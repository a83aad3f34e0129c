#pragma once

#include <QString>

// What the running program is doing, as another start of it asks: idle; counting down, with the
// time left in seconds and the alarm's time of day; paused (its box open), with the time left; or
// giving the alarm (from the alarm's first tick until its dialog closes).
struct TimerStatus
{
    enum class State { Idle, Counting, Paused, Alarm };
    State state = State::Idle;
    int left = -1; // seconds; -1 where it does not apply
    QString at;    // "HH:MM:SS"; empty where it does not apply
};

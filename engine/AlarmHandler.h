#pragma once

// The two alarm steps that the countdown hands over to at consecutive ticks: at the alarm's
// moment (the beep without a sound file, the window brought forward), then, a tick later, the
// alarm itself (file, sound, dialog; not a clean-up).
class AlarmHandler
{
public:
    virtual ~AlarmHandler() = default;
    virtual void AlarmBegin() = 0;
    virtual void AlarmEnd() = 0;
};

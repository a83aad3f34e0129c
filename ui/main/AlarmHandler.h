#pragma once

// The two alarm steps that the countdown hands over to at consecutive ticks.
class AlarmHandler
{
public:
    virtual ~AlarmHandler() = default;
    virtual void AlarmBegin() = 0;
    virtual void AlarmEnd() = 0;
};

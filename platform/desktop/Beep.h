#pragma once

// The desktop's default alert sound.
class Beep
{
public:
    virtual ~Beep() = default;
    // Starts the sound and returns at once.
    virtual void messageBeep() = 0;
};

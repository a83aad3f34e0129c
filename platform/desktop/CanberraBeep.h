#pragma once

#include "platform/desktop/Beep.h"

struct ca_context;

// Plays the sound theme's "bell" event through libcanberra, or the window system's bell when
// libcanberra cannot.
class CanberraBeep final : public Beep
{
public:
    CanberraBeep();
    ~CanberraBeep() override;
    CanberraBeep(const CanberraBeep &) = delete;
    CanberraBeep &operator=(const CanberraBeep &) = delete;

    void messageBeep() override;

private:
    bool playBell();

    ca_context *m_context = nullptr;
};

/*
 * Declares the Screens implementation that asks Qt for the monitors.
 */
#pragma once

#include "platform/display/Screens.h"

class QtScreens final : public Screens
{
public:
    QList<Monitor> monitors() const override;
};

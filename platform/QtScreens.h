/*
 * Declares the Screens implementation that returns the monitors as a list.
 */
#pragma once

#include "platform/Screens.h"

class QtScreens final : public Screens
{
public:
    QList<Monitor> monitors() const override;
};

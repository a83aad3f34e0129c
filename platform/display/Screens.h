#pragma once

#include <QList>
#include <QRect>

// The monitors: each one's whole area and its work area (less panels and docks), in screen
// coordinates.
class Screens
{
public:
    struct Monitor
    {
        QRect area;
        QRect workArea;
    };

    virtual ~Screens() = default;
    virtual QList<Monitor> monitors() const = 0;
};

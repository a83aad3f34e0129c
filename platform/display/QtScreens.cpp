/*
 * Builds the monitor list afresh from Qt's current screens at each call, so nothing is cached; the
 * list is empty when Qt has no screen.
 */
#include "platform/display/QtScreens.h"

#include <QGuiApplication>
#include <QScreen>

QList<Screens::Monitor> QtScreens::monitors() const
{
    QList<Monitor> result;
    // The primary monitor first, so that it wins ties.
    if (QScreen *primary = QGuiApplication::primaryScreen())
        result.append({primary->geometry(), primary->availableGeometry()});
    for (QScreen *screen : QGuiApplication::screens()) {
        // Already added above; without this test the primary would appear twice.
        if (screen != QGuiApplication::primaryScreen())
            result.append({screen->geometry(), screen->availableGeometry()});
    }
    return result;
}

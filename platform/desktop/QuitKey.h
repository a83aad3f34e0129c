#pragma once

#include <QKeySequence>

class QKeyEvent;

// The desktop's key for quitting a program, Ctrl+Q as GNOME, KDE and Xfce have it. Fixed, not the
// platform theme's: a theme without a desktop behind it (an X session with a plain window
// manager) offers no key for quitting at all.
QKeySequence QuitKey();
bool IsQuitKey(const QKeyEvent &event);

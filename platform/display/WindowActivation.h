#pragma once

#include <QString>

class QWidget;

// Brings a shown top-level window to the front with the keyboard focus, as the user asked for it
// elsewhere just now: activationToken is what the desktop handed over with that request (a
// notification's activation token, a startup id); empty when there is none. On X11 the window
// manager is asked for the activation at the time of the user's action, which its focus-stealing
// rules allow: the time a startup id carries in its "_TIME" part, else the X server's time now;
// the token's startup sequence ends. Elsewhere Qt asks in its own way.
void BringForward(QWidget &window, const QString &activationToken);

// The X server time that a startup id carries in its "_TIME" part, or 0 when it has none.
unsigned int StartupIdTime(const QString &startupId);

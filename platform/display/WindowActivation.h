#pragma once

#include <QString>

class QWidget;

// Brings a shown top-level window to the front with the keyboard focus, as the user asked for it
// elsewhere: activationToken is what the desktop handed over with that request (a notification's
// activation token, a startup id); empty when there is none. On X11 a token that carries the
// time of the user's action (a startup id's "_TIME" part) asks the window manager for the
// activation at that time, which its focus-stealing rules allow, and ends the token's startup
// sequence; otherwise Qt asks with the program's own latest time.
void BringForward(QWidget &window, const QString &activationToken);

// The X server time that a startup id carries in its "_TIME" part, or 0 when it has none.
unsigned int StartupIdTime(const QString &startupId);

#pragma once

#include <QString>
#include <QTime>

// Keeps the machine from suspending for idleness while something is awaited, such as the alarm of
// a countdown. Only idleness is held: a closed lid or a suspend the user asks for still suspends.
class IdleInhibitor
{
public:
    // An implementation releases what it holds when it is destroyed.
    virtual ~IdleInhibitor() = default;

    // Asks the desktop not to suspend for idleness; reason is shown to the user by a desktop that
    // lists what holds it awake, in the program's language. While held with the same reason this
    // does nothing; with another, the new inhibition is taken before the old one is dropped, so
    // that the machine is never left unheld in between. Returns at once.
    virtual void hold(const QString &reason) = 0;
    // Drops what hold() took, and what it is still asking for; does nothing when nothing is held.
    virtual void release() = 0;
};

// The reason to hold for while a countdown runs to an alarm at the time of day alarm, in the
// program's language.
QString IdleInhibitReason(const QTime &alarm);

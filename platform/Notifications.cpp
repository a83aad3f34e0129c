/*
 * Passes the parent to QObject, so a parent, if given, deletes this object with itself.
 */
#include "platform/Notifications.h"

Notifications::Notifications(QObject *parent)
    : QObject(parent)
{}

Notifications::~Notifications() = default;

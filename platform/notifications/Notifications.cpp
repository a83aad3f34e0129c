/*
 * Passes the parent on to QObject and defines the interface's destructor.
 */
#include "platform/notifications/Notifications.h"

Notifications::Notifications(QObject *parent)
    : QObject(parent)
{}

Notifications::~Notifications() = default;

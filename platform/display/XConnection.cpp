/*
 * Gets the connection through Qt's native interface, which is null off X11.
 */
#include "platform/display/XConnection.h"

#include <QGuiApplication>

xcb_connection_t *ApplicationConnection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

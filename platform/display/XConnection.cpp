/*
 * Hands out Qt's own X connection and turns atom names into numbers, one blocking round trip each.
 */
#include "platform/display/XConnection.h"

#include <QGuiApplication>

#include <cstdlib>
#include <cstring>
#include <memory>

xcb_connection_t *ApplicationConnection()
{
    // Without an application object the result is null too, which ~XcbWindowPictures() relies on.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t InternAtom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie
        = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    // The reply is the caller's to release, with free().
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

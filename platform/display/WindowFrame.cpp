/*
 * Reads the frame widths from a window property with one blocking round trip to the X server, and
 * gives an empty result at each step that fails.
 */
#include "platform/display/WindowFrame.h"

#include "platform/display/XConnection.h"

#include <QWidget>

#include <cstdlib>
#include <memory>

std::optional<QMargins> WindowManagerFrame(const QWidget &window)
{
    xcb_connection_t *connection = ApplicationConnection();
    // Unlike winId(), internalWinId() does not create a native window; it gives 0 when there is
    // none yet.
    const WId id = window.internalWinId();
    if (!connection || id == 0)
        return std::nullopt;
    // Interned once: the name's number lasts as long as the X server.
    static const xcb_atom_t atom = InternAtom(connection, "_NET_FRAME_EXTENTS");
    if (atom == XCB_ATOM_NONE)
        return std::nullopt;
    const xcb_get_property_cookie_t cookie = xcb_get_property(
        connection, 0, static_cast<xcb_window_t>(id), atom, XCB_ATOM_CARDINAL, 0, 4);
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    // Four 32-bit values make 16 bytes; a missing or shorter property is turned down before
    // extents[3] is read.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    // For example, 1, 2, 24, 3 becomes QMargins(1, 24, 2, 3).
    const auto *extents = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    // The property lists left, right, top and bottom.
    return QMargins(static_cast<int>(extents[0]),
                    static_cast<int>(extents[2]),
                    static_cast<int>(extents[1]),
                    static_cast<int>(extents[3]));
}

#include "platform/display/WindowActivation.h"

#include "platform/display/XConnection.h"

#include <QByteArray>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

xcb_window_t rootOf(xcb_connection_t *connection)
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

void sendToRoot(xcb_connection_t *connection, const xcb_client_message_event_t &message)
{
    xcb_send_event(connection,
                   0,
                   rootOf(connection),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&message));
}

// Ends the startup sequence of the id, as a program does when its window for it is up: the
// message "remove: ID=..." in pieces of 20 bytes, the first as _NET_STARTUP_INFO_BEGIN, with
// the terminating zero byte.
void endStartupSequence(xcb_connection_t *connection, xcb_window_t window, const QString &id)
{
    QByteArray quoted = id.toUtf8();
    quoted.replace('\\', "\\\\").replace('"', "\\\"");
    QByteArray text = "remove: ID=\"" + quoted + '"';
    text.append('\0');
    const xcb_atom_t begin = InternAtom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = InternAtom(connection, "_NET_STARTUP_INFO");
    for (qsizetype at = 0; at < text.size(); at += 20) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 8;
        message.window = window;
        message.type = at == 0 ? begin : more;
        const qsizetype length = std::min<qsizetype>(20, text.size() - at);
        std::memcpy(message.data.data8, text.constData() + at, static_cast<std::size_t>(length));
        sendToRoot(connection, message);
    }
}

// The X server's time now, or 0 when it cannot be had: a property changed on a window of a
// connection of its own comes back with it. Qt's connection would hand the notice to Qt instead.
xcb_timestamp_t serverTimeNow()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    xcb_timestamp_t time = 0;
    if (xcb_connection_has_error(connection) == 0) {
        const xcb_window_t window = xcb_generate_id(connection);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection,
                          XCB_COPY_FROM_PARENT,
                          window,
                          rootOf(connection),
                          -1,
                          -1,
                          1,
                          1,
                          0,
                          XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT,
                          XCB_CW_EVENT_MASK,
                          &mask);
        xcb_change_property(connection,
                            XCB_PROP_MODE_APPEND,
                            window,
                            XCB_ATOM_WM_NAME,
                            XCB_ATOM_STRING,
                            8,
                            0,
                            nullptr);
        xcb_flush(connection);
        while (xcb_generic_event_t *event = xcb_wait_for_event(connection)) {
            const bool notice = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
            if (notice)
                time = reinterpret_cast<xcb_property_notify_event_t *>(event)->time;
            std::free(event);
            if (notice)
                break;
        }
    }
    xcb_disconnect(connection);
    return time;
}

} // namespace

unsigned int StartupIdTime(const QString &startupId)
{
    const qsizetype at = startupId.lastIndexOf(QLatin1String("_TIME"));
    if (at < 0)
        return 0;
    bool ok = false;
    const unsigned int time = startupId.mid(at + 5).toUInt(&ok);
    return ok ? time : 0;
}

void BringForward(QWidget &window, const QString &activationToken)
{
    window.raise();
    xcb_connection_t *connection = ApplicationConnection();
    if (!connection || window.internalWinId() == 0) {
        window.activateWindow();
        return;
    }
    const auto id = static_cast<xcb_window_t>(window.internalWinId());
    if (!activationToken.isEmpty())
        endStartupSequence(connection, id, activationToken);
    // The user asked just now where the token tells no time (GNOME Shell sends none, KWin on
    // Wayland one for Wayland clients): Qt's own latest time may be long past.
    unsigned int time = StartupIdTime(activationToken);
    if (time == 0)
        time = serverTimeNow();
    if (time == 0) {
        window.activateWindow();
        return;
    }
    // The activation as the application asks for it (source 1), at the time of the user's
    // action.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = InternAtom(connection, "_NET_ACTIVE_WINDOW");
    message.data.data32[0] = 1;
    message.data.data32[1] = time;
    message.data.data32[2] = XCB_NONE;
    sendToRoot(connection, message);
    xcb_flush(connection);
}

#include "platform/display/XDisplay.h"

#include <xcb/xcb.h>

bool XDisplayAnswers()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    // Needed after a failure too: xcb_connect returns an object even then.
    xcb_disconnect(connection);
    return answers;
}

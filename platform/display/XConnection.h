#pragma once

#include <xcb/xcb.h>

// The application's own connection to the X server, or null when it runs on another platform.
xcb_connection_t *ApplicationConnection();

// The number of an atom by its name, made when the server has none yet; XCB_ATOM_NONE when the
// server does not answer.
xcb_atom_t InternAtom(xcb_connection_t *connection, const char *name);

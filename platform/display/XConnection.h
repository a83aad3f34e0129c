#pragma once

#include <xcb/xcb.h>

// The application's own connection to the X server, or null when it runs on another platform.
xcb_connection_t *ApplicationConnection();

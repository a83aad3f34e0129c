#pragma once

// What the start-up probes share: a monotonic clock in milliseconds and a window's WM_CLASS.

#include <xcb/xcb.h>

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

inline double monotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

inline std::string lower(std::string text)
{
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Both parts of WM_CLASS (instance and class), lower case, or empty while unset.
inline std::string windowClass(xcb_connection_t *x, xcb_window_t window)
{
    const xcb_get_property_cookie_t cookie
        = xcb_get_property(x, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(x, cookie, nullptr), &std::free);
    if (!reply)
        return {};
    const auto *value = static_cast<const char *>(xcb_get_property_value(reply.get()));
    const auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
    std::string text(value, length);
    for (char &c : text)
        if (c == '\0')
            c = ' ';
    return lower(text);
}

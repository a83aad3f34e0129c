#pragma once

#include "platform/display/WindowPictures.h"

#include <QHash>

#include <cstdint>

struct xcb_connection_t;

// Stored pictures as X pixmaps of the window's depth, shown with CopyArea. It exists for speed:
// showing a text again is one copy in the server instead of a repaint through Qt's backing store,
// which halves the idle clock's CPU (measured under Xvfb: about 33-49 ms of CPU per minute,
// against 68-101 ms with Qt's painting). Works on windows of a 24- or 32-bit true-colour visual
// with the server's usual pixel layout; on any other window, and whenever the server refuses a
// request that stores a picture, show() is false and nothing is kept.
class XcbWindowPictures final : public WindowPictures
{
public:
    explicit XcbWindowPictures(xcb_connection_t *connection);
    ~XcbWindowPictures() override;
    XcbWindowPictures(const XcbWindowPictures &) = delete;
    XcbWindowPictures &operator=(const XcbWindowPictures &) = delete;

    bool show(WId window, const QString &key, const std::function<QImage()> &render) override;
    void clear() override;

    // More pictures than this and the store starts over, so that it stays small whatever its
    // user shows.
    static constexpr int MaxPictures = 128;

private:
    struct Picture
    {
        std::uint32_t pixmap = 0;
        std::uint16_t width = 0;
        std::uint16_t height = 0;
    };

    bool useWindow(std::uint32_t window);
    bool store(const QImage &image, Picture &picture);
    void release();

    xcb_connection_t *m_connection;
    std::uint32_t m_window = 0;
    std::uint8_t m_depth = 0;
    std::uint32_t m_gc = 0;
    bool m_usable = false;
    QHash<QString, Picture> m_pictures;
};

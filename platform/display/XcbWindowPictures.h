#pragma once

#include "platform/display/WindowPictures.h"

#include <QAbstractNativeEventFilter>
#include <QHash>

#include <cstdint>
#include <vector>

struct xcb_connection_t;

// Stored pictures as X pixmaps of the window's depth, shown with CopyArea. It exists for speed:
// showing a text again is one copy in the server instead of a repaint through Qt's backing store,
// which halves the idle clock's CPU (measured under Xvfb: about 33-49 ms of CPU per minute,
// against 68-101 ms with Qt's painting). Works on windows of a 24- or 32-bit true-colour visual
// with the server's usual pixel layout; on any other window show() is false and nothing is kept.
//
// A new picture is sent without waiting for the server, so that making one costs the program no
// wake-up beyond its tick. Should the server refuse it, the refusal comes later as an X error on
// the application's connection (the connection given must be the one Qt reads), which the store
// takes from Qt's native event filters by its sequence number, before Qt logs it. The store then
// forgets every picture, declines the window from then on and has the server expose it, so that
// the window's owner paints it for itself.
class XcbWindowPictures final : public WindowPictures, private QAbstractNativeEventFilter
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
    // A request sent without waiting, whose refusal would be the store's to take.
    struct Sent
    {
        std::uint32_t sequence = 0;
        std::uint32_t window = 0;
        // The pixmap that the request makes, or 0.
        std::uint32_t pixmap = 0;
    };

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
    bool useWindow(std::uint32_t window);
    bool store(const QImage &image, Picture &picture);
    void watch(unsigned int sequence, std::uint32_t pixmap = 0);
    void giveUp(const Sent &refusal);
    void release();

    xcb_connection_t *m_connection;
    std::uint32_t m_window = 0;
    std::uint8_t m_depth = 0;
    std::uint32_t m_gc = 0;
    bool m_usable = false;
    QHash<QString, Picture> m_pictures;
    // Oldest first. A request leaves once anything the server sent for a later one has arrived:
    // the server answers in order, so a refusal would have come before.
    std::vector<Sent> m_sent;
};

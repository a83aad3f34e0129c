#include "platform/display/XcbWindowPictures.h"

#include "platform/display/XConnection.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QtEndian>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace {

// A reply or error of xcb, freed with free().
template<typename T>
struct Freed
{
    explicit Freed(T *p)
        : ptr(p)
    {}
    ~Freed() { std::free(ptr); }
    Freed(const Freed &) = delete;
    Freed &operator=(const Freed &) = delete;
    T *operator->() const { return ptr; }
    explicit operator bool() const { return ptr != nullptr; }
    T *ptr;
};

bool refused(xcb_connection_t *c, xcb_void_cookie_t cookie)
{
    return static_cast<bool>(Freed<xcb_generic_error_t>(xcb_request_check(c, cookie)));
}

// Whether request a went out before request b, by sequence numbers that wrap at 2^32.
bool before(std::uint32_t a, std::uint32_t b)
{
    return static_cast<std::int32_t>(a - b) < 0;
}

// Requests the store keeps waiting for an answer on, at most: past that, the oldest are
// forgotten, so that the list stays small when the server sends nothing for a long time.
constexpr std::size_t MaxUnanswered = 4 * XcbWindowPictures::MaxPictures;

const xcb_visualtype_t *findVisual(const xcb_setup_t *setup, xcb_visualid_t id, std::uint8_t depth)
{
    for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s)) {
        for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d)) {
            if (d.data->depth != depth)
                continue;
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
                if (v.data->visual_id == id)
                    return v.data;
            }
        }
    }
    return nullptr;
}

// Whether pixels of this depth and visual are laid out as QImage's 32-bit formats on this
// machine: 32 bits each, 0xAARRGGBB in the machine's byte order, rows padded to 32 bits.
bool layoutMatches(const xcb_setup_t *setup, std::uint8_t depth, xcb_visualid_t visual)
{
    if (depth != 24 && depth != 32)
        return false;
    const auto order = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? XCB_IMAGE_ORDER_LSB_FIRST
                                                                     : XCB_IMAGE_ORDER_MSB_FIRST;
    if (setup->image_byte_order != order)
        return false;
    bool format = false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f)) {
        if (f.data->depth == depth)
            format = f.data->bits_per_pixel == 32 && f.data->scanline_pad == 32;
    }
    const xcb_visualtype_t *v = findVisual(setup, visual, depth);
    return format && v && v->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v->red_mask == 0xff0000u
           && v->green_mask == 0x00ff00u && v->blue_mask == 0x0000ffu;
}

} // namespace

std::unique_ptr<WindowPictures> MakeWindowPictures()
{
    xcb_connection_t *connection = ApplicationConnection();
    if (!connection)
        return nullptr;
    return std::make_unique<XcbWindowPictures>(connection);
}

XcbWindowPictures::XcbWindowPictures(xcb_connection_t *connection)
    : m_connection(connection)
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installNativeEventFilter(this);
}

XcbWindowPictures::~XcbWindowPictures()
{
    // After the application is gone, so is its connection, and the server has freed everything.
    if (ApplicationConnection() == m_connection) {
        release();
        xcb_flush(m_connection);
    }
}

bool XcbWindowPictures::show(WId window, const QString &key, const std::function<QImage()> &render)
{
    const auto id = static_cast<xcb_window_t>(window);
    if (id == XCB_NONE || !useWindow(id))
        return false;
    auto it = m_pictures.constFind(key);
    const bool made = it == m_pictures.constEnd();
    if (made) {
        if (m_pictures.size() >= MaxPictures)
            clear();
        Picture picture;
        if (!store(render(), picture))
            return false;
        it = m_pictures.insert(key, picture);
    }
    // Only the first copy of a new picture is watched, as it fails with the picture; a later copy
    // adds nothing to the tick. By then a refusal has come and given up the window, unless the
    // program was too busy to read it, and then the copy's error is left to Qt.
    const xcb_void_cookie_t copied
        = xcb_copy_area(m_connection, it->pixmap, id, m_gc, 0, 0, 0, 0, it->width, it->height);
    if (made)
        watch(copied.sequence);
    xcb_flush(m_connection);
    return true;
}

void XcbWindowPictures::clear()
{
    // Watched too: a pixmap whose making the server refused, and whose refusal has not arrived
    // yet, is refused again here.
    for (const Picture &p : std::as_const(m_pictures))
        watch(xcb_free_pixmap(m_connection, p.pixmap).sequence);
    m_pictures.clear();
}

bool XcbWindowPictures::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (m_sent.empty() || eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const std::uint32_t sequence = event->full_sequence;
    // The server answers in order: whatever it sends for a request, it has done every earlier
    // one, and any refusal of those has come before. An event may come while its own request is
    // being done, so that request is not done yet.
    m_sent.erase(m_sent.begin(),
                 std::find_if(m_sent.begin(), m_sent.end(), [sequence](const Sent &s) {
                     return !before(s.sequence, sequence);
                 }));
    if (event->response_type != 0 || m_sent.empty() || m_sent.front().sequence != sequence)
        return false;
    const Sent refusal = m_sent.front();
    m_sent.erase(m_sent.begin());
    giveUp(refusal);
    // Taken: the refusal is expected and handled, not a fault for Qt to log.
    return true;
}

bool XcbWindowPictures::useWindow(std::uint32_t window)
{
    if (window == m_window)
        return m_usable;
    release();
    m_window = window;
    m_usable = false;
    // Errors are taken here, so that none reaches the application's event queue.
    xcb_generic_error_t *geometryError = nullptr;
    xcb_generic_error_t *attributesError = nullptr;
    const Freed<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(
        m_connection, xcb_get_geometry(m_connection, window), &geometryError));
    const Freed<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, window), &attributesError));
    std::free(geometryError);
    std::free(attributesError);
    if (!geometry || !attributes
        || !layoutMatches(xcb_get_setup(m_connection), geometry->depth, attributes->visual))
        return false;
    // No exposure events: the pictures are always whole and the window's own are enough.
    const std::uint32_t exposures = 0;
    const xcb_gcontext_t gc = xcb_generate_id(m_connection);
    if (refused(
            m_connection,
            xcb_create_gc_checked(m_connection, gc, window, XCB_GC_GRAPHICS_EXPOSURES, &exposures)))
        return false;
    m_gc = gc;
    m_depth = geometry->depth;
    m_usable = true;
    return true;
}

bool XcbWindowPictures::store(const QImage &image, Picture &picture)
{
    const QImage pixels = image.convertToFormat(m_depth == 32 ? QImage::Format_ARGB32_Premultiplied
                                                              : QImage::Format_RGB32);
    if (pixels.isNull() || pixels.width() > 0x7fff || pixels.height() > 0x7fff
        || pixels.bytesPerLine() != pixels.width() * 4)
        return false;
    // PutImage's header is 24 bytes; the server's request limit counts 4-byte units.
    const auto bytes = static_cast<std::uint64_t>(pixels.sizeInBytes());
    if (bytes + 24 > static_cast<std::uint64_t>(xcb_get_maximum_request_length(m_connection)) * 4)
        return false;
    const auto width = static_cast<std::uint16_t>(pixels.width());
    const auto height = static_cast<std::uint16_t>(pixels.height());
    const xcb_pixmap_t pixmap = xcb_generate_id(m_connection);
    picture = {pixmap, width, height};
    // Sent without waiting: a check here would be a round trip on each new picture, which wakes
    // the program and Qt's reader of the connection twice more on that tick. Every picture is
    // watched, however many the server took before.
    watch(xcb_create_pixmap(m_connection, m_depth, pixmap, m_window, width, height).sequence,
          pixmap);
    watch(xcb_put_image(m_connection,
                        XCB_IMAGE_FORMAT_Z_PIXMAP,
                        pixmap,
                        m_gc,
                        width,
                        height,
                        0,
                        0,
                        0,
                        m_depth,
                        static_cast<std::uint32_t>(bytes),
                        pixels.constBits())
              .sequence);
    return true;
}

void XcbWindowPictures::watch(unsigned int sequence, std::uint32_t pixmap)
{
    if (m_sent.size() >= MaxUnanswered)
        m_sent.erase(m_sent.begin());
    m_sent.push_back({static_cast<std::uint32_t>(sequence), m_window, pixmap});
}

void XcbWindowPictures::giveUp(const Sent &refusal)
{
    // The refusal of a window given up already, or left for another.
    if (refusal.window != m_window || !m_usable)
        return;
    const std::uint32_t window = m_window;
    if (refusal.pixmap != 0) {
        // A pixmap the server never made: its number is not the store's to free.
        for (auto it = m_pictures.begin(); it != m_pictures.end(); ++it) {
            if (it->pixmap == refusal.pixmap) {
                m_pictures.erase(it);
                break;
            }
        }
    }
    release();
    // Declined from now on: show() is false for this window, and renders nothing.
    m_window = window;
    // The window may show a refused picture's copy, part of one, or nothing. Exposing it hands it
    // to its owner's painting, which finds show() false and paints for itself.
    watch(xcb_clear_area(m_connection, 1, window, 0, 0, 0, 0).sequence);
    xcb_flush(m_connection);
}

void XcbWindowPictures::release()
{
    clear();
    if (m_gc != 0)
        watch(xcb_free_gc(m_connection, m_gc).sequence);
    m_gc = 0;
    m_window = 0;
    m_usable = false;
}

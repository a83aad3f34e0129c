#include "platform/display/XcbWindowPictures.h"

#include "platform/display/XConnection.h"

#include <QGuiApplication>
#include <QtEndian>

#include <xcb/xcb.h>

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
{}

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
    if (it == m_pictures.constEnd()) {
        if (m_pictures.size() >= MaxPictures)
            clear();
        Picture picture;
        if (!store(render(), picture))
            return false;
        it = m_pictures.insert(key, picture);
    }
    // The copy alone goes unchecked: its pixmap and graphics context were checked when made, and
    // a round trip on every tick would cost more than the stored pictures save.
    xcb_copy_area(m_connection, it->pixmap, id, m_gc, 0, 0, 0, 0, it->width, it->height);
    xcb_flush(m_connection);
    return true;
}

void XcbWindowPictures::clear()
{
    for (const Picture &p : std::as_const(m_pictures))
        xcb_free_pixmap(m_connection, p.pixmap);
    m_pictures.clear();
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
    // Every picture is checked, however many the server took before: one it refused would stay
    // in the store as a text that never shows. The round trip comes once per stored text.
    const xcb_void_cookie_t made
        = xcb_create_pixmap_checked(m_connection, m_depth, pixmap, m_window, width, height);
    const xcb_void_cookie_t filled = xcb_put_image_checked(m_connection,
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
                                                           pixels.constBits());
    // Both answers are taken, so that no error reaches the application's event queue.
    const bool madeRefused = refused(m_connection, made);
    const bool fillRefused = refused(m_connection, filled);
    if (madeRefused || fillRefused) {
        if (!madeRefused)
            xcb_free_pixmap(m_connection, pixmap);
        return false;
    }
    return true;
}

void XcbWindowPictures::release()
{
    clear();
    if (m_gc != 0)
        xcb_free_gc(m_connection, m_gc);
    m_gc = 0;
    m_window = 0;
    m_usable = false;
}

#include "ui/main/FramedWindow.h"

#include "platform/display/WindowFrame.h"

#include <QWidget>

namespace {

constexpr int MaxSize = QWIDGETSIZE_MAX;

std::int32_t clampedAdd(int a, int b)
{
    return a >= MaxSize ? MaxSize : a + b;
}

// A frame round a window of this size: no margin negative and the frame not wider or higher than
// the window. A window system that has not placed the window yet may report anything.
bool isFrame(const QMargins &margins, const QSize &window)
{
    return !margins.isNull() && margins.left() >= 0 && margins.top() >= 0 && margins.right() >= 0
           && margins.bottom() >= 0 && margins.left() + margins.right() < window.width()
           && margins.top() + margins.bottom() < window.height();
}

} // namespace

FramedWindow::FramedWindow(QWidget &window)
    : m_window(window)
{}

QMargins FramedWindow::frame() const
{
    // The frame geometry may ask the X server for the frame's extents.
    if (m_lastKnownOnly)
        return m_known;
    // The window manager's own statement first; Qt's reckoning where it makes none.
    QMargins now;
    if (const std::optional<QMargins> stated = WindowManagerFrame(m_window)) {
        now = *stated;
    } else {
        const QRect inner = m_window.geometry();
        const QRect outer = m_window.frameGeometry();
        now = QMargins(inner.left() - outer.left(),
                       inner.top() - outer.top(),
                       outer.right() - inner.right(),
                       outer.bottom() - inner.bottom());
    }
    if (isFrame(now, m_window.size()))
        m_known = now;
    return m_known;
}

std::int32_t FramedWindow::minWidth() const
{
    const QMargins f = frame();
    return m_window.minimumWidth() + f.left() + f.right();
}

std::int32_t FramedWindow::maxWidth() const
{
    const QMargins f = frame();
    return clampedAdd(m_window.maximumWidth(), f.left() + f.right());
}

std::int32_t FramedWindow::minHeight() const
{
    const QMargins f = frame();
    return m_window.minimumHeight() + f.top() + f.bottom();
}

std::int32_t FramedWindow::maxHeight() const
{
    const QMargins f = frame();
    return clampedAdd(m_window.maximumHeight(), f.top() + f.bottom());
}

PlaceRect FramedWindow::normalRect() const
{
    if (m_settled)
        return *m_settled;
    const QMargins f = frame();
    const QRect normal
        = m_window.normalGeometry().isValid() ? m_window.normalGeometry() : m_window.geometry();
    const std::int32_t w = normal.width() + f.left() + f.right();
    const std::int32_t h = normal.height() + f.top() + f.bottom();
    const QPoint topLeft(normal.x() - f.left(), normal.y() - f.top());
    return {topLeft.x(), topLeft.y(), topLeft.x() + w, topLeft.y() + h};
}

// The outer corner from the client area's, by the frame known here: Qt's own outer position rests
// on its idea of the frame, which may be none.
std::int32_t FramedWindow::left() const
{
    return m_window.geometry().x() - frame().left();
}

std::int32_t FramedWindow::top() const
{
    return m_window.geometry().y() - frame().top();
}

std::int32_t FramedWindow::width() const
{
    const QMargins f = frame();
    return m_window.width() + f.left() + f.right();
}

std::int32_t FramedWindow::height() const
{
    const QMargins f = frame();
    return m_window.height() + f.top() + f.bottom();
}

void FramedWindow::setLeft(std::int32_t value)
{
    moveTo(value, top());
}

void FramedWindow::setTop(std::int32_t value)
{
    moveTo(left(), value);
}

// With the frame known, the client area goes where the frame then puts the outer corner, so that
// the window reads back at once where it was put. Before that, Qt asks the window manager to put
// the frame's corner there, whatever the frame turns out to be.
void FramedWindow::moveTo(std::int32_t outerLeft, std::int32_t outerTop)
{
    const QMargins f = frame();
    if (f.isNull())
        m_window.move(outerLeft, outerTop);
    else
        m_window.setGeometry(
            QRect(QPoint(outerLeft + f.left(), outerTop + f.top()), m_window.size()));
}

void FramedWindow::setWidth(std::int32_t value)
{
    const QMargins f = frame();
    // resize() keeps the client size within the window's limits.
    m_window.resize(std::max(0, value - f.left() - f.right()), m_window.height());
}

void FramedWindow::setHeight(std::int32_t value)
{
    const QMargins f = frame();
    m_window.resize(m_window.width(), std::max(0, value - f.top() - f.bottom()));
}

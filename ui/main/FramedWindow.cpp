#include "ui/main/FramedWindow.h"

#include <QWidget>

namespace {

constexpr int MaxSize = QWIDGETSIZE_MAX;

std::int32_t clampedAdd(int a, int b)
{
    return a >= MaxSize ? MaxSize : a + b;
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
    const QRect inner = m_window.geometry();
    const QRect outer = m_window.frameGeometry();
    const QMargins now(inner.left() - outer.left(),
                       inner.top() - outer.top(),
                       outer.right() - inner.right(),
                       outer.bottom() - inner.bottom());
    if (!now.isNull())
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

std::int32_t FramedWindow::left() const
{
    return m_window.x();
}

std::int32_t FramedWindow::top() const
{
    return m_window.y();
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
    m_window.move(value, m_window.y());
}

void FramedWindow::setTop(std::int32_t value)
{
    m_window.move(m_window.x(), value);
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

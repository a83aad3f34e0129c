#include "ui/main/TXQ.h"

#include "platform/display/Screens.h"
#include "ui/main/DigitLabel.h"

#include <QTimer>

namespace {

PlaceRect toPlace(const QRect &r)
{
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

} // namespace

void TXQ::setSizeLimits()
{
    // Measured from the layout: the full size is the laid-out client area; the compact size
    // shows the top row up to just left of the seconds.
    setMaximumSize(size());
    setMinimumSize(TSS->x() - 2, PnlTop->height());
}

void TXQ::placeInWorkArea()
{
    const PlaceRect r{m_outer.left(),
                      m_outer.top(),
                      m_outer.left() + m_outer.width(),
                      m_outer.top() + m_outer.height()};
    std::vector<MonitorArea> monitors;
    for (const Screens::Monitor &m : m_services.screens.monitors())
        monitors.push_back({toPlace(m.area), toPlace(m.workArea)});
    rcTV = WorkAreaFor(r, monitors);
    WndPlace(this);
    m_startCorner = QPoint(m_outer.left(), m_outer.top());
}

void TXQ::WndPlace(QWidget *FF)
{
    if (FF == this) {
        ::WndPlace(m_outer, rcTV);
        return;
    }
    FramedWindow outer(*FF);
    ::WndPlace(outer, rcTV);
}

void TXQ::BtnMiniClick()
{
    m_outer.setHeight(m_outer.minHeight());
    m_outer.setWidth(m_outer.minWidth());
}

void TXQ::BtnMaxClick()
{
    m_outer.setHeight(m_outer.maxHeight());
    m_outer.setWidth(m_outer.maxWidth());
}

// The stored sizes were judged before the window manager framed the window. Once the frame is
// known, judge them again in the same outer measure, so that a saved size comes back exactly, and
// put the outer corner where start-up put it: a window manager may place the frame elsewhere at
// first, and tell Qt where only later.
QSize TXQ::startSize() const
{
    const auto within = [](const std::optional<std::int32_t> &v, std::int32_t lo, std::int32_t hi) {
        return v && lo <= *v && *v <= hi;
    };
    return {within(m_start.width, m_outer.minWidth(), m_outer.maxWidth()) ? *m_start.width
                                                                          : m_outer.maxWidth(),
            within(m_start.height, m_outer.minHeight(), m_outer.maxHeight()) ? *m_start.height
                                                                             : m_outer.maxHeight()};
}

void TXQ::replayStartGeometry()
{
    const QSize size = startSize();
    m_outer.setWidth(size.width());
    m_outer.setHeight(size.height());
    m_outer.setLeft(m_startCorner.x());
    m_outer.setTop(m_startCorner.y());
    ::WndPlace(m_outer, rcTV);
}

// Without a window manager no frame comes: the end then waits this long and keeps the client size.
constexpr int FrameWaitMs = 2000;

void TXQ::endWhenFramed()
{
    if (!m_framed.pending() || !isVisible()) {
        BtnEndClick();
        return;
    }
    // The window closes before a new size could take effect, so the size it was to get is kept
    // for the save instead.
    m_framed.arm([this] {
        const QSize size = startSize();
        m_outer.settleNormalRect({m_outer.left(),
                                  m_outer.top(),
                                  m_outer.left() + size.width(),
                                  m_outer.top() + size.height()});
        BtnEndClick();
    });
    QTimer::singleShot(FrameWaitMs, this, [this] {
        if (m_framed.pending()) {
            m_framed.disarm();
            BtnEndClick();
        }
    });
}

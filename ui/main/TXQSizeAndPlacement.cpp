#include "ui/main/TXQ.h"

#include "platform/Screens.h"
#include "ui/main/DigitLabel.h"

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
// known, judge them again in the same outer measure, so that a saved size comes back exactly.
void TXQ::replayStartGeometry()
{
    const auto within = [](const std::optional<std::int32_t> &v, std::int32_t lo, std::int32_t hi) {
        return v && lo <= *v && *v <= hi;
    };
    m_outer.setWidth(within(m_start.width, m_outer.minWidth(), m_outer.maxWidth())
                         ? *m_start.width
                         : m_outer.maxWidth());
    m_outer.setHeight(within(m_start.height, m_outer.minHeight(), m_outer.maxHeight())
                          ? *m_start.height
                          : m_outer.maxHeight());
    ::WndPlace(m_outer, rcTV);
}

/*
 * Chooses the monitor a rectangle belongs to and fits a window into a work area. The choice
 * compares full monitor areas but returns the work area of the winner. The fitting treats each
 * axis alone, moving a window that is smaller than the work area and resizing one that is not.
 */
#include "placement/Placement.h"

#include <algorithm>

namespace {

std::int64_t overlap(std::int32_t a0, std::int32_t a1, std::int32_t b0, std::int32_t b1)
{
    // Widened before subtracting, since the difference of two 32-bit coordinates may not fit in 32
    // bits. Ranges that are apart give a negative difference, raised to 0.
    return std::max<std::int64_t>(0, std::int64_t{std::min(a1, b1)} - std::max(a0, b0));
}

// Squared distance between two rectangles; 0 when they touch or overlap.
std::int64_t distance2(const PlaceRect &a, const PlaceRect &b)
{
    const auto gap = [](std::int32_t a0, std::int32_t a1, std::int32_t b0, std::int32_t b1) {
        if (a1 < b0)
            return std::int64_t{b0} - a1;
        if (b1 < a0)
            return std::int64_t{a0} - b1;
        return std::int64_t{0};
    };
    const std::int64_t dx = gap(a.left, a.right, b.left, b.right);
    const std::int64_t dy = gap(a.top, a.bottom, b.top, b.bottom);
    return dx * dx + dy * dy;
}

} // namespace

PlaceRect WorkAreaFor(const PlaceRect &r, const std::vector<MonitorArea> &monitors)
{
    if (monitors.empty())
        return r;
    const MonitorArea *best = nullptr;
    std::int64_t bestArea = 0;
    for (const MonitorArea &m : monitors) {
        const std::int64_t area = overlap(r.left, r.right, m.area.left, m.area.right)
                                  * overlap(r.top, r.bottom, m.area.top, m.area.bottom);
        // Strictly greater, so the first monitor wins ties and one with no overlap is never chosen
        // here.
        if (area > bestArea) {
            bestArea = area;
            best = &m;
        }
    }
    // Also reached when r is empty or only touches a monitor, as the shared area is then 0.
    if (!best) {
        best = &monitors.front();
        std::int64_t bestDistance = distance2(r, best->area);
        for (const MonitorArea &m : monitors) {
            const std::int64_t d = distance2(r, m.area);
            if (d < bestDistance) {
                bestDistance = d;
                best = &m;
            }
        }
    }
    return best->workArea;
}

void WndPlace(Placeable &FF, const PlaceRect &rcTV)
{
    const std::int32_t rcTV_W = rcTV.width();
    const std::int32_t rcTV_H = rcTV.height();
    // A window exactly as wide as the work area takes the else branch and is aligned to its left
    // edge.
    if (FF.width() < rcTV_W) {
        if (FF.left() < rcTV.left)
            FF.setLeft(rcTV.left);
        // In a work area from 0 to 1920, a window at 1800 with width 300 moves to 1620. Being
        // narrower than the area, it cannot be pushed past the left edge by this.
        if (FF.left() + FF.width() > rcTV.right)
            FF.setLeft(rcTV.right - FF.width());
    } else {
        FF.setLeft(rcTV.left);
        // The window's own limits may keep it wider than asked; it then extends past the right
        // edge.
        FF.setWidth(rcTV_W);
    }
    if (FF.height() < rcTV_H) {
        if (FF.top() < rcTV.top)
            FF.setTop(rcTV.top);
        if (FF.top() + FF.height() > rcTV.bottom)
            FF.setTop(rcTV.bottom - FF.height());
    } else {
        FF.setTop(rcTV.top);
        FF.setHeight(rcTV_H);
    }
}

#pragma once

#include <cstdint>
#include <vector>

// A rectangle whose right and bottom lie just outside it.
struct PlaceRect
{
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    std::int32_t width() const { return right - left; }
    std::int32_t height() const { return bottom - top; }
    friend bool operator==(const PlaceRect &, const PlaceRect &) = default;
};

struct MonitorArea
{
    PlaceRect area;
    PlaceRect workArea;
};

// A window as the placement sees it: outer position and size; setting a size goes through the
// window's own size limits.
class Placeable
{
public:
    virtual ~Placeable() = default;
    virtual std::int32_t left() const = 0;
    virtual std::int32_t top() const = 0;
    virtual std::int32_t width() const = 0;
    virtual std::int32_t height() const = 0;
    virtual void setLeft(std::int32_t value) = 0;
    virtual void setTop(std::int32_t value) = 0;
    virtual void setWidth(std::int32_t value) = 0;
    virtual void setHeight(std::int32_t value) = 0;
};

// The work area of the monitor with the largest intersection with r, else of the nearest one.
// The first monitor wins ties; an empty list gives r itself.
PlaceRect WorkAreaFor(const PlaceRect &r, const std::vector<MonitorArea> &monitors);

// Pulls the window into the work area, first horizontally, then vertically.
void WndPlace(Placeable &FF, const PlaceRect &rcTV);

#pragma once

#include "placement/Placement.h"

#include <QMargins>

#include <optional>

class QWidget;

// A top-level window in outer measure (frame and title bar included). The frame is known only
// once the window manager has framed the window; until then the last known margins are used.
class FramedWindow final : public Placeable
{
public:
    explicit FramedWindow(QWidget &window);

    // The frame margins the window has now, or the last known ones while it has none.
    QMargins frame() const;
    // For a window that ends before a new size takes effect: the outer rectangle it was to get,
    // which normalRect() gives from now on.
    void settleNormalRect(const PlaceRect &rect) { m_settled = rect; }
    // From now on asks the window system nothing and answers from the last known frame: for a
    // display that has gone.
    void keepLastKnown() { m_lastKnownOnly = true; }
    std::int32_t minWidth() const;
    std::int32_t maxWidth() const;
    std::int32_t minHeight() const;
    std::int32_t maxHeight() const;
    // Outer rectangle of the normal (not minimised) state.
    PlaceRect normalRect() const;

    std::int32_t left() const override;
    std::int32_t top() const override;
    std::int32_t width() const override;
    std::int32_t height() const override;
    void setLeft(std::int32_t value) override;
    void setTop(std::int32_t value) override;
    void setWidth(std::int32_t value) override;
    void setHeight(std::int32_t value) override;

private:
    void moveTo(std::int32_t outerLeft, std::int32_t outerTop);

    QWidget &m_window;
    mutable QMargins m_known;
    bool m_lastKnownOnly = false;
    std::optional<PlaceRect> m_settled;
};

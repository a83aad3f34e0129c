#pragma once

#include <QMargins>

#include <optional>

class QWidget;

// The frame that the window manager has put round a top-level window, as it states it in the
// window's _NET_FRAME_EXTENTS: left, top, right and bottom. Empty while it states none (not yet
// framed, no window manager, a platform other than X11). Qt's own idea of the frame may lag
// behind it, or stay empty, for a window that the window manager frames without moving it.
std::optional<QMargins> WindowManagerFrame(const QWidget &window);

#pragma once

#include <QMargins>
#include <QPoint>

#include <optional>

class QWidget;

// The frame that the window manager has put round a top-level window, as it states it in the
// window's _NET_FRAME_EXTENTS: left, top, right and bottom. Empty while it states none (not yet
// framed, no window manager, a platform other than X11). Qt's own idea of the frame may lag
// behind it, or stay empty, for a window that the window manager frames without moving it.
std::optional<QMargins> WindowManagerFrame(const QWidget &window);

// Where the top-left corner of a shown top-level window's client area is on the screen, as the X
// server has it now; empty on a platform other than X11 or for a window without a native window.
// Qt learns of a move by the window manager only from a later configure notice.
std::optional<QPoint> ClientAreaOnScreen(const QWidget &window);

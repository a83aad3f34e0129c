#pragma once

#include <QImage>
#include <QString>
#include <qwindowdefs.h>

#include <functional>
#include <memory>

// Pictures kept by the display server for a small native window whose look changes often and
// takes few values, like a clock's digits: each picture crosses to the server once, and showing
// it again is one copy there, not a repaint in the program.
class WindowPictures
{
public:
    virtual ~WindowPictures() = default;
    // Shows the picture stored under key at the window's top-left corner; a new key is stored
    // first, with the picture that render returns. False when the window cannot show stored
    // pictures; nothing was drawn then, and the caller paints for itself from now on. A new
    // picture may be refused after show() was true: once the refusal arrives, the window is
    // exposed again, so that its paint event comes, and show() is false from then on.
    virtual bool show(WId window, const QString &key, const std::function<QImage()> &render) = 0;
    // Forgets every stored picture, after the pictures' look changed.
    virtual void clear() = 0;
};

// The display server's picture store where the platform has one (X11), else null.
std::unique_ptr<WindowPictures> MakeWindowPictures();

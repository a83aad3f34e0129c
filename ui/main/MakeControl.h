#pragma once

#include <QRect>
#include <QString>

#include <utility>

class QWidget;

// Creates one of the window's controls: its type, parent, object name and pixel geometry.
template<typename W, typename... Args>
W *makeControl(QWidget *parent, const char *name, QRect geometry, Args &&...args)
{
    auto *w = new W(std::forward<Args>(args)..., parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(geometry);
    return w;
}

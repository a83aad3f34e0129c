#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

// The program's pictures, compiled in packed by the build (packpicture.cpp) from the PNG files in
// resources/: reading them needs no image decoder, so that the first frame loads no image-format
// plugin. name is the picture's resource name without ".png", as ":/pictures/btnmini".
QImage Picture(const QString &name);
// The picture as an icon of one size.
QIcon PictureIcon(const QString &name);

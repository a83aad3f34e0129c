/*
 * Builds an icon from two resource pictures.
 */
#include "ui/main/DoorIcon.h"

#include "resources/Picture.h"

#include <QPixmap>

QIcon doorIcon()
{
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(Picture(QStringLiteral(":/pictures/door-normal"))),
                   QIcon::Normal);
    // Without this one Qt would grey the normal picture itself.
    icon.addPixmap(QPixmap::fromImage(Picture(QStringLiteral(":/pictures/door-disabled"))),
                   QIcon::Disabled);
    return icon;
}

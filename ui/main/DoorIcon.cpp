#include "ui/main/DoorIcon.h"

QIcon doorIcon()
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/pictures/door-normal.png"), QSize(18, 18), QIcon::Normal);
    icon.addFile(QStringLiteral(":/pictures/door-disabled.png"), QSize(18, 18), QIcon::Disabled);
    return icon;
}

/*
 * Unpacks a picture from its packed file straight into a premultiplied image; a missing or
 * malformed file gives a null image, from which PictureIcon makes an empty icon.
 */
#include "resources/Picture.h"

#include <QFile>
#include <QPixmap>
#include <QtEndian>

QImage Picture(const QString &name)
{
    QFile file(name + QStringLiteral(".xqp"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray packed = file.readAll();
    if (packed.size() < 12 || !packed.startsWith("XQP1"))
        return {};
    const auto number = [&packed](qsizetype at) {
        return qFromLittleEndian<quint32>(packed.constData() + at);
    };
    const quint32 width = number(4);
    const quint32 height = number(8);
    // Both sides are capped before they are multiplied, and the size must match exactly: a 2 by 3
    // picture takes 12 + 24 = 36 bytes. The pixel loop relies on this, as number() checks no
    // bounds.
    if (width == 0 || height == 0 || width > 4096 || height > 4096
        || packed.size() != 12 + qsizetype(width) * qsizetype(height) * 4)
        return {};
    QImage image(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = number(12 + (qsizetype(y) * width + x) * 4);
    }
    return image;
}

QIcon PictureIcon(const QString &name)
{
    return QIcon(QPixmap::fromImage(Picture(name)));
}

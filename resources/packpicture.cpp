// Turns a PNG picture into the packed form the program reads without an image decoder:
//   xq_packpicture IN.png OUT
// IN may also name a picture among Qt Widgets' own resources (":/qt-project.org/...").
// "XQP1", the width and the height as 32-bit little-endian numbers, then each pixel as a 32-bit
// little-endian premultiplied ARGB value, row by row. The output depends on the input alone.
#include <QImage>
#include <QSaveFile>
#include <QtEndian>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: xq_packpicture IN.png OUT\n");
        return 2;
    }
    const QImage image = QImage(QString::fromLocal8Bit(argv[1]), "PNG")
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        std::fprintf(stderr, "xq_packpicture: cannot read %s\n", argv[1]);
        return 1;
    }
    QByteArray packed("XQP1");
    const auto number = [&packed](quint32 value) {
        char bytes[4];
        qToLittleEndian(value, bytes);
        packed.append(bytes, 4);
    };
    number(static_cast<quint32>(image.width()));
    number(static_cast<quint32>(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const quint32 *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            number(row[x]);
    }
    QSaveFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(packed) != packed.size() || !out.commit()) {
        std::fprintf(stderr, "xq_packpicture: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

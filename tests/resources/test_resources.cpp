// The button pictures and the program icon: compiled in through xq_resources (no Q_INIT_RESOURCE),
// with the sizes the windows lay out, the door strip's transparent key colour and greyed second
// frame, the icon's colours where its description puts them, and the fifteen images of the Windows
// icon file.
#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QList>
#include <QPixmap>
#include <QSet>
#include <QSize>
#include <QStringList>
#include <QXmlStreamReader>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <utility>

namespace {

const QString kSourceDir = QStringLiteral(XQ_RESOURCE_DIR);

bool isBrightRed(QColor c)
{
    return c.alpha() == 255 && c.red() >= 200 && c.green() <= 90 && c.blue() <= 90;
}
bool isDarkRed(QColor c)
{
    return c.alpha() == 255 && c.red() >= 90 && c.red() <= 190 && c.green() <= 50 && c.blue() <= 50;
}
bool isYellow(QColor c)
{
    return c.alpha() == 255 && c.red() >= 200 && c.green() >= 170 && c.blue() <= 120;
}
bool isGreen(QColor c)
{
    return c.alpha() > 0 && c.green() >= 100 && c.green() > c.red() + 50
           && c.green() > c.blue() + 50;
}
bool isGrey(QColor c)
{
    const int lo = std::min({c.red(), c.green(), c.blue()});
    const int hi = std::max({c.red(), c.green(), c.blue()});
    return hi - lo <= 16;
}

QString describe(QColor c)
{
    return c.name(QColor::HexArgb);
}

QImage argb(const QString &path)
{
    return QImage(path).convertToFormat(QImage::Format_ARGB32);
}

// The point where the icon's hands cross: the drawings put it a little left of and above the
// middle.
int iconCentre(int size)
{
    return size * 465 / 1000;
}

// Walks from the centre along the diagonal in direction (step, step) to the image's edge and
// returns the pixels met after the last green (rim) pixel.
QList<QColor> beyondRim(const QImage &image, int step)
{
    QList<QColor> path;
    for (int p = iconCentre(image.width()); p >= 0 && p < image.width(); p += step) {
        path.append(image.pixelColor(p, p));
    }
    const auto lastGreen = std::find_if(path.rbegin(), path.rend(), isGreen);
    if (lastGreen == path.rend()) {
        return {};
    }
    return QList<QColor>(lastGreen.base(), path.end());
}

// Checks one rendering of the program icon; fills `why` on failure.
bool iconLooksRight(const QImage &image, QString *why)
{
    const int size = image.width();
    const int c = iconCentre(size);
    const int d = size / 5;
    const struct
    {
        const char *what;
        QPoint at;
        bool (*test)(QColor);
    } samples[] = {
        {"arm towards 12 bright red", {c, c - d}, isBrightRed},
        {"arm towards 3 bright red", {c + d, c}, isBrightRed},
        {"arm towards 6 dark red", {c, c + d}, isDarkRed},
        {"arm towards 9 dark red", {c - d, c}, isDarkRed},
        {"face yellow", {c - d, c + d}, isYellow},
        {"face yellow", {c + d, c - d}, isYellow},
        {"rim green", {c + size * 2 / 5, c}, isGreen},
        {"rim green", {c, c - size * 2 / 5}, isGreen},
    };
    for (const auto &s : samples) {
        const QColor colour = image.pixelColor(s.at);
        if (!s.test(colour)) {
            *why = QStringLiteral("%1 px: %2 at (%3,%4) is %5")
                       .arg(size)
                       .arg(QLatin1String(s.what))
                       .arg(s.at.x())
                       .arg(s.at.y())
                       .arg(describe(colour));
            return false;
        }
    }
    const QList<QColor> upperLeft = beyondRim(image, -1);
    if (upperLeft.isEmpty() || !std::all_of(upperLeft.begin(), upperLeft.end(), [](QColor p) {
            return p.alpha() == 0;
        })) {
        *why = QStringLiteral("%1 px: the upper left outside the rim is not fully transparent")
                   .arg(size);
        return false;
    }
    const QList<QColor> lowerRight = beyondRim(image, 1);
    const bool shadow = std::any_of(lowerRight.begin(), lowerRight.end(), [](QColor p) {
        return p.alpha() > 0 && isGrey(p) && p.lightness() < 200;
    });
    if (!shadow || lowerRight.last().alpha() != 0) {
        *why = QStringLiteral("%1 px: no grey shadow between the rim and the lower-right corner")
                   .arg(size);
        return false;
    }
    return true;
}

} // namespace

class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void loadsWithSize_data();
    void loadsWithSize();
    void qrcFilesAreCompiledIn();
    void doorStrip();
    void doorFramesAreTheStripHalves();
    void icon_data();
    void icon();
    void icoFile();
};

void TestResources::loadsWithSize_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::newRow("compact size") << ":/pictures/btnmini.png" << QSize(16, 16);
    QTest::newRow("full size") << ":/pictures/btnmax.png" << QSize(16, 16);
    QTest::newRow("alarm clock") << ":/pictures/alarmclock.png" << QSize(16, 16);
    QTest::newRow("door strip") << ":/pictures/door.png" << QSize(36, 18);
    QTest::newRow("door normal") << ":/pictures/door-normal.png" << QSize(18, 18);
    QTest::newRow("door disabled") << ":/pictures/door-disabled.png" << QSize(18, 18);
    for (int size : {16, 24, 32, 48, 256}) {
        QTest::newRow(qPrintable(QStringLiteral("icon %1").arg(size)))
            << QStringLiteral(":/icons/xqtm-%1.png").arg(size) << QSize(size, size);
    }
}

void TestResources::loadsWithSize()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    const QPixmap pixmap(path);
    QVERIFY2(!pixmap.isNull(), qPrintable(path));
    QCOMPARE(pixmap.size(), size);
    // Every picture sits on a transparent background.
    const QImage image = argb(path);
    QVERIFY(image.hasAlphaChannel());
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
}

void TestResources::qrcFilesAreCompiledIn()
{
    QFile qrc(kSourceDir + QStringLiteral("/resources.qrc"));
    QVERIFY2(qrc.open(QIODevice::ReadOnly), qPrintable(qrc.fileName()));
    QXmlStreamReader xml(&qrc);
    QStringList files;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement
            && xml.name() == QLatin1String("file")) {
            files.append(xml.readElementText());
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QVERIFY(!files.isEmpty());
    for (const QString &file : files) {
        QVERIFY2(QFile::exists(QStringLiteral(":/") + file), qPrintable(file));
        QVERIFY2(QFile::exists(kSourceDir + QLatin1Char('/') + file), qPrintable(file));
    }
}

void TestResources::doorStrip()
{
    const QImage door = argb(QStringLiteral(":/pictures/door.png"));
    QCOMPARE(door.size(), QSize(36, 18));
    QCOMPARE(door.pixelColor(0, 17).alpha(), 0);

    QSet<QRgb> colours;
    bool greenSign = false;
    for (int y = 0; y < door.height(); ++y) {
        for (int x = 0; x < door.width(); ++x) {
            const QColor c = door.pixelColor(x, y);
            QVERIFY2(
                c.alpha() == 0 || c.alpha() == 255,
                qPrintable(QStringLiteral("partly transparent pixel at (%1,%2)").arg(x).arg(y)));
            if (c.alpha() == 0) {
                continue;
            }
            colours.insert(c.rgb());
            if (x < 18 && y < 6 && isGreen(c)) {
                greenSign = true;
            }
            if (x >= 18) {
                QVERIFY2(isGrey(c),
                         qPrintable(QStringLiteral("disabled frame not grey at (%1,%2): %3")
                                        .arg(x)
                                        .arg(y)
                                        .arg(describe(c))));
            }
        }
    }
    // Sixteen colours at most, one of them the transparent key.
    QVERIFY2(colours.size() <= 15, qPrintable(QString::number(colours.size())));
    QVERIFY2(greenSign, "no green exit sign above the door in the normal frame");
}

void TestResources::doorFramesAreTheStripHalves()
{
    const QImage door = argb(QStringLiteral(":/pictures/door.png"));
    QCOMPARE(argb(QStringLiteral(":/pictures/door-normal.png")), door.copy(0, 0, 18, 18));
    QCOMPARE(argb(QStringLiteral(":/pictures/door-disabled.png")), door.copy(18, 0, 18, 18));
}

void TestResources::icon_data()
{
    QTest::addColumn<int>("size");
    for (int size : {16, 24, 32, 48, 256}) {
        QTest::newRow(qPrintable(QString::number(size))) << size;
    }
}

void TestResources::icon()
{
    QFETCH(int, size);
    const QImage image = argb(QStringLiteral(":/icons/xqtm-%1.png").arg(size));
    QCOMPARE(image.size(), QSize(size, size));
    QString why;
    QVERIFY2(iconLooksRight(image, &why), qPrintable(why));
}

void TestResources::icoFile()
{
    QFile file(kSourceDir + QStringLiteral("/icons/xqtm.ico"));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QByteArray ico = file.readAll();
    const auto u16 = [&](qsizetype at) {
        return qFromLittleEndian<quint16>(ico.constData() + at);
    };
    const auto u32 = [&](qsizetype at) {
        return qFromLittleEndian<quint32>(ico.constData() + at);
    };

    QVERIFY(ico.size() >= 6);
    QCOMPARE(u16(0), quint16(0));
    QCOMPARE(u16(2), quint16(1));
    const int count = u16(4);
    QVERIFY(ico.size() >= 6 + 16 * count);

    // (size, bits per pixel) of every image the icon must hold.
    QList<std::pair<int, int>> wanted = {{16, 4}, {32, 4}, {256, 32}};
    for (int size : {16, 24, 32, 48}) {
        for (int bpp : {8, 24, 32}) {
            wanted.append({size, bpp});
        }
    }
    QList<std::pair<int, int>> found;
    for (int i = 0; i < count; ++i) {
        const qsizetype entry = 6 + 16 * i;
        const int size = quint8(ico[entry]) == 0 ? 256 : quint8(ico[entry]);
        const int bpp = u16(entry + 6);
        const quint32 length = u32(entry + 8);
        const quint32 offset = u32(entry + 12);
        const QString where = QStringLiteral("image %1 (%2 px, %3 bits)").arg(i).arg(size).arg(bpp);
        QVERIFY2(qsizetype(offset) + qsizetype(length) <= ico.size(), qPrintable(where));
        const QByteArray data = ico.mid(offset, length);
        if (data.startsWith("\x89PNG")) {
            const QImage png = QImage::fromData(data, "PNG");
            QCOMPARE(png.size(), QSize(size, size));
            QVERIFY(png.hasAlphaChannel());
        } else {
            QCOMPARE(qFromLittleEndian<quint32>(data.constData()), quint32(40));
            QCOMPARE(qFromLittleEndian<qint32>(data.constData() + 4), qint32(size));
            QCOMPARE(qFromLittleEndian<qint32>(data.constData() + 8), qint32(2 * size));
            QCOMPARE(int(qFromLittleEndian<quint16>(data.constData() + 14)), bpp);
            // The AND mask follows the palette and the colour rows; its rows run bottom-up, each
            // padded to four bytes. Windows hides the pixels whose bit is set: the corners, not the
            // centre.
            const int palette = bpp <= 8 ? 4 << bpp : 0;
            const int colourRow = (size * bpp + 31) / 32 * 4;
            const int maskRow = (size + 31) / 32 * 4;
            const qsizetype mask = 40 + palette + qsizetype(colourRow) * size;
            QCOMPARE(data.size(), mask + qsizetype(maskRow) * size);
            const auto hidden = [&](int x, int y) {
                return (quint8(data[mask + qsizetype(size - 1 - y) * maskRow + x / 8])
                        & (0x80 >> (x % 8)))
                       != 0;
            };
            const int c = iconCentre(size);
            QVERIFY2(hidden(0, 0) && hidden(size - 1, 0) && hidden(0, size - 1), qPrintable(where));
            QVERIFY2(!hidden(c, c), qPrintable(where));
        }
        found.append({size, bpp});
    }
    const QList<std::pair<int, int>> inFileOrder = found;
    std::sort(wanted.begin(), wanted.end());
    std::sort(found.begin(), found.end());
    QCOMPARE(found, wanted);

    // Every image, decoded, shows the icon: the hands and the face in place, and transparency
    // outside. (Qt's reader ignores the AND mask of 24-bit images, so their transparency is checked
    // above only.)
    QBuffer buffer;
    buffer.setData(ico);
    QImageReader reader(&buffer, "ico");
    QCOMPARE(reader.imageCount(), count);
    for (int i = 0; i < count; ++i) {
        QVERIFY(reader.jumpToImage(i));
        const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        const int c = iconCentre(image.width());
        const int d = image.width() / 5;
        const QString where = QStringLiteral("image %1 (%2 px)").arg(i).arg(image.width());
        QCOMPARE(image.width(), inFileOrder[i].first);
        QVERIFY2(inFileOrder[i].second == 24 || image.pixelColor(0, 0).alpha() == 0,
                 qPrintable(where));
        QVERIFY2(isBrightRed(image.pixelColor(c, c - d)), qPrintable(where));
        QVERIFY2(isDarkRed(image.pixelColor(c, c + d)), qPrintable(where));
        QVERIFY2(isYellow(image.pixelColor(c - d, c + d)), qPrintable(where));
    }
}

QTEST_MAIN(TestResources)
#include "test_resources.moc"

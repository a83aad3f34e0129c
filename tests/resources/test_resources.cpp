// The button pictures and the program icon: compiled in through xq_resources (no Q_INIT_RESOURCE),
// with the sizes the windows lay out, the door's transparent key colour and greyed second frame,
// and the icon's colours where its description puts them.
#include "resources/Picture.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QSet>
#include <QSize>
#include <QtTest>

#include <algorithm>

namespace {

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

// A picture as the program reads it (a packed resource, ":/..."), or a PNG file of the sources.
QImage argb(const QString &path)
{
    const QImage image = path.startsWith(QLatin1String(":/")) ? Picture(path) : QImage(path);
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The PNG file of the sources that the build packs into the resource name.
QString sourceOf(const QString &name)
{
    return QStringLiteral(XQ_RESOURCES_DIR) + name.mid(1) + QStringLiteral(".png");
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
    void doorFrames();
    void icon_data();
    void icon();
    void packedAsThePng_data();
    void packedAsThePng();
};

void TestResources::loadsWithSize_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::newRow("compact size") << ":/pictures/btnmini" << QSize(16, 16);
    QTest::newRow("full size") << ":/pictures/btnmax" << QSize(16, 16);
    QTest::newRow("alarm clock") << ":/pictures/alarmclock" << QSize(16, 16);
    QTest::newRow("door normal") << ":/pictures/door-normal" << QSize(18, 18);
    QTest::newRow("door disabled") << ":/pictures/door-disabled" << QSize(18, 18);
    for (int size : {16, 24, 32, 48}) {
        QTest::newRow(qPrintable(QStringLiteral("icon %1").arg(size)))
            << QStringLiteral(":/icons/xqtm-%1").arg(size) << QSize(size, size);
    }
    // The icon theme's largest size, which the program itself does not carry.
    QTest::newRow("icon 256") << sourceOf(QStringLiteral(":/icons/xqtm-256")) << QSize(256, 256);
}

void TestResources::loadsWithSize()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    const QPixmap pixmap = QPixmap::fromImage(argb(path));
    QVERIFY2(!pixmap.isNull(), qPrintable(path));
    QCOMPARE(pixmap.size(), size);
    // Every picture sits on a transparent background.
    const QImage image = argb(path);
    QVERIFY(image.hasAlphaChannel());
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
}

void TestResources::doorFrames()
{
    const QImage frames[] = {argb(QStringLiteral(":/pictures/door-normal")),
                             argb(QStringLiteral(":/pictures/door-disabled"))};
    QSet<QRgb> colours;
    bool greenSign = false;
    for (int f = 0; f < 2; ++f) {
        const QImage &door = frames[f];
        QCOMPARE(door.size(), QSize(18, 18));
        QCOMPARE(door.pixelColor(0, 17).alpha(), 0);
        for (int y = 0; y < door.height(); ++y) {
            for (int x = 0; x < door.width(); ++x) {
                const QColor c = door.pixelColor(x, y);
                QVERIFY2(c.alpha() == 0 || c.alpha() == 255,
                         qPrintable(QStringLiteral("frame %1: partly transparent pixel at (%2,%3)")
                                        .arg(f)
                                        .arg(x)
                                        .arg(y)));
                if (c.alpha() == 0)
                    continue;
                colours.insert(c.rgb());
                if (f == 0 && y < 6 && isGreen(c))
                    greenSign = true;
                if (f == 1) {
                    QVERIFY2(isGrey(c),
                             qPrintable(QStringLiteral("disabled frame not grey at (%1,%2): %3")
                                            .arg(x)
                                            .arg(y)
                                            .arg(describe(c))));
                }
            }
        }
    }
    // Both frames come from one picture of sixteen colours, one of them the transparent key.
    QVERIFY2(colours.size() <= 15, qPrintable(QString::number(colours.size())));
    QVERIFY2(greenSign, "no green exit sign above the door in the normal frame");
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
    const QString name = QStringLiteral(":/icons/xqtm-%1").arg(size);
    const QImage image = argb(size == 256 ? sourceOf(name) : name);
    QCOMPARE(image.size(), QSize(size, size));
    QString why;
    QVERIFY2(iconLooksRight(image, &why), qPrintable(why));
}

void TestResources::packedAsThePng_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : {":/pictures/btnmini",
                             ":/pictures/btnmax",
                             ":/pictures/alarmclock",
                             ":/pictures/door-normal",
                             ":/pictures/door-disabled",
                             ":/icons/xqtm-16",
                             ":/icons/xqtm-24",
                             ":/icons/xqtm-32",
                             ":/icons/xqtm-48"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// The packed picture is the PNG's, pixel for pixel, with its partly transparent edges.
void TestResources::packedAsThePng()
{
    QFETCH(QString, name);
    const QImage packed = Picture(name);
    const QImage png = QImage(sourceOf(name)).convertToFormat(packed.format());
    QVERIFY(!packed.isNull());
    QCOMPARE(packed.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(packed, png);
}

QTEST_MAIN(TestResources)
#include "test_resources.moc"

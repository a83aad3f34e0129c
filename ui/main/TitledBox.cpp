#include "ui/main/TitledBox.h"

#include "resources/Picture.h"

#include <QEvent>
#include <QPixmapCache>
#include <QStyleOptionGroupBox>
#include <QStylePainter>
#include <qdrawutil.h>

#include <algorithm>

namespace {

// Fusion's frame picture, packed by the build from Qt's own, kept in the pixmap cache as Fusion
// keeps it.
QPixmap fusionFramePicture()
{
    static const QString key = QStringLiteral("xq-titledbox-fusion-frame");
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        picture = QPixmap::fromImage(Picture(QStringLiteral(":/pictures/fusion-groupbox")));
        QPixmapCache::insert(key, picture);
    }
    return picture;
}

} // namespace

bool TitledBox::event(QEvent *event)
{
    if (!isCheckable()
        && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease))
        return QWidget::event(event);
    return QGroupBox::event(event);
}

void TitledBox::paintEvent(QPaintEvent *event)
{
    if (style()->name() != QLatin1String("fusion")) {
        QGroupBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    if (option.subControls & QStyle::SC_GroupBoxFrame) {
        // Fusion's frame: its picture stretched between 6-pixel borders, below the title's line
        // (a box with neither title nor check box keeps only the 3-pixel margin).
        const int margin = 3;
        const int top = !isCheckable() && title().isEmpty()
                            ? margin
                            : std::max(style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight),
                                       option.fontMetrics.height())
                                  + margin;
        const QRect frame
            = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, this);
        qDrawBorderPixmap(
            &painter, frame.adjusted(0, top, 0, 0), QMargins(6, 6, 6, 6), fusionFramePicture());
        option.subControls &= ~QStyle::SC_GroupBoxFrame;
    }
    painter.drawComplexControl(QStyle::CC_GroupBox, option);
}

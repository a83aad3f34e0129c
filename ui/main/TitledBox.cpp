#include "ui/main/TitledBox.h"

#include "resources/Picture.h"

#include <QEvent>
#include <QPixmapCache>
#include <QStyleOptionGroupBox>
#include <QStylePainter>
#include <qdrawutil.h>

#include <algorithm>

namespace {

// Fusion's frame picture, packed by the build from Qt's own, kept in the pixmap cache under key.
QPixmap fusionFramePicture(const QString &key)
{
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
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    // Fusion keeps its frame picture in the pixmap cache under a name of its own and reads the
    // file only when the cache has none: given the packed picture there, it draws as ever.
    fusionFramePicture(QStringLiteral("fusion_groupbox"));
    QGroupBox::paintEvent(event);
#else
    // Fusion reads its frame picture from the file at each frame it draws (its own cache of
    // files holds it then): the frame is drawn here instead, as Fusion draws it, and the rest of
    // the box by Fusion.
    const QPixmap picture = fusionFramePicture(QStringLiteral("xq-titledbox-fusion-frame"));
    QStylePainter painter(this);
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    if (option.subControls & QStyle::SC_GroupBoxFrame) {
        // The picture stretched between 6-pixel borders, below the title's line (a box with
        // neither title nor check box keeps only the 3-pixel margin).
        const int margin = 3;
        const int top = !isCheckable() && title().isEmpty()
                            ? margin
                            : std::max(style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight),
                                       option.fontMetrics.height())
                                  + margin;
        const QRect frame
            = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, this);
        qDrawBorderPixmap(&painter, frame.adjusted(0, top, 0, 0), QMargins(6, 6, 6, 6), picture);
        option.subControls &= ~QStyle::SC_GroupBoxFrame;
    }
    painter.drawComplexControl(QStyle::CC_GroupBox, option);
#endif
}

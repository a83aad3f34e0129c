/*
 * Lets the style draw an empty button, then paints picture and caption over it as one vertically
 * centred block.
 */
#include "ui/main/GlyphButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

void GlyphButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Saved before the option is emptied, because the caption is drawn separately below.
    const QString caption = option.text;
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButton, option);

    const QSize glyph = iconSize();
    const int lineHeight = fontMetrics().height();
    const int top = (height() - glyph.height() - 2 - lineHeight) / 2;
    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    painter.drawPixmap((width() - glyph.width()) / 2, top, icon().pixmap(glyph, mode));
    const QRect textRect(0, top + glyph.height() + 2, width(), lineHeight);
    painter.drawItemText(textRect,
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic,
                         palette(),
                         isEnabled(),
                         caption,
                         QPalette::ButtonText);
}

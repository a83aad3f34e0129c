/*
 * Gives the pictures of a text document their size and paints them. install() registers one
 * handler with the document's layout for image objects; from then on the layout asks
 * intrinsicSize() for the room a picture takes and calls drawObject() to paint it. Both find the
 * image in the document's resources by the name in its format.
 */
#include "message/PictureHandler.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include <algorithm>

namespace {

QImage pictureOf(const QTextDocument *doc, const QTextImageFormat &format)
{
    return doc->resource(QTextDocument::ImageResource, QUrl(format.name())).value<QImage>();
}

} // namespace

PictureHandler::PictureHandler(QObject *parent)
    : QObject(parent)
{}

void PictureHandler::install(QTextDocument &doc)
{
    // The handler is a direct child of the document, so one found there is already registered; the
    // document deletes it.
    if (doc.findChild<PictureHandler *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    const QList<QTextFormat> formats = doc.allFormats();
    if (std::none_of(formats.begin(), formats.end(), [](const QTextFormat &format) {
            return format.isImageFormat();
        })) {
        return;
    }
    doc.documentLayout()->registerHandler(QTextFormat::ImageObject, new PictureHandler(&doc));
}

QSizeF PictureHandler::fitted(QSizeF stored, qreal availableWidth)
{
    if (availableWidth <= 0 || stored.width() <= availableWidth || stored.width() <= 0)
        return stored;
    const qreal scale = availableWidth / stored.width();
    // The height stays at least 1: a picture of 2000 by 1 fitted to 500 would otherwise be 0.25
    // high.
    return QSizeF(availableWidth, std::max(1.0, stored.height() * scale));
}

QSizeF PictureHandler::intrinsicSize(QTextDocument *doc, int, const QTextFormat &format)
{
    const QTextImageFormat image = format.toImageFormat();
    QSizeF stored(image.width(), image.height());
    // A format lacking either size falls back to the image's own size for both.
    if (stored.width() <= 0 || stored.height() <= 0)
        stored = pictureOf(doc, image).size();
    // The text width less the document's margins on both sides.
    const qreal width = doc->textWidth();
    // A document without a text width reports -1, which becomes 0 here: no limit.
    const qreal available = width > 0 ? width - 2 * doc->documentMargin() : 0;
    return fitted(stored, available > 1 ? available : 0);
}

void PictureHandler::drawObject(
    QPainter *painter, const QRectF &rect, QTextDocument *doc, int, const QTextFormat &format)
{
    const QImage image = pictureOf(doc, format.toImageFormat());
    if (image.isNull())
        return;
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(rect, image);
    painter->restore();
}

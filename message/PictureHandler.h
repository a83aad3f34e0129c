#pragma once

#include <QObject>
#include <QTextObjectInterface>

class QTextDocument;

// Lays out and draws the pictures of a message document: at the size their format stores, scaled
// down to the width of the text when the view is narrower, so that a large picture fits the box.
// The picture itself is the document's image resource named by the format.
class PictureHandler final : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    // Makes the document's layout use a handler for its pictures, once; nothing when the document
    // has no pictures, so that a document without them needs no layout.
    static void install(QTextDocument &doc);

    QSizeF intrinsicSize(QTextDocument *doc, int posInDocument, const QTextFormat &format) override;
    void drawObject(QPainter *painter,
                    const QRectF &rect,
                    QTextDocument *doc,
                    int posInDocument,
                    const QTextFormat &format) override;

    // The stored size scaled down, keeping its shape, so that it is no wider than availableWidth;
    // a width of 0 or less sets no limit.
    static QSizeF fitted(QSizeF stored, qreal availableWidth);

private:
    explicit PictureHandler(QObject *parent);
};

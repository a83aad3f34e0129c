#pragma once

#include "message/Twips.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QSizeF>

// A picture as an RTF \pict group stores it: its format, its sizes and its data. PNG, JPEG and
// device-independent bitmaps are decoded; metafiles and other formats are not shown.
class RtfPicture final
{
public:
    enum class Format { None, Png, Jpeg, Dib, Other };

    // A picture whose data is larger is not shown; the data of a message file is at most half
    // its size, as hexadecimal digits.
    static constexpr qsizetype maxDataBytes = 8 * 1024 * 1024;
    // Nor one with more pixels: 64 MB once decoded.
    static constexpr qint64 maxPixels = 4096 * 4096;
    // Every size is kept below this many pixels on a side, as every length of the document.
    static constexpr qreal maxSide = maxTwips / twipsPerPixel;

    void setFormat(Format format) { m_format = format; }
    // \picwgoal and \pichgoal: the size to show in twips.
    void setGoalWidth(int twips) { m_goalWidth = twips; }
    void setGoalHeight(int twips) { m_goalHeight = twips; }
    // \picscalex and \picscaley, in per cent.
    void setScaleX(int percent) { m_scaleX = percent; }
    void setScaleY(int percent) { m_scaleY = percent; }

    // Hexadecimal digits of the data; other characters are not data.
    void appendHex(char c);
    // Data given by \bin.
    void appendBinary(QByteArrayView bytes);

    // The picture, or a null image when its format is not shown, its data are damaged, or it would
    // take more pixels than maxPixels or pixelBudget.
    QImage decode(qint64 pixelBudget) const;
    // The size to show the picture at, in pixels at 96 dots per inch: the goal size, else the
    // picture's own (\picw and \pich are not used: their unit differs between writers).
    QSizeF displaySize(QSize imageSize) const;

private:
    bool room(qsizetype more);
    QByteArray bitmapFile() const;

    Format m_format = Format::None;
    int m_goalWidth = 0;
    int m_goalHeight = 0;
    int m_scaleX = 100;
    int m_scaleY = 100;
    QByteArray m_data;
    int m_highNibble = -1;
    bool m_tooLarge = false;
};

/*
 * Collects the bytes of an embedded picture, given as hexadecimal digits or as binary data, and
 * turns them into an image and a size to show it at. appendHex and appendBinary fill one buffer
 * under the limit that room enforces. decode then hands the buffer to the decoder of the declared
 * format, after bitmapFile has completed a bitmap.
 */
#include "message/RtfPicture.h"

#include "text/HexDigit.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <algorithm>

// Once refused, the picture stays refused: the buffer is freed and later chunks are dropped, so
// the tail of an oversized picture cannot pass for a whole one.
bool RtfPicture::room(qsizetype more)
{
    if (m_tooLarge || m_data.size() + more > maxDataBytes) {
        m_tooLarge = true;
        m_data.clear();
        return false;
    }
    return true;
}

// A call brings one digit, so the first of a pair waits in m_highNibble: '4' then 'D' appends
// 0x4D.
void RtfPicture::appendHex(char c)
{
    const int value = hexValue(c);
    if (value < 0)
        return;
    if (m_highNibble < 0) {
        m_highNibble = value;
        return;
    }
    if (room(1))
        m_data.append(static_cast<char>(m_highNibble << 4 | value));
    m_highNibble = -1;
}

void RtfPicture::appendBinary(QByteArrayView bytes)
{
    if (room(bytes.size()))
        m_data.append(bytes);
}

// Qt reads bitmaps from files: a device-independent bitmap gets the file header it lacks.
QByteArray RtfPicture::bitmapFile() const
{
    constexpr qsizetype infoHeaderSize = 40;
    if (m_data.size() < infoHeaderSize)
        return {};
    const char *dib = m_data.constData();
    const quint32 headerSize = qFromLittleEndian<quint32>(dib);
    const quint16 bitCount = qFromLittleEndian<quint16>(dib + 14);
    const quint32 compression = qFromLittleEndian<quint32>(dib + 16);
    quint32 colours = qFromLittleEndian<quint32>(dib + 32);
    if (headerSize < infoHeaderSize || headerSize > static_cast<quint32>(m_data.size()))
        return {};
    if (colours == 0 && bitCount <= 8)
        colours = 1u << bitCount;
    if (colours > 256)
        return {};
    // An 8-bit bitmap with a 40-byte header and a colour count of 0 has 256 entries: 14 + 40 +
    // 1024 = 1078. The checks above keep this sum from overflowing.
    quint32 bitsOffset = 14 + headerSize + colours * 4;
    // Colour masks follow the short header for bit-field bitmaps.
    if (headerSize == infoHeaderSize && compression == 3)
        bitsOffset += 12;
    const auto fileSize = static_cast<quint32>(14 + m_data.size());
    QByteArray file(14, '\0');
    file[0] = 'B';
    file[1] = 'M';
    qToLittleEndian<quint32>(fileSize, file.data() + 2);
    qToLittleEndian<quint32>(bitsOffset, file.data() + 10);
    return file + m_data;
}

QImage RtfPicture::decode(qint64 pixelBudget) const
{
    if (m_tooLarge || m_data.isEmpty())
        return {};
    QByteArray data;
    QByteArray format;
    switch (m_format) {
    case Format::Png:
        data = m_data;
        format = "png";
        break;
    case Format::Jpeg:
        data = m_data;
        format = "jpeg";
        break;
    case Format::Dib:
        data = bitmapFile();
        format = "bmp";
        break;
    case Format::None:
    case Format::Other:
        return {};
    }
    // The buffer refers to data without copying it, so data must outlive the reader.
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer, format);
    // Only the declared format's decoder reads the data: a message file reaches no other plugin.
    reader.setAutoDetectImageFormat(false);
    // The size from the header decides before anything is decoded.
    const QSize size = reader.size();
    if (size.isEmpty() || qint64(size.width()) * size.height() > std::min(maxPixels, pixelBudget)) {
        return {};
    }
    QImage image;
    if (!reader.read(&image) || image.size() != size)
        return {};
    return image;
}

// Each side is computed alone: no goal, an own width of 300 and a scale of 50 give 150. A scale of
// zero or less is ignored.
QSizeF RtfPicture::displaySize(QSize imageSize) const
{
    auto side = [](int goal, int own, int scale) {
        qreal size = goal > 0 ? goal / twipsPerPixel : own;
        if (scale > 0)
            size = size * scale / 100.0;
        return std::clamp(size, 1.0, maxSide);
    };
    return {side(m_goalWidth, imageSize.width(), m_scaleX),
            side(m_goalHeight, imageSize.height(), m_scaleY)};
}

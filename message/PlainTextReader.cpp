#include "message/PlainTextReader.h"

#include "message/CodePageDecoder.h"
#include "message/DocumentBuilder.h"

#include <QStringDecoder>
#include <QTextBlockFormat>

namespace {

// The mark is removed before decoding; a second one is text (a zero-width no-break space).
constexpr auto decoderFlags
    = QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom;

bool startsWith(QByteArrayView data, std::initializer_list<unsigned char> mark)
{
    if (data.size() < static_cast<qsizetype>(mark.size()))
        return false;
    qsizetype i = 0;
    for (const unsigned char b : mark) {
        if (static_cast<unsigned char>(data[i++]) != b)
            return false;
    }
    return true;
}

QString decodeUtf16(QByteArrayView data, QStringDecoder::Encoding encoding)
{
    const qsizetype even = data.size() & ~qsizetype(1);
    QStringDecoder decoder(encoding, decoderFlags);
    QString text = decoder.decode(data.first(even));
    if (even != data.size())
        text.append(QChar(QChar::ReplacementCharacter));
    return text;
}

} // namespace

PlainTextReader::Encoding PlainTextReader::detect(QByteArrayView data)
{
    if (startsWith(data, {0xFF, 0xFE}))
        return Encoding::Utf16LE;
    if (startsWith(data, {0xFE, 0xFF}))
        return Encoding::Utf16BE;
    if (startsWith(data, {0xEF, 0xBB, 0xBF}))
        return Encoding::Utf8WithMark;
    QStringDecoder utf8(QStringDecoder::Utf8, decoderFlags);
    const QString text = utf8.decode(data);
    return utf8.hasError() ? Encoding::Legacy : Encoding::Utf8;
}

QString PlainTextReader::decode(QByteArrayView data, int legacyCodePage)
{
    switch (detect(data)) {
    case Encoding::Utf16LE:
        return decodeUtf16(data.sliced(2), QStringDecoder::Utf16LE);
    case Encoding::Utf16BE:
        return decodeUtf16(data.sliced(2), QStringDecoder::Utf16BE);
    case Encoding::Utf8WithMark: {
        QStringDecoder decoder(QStringDecoder::Utf8, decoderFlags);
        return decoder.decode(data.sliced(3));
    }
    case Encoding::Utf8:
    case Encoding::Legacy:
        break;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, decoderFlags);
    QString text = utf8.decode(data);
    if (!utf8.hasError())
        return text;
    CodePageDecoder decoder;
    return decoder.decode(legacyCodePage, data);
}

PlainTextReader::Error
PlainTextReader::read(QByteArrayView data, QTextDocument &doc, int legacyCodePage)
{
    const QString text = decode(data, legacyCodePage);
    if (text.contains(QChar(0)))
        return Error::Binary;

    DocumentBuilder builder(doc);
    const QTextBlockFormat paragraph;
    const qsizetype size = text.size();
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        builder.append(QStringView(text).sliced(lineStart, i - lineStart));
        builder.endParagraph(paragraph);
        if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n')
            ++i;
        lineStart = i + 1;
    }
    builder.append(QStringView(text).sliced(lineStart));
    builder.finish(paragraph);
    return Error::None;
}

PlainTextReader::Error PlainTextReader::read(QByteArrayView data, QTextDocument &doc)
{
    return read(data, doc, systemCodePage());
}

int PlainTextReader::systemCodePage()
{
    return CodePageDecoder::codePageForLocale(QLocale::system());
}

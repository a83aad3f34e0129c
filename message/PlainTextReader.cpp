#include "message/PlainTextReader.h"

#include "message/CodePageDecoder.h"
#include "message/DocumentBuilder.h"

#include <QTextBlockFormat>

PlainTextReader::Encoding PlainTextReader::detect(QByteArrayView data)
{
    switch (CodePageDecoder::byteOrderMark(data).codePage) {
    case CodePageDecoder::utf16LE:
        return Encoding::Utf16LE;
    case CodePageDecoder::utf16BE:
        return Encoding::Utf16BE;
    case CodePageDecoder::utf8:
        return Encoding::Utf8WithMark;
    default:
        break;
    }
    QString text;
    return CodePageDecoder().decodeAppend(
               CodePageDecoder::utf8, data, text, CodePageDecoder::OnError::Stop)
               ? Encoding::Utf8
               : Encoding::Legacy;
}

QString PlainTextReader::decode(QByteArrayView data, int legacyCodePage)
{
    CodePageDecoder decoder;
    QString text;
    // The mark is removed before decoding; a second one is text (a zero-width no-break space).
    if (const auto mark = CodePageDecoder::byteOrderMark(data); mark.codePage != 0) {
        decoder.decodeAppend(mark.codePage, data.sliced(mark.length), text);
        return text;
    }
    if (decoder.decodeAppend(CodePageDecoder::utf8, data, text, CodePageDecoder::OnError::Stop))
        return text;
    text.clear();
    decoder.decodeAppend(legacyCodePage, data, text);
    return text;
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

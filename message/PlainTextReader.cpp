/*
 * Turns the bytes of a text file into paragraphs of a document. read() first has decode() convert
 * the whole input to UTF-16, then refuses binary text, and only then creates the builder that
 * fills the document line by line.
 */
#include "message/PlainTextReader.h"

#include "message/DocumentBuilder.h"
#include "message/LegacyCodePage.h"
#include "text/ByteOrderMark.h"
#include "text/CodePageDecoder.h"

#include <QStringView>
#include <QTextBlockFormat>

#include <string_view>

std::u16string PlainTextReader::decode(QByteArrayView data, int legacyCodePage)
{
    std::string_view bytes(data.data(), static_cast<std::size_t>(data.size()));
    CodePageDecoder decoder;
    std::u16string text;
    // The mark is removed before decoding; a second one is text (a zero-width no-break space).
    if (const auto mark = ByteOrderMark::of(bytes); mark.codePage != 0) {
        decoder.decodeAppend(mark.codePage, bytes.substr(mark.length), text);
        return text;
    }
    // Strict decoding is itself the test for UTF-8: a byte 0xE9 followed by a space fails it, and
    // the input is decoded again in the legacy code page.
    if (decoder.decodeAppend(CodePageDecoder::utf8, bytes, text, CodePageDecoder::OnError::Stop))
        return text;
    // The next call appends, so anything the failed attempt left would show twice.
    text.clear();
    decoder.decodeAppend(legacyCodePage, bytes, text);
    return text;
}

PlainTextReader::Error PlainTextReader::read(QByteArrayView data,
                                             QTextDocument &doc,
                                             int legacyCodePage,
                                             std::stop_token stop)
{
    const std::u16string decoded = decode(data, legacyCodePage);
    // Tested after decoding, because UTF-16 input has zero bytes in ordinary letters.
    if (decoded.find(u'\0') != std::u16string::npos)
        return Error::Binary;
    if (stop.stop_requested())
        return Error::Stopped;

    DocumentBuilder builder(doc);
    const QTextBlockFormat paragraph;
    const QStringView text(decoded);
    const qsizetype size = text.size();
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        if (stop.stop_requested())
            return Error::Stopped;
        builder.append(text.sliced(lineStart, i - lineStart));
        builder.endParagraph(paragraph);
        // CR LF is one line end, while two LF in a row give an empty paragraph.
        if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n')
            ++i;
        lineStart = i + 1;
    }
    // The rest after the last line end; empty when the text ends with one.
    builder.append(text.sliced(lineStart));
    builder.finish(paragraph);
    return Error::None;
}

PlainTextReader::Error PlainTextReader::read(QByteArrayView data, QTextDocument &doc)
{
    return read(data, doc, systemCodePage());
}

int PlainTextReader::systemCodePage()
{
    return LegacyCodePage::forLocale(QLocale::system());
}

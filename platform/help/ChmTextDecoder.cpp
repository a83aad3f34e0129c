/*
 * Turns the bytes of help pages and titles into text by choosing a code page and leaving the
 * conversion to CodePageDecoder. A byte order mark comes first, then, for pages only, the charset
 * declared in a meta tag, then the help file's language charset and last UTF-8. Code page 0 stands
 * for none found.
 */
#include "platform/help/ChmTextDecoder.h"

#include "message/CodePageDecoder.h"

namespace {

// Browsers look for the declaration only near the start of a page as well.
constexpr qsizetype DeclarationScanLength = 4096;

bool isCharsetNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
           || c == '_' || c == '.' || c == ':';
}

QString decodeIn(int codePage, QByteArrayView bytes)
{
    return CodePageDecoder().decode(codePage, bytes);
}

} // namespace

ChmTextDecoder::ChmTextDecoder(QByteArray languageCharset)
    : m_languageCodePage(CodePageDecoder::codePageForCharsetName(languageCharset))
{}

QString ChmTextDecoder::decodePage(const QByteArray &html) const
{
    if (CodePageDecoder::byteOrderMark(html).codePage != 0)
        return decodeText(html);
    int declared = CodePageDecoder::codePageForCharsetName(declaredCharset(html));
    // A page that can declare its charset in ASCII is not UTF-16, whatever it says.
    if (!CodePageDecoder::isAsciiCompatible(declared))
        declared = CodePageDecoder::utf8;
    if (declared != 0)
        return decodeIn(declared, html);
    return decodeText(html);
}

QString ChmTextDecoder::decodeText(const QByteArray &text) const
{
    // The mark is cut off so that it does not become part of the text.
    if (const auto mark = CodePageDecoder::byteOrderMark(text); mark.codePage != 0)
        return decodeIn(mark.codePage, QByteArrayView(text).sliced(mark.length));
    return decodeIn(m_languageCodePage != 0 ? m_languageCodePage : CodePageDecoder::utf8, text);
}

QByteArray ChmTextDecoder::declaredCharset(const QByteArray &html)
{
    const QByteArray head = html.left(DeclarationScanLength).toLower();
    for (qsizetype meta = head.indexOf("<meta"); meta >= 0;
         meta = head.indexOf("<meta", meta + 5)) {
        const qsizetype close = head.indexOf('>', meta);
        // A tag left open runs to the end of the scanned part.
        const QByteArray tag = head.mid(meta, close < 0 ? -1 : close - meta);
        const qsizetype name = tag.indexOf("charset");
        if (name < 0)
            continue;
        // Skips the 7 letters of "charset". Searching the whole tag finds both charset="Shift_JIS"
        // and content="text/html; charset=Shift_JIS"; either gives "shift_jis", since the head was
        // lower-cased.
        qsizetype pos = name + 7;
        while (pos < tag.size() && (tag[pos] == ' ' || tag[pos] == '\t'))
            ++pos;
        if (pos >= tag.size() || tag[pos] != '=')
            continue;
        ++pos;
        while (pos < tag.size()
               && (tag[pos] == ' ' || tag[pos] == '\t' || tag[pos] == '"' || tag[pos] == '\''))
            ++pos;
        qsizetype end = pos;
        while (end < tag.size() && isCharsetNameChar(tag[end]))
            ++end;
        // An empty value does not end the search; the next meta tag is tried.
        if (end > pos)
            return tag.mid(pos, end - pos);
    }
    return {};
}

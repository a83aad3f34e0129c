/*
 * Chooses one code page for a run of bytes and decodes them with it. decodePage adds the search
 * for a declared charset to what decodeText does, and hands over to it when a mark is present or
 * no declaration is usable. Nothing is kept between calls but the language's code page.
 */
#include "chm/ChmTextDecoder.h"

#include "chm/CharsetLabel.h"
#include "text/ByteOrderMark.h"
#include "text/CodePageDecoder.h"

#include <string_view>

namespace {

// Browsers look for the declaration only near the start of a page as well.
constexpr qsizetype DeclarationScanLength = 4096;

bool isCharsetNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
           || c == '_' || c == '.' || c == ':';
}

std::string_view view(QByteArrayView bytes)
{
    return {bytes.data(), static_cast<std::size_t>(bytes.size())};
}

QString decodeIn(int codePage, QByteArrayView bytes)
{
    // Not QString::fromStdU16String, which would take a mark at the start for its own.
    return QStringView(CodePageDecoder().decode(codePage, view(bytes))).toString();
}

} // namespace

ChmTextDecoder::ChmTextDecoder(int languageCodePage)
    : m_languageCodePage(languageCodePage)
{}

QString ChmTextDecoder::decodePage(const QByteArray &html) const
{
    // A mark outranks the declaration; decodeText finds it again in order to strip it.
    if (ByteOrderMark::of(view(html)).codePage != 0)
        return decodeText(html);
    int declared = CharsetLabel::codePage(view(declaredCharset(html)));
    // A page that can declare its charset in ASCII is not UTF-16, whatever it says.
    if (!CodePageDecoder::isAsciiCompatible(declared))
        declared = CodePageDecoder::utf8;
    if (declared != 0)
        return decodeIn(declared, html);
    return decodeText(html);
}

QString ChmTextDecoder::decodeText(const QByteArray &text) const
{
    // The mark's own bytes are cut off first, so they do not reach the decoder.
    if (const auto mark = ByteOrderMark::of(view(text)); mark.codePage != 0)
        return decodeIn(mark.codePage, QByteArrayView(text).sliced(qsizetype(mark.length)));
    return decodeIn(m_languageCodePage != 0 ? m_languageCodePage : CodePageDecoder::utf8, text);
}

QByteArray ChmTextDecoder::declaredCharset(const QByteArray &html)
{
    // Lower-casing the copy lets plain searches match any spelling, and the returned name is lower
    // case too.
    const QByteArray head = html.left(DeclarationScanLength).toLower();
    for (qsizetype meta = head.indexOf("<meta"); meta >= 0;
         meta = head.indexOf("<meta", meta + 5)) {
        const qsizetype close = head.indexOf('>', meta);
        // A tag without its ">" runs to the end of the scanned part.
        const QByteArray tag = head.mid(meta, close < 0 ? -1 : close - meta);
        const qsizetype name = tag.indexOf("charset");
        // Only the first "charset" in a tag is tried; if no "=" follows it, the scan moves to the
        // next tag.
        if (name < 0)
            continue;
        qsizetype pos = name + 7;
        while (pos < tag.size() && (tag[pos] == ' ' || tag[pos] == '\t'))
            ++pos;
        if (pos >= tag.size() || tag[pos] != '=')
            continue;
        ++pos;
        // Skipping quotes serves both forms: charset="utf-8" gives utf-8, and content="text/html;
        // charset=Shift_JIS" gives shift_jis, ended by the closing quote.
        while (pos < tag.size()
               && (tag[pos] == ' ' || tag[pos] == '\t' || tag[pos] == '"' || tag[pos] == '\''))
            ++pos;
        qsizetype end = pos;
        while (end < tag.size() && isCharsetNameChar(tag[end]))
            ++end;
        if (end > pos)
            return tag.mid(pos, end - pos);
    }
    return {};
}

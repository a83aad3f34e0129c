#include "platform/help/ChmTextDecoder.h"

#include <QStringDecoder>

namespace {

// Browsers look for the declaration only near the start of a page as well.
constexpr qsizetype DeclarationScanLength = 4096;

bool isCharsetNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
           || c == '_' || c == '.' || c == ':';
}

QString decodeWith(const QByteArray &bytes, const QByteArray &charset)
{
    if (charset.isEmpty())
        return {};
    QStringDecoder decoder(charset.constData(), QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        return {};
    return decoder.decode(bytes);
}

} // namespace

ChmTextDecoder::ChmTextDecoder(QByteArray languageCharset)
    : m_languageCharset(std::move(languageCharset))
{}

QString ChmTextDecoder::decodePage(const QByteArray &html) const
{
    if (QStringConverter::encodingForData(html))
        return decodeText(html);
    QByteArray declared = declaredCharset(html);
    // A page that can declare its charset in ASCII is not UTF-16, whatever it says.
    if (declared.startsWith("utf-16"))
        declared = "UTF-8";
    if (!declared.isEmpty() && QStringDecoder(declared.constData()).isValid())
        return decodeWith(html, declared);
    return decodeText(html);
}

QString ChmTextDecoder::decodeText(const QByteArray &text) const
{
    if (const auto bom = QStringConverter::encodingForData(text))
        return QStringDecoder(*bom).decode(text);
    if (!m_languageCharset.isEmpty() && QStringDecoder(m_languageCharset.constData()).isValid())
        return decodeWith(text, m_languageCharset);
    return QString::fromUtf8(text);
}

QByteArray ChmTextDecoder::declaredCharset(const QByteArray &html)
{
    const QByteArray head = html.left(DeclarationScanLength).toLower();
    for (qsizetype meta = head.indexOf("<meta"); meta >= 0;
         meta = head.indexOf("<meta", meta + 5)) {
        const qsizetype close = head.indexOf('>', meta);
        const QByteArray tag = head.mid(meta, close < 0 ? -1 : close - meta);
        const qsizetype name = tag.indexOf("charset");
        if (name < 0)
            continue;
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
        if (end > pos)
            return tag.mid(pos, end - pos);
    }
    return {};
}

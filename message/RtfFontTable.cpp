/*
 * Resolves a run's character properties to a font number, and from that to the font and the code
 * page of its bytes.
 */
#include "message/RtfFontTable.h"

#include <utility>

void RtfFontTable::add(int number, Font font)
{
    // A number defined twice keeps the later font.
    m_fonts[number] = std::move(font);
}

int RtfFontTable::fontNumber(const RtfCharProps &props) const
{
    if (props.context == RtfCharProps::Context::DoubleByte && props.doubleByteFont >= 0)
        return props.doubleByteFont;
    if (props.associated() && props.assocFont >= 0)
        return props.assocFont;
    return props.font >= 0 ? props.font : m_defaultFont;
}

const RtfFontTable::Font *RtfFontTable::fontOf(const RtfCharProps &props) const
{
    const auto found = m_fonts.find(fontNumber(props));
    return found != m_fonts.end() ? &found->second : nullptr;
}

int RtfFontTable::codePageOf(const RtfCharProps &props) const
{
    if (props.context == RtfCharProps::Context::Low && props.doubleByteFont >= 0) {
        // The copy is no longer Low, so the call below cannot recurse again. If its code page is
        // not double-byte, the run's own font decides.
        RtfCharProps doubleByte = props;
        doubleByte.context = RtfCharProps::Context::DoubleByte;
        if (const int codePage = codePageOf(doubleByte); CodePageDecoder::isDoubleByte(codePage))
            return codePage;
    }
    const Font *font = fontOf(props);
    return font && font->codePage != 0 ? font->codePage : m_documentCodePage;
}

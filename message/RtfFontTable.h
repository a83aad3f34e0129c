#pragma once

#include "message/RtfCharProps.h"
#include "text/CodePageDecoder.h"

#include <QString>

#include <map>

// The fonts of an RTF document by number (\fonttbl), its default font (\deff) and its code page
// (\ansi, \ansicpg, ...): which font a run of text is set in, and which code page its bytes are in.
class RtfFontTable final
{
public:
    struct Font
    {
        QString name;
        int codePage = 0; // 0: the document's
    };

    void add(int number, Font font);
    void setDefaultFont(int number) { m_defaultFont = number; }
    void setDocumentCodePage(int codePage) { m_documentCodePage = codePage; }
    int documentCodePage() const { return m_documentCodePage; }

    // The font that a run with the properties is set in, or null when the table has none of that
    // number.
    const Font *fontOf(const RtfCharProps &props) const;
    // The code page of the bytes of a run: its font's, else the document's. After \loch, which
    // announces ASCII, a byte above it belongs to a double-byte character, so the code page of a
    // double-byte font named after \dbch applies.
    int codePageOf(const RtfCharProps &props) const;

private:
    int fontNumber(const RtfCharProps &props) const;

    std::map<int, Font> m_fonts;
    int m_defaultFont = -1;
    int m_documentCodePage = CodePageDecoder::windowsLatin1;
};

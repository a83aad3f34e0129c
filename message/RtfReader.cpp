/*
 * Parses RTF bytes in one pass and feeds text, formats, tables and pictures to a document builder.
 * parse splits the input into braces, control words, control symbols and text bytes; the group on
 * top of the stack holds the current properties and decides where text goes. Text bytes gather in
 * a buffer until the run, the position or the kind of content changes, because one character may
 * take two bytes. Whatever writes to the builder therefore has to call flushBytes first, or text
 * would come out in the wrong order or format.
 */
#include "message/RtfReader.h"

#include "message/RtfCharset.h"
#include "message/RtfKeyword.h"
#include "message/Twips.h"
#include "text/HexDigit.h"

#include <QTextDocument>

#include <algorithm>
#include <utility>

namespace {

using Kw = RtfKeyword::Kind;

// Longer words are not RTF; they are read to their end and ignored.
constexpr qsizetype maxWordLength = 32;
// Large enough for every real parameter (twips of a page, Unicode code points, colour values).
constexpr qint64 maxParam = 0x7FFFFFFF;

// In half points, so 1638 points.
constexpr int maxHalfPoints = 3276;
constexpr qsizetype maxFontName = 256;

// ASCII letters alone, whatever the locale, since a control word ends at the first other byte.
bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isSkippedGroupSyntax(char c)
{
    return c == '{' || c == '}' || c == '\\';
}

} // namespace

// doc is not touched before the signature check has passed. Each call uses a reader of its own, so
// no state carries over from one document to the next.
RtfReader::Error RtfReader::read(QByteArrayView data, QTextDocument &doc, std::stop_token stop)
{
    if (!isRtf(data))
        return Error::NotRtf;
    RtfReader reader(data, doc, std::move(stop));
    return reader.parse();
}

// The match is exact from the first byte: leading white space makes the data not RTF, while the
// version digit after the word is not looked at.
bool RtfReader::isRtf(QByteArrayView data)
{
    return data.startsWith(QByteArrayView("{\\rtf"));
}

RtfReader::RtfReader(QByteArrayView data, QTextDocument &doc, std::stop_token stop)
    : m_data(data)
    , m_stop(std::move(stop))
    , m_builder(doc)
{}

RtfReader::Error RtfReader::parse()
{
    const qsizetype size = m_data.size();
    const char *const bytes = m_data.data();
    while (m_pos < size && !m_done) {
        // The first check comes at position 0, so a stop requested before the start returns before
        // any text is read. A long \bin block may jump well past the next mark.
        if (m_pos >= m_nextStopCheck) {
            if (m_stop.stop_requested())
                return Error::Stopped;
            m_nextStopCheck = m_pos + stopCheckBytes;
        }
        const char c = bytes[m_pos];
        // Inside a skipped destination braces are just counted and no group is pushed, which is
        // why its nesting has no depth limit. The brace that finds the count at 0 closes the
        // destination itself.
        if (!m_stack.empty() && m_stack.back().destination == Destination::Skip) {
            if (c == '{') {
                ++m_skippedNesting;
                ++m_pos;
            } else if (c == '}') {
                ++m_pos;
                if (m_skippedNesting > 0)
                    --m_skippedNesting;
                else
                    popGroup();
            } else if (c == '\\') {
                ++m_pos;
                // Only \bin matters here: its data may hold braces.
                if (m_pos < size && isLetter(bytes[m_pos])) {
                    // The word is scanned but not carried out, so nothing in a skipped group
                    // changes fonts, colours or text.
                    const ControlWord word = scanControlWord();
                    if (word.name == "bin" && word.param >= 0)
                        skipBinary(word.param);
                } else if (m_pos < size) {
                    ++m_pos; // a symbol, including an escaped brace
                }
            } else {
                // A double-byte character is passed whole: its trail byte may look like a brace.
                const int codePage = m_fonts.codePageOf(m_stack.back().chars);
                while (m_pos < size && !isSkippedGroupSyntax(bytes[m_pos])) {
                    const auto byte = static_cast<unsigned char>(bytes[m_pos]);
                    m_pos += byte >= 0x80 && CodePageDecoder::isLeadByte(codePage, byte) ? 2 : 1;
                }
                // A lead byte as the last byte of the input moves the position one past the end.
                m_pos = std::min(m_pos, size);
            }
            continue;
        }

        // After a raw lead byte, a brace or backslash is the second half of the character: in code
        // page 932 the bytes 0x83 0x5C are one katakana letter. The exception is a backslash that
        // starts a \'hh escape, as the trail byte may be written that way after a raw lead byte.
        if (m_rawTrailNext && (c == '{' || c == '}' || c == '\\')
            && !(c == '\\' && m_pos + 2 < size && bytes[m_pos + 1] == '\''
                 && hexValue(bytes[m_pos + 2]) >= 0)) {
            ++m_pos;
            textByte(static_cast<unsigned char>(c), true);
            continue;
        }

        switch (c) {
        case '{':
            ++m_pos;
            m_pendingSkip = 0;
            // With 500 groups open, the next opening brace ends the reading.
            if (m_stack.size() >= static_cast<size_t>(maxGroupDepth))
                return Error::TooDeep;
            // A new group starts as a copy of its parent, destination included; closing it brings
            // the parent's properties back unchanged.
            if (m_stack.empty())
                m_stack.emplace_back();
            else
                m_stack.push_back(m_stack.back());
            break;
        case '}':
            ++m_pos;
            m_pendingSkip = 0;
            popGroup();
            break;
        case '\\': {
            ++m_pos;
            if (m_pos >= size)
                break;
            if (!isLetter(bytes[m_pos])) {
                controlSymbol(bytes[m_pos]);
                break;
            }
            const ControlWord word = scanControlWord();
            controlWord(word.name, word.hasParam, word.param);
            break;
        }
        // Line ends in the file merely wrap the source. They leave m_afterCr alone, so a \'0d and
        // a \'0a on two source lines still make one line end.
        case '\r':
        case '\n':
            ++m_pos;
            break;
        default:
            ++m_pos;
            textByte(static_cast<unsigned char>(c), true);
            break;
        }
    }

    // Input cut off before its last brace gets here too, so its text is kept. popGroup leaves the
    // document group on the stack, which supplies the format of the last paragraph.
    flushBytes();
    m_builder.finish(
        RtfFormats::blockFormat(m_stack.empty() ? RtfParaProps() : m_stack.back().para));
    return Error::None;
}

// For "\li-720 x" this gives the name li and the parameter -720, and leaves m_pos at the x. The
// name is a view into the input, not a copy.
RtfReader::ControlWord RtfReader::scanControlWord()
{
    const qsizetype size = m_data.size();
    const char *const bytes = m_data.data();
    const qsizetype start = m_pos;
    while (m_pos < size && isLetter(bytes[m_pos]))
        ++m_pos;
    const qsizetype length = m_pos - start;
    ControlWord word;
    bool negative = false;
    // A minus sign without a digit after it is not part of the word and stays in the input as
    // text.
    if (m_pos + 1 < size && bytes[m_pos] == '-' && isDigit(bytes[m_pos + 1])) {
        negative = true;
        ++m_pos;
    }
    qint64 value = 0;
    while (m_pos < size && isDigit(bytes[m_pos])) {
        word.hasParam = true;
        // Capping at every digit keeps the product within 64 bits and the result, negated or not,
        // within an int.
        value = std::min(value * 10 + (bytes[m_pos++] - '0'), maxParam);
    }
    if (m_pos < size && bytes[m_pos] == ' ')
        ++m_pos;
    word.param = static_cast<int>(negative ? -value : value);
    if (length <= maxWordLength)
        word.name = std::string_view(bytes + start, static_cast<size_t>(length));
    return word;
}

// What a destination has collected is handed over before the group is popped, because
// finishPicture still reads the paragraph properties from the top of the stack.
void RtfReader::popGroup()
{
    if (m_stack.empty()) {
        m_done = true;
        return;
    }
    const Destination closed = m_stack.back().destination;
    // Entries often have a group each, as in {\fonttbl{\f0 Arial;}{\f1 Times;}}. A skipped group
    // within an entry closes with its own destination and leaves the entry open.
    if (closed == Destination::FontTable)
        endFont();
    // Groups inside the picture inherit its destination, so the stack size tells the end of the
    // picture from the end of an inner group.
    if (closed == Destination::Picture && m_stack.size() == m_pictureDepth)
        finishPicture();
    if (m_stack.size() == 1) {
        // The document group ends the document; anything after it is not read.
        m_done = true;
        return;
    }
    m_stack.pop_back();
}

// The count comes from the document: a negative one skips nothing, and one past the end stops at
// the end.
void RtfReader::skipBinary(int count)
{
    const qsizetype left = m_data.size() - m_pos;
    m_pos += std::min<qsizetype>(std::max(count, 0), left);
}

void RtfReader::controlSymbol(char symbol)
{
    ++m_pos;
    if (m_stack.empty())
        return;
    // Takes up to two digits: \'e9 gives 233, and \'e followed by a non-digit gives 14. This
    // stands before the fallback check below because textByte and lineEndEscape count fallback
    // characters themselves.
    if (symbol == '\'') {
        int value = 0;
        int digits = 0;
        while (digits < 2 && m_pos < m_data.size()) {
            const int h = hexValue(m_data[m_pos]);
            if (h < 0)
                break;
            value = value * 16 + h;
            ++digits;
            ++m_pos;
        }
        if (digits == 0)
            return;
        if (value == '\r' || value == '\n')
            lineEndEscape(static_cast<unsigned char>(value));
        else
            textByte(static_cast<unsigned char>(value), false);
        return;
    }
    // The mark is judged with the control word that follows it. With no word there, nothing can
    // name the destination and the group is skipped.
    if (symbol == '*') {
        if (m_pos + 1 < m_data.size() && m_data[m_pos] == '\\' && isLetter(m_data[m_pos + 1]))
            m_starred = true;
        else
            m_stack.back().destination = Destination::Skip;
        return;
    }
    if (m_pendingSkip > 0) {
        --m_pendingSkip;
        return;
    }
    switch (symbol) {
    case '\\':
    case '{':
    case '}':
        // Through the byte path: a double-byte character may end in one of these.
        textByte(static_cast<unsigned char>(symbol), false);
        break;
    case '~':
        textUnit(0x00A0);
        break;
    case '-':
        textUnit(0x00AD);
        break;
    case '_':
        textUnit(0x2011);
        break;
    case '\t':
        textUnit(u'\t');
        break;
    // A backslash at the end of a source line means \par. Of a CR LF pair the CR is taken here,
    // and parse drops the LF.
    case '\r':
    case '\n':
        paragraph();
        break;
    default:
        break;
    }
}

void RtfReader::controlWord(std::string_view word, bool hasParam, int param)
{
    const RtfKeyword *keyword = word.empty() ? nullptr : RtfKeyword::find(word);
    if (m_stack.empty())
        return;
    // No character spans a control word: a lead byte before one stands alone.
    if (m_trailNext)
        endLeadByte();
    // A starred destination that is not known is skipped with its whole group, so its content does
    // not show up as text.
    if (m_starred) {
        m_starred = false;
        if (!keyword || !keyword->isDestination()) {
            m_stack.back().destination = Destination::Skip;
            return;
        }
    }
    if (m_pendingSkip > 0) {
        // A fallback character may also be written as a control word; \bin data goes with it.
        --m_pendingSkip;
        // Without this jump the binary bytes would be parsed as RTF, and a brace among them would
        // upset the group stack.
        if (keyword && keyword->kind == Kw::Bin)
            skipBinary(param);
        return;
    }
    if (!keyword)
        return;

    // These references point into the stack, so nothing in this method may push or pop a group
    // while they are in use.
    Group &group = m_stack.back();
    const bool inPicture = group.destination == Destination::Picture;
    RtfCharProps &chars = group.chars;
    RtfParaProps &para = group.para;
    // \b and \b1 switch on, \b0 switches off.
    const bool on = !hasParam || param != 0;
    auto twips = [&](int low) {
        return std::clamp(param, low, maxTwips);
    };

    switch (keyword->kind) {
    case Kw::Skip:
        group.destination = Destination::Skip;
        break;
    case Kw::FontTable:
        group.destination = Destination::FontTable;
        m_fontNumber = -1;
        break;
    case Kw::ColourTable:
        group.destination = Destination::ColourTable;
        m_colours.beginEntry();
        break;
    case Kw::Bold:
        chars.bold = on;
        break;
    case Kw::Italic:
        chars.italic = on;
        break;
    case Kw::Underline:
        chars.underline = on;
        break;
    case Kw::UnderlineNone:
        chars.underline = false;
        break;
    case Kw::Strike:
        chars.strike = on;
        break;
    case Kw::AssocBold:
        chars.assocBold = on;
        break;
    case Kw::AssocItalic:
        chars.assocItalic = on;
        break;
    case Kw::AssocFont:
        chars.assocFont = std::max(param, 0);
        if (chars.context == RtfCharProps::Context::DoubleByte)
            chars.doubleByteFont = chars.assocFont;
        break;
    case Kw::Single:
        chars.context = RtfCharProps::Context::Single;
        break;
    case Kw::Low:
        chars.context = RtfCharProps::Context::Low;
        break;
    case Kw::DoubleByte:
        chars.context = RtfCharProps::Context::DoubleByte;
        break;
    case Kw::RightToLeft:
        chars.context = RtfCharProps::Context::RightToLeft;
        break;
    case Kw::Plain:
        chars = RtfCharProps();
        break;
    case Kw::Font:
        // In the font table \f opens an entry; elsewhere it selects a font, for double-byte text
        // if that is the current context.
        if (group.destination == Destination::FontTable)
            beginFont(std::max(param, 0));
        else if (chars.context == RtfCharProps::Context::DoubleByte)
            chars.doubleByteFont = std::max(param, 0);
        else
            chars.font = std::max(param, 0);
        break;
    case Kw::FontSize:
        chars.halfPoints = std::clamp(param, 0, maxHalfPoints);
        break;
    case Kw::Colour:
        chars.colour = std::max(param, 0);
        break;
    case Kw::Background:
        chars.background = param > 0 ? param : -1;
        break;
    case Kw::Super:
        chars.vertical = RtfCharProps::Vertical::Superscript;
        break;
    case Kw::Sub:
        chars.vertical = RtfCharProps::Vertical::Subscript;
        break;
    case Kw::NoSuperSub:
        chars.vertical = RtfCharProps::Vertical::Baseline;
        break;
    case Kw::Pard:
        para = RtfParaProps();
        break;
    case Kw::Par:
        // paragraph does not clear this. Left set, it would make a \'0a after \'0d\par count as
        // the second half of a pair and lose a paragraph.
        m_afterCr = false;
        paragraph();
        break;
    case Kw::Line:
        textUnit(u'\u2028');
        break;
    case Kw::Tab:
        textUnit(u'\t');
        break;
    case Kw::Char:
        textUnit(keyword->character);
        break;
    case Kw::AlignLeft:
        para.alignment = RtfParaProps::Alignment::Left;
        break;
    case Kw::AlignCentre:
        para.alignment = RtfParaProps::Alignment::Centre;
        break;
    case Kw::AlignRight:
        para.alignment = RtfParaProps::Alignment::Right;
        break;
    case Kw::AlignJustify:
        para.alignment = RtfParaProps::Alignment::Justified;
        break;
    case Kw::LeftIndent:
        para.leftIndent = twips(0);
        break;
    case Kw::RightIndent:
        para.rightIndent = twips(0);
        break;
    case Kw::FirstIndent:
        // Negative values are kept here, as a hanging indent needs them.
        para.firstIndent = twips(-maxTwips);
        break;
    case Kw::SpaceBefore:
        para.spaceBefore = twips(0);
        break;
    case Kw::SpaceAfter:
        para.spaceAfter = twips(0);
        break;
    case Kw::Unicode:
        unicodeChar(param);
        m_pendingSkip = group.unicodeSkip;
        break;
    case Kw::UnicodeSkip:
        group.unicodeSkip = std::clamp(param, 0, 255);
        break;
    case Kw::Ansi:
        m_fonts.setDocumentCodePage(CodePageDecoder::windowsLatin1);
        break;
    case Kw::Mac:
        m_fonts.setDocumentCodePage(10000);
        break;
    case Kw::Pc:
        m_fonts.setDocumentCodePage(437);
        break;
    case Kw::Pca:
        m_fonts.setDocumentCodePage(850);
        break;
    case Kw::AnsiCodePage:
        // textByte passes bytes below 0x80 on as characters without decoding, which holds just for
        // code pages that agree with ASCII there.
        if (param > 0 && CodePageDecoder::isAsciiCompatible(param))
            m_fonts.setDocumentCodePage(param);
        break;
    case Kw::DefaultFont:
        m_fonts.setDefaultFont(std::max(param, 0));
        break;
    case Kw::Charset:
        // An explicit \cpg wins over the charset in either order: here the charset yields to it,
        // and below it overwrites the charset.
        if (group.destination == Destination::FontTable && m_fontCodePage == 0)
            m_fontCodePage = RtfCharset::codePage(param);
        break;
    case Kw::CodePage:
        if (group.destination == Destination::FontTable && param > 0
            && CodePageDecoder::isAsciiCompatible(param)) {
            m_fontCodePage = param;
        }
        break;
    case Kw::Red:
        m_colours.setRed(param);
        break;
    case Kw::Green:
        m_colours.setGreen(param);
        break;
    case Kw::Blue:
        m_colours.setBlue(param);
        break;
    case Kw::Bin:
        if (inPicture)
            binaryData(param);
        else
            skipBinary(param);
        break;
    case Kw::Hidden:
        group.destination = Destination::Hidden;
        break;
    case Kw::Reveal:
        if (group.destination == Destination::Hidden)
            group.destination = Destination::Text;
        break;
    case Kw::KnownDestination:
        break;
    case Kw::Picture:
        // A picture in hidden text, in a table of fonts or colours, or in another picture is
        // skipped, so m_picture and m_pictureDepth belong to one picture at a time.
        if (group.destination != Destination::Text) {
            group.destination = Destination::Skip;
            break;
        }
        group.destination = Destination::Picture;
        m_picture = RtfPicture();
        m_pictureDepth = m_stack.size();
        break;
    case Kw::PictureFormat:
        if (inPicture)
            m_picture.setFormat(keyword->picture);
        break;
    case Kw::PictureGoalWidth:
        if (inPicture)
            m_picture.setGoalWidth(param);
        break;
    case Kw::PictureGoalHeight:
        if (inPicture)
            m_picture.setGoalHeight(param);
        break;
    case Kw::PictureScaleX:
        if (inPicture)
            m_picture.setScaleX(param);
        break;
    case Kw::PictureScaleY:
        if (inPicture)
            m_picture.setScaleY(param);
        break;
    case Kw::InTable:
        para.inTable = true;
        break;
    case Kw::NestingLevel:
        para.nesting = std::clamp(param, 0, DocumentBuilder::maxTableDepth);
        break;
    case Kw::Cell:
        endCell(1);
        break;
    case Kw::NestedCell:
        endCell(2);
        break;
    case Kw::Row:
        endRow(1);
        break;
    case Kw::NestedRow:
        // \nestrow ends a row at level 2 or deeper, even if the paragraph properties say less.
        endRow(std::max(para.tableLevel(), 2));
        break;
    case Kw::RowDefaults:
        m_rows.beginDefinition(group.nestedRowDefinition ? std::max(m_builder.tableLevel(), 2) : 1);
        break;
    case Kw::RowLeft:
        m_rows.setLeft(twips(-maxTwips));
        break;
    case Kw::CellEdge:
        m_rows.addCellEdge(twips(-maxTwips));
        break;
    case Kw::NestedRowDefinition:
        group.nestedRowDefinition = true;
        break;
    }
}

// Called before text, a picture or a paragraph end goes out. The buffered bytes belong to the old
// position, so they are flushed before the level changes.
void RtfReader::placeContent()
{
    const int level = m_stack.back().para.tableLevel();
    if (level == m_builder.tableLevel() && !m_builder.cellPending())
        return;
    flushBytes();
    m_builder.setTableLevel(level);
}

void RtfReader::endCell(int minimumLevel)
{
    if (m_stack.back().destination != Destination::Text)
        return;
    // A cell end in a paragraph that is in no table: the text before it is out already.
    if (m_stack.back().para.tableLevel() == 0 && m_builder.tableLevel() == 0) {
        textUnit(u'\t');
        return;
    }
    flushBytes();
    // \nestcell in a paragraph at level 1 gives max(1, 2) = 2; \cell in one at level 2 stays at 2.
    m_builder.setTableLevel(std::max(m_stack.back().para.tableLevel(), minimumLevel));
    m_builder.endCell(RtfFormats::blockFormat(m_stack.back().para));
}

void RtfReader::endRow(int level)
{
    if (m_stack.back().destination != Destination::Text)
        return;
    // No table is open at this level, so there is no row to end and the mark just ends a
    // paragraph.
    if (m_builder.tableLevel() < level) {
        paragraph();
        return;
    }
    flushBytes();
    m_builder.endRow(level, m_rows.cellWidths(level));
}

void RtfReader::binaryData(int count)
{
    // Limited to the bytes that are left, as sliced requires a range inside the data.
    const qsizetype length = std::min<qsizetype>(std::max(count, 0), m_data.size() - m_pos);
    m_picture.appendBinary(m_data.sliced(m_pos, length));
    m_pos += length;
}

void RtfReader::finishPicture()
{
    m_pictureDepth = 0;
    const RtfPicture picture = std::exchange(m_picture, RtfPicture());
    // The budget shrinks with every picture shown: two of 4096 by 4096 pixels use it up, and later
    // ones decode to a null image and are left out.
    const QImage image = picture.decode(maxDocumentPixels - m_picturePixels);
    if (image.isNull())
        return;
    m_picturePixels += qint64(image.width()) * image.height();
    const QSizeF size = picture.displaySize(image.size());
    placeContent();
    // placeContent returns without flushing when the position is unchanged, and the text before
    // the picture must go out first.
    flushBytes();
    m_builder.insertPicture(image, size);
}

void RtfReader::unicodeChar(int value)
{
    // Parameters are often written as signed 16-bit numbers: -3913 becomes 61623, which is U+F0B7.
    // Those still negative afterwards end up as U+FFFD.
    if (value < 0)
        value += 0x10000;
    if (value < 0 || value > 0x10FFFF) {
        textUnit(u'\uFFFD');
    } else if (value > 0xFFFF) {
        const auto codePoint = static_cast<char32_t>(value);
        textUnit(QChar::highSurrogate(codePoint));
        textUnit(QChar::lowSurrogate(codePoint));
    } else {
        textUnit(static_cast<char16_t>(value));
    }
}

void RtfReader::textByte(unsigned char byte, bool raw)
{
    // Fallback bytes are dropped before any double-byte tracking, so each byte counts as one
    // character.
    if (m_pendingSkip > 0) {
        --m_pendingSkip;
        return;
    }
    if (m_stack.empty())
        return;
    m_afterCr = false;
    m_starred = false;
    switch (m_stack.back().destination) {
    case Destination::Text:
        if (byte < 0x20) {
            if (byte == '\t')
                textUnit(u'\t');
            return;
        }
        placeContent();
        // A run starts with its first text, not with the control word, so properties that change
        // back before any text cost nothing.
        if (!m_runStarted || m_stack.back().chars != m_runProps)
            beginRun();
        // Once a byte is waiting, ASCII has to queue behind it: it may be a trail byte, and it
        // must not overtake earlier text.
        if (byte < 0x80 && m_bytes.isEmpty())
            m_builder.append(char16_t(byte));
        else
            m_bytes.append(static_cast<char>(byte));
        trackDoubleByte(m_runCodePage, byte, raw);
        break;
    case Destination::FontTable:
        if (m_fontNumber < 0 || m_fontNameEnded)
            return;
        // A semicolon value in the place of a trail byte is part of the name, not its end.
        if (byte == ';' && !m_trailNext)
            m_fontNameEnded = true;
        else if (m_fontNameBytes.size() + m_fontName.size() < maxFontName)
            m_fontNameBytes.append(static_cast<char>(byte));
        trackDoubleByte(fontEntryCodePage(), byte, raw);
        break;
    case Destination::ColourTable:
        if (byte == ';')
            m_colours.endEntry();
        break;
    case Destination::Picture:
        m_picture.appendHex(static_cast<char>(byte));
        break;
    case Destination::Skip:
    case Destination::Hidden:
        break;
    }
}

// The byte after a lead byte completes the pair whatever its value, even if it could be a lead
// byte itself. flushBytes clears the same state.
void RtfReader::trackDoubleByte(int codePage, unsigned char byte, bool raw)
{
    if (m_trailNext) {
        m_trailNext = m_rawTrailNext = false;
    } else if (byte >= 0x80 && CodePageDecoder::isLeadByte(codePage, byte)) {
        m_trailNext = true;
        m_rawTrailNext = raw;
    }
}

void RtfReader::endLeadByte()
{
    m_trailNext = m_rawTrailNext = false;
    // The decoder turns a lead byte without its trail byte into one U+FFFD.
    flushBytes();
    if (m_fontNumber >= 0 && !m_fontNameEnded)
        decodeFontName();
}

// \'0d\'0a ends one paragraph; \'0d\'0d and \'0a\'0d end two. The flag is set after the call so
// that it describes this byte.
void RtfReader::lineEndEscape(unsigned char byte)
{
    if (m_pendingSkip > 0) {
        --m_pendingSkip;
        return;
    }
    // CR LF is one line end.
    const bool secondOfPair = byte == '\n' && m_afterCr;
    m_afterCr = false;
    if (!secondOfPair)
        paragraph();
    m_afterCr = byte == '\r';
}

void RtfReader::textUnit(char16_t unit)
{
    if (m_stack.empty())
        return;
    m_afterCr = false;
    switch (m_stack.back().destination) {
    case Destination::Text:
        placeContent();
        if (!m_runStarted || m_stack.back().chars != m_runProps)
            beginRun();
        // Bytes still waiting come before this unit in the text.
        flushBytes();
        m_builder.append(unit);
        break;
    case Destination::FontTable:
        fontNameUnit(unit);
        break;
    case Destination::ColourTable:
    case Destination::Skip:
    case Destination::Picture:
    case Destination::Hidden:
        break;
    }
}

void RtfReader::paragraph()
{
    if (m_stack.empty() || m_stack.back().destination != Destination::Text)
        return;
    // Even an empty paragraph has to land at its own table level.
    placeContent();
    flushBytes();
    m_builder.endParagraph(RtfFormats::blockFormat(m_stack.back().para));
}

void RtfReader::beginRun()
{
    // The old bytes must be decoded with the old code page and written in the old format, so this
    // precedes the changes below.
    flushBytes();
    // The first text may have the same properties as the initial m_runProps; without this flag its
    // format and code page would not be set.
    m_runStarted = true;
    m_runProps = m_stack.back().chars;
    m_runCodePage = m_fonts.codePageOf(m_runProps);
    m_builder.setCharFormat(m_formats.charFormat(m_runProps));
}

void RtfReader::flushBytes()
{
    m_trailNext = m_rawTrailNext = false;
    if (m_bytes.isEmpty())
        return;
    m_decoded.clear();
    m_decoder.decodeAppend(
        m_runCodePage, {m_bytes.constData(), std::size_t(m_bytes.size())}, m_decoded);
    m_builder.append(m_decoded);
    m_bytes.clear();
}

void RtfReader::beginFont(int number)
{
    // Stores the entry before, for tables that list several fonts in one group: \f0 Arial;\f1
    // Times;
    endFont();
    m_trailNext = m_rawTrailNext = false;
    m_fontNumber = number;
    m_fontCodePage = 0;
    m_fontNameBytes.clear();
    m_fontName.clear();
    m_fontNameEnded = false;
}

void RtfReader::fontNameUnit(char16_t unit)
{
    if (m_fontNumber < 0 || m_fontNameEnded)
        return;
    // Bytes received before the unit go into the name first, which keeps the order.
    decodeFontName();
    if (m_fontName.size() < maxFontName)
        m_fontName.append(QChar(unit));
}

int RtfReader::fontEntryCodePage() const
{
    return m_fontCodePage ? m_fontCodePage : m_fonts.documentCodePage();
}

// Decoding waits until the entry ends, a Unicode unit comes or a lead byte is cut off, so that
// both halves of a character are there and a code page given late still counts.
void RtfReader::decodeFontName()
{
    m_fontName += QStringView(m_decoder.decode(
        fontEntryCodePage(), {m_fontNameBytes.constData(), std::size_t(m_fontNameBytes.size())}));
    m_fontNameBytes.clear();
}

// Does nothing when no entry is open, so beginFont and popGroup can both call it. The code page is
// stored as 0 when the entry named none.
void RtfReader::endFont()
{
    if (m_fontNumber < 0)
        return;
    decodeFontName();
    m_fonts.add(m_fontNumber, {m_fontName.trimmed(), m_fontCodePage});
    m_fontNumber = -1;
    m_fontNameBytes.clear();
    m_fontName.clear();
}

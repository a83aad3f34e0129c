#include "message/RtfReader.h"

#include "engine/HexDigit.h"

#include <QTextDocument>

#include <algorithm>
#include <array>
#include <utility>

namespace {

enum class Kw {
    Skip,
    FontTable,
    ColourTable,
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    Strike,
    AssocBold,
    AssocItalic,
    AssocFont,
    Single,
    Low,
    DoubleByte,
    RightToLeft,
    Plain,
    Font,
    FontSize,
    Colour,
    Background,
    Super,
    Sub,
    NoSuperSub,
    Pard,
    Par,
    Line,
    Tab,
    AlignLeft,
    AlignCentre,
    AlignRight,
    AlignJustify,
    LeftIndent,
    RightIndent,
    FirstIndent,
    SpaceBefore,
    SpaceAfter,
    Unicode,
    UnicodeSkip,
    Ansi,
    Mac,
    Pc,
    Pca,
    AnsiCodePage,
    DefaultFont,
    Charset,
    CodePage,
    Red,
    Green,
    Blue,
    Bin,
    Char, // a character given by its code in the table
    Hidden,
    Reveal,
    KnownDestination,
    Picture,
    PictureFormat, // the format in unit
    PictureGoalWidth,
    PictureGoalHeight,
    PictureScaleX,
    PictureScaleY,
    InTable,
    NestingLevel,
    Cell, // unit: the least table level
    Row,  // unit: 1 for \row, 2 for \nestrow
    RowDefaults,
    RowLeft,
    CellEdge,
    NestedRowDefinition,
};

constexpr char16_t pictureFormat(RtfPicture::Format format)
{
    return static_cast<char16_t>(format);
}

struct Keyword
{
    std::string_view name;
    Kw kind;
    char16_t unit = 0;
};

// Sorted by name for binary search. Destinations whose text is never shown map to Skip.
constexpr std::array keywords{
    Keyword{"ab", Kw::AssocBold},
    Keyword{"af", Kw::AssocFont},
    Keyword{"aftncn", Kw::Skip},
    Keyword{"aftnsep", Kw::Skip},
    Keyword{"aftnsepc", Kw::Skip},
    Keyword{"ai", Kw::AssocItalic},
    Keyword{"annotation", Kw::Skip},
    Keyword{"ansi", Kw::Ansi},
    Keyword{"ansicpg", Kw::AnsiCodePage},
    Keyword{"atnauthor", Kw::Skip},
    Keyword{"atndate", Kw::Skip},
    Keyword{"atnid", Kw::Skip},
    Keyword{"author", Kw::Skip},
    Keyword{"b", Kw::Bold},
    Keyword{"bin", Kw::Bin},
    Keyword{"bkmkend", Kw::Skip},
    Keyword{"bkmkstart", Kw::Skip},
    Keyword{"blue", Kw::Blue},
    Keyword{"bullet", Kw::Char, 0x2022},
    Keyword{"cb", Kw::Background},
    Keyword{"cell", Kw::Cell, 1},
    Keyword{"cellx", Kw::CellEdge},
    Keyword{"cf", Kw::Colour},
    Keyword{"chcbpat", Kw::Background},
    Keyword{"colortbl", Kw::ColourTable},
    Keyword{"comment", Kw::Skip},
    Keyword{"cpg", Kw::CodePage},
    Keyword{"datafield", Kw::Skip},
    Keyword{"datastore", Kw::Skip},
    Keyword{"dbch", Kw::DoubleByte},
    Keyword{"deff", Kw::DefaultFont},
    Keyword{"dibitmap", Kw::PictureFormat, pictureFormat(RtfPicture::Format::Dib)},
    Keyword{"do", Kw::Skip},
    Keyword{"doccomm", Kw::Skip},
    Keyword{"docvar", Kw::Skip},
    Keyword{"emdash", Kw::Char, 0x2014},
    Keyword{"emfblip", Kw::PictureFormat, pictureFormat(RtfPicture::Format::Other)},
    Keyword{"emspace", Kw::Char, 0x2003},
    Keyword{"endash", Kw::Char, 0x2013},
    Keyword{"enspace", Kw::Char, 0x2002},
    Keyword{"f", Kw::Font},
    Keyword{"falt", Kw::Skip},
    Keyword{"fcharset", Kw::Charset},
    Keyword{"fi", Kw::FirstIndent},
    Keyword{"file", Kw::Skip},
    Keyword{"filetbl", Kw::Skip},
    Keyword{"fldinst", Kw::Skip},
    Keyword{"fonttbl", Kw::FontTable},
    Keyword{"footer", Kw::Skip},
    Keyword{"footerf", Kw::Skip},
    Keyword{"footerl", Kw::Skip},
    Keyword{"footerr", Kw::Skip},
    Keyword{"footnote", Kw::Skip},
    Keyword{"fs", Kw::FontSize},
    Keyword{"ftncn", Kw::Skip},
    Keyword{"ftnsep", Kw::Skip},
    Keyword{"ftnsepc", Kw::Skip},
    Keyword{"green", Kw::Green},
    Keyword{"header", Kw::Skip},
    Keyword{"headerf", Kw::Skip},
    Keyword{"headerl", Kw::Skip},
    Keyword{"headerr", Kw::Skip},
    Keyword{"hich", Kw::Single},
    Keyword{"highlight", Kw::Background},
    Keyword{"i", Kw::Italic},
    Keyword{"info", Kw::Skip},
    Keyword{"intbl", Kw::InTable},
    Keyword{"itap", Kw::NestingLevel},
    Keyword{"jpegblip", Kw::PictureFormat, pictureFormat(RtfPicture::Format::Jpeg)},
    Keyword{"keywords", Kw::Skip},
    Keyword{"ldblquote", Kw::Char, 0x201C},
    Keyword{"li", Kw::LeftIndent},
    Keyword{"lin", Kw::LeftIndent},
    Keyword{"line", Kw::Line},
    Keyword{"listoverridetable", Kw::Skip},
    Keyword{"listtable", Kw::Skip},
    Keyword{"loch", Kw::Low},
    Keyword{"lquote", Kw::Char, 0x2018},
    Keyword{"ltrch", Kw::Single},
    Keyword{"ltrmark", Kw::Char, 0x200E},
    Keyword{"mac", Kw::Mac},
    Keyword{"macpict", Kw::PictureFormat, pictureFormat(RtfPicture::Format::Other)},
    Keyword{"nestcell", Kw::Cell, 2},
    Keyword{"nestrow", Kw::Row, 2},
    Keyword{"nesttableprops", Kw::NestedRowDefinition},
    Keyword{"nonesttables", Kw::Skip},
    Keyword{"nonshppict", Kw::Skip},
    Keyword{"nosupersub", Kw::NoSuperSub},
    Keyword{"object", Kw::Hidden},
    Keyword{"operator", Kw::Skip},
    Keyword{"page", Kw::Par},
    Keyword{"par", Kw::Par},
    Keyword{"pard", Kw::Pard},
    Keyword{"pc", Kw::Pc},
    Keyword{"pca", Kw::Pca},
    Keyword{"pgdsctbl", Kw::Skip},
    Keyword{"pichgoal", Kw::PictureGoalHeight},
    Keyword{"picscalex", Kw::PictureScaleX},
    Keyword{"picscaley", Kw::PictureScaleY},
    Keyword{"pict", Kw::Picture},
    Keyword{"picwgoal", Kw::PictureGoalWidth},
    Keyword{"plain", Kw::Plain},
    Keyword{"pmmetafile", Kw::PictureFormat, pictureFormat(RtfPicture::Format::Other)},
    Keyword{"pngblip", Kw::PictureFormat, pictureFormat(RtfPicture::Format::Png)},
    Keyword{"private", Kw::Skip},
    Keyword{"qc", Kw::AlignCentre},
    Keyword{"qd", Kw::AlignJustify},
    Keyword{"qj", Kw::AlignJustify},
    Keyword{"ql", Kw::AlignLeft},
    Keyword{"qmspace", Kw::Char, 0x2005},
    Keyword{"qr", Kw::AlignRight},
    Keyword{"rdblquote", Kw::Char, 0x201D},
    Keyword{"red", Kw::Red},
    Keyword{"result", Kw::Reveal},
    Keyword{"revtbl", Kw::Skip},
    Keyword{"ri", Kw::RightIndent},
    Keyword{"rin", Kw::RightIndent},
    Keyword{"row", Kw::Row, 1},
    Keyword{"rquote", Kw::Char, 0x2019},
    Keyword{"rsidtbl", Kw::Skip},
    Keyword{"rtlch", Kw::RightToLeft},
    Keyword{"rtlmark", Kw::Char, 0x200F},
    Keyword{"sa", Kw::SpaceAfter},
    Keyword{"sb", Kw::SpaceBefore},
    Keyword{"sect", Kw::Par},
    Keyword{"shp", Kw::Skip},
    Keyword{"shppict", Kw::KnownDestination},
    Keyword{"strike", Kw::Strike},
    Keyword{"striked", Kw::Strike},
    Keyword{"stylesheet", Kw::Skip},
    Keyword{"sub", Kw::Sub},
    Keyword{"subject", Kw::Skip},
    Keyword{"super", Kw::Super},
    Keyword{"tab", Kw::Tab},
    Keyword{"tc", Kw::Skip},
    Keyword{"template", Kw::Skip},
    Keyword{"themedata", Kw::Skip},
    Keyword{"title", Kw::Skip},
    Keyword{"trleft", Kw::RowLeft},
    Keyword{"trowd", Kw::RowDefaults},
    Keyword{"txe", Kw::Skip},
    Keyword{"u", Kw::Unicode},
    Keyword{"uc", Kw::UnicodeSkip},
    Keyword{"ud", Kw::Reveal},
    Keyword{"ul", Kw::Underline},
    Keyword{"uld", Kw::Underline},
    Keyword{"uldash", Kw::Underline},
    Keyword{"uldashd", Kw::Underline},
    Keyword{"uldashdd", Kw::Underline},
    Keyword{"uldb", Kw::Underline},
    Keyword{"ulhwave", Kw::Underline},
    Keyword{"ulldash", Kw::Underline},
    Keyword{"ulnone", Kw::UnderlineNone},
    Keyword{"ulth", Kw::Underline},
    Keyword{"ulthd", Kw::Underline},
    Keyword{"ulthdash", Kw::Underline},
    Keyword{"ulthdashd", Kw::Underline},
    Keyword{"ulthdashdd", Kw::Underline},
    Keyword{"ulthldash", Kw::Underline},
    Keyword{"ululdbwave", Kw::Underline},
    Keyword{"ulw", Kw::Underline},
    Keyword{"ulwave", Kw::Underline},
    Keyword{"upr", Kw::Hidden},
    Keyword{"userprops", Kw::Skip},
    Keyword{"wbitmap", Kw::PictureFormat, pictureFormat(RtfPicture::Format::Other)},
    Keyword{"wmetafile", Kw::PictureFormat, pictureFormat(RtfPicture::Format::Other)},
    Keyword{"xe", Kw::Skip},
    Keyword{"xmlnstbl", Kw::Skip},
    Keyword{"zwbo", Kw::Char, 0x200B},
    Keyword{"zwj", Kw::Char, 0x200D},
    Keyword{"zwnj", Kw::Char, 0x200C},
};

static_assert(std::is_sorted(keywords.begin(), keywords.end(), [](const auto &a, const auto &b) {
    return a.name < b.name;
}));

const Keyword *findKeyword(std::string_view name)
{
    const auto it = std::lower_bound(
        keywords.begin(), keywords.end(), name, [](const Keyword &k, std::string_view n) {
            return k.name < n;
        });
    return it != keywords.end() && it->name == name ? &*it : nullptr;
}

// Longer words are not RTF; they are read to their end and ignored.
constexpr qsizetype maxWordLength = 32;
// Large enough for every real parameter (twips of a page, Unicode code points, colour values).
constexpr qint64 maxParam = 0x7FFFFFFF;

constexpr int maxHalfPoints = 3276;
// Twips to the document's pixels at 96 dots per inch.
constexpr double twipsPerPixel = 15.0;
constexpr int maxTwips = 31680; // 22 inches
constexpr qsizetype maxFontName = 256;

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

// The words that may follow \* and keep their meaning; after \* any other word starts a group
// to skip, as readers that do not know a destination must.
bool isDestination(Kw kind)
{
    switch (kind) {
    case Kw::Skip:
    case Kw::FontTable:
    case Kw::ColourTable:
    case Kw::Hidden:
    case Kw::Reveal:
    case Kw::KnownDestination:
    case Kw::Picture:
    case Kw::NestedRowDefinition:
        return true;
    default:
        return false;
    }
}

} // namespace

RtfReader::Error RtfReader::read(QByteArrayView data, QTextDocument &doc)
{
    if (!isRtf(data))
        return Error::NotRtf;
    RtfReader reader(data, doc);
    return reader.parse();
}

bool RtfReader::isRtf(QByteArrayView data)
{
    return data.startsWith(QByteArrayView("{\\rtf"));
}

RtfReader::RtfReader(QByteArrayView data, QTextDocument &doc)
    : m_data(data)
    , m_builder(doc)
{}

RtfReader::Error RtfReader::parse()
{
    const qsizetype size = m_data.size();
    const char *const bytes = m_data.data();
    while (m_pos < size && !m_done) {
        const char c = bytes[m_pos];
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
                    const ControlWord word = scanControlWord();
                    if (word.name == "bin" && word.param >= 0)
                        skipBinary(word.param);
                } else if (m_pos < size) {
                    ++m_pos; // a symbol, including an escaped brace
                }
            } else {
                // A double-byte character is passed whole: its trail byte may look like a brace.
                const int codePage = codePageOf(m_stack.back().chars);
                while (m_pos < size && !isSkippedGroupSyntax(bytes[m_pos])) {
                    const auto byte = static_cast<unsigned char>(bytes[m_pos]);
                    m_pos += byte >= 0x80 && CodePageDecoder::isLeadByte(codePage, byte) ? 2 : 1;
                }
                m_pos = std::min(m_pos, size);
            }
            continue;
        }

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
            if (m_stack.size() >= static_cast<size_t>(maxGroupDepth))
                return Error::TooDeep;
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

    flushBytes();
    m_builder.finish(blockFormat(m_stack.empty() ? ParaProps() : m_stack.back().para));
    return Error::None;
}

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
    if (m_pos + 1 < size && bytes[m_pos] == '-' && isDigit(bytes[m_pos + 1])) {
        negative = true;
        ++m_pos;
    }
    qint64 value = 0;
    while (m_pos < size && isDigit(bytes[m_pos])) {
        word.hasParam = true;
        value = std::min(value * 10 + (bytes[m_pos++] - '0'), maxParam);
    }
    if (m_pos < size && bytes[m_pos] == ' ')
        ++m_pos;
    word.param = static_cast<int>(negative ? -value : value);
    if (length <= maxWordLength)
        word.name = std::string_view(bytes + start, static_cast<size_t>(length));
    return word;
}

void RtfReader::popGroup()
{
    if (m_stack.empty()) {
        m_done = true;
        return;
    }
    const Destination closed = m_stack.back().destination;
    if (closed == Destination::FontTable)
        endFont();
    if (closed == Destination::Picture && m_stack.size() == m_pictureDepth)
        finishPicture();
    if (m_stack.size() == 1) {
        // The document group ends the document; anything after it is not read.
        m_done = true;
        return;
    }
    m_stack.pop_back();
}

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
    const Keyword *keyword = word.empty() ? nullptr : findKeyword(word);
    if (m_stack.empty())
        return;
    // No character spans a control word: a lead byte before one stands alone.
    if (m_trailNext)
        endLeadByte();
    if (m_starred) {
        m_starred = false;
        if (!keyword || !isDestination(keyword->kind)) {
            m_stack.back().destination = Destination::Skip;
            return;
        }
    }
    if (m_pendingSkip > 0) {
        // A fallback character may also be written as a control word; \bin data goes with it.
        --m_pendingSkip;
        if (keyword && keyword->kind == Kw::Bin)
            skipBinary(param);
        return;
    }
    if (!keyword)
        return;

    Group &group = m_stack.back();
    const bool inPicture = group.destination == Destination::Picture;
    CharProps &chars = group.chars;
    ParaProps &para = group.para;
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
        m_colourGiven = false;
        m_red = m_green = m_blue = 0;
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
        chars.assocBold = on ? 1 : 0;
        break;
    case Kw::AssocItalic:
        chars.assocItalic = on ? 1 : 0;
        break;
    case Kw::AssocFont:
        chars.assocFont = std::max(param, 0);
        if (chars.context == Context::DoubleByte)
            chars.doubleByteFont = chars.assocFont;
        break;
    case Kw::Single:
        chars.context = Context::Single;
        break;
    case Kw::Low:
        chars.context = Context::Low;
        break;
    case Kw::DoubleByte:
        chars.context = Context::DoubleByte;
        break;
    case Kw::RightToLeft:
        chars.context = Context::RightToLeft;
        break;
    case Kw::Plain:
        chars = CharProps();
        break;
    case Kw::Font:
        if (group.destination == Destination::FontTable)
            beginFont(std::max(param, 0));
        else if (chars.context == Context::DoubleByte)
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
        chars.vertical = 1;
        break;
    case Kw::Sub:
        chars.vertical = 2;
        break;
    case Kw::NoSuperSub:
        chars.vertical = 0;
        break;
    case Kw::Pard:
        para = ParaProps();
        break;
    case Kw::Par:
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
        textUnit(keyword->unit);
        break;
    case Kw::AlignLeft:
        para.alignment = 0;
        break;
    case Kw::AlignCentre:
        para.alignment = 1;
        break;
    case Kw::AlignRight:
        para.alignment = 2;
        break;
    case Kw::AlignJustify:
        para.alignment = 3;
        break;
    case Kw::LeftIndent:
        para.leftIndent = twips(0);
        break;
    case Kw::RightIndent:
        para.rightIndent = twips(0);
        break;
    case Kw::FirstIndent:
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
        m_documentCodePage = CodePageDecoder::windowsLatin1;
        break;
    case Kw::Mac:
        m_documentCodePage = 10000;
        break;
    case Kw::Pc:
        m_documentCodePage = 437;
        break;
    case Kw::Pca:
        m_documentCodePage = 850;
        break;
    case Kw::AnsiCodePage:
        if (param > 0 && CodePageDecoder::isAsciiCompatible(param))
            m_documentCodePage = param;
        break;
    case Kw::DefaultFont:
        m_defaultFont = std::max(param, 0);
        break;
    case Kw::Charset:
        if (group.destination == Destination::FontTable && m_fontCodePage == 0)
            m_fontCodePage = CodePageDecoder::codePageForCharset(param);
        break;
    case Kw::CodePage:
        if (group.destination == Destination::FontTable && param > 0
            && CodePageDecoder::isAsciiCompatible(param)) {
            m_fontCodePage = param;
        }
        break;
    case Kw::Red:
        m_red = std::clamp(param, 0, 255);
        m_colourGiven = true;
        break;
    case Kw::Green:
        m_green = std::clamp(param, 0, 255);
        m_colourGiven = true;
        break;
    case Kw::Blue:
        m_blue = std::clamp(param, 0, 255);
        m_colourGiven = true;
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
            m_picture.setFormat(static_cast<RtfPicture::Format>(keyword->unit));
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
        endCell(keyword->unit);
        break;
    case Kw::Row:
        endRow(keyword->unit == 1 ? 1 : std::max(tableLevel(para), 2));
        break;
    case Kw::RowDefaults:
        m_rowDefinitionLevel = group.nestedRowDefinition
                                   ? static_cast<size_t>(std::max(m_builder.tableLevel(), 2))
                                   : 1;
        if (m_rows.size() <= m_rowDefinitionLevel)
            m_rows.resize(m_rowDefinitionLevel + 1);
        m_rows[m_rowDefinitionLevel] = RowDefinition();
        break;
    case Kw::RowLeft:
        if (m_rowDefinitionLevel < m_rows.size())
            m_rows[m_rowDefinitionLevel].left = twips(-maxTwips);
        break;
    case Kw::CellEdge:
        if (m_rowDefinitionLevel < m_rows.size()
            && m_rows[m_rowDefinitionLevel].cellEdges.size()
                   < static_cast<size_t>(DocumentBuilder::maxRowCells)) {
            m_rows[m_rowDefinitionLevel].cellEdges.push_back(twips(-maxTwips));
        }
        break;
    case Kw::NestedRowDefinition:
        group.nestedRowDefinition = true;
        break;
    }
}

int RtfReader::tableLevel(const ParaProps &props)
{
    return std::max(props.nesting, props.inTable ? 1 : 0);
}

void RtfReader::placeContent()
{
    const int level = tableLevel(m_stack.back().para);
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
    if (tableLevel(m_stack.back().para) == 0 && m_builder.tableLevel() == 0) {
        textUnit(u'\t');
        return;
    }
    flushBytes();
    m_builder.setTableLevel(std::max(tableLevel(m_stack.back().para), minimumLevel));
    m_builder.endCell(blockFormat(m_stack.back().para));
}

void RtfReader::endRow(int level)
{
    if (m_stack.back().destination != Destination::Text)
        return;
    if (m_builder.tableLevel() < level) {
        paragraph();
        return;
    }
    flushBytes();
    std::vector<qreal> widths;
    if (static_cast<size_t>(level) < m_rows.size()) {
        const RowDefinition &row = m_rows[static_cast<size_t>(level)];
        int left = row.left;
        for (const int edge : row.cellEdges) {
            widths.push_back(std::max(edge - left, 0) / twipsPerPixel);
            left = edge;
        }
    }
    m_builder.endRow(level, widths);
}

void RtfReader::binaryData(int count)
{
    const qsizetype length = std::min<qsizetype>(std::max(count, 0), m_data.size() - m_pos);
    m_picture.appendBinary(m_data.sliced(m_pos, length));
    m_pos += length;
}

void RtfReader::finishPicture()
{
    m_pictureDepth = 0;
    const RtfPicture picture = std::exchange(m_picture, RtfPicture());
    const QImage image = picture.decode(maxDocumentPixels - m_picturePixels);
    if (image.isNull())
        return;
    m_picturePixels += qint64(image.width()) * image.height();
    const QSizeF size = picture.displaySize(image.size());
    placeContent();
    flushBytes();
    m_builder.insertPicture(image, size);
}

void RtfReader::unicodeChar(int value)
{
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
        if (!m_runStarted || m_stack.back().chars != m_runProps)
            beginRun();
        if (byte < 0x80 && m_bytes.isEmpty())
            m_builder.append(char16_t(byte));
        else
            m_bytes.append(static_cast<char>(byte));
        trackDoubleByte(m_runCodePage, byte, raw);
        break;
    case Destination::FontTable:
        if (m_fontNumber < 0 || m_fontNameEnded)
            return;
        if (byte == ';' && !m_trailNext)
            m_fontNameEnded = true;
        else if (m_fontNameBytes.size() + m_fontName.size() < maxFontName)
            m_fontNameBytes.append(static_cast<char>(byte));
        trackDoubleByte(m_fontCodePage ? m_fontCodePage : m_documentCodePage, byte, raw);
        break;
    case Destination::ColourTable:
        if (byte == ';')
            endColour();
        break;
    case Destination::Picture:
        m_picture.appendHex(static_cast<char>(byte));
        break;
    case Destination::Skip:
    case Destination::Hidden:
        break;
    }
}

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
    placeContent();
    flushBytes();
    m_builder.endParagraph(blockFormat(m_stack.back().para));
}

void RtfReader::beginRun()
{
    flushBytes();
    m_runStarted = true;
    m_runProps = m_stack.back().chars;
    m_runCodePage = codePageOf(m_runProps);
    m_builder.setCharFormat(charFormat(m_runProps));
}

void RtfReader::flushBytes()
{
    m_trailNext = m_rawTrailNext = false;
    if (m_bytes.isEmpty())
        return;
    m_decoded.clear();
    m_decoder.decodeAppend(m_runCodePage, m_bytes, m_decoded);
    m_builder.append(m_decoded);
    m_bytes.clear();
}

void RtfReader::beginFont(int number)
{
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
    decodeFontName();
    if (m_fontName.size() < maxFontName)
        m_fontName.append(QChar(unit));
}

void RtfReader::decodeFontName()
{
    const int codePage = m_fontCodePage ? m_fontCodePage : m_documentCodePage;
    m_decoder.decodeAppend(codePage, m_fontNameBytes, m_fontName);
    m_fontNameBytes.clear();
}

void RtfReader::endFont()
{
    if (m_fontNumber < 0)
        return;
    decodeFontName();
    Font &font = m_fonts[m_fontNumber];
    font.name = m_fontName.trimmed();
    font.codePage = m_fontCodePage;
    m_fontNumber = -1;
    m_fontNameBytes.clear();
    m_fontName.clear();
}

void RtfReader::endColour()
{
    m_colours.push_back(m_colourGiven ? QColor(m_red, m_green, m_blue) : QColor());
    m_colourGiven = false;
    m_red = m_green = m_blue = 0;
}

int RtfReader::effectiveFont(const CharProps &props) const
{
    if (props.context == Context::DoubleByte && props.doubleByteFont >= 0)
        return props.doubleByteFont;
    if (isAssociated(props.context) && props.assocFont >= 0)
        return props.assocFont;
    return props.font >= 0 ? props.font : m_defaultFont;
}

bool RtfReader::isAssociated(Context context)
{
    return context == Context::DoubleByte || context == Context::RightToLeft;
}

int RtfReader::codePageOf(const CharProps &props) const
{
    if (props.context == Context::Low && props.doubleByteFont >= 0) {
        CharProps doubleByte = props;
        doubleByte.context = Context::DoubleByte;
        if (const int codePage = codePageOf(doubleByte); CodePageDecoder::isDoubleByte(codePage))
            return codePage;
    }
    const auto found = m_fonts.find(effectiveFont(props));
    if (found != m_fonts.end() && found->second.codePage != 0)
        return found->second.codePage;
    return m_documentCodePage;
}

QTextCharFormat RtfReader::charFormat(const CharProps &props) const
{
    const bool associated = isAssociated(props.context);
    const bool bold = associated && props.assocBold >= 0 ? props.assocBold != 0 : props.bold;
    const bool italic
        = associated && props.assocItalic >= 0 ? props.assocItalic != 0 : props.italic;
    QTextCharFormat format;
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(italic);
    format.setFontUnderline(props.underline);
    format.setFontStrikeOut(props.strike);
    const auto font = m_fonts.find(effectiveFont(props));
    if (font != m_fonts.end() && !font->second.name.isEmpty())
        format.setFontFamilies(QStringList{font->second.name});
    if (props.halfPoints > 0)
        format.setFontPointSize(props.halfPoints / 2.0);
    auto colour = [this](int index) {
        const auto i = static_cast<size_t>(index);
        return index >= 0 && i < m_colours.size() ? m_colours[i] : QColor();
    };
    if (const QColor c = colour(props.colour); c.isValid())
        format.setForeground(c);
    if (const QColor c = colour(props.background); c.isValid())
        format.setBackground(c);
    if (props.vertical == 1)
        format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (props.vertical == 2)
        format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    return format;
}

QTextBlockFormat RtfReader::blockFormat(const ParaProps &props)
{
    QTextBlockFormat format;
    switch (props.alignment) {
    case 1:
        format.setAlignment(Qt::AlignHCenter);
        break;
    case 2:
        format.setAlignment(Qt::AlignRight);
        break;
    case 3:
        format.setAlignment(Qt::AlignJustify);
        break;
    default:
        format.setAlignment(Qt::AlignLeft);
        break;
    }
    if (props.leftIndent)
        format.setLeftMargin(props.leftIndent / twipsPerPixel);
    if (props.rightIndent)
        format.setRightMargin(props.rightIndent / twipsPerPixel);
    if (props.firstIndent)
        format.setTextIndent(props.firstIndent / twipsPerPixel);
    if (props.spaceBefore)
        format.setTopMargin(props.spaceBefore / twipsPerPixel);
    if (props.spaceAfter)
        format.setBottomMargin(props.spaceAfter / twipsPerPixel);
    return format;
}

/*
 * Holds the table of known RTF control words and looks words up in it. An entry pairs a name with
 * a kind, and the kind says what the word does, so words with the same effect share one: page and
 * sect end a paragraph as par does, and the many underline styles all become a plain underline.
 * Entries for characters and picture formats carry that value as well. The table is built at
 * compile time and must stay sorted, since find() searches it by halves; isDestination() then
 * judges the entry found by its kind alone.
 */
#include "message/RtfKeyword.h"

#include <algorithm>
#include <array>

namespace {

using Kind = RtfKeyword::Kind;

// Makes the entry of a word that stands for a character: emdash carries 0x2014. The field holds a
// single UTF-16 unit, so a character above 0xFFFF, which needs two, cannot be entered this way.
constexpr RtfKeyword character(std::string_view name, char16_t unit)
{
    return RtfKeyword{name, Kind::Char, unit};
}

// Makes the entry of a word that tells the format of picture data. The 0 fills the character
// field, which comes before the picture field in the struct; the values must follow the order of
// the fields. Several words, such as emfblip and wmetafile, share the format Other.
constexpr RtfKeyword picture(std::string_view name, RtfPicture::Format format)
{
    return RtfKeyword{name, Kind::PictureFormat, 0, format};
}

// Sorted by name for binary search. Destinations whose text is never shown map to Skip.
constexpr std::array keywords{
    RtfKeyword{"ab", Kind::AssocBold},
    RtfKeyword{"af", Kind::AssocFont},
    RtfKeyword{"aftncn", Kind::Skip},
    RtfKeyword{"aftnsep", Kind::Skip},
    RtfKeyword{"aftnsepc", Kind::Skip},
    RtfKeyword{"ai", Kind::AssocItalic},
    RtfKeyword{"annotation", Kind::Skip},
    RtfKeyword{"ansi", Kind::Ansi},
    RtfKeyword{"ansicpg", Kind::AnsiCodePage},
    RtfKeyword{"atnauthor", Kind::Skip},
    RtfKeyword{"atndate", Kind::Skip},
    RtfKeyword{"atnid", Kind::Skip},
    RtfKeyword{"author", Kind::Skip},
    RtfKeyword{"b", Kind::Bold},
    RtfKeyword{"bin", Kind::Bin},
    RtfKeyword{"bkmkend", Kind::Skip},
    RtfKeyword{"bkmkstart", Kind::Skip},
    RtfKeyword{"blue", Kind::Blue},
    character("bullet", 0x2022),
    RtfKeyword{"cb", Kind::Background},
    RtfKeyword{"cell", Kind::Cell},
    RtfKeyword{"cellx", Kind::CellEdge},
    RtfKeyword{"cf", Kind::Colour},
    RtfKeyword{"chcbpat", Kind::Background},
    RtfKeyword{"colortbl", Kind::ColourTable},
    RtfKeyword{"comment", Kind::Skip},
    RtfKeyword{"cpg", Kind::CodePage},
    RtfKeyword{"datafield", Kind::Skip},
    RtfKeyword{"datastore", Kind::Skip},
    RtfKeyword{"dbch", Kind::DoubleByte},
    RtfKeyword{"deff", Kind::DefaultFont},
    picture("dibitmap", RtfPicture::Format::Dib),
    RtfKeyword{"do", Kind::Skip},
    RtfKeyword{"doccomm", Kind::Skip},
    RtfKeyword{"docvar", Kind::Skip},
    character("emdash", 0x2014),
    picture("emfblip", RtfPicture::Format::Other),
    character("emspace", 0x2003),
    character("endash", 0x2013),
    character("enspace", 0x2002),
    RtfKeyword{"f", Kind::Font},
    RtfKeyword{"falt", Kind::Skip},
    RtfKeyword{"fcharset", Kind::Charset},
    RtfKeyword{"fi", Kind::FirstIndent},
    RtfKeyword{"file", Kind::Skip},
    RtfKeyword{"filetbl", Kind::Skip},
    RtfKeyword{"fldinst", Kind::Skip},
    RtfKeyword{"fonttbl", Kind::FontTable},
    RtfKeyword{"footer", Kind::Skip},
    RtfKeyword{"footerf", Kind::Skip},
    RtfKeyword{"footerl", Kind::Skip},
    RtfKeyword{"footerr", Kind::Skip},
    RtfKeyword{"footnote", Kind::Skip},
    RtfKeyword{"fs", Kind::FontSize},
    RtfKeyword{"ftncn", Kind::Skip},
    RtfKeyword{"ftnsep", Kind::Skip},
    RtfKeyword{"ftnsepc", Kind::Skip},
    RtfKeyword{"green", Kind::Green},
    RtfKeyword{"header", Kind::Skip},
    RtfKeyword{"headerf", Kind::Skip},
    RtfKeyword{"headerl", Kind::Skip},
    RtfKeyword{"headerr", Kind::Skip},
    RtfKeyword{"hich", Kind::Single},
    RtfKeyword{"highlight", Kind::Background},
    RtfKeyword{"i", Kind::Italic},
    RtfKeyword{"info", Kind::Skip},
    RtfKeyword{"intbl", Kind::InTable},
    RtfKeyword{"itap", Kind::NestingLevel},
    picture("jpegblip", RtfPicture::Format::Jpeg),
    RtfKeyword{"keywords", Kind::Skip},
    character("ldblquote", 0x201C),
    RtfKeyword{"li", Kind::LeftIndent},
    RtfKeyword{"lin", Kind::LeftIndent},
    RtfKeyword{"line", Kind::Line},
    RtfKeyword{"listoverridetable", Kind::Skip},
    RtfKeyword{"listtable", Kind::Skip},
    RtfKeyword{"loch", Kind::Low},
    character("lquote", 0x2018),
    RtfKeyword{"ltrch", Kind::Single},
    character("ltrmark", 0x200E),
    RtfKeyword{"mac", Kind::Mac},
    picture("macpict", RtfPicture::Format::Other),
    RtfKeyword{"nestcell", Kind::NestedCell},
    RtfKeyword{"nestrow", Kind::NestedRow},
    RtfKeyword{"nesttableprops", Kind::NestedRowDefinition},
    RtfKeyword{"nonesttables", Kind::Skip},
    RtfKeyword{"nonshppict", Kind::Skip},
    RtfKeyword{"nosupersub", Kind::NoSuperSub},
    RtfKeyword{"object", Kind::Hidden},
    RtfKeyword{"operator", Kind::Skip},
    RtfKeyword{"page", Kind::Par},
    RtfKeyword{"par", Kind::Par},
    RtfKeyword{"pard", Kind::Pard},
    RtfKeyword{"pc", Kind::Pc},
    RtfKeyword{"pca", Kind::Pca},
    RtfKeyword{"pgdsctbl", Kind::Skip},
    RtfKeyword{"pichgoal", Kind::PictureGoalHeight},
    RtfKeyword{"picscalex", Kind::PictureScaleX},
    RtfKeyword{"picscaley", Kind::PictureScaleY},
    RtfKeyword{"pict", Kind::Picture},
    RtfKeyword{"picwgoal", Kind::PictureGoalWidth},
    RtfKeyword{"plain", Kind::Plain},
    picture("pmmetafile", RtfPicture::Format::Other),
    picture("pngblip", RtfPicture::Format::Png),
    RtfKeyword{"private", Kind::Skip},
    RtfKeyword{"qc", Kind::AlignCentre},
    RtfKeyword{"qd", Kind::AlignJustify},
    RtfKeyword{"qj", Kind::AlignJustify},
    RtfKeyword{"ql", Kind::AlignLeft},
    character("qmspace", 0x2005),
    RtfKeyword{"qr", Kind::AlignRight},
    character("rdblquote", 0x201D),
    RtfKeyword{"red", Kind::Red},
    RtfKeyword{"result", Kind::Reveal},
    RtfKeyword{"revtbl", Kind::Skip},
    RtfKeyword{"ri", Kind::RightIndent},
    RtfKeyword{"rin", Kind::RightIndent},
    RtfKeyword{"row", Kind::Row},
    character("rquote", 0x2019),
    RtfKeyword{"rsidtbl", Kind::Skip},
    RtfKeyword{"rtlch", Kind::RightToLeft},
    character("rtlmark", 0x200F),
    RtfKeyword{"sa", Kind::SpaceAfter},
    RtfKeyword{"sb", Kind::SpaceBefore},
    RtfKeyword{"sect", Kind::Par},
    RtfKeyword{"shp", Kind::Skip},
    RtfKeyword{"shppict", Kind::KnownDestination},
    RtfKeyword{"strike", Kind::Strike},
    RtfKeyword{"striked", Kind::Strike},
    RtfKeyword{"stylesheet", Kind::Skip},
    RtfKeyword{"sub", Kind::Sub},
    RtfKeyword{"subject", Kind::Skip},
    RtfKeyword{"super", Kind::Super},
    RtfKeyword{"tab", Kind::Tab},
    RtfKeyword{"tc", Kind::Skip},
    RtfKeyword{"template", Kind::Skip},
    RtfKeyword{"themedata", Kind::Skip},
    RtfKeyword{"title", Kind::Skip},
    RtfKeyword{"trleft", Kind::RowLeft},
    RtfKeyword{"trowd", Kind::RowDefaults},
    RtfKeyword{"txe", Kind::Skip},
    RtfKeyword{"u", Kind::Unicode},
    RtfKeyword{"uc", Kind::UnicodeSkip},
    RtfKeyword{"ud", Kind::Reveal},
    RtfKeyword{"ul", Kind::Underline},
    RtfKeyword{"uld", Kind::Underline},
    RtfKeyword{"uldash", Kind::Underline},
    RtfKeyword{"uldashd", Kind::Underline},
    RtfKeyword{"uldashdd", Kind::Underline},
    RtfKeyword{"uldb", Kind::Underline},
    RtfKeyword{"ulhwave", Kind::Underline},
    RtfKeyword{"ulldash", Kind::Underline},
    RtfKeyword{"ulnone", Kind::UnderlineNone},
    RtfKeyword{"ulth", Kind::Underline},
    RtfKeyword{"ulthd", Kind::Underline},
    RtfKeyword{"ulthdash", Kind::Underline},
    RtfKeyword{"ulthdashd", Kind::Underline},
    RtfKeyword{"ulthdashdd", Kind::Underline},
    RtfKeyword{"ulthldash", Kind::Underline},
    RtfKeyword{"ululdbwave", Kind::Underline},
    RtfKeyword{"ulw", Kind::Underline},
    RtfKeyword{"ulwave", Kind::Underline},
    RtfKeyword{"upr", Kind::Hidden},
    RtfKeyword{"userprops", Kind::Skip},
    picture("wbitmap", RtfPicture::Format::Other),
    picture("wmetafile", RtfPicture::Format::Other),
    RtfKeyword{"xe", Kind::Skip},
    RtfKeyword{"xmlnstbl", Kind::Skip},
    character("zwbo", 0x200B),
    character("zwj", 0x200D),
    character("zwnj", 0x200C),
};

// Stops the build when an entry is out of order, as the binary search could then miss words that
// are in the table. A name comes before longer names that begin with it: li, lin, line. Two
// entries of the same name would pass this check, and find() would return the first, so look for
// the name before adding one.
static_assert(std::is_sorted(keywords.begin(), keywords.end(), [](const auto &a, const auto &b) {
    return a.name < b.name;
}));

} // namespace

// The match is exact and minds case, and the name comes without its backslash and number: fs, not
// \fs24. An empty name gives null. The pointer leads into the constant table, so it stays valid
// for the whole run and is not to be deleted.
const RtfKeyword *RtfKeyword::find(std::string_view name)
{
    const auto it = std::lower_bound(
        keywords.begin(), keywords.end(), name, [](const RtfKeyword &k, std::string_view n) {
            // Compares an entry with a bare name, so no RtfKeyword has to be made for the search.
            return k.name < n;
        });
    // The search yields the place where the name would stand, even when it is absent: "bol" lands
    // on bullet, so the names must be compared. A name after zwnj, the last entry, lands on the
    // end, which must be ruled out before it is read.
    return it != keywords.end() && it->name == name ? &*it : nullptr;
}

// The kinds are listed by hand. A new kind that starts a destination must be added here, or its
// group is skipped whenever the word follows \*.
bool RtfKeyword::isDestination() const
{
    switch (kind) {
    case Kind::Skip:
    case Kind::FontTable:
    case Kind::ColourTable:
    case Kind::Hidden:
    // The words result and ud have this kind. ud is written after \* inside an upr group, which is
    // itself Hidden, so without this case the Unicode text there would be lost.
    case Kind::Reveal:
    // Only shppict has this kind. It is written after \* too, and without this case its group
    // would be skipped along with the picture inside.
    case Kind::KnownDestination:
    case Kind::Picture:
    case Kind::NestedRowDefinition:
        return true;
    // Formatting and character words end up here: \* before b makes a group to skip, not bold
    // text.
    default:
        return false;
    }
}

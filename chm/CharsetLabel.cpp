/*
 * Turns a declared label into a code page in three steps: blanks are cut from both ends and ASCII
 * letters lowered, the result is looked up in a table of exact names, and a label not found there
 * is tried as a prefix followed by a Windows number. The first match wins, and 0 stands for no
 * match. No state is kept between calls.
 */
#include "chm/CharsetLabel.h"

#include "text/AsciiCase.h"
#include "text/CodePageDecoder.h"

#include <charconv>
#include <string>

int CharsetLabel::codePage(std::string_view label)
{
    struct Alias
    {
        // Has to be in lower case, because the label is lowered before the comparison and a
        // capital here would never match.
        std::string_view name;
        int codePage;
    };
    // The labels browsers accept for the encodings decoded here; ISO-8859-1 and ASCII pages are
    // read as Windows-1252, as browsers do.
    static constexpr Alias aliases[] = {
        {"utf-8", CodePageDecoder::utf8},
        {"utf8", CodePageDecoder::utf8},
        {"unicode-1-1-utf-8", CodePageDecoder::utf8},
        {"utf-16le", CodePageDecoder::utf16LE},
        {"utf-16", CodePageDecoder::utf16LE},
        {"utf-16be", CodePageDecoder::utf16BE},
        {"shift_jis", 932},
        {"shift-jis", 932},
        {"sjis", 932},
        {"x-sjis", 932},
        {"ms_kanji", 932},
        {"csshiftjis", 932},
        {"windows-31j", 932},
        {"cp932", 932},
        {"ms932", 932},
        {"gbk", 936},
        {"gb2312", 936},
        {"gb_2312", 936},
        {"gb_2312-80", 936},
        {"csgb2312", 936},
        {"x-gbk", 936},
        {"chinese", 936},
        {"cp936", 936},
        {"windows-936", 936},
        {"gb18030", 54936},
        {"big5", 950},
        {"big5-hkscs", 950},
        {"cn-big5", 950},
        {"csbig5", 950},
        {"x-x-big5", 950},
        {"cp950", 950},
        {"euc-kr", 949},
        {"ks_c_5601-1987", 949},
        {"ks_c_5601-1989", 949},
        {"ksc5601", 949},
        {"ksc_5601", 949},
        {"korean", 949},
        {"windows-949", 949},
        {"cp949", 949},
        {"euc-jp", 51932},
        {"x-euc-jp", 51932},
        {"iso-8859-1", 1252},
        {"iso8859-1", 1252},
        {"latin1", 1252},
        {"l1", 1252},
        {"us-ascii", 1252},
        {"ascii", 1252},
        {"iso-8859-2", 28592},
        {"iso-8859-3", 28593},
        {"iso-8859-4", 28594},
        {"iso-8859-5", 28595},
        {"iso-8859-6", 28596},
        {"iso-8859-7", 28597},
        {"iso-8859-8", 28598},
        {"iso-8859-9", 1254},
        {"iso-8859-13", 28603},
        {"iso-8859-15", 28605},
        {"koi8-r", 20866},
        {"koi8-u", 21866},
        {"ibm866", 866},
        {"cp866", 866},
        {"tis-620", 874},
        {"iso-8859-11", 874},
        {"windows-874", 874},
        {"macintosh", 10000},
        {"x-mac-roman", 10000},
    };
    const std::size_t begin = label.find_first_not_of(" \t\n\v\f\r");
    // An empty or all-blank label ends here, so the search for the last non-blank character below
    // always finds one.
    if (begin == std::string_view::npos)
        return 0;
    // The length is the last non-blank index plus one, less begin: " utf-8 " has begin 1 and last
    // index 5, which gives 5 characters.
    label = label.substr(begin, label.find_last_not_of(" \t\n\v\f\r") + 1 - begin);
    const std::string lower = lowerAscii(label);
    for (const Alias &alias : aliases) {
        if (lower == alias.name)
            return alias.codePage;
    }
    // windows-1250 ... windows-1258, also written cp1250 or x-cp1250.
    for (const std::string_view prefix : {"windows-", "cp", "x-cp"}) {
        if (!lower.starts_with(prefix))
            continue;
        const char *const digits = lower.data() + prefix.size();
        const char *const end = lower.data() + lower.size();
        int number = 0;
        const auto [stop, error] = std::from_chars(digits, end, number);
        // The number has to reach the end of the label and lie in the range: "cp1251" gives 1251,
        // while "cp1251x" stops early, "windows-" has no digits and "cp437" is out of range, so
        // all three fall through to 0.
        if (error == std::errc() && stop == end && number >= 1250 && number <= 1258)
            return number;
    }
    return 0;
}

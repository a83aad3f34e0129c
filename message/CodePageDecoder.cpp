/*
 * Turns bytes in a legacy code page, UTF-8 or UTF-16 into UTF-16 text at the end of a QString.
 * UTF-16 and Windows-1252 are unpacked by hand, plain ASCII is copied, and the rest goes through
 * iconv converters that are opened on first use, kept in m_converters and closed by the
 * destructor. Calls share these converters and their shift state, so each conversion resets its
 * converter first, and one object cannot decode on two threads at once. The other functions find a
 * code page number from a byte order mark, charset number, locale or label, or tell how a page
 * forms its characters.
 */
#include "message/CodePageDecoder.h"

#include <QSysInfo>

#include <cstring>

#include <cerrno>
#include <iconv.h>

namespace {

constexpr char16_t replacementChar = 0xFFFD;

// iconv names of the code pages we decode; every one of them keeps ASCII bytes as ASCII, which the
// RTF reader relies on when it passes plain ASCII through without decoding.
const char *iconvName(int codePage)
{
    // A page added here must keep ASCII bytes as they are, since decodeAppend copies all-ASCII
    // input without asking iconv. A null result makes decodeAppend fall back to the Windows-1252
    // table.
    switch (codePage) {
    case 437:
        return "CP437";
    case 850:
        return "CP850";
    case 852:
        return "CP852";
    case 866:
        return "CP866";
    case 874:
        return "CP874";
    case 932:
        return "CP932";
    case 936:
        return "CP936";
    case 949:
        return "CP949";
    case 950:
        return "CP950";
    case 1250:
        return "CP1250";
    case 1251:
        return "CP1251";
    case 1253:
        return "CP1253";
    case 1254:
        return "CP1254";
    case 1255:
        return "CP1255";
    case 1256:
        return "CP1256";
    case 1257:
        return "CP1257";
    case 1258:
        return "CP1258";
    case 1361:
        return "JOHAB";
    case 10000:
        return "MACINTOSH";
    case 20866:
        return "KOI8-R";
    case 21866:
        return "KOI8-U";
    case 28591:
        return "ISO-8859-1";
    case 28592:
        return "ISO-8859-2";
    case 28593:
        return "ISO-8859-3";
    case 28594:
        return "ISO-8859-4";
    case 28595:
        return "ISO-8859-5";
    case 28596:
        return "ISO-8859-6";
    case 28597:
        return "ISO-8859-7";
    case 28598:
        return "ISO-8859-8";
    case 28599:
        return "ISO-8859-9";
    case 28603:
        return "ISO-8859-13";
    case 28605:
        return "ISO-8859-15";
    case 51932:
        return "EUC-JP";
    case 51949:
        return "EUC-KR";
    case 54936:
        return "GB18030";
    case 65001:
        return "UTF-8";
    default:
        return nullptr;
    }
}

// Windows-1252 maps the five bytes it leaves undefined to the C1 controls of the same value.
constexpr char16_t windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool isAscii(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

} // namespace

CodePageDecoder::~CodePageDecoder()
{
    // A null entry records a page for which no converter could be had, so there is nothing to
    // close.
    for (const auto &[codePage, handle] : m_converters) {
        if (handle)
            iconv_close(static_cast<iconv_t>(handle));
    }
}

QString CodePageDecoder::decode(int codePage, QByteArrayView bytes)
{
    // The success flag of decodeAppend is dropped here, so the caller does not learn whether bytes
    // were malformed.
    QString out;
    decodeAppend(codePage, bytes, out);
    return out;
}

bool CodePageDecoder::decodeAppend(int codePage,
                                   QByteArrayView bytes,
                                   QString &out,
                                   OnError onError)
{
    if (bytes.isEmpty())
        return true;
    // UTF-16 has to be handled before the ASCII test: the bytes 41 00 are both below 0x80 and
    // would come out as two characters instead of one "A".
    if (codePage == utf16LE || codePage == utf16BE) {
        appendUtf16(bytes, codePage == utf16LE, out);
        return true;
    }
    if (isAscii(bytes)) {
        out.append(QLatin1StringView(bytes.data(), bytes.size()));
        return true;
    }
    // A page that iconv does not offer takes the same way as Windows-1252. That table has a value
    // for every byte, so this way cannot fail and returns true.
    void *const handle = codePage == windowsLatin1 ? nullptr : converter(codePage);
    if (!handle) {
        appendWindows1252(bytes, out);
        return true;
    }
    const auto cd = static_cast<iconv_t>(handle);
    // An earlier call may have stopped in the middle of the input and left shift state in the
    // shared converter; this puts it back to its initial state.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);

    const qsizetype start = out.size();
    // Two UTF-16 units per byte are enough for every code page here; the buffer grows if not.
    qsizetype capacity = 2 * bytes.size() + 8;
    // The text is made longer than needed so that iconv can write straight into it, and is cut to
    // its real length at the end.
    out.resize(start + capacity);
    // iconv takes a non-const input pointer but never writes through it.
    char *in = const_cast<char *>(bytes.data());
    size_t inLeft = static_cast<size_t>(bytes.size());
    qsizetype written = 0; // in bytes
    char *outPtr = nullptr;
    size_t outLeft = 0;
    bool clean = true;
    // Sets the output pointer and the room left from the bytes written so far. Capacity counts
    // UTF-16 units but iconv counts bytes: 3 input bytes give 14 units, so 28 bytes of room.
    auto place = [&] {
        outPtr = reinterpret_cast<char *>(out.data() + start) + written;
        outLeft = static_cast<size_t>(capacity) * sizeof(char16_t) - static_cast<size_t>(written);
    };
    auto grow = [&] {
        // The position must be saved as an offset before the resize, because the resize may move
        // the buffer and leave outPtr dangling.
        written = outPtr - reinterpret_cast<char *>(out.data() + start);
        capacity *= 2;
        out.resize(start + capacity);
        place();
    };
    place();
    while (inLeft > 0) {
        // Any result but -1 means that the whole input has been converted.
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1))
            break;
        // On a full buffer iconv has already moved both pointers past what it converted, so the
        // next round goes on from there and repeats nothing.
        if (errno == E2BIG) {
            grow();
            continue;
        }
        clean = false;
        // With Stop, the text decoded before the bad bytes stays in out, and false tells the
        // caller that the rest is absent.
        if (onError == OnError::Stop)
            break;
        if (outLeft < sizeof(char16_t))
            grow();
        // Copied in the machine's own byte order, the same order that converter() asks iconv to
        // write.
        const char16_t replacement = replacementChar;
        memcpy(outPtr, &replacement, sizeof replacement);
        outPtr += sizeof replacement;
        outLeft -= sizeof replacement;
        // iconv leaves the input pointer at the start of the bad sequence. In UTF-8 the bytes 41
        // FF 42 thus give "A", U+FFFD and "B".
        if (errno == EILSEQ) {
            // One undefined byte; the next one may start a valid character again.
            ++in;
            --inLeft;
            // Shift state from before the bad byte must not affect what follows it.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        } else {
            // A character cut off at the end (EINVAL), or an error iconv does not document.
            inLeft = 0;
        }
    }
    // Emits what a stateful code page (Vietnamese) still holds back.
    while (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1)
           && errno == E2BIG) {
        grow();
    }
    // Reached after Stop as well; the unused tail of the buffer is cut off and the caller's
    // earlier text before start is kept.
    written = outPtr - reinterpret_cast<char *>(out.data() + start);
    out.resize(start + written / static_cast<qsizetype>(sizeof(char16_t)));
    return clean;
}

CodePageDecoder::ByteOrderMark CodePageDecoder::byteOrderMark(QByteArrayView data)
{
    // The second value is the length of the mark in bytes. The mark is only recognised here; the
    // data still contains it.
    if (data.startsWith("\xFF\xFE"))
        return {utf16LE, 2};
    if (data.startsWith("\xFE\xFF"))
        return {utf16BE, 2};
    if (data.startsWith("\xEF\xBB\xBF"))
        return {utf8, 3};
    return {};
}

bool CodePageDecoder::isAsciiCompatible(int codePage)
{
    // UTF-16 stores even an ASCII character in two bytes, so its bytes cannot be read one by one
    // as ASCII.
    return codePage != utf16LE && codePage != utf16BE;
}

bool CodePageDecoder::isDoubleByte(int codePage)
{
    // These are the same five pages for which isLeadByte knows ranges, and the two lists must stay
    // in step. False does not mean one byte per character: 51932, 51949, 54936 and 65001 also have
    // longer characters.
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950
           || codePage == 1361;
}

bool CodePageDecoder::isLeadByte(int codePage, unsigned char byte)
{
    switch (codePage) {
    case 932:
        // The gap from 0xA0 to 0xDF holds the single-byte half-width katakana: 0xB1 is a whole
        // character, while 0x82 starts a pair such as 82 A0.
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:
    case 949:
    case 950:
        return byte >= 0x81 && byte <= 0xFE;
    case 1361:
        // 0xD4 to 0xD7 and 0xDF lie between the ranges and start no pair.
        return (byte >= 0x84 && byte <= 0xD3) || (byte >= 0xD8 && byte <= 0xDE)
               || (byte >= 0xE0 && byte <= 0xF9);
    default:
        return false;
    }
}

void *CodePageDecoder::converter(int codePage)
{
    const auto found = m_converters.find(codePage);
    // A stored null is returned too, so a page that failed once is not tried again.
    if (found != m_converters.end())
        return found->second;
    void *handle = nullptr;
    if (const char *name = iconvName(codePage)) {
        // The byte order is named because plain "UTF-16" lets iconv choose it and write a byte
        // order mark; the machine's own order fits the units of a QString.
        const char *target
            = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";
        const iconv_t cd = iconv_open(target, name);
        // iconv_open reports failure as -1, not as null, so it is turned into the null that
        // decodeAppend and the destructor test for.
        if (cd != reinterpret_cast<iconv_t>(-1))
            handle = cd;
    }
    m_converters.emplace(codePage, handle);
    return handle;
}

void CodePageDecoder::appendUtf16(QByteArrayView bytes, bool littleEndian, QString &out)
{
    // Units are put together from single bytes, so the result does not depend on the machine's
    // byte order: 42 30 read as little-endian gives U+3042. Surrogates are copied without a check
    // for pairs.
    const qsizetype units = bytes.size() / 2;
    const qsizetype start = out.size();
    out.resize(start + units);
    char16_t *dst = reinterpret_cast<char16_t *>(out.data() + start);
    const auto *src = reinterpret_cast<const unsigned char *>(bytes.data());
    for (qsizetype i = 0; i < units; ++i, src += 2) {
        *dst++ = littleEndian ? char16_t(src[0] | src[1] << 8) : char16_t(src[0] << 8 | src[1]);
    }
    // A last odd byte is half a unit: three bytes give one unit and one U+FFFD.
    if (bytes.size() % 2)
        out.append(QChar(replacementChar));
}

void CodePageDecoder::appendWindows1252(QByteArrayView bytes, QString &out)
{
    // Each byte becomes exactly one unit, so the final size is known beforehand. Outside 0x80 to
    // 0x9F the byte value is the Unicode value: 0xE9 stays U+00E9, while 0x80 becomes U+20AC by
    // the table.
    const qsizetype start = out.size();
    out.resize(start + bytes.size());
    char16_t *dst = reinterpret_cast<char16_t *>(out.data() + start);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *dst++ = b >= 0x80 && b < 0xA0 ? windows1252High[b - 0x80] : char16_t(b);
    }
}

int CodePageDecoder::codePageForCharset(int charset)
{
    // Charset numbers as Windows fonts use them. Those not listed, among them 1 for the default
    // charset, give 0, which names no code page and leaves the choice to the caller.
    switch (charset) {
    case 0:
        return 1252; // ANSI
    case 2:
        return 1252; // symbol fonts: the bytes are shown as Latin letters
    case 77:
        return 10000; // Macintosh
    case 128:
        return 932; // Shift_JIS
    case 129:
        return 949; // Hangul
    case 130:
        return 1361; // Johab
    case 134:
        return 936; // GB2312 / GBK
    case 136:
        return 950; // Big5
    case 161:
        return 1253; // Greek
    case 162:
        return 1254; // Turkish
    case 163:
        return 1258; // Vietnamese
    case 177:
        return 1255; // Hebrew
    case 178:
        return 1256; // Arabic
    case 186:
        return 1257; // Baltic
    case 204:
        return 1251; // Cyrillic
    case 222:
        return 874; // Thai
    case 238:
        return 1250; // Eastern European
    case 254:
        return 437; // PC 437
    case 255:
        return 850; // OEM
    default:
        return 0;
    }
}

int CodePageDecoder::codePageForLocale(const QLocale &locale)
{
    // Picks the Windows code page usual for the language. Unlike the lookups by charset number or
    // name, it has an answer for every locale and never returns 0.
    switch (locale.language()) {
    case QLocale::Japanese:
        return 932;
    case QLocale::Korean:
        return 949;
    case QLocale::Chinese:
        // The script decides before the territory, so Traditional Chinese gives 950 wherever it is
        // used; the territory counts only when the script is neither of the two.
        if (locale.script() == QLocale::TraditionalHanScript)
            return 950;
        if (locale.script() == QLocale::SimplifiedHanScript)
            return 936;
        switch (locale.territory()) {
        case QLocale::Taiwan:
        case QLocale::HongKong:
        case QLocale::Macao:
            return 950;
        default:
            return 936;
        }
    case QLocale::Thai:
        return 874;
    case QLocale::Vietnamese:
        return 1258;
    case QLocale::Greek:
        return 1253;
    case QLocale::Turkish:
    case QLocale::Azerbaijani:
    case QLocale::Uzbek:
        return 1254;
    case QLocale::Hebrew:
    case QLocale::Yiddish:
        return 1255;
    case QLocale::Arabic:
    case QLocale::Persian:
    case QLocale::Urdu:
        return 1256;
    case QLocale::Estonian:
    case QLocale::Latvian:
    case QLocale::Lithuanian:
        return 1257;
    case QLocale::Russian:
    case QLocale::Ukrainian:
    case QLocale::Belarusian:
    case QLocale::Bulgarian:
    case QLocale::Macedonian:
    case QLocale::Kazakh:
    case QLocale::Kyrgyz:
    case QLocale::Mongolian:
    case QLocale::Tatar:
        return 1251;
    case QLocale::Serbian:
        // Serbian is written in both scripts, and neither code page holds the letters of the
        // other.
        return locale.script() == QLocale::LatinScript ? 1250 : 1251;
    case QLocale::Polish:
    case QLocale::Czech:
    case QLocale::Slovak:
    case QLocale::Hungarian:
    case QLocale::Slovenian:
    case QLocale::Croatian:
    case QLocale::Bosnian:
    case QLocale::Romanian:
    case QLocale::Albanian:
        return 1250;
    default:
        return 1252;
    }
}

int CodePageDecoder::codePageForCharsetName(QByteArrayView name)
{
    // Names must be in lower case here, because the label is lowered before an exact comparison.
    struct Alias
    {
        const char *name;
        int codePage;
    };
    // The labels browsers accept for the encodings decoded here; ISO-8859-1 and ASCII pages are
    // read as Windows-1252, as browsers do.
    static constexpr Alias aliases[] = {
        {"utf-8", utf8},
        {"utf8", utf8},
        {"unicode-1-1-utf-8", utf8},
        {"utf-16le", utf16LE},
        {"utf-16", utf16LE},
        {"utf-16be", utf16BE},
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
    // " Shift_JIS " becomes "shift_jis" and gives 932.
    const QByteArray lower = name.toByteArray().trimmed().toLower();
    // The table goes first because names such as "cp932" also begin with a prefix tried below,
    // where their numbers would be out of range.
    for (const Alias &alias : aliases) {
        if (lower == alias.name)
            return alias.codePage;
    }
    // windows-1250 ... windows-1258, also written cp1250 or x-cp1250.
    for (const char *prefix : {"windows-", "cp", "x-cp"}) {
        if (!lower.startsWith(prefix))
            continue;
        bool ok = false;
        const int number = lower.mid(qsizetype(strlen(prefix))).toInt(&ok);
        // The whole rest must be a number in this range: "x-cp1251" gives 1251, while "cp437" and
        // "cp1252x" end at 0, the sign for an unknown label.
        if (ok && number >= 1250 && number <= 1258)
            return number;
    }
    return 0;
}

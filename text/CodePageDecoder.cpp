/*
 * Turns bytes in a numbered code page into UTF-16 text. decode wraps decodeAppend, which picks a
 * route: UTF-16 input is reassembled by hand, pure ASCII is widened, Windows-1252 goes through a
 * table and the rest through iconv. A code page for which no converter can be opened falls back to
 * the Windows-1252 table. Converters are opened on first use, kept in m_converters and closed by
 * the destructor. They carry state between calls, so decodeAppend resets one before using it.
 */
#include "text/CodePageDecoder.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include <iconv.h>

namespace {

constexpr char16_t replacementChar = 0xFFFD;

// iconv names of the code pages we decode; every one of them keeps ASCII bytes as ASCII, which the
// RTF reader relies on when it passes plain ASCII through without decoding.
const char *iconvName(int codePage)
{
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
    // Null makes converter store a null handle, which sends decodeAppend to the Windows-1252
    // table.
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

bool isAscii(std::string_view bytes)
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
    for (const auto &[codePage, handle] : m_converters) {
        // A null entry records a code page without a converter, so there is nothing to close.
        if (handle)
            iconv_close(static_cast<iconv_t>(handle));
    }
}

std::u16string CodePageDecoder::decode(int codePage, std::string_view bytes)
{
    std::u16string out;
    decodeAppend(codePage, bytes, out);
    return out;
}

bool CodePageDecoder::decodeAppend(int codePage,
                                   std::string_view bytes,
                                   std::u16string &out,
                                   OnError onError)
{
    if (bytes.empty())
        return true;
    // Must come before the ASCII test: "A" in UTF-16 LE is the bytes 41 00, both below 0x80, and
    // would be widened into two characters.
    if (codePage == utf16LE || codePage == utf16BE) {
        appendUtf16(bytes, codePage == utf16LE, out);
        return true;
    }
    if (isAscii(bytes)) {
        const std::size_t start = out.size();
        out.resize(start + bytes.size());
        std::transform(bytes.begin(), bytes.end(), out.begin() + std::ptrdiff_t(start), [](char c) {
            return static_cast<char16_t>(c);
        });
        return true;
    }
    // Windows-1252 skips the lookup and shares the null path with code pages that have no
    // converter. The table gives one unit for each byte, so that path cannot fail.
    void *const handle = codePage == windowsLatin1 ? nullptr : converter(codePage);
    if (!handle) {
        appendWindows1252(bytes, out);
        return true;
    }
    const auto cd = static_cast<iconv_t>(handle);
    // Clears any state an earlier call left in the cached converter, which would otherwise affect
    // the first bytes here.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);

    const std::size_t start = out.size();
    // Two UTF-16 units per byte are enough for every code page here; the buffer grows if not.
    std::size_t capacity = 2 * bytes.size() + 8;
    // The units from start on are scratch space until the last resize trims them; text already in
    // out stays in front.
    out.resize(start + capacity);
    // iconv takes a non-const input pointer but never writes through it.
    char *in = const_cast<char *>(bytes.data());
    std::size_t inLeft = bytes.size();
    std::size_t written = 0; // in bytes
    char *outPtr = nullptr;
    std::size_t outLeft = 0;
    bool clean = true;
    // Rebuilds the output pointer from the byte offset in written, since a resize may move the
    // storage of out.
    auto place = [&] {
        outPtr = reinterpret_cast<char *>(out.data() + start) + written;
        outLeft = capacity * sizeof(char16_t) - written;
    };
    // Saves the progress as an offset before resizing, while outPtr is still valid. For 10 input
    // bytes the capacity starts at 28 units and grows to 56.
    auto grow = [&] {
        written = static_cast<std::size_t>(outPtr - reinterpret_cast<char *>(out.data() + start));
        capacity *= 2;
        out.resize(start + capacity);
        place();
    };
    place();
    // iconv advances both pointers and both counts itself, so after an error the next round
    // resumes where it stopped.
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1))
            break;
        // A full buffer is no fault of the input, so clean stays true and the same bytes are tried
        // again.
        if (errno == E2BIG) {
            grow();
            continue;
        }
        clean = false;
        // Leaves only the loop: the flush and the trim below still run, so out keeps the text
        // decoded before the bad bytes.
        if (onError == OnError::Stop)
            break;
        // The replacement is written directly, without iconv checking the space, so room for one
        // unit is ensured here.
        if (outLeft < sizeof(char16_t))
            grow();
        const char16_t replacement = replacementChar;
        std::memcpy(outPtr, &replacement, sizeof replacement);
        outPtr += sizeof replacement;
        outLeft -= sizeof replacement;
        if (errno == EILSEQ) {
            // One undefined byte; the next one may start a valid character again.
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        } else {
            // A character cut off at the end (EINVAL), or an error iconv does not document.
            inLeft = 0;
        }
    }
    // Emits what a stateful code page (Vietnamese) still holds back.
    while (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1)
           && errno == E2BIG) {
        grow();
    }
    // written counts bytes and out counts units: 20 bytes written leave start + 10 units.
    written = static_cast<std::size_t>(outPtr - reinterpret_cast<char *>(out.data() + start));
    out.resize(start + written / sizeof(char16_t));
    return clean;
}

bool CodePageDecoder::isAsciiCompatible(int codePage)
{
    return codePage != utf16LE && codePage != utf16BE;
}

bool CodePageDecoder::isDoubleByte(int codePage)
{
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950
           || codePage == 1361;
}

bool CodePageDecoder::isLeadByte(int codePage, unsigned char byte)
{
    // Tells whether a byte opens a two-byte character. The ranges differ by code page: 0xB1 is a
    // lead byte in 936 but a single-byte katakana in 932. Code pages not listed have no lead bytes
    // here.
    switch (codePage) {
    case 932:
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:
    case 949:
    case 950:
        return byte >= 0x81 && byte <= 0xFE;
    case 1361:
        return (byte >= 0x84 && byte <= 0xD3) || (byte >= 0xD8 && byte <= 0xDE)
               || (byte >= 0xE0 && byte <= 0xF9);
    default:
        return false;
    }
}

void *CodePageDecoder::converter(int codePage)
{
    const auto found = m_converters.find(codePage);
    if (found != m_converters.end())
        return found->second;
    void *handle = nullptr;
    if (const char *name = iconvName(codePage)) {
        // The output lands directly in char16_t storage, so it must have the machine's own byte
        // order. Naming that order also keeps iconv from writing a byte-order mark first.
        const char *target = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
        const iconv_t cd = iconv_open(target, name);
        if (cd != reinterpret_cast<iconv_t>(-1))
            handle = cd;
    }
    // Failures are stored as null too, so an unsupported code page is looked up in iconv only
    // once.
    m_converters.emplace(codePage, handle);
    return handle;
}

void CodePageDecoder::appendUtf16(std::string_view bytes, bool littleEndian, std::u16string &out)
{
    const std::size_t units = bytes.size() / 2;
    const std::size_t start = out.size();
    out.resize(start + units);
    char16_t *dst = out.data() + start;
    const auto *src = reinterpret_cast<const unsigned char *>(bytes.data());
    // The bytes are read as unsigned, so the high ones do not sign-extend when combined. The pair
    // 41 00 gives 0x0041 as little endian and 0x4100 as big endian.
    for (std::size_t i = 0; i < units; ++i, src += 2) {
        *dst++ = littleEndian ? char16_t(src[0] | src[1] << 8) : char16_t(src[0] << 8 | src[1]);
    }
    // An odd last byte is half a unit and becomes one replacement character: 5 bytes give two
    // units and U+FFFD.
    if (bytes.size() % 2)
        out.push_back(replacementChar);
}

void CodePageDecoder::appendWindows1252(std::string_view bytes, std::u16string &out)
{
    const std::size_t start = out.size();
    out.resize(start + bytes.size());
    char16_t *dst = out.data() + start;
    for (const char c : bytes) {
        // Without the unsigned cast, high bytes could be negative and miss the table range. 0x80
        // takes entry 0, U+20AC, while 0xE9 lies above the table and stays U+00E9.
        const auto b = static_cast<unsigned char>(c);
        *dst++ = b >= 0x80 && b < 0xA0 ? windows1252High[b - 0x80] : char16_t(b);
    }
}

#pragma once

#include <map>
#include <string>
#include <string_view>

// Turns bytes in a Windows code page into UTF-16 text: the one decoder of the message readers, the
// help pages and the settings. Bytes that the code page does not define, and a character cut off at
// the end, become U+FFFD, so decoding never fails unless asked to stop at the first such byte.
class CodePageDecoder final
{
public:
    static constexpr int windowsLatin1 = 1252;
    static constexpr int shiftJis = 932;
    static constexpr int utf16LE = 1200;
    static constexpr int utf16BE = 1201;
    static constexpr int utf8 = 65001;

    enum class OnError { Replace, Stop };

    CodePageDecoder() = default;
    ~CodePageDecoder();
    CodePageDecoder(const CodePageDecoder &) = delete;
    CodePageDecoder &operator=(const CodePageDecoder &) = delete;

    // Code pages that are not known here decode as Windows-1252. With OnError::Stop the result is
    // false at the first byte the code page does not define, and out then holds part of the text.
    std::u16string decode(int codePage, std::string_view bytes);
    bool decodeAppend(int codePage,
                      std::string_view bytes,
                      std::u16string &out,
                      OnError onError = OnError::Replace);

    // Whether bytes below 0x80 are ASCII in the code page, as RTF needs of every code page it
    // names.
    static bool isAsciiCompatible(int codePage);
    static bool isDoubleByte(int codePage);
    // Whether the byte starts a two-byte character in a double-byte code page.
    static bool isLeadByte(int codePage, unsigned char byte);

private:
    void *converter(int codePage);
    static void appendWindows1252(std::string_view bytes, std::u16string &out);
    static void appendUtf16(std::string_view bytes, bool littleEndian, std::u16string &out);

    // iconv handles by code page; a null handle marks a code page that iconv cannot open.
    std::map<int, void *> m_converters;
};

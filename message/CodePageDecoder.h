#pragma once

#include <QByteArrayView>
#include <QLocale>
#include <QString>

#include <map>

// Turns bytes in a Windows code page into text: the one decoder of the message readers and the
// help pages. Bytes that the code page does not define, and a character cut off at the end, become
// U+FFFD, so decoding never fails unless asked to stop at the first such byte.
class CodePageDecoder final
{
public:
    static constexpr int windowsLatin1 = 1252;
    static constexpr int shiftJis = 932;
    static constexpr int utf16LE = 1200;
    static constexpr int utf16BE = 1201;
    static constexpr int utf8 = 65001;

    enum class OnError { Replace, Stop };

    // The encoding a byte-order mark at the start of the data announces (UTF-8, UTF-16 LE or BE),
    // and the mark's length; a code page of 0 when there is no mark.
    struct ByteOrderMark
    {
        int codePage = 0;
        qsizetype length = 0;
    };

    CodePageDecoder() = default;
    ~CodePageDecoder();
    CodePageDecoder(const CodePageDecoder &) = delete;
    CodePageDecoder &operator=(const CodePageDecoder &) = delete;

    // Code pages that are not known here decode as Windows-1252. With OnError::Stop the result is
    // false at the first byte the code page does not define, and out then holds part of the text.
    QString decode(int codePage, QByteArrayView bytes);
    bool decodeAppend(int codePage,
                      QByteArrayView bytes,
                      QString &out,
                      OnError onError = OnError::Replace);

    static ByteOrderMark byteOrderMark(QByteArrayView data);
    // Whether bytes below 0x80 are ASCII in the code page, as RTF needs of every code page it
    // names.
    static bool isAsciiCompatible(int codePage);
    static bool isDoubleByte(int codePage);
    // Whether the byte starts a two-byte character in a double-byte code page.
    static bool isLeadByte(int codePage, unsigned char byte);

    // The code page of an RTF \fcharset value, or 0 when the charset names none (DEFAULT_CHARSET
    // and unknown values), in which case the document's code page applies.
    static int codePageForCharset(int charset);
    // The ANSI code page that Windows uses for the given language (and script).
    static int codePageForLocale(const QLocale &locale);
    // The code page of a charset name as web pages declare it (any case), or 0 for names not known.
    static int codePageForCharsetName(QByteArrayView name);

private:
    void *converter(int codePage);
    static void appendWindows1252(QByteArrayView bytes, QString &out);
    static void appendUtf16(QByteArrayView bytes, bool littleEndian, QString &out);

    // iconv handles by code page; a null handle marks a code page that iconv cannot open.
    std::map<int, void *> m_converters;
};

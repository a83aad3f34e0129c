#pragma once

#include <QByteArrayView>
#include <QLocale>
#include <QString>

#include <map>

// Turns bytes in a Windows code page into text. Bytes that the code page does not define, and a
// character cut off at the end, become U+FFFD, so decoding never fails.
class CodePageDecoder final
{
public:
    static constexpr int windowsLatin1 = 1252;
    static constexpr int shiftJis = 932;

    CodePageDecoder() = default;
    ~CodePageDecoder();
    CodePageDecoder(const CodePageDecoder &) = delete;
    CodePageDecoder &operator=(const CodePageDecoder &) = delete;

    // Code pages that are not known here, or not ASCII-compatible, decode as Windows-1252.
    QString decode(int codePage, QByteArrayView bytes);
    void decodeAppend(int codePage, QByteArrayView bytes, QString &out);

    // The code page of an RTF \fcharset value, or 0 when the charset names none (DEFAULT_CHARSET
    // and unknown values), in which case the document's code page applies.
    static int codePageForCharset(int charset);
    // The ANSI code page that Windows uses for the given language (and script).
    static int codePageForLocale(const QLocale &locale);

private:
    void *converter(int codePage);
    static void appendWindows1252(QByteArrayView bytes, QString &out);

    // iconv handles by code page; a null handle marks a code page that iconv cannot open.
    std::map<int, void *> m_converters;
};

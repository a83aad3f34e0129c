#pragma once

#include <QByteArrayView>
#include <QString>

class QTextDocument;

// Reads a plain-text message: the encoding comes from the byte-order mark, else UTF-8 when the
// bytes are valid UTF-8, else the legacy Windows code page of the user's language, as such files
// are written on Windows. LF, CR and CR LF each end a line, and each line is a paragraph.
class PlainTextReader final
{
public:
    enum class Encoding { Utf16LE, Utf16BE, Utf8WithMark, Utf8, Legacy };
    enum class Error { None, Binary };

    static Encoding detect(QByteArrayView data);
    // The text without the mark; line ends are left as they are.
    static QString decode(QByteArrayView data, int legacyCodePage);
    // Replaces the content of doc. Text with NUL characters is taken for a binary file and refused;
    // doc is then not touched.
    static Error read(QByteArrayView data, QTextDocument &doc, int legacyCodePage);
    static Error read(QByteArrayView data, QTextDocument &doc);

    static int systemCodePage();
};

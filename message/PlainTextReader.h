#pragma once

#include <QByteArrayView>

#include <stop_token>
#include <string>

class QTextDocument;

// Reads a plain-text message: the encoding comes from the byte-order mark, else UTF-8 when the
// bytes are valid UTF-8, else the legacy Windows code page of the user's language, as such files
// are written on Windows. LF, CR and CR LF each end a line, and each line is a paragraph.
class PlainTextReader final
{
public:
    enum class Error { None, Binary, Stopped };

    // The text without the mark; line ends are left as they are.
    static std::u16string decode(QByteArrayView data, int legacyCodePage);
    // Replaces the content of doc. Text with NUL characters is taken for a binary file and refused;
    // doc is then not touched. After Stopped (stop was requested) doc may hold part of the text.
    static Error
    read(QByteArrayView data, QTextDocument &doc, int legacyCodePage, std::stop_token stop = {});
    static Error read(QByteArrayView data, QTextDocument &doc);

    static int systemCodePage();
};

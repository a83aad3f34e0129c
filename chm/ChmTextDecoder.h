#pragma once

#include <QByteArray>
#include <QString>

// Turns the bytes of a help page, style sheet or title into text: by a byte-order mark, else by
// the charset the page declares, else by the code page of the help file's language, else as UTF-8.
class ChmTextDecoder final
{
public:
    // The code page of the help file's language (ChmCharset), or 0 for none.
    explicit ChmTextDecoder(int languageCodePage = 0);

    QString decodePage(const QByteArray &html) const;
    QString decodeText(const QByteArray &text) const;

    // The charset named by a <meta charset> or <meta http-equiv="Content-Type"> tag; empty
    // when there is none.
    static QByteArray declaredCharset(const QByteArray &html);

private:
    int m_languageCodePage = 0;
};

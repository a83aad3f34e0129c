#pragma once

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

// The document as text with its character styles marked, one line per paragraph: a run that is
// bold, italic, underlined or struck out reads <BIUS>text</> with the letters that apply.
inline QString documentMarkup(const QTextDocument &doc)
{
    QStringList paragraphs;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        QString line;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            QString styles;
            if (format.fontWeight() >= QFont::Bold)
                styles += u'B';
            if (format.fontItalic())
                styles += u'I';
            if (format.fontUnderline())
                styles += u'U';
            if (format.fontStrikeOut())
                styles += u'S';
            if (styles.isEmpty())
                line += fragment.text();
            else
                line += u'<' + styles + u'>' + fragment.text() + QStringLiteral("</>");
        }
        paragraphs << line;
    }
    return paragraphs.join(u'\n');
}

// The character format of the first character of the first occurrence of text.
inline QTextCharFormat formatOf(const QTextDocument &doc, const QString &text)
{
    const QTextCursor found = doc.find(text);
    if (found.isNull())
        return {};
    QTextCursor cursor = found;
    cursor.setPosition(found.selectionStart() + 1);
    return cursor.charFormat();
}

inline QTextBlockFormat blockFormatOf(const QTextDocument &doc, const QString &text)
{
    const QTextCursor found = doc.find(text);
    return found.isNull() ? QTextBlockFormat() : found.block().blockFormat();
}

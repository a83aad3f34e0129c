#pragma once

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

// The document as text with its character styles marked, one line per paragraph: a run that is
// bold, italic, underlined or struck out reads <BIUS>text</> with the letters that apply, and ^
// or _ for super- or subscript.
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
            if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
                styles += u'^';
            else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
                styles += u'_';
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

// The document's text with each table in braces, its cells apart by " | " and its rows by " / ";
// paragraphs are apart by new lines and a picture reads <picture>. The empty paragraph that holds
// the place before a table takes no room when laid out, and is left out here too.
inline QString frameStructure(QTextFrame::iterator it)
{
    QStringList parts;
    for (; !it.atEnd(); ++it) {
        if (auto *table = qobject_cast<QTextTable *>(it.currentFrame())) {
            QStringList rows;
            for (int r = 0; r < table->rows(); ++r) {
                QStringList cells;
                for (int c = 0; c < table->columns(); ++c)
                    cells << frameStructure(table->cellAt(r, c).begin());
                rows << cells.join(QStringLiteral(" | "));
            }
            parts << u'{' + rows.join(QStringLiteral(" / ")) + u'}';
        } else if (const QTextBlock block = it.currentBlock(); block.isValid()) {
            QTextFrame::iterator next = it;
            ++next;
            if (block.length() == 1 && !next.atEnd()
                && qobject_cast<QTextTable *>(next.currentFrame()))
                continue;
            QString text = block.text();
            text.replace(QChar::ObjectReplacementCharacter, QStringLiteral("<picture>"));
            parts << text;
        }
    }
    return parts.join(u'\n');
}

inline QString documentStructure(const QTextDocument &doc)
{
    return frameStructure(doc.rootFrame()->begin());
}

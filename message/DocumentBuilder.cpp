#include "message/DocumentBuilder.h"

#include <QTextBlock>
#include <QTextDocument>

namespace {

constexpr char16_t replacementChar = 0xFFFD;

bool isHighSurrogate(char16_t u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}

bool isLowSurrogate(char16_t u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}

} // namespace

DocumentBuilder::DocumentBuilder(QTextDocument &doc)
    : m_doc(doc)
    , m_undoWasEnabled(doc.isUndoRedoEnabled())
{
    m_doc.setUndoRedoEnabled(false);
    m_doc.clear();
    m_cursor = QTextCursor(&m_doc);
    // One edit block for the whole build: the document then reports one change, not one per run.
    m_cursor.beginEditBlock();
}

DocumentBuilder::~DocumentBuilder()
{
    if (!m_finished)
        finish(m_cursor.blockFormat());
}

void DocumentBuilder::setCharFormat(const QTextCharFormat &format)
{
    if (format == m_format)
        return;
    flush();
    m_format = format;
}

void DocumentBuilder::append(char16_t unit)
{
    if (m_highSurrogate) {
        if (isLowSurrogate(unit)) {
            m_run.append(QChar(m_highSurrogate));
            m_run.append(QChar(unit));
            m_highSurrogate = 0;
            return;
        }
        m_highSurrogate = 0;
        m_run.append(QChar(replacementChar));
    }
    appendChecked(unit);
}

void DocumentBuilder::append(QStringView text)
{
    for (const QChar c : text)
        append(c.unicode());
}

void DocumentBuilder::appendChecked(char16_t unit)
{
    if (unit < 0x20) {
        // Tab is the one control a text document shows; line and paragraph ends come as calls.
        if (unit == u'\t')
            m_run.append(QChar(unit));
        return;
    }
    if (isHighSurrogate(unit)) {
        m_highSurrogate = unit;
        return;
    }
    switch (unit) {
    case 0x7F:
        return;
    case 0xFDD0: // QTextBeginningOfFrame
    case 0xFDD1: // QTextEndOfFrame
    case 0xFFFC: // QChar::ObjectReplacementCharacter
    case 0xFFFE:
    case 0xFFFF:
        m_run.append(QChar(replacementChar));
        return;
    default:
        break;
    }
    if (isLowSurrogate(unit))
        unit = replacementChar;
    m_run.append(QChar(unit));
}

void DocumentBuilder::flush()
{
    if (m_highSurrogate) {
        m_highSurrogate = 0;
        m_run.append(QChar(replacementChar));
    }
    if (m_run.isEmpty())
        return;
    m_cursor.insertText(m_run, m_format);
    m_run.clear();
}

void DocumentBuilder::endParagraph(const QTextBlockFormat &format)
{
    flush();
    m_cursor.setBlockFormat(format);
    m_cursor.insertBlock(format, m_format);
}

void DocumentBuilder::finish(const QTextBlockFormat &format)
{
    if (m_finished)
        return;
    flush();
    m_cursor.setBlockFormat(format);
    m_cursor.endEditBlock();
    m_finished = true;
    m_doc.setUndoRedoEnabled(m_undoWasEnabled);
}

void DocumentBuilder::copy(const QTextDocument &from, QTextDocument &to)
{
    DocumentBuilder builder(to);
    QTextBlock block = from.begin();
    while (block.isValid()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            builder.setCharFormat(fragment.charFormat());
            builder.append(fragment.text());
        }
        const QTextBlock next = block.next();
        if (next.isValid())
            builder.endParagraph(block.blockFormat());
        else
            builder.finish(block.blockFormat());
        block = next;
    }
}

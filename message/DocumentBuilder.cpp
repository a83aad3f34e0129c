/*
 * Text gathers in a pending run and reaches the document in one insertion when the format,
 * paragraph, cell, row or nesting changes. Ending a cell or a row of a real table only marks it;
 * the next setTableLevel() moves the cursor on, so no empty cell or row is left behind the last
 * one. The stack of open tables is the nesting level, and rows written as paragraphs keep an entry
 * there too. Code that moves the cursor must flush the run first, or the text lands in the wrong
 * place.
 */
#include "message/DocumentBuilder.h"

#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextTable>
#include <QUrl>

#include <algorithm>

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
    // Without this an abandoned build would leave the edit block open and the undo history off.
    if (!m_finished)
        finish(m_cursor.blockFormat());
}

void DocumentBuilder::setCharFormat(const QTextCharFormat &format)
{
    if (format == m_format)
        return;
    // The pending run still belongs to the old format, so it goes out before m_format changes.
    flush();
    m_format = format;
}

void DocumentBuilder::append(char16_t unit)
{
    // This unit settles a high surrogate held back earlier: 0xD83D then 0xDE00 goes in as a pair,
    // 0xD83D then 'A' as U+FFFD and 'A'.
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
    // append() takes complete pairs itself, so a low surrogate that gets here has no partner.
    if (isLowSurrogate(unit))
        unit = replacementChar;
    m_run.append(QChar(unit));
}

void DocumentBuilder::flush()
{
    // Nothing can complete the pair once the run ends: halves split by a format change become two
    // U+FFFD.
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
    // The new paragraph borrows this format until its own end sets another.
    m_cursor.insertBlock(format, m_format);
}

void DocumentBuilder::finish(const QTextBlockFormat &format)
{
    if (m_finished)
        return;
    // Closing the tables puts the cursor in the paragraph after them, which is the one that gets
    // the format.
    setTableLevel(0);
    flush();
    m_cursor.setBlockFormat(format);
    m_cursor.endEditBlock();
    m_finished = true;
    m_doc.setUndoRedoEnabled(m_undoWasEnabled);
}

void DocumentBuilder::setTableLevel(int level)
{
    level = std::clamp(level, 0, maxTableDepth);
    // Further text in the same cell returns here, so its run is not split.
    if (level == tableLevel() && !cellPending())
        return;
    flush();
    while (tableLevel() > level)
        closeTable();
    // Both flags are set after endCell() and endRow(), so the row is tested first; otherwise the
    // next row would continue as another cell. This precedes beginTable(), so a nested table lands
    // in the new cell.
    if (!m_tables.empty() && m_tables.back().rowEnded)
        nextRow();
    else if (cellPending())
        nextCell();
    while (tableLevel() < level)
        beginTable();
}

void DocumentBuilder::beginTable()
{
    // A table inside rows written as paragraphs has no cell to sit in, so it becomes paragraphs as
    // well.
    const bool asParagraphs
        = m_tableRows >= maxTableRows || (!m_tables.empty() && !m_tables.back().table);
    if (asParagraphs) {
        m_tables.push_back(OpenTable{});
        return;
    }
    ++m_tableRows;
    QTextTableFormat format;
    format.setBorder(1);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderCollapse(true);
    format.setCellSpacing(0);
    format.setCellPadding(2);
    format.setAlignment(Qt::AlignLeft);
    m_tables.push_back(OpenTable{m_cursor.insertTable(1, 1, format)});
}

void DocumentBuilder::nextCell()
{
    OpenTable &open = m_tables.back();
    open.cellEnded = false;
    if (!open.table) {
        m_run.append(u'\t');
        return;
    }
    // Cells count from 0, so the 64th is cell 63; the 65th and later ones each add a paragraph to
    // it.
    if (open.cell + 1 >= maxRowCells) {
        // Cells past the last column there may be share it.
        m_cursor = open.table->cellAt(open.row, open.cell).lastCursorPosition();
        m_cursor.insertBlock();
        return;
    }
    ++open.cell;
    // Only a row longer than all before it widens the table, and the rows above then get an empty
    // cell.
    if (open.cell >= open.table->columns())
        open.table->appendColumns(1);
    m_cursor = open.table->cellAt(open.row, open.cell).firstCursorPosition();
}

void DocumentBuilder::nextRow()
{
    OpenTable &open = m_tables.back();
    open.rowEnded = open.cellEnded = false;
    open.cell = 0;
    // For rows without a table, endRow() has already begun the next paragraph.
    if (!open.table)
        return;
    if (m_tableRows >= maxTableRows) {
        // The rest of this table, and of every later one, as paragraphs.
        closeTable();
        m_tables.push_back(OpenTable{});
        return;
    }
    ++m_tableRows;
    ++open.row;
    open.table->appendRows(1);
    m_cursor = open.table->cellAt(open.row, 0).firstCursorPosition();
}

void DocumentBuilder::closeTable()
{
    const OpenTable open = m_tables.back();
    m_tables.pop_back();
    // The position after the table's last one lies outside its frame. Rows written as paragraphs
    // need a new paragraph only if endRow() has not begun one.
    if (open.table)
        m_cursor.setPosition(open.table->lastPosition() + 1);
    else if (!open.rowEnded)
        m_cursor.insertBlock(m_cursor.blockFormat(), m_format);
}

void DocumentBuilder::endCell(const QTextBlockFormat &format)
{
    if (m_tables.empty())
        return;
    flush();
    m_cursor.setBlockFormat(format);
    // Two calls without setTableLevel() between them count as one, so an empty cell needs that
    // call too.
    m_tables.back().cellEnded = true;
}

void DocumentBuilder::endRow(int level, const std::vector<qreal> &cellWidths)
{
    if (level < 1 || tableLevel() < level)
        return;
    flush();
    while (tableLevel() > level)
        closeTable();
    OpenTable &open = m_tables.back();
    open.rowEnded = true;
    if (!open.table) {
        m_cursor.insertBlock(m_cursor.blockFormat(), m_format);
        return;
    }
    // The first row that fits fixes the widths: three columns accept 80, 80, 120 but neither 80,
    // 80 nor 80, 0, 120.
    QTextTableFormat format = open.table->format();
    if (format.columnWidthConstraints().isEmpty()
        && static_cast<size_t>(open.table->columns()) == cellWidths.size()
        && std::all_of(cellWidths.begin(), cellWidths.end(), [](qreal w) { return w > 0; })) {
        QList<QTextLength> widths;
        for (const qreal width : cellWidths)
            widths << QTextLength(QTextLength::FixedLength, width);
        format.setColumnWidthConstraints(widths);
        open.table->setFormat(format);
    }
}

void DocumentBuilder::insertPicture(const QImage &image, QSizeF size)
{
    flush();
    // The counter gives each picture its own name, from picture:1 on, so none replaces another's
    // resource.
    const QUrl name(QStringLiteral("picture:%1").arg(++m_pictures));
    m_doc.addResource(QTextDocument::ImageResource, name, image);
    QTextImageFormat format;
    format.setName(name.toString());
    format.setWidth(size.width());
    format.setHeight(size.height());
    m_cursor.insertImage(format);
}

void DocumentBuilder::copy(const QTextDocument &from, QTextDocument &to)
{
    const bool undoWasEnabled = to.isUndoRedoEnabled();
    to.setUndoRedoEnabled(false);
    to.clear();
    QTextCursor cursor(&to);
    cursor.beginEditBlock();
    // An image in the text is only a name, so the picture behind it is registered separately. This
    // comes after clear(), which drops a document's resources.
    for (QTextBlock block = from.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QUrl name(format.toImageFormat().name());
            to.addResource(QTextDocument::ImageResource,
                           name,
                           from.resource(QTextDocument::ImageResource, name));
        }
    }
    cursor.insertFragment(QTextDocumentFragment(&from));
    // The fragment brings the paragraph formats of all blocks but the first.
    cursor.setPosition(0);
    cursor.setBlockFormat(from.begin().blockFormat());
    cursor.endEditBlock();
    to.setUndoRedoEnabled(undoWasEnabled);
}

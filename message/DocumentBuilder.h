#pragma once

#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>

#include <vector>

class QImage;
class QTextDocument;
class QTextTable;

// Fills a QTextDocument from its start, collecting text into runs of one format so that each run is
// one insertion. Characters a QTextDocument gives a meaning of its own (frame marks, object
// replacement, controls, lone surrogates) are dropped or replaced on the way in.
//
// Table rows are built one QTextTable each, one row high, with a cell added as each cell begins:
// a row never costs more than its own cells, whatever the rows before it held. Rows that line
// up share their column widths, so they read as one table.
class DocumentBuilder final
{
public:
    // Nesting beyond this depth stays in the deepest table.
    static constexpr int maxTableDepth = 16;
    // Cells of a row beyond this number go into its last cell.
    static constexpr int maxRowCells = 64;
    // Rows beyond this number are paragraphs with tab-separated cells: a table object costs far
    // more than a paragraph.
    static constexpr int maxTableRows = 4000;

    // Clears the document; the undo history stays off until finish().
    explicit DocumentBuilder(QTextDocument &doc);
    ~DocumentBuilder();
    DocumentBuilder(const DocumentBuilder &) = delete;
    DocumentBuilder &operator=(const DocumentBuilder &) = delete;

    void setCharFormat(const QTextCharFormat &format);
    void append(char16_t unit);
    void append(QStringView text);
    // Ends the current paragraph, giving it the format.
    void endParagraph(const QTextBlockFormat &format);
    // Gives the last paragraph its format and hands the document back. Nothing may follow.
    void finish(const QTextBlockFormat &format);

    // The table nesting of what follows: 0 for the body, 1 for a cell of a table, 2 for a cell of a
    // table inside a cell, and so on. Entering a level begins a row there; leaving it ends the row.
    void setTableLevel(int level);
    int tableLevel() const { return static_cast<int>(m_rows.size()); }
    bool cellEnded() const { return !m_rows.empty() && m_rows.back().cellEnded; }
    // Ends the current cell of the innermost row, giving its last paragraph the format; the next
    // content at this level begins the next cell.
    void endCell(const QTextBlockFormat &format);
    // Ends the row at the level, and any row inside it; nothing when no row is open there.
    // cellWidths (in pixels) fix the widths of its columns when there is one for each cell.
    void endRow(int level, const std::vector<qreal> &cellWidths);

    // Inserts a picture as an image of the given size in pixels; PictureHandler lays it out.
    void insertPicture(const QImage &image, QSizeF size);

    // Replaces the content of `to` with that of `from`: text, character and paragraph formats,
    // tables and pictures.
    static void copy(const QTextDocument &from, QTextDocument &to);

private:
    struct Row
    {
        QTextTable *table = nullptr; // null for a row written as a paragraph
        int cell = 0;
        bool cellEnded = false;
    };

    void flush();
    void appendChecked(char16_t unit);
    void beginRow();
    void nextCell();
    void closeRow();

    QTextDocument &m_doc;
    QTextCursor m_cursor;
    QTextCharFormat m_format;
    QString m_run;
    char16_t m_highSurrogate = 0;
    std::vector<Row> m_rows;
    int m_tableRows = 0;
    int m_pictures = 0;
    bool m_undoWasEnabled;
    bool m_finished = false;
};

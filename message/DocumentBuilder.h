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
// A table grows as its content comes: a row is appended when a row begins, a column when a row has
// more cells than the table, so the reader needs no look ahead. Its rows and columns are limited,
// so that what a table costs stays in proportion to the file.
class DocumentBuilder final
{
public:
    // Nesting beyond this depth stays in the deepest table.
    static constexpr int maxTableDepth = 16;
    // Cells of a row beyond this number go into its last cell.
    static constexpr int maxRowCells = 64;
    // Rows of all tables together beyond this number are paragraphs with tab-separated cells:
    // each row costs up to maxRowCells cells, and adding a row to a table takes longer the more
    // cells the table has (1,000 rows of three cells take about 0.1 s, 4,000 rows 1.5 s).
    static constexpr int maxTableRows = 1000;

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
    // table inside a cell, and so on. Entering a level begins a table there, or the next row or
    // cell of the open one; leaving it ends the table.
    void setTableLevel(int level);
    int tableLevel() const { return static_cast<int>(m_tables.size()); }
    // Whether the next content at the current level goes into another cell than the last.
    bool cellPending() const
    {
        return !m_tables.empty() && (m_tables.back().cellEnded || m_tables.back().rowEnded);
    }
    // Ends the current cell of the innermost table, giving its last paragraph the format.
    void endCell(const QTextBlockFormat &format);
    // Ends the row of the table at the level, and any table inside it; nothing when no table is
    // open there. cellWidths (in pixels) fix the widths of the table's columns when there is one
    // for each column and the table has none yet.
    void endRow(int level, const std::vector<qreal> &cellWidths);

    // Inserts a picture as an image of the given size in pixels; PictureHandler lays it out.
    void insertPicture(const QImage &image, QSizeF size);

    // Replaces the content of `to` with that of `from`: text, character and paragraph formats,
    // tables and pictures.
    static void copy(const QTextDocument &from, QTextDocument &to);

private:
    struct OpenTable
    {
        QTextTable *table = nullptr; // null for rows written as paragraphs
        int row = 0;
        int cell = 0;
        bool cellEnded = false;
        bool rowEnded = false;
    };

    void flush();
    void appendChecked(char16_t unit);
    void beginTable();
    void nextCell();
    void nextRow();
    void closeTable();

    QTextDocument &m_doc;
    QTextCursor m_cursor;
    QTextCharFormat m_format;
    QString m_run;
    char16_t m_highSurrogate = 0;
    std::vector<OpenTable> m_tables;
    int m_tableRows = 0;
    int m_pictures = 0;
    bool m_undoWasEnabled;
    bool m_finished = false;
};

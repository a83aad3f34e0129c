#pragma once

#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>

class QTextDocument;

// Fills a QTextDocument from its start, collecting text into runs of one format so that each run is
// one insertion. Characters a QTextDocument gives a meaning of its own (frame marks, object
// replacement, controls, lone surrogates) are dropped or replaced on the way in.
class DocumentBuilder final
{
public:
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

    // Replaces the content of `to` with that of `from`: text, character and paragraph formats.
    static void copy(const QTextDocument &from, QTextDocument &to);

private:
    void flush();
    void appendChecked(char16_t unit);

    QTextDocument &m_doc;
    QTextCursor m_cursor;
    QTextCharFormat m_format;
    QString m_run;
    char16_t m_highSurrogate = 0;
    bool m_undoWasEnabled;
    bool m_finished = false;
};

#pragma once

#include <QCoreApplication>
#include <QString>
#include <QTextCursor>

#include <memory>
#include <stop_token>
#include <string>

class QTextDocument;

// The alarm message: the file "Data.rtf" read as RTF or else as plain text, or the built-in text
// shown when that file cannot be read.
class MessageFile final
{
    Q_DECLARE_TR_FUNCTIONS(MessageFile)

public:
    // Larger files are refused: a text document needs some hundred bytes for each paragraph, and a
    // file of nothing but line ends would otherwise take gigabytes.
    static constexpr qint64 maxFileSize = 16 * 1024 * 1024;

    // Replaces the content of doc with the text of the file at path (its bytes as the file system
    // holds them). Returns false, with doc untouched, when the file is missing, is not a regular
    // file, cannot be read, or is read by neither reader.
    static bool load(const std::string &path, QTextDocument &doc);
    static bool load(const std::string &path, QTextDocument &doc, int legacyCodePage);
    // The text of the file at path in a document of its own, or null where load() fails. Any
    // thread may read: the document has no layout (PictureHandler::install is left to the thread
    // that shows it), its pictures are QImage resources, and it belongs to the calling thread.
    // Once stop is requested the reading ends early, with null.
    static std::unique_ptr<QTextDocument>
    read(const std::string &path, int legacyCodePage, std::stop_token stop = {});
    // Replaces the content of doc with the fallback text, regular except for its bold words, and
    // returns a cursor that selects those words.
    static QTextCursor setFallback(QTextDocument &doc);

    static QString fallbackText();
    static QString fallbackBoldText();
};

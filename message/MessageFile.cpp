/*
 * Reads a message into a document of its own and copies it to the caller's only on success, so a
 * failed load leaves that one untouched. The data is tried as RTF first, then as plain text in the
 * legacy code page. The fallback message is separate: callers set it themselves, and its bold line
 * is found by searching for the text.
 */
#include "message/MessageFile.h"

#include "message/DocumentBuilder.h"
#include "message/PictureHandler.h"
#include "message/PlainTextReader.h"
#include "message/RtfReader.h"

#include <QFile>
#include <QTextCharFormat>
#include <QTextDocument>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool MessageFile::load(const std::string &path, QTextDocument &doc)
{
    return load(path, doc, PlainTextReader::systemCodePage());
}

bool MessageFile::load(const std::string &path, QTextDocument &doc, int legacyCodePage)
{
    const std::unique_ptr<QTextDocument> loaded = read(path, legacyCodePage);
    if (!loaded)
        return false;
    DocumentBuilder::copy(*loaded, doc);
    PictureHandler::install(doc);
    return true;
}

std::unique_ptr<QTextDocument>
MessageFile::read(const std::string &path, int legacyCodePage, std::stop_token stop)
{
    // Only a regular file: a folder does not count, and a pipe or device could block or never
    // end; O_NONBLOCK keeps the open itself from waiting.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    QFile file;
    // Once this succeeds the QFile closes the descriptor, so the later returns need no close of
    // their own.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxFileSize)
        return nullptr;
    // Asking for one byte more than the limit exposes a file that grew after fstat(), instead of
    // cutting it off unnoticed.
    const QByteArray data = file.read(maxFileSize + 1);
    if (file.error() != QFileDevice::NoError || data.size() > maxFileSize)
        return nullptr;
    file.close();

    auto loaded = std::make_unique<QTextDocument>();
    loaded->setUndoRedoEnabled(false);
    const RtfReader::Error rtf = RtfReader::read(data, *loaded, stop);
    // Tested before the other errors, so that a stopped read does not start over as plain text.
    if (rtf == RtfReader::Error::Stopped)
        return nullptr;
    if (rtf != RtfReader::Error::None
        && PlainTextReader::read(data, *loaded, legacyCodePage, stop)
               != PlainTextReader::Error::None) {
        return nullptr;
    }
    // The undo history starts here, as in a text box's own document.
    loaded->setUndoRedoEnabled(true);
    return loaded;
}

// setFallback() splits at the same CR LF, which makes four paragraphs.
QString MessageFile::fallbackText()
{
    const QString rule(16, QChar(0x221E));
    return rule + QStringLiteral("\r\n  ") + fallbackBoldText() + QStringLiteral("\r\n") + rule
           + QStringLiteral("\r\n") + tr(" Data.rtf が読めませんでした。");
}

QString MessageFile::fallbackBoldText()
{
    //: The fallback message's bold first line, shown at the alarm.
    return tr("時間ですよ！");
}

QTextCursor MessageFile::setFallback(QTextDocument &doc)
{
    {
        DocumentBuilder builder(doc);
        const QTextBlockFormat paragraph;
        const QStringList lines = fallbackText().split(QStringLiteral("\r\n"));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            builder.append(lines[i]);
            if (i + 1 < lines.size())
                builder.endParagraph(paragraph);
        }
        builder.finish(paragraph);
    }

    // Position 1 is still in the first rule; the bold text starts at 19, after 16 signs, the
    // paragraph break and two spaces. A translation containing a line break is not found, and the
    // cursor returned then selects nothing.
    QTextCursor found = doc.find(fallbackBoldText(), 1);
    if (found.isNull())
        return QTextCursor(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setFontItalic(false);
    bold.setFontUnderline(false);
    bold.setFontStrikeOut(false);
    // Merging changes only the four properties set above, and the returned cursor keeps the line
    // selected.
    found.mergeCharFormat(bold);
    return found;
}

#include "message/MessageFile.h"

#include "message/DocumentBuilder.h"
#include "message/PictureHandler.h"
#include "message/PlainTextReader.h"
#include "message/RtfReader.h"

#include <QFile>
#include <QFileInfo>
#include <QTextCharFormat>
#include <QTextDocument>

bool MessageFile::load(const QString &fileName, QTextDocument &doc)
{
    return load(fileName, doc, PlainTextReader::systemCodePage());
}

bool MessageFile::load(const QString &fileName, QTextDocument &doc, int legacyCodePage)
{
    // Only a regular file: a folder does not count, and a pipe or device could block or never end.
    const QFileInfo info(fileName);
    if (!info.isFile() || info.size() > maxFileSize)
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError || data.size() > maxFileSize)
        return false;
    file.close();

    QTextDocument loaded;
    loaded.setUndoRedoEnabled(false);
    if (RtfReader::read(data, loaded) != RtfReader::Error::None
        && PlainTextReader::read(data, loaded, legacyCodePage) != PlainTextReader::Error::None) {
        return false;
    }
    DocumentBuilder::copy(loaded, doc);
    PictureHandler::install(doc);
    return true;
}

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

    QTextCursor found = doc.find(fallbackBoldText(), 1);
    if (found.isNull())
        return QTextCursor(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setFontItalic(false);
    bold.setFontUnderline(false);
    bold.setFontStrikeOut(false);
    found.mergeCharFormat(bold);
    return found;
}

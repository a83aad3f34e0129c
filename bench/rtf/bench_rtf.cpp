// Prints how long the message readers take on a generated document of 5 MB, and on its halves
// and quarters so that the growth with the size can be read off; and on 5 MB of table rows.
//
//     bench_rtf                      the timings
//     bench_rtf --write FILE BYTES   writes the generated document of at most BYTES bytes to FILE
//                                    (for the start-up benchmark's large message file)
#include "message/MessageFile.h"
#include "message/PlainTextReader.h"
#include "message/RtfReader.h"
#include "text/CodePageDecoder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>

#include <cstdio>

namespace {

constexpr qsizetype megabyte = 1024 * 1024;

// head, then unit as often as fits, then tail: at most size bytes in all.
QByteArray repeated(QByteArray head, const QByteArray &unit, const QByteArray &tail, qsizetype size)
{
    head.reserve(size);
    while (head.size() + unit.size() + tail.size() <= size)
        head += unit;
    head += tail;
    return head;
}

// Japanese in Shift_JIS escapes and in \u with fallbacks, bold and coloured runs, and paragraphs.
QByteArray generateRtf(qsizetype size)
{
    QByteArray rtf
        = "{\\rtf1\\ansi\\ansicpg932\\deff0"
          "{\\fonttbl{\\f0\\fnil\\fcharset128 \\'82\\'6c\\'82\\'72 \\'96\\'be\\'92\\'a9;}"
          "{\\f1\\fswiss\\fcharset0 Arial;}}\r\n"
          "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
          "\\viewkind4\\uc1\\pard\\f0\\fs22 ";
    const QByteArray paragraph
        = "\\'8d\\'a1\\'93\\'fa\\'82\\'cd\\b \\'90\\'b0\\'82\\'ea\\b0\\'82\\'c5\\'82\\'b7\\'81\\'42"
          " {\\uc2\\u26085\\'93\\'fa\\u26412\\'96\\'7b}\\u-30050?\\u-10179?\\u-8704? "
          "\\cf1\\'90\\'d4\\'82\\'a2\\cf2\\'90\\'c2\\'82\\'a2\\cf0\\f1 The quick brown fox "
          "jumps over the lazy dog.\\f0 {\\i\\ul italic underlined} \\'95\\'5c\\par\r\n";
    return repeated(rtf, paragraph, "}\r\n", size);
}

// Rows of a three-column table, as WordPad writes them, with unescaped Shift_JIS in the cells.
QByteArray generateTableRtf(qsizetype size)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0\\fnil\\fcharset128 Gothic;}}"
                     "\\pard\\f0\\fs22 ";
    const QByteArray row = "\\trowd\\trgaph108\\trleft-108\\cellx1500\\cellx3000\\cellx4500"
                           "\\pard\\intbl\\b \x95\x5c\x8e\xa6\\b0\\cell \x97\x5c\x92\xe8 12\\cell "
                           "\x83\x5c\x83\x74\x83\x67\\cell\\row\\pard\r\n";
    return repeated(rtf, row, "}\r\n", size);
}

QByteArray generateShiftJisText(qsizetype size)
{
    const QByteArray line = "\x8d\xa1\x93\xfa\x82\xcd\x90\xb0\x82\xea\x82\xc5\x82\xb7\x81\x42"
                            " plain text line\r\n";
    return repeated({}, line, {}, size);
}

template<typename F>
double milliseconds(F &&run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

void report(const char *what, qsizetype bytes, double ms, const QTextDocument &doc)
{
    std::printf("%-26s %6.2f MB  %9.1f ms  %7.1f ms/MB  %9d characters  %7d paragraphs\n",
                what,
                static_cast<double>(bytes) / megabyte,
                ms,
                ms / (static_cast<double>(bytes) / megabyte),
                doc.characterCount(),
                doc.blockCount());
}

// Writes the generated document of at most size bytes; returns the exit code.
int writeRtf(const char *path, qsizetype size)
{
    const QByteArray rtf = generateRtf(size);
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::WriteOnly) || file.write(rtf) != rtf.size() || !file.flush()) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--write") == 0)
        return writeRtf(argv[2], QByteArray(argv[3]).toLongLong());
    if (argc != 1) {
        std::fprintf(stderr, "usage: %s [--write FILE BYTES]\n", argv[0]);
        return 2;
    }
    for (const qsizetype size : {megabyte + megabyte / 4, 5 * megabyte / 2, 5 * megabyte}) {
        const QByteArray rtf = generateRtf(size);
        QTextDocument doc;
        const double ms = milliseconds([&] {
            if (RtfReader::read(rtf, doc) != RtfReader::Error::None)
                std::printf("RTF reader reported an error\n");
        });
        report("RTF reader", rtf.size(), ms, doc);
    }

    {
        const QByteArray tables = generateTableRtf(5 * megabyte);
        QTextDocument doc;
        const double ms = milliseconds([&] {
            if (RtfReader::read(tables, doc) != RtfReader::Error::None)
                std::printf("RTF reader reported an error\n");
        });
        report("RTF reader, table rows", tables.size(), ms, doc);
    }

    const QByteArray rtf = generateRtf(5 * megabyte);
    QTemporaryDir dir;
    const QString path = dir.filePath("Data.rtf");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(rtf) != rtf.size())
        return 1;
    file.close();
    QTextDocument loaded;
    const double loadMs = milliseconds([&] {
        if (!MessageFile::load(QFile::encodeName(path).toStdString(), loaded))
            std::printf("load failed\n");
    });
    report("MessageFile::load (RTF)", rtf.size(), loadMs, loaded);

    const QByteArray text = generateShiftJisText(5 * megabyte);
    QTextDocument plain;
    const double plainMs
        = milliseconds([&] { PlainTextReader::read(text, plain, CodePageDecoder::shiftJis); });
    report("plain text (Shift_JIS)", text.size(), plainMs, plain);
    return 0;
}

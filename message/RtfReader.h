#pragma once

#include "message/DocumentBuilder.h"
#include "message/RtfCharProps.h"
#include "message/RtfColourTable.h"
#include "message/RtfFontTable.h"
#include "message/RtfFormats.h"
#include "message/RtfParaProps.h"
#include "message/RtfPicture.h"
#include "message/RtfTableRows.h"
#include "text/CodePageDecoder.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

class QTextDocument;

// Reads RTF into a QTextDocument: paragraphs and line breaks, bold, italic, underline, strike-out,
// super- and subscript, fonts and sizes, colours, paragraph alignment and indents, tables (nested
// too), PNG, JPEG and bitmap pictures, and the text in the code pages of its fonts, double-byte
// text written unescaped included. Where a document carries the same content twice, for readers
// that can and readers that cannot show it, the first kind is shown. Metafiles, objects, shapes,
// headers, footers, notes and other destinations are skipped. One pass over the bytes, with an
// explicit stack of groups.
class RtfReader final
{
public:
    enum class Error { None, NotRtf, TooDeep, Stopped };

    // Groups nested deeper than this in the text make the input unreadable. Skipped destinations
    // may nest without limit, as nothing inside them is kept.
    static constexpr int maxGroupDepth = 500;
    // All pictures of a document together take no more pixels than this (128 MB decoded).
    static constexpr qint64 maxDocumentPixels = 2 * RtfPicture::maxPixels;

    // The reader looks at stop after about this many bytes.
    static constexpr qsizetype stopCheckBytes = 64 * 1024;

    // Replaces the content of doc. After TooDeep or Stopped (stop was requested) doc may hold part
    // of the text; after NotRtf it is not touched.
    static Error read(QByteArrayView data, QTextDocument &doc, std::stop_token stop = {});
    static bool isRtf(QByteArrayView data);

private:
    // Hidden: text is dropped, but a group inside may show its own (\upr's \ud, \object's
    // \result).
    enum class Destination : quint8 { Text, Skip, FontTable, ColourTable, Picture, Hidden };
    struct Group
    {
        RtfCharProps chars;
        RtfParaProps para;
        Destination destination = Destination::Text;
        bool nestedRowDefinition = false; // in \nesttableprops
        int unicodeSkip = 1;
    };

    struct ControlWord
    {
        std::string_view name; // empty when too long to be RTF
        bool hasParam = false;
        int param = 0;
    };

    RtfReader(QByteArrayView data, QTextDocument &doc, std::stop_token stop);
    Error parse();
    // Reads the letters, the parameter and the delimiting space of a control word at m_pos.
    ControlWord scanControlWord();
    void controlWord(std::string_view word, bool hasParam, int param);
    void controlSymbol(char symbol);
    void skipBinary(int count);
    void binaryData(int count);
    // raw: the byte stands in the file as it is, not written as \'hh or \\.
    void textByte(unsigned char byte, bool raw);
    void lineEndEscape(unsigned char byte);
    void trackDoubleByte(int codePage, unsigned char byte, bool raw);
    void endLeadByte();
    void placeContent();
    void endCell(int minimumLevel);
    void endRow(int level);
    void finishPicture();
    void textUnit(char16_t unit);
    void unicodeChar(int value);
    void paragraph();
    void beginRun();
    void flushBytes();
    void beginFont(int number);
    void fontNameUnit(char16_t unit);
    int fontEntryCodePage() const;
    void decodeFontName();
    void endFont();
    void popGroup();

    QByteArrayView m_data;
    qsizetype m_pos = 0;
    std::stop_token m_stop;
    qsizetype m_nextStopCheck = 0;
    DocumentBuilder m_builder;
    CodePageDecoder m_decoder;

    std::vector<Group> m_stack;
    qsizetype m_skippedNesting = 0; // groups open inside the innermost skipped destination
    int m_pendingSkip = 0;          // fallback characters still to drop after \u
    bool m_done = false;
    bool m_starred = false; // \* came, the next control word names a destination
    bool m_afterCr = false; // the last text was \'0d, so \'0a is the same line end

    // A lead byte of a double-byte character came; the next byte is its trail byte. When the
    // lead byte stood raw, so may the trail byte, even if it is a backslash or a brace.
    bool m_trailNext = false;
    bool m_rawTrailNext = false;

    RtfTableRows m_rows;

    RtfPicture m_picture;
    size_t m_pictureDepth = 0; // the stack size of the \pict group being read, or 0
    qint64 m_picturePixels = 0;

    RtfFontTable m_fonts;
    RtfColourTable m_colours;
    RtfFormats m_formats{m_fonts, m_colours};

    // The font table entry being read.
    int m_fontNumber = -1; // -1: none
    int m_fontCodePage = 0;
    QByteArray m_fontNameBytes;
    QString m_fontName;
    bool m_fontNameEnded = false;

    bool m_runStarted = false;
    RtfCharProps m_runProps;
    int m_runCodePage = CodePageDecoder::windowsLatin1;
    QByteArray m_bytes; // text bytes of the run not yet decoded, so that a character can span
                        // several \'hh
    std::u16string m_decoded;
};

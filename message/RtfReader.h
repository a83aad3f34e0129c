#pragma once

#include "message/CodePageDecoder.h"
#include "message/DocumentBuilder.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QColor>
#include <QString>

#include <map>
#include <string_view>
#include <vector>

class QTextDocument;

// Reads RTF into a QTextDocument: paragraphs and line breaks, bold, italic, underline, strike-out,
// super- and subscript, fonts and sizes, colours, paragraph alignment and indents, and the text in
// the code pages of its fonts. Pictures, objects, headers, footers, notes and other destinations
// are skipped. One pass over the bytes, with an explicit stack of groups.
class RtfReader final
{
public:
    enum class Error { None, NotRtf, TooDeep };

    // Groups nested deeper than this in the text make the input unreadable. Skipped destinations
    // may nest without limit, as nothing inside them is kept.
    static constexpr int maxGroupDepth = 500;

    // Replaces the content of doc. After TooDeep doc may hold part of the text; after NotRtf it is
    // not touched.
    static Error read(QByteArrayView data, QTextDocument &doc);
    static bool isRtf(QByteArrayView data);

private:
    enum class Destination : quint8 { Text, Skip, FontTable, ColourTable };
    // The kind of run that the last of \loch, \hich, \dbch, \ltrch and \rtlch announced; the
    // associated properties (\ab, \ai, \af) apply to double-byte and right-to-left runs.
    enum class Context : quint8 { Single, DoubleByte, RightToLeft };

    struct CharProps
    {
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool strike = false;
        qint8 assocBold = -1; // -1: not given, the run follows \b
        qint8 assocItalic = -1;
        Context context = Context::Single;
        quint8 vertical = 0; // 0 normal, 1 superscript, 2 subscript
        int font = -1;       // -1: the default font (\deff)
        int assocFont = -1;
        int halfPoints = 0; // 0: not given
        int colour = -1;
        int background = -1;
        bool operator==(const CharProps &) const = default;
    };

    struct ParaProps
    {
        quint8 alignment = 0; // 0 left, 1 centre, 2 right, 3 justified
        int leftIndent = 0;   // all in twips
        int rightIndent = 0;
        int firstIndent = 0;
        int spaceBefore = 0;
        int spaceAfter = 0;
    };

    struct Group
    {
        CharProps chars;
        ParaProps para;
        Destination destination = Destination::Text;
        int unicodeSkip = 1;
    };

    struct Font
    {
        QString name;
        int codePage = 0; // 0: the document's
    };

    struct ControlWord
    {
        std::string_view name; // empty when too long to be RTF
        bool hasParam = false;
        int param = 0;
    };

    RtfReader(QByteArrayView data, QTextDocument &doc);
    Error parse();
    // Reads the letters, the parameter and the delimiting space of a control word at m_pos.
    ControlWord scanControlWord();
    void controlWord(std::string_view word, bool hasParam, int param);
    void controlSymbol(char symbol);
    void skipBinary(int count);
    void textByte(unsigned char byte);
    void textUnit(char16_t unit);
    void unicodeChar(int value);
    void paragraph();
    void beginRun();
    void flushBytes();
    void beginFont(int number);
    void fontNameUnit(char16_t unit);
    void endFont();
    void endColour();
    void popGroup();

    int effectiveFont(const CharProps &props) const;
    int codePageOf(const CharProps &props) const;
    QTextCharFormat charFormat(const CharProps &props) const;
    static QTextBlockFormat blockFormat(const ParaProps &props);

    QByteArrayView m_data;
    qsizetype m_pos = 0;
    DocumentBuilder m_builder;
    CodePageDecoder m_decoder;

    std::vector<Group> m_stack;
    qsizetype m_skippedNesting = 0; // groups open inside the innermost skipped destination
    int m_pendingSkip = 0;          // fallback characters still to drop after \u
    bool m_done = false;

    int m_documentCodePage = CodePageDecoder::windowsLatin1;
    int m_defaultFont = -1;
    std::map<int, Font> m_fonts;
    std::vector<QColor> m_colours;

    int m_fontNumber = -1; // the font table entry being read, or -1
    int m_fontCodePage = 0;
    QByteArray m_fontNameBytes;
    QString m_fontName;
    bool m_fontNameEnded = false;

    int m_red = 0;
    int m_green = 0;
    int m_blue = 0;
    bool m_colourGiven = false;

    bool m_runStarted = false;
    CharProps m_runProps;
    int m_runCodePage = CodePageDecoder::windowsLatin1;
    QByteArray m_bytes; // text bytes of the run not yet decoded, so that a character can span
                        // several \'hh
    QString m_decoded;
};

/*
 * Translates RTF character and paragraph properties into Qt formats. charFormat() looks up fonts
 * and colours in two tables held by reference: they must outlive this object, and entries added
 * later count in later calls. blockFormat() needs no table. Families, sizes, colours and margins
 * that were not given stay unset in the format.
 */
#include "message/RtfFormats.h"

#include "message/RtfColourTable.h"
#include "message/RtfFontTable.h"
#include "message/Twips.h"

RtfFormats::RtfFormats(const RtfFontTable &fonts, const RtfColourTable &colours)
    : m_fonts(fonts)
    , m_colours(colours)
{}

QTextCharFormat RtfFormats::charFormat(const RtfCharProps &props) const
{
    const bool associated = props.associated();
    // An associated value that was given wins even when it is false: bold true with assocBold
    // false makes a double-byte run regular.
    const bool bold = associated ? props.assocBold.value_or(props.bold) : props.bold;
    const bool italic = associated ? props.assocItalic.value_or(props.italic) : props.italic;
    QTextCharFormat format;
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(italic);
    format.setFontUnderline(props.underline);
    format.setFontStrikeOut(props.strike);
    // A font number missing from the table, or a font with an empty name, leaves the family unset.
    if (const RtfFontTable::Font *font = m_fonts.fontOf(props); font && !font->name.isEmpty())
        format.setFontFamilies(QStringList{font->name});
    // Dividing by 2.0 keeps the half: 25 half-points are 12.5 points.
    if (props.halfPoints > 0)
        format.setFontPointSize(props.halfPoints / 2.0);
    // Index -1, an index past the table and a default entry all give an invalid colour, which must
    // not be set.
    if (const QColor c = m_colours.colour(props.colour); c.isValid())
        format.setForeground(c);
    if (const QColor c = m_colours.colour(props.background); c.isValid())
        format.setBackground(c);
    switch (props.vertical) {
    case RtfCharProps::Vertical::Baseline:
        break;
    case RtfCharProps::Vertical::Superscript:
        format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        break;
    case RtfCharProps::Vertical::Subscript:
        format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        break;
    }
    return format;
}

QTextBlockFormat RtfFormats::blockFormat(const RtfParaProps &props)
{
    QTextBlockFormat format;
    switch (props.alignment) {
    case RtfParaProps::Alignment::Left:
        format.setAlignment(Qt::AlignLeft);
        break;
    case RtfParaProps::Alignment::Centre:
        format.setAlignment(Qt::AlignHCenter);
        break;
    case RtfParaProps::Alignment::Right:
        format.setAlignment(Qt::AlignRight);
        break;
    case RtfParaProps::Alignment::Justified:
        format.setAlignment(Qt::AlignJustify);
        break;
    }
    if (props.leftIndent)
        format.setLeftMargin(props.leftIndent / twipsPerPixel);
    if (props.rightIndent)
        format.setRightMargin(props.rightIndent / twipsPerPixel);
    // A negative value passes this test and gives a hanging first line.
    if (props.firstIndent)
        format.setTextIndent(props.firstIndent / twipsPerPixel);
    if (props.spaceBefore)
        format.setTopMargin(props.spaceBefore / twipsPerPixel);
    if (props.spaceAfter)
        format.setBottomMargin(props.spaceAfter / twipsPerPixel);
    return format;
}

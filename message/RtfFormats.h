#pragma once

#include "message/RtfCharProps.h"
#include "message/RtfParaProps.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>

class RtfColourTable;
class RtfFontTable;

// The Qt formats of RTF character and paragraph properties, with the fonts and colours of the
// document's tables.
class RtfFormats final
{
public:
    RtfFormats(const RtfFontTable &fonts, const RtfColourTable &colours);

    QTextCharFormat charFormat(const RtfCharProps &props) const;
    static QTextBlockFormat blockFormat(const RtfParaProps &props);

private:
    const RtfFontTable &m_fonts;
    const RtfColourTable &m_colours;
};

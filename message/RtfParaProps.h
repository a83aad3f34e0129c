#pragma once

#include <QtGlobal>

#include <algorithm>

// The paragraph properties that a group of an RTF document sets.
struct RtfParaProps final
{
    enum class Alignment : quint8 { Left, Centre, Right, Justified };

    Alignment alignment = Alignment::Left;
    int leftIndent = 0; // all in twips
    int rightIndent = 0;
    int firstIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
    bool inTable = false; // \intbl
    int nesting = 0;      // \itap

    // 0 in the body, 1 in a cell of a table, 2 in a table inside a cell, and so on.
    int tableLevel() const { return std::max(nesting, inTable ? 1 : 0); }
};

#pragma once

#include "message/RtfPicture.h"

#include <string_view>

// A control word the reader knows, and what it does. Words not in the table are ignored, and
// start a group to skip when \* marks them as a destination.
struct RtfKeyword final
{
    enum class Kind : quint8 {
        Skip, // a destination whose text is never shown
        FontTable,
        ColourTable,
        Bold,
        Italic,
        Underline,
        UnderlineNone,
        Strike,
        AssocBold,
        AssocItalic,
        AssocFont,
        Single,
        Low,
        DoubleByte,
        RightToLeft,
        Plain,
        Font,
        FontSize,
        Colour,
        Background,
        Super,
        Sub,
        NoSuperSub,
        Pard,
        Par,
        Line,
        Tab,
        AlignLeft,
        AlignCentre,
        AlignRight,
        AlignJustify,
        LeftIndent,
        RightIndent,
        FirstIndent,
        SpaceBefore,
        SpaceAfter,
        Unicode,
        UnicodeSkip,
        Ansi,
        Mac,
        Pc,
        Pca,
        AnsiCodePage,
        DefaultFont,
        Charset,
        CodePage,
        Red,
        Green,
        Blue,
        Bin,
        Char, // the character in `character`
        Hidden,
        Reveal,
        KnownDestination,
        Picture,
        PictureFormat, // the format in `picture`
        PictureGoalWidth,
        PictureGoalHeight,
        PictureScaleX,
        PictureScaleY,
        InTable,
        NestingLevel,
        Cell,       // \cell: the end of a cell of a table at level 1 or deeper
        NestedCell, // \nestcell: the end of a cell of a table at level 2 or deeper
        Row,        // \row: the end of a row of the outer table
        NestedRow,  // \nestrow: the end of a row of the table the paragraph is nested in
        RowDefaults,
        RowLeft,
        CellEdge,
        NestedRowDefinition,
    };

    std::string_view name;
    Kind kind = Kind::Skip;
    char16_t character = 0;
    RtfPicture::Format picture = RtfPicture::Format::None;

    // The keyword of that name, or null.
    static const RtfKeyword *find(std::string_view name);
    // Whether the word may follow \* and keep its meaning; after \* any other word starts a group
    // to skip, as readers that do not know a destination must.
    bool isDestination() const;
};

#pragma once

#include <QtGlobal>

#include <optional>

// The character properties that a group of an RTF document sets for its text.
struct RtfCharProps final
{
    // The kind of run that the last of \loch, \hich, \dbch, \ltrch and \rtlch announced; the
    // associated properties (\ab, \ai, \af) apply to double-byte and right-to-left runs. Low
    // (\loch) announces ASCII, so any byte above it there belongs to a double-byte character.
    enum class Context : quint8 { Single, Low, DoubleByte, RightToLeft };
    enum class Vertical : quint8 { Baseline, Superscript, Subscript };

    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    std::optional<bool> assocBold; // not given: the run follows \b
    std::optional<bool> assocItalic;
    Context context = Context::Single;
    Vertical vertical = Vertical::Baseline;
    int font = -1; // -1: the default font (\deff)
    int assocFont = -1;
    int doubleByteFont = -1; // \f or \af after \dbch
    int halfPoints = 0;      // 0: not given
    int colour = -1;         // -1: not given
    int background = -1;

    bool associated() const
    {
        return context == Context::DoubleByte || context == Context::RightToLeft;
    }
    bool operator==(const RtfCharProps &) const = default;
};

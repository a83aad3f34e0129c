#pragma once

// The code pages that RTF font charsets (\fcharset) stand for.
class RtfCharset final
{
public:
    // The code page of a \fcharset value, or 0 when the charset names none (DEFAULT_CHARSET and
    // unknown values), in which case the document's code page applies.
    static int codePage(int charset);
};

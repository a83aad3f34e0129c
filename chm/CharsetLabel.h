#pragma once

#include <string_view>

// The charset labels that web pages declare, as browsers read them.
class CharsetLabel final
{
public:
    // The code page of a label (any case, blanks around it ignored), or 0 for a label not known.
    static int codePage(std::string_view label);
};

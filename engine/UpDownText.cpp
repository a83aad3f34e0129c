/*
 * Keeps text that already reads as the position, else writes the position in decimal.
 */
#include "engine/UpDownText.h"

#include "engine/IntegerText.h"

std::string UpDownText(std::string_view current, std::uint16_t position)
{
    // The default -1 equals no unsigned position.
    if (StrToIntDef(current, -1) == position)
        return std::string(current);
    return IntToStr(position);
}

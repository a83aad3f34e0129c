/*
 * Gathers colour components and appends a colour as each entry ends, so an entry's index is the
 * number of entries ended before it.
 */
#include "message/RtfColourTable.h"

#include <algorithm>

namespace {

int component(int value)
{
    // 300 becomes 255 and -5 becomes 0, as QColor takes no component outside this range.
    return std::clamp(value, 0, 255);
}

} // namespace

void RtfColourTable::beginEntry()
{
    m_given = false;
    m_red = m_green = m_blue = 0;
}

void RtfColourTable::setRed(int value)
{
    m_red = component(value);
    m_given = true;
}

void RtfColourTable::setGreen(int value)
{
    m_green = component(value);
    m_given = true;
}

void RtfColourTable::setBlue(int value)
{
    m_blue = component(value);
    m_given = true;
}

void RtfColourTable::endEntry()
{
    // An entry without components still takes an index, which keeps later ones in step.
    m_colours.push_back(m_given ? QColor(m_red, m_green, m_blue) : QColor());
    beginEntry();
}

QColor RtfColourTable::colour(int index) const
{
    const auto i = static_cast<size_t>(index);
    return index >= 0 && i < m_colours.size() ? m_colours[i] : QColor();
}

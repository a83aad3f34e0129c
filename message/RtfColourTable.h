#pragma once

#include <QColor>

#include <vector>

// The colours of an RTF document (\colortbl), as its entries come: \red, \green and \blue, each
// entry ended by a semicolon. An entry without them is the default colour (an invalid QColor).
class RtfColourTable final
{
public:
    // Forgets the components of an entry not ended.
    void beginEntry();
    void setRed(int value);
    void setGreen(int value);
    void setBlue(int value);
    void endEntry();

    // The colour of the index, or an invalid QColor for the default colour and indexes past the
    // table.
    QColor colour(int index) const;

private:
    std::vector<QColor> m_colours;
    int m_red = 0;
    int m_green = 0;
    int m_blue = 0;
    bool m_given = false;
};

#pragma once

#include <QtGlobal>

#include <vector>

// The latest row definition (\trowd, \trleft, \cellx) of the tables at each nesting level of an
// RTF document, and the widths of the cells it gives.
class RtfTableRows final
{
public:
    // \trowd: a new definition for the rows of the table at the level, 1 for the outer table.
    void beginDefinition(int level);
    // \trleft, in twips: the left edge of the first cell.
    void setLeft(int twips);
    // \cellx, in twips: the right edge of the next cell. Cells beyond the builder's limit are not
    // counted.
    void addCellEdge(int twips);

    // The widths in pixels of the cells that the definition at the level gives; empty when there
    // is none.
    std::vector<qreal> cellWidths(int level) const;

private:
    struct Definition
    {
        int left = 0;
        std::vector<int> cellEdges;
    };

    Definition *current();

    std::vector<Definition> m_definitions; // by table level
    size_t m_level = 1;
};

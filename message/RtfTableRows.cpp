/*
 * Keeps one row definition per table nesting level and turns its cell edges into pixel widths. A
 * definition has to be begun first; the left edge and cell edges that follow go to the level begun
 * last.
 */
#include "message/RtfTableRows.h"

#include "message/DocumentBuilder.h"
#include "message/Twips.h"

#include <algorithm>

void RtfTableRows::beginDefinition(int level)
{
    m_level = static_cast<size_t>(std::max(level, 1));
    // Grows the list to reach a deeper level but never shrinks it, so outer tables keep their
    // definitions.
    if (m_definitions.size() <= m_level)
        m_definitions.resize(m_level + 1);
    m_definitions[m_level] = Definition();
}

RtfTableRows::Definition *RtfTableRows::current()
{
    // Null until the first definition is begun, which makes an earlier left or cell edge a no-op.
    return m_level < m_definitions.size() ? &m_definitions[m_level] : nullptr;
}

void RtfTableRows::setLeft(int twips)
{
    if (Definition *definition = current())
        definition->left = twips;
}

void RtfTableRows::addCellEdge(int twips)
{
    Definition *definition = current();
    if (definition
        && definition->cellEdges.size() < static_cast<size_t>(DocumentBuilder::maxRowCells)) {
        definition->cellEdges.push_back(twips);
    }
}

std::vector<qreal> RtfTableRows::cellWidths(int level) const
{
    std::vector<qreal> widths;
    if (level < 0 || static_cast<size_t>(level) >= m_definitions.size())
        return widths;
    const Definition &definition = m_definitions[static_cast<size_t>(level)];
    int left = definition.left;
    for (const int edge : definition.cellEdges) {
        // With left 100 and edges 1600, 1300, 3100 the widths are 100, 0 and 120: an edge that
        // runs backwards gives 0, yet the next cell is measured from it.
        widths.push_back(std::max(edge - left, 0) / twipsPerPixel);
        left = edge;
    }
    return widths;
}

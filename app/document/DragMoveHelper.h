#pragma once
// Moves a set of entities by one offset, kept on the machine table and short of the other
// entities, as one undoable move. The document embeds one; the drag and move operations fill its
// lists and the clearance, set the offset, limit it and apply it.
#include <vector>

#include "geometry/entities/Entity.h"

class CRuviRIDoc;

class CDragMoveHelper {
public:
    explicit CDragMoveHelper(CRuviRIDoc* doc) : m_pDoc(doc) {}

    // The entities being dragged and the other entities of the drawing; not owned.
    std::vector<CEntity*> m_vecDragged;
    std::vector<CEntity*> m_vecOthers;
    double m_dOffsetX = 0.0;
    double m_dOffsetY = 0.0;
    double m_dClearance = 0.0;  // mm kept between a dragged outline and another one

    int GetCount() const { return static_cast<int>(m_vecDragged.size()); }
    void SetOffset(double dx, double dy);
    // With the collision check on and both offsets non-zero: keeps the dragged entities' common box
    // on the table (0 to m_dTableSizeX, 0 to m_dTableSizeY) by shortening the offset along its own
    // direction.
    void LimitToTable();
    // Mode 0: a non-zero offset is first shortened along its direction so that no dragged outline
    // comes closer than the clearance to another one ahead of it; then one move (kind 1) of the
    // dragged entities is recorded and executed through the document's undo stack, the selection
    // box moves by the offset and both lists are emptied.
    void Apply(int mode);
    void Clear();

private:
    void LimitByOthers();

    CRuviRIDoc* m_pDoc;
};

#pragma once
// The document as a compound curve's own edits see it: an edit that changes the curve records
// itself as one undoable command of the document's history, which performs it. The document lies
// above the geometry, so it implements this interface.
#include <vector>

#include "platform/mfc/Mfc.h"

class CCompoundCurve;
class CDot;
class CEntity;

class CCurveDocument {
public:
    virtual ~CCurveDocument() = default;

    // Replaces the runs [runStarts[k], runEnds[k]) of the curve's vertices by the dots of runs[k]
    // (runs ascending, the dots handed over to the curve and the history).
    virtual void RecordReplaceRuns(CCompoundCurve* curve, std::vector<int> runStarts,
                                   std::vector<int> runEnds, std::vector<std::vector<CDot*>> runs) = 0;
    // Moves vertex index of the curve by (dx, dy); a closed curve's first and last vertex move
    // together. The caller has taken back any move it showed while the mouse moved.
    virtual void RecordMoveVertex(CCompoundCurve* curve, int index, double dx, double dy) = 0;
    // The visible flag and packed colour (red in the low byte) of the document's layer entry at
    // the index, read from the document's own list; false when there is no such entry.
    virtual bool GetLayerEntry(int layerIndex, bool& visible, COLORREF& colour) const = 0;
    // A new job curve of the document built from the line and arc segments (handed over, freed
    // once the curve is built) for the cutter (0 to 4, -1 none), with the offset outline at the
    // distance when it is above 0.01 in size; null when the segments give no curve.
    virtual CCompoundCurve* AddCompoundCurve(std::vector<CEntity*> segments, int cutter, double offset,
                                             bool circle, double radius) = 0;

protected:
    CCurveDocument() = default;
    CCurveDocument(const CCurveDocument&) = default;
    CCurveDocument& operator=(const CCurveDocument&) = default;
};

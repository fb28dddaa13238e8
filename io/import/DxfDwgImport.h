#pragma once
// The items of a DXF or DWG drawing that the nesting kernel read, made into compound curves apart
// from the job, which the document then hands over to it.
#include <functional>
#include <string>
#include <vector>

#include "geometry/curve/CompoundCurve.h"
#include "platform/mfc/String.h"
#include "platform/nestkernel/ImpData.h"

// One chain of the drawing. A drawing has few layers and many chains: a chain names its layer by
// its place in the list of the drawing's layer names, and its fields are in the order that packs
// them.
struct DrawingCurve {
    std::vector<CEntity*> segments;   // until the curve is built
    CCompoundCurve* curve = nullptr;  // once built; null when it gave no curve
    double depth = 0.0;
    double radius = 0.0;
    unsigned long colour = 0;
    int cutter = -1;
    int layer = 0;
    int router = 0;
    bool circle = false;
    bool withDepth = true;
};

struct DrawingCurves {
    std::vector<DrawingCurve> curves;
    std::vector<std::string> layerNames;
    // The operator cancelled the import: the curves made so far never enter the job.
    bool cancelled = false;
};

// What the walk reads of the machine.
struct DrawingCurveSettings {
    // Millimetres per drawing unit.
    double scale = 1.0;
    // The heads' tool types: a router code goes to the first of heads 0 to 2 that holds the router.
    std::vector<int> headTools;
    // The card's general total depth: the last loose chain at that depth keeps the general path
    // settings. Null without a card.
    const double* generalDepth = nullptr;
};

// The curve of the segments alone (null when none results); the segments are freed, or handed
// back in handBack for the caller to free. Called on several threads at once.
using SegmentCurveBuilder = std::function<CCompoundCurve*(std::vector<CEntity*>& segments, bool circle,
                                                          double radius, std::vector<CEntity*>* handBack)>;

// Walks the drawing's loose items (touching items of one cutter, depth and router flag make one
// chain), then its loops (one chain each); each item goes once it is a segment. The walk reports
// its fraction of the conversion step and stops on the import's cancel.
DrawingCurves MakeDrawingCurves(ZavaDivedevuz::ImpData& data, const DrawingCurveSettings& settings,
                                const SegmentCurveBuilder& build);

// What the reading left out of the drawing, in the operator's language: a line with the count,
// then a line for each entity kind or reason. Empty when nothing was left out.
CString DescribeLeftOut(const ZavaDivedevuz::ImpData& data);

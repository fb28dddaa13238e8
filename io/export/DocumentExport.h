#pragma once
// The job's curves written for other programs: HPGL pen moves, and a DXF drawing with one layer
// per curve name or per tool type of the heads.
#include <string>
#include <vector>

#include "geometry/curve/CompoundCurve.h"
#include "geometry/curve/CurveGroup.h"
#include "platform/mfc/Mfc.h"

// What the DXF export reads of the machine; the document fills it from the machine parameters.
struct DocumentDxfSettings {
    // The printer function is on: the layers are the curves' names, never the heads' tool types.
    bool printerLayers = false;
    // The tool type of each head; a curve whose layer is one of these heads is a head's curve.
    std::vector<int> headTools;

    int HeadCount() const { return static_cast<int>(headTools.size()); }
};

// The curves as pen moves; false with the message in error (or a message box when error is null)
// when the file cannot be written.
bool WriteHpglFile(const CString& path, const CCompoundCurveArray& curves, bool write, bool unused,
                   CString* error);

// Groups the curves for the DXF layers: all in one group when a curve is a head's curve (tool-type
// layers), otherwise one group per curve name in name order, an unnamed curve named "TEMP_NAME_n".
// The curves are handed over to the groups.
void GroupCurvesForDxf(std::vector<CCompoundCurve*>& curves,
                       std::vector<std::vector<CCompoundCurve*>>& groups,
                       const DocumentDxfSettings& settings);

// The tool-type layer name of a head's curve; "N/A" for none.
CString ToolLayerName(const CCompoundCurve* curve, const DocumentDxfSettings& settings);

// The groups as a DXF R2000 drawing, written beside the target and renamed over it once complete.
// 0 with the message in error when the file cannot be written.
int WriteDocumentDxf(const std::string& path, const std::vector<std::vector<CCompoundCurve*>>& groups,
                     const DocumentDxfSettings& settings, CString* error);

#pragma once
// The layer and colour filtering of a drawing that the kernel extracted from a DXF or DWG file:
// the rule record that the filter dialog builds, the stamping and removal that apply it, the list
// of the drawing's layers and colours that the dialog shows, and the extraction by file kind.
#include <string>
#include <vector>

#include "platform/nestkernel/ImpData.h"

// How the layers or colours of an imported drawing are taken into the job. Colours are COLORREF
// values, as the items report them.
struct ImpDataFilterRule {
    // 0 no filtering, 1 by layer, 2 by colour.
    int filterType = 0;
    std::vector<std::string> layersDisabled;
    std::vector<int> colorsDisabled;
    std::vector<std::string> layers;
    std::vector<int> layerCutters;
    std::vector<int> colors;
    std::vector<int> colorCutters;
    // Millimetres, one per row of whichever list the filter type uses.
    std::vector<double> depths;
};

// The cut code of a cutter and a depth: cutter + 1000 x depth in micrometres (truncated). A
// negative cutter means no cutter and gives the kernel's code -1 whatever the depth, since a
// packed negative cutter would decode as cutter 999 with a depth.
int PackCutCode(int cutter, double depthMm);

// Stamps every item and loop that a rule row matches with the row's cut code and removes what
// the disabled rows name; ruleCount gets the number of rows. Filter type 0 changes nothing,
// ruleCount included. With useRuleIndexAsCutter the cutter of row i is 100 + i; rows 900 and
// above cannot be numbered below 1000 and stamp -1: their numbers go to unnumberedRows.
void ConvertImportedDrawing(ZavaDivedevuz::ImpDataPtr drawing, const ImpDataFilterRule& rules, int& ruleCount,
                            bool useRuleIndexAsCutter, std::vector<int>* unnumberedRows = nullptr);

// The distinct layer names and colours of the drawing in first-seen order (loose items, then
// loops).
void CollectImportedLayersAndColors(const ZavaDivedevuz::ImpData& drawing,
                                    std::vector<std::string>& layerNames,
                                    std::vector<unsigned long>& colours);

// The drawing of a ".dxf" or ".krv" file (its extension in any case), or empty. A ".dwg" file
// cannot be read here and gives an empty result with the DWG message; another extension gives an
// empty result and no message. The extension is the text from the last "." of the file name,
// which follows the last "/" or "\".
ZavaDivedevuz::ImpDataPtr ExtractDxfDwgDrawing(const std::string& path, std::string* message = nullptr);

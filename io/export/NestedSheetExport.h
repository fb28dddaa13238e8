#pragma once
// One sheet of a nesting result as a DXF R12 drawing.
#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "platform/nestkernel/GeomItem.h"

// 1 while no nested sheet is being written; its writer clears it while it writes the entities.
extern std::atomic<int> g_bNestExportIdle;

// A layer per part placement (names[i]), each placement's copies (itemCounts[i] items each) as one
// polyline per contour range of contours[names[i]] (a range of one item as that item), and the
// material's lines and arcs on the layer "MAT". progress, when given, goes from 0 to 1 over the
// placements. 1 when written, 0 when the file cannot be written.
int WriteNestedSheetDxf(const std::string& path,
                        const std::vector<std::vector<ZavaDivedevuz::GeomItemPtr>>& groups,
                        const ZavaDivedevuz::GeomItemList& material, const std::vector<std::string>& names,
                        const std::vector<int>& itemCounts,
                        const std::map<std::string, std::vector<int>>& contours,
                        std::atomic<double>* progress);

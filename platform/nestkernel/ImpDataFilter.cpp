/*
 * Applies a rule record to an imported drawing, and picks the reader for a drawing file by its
 * extension. For each loose item and loop, the conversion looks up the first matching row, packs
 * that row's cutter and depth into one integer, stores it on the item, and then erases the item if
 * its layer or colour is disabled. The erasing works on the drawing's own lists, so the caller's
 * drawing changes. Collecting layers and colours reads those same lists, so items erased by an
 * earlier conversion no longer contribute.
 */
#include "platform/nestkernel/ImpDataFilter.h"

#include <algorithm>
#include <cmath>

#include "platform/nestkernel/NestFacade.h"

using namespace ZavaDivedevuz;

namespace {

// Depths beyond this would overflow the packed code.
constexpr double kMaxDepthMm = 2147.0;
constexpr int kRuleIndexCutterBase = 100;
constexpr int kMaxCutter = 999;

template <class T>
bool Contains(const std::vector<T>& list, const T& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The cut code that row i of the rules gives, or false when the row list has no row i.
bool RowCode(const ImpDataFilterRule& rules, size_t row, bool useRuleIndexAsCutter, int& code,
             std::vector<int>* unnumberedRows) {
    const std::vector<int>& cutters = rules.filterType == 1 ? rules.layerCutters : rules.colorCutters;
    // A row without a cutter entry gets -1, which packs to the kernel's code whatever its depth.
    int cutter = row < cutters.size() ? cutters[row] : -1;
    if (useRuleIndexAsCutter) {
        // Row 0 gives cutter 100 and row 899 gives 999; row 900 would give 1000, which would spill
        // into the depth part of the code.
        cutter = kRuleIndexCutterBase + static_cast<int>(row);
        if (cutter > kMaxCutter) {
            // Each item matching the row comes through here, so the check keeps the row from being
            // listed twice.
            if (unnumberedRows != nullptr && !Contains(*unnumberedRows, static_cast<int>(row))) {
                unnumberedRows->push_back(static_cast<int>(row));
            }
            cutter = -1;
        }
    }
    const double depth = row < rules.depths.size() ? rules.depths[row] : 0.0;
    code = PackCutCode(cutter, depth);
    return true;
}

// The first matching row wins, so a later duplicate has no effect; without a match the item keeps
// the code it had.
template <class Item>
void Stamp(Item& item, const ImpDataFilterRule& rules, bool useRuleIndexAsCutter,
           std::vector<int>* unnumbered) {
    size_t row = 0;
    bool found = false;
    if (rules.filterType == 1) {
        for (; row < rules.layers.size(); ++row) {
            if (rules.layers[row] == item.GetLayerName()) {
                found = true;
                break;
            }
        }
    } else if (rules.filterType == 2) {
        for (; row < rules.colors.size(); ++row) {
            // Going through unsigned int keeps a negative int from sign-extending where unsigned
            // long has 64 bits: -1 becomes 0xFFFFFFFF.
            if (static_cast<unsigned long>(static_cast<unsigned int>(rules.colors[row])) == item.GetColor()) {
                found = true;
                break;
            }
        }
    }
    int code = 0;
    if (found && RowCode(rules, row, useRuleIndexAsCutter, code, unnumbered)) {
        item.SetCutCode(code);
    }
}

template <class Item>
bool Removed(const Item& item, const ImpDataFilterRule& rules) {
    if (rules.filterType == 1) {
        return Contains(rules.layersDisabled, item.GetLayerName());
    }
    if (rules.filterType == 2) {
        return std::any_of(rules.colorsDisabled.begin(), rules.colorsDisabled.end(), [&](int colour) {
            return static_cast<unsigned long>(static_cast<unsigned int>(colour)) == item.GetColor();
        });
    }
    return false;
}

// Stamping comes before the removal test, so a row matched only by removed items can still be
// reported in unnumbered. Null entries stay in the list. erase returns the position of the
// following element, so the iterator is advanced only when nothing was erased.
template <class List>
void Apply(List& list, const ImpDataFilterRule& rules, bool useRuleIndexAsCutter,
           std::vector<int>* unnumbered) {
    for (auto it = list.begin(); it != list.end();) {
        if (!*it) {
            ++it;
            continue;
        }
        Stamp(**it, rules, useRuleIndexAsCutter, unnumbered);
        if (Removed(**it, rules)) {
            it = list.erase(it);
        } else {
            ++it;
        }
    }
}

// Changes ASCII letters only, so the result does not depend on the locale.
std::string LowerCase(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

}  // namespace

int PackCutCode(int cutter, double depthMm) {
    if (cutter < 0) {
        return ImpAttributes::kKernelCutCode;
    }
    cutter = std::min(cutter, kMaxCutter);
    // Must come before the clamp, which would let a NaN through to the int conversion; an infinite
    // depth becomes 0 here, not the maximum.
    if (!std::isfinite(depthMm)) {
        depthMm = 0.0;
    }
    // The cap keeps the packed value within a 32-bit int: 2147 mm with cutter 999 gives
    // 2147000999, below 2147483647.
    depthMm = std::clamp(depthMm, 0.0, kMaxDepthMm);
    const int micrometres = static_cast<int>(std::trunc(depthMm * 1000.0));
    // Cutter 3 at 1.5 mm gives 3 + 1000 x 1500 = 1500003, which CutCodeCutter and CutCodeDepth
    // split back into 3 and 1.5.
    return cutter + 1000 * micrometres;
}

void ConvertImportedDrawing(ImpDataPtr drawing, const ImpDataFilterRule& rules, int& ruleCount,
                            bool useRuleIndexAsCutter, std::vector<int>* unnumberedRows) {
    if (!drawing || rules.filterType == 0) {
        return;
    }
    if (ImpLineArcItemListPtr loose = drawing->GetImpLineArcItemList()) {
        Apply(*loose, rules, useRuleIndexAsCutter, unnumberedRows);
    }
    if (ImpPolyDataListPtr loops = drawing->GetImpPolyDataList()) {
        Apply(*loops, rules, useRuleIndexAsCutter, unnumberedRows);
    }
    // The count is that of the rows in the rules, whether or not an item matched them.
    if (rules.filterType == 2) {
        ruleCount = static_cast<int>(rules.colors.size());
    } else if (rules.filterType == 1) {
        ruleCount = static_cast<int>(rules.layers.size());
    }
}

void CollectImportedLayersAndColors(const ImpData& drawing, std::vector<std::string>& layerNames,
                                    std::vector<unsigned long>& colours) {
    layerNames.clear();
    colours.clear();
    auto take = [&](const ImpAttributes& item) {
        if (!Contains(layerNames, item.GetLayerName())) {
            layerNames.push_back(item.GetLayerName());
        }
        if (!Contains(colours, item.GetColor())) {
            colours.push_back(item.GetColor());
        }
    };
    if (ImpLineArcItemListPtr loose = drawing.GetImpLineArcItemList()) {
        for (const ImpLineArcItemPtr& item : *loose) {
            if (item) {
                take(*item);
            }
        }
    }
    if (ImpPolyDataListPtr loops = drawing.GetImpPolyDataList()) {
        for (const ImpPolyDataPtr& poly : *loops) {
            if (poly) {
                take(*poly);
            }
        }
    }
}

ImpDataPtr ExtractDxfDwgDrawing(const std::string& path, std::string* message) {
    if (message != nullptr) {
        message->clear();
    }
    const size_t slash = path.find_last_of("/\\");
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    // A dot ahead of the file name belongs to a folder: in "a.b/part" the dot is at 1 and the name
    // starts at 4, so there is no extension.
    if (dot == std::string::npos || dot < nameStart) {
        return ImpDataPtr();
    }
    const std::string extension = LowerCase(path.substr(dot));
    if (extension == ".dxf" || extension == ".krv") {
        return NestFacade::ExtractGeomItems(path, message);
    }
    if (extension == ".dwg") {
        // A DWG file is read through a DXF copy that no library here can make.
        NestFacade::Dwg2Dxf(path, std::string(), 0, message);
        return ImpDataPtr();
    }
    return ImpDataPtr();
}

#pragma once
// The drawing that the kernel extracted from a DXF file: its loose lines and arcs and its closed
// loops, each with a layer name, a colour and a cut code.
//
// What the items hold:
// - A LineItem runs from its start to its end. An ArcItem has a centre, a radius, a start angle
//   in [0, 2 pi) and a signed sweep (positive counter-clockwise); a full circle is start 0 and
//   sweep 2 pi. A clockwise arc or bulge keeps its negative sweep, so every item runs in the
//   drawing's own direction of travel.
// - Loose items, in file order: LINE, ARC, CIRCLE (one full-circle arc), open polylines in
//   vertex order, and open splines and elliptic arcs as line chains.
// - Loops: closed polylines, closed splines and full ellipses, one loop each.
// - Colours are COLORREF values (0x00BBGGRR). Layer names are UTF-8.
// - The cut code packs cutter + 1000 x depth in micrometres; the kernel's own code is -1 (no
//   cutter, depth 0).
#include <string>
#include <utility>
#include <vector>

#include "platform/nestkernel/GeomItem.h"
#include "platform/nestkernel/ImpDataList.h"

namespace ZavaDivedevuz {

// The code's two halves, with C's truncating division.
inline int CutCodeCutter(int code) {
    return code % 1000;
}
inline double CutCodeDepth(int code) {
    return (code / 1000) / 1000.0;
}

// The attributes each loose item and loop carries.
class ImpAttributes {
public:
    const std::string& GetLayerName() const { return m_strLayer; }
    void SetLayerName(const std::string& name) { m_strLayer = name; }
    unsigned long GetColor() const { return m_color; }
    void SetColor(unsigned long color) { m_color = color; }
    int GetCutCode() const { return m_nCutCode; }
    void SetCutCode(int code) { m_nCutCode = code; }
    int GetCutter() const { return CutCodeCutter(m_nCutCode); }
    double GetDepth() const { return CutCodeDepth(m_nCutCode); }

    static constexpr int kKernelCutCode = -1;

private:
    std::string m_strLayer;
    unsigned long m_color = 0;
    int m_nCutCode = kKernelCutCode;
};

class ImpLineArcItem : public ImpAttributes {
public:
    explicit ImpLineArcItem(GeomItemPtr item) : m_item(std::move(item)) {}
    const GeomItemPtr& GetGeomItem() const { return m_item; }

private:
    GeomItemPtr m_item;
};
using ImpLineArcItemPtr = boost::shared_ptr<ImpLineArcItem>;
using ImpLineArcItemList = std::vector<ImpLineArcItemPtr>;
using ImpLineArcItemListPtr = boost::shared_ptr<ImpLineArcItemList>;

// One closed loop: its items in order.
class ImpPolyData : public GeomItemList, public ImpAttributes {};
using ImpPolyDataPtr = boost::shared_ptr<ImpPolyData>;
using ImpPolyDataList = std::vector<ImpPolyDataPtr>;
using ImpPolyDataListPtr = boost::shared_ptr<ImpPolyDataList>;

class ImpData {
public:
    ImpData() : m_lineArcs(new ImpLineArcItemList), m_polys(new ImpPolyDataList) {}

    // The drawing's own lists: erasing from them changes the drawing.
    ImpLineArcItemListPtr GetImpLineArcItemList() const { return m_lineArcs; }
    ImpPolyDataListPtr GetImpPolyDataList() const { return m_polys; }
    // A new list holding the same item objects (loose items, then loops), so a transform through
    // it moves the drawing.
    GeomItemListPtr GetAllGeomItems() const;
    // The box of every item, as GetAllGeomItems()->GetRectBox() gives it, without the list.
    Rect2D GetRectBox() const;
    // Every item moved in place, as GetAllGeomItems()->Transform(matrix) moves it, without the list.
    void Transform(const Matrix2D& matrix);
    // Whether the drawing has an item, as !GetAllGeomItems()->empty() tells, without the list.
    bool HasGeomItems() const;
    // Loose items plus the items of every loop.
    size_t GetItemCount() const;
    const std::string& GetDxfDwgFullPath() const { return m_strPath; }
    void SetDxfDwgFullPath(const std::string& path) { m_strPath = path; }
    // What the reading left out of the drawing, in the order its message names them: an entity
    // kind, or the kind and why ("LINE of zero length", "in paper space"), with its count. The
    // message says the same in English; the window says it in the operator's language.
    using LeftOutCount = std::pair<std::string, long long>;
    const std::vector<LeftOutCount>& GetLeftOut() const { return m_leftOut; }
    void AddLeftOut(const std::string& what, long long count) { m_leftOut.emplace_back(what, count); }

private:
    ImpLineArcItemListPtr m_lineArcs;
    ImpPolyDataListPtr m_polys;
    std::string m_strPath;
    std::vector<LeftOutCount> m_leftOut;
};

}  // namespace ZavaDivedevuz

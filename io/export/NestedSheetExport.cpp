// One sheet of a nesting result as a DXF R12 drawing: a layer per part placement, the parts'
// contours as polylines (or single entities) and the sheet's material on the layer "MAT".
#include "io/export/NestedSheetExport.h"

#include <dxflib/dl_dxf.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "io/export/DxfExport.h"
#include "platform/mfc/AtomicFile.h"
#include "platform/mfc/File.h"
#include "platform/nestkernel/DxfWriter.h"

std::atomic<int> g_bNestExportIdle{1};

namespace {

using namespace ZavaDivedevuz;

// A single item: a line, a circle, or an arc by the arc rule the document's export uses.
void WriteSingleItem(DL_Dxf& dxf, DL_WriterA& dw, const GeomItem& item, const DL_Attributes& attributes) {
    if (item.GetType() == GeomItem::kLine) {
        const Point2D s = item.GetStartPoint();
        const Point2D e = item.GetEndPoint();
        dxf.writeLine(dw, DL_LineData(s.X(), s.Y(), 0.0, e.X(), e.Y(), 0.0), attributes);
        return;
    }
    const auto* arc = dynamic_cast<const ArcItem*>(&item);
    if (arc == nullptr)
        return;
    const Point2D c = arc->GetCenterPoint();
    if (arc->IsCircle()) {
        dxf.writeCircle(dw, DL_CircleData(c.X(), c.Y(), 0.0, arc->GetRadius()), attributes);
        return;
    }
    const DxfArcAngles angles = DxfArcRule(arc->GetStartAngle(), arc->GetSweepAngle());
    if (angles.circle)
        dxf.writeCircle(dw, DL_CircleData(c.X(), c.Y(), 0.0, arc->GetRadius()), attributes);
    else
        dxf.writeArc(dw, DL_ArcData(c.X(), c.Y(), 0.0, arc->GetRadius(), angles.a1, angles.a2), attributes);
}

// The items first..last-1 of the group as one polyline, closed when it ends where it starts.
void WritePolyline(DL_Dxf& dxf, DL_WriterA& dw, const std::vector<GeomItemPtr>& group, size_t first,
                   size_t last, const DL_Attributes& attributes) {
    const bool closed = group[first]->GetStartPoint().Equal(group[last - 1]->GetEndPoint());
    const int count = static_cast<int>(closed ? last - first : last - first + 1);
    dxf.writePolyline(dw, DL_PolylineData(count, 0, 0, closed ? 1 : 0), attributes);
    for (size_t k = first; k < last; ++k) {
        const Point2D s = group[k]->GetStartPoint();
        double bulge = 0.0;
        if (const auto* arc = dynamic_cast<const ArcItem*>(group[k].get()))
            bulge = std::tan(arc->GetSweepAngle() / 4.0);
        dxf.writeVertex(dw, DL_VertexData(s.X(), s.Y(), 0.0, bulge));
    }
    if (!closed) {
        const Point2D e = group[last - 1]->GetEndPoint();
        dxf.writeVertex(dw, DL_VertexData(e.X(), e.Y(), 0.0, 0.0));
    }
    dxf.writePolylineEnd(dw);
}

}  // namespace

int WriteNestedSheetDxf(const std::string& path,
                        const std::vector<std::vector<ZavaDivedevuz::GeomItemPtr>>& groups,
                        const ZavaDivedevuz::GeomItemList& material, const std::vector<std::string>& names,
                        const std::vector<int>& itemCounts,
                        const std::map<std::string, std::vector<int>>& contours,
                        std::atomic<double>* progress) {
    // dxflib writes the temporary file beside the sheet, which replaces it only once complete.
    bool opened = false;
    const ruviri::AtomicWriteResult written = ruviri::WriteFileAtomically(path, [&](CStdioFile& file) {
        DL_Dxf dxf;
        std::unique_ptr<DL_WriterA> writer(dxf.out(file.GetFilePath().GetString(), DL_Codes::AC1009));
        if (!writer)
            return false;
        opened = true;
        DL_WriterA& dw = *writer;
        g_bNestExportIdle = 0;
        dxf.writeHeader(dw);
        dw.sectionEnd();
        // The sheet's tables as they have always stood: no viewport, the line type table sized
        // for every line type though only CONTINUOUS is written, a layer table (sized by the
        // groups, empty ones too) only when there are groups, and no blocks section.
        const size_t count = groups.size();
        DxfTables tables;
        tables.viewport = false;
        tables.linetypeCount = static_cast<int>(DxfLinetypes().size());
        tables.layerTable = count > 0;
        tables.layerCount = static_cast<int>(count);
        for (size_t i = 0; i < count; ++i) {
            if (!groups[i].empty() && i < names.size())
                tables.layers.push_back(DxfLayer{names[i], static_cast<int>(i % 15)});
        }
        WriteDxfTables(dxf, dw, tables);

        dw.sectionEntities();
        for (size_t i = 0; i < count; ++i) {
            const std::vector<GeomItemPtr>& group = groups[i];
            if (group.empty() || i >= names.size() || i >= itemCounts.size())
                continue;
            if (progress != nullptr)
                *progress = static_cast<double>(i) / static_cast<double>(count);
            const DL_Attributes attributes(names[i], 256, -1, "BYLAYER", 1.0);
            const int perCopy = itemCounts[i];
            if (perCopy < 2) {
                for (const GeomItemPtr& item : group)
                    if (item)
                        WriteSingleItem(dxf, dw, *item, attributes);
                continue;
            }
            const auto entry = contours.find(names[i]);
            if (entry == contours.end())
                continue;  // no contour ranges: nothing is written for the part's copies
            const std::vector<int>& starts = entry->second;
            const size_t copies = group.size() / static_cast<size_t>(perCopy);
            for (size_t j = 0; j < copies; ++j) {
                const size_t base = j * static_cast<size_t>(perCopy);
                for (size_t m = 1; m < starts.size(); ++m) {
                    // A range outside the copy would read another copy's items or beyond the group.
                    if (starts[m - 1] < 0 || starts[m] <= starts[m - 1] || starts[m] > perCopy)
                        continue;
                    const size_t s = base + static_cast<size_t>(starts[m - 1]);
                    const size_t e = base + static_cast<size_t>(starts[m]);
                    if (e - s == 1) {
                        if (group[s])
                            WriteSingleItem(dxf, dw, *group[s], attributes);
                    } else {
                        WritePolyline(dxf, dw, group, s, e, attributes);
                    }
                }
            }
        }
        const DL_Attributes materialAttributes("MAT", 256, -1, "BYLAYER", 1.0);
        for (const GeomItemPtr& item : material) {
            if (const auto* line = dynamic_cast<const LineItem*>(item.get())) {
                const Point2D s = line->GetStartPoint();
                const Point2D e = line->GetEndPoint();
                dxf.writeLine(dw, DL_LineData(s.X(), s.Y(), 0.0, e.X(), e.Y(), 0.0), materialAttributes);
            } else if (const auto* arc = dynamic_cast<const ArcItem*>(item.get())) {
                const Point2D c = arc->GetCenterPoint();
                const double toDegrees = 180.0 / std::numbers::pi;
                dxf.writeArc(dw,
                             DL_ArcData(c.X(), c.Y(), 0.0, arc->GetRadius(), arc->GetStartAngle() * toDegrees,
                                        (arc->GetStartAngle() + arc->GetSweepAngle()) * toDegrees),
                             materialAttributes);
            }
        }
        if (progress != nullptr)
            *progress = 1.0;
        g_bNestExportIdle = 1;
        dw.sectionEnd();
        dxf.writeObjects(dw);
        dxf.writeObjectsEnd(dw);
        dw.dxfEOF();
        dw.close();
        return true;
    });
    if (!opened)
        return 0;
    return written.ok ? 1 : 0;
}

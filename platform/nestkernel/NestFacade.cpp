/*
 * Writes kernel lines and arcs to a DXF file through dxflib, and answers a DWG conversion request
 * with false and a fixed message. The writing obtains its writer from a helper that begins the
 * entities, emits one entity per line, arc or circle in list order, and finishes with the matching
 * helper, which is given the same version.
 */
#include "platform/nestkernel/NestFacade.h"

#include "platform/nestkernel/DxfWriter.h"

#include <dxflib/dl_dxf.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace ZavaDivedevuz {

bool NestFacade::Dwg2Dxf(const std::string& dwgPath, const std::string& dxfPath, int versionType,
                         std::string* message) {
    (void)dwgPath;
    (void)dxfPath;
    (void)versionType;
    // No DWG reader is packaged for this platform.
    if (message != nullptr) {
        *message = kDwgMessage;
    }
    return false;
}

bool NestFacade::GeomItems2DxfDwg(const GeomItemList& items, const std::string& path, int versionType,
                                  int flag) {
    (void)flag;
    DL_Dxf dxf;
    // Any version type other than 1 selects R2000.
    const DL_Codes::version version = versionType == 1 ? DL_Codes::AC1009 : DL_Codes::AC1015;
    std::unique_ptr<DL_WriterA> writer = BeginDxfEntities(dxf, path, version);
    if (!writer) {
        return false;
    }
    DL_WriterA& dw = *writer;
    // Layer 0 with by-layer colour (256), width (-1) and line type, so the entities take their
    // look from the layer.
    const DL_Attributes attributes("0", 256, -1, "BYLAYER", 1.0);
    for (const GeomItemPtr& item : items) {
        if (!item) {
            continue;
        }
        if (item->GetType() == GeomItem::kLine) {
            const Point2D s = item->GetStartPoint();
            const Point2D e = item->GetEndPoint();
            dxf.writeLine(dw, DL_LineData(s.X(), s.Y(), 0.0, e.X(), e.Y(), 0.0), attributes);
            continue;
        }
        const auto* arc = dynamic_cast<const ArcItem*>(item.get());
        if (arc == nullptr) {
            continue;
        }
        const Point2D c = arc->GetCenterPoint();
        // Circles are split off first: as an arc, start 0 and sweep 2 pi would give the angles 0
        // and 360, which name the same point.
        if (arc->IsCircle()) {
            dxf.writeCircle(dw, DL_CircleData(c.X(), c.Y(), 0.0, arc->GetRadius()), attributes);
            continue;
        }
        // DXF arcs run counter-clockwise: a clockwise item is written from its end to its start.
        double from = arc->GetStartAngle();
        double to = arc->GetStartAngle() + arc->GetSweepAngle();
        // Start 90 degrees with sweep -90 gives from 90 and to 0; swapped, it is written as 0 to
        // 90, the same curve.
        if (arc->GetSweepAngle() < 0.0) {
            std::swap(from, to);
        }
        const double toDegrees = 180.0 / std::numbers::pi;
        dxf.writeArc(dw, DL_ArcData(c.X(), c.Y(), 0.0, arc->GetRadius(), from * toDegrees, to * toDegrees),
                     attributes);
    }
    EndDxfEntities(dxf, dw, version);
    return true;
}

}  // namespace ZavaDivedevuz

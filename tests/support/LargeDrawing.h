#pragma once
// A large DXF drawing of the mix an operator's nesting jobs bring: of every eight entities four
// closed rectangles (every third of them with a bulged corner), two circles and two lines, each in
// a cell of its own over 2,000 x 1,500 mm, on four layers. Written through dxflib.
#include <dxflib/dl_dxf.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/nestkernel/DxfWriter.h"

namespace ruviri::test {

inline bool WriteLargeDrawing(const std::string& path, long entities) {
    DL_Dxf dxf;
    const std::vector<ZavaDivedevuz::DxfLayer> layers = {{"L0", 1}, {"L1", 2}, {"L2", 3}, {"L3", 4}};
    std::unique_ptr<DL_WriterA> writer = ZavaDivedevuz::BeginDxfEntities(dxf, path, DL_Codes::AC1015, layers);
    if (!writer)
        return false;
    DL_WriterA& dw = *writer;
    // Square cells over the area, as many as entities.
    const double area = 2000.0 * 1500.0;
    const double cell = std::sqrt(area / static_cast<double>(std::max(1L, entities)));
    const long columns = std::max(1L, static_cast<long>(2000.0 / cell));
    for (long i = 0; i < entities; ++i) {
        const double x = static_cast<double>(i % columns) * cell;
        const double y = static_cast<double>(i / columns) * cell;
        const double s = cell * 0.8;
        const std::string layer = "L" + std::to_string(i % 4);
        const DL_Attributes attributes(layer, 256, -1, "BYLAYER", 1.0);
        switch (i % 8) {
            case 0:
            case 1:
            case 2:
            case 3: {
                dxf.writePolyline(dw, DL_PolylineData(4, 0, 0, 1), attributes);
                const double bulge = i % 3 == 0 ? 0.3 : 0.0;
                dxf.writeVertex(dw, DL_VertexData(x + 0.1 * s, y + 0.1 * s, 0, 0));
                dxf.writeVertex(dw, DL_VertexData(x + s, y + 0.1 * s, 0, bulge));
                dxf.writeVertex(dw, DL_VertexData(x + s, y + s, 0, 0));
                dxf.writeVertex(dw, DL_VertexData(x + 0.1 * s, y + s, 0, 0));
                dxf.writePolylineEnd(dw);
                break;
            }
            case 4:
            case 5:
                dxf.writeCircle(dw, DL_CircleData(x + s / 2, y + s / 2, 0, s / 3), attributes);
                break;
            default:
                dxf.writeLine(dw, DL_LineData(x, y + s / 2, 0, x + s, y + s / 2 + (i % 5) * 0.05 * s, 0),
                              attributes);
                break;
        }
    }
    ZavaDivedevuz::EndDxfEntities(dxf, dw, DL_Codes::AC1015);
    return true;
}

}  // namespace ruviri::test

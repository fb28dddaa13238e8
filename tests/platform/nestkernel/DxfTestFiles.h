#pragma once
// Small DXF files for the extraction tests, written as their group pairs, and measures of the
// extracted drawing (lengths, loop areas, boxes) worked out from the items.
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "platform/nestkernel/ImpData.h"
#include "platform/nestkernel/NestFacade.h"
#include "tests/support/TestSupport.h"

namespace dxftest {

using Pairs = std::vector<std::pair<int, std::string>>;

inline std::string Text(const Pairs& pairs) {
    std::string out;
    for (const auto& [code, value] : pairs) {
        out += std::to_string(code) + "\n" + value + "\n";
    }
    return out;
}

// A file of a LAYER table (name, colour, optional true colour), a BLOCKS section and the
// ENTITIES section.
struct Layer {
    std::string name;
    int aci;
    int trueColour = -1;
};

inline std::string File(const std::string& entities, const std::string& blocks = std::string(),
                        const std::vector<Layer>& layers = {}, const std::string& header = std::string()) {
    std::string out;
    if (!header.empty()) {
        out += Text({{0, "SECTION"}, {2, "HEADER"}}) + header + Text({{0, "ENDSEC"}});
    }
    if (!layers.empty()) {
        out += Text(
            {{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}, {70, std::to_string(layers.size())}});
        for (const Layer& layer : layers) {
            Pairs p{
                {0, "LAYER"}, {2, layer.name}, {70, "0"}, {62, std::to_string(layer.aci)}, {6, "CONTINUOUS"}};
            if (layer.trueColour >= 0) {
                p.push_back({420, std::to_string(layer.trueColour)});
            }
            out += Text(p);
        }
        out += Text({{0, "ENDTAB"}, {0, "ENDSEC"}});
    }
    if (!blocks.empty()) {
        out += Text({{0, "SECTION"}, {2, "BLOCKS"}}) + blocks + Text({{0, "ENDSEC"}});
    }
    out += Text({{0, "SECTION"}, {2, "ENTITIES"}}) + entities + Text({{0, "ENDSEC"}, {0, "EOF"}});
    return out;
}

inline std::string Block(const std::string& name, const std::string& entities, double bx = 0.0,
                         double by = 0.0) {
    return Text({{0, "BLOCK"},
                 {8, "0"},
                 {2, name},
                 {70, "0"},
                 {10, std::to_string(bx)},
                 {20, std::to_string(by)},
                 {30, "0"},
                 {3, name}}) +
           entities + Text({{0, "ENDBLK"}, {8, "0"}});
}

inline std::string Num(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", v);
    return buffer;
}

inline std::string Line(double x1, double y1, double x2, double y2, const std::string& layer = "0",
                        const Pairs& extra = {}) {
    Pairs p{{0, "LINE"}, {8, layer}};
    p.insert(p.end(), extra.begin(), extra.end());
    Pairs q{{10, Num(x1)}, {20, Num(y1)}, {30, "0"}, {11, Num(x2)}, {21, Num(y2)}, {31, "0"}};
    p.insert(p.end(), q.begin(), q.end());
    return Text(p);
}

// An old-style POLYLINE of the flags, its VERTEX records (Vertex) and its SEQEND.
inline std::string Vertex(double x, double y, int flags) {
    return Text({{0, "VERTEX"}, {8, "0"}, {10, Num(x)}, {20, Num(y)}, {30, "0"}, {70, std::to_string(flags)}});
}

inline std::string OldPolyline(int flags, const std::string& vertices) {
    return Text({{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {10, "0"}, {20, "0"}, {30, "0"},
                 {70, std::to_string(flags)}}) +
           vertices + Text({{0, "SEQEND"}, {8, "0"}});
}

// An ELLIPSE about the origin with the major axis's end point, the ratio of the axes and the
// parameters of its ends.
inline std::string Ellipse(double majorX, double majorY, double ratio, double start, double end) {
    return Text({{0, "ELLIPSE"},
                 {8, "0"},
                 {10, "0"},
                 {20, "0"},
                 {30, "0"},
                 {11, Num(majorX)},
                 {21, Num(majorY)},
                 {31, "0"},
                 {40, Num(ratio)},
                 {41, Num(start)},
                 {42, Num(end)}});
}

// An INSERT of the block at (x, y).
inline std::string InsertText(const std::string& block, double x, double y, const Pairs& extra = {},
                              const std::string& layer = "0") {
    Pairs p{{0, "INSERT"}, {8, layer}, {2, block}, {10, Num(x)}, {20, Num(y)}, {30, "0"}};
    p.insert(p.end(), extra.begin(), extra.end());
    return Text(p);
}

// An LWPOLYLINE of (x, y, bulge) vertices.
inline std::string LwPolyline(const std::vector<std::array<double, 3>>& vertices, bool closed,
                              const std::string& layer = "0", const Pairs& extra = {}) {
    Pairs p{{0, "LWPOLYLINE"}, {8, layer}, {90, std::to_string(vertices.size())}, {70, closed ? "1" : "0"}};
    p.insert(p.end(), extra.begin(), extra.end());
    for (const auto& v : vertices) {
        p.push_back({10, Num(v[0])});
        p.push_back({20, Num(v[1])});
        if (v[2] != 0.0) {
            p.push_back({42, Num(v[2])});
        }
    }
    return Text(p);
}

// Writes the text under name in the test program folder and extracts it.
inline ZavaDivedevuz::ImpDataPtr Extract(const std::string& text, std::string* message = nullptr,
                                         const std::string& name = "drawing.dxf") {
    const std::filesystem::path path = ruviri::test::ProgramFolder() / name;
    ruviri::test::WriteFileBytes(path, text);
    return ZavaDivedevuz::NestFacade::ExtractGeomItems(path.string(), message);
}

inline double ItemLength(const ZavaDivedevuz::GeomItem& item) {
    if (const auto* arc = dynamic_cast<const ZavaDivedevuz::ArcItem*>(&item)) {
        return arc->GetRadius() * std::fabs(arc->GetSweepAngle());
    }
    const auto s = item.GetStartPoint();
    const auto e = item.GetEndPoint();
    return std::hypot(e.X() - s.X(), e.Y() - s.Y());
}

inline double Length(const ZavaDivedevuz::GeomItemList& items) {
    double sum = 0.0;
    for (const auto& item : items) {
        sum += ItemLength(*item);
    }
    return sum;
}

// Signed area enclosed by a closed chain of items (the chord polygon plus each arc's segment).
inline double SignedArea(const ZavaDivedevuz::GeomItemList& items) {
    double area = 0.0;
    for (const auto& item : items) {
        const auto s = item->GetStartPoint();
        const auto e = item->GetEndPoint();
        area += (s.X() * e.Y() - e.X() * s.Y()) / 2.0;
        if (const auto* arc = dynamic_cast<const ZavaDivedevuz::ArcItem*>(item.get())) {
            const double t = arc->GetSweepAngle();
            const double r = arc->GetRadius();
            area += r * r / 2.0 * (t - std::sin(t));
        }
    }
    return area;
}

// The point halfway along an arc item.
inline ZavaDivedevuz::Point2D ArcMiddle(const ZavaDivedevuz::ArcItem& arc) {
    const double t = arc.GetStartAngle() + arc.GetSweepAngle() / 2.0;
    const auto c = arc.GetCenterPoint();
    return ZavaDivedevuz::Point2D(c.X() + arc.GetRadius() * std::cos(t),
                                  c.Y() + arc.GetRadius() * std::sin(t));
}

// The loose items of the drawing as one list, in order.
inline ZavaDivedevuz::GeomItemList Loose(const ZavaDivedevuz::ImpData& data) {
    ZavaDivedevuz::GeomItemList items;
    for (const auto& item : *data.GetImpLineArcItemList()) {
        items.push_back(item->GetGeomItem());
    }
    return items;
}

}  // namespace dxftest

// The DXF R12 file of a nested sheet, read back with dxflib's own reader.
#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "app/document/RuviRIDoc.h"

namespace {

using namespace ZavaDivedevuz;

struct Entity {
    std::string kind;
    std::string layer;
    std::vector<double>
        values;  // a polyline: its count field (R12 keeps none), flags, then x, y, bulge per vertex
};

// Receives dxflib's callbacks in file order. Colour and layer are taken from the adapter's
// attributes during the callback, since the next record replaces them.
class SheetContent : public DL_CreationAdapter {
public:
    std::vector<std::pair<std::string, int>> layers;
    std::vector<Entity> entities;
    void addLayer(const DL_LayerData& data) override {
        layers.emplace_back(data.name, getAttributes().getColor());
    }
    void addLine(const DL_LineData& d) override { Add("LINE", {d.x1, d.y1, d.x2, d.y2}); }
    void addCircle(const DL_CircleData& d) override { Add("CIRCLE", {d.cx, d.cy, d.radius}); }
    void addArc(const DL_ArcData& d) override { Add("ARC", {d.cx, d.cy, d.radius, d.angle1, d.angle2}); }
    void addPolyline(const DL_PolylineData& d) override {
        Add("POLYLINE", {static_cast<double>(d.number), static_cast<double>(d.flags)});
    }
    void addVertex(const DL_VertexData& d) override {
        // A vertex belongs to the polyline reported last; one that came before any entity is
        // dropped, because back() on an empty vector is undefined.
        if (!entities.empty())
            entities.back().values.insert(entities.back().values.end(), {d.x, d.y, d.bulge});
    }
    // Gives the kinds in file order. An undeclared layer and a declared one without entities both
    // give an empty list, so the declared layers are checked separately.
    std::vector<std::string> Kinds(const std::string& layer) const {
        std::vector<std::string> kinds;
        for (const Entity& e : entities)
            if (e.layer == layer)
                kinds.push_back(e.kind);
        return kinds;
    }

private:
    void Add(const char* kind, std::vector<double> values) {
        entities.push_back({kind, getAttributes().getLayer(), std::move(values)});
    }
};

GeomItemPtr Line(double x1, double y1, double x2, double y2) {
    return GeomItemPtr(new LineItem(Point2D(x1, y1), Point2D(x2, y2)));
}

// A square contour of four lines at (x, y).
void AddSquare(std::vector<GeomItemPtr>& group, double x, double y, double side) {
    // Each side starts where the one before ends and the last returns to (x, y), so four items in
    // a row form a closed contour. The contour ranges in the tests count on this order and on
    // exactly four items.
    group.push_back(Line(x, y, x + side, y));
    group.push_back(Line(x + side, y, x + side, y + side));
    group.push_back(Line(x + side, y + side, x, y + side));
    group.push_back(Line(x, y + side, x, y));
}

// No card and no document are needed, because WriteNestedSheetDXF is called as a static function.
// What it shares with the rest of the program are the idle flag and the progress entry that the
// tests look at.
class NestedSheetExport : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }
    SheetContent Read(const std::string& path) {
        SheetContent content;
        DL_Dxf dxf;
        EXPECT_TRUE(dxf.in(path, &content)) << path;
        return content;
    }
    QTemporaryDir dir;
};

TEST_F(NestedSheetExport, ALayerPerPlacementPolylinesPerContourAndTheMaterial) {
    // Part "P": a square with a slot (an open contour of two lines), placed twice in one group;
    // part "C": a circle (one item a copy); part "Q" has no contour ranges.
    std::vector<GeomItemPtr> p;
    // One copy is six items, the square at 0 to 3 and the slot at 4 and 5, so the group holds
    // twelve and the second copy starts at item 6.
    for (int copy = 0; copy < 2; ++copy) {
        AddSquare(p, copy * 200.0, 0, 100);
        p.push_back(Line(copy * 200.0 + 10, 10, copy * 200.0 + 50, 10));
        p.push_back(Line(copy * 200.0 + 50, 10, copy * 200.0 + 50, 30));
    }
    std::vector<GeomItemPtr> c{GeomItemPtr(new ArcItem(Point2D(500, 50), 40, 0, 2 * std::numbers::pi))};
    std::vector<GeomItemPtr> q;
    AddSquare(q, 700, 0, 50);
    GeomItemList material;
    material.push_back(Line(0, 0, 1200, 0));
    material.push_back(GeomItemPtr(new ArcItem(Point2D(600, 400), 100, 0, std::numbers::pi / 2)));
    const std::string path = Path("KRVNest_sheet.dxf");
    g_bNestExportIdle = 1;
    // The numbers 6, 1, 4, 4 are the items of one copy, and {0, 4, 6} are the bounds of its
    // contours: items 0 to 3 and items 4 to 5. Twelve items at six a copy are two copies with two
    // contours each, hence the four polylines on "P". The empty group "E" gets no layer.
    ASSERT_EQ(CRuviRIDoc::WriteNestedSheetDXF(path, {p, c, q, {}}, material, {"P", "C", "Q", "E"},
                                              {6, 1, 4, 4}, {{"P", {0, 4, 6}}, {"C", {0, 1}}}),
              1);
    EXPECT_EQ(g_bNestExportIdle, 1);
    // The progress ends at exactly 1 and the idle flag is up after the call, so the export has
    // reported its end in both shared values.
    EXPECT_DOUBLE_EQ(g_dProgress[1].m_dValue, 1.0);

    std::ifstream file(path);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("AC1009"), std::string::npos) << "an R12 file";

    const SheetContent content = Read(path);
    // One layer per non-empty placement, coloured by its index; "MAT" is not declared.
    std::vector<std::pair<std::string, int>> layers;
    // Layer "0" is left out of the comparison, so the check does not depend on whether the file
    // declares it.
    for (const auto& layer : content.layers)
        if (layer.first != "0")
            layers.push_back(layer);
    EXPECT_EQ(layers, (std::vector<std::pair<std::string, int>>{{"P", 0}, {"C", 1}, {"Q", 2}}));
    EXPECT_EQ(content.Kinds("P"), (std::vector<std::string>{"POLYLINE", "POLYLINE", "POLYLINE", "POLYLINE"}));
    EXPECT_EQ(content.Kinds("C"), (std::vector<std::string>{"CIRCLE"}));
    EXPECT_TRUE(content.Kinds("Q").empty()) << "no contour ranges, nothing written";
    // The material's items are written one by one and are not joined into polylines.
    EXPECT_EQ(content.Kinds("MAT"), (std::vector<std::string>{"LINE", "ARC"}));

    std::vector<const Entity*> polylines;
    for (const Entity& e : content.entities)
        if (e.kind == "POLYLINE")
            polylines.push_back(&e);
    ASSERT_EQ(polylines.size(), 4u);
    // The square: closed, four vertices; the slot: open, three vertices (its end point added).
    EXPECT_EQ(static_cast<int>(polylines[0]->values[1]) & 1, 1);
    EXPECT_EQ(polylines[0]->values.size(), 2u + 4u * 3u);
    EXPECT_EQ(static_cast<int>(polylines[1]->values[1]) & 1, 0);
    EXPECT_EQ(polylines[1]->values.size(), 2u + 3u * 3u);
    // Index 2 + 2 * 3 + 1 is the y of the third vertex: the end of the slot's last line, (50, 30).
    // Start points alone would give two vertices and lose it.
    EXPECT_DOUBLE_EQ(polylines[1]->values[2 + 2 * 3 + 1], 30.0);
    // The second copy lies where its items are.
    EXPECT_DOUBLE_EQ(polylines[2]->values[2], 200.0);
    for (const Entity& e : content.entities)
        if (e.kind == "ARC" && e.layer == "MAT") {
            // The quarter turn given as pi / 2 comes back in degrees.
            EXPECT_DOUBLE_EQ(e.values[3], 0.0);
            EXPECT_DOUBLE_EQ(e.values[4], 90.0);
        }
}

TEST_F(NestedSheetExport, NoGroupsGiveNoLayerTableAndAnUnwritableFileGivesZero) {
    const std::string path = Path("empty.dxf");
    // Without groups and material the result is still 1 and the file can still be read.
    ASSERT_EQ(CRuviRIDoc::WriteNestedSheetDXF(path, {}, GeomItemList(), {}, {}, {}), 1);
    EXPECT_TRUE(Read(path).entities.empty());

    // 0.25 is neither the value at a start nor the one at the end, so a change made by the failing
    // call would show. It is exact in binary, so it can be compared for equality.
    g_dProgress[1].m_dValue = 0.25;
    g_bNestExportIdle = 1;
    std::vector<GeomItemPtr> p;
    AddSquare(p, 0, 0, 10);
    EXPECT_EQ(CRuviRIDoc::WriteNestedSheetDXF(Path("no/such/folder/x.dxf"), {p}, GeomItemList(), {"P"}, {4},
                                              {{"P", {0, 4}}}),
              0);
    EXPECT_EQ(g_dProgress[1].m_dValue, 0.25) << "a file that cannot be opened changes neither shared value";
    EXPECT_EQ(g_bNestExportIdle, 1);
}

}  // namespace

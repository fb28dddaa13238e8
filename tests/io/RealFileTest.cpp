// Files written by other programs from drawings of our own (tests/io/data/README.md says how each
// was made): each reads right, or is refused with its message.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "io/GCodeReader.h"
#include "io/PolyLineCore/BinaryPolyLineList.h"
#include "tests/io/IoTestSupport.h"

using ruviri::test::FixturePath;
using ruviri::test::HpglPolyline;
using ruviri::test::HpglPolylines;
using ruviri::test::ReadFileBytes;

namespace {

struct Box {
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    void Add(int x, int y) {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    int Width() const { return maxX - minX; }
    int Height() const { return maxY - minY; }
    double CentreX() const { return (minX + maxX) / 2.0; }
    double CentreY() const { return (minY + maxY) / 2.0; }
};

Box BoxOf(const HpglPolyline& polyline) {
    Box box;
    for (const auto& [x, y] : polyline.points)
        box.Add(x, y);
    return box;
}

struct Plot {
    int result = 0;
    std::vector<HpglPolyline> polylines;
    ReaderReport report;
};

Plot ReadPlot(const std::string& name) {
    CBinaryPolyLineList list;
    Plot plot;
    plot.result = list.ParseHPGLText(CString(ReadFileBytes(FixturePath("io/data/" + name))));
    plot.polylines = HpglPolylines(list);
    plot.report = list.GetReport();
    return plot;
}

std::vector<CString> FileLines(const std::string& name) {
    std::istringstream in(ReadFileBytes(FixturePath("io/data/" + name)));
    std::vector<CString> lines;
    for (std::string line; std::getline(in, line);)
        lines.emplace_back(line);
    return lines;
}

// The drawing: a 200 x 150 pt frame, a circle of radius 40 pt at its centre and a triangle.
void ExpectPostScriptDrawing(const Plot& plot, bool circleDrawn) {
    ASSERT_EQ(plot.result, 1);
    ASSERT_TRUE(plot.report.IsAccepted()) << plot.report.GetRefusal().GetString();
    ASSERT_EQ(plot.polylines.size(), 3u);
    const Box frame = BoxOf(plot.polylines[0]);
    EXPECT_EQ(plot.polylines[0].points.size(), 5u);
    EXPECT_EQ(plot.polylines[0].points.front(), plot.polylines[0].points.back());
    EXPECT_NEAR(static_cast<double>(frame.Width()) / frame.Height(), 200.0 / 150.0, 0.002);
    const Box circle = BoxOf(plot.polylines[1]);
    if (circleDrawn) {
        EXPECT_GT(plot.polylines[1].points.size(), 30u);
        EXPECT_NEAR(static_cast<double>(circle.Width()) / frame.Width(), 80.0 / 200.0, 0.002);
        EXPECT_NEAR(circle.CentreX(), frame.CentreX(), 2.0);
        EXPECT_NEAR(circle.CentreY(), frame.CentreY(), 2.0);
    } else {
        // Only the point where the curve began; the report names the curve instruction.
        EXPECT_EQ(plot.polylines[1].points.size(), 1u);
    }
    const Box triangle = BoxOf(plot.polylines[2]);
    EXPECT_EQ(plot.polylines[2].points.size(), 4u);
    EXPECT_NEAR(static_cast<double>(triangle.Width()) / frame.Width(), 50.0 / 200.0, 0.002);
    EXPECT_NEAR(triangle.minX - frame.minX, frame.Width() * 20.0 / 200.0, 2.0);
}

}  // namespace

TEST(RealFiles, PlotterFilesFromPstoeditAndLibplot) {
    // pstoedit writes plotter units of 1/1016 inch directly: the frame is 200 pt = 2822 units.
    for (const char* name : {"pstoedit-hpgl.plt", "pstoedit-hpgl2.plt"}) {
        SCOPED_TRACE(name);
        const Plot plot = ReadPlot(name);
        ExpectPostScriptDrawing(plot, true);
        const Box frame = BoxOf(plot.polylines[0]);
        EXPECT_EQ(frame.minX, 705);
        EXPECT_EQ(frame.minY, 564);
        EXPECT_EQ(frame.Width(), 2822);
        EXPECT_EQ(frame.Height(), 2117);
        EXPECT_TRUE(plot.report.IsClean());
    }
    // GNU libplot fits the page into IP/SC user units and fills with polygon mode.
    const Plot libplot = ReadPlot("libplot-hpgl.plt");
    ExpectPostScriptDrawing(libplot, true);
    EXPECT_EQ(BoxOf(libplot.polylines[0]).Width(), 2052);
    EXPECT_EQ(libplot.report.GetNotImportedCount("PM"), 6);
    EXPECT_EQ(libplot.report.GetNotImportedCount("EP"), 3);
    // Its PCL form is wrapped in PCL escapes and draws the circle as a Bezier curve.
    const Plot pcl = ReadPlot("libplot-pcl.plt");
    ExpectPostScriptDrawing(pcl, false);
    EXPECT_EQ(BoxOf(pcl.polylines[0]).Width(), 2822);
    EXPECT_EQ(pcl.report.GetNotImportedCount("BZ"), 1);
}

TEST(RealFiles, PlotterFileFromInkscape) {
    // 100 x 80 mm page: a 60 x 40 mm rectangle, a circle of 24 mm and a triangle of 20 x 15 mm,
    // at 40 units per millimetre, the outlines widened by the exporter's 0.25 mm tool offset.
    const Plot plot = ReadPlot("inkscape.plt");
    ASSERT_EQ(plot.result, 1);
    EXPECT_TRUE(plot.report.IsClean());
    ASSERT_EQ(plot.polylines.size(), 4u);
    EXPECT_EQ(plot.polylines[0].points, (std::vector<std::pair<int, int>>{{0, 0}, {0, 90}}));  // its pre-cut
    const Box rectangle = BoxOf(plot.polylines[1]);
    EXPECT_EQ(rectangle.Width(), 2400 + 20);
    EXPECT_EQ(rectangle.Height(), 1600 + 20);
    const Box circle = BoxOf(plot.polylines[2]);
    EXPECT_EQ(circle.Width(), 960);
    EXPECT_EQ(circle.Height(), 960);
    // Centre of the circle 70 mm right of and 30 mm below the rectangle's centre.
    EXPECT_NEAR(circle.CentreX() - rectangle.CentreX(), 70 * 40 - 1200, 15);
    EXPECT_NEAR(rectangle.CentreY() - circle.CentreY(), 30 * 40, 15);
    const Box triangle = BoxOf(plot.polylines[3]);
    EXPECT_NEAR(triangle.Width(), 800, 25);
    EXPECT_NEAR(triangle.Height(), 600, 25);
}

TEST(RealFiles, OtherFormatsAreRefused) {
    // Inkscape's DXF export of the same drawing, given a plotter file's name.
    const Plot dxf = ReadPlot("inkscape-dxf-named.plt");
    EXPECT_EQ(dxf.result, 0);
    EXPECT_TRUE(dxf.polylines.empty());
    EXPECT_STREQ(dxf.report.GetRefusal().GetString(),
                 "the file holds no plotter instructions (binary data or another format)");
    // pstoedit's G-code computes every coordinate from parameters.
    CGCodeReader reader;
    const ReaderReport& report = reader.ReadProgram(FileLines("pstoedit.ngc"));
    EXPECT_STREQ(report.GetRefusal().GetString(), "line 7: parameters and expressions are not supported");
    EXPECT_EQ(reader.GetBlocks().size(), 1u);
    // A G-code program is no plot.
    const Plot gcode = ReadPlot("slic3r-block.gcode");
    EXPECT_EQ(gcode.result, 0);
}

TEST(RealFiles, PrinterGCodeFromSlic3r) {
    // A 20 x 20 x 2 mm block sliced for a 200 x 200 mm bed: every move of the nozzle stays on the
    // block, half an extrusion width inside its outline, after the start at the origin.
    CGCodeReader reader;
    const ReaderReport& report = reader.ReadProgram(FileLines("slic3r-block.gcode"));
    ASSERT_TRUE(report.IsAccepted()) << report.GetRefusal().GetString();
    const auto blocks = reader.GetBlocks();
    // The start, 576 G1 lines and 8 M lines between them repeating the modal G1.
    EXPECT_EQ(blocks.size(), 585u);
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9, maxLayer = 0.0;
    for (std::size_t i = 1; i < blocks.size(); ++i) {
        const CPoint3D& p = *blocks[i]->GetEndPoint();
        EXPECT_TRUE(blocks[i]->IsMetric());
        if (p.m_dX == 0.0 && p.m_dY == 0.0)
            continue;  // the lift before the first move
        minX = std::min(minX, p.m_dX);
        minY = std::min(minY, p.m_dY);
        maxX = std::max(maxX, p.m_dX);
        maxY = std::max(maxY, p.m_dY);
        if (p.m_dZ < 5.0)
            maxLayer = std::max(maxLayer, p.m_dZ);
    }
    EXPECT_NEAR(minX, 90.275, 1e-9);
    EXPECT_NEAR(maxX, 109.725, 1e-9);
    EXPECT_NEAR(minY, 90.275, 1e-9);
    EXPECT_NEAR(maxY, 109.725, 1e-9);
    EXPECT_NEAR(maxLayer, 1.95, 1e-9);  // five layers: 0.35 and four of 0.4
}

// G-code as CAM programs, controller examples and 3-D printer files write it: what the reader
// follows, what it passes over, and what refuses the whole program with its line number.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "io/GCodeReader.h"
#include "tests/io/IoTestSupport.h"

namespace {

std::vector<CString> Lines(const std::vector<std::string>& lines) {
    return {lines.begin(), lines.end()};
}

}  // namespace

// Each case gets a new reader, so no mode or refusal leaks from one program into the next. The
// whole message is compared, so a change of wording in the reader has to be made here too.
TEST(GCodeDialect, RefusedProgramsNameTheirFirstLine) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        const char* message;
    };
    const Case cases[] = {
        {"numbered parameter",
         {"G21 G90", "#1=5", "G1 X#1"},
         "line 2: parameters and expressions are not supported"},
        {"parameter used", {"G21", "G1 X#1"}, "line 2: parameters and expressions are not supported"},
        {"named parameter",
         {"G1 X1", "", "#<x> = 2", "G1 X#<x>"},
         "line 3: parameters and expressions are not supported"},
        {"expression", {"G0 X0", "G1 X[1+2]"}, "line 2: parameters and expressions are not supported"},
        {"O word",
         {"G0 X0", "O100 sub", "G1 X1", "O100 endsub"},
         "line 2: O words (subprograms, loops, conditions) are not supported"},
        {"named O word",
         {"o<square> call [2]"},
         "line 1: O words (subprograms, loops, conditions) are not supported"},
        {"subprogram call",
         {"G0 X0", "M98 P1001 L2"},
         "line 2: M98 calls or ends a subprogram and is not supported"},
        {"NURBS",
         {"G0 X0 Y0", "G5.2 X0 Y1 P1 L3", "X2 Y3 P1", "G5.3"},
         "line 2: the motion code G5.2 is not supported"},
        {"cubic spline", {"G5 I0 J3 P0 Q-3 X1 Y1"}, "line 1: the motion code G5 is not supported"},
        {"threading", {"G33 Z-10 K1.5"}, "line 1: the motion code G33 is not supported"},
        {"drilling cycle",
         {"G17 G21 G90", "G81 X10 Y10 Z-3 R1 F100"},
         "line 2: the motion code G81 is not supported"},
        {"peck cycle", {"G73 X1 Y1 Z-5 R1 Q1"}, "line 1: the motion code G73 is not supported"},
        {"lathe threading cycle",
         {"G76 P0.05 Z-1 I-.075 J0.008 K0.045 Q29.5 L2 E0.045"},
         "line 1: the motion code G76 is not supported"},
        {"probe away", {"G38.4 Z5"}, "line 1: the motion code G38.4 is not supported"},
        {"coordinate offset",
         {"G0 X0", "G92 X10 Y10"},
         "line 2: G92 changes the coordinate system and is not supported"},
        {"machine coordinates",
         {"G53 G0 Z0"},
         "line 1: G53 changes the coordinate system and is not supported"},
        {"rotation", {"G68 X0 Y0 R45"}, "line 1: G68 changes the coordinate system and is not supported"},
        {"text for a number", {"G1 X1", "G1 XABC"}, "line 2: XABC is not a number"},
        {"two signs", {"G1 X1-2"}, "line 1: X1-2 is not a number"},
        {"letters run together", {"GX10"}, "line 1: GX10 is not a number"},
        {"axis without a number", {"G1 X Y2"}, "line 1: XY2 is not a number"},
        // Nothing offsets the path by the tool's radius: the centre line would be cut.
        {"cutter compensation left",
         {"G21 G90", "G0 X0 Y0", "G41 D1 G1 X10 F300"},
         "line 3: G41 (cutter radius compensation) is not supported: the path would be cut one tool radius "
         "off the part"},
        {"thread milling with compensation right",
         {"G0 X0 Y0 Z5", "G1 Z-10 F200", "G42 D08", "G3 X10 Y0 I5 J0 Z-8.5"},
         "line 3: G42 (cutter radius compensation) is not supported: the path would be cut one tool radius "
         "off the part"},
        {"dynamic compensation",
         {"G41.1 D6"},
         "line 1: G41.1 (cutter radius compensation) is not supported: the path would be cut one tool radius "
         "off the part"},
        {"inverse-time feed",
         {"G21 G90", "G93", "G1 X20 F2"},
         "line 2: G93 (inverse-time feed) is not supported"},
        {"arc with neither a centre nor a radius",
         {"G0 X0 Y0", "G2 X10 Y0"},
         "line 2: the arc has neither a centre (I, J, K) nor a radius (R)"},
        {"modal arc without a centre",
         {"G0 X0 Y0", "G2 X10 Y0 I5 J0", "X0"},
         "line 3: the arc has neither a centre (I, J, K) nor a radius (R)"},
        {"R shorter than half the chord",
         {"G2 X10 Y0 R2"},
         "line 1: the arc cannot be placed: its radius R is shorter than half the distance between its ends, "
         "or it ends where it starts"},
        {"R arc ending at its start",
         {"G0 X5 Y5", "G3 X5 Y5 R5"},
         "line 2: the arc cannot be placed: its radius R is shorter than half the distance between its ends, "
         "or it ends where it starts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGCodeReader reader;
        // The programs start at this point, which matters to the arcs: G2 X10 Y0 R2 runs from (1,
        // 2), a chord of about 9.22, so R would have to reach about 4.61. Being off the origin,
        // the point also shows that the start block takes its place from Reset.
        reader.Reset(CPoint3D(1, 2, 3));
        const ReaderReport& report = reader.ReadProgram(Lines(c.lines));
        EXPECT_FALSE(report.IsAccepted());
        EXPECT_STREQ(report.GetRefusal().GetString(), c.message);
        // No block list: only the start block, at the reset point.
        const auto blocks = reader.GetBlocks();
        // A wrong count leaves the whole test here, before blocks[0] is touched; the cases after
        // it are then not run.
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(blocks[0]->GetNumber(), -1);
        EXPECT_EQ(blocks[0]->GetEndPoint()->m_dX, 1.0);
        // Nothing more is read until the next Reset.
        EXPECT_EQ(reader.ReadLine("G1X5"), nullptr);
        // Reset lifts the refusal. The same G1X5 that gave null above now gives a result, so the
        // null came from the refusal and not from the line.
        reader.Reset(CPoint3D());
        EXPECT_TRUE(reader.GetReport().IsAccepted());
        EXPECT_NE(reader.ReadLine("G1X5"), nullptr);
    }
}

// The words here must neither stop the reader nor move its point. Some codes depend on what stands
// beside them: G92 E0 passes here, while G92 with X and Y is refused above.
TEST(GCodeDialect, WordsThatChangeNothingGeometricGoOn) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::size_t blocks;  // after the start block
        double x, y, z;      // where the last block ends
    };
    // In the CAM program the lines G0, G1, G2, G3, G1, G0 give six blocks. G43 H1 Z15 and the G28
    // lines have coordinates but give none, so Z ends at the 15 of the last G0. T1 M6 comes before
    // the first motion and has nothing to repeat, unlike M5 and M30. In the printer file three G1
    // lines make three blocks and M84 repeats the last; the # in the M117 text does not count as a
    // parameter.
    const Case cases[] = {
        {"spindle, compensation off and work offset",
         {"M3 S1000", "G40", "G54", "G1 X10 Y5 F100"},
         1,
         10,
         5,
         0},
        {"usual CAM program",
         {"%",
          "(FACE - T1 D=6. CR=0. - ZMIN=-3. - FLAT END MILL)",
          "O1001 (the program number)",
          "G17 G21 G40 G49 G80 G90",
          "T1 M6",
          "S12000 M3",
          "G54",
          "G43 H1 Z15",
          "G0 X0 Y0",
          "G1 Z-1 F300",
          "G2 X10 Y0 I5 J0",
          "G3 X0 Y0 R5",
          "G1 X0 Y10",
          "G0 Z15",
          "M5",
          "G28 G91 Z0",
          "G90",
          "G28 X Y",
          "M30",
          "%"},
         // M5 and M30 repeat the modal G0 without coordinates: blocks of length zero.
         8,
         0,
         10,
         15},
        {"3-D printer file",
         {"; generated by a slicer", "M140 S60", "M104 S200", "G28 ; home", "G29", "G92 E0",
          "M117 Printing X#1", "G1 Z0.3 F3000", "G1 X10 Y10 E0.5 F1200", "G1 X20 E1.0", "G10", "G11", "M84"},
         4,
         20,
         10,
         0.3},
        // The dwell is a block of its own.
        {"canned cycle cancel and dwell", {"G80", "G1 X1", "G4 P0.5", "G1 X2"}, 3, 2, 0, 0},
        {"offset reset without axes", {"G92.1", "G1 X1"}, 1, 1, 0, 0},
        {"feed per minute", {"G94", "G1 X1 F100"}, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGCodeReader reader;
        reader.Reset(CPoint3D());
        const ReaderReport& report = reader.ReadProgram(Lines(c.lines));
        EXPECT_TRUE(report.IsAccepted()) << report.GetRefusal().GetString();
        const auto blocks = reader.GetBlocks();
        ASSERT_EQ(blocks.size(), c.blocks + 1);
        EXPECT_NEAR(blocks.back()->GetEndPoint()->m_dX, c.x, 1e-9);
        EXPECT_NEAR(blocks.back()->GetEndPoint()->m_dY, c.y, 1e-9);
        EXPECT_NEAR(blocks.back()->GetEndPoint()->m_dZ, c.z, 1e-9);
    }
}

// Reads some 50,000 lines and checks the blocks, the arcs and the time together, so a reader whose
// cost per line grew with the blocks already read would be likely to show up here.
TEST(GCodeDialect, InchProgramWithRadiusArcsAndHelicesReadsQuickly) {
    // A pocketing program as a CAM post writes it in inches: R arcs, helical ramps and lines.
    std::vector<CString> lines = {"(pocket)", "G17 G20 G40 G49 G80 G90", "T2 M6", "S8000 M3",
                                  "G0 X0 Y0 Z0.2"};
    const int loops = 12500;
    for (int i = 0; i < loops; ++i) {
        // The radius runs from 0.5 to 0.599 inch and starts again after 100 loops. Both arcs go
        // between (r, 0) and (-r, 0), a chord of 2r, so R is half the chord: the limit at which an
        // arc can still be placed.
        const double r = 0.5 + 0.001 * (i % 100);
        CString line;
        line.Format("G1 X%.4f Y0 F40", r);
        lines.push_back(line);
        // The turn starts at Z0.2, where the last G0 ended, and goes down to between 0 and -0.09;
        // the second turn has no Z and stays at that depth.
        line.Format("G3 X%.4f Y0 Z%.4f R%.4f", -r, -0.01 * (i % 10), r);  // a helical half turn
        lines.push_back(line);
        line.Format("G3 X%.4f Y0 R%.4f", r, r);
        lines.push_back(line);
        lines.push_back("G0 Z0.2");
    }
    lines.push_back("G28 G91 Z0");
    lines.push_back("M30");
    CGCodeReader reader;
    reader.Reset(CPoint3D());
    // The clock starts after the lines are built, so the limit below covers ReadProgram and not
    // the formatting.
    const auto start = std::chrono::steady_clock::now();
    const ReaderReport& report = reader.ReadProgram(lines);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(report.IsAccepted()) << report.GetRefusal().GetString();
    const auto blocks = reader.GetBlocks();
    // The start, the first G0, four blocks a loop, and M30 repeating the modal G0.
    ASSERT_EQ(blocks.size(), 3u + 4u * loops);
    std::size_t arcs = 0;
    for (const PointSegment* block : blocks) {
        if (block->IsArc()) {
            ++arcs;
            EXPECT_TRUE(block->IsMetric());
        }
    }
    // Two R arcs a loop make 25,000. An arc read as a line would leave the block count right but
    // not this one.
    EXPECT_EQ(arcs, 2u * loops);
    EXPECT_LT(elapsed, std::chrono::milliseconds(1000));
}

/*
 * Checks what CCompoundCurve writes as a text record, as HPGL and as DXF, by sending the output
 * through WriteToText and comparing the returned text. Text records are also parsed back by
 * ReadBack, which walks the lines by position, so one line too many or too few shifts what follows
 * and makes the test fail. Record counters and DXF handles run on between calls within the
 * process, so the tests read the first number from the output and check later ones relative to it.
 * LineGroup, DxfHeader and DxfVertex spell out the expected layouts including their blanks,
 * because the comparison is exact.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "tests/geometry/CompoundCurveTestSupport.h"

namespace {

using curve_test::CurveTest;
using curve_test::Polygon;
using curve_test::SplitLines;
using curve_test::WriteToText;

// What the document's cutting-curve file reader takes from one record, read the way it reads
// it: flags count only as 1, some lines are numbers cut to integers, the layer name is a whole
// line, then groups until "CUEVE_END".
struct ReadRecord {
    // Depends on the records written earlier in the process, so it is compared only with other
    // counters, never with a fixed number.
    int counter = 0;
    int ccw = 0, closed = 0, circle = 0, outer = 0;
    double length = 0;
    int cutter = 0, pathParam1 = 0, inclined = 0, auxA = 0;
    double speeds[4] = {};
    int pathParam2 = 0;
    double cutterValue = 0;
    int pathParam3 = 0, pathParam4 = 0, layer = 0;
    std::string layerName;
    int auxB = 0, runMark = 0;
    // One end of a line: the values of codes 10, 20, 30 and 40 in that order. values[0] and
    // values[1] are x and y; values[3] is 0 except in a circle's first group, where it is the
    // radius.
    struct Group {
        std::string keyword;
        double values[4];
    };
    std::vector<Group> groups;
    // Counts the start line and CUEVE_END too, so adding it to the start index gives the first
    // line of the next record.
    std::size_t linesRead = 0;
};

// Reads one group: the keyword was read; four code lines, each followed by its value.
bool ReadGroup(const std::vector<std::string>& lines, std::size_t& i, ReadRecord::Group& group) {
    // The first code has two leading blanks and the others one. The lines are compared whole, so
    // this padding is part of what is tested.
    static const char* const codes[4] = {"  10", " 20", " 30", " 40"};
    for (int k = 0; k < 4; ++k) {
        // Asks for the code line and its value line together, so a record cut short returns false
        // instead of reading past the end. On failure i stays at the line that did not fit.
        if (i + 1 >= lines.size() || lines[i] != codes[k]) {
            return false;
        }
        // strtod skips the leading blank and stops at the trailing one, so the padded line "
        // 10.00000 " gives 10.
        group.values[k] = std::strtod(lines[i + 1].c_str(), nullptr);
        i += 2;
    }
    return true;
}

// Reads one record from lines[start] on. The header lines are taken with at(), so a header cut
// short throws and fails the test instead of reading stray memory.
ReadRecord ReadBack(const std::vector<std::string>& lines, std::size_t start = 0) {
    ReadRecord record;
    std::size_t i = start;
    EXPECT_EQ(lines.at(i++), "COMPOUNDCURVE_START");
    record.counter = std::atoi(lines.at(i++).c_str());
    // The three readers share i and use up one line per call, so the order of the statements below
    // is the order of the lines in the record. A flag line such as "1.0" would read as 0.
    auto flag = [&] { return lines.at(i++) == "1" ? 1 : 0; };
    auto number = [&] { return std::strtod(lines.at(i++).c_str(), nullptr); };
    auto integer = [&] { return static_cast<int>(number()); };
    record.ccw = flag();
    record.closed = flag();
    record.circle = flag();
    record.outer = flag();
    record.length = number();
    record.cutter = integer();
    record.pathParam1 = integer();
    record.inclined = integer();
    record.auxA = integer();
    for (double& speed : record.speeds) {
        speed = number();
    }
    record.pathParam2 = integer();
    record.cutterValue = number();
    record.pathParam3 = integer();
    record.pathParam4 = integer();
    record.layer = integer();
    record.layerName = lines.at(i++);
    record.auxB = integer();
    record.runMark = integer();
    // The keyword is consumed before ReadGroup runs, so i advances in each round and the loop ends
    // even on a malformed group.
    while (i < lines.size() && lines[i] != "CUEVE_END") {
        ReadRecord::Group group;
        group.keyword = lines[i++];
        EXPECT_TRUE(ReadGroup(lines, i, group)) << group.keyword;
        record.groups.push_back(group);
    }
    EXPECT_LT(i, lines.size()) << "no CUEVE_END";
    // i stands on CUEVE_END here, hence the + 1. A square has 23 header lines, 8 groups of 9 lines
    // and the end line, 96 in total.
    record.linesRead = i + 1 - start;
    return record;
}

// A 10 by 10 square with length 40 and no cutter compensation set up by the test. The four speeds
// differ from one another, so two of them written in the wrong order would show.
std::unique_ptr<CCompoundCurve> AttributedSquare() {
    auto curve = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // Comes out as the record's cutter line, while m_iLayer further down comes out as its layer
    // line.
    curve->m_nLayer = 0;
    curve->m_iPathParam1 = 1;
    curve->m_bInclined = 1;
    curve->m_iAuxA = 5;
    curve->m_dSpeed1 = 1000;
    curve->m_dSpeed2 = 800;
    curve->m_dSpeed3 = 600;
    curve->m_dSpeed4 = 400;
    curve->m_iPathParam2 = 2;
    curve->m_dCutterValue = 12.5;
    curve->m_iPathParam3 = 3;
    curve->m_iPathParam4 = 4;
    curve->m_iLayer = 2;
    curve->m_strLayer = "Layer 1 cut";
    curve->m_iAuxB = 1;
    return curve;
}

// Builds the nine lines of one group for a straight line. The x and y values stand between blanks,
// while the 30 and 40 values are bare zeros.
std::string LineGroup(const char* keyword, const char* x, const char* y) {
    return std::string(keyword) + "\n  10\n " + x + " \n 20\n " + y + " \n 30\n0.00000\n 40\n0.00000\n";
}

TEST_F(CurveTest, TheTextRecordOfASquareIsWrittenLineByLine) {
    auto curve = AttributedSquare();
    const std::string text =
        WriteToText("square.txt", [&](CStdioFile* file) { curve->WriteTextRecord(file, 0, 0); });
    const std::vector<std::string> lines = SplitLines(text);
    ASSERT_GT(lines.size(), 2u);
    // Copied from the output into the expected text, since its value depends on which tests ran
    // before.
    const std::string counter = lines[1];
    const std::string expected =
        "COMPOUNDCURVE_START\n" + counter +
        "\n1\n1\n0\n1\n40.000000\n0\n1\n1\n5\n1000.000000\n800.000000\n600.000000\n"
        "400.000000\n2\n12.500000\n3\n4\n2\nLayer 1 cut\n1\n-1\n" +
        LineGroup("LINE_START", "0.00000", "0.00000") + LineGroup("LINE_END", "10.00000", "0.00000") +
        LineGroup("LINE_START", "10.00000", "0.00000") + LineGroup("LINE_END", "10.00000", "10.00000") +
        LineGroup("LINE_START", "10.00000", "10.00000") + LineGroup("LINE_END", "0.00000", "10.00000") +
        LineGroup("LINE_START", "0.00000", "10.00000") + LineGroup("LINE_END", "0.00000", "0.00000") +
        "CUEVE_END\n";
    EXPECT_EQ(text, expected);

    // Reading the same lines back also checks ReadBack against a text known to be exact, on which
    // the later tests rely.
    const ReadRecord record = ReadBack(lines);
    EXPECT_EQ(record.linesRead, lines.size());
    EXPECT_EQ(record.ccw, 1);
    EXPECT_EQ(record.closed, 1);
    EXPECT_EQ(record.circle, 0);
    EXPECT_EQ(record.outer, 1);
    EXPECT_EQ(record.length, 40);
    EXPECT_EQ(record.cutter, 0);
    EXPECT_EQ(record.pathParam1, 1);
    EXPECT_EQ(record.inclined, 1);
    EXPECT_EQ(record.auxA, 5);
    EXPECT_EQ(record.speeds[0], 1000);
    EXPECT_EQ(record.speeds[1], 800);
    EXPECT_EQ(record.speeds[2], 600);
    EXPECT_EQ(record.speeds[3], 400);
    EXPECT_EQ(record.pathParam2, 2);
    EXPECT_EQ(record.cutterValue, 12.5);
    EXPECT_EQ(record.pathParam3, 3);
    EXPECT_EQ(record.pathParam4, 4);
    EXPECT_EQ(record.layer, 2);
    EXPECT_EQ(record.layerName, "Layer 1 cut");
    EXPECT_EQ(record.auxB, 1);
    EXPECT_EQ(record.runMark, -1);
    ASSERT_EQ(record.groups.size(), 8u);
    // Edge i fills groups 2i and 2i + 1, so group 3 is the end of the second edge, at (10, 10).
    EXPECT_EQ(record.groups[3].keyword, "LINE_END");
    EXPECT_EQ(record.groups[3].values[0], 10);
    EXPECT_EQ(record.groups[3].values[1], 10);
}

// A layer name is one value line: a line break inside it would shift every value after it.
TEST_F(CurveTest, ALineBreakInTheLayerNameStaysOnItsLine) {
    auto curve = AttributedSquare();
    // The carriage return and the line feed each become a blank, which explains the two blanks
    // expected below. The CUEVE_END in the name does not end the record, because the name is read
    // as a whole line before the groups.
    curve->m_strLayer = "cut\r\nCUEVE_END";
    const std::string text =
        WriteToText("layer.txt", [&](CStdioFile* file) { curve->WriteTextRecord(file, 0, 0); });
    const ReadRecord record = ReadBack(SplitLines(text));
    EXPECT_EQ(record.layerName, "cut  CUEVE_END");
    EXPECT_EQ(record.auxB, 1);
    EXPECT_EQ(record.groups.size(), 8u);
}

// A full circle is written as its own vertices, so a reader gets back the points the job cut,
// and the first line group's 40 value carries its radius.
TEST_F(CurveTest, ACircleRecordCarriesItsVerticesAndItsRadius) {
    auto curve = curve_test::Circle(12.5, -4, 20);
    // Differs from the 20 the circle was built with, so a 19.5 in the record can come only from
    // this field and not from the vertices.
    curve->m_dRadius = 19.5;
    const std::string text =
        WriteToText("circle.txt", [&](CStdioFile* file) { curve->WriteTextRecord(file, 0, 0); });
    const std::vector<std::string> lines = SplitLines(text);
    const ReadRecord record = ReadBack(lines);
    EXPECT_EQ(record.circle, 1);
    const INT_PTR n = curve->m_aVertices.GetSize();
    // n vertices, with the closing one among them, make n - 1 segments of two groups each.
    ASSERT_EQ(record.groups.size(), static_cast<size_t>(2 * (n - 1)));
    for (INT_PTR i = 0; i + 1 < n; ++i) {
        const ReadRecord::Group& start = record.groups[static_cast<size_t>(2 * i)];
        const ReadRecord::Group& end = record.groups[static_cast<size_t>(2 * i + 1)];
        EXPECT_EQ(start.keyword, "LINE_START");
        EXPECT_EQ(end.keyword, "LINE_END");
        // Coordinates are written with five decimals, so rounding may move them by up to 5e-6.
        EXPECT_NEAR(start.values[0], curve->m_aVertices[i]->m_dX, 5e-6);
        EXPECT_NEAR(start.values[1], curve->m_aVertices[i]->m_dY, 5e-6);
        EXPECT_NEAR(end.values[0], curve->m_aVertices[i + 1]->m_dX, 5e-6);
        EXPECT_NEAR(end.values[1], curve->m_aVertices[i + 1]->m_dY, 5e-6);
        EXPECT_EQ(start.values[3], i == 0 ? 19.5 : 0.0);
        EXPECT_EQ(end.values[3], 0.0);
    }
    // The value lines of codes 10 and 20 are blank, number, blank.
    EXPECT_EQ(lines[lines.size() - 8].front(), ' ');
    // Counted from the back: CUEVE_END is the last line, the last group takes the nine before it,
    // and its third line, the x value, is at size - 8.
    EXPECT_EQ(lines[lines.size() - 8].back(), ' ');
}

// An arc's vertices, not an arc fitted to them: the reader would discretise a fitted arc into
// other points, and the curve would move on every save.
TEST_F(CurveTest, AnArcRecordKeepsEveryVertexAndTheLengthOfTheWrittenPoints) {
    CCompoundCurve curve;
    curve_test::Points points;
    // 61 points 1.5 degrees apart on a quarter circle of radius 20, hence 60 segments and 120
    // groups.
    for (int i = 0; i <= 60; ++i) {
        const double a = std::numbers::pi / 2 * i / 60;
        points.emplace_back(20 * std::cos(a), 20 * std::sin(a));
    }
    curve_test::SetChain(curve, points);
    const std::string text =
        WriteToText("arc.txt", [&](CStdioFile* file) { curve.WriteTextRecord(file, 0, 0); });
    const ReadRecord record = ReadBack(SplitLines(text));
    ASSERT_EQ(record.groups.size(), 120u);
    EXPECT_EQ(record.groups.front().keyword, "LINE_START");
    EXPECT_NEAR(record.groups.front().values[0], 20, 1e-9);
    EXPECT_EQ(record.groups.back().keyword, "LINE_END");
    EXPECT_NEAR(record.groups.back().values[1], 20, 1e-9);
    EXPECT_EQ(record.closed, 0);
    // The length of the points as written, which a reader computes again from them.
    double length = 0.0;
    for (size_t i = 0; i < record.groups.size(); i += 2) {
        length += std::hypot(record.groups[i + 1].values[0] - record.groups[i].values[0],
                             record.groups[i + 1].values[1] - record.groups[i].values[1]);
    }
    // The tolerance is tight enough to tell the chords from the true arc: the chords add up to
    // about 31.4150, the arc to about 31.4159.
    EXPECT_NEAR(record.length, length, 1e-6);
}

// A curve with m_bUsed set writes nothing and takes no number, so the two squares around it get
// consecutive counters and their records follow each other directly.
TEST_F(CurveTest, RecordCountersRunOnAndSkipAbsorbedCurves) {
    auto first = AttributedSquare();
    auto absorbed = AttributedSquare();
    absorbed->m_bUsed = 1;
    auto second = AttributedSquare();
    const std::string text = WriteToText("three.txt", [&](CStdioFile* file) {
        first->WriteTextRecord(file, 0, 0);
        absorbed->WriteTextRecord(file, 0, 0);
        second->WriteTextRecord(file, 0, 0);
    });
    const std::vector<std::string> lines = SplitLines(text);
    const ReadRecord one = ReadBack(lines);
    const ReadRecord two = ReadBack(lines, one.linesRead);
    EXPECT_EQ(one.linesRead + two.linesRead, lines.size());
    EXPECT_EQ(two.counter, one.counter + 1);
    // Saving again in the same run gives new numbers.
    const std::string again =
        WriteToText("again.txt", [&](CStdioFile* file) { first->WriteTextRecord(file, 0, 0); });
    EXPECT_EQ(ReadBack(SplitLines(again)).counter, two.counter + 1);
    EXPECT_TRUE(
        WriteToText("none.txt", [&](CStdioFile* file) { absorbed->WriteTextRecord(file, 0, 0); }).empty());
}

// 23 header lines and CUEVE_END, with no groups between. Index 6 is the length, 7 the cutter line
// and 20 the layer name, which keeps its line even when empty.
TEST_F(CurveTest, ACurveWithoutVerticesWritesItsHeaderAndTheEnd) {
    CCompoundCurve curve;
    const std::vector<std::string> lines =
        SplitLines(WriteToText("empty.txt", [&](CStdioFile* file) { curve.WriteTextRecord(file, 0, 0); }));
    ASSERT_EQ(lines.size(), 24u);
    EXPECT_EQ(lines[6], "0.000000");
    EXPECT_EQ(lines[7], "-1");
    EXPECT_EQ(lines[20], "");
    EXPECT_EQ(lines.back(), "CUEVE_END");
}

// A length of 10 becomes 400, so the factor is 40. The pen moves up to the first vertex and down
// through the others; a second argument of 0, or a used curve, gives an empty file.
TEST_F(CurveTest, HpglWritesPenMovesInPlotterUnits) {
    auto square = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_EQ(WriteToText("square.plt", [&](CStdioFile* file) { square->WriteHpgl(file, 1, 0); }),
              "PU0 0;\nPD400 0;\nPD400 400;\nPD0 400;\nPD0 0;\n");
    EXPECT_TRUE(WriteToText("off.plt", [&](CStdioFile* file) { square->WriteHpgl(file, 0, 0); }).empty());
    square->m_bUsed = 1;
    EXPECT_TRUE(WriteToText("used.plt", [&](CStdioFile* file) { square->WriteHpgl(file, 1, 0); }).empty());

    CCompoundCurve odd;
    // The expected numbers fit scaling by 40, adding 0.5 and cutting toward zero: 12.34567 gives
    // 494.33 and so 494, 10.0123 gives 400.99 and so 400, 10.0130 gives 401.02 and so 401, and
    // -0.3 gives -11.5 and so -11.
    curve_test::SetChain(odd, {{12.34567, -0.3}, {10.0123, 10.0130}});
    EXPECT_EQ(WriteToText("odd.plt", [&](CStdioFile* file) { odd.WriteHpgl(file, 1, 0); }),
              "PU494 -11;\nPD400 401;\n");
}

// The curve has segments but no vertices. Two segments that share (3, 0) give three vertices, and
// these stay in the curve after writing. With neither segments nor vertices not even a pen-up is
// written.
TEST_F(CurveTest, WritersRebuildAnEmptyChainFromTheSegments) {
    CCompoundCurve curve;
    curve.m_aSegments.Add(new CLine(0, 0, 3, 0));
    curve.m_aSegments.Add(new CLine(3, 0, 3, 4));
    EXPECT_EQ(WriteToText("rebuilt.plt", [&](CStdioFile* file) { curve.WriteHpgl(file, 1, 0); }),
              "PU0 0;\nPD120 0;\nPD120 160;\n");
    EXPECT_EQ(curve.m_aVertices.GetSize(), 3);
    curve.DeleteSegments();

    CCompoundCurve nothing;
    EXPECT_TRUE(WriteToText("nothing.plt", [&](CStdioFile* file) { nothing.WriteHpgl(file, 1, 0); }).empty());
}

// Code 66 announces that vertices follow, and code 70 is 1 for a closed polyline. The uneven
// blanks before the codes belong to the expected text.
std::string DxfHeader(const std::string& handle, bool closed) {
    return "  0\nPOLYLINE\n  5\n" + handle + "\n  8\n0\n 66\n     1\n 10\n0.0\n 20\n0.0\n30\n0.0\n 70\n" +
           (closed ? "     1\n" : "     0\n");
}

// The number stands under the handle code 5 and starts again at 0 for each polyline.
std::string DxfVertex(int number, const char* x, const char* y) {
    return " 0\nVERTEX\n  5\n" + std::to_string(number) + "\n  8\n0\n 10\n" + x + "\n 20\n" + y +
           "\n 30\n0.000000\n";
}

// The used curve takes no handle. The last call passes 0 as second argument and still writes a
// header and uses up a handle, but no vertices and no SEQEND, so the text ends with handle + 2.
TEST_F(CurveTest, DxfPolylinesCarryARunningHandleAndNumberedVertices) {
    auto triangle = Polygon({{0, 0}, {10, 0}, {10, 5}});
    auto open = Polygon({{1.5, 2.25}, {3, 4}}, false);
    auto absorbed = Polygon({{0, 0}, {1, 1}}, false);
    absorbed->m_bUsed = 1;
    const std::string text = WriteToText("polylines.dxf", [&](CStdioFile* file) {
        triangle->WriteDxfPolyline(file, 1, 0);
        absorbed->WriteDxfPolyline(file, 1, 0);
        open->WriteDxfPolyline(file, 1, 0);
        open->WriteDxfPolyline(file, 0, 0);
    });
    const std::vector<std::string> lines = SplitLines(text);
    ASSERT_GT(lines.size(), 4u);
    // The handle is the fourth line, after "  0", POLYLINE and "  5".
    const int handle = std::atoi(lines[3].c_str());
    const std::string seqend = "0\nSEQEND\n  5\n43\n  8\n0\n";
    // The triangle has four vertices, because its closing vertex repeats the first one.
    const std::string expected = DxfHeader(std::to_string(handle), true) +
                                 DxfVertex(0, "0.00000", "0.00000") + DxfVertex(1, "10.00000", "0.00000") +
                                 DxfVertex(2, "10.00000", "5.00000") + DxfVertex(3, "0.00000", "0.00000") +
                                 seqend + DxfHeader(std::to_string(handle + 1), false) +
                                 DxfVertex(0, "1.50000", "2.25000") + DxfVertex(1, "3.00000", "4.00000") +
                                 seqend + DxfHeader(std::to_string(handle + 2), false);
    EXPECT_EQ(text, expected);
}

TEST_F(CurveTest, ADxfPolylineWithoutAnyPointIsOnlyItsHeader) {
    CCompoundCurve curve;
    const std::string text =
        WriteToText("bare.dxf", [&](CStdioFile* file) { curve.WriteDxfPolyline(file, 1, 0); });
    const std::vector<std::string> lines = SplitLines(text);
    // The handle is taken from the output itself. With no vertices and no segments the polyline
    // counts as open and SEQEND is left out.
    EXPECT_EQ(text, DxfHeader(lines.at(3), false));
}

}  // namespace

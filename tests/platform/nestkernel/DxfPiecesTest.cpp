// The DXF extraction reads its checked copy in pieces side by side: every piece size gives the
// drawing and the message of a reading in one piece, bit for bit, and the pieces end only where
// nothing of an entity runs on. The lines, arcs, circles and light polylines that the extraction
// reads without dxflib give what dxflib's reading of the same records gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/nestkernel/DxfPrepass.h"
#include "tests/platform/nestkernel/DxfTestFiles.h"

using namespace ZavaDivedevuz;
using namespace dxftest;

namespace {

std::string Exact(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%a ", value);
    return text;
}

std::string Describe(const GeomItem& item) {
    std::string out = std::to_string(item.GetType()) + " ";
    for (const Point2D& p : {item.GetStartPoint(), item.GetEndPoint()}) {
        out += Exact(p.X()) + Exact(p.Y());
    }
    if (const auto* arc = dynamic_cast<const ArcItem*>(&item)) {
        out += Exact(arc->GetCenterPoint().X()) + Exact(arc->GetCenterPoint().Y()) + Exact(arc->GetRadius()) +
               Exact(arc->GetStartAngle()) + Exact(arc->GetSweepAngle());
    }
    return out + "\n";
}

std::string Describe(const ImpAttributes& attributes) {
    return attributes.GetLayerName() + " " + std::to_string(attributes.GetColor()) + " " +
           std::to_string(attributes.GetCutCode()) + ": ";
}

// Everything of the drawing that its curves are made from, and the message.
std::string Describe(const ImpDataPtr& data, const std::string& message) {
    if (!data) {
        return "refused: " + message;
    }
    std::string out = message + "\n";
    for (const auto& loose : *data->GetImpLineArcItemList()) {
        out += Describe(*loose) + Describe(*loose->GetGeomItem());
    }
    for (const auto& loop : *data->GetImpPolyDataList()) {
        out += "loop " + Describe(*loop) + "\n";
        for (const auto& item : *loop) {
            out += Describe(*item);
        }
    }
    return out;
}

// Every kind the extraction reads, attributes that differ from entity to entity, paper space,
// meshes, a polyline without its count, a text that is left out, and a HEADER.
std::string Mixed() {
    std::string polylineWithoutCount =
        LwPolyline({{{100, 0, 0}}, {{110, 0, 0.5}}, {{120, 5, 0}}}, false, "L2");
    polylineWithoutCount.erase(polylineWithoutCount.find("90\n3\n"), 5);
    const std::string entities =
        Line(0, 0, 5, 0, "L1", {{62, "3"}}) + Line(0, 0, 9, 9, "0", {{67, "1"}}) +
        Text({{0, "TEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "2"}, {1, "hello"}}) +
        Line(5, 0, 5, 7, "L1", {{420, "16711935"}}) +
        OldPolyline(4, Vertex(0, 0, 16) + Vertex(50, 50, 16) + Vertex(0, 0, 8) + Vertex(10, 0, 8) +
                           Vertex(10, 10, 8)) +
        OldPolyline(64, Vertex(0, 0, 192) + Vertex(5, 0, 192)) +
        LwPolyline({{{0, 0, 0}}, {{30, 0, 1}}, {{30, 10, 0}}, {{0, 10, 1}}}, true, "SLOT", {{62, "5"}}) +
        polylineWithoutCount + InsertText("B", 200, 50, {}, "PLACED") +
        Text({{0, "ARC"},
              {8, "0"},
              {10, "5"},
              {20, "5"},
              {30, "0"},
              {40, "3"},
              {50, "30"},
              {51, "230"},
              {230, "-1"}}) +
        Text({{0, "CIRCLE"}, {8, "L3"}, {10, "50"}, {20, "50"}, {30, "0"}, {40, "4"}}) +
        Ellipse(20, 0, 0.5, 0, 2.0 * std::numbers::pi) +
        Text({{0, "SPLINE"},
              {8, "0"},
              {70, "8"},
              {71, "3"},
              {72, "0"},
              {73, "0"},
              {74, "4"},
              {11, "0"},
              {21, "0"},
              {31, "0"},
              {11, "10"},
              {21, "5"},
              {31, "0"},
              {11, "20"},
              {21, "-5"},
              {31, "0"},
              {11, "30"},
              {21, "0"},
              {31, "0"}}) +
        InsertText("MISSING", 0, 0, {}, "PLACED") + Line(1, 1, 1, 1) + Line(7, 7, 8, 8, "L4");
    const std::string blocks = Block("B", Line(0, 0, 1, 0, "0") + Line(0, 1, 1, 1, "OWN"), 1, 1) +
                               Block("*Paper_Space", Line(0, 0, 3, 3));
    const std::string header = Text({{9, "$ACADVER"}, {1, "AC1015"}, {9, "$INSUNITS"}, {70, "4"}});
    return File(entities, blocks, {{"L1", 1}, {"L2", 2, 0x123456}, {"SLOT", 250}}, header);
}

ImpDataPtr ReadInPieces(const std::string& path, size_t pieceBytes, std::string& message) {
    return NestFacade::ExtractGeomItemsInPieces(path, pieceBytes, &message);
}

TEST(DxfPieces, EveryPieceSizeReadsTheDrawingOfOnePiece) {
    const std::filesystem::path mixed = ruviri::test::ProgramFolder() / "mixed.dxf";
    ruviri::test::WriteFileBytes(mixed, Mixed());
    const std::vector<std::filesystem::path> drawings = {
        mixed,
        ruviri::test::FixturePath("platform/nestkernel/data/ezdxf-r12.dxf"),
        ruviri::test::FixturePath("platform/nestkernel/data/ezdxf-r2000.dxf"),
        ruviri::test::FixturePath("platform/nestkernel/data/ezdxf-r2018.dxf"),
        ruviri::test::FixturePath("platform/nestkernel/data/ezdxf-clockwise.dxf"),
        ruviri::test::FixturePath("platform/nestkernel/data/ezdxf-non-ascii-gbk.dxf"),
        ruviri::test::FixturePath("platform/nestkernel/data/ezdxf-binary.dxf"),
        ruviri::test::FixturePath("platform/nestkernel/data/inkscape-r12.dxf"),
        ruviri::test::FixturePath("platform/nestkernel/data/inkscape-r14.dxf"),
        ruviri::test::FixturePath("fuzz/corpus/dxf_extraction/blocks.dxf"),
        ruviri::test::FixturePath("fuzz/corpus/dxf_extraction/curves.dxf"),
        ruviri::test::FixturePath("fuzz/corpus/dxf_extraction/ellipses-and-empty.dxf"),
        ruviri::test::FixturePath("fuzz/regressions/dxf_extraction/spline-counts-in-a-damaged-section.dxf"),
    };
    for (const std::filesystem::path& drawing : drawings) {
        SCOPED_TRACE(drawing.string());
        std::string message;
        const std::string whole = Describe(ReadInPieces(drawing.string(), 0, message), message);
        EXPECT_EQ(whole, Describe(NestFacade::ExtractGeomItems(drawing.string(), &message), message));
        // A piece at every place a piece may end, and a few larger pieces.
        for (const size_t pieceBytes : {size_t{1}, size_t{200}, size_t{1000}}) {
            EXPECT_EQ(Describe(ReadInPieces(drawing.string(), pieceBytes, message), message), whole)
                << pieceBytes;
        }
    }
}

std::vector<std::string> Pieces(const std::string& text, size_t pieceBytes) {
    std::vector<std::string> pieces;
    const DxfPrepassResult result = PrepassDxfPieces(
        text, pieceBytes, [&pieces](std::string&& piece) { pieces.push_back(std::move(piece)); });
    EXPECT_TRUE(result.ok) << result.message;
    return pieces;
}

TEST(DxfPieces, PiecesEndOnlyBetweenWholeEntities) {
    const std::string line = Line(0, 0, 1, 0);
    const std::string polyline = OldPolyline(0, Vertex(0, 0, 0) + Vertex(1, 1, 0));
    const std::string text = Text({{0, "TEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "2"}, {1, "t"}});
    const std::string blockInside = Text({{0, "BLOCK"}, {8, "0"}, {2, "X"}});
    struct Case {
        const char* what;
        std::string entities;
        size_t pieces;
    };
    const std::vector<Case> cases = {
        {"one entity", line, 1},
        {"three lines", line + line + line, 3},
        {"a polyline's vertices stay together", line + polyline + line, 3},
        {"no piece starts at or after an entity left out", line + text + line + line, 2},
        {"no piece after a block in the section", line + line + blockInside + line + line, 2},
        {"no piece after a comment in the section",
         line + line + line + Text({{999, "dxflib 2.0"}}) + line + line, 2},
    };
    const std::string header =
        Text({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"}, {0, "ENDSEC"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> pieces = Pieces("999\ncomment\n" + header + File(c.entities), 1);
        ASSERT_EQ(pieces.size(), c.pieces);
        std::string whole;
        PrepassDxfBytes("999\ncomment\n" + header + File(c.entities), whole);
        const std::string head = "999\ncomment\n0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n";
        const std::string reopen = "0\nSECTION\n2\nENTITIES\n";
        const std::string close = "0\nENDSEC\n0\nEOF\n";
        // Without the added heads and ends, the pieces are the copy of one piece.
        std::string joined;
        for (size_t i = 0; i < pieces.size(); ++i) {
            std::string body = pieces[i];
            if (i > 0) {
                ASSERT_EQ(body.compare(0, head.size() + reopen.size(), head + reopen), 0) << body;
                body.erase(0, head.size() + reopen.size());
            }
            if (i + 1 < pieces.size()) {
                ASSERT_GE(body.size(), close.size());
                ASSERT_EQ(body.compare(body.size() - close.size(), close.size(), close), 0) << body;
                body.erase(body.size() - close.size());
            }
            joined += body;
        }
        EXPECT_EQ(joined, whole);
    }
    // The mixed drawing ends a piece before each of its 16 entities but the first, the text and
    // the line after the text.
    EXPECT_EQ(Pieces(Mixed(), 1).size(), 14u);
}

// Each drawing is read once as it stands and once with an application's extended data after each
// line, arc, circle and light polyline: dxflib reads the extended data to nothing, and a record
// that holds it is left to dxflib, so the two readings must agree bit for bit (also in pieces).
TEST(DxfTakenRecords, GiveWhatDxflibsReadingOfTheSameRecordsGives) {
    // Where a record ends, the extended data goes in the second reading.
    const std::string end = "@END@";
    auto record = [&end](const Pairs& pairs) { return Text(pairs) + end; };
    const std::string lw = "LWPOLYLINE";
    struct Case {
        const char* what;
        std::string entities;
        std::string blocks;
    };
    const std::vector<Case> cases = {
        {"a line with the pairs a writer puts in, numbers in every plain form",
         record({{0, "LINE"},
                 {5, "2F"},
                 {330, "1F"},
                 {100, "AcDbEntity"},
                 {8, "L1"},
                 {6, "DASHED"},
                 {62, "3"},
                 {370, "25"},
                 {48, "2.5"},
                 {60, "0"},
                 {39, "1"},
                 {100, "AcDbLine"},
                 {10, "1.5"},
                 {20, "-2"},
                 {30, "0.25"},
                 {11, "5."},
                 {21, ".5"},
                 {31, "-0"}}),
         ""},
        {"the last of a repeated pair counts, a missing one takes its default",
         record({{0, "LINE"}, {10, "1"}, {10, "3"}, {11, "9"}, {21, "4"}, {21, "007.250"}}), ""},
        {"layers with escapes, without a name and in the file's other code page",
         record({{0, "LINE"}, {8, "\\U+4E2D\\U+6587"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}}) +
             record({{0, "LINE"}, {8, ""}, {10, "0"}, {20, "1"}, {11, "1"}, {21, "1"}}) +
             record({{0, "LINE"}, {8, "\xd6\xd0"}, {10, "0"}, {20, "2"}, {11, "1"}, {21, "2"}}),
         ""},
        {"colours by number, true colour, by block and by layer",
         record(
             {{0, "ARC"}, {8, "L1"}, {62, "0"}, {10, "5"}, {20, "5"}, {40, "3"}, {50, "30"}, {51, "230"}}) +
             record({{0, "CIRCLE"}, {8, "L1"}, {420, "16711935"}, {10, "1"}, {20, "1"}, {40, "2"}}) +
             record({{0, "CIRCLE"}, {8, "L1"}, {62, "-5"}, {10, "1"}, {20, "1"}, {40, "3"}}),
         ""},
        {"paper space",
         record({{0, "LINE"}, {67, "1"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}}) +
             record({{0, "ARC"}, {67, "0"}, {10, "0"}, {20, "0"}, {40, "1"}, {50, "0"}, {51, "90"}}),
         ""},
        {"arcs and circles under a mirroring and a tilted extrusion, at an elevation, of radius 0",
         record({{0, "ARC"},
                 {10, "2"},
                 {20, "3"},
                 {30, "4"},
                 {40, "2"},
                 {50, "10"},
                 {51, "300"},
                 {210, "0"},
                 {220, "0"},
                 {230, "-1"}}) +
             record({{0, "CIRCLE"}, {10, "2"}, {20, "3"}, {30, "-1"}, {40, "5"}, {230, "-1.0"}}) +
             record({{0, "ARC"},
                     {10, "2"},
                     {20, "3"},
                     {40, "2"},
                     {50, "10"},
                     {51, "300"},
                     {210, "0.6"},
                     {220, "0"},
                     {230, "0.8"}}) +
             record({{0, "CIRCLE"}, {10, "2"}, {20, "3"}, {40, "0"}}),
         ""},
        {"light polylines: closed with bulges, at an elevation, mirrored, with widths and vertex ids",
         record({{0, lw},    {8, "P"},   {90, "4"},   {70, "1"},  {38, "2.5"}, {43, "0.5"},
                 {10, "0"},  {20, "0"},  {42, "0.5"}, {10, "30"}, {91, "7"},   {20, "0"},
                 {40, "1"},  {41, "2"},  {10, "30"},  {20, "10"}, {42, "-1"},  {10, "0"},
                 {20, "10"}, {210, "0"}, {220, "0"},  {230, "-1"}}),
         ""},
        {"light polylines whose count is below their vertices, with z values, flagged 3D, open",
         record({{0, lw},
                 {90, "2"},
                 {70, "0"},
                 {10, "0"},
                 {20, "0"},
                 {10, "5"},
                 {20, "0"},
                 {10, "9"},
                 {20, "4"},
                 {30, "1"}}) +
             record({{0, lw},
                     {90, "3"},
                     {70, "8"},
                     {10, "0"},
                     {20, "0"},
                     {30, "2"},
                     {10, "5"},
                     {20, "1"},
                     {10, "7"},
                     {20, "3"}}) +
             record({{0, lw},
                     {90, "3"},
                     {70, "128"},
                     {20, "1"},
                     {10, "0"},
                     {20, "0"},
                     {10, "4"},
                     {20, "4"},
                     {42, "0.25"},
                     {10, "8"}}),
         ""},
        {"in a block that is inserted, and in paper space's block",
         record({{0, "INSERT"}, {8, "INS"}, {2, "B"}, {10, "100"}, {20, "50"}, {41, "2"}, {50, "90"}}),
         Block(
             "B",
             record({{0, "LINE"}, {8, "0"}, {62, "0"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}}) +
                 record({{0, "ARC"}, {8, "OWN"}, {10, "0"}, {20, "0"}, {40, "1"}, {50, "0"}, {51, "180"}})) +
             Block("*Paper_Space", record({{0, "LINE"}, {10, "0"}, {20, "0"}, {11, "3"}, {21, "3"}}))},
        {"after a polyline's vertices without their end, beside a record of the stand-in's name",
         Text({{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, "0"}}) + Vertex(0, 0, 0) + Vertex(4, 4, 0) +
             record({{0, "LINE"}, {10, "0"}, {20, "9"}, {11, "1"}, {21, "9"}}) +
             Text({{0, std::string(kDxfStandInKind)}, {8, "0"}, {67, "1"}}) +
             record({{0, "CIRCLE"}, {10, "0"}, {20, "0"}, {40, "1"}}) +
             record({{0, "LINE"}, {10, "2"}, {20, "2"}, {11, "2"}, {21, "2"}}),
         ""},
    };
    auto with = [&end](std::string text, const std::string& at) {
        for (size_t i = text.find(end); i != std::string::npos; i = text.find(end, i + at.size())) {
            text.replace(i, end.size(), at);
        }
        return text;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Layer> layers = {{"L1", 1}, {"P", 4, 0x102030}};
        const std::filesystem::path plain = ruviri::test::ProgramFolder() / "taken.dxf";
        const std::filesystem::path marked = ruviri::test::ProgramFolder() / "left-to-dxflib.dxf";
        ruviri::test::WriteFileBytes(plain, File(with(c.entities, ""), with(c.blocks, ""), layers));
        ruviri::test::WriteFileBytes(
            marked, File(with(c.entities, "1001\nAPP\n1000\nx\n"), with(c.blocks, "1001\nAPP\n"), layers));
        std::string message;
        const std::string byDxflib = Describe(ReadInPieces(marked.string(), 0, message), message);
        ASSERT_NE(byDxflib.rfind("refused", 0), 0u) << byDxflib;
        // Something was read: the test would see nothing else.
        EXPECT_GT(std::count(byDxflib.begin(), byDxflib.end(), '\n'), 1) << byDxflib;
        for (const size_t pieceBytes : {size_t{0}, size_t{1}}) {
            EXPECT_EQ(Describe(ReadInPieces(plain.string(), pieceBytes, message), message), byDxflib)
                << pieceBytes;
        }
    }
}

// With a reader that takes every record offered, the copy holds a stand-in in each one's place
// with its paper-space pairs; a record of the stand-in's name in the file is renamed, kinds that
// are not offered and entities dropped for their numbers stay as they were.
TEST(DxfTakenRecords, StandInsTakeTheOfferedRecordsPlaces) {
    const std::string text = File(
        Line(0, 0, 1, 0, "0", {{67, "1"}}) +
        Text({{0, "TEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "2"}, {1, "t"}}) +
        Text({{0, std::string(kDxfStandInKind)}, {8, "0"}}) + LwPolyline({{{0, 0, 0}}, {{1, 1, 0}}}, false) +
        Text({{0, "LINE"}, {8, "0"}, {10, "nan"}, {20, "0"}, {11, "1"}, {21, "0"}}) +
        Text({{0, "CIRCLE"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "1"}}));
    std::vector<std::string> offered;
    double checked = 0.0;
    const DxfRecordTaker take = [&offered, &checked](const std::vector<DxfGroup>& record, double through) {
        // The check goes forward through the file.
        EXPECT_GT(through, checked);
        EXPECT_LT(through, 1.0);
        checked = through;
        offered.emplace_back(record.front().value);
        return offered.back() != "CIRCLE";
    };
    std::string copy;
    const DxfPrepassResult result = PrepassDxfPieces(
        text, 0, [&copy](std::string&& piece) { copy += piece; }, &take);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(offered, (std::vector<std::string>{"LINE", "LWPOLYLINE", "CIRCLE"}));
    const std::string standIn = "0\n" + std::string(kDxfStandInKind) + "\n";
    const std::string entities = copy.substr(copy.find("ENTITIES\n") + 9);
    EXPECT_EQ(entities, standIn + "67\n1\n" + "0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n2\n1\nt\n" + "0\n" +
                            std::string(kDxfStandInKind) + " IN THE FILE\n8\n0\n" + standIn +
                            "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n1\n0\nENDSEC\n0\nEOF\n");
    EXPECT_EQ(result.nonFinite, 1);
}

}  // namespace

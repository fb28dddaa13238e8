// The DXF extraction reads its checked copy in pieces side by side: every piece size gives the
// drawing and the message of a reading in one piece, bit for bit, and the pieces end only where
// nothing of an entity runs on.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/nestkernel/DxfPrepass.h"
#include "tests/platform/nestkernel/DxfTestFiles.h"

using namespace ZavaDivedevuz;
using namespace dxftest;

namespace {

// Hexadecimal floating point loses no bits, so two readings that differ in the last bit, or only
// in the sign of a zero, give different text. A decimal print with few digits would hide that. The
// blank after it keeps neighbouring values apart.
std::string Exact(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%a ", value);
    return text;
}

// Start comes before end, so the same segment run the other way counts as a difference.
std::string Describe(const GeomItem& item) {
    std::string out = std::to_string(item.GetType()) + " ";
    for (const Point2D& p : {item.GetStartPoint(), item.GetEndPoint()}) {
        out += Exact(p.X()) + Exact(p.Y());
    }
    // Centre, radius and both angles are added for arcs because two arcs can share their end
    // points and still be different curves. Any other item is told by its type and end points.
    if (const auto* arc = dynamic_cast<const ArcItem*>(&item)) {
        out += Exact(arc->GetCenterPoint().X()) + Exact(arc->GetCenterPoint().Y()) + Exact(arc->GetRadius()) +
               Exact(arc->GetStartAngle()) + Exact(arc->GetSweepAngle());
    }
    return out + "\n";
}

// Taken for loose items and for loops alike, so a wrong layer, colour or cut code shows up even
// where the geometry agrees.
std::string Describe(const ImpAttributes& attributes) {
    return attributes.GetLayerName() + " " + std::to_string(attributes.GetColor()) + " " +
           std::to_string(attributes.GetCutCode()) + ": ";
}

// Everything of the drawing that its curves are made from, and the message.
std::string Describe(const ImpDataPtr& data, const std::string& message) {
    // With no drawing the message is all there is to compare. The fixed word in front lets a test
    // tell a refusal from a drawing that was read.
    if (!data) {
        return "refused: " + message;
    }
    // The message is taken by reference on purpose: callers write Describe(Read(..., message),
    // message), and the reading fills it before this body runs. A copy could be made before the
    // reading and hold the old text.
    std::string out = message + "\n";
    // Items are written in list order, so pieces put together in the wrong order fail the
    // comparison even if nothing is lost.
    for (const auto& loose : *data->GetImpLineArcItemList()) {
        out += Describe(*loose) + Describe(*loose->GetGeomItem());
    }
    for (const auto& loop : *data->GetImpPolyDataList()) {
        // This line marks where each loop starts. Without it, an item that moved from the end of
        // one loop to the start of the next could go unseen.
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
    // Removes the five characters of the pair 90/3, the vertex count. If the helper stopped
    // writing that pair, find would give npos and erase would throw, so the case can't quietly
    // turn into an ordinary polyline.
    polylineWithoutCount.erase(polylineWithoutCount.find("90\n3\n"), 5);
    // Sixteen entities, a number the piece count further down relies on. Layers L3 and L4 are used
    // here but are not in the layer list, the spline has four fit points and no control points,
    // one INSERT names a block that is not defined, and one line has no length. Adding or removing
    // an entity changes the expected 14 pieces.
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
    // One line of block B is on layer 0 and one on a layer of its own, because in DXF only content
    // on layer 0 takes the layer of the INSERT that places it.
    const std::string blocks = Block("B", Line(0, 0, 1, 0, "0") + Line(0, 1, 1, 1, "OWN"), 1, 1) +
                               Block("*Paper_Space", Line(0, 0, 3, 3));
    const std::string header = Text({{9, "$ACADVER"}, {1, "AC1015"}, {9, "$INSUNITS"}, {70, "4"}});
    return File(entities, blocks, {{"L1", 1}, {"L2", 2, 0x123456}, {"SLOT", 250}}, header);
}

// A piece size of 0 means one piece, which the tests take as the reading to compare with.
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
        // The result is kept as text with its message inside, so the readings below can reuse the
        // same message variable.
        const std::string whole = Describe(ReadInPieces(drawing.string(), 0, message), message);
        // Ties the reading in one piece to the ordinary entry point. Otherwise the piece sizes
        // could agree with each other and still differ from what ExtractGeomItems gives.
        EXPECT_EQ(whole, Describe(NestFacade::ExtractGeomItems(drawing.string(), &message), message));
        // A piece at every place a piece may end, and a few larger pieces.
        for (const size_t pieceBytes : {size_t{1}, size_t{200}, size_t{1000}}) {
            EXPECT_EQ(Describe(ReadInPieces(drawing.string(), pieceBytes, message), message), whole)
                << pieceBytes;
        }
    }
}

// Gathers the pieces in the order they are handed over, which the joining test depends on. Each
// piece is moved into the list, not copied.
std::vector<std::string> Pieces(const std::string& text, size_t pieceBytes) {
    std::vector<std::string> pieces;
    const DxfPrepassResult result = PrepassDxfPieces(
        text, pieceBytes, [&pieces](std::string&& piece) { pieces.push_back(std::move(piece)); });
    // EXPECT and not ASSERT, since gtest's fatal checks can't be used in a function that returns a
    // value. Callers check the number of pieces themselves before they index.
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
        // The number expected at a piece size of 1, where a piece ends at every place it may.
        size_t pieces;
    };
    // Line, text, line, line gives 2: neither the text nor the line after it may start a piece, so
    // only the last line does. In the comment case the 999 pair comes before the next 0 and so
    // falls within the third line's pairs; the count is 2, not 3, because that line starts no
    // piece either, nor do those after it.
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
        // Every piece must be a complete file for dxflib. Each one after the first therefore
        // repeats the leading comment and the HEADER and opens ENTITIES again, and each one before
        // the last closes the section and the file.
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
                // Must come before the subtraction below: with a body shorter than the ending, the
                // unsigned difference would wrap round and compare would throw instead of failing
                // the test.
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

// Each line of the text changed by change(line, whether it holds a group code).
template <class Change>
std::string EachLine(const std::string& text, const Change& change) {
    // Codes and values take turns line by line, starting with a code: in "0\nEOF" the 0 is passed
    // with true and EOF with false. A last line without a line end stays without one.
    std::string out;
    bool code = true;
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        out += change(text.substr(start, end - start), code) + (end < text.size() ? "\n" : "");
        start = end + 1;
        code = !code;
    }
    return out;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    // Changes the first match only. A missing match fails the test and returns the text unchanged,
    // because replace at npos would throw.
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// A line without z pairs (dxflib reads a missing z as zero), which the check keeps as it is.
std::string FlatLine(double x1, double y1, double x2, double y2, const std::string& layer) {
    return Text({{0, "LINE"}, {8, layer}, {10, Num(x1)}, {20, Num(y1)}, {11, Num(x2)}, {21, Num(y2)}});
}

TEST(DxfPieces, AFileInOnePieceIsItsOwnCopyOnlyWhereDxflibReadsItAsTheCopy) {
    const std::string drawing =
        File(FlatLine(0, 0, 5, 0, "L1") + FlatLine(5, 0, 5, 7, "L1") +
                 LwPolyline({{{0, 0, 0}}, {{30, 0, 1}}, {{30, 10, 0}}, {{0, 10, 0}}}, true, "P") +
                 FlatLine(1, 1, 2, 2, "L2"),
             {}, {{"L1", 1}, {"L2", 2}});
    const std::string withoutEof = drawing.substr(0, drawing.size() - std::string("0\nEOF\n").size());
    struct Case {
        const char* what;
        std::string text;
        // True where the single piece must equal the file byte for byte, false where the copy has
        // to differ from it.
        bool asIs;
    };
    const std::vector<Case> cases = {
        {"as written", drawing, true},
        {"CR LF line ends", EachLine(drawing, [](std::string line, bool) { return line + "\r"; }), true},
        {"codes set right as dxflib writes them",
         EachLine(drawing, [](std::string line, bool code) { return code ? "  " + line : line; }), true},
        {"no line end after EOF", drawing.substr(0, drawing.size() - 1), true},
        {"a layer name with a blank after it", Replaced(drawing, "\nL2\n", "\nL2 \n"), false},
        {"a layer name with a tab before it, CR LF", Replaced(drawing, "\nL1\n", "\n\tL1\r\n"), false},
        {"a polyline's count above its vertices", Replaced(drawing, "\n90\n4\n", "\n90\n9\n"), false},
        {"a coordinate that is not a number", Replaced(drawing, "\n11\n5\n", "\n11\nnan\n"), false},
        {"a comment longer than dxflib's line",
         Replaced(drawing, "0\nSECTION\n2\nENTITIES\n",
                  "999\n" + std::string(1500, 'x') + "\n0\nSECTION\n2\nENTITIES\n"),
         false},
        {"a line's handle", Replaced(drawing, "\n0\nLINE\n8\nL2\n", "\n0\nLINE\n5\n2A\n8\nL2\n"), false},
        {"more after EOF", drawing + Line(9, 9, 10, 10), false},
        {"no EOF", withoutEof, false},
        {"a pair cut off by the end", withoutEof + "0\n", false},
    };
    const std::filesystem::path path = ruviri::test::ProgramFolder() / "one-piece.dxf";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> pieces = Pieces(c.text, 0);
        ASSERT_EQ(pieces.size(), 1u);
        EXPECT_EQ(pieces[0] == c.text, c.asIs);
        // The pieces of a reading side by side are always written pair by pair: the file read as
        // its own copy gives the same drawing and message.
        ruviri::test::WriteFileBytes(path, c.text);
        std::string message;
        const std::string whole = Describe(ReadInPieces(path.string(), 0, message), message);
        EXPECT_EQ(whole, Describe(ReadInPieces(path.string(), 1, message), message));
        // rfind from position 0 looks only at the start of the text. Two refusals with the same
        // message would pass the comparison above, so this makes sure that a drawing was really
        // read.
        EXPECT_EQ(whole.rfind("refused", 0), std::string::npos) << whole;
    }
}

// The pairs whose values the extraction never takes from dxflib, and those that say what dxflib
// takes when they are missing, leave the copy; the drawing stays as dxflib reads the file itself.
TEST(DxfPieces, PairsNothingTakesLeaveTheCopyAndTheDrawingStays) {
    const Pairs unread = {{5, "2A"},   {100, "AcDbEntity"}, {6, "DASHED"},
                          {48, "2.0"}, {370, "25"},         {100, "AcDbLine"}};
    struct Case {
        const char* what;
        std::string with;
        // The same entities written without the pairs that should leave the copy, so reading this
        // gives the drawing to expect.
        std::string without;
    };
    const std::vector<Case> cases = {
        {"a line's handle, subclass markers, linetype, scale and weight", Line(0, 0, 5, 0, "L1", unread),
         Line(0, 0, 5, 0, "L1")},
        {"a colour by layer", Line(0, 0, 5, 0, "L1", {{62, "256"}}), Line(0, 0, 5, 0, "L1")},
        // dxflib takes the last of a code's pairs.
        {"a colour, then by layer", Line(0, 0, 5, 0, "L1", {{62, "5"}, {62, "256"}}), Line(0, 0, 5, 0, "L1")},
        {"by layer, then a colour", Line(0, 0, 5, 0, "L1", {{62, "256"}, {62, "5"}}),
         Line(0, 0, 5, 0, "L1", {{62, "5"}})},
        {"an arc's zero z under an upside-down extrusion",
         Text({{0, "ARC"},
               {8, "L1"},
               {5, "3B"},
               {10, "5"},
               {20, "5"},
               {30, "0.0"},
               {40, "3"},
               {50, "30"},
               {51, "230"},
               {230, "-1"}}),
         Text(
             {{0, "ARC"}, {8, "L1"}, {10, "5"}, {20, "5"}, {40, "3"}, {50, "30"}, {51, "230"}, {230, "-1"}})},
        {"a polyline's handle and markers",
         LwPolyline({{{0, 0, 0}}, {{30, 0, 1}}, {{30, 10, 0}}}, true, "P",
                    {{5, "1F"}, {100, "AcDbPolyline"}}),
         LwPolyline({{{0, 0, 0}}, {{30, 0, 1}}, {{30, 10, 0}}}, true, "P")},
        {"old-style vertices with handles",
         OldPolyline(1, Vertex(0, 0, 0) +
                            Text({{0, "VERTEX"}, {5, "40"}, {8, "0"}, {10, "9"}, {20, "0"}, {30, "0"}}) +
                            Vertex(9, 9, 0)),
         OldPolyline(1, Vertex(0, 0, 0) + Vertex(9, 0, 0) + Vertex(9, 9, 0))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string with = File(c.with, {}, {{"L1", 1}});
        const std::vector<std::string> pieces = Pieces(with, 0);
        ASSERT_EQ(pieces.size(), 1u);
        // Shows that something did leave the copy. The comparison below would also hold if every
        // pair had been kept.
        EXPECT_LT(pieces[0].size(), with.size());
        std::string message;
        // This reading is not given the message, which is still empty here, so the file with the
        // extra pairs must also be read without any message.
        const std::string expected = Describe(Extract(File(c.without, {}, {{"L1", 1}})), message);
        EXPECT_EQ(Describe(Extract(with, &message), message), expected);
    }
}

}  // namespace

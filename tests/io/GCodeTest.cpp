/*
 * Runs short G-code programs through the reader and the path builder and compares the results with
 * worked-out values. CGCodeReader turns motions and dwells into numbered blocks in millimetres,
 * behind a start block numbered -1. CGCodePath::Build then takes the reader and makes line
 * segments from its blocks, each tied to its source by an element index. Two states outlast a call
 * and shape the expected numbers: units, distance mode and feed survive the reader's Reset, and a
 * path keeps its segments from one Build to the next until Clear.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "io/GCodePath.h"
#include "io/GCodeReader.h"
#include "tests/io/IoTestSupport.h"

using ruviri::test::FeedGCodeProgram;

namespace {

// The defaults fit a plain line without a feed, and they are checked too: a row that stops after z
// still demands a metric block with feed 0, no rapid and no arc.
struct ExpectedBlock {
    int number;
    double x, y, z;
    bool metric = true;
    double feed = 0.0;
    bool rapid = false;
    bool arc = false;
};

// Skips the start block, so expected[i] belongs to blocks[i + 1] and a program without motion has
// an empty list. The ASSERT on the count leaves this helper only: the caller's loop goes on to its
// next case.
void ExpectBlocks(const CGCodeReader& reader, const std::vector<ExpectedBlock>& expected,
                  const std::string& name) {
    const auto blocks = reader.GetBlocks();
    ASSERT_EQ(blocks.size(), expected.size() + 1) << name;
    EXPECT_EQ(blocks[0]->GetNumber(), -1) << name;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const PointSegment& b = *blocks[i + 1];
        const ExpectedBlock& e = expected[i];
        EXPECT_EQ(b.GetNumber(), e.number) << name << " block " << i;
        EXPECT_NEAR(b.GetEndPoint()->m_dX, e.x, 1e-9) << name << " block " << i;
        EXPECT_NEAR(b.GetEndPoint()->m_dY, e.y, 1e-9) << name << " block " << i;
        EXPECT_NEAR(b.GetEndPoint()->m_dZ, e.z, 1e-9) << name << " block " << i;
        EXPECT_EQ(b.IsMetric(), e.metric) << name << " block " << i;
        EXPECT_NEAR(b.GetFeed(), e.feed, 1e-9) << name << " block " << i;
        EXPECT_EQ(b.IsRapid(), e.rapid) << name << " block " << i;
        EXPECT_EQ(b.IsArc(), e.arc) << name << " block " << i;
    }
}

}  // namespace

TEST(CGCodeReader, Programs) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::vector<ExpectedBlock> blocks;
    };
    // Inch values are multiplied by 25.4: F10 after G20 becomes 254, X4 becomes 101.6. The point
    // stands in millimetres, so an incremental X1 in inches and then X1 after G21 ends at 25.4 + 1
    // = 26.4. A line without a G word repeats the last motion, but G90 X10 has a G word and moves
    // nothing. R5 over a chord of 10.001 is 0.0005 short of half and is still taken.
    const Case cases[] = {
        {"one move", {"G1 X10"}, {{0, 10, 0, 0}}},
        {"incremental and modal", {"G91", "G1 X5", "X5"}, {{0, 5, 0, 0}, {1, 10, 0, 0}}},
        {"a G word without a motion makes no block", {"G1 X5", "G90 X10"}, {{0, 5, 0, 0}}},
        {"no modal motion yet", {"X10"}, {}},
        {"codes later in a line see earlier modes", {"G1 G91 X5", "X1"}, {{0, 5, 0, 0}, {1, 6, 0, 0}}},
        {"distance mode before the motion", {"G1 X2", "G91 G1 X5"}, {{0, 2, 0, 0}, {1, 7, 0, 0}}},
        // Inch words are converted as they are read: the blocks are in millimetres.
        {"inch feed is converted when read", {"G20", "G1 X1 F10"}, {{0, 25.4, 0, 0, true, 254}}},
        {"the line's own G20 does not convert its F", {"G20 G1 X1 F10"}, {{0, 25.4, 0, 0, true, 10}}},
        {"a unit switch keeps the point the program stands on",
         {"G20", "G1 Z-0.04 F20", "G1 X4", "G21 G0 Z5"},
         {{0, 0, 0, -1.016, true, 508}, {1, 101.6, 0, -1.016, true, 508}, {2, 101.6, 0, 5, true, 300, true}}},
        {"incremental moves across a unit switch",
         {"G91 G20", "G1 X1 F10", "G21", "X1", "G90"},
         {{0, 25.4, 0, 0, true, 254}, {1, 26.4, 0, 0, true, 254}}},
        {"F of magnitude 1 or less leaves the feed",
         {"G1 X1 F5", "X2 F1", "X3 F0.5", "X4 F1.5"},
         {{0, 1, 0, 0, true, 5}, {1, 2, 0, 0, true, 5}, {2, 3, 0, 0, true, 5}, {3, 4, 0, 0, true, 1.5}}},
        {"a line of F alone repeats the modal motion",
         {"G1 X1 F5", "F7"},
         {{0, 1, 0, 0, true, 5}, {1, 1, 0, 0, true, 7}}},
        {"comment", {"G1 X10 ;X99"}, {{0, 10, 0, 0}}},
        // Text in parentheses is a comment, before and after the words.
        {"parentheses are comments",
         {"G1 X5 (X99)", "(X99) G1 X6", "G1 X7 (open"},
         {{0, 5, 0, 0}, {1, 6, 0, 0}, {2, 7, 0, 0}}},
        {"G01, G1.0 and G1", {"G01 X1", "G1.0 X2", "G1 X3"}, {{0, 1, 0, 0}, {1, 2, 0, 0}, {2, 3, 0, 0}}},
        {"G1.5 and G4 do nothing", {"G1.5 X1", "G4 X2"}, {}},
        {"rapid feed", {"G0 X1 Y2 Z3"}, {{0, 1, 2, 3, true, 300, true}}},
        {"probe move", {"G38.2 Z-5", "Z-6"}, {{0, 0, 0, -5}, {1, 0, 0, -6}}},
        {"lower-case words", {"g1x4y5"}, {{0, 4, 5, 0}}},
        {"the last of repeated words", {"G1 X1 X2"}, {{0, 2, 0, 0}}},
        {"blank and comment lines", {"", "   ", "; only a comment"}, {}},
        // Written to three places, R falls short of half the chord: the half circle is meant.
        {"an R rounded a little short is a half circle",
         {"G2 X10.001 R5"},
         {{0, 10.001, 0, 0, true, 0, false, true}}},
    };
    for (const Case& c : cases) {
        CGCodeReader reader;
        FeedGCodeProgram(reader, c.lines);
        ExpectBlocks(reader, c.blocks, c.name);
    }
}

TEST(CGCodeReader, ArcCentres) {
    struct Case {
        const char* name;
        bool centreAbsolute;
        std::vector<std::string> lines;
        double cx, cy, radius;
        bool clockwise;
        double cz = 0.0;
    };
    const Case cases[] = {
        {"I J relative to the start", false, {"G0 X2", "G2 X12 Y0 I5 J0"}, 7, 0, 5, true},
        {"I J absolute", true, {"G0 X2", "G2 X12 Y0 I5 J0"}, 5, 0, 3, true},
        {"R, the shorter arc", false, {"G2 X10 Y0 R10"}, 5, -8.660254, 10, true},
        {"negative R, the longer arc", false, {"G2 X10 Y0 R-10"}, 5, 8.660254, 10, true},
        {"R of half the chord", false, {"G3 X10 Y0 R5"}, 5, 0, 5, false},
        // Arcs in ZX and YZ take their centre and radius in their own plane: clockwise seen from
        // +Y, from the origin down to (4, 0, -4), turns about (4, 0, 0).
        {"ZX by I and K", false, {"G18 G2 X4 Z-4 I0 K-4"}, 0, 0, 4, true, -4},
        {"ZX by R", false, {"G18 G2 X4 Z-4 R4"}, 4, 0, 4, true},
        {"ZX by R at another Y", false, {"G0 Y3", "G18 G2 X4 Z-4 R4"}, 4, 3, 4, true},
        {"ZX by negative R", false, {"G18 G2 X4 Z-4 R-4"}, 0, 0, 4, true, -4},
        {"YZ by J and K", false, {"G19 G3 Y4 Z-4 J4 K0"}, 0, 4, 4, false},
        {"YZ by R", false, {"G19 G3 Y4 Z-4 R4"}, 0, 4, 4, false},
    };
    for (const Case& c : cases) {
        CGCodeReader reader;
        // The setting is made before the program is read, since the reader places the centres
        // while reading; feeding the program does not undo it.
        reader.SetArcCenterAbsolute(c.centreAbsolute);
        FeedGCodeProgram(reader, c.lines);
        const PointSegment& arc = *reader.GetBlocks().back();
        ASSERT_TRUE(arc.IsArc()) << c.name;
        // The lines below dereference the centre, so a null has to end the test here.
        ASSERT_NE(arc.GetCenterPoint(), nullptr) << c.name;
        EXPECT_NEAR(arc.GetCenterPoint()->m_dX, c.cx, 1e-6) << c.name;
        EXPECT_NEAR(arc.GetCenterPoint()->m_dY, c.cy, 1e-6) << c.name;
        EXPECT_NEAR(arc.GetCenterPoint()->m_dZ, c.cz, 1e-6) << c.name;
        EXPECT_NEAR(arc.GetRadius(), c.radius, 1e-9) << c.name;
        EXPECT_EQ(arc.IsClockwise(), c.clockwise) << c.name;
    }
    // Without a centre in the plane and without R there is no arc; an R shorter than half the
    // chord in the plane has no centre: the program is refused at that line.
    const std::pair<std::vector<std::string>, const char*> unplaced[] = {
        {{"G2 X10"}, "line 1: the arc has neither a centre (I, J, K) nor a radius (R)"},
        {{"G18 G2 X10 Z0 J5"}, "line 1: the arc has neither a centre (I, J, K) nor a radius (R)"},
        {{"G18 G2 X10 Z-10 R2"},
         "line 1: the arc cannot be placed: its radius R is shorter than half the distance between its ends, "
         "or it ends where it starts"},
        {{"G19 G2 Y10 Z-10 R2"},
         "line 1: the arc cannot be placed: its radius R is shorter than half the distance between its ends, "
         "or it ends where it starts"}};
    // J5 under G18 is refused because J lies outside the ZX plane and so gives no centre. X10 Z-10
    // from the origin is a chord of about 14.14, and R2 is far below half of it, 7.07.
    for (const auto& [lines, message] : unplaced) {
        CGCodeReader reader;
        FeedGCodeProgram(reader, lines);
        EXPECT_STREQ(reader.GetReport().GetRefusal().GetString(), message) << lines[0];
        EXPECT_EQ(reader.GetBlocks().size(), 1u) << lines[0];
    }
}

// The tag is the line number counted from 1, blank and comment lines included, so the three
// motions carry 3, 5 and 6. Block numbers count from 0 and cannot stand in for it.
TEST(CGCodeReader, BlocksKeepTheLineTheyWereReadFrom) {
    CGCodeReader reader;
    const std::vector<CString> lines = {"G21", "", "G0 X1", "(a comment)", "G1 X2 Y1", "G2 X4 Y1 R1"};
    ASSERT_TRUE(reader.ReadProgram(lines).IsAccepted());
    const auto blocks = reader.GetBlocks();
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(blocks[1]->GetTag(), 3);
    EXPECT_EQ(blocks[2]->GetTag(), 5);
    EXPECT_EQ(blocks[3]->GetTag(), 6);
}

TEST(CGCodeReader, PlaneAndPValue) {
    CGCodeReader reader;
    // The plane is stored in the block when its line is read, so the G17 that follows leaves the
    // arc at 1, the ZX plane.
    FeedGCodeProgram(reader, {"G18 G2 X10 Z0 I5 K0", "G17"});
    EXPECT_EQ(reader.GetBlocks().back()->GetPlane(), 1);

    CGCodeReader dwell;
    FeedGCodeProgram(dwell, {"G1 X10", "G4 P2", "G1 X20"});
    auto blocks = dwell.GetBlocks();
    // The dwell is a block of its own where the program stands, which waits its P in seconds.
    ASSERT_EQ(blocks.size(), 4u);
    // The P of G4 shows up twice: on the dwell's own block, and as the P value of the block before
    // it, which is not a dwell itself.
    EXPECT_EQ(blocks[1]->GetPValue(), 2.0);
    EXPECT_FALSE(blocks[1]->IsDwell());
    EXPECT_TRUE(blocks[2]->IsDwell());
    EXPECT_EQ(blocks[2]->GetDwellSeconds(), 2.0);
    EXPECT_EQ(blocks[2]->GetEndPoint()->m_dX, 10.0);
    EXPECT_EQ(blocks[2]->GetTag(), 2);
    EXPECT_FALSE(blocks[3]->IsDwell());
    EXPECT_EQ(blocks[3]->GetEndPoint()->m_dX, 20.0);
    // A dwell is not a motion: the line after it without a G word repeats the G1.
    CGCodeReader modal;
    FeedGCodeProgram(modal, {"G1 X10", "G4 P0.5", "X20"});
    ASSERT_EQ(modal.GetBlocks().size(), 4u);
    EXPECT_EQ(modal.GetBlocks()[3]->GetEndPoint()->m_dX, 20.0);
    CGCodeReader sameLine;
    // A P on a motion line goes to the block before it as well: X10 gets the 2, and X20, on whose
    // line it stands, keeps 0.
    FeedGCodeProgram(sameLine, {"G1 X10", "G1 X20 P2"});
    EXPECT_EQ(sameLine.GetBlocks()[1]->GetPValue(), 2.0);
    EXPECT_EQ(sameLine.GetBlocks()[2]->GetPValue(), 0.0);
    CGCodeReader dwellOnly;
    FeedGCodeProgram(dwellOnly, {"G1 X10", "G4 P2"});
    EXPECT_EQ(dwellOnly.GetBlocks()[1]->GetPValue(), 2.0);
}

// Reset starts a new block list and numbering at the given point but leaves units, distance mode
// and feed as the last program set them. Code that reuses a reader for an unrelated program has to
// set these itself.
TEST(CGCodeReader, ResetKeepsTheModes) {
    CGCodeReader reader;
    EXPECT_EQ(reader.GetLastBlockNumber(), -1);
    FeedGCodeProgram(reader, {"G20 G91", "G1 X1 F10", "X1"});
    EXPECT_EQ(reader.GetLastBlockNumber(), 1);
    reader.Reset(CPoint3D(5, 5, 0));
    EXPECT_EQ(reader.GetLastBlockNumber(), -1);
    ASSERT_EQ(reader.GetBlocks().size(), 1u);
    EXPECT_EQ(reader.GetBlocks()[0]->GetEndPoint()->m_dX, 5.0);
    // Inch, incremental and the feed carry over; the modal motion does not.
    FeedGCodeProgram(reader, {"X1", "G1 X1"}, false);
    // The bare X1 made no block, since Reset dropped the G1 it would have repeated. The start
    // block and the second line make two, and the end is 5 + 25.4 = 30.4.
    const auto blocks = reader.GetBlocks();
    ASSERT_EQ(blocks.size(), 2u);
    // One inch from the reset point, which is in millimetres like every block.
    EXPECT_NEAR(blocks[1]->GetEndPoint()->m_dX, 30.4, 1e-9);
    EXPECT_TRUE(blocks[1]->IsMetric());
    EXPECT_NEAR(blocks[1]->GetFeed(), 254.0, 1e-9);
}

TEST(GCodeText, SplitAndValues) {
    struct Case {
        const char* line;
        std::vector<std::string> words;
    };
    // A letter right after another letter starts no new word, so GX10 stays in one piece, and
    // leading digits form a word of their own. The split does not check values: X1-2 comes out as
    // it stands.
    const Case cases[] = {
        {"G1X10.5Y-3", {"G1", "X10.5", "Y-3"}},
        {"GX10", {"GX10"}},
        {"X1-2", {"X1-2"}},
        {"12X3", {"12", "X3"}},
        {"G1;X5", {"G1", "X5"}},  // comments are cut before the split
        {"", {}},
    };
    for (const Case& c : cases) {
        CStringArray words;
        SplitGCodeWords(words, c.line);
        std::vector<std::string> plain;
        for (INT_PTR i = 0; i < words.GetSize(); ++i)
            plain.push_back(words[i].str());
        EXPECT_EQ(plain, c.words) << c.line;
    }
    // Stripping edits the line in place: blanks go, and so does the text behind the semicolon, but
    // the semicolon stays. The split drops it without stopping there, as G1;X5 shows, so stripping
    // has to come first.
    CString line = "G1 X1 ; move (fast)";
    StripGCodeComment(line);
    EXPECT_EQ(line, "G1X1;");
    CStringArray words;
    SplitGCodeWords(words, "G1X5G0Y7x9");
    // GetGCodeWordValue ignores case and returns the first match, X5, while ReadTargetPoint below
    // takes the last, x9. A letter that is not there gives 0, the same as a written zero.
    EXPECT_EQ(GetGCodeWordValue(words, 'x'), 5.0);
    EXPECT_EQ(GetGCodeWordValue(words, 'F'), 0.0);
    EXPECT_EQ(GetGCodeValues(words, 'G'), (std::vector<float>{1.0f, 0.0f}));
    EXPECT_EQ(ReadTargetPoint(words, CPoint3D(1, 1, 1), true).m_dX, 9.0);
    // With false the words are added to the given point: 1 + 7 = 8. With true they replace its
    // coordinates.
    EXPECT_EQ(ReadTargetPoint(words, CPoint3D(1, 1, 1), false).m_dY, 8.0);
    EXPECT_TRUE(IsMissingGCodeValue(MissingGCodeValue + 5e-5));
    EXPECT_FALSE(IsMissingGCodeValue(MissingGCodeValue + 2e-4));
    EXPECT_EQ(ToUpperGCodeChar('q'), 'Q');
    EXPECT_EQ(ToUpperGCodeChar('1'), '1');
}

TEST(CGCodePath, TwoMoves) {
    CGCodeReader reader;
    FeedGCodeProgram(reader, {"G0 X10", "G1 X10 Y10"});
    CGCodePath path;
    const auto segments = path.Build(reader, 1.0, true);
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_TRUE(segments[0]->IsRapid());
    EXPECT_EQ(segments[0]->GetElementIndex(), 0);
    EXPECT_EQ(segments[0]->GetStartPoint().m_dX, 0.0);
    EXPECT_EQ(segments[0]->GetEndPoint().m_dX, 10.0);
    EXPECT_FALSE(segments[1]->IsRapid());
    EXPECT_EQ(segments[1]->GetElementIndex(), 1);
    EXPECT_EQ(segments[1]->GetEndPoint().m_dY, 10.0);
    // List i holds the positions of the segments made from element i. There are as many lists as
    // reader blocks, the start included, so two moves give three lists and the last stays empty.
    EXPECT_EQ(path.GetBlockSegmentIndices(), (std::vector<std::vector<int>>{{0}, {1}, {}}));
    path.ComputeBounds();
    EXPECT_EQ(path.GetMinPoint().m_dX, 0.0);
    EXPECT_EQ(path.GetMinPoint().m_dY, 0.0);
    EXPECT_EQ(path.GetMaxPoint().m_dX, 10.0);
    EXPECT_EQ(path.GetMaxPoint().m_dY, 10.0);
}

TEST(CGCodePath, ArcPiecesShareTheirElement) {
    CGCodeReader reader;
    FeedGCodeProgram(reader, {"G0 X10", "G3 X0 Y10 I-10 J0", "G1 X-5"});
    CGCodePath path;
    const auto segments = path.Build(reader, 1.0, true);
    // One segment for the G0, 90 for the quarter turn from (10, 0) to (0, 10), about one degree
    // each, and one for the last line.
    ASSERT_EQ(segments.size(), 92u);
    for (std::size_t i = 1; i <= 90; ++i) {
        EXPECT_EQ(segments[i]->GetElementIndex(), 1);
        EXPECT_TRUE(segments[i]->IsArcPiece());
        EXPECT_FALSE(segments[i]->IsClockwise());
        // Contiguous: each piece starts where the one before ended.
        EXPECT_TRUE(segments[i]->GetStartPoint().IsEqual(segments[i - 1]->GetEndPoint()));
    }
    EXPECT_EQ(segments[91]->GetElementIndex(), 2);
    std::vector<int> arcPositions(90);
    for (int i = 0; i < 90; ++i)
        arcPositions[static_cast<std::size_t>(i)] = i + 1;
    EXPECT_EQ(path.GetBlockSegmentIndices()[1], arcPositions);

    // A copy keeps the arc-piece flag but not the direction and plane.
    segments[5]->SetClockwise(true);
    // Direction and plane are set away from false and 0, so that the copy's values show they were
    // not carried over. Code that copies segments has to set them again if it needs them.
    segments[5]->SetPlane(2);
    const LineSegment copy(*segments[5]);
    EXPECT_TRUE(copy.IsArcPiece());
    EXPECT_FALSE(copy.IsClockwise());
    EXPECT_EQ(copy.GetPlane(), 0);
    EXPECT_TRUE(copy.GetEndPoint().IsEqual(segments[5]->GetEndPoint()));
}

// An arc from the origin to itself with its centre there has radius zero and gives no segment. It
// still uses up element 0, so the G1 gets 1 and element indices stay in step with the reader's
// block numbers.
TEST(CGCodePath, DegenerateArcStillAdvancesTheElement) {
    CGCodeReader reader;
    FeedGCodeProgram(reader, {"G2 X0 Y0 I0 J0", "G1 X1"});
    CGCodePath path;
    const auto segments = path.Build(reader, 1.0, true);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0]->GetElementIndex(), 1);
}

TEST(CGCodePath, BoundsAlwaysHoldTheOrigin) {
    CGCodeReader reader;
    // The move runs from (5, 5) to (8, 9), so a minimum of 0 can come only from the origin. The
    // false passed below keeps the point set here.
    reader.Reset(CPoint3D(5, 5, 0));
    FeedGCodeProgram(reader, {"G1 X8 Y9"}, false);
    CGCodePath path;
    path.Build(reader, 1.0, true);
    path.ComputeBounds();
    EXPECT_EQ(path.GetMinPoint().m_dX, 0.0);
    EXPECT_EQ(path.GetMinPoint().m_dY, 0.0);
    EXPECT_EQ(path.GetMaxPoint().m_dY, 9.0);
    // Clear empties the segments and the lists and puts the bounds back to zero, with no new
    // ComputeBounds.
    path.Clear();
    EXPECT_TRUE(path.GetSegments().empty());
    EXPECT_TRUE(path.GetBlockSegmentIndices().empty());
    EXPECT_EQ(path.GetMaxPoint().m_dY, 0.0);
}

TEST(CGCodePath, InchProgramComesOutInMillimetresOnce) {
    CGCodeReader reader;
    FeedGCodeProgram(reader, {"G20", "G1 X1 Y2", "G2 X3 Y2 I1 J0"});
    CGCodePath path;
    auto segments = path.Build(reader, 1.0, true);
    ASSERT_FALSE(segments.empty());
    EXPECT_NEAR(segments[0]->GetEndPoint().m_dX, 25.4, 1e-9);
    EXPECT_NEAR(segments[0]->GetEndPoint().m_dY, 50.8, 1e-9);
    // The arc ends at X 3 * 25.4 = 76.2. The G1 before it ends at (1, 2) inches, also one inch
    // from the centre, which lets the loop below take in the line as well.
    EXPECT_NEAR(segments.back()->GetEndPoint().m_dX, 76.2, 1e-9);
    // Every end lies one inch from the arc's centre (2, 2) inches.
    for (const LineSegment* s : segments)
        EXPECT_NEAR(std::hypot(s->GetEndPoint().m_dX - 50.8, s->GetEndPoint().m_dY - 50.8), 25.4, 1e-6);
    // The reader's own blocks are converted too.
    const auto blocks = reader.GetBlocks();
    EXPECT_TRUE(blocks[1]->IsMetric());
    EXPECT_NEAR(blocks[2]->GetRadius(), 25.4, 1e-9);
    // A second build finds them converted: the same millimetres, now with a metric source.
    const std::size_t first = segments.size();
    // Build adds to the segments the path already holds, hence twice the count, while element
    // indices start again at 0. List 0 then has one position from each build. To replace a path,
    // call Clear first.
    segments = path.Build(reader, 1.0, true);
    ASSERT_EQ(segments.size(), 2 * first);
    EXPECT_EQ(segments[first]->GetElementIndex(), 0);
    EXPECT_NEAR(segments[first]->GetEndPoint().m_dX, 25.4, 1e-9);
    EXPECT_TRUE(segments[first]->IsSourceMetric());
    EXPECT_EQ(path.GetBlockSegmentIndices()[0], (std::vector<int>{0, static_cast<int>(first)}));
}

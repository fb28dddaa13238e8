#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "io/PolyLineCore/BinaryPolyLineList.h"
#include "io/PolyLineCore/HPGLFileReader.h"
#include "tests/io/IoTestSupport.h"

using ruviri::test::HpglPolyline;
using ruviri::test::HpglPolylines;

namespace {

using Points = std::vector<std::pair<int, int>>;

}  // namespace

TEST(ParseHPGLText, WholeFileTexts) {
    struct Case {
        const char* text;
        int result;
        std::vector<HpglPolyline> polylines;
        int pen = 1;  // current pen afterwards
        int width = 0;
        int height = 0;
    };
    const Case cases[] = {
        {"PU0,0;PD10,0;PD10,10;PU;", 1, {{1, false, {{0, 0}, {10, 0}, {10, 10}}}}},
        {"pu0,0;pd10,0;", 1, {}},
        {"IN;SP7;PU0,0;", 1, {}, 3},
        {"IN;J7;PU0,0;", 1, {}, 7},
        {"IN;SP;PU0,0;", 1, {}, 1},
        {"IN;SP2;PU0,0;", 1, {}, 2},
        {"IN;SI0.2,0.3;", 1, {}, 1, 80, 120},
        {"IN;SP2;PU100,200;PD300,200,300,400;PU;", 1, {{2, false, {{100, 200}, {300, 200}, {300, 400}}}}, 2},
        {"IN;SP1;CI10;", 1, {}},
        {"PU0,0;PD5,5", 1, {{1, false, {{0, 0}, {5, 5}}}}},
        {"PU0,0;PD10,0;PU10,0;PD20,0;PU;", 1, {{1, false, {{0, 0}, {10, 0}, {20, 0}}}}},
        {"PU0,0;PD10,0;SP2;PU10,0;PD20,0;PU;",
         1,
         {{1, false, {{0, 0}, {10, 0}}}, {2, false, {{10, 0}, {20, 0}}}},
         2},
        // PR is a relative move; DF sets defaults and draws nothing.
        {"PU0,0;PD;PR10,10;PU;", 1, {{1, false, {{0, 0}, {10, 10}}}}},
        {"IN;DF;SP2;PU0,0;", 1, {}, 2},
        // A pen-down run that never moves is one point.
        {"PU5,5;PD;PU;SP1;", 1, {{1, false, {{5, 5}}}}},
        // A run that ends where the previous one of the same pen ended is joined reversed.
        {"PU10,0;PD20,0;PU;PU30,0;PD20,0;PU;", 1, {{1, false, {{10, 0}, {20, 0}, {30, 0}}}}},
        {"PU0,0;", 0, {}},
        {"", 0, {}},
    };
    for (const Case& c : cases) {
        CBinaryPolyLineList list;
        EXPECT_EQ(list.ParseHPGLText(c.text), c.result) << c.text;
        EXPECT_EQ(HpglPolylines(list), c.polylines) << c.text;
        EXPECT_EQ(list.GetCurrentPen(), c.pen) << c.text;
        EXPECT_EQ(list.GetCharWidth(), c.width) << c.text;
        EXPECT_EQ(list.GetCharHeight(), c.height) << c.text;
    }
}

TEST(ParseHPGLText, CircleGivesAMarkOfFixedRadius) {
    CBinaryPolyLineList list;
    ASSERT_EQ(list.ParseHPGLText("PU100,100;CI50;"), 1);
    const auto polylines = HpglPolylines(list);
    ASSERT_EQ(polylines.size(), 1u);
    const HpglPolyline& mark = polylines[0];
    EXPECT_TRUE(mark.mark);
    ASSERT_EQ(mark.points.size(), 21u);
    EXPECT_EQ(mark.points.front(), std::make_pair(220, 100));
    EXPECT_EQ(mark.points[5], std::make_pair(100, 220));
    EXPECT_EQ(mark.points.back(), std::make_pair(220, 99));
}

TEST(ParseHPGLText, PendingMarkIsPlacedAtTheNextMove) {
    CBinaryPolyLineList list;
    ASSERT_EQ(list.ParseHPGLText("PU0,0;PD10,0;CI10;PU50,60;"), 1);
    const auto polylines = HpglPolylines(list);
    ASSERT_EQ(polylines.size(), 2u);
    // The run drawn before the circle is kept; no line leads to the mark.
    EXPECT_EQ(polylines[0].points, (Points{{0, 0}, {10, 0}}));
    EXPECT_FALSE(polylines[0].mark);
    EXPECT_TRUE(polylines[1].mark);
    EXPECT_EQ(polylines[1].points.front(), std::make_pair(170, 60));

    CBinaryPolyLineList penDownFirst;
    ASSERT_EQ(penDownFirst.ParseHPGLText("PD;CI10;PU50,60;"), 1);
    const auto second = HpglPolylines(penDownFirst);
    ASSERT_FALSE(second.empty());
    EXPECT_TRUE(second.back().mark);
    EXPECT_EQ(second.back().points.front(), std::make_pair(170, 60));
}

TEST(ParseHPGLText, PenNumberAndSizeValues) {
    CBinaryPolyLineList list;
    ASSERT_EQ(list.ParseHPGLText("IN;PN1500;PU0,0;"), 1);
    EXPECT_DOUBLE_EQ(list.GetPNValue(), 1.5);
    ASSERT_EQ(list.ParseHPGLText("IN;SP2;PU0,0;PD1,1;"), 1);
    EXPECT_DOUBLE_EQ(list.GetPNValue(), 0.0);  // reset by every parse
}

TEST(ParseHPGLText, SecondTextAppendsAndKeepsThePen) {
    CBinaryPolyLineList list;
    ASSERT_EQ(list.ParseHPGLText("SP2;PU0,0;PD10,0;PU;"), 1);
    ASSERT_EQ(list.ParseHPGLText("PU50,50;PD60,60;PU;"), 1);
    EXPECT_EQ(HpglPolylines(list),
              (std::vector<HpglPolyline>{{2, false, {{0, 0}, {10, 0}}}, {2, false, {{50, 50}, {60, 60}}}}));
    EXPECT_EQ(list.ParseHPGLText("PU0,0;"), 0);
    EXPECT_EQ(list.GetCount(), 2);
}

TEST(ParseHPGLText, LongRunIsSplitAtTheSixteenBitCount) {
    std::string text = "PU0,0;PD";
    const int pairs = 70000;
    for (int i = 1; i <= pairs; ++i) {
        text += std::to_string(i) + ",0";
        text += i < pairs ? "," : ";PU;";
    }
    CBinaryPolyLineList list;
    ASSERT_EQ(list.ParseHPGLText(text), 1);
    const auto polylines = HpglPolylines(list);
    ASSERT_EQ(polylines.size(), 2u);
    EXPECT_EQ(polylines[0].points.size(), 65535u);
    // The second polyline starts where the first stopped, and together they hold every point.
    EXPECT_EQ(polylines[1].points.front(), polylines[0].points.back());
    EXPECT_EQ(polylines[0].points.size() + polylines[1].points.size() - 1,
              static_cast<std::size_t>(pairs + 1));
    EXPECT_EQ(polylines[1].points.back(), std::make_pair(pairs, 0));
}

TEST(HpglArchive, OperatorsReadTheWholeFile) {
    const std::string text = "IN;SP2;PU0,0;PD10,0;PU;";
    const auto path = ruviri::test::ProgramFolder() / "plot.plt";
    ruviri::test::WriteFileBytes(path, text);
    {
        CFile file(path.c_str(), CFile::modeRead);
        CArchive ar(&file, CArchive::load);
        CBinaryPolyLineList list;
        ar >> list;
        EXPECT_EQ(HpglPolylines(list), (std::vector<HpglPolyline>{{2, false, {{0, 0}, {10, 0}}}}));
    }
    {
        CFile file(path.c_str(), CFile::modeRead);
        CArchive ar(&file, CArchive::load);
        CHPGLFileReader reader;
        ar >> reader;
        EXPECT_EQ(reader.m_strText, text.c_str());
        EXPECT_EQ(reader.GetCount(), 0);
    }
}

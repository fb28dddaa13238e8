#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "io/PolyLineCore/BinaryPolyLineList.h"
#include "tests/io/BadInputHarness.h"
#include "tests/io/IoTestSupport.h"

using namespace ruviri::test;

namespace {

constexpr int kIntMax = std::numeric_limits<int>::max();

struct HpglAnswer {
    int result = 0;
    std::vector<HpglPolyline> polylines;
    int width = 0;
    int height = 0;
    double pn = 0.0;
};

HpglAnswer ReadHpgl(const std::string& bytes) {
    CBinaryPolyLineList list;
    HpglAnswer answer;
    answer.result = list.ParseHPGLText(CString(bytes));
    answer.polylines = HpglPolylines(list);
    answer.width = list.GetCharWidth();
    answer.height = list.GetCharHeight();
    answer.pn = list.GetPNValue();
    return answer;
}

std::string MillionPairs() {
    std::string text = "PU0,0;PD";
    for (int i = 1; i <= 1000000; ++i) {
        text += std::to_string(i % 1000);
        text += i < 1000000 ? ",1," : ",1;PU;";
    }
    return text;
}

}  // namespace

TEST(BadInput, HpglReader) {
    const std::string sample =
        "IN;SP2;PU100,200;PD300,200,300,400;PU;LBlabel\x03;CI5;SI0.2,0.3;PN1500;PU0,0;";
    auto cases = StandardBadInputs<HpglAnswer>(sample, "PD1,2,3,4,",
                                               [](const std::string& bytes, const HpglAnswer& a) {
                                                   EXPECT_EQ(a.result, bytes.size() >= 10 ? 1 : 0);
                                               });
    using Points = std::vector<std::pair<int, int>>;
    auto onlyPolyline = [](Points points) {
        return [points](const HpglAnswer& a) {
            EXPECT_EQ(a.result, 1);
            ASSERT_EQ(a.polylines.size(), 1u);
            EXPECT_EQ(a.polylines[0].points, points);
        };
    };
    cases.push_back(
        {"1e308 and -0 read as integers", "PU0,0;PD1e308,-0;PU;", onlyPolyline({{0, 0}, {1, 0}})});
    cases.push_back(
        {"99999999999 and nan", "PU99999999999,nan;PD5,5;PU;", onlyPolyline({{kIntMax, 0}, {5, 5}})});
    cases.push_back({"sizes far out of range", "IN;SI1e308,nan;PU;", [](const HpglAnswer& a) {
                         EXPECT_EQ(a.width, kIntMax);
                         EXPECT_EQ(a.height, 0);
                     }});
    cases.push_back({"negative size", "IN;SI-1e308,-0;PU;", [](const HpglAnswer& a) {
                         EXPECT_EQ(a.width, std::numeric_limits<int>::min());
                         EXPECT_EQ(a.height, 0);
                     }});
    cases.push_back(
        {"huge PN", "IN;PN1e308;PU0,0;", [](const HpglAnswer& a) { EXPECT_DOUBLE_EQ(a.pn, 1e305); }});
    cases.push_back(
        {"mark at the edge of the range", "PU2147483647,-2147483648;CI5;", [](const HpglAnswer& a) {
             ASSERT_EQ(a.polylines.size(), 1u);
             EXPECT_EQ(a.polylines[0].points.front(), std::make_pair(kIntMax, -2147483647 - 1));
         }});
    cases.push_back({"a PD with a million coordinate pairs", MillionPairs(), [](const HpglAnswer& a) {
                         ASSERT_EQ(a.result, 1);
                         std::size_t points = 0;
                         for (const HpglPolyline& p : a.polylines) {
                             EXPECT_LE(p.points.size(), 65535u);
                             points += p.points.size();
                         }
                         // Each continuation repeats the point where the previous part stopped.
                         EXPECT_EQ(points - (a.polylines.size() - 1), 1000001u);
                     }});
    cases.push_back({"10 MB of J", LongLine("J"), {}});
    cases.push_back({"10 MB of A", LongLine("A"), {}});
    cases.push_back({"10 MB number after PN", "PN" + LongLine("7"), {}});
    cases.push_back({"10 MB of comma-separated A", LongLine("A,"), {}});
    RunBadInputs<HpglAnswer>(cases, ReadHpgl);
}

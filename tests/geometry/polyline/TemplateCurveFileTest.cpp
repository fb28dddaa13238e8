// The template cutting-curve file (".abc").
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/polyline/Polyline.h"
#include "tests/geometry/PolylineTestHelpers.h"
#include "tests/support/TestSupport.h"

using polyline_test::Make;

namespace {

using Curves = std::vector<CPolyline*>;

// Owns the polylines that loading allocates and deletes them at the end of the test, also when an
// ASSERT leaves it early. Only heap objects may be in the list by then, and a copy of this struct
// would delete them twice.
struct Loaded {
    Curves list;
    ~Loaded() {
        for (CPolyline* p : list) {
            delete p;
        }
    }
};

std::string Path(const std::string& name) {
    return (ruviri::test::ProgramFolder() / name).string();
}

// Splits at CR LF pairs only. A lone LF stays inside its line and makes the text comparison fail,
// and bytes after the last pair are reported instead of returned.
std::vector<std::string> SplitCrLf(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(bytes.substr(start, end - start));
    }
    EXPECT_EQ(start, bytes.size()) << "the file must end with a line end";
    return lines;
}

void ExpectVertex(const CPolyline& p, int i, double x, double y, double z) {
    // Ends only this helper when the index is too high, before the vertex is read; the calling
    // test goes on.
    ASSERT_LT(i, p.GetCount());
    EXPECT_DOUBLE_EQ(p.m_pts[i]->m_dX, x) << i;
    EXPECT_DOUBLE_EQ(p.m_pts[i]->m_dY, y) << i;
    EXPECT_DOUBLE_EQ(p.m_pts[i]->m_dZ, z) << i;
}

TEST(TemplateCurveFileTest, TriangleIsWrittenAsThirtyLinesWithCrLf) {
    auto triangle = Make({{0, 0}, {10, 0}, {0, 10}}, true);
    Curves list{triangle.get()};
    CPolyline::SaveTemplateCuttingCurves(Path("triangle.abc").c_str(), list);
    const std::vector<std::string> lines = SplitCrLf(ruviri::test::ReadFileBytes(Path("triangle.abc")));
    ASSERT_EQ(lines.size(), 30u);
    EXPECT_EQ(lines[0], "KRV_Template_Cutting_Curves_File_Start");
    EXPECT_EQ(lines[1], "VERTEX");
    // The blanks are part of the format and differ by line: two before 10, one before 20 and 30,
    // one on each side of x and y, none around z.
    EXPECT_EQ(lines[2], "  10");
    EXPECT_EQ(lines[3], " 0.00000 ");
    EXPECT_EQ(lines[4], " 20");
    EXPECT_EQ(lines[6], " 30");
    EXPECT_EQ(lines[7], "0.00000");
    EXPECT_EQ(lines[10], " 10.00000 ");
    EXPECT_EQ(lines[29], "Curve_End");
}

TEST(TemplateCurveFileTest, NumbersHaveFiveDecimalsInTheCLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // A copy is needed, because a later setlocale call may overwrite the text that the returned
    // pointer refers to.
    const std::string saved = previous != nullptr ? previous : "C";
    // Where this locale is not installed the call returns null and changes nothing, so the test
    // still runs, but without a decimal comma.
    const bool comma = std::setlocale(LC_NUMERIC, "de_DE.utf8") != nullptr;
    CPolyline p;
    p.AddVertexXYZ(-1.5, 2.000004, 0.123456);
    Curves list{&p};
    CPolyline::SaveTemplateCuttingCurves(Path("numbers.abc").c_str(), list);
    Loaded back;
    CPolyline::LoadTemplateCuttingCurves(Path("numbers.abc").c_str(), back.list);
    // Restored before the first ASSERT, so a failure cannot leave the changed locale to later
    // tests.
    std::setlocale(LC_NUMERIC, saved.c_str());
    const std::vector<std::string> lines = SplitCrLf(ruviri::test::ReadFileBytes(Path("numbers.abc")));
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[3], " -1.50000 ");
    EXPECT_EQ(lines[5], " 2.00000 ");
    EXPECT_EQ(lines[7], "0.12346");
    ASSERT_EQ(back.list.size(), 1u);
    ExpectVertex(*back.list[0], 0, -1.5, 2.0, 0.12346);
    if (!comma) {
        GTEST_LOG_(INFO) << "no decimal-comma locale here; written in the default locale only";
    }
}

// Five decimals are written, so values come back rounded: 1.123456 as 1.12346 and 30.000001 as 30.
// The empty polyline leaves no trace, and b becomes the second entry.
TEST(TemplateCurveFileTest, RoundTripKeepsCurvesAndSkipsEmptyOnes) {
    auto a = Make({{1.123456, 2}, {3, 4.5}, {1.123456, 2}});
    a->m_pts[1]->m_dZ = -0.75;
    CPolyline empty;
    auto b = Make({{-10, 20}, {30.000001, -40}});
    Curves list{a.get(), &empty, b.get()};
    CPolyline::SaveTemplateCuttingCurves(Path("round.abc").c_str(), list);
    // The list is emptied, not deleted: what it held belongs to the caller.
    CPolyline earlier;
    earlier.AddVertexXYZ(9, 9, 9);
    Loaded back;
    // Points to a local object. Loading must take it out of the list, or the destructor of Loaded,
    // which deletes each entry, would delete something that was not allocated.
    back.list.push_back(&earlier);
    CPolyline::LoadTemplateCuttingCurves(Path("round.abc").c_str(), back.list);
    EXPECT_EQ(earlier.GetCount(), 1);
    ASSERT_EQ(back.list.size(), 2u);
    ASSERT_EQ(back.list[0]->GetCount(), 3);
    ExpectVertex(*back.list[0], 0, 1.12346, 2, 0);
    ExpectVertex(*back.list[0], 1, 3, 4.5, -0.75);
    ASSERT_EQ(back.list[1]->GetCount(), 2);
    ExpectVertex(*back.list[1], 1, 30, -40, 0);
    EXPECT_EQ(back.list[0]->m_nClosed, -1);  // not yet determined
}

TEST(TemplateCurveFileTest, EmptyListCreatesNoFile) {
    Curves list;
    CPolyline::SaveTemplateCuttingCurves(Path("none.abc").c_str(), list);
    EXPECT_FALSE(std::filesystem::exists(Path("none.abc")));
    // A folder that does not exist: nothing is written and nothing fails.
    auto p = Make({{0, 0}});
    Curves one{p.get()};
    CPolyline::SaveTemplateCuttingCurves(Path("missing/folder/x.abc").c_str(), one);
    EXPECT_FALSE(std::filesystem::exists(Path("missing/folder/x.abc")));
}

TEST(TemplateCurveFileTest, CrLfAndLfFilesReadTheSame) {
    Loaded crlf;
    Loaded lf;
    CPolyline::LoadTemplateCuttingCurves(ruviri::test::FixturePath("geometry/data/template_crlf.abc").c_str(),
                                         crlf.list);
    CPolyline::LoadTemplateCuttingCurves(ruviri::test::FixturePath("geometry/data/template_lf.abc").c_str(),
                                         lf.list);
    ASSERT_EQ(crlf.list.size(), 2u);
    ASSERT_EQ(lf.list.size(), 2u);
    for (std::size_t c = 0; c < 2; ++c) {
        // Points holds x and y only, so this comparison says nothing about z; the vertices below
        // check it for the CR LF file.
        EXPECT_EQ(polyline_test::Points(*crlf.list[c]), polyline_test::Points(*lf.list[c]));
    }
    ASSERT_EQ(crlf.list[0]->GetCount(), 4);
    ExpectVertex(*crlf.list[0], 2, 12.5, -7.25, 1);
    ExpectVertex(*crlf.list[1], 0, 100.12345, 200.54321, 0);
}

// A block counts once its end keyword is read, even without vertices. Loading can therefore return
// an empty polyline, although saving skips such curves.
TEST(TemplateCurveFileTest, MalformedFileKeepsTheCompleteBlocks) {
    Loaded r;
    CPolyline::LoadTemplateCuttingCurves(
        ruviri::test::FixturePath("geometry/data/template_malformed.abc").c_str(), r.list);
    // Block 1: odd code lines, a number with trailing letters, a non-number, and end keywords
    // with extra spaces or in lower case that do not end it. Block 2: no vertices. Block 3 has
    // no end and is dropped.
    ASSERT_EQ(r.list.size(), 2u);
    ASSERT_EQ(r.list[0]->GetCount(), 2);
    ExpectVertex(*r.list[0], 0, 1.5, 0, -22.5);
    ExpectVertex(*r.list[0], 1, 3, 4, 5);
    EXPECT_EQ(r.list[1]->GetCount(), 0);
}

TEST(TemplateCurveFileTest, UnreadableFileGivesAnEmptyList) {
    Loaded r;
    CPolyline::LoadTemplateCuttingCurves(Path("does-not-exist.abc").c_str(), r.list);
    EXPECT_TRUE(r.list.empty());
    // The length is passed because the text starts with a zero byte, at which a plain C string
    // would end: 3 + 7 + 2 + 9 = 21 bytes. An end keyword among them is not enough to produce a
    // curve.
    ruviri::test::WriteFileBytes(Path("garbage.abc"), std::string("\0\x01\xff VERTEX\r\nCurve_End", 21));
    CPolyline::LoadTemplateCuttingCurves(Path("garbage.abc").c_str(), r.list);
    EXPECT_TRUE(r.list.empty());
}

}  // namespace

// The nested results panel's non-window work: result names, the folder listing and the curves
// made from imported part items.
#include "ui/NestResultFiles.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/document/RuviRIDoc.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using ZavaDivedevuz::ArcItem;
using ZavaDivedevuz::LineItem;
using ZavaDivedevuz::Point2D;

namespace {

// Each case gives a name, whether it counts as a result, and the two numbers expected from it. The
// last two hyphen-separated parts matter: "S 1-2-3.dxf" gives 2 and 3, not 1. Parts that are not
// numbers read as 0 without unlisting the name, so "a-b-c.dxf" is listed with 0 and 0.
TEST(NestResults, NamesAndTheirNumbers) {
    const struct {
        const char* name;
        bool listed;
        int secondLast, last;
    } cases[] = {
        {"KRVNest_1-3-12.dxf", true, 3, 12}, {"B-1-5.plt", true, 1, 5},         {"S 1-2-3.dxf", true, 2, 3},
        {"A-2-3.JYA", true, 2, 3},           {"sheet.dxf", false, 0, 0},        {"x.txt", false, 0, 0},
        {"a-b-c.dxf", true, 0, 0},           {"folder\\K-7-8.dxf", true, 7, 8}, {"-4.dxf", true, 0, 4},
    };
    for (const auto& c : cases) {
        // No case expects -1, so a listed name whose numbers were never written fails instead of
        // passing as 0.
        int secondLast = -1, last = -1;
        EXPECT_EQ(ParseNestResultName(c.name, secondLast, last), c.listed) << c.name;
        // For a refused name the test leaves open what the two outputs hold.
        if (c.listed) {
            EXPECT_EQ(secondLast, c.secondLast) << c.name;
            EXPECT_EQ(last, c.last) << c.name;
        }
    }
}

TEST(NestResults, TheFolderListsNewestFirst) {
    const fs::path folder = ruviri::test::ProgramFolder() / "results-listing";
    fs::remove_all(folder);
    fs::create_directories(folder);
    // One reading of the clock serves all files, so their ages differ by exact minutes however
    // long the writing takes.
    const auto now = std::chrono::system_clock::now();
    auto write = [&](const char* name, std::chrono::minutes age) {
        ruviri::test::WriteFileBytes(folder / name, "x");
        // The time is set after the content, because writing the file would renew it.
        fs::last_write_time(folder / name, std::chrono::file_clock::from_sys(now - age));
    };
    write("A-2-3.dxf", std::chrono::minutes(30));
    write("B-1-5.plt", std::chrono::minutes(5));
    // These three are the youngest files, so any of them wrongly listed would take the top rows.
    // The last has a valid name apart from its leading dot.
    write("sheet.dxf", std::chrono::minutes(1));
    write("x.txt", std::chrono::minutes(1));
    write(".C-1-1.dxf", std::chrono::minutes(1));
    const std::vector<NestResultRow> rows = ListNestResults(folder.string());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_STREQ(rows[0].m_strName, "B-1-5.plt");
    EXPECT_EQ(rows[0].m_nSecondLast, 1);
    EXPECT_EQ(rows[0].m_nLast, 5);
    EXPECT_STREQ(rows[1].m_strName, "A-2-3.dxf");
    EXPECT_GT(rows[0].m_tLastWrite, rows[1].m_tLastWrite);
    EXPECT_EQ(std::string(FormatResultTime(0).GetString()).size(), 19u);
}

// The cutter number comes back from the finished curve as m_nLayer, while the layer name comes
// back as m_strLayer.
ZavaDivedevuz::ImpLineArcItemPtr Item(ZavaDivedevuz::GeomItemPtr geometry, int cutter, const char* layer) {
    auto item = boost::make_shared<ZavaDivedevuz::ImpLineArcItem>(std::move(geometry));
    item->SetCutCode(cutter);
    item->SetLayerName(layer);
    return item;
}

ZavaDivedevuz::ImpLineArcItemPtr Line(double x1, double y1, double x2, double y2, int cutter,
                                      const char* layer) {
    return Item(boost::make_shared<LineItem>(Point2D(x1, y1), Point2D(x2, y2)), cutter, layer);
}

// Seven items make four curves: the four sides of the square, the line from x 20 to 30, the line
// on cutter 1, and the circle.
TEST(NestResults, PartItemsBecomeCurvesByChainAndCutter) {
    CRuviRIDoc doc;
    const ZavaDivedevuz::ImpLineArcItemList items = {
        // A closed square of lines on cutter 0.
        Line(0, 0, 10, 0, 0, "outer"),
        Line(10, 0, 10, 10, 0, "outer"),
        Line(10, 10, 0, 10, 0, "outer"),
        Line(0, 10, 0, 0, 0, "outer"),
        // A line that does not start where the last one ended: a new curve.
        Line(20, 0, 30, 0, 0, "cut"),
        // The same chain going on with another cutter: a new curve.
        Line(30, 0, 30, 5, 1, "cut"),
        // A full circle.
        Item(boost::make_shared<ArcItem>(Point2D(50, 50), 5.0, 0.0, 2 * 3.141592653589793), 2, "hole"),
    };
    EXPECT_EQ(AddCurvesFromPartItems(doc, items), 4);
    ASSERT_EQ(doc.m_arrCurves.GetSize(), 4);
    EXPECT_STREQ(doc.m_arrCurves[0]->m_strLayer, "outer");
    EXPECT_EQ(doc.m_arrCurves[0]->m_nLayer, 0);
    EXPECT_EQ(doc.m_arrCurves[1]->m_nLayer, 0);
    EXPECT_EQ(doc.m_arrCurves[2]->m_nLayer, 1);
    EXPECT_STREQ(doc.m_arrCurves[3]->m_strLayer, "hole");
    const CBox3D circle = doc.m_arrCurves[3]->GetBoundingRect(true);
    EXPECT_NEAR(circle.GetWidth(), 10.0, 0.05);
    EXPECT_NEAR(circle.GetHeight(), 10.0, 0.05);
    const CBox3D square = doc.m_arrCurves[0]->GetBoundingRect(true);
    EXPECT_NEAR(square.GetWidth(), 10.0, 1e-9);
    // The document still holds four curves here, so the result counts the curves added by this
    // call, not the total.
    EXPECT_EQ(AddCurvesFromPartItems(doc, {}), 0);
}

}  // namespace

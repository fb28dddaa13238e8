// The job file gives back what it was given: a drawing of ellipses, splines, arcs, bulged
// polylines, circles and a gear, opened, saved and reopened twice, keeps every vertex to the
// file's five decimals, the second save writes the first file's bytes, and the layers keep their
// colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/document/LayerRecord.h"
#include "app/document/RuviRIDoc.h"
#include "geometry/entities/Line.h"
#include "machine/card/NewMotionCard.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// The file writes five decimals: a vertex read back lies within half a unit of the last one.
constexpr double kResolution = 1e-5;

struct CurveShape {
    std::string layer;
    int closed = 0;
    int circle = 0;
    double radius = 0.0;
    std::vector<CDot> vertices;
};

std::vector<CurveShape> Shapes(const CRuviRIDoc& doc) {
    std::vector<CurveShape> shapes;
    for (INT_PTR i = 0; i < doc.m_arrCurves.GetSize(); ++i) {
        const CCompoundCurve* curve = doc.m_arrCurves[i];
        if (curve->m_bUsed != 0) {
            continue;
        }
        CurveShape shape{
            curve->m_strLayer.GetString(), curve->m_bClosed, curve->m_bCircle, curve->m_dRadius, {}};
        for (INT_PTR k = 0; k < curve->m_aVertices.GetSize(); ++k) {
            shape.vertices.push_back(*curve->m_aVertices[k]);
        }
        shapes.push_back(std::move(shape));
    }
    return shapes;
}

bool SameStart(const CurveShape& a, const CurveShape& b) {
    return !a.vertices.empty() && !b.vertices.empty() && a.layer == b.layer &&
           a.vertices.size() == b.vertices.size() &&
           std::fabs(a.vertices[0].m_dX - b.vertices[0].m_dX) <= kResolution &&
           std::fabs(a.vertices[0].m_dY - b.vertices[0].m_dY) <= kResolution;
}

// Every curve of before is in after with the same vertex count, each vertex within the file's
// resolution; the largest distance found is returned.
double ExpectSameCurves(const std::vector<CurveShape>& before, const std::vector<CurveShape>& after) {
    EXPECT_EQ(after.size(), before.size());
    double largest = 0.0;
    std::vector<bool> taken(after.size(), false);
    for (const CurveShape& curve : before) {
        SCOPED_TRACE(curve.layer);
        size_t match = after.size();
        for (size_t j = 0; j < after.size(); ++j) {
            if (!taken[j] && SameStart(curve, after[j])) {
                match = j;
                break;
            }
        }
        if (match == after.size()) {
            ADD_FAILURE() << "a curve of " << curve.vertices.size() << " vertices on " << curve.layer
                          << " did not come back";
            continue;
        }
        taken[match] = true;
        const CurveShape& back = after[match];
        EXPECT_EQ(back.closed, curve.closed);
        EXPECT_EQ(back.circle, curve.circle);
        if (curve.circle != 0) {
            EXPECT_DOUBLE_EQ(back.radius, curve.radius);
        }
        for (size_t k = 0; k < curve.vertices.size(); ++k) {
            const double dx = std::fabs(back.vertices[k].m_dX - curve.vertices[k].m_dX);
            const double dy = std::fabs(back.vertices[k].m_dY - curve.vertices[k].m_dY);
            largest = std::max({largest, dx, dy});
            if (std::max(dx, dy) > kResolution) {
                ADD_FAILURE() << "vertex " << k << " moved by " << std::max(dx, dy) << " mm";
                break;
            }
        }
    }
    return largest;
}

// Byte for byte, told as the first line that differs (the files are too long for a diff).
void ExpectSameLines(const std::string& first, const std::string& second) {
    if (first == second) {
        return;
    }
    size_t at = 0;
    while (at < first.size() && at < second.size() && first[at] == second[at]) {
        ++at;
    }
    const size_t lineStart = first.rfind('\n', at == 0 ? 0 : at - 1);
    const size_t from = lineStart == std::string::npos ? 0 : lineStart + 1;
    const long line =
        static_cast<long>(std::count(first.begin(), first.begin() + static_cast<long>(from), '\n')) + 1;
    ADD_FAILURE() << "the second save differs from line " << line << ": \"" << first.substr(from, 40)
                  << "\" became \"" << second.substr(from, 40) << "\" (" << first.size() << " and "
                  << second.size() << " bytes)";
}

// The layer list as the layer panel shows it: name and colour, in order.
std::vector<std::pair<std::string, COLORREF>> Layers(const CRuviRIDoc& doc) {
    std::vector<std::pair<std::string, COLORREF>> layers;
    for (const LayerRecord* record : doc.m_arrLayers) {
        layers.emplace_back(record->m_strName.GetString(), record->m_crColor);
    }
    return layers;
}

class JobFileRoundTrip : public ::testing::Test {
protected:
    JobFileRoundTrip() {
        g_pMotionCard = &m_card;
        m_card.m_Para.m_dTableSizeX = 3000.0;
        m_card.m_Para.m_dTableSizeY = 3000.0;
        m_card.m_Para.m_dMaterialThickness = 3.0;
        m_card.m_Para.m_bDonotChangeOriginalPos = 1;
        for (int& tool : m_card.m_Para.m_iCurrentTool) {
            tool = -1;
        }
        m_folder = ruviri::test::ProgramFolder() / "job-file-round-trip";
        fs::create_directories(m_folder);
    }
    ~JobFileRoundTrip() override { g_pMotionCard = nullptr; }

    std::string Path(const char* name) const { return (m_folder / name).string(); }

    CNewMotionCard m_card;
    fs::path m_folder;
};

TEST_F(JobFileRoundTrip, CurvedDrawingComesBackVertexForVertexAndSavesTheSameBytes) {
    CRuviRIDoc drawing;
    drawing.SetCard(&m_card);
    const std::string source = ruviri::test::FixturePath("io/data/round-trip-curves.dxf").string();
    ASSERT_TRUE(drawing.ImportDxfDwg(source.c_str(), 0, 0));
    drawing.WaitForImportWorker();
    const std::vector<CurveShape> original = Shapes(drawing);
    // Two ellipses, two splines, the arc chain, two bulged polylines, three circles, the gear.
    ASSERT_EQ(original.size(), 11u);

    const std::string first = Path("first.krv");
    ASSERT_TRUE(drawing.OnSaveDocument(first.c_str()));
    CRuviRIDoc once;
    once.SetCard(&m_card);
    ASSERT_TRUE(once.OnOpenDocument(first.c_str()));
    const double movedOnce = ExpectSameCurves(original, Shapes(once));
    EXPECT_EQ(Layers(once), Layers(drawing));

    const std::string second = Path("second.krv");
    ASSERT_TRUE(once.OnSaveDocument(second.c_str()));
    ExpectSameLines(ruviri::test::ReadFileBytes(first), ruviri::test::ReadFileBytes(second));
    CRuviRIDoc twice;
    twice.SetCard(&m_card);
    ASSERT_TRUE(twice.OnOpenDocument(second.c_str()));
    const double movedTwice = ExpectSameCurves(original, Shapes(twice));
    // The second reading gives back exactly what the first did.
    EXPECT_EQ(ExpectSameCurves(Shapes(once), Shapes(twice)), 0.0);
    EXPECT_EQ(Layers(twice), Layers(drawing));
    RecordProperty("largest_move_mm", std::to_string(std::max(movedOnce, movedTwice)));
}

// Every layer keeps its colour; a layer cut by a head shows the colour of the head's tool.
TEST_F(JobFileRoundTrip, LayersComeBackInTheirOrderWithTheirColours) {
    m_card.m_Para.m_iCurrentTool[1] = 3;
    m_card.m_Para.m_color_assign[3] = 0x00A0B0;
    CRuviRIDoc doc;
    doc.SetCard(&m_card);
    const char* names[] = {"Zeta", "alpha", "Mid", "head"};
    for (int i = 0; i < 4; ++i) {
        CCompoundCurve* curve = doc.AddCompoundCurve(
            {new CLine(0, 10.0 * i, 50, 10.0 * i), new CLine(50, 10.0 * i, 50, 10.0 * i + 5)},
            i == 3 ? 1 : -1, 0.0, false, 0.0);
        ASSERT_NE(curve, nullptr);
        curve->m_strLayer = names[i];
    }
    doc.RebuildLayers();
    // The operator's own colours, and an order that is not the names' order.
    std::reverse(doc.m_arrLayers.begin(), doc.m_arrLayers.end());
    for (INT_PTR i = 0; i < doc.m_arrCurves.GetSize(); ++i) {
        doc.RegisterCurveLayer(doc.m_arrCurves[i]);
    }
    const COLORREF chosen[] = {0x0000FF, 0x123456, 0xFEDCBA, 0x00FF00};
    for (size_t i = 0; i < doc.m_arrLayers.size(); ++i) {
        if (doc.m_arrLayers[i]->m_nHead < 0) {
            doc.m_arrLayers[i]->m_crColor = chosen[i];
        }
    }
    const auto saved = Layers(doc);
    ASSERT_EQ(saved.size(), 4u);
    EXPECT_EQ(std::count(saved.begin(), saved.end(), std::make_pair(std::string("head"), COLORREF{0x00A0B0})),
              1);

    const std::string path = Path("layers.krv");
    ASSERT_TRUE(doc.OnSaveDocument(path.c_str()));
    const std::string text = ruviri::test::ReadFileBytes(path);
    EXPECT_NE(text.find("Layer0_Color="), std::string::npos);
    CRuviRIDoc back;
    back.SetCard(&m_card);
    ASSERT_TRUE(back.OnOpenDocument(path.c_str()));
    EXPECT_EQ(Layers(back), saved);
    for (INT_PTR i = 0; i < back.m_arrCurves.GetSize(); ++i) {
        const CCompoundCurve* curve = back.m_arrCurves[i];
        ASSERT_GE(curve->m_iLayer, 0);
        EXPECT_EQ(back.m_arrLayers[static_cast<size_t>(curve->m_iLayer)]->m_strName, curve->m_strLayer);
    }
    const std::string again = Path("layers-again.krv");
    ASSERT_TRUE(back.OnSaveDocument(again.c_str()));
    EXPECT_EQ(ruviri::test::ReadFileBytes(again), text);
}

TEST_F(JobFileRoundTrip, CircleRadiusAndOlderCircleAndArcGroupsStillRead) {
    // A file of an older version: a CIRCLE group and an arc pair, discretised on reading.
    const std::string older =
        "KRV_Cutting_Curves_File\n"
        "COMPOUNDCURVE_START\n1\n1\n1\n1\n1\n62.831853\n-1\n0\n0\n0\n0\n0\n0\n0\n-1\n0\n0\n0\n0\nR10\n1\n-1\n"
        "CIRCLE\n  10\n 50.00000 \n 20\n 20.00000 \n 30\n0.00000\n 40\n10.00000\n"
        "CUEVE_END\n"
        "COMPOUNDCURVE_START\n2\n1\n0\n0\n1\n15.707963\n-1\n0\n0\n0\n0\n0\n0\n0\n-1\n0\n0\n0\n0\nA\n1\n-1\n"
        "ARC_START\n  10\n 0.00000 \n 20\n 0.00000 \n 30\n0.00000\n 40\n10.00000\n"
        "ARC_END\n  10\n 0.00000 \n 20\n 1.57080 \n 30\n0.00000\n 40\n0.00000\n"
        "CUEVE_END\n"
        "End\n";
    const std::string path = Path("older.krv");
    ruviri::test::WriteFileBytes(path, older);
    CRuviRIDoc doc;
    doc.SetCard(&m_card);
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
    const std::vector<CurveShape> read = Shapes(doc);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].circle, 1);
    EXPECT_DOUBLE_EQ(read[0].radius, 10.0);
    EXPECT_GT(read[0].vertices.size(), 60u);
    EXPECT_GT(read[1].vertices.size(), 10u);
    EXPECT_NEAR(read[1].vertices.back().m_dY, 10.0, 1e-4);

    // Saved again, the circle keeps its vertices and its radius; the arc its vertices.
    const std::string again = Path("again.krv");
    ASSERT_TRUE(doc.OnSaveDocument(again.c_str()));
    CRuviRIDoc back;
    back.SetCard(&m_card);
    ASSERT_TRUE(back.OnOpenDocument(again.c_str()));
    ExpectSameCurves(read, Shapes(back));
}

}  // namespace

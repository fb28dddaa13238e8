// The curves a DXF drawing and a plotter file import into, compared with the result kept in
// tests/app/data/results/: every curve's kind, flags, contour level, measures, vertices, direction
// arrow and area path, in the job's order. Faster conversions must give exactly these curves.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <string>

#include "app/document/RuviRIDoc.h"
#include "machine/card/NewMotionCard.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/MixedDrawing.h"
#include "tests/platform/nestkernel/DxfTestFiles.h"
#include "tests/support/ResultRecord.h"

namespace {

namespace fs = std::filesystem;
using ruviri::test::ResultRecord;

void RecordDots(ResultRecord& record, const char* name, const CDotArray& dots) {
    record.Word(name).Number(static_cast<double>(dots.GetSize())).EndLine();
    for (INT_PTR i = 0; i < dots.GetSize(); ++i) {
        const CDot* dot = dots[i];
        record.Number(dot->m_dX)
            .Number(dot->m_dY)
            .Number(dot->m_dZ)
            .Number(dot->GetFlag())
            .Number(dot->GetBulge());
        record.EndLine();
    }
}

ResultRecord RecordJob(CRuviRIDoc& doc) {
    ResultRecord record;
    record.Word("curves").Number(static_cast<double>(doc.m_arrCurves.GetSize())).EndLine();
    for (INT_PTR i = 0; i < doc.m_arrCurves.GetSize(); ++i) {
        CCompoundCurve* c = doc.m_arrCurves[i];
        record.Word("curve")
            .Number(c->m_iIndex)
            .Word("used")
            .Number(c->m_bUsed)
            .Word("type")
            .Number(c->m_nType);
        record.Word("head")
            .Number(c->m_nLayer)
            .Word("layer")
            .Word(c->m_strLayer.IsEmpty() ? "-" : c->m_strLayer.GetString());
        record.Word("closed")
            .Number(c->m_bClosed)
            .Word("ccw")
            .Number(c->m_bCCW)
            .Word("depth")
            .Number(c->m_nDepth);
        record.Word("parent").Number(c->m_pParent != nullptr ? c->m_pParent->m_iIndex : -1);
        record.Word("holes").Number(static_cast<double>(c->m_aHoles.size()));
        record.Word("circle").Number(c->m_bCircle).Number(c->m_dRadius).EndLine();
        record.Word("length").Number(c->GetLength()).Word("area").Number(c->GetArea());
        record.Word("start").Number(c->m_iStartIndex).Number(c->m_bStartReset);
        record.Word("lowest")
            .Number(c->m_iLowestIndex)
            .Word("segments")
            .Number(static_cast<double>(c->m_aSegments.GetSize()));
        record.Word("speeds")
            .Number(c->m_dSpeed1)
            .Number(c->m_dSpeed2)
            .Number(c->m_dSpeed3)
            .Number(c->m_dCutterValue);
        record.EndLine();
        const CBox3D box = c->GetBoundingRect(false);
        record.Word("box").Number(box.m_dMinX).Number(box.m_dMinY).Number(box.m_dMaxX).Number(box.m_dMaxY);
        record.Word("centre").Number(c->m_centerDot.m_dX).Number(c->m_centerDot.m_dY).EndLine();
        RecordDots(record, "vertices", c->m_aVertices);
        RecordDots(record, "marks", c->m_aMarks);
        record.Word("path").Number(static_cast<double>(c->m_pathArea.size())).EndLine();
        for (const ClipperLib::IntPoint& p : c->m_pathArea)
            record.Number(static_cast<double>(p.X)).Number(static_cast<double>(p.Y)).EndLine();
    }
    record.Word("pages").Number(static_cast<double>(doc.m_arrPages.size())).EndLine();
    for (CCurveGroup* page : doc.m_arrPages) {
        record.Word("page");
        for (int i = 0; i < page->GetCount(); ++i)
            record.Number(page->GetAt(i)->m_iIndex);
        record.EndLine();
    }
    return record;
}

// Pens, absolute and relative moves, a circle, a closed outline with a hole, a zig-zag with
// repeated and collinear points.
const char* const kPlotterFile =
    "IN;SP1;PU0,0;PD4000,0,4000,4000,0,4000,0,0;PU1000,1000;PD3000,1000,3000,3000,1000,3000,1000,1000;"
    "SP2;PU6000,0;PR400,0,0,400,400,0,0,-400,400,0;PA;PU8000,2000;CI800;"
    "SP1;PU0,6000;PD400,6000,400,6000,800,6000,600,6000,1200,6000,1200,6400,1200,6401,2000,6800;"
    "SP3;PU10000,10000;PD10400,10000,10400,10400,10000,10400,10000,10000;PU;";

struct Setting {
    const char* name;
    std::function<void(MachineParameters&)> apply;
};

const Setting kSettings[] = {
    {"default", [](MachineParameters&) {}},
    {"filtered-stitched",
     [](MachineParameters& p) {
         p.m_bFilterSmall = 1;
         p.m_bStitchCurves = 1;
         p.m_dStitchLen = 1.0;
         p.m_bProcessSegments = 1;
     }},
    // The machine's origin in the far corner: the drawing is read turned by half a turn about its
    // box's centre, turned back after the filter and turned again to the corner.
    {"far-corner", [](MachineParameters& p) { p.m_bOriginPosition = 2; }},
};

class ImportResults : public ::testing::Test {
protected:
    ImportResults() {
        g_pMotionCard = &m_card;
        m_doc.SetCard(&m_card);
        m_folder = ruviri::test::ProgramFolder() / "import-results";
        fs::create_directories(m_folder);
    }
    ~ImportResults() override {
        m_doc.WaitForImportWorker();
        g_pMotionCard = nullptr;
    }

    void Reset(const Setting& setting) {
        m_doc.WaitForImportWorker();
        m_doc.DeleteContents();
        m_card.m_Para = MachineParameters{};
        m_card.m_Para.m_dTableSizeX = 2000.0;
        m_card.m_Para.m_dTableSizeY = 2000.0;
        m_card.m_Para.m_dMaterialThickness = 3.0;
        m_card.m_Para.m_bDonotChangeOriginalPos = 1;
        for (int& tool : m_card.m_Para.m_iCurrentTool)
            tool = -1;
        setting.apply(m_card.m_Para);
    }

    std::string Write(const std::string& name, const std::string& bytes) {
        const fs::path path = m_folder / name;
        ruviri::test::WriteFileBytes(path, bytes);
        return path.string();
    }

    CNewMotionCard m_card;
    CRuviRIDoc m_doc;
    app_test::MessageBoxRecorder m_boxes;
    fs::path m_folder;
};

TEST_F(ImportResults, DxfDrawingGivesTheKeptCurves) {
    const std::string path = Write("mixed.dxf", app_test::MixedDrawing());
    for (const Setting& setting : kSettings) {
        SCOPED_TRACE(setting.name);
        Reset(setting);
        ASSERT_TRUE(m_doc.ImportDxfDwg(path.c_str(), 0.0, 0.0));
        m_doc.WaitForImportWorker();
        ASSERT_GT(m_doc.m_arrCurves.GetSize(), 10);
        ruviri::test::ExpectSameAsKept(RecordJob(m_doc),
                                       "app/data/results/dxf-" + std::string(setting.name) + ".txt");
    }
}

// In the file's order, and grouped by pen.
TEST_F(ImportResults, PlotterFileGivesTheKeptCurves) {
    const std::string path = Write("mixed.plt", kPlotterFile);
    for (const bool keepOrder : {true, false}) {
        SCOPED_TRACE(keepOrder);
        Reset(kSettings[0]);
        ASSERT_TRUE(m_doc.LoadPlotterFile(CString(path.c_str()), keepOrder));
        ASSERT_GT(m_doc.m_arrCurves.GetSize(), 4);
        ruviri::test::ExpectSameAsKept(RecordJob(m_doc), std::string("app/data/results/plt-") +
                                                             (keepOrder ? "in-order" : "by-pen") + ".txt");
    }
}

// A drawing of many more segments than the conversion builds at a time, whose curves are built on
// several threads: every entity gives its curve, in the drawing's order, each in its own cell
// with its own vertex count, as when the curves were built one after the other.
TEST_F(ImportResults, ALargeDrawingGivesEveryCurveInTheDrawingsOrder) {
    using dxftest::Line;
    using dxftest::LwPolyline;
    constexpr int kLines = 9000;
    constexpr int kCircles = 900;
    constexpr int kPolylines = 400;
    constexpr int kPerRow = 100;
    constexpr double kCell = 10.0;
    auto cell = [&](int k, double& x, double& y) {
        x = (k % kPerRow) * kCell;
        y = (k / kPerRow) * kCell;
    };
    std::string e;
    int k = 0;
    double x = 0.0;
    double y = 0.0;
    for (int i = 0; i < kLines; ++i, ++k) {
        cell(k, x, y);
        e += Line(x + 1, y + 1, x + 7, y + 1 + (i % 5));
    }
    for (int i = 0; i < kCircles; ++i, ++k) {
        cell(k, x, y);
        e += app_test::Circle(x + 5, y + 5, 1.0 + (i % 3));
    }
    for (int i = 0; i < kPolylines; ++i, ++k) {
        cell(k, x, y);
        std::vector<std::array<double, 3>> vertices;
        for (int v = 0; v < 30; ++v) {
            const double t = 2.0 * std::numbers::pi * v / 30;
            const double r = v % 2 == 0 ? 4.0 : 3.0;
            vertices.push_back({x + 5 + r * std::cos(t), y + 5 + r * std::sin(t), 0.0});
        }
        e += LwPolyline(vertices, true);
    }
    const std::string path = Write("large.dxf", dxftest::File(e, std::string(), {{"0", 7}}));
    Reset(kSettings[0]);
    ASSERT_TRUE(m_doc.ImportDxfDwg(path.c_str(), 0.0, 0.0));
    m_doc.WaitForImportWorker();
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), kLines + kCircles + kPolylines);
    // The drawing moves as a whole to the table's corner: the first cell's line gives the shift.
    const CBox3D first = m_doc.m_arrCurves[0]->GetBoundingRect(false);
    const double dx = first.m_dMinX - 1.0;
    const double dy = first.m_dMinY - 1.0;
    std::map<INT_PTR, int> circleVertices;
    for (INT_PTR i = 0; i < m_doc.m_arrCurves.GetSize(); ++i) {
        SCOPED_TRACE(i);
        CCompoundCurve* curve = m_doc.m_arrCurves[i];
        const CBox3D box = curve->GetBoundingRect(false);
        cell(static_cast<int>(i), x, y);
        ASSERT_GE(box.m_dMinX - dx, x - 1e-6);
        ASSERT_LE(box.m_dMaxX - dx, x + kCell + 1e-6);
        ASSERT_GE(box.m_dMinY - dy, y - 1e-6);
        ASSERT_LE(box.m_dMaxY - dy, y + kCell + 1e-6);
        const INT_PTR n = curve->m_aVertices.GetSize();
        if (i < kLines) {
            ASSERT_EQ(n, 2);
            ASSERT_EQ(curve->m_bClosed, 0);
        } else if (i < kLines + kCircles) {
            ASSERT_EQ(curve->m_bClosed, 1);
            // Circles of one radius have one vertex count.
            const int radius = static_cast<int>((i - kLines) % 3);
            const auto [it, added] = circleVertices.emplace(radius, static_cast<int>(n));
            ASSERT_EQ(it->second, n);
        } else {
            ASSERT_EQ(n, 31);
            ASSERT_EQ(curve->m_bClosed, 1);
        }
    }
}

}  // namespace

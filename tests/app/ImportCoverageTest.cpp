// What a DXF import cuts is what the drawing holds: every segment of the imported curves lies on
// a line or arc of the drawing, and every line and arc of the drawing is run by a segment of the
// curves, within 0.02 mm, whatever the order and direction the lines were drawn in. The clean-up
// (duplicates, chaining, collinear and backtracking points, the rebuild from straight segments)
// may drop only what the rest still runs over, and join only at shared ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/document/RuviRIDoc.h"
#include "machine/card/NewMotionCard.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/MixedDrawing.h"
#include "tests/platform/nestkernel/DxfTestFiles.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using ZavaDivedevuz::ArcItem;

constexpr double kTolerance = 0.02;
constexpr double kSampleStep = 0.05;
constexpr double kPi = std::numbers::pi;

// A line from (x0, y0) to (x1, y1), or an arc about (cx, cy) from its start angle over its
// signed sweep. slack is the chord error the curves may show on an arc.
struct Piece {
    bool arc = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double cx = 0, cy = 0, r = 0, start = 0, sweep = 0;
    double slack = 0;

    std::array<double, 2> At(double t) const {
        if (!arc) {
            return {x0 + (x1 - x0) * t, y0 + (y1 - y0) * t};
        }
        const double a = start + sweep * t;
        return {cx + r * std::cos(a), cy + r * std::sin(a)};
    }
    double Length() const { return arc ? r * std::fabs(sweep) : std::hypot(x1 - x0, y1 - y0); }
    double Distance(double x, double y) const {
        if (!arc) {
            const double dx = x1 - x0;
            const double dy = y1 - y0;
            const double ll = dx * dx + dy * dy;
            const double t = ll > 0 ? std::clamp(((x - x0) * dx + (y - y0) * dy) / ll, 0.0, 1.0) : 0.0;
            return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy));
        }
        // On the arc's span the distance to the circle, else to the nearer end.
        double a = std::atan2(y - cy, x - cx) - start;
        if (sweep < 0) {
            a = -a;
        }
        a = std::fmod(a, 2 * kPi);
        if (a < 0) {
            a += 2 * kPi;
        }
        if (a <= std::fabs(sweep)) {
            return std::fabs(std::hypot(x - cx, y - cy) - r);
        }
        const auto s = At(0.0);
        const auto e = At(1.0);
        return std::min(std::hypot(x - s[0], y - s[1]), std::hypot(x - e[0], y - e[1]));
    }
};

// Pieces bucketed by 1 mm cells: each piece is in the cells around its sample points, so a cell
// holds every piece that passes within half a millimetre of it.
class PieceIndex {
public:
    explicit PieceIndex(const std::vector<Piece>& pieces) : m_pieces(pieces) {
        for (size_t i = 0; i < pieces.size(); ++i) {
            const int n = std::max(1, static_cast<int>(std::ceil(pieces[i].Length() / 0.25)));
            for (int k = 0; k <= n; ++k) {
                const auto p = pieces[i].At(static_cast<double>(k) / n);
                const auto [cx, cy] = Cell(p[0], p[1]);
                for (int dx = -1; dx <= 1; ++dx) {
                    for (int dy = -1; dy <= 1; ++dy) {
                        std::vector<size_t>& cell = m_cells[{cx + dx, cy + dy}];
                        if (cell.empty() || cell.back() != i) {
                            cell.push_back(i);
                        }
                    }
                }
            }
        }
    }
    // The smallest distance from (x, y) to a piece, less that piece's slack when asked; 1 when no
    // piece passes within half a millimetre.
    double Nearest(double x, double y, bool lessSlack) const {
        const auto found = m_cells.find(Cell(x, y));
        double best = 1.0;
        if (found != m_cells.end()) {
            for (size_t i : found->second) {
                const Piece& piece = m_pieces[i];
                best = std::min(best, piece.Distance(x, y) - (lessSlack ? piece.slack : 0.0));
            }
        }
        return best;
    }

private:
    static std::pair<long, long> Cell(double x, double y) {
        return {static_cast<long>(std::floor(x)), static_cast<long>(std::floor(y))};
    }
    const std::vector<Piece>& m_pieces;
    std::map<std::pair<long, long>, std::vector<size_t>> m_cells;
};

// The farthest that a point of `from` lies from the pieces of `to` (beyond the slack of the arc
// it was taken on or lies near), and where.
struct Worst {
    double distance = 0.0;
    double x = 0.0;
    double y = 0.0;
};

Worst Farthest(const std::vector<Piece>& from, const PieceIndex& to, bool slackOfTarget) {
    Worst worst;
    for (const Piece& piece : from) {
        const int n = std::max(1, static_cast<int>(std::ceil(piece.Length() / kSampleStep)));
        for (int k = 0; k <= n; ++k) {
            const auto p = piece.At(static_cast<double>(k) / n);
            const double d = to.Nearest(p[0], p[1], slackOfTarget) - (slackOfTarget ? 0.0 : piece.slack);
            if (d > worst.distance) {
                worst = {d, p[0], p[1]};
            }
        }
    }
    return worst;
}

// The drawing's lines and arcs as the reader extracted them. An arc's curve is made of chords of
// at most 0.5 mm and 1.5 degrees, twice that where the arc is split into few chords.
std::vector<Piece> DrawingPieces(const ZavaDivedevuz::ImpData& data) {
    std::vector<Piece> pieces;
    const ZavaDivedevuz::GeomItemListPtr items = data.GetAllGeomItems();
    for (const auto& item : *items) {
        Piece piece;
        const auto s = item->GetStartPoint();
        const auto e = item->GetEndPoint();
        if (const auto* arc = dynamic_cast<const ArcItem*>(item.get())) {
            piece.arc = true;
            piece.cx = arc->GetCenterPoint().X();
            piece.cy = arc->GetCenterPoint().Y();
            piece.r = arc->GetRadius();
            piece.start = arc->GetStartAngle();
            piece.sweep = arc->GetSweepAngle();
            const double chord =
                std::min(std::fabs(piece.sweep), 2.0 * std::min(0.5 / piece.r, 1.5 * kPi / 180.0));
            piece.slack = piece.r * (1.0 - std::cos(chord / 2.0));
        } else {
            piece.x0 = s.X();
            piece.y0 = s.Y();
            piece.x1 = e.X();
            piece.y1 = e.Y();
        }
        if (piece.Length() > 0.0) {
            pieces.push_back(piece);
        }
    }
    return pieces;
}

std::vector<Piece> CurvePieces(const CRuviRIDoc& doc) {
    std::vector<Piece> pieces;
    for (INT_PTR i = 0; i < doc.m_arrCurves.GetSize(); ++i) {
        const CCompoundCurve* curve = doc.m_arrCurves[i];
        if (curve->m_bUsed != 0) {
            continue;
        }
        for (INT_PTR v = 1; v < curve->m_aVertices.GetSize(); ++v) {
            Piece piece;
            piece.x0 = curve->m_aVertices[v - 1]->m_dX;
            piece.y0 = curve->m_aVertices[v - 1]->m_dY;
            piece.x1 = curve->m_aVertices[v]->m_dX;
            piece.y1 = curve->m_aVertices[v]->m_dY;
            pieces.push_back(piece);
        }
    }
    return pieces;
}

std::string Describe(const CRuviRIDoc& doc) {
    std::ostringstream out;
    for (INT_PTR i = 0; i < doc.m_arrCurves.GetSize(); ++i) {
        const CCompoundCurve* curve = doc.m_arrCurves[i];
        out << "curve " << i << (curve->m_bUsed != 0 ? " (deleted)" : "") << ":";
        for (INT_PTR v = 0; v < curve->m_aVertices.GetSize(); ++v) {
            out << " (" << curve->m_aVertices[v]->m_dX << "," << curve->m_aVertices[v]->m_dY << ")";
        }
        out << "\n";
    }
    return out.str();
}

struct Setting {
    const char* name;
    void (*apply)(MachineParameters&);
};

// The clean-up's roads: the import as it comes, the rebuild of every curve from its straight
// segments (duplicates and overlaps of lines, chaining, the stitch of its open curves), and the
// stitch of open curves at a small gap.
const Setting kSettings[] = {
    {"default", [](MachineParameters&) {}},
    {"rebuilt from segments", [](MachineParameters& p) { p.m_bProcessSegments = 1; }},
    {"stitched",
     [](MachineParameters& p) {
         p.m_bStitchCurves = 1;
         p.m_dStitchLen = 0.005;
     }},
    {"small segments filtered, stitched and rebuilt",
     [](MachineParameters& p) {
         p.m_bFilterSmall = 1;
         p.m_bStitchCurves = 1;
         p.m_dStitchLen = 0.005;
         p.m_bProcessSegments = 1;
     }},
    // A stitch tolerance far above the arcs' chords: the chains that share ends are whole first,
    // so no gap is stitched where there is none.
    {"stitched at 1 mm and rebuilt",
     [](MachineParameters& p) {
         p.m_bStitchCurves = 1;
         p.m_dStitchLen = 1.0;
         p.m_bProcessSegments = 1;
     }},
};

class ImportCoverage : public ::testing::Test {
protected:
    ImportCoverage() {
        g_pMotionCard = &m_card;
        m_doc.SetCard(&m_card);
        m_folder = ruviri::test::ProgramFolder() / "import-coverage";
        fs::create_directories(m_folder);
    }
    ~ImportCoverage() override {
        m_doc.WaitForImportWorker();
        g_pMotionCard = nullptr;
    }

    void Reset(const Setting& setting) {
        m_doc.WaitForImportWorker();
        m_doc.DeleteContents();
        m_card.m_Para = MachineParameters{};
        m_card.m_Para.m_dTableSizeX = 2000.0;
        m_card.m_Para.m_dTableSizeY = 2000.0;
        m_card.m_Para.m_bDonotChangeOriginalPos = 1;
        for (int& tool : m_card.m_Para.m_iCurrentTool) {
            tool = -1;
        }
        setting.apply(m_card.m_Para);
    }

    // Imports the file with each setting and compares the curves with the drawing both ways.
    void ExpectCutAsDrawn(const fs::path& path) {
        const ZavaDivedevuz::ImpDataPtr data = ZavaDivedevuz::NestFacade::ExtractGeomItems(path.string());
        ASSERT_TRUE(data) << path;
        const std::vector<Piece> drawing = DrawingPieces(*data);
        const PieceIndex drawingIndex(drawing);
        for (const Setting& setting : kSettings) {
            SCOPED_TRACE(setting.name);
            Reset(setting);
            ASSERT_TRUE(m_doc.ImportDxfDwg(path.string().c_str(), 0.0, 0.0));
            m_doc.WaitForImportWorker();
            const std::vector<Piece> cut = CurvePieces(m_doc);
            const PieceIndex cutIndex(cut);
            const Worst invented = Farthest(cut, drawingIndex, true);
            EXPECT_LE(invented.distance, kTolerance)
                << "a cut off the drawing at (" << invented.x << ", " << invented.y << ")\n"
                << Describe(m_doc);
            const Worst missing = Farthest(drawing, cutIndex, false);
            EXPECT_LE(missing.distance, kTolerance)
                << "a line of the drawing not cut at (" << missing.x << ", " << missing.y << ")\n"
                << Describe(m_doc);
        }
    }

    fs::path Write(const std::string& name, const std::string& bytes) {
        const fs::path path = m_folder / name;
        ruviri::test::WriteFileBytes(path, bytes);
        return path;
    }

    CNewMotionCard m_card;
    CRuviRIDoc m_doc;
    app_test::MessageBoxRecorder m_boxes;
    fs::path m_folder;
};

TEST_F(ImportCoverage, TheDxfFixturesAreCutAsDrawn) {
    for (const char* name :
         {"platform/nestkernel/data/ezdxf-r12.dxf", "platform/nestkernel/data/ezdxf-r2000.dxf",
          "platform/nestkernel/data/ezdxf-r2010.dxf", "platform/nestkernel/data/ezdxf-r2018.dxf",
          "platform/nestkernel/data/ezdxf-clockwise.dxf", "platform/nestkernel/data/ezdxf-non-ascii-gbk.dxf",
          "platform/nestkernel/data/ezdxf-non-ascii-r2000.dxf",
          "platform/nestkernel/data/ezdxf-non-ascii-r2018.dxf", "platform/nestkernel/data/inkscape-r12.dxf",
          "platform/nestkernel/data/inkscape-r14.dxf", "fuzz/corpus/dxf_extraction/blocks.dxf",
          "fuzz/corpus/dxf_extraction/curves.dxf", "fuzz/corpus/dxf_extraction/ellipses-and-empty.dxf",
          "fuzz/corpus/dxf_extraction/slot.dxf"}) {
        SCOPED_TRACE(name);
        ExpectCutAsDrawn(ruviri::test::FixturePath(name));
    }
    SCOPED_TRACE("the drawing of every kind of item");
    ExpectCutAsDrawn(Write("mixed.dxf", app_test::MixedDrawing()));
}

struct LineDrawing {
    const char* name;
    std::vector<std::array<double, 4>> lines;
};

// Small drawings of loose lines where joining and dropping can go wrong.
const LineDrawing kLineDrawings[] = {
    {"spike", {{0, 0, 10, 0}, {10, 0, 5, 0}, {5, 0, 5, 5}}},
    {"reversed duplicate, then a leg", {{0, 0, 10, 0}, {10, 0, 0, 0}, {0, 0, 0, 10}}},
    {"spike at the start", {{5, 0, 0, 0}, {0, 0, 10, 0}, {10, 0, 10, 5}}},
    {"spike into a square",
     {{0, 0, 10, 0},
      {10, 0, 10, 5},
      {10, 5, 5, 5},
      {5, 5, 10, 5},
      {10, 5, 10, 10},
      {10, 10, 0, 10},
      {0, 10, 0, 0}}},
    {"collinear run", {{0, 0, 5, 0}, {5, 0, 10, 0}, {10, 0, 15, 0}}},
    {"collinear run turning back", {{0, 0, 5, 0}, {5, 0, 10, 0}, {10, 0, 2, 0}, {2, 0, 2, 4}}},
    {"back past the start", {{5, 0, 10, 0}, {10, 0, 0, 0}, {0, 0, 0, 5}}},
    {"T-join", {{0, 0, 10, 0}, {5, 0, 5, 5}}},
    {"T-join, stem first", {{5, 5, 5, 0}, {0, 0, 10, 0}, {10, 0, 10, 3}}},
    {"overlap, same direction", {{0, 0, 10, 0}, {5, 0, 15, 0}, {15, 0, 15, 5}}},
    {"overlap, opposite direction", {{0, 0, 10, 0}, {15, 0, 5, 0}, {5, 0, 5, 5}}},
    {"one line inside another", {{0, 0, 10, 0}, {3, 0, 7, 0}, {7, 0, 7, 3}}},
    {"zero-length pieces", {{0, 0, 10, 0}, {10, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 10, 10}}},
    {"crossing", {{0, 0, 10, 10}, {0, 10, 10, 0}}},
    {"triangle with a doubled edge", {{0, 0, 10, 0}, {10, 0, 5, 8}, {5, 8, 0, 0}, {0, 0, 10, 0}}},
    {"zig-zag with a near duplicate",
     {{0, 0, 10, 0}, {10, 0, 10.0004, 0.0003}, {10.0004, 0.0003, 5, 0}, {5, 0, 20, 0}, {20, 0, 20, 10}}},
    {"rectangle in two halves, one with a vertex more",
     {{0, 0, 10, 0}, {10, 0, 10, 10}, {0, 0, 0, 10}, {0, 10, 5, 10.0005}, {5, 10.0005, 10, 10}}},
    {"square and its diagonal overlap",
     {{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 10}, {0, 10, 0, 0}, {0, 0, 10, 10}, {10, 10, 4, 4}}},
};

// Each drawing as drawn, with every line reversed, and in shuffled orders with some lines
// reversed.
TEST_F(ImportCoverage, LineDrawingsAreCutAsDrawnInAnyOrderAndDirection) {
    std::mt19937 random(102);
    for (const LineDrawing& drawing : kLineDrawings) {
        SCOPED_TRACE(drawing.name);
        for (int variant = 0; variant < 8; ++variant) {
            std::vector<std::array<double, 4>> lines = drawing.lines;
            if (variant == 1) {
                for (auto& l : lines) {
                    l = {l[2], l[3], l[0], l[1]};
                }
            } else if (variant > 1) {
                std::shuffle(lines.begin(), lines.end(), random);
                for (auto& l : lines) {
                    if (random() % 2 == 0) {
                        l = {l[2], l[3], l[0], l[1]};
                    }
                }
            }
            std::string entities;
            std::ostringstream order;
            for (const auto& l : lines) {
                entities += dxftest::Line(l[0], l[1], l[2], l[3]);
                order << " (" << l[0] << "," << l[1] << ")-(" << l[2] << "," << l[3] << ")";
            }
            SCOPED_TRACE(order.str());
            ExpectCutAsDrawn(Write("lines.dxf", dxftest::File(entities)));
        }
    }
}

// A closed polyline of two vertices without bulges runs there and back along one line: it comes
// in as that line, cut once, and nothing is left out unnamed. With a bulge it is a closed outline.
TEST_F(ImportCoverage, AClosedTwoVertexPolylineIsItsLineCutOnce) {
    using dxftest::OldPolyline;
    using dxftest::Vertex;
    struct Case {
        const char* name;
        std::string entity;
        bool closed;
        double length;
    };
    const Case cases[] = {
        {"LWPOLYLINE", dxftest::LwPolyline({{{0, 0, 0}}, {{10, 0, 0}}}, true), false, 10.0},
        {"POLYLINE", OldPolyline(1, Vertex(0, 0, 0) + Vertex(10, 0, 0)), false, 10.0},
        {"3D POLYLINE", OldPolyline(9, Vertex(0, 0, 32) + Vertex(10, 0, 32)), false, 10.0},
        {"LWPOLYLINE with bulges", dxftest::LwPolyline({{{0, 0, 1}}, {{10, 0, 1}}}, true), true, 10.0 * kPi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset(kSettings[0]);
        m_boxes.Clear();
        const fs::path path = Write("two-vertices.dxf", dxftest::File(c.entity));
        ASSERT_TRUE(m_doc.ImportDxfDwg(path.string().c_str(), 0.0, 0.0));
        m_doc.WaitForImportWorker();
        EXPECT_TRUE(m_boxes.Texts().empty()) << m_boxes.Texts().front();
        ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 1) << Describe(m_doc);
        CCompoundCurve* curve = m_doc.m_arrCurves[0];
        EXPECT_EQ(curve->m_bClosed, c.closed ? 1 : 0);
        EXPECT_NEAR(curve->GetLength(), c.length, 0.05);
        if (!c.closed) {
            EXPECT_EQ(curve->m_aVertices.GetSize(), 2) << Describe(m_doc);
        }
        ExpectCutAsDrawn(path);
    }
}

}  // namespace

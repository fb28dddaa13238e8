// The cut follows the drawing: small DXF drawings opened through the program's own import, given
// head 1's knife and cut to the end on the simulated card with the real path passes. The path the
// knife cut, read back from the card's journal, is compared with the drawing as its definition
// gives it (not with the imported curves): within 0.05 mm both ways, so nothing is cut off the
// drawing and no part of the drawing is left uncut.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <numbers>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/RuviRIApp.h"
#include "app/card/CardCommands.h"
#include "app/document/BasicViewLink.h"
#include "app/document/RuviRIDoc.h"
#include "io/import/DrawingImport.h"
#include "machine/GeometrySettingsLink.h"
#include "tests/app/AppTestSupport.h"
#include "tests/machine/CardRunSupport.h"
#include "tests/platform/nestkernel/DxfTestFiles.h"

namespace {

namespace fs = std::filesystem;
constexpr double kPi = std::numbers::pi;
constexpr double kTolerance = 0.05;  // mm

struct Point {
    double x;
    double y;
};
using Chain = std::vector<Point>;

// A drawing: its DXF entities and its exact outline as dense chains (points at most 0.05 mm apart
// along curves, so that a chain lies within a micrometre of the true curve).
struct Drawing {
    const char* name;
    std::string entities;
    std::vector<Chain> outline;
};

void PrintTo(const Drawing& drawing, std::ostream* out) {
    *out << drawing.name;
}

Chain Sampled(const std::function<Point(double)>& at, double from, double to, int pieces) {
    Chain chain;
    for (int i = 0; i <= pieces; ++i) {
        chain.push_back(at(from + (to - from) * i / pieces));
    }
    return chain;
}

Chain Arc(double cx, double cy, double r, double from, double to) {
    const int pieces = std::max(8, static_cast<int>(std::ceil(std::fabs(to - from) * r / 0.05)));
    return Sampled(
        [&](double t) {
            return Point{cx + r * std::cos(t), cy + r * std::sin(t)};
        },
        from, to, pieces);
}

Drawing Rectangle() {
    return {"rectangle",
            dxftest::LwPolyline({{{100, 100, 0}}, {{220, 100, 0}}, {{220, 160, 0}}, {{100, 160, 0}}}, true),
            {{{100, 100}, {220, 100}, {220, 160}, {100, 160}, {100, 100}}}};
}

Drawing Circle() {
    return {"circle",
            dxftest::Text({{0, "CIRCLE"}, {8, "0"}, {10, "300"}, {20, "200"}, {30, "0"}, {40, "40"}}),
            {Arc(300, 200, 40, 0, 2 * kPi)}};
}

// A slot: two sides joined by half circles, the bulge 1 of each half turn.
Drawing BulgedPolyline() {
    Chain outline = {{400, 100}, {460, 100}};
    const Chain right = Arc(460, 120, 20, -kPi / 2, kPi / 2);
    outline.insert(outline.end(), right.begin(), right.end());
    outline.push_back({400, 140});
    const Chain left = Arc(400, 120, 20, kPi / 2, 3 * kPi / 2);
    outline.insert(outline.end(), left.begin(), left.end());
    return {"bulged polyline",
            dxftest::LwPolyline({{{400, 100, 0}}, {{460, 100, 1}}, {{460, 140, 0}}, {{400, 140, 1}}}, true),
            {outline}};
}

// A cubic spline of one span (a Bezier curve) closed by a line under it.
Drawing Spline() {
    const std::array<Point, 4> c = {{{600, 100}, {600, 200}, {720, 200}, {720, 100}}};
    const auto bezier = [&](double t) {
        const double u = 1 - t;
        const double a = u * u * u, b = 3 * u * u * t, d = 3 * u * t * t, e = t * t * t;
        return Point{a * c[0].x + b * c[1].x + d * c[2].x + e * c[3].x,
                     a * c[0].y + b * c[1].y + d * c[2].y + e * c[3].y};
    };
    Chain outline = Sampled(bezier, 0, 1, 8000);
    outline.push_back(c[0]);
    dxftest::Pairs spline = {{0, "SPLINE"}, {8, "0"}, {70, "8"}, {71, "3"}, {72, "8"}, {73, "4"}, {74, "0"}};
    for (const char* knot : {"0", "0", "0", "0", "1", "1", "1", "1"}) {
        spline.push_back({40, knot});
    }
    for (const Point& p : c) {
        spline.push_back({10, dxftest::Num(p.x)});
        spline.push_back({20, dxftest::Num(p.y)});
        spline.push_back({30, "0"});
    }
    return {"spline", dxftest::Text(spline) + dxftest::Line(720, 100, 600, 100), {outline}};
}

// An ellipse written with its ratio above 1: major axis 25 along x, the other 50 along y.
Drawing Ellipse() {
    const auto at = [](double t) { return Point{150 + 25 * std::cos(t), 350 + 50 * std::sin(t)}; };
    return {"ellipse",
            dxftest::Text({{0, "ELLIPSE"},
                           {8, "0"},
                           {10, "150"},
                           {20, "350"},
                           {30, "0"},
                           {11, "25"},
                           {21, "0"},
                           {31, "0"},
                           {40, "2"},
                           {41, "0"},
                           {42, dxftest::Num(2 * kPi)}}),
            {Sampled(at, 0, 2 * kPi, 8000)}};
}

// A gear of 40 teeth, each of 8 straight segments: 320 segments in one closed polyline.
Drawing Gear() {
    std::vector<std::array<double, 3>> vertices;
    Chain outline;
    constexpr int kTeeth = 40;
    const double step = 2 * kPi / kTeeth;
    // Root, flank and tip points of one tooth, as (fraction of the tooth's angle, radius).
    const std::array<std::pair<double, double>, 8> tooth = {
        {{0.0, 80}, {0.15, 80}, {0.25, 84}, {0.32, 88}, {0.5, 89}, {0.68, 88}, {0.75, 84}, {0.85, 80}}};
    for (int k = 0; k < kTeeth; ++k) {
        for (const auto& [fraction, r] : tooth) {
            const double a = (k + fraction) * step;
            const Point p{600 + r * std::cos(a), 400 + r * std::sin(a)};
            vertices.push_back({p.x, p.y, 0});
            outline.push_back(p);
        }
    }
    outline.push_back(outline.front());
    return {"gear", dxftest::LwPolyline(vertices, true), {outline}};
}

double DistanceToSegment(const Point& p, const Point& a, const Point& b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    const double t =
        length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// The segments of chains in cells of 1 mm, to find how far a point lies from them when that is
// less than 1 mm; farther answers infinity.
class NearChains {
public:
    explicit NearChains(const std::vector<Chain>& chains) {
        for (const Chain& chain : chains) {
            for (size_t i = 0; i + 1 < chain.size(); ++i) {
                Add(chain[i], chain[i + 1]);
            }
            if (chain.size() == 1) {
                Add(chain[0], chain[0]);
            }
        }
    }
    double Distance(const Point& p) const {
        double best = std::numeric_limits<double>::infinity();
        const long cx = Cell(p.x);
        const long cy = Cell(p.y);
        for (long i = cx - 1; i <= cx + 1; ++i) {
            for (long j = cy - 1; j <= cy + 1; ++j) {
                const auto found = m_cells.find({i, j});
                if (found == m_cells.end()) {
                    continue;
                }
                for (const auto& [a, b] : found->second) {
                    best = std::min(best, DistanceToSegment(p, a, b));
                }
            }
        }
        return best <= 1.0 ? best : std::numeric_limits<double>::infinity();
    }

private:
    static long Cell(double v) { return static_cast<long>(std::floor(v)); }
    void Add(const Point& a, const Point& b) {
        for (long i = Cell(std::min(a.x, b.x)); i <= Cell(std::max(a.x, b.x)); ++i) {
            for (long j = Cell(std::min(a.y, b.y)); j <= Cell(std::max(a.y, b.y)); ++j) {
                m_cells[{i, j}].emplace_back(a, b);
            }
        }
    }
    std::map<std::pair<long, long>, std::vector<std::pair<Point, Point>>> m_cells;
};

KeyMessage Key(UINT key) {
    KeyMessage msg;
    msg.message = WM_KEYDOWN;
    msg.nVirtKey = key;
    return msg;
}

// The axes are sampled once in this many milliseconds of the card's clock. The journal keeps at
// most 100,000 samples an axis, which at 2 ms is over three minutes of motion: more than the
// longest of these runs (under a minute), which the test checks.
constexpr int kSampleMs = 2;

ruviri::gts::SimCardOptions Sampling() {
    ruviri::gts::SimCardOptions options;
    options.trajectoryIntervalMs = kSampleMs;
    return options;
}

class CutFollowsDrawing : public card_test::MotionFixture, public ::testing::WithParamInterface<Drawing> {
protected:
    CutFollowsDrawing() : MotionFixture(Sampling()) {}

    void SetUp() override {
        MotionFixture::SetUp();
        run_test::SetUpKnife(card);
        run_test::SetUpWholeJobMachine(card, sim);
        // The drawing keeps its own coordinates, unturned, so that the cut compares with its
        // definition directly.
        card.m_Para.m_bDonotChangeOriginalPos = 1;
        card.m_Para.m_bOriginPosition = 0;
        card.m_Para.m_bEnableRotate = 0;
        card.m_Para.m_bEnableScale = 0;
        card.m_pPathPasses = nullptr;
        LinkGeometrySettings(&card);
        DocumentTemplate documentTemplate;
        documentTemplate.createFrame = [this](CRuviRIDoc&) { return &view; };
        ASSERT_TRUE(app.InitInstance(documentTemplate));
        doc = app.GetDocument();
        ASSERT_EQ(card.m_pDoc, doc);
        folder = fs::path(ruviri::test::ProgramFolder()) / "drawings";
        fs::create_directories(folder);
    }
    void TearDown() override {
        doc->WaitForImportWorker();
        app.ExitInstance();
        LinkGeometrySettings(nullptr);
        MotionFixture::TearDown();
    }

    CBasicViewLink view{[] { return CSize(800, 600); }};
    CRuviRIApp app;
    CRuviRIDoc* doc = nullptr;
    fs::path folder;
};

TEST_P(CutFollowsDrawing, KnifePathLiesOnTheDrawing) {
    const Drawing& drawing = GetParam();
    const fs::path path = folder / "drawing.dxf";
    ruviri::test::WriteFileBytes(path, dxftest::File(drawing.entities));
    ASSERT_TRUE(doc->OpenDrawingFile(path.c_str(), "drawing.dxf"));
    doc->WaitForImportWorker();
    // Head 1 for every curve of the drawing, as the operator gives it: all selected, then the head.
    int curves = 0;
    for (INT_PTR i = 0; i < doc->m_arrCurves.GetSize(); ++i) {
        curves += doc->m_arrCurves[i]->m_bUsed == 0 ? 1 : 0;
    }
    ASSERT_EQ(curves, 1);
    doc->SelectAll();
    doc->AssignHead(0);
    for (INT_PTR i = 0; i < doc->m_arrCurves.GetSize(); ++i) {
        ASSERT_EQ(doc->m_arrCurves[i]->m_nLayer, 0);
    }
    doc->RebuildPages();
    sim.ClearJournal();
    boxes.clear();

    ASSERT_TRUE(app.PreTranslateMessage(Key(VK_F5)));
    ASSERT_NE(app.GetCardCommands(), nullptr);
    app.GetCardCommands()->WaitForJob();
    const ruviri::gts::Journal journal = sim.JournalCopy();
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    run_test::ExpectRunEnded(card);
    run_test::ExpectWithinAxisLimits(journal, card);

    const auto segments = run_test::SegmentsOfFifo(journal, 0);
    ASSERT_FALSE(segments.empty());
    const short x = card.m_nAxisProfile[1];
    const short y = card.m_nAxisProfile[2];
    const short lift = card.m_nAxisProfile[3];
    for (const short profile : {x, y, lift}) {
        const auto& samples = journal.trajectory[static_cast<size_t>(profile - 1)];
        ASSERT_FALSE(samples.empty()) << "profile " << profile;
        // The journal drops its older half once it holds 100,000 samples: fewer than 50,000 show
        // that nothing was dropped.
        ASSERT_LT(samples.size(), 50'000u) << "profile " << profile << ": samples were dropped";
    }

    // The knife-down path: X and Y at every X, Y and lift sample time and at the ends of every
    // segment, wherever the lift stands below the travel height; joined while it stays down.
    std::vector<std::int64_t> times;
    for (const short profile : {x, y, lift}) {
        for (const auto& sample : journal.trajectory[static_cast<size_t>(profile - 1)]) {
            times.push_back(sample.time);
        }
    }
    for (const auto& s : segments) {
        times.push_back(s.startTime);
        times.push_back(s.endTime);
    }
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    const double pulses = card.m_dAxisPulsePerMm[0];
    std::vector<Chain> cut;
    bool down = false;
    for (const std::int64_t t : times) {
        const bool nowDown = journal.PositionAt(lift, t) > run_test::kLiftPulses + 0.5;
        if (nowDown) {
            if (!down) {
                cut.emplace_back();
            }
            cut.back().push_back({journal.PositionAt(x, t) / pulses, journal.PositionAt(y, t) / pulses});
        }
        down = nowDown;
    }
    ASSERT_FALSE(cut.empty()) << "the knife never went down";

    // Nothing cut off the drawing.
    const NearChains near(drawing.outline);
    double worstOff = 0.0;
    Point worstOffAt{0, 0};
    for (const Chain& chain : cut) {
        for (const Point& p : chain) {
            const double off = near.Distance(p);
            if (off > worstOff) {
                worstOff = off;
                worstOffAt = p;
            }
        }
    }
    EXPECT_LE(worstOff, kTolerance) << "cut at (" << worstOffAt.x << ", " << worstOffAt.y << ")";
    // No part of the drawing left uncut.
    const NearChains cutNear(cut);
    double worstMissed = 0.0;
    Point worstMissedAt{0, 0};
    for (const Chain& chain : drawing.outline) {
        for (size_t i = 0; i + 1 < chain.size(); ++i) {
            // Every 0.1 mm along the outline.
            const double length = std::hypot(chain[i + 1].x - chain[i].x, chain[i + 1].y - chain[i].y);
            const int steps = std::max(1, static_cast<int>(std::ceil(length / 0.1)));
            for (int k = 0; k < steps; ++k) {
                const double f = static_cast<double>(k) / steps;
                const Point p{chain[i].x + f * (chain[i + 1].x - chain[i].x),
                              chain[i].y + f * (chain[i + 1].y - chain[i].y)};
                const double missed = cutNear.Distance(p);
                if (missed > worstMissed) {
                    worstMissed = missed;
                    worstMissedAt = p;
                }
            }
        }
    }
    EXPECT_LE(worstMissed, kTolerance) << "uncut at (" << worstMissedAt.x << ", " << worstMissedAt.y << ")";
}

std::string NameOf(const ::testing::TestParamInfo<Drawing>& info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Drawings, CutFollowsDrawing,
                         ::testing::Values(Rectangle(), Circle(), BulgedPolyline(), Spline(), Ellipse(),
                                           Gear()),
                         NameOf);

}  // namespace

#pragma once
// The runs' test pieces: a homed card with the default parameter file's values, the knife's
// lift and depth of the end-to-end fixture (pass depth 20 mm, lift height 13 mm), a small
// document linked as the card's, recording path passes, recorded operator hooks, curves with
// precomputed cutting points, and a cutting thread started the way the run commands start it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

#include "geometry/CompoundCurve.h"
#include "geometry/CuttingPointStruct.h"
#include "machine/CardHooks.h"
#include "machine/CardJob.h"
#include "machine/RunFlags.h"
#include "platform/win/Thread.h"
#include "tests/machine/CardJobSupport.h"
#include "tests/machine/CardMotionSupport.h"

namespace run_test {

// One cutting point: kind, position and angle (degrees).
struct Cut {
    int kind;
    double x;
    double y;
    double angle;
};

inline void SetCuttingPoints(CCompoundCurve& curve, const std::vector<Cut>& points) {
    curve.ClearCuttingPoints();
    for (const Cut& p : points) {
        CuttingPointStruct* c = curve.AddCuttingPoint();
        c->nType = p.kind;
        c->dAngle = p.angle;
        c->pDot = new CDot(p.x, p.y, 0.0);
    }
}

// The straight runs of a square of side `size` from (x, y), counter-clockwise: start, three lifted
// corners, end.
inline std::vector<Cut> SquareCuts(double x, double y, double size) {
    return {{CuttingPointStruct::kStart, x, y, 0},
            {CuttingPointStruct::kVertex, x + size, y, 90},
            {CuttingPointStruct::kVertex, x + size, y + size, 180},
            {CuttingPointStruct::kVertex, x, y + size, 270},
            {CuttingPointStruct::kEnd, x, y, 270}};
}

// A circle of n chords as one smooth run: the knife turns with the chords as it follows them.
inline std::vector<Cut> CircleCuts(double cx, double cy, double r, int n) {
    auto at = [&](int i) {
        const double a = 2.0 * std::numbers::pi * (i % n) / n;
        return std::pair<double, double>(cx + r * std::cos(a), cy + r * std::sin(a));
    };
    const double step = 360.0 / n;
    auto chord = [&](int i) { return std::fmod(step * i + step / 2.0 + 90.0, 360.0); };
    const double closing = chord(n - 1);
    std::vector<Cut> cuts;
    const auto [x0, y0] = at(0);
    // The run begins on the start point in the closing chord's direction.
    cuts.push_back({CuttingPointStruct::kStart, x0, y0, closing});
    cuts.push_back({CuttingPointStruct::kSmoothRun, x0, y0, closing});
    for (int b = 1; b < n; ++b) {
        const auto [x, y] = at(b);
        cuts.push_back({CuttingPointStruct::kSmoothRun, x, y, std::fmod(chord(b - 1) + b * step / n, 360.0)});
    }
    cuts.push_back({CuttingPointStruct::kSmoothRun, x0, y0, closing});
    cuts.push_back({CuttingPointStruct::kEnd, x0, y0, closing});
    return cuts;
}

// A homed card whose knife (head 1) cuts at 20 mm and travels at 13 mm between its curves: pass
// depth 20 mm, material 2 mm, the tools' up height 5 mm; no automatic cut order.
inline void SetUpKnife(CNewMotionCard& card) {
    for (int& homed : card.m_bAxisHomed)
        homed = 1;
    MachineParameters& p = card.m_Para;
    p.m_MaximalCutterDepthX[0] = 20.0;
    p.m_dMaterialThickness = 2.0;
    for (double& up : p.m_dCutterUpHeight)
        up = 5.0;
    p.m_bAutoOrderFunction = 0;
}

inline constexpr double kParkX = 2000.0;
inline constexpr double kParkY = 1000.0;

// The machine of the whole job: the knife of head 1 and the punch of head 2 in the cutter
// sequence 2, 1, 3, 4 without head offsets, one page cut once, the park point (2000, 1000), and
// the machine's travel: the table, and the knife from its top to just past the pass depth.
inline void SetUpWholeJobMachine(CNewMotionCard& card, ruviri::gts::SimCard& sim) {
    MachineParameters& p = card.m_Para;
    p.m_iCurrentTool[0] = 0;
    p.m_iCurrentTool[1] = 10;
    p.m_bActive[1] = true;
    const int sequence[] = {2, 1, 3, 4};
    std::copy(std::begin(sequence), std::end(sequence), p.m_iCutterSequence);
    for (int head = 0; head < kCutterCount; ++head)
        p.m_dDisToLightX[head] = p.m_dDisToLightY[head] = 0.0;
    p.m_bOnlycutOnepage = 1;
    p.m_bSetStopPt = 1;
    p.m_dStopX = kParkX;
    p.m_dStopY = kParkY;
    sim.SetHardwareLimits(1, -1.0, p.m_dTableSizeX * 1000.0 + 1.0);
    sim.SetHardwareLimits(2, -1.0, p.m_dTableSizeY * 1000.0 + 1.0);
    sim.SetHardwareLimits(3, -1.0, 21000.0);
}

// The whole job's outputs: the punch's on/off output and its valve, and four listed suction zones,
// two strips on each half of the table.
inline constexpr int kPunchOnOffPort = 6;
inline constexpr int kPunchValvePort = 7;
inline constexpr int kZonePorts[] = {9, 10, 11, 12};
inline void SetUpWholeJobOutputs(MachineParameters& p) {
    p.m_iPunchOnOffPort = kPunchOnOffPort;
    p.m_iPunchUpPort = kPunchValvePort;
    p.m_bIsAirAreaDivisionMode = 1;
    p.m_iFrontAreaNum = 2;
    for (int port : kZonePorts)
        p.m_iArea_nPort.Add(port);
}

// The operator hooks as a recorder.
struct Panels {
    int current = 0;
    int total = 0;
    int repeatCount = 1;
    int finished = 0;
    ruviri::CardOperatorHooks Hooks() {
        ruviri::CardOperatorHooks hooks;
        hooks.setCutCount = [this](int count) { current = count; };
        hooks.addCutCountToTotal = [this] { total += current; };
        hooks.getRepeatCount = [this] { return repeatCount; };
        hooks.notifyJobFinished = [this] { ++finished; };
        return hooks;
    }
};

class RunFixture : public card_test::MotionFixture {
protected:
    void SetUp() override {
        MotionFixture::SetUp();
        // The runs' own texts lie above the fixture's numbers.
        std::vector<CString> texts;
        for (int n = 0; n < 2400; ++n)
            texts.emplace_back(card_test::Text(n).c_str());
        g_LangTable.SetTexts(std::move(texts));
        SetUpKnife(card);
        card.m_Para.m_bUseDualBump = 1;
        card.m_pDoc = &doc;
        card.m_pPathPasses = &passes;
        previousHooks = ruviri::SetCardOperatorHooks(panels.Hooks());
        g_bParkAtOrigin = 0;
        g_bKeepCurveState = 0;
        g_bPageCutting = 0;
        g_bHomingAll = 0;
        sim.ClearJournal();
    }
    void TearDown() override {
        ruviri::SetCardOperatorHooks(previousHooks);
        card.m_pDoc = nullptr;
        card.m_pPathPasses = nullptr;
        g_bPageCutting = 0;
        g_bHomingAll = 0;
        MotionFixture::TearDown();
    }

    // A fresh document: the card's lists forget the old curves first.
    void NewDocument() {
        for (auto& list : card.m_arrJobCurves)
            list.clear();
        doc.Clear();
    }

    // A curve of head `layer` whose cutting points are given and kept: the preparation marks it
    // ready without a pass. Depth: one pass through the material.
    CCompoundCurve* AddCut(const job_test::Points& vertices, bool closed, const std::vector<Cut>& cuts,
                           int layer = 0, int page = 0) {
        CCompoundCurve* curve = doc.AddToPage(page, job_test::MakeCurve(vertices, closed, layer));
        SetCuttingPoints(*curve, cuts);
        curve->m_job.m_bPrecomputed = 1;
        curve->m_dSpeed1 = card.m_Para.m_dMaterialThickness;
        curve->m_dSpeed2 = card.m_Para.m_dMaterialThickness;
        return curve;
    }
    CCompoundCurve* AddSquare(double x, double y, double size, int layer = 0, int page = 0) {
        return AddCut({{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}}, true,
                      SquareCuts(x, y, size), layer, page);
    }

    // The whole job: a two-point punch curve for head 2, then a square and a 36-chord circle for
    // the knife of head 1.
    struct WholeJobCurves {
        CCompoundCurve* punch = nullptr;
        CCompoundCurve* square = nullptr;
        CCompoundCurve* circle = nullptr;
    };
    WholeJobCurves AddWholeJob() {
        WholeJobCurves job;
        job.punch =
            AddCut({{600, 300}, {650, 300}}, false,
                   {{CuttingPointStruct::kPunch, 600, 300, 0}, {CuttingPointStruct::kPunch, 650, 300, 0}}, 1);
        job.square = AddSquare(100, 100, 100, 0);
        job_test::Points chords;
        for (int i = 0; i < 36; ++i) {
            const double a = 2.0 * std::numbers::pi * i / 36;
            chords.emplace_back(400 + 75 * std::cos(a), 200 + 75 * std::sin(a));
        }
        job.circle = AddCut(chords, true, CircleCuts(400, 200, 75, 36), 0);
        return job;
    }

    // Runs the job on a cutting thread as the run commands start it, and waits for its end.
    void RunJobOnCuttingThread(const std::function<void(ruviri::win::ThreadId)>& whileRunning = {}) {
        card.m_hCuttingThread = 1;
        std::atomic<ruviri::win::ThreadId> started{0};
        ruviri::win::Thread cutting([this, &started] {
            g_dwCutThreadId[0] = ruviri::win::CurrentThreadId();
            started = g_dwCutThreadId[0].load();
            CuttingThreadProc(nullptr);
            g_dwCutThreadId[0] = 0;
            card.m_hCuttingThread = 0;
        });
        if (whileRunning)
            whileRunning(cutting.Id());
        cutting.Join();
    }

    // The FIFO 0 segments of the user segment number.
    std::vector<ruviri::gts::SegmentEvent> SegmentsOf(long number) const {
        std::vector<ruviri::gts::SegmentEvent> found;
        for (const auto& s : Fifo0Segments())
            if (s.userSegment == number)
                found.push_back(s);
        return found;
    }

    job_test::JobDocument doc;
    job_test::RecordingPasses passes;
    Panels panels;
    ruviri::CardOperatorHooks previousHooks;
};

}  // namespace run_test

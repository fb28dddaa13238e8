// The look-ahead sender's preparation rate beside the simulated card's consumption rate for the
// same path: segments prepared per wall-clock second by SendMoveSegments (into an empty buffer,
// in batches below the deferred start's 3800 places, the system not started) and segments executed
// per virtual second when the card runs the path. The sender should be at least 100 times faster.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "platform/gts/Gts.h"
#include "platform/gts/SimCard.h"
#include "platform/win/TimeSource.h"
#include "tests/machine/DefaultMachineParameters.h"

namespace {

constexpr int kSegments = 10000;
constexpr int kBatch = 3500;

// A zigzag polyline of segments of the given length, turning 20 degrees at every point.
std::vector<CPoint3D> Path(double length) {
    std::vector<CPoint3D> points;
    double x = 10;
    double y = 10;
    const double dx = length * std::cos(10.0 * 3.14159265358979 / 180);
    const double dy = length * std::sin(10.0 * 3.14159265358979 / 180);
    for (int i = 1; i <= kSegments; ++i) {
        x += dx;
        y += (i % 2) ? dy : -dy;
        points.emplace_back(x, y, 0.0);
    }
    return points;
}

void Prepare(CNewMotionCard& card) {
    card.m_Para = DefaultMachineParameters();
    card.m_Para.m_iCurrentTool[0] = -1;
    card.BuildProfileMap();
    card.ResetAxisState();
    card.RefreshWorkingTables();
    card.EnableAxes(1);
    g_pMotionCard = &card;
}

// Segments executed per virtual second for the path.
double ConsumptionRate(const std::vector<CPoint3D>& path) {
    ruviri::gts::SimCard sim;
    sim.SetCallJournal(false);
    sim.SetBusTime(200);
    ruviri::win::ThreadRegistration registration;
    GT_Open(0, 1);
    CNewMotionCard card;
    Prepare(card);
    card.SetupLookAhead(1, 0);
    g_bCardRunning[0] = 1;
    std::int64_t start = -1;
    for (const CPoint3D& point : path) {
        card.SendMoveSegments(1, 0, 0, point, 1, 0, nullptr, 0, nullptr);
        if (start < 0 && card.m_bCrdStarted[0])
            start = sim.Now();
    }
    if (start < 0) {
        card.StartCrdOnce(1);
        start = sim.Now();
    }
    card.WaitCrdDone(1);
    const double seconds = static_cast<double>(sim.Now() - start) / 1e6;
    g_bCardRunning[0] = 0;
    g_pMotionCard = nullptr;
    return seconds > 0 ? static_cast<double>(path.size()) / seconds : 0.0;
}

void BM_SendMoveSegments(benchmark::State& state) {
    const double length = static_cast<double>(state.range(0)) / 10.0;
    const std::vector<CPoint3D> path = Path(length);
    const double consumed = ConsumptionRate(path);

    ruviri::gts::SimCard sim;
    sim.SetCallJournal(false);
    ruviri::win::ThreadRegistration registration;
    GT_Open(0, 1);
    CNewMotionCard card;
    Prepare(card);
    g_bCardRunning[0] = 1;
    double wall = 0;
    long sent = 0;
    for (auto _ : state) {
        for (int first = 0; first < kSegments; first += kBatch) {
            GT_CrdClear(1, 0);
            card.SetupLookAhead(1, 0);
            const auto begin = std::chrono::steady_clock::now();
            const int last = std::min(kSegments, first + kBatch);
            for (int i = first; i < last; ++i)
                card.SendMoveSegments(1, 0, 0, path[i], 1, 0, nullptr, 0, nullptr);
            wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            sent += last - first;
        }
    }
    const double prepared = wall > 0 ? static_cast<double>(sent) / wall : 0.0;
    state.counters["prepared_per_s"] = prepared;
    state.counters["executed_per_virtual_s"] = consumed;
    state.counters["ratio"] = consumed > 0 ? prepared / consumed : 0.0;
    g_bCardRunning[0] = 0;
    g_pMotionCard = nullptr;
}

// Segment lengths in tenths of a millimetre: 0.5 mm and 0.1 mm.
BENCHMARK(BM_SendMoveSegments)->Arg(5)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

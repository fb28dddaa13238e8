// The look-ahead sender's cost beside the simulated card's consumption rate for the same path.
//   send_us                 wall microseconds a segment of SendMoveSegments costs with room in the
//                           buffer (batches that stay below the deferred start: nothing waits)
//   sends_per_tick          how many sends fit in one 1 ms servo tick (at least 100 is the goal)
//   stream_us, wait_us      the whole path streamed into the card that runs it: wall microseconds a
//                           segment, and what of it went to waiting for the card to drain its buffer
//   executed_per_virtual_s  segments the card executes per (virtual) second of the path
//   ratio                   segments prepared per second over segments executed per second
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

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

struct Consumption {
    double executedPerSecond = 0;  // segments per virtual second
    double streamWall = 0;         // wall seconds of the sends, their waiting for room included
};

// The whole path streamed into the card that runs it (virtual time, 200 us a card call).
Consumption ConsumptionRate(const std::vector<CPoint3D>& path) {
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
    const auto begin = std::chrono::steady_clock::now();
    for (const CPoint3D& point : path) {
        card.SendMoveSegments(1, 0, 0, point, 1, 0, nullptr, 0, nullptr);
        if (start < 0 && card.m_bCrdStarted[0])
            start = sim.Now();
    }
    const double streamWall = Seconds(begin);
    if (start < 0) {
        card.StartCrdOnce(1);
        start = sim.Now();
    }
    card.WaitCrdDone(1);
    const double seconds = static_cast<double>(sim.Now() - start) / 1e6;
    g_bCardRunning[0] = 0;
    g_pMotionCard = nullptr;
    return {seconds > 0 ? static_cast<double>(path.size()) / seconds : 0.0, streamWall};
}

// The card object ready to send on a fresh simulated card (virtual time, no call journal).
struct Sender {
    ruviri::gts::SimCard sim;
    ruviri::win::ThreadRegistration registration;
    CNewMotionCard card;
    Sender() {
        sim.SetCallJournal(false);
        GT_Open(0, 1);
        Prepare(card);
        g_bCardRunning[0] = 1;
    }
    ~Sender() {
        g_bCardRunning[0] = 0;
        g_pMotionCard = nullptr;
    }
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;
};

// Sending alone: each batch goes into an empty buffer and stays below the deferred start (the
// look-ahead queue's 200 segments and fewer than the 296 buffer places that start the system), so
// the system never runs and no send waits for room.
void BM_SendMoveSegments(benchmark::State& state) {
    constexpr int kBatch = 450;
    const double length = static_cast<double>(state.range(0)) / 10.0;
    const std::vector<CPoint3D> path = Path(length);
    const Consumption consumption = ConsumptionRate(path);
    const double consumed = consumption.executedPerSecond;

    double sendWall = 0;
    long sent = 0;
    for (auto _ : state) {
        Sender s;
        for (int first = 0; first < kSegments; first += kBatch) {
            GT_CrdClear(1, 0);
            s.card.SetupLookAhead(1, 0);
            const int last = std::min(kSegments, first + kBatch);
            const auto begin = std::chrono::steady_clock::now();
            for (int i = first; i < last; ++i)
                s.card.SendMoveSegments(1, 0, 0, path[i], 1, 0, nullptr, 0, nullptr);
            sendWall += Seconds(begin);
            sent += last - first;
            if (s.card.m_bCrdStarted[0]) {
                state.SkipWithError("a batch started the system");
                return;
            }
        }
    }
    const double sendUs = sent > 0 ? sendWall * 1e6 / static_cast<double>(sent) : 0.0;
    const double streamUs = consumption.streamWall * 1e6 / static_cast<double>(kSegments);
    state.counters["send_us"] = sendUs;
    state.counters["stream_us"] = streamUs;
    state.counters["wait_us"] = std::max(0.0, streamUs - sendUs);
    state.counters["sends_per_tick"] = sendUs > 0 ? 1000.0 / sendUs : 0.0;
    state.counters["prepared_per_s"] = sendUs > 0 ? 1e6 / sendUs : 0.0;
    state.counters["executed_per_virtual_s"] = consumed;
    state.counters["ratio"] = consumed > 0 && sendUs > 0 ? 1e6 / sendUs / consumed : 0.0;
}

// Segment lengths in tenths of a millimetre: 0.5 mm and 0.1 mm.
BENCHMARK(BM_SendMoveSegments)->Arg(5)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// The machine points of 10,000 curves of 200 vertices (half straight, half flattened arcs) with the
// "MachinePt.txt" dump written and with the dump skipped (a program folder that cannot be written),
// beside a bare pass that only copies the block end points into records, so that the cost per
// vertex and the dump's share can be read off.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "geometry/curve/CompoundCurve.h"
#include "geometry/settings/ArcSlowdown.h"
#include "geometry/settings/CurveSettings.h"
#include "geometry/settings/MachinePointSettings.h"

namespace {

constexpr int kCurves = 10000;
constexpr int kVertices = 200;

void InstallSettings() {
    SetCurveSettingsReader([] {
        CurveSettings settings;
        settings.m_dLargeAngle = 30.0;
        settings.m_dMaxLen4DecArc = 500.0;
        settings.m_dRefR4DecArc = 5.0;
        settings.m_dMinAcc4DecArc = 20.0;
        return settings;
    });
    SetArcSlowdownReader([] { return ArcSlowdownBands{100.0, 50.0, 20.0, 80.0, 50.0, 30.0}; });
    SetMachinePointSettingsReader([] {
        MachinePointSettings settings;
        settings.m_dLargeAngleT[0] = 30.0;
        settings.m_dCutterUpCompensation[0] = 1.0;
        settings.m_dCutterDownCompensation[0] = 0.5;
        settings.m_dCuttingSpeedX[0] = 100.0;
        settings.m_dArcSpeed[0] = 1.0;
        return settings;
    });
}

// Even curves: a closed zig-zag outline of long edges; odd curves: an open arc of short chords.
const std::vector<std::unique_ptr<CCompoundCurve>>& Curves() {
    static const std::vector<std::unique_ptr<CCompoundCurve>> curves = [] {
        InstallSettings();
        std::mt19937 rng(35);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        std::vector<std::unique_ptr<CCompoundCurve>> out;
        for (int c = 0; c < kCurves; ++c) {
            auto curve = std::make_unique<CCompoundCurve>();
            const double cx = 300.0 + 1900.0 * unit(rng);
            const double cy = 300.0 + 1000.0 * unit(rng);
            const bool straight = c % 2 == 0;
            const double radius = straight ? 200.0 : 20.0 + 180.0 * unit(rng);
            for (int i = 0; i < kVertices; ++i) {
                const int k = straight ? i % (kVertices - 1) : i;
                const double a = (straight ? 2.0 : 1.5) * std::numbers::pi * k / (kVertices - 1);
                const double r = straight ? radius * (k % 2 == 0 ? 1.0 : 0.6) : radius;
                curve->m_vecBlocks.push_back(
                    new PointSegment(CPoint3D(cx + r * std::cos(a), cy + r * std::sin(a), 0.0), 1));
            }
            curve->m_bClosed = straight ? 1 : 0;
            curve->MarkBlockCorners();
            out.push_back(std::move(curve));
        }
        return out;
    }();
    return curves;
}

void SetProgramFolder(bool writable) {
    static const std::string folder = [] {
        const auto path = std::filesystem::temp_directory_path() / "ruviri_bench_machine_points";
        std::filesystem::create_directories(path);
        return path.string();
    }();
    setenv("RUVIRI_HOME", writable ? folder.c_str() : "/nonexistent/ruviri_bench", 1);
}

void BuildAll(benchmark::State& state, bool dump) {
    const auto& curves = Curves();
    InstallSettings();
    SetProgramFolder(dump);
    std::size_t records = 0;
    for (auto _ : state) {
        for (const auto& curve : curves) {
            curve->BuildMachinePoints(0);
            records += static_cast<std::size_t>(curve->m_aCuttingPoints.GetSize());
        }
    }
    benchmark::DoNotOptimize(records);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kCurves * kVertices);
}

void MachinePointsWithDump(benchmark::State& state) {
    BuildAll(state, true);
}

void MachinePointsWithoutDump(benchmark::State& state) {
    BuildAll(state, false);
}

// The least a records pass can do: one record per block end point.
void BareRecordCopy(benchmark::State& state) {
    const auto& curves = Curves();
    for (auto _ : state) {
        for (const auto& curve : curves) {
            curve->ClearCuttingPoints();
            for (const PointSegment* block : curve->m_vecBlocks) {
                CuttingPointStruct* record = curve->AddCuttingPoint();
                record->nType = CuttingPointStruct::kVertex;
                record->pDot = new CDot(block->GetEndPoint()->m_dX, block->GetEndPoint()->m_dY, 0.0);
            }
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kCurves * kVertices);
}

BENCHMARK(MachinePointsWithDump)->Unit(benchmark::kMillisecond);
BENCHMARK(MachinePointsWithoutDump)->Unit(benchmark::kMillisecond);
BENCHMARK(BareRecordCopy)->Unit(benchmark::kMillisecond);

}  // namespace

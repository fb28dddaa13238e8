// The DXF import of one large drawing (200,000 lines, 50,000 arcs and circles, 10,000 closed
// polylines of 50 vertices, on 20 layers), written once through dxflib: dxflib's bare parse with a
// creation interface that only counts, the kernel's extraction with its checking pre-pass, and the
// whole import into compound curves with the contour hierarchy. Ends with the two ratios to the
// bare parse.
#include <benchmark/benchmark.h>
#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <numbers>
#include <string>

#include "app/RuviRIDoc.h"
#include "machine/NewMotionCard.h"
#include "platform/mfc/MessageBox.h"
#include "platform/nestkernel/DxfWriter.h"
#include "platform/nestkernel/NestFacade.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLines = 200000;
constexpr int kArcs = 25000;
constexpr int kCircles = 25000;
constexpr int kPolylines = 10000;
constexpr int kPolylineVertices = 50;
constexpr int kLayers = 20;
// Every entity in a cell of its own, so nothing joins and the hierarchy sees separate outlines.
constexpr double kCell = 10.0;
constexpr int kCellsPerRow = 520;

std::string Layer(int i) {
    return "L" + std::to_string(i % kLayers);
}

void Cell(int index, double& x, double& y) {
    x = (index % kCellsPerRow) * kCell;
    y = (index / kCellsPerRow) * kCell;
}

bool WriteDrawing(const std::string& path) {
    DL_Dxf dxf;
    std::vector<ZavaDivedevuz::DxfLayer> layers;
    for (int i = 0; i < kLayers; ++i) {
        layers.push_back({Layer(i), 1 + i});
    }
    std::unique_ptr<DL_WriterA> writer = ZavaDivedevuz::BeginDxfEntities(dxf, path, DL_Codes::AC1015, layers);
    if (!writer) {
        return false;
    }
    DL_WriterA& dw = *writer;
    int cell = 0;
    double x = 0.0;
    double y = 0.0;
    for (int i = 0; i < kLines; ++i, ++cell) {
        Cell(cell, x, y);
        dxf.writeLine(dw, DL_LineData(x + 1, y + 1, 0, x + 7, y + 1 + (i % 5), 0),
                      DL_Attributes(Layer(i), 256, -1, "BYLAYER", 1.0));
    }
    for (int i = 0; i < kArcs; ++i, ++cell) {
        Cell(cell, x, y);
        dxf.writeArc(dw, DL_ArcData(x + 5, y + 5, 0, 3, (i % 12) * 30.0, (i % 12) * 30.0 + 200.0),
                     DL_Attributes(Layer(i), 256, -1, "BYLAYER", 1.0));
    }
    for (int i = 0; i < kCircles; ++i, ++cell) {
        Cell(cell, x, y);
        dxf.writeCircle(dw, DL_CircleData(x + 5, y + 5, 0, 4),
                        DL_Attributes(Layer(i), 256, -1, "BYLAYER", 1.0));
    }
    for (int i = 0; i < kPolylines; ++i, ++cell) {
        Cell(cell, x, y);
        dxf.writePolyline(dw, DL_PolylineData(kPolylineVertices, 0, 0, 1),
                          DL_Attributes(Layer(i), 256, -1, "BYLAYER", 1.0));
        for (int k = 0; k < kPolylineVertices; ++k) {
            const double t = 2.0 * std::numbers::pi * k / kPolylineVertices;
            const double r = (k % 2 == 0) ? 4.0 : 3.0;
            dxf.writeVertex(dw, DL_VertexData(x + 5 + r * std::cos(t), y + 5 + r * std::sin(t), 0, 0));
        }
        dxf.writePolylineEnd(dw);
    }
    ZavaDivedevuz::EndDxfEntities(dxf, dw, DL_Codes::AC1015);
    return true;
}

const std::string& DrawingPath() {
    static const std::string path = [] {
        const std::string file =
            (fs::temp_directory_path() / ("ruviri-bench-dxf-" + std::to_string(::getpid()) + ".dxf"))
                .string();
        if (!WriteDrawing(file)) {
            std::fprintf(stderr, "the drawing cannot be written: %s\n", file.c_str());
        }
        return file;
    }();
    return path;
}

// Counts what dxflib reports and keeps nothing.
class CountingInterface : public DL_CreationAdapter {
public:
    void addLine(const DL_LineData&) override { ++count; }
    void addArc(const DL_ArcData&) override { ++count; }
    void addCircle(const DL_CircleData&) override { ++count; }
    void addPolyline(const DL_PolylineData&) override { ++count; }
    void addVertex(const DL_VertexData&) override { ++count; }
    long count = 0;
};

void BM_DxflibBareParse(benchmark::State& state) {
    for (auto _ : state) {
        CountingInterface counter;
        DL_Dxf dxf;
        dxf.in(DrawingPath(), &counter);
        benchmark::DoNotOptimize(counter.count);
    }
}
BENCHMARK(BM_DxflibBareParse)->Unit(benchmark::kMillisecond);

void BM_ExtractGeomItems(benchmark::State& state) {
    for (auto _ : state) {
        std::string message;
        ZavaDivedevuz::ImpDataPtr data = ZavaDivedevuz::NestFacade::ExtractGeomItems(DrawingPath(), &message);
        if (!data) {
            state.SkipWithError(message.c_str());
            break;
        }
        benchmark::DoNotOptimize(data->GetItemCount());
        state.PauseTiming();
        data.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ExtractGeomItems)->Unit(benchmark::kMillisecond);

void BM_WholeImport(benchmark::State& state) {
    CNewMotionCard card;
    card.m_Para.m_dTableSizeX = 10000.0;
    card.m_Para.m_dTableSizeY = 10000.0;
    for (int& tool : card.m_Para.m_iCurrentTool) {
        tool = -1;
    }
    g_pMotionCard = &card;
    CRuviRIDoc doc;
    for (auto _ : state) {
        if (!doc.ImportDxfDwg(DrawingPath().c_str(), 0.0, 0.0)) {
            state.SkipWithError("the import did not start");
            break;
        }
        doc.WaitForImportWorker();
        state.PauseTiming();
        benchmark::DoNotOptimize(doc.m_arrCurves.GetSize());
        state.counters["curves"] = static_cast<double>(doc.m_arrCurves.GetSize());
        doc.DeleteContents();
        state.ResumeTiming();
    }
    g_pMotionCard = nullptr;
}
BENCHMARK(BM_WholeImport)->Unit(benchmark::kMillisecond)->Iterations(1);

// The console output, and each run's real time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0) {
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    // A program folder of its own, so the import's stored settings stay out of the build tree.
    const fs::path home = fs::temp_directory_path() / ("ruviri-bench-dxf-home-" + std::to_string(::getpid()));
    fs::create_directories(home);
    ::setenv("RUVIRI_HOME", home.c_str(), 1);
    ruviri::SetMessageBoxHandler([](const char*, UINT, UINT) { return IDOK; });
    benchmark::Initialize(&argc, argv);
    // Written before any timing starts.
    DrawingPath();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto bare = reporter.times.find("BM_DxflibBareParse");
    if (bare != reporter.times.end() && bare->second > 0.0) {
        for (const char* name : {"BM_ExtractGeomItems", "BM_WholeImport"}) {
            const auto it = reporter.times.find(name);
            if (it != reporter.times.end()) {
                std::printf("%s / BM_DxflibBareParse: %.2f\n", name, it->second / bare->second);
            }
        }
    }
    std::remove(DrawingPath().c_str());
    fs::remove_all(home);
    return 0;
}

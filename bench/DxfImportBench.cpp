// The DXF import of large drawings in one mix (of every 26 entities 20 lines, 2.5 arcs, 2.5 circles
// and one closed polyline of 50 vertices, on 20 layers), written once through dxflib: dxflib's bare
// parse with a creation interface that only counts, the kernel's extraction with its checking
// pre-pass, and the whole import into compound curves with the contour hierarchy. The drawing of
// 260,000 entities runs with all three; the sizes of 10,000 and 100,000 entities (and of 1,000,000
// with --with_1m) run the bare parse and the whole import. Each whole import reports its ratio to
// the bare parse of the same file (x_bare), its peak resident memory (peak_MB, bytes_per_entity),
// the finished document's resident size (doc_MB) and a digest of the curves it made, so runs
// before and after a change can be compared for the same result.
#include <benchmark/benchmark.h>
#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "app/document/RuviRIDoc.h"
#include "machine/card/NewMotionCard.h"
#include "platform/mfc/MessageBox.h"
#include "platform/nestkernel/DxfWriter.h"
#include "platform/nestkernel/NestFacade.h"

namespace fs = std::filesystem;

namespace {

// The mix per 26 entities, scaled to the drawing's size.
constexpr int kMixEntities = 260000;
constexpr int kMixLines = 200000;
constexpr int kMixArcs = 25000;
constexpr int kMixCircles = 25000;
constexpr int kMixPolylines = 10000;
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

int Scaled(int count, long entities) {
    return static_cast<int>(static_cast<long long>(count) * entities / kMixEntities);
}

bool WriteDrawing(const std::string& path, long entities) {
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
    for (int i = 0; i < Scaled(kMixLines, entities); ++i, ++cell) {
        Cell(cell, x, y);
        dxf.writeLine(dw, DL_LineData(x + 1, y + 1, 0, x + 7, y + 1 + (i % 5), 0),
                      DL_Attributes(Layer(i), 256, -1, "BYLAYER", 1.0));
    }
    for (int i = 0; i < Scaled(kMixArcs, entities); ++i, ++cell) {
        Cell(cell, x, y);
        dxf.writeArc(dw, DL_ArcData(x + 5, y + 5, 0, 3, (i % 12) * 30.0, (i % 12) * 30.0 + 200.0),
                     DL_Attributes(Layer(i), 256, -1, "BYLAYER", 1.0));
    }
    for (int i = 0; i < Scaled(kMixCircles, entities); ++i, ++cell) {
        Cell(cell, x, y);
        dxf.writeCircle(dw, DL_CircleData(x + 5, y + 5, 0, 4),
                        DL_Attributes(Layer(i), 256, -1, "BYLAYER", 1.0));
    }
    for (int i = 0; i < Scaled(kMixPolylines, entities); ++i, ++cell) {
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

std::map<long, std::string>& Drawings() {
    static std::map<long, std::string> paths;
    return paths;
}

// The drawing of that many entities, written on first use (before a benchmark's timed loop).
const std::string& DrawingPath(long entities) {
    std::string& path = Drawings()[entities];
    if (path.empty()) {
        path = (fs::temp_directory_path() /
                ("ruviri-bench-dxf-" + std::to_string(::getpid()) + "-" + std::to_string(entities) + ".dxf"))
                   .string();
        if (!WriteDrawing(path, entities)) {
            std::fprintf(stderr, "the drawing cannot be written: %s\n", path.c_str());
        }
    }
    return path;
}

// A field of /proc/self/status in kB (VmRSS, VmHWM); 0 when it cannot be read.
double StatusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':') {
            return std::atof(line.c_str() + length + 1);
        }
    }
    return 0.0;
}

// Starts the peak resident size afresh at the current size.
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The bare parse's time per size, measured before the whole import of that size.
std::map<long, double>& BareSeconds() {
    static std::map<long, double> seconds;
    return seconds;
}

// A digest of every curve's flags, level and vertices, bit for bit, per size.
std::map<long, std::uint64_t>& Digests() {
    static std::map<long, std::uint64_t> digests;
    return digests;
}

std::uint64_t Digest(const CRuviRIDoc& doc) {
    std::uint64_t hash = 1469598103934665603ull;
    auto mix = [&](const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            hash = (hash ^ bytes[i]) * 1099511628211ull;
        }
    };
    for (INT_PTR i = 0; i < doc.m_arrCurves.GetSize(); ++i) {
        const CCompoundCurve* curve = doc.m_arrCurves[i];
        const int flags[] = {curve->m_bUsed, curve->m_bClosed, curve->m_bCCW, curve->m_nDepth,
                             curve->m_nLayer};
        mix(flags, sizeof flags);
        for (INT_PTR k = 0; k < curve->m_aVertices.GetSize(); ++k) {
            const double xy[] = {curve->m_aVertices[k]->m_dX, curve->m_aVertices[k]->m_dY};
            mix(xy, sizeof xy);
        }
    }
    return hash;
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
    const long entities = state.range(0);
    const std::string& path = DrawingPath(entities);
    double total = 0.0;
    long long count = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        CountingInterface counter;
        DL_Dxf dxf;
        dxf.in(path, &counter);
        benchmark::DoNotOptimize(counter.count);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++count;
    }
    BareSeconds()[entities] = total / static_cast<double>(std::max<long long>(1, count));
}

void BM_ExtractGeomItems(benchmark::State& state) {
    const std::string& path = DrawingPath(state.range(0));
    for (auto _ : state) {
        std::string message;
        ZavaDivedevuz::ImpDataPtr data = ZavaDivedevuz::NestFacade::ExtractGeomItems(path, &message);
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

void BM_WholeImport(benchmark::State& state) {
    const long entities = state.range(0);
    const std::string& path = DrawingPath(entities);
    CNewMotionCard card;
    card.m_Para.m_dTableSizeX = 10000.0;
    card.m_Para.m_dTableSizeY = 10000.0;
    for (int& tool : card.m_Para.m_iCurrentTool) {
        tool = -1;
    }
    g_pMotionCard = &card;
    CRuviRIDoc doc;
    doc.SetCard(&card);
    double total = 0.0;
    long long count = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ::malloc_trim(0);
        state.ResumeTiming();
        const double before = StatusKilobytes("VmRSS");
        ResetPeak();
        const auto start = std::chrono::steady_clock::now();
        if (!doc.ImportDxfDwg(path.c_str(), 0.0, 0.0)) {
            state.SkipWithError("the import did not start");
            break;
        }
        doc.WaitForImportWorker();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++count;
        state.PauseTiming();
        const double peak = StatusKilobytes("VmHWM");
        const double after = StatusKilobytes("VmRSS");
        benchmark::DoNotOptimize(doc.m_arrCurves.GetSize());
        state.counters["curves"] = static_cast<double>(doc.m_arrCurves.GetSize());
        state.counters["peak_MB"] = peak / 1024.0;
        state.counters["doc_MB"] = (after - before) / 1024.0;
        state.counters["bytes_per_entity"] = peak * 1024.0 / static_cast<double>(entities);
        Digests()[entities] = Digest(doc);
        doc.DeleteContents();
        state.ResumeTiming();
    }
    const auto bare = BareSeconds().find(entities);
    if (bare != BareSeconds().end() && bare->second > 0.0 && count > 0) {
        state.counters["x_bare"] = total / static_cast<double>(count) / bare->second;
    }
    g_pMotionCard = nullptr;
}

// Per size: the bare parse, (for the mix drawing) the extraction, then the whole import.
void RegisterSize(long entities, bool withExtraction) {
    benchmark::RegisterBenchmark("BM_DxflibBareParse", BM_DxflibBareParse)
        ->Arg(entities)
        ->Unit(benchmark::kMillisecond);
    if (withExtraction) {
        benchmark::RegisterBenchmark("BM_ExtractGeomItems", BM_ExtractGeomItems)
            ->Arg(entities)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_WholeImport", BM_WholeImport)
        ->Arg(entities)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
}

// The console output, and each run's real time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0) {
                times[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime();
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
    // --with_1m adds the drawing of 1,000,000 entities (minutes and gigabytes before the import was
    // made lean), which the default run leaves out.
    bool huge = false;
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--with_1m") == 0) {
            huge = true;
        } else {
            arguments.push_back(argv[i]);
        }
    }
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    // Smallest first, so a size's peak does not start from a heap the larger one left behind.
    RegisterSize(10000, false);
    RegisterSize(100000, false);
    RegisterSize(kMixEntities, true);
    if (huge) {
        RegisterSize(1000000, false);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto bare = reporter.times.find("BM_DxflibBareParse/" + std::to_string(kMixEntities));
    if (bare != reporter.times.end() && bare->second > 0.0) {
        for (const char* name : {"BM_ExtractGeomItems", "BM_WholeImport"}) {
            const auto it = reporter.times.find(name + ("/" + std::to_string(kMixEntities)));
            if (it != reporter.times.end()) {
                std::printf("%s / BM_DxflibBareParse: %.2f\n", name, it->second / bare->second);
            }
        }
    }
    for (const auto& [entities, digest] : Digests()) {
        std::printf("curves digest of %ld entities: %016llx\n", entities,
                    static_cast<unsigned long long>(digest));
    }
    for (const auto& [entities, path] : Drawings()) {
        std::remove(path.c_str());
    }
    fs::remove_all(home);
    return 0;
}

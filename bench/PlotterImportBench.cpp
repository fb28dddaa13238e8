// The plotter import of a 200,000-point file (parse plus conversion into job curves) beside the
// bare parse of the same text.
#include <benchmark/benchmark.h>

#include <QDir>
#include <cstdio>
#include <fstream>
#include <string>

#include "app/document/RuviRIDoc.h"
#include "io/PolyLineCore/BinaryPolyLineList.h"

namespace {

// 200 zig-zag polylines of 1,000 points each.
const std::string& PlotterText() {
    // Built once, on the first call; both benchmarks reach it before their timed loops, so the
    // string building is never measured.
    static const std::string text = [] {
        std::string out = "IN;SP1;";
        for (int p = 0; p < 200; ++p) {
            const int y = p * 400;
            // The pen-up move supplies point 0, so the loop adds only points 1 to 999, all in one
            // PD command.
            out += "PU0," + std::to_string(y) + ";PD";
            for (int i = 1; i < 1000; ++i) {
                // Odd points sit 200 above the base line: for p = 1, i = 1 gives 40,600 and i = 2
                // gives 80,400.
                out += std::to_string(i * 40) + "," + std::to_string(y + (i % 2) * 200);
                out += i + 1 < 1000 ? "," : ";";
            }
        }
        return out + "PU;";
    }();
    return text;
}

void BM_ParseHPGLText(benchmark::State& state) {
    const CString text(PlotterText().data(), static_cast<int>(PlotterText().size()));
    for (auto _ : state) {
        CBinaryPolyLineList list;
        benchmark::DoNotOptimize(list.ParseHPGLText(text));
    }
}
BENCHMARK(BM_ParseHPGLText)->Unit(benchmark::kMillisecond);

void BM_LoadPlotterFile(benchmark::State& state) {
    const std::string path = QDir::tempPath().toStdString() + "/ruviri_bench_plotter.plt";
    // The temporary stream closes at the end of this statement, so the file is fully written
    // before the first load.
    std::ofstream(path, std::ios::binary) << PlotterText();
    CRuviRIDoc doc;
    for (auto _ : state) {
        benchmark::DoNotOptimize(doc.LoadPlotterFile(CString(path.c_str()), true));
        // One document serves every iteration, so it is emptied between loads with the clock
        // stopped.
        state.PauseTiming();
        doc.DeleteContents();
        state.ResumeTiming();
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_LoadPlotterFile)->Unit(benchmark::kMillisecond);

}  // namespace

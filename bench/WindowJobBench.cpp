// Large jobs in the program's own main window: drawings of 10,000 and 100,000 entities (and of
// 1,000,000 with --with_1m) opened through File > Open's command into the window the program
// builds, with the real view. For each size it reports, as counters:
//   import_s        from the command to the first frame drawn after the import ended
//   ui_blocked_ms   the longest gap of a 5 ms watchdog timer of the event loop during the import
//   peak_MB         the process's peak resident memory during the import
//   final_MB        its resident memory with the job loaded and drawn
//   idle_MB         and after the wheel steps, with the job left alone past the view's idle time
//   select_all_ms   Ctrl+A to the frame that shows it
//   f1_ms           F1 (the selection to head 1) to the frame that shows it
//   wheel_ms        the median of five wheel steps (after F1, in and out by turns) to their frames,
//   wheel_max_ms    and the slowest of them
//                   (each from a settled view, to the first frame in which the view's batch does
//                   not build its records)
//   draw_vertices   the vertices of the job's curves' own chains
//   batch_vertices  the vertices the view's batch drew in the wheel step's frame (fewer when the
//                   view is zoomed out far enough for a band to leave vertices out)
// WINDOW_BENCH_GAPS=1 prints each wait of the event loop over 40 ms with the import's step.
// Run under xvfb-run (Mesa's software renderer); the 1,000,000 size only under a memory limit
// (ulimit -v 8000000), so that it fails instead of taking the machine's memory.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/document/DocDisplayState.h"
#include "app/document/ImportState.h"
#include "app/document/RuviRIDoc.h"
#include "app/operator/FileChooser.h"
#include "io/import/DrawingImport.h"
#include "io/import/ImportProgress.h"
#include "machine/card/NewMotionCard.h"
#include "platform/mfc/MessageBox.h"
#include "tests/support/LargeDrawing.h"
#include "ui/Application.h"
#include "ui/MainWindowShell.h"
#include "view/GLFormat.h"
#include "view/RuviRIView.h"

namespace fs = std::filesystem;

namespace {

bool g_with1m = false;
CMainWindowShell* g_shell = nullptr;

// A line of /proc/self/status in MiB ("VmRSS", "VmHWM").
double StatusMiB(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0) {
            return std::atof(line.c_str() + std::strlen(key) + 1) / 1024.0;
        }
    }
    return 0.0;
}

// The peak starts again from the current size.
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Counts the view's frames and the watchdog's longest gap.
struct Watch {
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    int frames = 0;
};

// Runs the events until done() or the seconds ran out; false on the time-out.
bool WaitFor(const std::function<bool()>& done, double seconds) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > seconds * 1000.0) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The milliseconds from the action to the first frame after it that shows it: a frame in which
// the view's batch still builds shows the job as it was, or nothing of it. The action asks for its
// frame itself, as the operator's key or wheel does: a change that does not would wait here.
double ToNextFrame(Watch& watch, const std::function<void()>& action) {
    CRuviRIView& view = *g_shell->Frame().View();
    // The action starts from a settled view, as an operator's does: no band still being built.
    WaitFor([&] { return !view.PlainCurves().Building() && !view.PlainCurves().BandBuilding(); }, 60.0);
    const int before = watch.frames;
    QElapsedTimer clock;
    clock.start();
    action();
    WaitFor([&] { return watch.frames > before && !view.PlainCurves().Building(); }, 60.0);
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

const std::string& DrawingPath(long entities) {
    static std::map<long, std::string> paths;
    std::string& path = paths[entities];
    if (path.empty()) {
        path = (fs::temp_directory_path() / ("ruviri-bench-window-" + std::to_string(::getpid()) + "-" +
                                             std::to_string(entities) + ".dxf"))
                   .string();
        ruviri::test::WriteLargeDrawing(path, entities);
    }
    return path;
}

void BM_OpenLargeJob(benchmark::State& state) {
    const long entities = state.range(0);
    const std::string path = DrawingPath(entities);
    CMainWindowShell& shell = *g_shell;
    CRuviRIView& view = *shell.Frame().View();
    Watch watch;
    watch.clock.start();
    QTimer watchdog;
    watchdog.setInterval(5);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        const qint64 now = watch.clock.elapsed();
        if (std::getenv("WINDOW_BENCH_GAPS") != nullptr && now - watch.last > 40) {
            std::fprintf(stderr, "gap %lld ms ending at %lld ms (phase %d, %.0f%%)\n",
                         static_cast<long long>(now - watch.last), static_cast<long long>(now),
                         static_cast<int>(CurrentImportPhase()), g_dProgress[0].m_dValue.load() * 100.0);
        }
        watch.longest = std::max(watch.longest, now - watch.last);
        watch.last = now;
    });
    const QMetaObject::Connection frames =
        QObject::connect(&view, &QOpenGLWidget::frameSwapped, [&] { ++watch.frames; });
    for (auto _ : state) {
        // The job before is emptied and its memory given back, so each size starts alike.
        shell.Document()->SetModifiedFlag(FALSE);
        shell.Document()->OnNewDocument();
        view.update();
        QTest::qWait(200);
        malloc_trim(0);
        ResetPeak();
        SetFileChooser(
            [path](const FileChooserRequest&) -> std::optional<CString> { return CString(path.c_str()); });
        ClearLoadFinished();
        QElapsedTimer clock;
        clock.start();
        watch.last = watch.clock.elapsed();
        watch.longest = 0;
        watchdog.start();
        QTimer::singleShot(0, [&] { shell.Document()->OnFileOpen(); });
        const bool ended = WaitFor([&] { return g_bLoadFinished != 0; }, 600.0);
        const int framesAtEnd = watch.frames;
        if (std::getenv("WINDOW_BENCH_GAPS") != nullptr) {
            std::fprintf(stderr, "converted after %.2f s\n", static_cast<double>(clock.nsecsElapsed()) / 1e9);
        }
        view.update();
        // Drawn: the batch has built its buffers over its first frames and drawn the job.
        WaitFor(
            [&] { return watch.frames > framesAtEnd && view.m_bBusy == 0 && !view.PlainCurves().Building(); },
            120.0);
        const double importSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        watchdog.stop();
        const double blocked = static_cast<double>(watch.longest);
        QTest::qWait(300);
        const double peak = StatusMiB("VmHWM:");
        const double final = StatusMiB("VmRSS:");
        view.OnFitTable();
        view.update();
        QTest::qWait(100);
        const double selectAll = ToNextFrame(
            watch, [&] { QTest::keyClick(shell.Frame().windowHandle(), Qt::Key_A, Qt::ControlModifier); });
        const double f1 =
            ToNextFrame(watch, [&] { QTest::keyClick(shell.Frame().windowHandle(), Qt::Key_F1); });
        const QPointF centre(view.width() / 2.0, view.height() / 2.0);
        std::vector<double> wheels;
        for (int step = 0; step < 5; ++step) {
            const int delta = step % 2 == 0 ? 120 : -120;
            wheels.push_back(ToNextFrame(watch, [&] {
                QWheelEvent event(centre, view.mapToGlobal(centre), QPoint(), QPoint(0, delta), Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(&view, &event);
            }));
        }
        std::vector<double> sorted = wheels;
        std::sort(sorted.begin(), sorted.end());
        const double wheel = sorted[sorted.size() / 2];
        // The job left alone past the view's idle time, as it waits for the operator.
        QTest::qWait(static_cast<int>(CRuviRIView::kParallelDrawIdle.count()) + 1000);
        const double idle = StatusMiB("VmRSS:");
        int curves = 0;
        int onHead1 = 0;
        double vertices = 0.0;
        for (INT_PTR i = 0; i < shell.Document()->m_arrCurves.GetSize(); ++i) {
            ++curves;
            vertices += static_cast<double>(shell.Document()->m_arrCurves[i]->m_aVertices.GetSize());
            onHead1 += shell.Document()->m_arrCurves[i]->m_nLayer == 0 ? 1 : 0;
        }
        state.counters["import_s"] = importSeconds;
        state.counters["ui_blocked_ms"] = blocked;
        state.counters["peak_MB"] = peak;
        state.counters["final_MB"] = final;
        state.counters["idle_MB"] = idle;
        state.counters["select_all_ms"] = selectAll;
        state.counters["f1_ms"] = f1;
        state.counters["wheel_ms"] = wheel;
        state.counters["wheel_max_ms"] = sorted.back();
        state.counters["curves"] = curves;
        state.counters["on_head1"] = onHead1;
        state.counters["draw_vertices"] = vertices;
        state.counters["batch_vertices"] = static_cast<double>(view.PlainCurves().DrawnVertexCount());
        if (!ended) {
            state.SkipWithError("the import did not end within 10 minutes");
        }
    }
    QObject::disconnect(frames);
    shell.Document()->SetModifiedFlag(FALSE);
    shell.Document()->OnNewDocument();
    QTest::qWait(100);
}

// Opens the drawing through File > Open and waits until the job is drawn; false on a time-out.
bool OpenAndDraw(const std::string& path) {
    CRuviRIView& view = *g_shell->Frame().View();
    SetFileChooser(
        [path](const FileChooserRequest&) -> std::optional<CString> { return CString(path.c_str()); });
    ClearLoadFinished();
    QTimer::singleShot(0, [] { g_shell->Document()->OnFileOpen(); });
    if (!WaitFor([] { return g_bLoadFinished != 0; }, 600.0)) {
        return false;
    }
    view.update();
    return WaitFor([&] { return view.m_bBusy == 0 && !view.PlainCurves().Building(); }, 120.0);
}

// One program's step of the memory after a job (see BM_SmallJobAfterLarge): "fresh" opens the
// small job only, "after" opens the large one, closes it and then opens the small one. Prints
// the resident size with the small job drawn.
int RunMemoryStep(const std::string& step, long large) {
    QTest::qWait(300);
    if (step == "after") {
        if (!OpenAndDraw(DrawingPath(large))) {
            return 1;
        }
        g_shell->Document()->SetModifiedFlag(FALSE);
        QTest::qWait(300);
        g_shell->Document()->OnNewDocument();
        QTest::qWait(300);
    }
    if (!OpenAndDraw(DrawingPath(10000))) {
        return 1;
    }
    QTest::qWait(300);
    std::printf("rss_MB=%.1f\n", StatusMiB("VmRSS:"));
    std::fflush(stdout);
    return 0;
}

std::string g_program;

// The resident size a step reports in a program of its own; 0 when it failed.
double MemoryStepMiB(const char* step) {
    QProcess child;
    QStringList arguments{QString("--memory_step=") + step};
    if (g_with1m) {
        arguments << "--with_1m";
    }
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QString::fromStdString(g_program), arguments);
    if (!child.waitForFinished(1200 * 1000) || child.exitCode() != 0) {
        return 0.0;
    }
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    const qsizetype at = output.indexOf("rss_MB=");
    return at < 0 ? 0.0 : output.mid(at + 7).section('\n', 0, 0).toDouble();
}

// The memory a closed job leaves behind: the resident size of a program that opened the large job
// (100,000 entities, 1,000,000 with --with_1m), closed it and opened a small one (10,000), beside
// that of a program that opened only the small one. Each in a program of its own, five rounds of
// the two by turns, so that a drift of the machine weighs on both alike; the medians:
//   fresh_MB  after_MB  after_over_fresh (of each round's pair; at most 1.10 is the goal), and the
//   rounds' lowest and highest ratio (ratio_min, ratio_max)
void BM_SmallJobAfterLarge(benchmark::State& state) {
    constexpr int kRounds = 5;
    for (auto _ : state) {
        std::vector<double> fresh, after, ratios;
        for (int round = 0; round < kRounds; ++round) {
            fresh.push_back(MemoryStepMiB("fresh"));
            after.push_back(MemoryStepMiB("after"));
            if (fresh.back() <= 0.0 || after.back() <= 0.0) {
                state.SkipWithError("a step's program failed");
                return;
            }
            ratios.push_back(after.back() / fresh.back());
        }
        const auto median = [](std::vector<double> values) {
            std::sort(values.begin(), values.end());
            return values[values.size() / 2];
        };
        state.counters["large_entities"] = g_with1m ? 1000000 : 100000;
        state.counters["fresh_MB"] = median(fresh);
        state.counters["after_MB"] = median(after);
        state.counters["after_over_fresh"] = median(ratios);
        state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
        state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
    }
}

}  // namespace

BENCHMARK(BM_SmallJobAfterLarge)->Iterations(1)->Unit(benchmark::kSecond);

// The 1,000,000-entity job is offered only with --with_1m (under ulimit -v 8000000): see main.
BENCHMARK(BM_OpenLargeJob)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    g_program = fs::canonical("/proc/self/exe").string();
    std::string memoryStep;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--memory_step=", 14) == 0) {
            memoryStep = argv[i] + 14;
        }
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--with_1m") == 0) {
            g_with1m = true;
            for (int k = i; k + 1 < argc; ++k) {
                argv[k] = argv[k + 1];
            }
            --argc;
            break;
        }
    }
    // A program folder of its own with the shipped parameter and language files.
    const fs::path home = fs::temp_directory_path() / ("ruviri-bench-window-" + std::to_string(::getpid()));
    fs::create_directories(home);
    for (const char* folder : {"KRVParameters", "Lang"}) {
        fs::copy(fs::path(RUVIRI_BIN_DIR) / folder, home / folder, fs::copy_options::recursive);
    }
    ::setenv("RUVIRI_HOME", home.c_str(), 1);
    ruviri::InstallDefaultGLFormat();
    QApplication app(argc, argv);
    ruviri::InitApplicationProcess(app);
    // Every question (a save, a message) is answered as Return answers it.
    ruviri::SetMessageBoxHandler([](const char* text, UINT, UINT) {
        std::fprintf(stderr, "message: %s\n", text != nullptr ? text : "");
        return IDOK;
    });
    CNewMotionCard& card = ruviri::InitMachineCard();
    int result = 0;
    {
        auto shell = std::make_unique<CMainWindowShell>();
        g_shell = shell.get();
        if (!shell->Start(QStringList{"ruviri"})) {
            std::fprintf(stderr, "the main window did not start\n");
            return 1;
        }
        // The filter dialog that start-up installs would wait for its Return: the import takes its
        // defaults, as that Return does, so the times are the import's own.
        SetImportFilterChooser({});
        shell->Frame().showNormal();
        shell->Frame().resize(1280, 800);
        (void)QTest::qWaitForWindowExposed(&shell->Frame());
        shell->Frame().activateWindow();
        (void)QTest::qWaitForWindowActive(&shell->Frame());
        QTest::qWait(200);
        if (!memoryStep.empty()) {
            result = RunMemoryStep(memoryStep, g_with1m ? 1000000 : 100000);
        } else {
            if (g_with1m)
                benchmark::RegisterBenchmark("BM_OpenLargeJob", BM_OpenLargeJob)
                    ->Arg(1000000)
                    ->Iterations(1)
                    ->Unit(benchmark::kSecond);
            benchmark::Initialize(&argc, argv);
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
        }
        shell->Document()->SetModifiedFlag(FALSE);
        shell->Frame().close();
        card.Close();
        shell->Exit();
        g_shell = nullptr;
    }
    for (const char* name : {"-10000.dxf", "-100000.dxf", "-1000000.dxf"}) {
        std::error_code error;
        fs::remove(fs::temp_directory_path() / ("ruviri-bench-window-" + std::to_string(::getpid()) + name),
                   error);
    }
    fs::remove_all(home);
    return result;
}

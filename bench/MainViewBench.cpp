// The main view's frame on a job of many line segments, beside a bare draw of the same segments
// from one client-side vertex array in the same context and viewport, and the view's click pick
// and box selection on the same job. Run under xvfb-run with
// Mesa's software renderer; the renderer is printed first, so every number of a run is known to
// come from it. Arguments: curves, segments per curve.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <unistd.h>
#include <QApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTest>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "app/document/RuviRIDoc.h"
#include "machine/card/NewMotionCard.h"
#include "ui/Application.h"
#include "view/GLFormat.h"
#include "view/RuviRIView.h"

namespace fs = std::filesystem;

namespace {

class BenchView : public CRuviRIView {
public:
    // One whole frame into the widget's framebuffer, as a paint draws it (it ends with glFinish).
    void Frame() {
        makeCurrent();
        context()->functions()->glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
        glViewport(0, 0, width(), height());
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        RenderGL();
    }
    // The entity pass alone, under the same transform.
    void EntityPass() {
        makeCurrent();
        context()->functions()->glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
        glPushMatrix();
        ApplyViewTransform();
        DrawDocumentEntities(GL_RENDER);
        glPopMatrix();
        glFinish();
    }
    // The same segments from one vertex array with one colour per vertex, one draw call.
    void BareDraw(const std::vector<float>& vertices, const std::vector<float>& colours) {
        makeCurrent();
        context()->functions()->glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
        glPushMatrix();
        ApplyViewTransform();
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, vertices.data());
        glColorPointer(3, GL_FLOAT, 0, colours.data());
        glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(vertices.size() / 3));
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        glPopMatrix();
        glFinish();
    }
};

struct Job {
    std::unique_ptr<CRuviRIDoc> document;
    std::unique_ptr<BenchView> view;
    std::vector<float> vertices;
    std::vector<float> colours;
};

// curves closed polygons of the given number of segments, spread over the table in a grid, on
// the four coloured cutters in turn.
std::unique_ptr<Job> MakeJob(int curves, int segments) {
    auto job = std::make_unique<Job>();
    job->document = std::make_unique<CRuviRIDoc>();
    // The program's card, made at start-up: the job is laid out on its table.
    job->document->SetCard(g_pMotionCard);
    job->view = std::make_unique<BenchView>();
    job->view->resize(1280, 800);
    job->document->AddView(job->view.get());
    job->view->show();
    if (!QTest::qWaitForWindowExposed(job->view.get()))
        std::fprintf(stderr, "the view was not exposed\n");
    QTest::qWait(50);
    const MachineParameters& para = job->document->MachineParams();
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(curves))));
    const double cellX = para.m_dTableSizeX / columns;
    const double cellY = para.m_dTableSizeY / columns;
    const double radius = 0.4 * std::min(cellX, cellY);
    job->vertices.reserve(static_cast<std::size_t>(curves) * segments * 6);
    job->colours.reserve(job->vertices.capacity());
    for (int c = 0; c < curves; ++c) {
        const double cx = (c % columns + 0.5) * cellX;
        const double cy = (c / columns + 0.5) * cellY;
        auto* curve = new CCompoundCurve;
        for (int k = 0; k <= segments; ++k) {
            const double a = 2 * M_PI * (k % segments) / segments;
            curve->m_aVertices.Add(new CDot(cx + radius * std::cos(a), cy + radius * std::sin(a), 0));
        }
        curve->TestClosed();
        curve->GetBoundingRect(true);
        curve->m_bCCW = 1;
        curve->UpdateDirectionMarks();
        curve->BuildDrawBuffers();
        curve->m_nLayer = c % 4;
        curve->m_bOuter = 1;
        curve->m_bReady = 1;
        curve->m_iIndex = c;
        job->document->m_arrCurves.Add(curve);
        const int colour = job->view->m_aCutterColor[c % 4];
        const float rgb[3] = {(colour & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f,
                              ((colour >> 16) & 0xFF) / 255.0f};
        for (int k = 0; k < segments; ++k) {
            for (int end = 0; end < 2; ++end) {
                const CDot* dot = curve->m_aVertices[k + end];
                job->vertices.insert(job->vertices.end(),
                                     {static_cast<float>(dot->m_dX), static_cast<float>(dot->m_dY), 0.0f});
                job->colours.insert(job->colours.end(), rgb, rgb + 3);
            }
        }
    }
    job->document->RebuildPages();
    job->view->OnFitTable();
    return job;
}

// The job of the last shape; emptied before the application goes.
std::unique_ptr<Job> job;

Job& CachedJob(int curves, int segments) {
    static int cachedCurves = 0, cachedSegments = 0;
    if (!job || cachedCurves != curves || cachedSegments != segments) {
        job.reset();
        job = MakeJob(curves, segments);
        cachedCurves = curves;
        cachedSegments = segments;
    }
    return *job;
}

void Report(benchmark::State& state, int curves, int segments) {
    state.counters["segments"] = static_cast<double>(curves) * segments;
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(curves) * segments);
}

void BM_WholeFrameFitted(benchmark::State& state) {
    Job& job = CachedJob(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    job.view->OnFitTable();
    for (auto _ : state)
        job.view->Frame();
    Report(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}

// The same frame with every curve drawing itself, as before the plain curves were batched.
void BM_WholeFrameFittedOneByOne(benchmark::State& state) {
    Job& job = CachedJob(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    job.view->OnFitTable();
    job.view->SetBatchPlainCurves(false);
    for (auto _ : state)
        job.view->Frame();
    job.view->SetBatchPlainCurves(true);
    Report(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}

void BM_WholeFrameAfterWheelStep(benchmark::State& state) {
    Job& job = CachedJob(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    job.view->OnFitTable();
    // One wheel step about the client centre: the world point there stays.
    const double zoom = job.view->GetZoom();
    const double next = zoom * 1.25;
    const CSize client = job.view->GetClientSize();
    const double panX = job.view->GetPanX() + (client.cx / 2.0) * (1.0 / next - 1.0 / zoom);
    const double panY = job.view->GetPanY() + (client.cy / 2.0) * (1.0 / next - 1.0 / zoom);
    job.view->SetZoomAndPan(next, panX, panY);
    for (auto _ : state)
        job.view->Frame();
    Report(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}

void BM_WholeFrameAfterPanStep(benchmark::State& state) {
    Job& job = CachedJob(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    job.view->OnFitTable();
    job.view->SetZoomAndPan(job.view->GetZoom(), job.view->GetPanX() + 50.0 / job.view->GetZoom(),
                            job.view->GetPanY());
    for (auto _ : state)
        job.view->Frame();
    Report(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}

void BM_EntityPass(benchmark::State& state) {
    Job& job = CachedJob(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    job.view->OnFitTable();
    for (auto _ : state)
        job.view->EntityPass();
    Report(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}

void BM_BareVertexArrayDraw(benchmark::State& state) {
    Job& job = CachedJob(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    job.view->OnFitTable();
    for (auto _ : state)
        job.view->BareDraw(job.vertices, job.colours);
    Report(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}

// A click pick at the client centre: one selection pass over the whole job with a 7 x 7 window.
void BM_ClickPick(benchmark::State& state) {
    Job& job = CachedJob(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    job.view->OnFitTable();
    const CSize client = job.view->GetClientSize();
    const CPoint centre(client.cx / 2, client.cy / 2);
    for (auto _ : state)
        job.view->PickAt(centre, centre);
    Report(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}

// A box dragged right and down over most of the client: the geometric inside test of every curve.
void BM_BoxSelect(benchmark::State& state) {
    Job& job = CachedJob(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    job.view->OnFitTable();
    const CSize client = job.view->GetClientSize();
    for (auto _ : state)
        job.view->PickAt(CPoint(10, 10), CPoint(client.cx - 10, client.cy - 10));
    Report(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}

// The two shapes of 1,000,000 segments, and 100,000 segments of each to show the cost per segment.
// Registered shape by shape, so each job is built once and every number of a shape comes from the
// same job.
void RegisterShapes() {
    const std::pair<const char*, void (*)(benchmark::State&)> benches[] = {
        {"BM_WholeFrameFitted", BM_WholeFrameFitted},
        {"BM_WholeFrameFittedOneByOne", BM_WholeFrameFittedOneByOne},
        {"BM_WholeFrameAfterWheelStep", BM_WholeFrameAfterWheelStep},
        {"BM_WholeFrameAfterPanStep", BM_WholeFrameAfterPanStep},
        {"BM_EntityPass", BM_EntityPass},
        {"BM_BareVertexArrayDraw", BM_BareVertexArrayDraw},
        {"BM_ClickPick", BM_ClickPick},
        {"BM_BoxSelect", BM_BoxSelect}};
    const int shapes[][2] = {{10000, 100}, {100000, 10}, {1000, 100}, {10000, 10}};
    for (const auto& shape : shapes)
        for (const auto& [name, function] : benches)
            benchmark::RegisterBenchmark(name, function)
                ->Args({shape[0], shape[1]})
                ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
    // A program folder of its own with the shipped parameter and language files.
    const fs::path home = fs::temp_directory_path() / ("ruviri-bench-view-" + std::to_string(::getpid()));
    fs::create_directories(home);
    for (const char* folder : {"KRVParameters", "Lang"})
        fs::copy(fs::path(RUVIRI_BIN_DIR) / folder, home / folder, fs::copy_options::recursive);
    ::setenv("RUVIRI_HOME", home.c_str(), 1);
    ruviri::InstallDefaultGLFormat();
    QApplication app(argc, argv);
    ruviri::InitApplicationProcess(app);
    CNewMotionCard& card = ruviri::InitMachineCard();
    {
        BenchView probe;
        probe.resize(64, 64);
        probe.show();
        if (!QTest::qWaitForWindowExposed(&probe))
            std::fprintf(stderr, "the view was not exposed\n");
        probe.makeCurrent();
        std::printf("GL_RENDERER: %s\nGL_VERSION: %s\n",
                    reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                    reinterpret_cast<const char*>(glGetString(GL_VERSION)));
        probe.doneCurrent();
    }
    RegisterShapes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    job.reset();
    // The card saves its parameters as it closes: while the program folder and the application
    // still exist, not from a static destructor after them.
    card.Close();
    fs::remove_all(home);
    return 0;
}

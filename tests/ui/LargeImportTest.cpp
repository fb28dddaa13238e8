// A large drawing's import in the program's main window: the window answers while it runs (the
// event loop is never held for more than 100 ms, a menu opens, the job's commands are greyed), the
// progress window names each step and its percentage moves, a cancel in each step leaves the job
// as it was, and an import run to its end keeps the job's undo steps.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "app/document/DocDisplayState.h"
#include "app/document/RuviRIDoc.h"
#include "base/LangFormat.h"
#include "base/Log.h"
#include "io/import/DrawingImport.h"
#include "io/import/ImportProgress.h"
#include "tests/support/LargeDrawing.h"
#include "tests/ui/OperatorRoadSupport.h"
#include "view/StatusPanes.h"

namespace {

using road_test::MainWindowShellFixture;
namespace fs = std::filesystem;

constexpr unsigned kSelectAllCommand = 32889;

// The curve of the vertices added, closed, on head 1 as an outer contour, ready to draw.
CCompoundCurve* ReadyOnHeadOne(CCompoundCurve* curve) {
    curve->TestClosed();
    curve->GetBoundingRect(true);
    curve->BuildDrawBuffers();
    curve->m_nLayer = 0;
    curve->m_bOuter = 1;
    curve->m_bReady = 1;
    return curve;
}

// A closed square on head 1, ready to draw: the job before the import.
CCompoundCurve* SquareJobCurve() {
    auto* curve = new CCompoundCurve;
    const double points[5][2] = {{3000, 3000}, {3100, 3000}, {3100, 3100}, {3000, 3100}, {3000, 3000}};
    for (const auto& p : points)
        curve->m_aVertices.Add(new CDot(p[0], p[1], 0));
    return ReadyOnHeadOne(curve);
}

// What a 5 ms timer of the event loop and a sampler of the progress saw during an import.
struct ImportWatch {
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longestBlock = 0;
    std::vector<int> phases;  // each phase as it came
    // The longest time the step and its percentage stood still while a step ran.
    qint64 longestStill = 0;
    int lastPhase = -1;
    int lastPercent = -1;
    qint64 stillSince = 0;
    std::string stillAt;    // the step and percentage that stood longest
    std::string blockedAt;  // the step and percentage at the end of the longest block
};

class LargeImport : public MainWindowShellFixture {
protected:
    void SetUp() override {
        MainWindowShellFixture::SetUp();
        m_folder = fs::temp_directory_path() / ("ruviri-large-import-" + std::to_string(::getpid()));
        fs::create_directories(m_folder);
    }
    void TearDown() override {
        MainWindowShellFixture::TearDown();
        std::error_code error;
        fs::remove_all(m_folder, error);
    }

    std::string Drawing(long entities) {
        const std::string path = (m_folder / ("drawing-" + std::to_string(entities) + ".dxf")).string();
        if (!fs::exists(path)) {
            EXPECT_TRUE(ruviri::test::WriteLargeDrawing(path, entities));
        }
        return path;
    }

    // Runs the events until the import ended (its reading refused or cancelled, or its conversion
    // done), with the watch's timer and sampler going; each sample also calls during().
    bool RunImport(const std::function<void()>& start, ImportWatch& watch,
                   const std::function<void()>& during = {}) {
        g_bLoadFinished = 0;
        watch.clock.start();
        QTimer tick;
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = watch.clock.elapsed();
            const int phase = static_cast<int>(CurrentImportPhase());
            const int percent = static_cast<int>(g_dProgress[0].m_dValue.load() * 100.0);
            // A block that ends after the import has ended is the first frame of the new job,
            // drawn once the import has handed its curves over, not the import's own work.
            if (phase != 0 && now - watch.lastTick > watch.longestBlock) {
                watch.longestBlock = now - watch.lastTick;
                watch.blockedAt = "step " + std::to_string(phase) + " at " + std::to_string(percent) + "%";
            }
            watch.lastTick = now;
            if (phase != 0 && (watch.phases.empty() || watch.phases.back() != phase))
                watch.phases.push_back(phase);
            if (phase != watch.lastPhase || percent != watch.lastPercent) {
                watch.lastPhase = phase;
                watch.lastPercent = percent;
                watch.stillSince = now;
            } else if (phase != 0 && now - watch.stillSince > watch.longestStill) {
                watch.longestStill = now - watch.stillSince;
                watch.stillAt = "step " + std::to_string(phase) + " at " + std::to_string(percent) + "%";
            }
            if (during)
                during();
        });
        watch.lastTick = 0;
        tick.start();
        QTimer::singleShot(0, start);
        // The import has begun once its first step shows.
        QElapsedTimer clock;
        clock.start();
        while (!IsImportRunning() && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        while (IsImportRunning() && clock.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        tick.stop();
        return !IsImportRunning();
    }

    QPushButton* CancelButton() { return View().m_dlgProgress.findChild<QPushButton*>("1489"); }

    fs::path m_folder;
};

// The 100,000 entities of the mix through File > Open: every step shows in its order with
// its name, its percentage never stands for a second, the event loop is never held for 100 ms,
// a menu opens and shows the job's commands greyed, and the drawing comes in whole.
TEST_F(LargeImport, HundredThousandEntitiesKeepTheWindowAnswering) {
    Start(1);
    const std::string path = Drawing(100000);
    m_chosen.push_back(path);
    bool menuOpened = false;
    qint64 menuOpening = 0;
    bool selectAllGreyed = false;
    bool cancelTextSeen = false;
    std::map<int, QString> names;
    QMenu* fileMenu = Frame().MainMenu()->actions().front()->menu();
    ASSERT_NE(fileMenu, nullptr);
    // The menu's first opening makes its window; that is the menu's cost, not the import's.
    fileMenu->popup(Frame().mapToGlobal(QPoint(10, 30)));
    QTest::qWait(100);
    fileMenu->close();
    QTest::qWait(50);
    // The zoom once the view has ended the import's busy state: the job is fitted by then, before
    // a frame builds a band's buffers for the zoom before the fit. The drawing's curves are of one
    // colour, so one band's buffers are one upload.
    const std::size_t uploads = View().PlainCurves().UploadCount();
    double zoomAtEnd = 0.0;
    QTimer endWatch;
    endWatch.setInterval(2);
    QObject::connect(&endWatch, &QTimer::timeout, [&] {
        if (zoomAtEnd == 0.0 && g_bLoadFinished != 0 && View().m_bBusy == 0)
            zoomAtEnd = View().GetZoom();
    });
    endWatch.start();
    ImportWatch watch;
    ASSERT_TRUE(RunImport([this] { Document().OnFileOpen(); }, watch,
                          [&] {
                              if (!IsImportRunning())
                                  return;
                              CDlgProgressBar& dialog = View().m_dlgProgress;
                              if (dialog.isVisible()) {
                                  if (auto* label = dialog.findChild<QLabel*>("phase");
                                      label != nullptr && !label->text().isEmpty())
                                      names[static_cast<int>(CurrentImportPhase())] = label->text();
                                  cancelTextSeen = cancelTextSeen || CancelButton()->text() == "Cancel";
                              }
                              if (!menuOpened && CurrentImportPhase() == ImportPhase::kConverting) {
                                  selectAllGreyed = !Frame().IsCommandAvailable(kSelectAllCommand);
                                  QElapsedTimer opening;
                                  opening.start();
                                  fileMenu->popup(Frame().mapToGlobal(QPoint(10, 30)));
                                  menuOpening = opening.elapsed();
                                  // The menu's own drawing is the test's work, not the import's.
                                  watch.lastTick = watch.clock.elapsed();
                                  menuOpened = true;
                                  QTimer::singleShot(200, fileMenu, [this, fileMenu, &watch] {
                                      ScreenShot("large_import_menu_open");
                                      fileMenu->close();
                                      // The test's own grab of the screen is not the import's.
                                      watch.lastTick = watch.clock.elapsed();
                                  });
                              }
                          }));
    QTest::qWait(200);
    EXPECT_EQ(watch.phases, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_LT(watch.longestStill, 1000) << "the percentage stood still in " << watch.stillAt;
    EXPECT_LT(watch.longestBlock, 100) << "the event loop was held in " << watch.blockedAt;
    EXPECT_TRUE(menuOpened);
    EXPECT_LT(menuOpening, 100) << "the menu took that long to open";
    EXPECT_TRUE(selectAllGreyed);
    EXPECT_TRUE(cancelTextSeen);
    EXPECT_EQ(names[1], "Reading the drawing (step 1 of 4)");
    EXPECT_EQ(names[2], "Making the curves (step 2 of 4)");
    EXPECT_TRUE(Frame().IsCommandAvailable(kSelectAllCommand)) << "the commands come back";
    EXPECT_EQ(Document().m_arrCurves.GetSize(), 100000);
    EXPECT_FALSE(View().m_dlgProgress.isVisible());
    QElapsedTimer drawing;
    drawing.start();
    while ((View().PlainCurves().Building() || View().PlainCurves().DrawnVertexCount() == 0) &&
           drawing.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(zoomAtEnd, View().GetZoom());
    EXPECT_EQ(View().PlainCurves().UploadCount() - uploads, 1u);
}

// The whole file as text; empty when there is none.
std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A cancel in each step leaves the job as it was: beside the job, its curves, selection, pages,
// layers, undo history, modified flag and title; for File > Open, the old job until the hand-over
// emptied it, and after that the empty job of a new one, named after no file. The progress window
// closes, a cancel in the steps that change the job is logged, and an import that is not cancelled
// brings its curves in.
TEST_F(LargeImport, CancelInEachStepLeavesTheJobAsItWas) {
    Start(1);
    const std::string path = Drawing(20000);
    Document().SetModifiedFlag(FALSE);
    Document().OnNewDocument();
    const QString newJobTitle = Frame().windowTitle();
    struct Case {
        const char* name;
        bool open;              // File > Open, else the import beside the job
        ImportPhase phase;      // kNone: no cancel
        bool segments = false;  // the drawing to be rebuilt from its segments
    };
    for (const Case& c :
         {Case{"open, reading", true, ImportPhase::kReading},
          Case{"open, converting", true, ImportPhase::kConverting},
          Case{"open, hand-over", true, ImportPhase::kHandOver},
          Case{"open, contours", true, ImportPhase::kContours},
          Case{"import, reading", false, ImportPhase::kReading},
          Case{"import, converting", false, ImportPhase::kConverting},
          Case{"import, hand-over", false, ImportPhase::kHandOver},
          Case{"import, contours", false, ImportPhase::kContours},
          // The rebuild works on the whole job: a cancel before it still gives the job back.
          Case{"import, contours, rebuilt from segments", false, ImportPhase::kContours, true},
          Case{"open, to its end", true, ImportPhase::kNone}}) {
        SCOPED_TRACE(c.name);
        ruviri::InitMachineCard().m_Para.m_bProcessSegments = c.segments ? 1 : 0;
        Document().SetModifiedFlag(FALSE);
        Document().OnNewDocument();
        CCompoundCurve* kept = SquareJobCurve();
        kept->m_iIndex = Document().AppendCurve(kept);
        Document().RebuildPages();
        Document().RebuildLayers();
        // A selected curve, an undo step and, beside the job, a changed job.
        EntityInfo info;
        info.offset = CVector2D(1, 1);
        Document().m_UndoStack.ExecuteCommand(new CMyObjCommand(&Document(), OBJ_MOVE, {kept}, {info}));
        kept->m_bSelected = 1;
        Document().m_arrSelKind.Add(ENTITY_COMPOUND_CURVE);
        Document().m_arrSelIndex.Add(0);
        Document().SetModifiedFlag(!c.open);
        const bool modified = Document().IsModified() != 0;
        const int undoSteps = Document().m_UndoStack.GetUndoCount();
        const std::size_t layers = Document().m_arrLayers.size();
        CCurveGroup* page = Document().m_arrPages.front();
        const QString title = Frame().windowTitle();
        const std::size_t logSize = FileText(ruviri::LogFilePath()).size();
        if (c.open)
            m_chosen.push_back(path);
        bool pressed = false;
        std::vector<int> offeredIn;
        const std::string shotTag = std::string("import_cancel_") + (c.open ? "open" : "import") + "_step" +
                                    std::to_string(static_cast<int>(c.phase)) +
                                    (c.segments ? "_segments" : "");
        ImportWatch watch;
        // The hand-over and the contours take moments at 20,000 curves, less than a tick of a
        // loaded machine: their looks at the cancel wait until the window has seen the step offer
        // its Cancel (and, in the step to cancel, until the press), as a larger drawing's steps
        // last until the operator sees them.
        std::atomic<bool> pressedSeen{false};
        std::atomic<int> offeredSteps{0};  // a bit for each step seen with Cancel enabled
        struct HookReset {
            ~HookReset() { SetImportCancelCheckHook({}); }
        } hookReset;
        if (c.phase != ImportPhase::kReading && c.phase != ImportPhase::kConverting) {
            SetImportCancelCheckHook([&pressedSeen, &offeredSteps, phase = c.phase] {
                if (QThread::currentThread() == QCoreApplication::instance()->thread())
                    return;
                const ImportPhase now = CurrentImportPhase();
                auto seen = [&] {
                    if (phase == ImportPhase::kNone)
                        return (offeredSteps.load() & (1 << static_cast<int>(now))) != 0;
                    return now != phase || pressedSeen.load();
                };
                QElapsedTimer waiting;
                waiting.start();
                while (!seen() && waiting.elapsed() < 10000)
                    QThread::msleep(1);
            });
        }
        ASSERT_TRUE(RunImport(
            [&] {
                if (c.open)
                    Document().OnFileOpen();
                else
                    Document().ImportDrawingFile(CString(path.c_str()), CString("drawing.dxf"));
            },
            watch,
            [&] {
                CDlgProgressBar& dialog = View().m_dlgProgress;
                if (!dialog.isVisible())
                    return;
                // The dialog's own tick, so that its button follows the step at once.
                const ImportPhase step = CurrentImportPhase();
                dialog.Tick();
                QPushButton* cancel = CancelButton();
                // (The window may still show for a moment once the import has ended.)
                if (step != ImportPhase::kNone && cancel->isEnabled() && CurrentImportPhase() == step &&
                    std::find(offeredIn.begin(), offeredIn.end(), static_cast<int>(step)) ==
                        offeredIn.end()) {
                    offeredIn.push_back(static_cast<int>(step));
                    offeredSteps |= 1 << static_cast<int>(step);
                }
                if (!pressed && c.phase != ImportPhase::kNone && CurrentImportPhase() == c.phase &&
                    cancel->isEnabled()) {
                    // The progress window as the operator sees it before the press, Cancel enabled
                    // while the curves go into the job.
                    if (c.phase == ImportPhase::kHandOver)
                        Shot(dialog, QString::fromStdString(shotTag + "_progress"));
                    QTest::mouseClick(cancel, Qt::LeftButton);
                    pressed = true;
                    pressedSeen = true;
                }
            }));
        SetImportCancelCheckHook({});
        QTest::qWait(100);
        EXPECT_EQ(pressed, c.phase != ImportPhase::kNone);
        EXPECT_FALSE(View().m_dlgProgress.isVisible());
        if (c.phase == ImportPhase::kNone) {
            // Each step offered the cancel.
            EXPECT_EQ(offeredIn, (std::vector<int>{1, 2, 3, 4}));
            EXPECT_EQ(Document().m_arrCurves.GetSize(), 20000);
            EXPECT_NE(Frame().windowTitle(), title);
            continue;
        }
        const std::string logged = FileText(ruviri::LogFilePath()).substr(logSize);
        const bool changing = c.phase == ImportPhase::kHandOver || c.phase == ImportPhase::kContours;
        if (c.open && changing && logged.find("Opening of drawing-20000 cancelled") != std::string::npos) {
            EXPECT_EQ(Document().m_arrCurves.GetSize(), 0);
            EXPECT_EQ(Frame().windowTitle(), newJobTitle);
            EXPECT_FALSE(Document().IsModified());
            EXPECT_EQ(Document().m_UndoStack.GetUndoCount(), 0);
        } else {
            // Beside the job, or an open cancelled before its hand-over emptied the job.
            EXPECT_FALSE(c.open && c.phase == ImportPhase::kContours) << "the job was emptied by then";
            ASSERT_EQ(Document().m_arrCurves.GetSize(), 1);
            EXPECT_EQ(Document().m_arrCurves[0], kept);
            EXPECT_EQ(Frame().windowTitle(), title);
            EXPECT_EQ(Document().IsModified() != 0, modified);
            EXPECT_EQ(Document().m_UndoStack.GetUndoCount(), undoSteps);
            EXPECT_EQ(kept->m_bSelected, 1);
            ASSERT_EQ(Document().m_arrSelIndex.GetSize(), 1);
            EXPECT_EQ(Document().m_arrSelIndex[0], 0);
            ASSERT_EQ(Document().m_arrPages.size(), 1u);
            EXPECT_EQ(Document().m_arrPages.front(), page);
            ASSERT_EQ(page->GetCount(), 1);
            EXPECT_EQ(page->GetAt(0), kept);
            EXPECT_EQ(Document().m_arrLayers.size(), layers);
            if (changing && !c.open) {
                EXPECT_NE(logged.find("Import of drawing-20000 cancelled"), std::string::npos) << logged;
            }
        }
        EXPECT_EQ(g_bCancelOperation, 0);
        // The status bar's progress does not stand at the step the import was cancelled in.
        EXPECT_TRUE(QTest::qWaitFor([&] { return StatusProgress(Frame().statusBar()) == 0; }, 3000))
            << StatusProgress(Frame().statusBar());
        // The job as it stands after a cancel in the steps that change it, fitted into the view.
        if (changing) {
            Document().OnFitAll();
            QTest::qWait(100);
            Shot(QString::fromStdString(shotTag + "_job"));
        }
        // A cancel while the drawing is read stops the reader, which gives back what it read.
        if (c.phase == ImportPhase::kReading) {
            EXPECT_EQ(g_bDwgExtracting, 0) << "the reader still runs after the cancel";
        }
        // The reader that was left to end on its own has ended before the next case.
        QElapsedTimer clock;
        clock.start();
        while (g_bDwgExtracting != 0 && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// The points of a curve, in order.
std::vector<std::pair<double, double>> PointsOf(const CCompoundCurve* curve) {
    std::vector<std::pair<double, double>> points;
    for (INT_PTR i = 0; i < curve->m_aVertices.GetSize(); ++i)
        points.emplace_back(curve->m_aVertices[i]->m_dX, curve->m_aVertices[i]->m_dY);
    return points;
}

// What an imported shape is to the operator, whatever its vertices: where it lies, how long it
// is, whether it is closed.
struct Shape {
    double minX, minY, maxX, maxY, length;
    int closed;
};

std::vector<Shape> ShapesOf(const std::vector<CCompoundCurve*>& curves) {
    std::vector<Shape> shapes;
    for (CCompoundCurve* curve : curves) {
        const CBox3D box = curve->GetBoundingRect(true);
        shapes.push_back(
            {box.m_dMinX, box.m_dMinY, box.m_dMaxX, box.m_dMaxY, curve->GetLength(), curve->m_bClosed});
    }
    std::sort(shapes.begin(), shapes.end(), [](const Shape& a, const Shape& b) {
        return std::tie(a.minX, a.minY, a.maxX, a.maxY) < std::tie(b.minX, b.minY, b.maxX, b.maxY);
    });
    return shapes;
}

// An import beside a job with undo steps, run to its end. As the drawing comes: the job's steps
// stay, and Ctrl+Z undoes them as before, one by one, leaving the drawing's curves where they came
// (the import is no step of its own). Rebuilt from its segments: the drawing's curves become
// curves of its straight segments, one per shape as drawn, after the job's curves, and the card's
// line-only chaining setting is given back; the rebuild works on the whole job, so the history
// goes and Ctrl+Z then changes nothing; the job's curves stay where the steps left them.
TEST_F(LargeImport, AnImportRunToItsEndKeepsTheJobAndItsUndoSteps) {
    Start(1);
    const std::string path = Drawing(8);
    MachineParameters& para = ruviri::InitMachineCard().m_Para;
    std::vector<Shape> asDrawn;
    for (const bool rebuilt : {false, true}) {
        SCOPED_TRACE(rebuilt ? "rebuilt from segments" : "as drawn");
        para.m_bProcessSegments = rebuilt ? 1 : 0;
        para.m_bCombineOnlyLine = 0;
        Document().SetModifiedFlag(FALSE);
        Document().OnNewDocument();
        CCompoundCurve* moved = SquareJobCurve();
        CCompoundCurve* deleted = SquareJobCurve();
        deleted->Move(200, 0, 0);
        moved->m_iIndex = Document().AppendCurve(moved);
        deleted->m_iIndex = Document().AppendCurve(deleted);
        Document().RebuildPages();
        Document().RebuildLayers();
        // Three steps: two moves of one square, the other square deleted.
        const auto atFirst = PointsOf(moved);
        for (const CVector2D& offset : {CVector2D(1, 1), CVector2D(2, 0)}) {
            EntityInfo info;
            info.offset = offset;
            Document().m_UndoStack.ExecuteCommand(new CMyObjCommand(&Document(), OBJ_MOVE, {moved}, {info}));
        }
        const auto afterMoves = PointsOf(moved);
        ASSERT_NE(afterMoves, atFirst);
        deleted->m_bSelected = 1;
        Document().m_arrSelKind.Add(ENTITY_COMPOUND_CURVE);
        Document().m_arrSelIndex.Add(1);
        Document().OnDeleteSelection();
        ASSERT_NE(deleted->m_bUsed, 0);
        ASSERT_EQ(Document().m_UndoStack.GetUndoCount(), 3);

        ImportWatch watch;
        ASSERT_TRUE(RunImport(
            [&] { Document().ImportDrawingFile(CString(path.c_str()), CString("drawing.dxf")); }, watch));
        QTest::qWait(100);
        ASSERT_GE(Document().m_arrCurves.GetSize(), 2);
        EXPECT_EQ(Document().m_arrCurves[0], moved);
        EXPECT_EQ(PointsOf(moved), afterMoves);
        std::vector<CCompoundCurve*> imported;
        for (INT_PTR i = 0; i < Document().m_arrCurves.GetSize(); ++i) {
            CCompoundCurve* curve = Document().m_arrCurves[i];
            EXPECT_EQ(curve->m_iIndex, i);
            if (curve != moved && curve != deleted)
                imported.push_back(curve);
        }
        const std::vector<Shape> shapes = ShapesOf(imported);
        ASSERT_EQ(shapes.size(), 8u) << "four rectangles, two circles and two lines";
        std::vector<std::vector<std::pair<double, double>>> importedPoints;
        for (CCompoundCurve* curve : imported)
            importedPoints.push_back(PointsOf(curve));
        if (!rebuilt) {
            asDrawn = shapes;
            EXPECT_EQ(Document().m_arrCurves.GetSize(), 10);
            EXPECT_EQ(Document().m_arrCurves[1], deleted);
            EXPECT_EQ(Document().m_UndoStack.GetUndoCount(), 3);
            Shot("import_end_undo_kept_before");
            // The delete, then the moves, undone by Ctrl+Z in the window.
            QTest::keyClick(Frame().windowHandle(), Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(deleted->m_bUsed, 0);
            EXPECT_EQ(PointsOf(moved), afterMoves);
            QTest::keyClick(Frame().windowHandle(), Qt::Key_Z, Qt::ControlModifier);
            QTest::keyClick(Frame().windowHandle(), Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(PointsOf(moved), atFirst);
            EXPECT_EQ(Document().m_UndoStack.GetUndoCount(), 0);
        } else {
            EXPECT_EQ(Document().m_UndoStack.GetUndoCount(), 0);
            EXPECT_EQ(para.m_bCombineOnlyLine, 0);
            // Every shape as drawn: the same place, length and closure.
            ASSERT_EQ(shapes.size(), asDrawn.size());
            for (std::size_t i = 0; i < shapes.size(); ++i) {
                SCOPED_TRACE(i);
                EXPECT_NEAR(shapes[i].minX, asDrawn[i].minX, 1e-6);
                EXPECT_NEAR(shapes[i].minY, asDrawn[i].minY, 1e-6);
                EXPECT_NEAR(shapes[i].maxX, asDrawn[i].maxX, 1e-6);
                EXPECT_NEAR(shapes[i].maxY, asDrawn[i].maxY, 1e-6);
                EXPECT_NEAR(shapes[i].length, asDrawn[i].length, 1e-6);
                EXPECT_EQ(shapes[i].closed, asDrawn[i].closed);
            }
            // The rebuilt curves come after the job's curves.
            // (The deleted square is looked for by its place only: the rebuild may have freed it.)
            int lastOfJob = 0;
            for (INT_PTR i = 0; i < Document().m_arrCurves.GetSize(); ++i)
                if (Document().m_arrCurves[i] == deleted)
                    lastOfJob = static_cast<int>(i);
            for (CCompoundCurve* curve : imported)
                EXPECT_GT(curve->m_iIndex, lastOfJob);
            QTest::keyClick(Frame().windowHandle(), Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(PointsOf(moved), afterMoves);
        }
        // The drawing's curves stay as they came.
        for (std::size_t i = 0; i < imported.size(); ++i)
            EXPECT_EQ(PointsOf(imported[i]), importedPoints[i]) << i;
        Document().OnFitAll();
        QTest::qWait(100);
        Shot(rebuilt ? "import_end_rebuilt_from_segments" : "import_end_undo_kept_after_undo");
    }
}

// The window's pixels as the screen holds them: no frame is drawn for the reading.
QImage ShownPixels(QWidget& widget) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(widget.window()->winId(), widget.mapTo(widget.window(), QPoint(0, 0)).x(),
                     widget.mapTo(widget.window(), QPoint(0, 0)).y(), widget.width(), widget.height())
        .toImage();
}

// The pixels of the head's colour.
int PixelsOf(const QImage& image, QRgb colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF) ? 1 : 0;
    return count;
}

// Ctrl+A on a job of a million vertices (the size whose batch builds over frames) is drawn with no
// further input: the selected curves show stippled within a second of the key, read from the screen
// without a frame asked for.
TEST_F(LargeImport, SelectAllOnAMillionVerticesIsDrawnWithNoFurtherInput) {
    Start(1);
    for (int k = 0; k < 4000; ++k) {
        auto* curve = new CCompoundCurve;
        const double x = 150.0 + (k % 80) * 22.0, y = 150.0 + (k / 80) * 22.0;
        for (int i = 0; i <= 260; ++i) {
            const double a = 2.0 * M_PI * (i % 260) / 260;
            curve->m_aVertices.Add(new CDot(x + 8.0 * std::cos(a), y + 8.0 * std::sin(a), 0));
        }
        // Each curve knows its place in the job, as every curve the program adds does: the
        // selection lists curves by it.
        curve->m_iIndex = Document().AppendCurve(ReadyOnHeadOne(curve));
    }
    Document().RebuildPages();
    View().OnFitTable();
    View().update();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !View().PlainCurves().Building() && View().PlainCurves().DrawnVertexCount() > 0; },
        20000));
    QTest::qWait(300);
    // The head's colour keeps red in its low byte.
    const auto head = static_cast<unsigned>(View().m_aCutterColor[0]);
    const QRgb colour = qRgb(head & 0xFF, head >> 8 & 0xFF, head >> 16 & 0xFF);
    const int solid = PixelsOf(ShownPixels(View()), colour);
    ASSERT_GT(solid, 10000) << "the job is drawn";
    QTest::keyClick(Frame().windowHandle(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_NE(Document().m_arrCurves[0]->m_bSelected, 0);
    int stippled = solid;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1000 && stippled * 4 > solid * 3) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        stippled = PixelsOf(ShownPixels(View()), colour);
    }
    ScreenShot("large_job_select_all_no_input");
    EXPECT_LT(stippled * 4, solid * 3) << "after " << clock.elapsed() << " ms the selection is not shown";
    // The size shown is the whole selection's box: 80 columns and 50 rows of 16 mm circles 22 mm
    // apart.
    const QString size =
        QString::fromUtf8(ruviri::FormatLangText(9799, 79 * 22.0 + 16.0, 49 * 22.0 + 16.0).GetString());
    EXPECT_TRUE(StatusPaneText(Frame().statusBar(), 2).endsWith(size))
        << StatusPaneText(Frame().statusBar(), 2).toStdString() << " / " << size.toStdString();
}

}  // namespace

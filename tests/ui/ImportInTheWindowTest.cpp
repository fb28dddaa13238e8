// A drawing of lines that run back over each other, opened through File > Open in the program's
// own window: the job holds what was drawn, out and back, and no cut that the drawing lacks.
#include <gtest/gtest.h>
#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/document/DocDisplayState.h"
#include "app/document/ImportState.h"
#include "app/document/RuviRIDoc.h"
#include "io/import/ImportProgress.h"
#include "platform/mfc/MessageBox.h"
#include "tests/platform/nestkernel/DxfTestFiles.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/OperatorRoadSupport.h"
#include "view/RuviRIView.h"

namespace {

using road_test::MainWindowShellFixture;
namespace fs = std::filesystem;

constexpr unsigned kFileOpen = 32779;

class ImportInTheWindow : public MainWindowShellFixture {
protected:
    void TriggerItem(unsigned command) {
        for (QAction* action : Frame().MainMenu()->findChildren<QAction*>())
            if (action->data().toUInt() == command && action->menu() == nullptr) {
                QMetaObject::invokeMethod(action->parent(), "aboutToShow");
                ASSERT_TRUE(action->isEnabled()) << command;
                action->trigger();
                return;
            }
        FAIL() << "no menu item " << command;
    }

    // A drawing of one closed rectangle, written into the program's folder.
    fs::path Rectangle(const std::string& name, double x, double y, double w, double h) {
        const std::string entities = dxftest::Line(x, y, x + w, y) + dxftest::Line(x + w, y, x + w, y + h) +
                                     dxftest::Line(x + w, y + h, x, y + h) + dxftest::Line(x, y + h, x, y);
        const fs::path path = ruviri::test::ProgramFolder() / name;
        ruviri::test::WriteFileBytes(path, dxftest::File(entities));
        return path;
    }

    // The longer side of the curve's box (the import may turn the drawing on the table).
    static double LongerSide(CCompoundCurve& curve) {
        const CBox3D box = curve.GetBoundingRect(true);
        return std::max(box.m_dMaxX - box.m_dMinX, box.m_dMaxY - box.m_dMinY);
    }

    struct Placement {
        double zoom;
        double panX;
        double panY;
    };
    Placement Now() { return {View().GetZoom(), View().GetPanX(), View().GetPanY()}; }
    // The view shows the whole job as its fit would: fitting it again would change nothing.
    bool Fitted() {
        const Placement shown = Now();
        Document().ZoomToDrawing();
        const Placement fit = Now();
        View().SetZoomAndPan(shown.zoom, shown.panX, shown.panY);
        auto near = [](double a, double b) { return std::abs(a - b) <= 1e-6 + 1e-9 * std::abs(b); };
        return near(shown.zoom, fit.zoom) && near(shown.panX, fit.panX) && near(shown.panY, fit.panY);
    }
};

TEST_F(ImportInTheWindow, LinesDrawnBackOverOthersOpenAsDrawn) {
    // A spike off a line, a line drawn there and back before a leg, and a square with a spike into
    // it: 200, 300 and 500 mm of lines, none longer than 100 mm.
    const std::vector<std::array<double, 4>> lines = {
        {0, 0, 100, 0},      {100, 0, 50, 0},      {50, 0, 50, 50},                         // spike
        {150, 0, 250, 0},    {250, 0, 150, 0},     {150, 0, 150, 100},                      // there and back
        {300, 0, 400, 0},    {400, 0, 400, 50},    {400, 50, 350, 50}, {350, 50, 400, 50},  // square ...
        {400, 50, 400, 100}, {400, 100, 300, 100}, {300, 100, 300, 0},  // ... with a spike
    };
    std::string entities;
    for (const auto& l : lines)
        entities += dxftest::Line(l[0], l[1], l[2], l[3]);
    const fs::path path = ruviri::test::ProgramFolder() / "spikes.dxf";
    ruviri::test::WriteFileBytes(path, dxftest::File(entities));

    Start(1);
    m_chosen = {path.string()};
    TriggerItem(kFileOpen);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return g_bDocOpIdle != 0 && Document().m_arrCurves.GetSize() > 0; }, 15000));
    QTest::qWait(300);

    double total = 0.0;
    double longest = 0.0;
    for (INT_PTR i = 0; i < Document().m_arrCurves.GetSize(); ++i) {
        const CCompoundCurve* curve = Document().m_arrCurves[i];
        for (INT_PTR v = 1; v < curve->m_aVertices.GetSize(); ++v) {
            const double length = curve->m_aVertices[v - 1]->DistanceTo(curve->m_aVertices[v]);
            total += length;
            longest = std::max(longest, length);
        }
    }
    EXPECT_NEAR(total, 1000.0, 0.01);
    EXPECT_LE(longest, 100.0 + 1e-6);
    const std::string shot = Shot("import_spike_lines_opened");
    EXPECT_TRUE(fs::exists(shot));
}

// Two drawings opened one after the other each end fitted to the view, also when the first
// one's end came while the next operation already ran (a queued file's import starts from the
// same notice): its fit waits for that operation instead of being dropped.
TEST_F(ImportInTheWindow, TwoOpensBackToBackBothEndFitted) {
    const fs::path small = Rectangle("small.dxf", 0, 0, 100, 100);
    const fs::path wide = Rectangle("wide.dxf", 1000, 1000, 2000, 50);
    Start(1);

    // The frame's fit of a replaced job: running while a fit waits for the job to be complete.
    auto* fit = Frame().findChild<QTimer*>("fitTimer");
    ASSERT_NE(fit, nullptr);
    bool ended = false;
    {
        const ImportEndSubscription endSeen([&](const ImportEnd&) { ended = true; });
        m_chosen = {small.string()};
        TriggerItem(kFileOpen);
        // The conversion ends with its notices still queued; another operation starts before they
        // come.
        Document().WaitForImportWorker();
        MarkDocOperationRunning();
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 10000)) << "the conversion's end never came";
    }
    ASSERT_EQ(Document().m_arrCurves.GetSize(), 1);
    EXPECT_FALSE(Fitted()) << "fitted while another operation ran";
    ASSERT_TRUE(fit->isActive()) << "the fit was dropped";
    // The waiting fit looks again and again while the other operation runs, and leaves the view.
    QSignalSpy looks(fit, &QTimer::timeout);
    ASSERT_TRUE(QTest::qWaitFor([&] { return looks.count() >= 3; }, 10000));
    EXPECT_FALSE(Fitted()) << "fitted while another operation ran";
    EXPECT_TRUE(fit->isActive()) << "the fit was dropped";
    MarkDocOperationIdle();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Fitted() && !fit->isActive(); }, 10000))
        << "the first drawing was never fitted";
    Shot("import_back_to_back_first_fitted");

    // The first drawing is not kept: the question to save it is answered no.
    Answer([](const std::string&) { return IDNO; });
    m_chosen = {wide.string()};
    TriggerItem(kFileOpen);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return g_bDocOpIdle != 0 && !IsImportRunning() && Document().m_arrCurves.GetSize() == 1 &&
                   LongerSide(*Document().m_arrCurves[0]) > 1999.0 && Fitted();
        },
        15000))
        << "the second drawing was never fitted (" << Document().m_arrCurves.GetSize() << " curves)";
    const std::string shot = Shot("import_back_to_back_second_fitted");
    EXPECT_TRUE(fs::exists(shot));
}

}  // namespace

// A drawing of lines that run back over each other, opened through File > Open in the program's
// own window: the job holds what was drawn, out and back, and no cut that the drawing lacks.
#include <gtest/gtest.h>
#include <QAction>
#include <QMenu>
#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/document/DocDisplayState.h"
#include "app/document/RuviRIDoc.h"
#include "tests/platform/nestkernel/DxfTestFiles.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/OperatorRoadSupport.h"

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
        QTest::qWaitFor([&] { return Document().m_arrCurves.GetSize() > 0 && g_bDocOpIdle != 0; }, 15000));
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

}  // namespace

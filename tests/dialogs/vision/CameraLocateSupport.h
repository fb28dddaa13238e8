#pragma once
// The pieces of the mark locating tests: a document with curve groups and G-code programs as the
// card sees it, mark curves, and a fixture whose card moves the simulated head camera.
#include <QApplication>
#include <QMetaObject>
#include <memory>
#include <thread>
#include <vector>

#include "dialogs/vision/camera/MarkLocating.h"
#include "geometry/curve/CompoundCurve.h"
#include "geometry/curve/CurveGroup.h"
#include "geometry/records/MachinePosition.h"
#include "geometry/records/PointSegment.h"
#include "machine/card/CardDocument.h"
#include "platform/win/Thread.h"
#include "tests/dialogs/vision/CameraDialogTestSupport.h"
#include "tests/machine/CardJobSupport.h"
#include "vision/camera/CameraPoseSource.h"

namespace locate_test {

using job_test::MakeCircle;
using job_test::MakeCurve;

constexpr int kMarkLayer = 3;

// The document's pages (curve groups, owning their curves here) and G-code programs.
class MarkDocument : public CCardDocument {
public:
    std::vector<std::unique_ptr<CCurveGroup>> groups;
    std::vector<std::unique_ptr<CCompoundCurve>> curves;
    struct Program {
        bool inUse = true;
        std::vector<std::unique_ptr<PointSegment>> blocks;
    };
    std::vector<Program> programs;
    // The job's mark positions and where the top camera located them on the sheet.
    std::vector<CPoint3D> markPoints, locatedMarks;
    int current = 0;
    bool hasGroup = true;

    CCurveGroup& Group(std::size_t index) {
        while (groups.size() <= index)
            groups.push_back(std::make_unique<CCurveGroup>());
        return *groups[index];
    }
    CCompoundCurve* Add(std::unique_ptr<CCompoundCurve> curve, std::size_t group = 0) {
        CCompoundCurve* raw = curve.get();
        Group(group).m_curves.Add(raw);
        curves.push_back(std::move(curve));
        return raw;
    }
    // A registration mark: a circle of radius 1.5 mm on the mark layer, on a page.
    CCompoundCurve* AddMark(double x, double y, int page = 1, std::size_t group = 0, double radius = 1.5) {
        auto curve = MakeCircle(x, y, radius, kMarkLayer);
        curve->m_iAuxB = page;
        curve->GetBoundingRect(true);
        return Add(std::move(curve), group);
    }

    int ConvertGCodePath() override { return 1; }
    CCurveGroup* GetCurrentCurveGroup() override {
        return hasGroup && !groups.empty() ? groups[static_cast<std::size_t>(current)].get() : nullptr;
    }
    std::vector<CCompoundCurve*> GetCurrentCurves() override { return {}; }
    int GetCurveTypeCount() override { return 0; }
    CString GetCurveTypeName(int) override { return {}; }
    void RecognizeInnerOuter(const std::vector<CCompoundCurve*>&, bool) override {}
    bool IsOuterContour(CCompoundCurve*) override { return true; }
    bool HasPendingPartRecords() override { return false; }
    std::vector<CCurveGroup*> GetCurveGroups() override {
        std::vector<CCurveGroup*> all;
        for (auto& g : groups)
            all.push_back(g.get());
        return all;
    }
    std::vector<std::vector<PointSegment*>> GetActiveGCodeBlocks() override {
        std::vector<std::vector<PointSegment*>> lists;
        for (auto& program : programs) {
            if (!program.inUse)
                continue;
            std::vector<PointSegment*> blocks;
            for (auto& block : program.blocks)
                blocks.push_back(block.get());
            lists.push_back(blocks);
        }
        return lists;
    }
    // The cutting run's jobs: the mark tests do not cut.
    int GetPageCount() override { return static_cast<int>(groups.size()); }
    int GetCurrentPageIndex() override { return groups.empty() ? -1 : current; }
    CCurveGroup* GetPageAt(int index) override {
        return index >= 0 && index < GetPageCount() ? groups[static_cast<std::size_t>(index)].get() : nullptr;
    }
    double GetPageLength(int) override { return 0.0; }
    bool ShowPage(int, int) override { return true; }
    bool IsCurveTypeEnabled(int) override { return true; }
    int GetPartCount() override { return 0; }
    bool GetPart(int, CardPart&) override { return false; }
    void ResetRunState() override {}
    std::vector<CPoint3D> GetMarkPoints() override { return markPoints; }
    std::vector<CPoint3D> GetLocatedMarks() override { return locatedMarks; }
};

// The camera window on a card that moves the simulated head camera, a mark document on the card,
// and a worker that runs the locating routines as the cutting run does.
class LocateFixture : public camera_test::CameraDialogFixture {
protected:
    void SetUp() override {
        CameraDialogFixture::SetUp();
        card.m_Para.m_dMaterialThickness = 0;
        card.m_Para.m_dbinThickness = 0;
        card.m_Para.m_dTableSizeX = 2500;
        card.m_Para.m_dTableSizeY = 1600;
        card.m_iCurrentPage = 1;
        card.m_pDoc = &doc;
        InstallCameraPoseSource(&card);
        g_dSheetRotationAngle = 0;
        g_bShowMarkTarget = false;
        uiThread = std::this_thread::get_id();
        ruviri::SetMessageBoxHandler([this](const char* text, UINT flags, UINT) {
            int answer = IDOK;
            {
                std::lock_guard<std::mutex> lock(boxMutex);
                boxes.push_back({text != nullptr ? text : "", flags});
                if (!answers.empty()) {
                    answer = answers.front();
                    answers.erase(answers.begin());
                }
            }
            ++boxCount;
            if (std::this_thread::get_id() != uiThread)
                ++boxesOffUiThread;
            return answer;
        });
    }
    void TearDown() override {
        ruviri::SetMessageBoxUiThreadInvoker(nullptr);
        card.m_pDoc = nullptr;
        InstallCameraPoseSource(nullptr);
        CameraDialogFixture::TearDown();
    }

    // Runs the routine on a worker thread while this thread handles the window's events; false
    // when it did not end in the wall-clock limit.
    bool RunOnWorker(const std::function<void()>& routine, int wallMs = 120000) {
        std::atomic<bool> ended{false};
        ruviri::win::Thread worker([&] {
            routine();
            ended = true;
        });
        const bool done = WaitFor([&] { return ended.load(); }, wallMs);
        if (!done) {
            g_bLocatingAbort = 1;
            dialog->m_bClosed = true;
        }
        worker.Join();
        return done;
    }
    std::vector<std::string> BoxTexts() {
        std::lock_guard<std::mutex> lock(boxMutex);
        std::vector<std::string> texts;
        for (const auto& box : boxes)
            texts.push_back(box.text);
        return texts;
    }
    static std::string Lang(int number) { return GetLangText(number).GetString(); }

    // The card's X and Y axes to a point (camera head, no offsets in these tests).
    void MoveCameraTo(double x, double y) { card.MoveToPoint(1, 3, 0, CPoint3D(x, y, 0), 2); }
    CDot MachinePosition() {
        card.UpdatePositions();
        return CDot(g_ptMachinePos.m_dX, g_ptMachinePos.m_dY, 0);
    }

    MarkDocument doc;
    std::mutex boxMutex;
    std::atomic<int> boxCount{0};
    std::atomic<int> boxesOffUiThread{0};
    std::thread::id uiThread;
};

}  // namespace locate_test

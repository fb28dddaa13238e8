#pragma once
// The camera window on the simulated head camera: a fresh program folder with a camera record,
// a virtual-time simulated card with a card object on it, the English language file, recorded
// message boxes, main window texts and job panel calls, and helpers that wait for frames.
//
// The test's thread takes part in virtual time (it grabs frames itself when it saves one), so
// it waits by sleeping on the card's clock, which lets the capture thread's frames come.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/document/MainWindowLink.h"
#include "base/LangTable.h"
#include "geometry/records/MachinePosition.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "platform/camsim/SimCamera.h"
#include "platform/camsim/Simulation.h"
#include "platform/gts/Gts.h"
#include "platform/gts/SimCard.h"
#include "platform/mfc/MessageBox.h"
#include "platform/win/TimeSource.h"
#include "tests/machine/DefaultMachineParameters.h"
#include "tests/vision/TestProgramFolder.h"
#include "vision/calibration/CameraData.h"
#include "vision/camera/CameraRunFlags.h"
#include "dialogs/vision/camera/DialogCamera.h"

namespace camera_test {

using ruviri::camsim::DeviceConfig;
using ruviri::camsim::Fault;
using ruviri::camsim::FaultRule;
using ruviri::camsim::MarkShape;
using ruviri::camsim::Scene;
using ruviri::camsim::Simulation;

// The head camera of these tests: 640 x 480 at 0.05 mm per pixel at working height 0.
constexpr double kMmPerPixel = 0.05;
constexpr double kPoseX = 100, kPoseY = 200;

struct RecordedMainWindow : IMainWindowLink {
    void RefreshLayerPanel() override {}
    void RefreshFileTree() override {}
    void RefreshGCodePanel() override {}
    void LayoutPanesForNewJob() override {}
    void PostText(const CString& text) override {
        std::lock_guard<std::mutex> lock(mutex);
        texts.emplace_back(text.GetString());
    }
    std::vector<std::string> Texts() {
        std::lock_guard<std::mutex> lock(mutex);
        return texts;
    }
    int Count(const std::string& text) {
        int n = 0;
        for (const std::string& t : Texts())
            n += t == text ? 1 : 0;
        return n;
    }
    std::mutex mutex;
    std::vector<std::string> texts;
};

struct RecordedJobPanel : ICameraJobPanel {
    void SetBarcodeText(const CString& text) override { barcodes.emplace_back(text.GetString()); }
    void Refresh() override { ++refreshes; }
    void OnNewBarcode() override {
        ++actions;
        if (onNewBarcode)
            onNewBarcode();
    }
    void StartCutCommand() override {
        ++starts;
        if (onStart)
            onStart();
    }
    std::function<void()> onNewBarcode, onStart;
    std::vector<std::string> barcodes;
    int refreshes = 0, actions = 0, starts = 0;
};

struct Box {
    std::string text;
    unsigned flags = 0;
};

inline DeviceConfig HeadCamera(DeviceConfig config = DeviceConfig::Colour()) {
    config.head.width = 640;
    config.head.height = 480;
    config.head.mmPerPixelAtZero = kMmPerPixel;
    config.noiseSigma = 0;
    return config;
}

// White ground with one dark circle of 3 mm (radius 30 px) at a table point, or none.
inline Scene MarkScene(std::vector<cv::Point2d> marks, double diameterMm = 3.0) {
    Scene scene;
    scene.tableColor = {230, 230, 230};
    for (const cv::Point2d& m : marks)
        scene.AddMark(MarkShape::Circle, m, diameterMm, {20, 20, 20});
    return scene;
}

class CameraDialogFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = m_home.Enter("camera_dialog_", {"KRVParameters"});
        ASSERT_TRUE(LoadLangFile(g_LangTable, RUVIRI_LANG_DIR "/ENGLISH.txt"));

        Simulation::Instance().Reset();
        ruviri::camsim::SetLogSink([](const std::string&) {});
        Simulation::Instance().SetFixedPose({kPoseX, kPoseY, 0});

        ruviri::SetMessageBoxHandler([this](const char* text, UINT flags, UINT) {
            boxes.push_back({text != nullptr ? text : "", flags});
            if (whileBoxOpen)
                whileBoxOpen();
            if (answers.empty())
                return IDOK;
            const int answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        });
        SetMainWindowLink(&mainWindow);
        SetCameraJobPanel(&jobPanel);

        GT_SetCardNo(0);
        GT_Open(0, 1);
        card.m_Para = DefaultMachineParameters();
        card.m_Para.m_iMachineType = 0;
        card.m_Para.m_bisSmallMachineNewCamera = 0;
        card.m_Para.m_bStartConfigurationSetRatio = 1;
        card.BuildProfileMap();
        card.ResetAxisState();
        card.RefreshWorkingTables();
        card.SetCurrentHead(0);
        card.EnableAxes(1);
        g_pMotionCard = &card;

        g_bGrabFrames = 0;
        g_bCaptureRun = 0;
        g_bLocatingAbort = 0;
        g_bTwoMarkMode = 0;
        g_bStopRequest = 0;
        for (auto& flag : g_iRunStatusFlags)
            flag = 0;

        record.SetDefaults();
        for (int shape = 0; shape < 3; ++shape) {
            record.m_dradiusForLocaitionPt[shape] = 30;
            record.m_iThreadsholdValue[shape] = 100;
        }
        record.matchDegree = 0.65;
        record.m_dExposureEdit = 3000;
        record.m_dGainEdit = 10;
        record.m_dFrameRateEdit = 30;
        WriteRecord();
    }

    void TearDown() override {
        dialog.reset();
        g_pCameraDlg = nullptr;
        SetCameraJobPanel(nullptr);
        SetMainWindowLink(nullptr);
        ruviri::SetMessageBoxHandler(nullptr);
        g_pMotionCard = nullptr;
        g_bTwoMarkMode = 0;
        Simulation::Instance().Reset();
        ruviri::camsim::SetLogSink(nullptr);
        m_home.Leave();
    }

    void WriteRecord() { record.Save(CameraParaFilePath()); }
    CameraData SavedRecord() const {
        CameraData saved;
        saved.Load(CameraParaFilePath());
        return saved;
    }

    // The window as the main view makes it: no parent, hidden, the program's one camera window.
    CDialogCamera& MakeDialog() {
        dialog = std::make_unique<CDialogCamera>(card);
        g_pCameraDlg = dialog.get();
        return *dialog;
    }

    // Handles the window's events and sleeps on the card's clock until the condition holds;
    // false after the wall-clock limit.
    static bool WaitFor(const std::function<bool()>& condition, int wallMs = 20000) {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > wallMs)
                return false;
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            Sleep(2);
        }
        QApplication::processEvents();
        return true;
    }
    // Lets the time go by on the card's clock while the window handles its events.
    static void Spend(int virtualMs) {
        const std::int64_t end = ruviri::win::NowMicroseconds() + virtualMs * 1000LL;
        while (ruviri::win::NowMicroseconds() < end) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            Sleep(2);
        }
        QApplication::processEvents();
    }
    // Lets the capture thread finish `count` more whole frames.
    bool WaitFrames(int count) {
        const int start = dialog->m_nFrameCount;
        return WaitFor([&] { return dialog->m_nFrameCount >= start + count + 1; });
    }
    // Pauses the capture thread after its current frame, so its images can be read.
    bool Pause() {
        g_bGrabFrames = 0;
        return WaitFor([&] { return dialog->m_bGrabBusy == 0; });
    }
    void Resume() {
        g_bGrabFrames = 1;
        dialog->WakeCapture();
    }
    // Preview, then frames until a mark is found.
    bool PreviewUntilFound() {
        dialog->OnPreview();
        return WaitFor([&] { return dialog->m_bMarkFound.load(); }) && WaitFrames(2);
    }

    std::vector<ruviri::camsim::FeatureRecord> Writes(const std::string& device) const {
        std::vector<ruviri::camsim::FeatureRecord> writes;
        for (const auto& f : Simulation::Instance().JournalCopy().features)
            if (f.write && f.device == device)
                writes.push_back(f);
        return writes;
    }

    vision_test::TestProgramFolder m_home;
    std::filesystem::path m_folder;
    // The card's clock is installed before this thread takes part in it, and removed after.
    ruviri::gts::SimCard sim;
    ruviri::win::ThreadRegistration registration;
    CNewMotionCard card;
    CameraData record;
    RecordedMainWindow mainWindow;
    RecordedJobPanel jobPanel;
    std::vector<Box> boxes;
    std::vector<int> answers;
    // Runs inside a message box, as its event loop would.
    std::function<void()> whileBoxOpen;
    std::unique_ptr<CDialogCamera> dialog;
};

}  // namespace camera_test

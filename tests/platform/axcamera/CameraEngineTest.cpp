/*
 * Drives the camera engine against a simulated top camera and checks the events it delivers, its
 * live view and the stills it writes. The engine queues its events, and they reach the recorder
 * only during Pump, so the tests act, pump and then read the recorded lines. Some calls go through
 * the engine's named methods and others through Invoke with a number and an argument list. The
 * simulation is one shared instance, so it is reset before and after each test.
 */
#include "platform/axcamera/CameraEngine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <opencv2/imgcodecs.hpp>

#include "platform/camsim/SimCamera.h"
#include "platform/camsim/Simulation.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace ruviri::camsim;
using ruviri::axcamera::CameraEngine;
using ruviri::axcamera::Variant;

// What the control's events delivered, in order.
struct Recorder {
    // The first number tells which handler ran: 1 for a property's value, 2 for one of its
    // choices, 3 for a named event.
    std::vector<std::string> lines;
    // The handlers keep a pointer to this recorder, so it must stay in place for as long as the
    // engine may call them.
    ruviri::axcamera::EventHandlers Handlers() {
        ruviri::axcamera::EventHandlers h;
        h.propertyValue = [this](int p, const std::string& v) {
            lines.push_back("1 " + std::to_string(p) + " " + v);
        };
        h.propertyChoice = [this](int p, const std::string& t, int code, bool settable) {
            lines.push_back("2 " + std::to_string(p) + " " + t + " " + std::to_string(code) +
                            (settable ? " yes" : " no"));
        };
        h.namedEvent = [this](const std::string& name, const Variant& value) {
            std::string v;
            // Only a bool is written out; with any other payload the line holds just the name, as
            // in "3 DownloadComplete".
            if (const bool* b = std::get_if<bool>(&value))
                v = *b ? " true" : " false";
            lines.push_back("3 " + name + v);
        };
        return h;
    }
};

class CameraEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Simulation::Instance().Reset();
        m_top = Simulation::Instance().AddTopCamera(DeviceConfig::TopCamera("Simulated top camera"));
        Scene scene;
        scene.AddSheet({1000, 600}, {800, 500});
        Simulation::Instance().SetScene(scene);
        engine.SetHandlers(recorder.Handlers());
    }
    void TearDown() override { Simulation::Instance().Reset(); }
    std::string Path(const std::string& name) const {
        return (ruviri::test::ProgramFolder() / name).string();
    }

    // Kept so that tests can inject faults into the camera behind the engine's back.
    std::shared_ptr<SimCamera> m_top;
    // Declared before the engine, so it is destroyed after it and the handlers never outlive their
    // target.
    Recorder recorder;
    CameraEngine engine;
};

TEST_F(CameraEngineTest, OpenAnnouncesTheFocusModeAndTheShutterChoices) {
    EXPECT_EQ(engine.CameraCount(), 1);
    EXPECT_EQ(engine.CameraName(0), "Simulated top camera");
    EXPECT_EQ(engine.CameraName(1), "");
    EXPECT_FALSE(engine.StartLiveView());  // closed
    EXPECT_FALSE(engine.OpenCamera(1));
    ASSERT_TRUE(engine.OpenCamera(0));
    EXPECT_TRUE(recorder.lines.empty());  // events wait for the pump
    // The focus mode comes first, the shutter choices start at index 1, and the shutter's current
    // value is last.
    EXPECT_EQ(engine.Pump(), 7);
    ASSERT_EQ(recorder.lines.size(), 7u);
    EXPECT_EQ(recorder.lines[0], "1 1028 Auto Focus");
    EXPECT_EQ(recorder.lines[1], "2 1030 1/30 1 yes");
    EXPECT_EQ(recorder.lines[6], "1 1030 1/125");
    EXPECT_TRUE(engine.AutoFocus());
    // Code 4 stands for 1/250, as the last line below shows. A code outside the choices and an
    // unknown property are both refused.
    EXPECT_TRUE(engine.SetProperty(1030, 4));
    EXPECT_FALSE(engine.SetProperty(1030, 99));
    EXPECT_FALSE(engine.SetProperty(1234, 1));
    engine.Pump();
    EXPECT_EQ(recorder.lines.back(), "1 1030 1/250");
}

TEST_F(CameraEngineTest, ManualFocusIsAnnouncedAndAutofocusRefused) {
    // Set before opening, because opening is what queues the announcement.
    engine.SetFocusMode(ruviri::axcamera::kManualFocus);
    ASSERT_TRUE(engine.OpenCamera(0));
    engine.Pump();
    EXPECT_EQ(recorder.lines[0], "1 1028 Manual Focus");
    EXPECT_FALSE(engine.AutoFocus());
}

TEST_F(CameraEngineTest, LiveViewAndStillDownload) {
    ASSERT_EQ(std::get<bool>(engine.Invoke(3, {0})), true);
    engine.Invoke(40, {1});
    engine.Invoke(29, {0});
    engine.Invoke(31, {0});
    engine.Invoke(36, {0, 1234});
    EXPECT_EQ(std::get<bool>(engine.Invoke(5, {})), true);
    // Takes effect while the live view runs: a quarter turn swaps width and height of the next
    // frame.
    engine.Invoke(28, {270});
    EXPECT_EQ(engine.ViewRotation(), 270);
    engine.Pump();
    EXPECT_EQ(recorder.lines.back(), "3 updateEvfOutput true");
    const cv::Mat live = engine.LiveViewFrame();
    EXPECT_EQ(live.size(), cv::Size(640, 960));  // 960 x 640 turned by 270
    EXPECT_TRUE(engine.StopLiveView());
    engine.Pump();
    EXPECT_EQ(recorder.lines.back(), "3 updateEvfOutput false");
    EXPECT_TRUE(engine.LiveViewFrame().empty());
    const std::string path = Path("42470211.jpg");
    EXPECT_EQ(std::get<bool>(engine.Invoke(7, {path})), true);
    EXPECT_NE(recorder.lines.back(), "3 DownloadComplete");  // only after the pump
    engine.Pump();
    EXPECT_EQ(recorder.lines.back(), "3 DownloadComplete");
    // Decoding the file shows that a whole picture of full size was written, not merely that the
    // event came.
    const cv::Mat still = cv::imread(path, cv::IMREAD_COLOR);
    EXPECT_EQ(still.size(), cv::Size(6000, 4000));
    EXPECT_EQ(engine.Invoke(99, {}).index(), 0u);  // unknown method
    EXPECT_EQ(engine.Invoke(7, {}).index(), 0u);   // missing argument
}

TEST_F(CameraEngineTest, DownloadFaultsAndBadPaths) {
    const std::string path = Path("still.jpg");
    EXPECT_FALSE(engine.TakePictureToFile(path));  // closed camera
    ASSERT_TRUE(engine.OpenCamera(0));
    engine.Pump();
    recorder.lines.clear();
    // An unusable path is reported by the call itself, so no event has to be awaited.
    EXPECT_FALSE(engine.TakePictureToFile(Path("missing/folder/still.jpg")));
    m_top->AddFault({Fault::StillFails});
    EXPECT_FALSE(engine.TakePictureToFile(path));
    m_top->ClearFaults();
    ASSERT_TRUE(engine.TakePictureToFile(path));
    engine.Pump();
    // The size of a good still is the yardstick for the truncated one, which then overwrites the
    // same file.
    const auto fullSize = std::filesystem::file_size(path);
    m_top->AddFault({Fault::StillTruncated});
    ASSERT_TRUE(engine.TakePictureToFile(path));
    engine.Pump();
    EXPECT_LT(std::filesystem::file_size(path), fullSize * 3 / 4);
    // A cut-off still is announced like a good one, so the event alone does not prove that the
    // file is whole.
    EXPECT_EQ(recorder.lines.back(), "3 DownloadComplete");
    m_top->ClearFaults();
    recorder.lines.clear();
    // The call succeeds but nothing ever follows, so a caller waiting for the event needs its own
    // time limit.
    m_top->AddFault({Fault::StillNeverCompletes});
    ASSERT_TRUE(engine.TakePictureToFile(path));
    EXPECT_EQ(engine.Pump(), 0);
    EXPECT_TRUE(recorder.lines.empty());
}

TEST_F(CameraEngineTest, NoTopCamera) {
    // SetUp has already added a camera; the switch hides it from the engine.
    Simulation::Instance().SetNoTopCamera(true);
    EXPECT_EQ(engine.CameraCount(), 0);
    EXPECT_FALSE(engine.OpenCamera(0));
}

}  // namespace

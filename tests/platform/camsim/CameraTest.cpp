/*
 * Checks the simulated cameras: where a table point appears in the picture, and how frame delivery
 * keeps step with a simulated clock. The first tests compare the camera models and a rendered mark
 * with positions worked out by hand. The later ones connect the camera to a simulated motion card,
 * whose journal supplies the head position for the time a frame is due. A frame handed to a
 * consumer holds the clock back until the consumer comes for the next one, or until a watchdog
 * lets go. Simulation, log sink and watchdog time are shared by all tests, so each test must put
 * them back.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <thread>

#include "platform/camsim/PixelFormat.h"
#include "platform/camsim/SimCamera.h"
#include "platform/camsim/Simulation.h"
#include "platform/gts/Gts.h"
#include "platform/gts/SimCard.h"
#include "platform/win/TimeSource.h"

namespace {

using namespace ruviri::camsim;

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override { Simulation::Instance().Reset(); }
    void TearDown() override {
        Simulation::Instance().Reset();
        SetLogSink(nullptr);
    }
};

// Grey-value centroid of dark print on white in a mono frame.
cv::Point2d DarkCentroid(const Frame& f) {
    // The matrix borrows the frame's memory without copying, and its constructor wants a pointer
    // that is not const; the pixels are only read. Rows must follow each other without padding.
    cv::Mat grey(f.height, f.width, CV_8UC1, const_cast<std::uint8_t*>(f.data.data()));
    cv::Mat dark;
    // Inverted, white weighs nothing and dark print weighs most. The frame must show some print,
    // otherwise the total weight m00 is 0 and there is no centroid.
    cv::subtract(cv::Scalar(255), grey, dark);
    const cv::Moments m = cv::moments(dark);
    return {m.m10 / m.m00, m.m01 / m.m00};
}

Scene MarkAt(cv::Point2d mark) {
    Scene scene;
    scene.tableColor = {255, 255, 255};
    scene.AddMark(MarkShape::Circle, mark, 1.0, {0, 0, 0});
    return scene;
}

TEST_F(CameraTest, MarkBesideTheHeadStandsWhereThePipelineTurnMakesItPictureRight) {
    // The mark is 2 mm to the right of the head in table X; at 0.05 mm per pixel that is the 40
    // pixels in the cases below.
    Simulation::Instance().SetScene(MarkAt({102, 200}));
    Simulation::Instance().SetFixedPose({100, 200, 0});
    struct Case {
        int mount;
        bool mirrored;
        cv::Point2d raw;      // offset from the centre in the raw frame
        cv::Point2d upright;  // after the pipeline's turn
    } cases[] = {
        {90, false, {0, 40}, {40, 0}},    // industrial head camera, quarter turn
        {180, false, {-40, 0}, {40, 0}},  // small machine camera, half turn
        {0, true, {-40, 0}, {-40, 0}},    // machine type 4 video device: both axes reversed, no turn
    };
    for (const Case& c : cases) {
        DeviceConfig config = DeviceConfig::Mono();
        // Noise would shift the centroid, which has to agree within 0.05 pixel.
        config.noiseSigma = 0;
        config.head.mountRotation = c.mount;
        config.head.mirroredCamera = c.mirrored;
        SimCamera camera(config);
        ASSERT_EQ(camera.Open(1), Status::Ok);
        ASSERT_EQ(camera.StartGrabbing(), Status::Ok);
        Frame frame;
        ASSERT_EQ(camera.Grab(1000, frame), Status::Ok);
        const cv::Point2d at = DarkCentroid(frame) - cv::Point2d(640, 512);
        // Asks the model for the same instant as the frame, so a wrong projection and a wrong
        // drawing fail separately.
        const cv::Point2d truth = camera.TableToPixel({102, 200}, frame.dueUs) - cv::Point2d(640, 512);
        EXPECT_NEAR(truth.x, c.raw.x, 1e-9);
        EXPECT_NEAR(truth.y, c.raw.y, 1e-9);
        EXPECT_NEAR(at.x, c.raw.x, 0.05) << c.mount;
        EXPECT_NEAR(at.y, c.raw.y, 0.05) << c.mount;
        // The turns the capture pipeline applies: a quarter turn takes (sx, sy) to (sy, -sx).
        cv::Point2d turned = at;
        // With mount 90 the raw (0, 40) becomes (40, 0); with 180 the raw (-40, 0) becomes (40,
        // 0). The mirrored camera gets no turn and stays at (-40, 0).
        if (c.mount == 90)
            turned = {at.y, -at.x};
        else if (c.mount == 180)
            turned = -at;
        EXPECT_NEAR(turned.x, c.upright.x, 0.05);
        EXPECT_NEAR(turned.y, c.upright.y, 0.05);
        camera.Close(1);
    }
}

TEST_F(CameraTest, PixelSizeFollowsTheWorkingHeight) {
    HeadCameraModel model;
    EXPECT_DOUBLE_EQ(model.MmPerPixel(0), 0.05);
    EXPECT_NEAR(model.MmPerPixel(100), 0.04, 1e-12);
    const auto view = model.View({0, 0, 100});
    const cv::Point2d a = view->ToPixel({0, 0}), b = view->ToPixel({4, 0});
    // At height 100 a pixel covers 0.04 mm, so 4 mm span 100 pixels; at height 0 it would be 80.
    EXPECT_NEAR(std::hypot(b.x - a.x, b.y - a.y), 100, 1e-9);
    const cv::Point2d back = view->ToTable(view->ToPixel({3, -7}));
    EXPECT_NEAR(back.x, 3, 1e-9);
    EXPECT_NEAR(back.y, -7, 1e-9);
}

TEST_F(CameraTest, TopCameraMapsBackAndForthWithDistortion) {
    TopCameraModel model;
    // Tilt and lens distortion make the mapping nonlinear, so the way back is put to a real test,
    // also near the table's corners.
    model.tiltXDeg = 3;
    model.k1 = -0.08;
    model.k2 = 0.01;
    const auto view = model.View({1920, 1080});
    for (cv::Point2d p : {cv::Point2d(1000, 600), cv::Point2d(100, 100), cv::Point2d(1900, 1100)}) {
        const cv::Point2d back = view->ToTable(view->ToPixel(p));
        EXPECT_NEAR(back.x, p.x, 1e-6);
        EXPECT_NEAR(back.y, p.y, 1e-6);
    }
    // Upright: table X to the right, Y upwards.
    EXPECT_GT(view->ToPixel({1100, 600}).x, view->ToPixel({1000, 600}).x);
    // Picture rows count downwards, so a larger table Y has to give a smaller pixel y.
    EXPECT_LT(view->ToPixel({1000, 700}).y, view->ToPixel({1000, 600}).y);
}

// The head's pose from the simulated card's journal: X on profile 1, Y on profile 2.
constexpr double kPulsesPerMm = 100;

// Adds a motion card and a running camera to the fixture; axis 1 is set up for moves, and the head
// position is read from the card.
class VirtualTimeTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        ASSERT_EQ(GT_SetCardNo(0), 0);
        ASSERT_EQ(GT_Open(0, 1), 0);
        // The pose source holds a plain pointer to the card. TearDown resets the simulation while
        // the card, a member, still exists.
        ruviri::gts::SimCard* card = &m_card;
        Simulation::Instance().SetPoseSource([card](std::int64_t t) {
            // The journal gives the position at any asked time, so a frame shows the head where it
            // was when due, not where it is when drawn.
            const ruviri::gts::Journal j = card->JournalCopy();
            return HeadPose{j.PositionAt(1, t) / kPulsesPerMm, j.PositionAt(2, t) / kPulsesPerMm, 0};
        });
        Simulation::Instance().SetScene(MarkAt({0, 0}));
        DeviceConfig config = DeviceConfig::Mono();
        config.head.width = 160;
        config.head.height = 128;
        m_camera = Simulation::Instance().AddDevice(config);
        ASSERT_EQ(m_camera->Open(1), Status::Ok);
        ASSERT_EQ(m_camera->StartGrabbing(), Status::Ok);
        ASSERT_EQ(GT_AxisOn(1), 0);
        ASSERT_EQ(GT_PrfTrap(1), 0);
        GtsTrapParameters trap;
        // Read, changed and written back, so fields not set here keep the card's values.
        ASSERT_EQ(GT_GetTrapPrm(1, &trap), 0);
        trap.acceleration = 1;
        trap.deceleration = 1;
        trap.startVelocity = 0;
        trap.smoothTime = 0;
        ASSERT_EQ(GT_SetTrapPrm(1, &trap), 0);
        ASSERT_EQ(GT_SetVel(1, 20), 0);
    }
    // The camera is closed and let go before the base class resets the simulation it belongs to.
    void TearDown() override {
        m_camera->Close(1);
        m_camera.reset();
        CameraTest::TearDown();
    }
    // Moves X by the pulses and polls until it rests; returns the end time.
    std::int64_t Move(long target) {
        // The target is an absolute position in pulses, not a distance; nothing moves before
        // GT_Update.
        EXPECT_EQ(GT_SetPos(1, target), 0);
        EXPECT_EQ(GT_Update(1), 0);
        long status = 0;
        // The bound keeps a move that never comes to rest from hanging the test.
        for (int guard = 0; guard < 10'000'000; ++guard) {
            GT_GetSts(1, &status);
            if (!(status & kGtsStatusMoving))
                break;
        }
        return m_card.Now();
    }

    // Built together with the fixture, so the card exists before SetUp makes its first GT call.
    ruviri::gts::SimCard m_card{[] {
        ruviri::gts::SimCardOptions o;
        o.journalCalls = false;
        return o;
    }()};
    std::shared_ptr<SimCamera> m_camera;
};

TEST_F(VirtualTimeTest, AfterAMoveAndAWaitTheConsumerHasProcessedAFreshFrame) {
    std::atomic<bool> stop{false};
    // -1 means that no frame has been processed yet; the loop before the moves waits for that to
    // change.
    std::atomic<std::int64_t> processedDue{-1};
    // A capture thread that does not take part in the virtual clock.
    std::thread consumer([&] {
        while (!stop) {
            Frame frame;
            // A grab that fails or times out goes back to the loop condition, so the thread
            // notices the stop flag.
            if (m_camera->Grab(200, frame) != Status::Ok)
                continue;
            volatile double sum = cv::sum(cv::Mat(frame.height, frame.width, CV_8U, frame.data.data()))[0];
            (void)sum;
            std::this_thread::sleep_for(std::chrono::microseconds(200));  // processing takes wall time
            // Stored after the processing and not after the grab, so the check below sees only
            // finished work.
            processedDue = frame.dueUs;
        }
    });
    // The capture thread runs before anyone relies on it, as the camera dialog's does.
    while (processedDue < 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    {
        // Enters this thread into the virtual clock for the block, so its Sleep is measured in
        // simulated time.
        ruviri::win::ThreadRegistration worker;
        long target = 0;
        for (int i = 0; i < 100; ++i) {
            // The targets alternate between 500 and 0 pulses, which is 5 mm out and back.
            target += (i % 2 ? -1 : 1) * 500;
            const std::int64_t moveEnd = Move(target);
            Sleep(100);
            // The processed frame must have been due after the head came to rest; an older one
            // would show it still moving.
            EXPECT_GT(processedDue.load(), moveEnd) << "repetition " << i << " now " << m_card.Now();
        }
    }
    // Set before grabbing ends, so a grab that returns because of that finds the loop over, and
    // join can finish.
    stop = true;
    m_camera->StopGrabbing();
    consumer.join();
    // The frames show the head where it was at their due time.
    const auto frames = Simulation::Instance().JournalCopy().FramesOf(m_camera->Name());
    // Makes sure the comparison of due times has frames to work on, more than one for each of the
    // 100 moves.
    ASSERT_GT(frames.size(), 100u);
    for (std::size_t i = 1; i < frames.size(); ++i)
        EXPECT_GT(frames[i].dueUs, frames[i - 1].dueUs);
}

TEST_F(VirtualTimeTest, AConsumerThatStopsConsumingIsReleasedByTheWatchdog) {
    // The watchdog time is shared by all cameras and outlives the test, so both ways out set it
    // back to 5000 ms.
    ClockHold::SetWatchdog(std::chrono::milliseconds(300));
    std::vector<std::string> lines;
    std::mutex linesMutex;
    SetLogSink([&](const std::string& line) {
        // The line may be logged by another thread than the one that reads the list at the end.
        std::lock_guard lock(linesMutex);
        lines.push_back(line);
    });
    std::atomic<bool> got{false};
    std::atomic<bool> tried{false};
    std::atomic<bool> finish{false};
    std::thread consumer([&] {
        Frame frame;
        // The result is stored before the tried flag, so whoever sees tried set can rely on got.
        got = m_camera->Grab(1000, frame) == Status::Ok;
        tried = true;
        while (!finish)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));  // stuck, never asks again
    });
    // A grab that fails ends the test instead of waiting for it for ever.
    while (!tried)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!got) {
        // The thread has to be joined before FAIL leaves the test, as destroying a joinable
        // std::thread ends the whole program.
        finish = true;
        consumer.join();
        ClockHold::SetWatchdog(std::chrono::milliseconds(5000));
        FAIL() << "the first grab failed";
    }
    const auto wallStart = std::chrono::steady_clock::now();
    const std::int64_t start = m_card.Now();
    {
        ruviri::win::ThreadRegistration worker;
        Sleep(100);
    }
    const auto waited = std::chrono::steady_clock::now() - wallStart;
    // The card's clock counts microseconds, so the 100 ms sleep must move it by at least 100000.
    EXPECT_GE(m_card.Now() - start, 100'000);
    // Shows that the clock really was held in wall time until the watchdog acted; 250 leaves some
    // margin below its 300 ms.
    EXPECT_GE(waited, std::chrono::milliseconds(250));
    finish = true;
    consumer.join();
    ClockHold::SetWatchdog(std::chrono::milliseconds(5000));
    std::lock_guard lock(linesMutex);
    // One release is enough for the whole sleep: the stuck consumer must not be waited for, or
    // logged, a second time.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("clock hold is released"), std::string::npos);
}

}  // namespace

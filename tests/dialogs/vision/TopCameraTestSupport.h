#pragma once
// The top-camera dialogs on the simulated top cameras: a fresh program folder with the English
// language file, recorded message boxes and a card object with the default parameters.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "base/LangTable.h"
#include "geometry/polyline/Polyline.h"
#include "machine/card/NewMotionCard.h"
#include "platform/camsim/Simulation.h"
#include "platform/halcon/Halcon.h"
#include "platform/mfc/MessageBox.h"
#include "tests/machine/DefaultMachineParameters.h"
#include "tests/vision/TestProgramFolder.h"
#include "vision/halcon/ShapeTemplate.h"

namespace vision_test {

// A printed 5 x 4 grid of crosses 100 mm apart from (800, 450).
inline ruviri::camsim::Scene CrossGrid() {
    ruviri::camsim::Scene scene;
    scene.tableColor = {235, 235, 235};
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 4; ++r)
            scene.AddMark(ruviri::camsim::MarkShape::Cross, {800.0 + 100 * c, 450.0 + 100 * r}, 40,
                          {20, 20, 20}, -1, false, 4);
    return scene;
}

// Stores the template "gridcross" cut from a camera picture: the square of 2 x half pixels
// around one cross and its two bars as cut lines through the cross's centre (picture rows).
inline void StoreCrossTemplate(const cv::Mat& frame, cv::Point2d centre, int half) {
    cv::Mat grey;
    cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
    const cv::Rect box(static_cast<int>(centre.x) - half, static_cast<int>(centre.y) - half, 2 * half,
                       2 * half);
    const cv::Point2d local = centre - cv::Point2d(box.x, box.y);
    CShapeTemplate maker;
    maker.SetImageFromMat(grey(box).clone());
    ruviri::halcon::HObject reduced;
    ruviri::halcon::gen_rectangle1(&maker.m_hoRegion, 8, 8, 2 * half - 8, 2 * half - 8);
    ruviri::halcon::ReduceDomain(maker.m_hoImage, maker.m_hoRegion, &reduced);
    ruviri::halcon::create_shape_model(reduced, "auto", -0.2, 0.4, "auto", "auto", "use_polarity", "auto",
                                       "auto", &maker.m_htModelID);
    auto line = [](cv::Point2d a, cv::Point2d b) {
        auto* curve = new CPolyline();
        curve->AddVertexXYZ(a.x, a.y, 0);
        curve->AddVertexXYZ(b.x, b.y, 0);
        return curve;
    };
    maker.m_vecCutCurves.push_back(line(local - cv::Point2d(60, 0), local + cv::Point2d(60, 0)));
    maker.m_vecCutCurves.push_back(line(local - cv::Point2d(0, 60), local + cv::Point2d(0, 60)));
    ASSERT_TRUE(maker.CreateTemplateFolder("gridcross"));
    maker.SetName("/data/gridcross/gridcross.shm");
    WriteHalconShapeModel(&maker);
    maker.SetName("/data/gridcross/gridcross.tif");
    WriteHalconRegion(&maker);
    maker.SetName("/data/gridcross/gridcross.jpg");
    WriteHalconImage(&maker);
    maker.SetName("/data/gridcross/gridcross.abc");
    WriteTemplateCurves(&maker);
}

class TopCameraFixture : public ::testing::Test {
public:
    // The program folder is <prefix><pid>_<test name>, with its parameter and files folders.
    void EnterTopCameraTest(const std::string& prefix) {
        m_folder = m_home.Enter(prefix, {"KRVParameters", "Files"});
        ASSERT_TRUE(LoadLangFile(g_LangTable, RUVIRI_LANG_DIR "/ENGLISH.txt"));
        ruviri::camsim::Simulation::Instance().Reset();
        ruviri::camsim::SetLogSink([](const std::string&) {});
        ruviri::SetMessageBoxHandler([this](const char* text, UINT, UINT) {
            boxes.emplace_back(text != nullptr ? text : "");
            return IDOK;
        });
        card.m_Para = DefaultMachineParameters();
        g_pMotionCard = &card;
    }
    void LeaveTopCameraTest() {
        ruviri::SetMessageBoxHandler(nullptr);
        g_pMotionCard = nullptr;
        ruviri::camsim::Simulation::Instance().Reset();
        ruviri::camsim::SetLogSink(nullptr);
        m_home.Leave();
    }

    // Handles the dialogs' events until the condition holds; false after the limit.
    static bool WaitFor(const std::function<bool()>& condition, int ms = 10000) {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > ms)
                return false;
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }
    // Handles the dialogs' events for the time given.
    static void Settle(int ms) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    bool Saw(const std::string& text) const {
        return std::find(boxes.begin(), boxes.end(), text) != boxes.end();
    }

    TestProgramFolder m_home;
    std::filesystem::path m_folder;
    CNewMotionCard card;
    std::vector<std::string> boxes;
};

}  // namespace vision_test

#pragma once
// The top-camera dialogs on the simulated top cameras: a fresh program folder with the English
// language file, recorded message boxes and a card object with the default parameters.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/LangTable.h"
#include "machine/NewMotionCard.h"
#include "platform/camsim/Simulation.h"
#include "platform/mfc/MessageBox.h"
#include "tests/machine/DefaultMachineParameters.h"
#include "tests/vision/TestProgramFolder.h"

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

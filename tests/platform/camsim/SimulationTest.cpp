/*
 * Checks how the camera simulation reads its configuration folder and what it then offers:
 * devices, top cameras, tool offsets and the current scene. All tests work on the one shared
 * Simulation instance, so the fixture resets it around each of them. A configuration is read line
 * by line: a bad line leaves a message and the load still succeeds, whereas a folder that is not
 * there makes it fail. Cuts are added to the current scene afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/camsim/SimCamera.h"
#include "platform/camsim/Simulation.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace ruviri::camsim;

class SimulationTest : public ::testing::Test {
protected:
    // The instance outlives a test, so devices, offsets or cuts left by an earlier one would show
    // up here. The reset in TearDown does the same for tests outside this fixture.
    void SetUp() override { Simulation::Instance().Reset(); }
    void TearDown() override { Simulation::Instance().Reset(); }
};

TEST_F(SimulationTest, TestsStartWithNoDevice) {
    EXPECT_TRUE(Simulation::Instance().Devices().empty());
    EXPECT_TRUE(Simulation::Instance().TopCameras().empty());
    EXPECT_EQ(Simulation::Instance().VideoDevice(0), nullptr);
}

TEST_F(SimulationTest, TheShippedConfigurationGivesTheBuiltInMachinesCameras) {
    std::vector<std::string> messages;
    ASSERT_TRUE(Simulation::Instance().LoadConfiguration(
        ruviri::test::FixturePath("../data/KRVParameters").string(), messages));
    EXPECT_TRUE(messages.empty()) << messages.front();
    ASSERT_EQ(Simulation::Instance().Devices().size(), 1u);
    EXPECT_EQ(Simulation::Instance().TopCameras().size(), 1u);
    // An assertion and not an expectation, because the next line dereferences the pointer.
    ASSERT_NE(Simulation::Instance().VideoDevice(0), nullptr);
    EXPECT_TRUE(Simulation::Instance().VideoDevice(0)->Config().head.mirroredCamera);
    EXPECT_GT(Simulation::Instance().CurrentScene()->items.size(), 10u);
    EXPECT_EQ(Simulation::Instance().ToolOffset(0), cv::Point2d(2.5, -1.5));
}

// A tool line places a head's simulated tool; a cut goes over the scene as a kerf line and the
// scene a renderer already holds stays as it was.
TEST_F(SimulationTest, ToolOffsetsAndCuts) {
    const auto folder = ruviri::test::ProgramFolder() / "simtools";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "CameraSimulation.txt") << "RUVIRI-CAMERAS 1\n"
                                                      "tool head=1 x=-3 y=4.25\n"
                                                      "tool x=1\n"
                                                      "tool head=7 x=1\n"
                                                      "tool head=abc x=1 y=1\n"
                                                      "tool head=2 x=1,5 y=0\n"
                                                      "tool head=3 y=2\n";
    std::vector<std::string> messages;
    EXPECT_TRUE(Simulation::Instance().LoadConfiguration(folder.string(), messages));
    ASSERT_EQ(messages.size(), 5u);
    EXPECT_NE(messages[0].find("line 3: tool needs head=0 to 4"), std::string::npos);
    EXPECT_NE(messages[2].find("line 5: tool needs head=0 to 4"), std::string::npos);
    EXPECT_NE(messages[3].find("line 6: tool needs the numbers"), std::string::npos)
        << "a comma is no decimal point";
    EXPECT_NE(messages[4].find("line 7: tool needs the numbers"), std::string::npos);
    EXPECT_EQ(Simulation::Instance().ToolOffset(2), cv::Point2d(0, 0));
    EXPECT_EQ(Simulation::Instance().ToolOffset(3), cv::Point2d(0, 0));
    EXPECT_EQ(Simulation::Instance().ToolOffset(1), cv::Point2d(-3, 4.25));
    EXPECT_EQ(Simulation::Instance().ToolOffset(0), cv::Point2d(0, 0));
    EXPECT_EQ(Simulation::Instance().ToolOffset(4), cv::Point2d(0, 0));

    // Held across both cuts to stand for a renderer that is still drawing. It must remain empty,
    // so AddCut may not change a scene that it has already handed out.
    const auto before = Simulation::Instance().CurrentScene();
    Simulation::Instance().AddCut({{0, 0}, {10, 0}, {10, 10}}, 0.3, false);
    Simulation::Instance().AddCut({{5, 5}}, 0.3, false);  // no line: nothing drawn
    const auto after = Simulation::Instance().CurrentScene();
    EXPECT_TRUE(before->items.empty());
    // The two calls leave one item, since a single point makes no line.
    ASSERT_EQ(after->items.size(), 1u);
    EXPECT_EQ(after->items[0].kind, ItemKind::Line);
    EXPECT_EQ(after->items[0].points.size(), 3u);
    EXPECT_DOUBLE_EQ(after->items[0].width, 0.3);
}

TEST_F(SimulationTest, BadConfigurationLinesAreReported) {
    const auto folder = ruviri::test::ProgramFolder() / "simconf";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "CameraSimulation.txt") << "RUVIRI-CAMERAS 1\n"
                                                      "device kind=thermal\n"
                                                      "video index=1 source=v4l2\n"
                                                      "gadget x=1\n"
                                                      "scene file=missing.txt\n";
    std::vector<std::string> messages;
    EXPECT_TRUE(Simulation::Instance().LoadConfiguration(folder.string(), messages));
    // Four entries but three messages: the video line is valid and has to take effect although its
    // neighbours are bad, which the VideoIsV4l2 check confirms.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_NE(messages[0].find("line 2: unknown device kind thermal"), std::string::npos);
    EXPECT_NE(messages[1].find("line 4: unknown entry gadget"), std::string::npos);
    EXPECT_NE(messages[2].find("cannot read the scene file"), std::string::npos);
    EXPECT_TRUE(Simulation::Instance().VideoIsV4l2(1));
    // Without this the three earlier messages would count towards the single one expected from the
    // missing folder.
    messages.clear();
    EXPECT_FALSE(Simulation::Instance().LoadConfiguration((folder / "nothing").string(), messages));
    EXPECT_EQ(messages.size(), 1u);
}

}  // namespace

// The display arrangement planned from the outputs an X server offers, carried out through a
// stand-in for the RandR calls that records them, and refused on the one-output virtual display.
#include "platform/x11/DisplayArrangement.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace ruviri::x11;

// Modes 1 (1920 x 1080), 2 (1280 x 800), 3 (1024 x 768), 4 (1280 x 720).
RandrScreen TwoOutputs() {
    RandrScreen screen;
    screen.modes = {{1, 1920, 1080}, {2, 1280, 800}, {3, 1024, 768}, {4, 1280, 720}};
    // The operator's monitor lit on CRTC 10, a projector connected but dark.
    screen.outputs = {{100, "eDP-1", true, 10, {2, 3}, 1, {10, 11}},
                      {101, "HDMI-1", true, 0, {1, 3, 4}, 1, {10, 11}},
                      {102, "DP-1", false, 0, {}, 0, {10, 11}}};
    screen.crtcs = {{10, 0, 0, 2, {100}}, {11, 0, 0, 0, {}}};
    screen.primaryOutput = 100;
    screen.width = 1280;
    screen.height = 800;
    screen.widthMm = 338;
    screen.heightMm = 211;
    screen.maxWidth = 8192;
    screen.maxHeight = 8192;
    return screen;
}

struct PlanCase {
    const char* what;
    DisplayTopology topology;
    std::vector<CrtcSetting> crtcs;
    int width, height;
};

TEST(DisplayArrangement, EachTopologyPlacesTheConnectedOutputs) {
    const PlanCase cases[] = {
        // Side by side: the monitor keeps its CRTC and mode, the projector takes the free CRTC.
        {"extend", DisplayTopology::Extend, {{11, 1280, 0, 1, {101}}}, 3200, 1080},
        // One picture at the largest size both show, 1024 x 768.
        {"clone", DisplayTopology::Clone, {{10, 0, 0, 3, {100}}, {11, 0, 0, 3, {101}}}, 1024, 768},
        // The outside display only: the monitor's CRTC goes to the projector.
        {"external", DisplayTopology::External, {{10, 0, 0, 1, {101}}}, 1920, 1080},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.what);
        Arrangement arrangement;
        std::string why;
        ASSERT_EQ(PlanArrangement(TwoOutputs(), c.topology, arrangement, why), ArrangeResult::Done) << why;
        EXPECT_EQ(arrangement.crtcs, c.crtcs);
        EXPECT_EQ(arrangement.width, c.width);
        EXPECT_EQ(arrangement.height, c.height);
        // The density the server reports is kept: 338 mm over 1280 pixels.
        EXPECT_NEAR(arrangement.widthMm, c.width * 338.0 / 1280.0, 1.0);
    }
}

TEST(DisplayArrangement, WhatCannotBeArrangedIsRefusedWithItsReason) {
    std::string why;
    Arrangement arrangement;

    RandrScreen one = TwoOutputs();
    one.outputs[1].connected = false;
    EXPECT_EQ(PlanArrangement(one, DisplayTopology::Clone, arrangement, why), ArrangeResult::OneOutput);
    EXPECT_NE(why.find("1 connected output"), std::string::npos) << why;

    RandrScreen noCommonSize = TwoOutputs();
    noCommonSize.outputs[1].modes = {1, 4};
    EXPECT_EQ(PlanArrangement(noCommonSize, DisplayTopology::Clone, arrangement, why),
              ArrangeResult::Refused);
    EXPECT_NE(why.find("no picture size in common"), std::string::npos) << why;

    RandrScreen oneCrtc = TwoOutputs();
    oneCrtc.crtcs.pop_back();
    oneCrtc.outputs[1].possibleCrtcs = {10};
    oneCrtc.outputs[0].possibleCrtcs = {10};
    EXPECT_EQ(PlanArrangement(oneCrtc, DisplayTopology::Extend, arrangement, why), ArrangeResult::Refused);

    RandrScreen small = TwoOutputs();
    small.maxWidth = 2048;
    EXPECT_EQ(PlanArrangement(small, DisplayTopology::Extend, arrangement, why), ArrangeResult::Refused);
    EXPECT_NE(why.find("3200 x 1080"), std::string::npos) << why;
}

// The RandR calls as a server would take them, recorded in order.
class FakeRandr : public RandrBackend {
public:
    explicit FakeRandr(RandrScreen screen) : m_screen(std::move(screen)) {}
    bool Read(RandrScreen& screen) override {
        screen = m_screen;
        return true;
    }
    bool SetCrtc(const CrtcSetting& setting) override {
        calls.push_back("crtc " + std::to_string(setting.crtc) + " mode " + std::to_string(setting.mode) +
                        " at " + std::to_string(setting.x) + "," + std::to_string(setting.y));
        return refuseCrtc != setting.crtc;
    }
    bool SetScreenSize(int width, int height, int, int) override {
        calls.push_back("size " + std::to_string(width) + "x" + std::to_string(height));
        return true;
    }
    std::vector<std::string> calls;
    std::uint32_t refuseCrtc = 0;

private:
    RandrScreen m_screen;
};

TEST(DisplayArrangement, TheButtonsArrangementsReachTheServerDarkFirstThenSizeThenOutputs) {
    struct Case {
        DisplayTopology topology;
        std::vector<std::string> calls;
    } cases[] = {
        {DisplayTopology::Clone,
         {"crtc 10 mode 0 at 0,0", "size 1024x768", "crtc 10 mode 3 at 0,0", "crtc 11 mode 3 at 0,0"}},
        {DisplayTopology::External, {"crtc 10 mode 0 at 0,0", "size 1920x1080", "crtc 10 mode 1 at 0,0"}},
        {DisplayTopology::Extend, {"size 3200x1080", "crtc 11 mode 1 at 1280,0"}},
    };
    for (const Case& c : cases) {
        FakeRandr server(TwoOutputs());
        std::string why;
        EXPECT_EQ(ApplyArrangement(server, c.topology, why), ArrangeResult::Done) << why;
        EXPECT_EQ(server.calls, c.calls);
    }
    FakeRandr refusing(TwoOutputs());
    refusing.refuseCrtc = 11;
    std::string why;
    EXPECT_EQ(ApplyArrangement(refusing, DisplayTopology::Extend, why), ArrangeResult::Failed);
    EXPECT_FALSE(why.empty());
}

TEST(DisplayArrangement, TheVirtualDisplayWithOneOutputIsRefusedAndWaylandTooWithoutTouchingIt) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        GTEST_SKIP() << "no X display (run under xvfb-run)";
    std::string why;
    const ArrangeResult result = SetDisplayTopology(DisplayTopology::Clone, why);
    // Xvfb offers one output (or, built without RandR, none to arrange).
    EXPECT_TRUE(result == ArrangeResult::OneOutput || result == ArrangeResult::NoServer) << why;
    EXPECT_FALSE(why.empty());

    ::setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    EXPECT_EQ(SetDisplayTopology(DisplayTopology::Extend, why), ArrangeResult::Wayland);
    ::unsetenv("WAYLAND_DISPLAY");
}

}  // namespace

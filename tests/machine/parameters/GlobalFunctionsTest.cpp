/*
 * Checks small helpers shared by the machine code: unit conversion, rounding, splitting, tagged
 * values, process lookup, root finding and the reset of global state. Several of them read or
 * change variables that live as long as the process, so a test that sets one has to put it back or
 * overwrite it. The display unit is restored by a fixture, and the window finder is removed at the
 * end of its own test. The rest are plain calls compared with tables of input and expected result.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "geometry/entities/Entity.h"
#include "machine/parameters/GlobalFunctions.h"

namespace {

// Restores the display unit after each test.
class DisplayUnit : public ::testing::Test {
protected:
    // Unit 0 leaves lengths as they are. TearDown also runs after a failed expectation, so inch
    // mode cannot leak into later tests.
    void TearDown() override { g_iDisplayUnit = 0; }
};

}  // namespace

TEST_F(DisplayUnit, InchModeConvertsWithTheStoredFactorAndTruncates) {
    g_iDisplayUnit = 1;
    EXPECT_DOUBLE_EQ(MmToUnit(1.0), 0.0393);  // 0.03937 truncated, not rounded
    EXPECT_DOUBLE_EQ(UnitToMm(1.0), 25.400000000102);
    // The cut goes toward zero: rounding down would give -0.0394.
    EXPECT_DOUBLE_EQ(MmToUnit(-1.0), -0.0393);
    // 63.500000000255 mm has to give 2.5 exactly. A product that fell a hair short would be cut to
    // 2.4999, so this guards the factor and the truncation together.
    EXPECT_DOUBLE_EQ(MmToUnit(25.400000000102 * 2.5), 2.5);
}

TEST_F(DisplayUnit, MillimetreModeLeavesValues) {
    // Just the value 1 switches to inches. Unknown units such as 2 and -1 behave like millimetres.
    for (int unit : {0, 2, -1}) {
        g_iDisplayUnit = unit;
        EXPECT_DOUBLE_EQ(MmToUnit(1.23456789), 1.23456789);
        EXPECT_DOUBLE_EQ(UnitToMm(1.23456789), 1.23456789);
    }
}

// This is not ordinary rounding: the fraction is dropped unless the value lies very close to the
// next integer away from zero. 2.98 gives 2 and 0.5 gives 0, while 7.991 gives 8 and -2.995 gives
// -3.
TEST(GlobalFunctions, RoundNearInteger) {
    const struct {
        double value;
        int expected;
    } cases[] = {
        {-0.995, -1}, {0.995, 1}, {0.5, 0},   {2.98, 2},  {2.995, 3},
        {-2.995, -3}, {0.0, 0},   {-7.0, -7}, {7.991, 8},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoundNearInteger(c.value), c.expected) << c.value;
    }
}

// A text with n separators gives n + 1 pieces, and empty ones count. "a,b,," has three commas and
// yields four pieces, and an empty text yields one empty piece.
TEST(GlobalFunctions, SplitString) {
    const struct {
        const char* text;
        std::vector<const char*> pieces;
    } cases[] = {
        {"a,b,,", {"a", "b", "", ""}},
        {"", {""}},
        {"no separators", {"no separators"}},
        {",x", {"", "x"}},
    };
    for (const auto& c : cases) {
        CStringArray out;
        // Left in the array on purpose: the size check fails if SplitString appends and does not
        // clear first.
        out.Add("stale");
        const int count = SplitString(c.text, ',', out);
        ASSERT_EQ(count, static_cast<int>(c.pieces.size())) << c.text;
        ASSERT_EQ(out.GetSize(), c.pieces.size());
        for (std::size_t i = 0; i < c.pieces.size(); ++i) {
            EXPECT_STREQ(out[i], c.pieces[i]) << c.text << " piece " << i;
        }
    }
}

TEST(GlobalFunctions, TaggedValues) {
    double speed = -1.0;
    EXPECT_TRUE(GetTaggedDouble("  m_dCuttingSpeed: 120.5 ", "m_dCuttingSpeed:", speed));
    EXPECT_DOUBLE_EQ(speed, 120.5);

    // A line without the tag returns false and must not touch the output, so a caller can set its
    // fallback value beforehand.
    double untouched = 7.0;
    EXPECT_FALSE(GetTaggedDouble("  m_dCuttingSpeed: 120.5 ", "m_dMaterialThick:", untouched));
    EXPECT_DOUBLE_EQ(untouched, 7.0);

    int count = 0;
    EXPECT_TRUE(GetTaggedInt("m_iCount:\t42\r", "m_iCount:", count));
    EXPECT_EQ(count, 42);

    CString name = "before";
    EXPECT_TRUE(GetTaggedText("  name: Flat tool  ", "name:", name));
    EXPECT_STREQ(name, "Flat tool");
    // Every occurrence of the tag goes.
    EXPECT_TRUE(GetTaggedText("x:1x:2", "x:", name));
    EXPECT_STREQ(name, "12");
    // An empty tag is no tag.
    EXPECT_FALSE(GetTaggedText("abc", "", name));
    EXPECT_STREQ(name, "12");
}

// Numbers out of range, or no number at all, read as the C library's conversions do without
// their undefined results: integers held at the int limits, reals as strtod gives them.
TEST(GlobalFunctions, TaggedNumbersOutOfRange) {
    struct Case {
        const char* line;
        int wanted;
    };
    const Case ints[] = {
        {"m_i: 99999999999", std::numeric_limits<int>::max()},
        {"m_i: -99999999999", std::numeric_limits<int>::min()},
        {"m_i: -2147483648", std::numeric_limits<int>::min()},
        {"m_i: 12abc", 12},
        {"m_i: abc", 0},
        {"m_i:", 0},
    };
    for (const Case& c : ints) {
        // -7 is not among the wanted results, so the cases that expect 0 prove that 0 was really
        // written. The return value tells that the tag was found, not that a number followed it.
        int value = -7;
        EXPECT_TRUE(GetTaggedInt(c.line, "m_i:", value)) << c.line;
        EXPECT_EQ(value, c.wanted) << c.line;
    }
    double real = 0.0;
    EXPECT_TRUE(GetTaggedDouble("m_d: 1e999", "m_d:", real));
    EXPECT_TRUE(std::isinf(real));
    EXPECT_TRUE(GetTaggedDouble("m_d: 12.5x", "m_d:", real));
    EXPECT_DOUBLE_EQ(real, 12.5);
    // The variable still holds 12.5 from the call before, so the 0.0 below must come from this
    // one.
    EXPECT_TRUE(GetTaggedDouble("m_d: x12.5", "m_d:", real));
    EXPECT_DOUBLE_EQ(real, 0.0);
}

TEST(GlobalFunctions, IsProcessRunningFindsThisProgramByItsExactName) {
    // The link names the running executable, so the test holds whatever the test program is
    // called.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").filename().string();
    const int pid = IsProcessRunning(self.c_str());
    EXPECT_NE(pid, 0);
    // The first match may be another copy of the test program running in parallel.
    const std::string found =
        std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe").filename();
    EXPECT_EQ(found, self);

    CString upper = self.c_str();
    upper.MakeUpper();
    EXPECT_EQ(IsProcessRunning(upper), 0);
    // One character short of the real name: a prefix must not match.
    EXPECT_EQ(IsProcessRunning(self.substr(0, self.size() - 1).c_str()), 0);
    EXPECT_EQ(IsProcessRunning("no-such-program-here.exe"), 0);
    EXPECT_EQ(IsProcessRunning(""), 0);
}

TEST(GlobalFunctions, FindWindowOfProcessAsksTheInstalledFinder) {
    // Expects that no finder is installed yet in this process; without one the answer is a null
    // handle.
    EXPECT_EQ(FindWindowOfProcess(getpid()), nullptr);
    // An invented handle that is compared but never dereferenced.
    HWND fake = reinterpret_cast<HWND>(0x1234);
    SetWindowOfProcessFinder([fake](int pid) { return pid == 77 ? fake : nullptr; });
    EXPECT_EQ(FindWindowOfProcess(77), fake);
    EXPECT_EQ(FindWindowOfProcess(78), nullptr);
    // The finder is global state, so it is removed here; the last check confirms that 77 is no
    // longer found.
    SetWindowOfProcessFinder(nullptr);
    EXPECT_EQ(FindWindowOfProcess(77), nullptr);
}

TEST(GlobalFunctions, FindRootByBisection) {
    const auto f = [](double x) { return x * x - 2.0; };
    EXPECT_NEAR(FindRootByBisection(f, 0.0, 2.0), std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(FindRootByBisection(f, 2.0, 0.0), std::sqrt(2.0), 1e-12);
    // Decreasing function: starts from b, where it is negative.
    EXPECT_NEAR(FindRootByBisection([](double x) { return 1.0 - x; }, 0.0, 3.0), 1.0, 1e-12);
    // Same sign at both ends.
    EXPECT_EQ(FindRootByBisection(f, 2.0, 3.0), 0.0);
}

TEST(GlobalFunctions, ResetJobGlobals) {
    // Each of the four starts at a value other than the one expected after the reset, so a
    // variable that the reset skips shows up.
    g_bShowSelection = 0;
    g_bImporting = 1;
    g_bArrayLayout = 1;
    g_dPickTolerance = 0.5;
    ResetJobGlobals();
    EXPECT_EQ(g_bShowSelection, 1);
    EXPECT_EQ(g_bImporting, 0);
    EXPECT_EQ(g_bArrayLayout, 0);
    EXPECT_DOUBLE_EQ(g_dPickTolerance, 6.0);
}

// The unit label rule every window shares: which label texts follow the unit setting.
#include <gtest/gtest.h>

#include <QLabel>
#include <QWidget>

#include "controls/UnitLabels.h"

namespace {

// One case: the text a label holds, whether the setting is inch, and the text it must show.
struct UnitCase {
    const char* text;
    bool inch;
    const char* shown;
};

// Only the exact texts change. A longer text such as "mm/s", a different case such as "Inch" and
// the empty text come back as they were.
constexpr UnitCase kUnitCases[] = {
    {"mminch", false, "mm"}, {"mminch", true, "inch"}, {"mm", true, "inch"},
    {"mm", false, "mm"},     {"inch", false, "mm"},    {"inch", true, "inch"},
    {"mm/s", true, "mm/s"},  {"Inch", false, "Inch"},  {"", true, ""},
};

TEST(UnitLabels, OnlyTheUnitTextsFollowTheSetting) {
    for (const UnitCase& c : kUnitCases) {
        EXPECT_EQ(UnitLabelText(QString::fromUtf8(c.text), c.inch).toStdString(), c.shown)
            << c.text << (c.inch ? " inch" : " mm");
    }
}

TEST(UnitLabels, AWindowsLabelsAreRewrittenBackAndForth) {
    QWidget window;
    auto* unit = new QLabel("mminch", &window);
    auto* other = new QLabel("speed", &window);
    UpdateUnitLabelsOf(window, true);
    EXPECT_EQ(unit->text(), "inch");
    // The label now holds "inch" and no longer "mminch", so the rule must also accept its own
    // earlier output.
    UpdateUnitLabelsOf(window, false);
    EXPECT_EQ(unit->text(), "mm");
    EXPECT_EQ(other->text(), "speed");
}

}  // namespace

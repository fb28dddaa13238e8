// Every number a settings window stores has a range, the one the parameter file's load holds it in:
// typed below, inside and above that range through the window's own edit and OK, a value outside is
// refused with a message naming the field and the range and the parameter file stays as it was,
// byte for byte; a value inside is stored.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/settings/DialogUserParameter.h"
#include "dialogs/settings/DlgCutterParameter.h"
#include "dialogs/settings/DlgMachineMechanicsSetting.h"
#include "dialogs/settings/DlgNewSystemParameter.h"
#include "machine/parameters/MachineParameterFields.h"
#include "tests/machine/DefaultMachineParameters.h"
#include "tests/dialogs/SettingsTestSupport.h"

namespace {

using settings_test::Type;

class FieldRangeDialog : public settings_test::SettingsFixture {};

struct Window {
    const char* name;
    std::function<std::unique_ptr<CSettingsDialog>(CNewMotionCard&)> open;
    std::function<void(CSettingsDialog&)> ok;
};

struct Row {
    int window;
    int edit;
    const char* member;
};

const Window kWindows[] = {
    {"user parameters",
     [](CNewMotionCard& card) {
         return std::make_unique<CDialogUserParameter>(nullptr, &card, [](unsigned) {});
     },
     [](CSettingsDialog& d) { d.OnOK(); }},
    {"cutter parameters",
     [](CNewMotionCard& card) { return std::make_unique<CDlgCutterParameter>(nullptr, &card); },
     [](CSettingsDialog& d) { static_cast<CDlgCutterParameter&>(d).OnSave(); }},
    {"system parameters",
     [](CNewMotionCard& card) { return std::make_unique<CDlgNewSystemParameter>(nullptr, nullptr, &card); },
     [](CSettingsDialog& d) { d.OnOK(); }},
    {"machine mechanics",
     [](CNewMotionCard& card) { return std::make_unique<CDlgMachineMechanicsSetting>(nullptr, &card); },
     [](CSettingsDialog& d) { d.OnOK(); }},
};

const Row kRows[] = {
    {0, CDialogUserParameter::kThicknessEdit, "m_dMaterialThickness"},
    {0, CDialogUserParameter::kFeedSpeedEdit, "m_dMaterialFeedVel"},
    {0, 1073, "m_dLargeAngle"},
    {0, 1731, "m_dHeightsetpforCrasingTool"},
    {0, 1263, "m_dPublicAcc"},
    {1, 1386, "m_dCuttingSpeedX"},
    {1, 1387, "m_dCutterUpSpeed"},
    {1, 1399, "m_dCutterUpHeight"},
    {1, 1409, "m_dAxisXYAirSpeed"},
    {1, 1393, "m_dCUttingAcc"},
    {2, CDlgNewSystemParameter::kMachiningSpeedEdit, "m_dMachiningSpeed"},
    {2, CDlgNewSystemParameter::kHomingSpeedEdit, "m_dHomingSpeed"},
    {2, CDlgNewSystemParameter::kTableSizeXEdit, "m_dTableSizeX"},
    {2, CDlgNewSystemParameter::kTableSizeYEdit, "m_dTableSizeY"},
    {2, CDlgNewSystemParameter::kMaxTravelEdit, "m_dAxisMaxTravel"},
    {3, 1393, "m_dMaxLen4DecArc"},
    {3, 1409, "m_dMinAcc4DecArc"},
};

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

bool NamesARange(const std::vector<std::string>& boxes) {
    for (const std::string& box : boxes)
        if (box.find("the value must be within") != std::string::npos)
            return true;
    return false;
}

}  // namespace

TEST_F(FieldRangeDialog, EveryWindowRefusesANumberOutsideItsFieldsRange) {
    for (const Row& row : kRows) {
        const Window& window = kWindows[row.window];
        const ruviri::FieldRange& range = MachineParameterRange(row.member);
        const double below = range.lowExcluded ? range.low : range.low - 1;
        const double inside = (range.low + range.high) / 2;
        const double above = range.high * 2 + 1;
        for (const double typed : {below, inside, above}) {
            SCOPED_TRACE(std::string(window.name) + " " + row.member + " = " + Number(typed));
            // The shipped values: every other field lies inside its range.
            card.m_Para = DefaultMachineParameters();
            ASSERT_TRUE(card.SaveParameters());
            const std::string before = FileBytes();
            boxes.clear();
            auto dialog = window.open(card);
            dialog->OnInitDialog();
            Type(*dialog, row.edit, QString::fromStdString(Number(typed)));
            window.ok(*dialog);
            if (range.Contains(typed)) {
                EXPECT_FALSE(NamesARange(boxes)) << ::testing::PrintToString(boxes);
                // Stored in the parameter set (some windows leave the file to their owner's save).
                ASSERT_TRUE(card.SaveParameters());
                EXPECT_TRUE(FileBytes() != before) << "not stored";
            } else {
                ASSERT_TRUE(NamesARange(boxes)) << ::testing::PrintToString(boxes);
                EXPECT_NE(boxes.back().find(range.Text()), std::string::npos) << boxes.back();
                EXPECT_TRUE(FileBytes() == before) << "the parameter file changed";
                EXPECT_NE(dialog->result(), QDialog::Accepted);
                // Nothing reached the parameter set either.
                ASSERT_TRUE(card.SaveParameters());
                EXPECT_TRUE(FileBytes() == before) << "the parameter set changed";
            }
        }
    }
}

TEST_F(FieldRangeDialog, ATravelWhoseMinimumLiesAboveItsMaximumIsRefused) {
    card.m_Para = DefaultMachineParameters();
    ASSERT_TRUE(card.SaveParameters());
    const std::string before = FileBytes();
    CDlgNewSystemParameter dialog(nullptr, nullptr, &card);
    dialog.OnInitDialog();
    Type(dialog, CDlgNewSystemParameter::kMinTravelEdit, "3000");
    Type(dialog, CDlgNewSystemParameter::kMaxTravelEdit, "2500");
    dialog.OnOK();
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find("3000"), std::string::npos) << boxes.back();
    EXPECT_NE(boxes.back().find("2500"), std::string::npos) << boxes.back();
    EXPECT_TRUE(FileBytes() == before) << "the parameter file changed";
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

// Every number a settings window stores has a range, the one the parameter file's load holds it in:
// typed below, inside and above that range through the window's own edit and OK, a value outside is
// refused with a message naming the field and the range and the parameter file stays as it was,
// byte for byte; a value inside is stored.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/settings/DialogUserParameter.h"
#include "dialogs/settings/DiglogToolClrSetting.h"
#include "dialogs/settings/Dlg4Test.h"
#include "dialogs/settings/DlgAHomeOffsetSetting.h"
#include "dialogs/settings/DlgBarcodeSetting.h"
#include "dialogs/settings/DlgCutterParameter.h"
#include "dialogs/settings/DlgDuiDaoWindow.h"
#include "dialogs/settings/DlgEngravingSetting.h"
#include "dialogs/settings/DlgExternalCalidShapeSetting.h"
#include "dialogs/settings/DlgFanAreas.h"
#include "dialogs/settings/DlgHuaxianSetting.h"
#include "dialogs/settings/DlgLargeCutMachineSetting.h"
#include "dialogs/settings/DlgLargeMachineSetting.h"
#include "dialogs/settings/DlgMachineMechanicsSetting.h"
#include "dialogs/settings/DlgNewSystemParameter.h"
#include "dialogs/settings/DlgRealDepthCompensate.h"
#include "dialogs/settings/DlgRollerMaterialPara.h"
#include "dialogs/settings/DlgRouterRPMSetting.h"
#include "dialogs/settings/DlgSmallMachineSetting.h"
#include "dialogs/settings/DlgTapePara.h"
#include "dialogs/settings/DlgToolSelection.h"
#include "machine/parameters/MachineParameterFields.h"
#include "tests/dialogs/SettingsTestSupport.h"
#include "tests/machine/DefaultMachineParameters.h"

namespace {

using settings_test::Type;

class FieldRangeDialog : public settings_test::SettingsFixture {};

// Whether a value inside its range was taken, for a window that does not keep it in the parameter
// set (its owner stores it, or it only moves the machine).
using Taken = std::function<bool(CSettingsDialog&, CNewMotionCard&, const std::vector<std::string>& boxes)>;

struct Window {
    const char* name;
    std::function<std::unique_ptr<CSettingsDialog>(CNewMotionCard&)> open;
    std::function<void(CSettingsDialog&)> ok;
    // Empty: the value is stored in the parameter set.
    Taken taken = {};
};

struct Row {
    int window;
    int edit;
    const char* member;
    // The range of a number that is no member of the parameter set; null: the member's range.
    const ruviri::FieldRange* range = nullptr;
    // A value inside the range that the rest of the window also takes (a table no larger than the
    // travel of its axis, a travel's maximum above its minimum); NaN: one from the range.
    double inside = std::nan("");
};

template <class Dialog>
std::function<std::unique_ptr<CSettingsDialog>(CNewMotionCard&)> Open() {
    return [](CNewMotionCard& card) { return std::make_unique<Dialog>(nullptr, &card); };
}

void PressOk(CSettingsDialog& d) {
    d.OnOK();
}

bool Accepted(CSettingsDialog& d, CNewMotionCard&, const std::vector<std::string>&) {
    return d.result() == QDialog::Accepted;
}

// A jog step is not stored: a step inside its range moves the machine (here a card that is not
// ready, so nothing moves) without a word.
bool NothingSaid(CSettingsDialog&, CNewMotionCard&, const std::vector<std::string>& boxes) {
    return boxes.empty();
}

constexpr ruviri::FieldRange kToolHeight = ruviri::kDepth;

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
    {"small machine", Open<CDlgSmallMachineSetting>(), PressOk},
    {"small machine special settings", Open<CDlgSmallMachineSpecialSetting>(), PressOk, Accepted},
    {"large cutting machine", Open<CDlgLargeCutMachineSetting>(), PressOk},
    {"large machine", Open<CDlgLargeMachineSetting>(), PressOk},
    {"router speed", Open<CDlgRouterRPMSetting>(), PressOk},
    {"engraving", Open<CDlgEngravingSetting>(), PressOk},
    {"scribing", Open<CDlgHuaxianSetting>(),
     [](CSettingsDialog& d) { static_cast<CDlgHuaxianSetting&>(d).OnStore(); }},
    {"tape", Open<CDlgTapePara>(), PressOk},
    {"roller material", [](CNewMotionCard&) { return std::make_unique<CDlgRollerMaterialPara>(nullptr); },
     PressOk, Accepted},
    {"fan areas", Open<CDlgFanAreas>(), [](CSettingsDialog& d) { static_cast<CDlgFanAreas&>(d).OnApply(); }},
    {"test cut", Open<CDlg4Test>(), PressOk},
    {"test cut correction", Open<CDlg4Test>(),
     [](CSettingsDialog& d) { static_cast<CDlg4Test&>(d).OnCorrection(); }, NothingSaid},
    {"barcode", Open<CDlgBarcodeSetting>(), PressOk},
    {"external calibration shape", Open<CDlgExternalCalidShapeSetting>(), PressOk},
    {"tool colours",
     [](CNewMotionCard& card) {
         auto dialog = std::make_unique<CDiglogToolClrSetting>(nullptr, &card);
         dialog->SetToolKind(0);
         return dialog;
     },
     PressOk},
    {"tool setting",
     [](CNewMotionCard& card) {
         for (int& homed : card.m_bAxisHomed)
             homed = 1;
         return std::make_unique<CDlgDuiDaoWindow>(0, 0, nullptr, &card);
     },
     [](CSettingsDialog& d) { static_cast<CDlgDuiDaoWindow&>(d).OnUp(); }, NothingSaid},
    {"home offset", Open<CDlgAHomeOffsetSetting>(),
     [](CSettingsDialog& d) { static_cast<CDlgAHomeOffsetSetting&>(d).OnTurnLeft(); }, NothingSaid},
    {"depth compensation", Open<CDlgRealDepthCompensate>(), PressOk,
     // A compensation inside its range is asked about before the head moves.
     [](CSettingsDialog&, CNewMotionCard&, const std::vector<std::string>& boxes) {
         return boxes.size() == 1 && boxes[0].find("确定要修改深度") != std::string::npos;
     }},
    {"tool selection",
     [](CNewMotionCard& card) {
         CCutterInfoList& list = card.m_arrCutterInfo[0];
         list.RemoveAll();
         CutterInfo entry;
         entry.m_dToolIndex = 0;
         entry.m_dToolHeight = 10.0;
         list.Add(entry);
         return std::make_unique<CDlgToolSelection>(&list, nullptr, &card);
     },
     [](CSettingsDialog& d) {
         auto& selection = static_cast<CDlgToolSelection&>(d);
         // The field is typed while the entry is edited: the edit starts after the typing here,
         // so the typed text is put back once the edit has shown the entry.
         const QString typed = settings_test::Shown(d, 1954);
         selection.OnToolEdit();
         Type(d, 1954, typed);
         selection.OnSavePicture();
     },
     [](CSettingsDialog& d, CNewMotionCard& card, const std::vector<std::string>&) {
         return QString::number(card.m_arrCutterInfo[0][0].m_dToolHeight) == settings_test::Shown(d, 1954);
     }},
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
    {2, CDlgNewSystemParameter::kTableSizeXEdit, "m_dTableSizeX", nullptr, 2000},
    {2, CDlgNewSystemParameter::kTableSizeYEdit, "m_dTableSizeY", nullptr, 1200},
    {2, CDlgNewSystemParameter::kMaxTravelEdit, "m_dAxisMaxTravel", nullptr, 3000},
    {3, 1393, "m_dMaxLen4DecArc"},
    {3, 1409, "m_dMinAcc4DecArc"},
    {4, 1383, "m_iSuckPaperDelayBefore"},
    {4, 1401, "m_iSuckBackTimes"},
    {4, 1388, "m_dSuckPaperFastVel"},
    {4, 1393, "m_dSunkPaperPos"},
    {4, 1394, "m_dPaperThickness"},
    {4, 2109, "m_dCutLineDistance"},
    {5, 1383, "m_dDistance4Feed"},
    {5, 1384, "m_iTableSpeed"},
    {5, 1385, "m_dFeedSpeed4Special"},
    {6, 1383, "m_dGap4XAxis"},
    {6, 1384, "m_iCutterTwoDelayTime"},
    {6, 1385, "m_dAngle4RationOneLarge"},
    {6, 1386, "m_dMinimalVel4Large"},
    {7, 1383, "m_dGap4XAxis"},
    {8, 1385, "m_dMaximalVol4Router"},
    {8, 1386, "m_iMaximalrpm4Router"},
    {9, 1383, "m_iDelayTime"},
    {9, 1384, "m_dFoucusHeight"},
    {9, 1385, "m_dLastDepthDis"},
    {10, CDlgHuaxianSetting::kEditYMax, "m_dHuaxianSize_ymax"},
    {10, CDlgHuaxianSetting::kEditOffsetX, "m_dHuaxianOffset_x"},
    {11, 1383, "m_dDownHeight_tape"},
    {11, 1389, "m_dDisAfterCutTape"},
    {12, 1383, "m_dRollerWidth"},
    {12, 1384, "m_dRollerFeedSpeed"},
    {13, 1383, "m_iFrontAreaNum"},
    {13, 1384, "m_iBackAreaNum"},
    {14, 1383, "m_test_line_length"},
    {14, 1384, "m_test_square_length"},
    {15, 1999, "m_deccentricDis_XX"},
    {16, 1385, "m_dFirstLocationPt_X"},
    {17, 1831, "m_dExternalCalidRadius"},
    // A depth below 0 or above the thickness is taken as 1 on OK: the inside value lies within both.
    {18, 1384, "m_color_depth1", nullptr, 0.25},
    {19, 1383, "step", &ruviri::kStep},
    {20, 1901, "step", &ruviri::kTurnAngle},
    {21, 1383, "compensation", &ruviri::kDepth},
    {22, 1954, "m_dToolHeight", &kToolHeight},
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
        const ruviri::FieldRange& range =
            row.range != nullptr ? *row.range : MachineParameterRange(row.member);
        const double below = range.lowExcluded ? range.low : range.low - 1;
        // A whole number off the middle, so that counts take it and a default of 0 differs.
        const double inside =
            std::isnan(row.inside) ? std::round(range.low + (range.high - range.low) * 0.375) : row.inside;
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
                if (window.taken) {
                    EXPECT_TRUE(window.taken(*dialog, card, boxes)) << ::testing::PrintToString(boxes);
                    continue;
                }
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

TEST_F(FieldRangeDialog, ATableLargerThanTheTravelOfItsAxisIsRefused) {
    // The shipped travels: X 0 to 2500 mm, Y 0 to 1600 mm.
    const struct {
        int edit;
        const char* size;        // typed, or null
        const char* maxTravelX;  // typed into the X axis's travel as well, or null
        bool refused;
        const char* named[2];  // the size and the travel in the message
        double fileSizeX = 0;  // the table's width in the file where it is not the shipped one
    } cases[] = {
        {CDlgNewSystemParameter::kTableSizeXEdit, "3000", nullptr, true, {"3000", "2500"}},
        {CDlgNewSystemParameter::kTableSizeYEdit, "1600.5", nullptr, true, {"1600.5", "1600"}},
        {CDlgNewSystemParameter::kTableSizeXEdit, "2500", nullptr, false, {}},
        // A travel widened in the same OK makes room for the larger table.
        {CDlgNewSystemParameter::kTableSizeXEdit, "3000", "3000", false, {}},
        // A file's table wider than its travel, left alone, does not stop the other fields; a
        // travel narrowed below it is refused.
        {CDlgNewSystemParameter::kTableSizeXEdit, nullptr, nullptr, false, {}, 3000},
        {CDlgNewSystemParameter::kTableSizeXEdit, nullptr, "2800", true, {"3000", "2800"}, 3000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.size != nullptr ? c.size : "as in the file") +
                     (c.maxTravelX != nullptr ? " with travel" : ""));
        card.m_Para = DefaultMachineParameters();
        if (c.fileSizeX > 0)
            card.m_Para.m_dTableSizeX = c.fileSizeX;
        ASSERT_TRUE(card.SaveParameters());
        const std::string before = FileBytes();
        boxes.clear();
        CDlgNewSystemParameter dialog(nullptr, nullptr, &card);
        dialog.OnInitDialog();
        if (c.size != nullptr)
            Type(dialog, c.edit, c.size);
        if (c.maxTravelX != nullptr)
            Type(dialog, CDlgNewSystemParameter::kMaxTravelEdit, c.maxTravelX);
        dialog.OnOK();
        if (!c.refused) {
            EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
        EXPECT_NE(boxes[0].find("larger than the travel"), std::string::npos) << boxes[0];
        for (const char* value : c.named)
            EXPECT_NE(boxes[0].find(value), std::string::npos) << value << " in " << boxes[0];
        EXPECT_TRUE(FileBytes() == before) << "the parameter file changed";
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
}

TEST_F(FieldRangeDialog, TheRouterSpeedWindowRefusesAMinimumAboveItsMaximum) {
    const struct {
        const char* typed[4];  // voltage min and max, speed min and max
        const char* named[2];  // the two values in the message; null: accepted
    } cases[] = {
        {{"8", "5", "1000", "20000"}, {"8", "5"}},
        {{"0", "10", "24000", "18000"}, {"24000", "18000"}},
        {{"5", "5", "18000", "18000"}, {nullptr, nullptr}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed[0]) + " " + c.typed[1] + " " + c.typed[2] + " " + c.typed[3]);
        card.m_Para = DefaultMachineParameters();
        ASSERT_TRUE(card.SaveParameters());
        const std::string before = FileBytes();
        boxes.clear();
        CDlgRouterRPMSetting dialog(nullptr, &card);
        dialog.OnInitDialog();
        const int edits[4] = {1383, 1385, 1384, 1386};
        for (int i = 0; i < 4; ++i)
            Type(dialog, edits[i], c.typed[i]);
        dialog.OnOK();
        if (c.named[0] == nullptr) {
            EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(card.m_Para.m_iMaximalrpm4Router, 18000);
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
        EXPECT_NE(boxes[0].find("lies above the maximum"), std::string::npos) << boxes[0];
        for (const char* value : c.named)
            EXPECT_NE(boxes[0].find(value), std::string::npos) << value << " in " << boxes[0];
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        ASSERT_TRUE(card.SaveParameters());
        EXPECT_TRUE(FileBytes() == before) << "the parameter set changed";
    }
}

// Every label and button of every dialog shows its whole text in both languages, and the English
// dialogs show no Chinese. A dialog joins
// the check by adding one line to Dialogs() below: how to construct it and open it modally.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTextDocument>
#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dialogs/AboutDlg.h"
#include "dialogs/DialogProjector.h"
#include "dialogs/DialogSealPartCostInfo.h"
#include "dialogs/DialogSealPartLib.h"
#include "dialogs/DlgExtendLength.h"
#include "dialogs/DlgSealAddBridgeInfo.h"
#include "dialogs/FileOptMsgbox.h"
#include "dialogs/settings/AllignPanel.h"
#include "dialogs/settings/DialogUserParameter.h"
#include "dialogs/settings/DiglogToolClrSetting.h"
#include "dialogs/settings/Dlg4Test.h"
#include "dialogs/settings/DlgAHomeOffsetSetting.h"
#include "dialogs/settings/DlgAreaOperation.h"
#include "dialogs/settings/DlgBarcodeSetting.h"
#include "dialogs/settings/DlgCodeTeeth.h"
#include "dialogs/settings/DlgCodeTeethSetting.h"
#include "dialogs/settings/DlgCurveNames.h"
#include "dialogs/settings/DlgCutterParameter.h"
#include "dialogs/settings/DlgDualbeamParameter.h"
#include "dialogs/settings/DlgDuiDaoWindow.h"
#include "dialogs/settings/DlgEngravingSetting.h"
#include "dialogs/settings/DlgExternalCalidShapeSetting.h"
#include "dialogs/settings/DlgFanAreas.h"
#include "dialogs/settings/DlgHeightMap.h"
#include "dialogs/settings/DlgHuaxianSetting.h"
#include "dialogs/settings/DlgLargeCutMachineSetting.h"
#include "dialogs/settings/DlgLargeMachineSetting.h"
#include "dialogs/settings/DlgMachineMechanicsSetting.h"
#include "dialogs/settings/DlgModifyPassword.h"
#include "dialogs/settings/DlgMoveHead4Duidao.h"
#include "dialogs/settings/DlgMultiAreaOperationRouter.h"
#include "dialogs/settings/DlgNewSystemParameter.h"
#include "dialogs/settings/DlgPulseStepCal.h"
#include "dialogs/settings/DlgRealDepthCompensate.h"
#include "dialogs/settings/DlgRollerMaterialPara.h"
#include "dialogs/settings/DlgRouterRPMSetting.h"
#include "dialogs/settings/DlgSMallPortTest.h"
#include "dialogs/settings/DlgSmallMachineSetting.h"
#include "dialogs/settings/DlgTapePara.h"
#include "dialogs/settings/DlgToolSelection.h"
#include "machine/card/NewMotionCard.h"
#include "machine/measure/HeightMap.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/support/TextFitCheck.h"
#include "view/RuviRIView.h"

using dialog_test::kLanguages;

namespace {

// One dialog under test: how to open it, and what it may show untranslated. The name goes into
// failure traces and, joined with the language name, into the picture file name, so it must be
// unique in the list; two cases with one name would overwrite each other's pictures. The opener
// has to return only after its dialog has closed, because the test reads the outcome right after
// the call. The template list defaults to empty, so most cases give just a name and an opener.
struct DialogCase {
    const char* name;
    // Constructs the dialog as its callers do and opens it modally.
    std::function<void()> open;
    // Template texts that the dialog shows in every language (it sets no language text there).
    std::vector<QString> templateTexts = {};
};

// Builds the list without constructing a single dialog: each entry holds a lambda that the test
// calls later. Language text is therefore looked up when a case is opened, under the language
// loaded at that moment, and not when the list is built. Each opener makes its own card, records
// and maps as locals, so no case inherits values another one changed in them.
std::vector<DialogCase> Dialogs() {
    return {
        {"about", [] { CAboutDlg().DoModal(); }},
        {"prompt",
         [] {
             CFileOptMsgbox dialog;
             // The prompt has to be in place before DoModal, which does not return until the box
             // is closed. Text 700 is fetched here, inside the lambda, so the English run and the
             // Chinese run each measure their own wording.
             dialog.SetPrompt(GetLangText(700));
             dialog.DoModal();
         }},
        {"password_prompt",
         [] {
             CFileOptMsgbox dialog;
             dialog.SetPasswordMode();
             dialog.DoModal();
         }},
        {"cutter_parameter",
         [] {
             // The card is declared before the dialog that receives its address, so it outlives
             // the dialog. The other cases that pass a card, record or map keep this order too.
             CNewMotionCard card;
             CDlgCutterParameter(nullptr, &card).DoModal();
         }},
        {"tool_selection",
         [] {
             CNewMotionCard card;
             CutterInfo entry;
             // The entry's tool index matches the list it is added to: index 7 goes into
             // m_arrCutterInfo[7], and the dialog below is given that same list. Change all three
             // together, or the dialog would be handed a list without this entry.
             entry.m_dToolIndex = 7;
             card.m_arrCutterInfo[7].Add(entry);
             CDlgToolSelection(&card.m_arrCutterInfo[7], nullptr, &card).DoModal();
         }},
        {"tool_colours",
         [] {
             CNewMotionCard card;
             CDiglogToolClrSetting dialog(nullptr, &card);
             // The kind is chosen before DoModal, since nothing here can run between opening and
             // closing except the steps the test has queued.
             dialog.SetToolKind(0);
             dialog.DoModal();
         }},
        {"router_rpm",
         [] {
             CNewMotionCard card;
             CDlgRouterRPMSetting(nullptr, &card).DoModal();
         }},
        {"dual_beam",
         [] {
             CNewMotionCard card;
             CDlgDualbeamParameter(nullptr, &card).DoModal();
         }},
        {"tape_head",
         [] {
             CNewMotionCard card;
             CDlgTapePara(nullptr, &card).DoModal();
         }},
        {"seal_part_library",
         [] {
             CSealPartPara record;
             CDialogSealPartLib(&record).DoModal();
         }},
        {"seal_part_cost_details",
         [] {
             CSealPartPara record;
             CDialogSealPartCostInfo(&record).DoModal();
         }},
        {"seal_part_bridges",
         [] {
             // Modeless in the program; opened modally here only so the check finds it.
             CSealPartPara record;
             CDlgSealAddBridgeInfo dialog(&record, nullptr);
             dialog.exec();
         }},
        {"extend_length", [] { CDlgExtendLength().DoModal(); }},
        {"pulse_step",
         [] {
             CNewMotionCard card;
             CDlgPulseStepCal(CDlgPulseStepCal::kEncoderMode, nullptr, &card).DoModal();
         }},
        {"depth_compensation",
         [] {
             // The four texts listed after this opener are excused from the check for Chinese in
             // the English run. They are compared as whole strings, so a label that adds even one
             // character to a listed text is reported again.
             CNewMotionCard card;
             CDlgRealDepthCompensate(nullptr, &card).DoModal();
         },
         {"深度补偿", "实时深度补偿值", "确定修改", "退出"}},
        {"test_shape",
         [] {
             CNewMotionCard card;
             CDlgExternalCalidShapeSetting(nullptr, &card).DoModal();
         }},
        {"machine_mechanics",
         [] {
             CNewMotionCard card;
             CDlgMachineMechanicsSetting(nullptr, &card).DoModal();
         }},
        {"large_machine",
         [] {
             CNewMotionCard card;
             CDlgLargeMachineSetting(nullptr, &card).DoModal();
         }},
        {"large_cut_machine",
         [] {
             CNewMotionCard card;
             CDlgLargeCutMachineSetting(nullptr, &card).DoModal();
         }},
        {"roller_material", [] { CDlgRollerMaterialPara().DoModal(); }},
        {"vacuum_zones_24",
         [] {
             CNewMotionCard card;
             CDlgMultiAreaOperationRouter(nullptr, &card).DoModal();
         }},
        {"vacuum_zones_18",
         [] {
             CNewMotionCard card;
             CDlgMultiAreaOperationRouter1(nullptr, &card).DoModal();
         }},
        {"vacuum_zones_32",
         [] {
             CNewMotionCard card;
             CDlgMultiAreaOperationRouter2(nullptr, &card).DoModal();
         }},
        {"vacuum_zones_60",
         [] {
             CNewMotionCard card;
             CDlgMultiAreaOperationRouter3(nullptr, &card).DoModal();
         }},
        {"fan_areas",
         [] {
             CNewMotionCard card;
             // Both area counts are set on the card before the dialog is constructed, so it is
             // built for two front and two back areas and not for whatever counts a new card
             // starts with.
             card.m_Para.m_iFrontAreaNum = 2;
             card.m_Para.m_iBackAreaNum = 2;
             CDlgFanAreas(nullptr, &card).DoModal();
         }},
        {"paper_cutting_settings",
         [] {
             CNewMotionCard card;
             CDlgSmallMachineSetting(nullptr, &card).DoModal();
         },
         {"...", "Robot Arm Material Pickup"}},
        {"paper_cutting_special",
         [] {
             CNewMotionCard card;
             CDlgSmallMachineSpecialSetting(nullptr, &card).DoModal();
         }},
        {"engraving_settings",
         [] {
             CNewMotionCard card;
             CDlgEngravingSetting(nullptr, &card).DoModal();
         },
         {"..."}},
        {"small_port_test",
         [] {
             CNewMotionCard card;
             CDlgSMallPortTest(nullptr, &card).DoModal();
         }},
        {"tool_setting",
         [] {
             CNewMotionCard card;
             CDlgDuiDaoWindow(0, 0, nullptr, &card).DoModal();
         }},
        {"head_positioning",
         [] {
             CNewMotionCard card;
             CDlgMoveHead4Duidao(0, 0.0, 0.0, nullptr, &card).DoModal();
         }},
        {"a_home_offset",
         [] {
             CNewMotionCard card;
             CDlgAHomeOffsetSetting dialog(nullptr, &card);
             // The mode is set between construction and DoModal, so this case covers the dialog in
             // mode 4 only.
             dialog.SetMode(4);
             dialog.DoModal();
         }},
        {"test_cuts",
         [] {
             CNewMotionCard card;
             CDlg4Test(nullptr, &card).DoModal();
         }},
        {"height_map",
         [] {
             CNewMotionCard card;
             CHeightMap whole;
             CHeightMap local;
             // Both maps get their grids before the dialog receives their addresses, so it never
             // sees a map on which this step has not run.
             whole.BuildGridFromRecord();
             local.BuildGridFromRecord();
             CDlgHeightMap(nullptr, &card, &whole, &local).DoModal();
         }},
        {"modify_password", [] { CDlgModifyPassword().DoModal(); }},
        {"system_parameters",
         [] {
             CNewMotionCard card;
             CDlgNewSystemParameter(nullptr, nullptr, &card).DoModal();
         }},
        {"user_parameters",
         [] {
             CNewMotionCard card;
             CDialogUserParameter(nullptr, &card).DoModal();
         }},
        {"plot_link",
         [] {
             CNewMotionCard card;
             CDlgHuaxianSetting(nullptr, &card).DoModal();
         }},
        {"code_teeth_tool", [] { CDlgCodeTeeth(nullptr).DoModal(); }},
        {"code_teeth_shape", [] { CDlgCodeTeethSetting().DoModal(); }},
        {"area_division_bar", [] { CDlgAreaOperation(nullptr, nullptr).exec(); }},
        {"align_panel", [] { CAllignPanel(nullptr, nullptr).exec(); }},
        {"curve_names", [] { CDlgCurveNames(nullptr).exec(); }},
        {"barcode_settings",
         [] {
             CNewMotionCard card;
             CDlgBarcodeSetting(nullptr, &card).DoModal();
         }},
        {"projector",
         [] {
             CNewMotionCard card;
             CDialogProjector(nullptr, card).DoModal();
             // Runs after the projector dialog has closed and deletes the overlay windows still
             // held in the global array. The loop variable is a reference to the pointer, so the
             // null is written into the array itself; with a plain copy the array would keep the
             // address of a deleted window. Entries that are already null pass through harmlessly.
             // The case runs once per language, so the second run starts with an empty array.
             for (IViewOverlayWindow*& window : g_pRealtimeDisplay) {
                 delete window;
                 window = nullptr;
             }
         },
         {"#1", "#2", "1#", "2#"}},
    };
}

}  // namespace

// Goes through every case once per language. For each one it queues the checks, then opens the
// dialog; the checks run inside the dialog's own event loop and close it, which lets the opener
// return. Failures inside the checks are non-fatal, so one run reports the problems of all
// dialogs.
TEST(DialogTextFit, EveryLabelAndButtonShowsItsWholeTextInBothLanguages) {
    const std::set<QString> englishOnly = text_fit::EnglishOnlyTexts(kLanguages[0].file, kLanguages[1].file);
    // With an empty set the search for untranslated texts would have nothing to look for and would
    // pass for the wrong reason, so the test stops here.
    ASSERT_FALSE(englishOnly.empty());
    for (const auto& language : kLanguages) {
        SCOPED_TRACE(language.name);
        // The table is process-wide, so it must hold this language before any dialog of the pass
        // is constructed.
        dialog_test::LoadLanguage(language);
        for (const DialogCase& dialog : Dialogs()) {
            SCOPED_TRACE(dialog.name);
            // Starts false for each case and is set only by the queued steps. If no modal dialog
            // is active when they are due, the helper reports that and this stays false.
            bool opened = false;
            // Must come before dialog.open(), which blocks: queued afterwards, the steps would not
            // run while the dialog is up. Capturing by reference works because the steps run
            // during that call, while the locals of this iteration still exist.
            dialog_test::WhenOpen([&](QDialog& open) {
                opened = true;
                for (const text_fit::Clipped& c : text_fit::ClippedTexts(open)) {
                    ADD_FAILURE() << "control " << c.control << " cuts \"" << c.text << "\": it needs "
                                  << c.needed << " pixels and has " << c.available;
                }
                // Only the English pass consults the case's template texts. For
                // depth_compensation, a found "退出" is in its list and passes, while the same text
                // in a case without a list is reported.
                if (language.setting == 1)
                    for (const auto& [control, text] : text_fit::ChineseTexts(open))
                        if (std::find(dialog.templateTexts.begin(), dialog.templateTexts.end(), text) ==
                            dialog.templateTexts.end())
                            ADD_FAILURE() << control << " shows Chinese in English: " << text.toStdString();
                // The reverse check for the Chinese pass. Its exceptions come from the shared
                // kKeptInEveryLanguage, not from the case's own list.
                if (language.setting == 2)
                    for (const auto& [control, text] :
                         text_fit::UntranslatedTexts(open, englishOnly, text_fit::kKeptInEveryLanguage))
                        ADD_FAILURE() << control << " shows English in Chinese: " << text.toStdString();
                // Taken before the dialog is closed and also when checks have failed, so a
                // reported control can be looked up in the picture. The case "about" in the first
                // pass gives about_english.png.
                dialog_test::SaveScreenshot(open, std::string(dialog.name) + "_" + language.name);
                // Ends the modal loop. Without it the opener would never return and the test would
                // hang at this case.
                open.reject();
            });
            dialog.open();
            // Catches an opener that returned without its dialog being checked, which would
            // otherwise count as a pass.
            EXPECT_TRUE(opened);
        }
    }
    // The loop leaves the Chinese texts loaded; emptying the shared table keeps them from reaching
    // later tests in the same process.
    g_LangTable.Clear();
}

// Each settings dialog in both shipped languages: every caption and label it sets holds a text,
// the painted ones show the background colour at a static control, and a picture of each is
// left for a person to look at (build/tests/screenshots/settings_*.png).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <functional>
#include <memory>

#include "dialogs/settings/DiglogToolClrSetting.h"
#include "dialogs/settings/DlgCutterParameter.h"
#include "dialogs/settings/DlgDualbeamParameter.h"
#include "dialogs/settings/DlgRouterRPMSetting.h"
#include "dialogs/settings/DlgTapePara.h"
#include "dialogs/settings/DlgToolSelection.h"
#include "machine/card/NewMotionCard.h"
#include "tests/dialogs/DialogTestSupport.h"

namespace {

// Goes through a table of settings dialogs once per language, opens each modally on a newly filled
// card, checks its texts and background colour, saves a picture and closes it. The table holds
// functions that make the dialogs, not the dialogs themselves, because each has to be built after
// the language is loaded and the card is filled. The checks run in a callback handed to WhenOpen
// before DoModal, which blocks until that callback rejects the dialog.
struct Case {
    const char* name;
    bool painted;
    std::function<std::unique_ptr<CSettingsDialog>(CNewMotionCard&)> make;
};

// The dialogs are handed the address of the card, so the card has to outlive them; the test
// declares it before the dialog for that reason.
std::vector<Case> Cases() {
    return {
        {"cutter_parameter", true,
         [](CNewMotionCard& card) { return std::make_unique<CDlgCutterParameter>(nullptr, &card); }},
        {"tool_selection", true,
         [](CNewMotionCard& card) {
             // Works on list 7 of the card, the one the test fills with cutters.
             return std::make_unique<CDlgToolSelection>(&card.m_arrCutterInfo[7], nullptr, &card);
         }},
        {"tool_colours", true,
         [](CNewMotionCard& card) {
             auto dialog = std::make_unique<CDiglogToolClrSetting>(nullptr, &card);
             // The kind is chosen before the dialog opens, so it is already set when the dialog
             // starts up.
             dialog->SetToolKind(1);
             return dialog;
         }},
        {"router_rpm", false,
         [](CNewMotionCard& card) { return std::make_unique<CDlgRouterRPMSetting>(nullptr, &card); }},
        {"dual_beam", false,
         [](CNewMotionCard& card) { return std::make_unique<CDlgDualbeamParameter>(nullptr, &card); }},
        {"tape_head", false,
         [](CNewMotionCard& card) { return std::make_unique<CDlgTapePara>(nullptr, &card); }},
    };
}

TEST(SettingsScreenshots, EveryDialogInBothLanguages) {
    for (const auto& language : dialog_test::kLanguages) {
        SCOPED_TRACE(language.name);
        dialog_test::LoadLanguage(language);
        for (const Case& c : Cases()) {
            SCOPED_TRACE(c.name);
            CNewMotionCard card;
            // Three cutters named "cutter 1" to "cutter 3" with radii 3, 4 and 5, so that a dialog
            // listing them has more than one row to show.
            for (int i = 0; i < 3; ++i) {
                CutterInfo entry;
                entry.m_strName.Format("cutter %d", i + 1);
                entry.m_dToolIndex = 7;
                entry.m_dToolRadius = 3 + i;
                card.m_arrCutterInfo[7].Add(entry);
            }
            card.m_Para.m_iCurrentTool[0] = 1;
            card.m_Para.m_color_assign[1] = 0xFF8000;
            card.m_Para.m_dMaterialThickness = 3;
            std::unique_ptr<CSettingsDialog> dialog = c.make(card);
            bool opened = false;
            dialog_test::WhenOpen([&](QDialog& open) {
                opened = true;
                // Sized and painted before anything is checked, since visibility, positions and
                // the picture depend on it.
                open.adjustSize();
                QApplication::processEvents();
                EXPECT_FALSE(open.windowTitle().isEmpty());
                QLabel* staticControl = nullptr;
                for (QLabel* label : open.findChildren<QLabel*>()) {
                    // Labels named -1 are not held to having a text. The first visible label with
                    // another name also serves as the place for the colour check.
                    if (label->isVisible() && label->objectName() != "-1") {
                        EXPECT_FALSE(label->text().isEmpty()) << label->objectName().toStdString();
                        if (staticControl == nullptr) {
                            staticControl = label;
                        }
                    }
                }
                for (QAbstractButton* button : open.findChildren<QAbstractButton*>()) {
                    // toInt() gives 0 for a name that is not a number, which drops buttons without
                    // a control number, such as those Qt makes inside its own controls. Control
                    // 1980 and the buttons of the colour dialog are left out by name.
                    if (button->isVisible() && qobject_cast<CSettingsDialog*>(button->window()) != nullptr &&
                        button->objectName() != "1980" && button->objectName().toInt() != 0 &&
                        std::string(c.name) != "tool_colours") {
                        EXPECT_FALSE(button->text().isEmpty()) << button->objectName().toStdString();
                    }
                }
                for (QGroupBox* group : open.findChildren<QGroupBox*>()) {
                    EXPECT_FALSE(group->title().isEmpty()) << group->objectName().toStdString();
                }
                ASSERT_NE(staticControl, nullptr);
                const QImage picture = open.grab().toImage();
                // The label's top left corner, where its text is less likely to be hit than in the
                // middle. mapTo is needed because the label may sit inside another widget and the
                // picture is in window coordinates.
                const QPoint at = staticControl->mapTo(&open, QPoint(0, 0));
                // The dialogs that do not paint their background keep the system colours.
                EXPECT_EQ(picture.pixelColor(at) == QColor(239, 247, 253), c.painted)
                    << staticControl->objectName().toStdString();
                dialog_test::SaveScreenshot(open, std::string("settings_") + c.name + "_" + language.name);
                // Ends DoModal, so the loop can go on to the next dialog.
                open.reject();
            });
            dialog->DoModal();
            // Fails if the callback never ran, in which case none of the checks above would have
            // been made.
            EXPECT_TRUE(opened);
        }
    }
    // The language table is global and this test has no fixture to restore it, so it is emptied
    // here for the tests that follow.
    g_LangTable.Clear();
}

}  // namespace

// The program's window opener behind the document's window commands: the dual-beam, engraving and
// paper-cutting settings open on the asking document's card object (none without one), the client
// view is shown again as it was, and the password change of 33123 stores only the hash, asks for
// the password again and leaves the parameter file to the next save.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QWidget>
#include <string>

#include "app/document/MainWindowLink.h"
#include "app/document/RuviRIDoc.h"
#include "dialogs/WindowOpener.h"
#include "dialogs/settings/DlgDualbeamParameter.h"
#include "dialogs/settings/DlgEngravingSetting.h"
#include "dialogs/settings/DlgModifyPassword.h"
#include "dialogs/settings/DlgSmallMachineSetting.h"
#include "machine/parameters/SystemPassword.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/dialogs/SettingsTestSupport.h"
#include "tests/support/ProgramCardScope.h"

namespace {

using settings_test::Click;
using settings_test::Type;

class WindowCommandsOpener : public settings_test::SettingsFixture {
protected:
    CWindowOpener opener;
    // The process-wide card is another one: the windows must open on the card handed to them.
    ruviri::test::OtherProgramCard m_global;
};

TEST_F(WindowCommandsOpener, TheSettingsWindowsOpenOnTheCardObject) {
    using Window = IWindowOpener::Window;
    struct Case {
        const char* name;
        Window window;
        bool (CWindowOpener::*run)(CNewMotionCard*);
        const char* dialogClass;
    };
    const Case cases[] = {
        {"dual beam", Window::DualBeam, &CWindowOpener::RunDualBeamDialog, "CDlgDualbeamParameter"},
        {"engraving", Window::EngravingSettings, &CWindowOpener::RunEngravingSettings,
         "CDlgEngravingSetting"},
        {"paper cutting", Window::PaperCuttingSettings, &CWindowOpener::RunPaperCuttingSettings,
         "CDlgSmallMachineSetting"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The program has the window; a caller without a card object opens none.
        EXPECT_TRUE(opener.HasWindow(c.window));
        EXPECT_FALSE((opener.*c.run)(nullptr)) << "no card object, no window";
        std::string opened;
        dialog_test::WhenOpen([&opened](QDialog& dialog) {
            opened = dialog.metaObject()->className();
            dialog.reject();
        });
        EXPECT_FALSE((opener.*c.run)(&card)) << "cancelled";
        EXPECT_EQ(opened, c.dialogClass);
    }
}

TEST_F(WindowCommandsOpener, DualBeamOkStoresTheBeamsOnTheCard) {
    card.m_Para.m_iUsingCutter[0] = 0;
    card.m_Para.m_iUsingCutter[1] = 3;
    dialog_test::WhenOpen([](QDialog& dialog) {
        ASSERT_NE(qobject_cast<CDlgDualbeamParameter*>(&dialog), nullptr);
        auto* first = dialog.findChild<QAbstractButton*>(ControlName(1183));
        ASSERT_NE(first, nullptr);
        first->setChecked(true);
        Click(dialog, IDOK);
    });
    EXPECT_TRUE(opener.RunDualBeamDialog(&card));
    EXPECT_EQ(card.m_Para.m_iUsingCutter[0], 1);
    EXPECT_EQ(card.m_Para.m_iUsingCutter[1], 3);
}

TEST_F(WindowCommandsOpener, TheClientViewIsShownAgainAsItWas) {
    QWidget view;
    view.resize(120, 300);
    view.move(40, 10);
    opener.ShowNestClientView(&view);
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(view.size(), QSize(120, 300));
    QObject notAWindow;
    opener.ShowNestClientView(&notAWindow);
    opener.ShowNestClientView(nullptr);
}

TEST_F(WindowCommandsOpener, ThePasswordChangeLeavesTheFileToTheNextSave) {
    SetWindowOpener(&opener);
    card.m_Para.m_strSystemPassword = HashSystemPassword("Secret");
    ASSERT_TRUE(card.SaveParameters());
    const std::string saved = FileBytes();
    CRuviRIDoc doc;
    doc.SetCard(&card);
    doc.m_bPasswordGiven = true;
    int asked = 0;
    dialog_test::WhenOpen([&asked](QDialog& dialog) {
        ++asked;
        Type(dialog, CDlgModifyPassword::kOldEdit, "Secret");
        Type(dialog, CDlgModifyPassword::kNewEdit, "Fresh-7");
        Type(dialog, CDlgModifyPassword::kRepeatEdit, "Fresh-7");
        Click(dialog, IDOK);
    });
    EXPECT_TRUE(doc.OnCmdMsg(33123));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(SystemPasswordMatches(card.m_Para.m_strSystemPassword, "Fresh-7"));
    EXPECT_FALSE(doc.m_bPasswordGiven);
    EXPECT_EQ(FileBytes(), saved) << "written by the next save only";
    ASSERT_TRUE(card.SaveParameters());
    EXPECT_TRUE(SystemPasswordMatches(LoadedFromDisk().m_strSystemPassword, "Fresh-7"));
    SetWindowOpener(nullptr);
}

}  // namespace

// The milling tool windows over the program's main window, as the operator uses them: the tool
// magazine dialog, a station label double-clicked into the program's own tool picker, the tool
// library and the port settings opened from the magazine; a screen picture of each step.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>

#include "controls/EditX.h"
#include "controls/TreeCtrlEx.h"
#include "dialogs/tools/DlgMillToolLibrary.h"
#include "dialogs/tools/DlgSelectMillTool.h"
#include "dialogs/tools/MillToolWindows.h"
#include "tests/ui/OperatorRoadSupport.h"

namespace {

using MillToolWindowsInTheWindow = road_test::MainWindowShellFixture;

// Runs the steps on the next modal dialog once its own event loop runs.
void WhenModal(std::function<void(QDialog&)> steps) {
    QTimer::singleShot(200, [steps] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            ADD_FAILURE() << "no modal dialog is open";
            return;
        }
        steps(*dialog);
    });
}

void ClickButton(QDialog& dialog, int id) {
    auto* button = dialog.findChild<QAbstractButton*>(QString::number(id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

TEST_F(MillToolWindowsInTheWindow, TheMagazineWithItsPickerLibraryAndPorts) {
    CNewMotionCard& card = ruviri::InitMachineCard();
    card.ChangeMillToolLib([](MillToolLibParameters& set) {
        set.m_toolStationToolIndex[2] = 0;
        set.m_toolStationToolName[2] = "default";
    });
    Start(1);
    // The program's picker, as its start-up installs it.
    const MillToolPicker previous = GetMillToolPicker();
    ruviri::InstallMillToolPicker();
    bool walked = false;
    WhenModal([&](QDialog& magazine) {
        QTest::qWait(100);
        ScreenShot("mill_tool_magazine_in_window_en");
        // A double-click on station 1's label opens the picker; a tool is chosen there.
        WhenModal([&](QDialog& picker) {
            auto* tree = picker.findChild<CTreeCtrlEx*>(QString::number(CDlgSelectMillTool::kTree));
            ASSERT_NE(tree, nullptr);
            tree->SelectItem(tree->topLevelItem(1)->child(0));
            QTest::qWait(100);
            ScreenShot("mill_tool_picker_in_window_en");
            ClickButton(picker, IDOK);
        });
        auto* label = magazine.findChild<CEditX*>(QString::number(CDlgMillToolLibrary::kLabelEdits[0]));
        ASSERT_NE(label, nullptr);
        QTest::mouseDClick(label, Qt::LeftButton);
        EXPECT_FALSE(label->text().isEmpty());
        // The tool library and the port settings open from the magazine.
        WhenModal([&](QDialog& library) {
            ScreenShot("tool_library_in_window_en");
            library.reject();
        });
        ClickButton(magazine, 1504);
        WhenModal([&](QDialog& ports) {
            ScreenShot("tool_magazine_ports_in_window_en");
            ports.reject();
        });
        ClickButton(magazine, 1507);
        // Saved at once: the picked label is in the file.
        ClickButton(magazine, 1711);
        MillToolLibParameters saved;
        LoadMillToolLibPara(saved, MillToolLibParaPath().c_str());
        EXPECT_EQ(saved.m_toolStationToolIndex[0], 1);
        walked = true;
        ClickButton(magazine, IDOK);
    });
    RunMillToolLibraryDialog(&Frame(), &card);
    EXPECT_TRUE(walked);
    SetMillToolPicker(previous);
}

}  // namespace

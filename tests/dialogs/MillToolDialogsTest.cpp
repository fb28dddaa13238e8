// The milling tool windows as the operator uses them: the tool edit dialog, the tool library with
// its edit dialog answered on screen, the tool picker, the magazine port settings, and the tool
// magazine dialog on the simulated card in virtual time. Every change is read back from fresh
// loads of "MillToolInfo.lib" and "MillToolLib.ini".
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidgetItem>
#include <filesystem>
#include <functional>
#include <string>

#include "controls/ButtonST.h"
#include "controls/EditX.h"
#include "controls/TreeCtrlEx.h"
#include "dialogs/tools/DlgMillToolEdit.h"
#include "dialogs/tools/DlgMillToolIOSetting.h"
#include "dialogs/tools/DlgMillToolLibrary.h"
#include "dialogs/tools/DlgSelectMillTool.h"
#include "dialogs/tools/DlgToolLibrary.h"
#include "dialogs/tools/MillToolTree.h"
#include "dialogs/tools/MillToolWindows.h"
#include "machine/card/CardCalls.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/dialogs/SettingsTestSupport.h"
#include "tests/machine/CardMotionSupport.h"
#include "tests/machine/MachineTestSupport.h"

namespace {

namespace fs = std::filesystem;
using card_test::MotionFixture;
using card_test::Text;
using settings_test::Choose;
using settings_test::Click;
using settings_test::Item;
using settings_test::Shown;
using settings_test::Type;

std::string S(const QString& text) {
    return text.toStdString();
}

// Builds a record for the seed library and for dialog input. Only type, name, diameter and speed
// are set; other fields keep what the CMillToolInfo constructor gives them. Tool(1, "B6", 6.0) is
// a type-1 tool of diameter 6.0 with the default speed 5.0.
CMillToolInfo Tool(int type, const char* name, double diameter = 3.0, double speed = 5.0) {
    CMillToolInfo tool;
    tool.m_iType = type;
    tool.m_strName = name;
    tool.m_dPara1 = diameter;
    tool.m_dPara2 = speed;
    return tool;
}

// Starts each test from the same small library in the card's memory and with no library or
// magazine file on disk. The tests address tools by position, so the seed order is part of their
// contract: under type 1, child 0 is B6 and child 1 is B3. A new seed tool changes the expected
// name lists and may shift those positions.
class MillToolDialogs : public MotionFixture {
protected:
    void SetUp() override {
        MotionFixture::SetUp();
        // Expected captions are written as Text(id), so the numbered table has to be in place
        // before a dialog fills its controls. The table is global and another test may have left a
        // real language in it.
        g_LangTable.SetTexts(card_test::NumberedTexts(2300));
        g_iDisplayUnit = 0;
        fs::create_directories(ruviri::test::ProgramFolder() / "KRVParameters");
        // Both files are removed because the folder outlives a single test. A leftover file would
        // let a read-back check pass on data that this test never wrote.
        fs::remove(MillToolInfoLibPath());
        fs::remove(MillToolLibParaPath());
        for (int axis = 0; axis < kAxisCount; ++axis)
            card.m_bAxisHomed[axis] = 1;
        // Add appends, so the lists are emptied first; otherwise the seed tools would follow
        // whatever the card already holds and the positions used by the tests would be wrong.
        for (auto& list : card.m_arrMillToolInfo)
            list.RemoveAll();
        CMillToolInfo tools[] = {Tool(0, "F3"), Tool(1, "B6", 6.0), Tool(1, "B3"), Tool(2, "R4"),
                                 Tool(3, "V60")};
        // The type doubles as the index of the list, so a seed type must stay below
        // kMillToolTypeCount. Within a list the order of the array above is kept: list 1 becomes
        // B6, B3.
        for (CMillToolInfo& tool : tools)
            card.m_arrMillToolInfo[tool.m_iType].Add(tool);
        card.m_MillToolLib = MillToolLibParameters();
        // Cleared at the end of the setup, so a check for an empty journal counts only moves made
        // by the test itself.
        sim.ClearJournal();
    }
    void TearDown() override {
        // Workers use the card, so they have to end before the base class takes its part of the
        // fixture down.
        card.JoinWorkers();
        MotionFixture::TearDown();
    }

    // A function cannot return a plain array, so the lists travel inside a struct.
    struct Library {
        CMillToolInfoList lists[kMillToolTypeCount];
    };
    // Reads the file into new lists, so a check on the result tells what is on disk and not what
    // the card holds in memory. Tests that care about both compare each one separately.
    static Library LoadedLibrary() {
        Library library;
        LoadMillToolInfoLib(library.lists, MillToolInfoLibPath());
        return library;
    }
    // The set starts from its defaults and not from the card's copy, so a value that was changed
    // in memory but never saved cannot slip through a check.
    static MillToolLibParameters LoadedMagazine() {
        MillToolLibParameters set;
        LoadMillToolLibPara(set, MillToolLibParaPath().c_str());
        return set;
    }
    static std::vector<std::string> Names(const CMillToolInfoList& list) {
        std::vector<std::string> names;
        for (INT_PTR i = 0; i < list.GetSize(); ++i)
            names.emplace_back(list[i].m_strName.GetString());
        return names;
    }
    // The texts of the tool items under a type item.
    static std::vector<std::string> TreeTools(CTreeCtrlEx& tree, int type) {
        std::vector<std::string> texts;
        QTreeWidgetItem* typeItem = tree.topLevelItem(type);
        // topLevelItem gives null for an index outside the tree, and the null test in the loop
        // condition then yields an empty list instead of a crash. A type without tools gives the
        // same empty result.
        for (int i = 0; typeItem != nullptr && i < typeItem->childCount(); ++i)
            texts.push_back(S(typeItem->child(i)->text(0)));
        return texts;
    }
    // Answers the tool edit dialog that the next step opens: fills it and confirms it.
    static void AnswerEdit(std::function<void(CDlgMillToolEdit&)> fill) {
        // Has to be registered before the click that opens the dialog, because the checks right
        // after the click already expect its result. The fill function is captured by value, since
        // it runs after AnswerEdit has returned.
        dialog_test::WhenOpen([fill](QDialog& open) {
            auto* edit = qobject_cast<CDlgMillToolEdit*>(&open);
            if (edit == nullptr) {
                ADD_FAILURE() << "the tool edit dialog is not open";
                // ADD_FAILURE records the failure but does not leave the function. The unexpected
                // dialog is therefore closed here, so that the code waiting on it can go on, and
                // the return keeps the null pointer from being used.
                open.reject();
                return;
            }
            fill(*edit);
            edit->OnOK();
        });
    }
    // Compares the whole text of a message, not a part of it. The boxes pile up until a test
    // clears them, so a test that looks for a new message clears the list first or an older one
    // could satisfy the check.
    bool Shows(const std::string& text) const {
        for (const auto& box : boxes)
            if (box.text == text)
                return true;
        return false;
    }
    void Settle() {
        // Waits at most 2000 rounds of 10 ms, 20 seconds on the clock that Sleep uses, so a worker
        // that hangs fails the test at the check below. That check is an EXPECT, which lets the
        // join run even after a failure.
        for (int round = 0; round < 2000 && card.m_bBusy != 0; ++round)
            Sleep(10);
        EXPECT_EQ(card.m_bBusy, 0) << "the worker did not end";
        card.JoinWorkers();
    }
    // Axes are numbered from 1 in these helpers. The pulse factors are stored from index 0, hence
    // the minus one, while m_nAxisProfile is indexed by the axis number itself in the two helpers
    // below. Mixing the two conventions would scale one axis by the factor of another.
    double PulsesPerMm(int axis) const { return card.m_dAxisPulsePerMm[axis - 1]; }
    // Puts the simulated axis at a place without commanding a move. The simulator counts in
    // pulses: at 1000 pulses per mm, 2.5 mm would be set as 2500.
    void PlaceAxis(int axis, double mm) {
        sim.SetPhysicalPosition(card.m_nAxisProfile[axis], mm * PulsesPerMm(axis));
    }
    // The inverse of PlaceAxis, from pulses back to mm. Callers compare with a tolerance because a
    // target in mm need not fall on an exact floating-point value after the scaling.
    double AxisAt(int axis) const {
        return sim.ProfilePosition(card.m_nAxisProfile[axis]) / PulsesPerMm(axis);
    }
};

// --- Tool edit --------------------------------------------------------------------------------------

TEST_F(MillToolDialogs, ToolEditShowsAndHandsBackTheRecordAndPlace) {
    {
        // Editing a type-2 tool: the type is shown and fixed.
        CDlgMillToolEdit edit;
        // The mode, the record and the place are inputs that OnInitDialog puts into the controls,
        // so they are set before it is called.
        edit.m_bEditMode = true;
        edit.SetToolInfo(Tool(2, "R4", 4.0, 8.0));
        edit.m_iToolStation = -1;
        edit.OnInitDialog();
        auto* types = Item<QComboBox>(edit, CDlgMillToolEdit::kTypeList);
        // The caption of a type is text 1408 plus the type number: type 2 gives 1408 + 2 = 1410.
        // The same rule stands behind 1409 for type 1 and 1411 for type 3 in the tests below.
        EXPECT_EQ(S(types->currentText()), Text(1410));
        EXPECT_FALSE(types->isEnabled());
        EXPECT_EQ(S(edit.windowTitle()), Text(1414));
        EXPECT_EQ(S(Shown(edit, 1383)), "R4");
        // No place: no station item, and -1 handed back.
        EXPECT_EQ(Item<QComboBox>(edit, CDlgMillToolEdit::kStationList)->currentIndex(), -1);
        Type(edit, 1384, "4.5");
        edit.OnOK();
        EXPECT_EQ(edit.result(), QDialog::Accepted);
        EXPECT_EQ(edit.GetToolInfo().m_iType, 2);
        EXPECT_DOUBLE_EQ(edit.GetToolInfo().m_dPara1, 4.5);
        EXPECT_EQ(edit.m_iToolStation, -1);
    }
    {
        // Adding from the defaults; "0" is the spindle.
        CDlgMillToolEdit edit;
        edit.OnInitDialog();
        EXPECT_EQ(Item<QComboBox>(edit, CDlgMillToolEdit::kTypeList)->currentIndex(), 0);
        EXPECT_TRUE(Item<QComboBox>(edit, CDlgMillToolEdit::kTypeList)->isEnabled());
        EXPECT_EQ(S(edit.windowTitle()), Text(1413));
        EXPECT_EQ(S(Shown(edit, 1383)), "default");
        EXPECT_EQ(S(Shown(edit, 1384)), "3.175");
        EXPECT_EQ(S(Shown(edit, 1385)), "5");
        // The entry index equals the place number: 0 is the spindle, 3 is station 3, and no
        // selection stands for no place. The magazine arrays count stations from 0, so station 3
        // is stored at index 2.
        Choose(edit, CDlgMillToolEdit::kStationList, 0);
        edit.OnOK();
        EXPECT_EQ(edit.m_iToolStation, 0);
        EXPECT_EQ(edit.GetToolInfo().m_iType, 0);
    }
    {
        // A speed that is no number keeps the dialog open.
        CDlgMillToolEdit edit;
        edit.OnInitDialog();
        Type(edit, 1385, "fast");
        edit.OnOK();
        // A QDialog starts with the result Rejected, so this check alone would not tell a refusal
        // from an untouched dialog. The message count below shows that OK did run and reported the
        // bad speed.
        EXPECT_NE(edit.result(), QDialog::Accepted);
        EXPECT_EQ(boxes.size(), 1u);
    }
}

// --- Tool library and picker -------------------------------------------------------------------------

TEST_F(MillToolDialogs, PlaceMarksInTheLibraryAndThePicker) {
    // The arrays count from 0 where the operator counts from 1: index 3 is station 4, and indexes
    // 1 and 5 are stations 2 and 6.
    card.ChangeMillToolLib([](MillToolLibParameters& set) {
        // B6 mounted and in station 4; F3 in stations 2 and 6.
        set.m_CurrentToolIndex = 1;
        set.m_CurrentToolName = "B6";
        set.m_toolStationToolIndex[3] = 1;
        set.m_toolStationToolName[3] = "B6";
        for (int station : {1, 5}) {
            set.m_toolStationToolIndex[station] = 0;
            set.m_toolStationToolName[station] = "F3";
        }
    });
    CDlgToolLibrary library(nullptr, &card);
    library.OnInitDialog();
    EXPECT_EQ(library.pos(), QPoint(80, 250));
    CTreeCtrlEx& tree = *library.Tree();
    ASSERT_EQ(tree.topLevelItemCount(), 4);
    EXPECT_EQ(S(tree.topLevelItem(1)->text(0)), Text(1409));
    // A tool that sits in several stations is marked with the lowest one only: F3 is in 2 and 6
    // and shows {2}.
    EXPECT_EQ(TreeTools(tree, 0), std::vector<std::string>{"[" + Text(1408) + "]F3{2}"});
    // The spindle wins over a station, so B6 shows {0} although it is also in station 4. B3 has no
    // place and therefore carries no mark at all.
    EXPECT_EQ(TreeTools(tree, 1),
              (std::vector<std::string>{"[" + Text(1409) + "]B6{0}", "[" + Text(1409) + "]B3"}));
    EXPECT_TRUE(tree.topLevelItem(1)->isExpanded());
    EXPECT_FALSE(tree.topLevelItem(0)->icon(0).isNull());
    EXPECT_FALSE(tree.topLevelItem(0)->child(0)->icon(0).isNull());

    CDlgSelectMillTool picker(nullptr, &card);
    picker.OnInitDialog();
    // The picker writes a station mark in round brackets where the library uses curly ones, but
    // keeps {0} for the mounted tool. Code that takes such a text apart has to accept both forms.
    EXPECT_EQ(TreeTools(*picker.Tree(), 0), std::vector<std::string>{"[" + Text(1408) + "]F3(2)"});
    EXPECT_EQ(TreeTools(*picker.Tree(), 1).front(), "[" + Text(1409) + "]B6{0}");
}

// The steps build on one another, so each expected list includes the results of the steps before
// it. The library dialog is never confirmed: each change has to be in the files as soon as its
// button click returns.
TEST_F(MillToolDialogs, TheOperatorsLibraryChangesAreSavedAtOnce) {
    card.ChangeMillToolLib([](MillToolLibParameters& set) {
        set.m_CurrentToolIndex = 1;
        set.m_CurrentToolName = "B6";
        set.m_toolStationToolIndex[3] = 1;
        set.m_toolStationToolName[3] = "B6";
    });
    CDlgToolLibrary library(nullptr, &card);
    library.OnInitDialog();
    library.show();
    CTreeCtrlEx& tree = *library.Tree();

    // Add a type-1 tool: the edit dialog starts from the selected type.
    tree.SelectItem(tree.topLevelItem(1));
    AnswerEdit([](CDlgMillToolEdit& edit) {
        EXPECT_EQ(Item<QComboBox>(edit, CDlgMillToolEdit::kTypeList)->currentIndex(), 1);
        Type(edit, 1383, "B8");
        Type(edit, 1384, "8");
    });
    // Button 1489 adds, 1490 edits and 1491 deletes. Add works from the selected type, the other
    // two from the selected tool, which is why a selection comes before each click.
    Click(library, 1489);
    EXPECT_EQ(Names(card.m_arrMillToolInfo[1]), (std::vector<std::string>{"B6", "B3", "B8"}));
    EXPECT_EQ(Names(LoadedLibrary().lists[1]), (std::vector<std::string>{"B6", "B3", "B8"}));
    EXPECT_DOUBLE_EQ(LoadedLibrary().lists[1][2].m_dPara1, 8.0);
    EXPECT_EQ(TreeTools(tree, 1).back(), "[" + Text(1409) + "]B8");

    // The same name again under type 1: refused, nothing changes.
    const std::string libraryFile = ruviri::test::ReadFileBytes(MillToolInfoLibPath());
    tree.SelectItem(tree.topLevelItem(1));
    AnswerEdit([](CDlgMillToolEdit& edit) { Type(edit, 1383, "B3"); });
    Click(library, 1489);
    EXPECT_TRUE(Shows(Text(CDlgToolLibrary::kTextNameTaken)));
    EXPECT_EQ(Names(card.m_arrMillToolInfo[1]), (std::vector<std::string>{"B6", "B3", "B8"}));
    // Comparing the raw bytes catches a change to any tool or field, which a comparison of the
    // type-1 names would miss.
    EXPECT_EQ(ruviri::test::ReadFileBytes(MillToolInfoLibPath()), libraryFile);
    EXPECT_EQ(TreeTools(tree, 1).size(), 3u);

    // The same name under type 2 is another tool.
    boxes.clear();
    // Names have to be unique within one type only, so B3 may exist under both type 1 and type 2.
    tree.SelectItem(tree.topLevelItem(2));
    AnswerEdit([](CDlgMillToolEdit& edit) { Type(edit, 1383, "B3"); });
    Click(library, 1489);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Names(LoadedLibrary().lists[2]), (std::vector<std::string>{"R4", "B3"}));

    // Edit the diameter of B3 (type 1).
    tree.SelectItem(tree.topLevelItem(1)->child(1));
    AnswerEdit([](CDlgMillToolEdit& edit) {
        EXPECT_FALSE(Item<QComboBox>(edit, CDlgMillToolEdit::kTypeList)->isEnabled());
        EXPECT_EQ(Item<QComboBox>(edit, CDlgMillToolEdit::kStationList)->currentIndex(), -1);
        Type(edit, 1384, "3.5");
    });
    Click(library, 1490);
    EXPECT_DOUBLE_EQ(LoadedLibrary().lists[1][1].m_dPara1, 3.5);

    // Rename the mounted tool, keeping the place "0": the spindle takes the new name, station 4
    // keeps the old one.
    tree.SelectItem(tree.topLevelItem(1)->child(0));
    AnswerEdit([](CDlgMillToolEdit& edit) {
        EXPECT_EQ(Item<QComboBox>(edit, CDlgMillToolEdit::kStationList)->currentIndex(), 0);
        Type(edit, 1383, "B7");
    });
    Click(library, 1490);
    EXPECT_EQ(Names(LoadedLibrary().lists[1]), (std::vector<std::string>{"B7", "B3", "B8"}));
    EXPECT_STREQ(LoadedMagazine().m_CurrentToolName, "B7");
    EXPECT_EQ(LoadedMagazine().m_CurrentToolIndex, 1);
    EXPECT_STREQ(LoadedMagazine().m_toolStationToolName[3], "B6");
    EXPECT_EQ(TreeTools(tree, 1).front(), "[" + Text(1409) + "]B7{0}");

    // Renaming to a name another type-1 tool holds is refused.
    boxes.clear();
    const std::string beforeRename = ruviri::test::ReadFileBytes(MillToolInfoLibPath());
    tree.SelectItem(tree.topLevelItem(1)->child(0));
    AnswerEdit([](CDlgMillToolEdit& edit) { Type(edit, 1383, "B3"); });
    Click(library, 1490);
    EXPECT_TRUE(Shows(Text(CDlgToolLibrary::kTextNameTaken)));
    EXPECT_EQ(ruviri::test::ReadFileBytes(MillToolInfoLibPath()), beforeRename);
    // A refused rename must not reach the magazine file either. Otherwise the spindle would name a
    // tool B3 while the library still calls it B7.
    EXPECT_STREQ(LoadedMagazine().m_CurrentToolName, "B7");

    // Add with station "3": written into station 3.
    tree.SelectItem(tree.topLevelItem(3));
    AnswerEdit([](CDlgMillToolEdit& edit) {
        Type(edit, 1383, "V90");
        Choose(edit, CDlgMillToolEdit::kStationList, 3);
    });
    Click(library, 1489);
    // The stored tool index is the type of the tool, not its position in the list. V90 is the
    // second tool of type 3, and the station holds 3 and the name; type and name together identify
    // the tool.
    EXPECT_EQ(LoadedMagazine().m_toolStationToolIndex[2], 3);
    EXPECT_STREQ(LoadedMagazine().m_toolStationToolName[2], "V90");
    EXPECT_EQ(TreeTools(tree, 3).back(), "[" + Text(1411) + "]V90{3}");

    // Delete B3 of type 1; the only tool of type 0 stays.
    tree.SelectItem(tree.topLevelItem(1)->child(1));
    Click(library, 1491);
    EXPECT_EQ(Names(LoadedLibrary().lists[1]), (std::vector<std::string>{"B7", "B8"}));
    EXPECT_EQ(TreeTools(tree, 1).size(), 2u);
    const std::string beforeDelete = ruviri::test::ReadFileBytes(MillToolInfoLibPath());
    tree.SelectItem(tree.topLevelItem(0)->child(0));
    Click(library, 1491);
    EXPECT_EQ(Names(card.m_arrMillToolInfo[0]), std::vector<std::string>{"F3"});
    EXPECT_EQ(ruviri::test::ReadFileBytes(MillToolInfoLibPath()), beforeDelete);
    EXPECT_EQ(TreeTools(tree, 0).size(), 1u);
}

// Add, Edit and Delete on a library file that cannot be written say so with the file, every
// time, and leave the library, its tree and the file as they were.
TEST_F(MillToolDialogs, LibraryChangesThatCannotBeSavedAreShownAndUndone) {
    // SetUp removed the file, so it is written first; there has to be an existing file to protect
    // and to compare with afterwards.
    ASSERT_TRUE(SaveMillToolInfoLib(card.m_arrMillToolInfo, MillToolInfoLibPath()));
    const std::string file = ruviri::test::ReadFileBytes(MillToolInfoLibPath());
    // Replaces all permissions with read-only for the owner, so that saving fails. On POSIX
    // systems root is not bound by these bits, so the test needs an ordinary user.
    fs::permissions(MillToolInfoLibPath(), fs::perms::owner_read, fs::perm_options::replace);
    CDlgToolLibrary library(nullptr, &card);
    library.OnInitDialog();
    library.show();
    CTreeCtrlEx& tree = *library.Tree();
    const std::vector<std::string> shown = TreeTools(tree, 1);
    struct Case {
        const char* name;
        int button;
        bool edits;
    };
    for (const Case& c : {Case{"add", 1489, true}, Case{"edit", 1490, true}, Case{"delete", 1491, false}}) {
        SCOPED_TRACE(c.name);
        // The second attempt shows that the first failure left nothing behind: the same message
        // appears again, and the name B9 is not already taken by a half-undone change.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            boxes.clear();
            // Add needs a type item. Edit and delete work on child 1, which is B3, and can count
            // on it being there only because each failed change is undone.
            tree.SelectItem(c.button == 1489 ? tree.topLevelItem(1) : tree.topLevelItem(1)->child(1));
            // Delete opens no edit dialog. An answer registered for it would find nothing to
            // answer and could be left over for a later dialog.
            if (c.edits)
                AnswerEdit([](CDlgMillToolEdit& edit) {
                    Type(edit, 1383, "B9");
                    Type(edit, 1384, "9");
                });
            Click(library, c.button);
            // An ASSERT and not an EXPECT, because the next line reads boxes[0] and needs it to
            // exist.
            ASSERT_EQ(boxes.size(), 1u) << attempt;
            EXPECT_NE(boxes[0].text.find(MillToolInfoLibPath()), std::string::npos) << boxes[0].text;
            EXPECT_EQ(Names(card.m_arrMillToolInfo[1]), (std::vector<std::string>{"B6", "B3"}));
            EXPECT_EQ(TreeTools(tree, 1), shown);
        }
    }
    EXPECT_EQ(ruviri::test::ReadFileBytes(MillToolInfoLibPath()), file);
    // Gives the write permission back, so that later tests can replace the file.
    fs::permissions(MillToolInfoLibPath(), fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(MillToolDialogs, ThePickerHandsBackAToolOrNone) {
    {
        CDlgSelectMillTool picker(nullptr, &card);
        picker.OnInitDialog();
        picker.Tree()->SelectItem(picker.Tree()->topLevelItem(1));
        picker.OnOK();
        EXPECT_EQ(picker.result(), QDialog::Accepted);
        // OK on a type item accepts the dialog without a tool. A caller therefore has to look at
        // m_bSelected and not only at the dialog result.
        EXPECT_FALSE(picker.m_bSelected);
    }
    {
        CDlgSelectMillTool picker(nullptr, &card);
        picker.OnInitDialog();
        picker.Tree()->SelectItem(picker.Tree()->topLevelItem(1)->child(0));
        picker.OnOK();
        EXPECT_TRUE(picker.m_bSelected);
        EXPECT_EQ(picker.m_toolInfo.m_iType, 1);
        EXPECT_STREQ(picker.m_toolInfo.m_strName, "B6");
        EXPECT_DOUBLE_EQ(picker.m_toolInfo.m_dPara1, 6.0);
        EXPECT_DOUBLE_EQ(picker.m_toolInfo.m_dPara3, 0.0);
    }
    // The one picker link: a tool box double-clicked gets the picked tool's label; cancel empties it.
    const MillToolPicker previous =
        SetMillToolPicker([this](QWidget* parent) { return RunMillToolPicker(parent, &card); });
    CEditX box;
    box.setText("old");
    dialog_test::WhenOpen([](QDialog& open) {
        auto* picker = qobject_cast<CDlgSelectMillTool*>(&open);
        ASSERT_NE(picker, nullptr);
        picker->Tree()->SelectItem(picker->Tree()->topLevelItem(2)->child(0));
        picker->OnOK();
    });
    box.OnLButtonDblClk(0, CPoint(1, 1));
    // The label is the type caption, an underscore and the name: type 2 gives text 1408 + 2 =
    // 1410, then "_R4". The magazine dialog uses the same form in its station fields.
    EXPECT_EQ(S(box.text()), Text(1410) + "_R4");
    dialog_test::WhenOpen([](QDialog& open) { open.reject(); });
    box.OnLButtonDblClk(0, CPoint(1, 1));
    EXPECT_TRUE(box.text().isEmpty());
    // The picker link outlives this test, while the function set above holds a pointer to this
    // fixture. Putting the previous one back keeps a later double-click from using a fixture that
    // is gone.
    SetMillToolPicker(previous);
}

// --- Port settings -------------------------------------------------------------------------------------

TEST_F(MillToolDialogs, PortSettingsSaveWhatWasChosen) {
    card.ChangeMillToolLib([](MillToolLibParameters& set) {
        set.m_combo_GripperPort = 17;
        set.m_combo_CoverOpenCheckPort = 5;
        set.m_combo_CoverCloseCheckPort = 2;
        set.m_iDelay4Spindle = 10;
        set.m_iDelay4SpindleOff = 20;
    });
    {
        // OK after changing a list stores nothing.
        const std::string before = ruviri::test::ReadFileBytes(MillToolLibParaPath());
        CDlgMillToolIOSetting ports(nullptr, &card);
        ports.OnInitDialog();
        Choose(ports, 1607, 9);
        ports.OnOK();
        EXPECT_EQ(card.CopyMillToolLib().m_combo_CoverOpenCheckPort, 5);
        EXPECT_EQ(ruviri::test::ReadFileBytes(MillToolLibParaPath()), before);
    }
    CDlgMillToolIOSetting ports(nullptr, &card);
    ports.OnInitDialog();
    EXPECT_EQ(S(ports.windowTitle()), Text(1452));
    // A stored port the list cannot show opens without a selection.
    EXPECT_EQ(Item<QComboBox>(ports, 1606)->currentIndex(), -1);
    EXPECT_EQ(Item<QComboBox>(ports, 1607)->currentIndex(), 5);
    // With 17 entries the list covers ports 0 to 16, and the entry index is the port number. The
    // stored gripper port 17 is one past the end, which is why its list above has no selection.
    EXPECT_EQ(Item<QComboBox>(ports, 1607)->count(), 17);
    EXPECT_EQ(S(Shown(ports, 1413)), "10");
    Choose(ports, 1607, 0);
    Choose(ports, 1608, 16);
    // The delay fields take the number at the front and drop what follows, so "250ms" is stored as
    // 250, and an empty field counts as 0. The position fields of the magazine dialog are stricter
    // and refuse "12x".
    Type(ports, 1413, "250ms");
    Type(ports, 1420, "");
    Click(ports, CDlgMillToolIOSetting::kSave);
    const MillToolLibParameters saved = LoadedMagazine();
    // A list without a selection leaves the stored port as it was. Saving the empty selection as
    // -1 would lose port 17 although the operator never touched that list.
    EXPECT_EQ(saved.m_combo_GripperPort, 17);
    EXPECT_EQ(saved.m_combo_CoverOpenCheckPort, 0);
    EXPECT_EQ(saved.m_combo_CoverCloseCheckPort, 16);
    EXPECT_EQ(saved.m_iDelay4Spindle, 250);
    EXPECT_EQ(saved.m_iDelay4SpindleOff, 0);
    EXPECT_EQ(card.CopyMillToolLib().m_iDelay4Spindle, 250);
    // The three buttons beside the outputs do nothing that shows.
    for (int id : {1490, 1491, 1492})
        Click(ports, id);
    EXPECT_TRUE(boxes.empty());

    // A delay outside 0 to an hour is refused, naming its field, and nothing is stored.
    const struct {
        int edit;
        const char* typed;
    } refused[] = {{1413, "-5"}, {1420, "-1ms"}, {1413, "3600001"}, {1420, "99999999999"}};
    // The cases cover a negative number with and without a unit, the first value above the limit,
    // and 99999999999, which does not fit a 32-bit integer and must be refused instead of wrapping
    // into the allowed range.
    for (const auto& r : refused) {
        SCOPED_TRACE(r.typed);
        const std::string before = ruviri::test::ReadFileBytes(MillToolLibParaPath());
        // Both fields get valid values first, so that only the field typed last is wrong and the
        // message can be tied to it.
        Type(ports, 1413, "250");
        Type(ports, 1420, "0");
        Type(ports, r.edit, r.typed);
        boxes.clear();
        Click(ports, CDlgMillToolIOSetting::kSave);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find(Text(r.edit == 1413 ? 1467 : 1468)), std::string::npos) << boxes[0].text;
        EXPECT_NE(boxes[0].text.find("3600000"), std::string::npos) << boxes[0].text;
        EXPECT_EQ(ruviri::test::ReadFileBytes(MillToolLibParaPath()), before);
        EXPECT_EQ(card.CopyMillToolLib().m_iDelay4Spindle, 250);
    }
    // The limit itself is allowed: 60 x 60 x 1000 = 3600000 ms.
    Type(ports, 1420, "3600000");
    boxes.clear();
    Click(ports, CDlgMillToolIOSetting::kSave);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(LoadedMagazine().m_iDelay4SpindleOff, 3600000);
}

// --- Tool magazine ---------------------------------------------------------------------------------------

TEST_F(MillToolDialogs, TheMagazineShowsTeachesAndSaves) {
    card.ChangeMillToolLib([](MillToolLibParameters& set) {
        set.m_toolStationToolIndex[2] = 1;
        set.m_toolStationToolName[2] = "D6";
        // Stations stand in a row 100 mm apart. Station 5 is at index 4 and starts at x = 300 +
        // 400 = 700, so the 500 expected after teaching cannot be the old value.
        for (int n = 0; n < kToolStationCount; ++n) {
            set.m_toolStationPosx[n] = 300.0 + 100.0 * n;
            set.m_toolStationPosy[n] = 1000.0;
            set.m_toolStationPosz[n] = 20.0;
        }
    });
    // Index 0 holds the offsets of head 1. Teaching subtracts them from the machine position and
    // moving adds them back.
    card.m_Para.m_dDisToLightX[0] = 12.0;
    card.m_Para.m_dDisToLightY[0] = -7.0;
    card.m_bToolSettingBusy = 1;
    CDlgMillToolLibrary dialog(nullptr, &card);
    // Checked before OnInitDialog, so it is the constructor that clears a busy flag left from
    // before.
    EXPECT_EQ(card.m_bToolSettingBusy, 0);
    dialog.OnInitDialog();
    dialog.show();
    EXPECT_EQ(dialog.pos(), QPoint(80, 250));
    // The first 1409 is the control for station 3 and the second is the caption of type 1; the
    // equal numbers are a coincidence.
    EXPECT_EQ(S(Shown(dialog, 1409)), Text(1409) + "_D6");
    EXPECT_EQ(S(Shown(dialog, 1383)), "");
    EXPECT_EQ(dialog.StationButton(2)->GetColor(CButtonST::BTNST_COLOR_BK_OUT),
              CDlgMillToolLibrary::kStationFilled);
    EXPECT_EQ(dialog.StationButton(0)->GetColor(CButtonST::BTNST_COLOR_BK_OUT),
              CDlgMillToolLibrary::kStationEmpty);
    EXPECT_EQ(S(Item<QComboBox>(dialog, CDlgMillToolLibrary::kStepList)->currentText()), "0.1");
    EXPECT_EQ(Item<QComboBox>(dialog, CDlgMillToolLibrary::kStationList)->currentIndex(), -1);

    // Button 7 only selects "7".
    const std::string opened = ruviri::test::ReadFileBytes(MillToolLibParaPath());
    Click(dialog, 1496);
    EXPECT_EQ(S(Item<QComboBox>(dialog, CDlgMillToolLibrary::kStationList)->currentText()), "7");
    EXPECT_EQ(ruviri::test::ReadFileBytes(MillToolLibParaPath()), opened);
    EXPECT_TRUE(sim.JournalCopy().segments.empty());

    // Teach station 5 with head 1 at machine (512, 793, 4).
    PlaceAxis(1, 512.0);
    PlaceAxis(2, 793.0);
    PlaceAxis(3, 4.0);
    // Head 2 is made current on purpose: teaching has to use the offsets of head 1 and still leave
    // the current head as it found it.
    card.SetCurrentHead(2);
    dialog.SelectStation(5);
    Click(dialog, 2143);
    EXPECT_EQ(card.GetCurrentHead(), 2);
    // Position minus offset: x is 512 - 12 = 500 and y is 793 - (-7) = 800. Z has no offset and
    // stays 4.
    EXPECT_EQ(S(Shown(dialog, 1397)), "500");
    EXPECT_EQ(S(Shown(dialog, 1398)), "800");
    EXPECT_EQ(S(Shown(dialog, 1394)), "4");
    MillToolLibParameters saved = LoadedMagazine();
    EXPECT_DOUBLE_EQ(saved.m_toolStationPosx[4], 500.0);
    EXPECT_DOUBLE_EQ(saved.m_toolStationPosy[4], 800.0);
    EXPECT_DOUBLE_EQ(saved.m_toolStationPosz[4], 4.0);
    EXPECT_STREQ(saved.m_toolStationToolName[2], "D6");

    // From elsewhere, the move to station 5 lifts first and brings the head back over it at z 0.
    PlaceAxis(1, 100.0);
    PlaceAxis(2, 100.0);
    PlaceAxis(3, 6.0);
    sim.ClearJournal();
    Click(dialog, 2145);
    EXPECT_FALSE(sim.JournalCopy().segments.empty());
    // The way back from station to machine position: 500 + 12 = 512 and 800 + (-7) = 793.
    EXPECT_NEAR(AxisAt(1), 512.0, 1e-6);
    EXPECT_NEAR(AxisAt(2), 793.0, 1e-6);
    EXPECT_NEAR(AxisAt(3), 0.0, 1e-6);
    // Already there at z 0: no move.
    sim.ClearJournal();
    Click(dialog, 2145);
    EXPECT_TRUE(sim.JournalCopy().segments.empty());

    // Teach the tool-setting position (x and y only).
    Click(dialog, 2144);
    // The head still stands at (512, 793), so the same subtraction gives 500 and 800 here too.
    EXPECT_DOUBLE_EQ(LoadedMagazine().m_toolDuiDaoPos0, 500.0);
    EXPECT_DOUBLE_EQ(LoadedMagazine().m_toolDuiDaoPos1, 800.0);

    // A label with two underscores saves an empty station; the button turns grey.
    Type(dialog, 1409, "a_b_c");
    Click(dialog, 1711);
    // An empty station is the pair of index -1 and an empty name. Index 0 would not do, since it
    // is a valid type.
    EXPECT_EQ(LoadedMagazine().m_toolStationToolIndex[2], -1);
    EXPECT_STREQ(LoadedMagazine().m_toolStationToolName[2], "");
    EXPECT_EQ(dialog.StationButton(2)->GetColor(CButtonST::BTNST_COLOR_BK_OUT),
              CDlgMillToolLibrary::kStationEmpty);

    // A write failing part-way leaves the old file whole.
    const std::string before = ruviri::test::ReadFileBytes(MillToolLibParaPath());
    Type(dialog, 1383, Text(1408).c_str() + QString("_F3"));
    // The limit of 600 bytes applies while the click runs and has to be smaller than the full
    // file, so that the save breaks off midway. The label typed above makes sure that a save that
    // did succeed would change the file.
    WithFileSizeLimit(600, [&] { Click(dialog, 1711); });
    EXPECT_EQ(ruviri::test::ReadFileBytes(MillToolLibParaPath()), before);
}

// A position edit without a number is reported, and neither the save nor the teaching of a
// station writes anything: the operator's other changes would go with a field left as before.
TEST_F(MillToolDialogs, AFieldWithoutANumberStopsTheSaveAndTheTeaching) {
    card.ChangeMillToolLib([](MillToolLibParameters& set) { set.m_toolStationPosx[0] = 300.0; });
    const std::string before = ruviri::test::ReadFileBytes(MillToolLibParaPath());
    CDlgMillToolLibrary dialog(nullptr, &card);
    dialog.OnInitDialog();
    // The bad number goes into the second station and a good one into the first. If the fields
    // were stored one by one until the error, 444 would replace 300 and the checks below would see
    // it.
    Type(dialog, CDlgMillToolLibrary::kPositionEdits[1][0], "12x");
    Type(dialog, CDlgMillToolLibrary::kPositionEdits[0][0], "444");
    // Save and teach are called directly through member pointers, so both go through the same
    // checks. The boxes are cleared each round, so that the count of one belongs to a single
    // action.
    for (auto action : {&CDlgMillToolLibrary::OnSaveParameters, &CDlgMillToolLibrary::OnTeachStation}) {
        boxes.clear();
        (dialog.*action)();
        EXPECT_EQ(boxes.size(), 1u) << "the number message";
        EXPECT_EQ(card.CopyMillToolLib().m_toolStationPosx[0], 300.0);
        EXPECT_EQ(ruviri::test::ReadFileBytes(MillToolLibParaPath()), before);
    }
}

TEST_F(MillToolDialogs, JogsStopAndTheStopButton) {
    CDlgMillToolLibrary dialog(nullptr, &card);
    dialog.OnInitDialog();
    dialog.show();
    // Z+ by 5 with the lift axis 2 mm below its zero stops at the zero.
    PlaceAxis(3, 2.0);
    Choose(dialog, CDlgMillToolLibrary::kStepList, 4);
    Click(dialog, CDlgMillToolLibrary::kZPlus);
    // A jog runs on a worker of the card, so the axis can be read only after that worker has
    // ended.
    Settle();
    // Z+ lowers the value of the lift axis: 2 - 5 = -3 would go past the zero, so the move ends at
    // 0. Z- raises it, which is why the later step of 2.5 from 0 ends at 2.5.
    EXPECT_NEAR(AxisAt(3), 0.0, 1e-6);
    // X+ by a typed step; Z- by it.
    PlaceAxis(1, 50.0);
    // The step list accepts typed text, so a step need not be one of its entries.
    Item<QComboBox>(dialog, CDlgMillToolLibrary::kStepList)->setEditText("2.5");
    Click(dialog, CDlgMillToolLibrary::kXPlus);
    Settle();
    EXPECT_NEAR(AxisAt(1), 52.5, 1e-6);
    Click(dialog, CDlgMillToolLibrary::kZMinus);
    Settle();
    EXPECT_NEAR(AxisAt(3), 2.5, 1e-6);
    // While the card is busy a jog is ignored.
    card.m_bBusy = 1;
    Click(dialog, CDlgMillToolLibrary::kYMinus);
    // The test raised this flag itself, so no worker will lower it.
    card.m_bBusy = 0;
    card.JoinWorkers();
    EXPECT_TRUE(card.m_workers.empty());

    // Stop outside a tool-setting run leaves the stop flags; during one it raises both.
    card.m_bStopMotion[0] = 0;
    card.m_bStopMotion[1] = 0;
    Click(dialog, 1508);
    EXPECT_EQ(card.m_bStopMotion[0], 0);
    EXPECT_EQ(card.m_bStopMotion[1], 0);
    // Stands in for a running tool setting without starting one, which lets the stop flags be
    // checked without a race against a worker.
    card.m_bToolSettingBusy = 1;
    Click(dialog, 1508);
    EXPECT_EQ(card.m_bStopMotion[0], 1);
    EXPECT_EQ(card.m_bStopMotion[1], 1);
    card.m_bStopMotion[0] = 0;
    card.m_bStopMotion[1] = 0;
}

TEST_F(MillToolDialogs, ToolChangeAndToolSettingThroughTheMagazine) {
    MachineParameters& p = card.m_Para;
    p.m_iCurrentTool[0] = 7;
    p.m_iSpindlePort = 7;
    p.m_dOffsetDis4SwithTool = 10.0;
    p.m_iDelay4PutTool = 300;
    p.m_iDelay4GetTool = 600;
    card.ChangeMillToolLib([](MillToolLibParameters& set) {
        for (int n = 0; n < kToolStationCount; ++n) {
            set.m_toolStationPosx[n] = 300.0 + 100.0 * n;
            set.m_toolStationPosy[n] = 1000.0;
            set.m_toolStationPosz[n] = 20.0;
        }
        set.m_toolStationToolIndex[0] = 1;
        set.m_toolStationToolName[0] = "E6";
        set.m_toolStationToolIndex[1] = 2;
        set.m_toolStationToolName[1] = "B3";
        set.m_CurrentToolIndex = 0;
        set.m_CurrentToolName = "F4";
        set.m_combo_GripperPort = 5;
        set.m_combo_ToolTableUpDownPort = 6;
    });
    PlaceAxis(1, 400.0);
    PlaceAxis(2, 1200.0);
    CDlgMillToolLibrary dialog(nullptr, &card);
    dialog.OnInitDialog();
    dialog.show();
    // Without a station the card refuses silently; the dialog still reloads and saves.
    Click(dialog, 1506);
    EXPECT_TRUE(boxes.empty());
    dialog.SelectStation(1);
    Click(dialog, 1506);
    // The message text is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    // After the change, field 1420 shows the spindle, 1383 station 1 and 1409 station 3. E6 went
    // from station 1 to the spindle. F4 came off it into station 3, since station 2 still holds
    // B3.
    EXPECT_EQ(S(Shown(dialog, 1420)), Text(1409) + "_E6");
    EXPECT_EQ(S(Shown(dialog, 1383)), "");
    EXPECT_EQ(S(Shown(dialog, 1409)), Text(1408) + "_F4");
    const MillToolLibParameters saved = LoadedMagazine();
    EXPECT_EQ(saved.m_CurrentToolIndex, 1);
    EXPECT_STREQ(saved.m_CurrentToolName, "E6");
    EXPECT_EQ(saved.m_toolStationToolIndex[0], -1);
    EXPECT_STREQ(saved.m_toolStationToolName[2], "F4");
    EXPECT_EQ(dialog.StationButton(0)->GetColor(CButtonST::BTNST_COLOR_BK_OUT),
              CDlgMillToolLibrary::kStationEmpty);
    EXPECT_EQ(dialog.StationButton(2)->GetColor(CButtonST::BTNST_COLOR_BK_OUT),
              CDlgMillToolLibrary::kStationFilled);

    // The tool setting runs on the card's worker and logs its end whatever the result; a refusal
    // (here: the head has no tool height to measure against) is the card's own message.
    Click(dialog, 1505);
    // The worker has to end before the busy flag, the messages and the log are read, because it
    // may still change all three.
    card.JoinWorkers();
    EXPECT_EQ(card.m_bToolSettingBusy, 0);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(LogCount(Text(1291)), 1);
}

// --- Pictures ----------------------------------------------------------------------------------------------

TEST_F(MillToolDialogs, ScreenshotsInBothLanguages) {
    card.ChangeMillToolLib([](MillToolLibParameters& set) {
        set.m_toolStationToolIndex[2] = 1;
        set.m_toolStationToolName[2] = "B6";
        set.m_CurrentToolIndex = 0;
        set.m_CurrentToolName = "F3";
    });
    for (const auto& language : dialog_test::kLanguages) {
        SCOPED_TRACE(language.name);
        // Replaces the numbered texts from SetUp. The dialogs are built after this, inside the
        // loop, so that their captions come from the language just loaded.
        dialog_test::LoadLanguage(language);
        // The order matters: the controls are filled, the window is shown and fitted to its
        // content, and the pending events are handled so that layout and painting are done before
        // the picture is taken.
        auto shoot = [&](CSettingsDialog& dialog, const char* name) {
            dialog.OnInitDialog();
            dialog.show();
            dialog.adjustSize();
            QApplication::processEvents();
            EXPECT_FALSE(dialog.windowTitle().isEmpty()) << name;
            dialog_test::SaveScreenshot(dialog, std::string(name) + "_" + language.name);
            dialog.hide();
        };
        CDlgMillToolEdit edit;
        edit.m_iToolStation = 3;
        shoot(edit, "mill_tool_edit");
        CDlgToolLibrary library(nullptr, &card);
        shoot(library, "tool_library");
        CDlgSelectMillTool picker(nullptr, &card);
        shoot(picker, "mill_tool_picker");
        CDlgMillToolIOSetting ports(nullptr, &card);
        shoot(ports, "tool_magazine_ports");
        CDlgMillToolLibrary magazine(nullptr, &card);
        shoot(magazine, "tool_magazine");
    }
    // The table is shared by the whole program, so the last language is taken out to keep it from
    // reaching later tests.
    g_LangTable.Clear();
}

}  // namespace

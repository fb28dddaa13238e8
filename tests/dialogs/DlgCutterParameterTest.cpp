// The head and cutter parameter dialog: control states, head and cutter type changes, the cutter
// selection, Save and Apply, and what reaches the parameter and cutter files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QListWidget>
#include <QTimer>

#include "base/Log.h"
#include "controls/ButtonST.h"
#include "dialogs/settings/DlgCutterParameter.h"
#include "dialogs/settings/DlgToolSelection.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/dialogs/SettingsTestSupport.h"

using namespace settings_test;

namespace {

// Chooses the item as the operator does: the selection changes and the handler runs.
void Pick(QWidget& dialog, int id, int index) {
    auto* combo = Item<QComboBox>(dialog, id);
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

bool Enabled(QWidget& dialog, int id) {
    QWidget* item = Item<QWidget>(dialog, id);
    return item != nullptr && item->isEnabled();
}

class CutterParameter : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        MachineParameters& p = card.m_Para;
        p.m_iMachineType = 2;
        p.m_iPenPort = 1;
        const int tools[kCutterCount] = {0, 7, 10, 3, 4};
        for (int h = 0; h < kCutterCount; ++h) {
            p.m_iCurrentTool[h] = tools[h];
            p.m_dCuttingSpeedX[h] = 100 + h;
            p.m_MaximalCutterDepthX[h] = 2 + h;
            p.m_dDisToLightX[h] = -(10 + h);
            p.m_dDisToLightY[h] = -(20 + h);
            p.m_CutterDepthAdd[h] = 0.5;
        }
        for (int t = 0; t < kToolCount; ++t) {
            p.m_dCutterUpSpeed[t] = 30 + t;
            p.m_MaximalCutterDepth_base[t] = 10;
            p.m_color_assign[t] = static_cast<int>(RGB(t, 128, 255));
            card.m_arrCutterInfo[t].RemoveAll();
            for (int i = 0; i < 2; ++i) {
                CutterInfo entry;
                entry.m_strName.Format("cutter%d_%d", t, i);
                entry.m_dToolIndex = t;
                entry.m_dToolHeight = 2.0 + i;
                card.m_arrCutterInfo[t].Add(entry);
            }
        }
        p.m_dbinThickness = 1.0;
        panels.currentHead = 0;
    }
    // Answers the cutter selection that the cutter type change opens.
    void AnswerSelection(int click, bool ok) {
        QTimer::singleShot(0, [click, ok] {
            auto* selection = qobject_cast<CDlgToolSelection*>(QApplication::activeModalWidget());
            ASSERT_NE(selection, nullptr);
            if (click >= 0) {
                selection->OnItemClicked(click);
            }
            if (ok) {
                selection->OnOK();
            } else {
                selection->OnCancel();
            }
        });
    }
};

// The controls whose states the table gives, and the expected letter (E or D) of each.
constexpr int kStateControls[] = {1552, 1390, 1393, 1389, 1399, 1409, 1410, 1401, 1387, 1386, 1397, 2033};

std::string States(QWidget& dialog) {
    std::string letters;
    for (int id : kStateControls) {
        letters += Enabled(dialog, id) ? 'E' : 'D';
    }
    return letters;
}

TEST_F(CutterParameter, ControlStatesAtOpeningOnAHeadChangeAndOnACutterTypeChange) {
    using State = CDlgCutterParameter::State;
    enum Moment { Opening, HeadChange, ToolChange };
    struct Case {
        const char* name;
        Moment moment;
        int head;  // the head opened or chosen
        int tool;  // its stored type, or the type chosen
        State state;
        const char* expected;  // by kStateControls
    };
    const Case cases[] = {
        {"normal at opening", Opening, 0, 0, State::Normal, "EEEEEEEEEEED"},
        {"no cutter at opening", Opening, 1, -1, State::NoCutter, "EDDDDDDDDDDE"},
        {"marking head at opening", Opening, 3, 3, State::MarkingHead, "DDDDDDDDDDED"},
        {"light head at opening", Opening, 4, 4, State::LightHead, "DDEEEEDDEEED"},
        {"punch at opening", Opening, 1, 10, State::Punch, "DEEDDEDDDEEE"},
        {"pen at opening", Opening, 1, 11, State::Pen, "EEEDDEDEDEED"},
        {"normal punch type at opening", Opening, 1, 7, State::Normal, "EEEEEEEEEEED"},
        {"normal on a head change", HeadChange, 1, 7, State::Normal, "EEEEEEEEEEED"},
        {"no cutter on a head change", HeadChange, 1, -1, State::NoCutter, "EDDDDDDDDEDD"},
        {"marking head on a head change", HeadChange, 3, 3, State::MarkingHead, "DDDDDDDDDDED"},
        {"light head on a head change", HeadChange, 4, 4, State::LightHead, "DDEEEEDDEEED"},
        {"punch on a head change", HeadChange, 1, 10, State::Punch, "EEEDDEDDDEEE"},
        {"pen on a head change", HeadChange, 1, 11, State::Pen, "EEEDDEDEDEED"},
        {"normal on a type change", ToolChange, 0, 7, State::Normal, "EEEEEEEEEEED"},
        {"no cutter on a type change", ToolChange, 0, -1, State::NoCutter, "EDDDDDDDDDDD"},
        {"punch on a type change", ToolChange, 0, 10, State::Punch, "EEEDDEDDDDEE"},
        {"pen on a type change", ToolChange, 0, 11, State::Pen, "EEEDEEDEDEED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (c.moment != ToolChange) {
            card.m_Para.m_iCurrentTool[c.head] = c.tool;
        }
        panels.currentHead = c.moment == Opening ? c.head : 0;
        CDlgCutterParameter dialog(nullptr, &card);
        dialog.OnInitDialog();
        if (c.moment == HeadChange) {
            Pick(dialog, CDlgCutterParameter::kHeadList, c.head);
        } else if (c.moment == ToolChange) {
            Pick(dialog, CDlgCutterParameter::kToolList, c.tool + 1);
        }
        EXPECT_EQ(dialog.GetState(), c.state);
        EXPECT_EQ(States(dialog), c.expected);
        // Always: the maximal depth is disabled, the head list, the maximal angle, the arc speed,
        // the double-blade box and the swatch are enabled.
        EXPECT_FALSE(Enabled(dialog, 1394));
        for (int id : {1551, 1411, 1413, 2034, 1980}) {
            EXPECT_TRUE(Enabled(dialog, id)) << id;
        }
    }
}

TEST_F(CutterParameter, TheVCutAndRouterRulesFollowTheCutterType) {
    struct Case {
        int tool;
        int machineType;
        int s3;
        bool vcut;
        bool router;
    };
    const Case cases[] = {
        {1, 2, 0, true, false},  {7, 2, 0, false, true}, {16, 2, 0, false, true}, {10, 2, 0, false, true},
        {8, 2, 0, false, false}, {8, 4, 1, false, true}, {9, 2, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool * 100 + c.machineType * 10 + c.s3);
        SetUp();
        card.m_Para.m_iMachineType = c.machineType;
        card.m_Para.m_bisS3 = c.s3;
        card.m_Para.m_iCurrentTool[1] = c.tool;
        CDlgCutterParameter dialog(nullptr, &card);
        dialog.OnInitDialog();
        Pick(dialog, CDlgCutterParameter::kHeadList, 1);
        for (int id : {1400, 1184, 1414}) {
            EXPECT_EQ(Enabled(dialog, id), c.vcut) << id;
        }
        EXPECT_FALSE(Enabled(dialog, 1405));
        EXPECT_EQ(Enabled(dialog, 1403), c.router);
        EXPECT_EQ(Enabled(dialog, 1404), c.router);
        if (c.vcut) {
            Click(dialog, 1184);
            EXPECT_TRUE(Enabled(dialog, 1405));
        }
    }
}

TEST_F(CutterParameter, MachineTypeZeroKeepsOnlyTheFirstAndLastHeadItems) {
    card.m_Para.m_iMachineType = 0;
    CDlgCutterParameter dialog(nullptr, &card);
    dialog.OnInitDialog();
    auto* heads = Item<QComboBox>(dialog, CDlgCutterParameter::kHeadList);
    EXPECT_EQ(heads->itemText(1), "T135");
    for (int item : {1, 2, 3}) {
        Pick(dialog, CDlgCutterParameter::kHeadList, item);
        EXPECT_EQ(heads->currentIndex(), 0) << item;
        EXPECT_EQ(dialog.GetHead(), 0);
    }
    Pick(dialog, CDlgCutterParameter::kHeadList, 4);
    EXPECT_EQ(heads->currentIndex(), 4);
    EXPECT_EQ(dialog.GetHead(), 4);
}

TEST_F(CutterParameter, CancellingTheCutterSelectionRestoresThePreviousType) {
    panels.currentHead = 1;  // a router
    CDlgCutterParameter dialog(nullptr, &card);
    dialog.OnInitDialog();
    Type(dialog, 1387, "77");
    const QString depth = Shown(dialog, 1394);
    AnswerSelection(1, false);
    Pick(dialog, CDlgCutterParameter::kToolList, 1);
    EXPECT_EQ(dialog.GetTool(), 7);
    EXPECT_EQ(Item<QComboBox>(dialog, CDlgCutterParameter::kToolList)->currentIndex(), 8);
    EXPECT_EQ(Shown(dialog, 1394), depth);
    EXPECT_EQ(Shown(dialog, 1387), "77");
    EXPECT_EQ(dialog.GetLibraryIndex(), 0);
}

TEST_F(CutterParameter, AChosenCutterGivesTheMaximalDepthInTheDisplayUnit) {
    struct Case {
        int unit;
        const char* shown;
    };
    for (const Case& c : {Case{0, "7"}, Case{1, "0.2755"}}) {
        SCOPED_TRACE(c.unit);
        g_iDisplayUnit = c.unit;
        card.m_arrCutterInfo[0][1].m_dToolHeight = 2.0;
        card.m_arrCutterInfo[0][1].m_deccentricDis_X = 0.25;
        panels.currentHead = 1;
        CDlgCutterParameter dialog(nullptr, &card);
        dialog.OnInitDialog();
        AnswerSelection(1, true);
        Pick(dialog, CDlgCutterParameter::kToolList, 1);
        EXPECT_EQ(dialog.GetTool(), 0);
        EXPECT_EQ(dialog.GetLibraryIndex(), 1);
        EXPECT_EQ(Shown(dialog, 1394), c.shown);
        EXPECT_EQ(Shown(dialog, 1401), c.unit == 0 ? "0.25" : "0.0098");
    }
}

TEST_F(CutterParameter, TheM83050FlagKeepsTheUpDownAndFastSpeedsDisabled) {
    card.m_Para.m_bM83050 = 1;
    CDlgCutterParameter dialog(nullptr, &card);
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.GetState(), CDlgCutterParameter::State::Normal);
    for (int id : {1387, 1388, 1407}) {
        EXPECT_FALSE(Enabled(dialog, id)) << id;
    }
    EXPECT_TRUE(Enabled(dialog, 1386));
}

TEST_F(CutterParameter, OffsetsToTheLightAndTheRouterShowAndStoreTheNegative) {
    panels.currentHead = 1;  // a router
    card.m_Para.m_deccentricDis_X_router = 3.0;
    CDlgCutterParameter dialog(nullptr, &card);
    dialog.OnInitDialog();
    EXPECT_EQ(Shown(dialog, 1397), "11");
    EXPECT_EQ(Shown(dialog, 1403), "-3");
    Type(dialog, 1397, "5");
    Type(dialog, 1398, "-2");
    Type(dialog, 1403, "5");
    dialog.OnApply();
    EXPECT_EQ(card.m_Para.m_dDisToLightX[1], -5.0);
    EXPECT_EQ(card.m_Para.m_dDisToLightY[1], 2.0);
    EXPECT_EQ(card.m_Para.m_deccentricDis_X_router, -5.0);
}

TEST_F(CutterParameter, SaveAfterATypeChangeResetsTheDepthAdditionAndApplyKeepsIt) {
    {
        panels.currentHead = 1;
        CDlgCutterParameter dialog(nullptr, &card);
        dialog.OnInitDialog();
        Pick(dialog, CDlgCutterParameter::kToolList, 9);  // KISSCUT, no selection dialog
        dialog.OnSave();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(card.m_Para.m_iCurrentTool[1], 8);
        EXPECT_EQ(card.m_Para.m_CutterDepthAdd[1], 0.0);
        EXPECT_EQ(card.m_Para.m_CutterDepthAdd[0], 0.5);
        EXPECT_EQ(boxes, std::vector<std::string>{Text(1577)});
        EXPECT_EQ(panels.calls,
                  (std::vector<std::string>{"RefreshHeadButtons", "LoadFromParameters", "RefreshHeadList"}));
        // Save writes the set to the file, then backs the file up.
        EXPECT_EQ(LoadedFromDisk().m_iCurrentTool[1], 8);
        EXPECT_EQ(ruviri::test::ReadFileBytes(ruviri::test::ProgramFolder() / "Backup" / "VazovEduz.ini"),
                  FileBytes());
    }
    boxes.clear();
    panels.calls.clear();
    {
        CDlgCutterParameter dialog(nullptr, &card);
        panels.currentHead = 1;
        dialog.OnInitDialog();
        Pick(dialog, CDlgCutterParameter::kToolList, 10);  // WHEELCUT
        dialog.OnApply();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(card.m_Para.m_iCurrentTool[1], 9);
        EXPECT_EQ(card.m_Para.m_CutterDepthAdd[1], 0.0);
        card.m_Para.m_CutterDepthAdd[1] = 0.75;
        Pick(dialog, CDlgCutterParameter::kToolList, 8);
        dialog.OnApply();
        EXPECT_EQ(card.m_Para.m_CutterDepthAdd[1], 0.75);
        EXPECT_EQ(boxes, (std::vector<std::string>{Text(1577), Text(1577)}));
        EXPECT_TRUE(panels.calls.empty());
        EXPECT_EQ(LoadedFromDisk().m_iCurrentTool[1], 7);
    }
}

// A Save or Apply that cannot write the file says so, naming the file and why, each time; Save
// then keeps the dialog open and logs nothing as saved.
TEST_F(CutterParameter, ASaveThatCannotWriteTheFileIsShownAndKeepsTheDialogOpen) {
    namespace fs = std::filesystem;
    ASSERT_TRUE(card.SaveParameters());
    const std::string before = FileBytes();
    fs::permissions(ParameterFile(), fs::perms::owner_read, fs::perm_options::replace);
    fs::remove(ruviri::LogFilePath());
    CDlgCutterParameter dialog(nullptr, &card);
    dialog_test::WhenOpen([&](QDialog& open) {
        Type(open, 1386, "55");
        for (const int button : {CDlgCutterParameter::kApply, CDlgCutterParameter::kSave}) {
            SCOPED_TRACE(button);
            boxes.clear();
            Click(open, button);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].find(ParameterFile()), std::string::npos) << boxes[0];
            EXPECT_NE(boxes[0].find("read-only"), std::string::npos) << boxes[0];
            EXPECT_TRUE(open.isVisible());
        }
        open.reject();
    });
    dialog.DoModal();
    EXPECT_EQ(FileBytes(), before);
    const std::string log = ruviri::test::ReadFileBytes(ruviri::LogFilePath());
    EXPECT_NE(log.find("error - "), std::string::npos);
    EXPECT_EQ(log.find(Text(1308)), std::string::npos) << log;
    fs::permissions(ParameterFile(), fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(CutterParameter, AHeadOfType18ShowsNoSelectionAndKeepsItsType) {
    card.m_Para.m_iCurrentTool[0] = 18;
    CDlgCutterParameter dialog(nullptr, &card);
    dialog.OnInitDialog();
    EXPECT_EQ(Item<QComboBox>(dialog, CDlgCutterParameter::kToolList)->currentIndex(), -1);
    EXPECT_EQ(Item<QComboBox>(dialog, CDlgCutterParameter::kToolList)->count(), 19);
    dialog.OnApply();
    EXPECT_EQ(card.m_Para.m_iCurrentTool[0], 18);
}

TEST_F(CutterParameter, AnAppliedValueIsFoundInAFreshLoadOfTheFiles) {
    panels.currentHead = 1;
    CDlgCutterParameter dialog(nullptr, &card);
    dialog.OnInitDialog();
    Type(dialog, 1386, "123.5");
    Type(dialog, 1387, "44");
    Type(dialog, 1401, "0.75");
    dialog.OnApply();
    MachineParameters fresh = LoadedFromDisk();
    EXPECT_EQ(fresh.m_dCuttingSpeedX[1], 123.5);
    EXPECT_EQ(fresh.m_dCutterUpSpeed[7], 44.0);
    EXPECT_EQ(fresh.m_deccentricDis_XX[1], 0.75);
}

TEST_F(CutterParameter, TheCutterEntryEditedReachesTheCutterFileWhenTheDialogGoes) {
    panels.currentHead = 0;
    card.m_Para.m_iCurrentToolIndex[0] = 1;
    {
        CDlgCutterParameter dialog(nullptr, &card);
        dialog.OnInitDialog();
        Type(dialog, 1401, "1.5");
        Type(dialog, 1400, "12");
        dialog.OnSave();
    }
    CCutterInfoList fresh[kCutterListCount];
    LoadToolInfoFile(fresh);
    ASSERT_EQ(fresh[0].GetSize(), 2);
    EXPECT_EQ(fresh[0][1].m_deccentricDis_X, 1.5);
    EXPECT_EQ(fresh[0][1].m_dClinedAngle, 12.0);
}

TEST_F(CutterParameter, CancelAfterEditingEveryFieldLeavesBothFilesAsTheyWere) {
    card.SaveParameters();
    ASSERT_TRUE(SaveToolInfoFile(card.m_arrCutterInfo));
    const std::string parameters = FileBytes();
    const std::string cutters = ruviri::test::ReadFileBytes(ToolInfoFilePath());
    {
        CDlgCutterParameter dialog(nullptr, &card);
        dialog_test::WhenOpen([&](QDialog& open) {
            for (QLineEdit* edit : open.findChildren<QLineEdit*>()) {
                edit->setText("9.5");
            }
            for (QCheckBox* check : open.findChildren<QCheckBox*>()) {
                check->setChecked(!check->isChecked());
            }
            Click(open, CDlgCutterParameter::kCancel);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
    card.SaveParameters();
    EXPECT_EQ(FileBytes(), parameters);
    EXPECT_EQ(ruviri::test::ReadFileBytes(ToolInfoFilePath()), cutters);
}

TEST_F(CutterParameter, ANonNumberIsNamedLeavesTheSetUnchangedAndKeepsTheDialogOpen) {
    card.SaveParameters();
    const std::string before = FileBytes();
    CDlgCutterParameter dialog(nullptr, &card);
    dialog_test::WhenOpen([&](QDialog& open) {
        Type(open, 1386, "55");
        Type(open, 1388, "abc");
        Click(open, CDlgCutterParameter::kApply);
        Click(open, CDlgCutterParameter::kSave);
        EXPECT_TRUE(open.isVisible());
        EXPECT_EQ(card.m_Para.m_dCuttingSpeedX[0], 100.0);
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0], Text(CSettingsDialog::kTextNotANumber) + "\n" + Text(238));
        open.reject();
    });
    dialog.DoModal();
    card.SaveParameters();
    EXPECT_EQ(FileBytes(), before);
}

TEST_F(CutterParameter, TheSwatchTakesTheChosenColourOrTheToolColourDialogsFirstColour) {
    CDlgCutterParameter dialog(nullptr, &card);
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.GetSwatch()->GetColor(CButtonST::BTNST_COLOR_BK_OUT), RGB(0, 128, 255));
    QTimer::singleShot(0, [] {
        auto* chooser = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        ASSERT_EQ(chooser->objectName(), "ColorChooser");
        chooser->setCurrentColor(QColor(1, 2, 3));
        chooser->accept();
    });
    dialog.OnColorClicked();
    EXPECT_EQ(dialog.GetColor(), RGB(1, 2, 3));
    EXPECT_EQ(dialog.GetSwatch()->GetColor(CButtonST::BTNST_COLOR_FG_FOCUS), RGB(1, 2, 3));
    dialog.OnApply();
    EXPECT_EQ(card.m_Para.m_color_assign[0], static_cast<int>(RGB(1, 2, 3)));

    // With customised path settings the tool colour dialog opens for the type.
    card.m_Para.m_bCustomizedPathParas = 1;
    QTimer::singleShot(0, [this] {
        auto* colours = qobject_cast<CSettingsDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(colours, nullptr);
        EXPECT_EQ(colours->GetTemplateId(), 662);
        card.m_Para.m_color_assign[0] = static_cast<int>(RGB(9, 8, 7));
        colours->accept();
    });
    dialog.OnColorClicked();
    EXPECT_EQ(dialog.GetColor(), RGB(9, 8, 7));
}

}  // namespace

namespace {

TEST_F(CutterParameter, AnEditIsDiscardedByAHeadChange) {
    CDlgCutterParameter dialog(nullptr, &card);
    dialog.OnInitDialog();
    Type(dialog, 1387, "77");
    Pick(dialog, CDlgCutterParameter::kHeadList, 1);
    Pick(dialog, CDlgCutterParameter::kHeadList, 0);
    EXPECT_EQ(Shown(dialog, 1387), "30");
    dialog.OnApply();
    EXPECT_EQ(card.m_Para.m_dCutterUpSpeed[0], 30.0);
}

}  // namespace

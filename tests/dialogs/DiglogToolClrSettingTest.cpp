// The cutter type colour dialog: swatches and tooltips, the depth rule, the colour chooser.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QTimer>

#include "controls/ButtonST.h"
#include "dialogs/settings/DiglogToolClrSetting.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/dialogs/SettingsTestSupport.h"

using namespace settings_test;

namespace {

class ToolColours : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        MachineParameters& p = card.m_Para;
        p.m_color_assign[5] = 0xFF8000;  // R0 G128 B255
        p.m_color_assign1[5] = static_cast<int>(RGB(1, 2, 3));
        p.m_color_assign2[5] = static_cast<int>(RGB(4, 5, 6));
        p.m_color_assign3[5] = static_cast<int>(RGB(7, 8, 9));
        p.m_color_depth1[5] = 0.5;
        p.m_color_depth2[5] = 0.6;
        p.m_color_depth3[5] = 0.7;
        p.m_dMaterialThickness = 5.0;
    }
    static void AnswerChooser(const QColor& colour, bool accept) {
        QTimer::singleShot(0, [colour, accept] {
            auto* chooser = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(chooser, nullptr);
            chooser->setCurrentColor(colour);
            if (accept) {
                chooser->accept();
            } else {
                chooser->reject();
            }
        });
    }
};

TEST_F(ToolColours, SwatchesShowTheStoredColoursWithTheirTooltips) {
    CDiglogToolClrSetting dialog(nullptr, &card);
    dialog.SetToolKind(5);
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.Swatch(0)->toolTip(), "R0 G128 B255");
    EXPECT_EQ(dialog.Swatch(3)->toolTip(), "R7 G8 B9");
    for (int colour = 0; colour < 6; ++colour) {
        EXPECT_EQ(dialog.Swatch(0)->GetColor(colour), 0xFF8000u);
    }
    EXPECT_EQ(Shown(dialog, 1383), "1");
    EXPECT_FALSE(Item<QWidget>(dialog, 1383)->isEnabled());
    EXPECT_EQ(Shown(dialog, 1384), "0.5");
    EXPECT_EQ(Shown(dialog, 1387), "5");
    EXPECT_EQ(dialog.windowTitle(), "T1248");
    EXPECT_EQ(Item<QPushButton>(dialog, IDOK)->text(), "T154");
    EXPECT_EQ(Item<QPushButton>(dialog, IDCANCEL)->text(), "T364");
}

TEST_F(ToolColours, DepthsAboveTheThicknessOrBelowZeroBecomeOne) {
    struct Case {
        double thickness;
        const char* typed[3];
        double stored[3];
    };
    const Case cases[] = {
        {5.0, {"2", "6", "-1"}, {2.0, 1.0, 1.0}},
        {0.5, {"0.8", "0.5", "0"}, {1.0, 0.5, 0.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.thickness);
        card.m_Para.m_dMaterialThickness = c.thickness;
        CDiglogToolClrSetting dialog(nullptr, &card);
        dialog.SetToolKind(5);
        dialog.OnInitDialog();
        for (int i = 0; i < 3; ++i) {
            Type(dialog, 1384 + i, c.typed[i]);
        }
        dialog.OnOK();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(card.m_Para.m_color_depth1[5], c.stored[0]);
        EXPECT_EQ(card.m_Para.m_color_depth2[5], c.stored[1]);
        EXPECT_EQ(card.m_Para.m_color_depth3[5], c.stored[2]);
    }
}

TEST_F(ToolColours, CancelInTheChooserLeavesTheSwatchAndOkStoresTheChosenColour) {
    CDiglogToolClrSetting dialog(nullptr, &card);
    dialog.SetToolKind(5);
    dialog.OnInitDialog();
    AnswerChooser(QColor(200, 100, 50), false);
    dialog.OnColorButton(1);
    EXPECT_EQ(dialog.GetColor(1), RGB(1, 2, 3));
    EXPECT_EQ(dialog.Swatch(1)->GetColor(CButtonST::BTNST_COLOR_BK_OUT), RGB(1, 2, 3));
    AnswerChooser(QColor(200, 100, 50), true);
    dialog.OnColorButton(1);
    EXPECT_EQ(dialog.Swatch(1)->toolTip(), "R200 G100 B50");
    EXPECT_EQ(card.m_Para.m_color_assign1[5], static_cast<int>(RGB(1, 2, 3)));
    dialog.OnOK();
    EXPECT_EQ(card.m_Para.m_color_assign1[5], static_cast<int>(RGB(200, 100, 50)));
    // The file follows at the next save.
    card.SaveParameters();
    EXPECT_EQ(LoadedFromDisk().m_color_assign1[5], static_cast<int>(RGB(200, 100, 50)));
    EXPECT_EQ(LoadedFromDisk().m_color_depth1[5], 0.5);
}

TEST_F(ToolColours, CancelStoresNothingAlsoNotAChosenColour) {
    card.SaveParameters();
    const std::string before = FileBytes();
    CDiglogToolClrSetting dialog(nullptr, &card);
    dialog.SetToolKind(5);
    dialog_test::WhenOpen([&](QDialog& open) {
        for (int id : {1384, 1385, 1386}) {
            Type(open, id, "3");
        }
        AnswerChooser(QColor(9, 9, 9), true);
        dialog.OnColorButton(2);
        Click(open, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    card.SaveParameters();
    EXPECT_EQ(FileBytes(), before);
}

TEST_F(ToolColours, ANonNumberDepthIsNamedAndNothingIsStored) {
    CDiglogToolClrSetting dialog(nullptr, &card);
    dialog.SetToolKind(5);
    dialog.OnInitDialog();
    Type(dialog, 1384, "2");
    Type(dialog, 1385, "1e999");
    dialog.OnOK();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(card.m_Para.m_color_depth1[5], 0.5);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], Text(CSettingsDialog::kTextNotANumber) + "\n" + Text(1249));
}

}  // namespace

// The array layout dialog: its texts, the totals that follow the entries, and OK making the
// copies through the array command with the part size of the first curve's group box.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <string>
#include <vector>

#include "app/document/RuviRIDoc.h"
#include "dialogs/DlgLayoutSetting.h"
#include "machine/card/NewMotionCard.h"
#include "tests/app/AppTestSupport.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/dialogs/SettingsTestSupport.h"

namespace {

using settings_test::Click;
using settings_test::Shown;
using settings_test::Text;
using settings_test::Type;

// Checks the array layout dialog on a real document, driven by the same fields and buttons an
// operator would use. The fixture links a card and a document, collects the message boxes shown
// and takes the global links down again afterwards. Steps are handed to WhenOpen before DoModal or
// the array command is called, because those calls block until the dialog closes. The first test
// builds the dialog directly on a curve. The other two put a selected curve in the document and
// send the command, then look at the curves the job holds.
class DlgLayoutSettingTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings_test::LoadNumberedTexts();
        g_pMotionCard = &m_card;
        m_card.m_pDoc = &m_doc;
        ruviri::InstallLayoutSettingDialog();
        // The boxes shown are recorded and answered as a plain box would be.
        ruviri::SetMessageBoxHandler([this](const char* text, UINT flags, UINT) {
            m_boxes.emplace_back(text);
            return ruviri::DefaultMessageBoxAnswer(flags);
        });
    }
    void TearDown() override {
        // The handler captures this fixture, so it has to be gone before m_boxes is destroyed.
        ruviri::SetMessageBoxHandler(nullptr);
        g_pfnRunLayoutSetting = nullptr;
        m_card.m_pDoc = nullptr;
        g_pMotionCard = nullptr;
        g_LangTable.Clear();
    }

    // Appends the curve and enters it in the selection. m_arrSelKind and m_arrSelIndex are
    // parallel: the entry at one position in both names one entity by its kind and its index in
    // that kind's array, so they must grow together.
    CCompoundCurve* AddSelected(CCompoundCurve* curve) {
        curve->m_iIndex = m_doc.AppendCurve(curve);
        curve->m_bSelected = 1;
        m_doc.m_arrSelKind.Add(ENTITY_COMPOUND_CURVE);
        m_doc.m_arrSelIndex.Add(curve->m_iIndex);
        return curve;
    }

    CNewMotionCard m_card;
    CRuviRIDoc m_doc;
    std::vector<std::string> m_boxes;
};

TEST_F(DlgLayoutSettingTest, TextsAndTotalsFollowTheEntries) {
    CCompoundCurve* curve = app_test::MakeRectangle(0, 0, 10, 5);
    // The curve never enters the document here, so the box that gives the part size, 10 x 5, is
    // set by hand.
    curve->m_boxOriginal.Set(0, 10, 0, 5, 0, 0);
    std::vector<std::string> texts;
    QString totalX;
    QString totalY;
    bool spacingYEnabled = true;
    dialog_test::WhenOpen([&](QDialog& open) {
        texts = {open.windowTitle().toStdString(), open.findChild<QLabel*>("1862")->text().toStdString(),
                 open.findChild<QLabel*>("1861")->text().toStdString(),
                 open.findChild<QCheckBox*>("1979")->text().toStdString()};
        Type(open, 1384, "3");
        // Leaving a field is what brings the total up to date, so the signal is sent before the
        // total is read.
        emit open.findChild<QLineEdit*>("1384")->editingFinished();
        totalX = Shown(open, 1388);
        Type(open, 1385, "2");
        emit open.findChild<QLineEdit*>("1385")->editingFinished();
        totalY = Shown(open, 1389);
        // Ticking this box switches the row spacing field off.
        Click(open, 1183);
        spacingYEnabled = open.findChild<QLineEdit*>("1387")->isEnabled();
        Click(open, IDCANCEL);
    });
    CDlgLayoutSetting dialog(m_doc, {curve});
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(texts, (std::vector<std::string>{Text(375), Text(377), Text(1146), Text(927)}));
    // Two gaps of 10 + 20 and the part: 70; one row gap of 5 + 20 and the part: 30.
    EXPECT_EQ(totalX.toStdString(), "70");
    EXPECT_EQ(totalY.toStdString(), "30");
    EXPECT_FALSE(spacingYEnabled);
    // The dialog was given a curve that no document holds, so the test has to free it.
    delete curve;
}

TEST_F(DlgLayoutSettingTest, OkMakesTheCopiesOfTheArrayCommand) {
    AddSelected(app_test::MakeRectangle(0, 0, 10, 5));
    dialog_test::WhenOpen([&](QDialog& open) {
        Type(open, 1384, "2");
        Type(open, 1386, "20");
        Click(open, IDOK);
    });
    // Runs the whole command: it returns after the queued steps have pressed OK, so the copies can
    // be counted right away.
    m_doc.OnCmdMsg(33284);
    // An ungrouped curve's group box follows its own box, 10 x 5: the copy moves by 10 + 20.
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 2);
    EXPECT_NEAR(m_doc.m_arrCurves[1]->GetBoundingRect(true).m_dMinX, 30.0, 1e-9);
    // The command leaves nothing selected, neither the original nor the copy.
    EXPECT_EQ(m_doc.m_arrSelKind.GetSize(), 0);
}

TEST_F(DlgLayoutSettingTest, AnArrayLargerThanTheJobCanHoldIsRefusedAndNothingIsCopied) {
    // One part of 10 x 5 mm; at most 100000 copies and 1e6 mm either way.
    const struct {
        const char* columns;
        const char* rows;
        const char* spacingX;
        const char* spacingY;
        const char* message;  // null: accepted
        int curves;           // in the job afterwards
    } cases[] = {
        {"100001", "1", "20", "20", "1 <= x <= 100000", 1}, {"400", "300", "20", "20", "100000 copies", 1},
        {"2", "1", "1e6", "20", "1000000 mm", 1},           {"1", "2", "20", "-1e6", "1000000 mm", 1},
        {"0", "1", "20", "20", "1 <= x <= 100000", 1},      {"3", "2", "20", "20", nullptr, 6},
    };
    // The count limit applies to the product as well: 400 x 300 is 120000 although both numbers
    // are within range. For the distance, two columns with a gap of 1e6 step by 10 + 1000000,
    // which is over the limit. The accepted 3 x 2 array ends with 6 curves, the original included.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.columns) + " x " + c.rows + ", " + c.spacingX + " / " + c.spacingY);
        m_doc.DeleteContents();
        // The selection is emptied by hand too, so that no index of the previous case stays in
        // front of the new curve.
        m_doc.m_arrSelKind.RemoveAll();
        m_doc.m_arrSelIndex.RemoveAll();
        m_boxes.clear();
        AddSelected(app_test::MakeRectangle(0, 0, 10, 5));
        bool openAfterOk = false;
        dialog_test::WhenOpen([&](QDialog& open) {
            Type(open, 1384, c.columns);
            Type(open, 1385, c.rows);
            Type(open, 1386, c.spacingX);
            Type(open, 1387, c.spacingY);
            Click(open, IDOK);
            // Read straight after OK, because a refused array is recognised by the dialog still
            // being up. It must then be cancelled, or the command below would not return.
            openAfterOk = open.isVisible();
            if (openAfterOk)
                Click(open, IDCANCEL);
        });
        m_doc.OnCmdMsg(33284);
        EXPECT_EQ(m_doc.m_arrCurves.GetSize(), c.curves);
        if (c.message == nullptr) {
            EXPECT_TRUE(m_boxes.empty()) << ::testing::PrintToString(m_boxes);
            EXPECT_FALSE(openAfterOk);
            continue;
        }
        ASSERT_EQ(m_boxes.size(), 1u) << ::testing::PrintToString(m_boxes);
        // A part of the message is compared, so the wording around the limit may change freely.
        EXPECT_NE(m_boxes[0].find(c.message), std::string::npos) << m_boxes[0];
        EXPECT_TRUE(openAfterOk) << "the dialog closed on a refused array";
    }
}

}  // namespace

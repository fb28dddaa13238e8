// The four transform dialogs run by their commands: the fields act on leaving them, the copies
// follow each change and only the change, OK applies the values to the selected curves, Copy
// adds the copies, Cancel leaves the job; the texts and the unit labels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <functional>
#include <string>

#include "app/document/BasicViewLink.h"
#include "app/document/DocCommands.h"
#include "app/document/RuviRIDoc.h"
#include "app/document/TransformDialogs.h"
#include "dialogs/DlgTransfer.h"
#include "machine/parameters/GlobalFunctions.h"
#include "platform/mfc/MessageBox.h"
#include "tests/app/AppTestSupport.h"
#include "tests/dialogs/SettingsTestSupport.h"

namespace {

// Types the text into the edit and leaves it, as the focus moving on would.
void Enter(QWidget& dialog, int id, const char* text) {
    // The widgets carry their control id as object name. setText does not emit editingFinished, so
    // the helper sends it itself; without it the dialog would not act on the new text.
    auto* edit = dialog.findChild<QLineEdit*>(QString::number(id));
    ASSERT_NE(edit, nullptr) << id;
    edit->setText(QString::fromUtf8(text));
    emit edit->editingFinished();
}

// Searches by the common button class, so the same helper serves push buttons, radio buttons and
// check boxes. click runs the connected handlers before it returns, so the result can be checked
// on the next line.
void Press(QWidget& dialog, int id) {
    auto* button = dialog.findChild<QAbstractButton*>(QString::number(id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

// Reads what a field shows, also after the dialog itself has filled it. The id must belong to a
// line edit of the dialog.
std::string FieldText(QWidget& dialog, int id) {
    return dialog.findChild<QLineEdit*>(QString::number(id))->text().toStdString();
}

// Runs the transform dialogs through the document's commands, with a view attached and the message
// boxes recorded. The dialog runner, the box handler, the preview switch and the display unit are
// global, so the fixture sets them up or puts them back for the next test.
class DlgTransferTest : public ::testing::Test {
protected:
    DlgTransferTest() : m_view([] { return CSize(800, 600); }) {
        settings_test::LoadNumberedTexts();
        ruviri::SetMessageBoxHandler([this](const char* text, UINT, UINT) {
            boxes.emplace_back(text);
            return IDOK;
        });
        // The setter returns the runner that was in place. Setting null first is how the old one
        // is obtained, to be restored in the destructor.
        m_previous = SetTransformDialogRunner(nullptr);
        ruviri::InstallTransformDialogs();
        m_doc.AddView(&m_view);
        g_bShowPreview = 0;
    }
    ~DlgTransferTest() override {
        m_doc.DeleteContents();
        // The view is declared after the document and so is destroyed before it; it has to be
        // detached while both still exist.
        m_doc.RemoveView(&m_view);
        SetTransformDialogRunner(m_previous);
        ruviri::SetMessageBoxHandler(nullptr);
        g_iDisplayUnit = 0;
    }

    // Puts the curve into the job and selects it, setting both flags on the curve and the two
    // parallel selection arrays. The index is the position the array returned, so kind and index
    // lead back to this curve.
    CCompoundCurve* Add(CCompoundCurve* curve) {
        curve->m_iIndex = static_cast<int>(m_doc.m_arrCurves.Add(curve));
        curve->m_pDoc = &m_doc;
        curve->m_bCurveSelected = 1;
        curve->m_bSelected = 1;
        m_doc.m_arrSelKind.Add(ENTITY_COMPOUND_CURVE);
        m_doc.m_arrSelIndex.Add(curve->m_iIndex);
        return curve;
    }

    // Runs the command; the steps drive its dialog while it is open, then must close it.
    void RunWithDialog(UINT id, const std::function<void(QDialog&)>& steps) {
        bool reached = false;
        // The timer is set before the command because OnCmdMsg blocks while the dialog is open. It
        // fires in the dialog's event loop, while the locals captured by reference are still
        // alive.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            reached = true;
            steps(*dialog);
            // Steps that leave the dialog open, or stop early at a failed assertion, would
            // otherwise keep the command from returning.
            if (dialog->isVisible()) {
                dialog->reject();
            }
        });
        m_doc.OnCmdMsg(id);
        // Without this check a command that opened no dialog could pass unnoticed, since the steps
        // would never have run.
        EXPECT_TRUE(reached);
    }

    // Gives the box of preview copy k. The copies exist while a dialog is open, so this is to be
    // called from within the steps.
    CBox3D Preview(int k) { return m_doc.m_arrTransformPreview[k]->GetBoundingRect(true); }

    CRuviRIDoc m_doc;
    CBasicViewLink m_view;
    std::vector<std::string> boxes;
    TransformDialogRunner m_previous;
};

TEST_F(DlgTransferTest, MoveByXThenOkMovesTheCurve) {
    CCompoundCurve* curve = Add(app_test::MakeRectangle(0, 0, 10, 10));
    RunWithDialog(33271, [&](QDialog& dialog) {
        Enter(dialog, 1384, "10");
        Enter(dialog, 1385, "0");
        EXPECT_DOUBLE_EQ(Preview(0).m_dMinX, 10.0);
        // The curve itself stays while the dialog is open.
        EXPECT_DOUBLE_EQ(curve->GetBoundingRect(true).m_dMinX, 0.0);
        Press(dialog, IDOK);
    });
    EXPECT_DOUBLE_EQ(curve->GetBoundingRect(true).m_dMinX, 10.0);
    // The preview copies are dropped once the dialog is closed.
    EXPECT_EQ(m_doc.m_arrTransformPreview.GetSize(), 0);
    // This command takes the move back: the left edge returns from 10 to 0, so OK has recorded an
    // undo step.
    m_doc.OnCmdMsg(33109);
    EXPECT_DOUBLE_EQ(curve->GetBoundingRect(true).m_dMinX, 0.0);
}

TEST_F(DlgTransferTest, DistanceAndAngleFillXAndY) {
    Add(app_test::MakeRectangle(0, 0, 10, 10));
    RunWithDialog(33271, [&](QDialog& dialog) {
        // The angle is still 0 here, so a distance of 10 goes entirely into x.
        Enter(dialog, 1386, "10");
        EXPECT_EQ(FieldText(dialog, 1384), "10");
        Enter(dialog, 1387, "90");
        // At 90 degrees x is 10 times the cosine and y 10 times the sine, giving 0 and 10. The
        // cosine is not exactly zero in floating point, hence the tolerance.
        EXPECT_NEAR(std::stod(FieldText(dialog, 1384)), 0.0, 1e-9);
        EXPECT_NEAR(std::stod(FieldText(dialog, 1385)), 10.0, 1e-9);
        // The copies moved by the change only: from (10, 0) to (0, 10).
        EXPECT_NEAR(Preview(0).m_dMinX, 0.0, 1e-9);
        EXPECT_NEAR(Preview(0).m_dMinY, 10.0, 1e-9);
        // Leaving a field unchanged moves nothing.
        Enter(dialog, 1387, "90");
        EXPECT_NEAR(Preview(0).m_dMinY, 10.0, 1e-9);
    });
}

TEST_F(DlgTransferTest, InchModeMovesInInchesAndLabelsTheUnit) {
    // Has to be set before the command, since the dialog takes its labels from the unit when it is
    // built. The destructor sets it back to 0.
    g_iDisplayUnit = 1;
    CCompoundCurve* curve = Add(app_test::MakeRectangle(0, 0, 10, 10));
    RunWithDialog(33271, [&](QDialog& dialog) {
        int inchLabels = 0;
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            inchLabels += label->text() == "inch" ? 1 : 0;
        }
        EXPECT_EQ(inchLabels, 3);
        Enter(dialog, 1384, "1");
        // The field holds inches but the geometry stays in millimetres, so a typed 1 moves the
        // copy by 25.400000000102.
        EXPECT_DOUBLE_EQ(Preview(0).m_dMinX, 25.400000000102);
        Press(dialog, IDOK);
    });
    EXPECT_DOUBLE_EQ(curve->GetBoundingRect(true).m_dMinX, 25.400000000102);
}

TEST_F(DlgTransferTest, RotateNinetyAboutTheCommonCentre) {
    CCompoundCurve* curve = Add(app_test::MakeRectangle(0, 0, 40, 10));
    RunWithDialog(33272, [&](QDialog& dialog) {
        Enter(dialog, 1387, "45");
        // The second angle replaces the first, so the copy turns by a further 45 degrees, not 90.
        // The 40 x 10 rectangle has its centre at (20, 5). Turned by 90 degrees it is 10 wide and
        // 40 high, so its left edge is 20 - 5 = 15 and its bottom 5 - 20 = -15.
        Enter(dialog, 1387, "90");
        EXPECT_NEAR(Preview(0).m_dMinX, 15.0, 1e-9);
        Press(dialog, IDOK);
    });
    EXPECT_NEAR(curve->GetBoundingRect(true).m_dMinY, -15.0, 1e-9);
    m_doc.OnCmdMsg(33109);
    EXPECT_NEAR(curve->GetBoundingRect(true).m_dMinY, 0.0, 1e-9);
}

TEST_F(DlgTransferTest, MirrorSwitchingAxesLeavesOneMirror) {
    // An L shape, so every mirror shows in the vertices.
    Add(app_test::MakeCurve({{0, 0}, {10, 0}, {10, 2}, {2, 2}, {2, 20}, {0, 20}}, true));
    RunWithDialog(33273, [&](QDialog& dialog) {
        // Built on the vertical axis: already mirrored in x about x = 5.
        EXPECT_EQ(app_test::VerticesOf(m_doc.m_arrTransformPreview[0]).front(), std::make_pair(10.0, 0.0));
        // The other axis mirrors in y about y = 10, so the first vertex (0, 0) goes to (0, 20). If
        // the earlier mirror were still in place, it would be at (10, 20).
        Press(dialog, 1055);
        EXPECT_EQ(app_test::VerticesOf(m_doc.m_arrTransformPreview[0]).front(), std::make_pair(0.0, 20.0));
        Press(dialog, 1054);
        EXPECT_EQ(app_test::VerticesOf(m_doc.m_arrTransformPreview[0]).front(), std::make_pair(10.0, 0.0));
        EXPECT_FALSE(dialog.findChild<QWidget*>("1056")->isVisible());
    });
}

TEST_F(DlgTransferTest, OffsetPreviewFollowsOnlyTheChange) {
    CCompoundCurve* curve = Add(app_test::MakeRectangle(0, 0, 20, 20));
    RunWithDialog(33274, [&](QDialog& dialog) {
        // On this side the offset grows the square, so 5 puts the left edge at -5.
        Press(dialog, 1055);
        Enter(dialog, 1387, "5");
        EXPECT_NEAR(Preview(0).m_dMinX, -5.0, 1e-6);
        // The new distance is measured from the original curve: the edge goes to -3, not to -8.
        Enter(dialog, 1387, "3");
        EXPECT_NEAR(Preview(0).m_dMinX, -3.0, 1e-6);
        // Changing the side keeps the distance and rebuilds the copy inwards, from -3 to 3.
        Press(dialog, 1054);
        EXPECT_NEAR(Preview(0).m_dMinX, 3.0, 1e-6);
        Enter(dialog, 1387, "2");
        Press(dialog, IDOK);
    });
    // Right 2 shrinks the square by 2 mm on every side.
    EXPECT_NEAR(curve->GetBoundingRect(true).m_dMinX, 2.0, 1e-6);
    EXPECT_NEAR(curve->GetBoundingRect(true).m_dMaxX, 18.0, 1e-6);
}

TEST_F(DlgTransferTest, AMoveOrOffsetBeyondItsRangeIsRefusedByNameAndTheJobStays) {
    // Moves within +-1e6 mm, an offset within +-1e5 mm, a turn within +-360 degrees.
    const struct {
        UINT command;
        int edit;
        const char* typed;
        const char* range;  // in the message; null: accepted
        double minX;        // of the 20 mm square afterwards
    } cases[] = {
        {33271, 1384, "1000001", "-1000000 <= x <= 1000000 mm", 0.0},
        {33271, 1385, "-1e12", "-1000000 <= x <= 1000000 mm", 0.0},
        {33271, 1386, "2e6", "-1000000 <= x <= 1000000 mm", 0.0},
        {33271, 1384, "999999", nullptr, 999999.0},
        {33274, 1387, "100001", "-100000 <= x <= 100000 mm", 0.0},
        {33274, 1387, "-1e12", "-100000 <= x <= 100000 mm", 0.0},
        {33274, 1387, "2", nullptr, 2.0},
        {33272, 1387, "361", "-360 <= x <= 360", 0.0},
    };
    // For instance, 1000001 in the x field is refused and the square keeps its left edge at 0,
    // while 999999 is just inside and moves the edge there. The distance field has the same limit
    // as x and y.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.command) + " " + std::to_string(c.edit) + " = " + c.typed);
        m_doc.DeleteContents();
        m_doc.m_arrSelKind.RemoveAll();
        m_doc.m_arrSelIndex.RemoveAll();
        boxes.clear();
        CCompoundCurve* curve = Add(app_test::MakeRectangle(0, 0, 20, 20));
        bool openAfterOk = false;
        RunWithDialog(c.command, [&](QDialog& dialog) {
            if (c.command == 33274)
                Press(dialog, 1054);  // the right side, inwards on the square
            Enter(dialog, c.edit, c.typed);
            // OK is pressed after the field has been left, so a refused value may be reported more
            // than once. That is why the checks below look at every box instead of expecting
            // exactly one.
            Press(dialog, IDOK);
            // Read here because RunWithDialog rejects a dialog that is still open as soon as the
            // steps are done.
            openAfterOk = dialog.isVisible();
        });
        EXPECT_NEAR(curve->GetBoundingRect(true).m_dMinX, c.minX, 1e-6);
        if (c.range == nullptr) {
            EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
            EXPECT_FALSE(openAfterOk);
            continue;
        }
        ASSERT_FALSE(boxes.empty());
        for (const std::string& box : boxes)
            EXPECT_NE(box.find(c.range), std::string::npos) << box;
        EXPECT_TRUE(openAfterOk) << "the dialog closed on a refused value";
        // A refused value must not leave an undo step that would change nothing.
        EXPECT_FALSE(m_doc.m_UndoStack.CanUndo());
    }
}

TEST_F(DlgTransferTest, CancelLeavesTheCurvesAndCopyAddsTheCopies) {
    CCompoundCurve* curve = Add(app_test::MakeRectangle(0, 0, 10, 10));
    RunWithDialog(33271, [&](QDialog& dialog) {
        Enter(dialog, 1384, "7");
        Press(dialog, 1949);
        // The check box turns the global preview switch on at once; closing the dialog has to turn
        // it off again, as checked below.
        EXPECT_EQ(g_bShowPreview, 1);
        Press(dialog, IDCANCEL);
    });
    EXPECT_DOUBLE_EQ(curve->GetBoundingRect(true).m_dMinX, 0.0);
    EXPECT_EQ(m_doc.m_arrCurves.GetSize(), 1);
    EXPECT_EQ(g_bShowPreview, 0);
    RunWithDialog(33271, [&](QDialog& dialog) {
        Enter(dialog, 1384, "10");
        // Copy closes the dialog like OK does, but leaves the original at 0 and adds the moved
        // copy at 10 as a second, selected curve.
        Press(dialog, 1597);
        EXPECT_FALSE(dialog.isVisible());
    });
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 2);
    EXPECT_DOUBLE_EQ(curve->GetBoundingRect(true).m_dMinX, 0.0);
    EXPECT_DOUBLE_EQ(m_doc.m_arrCurves[1]->GetBoundingRect(true).m_dMinX, 10.0);
    EXPECT_EQ(m_doc.m_arrCurves[1]->m_bCurveSelected, 1);
    // Neither the cancelled move nor the copying has put anything on the undo stack.
    EXPECT_FALSE(m_doc.m_UndoStack.CanUndo());
}

TEST_F(DlgTransferTest, TextsComeFromTheLanguageTable) {
    Add(app_test::MakeRectangle(0, 0, 10, 10));
    const struct {
        UINT id;
        int caption;
    } cases[] = {{33271, 393}, {33272, 401}, {33273, 387}, {33274, 397}};
    // The title differs for each command, while Copy, the preview box and OK share their text
    // numbers. The steps do not close the dialog; RunWithDialog does.
    for (const auto& c : cases) {
        RunWithDialog(c.id, [&](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle().toStdString(), settings_test::Text(c.caption));
            EXPECT_EQ(dialog.findChild<QPushButton*>("1597")->text().toStdString(), settings_test::Text(391));
            EXPECT_EQ(dialog.findChild<QCheckBox*>("1949")->text().toStdString(), settings_test::Text(392));
            EXPECT_EQ(dialog.findChild<QPushButton*>("1")->text().toStdString(), settings_test::Text(362));
        });
    }
}

}  // namespace

// The small drawing tool windows on a document of their own: the size-mark teeth tool and its
// tooth sizes, the alignment panel, the curve-name list and the barcode settings.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <filesystem>
#include <functional>

#include "app/document/BasicViewLink.h"
#include "app/document/DocDisplayState.h"
#include "app/document/RuviRIDoc.h"
#include "controls/listCtrl/GridListCtrlEx.h"
#include "dialogs/settings/AllignPanel.h"
#include "dialogs/settings/DlgBarcodeSetting.h"
#include "dialogs/settings/DlgCodeTeeth.h"
#include "dialogs/settings/DlgCurveNames.h"
#include "geometry/entities/Line.h"
#include "machine/parameters/GlobalFunctions.h"
#include "tests/app/AppTestSupport.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/dialogs/SettingsTestSupport.h"
#include "view/RuviRIView.h"

namespace fs = std::filesystem;
using app_test::MakeRectangle;
using settings_test::SettingsFixture;

namespace {

// Drives the teeth tool, the alignment panel, the curve-name list and the barcode settings through
// their controls and checks what reaches the document, the card and the files. The fixture
// supplies a document with a view and a card, and resets the global edit mode around each test.
// The teeth tool keeps its values in a record that the controls change directly and that the view
// reads through a hook. Picking sets edit mode 12 and marks a target curve, and leaving by OnOK
// writes the record to a file that the next tool loads. The helpers find controls by their id and
// imitate an operator leaving a field.
template <class T>
T* Item(QWidget& dialog, int id) {
    T* item = dialog.findChild<T*>(QString::number(id));
    EXPECT_NE(item, nullptr) << id;
    return item;
}

// Types the text and takes the focus away, as moving to another control does.
void TypeAndLeave(QWidget& dialog, int id, const char* text) {
    // Setting the text does not tell the dialog anything; a line edit reports the end of editing
    // when it loses the focus. sendEvent delivers the event directly, so the dialog has reacted by
    // the time it returns.
    auto* edit = Item<QLineEdit>(dialog, id);
    edit->setText(text);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(edit, &out);
}

// Builds on the settings fixture, whose card and message box list are used here. The global card
// pointer is saved and put back, because the windows under test may look at it.
class DrawingToolWindows : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        m_previousCard = g_pMotionCard;
        g_pMotionCard = &card;
        m_doc.SetCard(&card);
        // Corner 0 is the starting point; the alignment test goes through the other corners
        // itself.
        card.m_Para.m_bOriginPosition = 0;
        m_doc.AddView(&m_view);
        g_iEditMode = 0;
        // A file left by an earlier test would be loaded by the next tool and replace its starting
        // values.
        fs::remove(CDlgCodeTeeth::ParameterFilePath());
    }
    void TearDown() override {
        // The curves go while the view is still attached, then the view is detached, before the
        // base fixture takes the card down.
        m_doc.DeleteContents();
        m_doc.RemoveView(&m_view);
        g_pMotionCard = m_previousCard;
        g_iEditMode = 0;
        SettingsFixture::TearDown();
    }

    // Adds the curve to the job and, unless told otherwise, to the selection. The order of the
    // calls matters to the tests: the first selected curve becomes the pick target and the
    // alignment reference.
    CCompoundCurve* Add(CCompoundCurve* curve, bool select = true) {
        curve->m_iIndex = static_cast<int>(m_doc.m_arrCurves.Add(curve));
        curve->m_pDoc = &m_doc;
        if (select) {
            curve->m_bCurveSelected = 1;
            curve->m_bSelected = 1;
            m_doc.m_arrSelKind.Add(ENTITY_COMPOUND_CURVE);
            m_doc.m_arrSelIndex.Add(curve->m_iIndex);
        }
        return curve;
    }

    CBasicViewLink m_view{[] { return CSize(800, 600); }};
    // Declared after the view, so the document is destroyed first and the view outlives it.
    CRuviRIDoc m_doc;
    CNewMotionCard* m_previousCard = nullptr;
};

// --- Size-mark teeth tool ------------------------------------------------------------------------

TEST_F(DrawingToolWindows, WithoutAFileTheToolStartsFromItsChosenValues) {
    CDlgCodeTeeth tool(&m_doc);
    tool.OnInitDialog();
    // A reference to the tool's live record, the same one its controls write to.
    const CodeTeethPara& p = tool.Param();
    EXPECT_EQ(p.codeNum, 1);
    EXPECT_FALSE(p.dir || p.half || p.round);
    EXPECT_EQ(p.rould_r, 0.0);
    EXPECT_EQ(p.teeth_width, 2);
    EXPECT_EQ(p.teeth_height, 3);
    EXPECT_EQ(p.teeth_gap, 2);
    EXPECT_EQ(p.teeth_gap_half, 4);
    EXPECT_EQ(Item<QLineEdit>(tool, 1383)->text(), "1");
    EXPECT_FALSE(Item<QCheckBox>(tool, 1183)->isChecked());
    EXPECT_EQ(tool.windowTitle(), "T990");
    EXPECT_EQ(Item<QPushButton>(tool, 1)->text(), "T819");
}

TEST_F(DrawingToolWindows, EachControlPutsItsOwnValueIntoTheRecordAtOnce) {
    CDlgCodeTeeth tool(&m_doc);
    tool.OnInitDialog();
    Item<QCheckBox>(tool, 1183)->click();
    EXPECT_TRUE(tool.Param().dir);
    EXPECT_FALSE(tool.Param().half);
    Item<QCheckBox>(tool, 1184)->click();
    EXPECT_TRUE(tool.Param().half);
    Item<QCheckBox>(tool, 1185)->click();
    EXPECT_TRUE(tool.Param().round);
    // The window takes a number of 1 to 50, as its label says: 0 and 60 are refused with a message
    // and leave the number as it was; the radius edit only the radius.
    for (const char* typed : {"0", "60", "7"}) {
        // The number starts at 1. Both 0 and 60 leave it there and add one message each, while 7
        // is stored and adds none. Counting from the previous size lets a single list of boxes
        // serve all rounds.
        const int before = tool.Param().codeNum;
        const std::size_t told = boxes.size();
        TypeAndLeave(tool, 1383, typed);
        const bool inside = std::atoi(typed) >= 1 && std::atoi(typed) <= 50;
        EXPECT_EQ(tool.Param().codeNum, inside ? std::atoi(typed) : before) << typed;
        EXPECT_EQ(boxes.size(), told + (inside ? 0 : 1)) << typed;
    }
    TypeAndLeave(tool, 1384, "1.5");
    EXPECT_EQ(tool.Param().rould_r, 1.5);
    // Shows that the radius went into its own member: the number is still the 7 accepted last.
    EXPECT_EQ(tool.Param().codeNum, 7);
    // Not a number: the operator is told and the record keeps its value.
    TypeAndLeave(tool, 1384, "abc");
    EXPECT_EQ(tool.Param().rould_r, 1.5);
    EXPECT_FALSE(boxes.empty());
}

TEST_F(DrawingToolWindows, ShapeSettingsTakeTheFourSizesOnOkAndKeepThemOnCancel) {
    CDlgCodeTeeth tool(&m_doc);
    tool.OnInitDialog();
    struct Case {
        int button;
        int width, height, gap, half;
    };
    // Cancel comes first, so the OK round can still expect 2 and 3 in the fields. That they are
    // unchanged also proves that Cancel threw the typed values away.
    const Case cases[] = {{IDCANCEL, 2, 3, 2, 4}, {IDOK, 5, 6, 7, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        dialog_test::WhenOpen([&](QDialog& open) {
            EXPECT_EQ(open.windowTitle(), "T997");
            EXPECT_EQ(Item<QLineEdit>(open, 1383)->text(), "2");
            EXPECT_EQ(Item<QLineEdit>(open, 1384)->text(), "3");
            Item<QLineEdit>(open, 1383)->setText("5");
            Item<QLineEdit>(open, 1384)->setText("6");
            Item<QLineEdit>(open, 1385)->setText("7");
            Item<QLineEdit>(open, 1386)->setText("8");
            Item<QPushButton>(open, c.button)->click();
        });
        // The button opens the sizes dialog modally, so the click returns after it has closed and
        // the record can be read at once.
        Item<QPushButton>(tool, 1490)->click();
        EXPECT_EQ(tool.Param().teeth_width, c.width);
        EXPECT_EQ(tool.Param().teeth_height, c.height);
        EXPECT_EQ(tool.Param().teeth_gap, c.gap);
        EXPECT_EQ(tool.Param().teeth_gap_half, c.half);
    }
}

TEST_F(DrawingToolWindows, PickMakesTheFirstSelectedCurveTheTargetInModeTwelve) {
    CCompoundCurve* first = Add(MakeRectangle(0, 0, 10, 10));
    Add(MakeRectangle(20, 0, 30, 10));
    first->m_bHoverValid = 1;
    // A target that left the job meanwhile is not touched.
    CCompoundCurve gone;
    // This curve lies on the stack and is not in the document's array, yet the document still
    // points to it. Its flag staying true shows that the tool did not write to a target it could
    // not find in the job.
    gone.m_bCodeTeethTarget = true;
    m_doc.m_pCodeTeethCurve = &gone;
    CDlgCodeTeeth tool(&m_doc);
    tool.OnInitDialog();
    Item<QPushButton>(tool, 1489)->click();
    EXPECT_EQ(g_iEditMode, 12);
    EXPECT_EQ(m_doc.m_pCodeTeethCurve, first);
    EXPECT_TRUE(first->m_bCodeTeethTarget);
    // Picking also clears the hover mark of the new target.
    EXPECT_EQ(first->m_bHoverValid, 0);
    EXPECT_TRUE(gone.m_bCodeTeethTarget);

    // Close writes the file, clears the target and leaves the mode.
    TypeAndLeave(tool, 1383, "23");
    tool.OnOK();
    EXPECT_EQ(g_iEditMode, 0);
    EXPECT_EQ(m_doc.m_pCodeTeethCurve, nullptr);
    EXPECT_FALSE(first->m_bCodeTeethTarget);
    ASSERT_TRUE(fs::exists(CDlgCodeTeeth::ParameterFilePath()));
    // The constructor already loads the file and fills the fields, so OnInitDialog is not needed
    // before the checks.
    CDlgCodeTeeth again(&m_doc);
    EXPECT_EQ(again.Param().codeNum, 23);
    // Written and read back too, though it was never changed, so the file carries more than the
    // edited number.
    EXPECT_EQ(again.Param().teeth_gap_half, 4);
    EXPECT_EQ(Item<QLineEdit>(again, 1383)->text(), "23");
}

TEST_F(DrawingToolWindows, PickWithoutASelectedCurveOnlySwitchesTheMode) {
    auto* line = new CLine(0, 0, 10, 0);
    m_doc.m_arrLines.Add(line);
    // The line takes the first place in the selection and the curve the second. The target stays
    // null, so a curve further back in the selection is not picked up.
    m_doc.m_arrSelKind.Add(1);
    m_doc.m_arrSelIndex.Add(0);
    Add(MakeRectangle(0, 0, 10, 10));
    CDlgCodeTeeth tool(&m_doc);
    tool.OnInitDialog();
    tool.OnPick();
    EXPECT_EQ(g_iEditMode, 12);
    EXPECT_EQ(m_doc.m_pCodeTeethCurve, nullptr);
}

TEST_F(DrawingToolWindows, TheCloseBoxKeepsTheValuesAndTheTargetButWritesNoFile) {
    CCompoundCurve* curve = Add(MakeRectangle(0, 0, 10, 10));
    CDlgCodeTeeth tool(&m_doc);
    tool.OnInitDialog();
    tool.OnPick();
    TypeAndLeave(tool, 1383, "9");
    // Shown first so that close acts on a visible window, as the close box would.
    tool.show();
    tool.close();
    EXPECT_FALSE(tool.isVisible());
    EXPECT_EQ(g_iEditMode, 0);
    EXPECT_EQ(tool.Param().codeNum, 9);
    // Unlike OnOK, which clears the target, the close box leaves the curve marked; both leave the
    // edit mode.
    EXPECT_TRUE(curve->m_bCodeTeethTarget);
    EXPECT_FALSE(fs::exists(CDlgCodeTeeth::ParameterFilePath()));
}

TEST_F(DrawingToolWindows, TheOpenerMakesOneWindowAtTheRightEdgeAndTheViewReadsItsRecord) {
    EXPECT_FALSE(static_cast<bool>(CodeTeethSettingsHook()));
    QObject* window = ShowCodeTeethToolWindow(nullptr, m_doc, 900, 120);
    auto* tool = qobject_cast<CDlgCodeTeeth*>(window);
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(tool->isVisible());
    // QRect::right is the last column inside the rectangle, so one is added to get the edge at
    // 900.
    EXPECT_EQ(tool->frameGeometry().right() + 1, 900);
    EXPECT_EQ(tool->frameGeometry().top(), 120);
    // Given the window it returned before, the opener hands back the same one instead of making
    // another.
    EXPECT_EQ(ShowCodeTeethToolWindow(window, m_doc, 900, 120), window);
    // The change is made in the tool's record and read through the hook, so the hook follows the
    // current values rather than a snapshot from the opening.
    tool->Param().codeNum = 17;
    ASSERT_TRUE(static_cast<bool>(CodeTeethSettingsHook()));
    EXPECT_EQ(CodeTeethSettingsHook()().codeNum, 17);
    // The window was opened without a parent, so the test deletes it. That must also empty the
    // hook, or the view would read from a window that is gone.
    delete tool;
    EXPECT_FALSE(static_cast<bool>(CodeTeethSettingsHook()));
}

// --- Alignment panel -----------------------------------------------------------------------------

TEST_F(DrawingToolWindows, TheEdgeButtonsAlignToTheFirstCurveAndOneUndoPutsAllBack) {
    // Which extent of both curves agrees afterwards (0 lefts, 1 rights, 2 bottoms, 3 tops) for
    // each button and each origin corner of the machine.
    enum { Lefts, Rights, Bottoms, Tops };
    struct Case {
        int corner;
        int button;
        int edge;
    };
    const Case cases[] = {
        {0, 2123, Lefts},   {0, 2125, Rights},  {0, 2122, Bottoms}, {0, 2124, Tops},
        {1, 2123, Tops},    {1, 2125, Bottoms}, {1, 2122, Lefts},   {1, 2124, Rights},
        {2, 2123, Rights},  {2, 2125, Lefts},   {2, 2122, Tops},    {2, 2124, Bottoms},
        {3, 2123, Bottoms}, {3, 2125, Tops},    {3, 2122, Rights},  {3, 2124, Lefts},
    };
    // What a button does on the drawing turns with the machine's origin: 2123 aligns the lefts at
    // corner 0 but the tops at corner 1. At corner 0 it moves the second curve from x 50..60 to
    // 10..20, next to the unmoved reference at 10..30.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "corner " << c.corner << " button " << c.button);
        // Set before the panel is made and clicked, so the panel works with this corner.
        card.m_Para.m_bOriginPosition = c.corner;
        m_doc.DeleteContents();
        m_doc.m_arrSelKind.RemoveAll();
        m_doc.m_arrSelIndex.RemoveAll();
        CCompoundCurve* reference = Add(MakeRectangle(10, 10, 30, 20));
        CCompoundCurve* other = Add(MakeRectangle(50, 40, 60, 80));
        CAllignPanel panel(nullptr, &m_doc);
        Item<QToolButton>(panel, c.button)->click();
        const CBox3D a = reference->GetBoundingRect(true);
        const CBox3D b = other->GetBoundingRect(true);
        // The extents are listed in the order of the enum, so the edge of the case serves as index
        // into both arrays.
        const double ea[4] = {a.m_dMinX, a.m_dMaxX, a.m_dMinY, a.m_dMaxY};
        const double eb[4] = {b.m_dMinX, b.m_dMaxX, b.m_dMinY, b.m_dMaxY};
        EXPECT_DOUBLE_EQ(ea[c.edge], eb[c.edge]);
        // The reference stays; the other curve keeps its size.
        EXPECT_DOUBLE_EQ(a.m_dMinX, 10.0);
        EXPECT_DOUBLE_EQ(a.m_dMinY, 10.0);
        EXPECT_DOUBLE_EQ(b.m_dMaxX - b.m_dMinX, 10.0);
        EXPECT_DOUBLE_EQ(b.m_dMaxY - b.m_dMinY, 40.0);
        // A single undo has to bring the curve back to (50, 40).
        m_doc.OnUndo();
        const CBox3D back = other->GetBoundingRect(true);
        EXPECT_DOUBLE_EQ(back.m_dMinX, 50.0);
        EXPECT_DOUBLE_EQ(back.m_dMinY, 40.0);
    }
}

TEST_F(DrawingToolWindows, AlignmentWithOneCurveAmongOtherEntitiesMovesNothing) {
    m_doc.m_arrLines.Add(new CLine(0, 0, 100, 100));
    m_doc.m_arrSelKind.Add(1);
    m_doc.m_arrSelIndex.Add(0);
    // Two entities are selected but just one is a curve, so there is no second curve to move and
    // each of the seven buttons must do nothing.
    CCompoundCurve* curve = Add(MakeRectangle(50, 40, 60, 80));
    CAllignPanel panel(nullptr, &m_doc);
    for (int id : {2122, 2123, 2124, 2125, 2126, 2127, 2128})
        Item<QToolButton>(panel, id)->click();
    const CBox3D box = curve->GetBoundingRect(true);
    EXPECT_DOUBLE_EQ(box.m_dMinX, 50.0);
    EXPECT_DOUBLE_EQ(box.m_dMinY, 40.0);
    // "<<" clears the selection and hides the panel.
    panel.show();
    Item<QToolButton>(panel, 1)->click();
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(m_doc.m_arrSelKind.GetSize(), 0);
}

// --- Curve names ---------------------------------------------------------------------------------

TEST_F(DrawingToolWindows, AdjacentCurvesOfOneNameShareARowThatShowsAndHidesThem) {
    const char* names[] = {"door", "door", "frame"};
    std::vector<CCompoundCurve*> curves;
    for (int i = 0; i < 3; ++i) {
        CCompoundCurve* curve = Add(MakeRectangle(10.0 * i, 0, 10.0 * i + 5, 5), false);
        // The name shown in the list is the curve's layer string.
        curve->m_strLayer = names[i];
        curves.push_back(curve);
    }
    CDlgCurveNames window(&m_doc);
    CGridListCtrlEx* list = window.List();
    // The constructor has already filled the list. The two neighbouring doors make one row and the
    // frame another, so three curves give two rows.
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItemText(0, 1), "door");
    EXPECT_EQ(list->GetItemText(1, 1), "frame");
    EXPECT_TRUE(list->GetCheck(0));
    // The operator unticks the row.
    list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    // One tick stands for the whole run of curves: both doors are hidden and the frame is left
    // alone.
    EXPECT_EQ(curves[0]->m_bHidden, 1);
    EXPECT_EQ(curves[1]->m_bHidden, 1);
    EXPECT_EQ(curves[2]->m_bHidden, 0);
    // Refresh shows every curve again and refills the list.
    curves[2]->m_strLayer = "door";
    Item<QPushButton>(window, 2032)->click();
    // With the third curve renamed, all three are neighbours of the same name and fall into one
    // row, ticked again because the refresh has shown them.
    ASSERT_EQ(list->GetItemCount(), 1);
    EXPECT_TRUE(list->GetCheck(0));
    EXPECT_EQ(curves[0]->m_bHidden, 0);
}

// --- Barcode settings ----------------------------------------------------------------------------

TEST_F(DrawingToolWindows, BarcodeSettingsRoundTripThroughTheParameterFile) {
    struct Case {
        int unit;
        const char* x;
        const char* y;
        double mmX, mmY;
    };
    const Case cases[] = {{0, "12.5", "40", 12.5, 40.0}, {1, "1", "2", 25.4, 50.8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        // Set before the dialog opens, so the fields are read in this unit. In inches, 1 and 2 are
        // stored as 25.4 and 50.8 mm, within the tolerance.
        g_iDisplayUnit = c.unit;
        // Cleared for each round, so the 1 found later can only come from ticking the box.
        card.m_Para.m_bAutoCutAfterBarcode = 0;
        CDlgBarcodeSetting dialog(nullptr, &card);
        dialog_test::WhenOpen([&](QDialog& open) {
            EXPECT_EQ(open.windowTitle(), "T1552");
            Item<QCheckBox>(open, 1183)->setChecked(true);
            Item<QLineEdit>(open, 1385)->setText(c.x);
            Item<QLineEdit>(open, 1386)->setText(c.y);
            Item<QPushButton>(open, IDOK)->click();
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        // OK changes the card's parameters in memory. Saving them and loading a separate copy from
        // disk shows that the values survive the file as well.
        ASSERT_TRUE(card.SaveParameters());
        const MachineParameters loaded = LoadedFromDisk();
        EXPECT_EQ(loaded.m_bAutoCutAfterBarcode, 1);
        EXPECT_NEAR(loaded.m_dFirstLocationPt_X, c.mmX, 1e-9);
        EXPECT_NEAR(loaded.m_dFirstLocationPt_Y, c.mmY, 1e-9);
        // Opened again, it shows what was stored.
        CDlgBarcodeSetting reopened(nullptr, &card);
        reopened.OnInitDialog();
        EXPECT_TRUE(Item<QCheckBox>(reopened, 1183)->isChecked());
        // Converted back from millimetres to the display unit, the field must show the very text
        // that was typed.
        EXPECT_EQ(Item<QLineEdit>(reopened, 1385)->text(), c.x);
    }
    // The unit is global, so it is set back to millimetres for the tests that follow.
    g_iDisplayUnit = 0;
}

}  // namespace

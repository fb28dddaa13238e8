// The layer path parameter window on the document's layer records: what it loads, the defaults of
// a head, the depth limits on leaving an edit, Save onto the layer's curves, the colour, the tool
// number rule, and the window that the layer panel makes once and switches.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>

#include "app/document/LayerRecord.h"
#include "app/document/MainWindowLink.h"
#include "app/document/RuviRIDoc.h"
#include "controls/ButtonST.h"
#include "controls/listCtrl/ImpDataColorListCtrl.h"
#include "geometry/entities/Line.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/dialogs/SettingsTestSupport.h"
#include "tests/support/TextFitCheck.h"
#include "dialogs/toolpath/DlgLayerPathParameter.h"
#include "dialogs/toolpath/PathParameterWindows.h"

using namespace settings_test;

namespace {

// These numbers are entries of m_iCurrentTool. The tool combo 1577 lists a tool one place further
// down, so tool 7 stands at index 8 and tool 0 at index 1.
constexpr int kRouter = 7;
constexpr int kKissCut = 8;

bool Enabled(QWidget& dialog, int id) {
    QWidget* item = Item<QWidget>(dialog, id);
    return item != nullptr && item->isEnabled();
}

// setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user. It is
// emitted by hand so that a handler for the operator's choice runs as well.
void PickCutter(CDlgLayerPathParameter& window, int index) {
    auto* combo = Item<QComboBox>(window, 1576);
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// The edit loses the focus, as when the operator moves on.
void LeaveEdit(QWidget& window, int id, const QString& text) {
    Type(window, id, text);
    // The event is sent straight to the edit, so the window need not be active. sendEvent returns
    // after the handlers have run, and the tests can check the message and the restored value at
    // once.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(Item<QWidget>(window, id), &out);
}

// Stands in for the main window. The panel refresh is counted because the colour test checks it;
// the other calls are accepted and do nothing.
class RecordingFrame : public IMainWindowLink {
public:
    void RefreshLayerPanel() override { ++layerPanelRefreshes; }
    void RefreshFileTree() override {}
    void RefreshGCodePanel() override {}
    void PostText(const CString&) override {}
    void LayoutPanesForNewJob() override {}
    int layerPanelRefreshes = 0;
};

// The fixture sets up a document with three layers and a machine with kCutterCount heads. The
// values of the layers differ from the machine's defaults, so a field shows which of the two it
// was loaded from.
class LayerPathParameter : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        MachineParameters& p = card.m_Para;
        p.m_dMaterialThickness = 5.0;
        p.m_iMachineType = 2;
        // The tool on each head, by head index: head 0 carries tool 0, head 1 the router, head 2
        // the kiss cutter. The last head carries -1.
        const int tools[kCutterCount] = {0, kRouter, kKissCut, 3, -1};
        for (int c = 0; c < kCutterCount; ++c) {
            p.m_iCurrentTool[c] = tools[c];
            // The speed contains the head number, so a shown 101 proves that the defaults came
            // from head 1.
            p.m_dCuttingSpeedX[c] = 100 + c;
        }
        p.m_bCustomizedPathParas = 0;
        p.m_bReverseDir = 1;
        p.m_dCutterradius = 1.5;
        p.m_iCurrentContourProcess = 2;
        p.m_bHoleAtCenter = 1;
        // The default button takes its depths from the fields ending in _general. The total of 4
        // lies below the thickness of 5 and is shown uncut unless a test raises it.
        p.m_dTotalDepth_general = 4.0;
        p.m_dStepDepth_general = 1.0;
        p.m_dLastDepth_general = 0.3;
        p.m_bEnableLastDepth_general = 1;
        p.m_bAllThickness_general = 0;
        // Four curves on three layers: "engrave" occurs twice, so a save can be checked on more
        // than one curve of a layer.
        AddCurve("engrave", 0);
        AddCurve("outline", 20);
        AddCurve("engrave", 40);
        AddCurve("pocket", 60);
        // Comes after the curves, since the layer records are made from their layer names, and
        // before the loop, which needs the records to exist.
        doc.RebuildLayers();
        for (LayerRecord* layer : doc.m_arrLayers) {
            layer->m_dDepth1 = 2.0;
            layer->m_dDepth2 = 1.0;
            layer->m_dDepth3 = 0.0;
            layer->m_dValue5 = 50.0;
        }
        // A global flag that Save and a colour change set to 1. It is cleared before and after
        // each test so that one test cannot satisfy the check of another.
        g_bCurveTypesChanged = 0;
        SetMainWindowLink(&frame);
    }
    void TearDown() override {
        // The frame is a member of the fixture and dies with it, so the global link must be taken
        // back first. The colour chooser is dropped for a similar reason: it refers to locals of
        // the test.
        SetMainWindowLink(nullptr);
        CDlgLayerPathParameter::SetColorChooser({});
        g_bCurveTypesChanged = 0;
        SettingsFixture::TearDown();
    }
    CCompoundCurve* AddCurve(const char* layer, double x) {
        // Two lines meeting at a right angle, 10 long each. The x offset keeps the curves of
        // different calls apart.
        std::vector<CEntity*> lines = {new CLine(x, 0, x + 10, 0), new CLine(x + 10, 0, x + 10, 10)};
        CCompoundCurve* curve = doc.AddCompoundCurve(std::move(lines), -1, 0.0, false, 0.0);
        // The layer name is set after the curve has been added, so a new layer appears in the
        // document only after the next RebuildLayers.
        curve->m_strLayer = layer;
        return curve;
    }
    // Looks the layer up by name, so the tests do not depend on the order in which RebuildLayers
    // lists the layers.
    int LayerIndex(const char* name) {
        for (size_t i = 0; i < doc.m_arrLayers.size(); ++i) {
            if (doc.m_arrLayers[i]->m_strName == name) {
                return static_cast<int>(i);
            }
        }
        ADD_FAILURE() << "no layer " << name;
        return -1;
    }
    std::unique_ptr<CDlgLayerPathParameter> Open(int layer) {
        auto window = std::make_unique<CDlgLayerPathParameter>(layer, &doc, &card);
        window->OnInitDialog();
        window->show();
        return window;
    }

    CRuviRIDoc doc;
    RecordingFrame frame;
};

TEST_F(LayerPathParameter, ANonMillingHeadWithoutCustomisedParametersSavesTheThicknessAsEveryDepth) {
    const int engrave = LayerIndex("engrave");
    // Head 0 carries tool 0, which does not mill, and m_bCustomizedPathParas is 0. Together these
    // close the depth, compensation and contour controls checked below.
    doc.m_arrLayers[engrave]->m_nHead = 0;
    auto window = Open(engrave);
    for (int id : {1665, 1666, 1667, 1568, 2037, 1054, 1056, 1055, 1057}) {
        EXPECT_FALSE(Enabled(*window, id)) << id;
    }
    EXPECT_EQ(Shown(*window, 1065), "engrave");
    EXPECT_EQ(Item<QComboBox>(*window, 1577)->currentIndex(), 1);
    Type(*window, 1064, "70");
    Click(*window, 1711);
    const LayerRecord& layer = *doc.m_arrLayers[engrave];
    // The record held 2, 1 and 0. With its depth fields closed, the window saves the material
    // thickness of 5 for all three.
    EXPECT_DOUBLE_EQ(layer.m_dDepth1, 5.0);
    EXPECT_DOUBLE_EQ(layer.m_dDepth2, 5.0);
    EXPECT_DOUBLE_EQ(layer.m_dDepth3, 5.0);
    EXPECT_DOUBLE_EQ(layer.m_dValue5, 70.0);
    EXPECT_EQ(g_bCurveTypesChanged, 1);
    // Every curve of the layer carries the values; the others keep theirs.
    for (INT_PTR i = 0; i < doc.m_arrCurves.GetSize(); ++i) {
        const CCompoundCurve& curve = *doc.m_arrCurves[i];
        if (curve.m_strLayer == "engrave") {
            // On a curve the first and third depth arrive in m_dSpeed1 and m_dSpeed3, and the
            // speed typed into 1064 arrives in m_dCutterValue.
            EXPECT_DOUBLE_EQ(curve.m_dSpeed1, 5.0);
            EXPECT_DOUBLE_EQ(curve.m_dSpeed3, 5.0);
            EXPECT_DOUBLE_EQ(curve.m_dCutterValue, 70.0);
            EXPECT_EQ(curve.m_nLayer, 0);
        } else {
            EXPECT_NE(curve.m_dCutterValue, 70.0);
            EXPECT_EQ(curve.m_nLayer, -1);
        }
    }
}

TEST_F(LayerPathParameter, AMillingHeadSavesWhatTheWindowShows) {
    const int pocket = LayerIndex("pocket");
    LayerRecord& layer = *doc.m_arrLayers[pocket];
    // Head 1 carries the router, so the path controls are open although customised parameters are
    // off.
    layer.m_nHead = 1;
    layer.m_dValue4 = 0.8;
    layer.m_nValue1 = 3;
    auto window = Open(pocket);
    for (int id : {1665, 1666, 1667, 1568, 2037, 1054, 1057}) {
        EXPECT_TRUE(Enabled(*window, id)) << id;
    }
    EXPECT_EQ(Shown(*window, 1568), "0.8");
    EXPECT_TRUE(Item<QAbstractButton>(*window, 1057)->isChecked());
    Type(*window, 1665, "4");
    Type(*window, 1666, "2");
    Type(*window, 1667, "0.5");
    Type(*window, 1568, "1.2");
    // The button ids do not follow the stored number: 1056 saves 1, while the 3 set above is shown
    // by 1057.
    Click(*window, 1056);
    Click(*window, 2037);
    Click(*window, 1711);
    EXPECT_DOUBLE_EQ(layer.m_dDepth1, 4.0);
    EXPECT_DOUBLE_EQ(layer.m_dDepth2, 2.0);
    EXPECT_DOUBLE_EQ(layer.m_dDepth3, 0.5);
    EXPECT_DOUBLE_EQ(layer.m_dValue4, 1.2);
    EXPECT_EQ(layer.m_nValue1, 1);
    EXPECT_EQ(layer.m_nValue2, 1);
    EXPECT_EQ(layer.m_nHead, 1);
}

TEST_F(LayerPathParameter, DefaultsOfTheHeadKeepTheTotalWithinTheThickness) {
    const int pocket = LayerIndex("pocket");
    doc.m_arrLayers[pocket]->m_nHead = 1;
    auto window = Open(pocket);
    // The first row takes the general total of 4 as it is, the second cuts 9 to the thickness of
    // 5. The third shows 5 although the general total is 2, and its last depth is 0 because
    // enableLast is off.
    const struct {
        const char* name;
        double generalTotal;
        int allThickness;
        int enableLast;
        const char* total;
        const char* last;
    } cases[] = {
        {"within the thickness", 4.0, 0, 1, "4", "0.3"},
        {"above the thickness", 9.0, 0, 1, "5", "0.3"},
        {"all thickness", 2.0, 1, 0, "5", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        card.m_Para.m_dTotalDepth_general = c.generalTotal;
        card.m_Para.m_bAllThickness_general = c.allThickness;
        card.m_Para.m_bEnableLastDepth_general = c.enableLast;
        // The window stays open across the rows, so the button must read the machine record at
        // every click and not a copy from the time of opening.
        Click(*window, 2041);
        EXPECT_EQ(Shown(*window, 1665), c.total);
        EXPECT_EQ(Shown(*window, 1666), "1");
        EXPECT_EQ(Shown(*window, 1667), c.last);
        EXPECT_EQ(Shown(*window, 1064), "101");
        EXPECT_EQ(Shown(*window, 1568), "1.5");
        EXPECT_TRUE(Item<QAbstractButton>(*window, 1055)->isChecked());
        EXPECT_TRUE(Item<QAbstractButton>(*window, 2045)->isChecked());
    }
    // A punch or pen on the second head cuts through: the thickness whatever the head.
    card.m_Para.m_iCurrentTool[1] = 10;
    card.m_Para.m_dTotalDepth_general = 4.0;
    card.m_Para.m_bAllThickness_general = 0;
    Click(*window, 2041);
    EXPECT_EQ(Shown(*window, 1665), "5");
    // The step equals the total and the last depth is 0, so the cut is made in one pass.
    EXPECT_EQ(Shown(*window, 1666), "5");
    EXPECT_EQ(Shown(*window, 1667), "0");
}

TEST_F(LayerPathParameter, ChangingTheHeadLoadsItsDefaults) {
    const int outline = LayerIndex("outline");
    doc.m_arrLayers[outline]->m_nHead = 0;
    auto window = Open(outline);
    // Opening shows the layer's own speed of 50. The head's default of 100 comes in only when a
    // head is chosen or the default button is pressed.
    EXPECT_EQ(Shown(*window, 1064), "50");
    PickCutter(*window, 1);
    // Choosing the head also moves the tool combo to the tool on that head.
    EXPECT_EQ(Item<QComboBox>(*window, 1577)->currentIndex(), kRouter + 1);
    EXPECT_EQ(Shown(*window, 1064), "101");
    EXPECT_EQ(Shown(*window, 1665), "4");
    EXPECT_EQ(Shown(*window, 1568), "1.5");
    EXPECT_TRUE(Enabled(*window, 1665));
    EXPECT_TRUE(Enabled(*window, 1568));
    Click(*window, 1711);
    // The new head reaches the layer record with Save.
    EXPECT_EQ(doc.m_arrLayers[outline]->m_nHead, 1);
    EXPECT_DOUBLE_EQ(doc.m_arrLayers[outline]->m_dDepth1, 4.0);
    EXPECT_DOUBLE_EQ(doc.m_arrLayers[outline]->m_dValue4, 1.5);
    // Back to the knife: its speed and the thickness.
    PickCutter(*window, 0);
    EXPECT_EQ(Shown(*window, 1064), "100");
    EXPECT_EQ(Shown(*window, 1665), "5");
    // The depth fields close again, as head 0 does not mill.
    EXPECT_FALSE(Enabled(*window, 1665));
}

TEST_F(LayerPathParameter, DepthsBreakingTheLimitsAreRefusedOnLeavingTheEdit) {
    // Customised parameters open the depth fields whatever tool the head carries, so this test
    // needs no milling head.
    card.m_Para.m_bCustomizedPathParas = 1;
    auto window = Open(LayerIndex("outline"));
    ASSERT_TRUE(Enabled(*window, 1666));
    // The layer starts with total 2, step 1 and last depth 0 at a thickness of 5. A step of 3
    // exceeds the total, so the message appears and the edit goes back to 1.
    LeaveEdit(*window, 1666, "3");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], Text(CDlgLayerPathParameter::kTextStepAboveTotal));
    EXPECT_EQ(Shown(*window, 1666), "1");
    // The last depth is held to the same limit as the step and shares its message: 2.5 is above
    // the total of 2.
    LeaveEdit(*window, 1667, "2.5");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], Text(CDlgLayerPathParameter::kTextStepAboveTotal));
    EXPECT_EQ(Shown(*window, 1667), "0");
    LeaveEdit(*window, 1665, "6");
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[2], Text(CDlgLayerPathParameter::kTextTotalAboveThickness));
    EXPECT_EQ(Shown(*window, 1665), "2");
    // Values within the limits pass.
    LeaveEdit(*window, 1665, "4.5");
    LeaveEdit(*window, 1666, "2");
    EXPECT_EQ(boxes.size(), 3u);
    EXPECT_EQ(Shown(*window, 1665), "4.5");
    EXPECT_EQ(Shown(*window, 1666), "2");
}

TEST_F(LayerPathParameter, TheListShowsTheLayersColoursAndADocumentWithoutLayersLeavesIt) {
    auto window = Open(0);
    ImpDataColorListCtrl* list = window->LayerList();
    ASSERT_EQ(list->GetItemCount(), 3);
    ASSERT_EQ(list->GetRowColors().size(), 3u);
    for (int row = 0; row < 3; ++row) {
        EXPECT_TRUE(list->GetCheck(row));
        // The first column carries the check box and no text. The colour of a row comes from the
        // layer record with the same index.
        EXPECT_EQ(list->GetItemText(row, 0), "");
        EXPECT_EQ(list->GetRowColors()[row], doc.m_arrLayers[row]->m_crColor);
    }
    EXPECT_EQ(list->GetColumnCount(), 3);
    // The window is painted in its background colour; edits keep the system's.
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(239, 247, 253));
    EXPECT_NE(Item<QWidget>(*window, 1064)->palette().color(QPalette::Base), QColor(239, 247, 253));
    CRuviRIDoc empty;
    CDlgLayerPathParameter other(0, &empty, &card);
    other.OnInitDialog();
    // A row put in by hand shows whether FillList clears the list: for a document without layers
    // it has to return before touching it.
    other.LayerList()->InsertItem(0, "kept");
    other.FillList();
    EXPECT_EQ(other.LayerList()->GetItemCount(), 1);
    // Load, default and save do nothing without a layer.
    other.OnDefaultParameters();
    other.OnSave();
    EXPECT_EQ(g_bCurveTypesChanged, 0);
}

TEST_F(LayerPathParameter, AChosenColourReachesTheLayerTheButtonTheListAndThePanel) {
    const int outline = LayerIndex("outline");
    auto window = Open(outline);
    // An empty optional stands for a cancelled colour choice. The chooser refers to this variable,
    // so the test can change the answer between two clicks.
    std::optional<COLORREF> answer = RGB(12, 34, 56);
    COLORREF offered = 0;
    CDlgLayerPathParameter::SetColorChooser([&](COLORREF initial, QWidget*) {
        offered = initial;
        return answer;
    });
    const COLORREF before = doc.m_arrLayers[outline]->m_crColor;
    // The cancelled choice comes first, while the refresh counter and the global flag are still 0,
    // so any effect of it would show.
    answer.reset();
    Click(*window, 2042);
    EXPECT_EQ(offered, before);
    EXPECT_EQ(doc.m_arrLayers[outline]->m_crColor, before);
    EXPECT_EQ(frame.layerPanelRefreshes, 0);
    EXPECT_EQ(g_bCurveTypesChanged, 0);
    answer = RGB(12, 34, 56);
    Click(*window, 2042);
    EXPECT_EQ(doc.m_arrLayers[outline]->m_crColor, RGB(12, 34, 56));
    EXPECT_EQ(window->LayerList()->GetRowColors()[outline], RGB(12, 34, 56));
    EXPECT_EQ(window->ColorButton()->GetColor(CButtonST::BTNST_COLOR_BK_OUT), RGB(12, 34, 56));
    // One chosen colour causes exactly one refresh of the layer panel.
    EXPECT_EQ(frame.layerPanelRefreshes, 1);
    EXPECT_EQ(g_bCurveTypesChanged, 1);
}

TEST_F(LayerPathParameter, TheToolNumberIsOpenOnlyForAKissCutHeadOfMachineFour) {
    // The field opens when three things hold together: machine type 4, a head from 0 to 2, and the
    // kiss cutter on that head. The rows with false break one condition each.
    const struct {
        int machine;
        int cutter;
        int tool;
        bool open;
    } cases[] = {
        {4, 0, kKissCut, true}, {4, 1, kKissCut, true},  {4, 2, kKissCut, true},   {4, 3, kKissCut, false},
        {4, 2, kRouter, false}, {2, 2, kKissCut, false}, {4, -1, kKissCut, false},
    };
    const int pocket = LayerIndex("pocket");
    for (const auto& c : cases) {
        card.m_Para.m_iMachineType = c.machine;
        // All heads get the same tool, so in the row with head 3 it is the head number that closes
        // the field and not a different tool.
        for (int h = 0; h < kCutterCount; ++h) {
            card.m_Para.m_iCurrentTool[h] = c.tool;
        }
        doc.m_arrLayers[pocket]->m_nHead = c.cutter;
        auto window = Open(pocket);
        EXPECT_EQ(Enabled(*window, 1578), c.open) << c.machine << " " << c.cutter << " " << c.tool;
        // Head 3 never opens the field, so going there and back shows that the rule is applied
        // anew on each change. The rows with head 3 and with no head are left out, as they have no
        // open state to return to.
        if (c.cutter >= 0 && c.cutter < 3) {
            // The same rule after a head change.
            PickCutter(*window, 3);
            EXPECT_FALSE(Enabled(*window, 1578));
            PickCutter(*window, c.cutter);
            EXPECT_EQ(Enabled(*window, 1578), c.open);
        }
    }
}

// Enter hides the window without saving. Close with a value changed asks whether to apply it:
// Yes applies and closes, No drops it and closes, Cancel stays; without a change it just closes.
TEST_F(LayerPathParameter, EnterHidesAndCloseAsksBeforeDroppingAChange) {
    const int outline = LayerIndex("outline");
    {
        auto window = Open(outline);
        // The arrow keys are swallowed, also by the combo boxes.
        QTest::keyClick(Item<QWidget>(*window, 1576), Qt::Key_Down);
        // No head was set for this layer, so the combo starts at -1; an arrow key that got through
        // would move it to the first entry.
        EXPECT_EQ(Item<QComboBox>(*window, 1576)->currentIndex(), -1);
        Type(*window, 1064, "77");
        QTest::keyClick(Item<QWidget>(*window, 1064), Qt::Key_Return);
        EXPECT_FALSE(window->isVisible());
        EXPECT_DOUBLE_EQ(doc.m_arrLayers[outline]->m_dValue5, 50.0);
    }
    struct Case {
        const char* name;
        int answer;
        bool change;
        bool closed;
        double speed;
    };
    // With Yes the typed 77 reaches the layer, with No and Cancel the record keeps 50. The answer
    // in the first row is not used, because no question is asked there.
    const Case cases[] = {
        {"no change: closes without a question", IDOK, false, true, 50.0},
        {"Yes: applied and closed", IDYES, true, true, 77.0},
        {"No: dropped and closed", IDNO, true, true, 50.0},
        {"Cancel: the window stays", IDCANCEL, true, false, 50.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The Yes row stores 77 in the shared layer record, so the starting speed and the flag are
        // set anew for every row.
        doc.m_arrLayers[outline]->m_dValue5 = 50.0;
        g_bCurveTypesChanged = 0;
        auto window = Open(outline);
        window->show();
        std::vector<std::string> asked;
        // Set for each row, since it refers to that row's list and answer. It must be in place
        // before the click on Cancel, which waits for the answer.
        ruviri::SetMessageBoxHandler([&](const char* text, UINT, UINT) {
            asked.emplace_back(text);
            return c.answer;
        });
        if (c.change)
            Type(*window, 1064, "77");
        Click(*window, IDCANCEL);
        EXPECT_EQ(asked.size(), c.change ? 1u : 0u);
        if (!asked.empty()) {
            EXPECT_EQ(asked[0], GetLangText(8613).GetString());
        }
        EXPECT_EQ(window->isVisible(), !c.closed);
        EXPECT_DOUBLE_EQ(doc.m_arrLayers[outline]->m_dValue5, c.speed);
        EXPECT_EQ(g_bCurveTypesChanged, c.answer == IDYES ? 1 : 0);
        // The edit goes back to the layer's value even though the window is hidden. The window can
        // be shown again later and must not bring up the dropped 77.
        if (c.answer == IDNO) {
            EXPECT_EQ(Shown(*window, 1064), "50") << "the dropped value is not shown again";
        }
    }
}

TEST_F(LayerPathParameter, TheLayerPanelsWindowIsMadeOnceAndSwitchedAndItsListRefreshed) {
    QWidget owner;
    const int engrave = LayerIndex("engrave");
    const int pocket = LayerIndex("pocket");
    ShowLayerPathParameterWindow(&owner, &doc, &card, engrave);
    CDlgLayerPathParameter* window = GetLayerPathParameterWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(Shown(*window, 1065), "engrave");
    // Hiding does not destroy the window. The next call has to find the same one, show it again
    // and load the other layer, which the equal pointers prove.
    window->hide();
    ShowLayerPathParameterWindow(&owner, &doc, &card, pocket);
    EXPECT_EQ(GetLayerPathParameterWindow(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Shown(*window, 1065), "pocket");
    // A double click in its list switches the layer and selects the layer's curves.
    window->OnListDoubleClick(engrave);
    EXPECT_EQ(window->GetCurrentLayer(), engrave);
    EXPECT_EQ(Shown(*window, 1065), "engrave");
    // Both curves of "engrave" are selected. m_arrSelIndex holds indices into m_arrCurves, not
    // pointers.
    ASSERT_EQ(doc.m_arrSelIndex.GetSize(), 2);
    for (INT_PTR i = 0; i < doc.m_arrSelIndex.GetSize(); ++i) {
        EXPECT_EQ(doc.m_arrCurves[doc.m_arrSelIndex[i]]->m_strLayer, "engrave");
    }
    // A new layer appears in the list on the refresh.
    AddCurve("zz new", 80);
    // The window's list follows the layer records, so these are rebuilt before the refresh; the
    // fourth row is the new layer.
    doc.RebuildLayers();
    RefreshLayerPathParameterWindow();
    EXPECT_EQ(window->LayerList()->GetItemCount(), 4);
    // Deleting the window must also clear the pointer kept for it. The refresh after it then finds
    // no window and does nothing, instead of reaching a deleted one.
    delete window;
    EXPECT_EQ(GetLayerPathParameterWindow(), nullptr);
    RefreshLayerPathParameterWindow();
}

// Pictures of the window with three coloured layers in both languages.
TEST_F(LayerPathParameter, Screenshots) {
    const COLORREF colours[] = {RGB(230, 60, 60), RGB(60, 160, 60), RGB(60, 90, 220)};
    for (size_t i = 0; i < doc.m_arrLayers.size() && i < 3; ++i) {
        doc.m_arrLayers[i]->m_crColor = colours[i];
        // Head 1 carries the router, so the pictures show the window with its path fields open.
        doc.m_arrLayers[i]->m_nHead = 1;
    }
    for (const dialog_test::Language& language : dialog_test::kLanguages) {
        // Loaded before the window is made, so that the window is built with the texts of this
        // language.
        dialog_test::LoadLanguage(language);
        auto window = Open(LayerIndex("pocket"));
        dialog_test::SaveScreenshot(*window, std::string("layer_path_parameter_") + language.name);
        for (const text_fit::Clipped& c : text_fit::ClippedTexts(*window)) {
            ADD_FAILURE() << language.name << ": " << c.control << " \"" << c.text << "\"";
        }
        if (language.setting == 1) {
            EXPECT_TRUE(text_fit::ChineseTexts(*window).empty());
        }
    }
}

}  // namespace

// The layer and colour filter dialog of the DXF import: its proposals, the record it builds, its
// options, its preview, and the import's road through it, shown and not shown.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QWheelEvent>

#include <boost/make_shared.hpp>
#include <filesystem>
#include <fstream>

#include "app/document/RuviRIDoc.h"
#include "base/LangTable.h"
#include "controls/listCtrl/GridListCtrlEx.h"
#include "controls/listCtrl/ImpDataColorListCtrl.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/GlobalFunctions.h"
#include "dialogs/nest/DxfFilterDlg.h"
#include "dialogs/nest/ImpDataViewWnd.h"
#include "platform/mfc/MessageBox.h"
#include "tests/platform/nestkernel/DxfTestFiles.h"
#include "tests/view/GLTestSupport.h"

namespace {

using namespace ZavaDivedevuz;
namespace fs = std::filesystem;

GeomItemPtr Line(double x1, double y1, double x2, double y2) {
    return GeomItemPtr(new LineItem(Point2D(x1, y1), Point2D(x2, y2)));
}

// Holds the parameters, the drawing and the recorded message texts a test works on. Dialogs get
// the addresses of para and drawing, so a test can change para after opening a dialog and the
// dialog sees the new value.
class DxfFilterDlgTest : public ::testing::Test {
protected:
    // Puts the shared state at a known start. With each tool slot at -1 no cutter is present, so a
    // test names just the slots it needs. The handler records a text and answers IDOK, so no
    // message box waits for a click during a run.
    void SetUp() override {
        g_iDisplayUnit = 0;
        para.m_dMaterialThickness = 5.0;
        for (int& tool : para.m_iCurrentTool)
            tool = -1;
        m_previous = ruviri::SetMessageBoxHandler([this](const char* text, UINT, UINT) {
            messages.emplace_back(text);
            return IDOK;
        });
    }
    // The handler captures this fixture, so it must be taken out before the fixture is destroyed.
    // The display unit is a global that the inch test sets to 1, and it would otherwise leak into
    // later tests.
    void TearDown() override {
        ruviri::SetMessageBoxHandler(m_previous);
        g_iDisplayUnit = 0;
    }
    // One line per layer, each 20 mm above the last, in the layer's colour.
    void AddLayers(const std::vector<std::pair<std::string, unsigned long>>& layers) {
        double y = 0;
        for (const auto& [name, colour] : layers) {
            auto item = boost::make_shared<ImpLineArcItem>(Line(0, y, 100, y));
            item->SetLayerName(name);
            item->SetColor(colour);
            drawing.GetImpLineArcItemList()->push_back(item);
            y += 20;
        }
    }
    // Runs the initialisation directly, without an event loop. The drawing has to be set first,
    // because OnInitDialog fills the lists from it and fails when it has no items. The parameters
    // a test wants proposed must also be in para before this call.
    std::unique_ptr<DxfFilterDlg> Open() {
        auto dialog = std::make_unique<DxfFilterDlg>(&para);
        dialog->SetImpData(&drawing);
        EXPECT_TRUE(dialog->OnInitDialog());
        return dialog;
    }
    // The controls carry their numeric ids as object names. The result is null for an id the
    // dialog lacks, and the callers use it unchecked.
    QAbstractButton* Button(DxfFilterDlg& dialog, const char* id) {
        return dialog.findChild<QAbstractButton*>(id);
    }

    MachineParameters para;
    ImpData drawing;
    std::vector<std::string> messages;
    ruviri::MessageBoxHandler m_previous;
};

// A head is the tool slot counted from one: with slots 7, 0, -1 the name ROUTER finds 7 in the
// first slot and gives "#1", while CUT finds 0 in the second and gives "#2". Case does not matter,
// but the whole name must match, so "CUT-1" gets nothing. In the rows for machine type 0 a match
// in the second slot gives "N/A". MARK needs no cutter in any slot.
TEST_F(DxfFilterDlgTest, LayerNamesProposeTheirCutters) {
    struct Case {
        // Slots not listed here keep the -1 from SetUp.
        int machineType;
        int tool1, tool2, tool3;
        const char* layer;
        const char* head;
    };
    const Case cases[] = {
        {1, 7, 0, -1, "ROUTER", "#1"},     {1, 7, 0, -1, "CUT", "#2"},       {1, 7, 0, -1, "cut", "#2"},
        {1, 7, 0, -1, "CUT-1", "N/A"},     {1, 7, 0, -1, "CUT 1", "N/A"},    {0, 7, 0, -1, "CUT", "N/A"},
        {0, 8, -1, -1, "KISSCUTY", "#99"}, {1, 0, 8, -1, "KISSCUTY", "#99"}, {0, 0, 8, -1, "KISSCUTY", "N/A"},
        {0, -1, -1, -1, "MARK", "Mark"},   {0, -1, -1, -1, "mark", "Mark"},  {2, 1, 2, 14, "LINE3", "#3"},
        {4, 1, 2, 14, "Line", "#3"},       {1, 1, 2, 14, "LINE", "N/A"},     {1, 0, 0, 0, "OTHER", "N/A"},
    };
    // The parameters are written before the dialog is constructed, so the proposal is the case's
    // own even where a value is taken over at construction.
    for (const Case& c : cases) {
        para.m_iMachineType = c.machineType;
        para.m_iCurrentTool[0] = c.tool1;
        para.m_iCurrentTool[1] = c.tool2;
        para.m_iCurrentTool[2] = c.tool3;
        DxfFilterDlg dialog(&para);
        EXPECT_EQ(std::string(dialog.ProposedLayerHead(c.layer).GetString()), c.head)
            << c.layer << " on machine type " << c.machineType;
    }
}

// The colour tables are indexed by tool type, not by slot. Types 7 and 0 share 0x123456 here, and
// type 0 sits in the second slot, so "#2" proves the order in which the types are tried.
TEST_F(DxfFilterDlgTest, ColoursProposeTheFirstMatchingToolType) {
    para.m_iMachineType = 1;
    para.m_iCurrentTool[0] = 7;
    para.m_iCurrentTool[1] = 0;
    para.m_color_assign[7] = 0x123456;
    para.m_color_assign[0] = 0x123456;
    para.m_color_assign2[0] = 0x00AA00;
    para.m_color_assign2[7] = 0x0000BB;
    para.m_color_depth2[7] = 0.4;
    para.m_color_assign[3] = 0x777777;
    DxfFilterDlg dialog(&para);
    // Starts at a value no proposal gives, so the depth checks show that the call wrote it.
    double depth = -1;
    EXPECT_EQ(std::string(dialog.ProposedColorHead(0x123456, depth).GetString()), "#2")
        << "type 0 is tried first";
    EXPECT_DOUBLE_EQ(depth, 5.0);
    EXPECT_EQ(std::string(dialog.ProposedColorHead(0x00AA00, depth).GetString()), "N/A")
        << "further colours of type 0 only with customised path parameters";
    // A colour without a match also resets the depth, so the 5.0 of the call before does not
    // linger.
    EXPECT_DOUBLE_EQ(depth, 0.0);
    EXPECT_EQ(std::string(dialog.ProposedColorHead(0x0000BB, depth).GetString()), "#1");
    // A further colour brings its own share of the material thickness: 5.0 * 0.4 = 2.0 mm.
    EXPECT_DOUBLE_EQ(depth, 5.0 * 0.4);
    EXPECT_EQ(std::string(dialog.ProposedColorHead(0x777777, depth).GetString()), "Mark") << "no cutter test";
    para.m_bCustomizedPathParas = 1;
    DxfFilterDlg customised(&para);
    EXPECT_EQ(std::string(customised.ProposedColorHead(0x00AA00, depth).GetString()), "#2");
    // Type 0 now counts as absent, since the second slot that holds it is not looked at on this
    // machine type. The same colour then falls through to type 7 in the first slot.
    para.m_iMachineType = 0;
    DxfFilterDlg single(&para);
    EXPECT_EQ(std::string(single.ProposedColorHead(0x123456, depth).GetString()), "#1")
        << "without a present cutter of type 0, type 7 matches";
}

// Takes one dialog through its three filter types and compares the record each time. In the lists
// column 3 is the head, column 4 the tool type and column 5 the depth as text.
TEST_F(DxfFilterDlgTest, TheRecordFollowsTheListsAndTheFilterType) {
    para.m_iMachineType = 1;
    para.m_iCurrentTool[0] = 8;
    para.m_iCurrentTool[1] = 0;
    para.m_nFilterType = 1;
    AddLayers({{"CUT", 0xFF}, {"KISSCUTY", 0xFF00}, {"TEXT", 0xFF0000}});
    auto dialog = Open();
    CGridListCtrlEx& layers = *dialog->LayerList();
    ASSERT_EQ(layers.GetItemCount(), 3);
    EXPECT_EQ(layers.GetItemText(0, 3), "#2");
    EXPECT_EQ(layers.GetItemText(0, 5), "5.0");
    EXPECT_EQ(layers.GetItemText(1, 3), "#99");
    EXPECT_EQ(layers.GetItemText(2, 3), "N/A");
    EXPECT_EQ(layers.GetItemText(2, 4), "N/A");
    EXPECT_EQ(layers.GetItemText(2, 5), "");
    // The three texts cover the limits of the depth: -2 is raised to 0, 99 is cut to the material
    // thickness of 5.0, and a text that is no number counts as 0.
    layers.SetItemText(0, 5, "-2");
    layers.SetItemText(1, 5, "99");
    layers.SetItemText(2, 5, "abc");
    // An unchecked row is kept in the layer, cutter and depth vectors and is named in
    // layersDisabled as well. The vectors therefore stay parallel, and one index addresses the
    // same row in each of them.
    layers.SetCheck(2, false);
    ImpDataFilterRule rule = dialog->BuildFilterRule();
    EXPECT_EQ(rule.filterType, 1);
    EXPECT_EQ(rule.layers, (std::vector<std::string>{"CUT", "KISSCUTY", "TEXT"}));
    // Heads turn into zero-based slots, so "#2" is stored as 1. "#99" keeps its number here and
    // "N/A" becomes -1.
    EXPECT_EQ(rule.layerCutters, (std::vector<int>{1, 99, -1}));
    EXPECT_EQ(rule.depths, (std::vector<double>{0.0, 5.0, 0.0}));
    EXPECT_EQ(rule.layersDisabled, (std::vector<std::string>{"TEXT"}));
    EXPECT_TRUE(rule.colors.empty());

    // The same head in the colour list is stored as 100; the swatches are the drawing's colours.
    Button(*dialog, "1067")->click();
    CGridListCtrlEx& colours = *dialog->ColorList();
    EXPECT_EQ(dialog->ColorList()->GetRowColors(), (std::vector<COLORREF>{0xFF, 0xFF00, 0xFF0000}));
    // "#99" is accepted because a cutter of type 8 still sits in the first slot.
    colours.SetItemText(1, 3, "#99");
    rule = dialog->BuildFilterRule();
    EXPECT_EQ(rule.filterType, 2);
    EXPECT_EQ(rule.colorCutters[1], 100);
    EXPECT_EQ(rule.colors, (std::vector<int>{0xFF, 0xFF00, 0xFF0000}));
    EXPECT_TRUE(rule.layers.empty());

    // With the filter off the record is empty whatever the lists contain. The layer list stays in
    // view but is greyed out.
    Button(*dialog, "1070")->click();
    rule = dialog->BuildFilterRule();
    EXPECT_EQ(rule.filterType, 0);
    EXPECT_TRUE(rule.layers.empty() && rule.colors.empty() && rule.depths.empty() &&
                rule.layersDisabled.empty());
    EXPECT_TRUE(dialog->LayerList()->isVisibleTo(dialog.get()));
    EXPECT_FALSE(dialog->LayerList()->isEnabled());

    // Without a cutter of tool type 8, "#99" is no cutter.
    para.m_iCurrentTool[0] = 0;
    // Returns to the layer filter after the tool change just above. The record has to follow the
    // tools as they are now, not those present when the dialog was opened.
    Button(*dialog, "1066")->click();
    EXPECT_EQ(dialog->BuildFilterRule().layerCutters[1], -1);
}

// SetItemText changes one cell and nothing else; OnHeadEdited then brings the tool type and depth
// cells into line with the new head. The test makes both calls in that order, as the end of an
// edit would.
TEST_F(DxfFilterDlgTest, AHeadEditSetsToolAndDepthOrKeepsTheDepth) {
    para.m_iMachineType = 1;
    para.m_iCurrentTool[0] = 0;
    para.m_iCurrentTool[1] = 7;
    para.m_iCurrentTool[3] = 3;
    para.m_nFilterType = 1;
    AddLayers({{"CUT", 0xFF}, {"MARK", 0xFF00}});
    auto dialog = Open();
    CGridListCtrlEx& layers = *dialog->LayerList();
    EXPECT_EQ(layers.GetItemText(1, 3), "Mark");
    EXPECT_EQ(layers.GetItemText(1, 4).toStdString(), DxfFilterDlg::ToolTypeName(3).GetString());
    layers.SetItemText(0, 3, "N/A");
    dialog->OnHeadEdited(&layers, 0, "N/A");
    EXPECT_EQ(layers.GetItemText(0, 4), "N/A");
    EXPECT_EQ(layers.GetItemText(0, 5), "5.0");
    ImpDataFilterRule rule = dialog->BuildFilterRule();
    // The record still carries 5.0 in the depth vector beside the cutter -1, so whoever reads a
    // depth must look at the cutter first.
    EXPECT_EQ(rule.layerCutters[0], -1);
    EXPECT_DOUBLE_EQ(rule.depths[0], 5.0);
    // The packed code of a row without cutter carries no depth.
    EXPECT_EQ(PackCutCode(rule.layerCutters[0], rule.depths[0]), -1);
    // A depth typed by hand does not survive the choice of a real head: 1.5 goes back to the full
    // 5.0, whereas "N/A" above left the depth alone.
    layers.SetItemText(0, 5, "1.5");
    layers.SetItemText(0, 3, "#2");
    dialog->OnHeadEdited(&layers, 0, "#2");
    EXPECT_EQ(layers.GetItemText(0, 4).toStdString(), DxfFilterDlg::ToolTypeName(7).GetString());
    EXPECT_EQ(layers.GetItemText(0, 5), "5.0");
}

// Checks the drawn pixels, so the dialog must really be shown before the frame is read. Colours
// are stored with red in the lowest byte: 0x0000FF in the drawing is QColor(255, 0, 0) on the
// screen.
TEST_F(DxfFilterDlgTest, UncheckingALayerHidesItInThePreviewAtOnce) {
    para.m_nFilterType = 1;
    AddLayers({{"RED", 0x0000FF}, {"GREEN", 0x00FF00}});
    DxfFilterDlg dialog(&para);
    dialog.SetImpData(&drawing);
    dialog.show();
    ASSERT_TRUE(ruviri::test::ShowAndWait(dialog));
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.RefreshPreview();
    ImpDataViewWnd& preview = *dialog.Preview();
    // Grabs a new frame on each call, so a count reflects the preview as it is at that moment.
    auto count = [&preview](const QColor& colour) {
        const QImage image = preview.grabFramebuffer();
        return ruviri::test::CountColor(image, 0, 0, image.width() - 1, image.height() - 1, colour);
    };
    EXPECT_GT(count(QColor(255, 0, 0)), 50);
    EXPECT_GT(count(QColor(0, 255, 0)), 50);
    ruviri::test::SaveScreenshot(dialog.grab().toImage(), "dxf_filter_by_layer");
    // No RefreshPreview follows, so the change of the check mark alone has to reach the preview.
    dialog.LayerList()->SetCheck(0, false);
    EXPECT_EQ(count(QColor(255, 0, 0)), 0) << "the unchecked layer left the preview";
    EXPECT_GT(count(QColor(0, 255, 0)), 50);
    EXPECT_EQ(preview.GetFilterRule().layersDisabled, (std::vector<std::string>{"RED"}));
    EXPECT_EQ(preview.GetFilterRule().layers.size(), 2u) << "the row keeps its entries";

    // The unchecked layer belongs to the layer list. Under the colour filter that list has no say,
    // so the red line comes back until a colour row is unchecked.
    Button(dialog, "1067")->click();
    EXPECT_GT(count(QColor(255, 0, 0)), 50) << "the colour filter disables nothing yet";
    dialog.ColorList()->SetCheck(1, false);
    EXPECT_EQ(count(QColor(0, 255, 0)), 0);
    // Lets pending paint events run, so that the screenshot shows the state after the last click.
    QCoreApplication::processEvents();
    ruviri::test::SaveScreenshot(dialog.grab().toImage(), "dxf_filter_by_colour");
}

// Sends the mouse events straight to the preview. sendEvent returns after the widget has handled
// the event, so the view port can be read on the next line.
TEST_F(DxfFilterDlgTest, ThePreviewZoomsWithTheWheelAndPansWithTheMiddleButton) {
    AddLayers({{"CUT", 0xFF}});
    DxfFilterDlg dialog(&para);
    dialog.SetImpData(&drawing);
    dialog.show();
    ASSERT_TRUE(ruviri::test::ShowAndWait(dialog));
    ASSERT_TRUE(dialog.OnInitDialog());
    ImpDataViewWnd& preview = *dialog.Preview();
    const double scale = preview.GetViewPort()->GetScale();
    const QPointF centre(preview.width() / 2.0, preview.height() / 2.0);
    // An angle delta of 120 is one notch of a common wheel. A forward notch divides the scale by
    // 1.25.
    QWheelEvent wheel(centre, preview.mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&preview, &wheel);
    EXPECT_NEAR(preview.GetViewPort()->GetScale(), scale / 1.25, scale * 1e-9);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Remembers which world point lies under pixel (100, 100) after the zoom. The drag goes 30
    // pixels to the right, so the same world point must then lie under pixel (130, 100).
    preview.GetViewPort()->PixelToWorld(100, 100, x0, y0);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 100), preview.mapToGlobal(QPointF(100, 100)),
                      Qt::MiddleButton, Qt::MiddleButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&preview, &press);
    // A move event names no button as its cause; the held middle button appears in the set of
    // pressed buttons, and that is where a drag can be recognised.
    QMouseEvent move(QEvent::MouseMove, QPointF(130, 100), preview.mapToGlobal(QPointF(130, 100)),
                     Qt::NoButton, Qt::MiddleButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&preview, &move);
    preview.GetViewPort()->PixelToWorld(130, 100, x1, y1);
    EXPECT_NEAR(x1, x0, 1e-6) << "the point under the mouse went with it";
    EXPECT_NEAR(y1, y0, 1e-6);
}

// The parameters stay in millimetres whatever the display shows: 2.54 mm is shown as 0.1 inch, and
// 0.5 typed by the operator is stored as 12.7 mm.
TEST_F(DxfFilterDlgTest, InchDisplayShowsAndStoresMillimetres) {
    g_iDisplayUnit = 1;
    para.m_dSmallDis = 2.54;
    AddLayers({{"CUT", 0xFF}});
    auto dialog = Open();
    auto* edit = dialog->findChild<QLineEdit*>("1077");
    // The display truncates to 4 decimals.
    EXPECT_NEAR(edit->text().toDouble(), 0.1, 1.01e-4);
    int inchLabels = 0;
    for (QLabel* label : dialog->findChildren<QLabel*>())
        inchLabels += label->text() == "inch" ? 1 : 0;
    EXPECT_EQ(inchLabels, 2);
    EXPECT_EQ(dialog->findChild<QComboBox*>("1576")->currentIndex(), 1);
    edit->setText("0.5");
    dialog->accept();
    EXPECT_NEAR(para.m_dSmallDis, 0.5 * 25.4, 1e-6);
    EXPECT_EQ(dialog->GetFileUnit(), 1);
}

// A length below 0 or that is no number, and a scale that is none above 0, are refused with the
// field named; the dialog stays open and the record keeps its values.
TEST_F(DxfFilterDlgTest, LengthsThatAreNoLengthsKeepTheDialogOpen) {
    // The object name of the edit, the text put into it, and the part of the message that must
    // name the field.
    struct Case {
        const char* edit;
        const char* text;
        const char* field;
    };
    const Case cases[] = {
        {"1077", "-1", "Filter small segments"},
        {"1078", "abc", "Stitch curves"},
        {"1078", "", "Stitch curves"},
        {"2101", "0", "scale"},
    };
    AddLayers({{"CUT", 0xFF}});
    // The parameters are set anew and a new dialog is opened for each case, so a refused text
    // cannot influence the next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edit) + " " + c.text);
        para.m_dSmallDis = 0.2;
        para.m_dStitchLen = 0.3;
        para.m_bEnableScale = 1;
        para.m_dScaleRatio = 2.0;
        messages.clear();
        auto dialog = Open();
        dialog->findChild<QLineEdit*>(c.edit)->setText(c.text);
        dialog->accept();
        // A refused accept leaves the result as it was, and exactly one message tells the operator
        // why.
        EXPECT_NE(dialog->result(), QDialog::Accepted);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find(c.field), std::string::npos) << messages[0];
        // Compared without tolerance: a refused entry must not even write back a converted copy of
        // the old value.
        EXPECT_EQ(para.m_dSmallDis, 0.2);
        EXPECT_EQ(para.m_dStitchLen, 0.3);
        EXPECT_EQ(para.m_dScaleRatio, 2.0);
    }
    // Zero lengths and a scale left off are taken.
    messages.clear();
    // With scaling off the "x" in the scale field is not checked, and the stored ratio stays 2.0.
    // The spaces around 1.5 are ignored.
    para.m_bEnableScale = 0;
    auto dialog = Open();
    dialog->findChild<QLineEdit*>("1077")->setText("0");
    dialog->findChild<QLineEdit*>("1078")->setText(" 1.5 ");
    dialog->findChild<QLineEdit*>("2101")->setText("x");
    dialog->accept();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(para.m_dSmallDis, 0.0);
    EXPECT_EQ(para.m_dStitchLen, 1.5);
    EXPECT_EQ(para.m_dScaleRatio, 2.0);
}

// Buttons 2084 and 2092 write to the parameters when clicked, so reject cannot take them back.
// Buttons 1964 and 1066 change only the dialog until it is accepted.
TEST_F(DxfFilterDlgTest, CancelKeepsOnlyTheTwoImmediateChecks) {
    para.m_bApplyFileName = 0;
    para.m_bCustiomDir = 0;
    para.m_bFilterSmall = 0;
    para.m_nFilterType = 0;
    AddLayers({{"CUT", 0xFF}});
    auto dialog = Open();
    EXPECT_FALSE(dialog->findChild<QWidget*>("2060")->isEnabled());
    Button(*dialog, "2084")->click();
    Button(*dialog, "2092")->click();
    EXPECT_TRUE(dialog->findChild<QWidget*>("2060")->isEnabled());
    Button(*dialog, "1964")->click();
    Button(*dialog, "1066")->click();
    dialog->reject();
    EXPECT_EQ(para.m_bApplyFileName, 1);
    EXPECT_EQ(para.m_bCustiomDir, 1);
    EXPECT_EQ(para.m_bFilterSmall, 0);
    EXPECT_EQ(para.m_nFilterType, 0);
    EXPECT_EQ(dialog->GetFilterRule().filterType, 0) << "no record before OK";
}

// An empty drawing makes OnInitDialog fail after one message. The chooser then returns false both
// with and without a window. In the last call nothing would ever close the dialog, so the test
// ends only if exec does not wait in its loop.
TEST_F(DxfFilterDlgTest, ADrawingWithoutItemsStopsTheImport) {
    DxfFilterDlg dialog(&para);
    dialog.SetImpData(&drawing);
    EXPECT_FALSE(dialog.OnInitDialog());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], std::string(GetLangText(DxfFilterDlg::kTextNoItems).GetString()));
    ImportFilterChoice choice;
    EXPECT_FALSE(DxfFilterDlg::ChooseImportFilter(drawing, "x", false, choice, &para));
    EXPECT_FALSE(DxfFilterDlg::ChooseImportFilter(drawing, "x", true, choice, &para,
                                                  [](DxfFilterDlg& d) { return d.exec(); }));
}

// The import of a DXF file through the installed chooser.
class DxfFilterImport : public DxfFilterDlgTest {
protected:
    // Here the import reads the parameters of the card, not the para of the base fixture, so the
    // tools and the thickness are set a second time.
    void SetUp() override {
        DxfFilterDlgTest::SetUp();
        g_pMotionCard = &card;
        doc.SetCard(&card);
        MachineParameters& p = card.m_Para;
        p.m_dTableSizeX = 2000;
        p.m_dTableSizeY = 2000;
        p.m_dMaterialThickness = 5.0;
        p.m_bCustomizedPathParas = 1;
        p.m_iMachineType = 1;
        for (int& tool : p.m_iCurrentTool)
            tool = -1;
        p.m_iCurrentTool[0] = 7;
        p.m_iCurrentTool[1] = 0;
        p.m_nFilterType = 1;
        // The process id in the name keeps test processes running side by side out of each other's
        // folder.
        folder = fs::temp_directory_path() / ("dxf_filter_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        path = (folder / "layers.dxf").string();
        // The stream is a temporary and is closed at the end of this statement, so the file is
        // complete before an import opens it. Colours 1, 3 and 5 are red, green and blue.
        std::ofstream(path) << dxftest::File(dxftest::Line(0, 0, 10, 0, "CUT") +
                                                 dxftest::Line(0, 20, 10, 20, "ROUTER") +
                                                 dxftest::Line(0, 40, 10, 40, "TEXT"),
                                             "", {{"CUT", 1}, {"ROUTER", 3}, {"TEXT", 5}});
    }
    // The worker is waited for first, since the card, the chooser and the file go away next. The
    // chooser is cleared because the installed function refers to this fixture.
    void TearDown() override {
        doc.WaitForImportWorker();
        SetImportFilterChooser({});
        g_pMotionCard = nullptr;
        fs::remove_all(folder);
        DxfFilterDlgTest::TearDown();
    }
    // Collects the curves whose m_bUsed is 0, in the order of the document. The pointers are the
    // document's own and must not be deleted. Call it after WaitForImportWorker, when the array no
    // longer changes.
    std::vector<CCompoundCurve*> Curves() const {
        std::vector<CCompoundCurve*> curves;
        for (INT_PTR i = 0; i < doc.m_arrCurves.GetSize(); ++i)
            if (doc.m_arrCurves[i]->m_bUsed == 0)
                curves.push_back(doc.m_arrCurves[i]);
        return curves;
    }
    // Installs a chooser that runs the real ChooseImportFilter and replaces just the way the
    // dialog is run. The script is captured by value, because it is called during a later import,
    // when the argument of this function is gone.
    void InstallScripted(std::function<void(DxfFilterDlg&)> script) {
        SetImportFilterChooser([this, script](ImpData& d, const CString& title, bool show,
                                              ImportFilterChoice& c, MachineParameters* para) {
            shown = show;
            return DxfFilterDlg::ChooseImportFilter(
                d, title, show, c, para, [script](DxfFilterDlg& dialog) {
                    // Queued before exec, so it fires as soon as the dialog's own event loop runs;
                    // a call placed after exec would never be reached while the dialog waits. The
                    // accept after the script is what ends that loop.
                    QTimer::singleShot(0, &dialog, [&dialog, script] {
                        script(dialog);
                        dialog.accept();
                    });
                    return dialog.exec();
                });
        });
    }

    // Declared before doc, which is given its address, so the document is destroyed while the card
    // still exists.
    CNewMotionCard card;
    CRuviRIDoc doc;
    fs::path folder;
    std::string path;
    bool shown = false;
};

// Follows a choice from the list to the finished curves. A curve has the zero-based cutter in
// m_nLayer, so "#2" arrives as 1, and the depth of its row in m_dSpeed2. The unchecked third layer
// gives no curve, hence two instead of three.
TEST_F(DxfFilterImport, TheScriptedDialogTakesTwoLayersWithTheirCuttersAndDepths) {
    InstallScripted([](DxfFilterDlg& dialog) {
        CGridListCtrlEx& layers = *dialog.LayerList();
        EXPECT_EQ(layers.GetItemText(0, 3), "#2");
        EXPECT_EQ(layers.GetItemText(1, 3), "#1");
        layers.SetCheck(2, false);
        layers.SetItemText(1, 5, "2.5");
    });
    ASSERT_TRUE(doc.ImportDxfDwg(path.c_str(), 0, 0));
    doc.WaitForImportWorker();
    EXPECT_TRUE(shown);
    auto curves = Curves();
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_EQ(curves[0]->m_nLayer, 1);
    EXPECT_DOUBLE_EQ(curves[0]->m_dSpeed2, 5.0);
    EXPECT_EQ(curves[1]->m_nLayer, 0);
    EXPECT_DOUBLE_EQ(curves[1]->m_dSpeed2, 2.5);
    EXPECT_EQ(card.m_Para.m_nFilterType, 1);
}

TEST_F(DxfFilterImport, ARowTurnedToNoCutterKeepsItsDepthTextButCutsWithNeither) {
    card.m_Para.m_dTotalDepth_general = 1.25;
    InstallScripted([](DxfFilterDlg& dialog) {
        CGridListCtrlEx& layers = *dialog.LayerList();
        layers.SetItemText(0, 3, "N/A");
        dialog.OnHeadEdited(&layers, 0, "N/A");
        EXPECT_EQ(layers.GetItemText(0, 5), "5.0");
    });
    ASSERT_TRUE(doc.ImportDxfDwg(path.c_str(), 0, 0));
    doc.WaitForImportWorker();
    auto curves = Curves();
    // "N/A" is not the same as unchecked: the curve is still imported, with cutter -1.
    ASSERT_EQ(curves.size(), 3u);
    EXPECT_EQ(curves[0]->m_nLayer, -1);
    EXPECT_NE(curves[0]->m_dSpeed2, 5.0) << "no depth of its own";
    EXPECT_EQ(curves[1]->m_nLayer, 0);
}

TEST_F(DxfFilterImport, WithoutTheDialogTheProposalIsTaken) {
    // With this switch on, the import asks the chooser for a choice without a window. The script
    // would report a failure if it ran at all.
    card.m_Para.m_bCLoseFileDlg = 1;
    InstallScripted([](DxfFilterDlg&) { ADD_FAILURE() << "no window in this mode"; });
    ASSERT_TRUE(doc.ImportDxfDwg(path.c_str(), 0, 0));
    doc.WaitForImportWorker();
    EXPECT_FALSE(shown);
    auto curves = Curves();
    ASSERT_EQ(curves.size(), 3u);
    EXPECT_EQ(curves[0]->m_nLayer, 1);
    EXPECT_EQ(curves[1]->m_nLayer, 0);
    // TEXT has no proposal, but its row is not disabled, so its curve arrives without a cutter.
    EXPECT_EQ(curves[2]->m_nLayer, -1);
}

TEST_F(DxfFilterImport, ByColourTheRowsShowTheDrawingsColours) {
    card.m_Para.m_nFilterType = 2;
    card.m_Para.m_color_assign[0] = 0x0000FF00;
    // Gives the other tool types a colour the drawing does not contain, so green can match type 0
    // alone. That type is in the second slot, which makes the head "#2".
    for (int t = 1; t < kToolCount; ++t)
        card.m_Para.m_color_assign[t] = 0x00123456;
    InstallScripted([](DxfFilterDlg& dialog) {
        EXPECT_EQ(dialog.ColorList()->GetRowColors(),
                  (std::vector<COLORREF>{0x000000FF, 0x0000FF00, 0x00FF0000}));
        CGridListCtrlEx& colours = *dialog.ColorList();
        EXPECT_EQ(colours.GetItemText(0, 3), "N/A");
        EXPECT_EQ(colours.GetItemText(1, 3), "#2");
        EXPECT_EQ(colours.GetItemText(2, 3), "N/A");
        colours.SetCheck(2, false);
    });
    ASSERT_TRUE(doc.ImportDxfDwg(path.c_str(), 0, 0));
    doc.WaitForImportWorker();
    auto curves = Curves();
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_EQ(curves[0]->m_nLayer, -1);
    EXPECT_EQ(curves[1]->m_nLayer, 1);
}

TEST_F(DxfFilterImport, CancelLeavesTheJobAsItWas) {
    // InstallScripted ends with accept, so cancelling needs a chooser of its own.
    SetImportFilterChooser(
        [](ImpData& d, const CString& title, bool show, ImportFilterChoice& c, MachineParameters* para) {
            return DxfFilterDlg::ChooseImportFilter(d, title, show, c, para, [](DxfFilterDlg& dialog) {
                QTimer::singleShot(0, &dialog, [&dialog] { dialog.reject(); });
                return dialog.exec();
            });
        });
    EXPECT_FALSE(doc.ImportDxfDwg(path.c_str(), 0, 0));
    doc.WaitForImportWorker();
    EXPECT_TRUE(Curves().empty());
}

}  // namespace

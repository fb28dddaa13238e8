/*
 * Builds the windows of the top-camera calibration: the panel itself, the head choice asked before
 * the grid is cut, and a prompt bar for the time of the cutting. In the panel, OnGenerateGrid
 * draws the lines and stores the expected dots, OnCutGrid starts the cut, and the owner window is
 * then asked for a picture and its crosses. The crosses become marks in the view, and
 * OnManualCalibrate turns the marks that remain into points and has the owner solve them against
 * the dots. Calls into the main program go through the shared hook table, whose entries are tested
 * before use because they may be unset.
 */
#include "dialogs/vision/calibration/DlgCameraCalibration.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QWheelEvent>

#include "app/document/RuviRIDoc.h"
#include "base/CommandNumbers.h"
#include "base/LangTable.h"
#include "controls/LangQ.h"
#include "geometry/curve/CompoundCurve.h"
#include "geometry/entities/Line.h"
#include "machine/card/NewMotionCard.h"
#include "platform/mfc/MessageBox.h"
#include "view/StaticGL.h"
#include "vision/calibration/TopCameraCalibration.h"
#include "dialogs/vision/calibration/TopCameraHooks.h"
#include "vision/recognition/ImageTrace.h"

// Returned as a writable reference to one table made on the first call, so the code that fills in
// the functions and the windows that call them share it.
TopCameraHooks& GetTopCameraHooks() {
    static TopCameraHooks hooks;
    return hooks;
}

namespace {

QString LangOr(int number, const char* fallback) {
    return LangQ(number, fallback);
}

constexpr const char* kBackground =
    "QDialog, QLabel, QGroupBox, QCheckBox, QRadioButton { background: rgb(239, 247, 253); }";

// The parent owns the button. The id becomes its object name, by which the constructors find it
// again.
QPushButton* AddButton(QWidget* parent, const char* id, const QString& text, QRect geometry) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(id);
    button->setGeometry(geometry);
    return button;
}

}  // namespace

// --- Calibration panel ---------------------------------------------------------------------------

CDlgCameraCalibration::CDlgCameraCalibration(CNewMotionCard& card, int mode, CImageTrace* trace,
                                             ICameraCalibrationParent* owner, QWidget* parent)
    : QDialog(parent), m_pImageTrace(trace), m_iMode(mode), m_card(card), m_pOwner(owner) {
    setObjectName("478");
    setWindowTitle(LangOr(2500, "Camera calibration"));
    setStyleSheet(kBackground);
    resize(900, 600);
    m_staticGL = new CStaticGL(this);
    m_staticGL->setObjectName("1679");
    m_staticGL->setGeometry(10, 10, 700, 580);
    const MachineParameters& para = m_card.m_Para;
    const CRect area(0, 0, static_cast<int>(para.m_dTableSizeX), static_cast<int>(para.m_dTableSizeY));
    m_staticGL->InitOpenGL(this, CRect(0, 0, 700, 580), area, CRect());
    // Without a trace, or with a trace that has no image, the panel opens without a picture. The
    // member and the view each get a clone, so neither changes the other's pixels.
    if (m_pImageTrace != nullptr) {
        m_staticGL->SetImagePath(m_pImageTrace->GetImagePath());
        if (cv::Mat* image = m_pImageTrace->GetImage()) {
            m_matImage = image->clone();
            m_staticGL->m_matImage = m_matImage.clone();
            m_staticGL->SetImageSource(true);
            m_staticGL->SetReloadImage(true);
        }
    }
    m_staticGL->SetMode(7);

    const struct {
        const char* id;
        int text;
        const char* fallback;
        void (CDlgCameraCalibration::*action)();
    } buttons[] = {
        {"1795", 2501, "生成网格", &CDlgCameraCalibration::OnGenerateGrid},
        {"1793", 2502, "切割网格", &CDlgCameraCalibration::OnCutGrid},
        {"1929", 2503, "拍照", &CDlgCameraCalibration::OnTakePicture},
        {"1930", 2504, "提取参数", nullptr},
        {"1794", 2505, "自动标定", &CDlgCameraCalibration::OnAutoCalibrate},
        {"1796", 2506, "手动标定", &CDlgCameraCalibration::OnManualCalibrate},
    };
    int y = 20;
    for (const auto& b : buttons) {
        // A null action marks a button without a slot; it must not reach connect. It still takes
        // up its place, so the fifth button sits at 20 + 4 * 44 = 196.
        QPushButton* button = AddButton(this, b.id, LangOr(b.text, b.fallback), QRect(720, y, 170, 32));
        if (b.action != nullptr)
            connect(button, &QPushButton::clicked, this, b.action);
        y += 44;
    }
    m_pAuto = findChild<QPushButton*>("1794");
    // The extraction button has no action and stays hidden.
    findChild<QPushButton*>("1930")->setEnabled(false);
    findChild<QPushButton*>("1930")->hide();
    QPushButton* ok = AddButton(this, "1", LangOr(2507, "确定/退出"), QRect(720, 548, 170, 32));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // In mode 1 the buttons for making, cutting and photographing the grid are hidden, which
    // leaves the automatic and manual calibration and the exit button.
    if (m_iMode == 1)
        for (const char* id : {"1795", "1793", "1929", "1930"}) {
            QPushButton* button = findChild<QPushButton*>(id);
            button->setEnabled(false);
            button->hide();
        }
}

// The panel owns the points and dots in its two vectors as plain pointers. Points that
// OnAutoCalibrate passed to the view are no longer in the vector and are not deleted here.
CDlgCameraCalibration::~CDlgCameraCalibration() {
    ClearFoundPoints();
    ClearGridDots();
}

void CDlgCameraCalibration::ClearFoundPoints() {
    for (CPoint3D* point : m_vecFoundPoints)
        delete point;
    m_vecFoundPoints.clear();
}

void CDlgCameraCalibration::ClearGridDots() {
    for (CDot* dot : m_vecGridDots)
        delete dot;
    m_vecGridDots.clear();
}

CRuviRIDoc* CDlgCameraCalibration::Document() const {
    if (m_pDoc != nullptr)
        return m_pDoc;
    return DocumentOfCard(m_card);
}

void CDlgCameraCalibration::OnGenerateGrid() {
    const TopCameraHooks& hooks = GetTopCameraHooks();
    // The settings come first: without the hook, or when it returns false, the document and the
    // dots stay as they are.
    if (!hooks.runTestPatternSettings || !hooks.runTestPatternSettings(this))
        return;
    const MachineParameters& para = m_card.m_Para;
    CalibrationGridPlan plan;
    // Planned before anything is deleted, so a plan that cannot be made leaves the former grid in
    // place.
    if (!PlanCalibrationGrid(para.m_dExternalCalidRadius, para.m_dCamera_size_x, para.m_dCamera_size_x_offset,
                             para.m_dCamera_size_y, para.m_dCamera_size_y_offset, plan)) {
        AfxMessageBox(GetLangText(959), MB_OK);
        return;
    }
    CRuviRIDoc* doc = Document();
    if (doc != nullptr) {
        // The whole content of the document is replaced by the grid, including a drawing that was
        // open in it. Each grid line becomes a curve of its own.
        doc->DeleteContents();
        for (const auto* lines : {&plan.vertical, &plan.horizontal})
            for (const CalibrationGridLine& line : *lines)
                doc->AddCompoundCurve({new CLine(line.from.x, line.from.y, line.to.x, line.to.y)}, -1, 0.0,
                                      false, 0.0);
        doc->UpdateAllViews(nullptr);
    }
    // The dots are stored even when there is no document. Dots, columns and rows must change
    // together, as the owner passes all three to the grid calibration.
    ClearGridDots();
    for (const cv::Point2d& dot : plan.dots)
        m_vecGridDots.push_back(new CDot(dot.x, dot.y, 0));
    m_nGridCols = plan.columns;
    m_nGridRows = plan.rows;
}

void CDlgCameraCalibration::OnCutGrid() {
    CRuviRIDoc* doc = Document();
    if (doc == nullptr || doc->m_arrCurves.GetSize() == 0) {
        AfxMessageBox("未生成网格线", MB_OK);
        return;
    }
    CDlgCameraClidCutterSelction choice(m_card, this);
    if (choice.exec() != QDialog::Accepted)
        return;
    const TopCameraHooks& hooks = GetTopCameraHooks();
    // Read after the choice dialog, whose accept has just set the card's head. The main program's
    // selection, where the hook is set, goes before the card's.
    const int head = hooks.currentHeadSelection ? hooks.currentHeadSelection() : m_card.GetCurrentHead();
    const double thickness = m_card.m_Para.m_dMaterialThickness;
    // Applies to every curve in the document, not just to the grid lines, in keeping with the
    // select-all command below.
    for (int i = 0; i < doc->m_arrCurves.GetSize(); ++i) {
        CCompoundCurve* curve = doc->m_arrCurves.GetAt(i);
        curve->m_dSpeed1 = thickness;
        curve->m_dSpeed2 = thickness;
        curve->m_dSpeed3 = 0.0;
        curve->m_nLayer = head;
    }
    // The selection has to come before the start command, so that the cut takes in the whole grid.
    if (hooks.sendMainWindowCommand)
        hooks.sendMainWindowCommand(ID_SELECT_ALL);
    if (hooks.sendBottomPanelCommand)
        hooks.sendBottomPanelCommand(IDC_START_PAUSE);
}

void CDlgCameraCalibration::OnTakePicture() {
    if (m_pOwner != nullptr)
        m_pOwner->OnCaptureForCalibration();
}

void CDlgCameraCalibration::OnAutoCalibrate() {
    m_pAuto->setText(LangOr(556, "标定中"));
    if (m_pOwner != nullptr)
        m_pOwner->OnRecognizeForCalibration();
    // The owner's search has finished when the call above returns. The pointers then pass to the
    // view, appended to the marks it already has, and the vector is only cleared: ClearFoundPoints
    // would delete points the view still draws.
    for (CPoint3D* point : m_vecFoundPoints)
        m_staticGL->m_pointMarks.push_back(point);
    m_vecFoundPoints.clear();
    m_staticGL->update();
    m_pAuto->setText(LangOr(557, "自动标定"));
}

void CDlgCameraCalibration::OnManualCalibrate() {
    // The points are rebuilt from the view's marks on each press, without those that have m_bFlag
    // set: 12 marks with 2 flagged give 10 points. They are copies, so the view keeps its own.
    ClearFoundPoints();
    for (const CPoint3D* mark : m_staticGL->m_pointMarks)
        if (!mark->m_bFlag)
            m_vecFoundPoints.push_back(new CPoint3D(mark->m_dX, mark->m_dY, 0));
    if (m_pOwner != nullptr)
        m_pOwner->OnGridCalibration();
}

// --- Head choice before the grid is cut ---------------------------------------------------------

CDlgCameraClidCutterSelction::CDlgCameraClidCutterSelction(CNewMotionCard& card, QWidget* parent)
    : QDialog(parent), m_card(card) {
    setObjectName("498");
    setWindowTitle(LangOr(619, "请选择切割网格所用的机头和刀具"));
    setStyleSheet(kBackground);
    resize(340, 150);
    auto* headLabel = new QLabel(LangOr(231, "Head"), this);
    headLabel->setObjectName("1859");
    headLabel->setGeometry(16, 16, 90, 24);
    auto* cutterLabel = new QLabel(LangOr(232, "Cutter"), this);
    cutterLabel->setObjectName("1860");
    cutterLabel->setGeometry(16, 56, 90, 24);
    m_pHead = new QComboBox(this);
    m_pHead->setObjectName("1576");
    m_pHead->setGeometry(110, 16, 210, 26);
    // The position in the list is the head number that accept passes to the card, so the order
    // must stay.
    for (int text : {369, 370, 371, 139, 140})
        m_pHead->addItem(LangOr(text, "head"));
    m_pCutter = new QComboBox(this);
    m_pCutter->setObjectName("1577");
    m_pCutter->setGeometry(110, 56, 210, 26);
    // Shows the tool of the chosen head and cannot be changed here; OnHeadChanged sets it.
    m_pCutter->setEnabled(false);
    for (int text : {135, 136, 137, 138, 139, 140, 141, 142, 143, 144, 145, 974, 1129, 1030})
        m_pCutter->addItem(LangOr(text, "cutter"));
    QPushButton* ok = AddButton(this, "1", LangOr(289, "OK"), QRect(70, 104, 90, 28));
    QPushButton* cancel = AddButton(this, "2", LangOr(290, "Cancel"), QRect(180, 104, 90, 28));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    const TopCameraHooks& hooks = GetTopCameraHooks();
    const int head = hooks.currentHeadSelection ? hooks.currentHeadSelection() : m_card.GetCurrentHead();
    m_pHead->setCurrentIndex(head >= 0 && head < m_pHead->count() ? head : 0);
    // Called by hand because the signal is connected only on the next line, and because setting an
    // index that is already current sends no signal.
    OnHeadChanged(m_pHead->currentIndex());
    connect(m_pHead, &QComboBox::currentIndexChanged, this, &CDlgCameraClidCutterSelction::OnHeadChanged);
}

void CDlgCameraClidCutterSelction::OnHeadChanged(int head) {
    const int machineType = m_card.m_Para.m_iMachineType;
    const int allowed = AllowedCalibrationHead(machineType, head);
    // A head the machine type does not allow is replaced in the box. The signals are blocked
    // meanwhile, or the change would call this method again.
    if (allowed != head) {
        const QSignalBlocker block(m_pHead);
        m_pHead->setCurrentIndex(allowed);
    }
    // Heads beyond the tool array count as tool 0, which avoids reading past its end.
    const int tool = allowed < kCutterCount ? m_card.m_Para.m_iCurrentTool[allowed] : 0;
    // The list starts one below tool 0: tool -1 is entry 0 and tool 3 is entry 4. With 14 entries
    // tool 12 is the last that fits; tool 13 gives -1, an empty box.
    m_pCutter->setCurrentIndex(tool + 1 >= 0 && tool + 1 < m_pCutter->count() ? tool + 1 : -1);
}

void CDlgCameraClidCutterSelction::accept() {
    // Set before the dialog ends, so OnCutGrid finds the new head when exec returns. Cancel leaves
    // the card's head as it was.
    m_card.SetCurrentHead(m_pHead->currentIndex());
    QDialog::accept();
}

// --- Calibration prompt bar ---------------------------------------------------------------------

CDlgCalibrationPrompt::CDlgCalibrationPrompt(int mode, bool dualDisplay, QWidget* parent)
    : QDialog(parent), m_iMode(mode), m_bDualDisplay(dualDisplay) {
    setObjectName("483");
    setStyleSheet(kBackground);
    resize(450, 98);
    QFont font("Arial");
    font.setPixelSize(17);
    font.setWeight(QFont::Bold);
    QPushButton* running = AddButton(this, "1834", LangOr(554, "标定切割中"), QRect(8, 8, 236, 50));
    QPushButton* finished = AddButton(this, "1833", LangOr(555, "切割完成"), QRect(250, 8, 130, 50));
    running->setFont(font);
    finished->setFont(font);
    running->setStyleSheet("background: rgb(255, 0, 0); color: white;");
    connect(finished, &QPushButton::clicked, this, &CDlgCalibrationPrompt::OnCutFinished);
    const TopCameraHooks& hooks = GetTopCameraHooks();
    m_bKeyboardLayout = hooks.projectorKeyboardLayout ? hooks.projectorKeyboardLayout() : 0;
    m_pKeyboard = new QCheckBox(LangOr(220, "键盘排版模式"), this);
    m_pKeyboard->setObjectName("1183");
    m_pKeyboard->setGeometry(8, 66, 200, 24);
    // A checked state set by code does not send clicked, so the value just read is not sent back
    // to the projector.
    m_pKeyboard->setChecked(m_bKeyboardLayout != 0);
    connect(m_pKeyboard, &QCheckBox::clicked, this, &CDlgCalibrationPrompt::OnKeyboardLayout);
    m_pDisplay1 = new QRadioButton("#1", this);
    m_pDisplay1->setObjectName("1054");
    m_pDisplay1->setGeometry(388, 12, 56, 22);
    m_pDisplay2 = new QRadioButton("#2", this);
    m_pDisplay2->setObjectName("1056");
    m_pDisplay2->setGeometry(388, 40, 56, 22);
    connect(m_pDisplay1, &QRadioButton::clicked, this, [this] { OnDisplay(0); });
    connect(m_pDisplay2, &QRadioButton::clicked, this, [this] { OnDisplay(1); });
    if (m_bDualDisplay) {
        m_pDisplay1->setChecked(true);
        // Called by hand for the same reason: setChecked does not send the clicked signal that the
        // lambdas wait for.
        OnDisplay(0);
    } else {
        for (QRadioButton* radio : {m_pDisplay1, m_pDisplay2}) {
            radio->setEnabled(false);
            radio->hide();
        }
    }
}

void CDlgCalibrationPrompt::OnDisplay(int display) {
    m_iDisplay = display;
    const TopCameraHooks& hooks = GetTopCameraHooks();
    if (!hooks.setRealtimeDisplayActive)
        return;
    // The display is counted from 0 and the hooks count from 1, so display 1 switches number 2 on
    // and number 1 off. Without the hook that tells whether a display exists, both are taken to
    // exist.
    for (int n : {1, 2})
        if (!hooks.realtimeDisplayExists || hooks.realtimeDisplayExists(n))
            hooks.setRealtimeDisplayActive(n, n == display + 1);
}

void CDlgCalibrationPrompt::OnKeyboardLayout() {
    m_bKeyboardLayout = m_pKeyboard->isChecked() ? 1 : 0;
    const TopCameraHooks& hooks = GetTopCameraHooks();
    // Without a projector the choice is only remembered in m_bKeyboardLayout; OnCutFinished passes
    // it on later.
    if (hooks.setProjectorKeyboardLayout && hooks.projectorExists && hooks.projectorExists())
        hooks.setProjectorKeyboardLayout(m_bKeyboardLayout);
}

void CDlgCalibrationPrompt::OnCutFinished() {
    const TopCameraHooks& hooks = GetTopCameraHooks();
    if (!hooks.projectorExists || !hooks.projectorExists()) {
        AfxMessageBox(GetLangText(552), MB_OK | MB_ICONERROR);
        close();
        return;
    }
    // Switches both displays on again, undoing the choice of a single one made by OnDisplay.
    if (m_bDualDisplay && hooks.setRealtimeDisplayActive)
        for (int n : {1, 2})
            if (!hooks.realtimeDisplayExists || hooks.realtimeDisplayExists(n))
                hooks.setRealtimeDisplayActive(n, true);
    if (hooks.showProjector)
        hooks.showProjector();
    // The member must be read before the reset below, which deletes this object. The hook table
    // itself is static and outlives it.
    if (hooks.setProjectorKeyboardLayout)
        hooks.setProjectorKeyboardLayout(m_bKeyboardLayout);
    // The projector deletes the prompt it keeps (this one) in its reset; nothing may follow.
    if (hooks.resetProjectorCalibration)
        hooks.resetProjectorCalibration();
}

// QDialog would close on Escape and press a button on Return or Enter. Taking these keys here
// keeps a stray key press from ending the prompt during the cut.
void CDlgCalibrationPrompt::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

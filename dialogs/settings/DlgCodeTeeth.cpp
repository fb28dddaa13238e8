/*
 * Keeps one tooth record, m_param, in step with a modeless window and offers a copy of it to the
 * view through CodeTeethSettingsHook. The constructor loads the file into the record, then into
 * the members, then into the controls. Later a click or a lost focus ends in OnControlChanged,
 * which moves one value from its control to the record. OnPick switches g_iEditMode to the tooth
 * mode and names the target curve; OnOK and OnCancel both set the mode back to 0.
 */
#include "dialogs/settings/DlgCodeTeeth.h"

#include "vision/calibration/CodeTeethParaFile.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

#include "app/document/DocDisplayState.h"
#include "app/document/RuviRIDoc.h"
#include "base/LangTable.h"
#include "base/ProgramFolder.h"
#include "dialogs/settings/DlgCodeTeethSetting.h"
#include "view/RuviRIView.h"

namespace {

constexpr int kTextCaption = 990;
constexpr int kTextGroup = 991;
constexpr int kTextRound = 992;
constexpr int kTextInside = 993;
constexpr int kTextShape = 994;
constexpr int kTextNumber = 995;
constexpr int kTextPick = 996;
constexpr int kTextClose = 819;

constexpr int kCheckInside = 1183;
constexpr int kCheckHalf = 1184;
constexpr int kCheckRound = 1185;
constexpr int kEditNumber = 1383;
constexpr int kEditRadius = 1384;
constexpr int kButtonPick = 1489;
constexpr int kButtonShape = 1490;
constexpr int kGroup = 1778;
constexpr int kLabelNumber = 2012;

// The window whose record the view's size-mark mode copies into the curve.
CDlgCodeTeeth* g_pCodeTeethWindow = nullptr;

}  // namespace

// Static because it is needed without a window too: the hook falls back to it when
// g_pCodeTeethWindow is null, and the constructor fills m_param with it before the file is read.
CodeTeethPara CDlgCodeTeeth::StartingValues() {
    CodeTeethPara para;
    para.codeNum = 1;
    para.teeth_width = 2;
    para.teeth_height = 3;
    para.teeth_gap = 2;
    para.teeth_gap_half = 4;
    return para;
}

std::string CDlgCodeTeeth::ParameterFilePath() {
    return ruviri::ProgramFolder() + "/KRVParameters/CodeTeethPara.ini";
}

CDlgCodeTeeth::CDlgCodeTeeth(CRuviRIDoc* document, QWidget* parent)
    : CSettingsDialog(kTemplate, parent), m_pDocument(document), m_param(StartingValues()) {
    setWindowTitle("码齿工具");
    auto* layout = new QGridLayout(this);
    QGroupBox* group = AddGroup(kGroup, "码齿参数");
    auto* inner = new QGridLayout(group);
    inner->addWidget(AddLabel(kLabelNumber, "码数（1-50）"), 0, 0);
    inner->addWidget(AddEdit(kEditNumber), 0, 1);
    SetFieldLabel(kEditNumber, kLabelNumber);
    SetFieldRange(kEditNumber, CodeTeethRange("codeNum"), "codeNum");
    inner->addWidget(AddCheck(kCheckInside, "内侧"), 1, 0);
    inner->addWidget(AddCheck(kCheckHalf, "0.5"), 1, 1);
    inner->addWidget(AddCheck(kCheckRound, "圆角"), 2, 0);
    inner->addWidget(AddEdit(kEditRadius), 2, 1);
    // The radius edit has no label of its own, so the round-corner check box serves as its field
    // label.
    SetFieldLabel(kEditRadius, kCheckRound);
    SetFieldRange(kEditRadius, CodeTeethRange("rould_r"), "rould_r");
    inner->addWidget(AddButton(kButtonShape, "图形设置"), 3, 0, 1, 2);
    layout->addWidget(group, 0, 0, 1, 2);
    layout->addWidget(AddButton(kButtonPick, "选取"), 1, 0);
    layout->addWidget(AddOkButton("关闭"), 1, 1);
    for (int id : {kCheckInside, kCheckHalf, kCheckRound})
        connect(qobject_cast<QCheckBox*>(GetDlgItem(id)), &QCheckBox::clicked, this,
                [this, id] { OnControlChanged(id); });
    // An edit reports through the event filter when it loses the focus, so a half-typed number
    // does not reach the record with each key.
    for (int id : {kEditNumber, kEditRadius})
        GetDlgItem(id)->installEventFilter(this);
    connect(qobject_cast<QPushButton*>(GetDlgItem(kButtonPick)), &QPushButton::clicked, this,
            &CDlgCodeTeeth::OnPick);
    connect(qobject_cast<QPushButton*>(GetDlgItem(kButtonShape)), &QPushButton::clicked, this,
            &CDlgCodeTeeth::OnShapeSettings);
    // A file that cannot be read leaves the starting values.
    m_param.Load(ParameterFilePath().c_str());
    // The members are the exchange side of the record. They must be copied from m_param after Load
    // and before UpdateData(FALSE), or the controls would show the members' zeros.
    m_iCodeNum = m_param.codeNum;
    m_bDir = m_param.dir ? 1 : 0;
    m_bHalf = m_param.half ? 1 : 0;
    m_bRound = m_param.round ? 1 : 0;
    m_dRadius = m_param.rould_r;
    UpdateData(FALSE);
    g_pCodeTeethWindow = this;
    // The lambda captures nothing and looks the window up at each call, so it returns a copy of
    // the record as it stands at that moment, including changes made after the hook was set.
    CodeTeethSettingsHook() = [] {
        return g_pCodeTeethWindow != nullptr ? g_pCodeTeethWindow->Param() : StartingValues();
    };
}

CDlgCodeTeeth::~CDlgCodeTeeth() {
    // A window clears the pointer and the hook just when it is the registered one. If a second
    // window was built later, its registration survives the end of the first.
    if (g_pCodeTeethWindow == this) {
        g_pCodeTeethWindow = nullptr;
        CodeTeethSettingsHook() = nullptr;
    }
}

BOOL CDlgCodeTeeth::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    SetWindowText(GetLangText(kTextCaption));
    SetLangText(kGroup, kTextGroup);
    SetLangText(kCheckRound, kTextRound);
    SetLangText(kCheckInside, kTextInside);
    SetLangText(kButtonShape, kTextShape);
    SetLangText(kLabelNumber, kTextNumber);
    SetLangText(kButtonPick, kTextPick);
    SetLangText(1, kTextClose);
    SetBackgroundColor(kBackgroundColor);
    UpdateData(FALSE);
    return TRUE;
}

void CDlgCodeTeeth::DoDataExchange(CDataExchange& dx) {
    DDX_Check(dx, kCheckRound, m_bRound);
    DDX_Check(dx, kCheckInside, m_bDir);
    DDX_Check(dx, kCheckHalf, m_bHalf);
    DDX_Text(dx, kEditNumber, m_iCodeNum);
    DDX_Text(dx, kEditRadius, m_dRadius);
}

// Watches the two edits for FocusOut and then hands the event on to the base class, so the edit
// still does its own focus handling.
bool CDlgCodeTeeth::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        if (watched == GetDlgItem(kEditNumber))
            OnControlChanged(kEditNumber);
        else if (watched == GetDlgItem(kEditRadius))
            OnControlChanged(kEditRadius);
    }
    return CSettingsDialog::eventFilter(watched, event);
}

void CDlgCodeTeeth::OnControlChanged(int id) {
    // A field that holds no number keeps the record's value; the frame told the operator.
    if (!UpdateData(TRUE))
        return;
    // UpdateData has refreshed the five members, but the record takes just the value that belongs
    // to the control that reported. Clicking check box 1183, for example, sets m_param.dir and
    // leaves codeNum alone.
    switch (id) {
        case kCheckInside:
            m_param.dir = m_bDir != 0;
            break;
        case kCheckHalf:
            m_param.half = m_bHalf != 0;
            break;
        case kCheckRound:
            m_param.round = m_bRound != 0;
            break;
        case kEditNumber:
            m_param.codeNum = m_iCodeNum;
            break;
        case kEditRadius:
            m_param.rould_r = m_dRadius;
            break;
        default:
            break;
    }
}

// The four sizes go in and out by reference. They are set in the dialog before DoModal because its
// OnInitDialog copies them to the edits; unless the result is IDOK, the caller's values stay
// untouched.
bool CDlgCodeTeeth::RunShapeSettings(int& height, int& width, int& gap, int& gapHalf) {
    CDlgCodeTeethSetting dialog(this);
    dialog.m_iTeethHeight = height;
    dialog.m_iTeethWidth = width;
    dialog.m_iTeethGap = gap;
    dialog.m_iTeethGapHalf = gapHalf;
    if (dialog.DoModal() != IDOK)
        return false;
    height = dialog.m_iTeethHeight;
    width = dialog.m_iTeethWidth;
    gap = dialog.m_iTeethGap;
    gapHalf = dialog.m_iTeethGapHalf;
    return true;
}

void CDlgCodeTeeth::OnShapeSettings() {
    // Works on local copies, so the record changes in one go after OK and never halfway.
    int height = m_param.teeth_height;
    int width = m_param.teeth_width;
    int gap = m_param.teeth_gap;
    int gapHalf = m_param.teeth_gap_half;
    if (!RunShapeSettings(height, width, gap, gapHalf))
        return;
    m_param.teeth_height = height;
    m_param.teeth_width = width;
    m_param.teeth_gap = gap;
    m_param.teeth_gap_half = gapHalf;
}

void CDlgCodeTeeth::OnPick() {
    if (!UpdateData(TRUE))
        return;
    // Picking takes the five control values at once and does not rely on an earlier focus change
    // having stored them. The tooth sizes are not among them, since OnShapeSettings writes those
    // directly.
    m_param.codeNum = m_iCodeNum;
    m_param.dir = m_bDir != 0;
    m_param.half = m_bHalf != 0;
    m_param.round = m_bRound != 0;
    m_param.rould_r = m_dRadius;
    // The mode is set before the document and the selection are looked at, so it is on even when
    // no curve is selected yet. In that case this method sets no target.
    g_iEditMode = kEditModeCodeTeeth;
    CRuviRIDoc* doc = m_pDocument;
    if (doc == nullptr)
        return;
    // Just the first selected entity counts. Kind and index are parallel arrays, so both must hold
    // an entry before element 0 is read, and the index is checked against the curve array before
    // use.
    if (doc->m_arrSelKind.GetSize() > 0 && doc->m_arrSelIndex.GetSize() > 0 &&
        doc->m_arrSelKind[0] == ENTITY_COMPOUND_CURVE) {
        const int index = doc->m_arrSelIndex[0];
        if (index >= 0 && index < doc->m_arrCurves.GetSize())
            doc->SetCodeTeethTarget(doc->m_arrCurves[index]);
        doc->RefreshViews();
    }
}

void CDlgCodeTeeth::OnOK() {
    // The record holds every value already; a field left without a number is not taken.
    m_param.Save(ParameterFilePath().c_str());
    // The target is cleared when one is set, so closing without a picked curve makes no
    // SetCodeTeethTarget call.
    if (m_pDocument != nullptr && m_pDocument->m_pCodeTeethCurve != nullptr)
        m_pDocument->SetCodeTeethTarget(nullptr);
    g_iEditMode = 0;
    accept();
}

void CDlgCodeTeeth::OnCancel() {
    g_iEditMode = 0;
    // Hides the window through QDialog directly. The object lives on, and with it the values
    // already in the record, which show again the next time.
    QDialog::reject();
}

QObject* ShowCodeTeethToolWindow(QObject* window, CRuviRIDoc& doc, int right, int top) {
    auto* tool = qobject_cast<CDlgCodeTeeth*>(window);
    // An object of another class is handed back unchanged, so the caller's pointer is not
    // replaced.
    if (window != nullptr && tool == nullptr)
        return window;
    if (tool == nullptr) {
        tool = new CDlgCodeTeeth(&doc);
        // The window is shown with show() rather than DoModal, so the set-up of texts and colour
        // is called by hand, once per window.
        tool->OnInitDialog();
    }
    tool->adjustSize();
    // Showing comes before the move because the frame's width is known just after the window is on
    // screen. With right = 1000 and a frame 260 wide, the left edge lands at 740.
    tool->show();
    // The frame's edge, not the client's, stands at x = right.
    tool->move(right - tool->frameGeometry().width(), top);
    tool->raise();
    return tool;
}

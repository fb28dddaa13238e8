// The layer panel's machine and image commands: the spindle and pump controls, the punch-point
// assignment, the part counters and the image tracer's entry points.
#include <QCheckBox>
#include <QLabel>
#include <QSettings>
#include <cmath>

#include "app/document/RuviRIDoc.h"
#include "base/LangTable.h"
#include "controls/BitSlider.h"
#include "dialogs/settings/DlgRouterRPMSetting.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/GlobalFunctions.h"
#include "platform/mfc/MessageBox.h"
#include "ui/DlgLeft3.h"
#include "ui/MainFrame.h"
#include "view/RuviRIView.h"
#include "vision/recognition/ImageTrace.h"

namespace {

// A number in the language table, not a control id; control 1056 of the head editor is unrelated.
constexpr int kTextSpindleSpeed = 1056;
constexpr int kTextPump = 1601;
constexpr int kTextPunchGroup = 1473;
constexpr int kTextPunchNumber = 1474;
constexpr int kTextPunchButton = 1475;
constexpr int kSpindleChannel = 11;
constexpr double kPi = 3.141592653589793;
// Outside heads 0 to 2, so curves marked with it belong to none of the three.
constexpr int kNoPunchHead = 255;
// Texts of this panel's own messages.
constexpr int kTextNoExtractSettings = 2426;
constexpr int kTextNoPicture = 2427;

// The group name is part of the stored key, so a change in its spelling would leave saved counts
// behind. The settings object is destroyed on return, which writes pending changes.
void WriteProfileCount(const char* name, int value) {
    const std::unique_ptr<QSettings> profile = OpenPanelProfile();
    profile->beginGroup("CUTTINGMUBER");
    profile->setValue(name, value);
}

}  // namespace

int CDlgLeft3::SpindleSpeedOf(double ratio) const {
    const MachineParameters& p = Card().m_Para;
    return static_cast<int>(p.m_iMinimalrpm4Router +
                            (p.m_iMaximalrpm4Router - p.m_iMinimalrpm4Router) * ratio);
}

void CDlgLeft3::ShowSpindleSpeed(int rpm) {
    SetDlgItemText(2024, QString::number(rpm));
}

// Marks the move as made by code and restores the earlier flag, so a caller that is already
// filling stays marked.
void CDlgLeft3::SetSliderPosition(int position) {
    const bool filling = m_bFilling;
    m_bFilling = true;
    m_pSlider->setValue(position);
    m_bFilling = filling;
}

// Chooses between pump and spindle mode, shows or hides the controls, then sets the slider from
// the ratio of that mode. Machine type 4 without m_bRouterSpeedSetting hides them all and stops
// there.
void CDlgLeft3::SetupSpindleControls() {
    MachineParameters& p = Card().m_Para;
    m_bPumpMode = p.m_bisCheckLinearBump ? 1 : 0;
    if (p.m_bRouterSpeedSetting || p.m_iMachineType != 4) {
        for (int id : {1458, 2034, 1912, 2024}) {
            EnableItem(id, true);
            ShowItem(id, true);
        }
        ShowItem(1561, true);
        if (p.m_iMachineType != 4) {
            ShowItem(1183, true);
        } else {
            // Machine type 4 has no pump mode here. Both the parameter and the member are cleared
            // before the ratio is chosen below, so the slider shows the spindle.
            p.m_bisCheckLinearBump = false;
            m_bPumpMode = 0;
            ShowItem(1183, false);
        }
        UpdateData(false);
    } else {
        for (int id : {1458, 2034, 1912, 2024, 1561, 1183})
            ShowItem(id, false);
        return;
    }
    // The slider works in whole percent while the parameters hold a ratio, so 0.5 is position 50.
    m_pSlider->setRange(0, 100);
    const double ratio = m_bPumpMode ? p.m_LinearBumpRatio : p.m_dRouterSpeedRatio;
    const int position = static_cast<int>(ratio * 100);
    SetSliderPosition(position);
    if (m_bPumpMode)
        SetDlgItemText(2024, QString::number(position));
    else
        ShowSpindleSpeed(SpindleSpeedOf(ratio));
    m_pSlider->SetBitmaps(765, 764);
    m_pSlider->CreateThumb(766, 15, 30);
    SetDlgItemText(1458, LangQ(kTextSpindleSpeed));
}

// Stores the position as a ratio, 35 becoming 0.35, for whichever mode is active. The two ratios
// are separate parameters, so changing one leaves the other alone.
void CDlgLeft3::OnSliderMoved(int position) {
    MachineParameters& p = Card().m_Para;
    const double ratio = position / 100.0;
    if (m_bPumpMode) {
        p.m_LinearBumpRatio = ratio;
        SetDlgItemText(2024, QString::number(position));
        // The linear pump's analog output, channel 12; a ratio of 0 leaves it as it is.
        Card().SetFanSpeed();
    } else {
        p.m_dRouterSpeedRatio = ratio;
        ShowSpindleSpeed(SpindleSpeedOf(ratio));
        // Scales the ratio by the maximum voltage as a share of 10: a ratio of 0.5 with a maximum
        // of 8 sends 0.4.
        Card().SetAnalogOutput(kSpindleChannel, ratio * p.m_dMaximalVol4Router / 10.0);
    }
}

// Shows the ratio kept for the newly chosen mode, so switching there and back returns to the
// earlier position. Control 2034 is hidden while the pump is shown.
void CDlgLeft3::OnPumpModeClicked() {
    if (!UpdateData(true))
        return;
    MachineParameters& p = Card().m_Para;
    p.m_bisCheckLinearBump = m_bPumpMode != 0;
    if (m_bPumpMode) {
        ShowItem(2034, false);
        SetDlgItemText(1458, LangQ(kTextPump));
        const int position = static_cast<int>(p.m_LinearBumpRatio * 100);
        SetSliderPosition(position);
        SetDlgItemText(2024, QString::number(position));
    } else {
        ShowItem(2034, true);
        SetDlgItemText(1458, LangQ(kTextSpindleSpeed));
        SetSliderPosition(static_cast<int>(p.m_dRouterSpeedRatio * 100));
        ShowSpindleSpeed(SpindleSpeedOf(p.m_dRouterSpeedRatio));
    }
    m_pSlider->update();
}

void CDlgLeft3::OnSpeedSettingClicked() {
    // The label is recomputed after OK, because it depends on the stored ratio and on both speed
    // limits.
    if (RunRouterSpeedSetting(Card(), m_pSlider->value(), this) == IDOK)
        ShowSpindleSpeed(SpindleSpeedOf(Card().m_Para.m_dRouterSpeedRatio));
}

// Toggles by the port's present output state rather than a remembered one, so a change made
// elsewhere is taken into account. In pump mode the same button switches the suction.
void CDlgLeft3::OnSpindleOnOff() {
    CNewMotionCard& card = Card();
    const MachineParameters& p = card.m_Para;
    if (m_bPumpMode) {
        if (card.IsOutputOn(1, p.m_iFanPort))
            card.StopSuction();
        else
            card.StartSuction();
    } else if (card.IsOutputOn(1, p.m_iSpindlePort)) {
        card.ToolOff(1, p.m_iSpindlePort, 10);
    } else {
        card.ToolOn(1, p.m_iSpindlePort);
    }
}

// --- Punch points ------------------------------------------------------------------------------

void CDlgLeft3::SetupPunchControls() {
    const MachineParameters& p = Card().m_Para;
    m_dPunchDiameter1 = MmToUnit(p.m_diameter4Punch);
    m_dPunchDiameter2 = MmToUnit(p.m_diameter4Punch2);
    UpdateData(false);
    if (p.m_bK52080 || p.m_bNewCutter) {
        SetPunchTexts();
    } else {
        // The punch controls are shown just on the two machine kinds that SetPunchTexts labels.
        for (int id : {2145, 2146, 2147, 1383, 1384, 1490})
            ShowItem(id, false);
    }
}

void CDlgLeft3::SetPunchTexts() {
    SetDlgItemText(2145, LangQ(kTextPunchGroup));
    SetDlgItemText(2146, "1" + LangQ(kTextPunchNumber));
    SetDlgItemText(2147, "2" + LangQ(kTextPunchNumber));
    SetDlgItemText(1490, LangQ(kTextPunchButton));
}

void CDlgLeft3::OnPunchDiameterKillFocus(int id) {
    if (!UpdateData(true))
        return;
    MachineParameters& p = Card().m_Para;
    // An id other than 1383 is taken as the second diameter.
    if (id == 1383)
        p.m_diameter4Punch = UnitToMm(m_dPunchDiameter1);
    else
        p.m_diameter4Punch2 = UnitToMm(m_dPunchDiameter2);
}

// Finds unused curves that look like circles of one of the two punch diameters and gives them to
// the punch head. The first diameter is variant 0, the second variant 1.
void CDlgLeft3::AssignPunchCurves() {
    if (!UpdateData(true))
        return;
    MachineParameters& p = Card().m_Para;
    // Stored before the document test, so the diameters are kept even when there is nothing to
    // assign.
    p.m_diameter4Punch = UnitToMm(m_dPunchDiameter1);
    p.m_diameter4Punch2 = UnitToMm(m_dPunchDiameter2);
    if (m_pDocument == nullptr)
        return;
    const double d1 = p.m_diameter4Punch;
    const double d2 = p.m_diameter4Punch2;
    int punchHead = kNoPunchHead;
    // The lowest head with the punch tool is taken; if there is none, kNoPunchHead remains.
    for (int head = 0; head <= 2; ++head)
        if (p.m_iCurrentTool[head] == kPunchTool) {
            punchHead = head;
            break;
        }
    // Both sides must be within 0.1 of the diameter: for 5, a box of 5.05 by 4.95 fits and one of
    // 5.2 by 5 does not.
    auto fits = [](double w, double h, double d) { return std::fabs(w - d) < 0.1 && std::fabs(h - d) < 0.1; };
    for (INT_PTR i = 0; i < m_pDocument->m_arrCurves.GetSize(); ++i) {
        CCompoundCurve* curve = m_pDocument->m_arrCurves[i];
        if (curve->m_bUsed != 0)
            continue;
        const CBox3D box = curve->GetBoundingRect(true);
        const double w = box.GetWidth();
        const double h = box.GetHeight();
        int variant = -1;
        double d = 0.0;
        // Tested first, so a curve that fits both diameters becomes variant 0.
        if (fits(w, h, d1)) {
            variant = 0;
            d = d1;
        } else if (fits(w, h, d2)) {
            variant = 1;
            d = d2;
        } else {
            continue;
        }
        // Compares the curve's length with the circumference. A circle gives about 1, while a
        // square of the same size gives 4 / pi, about 1.27, and is skipped. The negated test also
        // rejects the NaN that a zero diameter and zero length produce.
        const double share = std::fabs(curve->GetLength() / (d * kPi));
        if (!(share > 0.8 && share < 1.1))
            continue;
        // ReapplyHeadToCurves later finds curves by these two fields, layer for the head and
        // m_iPathParam1 for the variant.
        curve->m_nLayer = punchHead;
        curve->m_iPathParam1 = variant;
        // Despite their names, these two fields receive the material thickness here, not a speed.
        curve->m_dSpeed1 = p.m_dMaterialThickness;
        curve->m_dSpeed2 = p.m_dMaterialThickness;
        curve->m_dSpeed3 = 0.0;
        curve->m_dCutterValue = p.m_dCuttingSpeedX[1];
    }
    m_pDocument->RefreshViews();
}

// --- Counters ----------------------------------------------------------------------------------

void CDlgLeft3::AddTotalCount(int n, bool reset) {
    // A reset wins over n, and the total becomes 0.
    const int total = reset ? 0 : m_nTotalCount.load() + n;
    m_nTotalCount = total;
    // Runs at once on the panel's own thread and is queued from another one, so the label is
    // changed just on the panel's thread. The total is captured by value, so a queued update shows
    // the number of its own call.
    QMetaObject::invokeMethod(
        this,
        [this, total] {
            SetDlgItemText(2070, QString::number(total));
            WriteProfileCount("TOTAL", total);
        },
        Qt::AutoConnection);
}

// Replaces the count, where AddTotalCount adds to it; with reset the value is ignored.
void CDlgLeft3::SetCurrentCount(int value, bool reset) {
    const int current = reset ? 0 : value;
    m_nCurrentCount = current;
    QMetaObject::invokeMethod(
        this,
        [this, current] {
            SetDlgItemText(2072, QString::number(current));
            WriteProfileCount("CURRENT", current);
        },
        Qt::AutoConnection);
}

int CDlgLeft3::GetCurrentCount() const {
    return m_nCurrentCount.load();
}

// --- Image tracing -----------------------------------------------------------------------------

bool CDlgLeft3::SetUpTracer() {
    // The image frame lives in the view, so without an active view there is no tracing.
    CRuviRIView* view = ActiveView();
    if (view == nullptr)
        return false;
    // Created and loaded once; later calls keep the recognition parameters as they were last
    // changed.
    if (!m_pImageTrace) {
        m_pImageTrace = std::make_unique<CImageTrace>(m_pDocument);
        m_pImageTrace->m_pMachinePara = m_pDocument != nullptr ? m_pDocument->GetCardParameters() : nullptr;
        m_pImageTrace->LoadRecognitionPara();
        // The crop top is the larger y value: a top of 100 with a height of 40 gives a frame from
        // 60 to 100, which PlacementFromView turns back into the same numbers.
        const PictureRecognitionParameters& para = m_pImageTrace->m_RecognitionPara;
        // The view's image frame (its corner-drag rectangle) mirrors the placement.
        view->m_rcMarker = CRect(
            static_cast<int>(para.m_dCrop_Left), static_cast<int>(para.m_dCrop_top - para.m_dCrop_height),
            static_cast<int>(para.m_dCrop_Left + para.m_dCrop_width), static_cast<int>(para.m_dCrop_top));
    }
    // Set on each call, since the tracer outlives it and the panel's document may have changed.
    m_pImageTrace->m_pDocument = m_pDocument;
    // The traced curves are committed to this document (without it the trace added nothing).
    m_pImageTrace->m_pTraceDocument = m_pDocument != nullptr ? m_pDocument->GetTraceLink() : nullptr;
    return true;
}

void CDlgLeft3::PlacementFromView() {
    CRuviRIView* view = ActiveView();
    if (view == nullptr || !m_pImageTrace)
        return;
    // Dragging can swap the edges, so they are put in order: left 80 and right 20 give a left of
    // 20 and a width of 60.
    const CRect& frame = view->m_rcMarker;
    PictureRecognitionParameters& para = m_pImageTrace->m_RecognitionPara;
    para.m_dCrop_Left = std::min(frame.left, frame.right);
    para.m_dCrop_top = std::max(frame.top, frame.bottom);
    para.m_dCrop_width = std::abs(frame.right - frame.left);
    para.m_dCrop_height = std::abs(frame.bottom - frame.top);
}

void CDlgLeft3::TraceImageFile(const CString& path) {
    if (!SetUpTracer())
        return;
    // Just sets the path; the picture is loaded when TraceImageNow runs.
    m_pImageTrace->SetImagePath(path);
}

void CDlgLeft3::TraceImageInView() {
    if (!SetUpTracer())
        return;
    // Must come before the trace, which works from the crop values taken here.
    PlacementFromView();
    TraceImageNow();
}

void CDlgLeft3::ShowExtractSettings() {
    if (!SetUpTracer())
        return;
    const LayerPanelWindows& windows = GetLayerPanelWindows();
    if (!windows.showExtractSettings) {
        AfxMessageBox(GetLangText(kTextNoExtractSettings), MB_ICONINFORMATION);
        return;
    }
    windows.showExtractSettings(*this, m_pImageTrace->m_RecognitionPara);
    // The frame in the view has the last word: its placement overwrites the crop values after the
    // settings call.
    PlacementFromView();
}

void CDlgLeft3::TraceImageNow() {
    // Keeps a second trace from starting while one is running, so both ways out below have to
    // clear the flag.
    if (m_bTracing || !m_pImageTrace)
        return;
    m_bTracing = true;
    UpdateData(true);
    // A picture that cannot be read traces nothing: say so rather than "done".
    if (m_pImageTrace->GetImage() == nullptr && m_pImageTrace->LoadImage() == nullptr) {
        m_bTracing = false;
        AfxMessageBox(LangTextWith(kTextNoPicture, m_pImageTrace->GetImagePath()), MB_ICONWARNING);
        return;
    }
    m_pImageTrace->TraceImage(&m_pImageTrace->m_RecognitionPara);
    // Needs the result of TraceImage, and adds it to the document that SetUpTracer linked.
    m_pImageTrace->AddCurvesToDocument(1.0);
    m_bTracing = false;
    AfxMessageBox("done");
}

// The commands that open a settings window (system, user and the machine view; the tool window's
// command is a hand-over), the infill of the selected closed curves behind its parameter window,
// and the scale of the selection by a typed factor.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "app/document/DocCommands.h"
#include "app/document/DocViewLink.h"
#include "app/document/MainWindowLink.h"
#include "app/document/PointListRoutines.h"
#include "app/document/RuviRIDoc.h"
#include "app/operator/Prompt.h"
#include "base/LangFormat.h"
#include "base/LangTable.h"
#include "geometry/polyline/Polyline.h"
#include "machine/parameters/FieldRange.h"
#include "machine/parameters/ParameterFileIo.h"
#include "platform/mfc/MessageBox.h"
#include "toolpath/ToolPathSet.h"

namespace {

constexpr int kTextSystemLog = 17;
constexpr int kTextUserLog = 265;
constexpr int kTextInfillLog = 56;
constexpr int kTextScaleLog = 21;
constexpr int kTextScalePrompt = 700;
// "%s: the value must be within %s."
constexpr int kTextValueOutOfRange = 2912;
constexpr ruviri::FieldRange kScaleFactor{0.0001, 1000.0};
// The widest a scaled selection may become, in mm: ten lengths of the largest table.
constexpr double kMaxScaledSize = 1e6;
constexpr int kTextInfillStepTooSmall = 710;
// The tool number of the infill passes.
constexpr int kInfillTool = 7;

}  // namespace

bool CRuviRIDoc::CanOpenSystemParameters() const {
    return OpenerHasWindow(IWindowOpener::Window::SystemParameters);
}

bool CRuviRIDoc::CanOpenUserParameters() const {
    return OpenerHasWindow(IWindowOpener::Window::UserParameters);
}

bool CRuviRIDoc::CanModifyPassword() const {
    // The password is one of the card's parameters.
    return m_pCard != nullptr && OpenerHasWindow(IWindowOpener::Window::PasswordChange);
}

bool CRuviRIDoc::CanOpenMachineView() const {
    return OpenerHasWindow(IWindowOpener::Window::MachineView);
}

// The infill settings and the projector work on the document's card: without one they stay greyed.
bool CRuviRIDoc::CanOpenInfillParameters() const {
    return m_pCard != nullptr && OpenerHasWindow(IWindowOpener::Window::InfillParameters);
}

void CRuviRIDoc::OnSystemParameters() {
    LogCommandText(kTextSystemLog);
    IWindowOpener* opener = GetWindowOpener();
    if (opener == nullptr) {
        return;
    }
    // Once given, the password holds until the program ends.
    if (!m_bPasswordGiven) {
        if (!CheckSystemPassword(CString())) {
            return;
        }
        m_bPasswordGiven = true;
    }
    opener->RunSystemParameterDialog();
}

void CRuviRIDoc::OnModifyPassword() {
    if (IWindowOpener* opener = GetWindowOpener()) {
        opener->RunSystemPasswordChange(*this);
    }
}

void CRuviRIDoc::OnUserParameters() {
    LogCommandText(kTextUserLog);
    if (IWindowOpener* opener = GetWindowOpener()) {
        opener->RunUserParameterDialog();
    }
}

void CRuviRIDoc::OnMachineView() {
    IWindowOpener* opener = GetWindowOpener();
    CDocViewLink* view = GetMainView();
    if (opener == nullptr || view == nullptr) {
        return;
    }
    const CSize size = view->GetClientSize();
    opener->RunMachineView(CRect(0, 0, size.cx, size.cy));
}

void CRuviRIDoc::OnInfillWithParameters() {
    if (m_arrSelKind.IsEmpty()) {
        return;
    }
    IWindowOpener* opener = GetWindowOpener();
    if (opener == nullptr || !opener->RunInfillParameterDialog(*this)) {
        return;
    }
    LogCommandText(kTextInfillLog);
    std::vector<CCompoundCurve*> curves;
    for (CCompoundCurve* curve : GetSelectedCurves()) {
        if (curve->m_aVertices.GetSize() > 0 && curve->m_bUsed == 0) {
            curves.push_back(curve);
        }
    }
    FillCurves(curves);
    RefreshViews();
}

bool CRuviRIDoc::FillCurves(const std::vector<CCompoundCurve*>& curves) {
    const MachineParameters& para = MachineParams();
    // The contour analysis marks the outer contours and links their holes.
    BuildContourTree(curves, false, para.m_bRecoInoutPrecisely == 0, false);
    const double cutter = para.m_dCutterradius;
    const double step = cutter * (1.0 - para.m_iOverlapRate / 100.0);
    if (std::fabs(step) < 0.001) {
        AfxMessageBox(GetLangText(kTextInfillStepTooSmall), MB_OK);
        return false;
    }
    const double depth = para.m_bAllThickness != 0 ? para.m_dMaterialThickness : para.m_dTotalDepth;
    const double angle = para.m_dInfillInclination * std::numbers::pi / 180.0;
    for (CCompoundCurve* curve : curves) {
        if (curve->m_bOuter != 1) {
            continue;
        }
        std::vector<CPolyline*> boundary{OrientedCurvePolyline(*curve, true)};
        for (CCompoundCurve* hole : curve->m_aHoles) {
            if (hole == nullptr || hole->m_bUsed != 0 || hole->m_aVertices.IsEmpty()) {
                continue;
            }
            boundary.push_back(OrientedCurvePolyline(*hole, false));
            hole->m_bInfillDone = 1;
            hole->m_bInfillShown = 1;
        }
        curve->ClearInfill();
        {
            ToolPathSet set;
            SetBoundaries(set, boundary);
            if (para.m_iScanType == 0) {
                BuildContourRings(set, cutter, step, para.m_iContourType != 0 ? 1 : 0);
                BuildFillLines(set, step, angle, para.m_dOvershootOptDistance);
                OrderFillLines(set, false);
            } else {
                BuildContourRings(set, cutter, step, para.m_bLimitTimes != 0 ? para.m_iContourLaps : -1);
                OrderRings(set);
            }
            if (para.m_bReverseDir != 0) {
                ReverseInfillPaths(set);
            }
            CollectInfillPaths(set, para.m_iContourType == 1);
            GeneratePassBlocks(set, kInfillTool, curve->InfillPaths(), depth, para.m_dStepDepth,
                               para.m_dLastDepth, para.m_bEnableLastDepth != 0);
        }
        for (CPolyline* polyline : boundary) {
            delete polyline;
        }
        curve->m_bInfillDone = 1;
        curve->m_bInfillShown = 1;
        curve->m_dInfillParam = step;
    }
    SetModifiedFlag();
    return true;
}

void CRuviRIDoc::OnScaleSelection() {
    const std::vector<CCompoundCurve*> selected = GetSelectedCurves();
    if (selected.empty()) {
        return;
    }
    LogCommandText(kTextScaleLog);
    const PromptAnswer answer = PromptForText(GetLangText(kTextScalePrompt));
    if (!answer.accepted || answer.text.IsEmpty()) {
        return;
    }
    // A factor that is no number, 0, or one that would make the job wider than any table can be
    // fed is refused with a word instead of being ignored or applied.
    const double factor = ruviri::IsNumberText(answer.text) ? std::atof(answer.text.GetString()) : 0.0;
    double largest = 0.0;
    for (CCompoundCurve* curve : selected) {
        const CBox3D box = curve->GetBoundingRect(false);
        largest = std::max({largest, box.m_dMaxX - box.m_dMinX, box.m_dMaxY - box.m_dMinY});
    }
    if (!kScaleFactor.Contains(factor) || largest * factor > kMaxScaledSize) {
        CString name = GetLangText(kTextScaleLog);
        if (const int bracket = name.Find('('); bracket > 0)
            name = name.Left(bracket);
        AfxMessageBox(ruviri::FormatLangText(kTextValueOutOfRange, name, kScaleFactor.Text()),
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    std::vector<CEntity*> objects(selected.begin(), selected.end());
    std::vector<EntityInfo> infos(objects.size());
    for (EntityInfo& info : infos) {
        info.scale = factor;
    }
    RecordChange(OBJ_SCALE, std::move(objects), std::move(infos));
    RefreshViews();
}

bool CRuviRIDoc::CanOpenProjector() const {
    return m_pCard != nullptr && OpenerHasWindow(IWindowOpener::Window::Projector);
}

void CRuviRIDoc::OnProjector() {
    if (IWindowOpener* opener = GetWindowOpener()) {
        opener->ShowProjectorDialog(m_pCard);
    }
}

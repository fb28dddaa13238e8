// Commands whose work is a window of another layer: the document finds the window through the
// window opener, hands it what it needs and places it. A window that the program lacks greys its
// command; given anyway, the command logs one line naming its number and changes nothing.
#include <QObject>
#include <algorithm>
#include <iterator>

#include "app/document/DocCommands.h"
#include "app/document/DocViewLink.h"
#include "app/document/MainWindowLink.h"
#include "app/document/RuviRIDoc.h"
#include "base/CommandNumbers.h"
#include "base/LangFormat.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "machine/card/NewMotionCard.h"

namespace {

constexpr int kTextCodeTeethLog = 989;
constexpr int kTextWindowMissing = 9140;
constexpr int kTextNoSealPartSelected = 3002;
constexpr int kStatusPaneMessage = 1;
constexpr int kPaperCuttingMachine = 4;

// The settings window ID_ENGRAVING_MACHINE opens on this machine; false when the machine has none.
bool EngravingMachineWindow(const MachineParameters& para, IWindowOpener::Window& window) {
    if (para.m_bIsGearMachine != 0) {
        window = IWindowOpener::Window::EngravingSettings;
        return true;
    }
    if (para.m_iMachineType == kPaperCuttingMachine) {
        window = IWindowOpener::Window::PaperCuttingSettings;
        return true;
    }
    return false;
}

}  // namespace

void CRuviRIDoc::LogUnavailableWindow(UINT id) const {
    static constexpr UINT kCardWindows[] = {ID_INFILL_PARAMETERS, ID_MODIFY_PASSWORD, ID_CHECK_SEAL_PART,
                                            ID_DUAL_BEAM, ID_ENGRAVING_MACHINE};
    if (m_pCard == nullptr &&
        std::find(std::begin(kCardWindows), std::end(kCardWindows), id) != std::end(kCardWindows)) {
        CString line;
        line.Format("Command %u not run: the document has no card", id);
        WriteLog(line.GetString());
        return;
    }
    WriteLog(ruviri::FormatLangText(kTextWindowMissing, static_cast<int>(id)).GetString());
}

// The settings windows below work on the document's card: without one they stay greyed.
bool CRuviRIDoc::CanOpenDualBeam() const {
    return m_pCard != nullptr && OpenerHasWindow(IWindowOpener::Window::DualBeam);
}

bool CRuviRIDoc::CanOpenEngravingMachine() const {
    IWindowOpener::Window window{};
    // A machine with neither window does nothing here (its menu hides the item).
    return !EngravingMachineWindow(MachineParams(), window) ||
           (m_pCard != nullptr && OpenerHasWindow(window));
}

bool CRuviRIDoc::CanCheckSealPart() const {
    return m_pCard != nullptr && OpenerHasWindow(IWindowOpener::Window::SealPart);
}

bool CRuviRIDoc::CanOpenCodeTeeth() const {
    return OpenerHasWindow(IWindowOpener::Window::CodeTeethTool);
}

void CRuviRIDoc::OnInfillParameters() {
    // The dialog stores the machine's infill settings itself.
    if (IWindowOpener* opener = GetWindowOpener()) {
        opener->RunInfillParameterDialog(*this);
    }
}

void CRuviRIDoc::OnDualBeam() {
    if (IWindowOpener* opener = GetWindowOpener()) {
        opener->RunDualBeamDialog(m_pCard);
    }
}

void CRuviRIDoc::OnEngravingMachine() {
    IWindowOpener* opener = GetWindowOpener();
    IWindowOpener::Window window{};
    if (opener == nullptr || !EngravingMachineWindow(MachineParams(), window)) {
        return;
    }
    if (window == IWindowOpener::Window::EngravingSettings) {
        opener->RunEngravingSettings(m_pCard);
    } else {
        opener->RunPaperCuttingSettings(m_pCard);
    }
}

void CRuviRIDoc::OnBackupParameters() {
    // The card tells the operator of every file it could not copy.
    if (m_pCard != nullptr) {
        m_pCard->BackupAllParameters();
    }
}

void CRuviRIDoc::OnCheckSealPart() {
    if (!CanCheckSealPart()) {
        LogUnavailableWindow(ID_CHECK_SEAL_PART);
        return;
    }
    CCompoundCurve* found = nullptr;
    for (CCompoundCurve* curve : GetSelectedCurves()) {
        if (curve->m_bSealPart != 0 && curve->m_bUsed == 0) {
            found = curve;
            break;
        }
    }
    if (found == nullptr) {
        if (CDocViewLink* view = FindMainView()) {
            view->SetStatusPaneText(kStatusPaneMessage, GetLangText(kTextNoSealPartSelected));
        }
        return;
    }
    m_nCurrentSealPart = found->m_iSealPartNo;
    // A copy: the dialog replaces the part's curves, this one among them, while it runs.
    const CSealPartPara record = found->SealPartPara();
    GetWindowOpener()->RunSealPartDialog(record, *this);
}

void CRuviRIDoc::OnShowNestClient() {
    IWindowOpener* opener = GetWindowOpener();
    if (opener != nullptr && m_pNestClientView != nullptr) {
        opener->ShowNestClientView(m_pNestClientView);
    }
}

void CRuviRIDoc::OnCodeTeeth() {
    if (GetEditState() != kEditStateNone) {
        return;
    }
    if (!CanOpenCodeTeeth()) {
        LogUnavailableWindow(ID_CODE_TEETH);
        return;
    }
    LogCommandText(kTextCodeTeethLog);
    SetEditState(kEditStateCodeTeeth);
    // The teeth go on the cutting side: outer contours run counter-clockwise, holes clockwise.
    // An open curve has no side and keeps its direction (the orientation test calls it
    // counter-clockwise, which would turn an open hole-side curve at every press).
    bool turned = false;
    for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
        CCompoundCurve* curve = m_arrCurves[i];
        if (curve == nullptr || curve->m_bUsed != 0) {
            continue;
        }
        if (curve->m_bClosed == 0) {
            continue;
        }
        if (curve->IsCounterClockwiseOrOpen() != (curve->m_bOuter != 0)) {
            curve->Reverse();
            turned = true;
        }
    }
    if (turned) {
        SetModifiedFlag();
    }
    if (!m_arrSelKind.IsEmpty() && !m_arrSelIndex.IsEmpty() && m_arrSelKind[0] == ENTITY_COMPOUND_CURVE) {
        if (auto* curve =
                static_cast<CCompoundCurve*>(GetEntityByKind(ENTITY_COMPOUND_CURVE, m_arrSelIndex[0]))) {
            curve->GetBoundingRect(true);
            curve->m_bMark = 0;
            SetCodeTeethTarget(curve);
        }
    }
    RefreshViews();
    // At the view's right edge, from half its height down (screen coordinates).
    int right = 0;
    int top = 0;
    if (CDocViewLink* view = FindMainView()) {
        const CSize size = view->GetClientSize();
        const CPoint corner = view->ClientToScreenPoint(CPoint(size.cx, size.cy / 2));
        right = corner.x;
        top = corner.y;
    }
    if (QObject* window = GetWindowOpener()->ShowCodeTeethTool(m_pCodeTeethTool, *this, right, top)) {
        m_pCodeTeethTool = window;
    }
}

// Commands whose own work is short and that hand the rest to another part: the cut-at-point
// state that the view continues, the contour analysis, the circle fit behind its dialog, the
// windows of other layers (through the window opener the main frame registers) and the log and
// shortcut files, which open in a window of the program's own.
#include <QObject>
#include <filesystem>
#include <string>

#include "app/document/DocCommands.h"
#include "app/document/DocViewLink.h"
#include "app/document/MainWindowLink.h"
#include "app/document/RuviRIDoc.h"
#include "base/LangFormat.h"
#include "base/LangTable.h"
#include "base/Log.h"

namespace {

constexpr int kTextCutDotLog = 1269;
constexpr int kTextShortcutListMissing = 3182;
constexpr int kTextCutDotStatus = 1270;
constexpr int kTextContourLog = 27;
constexpr int kTextContourResult = 8611;
constexpr int kTextNestLog = 67;
constexpr int kStatusPaneMessage = 1;

constexpr int kTextCheckLogFile = 1310;
constexpr int kTextShortcutKeys = 1465;
constexpr int kTextLogMissing = 8608;
constexpr int kTextNoWindowForFile = 8609;

// The text file under the program folder in a window of the program's own, titled with the menu
// item's text; a file that is missing, or no window to show it, is said in a message.
void ShowProgramFile(const char* relative, int caption, int missingText, bool showEnd) {
    const CString path = CRuviRIDoc::GetProgramFolder() + relative;
    if (!std::filesystem::exists(path.GetString())) {
        AfxMessageBox(ruviri::FormatLangText(missingText, path), MB_OK);
        return;
    }
    IWindowOpener* opener = GetWindowOpener();
    if (opener != nullptr && opener->ShowTextFile(GetLangText(caption), path, showEnd)) {
        return;
    }
    // Without a window of its own the desktop's viewer may still show it.
    if (opener == nullptr || !opener->OpenWithDesktop(path)) {
        const CString text = ruviri::FormatLangText(kTextNoWindowForFile, path);
        WriteLog(("error - " + std::string(text.GetString())).c_str());
        AfxMessageBox(text, MB_OK);
    }
}

}  // namespace

void CRuviRIDoc::OnCutDot() {
    LogCommandText(kTextCutDotLog);
    if (GetEditState() != kEditStateNone) {
        return;
    }
    CCompoundCurve* curve = nullptr;
    if (!m_arrSelKind.IsEmpty() && m_arrSelKind[0] == ENTITY_COMPOUND_CURVE) {
        curve = static_cast<CCompoundCurve*>(GetEntityByKind(ENTITY_COMPOUND_CURVE, m_arrSelIndex[0]));
    }
    if (curve == nullptr) {
        RefuseCommand(GetLangText(kChooseOneCurve).GetString());
        return;
    }
    SetEditState(kEditStateCutAtPoint);
    g_nEditKind = kEditStateCutAtPoint;
    curve->ResetStart();
    curve->m_bCurveSelected = 1;
    curve->m_bCutMark = 1;
    m_pCutCurve = curve;
    if (CDocViewLink* view = FindMainView()) {
        view->SetStatusPaneText(kStatusPaneMessage, GetLangText(kTextCutDotStatus));
    }
    RefreshViews();
}

void CRuviRIDoc::OnContour() {
    std::vector<CCompoundCurve*> curves;
    for (CCompoundCurve* curve : GetSelectedCurves()) {
        if (curve->m_aVertices.GetSize() > 0 && curve->m_bUsed == 0) {
            curves.push_back(curve);
        }
    }
    LogCommandText(kTextContourLog);
    CDocViewLink* view = FindMainView();
    if (curves.empty()) {
        ClearSelection();
        if (view != nullptr) {
            view->SetStatusPaneText(kStatusPaneMessage, GetLangText(kChooseCompoundCurve));
        }
        return;
    }
    BuildContourTree(curves, false, MachineParams().m_bRecoInoutPrecisely == 0, false);
    ClearSelection();
    // What the analysis found, since the marks themselves do not show in the drawing.
    int outer = 0;
    for (CCompoundCurve* curve : curves) {
        outer += curve->m_bOuter != 0 ? 1 : 0;
    }
    const int inner = static_cast<int>(curves.size()) - outer;
    if (view != nullptr) {
        view->SetStatusPaneText(kStatusPaneMessage, ruviri::FormatLangText(kTextContourResult, outer, inner));
    }
    RefreshViews();
}

void CRuviRIDoc::OnCircleFit() {
    if (!SelectionHasCurve()) {
        SelectAll();
        if (!SelectionHasCurve()) {
            return;
        }
    }
    IWindowOpener* opener = GetWindowOpener();
    if (opener == nullptr || opener->RunCircleFitDialog() != IDOK) {
        return;
    }
    FitCircleChains(MachineParams().m_iCircleFitDir != 0);
}

void CRuviRIDoc::OnPainter() {
    IWindowOpener* opener = GetWindowOpener();
    if (opener == nullptr) {
        return;
    }
    // The frame keeps the one window once it exists; later uses only show it again.
    if (!opener->HasPainterWindow() && !opener->CreatePainterWindow(m_pCard)) {
        return;
    }
    opener->ShowPainterWindow();
}

void CRuviRIDoc::OnCutterParameter() {
    WriteLog(GetLangText(230).GetString());
    if (IWindowOpener* opener = GetWindowOpener()) {
        opener->RunCutterParameterDialog(m_pCard);
    }
}

void CRuviRIDoc::OnLargeMachine() {
    if (IWindowOpener* opener = GetWindowOpener()) {
        opener->RunLargeMachineSettings(m_pCard);
    }
}

void CRuviRIDoc::OnPlot() {
    if (IWindowOpener* opener = GetWindowOpener()) {
        opener->ShowPlotSettings();
    }
}

void CRuviRIDoc::OnNestTask() {
    LogCommandText(kTextNestLog);
    IWindowOpener* opener = GetWindowOpener();
    if (opener == nullptr) {
        return;
    }
    IWindowOpener::CurveGroups partGroups;
    IWindowOpener::CurveGroups sheetGroups;
    CollectUnselectedPartGroups(partGroups);
    CollectSelectedPartGroups(sheetGroups);
    // Created once, then rebuilt on every command: the dialog keeps its settings meanwhile.
    if (QObject* dialog = opener->RunNestTaskDialog(m_pNestDemoDlg, partGroups, sheetGroups, m_pCard)) {
        m_pNestDemoDlg = dialog;
    }
}

void CRuviRIDoc::OnNestClientView() {
    IWindowOpener* opener = GetWindowOpener();
    if (opener == nullptr) {
        return;
    }
    IWindowOpener::CurveGroups groups;
    CollectClientViewGroups(groups);
    IWindowOpener::NestClientViewSteps steps;
    // The tiles stand for the curves from now on; a later command shows only what is still visible.
    // Hidden, not deleted: the job still holds them, so a save keeps every part of the strip.
    steps.hideCurves = [&groups] {
        for (const auto& group : groups) {
            for (CCompoundCurve* curve : group) {
                curve->m_bHidden = 1;
            }
        }
    };
    steps.beforeBuild = [this] {
        if (CDocViewLink* view = FindMainView()) {
            view->PostBusy(true);
        }
    };
    steps.afterBuild = [this] {
        if (CDocViewLink* view = FindMainView()) {
            view->PostBusy(false);
            view->Redraw();
        }
    };
    if (QObject* view = opener->RunNestClientView(m_pNestClientView, this, groups, steps)) {
        m_pNestClientView = view;
    }
}

void CRuviRIDoc::OnCheckLogFile() {
    ShowProgramFile("/Log/krv.log", kTextCheckLogFile, kTextLogMissing, true);
}

void CRuviRIDoc::OnShortcutHelp() {
    ShowProgramFile("/Log/shortcut.txt", kTextShortcutKeys, kTextShortcutListMissing, false);
}

void CRuviRIDoc::OnEmptyCommand() {}

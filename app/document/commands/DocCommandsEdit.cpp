// Commands that change the selected compound curves in place: offset, corner start, one line,
// infill and its removal, the rough mark, automatic part names and the extend length command.
// None keeps an undo record.
#include <cmath>
#include <cstdlib>

#include "app/document/DocCommands.h"
#include "app/document/RuviRIDoc.h"
#include "app/operator/ExtendLengthPrompt.h"
#include "app/operator/Prompt.h"
#include "base/CommandNumbers.h"
#include "base/LangTable.h"
#include "machine/parameters/GlobalFunctions.h"

namespace {

constexpr int kTextOffsetLog = 397;
constexpr int kTextOffsetPrompt = 697;
constexpr int kTextOneLine = 867;
constexpr int kTextInfill = 56;
constexpr int kTextClearInfill = 57;
constexpr int kTextPartNamePrompt = 1212;
constexpr int kTextExtendLog = 1189;
// Offsets closer to zero than this (mm) change nothing.
constexpr double kSmallestOffset = 1e-4;

}  // namespace

// --- Offset, corner start, one line, infill, rough, part names -------------------------------

void CRuviRIDoc::OnOffsetCurves() {
    LogCommandText(kTextOffsetLog);
    if (!SelectionHasCurve()) {
        return;
    }
    const PromptAnswer answer = PromptForText(GetLangText(kTextOffsetPrompt), false, CString());
    if (!answer.accepted || answer.text.IsEmpty()) {
        return;
    }
    const double distance = UnitToMm(std::atof(answer.text.GetString()));
    if (std::fabs(distance) < kSmallestOffset) {
        return;
    }
    for (CCompoundCurve* curve : GetSelectedCurves()) {
        curve->TestClosed();
        if (curve->m_bClosed == 0) {
            // The curves before it stay offset and the selection stays.
            return;
        }
        CDotArray old;
        old.Append(curve->m_aVertices);
        curve->m_aVertices.RemoveAll();
        OffsetDotChain(distance, old, curve->m_aVertices);
        if (curve->m_aVertices.GetSize() < 2) {
            // An offset that leaves nothing (a shrink past the curve's size) keeps the curve.
            for (INT_PTR i = 0; i < curve->m_aVertices.GetSize(); ++i) {
                delete curve->m_aVertices[i];
            }
            curve->m_aVertices.RemoveAll();
            curve->m_aVertices.Append(old);
            continue;
        }
        for (INT_PTR i = 0; i < old.GetSize(); ++i) {
            delete old[i];
        }
        curve->ChainChanged();
        curve->GetBoundingRect(true);
        curve->UpdateDirectionMarks();
    }
    ClearSelection();
}

void CRuviRIDoc::OnStartAtCorner() {
    if (!SelectionHasCurve()) {
        return;
    }
    for (CCompoundCurve* curve : GetSelectedCurves()) {
        curve->ApplyStartRule();
    }
}

void CRuviRIDoc::OnOneLine() {
    if (!SelectionHasCurve()) {
        return;
    }
    LogCommandText(kTextOneLine);
    const std::vector<CCompoundCurve*> curves = GetSelectedCurves();
    m_arrSelKind.RemoveAll();
    m_arrSelIndex.RemoveAll();
    RebuildCurvesFromSegments(curves);
}

void CRuviRIDoc::OnInfill() {
    LogCommandText(kTextInfill);
    // The infill routine with its parameter dialog is its own command; a job without it bound
    // makes no infill.
    OnDocCommand(ID_INFILL_WITH_PARAMETERS);
}

void CRuviRIDoc::OnClearInfill() {
    if (m_arrSelKind.IsEmpty()) {
        return;
    }
    LogCommandText(kTextClearInfill);
    for (CCompoundCurve* curve : GetSelectedCurves()) {
        if (!curve->GetInfillPaths().empty()) {
            curve->ClearInfill();
        }
    }
    RefreshViews();
}

void CRuviRIDoc::OnMarkRough() {
    for (CCompoundCurve* curve : GetSelectedCurves()) {
        curve->m_bRough = 1;
    }
    RefreshViews();
}

void CRuviRIDoc::OnNameParts() {
    if (m_arrSelKind.IsEmpty()) {
        return;
    }
    std::vector<CCompoundCurve*> listed;
    for (CCompoundCurve* curve : GetSelectedCurves()) {
        if (curve->m_aVertices.GetSize() > 0 && curve->m_bUsed == 0) {
            listed.push_back(curve);
        }
    }
    BuildContourTree(listed, true, true, false);
    std::vector<CCompoundCurve*> parts;
    for (CCompoundCurve* curve : listed) {
        curve->m_strLayer.Empty();
        if (curve->m_bOuter != 0) {
            parts.push_back(curve);
        }
    }
    const CTime today = CTime::GetCurrentTime();
    CString prefix;
    prefix.Format("KRV_%4d%02d%02d_", today.GetYear(), today.GetMonth(), today.GetDay());
    const PromptAnswer answer = PromptForText(GetLangText(kTextPartNamePrompt), false, prefix);
    if (!answer.accepted) {
        return;
    }
    CString base = answer.text;
    base.AppendFormat("%d_", static_cast<int>(parts.size()));
    for (std::size_t k = 0; k < parts.size(); ++k) {
        parts[k]->m_strLayer = base;
        parts[k]->m_strLayer.AppendFormat("%d", static_cast<int>(k + 1));
    }
}

// --- Extend length ---------------------------------------------------------------------------

void CRuviRIDoc::OnExtendLength() {
    LogCommandText(kTextExtendLog);
    if (!SelectionHasCurve()) {
        return;
    }
    // The dialog opens with the values of its last confirmed use.
    ExtendLengthChoice choice{g_bLastExtendStart, g_bLastExtendEnd, g_dLastExtendLength};
    if (!RunExtendLengthDialog(choice)) {
        return;
    }
    for (CCompoundCurve* curve : GetSelectedCurves()) {
        if (choice.extendStart) {
            curve->ExtendStart(choice.length);
        }
        if (choice.extendEnd) {
            curve->ExtendEnd(choice.length);
        }
    }
    g_dLastExtendLength = choice.length;
    g_bLastExtendStart = choice.extendStart;
    g_bLastExtendEnd = choice.extendEnd;
}

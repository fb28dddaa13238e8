// Document operations that serve commands and dialogs: the system password prompt, the offset of
// a dot chain, and the removal of the current seal part's curves.
#include <algorithm>
#include <unordered_map>

#include "app/document/PointListRoutines.h"
#include "app/document/RuviRIDoc.h"
#include "app/operator/Prompt.h"
#include "geometry/polyline/Polyline.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/SystemPassword.h"

namespace {

constexpr const char* kPasswordError = "Password Error";
constexpr int kPasswordTries = 2;

// A password that an older file holds as plain text is compared as it stands only once: the first
// right answer replaces it by its hash, in the record and in the file.
void HashPlainSystemPassword(CNewMotionCard* card, bool storedPassword) {
    if (!storedPassword || card == nullptr) {
        return;
    }
    MachineParameters& para = card->m_Para;
    if (para.m_strSystemPassword.IsEmpty() || IsHashedSystemPassword(para.m_strSystemPassword)) {
        return;
    }
    StoreSystemPassword(para, card->GetParameterFilePath());
}

}  // namespace

bool CRuviRIDoc::CheckSystemPassword(const CString& password) {
    // The stored form is a salted hash (or, from an older file, the password itself); the
    // comparison goes through the one verification, and neither the typed text nor the stored
    // value reaches a message or the log.
    const CString stored = password.IsEmpty() ? MachineParams().m_strSystemPassword : password;
    for (int attempt = 0; attempt < kPasswordTries; ++attempt) {
        const PromptAnswer answer = PromptForText(CString(), true);
        if (!answer.accepted) {
            return false;
        }
        if (SystemPasswordMatches(stored, answer.text)) {
            HashPlainSystemPassword(m_pCard, password.IsEmpty());
            return true;
        }
        AfxMessageBox(kPasswordError);
    }
    return false;
}

void CRuviRIDoc::OffsetDotChain(double distance, const CDotArray& input, CDotArray& output) {
    if (input.GetSize() < 2) {
        return;
    }
    CPolyline polyline;
    BuildPolylineFromDots(input, polyline);
    const bool closed = polyline.m_nClosed == 1;
    const bool wasCounterClockwise = polyline.IsCounterClockwise();
    if (!wasCounterClockwise) {
        polyline.MakeCounterClockwise();
    }
    polyline.Offset(distance, 0);
    if (polyline.m_children.IsEmpty() || polyline.m_children[0] == nullptr) {
        return;
    }
    CPolyline& ring = *polyline.m_children[0];
    if (!wasCounterClockwise) {
        ring.MakeClockwise();
    }
    RealignLoopStart(input, ring, 0.0);
    const INT_PTR first = output.GetSize();
    for (int i = 0; i < ring.GetCount(); ++i) {
        const CPoint3D vertex = ring.GetVertex(i);
        output.Add(new CDot(vertex.m_dX, vertex.m_dY, 0.0));
    }
    if (closed && output.GetSize() > first && !CDot::IsEqual(output[first], output[output.GetSize() - 1])) {
        output.Add(new CDot(*output[first]));
    }
}

void CRuviRIDoc::RemoveCurvesOfPart() {
    // The curves go back to the seal part dialog, which keeps and may free them: no list of the
    // document may name them afterwards, the undo history included.
    std::vector<CCompoundCurve*> gone;
    for (INT_PTR i = m_arrCurves.GetSize() - 1; i >= 0; --i) {
        if (m_arrCurves[i]->m_iSealPartNo == m_nCurrentSealPart) {
            gone.push_back(m_arrCurves[i]);
            m_arrCurves.RemoveAt(i);
        }
    }
    if (!gone.empty()) {
        m_UndoStack.Clear();
        auto named = [&gone](const CCompoundCurve* curve) {
            return std::find(gone.begin(), gone.end(), curve) != gone.end();
        };
        auto dropFrom = [&named](CCompoundCurveArray& list) {
            for (INT_PTR i = list.GetSize() - 1; i >= 0; --i) {
                if (named(list[i])) {
                    list.RemoveAt(i);
                }
            }
        };
        for (CCurveGroup* page : m_arrPages) {
            dropFrom(page->m_curves);
        }
        for (CCompoundCurveArray& list : m_CutterCurveArray) {
            dropFrom(list);
        }
        dropFrom(m_arrSelObjects);
        dropFrom(m_arrSelCurvesCopy);
        if (named(m_pEditCurve)) {
            m_pEditCurve = nullptr;
        }
        if (named(m_pStartPointCurve)) {
            m_pStartPointCurve = nullptr;
        }
        if (named(m_pCutCurve)) {
            m_pCutCurve = nullptr;
        }
        if (named(m_pCodeTeethCurve)) {
            m_pCodeTeethCurve = nullptr;
        }
        for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
            CCompoundCurve* curve = m_arrCurves[i];
            if (named(curve->m_pParent)) {
                curve->m_pParent = nullptr;
            }
            curve->m_aHoles.erase(std::remove_if(curve->m_aHoles.begin(), curve->m_aHoles.end(), named),
                                  curve->m_aHoles.end());
            if (curve->RareIfMade() != nullptr) {
                std::vector<CCompoundCurve*>& containers = curve->Containers();
                containers.erase(std::remove_if(containers.begin(), containers.end(), named),
                                 containers.end());
            }
        }
    }
    // The group entries name the curves by position: they follow the curves that stay, and the
    // entries of the removed curves drop out.
    std::unordered_map<int, int> newIndex;
    for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
        newIndex.emplace(m_arrCurves[i]->m_iIndex, static_cast<int>(i));
        m_arrCurves[i]->m_iIndex = static_cast<int>(i);
    }
    if (!gone.empty()) {
        for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
            CArray<int, int>& ids = m_arrCurves[i]->m_aiBoxLock;
            CArray<int, int> kept;
            for (INT_PTR g = 0; g < ids.GetSize(); ++g) {
                const auto found = newIndex.find(ids[g]);
                if (found != newIndex.end()) {
                    kept.Add(found->second);
                }
            }
            ids.RemoveAll();
            for (INT_PTR g = 0; g < kept.GetSize(); ++g) {
                ids.Add(kept[g]);
            }
        }
    }
    m_arrSelKind.RemoveAll();
    m_arrSelIndex.RemoveAll();
}

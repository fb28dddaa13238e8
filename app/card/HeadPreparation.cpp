// Preparing curves before a head gets them: the board-direction mark of straight crease lines,
// the split at long segments, the joining of creasing curves, and the plain depth assignment of
// kiss-cut and punch heads.
#include <cmath>
#include <memory>

#include "app/document/DocCommands.h"
#include "app/document/PointListRoutines.h"
#include "app/document/RuviRIDoc.h"
#include "base/LangTable.h"

namespace {

constexpr int kToolCreasing = 6;
constexpr int kTextCutterNotFitted = 621;
// A line within this many degrees of an axis runs along it.
constexpr double kAxisToleranceDegrees = 5.0;
// Segments strictly longer than this stand alone after the split (mm).
constexpr double kLongSegment = 50.0;
constexpr double kCreaseStitchTolerance = 0.1;
constexpr double kClosedListTolerance = 1e-5;

// Any non-zero step counts here, while MarkCreaseLines needs at least 0.01: a step of 0.005 lets
// curves be joined but sets no marks.
bool HasCreasingHeightStep(const MachineParameters& para) {
    return para.m_dHeightsetpforCrasingTool != 0.0;
}

// The range test comes first because callers pass a curve's m_nLayer, which need not be a valid
// index into m_iCurrentTool.
bool IsCreasingHead(const MachineParameters& para, int head) {
    return head >= 0 && head < kCutterCount && para.m_iCurrentTool[head] == kToolCreasing;
}

}  // namespace

// Judges only open curves of exactly two vertices; null, closed and longer curves keep the m_iAuxA
// they had, as does every curve when the height step is below 0.01.
void CRuviRIDoc::MarkCreaseLines(const std::vector<CCompoundCurve*>& curves) {
    const MachineParameters& para = MachineParams();
    if (std::fabs(para.m_dHeightsetpforCrasingTool) < 0.01) {
        return;
    }
    for (CCompoundCurve* curve : curves) {
        if (curve == nullptr || curve->m_bClosed != 0 || curve->m_aVertices.GetSize() != 2) {
            continue;
        }
        CLine line(curve->m_aVertices[0], curve->m_aVertices[1]);
        const double angle = line.GetDirectionAngle();
        // An angle just below 360 is not horizontal by this test, as the marking always was.
        const bool horizontal =
            angle < kAxisToleranceDegrees || std::fabs(angle - 180.0) < kAxisToleranceDegrees;
        // Both tests are strict: 86 degrees is vertical (4 off 90), 85 is not. A line at 45
        // degrees is neither and gets 0.
        const bool vertical = std::fabs(angle - 90.0) < kAxisToleranceDegrees ||
                              std::fabs(angle - 270.0) < kAxisToleranceDegrees;
        const bool alongBoard =
            (horizontal && para.m_iDirectonnofBoard == 0) || (vertical && para.m_iDirectonnofBoard == 1);
        // The 0 is written too, so a mark from an earlier board direction does not survive a
        // second call.
        curve->m_iAuxA = alongBoard ? -1 : 0;
    }
}

// Replaces each selected curve by pieces cut around its long segments and moves the selection to
// them. Segments of 10, 20, 80 and 5 mm give three pieces: 10 with 20, 80 alone, and 5.
void CRuviRIDoc::SplitAtLongSegments() {
    std::vector<CCompoundCurve*> made;
    for (CCompoundCurve* curve : GetSelectedCurves()) {
        if (curve->m_bUsed != 0) {
            continue;
        }
        // The loop simplification below works on these copies, not on the curve's own vertex
        // array; every way out has to delete them.
        CDotArray points;
        for (INT_PTR i = 0; i < curve->m_aVertices.GetSize(); ++i) {
            points.Add(new CDot(*curve->m_aVertices[i]));
        }
        if (points.GetSize() < 2) {
            // The walk ends here; the curves handled so far stay as they are now.
            DeleteDots(points);
            return;
        }
        curve->TestClosed();
        if (curve->m_bClosed != 0) {
            SimplifyClosedLoop(points, kClosedListTolerance);
            // Simplifying can shorten the list, so the minimum of two points is tested again.
            if (points.GetSize() < 2) {
                DeleteDots(points);
                return;
            }
        }
        std::vector<CEntity*> collected;
        // An empty run makes no piece, so a long segment at the start or two in a row leave no
        // empty curve behind.
        auto flush = [&](std::vector<CEntity*>& lines) {
            if (lines.empty()) {
                return;
            }
            if (CCompoundCurve* piece = AddCompoundCurve(std::move(lines), -1, 0.0, false, 0.0)) {
                made.push_back(piece);
            }
            // A moved-from vector has no guaranteed content; clearing it lets the next run start
            // empty.
            lines.clear();
        };
        for (INT_PTR i = 0; i + 1 < points.GetSize(); ++i) {
            auto* line = new CLine(points[i], points[i + 1]);
            if (points[i]->DistanceTo(points[i + 1]) > kLongSegment) {
                // The short run before the long segment is closed first, which keeps the pieces in
                // path order.
                flush(collected);
                std::vector<CEntity*> alone{line};
                flush(alone);
            } else {
                collected.push_back(line);
            }
        }
        flush(collected);
        DeleteDots(points);
        // Retires the original: this function and the stitching pass over curves with m_bUsed set.
        curve->m_bUsed = 1;
    }
    // The selection is held both in entity flags and in the two arrays, so both are reset and then
    // rebuilt together. If no piece was made, nothing stays selected.
    for (CEntity* entity : GetSelectedEntities()) {
        entity->m_bSelected = 0;
        if (auto* curve = dynamic_cast<CCompoundCurve*>(entity)) {
            curve->m_bCurveSelected = 0;
        }
    }
    m_arrSelKind.RemoveAll();
    m_arrSelIndex.RemoveAll();
    for (CCompoundCurve* piece : made) {
        piece->m_bSelected = 1;
        piece->m_bCurveSelected = 1;
        // Kind and index are added in pairs: the same position in both arrays describes one piece.
        m_arrSelKind.Add(ENTITY_COMPOUND_CURVE);
        m_arrSelIndex.Add(piece->m_iIndex);
    }
}

void CRuviRIDoc::StitchSelectedCreaseCurves() {
    if (!HasCreasingHeightStep(MachineParams())) {
        return;
    }
    std::vector<CCompoundCurve*> crease;
    for (CCompoundCurve* curve : GetSelectedCurves()) {
        if (curve->m_bUsed == 0 && IsCreasingHead(MachineParams(), curve->m_nLayer)) {
            crease.push_back(curve);
        }
    }
    if (!crease.empty()) {
        StitchCurves(crease, kCreaseStitchTolerance);
    }
}

// Joins over the whole document instead of the selection. The head assignment that follows runs
// even without a height step or crease curves.
void CRuviRIDoc::StitchAllCreaseCurves() {
    if (HasCreasingHeightStep(MachineParams())) {
        std::vector<CCompoundCurve*> crease;
        for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
            CCompoundCurve* curve = m_arrCurves[i];
            if (curve->m_bUsed == 0 && IsCreasingHead(MachineParams(), curve->m_nLayer)) {
                crease.push_back(curve);
            }
        }
        if (!crease.empty()) {
            StitchCurves(crease, kCreaseStitchTolerance);
        }
    }
    // Head 0 takes precedence over head 1, while head 2 is tested on its own: with all three
    // creasing, OnAssignHead1 and OnAssignHead3 run.
    if (IsCreasingHead(MachineParams(), 0)) {
        OnAssignHead1();
    } else if (IsCreasingHead(MachineParams(), 1)) {
        OnAssignHead2();
    }
    if (IsCreasingHead(MachineParams(), 2)) {
        OnAssignHead3();
    }
}

void CRuviRIDoc::AssignSelectionToHeadDepth(int head) {
    const MachineParameters& para = MachineParams();
    // The range is tested before m_bActive is indexed, and before the selection, so an unfitted
    // head is reported even when nothing is selected.
    if (head < 0 || head >= kSequencedCutterCount || !para.m_bActive[head]) {
        AfxMessageBox(GetLangText(kTextCutterNotFitted));
        return;
    }
    if (m_arrSelKind.IsEmpty()) {
        return;
    }
    const std::vector<CCompoundCurve*> curves = GetSelectedCurves();
    std::vector<CEntity*> objects;
    std::vector<EntityInfo> infos;
    for (CCompoundCurve* curve : curves) {
        objects.push_back(curve);
        // One info per object, in the same order, so the two lists match when they are recorded.
        infos.emplace_back().toolIndex = head;
        // The first two fields take the material thickness, not a speed; the head's X cutting
        // speed goes to m_dCutterValue.
        curve->m_dSpeed1 = para.m_dMaterialThickness;
        curve->m_dSpeed2 = para.m_dMaterialThickness;
        curve->m_dSpeed3 = 0.0;
        curve->m_iPathParam1 = 1;
        curve->m_dCutterValue = para.m_dCuttingSpeedX[head];
    }
    RecordChange(OBJ_SET_TOOL, std::move(objects), std::move(infos));
    RefreshViews();
}

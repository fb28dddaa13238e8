// The commands that replace curves by new ones: dash lines, the circle chain fit and the bridge at
// a picked point. None destroys a curve it names: the replaced curves are marked deleted and the
// new ones shown by one swap of deleted flags on the undo stack, so undo brings the old back.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>

#include "app/document/DocCommands.h"
#include "app/document/PointListRoutines.h"
#include "app/document/RuviRIDoc.h"
#include "app/operator/Prompt.h"
#include "base/LangTable.h"

namespace {

constexpr int kTextDashLog = 1243;
constexpr int kTextDashPrompt = 1244;
constexpr int kTextGapPrompt = 1245;
constexpr int kTextMustBePositive = 1241;
// A last dash piece of one point this close to the curve's end (mm) is dropped.
constexpr double kDashEndTolerance = 0.1;
// Run lengths this close to the period count as reaching it exactly, so rounding leaves no
// sliver piece at a vertex that lies one period on.
constexpr double kDashPeriodTolerance = 1e-9;
// Circles whose centres lie this close across the chain direction (mm) form one chain, and
// neighbours touch when their centre distance is the mean width within it.
constexpr double kChainTolerance = 0.5;
// The bridge length: at most this (mm); a length closer to zero than kSmallBridge is kDefaultBridge.
constexpr double kLongestBridge = 100.0;
constexpr double kSmallBridge = 0.1;
constexpr double kDefaultBridge = 5.0;

void SetSelectionMarks(CCompoundCurve& curve, bool selected) {
    curve.m_bSelected = selected ? 1 : 0;
    curve.m_bCurveSelected = selected ? 1 : 0;
}

// --- Dash lines ------------------------------------------------------------------------------

// Cuts the vertex chain into stretches of one period each along the chain; the last stretch
// holds what is left. The dots are new (the caller's).
std::vector<std::vector<CDot*>> CutIntoPeriods(const CDotArray& v, double period) {
    std::vector<std::vector<CDot*>> pieces;
    const INT_PTR n = v.GetSize();
    std::vector<CDot*> piece{new CDot(*v[0])};
    double run = 0.0;
    INT_PTR k = 1;
    while (k < n) {
        const CDot* last = piece.back();
        const double w = last->DistanceTo(v[k]);
        run += w;
        if (std::fabs(run - period) <= kDashPeriodTolerance) {
            piece.push_back(new CDot(*v[k]));
            pieces.push_back(std::move(piece));
            piece = {new CDot(*v[k])};
            run = 0.0;
            ++k;
        } else if (run < period) {
            piece.push_back(new CDot(*v[k]));
            ++k;
        } else {
            const CLine segment(last->m_dX, last->m_dY, v[k]->m_dX, v[k]->m_dY);
            CDot* cut = segment.PointAtDistance(period - (run - w));
            cut->m_dZ = last->m_dZ;
            piece.push_back(cut);
            pieces.push_back(std::move(piece));
            piece = {new CDot(*cut)};
            run = 0.0;
        }
    }
    if (piece.size() == 1 && piece.front()->DistanceTo(v[n - 1]) < kDashEndTolerance) {
        delete piece.front();
    } else {
        piece.push_back(new CDot(*v[n - 1]));
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

// A positive length from a prompt with the initial text "5"; the refusal message for anything
// else. False when cancelled or refused.
bool AskPositiveLength(int promptText, double& value) {
    const PromptAnswer answer = PromptForText(GetLangText(promptText), false, CString("5"));
    if (!answer.accepted) {
        return false;
    }
    value = std::atof(answer.text.GetString());
    if (!(value > 0.0)) {
        AfxMessageBox(GetLangText(kTextMustBePositive));
        return false;
    }
    return true;
}

// The new curves share their common box as group box and name each other as group members.
void GroupCurves(const std::vector<CCompoundCurve*>& curves) {
    double minX = 999990.0;
    double minY = 999999.0;
    double maxX = -999999.0;
    double maxY = -999999.0;
    for (CCompoundCurve* curve : curves) {
        const CBox3D box = curve->GetBoundingRect(true);
        minX = std::min(minX, box.m_dMinX);
        minY = std::min(minY, box.m_dMinY);
        maxX = std::max(maxX, box.m_dMaxX);
        maxY = std::max(maxY, box.m_dMaxY);
    }
    for (CCompoundCurve* curve : curves) {
        curve->m_boxOriginal.Set(minX, maxX, minY, maxY, 0.0, 0.0);
        curve->m_aiBoxLock.RemoveAll();
        for (CCompoundCurve* other : curves) {
            if (other != curve) {
                curve->m_aiBoxLock.Add(other->m_iIndex);
            }
        }
    }
}

// --- Circle chains ---------------------------------------------------------------------------

CDot CentreOf(const CCompoundCurve* circle) {
    const CBox3D& box = circle->m_box;
    return CDot((box.m_dMinX + box.m_dMaxX) / 2.0, (box.m_dMinY + box.m_dMaxY) / 2.0, 0.0);
}

// The point of the circle at the angle (radians), on the radius of half its width.
CDot PointOnCircle(const CCompoundCurve* circle, double angle) {
    const CDot centre = CentreOf(circle);
    const double radius = circle->m_box.GetWidth() / 2.0;
    return CDot(centre.m_dX + radius * std::cos(angle), centre.m_dY + radius * std::sin(angle), 0.0);
}

CArc* HalfArc(const CCompoundCurve* circle, double from, double to, bool clockwise) {
    CDot start = PointOnCircle(circle, from);
    CDot centre = CentreOf(circle);
    CDot end = PointOnCircle(circle, to);
    auto* arc = new CArc;
    arc->SetByStartCenterEnd(&start, &centre, &end, clockwise ? 1 : 0);
    return arc;
}

// The arcs of one chain: out along one side, circle by circle, and back along the other, the
// direction alternating from arc to arc so that each circle is covered by its two halves.
std::vector<CEntity*> ChainArcs(const std::vector<CCompoundCurve*>& chain, bool columns) {
    // Columns run from the bottom point to the top point of each circle, rows from the left
    // point to the right point.
    const double a1 = columns ? 3.0 * std::numbers::pi / 2.0 : std::numbers::pi;
    const double a2 = columns ? std::numbers::pi / 2.0 : 0.0;
    std::vector<CEntity*> arcs;
    bool toggle = true;
    for (const CCompoundCurve* circle : chain) {
        arcs.push_back(HalfArc(circle, a1, a2, toggle));
        toggle = !toggle;
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        arcs.push_back(HalfArc(*it, a2, a1, !toggle));
        toggle = !toggle;
    }
    return arcs;
}

// --- Bridges ---------------------------------------------------------------------------------

double BridgeLength(const MachineParameters& para) {
    // A negative length would make the trim lengthen the curve: its size counts.
    double b = std::fabs(para.m_dBridgeLength);
    b = std::min(b, kLongestBridge);
    return b < kSmallBridge ? kDefaultBridge : b;
}

double ChainLength(const std::vector<CDot*>& dots) {
    double length = 0.0;
    for (std::size_t i = 1; i < dots.size(); ++i) {
        length += dots[i - 1]->DistanceTo(dots[i]);
    }
    return length;
}

// A new curve of the dots (taken over), not yet in the document.
std::unique_ptr<CCompoundCurve> CurveOfDots(std::vector<CDot*>& dots) {
    auto curve = std::make_unique<CCompoundCurve>();
    for (CDot* dot : dots) {
        curve->m_aVertices.Add(dot);
    }
    dots.clear();
    return curve;
}

void DeleteDotList(std::vector<CDot*>& dots) {
    for (CDot* dot : dots) {
        delete dot;
    }
    dots.clear();
}

}  // namespace

void CopyCuttingSettings(const CCompoundCurve& from, CCompoundCurve& to) {
    to.m_nLayer = from.m_nLayer;
    to.m_dSpeed1 = from.m_dSpeed1;
    to.m_dSpeed2 = from.m_dSpeed2;
    to.m_dSpeed3 = from.m_dSpeed3;
    to.m_dSpeed4 = from.m_dSpeed4;
    to.m_dCutterValue = from.m_dCutterValue;
    to.m_iPathParam2 = from.m_iPathParam2;
    to.m_iPathParam3 = from.m_iPathParam3;
    to.m_iPathParam4 = from.m_iPathParam4;
}

CCurveGroup* PageOfCurve(const std::vector<CCurveGroup*>& pages, const CCompoundCurve* curve) {
    for (CCurveGroup* page : pages)
        if (page != nullptr)
            for (int i = 0; i < page->GetCount(); ++i)
                if (page->GetAt(i) == curve)
                    return page;
    return nullptr;
}

// --- Dash lines ------------------------------------------------------------------------------

void CRuviRIDoc::OnDotLine() {
    LogCommandText(kTextDashLog);
    if (!SelectionHasCurve()) {
        return;
    }
    double dash = 0.0;
    double gap = 0.0;
    if (!AskPositiveLength(kTextDashPrompt, dash) || !AskPositiveLength(kTextGapPrompt, gap)) {
        return;
    }
    const double period = dash + gap;
    const INT_PTR firstNew = m_arrCurves.GetSize();
    std::vector<CEntity*> objects;
    std::vector<EntityInfo> infos;
    for (CCompoundCurve* source : GetSelectedCurves()) {
        if (source->m_bUsed != 0 || source->m_aVertices.GetSize() < 2) {
            continue;
        }
        objects.push_back(source);
        infos.emplace_back().deleted = true;
        std::vector<CCompoundCurve*> dashes;
        for (std::vector<CDot*>& piece : CutIntoPeriods(source->m_aVertices, period)) {
            if (piece.size() > 1) {
                std::vector<CEntity*> lines;
                for (std::size_t i = 0; i + 1 < piece.size(); ++i) {
                    lines.push_back(
                        new CLine(piece[i]->m_dX, piece[i]->m_dY, piece[i + 1]->m_dX, piece[i + 1]->m_dY));
                }
                if (CCompoundCurve* made = AddCompoundCurve(std::move(lines), -1, 0.0, false, 0.0)) {
                    dashes.push_back(made);
                }
            }
            DeleteDotList(piece);
        }
        for (CCompoundCurve* made : dashes) {
            made->TrimEnd(gap);
            if (source->m_nLayer >= 0) {
                CopyCuttingSettings(*source, *made);
            }
        }
        source->m_bCurveSelected = 0;
        GroupCurves(dashes);
    }
    m_arrSelKind.RemoveAll();
    m_arrSelIndex.RemoveAll();
    for (INT_PTR i = firstNew; i < m_arrCurves.GetSize(); ++i) {
        CCompoundCurve* made = m_arrCurves[i];
        made->m_bUsed = 1;
        objects.push_back(made);
        infos.emplace_back().deleted = false;
        made->m_bSelected = 0;
    }
    if (!objects.empty()) {
        RecordChange(OBJ_SET_DELETED, std::move(objects), std::move(infos));
    }
    RefreshViews();
}

// --- Circle chains ---------------------------------------------------------------------------

void CRuviRIDoc::FitCircleChains(bool columns) {
    std::vector<CCompoundCurve*> circles;
    for (CCompoundCurve* curve : GetSelectedCurves()) {
        if (curve->m_bUsed != 0 || curve->m_aVertices.GetSize() <= 1) {
            continue;
        }
        // The circle test reads the box and the area, which earlier edits may have left stale.
        curve->TestClosed();
        curve->GetBoundingRect(true);
        curve->BuildAreaPath();
        if (curve->DetectCircle()) {
            circles.push_back(curve);
        }
    }
    // The order only tolerates small differences, so it is no strict order: a stable merge sort
    // stays within the list whatever the comparisons answer.
    std::stable_sort(circles.begin(), circles.end(),
                     columns ? CompareCurveColumnMajor : CompareCurveRowMajor);
    std::vector<std::vector<CCompoundCurve*>> chains;
    for (CCompoundCurve* circle : circles) {
        const CDot centre = CentreOf(circle);
        if (!chains.empty()) {
            const CDot last = CentreOf(chains.back().back());
            const double across = columns ? centre.m_dX - last.m_dX : centre.m_dY - last.m_dY;
            if (std::fabs(across) <= kChainTolerance) {
                chains.back().push_back(circle);
                continue;
            }
        }
        chains.push_back({circle});
    }
    const INT_PTR existing = m_arrCurves.GetSize();
    std::vector<CEntity*> objects;
    std::vector<EntityInfo> infos;
    for (const std::vector<CCompoundCurve*>& chain : chains) {
        if (!IsEvenlySpacedRow(chain, kChainTolerance)) {
            continue;
        }
        for (CCompoundCurve* circle : chain) {
            circle->m_bUsed = 0;
            objects.push_back(circle);
            infos.emplace_back().deleted = true;
        }
        AddCompoundCurve(ChainArcs(chain, columns), -1, 0.0, false, 0.0);
    }
    m_arrSelKind.RemoveAll();
    m_arrSelIndex.RemoveAll();
    for (INT_PTR i = 0; i < existing; ++i) {
        SetSelectionMarks(*m_arrCurves[i], false);
    }
    for (INT_PTR i = existing; i < m_arrCurves.GetSize(); ++i) {
        m_arrCurves[i]->m_bUsed = 1;
        objects.push_back(m_arrCurves[i]);
        infos.emplace_back().deleted = false;
    }
    if (!objects.empty()) {
        RecordChange(OBJ_SET_DELETED, std::move(objects), std::move(infos));
    }
    RefreshViews();
}

// --- Bridges ---------------------------------------------------------------------------------

void CRuviRIDoc::AddBridgeAtPick(CCompoundCurve* curve) {
    if (curve == nullptr || !IsLiveCurve(curve) || curve->m_bUsed != 0 || curve->m_bVertexEdit == 0) {
        return;
    }
    const double bridge = BridgeLength(MachineParams());
    const CDotArray& v = curve->m_aVertices;
    const int n = static_cast<int>(v.GetSize());
    const int k = curve->m_iStartIndex;
    const bool onVertex = curve->m_bStartReset != 0;
    // A pick inside a segment needs its point; a pick index outside the chain is no pick.
    if (n < 2 || k < 0 || k >= n || (!onVertex && curve->m_pStartDot == nullptr)) {
        return;
    }
    auto copyOf = [&v](int i) { return new CDot(*v[i]); };
    auto picked = [curve] { return new CDot(*curve->m_pStartDot); };
    const INT_PTR countBefore = m_arrCurves.GetSize();
    // The new curves enter the document the way every curve of the job does.
    auto enter = [this](std::unique_ptr<CCompoundCurve> made) {
        CCompoundCurve* raw = made.release();
        raw->m_pDoc = this;
        raw->m_iIndex = AppendCurve(raw);
        raw->TestClosed();
        raw->ChainChanged();
        raw->UpdateDirectionMarks();
        raw->GetBoundingRect(true);
        raw->m_bCCW = raw->IsCounterClockwiseOrOpen() ? 1 : 0;
        raw->BuildAreaPath();
        raw->m_bReady = 1;
        if (m_arrPages.empty()) {
            RebuildPages();
        } else {
            AddCurveToCurrentPage(raw);
        }
        RegisterCurveLayer(raw);
        return raw;
    };
    // The new curve stays in vertex editing as the one selected curve.
    auto makeEditCurve = [this](CCompoundCurve* made) {
        made->ResetStart();
        made->m_bVertexEdit = 1;
        SetSelectionMarks(*made, true);
        m_pEditCurve = made;
        m_arrSelKind.Add(ENTITY_COMPOUND_CURVE);
        m_arrSelIndex.Add(made->m_iIndex);
    };
    curve->TestClosed();
    if (curve->m_bClosed != 0) {
        // The loop opened at the pick, running once around and back to it.
        std::vector<CDot*> dots;
        if (onVertex) {
            for (int i = k; i < n; ++i) {
                dots.push_back(copyOf(i));
            }
            for (int i = 1; i < k; ++i) {
                dots.push_back(copyOf(i));
            }
            if (k != 0) {
                dots.push_back(new CDot(dots.front()->m_dX, dots.front()->m_dY, 0.0));
            }
        } else {
            dots.push_back(picked());
            for (int i = k; i <= n - 2; ++i) {
                dots.push_back(copyOf(i));
            }
            if (k != 0) {
                dots.push_back(copyOf(n - 1));
            }
            for (int i = 1; i < k; ++i) {
                dots.push_back(copyOf(i));
            }
            dots.push_back(picked());
        }
        auto copy = std::make_unique<CCompoundCurve>(*curve);
        curve->CopyMoved(copy.get(), 0.0, 0.0, 0.0);
        for (INT_PTR i = 0; i < copy->m_aVertices.GetSize(); ++i) {
            delete copy->m_aVertices[i];
        }
        copy->m_aVertices.RemoveAll();
        for (CDot* dot : dots) {
            copy->m_aVertices.Add(dot);
        }
        copy->m_strLayer = curve->m_strLayer;
        // Opened, it is no full circle any more.
        copy->m_bCircle = 0;
        copy->ChainChanged();
        copy->TrimEnd(bridge);
        CCompoundCurve* opened = enter(std::move(copy));
        curve->m_bVertexEdit = 0;
        SetSelectionMarks(*curve, false);
        ClearSelection();
        makeEditCurve(opened);
    } else {
        std::vector<CDot*> a;
        std::vector<CDot*> b;
        if (!onVertex) {
            a.push_back(picked());
            for (int i = k; i < n; ++i) {
                a.push_back(copyOf(i));
            }
            for (int i = 0; i < k; ++i) {
                b.push_back(copyOf(i));
            }
            b.push_back(picked());
        } else if (k > 0 && k < n - 1) {
            for (int i = k; i < n; ++i) {
                a.push_back(copyOf(i));
            }
            for (int i = 0; i <= k; ++i) {
                b.push_back(copyOf(i));
            }
        }
        // A piece of fewer than two points is no curve: the pick lay at an end.
        const double lengthA = ChainLength(a);
        const double lengthB = ChainLength(b);
        if (a.size() < 2 || b.size() < 2 || lengthB < bridge) {
            DeleteDotList(a);
            DeleteDotList(b);
            return;
        }
        std::unique_ptr<CCompoundCurve> pieceA = CurveOfDots(a);
        std::unique_ptr<CCompoundCurve> pieceB = CurveOfDots(b);
        if (curve->m_nLayer >= 0) {
            CopyCuttingSettings(*curve, *pieceA);
            CopyCuttingSettings(*curve, *pieceB);
        }
        CCompoundCurve* first = enter(std::move(pieceA));
        CCompoundCurve* second = enter(std::move(pieceB));
        second->TrimEnd(bridge);
        curve->m_bVertexEdit = 0;
        SetSelectionMarks(*curve, false);
        ClearSelection();
        makeEditCurve(lengthB > lengthA ? second : first);
    }
    if (m_arrCurves.GetSize() != countBefore) {
        std::vector<CEntity*> objects{curve};
        std::vector<EntityInfo> infos(1);
        curve->m_bUsed = 0;
        infos[0].deleted = true;
        for (INT_PTR i = countBefore; i < m_arrCurves.GetSize(); ++i) {
            m_arrCurves[i]->m_bUsed = 1;
            objects.push_back(m_arrCurves[i]);
            infos.emplace_back().deleted = false;
        }
        RecordChange(OBJ_SET_DELETED, std::move(objects), std::move(infos));
    }
    RefreshViews();
}

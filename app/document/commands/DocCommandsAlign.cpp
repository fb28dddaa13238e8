// Placement of the selected compound curves as a block: the alignment commands and their seven
// operations, the mirror of the selection about its common centre, the grade letter of the
// selected pieces, the move of the loaded G-code path to a point, and the size-mark teeth target.
#include <algorithm>
#include <unordered_set>

#include "app/document/DocCommands.h"
#include "app/document/DocViewLink.h"
#include "app/document/GCodePanelPath.h"
#include "app/document/RuviRIDoc.h"
#include "base/LangTable.h"
#include "base/Log.h"

GCodePanelPath g_GCodePanelPath;

namespace {

constexpr int kTextMirroring = 699;
constexpr int kTextPagesUndoneByMirror = 8607;
constexpr int kStatusPaneMessage = 1;

enum class AlignEdge { Top, Bottom, Left, Right, CentreY, CentreX, Centres };

// The shift that brings the curve's group box to the reference's on the edge or centre.
CVector2D AlignShift(AlignEdge edge, const CBox3D& ref, const CBox3D& box) {
    const double refCentreX = (ref.m_dMinX + ref.m_dMaxX) / 2.0;
    const double refCentreY = (ref.m_dMinY + ref.m_dMaxY) / 2.0;
    const double centreX = (box.m_dMinX + box.m_dMaxX) / 2.0;
    const double centreY = (box.m_dMinY + box.m_dMaxY) / 2.0;
    switch (edge) {
        case AlignEdge::Top:
            return CVector2D(0.0, ref.m_dMaxY - box.m_dMaxY);
        case AlignEdge::Bottom:
            return CVector2D(0.0, ref.m_dMinY - box.m_dMinY);
        case AlignEdge::Left:
            return CVector2D(ref.m_dMinX - box.m_dMinX, 0.0);
        case AlignEdge::Right:
            return CVector2D(ref.m_dMaxX - box.m_dMaxX, 0.0);
        case AlignEdge::CentreY:
            return CVector2D(0.0, refCentreY - centreY);
        case AlignEdge::CentreX:
            return CVector2D(refCentreX - centreX, 0.0);
        case AlignEdge::Centres:
            return CVector2D(refCentreX - centreX, refCentreY - centreY);
    }
    return CVector2D(0.0, 0.0);
}

// Every selected live compound curve moves by its own shift, the reference (the first live one in
// selection order) by zero, as one undoable step. Deleted curves count towards the two needed.
void Align(CRuviRIDoc& doc, AlignEdge edge) {
    const std::vector<CCompoundCurve*> selected = doc.GetSelectedCurves();
    if (selected.size() < 2) {
        return;
    }
    const auto reference = std::find_if(selected.begin(), selected.end(),
                                        [](const CCompoundCurve* c) { return c->m_bUsed == 0; });
    std::vector<CEntity*> objects;
    std::vector<EntityInfo> infos;
    if (reference != selected.end()) {
        const CBox3D ref = (*reference)->m_boxOriginal;
        for (CCompoundCurve* curve : selected) {
            if (curve->m_bUsed != 0) {
                continue;
            }
            objects.push_back(curve);
            infos.emplace_back().offset = AlignShift(edge, ref, curve->m_boxOriginal);
        }
    }
    doc.RecordChange(OBJ_ALIGN_MOVE, std::move(objects), std::move(infos));
}

// The operation of an alignment command for the origin corner: the drawing is shown turned by
// 90 degrees per corner, so "top" is the edge the operator sees on top. Values other than 1 to 3
// behave as 0.
using AlignOp = void (CRuviRIDoc::*)();
void RunAlignCommand(CRuviRIDoc& doc, const AlignOp (&byCorner)[4]) {
    int corner = doc.MachineParams().m_bOriginPosition;
    if (corner < 1 || corner > 3) {
        corner = 0;
    }
    (doc.*byCorner[corner])();
}

}  // namespace

void CRuviRIDoc::AlignTop() {
    Align(*this, AlignEdge::Top);
}
void CRuviRIDoc::AlignBottom() {
    Align(*this, AlignEdge::Bottom);
}
void CRuviRIDoc::AlignLeft() {
    Align(*this, AlignEdge::Left);
}
void CRuviRIDoc::AlignRight() {
    Align(*this, AlignEdge::Right);
}
void CRuviRIDoc::CenterVertically() {
    Align(*this, AlignEdge::CentreY);
}
void CRuviRIDoc::CenterHorizontally() {
    Align(*this, AlignEdge::CentreX);
}
void CRuviRIDoc::CenterBoth() {
    Align(*this, AlignEdge::Centres);
}

void CRuviRIDoc::OnAlignTop() {
    using D = CRuviRIDoc;
    RunAlignCommand(*this, {&D::AlignTop, &D::AlignRight, &D::AlignBottom, &D::AlignLeft});
}
void CRuviRIDoc::OnAlignBottom() {
    using D = CRuviRIDoc;
    RunAlignCommand(*this, {&D::AlignBottom, &D::AlignLeft, &D::AlignTop, &D::AlignRight});
}
void CRuviRIDoc::OnAlignLeft() {
    using D = CRuviRIDoc;
    RunAlignCommand(*this, {&D::AlignLeft, &D::AlignTop, &D::AlignRight, &D::AlignBottom});
}
void CRuviRIDoc::OnAlignRight() {
    using D = CRuviRIDoc;
    RunAlignCommand(*this, {&D::AlignRight, &D::AlignBottom, &D::AlignLeft, &D::AlignTop});
}
void CRuviRIDoc::OnAlignCentreX() {
    using D = CRuviRIDoc;
    RunAlignCommand(
        *this, {&D::CenterHorizontally, &D::CenterVertically, &D::CenterHorizontally, &D::CenterVertically});
}
void CRuviRIDoc::OnAlignCentreY() {
    using D = CRuviRIDoc;
    RunAlignCommand(
        *this, {&D::CenterVertically, &D::CenterHorizontally, &D::CenterVertically, &D::CenterHorizontally});
}
void CRuviRIDoc::OnAlignCentres() {
    CenterBoth();
}

// --- Size-mark teeth target ---------------------------------------------------------------------

void CRuviRIDoc::SetCodeTeethTarget(CCompoundCurve* curve) {
    // The old pointer may name a curve deleted meanwhile: it is only touched while it is listed.
    if (m_pCodeTeethCurve != nullptr && IsLiveCurve(m_pCodeTeethCurve))
        m_pCodeTeethCurve->m_bCodeTeethTarget = false;
    m_pCodeTeethCurve = nullptr;
    if (curve == nullptr || !IsLiveCurve(curve))
        return;
    curve->m_bHoverValid = 0;
    curve->m_bCodeTeethTarget = true;
    m_pCodeTeethCurve = curve;
}

// --- Mirror ----------------------------------------------------------------------------------

void CRuviRIDoc::MirrorSelectedCurves(int mode) {
    const std::vector<CCompoundCurve*> selected = GetSelectedCurves();
    if (selected.empty() || GetEditState() != kEditStateNone) {
        return;
    }
    // Deleted curves count towards the common box but are not mirrored.
    CBox3D box;
    bool first = true;
    for (CCompoundCurve* curve : selected) {
        const CBox3D own = curve->GetBoundingRect(false);
        if (first) {
            box.Set(own.m_dMinX, own.m_dMaxX, own.m_dMinY, own.m_dMaxY, 0.0, 0.0);
            first = false;
            continue;
        }
        box.Set(std::min(box.m_dMinX, own.m_dMinX), std::max(box.m_dMaxX, own.m_dMaxX),
                std::min(box.m_dMinY, own.m_dMinY), std::max(box.m_dMaxY, own.m_dMaxY), 0.0, 0.0);
    }
    const double cx = (box.m_dMinX + box.m_dMaxX) / 2.0;
    const double cy = (box.m_dMinY + box.m_dMaxY) / 2.0;
    CDocViewLink* view = FindMainView();
    if (view != nullptr) {
        view->SetStatusPaneText(kStatusPaneMessage, GetLangText(kTextMirroring));
    }
    if (mode != -1) {
        std::vector<CEntity*> objects;
        std::vector<EntityInfo> infos;
        for (CCompoundCurve* curve : selected) {
            if (curve->m_bUsed != 0) {
                continue;
            }
            objects.push_back(curve);
            EntityInfo& info = infos.emplace_back();
            info.mirrorCenter = CVector2D(cx, cy);
            info.mirrorType = mode;
        }
        RecordChange(OBJ_MIRROR, std::move(objects), std::move(infos));
        // A selection over several pages is mirrored across their borders: the division no longer
        // fits the drawing, and the job goes back to one page, as the division's cancel leaves
        // it, to be divided again.
        std::unordered_set<CCurveGroup*> pages;
        for (CCompoundCurve* curve : selected) {
            pages.insert(PageOfCurve(m_arrPages, curve));
        }
        if (m_arrPages.size() > 1 && pages.size() > 1) {
            RebuildPages();
            WriteLog(GetLangText(kTextPagesUndoneByMirror));
            if (view != nullptr) {
                view->SetStatusPaneText(kStatusPaneMessage, GetLangText(kTextPagesUndoneByMirror));
                view->PostRefillPageList();
            }
        }
    }
    RedrawMainView();
}

// --- Grade -----------------------------------------------------------------------------------

int CRuviRIDoc::SetSelectedGrade(int grade) {
    const std::vector<CCompoundCurve*> selected = GetSelectedCurves();
    if (selected.empty()) {
        return 0;
    }
    // Deleted pieces take the grade too; only the pieces of an area division accept one.
    for (CCompoundCurve* curve : selected) {
        if (curve->m_bRegion != 0) {
            curve->m_iRegion = grade;
        }
    }
    return static_cast<int>(m_arrSelKind.GetSize());
}

void CRuviRIDoc::OnGradeA() {
    SetSelectedGrade(0);
}
void CRuviRIDoc::OnGradeB() {
    SetSelectedGrade(1);
}
void CRuviRIDoc::OnGradeC() {
    SetSelectedGrade(2);
}
void CRuviRIDoc::OnGradeD() {
    SetSelectedGrade(3);
}
void CRuviRIDoc::OnGradeE() {
    SetSelectedGrade(4);
}
void CRuviRIDoc::OnGradeF() {
    SetSelectedGrade(5);
}

// --- G-code path -----------------------------------------------------------------------------

void CRuviRIDoc::MoveGCodePathTo(double x, double y) {
    GCodePanelPath& path = g_GCodePanelPath;
    const double dx = x - (path.centerX - path.width / 2.0);
    const double dy = y - (path.centerY - path.height / 2.0);
    for (LineSegment* segment : path.segments) {
        if (segment == nullptr) {
            continue;
        }
        const CPoint3D& start = segment->GetStartPoint();
        const CPoint3D& end = segment->GetEndPoint();
        segment->SetStartPoint(CPoint3D(start.m_dX + dx, start.m_dY + dy, start.m_dZ));
        segment->SetEndPoint(CPoint3D(end.m_dX + dx, end.m_dY + dy, end.m_dZ));
    }
    path.centerX += dx;
    path.centerY += dy;
}

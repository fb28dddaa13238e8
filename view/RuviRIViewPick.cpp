// The main view's selection: a click or a drag in any direction but right-and-down picks with an
// OpenGL selection pass, a drag right-and-down selects the entities wholly inside the box. Both
// keep every entity's selected flag and the document's two selection lists together.
#include <GL/gl.h>
#include <GL/glu.h>

#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/document/DocDisplayState.h"
#include "app/document/RuviRIDoc.h"
#include "machine/card/NewMotionCard.h"
#include "view/RuviRIView.h"
#include "view/ViewFrameLink.h"

namespace {

// The selection buffer of one pass, in unsigned ints.
constexpr int kPickBufferSize = 65536;
// A pick rectangle is never smaller than this, in pixels.
constexpr int kMinPickSize = 7;

struct Candidate {
    int type;
    int index;
};

// The entity of a selection type 1 to 5 (lines, arcs, ellipses, light-weight polylines, NURBS
// curves), or null for another type or an index out of range.
CEntity* EntityOf(CRuviRIDoc& document, int type, int index) {
    auto at = [index](auto& list) -> CEntity* {
        return index >= 0 && index < list.GetSize() ? list[index] : nullptr;
    };
    switch (type) {
        case 1:
            return at(document.m_arrLines);
        case 2:
            return at(document.m_arrArcs);
        case 3:
            return at(document.m_arrEllipses);
        case 4:
            return at(document.m_arrLWPolyLines);
        case 5:
            return at(document.m_arrNurbs);
        default:
            return nullptr;
    }
}

int EntityCount(const CRuviRIDoc& document, int type) {
    switch (type) {
        case 1:
            return static_cast<int>(document.m_arrLines.GetSize());
        case 2:
            return static_cast<int>(document.m_arrArcs.GetSize());
        case 3:
            return static_cast<int>(document.m_arrEllipses.GetSize());
        case 4:
            return static_cast<int>(document.m_arrLWPolyLines.GetSize());
        case 5:
            return static_cast<int>(document.m_arrNurbs.GetSize());
        default:
            return 0;
    }
}

CCompoundCurve* CurveOf(CRuviRIDoc& document, int index) {
    return index >= 0 && index < document.m_arrCurves.GetSize() ? document.m_arrCurves[index] : nullptr;
}

// A compound curve keeps its own selected flag beside the drawn one of the entity.
void MarkCurve(CCompoundCurve& curve, bool selected) {
    curve.m_bCurveSelected = selected ? 1 : 0;
    curve.m_bSelected = selected ? 1 : 0;
}

void AppendSelection(CRuviRIDoc& document, int type, int index) {
    document.m_arrSelKind.Add(type);
    document.m_arrSelIndex.Add(index);
}

void RemoveFirstSelection(CRuviRIDoc& document, int type, int index) {
    for (int k = 0; k < document.m_arrSelKind.GetSize(); ++k)
        if (document.m_arrSelKind[k] == type && document.m_arrSelIndex[k] == index) {
            document.m_arrSelKind.RemoveAt(k);
            document.m_arrSelIndex.RemoveAt(k);
            return;
        }
}

// Selects an unselected entity or deselects a selected one.
void ToggleEntity(CRuviRIDoc& document, CEntity& entity, int type, int index) {
    if (entity.m_bSelected != 0) {
        entity.m_bSelected = 0;
        RemoveFirstSelection(document, type, index);
    } else {
        AppendSelection(document, type, index);
        entity.m_bSelected = 1;
    }
}

template <class Array>
void ClearSelectedFlags(Array& list) {
    for (int i = 0; i < list.GetSize(); ++i)
        if (list[i] != nullptr)
            list[i]->m_bSelected = 0;
}

// The four-name records of a selection pass (two base names, the type and the index), in buffer
// order; records with another name count are skipped. A record that would run past the buffer
// ends the walk.
std::vector<Candidate> ReadHitRecords(int hits, const GLuint* buffer) {
    std::vector<Candidate> candidates;
    std::size_t at = 0;
    for (int h = 0; h < hits; ++h) {
        if (at + 3 > static_cast<std::size_t>(kPickBufferSize))
            break;
        const GLuint names = buffer[at];
        if (at + 3 + names > static_cast<std::size_t>(kPickBufferSize))
            break;
        if (names == 4)
            candidates.push_back({static_cast<int>(buffer[at + 5]), static_cast<int>(buffer[at + 6])});
        at += 3 + names;
    }
    return candidates;
}

// An object hit twice in one pass counts once: the later record stays.
void RemoveDuplicates(std::vector<Candidate>& candidates) {
    for (std::size_t i = 0; i < candidates.size();) {
        bool later = false;
        for (std::size_t j = i + 1; j < candidates.size() && !later; ++j)
            later = candidates[j].type == candidates[i].type && candidates[j].index == candidates[i].index;
        if (later)
            candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

// Drops index-0 candidates that follow two candidates of one index, once the list shows two
// neighbours of one index before its last two places.
void FilterIndexZero(std::vector<Candidate>& candidates) {
    const int count = static_cast<int>(candidates.size());
    if (count <= 1)
        return;
    bool neighbours = false;
    for (int s = 0; s < count - 2 && !neighbours; ++s)
        neighbours = candidates[s].index == candidates[s + 1].index;
    if (!neighbours)
        return;
    int c = count;
    for (int s = 0; s < c; ++s) {
        if (candidates[s].index != 0 || s < 2 || candidates[s - 1].index != candidates[s - 2].index)
            continue;
        if (s == c - 1 || candidates[s + 1].index != 0) {
            candidates.erase(candidates.begin() + s);
            --c;
        }
    }
}

}  // namespace

bool CRuviRIView::IsShiftHeld() const {
    if (m_bInMouseMessage)
        return (m_uMouseFlags & kMouseShift) != 0;
    return (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) != 0;
}

void CRuviRIView::PickAt(CPoint first, CPoint second) {
    if (first.x < second.x && first.y < second.y) {
        SelectInBox(first, second);
        return;
    }
    int width = std::abs(first.x - second.x);
    int height = std::abs(first.y - second.y);
    if (width <= kMinPickSize)
        width = kMinPickSize;
    if (height <= kMinPickSize)
        height = kMinPickSize;
    // Without a rendering context (the view never shown) nothing can be hit.
    if (context() == nullptr) {
        ProcessPickHits(0, nullptr);
        return;
    }
    std::vector<GLuint> buffer(kPickBufferSize, 0);
    makeCurrent();
    glSelectBuffer(kPickBufferSize, buffer.data());
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(0xFFFFFFFFu);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    m_aViewport[0] = 0;
    m_aViewport[1] = 0;
    m_aViewport[2] = m_iClientWidth;
    m_aViewport[3] = m_iClientHeight;
    const double x = (first.x + second.x) / 2.0;
    const double y = m_aViewport[3] - (first.y + second.y) / 2;
    gluPickMatrix(x, y, width, height, m_aViewport);
    glOrtho(0, m_iClientWidth, 0, m_iClientHeight, -10000, 10000);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    RenderForPick();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    const int hits = glRenderMode(GL_RENDER);
    doneCurrent();
    // A pass whose hits did not fit reports a negative count: no hits.
    ProcessPickHits(hits, buffer.data());
}

void CRuviRIView::ProcessPickHits(int hits, const GLuint* buffer) {
    CRuviRIDoc* document = GetDocument();
    if (document == nullptr)
        return;
    if (!IsShiftHeld()) {
        ClearSelectedFlags(document->m_arrLines);
        ClearSelectedFlags(document->m_arrArcs);
        ClearSelectedFlags(document->m_arrNurbs);
        ClearSelectedFlags(document->m_arrEllipses);
        ClearSelectedFlags(document->m_arrLWPolyLines);
        for (int i = 0; i < document->m_arrCurves.GetSize(); ++i)
            if (CCompoundCurve* curve = document->m_arrCurves[i])
                MarkCurve(*curve, false);
        document->m_arrSelKind.RemoveAll();
        document->m_arrSelIndex.RemoveAll();
    }
    const IViewFrameLink* frame = GetViewFrameLink();
    if (hits <= 0 || buffer == nullptr) {
        if (frame != nullptr && frame->IsTransferPanelOpened())
            document->m_arrSelObjects.RemoveAll();
        return;
    }
    std::vector<Candidate> candidates = ReadHitRecords(hits, buffer);
    RemoveDuplicates(candidates);
    FilterIndexZero(candidates);
    for (const Candidate& candidate : candidates) {
        if (candidate.type == 0) {
            AppendSelection(*document, 0, candidate.index);
        } else if (candidate.type >= 1 && candidate.type <= 5) {
            if (CEntity* entity = EntityOf(*document, candidate.type, candidate.index))
                ToggleEntity(*document, *entity, candidate.type, candidate.index);
        } else if (candidate.type == 6) {
            CCompoundCurve* curve = CurveOf(*document, candidate.index);
            if (curve == nullptr)
                continue;
            if (curve->m_bCurveSelected == 0) {
                AppendSelection(*document, 6, candidate.index);
                MarkCurve(*curve, true);
                // The curves grouped with it come along, those taken out of the job excepted.
                for (int k = 0; k < curve->m_aiBoxLock.GetSize(); ++k) {
                    const int member = curve->m_aiBoxLock[k];
                    CCompoundCurve* other = CurveOf(*document, member);
                    if (other != nullptr && other->m_bUsed == 0) {
                        AppendSelection(*document, 6, member);
                        MarkCurve(*other, true);
                    }
                }
            } else if (curve->m_aiBoxLock.GetSize() == 0) {
                MarkCurve(*curve, false);
                RemoveFirstSelection(*document, 6, candidate.index);
            }
        }
    }
    RebuildMovingSet();
    // In the size-mark mode the first selected compound curve becomes the teeth's target.
    if (g_iEditMode == 12 && document->m_arrSelKind.GetSize() > 0 && document->m_arrSelKind[0] == 6)
        if (CCompoundCurve* curve = CurveOf(*document, document->m_arrSelIndex[0]))
            document->SetCodeTeethTarget(curve);
    if (g_iEditMode == 10) {
        if (document->m_pEditCurve != nullptr)
            document->m_pEditCurve->m_bVertexEdit = 0;
        if (document->m_arrSelKind.GetSize() > 0 && document->m_arrSelKind[0] == 6)
            if (CCompoundCurve* curve = CurveOf(*document, document->m_arrSelIndex[0])) {
                document->m_pEditCurve = curve;
                curve->m_bVertexEdit = 1;
                curve->m_iPickedVertex = -1;
                for (int i = 0; i < curve->m_aVertices.GetSize(); ++i)
                    if (CDot* dot = curve->m_aVertices[i])
                        dot->SetFlag(0);
            }
    }
}

void CRuviRIView::SelectInBox(CPoint upperLeft, CPoint lowerRight) {
    CRuviRIDoc* document = GetDocument();
    if (document == nullptr)
        return;
    double x1 = 0.0, y1 = 0.0, z1 = 0.0, x2 = 0.0, y2 = 0.0, z2 = 0.0;
    ScreenToWorld(upperLeft.x, upperLeft.y, 0.0, &x1, &y1, &z1);
    ScreenToWorld(lowerRight.x, lowerRight.y, 0.0, &x2, &y2, &z2);
    double left = 0.0, right = 0.0, top = 0.0, bottom = 0.0;
    if (m_fRotZ == 0.0f) {
        left = x1, top = y1, right = x2, bottom = y2;
    } else if (m_fRotZ == 90.0f) {
        right = x1, top = y1, left = x2, bottom = y2;
    } else if (m_fRotZ == 180.0f) {
        right = x1, bottom = y1, left = x2, top = y2;
    } else if (m_fRotZ == 270.0f) {
        left = x1, bottom = y1, right = x2, top = y2;
    } else {
        // Other turns come only from free rotation: the box spanned by the two corners.
        left = std::min(x1, x2), right = std::max(x1, x2);
        bottom = std::min(y1, y2), top = std::max(y1, y2);
    }

    if (!IsShiftHeld()) {
        for (int k = 0; k < document->m_arrSelKind.GetSize(); ++k) {
            const int type = document->m_arrSelKind[k];
            const int index = document->m_arrSelIndex[k];
            if (type == 6) {
                if (CCompoundCurve* curve = CurveOf(*document, index))
                    MarkCurve(*curve, false);
            } else if (CEntity* entity = EntityOf(*document, type, index)) {
                entity->m_bSelected = 0;
            }
        }
        document->m_arrSelKind.RemoveAll();
        document->m_arrSelIndex.RemoveAll();
    }

    auto inside = [&](const CEntity& entity) {
        return entity.m_bUsed == 0 && entity.IsInsideRect(left, bottom, right, top);
    };
    // Lines, arcs, ellipses, light-weight polylines and NURBS curves, in that order.
    for (int type = 1; type <= 5; ++type)
        for (int index = 0; index < EntityCount(*document, type); ++index) {
            CEntity* entity = EntityOf(*document, type, index);
            if (entity != nullptr && inside(*entity))
                ToggleEntity(*document, *entity, type, index);
        }
    const bool outerOnly = Params().m_bOnlyShowOutContour != 0;
    for (int index = 0; index < document->m_arrCurves.GetSize(); ++index) {
        CCompoundCurve* curve = document->m_arrCurves[index];
        // A hidden curve (one the nesting client view stands for) is not in the drawing.
        if (curve == nullptr || curve->m_bHidden != 0 || !inside(*curve) || !IsCutterShown(curve->m_nLayer) ||
            (outerOnly && curve->m_pParent != nullptr))
            continue;
        if (curve->m_bCurveSelected != 0) {
            MarkCurve(*curve, false);
            RemoveFirstSelection(*document, 6, index);
        } else {
            MarkCurve(*curve, true);
            AppendSelection(*document, 6, index);
        }
    }
    RebuildMovingSet();
}

void CRuviRIView::RebuildMovingSet() {
    CRuviRIDoc* document = GetDocument();
    const IViewFrameLink* frame = GetViewFrameLink();
    if (document == nullptr || frame == nullptr)
        return;
    const bool projectorLayout = frame->IsProjectorLayoutMode();
    if (!projectorLayout && !frame->IsTransferPanelOpened())
        return;
    document->m_arrSelObjects.RemoveAll();
    for (int k = 0; k < document->m_arrSelKind.GetSize(); ++k)
        if (document->m_arrSelKind[k] == 6)
            if (CCompoundCurve* curve = CurveOf(*document, document->m_arrSelIndex[k]))
                document->m_arrSelObjects.Add(curve);
}

/*
 * Holds curve pointers whose array position is the manual cutting order. PickAt marks the curve
 * under a point and keeps its index; TakePickedAsNext swaps that curve into position m_nNextOrder,
 * renumbers the list and moves the position on. Renumber puts the position back to 0 for a new
 * round. Draw shows picks and numbers, and the free functions at the end compare curves for
 * sorting.
 */
#include "geometry/curve/CurveList.h"

#include <GL/gl.h>

#include <algorithm>

bool CCurveList::AppendFrom(const CCurveList& other) {
    for (INT_PTR i = 0; i < other.GetSize(); ++i) {
        CCompoundCurve* curve = other[i];
        if (curve != nullptr) {
            // The curve is shared with the other list, so its pick mark is cleared there too.
            curve->m_bPicked = 0;
        }
        Add(curve);
    }
    return true;
}

bool CCurveList::ResetWithMode(int mode) {
    if (GetSize() > 0) {
        RemoveAll();
    }
    m_bShowNumbers = mode;
    return true;
}

bool CCurveList::Renumber() {
    m_nNextOrder = 0;
    for (INT_PTR i = 0; i < GetSize(); ++i) {
        if (GetAt(i) != nullptr) {
            GetAt(i)->m_nNumber = static_cast<int>(i + 1);
        }
    }
    return true;
}

bool CCurveList::DeleteAll() {
    // At -1 TakePickedAsNext swaps nothing; its increment or Renumber brings the position back to
    // 0.
    m_nNextOrder = -1;
    if (GetSize() > 0) {
        for (INT_PTR i = 0; i < GetSize(); ++i) {
            delete GetAt(i);
            SetAt(i, nullptr);
        }
        RemoveAll();
    }
    return true;
}

void CCurveList::RemoveAtClamped(INT_PTR index) {
    // std::clamp needs a low bound no greater than the high one, and an empty list would give 0
    // and -1.
    if (GetSize() == 0) {
        return;
    }
    RemoveAt(std::clamp<INT_PTR>(index, 0, GetSize() - 1));
}

CCompoundCurve* CCurveList::GetAtClamped(INT_PTR index) const {
    if (GetSize() == 0) {
        return nullptr;
    }
    return GetAt(std::clamp<INT_PTR>(index, 0, GetSize() - 1));
}

int CCurveList::PickAt(const CDot* point, double tolerance) {
    int found = -1;
    for (INT_PTR i = 0; i < GetSize(); ++i) {
        CCompoundCurve* curve = GetAt(i);
        if (curve == nullptr) {
            continue;
        }
        curve->m_bPicked = 0;
        if (curve->HoverPick(point, tolerance, nullptr, false)) {
            found = static_cast<int>(i);
            break;
        }
    }
    if (found >= 0 && found < GetSize()) {
        GetAt(found)->m_bPicked = 1;
        m_nPicked = found;
    } else {
        m_nPicked = -1;
    }
    return m_nPicked;
}

bool CCurveList::TakePickedAsNext() {
    const INT_PTR count = GetSize();
    if (m_nPicked >= 0 && m_nPicked < count) {
        if (GetAt(m_nPicked) != nullptr) {
            GetAt(m_nPicked)->m_bPicked = 0;
        }
        // A swap, not a shift: with next position 0 and picked index 3, A B C D becomes D B C A.
        if (m_nNextOrder >= 0 && m_nNextOrder < count) {
            CCompoundCurve* next = GetAt(m_nNextOrder);
            SetAt(m_nNextOrder, GetAt(m_nPicked));
            SetAt(m_nPicked, next);
        }
    }
    for (INT_PTR i = 0; i < count; ++i) {
        if (GetAt(i) != nullptr) {
            GetAt(i)->m_nNumber = static_cast<int>(i + 1);
        }
    }
    ++m_nNextOrder;
    return true;
}

void CCurveList::Draw(const CurveDrawContext* view) {
    if (view == nullptr || view->m_nViewState != kManualOrderViewState) {
        return;
    }
    for (INT_PTR i = 0; i < GetSize(); ++i) {
        CCompoundCurve* curve = GetAt(i);
        if (curve == nullptr) {
            continue;
        }
        const bool picked = curve->m_bPicked != 0;
        if (picked) {
            glColor3d(1.0, 1.0, 0.0);
            glLineStipple(1, 0x0F0F);
            glEnable(GL_LINE_STIPPLE);
        } else {
            glColor3d(1.0, 0.0, 0.0);
            glDisable(GL_LINE_STIPPLE);
        }
        const INT_PTR n = curve->m_aVertices.GetSize();
        if (n > 0) {
            glBegin(GL_LINE_STRIP);
            for (INT_PTR k = 0; k < n; ++k) {
                const CDot* dot = curve->m_aVertices[k];
                glVertex4d(dot->m_dX, dot->m_dY, dot->m_dZ, 1.0);
            }
            glEnd();
        }
        if (m_pTextPrinter != nullptr && m_bShowNumbers >= 0 && curve->m_nNumber > 0) {
            const CPoint3D centre = curve->GetBoundingRect(false).GetCenterPoint();
            glColor3d(0.0, 1.0, 0.0);
            glRasterPos3d(centre.m_dX, centre.m_dY, 0.0);
            CString text;
            text.Format("%d", curve->m_nNumber);
            m_pTextPrinter->PrintGLString(text);
        }
        if (picked) {
            // Stippling is state of the OpenGL context and would carry over into whatever is drawn
            // next.
            glDisable(GL_LINE_STIPPLE);
        }
    }
}

bool KeyDescending(double keyA, double secondA, double keyB, double secondB) {
    // Records equal in both keys compare false either way round, as the strict ordering of
    // std::sort requires.
    if (keyA != keyB) {
        return keyA > keyB;
    }
    return secondA > secondB;
}

bool MaxXDescending(CCompoundCurve* a, CCompoundCurve* b) {
    return a->GetBoundingRect(false).m_dMaxX > b->GetBoundingRect(false).m_dMaxX;
}

bool ComesAfterInRow(CCompoundCurve* a, CCompoundCurve* b) {
    const CBox3D boxA = a->GetBoundingRect(false);
    const CBox3D boxB = b->GetBoundingRect(false);
    const double halfHeight = (boxA.m_dMaxY - boxA.m_dMinY) / 2.0;
    // With a from y 0 to 10 the half height is 5: a b starting at y 8 follows whatever its x,
    // while one starting at y 3 counts as the same row and follows only if it starts further
    // right.
    return boxB.m_dMinY > boxA.m_dMinY &&
           (boxB.m_dMinY - boxA.m_dMinY > halfHeight || boxB.m_dMinX > boxA.m_dMinX);
}

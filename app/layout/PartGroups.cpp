// The parts of the drawing for nesting: each group is an outer contour followed by the live
// curves directly inside it, as the contour hierarchy left them.
#include "app/document/RuviRIDoc.h"

namespace {

constexpr size_t kGroupLimit = 100;

// Starts a group at every curve that passes the test, in list order; with a limit, stops once
// the output holds more groups than the limit.
template <class Test>
int Collect(CCompoundCurveArray& curves, std::vector<std::vector<CCompoundCurve*>>& groups, bool clearFirst,
            bool limited, Test test) {
    if (clearFirst) {
        for (INT_PTR i = 0; i < curves.GetSize(); ++i) {
            curves[i]->m_bGrouped = 0;
        }
    }
    for (INT_PTR i = 0; i < curves.GetSize(); ++i) {
        CCompoundCurve* curve = curves[i];
        if (!test(curve)) {
            continue;
        }
        std::vector<CCompoundCurve*> group{curve};
        for (CCompoundCurve* inner : curve->m_aHoles) {
            if (inner->m_bUsed == 0 && inner->m_bHidden == 0) {
                group.push_back(inner);
                inner->m_bGrouped = 1;
            }
        }
        curve->m_bGrouped = 1;
        groups.push_back(std::move(group));
        if (limited && groups.size() > kGroupLimit) {
            break;
        }
    }
    return 1;
}

}  // namespace

int CRuviRIDoc::CollectUnselectedPartGroups(std::vector<std::vector<CCompoundCurve*>>& groups) {
    return Collect(m_arrCurves, groups, true, true, [](const CCompoundCurve* c) {
        return c->m_bSelected != 1 && c->m_bUsed != 1 && c->m_bHidden == 0 && c->m_bClosed == 1 &&
               c->m_bGrouped != 1 && c->m_bOuter != 0 && c->m_pParent == nullptr && c->m_bRegion == 0;
    });
}

int CRuviRIDoc::CollectSelectedPartGroups(std::vector<std::vector<CCompoundCurve*>>& groups) {
    return Collect(m_arrCurves, groups, !m_arrCurves.IsEmpty(), false, [](const CCompoundCurve* c) {
        return (c->m_bSelected != 0 || c->m_bRegion != 0) && c->m_bGrouped != 1 && c->m_bUsed == 0 &&
               c->m_bHidden == 0 && c->m_bClosed == 1 && c->m_bOuter == 1;
    });
}

int CRuviRIDoc::CollectClientViewGroups(std::vector<std::vector<CCompoundCurve*>>& groups) {
    // The curves an earlier client view took are hidden; an open curve is taken too.
    return Collect(m_arrCurves, groups, true, true, [](const CCompoundCurve* c) {
        return c->m_bUsed == 0 && c->m_bHidden == 0 && c->m_bGrouped == 0 && c->m_bOuter != 0 &&
               c->m_pParent == nullptr && c->m_bRegion == 0;
    });
}

int CRuviRIDoc::CollectPartGroups(std::vector<std::vector<CCompoundCurve*>>& groups) {
    return Collect(m_arrCurves, groups, true, true, [](const CCompoundCurve* c) {
        return c->m_bUsed != 1 && c->m_bHidden == 0 && c->m_bGrouped != 1 && c->m_bOuter != 0 &&
               c->m_pParent == nullptr && c->m_bRegion == 0;
    });
}

// The compound curve object: construction, copying, ownership and destruction.
#include "geometry/curve/CompoundCurve.h"

#include "base/SemaphoreLock.h"

// Manages what a curve owns from construction to destruction. Rarely used data sits in parts that
// stay unallocated until a writer asks for them, while the const getters answer from a shared
// empty object and allocate nothing. Teardown runs from the destructor through FreeContents, which
// deletes the objects behind the raw-pointer lists before the parts holding those lists go.
IMPLEMENT_SERIAL(CCompoundCurve, CObject, VERSIONABLE_SCHEMA | 1)

namespace {

// The part the pointer holds, made now when there is none; of two threads that make it at once,
// one part wins and both get it.
template <class Part>
Part& MadeOnce(std::atomic<Part*>& holder) {
    Part* part = holder.load(std::memory_order_acquire);
    if (part == nullptr) {
        auto* made = new Part;
        // With two threads that both loaded null, the first stores its part. The second's exchange
        // fails and writes the winner's pointer into part, so it deletes its own object and still
        // returns a valid one.
        if (holder.compare_exchange_strong(part, made, std::memory_order_acq_rel)) {
            part = made;
        } else {
            delete made;
        }
    }
    return *part;
}

}  // namespace

CCompoundCurve::CCompoundCurve() {
    m_nType = 6;
}

// Delegating to the default constructor leaves every owning pointer null and every list empty, so
// the two curves never delete the same object.
CCompoundCurve::CCompoundCurve(const CCompoundCurve& other) : CCompoundCurve() {
    m_bInclined = other.m_bInclined;
    m_bCircle = other.m_bCircle;
    m_dRadius = other.m_dRadius;
    m_bSealPart = other.m_bSealPart;
    m_iSealPartNo = other.m_iSealPartNo;
}

CCompoundCurve::~CCompoundCurve() {
    // The fill list lives in the view's context; the view frees it in its next paint.
    if (m_nFillList != 0 && m_pView != nullptr) {
        m_pView->ReleaseDisplayList(m_nFillList);
    }
    m_nFillList = 0;
    DiscardPendingTeeth();
    // Must come before the run part is deleted below: that part's lists hold raw pointers, and
    // destroying the lists would not delete the dots.
    FreeContents();
    // The chosen start point is owned as well, and no list of the curve holds it.
    delete m_pStartDot;
    m_pStartDot = nullptr;
    delete m_pRunPart.exchange(nullptr);
    delete m_pJob.exchange(nullptr);
}

CCompoundCurve::RarePart& CCompoundCurve::Rare() {
    // A plain pointer test, without the atomic exchange of MadeOnce, so two threads must not make
    // this part at the same time.
    if (!m_pRare) {
        m_pRare = std::make_unique<RarePart>();
    }
    return *m_pRare;
}

CCompoundCurve::RunPart& CCompoundCurve::RunLists() {
    return MadeOnce(m_pRunPart);
}

const CDotArray& CCompoundCurve::GetOffsetOutline() const {
    // One empty list serves all curves. A reference to it kept by a caller stays empty even after
    // this curve makes its part.
    static const CDotArray none;
    return m_pRare ? m_pRare->m_aDotsC : none;
}

const std::vector<PointSegment*>& CCompoundCurve::GetInfillPaths() const {
    static const std::vector<PointSegment*> none;
    return m_pRare ? m_pRare->m_vecInfillPaths : none;
}

const ClipperLib::Path& CCompoundCurve::GetRotatedPath() const {
    static const ClipperLib::Path none;
    return m_pRare ? m_pRare->m_pathRotated : none;
}

const std::vector<CCompoundCurve*>& CCompoundCurve::GetContainers() const {
    static const std::vector<CCompoundCurve*> none;
    return m_pRare ? m_pRare->m_arrContainers : none;
}

CurveJobState& CCompoundCurve::Job() {
    return MadeOnce(m_pJob);
}

const CurveJobState& CCompoundCurve::GetJob() const {
    static const CurveJobState untouched;
    const CurveJobState* job = m_pJob.load(std::memory_order_acquire);
    return job != nullptr ? *job : untouched;
}

const std::vector<CCompoundCurve*>& CCompoundCurve::SubCurves() const {
    static const std::vector<CCompoundCurve*> none;
    const RunPart* part = RunListsIfMade();
    return part != nullptr ? part->m_vecSubCurves : none;
}

void CCompoundCurve::Serialize(CArchive& ar) {
    CObject::Serialize(ar);
}

// To be called after every edit of the chain: a fill compiled at version 4 is stale once this
// makes it 5, and the cached length and area count as invalid.
void CCompoundCurve::ChainChanged() {
    ++m_nChainVersion;
    m_bLengthValid = 0;
    m_bAreaValid = 0;
}

void CCompoundCurve::FreeVertices() {
    for (INT_PTR i = m_aVertices.GetSize() - 1; i >= 0; --i) {
        // Each slot must hold its own dot; the closing vertex of a closed chain is a second object
        // with equal coordinates, not the first pointer again.
        delete m_aVertices[i];
        m_aVertices.SetAt(i, nullptr);
    }
    m_aVertices.RemoveAll();
}

void CCompoundCurve::FreeMarks() {
    for (INT_PTR i = m_aMarks.GetSize() - 1; i >= 0; --i) {
        delete m_aMarks[i];
    }
    m_aMarks.RemoveAll();
}

void CCompoundCurve::ClearCuttingPoints() {
    for (INT_PTR i = 0; i < m_aCuttingPoints.GetSize(); ++i) {
        CuttingPointStruct* point = m_aCuttingPoints[i];
        if (point != nullptr) {
            // The dot is deleted separately, ahead of its record; a null dot is harmless here.
            delete point->pDot;
            point->pDot = nullptr;
            delete point;
            m_aCuttingPoints[i] = nullptr;
        }
    }
    m_aCuttingPoints.RemoveAll();
}

void CCompoundCurve::FreeContents() {
    // Held to the end of the function. Deleting sub-curves runs their destructors, which enter
    // this lock again on the same thread.
    CSemaphoreLock lock(&g_csGlobal);
    FreeVertices();
    if (m_pRare) {
        CDotArray& outline = m_pRare->m_aDotsC;
        for (INT_PTR i = outline.GetSize() - 1; i >= 0; --i) {
            delete outline[i];
            outline.SetAt(i, nullptr);
        }
        outline.RemoveAll();
    }
    FreeMarks();
    for (PointSegment*& block : m_vecBlocks) {
        delete block;
        block = nullptr;
    }
    m_vecBlocks.clear();
    ClearInfill();
    // Asks only for an existing part, so that clearing a curve never allocates one.
    if (RunPart* runs = RunListsIfMade()) {
        for (std::vector<CDot*>& run : runs->m_vecDotRuns) {
            for (CDot*& dot : run) {
                delete dot;
                dot = nullptr;
            }
            run.clear();
        }
        runs->m_vecDotRuns.clear();
    }
    ClearCuttingPoints();
    if (RunPart* run = RunListsIfMade()) {
        DeleteDots(run->m_aPunchDots[0]);
        DeleteDots(run->m_aPunchDots[1]);
    }
    ClearPrintPositions();
    FreeSubCurves();
    // The segments belong to whoever built the curve.
    m_aSegments.RemoveAll();
}

void CCompoundCurve::ClearInfill() {
    if (m_pRare) {
        std::vector<PointSegment*>& paths = m_pRare->m_vecInfillPaths;
        for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
            delete *it;
        }
        paths.clear();
    }
    // The marks are reset even when no rare part exists.
    m_bInfillDone = 0;
    m_bInfillShown = 0;
    m_dInfillParam = 0.0;
}

// The caller fills in the record but must not delete it; the pointer is good until
// ClearCuttingPoints runs.
CuttingPointStruct* CCompoundCurve::AddCuttingPoint() {
    auto* point = new CuttingPointStruct;
    m_aCuttingPoints.Add(point);
    return point;
}

int CCompoundCurve::IsPointOn(double, double) {
    return 1;
}

int CCompoundCurve::HitTest(double, double, std::intptr_t) {
    return 1;
}

// Answers 1 for any entity and leaves x and y unwritten, so the result says nothing about a
// crossing; IntersectSegment computes one.
int CCompoundCurve::Intersect(CEntity*, int, double*, double*) {
    return 1;
}

int CCompoundCurve::IsPrimitiveCurve(std::intptr_t, std::intptr_t, std::intptr_t) {
    return 0;
}

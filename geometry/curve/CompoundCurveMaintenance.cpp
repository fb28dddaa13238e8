// Keeping a compound curve consistent: the vertex chain from the segments, closure, measures,
// orientation, circle test, start point, direction rule and direction arrow, and the small
// geometric questions editing code asks of it.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "base/SemaphoreLock.h"
#include "geometry/curve/CompoundCurve.h"
#include "geometry/polyline/DotChain.h"
#include "geometry/settings/CurveSettings.h"

namespace {

constexpr double kPi = std::numbers::pi;
// A turn sharper than this (80 degrees) is a corner for the start rule.
constexpr double kStartCornerTurn = 1.3962634015954636;
// An edge longer than this takes the start of rule 1.
constexpr double kLongEdge = 50.0;
// Ends this close on a chain of three or more vertices are snapped together.
constexpr double kCloseSnapDistance = 0.2;
// The direction arrow: legs of 25 mm, 10 degrees either side.
constexpr double kArrowLength = 25.0;
constexpr double kArrowHalfAngle = 0.17453292519943295;
// The box before the first point: deliberately not 1e7.
constexpr double kBoxStart = 9999999.0;

double Planar(const CDot* a, const CDot* b) {
    return std::hypot(a->m_dX - b->m_dX, a->m_dY - b->m_dY);
}

// Two chains of other vertices are one curve when each vertex of either lies this close to the
// other's segments: the chords of one arc split at other places differ by less.
constexpr double kSameCurveDistance = 0.02;
// Vertex-to-segment tests one sameness test may take; curves beyond it count as different (a
// repeated cut, never a lost one).
constexpr long long kSameCurveWork = 4000000;

CPoint3D Planar(const CDot* dot) {
    return CPoint3D(dot->m_dX, dot->m_dY, 0.0);
}

// Every vertex of `from` lies within kSameCurveDistance of a segment of `to`.
bool RunsOver(const CDotArray& from, const CDotArray& to) {
    for (INT_PTR i = 0; i < from.GetSize(); ++i) {
        bool near = false;
        for (INT_PTR k = 1; k < to.GetSize() && !near; ++k) {
            near = PointSegmentDistance2(Planar(from[i]), Planar(to[k - 1]), Planar(to[k])) <=
                   kSameCurveDistance * kSameCurveDistance;
        }
        if (!near && !(to.GetSize() == 1 && Planar(from[i], to[0]) <= kSameCurveDistance)) {
            return false;
        }
    }
    return true;
}

// The same vertices in the same order, or in reverse.
bool SameVertices(const CDotArray& a, const CDotArray& b) {
    const INT_PTR n = a.GetSize();
    if (n != b.GetSize()) {
        return false;
    }
    bool forward = true;
    bool backward = true;
    for (INT_PTR i = 0; i < n && (forward || backward); ++i) {
        forward = forward && CDot::IsNear(a[i], b[i]);
        backward = backward && CDot::IsNear(a[i], b[n - 1 - i]);
    }
    return forward || backward;
}

// The chain's dots without the array's index check: the passes over a whole chain below walk
// every dot of every curve a drawing brings.
class ChainDots {
public:
    explicit ChainDots(const CDotArray& chain) : m_data(chain.GetData()) {}
    const CDot* operator[](INT_PTR i) const { return static_cast<const CDot*>(m_data[i]); }

private:
    CObject* const* m_data;
};

bool WithinRatio(double value, double reference, double ratio) {
    return std::fabs(value - reference) <= ratio * std::fabs(reference);
}

}  // namespace

void CCompoundCurve::Rebuild(double step, RebuildSource source) {
    m_bReady = 0;
    // The chain's second backtrack removal is left out only where it would change nothing: the
    // first left a chain it keeps as it is, and nothing moved a dot since.
    bool settled = Discretize(step);
    if (m_aVertices.GetSize() > 1) {
        const CurveSettings settings = ReadCurveSettings();
        if (source == RebuildSource::kImport && settings.m_bFilterSmall != 0) {
            SimplifyDots(m_aVertices, 6, 1, settings.m_dSmallDis / 10.0, 0.0);
            CollapseShortSegments(m_aVertices);
            settled = false;
        }
        double length = 0.0;
        SumLength(length);
        m_dLength = length;
        m_bLengthValid = 1;
        const CDot* end = m_aVertices[m_aVertices.GetSize() - 1];
        const std::uint64_t endX = std::bit_cast<std::uint64_t>(end->m_dX);
        const std::uint64_t endY = std::bit_cast<std::uint64_t>(end->m_dY);
        TestClosed();
        // The closing snap moves the last dot.
        settled = settled && std::bit_cast<std::uint64_t>(end->m_dX) == endX &&
                  std::bit_cast<std::uint64_t>(end->m_dY) == endY;
        if (g_bNoDotCleanup == 0 && !settled) {
            RemoveBacktracks(m_aVertices);
        }
        GetBoundingRect(true);
        m_bCCW = IsCounterClockwiseOrOpen() ? 1 : 0;
        BuildAreaPath();
        ApplyStartRule();
        GetArea();
        if (m_bCircle == 0) {
            DetectCircle();
        }
        UpdateDirectionMarks();
    }
    m_bReady = 1;
}

bool CCompoundCurve::Discretize(double step) {
    ResetStart();
    // The chain is made once in the room its segments need when each joins the one before (as
    // they do in a drawing's chains), and becomes the curve's own without a copy.
    INT_PTR joined = 1;
    for (INT_PTR i = 0; i < m_aSegments.GetSize(); ++i) {
        if (const CEntity* segment = m_aSegments[i]) {
            joined += segment->JoinedDotCount(step);
        }
    }
    CDotArray dots;
    dots.Reserve(joined);
    for (INT_PTR i = 0; i < m_aSegments.GetSize(); ++i) {
        if (CEntity* segment = m_aSegments[i]) {
            segment->Discretize(step, &dots);
        }
    }
    if (dots.GetSize() > 1) {
        FreeVertices();
        const bool settled = g_bNoDotCleanup == 0 && RemoveBacktracks(dots);
        m_aVertices.Swap(dots);
        return settled;
    }
    DeleteDots(dots);
    return false;
}

void CCompoundCurve::DeleteSegments() {
    for (INT_PTR i = 0; i < m_aSegments.GetSize(); ++i) {
        delete m_aSegments[i];
        m_aSegments.SetAt(i, nullptr);
    }
    m_aSegments.RemoveAll();
}

void CCompoundCurve::TestClosed() {
    m_bClosed = 0;
    const INT_PTR n = m_aVertices.GetSize();
    const CDot* first = nullptr;
    const CDot* last = nullptr;
    if (n < 2) {
        const INT_PTR segments = m_aSegments.GetSize();
        if (segments == 0) {
            return;
        }
        CEntity* head = m_aSegments[0];
        CEntity* tail = m_aSegments[segments - 1];
        if (head == nullptr || tail == nullptr) {
            return;
        }
        if (segments == 1) {
            first = head->GetStartDot();
            last = head->GetEndDot();
        } else {
            first = head->m_nOrientation != 0 ? head->GetStartDot() : head->GetEndDot();
            last = tail->m_nOrientation != 0 ? tail->GetEndDot() : tail->GetStartDot();
        }
    } else {
        first = m_aVertices[0];
        last = m_aVertices[n - 1];
    }
    if (CDot::IsEqual(first, last)) {
        m_bClosed = 1;
        return;
    }
    if (n >= 3 && Planar(first, last) < kCloseSnapDistance) {
        m_aVertices[n - 1]->SetXYZ(first->m_dX, first->m_dY, first->m_dZ);
        m_bClosed = 1;
    }
}

CBox3D CCompoundCurve::GetBoundingRect(bool refresh) {
    if (m_bExtentsValid != 0 && !refresh) {
        return m_box;
    }
    const INT_PTR vertices = m_aVertices.GetSize();
    const INT_PTR segments = m_aSegments.GetSize();
    if (vertices == 0 && segments == 0) {
        CBox3D empty;
        empty.Clear();
        return empty;
    }
    double minX = kBoxStart;
    double minY = kBoxStart;
    double maxX = -kBoxStart;
    double maxY = -kBoxStart;
    // The lowest element: the first of equal ones; the last element (tested against the segment
    // count) leaves the index as it was.
    auto noteLowest = [&](INT_PTR i, double y) {
        if (y < minY) {
            minY = y;
            if (i == 0) {
                m_iLowestIndex = 0;
            } else if (i != segments - 1) {
                m_iLowestIndex = static_cast<int>(i + 1);
            }
        }
    };
    if (vertices > 0) {
        const ChainDots chain(m_aVertices);
        for (INT_PTR i = 0; i < vertices; ++i) {
            const CDot* dot = chain[i];
            minX = std::min(minX, dot->m_dX);
            maxX = std::max(maxX, dot->m_dX);
            maxY = std::max(maxY, dot->m_dY);
            noteLowest(i, dot->m_dY);
        }
    } else {
        for (INT_PTR i = 0; i < segments; ++i) {
            CEntity* segment = m_aSegments[i];
            if (segment == nullptr) {
                continue;
            }
            const CBox3D box = segment->GetExtents();
            minX = std::min(minX, box.m_dMinX);
            maxX = std::max(maxX, box.m_dMaxX);
            maxY = std::max(maxY, box.m_dMaxY);
            noteLowest(i, box.m_dMinY);
        }
    }
    m_box.Set(minX, maxX, minY, maxY, 0.0, 0.0);
    m_bExtentsValid = 1;
    UpdateCenter();
    if (m_aiBoxLock.GetSize() == 0) {
        m_boxOriginal = m_box;
    }
    return m_box;
}

double CCompoundCurve::GetLength() {
    if (m_bLengthValid == 0) {
        double length = 0.0;
        SumLength(length);
        m_dLength = length;
        m_bLengthValid = 1;
    }
    return m_dLength;
}

int CCompoundCurve::SumLength(double& accumulator) const {
    const INT_PTR n = m_aVertices.GetSize();
    const ChainDots chain(m_aVertices);
    for (INT_PTR i = 1; i < n; ++i) {
        // CDot::DistanceTo, in its order of operations.
        const CDot* a = chain[i - 1];
        const CDot* b = chain[i];
        const double dx = b->m_dX - a->m_dX;
        const double dy = b->m_dY - a->m_dY;
        const double dz = b->m_dZ - a->m_dZ;
        accumulator += std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    return n > 0 ? static_cast<int>(n - 1) : 0;
}

double CCompoundCurve::GetArea() {
    if (m_bAreaValid == 0) {
        if (m_bClosed == 0) {
            return 0.0;
        }
        m_dArea = std::fabs(ClipperLib::Area(m_pathArea)) / kCurvePathScale / kCurvePathScale;
        m_bAreaValid = m_dArea != 0.0 ? 1 : 0;
        UpdateCenter();
    }
    return m_dArea;
}

void CCompoundCurve::UpdateCenter() {
    const CPoint3D centre = m_box.GetCenterPoint();
    m_centerDot.SetXYZ(centre.m_dX, centre.m_dY, 0.0);
}

CDot* CCompoundCurve::GetFirstDot() const {
    return m_aVertices.GetSize() > 0 ? m_aVertices[0] : nullptr;
}

CDot* CCompoundCurve::GetLastDot() const {
    const INT_PTR n = m_aVertices.GetSize();
    return n > 0 ? m_aVertices[n - 1] : nullptr;
}

bool CCompoundCurve::Reverse() {
    if (m_aVertices.GetSize() == 0) {
        return false;
    }
    ReverseDots(m_aVertices);
    UpdateDirectionMarks();
    m_bCCW = m_bCCW != 0 ? 0 : 1;
    return true;
}

// A V of two 25 mm legs at the midpoint of the first edge, pointing from its start to its end.
void CCompoundCurve::UpdateDirectionMarks() {
    m_bReady = 0;
    if (m_nLayer == 3) {
        BuildDrawBuffers();
        m_bReady = 1;
        return;
    }
    FreeMarks();
    const INT_PTR n = m_aVertices.GetSize();
    if (n < 2) {
        return;
    }
    const CDot* a = m_aVertices[0];
    const CDot* b = m_aVertices[1];
    if (a->DistanceTo(b) < 1.0 && n > 2) {
        b = m_aVertices[2];
    }
    const double mx = (a->m_dX + b->m_dX) / 2.0;
    const double my = (a->m_dY + b->m_dY) / 2.0;
    const double mz = (a->m_dZ + b->m_dZ) / 2.0;
    const double dx = b->m_dX - a->m_dX;
    const double dy = b->m_dY - a->m_dY;
    // phi is the direction of the edge folded into the upper half plane, [0, pi].
    const double o = dy < 0.0 ? -dx : dx;
    double phi = std::fabs(o) < 1e-20 ? kPi / 2.0 : std::atan(std::fabs(dy) / o);
    if (phi < 0.0) {
        phi += kPi;
    }
    if (phi == 0.0 && o < 0.0) {
        phi = kPi;
    }
    const double r = std::sqrt(o * o + dy * dy) / 2.0;
    const double along = kArrowLength * std::cos(kArrowHalfAngle);
    const double side = kArrowLength * std::sin(kArrowHalfAngle);
    const CDot* base = dy >= 0.0 ? a : b;
    const double d = dy >= 0.0 ? r - along : r + along;
    const double c = std::cos(phi);
    const double s = std::sin(phi);
    m_aMarks.Reserve(4);
    m_aMarks.Add(new CDot(base->m_dX + d * c + side * s, base->m_dY + d * s - side * c, 0.0));
    m_aMarks.Add(new CDot(mx, my, mz));
    m_aMarks.Add(new CDot(base->m_dX + d * c - side * s, base->m_dY + d * s + side * c, 0.0));
    m_aMarks.Add(new CDot(mx, my, mz));
    BuildDrawBuffers();
    m_bReady = 1;
}

void CCompoundCurve::BuildDrawBuffers() {
    // The drawing follows the chain, and so must the fill compiled from it.
    ++m_nChainVersion;
}

void CCompoundCurve::GetDrawCoords(std::vector<float>& out) const {
    const INT_PTR n = m_aVertices.GetSize();
    out.resize(static_cast<std::size_t>(3 * n));
    float* coords = out.data();
    for (INT_PTR i = 0; i < n; ++i) {
        const CDot* dot = m_aVertices[i];
        *coords++ = static_cast<float>(dot->m_dX);
        *coords++ = static_cast<float>(dot->m_dY);
        *coords++ = static_cast<float>(dot->m_dZ);
    }
}

void CCompoundCurve::ResetStart() {
    if (RunPart* run = RunListsIfMade()) {
        run->m_aiWork1.RemoveAll();
        run->m_aiWork2.RemoveAll();
        run->m_aiWork3.RemoveAll();
    }
    delete m_pStartDot;
    m_pStartDot = nullptr;
    m_iStartIndex = 0;
    m_bStartReset = 1;
}

void CCompoundCurve::MoveStartTo(int k) {
    const INT_PTR n = m_aVertices.GetSize();
    if (n == 0 || k <= 0 || k >= n) {
        return;
    }
    CDotArray old;
    old.Append(m_aVertices);
    m_aVertices.RemoveAll();
    for (INT_PTR i = k; i < n; ++i) {
        m_aVertices.Add(old[i]);
    }
    for (INT_PTR i = 1; i < k; ++i) {
        m_aVertices.Add(old[i]);
    }
    // The old first vertex duplicated the closing one and leaves the chain.
    delete old[0];
    m_aVertices.Add(new CDot(m_aVertices[0]->m_dX, m_aVertices[0]->m_dY, 0.0));
}

void CCompoundCurve::FinishStartMove() {
    delete m_pStartDot;
    m_pStartDot = nullptr;
    m_iStartIndex = 0;
    UpdateDirectionMarks();
    m_bReady = 1;
}

void CCompoundCurve::StartAtIndex() {
    if (m_bClosed == 0) {
        return;
    }
    m_bReady = 0;
    MoveStartTo(m_iStartIndex);
    FinishStartMove();
}

void CCompoundCurve::StartAtDot(const CDot* point) {
    if (m_bClosed == 0 || point == nullptr) {
        return;
    }
    m_iStartIndex = -1;
    FindStartCorner(point);
    if (m_iStartIndex == -1) {
        NearestVertexAsStart(point);
    }
    StartAtIndex();
}

void CCompoundCurve::StartAtBoxCorner() {
    const CDot corner(m_box.m_dMinX, m_box.m_dMinY, 0.0);
    StartAtDot(&corner);
}

void CCompoundCurve::ApplyStartRule() {
    CSemaphoreLock lock(&g_csGlobal);
    const int rule = ReadCurveSettings().m_iStartPtType;
    const INT_PTR n = m_aVertices.GetSize();
    if (rule == 0 || m_bClosed == 0 || n < 2) {
        return;
    }
    if (rule == 1) {
        StartAtLongEdge();
        return;
    }
    m_bReady = 0;
    for (INT_PTR i = 1; i < n; ++i) {
        const CDot* before = i >= 2 ? m_aVertices[i - 2] : m_aVertices[n - 2];
        if (std::fabs(TurnAngle(before, m_aVertices[i - 1], m_aVertices[i])) > kStartCornerTurn) {
            m_iStartIndex = static_cast<int>(i - 1);
            MoveStartTo(m_iStartIndex);
            break;
        }
    }
    FinishStartMove();
}

void CCompoundCurve::StartAtLongEdge() {
    m_bReady = 0;
    const INT_PTR n = m_aVertices.GetSize();
    if (m_bClosed != 0 && n > 1) {
        INT_PTR chosen = -1;
        double longest = 0.0;
        for (INT_PTR j = 0; j + 1 < n; ++j) {
            const double length = m_aVertices[j]->DistanceTo(m_aVertices[j + 1]);
            if (length > kLongEdge) {
                chosen = j;
                break;
            }
            if (length > longest) {
                longest = length;
                chosen = j;
            }
        }
        if (chosen >= 0) {
            const CDot* a = m_aVertices[chosen];
            const CDot* b = m_aVertices[chosen + 1];
            const double mx = (a->m_dX + b->m_dX) / 2.0;
            const double my = (a->m_dY + b->m_dY) / 2.0;
            CDotArray old;
            old.Append(m_aVertices);
            m_aVertices.RemoveAll();
            m_aVertices.Add(new CDot(mx, my, 0.0));
            for (INT_PTR i = chosen + 1; i < n; ++i) {
                m_aVertices.Add(old[i]);
            }
            for (INT_PTR i = 1; i <= chosen; ++i) {
                m_aVertices.Add(old[i]);
            }
            delete old[0];
            m_aVertices.Add(new CDot(mx, my, 0.0));
            m_iStartIndex = static_cast<int>(chosen + 1);
        }
    }
    FinishStartMove();
}

void CCompoundCurve::ApplyDirectionRule() {
    const CurveSettings settings = ReadCurveSettings();
    if (settings.m_bCustiomDir == 0) {
        return;
    }
    const bool wanted = (m_bOuter != 0 ? settings.m_bOutDir : settings.m_bInDir) != 0;
    if (wanted != (m_bCCW != 0)) {
        Reverse();
    }
}

void CCompoundCurve::ReverseIfEndAngleLarge() {
    const INT_PTR n = m_aVertices.GetSize();
    if (n < 2) {
        return;
    }
    if (m_aVertices[0]->GetAngle(m_aVertices[n - 1], 0) >= 180.0) {
        Reverse();
    }
}

bool CCompoundCurve::IsSameCurve(CCompoundCurve* other) {
    if (other == nullptr || m_bClosed != other->m_bClosed || m_nLayer != other->m_nLayer ||
        !m_box.IsSameAs(other->m_box)) {
        return false;
    }
    if (m_bClosed != 0) {
        if (std::fabs(GetArea() - other->GetArea()) > 0.001) {
            return false;
        }
    } else {
        const INT_PTR otherCount = other->m_aVertices.GetSize();
        if (std::fabs(GetLength() - other->GetLength()) > 0.1 || otherCount < 2) {
            return false;
        }
        const CDot* first = GetFirstDot();
        const CDot* last = GetLastDot();
        auto nearAnEnd = [&](const CDot* dot) { return CDot::IsNear(dot, first) || CDot::IsNear(dot, last); };
        if (!nearAnEnd(other->m_aVertices[0]) || !nearAnEnd(other->m_aVertices[otherCount - 1])) {
            return false;
        }
    }
    // Box, closure, area or length and ends agree; the curves are the same only where each runs
    // over the other: two halves of a rectangle, or an L and its mirror image, agree in all those.
    if (SameVertices(m_aVertices, other->m_aVertices)) {
        return true;
    }
    const long long work =
        static_cast<long long>(m_aVertices.GetSize()) * static_cast<long long>(other->m_aVertices.GetSize());
    return work <= kSameCurveWork && RunsOver(m_aVertices, other->m_aVertices) &&
           RunsOver(other->m_aVertices, m_aVertices);
}

bool CCompoundCurve::PointAtLength(double length, bool side, double& x, double& y, double& nx,
                                   double& ny) const {
    const INT_PTR n = m_aVertices.GetSize();
    if (n < 2) {
        return false;
    }
    auto write = [&](const CDot* a, const CDot* b, double t) {
        const double dx = b->m_dX - a->m_dX;
        const double dy = b->m_dY - a->m_dY;
        x = a->m_dX + t * dx;
        y = a->m_dY + t * dy;
        nx = side ? -dy : dy;
        ny = side ? dx : -dx;
    };
    if (std::fabs(length) < 0.1) {
        write(m_aVertices[0], m_aVertices[1], 0.0);
        return true;
    }
    double sum = 0.0;
    for (INT_PTR i = 1; i < n; ++i) {
        const double edge = m_aVertices[i - 1]->DistanceTo(m_aVertices[i]);
        if (edge <= 0.0) {
            continue;
        }
        sum += edge;
        if (sum >= length) {
            write(m_aVertices[i - 1], m_aVertices[i], 1.0 - (sum - length) / edge);
            return true;
        }
    }
    return false;
}

bool CCompoundCurve::IsNearCorner(double x, double y, double r) const {
    const INT_PTR n = m_aVertices.GetSize();
    if (n < 2) {
        return false;
    }
    for (INT_PTR i = 0; i < n; ++i) {
        if (std::hypot(m_aVertices[i]->m_dX - x, m_aVertices[i]->m_dY - y) < r) {
            return true;
        }
    }
    for (INT_PTR j = 0; j + 1 < n; ++j) {
        const CDot* corner = m_aVertices[j];
        // Before vertex 0 of a closed chain lies the vertex before the closing duplicate.
        const CDot* previous =
            j > 0 ? m_aVertices[j - 1] : (m_bClosed != 0 && n > 2 ? m_aVertices[n - 2] : corner);
        const double d1 = DistanceToLine(x, y, corner, previous);
        const double d2 = DistanceToLine(x, y, corner, m_aVertices[j + 1]);
        if (std::fabs(d1 - d2) < 0.001 && std::fabs(d2 - r) < 0.001 && std::fabs(d1 - r) < 0.001) {
            return true;
        }
    }
    return false;
}

bool CCompoundCurve::IsCounterClockwiseOrOpen() {
    return OrientationPathIsCounterClockwise(this);
}

void CCompoundCurve::BuildAreaPath() {
    m_pathArea = GetIntegerPath();
    m_bAreaValid = 0;
    GetArea();
}

ClipperLib::Path CCompoundCurve::GetIntegerPath() const {
    ClipperLib::Path path;
    const INT_PTR n = m_aVertices.GetSize();
    if (m_bClosed == 0 || n == 0) {
        return path;
    }
    // Every vertex but the closing one, in an array of that size: the path is kept with the curve.
    path.reserve(static_cast<size_t>(n - 1));
    const ChainDots chain(m_aVertices);
    auto add = [&](INT_PTR i) {
        const CDot* dot = chain[i];
        path.emplace_back(static_cast<ClipperLib::cInt>(dot->m_dX * kCurvePathScale),
                          static_cast<ClipperLib::cInt>(dot->m_dY * kCurvePathScale));
    };
    if (m_bCCW != 0) {
        for (INT_PTR i = n - 2; i >= 0; --i) {
            add(i);
        }
    } else {
        for (INT_PTR i = 0; i + 1 < n; ++i) {
            add(i);
        }
    }
    return path;
}

bool CCompoundCurve::DetectCircle() {
    m_bCircle = 0;
    if (m_bClosed == 0) {
        return false;
    }
    const double width = m_box.GetWidth();
    const double height = m_box.GetHeight();
    const double ratio = width / height;
    const double r = width / 2.0;
    if (ratio >= 0.95 && ratio <= 1.05 && WithinRatio(GetLength(), 2.0 * kPi * r, 0.05) &&
        WithinRatio(kPi * r * r, m_dArea, 0.05)) {
        m_bCircle = 1;
        m_dRadius = r;
        return true;
    }
    return false;
}

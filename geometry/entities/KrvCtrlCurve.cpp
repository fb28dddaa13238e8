/*
 * Fits a uniform cubic B-spline through the picked points and lets them be selected, inserted,
 * moved and deleted. ComputeControlPoints solves for the control points and samples the curve;
 * HitTest and FindAxisCrossings evaluate the spline again from those control points. HitTest,
 * MoveSelectedPoint and DeleteSelectedPoint change the picked points but not the control points or
 * samples, so ComputeControlPoints has to run after an edit to bring the curve up to date, as
 * Translate does itself.
 */
#include "geometry/entities/KrvCtrlCurve.h"

#include <algorithm>
#include <cmath>
#include <utility>

IMPLEMENT_DYNAMIC(CKrvCtrlCurve, CObject)

namespace {

// The uniform cubic B-spline weights at t.
void SplineWeights(double t, double w[4]) {
    // The weights add up to 1. At t = 0 they are 1/6, 4/6, 1/6, 0 and at t = 1 they are 0, 1/6,
    // 4/6, 1/6, so one span ends exactly where the next, one control point further on, begins.
    const double t2 = t * t;
    const double t3 = t2 * t;
    w[0] = (1.0 - 3.0 * t + 3.0 * t2 - t3) / 6.0;
    w[1] = (4.0 - 6.0 * t2 + 3.0 * t3) / 6.0;
    w[2] = (1.0 + 3.0 * t + 3.0 * t2 - 3.0 * t3) / 6.0;
    w[3] = t3 / 6.0;
}

double PlanarDistance(const CPoint3D& a, const CPoint3D& b) {
    return std::hypot(a.m_dX - b.m_dX, a.m_dY - b.m_dY);
}

}  // namespace

CKrvCtrlCurve::~CKrvCtrlCurve() {
    m_vecPicked.clear();
    m_vecCurve.clear();
    m_vecControl.clear();
}

CPoint3D CKrvCtrlCurve::EvaluateSpan(int first, double t) const {
    double w[4];
    SplineWeights(t, w);
    double x = 0.0;
    double y = 0.0;
    for (int k = 0; k < 4; ++k) {
        const CPoint3D& c = m_vecControl[static_cast<std::size_t>(first + k)];
        x += w[k] * c.m_dX;
        y += w[k] * c.m_dY;
    }
    return CPoint3D(x, y, 0.0);
}

int CKrvCtrlCurve::SpanSteps(const CPoint3D& a, const CPoint3D& b) {
    // Two steps per unit of the larger coordinate difference, rounded down: (0, 0) to (3, 1.2)
    // gives 6. Points less than half a unit apart in both x and y give 0, which callers must not
    // divide by.
    return static_cast<int>(2.0 * std::max(std::fabs(b.m_dX - a.m_dX), std::fabs(b.m_dY - a.m_dY)));
}

// The control points C0 ... C(n+2) solve one banded system: the inner rows make the spline pass
// through the picked points at the span joints, the two rows at either end fix the end
// conditions. x and y are two right-hand-side columns of one augmented matrix.
void CKrvCtrlCurve::ComputeControlPoints(int /*sampleCount*/) {
    const int n = static_cast<int>(m_vecPicked.size());
    if (n < 2 || n > kMaxPickedPoints) {
        return;
    }
    const int size = n + 3;
    const int columns = size + 2;
    std::vector<std::vector<double>> a(static_cast<std::size_t>(size), std::vector<double>(columns, 0.0));
    auto p = [&](int i) -> const CPoint3D& { return m_vecPicked[static_cast<std::size_t>(i)]; };
    // Data values: the first picked point occurs twice.
    auto data = [&](int i) -> const CPoint3D& { return i == 0 ? p(0) : p(i - 1); };
    auto setRight = [&](int row, double x, double y) {
        a[row][size] = x;
        a[row][size + 1] = y;
    };

    // Rows 0 and n + 2 tie the outermost control points to the end points. Rows 1 and n + 1 are
    // the joint equation (C(i-1) + 4 C(i) + C(i+1)) / 6 = point with that outer control point
    // already substituted, which leaves 4/3 and 8/9 of the end point on the right.
    a[0][0] = -0.5;
    a[0][2] = 1.5;
    setRight(0, p(0).m_dX, p(0).m_dY);
    a[1][1] = 2.0 / 3.0;
    a[1][2] = 2.0 / 3.0;
    setRight(1, data(0).m_dX + p(0).m_dX / 3.0, data(0).m_dY + p(0).m_dY / 3.0);
    for (int j = 2; j <= n; ++j) {
        a[j][j - 1] = 1.0 / 6.0;
        a[j][j] = 2.0 / 3.0;
        a[j][j + 1] = 1.0 / 6.0;
        setRight(j, data(j - 1).m_dX, data(j - 1).m_dY);
    }
    a[n + 1][n] = 2.0 / 9.0;
    a[n + 1][n + 1] = 2.0 / 3.0;
    setRight(n + 1, data(n).m_dX - p(n - 1).m_dX / 9.0, data(n).m_dY - p(n - 1).m_dY / 9.0);
    a[n + 2][n] = -0.5;
    a[n + 2][n + 2] = 1.5;
    setRight(n + 2, p(n - 1).m_dX, p(n - 1).m_dY);

    // Gauss-Jordan elimination; the pivot row is the last row below whose entry beats the
    // diagonal one.
    for (int k = 0; k < size; ++k) {
        int pivot = k;
        const double diagonal = std::fabs(a[k][k]);
        for (int m = k; m < size; ++m) {
            if (std::fabs(a[m][k]) > diagonal) {
                pivot = m;
            }
        }
        if (pivot != k) {
            std::swap(a[pivot], a[k]);
        }
        const double divisor = a[k][k];
        for (int c = k; c < columns; ++c) {
            a[k][c] /= divisor;
        }
        // Rows above the pivot are cleared too, so no back substitution is needed and the last two
        // columns end up holding x and y of the control points.
        for (int row = 0; row < size; ++row) {
            if (row == k) {
                continue;
            }
            const double factor = -a[row][k];
            for (int c = 0; c < columns; ++c) {
                a[row][c] += factor * a[k][c];
            }
        }
    }

    m_vecControl.clear();
    for (int i = 0; i < size; ++i) {
        m_vecControl.emplace_back(a[i][size], a[i][size + 1], 0.0);
    }

    m_vecCurve.clear();
    // Span s - 1 runs from picked point s - 2 to s - 1. Span 0 is left out because the doubled
    // first point makes it start and end at the same place.
    for (int s = 2; s <= n; ++s) {
        const double length = PlanarDistance(p(s - 2), p(s - 1));
        // A distance of 25 gives 12 steps; short spans get 3. Both t = 0 and t = 1 are sampled, so
        // an inner joint appears twice in the list.
        const int steps = std::max(3, static_cast<int>(length / 2.0));
        for (int c = 0; c <= steps; ++c) {
            m_vecCurve.push_back(EvaluateSpan(s - 1, static_cast<double>(c) / steps));
        }
    }
}

int CKrvCtrlCurve::HitTest(double tolerance, bool insert) {
    const int n = static_cast<int>(m_vecPicked.size());
    if (n < 2) {
        return 0;
    }
    for (int i = 0; i < n; ++i) {
        if (PlanarDistance(m_vecPicked[static_cast<std::size_t>(i)], m_ptEdit) < tolerance) {
            m_nSelected = i;
            return 1;
        }
    }
    const int controls = static_cast<int>(m_vecControl.size());
    // Span s reads control points s to s + 3, so the second condition keeps the loop inside the
    // control list when that is shorter than the picked points call for, for instance before the
    // first solve.
    for (int s = 1; s < n && s + 3 < controls; ++s) {
        const int steps =
            SpanSteps(m_vecPicked[static_cast<std::size_t>(s - 1)], m_vecPicked[static_cast<std::size_t>(s)]);
        for (int i = 0; i <= steps; ++i) {
            const double t = steps > 0 ? static_cast<double>(i) / steps : 0.0;
            if (PlanarDistance(EvaluateSpan(s, t), m_ptEdit) <= tolerance) {
                if (insert) {
                    // Span s lies between picked points s - 1 and s, so the new point goes in at
                    // index s.
                    m_vecPicked.insert(m_vecPicked.begin() + s, m_ptEdit);
                    m_nSelected = s;
                    return 1;
                }
                m_nSelected = -1;
                return -1;
            }
        }
    }
    return 0;
}

bool CKrvCtrlCurve::MoveSelectedPoint() {
    const int n = static_cast<int>(m_vecPicked.size());
    if (m_nSelected < 0 || m_nSelected >= n) {
        return false;
    }
    auto moveTo = [&](CPoint3D& point) { point.SetXYZ(m_ptEdit.m_dX, m_ptEdit.m_dY, m_ptEdit.m_dZ); };
    // The two ends move together to stay exactly equal, since CheckClosed compares without a
    // tolerance.
    if (m_bClosed != 0 && (m_nSelected == 0 || m_nSelected == n - 1)) {
        moveTo(m_vecPicked.front());
        moveTo(m_vecPicked.back());
    } else {
        moveTo(m_vecPicked[static_cast<std::size_t>(m_nSelected)]);
    }
    return true;
}

bool CKrvCtrlCurve::DeleteSelectedPoint() {
    const int n = static_cast<int>(m_vecPicked.size());
    if (m_nSelected < 0 || m_nSelected >= n) {
        return false;
    }
    if (m_bClosed == 0 || (m_nSelected != 0 && m_nSelected != n - 1)) {
        m_vecPicked.erase(m_vecPicked.begin() + m_nSelected);
        return true;
    }
    // Both ends are the same point, so both go: A, B, C, A becomes B, C, and CheckClosed then
    // marks the curve open.
    m_vecPicked.pop_back();
    if (!m_vecPicked.empty()) {
        m_vecPicked.erase(m_vecPicked.begin());
    }
    CheckClosed();
    return true;
}

bool CKrvCtrlCurve::CheckClosed() {
    if (m_vecPicked.size() >= 2) {
        const CPoint3D& first = m_vecPicked.front();
        const CPoint3D& last = m_vecPicked.back();
        if (first.m_dX != last.m_dX || first.m_dY != last.m_dY || first.m_dZ != last.m_dZ) {
            m_bClosed = 0;
            return false;
        }
    }
    m_bClosed = 1;
    return true;
}

void CKrvCtrlCurve::Translate(double dx, double dy) {
    for (CPoint3D& point : m_vecPicked) {
        point.Move(dx, dy, 0.0);
    }
    ComputeControlPoints(10);
}

void CKrvCtrlCurve::AppendPointsTo(CKrvCtrlCurve* other) const {
    if (other == nullptr) {
        return;
    }
    other->m_vecCurve.insert(other->m_vecCurve.end(), m_vecCurve.begin(), m_vecCurve.end());
    other->m_vecControl.insert(other->m_vecControl.end(), m_vecControl.begin(), m_vecControl.end());
    other->m_vecPicked.insert(other->m_vecPicked.end(), m_vecPicked.begin(), m_vecPicked.end());
}

std::vector<CPoint3D> CKrvCtrlCurve::FindAxisCrossings(int value, bool vertical) const {
    std::vector<CPoint3D> crossings;
    const int controls = static_cast<int>(m_vecControl.size());
    const int picked = static_cast<int>(m_vecPicked.size());
    for (int s = 2; s <= controls - 3 && s - 1 < picked; ++s) {
        const int steps = SpanSteps(m_vecPicked[static_cast<std::size_t>(s - 2)],
                                    m_vecPicked[static_cast<std::size_t>(s - 1)]);
        for (int i = 0; i <= steps; ++i) {
            CPoint3D point = EvaluateSpan(s - 1, steps > 0 ? static_cast<double>(i) / steps : 0.0);
            const double coordinate = vertical ? point.m_dX : point.m_dY;
            // Takes the first sample within 1.5 of the value, not the nearest, and snaps it: for x
            // = 100 a sample at (98.9, 40) gives (100, 40). A span that comes this near without
            // crossing is reported as well.
            if (std::fabs(coordinate - value) < 1.5) {
                if (vertical) {
                    point.m_dX = value;
                } else {
                    point.m_dY = value;
                }
                crossings.push_back(point);
                break;
            }
        }
    }
    return crossings;
}

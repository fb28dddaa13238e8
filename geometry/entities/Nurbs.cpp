/*
 * Turns a B-spline given by control dots, knots and weights into runs of dots, and derives control
 * points or knots from fit points. BuildPointArray fills m_Points through BuildCurvePoints, and
 * until that has produced dots SampleCurve, and with it Discretize, gives nothing. TestClosed
 * judges closure from m_Points and stores it in m_bClosed. That flag decides which fitting method
 * works: InterpolateControlPoints needs a closed curve, ComputeKnots an open one. The dots in
 * FitDotArray and ControlDotArray belong to the curve, which deletes them on destruction and
 * before loading.
 */
#include "geometry/entities/Nurbs.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "geometry/math/BSpline.h"
#include "geometry/math/MatrixEX.h"

IMPLEMENT_SERIAL(CNurbs, CObject, VERSIONABLE_SCHEMA | 1)

namespace {

constexpr double kTiny = 1e-20;
// Samples closer than this to the last one add nothing.
constexpr double kSameSample = 1e-9;
// Every knot span gets this many parts beyond its width / step, so short spans still bend.
constexpr int kExtraSpanParts = 50;
// Counts above these are no curve's; they only keep a bad step from overflowing the counts.
constexpr double kMaxSpanParts = 1e9;
constexpr double kMaxCurveSamples = 1e8;

// Repeated knots give the basis recursion terms of the form 0 / 0, which by convention count as 0.
double Ratio(double q, double denominator) {
    if (std::fabs(q) <= kTiny || std::fabs(denominator) <= kTiny) {
        return 0.0;
    }
    return q / denominator;
}

// Truncated width / step, 0 for a step that is not positive.
int PartsForWidth(double width, double step) {
    // Written as a negation so that a NaN step is caught too.
    if (!(step > 0.0)) {
        return 0;
    }
    // The clamp comes before the cast because converting a double too large for int is undefined.
    // A width of 1 and a step of 0.3 give 3.
    return static_cast<int>(std::clamp(width / step, 0.0, kMaxSpanParts));
}

// The pointers are borrowed from the array, which keeps the dots; null entries are left out so
// that callers can use each one unchecked.
std::vector<const CDot*> FitPoints(const CDotArray& dots) {
    std::vector<const CDot*> points;
    for (INT_PTR i = 0; i < dots.GetSize(); ++i) {
        if (dots[i] != nullptr) {
            points.push_back(dots[i]);
        }
    }
    return points;
}

void DeleteAndClear(CDotArray& dots) {
    for (INT_PTR i = dots.GetSize() - 1; i >= 0; --i) {
        delete dots[i];
    }
    dots.RemoveAll();
}

void StoreDots(CArchive& ar, const CDotArray& dots) {
    ar << static_cast<int>(dots.GetSize());
    for (INT_PTR i = 0; i < dots.GetSize(); ++i) {
        ar << static_cast<const CObject*>(dots[i]);
    }
}

int LoadCount(CArchive& ar) {
    int count = 0;
    ar >> count;
    // A negative count can only come from a damaged archive, and it ends the load with an
    // exception.
    if (count < 0) {
        AfxThrowArchiveException(CArchiveException::badIndex, ar.ArchiveName());
    }
    return count;
}

void LoadDots(CArchive& ar, CDotArray& dots) {
    const int count = LoadCount(ar);
    for (int i = 0; i < count; ++i) {
        CDot* dot = nullptr;
        // A stored null still has to be read to keep the archive in step, but it is not added, so
        // the array can end up shorter than the count.
        ar >> dot;
        if (dot != nullptr) {
            dots.Add(dot);
        }
    }
}

// Uses the same layout as the dots, a count and then the values. LoadDoubles appends what it
// reads, so its caller empties the array first.
template <class ARRAY>
void StoreDoubles(CArchive& ar, const ARRAY& values) {
    ar << static_cast<int>(values.GetSize());
    for (INT_PTR i = 0; i < values.GetSize(); ++i) {
        ar << values[i];
    }
}

template <class ARRAY>
void LoadDoubles(CArchive& ar, ARRAY& values) {
    const int count = LoadCount(ar);
    for (int i = 0; i < count; ++i) {
        double value = 0.0;
        ar >> value;
        values.Add(value);
    }
}

}  // namespace

CNurbs::CNurbs() {
    m_nType = 5;
    m_nOrientation = 1;
    m_pStartDot = new CDot();
    m_pEndDot = new CDot();
}

// Takes over only the two ends. Without control points CanEvaluate is false, so the curve has no
// samples until its arrays are filled.
CNurbs::CNurbs(CEntity* source) : CNurbs() {
    ASSERT(source != nullptr);
    if (source == nullptr) {
        return;
    }
    if (const CDot* start = source->GetStartDot()) {
        m_pStartDot->CopyFrom(start);
    }
    if (const CDot* end = source->GetEndDot()) {
        m_pEndDot->CopyFrom(end);
    }
}

CNurbs::~CNurbs() {
    DeleteAndClear(FitDotArray);
    DeleteAndClear(ControlDotArray);
    KnotArray.RemoveAll();
    WeightArray.RemoveAll();
}

// Appends to the control points and knots instead of replacing them, so the target's arrays should
// be empty beforehand. The control dots are new copies, and each curve deletes its own.
void CNurbs::CopyFrom(CNurbs* source) {
    ASSERT(source != nullptr);
    if (source == nullptr) {
        return;
    }
    for (INT_PTR i = 0; i < source->ControlDotArray.GetSize(); ++i) {
        ControlDotArray.Add(new CDot(*source->ControlDotArray[i]));
    }
    for (INT_PTR i = 0; i < source->KnotArray.GetSize(); ++i) {
        KnotArray.Add(source->KnotArray[i]);
    }
    m_nOrientation = source->m_nOrientation;
    m_bClosed = source->m_bClosed;
    m_iDegree = source->m_iDegree;
    m_bUsed = source->m_bUsed;
    m_bHidden = source->m_bHidden;
    m_nType = 5;
}

bool CNurbs::CanEvaluate() const {
    const int p = m_iDegree;
    const INT_PTR n = ControlDotArray.GetSize() - 1;
    // A curve of degree p with n + 1 control points uses the knots 0 to n + p + 1: four control
    // points of degree 3 need eight knots.
    if (p < 0 || n < p || KnotArray.GetSize() < n + p + 2) {
        return false;
    }
    for (INT_PTR i = 0; i <= n + p + 1; ++i) {
        // The finite test is needed beside the order test, because comparisons with NaN are false
        // and would let it pass.
        if (!std::isfinite(KnotArray[i]) || (i > 0 && KnotArray[i] < KnotArray[i - 1])) {
            return false;
        }
    }
    // The end of the range must close a span of some width, so every span found has one.
    return KnotArray[n] < KnotArray[n + 1];
}

void CNurbs::BuildCurvePoints(CDotArray* list, double step) {
    ASSERT(list != nullptr);
    // Knots that are not clamped and non-decreasing, or too few control points, have no curve
    // to sample.
    if (list == nullptr || !CanEvaluate()) {
        return;
    }
    const int n = static_cast<int>(ControlDotArray.GetSize()) - 1;
    const int p = m_iDegree;
    // CurvePoint takes plain arrays, so the knots are copied once here and the control points are
    // converted to float with z set to 0. The samples are therefore flat, and the weights play no
    // part in them.
    const std::vector<double> knots(KnotArray.GetData(), KnotArray.GetData() + KnotArray.GetSize());
    const double lastKnot = knots.back();
    std::vector<cv::Point3f> control;
    control.reserve(static_cast<std::size_t>(n + 1));
    for (int i = 0; i <= n; ++i) {
        const CDot* dot = ControlDotArray[i];
        control.emplace_back(static_cast<float>(dot->m_dX), static_cast<float>(dot->m_dY), 0.0f);
    }
    auto pointAt = [&](double u) {
        cv::Point2f c;
        CurvePoint(n, p, knots.data(), control.data(), u, &c);
        return c;
    };

    // Length estimate from 100 chords; the last one ends a little past the last knot.
    double length = 0.0;
    for (double e = 0.0; e <= 1.0; e += 0.01) {
        const cv::Point2f c1 = pointAt(e * lastKnot);
        const cv::Point2f c2 = pointAt((e + 0.01) * lastKnot);
        const float dx = c2.x - c1.x;
        const float dy = c2.y - c1.y;
        length += std::sqrt(dx * dx + dy * dy);
    }

    // Samples about ten times as finely as the step asks, and the loop below thins the result: a
    // length of 50 and a step of 2 give 250 samples and dt = 0.004. A step that isn't positive
    // gives one, leaving just the start and the end of the curve.
    double count = step > 0.0 ? std::trunc(length / step * 10.0) : 1.0;
    // At least one sample keeps dt finite when the length is shorter than a tenth of the step.
    count = std::clamp(count, 1.0, kMaxCurveSamples);
    const double dt = 1.0 / count;
    double accumulated = 0.0;
    const CDot* previous = nullptr;
    for (double h = 0.0; h < 1.0; h += dt) {
        const cv::Point2f c = pointAt(h * lastKnot);
        // The first sample has nothing to be measured against and is kept whatever the step.
        if (previous != nullptr) {
            accumulated += previous->DistanceTo(c.x, c.y, 0.0);
            if (accumulated < step) {
                continue;
            }
            accumulated = 0.0;
        }
        CDot* dot = new CDot(c.x, c.y, 0.0);
        list->Add(dot);
        previous = dot;
    }
    // The loop stops short of h = 1, so the curve's end is added separately, however close the
    // last kept dot is.
    const cv::Point2f end = pointAt(1.0 * lastKnot);
    list->Add(new CDot(end.x, end.y, 0.0));
}

// Evaluates the basis function with the Cox-de Boor recursion, where table[r][k] holds function j
// + r of degree k at u. Indexes that would reach outside the knots give 0.
double CNurbs::BasisFunction(int j, int p, double u) {
    if (p < 0 || j < 0 || j + p + 1 >= KnotArray.GetSize()) {
        return 0.0;
    }
    const auto& U = KnotArray;
    const std::size_t size = static_cast<std::size_t>(p + 1);
    std::vector<std::vector<double>> table(size, std::vector<double>(size, 0.0));
    for (int r = 0; r <= p; ++r) {
        // The span includes both of its knots, so at a simple inner knot two entries are 1 and,
        // from degree 1 up, the values come out doubled. SampleSpans divides by the sum of these
        // same values, which cancels the factor.
        table[r][0] = (U[j + r] <= u && u <= U[j + r + 1]) ? 1.0 : 0.0;
    }
    for (int k = 1; k <= p; ++k) {
        // Each entry needs its own row and the next one from the column before, so the columns
        // shrink: for degree 3 they hold 4, 3, 2 and 1 entries, and the last one left is the
        // result.
        for (int r = 0; r <= p - k; ++r) {
            const int i = j + r;
            const double a = Ratio(u - U[i], U[i + k] - U[i]);
            const double b = Ratio(U[i + k + 1] - u, U[i + k + 1] - U[i + 1]);
            table[r][k] = a * table[r][k - 1] + b * table[r + 1][k - 1];
        }
    }
    return table[0][p];
}

// Evaluates the rational curve span by span in knot order and places exact copies of the first and
// last control points around the samples, because a clamped curve starts and ends there.
void CNurbs::SampleSpans(CDotArray* list, double step, int extraParts) {
    const INT_PTR controlCount = ControlDotArray.GetSize();
    // Filling in ones makes the curve non-rational. This changes the object itself, so the ones
    // are archived from then on.
    if (WeightArray.IsEmpty()) {
        for (INT_PTR i = 0; i < controlCount + 10; ++i) {
            WeightArray.Add(1.0);
        }
    }
    if (controlCount > 1) {
        list->Add(new CDot(*ControlDotArray[0]));
    }
    const int p = m_iDegree;
    // Spans whose basis functions would reach past the control points or the knots are left out;
    // for a clamped curve they are empty anyway.
    const INT_PTR lastSpan = std::min(controlCount - 1, KnotArray.GetSize() - p - 2);
    double accumulated = 0.0;
    for (INT_PTR i = std::max(p, 0); i <= lastSpan; ++i) {
        const double a = KnotArray[i];
        const double b = KnotArray[i + 1];
        // Repeated knots make spans of zero width, which hold no part of the curve. The negated
        // comparison also skips NaN.
        if (!(b > a) || !std::isfinite(a) || !std::isfinite(b)) {
            continue;
        }
        // Here step divides a width in knot units, although below it is compared with distances. A
        // span 0.25 wide with a step of 0.1 gets 2 parts plus extraParts, so 52 when called from
        // SampleCurve.
        const int parts = std::max(1, PartsForWidth(b - a, step) + extraParts);
        const double du = (b - a) / parts;
        for (double u = a; u < b; u += du) {
            double w = 0.0, x = 0.0, y = 0.0, z = 0.0;
            // Within span i only the p + 1 basis functions from i - p to i can be non-zero, so no
            // other control point matters.
            for (INT_PTR j = i - p; j <= i; ++j) {
                const double basis = BasisFunction(static_cast<int>(j), p, u);
                // A missing weight counts as the non-rational 1.
                const double weight = j < WeightArray.GetSize() ? WeightArray[j] : 1.0;
                const CDot* control = ControlDotArray[j];
                w += basis * weight;
                x += basis * weight * control->m_dX;
                y += basis * weight * control->m_dY;
                z += basis * weight * control->m_dZ;
            }
            // The point is the weighted sum divided by w, so where w vanishes there is no point to
            // add.
            if (std::fabs(w) > kTiny) {
                const CDot sample(x / w, y / w, z / w);
                const double f = list->IsEmpty() ? std::numeric_limits<double>::infinity()
                                                 : list->GetAt(list->GetSize() - 1)->DistanceTo(&sample);
                if (f >= kSameSample) {
                    accumulated += f;
                    // The first sample goes in once half a step has accumulated. Subtracting the
                    // whole step, not resetting to 0, carries the excess over, and a further full
                    // step has to accumulate before the next one.
                    if (accumulated > step / 2.0) {
                        accumulated -= step;
                        list->Add(new CDot(sample));
                    }
                }
            }
            if (u + du == u) {
                break;  // the step is lost in the knot's magnitude
            }
        }
    }
    if (controlCount >= 2) {
        list->Add(new CDot(*ControlDotArray[controlCount - 1]));
    }
}

void CNurbs::SampleCurve(CDotArray* list, double step) {
    ASSERT(list != nullptr);
    // m_Points is tested only as a sign that the curve has been built; the samples come from the
    // control points. SampleCurveBySpan has no such condition and cuts the spans by width and step
    // alone.
    if (list == nullptr || m_Points.IsEmpty()) {
        return;
    }
    SampleSpans(list, step, kExtraSpanParts);
}

void CNurbs::SampleCurveBySpan(CDotArray* list, double step) {
    ASSERT(list != nullptr);
    if (list == nullptr) {
        return;
    }
    SampleSpans(list, step, 0);
}

// Closure is judged from the sampled points, so they have to be built first. Two points or fewer
// never count as closed.
int CNurbs::TestClosed() {
    const INT_PTR count = m_Points.GetSize();
    m_bClosed = (count > 2 && CDot::IsNear(m_Points[0], m_Points[count - 1])) ? 1 : 0;
    return m_bClosed;
}

// Finds the control points of a closed cubic through the fit points by solving one linear equation
// for each point. Every failure returns 0 before ControlDotArray is touched; success appends to it
// without clearing. It sets no knots.
int CNurbs::InterpolateControlPoints() {
    if (m_bClosed == 0) {
        return 0;
    }
    std::vector<const CDot*> fit = FitPoints(FitDotArray);
    // A closed fit polygon may repeat its first point at the end.
    if (fit.size() >= 2 && CDot::IsEqual(fit.front(), fit.back())) {
        fit.pop_back();
    }
    const int m = static_cast<int>(fit.size());
    if (m < 3) {
        return 0;
    }
    // Knot differences: the chord lengths of the closed fit polygon.
    std::vector<double> delta(static_cast<std::size_t>(m));
    for (int i = 0; i < m; ++i) {
        delta[i] = fit[i]->DistanceTo(fit[(i + 1) % m]);
        // Two neighbouring fit points that coincide would give a zero knot difference, so the fit
        // is refused.
        if (delta[i] < kTiny) {
            return 0;
        }
    }
    // Wraps the index both ways. The remainder of a negative number is negative in C++, hence the
    // added m: with m = 5, k = -2 gives -2 + 5 = 3.
    auto d = [&](int k) { return delta[static_cast<std::size_t>(((k % m) + m) % m)]; };

    // At the knot of fit point i only three cubic basis functions are non-zero; multiplied by
    // the two knot differences around the point their values are the three diagonals.
    CMatrixEX::Matrix matrix;
    matrix.SetSize(m);
    CArray<double> rhsX, rhsY, rhsZ;
    rhsX.SetSize(m);
    rhsY.SetSize(m);
    rhsZ.SetSize(m);
    for (int i = 0; i < m; ++i) {
        matrix[i].SetSize(m);
    }
    for (int i = 0; i < m; ++i) {
        const double before = d(i - 2) + d(i - 1) + d(i);
        const double after = d(i - 1) + d(i) + d(i + 1);
        // With all chords equal to 1, before and after are 3, so the row is 1/3, 4/3, 1/3 with a
        // scale of 2: the familiar 1/6, 4/6, 1/6 of a uniform cubic.
        const double alpha = d(i) * d(i) / before;
        const double beta = d(i) * (d(i - 2) + d(i - 1)) / before + d(i - 1) * (d(i) + d(i + 1)) / after;
        const double gamma = d(i - 1) * d(i - 1) / after;
        // The additions rely on SetSize having zeroed the new elements. The column indexes wrap,
        // so the first and last rows also fill the matrix corners.
        matrix[i][(i + m - 1) % m] += alpha;
        matrix[i][i] += beta;
        matrix[i][(i + 1) % m] += gamma;
        const double scale = d(i - 1) + d(i);
        rhsX[i] = scale * fit[i]->m_dX;
        rhsY[i] = scale * fit[i]->m_dY;
        rhsZ[i] = scale * fit[i]->m_dZ;
    }
    // The inversion works in place, so from here on matrix holds the inverse and one product for
    // each coordinate gives the solution.
    if (CMatrixEX::Inverse(matrix, m) == 0) {
        return 0;
    }
    CArray<double> x, y, z;
    CMatrixEX::MultiplyVector(matrix, rhsX, m, m, x);
    CMatrixEX::MultiplyVector(matrix, rhsY, m, m, y);
    CMatrixEX::MultiplyVector(matrix, rhsZ, m, m, z);
    // Wrapped around: the last point first, then all, then the first two again, so that a
    // periodic knot vector evaluates the whole closed curve.
    for (int k = 0; k < m + 3; ++k) {
        // For m = 4 the indexes run 3, 0, 1, 2, 3, 0, 1.
        const int i = (k + m - 1) % m;
        ControlDotArray.Add(new CDot(x[i], y[i], z[i]));
    }
    return 1;
}

// Spaces the inner knots by chord length between clamped ends. Four fit points 3, 4 and 5 apart
// with degree 3 give four zeros, 3/12 = 0.25, 7/12 = 0.583 and four ones. Those ten knots suit six
// control points, two more than the fit points.
int CNurbs::ComputeKnots() {
    if (m_bClosed != 0 || m_iDegree < 0) {
        return 0;
    }
    const std::vector<const CDot*> fit = FitPoints(FitDotArray);
    if (fit.size() < 2) {
        return 0;
    }
    double total = 0.0;
    for (std::size_t i = 0; i + 1 < fit.size(); ++i) {
        total += fit[i]->DistanceTo(fit[i + 1]);
    }
    if (total < kTiny) {
        return 0;
    }
    // The old knots go only after all checks have passed, so a call that returns 0 leaves them as
    // they were.
    KnotArray.RemoveAll();
    for (int i = 0; i <= m_iDegree; ++i) {
        KnotArray.Add(0.0);
    }
    double running = 0.0;
    // Stops two short of the end because the last fit point's knot is 1, which the clamped end
    // supplies.
    for (std::size_t i = 0; i + 2 < fit.size(); ++i) {
        running += fit[i]->DistanceTo(fit[i + 1]);
        KnotArray.Add(running / total);
    }
    for (int i = 0; i <= m_iDegree; ++i) {
        KnotArray.Add(1.0);
    }
    return 1;
}

void CNurbs::Serialize(CArchive& ar) {
    CEntity::Serialize(ar);
    if (ar.IsStoring()) {
        StoreDots(ar, FitDotArray);
        StoreDots(ar, ControlDotArray);
        StoreDoubles(ar, KnotArray);
        StoreDoubles(ar, WeightArray);
        return;
    }
    // The loaders append, so the arrays are emptied first. They must then be read in the order in
    // which they were stored.
    DeleteAndClear(FitDotArray);
    DeleteAndClear(ControlDotArray);
    KnotArray.RemoveAll();
    WeightArray.RemoveAll();
    LoadDots(ar, FitDotArray);
    LoadDots(ar, ControlDotArray);
    LoadDoubles(ar, KnotArray);
    LoadDoubles(ar, WeightArray);
}

CDot* CNurbs::GetStartDot() {
    if (m_Points.IsEmpty()) {
        return CEntity::GetStartDot();
    }
    if (m_pStartDot == nullptr) {
        m_pStartDot = new CDot(*m_Points[0]);
    } else {
        // An existing dot is overwritten, not replaced, so a pointer handed out earlier stays
        // valid and sees the new position.
        m_pStartDot->CopyFrom(m_Points[0]);
    }
    return m_pStartDot;
}

CDot* CNurbs::GetEndDot() {
    if (m_Points.IsEmpty()) {
        return CEntity::GetEndDot();
    }
    const CDot* last = m_Points[m_Points.GetSize() - 1];
    if (m_pEndDot == nullptr) {
        m_pEndDot = new CDot(*last);
    } else {
        m_pEndDot->CopyFrom(last);
    }
    return m_pEndDot;
}

// Samples into a local list and hands the dots to the chain in travel order, backwards when
// m_nOrientation is 0. With a chain that already has dots, the first dot of the run is dropped, as
// the chain is taken to end there; unlike CLine, this neither checks for a touching end nor turns
// the chain round.
void CNurbs::Discretize(double step, CDotArray* chain) {
    ASSERT(chain != nullptr);
    if (chain == nullptr) {
        return;
    }
    CDotArray local;
    SampleCurve(&local, step);
    const INT_PTR count = local.GetSize();
    if (count < 2) {
        DeleteDots(local);
        return;
    }
    CDot* first = local[0];
    CDot* last = local[count - 1];
    if (TestClosed() != 0) {
        last->CopyFrom(first);  // the run ends exactly where it starts
    }
    if (m_nOrientation != 0) {
        if (chain->IsEmpty()) {
            chain->Add(first);
        } else {
            // This dot doesn't go into the chain, so it has to be deleted here.
            delete first;
        }
        for (INT_PTR i = 1; i < count; ++i) {
            chain->Add(local[i]);
        }
    } else {
        if (chain->IsEmpty()) {
            chain->Add(last);
        } else {
            delete last;
        }
        for (INT_PTR i = count - 2; i >= 0; --i) {
            chain->Add(local[i]);
        }
    }
    // Only the pointers are dropped; the dots now belong to the chain.
    local.RemoveAll();
}

void CNurbs::BuildPointArray() {
    if (!m_Points.IsEmpty()) {
        return;
    }
    BuildCurvePoints(&m_Points, 1.0);
    UpdateExtents();
}

void CNurbs::Draw(int renderMode) {
    if (m_bHidden != 0) {
        return;
    }
    CEntity::Draw(renderMode);
    DrawPointStrip(renderMode);
}

void CNurbs::Move(double dx, double dy, double dz) {
    for (INT_PTR i = 0; i < ControlDotArray.GetSize(); ++i) {
        ControlDotArray[i]->Move(dx, dy, dz);
    }
    // Shifting the sampled points along with the control points keeps the two in step without
    // sampling again.
    MoveBoxAndPoints(dx, dy, dz);
}

void CNurbs::Scale(CDot* centre, double factor) {
    ASSERT(centre != nullptr);
    if (centre == nullptr) {
        return;
    }
    for (INT_PTR i = 0; i < FitDotArray.GetSize(); ++i) {
        FitDotArray[i]->ScaleAbout(centre, factor);
    }
    // Scaling the control points scales the whole curve, so the knots and weights need no change.
    for (INT_PTR i = 0; i < ControlDotArray.GetSize(); ++i) {
        ControlDotArray[i]->ScaleAbout(centre, factor);
    }
    if (m_pStartDot != nullptr) {
        m_pStartDot->ScaleAbout(centre, factor);
    }
    if (m_pEndDot != nullptr) {
        m_pEndDot->ScaleAbout(centre, factor);
    }
    BuildPointArray();
}

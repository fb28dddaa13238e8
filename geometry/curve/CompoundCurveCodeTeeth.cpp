// Code teeth: a row of small teeth cut into the outline from a picked point, tallying a number
// (tens rectangular, a five with a rounded tip, ones triangular, an optional half mark). The
// teeth are computed without touching the curve, then spliced into the chain as one undoable
// edit of the document.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "geometry/curve/CompoundCurve.h"
#include "geometry/entities/Bezier.h"
#include "geometry/math/Vector2D.h"
#include "geometry/settings/CurveSettings.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kFilletMinTurn = 0.13962634015954636;  // 8 degrees
constexpr double kFilletMaxTurn = 3.0543261909900763;   // 175 degrees
constexpr int kCapSamples = 10;                         // the cap's samples, both ends included
// A fillet never takes more samples than this, whatever the large-angle setting says.
constexpr int kMostFilletSamples = 1000;

enum ToothShape { kTen, kFive, kOne, kHalf };

double Planar(const CDot& a, const CDot& b) {
    return std::hypot(a.m_dX - b.m_dX, a.m_dY - b.m_dY);
}

CDot* NewDot(double x, double y) {
    return new CDot(x, y, 0.0);
}

// The cubic Bezier from a to b with the handles ha and hb, sampled at count evenly spaced
// parameters, ends included.
std::vector<CPoint3D> BezierSamples(const CPoint3D& a, const CPoint3D& ha, const CPoint3D& hb,
                                    const CPoint3D& b, int count) {
    CBezier bezier;
    bezier.m_ptAnchor[0] = a;
    bezier.m_ptHandle[0] = ha;
    bezier.m_ptHandle[1] = hb;
    bezier.m_ptAnchor[1] = b;
    std::vector<CPoint3D> samples;
    for (int i = 0; i < count; ++i) {
        const CPoint3D p = bezier.PointAt(static_cast<float>(i) / static_cast<float>(count - 1));
        samples.emplace_back(p.m_dX, p.m_dY, 0.0);
    }
    return samples;
}

}  // namespace

void CCompoundCurve::DiscardPendingTeeth() {
    if (!m_pRare) {
        return;
    }
    for (std::vector<CDot*>& outline : m_pRare->m_vecWorkB) {
        for (CDot* dot : outline) {
            delete dot;
        }
    }
    m_pRare->m_vecWorkB.clear();
    m_pRare->m_avecWork2[0].clear();
    m_pRare->m_avecWork2[1].clear();
}

bool CCompoundCurve::GetPointAtDistance(const CodeTeethPick& pick, double distance, CDot& point,
                                        double& normalDegrees, int& segmentIndex) const {
    const int n = static_cast<int>(m_aVertices.GetSize());
    const int k = pick.segmentIndex;
    if (n < 2 || k < 0 || k >= n) {
        return false;
    }
    auto vertex = [this](int i) -> const CDot& { return *m_aVertices[i]; };
    double dx = 0.0;
    double dy = 0.0;
    auto direction = [&](int i) {
        const int from = i == 0 ? 0 : i - 1;
        const int to = i == 0 ? 1 : i;
        dx = vertex(to).m_dX - vertex(from).m_dX;
        dy = vertex(to).m_dY - vertex(from).m_dY;
    };
    bool found = false;
    if (distance == 0.0) {
        direction(k);
        point.SetXYZ(pick.point.m_dX, pick.point.m_dY, 0.0);
        segmentIndex = k;
        found = true;
    } else {
        double sum = 0.0;
        for (int i = k; i < n && !found; ++i) {
            const double piece = i == k ? Planar(vertex(k), pick.point) : Planar(vertex(i), vertex(i - 1));
            sum += piece;
            if (sum >= distance) {
                direction(i);
                const CDot& from = i == k ? pick.point : vertex(i - 1);
                const double rest = distance - (sum - piece);
                const double l = std::hypot(dx, dy);
                const double t = l > 0.0 ? rest / l : 0.0;
                point.SetXYZ(from.m_dX + t * dx, from.m_dY + t * dy, 0.0);
                segmentIndex = i;
                found = true;
            }
        }
    }
    if (!found) {
        return false;  // the row does not wrap round a closed curve
    }
    const CodeTeethPara defaults;
    if (!(m_pRare ? m_pRare->m_codeTeeth : defaults).dir) {
        dx = -dx;
        dy = -dy;
    }
    normalDegrees = CVector2D(-dy, dx).GetAngle2X();
    return true;
}

bool CCompoundCurve::FindVertexBefore(int index, const CDot& base, double radius, int& found) const {
    const int n = static_cast<int>(m_aVertices.GetSize());
    for (int i = std::min(index, n) - 1; i >= 0; --i) {
        if (Planar(*m_aVertices[i], base) > radius) {
            found = i;
            return true;
        }
    }
    if (m_bClosed != 0) {
        // V[n - 1] repeats V[0]: go on from the vertex before it, not into the tooth's own range.
        for (int i = n - 2; i >= std::max(index, 0); --i) {
            if (Planar(*m_aVertices[i], base) > radius) {
                found = i;
                return true;
            }
        }
    }
    return false;
}

bool CCompoundCurve::FindVertexAfter(int index, const CDot& base, double radius, int& found) const {
    const int n = static_cast<int>(m_aVertices.GetSize());
    for (int i = std::max(index, 0); i < n; ++i) {
        if (Planar(*m_aVertices[i], base) > radius) {
            found = i;
            return true;
        }
    }
    return false;
}

void CCompoundCurve::RoundListCorners(double radius, std::vector<CDot*>& list) const {
    const std::size_t n = list.size();
    if (n <= 2) {
        return;
    }
    if (radius == 0.0) {
        radius = 1.0;
    }
    // One sample per half of the large angle of turn, plus two.
    const double largeAngle = ReadCurveSettings().m_dLargeAngle;
    std::vector<CDot*> out;
    for (std::size_t i = 0; i + 2 < n; ++i) {
        const CDot* a = list[i];
        const CDot* b = list[i + 1];
        const CDot* c = list[i + 2];
        const double d1 = Planar(*b, *a);
        const double d2 = Planar(*c, *b);
        const double theta = std::fabs(TurnAngle(a, b, c));
        if (!(radius < d1 && radius < d2 && theta >= kFilletMinTurn && theta <= kFilletMaxTurn)) {
            out.push_back(NewDot(b->m_dX, b->m_dY));
            continue;
        }
        const double ux = (b->m_dX - a->m_dX) / d1;
        const double uy = (b->m_dY - a->m_dY) / d1;
        const double wx = (b->m_dX - c->m_dX) / d2;
        const double wy = (b->m_dY - c->m_dY) / d2;
        const double e1 = std::min(radius, d1 / 2.0);
        const double e2 = std::min(radius, d2 / 2.0);
        const CPoint3D q1(b->m_dX - e1 * ux, b->m_dY - e1 * uy, 0.0);
        const CPoint3D q2(b->m_dX - e2 * wx, b->m_dY - e2 * wy, 0.0);
        const CPoint3D h1(q1.m_dX + e2 / 2.0 * ux, q1.m_dY + e2 / 2.0 * uy, 0.0);
        const CPoint3D h2(q2.m_dX + e2 / 2.0 * wx, q2.m_dY + e2 / 2.0 * wy, 0.0);
        int count = 2;
        if (largeAngle > 0.0) {
            const double wanted = 360.0 * theta / (kPi * largeAngle) + 2.0;
            count = static_cast<int>(std::clamp(wanted, 2.0, static_cast<double>(kMostFilletSamples)));
        }
        for (const CPoint3D& p : BezierSamples(q1, h1, h2, q2, count)) {
            out.push_back(NewDot(p.m_dX, p.m_dY));
        }
    }
    for (CDot* dot : list) {
        delete dot;
    }
    list = std::move(out);
}

bool CCompoundCurve::AddTooth(const CodeTeethPick& pick, int index, int shape) {
    const CodeTeethPara& para = CodeTeeth();
    const double w = para.teeth_width;
    const double h = para.teeth_height;
    const double g = para.teeth_gap;
    const double s = index * (w + g);
    CDot p1;
    CDot p2;
    double a1 = 0.0;
    double a2 = 0.0;
    int k1 = 0;
    int k2 = 0;
    if (!GetPointAtDistance(pick, s, p1, a1, k1) || !GetPointAtDistance(pick, s + w, p2, a2, k2)) {
        return false;
    }
    // The mean of the two normals, taken the short way round.
    double difference = std::fmod(a2 - a1, 360.0);
    if (difference > 180.0) {
        difference -= 360.0;
    } else if (difference < -180.0) {
        difference += 360.0;
    }
    CVector2D v;
    v.GetVecFromAngle(a1 + difference / 2.0);
    const CPoint3D o1(p1.m_dX + h * v.m_dX, p1.m_dY + h * v.m_dY, 0.0);
    const CPoint3D o2(p2.m_dX + h * v.m_dX, p2.m_dY + h * v.m_dY, 0.0);

    std::vector<CDot*> outline;
    outline.push_back(NewDot(p1.m_dX, p1.m_dY));
    if (shape == kOne) {
        outline.push_back(NewDot((o1.m_dX + o2.m_dX) / 2.0, (o1.m_dY + o2.m_dY) / 2.0));
    } else {
        outline.push_back(NewDot(o1.m_dX, o1.m_dY));
        if (shape == kFive || shape == kHalf) {
            const CPoint3D h1(o1.m_dX + w / 2.0 * v.m_dX, o1.m_dY + w / 2.0 * v.m_dY, 0.0);
            const CPoint3D h2(o2.m_dX + w / 2.0 * v.m_dX, o2.m_dY + w / 2.0 * v.m_dY, 0.0);
            const std::vector<CPoint3D> cap = BezierSamples(o1, h1, h2, o2, kCapSamples);
            for (std::size_t i = 1; i + 1 < cap.size(); ++i) {
                outline.push_back(NewDot(cap[i].m_dX, cap[i].m_dY));
            }
        }
        outline.push_back(NewDot(o2.m_dX, o2.m_dY));
    }
    outline.push_back(NewDot(p2.m_dX, p2.m_dY));

    if (para.round) {
        const double r0 = para.rould_r;
        int found = 0;
        if (FindVertexBefore(k1, p1, r0, found)) {
            k1 = found + 1;
            outline.insert(outline.begin(), NewDot(m_aVertices[found]->m_dX, m_aVertices[found]->m_dY));
        } else {
            outline.insert(outline.begin(), NewDot(p1.m_dX, p1.m_dY));
        }
        if (FindVertexAfter(k2, p2, r0, found)) {
            k2 = found;
            outline.push_back(NewDot(m_aVertices[found]->m_dX, m_aVertices[found]->m_dY));
        } else {
            outline.push_back(NewDot(p2.m_dX, p2.m_dY));
        }
        // The spacing caps the radius (integer halves, as the spacing is whole millimetres).
        const int spacing = shape == kHalf ? para.teeth_gap_half : para.teeth_gap;
        RoundListCorners(std::min(r0, static_cast<double>(spacing / 2)), outline);
    }
    PendingTeeth().push_back(std::move(outline));
    PendingTeethRuns()[0].push_back(k1);
    PendingTeethRuns()[1].push_back(k2);
    return true;
}

bool CCompoundCurve::AddTooth10(const CodeTeethPick& pick, int index) {
    return AddTooth(pick, index, kTen);
}

bool CCompoundCurve::AddTooth5(const CodeTeethPick& pick, int index) {
    return AddTooth(pick, index, kFive);
}

bool CCompoundCurve::AddTooth1(const CodeTeethPick& pick, int index) {
    return AddTooth(pick, index, kOne);
}

bool CCompoundCurve::AddToothHalf(const CodeTeethPick& pick, int index) {
    return AddTooth(pick, index, kHalf);
}

void CCompoundCurve::AddCodeTeeth(const CodeTeethPick& pick) {
    DiscardPendingTeeth();
    if (m_pDoc == nullptr) {
        return;  // an edit that cannot be recorded is not made
    }
    const int number = CodeTeeth().codeNum;
    const int tens = number / 10;
    const int fives = (number % 10) / 5;
    const int ones = number % 5;
    int index = 0;
    bool fits = true;
    for (int t = 0; t < tens && fits; ++t) {
        fits = AddTooth10(pick, index++);
    }
    for (int t = 0; t < fives && fits; ++t) {
        fits = AddTooth5(pick, index++);
    }
    for (int t = 0; t < ones && fits; ++t) {
        fits = AddTooth1(pick, index++);
    }
    if (fits && CodeTeeth().half) {
        fits = AddToothHalf(pick, index);
    }
    if (!fits) {
        DiscardPendingTeeth();  // a row that does not fit is not cut at all
        return;
    }
    m_bReady = 0;
    std::vector<int>& starts = PendingTeethRuns()[0];
    std::vector<int>& ends = PendingTeethRuns()[1];
    const int n = static_cast<int>(m_aVertices.GetSize());
    if (!starts.empty() && ends[0] < starts[0] && starts[0] >= 1 && starts[0] <= n) {
        // The first tooth starts before the closing vertex: the ring is turned to begin at the
        // vertex before that tooth, so every tooth replaces one run of consecutive vertices.
        const int s0 = starts[0];
        const int m = s0 - 1;
        CDotArray turned;
        for (int i = m; i < n; ++i) {
            turned.Add(m_aVertices[i]);
        }
        for (int i = 1; i < m; ++i) {
            turned.Add(m_aVertices[i]);
        }
        if (m != 0) {
            turned.Add(new CDot(m_aVertices[m]->m_dX, m_aVertices[m]->m_dY, 0.0));
            delete m_aVertices[0];
        }
        m_aVertices.RemoveAll();
        m_aVertices.Append(turned);
        for (std::size_t t = 0; t < starts.size(); ++t) {
            starts[t] += n - s0;
            ends[t] += n - s0;
        }
        starts[0] = 1;
    }
    // A rounded tooth's backward search may reach into the run of the tooth before it; the
    // tooth then starts where that run ends, so the runs follow each other as the edit needs.
    for (std::size_t t = 1; t < starts.size(); ++t) {
        starts[t] = std::max(starts[t], ends[t - 1]);
        ends[t] = std::max(ends[t], starts[t]);
    }
    m_pDoc->RecordReplaceRuns(this, std::move(starts), std::move(ends), std::move(PendingTeeth()));
    PendingTeeth().clear();
    PendingTeethRuns()[0].clear();
    PendingTeethRuns()[1].clear();
    ChainChanged();
    m_bReady = 1;
}

// Machine points checked on many random tool paths from a fixed seed, and on bad input: the rules
// that every record list must keep whatever the curve looks like.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <vector>

#include "geometry/curve/BladePoints.h"
#include "tests/geometry/MachinePointsTestSupport.h"

namespace {

using machine_points_test::Codes;
using machine_points_test::LoadBlocks;
using machine_points_test::MachinePointsTest;
using machine_points_test::Points;

// RandomPath keeps its clamped vertices a blade's reach away from these limits, and Check lets no
// record pass them.
constexpr double kTableX = 2500.0;
constexpr double kTableY = 1600.0;
constexpr double kDeg = std::numbers::pi / 180.0;

// One random set-up for head 0: the angle limit for sharp corners in degrees, the blade's offset
// in x and y, and the two compensations in mm.
struct Trial {
    double largeAngle, ex, ey, up, down;
    bool doubleBlade;
    bool closed;
};

// Upper bound for the distance between a record and its vertex. The offset turns with the blade,
// so its full length can point anywhere, and the larger compensation is added to it. With ex = ey
// = 2 and up = 3 this is 2.83 + 3 = 5.83 mm.
double Reach(const Trial& s) {
    return std::hypot(s.ex, s.ey) + std::max(s.up, s.down);
}

// Long edges, 1 mm chords of arcs of radius 5 to 500, near-duplicate points and hairpins, every
// vertex inside the table shrunk by the blade's reach.
Points RandomPath(std::mt19937& rng, const Trial& setup) {
    const double margin = Reach(setup);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // Clamping bends or shortens a step instead of rejecting it, so a path pushed against the
    // limit also yields very short or zero-length edges.
    const auto clampX = [&](double x) { return std::clamp(x, margin, kTableX - margin); };
    const auto clampY = [&](double y) { return std::clamp(y, margin, kTableY - margin); };
    Points path{{clampX(kTableX * unit(rng)), clampY(kTableY * unit(rng))}};
    double direction = 360.0 * unit(rng);
    // Reads `direction` by reference, in degrees, so a case changes the heading first and then
    // steps. The angle is never wrapped, which sine and cosine do not mind.
    const auto step = [&](double length) {
        path.emplace_back(clampX(path.back().first + length * std::cos(direction * kDeg)),
                          clampY(path.back().second + length * std::sin(direction * kDeg)));
    };
    const int pieces = 2 + static_cast<int>(5 * unit(rng));
    for (int p = 0; p < pieces; ++p) {
        switch (static_cast<int>(4 * unit(rng))) {
            case 0:  // long edge after a corner
                direction += 360.0 * unit(rng);
                step(20.0 + 380.0 * unit(rng));
                break;
            case 1: {  // flattened arc
                const double radius = 5.0 + 495.0 * unit(rng);
                // Turn between 1 mm chords of this radius: 11.5 degrees at radius 5, 0.11 degrees
                // at 500. The minimum keeps the argument of asin within its range.
                const double turn = 2.0 * std::asin(std::min(1.0, 0.5 / radius)) / kDeg;
                const double sign = unit(rng) < 0.5 ? -1.0 : 1.0;
                // At least 10 chords. Half a turn caps the random part on tight arcs, 15 more
                // chords at radius 5, and 140 caps it on wide ones.
                const int chords = 10 + static_cast<int>(std::min(140.0, 180.0 / turn) * unit(rng));
                for (int i = 0; i < chords; ++i) {
                    direction += sign * turn;
                    step(1.0);
                }
                break;
            }
            case 2:  // near-duplicate
                // At most 0.0004 mm from the point before, which is close enough that the build
                // should merge the two.
                path.emplace_back(path.back().first + 0.0004 * unit(rng), path.back().second);
                break;
            default:  // hairpin
                step(30.0);
                // Back within one degree of the way it came. The return leg is 1 mm shorter, so it
                // does not land on the vertex it left from.
                direction += 180.0 + 2.0 * (unit(rng) - 0.5);
                step(29.0);
                break;
        }
    }
    if (setup.closed) {
        path.push_back(path.front());
    }
    return path;
}

// The working chain the build makes: near-duplicates merged, simplified (no rounding here).
std::vector<CDot> WorkingChain(const Points& path) {
    CDotArray chain;
    for (std::size_t i = 0; i < path.size(); ++i) {
        auto* dot = new CDot(path[i].first, path[i].second, 0.0);
        chain.Add(dot);
    }
    CDotArray kept;
    kept.Add(chain[0]);
    for (INT_PTR i = 1; i < chain.GetSize(); ++i) {
        // Compared with the point before it, not with the last one kept. A row of tiny steps
        // therefore merges completely, even if together they cover a longer way.
        if (!chain[i]->IsNear(chain[i - 1])) {
            kept.Add(new CDot(*chain[i]));
        }
    }
    // Until here the first entry is the dot owned by `chain`. It is replaced by a copy before
    // `chain` is deleted; otherwise `kept` would hold a dangling pointer and delete it a second
    // time.
    kept[0] = new CDot(*chain[0]);
    DeleteDots(chain);
    // These arguments have to match the build's own simplification. With another set of vertices
    // the distances that Check looks up would not be found.
    CCompoundCurve::SimplifyDots(kept, 6, 1, 0.005, 0.0);
    std::vector<CDot> out;
    for (INT_PTR i = 0; i < kept.GetSize(); ++i) {
        out.push_back(*kept[i]);
    }
    DeleteDots(kept);
    return out;
}

// A record copied by value, so it outlives a rebuild of the curve. Equality compares the doubles
// exactly, which suits the repeat test: the same input has to give the same bits, not merely close
// values.
struct Snapshot {
    int code;
    double x, y, x2, y2, angle, distance, factor;
    bool operator==(const Snapshot&) const = default;
};

std::vector<Snapshot> Snap(const CCompoundCurve& curve) {
    std::vector<Snapshot> out;
    for (INT_PTR i = 0; i < curve.m_aCuttingPoints.GetSize(); ++i) {
        const CuttingPointStruct* p = curve.m_aCuttingPoints[i];
        out.push_back({p->nType, p->pDot->m_dX, p->pDot->m_dY, p->pDot->GetX2(), p->pDot->GetY2(), p->dAngle,
                       p->dDistance, p->dSpeedFactor});
    }
    return out;
}

// Three points on a line have no circle through them, and a failed radius is read as that. Points
// that coincide have to be ruled out by the caller first.
bool Collinear(const CDot& a, const CDot& b, const CDot& c) {
    double r = 0.0;
    return !a.CircumRadius(&b, &c, r);
}

class MachinePointPropertyTest : public MachinePointsTest {
protected:
    // Writes every value a trial can change, so nothing carries over from the trial before. The
    // speed values are fixed so that curved stretches really are slowed down and the factor rules
    // have something to check: `bands` holds three radii followed by three speeds.
    void Apply(const Trial& s) {
        SetTool(0, 0, s.largeAngle);
        points.m_deccentricDis_XX[0] = s.ex;
        points.m_deccentricDis_YX[0] = s.ey;
        points.m_dCutterUpCompensation[0] = s.up;
        points.m_dCutterDownCompensation[0] = s.down;
        points.m_bDoubleBlade[0] = s.doubleBlade ? 1 : 0;
        points.m_dCuttingSpeedX[0] = 100.0;
        points.m_dArcSpeed[0] = 1.0;
        bands = {100.0, 50.0, 20.0, 80.0, 50.0, 30.0};
        settings.m_dMaxLen4DecArc = 500.0;
        settings.m_dRefR4DecArc = 5.0;
        settings.m_dMinAcc4DecArc = 20.0;
    }
};

// Checks one built curve against the rules; returns the first broken one, empty when all hold.
std::string Check(const CCompoundCurve& curve, const std::vector<CDot>& chain, const Trial& s) {
    std::ostringstream fault;
    const std::vector<Snapshot> records = Snap(curve);
    const int n = static_cast<int>(chain.size());
    const double reach = Reach(s);
    const bool moves = s.ex != 0.0 || s.ey != 0.0 || s.up != 0.0 || s.down != 0.0;
    // Done first because every comparison with a NaN is false, and the limits below would let such
    // a record pass.
    for (const Snapshot& r : records) {
        if (std::isnan(r.x) || std::isnan(r.y) || std::isnan(r.angle) || std::isnan(r.distance)) {
            return "a NaN";
        }
    }
    if (n < 2) {
        return records.empty() ? "" : "records from a chain of one vertex";
    }
    if (records.empty() || records.front().code != 1 || records.back().code != 2) {
        return "no start first or no end last";
    }
    std::vector<double> along(n, 0.0);
    // Finds the vertex of a record by its distance along the chain. The keys are exact doubles, so
    // the build has to reach its distances by the same additions in the same order.
    std::map<double, int> vertexAt;
    vertexAt[0.0] = 0;
    for (int j = 1; j < n; ++j) {
        along[j] = along[j - 1] + chain[j - 1].DistanceTo(&chain[j]);
        vertexAt[along[j]] = j;
    }
    const CCompoundCurve::BladePathState state(s.ex, s.ey, s.up, s.down, s.largeAngle, s.doubleBlade);
    // Needs a neighbour on both sides, so it may be called only for vertices 1 to n - 2. Sharpness
    // depends on the length of the arriving edge as well as on the turn.
    const auto sharpAt = [&](int j) {
        const double in = blade_points::Direction(&chain[j - 1], &chain[j]);
        const double out = blade_points::Direction(&chain[j], &chain[j + 1]);
        return blade_points::IsSharp(state, chain[j - 1].DistanceTo(&chain[j]), blade_points::Turn(in, out));
    };
    int starts = 0;
    int ends = 0;
    std::vector<bool> liftAt(n, false);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Snapshot& r = records[i];
        if (r.code < 1 || r.code > 9) {
            return "code out of range";
        }
        starts += r.code == 1;
        ends += r.code == 2;
        // Equal distances are allowed, since a lift and its plunge stand at the same vertex.
        if (i > 0 && r.distance < records[i - 1].distance) {
            return "distance decreases";
        }
        const auto found = vertexAt.find(r.distance);
        if (found == vertexAt.end()) {
            fault << "record " << i << " at a distance of no vertex";
            return fault.str();
        }
        const int j = found->second;
        const double off = std::hypot(r.x - chain[j].m_dX, r.y - chain[j].m_dY);
        if (off > reach + 1e-9) {
            fault << "record " << i << " " << off << " mm from its vertex";
            return fault.str();
        }
        if (r.x < -1e-9 || r.y < -1e-9 || r.x > kTableX + 1e-9 || r.y > kTableY + 1e-9) {
            return "outside the table";
        }
        // Exact comparison: with nothing to move the blade, a record has to carry the vertex's own
        // coordinates.
        if (!moves && (r.x != chain[j].m_dX || r.y != chain[j].m_dY)) {
            return "not at a vertex without offset and compensation";
        }
        // Written as a negated range so that a NaN factor fails too; the NaN check above does not
        // cover the factor.
        if (!(r.factor > 0.0 && r.factor <= 1.0)) {
            return "speed factor out of range";
        }
        if (r.code == 5) {
            if (i + 1 >= records.size() || records[i + 1].code != 3 ||
                records[i + 1].distance != r.distance) {
                return "lift not followed by its plunge";
            }
            if (!moves) {
                return "lift without offset and compensation";
            }
            // The bounds come first because sharpAt reads both neighbours. Path ends are no
            // corners, so a lift there breaks the rule as well.
            if (j <= 0 || j >= n - 1 || !sharpAt(j)) {
                fault << "lift at vertex " << j << " that is not a sharp corner";
                return fault.str();
            }
            liftAt[j] = true;
        }
    }
    // The first and last codes are known by now; the counts rule out a second start or end in
    // between.
    if (starts != 1 || ends != 1) {
        return "not one start and one end";
    }
    if (std::fabs(records.back().distance - along[n - 1]) > 1e-6) {
        return "last distance is not the chain length";
    }
    const CCompoundCurve::RunPart* runs = curve.RunListsIfMade();
    // The opposite direction of the lift rule: inside runs of kind 1 each sharp corner must have
    // got its lift. Other kinds are left out, and so is the last vertex of the chain, which has no
    // leaving edge.
    if (moves && runs != nullptr) {
        for (INT_PTR k = 0; k < runs->m_aiWork1.GetSize(); ++k) {
            if (runs->m_aiWork3[k] != 1) {
                continue;
            }
            for (int j = runs->m_aiWork1[k] + 1; j <= runs->m_aiWork2[k] && j < n - 1; ++j) {
                if (sharpAt(j) && !liftAt[j]) {
                    fault << "sharp corner at vertex " << j << " without a lift";
                    return fault.str();
                }
            }
        }
    }
    // A record inside a straight stretch of records (every triple that can reach it without a
    // point skipped lies on one line) keeps full speed.
    const int count = static_cast<int>(records.size());
    const auto dotOf = [&](int i) { return CDot(records[i].x, records[i].y, 0.0); };
    // Looks at the five records i - 2 to i + 2, as three overlapping triples. The first and last
    // two records have no such window and are not tested.
    for (int i = 2; i + 2 < count; ++i) {
        bool straight = true;
        for (int t = i - 2; t <= i && straight; ++t) {
            const CDot a = dotOf(t);
            const CDot b = dotOf(t + 1);
            const CDot c = dotOf(t + 2);
            // The minimum length matters because a lift and its plunge can share a position, and
            // such a triple says nothing about direction.
            straight = a.DistanceTo(&b) >= 1e-5 && b.DistanceTo(&c) >= 1e-5 && Collinear(a, b, c);
        }
        if (straight && records[i].factor != 1.0) {
            fault << "record " << i << " on a straight stretch slowed to " << records[i].factor;
            return fault.str();
        }
    }
    return "";
}

TEST_F(MachinePointPropertyTest, RandomCurvesKeepTheRules) {
    // A fixed seed and a fixed order of draws make a reported curve number reproducible. One more
    // draw anywhere in the loop changes all the curves after it.
    std::mt19937 rng(20261231);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int failures = 0;
    for (int n = 0; n < 10000 && failures < 5; ++n) {
        // The braces evaluate their values from left to right, so the order of the draws is
        // defined. The angle limit lies between 5 and 90 degrees, the offsets within 2 mm either
        // way and the compensations between 0 and 3 mm.
        Trial s{5.0 + 85.0 * unit(rng), -2.0 + 4.0 * unit(rng), -2.0 + 4.0 * unit(rng), 3.0 * unit(rng),
                3.0 * unit(rng),        unit(rng) < 0.5,        unit(rng) < 0.5};
        // Some curves without offset or without compensation, so that those rules are reached.
        const int variant = static_cast<int>(4 * unit(rng));
        // Variant 0 clears both offset and compensation, 1 only the offset, 2 only the
        // compensation, and 3 keeps all, so about a quarter of the curves have nothing that moves
        // the blade.
        if (variant == 0 || variant == 1) {
            s.ex = s.ey = 0.0;
        }
        if (variant == 0 || variant == 2) {
            s.up = s.down = 0.0;
        }
        Apply(s);
        const Points path = RandomPath(rng, s);
        CCompoundCurve curve;
        LoadBlocks(curve, path, s.closed);
        ASSERT_EQ(curve.BuildMachinePoints(0), 1);
        const std::vector<Snapshot> first = Snap(curve);
        const std::string fault = Check(curve, WorkingChain(path), s);
        if (!fault.empty()) {
            ++failures;
            ADD_FAILURE() << "curve " << n << " (" << path.size() << " points, closed " << s.closed << ", LA "
                          << s.largeAngle << ", ex " << s.ex << ", ey " << s.ey << ", up " << s.up
                          << ", down " << s.down << "): " << fault;
        }
        // The same object is loaded and built again, so anything left over from the first build
        // shows up as a difference.
        LoadBlocks(curve, path, s.closed);
        curve.BuildMachinePoints(0);
        if (!(Snap(curve) == first)) {
            ++failures;
            ADD_FAILURE() << "curve " << n << ": a second build differs";
        }
    }
}

// --- Bad input ---------------------------------------------------------------------------------

double Seconds(const std::chrono::steady_clock::time_point& since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

TEST_F(MachinePointPropertyTest, BadBlockListsStayData) {
    points.m_dCutterUpCompensation[0] = 2.0;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        Points path;
    };
    // Collapses to a single vertex and so must give no records. The size, together with the time
    // limit, catches a merge whose cost grows with the square of the count.
    Points identical(100000, {10.0, 10.0});
    Points zigzag;
    // Every vertex is a 1 mm spike only 0.01 mm further on, so the chain keeps turning back on
    // itself for 200000 points.
    for (int i = 0; i < 200000; ++i) {
        zigzag.emplace_back(0.01 * i, (i % 2) * 1.0);
    }
    // One bad coordinate empties the whole result instead of dropping just that point. In the huge
    // case each coordinate is finite, but the difference of 2e308 overflows a double.
    const Case noRecords[] = {
        {"one point", {{5, 5}}},
        {"identical points", identical},
        {"NaN", {{0, 0}, {nan, 5}, {10, 10}}},
        {"infinity", {{0, 0}, {10, -inf}, {10, 10}}},
        {"huge", {{0, 0}, {1e308, 5}, {-1e308, 10}}},
    };
    for (const Case& c : noRecords) {
        const auto start = std::chrono::steady_clock::now();
        CCompoundCurve curve;
        curve.AddCuttingPoint()->pDot = new CDot(1, 1, 0);  // a stale record goes as well
        LoadBlocks(curve, c.path, false);
        EXPECT_EQ(curve.BuildMachinePoints(0), 1) << c.name;
        EXPECT_EQ(curve.m_aCuttingPoints.GetSize(), 0) << c.name;
        EXPECT_LT(Seconds(start), 5.0) << c.name;
    }
    const auto start = std::chrono::steady_clock::now();
    CCompoundCurve curve;
    LoadBlocks(curve, zigzag, false);
    EXPECT_EQ(curve.BuildMachinePoints(0), 1);
    const std::vector<int> codes = Codes(curve);
    // Stops the test here if there are too few codes, because front and back must not be called on
    // an empty list.
    ASSERT_GT(codes.size(), 2u);
    EXPECT_EQ(codes.front(), 1);
    EXPECT_EQ(codes.back(), 2);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 1), 1);
    for (INT_PTR i = 0; i < curve.m_aCuttingPoints.GetSize(); ++i) {
        const CuttingPointStruct* p = curve.m_aCuttingPoints[i];
        ASSERT_FALSE(std::isnan(p->pDot->m_dX) || std::isnan(p->pDot->m_dY)) << i;
        ASSERT_TRUE(p->dSpeedFactor > 0.0 && p->dSpeedFactor <= 1.0) << i;
    }
    EXPECT_LT(Seconds(start), 20.0);
}

}  // namespace

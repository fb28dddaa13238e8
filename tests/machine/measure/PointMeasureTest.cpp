/*
 * Checks how pairs of measured dots become a transform and how that transform moves other dots. A
 * test fills two lists, A and B, and hands them to ReportPoints, which takes the dots over or
 * refuses both lists; the total number of pairs then selects the mode. Compute solves for that
 * mode, and only after it succeeds does MapPoint change a dot. Most tests build B by sending A
 * through a known map, so the result can be compared with the truth. The last tests cover the
 * message boxes that a report of three pairs shows through the motion card.
 */
#include "machine/measure/PointMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/mfc/MessageBox.h"

namespace {

using Point = std::pair<double, double>;
using Map = std::function<Point(Point)>;

// A list of new dots at the given x and y; z is set to show that the pairs drop it.
void FillList(CDotArray& list, const std::vector<Point>& points) {
    // The dots are allocated here and belong to the list until a report accepts them.
    for (const auto& [x, y] : points)
        list.Add(new CDot(x, y, 7.0));
}

// Lists given to ReportPoints are emptied by it; this frees whatever is left after a refusal.
struct DotLists {
    CDotArray a;
    CDotArray b;
    // After an accepted report both lists are empty, so nothing is freed twice here; after a
    // refusal the dots are still the caller's and are freed.
    ~DotLists() {
        DeleteDots(a);
        DeleteDots(b);
    }
};

// Reports the pairs (A[i], map(A[i])).
bool ReportMapped(CPointMeasure& measure, const std::vector<Point>& sources, const Map& map) {
    DotLists lists;
    FillList(lists.a, sources);
    std::vector<Point> targets;
    for (const Point& p : sources)
        targets.push_back(map(p));
    FillList(lists.b, targets);
    return measure.ReportPoints(lists.a, lists.b);
}

// Collects message boxes instead of showing them and answers OK to each. The handler captures this
// object, so the destructor puts the previous handler back before the lists vanish, and recorders
// must end in the reverse order of their creation.
class MessageRecorder {
public:
    MessageRecorder() {
        m_previous = ruviri::SetMessageBoxHandler([this](const char* text, UINT flags, UINT) {
            m_texts.emplace_back(text ? text : "");
            m_flags.push_back(flags);
            return IDOK;
        });
    }
    ~MessageRecorder() { ruviri::SetMessageBoxHandler(m_previous); }
    std::vector<std::string> m_texts;
    std::vector<UINT> m_flags;

private:
    ruviri::MessageBoxHandler m_previous;
};

// Turns counter-clockwise about the origin and scales first, then shifts: 90 degrees, scale 1 and
// shift (5, 5) take (1, 0) to (5, 6).
Map Similarity(double degrees, double scale, double tx, double ty) {
    const double c = scale * std::cos(degrees * M_PI / 180.0), s = scale * std::sin(degrees * M_PI / 180.0);
    return [=](Point p) { return Point{c * p.first - s * p.second + tx, s * p.first + c * p.second + ty}; };
}

// The arguments are the two rows of a 2 x 3 matrix, with the shift last in each row: (-1, 0, 500,
// 0, 1, 20) takes (100, 0) to (400, 20).
Map Affine(double m00, double m01, double m02, double m10, double m11, double m12) {
    return [=](Point p) {
        return Point{m00 * p.first + m01 * p.second + m02, m10 * p.first + m11 * p.second + m12};
    };
}

// The nine values are a 3 x 3 matrix row by row, and the third row gives the divisor w. The points
// passed in must not make w zero.
Map Projective(const std::array<double, 9>& h) {
    return [=](Point p) {
        const double w = h[6] * p.first + h[7] * p.second + h[8];
        return Point{(h[0] * p.first + h[1] * p.second + h[2]) / w,
                     (h[3] * p.first + h[4] * p.second + h[5]) / w};
    };
}

// Maps each probe through the measure and compares with the true map.
void ExpectMapsLike(const CPointMeasure& measure, const Map& truth, const std::vector<Point>& probes,
                    double tolerance) {
    for (const Point& probe : probes) {
        // The z of 3 is there to show that a mapped dot comes out with z = 0.
        CDot dot(probe.first, probe.second, 3.0);
        // A refused probe ends only this helper, not the calling test.
        ASSERT_TRUE(measure.MapPoint(dot)) << probe.first << ", " << probe.second;
        const Point expected = truth(probe);
        EXPECT_NEAR(dot.GetX(), expected.first, tolerance) << probe.first << ", " << probe.second;
        EXPECT_NEAR(dot.GetY(), expected.second, tolerance) << probe.first << ", " << probe.second;
        EXPECT_EQ(dot.GetZ(), 0.0);
    }
}

// MapPoint refuses the dot and leaves it as it was.
void ExpectNotMapped(const CPointMeasure& measure, double x, double y) {
    // The z of 2 would become 0 if the dot were mapped, so it reveals a change even where x and y
    // happen to stay the same.
    CDot dot(x, y, 2.0);
    EXPECT_FALSE(measure.MapPoint(dot));
    EXPECT_EQ(dot.GetX(), x);
    EXPECT_EQ(dot.GetY(), y);
    EXPECT_EQ(dot.GetZ(), 2.0);
}

TEST(PointMeasure, NewObjectHasNoModeAndMapsNothing) {
    CPointMeasure measure(nullptr);
    EXPECT_EQ(measure.GetMode(), -1);
    EXPECT_EQ(measure.GetPairCount(), 0);
    EXPECT_FALSE(measure.Compute());
    ExpectNotMapped(measure, 1, 2);
}

TEST(PointMeasure, RefusedListsStayWithTheCaller) {
    CPointMeasure measure(nullptr);
    {
        DotLists lists;
        FillList(lists.a, {{0, 0}, {1, 0}});
        FillList(lists.b, {{5, 5}});
        // The pointer is kept to show that the caller still holds the very same dot after the
        // refusal, not a copy.
        CDot* first = lists.a[0];
        EXPECT_FALSE(measure.ReportPoints(lists.a, lists.b));
        EXPECT_EQ(lists.a.GetSize(), 2);
        EXPECT_EQ(lists.b.GetSize(), 1);
        EXPECT_EQ(lists.a[0], first);
    }
    {
        DotLists lists;
        FillList(lists.a, {{0, 0}, {1, 0}});
        FillList(lists.b, {{5, 5}});
        // The null entry brings both lists to two entries, so here the refusal comes from the null
        // and not from differing counts.
        lists.b.Add(nullptr);
        EXPECT_FALSE(measure.ReportPoints(lists.a, lists.b));
        EXPECT_EQ(lists.a.GetSize(), 2);
    }
    EXPECT_EQ(measure.GetPairCount(), 0);
    EXPECT_EQ(measure.GetMode(), -1);
}

TEST(PointMeasure, ModeFollowsTheTotalPairCount) {
    // One measure lives through all the steps, so the pairs add up: 0, 1, 2, 3, 5. Below two pairs
    // the mode is -1, two give 0, three give 1 and five give 2. An empty report is accepted and
    // changes nothing.
    CPointMeasure measure(nullptr);
    const struct {
        std::vector<Point> added;
        int pairs;
        int mode;
    } steps[] = {
        {{}, 0, -1}, {{{0, 0}}, 1, -1}, {{{10, 0}}, 2, 0}, {{{0, 10}}, 3, 1}, {{{10, 10}, {5, 7}}, 5, 2},
    };
    for (const auto& step : steps) {
        DotLists lists;
        FillList(lists.a, step.added);
        FillList(lists.b, step.added);
        ASSERT_TRUE(measure.ReportPoints(lists.a, lists.b));
        EXPECT_EQ(lists.a.GetSize(), 0);
        EXPECT_EQ(lists.b.GetSize(), 0);
        EXPECT_EQ(measure.GetPairCount(), step.pairs);
        EXPECT_EQ(measure.GetMode(), step.mode);
    }
}

TEST(PointMeasure, OnePairComputesAndMapsNothing) {
    CPointMeasure measure(nullptr);
    // One pair could fix a shift but neither turn nor scale, so the mode stays -1 and there is
    // nothing to solve.
    ASSERT_TRUE(ReportMapped(measure, {{3, 4}}, Affine(1, 0, 1, 0, 1, 1)));
    EXPECT_EQ(measure.GetMode(), -1);
    EXPECT_FALSE(measure.Compute());
    ExpectNotMapped(measure, 3, 4);
}

TEST(PointMeasure, SameDotInBothListsIsDeletedOnce) {
    CPointMeasure measure(nullptr);
    CDotArray a, b;
    // The shared dot sits at index 0 of one list and index 1 of the other, so comparing the lists
    // place by place would not find it. Deleting it once per list would be a double delete.
    CDot* shared = new CDot(1, 1, 0);
    a.Add(shared);
    a.Add(new CDot(2, 1, 0));
    b.Add(new CDot(4, 4, 0));
    b.Add(shared);
    EXPECT_TRUE(measure.ReportPoints(a, b));
    EXPECT_EQ(measure.GetPairCount(), 2);
}

TEST(PointMeasure, TwoPairsKnownCoefficients) {
    CPointMeasure measure(nullptr);
    DotLists lists;
    // The step from the first to the second point goes from (1, 0) in A to (0, 1) in B: a quarter
    // turn at scale 1, hence a = 0 and b = 1, and the origin lands on the shift (5, 5). The dot
    // (2, 0) therefore goes to (5, 5 + 2).
    FillList(lists.a, {{0, 0}, {1, 0}});
    FillList(lists.b, {{5, 5}, {5, 6}});
    ASSERT_TRUE(measure.ReportPoints(lists.a, lists.b));
    ASSERT_TRUE(measure.Compute());
    const CPointMeasure::TwoPointSolution* s = measure.GetTwoPointSolution();
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->m_bSwap);
    EXPECT_DOUBLE_EQ(s->m_a, 0);
    EXPECT_DOUBLE_EQ(s->m_b, 1);
    EXPECT_DOUBLE_EQ(s->m_tx, 5);
    EXPECT_DOUBLE_EQ(s->m_ty, 5);
    CDot dot(2, 0, 1);
    ASSERT_TRUE(measure.MapPoint(dot));
    EXPECT_DOUBLE_EQ(dot.GetX(), 5);
    EXPECT_DOUBLE_EQ(dot.GetY(), 7);
    EXPECT_EQ(dot.GetZ(), 0);
}

// Two pairs fix a similarity exactly: the A points land on the B points and every other point
// follows the true map, in double precision.
TEST(PointMeasure, TwoPairsGiveTheSimilarity) {
    // The swap is expected only where the two A points have exactly the same x. The last case
    // differs in x by one rounding step, so it takes the unswapped way and must still reach the
    // same accuracy.
    const struct {
        const char* name;
        std::vector<Point> sources;
        Map truth;
        bool swap;
    } cases[] = {
        {"turned and scaled", {{12.5, 7}, {-30, 44}}, Similarity(30, 2.5, 100, -40), false},
        {"vertical A line", {{0, 0}, {0, 10}}, Similarity(-75, 0.8, 3, 9), true},
        {"vertical A line away from 0", {{3, 250}, {3, -120}}, Similarity(140, 1.0, -600, 1200), true},
        {"pure shift", {{1000, 2000}, {1500, 2100}}, Similarity(0, 1, 0.25, -0.5), false},
        {"A line a rounding step off vertical",
         {{50.00000000000001, 0}, {50, 10}},
         Similarity(20, 1.5, 7, 8),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPointMeasure measure(nullptr);
        ASSERT_TRUE(ReportMapped(measure, c.sources, c.truth));
        ASSERT_EQ(measure.GetMode(), 0);
        ASSERT_TRUE(measure.Compute());
        EXPECT_EQ(measure.GetTwoPointSolution()->m_bSwap, c.swap);
        std::vector<Point> probes = c.sources;
        // Two pairs settle a similarity everywhere, so points far from the sources are held to the
        // same 1e-9 as the sources.
        probes.insert(probes.end(), {{0, 0}, {-17.25, 93.5}, {400, -300}});
        ExpectMapsLike(measure, c.truth, probes, 1e-9);
    }
}

TEST(PointMeasure, ThreePairsGiveTheAffineMap) {
    // The mirrored case needs the affine mode, since a turn with scale and shift cannot flip the
    // orientation. The table-sized case tests the accuracy at large coordinates: near 2950
    // neighbouring single-precision values are about 0.00024 apart, which a tolerance of 1e-3
    // still covers.
    const struct {
        const char* name;
        std::vector<Point> sources;
        Map truth;
    } cases[] = {
        {"sheared", {{10, 10}, {200, 20}, {50, 300}}, Affine(1.2, 0.3, 15, -0.2, 0.9, -7)},
        {"mirrored", {{0, 0}, {100, 0}, {0, 100}}, Affine(-1, 0, 500, 0, 1, 20)},
        {"table-sized",
         {{20, 30}, {1480, 40}, {35, 2950}},
         Affine(1.0004, -0.0012, 2.5, 0.0011, 0.9995, -1.75)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPointMeasure measure(nullptr);
        ASSERT_TRUE(ReportMapped(measure, c.sources, c.truth));
        ASSERT_EQ(measure.GetMode(), 1);
        ASSERT_TRUE(measure.Compute());
        // OpenCV solves in single precision.
        ExpectMapsLike(measure, c.truth, c.sources, 1e-3);
    }
}

TEST(PointMeasure, FivePairsGiveTheProjectiveMap) {
    // The small third row makes the divisor vary over the sheet: at (500, 400) it is 0.005 - 0.008
    // + 1 = 0.997, so the point goes to about (519.56, 392.68). Five pairs give ten equations for
    // eight unknowns, and as all of them come from one map the fit must meet each.
    const std::array<double, 9> h = {1.01, 0.02, 5, -0.015, 0.99, 3, 1e-5, -2e-5, 1};
    const std::vector<Point> sources = {{0, 0}, {500, 0}, {500, 400}, {0, 400}, {260, 170}};
    CPointMeasure measure(nullptr);
    ASSERT_TRUE(ReportMapped(measure, sources, Projective(h)));
    ASSERT_EQ(measure.GetMode(), 2);
    ASSERT_TRUE(measure.Compute());
    ExpectMapsLike(measure, Projective(h), sources, 1e-3);
}

// A point whose projective denominator is 0 is left alone.
TEST(PointMeasure, PointOnTheVanishingLineStaysUnchanged) {
    // The divisor is 0.001 * x + 1, which is zero at x = -1000, well away from the five source
    // points.
    const std::array<double, 9> h = {1, 0, 0, 0, 1, 0, 0.001, 0, 1};
    CPointMeasure measure(nullptr);
    ASSERT_TRUE(ReportMapped(measure, {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {40, 70}}, Projective(h)));
    ASSERT_TRUE(measure.Compute());
    const std::array<double, 9>& fitted = *measure.GetHomography();
    // The fitted line is near x = -1000; find a double on it where the denominator is exactly 0.
    const auto denominator = [&](double x) { return fitted[6] * x + fitted[7] * 0.0 + fitted[8]; };
    // The rounded quotient need not give an exact zero, so the search walks outwards one double at
    // a time, up to 512 on each side, which near 1000 is only about 6e-11. Terms near 1 cancel
    // either to 0 or to about 1e-16 and more, so the limit of 1e-20 accepts only a true zero.
    std::optional<double> onLine;
    double down = -fitted[8] / fitted[6], up = down;
    for (int step = 0; step < 512 && !onLine; ++step) {
        for (double candidate : {down, up}) {
            if (std::abs(denominator(candidate)) < 1e-20)
                onLine = candidate;
        }
        down = std::nextafter(down, -INFINITY);
        up = std::nextafter(up, INFINITY);
    }
    // Without this check a failed search would leave nothing to probe.
    ASSERT_TRUE(onLine.has_value());
    ExpectNotMapped(measure, *onLine, 0.0);
}

// Points that determine no transform: the computation answers false and no point is mapped,
// instead of a success with infinite or zero coefficients.
TEST(PointMeasure, DegeneratePointsComputeNothing) {
    // The true map is a plain shift, so a failure can come only from the layout of the A points.
    const Map shift = Affine(1, 0, 3, 0, 1, 4);
    // The mode still follows the count, whatever the layout. A projective map needs four points
    // with no three on a line; with four of five on one line, each choice of four has at least
    // three on it.
    const struct {
        const char* name;
        std::vector<Point> sources;
        int mode;
    } cases[] = {
        {"two coincident A points", {{5, 5}, {5, 5}}, 0},
        {"three collinear A points", {{0, 0}, {10, 10}, {33, 33}}, 1},
        {"three A points, two coincident", {{0, 0}, {10, 0}, {10, 0}}, 1},
        {"three coincident A points", {{1, 2}, {1, 2}, {1, 2}}, 1},
        {"five coincident A points", {{4, 4}, {4, 4}, {4, 4}, {4, 4}, {4, 4}}, 2},
        {"five collinear A points", {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}, 2},
        {"four of five A points collinear", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}}, 2},
        {"three of four A points collinear", {{0, 0}, {1, 0}, {2, 0}, {0, 1}}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPointMeasure measure(nullptr);
        ASSERT_TRUE(ReportMapped(measure, c.sources, shift));
        ASSERT_EQ(measure.GetMode(), c.mode);
        EXPECT_FALSE(measure.Compute());
        ExpectNotMapped(measure, 1, 1);
    }
}

TEST(PointMeasure, ClearDropsPairsAndSolutionsButKeepsTheMode) {
    CPointMeasure measure(nullptr);
    ASSERT_TRUE(ReportMapped(measure, {{0, 0}, {10, 0}, {0, 10}}, Affine(1, 0, 3, 0, 1, 4)));
    ASSERT_TRUE(measure.Compute());
    // The mode stays 1 with no pairs left, so a mode of 0 or more does not mean that a solution
    // exists; Compute and MapPoint have to be asked.
    measure.Clear();
    EXPECT_EQ(measure.GetPairCount(), 0);
    EXPECT_EQ(measure.GetMode(), 1);
    ExpectNotMapped(measure, 1, 1);
    EXPECT_FALSE(measure.Compute());
}

TEST(PointMeasure, ThreePointReportFollowsThePulseStepSwitch) {
    const std::vector<Point> sources = {{0, 0}, {10, 0}, {10, 20}};
    const Map truth = Affine(1, 0, 100, 0, 1, 50);
    // The texts show the B points: (10, 20) shifted by (100, 50) is 110.000,70.000. The last line
    // holds the distances between neighbours, 10 from first to second and 20 from second to third.
    // They appear on the report itself, without a call to Compute.
    const std::vector<std::string> expected = {
        "第一个点//The first point: 100.000,50.000",
        "第二个点//The second point: 110.000,50.000",
        "第三个点//The third point: 110.000,70.000",
        "1<->2:10.000,2<->3:20.000",
    };
    CNewMotionCard card;
    for (int enabled : {0, 1}) {
        SCOPED_TRACE(enabled);
        card.m_Para.m_bEnablePulseStepFunction = enabled;
        // A new recorder in each pass starts with empty lists, so the texts of one switch setting
        // cannot count for the other.
        MessageRecorder recorder;
        CPointMeasure measure(&card);
        ASSERT_TRUE(ReportMapped(measure, sources, truth));
        EXPECT_EQ(recorder.m_texts, enabled ? expected : std::vector<std::string>{});
        for (UINT flags : recorder.m_flags)
            EXPECT_EQ(flags & MB_TYPEMASK, MB_OK);
    }

    // Two or four pairs show nothing; neither does a measure without a card.
    card.m_Para.m_bEnablePulseStepFunction = 1;
    // The switch is on for all three measures, so the silence comes from the number of pairs or
    // from the absent card.
    MessageRecorder recorder;
    CPointMeasure two(&card);
    ASSERT_TRUE(ReportMapped(two, {{0, 0}, {1, 0}}, truth));
    CPointMeasure four(&card);
    ASSERT_TRUE(ReportMapped(four, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, truth));
    CPointMeasure cardless(nullptr);
    ASSERT_TRUE(ReportMapped(cardless, sources, truth));
    EXPECT_TRUE(recorder.m_texts.empty());
}

// The measure keeps the card it was handed, not a copy of its switch: the operator may turn the
// pulse-step function on while the measure exists.
TEST(PointMeasure, HandedCardIsReadAtTheReport) {
    CNewMotionCard card;
    card.m_Para.m_bEnablePulseStepFunction = 0;
    MessageRecorder recorder;
    {
        CPointMeasure measure(&card);
        // The switch changes between construction and report. A value copied at construction would
        // give no box; reading the card gives four, three points and the distances. The card must
        // therefore outlive the measure.
        card.m_Para.m_bEnablePulseStepFunction = 1;
        ASSERT_TRUE(ReportMapped(measure, {{0, 0}, {10, 0}, {10, 20}}, Affine(1, 0, 0, 0, 1, 0)));
    }
    EXPECT_EQ(recorder.m_texts.size(), 4u);
}

}  // namespace

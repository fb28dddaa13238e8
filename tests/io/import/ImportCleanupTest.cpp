// The import clean-up of the document: duplicates, group layout, circle names, stitching, line
// chaining and the G-code path conversion.
#include <gtest/gtest.h>

#include <set>

#include <atomic>
#include <cmath>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/document/RuviRIDoc.h"
#include "app/operator/Prompt.h"
#include "machine/card/NewMotionCard.h"
#include "tests/app/AppTestSupport.h"
#include "tests/io/BadInputHarness.h"

using app_test::MakeCurve;
using app_test::MakeRectangle;
using app_test::VerticesOf;

namespace {

using Points = std::vector<std::pair<double, double>>;

constexpr double kPi = 3.14159265358979323846;

// Builds a closed circle of points + 1 vertices with its bounding box and area path ready. The
// caller owns it until Add hands it to the document. Starting at angle 0 with the default 360
// points, vertices fall on the four extreme points, so the box is the centre plus and minus r up
// to rounding.
CCompoundCurve* MakeCircle(double cx, double cy, double r, int points = 360) {
    auto* curve = new CCompoundCurve;
    for (int i = 0; i <= points; ++i) {
        // The modulo sends the last vertex back to angle 0, so it equals the first exactly. With 2
        // * kPi the sine would leave a tiny gap between the two.
        const double a = 2.0 * kPi * (i % points) / points;
        curve->m_aVertices.Add(new CDot(cx + r * std::cos(a), cy + r * std::sin(a), 0.0));
    }
    curve->m_bClosed = 1;
    curve->m_bReady = 1;
    curve->GetBoundingRect(true);
    curve->BuildAreaPath();
    return curve;
}

// Builds an open polyline, so it neither sets the closed flag nor builds an area path. A layer
// other than -1 lets a stitching case put curves on different layers.
CCompoundCurve* MakeOpen(const Points& points, int layer = -1) {
    auto* curve = new CCompoundCurve;
    for (const auto& [x, y] : points) {
        curve->m_aVertices.Add(new CDot(x, y, 0.0));
    }
    curve->m_nLayer = layer;
    curve->m_bReady = 1;
    curve->GetBoundingRect(true);
    return curve;
}

// Compares vertex by vertex in the given order, each axis within 1e-9. A different count is a
// mismatch, so a leftover collinear or doubled vertex fails the test. Callers that accept either
// direction pass the reversed list as well.
bool Near(const Points& a, const Points& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::fabs(a[i].first - b[i].first) > 1e-9 || std::fabs(a[i].second - b[i].second) > 1e-9) {
            return false;
        }
    }
    return true;
}

std::string Show(const Points& points) {
    std::string text;
    for (const auto& [x, y] : points) {
        text += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
    }
    return text;
}

// Each test gets its own document and card. The card is reachable both through the document and
// through the global g_pMotionCard, so both must point to the same m_card.
class ImportCleanup : public ::testing::Test {
protected:
    ImportCleanup() {
        // Keeps the G-code conversion from moving the drawing, so tests can compare vertices with
        // programmed coordinates. The test of the table origin switches it back to 0.
        m_card.m_Para.m_bDonotChangeOriginalPos = 1;
        g_pMotionCard = &m_card;
        m_doc.SetCard(&m_card);
    }
    // The body runs before the members are destroyed, so the global no longer points to the card
    // while m_doc and then m_card go away.
    ~ImportCleanup() override { g_pMotionCard = nullptr; }

    // Enters the curve in the document's list (and in the one page when paged).
    CCompoundCurve* Add(CCompoundCurve* curve, bool paged = true) {
        // The curve stores the position AppendCurve returns. Selection and group ids refer to
        // curves by this number, which is why the tests check it after each change of the list.
        curve->m_iIndex = m_doc.AppendCurve(curve);
        if (paged) {
            // The page is made on the first paged curve and reused afterwards. A document emptied
            // by DeleteContents can be filled again through the same path.
            if (m_doc.m_arrPages.empty()) {
                m_doc.m_arrPages.push_back(new CCurveGroup);
                m_doc.m_pCurPage = m_doc.m_arrPages.front();
            }
            m_doc.m_arrPages.front()->m_curves.Add(curve);
        }
        return curve;
    }

    std::vector<CCompoundCurve*> List() const {
        std::vector<CCompoundCurve*> list;
        for (INT_PTR i = 0; i < m_doc.m_arrCurves.GetSize(); ++i) {
            list.push_back(m_doc.m_arrCurves[i]);
        }
        return list;
    }

    // The duplicate removal over columns of parts moved by shift, against the comparison of every
    // pair.
    void ExpectDuplicatesInColumnsMatchEveryPair(double shift);

    // Checks that each curve's stored index is its position in the list. An operation that removes
    // curves without renumbering fails here, because the curves behind the gap keep their old
    // numbers.
    void ExpectIndexesWithoutGaps() const {
        for (INT_PTR i = 0; i < m_doc.m_arrCurves.GetSize(); ++i) {
            EXPECT_EQ(m_doc.m_arrCurves[i]->m_iIndex, i);
        }
    }

    // The card is declared before the document, so it is destroyed after it and the document's
    // card pointer stays valid during its destruction.
    CNewMotionCard m_card;
    CRuviRIDoc m_doc;
};

// Circles go in at positions 2, 5 and 7 and once more outside the page, between five different
// rectangles. Five rectangles and one circle remain, 6 in all, and the circle must be the object
// first added, still at position 2. The page has to lose the same curves as the list.
TEST_F(ImportCleanup, DuplicatesKeepTheFirstAndRenumber) {
    CCompoundCurve* kept = nullptr;
    for (int i = 0; i < 8; ++i) {
        if (i == 2 || i == 5 || i == 7) {
            CCompoundCurve* circle = Add(MakeCircle(50, 50, 10));
            kept = kept == nullptr ? circle : kept;
        } else {
            // The width 5 + i differs for each rectangle, so none of them counts as a duplicate.
            Add(MakeRectangle(i * 20.0, 0, i * 20.0 + 5 + i, 5));
        }
    }
    // The one held by no page is freed as well (the sanitizer build sees a leak otherwise).
    Add(MakeCircle(50, 50, 10), false);
    m_doc.RemoveDuplicateCurves();
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 6);
    EXPECT_EQ(m_doc.m_arrCurves[2], kept);
    ExpectIndexesWithoutGaps();
    EXPECT_EQ(m_doc.m_arrPages.front()->m_curves.GetSize(), 6);
    for (INT_PTR i = 0; i < m_doc.m_arrCurves.GetSize(); ++i) {
        EXPECT_EQ(m_doc.m_arrCurves[i]->m_bReady, 1);
    }
}

// The deleted twin comes first in the list. If it counted as the one to keep, the live curve would
// go as its duplicate and the deleted one would go too, leaving nothing.
TEST_F(ImportCleanup, ACurveMarkedDeletedDoesNotStandForItsLiveTwin) {
    CCompoundCurve* deleted = Add(MakeRectangle(0, 0, 10, 10));
    CCompoundCurve* live = Add(MakeRectangle(0, 0, 10, 10));
    deleted->m_bUsed = 1;
    m_doc.RemoveDuplicateCurves();
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 1);
    EXPECT_EQ(m_doc.m_arrCurves[0], live);
}

// Many curves on few places, some deleted before: what goes is what a comparison of every pair
// keeps, the first of each live set of equal curves.
TEST_F(ImportCleanup, DuplicatesAmongManyCurvesMatchTheComparisonOfEveryPair) {
    std::vector<CCompoundCurve*> curves;
    for (int i = 0; i < 400; ++i) {
        // 37 and 23 share no factor, so i runs through all 23 places in a scattered order: 0, 14,
        // 5 and so on. Equal curves therefore lie far apart in the list instead of next to each
        // other.
        const int place = (i * 37) % 23;
        // Left edges 0.0004 apart on neighbouring places: within the sameness tolerance.
        const double x = (place / 3) * 0.0004 + (place % 3) * 15.0;
        // Circle and rectangle of one place have the same bounding box, x to x + 10 by 0 to 10. A
        // removal that compared boxes alone would drop one of the two shapes.
        CCompoundCurve* curve = (i % 3 == 0) ? MakeCircle(x + 5, 5, 5) : MakeRectangle(x, 0, x + 10, 10);
        Add(curve);
        curve->m_bUsed = (i % 11 == 0) ? 1 : 0;
        curves.push_back(curve);
    }
    // The expected set must be worked out before the removal, since IsSameCurve reads curves which
    // the removal frees. Afterwards the sets compare addresses and don't read the curves.
    std::set<CCompoundCurve*> expected;
    for (size_t a = 0; a < curves.size(); ++a) {
        if (curves[a]->m_bUsed != 0) {
            continue;
        }
        bool same = false;
        // Each curve is compared with every earlier live curve, including those that are
        // duplicates themselves. This matters because the tolerance does not carry over: A may
        // equal B and B equal C while A and C differ, and C still goes because of B.
        for (size_t j = 0; j < a && !same; ++j) {
            same = curves[j]->m_bUsed == 0 && curves[a]->IsSameCurve(curves[j]);
        }
        if (!same) {
            expected.insert(curves[a]);
        }
    }
    // Guards the test data: of 400 curves fewer than 100 may remain, so the removal has real work
    // to do.
    ASSERT_LT(expected.size(), 100u);
    m_doc.RemoveDuplicateCurves();
    std::set<CCompoundCurve*> kept;
    for (INT_PTR i = 0; i < m_doc.m_arrCurves.GetSize(); ++i) {
        kept.insert(m_doc.m_arrCurves[i]);
    }
    EXPECT_EQ(kept, expected);
}

// Columns of parts: many curves share a left edge and differ in their lower edge, some lower
// edges within the sameness tolerance of each other, some left edges too; once in the first
// quadrant and once around the origin, where some edges are -0 and others 0 (one edge for the
// search) and some are negative.
TEST_F(ImportCleanup, DuplicatesInColumnsOfOneLeftEdgeMatchTheComparisonOfEveryPair) {
    // With shift -30 the second column starts at 30 - 30 = 0, so the zero left edge then lies to
    // the right of negative ones.
    for (const double shift : {0.0, -30.0}) {
        SCOPED_TRACE(shift);
        ExpectDuplicatesInColumnsMatchEveryPair(shift);
        // The second round must start with an empty document, otherwise curves of the first would
        // show up in the kept set.
        m_doc.DeleteContents();
    }
}

void ImportCleanup::ExpectDuplicatesInColumnsMatchEveryPair(double shift) {
    std::vector<CCompoundCurve*> curves;
    for (int i = 0; i < 600; ++i) {
        // The column repeats every 5 steps and the row every 17, so the pair repeats after 85. The
        // 600 curves thus cover all 85 places about seven times each.
        const int column = (i * 7) % 5;
        const int row = (i * 13) % 17;
        // Columns 0, 2 and 4 start at 0, 0.0004 and 0.0008, columns 1 and 3 at 30 and 30.0004,
        // before the shift.
        double x = (column / 2) * 0.0004 + (column % 2) * 30.0 + shift;
        // Rows come in stacks 12 apart, more than the part height of 10, with lower edges 0.0003
        // apart inside a stack. Row 6, for example, gives 2 * 0.0003 + 12 = 12.0006.
        double y = (row % 4) * 0.0003 + (row / 4) * 12.0 + shift;
        // 0.0 and -0.0 compare equal but differ in their bits, so a search keyed on the bits would
        // miss a pair. Only rectangles carry the sign on, as x + 5 gives 5 for both zeros.
        if (x == 0.0 && i % 2 == 0) {
            x = -0.0;
        }
        if (y == 0.0 && i % 3 == 0) {
            y = -0.0;
        }
        CCompoundCurve* curve =
            (i % 4 == 0) ? MakeCircle(x + 5, y + 5, 5) : MakeRectangle(x, y, x + 10, y + 10);
        Add(curve);
        curve->m_bUsed = (i % 13 == 0) ? 1 : 0;
        curves.push_back(curve);
    }
    std::set<CCompoundCurve*> expected;
    for (size_t a = 0; a < curves.size(); ++a) {
        if (curves[a]->m_bUsed != 0) {
            continue;
        }
        bool same = false;
        for (size_t j = 0; j < a && !same; ++j) {
            same = curves[j]->m_bUsed == 0 && curves[a]->IsSameCurve(curves[j]);
        }
        if (!same) {
            expected.insert(curves[a]);
        }
    }
    // The two bounds keep the comparison meaningful: many duplicates must exist, yet enough
    // different curves must remain for a wrong removal to show.
    ASSERT_LT(expected.size(), 300u);
    ASSERT_GT(expected.size(), 10u);
    m_doc.RemoveDuplicateCurves();
    std::set<CCompoundCurve*> kept;
    for (INT_PTR i = 0; i < m_doc.m_arrCurves.GetSize(); ++i) {
        kept.insert(m_doc.m_arrCurves[i]);
    }
    EXPECT_EQ(kept, expected);
}

// The undo step for the moved vertex refers to a curve that the removal frees. The removal
// therefore has to empty both stacks, after which OnUndo and OnRedo must do nothing and leave the
// one live rectangle.
TEST_F(ImportCleanup, UndoAfterRemovalReadsNoFreedCurve) {
    CCompoundCurve* curve = Add(MakeRectangle(0, 0, 10, 10));
    Add(MakeRectangle(20, 0, 30, 10));
    m_doc.RecordMoveVertex(curve, 0, 1.0, 1.0);
    ASSERT_TRUE(m_doc.m_UndoStack.CanUndo());
    curve->m_bUsed = 1;  // as a delete command leaves it
    m_doc.RemoveDuplicateCurves();
    EXPECT_FALSE(m_doc.m_UndoStack.CanUndo());
    EXPECT_FALSE(m_doc.m_UndoStack.CanRedo());
    m_doc.OnUndo();
    m_doc.OnRedo();
    EXPECT_EQ(m_doc.m_arrCurves.GetSize(), 1);
}

// The layer carries the group as 100 plus its number, so 102 is the third of three groups. The
// curves are given in the wrong order on purpose: the layout sorts them by group, moves each group
// to Y 0 and resets the layer to -1.
TEST_F(ImportCleanup, GroupsLieSideBySideAndAnEmptyGroupStillAdvances) {
    CCompoundCurve* wide = MakeRectangle(-40, 7, 60, 20);
    CCompoundCurve* narrow = MakeRectangle(300, -5, 350, 3);
    wide->m_nLayer = 100;
    narrow->m_nLayer = 102;
    std::vector<CCompoundCurve*> curves{narrow, wide};
    m_doc.LayOutCurveGroups(3, curves);
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_EQ(curves[0], wide);
    EXPECT_EQ(curves[1], narrow);
    const CBox3D a = wide->GetBoundingRect(true);
    const CBox3D b = narrow->GetBoundingRect(true);
    EXPECT_NEAR(a.m_dMinX, 0.0, 1e-9);
    EXPECT_NEAR(a.m_dMaxX, 100.0, 1e-9);
    EXPECT_NEAR(a.m_dMinY, 0.0, 1e-9);
    // Group 1 is empty: 100 + 10 + 0 + 10.
    EXPECT_NEAR(b.m_dMinX, 120.0, 1e-9);
    EXPECT_NEAR(b.m_dMaxX, 170.0, 1e-9);
    EXPECT_NEAR(b.m_dMinY, 0.0, 1e-9);
    EXPECT_EQ(wide->m_nLayer, -1);
    EXPECT_EQ(narrow->m_nLayer, -1);
    // These curves were not added to the document, so the test still owns them after the layout.
    delete wide;
    delete narrow;
}

// The second group starts at 100 + 10 = 110 and ends at 110 + 50 = 160. Both groups begin away
// from the origin or above it, so their own offsets must be taken out first.
TEST_F(ImportCleanup, TwoGroupsOfWidthsHundredAndFifty) {
    CCompoundCurve* first = MakeRectangle(5, 5, 105, 15);
    CCompoundCurve* second = MakeRectangle(0, 2, 50, 4);
    first->m_nLayer = 100;
    second->m_nLayer = 101;
    std::vector<CCompoundCurve*> curves{first, second};
    m_doc.LayOutCurveGroups(2, curves);
    EXPECT_NEAR(first->GetBoundingRect(true).m_dMinX, 0.0, 1e-9);
    EXPECT_NEAR(second->GetBoundingRect(true).m_dMinX, 110.0, 1e-9);
    EXPECT_NEAR(second->GetBoundingRect(true).m_dMaxX, 160.0, 1e-9);
    EXPECT_NEAR(second->GetBoundingRect(true).m_dMinY, 0.0, 1e-9);
    delete first;
    delete second;
}

// A circle is named by its whole-number radius, R25 for 25.3, and a ring also by the radius of the
// circle inside it. The inner circle must share the centre: one moved by 1 lies inside the outer
// circle too, but leaves the name at R40.
TEST_F(ImportCleanup, CircleNames) {
    CCompoundCurve* disc = Add(MakeCircle(0, 0, 25.3));
    CCompoundCurve* ring = Add(MakeCircle(200, 0, 40));
    Add(MakeCircle(200, 0, 20));
    CCompoundCurve* offset = Add(MakeCircle(400, 0, 40));
    Add(MakeCircle(401, 0, 20));
    std::vector<CCompoundCurve*> curves;
    m_doc.NameCircles(curves, true);
    EXPECT_EQ(curves.size(), 5u);
    EXPECT_STREQ(disc->m_strLayer.GetString(), "R25");
    EXPECT_STREQ(ring->m_strLayer.GetString(), "R40_r20");
    EXPECT_STREQ(offset->m_strLayer.GetString(), "R40");
}

// One row of the stitching table. An empty layers list puts every curve on layer -1, otherwise it
// needs one entry per curve.
struct StitchCase {
    const char* name;
    std::vector<Points> curves;
    std::vector<int> layers;
    double tol;
    std::vector<Points> expected;  // the document's curves afterwards
};

// ImportCleanup already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second Test base.
class Stitching : public ImportCleanup, public ::testing::WithParamInterface<StitchCase> {};

TEST_P(Stitching, Joins) {
    const StitchCase& c = GetParam();
    std::vector<CCompoundCurve*> list;
    for (size_t i = 0; i < c.curves.size(); ++i) {
        list.push_back(Add(MakeOpen(c.curves[i], c.layers.empty() ? -1 : c.layers[i])));
    }
    // The result lists the curves that remain, and the absorbed ones leave both the list and the
    // page. Pointers in list may be stale from here on, so the checks go through the document and
    // the result.
    const std::vector<CCompoundCurve*> result = m_doc.StitchCurves(list, c.tol);
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), static_cast<INT_PTR>(c.expected.size()));
    EXPECT_EQ(result.size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) {
        // A curve that found no partner is turned to try its other end, so either direction holds.
        const Points got = VerticesOf(m_doc.m_arrCurves[i]);
        const Points reversed(got.rbegin(), got.rend());
        EXPECT_TRUE(Near(got, c.expected[i]) || Near(reversed, c.expected[i]))
            << c.name << " curve " << i << Show(got);
    }
    ExpectIndexesWithoutGaps();
    // Kind and index are parallel arrays. The selection must hold the indexes after renumbering,
    // or it would point to other curves once a partner is gone.
    ASSERT_EQ(m_doc.m_arrSelIndex.GetSize(), static_cast<INT_PTR>(result.size()));
    for (size_t i = 0; i < result.size(); ++i) {
        EXPECT_EQ(m_doc.m_arrSelIndex[i], result[i]->m_iIndex);
        EXPECT_EQ(m_doc.m_arrSelKind[i], ENTITY_COMPOUND_CURVE);
    }
    EXPECT_EQ(m_doc.m_arrPages.front()->m_curves.GetSize(), static_cast<INT_PTR>(c.expected.size()));
}

// In "third reversed" the gaps are 0.2 and 0.1, both under 0.5, and the joints on the straight
// line vanish, leaving two vertices. "sharp corner" and "too far" share their curves: the gap of
// 0.3 closes at tolerance 0.5 and stays open at 0.2. In "square closes" the start (0, 0.2) gives
// way to the end (0, 0), so the ends meet exactly.
INSTANTIATE_TEST_SUITE_P(
    Table, Stitching,
    ::testing::Values(
        StitchCase{"third reversed",
                   {{{0, 0}, {10, 0}}, {{10.2, 0}, {20, 0}}, {{30, 0}, {20.1, 0}}},
                   {},
                   0.5,
                   {{{0, 0}, {30, 0}}}},
        StitchCase{"sharp corner",
                   {{{0, 0}, {10, 0}}, {{10, 0.3}, {10, 10}}},
                   {},
                   0.5,
                   {{{0, 0}, {10, 0}, {10, 10}}}},
        StitchCase{"too far",
                   {{{0, 0}, {10, 0}}, {{10, 0.3}, {10, 10}}},
                   {},
                   0.2,
                   {{{0, 0}, {10, 0}}, {{10, 0.3}, {10, 10}}}},
        StitchCase{"other layer",
                   {{{0, 0}, {10, 0}}, {{10, 0}, {20, 5}}},
                   {0, 1},
                   0.5,
                   {{{0, 0}, {10, 0}}, {{10, 0}, {20, 5}}}},
        StitchCase{"square closes",
                   {{{0, 0.2}, {0, 10}, {10, 10}, {10, 0}, {0.0, 0}}, {{50, 50}, {60, 70}}},
                   {},
                   0.5,
                   {{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, {{50, 50}, {60, 70}}}},
        StitchCase{"single vertex deleted", {{{0, 0}, {10, 0}}, {{40, 40}}}, {}, 0.5, {{{0, 0}, {10, 0}}}}),
    [](const ::testing::TestParamInfo<StitchCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so the
        // spaces have to go.
        std::string name = info.param.name;
        for (char& ch : name) {
            ch = ch == ' ' ? '_' : ch;
        }
        return name;
    });

TEST_F(ImportCleanup, StitchCommandAsksTheTolerance) {
    Add(MakeOpen({{0, 0}, {10, 0}}));
    Add(MakeOpen({{10.3, 0}, {20, 0}}));
    Add(MakeOpen({{50, 0}, {60, 0}}));
    // Selects the first two curves only. The third stays out of the command and must survive both
    // runs.
    for (int i = 0; i < 2; ++i) {
        m_doc.m_arrSelKind.Add(ENTITY_COMPOUND_CURVE);
        m_doc.m_arrSelIndex.Add(i);
    }
    // The gap between the two curves is 0.3. The first answer, 0.2, is too small and leaves three
    // curves; the second, 0.5, joins them and leaves two.
    std::vector<CString> answers{"0.2", "0.5"};
    size_t asked = 0;
    // The handler holds references to the local answers and asked, so it must be taken out again
    // before the test returns. The final count of 2 shows that each run asked once.
    SetPromptHandler([&](const CString&, bool) {
        PromptAnswer answer;
        answer.accepted = true;
        answer.text = answers[asked++];
        return answer;
    });
    m_doc.OnStitch();
    EXPECT_EQ(m_doc.m_arrCurves.GetSize(), 3);
    m_doc.m_arrSelKind.Add(ENTITY_COMPOUND_CURVE);
    m_doc.m_arrSelIndex.Add(0);
    m_doc.m_arrSelKind.Add(ENTITY_COMPOUND_CURVE);
    m_doc.m_arrSelIndex.Add(1);
    m_doc.OnStitch();
    SetPromptHandler({});
    EXPECT_EQ(asked, 2u);
    EXPECT_EQ(m_doc.m_arrCurves.GetSize(), 2);
    EXPECT_TRUE(m_doc.m_arrSelKind.IsEmpty());
}

// The locked ids 3 and 5 are curve indexes. Once curve 3 is gone, its id has to disappear and 5
// has to become 4, as that curve moved down one place.
TEST_F(ImportCleanup, RenumberMovesGroupIds) {
    for (int i = 0; i < 6; ++i) {
        Add(MakeRectangle(i * 20.0, 0, i * 20.0 + 10, 10));
    }
    CCompoundCurve* owner = m_doc.m_arrCurves[0];
    owner->m_aiBoxLock.Add(3);
    owner->m_aiBoxLock.Add(5);
    // The old indexes must be saved while the list is still whole, as RenumberCurves later needs
    // them to match old ids with new positions.
    m_doc.SaveCurveIndexes();
    CCompoundCurve* third = m_doc.m_arrCurves[3];
    m_doc.m_arrCurves.RemoveAt(3);
    m_doc.m_arrPages.front()->m_curves.RemoveAt(3);
    // RemoveAt takes out just the pointer. The curve has to leave both the list and the page
    // before it is freed here, or one of them would keep a dangling pointer.
    delete third;
    m_doc.RenumberCurves();
    ASSERT_EQ(owner->m_aiBoxLock.GetSize(), 1);
    EXPECT_EQ(owner->m_aiBoxLock[0], 4);
    ExpectIndexesWithoutGaps();
}

// In "both ends" the first line grows to (10, 10) at one end and to (0, 10) at the other, so three
// lines give one curve of four vertices. "only parallel" uses the same lines, but perpendicular
// neighbours may not chain then and three curves remain.
TEST_F(ImportCleanup, ChainingDropsMergesAndGrowsAtBothEnds) {
    struct Case {
        const char* name;
        std::vector<std::vector<double>> lines;
        int onlyParallel;
        std::vector<Points> expected;
    };
    const std::vector<Case> cases{
        {"reversed duplicate", {{0, 0, 10, 0}, {10, 0, 0, 0}}, 0, {{{0, 0}, {10, 0}}}},
        {"overlap merges", {{0, 0, 10, 0}, {5, 0, 15, 0}}, 0, {{{0, 0}, {15, 0}}}},
        {"both ends",
         {{0, 0, 10, 0}, {10, 0, 10, 10}, {0, 0, 0, 10}},
         0,
         {{{10, 10}, {10, 0}, {0, 0}, {0, 10}}}},
        {"only parallel",
         {{0, 0, 10, 0}, {10, 0, 10, 10}, {0, 0, 0, 10}},
         1,
         {{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}, {{0, 0}, {0, 10}}}},
    };
    for (const Case& c : cases) {
        CRuviRIDoc doc;
        doc.SetCard(&m_card);
        // The switch is read from the card's parameters and not passed as an argument, so it has
        // to be set before the call.
        m_card.m_Para.m_bCombineOnlyLine = c.onlyParallel;
        std::vector<CLine*> lines;
        for (const auto& l : c.lines) {
            lines.push_back(new CLine(l[0], l[1], l[2], l[3]));
        }
        // The call takes the lines over: the vector comes back empty and the test deletes none of
        // them.
        doc.MergeAndChainLines(lines);
        EXPECT_TRUE(lines.empty());
        ASSERT_EQ(doc.m_arrCurves.GetSize(), static_cast<INT_PTR>(c.expected.size())) << c.name;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            // A curve's vertices may run either way; the chain's ends are what the case fixes.
            Points got = VerticesOf(doc.m_arrCurves[i]);
            Points reversed(got.rbegin(), got.rend());
            EXPECT_TRUE(Near(got, c.expected[i]) || Near(reversed, c.expected[i]))
                << c.name << " curve " << i;
        }
    }
}

// The square is at position 1. Its rebuilt curve is appended, so the third rectangle moves down to
// 1 and the new curve is last at 2. Five vertices mean four corners plus the repeated start.
TEST_F(ImportCleanup, SquareRebuildsToOneClosedCurveAtTheEnd) {
    Add(MakeRectangle(100, 100, 110, 110));
    CCompoundCurve* square = Add(MakeRectangle(0, 0, 20, 20));
    ASSERT_EQ(square->m_aVertices.GetSize(), 5);
    Add(MakeRectangle(200, 0, 210, 10));
    m_doc.RebuildCurvesFromSegments({square});
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 3);
    CCompoundCurve* rebuilt = m_doc.m_arrCurves[2];
    EXPECT_EQ(rebuilt->m_bClosed, 1);
    EXPECT_EQ(rebuilt->m_aVertices.GetSize(), 5);
    const CBox3D box = rebuilt->GetBoundingRect(true);
    EXPECT_NEAR(box.m_dMinX, 0.0, 1e-9);
    EXPECT_NEAR(box.m_dMaxX, 20.0, 1e-9);
    ExpectIndexesWithoutGaps();
}

// The edges miss each other by 0.2, 0.3, 0 and 0.2. No tolerance is passed, so the rebuild's own
// must cover the largest gap to get one closed curve.
TEST_F(ImportCleanup, RectangleOfFourCurvesIsStitchedByTheRebuild) {
    std::vector<CCompoundCurve*> edges{Add(MakeOpen({{0, 0}, {10, 0}})), Add(MakeOpen({{10.2, 0}, {10, 10}})),
                                       Add(MakeOpen({{10, 10.3}, {0, 10}})),
                                       Add(MakeOpen({{0, 10}, {0, 0.2}}))};
    m_doc.RebuildCurvesFromSegments(edges);
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 1);
    EXPECT_EQ(m_doc.m_arrCurves[0]->m_bClosed, 1);
}

// The G-code path conversion.
class GCodePath : public ImportCleanup {
protected:
    // Resets the reader to the origin first, so positions of an earlier program don't carry over.
    // A failed ASSERT_TRUE leaves only this helper, and the calling test runs on with the failure
    // recorded.
    void Read(const std::vector<const char*>& program) {
        std::vector<CString> lines;
        for (const char* line : program) {
            lines.emplace_back(line);
        }
        m_doc.m_gcodeReader.Reset(CPoint3D(0, 0, 0));
        ASSERT_TRUE(m_doc.m_gcodeReader.ReadProgram(lines).IsAccepted());
    }
};

// Coordinates left out of a block keep their last value, so G1Y10 goes to (10, 10). Each G1Z0
// after a raised move starts a curve where the tool stands, the second at (20, 20).
TEST_F(GCodePath, PlungesStartCurves) {
    Read({"G0Z5", "G1Z0", "G1X10", "G1Y10", "G0Z5", "G0X20Y20", "G1Z0", "G1X30"});
    EXPECT_EQ(m_doc.ConvertGCodePath(), 1);
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 2);
    EXPECT_TRUE(Near(VerticesOf(m_doc.m_arrCurves[0]), {{0, 0}, {10, 0}, {10, 10}}));
    EXPECT_TRUE(Near(VerticesOf(m_doc.m_arrCurves[1]), {{20, 20}, {30, 20}}));
    EXPECT_EQ(m_doc.m_arrPages.size(), 1u);
}

TEST_F(GCodePath, RapidsAreNeverCutAndTheFirstMoveIsKept) {
    struct Case {
        const char* name;
        std::vector<const char*> program;
        std::vector<Points> curves;
    };
    const std::vector<Case> cases{
        // The first block cuts from where the program stands: the reset point.
        {"first move cuts", {"G1X10", "G1Y10"}, {{{0, 0}, {10, 0}, {10, 10}}}},
        // A laser program stays at Z 0: its travel moves and the closing G0 part the cuts.
        {"laser travel at Z 0",
         {"G0X0Y0", "G1X10", "G0X20Y0", "G1X30", "G0X40Y0", "G1X50", "G0X0Y0"},
         {{{0, 0}, {10, 0}}, {{20, 0}, {30, 0}}, {{40, 0}, {50, 0}}}},
        {"rapid first", {"G0X5Y5", "G1X15Y5"}, {{{5, 5}, {15, 5}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The conversion adds to what the document already holds, so the curves of the previous
        // case must go first.
        m_doc.DeleteContents();
        Read(c.program);
        m_doc.ConvertGCodePath();
        ASSERT_EQ(m_doc.m_arrCurves.GetSize(), static_cast<INT_PTR>(c.curves.size()));
        for (std::size_t i = 0; i < c.curves.size(); ++i)
            EXPECT_TRUE(Near(VerticesOf(m_doc.m_arrCurves[static_cast<INT_PTR>(i)]), c.curves[i])) << i;
    }
}

TEST_F(GCodePath, ArcChords) {
    struct Case {
        const char* name;
        std::vector<const char*> program;
        INT_PTR vertices;
        std::pair<double, double> end;
    };
    const std::vector<Case> cases{
        {"quarter", {"G0X10Y0Z5", "G1Z0", "G3X0Y10I-10J0"}, 46, {0, 10}},
        {"three degrees",
         {"G0X10Y0Z5", "G1Z0", "G3X9.98629534754574Y0.523359562429438I-10J0"},
         2,
         {9.98629534754574, 0.523359562429438}},
        {"full circle", {"G0X10Y0Z5", "G1Z0", "G3X10Y0I-10J0"}, 181, {10, 0}},
    };
    for (const Case& c : cases) {
        m_doc.DeleteContents();
        Read(c.program);
        m_doc.ConvertGCodePath();
        ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 1) << c.name;
        const Points got = VerticesOf(m_doc.m_arrCurves[0]);
        EXPECT_EQ(static_cast<INT_PTR>(got.size()), c.vertices) << c.name;
        // The last vertex must match the programmed end to within a few units in the last place,
        // much closer than Near asks, so rounding along the arc may not reach it.
        EXPECT_DOUBLE_EQ(got.back().first, c.end.first) << c.name;
        EXPECT_DOUBLE_EQ(got.back().second, c.end.second) << c.name;
    }
}

// The lower left corner of the drawing, (20, 30), must land on the table origin (5, 7), a move by
// -15 and -23.
TEST_F(GCodePath, TheDrawingMovesToTheTableOrigin) {
    m_card.m_Para.m_bDonotChangeOriginalPos = 0;
    m_card.m_Para.m_dTableOriginX = 5.0;
    m_card.m_Para.m_dTableOriginY = 7.0;
    Read({"G0X20Y30Z5", "G1Z0", "G1X40", "G1Y50"});
    m_doc.ConvertGCodePath();
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 1);
    const CBox3D box = m_doc.m_arrCurves[0]->GetBoundingRect(true);
    EXPECT_NEAR(box.m_dMinX, 5.0, 1e-9);
    EXPECT_NEAR(box.m_dMinY, 7.0, 1e-9);
}

// Without a cut the conversion must not add even an empty curve, so the rectangle stays alone.
TEST_F(GCodePath, RaisedMovesOnlyGiveNothing) {
    Add(MakeRectangle(0, 0, 10, 10));
    Read({"G0Z5", "G0X10", "G0Y10"});
    m_doc.ConvertGCodePath();
    EXPECT_EQ(m_doc.m_arrCurves.GetSize(), 1);
}

// Runs the conversion on one thread while the other walks the curve list. The conversion has to
// hold g_csViewDraw whenever it changes the list, or the walk could read a list being moved or a
// half-built curve.
TEST_F(GCodePath, ConversionWhileTheViewRepaints) {
    std::vector<const char*> program{"G0X0Y0Z5", "G1Z0"};
    std::vector<std::string> moves;
    for (int i = 1; i <= 400; ++i) {
        // Y alternates between 1 and 0, so the moves don't fall on one straight line.
        moves.push_back("G1X" + std::to_string(i) + "Y" + std::to_string(i % 2));
    }
    // The pointers are taken after moves is complete. Growing the vector could move its strings
    // and leave earlier pointers dangling.
    for (const std::string& move : moves) {
        program.push_back(move.c_str());
    }
    program.push_back("G0Z5");
    Read(program);
    Add(MakeRectangle(0, 0, 10, 10));
    std::atomic<bool> done{false};
    // The card's worker runs the job through the document's card interface.
    CCardDocument* job = &m_doc;
    std::thread worker([&] {
        job->ConvertGCodePath();
        done = true;
    });
    double sum = 0.0;
    // The view draws under the view-drawing lock only.
    while (!done) {
        // The lock is taken anew in each pass and released at its end, which gives the worker a
        // chance to get in.
        CSemaphoreLock lock(&g_csViewDraw);
        for (INT_PTR i = 0; i < m_doc.m_arrCurves.GetSize(); ++i) {
            CCompoundCurve* curve = m_doc.m_arrCurves[i];
            for (INT_PTR v = 0; v < curve->m_aVertices.GetSize(); ++v) {
                sum += curve->m_aVertices[v]->m_dX;
            }
        }
    }
    worker.join();
    // Using the sum keeps the reads from being optimised away. Every X in the document is 0 or
    // more, so a negative sum would mean bad data was read.
    EXPECT_GE(sum, 0.0);
    EXPECT_EQ(m_doc.m_arrCurves.GetSize(), 2);
}

// What one program did to the document. The curve count includes the rectangle placed there
// beforehand.
struct GCodeAnswer {
    bool accepted = false;
    INT_PTR curves = 0;
    bool seedFirst = false;
};

TEST_F(GCodePath, BadProgramsThroughTheConversion) {
    const std::string sample =
        "G21\nG90\nG0X0Y0Z5\nG1Z0F100\nG1X10\nG2X20Y0I5J0\nG1Y10\nG0Z5\nG0X30\nG1Z0\nG3X30Y0I0J-5\nM30\n";
    auto read = [&](const std::string& bytes) {
        m_doc.DeleteContents();
        // This rectangle stands for a drawing already open. It must still be the first curve
        // afterwards, whether the program was accepted or refused.
        CCompoundCurve* rect = Add(MakeRectangle(500, 500, 510, 510));
        std::vector<CString> lines;
        std::istringstream in(bytes);
        std::string line;
        while (std::getline(in, line)) {
            // Going through c_str() ends a line at its first zero byte, so whatever follows such a
            // byte does not reach the reader.
            lines.emplace_back(line.c_str());
        }
        m_doc.m_gcodeReader.Reset(CPoint3D(0, 0, 0));
        GCodeAnswer answer;
        answer.accepted = m_doc.m_gcodeReader.ReadProgram(lines).IsAccepted();
        // A refused program adds nothing: the conversion does not run.
        if (answer.accepted) {
            m_doc.ConvertGCodePath();
        }
        answer.curves = m_doc.m_arrCurves.GetSize();
        answer.seedFirst = answer.curves > 0 && m_doc.m_arrCurves[0] == rect;
        return answer;
    };
    // An accepted program may give any number of curves, but a refused one must leave exactly the
    // rectangle.
    auto expect = [](const std::string&, const GCodeAnswer& answer) {
        EXPECT_TRUE(answer.seedFirst);
        if (!answer.accepted) {
            EXPECT_EQ(answer.curves, 1);
        }
    };
    auto cases = ruviri::test::StandardBadInputs<GCodeAnswer>(sample, "G1X1Y1Z0", expect);
    cases.push_back({"huge count", "G0Z5\nG1Z0\nG2X0Y0I1" + std::string(5000, '9') + "J0\n", {}});
    ruviri::test::RunBadInputs<GCodeAnswer>(cases, read);
}

}  // namespace

/*
 * Pins down the rules of the ring list and of the polylines that can be its nodes. A node knows
 * its owner and can be in one list at a time; removing, replacing or moving it changes that owner
 * and copies nothing. The list does not own its nodes, so the tests use locals and unique_ptr
 * objects as members. The polyline tests cover joining two runs of points at a common end and the
 * limit set by the 16-bit point count.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "io/PolyLineCore/OL_List.h"
#include "io/PolyLineCore/PolyLineX.h"

namespace {

// Members in ring order, walked the way the plotter import walks them.
std::vector<OL_Object*> Members(const OL_List& list) {
    // GetNext gives null after the last member although the nodes form a ring, which is what ends
    // this walk.
    std::vector<OL_Object*> out;
    for (OL_Object* node = list.GetHead(); node != nullptr; node = list.GetNext(node))
        out.push_back(node);
    return out;
}

std::unique_ptr<CPolyLineX> MakePolyline(std::vector<CPoint> points, WORD pen) {
    auto polyline = std::make_unique<CPolyLineX>();
    // An empty vector skips SetPoints, so the polyline stays as constructed and its pen stays 0
    // whatever was passed. The count is narrowed to WORD, so callers must stay within 65535
    // points.
    if (!points.empty())
        polyline->SetPoints(points.data(), static_cast<WORD>(points.size()), pen);
    return polyline;
}

std::vector<std::pair<int, int>> PointsOf(const CPolyLineX& polyline) {
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < polyline.GetPointCount(); ++i)
        out.emplace_back(polyline.GetPoint(i).x, polyline.GetPoint(i).y);
    return out;
}

}  // namespace

TEST(OL_List, EmptyListHasNoMembers) {
    OL_List list;
    OL_Object stranger;
    EXPECT_EQ(list.GetHead(), nullptr);
    EXPECT_EQ(list.GetTail(), nullptr);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.Remove(&stranger), nullptr);
    EXPECT_EQ(list.Remove(nullptr), nullptr);
    EXPECT_FALSE(list.Contains(&stranger));
}

TEST(OL_List, AddRefusesANodeThatIsAlreadyInAList) {
    OL_List list;
    OL_List other;
    OL_Object a;
    OL_Object b;
    ASSERT_EQ(list.Add(&a), 1);
    ASSERT_EQ(other.Add(&b), 1);
    EXPECT_EQ(list.Add(&a), 0);
    EXPECT_EQ(list.Add(&b), 0);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(other.GetCount(), 1);
    EXPECT_EQ(b.GetOwner(), &other);
    EXPECT_EQ(Members(list), std::vector<OL_Object*>({&a}));
    list.Remove(&a);
    other.Remove(&b);
}

TEST(OL_List, GetNextStopsAtTheLastMemberAndAtStrangers) {
    OL_List list;
    OL_List other;
    OL_Object a;
    OL_Object b;
    OL_Object c;
    list.Add(&a);
    list.Add(&b);
    other.Add(&c);
    EXPECT_EQ(list.GetNext(&a), &b);
    EXPECT_EQ(list.GetNext(&b), nullptr);
    // c is linked, but into the other list, so the walk ends here instead of crossing into a
    // foreign ring.
    EXPECT_EQ(list.GetNext(&c), nullptr);
    EXPECT_EQ(list.GetNext(nullptr), nullptr);
}

// A list of the three members a, b, c.
class OL_ListOfThree : public ::testing::Test {
protected:
    void SetUp() override {
        list.Add(&a);
        list.Add(&b);
        list.Add(&c);
    }
    OL_List list;
    OL_Object a;
    OL_Object b;
    OL_Object c;
};

TEST_F(OL_ListOfThree, RemoveReturnsThePredecessor) {
    OL_Object* previous = list.Remove(&a);
    ASSERT_NE(previous, nullptr);
    EXPECT_FALSE(list.Contains(previous));  // the head node
    EXPECT_EQ(list.GetHead(), &b);
    EXPECT_EQ(a.GetOwner(), nullptr);
    EXPECT_EQ(list.Remove(&c), &b);
    EXPECT_EQ(list.GetTail(), &b);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.Remove(&c), nullptr);
}

TEST_F(OL_ListOfThree, ReplaceTakesTheMembersPlace) {
    // Destroyed at the end of the test body, before the fixture's list, so it leaves the ring
    // through its own destructor.
    OL_Object fresh;
    EXPECT_EQ(list.Replace(&a, &b), 0);  // a already has an owner
    ASSERT_EQ(list.Replace(&fresh, &b), 1);
    EXPECT_EQ(Members(list), std::vector<OL_Object*>({&a, &fresh, &c}));
    EXPECT_EQ(b.GetOwner(), nullptr);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.Replace(&b, &b), 0);  // b is no longer a member
}

TEST(OL_List, AppendListMovesEveryNodeInOrder) {
    OL_List target;
    OL_List source;
    OL_Object nodes[5];
    target.Add(&nodes[0]);
    target.Add(&nodes[1]);
    for (int i = 2; i < 5; ++i)
        source.Add(&nodes[i]);
    // The result of a move is the source's address as an integer; an empty source or the list
    // itself gives 0.
    EXPECT_EQ(target.AppendList(&source), reinterpret_cast<INT_PTR>(&source));
    EXPECT_EQ(target.GetCount(), 5);
    EXPECT_EQ(Members(target),
              std::vector<OL_Object*>({&nodes[0], &nodes[1], &nodes[2], &nodes[3], &nodes[4]}));
    for (OL_Object& node : nodes)
        EXPECT_EQ(node.GetOwner(), &target);
    EXPECT_EQ(source.GetCount(), 0);
    EXPECT_EQ(source.GetHead(), nullptr);
    EXPECT_EQ(target.AppendList(&source), 0);
    EXPECT_EQ(target.AppendList(&target), 0);
    EXPECT_EQ(target.GetTail(), &nodes[4]);
}

// TakeList has three kinds of result: the source's address after a move, 0 for an empty source,
// and the target's count when it refuses. A nonzero result alone therefore does not prove that
// nodes moved.
TEST(OL_List, TakeListOnlyFillsAnEmptyList) {
    OL_List target;
    OL_List source;
    OL_Object a;
    OL_Object b;
    OL_Object c;
    source.Add(&a);
    source.Add(&b);
    EXPECT_EQ(target.TakeList(&source), reinterpret_cast<INT_PTR>(&source));
    EXPECT_EQ(Members(target), std::vector<OL_Object*>({&a, &b}));
    EXPECT_EQ(source.GetCount(), 0);
    // The target holds two members here, yet the result is 0 and not 2: an empty source decides
    // before the target's count does.
    EXPECT_EQ(target.TakeList(&source), 0);
    source.Add(&c);
    EXPECT_EQ(target.TakeList(&source), 2);  // target not empty: its count, nothing moves
    EXPECT_EQ(source.GetHead(), &c);
}

TEST(OL_List, DeletingAMemberOrTheListKeepsTheRingSound) {
    auto list = std::make_unique<OL_List>();
    auto a = std::make_unique<OL_Object>();
    auto b = std::make_unique<OL_Object>();
    list->Add(a.get());
    list->Add(b.get());
    // Deleting a member unlinks it first, so the list never keeps a pointer to a dead node.
    a.reset();
    EXPECT_EQ(list->GetCount(), 1);
    EXPECT_EQ(list->GetHead(), b.get());
    // Deleting the list only detaches b, which its unique_ptr still owns.
    list.reset();
    EXPECT_EQ(b->GetOwner(), nullptr);
}

TEST(CPolyLineX, NewPolylineHasNoPoints) {
    CPolyLineX polyline;
    CPoint point(7, 7);
    EXPECT_EQ(polyline.GetPointCount(), 0);
    EXPECT_EQ(polyline.GetPen(), 0);
    EXPECT_FALSE(polyline.IsMark());
    EXPECT_EQ(polyline.GetFirstPoint(point), -1);
    EXPECT_EQ(polyline.GetLastPoint(point), -1);
    // A failed query leaves the caller's point as it was.
    EXPECT_EQ(point.x, 7);
    polyline.Reverse();
    EXPECT_EQ(polyline.GetPointCount(), 0);
}

// The partner must touch the end of a, here (10,0), with either of its ends. The common point is
// stored once, so 2 + 2 points give 3. A partner that lies backward is itself reversed and stays
// so, as bAfter shows; a is not reversed to meet a partner at its start.
TEST(CPolyLineX, TryJoin) {
    using Points = std::vector<std::pair<int, int>>;
    struct Case {
        const char* name;
        std::vector<CPoint> b;
        WORD penB;
        bool joined;
        Points a;
        Points bAfter;
    };
    const Case cases[] = {
        {"end to start", {{10, 0}, {20, 0}}, 1, true, {{0, 0}, {10, 0}, {20, 0}}, {{10, 0}, {20, 0}}},
        {"backward partner", {{20, 0}, {10, 0}}, 1, true, {{0, 0}, {10, 0}, {20, 0}}, {{10, 0}, {20, 0}}},
        {"another pen", {{10, 0}, {20, 0}}, 2, false, {{0, 0}, {10, 0}}, {{10, 0}, {20, 0}}},
        {"no common end", {{0, 0}, {5, 5}}, 1, false, {{0, 0}, {10, 0}}, {{0, 0}, {5, 5}}},
        {"empty partner", {}, 1, false, {{0, 0}, {10, 0}}, {}},
    };
    for (const Case& c : cases) {
        auto a = MakePolyline({{0, 0}, {10, 0}}, 1);
        auto b = MakePolyline(c.b, c.penB);
        EXPECT_EQ(a->TryJoin(b.get()), c.joined) << c.name;
        EXPECT_EQ(PointsOf(*a), c.a) << c.name;
        EXPECT_EQ(PointsOf(*b), c.bAfter) << c.name;
    }
}

TEST(CPolyLineX, TryJoinRefusesToPassTheSixteenBitCount) {
    std::vector<CPoint> many(40000);
    for (int i = 0; i < 40000; ++i)
        many[static_cast<std::size_t>(i)] = CPoint(i, 0);
    auto a = MakePolyline(many, 1);
    // Starts at the last point of a, (39999,0), with the same pen, so only the count can refuse
    // the join: 40000 + 40000 - 1 = 79999 is above 65535.
    for (int i = 0; i < 40000; ++i)
        many[static_cast<std::size_t>(i)] = CPoint(39999 + i, 0);
    auto b = MakePolyline(many, 1);
    EXPECT_FALSE(a->TryJoin(b.get()));
    EXPECT_EQ(a->GetPointCount(), 40000);
    // Keeps the first 25536 points and so the common start; 40000 + 25536 - 1 = 65535 is the
    // largest count that fits.
    many.resize(65535 - 40000 + 1);
    auto fits = MakePolyline(many, 1);
    EXPECT_TRUE(a->TryJoin(fits.get()));
    EXPECT_EQ(a->GetPointCount(), 65535);
}

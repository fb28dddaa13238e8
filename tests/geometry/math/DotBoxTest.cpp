#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <thread>
#include <vector>

#include "geometry/math/Box3D.h"
#include "geometry/math/Dot.h"
#include "tests/geometry/GeometryTestSupport.h"

namespace {

using geometry_test::LoadFailureCause;
using geometry_test::LoadObject;
using geometry_test::StoreObject;
using geometry_test::WithFirstSchema;

constexpr double kPi = std::numbers::pi;

TEST(Dot, ConstructionAndCopyRules) {
    const CDot plain;
    EXPECT_EQ(plain.GetOwnerIndex(), 0);
    const CDot placed(1, 2, 3);
    EXPECT_EQ(placed.GetOwnerIndex(), -1);

    CDot source(1, 2, 3);
    source.SetX2(4);
    source.SetY2(5);
    source.SetOwnerKind(-2);
    source.SetOwnerIndex(7);
    source.SetFlag(1);
    source.SetBulge(0.5);
    source.SetAttr(2);
    source.SetAttrValue(3);
    source.SetValue(6);
    source.SetOwnerSlot(9);
    source.SetOwner(&source);

    const CDot copy(source);
    EXPECT_EQ(copy.GetX2(), 4);
    EXPECT_EQ(copy.GetY2(), 5);
    EXPECT_EQ(copy.GetFlag(), 1);
    EXPECT_EQ(copy.GetAttr(), 2);
    EXPECT_EQ(copy.GetAttrValue(), 3);
    EXPECT_EQ(copy.GetValue(), 6);
    EXPECT_EQ(copy.GetOwnerKind(), 0);
    EXPECT_EQ(copy.GetOwnerIndex(), 0);
    EXPECT_EQ(copy.GetBulge(), 0);
    EXPECT_EQ(copy.GetOwnerSlot(), 0);
    EXPECT_EQ(copy.GetOwner(), nullptr);

    CDot cleared(source);
    cleared.SetXYZ(7, 8, 9);
    EXPECT_EQ(cleared.GetValue(), 0);
    EXPECT_EQ(cleared.GetAttr(), 0);
    EXPECT_EQ(cleared.GetAttrValue(), 0);
    EXPECT_EQ(cleared.GetFlag(), 1);

    CDot saved(1, 2, 3);
    saved.SaveCopy();
    saved.SetXYZ(5, 6, 7);
    saved.RestoreCopy();
    EXPECT_EQ(saved.m_dX, 1);
    EXPECT_EQ(saved.m_dY, 2);
    EXPECT_EQ(saved.m_dZ, 7);
}

// The fields beside the coordinates live in a part made on first use: a dot reads the same
// whether or not it was made, and a copy or an assignment carries what the dot held.
TEST(Dot, FieldsBesideTheCoordinatesReadTheSameWithAndWithoutTheirPart) {
    // The (x, y, z) constructor's owner index -1 survives the first setter of another field, and
    // setting an owner index of 0 or -1 needs no part.
    CDot placed(1, 2, 3);
    placed.SetFlag(3);
    EXPECT_EQ(placed.GetOwnerIndex(), -1);
    CDot reindexed(1, 2, 3);
    reindexed.SetOwnerIndex(0);
    EXPECT_EQ(reindexed.GetOwnerIndex(), 0);
    reindexed.SetOwnerIndex(-1);
    EXPECT_EQ(reindexed.GetOwnerIndex(), -1);
    reindexed.SetOwnerIndex(12);
    EXPECT_EQ(reindexed.GetOwnerIndex(), 12);

    // A negative zero is a value, not the default.
    CDot signedZero;
    signedZero.SetBulge(-0.0);
    EXPECT_TRUE(std::signbit(signedZero.GetBulge()));
    const CDot copied(signedZero);
    EXPECT_FALSE(std::signbit(copied.GetBulge()));  // the copy does not take the bulge

    // Assignment copies every field, the owner record and the saved copy included, both ways
    // between a dot with its part and one without.
    CDot full(4, 5, 6);
    full.SetX2(1);
    full.SetOwnerKind(-6);
    full.SetOwnerIndex(8);
    full.SetBulge(0.25);
    full.SetOwner(&full);
    full.SetOwnerSlot(2);
    full.SetValue(9);
    full.SaveCopy();
    CDot target;
    target = full;
    EXPECT_EQ(target.m_dZ, 6);
    EXPECT_EQ(target.GetX2(), 1);
    EXPECT_EQ(target.GetOwnerKind(), -6);
    EXPECT_EQ(target.GetOwnerIndex(), 8);
    EXPECT_EQ(target.GetBulge(), 0.25);
    EXPECT_EQ(target.GetOwner(), &full);
    EXPECT_EQ(target.GetOwnerSlot(), 2);
    EXPECT_EQ(target.GetValue(), 9);
    target.SetXYZ(0, 0, 0);
    target.RestoreCopy();
    EXPECT_EQ(target.m_dX, 4);
    EXPECT_EQ(target.m_dY, 5);
    target = CDot(7, 8, 9);
    EXPECT_EQ(target.GetOwnerIndex(), -1);
    EXPECT_EQ(target.GetOwnerKind(), 0);
    EXPECT_EQ(target.GetX2(), 0);
    EXPECT_EQ(target.GetOwner(), nullptr);

    // A reset keeps what a copy keeps, with or without the part.
    full.ResetToCopy();
    EXPECT_EQ(full.GetOwnerIndex(), 0);
    EXPECT_EQ(full.GetOwner(), nullptr);
    EXPECT_EQ(full.GetValue(), 9);
    CDot bare(1, 1, 1);
    bare.ResetToCopy();
    EXPECT_EQ(bare.GetOwnerIndex(), 0);
}

TEST(Dot, EqualityTolerances) {
    const CDot a(1, 1, 0);
    const CDot apart(1.0005, 1, 0);
    const CDot higher(1, 1, 5);
    EXPECT_TRUE(a.IsNear(&apart));
    EXPECT_FALSE(a.IsEqual(&apart));
    EXPECT_TRUE(a.IsEqual(&higher));
    EXPECT_TRUE(a.IsNear(&higher));
    EXPECT_FALSE(a.IsEqual(nullptr));
    EXPECT_FALSE(a.IsNear(nullptr));
    EXPECT_FALSE(CDot::IsNear(&a, nullptr));
    EXPECT_TRUE(CDot::IsNear(&apart, &higher));
    const CDot far(1.0011, 1, 0);
    EXPECT_FALSE(CDot::IsNear(&a, &far));
    EXPECT_TRUE(a.IsAt(1, 1));
    EXPECT_EQ(a.DistanceTo(&higher), 5);
    EXPECT_EQ(a.DistanceXY(&higher), 0);

    CDot start(0, 0, 0), end(0, 0, 0);
    start.SetOwnerKind(1);
    end.SetOwnerKind(-1);
    start.SetOwnerIndex(4);
    end.SetOwnerIndex(4);
    EXPECT_TRUE(start.IsOtherEnd(&end));
    end.SetOwnerIndex(5);
    EXPECT_FALSE(start.IsOtherEnd(&end));
}

TEST(Dot, DirectionAngles) {
    const CDot origin(0, 0, 0);
    struct Case {
        double x, y, radians;
    };
    const Case cases[] = {
        {0, 0, 0},     {5e-6, 0, 0},    {-1, 0, kPi},          {0, -1, 3 * kPi / 2},
        {1, -1e-9, 0}, {0, 1, kPi / 2}, {-1, -1, 5 * kPi / 4},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(origin.GetAngle(c.x, c.y, 1), c.radians, 1e-12) << c.x << ", " << c.y;
    }
    const CDot left(-1, 0, 0);
    EXPECT_NEAR(origin.GetAngle(&left, 0), 180.0, 1e-12);
}

TEST(Dot, TurnDirection) {
    const CDot a(0, 0, 0), b(1, 0, 0), up(1, 1, 0), down(1, -1, 0), on(2, 0, 0);
    EXPECT_EQ(a.GetTurn(&b, &up), 0);
    EXPECT_EQ(a.GetTurn(&b, &down), 1);
    EXPECT_EQ(a.GetTurn(&b, &on), -1);
    // Legs of 0.0005: the cross product 2.5e-8 is scaled by 1e6 before the 1e-6 test.
    const CDot s(0.0005, 0, 0), t(0.0005, 0.00005, 0);
    EXPECT_EQ(a.GetTurn(&s, &t), 0);
    // A cross product of 5e-7 counts as a turn only where a leg is under 0.1 long (scaled by 100);
    // a leg's length takes its height in too.
    struct Leg {
        double x, z;
        int expected;
    };
    const Leg legs[] = {{0.0999, 0.0, 0}, {0.1000001, 0.0, -1}, {0.2, 0.0, -1}, {0.05, 1.0, -1}};
    for (const Leg& leg : legs) {
        const CDot end(leg.x, 0, leg.z), next(2 * leg.x, 5e-7 / leg.x, 2 * leg.z);
        EXPECT_EQ(a.GetTurn(&end, &next), leg.expected) << leg.x << ", " << leg.z;
    }
    // A short leg beside a long one: the side of a clear turn, either way, whatever the scale; no
    // side for a point that is not a number.
    struct Far {
        double x, y;
        int expected;
    };
    const Far far[] = {{100, 1, 0}, {100, -1, 1}, {-100, 1e-3, 0}, {-100, -1e-3, 1}, {100, std::nan(""), -1}};
    for (const Far& f : far) {
        const CDot next(f.x, f.y, 0);
        EXPECT_EQ(a.GetTurn(&s, &next), f.expected) << f.x << ", " << f.y;
    }
}

TEST(Dot, Transformations) {
    CDot p(3, 4, 2);
    const CDot a(0, 0, 0), b(1, 1, 0);
    p.Mirror(&a, &b);
    EXPECT_NEAR(p.m_dX, 4, 1e-12);
    EXPECT_NEAR(p.m_dY, 3, 1e-12);
    EXPECT_EQ(p.m_dZ, 0);

    CDot q(3, 4, 2);
    const CDot at(0, 1, 0);
    q.Mirror(&at, &at);  // a degenerate line mirrors in the horizontal through a
    EXPECT_NEAR(q.m_dX, 3, 1e-12);
    EXPECT_NEAR(q.m_dY, -2, 1e-12);

    CDot r(2, 1, 5);
    r.RotateAbout(1, 1, kPi / 2);
    EXPECT_NEAR(r.m_dX, 1, 1e-12);
    EXPECT_NEAR(r.m_dY, 2, 1e-12);
    EXPECT_EQ(r.m_dZ, 5);

    CDot s(2, 3, 5);
    s.ScaleAbout(&b, 2);
    EXPECT_EQ(s.m_dX, 3);
    EXPECT_EQ(s.m_dY, 5);
    EXPECT_EQ(s.m_dZ, 5);
}

TEST(Dot, ArchiveRoundTrip) {
    CDot dot(1.5, -2.5, 3.25);
    dot.SetFlag(4);
    dot.SetX2(7);
    const auto bytes = StoreObject(&dot);
    const auto loaded = LoadObject<CDot>(bytes);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_dX, 1.5);
    EXPECT_EQ(loaded->m_dY, -2.5);
    EXPECT_EQ(loaded->m_dZ, 3.25);
    EXPECT_EQ(loaded->GetFlag(), 0);
    EXPECT_EQ(loaded->GetX2(), 0);

    // Schemas 2 to 4 are accepted and read nothing; others fail.
    const auto older = LoadObject<CDot>(WithFirstSchema(bytes, 3));
    ASSERT_NE(older, nullptr);
    EXPECT_EQ(older->m_dX, 0);
    EXPECT_EQ(LoadFailureCause<CDot>(WithFirstSchema(bytes, 5)), CArchiveException::badSchema);
}

TEST(Box3D, ContainmentAndOverlap) {
    CBox3D box;
    box.Set(0, 10, 0, 10, 0, 0);
    CBox3D touching;
    touching.Set(10, 20, 0, 10, 0, 0);
    EXPECT_TRUE(box.IsApart(touching));
    EXPECT_TRUE(box.Overlaps(touching));
    EXPECT_FALSE(box.IsInside(box));
    EXPECT_TRUE(box.IsWithin(box));
    CBox3D inner;
    inner.Set(1, 9, 1, 9, 0, 0);
    EXPECT_TRUE(inner.IsInside(box));
    EXPECT_TRUE(box.IsApartOrAround(inner));
    EXPECT_FALSE(inner.IsApartOrAround(box));
    EXPECT_TRUE(box.ContainsXY(10, 0));
    EXPECT_FALSE(box.Contains(CPoint3D(10.1, 0, 0)));
}

TEST(Box3D, SameWithinAThousandth) {
    CBox3D a, b, c;
    a.Set(0, 10, 0, 10, 0, 0);
    b.Set(0.0005, 10.0005, 0, 10, 0, 0);
    c.Set(0.001, 10, 0, 10, 0, 0);
    EXPECT_TRUE(a.IsSameAs(b));
    EXPECT_FALSE(a.IsSameAs(c));
    EXPECT_TRUE(a.IsSameSize(b));
}

TEST(Box3D, Transforms) {
    CBox3D box;
    box.Set(0, 10, 0, 4, -2, 2);
    box.Inflate(0.1);
    EXPECT_DOUBLE_EQ(box.m_dMinX, -0.5);
    EXPECT_DOUBLE_EQ(box.m_dMaxX, 10.5);

    CBox3D scaled;
    scaled.Set(10, 12, 20, 21, 1, 2);
    scaled.ScaleAbout(CPoint3D(10, 20, 0), 2);
    EXPECT_EQ(scaled.m_dMaxX, 14);
    EXPECT_EQ(scaled.m_dMaxY, 22);
    EXPECT_EQ(scaled.m_dMaxZ, 2);

    CBox3D turned;
    turned.Set(0, 4, 0, 2, 0, 0);
    turned.RotateAbout(90, turned.GetCenterPoint());
    EXPECT_NEAR(turned.GetWidth(), 2, 1e-12);
    EXPECT_NEAR(turned.GetHeight(), 4, 1e-12);
    EXPECT_NEAR(turned.GetCenterPoint().m_dX, 2, 1e-12);
    EXPECT_NEAR(turned.GetCenterPoint().m_dY, 1, 1e-12);

    CBox3D square;
    square.Set(-1, 1, -1, 1, 0, 0);
    square.RotateAbout(45, CPoint3D(0, 0, 0));
    EXPECT_NEAR(square.GetWidth(), 2 * std::sqrt(2.0), 1e-12);

    CBox3D cleared;
    cleared.Set(1, 2, 3, 4, 5, 6);
    cleared.Clear();
    EXPECT_TRUE(cleared.GetCenterPoint().IsEqual(CPoint3D(0, 0, 0)));
    EXPECT_EQ(cleared.GetCenter().GetOwnerIndex(), -1);
}

}  // namespace

// Threads that make and free dots side by side (as the import's curve building does) each get dots
// of their own: no dot is handed out twice while it lives, whichever thread freed it before, and
// the dots a thread kept when it ended serve the threads after it.
TEST(Dot, DotsMadeAndFreedOnManyThreadsAreNeverHandedOutTwice) {
    constexpr int kThreads = 4;
    constexpr int kDots = 20000;
    std::vector<std::vector<CDot*>> kept(kThreads);
    for (int round = 0; round < 2; ++round) {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([t, &kept] {
                std::vector<CDot*> made;
                for (int i = 0; i < kDots; ++i) {
                    made.push_back(new CDot(t, i, 0));
                    // Every third dot goes again at once, so the thread reuses what it freed.
                    if (i % 3 == 2) {
                        delete made.back();
                        made.pop_back();
                    }
                }
                // Half the rest is freed here; the other half by the main thread later.
                for (std::size_t i = 0; i < made.size(); i += 2) {
                    delete made[i];
                    made[i] = nullptr;
                }
                for (CDot* dot : made) {
                    if (dot != nullptr) {
                        kept[t].push_back(dot);
                    }
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
    }
    std::set<const CDot*> distinct;
    std::size_t total = 0;
    for (int t = 0; t < kThreads; ++t) {
        for (const CDot* dot : kept[t]) {
            ++total;
            distinct.insert(dot);
            ASSERT_EQ(dot->m_dX, t);
            ASSERT_EQ(dot->m_dZ, 0);
        }
    }
    EXPECT_EQ(distinct.size(), total);
    for (std::vector<CDot*>& dots : kept) {
        for (CDot* dot : dots) {
            delete dot;
        }
    }
}

// A closed job's dots go back to the system a whole block at a time: a block that still holds a
// live dot stays, with that dot as it was, and the dots made afterwards never land on a live one.
TEST(Dot, WholeFreeBlocksAreGivenBackAndLiveDotsKeepTheirs) {
    ReleaseFreeDotBlocks();
    std::vector<CDot*> made;
    for (int i = 0; i < 200000; ++i) {
        made.push_back(new CDot(i, -i, 0.5));
    }
    // One dot in every 50,000 lives on; the rest is the closed job.
    std::vector<CDot*> live;
    for (std::size_t i = 0; i < made.size(); ++i) {
        if (i % 50000 == 7) {
            live.push_back(made[i]);
        } else {
            delete made[i];
        }
    }
    const std::size_t given = ReleaseFreeDotBlocks();
    if (given == 0) {
        for (CDot* dot : live) {
            delete dot;
        }
        GTEST_SKIP() << "dots come from the allocator in this build";
    }
    // The dots were made in a row: the blocks between the live ones were wholly free.
    EXPECT_GE(given, 100000 * sizeof(CDot));
    EXPECT_LE(given, 200000 * sizeof(CDot));
    // Nothing more came back: a second call frees nothing.
    EXPECT_EQ(ReleaseFreeDotBlocks(), 0u);
    std::set<const CDot*> taken(live.begin(), live.end());
    std::vector<CDot*> again;
    for (int i = 0; i < 200000; ++i) {
        CDot* dot = new CDot(1, 2, 3);
        EXPECT_TRUE(taken.insert(dot).second) << i;
        again.push_back(dot);
    }
    for (std::size_t k = 0; k < live.size(); ++k) {
        const double i = static_cast<double>(k * 50000 + 7);
        EXPECT_EQ(live[k]->m_dX, i);
        EXPECT_EQ(live[k]->m_dY, -i);
        EXPECT_EQ(live[k]->m_dZ, 0.5);
        delete live[k];
    }
    for (CDot* dot : again) {
        delete dot;
    }
    // Everything is free again: the blocks go, those of the live dots too.
    EXPECT_GT(ReleaseFreeDotBlocks(), 0u);
}

/*
 * Opens the card and offers short helpers over the GT_ calls, for moves of single profiles and for
 * coordinate system 1. The GT_ functions take no card object, so the helpers can be static.
 * Virtual time moves on as calls are made, which is why the waiting helpers simply poll. A test
 * sets up the profile or system first, then updates or queues, then waits.
 */
#pragma once
// A virtual-time simulated card, opened, for each test.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/gts/Gts.h"
#include "platform/gts/SimCard.h"

namespace gts_test {

class CardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(GT_SetCardNo(0), 0);
        ASSERT_EQ(GT_Open(0, 1), 0);
    }

    // EXPECT and not ASSERT here, because gtest's ASSERT can return only from a void function.
    static long Status(short profile) {
        long status = 0;
        EXPECT_EQ(GT_GetSts(profile, &status), 0);
        return status;
    }
    static bool Moving(short profile) { return Status(profile) & kGtsStatusMoving; }
    static double Position(short profile) {
        double position = 0;
        EXPECT_EQ(GT_GetPrfPos(profile, &position), 0);
        return position;
    }

    // Servo on, trapezoid mode with the given record and velocity.
    static void Trap(short profile, double acceleration, double deceleration, short smoothTime,
                     double velocity) {
        ASSERT_EQ(GT_AxisOn(profile), 0);
        ASSERT_EQ(GT_PrfTrap(profile), 0);
        // The record is read first and then written back, so a field not set below would keep the
        // card's value.
        GtsTrapParameters trap;
        ASSERT_EQ(GT_GetTrapPrm(profile, &trap), 0);
        trap.acceleration = acceleration;
        trap.deceleration = deceleration;
        trap.startVelocity = 0;
        trap.smoothTime = smoothTime;
        ASSERT_EQ(GT_SetTrapPrm(profile, &trap), 0);
        ASSERT_EQ(GT_SetVel(profile, velocity), 0);
    }

    // Hands back the result of the update, so that a test can expect a refusal. Profile 3 gives
    // the mask 1 << 2 = 4.
    static short MoveTo(short profile, long target) {
        EXPECT_EQ(GT_SetPos(profile, target), 0);
        return GT_Update(1L << (profile - 1));
    }

    // Polls the status without sleeping until the profile rests.
    static void WaitRest(short profile) {
        // The guard ends a wait that would never finish. It raises no failure then, so the test
        // has to check the outcome itself.
        for (int guard = 0; guard < 10'000'000 && Moving(profile); ++guard) {
        }
    }

    // Coordinate system 1 over profiles 1 to dimension, origin 0.
    static void SetupCrd(short dimension, double maxVelocity = 5000, double maxAcceleration = 100) {
        GtsCrdParameters prm;
        prm.dimension = dimension;
        for (short k = 0; k < dimension; ++k) {
            prm.profile[k] = static_cast<short>(k + 1);
            ASSERT_EQ(GT_AxisOn(static_cast<short>(k + 1)), 0);
        }
        prm.maxVelocity = maxVelocity;
        prm.maxAcceleration = maxAcceleration;
        prm.evenTime = 10;
        prm.setOrigin = 1;
        ASSERT_EQ(GT_SetCrdPrm(1, &prm), 0);
    }

    static void SetupLookAhead(long segments, double turnTime, double acceleration) {
        ASSERT_EQ(GT_SetupLookAheadCrd(1, 0), 0);
        GtsLookAheadParameters la;
        la.segmentCount = segments;
        la.turnTime = turnTime;
        la.acceleration = acceleration;
        for (double& scale : la.axisScale)
            scale = 1000;
        la.axisRelation[0] = 1;
        la.axisRelation[1] = 2;
        la.axisRelation[2] = 3;
        ASSERT_EQ(GT_InitLookAheadEx(1, &la, 0, 0, nullptr), 0);
    }

    static short Run() {
        short run = 0;
        long segments = 0;
        EXPECT_EQ(GT_CrdStatus(1, &run, &segments, 0), 0);
        return run;
    }

    // Polls the coordinate system without sleeping until it no longer runs.
    static void WaitCrd() {
        for (int guard = 0; guard < 10'000'000 && Run() == 1; ++guard) {
        }
    }

    // Built before SetUp runs, and new for each test because gtest makes one fixture object per
    // test.
    ruviri::gts::SimCard card;
};

}  // namespace gts_test

// The launch maths: a solved pitch carries the projectile onto the target, raising it by the flatter of
// the two angles; targets out of reach, straight above and a world without gravity have no solution;
// the speed is held to its bounds. A launcher's velocity lobs on the target's heading, falls back to the
// raised forward (or, in range mode, straight at the target) when the lob has no solution, and its
// speed takes the bonuses and a range-mode charge.
#include "source/common/ai/weaponmanager/launchsolver.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Where a projectile launched at the pitch (about +x, from +z) is when it has covered the target's
// horizontal distance.
float HeightAtTarget(const COORD3& offset, float speed, float gravityY, float pitch) {
    const float x = std::sqrt(offset.x * offset.x + offset.z * offset.z);
    const float horizontal = speed * std::cos(pitch);
    const float t = x / horizontal;
    return speed * -std::sin(pitch) * t + 0.5f * gravityY * t * t;
}

TEST(LaunchSolver, ASolvedPitchLandsOnTheTargetAndAnUnreachableOneHasNone) {
    constexpr float G = -9.81f;
    struct tCase {
        const char* mName;
        COORD3 mOffset;
        float mSpeed;
        float mGravity;
        bool mSolved;
        float mFlightSpeed;  // the speed the solver works with
    } cases[] = {
        {"level", COORD3(6.0f, 0.0f, 8.0f), 20.0f, G, true, 20.0f},
        {"above", COORD3(0.0f, 5.0f, 10.0f), 20.0f, G, true, 20.0f},
        {"below", COORD3(-10.0f, -4.0f, 0.0f), 12.0f, G, true, 12.0f},
        {"out of reach", COORD3(1000.0f, 0.0f, 0.0f), 10.0f, G, false, 10.0f},
        {"straight above", COORD3(0.0f, 5.0f, 0.0f), 20.0f, G, false, 20.0f},
        {"no gravity", COORD3(10.0f, 0.0f, 0.0f), 20.0f, 0.0f, false, 20.0f},
        {"no speed lifted to the least", COORD3(0.05f, 0.0f, 0.0f), 0.0f, G, true, 1.0f},
        {"too fast held to the most", COORD3(0.0f, 0.0f, 50.0f), 5000.0f, G, true, 1000.0f},
    };
    for (const tCase& c : cases) {
        float pitch = 1.0f;
        ASSERT_EQ(SolveLaunchAngle(c.mOffset, c.mSpeed, c.mGravity, &pitch), c.mSolved) << c.mName;
        if (!c.mSolved) continue;
        // Up for a target level or higher; the flatter shot at a lower one may point down.
        if (c.mOffset.y >= 0.0f) { EXPECT_LE(pitch, 0.0f) << c.mName; }
        float held = 1.0f;
        ASSERT_TRUE(SolveLaunchAngle(c.mOffset, c.mFlightSpeed, c.mGravity, &held)) << c.mName;
        EXPECT_EQ(pitch, held) << c.mName;
        EXPECT_NEAR(HeightAtTarget(c.mOffset, c.mFlightSpeed, c.mGravity, pitch), c.mOffset.y, 0.02f) << c.mName;
        // The flatter of the pair: a level target is reached below 45 degrees.
        if (c.mOffset.y == 0.0f) { EXPECT_LT(-pitch, 0.7854f) << c.mName; }
    }
}

TEST(LaunchSolver, ALaunchersVelocityLobsOrFallsBackAndItsSpeedTakesTheBonusesAndTheCharge) {
    constexpr float G = -9.81f;
    const COORD3 forward(1.0f, 0.0f, 0.0f);
    struct tCase {
        const char* mName;
        COORD3 mOffset;
        bool mLob, mRangeMode;
        COORD3 mVelocity;  // NaN x: check the lob lands instead
    } cases[] = {
        {"lob on the target's heading", COORD3(0.0f, 0.0f, 10.0f), true, false, COORD3(std::nanf(""), 0.0f, 0.0f)},
        {"lob out of reach, raised forward", COORD3(0.0f, 0.0f, 5000.0f), true, false, COORD3(20.0f, 20.0f, 0.0f)},
        {"lob out of reach in range mode, straight", COORD3(0.0f, 0.0f, 5000.0f), true, true,
         COORD3(0.0f, 0.0f, 20.0f)},
        {"no lob, raised forward", COORD3(0.0f, 3.0f, 4.0f), false, false, COORD3(20.0f, 20.0f, 0.0f)},
        {"no lob in range mode, straight", COORD3(0.0f, 3.0f, 4.0f), false, true, COORD3(0.0f, 12.0f, 16.0f)},
    };
    for (const tCase& c : cases) {
        const COORD3 v = ComputeLaunchVelocity(c.mOffset, forward, 20.0f, c.mLob, c.mRangeMode, 45.0f, G);
        if (std::isnan(c.mVelocity.x)) {
            EXPECT_NEAR(v.x, 0.0f, 1e-4f) << c.mName;
            EXPECT_GT(v.y, 0.0f) << c.mName;
            EXPECT_NEAR(std::sqrt(v.LengthSquared()), 20.0f, 1e-3f) << c.mName;
            const float t = c.mOffset.z / v.z;
            EXPECT_NEAR(v.y * t + 0.5f * G * t * t, 0.0f, 0.02f) << c.mName;
            continue;
        }
        EXPECT_NEAR(v.x, c.mVelocity.x, 1e-3f) << c.mName;
        EXPECT_NEAR(v.y, c.mVelocity.y, 1e-3f) << c.mName;
        EXPECT_NEAR(v.z, c.mVelocity.z, 1e-3f) << c.mName;
    }
    struct tSpeed {
        bool mRangeMode, mCharging;
        float mCharge, mSpeed;
    } speeds[] = {
        {false, true, 2.0f, 15.0f},  // a charge counts only in range mode
        {true, true, 2.0f, 25.0f},
        {true, false, 2.0f, 15.0f},
        {true, true, -1.0f, 15.0f},
    };
    for (const tSpeed& c : speeds)
        EXPECT_FLOAT_EQ(ComputeLaunchSpeed(10.0f, 0.25f, 0.25f, c.mRangeMode, c.mCharging, c.mCharge), c.mSpeed)
            << c.mRangeMode << c.mCharging << c.mCharge;
}

}  // namespace

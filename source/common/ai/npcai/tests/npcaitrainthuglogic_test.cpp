// The train gunner's, the train throwers' and the thug's rules, each on its own with the default
// tuning: the gunner's shoot score, sweep side, lead and sweep line; the throwers' wedge, prop choice
// and release velocity; the thug's shoot and chase scores and his shot spread.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "source/common/ai/environmentmanager/throwsolver.h"
#include "source/common/ai/npcai/assignments/npcaithuglogic.h"
#include "source/common/ai/npcai/assignments/npcaitrainlogic.h"
#include "source/common/ai/npcai/assignments/npcaitrainthrowerlogic.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/core/scene.h"

namespace {

using Train = cNPCAITrainLogic;
using Thrower = cNPCAITrainThrowerLogic;
using Thug = cNPCAIThugLogic;

// The comparison is by axis, so the tolerance bounds each component and not the distance between
// the points. The checks are non-fatal: a wrong x still lets y and z be reported.
void ExpectNear(const COORD3& a, const COORD3& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(TrainGunnerRules, ShootScoreHoldsOffForBusyThrowersUnlessTheTargetIsClose) {
    struct tCase {
        const char* mName;
        Train::tShootInputs mIn;
        int32_t mScore;
    };
    Train::tShootInputs base;
    // Twenty is far enough that a busy thrower silences the gunner; the 9.9 row shows the same
    // flag ignored close up. Fields not set here keep the struct's defaults, which have to
    // describe a gunner free to shoot for the first row to score 3.
    base.mHorizontalDistance = 20.0f;
    // Changes a copy, so base stays as it is and a row differs from it only in the fields its
    // lambda sets.
    auto with = [&](auto change) {
        Train::tShootInputs in = base;
        change(in);
        return in;
    };
    // The delay row stands at 2.0, so being close excuses a busy thrower but not an unfinished
    // delay. The last row has the delay unfinished too, yet keeps 3 because a burst already
    // playing is not cut off.
    const tCase cases[] = {
        {"free and far", base, 3},
        {"a thrower busy, far", with([](auto& in) { in.mThrowerBusy = true; }), 0},
        {"a thrower busy, within always_throw_dist",
         with([](auto& in) { in.mThrowerBusy = true, in.mHorizontalDistance = 9.9f; }), 3},
        {"delay not over", with([](auto& in) { in.mDelayElapsed = false, in.mHorizontalDistance = 2.0f; }), 0},
        {"target higher", with([](auto& in) { in.mTargetHigher = true; }), 0},
        {"out of the band", with([](auto& in) { in.mInBandAndFacing = false; }), 0},
        {"in a playing burst", with([](auto& in) { in.mInShoot = in.mShootAnimPlaying = true, in.mDelayElapsed = false; }), 3},
    };
    for (const tCase& c : cases) EXPECT_EQ(Train::ShootScore(c.mIn), c.mScore) << c.mName;
}

// Up to 0.2617 rad, just under 15 degrees, the side is the opposite of the last one. At 0.3 it
// takes the sign of the bearing: last 1 with 0.3 stays 1, where alternation would give -1.
TEST(TrainGunnerRules, SweepSideAlternatesUnlessTheTargetIsFarOffTheTrainsWay) {
    struct tCase {
        float mLast, mBearing, mSide;
    } const cases[] = {
        {1.0f, 0.0f, -1.0f},      {-1.0f, 0.1f, 1.0f},  {1.0f, 0.2617f, -1.0f}, {1.0f, 0.3f, 1.0f},
        {-1.0f, -0.3f, -1.0f},   {1.0f, -2.0f, -1.0f}, {-1.0f, 2.0f, 1.0f},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(Train::EntrySweepSide(c.mLast, c.mBearing), c.mSide) << c.mLast << " " << c.mBearing;
    // Burst after burst straight ahead: the side flips each time.
    float side = 1.0f;
    // The bearing stays at 0.05, so only the fed-back side can change the result: from 1 it runs
    // -1, 1, -1, 1.
    for (int i = 0; i < 4; ++i) {
        const float next = Train::EntrySweepSide(side, 0.05f);
        EXPECT_EQ(next, -side);
        side = next;
    }
}

TEST(TrainGunnerRules, LeadStartsByDistanceAndMovesAtMostPointFourAnUpdate) {
    // At 10 the lead is half the distance, while at 15 and 20 it is a fifth, so the farther target
    // at 15 starts with the smaller lead, 3 against 5.
    EXPECT_FLOAT_EQ(Train::StartLead(10.0f), 5.0f);
    EXPECT_FLOAT_EQ(Train::StartLead(15.0f), 3.0f);
    EXPECT_FLOAT_EQ(Train::StartLead(20.0f), 4.0f);
    // The goal is 0.2 * 10 = 2, which is 3 away, so the step is cut to 0.4 and 5.0 becomes 4.6.
    EXPECT_FLOAT_EQ(Train::StepLead(5.0f, 10.0f, 0.0f), 4.6f);  // towards 0.2 d
    EXPECT_FLOAT_EQ(Train::StepLead(5.0f, 10.0f, 0.5f), 5.4f);  // towards d once the sweep runs
    // Only 0.1 is left to the goal, so the step lands on 10 and does not overshoot to 10.3.
    EXPECT_FLOAT_EQ(Train::StepLead(9.9f, 10.0f, 0.5f), 10.0f);
}

// Progress is (time - min) / (max - min), as in (2 - 1) / (3 - 1) = 0.5, and is 0 before min. A
// negative min gives 0 as well, though the formula would give 2/3 for the first row. A max at or
// below min gives 1, which also avoids dividing by zero.
TEST(TrainGunnerRules, SweepProgressAndAStateWithoutASpanEndsTheSweep) {
    struct tCase {
        float mTime, mMin, mMax, mProgress;
    } const cases[] = {
        {1.0f, -1.0f, 2.0f, 0.0f}, {0.5f, 1.0f, 3.0f, 0.0f}, {2.0f, 1.0f, 3.0f, 0.5f},
        {3.0f, 1.0f, 3.0f, 1.0f},  {2.0f, 1.0f, 1.0f, 1.0f}, {2.0f, 1.0f, 0.5f, 1.0f},
    };
    for (const tCase& c : cases)
        EXPECT_FLOAT_EQ(Train::SweepProgress(c.mTime, c.mMin, c.mMax), c.mProgress) << c.mTime << " " << c.mMin << " " << c.mMax;
}

TEST(TrainGunnerRules, TurnsAtMostFiveDegreesTheShortWayRound) {
    // 0.0872665 is five degrees in radians, the cap; the next check asks for less than that and
    // gets the whole turn.
    EXPECT_NEAR(Train::TurnHeading(0.0f, 1.0f), 0.0872665f, 1e-6f);
    EXPECT_NEAR(Train::TurnHeading(0.0f, -0.05f), -0.05f, 1e-6f);
    // Across the wrap from just under pi to just over -pi is a small turn forwards.
    EXPECT_NEAR(Train::TurnHeading(3.1f, -3.1f), WrapAngle(3.1f + 0.0832f), 1e-3f);
}

TEST(TrainGunnerRules, SweepLineRunsTenAlongTheSideCentredAheadByTheLeadAndLow) {
    const COORD3 forward(1.0f, 0.0f, 0.0f);
    // Headings are measured from +z towards +x, hence atan2(x, z); forward along +x gives pi / 2.
    const float heading = std::atan2(forward.x, forward.z);
    // The aim point is the start plus the progress times the vector: z = -5 + 0.5 * 10 = 0. The
    // line is centred on the point 4 ahead, so it starts half its length to one side.
    const Train::tSweep sweep = Train::SweepLine(COORD3(0, 0, 0), forward, heading, 1.0f, 4.0f, 0.5f);
    ExpectNear(sweep.mVector, COORD3(0.0f, 0.0f, 10.0f));
    ExpectNear(sweep.mStart, COORD3(4.0f, -0.8f, -5.0f));
    ExpectNear(sweep.mAimPoint, COORD3(4.0f, -0.8f, 0.0f));
    // Side -1 mirrors the line, so it starts at z = 5, and with progress 0 the aim point is that
    // start.
    const Train::tSweep other = Train::SweepLine(COORD3(0, 0, 0), forward, heading, -1.0f, 4.0f, 0.0f);
    ExpectNear(other.mAimPoint, COORD3(4.0f, -0.8f, 5.0f));
    ExpectNear(Train::ShotDirection(COORD3(0, 0, 0), COORD3(3, 4, 0)), COORD3(0.6f, 0.8f, 0.0f));
    // A gun on its aim point gives a finite (zero) direction, not a division by zero.
    const COORD3 none = Train::ShotDirection(COORD3(1, 1, 1), COORD3(1, 1, 1));
    EXPECT_TRUE(std::isfinite(none.x) && std::isfinite(none.y) && std::isfinite(none.z));
}

// The thrower stands at the origin with heading 0, facing +z. The fourth row is about 37 degrees
// off and too wide for the back. For side 2, +x is the wide half: 45 degrees passes there, and
// about 14 degrees passes on the -x half.
TEST(TrainThrowerRules, WedgeByTheSideAndLowerByPointSeven) {
    struct tCase {
        const char* mName;
        int32_t mSide;
        COORD3 mTarget;
        bool mInReach;
    } const cases[] = {
        {"back, ahead and below", 0, {0.0f, -1.0f, 20.0f}, true},
        {"back, level", 0, {0.0f, -0.6f, 20.0f}, false},
        {"back, beyond the range", 1, {0.0f, -1.0f, 45.0f}, false},
        {"back, outside the angle", 1, {15.0f, -1.0f, 20.0f}, false},
        {"side, in its wide half", 2, {10.0f, -1.0f, 10.0f}, true},
        {"side, in its narrow half", 2, {-5.0f, -1.0f, 20.0f}, true},
        {"side, behind", 2, {-10.0f, -1.0f, -5.0f}, false},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(Thrower::IsInReach(c.mSide, COORD3(0, 0, 0), 0.0f, c.mTarget), c.mInReach) << c.mName;
    // These two follow the tuning if it changes; the rows above carry literal distances and angles
    // and may then need new numbers.
    EXPECT_FLOAT_EQ(Thrower::MaxTurn(0), gTrainBossTuning.mBackThrowAngle);
    EXPECT_FLOAT_EQ(Thrower::MaxTurn(2), gTrainBossTuning.mSideThrowAngle);
}

TEST(TrainThrowerRules, PropChoiceByTheWeightsGivesATankOneThrowInFive) {
    // The draw picks from consecutive ranges: 0.15 still falls to the tank and 0.2 is already the
    // palette's.
    EXPECT_STREQ(Thrower::ChooseThrowPropName(0.1f), Thrower::TANK);
    EXPECT_STREQ(Thrower::ChooseThrowPropName(0.15f), Thrower::TANK);
    EXPECT_STREQ(Thrower::ChooseThrowPropName(0.2f), Thrower::PALETTE);
    EXPECT_STREQ(Thrower::ChooseThrowPropName(0.45f), Thrower::PALETTE);
    EXPECT_STREQ(Thrower::ChooseThrowPropName(0.5f), Thrower::GARBAGE_BAG);
    Thrower logic;
    Thrower::tThrowInfo info;
    int32_t tanks = 0;
    constexpr int32_t DRAWS = 4000;
    for (int32_t i = 0; i < DRAWS; ++i) {
        logic.ChooseThrowProp(info);
        tanks += std::strcmp(info.mThrowPropName.GetText(), Thrower::TANK) == 0 ? 1 : 0;
    }
    // About 800 tanks are expected in 4000 draws and 680 to 920 pass. That is more than four
    // standard deviations each way, so chance alone should hardly ever fail the test.
    EXPECT_NEAR(static_cast<float>(tanks) / DRAWS, 0.2f, 0.03f);
}

TEST(TrainThrowerRules, NearTargetGetsADropAndAFarOneAHalfSpeedLobTurnedByTheSpread) {
    // Four away: the offset by "drop_linear_speed" and one up.
    ExpectNear(Thrower::ThrowVelocity(COORD3(0, 2, 0), COORD3(0, 0, 0), COORD3(4, -3, 0), 0.0f), COORD3(4, 1, 0));
    const COORD3 from(0.0f, 2.0f, 0.0f), target(0.0f, -3.0f, 20.0f);
    COORD3 solved;
    // A fatal check, because the comparisons below mean nothing unless the solver has filled in
    // the velocity.
    ASSERT_TRUE(ComputeThrowAngle(from, Thrower::LOB_EXTRA_ANGLE, target, &solved));
    ExpectNear(Thrower::ThrowVelocity(from, COORD3(0, 0, 0), target, 0.0f), solved * 0.5f);
    // The yaw turns by the fraction of the spread: the wide one at 15 or more, the narrow one nearer.
    const COORD3 far = Thrower::ThrowVelocity(from, COORD3(0, 0, 0), target, 0.5f);
    // The target lies straight along +z, so the yaw without spread is 0 and the measured yaw is
    // the spread's turn alone.
    EXPECT_NEAR(std::atan2(far.x, far.z), 0.5f * Thrower::FAR_SPREAD, 1e-4f);
    // The spread may only rotate the throw; its speed has to stay at half the solved one.
    EXPECT_NEAR(far.Length(), solved.Length() * 0.5f, 1e-3f);
    const COORD3 near = Thrower::ThrowVelocity(from, COORD3(0, 0, 0), COORD3(0, -3, 10), -0.5f);
    EXPECT_NEAR(std::atan2(near.x, near.z), -0.5f * Thrower::NEAR_SPREAD, 1e-4f);
}

TEST(ThugRules, ShootScoreReachesExactlyToTheMaxRange) {
    Thug::tShootInputs base;
    base.mHasGun = base.mAware = base.mLineOfSight = true;
    base.mHorizontalDistance = 10.0f;
    // As for the gunner, each row is the base with only its named change, so a score of 0 can be
    // put down to that one condition.
    auto with = [&](auto change) {
        Thug::tShootInputs in = base;
        change(in);
        return in;
    };
    // Being in Shoot makes up for lost sight and awareness, as the last row shows, but not for a
    // cooldown: that row is in Shoot too and scores 0.
    struct tCase {
        const char* mName;
        Thug::tShootInputs mIn;
        int32_t mScore;
    } const cases[] = {
        {"aware and seeing", base, 2},
        {"exactly shoot_max_range", with([](auto& in) { in.mHorizontalDistance = 20.0f; }), 2},
        {"beyond shoot_max_range", with([](auto& in) { in.mHorizontalDistance = 20.01f; }), 0},
        {"no gun", with([](auto& in) { in.mHasGun = false; }), 0},
        {"cooling down", with([](auto& in) { in.mCoolingDown = true, in.mInShoot = true; }), 0},
        {"unaware", with([](auto& in) { in.mAware = false; }), 0},
        {"no line of sight", with([](auto& in) { in.mLineOfSight = false; }), 0},
        {"in Shoot, sight lost", with([](auto& in) { in.mInShoot = true, in.mLineOfSight = in.mAware = false; }), 2},
    };
    for (const tCase& c : cases) EXPECT_EQ(Thug::ShootScore(c.mIn), c.mScore) << c.mName;
}

TEST(ThugRules, ChaseAndHitReactionScores) {
    EXPECT_EQ(Thug::ChaseScore(true, 0.5f, 10.0f), 1);
    // The second argument counts by its size, not its sign: 0.5 either way passes and 0.7 does
    // not.
    EXPECT_EQ(Thug::ChaseScore(true, -0.5f, 10.0f), 1);
    EXPECT_EQ(Thug::ChaseScore(true, 0.7f, 10.0f), 0);
    EXPECT_EQ(Thug::ChaseScore(true, 0.0f, 20.0f), 0);
    EXPECT_EQ(Thug::ChaseScore(false, 0.0f, 5.0f), 0);
    EXPECT_EQ(Thug::ReactScore(true, false), 4);
    EXPECT_EQ(Thug::ReactScore(false, true), 3);
    EXPECT_EQ(Thug::ReactScore(false, false), 0);
    // Shoot (2) wins over Chase (1); a hit (3) over both; Dead (5) over all.
}

TEST(ThugRules, AboutFifteenPercentOfShotsGoExactlyWhereAimed) {
    const COORD3 aim(0.0f, 0.0f, 10.0f);
    // Each value picks a sign for its axis: below 0.5 adds 1.45, while 0.5 itself and above
    // subtract it.
    const float up[3] = {0.4f, 0.4f, 0.4f}, down[3] = {0.5f, 0.9f, 0.6f};
    ExpectNear(Thug::ShotSpread(aim, 0.1f, down), COORD3(0, 0, 1));
    const COORD3 off(1.45f, 1.45f, 11.45f), under(-1.45f, -1.45f, 8.55f);
    // A roll of 0.15 already spreads, so the exact shots are those strictly below it. The offset
    // is added to the aim before normalising, giving (1.45, 1.45, 11.45) over its length.
    ExpectNear(Thug::ShotSpread(aim, 0.15f, up), off / off.Length());
    ExpectNear(Thug::ShotSpread(aim, 0.9f, down), under / under.Length());
    int32_t exact = 0;
    constexpr int32_t DRAWS = 4000;
    for (int32_t i = 0; i < DRAWS; ++i) {
        const float signs[3] = {RandomFloat(1.0f), RandomFloat(1.0f), RandomFloat(1.0f)};
        const COORD3 shot = Thug::ShotSpread(aim, RandomFloat(1.0f), signs);
        // A spread shot has x and y of 1.45 either way, so its normalised z is at most about
        // 0.984. A z of 1 therefore counts only the shots left unspread.
        exact += std::fabs(shot.z - 1.0f) < 1e-6f ? 1 : 0;
    }
    EXPECT_NEAR(static_cast<float>(exact) / DRAWS, 0.15f, 0.03f);
}

TEST(ThugRules, WatchesRunOutAtTheirLimit) {
    tBossTimer watch;
    Thug::Restart(watch, 5.0f);
    // The elapsed time is set by hand, so no clock is involved; the limit itself counts as run
    // out, as 4.99 against 5.0 shows.
    watch.mElapsed = 4.99f;
    EXPECT_FALSE(Thug::Expired(watch));
    watch.mElapsed = 5.0f;
    EXPECT_TRUE(Thug::Expired(watch));
}

}  // namespace

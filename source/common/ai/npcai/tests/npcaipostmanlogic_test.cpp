// The postman logic's rules as case tables: the shot delay chain, the node cost, the dodge sides, the
// bomb timer (a band of no width gives the short-end timer), the reload count, the single shot and the
// scores.
#include "source/common/ai/npcai/assignments/npcaipostmanlogic.h"

#include <gtest/gtest.h>

#include <cmath>

#include "source/common/ai/npcai/bosstuning.h"

namespace {

using Logic = cNPCAIPostmanLogic;

TEST(PostmanRules, TheShotDelayTakesTheFirstRuleThatHolds) {
    using In = Logic::tShotDelayInputs;
    struct tCase {
        const char* mName;
        In mIn;
        float mDelay;
    };
    const tCase cases[] = {
        {"after a shot, before all else", {true, true, true, 5.0f, 1.0f}, 0.7f},
        {"the target down", {false, true, true, 5.0f, 1.0f}, 2.0f},
        {"in ShootClearout", {false, false, true, 5.0f, 1.0f}, 0.2f},
        {"a bomb's timer running: its rest + 0.7", {false, false, false, 1.5f, 1.0f}, 2.2f},
        {"near: under 16 squared", {false, false, false, 0.0f, 15.9f}, 0.1f},
        {"else", {false, false, false, -1.0f, 16.0f}, 0.3f},
    };
    for (const tCase& c : cases) EXPECT_NEAR(Logic::ShotDelay(c.mIn), c.mDelay, 1e-5f) << c.mName;
}

// Boss at the origin, target 10 along +z.
TEST(PostmanRules, TheNodeCostPrefersNearNodesBehindHimFacingTheTarget) {
    const COORD3 boss(0.0f, 0.0f, 0.0f), target(0.0f, 0.0f, 10.0f);
    struct tCase {
        const char* mName;
        COORD3 mNode;
        float mHeading;
        float mCost;
    };
    const tCase cases[] = {
        // 1 behind, facing the target: 12 - 15 clamps to 0, B 0, F 0.
        {"one behind, facing", {0.0f, 0.0f, -1.0f}, 0.0f, 0.0f},
        // 2 behind: 24 - 15.
        {"two behind, facing", {0.0f, 0.0f, -2.0f}, 0.0f, 9.0f},
        // Facing away from the target: B 180.
        {"two behind, facing away", {0.0f, 0.0f, -2.0f}, 3.1415927f, 9.0f + 900.0f},
        // Between him and the target: F 180.
        {"two ahead, facing", {0.0f, 0.0f, 2.0f}, 0.0f, 9.0f + 1800.0f},
    };
    for (const tCase& c : cases)
        EXPECT_NEAR(Logic::NodeCost(boss, c.mNode, c.mHeading, target), c.mCost, 0.05f) << c.mName;
}

TEST(PostmanRules, TheDodgeSideRulesInOrder) {
    const float deg = 0.017453292f;
    struct tCase {
        const char* mName;
        float mOffsetDegrees, mFirst, mSecond, mDistance;
        int32_t mSide;
    };
    const tCase cases[] = {
        {"-30 with room on the second side", -30, 0, 3, 8, Logic::SIDE_RIGHT},
        {"-30 without it", -30, 3, 1, 8, Logic::SIDE_NONE},
        {"+30 with room on the first", 30, 3, 0, 8, Logic::SIDE_LEFT},
        {"0 with room on both: the first wins", 0, 3, 3, 8, Logic::SIDE_LEFT},
        {"150 with room on the first", 150, 3, 0, 8, Logic::SIDE_LEFT},
        {"-150 with room on the second", -150, 0, 3, 8, Logic::SIDE_RIGHT},
        {"90: no rule", 90, 3, 3, 8, Logic::SIDE_NONE},
        {"90 within 5: too close", 90, 3, 3, 4.9f, Logic::SIDE_TOO_CLOSE},
        {"a side found is kept near", -30, 0, 3, 1, Logic::SIDE_RIGHT},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(Logic::DodgeSide(c.mOffsetDegrees * deg, c.mFirst, c.mSecond, c.mDistance), c.mSide) << c.mName;
}

TEST(PostmanRules, TheBombTimerAndThrowDistance) {
    struct tCase {
        const char* mName;
        float mDistance, mMin, mMax, mTimer;
    };
    const tCase cases[] = {
        {"the short end", 2.0f, 2.0f, 12.0f, 1.4f},
        {"below the band", 0.5f, 2.0f, 12.0f, 1.4f},
        {"half way", 7.0f, 2.0f, 12.0f, 2.4f},
        {"the long end and beyond", 20.0f, 2.0f, 12.0f, 3.4f},
        {"a band of no width", 7.0f, 5.0f, 5.0f, 1.4f},
        {"a reversed band", 7.0f, 9.0f, 5.0f, 1.4f},
    };
    for (const tCase& c : cases) {
        const float timer = Logic::BombTimer(c.mDistance, c.mMin, c.mMax);
        EXPECT_TRUE(std::isfinite(timer)) << c.mName;
        EXPECT_NEAR(timer, c.mTimer, 1e-4f) << c.mName;
    }
    EXPECT_NEAR(Logic::ThrowDistance(10.0f), 10.0f - 3.048037f, 1e-4f);
    EXPECT_NEAR(Logic::ThrowDistance(2.0f), 1.524019f, 1e-5f) << "never short of the shortest throw";
}

TEST(PostmanRules, ReloadsByTheCountAndBurstsUnlessSingleShotsAreAllowed) {
    const tPostmanBossTuning saved = gPostmanBossTuning;
    struct tCase {
        int32_t mUsed, mPerRound;
        bool mDue;
    };
    const tCase reloads[] = {{5, 1, false}, {6, 1, true}, {11, 2, false}, {12, 2, true}};
    for (const tCase& c : reloads) EXPECT_EQ(Logic::IsReloadDue(c.mUsed, c.mPerRound), c.mDue) << c.mUsed;
    EXPECT_EQ(Logic::ShotVariant(1.0f, 5, 1), 0) << "bursts only";
    gPostmanBossTuning.mAllowSingleShot = true;
    EXPECT_EQ(Logic::ShotVariant(63.0f, 0, 1), 1) << "near";
    EXPECT_EQ(Logic::ShotVariant(64.0f, 3, 1), 0) << "far, a burst left";
    EXPECT_EQ(Logic::ShotVariant(64.0f, 4, 1), 1) << "far, short of a burst";
    gPostmanBossTuning = saved;
}

TEST(PostmanRules, TheScoresNeverIdleByChoice) {
    using In = Logic::tScoreInputs;
    const auto with = [](auto change) {
        In in;
        change(in);
        return in;
    };
    struct tCase {
        const char* mName;
        In mIn;
        int32_t mWinner;
    };
    const tCase cases[] = {
        {"out of reach: GetBetterPosition 8", with([](In&) {}), Logic::STATE_GET_BETTER_POSITION},
        {"in reach, not at his node: GetBetterPosition 2 over Idle 1", with([](In& i) { i.mInReach = true; }),
         Logic::STATE_GET_BETTER_POSITION},
        {"in reach at his node: Shoot 4", with([](In& i) { i.mInReach = i.mAtNodeFacing = true; }), Logic::STATE_SHOOT},
        {"out of reach at his node: GetBetterPosition 8 over Shoot", with([](In& i) { i.mAtNodeFacing = true; }),
         Logic::STATE_GET_BETTER_POSITION},
        {"close: Melee 6", with([](In& i) { i.mInReach = true, i.mWithinAttack = true; }), Logic::STATE_MELEE},
        {"close but the target got up under 3 s ago", with([](In& i) { i.mInReach = true, i.mWithinAttack = true, i.mSinceDown = 2.0f; }),
         Logic::STATE_GET_BETTER_POSITION},
        {"hit while moving: Dodge 10", with([](In& i) { i.mLocoCycle = i.mRecentHit = true; }), Logic::STATE_DODGE},
        {"hit, too close to dodge", with([](In& i) { i.mLocoCycle = i.mRecentHit = i.mDodgeBlocked = true; }),
         Logic::STATE_GET_BETTER_POSITION},
        {"a clearout in the band: Clearout 11", with([](In& i) { i.mClearoutCalled = i.mClearoutBand = true; }),
         Logic::STATE_CLEAROUT},
        {"a clearout out of the band: ShootClearout 11", with([](In& i) { i.mClearoutCalled = true; }),
         Logic::STATE_SHOOT_CLEAROUT},
        {"a pending hit in GetBetterPosition: no reaction",
         with([](In& i) { i.mState = Logic::STATE_GET_BETTER_POSITION, i.mPendingHit = true, i.mInReach = true; }),
         Logic::STATE_GET_BETTER_POSITION},
        {"a pending hit of kind 9 there: ReactToHit 9",
         with([](In& i) { i.mState = Logic::STATE_GET_BETTER_POSITION, i.mPendingHit = true, i.mReactionKind = 9; }),
         Logic::STATE_REACT_TO_HIT},
        {"getting up blocks Melee and Reload",
         with([](In& i) { i.mInReach = i.mBlocked = i.mWithinAttack = i.mReloadDue = true; }),
         Logic::STATE_GET_BETTER_POSITION},
        {"a reload due: Reload 5", with([](In& i) { i.mInReach = i.mReloadDue = true; }), Logic::STATE_RELOAD},
        {"a recent burst hit: Taunt 7", with([](In& i) { i.mInReach = i.mTauntRecent = i.mTauntBand = true; }),
         Logic::STATE_TAUNT},
        {"dead: 12", with([](In& i) { i.mDead = true; }), Logic::STATE_DEAD},
    };
    for (const tCase& c : cases) EXPECT_EQ(Logic::Arbitrate(c.mIn), c.mWinner) << c.mName;
}

}  // namespace

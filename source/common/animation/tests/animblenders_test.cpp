// Blenders: the weights of the two workspaces over a change, the stopped source, and the translation
// modes, from the file, from a boss's locomotion change or from the actor's weapon action.
#include "source/common/animation/animblenders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/animation/tests/animationtesting.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// Checks blenders by reading one state graph and blending by hand: state 10 holds five blenders to
// states 11 to 15, while state 16 has none leading to it. A test fetches a blender with To, runs
// it through BlendAt at a chosen elapsed time, and compares the return value, the weights of the
// two workspaces and the translation modes. The workspaces belong to a test actor, so blenders
// that look at the actor can find its facts. BossBlender adds boss definitions, a character and a
// mover to the same setup; the weapon tests fill per-actor blend settings through Prepare first.
class Blenders : public cAnimationManagerTest {
protected:
    void SetUp() override {
        cAnimationManagerTest::SetUp();
        // The blender "instant" gives nothing but Dest, so it shows the defaults. LoadGraph counts
        // the objects by their words, so the opening brace has to stay a word of its own, two
        // words after the class name.
        ASSERT_TRUE(
            LoadGraph("cGenericAnimState 10 {\n"
                      "  cGenericBlender quarter { Dest = \"11\" Duration = \"0.25\" XZToUse = \"3\" YToUse = "
                      "\"2\" }\n"
                      "  cGenericBlender stopping { Dest = \"12\" Duration = \"0.25\" StopSrcAnim = \"true\" }\n"
                      "  cGenericBlender instant { Dest = \"13\" }\n"
                      "  cBossLocomotionBlender boss { Dest = \"14\" }\n"
                      "  cWeaponActionBlender weapon { Dest = \"15\" }\n"
                      "}\n"
                      "cGenericAnimState 11 {}\ncGenericAnimState 12 {}\ncGenericAnimState 13 {}\n"
                      "cGenericAnimState 14 {}\ncGenericAnimState 15 {}\ncGenericAnimState 16 {}\n"));
        mSource = &mActor.Workspace(3, 0);
        mDestination = &mActor.Workspace(3, 1);
        // The source must play a state: one at ANIMSTATE_MAX ends the blend at once, whatever the
        // time.
        mSource->mState = 10;
    }
    // The cast is unchecked, so tBlender must be the class the graph gives for that state. For a
    // state without a blender, such as 16, FindBlender returns the default blender and not null.
    template <typename tBlender>
    tBlender& To(int32_t state) {
        return *static_cast<tBlender*>(mManager->FindBlender(10, state));
    }
    // The blend at that time, with the weights it set.
    bool BlendAt(cAnimStateBlender& blender, float elapsed, const tAnimBlendSettings& settings = {}) {
        const bool over = blender.Blend(elapsed, mSource, mDestination, settings);
        // Checked at each call, so a time that is not a number cannot slip into the weights
        // unseen.
        EXPECT_TRUE(std::isfinite(mSource->mBlendWeight) && std::isfinite(mDestination->mBlendWeight)) << elapsed;
        return over;
    }
    void ExpectWeights(float source, float destination) {
        EXPECT_NEAR(mSource->mBlendWeight, source, 1e-6f);
        EXPECT_NEAR(mDestination->mBlendWeight, destination, 1e-6f);
    }

    gametest::cGameWorld mWorld;
    // Built from mWorld, so it has to be declared after it; it is then also destroyed before it.
    gametest::cTestActor mActor{mWorld};
    cAnimStateWorkspace* mSource = nullptr;
    cAnimStateWorkspace* mDestination = nullptr;
};

// The source weight is 1 - elapsed / duration, held between 0 and 1: 0.1 of 0.25 seconds gives
// 0.6. The end counts as over, and a negative time gives the starting weights.
TEST_F(Blenders, AGenericBlenderMovesTheWeightOverItsDurationAndThenEnds) {
    cGenericBlender& quarter = To<cGenericBlender>(11);
    const struct {
        float mElapsed;
        float mSource;
        bool mOver;
    } cases[] = {{0.0f, 1.0f, false}, {0.1f, 0.6f, false}, {0.2f, 0.2f, false},
                 {0.25f, 0.0f, true}, {0.3f, 0.0f, true},  {-0.1f, 1.0f, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(BlendAt(quarter, c.mElapsed), c.mOver) << c.mElapsed;
        ExpectWeights(c.mSource, 1.0f - c.mSource);
    }
    EXPECT_EQ(quarter.GetXZTranslationMode(mSource, mDestination, {}), 3);
    EXPECT_EQ(quarter.GetYTranslationMode(mSource, mDestination, {}), 2);
    // No duration, or no number for the time: over at once, with the destination fully in.
    EXPECT_TRUE(BlendAt(To<cGenericBlender>(13), 0.0f));
    ExpectWeights(0.0f, 1.0f);
    EXPECT_TRUE(BlendAt(quarter, std::numeric_limits<float>::quiet_NaN()));
    ExpectWeights(0.0f, 1.0f);
    // A null source ends the blend although 0.1 is still within the 0.25 seconds.
    EXPECT_TRUE(quarter.Blend(0.1f, nullptr, mDestination, {}));
}

TEST_F(Blenders, AGenericBlenderRegistersItsPropertiesInTheFilesOrderWithItsDefaults) {
    cGenericBlender& instant = To<cGenericBlender>(13);
    EXPECT_EQ(instant.GetXZTranslationMode(nullptr, nullptr, {}), 1);
    EXPECT_EQ(instant.GetYTranslationMode(nullptr, nullptr, {}), 0);
    EXPECT_FALSE(instant.mStopSrcAnim);
    // The property registry is shared, so it is emptied first; otherwise the count of five could
    // include properties registered earlier.
    ResetPropertyRegistry(instant.mClassIndex);
    instant.RegisterProperties();
    const char* names[] = {"Dest", "XZToUse", "YToUse", "Duration", "StopSrcAnim"};
    ASSERT_EQ(GetAnimPropertyCount(), 5);
    for (int32_t i = 0; i < 5; ++i) EXPECT_STREQ(GetAnimProperty(i)->mName.GetText(), names[i]);
}

// StopSrcAnim works by setting mTime back to mPreviousTime, here 0.5 to 0.4. The time is then set
// to 0.5 again to show that a blender without the flag leaves it alone.
TEST_F(Blenders, StoppingTheSourceHoldsItsTimeWhileTheBlendRuns) {
    mSource->mTime = 0.5f;
    mSource->mPreviousTime = 0.4f;
    EXPECT_FALSE(BlendAt(To<cGenericBlender>(12), 0.1f));
    EXPECT_FLOAT_EQ(mSource->mTime, 0.4f);
    mSource->mTime = 0.5f;
    EXPECT_FALSE(BlendAt(To<cGenericBlender>(11), 0.1f));
    EXPECT_FLOAT_EQ(mSource->mTime, 0.5f);
}

TEST_F(Blenders, TwoStatesWithoutABlenderBlendOverASixthOfASecond) {
    cAnimStateBlender& fallback = *mManager->FindBlender(10, 16);
    EXPECT_EQ(&fallback, mManager->GetDefaultBlender());
    // Half of the sixth of a second, hence equal weights.
    EXPECT_FALSE(BlendAt(fallback, 1.0f / 12.0f));
    ExpectWeights(0.5f, 0.5f);
    EXPECT_TRUE(BlendAt(fallback, 0.16666667f));
    EXPECT_EQ(fallback.GetYTranslationMode(mSource, mDestination, {}), 0);
    EXPECT_EQ(fallback.GetXZTranslationMode(mSource, mDestination, {}), 1);
    // A source that plays no state has nothing to blend out of.
    mSource->mState = ANIMSTATE_MAX;
    // At time 0 a playing source would still have the full weight, so the end seen here comes from
    // the missing state alone.
    EXPECT_TRUE(BlendAt(fallback, 0.0f));
    ExpectWeights(0.0f, 1.0f);
    EXPECT_TRUE(fallback.Blend(0.0f, mSource, nullptr, {}));
}

class BossBlender : public Blenders {
protected:
    // Has to be the kind that the name boss_tundra_t1 in the text below stands for, as the rows
    // are looked up under it.
    static constexpr int32_t KIND = 3;
    void SetUp() override {
        Blenders::SetUp();
        // Rows from a definition file of the kind: 0 standing, 1 running, 2 a pivot, 3 a start, 4 a stop,
        // 5 a slow step.
        ASSERT_TRUE(
            ParseBossDefinitionText("bossdef boss_tundra_t1 {\n"
                                    "  locodef { id = 0 }\n"
                                    "  locodef { id = 1 in_speed = 2 out_speed = 2 }\n"
                                    "  locodef { id = 2 turn_angle = 86 }\n"
                                    "  locodef { id = 3 out_speed = 3 }\n"
                                    "  locodef { id = 4 in_speed = 3 }\n"
                                    "  locodef { id = 5 in_speed = 1 turn_angle = 28.6 }\n"
                                    "}\n"));
        ASSERT_EQ(gBossLocoDefs[KIND].mCount, 6);
        cBossLocomotionBlender& boss = To<cBossLocomotionBlender>(14);
        // Each set gets values of its own, so a result tells which set was used: set 2 lasts 0.3
        // seconds and has the modes 12 and 22.
        for (int32_t set = 0; set < cBossLocomotionBlender::NUM_SETS; ++set)
            boss.mSets[set] = {0.1f * (set + 1), false, 10 + set, 20 + set};
        mCharacter.mBossType = KIND;
        mActor.SetSpawnCharacter(&mCharacter);
        mActor.GetStatusInfo().mBossMover = &mMover;
    }
    // The definitions are global and would reach the next test. The actor's pointers are cleared
    // because mCharacter and mMover, as members of the derived class, are destroyed before mActor.
    void TearDown() override {
        ResetBossDefinitionsForTest();
        mActor.GetStatusInfo().mBossMover = nullptr;
        mActor.SetSpawnCharacter(nullptr);
        Blenders::TearDown();
    }
    void Change(int32_t from, int32_t to) {
        mMover.mPreviousLocoDef = from;
        mMover.mCurrentLocoDef = to;
    }

    cNPCItem mCharacter;
    cBossMover mMover;
};

// One destination and six sets of four make 25. A property's index is 1 + 4 * set + field, so the
// last field of set 1 is at 8 and the last of set 5 at 24.
TEST_F(BossBlender, RegistersTheDestinationAndSixSetsOfFour) {
    cBossLocomotionBlender& boss = To<cBossLocomotionBlender>(14);
    ResetPropertyRegistry(boss.mClassIndex);
    boss.RegisterProperties();
    ASSERT_EQ(GetAnimPropertyCount(), 25);
    EXPECT_STREQ(GetAnimProperty(0)->mName.GetText(), "Dest");
    EXPECT_STREQ(GetAnimProperty(1)->mName.GetText(), "IdleIdleDuration");
    EXPECT_STREQ(GetAnimProperty(8)->mName.GetText(), "IdlePivotYTrans");
    EXPECT_STREQ(GetAnimProperty(23)->mName.GetText(), "RunIdleXZTrans");
    EXPECT_STREQ(GetAnimProperty(24)->mName.GetText(), "RunIdleYTrans");
}

// The order of the rules shows where two could apply: from pivot to pivot (2 to 2) the previous
// row decides and gives PIVOT_IDLE. Row 4 has an in_speed but no out_speed, so leaving it for
// standing is IDLE_IDLE, not RUN_IDLE.
TEST_F(BossBlender, ChoosesItsSetByTheOrderedSpeedAndTurnRules) {
    using B = cBossLocomotionBlender;
    const struct {
        int32_t mFrom;
        int32_t mTo;
        int32_t mSet;
    } cases[] = {{1, 1, B::RUN_RUN},   {1, 0, B::RUN_IDLE},   {0, 3, B::IDLE_RUN},
                 {0, 0, B::IDLE_IDLE}, {2, 0, B::PIVOT_IDLE}, {4, 2, B::IDLE_PIVOT},
                 {4, 0, B::IDLE_IDLE}, {4, 5, B::RUN_RUN},    {2, 2, B::PIVOT_IDLE}};
    cBossLocomotionBlender& boss = To<cBossLocomotionBlender>(14);
    for (const auto& c : cases) {
        Change(c.mFrom, c.mTo);
        EXPECT_EQ(B::ChooseSet(&mActor), c.mSet) << c.mFrom << " to " << c.mTo;
        // There is no Prepare here and the settings are empty, so the modes follow the mover's
        // rows as they are at the call.
        EXPECT_EQ(boss.GetXZTranslationMode(mSource, mDestination, {}), 10 + c.mSet);
        EXPECT_EQ(boss.GetYTranslationMode(mSource, mDestination, {}), 20 + c.mSet);
        // Halfway through the set's duration.
        EXPECT_FALSE(BlendAt(boss, 0.05f * (c.mSet + 1)));
        ExpectWeights(0.5f, 0.5f);
    }
}

TEST_F(BossBlender, WithoutAMoverOrWithDefinitionsItCannotNameTheBlendEndsAtOnceWithModesOne) {
    cBossLocomotionBlender& boss = To<cBossLocomotionBlender>(14);
    const auto expectNoSet = [&](const char* why) {
        EXPECT_EQ(cBossLocomotionBlender::ChooseSet(&mActor), cBossLocomotionBlender::NO_SET) << why;
        EXPECT_TRUE(BlendAt(boss, 0.0f)) << why;
        ExpectWeights(0.0f, 1.0f);
        EXPECT_EQ(boss.GetXZTranslationMode(mSource, mDestination, {}), 1) << why;
        EXPECT_EQ(boss.GetYTranslationMode(mSource, mDestination, {}), 1) << why;
    };
    // A change that would give RUN_IDLE, so what is broken below is the sole reason for finding no
    // set.
    Change(1, 0);
    for (const int32_t kind : {NUM_BOSS_KINDS, -1}) {
        mCharacter.mBossType = kind;
        expectNoSet("no such kind");
    }
    mCharacter.mBossType = KIND;
    // One past the last row and one before the first, tried on both sides of the change.
    for (const int32_t row : {NUM_BOSS_LOCODEFS, -1}) {
        Change(row, 0);
        expectNoSet("no such previous row");
        Change(0, row);
        expectNoSet("no such current row");
    }
    Change(1, 0);
    mActor.GetStatusInfo().mBossMover = nullptr;
    expectNoSet("no mover: a remote machine, or no boss logic");
    // Put back so that the character is the one thing absent in the last check.
    mActor.GetStatusInfo().mBossMover = &mMover;
    mActor.SetSpawnCharacter(nullptr);
    expectNoSet("no character");
}

// Prepare copies the action's duration and modes into the settings of the actor's controller. The
// blender object is shared between actors, so a value kept in it would be overwritten by the next
// actor's change.
TEST_F(Blenders, AWeaponActionBlenderTakesTheCurrentItemActionAndKeepsItWithTheController) {
    cWeaponActionBlender& weapon = To<cWeaponActionBlender>(15);
    tItemAction action;
    action.mComboBlendDuration = 0.4f;
    action.mComboBlendXZToUse = 2;
    action.mComboBlendYToUse = 3;
    cHumanStatusInfo& status = mActor.GetStatusInfo();
    status.mItemAction = &action;
    tAnimBlendSettings& mine = mActor.GetAnimController(3)->mBlendSettings;
    weapon.Prepare(&mActor, mine);
    EXPECT_FLOAT_EQ(mine.mDuration, 0.4f);
    EXPECT_EQ(weapon.GetXZTranslationMode(mSource, mDestination, mine), 2);
    EXPECT_EQ(weapon.GetYTranslationMode(mSource, mDestination, mine), 3);

    // A second actor's change with the same blender leaves the first actor's blend as it was.
    gametest::cTestActor other(mWorld, 1);
    tAnimBlendSettings& theirs = other.GetAnimController(3)->mBlendSettings;
    weapon.Prepare(&other, theirs);
    // The second actor performs no action and gets the defaults: duration 0 and modes 1 and 0.
    EXPECT_FLOAT_EQ(theirs.mDuration, 0.0f);
    EXPECT_EQ(weapon.GetXZTranslationMode(nullptr, nullptr, theirs), 1);
    EXPECT_EQ(weapon.GetYTranslationMode(nullptr, nullptr, theirs), 0);
    mSource->mTime = 0.5f;
    mSource->mPreviousTime = 0.4f;
    EXPECT_FALSE(BlendAt(weapon, 0.1f, mine));
    // 0.1 of 0.4 seconds is a quarter of the way.
    ExpectWeights(0.75f, 0.25f);
    EXPECT_FLOAT_EQ(mSource->mTime, 0.5f) << "it never stops the source";
    EXPECT_TRUE(BlendAt(weapon, 0.0f, theirs)) << "no action: over at once";
    // The action is local to the test, while the actor outlives it.
    status.mItemAction = nullptr;
}

// mCurrentAction picks the entry of the held item's mActions. A remote actor, index -1 and index 9
// each give the defaults.
TEST_F(Blenders, WithoutAPerformedActionTheHeldItemsCurrentActionServesAnActorThisMachineDrives) {
    cWeaponActionBlender& weapon = To<cWeaponActionBlender>(15);
    cPlayerWeaponItem held;
    held.mActions[2].mComboBlendDuration = 0.3f;
    held.mActions[2].mComboBlendXZToUse = 4;
    cHumanStatusInfo& status = mActor.GetStatusInfo();
    status.mHeldItem = &held;
    const struct {
        int32_t mCurrentAction;
        bool mRemote;
        float mDuration;
        int32_t mXZ;
    } cases[] = {{2, false, 0.3f, 4}, {2, true, 0.0f, 1}, {-1, false, 0.0f, 1}, {9, false, 0.0f, 1}};
    for (const auto& c : cases) {
        status.mCurrentAction = c.mCurrentAction;
        mActor.mNotLocallyControlled = c.mRemote;
        // Filled with 9 so that a field Prepare fails to write shows up.
        tAnimBlendSettings settings{9.0f, 9, 9};
        weapon.Prepare(&mActor, settings);
        EXPECT_FLOAT_EQ(settings.mDuration, c.mDuration) << c.mCurrentAction << " " << c.mRemote;
        EXPECT_EQ(settings.mXZTranslationMode, c.mXZ) << c.mCurrentAction << " " << c.mRemote;
        EXPECT_EQ(settings.mYTranslationMode, 0);
    }
    mActor.mNotLocallyControlled = false;
    status.mCurrentAction = -1;
    status.mHeldItem = nullptr;
    tAnimBlendSettings settings{9.0f, 9, 9};
    // A null actor also gets duration 0, not the 9 left from before.
    weapon.Prepare(nullptr, settings);
    EXPECT_FLOAT_EQ(settings.mDuration, 0.0f);
}

}  // namespace

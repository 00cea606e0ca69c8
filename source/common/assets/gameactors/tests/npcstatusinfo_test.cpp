// The NPC status info: the NPC actor's own status kind, its reset values and seeded draws, the
// survivors' health in their definition, the perception list's bound, the reaction names, the
// carried-hit meter, the push and heading smoothing on the proxy, the survivor tuning inherited up the
// definition chain, the perception refresh and its collectors, the behaviour timers, CanAct and the
// debug display.
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "library/systemlib/common/timer.h"
#include "source/common/core/config.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/physics/actorproxies.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/actorstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"

namespace {

// Checks an NPC actor's status record by giving the actor a definition, writing the inputs into
// the status, running one step such as Reset, Update or UpdateMotion, and reading the fields back.
// The status belongs to the actor, so in the table-driven tests a value written for one case is
// still there for the next, and the loops rewrite the inputs that a case depends on. Time comes
// from a settable clock where refreshes matter, and random draws are made repeatable by seeding
// generator 0 first.
class NPCStatusInfo : public ::testing::Test {
protected:
    // Renames the one survivor definition and attaches it to the NPC. Only the name changes:
    // health, tuning or flags that a test wrote into the definition earlier stay in force. The
    // length is passed separately and leaves out the terminating zero.
    void MakeSurvivor(const char* name) {
        mSurvivor.SetName(name, static_cast<int32_t>(std::strlen(name)));
        mNPC.SetCharacterDefinition(&mSurvivor);
    }
    cNPCStatusInfo& Status() { return *mNPC.GetNPCStatusInfo(); }
    // Sets the time and installs the test clock in one go. The lambda can do without a capture
    // because the time it reads is a static member, so the status sees a later value of it at the
    // next read.
    void SetClock(float seconds) {
        sNow = seconds;
        Status().mClock = [](const cActorStatusInfo&) { return sNow; };
    }

    // GoogleTest builds a new fixture object for each test, but a static member outlives them, so
    // this keeps the last test's time. A test that depends on the time has to set the clock itself
    // before it updates.
    static inline float sNow = 0.0f;

    cNPCActor mNPC{nullptr, 112, 48, 2, 32, 28};
    cPlayerActor mPlayer{nullptr, 0, 1};
    cSurvivorItem mSurvivor;
    cNPCItem mBoss;
};

TEST_F(NPCStatusInfo, OnlyAnNPCActorHasOneAndItAnswersAsAnNPC) {
    ASSERT_NE(mNPC.GetNPCStatusInfo(), nullptr);
    // Compares addresses after the conversion to the base type, so it proves that both accessors
    // hand out the same object and not two records that could drift apart.
    EXPECT_EQ(&mNPC.GetStatusInfo(), static_cast<cHumanStatusInfo*>(mNPC.GetNPCStatusInfo()));
    EXPECT_EQ(mPlayer.GetNPCStatusInfo(), nullptr);
    EXPECT_TRUE(Status().IsNPC());
    EXPECT_EQ(Status().GetPlayerIndex(), 4);
    EXPECT_EQ(Status().GetMaxValue(), 2);
    EXPECT_EQ(Status().mActor, &mNPC);
    // A player has no survivor record: writing one changes nothing.
    SurvivorStatusOf(&mPlayer).mActivity = 7;
    // The write for the player compiled and ran but did not stick: the next call reads 0 again.
    // Code that handles either kind of actor can therefore write through the result without first
    // asking whether the actor is an NPC, but must not expect to read the value back for a player.
    EXPECT_EQ(SurvivorStatusOf(&mPlayer).mActivity, 0);
    SurvivorStatusOf(&mNPC).mActivity = 7;
    EXPECT_EQ(SurvivorStatusOf(&mNPC).mActivity, 7);
}

TEST_F(NPCStatusInfo, InteractionIsRefusedOnlyInActivityTwentyOne) {
    // The neighbours 20 and 22 are in the list to show that the rule is an equality and not a
    // threshold. The requesting actor is null, so the activity alone decides here.
    for (int32_t activity : {0, 1, 14, 20, 21, 22, 25}) {
        Status().mSurvivor.mActivity = activity;
        EXPECT_EQ(Status().IsInteractionAllowed(nullptr), activity != 21) << activity;
    }
}

TEST_F(NPCStatusInfo, ResetWritesTheRangesAndSeededDrawsWithAFixedFollowValueForLulu) {
    struct tCase {
        const char* mName;
        uint32_t mSeed;
        bool mFixed;
    } cases[] = {{"srv_lulu", 1, true}, {"srv_lulu", 99, true}, {"srv_bob", 1, false}, {"srv_bob", 0x7FFFFFFD, false},
                 {"srv_other", 12345, false}};
    // The cases run on one status without rebuilding it, so Reset must overwrite what the previous
    // case left. The third case would show a follow value of 0.5 left over from the second only by
    // failing to draw again; the seeds 1 and 99 both give 0.5 for the fixed name.
    for (const tCase& c : cases) {
        MakeSurvivor(c.mName);
        SeedRand(0, c.mSeed);
        Status().Reset();
        const cNPCStatusInfo& status = Status();
        // Each range is kept both plain and squared, and the two must agree: 18.288221 squared is
        // about 334.459 and 30.48037 squared about 929.053. Whoever changes one of a pair has to
        // change the other, or tests by distance and by squared distance would disagree at the
        // edge.
        EXPECT_FLOAT_EQ(status.mInnerRangeSquared, 334.45905f);
        EXPECT_FLOAT_EQ(status.mOuterRangeSquared, 929.0529f);
        EXPECT_FLOAT_EQ(status.mInnerRange, 18.288221f);
        EXPECT_FLOAT_EQ(status.mOuterRange, 30.48037f);
        if (c.mFixed) {
            EXPECT_EQ(status.mFollowValue, 0.5f) << c.mSeed;
        } else {
            EXPECT_GE(status.mFollowValue, 0.0f) << c.mName << c.mSeed;
            EXPECT_LT(status.mFollowValue, 1.0f) << c.mName << c.mSeed;
        }
        EXPECT_GE(status.mNoticeTimer, 5.0f) << c.mSeed;
        EXPECT_LT(status.mNoticeTimer, 60.0f) << c.mSeed;
        EXPECT_EQ(status.mSurvivor.mEventReaction, -1);
        EXPECT_EQ(status.mReactionLevel, 3);
        EXPECT_EQ(status.mCountdown, 10.0f);
        EXPECT_EQ(status.mMissionSlotWords[4], 7);
        // 99999 is the distance that stands for having no tracked actor. The refresh test below
        // sees the same value come back once tracking has ended.
        EXPECT_EQ(status.mTrackedDistance, 99999.0f);
    }
    // The draws are the one generator's: the same seed gives the same values.
    MakeSurvivor("srv_bob");
    SeedRand(0, 4242);
    Status().Reset();
    const float follow = Status().mFollowValue, notice = Status().mNoticeTimer;
    // Seeding again puts the generator back at the same point, so both resets must take their
    // draws in the same order to match. Without this the second reset would go on in the sequence
    // and get other numbers.
    SeedRand(0, 4242);
    Status().Reset();
    EXPECT_EQ(Status().mFollowValue, follow);
    EXPECT_EQ(Status().mNoticeTimer, notice);
}

TEST_F(NPCStatusInfo, ASurvivorsHealthIsItsDefinitionsAndARerodipathTakesItsHealthAmount) {
    MakeSurvivor("srv_bob");
    mSurvivor.mCurrentHealth = 40.0f;
    EXPECT_EQ(Status().GetHealth(), 40.0f);
    Status().SetHealth(0.0f);
    EXPECT_EQ(mSurvivor.mCurrentHealth, 0.0f);
    EXPECT_FALSE(Status().IsAlive());
    // A survivor's health lives in its definition, so the write of 0 above went there and the
    // status's own field still has its construction value. Code that reads the field directly
    // would see a survivor at 0 health as unharmed; GetHealth is the way to ask.
    EXPECT_EQ(Status().mHealth, cActorStatusInfo::CONSTRUCTION_HEALTH) << "the shared value stays";

    mBoss.mNPCType = cNPCItem::NPC_TYPE_BOSS_RERODIPATH;
    mBoss.mHealthAmount = 750.0f;
    mNPC.SetCharacterDefinition(&mBoss);
    // The reset comes after the definition is attached and its amount is set, so that it has 750
    // to copy into the status's own field. From then on GetHealth and the field agree for this
    // kind, unlike for a survivor.
    Status().Reset();
    EXPECT_EQ(Status().GetHealth(), 750.0f);
    EXPECT_EQ(Status().mHealth, 750.0f);
    Status().SetHealth(20.0f);
    EXPECT_TRUE(Status().IsAlive());
    EXPECT_TRUE(Status().IsLowHealth());
}

// The status reset resets the boss state info first: a predecessor's states go, the kind is the
// definition's, and the mover and the logic records it holds are bound while this machine drives the
// boss; an NPC that is no boss binds none, and the state info goes with the status info.
TEST_F(NPCStatusInfo, TheResetResetsTheBossStateInfoAndBindsItsMoverWhereTheBossIsDriven) {
    mBoss.mNPCType = cNPCItem::NPC_TYPE_BOSS_RERODIPATH;
    mBoss.mBossType = 18;
    mNPC.SetCharacterDefinition(&mBoss);
    cNPCAIBossStateInfo& info = Status().mBossStateInfo;
    // Leaves a current state and an exit time behind on purpose, so that the reset has something
    // to clear. Fresh info would hide a reset that does nothing.
    info.EnterState(&BossStateDefTable[18][3], 1.0f);
    info.mExitTimes[3] = 2.0f;
    Status().Reset();
    EXPECT_EQ(info.mKind, 18);
    EXPECT_EQ(info.mCurrentState, nullptr);
    EXPECT_EQ(info.mExitTimes[3], BOSS_NEVER_LEFT);
    EXPECT_EQ(info.mLogicRecords.mThrow.mHoldBone, 22);
    // The status points into its own boss state info and does not own a separate mover or record.
    // The pointers are thus valid as long as that info is, and the second reset must null them
    // when the new definition is no boss, or the earlier boss's mover would still be driven.
    EXPECT_EQ(Status().mBossMover, &info.mMover);
    EXPECT_EQ(Status().mBossLogic, &info.mLogicRecords);
    mNPC.SetCharacterDefinition(&mSurvivor);
    Status().Reset();
    EXPECT_EQ(info.mKind, BOSS_KIND_NONE);
    EXPECT_EQ(Status().mBossMover, nullptr);
    EXPECT_EQ(Status().mBossLogic, nullptr);
}

TEST_F(NPCStatusInfo, ThePerceptionListHoldsAtMostEightyCandidatesByHandle) {
    cZombieRecordArray zombies(90);
    cPerceptionList& list = Status().GetPerceptionList();
    list.Clear();
    EXPECT_TRUE(list.AddActor(&mPlayer, 4.0f, cPerceptionList::TRACKED_PRIORITY, mPlayer.GetPosition()));
    int32_t added = 0;
    for (int32_t i = 0; i < 90; ++i) {
        cZombieInfo* zombie = zombies.TakeInUse(i);
        added += list.AddZombie(zombie, 1.0f, cPerceptionList::SPECIAL_ZOMBIE_PRIORITY, COORD3(0, 0, 0)) ? 1 : 0;
    }
    // The player already holds one of the 80 places, so 79 of the 90 zombies fit and the last 11
    // are refused. A refused add returns false and leaves the list as it was; it does not push out
    // a weaker candidate, even though the refused ones have the same priority as those inside.
    EXPECT_EQ(added, 79);
    EXPECT_EQ(list.GetCount(), 80);
    EXPECT_FALSE(list.AddActor(&mPlayer, 1.0f, 1.0f, COORD3(0, 0, 0)));
    EXPECT_EQ(list.GetCandidate(0)->mActor.Get(), &mPlayer);
    EXPECT_EQ(list.GetCandidate(0)->mPriority, 0.1f);
    EXPECT_EQ(list.GetCandidate(80), nullptr);
    // A zombie given back to the pool reads as none.
    zombies[0].MarkFree();
    // The player took index 0, so zombie i sits at index i + 1. Freeing zombie 0 empties what its
    // handle resolves to but does not remove the entry, so the others keep their places and the
    // count still includes it. A reader must therefore test the result of Get before using it.
    EXPECT_EQ(list.GetCandidate(1)->mZombie.Get(), nullptr);
    EXPECT_EQ(list.GetCandidate(2)->mZombie.Get(), &zombies[1]);
}

TEST_F(NPCStatusInfo, ReactionNamesShowNoneForNoReactionAndAnyIndexOutsideTheTable) {
    struct tCase {
        int32_t mReaction;
        const char* mName;
    } cases[] = {{0, "EVENT_REACTION_THANKS"},          {12, "EVENT_REACTION_CONVERSATION"},
                 {18, "EVENT_REACTION_CLEARPREJOIN"},   {23, "EVENT_REACTION_CUSTOM_4"},
                 {24, "None"},  {-1, "None"},  {25, "None"},  {-2147483647 - 1, "None"}, {1000, "None"}};
    // Index 23 still has a name while 24 and up read as "None", as does -1, the value that Reset
    // writes. The smallest 32-bit integer is there because a bounds test that negates the index
    // would overflow on it; it is written as a subtraction since 2147483648 does not fit an int
    // literal.
    for (const tCase& c : cases) EXPECT_STREQ(cNPCStatusInfo::GetEventReactionName(c.mReaction), c.mName);
}

TEST_F(NPCStatusInfo, TheCarriedHitMeterClampsAtOneAndEmptiesWhenNotCarried) {
    cNPCStatusInfo& status = Status();
    for (int32_t hit = 0; hit < 3; ++hit) status.AddCarriedHit();
    EXPECT_FLOAT_EQ(status.mCarriedHitMeter, 0.75f);
    // Three hits gave 0.75, so three more at that rate would reach 1.5; the clamp holds the meter
    // at exactly 1.
    for (int32_t hit = 0; hit < 3; ++hit) status.AddCarriedHit();
    EXPECT_EQ(status.mCarriedHitMeter, 1.0f);
    EXPECT_EQ(status.GetCarriedHitTolerance(), 1.0f);
    // The tolerance is full while the carried time is within the limit and drops below 1 once the
    // limit is passed. The time is written directly, so no long run of updates is needed.
    status.mCarriedTime = cNPCStatusInfo::sCarriedHitLimit + 1.0f;
    EXPECT_LT(status.GetCarriedHitTolerance(), 1.0f);
    // The NPC has no partner here, so the update finds it not carried and empties the meter and
    // the carried time together. If only one were cleared, the next carry would start with part of
    // the last one.
    status.Update(0.1f);
    EXPECT_EQ(status.mCarriedHitMeter, 0.0f);
    EXPECT_EQ(status.mCarriedTime, 0.0f);
}

TEST_F(NPCStatusInfo, APushTurnsAFifthEachFrameAsAVelocityAndStopsBelowAThousandth) {
    cNPCStatusInfo& status = Status();
    mNPC.SetPosition(COORD3(1.0f, 0.0f, 0.0f));
    status.StartPush(1.0f, COORD3(0.0f, 0.0f, 0.0f));
    status.UpdateMotion(0.016f);
    // A fifth of the angle is used up by the frame: 1.0 leaves 0.8, and 0.2 is turned. The share
    // goes by frame, so the number of updates decides how long a push lasts.
    EXPECT_FLOAT_EQ(status.mPushAngle, 0.8f);
    ASSERT_TRUE(status.mPushVelocitySet);
    // Turned by 0.2 about the origin: (cos 0.2, 0, -sin 0.2), the displacement times 25.
    EXPECT_NEAR(status.mPushVelocity.x, (std::cos(0.2f) - 1.0f) * 25.0f, 1e-4f);
    // For a turn of 0.2 this is about -0.19867 * 25 = -4.967, and x is about -0.498. The 25 is not
    // the inverse of the frame time, which would be 1 / 0.016 = 62.5, so the velocity is not
    // simply the displacement divided by the elapsed time.
    EXPECT_NEAR(status.mPushVelocity.z, -std::sin(0.2f) * 25.0f, 1e-4f);
    int32_t frames = 1;
    // The count starts at 1 because one frame has already run. The bound of 100 ends the loop if
    // the angle never reaches 0, so a broken cut-off fails the test and does not hang it.
    while (status.mPushAngle != 0.0f && frames < 100) {
        status.UpdateMotion(0.016f);
        ++frames;
    }
    EXPECT_EQ(status.mPushAngle, 0.0f);
    EXPECT_EQ(frames, 31) << "0.8^31 is the first power below 0.001";
    // Nothing moves in a frame of no time, and a push that is no number is refused.
    status.StartPush(NAN, COORD3(0.0f, 0.0f, 0.0f));
    // A NaN angle would never end, since a comparison of NaN with the cut-off is false and four
    // fifths of NaN is still NaN. Refusing it at the start keeps the angle at 0.
    EXPECT_EQ(status.mPushAngle, 0.0f);
}

// A proxy whose speed the test sets.
class cMovingProxy : public cZombieProxyObject {
public:
    COORD3 GetLinearVelocity() const override { return mVelocity; }
    COORD3 mVelocity{0.0f, 0.0f, 0.0f};
};

// The blocked time grows while the NPC walks slower than its step speed, waits out a cool-down as the
// shared step counts it back, and clears outside the walking states.
TEST_F(NPCStatusInfo, TheBlockedTimeGrowsWhileTheNPCWalksSlowerThanItsStepSpeed) {
    cMovingProxy proxy;
    // The proxy is a local of this test while the actor belongs to the fixture and lives longer,
    // so the pointer has to be taken back before the test body ends.
    mNPC.mProxy = &proxy;
    struct tCase {
        int32_t mState;
        float mSpeed;
        float mStepSpeed;  // the survivor's; 0: not a survivor
        float mBefore;
        float mAfter;
    } cases[] = {
        {636, 0.5f, 0.0f, 0.0f, 0.25f},  {730, 0.0f, 0.0f, 1.0f, 1.25f},  // walking, held back
        {651, 1.0f, 0.0f, 0.5f, 0.5f},                                     // at the step speed: not blocked
        {636, 1.5f, 2.0f, 0.5f, 0.75f},  {636, 2.5f, 2.0f, 0.5f, 0.5f},    // a survivor's own step speed
        {636, 0.5f, 0.0f, -1.0f, -1.0f},                                   // the shared step counts a cool-down
        {170, 0.0f, 0.0f, 0.7f, 0.0f},   {170, 0.0f, 0.0f, -1.0f, 0.0f},   // another state clears it
    };
    for (const tCase& c : cases) {
        // Without a survivor definition the step speed that counts is 1: a speed of 0.5 is blocked
        // and 1.0 is not. The survivor row with speed 1.5 proves that the own value is used,
        // because 1.5 would pass against 1 but falls short of 2, so 0.5 grows by the elapsed 0.25
        // to 0.75.
        if (c.mStepSpeed > 0.0f) {
            MakeSurvivor("srv_walker");
            mSurvivor.mNPCType = cNPCItem::NPC_TYPE_SURVIVOR;
            mSurvivor.mTuning[cSurvivorItem::TUNING_STEP_SPEED] = c.mStepSpeed;
        } else {
            mNPC.SetCharacterDefinition(nullptr);
        }
        PutInAnimState(mNPC, c.mState);
        proxy.mVelocity = COORD3(c.mSpeed, 0.0f, 0.0f);
        // Written afresh for each case because the status carries it over. A negative value is a
        // cool-down: UpdateMotion leaves -1 alone while walking, yet clears it to 0 in state 170,
        // just as it clears a positive time.
        Status().mBlockedTime = c.mBefore;
        Status().UpdateMotion(0.25f);
        EXPECT_FLOAT_EQ(Status().mBlockedTime, c.mAfter) << c.mState << " " << c.mSpeed << " " << c.mBefore;
    }
    // Without a proxy nothing holds the NPC back.
    mNPC.mProxy = nullptr;
    PutInAnimState(mNPC, 636);
    Status().mBlockedTime = 0.0f;
    Status().UpdateMotion(0.25f);
    EXPECT_EQ(Status().mBlockedTime, 0.0f);
}

TEST_F(NPCStatusInfo, SurvivorTuningTakesTheFirstValueUpTheParentChainAndStopsInALoop) {
    using T = cSurvivorItem;
    // grandparent <- a plain NPC definition <- parent <- the survivor
    cSurvivorItem parent, grandparent;
    cNPCItem plain;
    grandparent.AddChild(&plain);
    plain.AddChild(&parent);
    parent.AddChild(&mSurvivor);
    grandparent.mOwn.mHearingRange = 12.0f;
    grandparent.mOwn.mAwarenessArc = 45.0f;
    parent.mTuning[T::TUNING_STEP_SPEED] = 1.5f;
    parent.mOwn.mMeleeAttackDistance = 0.0f;  // 0 inherits like the unset -1
    grandparent.mOwn.mMeleeAttackDistance = 2.0f;
    mSurvivor.mOwn.mAwarenessArc = 90.0f;
    struct tCase {
        T::eTuning mWhich;
        float mExpected;
    } cases[] = {{T::TUNING_AWARENESS_ARC, 90.0f},   {T::TUNING_STEP_SPEED, 1.5f},
                 {T::TUNING_HEARING_RANGE, 12.0f},   {T::TUNING_MELEE_RANGE, 2.0f},
                 {T::TUNING_MELEE_INTERVAL, 0.0f},   {T::TUNING_AWARENESS_RANGE, 0.0f},
                 {static_cast<T::eTuning>(-1), 0.0f}, {T::TUNING_COUNT, 0.0f}};
    // The walk goes from the survivor upwards and takes the first value that is set. The arc is
    // the survivor's own 90, not the 45 higher up. The hearing range of 12 is found beyond the
    // plain definition, which has none to give but does not end the walk. The melee range passes
    // over the parent's 0 and finds 2. With no value anywhere, or an index outside the
    // enumeration, the answer is 0.
    for (const tCase& c : cases) EXPECT_EQ(mSurvivor.GetTuning(c.mWhich), c.mExpected) << c.mWhich;
    // The answer is kept in the survivor's own field: a later change up the chain no longer shows.
    grandparent.mOwn.mHearingRange = 30.0f;
    // The loop above already asked for this value, and that call stored 12 in the survivor's own
    // table. Whoever changes a parent at run time must reckon with children that have kept the old
    // value.
    EXPECT_EQ(mSurvivor.GetTuning(T::TUNING_HEARING_RANGE), 12.0f);
    EXPECT_EQ(mSurvivor.mTuning[T::TUNING_HEARING_RANGE], 12.0f);
    EXPECT_FALSE(mSurvivor.mTuningChainCut);

    // Two definitions that name each other as parent: the walk ends at the cap, once noted.
    cSurvivorItem a, b;
    a.AddChild(&b);
    b.AddChild(&a);
    EXPECT_EQ(a.GetTuning(T::TUNING_SPEED), 0.0f);
    EXPECT_TRUE(a.mTuningChainCut);
    // Asking again walks the loop again and must also come to an end with 0; the flag set by the
    // first call stays set.
    EXPECT_EQ(a.GetTuning(T::TUNING_SPEED), 0.0f);
    b.mOwn.mRunSpeedFactor = 1.25f;
    // The 0 from the failed walks was not kept as an answer, so a value set later is still found.
    // The parent is one step away, well before the cap, and the flag that notes a cut chain does
    // not stop later walks.
    EXPECT_EQ(a.GetTuning(T::TUNING_SPEED), 1.25f);
}

TEST_F(NPCStatusInfo, TheZombieCollectorTakesLiveZombiesInRangeAndRatesSpecialOnesHigher) {
    cZombieRecordArray zombies(12);
    mNPC.SetPosition(COORD3(0.0f, 0.0f, 0.0f));
    struct tCase {
        const char* mWhat;
        COORD3 mPosition;
        uint32_t mFlags;
        float mHealth;
        int32_t mState;
        int32_t mBodyType;
        int32_t mKind;
        bool mSpecial;
        bool mTaken;
        float mPriority;
    } cases[] = {
        {"near", {3, 0, 4}, 0, 100, 0, 0, 0, false, true, 1.0f},
        {"special", {3, 0, 4}, 0, 100, 0, 0, 0, true, true, 2.5f},
        {"at the outer range", {30.48f, 0, 0}, 0, 100, 0, 0, 0, false, true, 1.0f},
        {"past the outer range", {30.5f, 0, 0}, 0, 100, 0, 0, 0, false, false, 0},
        {"far above", {1, 19.0f, 0}, 0, 100, 0, 0, 0, false, false, 0},
        {"flagged", {1, 0, 0}, 0x2000, 100, 0, 0, 0, false, false, 0},
        {"no health", {1, 0, 0}, 0, 0, 0, 0, 0, false, false, 0},
        {"dead state", {1, 0, 0}, 0, 100, 6, 0, 0, false, false, 0},
        {"walker of kind 27", {1, 0, 0}, 0, 100, 0, 0, 27, false, false, 0},
        {"mercenary of kind 27", {1, 0, 0}, 0, 100, 0, 24, 27, false, true, 1.0f},
    };
    int32_t index = 0;
    // No reset is called first, so the ranges must already be in place. The outer range works on
    // the squared distance: 30.48 gives 929.03, which is within 929.053, while 30.5 gives 930.25
    // and is refused. Each case clears the list and takes a new zombie record, so nothing from the
    // previous case can count.
    for (const tCase& c : cases) {
        cPerceptionList& list = Status().GetPerceptionList();
        list.Clear();
        cZombieInfo* zombie = zombies.TakeInUse(index++, c.mBodyType);
        zombie->StorePosition(c.mPosition);
        zombie->mFlags = c.mFlags;
        zombie->mHealth = c.mHealth;
        zombie->GetPriorityCalcInfo()->SetState(c.mState);
        zombie->mKind = c.mKind;
        if (c.mSpecial) zombie->mStatusFlags |= cZombieInfo::STATUS_SPECIAL;
        EXPECT_EQ(Status().ConsiderZombie(zombie), c.mTaken) << c.mWhat;
        // This must be an ASSERT: the lines below read candidate 0, which is null in an empty
        // list.
        ASSERT_EQ(list.GetCount(), c.mTaken ? 1 : 0) << c.mWhat;
        if (!c.mTaken) continue;
        EXPECT_EQ(list.GetCandidate(0)->mZombie.Get(), zombie) << c.mWhat;
        EXPECT_EQ(list.GetCandidate(0)->mPriority, c.mPriority) << c.mWhat;
        // The stored distance leaves out the height, so (3, 0, 4) gives 9 + 16 = 25. Height is
        // judged on its own, which is why the zombie 19 above is refused although it is only 1
        // away on the ground.
        EXPECT_FLOAT_EQ(list.GetCandidate(0)->mDistanceSquared, c.mPosition.x * c.mPosition.x + c.mPosition.z * c.mPosition.z);
    }
    // A zombie given back to the pool is never taken.
    zombies[0].MarkFree();
    // This record was accepted in the first case, so having been freed is the only thing that can
    // refuse it now.
    EXPECT_FALSE(Status().ConsiderZombie(&zombies[0]));
}

TEST_F(NPCStatusInfo, TheHostileCollectorTakesLiveRerodipathsInRangeAndNotesTheFind) {
    cNPCActor other{nullptr, 113, 48, 2, 32, 28};
    cNPCItem boss;
    boss.mNPCType = cNPCItem::NPC_TYPE_BOSS_RERODIPATH;
    other.SetCharacterDefinition(&boss);
    mNPC.SetPosition(COORD3(0.0f, 0.0f, 0.0f));
    struct tCase {
        int32_t mNPCType;
        int32_t mBossType;
        float mHealth;
        COORD3 mPosition;
        bool mTaken;
    } cases[] = {
        {cNPCItem::NPC_TYPE_BOSS_RERODIPATH, 1, 100, {5, 0, 5}, true},
        {cNPCItem::NPC_TYPE_BOSS_RERODIPATH, 18, 100, {5, 0, 5}, false},
        {cNPCItem::NPC_TYPE_BOSS_RERODIPATH, 1, 0, {5, 0, 5}, false},
        {cNPCItem::NPC_TYPE_BOSS_RERODIPATH, 1, 100, {31, 0, 0}, false},
        {cNPCItem::NPC_TYPE_BOSS_RERODIPATH, 1, 100, {1, 25, 0}, false},
        {cNPCItem::NPC_TYPE_BOSS_RERODIPATH, 2, 100, {1, 25, 0}, true},  // kind 2 at any height
        {cNPCItem::NPC_TYPE_SURVIVOR, 1, 100, {1, 0, 0}, false},
    };
    for (const tCase& c : cases) {
        cPerceptionList& list = Status().GetPerceptionList();
        list.Clear();
        // The flag is put back by hand so that a refused case cannot pass or fail on the true left
        // by the case before it. It must then follow the result exactly: set on a find, untouched
        // on a refusal.
        list.mFound = false;
        // The definition was attached once and is changed in place, so the collector has to read
        // type and kind from it at each call. Kind 1 at height 25 is refused while kind 2 at the
        // same spot is taken, and 31 on the ground lies past the outer range of about 30.48.
        boss.mNPCType = c.mNPCType;
        boss.mBossType = c.mBossType;
        other.GetStatusInfo().mHealth = c.mHealth;
        other.SetPosition(c.mPosition);
        EXPECT_EQ(Status().ConsiderHostileNPC(&other), c.mTaken) << c.mBossType << " " << c.mHealth;
        EXPECT_EQ(list.mFound, c.mTaken);
        EXPECT_EQ(list.GetCount(), c.mTaken ? 1 : 0);
    }
    EXPECT_FALSE(Status().ConsiderHostileNPC(&mNPC)) << "never itself";
}

TEST_F(NPCStatusInfo, TheRefreshWaitsForItsIntervalAndKeepsTheTrackedActorFirst) {
    MakeSurvivor("srv_bob");
    cPerceptionList& list = Status().GetPerceptionList();
    list.mRefreshInterval = 0.5f;
    mPlayer.SetPosition(COORD3(3.0f, 0.0f, 4.0f));
    Status().SetTrackedActor(&mPlayer);
    // The distance is known as soon as the actor is tracked, before any update: the square root of
    // 9 + 16 is 5.
    EXPECT_FLOAT_EQ(Status().mTrackedDistance, 5.0f);
    SetClock(1.0f);
    // The elapsed time is 0 on purpose: the refresh goes by the clock and the time of the last
    // refresh, not by the frame time.
    Status().Update(0.0f);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetCandidate(0)->mActor.Get(), &mPlayer);
    EXPECT_EQ(list.GetCandidate(0)->mPriority, 0.1f);
    EXPECT_FLOAT_EQ(list.GetCandidate(0)->mDistanceSquared, 25.0f);
    EXPECT_EQ(list.mLastRefreshTime, 1.0f);
    // Within the interval the list stays as it was; past it the list starts again.
    Status().SetTrackedActor(nullptr);
    // 1.5 - 1.0 is exactly the interval of 0.5 and does not yet refresh; it takes more than the
    // interval, as 1.51 shows. Until then the list still holds the player although tracking has
    // ended, so a reader can meet an actor that is no longer tracked.
    SetClock(1.5f);
    Status().Update(0.0f);
    EXPECT_EQ(list.GetCount(), 1);
    SetClock(1.51f);
    Status().Update(0.0f);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(Status().mTrackedDistance, 99999.0f);
}

TEST_F(NPCStatusInfo, ASurvivorsTimersCountDownAndATrackedActorIsLetGoAfterTheGrace) {
    MakeSurvivor("srv_bob");
    mSurvivor.mOwn.mRunSpeedFactor = 1.3f;
    mSurvivor.mTuning[cSurvivorItem::TUNING_NOTICE_INTERVAL] = 8.0f;
    // The reset has to come before the timers are written, since it draws a new notice time and
    // would replace the 0.5 set below.
    Status().Reset();
    cNPCStatusInfo& status = Status();
    status.mHitTimer = 0.5f;
    status.mAlarm = 1.0f;
    status.mNoticeTimer = 0.5f;
    status.SetTrackedActor(&mPlayer);
    PutInAnimState(mNPC, 62);  // an idle state of set 37: the notice counts down
    SetClock(0.0f);
    struct tStep {
        float mElapsed;
        float mHitTimer, mAlarm, mNoticeTimer;
        bool mTracked;
    } steps[] = {{0.4f, 0.1f, 0.6f, 0.1f, true},
                 {0.4f, 0.0f, 0.2f, 8.0f, true},  // below 0 with the tracked actor perceived
                 {1.0f, 0.0f, 0.0f, 7.0f, true},
                 {0.3f, 0.0f, 0.0f, 6.7f, false}};
    // In the second step the hit timer passes 0 and stops there, while the notice time, at 0.1 -
    // 0.4, starts over at the full 8.0 from the survivor's tuning without the overshoot taken off.
    // The alarm reaches 0 in the third step, yet the actor is let go only in the fourth, so the
    // end of the alarm does not drop it at once.
    for (const tStep& step : steps) {
        // The clock and the elapsed time move together because Update uses both: the clock for the
        // list refresh and the elapsed time for the countdowns.
        SetClock(sNow + step.mElapsed);
        status.Update(step.mElapsed);
        EXPECT_NEAR(status.mHitTimer, step.mHitTimer, 1e-5f);
        EXPECT_NEAR(status.mAlarm, step.mAlarm, 1e-5f);
        EXPECT_NEAR(status.mNoticeTimer, step.mNoticeTimer, 1e-5f);
        EXPECT_EQ(status.GetTrackedActor() != nullptr, step.mTracked);
    }
    EXPECT_EQ(status.mSpeedValue, 1.3f);
    // Outside set 37 the notice waits.
    PutInAnimState(mNPC, 170);
    status.Update(1.0f);
    EXPECT_NEAR(status.mNoticeTimer, 6.7f, 1e-5f);
}

TEST_F(NPCStatusInfo, HeadingSmoothingTurnsFasterWhenFarAndStopsUnderATenThousandth) {
    struct tCase {
        float mTurn;
        bool mHeld;
        float mElapsed;
        float mHeadingAfter;
        float mRemainingAfter;
    } cases[] = {
        // Far (above pi/4): 360 degrees a second; near: 180.
        {1.0f, false, 0.1f, 0.62831853f, 1.0f - 0.62831853f},
        {-1.0f, false, 0.1f, -0.62831853f, -1.0f + 0.62831853f},
        {0.5f, false, 0.1f, 0.31415927f, 0.5f - 0.31415927f},
        {0.2f, false, 0.1f, 0.2f, 0.0f},
        {0.00005f, false, 0.1f, 0.00005f, 0.0f},
        {1.0f, true, 0.1f, 0.0f, 1.0f},  // the hold event keeps the turn waiting
    };
    for (const tCase& c : cases) {
        mNPC.SetHeading(0.0f);
        // The cases share the actor, so the heading and the event list go back to empty first; a
        // hold event left over would freeze the next turn.
        mNPC.mActiveAnimEventCount = 0;
        if (c.mHeld) mNPC.mActiveAnimEvents[mNPC.mActiveAnimEventCount++] = cNPCStatusInfo::EVENT_HOLD_TURN;
        Status().StartTurn(c.mTurn);
        // The rate is picked from the angle left at the start of the frame and kept for that
        // frame: 1.0 turns at 2 pi per second, so 0.628 in 0.1 s, though it ends well below pi/4.
        // For 0.2 the slow step of 0.314 would overshoot, so only the 0.2 that is left is turned.
        Status().UpdateMotion(c.mElapsed);
        EXPECT_NEAR(mNPC.GetHeading(), c.mHeadingAfter, 1e-5f) << c.mTurn;
        EXPECT_NEAR(Status().mSurvivor.mTurnRemaining, c.mRemainingAfter, 1e-5f) << c.mTurn;
        // The applied amount belongs to the current turn, so StartTurn must set it back to 0;
        // otherwise the amounts of the cases before would add up here.
        EXPECT_NEAR(Status().mSurvivor.mTurnApplied, c.mHeadingAfter, 1e-5f) << c.mTurn;
    }
    mNPC.mActiveAnimEventCount = 0;
    // A turn runs out over a few frames and ends exactly.
    mNPC.SetHeading(0.0f);
    Status().StartTurn(2.0f);
    // With 0.1 s frames the 2.0 goes to 1.372 and 0.743 at the fast rate, then to 0.429, 0.115 and
    // 0 at the slow one. Five frames finish it, and the other five prove that a finished turn adds
    // nothing.
    for (int32_t frame = 0; frame < 10; ++frame) Status().UpdateMotion(0.1f);
    EXPECT_EQ(Status().mSurvivor.mTurnRemaining, 0.0f);
    EXPECT_NEAR(Status().mSurvivor.mTurnApplied, 2.0f, 1e-5f);
}

TEST_F(NPCStatusInfo, CanActFollowsTheCarriedKindTheBossKindAndLulusHitTimer) {
    cNPCActor carrier{nullptr, 114, 48, 2, 32, 28};
    struct tCase {
        const char* mName;  // null: a boss definition of the boss type
        int32_t mBossType;
        int32_t mState;
        bool mCarried;
        int32_t mBehaviourKind;
        float mHitTimer;
        bool mEvent;
        bool mExpected;
    } cases[] = {
        {"srv_bob", 25, 62, false, 0, 0, false, true},
        {"srv_bob", 25, 62, true, 1, 0, false, false},
        {"srv_bob", 25, 170, true, 4, 0, false, true},
        {"srv_bob", 25, 62, true, 2, 0, false, true},  // kind 2 is not held back while carried
        {nullptr, 3, 708, false, 0, 0, true, false},
        {nullptr, 3, 709, false, 0, 0, false, true},
        {nullptr, 4, 591, false, 0, 0, false, false},
        {nullptr, 4, 62, false, 0, 0, false, true},
        {nullptr, 2, 62, false, 0, 0, false, false},
        {nullptr, 15, 62, false, 0, 0, false, false},
        {nullptr, 22, 62, false, 0, 0, false, false},
        {nullptr, 24, 62, false, 0, 0, false, false},
        {nullptr, 21, 62, false, 0, 0, false, true},
        {"srv_lulu", 25, 733, false, 0, 1.0f, false, true},
        {"srv_lulu", 25, 733, false, 0, 0.0f, false, false},
        {"srv_bob", 25, 733, false, 0, 1.0f, false, false},
        {"srv_bob", 25, 594, false, 0, 0, false, true},
    };
    // The carried rows differ in the behaviour kind: 1 holds the NPC back in state 62 while 2 does
    // not. Boss types 2, 15, 22 and 24 cannot act even in state 62, where 4 and 21 can. In state
    // 733 a running hit timer helps only "srv_lulu"; the same timer does nothing for "srv_bob".
    for (const tCase& c : cases) {
        if (c.mName != nullptr) {
            MakeSurvivor(c.mName);
        } else {
            mBoss.mNPCType = cNPCItem::NPC_TYPE_NON_INTERACTIVE;
            mBoss.mBossType = c.mBossType;
            mNPC.SetCharacterDefinition(&mBoss);
        }
        cNPCStatusInfo& status = Status();
        // An empty handle means not carried. Partner, behaviour kind, hit timer, state and events
        // are written for each case, because one left over from the row before could decide the
        // result.
        status.mPartner = c.mCarried ? tActorHandle::Of(&carrier) : tActorHandle{};
        status.mSurvivor.mBehaviourKind = c.mBehaviourKind;
        status.mHitTimer = c.mHitTimer;
        PutInAnimState(mNPC, c.mState);
        mNPC.mActiveAnimEventCount = 0;
        if (c.mEvent) mNPC.mActiveAnimEvents[mNPC.mActiveAnimEventCount++] = 0xb5c827b9u;
        EXPECT_EQ(status.CanAct(), c.mExpected)
            << (c.mName != nullptr ? c.mName : "boss") << " " << c.mBossType << " " << c.mState;
    }
}

TEST_F(NPCStatusInfo, TheDebugDisplayListsTheSurvivorsLinesOnlyWhileItsSettingIsOn) {
    struct tLines {
        std::vector<std::string> mTexts;
        float mX = 0.0f, mLastY = 0.0f;
        // The display passes the context pointer back with each line, so a static function can
        // reach the local collector without a capture. The text is copied into a string, so it
        // need not outlive the call.
        static void Write(void* context, float x, float y, const char* text) {
            auto* lines = static_cast<tLines*>(context);
            lines->mTexts.emplace_back(text);
            lines->mX = x;
            lines->mLastY = y;
        }
    };
    // The settings are global and shared with other tests in the same program, so they are saved
    // here and restored at the end. The checks in between are EXPECTs, which go on after a
    // failure; an ASSERT would return early and leave the changed settings behind.
    const auto saved = std::make_tuple(gConfig.npc_show_debug_info, gConfig.survivor_combat_info);
    MakeSurvivor("srv_bob");
    mSurvivor.mDisplayName = 0;
    mSurvivor.mNature = 4;
    mSurvivor.mOwn.mRunSpeedFactor = 1.5f;
    mSurvivor.mOwn.mAwarenessArc = 90.0f;
    mNPC.SetPosition(COORD3(1.3f, 0.0f, -3.0f));
    Status().mSurvivor.mEventReaction = 12;
    Status().mReactionLevel = 7;  // outside the table
    Status().mSurvivor.mHostile = true;
    struct tCase {
        int32_t mShow, mCombat;
        std::vector<std::string> mExpected;
    } cases[] = {
        {0, 1, {}},
        {1, 0,
         {"Missing Name (srv_bob) ", "Survivor Morale", "Nature: Calm", "Reaction: EVENT_REACTION_CONVERSATION",
          "Reaction Level: None", "Run Speed Factor: 1.50", "Hostile To Vardo", "Position: 1.3, 0.0, -3.0"}},
        {1, 1,
         {"Missing Name (srv_bob) ", "Survivor Morale", "Nature: Calm", "Reaction: EVENT_REACTION_CONVERSATION",
          "Reaction Level: None", "Run Speed Factor: 1.50", "Awareness Arc: 90.00", "Awareness Range: 0.00",
          "Hearing Range: 0.00", "Melee Attack Range: 0.00", "No Melee Attack Behaviour!",
          "No Gun Attack Behaviour!", "Hostile To Vardo", "Position: 1.3, 0.0, -3.0"}},
    };
    for (const tCase& c : cases) {
        gConfig.npc_show_debug_info = c.mShow;
        gConfig.survivor_combat_info = c.mCombat;
        tLines lines;
        const float end = Status().DrawDebug(0.5f, 0.1f, 0.02f, &tLines::Write, &lines);
        EXPECT_EQ(lines.mTexts, c.mExpected);
        // The return value is the height at which the next block of text can start: 8 lines from
        // 0.1 give 0.26, 14 lines give 0.38, and with the display off the start comes back
        // unchanged. A printed line must therefore always advance by one line height.
        EXPECT_FLOAT_EQ(end, 0.1f + 0.02f * static_cast<float>(c.mExpected.size()));
        if (!c.mExpected.empty()) {
            EXPECT_FLOAT_EQ(lines.mX, 0.45f);
        }
    }
    // An NPC that is not a survivor shows its name and position only.
    gConfig.npc_show_debug_info = 1;
    mBoss.SetName("boss_a", 6);
    mBoss.mDisplayName = 3;
    mNPC.SetCharacterDefinition(&mBoss);
    tLines lines;
    Status().DrawDebug(0.5f, 0.1f, 0.02f, &tLines::Write, &lines);
    EXPECT_EQ(lines.mTexts, (std::vector<std::string>{"boss_a (boss_a) ", "Position: 1.3, 0.0, -3.0"}));
    std::tie(gConfig.npc_show_debug_info, gConfig.survivor_combat_info) = saved;
}

// Each table has its own bound: index 3 is still a nature but already past the last reaction
// level. That 3 is also the level Reset writes, so a freshly reset NPC shows "None" for it.
TEST_F(NPCStatusInfo, NatureAndReactionLevelNamesShowNoneOutsideTheirTables) {
    struct tCase {
        int32_t mIndex;
        const char* mNature;
        const char* mLevel;
    } cases[] = {{0, "Sad", "Low"}, {2, "Aggressive", "High"}, {3, "Scared", "None"}, {6, "Zaverud", "None"},
                 {7, "None", "None"}, {-1, "None", "None"}, {99, "None", "None"}};
    for (const tCase& c : cases) {
        EXPECT_STREQ(cNPCStatusInfo::GetNatureName(c.mIndex), c.mNature) << c.mIndex;
        EXPECT_STREQ(cNPCStatusInfo::GetReactionLevelName(c.mIndex), c.mLevel) << c.mIndex;
    }
}

TEST_F(NPCStatusInfo, TheReachRadiusGrowsWithAHeldPropAndIsLargestForTheLargeSkeleton) {
    cEnvironmentManager props{nullptr};
    cDynamicProp* held = testsupport::MakeNamedProp(props, "held", COORD3(0, 0, 0));
    struct tCase {
        int32_t mSkeletonKind;
        int32_t mSlot;  // -1: empty hands
        float mRadius;
    } cases[] = {
        {0, -1, 1.1f},
        {0, cActorStatusInfo::HOLD_LEFT_HAND, 1.5f},
        {0, cActorStatusInfo::HOLD_HEAD, 1.5f},
        {9, -1, 2.5f},
        {9, cActorStatusInfo::HOLD_RIGHT_HAND, 2.5f},
    };
    for (const tCase& c : cases) {
        // Each slot is emptied before a case fills one, so the radius comes from that slot alone.
        // A prop on the head widens the reach to 1.5 as much as one in the hand, while skeleton
        // kind 9 gets 2.5 with or without a prop.
        for (tPropHandle& slot : Status().mHoldSlots) slot.Clear();
        if (c.mSlot >= 0) Status().mHoldSlots[c.mSlot] = tPropHandle::Of(held);
        mNPC.mSkeletonKind = c.mSkeletonKind;
        EXPECT_EQ(Status().GetReachRadius(), c.mRadius) << c.mSkeletonKind << " " << c.mSlot;
    }
}

TEST_F(NPCStatusInfo, TheReactionTimerStartsOnlyWhenStoppedAndDrawsInTheSurvivorsRange) {
    MakeSurvivor("srv_bob");
    mSurvivor.mMinReactionTime = 2.0f;
    mSurvivor.mMaxReactionTime = 4.0f;
    tSurvivorStatus& survivor = Status().mSurvivor;
    // A timer at exactly 0 counts as started and is left alone, so 0 cannot be used to stop it.
    // The draws below begin from -1.
    for (float running : {0.0f, 1.5f}) {
        survivor.mMissionTimer = running;
        Status().StartReactionTimer();
        EXPECT_EQ(survivor.mMissionTimer, running);
    }
    for (uint32_t seed : {1u, 77u, 4242u}) {
        SeedRand(0, seed);
        survivor.mMissionTimer = -1.0f;
        Status().StartReactionTimer();
        EXPECT_GE(survivor.mMissionTimer, 2.0f) << seed;
        EXPECT_LE(survivor.mMissionTimer, 4.0f) << seed;
    }
}

TEST_F(NPCStatusInfo, BehavioursRunByTheMoveGuardTheActivityRecordAndTheSurvivorsFlags) {
    MakeSurvivor("srv_bob");
    struct tCase {
        bool mGuard;
        int32_t mActivity;
        bool mHasRecord, mRecordEnabled;
        bool mEnabled, mForMembers;
        bool mMember, mIndependent;
        bool mRuns;
    } cases[] = {
        {true, 0, false, false, false, false, true, true, true},     // the move step calls the hook
        {false, 21, false, false, false, false, false, true, true},  // no record
        {false, 21, true, false, false, false, false, true, true},   // record not enabled
        {false, 21, true, true, true, true, false, true, false},     // enabled: not for the independent
        {false, 21, true, true, true, true, true, false, true},
        {false, 2, false, false, false, true, false, false, false},  // behaviours off
        {false, 2, false, false, true, true, true, false, true},
        {false, 2, false, false, true, false, true, false, false},
        {false, 2, false, false, true, false, false, true, false},
        {false, 2, false, false, true, false, false, false, true},
    };
    // The move guard wins over the rest. In activity 21 a missing or disabled record lets the
    // behaviour run even with the flags off. Otherwise behaviours must be enabled, the NPC must
    // not be independent, and a party member also needs the flag for members: the last row runs
    // without that flag because it is no member.
    for (const tCase& c : cases) {
        Status().mMoveGuard = c.mGuard;
        Status().mSurvivor.mActivity = c.mActivity;
        mSurvivor.mHasActivity21Record = c.mHasRecord;
        mSurvivor.mActivity21Enabled = c.mRecordEnabled;
        mSurvivor.mBehavioursEnabled = c.mEnabled;
        mSurvivor.mBehavioursForMembers = c.mForMembers;
        Status().mPartyMember = c.mMember;
        Status().mIndependent = c.mIndependent;
        // The loop variable refers to the array element itself, so the pointer difference is the
        // row number, counted from 0, and tells a failure message which case it was.
        EXPECT_EQ(Status().MayRunBehaviour(), c.mRuns) << &c - cases;
    }
}

TEST_F(NPCStatusInfo, AFreshReactionChanceNeverPassesAndAnOlderOnePassesAboveItsDraw) {
    // A full chance is the strongest input, so a refusal here can only come from the age: 4.9 is
    // too fresh, and 5.0 below is just old enough.
    Status().mReactionChance = 1.0f;
    Status().mReactionChanceAge = 4.9f;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SeedRand(0, seed);
        EXPECT_FALSE(Status().PassesReactionChance()) << seed;
    }
    // Old enough, a full chance beats every draw below one and none beats an empty one.
    Status().mReactionChanceAge = 5.0f;
    int32_t passes = 0;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SeedRand(0, seed);
        Status().mReactionChance = 1.0f;
        passes += Status().PassesReactionChance() ? 1 : 0;
        // Seeding again gives the empty chance the same draw that the full one just beat. The
        // chance must be strictly above the draw, so 0 fails even against a draw of 0, and 1
        // passes because draws stay below 1.
        SeedRand(0, seed);
        Status().mReactionChance = 0.0f;
        EXPECT_FALSE(Status().PassesReactionChance()) << seed;
    }
    EXPECT_EQ(passes, 20);
}

TEST(TransformRecord, ConstructionIsTheIdentityWithCountAndScaleOne) {
    tTransformRecord records[4];
    for (const tTransformRecord& record : records) {
        EXPECT_EQ(record.mFlags & 3, 0);
        EXPECT_EQ(record.mCount, 1);
        EXPECT_EQ(record.mRotation, QUAT(0.0f, 0.0f, 0.0f, 1.0f));
        EXPECT_EQ(record.mTranslation, COORD3(0.0f, 0.0f, 0.0f));
        // The 16 values form a 4 by 4 matrix, whose diagonal lies at 0, 5, 10 and 15, the
        // multiples of 5. The array of records shows that each element is constructed this way
        // without an explicit initialiser.
        for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(record.mMatrix.m[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
        EXPECT_EQ(record.mScale, 1.0f);
    }
}

}  // namespace

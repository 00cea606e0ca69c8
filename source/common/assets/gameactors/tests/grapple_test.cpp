// The zombie grapple: the table, the opening and the state machine for players and NPCs, the end with
// its hit and cooldown, the escape minigame's won finish, the emergency releases on an injected clock
// and zombies that are given back to the pool.
#include "source/common/assets/gameactors/actorstatusinfo/grapple.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include "library/systemlib/common/math.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/playerzombiemeter.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombiestates.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/goals/holdzombiegoal.h"
#include "source/common/assets/gameactors/goals/zombiegrapplegoal.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"

namespace {

// The hit sink is a plain function without a context, so hits are gathered in a global. Tests that
// go through several cases clear it for each one, as they expect exactly one hit.
std::vector<tHitInfo> gHits;
void TakeHit(const tHitInfo& hit) { gHits.push_back(hit); }

// A meter whose player is always grappled and whose stick is thrown from side to side.
class tShakenMeter : public cPlayerZombieMeter {
public:
    tShakenMeter() : cPlayerZombieMeter(nullptr) {}
    bool mShaking = true;
    std::vector<std::string> mSounds;

protected:
    // Answers true for any actor, so the meter's progress does not depend on the grapple link a
    // test happens to have set.
    bool IsGrappled(const cGameActor*) const override { return true; }
    // Each read throws the stick to the other side, -1 first and then +1, so one meter update
    // makes one shake. mSide is mutable because this method is const.
    bool ReadStick(const cGameActor*, float& x, float& y) const override {
        y = 0.0f;
        // A centred stick still counts as a successful read, so time passes on the meter without
        // any shakes.
        if (!mShaking) {
            x = 0.0f;
            return true;
        }
        mSide = -mSide;
        x = mSide;
        return true;
    }
    void PlaySound(const char* name) override { mSounds.emplace_back(name); }

private:
    mutable float mSide = 1.0f;
};

// Wires a player and an NPC to the same meter and hit sink, and takes one zombie from a small
// pool. Tests then either open a grapple through SetGrapplingZombie or write mInfo directly to
// start from any state.
class Grapple : public ::testing::Test {
protected:
    void SetUp() override {
        gHits.clear();
        for (cGameActor* actor : {static_cast<cGameActor*>(&mPlayer), static_cast<cGameActor*>(&mNPC)}) {
            cZombieGrapple& grapple = actor->GetStatusInfo().mGrapple;
            grapple.Reset();
            grapple.mMeter = &mMeter;
            grapple.mHitSink = TakeHit;
        }
        mZombie = mZombies.TakeInUse(0);
    }
    cZombieGrapple& Of(cGameActor& actor) { return actor.GetStatusInfo().mGrapple; }

    cPlayerActor mPlayer{nullptr, 0, 1};
    cNPCActor mNPC{nullptr, 112, 48, 2, 32, 28};
    tShakenMeter mMeter;
    cZombieRecordArray mZombies{4};
    cZombieInfo* mZombie = nullptr;
};

TEST_F(Grapple, TheTableAnswersItsRowsAndNothingOutsideThem) {
    // The rows below rely on this count: 38 is the last valid state and 39 the first one outside.
    // A changed table ends the test here.
    ASSERT_EQ(NUM_ZOMBIEGRAPPLE_SEQUENCES, 39);
    struct tCase {
        int32_t mState;
        uint32_t mActorHash;
        int32_t mStage;
        const char* mName;
    } cases[] = {{0, 0xfc5bc4c2u, 0, "ZOMBIEGRAPPLE_SEQUENCE_STANDING_FRONT_ENGAGE"},
                 {14, 0x307f2ed3u, 2, "ZOMBIEGRAPPLE_SEQUENCE_CROTCH_TAKEN_TO_GROUND"},
                 {22, 0xae5f4659u, 4, "ZOMBIEGRAPPLE_SEQUENCE_STANDING_BACK_PUSHOFF_DDT"},
                 {38, 0x4763c587u, 4, "ZOMBIEGRAPPLE_SEQUENCE_GAS_BACK_ONGROUND_PUSHOFF"},
                 {-1, 0u, 0, ""},
                 {39, 0u, 0, ""}};
    for (const tCase& c : cases) {
        EXPECT_EQ(GetGrappleAnimHash(c.mState), c.mActorHash) << c.mState;
        // Stage 0 is also what a state outside the table gets, so the stage alone cannot tell
        // state 0 from an invalid one; the hash and the name can.
        EXPECT_EQ(GetGrappleStage(c.mState), c.mStage) << c.mState;
        EXPECT_STREQ(GetGrappleStateName(c.mState), c.mName) << c.mState;
    }
    EXPECT_EQ(FindActorAnimForZombieAnim(0x2a335ca1u), 0x4cf420b2u);
    // A zombie animation that is not in the table gives 0, the same answer as for an invalid
    // state.
    EXPECT_EQ(FindActorAnimForZombieAnim(0x12345678u), 0u);
    // The player column and the survivor column differ in the standing idles and push-offs.
    EXPECT_TRUE(IsGrappleTableAnimState(524, true));
    // The second argument picks the column: 524 belongs to the player's and is refused in the
    // survivors', which has 798.
    EXPECT_FALSE(IsGrappleTableAnimState(524, false));
    EXPECT_TRUE(IsGrappleTableAnimState(798, false));
    EXPECT_TRUE(IsGrappleTableAnimState(491, false));
    EXPECT_FALSE(IsGrappleTableAnimState(62, true));
}

// With the actor facing 0, the zombie's heading is the difference itself. Up to pi/2 either way
// counts as behind; -3pi/4 is beyond that and opens from the front. The gas body type has openings
// of its own, 23 and 27, which win over the crotch grapple even where the other conditions for 8
// are met.
TEST_F(Grapple, TheOpeningFollowsTheHeadingsTheZombieKindAndTheActor) {
    struct tCase {
        float mZombieHeading;  // the actor faces 0
        bool mPlayer;
        bool mTimer;
        int32_t mBodyType;
        bool mCrotchKind;
        int32_t mOpening;
    } cases[] = {
        {0.0f, true, false, 0, true, 4},            // exactly behind
        {PI / 2.0f, true, false, 0, true, 4},       // pi/2 still counts as behind
        {PI, true, false, 0, true, 8},              // facing: a player without a running timer, crotch kind
        {PI, true, true, 0, true, 0},               // the running timer
        {PI, false, false, 0, true, 0},             // an NPC
        {PI, true, false, 0, false, 0},             // a kind without crotch grapples
        {-PI * 0.75f, true, false, 0, false, 0},    // the wrapped difference
        {PI, true, false, BODYTYPE_GAS_ZOMBIE, true, 23},
        {0.3f, false, false, BODYTYPE_GAS_ZOMBIE, true, 27},
    };
    for (const tCase& c : cases) {
        cGameActor& actor = c.mPlayer ? static_cast<cGameActor&>(mPlayer) : static_cast<cGameActor&>(mNPC);
        actor.SetHeading(0.0f);
        actor.GetStatusInfo().mStatusTimer.mRunning = c.mTimer;
        mZombie->mBodyType = c.mBodyType;
        mZombie->mKindEnabled = c.mCrotchKind;
        // The timer, the zombie's kind and both headings have to be in place before
        // SetGrapplingZombie, because that call picks the opening.
        mZombie->SetHeading(c.mZombieHeading);
        Of(actor).Reset();
        Of(actor).SetGrapplingZombie(mZombie);
        EXPECT_EQ(Of(actor).GetState(), c.mOpening) << c.mZombieHeading << " player " << c.mPlayer;
        EXPECT_EQ(Of(actor).GetGrapplingZombie(), mZombie);
        EXPECT_EQ(Of(actor).mInfo.mZombieHoldStrength, 0.75f);
        // The opening's angle stays for the player's grapple turn: the zombie's heading less the actor's.
        EXPECT_NEAR(std::fabs(Of(actor).mInfo.mOpeningAngle), std::fabs(WrapAngle(c.mZombieHeading)), 1e-5f)
            << c.mZombieHeading;
        // Passing null ends the grapple without a hit or end state: the state goes straight to -1.
        Of(actor).SetGrapplingZombie(nullptr);
        EXPECT_EQ(Of(actor).GetState(), -1);
        EXPECT_EQ(Of(actor).GetGrapplingZombie(), nullptr);
    }
}

// Each row writes the state directly and takes a single step. A running timer turns 8 into 14, a
// take-down turns 5 into 13, and a counter of 2 holds state 6 and drops to 1. Idles alternate, as
// in 15 to 16 and back to 15, and the end states 3, 11 and 38 lead to -1.
TEST_F(Grapple, TheStateMachineStepsByActorTimerTakeDownAndCounter) {
    struct tCase {
        int32_t mFrom;
        bool mPlayer;
        bool mTimer;
        bool mTakenDown;
        int32_t mCounter;
        int32_t mTo;
        int32_t mCounterAfter;
    } cases[] = {
        {0, false, false, false, 0, 1, 0},    {4, true, false, false, 0, 6, 0},   {8, true, true, false, 0, 14, 0},
        {1, false, false, true, 0, 1, 0},     {5, false, false, false, 0, 5, 0},  {9, false, false, false, 0, 9, 0},
        {1, true, false, false, 0, 2, 0},     {5, true, false, true, 0, 13, 0},   {2, true, false, false, 0, 1, 0},
        {6, true, false, false, 2, 6, 1},     {10, true, false, true, 0, 14, 0},  {12, true, false, false, 0, 15, 0},
        {13, true, false, false, 0, 18, 0},   {14, true, false, false, 0, 15, 0}, {15, true, false, false, 0, 16, 0},
        {16, true, false, false, 0, 15, 0},   {19, true, false, false, 1, 19, 0}, {21, true, false, false, 0, 21, 0},
        {22, false, false, false, 0, 22, 0},  {23, false, false, false, 0, 24, 0}, {27, true, true, false, 0, 32, 0},
        {24, true, false, true, 0, 31, 0},    {29, true, false, false, 0, 28, 0}, {31, true, false, false, 0, 33, 0},
        {33, true, false, false, 0, 34, 0},   {37, true, false, false, 0, 36, 0}, {3, true, false, false, 0, -1, 0},
        {11, false, false, false, 0, -1, 0},  {38, true, false, false, 0, -1, 0},
    };
    for (const tCase& c : cases) {
        cGameActor& actor = c.mPlayer ? static_cast<cGameActor&>(mPlayer) : static_cast<cGameActor&>(mNPC);
        cZombieGrapple& grapple = Of(actor);
        actor.GetStatusInfo().mStatusTimer.mRunning = c.mTimer;
        grapple.mInfo.mState = c.mFrom;
        grapple.mInfo.mTakenDown = c.mTakenDown;
        grapple.mInfo.mCounter = c.mCounter;
        grapple.UpdateGrappleState();
        EXPECT_EQ(grapple.GetState(), c.mTo) << c.mFrom << " player " << c.mPlayer;
        EXPECT_EQ(grapple.mInfo.mCounter, c.mCounterAfter) << c.mFrom;
        // A take-down that causes a step has to be cleared, or it would count again on a later
        // one. The NPC row from state 1 ignores the take-down and stays where it is, so its flag
        // is not checked.
        if (c.mTakenDown && c.mTo != c.mFrom) {
            EXPECT_FALSE(grapple.mInfo.mTakenDown) << "used once, " << c.mFrom;
        }
        actor.GetStatusInfo().mStatusTimer.mRunning = false;
    }
}

// Several states share one end state: 0 and 2 end in 3, 12 and 16 in 17, 13 and 19 in 20. The
// counter-kill states 21 and 22 are their own end, yet still send the hit and start the cooldown.
TEST_F(Grapple, TheEndMovesToTheGroupsEndStateWithItsHitAndCooldown) {
    struct tCase {
        int32_t mFrom;
        int32_t mTo;
    } cases[] = {{0, 3},   {2, 3},   {5, 7},   {8, 11},  {14, 11}, {12, 17}, {16, 17}, {13, 20}, {19, 20},
                 {24, 26}, {29, 30}, {31, 35}, {34, 35}, {32, 38}, {36, 38}, {21, 21}, {22, 22}};
    mZombie->StorePosition(COORD3(0.0f, 0.0f, 1.0f));
    for (const tCase& c : cases) {
        gHits.clear();
        cZombieGrapple& grapple = Of(mPlayer);
        // The link is written directly rather than through SetGrapplingZombie, which would pick an
        // opening and start the escape on the meter.
        grapple.mInfo.mZombie = tGrappleZombieRef::Of(mZombie);
        grapple.mInfo.mState = c.mFrom;
        // The previous case left 4.5 here, so without this line the cooldown check would prove
        // nothing.
        grapple.mInfo.mCooldown = 0.0f;
        grapple.EndGrapple();
        EXPECT_EQ(grapple.GetState(), c.mTo) << c.mFrom;
        EXPECT_EQ(grapple.mInfo.mCooldown, 4.5f) << c.mFrom;
        // Has to stop the test on failure, since the next line reads the first hit.
        ASSERT_EQ(gHits.size(), 1u) << c.mFrom;
        const tHitInfo& hit = gHits[0];
        EXPECT_EQ(hit.mVictim, &mPlayer);
        EXPECT_EQ(hit.mAttackerZombie, mZombie);
        EXPECT_EQ(hit.mHitMagnitude, 50.0f) << "no counter-kill without the quick escape";
        EXPECT_EQ(hit.mAttackType, 29);
        EXPECT_EQ(hit.mReaction, 27);
        EXPECT_EQ(hit.mDeathReaction, 27);
    }
    // The ground ends stop the status timer.
    mPlayer.GetStatusInfo().mStatusTimer.mRunning = true;
    // State 15 is reached by way of the take-down. Ending from there must also stop the timer, and
    // -999 is the request time of a reset one.
    Of(mPlayer).mInfo.mState = 15;
    Of(mPlayer).EndGrapple();
    EXPECT_FALSE(mPlayer.GetStatusInfo().mStatusTimer.mRunning);
    EXPECT_EQ(mPlayer.GetStatusInfo().mStatusTimer.mRequestTime, -999.0f);
}

// The skill check is a plain function too, so the one skill the player has is kept in a global; -1
// matches none of the skills used here.
int32_t gSkill = -1;
bool HasTheSkill(int32_t, int32_t skill) { return skill == gSkill; }

// The counter-kill needs a quick escape and the skill that fits the state: skill 2 turns state 1
// into 21, skill 0 turns state 5 into 22, both with strength 9999. With the wrong skill, a slow
// escape or a state without a counter-kill, such as 9 or 24, the usual end comes with 50. Starting
// in 21 also gives 50, as the kill is not dealt twice.
TEST_F(Grapple, AQuickEscapeWithTheCounterSkillEndsInTheCounterKill) {
    struct tCase {
        int32_t mFrom;
        bool mQuick;
        int32_t mSkill;
        int32_t mTo;
        float mStrength;
    } cases[] = {{1, true, 2, 21, 9999.0f}, {1, true, 0, 3, 50.0f},     {1, false, 2, 3, 50.0f},
                 {5, true, 0, 22, 9999.0f}, {5, true, 2, 7, 50.0f},     {9, true, 2, 11, 50.0f},
                 {21, true, 2, 21, 50.0f},  {24, true, 2, 26, 50.0f}};
    for (const tCase& c : cases) {
        gHits.clear();
        gSkill = c.mSkill;
        cZombieGrapple& grapple = Of(mPlayer);
        grapple.mSkillCheck = HasTheSkill;
        mZombie->SetHeading(0.0f);
        // Starts the escape on the meter, so it must come before the shakes. The opening it picks
        // is replaced by the case's own state just before the end.
        grapple.SetGrapplingZombie(mZombie);
        // Twelve shakes in 0.6 s, or in 2.4 s.
        for (int32_t shake = 0; shake < 12; ++shake) mMeter.Update(c.mQuick ? 0.05f : 0.2f);
        // Both speeds win the escape; only the time differs, 0.6 s or 2.4 s against a limit of 1.5
        // s.
        ASSERT_TRUE(mMeter.IsFinished());
        ASSERT_EQ(mMeter.IsQuickEscape(), c.mQuick);
        grapple.mInfo.mState = c.mFrom;
        grapple.EndGrapple();
        EXPECT_EQ(grapple.GetState(), c.mTo) << c.mFrom << " skill " << c.mSkill;
        ASSERT_EQ(gHits.size(), 1u);
        EXPECT_EQ(gHits[0].mHitMagnitude, c.mStrength) << c.mFrom << " skill " << c.mSkill;
        // Drops the link so that the next case opens a new grapple and a new escape.
        grapple.SetGrapplingZombie(nullptr);
    }
}

TEST_F(Grapple, TheCooldownBlocksAQuickGrappleUntilItRunsOut) {
    cZombieGrapple& grapple = Of(mPlayer);
    EXPECT_TRUE(grapple.CanBeGrappled(true)) << "a cooldown of exactly 0";
    grapple.mInfo.mCooldown = 4.5f;
    // A place other than zero, so that its clearing can be seen later.
    grapple.mInfo.mZombiePosition = COORD3(1.0f, 2.0f, 3.0f);
    EXPECT_FALSE(grapple.CanBeGrappled(true));
    // The cooldown blocks the full check as well as the quick one.
    EXPECT_FALSE(grapple.CanBeGrappled(false));
    grapple.Update(4.0f);
    EXPECT_FALSE(grapple.CanBeGrappled(true));
    // 4.5 - 4.0 - 0.5 is exactly 0 in floating point, and 0 already lets the actor be grappled
    // again.
    grapple.Update(0.5f);
    EXPECT_TRUE(grapple.CanBeGrappled(true));
    EXPECT_EQ(grapple.mInfo.mZombiePosition.x, 0.0f) << "the zombie's place goes with the cooldown";
    // A full check also needs a state the actor can be grabbed in.
    PutInAnimState(mPlayer, 22);
    EXPECT_TRUE(grapple.CanBeGrappled(false));
    PutInAnimState(mPlayer, 378);
    EXPECT_FALSE(grapple.CanBeGrappled(false)) << "a knock-back";
}

TEST_F(Grapple, TwelveShakesWinOnceAndAQuickWinIsMarked) {
    mPlayer.GetStatusInfo().SetHealth(100.0f);
    mZombie->SetHeading(0.0f);
    Of(mPlayer).SetGrapplingZombie(mZombie);
    ASSERT_EQ(Of(mPlayer).GetState(), 4);
    ASSERT_TRUE(mMeter.IsActive()) << "the opening starts the escape";
    // Eleven shakes are one short of a win, so the meter must still be running.
    for (int32_t shake = 0; shake < 11; ++shake) mMeter.Update(0.1f);
    EXPECT_FALSE(mMeter.IsFinished());
    mMeter.Update(0.1f);
    EXPECT_TRUE(mMeter.IsFinished());
    EXPECT_FALSE(mMeter.IsActive());
    EXPECT_TRUE(mMeter.IsQuickEscape()) << "1.2 s is under 1.5 s";
    ASSERT_EQ(mMeter.mSounds.size(), 1u);
    EXPECT_EQ(mMeter.mSounds[0], "GrappleStickShakeSuccess");
    // The grapple takes the finish once: its end and hit come on the next step only.
    Of(mPlayer).UpdateGrappleState();
    EXPECT_EQ(Of(mPlayer).GetState(), 7);
    Of(mPlayer).UpdateGrappleState();
    EXPECT_EQ(Of(mPlayer).GetState(), -1);
    EXPECT_EQ(gHits.size(), 1u);
}

TEST_F(Grapple, ASlowWinIsNoQuickEscape) {
    mZombie->SetHeading(0.0f);
    Of(mPlayer).SetGrapplingZombie(mZombie);
    mMeter.mShaking = false;
    // The escape's time runs from its opening, not from the first shake: 1.0 s of rest and 12 x
    // 0.05 s of shaking make 1.6 s, just over the limit of 1.5 s.
    mMeter.Update(1.0f);
    mMeter.mShaking = true;
    for (int32_t shake = 0; shake < 12; ++shake) mMeter.Update(0.05f);
    EXPECT_TRUE(mMeter.IsFinished());
    EXPECT_FALSE(mMeter.IsQuickEscape());
}

// State 62 is no grapple animation, so the link counts as stale. 524 and 491 are in the player's
// column, which keeps the grapple alive however long it lasts.
TEST_F(Grapple, TheGrappleEmergencyReleaseFreesAStaleLinkAfterFiveSecondsThenEverySecond) {
    struct tCase {
        int32_t mAnimState;
        bool mReleased;
    } cases[] = {{62, true}, {524, false}, {491, false}};
    for (const tCase& c : cases) {
        cZombieGrapple& grapple = Of(mPlayer);
        // Clears the emergency timer left by the previous case; otherwise the five seconds would
        // not start from zero.
        grapple.Reset();
        mZombie->SetHeading(0.0f);
        grapple.SetGrapplingZombie(mZombie);
        mPlayer.GetStatusInfo().mGrappled = true;
        PutInAnimState(mPlayer, c.mAnimState);
        testing::internal::CaptureStdout();
        for (int32_t second = 0; second < 5; ++second) grapple.UpdateGrappleEmergencyRelease(1.0f);
        EXPECT_EQ(grapple.GetGrapplingZombie(), mZombie) << "5 s exactly is not past the limit";
        // 5.5 s is past the limit of 5, so this step makes the check. Its message goes to standard
        // output, which is why the output is captured.
        grapple.UpdateGrappleEmergencyRelease(0.5f);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(grapple.GetGrapplingZombie() == nullptr, c.mReleased) << c.mAnimState;
        EXPECT_EQ(log.find("*** Zombie grapple emergency release mechanism kicked in ***") != std::string::npos,
                  c.mReleased)
            << c.mAnimState;
        if (c.mReleased) {
            EXPECT_EQ(grapple.GetState(), -1);
            EXPECT_FALSE(mPlayer.GetStatusInfo().mGrappled);
            grapple.UpdateGrappleEmergencyRelease(1.0f);
            EXPECT_EQ(grapple.mInfo.mEmergencyTimer, 0.0f) << "nobody grapples any more";
        } else {
            // After a check that keeps the link the timer goes back to 4, not 0, so it needs only
            // one more second to reach the limit.
            EXPECT_EQ(grapple.mInfo.mEmergencyTimer, 4.0f) << "checked again a second later";
        }
    }
}

// Covers the link in the other direction, where the actor holds the zombie, and then what is left
// of a grapple whose zombie goes back to the pool.
TEST_F(Grapple, TheHeldZombieIsFreedOutsideTheHoldStatesAndAFreedZombieReadsAsNone) {
    cZombieGrapple& grapple = Of(mPlayer);
    PutInAnimState(mPlayer, 878);  // WalkWithZombie
    grapple.SetGrappledZombie(mZombie);
    EXPECT_TRUE(grapple.mHeldZombieLinkPending) << "the zombie has no body yet";
    EXPECT_EQ(grapple.GetHeldZombieIfHolding(), mZombie);
    for (int32_t second = 0; second < 6; ++second) grapple.UpdatePartnerSyncEmergencyRelease(1.0f);
    EXPECT_EQ(grapple.GetHeldZombie(), mZombie) << "a hold state keeps the link";
    PutInAnimState(mPlayer, 62);
    // The two getters differ here: this one also asks for a hold state and reads null at once,
    // while the link itself stays until the emergency release drops it.
    EXPECT_EQ(grapple.GetHeldZombieIfHolding(), nullptr);
    testing::internal::CaptureStdout();
    grapple.UpdatePartnerSyncEmergencyRelease(1.5f);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(grapple.GetHeldZombie(), nullptr);
    EXPECT_NE(log.find("*** Partner-synced animation emergency release mechanism kicked in ***"), std::string::npos);

    // A grappling zombie given back to the pool ends the grapple on the next frame.
    mZombie->SetHeading(0.0f);
    grapple.SetGrapplingZombie(mZombie);
    mPlayer.GetStatusInfo().mGrappled = true;
    // The link notices the freed zombie without being told, so the getter reads null at once.
    // Clearing the state and the grappled flag is left to the next Update.
    mZombie->MarkFree();
    EXPECT_EQ(grapple.GetGrapplingZombie(), nullptr);
    grapple.Update(0.016f);
    EXPECT_EQ(grapple.GetState(), -1);
    EXPECT_FALSE(mPlayer.GetStatusInfo().mGrappled);
}

// The recorder notes the last requested and the last forced main state, with -1 for none, and
// works over the player and the NPC class alike.
template <class tBase>
using tRecorder = tMainStateRecorder<tBase>;

// Grapple state 1 gives 524 for the player and 798 for the NPC. If the actor is already in that
// state it is requested, otherwise forced. States outside the table, such as -1, 39 and -7, fall
// back to 62 under the same rule: requested from 62, forced from 100.
TEST(GrappleGoals, TheStruggleStateComesFromTheTableColumnAndIsForcedUnlessCurrent) {
    struct tCase {
        bool mNPC;
        int32_t mGrappleState;
        int32_t mCurrent;
        int32_t mRequested;  // -1: none
        int32_t mForced;
    } cases[] = {
        {false, 1, 62, -1, 524},  {true, 1, 62, -1, 798},   {false, 1, 524, 524, -1}, {true, 12, 62, -1, 491},
        {false, 17, 62, -1, 493}, {false, -1, 62, 62, -1},  {false, 39, 100, -1, 62}, {true, -7, 62, 62, -1},
    };
    for (const tCase& c : cases) {
        tRecorder<cPlayerActor> player(nullptr, 0, 1);
        tRecorder<cNPCActor> npc(nullptr, 112, 48, 2, 32, 28);
        cGameActor* actor = c.mNPC ? static_cast<cGameActor*>(&npc) : static_cast<cGameActor*>(&player);
        actor->GetStatusInfo().mGrapple.mInfo.mState = c.mGrappleState;
        // The current state decides between request and force, so it must be set before the goal's
        // update.
        PutInAnimState(*actor, c.mCurrent);
        cZombieGrappleGoal goal(static_cast<cHumanActor*>(actor));
        goal.mParams.mUseHeading = true;
        goal.mParams.mHeading = 1.25f;
        goal.Update();
        const int32_t requested = c.mNPC ? npc.mRequested : player.mRequested;
        const int32_t forced = c.mNPC ? npc.mForced : player.mForced;
        EXPECT_EQ(requested, c.mRequested) << c.mGrappleState << " npc " << c.mNPC;
        EXPECT_EQ(forced, c.mForced) << c.mGrappleState << " npc " << c.mNPC;
        // The heading is taken over in every row, also where the grapple state is outside the
        // table.
        EXPECT_FLOAT_EQ(actor->GetHeading(), 1.25f);
    }
}

// Stage 0 plays 289 and is the only one that turns the actor. Stages 1 and 2 play 623 and 886,
// stage 3 asks for nothing, and an inactive goal does nothing even at stage 0.
TEST(GrappleGoals, TheHoldStagesPlayTheirStatesOnlyWhileActive) {
    struct tCase {
        int32_t mActive;
        int32_t mStage;
        int32_t mRequested;
        bool mTurns;
    } cases[] = {{1, 0, 289, true}, {1, 1, 623, false}, {1, 2, 886, false}, {1, 3, -1, false}, {0, 0, -1, false}};
    for (const tCase& c : cases) {
        tRecorder<cPlayerActor> player(nullptr, 0, 1);
        player.SetHeading(0.0f);
        cHoldZombieGoal goal(&player);
        goal.mParams.mActive = c.mActive;
        goal.mParams.mHoldStage = c.mStage;
        goal.mParams.mHeading = 0.5f;
        goal.Update();
        EXPECT_EQ(player.mRequested, c.mRequested) << c.mStage;
        // Unlike the struggle, the hold never forces a state.
        EXPECT_EQ(player.mForced, -1);
        EXPECT_FLOAT_EQ(player.GetHeading(), c.mTurns ? 0.5f : 0.0f) << c.mStage;
    }
}

}  // namespace

// The shared fall check over the fixture's NPC: which states and heights start a fall and with which
// flag, what a fall drops, the obstacle test's gates, and the recovery once a fall ends on the safety
// floor (the floor contact, the casts, the telemetry and the placement at "Start" scripted).
#include "source/common/ai/commonai/assignments/aifalllogic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/commonai/tests/ailogicfixture.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/core/telemetrymanager.h"

namespace {

using logictest::LogicFixture;
using logictest::PutInState;
using logictest::Sent;

// The list outlives a single test, so SetUp empties it. A report left over from another test would
// spoil the counts.
std::vector<std::string>& Posted() {
    static std::vector<std::string> posted;
    return posted;
}

// Stands in for the real post and joins the page and the values into one line. The last three of
// the count are left out, so the expected lines end with the position.
void RecordPost(const char* page, int32_t count, const cStringName*, const cStringName* values) {
    std::string line = page;
    for (int32_t i = 0; i < count - 3; ++i) line += std::string(" ") + values[i].GetText();
    Posted().push_back(line);
}

// The attach type of the last "AttachPushableToPlayer" sent, beside the fixture's record.
int32_t gAttachType = -1;
// Passes the event to the fixture's record first, so Sent() works as in the other tests. The cast
// relies on the type check before it, because only this event carries an attach type.
void RecordWithAttachType(const cGameActor& actor, cBroadcastEvent& event, const char* file, int32_t line) {
    logictest::RecordSend(actor, event, file, line);
    if (event.mBroadcastType == cAIFallLogic::EVENT_ATTACH_PUSHABLE_TO_PLAYER)
        gAttachType = static_cast<cAttachPropToPlayerBroadcastEvent&>(event).mAttachType;
}

// Runs the real fall rules on scripted answers: each override replaces a question to the physics
// world, the scene or the telemetry with a field that the test sets, or counts a call that the
// test wants to see.
class cScriptedFall : public cAIFallLogic {
public:
    cScriptedFall(cScene* scene) : cAIFallLogic(scene, 22), mTelemetry(tTelemetrySources{}, RecordPost) {
        // Send prefers the context's sender to goalevents::Send, so from here on the events of the
        // logic end up in the test's record.
        mContext.mSend = RecordWithAttachType;
    }
    bool mOnFloor = false;
    bool mComingDown = false;
    bool mBlocked = false;
    bool mHasProxy = false;
    COORD3 mVelocity{0.0f, 0.0f, 0.0f};
    // Counts up over the life of the logic. A test that needs the casts of one step sets it back
    // to zero first.
    int32_t mCasts = 0;
    COORD3 mCastFrom[4] = {};
    COORD3 mCastDirection{0.0f, 0.0f, 0.0f};
    int32_t mPlacedAtStart = 0;
    bool mLedgeAnswer = true;
    int32_t mLedgeActions = 0;
    cTelemetryManager mTelemetry;

protected:
    // The velocity is filled in even when there is no proxy, so the returned flag alone tells the
    // caller whether to use it.
    bool ProxyVelocity(cGameActor&, COORD3& velocity) override {
        velocity = mVelocity;
        return mHasProxy;
    }
    bool CastAhead(const COORD3 (&from)[4], const COORD3& direction) override {
        ++mCasts;
        // The four points are copied because the array belongs to the caller and the test reads
        // them after the call.
        for (int32_t i = 0; i < 4; ++i) mCastFrom[i] = from[i];
        mCastDirection = direction;
        return mBlocked;
    }
    bool LedgeAction(cGameActor*, tActorCommand*) override {
        ++mLedgeActions;
        return mLedgeAnswer;
    }
    bool TouchesSafetyFloor(cGameActor&) override { return mOnFloor; }
    bool AwaitsTouchDown(cGameActor&) override { return mComingDown; }
    // Only counts the call and leaves the actor where it is, so a report made afterwards still
    // shows the place of the landing.
    void PlaceAtStart(cGameActor&) override { ++mPlacedAtStart; }
    cTelemetryManager* Telemetry(cGameActor&) override { return &mTelemetry; }
};

class FallCheck : public LogicFixture {
protected:
    void SetUp() override {
        // Comes first because the lines below already use the fixture's world and NPC.
        LogicFixture::SetUp();
        Posted().clear();
        gAttachType = -1;
        mLogic = std::make_unique<cScriptedFall>(&mWorld->Scene());
        // Later expectations build on this position: the start height of 4.0, and the cast points
        // around a middle at height 5.0.
        mNPC->SetPosition(COORD3(1.0f, 4.0f, 2.0f));
        Status().SetHealth(100.0f);
    }
    cHumanStatusInfo& Status() { return mNPC->GetStatusInfo(); }
    bool Check() {
        // Each check gets a new record, so a fall goal found in mCommand was written by this very
        // check and not by an earlier one.
        mCommand = tActorCommand{};
        return mLogic->CheckFall(mNPC, &mCommand);
    }

    std::unique_ptr<cScriptedFall> mLogic;
    tActorCommand mCommand;
};

// States: 62 on foot, 157 and 770 carried falls (the alternative carrying set), 316 the first jump,
// 318 a jump of the carrying set, 687 and 690 never fall, 21 of set 21.
TEST_F(FallCheck, FallsOnlyWhereTheRulesSayAndFlagsTheFallByItsSet) {
    struct tCase {
        const char* mName;
        int32_t mState;
        int32_t mMode;
        // Goes into mGroundHeight. The limit is strict: 0.68 does not start a fall on foot, while
        // 1.0 does.
        float mAirborne;
        // A negative value makes a carried fall count as tied down although the movement mode is
        // 2; with 0.0 the same state and mode do not fall.
        float mCarry;
        float mHealth;
        bool mRemote;
        bool mFalls;
        // The expected mUpright. It is checked in the rows without a fall too, where it has to
        // stay false.
        bool mFlag;
    };
    // Neighbouring rows mostly differ in one input, so a failure points at one rule. Set 21, for
    // example, appears twice with the same height and mode, and only the health of 0 or 100
    // decides whether the actor falls.
    const tCase cases[] = {
        {"on foot and on the ground", 62, 0, 0.0f, 0.0f, 100.0f, false, false, false},
        {"on foot, high above the ground", 62, 0, 1.0f, 0.0f, 100.0f, false, true, true},
        {"exactly at the airborne limit", 62, 0, 0.68f, 0.0f, 100.0f, false, false, false},
        {"high but moving freely", 62, 2, 1.0f, 0.0f, 100.0f, false, false, false},
        {"the first jump falls whatever the height", 316, 2, 0.0f, 0.0f, 100.0f, false, true, false},
        {"a jump of the carrying set in 318", 318, 0, 1.0f, 0.0f, 100.0f, false, true, true},
        {"a carried fall that is not free", 157, 0, 0.0f, 0.0f, 100.0f, false, true, false},
        {"a carried fall in 770", 770, 0, 0.0f, 0.0f, 100.0f, false, true, true},
        {"a carried fall moving freely", 157, 2, 1.0f, 0.0f, 100.0f, false, false, false},
        {"a carried fall tied down by its carry value", 157, 2, 0.0f, -1.0f, 100.0f, false, true, false},
        {"a state that never falls", 687, 0, 1.0f, 0.0f, 100.0f, false, false, false},
        {"690 never falls", 690, 0, 1.0f, 0.0f, 100.0f, false, false, false},
        {"dead in set 21", 21, 0, 1.0f, 0.0f, 0.0f, false, false, false},
        {"alive in set 21", 21, 0, 1.0f, 0.0f, 100.0f, false, true, true},
        {"driven from another machine", 62, 0, 1.0f, 0.0f, 100.0f, true, false, false},
    };
    for (const tCase& c : cases) {
        PutInState(*mNPC, c.mState);
        Status().mMovementMode = c.mMode;
        Status().mControl.mGroundHeight = c.mAirborne;
        Status().mCarryValue = c.mCarry;
        Status().SetHealth(c.mHealth);
        // An NPC owned by another user player than its own local one is driven from elsewhere.
        mNPC->mLocalPlayerAtSpawn = c.mRemote ? 1 : 0;
        // Without this, a row that fell would leave mFalling set, and the next row would be judged
        // as the continuation or the end of that fall.
        Status().mFallCheck = {};
        EXPECT_EQ(Check(), c.mFalls) << c.mName;
        EXPECT_EQ(Status().mFallCheck.mFalling, c.mFalls) << c.mName;
        EXPECT_EQ(mCommand.mType == GOAL_FALL, c.mFalls) << c.mName;
        EXPECT_EQ(mCommand.mFall.mUpright, c.mFlag) << c.mName;
    }
    mNPC->mLocalPlayerAtSpawn = 0;
}

TEST_F(FallCheck, AFallRecordsItsStartAndAimsAlongTheActor) {
    PutInState(*mNPC, 62);
    // Above the limit of 0.68, so state 62 falls here. The recorded start height is still the
    // actor's own 4.0 and not this 2.0.
    Status().mControl.mGroundHeight = 2.0f;
    logictest::gNow = 7.5f;
    Status().mAnimRequest.mState = 300;
    ASSERT_TRUE(Check());
    EXPECT_FLOAT_EQ(Status().mFallCheck.mStartHeight, 4.0f);
    EXPECT_FLOAT_EQ(Status().mFallCheck.mStartTime, 7.5f);
    // The fall throws away the queued animation. If the request stayed, ExecuteQueuedAction would
    // still find state 300 and could write the script goal from it.
    EXPECT_EQ(Status().mAnimRequest.mState, tActorCommand::NO_ANIM_STATE);
    const COORD3 forward = mNPC->GetObjectForwardVector();
    EXPECT_FLOAT_EQ(mCommand.mFall.mDirection.x, forward.x);
    EXPECT_FLOAT_EQ(mCommand.mFall.mDirection.z, forward.z);
    // A carried fall keeps the start it had.
    PutInState(*mNPC, 157);
    // The clock moves on so that a rewritten start would show up as 9.0 where 7.5 is expected.
    logictest::gNow = 9.0f;
    ASSERT_TRUE(Check());
    EXPECT_FLOAT_EQ(Status().mFallCheck.mStartTime, 7.5f);
}

TEST_F(FallCheck, SuppressedOrForbiddenFallsWriteNothing) {
    // State 316 falls at any height, so nothing but the flags under test can hold the fall back.
    PutInState(*mNPC, 316);
    Status().mFallCheck.mSuppressed = true;
    EXPECT_FALSE(Check());
    EXPECT_NE(mCommand.mType, GOAL_FALL);
    Status().mFallCheck.mSuppressed = false;
    // The NPC's step asks the check only while falls are allowed.
    Status().mFallCheck.mNoFall = true;
    mCommand = tActorCommand{};
    EXPECT_FALSE(mLogic->ExecuteFall(mNPC, &mCommand));
    EXPECT_FALSE(mLogic->FallStep(mNPC, &mCommand)) << "the player logics' step is the same";
    Status().mFallCheck.mNoFall = false;
    // The same state with the flag cleared does fall, which shows that the flag alone was the
    // reason for the two refusals above.
    EXPECT_TRUE(mLogic->ExecuteFall(mNPC, &mCommand));
    EXPECT_EQ(mCommand.mType, GOAL_FALL);
}

TEST_F(FallCheck, AFallLetsGoOfAGrappledZombie) {
    testsupport::cLoneZombie zombie(&mWorld->Scene());
    Status().mGrapple.SetGrappledZombie(&zombie);
    PutInState(*mNPC, 316);
    ASSERT_TRUE(Check());
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0].mType, cZombieActorInteractBroadcastEvent::TYPE);
    EXPECT_EQ(Sent()[0].mFile, cAIFallLogic::SOURCE_FILE);
    // The line number tells this send apart from the one for a held prop, which carries 168. Both
    // numbers are part of what the event trace shows.
    EXPECT_EQ(Sent()[0].mLine, 174);
    // The zombie lives on the stack of this test while the NPC belongs to the fixture, so the
    // pointer has to be gone before the test returns.
    Status().mGrapple.SetGrappledZombie(nullptr);
}

TEST_F(FallCheck, AFallDropsAHeldPropRatherThanLettingGoOfAZombie) {
    testsupport::cLoneZombie zombie(&mWorld->Scene());
    // Both a zombie and a prop are held, so the single event expected below proves that the prop
    // comes first and that the zombie gets no event in the same check.
    Status().mGrapple.SetGrappledZombie(&zombie);
    cDynamicProp* prop = testsupport::MakeNamedProp(*mWorld->Scene().GetAIManager()->GetEnvironmentManager(),
                                                    "held_crate", COORD3(1.0f, 5.0f, 2.0f));
    ASSERT_NE(prop, nullptr);
    Status().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = tPropHandle::Of(prop);
    PutInState(*mNPC, 316);
    ASSERT_TRUE(Check());
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0].mType, cAIFallLogic::EVENT_ATTACH_PUSHABLE_TO_PLAYER);
    EXPECT_EQ(Sent()[0].mActor, mNPC);
    EXPECT_EQ(Sent()[0].mFile, cAIFallLogic::SOURCE_FILE);
    EXPECT_EQ(Sent()[0].mLine, 168);
    // SetUp left this at -1, so the 1 must come from the event just sent.
    EXPECT_EQ(gAttachType, 1);
    Status().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND].Clear();
    Status().mGrapple.SetGrappledZombie(nullptr);
}

// Vertical speed strictly between -3.0 and 0.5 and horizontal speed strictly below 3.0.
TEST_F(FallCheck, TheObstacleTestCastsOnlyWithinItsSpeedWindow) {
    struct tCase {
        const char* mName;
        bool mHasProxy;
        COORD3 mVelocity;
        bool mCasts;
    };
    // Each limit has a row exactly on it and, next to it, a row just inside. The speed across is
    // the length over x and z: 1.8 and 2.4 give the root of 3.24 + 5.76, exactly 3.0, although
    // neither part reaches the limit by itself.
    const tCase cases[] = {
        {"at rest", true, COORD3(0.0f, 0.0f, 0.0f), true},
        {"falling exactly at -3.0", true, COORD3(0.0f, -3.0f, 0.0f), false},
        {"falling just slower", true, COORD3(0.0f, -2.99f, 0.0f), true},
        {"rising exactly at 0.5", true, COORD3(0.0f, 0.5f, 0.0f), false},
        {"rising just slower", true, COORD3(0.0f, 0.49f, 0.0f), true},
        {"moving at exactly 3.0 across", true, COORD3(1.8f, 0.0f, 2.4f), false},
        {"moving just slower across", true, COORD3(0.0f, 0.0f, -2.99f), true},
        {"no proxy or no world", false, COORD3(0.0f, 0.0f, 0.0f), false},
    };
    PutInState(*mNPC, 386);
    // With every cast reporting an obstacle, the answer of IsBlockedAhead is the same as whether a
    // cast was made, so one expected flag serves both checks.
    mLogic->mBlocked = true;
    for (const tCase& c : cases) {
        mLogic->mCasts = 0;
        mLogic->mHasProxy = c.mHasProxy;
        mLogic->mVelocity = c.mVelocity;
        EXPECT_EQ(mLogic->IsBlockedAhead(*mNPC), c.mCasts) << c.mName;
        EXPECT_EQ(mLogic->mCasts, c.mCasts ? 1 : 0) << c.mName;
    }
}

TEST_F(FallCheck, TheObstacleTestCastsAheadFromBesideAboveAndBelowTheActorsMiddle) {
    PutInState(*mNPC, 386);
    mLogic->mHasProxy = true;
    // Heading 0 faces +z: the side vector (-d.z, 0, d.x) is -x; the middle is 1.0 above the feet.
    mNPC->SetHeading(0.0f);
    // The cast is made but finds nothing, as mBlocked is still false. The points are recorded all
    // the same.
    EXPECT_FALSE(mLogic->IsBlockedAhead(*mNPC));
    ASSERT_EQ(mLogic->mCasts, 1);
    // The actor stands at (1, 4, 2), so its middle is at height 5. The first two points lie 0.3 to
    // either side, beginning with the side vector's -x, and the last two lie 0.5 above and below.
    const COORD3 expected[4] = {COORD3(0.7f, 5.0f, 2.0f), COORD3(1.3f, 5.0f, 2.0f), COORD3(1.0f, 5.5f, 2.0f),
                                COORD3(1.0f, 4.5f, 2.0f)};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(mLogic->mCastFrom[i].x, expected[i].x, 1e-5f) << i;
        EXPECT_NEAR(mLogic->mCastFrom[i].y, expected[i].y, 1e-5f) << i;
        EXPECT_NEAR(mLogic->mCastFrom[i].z, expected[i].z, 1e-5f) << i;
    }
    EXPECT_NEAR(mLogic->mCastDirection.z, 1.0f, 1e-5f);
    mLogic->mBlocked = true;
    EXPECT_TRUE(mLogic->IsBlockedAhead(*mNPC));
}

TEST_F(FallCheck, TheObstacleTestNeedsState386AndTheSecondFlagClear) {
    PutInState(*mNPC, 157);
    mLogic->mBlocked = true;
    EXPECT_FALSE(mLogic->IsBlockedAhead(*mNPC));
    PutInState(*mNPC, 386);
    Status().mFallCheck.mSecondFlag = true;
    EXPECT_FALSE(mLogic->IsBlockedAhead(*mNPC));
    EXPECT_EQ(mLogic->mCasts, 0);
}

TEST_F(FallCheck, ALandingOnTheSafetyFloorBringsAFollowerBackAndIsReported) {
    cNPCStatusInfo* npc = mNPC->GetNPCStatusInfo();
    ASSERT_NE(npc, nullptr);
    mSurvivor.mNPCType = cNPCItem::NPC_TYPE_SURVIVOR;
    // Together with the survivor type this makes the NPC a follower, which is brought to the
    // player and not placed at "Start".
    npc->mAIPart.mFollowingParty = true;
    mPlayer->SetPosition(COORD3(10.0f, 0.0f, -3.0f));
    PutInState(*mNPC, 316);
    ASSERT_TRUE(Check());
    // Still falling, and a fall that ends off the floor: no recovery.
    PutInState(*mNPC, 62);
    EXPECT_FALSE(Check());
    EXPECT_TRUE(Posted().empty());
    PutInState(*mNPC, 316);
    ASSERT_TRUE(Check());
    // Set only after the second fall has begun, so the first landing ended off the floor and the
    // second one ends on it.
    mLogic->mOnFloor = true;
    PutInState(*mNPC, 62);
    EXPECT_FALSE(Check());
    EXPECT_FLOAT_EQ(mNPC->GetPosition().x, 10.0f);
    EXPECT_FLOAT_EQ(mNPC->GetPosition().z, -3.0f);
    ASSERT_EQ(Posted().size(), 1u);
    // The position in the report is the player's, (10, 0, -3), and not the (1, 4, 2) where the NPC
    // fell: the follower is moved first and reported afterwards.
    EXPECT_EQ(Posted()[0], "gravemarch/safetyfloor.php  Missing Name 10.00 0.00 -3.00");
    EXPECT_EQ(mLogic->mPlacedAtStart, 0);
    // Once landed, no further recovery.
    EXPECT_FALSE(Check());
    EXPECT_EQ(Posted().size(), 1u);
}

// The follower goes to the local user's player, whichever slot he holds, not to the first player.
TEST_F(FallCheck, ALandingFollowerGoesToTheLocalUsersPlayer) {
    cNPCStatusInfo* npc = mNPC->GetNPCStatusInfo();
    ASSERT_NE(npc, nullptr);
    mSurvivor.mNPCType = cNPCItem::NPC_TYPE_SURVIVOR;
    npc->mAIPart.mFollowingParty = true;
    cPlayerActor* local = mWorld->Scene().GetPlayer(1);
    ASSERT_NE(local, nullptr);
    // The local user takes the second player, and the two players stand far apart, so a follower
    // sent to the first one would end at x = 10 and not at -4.
    mWorld->Scene().SetLocalUserPlayer(1);
    mPlayer->SetPosition(COORD3(10.0f, 0.0f, -3.0f));
    local->SetPosition(COORD3(-4.0f, 0.0f, 7.0f));
    PutInState(*mNPC, 316);
    ASSERT_TRUE(Check());
    mLogic->mOnFloor = true;
    PutInState(*mNPC, 62);
    EXPECT_FALSE(Check());
    EXPECT_FLOAT_EQ(mNPC->GetPosition().x, -4.0f);
    EXPECT_FLOAT_EQ(mNPC->GetPosition().z, 7.0f);
}

// The check ends a fall within 0.68 of the ground, before the proxy touches down.
TEST_F(FallCheck, TheRecoveryWaitsForTheTouchDownAndRunsOnlyOnTheFloor) {
    struct tCase {
        const char* mName;
        // Whether the proxy is still on its way down when the check ends the fall. If so, the
        // recovery is put off to a later check; if not, the matter is settled there and then.
        bool mComingDownAtEnd;
        bool mOnFloorLater;
        size_t mReports;
    };
    // The last row is the one that separates the rules: the fall had ended elsewhere with nothing
    // left to wait for, so touching the safety floor later is no landing and is not reported.
    const tCase cases[] = {
        {"still coming down, then on the floor", true, true, 1},
        {"still coming down, then still in the air", true, false, 0},
        {"landed elsewhere, later on the floor", false, true, 0},
    };
    for (const tCase& c : cases) {
        Posted().clear();
        mLogic->mOnFloor = false;
        mLogic->mComingDown = false;
        // Clears the fall record of the row before, so each row starts with a fall of its own.
        Status().mFallCheck = {};
        PutInState(*mNPC, 316);
        ASSERT_TRUE(Check()) << c.mName;
        mLogic->mComingDown = c.mComingDownAtEnd;
        PutInState(*mNPC, 62);
        EXPECT_FALSE(Check()) << c.mName;
        // Holds in all rows, because the actor is not yet on the floor when the fall ends.
        EXPECT_TRUE(Posted().empty()) << c.mName;
        mLogic->mOnFloor = c.mOnFloorLater;
        // Reaching the floor ends the descent. Only the second row, which never gets there, stays
        // in the air for the remaining checks.
        mLogic->mComingDown = !c.mOnFloorLater && c.mComingDownAtEnd;
        EXPECT_FALSE(Check()) << c.mName;
        // Checking a second time makes sure that one landing gives one report, not one for each
        // check.
        EXPECT_FALSE(Check()) << c.mName;
        EXPECT_EQ(Posted().size(), c.mReports) << c.mName;
    }
}

TEST_F(FallCheck, APlayerLandingOnTheSafetyFloorIsReportedAsTheHeroAndGoesBackToStart) {
    cHumanStatusInfo& status = mPlayer->GetStatusInfo();
    status.SetHealth(100.0f);
    mPlayer->SetPosition(COORD3(2.0f, -99.5f, 3.0f));
    PutInState(*mPlayer, 316);
    tActorCommand command;
    ASSERT_TRUE(mLogic->CheckFall(mPlayer, &command));
    mLogic->mOnFloor = true;
    PutInState(*mPlayer, 62);
    EXPECT_FALSE(mLogic->CheckFall(mPlayer, &command));
    // A player has nobody to be brought to, so he goes to "Start". The scripted placement does not
    // move him, which is why the report shows the landing place at height -99.50.
    EXPECT_EQ(mLogic->mPlacedAtStart, 1);
    ASSERT_EQ(Posted().size(), 1u);
    EXPECT_EQ(Posted()[0], "gravemarch/safetyfloor.php  Vardo 2.00 -99.50 3.00");
}

// The fixture's NPC is a survivor; the path's next point is the one after its cursor.
TEST_F(FallCheck, TheLedgeStepRunsTheLedgeActionOnlyAlongTheNPCsPathAhead) {
    struct tCase {
        const char* mName;
        // Goes into mLedgeValue and matters for survivors only. The limit is inclusive: 0.1 is
        // enough and 0.09 is not, while an NPC of another type acts even at 0.0.
        float mRecordValue;
        bool mSurvivor;
        bool mLedgesOff;
        float mNextDegrees;  // the next point's heading from the NPC; NaN: no path
        bool mFinished;
        bool mActs;
    };
    const float NO_PATH = std::nanf("");
    // The rows at 29 and -31 degrees enclose the allowed angle from both sides of the heading, so
    // the limit lies between them whichever way the path turns.
    const tCase cases[] = {
        {"a willing survivor, the path straight ahead", 0.5f, true, false, 0.0f, false, true},
        {"the path 29 degrees off", 0.5f, true, false, 29.0f, false, true},
        {"the path 31 degrees off the other way", 0.5f, true, false, -31.0f, false, false},
        {"the path behind", 0.5f, true, false, 180.0f, false, false},
        {"a survivor at exactly 0.1", 0.1f, true, false, 0.0f, false, true},
        {"a survivor below 0.1", 0.09f, true, false, 0.0f, false, false},
        {"an NPC that is no survivor takes ledges whatever its value", 0.0f, false, false, 0.0f, false, true},
        {"ledges off", 0.5f, true, true, 0.0f, false, false},
        {"no path", 0.5f, true, false, NO_PATH, false, false},
        {"a path walked to its end", 0.5f, true, false, 0.0f, true, false},
    };
    cNPCStatusInfo* npc = mNPC->GetNPCStatusInfo();
    ASSERT_NE(npc, nullptr);
    mNPC->SetHeading(0.0f);
    const COORD3 at = mNPC->GetPosition();
    for (const tCase& c : cases) {
        mSurvivor.mNPCType = c.mSurvivor ? cNPCItem::NPC_TYPE_SURVIVOR : cNPCItem::NPC_TYPE_NON_INTERACTIVE;
        npc->mLedgeValue = c.mRecordValue;
        npc->mLedgeGrabOff = c.mLedgesOff;
        npc->mPath.Clear();
        // A NaN is unequal even to itself, so the row without a path has to be recognised with
        // isnan and not by comparing with NO_PATH.
        if (!std::isnan(c.mNextDegrees)) {
            // Converts degrees to radians. Heading 0 faces +z, so x takes the sine and z the
            // cosine: 29 degrees puts the next point about 2.42 across and 4.37 ahead.
            const float a = c.mNextDegrees * 0.017453292f;
            // The first point is where the NPC stands, which makes the second one the next point
            // on its path.
            npc->mPath.AddPoint(at);
            npc->mPath.AddPoint(at + COORD3(5.0f * std::sin(a), 0.0f, 5.0f * std::cos(a)));
            npc->mPath.mFinished = c.mFinished;
        }
        mLogic->mLedgeActions = 0;
        tActorCommand command;
        EXPECT_EQ(mLogic->LedgeStep(mNPC, &command), c.mActs) << c.mName;
        EXPECT_EQ(mLogic->mLedgeActions, c.mActs ? 1 : 0) << c.mName;
    }
    // The logic's answer: the fall first, the ledge step only when no fall was written.
    mSurvivor.mNPCType = cNPCItem::NPC_TYPE_SURVIVOR;
    npc->mLedgeValue = 0.5f;
    npc->mLedgeGrabOff = false;
    npc->mPath.Clear();
    npc->mPath.AddPoint(at);
    npc->mPath.AddPoint(at + COORD3(0.0f, 0.0f, 5.0f));
    mLogic->mLedgeActions = 0;
    tActorCommand command;
    // State 316 forces a fall while the path would allow a ledge, so the zero count below shows
    // that Execute stops at the fall.
    PutInState(*mNPC, 316);
    EXPECT_TRUE(mLogic->Execute(mNPC, &command));
    EXPECT_EQ(command.mType, GOAL_FALL);
    EXPECT_EQ(mLogic->mLedgeActions, 0);
    PutInState(*mNPC, 62);
    command = tActorCommand{};
    EXPECT_TRUE(mLogic->Execute(mNPC, &command));
    EXPECT_EQ(mLogic->mLedgeActions, 1);
    // With the path and state unchanged, only the ledge action's own answer turns to false, and
    // Execute has to pass it on.
    mLogic->mLedgeAnswer = false;
    EXPECT_FALSE(mLogic->Execute(mNPC, &command));
}

}  // namespace

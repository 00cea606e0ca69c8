// The on-foot step: a pending hit played as the hit reaction goal, deferred while the actor jumps or
// falls, or cleared on every machine with the line that tells why.
#include "source/common/ai/commonai/assignments/aionfootlogic.h"

#include <gtest/gtest.h>

#include "source/common/ai/commonai/tests/ailogicfixture.h"

namespace {

using logictest::LogicFixture;
using logictest::PutInState;
using logictest::Sent;
using logictest::SetEvents;

class AIOnFootLogic : public LogicFixture {
protected:
    cAIOnFootLogic mLogic{mContext};
};

// Each row ends in exactly one way: the goal is written, the hit is deferred, or a clear is sent
// with the line of its reason. State 159 drops the hit with no event, while 173 drops it only with
// its event and plays it otherwise. In the jump and fall rows kinds 0 and 3 are deferred, and
// kinds 2, 7, 9, 11, 14 and 15 are played.
TEST_F(AIOnFootLogic, APendingHitIsPlayedDeferredOrClearedWithTheLineOfItsReason) {
    // Marks rows that expect no broadcast at all.
    constexpr int32_t NONE = -1;
    constexpr int32_t DISABLED = cAIOnFootLogic::LINE_REACTIONS_DISABLED;
    constexpr int32_t DROPPED = cAIOnFootLogic::LINE_DROPPED;
    struct tCase {
        const char* mWhat;
        bool mEnabled;
        int32_t mKind, mState;
        uint32_t mEvent;
        bool mPlayed;
        int32_t mLine;
        bool mDeferred;
    };
    const tCase cases[] = {
        {"standing", true, 0, 62, 0, true, NONE, false},
        {"reactions off", false, 0, 62, 0, false, DISABLED, false},
        {"landing a free-fall attack", true, 0, 159, 0, false, DROPPED, false},
        {"160 with its event", true, 0, 160, cAIOnFootLogic::EVENT_FREEFALL_ATTACK_LANDING, false, DROPPED, false},
        {"173 shrugging off", true, 0, 173, cAIOnFootLogic::EVENT_NO_DAMAGE, false, DROPPED, false},
        {"672 shrugging off", true, 0, 672, cAIOnFootLogic::EVENT_NO_DAMAGE, false, DROPPED, false},
        {"173 without the event", true, 0, 173, 0, true, NONE, false},
        {"161 with its event", true, 0, 161, cAIOnFootLogic::EVENT_FREEFALL_ATTACK_IDLE, false, DROPPED, false},
        {"hit-proof event 0", true, 0, 62, cAIOnFootLogic::EVENT_HIT_PROOF[0], false, DROPPED, false},
        {"hit-proof event 1", true, 0, 62, cAIOnFootLogic::EVENT_HIT_PROOF[1], false, DROPPED, false},
        {"hit-proof event 2", true, 0, 62, cAIOnFootLogic::EVENT_HIT_PROOF[2], false, DROPPED, false},
        {"jumping, kind 0", true, 0, 316, 0, false, NONE, true},
        {"falling, kind 3", true, 3, 157, 0, false, NONE, true},
        {"jumping, kind 2", true, 2, 316, 0, true, NONE, false},
        {"falling, kind 7", true, 7, 157, 0, true, NONE, false},
        {"jumping, kind 9", true, 9, 639, 0, true, NONE, false},
        {"falling, kind 11", true, 11, 770, 0, true, NONE, false},
        {"jumping, kind 14", true, 14, 316, 0, true, NONE, false},
        {"jumping, kind 15", true, 15, 316, 0, true, NONE, false},
    };
    cHumanStatusInfo& status = mNPC->GetStatusInfo();
    for (const tCase& c : cases) {
        Sent().clear();
        status.mHitReactionsEnabled = c.mEnabled;
        // The hit is requested anew for each row, so no row depends on what the step before it did
        // with its own hit.
        status.RequestReaction(c.mKind, 0.0f, 10.0f);
        PutInState(*mNPC, c.mState);
        SetEvents(*mNPC, {c.mEvent});
        tActorCommand command;
        EXPECT_EQ(mLogic.Execute(mNPC, &command), c.mPlayed) << c.mWhat;
        EXPECT_EQ(command.mType, c.mPlayed ? GOAL_HITREACTION : GOAL_NONE) << c.mWhat;
        // Played rows follow the deferred ones and expect false, so a deferral must not carry over
        // to the next hit.
        EXPECT_EQ(status.mPendingHitDeferred, c.mDeferred) << c.mWhat;
        // A wrong count stops the test here, before the first entry is read from a list that may
        // be empty.
        ASSERT_EQ(Sent().size(), c.mLine != NONE ? 1u : 0u) << c.mWhat;
        if (c.mLine != NONE) {
            EXPECT_EQ(Sent()[0].mType, BROADCAST_TYPE_ACTOR_CLEAR_PENDING_HIT) << c.mWhat;
            EXPECT_EQ(Sent()[0].mActor, mNPC) << c.mWhat;
            EXPECT_EQ(Sent()[0].mFile, cAIOnFootLogic::SOURCE_FILE) << c.mWhat;
            EXPECT_EQ(Sent()[0].mLine, c.mLine) << c.mWhat;
        }
        // Nothing here drops the hit by itself: only the clear event does, on every machine.
        EXPECT_TRUE(status.mPendingHit) << c.mWhat;
    }
    // The last row leaves its own event active, and the reaction switch was written by each row,
    // so both are put back.
    status.mHitReactionsEnabled = true;
    SetEvents(*mNPC, {});
}

TEST_F(AIOnFootLogic, APlayedHitCarriesItsKindValueAndKillAndClearsTheHitRecord) {
    cHumanStatusInfo& status = mNPC->GetStatusInfo();
    for (const auto& [health, killed] : {std::pair{50.0f, false}, std::pair{0.0f, true}}) {
        status.SetHealth(health);
        status.RequestReaction(11, 0.5f, 25.0f);
        status.mHitSource = tActorHandle::Of(mPlayer);
        // These fields get values unlike their cleared ones, so the reset can be seen: the index
        // goes from 0 to -1, both times from 3 to -1, and the marker from 1 to -999.
        status.mHitSourceIndex = 0;
        status.mHitSourceTime = status.mHitTimer = 3.0f;
        status.mHitMarker = 1.0f;
        status.mInterfaceAction = status.mHitFlag = true;
        tActorCommand command;
        ASSERT_TRUE(mLogic.Execute(mNPC, &command)) << health;
        EXPECT_EQ(command.mHitReaction.mReactionValue, 11);
        EXPECT_FLOAT_EQ(command.mHitReaction.mFacingOffset, 25.0f);
        EXPECT_EQ(command.mHitReaction.mDropHeld, killed) << health;
        EXPECT_EQ(command.mHitReaction.mReactionState, 891);
        EXPECT_EQ(status.mHitSource.Get(), nullptr);
        EXPECT_EQ(status.mHitSourceIndex, -1);
        EXPECT_FLOAT_EQ(status.mHitSourceTime, -1.0f);
        EXPECT_FLOAT_EQ(status.mHitTimer, -1.0f);
        EXPECT_FLOAT_EQ(status.mHitMarker, -999.0f);
        EXPECT_FALSE(status.mInterfaceAction);
        EXPECT_FALSE(status.mHitFlag);
    }
    // No pending hit, nothing written.
    status.mPendingHit = false;
    tActorCommand none;
    EXPECT_FALSE(mLogic.Execute(mNPC, &none));
    EXPECT_EQ(none.mType, GOAL_NONE);
}

TEST_F(AIOnFootLogic, TheClearReachesTheLandedHandlerAndThePlayedHitReachesTheGoalBlock) {
    // Sent for real: the clear is applied here as on every machine.
    cAIOnFootLogic logic;
    cHumanStatusInfo& status = mNPC->GetStatusInfo();
    status.RequestReaction(0, 0.0f, 10.0f);
    status.mHitReactionsEnabled = false;
    tActorCommand command;
    EXPECT_FALSE(logic.Execute(mNPC, &command));
    // Checked straight after the call: the clear has already taken effect when Execute returns.
    // With the fixture's recording sender the flag would still be up.
    EXPECT_FALSE(status.mPendingHit);
    // Left off, the switch would get the next hit cleared like the first one.
    status.mHitReactionsEnabled = true;
    // A played hit goes to the actor's goal block only through the record.
    status.RequestReaction(7, 0.0f, 10.0f);
    cActorComponents& goals = Components(mNPC);
    // A known goal is put in first. That it is still GOAL_IDLE after Execute shows that the step
    // wrote only to the record; the change to GOAL_HITREACTION comes with Forward, which also
    // carries the kind, 7, into the goal's own parameters.
    goals.mRequestedGoal = GOAL_IDLE;
    ASSERT_TRUE(logic.Execute(mNPC, &command));
    EXPECT_EQ(goals.mRequestedGoal, GOAL_IDLE);
    command.Forward(goals, GOAL_FWD_N);
    EXPECT_EQ(goals.mRequestedGoal, GOAL_HITREACTION);
    EXPECT_EQ(goals.GetHitReactionGoal()->mParams.mReactionValue, 7);
}

}  // namespace

// The poker table logic over a player seated at a table with the poker game manager's least form: no
// table, no game, taking the seat, the seated idle and its reactions, the two animation events, the
// phone at the table and its press spacing.
#include "source/common/ai/playerai/playeraipokertablelogic.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/ai/pokergamemanager/pokergamemanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using tLogic = cPlayerAIPokerTableLogic;

// Stands in for the world around the logic: each query the logic makes is answered from a public
// field the test sets, and each notice or broadcast is recorded instead of delivered. Execute
// itself is not overridden, so the decisions under test are the real ones.
class cTestPokerLogic : public cPlayerAIPokerTableLogic {
public:
    using cPlayerAIPokerTableLogic::cPlayerAIPokerTableLogic;
    cDynamicProp* mTable = nullptr;
    cPokerGameManager* mPoker = nullptr;
    float mNow = 10.0f;
    // Handed back raw, not reduced to 0..2, so a test can give draws above 2 and see what the
    // logic makes of them.
    uint32_t mRand = 0;
    std::set<uint32_t> mEvents;
    bool mLooped = false;
    bool mPhoneRequested = false;
    // Picks what a phone request does: in the tests below 2 answers, 3 brings the phone up and 1
    // does neither.
    int32_t mQueueLevel = 0;
    std::vector<std::string> mNotices;
    std::vector<std::pair<int32_t, int32_t>> mSent;  // (poker action, line)

protected:
    cDynamicProp* GetPokerTable(const cGameActor&) override { return mTable; }
    cPokerGameManager* GetPokerManager(const cGameActor&) override { return mPoker; }
    float Now() const override { return mNow; }
    uint32_t Rand3() override { return mRand; }
    bool HasActiveAnimEvent(const cGameActor&, uint32_t event) override { return mEvents.count(event) != 0; }
    bool HasLooped(const cGameActor&) override { return mLooped; }
    bool IsAnyPartnerOnPhone(const cGameActor&) const override { return false; }
    bool IsPhoneRequested(const cGameActor&) override { return mPhoneRequested; }
    int32_t GetActiveQueueLevel() const override { return mQueueLevel; }
    void NotifyAnswerPhone(cGameActor&) override { mNotices.push_back("answer"); }
    void NotifyHangUpPhone(cGameActor&) override { mNotices.push_back("hang up"); }
    void NotifyUserWantsToBringUpThePhone(cGameActor&) override { mNotices.push_back("bring up"); }
    // The cast is unchecked, so it holds only while the logic sends nothing but poker action
    // events through here. The action is copied out during the call because the event is only
    // borrowed by reference.
    void Send(cGameActor&, cBroadcastEvent& event, int32_t line) override {
        mSent.emplace_back(static_cast<const cPokerActionBroadcastEvent&>(event).mAction, line);
    }
};

class PokerTableLogic : public ::testing::Test {
protected:
    // Each test starts with the player active in animation state 1, a table prop in the world and
    // the poker manager's table start set. Both pointers must be handed to the logic here, since
    // its overrides return null until then.
    PokerTableLogic() {
        mPlayer = mWorld.Scene().GetActorManager()->GetPlayer(0);
        mPlayer->ResetForPlayer(0);
        mPlayer->SetInactive(false);
        PutInAnimState(mPlayer, 1);
        mTable = testsupport::MakeNamedProp(*mWorld.Scene().GetAIManager()->GetEnvironmentManager(),
                                            "pokertable_survivor", COORD3(0.0f, 0.0f, 2.0f));
        mLogic.mTable = mTable;
        mLogic.mPoker = &mPoker;
        mPoker.SetTableStart(true);
    }
    // A reference into the player's own status: what a test writes here the next Execute reads,
    // and what the logic changes shows up here.
    cHumanStatusInfo::tPokerSeatStatus& Seat() { return mPlayer->GetStatusInfo().mPokerSeat; }
    // The frame's animation; the logic always takes the frame while it has a table.
    int32_t Run() {
        // A fresh command for each frame, so the animation and the flag read below cannot be left
        // over from an earlier one.
        tActorCommand command;
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(mLogic.Execute(mPlayer, &command));
        EXPECT_EQ(command.mType, GOAL_SCRIPT);
        // The seat flag travels in the first script word. It is kept in the fixture because the
        // return value is already taken by the animation.
        mSeatFlag = command.mScripted.mWords[0];
        return command.mScripted.mState;
    }

    // Must stay declared before the poker manager and the logic: both are built with the address
    // of its scene, and members are constructed in declaration order and destroyed in reverse.
    gametest::cGameWorld mWorld;
    cPlayerActor* mPlayer = nullptr;
    cDynamicProp* mTable = nullptr;
    cPokerGameManager mPoker{&mWorld.Scene()};
    cTestPokerLogic mLogic{&mWorld.Scene(), 14};
    int32_t mSeatFlag = 0;
};

TEST_F(PokerTableLogic, WithoutATableNothingAndWithoutAGameTheActorLeavesEveryFrame) {
    mLogic.mTable = nullptr;
    tActorCommand command;
    EXPECT_FALSE(mLogic.Execute(mPlayer, &command));
    EXPECT_EQ(command.mType, GOAL_NONE);
    EXPECT_FALSE(mLogic.ExecuteQueuedAction(mPlayer, &command)) << "the table's queued action never plays";

    mLogic.mTable = mTable;
    mPoker.LeaveTable();
    // Three frames, to show that leaving is asked for again each time and not just once.
    for (int32_t frame = 0; frame < 3; ++frame) EXPECT_EQ(Run(), tLogic::ANIM_LEAVE) << frame;
    // The actual game's table counts as running too.
    mPoker.EnterTable(tPokerGame::MODE_STRIP, mTable, mPlayer);
    EXPECT_EQ(Run(), tLogic::ANIM_SEATED_IDLE);
}

// Each case: the seat's state and animation, the actor's current state and whether its animation
// looped; the animation played, the seat state after and the seat flag.
TEST_F(PokerTableLogic, TakingTheSeatLeadsToTheSeatedIdle) {
    struct tCase {
        const char* mName;
        int32_t mSeatState;
        int32_t mSeatAnimation;
        int32_t mCurrent;
        bool mLooped;
        int32_t mAnimation;
        int32_t mSeatAfter;
        int32_t mSeatFlag;
    };
    // The rows walk the seat state from 1 to 3. In state 1 the seat animation is played until it
    // is also the current one: with 547 and 547 the frame still plays 547 with the flag, but the
    // state becomes 2. In state 2 the answer is already 536, and the state becomes 3 once the
    // animation has looped or, as with 450, without a loop.
    const tCase cases[] = {
        {"the sit-down plays with the seat flag", 1, 547, 1, false, 547, 1, 1},
        {"another seat animation has no flag", 1, 300, 1, false, 300, 1, 0},
        {"playing the seat animation moves on", 1, 547, 547, false, 547, 2, 1},
        {"waiting for the loop", 2, 547, 547, false, 536, 2, 0},
        {"a loop seats the actor", 2, 547, 547, true, 536, 3, 0},
        {"the seated idle seats it", 2, 547, 450, false, 536, 3, 0},
        {"seated", 3, 536, 1, false, 536, 3, 0},
    };
    for (const tCase& c : cases) {
        // Clears the whole seat status, so no case inherits the state or reaction the previous one
        // left.
        Seat() = cHumanStatusInfo::tPokerSeatStatus{};
        Seat().mSeatState = c.mSeatState;
        Seat().mSeatAnimation = c.mSeatAnimation;
        PutInAnimState(mPlayer, c.mCurrent);
        mLogic.mLooped = c.mLooped;
        EXPECT_EQ(Run(), c.mAnimation) << c.mName;
        EXPECT_EQ(Seat().mSeatState, c.mSeatAfter) << c.mName;
        EXPECT_EQ(mSeatFlag, c.mSeatFlag) << c.mName;
    }
    EXPECT_EQ(Seat().mReactionState, tLogic::REACTION_DEFAULT) << "unset becomes 21";
}

TEST_F(PokerTableLogic, TheSeatedIdleTakesTheSeatsReactionOrWaits) {
    cPokerPlayer* player = mPoker.GetPokerPlayer(2);
    // A marker that differs from the default reaction, so finding it in the seat status proves it
    // came from this poker player.
    player->mReactions[0] = 777;
    mPoker.GetTableGame().SetSeatActor(2, mPlayer);
    mPoker.GetTableGame().SetGameState(cPokerGame::STATE_SEATING);
    // Fatal on failure, because the reaction checks below rest on the player really being seated.
    ASSERT_TRUE(mPoker.GetTableGame().SitDown(player, 2));
    Seat().mSeatState = tLogic::SEAT_SEATED;
    Seat().mSeatAnimation = tLogic::ANIM_SEATED_IDLE;
    PutInAnimState(mPlayer, tLogic::ANIM_SEATED_IDLE);
    EXPECT_EQ(Run(), tLogic::ANIM_SEATED_IDLE);
    EXPECT_EQ(Seat().mReactionState, 777);
    EXPECT_EQ(Seat().mNextReaction, 777) << "an unset next reaction takes the reaction";

    struct tCase {
        const char* mName;
        bool mWaiting;
        int32_t mCurrent;
        int32_t mAnimation;
    };
    // The waiting flag and the current animation decide together: 537 leads to 540 even without
    // the flag, while 540 without it goes back to 536.
    const tCase cases[] = {
        {"held by the poker game in the idle", true, 536, 540},
        {"held in the wait", true, 540, 540},
        {"the reaction hold", false, 537, 540},
        {"the wait let go", false, 540, 536},
    };
    for (const tCase& c : cases) {
        Seat().mWaiting = c.mWaiting;
        PutInAnimState(mPlayer, c.mCurrent);
        EXPECT_EQ(Run(), c.mAnimation) << c.mName;
    }
    // Without a seat in the game the reaction is the default; the phone up takes the frame.
    mPoker.GetTableGame().SetSeatActor(2, nullptr);
    Seat().mWaiting = false;
    PutInAnimState(mPlayer, tLogic::ANIM_SEATED_IDLE);
    // Run only for its effect on the reaction state, which must drop from 777 back to the default.
    Run();
    EXPECT_EQ(Seat().mReactionState, tLogic::REACTION_DEFAULT);
    mPlayer->GetStatusInfo().mOnPhone = true;
    EXPECT_EQ(Run(), tLogic::ANIM_PHONE);
}

TEST_F(PokerTableLogic, TheAnimationEventsTimeTheNextReactionAndEnterTheTable) {
    mLogic.mEvents = {tLogic::EVENT_NEXT_REACTION};
    // Draws of 0, 4 and 8 leave remainders 0, 1 and 2, so with the clock at 10 the next reaction
    // falls at 12, 13 and 14.
    for (uint32_t draw : {0u, 4u, 8u}) {
        mLogic.mRand = draw;
        Run();
        EXPECT_FLOAT_EQ(mPoker.GetNextReactionTime(), mLogic.mNow + static_cast<float>(draw % 3) + 2.0f) << draw;
    }
    EXPECT_EQ(mPoker.GetReactionCount(), 3) << "once per frame with the event";
    EXPECT_TRUE(mLogic.mSent.empty());

    mLogic.mEvents = {tLogic::EVENT_ENTER_TABLE};
    Run();
    // Stays set to the end of the test: it silences the second enter-table event here and is what
    // makes taking the seat start the hand below.
    mPoker.SetActionPending(true);
    Run();
    EXPECT_EQ(mLogic.mSent, (std::vector<std::pair<int32_t, int32_t>>{{0, tLogic::LINE_ENTER_TABLE}}))
        << "only while no action is awaited";
    // Taking the seat while an action is awaited starts the hand.
    mLogic.mEvents.clear();
    Seat().mSeatState = tLogic::SEAT_TAKING;
    Seat().mSeatAnimation = tLogic::ANIM_SIT_DOWN;
    Run();
    EXPECT_EQ(mLogic.mSent.back(), std::make_pair(1, tLogic::LINE_START_HAND));
}

// The phone while seated in the idle: the answer, the bring-up and the press spacing.
TEST_F(PokerTableLogic, ThePhoneAtTheTableAnswersOrBringsItUp) {
    Seat().mSeatState = tLogic::SEAT_SEATED;
    Seat().mSeatAnimation = tLogic::ANIM_SEATED_IDLE;
    PutInAnimState(mPlayer, tLogic::ANIM_SEATED_IDLE);
    cHumanStatusInfo& status = mPlayer->GetStatusInfo();
    EXPECT_EQ(Run(), tLogic::ANIM_SEATED_IDLE) << "no request";
    EXPECT_TRUE(mLogic.mNotices.empty());

    // Two separate flags: this one answers the logic's query and stays true for the rest of the
    // test, while the one in the status is cleared by the logic and must be set again before each
    // check of that.
    mLogic.mPhoneRequested = true;
    status.mPhoneRequested = true;
    mLogic.mQueueLevel = 2;
    EXPECT_EQ(Run(), tLogic::ANIM_PHONE);
    EXPECT_EQ(mLogic.mNotices, std::vector<std::string>{"answer"});
    EXPECT_FLOAT_EQ(mLogic.GetPhoneChangeTime(), mLogic.mNow);
    EXPECT_FALSE(status.mPhoneRequested);

    // A quarter of a second must pass with the phone down.
    mLogic.mNow += 0.125f;
    EXPECT_EQ(Run(), tLogic::ANIM_SEATED_IDLE);
    EXPECT_EQ(mLogic.mNotices.size(), 1u);
    // The clock now reads 10.375, which is 0.375 after the answer at 10, where the frame at 10.125
    // came too early.
    mLogic.mNow += 0.25f;
    mLogic.mQueueLevel = 3;
    status.mPhoneRequested = true;
    EXPECT_EQ(Run(), tLogic::ANIM_PHONE);
    EXPECT_EQ(mLogic.mNotices.back(), "bring up");
    EXPECT_FALSE(status.mPhoneRequested);
    // Another level brings nothing up but takes the request.
    mLogic.mNow += 1.0f;
    mLogic.mQueueLevel = 1;
    status.mPhoneRequested = true;
    EXPECT_EQ(Run(), tLogic::ANIM_SEATED_IDLE);
    EXPECT_EQ(mLogic.mNotices.size(), 2u);
    EXPECT_FALSE(status.mPhoneRequested);
    // A downed actor has no phone.
    mLogic.mNow += 1.0f;
    // Level 2 answered earlier and the spacing has long passed, so being downed is the only thing
    // left to stop the phone.
    mLogic.mQueueLevel = 2;
    status.mDowned = true;
    EXPECT_EQ(Run(), tLogic::ANIM_SEATED_IDLE);
    EXPECT_EQ(mLogic.mNotices.size(), 2u);
}

TEST_F(PokerTableLogic, ResetPutsThePhoneChangeTimeBack) {
    Seat().mSeatState = tLogic::SEAT_SEATED;
    Seat().mSeatAnimation = tLogic::ANIM_SEATED_IDLE;
    PutInAnimState(mPlayer, tLogic::ANIM_SEATED_IDLE);
    // The request flag in the status is left alone, so the query's answer is enough to bring the
    // phone up.
    mLogic.mPhoneRequested = true;
    mLogic.mQueueLevel = 2;
    Run();
    // Shows the time really moved off zero; otherwise the check after Reset would pass without
    // Reset doing anything.
    EXPECT_GT(mLogic.GetPhoneChangeTime(), 0.0f);
    mLogic.Reset();
    EXPECT_FLOAT_EQ(mLogic.GetPhoneChangeTime(), 0.0f);
}

}  // namespace

// The poker logic over a survivor seated at a table with a poker game manager of its own: no seat, no
// game, the table idle and the card pose, the reaction phases the poker game starts, and the chip and
// table-action animation events, every broadcast recorded with its source path and line.
#include "source/common/ai/npcai/assignments/npcaipokerlogic.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/ai/pokergamemanager/pokergamemanager.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using tLogic = cNPCAIPokerLogic;

// One row per broadcast. The path is copied into a std::string so that a test compares its text
// and not a pointer.
struct tSent {
    int32_t mAction;
    std::string mFile;
    int32_t mLine;
};
std::vector<tSent> gSent;
// The type is asserted before the downcast. In a void function ASSERT_EQ returns at once on
// failure, so a broadcast of another type is neither cast nor stored, and the mismatch still fails
// the running test.
void Record(const cGameActor&, cBroadcastEvent& event, const char* file, int32_t line) {
    ASSERT_EQ(event.mBroadcastType, cPokerActionBroadcastEvent::TYPE);
    gSent.push_back({static_cast<cPokerActionBroadcastEvent&>(event).mAction, file, line});
}

// The logic with its manager, clock, animation events and animation end scripted.
class cScriptedPokerLogic : public cNPCAIPokerLogic {
public:
    // Installing Record as the sender makes the logic's broadcasts land in gSent, where a test can
    // count them and read their source line.
    cScriptedPokerLogic(cScene* scene, int32_t id) : cNPCAIPokerLogic(scene, id) { SetSender(Record); }
    cPokerGameManager* mPoker = nullptr;
    float mNow = 10.0f;
    std::set<uint32_t> mEvents;
    bool mAtEnd = false;

protected:
    cPokerGameManager* GetPokerManager(const cGameActor&) const override { return mPoker; }
    float Now(const cGameActor&) const override { return mNow; }
    // An event stays active until the test replaces mEvents, which is how a test holds one event
    // over several frames.
    bool HasActiveAnimEvent(const cGameActor&, uint32_t event) const override { return mEvents.count(event) != 0; }
    bool IsAnimationAtEnd(const cGameActor&) const override { return mAtEnd; }
};

// The two reactions differ so that a test can tell whose pick was taken: 40 is the character's
// entry 0, 77 the one given to the seated player.
constexpr int32_t CHARACTER_REACTION = 40;
constexpr int32_t SEAT_REACTION = 77;

class NPCPokerLogic : public ::testing::Test {
protected:
    // GoogleTest's fatal assertions cannot be used in a constructor, so a failed spawn is merely
    // stepped over here and the tests begin by asserting mNPC. The default scene is a survivor
    // with a seat at the table and a started game; a test changes just what it is about.
    NPCPokerLogic() {
        mCharacter = std::make_unique<gametest::cNamed<cSurvivorItem>>("poker_survivor");
        mCharacter->mNPCType = cNPCItem::NPC_TYPE_SURVIVOR;
        mCharacter->mPokerAnimTypes[0] = CHARACTER_REACTION;
        tSpawnNPCRequest request;
        request.mCharacter = mCharacter.get();
        request.mRequestedSlot = 0;
        mNPC = mWorld.Scene().GetActorManager()->SpawnNPC(request);
        mTable = testsupport::MakeNamedProp(*mWorld.Scene().GetAIManager()->GetEnvironmentManager(),
                                            "pokertable_survivor", COORD3(0.0f, 0.0f, 2.0f));
        if (mNPC != nullptr) {
            mNPC->GetStatusInfo().SetHealth(100.0f);
            PutInAnimState(mNPC, 1);
            Seat().mTable = reinterpret_cast<cSceneObject*>(mTable);
        }
        mLogic.mPoker = &mPoker;
        mPoker.SetTableStart(true);
        // gSent is shared by the tests of this file, so rows from an earlier test have to go
        // before this one counts its own.
        gSent.clear();
    }
    // The body runs before the members are destroyed, so the NPC can still be reached. Resetting
    // the seat drops the raw table pointer before the world that owns both is taken down.
    ~NPCPokerLogic() override {
        if (mNPC != nullptr) Seat() = cHumanStatusInfo::tPokerSeatStatus{};
    }
    cHumanStatusInfo::tPokerSeatStatus& Seat() { return mNPC->GetStatusInfo().mPokerSeat; }
    // The frame's animation; the logic takes the frame while the NPC has a seat.
    int32_t Run() {
        // A fresh command per frame keeps the last frame's result from passing for this one. The
        // checks are EXPECT because the function returns a value, which rules out ASSERT.
        tActorCommand command;
        EXPECT_TRUE(mLogic.Execute(mNPC, &command));
        EXPECT_EQ(command.mType, GOAL_SCRIPT);
        mFirstFlag = command.mScripted.mWords[0];
        return command.mScripted.mState;
    }

    // Must stay above mPoker and mLogic: members are initialised in declaration order, and both
    // take their scene from mWorld.
    gametest::cGameWorld mWorld;
    std::unique_ptr<cNPCItem> mCharacter;
    cNPCActor* mNPC = nullptr;
    cDynamicProp* mTable = nullptr;
    cPokerGameManager mPoker{&mWorld.Scene()};
    cScriptedPokerLogic mLogic{&mWorld.Scene(), 25};
    int32_t mFirstFlag = 0;
};

}  // namespace

TEST_F(NPCPokerLogic, WithoutASeatNothingWithoutAGameStandingAndSeatedTheTableIdleOrTheCards) {
    ASSERT_NE(mNPC, nullptr);
    Seat().mTable = nullptr;
    tActorCommand command;
    EXPECT_FALSE(mLogic.Execute(mNPC, &command)) << "the next logic runs";
    EXPECT_EQ(command.mType, GOAL_NONE);

    Seat().mTable = reinterpret_cast<cSceneObject*>(mTable);
    mPoker.SetTableStart(false);
    // Wrapping the values in int32_t gives the initializer list a single element type. The pending
    // 535 set below must be ignored in these phases, since with no game the stand animation wins.
    for (int32_t phase : {int32_t{0}, int32_t{tLogic::PHASE_ASKED}, int32_t{tLogic::PHASE_PLAYING}}) {
        Seat().mSeatState = phase;
        Seat().mSeatAnimation = 535;
        EXPECT_EQ(Run(), tLogic::ANIM_STAND) << "phase " << phase;
        EXPECT_EQ(Seat().mSeatState, phase) << "no game leaves the phase alone";
    }

    mPoker.SetTableStart(true);
    // The assignment replaces the whole seat, so the phase and the pending 535 left by the loop do
    // not leak into the idle check. It replaces the table too, which is why that is set again.
    Seat() = cHumanStatusInfo::tPokerSeatStatus{};
    Seat().mTable = reinterpret_cast<cSceneObject*>(mTable);
    EXPECT_EQ(Run(), tLogic::ANIM_TABLE_IDLE);
    EXPECT_EQ(Seat().mReactionState, CHARACTER_REACTION) << "the unchosen table idle becomes the character's";
    EXPECT_EQ(Seat().mNextReaction, CHARACTER_REACTION);
    Seat().mWaiting = true;
    // 5 is neither the cleared value nor the character's 40, so a rewrite during the card pose
    // would show.
    Seat().mReactionState = 5;
    EXPECT_EQ(Run(), tLogic::ANIM_CARDS) << "cards held replace the table idle";
    EXPECT_EQ(Seat().mReactionState, 5) << "a chosen table idle stays while cards are held";
    EXPECT_TRUE(gSent.empty());
}

TEST_F(NPCPokerLogic, TheDefaultReactionIsTheSeatPlayersPickOverTheCharactersOwn) {
    ASSERT_NE(mNPC, nullptr);
    cPokerGame& game = mPoker.GetTableGame();
    game.SetSeatCount(3);
    game.SetGameState(cPokerGame::STATE_SEATING);
    cPokerPlayer* player = mPoker.GetPokerPlayer(1);
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->SetReaction(0, SEAT_REACTION));
    ASSERT_TRUE(game.SitDown(player, 1));
    // This ties the NPC to the player who holds reaction 77. Clearing just this link further down
    // is enough to lose the pick.
    game.SetSeatActor(1, mNPC);
    EXPECT_EQ(Run(), tLogic::ANIM_TABLE_IDLE);
    EXPECT_EQ(Seat().mReactionState, SEAT_REACTION);
    EXPECT_EQ(Seat().mNextReaction, SEAT_REACTION);
    game.SetSeatActor(1, nullptr);
    // The seat still holds 77 from the frame before. Ending at 40 shows that the reaction is
    // looked up again on a table idle frame, not kept once chosen.
    Run();
    EXPECT_EQ(Seat().mReactionState, CHARACTER_REACTION) << "unseated from the game: the character's";
    EXPECT_EQ(mCharacter->GetPokerReaction(39), 0) << "no type 39";
}

// Each case: the phase, the pending reaction, the main controller's state, whether its animation has
// ended, cards held and the table-action flag; the animation played, the phase after, the first flag
// and the table actions sent (kind, line).
TEST_F(NPCPokerLogic, AReactionIsPlayedThroughItsPhasesAndTheTableIdleComesBack) {
    ASSERT_NE(mNPC, nullptr);
    struct tCase {
        const char* mName;
        int32_t mPhase;
        int32_t mPending;
        int32_t mCurrent;
        bool mAtEnd;
        bool mCards;
        bool mTableAction;
        int32_t mAnimation;
        int32_t mPhaseAfter;
        int32_t mFirstFlag;
        std::vector<int32_t> mSent;  // the kinds, each at the reaction's line
    };
    // In the rows 536 is the table idle, 540 the card pose, 537 the card reaction and 547 the
    // flagged reaction. Traced for 535: in phase 1 it is requested until the controller is in 535,
    // which gives phase 2; there 536 is requested behind it, and phase 3 follows when 535 ends or
    // the controller has left it. The table-action flag matters just while the reaction is still
    // being asked for: the third row sets it and sends nothing.
    const tCase cases[] = {
        {"asked: the reaction plays", 1, 535, 536, false, false, false, 535, 1, 0, {}},
        {"asked with the table flag: the table hears of it", 1, 535, 536, false, false, true, 535, 1, 0, {1}},
        {"asked and already in it: playing", 1, 535, 535, false, false, true, 535, 2, 0, {}},
        {"the flagged reaction asks the first flag", 1, 547, 536, false, false, false, 547, 1, 1, {}},
        {"asked while in the card reaction: the card pose", 1, 535, 537, false, false, false, 540, 1, 0, {}},
        {"asked with cards in the card pose: kept", 1, 535, 540, false, true, false, 540, 1, 0, {}},
        {"playing: the table idle waits behind it", 2, 535, 535, false, false, false, 536, 2, 0, {}},
        {"played to its end", 2, 535, 535, true, false, false, 536, 3, 0, {}},
        {"back in locomotion", 2, 535, 450, false, false, false, 536, 3, 0, {}},
        {"back in the table idle", 2, 535, 536, false, false, false, 536, 3, 0, {}},
        {"the flagged reaction's end keeps the flag", 2, 547, 547, true, false, false, 536, 3, 1, {}},
        {"done with cards held: the card pose", 3, 535, 536, false, true, false, 540, 3, 0, {}},
    };
    for (const tCase& c : cases) {
        Seat() = cHumanStatusInfo::tPokerSeatStatus{};
        Seat().mTable = reinterpret_cast<cSceneObject*>(mTable);
        Seat().mSeatState = c.mPhase;
        Seat().mSeatAnimation = c.mPending;
        Seat().mWaiting = c.mCards;
        // 9 is a marker that no reaction source here supplies, so the last check can tell an
        // untouched value from a rechosen one.
        Seat().mReactionState = 9;
        PutInAnimState(mNPC, c.mCurrent);
        mLogic.mAtEnd = c.mAtEnd;
        mPoker.SetActionPending(c.mTableAction);
        gSent.clear();
        EXPECT_EQ(Run(), c.mAnimation) << c.mName;
        EXPECT_EQ(Seat().mSeatState, c.mPhaseAfter) << c.mName;
        EXPECT_EQ(mFirstFlag, c.mFirstFlag) << c.mName;
        // Fatal because the loop below indexes the expected kinds by the recorded count.
        ASSERT_EQ(gSent.size(), c.mSent.size()) << c.mName;
        for (size_t i = 0; i < gSent.size(); ++i) {
            EXPECT_EQ(gSent[i].mAction, c.mSent[i]) << c.mName;
            EXPECT_EQ(gSent[i].mLine, tLogic::LINE_REACTION_ACTION) << c.mName;
        }
        // The table idle is rechosen whenever the plain table idle is written.
        const bool idle = c.mAnimation == tLogic::ANIM_TABLE_IDLE;
        EXPECT_EQ(Seat().mReactionState, idle ? CHARACTER_REACTION : 9) << c.mName;
    }
}

TEST_F(NPCPokerLogic, TheChipEventCountsOnceAFrameAndTheTableActionEventGoesOutWhileTheFlagIsClear) {
    ASSERT_NE(mNPC, nullptr);
    mLogic.mEvents = {tLogic::EVENT_CHIP};
    // The clock reads 10, 11 and 12 while the event stays active, so the count rises per frame and
    // not per event start. The next reaction time is set afresh from the latest frame, 12 + 2.25 =
    // 14.25, and does not add up.
    for (int32_t frame = 0; frame < 3; ++frame) {
        mLogic.mNow = 10.0f + frame;
        Run();
    }
    EXPECT_EQ(mPoker.GetReactionCount(), 3) << "held over three frames";
    EXPECT_FLOAT_EQ(mPoker.GetNextReactionTime(), 12.0f + 2.25f);
    EXPECT_TRUE(gSent.empty());

    mLogic.mEvents = {tLogic::EVENT_TABLE_ACTION};
    mPoker.SetActionPending(true);
    Run();
    EXPECT_TRUE(gSent.empty()) << "the table-action flag holds it back";
    // The event is still in mEvents, so clearing the flag alone lets the broadcast out on the next
    // frame.
    mPoker.SetActionPending(false);
    Run();
    ASSERT_EQ(gSent.size(), 1u);
    EXPECT_EQ(gSent[0].mAction, 0);
    // Path and line are values the logic hands to the sender, so they are compared as literals.
    // The path has no extension and differs from the include path above.
    EXPECT_EQ(gSent[0].mFile, "source/common/ai/npc/assignments/npcaipokerlogic");
    EXPECT_EQ(gSent[0].mLine, 92);
    EXPECT_EQ(mPoker.GetReactionCount(), 3);
}

// The four button minigame logics over player 0 of a game scene, with a recording minigame in the
// minigame manager and the logics' broadcasts recorded: the KC counter game's phases, the boss
// minigame's two stages for the active player only, the KC crank's winding steps and crank hold, the
// boss utilities' scripted action, and the looter minigame's steps with its hand-back, whose wait the
// minigame lowers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/npcai/bossstates/bosslogic.h"
#include "source/common/ai/playerai/playeraibossminigamelogic.h"
#include "source/common/ai/playerai/playeraikccrankgamelogic.h"
#include "source/common/ai/playerai/playeraikcminigamelogic.h"
#include "source/common/ai/playerai/playerailooterminigamelogic.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/economy/economyvalues.h"
#include "source/common/flow/flow.h"
#include "source/common/flow/gamestatemanager.h"

namespace {

// A flat copy of one broadcast. The event is passed by reference and belongs to its sender, so
// whatever the tests read later is copied out here. Of the payload fields, those for the event's
// own type are filled; the others keep their defaults, which are -1 for the attach state and false
// for the drop flag.
struct tSent {
    int32_t mType;
    std::string mFile;
    int32_t mLine;
    cKCBroadcastEvent mKC;
    cBossMinigameBroadcastEvent mBoss;
    int32_t mAttachState = -1;
    bool mPrepDrop = false;
};
// Broadcasts in sending order, oldest first, so front and back tell which of two went out earlier.
// Record is a free function and has no fixture to write to, hence the global. The fixture empties
// it at both ends, and the table tests do so before each row.
std::vector<tSent> gSent;

void Record(const cGameActor&, cBroadcastEvent& event, const char* file, int32_t line) {
    // std::string must not be built from a null pointer, so a missing file name is kept as an
    // empty string.
    tSent sent{event.mBroadcastType, file != nullptr ? file : "", line, {}, {}, -1, false};
    if (event.mBroadcastType == cPlayerAttachToObjectDataBroadcastEvent::TYPE)
        sent.mAttachState = static_cast<cPlayerAttachToObjectDataBroadcastEvent&>(event).mState;
    if (event.mBroadcastType == cPrepForPlayerPropAttachmentBroadcastEvent::TYPE)
        sent.mPrepDrop = static_cast<cPrepForPlayerPropAttachmentBroadcastEvent&>(event).mFlag;
    if (event.mBroadcastType == cKCBroadcastEvent::TYPE) sent.mKC = static_cast<cKCBroadcastEvent&>(event);
    if (event.mBroadcastType == cBossMinigameBroadcastEvent::TYPE)
        sent.mBoss = static_cast<cBossMinigameBroadcastEvent&>(event);
    gSent.push_back(sent);
}

int32_t CountSent(int32_t type) {
    int32_t count = 0;
    for (const tSent& sent : gSent) count += sent.mType == type ? 1 : 0;
    return count;
}

// The minigame the boss battles will run, as the logics read it: its fields, and the count of reads.
class cRecordingMiniGame : public cButtonMiniGame {
public:
    float GetCountdown() const override {
        ++mReads;
        return cButtonMiniGame::GetCountdown();
    }
    // What the looter minigame's interface does once it is done with the player: the wait ends now.
    void HandBack(cGameActor& player, float now) { player.GetStatusInfo().mButtonMinigame.mLooterTime = now; }
    mutable int32_t mReads = 0;
};

// Puts a minigame whose fields the tests write directly into player 0's slot, in a world with two
// active players. The logics look the minigame up through the manager, so setting mGame between
// calls changes what the next Execute sees.
class MinigameLogics : public ::testing::Test {
protected:
    MinigameLogics() {
        mPlayer = mWorld.ActivePlayer(0);
        mOther = mWorld.ActivePlayer(1);
        Status().SetHealth(100.0f);
        PutInAnimState(mPlayer, 62);
        MiniGames().SetButtonMiniGame(0, &mGame);
        gSent.clear();
    }
    ~MinigameLogics() override {
        // mGame is declared after mWorld and so is destroyed before it, which means the manager
        // must drop its pointer first. Passing null brings the manager's own minigame back.
        MiniGames().SetButtonMiniGame(0, nullptr);
        gSent.clear();
    }
    cMiniGameManager& MiniGames() { return *mWorld.Scene().GetAIManager()->GetMiniGameManager(); }
    cHumanStatusInfo& Status() { return mPlayer->GetStatusInfo(); }
    // Makes a pending request of which the state alone matters here. In these logics such a
    // request turns the answer into GOAL_SCRIPT with this state.
    void Request(int32_t state) { Status().SetAnimRequest(state, nullptr, nullptr, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0); }

    gametest::cGameWorld mWorld;
    cPlayerActor* mPlayer = nullptr;
    cPlayerActor* mOther = nullptr;
    cRecordingMiniGame mGame;
};

// Each player has a minigame: the manager's own, which starts nothing, unless one is put in its place.
TEST_F(MinigameLogics, TheManagerKeepsOneMinigamePerPlayer) {
    EXPECT_EQ(MiniGames().GetButtonMiniGame(-1), nullptr);
    EXPECT_EQ(MiniGames().GetButtonMiniGame(4), nullptr);
    EXPECT_EQ(MiniGames().GetButtonMiniGame(0), &mGame);
    const cButtonMiniGame* own = MiniGames().GetButtonMiniGame(1);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, MiniGames().GetButtonMiniGame(2));
    EXPECT_FALSE(own->IsStarted() || own->IsSecondStage());
    EXPECT_EQ(own->GetCountdown(), 0.0f);
    MiniGames().SetButtonMiniGame(0, nullptr);
    EXPECT_NE(MiniGames().GetButtonMiniGame(0), &mGame);
    MiniGames().SetButtonMiniGame(0, &mGame);
}

// ---- The KC counter game ----

TEST_F(MinigameLogics, TheKCCounterGameTellsThePartnerThePhaseOnlyInPhasesThreeToFive) {
    cPlayerAIKCMinigameLogic logic(&mWorld.Scene(), 10);
    logic.SetSender(Record);
    Status().mButtonMinigame.mKCPartner = tActorHandle::Of(mOther);
    struct tCase {
        const char* mName;
        bool mPlaying;
        float mCountdown;
        int32_t mPhase;
        int32_t mRequest;  // 891 none
        bool mHit;
        float mHealth;
        bool mAnswer;
        int32_t mType;
        bool mEvent;
    };
    // The rows show the order of decisions. With the countdown at or below zero, phases 3 to 5
    // send the event and keep the frame; 0.5 left on the countdown turns phase 4 into the idle
    // pose with no event. A pending request then decides the goal: in phase 4 it comes along with
    // the event, in phase 0 it takes the place of the idle pose. Zero health in phase 1 leaves
    // nothing to do, so the answer is false.
    const tCase cases[] = {
        {"not playing", false, 0.0f, 4, 891, false, 100.0f, false, GOAL_NONE, false},
        {"phase 3 tells the partner", true, 0.0f, 3, 891, false, 100.0f, true, GOAL_NONE, true},
        {"phase 5 tells the partner", true, -1.0f, 5, 891, false, 100.0f, true, GOAL_NONE, true},
        {"a pending request becomes command 19", true, 0.0f, 4, 300, false, 100.0f, true, GOAL_SCRIPT, true},
        {"phase 2 is the idle pose", true, 0.0f, 2, 891, false, 100.0f, true, GOAL_BOSSMINIGAME, false},
        {"phase 6 is the idle pose", true, 0.0f, 6, 891, false, 100.0f, true, GOAL_BOSSMINIGAME, false},
        {"the countdown holds the phases back", true, 0.5f, 4, 891, false, 100.0f, true, GOAL_BOSSMINIGAME, false},
        {"the idle pose gives way to a pending request", true, 0.0f, 0, 300, false, 100.0f, true, GOAL_SCRIPT, false},
        {"no health, no idle pose", true, 0.0f, 1, 891, false, 0.0f, false, GOAL_NONE, false},
        {"a pending hit is cleared as the phase goes out", true, 0.0f, 4, 891, true, 100.0f, true, GOAL_NONE, true},
    };
    for (const tCase& c : cases) {
        gSent.clear();
        Status().mButtonMinigame.mKCGame = c.mPlaying;
        mGame.mCountdown = c.mCountdown;
        mGame.mPhase = c.mPhase;
        Status().ClearAnimRequest();
        // 891 stands for no request, so such a row leaves the status cleared and does not ask for
        // that state.
        if (c.mRequest != 891) Request(c.mRequest);
        Status().mPendingHit = c.mHit;
        Status().SetHealth(c.mHealth);
        tActorCommand command;
        ASSERT_EQ(logic.Execute(mPlayer, &command), c.mAnswer) << c.mName;
        EXPECT_EQ(command.mType, c.mType) << c.mName;
        if (c.mType == GOAL_BOSSMINIGAME) {
            EXPECT_EQ(command.mBossMinigame.mStage, 2) << c.mName;
        }
        if (c.mType == GOAL_SCRIPT) {
            EXPECT_EQ(command.mScripted.mState, c.mRequest) << c.mName;
        }
        // This has to be an ASSERT, because gSent.back() below is undefined on an empty list.
        ASSERT_EQ(CountSent(cKCBroadcastEvent::TYPE), c.mEvent ? 1 : 0) << c.mName;
        EXPECT_EQ(CountSent(BROADCAST_TYPE_ACTOR_CLEAR_PENDING_HIT), c.mHit ? 1 : 0) << c.mName;
        if (!c.mEvent) continue;
        const tSent& event = gSent.back();
        EXPECT_EQ(event.mFile, cPlayerAIKCMinigameLogic::SOURCE_FILE);
        // The line is an argument of the send and is checked as data: 131 for the phase event, 126
        // for the clearing of the hit that goes ahead of it.
        EXPECT_EQ(event.mLine, 131);
        EXPECT_EQ(event.mKC.mAction, 0) << "kind 0";
        EXPECT_EQ(event.mKC.mActor, mOther) << "the partner first";
        EXPECT_EQ(event.mKC.mSecondActor, mPlayer);
        EXPECT_EQ(event.mKC.mMiniGameState, c.mPhase);
        EXPECT_TRUE(event.mKC.mFlag);
        if (c.mHit) {
            EXPECT_EQ(gSent.front().mLine, 126) << "the clear goes out first";
        }
    }
}

// ---- The boss minigame ----

TEST_F(MinigameLogics, TheBossMinigameTellsTheBossOfEachStageForTheActivePlayerOnly) {
    cPlayerAIBossMinigameLogic logic(&mWorld.Scene(), 12);
    logic.SetSender(Record);
    cPlayerActor* boss = mOther;
    Status().mButtonMinigame.mBoss = tActorHandle::Of(boss);
    // The logic acts for the scene's local player alone, so the table run on player 0 and the
    // refusal for player 1 at the end both rest on this.
    ASSERT_EQ(mWorld.Scene().GetLocalUserPlayer(), 0);
    struct tCase {
        const char* mName;
        bool mPlaying;
        float mCountdown;
        int32_t mResult;
        bool mStarted, mSecond;
        int32_t mRequest;
        bool mAnswer;
        int32_t mType;
        int32_t mPose;
        int32_t mEventState;  // -1 none
        int32_t mLine;
    };
    // A stage needs a countdown at or below zero and a result that is not negative: 2 passes, -1
    // does not. When held back, the pose is 2 and nothing is sent. The started flag gives stage 3
    // and is looked at before the second stage, which gives 4. A pending request swaps the pose
    // for GOAL_SCRIPT, but the event still goes out, as the row with request 300 expects state 4.
    const tCase cases[] = {
        {"not playing", false, 0.0f, 0, true, false, 891, false, GOAL_NONE, 0, -1, 0},
        {"the first stage", true, 0.0f, 0, true, false, 891, true, GOAL_BOSSMINIGAME, 3, 3, 120},
        {"the first stage wins over the second", true, 0.0f, 2, true, true, 891, true, GOAL_BOSSMINIGAME, 3, 3, 120},
        {"the second stage", true, -0.5f, 0, false, true, 891, true, GOAL_BOSSMINIGAME, 4, 4, 157},
        {"a pending request replaces the pose", true, 0.0f, 0, false, true, 300, true, GOAL_SCRIPT, 0, 4, 157},
        {"a negative result holds both stages", true, 0.0f, -1, true, true, 891, true, GOAL_BOSSMINIGAME, 2, -1, 0},
        {"the countdown holds both stages", true, 1.0f, 0, true, true, 891, true, GOAL_BOSSMINIGAME, 2, -1, 0},
        {"neither stage started: idle", true, 0.0f, 0, false, false, 891, true, GOAL_BOSSMINIGAME, 2, -1, 0},
    };
    for (const tCase& c : cases) {
        gSent.clear();
        Status().mButtonMinigame.mBossGame = c.mPlaying;
        mGame.mCountdown = c.mCountdown;
        mGame.mResult = c.mResult;
        mGame.mStarted = c.mStarted;
        mGame.mSecondStage = c.mSecond;
        Status().ClearAnimRequest();
        if (c.mRequest != 891) Request(c.mRequest);
        tActorCommand command;
        ASSERT_EQ(logic.Execute(mPlayer, &command), c.mAnswer) << c.mName;
        EXPECT_EQ(command.mType, c.mType) << c.mName;
        if (c.mType == GOAL_BOSSMINIGAME) {
            EXPECT_EQ(command.mBossMinigame.mStage, c.mPose) << c.mName;
        }
        ASSERT_EQ(CountSent(cBossMinigameBroadcastEvent::TYPE), c.mEventState >= 0 ? 1 : 0) << c.mName;
        if (c.mEventState < 0) continue;
        const tSent& event = gSent.back();
        EXPECT_EQ(event.mLine, c.mLine) << c.mName;
        EXPECT_EQ(event.mBoss.mBoss, boss);
        EXPECT_EQ(event.mBoss.mPlayer, mPlayer);
        EXPECT_EQ(event.mBoss.mMiniGameState, c.mEventState);
        EXPECT_TRUE(event.mBoss.mFlag);
        EXPECT_EQ(event.mBoss.mGameRuleWiggles, 0);
        EXPECT_FLOAT_EQ(event.mBoss.mGameRuleTime, 0.0f);
        EXPECT_TRUE(event.mBoss.mSecondFlag);
    }
    // A pending hit is cleared as the stage goes out.
    gSent.clear();
    mGame.mResult = 0;
    mGame.mStarted = true;
    Status().mPendingHit = true;
    tActorCommand command;
    ASSERT_TRUE(logic.Execute(mPlayer, &command));
    ASSERT_EQ(gSent.size(), 2u);
    EXPECT_EQ(gSent[0].mType, BROADCAST_TYPE_ACTOR_CLEAR_PENDING_HIT);
    EXPECT_EQ(gSent[0].mLine, 114);
    // Player 1 is not the scene's active player: the minigame leaves it to the other logics.
    Status().mPendingHit = false;
    cHumanStatusInfo& other = mOther->GetStatusInfo();
    other.mButtonMinigame.mBossGame = true;
    // Player 1 gets the same running minigame and its own playing flag, so what is left to refuse
    // the frame is that it is not the active player.
    MiniGames().SetButtonMiniGame(1, &mGame);
    gSent.clear();
    tActorCommand otherCommand;
    EXPECT_FALSE(logic.Execute(mOther, &otherCommand));
    EXPECT_TRUE(gSent.empty());
    // The fixture's destructor clears slot 0 alone, so slot 1 must let go of mGame here, before
    // mGame is destroyed.
    MiniGames().SetButtonMiniGame(1, nullptr);
}

// ---- The KC crank game ----

class cTestCrank : public cPlayerAIKCCrankGameLogic {
public:
    using cPlayerAIKCCrankGameLogic::cPlayerAIKCCrankGameLogic;
    struct tAction {
        int32_t mState;
        COORD3 mPosition;
    };
    std::vector<tAction> mActions;
    int32_t mWinches = 0;
    bool mDone = false;
    bool mRoom = true;

protected:
    // The boss utilities' action arrives as the pending request the scripted goal plays.
    void RequestAction(cGameActor& actor, int32_t state, const COORD3& position) override {
        // The action is both logged and made pending. Execute builds its GOAL_SCRIPT from the
        // pending request afterwards, so a row that starts with 502 pending and asks for 473 ends
        // with 473 in the command.
        mActions.push_back({state, position});
        actor.GetStatusInfo().SetAnimRequest(state, nullptr, nullptr, 0, position.x, position.y, position.z, 0.0f, 0);
    }
    void PostWinchAudio(const cGameActor&) override { ++mWinches; }
    bool HasInventoryRoom(cGameActor&) override { return mRoom; }
    bool IsAnimStateDone(const cGameActor&, int32_t) const override { return mDone; }
};

// A running battle in slot 16 with the crank prop as its partner 2, and a player marked as at the
// crank: the conditions the crank logic needs before it does anything. The test that breaks them
// one by one starts from this setup.
class CrankGame : public MinigameLogics {
protected:
    CrankGame() {
        cEnvironmentManager& environment = *mWorld.Scene().GetAIManager()->GetEnvironmentManager();
        mCrank = testsupport::MakeNamedProp(environment, "KCCrank", COORD3(-1.0f, 12.3f, -29.5f));
        mBox = testsupport::MakeNamedProp(environment, "Box", COORD3(0.0f, 0.0f, 2.0f));
        mBattle.mState = cBattleInterface::STATE_RUNNING;
        mBattle.mPartners[2] = tPropHandle::Of(mCrank);
        Battles().mBattles[16] = &mBattle;
        mLogic.SetSender(Record);
        Status().mButtonMinigame.mAtCrank = true;
    }
    // mBattle goes away with this class while the manager in the base's mWorld lives on, so the
    // slot is emptied first.
    ~CrankGame() override { Battles().mBattles[16] = nullptr; }
    cBattleManager& Battles() { return *mWorld.Scene().GetAIManager()->GetBattleManager(); }
    void Hold(cDynamicProp* prop) {
        Status().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] =
            prop != nullptr ? tPropHandle::Of(prop) : tPropHandle{};
    }

    cBattleInterface mBattle{&mWorld.Scene()};
    cDynamicProp* mCrank = nullptr;
    cDynamicProp* mBox = nullptr;
    cTestCrank mLogic{&mWorld.Scene(), 11};
};

TEST_F(CrankGame, ThePlayerAtTheCrankWalksUpAndWindsItThroughScriptedActions) {
    struct tCase {
        const char* mName;
        int32_t mState;
        bool mDone;
        int32_t mAction;  // -1 none
        bool mWinch;
        bool mKCEvent;
    };
    // The first three rows are the steps in turn: from 62 the walk in 502 is requested, while 502
    // is still playing nothing is added, and once it is done the winding in 473 follows. In 473
    // the done flag makes no difference.
    const tCase cases[] = {
        {"elsewhere: the walk to the crank, with the winch sound", 62, false, 502, true, false},
        {"walking up: nothing new", 502, false, -1, false, false},
        {"at the crank: the winding, and the counter game hears", 502, true, 473, false, true},
        {"winding: nothing new", 473, false, -1, false, false},
        {"winding ended: nothing new, done or not", 473, true, -1, false, false},
    };
    for (const tCase& c : cases) {
        gSent.clear();
        mLogic.mActions.clear();
        mLogic.mWinches = 0;
        mLogic.mDone = c.mDone;
        PutInAnimState(mPlayer, c.mState);
        Hold(c.mState == 473 ? mCrank : nullptr);
        Status().ClearAnimRequest();
        // A request is put in place for each row, because the rows without a new action still
        // expect GOAL_SCRIPT, and its state then has to be the one already requested.
        Request(c.mState == 473 ? 473 : 502);
        tActorCommand command;
        ASSERT_TRUE(mLogic.Execute(mPlayer, &command)) << c.mName;
        EXPECT_EQ(command.mType, GOAL_SCRIPT) << c.mName;
        EXPECT_EQ(command.mScripted.mState, c.mAction >= 0 ? c.mAction : Status().mAnimRequest.mState) << c.mName;
        ASSERT_EQ(mLogic.mActions.size(), c.mAction >= 0 ? 1u : 0u) << c.mName;
        EXPECT_EQ(mLogic.mWinches, c.mWinch ? 1 : 0) << c.mName;
        ASSERT_EQ(CountSent(cKCBroadcastEvent::TYPE), c.mKCEvent ? 1 : 0) << c.mName;
        if (c.mAction == 502) {
            // The crank stands at x = -1.0. The walk ends 0.3 to the lower side, at -1.3, and the
            // winding is done from -1.0 + 0.175 = -0.825. In both the z is the crank's own.
            EXPECT_FLOAT_EQ(mLogic.mActions[0].mPosition.x, -1.3f);
            EXPECT_FLOAT_EQ(mLogic.mActions[0].mPosition.y, 12.3f);
            EXPECT_FLOAT_EQ(mLogic.mActions[0].mPosition.z, -29.5f);
        }
        if (c.mAction == 473) {
            EXPECT_FLOAT_EQ(mLogic.mActions[0].mPosition.x, -0.825f);
            EXPECT_FLOAT_EQ(mLogic.mActions[0].mPosition.z, -29.5f);
        }
        if (c.mKCEvent) {
            const tSent& event = gSent.front();
            EXPECT_EQ(event.mLine, 92);
            // This event is of kind 1 and is read through the timed fields, unlike the phase event
            // of kind 0, which names the partner first. Its time left is -1.
            EXPECT_EQ(event.mKC.mAction, 1);
            EXPECT_EQ(event.mKC.mTimedActor, mPlayer);
            EXPECT_EQ(event.mKC.mTimedMiniGameState, 2);
            EXPECT_FLOAT_EQ(event.mKC.mTimeLeft, -1.0f);
        }
    }
}

TEST_F(CrankGame, TheCrankGameNeedsItsBattleItsCrankAndTheCrankByte) {
    tActorCommand command;
    // Each condition is broken by itself and restored before the next, so a refusal has one
    // possible cause.
    Status().mButtonMinigame.mAtCrank = false;
    EXPECT_FALSE(mLogic.Execute(mPlayer, &command)) << "not at the crank";
    Status().mButtonMinigame.mAtCrank = true;
    Battles().mBattles[16] = nullptr;
    // The same running battle in a neighbouring slot: the logic goes by slot 16 and does not
    // search for whichever battle has a crank.
    Battles().mBattles[15] = &mBattle;
    EXPECT_FALSE(mLogic.Execute(mPlayer, &command)) << "a battle of another kind";
    Battles().mBattles[15] = nullptr;
    Battles().mBattles[16] = &mBattle;
    mBattle.mState = 0;
    EXPECT_FALSE(mLogic.Execute(mPlayer, &command)) << "the battle is not running";
    mBattle.mState = cBattleInterface::STATE_RUNNING;
    mBattle.mPartners[2].Clear();
    EXPECT_FALSE(mLogic.Execute(mPlayer, &command)) << "no crank";
    EXPECT_TRUE(mLogic.mActions.empty());
    EXPECT_TRUE(gSent.empty());
    EXPECT_EQ(command.mType, GOAL_NONE);
}

// The crank is taken into the hands for the winding and let go of after it; something else in the
// hands is got ready to go first, dropped when it cannot be stowed.
TEST_F(CrankGame, TheCrankIsTakenForTheWindingAndLetGoOfAfter) {
    struct tCase {
        const char* mName;
        int32_t mState;
        int32_t mHeld;  // 0 nothing, 1 the crank, 2 the box
        bool mRoom;
        bool mPrep;
        int32_t mAttach;  // -1 none, else the attach state
        int32_t mLine;
    };
    // Attach state 0 takes the crank and 4 lets go of it. What counts is the pair of state and
    // hand: 473 wants the crank held, 502 wants it not held, and a match sends nothing. A box in
    // the hand sends the prep in either state, and in 473 the crank is taken in the same call as
    // well.
    const tCase cases[] = {
        {"winding without the crank: take it", 473, 0, true, false, 0, 143},
        {"winding with it: nothing", 473, 1, true, false, -1, 0},
        {"walking up with it: let go", 502, 1, true, false, 4, 150},
        {"walking up without it: nothing", 502, 0, true, false, -1, 0},
        {"a box is got ready to go first", 502, 2, true, true, -1, 0},
        {"a box while winding: got ready, and the crank taken", 473, 2, false, true, 0, 143},
    };
    for (const tCase& c : cases) {
        gSent.clear();
        PutInAnimState(mPlayer, c.mState);
        Hold(c.mHeld == 1 ? mCrank : c.mHeld == 2 ? mBox : nullptr);
        mLogic.mRoom = c.mRoom;
        tActorCommand command;
        mLogic.Execute(mPlayer, &command);
        std::vector<const tSent*> prep, attach;
        for (const tSent& sent : gSent) {
            if (sent.mType == cPrepForPlayerPropAttachmentBroadcastEvent::TYPE) prep.push_back(&sent);
            if (sent.mType == cPlayerAttachToObjectDataBroadcastEvent::TYPE) attach.push_back(&sent);
        }
        EXPECT_EQ(prep.size(), c.mPrep ? 1u : 0u) << c.mName;
        if (c.mPrep) {
            EXPECT_EQ(prep[0]->mLine, 134) << c.mName;
            // The box is no pick-up candidate: it cannot be stowed, room or not.
            EXPECT_TRUE(prep[0]->mPrepDrop) << c.mName;
        }
        ASSERT_EQ(attach.size(), c.mAttach >= 0 ? 1u : 0u) << c.mName;
        if (c.mAttach < 0) continue;
        EXPECT_EQ(attach[0]->mLine, c.mLine) << c.mName;
        EXPECT_EQ(attach[0]->mAttachState, c.mAttach) << c.mName;
    }
}

// The boss utilities' scripted action goes out as "ActorScriptInfo" with the flag 0x200, and not
// again while the actor already plays that state with a request pending.
std::vector<cActorScriptInfoBroadcastEvent> gScriptInfos;
void ObserveScriptInfo(cScene*, const cBroadcastEvent& event) {
    if (event.mBroadcastType == cActorScriptInfoBroadcastEvent::TYPE)
        gScriptInfos.push_back(static_cast<const cActorScriptInfoBroadcastEvent&>(event));
}

TEST_F(MinigameLogics, TheBossUtilitiesRequestAScriptedActionOnce) {
    gScriptInfos.clear();
    mWorld.Broadcasts().SetSendObserver(ObserveScriptInfo);
    EXPECT_EQ(BossUtilRequestAction(nullptr, 502, COORD3(1.0f, 2.0f, 3.0f), 1.6f, 0.0f, 6), 0);
    EXPECT_EQ(BossUtilRequestAction(mPlayer, 502, COORD3(1.0f, 2.0f, 3.0f), 1.6f, 0.5f, 6), 1);
    ASSERT_EQ(gScriptInfos.size(), 1u);
    const cActorScriptInfoBroadcastEvent& sent = gScriptInfos[0];
    EXPECT_EQ(sent.mActor, mPlayer);
    EXPECT_EQ(sent.mAnimState, 502);
    EXPECT_FLOAT_EQ(sent.mPosition.z, 3.0f);
    EXPECT_FLOAT_EQ(sent.mHeading, 1.6f) << "the speed in the record's heading field";
    EXPECT_FLOAT_EQ(sent.mAnimFrame, 0.5f) << "the value in its frame field";
    // The flags given are kept and 0x200 is added to them: 0x6 | 0x200 = 0x206.
    EXPECT_EQ(sent.mFlags, 6 | 0x200);
    // Already playing it with a scripted request: nothing is sent.
    PutInAnimState(mPlayer, 502);
    // Playing the state is not enough for a repeat to be held back. The pending request is the
    // other half, and the two calls that go out below each break one half.
    Request(502);
    EXPECT_EQ(BossUtilRequestAction(mPlayer, 502, COORD3(1.0f, 2.0f, 3.0f), 1.6f, 0.0f, 6), 0);
    EXPECT_EQ(gScriptInfos.size(), 1u);
    // Another state, or the same one with no request pending, goes out.
    EXPECT_EQ(BossUtilRequestAction(mPlayer, 473, COORD3(1.0f, 2.0f, 3.0f), 1.6f, 0.0f, 6), 1);
    Status().ClearAnimRequest();
    EXPECT_EQ(BossUtilRequestAction(mPlayer, 502, COORD3(1.0f, 2.0f, 3.0f), 1.6f, 0.0f, 6), 1);
    // One from the start, one for 473 and one for 502 after its request was cleared; the held-back
    // call added none.
    EXPECT_EQ(gScriptInfos.size(), 3u);
    mWorld.Broadcasts().SetSendObserver(nullptr);
}

// ---- The looter minigame ----

class cTestLooter : public cPlayerAILooterMinigameLogic {
public:
    using cPlayerAILooterMinigameLogic::cPlayerAILooterMinigameLogic;
    std::vector<int32_t> mNotices;
    float mNow = 10.0f;

protected:
    void NotifyLooter(cGameActor&, int32_t value) override { mNotices.push_back(value); }
    float Now(const cGameActor&) const override { return mNow; }
};

class LooterMinigame : public MinigameLogics {
protected:
    LooterMinigame() {
        // The economy values are shared by the whole process. They are made here only when there
        // are none yet, and mMadeEconomy makes the destructor destroy just what this fixture
        // created.
        if (GetEconomyValues() == nullptr) {
            cEconomyValues::Create();
            mMadeEconomy = true;
        }
        GetEconomyValues()->SetLooterMinigameValue(0.0f);
        mLogic.SetSender(Record);
    }
    ~LooterMinigame() override {
        if (mMadeEconomy) cEconomyValues::Destroy();
    }
    bool mMadeEconomy = false;
    cTestLooter mLogic{&mWorld.Scene(), 18};
};

TEST_F(LooterMinigame, EachStepTakesTheFrameByTheLooterStateAndTheMinigame) {
    struct tCase {
        const char* mName;
        int32_t mState;
        float mCountdown;
        bool mStarted, mSecond;
        int32_t mAnimState;
        bool mAnswer;
        int32_t mType;
        int32_t mNewState;
        int32_t mNotice;  // -1 none
    };
    // mDropMode holds the looter state and is looked at first: in 0 the running stages are
    // ignored, and in 2 they no longer hand the player back. In 1 the countdown comes next, so 2.0
    // holds the player with both stages on; at 0 the started flag ends it with notice 1, the
    // second stage with notice 0. State 3 moves to 4 when the animation is 507.
    const tCase cases[] = {
        {"no minigame", 0, 0.0f, true, true, 62, false, GOAL_NONE, 0, -1},
        {"won: handed back", 1, 0.0f, true, false, 62, true, GOAL_IDLE, 0, 1},
        {"the second stage hands back", 1, 0.0f, false, true, 62, true, GOAL_IDLE, 0, 0},
        {"waiting to start: held", 1, 2.0f, true, true, 62, true, GOAL_LOOTER_STUN, 1, -1},
        {"playing with no stage: nothing", 1, 0.0f, false, false, 62, false, GOAL_NONE, 1, -1},
        {"lost: held", 2, 0.0f, false, false, 62, true, GOAL_LOOTER_STUN, 2, -1},
        {"lost in 507: finishing", 3, 0.0f, false, false, 507, true, GOAL_LOOTER_STUN, 4, 0},
        {"lost with the stages running: still lost", 2, 0.0f, true, true, 62, true, GOAL_LOOTER_STUN, 2, -1},
    };
    for (const tCase& c : cases) {
        gSent.clear();
        mLogic.mNotices.clear();
        Status().mDropMode = c.mState;
        mGame.mCountdown = c.mCountdown;
        mGame.mStarted = c.mStarted;
        mGame.mSecondStage = c.mSecond;
        PutInAnimState(mPlayer, c.mAnimState);
        tActorCommand command;
        ASSERT_EQ(mLogic.Execute(mPlayer, &command), c.mAnswer) << c.mName;
        EXPECT_EQ(command.mType, c.mType) << c.mName;
        EXPECT_EQ(Status().mDropMode, c.mNewState) << c.mName;
        EXPECT_EQ(mLogic.mNotices, c.mNotice >= 0 ? std::vector<int32_t>{c.mNotice} : std::vector<int32_t>{})
            << c.mName;
    }
    // A pending request always wins.
    Status().mDropMode = 2;
    Request(300);
    tActorCommand command;
    ASSERT_TRUE(mLogic.Execute(mPlayer, &command));
    EXPECT_EQ(command.mType, GOAL_SCRIPT);
    EXPECT_EQ(Status().mDropMode, 2);
}

// A loss in 507 finishes the minigame under the loading screen, which the game state manager's world
// is asked for, and holds the player while the looter time lies ahead; the minigame lowers the time
// once it is done with the player, and the player is handed back with its pending hit cleared.
TEST_F(LooterMinigame, TheFinishedMinigameHoldsThePlayerUntilTheMinigameLowersTheWait) {
    // Static, because the loading callback is a lambda without captures and can still reach a
    // static local. It is set to 0 again on the next line, since it keeps its value when the test
    // is repeated in one process.
    static int32_t loadingAsked = 0;
    loadingAsked = 0;
    GamestateMan states;
    tGamestateWorld world;
    world.mActivateLoading = [](void*, uint32_t kind, bool second) {
        EXPECT_EQ(kind, 0u);
        EXPECT_FALSE(second);
        ++loadingAsked;
    };
    states.SetWorld(world);
    // The flow is a global instance through which the state manager is reached. The local one must
    // be taken out at the end, before it goes out of scope, or the global would point at a dead
    // object.
    cFlow* const before = cFlow::Instance();
    cFlow flow;
    flow.SetGameStateManager(&states);
    cFlow::SetInstance(&flow);

    Status().mDropMode = cPlayerAILooterMinigameLogic::LOOTER_LOST;
    PutInAnimState(mPlayer, cPlayerAILooterMinigameLogic::STATE_LOST);
    // One frame with a fresh command, expected to be taken. The last call of the test does not use
    // it, as there the logic has to decline.
    auto frame = [&]() {
        tActorCommand command;
        EXPECT_TRUE(mLogic.Execute(mPlayer, &command));
        return command.mType;
    };
    // The wait takes two frames to set up: the loss in STATE_LOST moves to finishing, and the next
    // frame, now in 62, asks for the loading screen and starts waiting.
    EXPECT_EQ(frame(), GOAL_LOOTER_STUN);
    EXPECT_EQ(Status().mDropMode, cPlayerAILooterMinigameLogic::LOOTER_FINISHING);
    EXPECT_EQ(loadingAsked, 0);
    PutInAnimState(mPlayer, 62);
    EXPECT_EQ(frame(), GOAL_LOOTER_STUN);
    EXPECT_EQ(Status().mDropMode, cPlayerAILooterMinigameLogic::LOOTER_WAITING);
    EXPECT_EQ(loadingAsked, 1);
    EXPECT_FLOAT_EQ(GetEconomyValues()->GetLooterMinigameValue(), 1.0f);
    // A time no clock value here comes near, so the wait has no end of its own; the 1e6 in the
    // loop below is still far short of it.
    EXPECT_FLOAT_EQ(Status().mButtonMinigame.mLooterTime, 1e20f);
    // Held frame after frame, however late, until the minigame lowers the time.
    for (float now : {11.0f, 100.0f, 1e6f}) {
        mLogic.mNow = now;
        EXPECT_EQ(frame(), GOAL_LOOTER_STUN) << now;
    }
    EXPECT_EQ(loadingAsked, 1) << "the loading screen is asked for once";
    gSent.clear();
    // The clock still reads 1e6, one short of the new time, so the player is held once more. When
    // the two are equal the wait is over, so reaching the time is enough. A float holds 1000001
    // exactly, so the step of 1 is not lost.
    mGame.HandBack(*mPlayer, 1e6f + 1.0f);
    EXPECT_EQ(frame(), GOAL_LOOTER_STUN) << "before the lowered time";
    mLogic.mNow = 1e6f + 1.0f;
    EXPECT_EQ(frame(), GOAL_IDLE);
    EXPECT_EQ(Status().mDropMode, cPlayerAILooterMinigameLogic::LOOTER_NONE);
    ASSERT_EQ(gSent.size(), 1u);
    EXPECT_EQ(gSent[0].mType, BROADCAST_TYPE_ACTOR_CLEAR_PENDING_HIT);
    EXPECT_EQ(gSent[0].mLine, 262);
    tActorCommand after;
    EXPECT_FALSE(mLogic.Execute(mPlayer, &after)) << "handed back: the other logics drive the player";
    cFlow::SetInstance(before);
}

}  // namespace

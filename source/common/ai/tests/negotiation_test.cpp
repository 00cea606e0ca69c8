// The negotiations between the two machines of a session: who wins when both ask at once, what a
// higher pending operation refuses, when a resume commits, and what a player leaving clears.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "source/common/ai/tests/handlertestworld.h"
#include "source/common/flow/gamestatemanager.h"
#include "source/common/online/testing/onlinetesthook.h"

namespace {

using namespace handlertest;

// Records the front end's and the session's side of the negotiations.
class cNegotiationServices : public cRecordingHandlerServices {
public:
    // On 20 a tutorial request is let through; a test that wants the refusal by screen sets
    // another value, such as 3.
    int32_t mScreen = 20;
    std::vector<std::string> mMovies;
    // These three drive the choice of what a new cinematic has to clear away first;
    // APlayedCinematicMakesWayForItselfThenQueuesItsStart runs through their combinations.
    bool mLoaded = false, mSceneExclusive = false, mExclusivePlaying = false;
    bool IsCinematicLoaded() override { return mLoaded; }
    bool SceneReportsExclusiveCinematic() override { return mSceneExclusive; }
    bool IsExclusiveCinematicPlaying() override { return mExclusivePlaying; }
    void RequestCinematicSkip() override { Call("RequestCinematicSkip"); }
    void SkipCinematic() override { Call("SkipCinematic"); }
    // Every name but one counts as known, so when a name such as "a/b.bik" plays nothing, it was
    // refused for its form and not for being missing from the list of movies.
    bool IsKnownMovie(const char* name) override { return std::string(name) != "unknown.bik"; }
    // Only the path is kept, in order of arrival, so a test can compare the whole vector and
    // notice an extra movie as well as a missing one.
    void QueueMovie(const char* path, bool, float) override { mMovies.push_back(path); }
    // -1 is no vehicle state, so by default a player's animation never holds up a level switch.
    int32_t mAnimState = -1;
    bool mVolumeFree = false;
    std::vector<eNegotiationNotice> mNotices;
    std::vector<int32_t> mAVEvents;
    std::vector<int32_t> mSeen;
    int32_t GetFrontEndScreen() override { return mScreen; }
    void ShowWaitingNotice() override { Call("ShowWaitingNotice"); }
    void CloseWaitingNotice() override { Call("CloseWaitingNotice"); }
    void CloseOpenDialog() override { Call("CloseOpenDialog"); }
    void PostNotice(eNegotiationNotice notice) override { mNotices.push_back(notice); }
    void HideRemoteReadyNotice() override { Call("HideRemoteReadyNotice"); }
    // The check is only noted and nothing is re-examined here, so a negotiation moves on in these
    // tests through the events that are sent and pumped.
    void CheckNegotiation(int32_t) override { Call("CheckNegotiation"); }
    void DispatchAVEvent(int32_t id, const int32_t*, int32_t) override { mAVEvents.push_back(id); }
    void MarkTutorialSeen(int32_t type) override { mSeen.push_back(type); }
    void UpdateTutorials() override { ++mTutorialUpdates; }
    int32_t mTutorialUpdates = 0;
    int32_t GetAnimState(cGameActor*) override { return mAnimState; }
    bool VolumeDemandsFreePlayers(const cTriggerVolumeProp*) override { return mVolumeFree; }
    void ClearVolumeUseFlag(cTriggerVolumeProp*) override { Call("ClearVolumeUseFlag"); }
};

class Negotiation : public cHandlerWorld {
protected:
    // Each fake gets its game-state manager, environment and local user before the AI is given the
    // pointer, so no handler can meet a half-filled one. The loop indexes two-element arrays,
    // which ties HOST and CLIENT to 0 and 1, the same numbers as their players.
    void SetUp() override {
        cHandlerWorld::SetUp();
        for (int32_t machine : {HOST, CLIENT}) {
            Fresh(machine);
            mNegotiation[machine].mEnvironment = &Environment(machine);
            mNegotiation[machine].mLocalUser = cTwoSceneSession::UserOf(machine);
            mAI[machine]->SetHandlerServices(&mNegotiation[machine]);
        }
    }
    // The AI managers hold raw pointers to fakes that belong to this fixture. They are taken back
    // before the base class tears the world down, so nothing that runs during that teardown calls
    // into the fakes.
    void TearDown() override {
        for (int32_t machine : {HOST, CLIENT}) mAI[machine]->SetHandlerServices(nullptr);
        cHandlerWorld::TearDown();
    }
    // The machine's own player asks, as its game code would.
    void Ask(int32_t machine, int32_t opType, int32_t action = 0) {
        // Send lets the asking machine handle its own event at once, while the other machine hears
        // of it at the next Pump. Two calls without a Pump between them therefore stand for two
        // players asking at the same moment.
        cNegotiateOperationBroadcastEvent event;
        event.mOpType = opType;
        event.mAction = action;
        event.mPlayerId = cTwoSceneSession::UserOf(machine);
        mSession.Send(machine, event);
    }
    // A tutorial request carries a record, so it is built with SetKind2 and not through Ask. The
    // later steps of the same operation, commit (1) and done (6), use SetKind2 too but pass no
    // record.
    void AskTutorial(int32_t machine, int32_t type) {
        cNegotiateOperationBroadcastEvent event;
        tTutorialInfo tutorial;
        tutorial.mTutorialType = type;
        tutorial.mStringId = 7;
        event.SetKind2(cTwoSceneSession::UserOf(machine), 0, &tutorial);
        mSession.Send(machine, event);
    }
    // A new game-state manager of the session of two (fully connected while the session is).
    void Fresh(int32_t machine) {
        // Replacing the manager destroys the old one, so the raw pointer in the fake has to be
        // renewed in the same call. The negotiation state, the recorded calls and the movies stay
        // as they were; a test that needs those empty clears them itself.
        mGameStates[machine] = std::make_unique<GamestateMan>();
        mGameStates[machine]->SetSessionPlayerCount(2);
        mNegotiation[machine].mGameState = mGameStates[machine].get();
    }
    GamestateMan& GameState(int32_t machine) { return *mGameStates[machine]; }
    // Gives all the marks of a player as one word, for checks that nothing at all is left;
    // TestPlayerFlag looks at a single mark.
    uint32_t Flags(int32_t machine, int32_t player) { return GameState(machine).GetPlayerFlags(player); }
    // This state lives in the fake and not in the game-state manager, so neither Fresh nor
    // ClearPlayerFlags resets it. Assigning tNegotiationState() does, and brings mSaver and the
    // pending tutorial's player back to -1.
    tNegotiationState& State(int32_t machine) { return mNegotiation[machine].mNegotiation; }

    // Declared before the fakes and so destroyed after them, which keeps the raw mGameState
    // pointers valid for as long as the fakes exist.
    std::unique_ptr<GamestateMan> mGameStates[2];
    cNegotiationServices mNegotiation[2];
};

// A single save request makes its sender the saver, as player 1 becomes in the leaving test. With
// two requests crossing, the client therefore has to give up its own claim for player 0, whichever
// request was sent first.
TEST_F(Negotiation, TwoPlayersSavingAtOnceEndWithPlayerZeroAsTheSaverOnBothMachines) {
    // Both ask before either hears the other, in both orders of arrival.
    for (bool clientFirst : {false, true}) {
        // Without this reset the second round would start with player 0 already the saver and
        // could not show that the order of arrival makes no difference.
        for (int32_t machine : {HOST, CLIENT}) State(machine) = tNegotiationState();
        if (clientFirst) {
            Ask(CLIENT, 4);
            Ask(HOST, 4);
        } else {
            Ask(HOST, 4);
            Ask(CLIENT, 4);
        }
        mSession.Pump();
        for (int32_t machine : {HOST, CLIENT}) {
            EXPECT_EQ(State(machine).mSaver, 0) << "machine " << machine << (clientFirst ? ", client first" : "");
            // Losing the saver's role does not withdraw the request: the client still has its own
            // player marked as saving.
            EXPECT_TRUE(State(machine).mSaving[machine]);
        }
        EXPECT_TRUE(GameState(HOST).TestPlayerFlag(0, 64));
        EXPECT_TRUE(GameState(CLIENT).TestPlayerFlag(1, 64));
    }
}

TEST_F(Negotiation, HigherPendingOperationsRefuseLowerOnes) {
    // The client's case file (32) is pending on the host: a tutorial (1) asked there is refused.
    Ask(CLIENT, 3);
    // The mark for the case file reaches the host only here. Asking for the tutorial before this
    // Pump would meet no higher operation.
    mSession.Pump();
    ASSERT_TRUE(GameState(HOST).TestPlayerFlag(1, 32));
    AskTutorial(HOST, 5);
    mSession.Pump();
    // The refusal leaves no trace: no mark 1 for the asking player and no pending record on either
    // machine.
    EXPECT_FALSE(GameState(HOST).TestPlayerFlag(0, 1));
    EXPECT_EQ(State(HOST).mPendingTutorial.mPlayer, -1);
    EXPECT_EQ(State(CLIENT).mPendingTutorial.mPlayer, -1);

    // Off the tutorial screen a tutorial is refused too; on it, it becomes the pending one.
    GameState(HOST).ClearPlayerFlags();
    // With the marks gone on both machines the case file no longer refuses anything, so the next
    // refusal can only come from the screen.
    GameState(CLIENT).ClearPlayerFlags();
    mNegotiation[HOST].mScreen = 3;
    AskTutorial(HOST, 5);
    mSession.Pump();
    EXPECT_EQ(State(HOST).mPendingTutorial.mPlayer, -1);
    mNegotiation[HOST].mScreen = 20;
    AskTutorial(HOST, 5);
    mSession.Pump();
    // The pending record names who asked (player 0) and what for (type 5), and the mark goes up
    // with it. A commit later relies on this record, since it brings none of its own.
    EXPECT_EQ(State(HOST).mPendingTutorial.mPlayer, 0);
    EXPECT_EQ(State(HOST).mPendingTutorial.mType, 5);
    EXPECT_TRUE(GameState(HOST).TestPlayerFlag(0, 1));
}

TEST_F(Negotiation, ACommittedTutorialShowsWithItsAVEventAndTwoTypesAreNeverMarkedSeen) {
    struct tCase {
        int32_t mType;
        bool mSeen;
    };
    // Type 5 stands for the ordinary case. Types 12 and 21 are shown and raise their event in the
    // same way but must not reach MarkTutorialSeen.
    for (const tCase& c : {tCase{5, true}, tCase{12, false}, tCase{21, false}}) {
        for (int32_t machine : {HOST, CLIENT}) {
            // Also drops mTutorialShown from the case before, which would otherwise refuse the
            // next request.
            State(machine) = tNegotiationState();
            GameState(machine).ClearPlayerFlags();
        }
        // The recordings belong to the fake and outlast the state reset, so they are emptied for
        // each case to make the exact comparisons below hold.
        mNegotiation[HOST].mSeen.clear();
        mNegotiation[HOST].mAVEvents.clear();
        AskTutorial(HOST, c.mType);
        mSession.Pump();
        cNegotiateOperationBroadcastEvent commit;
        // Action 1 commits and carries no tutorial. The type that ends up in mShownTutorial has to
        // come from the pending record, which the commit then empties back to player -1.
        commit.SetKind2(0, 1, nullptr);
        mSession.Send(HOST, commit);
        mSession.Pump();
        EXPECT_TRUE(State(HOST).mTutorialShown);
        EXPECT_EQ(State(HOST).mShownTutorial.mType, c.mType);
        EXPECT_EQ(State(HOST).mPendingTutorial.mPlayer, -1);
        // Comparing the whole vector demands exactly one event, so a second 123 or a stray other
        // event fails too.
        EXPECT_EQ(mNegotiation[HOST].mAVEvents, std::vector<int32_t>{123});
        EXPECT_EQ(mNegotiation[HOST].mSeen.size(), c.mSeen ? 1u : 0u) << c.mType;
    }
}

// A closed page lets the next one open: the page's done step clears the shown flag, which would
// otherwise refuse every later request; a refusal lets the tutorial manager know.
TEST_F(Negotiation, AClosedTutorialPageLetsTheNextOneOpen) {
    mNegotiation[HOST].mScreen = 20;
    AskTutorial(HOST, 5);
    mSession.Pump();
    cNegotiateOperationBroadcastEvent commit;
    commit.SetKind2(0, 1, nullptr);
    mSession.Send(HOST, commit);
    mSession.Pump();
    ASSERT_TRUE(State(HOST).mTutorialShown);
    // The commit has already emptied the pending record, so it is the page on show that refuses
    // type 6. The record staying at -1 is the sign of the refusal.
    AskTutorial(HOST, 6);
    mSession.Pump();
    EXPECT_EQ(State(HOST).mPendingTutorial.mPlayer, -1) << "refused while a page shows";
    cNegotiateOperationBroadcastEvent done;
    // Action 6 is the done step of the page. It takes down mTutorialShown and opens nothing by
    // itself; the next page needs a new request.
    done.SetKind2(0, 6, nullptr);
    mSession.Send(HOST, done);
    mSession.Pump();
    EXPECT_FALSE(State(HOST).mTutorialShown);
    // The host's player marks are emptied as well, so none of them can stand in the way of the
    // last request.
    GameState(HOST).ClearPlayerFlags();
    AskTutorial(HOST, 6);
    mSession.Pump();
    EXPECT_EQ(State(HOST).mPendingTutorial.mType, 6);
    // Requests for 5 and 6 and the refusal in between make three updates. It is a lower bound
    // because other steps may update the tutorials as well.
    EXPECT_GE(mNegotiation[HOST].mTutorialUpdates, 3) << "two requests and the refusal";
}

TEST_F(Negotiation, ALevelSwitchThroughAFreePlayersVolumeIsRefusedWhileAPlayerGetsIntoAVehicle) {
    struct tCase {
        int32_t mAnimState;
        bool mVolumeFree;
        bool mCommitted;
    };
    // Both conditions are needed for a refusal: state 667 or 866, and a volume that demands free
    // players. With 667 and an ordinary volume, or -1 and a demanding one, the switch commits.
    for (const tCase& c : {tCase{667, true, false}, tCase{866, true, false}, tCase{667, false, true},
                           tCase{-1, true, true}}) {
        for (int32_t machine : {HOST, CLIENT}) {
            // A new manager gives each case an empty command queue, without which the count of 2
            // would add up over the cases. The calls are cleared below for the same reason.
            Fresh(machine);
            mNegotiation[machine].mAnimState = c.mAnimState;
            mNegotiation[machine].mVolumeFree = c.mVolumeFree;
            mNegotiation[machine].mCalls.clear();
        }
        // Each request is pumped before the other machine asks, so the second one always meets a
        // request that is already known.
        for (int32_t machine : {CLIENT, HOST}) {
            tLevelSwitchInfo record;
            record.mLevel = 12;
            record.mSpawnPoint = "Gate";
            // Every machine names the volume of its own scene, since the pointer means something
            // only there.
            record.mTriggerVolume = &mReferences[machine]->mVolume;
            cNegotiateOperationBroadcastEvent request;
            request.SetRequest(cTwoSceneSession::UserOf(machine), 0, &record, false);
            mSession.Send(machine, request);
            mSession.Pump();
        }
        for (int32_t machine : {HOST, CLIENT}) {
            // A committed switch leaves two commands in the queue of each machine; after a refusal
            // the count must be something else.
            EXPECT_EQ(GameState(machine).GetQueuedCount() == 2, c.mCommitted) << "state " << c.mAnimState;
            // Mark 2 must be gone from every player after a refusal. In the committed cases this
            // line checks nothing.
            EXPECT_FALSE(GameState(machine).IsFlagSetForAnyPlayer(2) && !c.mCommitted);
            // Only a refusal releases the volume, so that it can be used again; a committed switch
            // leaves its use flag alone.
            EXPECT_EQ(mNegotiation[machine].Count("ClearVolumeUseFlag") > 0, !c.mCommitted);
            // The stored request is dropped on either outcome, so no later negotiation finds an
            // old destination.
            EXPECT_FALSE(State(machine).mHasLevelSwitch);
        }
    }
}

// Two rounds of marks are involved: 8 for having asked and 4 for being ready. Ready may only
// follow once every player has asked, and the commit only once every player is ready.
TEST_F(Negotiation, ResumeCommitsOnlyOnceEveryPlayerSentTheRequestAndTheReady) {
    Ask(HOST, 6);
    mSession.Pump();
    EXPECT_EQ(mNegotiation[HOST].Count("HideRemoteReadyNotice"), 0);
    EXPECT_TRUE(GameState(CLIENT).TestPlayerFlag(0, 8));
    EXPECT_FALSE(GameState(HOST).IsFlagSetForAnyPlayer(4)) << "no ready before everyone asked";
    EXPECT_EQ(mNegotiation[HOST].Count("ShowWaitingNotice"), 1);

    // This request completes the first round on both machines. The ready marks and the commit then
    // follow within the one Pump, without another call from the test.
    Ask(CLIENT, 6);
    mSession.Pump();
    for (int32_t machine : {HOST, CLIENT}) {
        EXPECT_EQ(mNegotiation[machine].Count("HideRemoteReadyNotice"), 1) << machine;
        // The commit clears the marks of all players, so the next resume starts from nothing.
        EXPECT_FALSE(GameState(machine).IsAnyPlayerFlagged());
    }
}

TEST_F(Negotiation, APeerPlayerOutOfRangeChangesNothing) {
    cNegotiateOperationBroadcastEvent request;
    request.mOpType = 4;
    request.mAction = 0;
    // The player number indexes per-player data, so it has to be checked before use. 4 is the
    // lowest refused value tried, 200 lies far above and -1 below the range.
    for (int32_t player : {4, 5, 200, -1}) {
        request.mPlayerId = player;
        Deliver(HOST, request);
    }
    EXPECT_FALSE(GameState(HOST).IsAnyPlayerFlagged());
    EXPECT_EQ(State(HOST).mSaver, -1);
}

TEST_F(Negotiation, APlayerLeavingMidNegotiationClearsWhatTheOtherMachineWaitsFor) {
    // The client asks for a level switch and to save; the host holds its marks, then the client leaves.
    tLevelSwitchInfo record;
    record.mLevel = 4;
    record.mSpawnPoint = "Roof";
    cNegotiateOperationBroadcastEvent request;
    // The record has no trigger volume here, unlike in the level switch test, so no volume can
    // hold the request up.
    request.SetRequest(1, 0, &record, false);
    mSession.Send(CLIENT, request);
    Ask(CLIENT, 4);
    Ask(CLIENT, 7);
    mSession.Pump();
    // These four make sure the host really holds something of player 1. Without them the checks
    // after the departure could pass with nothing to clear.
    ASSERT_TRUE(GameState(HOST).TestPlayerFlag(1, 2));
    ASSERT_TRUE(State(HOST).mHasLevelSwitch);
    ASSERT_EQ(State(HOST).mSaver, 1);
    ASSERT_NE(State(HOST).mRecords[1], 0u);

    // The function is called directly, in the host's context, in place of a real disconnect; the
    // events the client had sent are already handled by then.
    mSession.As(HOST, [&] { broadcasthandlers::ForgetNegotiationPlayer(&mSession.Scene(HOST), 1); });
    EXPECT_EQ(Flags(HOST, 1), 0u);
    // The level switch was the leaver's own request, so it goes with that player, as does the
    // saver's role below.
    EXPECT_FALSE(State(HOST).mHasLevelSwitch);
    EXPECT_EQ(State(HOST).mSaver, -1);
    EXPECT_EQ(State(HOST).mRecords[1], 0u);
    // Nobody is left to answer, so the host's waiting notice has to close, and exactly once.
    EXPECT_EQ(mNegotiation[HOST].Count("CloseWaitingNotice"), 1);
}

// Mark 0x10 in mRecords is the sync mark. The client notes its own at once, while the host ignores
// the client's until it has set its own.
TEST_F(Negotiation, TheSyncMarkOfThePeerCountsOnTheHostOnlyAfterItsOwn) {
    Ask(CLIENT, 9);
    mSession.Pump();
    EXPECT_EQ(State(HOST).mRecords[1] & 0x10u, 0u);
    EXPECT_NE(State(CLIENT).mRecords[1] & 0x10u, 0u);
    Ask(HOST, 9);
    // The client must ask again: its first mark was dropped on the host and not kept for later.
    Ask(CLIENT, 9);
    mSession.Pump();
    EXPECT_NE(State(HOST).mRecords[1] & 0x10u, 0u);
    // Action 1 ends the sync and takes mark 0x10 out of every player's record on both machines.
    Ask(HOST, 9, 1);
    mSession.Pump();
    for (int32_t machine : {HOST, CLIENT})
        for (uint32_t record : State(machine).mRecords) EXPECT_EQ(record & 0x10u, 0u);
}

TEST_F(Negotiation, LoadingThePreviousGameHaltsWithTheSideOfTheMachine) {
    Ask(HOST, 8, 1);
    // There is no Pump before this check: the host halts while handling its own event inside Send.
    EXPECT_TRUE(GameState(HOST).IsHalted());
    cNegotiateOperationBroadcastEvent client;
    client.SetKind8(1, 2);
    Deliver(CLIENT, client);
    EXPECT_TRUE(GameState(CLIENT).IsHalted());
}

}  // namespace

namespace {

using namespace handlertest;

// The QuitOnline events a machine delivered to itself, as (logout reason, deferred).
std::vector<std::pair<int32_t, bool>> gQuits;
// The handler is a plain function with no fixture to write to, hence the namespace-level vector.
// The cast relies on its being registered for event 122 only.
void RecordQuit(cScene*, const tBroadcastMessage&, cBroadcastEvent* event) {
    const auto* quit = static_cast<const cQuitOnlineBroadcastEvent*>(event);
    gQuits.emplace_back(quit->mLogoutReason, quit->mDeferred);
}

class SessionHandlers : public Negotiation {
protected:
    void SetUp() override {
        Negotiation::SetUp();
        // gQuits outlives each fixture, so entries from an earlier test have to be removed here.
        gQuits.clear();
        for (int32_t machine : {HOST, CLIENT}) mSession.Broadcasts(machine).SetHandler(122, RecordQuit);
    }
};

TEST_F(SessionHandlers, AHostBootActsOnlyFromTheRightPeerAndMapsItsReasonByTheMachine) {
    struct tCase {
        int32_t mSender;
        int32_t mMachine;
        int32_t mReason;
        int32_t mQuit;  // 0: none
    };
    // The host's boot counts on the client for 3, 5 and 11, and the client's counts on the host
    // for 7. Each accepted reason comes out one higher, so 3 becomes 4 and 7 becomes 8. A boot
    // stamped with the machine's own player does nothing.
    const tCase cases[] = {{HOST, CLIENT, 3, 4}, {HOST, CLIENT, 5, 6}, {HOST, CLIENT, 11, 12}, {HOST, CLIENT, 7, 0},
                           {CLIENT, CLIENT, 3, 0}, {HOST, HOST, 3, 0},  {HOST, HOST, 7, 0},     {CLIENT, HOST, 7, 8},
                           {CLIENT, HOST, 3, 0}};
    for (const tCase& c : cases) {
        gQuits.clear();
        cHostBootBroadcastEvent boot;
        boot.mLogoutReason = c.mReason;
        // The receiver judges the sender by this stamp, so the stamp alone turns the same event
        // into one from the host or from the client.
        boot.StampHeader(cTwoSceneSession::UserOf(c.mSender), 0);
        Deliver(c.mMachine, boot);
        if (c.mQuit == 0) {
            EXPECT_TRUE(gQuits.empty()) << c.mReason << " on " << c.mMachine;
        } else {
            ASSERT_EQ(gQuits.size(), 1u) << c.mReason << " on " << c.mMachine;
            EXPECT_EQ(gQuits[0].first, c.mQuit);
        }
    }
    // Has to come before the Ask below, which does send something and would raise the count.
    EXPECT_EQ(mSession.SentBy(HOST) + mSession.SentBy(CLIENT), 0) << "a boot's QuitOnline stays on its machine";

    // A boot the client acts on ends what it was negotiating with the host.
    Ask(HOST, 4);
    mSession.Pump();
    // Proves the client holds a mark of player 0, so that the zero after the boot means it was
    // cleared.
    ASSERT_NE(Flags(CLIENT, 0), 0u);
    cHostBootBroadcastEvent boot;
    boot.mLogoutReason = 3;
    boot.StampHeader(0, 0);
    Deliver(CLIENT, boot);
    EXPECT_EQ(Flags(CLIENT, 0), 0u);
    EXPECT_EQ(State(CLIENT).mSaver, -1);
}

TEST_F(SessionHandlers, OnlyTheHostsSeedsAreTaken) {
    cSyncRandomSeedsBroadcastEvent seeds;
    seeds.mAIRandomizerSeed = 11;
    seeds.mZombieRandomizerSeed = 22;
    seeds.mRenderRandomizerSeed = 33;
    seeds.StampHeader(cTwoSceneSession::UserOf(CLIENT), 0);
    const uint32_t before = mAI[HOST]->GetAIRandomizerSeed();
    Deliver(HOST, seeds);
    EXPECT_EQ(mAI[HOST]->GetAIRandomizerSeed(), before);
    // If the host had started with 11 by chance, the unchanged seed above would prove nothing.
    EXPECT_NE(before, 11u);
    // The same event with only the stamp changed is now accepted, so the sender alone made the
    // difference.
    seeds.StampHeader(cTwoSceneSession::UserOf(HOST), 0);
    Deliver(CLIENT, seeds);
    EXPECT_EQ(mAI[CLIENT]->GetAIRandomizerSeed(), 11u);
    EXPECT_EQ(mAI[CLIENT]->GetZombieRandomizerSeed(), 22u);
    EXPECT_EQ(mAI[CLIENT]->GetRenderRandomizerSeed(), 33u);
}

// The game show's folder is the one folder a name may carry.
TEST_F(SessionHandlers, AVideoPlaysOnlyUnderABareNameOfAKnownMovie) {
    // Only "intro.bik" and "gameshow/tankintro.bik" may play. "gameshow/" names no file,
    // "gameshow/a/b.bik" goes one folder deeper, and "gameshowx/y.bik" shares the letters but not
    // the folder, so the slash has to be part of the comparison.
    const char* names[] = {"intro.bik", "../save/profile", "a/b.bik", "c:\\x.bik", "..", "", "unknown.bik",
                           "gameshow/tankintro.bik", "gameshow/", "gameshow/a/b.bik", "gameshow/../x.bik",
                           "gameshow/c:x.bik", "gameshowx/y.bik"};
    for (const char* name : names) {
        cVideoActionBroadcastEvent video;
        video.Set(name, false);
        Deliver(CLIENT, video);
    }
    cVideoActionBroadcastEvent unterminated;
    // The name fills its array to the last byte with no terminating zero. It has to be refused
    // without looking for the end beyond the array.
    std::memset(unterminated.mVideoName, 'a', sizeof(unterminated.mVideoName));
    Deliver(CLIENT, unterminated);
    // The folder is put in front by the receiver; a name never brings its own path from the root.
    EXPECT_EQ(mNegotiation[CLIENT].mMovies,
              (std::vector<std::string>{"data/movies/intro.bik", "data/movies/gameshow/tankintro.bik"}));
}

TEST_F(SessionHandlers, APlayedCinematicMakesWayForItselfThenQueuesItsStart) {
    struct tCase {
        bool mLoaded, mSceneExclusive, mExclusivePlaying;
        const char* mMadeWay;
        int32_t mQueued;
    };
    // With nothing loaded the other two values do not matter and only the start is queued. When
    // the scene reports an exclusive cinematic, neither skip is called and two commands are
    // queued. Otherwise a playing exclusive one is asked to skip, and any other is skipped
    // directly.
    const tCase cases[] = {{false, true, true, "", 1},
                           {true, true, true, "", 2},
                           {true, false, true, "RequestCinematicSkip", 1},
                           {true, false, false, "SkipCinematic", 1}};
    for (const tCase& c : cases) {
        Fresh(CLIENT);
        cNegotiationServices& services = mNegotiation[CLIENT];
        services.mCalls.clear();
        services.mLoaded = c.mLoaded;
        services.mSceneExclusive = c.mSceneExclusive;
        services.mExclusivePlaying = c.mExclusivePlaying;
        cPlayCinematicBroadcastEvent cinematic(1, "Intro", false);
        Deliver(CLIENT, cinematic);
        EXPECT_EQ(GameState(CLIENT).GetQueuedCount(), c.mQueued);
        // An empty mMadeWay equals neither name, so both counts must then be 0; otherwise the
        // named call is expected once and the other not at all.
        for (const char* way : {"RequestCinematicSkip", "SkipCinematic"})
            EXPECT_EQ(services.Count(way), std::string(way) == c.mMadeWay ? 1 : 0) << way;
    }
}

TEST_F(SessionHandlers, DayNightAndStopCinematicQueueTheirCommands) {
    cDayNightTransitionBroadcastEvent dayNight;
    dayNight.mAction = 1;
    Deliver(CLIENT, dayNight);
    cStopCinematicBroadcastEvent stop;
    Deliver(CLIENT, stop);
    // One command for each event: the handlers queue the work and leave it to the game-state
    // manager to carry out.
    EXPECT_EQ(GameState(CLIENT).GetQueuedCount(), 2);
}

}  // namespace

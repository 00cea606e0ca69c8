// The story's session handlers: mission triggers and actions, a character loading, the level
// transition's three steps, and a removed player leaving the negotiations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/common/ai/missionmanager/mission.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/npcpartymanager/npcpartymanager.h"
#include "source/common/ai/tests/storyhandlertestworld.h"
#include "source/common/core/replay.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "library/systemlib/testing/testsupport.h"
#include "library/movielib/common/frontendmoviemanager.h"
#include "library/movielib/testing/movietesting.h"

namespace {

using namespace handlertest;

class SessionStory : public cStoryHandlerWorld {};

// The mission is a function-local static, so each call gives the same address. The pointer
// comparison on the AI's note further down relies on that.
cMission* FakeMission() {
    static cMission mission{3, 1};
    return &mission;
}
// Builds an address out of a number with no object behind it, so code under test may pass it on or
// compare it but must not read through it. Different indices give different pointers:
// FakeAction(0) is 0x6000 and FakeAction(99) is 0x6000 + 1584 = 0x6630.
cMissionAction* FakeAction(int32_t i) { return reinterpret_cast<cMissionAction*>(uintptr_t{0x6000} + 16u * i); }

TEST_F(SessionStory, AMissionTriggerActsOnlyForOneOfTheFourPlayersOrEveryPlayer) {
    struct tCase {
        int32_t mAction;
        int32_t mPlayer;
        std::vector<std::string> mOrder;
    };
    // For actions 3 and 4 the player must be 0 to 3, so 4, -1 and 9 leave no trace. Action 5 gives
    // player 4 a meaning of its own, one run for each active player, while 5 is again out of
    // range.
    const tCase cases[] = {
        {3, 1, {"MissionStart:1"}},
        {4, 0, {"MissionStop:0"}},
        {3, 4, {}},
        {3, -1, {}},
        {3, 9, {}},
        {5, 2, {"RunMissionObject:2"}},
        {5, 4, {"RunMissionObject:0", "RunMissionObject:1"}},
        {5, 5, {}},
    };
    // Two active players is why the {5, 4} row expects objects for players 0 and 1 and none for 2
    // and 3. A player named directly is not held to this count: {5, 2} still runs for player 2.
    mStory[CLIENT].mActivePlayers = 2;
    for (const tCase& c : cases) {
        // The call order is emptied for each row, but the AI's notes are not. They add up over the
        // whole test, which is what the count of two at the end depends on.
        mStory[CLIENT].mOrder.clear();
        cMissionTriggerBroadcastEvent trigger;
        trigger.mAction = c.mAction;
        trigger.mPlayerId = c.mPlayer;
        trigger.mMission = FakeMission();
        trigger.mMissionAction = FakeAction(0);
        Deliver(CLIENT, trigger);
        EXPECT_EQ(mStory[CLIENT].mOrder, c.mOrder) << c.mAction << " for " << c.mPlayer;
    }
    // The host's decisions are not taken from another peer: a mission's start and a remark.
    for (const int32_t action : {3, 5}) {
        mStory[CLIENT].mOrder.clear();
        cMissionTriggerBroadcastEvent trigger;
        trigger.mAction = action;
        trigger.mPlayerId = 1;
        trigger.mMission = FakeMission();
        trigger.mMissionAction = FakeAction(0);
        // The stamped sender is what differs from the {3, 1} row above, which did start the
        // mission, so an empty order here comes from the sender and not from the action or the
        // player.
        trigger.StampHeader(cTwoSceneSession::UserOf(CLIENT), 0);
        Deliver(CLIENT, trigger);
        EXPECT_TRUE(mStory[CLIENT].mOrder.empty()) << action;
    }
    // A started and a stopped mission, each told to the AI once, with its state.
    ASSERT_EQ(StoryAI(CLIENT).Count("OnMissionStateChanged"), 2);
    // The rows {3, 1} and {4, 0} make up the two notes. The out-of-range rows, the action 5 rows
    // and the triggers stamped with the client's user add none.
    const auto* changed = StoryAI(CLIENT).Find("OnMissionStateChanged");
    EXPECT_EQ(changed->mArguments[0], reinterpret_cast<uintptr_t>(FakeMission()));
    EXPECT_EQ(changed->mArguments[1], 1u);
}

TEST_F(SessionStory, ABulkOfTwentyFiveActionsRunsThemAllInOrderAfterTheBatchIsCleared) {
    cBulkMissionActionExecuteBroadcastEvent bulk;
    bulk.mNumData = cBulkMissionActionExecuteBroadcastEvent::NUM_ENTRIES;
    // The expected list below is built with a literal 25, so a different capacity has to stop the
    // test here instead of showing up as a confusing list mismatch.
    ASSERT_EQ(bulk.mNumData, 25);
    // Players cycle 0, 1, 2, 3 and start over, so entry 5 is for player 1 and the last, entry 24,
    // for player 0. The executed list can then be compared as a sequence and not just by its
    // length.
    for (int32_t i = 0; i < bulk.mNumData; ++i) bulk.mEntries[i].Set(FakeAction(i), FakeMission(), i % 4);
    // Something waits in this machine's own batch: it goes before the records run.
    cMissionActionExecuteBroadcastEvent waiting;
    waiting.Set(FakeAction(99), FakeMission(), 0);
    // The batch is reached through static functions and so outlives a single test. It is cleared
    // before one waiting record is put in by hand, count first and then entry 0.
    cBroadcastManager::ClearMissionActionBatch();
    cBroadcastManager::GetMissionActionBatch().mNumData = 1;
    cBroadcastManager::GetMissionActionBatch().mEntries[0] = waiting;
    Deliver(CLIENT, bulk);
    EXPECT_EQ(cBroadcastManager::GetMissionActionBatch().mNumData, 0);
    std::vector<int32_t> expected;
    for (int32_t i = 0; i < 25; ++i) expected.push_back(i % 4);
    // Comparing the full list also shows that the waiting record was not executed along with the
    // bulk, since that would have made 26 entries.
    EXPECT_EQ(mStory[CLIENT].mExecutedPlayers, expected);

    // An execute without an action has nothing to run.
    mStory[CLIENT].mExecutedPlayers.clear();
    // Neither an action nor a mission is set on this event, which is the case the handler has to
    // pass over.
    cMissionActionExecuteBroadcastEvent empty;
    Deliver(CLIENT, empty);
    EXPECT_TRUE(mStory[CLIENT].mExecutedPlayers.empty());
}

TEST_F(SessionStory, ACharacterLoadsOnlyForAPlayerAndAKnownAction) {
    struct tCase {
        int32_t mAction;
        int32_t mPlayer;
        bool mActor;
        const char* mNoted;  // the players whose machines have it loaded afterwards
    };
    // The flags live in the NPC: each case starts from player 1 loaded and the others not; action 0 is
    // a finished load, 1 a load started again.
    const tCase cases[] = {{0, 2, true, "1 2"}, {1, 1, true, ""},  {0, 4, true, "1"},
                           {0, -2, true, "1"},  {2, 1, true, "1"}, {0, 0, false, "1"}};
    cGameActor npc(&mSession.Scene(HOST));
    // The role matters: loading is tracked per player for an NPC, whereas the player's actor at
    // the end of this test stays loaded whatever arrives.
    npc.mRole = ROLE_NPC;
    for (const tCase& c : cases) {
        npc.ClearAllLoaded();
        npc.SetLoadedFor(1);
        // A null actor is one of the cases: {0, 0, false} must leave the NPC's flags alone, so the
        // expected text stays "1".
        cCharacterLoadingBroadcastEvent loading(c.mAction, c.mPlayer, c.mActor ? &npc : nullptr, true);
        Deliver(HOST, loading);
        std::string marked;
        // Collects the flagged players as text with single spaces. After {0, 2} players 1 and 2
        // are flagged, giving "1 2"; after {1, 1} player 1's flag is gone and the text is empty.
        for (int32_t player = 0; player < cGameActor::NUM_LOADING_PLAYERS; ++player)
            if (npc.IsLoadedFor(player)) marked += (marked.empty() ? "" : " ") + std::to_string(player);
        EXPECT_EQ(marked, c.mNoted) << c.mAction << " " << c.mPlayer;
    }
    // A player's actor does not track its loading: a started load leaves it loaded everywhere.
    cGameActor* player = Player(HOST, 0);
    cCharacterLoadingBroadcastEvent started(1, 0, player, true);
    Deliver(HOST, started);
    EXPECT_TRUE(player->IsLoadedFor(0));
}

TEST_F(SessionStory, ALevelTransitionStartsFinishesAndAfterLoadingStartsEveryManagerAgain) {
    cLevelTransitionBroadcastEvent start;
    const bool flags[4] = {};
    start.Set(1, flags, 0);
    start.SetName("Maremont");
    Deliver(CLIENT, start);
    cMissionManager* missions = mAI[CLIENT]->GetMissionManager();
    ASSERT_NE(missions, nullptr);
    EXPECT_STREQ(missions->GetLevelName(), "Maremont");
    EXPECT_EQ(missions->GetCurrentLevel(), 1);

    // The level's replay frames go with the level.
    cReplayBuffer* replay = mSession.Scene(CLIENT).GetReplayBuffer();
    ASSERT_NE(replay, nullptr);
    const uint8_t packet[32] = {};
    ASSERT_TRUE(replay->Append(1.0f, packet, sizeof(packet), 1, 1));
    // Proves the buffer holds a frame before the finish step. Without it, the later check that
    // tail equals head would also pass on a buffer that was never filled.
    ASSERT_NE(replay->GetTail(), replay->GetHead());
    cLevelTransitionBroadcastEvent finish;
    finish.mAction = 1;
    Deliver(CLIENT, finish);
    // The notes are not cleared after the start step, so this exact list also shows that starting
    // a transition told the AI nothing, and that the finishing call comes before the physics
    // update.
    EXPECT_EQ(StoryAI(CLIENT).Names(), (std::vector<std::string>{"OnLevelTransitionFinishing", "PostPhysicsUpdate"}));
    EXPECT_EQ(mStory[CLIENT].mOrder, (std::vector<std::string>{"GameDataTakeScene"}));
    EXPECT_EQ(replay->GetTail(), replay->GetHead());
    // The frame appended above had time 1, so a negative newest time means the buffer has
    // forgotten it and not merely moved its tail.
    EXPECT_LT(replay->GetNewestTime(), 0.0f);

    // Both records are emptied so that the single Init counted below can come from nothing but the
    // loaded step.
    StoryAI(CLIENT).mNotes.clear();
    mStory[CLIENT].mOrder.clear();
    // After loading, the client plays its own player and the host's player is played elsewhere.
    Player(CLIENT, 0)->mNotLocallyControlled = false;
    Player(CLIENT, 1)->mNotLocallyControlled = true;
    cLevelTransitionBroadcastEvent loaded;
    loaded.mAction = 2;
    Deliver(CLIENT, loaded);
    EXPECT_EQ(StoryAI(CLIENT).Count("Init"), 1);
    EXPECT_TRUE(Player(CLIENT, 0)->mNotLocallyControlled);
    EXPECT_FALSE(Player(CLIENT, 1)->mNotLocallyControlled);
}

TEST_F(SessionStory, APlayerRemovedFromTheGameTakesItsNegotiationFlagsWithIt) {
    mGameStates[HOST]->SetPlayerFlag(1, 64);
    mStory[HOST].mNegotiation.mSaver = 1;
    // The notification runs as the host, whose flags and negotiation were prepared. Player 1 is
    // both the flagged player and the saver, so one removal has to clear the flags to 0 and the
    // saver to -1.
    mSession.As(HOST, [&] { mAI[HOST]->OnNotify214(1); });
    EXPECT_EQ(mGameStates[HOST]->GetPlayerFlags(1), 0u);
    EXPECT_EQ(mStory[HOST].mNegotiation.mSaver, -1);
}

}  // namespace

namespace {

using namespace handlertest;

TEST_F(SessionStory, AnExclusiveCinematicsSkipRequestLeavesItPlayingUntilItIsStopped) {
    cScene& scene = mSession.Scene(CLIENT);
    // Both cinematics are given a duration of 1000, so the one small Update below cannot end them
    // by running out.
    gametest::cTestCinematics files(scene, {{"Intro.txt", "cCinematic cinematic { Duration = 1000 Exclusive = \"false\" }\n"},
                                            {"Finale.txt", "cCinematic cinematic { Duration = 1000 Exclusive = \"false\" }\n"}});
    cCinematicManager* cinematics = scene.GetCinematicManager();
    ASSERT_NE(cinematics, nullptr);
    cHandlerServices neutral;
    neutral.mScene = &scene;
    ASSERT_TRUE(cinematics->StartCinematic(1, "Intro"));
    EXPECT_TRUE(neutral.IsCinematicLoaded());
    // For a cinematic that is not exclusive the skip takes effect within the call, with no Update
    // in between.
    neutral.SkipCinematic();
    EXPECT_FALSE(neutral.IsCinematicLoaded());

    ASSERT_TRUE(cinematics->StartCinematic(1, "Finale"));
    // The file says Exclusive is false, so the flag is set on the running cinematic and must come
    // after StartCinematic, when there is a current one.
    cinematics->GetCurrentCinematic()->mExclusive = true;
    EXPECT_TRUE(neutral.IsExclusiveCinematicPlaying());
    // The request goes to every machine as StopCinematic; SHUTDOWN CINEMATIC, which its handler
    // queues, stops the cinematic.
    neutral.RequestCinematicSkip();
    EXPECT_TRUE(cinematics->GetSkipFlag());
    // The skip flag is set by now, yet an update still leaves the exclusive cinematic loaded. It
    // ends at the explicit StopCinematic below.
    cinematics->Update(0.1f);
    EXPECT_TRUE(neutral.IsCinematicLoaded());
    cinematics->StopCinematic();
    EXPECT_FALSE(neutral.IsCinematicLoaded());
}

TEST(FrontendMovies, TheVideoEventsMovieQueuesPlaysAndStopsWithTheGamesReasonAndOneThatCannotOpenNeverPlays) {
    movietesting::cMovieStage stage;
    // A fatal assertion inside Begin returns from Begin alone. This wrapper makes such a failure
    // end the test as well.
    ASSERT_NO_FATAL_FAILURE(stage.Begin());
    stage.Movie("data/movies/intro.bik", 50);
    // The services object is never handed this manager, so it finds the one that Create has set
    // up. That is why Destroy below changes its answers.
    cFrontendMovieManager& movies = *cFrontendMovieManager::Create(1);
    cHandlerServices neutral;
    neutral.QueueMovie("data/movies/intro.bik", true, 0.25f);
    EXPECT_TRUE(neutral.IsMoviePlaying());  // queued
    // The entry is read before the first Update, while the movie is still waiting in the queue.
    // Forward slashes in the path have become backslashes, and the remaining fields are the ones
    // QueueMovie fills in itself.
    const tMovieQueueEntry& entry = movies.GetEntry(0);
    EXPECT_STREQ(entry.mPath, "data\\movies\\intro.bik");
    EXPECT_EQ(entry.mFromArchive, 0);
    EXPECT_EQ(entry.mHeapA, 0);
    EXPECT_FLOAT_EQ(entry.mVolume, 0.25f);
    EXPECT_EQ(entry.mSkippable, 1);
    EXPECT_EQ(entry.mBlendMode, 1);
    EXPECT_FLOAT_EQ(entry.mRectMin.x, -1.0f);
    EXPECT_FLOAT_EQ(entry.mRectMax.y, 1.0f);
    EXPECT_FLOAT_EQ(entry.mColour[0], 0.0f);
    movies.Update(0.1f);
    EXPECT_TRUE(movies.HasStarted());
    // The stop is checked after the following Update, and the reason passed here, 2, is the one
    // the manager reports afterwards.
    neutral.StopMovie(2);
    movies.Update(0.1f);
    EXPECT_FALSE(neutral.IsMoviePlaying());
    EXPECT_EQ(movies.GetEndReason(), 2);

    // A missing file can be queued like any other; the failure comes at the Update, which leaves
    // nothing playing.
    neutral.QueueMovie("data/movies/missing.bik", true, 1.0f);
    movies.Update(0.1f);
    EXPECT_FALSE(neutral.IsMoviePlaying());
    cFrontendMovieManager::Destroy();
    EXPECT_FALSE(neutral.IsMoviePlaying());
    neutral.QueueMovie("data/movies/intro.bik", true, 1.0f);  // no queue: nothing happens

    // A known movie is asked for by bare file name, without the directory that QueueMovie takes.
    // Wildcards and an empty name match nothing, and the question can still be answered after the
    // manager is destroyed.
    for (const char* name : {"*", "intro?.bik", "", "missing.bik"}) EXPECT_FALSE(neutral.IsKnownMovie(name)) << name;
    EXPECT_TRUE(neutral.IsKnownMovie("intro.bik"));
}

}  // namespace

namespace {

TEST(PartyStragglers, AMemberFarFromThePlayersOrItsTargetStragglesUnlessANearerOneStandsBesideIt) {
    const COORD3 players[2] = {COORD3(0.0f, 0.0f, 0.0f), COORD3(100.0f, 0.0f, 0.0f)};
    struct tCase {
        const char* mName;
        tPartyMemberState mMember;
        bool mGathering;
        bool mStraggles;
    };
    // The target shares the member's z, so the distance to it is just the difference in x: at(0,
    // 5, 16) stands 5 from the first player but 16 from its target.
    auto at = [](float x, float z, float targetX) {
        tPartyMemberState member;
        member.mPresent = true;
        member.mPosition = COORD3(x, 0.0f, z);
        member.mTarget = COORD3(targetX, 0.0f, z);
        return member;
    };
    tPartyMemberState busy = at(0.0f, 40.0f, 0.0f);
    busy.mBusy = true;
    tPartyMemberState gathered = at(0.0f, 40.0f, 0.0f);
    gathered.mGathered = true;
    tPartyMemberState gatheringFar = at(0.0f, 40.0f, 0.0f);
    gatheringFar.mActivity = 1;
    tPartyMemberState gatheringFarther = at(0.0f, 60.0f, 0.0f);
    gatheringFarther.mActivity = 1;
    // The rows bracket the limits: 11 from a player is near and 13 is far. A member with activity
    // 1 at distance 40 straggles while the gathering argument is false and not while it is true;
    // at 60 it straggles even then.
    const tCase cases[] = {
        {"near a player and its target", at(0.0f, 11.0f, 0.0f), false, false},
        {"far from every player", at(0.0f, 13.0f, 0.0f), false, true},
        {"near the second player", at(95.0f, 0.0f, 95.0f), false, false},
        {"far from its target", at(0.0f, 5.0f, 16.0f), false, true},
        {"busy", busy, false, false},
        {"gathered", gathered, false, false},
        {"gathering inside 50", gatheringFar, false, true},
        {"gathering, within 50", gatheringFar, true, false},
        {"gathering, beyond 50", gatheringFarther, true, true},
        {"gathering, beyond 50 but not gathering itself", at(0.0f, 60.0f, 0.0f), true, false},
    };
    for (const tCase& c : cases) {
        tPartyMemberState members[cNPCPartyManager::NUM_MEMBERS];
        // The other slots stand close to the first player and on their targets, so they raise no
        // bit of their own. They are also too far from the tested member in slot 3 to cover it.
        for (tPartyMemberState& member : members) member = at(1.0f, 0.0f, 1.0f);
        members[3] = c.mMember;
        const uint32_t bits = cNPCPartyManager::FindStragglers(members, players, 2, c.mGathering);
        EXPECT_EQ((bits >> 3) & 1u, c.mStraggles ? 1u : 0u) << c.mName;
        // Everything except bit 3 must be clear, so a case cannot pass while some other slot is
        // wrongly reported.
        EXPECT_EQ(bits & ~(1u << 3), 0u) << c.mName;
    }

    // A member beside a nearer one is covered by it; an empty slot always counts.
    tPartyMemberState members[cNPCPartyManager::NUM_MEMBERS];
    members[0] = at(0.0f, 20.0f, 0.0f);
    // Member 1 is 22 from the player but 2 from member 0, which is nearer, so its bit stays clear.
    // Member 2 at 30 is 8 from member 1 and 10 from member 0, too far to be covered.
    members[1] = at(0.0f, 22.0f, 0.0f);
    members[2] = at(0.0f, 30.0f, 0.0f);
    for (int32_t i = 3; i < cNPCPartyManager::NUM_MEMBERS; ++i) members[i] = at(1.0f, 0.0f, 1.0f);
    // The slot keeps its good position near the player, so its bit in the result comes from being
    // absent. The expected bits 0, 2 and 9 make 1 + 4 + 512 = 517.
    members[9].mPresent = false;
    const uint32_t bits = cNPCPartyManager::FindStragglers(members, players, 2, false);
    EXPECT_EQ(bits, (1u << 0) | (1u << 2) | (1u << 9));
}

}  // namespace

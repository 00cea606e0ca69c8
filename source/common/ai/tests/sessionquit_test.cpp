// Leaving an online session: the quit machine's decision by quit state and logout reason, the one quit
// request a frame, the reason of a quit nobody chose, the network user's modules and quits, and the
// HostBoot exchange between two machines, hostile ones among them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/common/ai/tests/handlertestworld.h"
#include "source/common/flow/flow.h"
#include "source/common/online/online.h"
#include "source/common/online/onlinequit.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/user.h"

namespace {

// The session client of a test: counts its disconnects and leaves.
class cCountingClient : public cP2PClient {
public:
    // Counts disconnects alone and may be reset by a test. Leaves come from the base class's own
    // running counter.
    int32_t mDisconnects = 0;

protected:
    void OnDisconnect() override { ++mDisconnects; }
};

// A mesh that ignores broadcasts. The tests need one to pass as a session's mesh pointer, not to
// carry messages.
class cQuietMesh : public cP2PConnMesh {
public:
    void BroadcastEventCallback(const tBroadcastMessage&, const uint8_t*, int32_t) override {}
};

class QuitMachine : public ::testing::Test {
protected:
    // The client is registered after the online layer exists. A fatal assertion here keeps the
    // test body from running, so the tests may use Quit() without checking for null.
    void SetUp() override {
        CreateOnline(ONLINE_HEAP_SIZE);
        ASSERT_NE(GetOnlineQuit(), nullptr);
        SetActiveSessionClient(&mClient);
    }
    // The client and the mesh are members of this fixture, so the session's pointers to them are
    // cleared before the fixture goes away, and before the online layer is destroyed.
    void TearDown() override {
        SetActiveSessionClient(nullptr);
        SetOnlineSessionState(true, nullptr);
        DestroyOnline();
    }
    // Looks the quit machine up on each call, because a test may destroy and recreate the online
    // layer halfway; a reference kept across that would dangle.
    cOnlineQuit& Quit() { return *GetOnlineQuit(); }

    cCountingClient mClient;
    cQuietMesh mMesh;
};

TEST_F(QuitMachine, DecidesEachReasonByTheQuitStateAndTheReasonsBefore) {
    struct tCase {
        const char* mWhat;
        int32_t mState;
        std::vector<int32_t> mBefore;  // decided in state 2, the state set afterwards
        int32_t mReason;
        bool mHost;
        // The expected outcome of the final reason: the state, the first and second reason slots,
        // and how many disconnects and leaves it caused. MAX_REASON stands for an empty slot.
        int32_t mStateAfter, mStored, mPending, mDisconnects, mLeaves;
    };
    // For example, with CLIENT_QUIT already stored in state 2, DISCONNECTION goes into the pending
    // slot, moves the machine to state 4 and disconnects once. With both slots taken, a further
    // QUIT changes nothing, but FINALIZE in state 4 empties both and moves on to state 5.
    const tCase cases[] = {
        {"an announced quit is stored", 2, {}, CLIENT_QUIT, false, 2, CLIENT_QUIT, MAX_REASON, 0, 0},
        {"done is matching too", 3, {}, HOST_QUIT, true, 3, HOST_QUIT, MAX_REASON, 0, 0},
        {"an answer disconnects; the host leaves at once", 2, {}, RESPOND_TO_CLIENT_QUIT, true, 4,
         RESPOND_TO_CLIENT_QUIT, MAX_REASON, 1, 1},
        {"a lost connection does not leave at once", 2, {}, DISCONNECTION, true, 4, DISCONNECTION, MAX_REASON, 1, 0},
        {"a co-op client leaves later", 2, {}, RESPOND_TO_HOST_QUIT, false, 4, RESPOND_TO_HOST_QUIT, MAX_REASON, 1,
         0},
        {"the host's quit overrides a client's", 2, {CLIENT_QUIT}, HOST_QUIT, true, 2, HOST_QUIT, MAX_REASON, 0, 0},
        {"the host's quit overrides a boot", 2, {HOST_BOOT_CLIENT}, HOST_QUIT, true, 2, HOST_QUIT, MAX_REASON, 0, 0},
        {"a later reason completes an announced quit", 2, {CLIENT_QUIT}, DISCONNECTION, false, 4, CLIENT_QUIT,
         DISCONNECTION, 1, 0},
        {"a third reason is neglected", 2, {CLIENT_QUIT, DISCONNECTION}, QUIT, false, 2, CLIENT_QUIT, DISCONNECTION,
         0, 0},
        {"after an answer every reason is neglected", 2, {RESPOND_TO_CLIENT_QUIT}, QUIT, true, 2,
         RESPOND_TO_CLIENT_QUIT, MAX_REASON, 0, 0},
        {"finalizing unannounced is stored and disconnects", 2, {}, FINALIZE, false, 4, FINALIZE, MAX_REASON, 1, 0},
        {"finalizing while quitting clears and closes", 4, {CLIENT_QUIT, DISCONNECTION}, FINALIZE, false, 5,
         MAX_REASON, MAX_REASON, 0, 0},
        {"quitting takes nothing but finalizing", 4, {CLIENT_QUIT}, QUIT, false, 4, CLIENT_QUIT, MAX_REASON, 0, 0},
        {"matching first party closes at once", 1, {}, CLIENT_QUIT, false, 5, MAX_REASON, MAX_REASON, 0, 0},
        {"idling does nothing", 0, {}, HOST_QUIT, true, 0, MAX_REASON, MAX_REASON, 0, 0},
        {"closing the platform side does nothing", 5, {}, FINALIZE, false, 5, MAX_REASON, MAX_REASON, 0, 0},
        {"no reason is no decision", 2, {}, MAX_REASON, true, 2, MAX_REASON, MAX_REASON, 0, 0},
    };
    for (const tCase& c : cases) {
        // A new online layer for each row empties the stored and pending reasons; otherwise one
        // row's reasons would count as earlier ones in the next. The session state is then set
        // again with the row's host flag.
        DestroyOnline();
        CreateOnline(ONLINE_HEAP_SIZE);
        SetOnlineSessionState(c.mHost, &mMesh);
        mClient.SetReady(true);
        Quit().SetQuitState(QUIT_STATE_MATCHING_P2P);
        for (int32_t before : c.mBefore) {
            if (Quit().GetQuitState() == QUIT_STATE_QUITING_P2P) Quit().SetQuitState(QUIT_STATE_MATCHING_P2P);
            Quit().QuitP2P(before);
        }
        // The earlier reasons may have moved the machine themselves: DISCONNECTION after
        // CLIENT_QUIT leaves it in state 4, while the third-reason row needs 2. The row's state is
        // therefore forced just before the decision under test.
        Quit().SetQuitState(c.mState);
        // Earlier reasons can disconnect too, so the count starts from zero here. The leave
        // counter keeps running over all rows and is compared by difference instead.
        mClient.mDisconnects = 0;
        const int32_t leaves = mClient.GetNetworkGameLeaves();
        // QuitP2P returns the state it found, not the one it moved to: an answer in state 2
        // returns 2 although the machine is in 4 afterwards.
        EXPECT_EQ(Quit().QuitP2P(c.mReason), c.mState) << c.mWhat;
        EXPECT_EQ(Quit().GetQuitState(), c.mStateAfter) << c.mWhat;
        EXPECT_EQ(Quit().GetStoredReason(), c.mStored) << c.mWhat;
        EXPECT_EQ(Quit().GetPendingReason(), c.mPending) << c.mWhat;
        EXPECT_EQ(mClient.mDisconnects, c.mDisconnects) << c.mWhat;
        EXPECT_EQ(mClient.GetNetworkGameLeaves() - leaves, c.mLeaves) << c.mWhat;
    }
}

// Follows one request through three updates: the first decides it, the second finishes it, and the
// third finds nothing left to do.
TEST_F(QuitMachine, TakesOneLocalQuitAFrameAndFinishesADisconnectInTheNext) {
    SetOnlineSessionState(false, &mMesh);
    Quit().SetQuitState(QUIT_STATE_MATCHING_P2P);
    cQuitOnlineBroadcastEvent first, second, sent;
    first.mLogoutReason = RESPOND_TO_HOST_QUIT;
    second.mLogoutReason = QUIT;
    sent.mLogoutReason = QUIT;
    // Without the deferred flag the event is allowed onto the network and stays out of the cache,
    // as the cached reason below shows.
    sent.mDeferred = false;
    // CanSend does more than answer: for a local quit it places the reason in the cache and then
    // refuses to send. The order of these calls therefore decides which request wins.
    EXPECT_FALSE(first.CanSend(nullptr)) << "a local quit never travels";
    EXPECT_FALSE(second.CanSend(nullptr));
    EXPECT_TRUE(sent.CanSend(nullptr)) << "a quit without the local flag is sent";
    EXPECT_EQ(Quit().GetCachedReason(), RESPOND_TO_HOST_QUIT) << "the first request of the frame wins";
    // The cached reason is taken out and decided as a quit, which stores it, disconnects once and
    // leaves the machine quitting peer to peer.
    Quit().Update();
    EXPECT_EQ(Quit().GetCachedReason(), MAX_REASON);
    EXPECT_EQ(Quit().GetStoredReason(), RESPOND_TO_HOST_QUIT);
    EXPECT_EQ(Quit().GetQuitState(), QUIT_STATE_QUITING_P2P);
    EXPECT_EQ(mClient.mDisconnects, 1);
    // Nothing new was requested. This update finishes the quit already under way and empties the
    // stored reason.
    Quit().Update();
    EXPECT_EQ(Quit().GetQuitState(), QUIT_STATE_QUITING_FIRST_PARTY) << "the client's quit finished";
    EXPECT_EQ(Quit().GetStoredReason(), MAX_REASON);
    Quit().Update();
    EXPECT_EQ(mClient.mDisconnects, 1) << "the second request of that frame is gone";
}

TEST_F(QuitMachine, AQuitNobodyChoseIsALostConnectionUnlessACoopHostJustQuits) {
    struct tCase {
        bool mConnected;
        int32_t mGameType;
        bool mHostOrOffline;
        int32_t mReason;
    };
    // QUIT needs three things together: no connection, a co-op game, and being host or offline.
    // The other rows each change one of the three, and each gives DISCONNECTION.
    const tCase cases[] = {
        {true, cP2PClient::GAME_TYPE_COOP, true, DISCONNECTION},
        {false, cP2PClient::GAME_TYPE_COOP, true, QUIT},
        {false, cP2PClient::GAME_TYPE_COOP, false, DISCONNECTION},
        {false, cP2PClient::GAME_TYPE_MINIGAME, true, DISCONNECTION},
        {false, cP2PClient::GAME_TYPE_NONE, true, DISCONNECTION},
    };
    for (const tCase& c : cases) {
        SetOnlineSessionState(true, c.mConnected ? &mMesh : nullptr);
        // The connected case gets both a mesh and a ready client, the unconnected one neither, so
        // the two never disagree within a row.
        mClient.SetReady(c.mConnected);
        mClient.SetGameType(c.mGameType);
        EXPECT_EQ(mClient.GetDisconnectReason(c.mHostOrOffline), c.mReason) << c.mConnected << c.mGameType;
    }
}

TEST(QuitReasons, HaveTheirNamesAndAnswers) {
    EXPECT_STREQ(GetLogoutReasonName(CLIENT_QUIT), "CLIENT_QUIT");
    EXPECT_STREQ(GetLogoutReasonName(RESPOND_TO_CLIENT_MISSING_DLC), "RESPOND_TO_CLIENT_MISSING_DLC");
    EXPECT_STREQ(GetLogoutReasonName(16), "invalid");
    EXPECT_STREQ(GetQuitStateName(4), "quiting p2p");
    EXPECT_STREQ(GetQuitStateName(-1), "invalid");
    // The loop includes MAX_REASON itself, which must not count as initiating and has no answer on
    // either side.
    for (int32_t reason = 0; reason <= MAX_REASON; ++reason) {
        const bool initiating = reason == 2 || reason == 3 || reason == 5 || reason == 7 || reason == 11;
        EXPECT_EQ(IsInitiatingReason(reason), initiating) << reason;
        // The two sides answer different reasons. A client answers 3 with 4, 5 with 6 and 11 with
        // 12, while the host answers just 7 with 8. Reason 2 is initiating but gets no answer from
        // either.
        const int32_t onClient = reason == 3 ? 4 : reason == 5 ? 6 : reason == 11 ? 12 : MAX_REASON;
        EXPECT_EQ(AnswerToHostBoot(reason, false), onClient) << reason;
        EXPECT_EQ(AnswerToHostBoot(reason, true), reason == 7 ? 8 : MAX_REASON) << reason;
    }
}

// ---- The network user ----

TEST_F(QuitMachine, OnlyTheActiveUserPulsesItsClient) {
    // Both users are given the same client, so its pulse count shows which of their updates
    // reached it.
    cGenericUser other(1);
    tUserModules modules;
    modules.mClient = &mClient;
    other.SetModules(modules);
    other.Update(0.016f);
    EXPECT_EQ(mClient.GetPulses(), 0) << "a user that is not the active one";
    cUser& active = *cOnline::GetActiveUser();
    active.SetModules(modules);
    active.Update(0.016f);
    EXPECT_EQ(mClient.GetPulses(), 1);
    // The modules passed in name nothing but a client, yet the user now has a friends manager and
    // a match maker, so SetModules provides those itself.
    ASSERT_NE(active.GetFriendsManager(), nullptr);
    ASSERT_NE(active.GetMatchMaker(), nullptr);
    EXPECT_EQ(active.GetMatchMaker()->GetState(), 3);
    EXPECT_EQ(active.GetMatchMaker()->GetSlotType(), -1);
    EXPECT_EQ(active.GetMatchMaker()->GetGameType(), cMatchMaker::GAME_TYPE_NONE);
    // Release takes the modules away from the user, and the getters then return null. The client
    // is still the fixture's own object.
    active.Release();
    other.Release();
    EXPECT_EQ(active.GetP2PClient(), nullptr);
    EXPECT_EQ(active.GetMatchMaker(), nullptr);
}

TEST_F(QuitMachine, ACoopOfferNeedsAnAccessStateOtherThanTwo) {
    cGenericUser user(1);
    tUserModules modules;
    modules.mClient = &mClient;
    user.SetModules(modules);
    cMatchMaker& matchMaker = *user.GetMatchMaker();
    matchMaker.SetGameType(cMatchMaker::GAME_TYPE_COOP);
    Quit().SetQuitState(QUIT_STATE_MATCHING_P2P);
    EXPECT_FALSE(user.CanOfferJoin()) << "no platform game session";
    // The one change since the refusal above, so the missing game session was what blocked the
    // offer.
    matchMaker.SetGameSession(true);
    struct tCase {
        int32_t mPlatformState;
        int32_t mAccess;
        bool mOffers;
    };
    // The platform's numbers are not the stored ones: platform state 0 gives access 0, 1 gives 2,
    // and 2 gives 1. Offering is refused at access 2, while accepting a join works in all three.
    for (const tCase& c : {tCase{0, 0, true}, tCase{1, 2, false}, tCase{2, 1, true}}) {
        user.SetAccessState(c.mPlatformState, false);
        EXPECT_EQ(matchMaker.GetAccessState(), c.mAccess) << c.mPlatformState;
        EXPECT_EQ(user.CanOfferJoin(), c.mOffers) << c.mPlatformState;
        EXPECT_TRUE(user.CanAcceptJoin()) << "a co-op join is taken while matching";
    }
    // The last row left access at 1, and the unknown platform state 7 must keep that value.
    user.SetAccessState(7, false);
    EXPECT_EQ(matchMaker.GetAccessState(), 1) << "another state changes nothing";
    mClient.SetReady(true);
    EXPECT_FALSE(user.CanOfferJoin()) << "the multiplayer game started";
    // The client is made not ready again so that the next refusal is due to the quit state and not
    // to a started game.
    mClient.SetReady(false);
    Quit().SetQuitState(QUIT_STATE_IDLING);
    EXPECT_FALSE(user.CanOfferJoin()) << "not matching peer to peer";
    EXPECT_FALSE(user.CanAcceptJoin());
    user.Release();
}

// ---- Two machines ----

using namespace handlertest;

// Both machines live in one process and share a single quit machine, so the cached reason seen
// below may have been put there by either side.
class SessionQuit : public cHandlerWorld {
protected:
    // The two-machine world is set up before the online layer, and TearDown undoes them in the
    // reverse order.
    void SetUp() override {
        cHandlerWorld::SetUp();
        CreateOnline(ONLINE_HEAP_SIZE);
        ASSERT_NE(GetOnlineQuit(), nullptr);
        GetOnlineQuit()->SetQuitState(QUIT_STATE_MATCHING_P2P);
    }
    void TearDown() override {
        DestroyOnline();
        cHandlerWorld::TearDown();
    }
    cOnlineQuit& Quit() { return *GetOnlineQuit(); }
    // Sends a boot from the given machine and delivers it before returning, so the caller can
    // check the cache at once.
    void BootFrom(int32_t machine, int32_t reason) {
        cHostBootBroadcastEvent boot;
        boot.mLogoutReason = reason;
        SendAndPump(machine, boot);
    }
};

TEST_F(SessionQuit, TheHostAnswersAClientsQuitAndDropsWhatAClientMayNotSay) {
    // Output is captured because a dropped event leaves the cache empty whatever the cause; the
    // log lines tell a refused reason from a false sender.
    testing::internal::CaptureStdout();
    // A client has no say in the host's quit, boot or end of game.
    for (int32_t reason : {HOST_QUIT, HOST_BOOT_CLIENT, END_OF_GAME, DECLINE_CLIENT}) BootFrom(CLIENT, reason);
    // One check after all four reasons is enough: the cache keeps the first request, so if any of
    // them had been answered it would still be filled.
    EXPECT_EQ(Quit().GetCachedReason(), MAX_REASON);
    // The host's own boot reaches the host as its own event: no answer either.
    BootFrom(HOST, CLIENT_QUIT);
    EXPECT_EQ(Quit().GetCachedReason(), MAX_REASON);
    // A client's boot whose header names the host is not the host's.
    cHostBootBroadcastEvent forged;
    forged.mLogoutReason = CLIENT_QUIT;
    // Sending as the host gives the event a header naming user 0. Its bytes are then copied and
    // fed to the host as having come from user 1, which makes the mismatch.
    mSession.Send(HOST, forged);
    ASSERT_NE(mSession.FirstInFlight(), nullptr);
    const std::vector<uint8_t> bytes = *mSession.FirstInFlight();
    // CLIENT_QUIT is a reason the host does answer when the client sends it, as shown further
    // down, so the cache stays empty here because of the sender.
    mSession.As(HOST, [&] { ReceiveNetworkEvent(bytes.data(), static_cast<int32_t>(bytes.size()), 1); });
    EXPECT_EQ(Quit().GetCachedReason(), MAX_REASON);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("HostBoot HOST_QUIT from user 1 on the host: ignored"), std::string::npos) << log;
    EXPECT_NE(log.find("HostBoot claims user 0 but came from user 1, discarding"), std::string::npos) << log;
    // The client's quit is answered once: the host disconnects and finishes; a replay ends nothing more.
    BootFrom(CLIENT, CLIENT_QUIT);
    EXPECT_EQ(Quit().GetCachedReason(), RESPOND_TO_CLIENT_QUIT);
    Quit().Update();
    EXPECT_EQ(Quit().GetStoredReason(), RESPOND_TO_CLIENT_QUIT);
    // The quit is finished by hand: FINALIZE in the quitting state empties the stored reason and
    // moves on to the first party state, where a further quit has no effect.
    Quit().SetQuitState(QUIT_STATE_QUITING_P2P);
    Quit().QuitP2P(FINALIZE);
    EXPECT_EQ(Quit().GetQuitState(), QUIT_STATE_QUITING_FIRST_PARTY);
    // Inbound events are enabled before the replay is sent, so that the quit state is what stops
    // it and not closed reception.
    mSession.Game().EnableInboundNetworkEvents();
    BootFrom(CLIENT, CLIENT_QUIT);
    Quit().Update();
    EXPECT_EQ(Quit().GetQuitState(), QUIT_STATE_QUITING_FIRST_PARTY) << "a replay after the end ends nothing";
    EXPECT_EQ(Quit().GetStoredReason(), MAX_REASON);
}

TEST_F(SessionQuit, AClientsQuitIsAnnouncedAndTheHostsQuitIsAnsweredByTheClient) {
    // The client's player quits: the host hears HostBoot and caches its answer.
    mSession.As(CLIENT, [&] { EXPECT_EQ(QuitOnlineSession(CLIENT_QUIT), QUIT_STATE_MATCHING_P2P); });
    EXPECT_EQ(Quit().GetStoredReason(), CLIENT_QUIT);
    // The announcement is a single event, and it is still waiting here. The host's answer can
    // appear only after the pump below.
    EXPECT_EQ(mSession.InFlight(), 1u);
    mSession.Game().EnableInboundNetworkEvents();
    mSession.Pump();
    EXPECT_EQ(Quit().GetCachedReason(), RESPOND_TO_CLIENT_QUIT);
    // The host quits instead: its quit overrides the stored client quit and the client answers it.
    DestroyOnline();
    // A fresh online layer empties the cache, which still held the answer to the client's quit. As
    // the first request is kept, the client's answer to the host could not have been cached
    // otherwise.
    CreateOnline(ONLINE_HEAP_SIZE);
    Quit().SetQuitState(QUIT_STATE_MATCHING_P2P);
    mSession.Game().EnableInboundNetworkEvents();
    mSession.As(HOST, [&] { QuitOnlineSession(HOST_QUIT); });
    mSession.Game().EnableInboundNetworkEvents();
    mSession.Pump();
    EXPECT_EQ(Quit().GetCachedReason(), RESPOND_TO_HOST_QUIT);
}

TEST_F(SessionQuit, AUsersAccessChangeOrSignOutQuitsOnlyWhereItMay) {
    cUser& active = *cOnline::GetActiveUser();
    // This client is local to the test and both users are given a pointer to it, which is why they
    // are released before the test ends.
    cCountingClient client;
    tUserModules modules;
    modules.mClient = &client;
    active.SetModules(modules);
    SetSessionPlayerCount(2);
    // The quit is held back by the second player, but the access state does change. That is what
    // makes the next call, with one player, a repeat of the same state.
    active.SetAccessState(1, true);
    EXPECT_EQ(Quit().GetCachedReason(), MAX_REASON) << "two players: no quit";
    SetSessionPlayerCount(1);
    active.SetAccessState(1, true);
    EXPECT_EQ(Quit().GetCachedReason(), MAX_REASON) << "the same state again";
    active.SetAccessState(0, false);
    EXPECT_EQ(Quit().GetCachedReason(), MAX_REASON) << "a change that may not quit";
    // The first call that meets all the conditions together: a new state, permission to quit and a
    // single player.
    active.SetAccessState(2, true);
    EXPECT_EQ(Quit().GetCachedReason(), QUIT);
    SetSessionPlayerCount(2);
    // The update takes the cached QUIT out, so the sign-out checks below start from an empty
    // cache.
    Quit().Update();
    // Signing out: a user that is not the active one sends no quit; the active one's goes to the cache.
    cGenericUser other(1);
    other.SetModules(modules);
    other.OnSignOut();
    EXPECT_EQ(Quit().GetCachedReason(), MAX_REASON);
    // Co-op is set before signing out because the reason depends on it: with another game type an
    // unconnected session would give DISCONNECTION instead of QUIT.
    client.SetGameType(cP2PClient::GAME_TYPE_COOP);
    active.OnSignOut();
    EXPECT_EQ(Quit().GetCachedReason(), QUIT) << "a co-op host without a connected session just quits";
    EXPECT_FALSE(active.GetFriendsManager()->IsRunning());
    other.Release();
    active.Release();
}

}  // namespace

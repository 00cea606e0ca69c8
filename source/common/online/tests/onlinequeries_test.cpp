// The queries the game asks of the online side: offline, as host and as client, with the mesh and
// the client's login and member state; the client's peer table; and the desync report.
#include <gtest/gtest.h>

#include "library/systemlib/testing/testsupport.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/online/online.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"

namespace {

// A mesh without networking: broadcasts are dropped and GetState answers what mState holds, so a
// test changes the mesh's state by writing the field.
class cTestMesh : public cP2PConnMesh {
public:
    void BroadcastEventCallback(const tBroadcastMessage&, const uint8_t*, int32_t) override {}
    int32_t GetState() const override { return mState; }
    int32_t mState = STATE_CONNECTED;
};

class OnlineQueries : public ::testing::Test {
protected:
    // The active client, the session state and the user's co-op flag live outside the fixture and
    // would carry over into the next test. mClient and mMesh are destroyed right after this body,
    // so they are let go here, while they still exist.
    ~OnlineQueries() override {
        SetActiveSessionClient(nullptr);
        SetOnlineSessionState(true, nullptr);
        SetUserCoop(GetActiveUser(), false);
    }
    // The client of a connected co-op session, set by hand as the session will.
    void Connect(bool host, int32_t players) {
        mClient.SetHost(host);
        mClient.SetLoginState(cP2PClient::LOGIN_STATE_CONNECTED);
        // The host sits in slot 0 and a client in slot 1, whatever the number of players. A client
        // connected with one player is thus in slot 1 while the one occupied slot is 0.
        mClient.SetLocalMember(true, host ? 0 : 1, cP2PClient::MEMBER_STATE_USABLE);
        mClient.SetMeshConnectedFlag(true);
        mClient.SetServerNode(true);
        // Ids start at 100 because 0 stands for no peer: two players give 100 in slot 0 and 101 in
        // slot 1.
        for (int32_t slot = 0; slot < players; ++slot) mClient.SetPeerId(slot, 100 + slot);
        mClient.SetMoreThanOnePlayerSeen(players > 1);
        SetUserP2PClient(GetActiveUser(), &mClient);
        SetUserCoop(GetActiveUser(), true);
        cP2PConnMesh::SetInstance(&mMesh);
    }
    cP2PClient mClient;
    cTestMesh mMesh;
};

TEST_F(OnlineQueries, OfflineAnswersWithoutClientOrMesh) {
    SetOnlineSessionState(true, nullptr);
    SetActiveSessionClient(nullptr);
    EXPECT_TRUE(IsHostOrOffline());
    EXPECT_FALSE(IsNetworkGameConnected());
    EXPECT_FALSE(IsOnlineCoop());
    EXPECT_FALSE(IsSessionFullyConnected());
    EXPECT_FALSE(IsCoopClientWaitingForPeers());
    EXPECT_EQ(GetActiveMesh(), nullptr);
    EXPECT_EQ(GetConnectedMesh(), nullptr);
    EXPECT_EQ(GetSessionPlayerCount(), 1);
    EXPECT_EQ(GetActiveSessionClient(), nullptr);
    EXPECT_FALSE(IsNetworkSessionActive());
    EXPECT_EQ(GetUser(1), nullptr);
    EXPECT_EQ(GetUser(-1), nullptr);
    EXPECT_EQ(GetUser(0), GetActiveUser());
}

// A new client already calls itself host, so IsHostOrOffline stays true before any login. Its
// member slot of -1 tells it from a connected host.
TEST_F(OnlineQueries, FreshClientIsItsOwnHostWithoutLocalMember) {
    SetUserP2PClient(GetActiveUser(), &mClient);
    EXPECT_TRUE(mClient.IsHost());
    EXPECT_TRUE(IsHostOrOffline());
    EXPECT_EQ(mClient.GetLocalPlayerSlot(), -1);
    EXPECT_FALSE(mClient.IsLocalMemberReady());
    EXPECT_FALSE(IsNetworkGameConnected());
    // The mesh is the session's while the user has a client, connected or not.
    cP2PConnMesh::SetInstance(&mMesh);
    EXPECT_EQ(GetActiveMesh(), &mMesh);
    // Null although mMesh itself stands at STATE_CONNECTED: this query follows the client's
    // connection, which is not there yet.
    EXPECT_EQ(GetConnectedMesh(), nullptr);
}

TEST_F(OnlineQueries, HostAndClientOfAConnectedSession) {
    const struct {
        const char* mName;
        bool mHost;
        int32_t mPlayers;
        bool mCoop;
        int32_t mMeshState;
        bool mHostOrOffline, mOnlineCoop, mFully, mWaiting;
    } cases[] = {
        {"host of two", true, 2, true, cP2PConnMesh::STATE_CONNECTED, true, true, true, false},
        {"client of two", false, 2, true, cP2PConnMesh::STATE_CONNECTED, false, true, true, false},
        {"client alone waits", false, 1, true, cP2PConnMesh::STATE_CONNECTED, false, true, true, true},
        {"host alone does not wait", true, 1, true, cP2PConnMesh::STATE_CONNECTED, true, true, true, false},
        {"not co-op", false, 2, false, cP2PConnMesh::STATE_CONNECTED, false, false, true, false},
        {"mesh still joining", false, 2, true, 2, false, true, false, false},
    };
    for (const auto& c : cases) {
        // Connect fills slots and never empties them. Without a new client, "client alone waits"
        // would inherit peer 101 in slot 1 from the row before it and count two players.
        mClient = cP2PClient();
        Connect(c.mHost, c.mPlayers);
        // Has to follow Connect, which turns co-op on; the other way round the "not co-op" row
        // would run as co-op.
        SetUserCoop(GetActiveUser(), c.mCoop);
        mMesh.mState = c.mMeshState;
        // True in every row, the joining mesh included: this answer rests on the client, while
        // IsSessionFullyConnected also needs the mesh's state.
        EXPECT_TRUE(IsNetworkGameConnected()) << c.mName;
        EXPECT_EQ(IsHostOrOffline(), c.mHostOrOffline) << c.mName;
        EXPECT_EQ(IsOnlineCoop(), c.mOnlineCoop) << c.mName;
        EXPECT_EQ(IsSessionFullyConnected(), c.mFully) << c.mName;
        EXPECT_EQ(IsCoopClientWaitingForPeers(), c.mWaiting) << c.mName;
        // Until the session is fully connected the count is the local player alone: the joining
        // row has peers in slots 0 and 1 and still answers 1.
        EXPECT_EQ(GetSessionPlayerCount(), c.mFully ? c.mPlayers : 1) << c.mName;
        EXPECT_EQ(GetConnectedMesh(), &mMesh) << c.mName;
        EXPECT_EQ(GetActiveSessionClient(), &mClient) << c.mName;
    }
}

TEST_F(OnlineQueries, ClearCoopStateMakesTheClientItsOwnHost) {
    Connect(false, 2);
    // Without this check the test would also pass on a client that had been its own host all
    // along.
    ASSERT_FALSE(IsHostOrOffline());
    ClearCoopState();
    EXPECT_TRUE(IsHostOrOffline());
    EXPECT_FALSE(IsOnlineCoop());
}

TEST_F(OnlineQueries, PeerTableCountsOnlyOccupiedSlots) {
    EXPECT_EQ(mClient.GetNumPlayers(), 1);  // no server node
    EXPECT_EQ(mClient.GetPeer(0), nullptr);
    mClient.SetServerNode(true);
    mClient.SetLoginState(cP2PClient::LOGIN_STATE_CONNECTED);
    // With a server node and a connected login the count comes from the slots, so an empty table
    // gives 0, with no minimum of one player.
    EXPECT_EQ(mClient.GetNumPlayers(), 0);
    // Slot 1 stays empty between the two, so the count of 2 below shows that occupied slots count,
    // not the highest slot in use.
    mClient.SetPeerId(0, 7);
    mClient.SetPeerId(2, 9);
    mClient.SetPeerId(4, 11);  // outside the slots: ignored
    EXPECT_EQ(mClient.GetNumPlayers(), 2);
    const struct {
        int32_t mSlot;
        uint64_t mId;  // 0: none
    } slots[] = {{0, 7}, {1, 0}, {2, 9}, {3, 0}, {4, 0}, {-1, 0}, {1000, 0}};
    for (const auto& s : slots) {
        const cP2PClient::cClientInfo* peer = mClient.GetPeer(s.mSlot);
        // A missing peer is read as id 0, which lets one column cover the empty slots as well as
        // indexes outside the table, such as 4 and -1.
        EXPECT_EQ(peer != nullptr ? peer->mPeerId : 0, s.mId) << s.mSlot;
    }
    EXPECT_EQ(mClient.GetPeerSlot(9), 2);
    EXPECT_EQ(mClient.GetPeerSlot(0), -1);  // empty slots are not found by the id 0
    EXPECT_EQ(mClient.GetPeerSlot(5), -1);
    EXPECT_EQ(mClient.FindPeerById(7), mClient.GetPeer(0));
    EXPECT_EQ(mClient.FindPeerById(0), nullptr);
    // Disconnected: one player whatever the slots hold.
    mClient.SetLoginState(cP2PClient::LOGIN_STATE_DISCONNECTED);
    EXPECT_EQ(mClient.GetNumPlayers(), 1);
    mClient.SetLoginState(9);  // outside the states: ignored
    EXPECT_EQ(mClient.GetLoginState(), cP2PClient::LOGIN_STATE_DISCONNECTED);
}

// An actor's loaded flags per player slot: only an NPC tracks them; slots outside 0 to 3 are ignored.
TEST_F(OnlineQueries, AnActorsLoadedFlagsAreKeptPerPlayerSlotByTheActorsThatTrackThem) {
    cGameActor npc(nullptr);
    npc.mRole = ROLE_NPC;
    cGameActor other(nullptr);
    ASSERT_TRUE(npc.TracksPlayerLoading());
    ASSERT_FALSE(other.TracksPlayerLoading());
    // Both actors go through the same calls. Slot 1 stays set, slot 3 is set and cleared again,
    // and 4, -1 and 9 fall outside, which leaves the NPC loaded for slot 1 alone.
    for (cGameActor* actor : {&npc, &other}) {
        actor->SetLoadedFor(1);
        actor->SetLoadedFor(3);
        actor->SetLoadedFor(4);
        actor->SetLoadedFor(-1);
        actor->ClearLoadedFor(3);
        actor->ClearLoadedFor(9);
    }
    const struct {
        int32_t mSlot;
        bool mNpc;  // what the NPC answers; the other actor answers true within 0 to 3
    } slots[] = {{0, false}, {1, true}, {2, false}, {3, false}, {4, false}, {-1, false}};
    for (const auto& s : slots) {
        EXPECT_EQ(npc.IsLoadedFor(s.mSlot), s.mNpc) << s.mSlot;
        // An actor that does not track loading counts as loaded in each valid slot, even in 0 and
        // 2, which were never set.
        EXPECT_EQ(other.IsLoadedFor(s.mSlot), s.mSlot >= 0 && s.mSlot <= 3) << s.mSlot;
    }
    npc.ClearAllLoaded();
    other.ClearAllLoaded();
    EXPECT_FALSE(npc.IsLoadedFor(1));
    EXPECT_EQ(other.mLoadedFor[1], 1);  // an actor that does not track keeps its bytes
}

// Whether every machine has an actor loaded: in a connected session of more than one player each
// occupied slot's flag counts; otherwise this machine's own (slot 0 without a game scene).
TEST_F(OnlineQueries, AnActorIsLoadedByAllPlayersWhenEveryOccupiedSlotHasItLoaded) {
    const struct {
        const char* mName;
        bool mNpc;
        int32_t mPlayers;   // 0: offline
        uint32_t mLoaded;   // the slots with the flag, a bit each
        bool mServerNode;
        bool mExpected;
    } cases[] = {
        {"offline, not an NPC", false, 0, 0x0, true, true},
        {"offline, loaded here", true, 0, 0x1, true, true},
        {"offline, loaded elsewhere only", true, 0, 0x2, true, false},
        {"two players, both loaded (the empty slots need nothing)", true, 2, 0x3, true, true},
        {"two players, the peer not yet", true, 2, 0x1, true, false},
        {"three players, the third not yet", true, 3, 0x3, true, false},
        {"two players, not an NPC", false, 2, 0x0, true, true},
        {"one player: this machine's own", true, 1, 0x1, true, true},
        {"no server node: this machine's own", true, 2, 0x1, false, true},
    };
    for (const auto& c : cases) {
        mClient = cP2PClient();
        if (c.mPlayers > 0) Connect(true, c.mPlayers);
        // Connect sets the server node to true, so the row's value has to come after it. The last
        // row has the same peers and flags as "the peer not yet", but without a server node the
        // missing flag of slot 1 no longer matters and the answer turns true.
        mClient.SetServerNode(c.mServerNode);
        cGameActor actor(nullptr);
        if (c.mNpc) actor.mRole = ROLE_NPC;
        for (int32_t slot = 0; slot < cGameActor::NUM_LOADING_PLAYERS; ++slot)
            if ((c.mLoaded >> slot) & 1) actor.SetLoadedFor(slot);
        EXPECT_EQ(IsActorLoadedByAllPlayers(&actor), c.mExpected) << c.mName;
        // Takes the client away again, so that a row is offline unless its own Connect puts it
        // back.
        SetUserP2PClient(GetActiveUser(), nullptr);
    }
    EXPECT_FALSE(IsActorLoadedByAllPlayers(nullptr));
}

TEST_F(OnlineQueries, DesyncAssertReportsOnlyAFailedCondition) {
    testsupport::cAssertRecorder::Clear();
    // The report count is not reset here, so the checks compare with its value at the start.
    const int32_t before = GetDesyncReportCount();
    DesyncAssert(true, "holds", "a/b.cpp", 1);
    EXPECT_EQ(GetDesyncReportCount(), before);
    EXPECT_EQ(testsupport::cAssertRecorder::Count(), 0u);
    // Offline the report also asserts; in a connected game with logging off it does not.
    DesyncAssert(false, "offline mismatch", "source/x/y.cpp", 12);
    EXPECT_EQ(GetDesyncReportCount(), before + 1);
    EXPECT_STREQ(GetLastDesyncText(), "offline mismatch");
    EXPECT_EQ(testsupport::cAssertRecorder::Count(), 1u);
    Connect(false, 2);
    // Forgets the offline report's assert, so that the 0 below speaks for the connected report
    // alone.
    testsupport::cAssertRecorder::Clear();
    DesyncAssert(false, "connected mismatch", "c:\\game\\z.cpp", 3);
    EXPECT_EQ(GetDesyncReportCount(), before + 2);
    EXPECT_EQ(testsupport::cAssertRecorder::Count(), 0u);
}

TEST_F(OnlineQueries, TestHookPublishesTheSessionIntoTheActiveUsersClient) {
    cTestMesh mesh;
    SetSessionHostUser(0);
    SetSessionPlayerCount(2);
    // The host user and the player count set above reach the queries through the client that the
    // active user has after this call.
    SetOnlineSessionState(false, &mesh);
    ASSERT_NE(GetActiveSessionClient(), nullptr);
    EXPECT_FALSE(IsHostOrOffline());
    EXPECT_TRUE(IsOnlineCoop());
    EXPECT_TRUE(IsSessionFullyConnected());
    EXPECT_EQ(GetSessionPlayerCount(), 2);
    EXPECT_EQ(GetSessionHostUser(), 0);
    // A chosen client takes the same state.
    SetActiveSessionClient(&mClient);
    EXPECT_EQ(GetActiveSessionClient(), &mClient);
    EXPECT_FALSE(mClient.IsHost());
    EXPECT_EQ(mClient.GetLocalPlayerSlot(), 1);
    // The local mesh is gone before the fixture's destructor runs, so the session lets go of it
    // here.
    SetOnlineSessionState(true, nullptr);
    SetActiveSessionClient(nullptr);
    EXPECT_EQ(GetActiveSessionClient(), nullptr);
    EXPECT_TRUE(IsHostOrOffline());
}

}  // namespace

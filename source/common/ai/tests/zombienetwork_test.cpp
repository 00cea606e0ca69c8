// Zombie network ownership over two in-process machines (users 0 and 1): claims, the contention of
// two claims, the snapshots sent every 16 frames and followed by the machine that does not own the
// zombie, and what the cache refuses.
#include <gtest/gtest.h>

#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/gameservices/zombienetservices.h"
#include "source/common/ai/onlineai/onlineai.h"
#include "source/common/ai/tests/zombiepools.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombiestatemachine.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/core/config.h"
#include "source/common/core/tests/twoscenesession.h"
#include "source/common/flow/flow.h"
#include "source/common/flow/gamestatemanager.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"

namespace {

using tInfo = tZombieDeadReckonInfo;
using gametest::cTwoSceneSession;

constexpr float FRAME = 1.0f / 30.0f;
constexpr uint32_t WALK_KEY = 0x20C9ED62;

// Handlers that leave every state be, except that a zombie another machine owns follows what it
// received, as the update handlers' interrupt check does; the game's snapshot writer.
struct tFollowingStates : testsupport::tQuietZombieStates {
    void InstallFollowing(cZombieManager& zombies) {
        Install(zombies);
        for (tZombieStateUpdate& update : mUpdate) update = FollowUnlessOwnedHere;
        mHandlers.mWriteSnapshot = cZombieInfo::WriteDeadReckonSnapshot;
    }
    static void FollowUnlessOwnedHere(cZombieInfo* zombie, cScene* scene) {
        const int32_t owner = zombie->GetOwner();
        if (owner == scene->GetLocalUserPlayer() || owner == tInfo::OWNER_NONE) return;
        int32_t desired = zombie->GetState();
        cZombieInfo::FollowRemoteState(zombie, scene, &desired);
        if (desired != zombie->GetState()) zombie->SetDesiredState(desired, zombie->GetKeepUpdating());
    }
};

class ZombieNetworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The back-off draws come from a shared stream: a fixed seed keeps a draw shorter than one frame
        // (which ends the back-off at once, as it should) from depending on what ran before.
        SeedRand(cZombieManager::BACKOFF_STREAM, 12345);
        InstallZombieNetServices();
        mClient.SetReady(true);
        SetActiveSessionClient(&mClient);
        cFlow::SetInstance(&mFlow);
        mFlow.SetFlow(cFlow::FLOW_GAMEPLAY);
        for (int32_t machine : {cTwoSceneSession::HOST, cTwoSceneSession::CLIENT}) {
            mSession.As(machine, [&] {
                ASSERT_TRUE(testsupport::PrepareZombiePools(Zombies(machine)));
                mStates[machine].InstallFollowing(Zombies(machine));
            });
        }
    }
    void TearDown() override {
        cFlow::SetInstance(nullptr);
        SetActiveSessionClient(nullptr);
    }

    cZombieManager& Zombies(int32_t machine) { return *mSession.Scene(machine).GetZombieManager(); }
    // The same zombie of user 0's pool on both machines, updating where asked.
    cZombieInfo* Make(int32_t machine, bool updating, int32_t pool = 0) {
        cZombieInfo* zombie = nullptr;
        mSession.As(machine, [&] {
            tZombieCreateRequest request;
            request.mPool = pool;
            request.mPosition = COORD3(2.0f, 0.0f, 2.0f);
            zombie = Zombies(machine).CreateZombie(request);
            if (zombie == nullptr) return;
            zombie->SetOwner(tInfo::OWNER_NONE);
            zombie->GetPriorityCalcInfo()->SetState(ZOMBIESTATE_IDLE);
            zombie->SetDesiredState(ZOMBIESTATE_IDLE, false);
            if (updating) StartUpdating(machine, zombie);
        });
        return zombie;
    }
    void StartUpdating(int32_t machine, cZombieInfo* zombie) {
        mSession.As(machine, [&] {
            zombie->SetUpdating(true, &mSession.Scene(machine));
            if (zombie->GetUpdateInfo() != nullptr) zombie->GetUpdateInfo()->mCurrentAnimation = WALK_KEY;
            Zombies(machine).AddUpdatingZombie(zombie);
        });
    }
    // One frame of a machine: the network step, then each updating zombie's state machine.
    void Frame(int32_t machine) {
        mSession.As(machine, [&] {
            cZombieManager& zombies = Zombies(machine);
            zombies.UpdateNetworkZombies(FRAME);
            for (int32_t n = 0; n < zombies.GetUpdatingCount(); ++n)
                zombies.GetUpdatingZombie(n)->UpdateStateMachine(&mSession.Scene(machine), zombies.GetStateHandlers());
        });
    }
    void SetLocalKind(cZombieInfo* zombie, int32_t kind) {
        tInfo& record = *zombie->GetDeadReckonInfo();
        record.mFlags = (record.mFlags & ~tInfo::OWNERSHIP_KIND_MASK) | (static_cast<uint32_t>(kind) << tInfo::OWNERSHIP_KIND_SHIFT);
    }

    cP2PClient mClient;
    cFlow mFlow;
    cTwoSceneSession mSession;
    tFollowingStates mStates[2];
};

}  // namespace

TEST_F(ZombieNetworkTest, TheHostsZombieIsFollowedOnTheClientWithOwnersAgreed) {
    cZombieInfo* host = Make(cTwoSceneSession::HOST, true);
    cZombieInfo* client = Make(cTwoSceneSession::CLIENT, false);
    ASSERT_NE(host, nullptr);
    ASSERT_NE(client, nullptr);
    ASSERT_EQ(host->GetZombieIndex(), client->GetZombieIndex());
    // The host claims and writes; its next frame sends, and the client takes it.
    Frame(cTwoSceneSession::HOST);
    EXPECT_EQ(host->GetOwner(), 0);
    host->SetDesiredState(ZOMBIESTATE_WANDER, false);
    host->GetUpdateInfo()->mFacing = 0.7f;
    Frame(cTwoSceneSession::HOST);
    EXPECT_EQ(mSession.ZombieDeadReckonsSentBy(cTwoSceneSession::HOST), 1);
    // The send keeps the facing it sent, for the early resend of a turn.
    EXPECT_FLOAT_EQ(host->GetUpdateInfo()->mSentFacing, 0.7f);
    mSession.Pump();
    Frame(cTwoSceneSession::CLIENT);
    EXPECT_EQ(client->GetOwner(), 0);
    EXPECT_NE(client->GetDeadReckonInfo()->mFlags & tInfo::BACKOFF, 0u);

    // From here the client updates it too, never claims it, and follows the host's walk.
    StartUpdating(cTwoSceneSession::CLIENT, client);
    for (int32_t frame = 0; frame < 40; ++frame) {
        host->StorePosition(host->GetPosition() + COORD3(0.05f, 0.0f, 0.0f));
        Frame(cTwoSceneSession::HOST);
        mSession.Pump();
        Frame(cTwoSceneSession::CLIENT);
        EXPECT_EQ(client->GetOwner(), 0);
        EXPECT_EQ(host->GetOwner(), 0);
    }
    // The change to WANDER is sent at once (frame 3), then every 16 frames (19 and 35).
    EXPECT_EQ(mSession.ZombieDeadReckonsSentBy(cTwoSceneSession::HOST), 4);
    EXPECT_EQ(mSession.ZombieDeadReckonsSentBy(cTwoSceneSession::CLIENT), 0);
    EXPECT_EQ(client->GetState(), ZOMBIESTATE_WANDER);
    // The client is within the last two sends' travel of the host, having glided towards them.
    EXPECT_NEAR(client->GetPosition().x, host->GetPosition().x, 0.05f * 32.0f);
    EXPECT_GT(client->GetPosition().x, 2.5f);
}

TEST_F(ZombieNetworkTest, AHeldZombieIsSentOnlyOnceItIsDead) {
    cZombieInfo* host = Make(cTwoSceneSession::HOST, true);
    ASSERT_NE(host, nullptr);
    Frame(cTwoSceneSession::HOST);
    ASSERT_EQ(host->GetOwner(), 0);
    cGameActor* holder = mSession.Scene(cTwoSceneSession::HOST).GetPlayer(0);
    ASSERT_NE(holder, nullptr);
    host->GetUpdateInfo()->mGrabbingActor = holder;
    const int32_t before = mSession.ZombieDeadReckonsSentBy(cTwoSceneSession::HOST);
    // Held by a grapple link, nothing is sent however long the interval runs.
    for (int32_t frame = 0; frame < 40; ++frame) Frame(cTwoSceneSession::HOST);
    EXPECT_EQ(mSession.ZombieDeadReckonsSentBy(cTwoSceneSession::HOST), before);
    // Dead and still held, it is sent again within one interval.
    host->GetPriorityCalcInfo()->SetState(ZOMBIESTATE_DEAD);
    host->SetDesiredState(ZOMBIESTATE_DEAD, false);
    for (int32_t frame = 0; frame <= cZombieManager::SEND_INTERVAL_FRAMES; ++frame) Frame(cTwoSceneSession::HOST);
    EXPECT_GT(mSession.ZombieDeadReckonsSentBy(cTwoSceneSession::HOST), before);
    host->GetUpdateInfo()->mGrabbingActor = nullptr;
}

TEST_F(ZombieNetworkTest, CrossingClaimsAreSettledByOwnershipKind) {
    struct tCase {
        int32_t mHostKind;
        int32_t mClientKind;
        int32_t mOwner;  // on both machines afterwards
    };
    const tCase cases[] = {
        {0, 0, tInfo::OWNER_NONE},  // N/N: both back off
        {1, 0, tInfo::OWNER_NONE},  // P/N
        {2, 2, 0},                  // I/I: the lower user index keeps it
        {2, 1, 0},                  // I beats P
        {0, 2, 1},                  // N loses to I
    };
    for (const tCase& c : cases) {
        cZombieInfo* host = Make(cTwoSceneSession::HOST, true);
        cZombieInfo* client = Make(cTwoSceneSession::CLIENT, true);
        ASSERT_NE(host, nullptr);
        ASSERT_NE(client, nullptr);
        SetLocalKind(host, c.mHostKind);
        SetLocalKind(client, c.mClientKind);
        // Both claim and write, both send, the packets cross, both settle.
        for (int32_t step = 0; step < 2; ++step) {
            Frame(cTwoSceneSession::HOST);
            Frame(cTwoSceneSession::CLIENT);
        }
        EXPECT_EQ(host->GetOwner(), 0);
        EXPECT_EQ(client->GetOwner(), 1);
        mSession.Pump();
        Frame(cTwoSceneSession::HOST);
        Frame(cTwoSceneSession::CLIENT);
        EXPECT_EQ(host->GetOwner(), c.mOwner) << c.mHostKind << c.mClientKind;
        EXPECT_EQ(client->GetOwner(), c.mOwner) << c.mHostKind << c.mClientKind;
        if (c.mOwner == tInfo::OWNER_NONE) {
            const tInfo& record = *host->GetDeadReckonInfo();
            EXPECT_NE(record.mFlags & tInfo::BACKOFF, 0u);
            EXPECT_GE(record.mBackoffTimer, 0.0f);
            EXPECT_LT(record.mBackoffTimer, cZombieManager::MAX_BACKOFF_SECONDS);
        }
        mSession.Pump();
        for (int32_t machine : {cTwoSceneSession::HOST, cTwoSceneSession::CLIENT}) {
            Zombies(machine).ClearUpdatingZombies();
            Zombies(machine).FreeZombie((machine == 0 ? host : client)->GetZombieIndex());
        }
    }
}

TEST_F(ZombieNetworkTest, TheCacheRefusesWhatItCannotTrustAndSharedZombiesStayLocal) {
    cZombieManager& zombies = Zombies(cTwoSceneSession::CLIENT);
    cZombieInfo* owned = Make(cTwoSceneSession::CLIENT, true);
    cZombieInfo* shared = Make(cTwoSceneSession::CLIENT, true, cZombieManager::SHARED_POOL);
    ASSERT_NE(owned, nullptr);
    ASSERT_NE(shared, nullptr);
    tZombieDeadReckonSnapshot fromHost;
    fromHost.mAnimation = WALK_KEY;
    fromHost.mPacked = ZOMBIESTATE_IDLE;  // owner bits 0: user 0
    tZombieDeadReckonSnapshot namesClient = fromHost;
    namesClient.mPacked |= 1u << tZombieDeadReckonSnapshot::OWNER_SHIFT;
    mSession.As(cTwoSceneSession::CLIENT, [&] {
        EXPECT_FALSE(zombies.CacheZombieDeadReckonInfoFromNetwork(-1, fromHost, 0));
        EXPECT_FALSE(zombies.CacheZombieDeadReckonInfoFromNetwork(zombies.GetNumZombies(), fromHost, 0));
        // A buffer that names another user than the one who sent it is dropped.
        EXPECT_FALSE(zombies.CacheZombieDeadReckonInfoFromNetwork(owned->GetZombieIndex(), namesClient, 0));
        EXPECT_EQ(owned->GetDeadReckonInfo()->mFlags & tInfo::NETWORK_DATA, 0u);
        EXPECT_TRUE(zombies.CacheZombieDeadReckonInfoFromNetwork(shared->GetZombieIndex(), fromHost, 0));
        // A record not in use only loses its received bit.
        const int32_t unused = owned->GetZombieIndex() + 1;
        EXPECT_TRUE(zombies.CacheZombieDeadReckonInfoFromNetwork(unused, fromHost, 0));
    });
    Frame(cTwoSceneSession::CLIENT);
    EXPECT_EQ(shared->GetOwner(), 1);
    EXPECT_EQ(owned->GetOwner(), 1);
    const tInfo* unusedRecord = zombies.GetDeadReckonInfo(owned->GetZombieIndex() + 1);
    ASSERT_NE(unusedRecord, nullptr);
    EXPECT_EQ(unusedRecord->mFlags & (tInfo::NETWORK_DATA | tInfo::SNAPSHOT_WAITING), 0u);

    // The host's claim of kind I takes the client's zombie over; while the zombie is held, the
    // backoff never runs down.
    tZombieDeadReckonSnapshot claimI = fromHost;
    claimI.mPacked |= 2u << tZombieDeadReckonSnapshot::OWNERSHIP_KIND_SHIFT;
    mSession.As(cTwoSceneSession::CLIENT, [&] {
        EXPECT_TRUE(zombies.CacheZombieDeadReckonInfoFromNetwork(owned->GetZombieIndex(), claimI, 0));
    });
    SetLocalKind(owned, 0);
    Frame(cTwoSceneSession::CLIENT);
    EXPECT_EQ(owned->GetOwner(), 0);
    owned->GetPriorityCalcInfo()->SetState(ZOMBIESTATE_HELDBYACTOR);
    owned->SetDesiredState(ZOMBIESTATE_HELDBYACTOR, false);
    for (int32_t frame = 0; frame < 200; ++frame) Frame(cTwoSceneSession::CLIENT);
    EXPECT_NE(owned->GetDeadReckonInfo()->mFlags & tInfo::BACKOFF, 0u);
    EXPECT_EQ(owned->GetOwner(), 0);
    // Let go, the backoff runs out after 3 seconds and nobody owns it.
    owned->GetPriorityCalcInfo()->SetState(ZOMBIESTATE_IDLE);
    owned->SetDesiredState(ZOMBIESTATE_IDLE, false);
    mSession.As(cTwoSceneSession::CLIENT, [&] { zombies.ClearUpdatingZombies(); });
    for (int32_t frame = 0; frame < 95; ++frame) Frame(cTwoSceneSession::CLIENT);
    EXPECT_EQ(owned->GetDeadReckonInfo()->mFlags & tInfo::BACKOFF, 0u);
    EXPECT_EQ(owned->GetOwner(), tInfo::OWNER_NONE);
}

TEST_F(ZombieNetworkTest, ADepartedUsersZombiesGoToNobodyInAConnectedGame) {
    cZombieInfo* zombie = Make(cTwoSceneSession::HOST, true);
    ASSERT_NE(zombie, nullptr);
    zombie->SetOwner(1);
    zombie->SetOwnershipLocked(true);
    mSession.As(cTwoSceneSession::HOST, [&] { Zombies(cTwoSceneSession::HOST).ResetAuthorityOfUser(1); });
    EXPECT_EQ(zombie->GetOwner(), tInfo::OWNER_NONE);
    EXPECT_FALSE(zombie->IsOwnershipLocked());
    EXPECT_STREQ(cZombieManager::NetUserName(0), "U1");
    EXPECT_STREQ(cZombieManager::NetUserName(4), "UN");
    EXPECT_EQ(cZombieManager::NetOwnershipLetter(2), 'I');
    EXPECT_EQ(cZombieManager::NetOwnershipLetter(3), '*');
}

TEST_F(ZombieNetworkTest, OnlyACoopHostLoadingAPreviousGameRunsTheZombiesNetworkStep) {
    cZombieInfo* zombie = Make(cTwoSceneSession::HOST, true);
    ASSERT_NE(zombie, nullptr);
    GamestateMan manager;
    struct tCase {
        int32_t mMachine;
        bool mLoadingPreviousGame;
        int32_t mSteps;  // run so far
    };
    const tCase cases[] = {{cTwoSceneSession::HOST, false, 0},
                           {cTwoSceneSession::CLIENT, true, 0},
                           {cTwoSceneSession::HOST, true, 1}};
    for (const tCase& c : cases) {
        SetSessionLoadingPreviousGame(c.mLoadingPreviousGame);
        mSession.As(c.mMachine, [&] { manager.RunCoopHostZombieStep(Zombies(cTwoSceneSession::HOST)); });
        EXPECT_EQ(manager.GetCoopHostZombieSteps(), c.mSteps);
    }
    SetSessionLoadingPreviousGame(false);
    // The step claimed the host's zombie, with the network events on again after it.
    EXPECT_EQ(zombie->GetOwner(), 0);
    EXPECT_TRUE(mSession.Game().AreNetworkEventsEnabled());
}

// The swarm manager: the saved wingman record through a bounded stream, the larva hit spacing, the
// larva step, and the queen bee of a queen-infected zombie.
#include "source/common/ai/zombieeventsmanager/zombiebeemaggotmanager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/storage/guardedstream.h"

namespace {

// The props layer and the clock of the test's.
class cTestSwarm : public cZombieBeeMaggotManager {
public:
    using cZombieBeeMaggotManager::cZombieBeeMaggotManager;
    // One SpawnProp call as the manager made it. The tests judge wingmen and queen bees by these
    // entries, since no prop is built.
    struct tSpawn {
        std::string mName;
        COORD3 mAt;
        int32_t mMode;
    };
    std::vector<tSpawn> mSpawns;
    std::vector<cDynamicProp*> mRemoved;
    int32_t mHits = 0;
    float mNow = 0.0f;
    bool mMayCreate = true;
    cGameActor* mPlayers[2] = {};

protected:
    // Keeps the arguments and hands back null, so the manager has to get through its spawn paths
    // with no prop in hand.
    cDynamicProp* SpawnProp(const char* name, const COORD3& at, int32_t mode) override {
        mSpawns.push_back({name, at, mode});
        return nullptr;
    }
    // The larva is only noted, not destroyed: the fixture's mProps still owns it, so a test can
    // compare its address after the manager has dropped it.
    void KillLarva(cDynamicProp* larva, float) override { mRemoved.push_back(larva); }
    cGameActor* GetLocalPlayer() const override { return mPlayers[0]; }
    cGameActor* GetPlayer(int32_t index) const override { return index >= 0 && index < 2 ? mPlayers[index] : nullptr; }
    // Counts the touches that got past the manager's own checks for player and spacing.
    void ProcessLarvaHit(cDynamicProp&, cGameActor&) override { ++mHits; }
    bool MayCreateQueenBee() const override { return mMayCreate; }
    float Now() const override { return mNow; }
    bool IsNightOutsideArena() const override { return false; }
};

class ZombieBeeMaggotManagerTest : public ::testing::Test {
protected:
    // The two players stand on opposite sides of x = 0, so the sign of a spawn's x tells whose
    // wingman it is.
    void SetUp() override {
        mSwarm.mPlayers[0] = &mPlayer;
        mSwarm.mPlayers[1] = &mPartner;
        mPlayer.SetPosition(COORD3(10.0f, 0.0f, 0.0f));
        mPartner.SetPosition(COORD3(-10.0f, 0.0f, 0.0f));
        mSwarm.Init();
    }
    // Makes a larva the way the manager learns of one: a prop named "Larvae" whose address arrives
    // in OnPropCreated. The name is set before that call. Transform and prop sit behind
    // unique_ptr, so the returned reference stays good when a later larva makes the vectors grow.
    cDynamicProp& Larva(const COORD3& at) {
        mTransforms.push_back(std::make_unique<tDynamicPropTransform>());
        mTransforms.back()->mPosition = at;
        mProps.push_back(std::make_unique<cDynamicProp>(&mWorld.Scene(), mTransforms.back().get(),
                                                        static_cast<int32_t>(mProps.size())));
        mProps.back()->SetName("Larvae");
        mSwarm.OnPropCreated(reinterpret_cast<tAIWord>(mProps.back().get()), 0);
        return *mProps.back();
    }

    // The order matters: the actors, the swarm and the props are built on this world's scene, and
    // destruction runs backwards, so the props go before their transforms and the world goes last.
    gametest::cGameWorld mWorld;
    gametest::cTestActor mPlayer{mWorld};
    gametest::cTestActor mPartner{mWorld, 1};
    cTestSwarm mSwarm{&mWorld.Scene()};
    std::vector<std::unique_ptr<tDynamicPropTransform>> mTransforms;
    std::vector<std::unique_ptr<cDynamicProp>> mProps;
};

// The record is ten floats, 40 bytes. Index 0 belongs to player 0 and index 9 to player 1, and a
// finite value above zero makes a bee only when the flags hold 0x40000.
TEST_F(ZombieBeeMaggotManagerTest, TheWingmanRecordRoundTripsAndMakesBeesOnlyWithTheLoadFlag) {
    // Written with no wingmen: ten zeros.
    uint8_t area[40];
    // A non-zero fill, so the zeros checked below must have been written by SerialiseSwarm.
    std::memset(area, 0xAB, sizeof(area));
    cGuardedStream writer = cGuardedStream::Writing(area, sizeof(area));
    ASSERT_TRUE(mSwarm.SerialiseSwarm(writer, 0));
    EXPECT_EQ(writer.GetPosition(), sizeof(area));
    for (uint8_t byte : area) EXPECT_EQ(byte, 0);

    // Player 0's first and player 1's last wingman had strength; an infinite or negative value none.
    const float values[10] = {5.0f, 0.0f, -1.0f, std::numeric_limits<float>::infinity(), 0.0f, 0.0f, 0.0f,
                              0.0f, 0.0f, 3.0f};
    std::memcpy(area, values, sizeof(area));
    struct tCase {
        uint32_t mFlags;
        size_t mSize;
        bool mRead;
        size_t mSpawns;
    };
    // With 39 bytes, nine values read whole (36 bytes) and the tenth finds three bytes left. The
    // one spawn still expected is from index 0: a bee is made as its value is read, not after the
    // whole record has proved good.
    const tCase cases[] = {
        {0x40000, sizeof(area), true, 2},
        {0, sizeof(area), true, 0},
        {0x40000, sizeof(area) - 1, false, 1},  // the last value does not read: the rest is skipped
    };
    for (const tCase& c : cases) {
        // The cases share one swarm and the list only grows, so it is emptied before each read.
        mSwarm.mSpawns.clear();
        cGuardedStream reader = cGuardedStream::Reading(area, c.mSize);
        EXPECT_EQ(mSwarm.SerialiseSwarm(reader, c.mFlags), c.mRead) << c.mFlags << " " << c.mSize;
        ASSERT_EQ(mSwarm.mSpawns.size(), c.mSpawns) << c.mFlags << " " << c.mSize;
    }
    mSwarm.mSpawns.clear();
    cGuardedStream reader = cGuardedStream::Reading(area, sizeof(area));
    mSwarm.SerialiseSwarm(reader, 0x40000);
    ASSERT_EQ(mSwarm.mSpawns.size(), 2u);
    EXPECT_EQ(mSwarm.mSpawns[0].mName, cZombieBeeMaggotManager::SWARM_PROP_NAME);
    EXPECT_FLOAT_EQ(mSwarm.mSpawns[0].mAt.x, 10.0f);
    EXPECT_FLOAT_EQ(mSwarm.mSpawns[0].mAt.y, 1.524f) << "above the player";
    EXPECT_FLOAT_EQ(mSwarm.mSpawns[1].mAt.x, -10.0f) << "player 1's";
}

// The wait belongs to the player, not to the larva: the second larva is refused at 11.5 because
// the first one hit at 10.0, 1.5 s before.
TEST_F(ZombieBeeMaggotManagerTest, TwoLarvaeWithinTwoSecondsHitOnce) {
    cDynamicProp& first = Larva(COORD3(0.0f, 5.0f, 0.0f));
    cDynamicProp& second = Larva(COORD3(0.0f, 5.0f, 0.0f));
    const tAIWord player = reinterpret_cast<tAIWord>(&mPlayer);
    mSwarm.mNow = 10.0f;
    mSwarm.OnObjectCollision(player, reinterpret_cast<tAIWord>(&first), 0);
    mSwarm.mNow = 11.5f;
    mSwarm.OnObjectCollision(player, reinterpret_cast<tAIWord>(&second), 0);
    EXPECT_EQ(mSwarm.mHits, 1);
    // 2.5 s after the hit but only 1.0 s after the refused touch. The final hit counts, so neither
    // a refused touch nor the partner's touch restarts the wait.
    mSwarm.mNow = 12.5f;
    mSwarm.OnObjectCollision(reinterpret_cast<tAIWord>(&mPartner), reinterpret_cast<tAIWord>(&second), 0);
    EXPECT_EQ(mSwarm.mHits, 1) << "only the local player is stung";
    mSwarm.OnObjectCollision(player, reinterpret_cast<tAIWord>(&second), 0);
    EXPECT_EQ(mSwarm.mHits, 2);
}

// The close larva is removed in the first step and the other stays, being 10 units from either
// player.
TEST_F(ZombieBeeMaggotManagerTest, ALarvaStingsWithinReachAndDiesAtTheEndOfItsLife) {
    cDynamicProp& close = Larva(COORD3(10.0f, 0.3f, 0.0f));  // 0.09 from the player, squared
    cDynamicProp& away = Larva(COORD3(0.0f, 0.0f, 0.0f));
    ASSERT_EQ(mSwarm.GetLarvaCount(), 2);
    mSwarm.mNow = 1.0f;
    mSwarm.Update(0.1f);
    ASSERT_EQ(mSwarm.mRemoved.size(), 1u);
    EXPECT_EQ(mSwarm.mRemoved[0], &close);
    EXPECT_EQ(mSwarm.GetLarvaCount(), 1);
    // The other one runs out: 15 s of life, then it goes on the step after.
    for (int32_t step = 0; step < 16; ++step) mSwarm.Update(1.0f);
    // The first Update already used 0.1 s, so fifteen of the sixteen steps bring the larva to 15.1
    // s and the last one is left for its removal.
    ASSERT_EQ(mSwarm.mRemoved.size(), 2u);
    EXPECT_EQ(mSwarm.mRemoved[1], &away);
    EXPECT_EQ(mSwarm.GetLarvaCount(), 0);
}

TEST_F(ZombieBeeMaggotManagerTest, AQueenInfectedZombieGetsItsBeeWhereTheMachineMayMakeOne) {
    cZombieRecordArray zombies(2, &mWorld.Scene());
    cZombieInfo* infected = zombies.TakeInUse(0, 0, 0);
    infected->mStatusFlags |= cZombieInfo::STATUS_SPECIAL;
    infected->StorePosition(COORD3(1.0f, 2.0f, 3.0f));
    cZombieInfo* plain = zombies.TakeInUse(1, 0, 0);
    mSwarm.OnNotify217(plain);
    EXPECT_TRUE(mSwarm.mSpawns.empty());
    // The refusal comes before the accepted notice on the same zombie, so it also shows that a
    // refused notice does not use up the zombie's bee.
    mSwarm.mMayCreate = false;
    mSwarm.OnNotify217(infected);
    EXPECT_TRUE(mSwarm.mSpawns.empty()) << "a client still waiting for its peer";
    mSwarm.mMayCreate = true;
    mSwarm.OnNotify217(infected);
    ASSERT_EQ(mSwarm.mSpawns.size(), 1u);
    EXPECT_EQ(mSwarm.mSpawns[0].mName, "QueenBee");
    EXPECT_EQ(mSwarm.mSpawns[0].mMode, 4);
    // The bee starts from the position stored in the zombie's record, here z = 3.
    EXPECT_FLOAT_EQ(mSwarm.mSpawns[0].mAt.z, 3.0f);
}

}  // namespace

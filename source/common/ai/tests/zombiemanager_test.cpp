// The zombie manager's array, pools and checksums, creation, freeing and destroy requests, the one
// resolver of received indices, and two managers that agree on the same requests.
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "library/physicslib/common/physicslib.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/physics/physics.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/combatmanager/combatmanager.h"
#include "source/common/ai/physics/zombieaabbphantom.h"
#include "source/common/ai/tests/zombiepools.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/assets/tests/testfamily.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/eventreferences.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/render/zombierenderer.h"

namespace {

using testsupport::EvenPoolConfig;
using testsupport::PrepareZombiePools;

// The checksum as written: for each byte, low byte first, its bits from bit 0 up, the value shifted
// left and XORed with 0xEDB88320 when the bit differs from its top bit.
uint32_t ReferenceStep(uint32_t crc, int32_t signedIndex) {
    // Only the low 16 bits take part, so a negated index enters in two's complement: -1 is fed as
    // 0xFFFF. Index 0 has no distinct negative, so taking it and giving it back feed the same
    // bits.
    const uint16_t value = static_cast<uint16_t>(signedIndex);
    for (uint8_t byte : {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)}) {
        for (int bit = 0; bit < 8; ++bit) {
            const bool data = ((byte >> bit) & 1) != 0;
            const bool top = (crc & 0x80000000u) != 0;
            // Worked from a value of 0 with index 1: bit 0 is set and the top bit clear, which
            // gives 0xEDB88320; the next bit is clear but the top bit is now set, which gives
            // 0xDB710640 ^ 0xEDB88320 = 0x36C98560. Index 0 fed to a value of 0 leaves it 0.
            crc = (crc << 1) ^ (data != top ? 0xEDB88320u : 0u);
        }
    }
    return crc;
}

// Each request carries the same position, so zombies made through this helper all start at (1, 0,
// 2). The radius checks in the destroy-request test depend on that.
tZombieCreateRequest Request(int32_t pool, int32_t set = 0) {
    tZombieCreateRequest request;
    request.mPool = pool;
    request.mSet = set;
    request.mPosition = COORD3(1.0f, 0.0f, 2.0f);
    return request;
}

// Restores the setting the constructor reads.
class cPopulationLimit {
public:
    // The initialiser list runs before the body, so the old setting is kept before the new one
    // overwrites it.
    explicit cPopulationLimit(int32_t limit) : mSaved(gConfig.zombie_population_max_num_limit) {
        gConfig.zombie_population_max_num_limit = limit;
    }
    // This also runs when an ASSERT returns early from a test, so a failing case does not carry
    // its limit into the tests that follow.
    ~cPopulationLimit() { gConfig.zombie_population_max_num_limit = mSaved; }

private:
    int32_t mSaved;
};

TEST(ZombieManager, TheLevelsArrayIsPartitionedWithTheLowestIndexOnTop) {
    struct tCase {
        int32_t mLimit;  // the setting at construction
        int32_t mConfigured;
        int32_t mTotal;
        int32_t mCapacity;
        int32_t mSaved;
    };
    // With a limit of 0 the total is the configured count plus 300, cut to 8191, and the saved
    // total is that result less 300: 9000 gives 9300, cut to 8191, saved as 7891. A limit takes
    // the place of both count and extra, so 500 stays 500 and 20000 is cut to 8191. The capacity
    // is the larger of the total and 7610.
    for (const tCase& each : {tCase{0, 1000, 1300, 7610, 1000}, tCase{0, 7400, 7700, 7700, 7400},
                              tCase{500, 1000, 500, 7610, 500}, tCase{0, 9000, 8191, 8191, 7891},
                              tCase{20000, 0, 8191, 8191, 8191}}) {
        // The limit has to stand before the manager on the next line, whose constructor reads it.
        // Being declared first, it is also put back only after the manager is gone.
        cPopulationLimit limit(each.mLimit);
        cZombieManager zombies;
        tZombiePoolConfig config = EvenPoolConfig(each.mConfigured);
        config.mFraction[0] = 0.3f;
        config.mFraction[1] = 0.3f;
        config.mFraction[2] = 0.0f;  // a pool the level does not use has no stack
        ASSERT_TRUE(zombies.AllocateZombies(config)) << each.mConfigured;
        EXPECT_EQ(zombies.GetTotalZombies(), each.mTotal) << each.mConfigured;
        EXPECT_EQ(zombies.GetZombieCapacity(), each.mCapacity) << each.mConfigured;
        EXPECT_EQ(zombies.GetSavedZombieTotal(), each.mSaved) << each.mConfigured;
        const tZombiePoolConfig& kept = zombies.GetPoolConfig();
        int32_t sum = 0;
        for (int32_t pool = 0; pool < cZombieManager::NUM_POOLS; ++pool) {
            // Pools lie end to end in the array, so each base is the sum of the sizes before it.
            // With a total of 1300 pool 0 holds 390 records, so pool 1 starts at 390; a pool of
            // size 0 shares its base with the pool after it.
            EXPECT_EQ(kept.mBase[pool], sum) << pool;
            sum += kept.mSize[pool];
            EXPECT_EQ(zombies.GetPoolFreeCount(pool), kept.mSize[pool]) << pool;
            // The top of a fresh stack is the pool's lowest index, so creation hands out indices
            // upwards from the base. A pool without records has no top and answers -1.
            EXPECT_EQ(zombies.PeekPool(pool), kept.mSize[pool] > 0 ? kept.mBase[pool] : -1) << pool;
        }
        EXPECT_EQ(sum, each.mTotal) << "the last pool takes the remainder";
        // The expected size repeats the float product and the truncation towards zero, because a
        // size worked out in double or rounded could differ by one record.
        EXPECT_EQ(kept.mSize[0], static_cast<int32_t>(static_cast<float>(each.mTotal) * 0.3f));
        EXPECT_EQ(zombies.GetPoolCapacity(2), 0);
        EXPECT_EQ(zombies.GetPoolCount(cZombieManager::ALL_POOLS), 0);
    }
    cZombieManager zombies;
    tZombiePoolConfig bad = EvenPoolConfig(10);
    // Six is one pool more than the manager has. The refusal must leave nothing allocated, which
    // the null record lookup below confirms.
    bad.mPoolCount = 6;
    EXPECT_FALSE(zombies.AllocateZombies(bad));
    EXPECT_EQ(zombies.GetZombieInfo(0), nullptr) << "null before allocation";
}

TEST(ZombieManager, ChecksumsFollowEveryPopAndPushAndFreeingTwiceChangesNothing) {
    cZombieManager zombies;
    ASSERT_TRUE(PrepareZombiePools(zombies, 100));
    // Pool 1 is used because its base lies above 0 once pool 0 has records, so a negated index and
    // a plain one feed different bits to the checksum.
    const int32_t base = zombies.GetPoolConfig().mBase[1];
    const int32_t size = zombies.GetPoolConfig().mSize[1];
    uint32_t push = 0;
    // The stack is filled from the highest index down so that the lowest ends on top. The checksum
    // depends on order, so the reference has to walk the same way.
    for (int32_t index = base + size - 1; index >= base; --index) push = ReferenceStep(push, index);
    EXPECT_EQ(zombies.GetPoolChecksum(1), push) << "the partition's pushes";
    // Filling the stacks at allocation moves the push checksum alone. A later free moves both, as
    // the steps below show.
    EXPECT_EQ(zombies.GetPoolPopChecksum(1), 0u);

    cZombieInfo* first = zombies.CreateZombie(Request(1));
    cZombieInfo* second = zombies.CreateZombie(Request(1));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetZombieIndex(), base);
    EXPECT_EQ(second->GetZombieIndex(), base + 1);
    uint32_t pop = 0;
    // A pop steps both checksums: the push checksum takes the negated index and the pop checksum
    // the index itself. Two pops therefore feed -base and then -(base + 1) to one, and base and
    // then base + 1 to the other.
    push = ReferenceStep(ReferenceStep(push, -base), -(base + 1));
    pop = ReferenceStep(ReferenceStep(pop, base), base + 1);
    EXPECT_EQ(zombies.GetPoolChecksum(1), push);
    EXPECT_EQ(zombies.GetPoolPopChecksum(1), pop);
    EXPECT_EQ(zombies.GetPoolCount(1), 2);
    // GetNumZombies reaches one past the highest index handed out, which is base + 2 here, while
    // the pool's own count is 2. A loop bounded by it also meets records that are not in use.
    EXPECT_EQ(zombies.GetNumZombies(), base + 2);

    zombies.FreeZombie(base);
    // A free mirrors a pop: the push checksum takes the plain index and the pop checksum the
    // negated one. Neither goes back to its earlier value, so the checksums tell the history and
    // not just the present content.
    push = ReferenceStep(push, base);
    pop = ReferenceStep(pop, -base);
    EXPECT_EQ(zombies.GetPoolChecksum(1), push);
    EXPECT_EQ(zombies.GetPoolPopChecksum(1), pop);
    // The second free finds the record no longer in use and pushes nothing. A second push would
    // put the index on the stack twice, and two later creations would share one record.
    zombies.FreeZombie(base);
    EXPECT_EQ(zombies.GetPoolChecksum(1), push) << "freed already";
    EXPECT_EQ(zombies.GetPoolPopChecksum(1), pop);
    EXPECT_EQ(zombies.PeekPool(1), base) << "the freed index is handed out next";
    // The pool follows from where the index lies in the array, so a freed zombie still belongs to
    // pool 1.
    EXPECT_EQ(zombies.GetPoolOfZombie(base), 1);

    // Emptying a pool starts its push checksum over.
    zombies.EmptyPool(1);
    EXPECT_EQ(zombies.GetPoolChecksum(1), 0u);
    // Creation takes from the requested pool alone. Pool 0 still has free records here, yet none
    // is borrowed.
    EXPECT_EQ(zombies.CreateZombie(Request(1)), nullptr) << "an empty pool";
}

TEST(ZombieManager, HostilePoolsIndicesAndRequestsAreRefused) {
    cZombieManager zombies;
    tZombiePoolConfig config = EvenPoolConfig(50);
    config.mFraction[3] = 0.0f;
    ASSERT_TRUE(zombies.AllocateZombies(config));
    // A request for a set that is not loaded is refused, so all sets are marked loaded first and
    // set 7 is then taken out as the one exception.
    for (int32_t set = 0; set < cZombieManager::NUM_BODY_TYPES; ++set) zombies.SetBodyTypeLoaded(set, true);
    zombies.SetBodyTypeLoaded(7, false);
    struct tCase {
        int32_t mPool;
        int32_t mSet;
        bool mMade;
    };
    // Pools -1 and 5 lie outside the range, and pool 3 is valid but has no records. Set 35 is
    // accepted while 36 and -1 are refused, and set 7 is in range but not loaded.
    for (const tCase& each : {tCase{-1, 0, false}, tCase{5, 0, false}, tCase{3, 0, false}, tCase{0, 36, false},
                              tCase{0, -1, false}, tCase{0, 7, false}, tCase{0, 35, true}, tCase{4, 0, true}}) {
        const uint32_t before = zombies.GetPoolChecksum(0);
        EXPECT_EQ(zombies.CreateZombie(Request(each.mPool, each.mSet)) != nullptr, each.mMade)
            << "pool " << each.mPool << " set " << each.mSet;
        if (!each.mMade) {
            // The checksum is a stricter witness than a free count: a zombie popped and pushed
            // back would restore the count but still move the checksum.
            EXPECT_EQ(zombies.GetPoolChecksum(0), before);
        }
    }
    const int32_t capacity = zombies.GetZombieCapacity();
    // These are one below the first record, one past the last record and the largest 16-bit value.
    // Freeing, releasing and requesting destruction must all ignore them, and the pool lookup
    // answers ALL_POOLS for want of a real pool.
    for (int32_t index : {-1, capacity, 0xFFFF}) {
        zombies.FreeZombie(index);
        zombies.ReleaseZombie(0, index);
        zombies.RequestDestroyZombie(index, 1);
        EXPECT_EQ(zombies.GetPoolOfZombie(index), cZombieManager::ALL_POOLS) << index;
    }
    EXPECT_EQ(zombies.GetDestroyRequestCount(), 0);
    // A push onto a full stack is refused.
    const uint32_t full = zombies.GetPoolChecksum(2);
    // Pool 2 has handed nothing out, so its stack already holds every index it owns, this one
    // included. Accepting the push would list the same record twice.
    zombies.ReleaseZombie(2, zombies.GetPoolConfig().mBase[2]);
    EXPECT_EQ(zombies.GetPoolFreeCount(2), zombies.GetPoolCapacity(2));
    EXPECT_EQ(zombies.GetPoolChecksum(2), full);
    // Pool 5 sums every pool; queries above it answer nothing or the total.
    EXPECT_EQ(zombies.GetPoolCount(cZombieManager::ALL_POOLS), 2);
    // Two requests of the table succeeded, one in pool 0 and one in pool 4, so the sum of the free
    // counts is the total less 2.
    EXPECT_EQ(zombies.GetPoolFreeCount(cZombieManager::ALL_POOLS), zombies.GetTotalZombies() - 2);
    // Above ALL_POOLS the free count is 0 and the count in use comes out as the whole total, so a
    // caller must not read this answer as a real pool's population.
    EXPECT_EQ(zombies.GetPoolCount(6), zombies.GetTotalZombies());
    EXPECT_EQ(zombies.GetPoolFreeCount(6), 0);
    // Index 5 stands for a sum and has no stack, checksum or fraction of its own, so these three
    // queries answer with their empty values.
    EXPECT_EQ(zombies.PeekPool(5), -1);
    EXPECT_EQ(zombies.GetPoolChecksum(5), 0u);
    EXPECT_EQ(zombies.GetPoolFraction(5), 0.0f);
    // The zombies of a pool stop at the capacity given.
    int32_t one[1] = {-1};
    EXPECT_EQ(zombies.GetZombiesOfPool(0, one, 1), 1);
    // With a capacity of 0 nothing is written, so a null array is accepted.
    EXPECT_EQ(zombies.GetZombiesOfPool(0, nullptr, 0), 0);
}

// A zombified survivor takes a survivor slot of the level's renderer as its set: with no renderer, or
// no slot to be had (here no character slots exist), the request is refused before a zombie is taken,
// whatever set it names; the override does not apply to it.
TEST(ZombieManager, AZombifiedSurvivorWithoutASurvivorSlotIsRefusedBeforeAZombieIsTaken) {
    cZombieManager zombies;
    ASSERT_TRUE(zombies.AllocateZombies(EvenPoolConfig(50)));
    for (int32_t set = 0; set < cZombieManager::NUM_BODY_TYPES; ++set) zombies.SetBodyTypeLoaded(set, true);
    // An ordinary zombie, made before the renderer and released after: it frees no survivor slot.
    cZombieInfo* zombie = zombies.CreateZombie(Request(0, 2));
    ASSERT_NE(zombie, nullptr);
    // The pass without a renderer has to come first, because the second pass creates one that
    // stays for the rest of the test.
    for (bool withRenderer : {false, true}) {
        if (withRenderer) zombies.CreateRenderer(nullptr, false);
        // Set 40 would be refused for an ordinary zombie as out of range, while 0 and 32 are
        // loaded. With a survivor model named, all three end the same way.
        for (int32_t set : {0, 32, 40}) {
            tZombieCreateRequest request = Request(0, set);
            request.mSurvivorModel = "sample_survivor";
            const uint32_t before = zombies.GetPoolChecksum(0);
            const int32_t free = zombies.GetPoolFreeCount(0);
            EXPECT_EQ(zombies.CreateZombie(request), nullptr) << withRenderer << " " << set;
            // Both the checksum and the free count are compared, since a zombie taken and then
            // returned would leave the count equal but not the checksum.
            EXPECT_EQ(zombies.GetPoolChecksum(0), before);
            EXPECT_EQ(zombies.GetPoolFreeCount(0), free);
        }
        if (withRenderer) {
            // The three refused requests have not used up a slot either.
            EXPECT_TRUE(zombies.GetRenderer()->HasFreeSurvivorSlot());
        }
    }
    testsupport::cAssertRecorder::Clear();
    // This zombie has body type 2 and never held a survivor slot. Releasing it while a renderer
    // exists must not be taken for a survivor giving its slot back.
    zombies.FreeZombie(zombie->GetZombieIndex());
    EXPECT_TRUE(zombies.GetRenderer()->HasFreeSurvivorSlot());
}

TEST(ZombieManager, TheSetOverrideDrawsAtMostOncePerSetThenKeepsTheRequestedSet) {
    cZombieManager zombies;
    ASSERT_TRUE(zombies.AllocateZombies(EvenPoolConfig(10)));
    zombies.SetBodyTypeLoaded(33, true);  // none of the named sets is loaded
    // Set 33 is the only one loaded, so the override finds nothing it can use. The creation still
    // succeeds and falls back on the set of the request.
    zombies.SetZombieSetOverride(33);
    cZombieInfo* zombie = zombies.CreateZombie(Request(4, 33));
    ASSERT_NE(zombie, nullptr);
    EXPECT_EQ(zombie->mBodyType, 33);
    zombies.SetBodyTypeLoaded(5, true);
    // Override 6 names set 5, which was loaded just above, so it now wins over the requested set
    // 33.
    zombies.SetZombieSetOverride(6);
    zombie = zombies.CreateZombie(Request(4, 33));
    ASSERT_NE(zombie, nullptr);
    EXPECT_EQ(zombie->mBodyType, 5) << "override v means set v - 1";
}

TEST(ZombieManager, FreeingAndReuseMoveTheGenerationSoHeldHandlesResolveToNone) {
    cZombieManager zombies;
    ASSERT_TRUE(PrepareZombiePools(zombies));
    cZombieInfo* zombie = zombies.CreateZombie(Request(0));
    ASSERT_NE(zombie, nullptr);
    // The handle remembers the record's generation along with the zombie. Get compares the two, so
    // a handle goes stale without anyone having to visit it.
    const tZombieHandle held = tZombieHandle::Of(zombie);
    EXPECT_EQ(held.Get(), zombie);
    zombies.FreeZombie(zombie->GetZombieIndex());
    EXPECT_EQ(held.Get(), nullptr);
    EXPECT_EQ(zombies.ResolveZombieIndex(zombie->GetZombieIndex()), nullptr);
    cZombieInfo* again = zombies.CreateZombie(Request(0));
    // The freed index went on top of its stack, so the next creation in pool 0 returns the same
    // address and index. Only the generation tells the two lives apart, which is why the old
    // handle must stay empty.
    ASSERT_EQ(again, zombie) << "the same record comes back";
    EXPECT_EQ(held.Get(), nullptr) << "a reuse is seen";
    EXPECT_EQ(tZombieHandle::Of(again).Get(), again);
}

TEST(ZombieManager, DestroyRequestsKeepKindIndexAndDoneApart) {
    cZombieManager zombies;
    ASSERT_TRUE(PrepareZombiePools(zombies));
    std::vector<int32_t> made;
    // The entries are 0, 3 and 4 in pool 0, entry 1 in pool 1 and entry 2 in the shared pool 4.
    // The checks below refer to them by these positions.
    for (int32_t pool : {0, 1, 4, 0, 0}) made.push_back(zombies.CreateZombie(Request(pool))->GetZombieIndex());
    // Kind 2 only for the shared pool or the local one (pool 0 without a scene).
    zombies.RequestDestroyZombie(made[1], 2);
    EXPECT_EQ(zombies.GetDestroyRequestCount(), 0) << "another player's pool";
    // Pool 4 is the shared pool, so kind 2 is accepted here and becomes request 0. The next line
    // makes made[0] request 1, and its second request is dropped although the kind differs.
    zombies.RequestDestroyZombie(made[2], 2);
    zombies.RequestDestroyZombie(made[0], 3);
    zombies.RequestDestroyZombie(made[0], 1);
    EXPECT_EQ(zombies.GetDestroyRequestCount(), 2) << "a queued zombie is asked once";
    zombies.RequestDestroyZombie(made[3], 4);
    ASSERT_EQ(zombies.GetDestroyRequestCount(), 3);
    EXPECT_EQ(zombies.GetDestroyRequest(2)->mKind, 4);
    EXPECT_FALSE(zombies.GetDestroyRequest(2)->mDone);

    // Kinds 2 and 3 are carried out at once. Their entries stay in the list marked done, so the
    // count remains 3 and callers have to look at mDone and not only at the count.
    zombies.ProcessDestroyRequests();
    EXPECT_FALSE(zombies.GetZombieInfo(made[0])->IsInUse());
    EXPECT_FALSE(zombies.GetZombieInfo(made[2])->IsInUse());
    EXPECT_TRUE(zombies.GetDestroyRequest(0)->mDone);
    EXPECT_TRUE(zombies.GetDestroyRequest(1)->mDone);
    ASSERT_EQ(zombies.GetDestroyRequestCount(), 3) << "kind 4 waits for the release handshake";
    EXPECT_FALSE(zombies.GetDestroyRequest(2)->mDone);
    tZombieDeadReckonInfo* net = zombies.GetDeadReckonInfo(made[3]);
    // Setting the release state to 4 lets the next pass finish the kind 4 entry. Until then each
    // pass leaves that entry as it is.
    net->mFlags |= 4u << tZombieDeadReckonInfo::RELEASE_STATE_SHIFT;
    zombies.ProcessDestroyRequests();
    EXPECT_EQ(zombies.GetDestroyRequestCount(), 2) << "the handshake's entry goes";
    // Of the five made, 0 and 2 are destroyed and 3 was queued, which leaves 1 and 4.
    EXPECT_EQ(zombies.GetNumAliveZombies(), 2) << "destroyed or queued zombies are not alive";

    // In a radius: only what is near, and never a spared one.
    zombies.GetZombieInfo(made[4])->StorePosition(COORD3(50.0f, 0.0f, 0.0f));
    // Zombies 1 and 3 stand exactly at this centre, but 1 is in another player's pool and 3 was
    // requested before. Zombie 4 has been moved about 49 units away, so nothing is added.
    zombies.DestroyZombiesInRadius(COORD3(1.0f, 0.0f, 2.0f), 5.0f, false);
    EXPECT_EQ(zombies.GetDestroyRequestCount(), 2) << "the near ones are queued already or another's";
    // Only zombie 4 lies within 1 unit of this point, and it belongs to pool 0, so exactly one
    // request is added.
    zombies.DestroyZombiesInRadius(COORD3(50.0f, 0.0f, 0.0f), 1.0f, false);
    EXPECT_EQ(zombies.GetDestroyRequestCount(), 3);
}

TEST(ZombieManager, TheScenesReferencesResolveOnlyZombiesInUse) {
    gametest::cGameWorld world;
    cZombieManager& zombies = *world.Scene().GetZombieManager();
    cEventReferences* references = world.Scene().GetEventReferences();
    ASSERT_NE(references, nullptr);
    EXPECT_EQ(references->GetZombieInfo(0), nullptr) << "before allocation";
    ASSERT_TRUE(PrepareZombiePools(zombies));
    cZombieInfo* zombie = zombies.CreateZombie(Request(0));
    ASSERT_NE(zombie, nullptr);
    const int32_t index = zombie->GetZombieIndex();
    EXPECT_EQ(references->GetZombieInfo(index), zombie);
    EXPECT_EQ(references->GetZombieIndex(zombie), index);
    // index + 1 is a real record that has not been handed out, so being inside the array is not
    // enough to resolve. The others are the markers for no zombie and the first index past the
    // array.
    for (int32_t other : {index + 1, -1, ZOMBIE_INDEX13_NONE, 0xFFFF, zombies.GetZombieCapacity()})
        EXPECT_EQ(references->GetZombieInfo(other), nullptr) << other;
    zombies.FreeZombie(index);
    EXPECT_EQ(references->GetZombieInfo(index), nullptr);
    // The reverse lookup checks use as well: a freed record answers 0xFFFF and not the index it
    // still occupies.
    EXPECT_EQ(references->GetZombieIndex(zombie), 0xFFFF);
    zombies.UnloadLevel();
}

// The level's one edge detector: made in the physics world as the level loads, the same one through the
// level, replaced (never added twice) by a second load and out of the world once the level unloads.
TEST(ZombieManager, TheLevelsEdgeDetectorLivesInThePhysicsWorldFromLoadToUnload) {
    // The physics library has to exist before the game world is made, and the inner block ends the
    // world before the library is destroyed.
    ASSERT_TRUE(CreateLibPhysics(0x1100000));
    ASSERT_TRUE(gLibPhysics->Setup(false));
    {
        gametest::cGameWorld world;
        cZombieManager& zombies = *world.Scene().GetZombieManager();
        physics::cWorld* kit = physics::cWorld::Get();
        ASSERT_NE(kit, nullptr);
        const int32_t before = kit->GetNumPhantoms();
        EXPECT_EQ(zombies.GetAabbPhantom(), nullptr);
        // The second load runs without an unload in between. The phantom count must still be one
        // above the start, so the first detector has left the world by then.
        for (int32_t load = 0; load < 2; ++load) {
            zombies.LoadLevel();
            ASSERT_NE(zombies.GetAabbPhantom(), nullptr);
            EXPECT_TRUE(physics::IsInWorld(zombies.GetAabbPhantom()->GetPhantom()));
            EXPECT_EQ(kit->GetNumPhantoms(), before + 1) << load;
        }
        zombies.UnloadLevel();
        EXPECT_EQ(zombies.GetAabbPhantom(), nullptr);
        EXPECT_EQ(kit->GetNumPhantoms(), before);
    }
    DestroyLibPhysics();
    // The object ids are global to the process, so they are reset here and the next test does not
    // continue this one's numbering.
    ResetPhysicsObjectIds();
}

// An offline level's pools come from the game's own plan: the full crowd of 4,096 (and the partition's
// 300) in the first pool, less the shared pool's 0.4%, with no setting or count given.
TEST(ZombieManager, AnOfflineLevelTakesTheFullCrowdInFivePoolsFromThePlan) {
    ASSERT_TRUE(CreateLibPhysics(0x1100000));
    ASSERT_TRUE(gLibPhysics->Setup(false));
    {
        gametest::cGameWorld world;
        cZombieManager& zombies = *world.Scene().GetZombieManager();
        zombies.LoadLevel();
        ASSERT_TRUE(zombies.AllocateZombies());
        const int32_t total = 4096 + cZombieManager::POOL_PARTITION_EXTRA;
        EXPECT_EQ(zombies.GetTotalZombies(), total);
        EXPECT_EQ(zombies.GetPoolConfig().mPoolCount, cZombieManager::NUM_POOLS);
        // The total is 4396, and 4396 * 0.996 is 4378.4, cut to 4378. The shared pool takes the
        // remaining 18, so no record is lost to the truncation.
        const int32_t first = static_cast<int32_t>(static_cast<float>(total) * (1.0f - 0.004f));
        const int32_t sizes[cZombieManager::NUM_POOLS] = {first, 0, 0, 0, total - first};
        for (int32_t pool = 0; pool < cZombieManager::NUM_POOLS; ++pool)
            EXPECT_EQ(zombies.GetPoolFreeCount(pool), sizes[pool]) << pool;
        zombies.UnloadLevel();
    }
    DestroyLibPhysics();
    ResetPhysicsObjectIds();
}

// What each machine's manager says after a step: every pool's two checksums.
std::vector<uint32_t> Checksums(const cZombieManager& zombies) {
    std::vector<uint32_t> sums;
    for (int32_t pool = 0; pool < cZombieManager::NUM_POOLS; ++pool) {
        // The sums alternate, push then pop, so a difference at position 3 belongs to the pop
        // checksum of pool 1.
        sums.push_back(zombies.GetPoolChecksum(pool));
        sums.push_back(zombies.GetPoolPopChecksum(pool));
    }
    return sums;
}

// Sets 0 and 2, whose classes draw between two behaviours with animation sets, for the picks.
const char* const SET_DEFINITIONS =
    "cZombieAnimSetItem SlowSet { IdleAnimation = 101 }\n"
    "cZombieAnimSetItem FastSet { IdleAnimation = 102 }\n"
    "cZombieAnimSetItem LurchSet { IdleAnimation = 103 }\n"
    "cZombieBehaviourItem Shamble { AnimSetNames0 = \"SlowSet\" AnimSetNames1 = \"FastSet\" }\n"
    "cZombieBehaviourItem Lunge { AnimSetNames0 = \"LurchSet\" }\n"
    "cZombieClassItem zombie_fat { BehaviourNames0 = \"Shamble\" ChanceOfBehaviour0 = 30 "
    "BehaviourNames1 = \"Lunge\" ChanceOfBehaviour1 = 70 }\n"
    "cZombieClassItem zombie_skinny { BehaviourNames0 = \"Lunge\" ChanceOfBehaviour0 = 50 "
    "BehaviourNames1 = \"Shamble\" ChanceOfBehaviour1 = 50 }\n";

TEST(ZombieManager, TwoManagersGivenTheSameRequestsAgreeAndAnotherOrderDiffers) {
    testfamily::cFamilyFixture family;
    cItemManager items;
    cItemManager::SetInstance(&items);
    const char* cursor = SET_DEFINITIONS;
    // The definitions have to be parsed before LoadZombieSets runs for the managers, or the sets
    // would find no classes to draw from.
    ASSERT_TRUE(items.ParseFile(SET_DEFINITIONS, &cursor, nullptr, 0, "zombiemanager_test.txt"));
    struct tStep {
        bool mCreate;
        int32_t mPool;
        int32_t mNth;  // the zombie freed: the n-th made
    };
    // Step 7 frees the first zombie a second time and must change nothing on either side. Steps 8
    // and 9 then reuse the indices freed in steps 4 and 6, so the run covers reuse as well as
    // first use.
    const std::vector<tStep> steps = {{true, 0, 0},  {true, 1, 0},  {true, 4, 0},  {true, 0, 0}, {false, 0, 0},
                                      {true, 1, 0},  {false, 0, 2}, {false, 0, 0}, {true, 0, 0}, {true, 4, 0},
                                      {false, 0, 4}, {false, 0, 3}};
    cZombieManager managers[2];
    std::vector<int32_t> made[2];
    // Both managers draw from the one item manager, so equal picks are equal pointers and
    // comparing addresses is enough.
    std::vector<const void*> drawn[2];
    for (cZombieManager& each : managers) {
        each.LoadZombieSets();
        ASSERT_TRUE(PrepareZombiePools(each, 40));
    }
    for (size_t n = 0; n < steps.size(); ++n) {
        for (int32_t machine = 0; machine < 2; ++machine) {
            if (steps[n].mCreate) {
                // Even steps ask for set 0 and odd steps for set 2, so both classes with their
                // different chances are drawn from.
                cZombieInfo* zombie = managers[machine].CreateZombie(Request(steps[n].mPool, static_cast<int32_t>(n % 2) * 2));
                ASSERT_NE(zombie, nullptr);
                made[machine].push_back(zombie->GetZombieIndex());
                drawn[machine].push_back(zombie->GetBehaviourItem());
                drawn[machine].push_back(zombie->GetAnimSetItem());
                EXPECT_NE(zombie->GetAnimSetItem(), nullptr) << "step " << n;
            } else {
                managers[machine].FreeZombie(made[machine][steps[n].mNth]);
            }
        }
        // Both machines take step n before anything is compared, so the first failure names the
        // step where they parted.
        EXPECT_EQ(Checksums(managers[0]), Checksums(managers[1])) << "step " << n;
        EXPECT_EQ(made[0], made[1]) << "step " << n;
        EXPECT_EQ(drawn[0], drawn[1]) << "step " << n;
    }
    // The global pointer is cleared while the item manager is still alive. The managers made below
    // only compare checksums and need no definitions.
    cItemManager::SetInstance(nullptr);
    // The same indices taken back in another order give other checksums.
    cZombieManager a, b;
    ASSERT_TRUE(PrepareZombiePools(a, 40));
    ASSERT_TRUE(PrepareZombiePools(b, 40));
    const int32_t first = a.CreateZombie(Request(0))->GetZombieIndex();
    const int32_t second = a.CreateZombie(Request(0))->GetZombieIndex();
    b.CreateZombie(Request(0));
    b.CreateZombie(Request(0));
    // Up to here a and b have done the same. Afterwards both hold the same free indices, but a has
    // the second zombie's index on top and b the first's, so their next creations would differ.
    // The checksum shows this where a count could not.
    a.FreeZombie(first);
    a.FreeZombie(second);
    b.FreeZombie(second);
    b.FreeZombie(first);
    EXPECT_NE(a.GetPoolChecksum(0), b.GetPoolChecksum(0));
    EXPECT_NE(a.GetPoolPopChecksum(0), b.GetPoolPopChecksum(0));
}

TEST(ZombieManager, TheBroadcastManagersCreationMakesARealZombieAndDestroyRequestsTellThePeers) {
    gametest::cGameWorld world;
    cZombieManager& zombies = *world.Scene().GetZombieManager();
    ASSERT_TRUE(PrepareZombiePools(zombies));
    std::vector<int32_t> sent;
    static std::vector<int32_t>* gSent = nullptr;
    // The observer captures nothing, so it reaches the local list through this static pointer,
    // which has to be set before the first event is sent.
    gSent = &sent;
    // Destroy events are logged by their action, whether sent singly or in a batch, and other
    // events by their negated type, so that the two kinds of entry do not mix.
    world.Broadcasts().SetSendObserver([](cScene*, const cBroadcastEvent& event) {
        if (event.mBroadcastType == cBulkDestroyZombieBroadcastEvent::TYPE) {
            const auto& batch = static_cast<const cBulkDestroyZombieBroadcastEvent&>(event);
            for (int32_t n = 0; n < batch.mNumData; ++n) gSent->push_back(batch.mEntries[n].mAction);
        } else if (event.mBroadcastType == cDestroyZombieBroadcastEvent::TYPE)
            gSent->push_back(static_cast<const cDestroyZombieBroadcastEvent&>(event).mAction);
        else
            gSent->push_back(-event.mBroadcastType);
    });
    cCreateZombieBroadcastEvent create;
    create.Set(0, COORD3(3.0f, 0.0f, 4.0f), 0.25f, 5, 0, 0, 0, 0);
    cZombieInfo* zombie = world.Broadcasts().CreateZombie(create, __FILE__, __LINE__);
    ASSERT_NE(zombie, nullptr);
    EXPECT_EQ(zombies.ResolveZombieIndex(zombie->GetZombieIndex()), zombie);
    EXPECT_EQ(zombie->mBodyType, 5);
    EXPECT_EQ(zombies.GetPoolOfZombie(zombie->GetZombieIndex()), 0) << "the creating player's pool";
    EXPECT_EQ(sent, (std::vector<int32_t>{-cCreateZombieBroadcastEvent::TYPE}));
    sent.clear();
    zombies.RequestDestroyZombie(zombie->GetZombieIndex(), 1);
    zombies.Update(0.016f);
    // The destroy entry waits in a batch after Update, so the batch is flushed before the list is
    // checked.
    world.Broadcasts().FlushPendingEvent();
    EXPECT_EQ(sent, (std::vector<int32_t>{0})) << "kind 1 of a player's pool: the others destroy it, in the batch";
    EXPECT_FALSE(zombie->IsInUse());
    // The observer writes to a list local to this test, so it is taken out before that list goes
    // out of scope and the world shuts down.
    world.Broadcasts().SetSendObserver(nullptr);
    zombies.UnloadLevel();
}

// A zombie given back to the pool or destroyed leaves the combat manager's recent hits, so no entry
// keeps a record that the next zombie will reuse.
TEST(ZombieManager, AReleasedZombieLeavesNoRecentHit) {
    gametest::cGameWorld world;
    cZombieManager& zombies = *world.Scene().GetZombieManager();
    cCombatManager& combat = *world.Scene().GetAIManager()->GetCombatManager();
    ASSERT_TRUE(PrepareZombiePools(zombies));
    // The hits only need an address as their key, so the value stored here does not matter.
    const int key = 0;
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "freed");
        // The list starts empty on each pass, so the struck zombie is entry 0 and the other entry
        // 1 in both.
        combat.ClearRecentHits();
        cZombieInfo* struck = zombies.CreateZombie(Request(0));
        cZombieInfo* other = zombies.CreateZombie(Request(0));
        ASSERT_NE(struck, nullptr);
        ASSERT_NE(other, nullptr);
        combat.AddRecentHit(struck, &key);
        combat.AddRecentHit(other, &key);
        if (destroy)
            zombies.DestroyZombieNow(struck->GetZombieIndex());
        else
            zombies.FreeZombie(struck->GetZombieIndex());
        // The entry is emptied in place and the list is not closed up: the other zombie's hit is
        // still found at position 1.
        EXPECT_FALSE(combat.GetRecentHit(0).mZombie.IsSet());
        EXPECT_EQ(combat.GetRecentHit(1).mZombie.Get(), other);
        zombies.FreeZombie(other->GetZombieIndex());
    }
    zombies.UnloadLevel();
}

}  // namespace

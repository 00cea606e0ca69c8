// Fuzz target of the zombie population's saved records: by the first byte (even) any bytes as a
// population snapshot for a small zombie manager, or (odd) as the swarm manager's wingman record, or
// (even with bit 2) as a bullet damage collector's record. A refused snapshot must leave every pool's
// in-use records, free stack and both checksums as they were; a refused collector record its count.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/weaponmanager/zombiedamagecollector.h"
#include "source/common/ai/zombieeventsmanager/zombiebeemaggotmanager.h"
#include "source/common/ai/zombieeventsmanager/zombiepopulationsnapshot.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/storage/guardedstream.h"

namespace {

using fuzzsupport::Check;

constexpr int32_t TOTAL = 60;

struct tWorld {
    cZombieManager* mZombies = nullptr;
    cZombieBeeMaggotManager* mSwarm = nullptr;
    cPopulationSnapshot* mSnapshot = nullptr;
    cEnvironmentManager* mEnvironment = nullptr;
};

// A few zombies in pools 0, 1 and 4 of a small array, every set loaded.
void Populate(cZombieManager& zombies) {
    tZombiePoolConfig config;
    config.mTotal = TOTAL;
    config.mPoolCount = cZombieManager::NUM_POOLS;
    for (float& fraction : config.mFraction) fraction = 0.2f;
    zombies.AllocateZombies(config);
    for (int32_t pool : {0, 0, 1, 4}) {
        tZombieCreateRequest request;
        request.mPool = pool;
        zombies.CreateZombie(request);
    }
}

tWorld& World() {
    static tWorld world = [] {
        fuzzsupport::QuietStart();
        tWorld made;
        made.mZombies = new cZombieManager(nullptr);
        for (int32_t set = 0; set < cZombieManager::NUM_BODY_TYPES; ++set) made.mZombies->SetBodyTypeLoaded(set, true);
        made.mSwarm = new cZombieBeeMaggotManager(nullptr);
        made.mSnapshot = new cPopulationSnapshot();
        made.mEnvironment = new cEnvironmentManager(nullptr);
        return made;
    }();
    return world;
}

struct tPools {
    std::vector<int32_t> mValues;
};

tPools PoolsOf(const cZombieManager& zombies) {
    tPools pools;
    std::vector<int32_t> indices(cZombieManager::MAX_ZOMBIES);
    std::vector<uint16_t> free(cZombieManager::MAX_ZOMBIES);
    pools.mValues.push_back(zombies.GetTotalZombies());
    for (int32_t pool = 0; pool < cZombieManager::NUM_POOLS; ++pool) {
        const int32_t used = zombies.GetZombiesOfPool(pool, indices.data(), cZombieManager::MAX_ZOMBIES);
        pools.mValues.insert(pools.mValues.end(), indices.begin(), indices.begin() + used);
        const int32_t count = zombies.CopyPoolStack(pool, free.data(), cZombieManager::MAX_ZOMBIES);
        pools.mValues.push_back(-1);
        pools.mValues.insert(pools.mValues.end(), free.begin(), free.begin() + count);
        pools.mValues.push_back(static_cast<int32_t>(zombies.GetPoolChecksum(pool)));
        pools.mValues.push_back(static_cast<int32_t>(zombies.GetPoolPopChecksum(pool)));
    }
    return pools;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    tWorld& world = World();
    if ((data[0] & 1) != 0) {
        // The wingman record: read as a load would, with and without the load flag.
        cGuardedStream reader = cGuardedStream::Reading(data + 1, size - 1);
        world.mSwarm->SerialiseSwarm(reader, (data[0] & 2) != 0 ? cZombieBeeMaggotManager::LOAD_FLAG : 0);
        Check(reader.GetPosition() <= size - 1);
        return 0;
    }
    if ((data[0] & 4) != 0) {
        cZombieDamageCollector collector;
        collector.mCount = 5;
        cAIMemoryStream stream(const_cast<uint8_t*>(data + 1), static_cast<uint32_t>(size - 1), true);
        uint32_t cursor = 0;
        const bool read = collector.Serialise(stream, cursor, world.mEnvironment);
        Check(cursor <= size - 1);
        Check(collector.mCount >= 0 && collector.mCount <= cZombieDamageCollector::MAX_ENTRIES);
        if (!read) Check(collector.mCount == 5);
        return 0;
    }
    Populate(*world.mZombies);
    const tPools before = PoolsOf(*world.mZombies);
    cAIMemoryStream stream(const_cast<uint8_t*>(data + 1), static_cast<uint32_t>(size - 1), true);
    uint32_t cursor = 0;
    const bool parsed = world.mSnapshot->Serialise(stream, cursor);
    Check(cursor <= size - 1);
    if (parsed && world.mSnapshot->Validate(*world.mZombies)) {
        world.mSnapshot->Apply(*world.mZombies);
        return 0;
    }
    Check(PoolsOf(*world.mZombies).mValues == before.mValues);
    return 0;
}

// Fuzz target of the combat readers of what a save or a peer sends: the first byte picks the reader,
// the rest is its input, over a game scene with a small pool of zombies and a few props. Reader 0 is
// the bullet damage collector's stream record: a count the collector cannot hold (outside 0..16) is
// refused with nothing changed, and an accepted record holds at most a prop the environment has, which
// it then takes out of play; the pool's zombies and the frame's collected hits are left as they were.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/ai/weaponmanager/zombiedamagecollector.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using fuzzsupport::Check;

constexpr int32_t READER_COLLECTOR = 0;
constexpr int32_t NUM_READERS = 1;
constexpr int32_t NUM_ZOMBIES = 4;
constexpr int32_t NUM_PROPS = 3;
// The seeds name the first of them.
constexpr int32_t FIRST_PROP_ID = 4242;
// The count the collector holds before each read: a refused record must leave it.
constexpr int32_t COUNT_BEFORE = 5;
constexpr float ZOMBIE_HEALTH = 100.0f;

struct tWorld {
    std::unique_ptr<gametest::cGameWorld> mGame;
    std::vector<std::unique_ptr<testsupport::cLoneZombie>> mZombies;
    cDynamicProp* mProps[NUM_PROPS] = {};
};

tWorld& World() {
    static tWorld world = [] {
        fuzzsupport::QuietStart();
        if (cGameObjectFactory::Instance() == nullptr) cGameObjectFactory::CreateInstance();
        tWorld made;
        made.mGame = std::make_unique<gametest::cGameWorld>();
        cScene& scene = made.mGame->Scene();
        for (int32_t i = 0; i < NUM_ZOMBIES; ++i)
            made.mZombies.push_back(std::make_unique<testsupport::cLoneZombie>(&scene, i));
        for (int32_t i = 0; i < NUM_PROPS; ++i) {
            made.mProps[i] = made.mGame->MakeProp("FuzzProp");
            if (made.mProps[i] != nullptr && made.mProps[i]->mTransform != nullptr)
                made.mProps[i]->mTransform->mInstanceId = FIRST_PROP_ID + i;
        }
        return made;
    }();
    return world;
}

bool IsFixtureProp(const tWorld& world, const cDynamicProp* prop) {
    for (const cDynamicProp* candidate : world.mProps)
        if (candidate == prop) return true;
    return false;
}

void ReadCollector(tWorld& world, uint8_t* data, uint32_t size) {
    cEnvironmentManager& environment = *world.mGame->Scene().GetAIManager()->GetEnvironmentManager();
    for (cDynamicProp* prop : world.mProps)
        if (prop != nullptr && prop->mTransform != nullptr) prop->mTransform->mFlag = 0;
    cZombieDamageCollector collector;
    collector.mScene = &world.mGame->Scene();
    // A frame's hits on two of the pool's zombies, already collected when the record comes in.
    for (int32_t i = 0; i < 2; ++i)
        collector.AddHit(world.mZombies[i].get(), nullptr, nullptr, nullptr, COORD3(), 1.0f);
    const cZombieDamageCollector::tEntry first = collector.mEntries[0];
    collector.mCount = COUNT_BEFORE;
    collector.mProp = tPropHandle::Of(world.mProps[0]);
    cAIMemoryStream stream(data, size, true);
    uint32_t cursor = 0;
    const bool accepted = collector.Serialise(stream, cursor, &environment);
    Check(cursor <= size);
    if (!accepted) {
        Check(collector.mCount == COUNT_BEFORE);
        Check(collector.mProp.Get() == world.mProps[0]);
    } else {
        Check(collector.mCount >= 0 && collector.mCount <= cZombieDamageCollector::MAX_ENTRIES);
        const cDynamicProp* held = collector.mProp.Get();
        Check(held == nullptr || IsFixtureProp(world, held));
        if (collector.mCount > 0 && held != nullptr) {
            const uint32_t stashed = cZombieDamageCollector::STASHED_FLAGS | cZombieDamageCollector::STASHED_LET_GO;
            Check((held->mTransform->mFlag & stashed) == stashed);
        }
    }
    // The record carries no entries: what the frame collected stays.
    Check(collector.mEntries[0].mZombie == first.mZombie && collector.mEntries[0].mDamage == first.mDamage);
    for (const auto& zombie : world.mZombies) Check(zombie->mHealth == ZOMBIE_HEALTH);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    tWorld& world = World();
    for (const auto& zombie : world.mZombies) zombie->mHealth = ZOMBIE_HEALTH;
    std::vector<uint8_t> input(data + 1, data + size);
    // One reader so far; the byte's other values are kept for the readers still to come.
    switch (data[0] % NUM_READERS) {
        case READER_COLLECTOR: ReadCollector(world, input.data(), static_cast<uint32_t>(input.size())); break;
        default: break;
    }
    return 0;
}

// Fuzz target of a peer's zombie data unit: byte 0 is the user the session says sent it, the rest the
// unit (its header, then the snapshot body). A unit that reads goes into the zombie manager's cache
// for the zombie it names and for the first played zombie, and through one ownership step, over a
// level's array with zombies of the users' pools and the shared pool updating. Owners stay 0 to 4 and
// every position a number.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzzsupport.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/onlineai/zombiesync.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"

namespace {

using fuzzsupport::Check;

constexpr int32_t NUM_PLAYED = 6;

struct tWorld {
    cScene* mScene = nullptr;
    cZombieManager* mZombies = nullptr;
    cZombieInfo* mPlayed[NUM_PLAYED] = {};
};

tWorld& World() {
    static tWorld world = [] {
        fuzzsupport::QuietStart();
        tWorld made;
        cGame::Create();
        made.mScene = new cScene;
        cGame::Instance()->SetObject(made.mScene);
        made.mScene->Reset();
        made.mScene->SetAIManagerOverride(new cAIManager(made.mScene));
        made.mZombies = made.mScene->GetZombieManager();
        for (int32_t set = 0; set < cZombieManager::NUM_BODY_TYPES; ++set) made.mZombies->SetBodyTypeLoaded(set, true);
        tZombiePoolConfig config;
        config.mPoolCount = cZombieManager::NUM_POOLS;
        for (float& fraction : config.mFraction) fraction = 0.2f;
        made.mZombies->AllocateZombies(config);
        const int32_t pools[NUM_PLAYED] = {0, 0, 1, 1, cZombieManager::SHARED_POOL, cZombieManager::SHARED_POOL};
        for (int32_t n = 0; n < NUM_PLAYED; ++n) {
            tZombieCreateRequest request;
            request.mPool = pools[n];
            request.mPosition = COORD3(static_cast<float>(n), 0.0f, 1.0f);
            cZombieInfo* zombie = made.mZombies->CreateZombie(request);
            if (zombie == nullptr) continue;
            zombie->SetUpdating(true, made.mScene);
            made.mZombies->AddUpdatingZombie(zombie);
            made.mPlayed[n] = zombie;
        }
        return made;
    }();
    return world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    tWorld& world = World();
    // Each input starts from the same records: unowned, nothing received.
    for (cZombieInfo* zombie : world.mPlayed) {
        if (zombie == nullptr) continue;
        tZombieDeadReckonInfo& record = *zombie->GetDeadReckonInfo();
        record.mFlags = tZombieDeadReckonInfo::OWNER_NONE;
        record.mAuthorityTimer = record.mBackoffTimer = 0.0f;
        zombie->StorePosition(COORD3(0.0f, 0.0f, 0.0f));
    }
    const int32_t sender = data[0] % 8;
    tZombieDeadReckonSnapshot snapshot;
    int32_t resource = -1;
    if (ReadZombieDeadReckonUnit(data + 1, static_cast<int32_t>(size - 1), &resource, &snapshot)) {
        Check(resource >= 0 && resource <= 0x1FFF);
        Check(std::isfinite(snapshot.mHeading) && std::isfinite(snapshot.mPosition.x) &&
              std::isfinite(snapshot.mPosition.y) && std::isfinite(snapshot.mPosition.z));
        Check(snapshot.GetTargetKind() <= 4);
        world.mZombies->CacheZombieDeadReckonInfoFromNetwork(resource, snapshot, sender);
        // The first played zombie, whatever the unit names.
        if (world.mPlayed[0] != nullptr)
            world.mZombies->CacheZombieDeadReckonInfoFromNetwork(world.mPlayed[0]->GetZombieIndex(), snapshot, sender);
    }
    world.mZombies->UpdateNetworkZombies(1.0f / 30.0f);
    for (cZombieInfo* zombie : world.mPlayed) {
        if (zombie == nullptr) continue;
        Check(zombie->GetOwner() <= tZombieDeadReckonInfo::OWNER_NONE);
        const COORD3& position = zombie->GetPosition();
        Check(std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z));
    }
    return 0;
}

// The mission objects read before missions run, and the zombie spawn they hold.
#include "source/common/ai/missionmanager/missionactions.h"

#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/layoutobjects.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {

constexpr int32_t LOOTER_TYPE = 22;
constexpr int32_t FIRST_MERCENARY_TYPE = 23;
constexpr int32_t LAST_MERCENARY_TYPE = 26;
constexpr int32_t LOOTER_BANK = 0;
constexpr int32_t MERCENARY_BANK = 1;

}  // namespace

bool cMissionSpawnZombie::Finalise() {
    const int32_t type = FindZombieBodyType(mZombieTypeName.GetText());
    mZombieType = type >= 0 ? type : 0;
    return true;
}

uint32_t cMissionSpawnZombie::GetCreationFlags() const {
    uint32_t flags = 0;
    if (mGasZombie) flags |= FLAG_GAS;
    if (mQueenInfected) flags |= FLAG_QUEEN_INFECTED;
    if (mSpawnDeadZombie) flags |= FLAG_DEAD;
    if (mSpawnCorpseMunchers) flags |= FLAG_CORPSE_MUNCHERS;
    return flags;
}

int32_t cMissionSpawnZombie::Execute(cScene* scene) const {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr || mZombieType < 0 || mZombieType >= NUM_NAMED_BODY_TYPES) return 0;
    if (cAssetManager* assets = cAssetManager::Instance()) {
        if (mZombieType == LOOTER_TYPE) assets->LoadEnemyAnimBank(LOOTER_BANK);
        if (mZombieType >= FIRST_MERCENARY_TYPE && mZombieType <= LAST_MERCENARY_TYPE)
            assets->LoadEnemyAnimBank(MERCENARY_BANK);
    }
    // The zombie proxy's box just above the point must be clear, or no zombie is made there.
    if (ZombieSpawnProbeOverlaps(mSpawnPoint)) return 0;
    int32_t sent = 0;
    for (int32_t n = 0; n < mNumberOfZombies; ++n) {
        cCreateZombieBroadcastEvent create;
        create.Set(0, mSpawnPoint, mRotation, mZombieType, mZombieVariation, static_cast<uint64_t>(mSpecifyZombie),
                   GetCreationFlags(), 0);
        create.mRoutingMode = BROADCAST_LOCAL_ONLY;
        // The broadcast manager's creation finds a free spot near the point, makes the zombie and
        // sends the event.
        if (broadcasts->CreateZombie(create, __FILE__, __LINE__) != nullptr) ++sent;
    }
    return sent;
}

// Until missions start and run their triggers, a kept mission's start trigger performs only its zombie
// spawns, once, at level start.
int32_t cMissionManager::RunStartZombieSpawns(cScene* scene) const {
    int32_t spawns = 0, sent = 0;
    for (int32_t m = 0; m < mNumberOfMissions; ++m) {
        const cAssetFactoryObject* definition = mDefinitions[m];
        for (const cAssetFactoryObject* trigger = definition != nullptr ? definition->GetFirstChild() : nullptr;
             trigger != nullptr; trigger = trigger->GetNextSibling()) {
            if (trigger->GetType() != cMissionOnEnter::TYPE) continue;
            for (const cAssetFactoryObject* action = trigger->GetFirstChild(); action != nullptr;
                 action = action->GetNextSibling()) {
                if (action->GetType() != cMissionSpawnZombie::TYPE) continue;
                ++spawns;
                sent += static_cast<const cMissionSpawnZombie*>(action)->Execute(scene);
            }
        }
    }
    cZombieManager* zombies = scene != nullptr ? scene->GetZombieManager() : nullptr;
    dbLog("[AI] Level zombies: %d alive after %d creations from %d mission spawns\n",
          zombies != nullptr ? zombies->GetNumAliveZombies() : 0, sent, spawns);
    return sent;
}

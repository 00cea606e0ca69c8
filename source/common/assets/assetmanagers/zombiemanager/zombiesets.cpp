// The zombie manager's sets and tuning: the level's class of each zombie set, the two special
// behaviours, the level's tuning definition, and the seeded picks of a new zombie's behaviour and
// animation set that both co-op peers draw alike.
#include <cstdio>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/missionmanager/missionzombieactions.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/assets/level.h"
#include "source/common/core/scene.h"

namespace {
// The zombie code's own random stream, seeded before each pick.
constexpr int ZOMBIE_PICK_STREAM = 1;
constexpr float DEFAULT_WANDERING_ZOMBIES = 0.1f;
constexpr int32_t MALE_ZOMBIE_MINIGAME = 6;
}  // namespace

cProtoAssetFactory* cZombieManager::ZombieItems() const { return cItemManager::Instance(); }

void cZombieManager::ClearZombieSets() {
    for (cZombieClassItem*& entry : mZombieSets) entry = nullptr;
    mNumZombieSets = 0;
    mGasZombieBehaviour = nullptr;
    mQueenInfectedBehaviour = nullptr;
    mLevelTuning = nullptr;
}

void cZombieManager::LoadZombieSets() {
    ClearZombieSets();
    cProtoAssetFactory* items = ZombieItems();
    if (items == nullptr) return;
    for (int32_t set = 0; set < NUM_ZOMBIE_SETS; ++set) {
        cZombieClassItem* zombieClass =
            AsItem<cZombieClassItem>(items->FindByName(cZombieClassItem::BODY_TYPE_NAMES[set], nullptr));
        if (zombieClass == nullptr) continue;
        ResolveClassBehaviours(*zombieClass, *items);
        mZombieSets[set] = zombieClass;
        ++mNumZombieSets;
    }
    mGasZombieBehaviour = AsItem<cZombieBehaviourItem>(items->FindByName(GAS_ZOMBIE_BEHAVIOUR, nullptr));
    mQueenInfectedBehaviour = AsItem<cZombieBehaviourItem>(items->FindByName(QUEEN_INFECTED_BEHAVIOUR, nullptr));
    if (mQueenInfectedBehaviour != nullptr) ResolveBehaviourAnimSets(*mQueenInfectedBehaviour, *items);

    // The arena is tuned by the minigame it runs (none running counts as the arena itself).
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    const cLevel* level = ai != nullptr && ai->GetLevel() != nullptr ? ai->GetLevel() : cLevel::Instance();
    int32_t key = level != nullptr ? level->GetLevelId() : 0;
    if (key == ARENA_LEVEL) {
        const cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
        key = minigames != nullptr ? minigames->GetCurrentMiniGame() : 0;
        if (key == 0) key = ARENA_LEVEL;
    }
    for (cAssetFactoryObject* object = items->GetNextObject(cZombieLevelTuningItem::TYPE, nullptr); object != nullptr;
         object = items->GetNextObject(cZombieLevelTuningItem::TYPE, object)) {
        const cZombieLevelTuningItem* tuning = AsItem<cZombieLevelTuningItem>(object);
        if (tuning != nullptr && tuning->mLevelId == key) mLevelTuning = tuning;
    }
}

cZombieClassItem* cZombieManager::GetZombieSetItem(int32_t set) const {
    if (set >= 0 && set < NUM_ZOMBIE_SETS) return mZombieSets[set];
    if (set >= NUM_ZOMBIE_SETS && set <= MAX_ZOMBIE_SET) return mZombieSets[0];
    return nullptr;
}

float cZombieManager::GetWanderingZombies() const {
    if (const cMissionAdjustZombieTuning* mission = cMissionAdjustZombieTuning::Of(mMissionTuning))
        return mission->mWanderingZombies;
    return mLevelTuning != nullptr ? mLevelTuning->mWanderingZombies : DEFAULT_WANDERING_ZOMBIES;
}

cZombieBehaviourItem* cZombieManager::PickAnimSetItem(int32_t index, int32_t set) {
    const cZombieClassItem* zombieClass = GetZombieSetItem(set);
    if (zombieClass == nullptr) return nullptr;
    // Unsigned arithmetic wraps alike on both peers, where the signed products would overflow.
    const uint32_t setFactor = static_cast<uint32_t>(set) + 11u;
    const uint32_t seed = (GetLevelSeed() + 49u) * setFactor * setFactor * static_cast<uint32_t>(index);
    SeedRand(ZOMBIE_PICK_STREAM, seed);
    const uint32_t draw = Rand(ZOMBIE_PICK_STREAM) % 100u;
    return PickWeightedBehaviour(*zombieClass, static_cast<float>(draw));
}

cZombieAnimSetItem* cZombieManager::PickAnimSetEntry(cZombieBehaviourItem* behaviour, int32_t index) const {
    if (behaviour == nullptr) return nullptr;
    if (cProtoAssetFactory* items = ZombieItems()) ResolveBehaviourAnimSets(*behaviour, *items);
    const int32_t count = behaviour->GetResolvedAnimSetCount();
    // No entries leaves nothing to pick, and no count to divide by.
    if (count <= 0) return nullptr;
    const uint32_t entry = (static_cast<uint32_t>(index) + GetLevelSeed()) % static_cast<uint32_t>(count);
    return behaviour->GetAnimSet(static_cast<int32_t>(entry), 0);
}

void cZombieManager::AssignAnimationSet(cZombieInfo& zombie, const tZombieCreateRequest& request, int32_t set) {
    const int32_t index = zombie.GetZombieIndex();
    cZombieBehaviourItem* behaviour = nullptr;
    cZombieAnimSetItem* animSet = nullptr;
    if ((request.mFlags & tZombieCreateRequest::FLAG_QUEEN_INFECTED) != 0) {
        behaviour = mQueenInfectedBehaviour;
        if (behaviour != nullptr) {
            if (cProtoAssetFactory* items = ZombieItems()) ResolveBehaviourAnimSets(*behaviour, *items);
            animSet = behaviour->GetAnimSet(0, 0);
        }
    } else {
        behaviour = PickAnimSetItem(index, set);
        animSet = PickAnimSetEntry(behaviour, index);
    }
    // The arena's male zombie minigame dresses its zombies in one of its own six sets.
    const cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    const cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    cProtoAssetFactory* items = ZombieItems();
    if (minigames != nullptr && minigames->GetCurrentMiniGame() == MALE_ZOMBIE_MINIGAME && items != nullptr) {
        // One of sets 1 to 6, whatever the draw gives: the name always fits.
        char name[32];
        std::snprintf(name, sizeof(name), "MiniGameMaleZombieSet0%u", static_cast<unsigned>(RandomInt(6)) % 6u + 1u);
        if (cZombieAnimSetItem* minigameSet = AsItem<cZombieAnimSetItem>(items->FindByName(name, nullptr)))
            animSet = minigameSet;
    }
    zombie.SetClassInfo(behaviour);
    zombie.SetSpawnRecord(animSet);
}

void cZombieManager::StepSpawnPlacerReset() {
    if (mSpawnPlacer.GetResetFlag() || gFinal) return;
    mSpawnPlacer.Reset();
    mSpawnPlacer.SetResetFlag(true);
}

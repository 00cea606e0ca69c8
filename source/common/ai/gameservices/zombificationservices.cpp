// The zombification test's answers, from the scene's level, players, trigger volumes and zombies.
#include "source/common/ai/gameservices/zombificationservices.h"
#include "source/common/ai/missionmanager/missionnpcactions.h"

#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/level.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/core/scene.h"
#include "source/common/online/online.h"
#include "source/common/online/onlinesession.h"
#include "source/common/render/zombierenderer.h"

namespace {

// Gathers what the zombification test reads from the scene, the level, the online state and the
// missions' switch. Most answers are plain reads, with ClearZombies the one that acts on the
// world. Many of them go through the scene, which may be null, and then say none, zero or false.
// The zombie count and the clearing choose their zombies by separate rules, so they need not cover
// the same ones.
constexpr int32_t UNCOUNTED_KINDS[] = {6, 9};
constexpr int32_t NUM_PLAYERS = 4;

// Kinds are compared as plain numbers: 6 and 9 give false, while 7, for example, matches neither
// entry and gives true.
bool IsCountedKind(const cZombieInfo& zombie) {
    const int32_t kind = static_cast<int32_t>(zombie.GetKind());
    for (int32_t uncounted : UNCOUNTED_KINDS)
        if (kind == uncounted) return false;
    return true;
}

}  // namespace

bool cGameZombificationServices::HoldsObject(const cGameActor* survivor) const {
    if (survivor == nullptr) return false;
    const cHumanStatusInfo& status = survivor->GetStatusInfo();
    // Either one is enough: a carried object or a held item.
    return status.mCarriedObject != nullptr || status.mHeldItem != nullptr;
}

int32_t cGameZombificationServices::GetLevelId() const {
    const cLevel* level = cLevel::Instance();
    // 0 is returned when no level is loaded, so a caller cannot tell that from a level whose id is
    // 0.
    return level != nullptr ? level->GetLevelId() : 0;
}

bool cGameZombificationServices::IsBossBattleActive() const {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    const cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr;
    return battles != nullptr && battles->GetFirstActiveBattle() != nullptr;
}

const cGameActor* cGameZombificationServices::GetLocalPlayer() const {
    return mScene != nullptr ? mScene->GetPlayer(mScene->GetLocalUserPlayer()) : nullptr;
}

const cGameActor* cGameZombificationServices::GetPartner() const {
    if (mScene == nullptr) return nullptr;
    // Slots are tried in rising order and empty ones passed over. With the local player in slot 0
    // and another in slot 2, slot 0 is skipped, slot 1 is empty and slot 2 is returned. With
    // several others, the lowest slot wins.
    for (int32_t player = 0; player < NUM_PLAYERS; ++player) {
        if (player == mScene->GetLocalUserPlayer()) continue;
        if (const cGameActor* actor = mScene->GetPlayer(player)) return actor;
    }
    return nullptr;
}

int32_t cGameZombificationServices::GetSafeZones(zombification::tSafeZone* zones, int32_t max) const {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    const cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    if (environment == nullptr || zones == nullptr) return 0;
    int32_t count = 0;
    // The search ends once max zones are written, so the caller's array is not overrun; safe zones
    // at later indices are then left out without notice.
    for (int32_t index = 0; index < cEnvironmentManager::MAX_TRIGGER_VOLUMES && count < max; ++index) {
        const cTriggerVolumeProp* volume = environment->GetTriggerVolume(index);
        const cTriggerVolume* definition = volume != nullptr ? volume->GetTriggerDefinition() : nullptr;
        if (definition == nullptr || definition->mActionType != SAFE_ZONE_ACTION_TYPE) continue;
        // Written at count, not at index, so the zones lie packed from the start of the array.
        // Volumes at indices 3 and 8 become zones 0 and 1.
        zones[count].mLocation = volume->mPosition;
        zones[count].mHeading = definition->GetHeading();
        zones[count].mRadius = definition->mRadius;
        ++count;
    }
    return count;
}

int32_t cGameZombificationServices::CountZombiesNear(const COORD3& point, float radius) const {
    const cZombieManager* zombies = mScene != nullptr ? mScene->GetZombieManager() : nullptr;
    if (zombies == nullptr) return 0;
    int32_t count = 0;
    // Only zombies on the manager's updating list are looked at; others near the point do not
    // count.
    for (int32_t n = 0; n < zombies->GetUpdatingCount(); ++n) {
        const cZombieInfo* zombie = zombies->GetUpdatingZombie(n);
        // Health is tested besides IsDead, so a zombie at zero health is left out even if it is
        // not yet reported dead.
        if (zombie == nullptr || zombie->IsDead() || zombie->mHealth <= 0.0f || !IsCountedKind(*zombie)) continue;
        // Squares are compared, which spares a square root, and the edge is included: at radius 5,
        // a zombie exactly 5 away gives 25 <= 25 and counts.
        if ((zombie->GetPosition() - point).LengthSquared() <= radius * radius) ++count;
    }
    return count;
}

void cGameZombificationServices::ClearZombies(const COORD3& point, float radius) {
    // The manager makes its own choice here; the filters of CountZombiesNear are not applied.
    if (cZombieManager* zombies = mScene != nullptr ? mScene->GetZombieManager() : nullptr)
        zombies->DestroyZombiesInRadius(point, radius, false);
}

float cGameZombificationServices::RandomFraction() const { return RandomFloat(1.0f); }

bool cGameZombificationServices::HasRoomForZombieBody() const {
    const cZombieManager* zombies = mScene != nullptr ? mScene->GetZombieManager() : nullptr;
    const cZombieRenderer* renderer = zombies != nullptr ? zombies->GetRenderer() : nullptr;
    // No scene, zombie manager or renderer means no room, so a missing piece reads like a full
    // renderer.
    return renderer != nullptr && renderer->HasFreeSurvivorSlot();
}

bool cGameZombificationServices::IsSwitchedOff() const { return cMissionSurvivorZombification::IsBlocked(mScene); }

bool cGameZombificationServices::IsCoopSessionConnected() const { return IsOnlineCoop() && IsSessionFullyConnected(); }

bool cGameZombificationServices::UsesCoopRules() const {
    const cUser* user = cOnline::GetActiveUser();
    // All three must hold; a missing active user gives false even while the network game is
    // connected.
    return IsNetworkGameConnected() && user != nullptr && user->IsCOOP();
}

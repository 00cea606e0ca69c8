// The larva slots of the bee and maggot manager.
#include "source/common/ai/zombiebeemaggotmanager.h"

#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelnames.h"
#include "source/common/core/scene.h"

namespace {

constexpr float NIGHT_FROM_HOUR = 19.0f;
constexpr float NIGHT_UNTIL_HOUR = 7.0f;

bool IsNight(const cScene& scene) { return scene.GetHour() >= NIGHT_FROM_HOUR || scene.GetHour() < NIGHT_UNTIL_HOUR; }

}  // namespace

void cZombieBeeMaggotManager::OnNotify182(tAIWord object, tAIWord) {
    auto* prop = reinterpret_cast<cDynamicProp*>(object);
    if (!prop) return;
    static const uint32_t larvae = HashName("Larvae");
    static const uint32_t gasVent = HashName("GasVent");
    if (prop->mNameHash == larvae) {
        TakeLarva(prop);
    } else if (prop->mNameHash == gasVent && mNumGasVents < MAX_GAS_VENTS) {
        mGasVents[mNumGasVents++] = prop;
        if (prop->mTransform) prop->mTransform->mFlag |= tPropFlags::FLAG_KEPT_IN_SYNC;
    }
}

void cZombieBeeMaggotManager::KillLarva(cDynamicProp* larva, float) {
    cScene* scene = GetScene();
    cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai ? ai->GetEnvironmentManager() : nullptr;
    if (environment) environment->RequestDestroyProp(larva->GetSlot());
}

bool cZombieBeeMaggotManager::TakeLarva(cDynamicProp* larva) {
    if (!larva) return false;
    for (tLarvaSlot& slot : mSlots) {
        if (slot.mObject) continue;
        SetUpSlot(slot, larva);
        ++mCount;
        return true;
    }
    tLarvaSlot* weakest = nullptr;
    for (tLarvaSlot& slot : mSlots) {
        if (slot.mRemaining < REPLACEABLE_BELOW && (!weakest || slot.mRemaining < weakest->mRemaining)) weakest = &slot;
    }
    if (!weakest) return false;
    KillLarva(weakest->mObject, REPLACED_KILL_SECONDS);
    SetUpSlot(*weakest, larva);
    return true;
}

void cZombieBeeMaggotManager::SetUpSlot(tLarvaSlot& slot, cDynamicProp* larva) {
    slot = tLarvaSlot();
    slot.mRemaining = LARVA_VALUE;
    slot.mObject = larva;
    cScene* scene = GetScene();
    cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
    const cLevel* level = ai ? ai->GetLevel() : nullptr;
    const bool arena = level && level->GetLevelId() == LEVEL_ARENA_MINIGAMES;
    const QUAT orientation = larva->mTransform ? larva->mTransform->mRotation : QUAT();
    const bool leap = scene && !arena && IsNight(*scene) && RandomFloat(1.0f) <= NIGHT_LEAP_CHANCE;
    larva->ApplyLinearImpulse(orientation.RotateVector(leap ? COORD3(0.0f, 65.0f, 50.0f) : COORD3(0.0f, 50.0f, 30.0f)));
    larva->PlayModelAnimation(LARVA_ANIMATION, 1, 0, cProp::ANY_SECOND_KEY, false);
    slot.mOn = leap;
    slot.mTimer = leap ? 4.0f + 4.0f * RandomFloat(1.0f) : 0.0f;
}

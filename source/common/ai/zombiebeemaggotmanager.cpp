// The larva slots, the gas vents, and the queen bees' path records and wingman table of the bee and
// maggot manager.
#include "source/common/ai/zombiebeemaggotmanager.h"

#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/queenbee.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelnames.h"
#include "source/common/core/scene.h"

namespace {

constexpr float NIGHT_FROM_HOUR = 19.0f;
constexpr float NIGHT_UNTIL_HOUR = 7.0f;

// The night span wraps past midnight, so the two tests are joined with "or": hour 23 passes the
// first, hour 3 the second, and hour 12 neither. 19.0 already counts as night, 7.0 no longer does.
bool IsNight(const cScene& scene) { return scene.GetHour() >= NIGHT_FROM_HOUR || scene.GetHour() < NIGHT_UNTIL_HOUR; }

}  // namespace

// Sorts a prop by its name hash: larvae go to TakeLarva, gas vents into the vent list, and other
// props are ignored. The first argument carries the prop's address as an integer word.
void cZombieBeeMaggotManager::OnNotify182(tAIWord object, tAIWord) {
    auto* prop = reinterpret_cast<cDynamicProp*>(object);
    if (!prop) return;
    static const uint32_t larvae = HashName("Larvae");
    static const uint32_t gasVent = HashName("GasVent");
    if (prop->mNameHash == larvae) {
        TakeLarva(prop);
    } else if (prop->mNameHash == gasVent && mNumGasVents < MAX_GAS_VENTS) {
        // Vents are packed from index 0, so mNumGasVents is both the count and the next free
        // index. Once the list is full, further vents are left out.
        mGasVents[mNumGasVents++] = prop;
        if (prop->mTransform) prop->mTransform->mFlag |= tPropFlags::FLAG_KEPT_IN_SYNC;
    }
}

// Only files the destroy request and leaves mSlots alone, so the caller must refill the slot. The
// larva must not be null.
void cZombieBeeMaggotManager::KillLarva(cDynamicProp* larva, float) {
    cScene* scene = GetScene();
    cAIManager* ai = scene ? scene->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai ? ai->GetEnvironmentManager() : nullptr;
    if (environment) environment->RequestDestroyProp(larva->GetSlot());
}

// Tries a free slot first, then replaces the larva with the lowest mRemaining below
// REPLACEABLE_BELOW. Returns false if the larva is null or every slot is held at or above that
// limit.
bool cZombieBeeMaggotManager::TakeLarva(cDynamicProp* larva) {
    if (!larva) return false;
    for (tLarvaSlot& slot : mSlots) {
        if (slot.mObject) continue;
        SetUpSlot(slot, larva);
        ++mCount;
        return true;
    }
    // Every slot holds a larva from here on, so weakest->mObject is not null. A replacement leaves
    // mCount unchanged, as one larva goes and one comes.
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
    // The chance is drawn last, so no random number is used up by day, in the arena or without a
    // scene.
    const bool leap = scene && !arena && IsNight(*scene) && RandomFloat(1.0f) <= NIGHT_LEAP_CHANCE;
    // The impulse is given in the larva's own frame and turned by its rotation, so it is thrown
    // the way it faces.
    larva->ApplyLinearImpulse(orientation.RotateVector(leap ? COORD3(0.0f, 65.0f, 50.0f) : COORD3(0.0f, 50.0f, 30.0f)));
    larva->PlayModelAnimation(LARVA_ANIMATION, 1, 0, cProp::ANY_SECOND_KEY, false);
    slot.mOn = leap;
    // A leaping larva gets 4 plus up to 4 more; a draw of 0.5 gives 6.
    slot.mTimer = leap ? 4.0f + 4.0f * RandomFloat(1.0f) : 0.0f;
}

void cZombieBeeMaggotManager::RemoveGasVent(const cDynamicProp* vent) {
    for (int32_t i = 0; vent != nullptr && i < mNumGasVents; ++i) {
        if (mGasVents[i] != vent) continue;
        // The last vent fills the gap, which keeps the list packed but not in order: removing A
        // from A, B, C leaves C, B.
        mGasVents[i] = mGasVents[--mNumGasVents];
        mGasVents[mNumGasVents] = nullptr;
        return;
    }
}

// ---- Queen bees ----

tBeePathRecord* cZombieBeeMaggotManager::AcquirePathSlot(cQueenBee* bee) {
    if (bee == nullptr) return nullptr;
    for (tBeePathRecord& record : mPathRecords) {
        if (record.mBee != nullptr) continue;
        // The reset clears whatever the record held before the new bee takes it.
        record = tBeePathRecord();
        record.mBee = bee;
        return &record;
    }
    return nullptr;
}

void cZombieBeeMaggotManager::ReleasePathSlot(const cQueenBee* bee) {
    for (tBeePathRecord& record : mPathRecords)
        if (bee != nullptr && record.mBee == bee) record = tBeePathRecord();
}

// Returns the bee's entry in the player's table, or -1 for a bad player index or a null bee.
int32_t cZombieBeeMaggotManager::AddPlayerBee(int32_t player, cQueenBee* bee) {
    if (player < 0 || player >= NUM_PLAYERS || bee == nullptr) return -1;
    cQueenBee** bees = mPlayerBees[player];
    // This search comes before the one for a free entry, so a bee already in the table keeps its
    // place instead of taking a second one.
    for (int32_t entry = 0; entry < NUM_PLAYER_BEES; ++entry)
        if (bees[entry] == bee) return entry;
    for (int32_t entry = 0; entry < NUM_PLAYER_BEES; ++entry) {
        if (bees[entry] != nullptr) continue;
        bees[entry] = bee;
        return entry;
    }
    // The table is full here, so each entry can be dereferenced. On equal health the lower entry
    // is chosen: 40, 25, 25 picks entry 1.
    int32_t weakest = 0;
    for (int32_t entry = 1; entry < NUM_PLAYER_BEES; ++entry)
        if (bees[entry]->GetHealth() < bees[weakest]->GetHealth()) weakest = entry;
    // The dismissed bee takes itself off the table; the entry is the new bee's either way.
    bees[weakest]->Dismiss();
    bees[weakest] = bee;
    return weakest;
}

// The entry is emptied without moving the others, so indices handed out by AddPlayerBee still fit
// the remaining bees.
void cZombieBeeMaggotManager::RemovePlayerBee(int32_t player, const cQueenBee* bee) {
    if (player < 0 || player >= NUM_PLAYERS || bee == nullptr) return;
    for (cQueenBee*& entry : mPlayerBees[player])
        if (entry == bee) entry = nullptr;
}

cQueenBee* cZombieBeeMaggotManager::GetPlayerBee(int32_t player, int32_t entry) const {
    if (player < 0 || player >= NUM_PLAYERS || entry < 0 || entry >= NUM_PLAYER_BEES) return nullptr;
    return mPlayerBees[player][entry];
}

// Returns the vent nearest to the bee's owner and leaves the list's order as it is. The result is
// null if the owner or its transform is missing, or if no vent has a transform.
cDynamicProp* cZombieBeeMaggotManager::SortVentsByDistance(const cQueenBee& bee) const {
    const cDynamicProp* owner = bee.GetOwner();
    if (owner == nullptr || owner->mTransform == nullptr) return nullptr;
    const COORD3& at = owner->mTransform->mPosition;
    cDynamicProp* nearest = nullptr;
    float nearestSq = 0.0f;
    for (int32_t i = 0; i < mNumGasVents; ++i) {
        cDynamicProp* vent = mGasVents[i];
        if (vent == nullptr || vent->mTransform == nullptr) continue;
        const COORD3 offset = vent->mTransform->mPosition - at;
        // Squared distances rank the same as real ones, 9 against 16 like 3 against 4, so no
        // square root is needed.
        const float distanceSq = offset.LengthSquared();
        if (nearest == nullptr || distanceSq < nearestSq) {
            nearest = vent;
            nearestSq = distanceSq;
        }
    }
    return nearest;
}

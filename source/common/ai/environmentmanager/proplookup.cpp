// The environment manager's lookups over its 2048 prop slots and the prop-wide sweeps built on them.
// Every lookup is a scan in slot order: there is no index by id or name, so the first match is always
// the lowest slot.
#include <cmath>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/explosive.h"
#include "source/common/ai/environmentmanager/itemclassqueries.h"
#include "source/common/ai/zonemanager/propdefmanager.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/level.h"
#include "source/common/core/scene.h"

namespace {
// Leaves out the square root, so a limit compared with this result has to be squared too: a reach
// of 4 units is tested as 16.
float DistanceSq(const COORD3& a, const COORD3& b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

// Answers null both for an empty slot and for a prop that is not dynamic, so the scans below need
// a single null test per slot.
cDynamicProp* AsDynamic(cProp* prop) { return prop != nullptr && prop->IsDynamic() ? static_cast<cDynamicProp*>(prop) : nullptr; }

// Squared distance: 2.0 is a radius of about 1.41 units.
constexpr float SLOT_MACHINE_NEAR_ENOUGH_SQ = 2.0f;
// Also squared: 16.0 is a reach of 4 units.
constexpr float CORPSE_ATTRACTOR_REACH_SQ = 16.0f;
constexpr uint8_t RENDER_BIT_RESET = 0x8;
// FLAG2 bit 25: set on props created as local copies (creation flag 0x1), and while a prop waits to be
// destroyed.
constexpr uint32_t FLAG2_LOCAL_COPY = 0x2000000;
// FLAG2 bit 21. IsPropSerialisable refuses a prop carrying it, just as it refuses one with the
// local copy bit.
constexpr uint32_t FLAG2_NOT_SERIALISED = 0x200000;
}  // namespace

// Serves two id ranges: ids with the streamed bit go to the level's streamed table, the rest to
// the slot scan. The -1 test has to come first, because -1 has every bit set and would otherwise
// pass for a streamed id.
cProp* cEnvironmentManager::GetPropByInstanceId(int32_t id) const {
    if (id == -1) return nullptr;
    if ((static_cast<uint32_t>(id) & cPropDefManager::STREAMED_PROP_ID_BIT) != 0) {
        // The id may come from an event: the streamed table bounds its index and answers none outside.
        const cPropDefManager* streamed = GetStreamedPropTable();
        // Without a scene, AI manager or level there is no streamed table, and a streamed id then
        // finds nothing; the slots are not searched for it.
        return streamed != nullptr ? streamed->GetProp(id) : nullptr;
    }
    for (cProp* prop : mProps)
        if (prop != nullptr && prop->mTransform != nullptr && prop->mTransform->mInstanceId == id) return prop;
    return nullptr;
}

// Takes streamed ids as well, since the search is GetPropByInstanceId's. Null means either that no
// prop has the id or that the one found is not dynamic.
cDynamicProp* cEnvironmentManager::GetDynamicPropByInstanceId(int32_t id) const {
    cProp* found = GetPropByInstanceId(id);
    return found != nullptr ? static_cast<cDynamicProp*>(found->AsDynamicProp()) : nullptr;
}

// Hands the owner of the prop named by the event's instance id to the event's own prop, then lets
// that prop react. A null prop gives false, and a prop that names itself gives true with no
// reaction run. In the remaining cases the answer is the reaction's, even when the id finds
// nothing and no owner changes.
bool cEnvironmentManager::InheritPropOwner(const tPropOwnerEvent& event) {
    static constexpr int32_t USER_INDEX_BITS = 7;
    static constexpr int32_t NUM_USER_PLAYERS = 4;
    cDynamicProp* prop = event.mProp;
    if (prop == nullptr) return false;
    const cProp* source = GetPropByInstanceId(event.mInstanceId);
    if (source == prop) return true;
    if (source != nullptr) {
        const cDynamicProp* dynamicSource = GetDynamicPropByInstanceId(event.mInstanceId);
        cGameActor* owner = nullptr;
        if (dynamicSource != nullptr) {
            // USER_INDEX_BITS is a mask, not a number of bits: it keeps the low three bits. A
            // network owner of 0x12 gives 2, so player 2 becomes the owner; 5 is past the four
            // players, so the source's own owner actor is taken.
            const int32_t user = dynamicSource->mNetworkOwner & USER_INDEX_BITS;
            cScene* scene = GetScene();
            if (user < NUM_USER_PLAYERS)
                owner = scene != nullptr ? scene->GetPlayer(user) : nullptr;
            else
                owner = dynamicSource->GetOwnerActor();
        }
        // With no owner found, the prop keeps the one it has.
        if (owner != nullptr) {
            prop->SetOwnerActor(owner);
            // An explosive keeps its thrower as the holder of its blast: an ownerless one takes the owner.
            cDynamicPropExtension* behaviour = prop->GetExtension();
            cExplosive* explosive = behaviour != nullptr ? behaviour->AsExplosive() : nullptr;
            if (explosive != nullptr && explosive->GetThrower() == nullptr) explosive->ThrowBy(owner);
        }
    }
    // Comes last so that the reaction already sees the owner and thrower set above.
    return prop->TriggerEventReaction();
}

// Walks from scene to AI manager to level and answers null as soon as one link is absent, so
// callers have to test the result.
cPropDefManager* cEnvironmentManager::GetStreamedPropTable() const {
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cLevel* level = ai != nullptr ? ai->GetLevel() : nullptr;
    return level != nullptr ? level->GetPropDefManager() : nullptr;
}

// Compares the prop's own name, not its item definition's. The first slot with the name settles
// the answer: if that prop is not dynamic the result is null and later slots are not tried.
cDynamicProp* cEnvironmentManager::FindPropByName(uint32_t nameHash) const {
    for (cProp* prop : mProps)
        if (prop != nullptr && prop->mNameHash == nameHash) return AsDynamic(prop);
    return nullptr;
}

cDynamicProp* cEnvironmentManager::FindPropByNameString2(const char* name) const {
    return name != nullptr ? FindPropByName(HashName(name)) : nullptr;
}

// Matches the name of the item definition, which many props can share, where FindPropByName
// matches the name of the prop itself. Slots for which GetPropItem gives no item are passed over.
cDynamicProp* cEnvironmentManager::FindPropByDefinitionHash(uint32_t nameHash) const {
    for (cProp* prop : mProps) {
        const cBaseItem* item = GetPropItem(prop);
        if (item != nullptr && item->GetNameHash() == nameHash) return AsDynamic(prop);
    }
    return nullptr;
}

cDynamicProp* cEnvironmentManager::FindPropByNameString(const char* name) const {
    return name != nullptr ? FindPropByDefinitionHash(HashName(name)) : nullptr;
}

// Gives the first vehicle in slot order within VEHICLE_NEAR_RADIUS, which need not be the nearest.
// A vehicle exactly on the radius counts.
cVehicle* cEnvironmentManager::FindVehicleNear(const COORD3& position) const {
    const float radiusSq = VEHICLE_NEAR_RADIUS * VEHICLE_NEAR_RADIUS;
    for (cProp* prop : mProps) {
        const cDynamicProp* dynamic = AsDynamic(prop);
        cDynamicPropExtension* behaviour = dynamic != nullptr ? dynamic->GetExtension() : nullptr;
        cVehicle* vehicle = behaviour != nullptr ? behaviour->AsVehicle() : nullptr;
        if (vehicle == nullptr || dynamic->mTransform == nullptr) continue;
        if (DistanceSq(dynamic->mTransform->mPosition, position) <= radiusSq) return vehicle;
    }
    return nullptr;
}

// Only portable props are considered. The id -1 is refused up front, so it is never compared with
// a prop's holder.
cDynamicProp* cEnvironmentManager::FindPropHeldBy(int32_t holderId) const {
    if (holderId == -1) return nullptr;
    for (cProp* slot : mProps) {
        cDynamicProp* prop = AsDynamic(slot);
        if (prop != nullptr && prop->GetExtension() != nullptr && prop->GetExtension()->Is(GAMEOBJECT_PORTABLE_PROP) &&
            GetHoldingZombieId(*prop) == holderId)
            return prop;
    }
    return nullptr;
}

// Without preferUnflagged the first dynamic match wins. With it, the first match lacking the local
// copy bit wins, and failing that the last match seen. With matches in slots 5, 9 and 12 where
// only 9 lacks the bit, the answers are 5 without the preference and 9 with it; if all three carry
// the bit, the preference gives 12.
cDynamicProp* cEnvironmentManager::FindPropByNameHash(uint32_t nameHash, bool preferUnflagged) const {
    cDynamicProp* candidate = nullptr;
    for (cProp* slot : mProps) {
        cDynamicProp* prop = AsDynamic(slot);
        if (prop == nullptr || prop->mNameHash != nameHash) continue;
        candidate = prop;
        if (!preferUnflagged) return prop;
        if (prop->mTransform != nullptr && (prop->mTransform->mFlag2 & FLAG2_LOCAL_COPY) == 0)
            return prop;
    }
    return candidate;
}

bool IsPropSerialisable(const cProp* prop, const cEnvironmentManager* manager) {
    if (prop == nullptr || prop->mTransform == nullptr) return false;
    const int32_t id = prop->mTransform->mInstanceId;
    // The owner sits in bits 13 to 15 of the id: 0x6000 gives 3. A value above PROP_SHARED_OWNER
    // counts as owner 0. The id -1 would read as 7 here, so the next test leaves it out explicitly
    // and a prop without an id is not refused on that ground.
    int32_t owner = (id >> 13) & 0x7;
    if (owner > PROP_SHARED_OWNER) owner = 0;
    if (id != -1 && owner == PROP_SHARED_OWNER) return false;
    const uint32_t flag2 = prop->mTransform->mFlag2;
    if ((flag2 & FLAG2_NOT_SERIALISED) != 0) return false;
    // The debris test needs a manager; a caller passing null gets an answer from the id and flags
    // alone.
    if (manager != nullptr && manager->GetDebrisLimiter().Contains(prop)) return false;
    return (flag2 & FLAG2_LOCAL_COPY) == 0;
}

// The destroy list holds slot numbers, not pointers, so the prop is first turned into its slot. A
// null prop, or one that is in no slot, leaves -1 and gives false.
bool cEnvironmentManager::IsPropInDestroyList(const cProp* prop) const {
    int32_t slot = -1;
    for (int32_t i = 0; i < NUM_PROP_SLOTS; ++i)
        if (prop != nullptr && mProps[i] == prop) slot = i;
    if (slot < 0) return false;
    for (int32_t i = 0; i < mNumDynamicPropDestroy; ++i)
        if (mDynamicPropDestroyList[i] == slot) return true;
    return false;
}

// Acts only when all four low bits of FLAG are set: 0xF passes, 0x7 does not. On false, nothing
// has been changed.
bool cEnvironmentManager::ResetPropByInstanceId(int32_t id, int32_t state) {
    cDynamicProp* prop = AsDynamic(GetPropByInstanceId(id));
    if (prop == nullptr || prop->mTransform == nullptr || (prop->mTransform->mFlag & 0xFu) != 0xFu) return false;
    prop->SetState(state);
    // Clears bit 3 alone and keeps the others: 0x0F becomes 0x07.
    prop->mStateBits &= static_cast<uint8_t>(~RENDER_BIT_RESET);
    return true;
}

// The box is the minimum x, y, z followed by the maximum, borders included. One call examines at
// most BOX_SWEEP_SLOTS slots, so a large search can be spread over several calls, each starting
// one past the reported last slot. outProps needs room for maxCount entries; a null one still
// yields the count.
int32_t cEnvironmentManager::FindPropsInBox(const float box[6], int32_t startSlot, int32_t maxCount,
                                             cDynamicProp** outProps, int32_t* outLastSlot) const {
    // A start outside the slots begins the sweep at slot 0.
    int32_t slot = startSlot >= 0 && startSlot < NUM_PROP_SLOTS ? startSlot : 0;
    int32_t found = 0;
    int32_t last = slot;
    for (int32_t examined = 0; examined < BOX_SWEEP_SLOTS && found < maxCount; ++examined) {
        // Records the slot being examined, before the advance below. With maxCount at 0 the loop
        // does not run and the start slot is reported.
        last = slot;
        cDynamicProp* prop = AsDynamic(mProps[slot]);
        if (prop != nullptr && prop->mTransform != nullptr) {
            const COORD3& p = prop->mTransform->mPosition;
            if (p.x >= box[0] && p.y >= box[1] && p.z >= box[2] && p.x <= box[3] && p.y <= box[4] && p.z <= box[5]) {
                if (outProps != nullptr) outProps[found] = prop;
                ++found;
            }
        }
        // The sweep wraps, so a start near the end goes on from slot 0.
        slot = slot + 1 < NUM_PROP_SLOTS ? slot + 1 : 0;
    }
    if (outLastSlot != nullptr) *outLastSlot = last;
    return found;
}

// Keeps the closest free machine so far, but settles for the first one within about 1.41 units.
// With squared distances 9, 1.5 and 0.5 in slot order, the second is returned and the third is not
// examined.
cSlotMachine* cEnvironmentManager::FindNearestFreeSlotMachine(const COORD3& point) const {
    cSlotMachine* best = nullptr;
    float bestSq = 0.0f;
    for (cProp* slot : mProps) {
        cDynamicProp* prop = AsDynamic(slot);
        cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
        cSlotMachine* machine = extension != nullptr ? extension->AsSlotMachine() : nullptr;
        if (machine == nullptr || IsSlotMachineInUse(*extension) || prop->mTransform == nullptr) continue;
        const float distanceSq = DistanceSq(prop->mTransform->mPosition, point);
        // Only a strictly greater distance is skipped, so of two equally distant machines the
        // later slot wins.
        if (best != nullptr && distanceSq > bestSq) continue;
        best = machine;
        bestSq = distanceSq;
        if (bestSq <= SLOT_MACHINE_NEAR_ENOUGH_SQ) break;
    }
    return best;
}

// Answers the first corpse attractor in slot order within 4 units, not the closest.
cDynamicProp* cEnvironmentManager::FindCorpseAttractorNear(const COORD3& point) const {
    for (cProp* slot : mProps) {
        cDynamicProp* prop = AsDynamic(slot);
        const cZombieLureItem* lure = prop != nullptr && prop->mItemDef != nullptr ? prop->mItemDef->As<cZombieLureItem>() : nullptr;
        if (lure == nullptr || !lure->mIsCorpseAttractor || prop->mTransform == nullptr) continue;
        if (DistanceSq(prop->mTransform->mPosition, point) <= CORPSE_ATTRACTOR_REACH_SQ) return prop;
    }
    return nullptr;
}

// A null actor is a wildcard: every prop that hangs on some actor is released.
void cEnvironmentManager::ReleaseAttachmentsOf(const cGameActor* actor) {
    for (cProp* slot : mProps) {
        cDynamicProp* prop = AsDynamic(slot);
        cGameActor* parent = prop != nullptr ? prop->GetParentAsActor() : nullptr;
        if (parent == nullptr || (actor != nullptr && parent != actor)) continue;
        ReleaseAttachment(GetReleaseKind(*prop->GetExtension()), parent, *prop);
    }
}

// The order of the tests decides when an extension answers to more than one type. A player weapon
// is settled in its own branch and does not reach the carried or cannon tests.
cEnvironmentManager::eAttachmentRelease cEnvironmentManager::GetReleaseKind(cDynamicPropExtension& extension) {
    if (extension.AsVehicle() != nullptr) return RELEASE_VEHICLE;
    // A weapon goes by the weapon release only while its holder link names an actor.
    if (extension.AsPlayerWeapon() != nullptr)
        return extension.mParentLink.mParent.mKind == tObjectReference::KIND_ACTOR ? RELEASE_PLAYER_WEAPON
                                                                                  : RELEASE_GENERAL;
    if (extension.AsPortableProp() != nullptr) return RELEASE_CARRIED;
    if (extension.AsCannon() != nullptr) return RELEASE_CANNON;
    return RELEASE_GENERAL;
}

void cEnvironmentManager::ReleaseAttachment(eAttachmentRelease kind, const cGameActor* actor, cDynamicProp& prop) {
    (void)kind, (void)actor;
    if (cDynamicPropExtension* extension = prop.GetExtension()) extension->ClearParent();
}

void cEnvironmentManager::ForgetProxy(const cPhysicsObject* proxy) {
    if (proxy == nullptr) return;
    // No prop owns an actor's proxy; one that still points at it (a contact or a body it was
    // handed) must not keep the pointer past the proxy's release.
    for (cProp* prop : mProps) {
        if (prop == nullptr) continue;
        // Clears pointers only and releases nothing. Array entries are set to null in place with
        // the count unchanged, so code walking mPhysicsObjects has to expect null entries.
        if (prop->mPhysicsObject == proxy) prop->mPhysicsObject = nullptr;
        for (int32_t i = 0; prop->mPhysicsObjects != nullptr && i < prop->mNumPhysicsObjects; ++i)
            if (prop->mPhysicsObjects[i] == proxy) prop->mPhysicsObjects[i] = nullptr;
    }
}

// Without a scene the clock reads 0.
float cEnvironmentManager::cDebrisOwner::GetDebrisClock() const {
    cScene* scene = mManager->GetScene();
    return scene != nullptr ? scene->GetElapsedSeconds() : 0.0f;
}

// A piece that is not dynamic is left alone, because KillProp takes a dynamic prop.
void cEnvironmentManager::cDebrisOwner::ExpireDebris(cProp& piece) {
    if (piece.IsDynamic()) mManager->KillProp(static_cast<cDynamicProp*>(&piece), 0.0f, false, false);
}

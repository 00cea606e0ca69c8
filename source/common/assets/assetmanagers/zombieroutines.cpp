// The zombie routines that need no physics and no renderer.
#include "source/common/assets/assetmanagers/zombieroutines.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "library/systemlib/common/timer.h"
#include "platform/physics/physics.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactory.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"

// The comparison is exact and case-sensitive, and the index returned is the name's place in
// BODY_TYPE_NAMES, so reordering that table changes the result for every caller.
int32_t GetZombieKindIndex(const char* name) {
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < cZombieClassItem::NUM_BODY_TYPES; ++i)
        if (std::strcmp(name, cZombieClassItem::BODY_TYPE_NAMES[i]) == 0) return i;
    return -1;
}

// Whole pairs are swapped, so mIndex stays with its distance. Only the order of the distances
// matters, so squared ones select the same zombies. With distances 9, 4, 7, 1 and k = 2, the pairs
// for 4 and 1 end up in the first two places, in either order.
void SelectNearestZombies(tZombieDistance* pairs, int32_t count, int32_t k) {
    SelectSmallestBy(pairs, count, k, [](const tZombieDistance& pair) { return pair.mDistance; });
}

int32_t CountZombiesInRadius(const cZombieInfo* const* zombies, int32_t count, const COORD3& point, float radius) {
    if (zombies == nullptr) return 0;
    // Comparing squares avoids a square root per zombie. The sign of the radius is lost here: -5
    // counts the same zombies as 5.
    const float limit = radius * radius;
    int32_t found = 0;
    for (int32_t i = 0; i < count; ++i) {
        const cZombieInfo* zombie = zombies[i];
        if (zombie == nullptr || zombie->mHealth <= 0.0f) continue;
        const COORD3 d = zombie->GetPosition() - point;
        // The boundary counts as inside: with radius 5, an offset of (3, 0, 4) gives 25 <= 25.
        if (d.x * d.x + d.y * d.y + d.z * d.z <= limit) ++found;
    }
    return found;
}

// Packs the behaviours that resolve to the front of mResolvedBehaviours, so an entry's index there
// may differ from its index in mBehaviourHashes. Hashes 0, A, B with chances 0.2, 0.3, 0.5 become
// (A, 0.3), (B, 0.5), and the skipped chance drops out of the total. PickWeightedBehaviour reads
// this list and does not resolve it itself, so this has to run first.
void ResolveClassBehaviours(cZombieClassItem& zombieClass, cProtoAssetFactory& items) {
    if (zombieClass.mBehavioursResolved) return;
    zombieClass.mResolvedBehaviourCount = 0;
    for (int32_t i = 0; i < cZombieClassItem::NUM_BEHAVIOURS; ++i) {
        const uint32_t hash = zombieClass.mBehaviourHashes[i];
        if (hash == 0) continue;
        cZombieBehaviourItem* behaviour = AsItem<cZombieBehaviourItem>(items.FindByHash(hash, nullptr));
        if (behaviour == nullptr) continue;
        cZombieClassItem::tResolvedBehaviour& entry =
            zombieClass.mResolvedBehaviours[zombieClass.mResolvedBehaviourCount++];
        entry.mBehaviour = behaviour;
        entry.mChance = zombieClass.mChanceOfBehaviour[i];
    }
    // Set even when some hashes found nothing: a definition the factory gains later is not picked
    // up while this flag stands.
    zombieClass.mBehavioursResolved = true;
}

void ResolveBehaviourAnimSets(cZombieBehaviourItem& behaviour, cProtoAssetFactory& items) {
    if (behaviour.mAnimSetsResolved) return;
    // Cleared before the loop because the loop only appends.
    behaviour.ClearResolvedAnimSets();
    for (uint32_t hash : behaviour.mAnimSetHashes) {
        if (hash == 0) continue;
        // Only anim-set definitions are taken: a name may as well belong to any other definition.
        behaviour.AddResolvedAnimSet(static_cast<cBaseItem*>(items.FindByHash(hash, nullptr)));
    }
    behaviour.mAnimSetsResolved = true;
}

// Walks the chances as consecutive stretches of a line. With chances 0.2, 0.3, 0.5 and x = 0.4,
// the first is passed and leaves 0.2, which the second covers. An x equal to a chance still picks
// that entry.
cZombieBehaviourItem* PickWeightedBehaviour(const cZombieClassItem& zombieClass, float x) {
    const int32_t count = zombieClass.mResolvedBehaviourCount;
    if (count <= 0) return zombieClass.mResolvedBehaviours[0].mBehaviour;
    for (int32_t i = 0; i < count; ++i) {
        const cZombieClassItem::tResolvedBehaviour& entry = zombieClass.mResolvedBehaviours[i];
        // The last entry is taken whatever is left of x, so rounding in the subtractions, or an x
        // above the total, still yields a behaviour.
        if (i == count - 1 || entry.mChance >= x) return entry.mBehaviour;
        x -= entry.mChance;
    }
    return nullptr;
}

// Plane normals point out of the volume, and they need unit length for the radius to be a true
// distance. With no planes the loop does not run and any sphere counts as inside.
bool IsSphereInZombieVolume(const tZombieVolume& volume, const COORD3& centre, float radius) {
    // The count comes from the level's data: never more planes than the record holds.
    int32_t planes = volume.mPlaneCount;
    if (planes > tZombieVolume::MAX_PLANES) planes = tZombieVolume::MAX_PLANES;
    for (int32_t i = 0; i < planes; ++i) {
        const float* plane = volume.mPlanes[i];
        // Touching a plane already counts as outside. For normal (0, 1, 0), offset -10 and radius
        // 2, a centre at y = 7 gives -1 and passes, while y = 8 gives 0 and fails.
        if (plane[0] * centre.x + plane[1] * centre.y + plane[2] * centre.z + plane[3] + radius >= 0.0f) return false;
    }
    return true;
}

namespace {
bool VolumeQualifies(const tZombieVolume& volume, uint32_t mask, const COORD3& centre, float radius) {
    // Both halves must share a bit with the mask: flags 0x00010002 with mask 0x00010004 leave
    // 0x00010000, whose low half is empty, so the volume is passed over.
    const uint32_t selected = volume.mFlags & mask;
    return (selected & 0xFFFFu) != 0 && (selected & 0xFFFF0000u) != 0 && IsSphereInZombieVolume(volume, centre, radius);
}
}  // namespace

bool FindZombieVolume(const tZombieVolume* volumes, int32_t count, int32_t limit, uint32_t mask, const COORD3& centre,
                      float radius, int32_t* rememberedKey) {
    if (volumes == nullptr || count < 0) count = 0;
    // The smaller of limit and count, never below 0: limit 5 with 3 volumes searches 3, and limit
    // -1 searches none.
    const int32_t n = limit < count ? (limit < 0 ? 0 : limit) : count;
    int32_t remembered = rememberedKey != nullptr ? *rememberedKey : -1;
    int32_t found = -1;
    // The remembered key may be stale: it is only tried when a volume of the list still has it.
    if (remembered != -1) {
        for (int32_t i = 0; i < n; ++i) {
            if (volumes[i].mKey == remembered) {
                // If the remembered volume no longer qualifies, found stays -1 and the full scan
                // below runs. Trying it first keeps the answer steady where volumes overlap.
                if (VolumeQualifies(volumes[i], mask, centre, radius)) found = remembered;
                break;
            }
        }
    }
    for (int32_t i = 0; found == -1 && i < n; ++i)
        if (VolumeQualifies(volumes[i], mask, centre, radius)) found = volumes[i].mKey;
    // Written on failure too, so a sphere that has left all the searched volumes clears the
    // remembered key.
    if (rememberedKey != nullptr) *rememberedKey = found;
    return found != -1;
}

float HeadingFromOrientation(const QUAT& orientation) {
    const COORD3 forward = orientation.RotateVector(COORD3(0.0f, 0.0f, 1.0f));
    // The result is in radians: forward along +z gives 0 and along +x gives pi / 2. The y part is
    // ignored, so pitch alone does not turn the heading until forward tips past vertical.
    return std::atan2(forward.x, forward.z);
}

// The fraction is written only on a hit, and the pointer must not be null.
bool ZombieWorldRay(const cZombieInfo& zombie, const COORD3& from, const COORD3& to, float* fraction) {
    cRayCastHit hit;
    if (!WorldRayCast(zombie.mPhysicsObject, from, to, &hit)) return false;
    *fraction = hit.mFraction;
    return true;
}

bool SnapZombieToGround(cZombieInfo& zombie, tZombieGroundRay ray) {
    if (ray == nullptr) return false;
    // Starting a little above the position keeps ground that is level with the zombie, or slightly
    // higher, on the ray.
    const COORD3 from = zombie.GetPosition() + COORD3(0.0f, GROUND_SNAP_ABOVE, 0.0f);
    const COORD3 to = zombie.GetPosition() - COORD3(0.0f, GROUND_SNAP_BELOW, 0.0f);
    float fraction = 0.0f;
    if (!ray(zombie, from, to, &fraction)) return false;
    // The fraction runs over the whole ray of 30.5308, not from the zombie's position. Ground 3
    // below is hit at 3.0508 / 30.5308, about 0.1, which gives y - 3 again.
    zombie.StorePosition(from + (to - from) * fraction);
    return true;
}

tZombieBudget PlanZombiePopulation(const tZombieBudgetInputs& inputs) {
    constexpr int32_t FULL_COUNT = 4096;
    constexpr int32_t MINIGAME_COUNT = 1000;
    tZombieBudget budget;
    // Leaves mEntries alone, so only the case that sets it departs from 0.
    auto set = [&budget](int32_t count, float a, float b, float c, float d, float e) {
        budget.mCount = count;
        const float weights[tZombieBudget::NUM_WEIGHTS] = {a, b, c, d, e};
        for (int32_t i = 0; i < tZombieBudget::NUM_WEIGHTS; ++i) budget.mWeights[i] = weights[i];
    };
    // In these two modes the minigame kind alone decides the plan; the manager's flag and
    // configured count are not read.
    if (inputs.mGameMode == 6 || inputs.mGameMode == 7) {
        switch (inputs.mMiniGameKind) {
            case 0: set(MINIGAME_COUNT, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f); break;
            case 2: set(MINIGAME_COUNT, 0.25f, 0.25f, 0.25f, 0.25f, 0.0f); break;
            case 6:
                set(MINIGAME_COUNT, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
                budget.mEntries = 5;
                break;
            case 9: set(MINIGAME_COUNT, 0.1f, 0.0f, 0.0f, 0.0f, 0.9f); break;
            default: set(FULL_COUNT, 0.25f, 0.25f, 0.25f, 0.25f, 0.0f); break;
        }
        return budget;
    }
    // With the manager's flag set the share stays at one half, giving weights 0.496, 0.5, 0, 0,
    // 0.004.
    float x = 0.5f;
    if (!inputs.mManagerFlag) {
        // A configured count of 1023 gives 1024 / 4096 = 0.25 and a first weight of 0.746. The 1
        // is added after the conversion to float, so the largest int cannot overflow.
        const int32_t n = inputs.mConfiguredCount;
        // Above the full count the share would pass 1 and leave the first pool a negative one.
        x = n <= 0 ? 0.0f : std::fmin(static_cast<float>(n) + 1.0f, FULL_COUNT) / static_cast<float>(FULL_COUNT);
    }
    set(FULL_COUNT, std::fmax(1.0f - x - 0.004f, 0.0f), x, 0.0f, 0.0f, 0.004f);
    return budget;
}

bool ChooseZombieRenderBudget(const tZombieBudgetInputs& inputs, tZombieBudget* budget) {
    constexpr int32_t BIKE_TUTORIAL = 5;
    if (budget == nullptr) return false;
    // Any one of the three conditions is enough to plan anew. On false the caller's budget is left
    // untouched.
    if (!inputs.mInArena && inputs.mCurrentMiniGame != BIKE_TUTORIAL && inputs.mSettingsStand) return false;
    *budget = PlanZombiePopulation(inputs);
    return true;
}

bool IsZombieSpawnPositionUsable(const tZombieSpawnQuery& query, const tZombieSpawnWorld& world) {
    if (query.mShapeTest != nullptr && !query.mShapeTest(query.mPosition, query.mShapeContext)) return false;
    if (world.mBoxOverlaps == nullptr || world.mBoxOverlaps(query.mPosition, query.mHalfExtents)) return false;
    if (!query.mNeedGround) return true;
    if (world.mGroundRay == nullptr) return false;
    const COORD3 range(0.0f, SPAWN_GROUND_RANGE, 0.0f);
    // The ray spans the range on both sides: at y = 10 it runs from about 10.305 down to 9.695.
    return world.mGroundRay(query.mPosition + range, query.mPosition - range);
}

bool ZombieSpawnBoxOverlaps(const COORD3& centre, const COORD3& halfExtents) {
    const physics::cWorld* world = physics::cWorld::Get();
    if (world == nullptr) return false;
    const physics::tVector min{centre.x - halfExtents.x, centre.y - halfExtents.y, centre.z - halfExtents.z};
    const physics::tVector max{centre.x + halfExtents.x, centre.y + halfExtents.y, centre.z + halfExtents.z};
    const physics::cBody* body = nullptr;
    // Only whether some body is there matters, so room for one result is enough.
    return world->QueryAabb(min, max, &body, 1) > 0;
}

bool ZombieSpawnGroundRay(const COORD3& from, const COORD3& to) {
    const physics::cWorld* world = physics::cWorld::Get();
    physics::tRayHit hit;
    return world != nullptr && world->CastRayClosest({from.x, from.y, from.z}, {to.x, to.y, to.z}, &hit);
}

bool ReleaseZombieSlot(tZombieSlotEntry (&table)[NUM_ZOMBIE_SLOTS], int32_t id, int32_t holder) {
    // This check also keeps an id of -1 from matching the free entries, which hold -1 themselves.
    if (id < FIRST_ZOMBIE_SLOT_ID || id > LAST_ZOMBIE_SLOT_ID) return false;
    for (tZombieSlotEntry& entry : table) {
        if (entry.mId != id) continue;
        // An entry with no holder (-1) can be released by any caller.
        if (entry.mHolder != -1 && entry.mHolder != holder) return false;
        entry.mId = entry.mHolder = -1;
        entry.mPosition = COORD3(0.0f, 0.0f, 0.0f);
        return true;
    }
    return false;
}

int32_t GetZombiePosturePair(int32_t state, int32_t variant) {
    if (state < 0 || state > 2 || variant < 0 || variant > 2) return -1;
    // Different pairs can share a value: (0, 2), (1, 1) and (2, 0) all give 2, so the pair cannot
    // be recovered from it.
    return state + variant;
}

int32_t ZombieRandomModulo(int32_t n, int32_t given, int stream) {
    if (n <= 0) return 0;
    // A given value draws nothing from the stream: given 10 with n = 4 returns 2.
    const uint32_t value = given >= 0 ? static_cast<uint32_t>(given) : Rand(stream);
    return static_cast<int32_t>(value % static_cast<uint32_t>(n));
}

float ZombieRandomFraction(float value, int stream) {
    // Both numbers become floats before the division; an integer division would drop the fraction.
    return value * (static_cast<float>(Rand(stream)) / static_cast<float>(RandMax(stream)));
}

bool CanZombieChase(const cZombieInfo& zombie, tZombieTargetTest targetTest, tZombieStateCheck stateCheck) {
    // The state check runs only after the target test has passed.
    return targetTest != nullptr && stateCheck != nullptr && targetTest(zombie) && stateCheck(MERCSTATE_CHASE, zombie);
}

void ResetZombieCreationRecord(tZombieCreationRecord& record) {
    record.mStateFlags = 0;
    record.mMove = tZombieMoveRecord();
}

int32_t BroadcastZombieFloat(cPhysicsObject* const* bodies, int32_t count, float value, tZombieBodyFloatSetter setter) {
    if (bodies == nullptr || setter == nullptr) return 0;
    int32_t passed = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Null entries are skipped and left out of the returned count.
        if (bodies[i] == nullptr) continue;
        setter(bodies[i], value);
        ++passed;
    }
    return passed;
}

// Equal values give false both ways, the strict order that std::sort requires.
bool ZombieValueDescending(uint16_t a, uint16_t b) { return a > b; }

bool ZombiePriorityThenDistance(const tZombiePriorityEntry& a, const tZombiePriorityEntry& b) {
    // Distance never outweighs priority: priority 3 at distance 50 comes before priority 2 at
    // distance 1.
    if (a.mPriority != b.mPriority) return a.mPriority > b.mPriority;
    return a.mDistance < b.mDistance;
}

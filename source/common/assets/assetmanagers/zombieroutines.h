// The small zombie routines the zombie manager, the combat code and the minigames share: selection
// by distance, counts in a radius, the kind index, behaviour and anim-set resolution, the weighted
// behaviour pick, the level volume lookup, the ground snap, the render budget, the spawn position
// test, the slot release, the posture pair, random values, the chase check, the record reset, the
// float broadcast and the sort orders.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/zombiestates.h"

class cPhysicsObject;
class cProtoAssetFactory;
class cZombieBehaviourItem;
class cZombieClassItem;
class cZombieInfo;

// The index of a zombie kind name in the fixed list of 32 kinds; -1 for any other name.
int32_t GetZombieKindIndex(const char* name);

struct tZombieDistance {
    int32_t mIndex = -1;
    float mDistance = 0.0f;
};
// Quickselect on a key (ascending): partitions the items so that the k smallest keys come first (in
// no order) and place k - 1 holds the k-th smallest. Nothing moves for k <= 0 or k >= count. Keys must
// not be NaN.
template <typename T, typename Key>
void SelectSmallestBy(T* items, int32_t count, int32_t k, Key key) {
    if (items == nullptr || count <= 1 || k <= 0 || k >= count) return;
    int32_t low = 0;
    int32_t high = count - 1;
    // Partition around the middle item until the k-th place is the boundary.
    while (low < high) {
        const float pivot = key(items[low + (high - low) / 2]);
        int32_t i = low;
        int32_t j = high;
        while (i <= j) {
            while (key(items[i]) < pivot) ++i;
            while (key(items[j]) > pivot) --j;
            if (i <= j) {
                const T swapped = items[i];
                items[i] = items[j];
                items[j] = swapped;
                ++i;
                --j;
            }
        }
        if (k - 1 <= j) {
            high = j;
        } else if (k - 1 >= i) {
            low = i;
        } else {
            return;
        }
    }
}
// Partitions the pairs so that the k nearest come first (in no order); k is held to the count.
void SelectNearestZombies(tZombieDistance* pairs, int32_t count, int32_t k);
// The living zombies (health above 0) of the list within the radius of the point.
int32_t CountZombiesInRadius(const cZombieInfo* const* zombies, int32_t count, const COORD3& point, float radius);

// Once per class: each behaviour named by a non-zero hash, in order, that the factory holds as a
// behaviour definition, with the chance of its pair.
void ResolveClassBehaviours(cZombieClassItem& zombieClass, cProtoAssetFactory& items);
// Once per behaviour: each anim set named by a non-zero hash, in order, that the factory holds as an
// anim-set definition.
void ResolveBehaviourAnimSets(cZombieBehaviourItem& behaviour, cProtoAssetFactory& items);
// For x from 0 up to the class's total chance: the first resolved behaviour whose chance covers what
// is left of x, each passed chance taken off, and the last one once it is reached; null when none
// is resolved.
cZombieBehaviourItem* PickWeightedBehaviour(const cZombieClassItem& zombieClass, float x);

// A volume of the level's first volume list: its key, its planes and its flag word.
struct tZombieVolume {
    static constexpr int32_t MAX_PLANES = 28;
    int32_t mKey = -1;
    int32_t mPlaneCount = 0;
    float mPlanes[MAX_PLANES][4] = {};  // normal x, y, z and offset
    uint32_t mFlags = 0;
};
// Whether the sphere lies inside the volume: normal . centre + offset + radius below 0 for every plane.
bool IsSphereInZombieVolume(const tZombieVolume& volume, const COORD3& centre, float radius);
// The first volume among the first limit of the list that the mask selects (a bit in each half of
// the flag word) and that holds the sphere, the remembered key's volume tried first. The key found
// is remembered (-1 for none); false when none holds it.
bool FindZombieVolume(const tZombieVolume* volumes, int32_t count, int32_t limit, uint32_t mask, const COORD3& centre,
                      float radius, int32_t* rememberedKey);

// The heading of an orientation: the bearing (atan2 of x over z) of the rotated forward axis.
float HeadingFromOrientation(const QUAT& orientation);

// The ground snap casts from just above the zombie to far below it, along the world's down direction.
constexpr float GROUND_SNAP_ABOVE = 0.0508f;
constexpr float GROUND_SNAP_BELOW = 30.48f;
// A ray query of the world: the fraction of the way to the first hit, false for none.
using tZombieGroundRay = bool (*)(const cZombieInfo& zombie, const COORD3& from, const COORD3& to, float* fraction);
// The world's own ray, filtered by the zombie's physics object.
bool ZombieWorldRay(const cZombieInfo& zombie, const COORD3& from, const COORD3& to, float* fraction);
// Moves the zombie onto the ground below it; false, with the zombie left where it was, on no hit.
bool SnapZombieToGround(cZombieInfo& zombie, tZombieGroundRay ray = ZombieWorldRay);

// What the zombie manager is given to share its zombies out: a count and five weights.
struct tZombieBudget {
    static constexpr int32_t NUM_WEIGHTS = 5;
    int32_t mCount = 0;
    float mWeights[NUM_WEIGHTS] = {};
    int32_t mEntries = 0;  // the entries a kind 6 minigame asks for, else 0
};
struct tZombieBudgetInputs {
    bool mInArena = false;
    int32_t mCurrentMiniGame = 11;
    bool mSettingsStand = true;
    int32_t mGameMode = 0;
    int32_t mMiniGameKind = 11;
    bool mManagerFlag = false;
    int32_t mConfiguredCount = 0;
};
// The count and the five pool weights for the game mode: the level's population plan.
tZombieBudget PlanZombiePopulation(const tZombieBudgetInputs& inputs);
// False when nothing changes: outside the arena and the bike tutorial while the session's settings
// stand.
bool ChooseZombieRenderBudget(const tZombieBudgetInputs& inputs, tZombieBudget* budget);

// The spawn position test. The world's part is asked through the two queries, so that it can be
// another's (tests): whether the zombie's collision box placed at a point overlaps anything, and a ray
// for the ground.
constexpr float SPAWN_GROUND_RANGE = 0.3048037f;
struct tZombieSpawnWorld {
    bool (*mBoxOverlaps)(const COORD3& centre, const COORD3& halfExtents) = nullptr;
    bool (*mGroundRay)(const COORD3& from, const COORD3& to) = nullptr;
};
struct tZombieSpawnQuery {
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    COORD3 mHalfExtents{0.0f, 0.0f, 0.0f};
    // The caller's own test of the position, when it has one.
    bool (*mShapeTest)(const COORD3& position, void* context) = nullptr;
    void* mShapeContext = nullptr;
    bool mNeedGround = false;
};
// The world's own queries: the bodies whose boxes meet the box (none without a world), and an
// unfiltered ray.
bool ZombieSpawnBoxOverlaps(const COORD3& centre, const COORD3& halfExtents);
bool ZombieSpawnGroundRay(const COORD3& from, const COORD3& to);
constexpr tZombieSpawnWorld ZOMBIE_SPAWN_WORLD{ZombieSpawnBoxOverlaps, ZombieSpawnGroundRay};
// Usable when the shape test (if any) passes, the box overlaps nothing and, when asked, a vertical ray
// from the range above to the range below finds ground. A world without its box query finds no
// position usable.
bool IsZombieSpawnPositionUsable(const tZombieSpawnQuery& query, const tZombieSpawnWorld& world = ZOMBIE_SPAWN_WORLD);

// The table of four slots that hold one of the ids 32 to 35, each with the holder that took it.
struct tZombieSlotEntry {
    int32_t mId = -1;
    int32_t mHolder = -1;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
};
constexpr int32_t NUM_ZOMBIE_SLOTS = 4;
constexpr int32_t FIRST_ZOMBIE_SLOT_ID = 32;
constexpr int32_t LAST_ZOMBIE_SLOT_ID = 35;
// Frees the entry holding the id (position zeroed, ids -1) when no other holder has it; false when the
// id is out of range, no entry holds it or another holds it.
bool ReleaseZombieSlot(tZombieSlotEntry (&table)[NUM_ZOMBIE_SLOTS], int32_t id, int32_t holder);

// A (state, variant) pair, each 0 to 2, as one of the values 0 to 4; -1 for a pair out of range.
int32_t GetZombiePosturePair(int32_t state, int32_t variant);

// A random value of the stream modulo n, or the given value modulo n when it is not negative; 0 when n
// is not positive.
int32_t ZombieRandomModulo(int32_t n, int32_t given = -1, int stream = 0);
// A random fraction of the value: from 0 up to the value.
float ZombieRandomFraction(float value, int stream = 0);

// The chase check: the zombie code's target test for the zombie passes and its state check allows the
// chase state. Both tests are the zombie code's own; without either the zombie does not chase.
using tZombieTargetTest = bool (*)(const cZombieInfo& zombie);
using tZombieStateCheck = bool (*)(int32_t state, const cZombieInfo& zombie);
bool CanZombieChase(const cZombieInfo& zombie, tZombieTargetTest targetTest, tZombieStateCheck stateCheck);

// What a zombie's record starts with when it is created: no state flags, and a movement record at the
// origin with no target and move kind 57.
struct tZombieMoveRecord {
    static constexpr int32_t MOVE_KIND_NONE = 57;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    int32_t mTarget = -1;
    int32_t mMoveKind = MOVE_KIND_NONE;
};
struct tZombieCreationRecord {
    uint32_t mStateFlags = 0;
    tZombieMoveRecord mMove;
};
void ResetZombieCreationRecord(tZombieCreationRecord& record);

// Passes one value to the physics body of every entry of the list through the setter; returns how many
// bodies took it.
using tZombieBodyFloatSetter = void (*)(cPhysicsObject* body, float value);
int32_t BroadcastZombieFloat(cPhysicsObject* const* bodies, int32_t count, float value, tZombieBodyFloatSetter setter);

// The sort orders of the zombie lists, as "comes before" tests: the greater 16-bit value first; the
// greater priority first and, at equal priority, the nearer.
struct tZombiePriorityEntry {
    int32_t mIndex = -1;
    int32_t mPriority = 0;
    float mDistance = 0.0f;
};
bool ZombieValueDescending(uint16_t a, uint16_t b);
bool ZombiePriorityThenDistance(const tZombiePriorityEntry& a, const tZombiePriorityEntry& b);

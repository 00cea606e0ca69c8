// The small zombie routines the zombie manager, the combat code and the minigames share: selection
// by distance, counts in a radius, the kind index, behaviour and anim-set resolution, the weighted
// behaviour pick, the level volume lookup and the render budget.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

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
// False when nothing changes: outside the arena and the bike tutorial while the session's settings
// stand.
bool ChooseZombieRenderBudget(const tZombieBudgetInputs& inputs, tZombieBudget* budget);

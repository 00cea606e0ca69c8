// Small lookups and rules the environment manager's users share: the open-addressing slot lookup,
// key routes, interaction radii and angles, the near-target list of the player interface, the sound
// effect bank path, the door's use nodes and the sort comparators.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cDynamicProp;
struct tPropTransform;

constexpr int32_t ANIMSTATE_MAX = 891;    // no animation state
constexpr float MAX_TURN_RATE = 8.7266f;  // 500 degrees in radians

// Open addressing: from key modulo the size, one step at a time (wrapping) until the key (its index)
// or an empty entry (-1). A full table without the key answers -1 after one lap.
int32_t FindHashSlot(const uint32_t* table, int32_t size, uint32_t key, uint32_t emptyKey = 0);

// In the stored key sequences (at most six keys each), the first that holds fromKey and, later, toKey:
// the keys from fromKey through toKey in stored order, or reversed; the count (0 when none).
struct tKeyRoute {
    static constexpr int32_t MAX_KEYS = 6;
    uint32_t mKeys[MAX_KEYS] = {};
    int32_t mCount = 0;
};
int32_t FindRoute(const tKeyRoute* routes, int32_t count, uint32_t fromKey, uint32_t toKey, uint32_t* out,
                  bool reversed);

// The squared interaction distance by FLAG2: 64 with 0x100 and 0x200, 49 with 0x100 alone when far,
// 30.25 with 0x200 alone (far or not), 16 otherwise.
float GetInteractionRadiusSquared(const tPropTransform& transform, bool far);
// The absolute angle in degrees (0..180) between the heading (radians about the vertical axis) and
// the direction to the target on the ground plane.
float AngleToTarget(const COORD3& position, float heading, const COORD3& target);

// A target list of the player interface: key items pinned at the front, the rest by their value
// (lowest first).
template <int32_t N>
struct tTargetList {
    static constexpr int32_t MAX_ENTRIES = N;
    struct tEntry {
        cDynamicProp* mProp = nullptr;
        float mValue = 0.0f;
        bool mPinned = false;
    };
    tEntry mEntries[MAX_ENTRIES];
    int32_t mCount = 0;
};
// The ten nearest targets by squared distance from the player.
using tNearTargetList = tTargetList<10>;
void InsertNearTarget(tNearTargetList& list, cDynamicProp* prop, const COORD3& position, const COORD3& playerPosition);

// The thirty best-scored targets.
using tScoredTargetList = tTargetList<30>;
void InsertScoredTarget(tScoredTargetList& list, cDynamicProp* prop, float score);

// A hyphenated name becomes a bank path (each hyphen ".big/", then ".sfx"); other names play from
// "fx_main" and are copied. False (nothing to play) for no name or a path that does not fit.
bool BuildSoundEffectPath(const char* name, char* out, int32_t outSize, const char** bank);

// The door's use node for a use kind: the kinds' groups lie one after another in its 29 nodes; the
// choice within a group is the random value modulo its size. -1 for a kind without nodes.
constexpr int32_t NUM_DOOR_USE_NODES = 29;
int32_t GetDoorUseNode(int32_t kind, int32_t random);

// Sort comparators by the float at the second word.
struct tSortEntry {
    int32_t mKey = 0;
    float mValue = 0.0f;
};
int32_t CompareAscending(const tSortEntry& left, const tSortEntry& right);
int32_t CompareAscendingStable(const tSortEntry& left, const tSortEntry& right);

// Small lookups and rules the environment manager's users share: the open-addressing slot lookup,
// key routes, interaction radii and angles, the target lists and the target test of the player
// interface, the sound effect bank path, the door's use nodes, the sort comparators and the level
// transition's preparation.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/animation/animstatenames.h"

class cDynamicProp;
class cGameActor;
class cLevelStartTrigger;
class cScene;
struct tPropTransform;

// A four-float vector starts as the zero vector, its fourth value 0 as well.
inline void SetVectorZeroW(COORD4& vector) { vector = COORD4(0.0f, 0.0f, 0.0f, 0.0f); }

constexpr float MAX_TURN_RATE = 8.7266f;  // 500 degrees in radians

// ---- Record initialisers: each record's defaults are its initialiser; the Init functions reset a
// record that has been used. ----

// The prop information record.
struct tPropInfo {
    int32_t mIds[2] = {0, 0};
    COORD3 mPositions[2] = {COORD3(0.0f, 0.0f, 0.0f), COORD3(0.0f, 0.0f, 0.0f)};
    int32_t mAnimStates[2] = {ANIMSTATE_MAX, ANIMSTATE_MAX};
    uint32_t mFlags = 0;
    float mVelocityScale = -1.0f;
    uint8_t mByteFlags = 0;
    int32_t mCounts[2] = {1, 2};
};
inline void InitPropInfo(tPropInfo& record) { record = tPropInfo(); }

// A hit's record: no animation state and the largest turn rate.
struct tHitRecord {
    COORD3 mVectors[3] = {COORD3(0.0f, 0.0f, 0.0f), COORD3(0.0f, 0.0f, 0.0f), COORD3(0.0f, 0.0f, 0.0f)};
    uint32_t mFlags = 0;
    int32_t mAnimState = ANIMSTATE_MAX;
    float mTurnRate = MAX_TURN_RATE;
    uint8_t mBytes[4] = {};
};
inline void InitHitRecord(tHitRecord& record) { record = tHitRecord(); }

// A 3x3 rotation in rows.
struct tRotationRows {
    COORD3 mRows[3];
};
inline void InitIdentityRotation(tRotationRows& record) {
    record.mRows[0] = COORD3(1.0f, 0.0f, 0.0f);
    record.mRows[1] = COORD3(0.0f, 1.0f, 0.0f);
    record.mRows[2] = COORD3(0.0f, 0.0f, 1.0f);
}

// How a physics object is to be built, before its owner fills it in.
struct tPhysicsObjectBuildInfo {
    int32_t mKind = 21;
    int32_t mId = -1;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    float mScale[2] = {1.0f, 1.0f};
    COORD3 mUp{0.0f, 1.0f, 0.0f};
    COORD3 mLinearVelocity{0.0f, 0.0f, 0.0f};
    COORD3 mAngularVelocity{0.0f, 0.0f, 0.0f};
    float mMass = 35.0f;
    float mSize = 7.0f;
    int32_t mMode = 3;
    const char* mDebugName = "tPhysicsObjectBuildInfo()";
};

// A pose: no owner, no time yet, the identity rotation.
struct tPoseRecord {
    const void* mOwner = nullptr;
    float mTime = -1.0f;
    QUAT mRotation;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    COORD3 mVelocity{0.0f, 0.0f, 0.0f};
};

// A request record: kind 28, no time yet, mode 4.
struct tRequestRecord {
    int32_t mKind = 28;
    int32_t mValues[2] = {0, 0};
    float mTime = -1.0f;
    int32_t mMode = 4;
};

// A range: (0, 0, 10000).
struct tRangeRecord {
    float mValues[3] = {0.0f, 0.0f, 10000.0f};
};

// A transform in thirteen floats: position, rotation and two points.
struct tPackedTransform {
    float mValues[13] = {};
};
void CopyPackedTransform(const COORD3& position, const QUAT& rotation, const COORD3& first, const COORD3& second,
                         tPackedTransform& out);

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

// What the target test asks of a prop beyond its records: its usable test, its item's locked byte,
// the seats of a vehicle and who holds it. The defaults stand for what is not built yet: every prop
// is usable and unlocked, none is a vehicle, and the holder is the actor the prop hangs on.
class cTargetQueries {
public:
    virtual ~cTargetQueries() = default;
    virtual bool IsUsable(const cDynamicProp&) { return true; }
    virtual bool IsItemLocked(const cDynamicProp&) { return false; }
    // False for a prop that is not a vehicle; else its occupied seats and its seats.
    virtual bool GetVehicleSeats(const cDynamicProp&, int32_t&, int32_t&) { return false; }
    virtual cGameActor* GetHolder(const cDynamicProp& prop);
};
// A prop the player may target: placed and not hidden (a queen bee jar in any case), not marked
// 0x200000, usable, unlocked, not dying, and a vehicle with a free seat or a prop nobody holds.
bool IsTargetCandidate(const cDynamicProp* prop, const tPropTransform& transform, cTargetQueries& queries);

// What the level transition's preparation needs of the game; the defaults ask the scene and the
// session. Holding still belongs to the actor and stands neutral until the actor has it; the session
// layer has no wait for its peers yet, so the default wait completes at once, as a game without peers
// does, rather than leave a client waiting for ever.
class cLevelTransitionServices {
public:
    virtual ~cLevelTransitionServices() = default;
    // Every registered manager of the scene's AI manager runs its Init.
    virtual void ReinitialiseManagers(cScene& scene);
    virtual cGameActor* GetPlayerActor(cScene& scene, int32_t player);
    // The actor's idle goal holds it where it stands.
    virtual void HoldStill(cGameActor* actor);
    virtual bool IsConnectedCoopClient();
    // Starts the wait whose completion reaches the trigger's OnNetworkWaitComplete.
    virtual void StartNetworkWait(cLevelStartTrigger& trigger);
};
// The prepare step of the level-start object: managers re-initialised, the four players held still,
// then a connected co-op client waits for the network (state 1) and any other machine starts the
// level (state 2), the previous state remembered.
void PrepareLevelTransition(cScene& scene, cLevelStartTrigger& trigger, cLevelTransitionServices& services);

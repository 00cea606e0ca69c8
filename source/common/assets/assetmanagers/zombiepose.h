// The zombie routines that move a zombie's transforms about: the world transform at a heading and the
// bone matrix posed there, the heading correction, the visual record's sync from the physics position,
// the attached parts, the blend towards the ragdoll pose and the job callbacks that run them in ranges.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

// The world transform of a zombie: unit scale, turned by its heading about the world's up axis, at its
// position.
MATRIX44 ZombieWorldTransform(const COORD3& position, float heading);

// The actor code poses the actor at the world transform and gives bone n's world matrix; false when the
// actor cannot be posed. The two options are the actor code's own.
using tZombieActorPoser = bool (*)(void* actor, const MATRIX44& world, int32_t bone, int32_t optionA, int32_t optionB,
                                   MATRIX44* boneWorld);
// Bone n's world matrix with the actor posed at the heading; false, and the output untouched, when no
// poser is given or it fails.
bool GetZombieBoneMatrixAtHeading(void* actor, const COORD3& position, float heading, int32_t bone, int32_t optionA,
                                  int32_t optionB, tZombieActorPoser poser, MATRIX44* boneWorld);

// The turn from the current heading to the wanted one, wrapped to half a turn either way, as a rotation
// about the up axis, and where that turn moves a point at the pivot offset from the zombie.
struct tZombieHeadingCorrection {
    float mDelta = 0.0f;
    QUAT mRotation{};
    COORD3 mOffset{0.0f, 0.0f, 0.0f};
};
// A heading that is not finite turns nothing.
tZombieHeadingCorrection CorrectZombieHeading(float wanted, float current, const COORD3& pivot);

// The zombie's three postures, each with the height its visual stands at over its physics position and
// the speed the visual moves to that height at.
struct tZombiePosture {
    float mStandHeight = 0.0f;
    float mSpeed = 0.0f;
};
constexpr int32_t NUM_ZOMBIE_POSTURES = 3;
struct tZombieVisualRecord {
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    float mHeading = 0.0f;
    float mHeightCorrection = 0.0f;
};
// The visual record takes the physics position, raised by its height correction after that has moved
// towards the posture's stand height by the posture's speed over dt, and the heading. A posture out of
// range is the first.
void SyncZombieVisual(const COORD3& physicsPosition, float heading, int32_t posture,
                      const tZombiePosture (&postures)[NUM_ZOMBIE_POSTURES], float dt, tZombieVisualRecord& visual);

// The two parts a zombie may carry attached (a held prop, a severed piece), each at its own offset
// from the zombie.
struct tZombieAttachedPart {
    TRANSFORM mLocal;
    MATRIX44 mWorld;
};
struct tZombieAttachedParts {
    static constexpr int32_t NUM_PARTS = 2;
    bool mActive = false;
    tZombieAttachedPart mParts[NUM_PARTS];
};
// Both parts' world transforms from the zombie's; false, with nothing changed, while the parts are not
// active.
bool SyncZombieAttachedParts(const MATRIX44& zombieWorld, tZombieAttachedParts& parts);

// Moves each bone of the animated pose towards the ragdoll's by the weight while the weight is below
// 1 minus the threshold; false, with the pose untouched, from there on.
bool BlendZombieRagdollPose(TRANSFORM* animated, const TRANSFORM* ragdoll, int32_t boneCount, float weight,
                            float threshold);

// What one entry of a zombie job works on. Poses are bone transforms in the zombie's own frame.
struct tZombieJobEntry {
    MATRIX44 mWorld;
    tZombieAttachedParts* mParts = nullptr;
    const TRANSFORM* mPoseA = nullptr;
    const TRANSFORM* mPoseB = nullptr;
    TRANSFORM* mPose = nullptr;
    MATRIX44* mBoneWorld = nullptr;
    int32_t mBoneCount = 0;
    float mBlend = 0.0f;
};
enum eZombieJobKind : int32_t {
    ZOMBIE_JOB_ATTACHED_PARTS,  // the attached-parts sync
    ZOMBIE_JOB_POSE_UPDATE,     // each bone's world matrix from the pose
    ZOMBIE_JOB_POSE_BLEND,      // the pose between pose A and pose B by the blend
};
struct tZombieJob {
    int32_t mKind = ZOMBIE_JOB_ATTACHED_PARTS;
    tZombieJobEntry* mEntries = nullptr;
    int32_t mFirst = 0;
    int32_t mCount = 0;
};
// Runs the job's callback on each entry of its range; returns how many entries it worked on. Entries
// lacking what their kind needs are passed over.
int32_t RunZombieJob(const tZombieJob& job);

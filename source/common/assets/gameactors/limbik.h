// The world-space limb IK that runs on a finished pose: the four limb targets, the fixed limb and bone
// chain tables, the helpers that gather targets, and the solve that copies the needed bone chains into
// a kit pose, bends each flagged limb with the kit's two-joint solver and writes the bones back.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

namespace physics {
class cSkeleton;
}

class cGameActor;

// The limbs, in the order of every per-limb array of the actor.
enum eLimb : int32_t { LIMB_LEFT_ARM, LIMB_RIGHT_ARM, LIMB_LEFT_LEG, LIMB_RIGHT_LEG, NUM_IK_LIMBS };

// One limb's target for this pose.
struct tLimbTarget {
    static constexpr uint8_t FLAG_SOLVE = 0x1;     // the limb is solved
    static constexpr uint8_t FLAG_ROTATION = 0x2;  // the end bone's rotation is enforced too
    // The end point: 0 the end bone itself, 1 the tip bone as the pose places it under the end bone,
    // 2 the offset given here.
    static constexpr int32_t OFFSET_NONE = 0;
    static constexpr int32_t OFFSET_TIP = 1;
    static constexpr int32_t OFFSET_GIVEN = 2;
    uint8_t mFlags = 0;
    int32_t mOffsetMode = OFFSET_TIP;
    QUAT mOffsetRotation;
    COORD3 mOffsetTranslation{0.0f, 0.0f, 0.0f};
    MATRIX44 mTarget;  // world space; its translation is the point to reach
    float mWeight = 1.0f;
    bool IsSet() const { return (mFlags & FLAG_SOLVE) != 0; }
};

// A limb's bones (bone slots), hinge axis in the lower joint's space, the locator its target comes from
// on a held or ridden object, and the animation event that switches it on in enter and exit animations.
struct tLimbDefinition {
    const char* mName;
    int32_t mUpper, mLower, mEnd, mTip;
    COORD3 mHingeAxis;
    int32_t mLocator;
    uint32_t mEventHash;
};
extern const tLimbDefinition LIMB_TABLE[NUM_IK_LIMBS];

// Ranges of skeleton bone indices copied into and out of the kit pose, and which side needs them.
struct tBoneChainRange {
    int32_t mFirst, mLast;
    bool mArms, mLegs;
};
constexpr int32_t NUM_IK_CHAINS = 7;
extern const tBoneChainRange IK_CHAINS[NUM_IK_CHAINS];
// The largest bone index a chain names: a skeleton must hold more bones than this for the IK to run.
constexpr int32_t IK_HIGHEST_CHAIN_BONE = 97;
// The most bones the chains of both sides copy.
int32_t CountChainBones(bool arms, bool legs);

// Whether the IK runs for a skeleton kind (the humanoid kinds 0, 2, 6 and 7).
bool IsLimbIKSkeletonKind(int32_t skeletonKind);

// The solver's hinge limits: an elbow or knee is never straighter than the first cosine nor more bent
// than the second.
constexpr float IK_COS_MIN_HINGE = 0.96f;
constexpr float IK_COS_MAX_HINGE = -0.9f;

// The solve on a pose buffer's local matrices (parents before children), for a skeleton kind whose
// bones map through the bone slot table. worldToModel brings the world-space targets into the space
// the local matrices compose to. Only the chains of the sides that are on are copied in and out
// (wholePose: every bone, the slower form kept for comparison). Bones whose local transform the solve
// left alone are not written. The count of limbs solved.
int32_t SolvePostPoseLimbs(const physics::cSkeleton& skeleton, int32_t skeletonKind, MATRIX44* localMatrices,
                           int32_t numMatrices, const tLimbTarget (&targets)[NUM_IK_LIMBS],
                           const MATRIX44& worldToModel, bool arms, bool legs, bool wholePose = false);

// ---- Target helpers ----

// The stepping motion of a survivor turning in place: with phase p in [1e-20, 2 pi) both legs get a
// position target; the right foot lifts while p < pi, the left from pi on. False (nothing written)
// outside that range.
constexpr float IK_STEP_STRIDE_FEET = 0.05f;
constexpr float IK_STEP_LIFT_FEET = 0.175f;
constexpr float FEET_TO_METRES = 0.3048037f;
bool StepInPlaceTargets(float phase, float heading, const COORD3& leftFoot, const COORD3& rightFoot,
                        tLimbTarget (&targets)[NUM_IK_LIMBS]);

// Feet below a ledge while climbing: a foot whose height is below ledge + 0.09 is placed at
// (x, ledge + 0.18, z). The count of feet placed.
constexpr float IK_CLIMB_CLAMP = 0.09f;
int32_t ClimbFootClampTargets(float ledgeHeight, const COORD3& leftFoot, const COORD3& rightFoot,
                              tLimbTarget (&targets)[NUM_IK_LIMBS]);

// The foot on the ground under a ridden object: the ray from the foot + 0.2 up, 2.5 long, and the
// target on a hit: hit + up x (the three foot offsets, + 0.085 in the donut idle).
constexpr float IK_GROUND_RAY_LIFT = 0.2f;
constexpr float IK_GROUND_RAY_LENGTH = 2.5f;
constexpr float IK_DONUT_IDLE_EXTRA = 0.085f;
constexpr int32_t STATE_DONUT_IDLE = 124;
constexpr int32_t STATE_DONUT_STEERING = 125;
COORD3 GroundFootTarget(const COORD3& hit, const COORD3& up, const float (&footOffsets)[3], bool donutIdle);
// In the donut steering state one leg is left out: the right one while steering is positive.
bool LegLeftOutWhileSteering(int32_t state, int32_t limb, float steering);

// The blend of a held object's limb: a limb that keeps its mode gains 2.0 per second up to 1; one
// that changes mode starts again at 0 from the end bone's last pose. Then the record: for mode 0 the
// target is root x mBlendFrom and the weight 1 - blend; otherwise root x the interpolation from
// mBlendFrom to root^-1 x M by the blend, weight 1.
constexpr float IK_BLEND_RATE = 2.0f;
struct tLimbState;
void BlendLimbTarget(tLimbState& state, int32_t newMode, float dt, const MATRIX44& root, const MATRIX44& locator,
                     tLimbTarget& target);

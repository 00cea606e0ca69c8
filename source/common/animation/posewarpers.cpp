// The pose warpers: they turn heads, aim arms and spines, lean bike riders, fade the upper body in,
// grip wrists and kick weapons on impact, by changing joints of a workspace's pose (or of the
// controller's mixed pose).
#include <algorithm>
#include <cmath>

#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/animationposer.h"
#include "library/renderlib/common/model.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/animation/animstates.h"
#include "source/common/animation/animstateworkspace.h"
#include "source/common/animation/animwarpers.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

// In each pair the first id is the joint changed in the workspace's pose and the second is the
// bone read from the actor's pose buffer. The order matters: cGunStrafeUBMaskPoseWarper takes just
// the first one or two rows, so 39/3 and 40/4 must stay in front. SpineAim and the aim code rely
// on the same pairing when they switch between 39 to 42 and 3 to 6, or between 56 and 21.
const int32_t UPPER_BODY_PAIRS[NUM_UPPER_BODY_PAIRS][2] = {
    {39, 3},  {40, 4},  {41, 5},  {42, 6},  {43, 37}, {44, 9},  {45, 16}, {46, 17}, {47, 18}, {48, 10}, {49, 11},
    {50, 7},  {51, 8},  {52, 19}, {53, 12}, {54, 20}, {55, 13}, {56, 21}, {57, 14}, {58, 22}, {59, 15},
};

namespace {

constexpr float DEGREES = 0.017453292f;
// 60 degrees in radians; the limit for kind 7 below is 45 degrees.
constexpr float HEAD_LIMIT = 1.0471976f;
constexpr float HEAD_LIMIT_KIND_7 = 0.78539819f;
constexpr float HEAD_RESTART_SECONDS = 0.3f;
constexpr float HEAD_RATE = 4.0f;
constexpr uint32_t NO_HEAD_TRACKING_EVENT = 0xcbfddb33u;
constexpr uint32_t NO_WRIST_EVENT = 0x20ae3c08u;
// The twist values are angles per call, in radians: 3 degrees at least and up to 15 more.
// TWIST_GAIN is 1 divided by TWIST_EXTRA_STEP, so the extra part reaches its full size once the
// twist is 15 degrees.
constexpr float TWIST_MIN_STEP = 0.05235988f;
constexpr float TWIST_EXTRA_STEP = 0.2617994f;
constexpr float TWIST_GAIN = 3.8197186f;
constexpr int32_t ATTACK_LOOP_STATE = 26;
constexpr int32_t PUSH_THROUGH_CROWD_STATE = 857;
// 3.42 degrees of lean, in radians, for each unit of speed. The 15 degree roll limit therefore
// corresponds to a steady sideways speed of about 4.4.
constexpr float BIKE_LEAN_SCALE = 0.057f * 60.0f * DEGREES;
constexpr float BIKE_SMOOTHING = 0.9f;
constexpr float BIKE_ROLL_LIMIT = 15.0f * DEGREES;
constexpr float BIKE_PITCH_LIMIT = 10.0f * DEGREES;
constexpr float BIKE_ENGINE_REFERENCE = 0.7f;
constexpr float BIKE_STEERING_WEIGHT = 4.0f;
constexpr float BIKE_HEAD_FACTOR = 0.25f;
constexpr int32_t DRIVE_STATE = 130;
constexpr int32_t RERODI_HIT_REACTION_STATE = 594;
constexpr int32_t RERODI_HIT_LAND_STATE = 593;
constexpr float WRIST_RATE = 0.1f;
constexpr int32_t BONE_SPINE_1_ID = 5;
constexpr int32_t BONE_HEAD_ID = 8;
const int32_t BIKE_SPINE_BONES[4] = {3, 4, 5, 6};
// The factors go with BIKE_SPINE_BONES by index and add up to 1. A roll of 10 degrees turns bone 3
// by 13, bone 4 by nothing, bone 5 by -1 and bone 6 by -2, so the upper bones partly straighten
// what the lowest one bends.
const float BIKE_SPINE_FACTORS[4] = {1.3f, 0.0f, -0.1f, -0.2f};
const COORD3 AXIS_X(1.0f, 0.0f, 0.0f), AXIS_Y(0.0f, 1.0f, 0.0f), AXIS_Z(0.0f, 0.0f, 1.0f);

// A NaN fails both comparisons and comes back unchanged, so callers that keep the result in a
// record must filter their input first.
float Clamp(float x, float lo, float hi) { return x < lo ? lo : (x > hi ? hi : x); }

// The null test comes first because a workspace without a controller would otherwise match an
// actor that has no main controller.
bool IsMainWorkspace(const cAnimStateWorkspace& workspace, const cGameActor& actor) {
    return workspace.mController != nullptr &&
           workspace.mController == actor.GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER);
}
bool IsUpperBodyWorkspace(const cAnimStateWorkspace& workspace, const cGameActor& actor) {
    return workspace.mController != nullptr &&
           workspace.mController == actor.GetAnimController(cGameActor::UPPER_BODY_ANIM_CONTROLLER);
}

// The joint of a bone id in the workspace's body pose; null for a bone the skeleton or pose lacks.
tPoseJoint* JointOf(cAnimStateWorkspace& workspace, const cGameActor& actor, int32_t boneId) {
    cAnimationPoser* body = workspace.GetOutput(POSE_CHANNEL_BODY);
    // A bone id is not a joint index; the skeleton maps one to the other. The index is then
    // checked against this pose's own joint count before it is used.
    const int32_t index = actor.FindBoneIndex(boneId);
    if (body == nullptr || index < 0 || index >= body->GetJointCount()) return nullptr;
    return &body->GetJoints()[index];
}

// The joint's rotation turned about one of its local axes.
void RotateLocal(tPoseJoint* joint, const COORD3& axis, float angle) {
    // Accepting null lets callers pass the result of JointOf straight in, so a skeleton that lacks
    // a bone just skips that turn. A non-finite angle is dropped before it can spoil the joint's
    // rotation.
    if (joint == nullptr || !std::isfinite(angle) || angle == 0.0f) return;
    // The turn is multiplied on the right, which makes the axis one of the joint's own. On the
    // left it would be an axis of the parent's frame, as cPropWristWarper uses it.
    joint->mRotation = QUAT::Multiply(joint->mRotation, QUAT::FromAxisAngle(axis, angle, false));
}

float FrameTimeOf(const cGameActor& actor) {
    const cScene* scene = actor.GetGameScene();
    // Without a scene the time step is 0, and the warpers that test for dt > 0 then leave the pose
    // alone.
    return scene != nullptr ? scene->GetFrameTime() : 0.0f;
}
int32_t FrameOf(const cGameActor& actor) {
    const cScene* scene = actor.GetGameScene();
    return scene != nullptr ? static_cast<int32_t>(scene->GetFrameCount()) : 0;
}
float NowOf(const cGameActor& actor) { return actor.GetStatusInfo().Now(); }

bool IsItem(const cDynamicProp* prop, const char* name) {
    return prop != nullptr && prop->GetItemNameHash() == HashName(name);
}

QUAT Normalised(const QUAT& q) {
    // This is the squared length, so the threshold stands for a length of 1e-10. A NaN also fails
    // the comparison and yields the default quaternion.
    const float length = q.Dot(q);
    return length > 1e-20f ? q.GetNormalized() : QUAT{};
}

// The rotation of a local frame from a matrix's rows, for a body bone of the actor's current pose.
bool PoseBufferJoint(const cGameActor& actor, int32_t boneId, tPoseJoint* out) {
    const cAnimationPoseBuffer* buffer = actor.GetPoseBuffer();
    const int32_t index = actor.FindBoneIndex(boneId);
    const MATRIX44* matrix = buffer != nullptr && index >= 0 ? buffer->GetMatrix(index) : nullptr;
    // On failure the output joint is left untouched, so callers must test the result before they
    // use it.
    if (matrix == nullptr) return false;
    out->mRotation = Normalised(matrix->ToQuat());
    out->mTranslation = matrix->GetTranslation();
    return true;
}

// The bone's world matrix in the workspace's own pose under the root: its joints composed along the
// skeleton's parent chain. False for a bone the skeleton or the pose lacks.
bool WorkspaceBoneWorld(cAnimStateWorkspace& workspace, const cGameActor& actor, const MATRIX44& root, int32_t boneId,
                        MATRIX44* out) {
    const cAnimationPoseBuffer* buffer = actor.GetPoseBuffer();
    const cModel* model = buffer != nullptr ? buffer->GetModel() : nullptr;
    cAnimationPoser* body = workspace.GetOutput(POSE_CHANNEL_BODY);
    int32_t index = actor.FindBoneIndex(boneId);
    if (model == nullptr || body == nullptr || index < 0 || index >= body->GetJointCount()) return false;
    MATRIX44 chain;
    // At most one step per node: a parent table with a loop ends the walk.
    for (int32_t steps = 0; index >= 0 && index < body->GetJointCount() && steps <= model->GetNumNodes(); ++steps) {
        const tPoseJoint& joint = body->GetJoints()[index];
        MATRIX44 composed;
        // The walk goes from the bone up to the skeleton's root, so each parent is put on the left
        // of what is gathered so far. For a chain A, B, C with C the wanted bone, the result is A
        // * B * C, and the actor's root goes in front at the end.
        MATRIX44::Multiply(MATRIX44::FromQuatTranslation(joint.mRotation, joint.mTranslation), chain, composed);
        chain = composed;
        const tModelNode* node = model->GetNode(index);
        index = node != nullptr ? node->mParent : -1;
    }
    MATRIX44::Multiply(root, chain, *out);
    return true;
}

}  // namespace

// ---- The rules ----

bool IsAimExcludedItem(uint32_t item) {
    // While one of these is held, cAimGunPoseWarper returns before it touches a joint or the aim
    // record.
    for (const char* name : {"BaseballBat_Metal", "GolfClub", "FlamingAces", "PitchForkShotgun", "TennisRacket"})
        if (item == HashName(name)) return true;
    return false;
}

bool IsSprayItem(uint32_t item) {
    for (const char* name : {"Spraypaint", "Mustard", "Mayonnaise", "Ketchup", "ATMHacker"})
        if (item == HashName(name)) return true;
    return false;
}

// The two weights add up to 1, so bones 5 and 6, or 41 and 42 in the upper-body set, share the
// whole spine angle. A yaw of 30 degrees at full scale becomes 12 and 18. The other bones SpineAim
// visits get 0, which RotateLocal ignores.
float SpineAimWeight(int32_t bone) {
    switch (bone) {
        case 5:
        case 41: return 0.4f;
        case 6:
        case 42: return 0.6f;
        default: return 0.0f;
    }
}

// Tells whether the smoothed angles may advance on this call. With a last frame of 10, a second
// call in frame 10 gives false, frame 11 gives true and keeps the record, and frame 13 clears the
// record first so that old angles are not carried over the gap. The caller has to store the frame
// itself once it is done.
bool BeginAimFrame(tAimRecord& record, int32_t frame) {
    if (frame - record.mLastFrame > 1) record = tAimRecord{};
    return frame > record.mLastFrame;
}

float HeadTurnLimit(int32_t skeletonKind, bool survivor, float rangeDegrees) {
    // Kind 7 is tested first, so a survivor's own range has no effect on that skeleton.
    if (skeletonKind == 7) return HEAD_LIMIT_KIND_7;
    // The item's range is in degrees and its sign is ignored: -45 and 45 both give about 0.785
    // radians. A non-finite range falls through to the default limit.
    if (survivor && std::isfinite(rangeDegrees)) return std::fabs(rangeDegrees) * DEGREES;
    return HEAD_LIMIT;
}

float LimitHeadAngle(float angle, float limit) {
    const float wrapped = WrapTurnAngle(angle);
    // The limit keeps the direction of the turn: with a limit of 60 degrees, a wrapped angle of
    // -100 becomes -60.
    return std::fabs(wrapped) > limit ? std::copysign(limit, wrapped) : wrapped;
}

// Moves the twist towards the wanted angle in steps that grow with the twist already reached,
// giving a soft start. From 0 to 30 degrees the calls give 3, 9, 21 and 30. The step is counted
// per call and takes no account of frame time.
float StepSpineTwist(float twist, bool hasTarget, float wanted) {
    if (!std::isfinite(twist)) twist = 0.0f;
    if (!hasTarget || !std::isfinite(wanted)) {
        // Without a target the twist returns by 3 degrees a call and snaps to 0 within the last
        // step, so it can't swing back and forth around 0.
        if (std::fabs(twist) <= TWIST_MIN_STEP) return 0.0f;
        return twist - std::copysign(TWIST_MIN_STEP, twist);
    }
    const float gap = wanted - twist;
    const float step = std::min(1.0f, TWIST_GAIN * std::fabs(twist)) * TWIST_EXTRA_STEP + TWIST_MIN_STEP;
    return std::fabs(gap) <= step ? wanted : twist + std::copysign(step, gap);
}

// Adds the mean engine value, relative to 70 percent of the maximum, to four times the steering
// angle. With a mean of 1750, a maximum of 5000 and steering of 0.05, this is 1750 / 3500 + 0.2 =
// 0.7. The result is held to 0..1.
float BikeRiderEffort(const float* samples, int32_t count, float maxEngine, float steering) {
    float sum = 0.0f;
    for (int32_t i = 0; i < count; ++i) sum += samples[i];
    // A type without a maximum engine value gives no engine term rather than a division by nothing.
    const float reference = BIKE_ENGINE_REFERENCE * maxEngine;
    const float engine = count > 0 && reference > 0.0f ? std::fabs(sum / static_cast<float>(count)) / reference : 0.0f;
    const float effort = engine + BIKE_STEERING_WEIGHT * std::fabs(std::isfinite(steering) ? steering : 0.0f);
    return std::isfinite(effort) ? Clamp(effort, 0.0f, 1.0f) : 0.0f;
}

void StepBikeRiderLean(tBikePoseRecord& record, const COORD3& v, float frameTime) {
    // The share of the new value in the running mean: at 30 frames a second it is 0.03, so 97
    // percent of the old lean remains after a step. A negative frame time counts as 0 and changes
    // nothing.
    const float e = BIKE_SMOOTHING * std::max(frameTime, 0.0f);
    // A non-finite speed counts as 0, because a NaN would pass through Clamp and then stay in the
    // record from one frame to the next.
    const float roll = std::isfinite(v.x) ? v.x * BIKE_LEAN_SCALE : 0.0f;
    const float pitch = std::isfinite(v.z) ? -v.z * BIKE_LEAN_SCALE : 0.0f;
    // The limit is applied to the smoothed value and not to its goal, so a higher speed reaches
    // the same greatest lean sooner.
    record.mRoll = Clamp(record.mRoll * (1.0f - e) + e * roll, -BIKE_ROLL_LIMIT, BIKE_ROLL_LIMIT);
    record.mPitch = Clamp(record.mPitch * (1.0f - e) + e * pitch, -BIKE_PITCH_LIMIT, BIKE_PITCH_LIMIT);
}

// Gives the weight of the upper body's own pose, or -1 when there is nothing to blend. Blending in
// rises from 0 to 1 and then reports -1; blending out falls from 1 and stays at 0, so the body
// pose remains in force until a new blend starts.
float UpperBodyBlendFactor(const tUpperBodyBlendRecord& record, float now) {
    const float t = (now - record.mStart) / cUpperbodyBlendWarper::BLEND_SECONDS;
    if (!std::isfinite(t)) return -1.0f;
    if (!record.mBlendOut) return t >= 1.0f ? -1.0f : std::max(t, 0.0f);
    return Clamp(1.0f - std::min(t, 1.0f), 0.0f, 1.0f);
}

// Starts a blend in without a visible jump. If a blend out is a quarter done, its weight is 0.75,
// so the start is set three quarters of the length into the past and the new blend goes on from
// 0.75. A blend in that is still running keeps its start, and anything older, or a NaN time,
// starts afresh.
void StartUpperBodyBlend(tUpperBodyBlendRecord& record, float now) {
    constexpr float length = cUpperbodyBlendWarper::BLEND_SECONDS;
    const float passed = now - record.mStart;
    if (passed < length && record.mBlendOut)
        record.mStart = now - (1.0f - passed / length) * length;
    else if (!(passed < length))
        record.mStart = now;
    record.mBlendOut = false;
}

// The quotient is tested as well as its parts, since two positive floats can still underflow to 0
// or overflow to infinity, and ImpactWeight divides by it.
bool ImpactEntryCounts(float duration, float divisor) {
    return duration > 0.0f && divisor > 0.0f && duration / divisor > 0.0f && std::isfinite(duration / divisor);
}

// The weight is a triangle over the timer, with its peak of 1 where the timer equals duration /
// divisor. For a duration of 0.4 and a divisor of 2 the peak is at 0.2: timers of 0.4, 0.3, 0.2,
// 0.1 and 0 give 0, 0.5, 1, 0.5 and 0. With a larger divisor the weight stays 0 until the timer is
// below twice the peak.
float ImpactWeight(float duration, float divisor, float timer) {
    if (!ImpactEntryCounts(duration, divisor) || !(timer > 0.0f)) return 0.0f;
    const float p = duration / divisor;
    const float w = timer > p ? 1.0f - (timer - p) / p : 1.0f - timer / p;
    return Clamp(timer > p ? w : 1.0f - w, 0.0f, 1.0f);
}

bool ParasolTakesHit(int32_t kind) { return kind == 0 || kind == 3 || kind == 4; }

// ---- Head tracking and aim ----

void cSurvivorHeadTrackingPoseWarper::ApplyToWorkspacePose(cAnimStateWorkspace* workspace, const MATRIX44& root,
                                                           cGameActor* actor) {
    if (workspace == nullptr || actor == nullptr || actor->mSkeletonKind == 9) return;
    if (actor->FindActiveAnimEvent(NO_HEAD_TRACKING_EVENT, 4) != nullptr) return;
    tPoseJoint* head = JointOf(*workspace, *actor, BONE_HEAD_ID);
    MATRIX44 world;
    // The world matrix comes from the workspace's joints as they stand now, so turns already made
    // to the spine or neck in this pose are taken into account.
    if (head == nullptr || !WorkspaceBoneWorld(*workspace, *actor, root, BONE_HEAD_ID, &world)) return;
    tHeadTrackingRecord& record = actor->GetStatusInfo().mWarp.mPose.mHeadTracking;
    const QUAT current = Normalised(world.ToQuat());
    COORD3 direction = COORD3::SafeNormalize(record.mTarget - world.GetTranslation());
    // With no target, or one too close to give a direction, the head's own forward axis is used.
    // The wanted frame then differs just in its roll, and the head is levelled against the world
    // up.
    if (!record.mHasTarget || direction.LengthSquared() < 0.5f) direction = current.RotateVector(AXIS_Z);
    // The wanted frame looks along the direction with the world up made perpendicular to it.
    COORD3 side = Cross(AXIS_Y, direction);
    // Looking straight up or down makes the cross product vanish, so the head's current side axis
    // takes its place.
    if (side.LengthSquared() < 1e-12f) side = current.RotateVector(AXIS_X);
    side = COORD3::SafeNormalize(side);
    const COORD3 up = Cross(direction, side);
    const QUAT wanted = Normalised(MATRIX44::FromAxes(side, up, direction, COORD3{}).ToQuat());
    COORD3 axis;
    float angle = 0.0f;
    // Conjugate of current times wanted expresses the turn in the head's own frame. That is why it
    // can be limited as one angle and then multiplied on the right of the joint's local rotation
    // below.
    QUAT::ConjugateMultiply(current, wanted).ToAxisAngle(axis, angle);
    const cNPCItem* definition = actor->GetCharacterDefinition();
    const auto* survivor = actor->IsSurvivorNPC() && definition != nullptr
                               ? static_cast<const cSurvivorItem*>(definition->AnswerQuery(ITEM_QUERY_SURVIVOR))
                               : nullptr;
    const float limit = HeadTurnLimit(actor->mSkeletonKind, survivor != nullptr,
                                      survivor != nullptr ? survivor->mHeadTrackingRange : 0.0f);
    const QUAT relative = QUAT::FromAxisAngle(axis, LimitHeadAngle(angle, limit), true);
    const QUAT target = Normalised(QUAT::Multiply(head->mRotation, relative));
    // After a pause of more than 0.3, or with a stored rotation that has no length, tracking
    // starts from the animated head. Otherwise the head would jump to where it last looked.
    if (record.mTime > HEAD_RESTART_SECONDS || record.mLastRotation.Dot(record.mLastRotation) < 0.5f)
        record.mLastRotation = head->mRotation;
    // The blend starts from the last result and not from this frame's animation, which keeps the
    // movement smooth. At 30 frames a second it covers about 13 percent of the way; a frame of
    // 0.25 seconds or more goes straight to the target.
    record.mLastRotation =
        Normalised(QUAT::Slerp(record.mLastRotation, target, std::min(1.0f, HEAD_RATE * FrameTimeOf(*actor))));
    record.mTime = 0.0f;
    head->mRotation = record.mLastRotation;
}

namespace {

// The aim angles towards the target from a bone: yaw about the actor's up axis from its facing, pitch
// above the horizontal; false without a target.
bool SolveAim(cAnimStateWorkspace& workspace, const cGameActor& actor, const MATRIX44& root, int32_t boneId,
              const tAimTargetRecord& target, float* yaw, float* pitch) {
    MATRIX44 world;
    if (!target.mHasTarget || !WorkspaceBoneWorld(workspace, actor, root, boneId, &world)) return false;
    const COORD3 to = target.mPoint - world.GetTranslation();
    const float flat = std::sqrt(to.x * to.x + to.z * to.z);
    // A target right at the bone has no direction. The outputs are then left unwritten, and the
    // callers keep their earlier angles.
    if (flat < 1e-6f && std::fabs(to.y) < 1e-6f) return false;
    *yaw = WrapTurnAngle(std::atan2(to.x, to.z) - actor.GetHeading());
    *pitch = std::atan2(to.y, flat);
    return true;
}

void SpineAim(cAnimStateWorkspace& workspace, const MATRIX44& root, cGameActor& actor, int32_t reference, float b,
              float c, bool move) {
    tWarperRecords& warp = actor.GetStatusInfo().mWarp;
    tAimRecord& aim = warp.mPose.mAim;
    float yaw = 0.0f, pitch = 0.0f;
    // The angles advance just when move is set, but the joints below are turned on each call. A
    // second workspace posed in the same frame thus gets the same aim without smoothing twice.
    // Without a target the last angles stay in use.
    if (move && SolveAim(workspace, actor, root, reference, warp.mPose.mAimTarget, &yaw, &pitch)) {
        aim.mSpineYaw = SmoothTowards(aim.mSpineYaw, yaw, 0.25f);
        aim.mSpinePitch = SmoothTowards(aim.mSpinePitch, pitch, 0.25f);
    }
    const int32_t first = IsUpperBodyWorkspace(workspace, actor) ? 39 : 3;
    for (int32_t bone = first; bone < first + 4; ++bone) {
        tPoseJoint* joint = JointOf(workspace, actor, bone);
        const float k = SpineAimWeight(bone);
        RotateLocal(joint, AXIS_Y, k * aim.mSpineYaw * b);
        // Pitch is positive above the horizontal, and raising the aim is a negative turn about the
        // joint's X axis, hence the sign.
        RotateLocal(joint, AXIS_X, -k * aim.mSpinePitch * c);
    }
}

// A limb bone turned by the smoothed yaw and pitch towards the target; the aim is not valid while the
// smoothed angles are more than the tolerance off the solution.
void LimbAim(cAnimStateWorkspace& workspace, const MATRIX44& root, cGameActor& actor, int32_t bone, float rate,
             float tolerance, float sway, bool move) {
    tWarperRecords& warp = actor.GetStatusInfo().mWarp;
    tAimRecord& aim = warp.mPose.mAim;
    float yaw = 0.0f, pitch = 0.0f;
    if (move && SolveAim(workspace, actor, root, bone, warp.mPose.mAimTarget, &yaw, &pitch)) {
        // The limb aims for what remains after the smoothed spine angle: a yaw of 40 degrees with
        // the spine at 25 leaves a goal of 15. SpineAim therefore has to run first in the frame.
        aim.mArmYaw = SmoothTowards(aim.mArmYaw, yaw - aim.mSpineYaw, rate);
        aim.mArmPitch = SmoothTowards(aim.mArmPitch, pitch - aim.mSpinePitch, rate);
        // This check can clear the valid flag but not set it; the firearm branches set it before
        // they call here. With mKeepAim the flag is left as it is.
        if (!aim.mKeepAim && (std::fabs(aim.mArmYaw - (yaw - aim.mSpineYaw)) > tolerance ||
                              std::fabs(aim.mArmPitch - (pitch - aim.mSpinePitch)) > tolerance))
            aim.mValid = false;
    }
    tPoseJoint* joint = JointOf(workspace, actor, bone);
    // The sway is added to the joint alone and not to the stored yaw, so it neither builds up
    // through the smoothing nor counts against the tolerance.
    RotateLocal(joint, AXIS_Y, aim.mArmYaw + sway);
    RotateLocal(joint, AXIS_X, -aim.mArmPitch);
}

// A prop without a render model also passes, so the aim still works when there is no model to
// search for the node.
bool HasAimNode(const cDynamicProp& prop) { return prop.FindModelNode(15, 0) != nullptr || !prop.HasRenderModel(); }

}  // namespace

void cAimGunPoseWarper::ApplyToBlendedPose(cAnimStateWorkspace* workspace, const MATRIX44& root, cGameActor* actor) {
    if (workspace == nullptr || actor == nullptr) return;
    if (actor->mSkeletonKind != 0 && actor->mSkeletonKind != 2) return;
    const float dt = FrameTimeOf(*actor);
    cDynamicProp* held = actor->GetStatusInfo().GetHeldObject();
    // Written as a negated comparison so that a NaN frame time stops here along with zero and
    // negative ones.
    if (!(dt > 0.0f) || held == nullptr || IsAimExcludedItem(held->GetItemNameHash())) return;
    tAimRecord& aim = actor->GetStatusInfo().mWarp.mPose.mAim;
    const int32_t frame = FrameOf(*actor);
    // True for the first pass of a frame. It guards each change of the smoothed angles and sway
    // below, while the joint turns are repeated for each workspace.
    const bool move = BeginAimFrame(aim, frame);
    const cBaseItem* item = held->mItemDef;
    const cFirearmItem* gun = item != nullptr ? item->As<cFirearmItem>() : nullptr;
    const bool upper = IsUpperBodyWorkspace(*workspace, *actor);
    const bool rightHand = held->mAttachBone == 22;
    const int32_t handProp = rightHand ? 22 : 15;
    // 56 and 57 are the upper-body partners of 21 and 14 in UPPER_BODY_PAIRS, so the same hand is
    // turned whichever workspace is being posed.
    const int32_t hand = upper ? (rightHand ? 56 : 57) : (rightHand ? 21 : 14);
    cScene* scene = actor->GetGameScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const bool aiming = ai != nullptr && ai->IsWeaponAimActive();
    const uint32_t type = held->GetItemNameHash();
    if (gun == nullptr) {
        if (type == HashName("BowandArrow") || type == HashName("BowandArrow_explosive")) {
            SpineAim(*workspace, root, *actor, handProp, 1.0f, 1.0f, move);
        } else if (!IsSprayItem(type) && HasAimNode(*held)) {
            SpineAim(*workspace, root, *actor, handProp, 0.6f, 0.6f, move);
            // The phase advances 3 radians a second, a full sway in about 2.1 seconds, and is
            // wrapped at 2 pi so that it doesn't lose precision as it grows. The sway reaches 0.05
            // radians, nearly 3 degrees, to either side.
            if (move && !aim.mKeepAim) aim.mSwayPhase = std::fmod(aim.mSwayPhase + dt * 3.0f, 2.0f * PI);
            LimbAim(*workspace, root, *actor, hand, 0.3f, 0.05f, aim.mKeepAim ? 0.0f : std::sin(aim.mSwayPhase) * 0.05f,
                    move);
        }
    } else if (gun->mAnimationChooserValueForFirearms == 5 && HasAimNode(*held)) {
        // Set before LimbAim, which clears it again if the smoothed arm is still too far off. The
        // other order would hide that result.
        if (move) aim.mValid = true;
        const float w = type == HashName("SixShooter") ? 0.93f : 0.67f;
        SpineAim(*workspace, root, *actor, 21, 0.5f, w, move);
        const float rate = aiming ? 0.3f : 0.8f;
        LimbAim(*workspace, root, *actor, upper ? 46 : 17, rate, 0.05f, 0.0f, move);
        if (move) aim.mForearm = SmoothTowards(aim.mForearm, 0.0f, rate);
        RotateLocal(JointOf(*workspace, *actor, upper ? 52 : 19), AXIS_Y, aim.mForearm);
    } else if (gun->mAnimationChooserValueForFirearms == 15 && HasAimNode(*held)) {
        if (move) aim.mValid = true;
        SpineAim(*workspace, root, *actor, 22, 0.5f, 0.5f, move);
        float sway = 0.0f;
        if (!aim.mKeepAim && gun->mWaveAmplitude > 1e-20f) {
            if (move) aim.mSwayPhase = std::fmod(aim.mSwayPhase + dt * gun->mWaveSpeed, 2.0f * PI);
            sway = std::sin(aim.mSwayPhase) * gun->mWaveAmplitude;
        }
        // Handling style 4 has to be within 0.01 radians of the solution to count as a valid aim,
        // where the others are allowed 0.05.
        LimbAim(*workspace, root, *actor, upper ? 56 : 21, aiming ? 0.2f : 0.8f, gun->mHandlingStyle == 4 ? 0.01f : 0.05f,
                sway, move);
    }
    // Stored after the branches, also when none of them turned a joint, so that later passes in
    // this frame get false from BeginAimFrame and the next frame is not taken for a gap.
    if (move) aim.mLastFrame = frame;
}

void cSpineAimWarper::ApplyToWorkspacePose(cAnimStateWorkspace* workspace, const MATRIX44&, cGameActor* actor) {
    if (workspace == nullptr || actor == nullptr) return;
    tPoseWarperRecords& records = actor->GetStatusInfo().mWarp.mPose;
    const cDynamicProp* held = actor->GetStatusInfo().GetHeldObject();
    // The test for a held object also protects the use of its world matrix below. When the fight
    // ends the twist is not dropped but eased back by StepSpineTwist.
    const bool fighting = held != nullptr && records.mFightTarget != nullptr &&
                          actor->GetDesiredAnimState(cGameActor::MAIN_ANIM_CONTROLLER) == ATTACK_LOOP_STATE;
    float wanted = 0.0f;
    if (fighting) {
        const COORD3 to = records.mFightTarget->GetPosition() - actor->GetPosition();
        const COORD3 facing = held->GetWorldMatrix().TransformVector(AXIS_Z);
        // The yaw still missing between the held object's Z axis and the direction to the target,
        // both measured on the ground plane.
        wanted = WrapTurnAngle(std::atan2(to.x, to.z) - std::atan2(facing.x, facing.z));
    }
    records.mSpineTwist = StepSpineTwist(records.mSpineTwist, fighting, wanted);
    RotateLocal(JointOf(*workspace, *actor, BONE_SPINE_1_ID), AXIS_X, records.mSpineTwist);
}

void cGunStrafeUBMaskPoseWarper::ApplyToBlendedPose(cAnimStateWorkspace* workspace, const MATRIX44&,
                                                    cGameActor* actor) {
    if (workspace == nullptr || actor == nullptr) return;
    // In the push-through state just bone 39 is replaced; otherwise 40 is too. The body's joint is
    // copied whole, rotation and translation, with no blend.
    const int32_t pairs = actor->GetCurrentAnimState(cGameActor::MAIN_ANIM_CONTROLLER) == PUSH_THROUGH_CROWD_STATE ? 1 : 2;
    for (int32_t i = 0; i < pairs; ++i) {
        tPoseJoint body;
        tPoseJoint* upper = JointOf(*workspace, *actor, UPPER_BODY_PAIRS[i][0]);
        if (upper != nullptr && PoseBufferJoint(*actor, UPPER_BODY_PAIRS[i][1], &body)) *upper = body;
    }
}

// ---- Bike rider, upper body, wrist and impact ----

void cBikePoseWarper::ApplyToWorkspacePose(cAnimStateWorkspace* workspace, const MATRIX44&, cGameActor* actor) {
    if (workspace == nullptr || actor == nullptr || !IsMainWorkspace(*workspace, *actor)) return;
    if (actor->mSkeletonKind != 0 && actor->mSkeletonKind != 2) return;
    const int32_t state = actor->GetCurrentAnimState(cGameActor::MAIN_ANIM_CONTROLLER);
    const float dt = FrameTimeOf(*actor);
    if (state == RERODI_HIT_REACTION_STATE || state == RERODI_HIT_LAND_STATE || !(dt > 0.0f) || !actor->IsSurvivorNPC())
        return;
    tBikePoseRecord& record = actor->GetStatusInfo().mWarp.mPose.mBikePose;
    cDynamicProp* prop = actor->GetStatusInfo().mAttachedVehicle.Get();
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    cVehicle* vehicle = extension != nullptr ? extension->AsVehicle() : nullptr;
    // Off the vehicle the record is cleared, so the next ride doesn't begin with an old lean or
    // old engine samples.
    if (vehicle == nullptr || !prop->IsActive()) {
        record = tBikePoseRecord{};
        return;
    }
    const int32_t frame = FrameOf(*actor);
    if (frame - record.mLastFrame > 1) record = tBikePoseRecord{};
    // The samples and the lean advance once a frame, while the joints are turned on each call, as
    // in the aim code.
    const bool newFrame = frame != record.mLastFrame;
    if (newFrame) {
        // Shifting from the end down moves each sample before its slot is overwritten; going
        // upwards would copy the newest one into them all.
        for (int32_t i = tBikePoseRecord::NUM_SAMPLES - 1; i > 0; --i) record.mSamples[i] = record.mSamples[i - 1];
        // The engine value is the kit's engine speed, 0 without a kit vehicle.
        record.mSamples[0] = vehicle->GetKit() != nullptr ? vehicle->GetKit()->GetEngineRpm() : 0.0f;
        record.mLastFrame = frame;
    }
    MATRIX44 toLocal = prop->GetWorldMatrix();
    toLocal.Invert();
    // Turning the world velocity into the vehicle's axes makes x the sideways part and z the part
    // along the vehicle, which is how StepBikeRiderLean reads them.
    const COORD3 local = toLocal.TransformVector(vehicle->mLinearVelocity);
    const float maxEngine = vehicle->mItem != nullptr ? vehicle->mItem->mEngineMaxRPM : 0.0f;
    const float effort =
        BikeRiderEffort(record.mSamples, tBikePoseRecord::NUM_SAMPLES, maxEngine, vehicle->mSteeringAngle);
    if (newFrame) StepBikeRiderLean(record, local, dt);
    for (int32_t i = 0; i < 4; ++i) {
        tPoseJoint* joint = JointOf(*workspace, *actor, BIKE_SPINE_BONES[i]);
        RotateLocal(joint, AXIS_Y, record.mRoll * BIKE_SPINE_FACTORS[i]);
        RotateLocal(joint, AXIS_Z, record.mPitch * BIKE_SPINE_FACTORS[i]);
    }
    // At full effort the head turns by 0.25 radians, about 14 degrees. The arms below go from 0.1
    // radians without effort to 1.0 at full effort; an effort of 0.7 gives 0.73.
    RotateLocal(JointOf(*workspace, *actor, BONE_HEAD_ID), AXIS_Z, -(BIKE_HEAD_FACTOR * effort));
    if (state == DRIVE_STATE)
        for (const int32_t arm : {10, 17}) RotateLocal(JointOf(*workspace, *actor, arm), AXIS_Y, -(0.1f + 0.9f * effort));
}

void cUpperbodyBlendWarper::OnGainFocus(cAnimStateWorkspace*, cGameActor* actor) {
    if (actor != nullptr) StartUpperBodyBlend(actor->GetStatusInfo().mWarp.mPose.mUpperBodyBlend, NowOf(*actor));
}

void cUpperbodyBlendWarper::ApplyToWorkspacePose(cAnimStateWorkspace* workspace, const MATRIX44&, cGameActor* actor) {
    if (workspace == nullptr || actor == nullptr) return;
    const float t = UpperBodyBlendFactor(actor->GetStatusInfo().mWarp.mPose.mUpperBodyBlend, NowOf(*actor));
    // A negative factor means the blend is over, and the upper body's pose stays as it was
    // animated.
    if (t < 0.0f) return;
    for (const auto& pair : UPPER_BODY_PAIRS) {
        tPoseJoint* upper = JointOf(*workspace, *actor, pair[0]);
        tPoseJoint body;
        if (upper == nullptr || !PoseBufferJoint(*actor, pair[1], &body)) continue;
        // A factor of 0 gives the body's joint from the pose buffer and 1 the upper body's own.
        // The translation below is mixed with the same factor so that both parts arrive together.
        upper->mRotation = Normalised(QUAT::Slerp(body.mRotation, upper->mRotation, t));
        upper->mTranslation = body.mTranslation + (upper->mTranslation - body.mTranslation) * t;
    }
}

void cPropWristWarper::ApplyToWorkspacePose(cAnimStateWorkspace* workspace, const MATRIX44&, cGameActor* actor) {
    if (workspace == nullptr || actor == nullptr) return;
    if (actor->FindActiveAnimEvent(NO_WRIST_EVENT, 4) != nullptr) return;
    QUAT& wrist = actor->GetStatusInfo().mWarp.mPose.mWrist;
    const cDynamicProp* held = actor->GetStatusInfo().GetHeldObject();
    // With empty hands the stored bend is reset, so the next item eases in from the default and
    // not from the bend of the previous one.
    if (held == nullptr) {
        wrist = QUAT{};
        return;
    }
    const cPortableItem* item = held->mItemDef != nullptr ? held->mItemDef->As<cPortableItem>() : nullptr;
    if (item == nullptr) return;
    const COORD3& a = item->mRightWristBend;
    // With the product in this order the bend about X acts first, then Y, then Z. Changing the
    // order gives another wrist pose whenever more than one angle is set.
    const QUAT target = QUAT::Multiply(QUAT::FromAxisAngle(AXIS_Z, a.z, false),
                                       QUAT::Multiply(QUAT::FromAxisAngle(AXIS_Y, a.y, false),
                                                      QUAT::FromAxisAngle(AXIS_X, a.x, false)));
    // Each call covers a tenth of the remaining way, whatever the frame time: after 10 calls about
    // 65 percent of the bend is reached.
    wrist = Normalised(QUAT::Slerp(wrist, target, WRIST_RATE));
    if (tPoseJoint* hand = JointOf(*workspace, *actor, 21)) hand->mRotation = QUAT::Multiply(wrist, hand->mRotation);
}

void cWeaponImpactPoseWarper::OnGainFocus(cAnimStateWorkspace*, cGameActor* actor) {
    // Drops a hit that was recorded before the warper gained focus. The timers of kicks already
    // started are left alone.
    if (actor != nullptr) actor->GetStatusInfo().mWarp.mPose.mImpact.mPending = false;
}

void cWeaponImpactPoseWarper::ApplyToWorkspacePose(cAnimStateWorkspace* workspace, const MATRIX44&,
                                                   cGameActor* actor) {
    if (workspace == nullptr || actor == nullptr) return;
    const cDynamicProp* held = actor->GetStatusInfo().GetHeldObject();
    const cPlayerWeaponItem* weapon =
        held != nullptr && held->mItemDef != nullptr ? held->mItemDef->As<cPlayerWeaponItem>() : nullptr;
    const cWeaponImpactPoseWarperInfoItem* info =
        weapon != nullptr ? weapon->FindInfo<cWeaponImpactPoseWarperInfoItem>() : nullptr;
    if (info == nullptr) return;
    tWeaponImpactRecord& impact = actor->GetStatusInfo().mWarp.mPose.mImpact;
    if (impact.mPending) {
        // Cleared before the parasol test, so a hit the parasol doesn't take is used up and not
        // tried again on the next call. That call also returns before the joints are moved.
        impact.mPending = false;
        if (IsItem(held, "Parasol") && !ParasolTakesHit(impact.mHitKind)) return;
        for (int32_t i = 0; i < cWeaponImpactPoseWarperInfoItem::NUM_WARPS; ++i) {
            const auto& entry = info->mWarps[i];
            // A timer that is still running is not set back, so a quick second hit doesn't restart
            // the kick and make the joint jump.
            if (ImpactEntryCounts(entry.mWarpTime, entry.mSpeedToRecovery) && !(impact.mTimers[i] > 0.0f))
                impact.mTimers[i] = entry.mWarpTime;
        }
    }
    for (int32_t i = 0; i < cWeaponImpactPoseWarperInfoItem::NUM_WARPS; ++i) {
        const auto& entry = info->mWarps[i];
        // An entry with a stopped timer or unusable times gets weight 0 here and is skipped below,
        // so the loop needs no separate list of active entries.
        const float w = ImpactWeight(entry.mWarpTime, entry.mSpeedToRecovery, impact.mTimers[i]);
        tPoseJoint* joint = JointOf(*workspace, *actor, entry.mBone);
        if (joint == nullptr || !(w > 0.0f)) continue;
        const QUAT kicked = QUAT::Multiply(joint->mRotation, entry.mRotation);
        // The rotation is blended by the weight and the offset below is scaled by it, so at weight
        // 0.5 the joint has half of the entry's turn and half of its shift.
        joint->mRotation = Normalised(QUAT::Slerp(joint->mRotation, kicked, w));
        joint->mTranslation = joint->mTranslation + entry.mTranslation * w;
    }
}

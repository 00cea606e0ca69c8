// The human actor's limb IK on the built pose: where each limb's target comes from, which sides run,
// and the solve over the pose buffer's local matrices before the model matrices are computed.
#include <cmath>

#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/boneslots.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/debugrender.h"
#include "library/systemlib/common/timer.h"
#include "source/common/animation/events/animevent.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/core/config.h"
#include "source/common/core/profilecounter.h"
#include "source/common/core/scene.h"
#include "source/common/assets/gameactors/humanactor.h"

namespace {

// Places a human actor's hands and feet on grips, held objects, vehicles and ledges.
// ApplyPostPoseWorldSpaceIK drives it: GetIKTargets fills the first targets, these and the actor's
// state decide whether arms and legs take part, GatherLimbTargets adds the remaining sources, and
// the solver then works on the pose buffer. The sources write into one array, so a later one can
// replace what an earlier one set for the same limb. mIKRoot and mIKFootWorld must be refreshed,
// as GatherLimbTargets does first, before the stepping, climbing and riding sources read them.
constexpr int32_t STATE_SCLIMB = 661;
constexpr int32_t STATE_ULTIMATE_FAN_STOP = 864;
constexpr int32_t ITEM_KIND_TWO_HAND_GRIP = 34;
constexpr uint32_t WEAPON_CLASS_BITS = 0xF;

// The world matrix of a prop's locator; false when its model has none.
bool LocatorMatrix(cDynamicProp* prop, int32_t locator, MATRIX44& out) {
    if (prop == nullptr || prop->FindModelNode(locator, cProp::ANY_NAME) == nullptr) return false;
    out = prop->GetNodeMatrix(locator, cProp::ANY_NAME, nullptr, false);
    return true;
}

bool IsWeaponClass(const cDynamicProp* prop) {
    return prop != nullptr && (cHumanActor::GetItemFlags(prop) & WEAPON_CLASS_BITS) == WEAPON_CLASS_BITS;
}

COORD3 BoneWorldPosition(const cGameActor& actor, const MATRIX44& modelToWorld, int32_t slot) {
    // The pose buffer holds local matrices while the IK runs: the bone's model-space position is its
    // chain of locals, which the matrices of its ancestors give.
    const cAnimationPoseBuffer* buffer = actor.GetPoseBuffer();
    const int32_t bone = actor.FindBoneIndex(slot);
    const cModel* model = buffer != nullptr ? buffer->GetModel() : nullptr;
    if (buffer == nullptr || bone < 0 || bone >= buffer->GetNumBones() || model == nullptr)
        return modelToWorld.GetTranslation();
    MATRIX44 m;
    // Each pass puts the parent's local matrix in front of the product so far. For bone 7 with
    // parent 3 and grandparent 0, m becomes L7, then L3·L7, then L0·L3·L7, the bone in model
    // space.
    for (int32_t b = bone; b >= 0 && b < buffer->GetNumBones();) {
        MATRIX44 next;
        MATRIX44::Multiply(buffer->GetMatrices()[b], m, next);
        m = next;
        const tModelNode* node = model->GetNode(b);
        const int32_t parent = node != nullptr ? node->mParent : -1;
        // Parents are expected at lower indexes than their children. Stopping otherwise makes b
        // shrink on each pass, so a bad hierarchy can't loop forever; a root's parent of -1 ends
        // the loop through its condition.
        if (parent >= b) break;
        b = parent;
    }
    MATRIX44 world;
    MATRIX44::Multiply(modelToWorld, m, world);
    return world.GetTranslation();
}

}  // namespace

// Either controller can answer yes on its own. ApplyPostPoseWorldSpaceIK asks this for survivor
// NPCs, to run the arm side even when no arm target has been set yet.
bool cHumanActor::IsInIKAimingState() const {
    const int32_t state = GetCurrentAnimState(MAIN_ANIM_CONTROLLER);
    const int32_t upper = GetCurrentAnimState(UPPER_BODY_ANIM_CONTROLLER);
    switch (state) {
        case 49: case 244: case 293: case 680: case 291: case 678: case 679: case 682: return true;
        default: break;
    }
    return (state >= 762 && state <= 769) || upper == 858 || upper == 861;
}

// Sets one arm. A selector other than the right hand's lands on the left arm, so the caller must
// rule out NO_HAND_TARGET first. Only the translation is written; the target's rotation stays as
// it was.
void cHumanActor::TargetFromStatusInfo(tLimbTarget (&targets)[NUM_LIMBS]) {
    const tLimbIKInputs& inputs = mStatusInfo.mLimbIK;
    tLimbTarget& target =
        targets[inputs.mHandTargetSelector == tLimbIKInputs::RIGHT_HAND_TARGET ? LIMB_RIGHT_ARM : LIMB_LEFT_ARM];
    target.mFlags |= tLimbTarget::FLAG_SOLVE;
    target.mTarget.SetTranslation(inputs.mHandTarget);
    target.mWeight = inputs.mHandTargetWeight;
}

void cHumanActor::TargetsFromHeldObject(const MATRIX44& root, tLimbTarget (&targets)[NUM_LIMBS], float dt) {
    cDynamicProp* held = mStatusInfo.mAttachedVehicle.Get();
    if (held == nullptr || mStatusInfo.mVehicleState != 2 ||
        GetCurrentAnimState(MAIN_ANIM_CONTROLLER) == STATE_ULTIMATE_FAN_STOP)
        return;
    for (int32_t limb = 0; limb < NUM_LIMBS; ++limb) {
        MATRIX44 locator;
        if (!LocatorMatrix(held, LIMB_TABLE[limb].mLocator, locator)) continue;
        // The ride mode of the held object and the pedal ray of the drive idle are the vehicles'; a leg
        // keeps the full target transform until they answer.
        BlendLimbTarget(mLimbs[limb], 1, dt, root, locator, targets[limb]);
    }
}

void cHumanActor::GetIKTargets(const MATRIX44& modelToWorld, tLimbTarget (&targets)[NUM_LIMBS]) {
    // A rerodipath NPC's partner targets come from its NPC data, which the NPC AI fills; none yet.
    if (IsRerodipathNPC()) return;
    // A hand target counts only while the actor carries someone or has a partner; a selector left
    // set without either is passed over. When it counts, the return keeps the held object from
    // adding targets of its own.
    if (mStatusInfo.mLimbIK.mHandTargetSelector != tLimbIKInputs::NO_HAND_TARGET &&
        (mStatusInfo.mCarriedActor.Get() != nullptr || mStatusInfo.mPartner.Get() != nullptr)) {
        TargetFromStatusInfo(targets);
        return;
    }
    const cScene* scene = GetGameScene();
    TargetsFromHeldObject(modelToWorld, targets, scene != nullptr ? scene->GetFrameTime() : 0.0f);
}

void cHumanActor::TargetsFromGrips(tLimbTarget (&targets)[NUM_LIMBS]) {
    cDynamicProp* grip = mStatusInfo.mAttachedPushable.Get();
    if (!IsWeaponClass(grip)) return;
    for (int32_t limb : {LIMB_LEFT_ARM, LIMB_RIGHT_ARM}) {
        MATRIX44 locator;
        if (!LocatorMatrix(grip, LIMB_TABLE[limb].mLocator, locator)) continue;
        targets[limb].mFlags |= tLimbTarget::FLAG_SOLVE;
        targets[limb].mTarget.SetTranslation(locator.GetTranslation());
    }
}

// The first attached prop that isn't hidden decides: if it isn't the two-hand item, the search
// ends with false and later entries aren't tried. True means such an item was found, even when its
// model has neither hand locator.
bool cHumanActor::ApplyInteractionGrip(tLimbTarget (&targets)[NUM_LIMBS]) {
    if (mSkeletonKind != 0) return false;
    for (const tActorAttachments::tEntry& entry : mStatusInfo.mAttachments.mEntries) {
        cDynamicProp* prop = entry.mKind == tActorAttachments::KIND_PROP ? entry.mProp.Get() : nullptr;
        if (prop == nullptr || prop->CheckFlag2(tPropFlags::FLAG2_HIDDEN)) continue;
        // The one-hand grip (kind 22) needs the limb weight the prop goals keep; only the two-hand grip
        // places hands until they do.
        if (!IsItem(prop, ITEM_KIND_TWO_HAND_GRIP)) return false;
        const struct {
            int32_t mLimb, mLocator;
        } hands[] = {{LIMB_RIGHT_ARM, LOCATORTYPE_RIGHT_HAND_IK_PLACEMENT}, {LIMB_LEFT_ARM, LOCATORTYPE_LEFT_HAND_IK_PLACEMENT}};
        for (const auto& hand : hands) {
            tLimbTarget& target = targets[hand.mLimb];
            MATRIX44 locator;
            if (LocatorMatrix(prop, hand.mLocator, locator)) {
                target.mFlags |= tLimbTarget::FLAG_SOLVE;
                target.mTarget = locator;
            } else {
                // A missing locator takes the hand out of the solve even if an earlier source had
                // set it. The cast narrows the result of ~, which is an int, back to the flag
                // byte.
                target.mFlags &= static_cast<uint8_t>(~tLimbTarget::FLAG_SOLVE);
            }
        }
        return true;
    }
    return false;
}

void cHumanActor::StepInPlace(tLimbTarget (&targets)[NUM_LIMBS]) {
    (void)StepInPlaceTargets(mStatusInfo.mLimbIK.mStepPhase, mHeading, mIKFootWorld[0], mIKFootWorld[1], targets);
}

void cHumanActor::ClimbFootClamp(tLimbTarget (&targets)[NUM_LIMBS]) {
    if (GetCurrentAnimState(MAIN_ANIM_CONTROLLER) != STATE_SCLIMB) return;
    (void)ClimbFootClampTargets(mStatusInfo.mLimbIK.mLedgeHeight, mIKFootWorld[0], mIKFootWorld[1], targets);
}

bool cHumanActor::HasAnimEventOnController(int32_t controller, uint32_t hash) const {
    return FindActiveAnimEvent(hash, controller & 3) != nullptr;
}

void cHumanActor::TargetsFromRiddenObject(cVehicle* vehicle, tLimbTarget (&targets)[NUM_LIMBS]) {
    cDynamicProp* object = vehicle != nullptr ? vehicle->GetOwner() : nullptr;
    if (object == nullptr) return;
    // The vehicle's blocking condition, seat kind and grip query are its seat queries, which the
    // vehicles answer; until then nothing blocks, no seat kind asks for the ground, and no grip holds.
    const int32_t state = GetCurrentAnimState(MAIN_ANIM_CONTROLLER);
    const bool enterExit = state == 137 || state == 138;
    const bool reverse = state == 132 || state == 135 || enterExit;
    bool riding = enterExit || reverse;
    switch (state) {
        case 124: case 125: case 130: case 131: case 133: case 134: case 135: case 566: case 862: riding = true; break;
        case 864: riding = riding || HasActiveAnimEvent(LIMB_TABLE[LIMB_LEFT_ARM].mEventHash); break;
        default: break;
    }
    if (!riding) return;
    const bool holder = vehicle->IsDriver(this);
    const bool hasSeats = vehicle->GetNumSeats() > 0;
    for (int32_t limb = 0; limb < NUM_LIMBS; ++limb) {
        const bool arm = limb == LIMB_LEFT_ARM || limb == LIMB_RIGHT_ARM;
        MATRIX44 locator;
        if (!LocatorMatrix(object, LIMB_TABLE[limb].mLocator, locator)) continue;
        if (arm ? !(holder || state == 133) : state == 133) continue;
        // Arms wait for their event in states 137 and 138 only, legs also in 132 and 135. So in
        // state 132 the driver's hand can hold at once, while a foot is placed only while its
        // event plays.
        const bool needsEvent = arm ? enterExit : (reverse || enterExit);
        if (needsEvent && !HasAnimEventOnController(MAIN_ANIM_CONTROLLER, LIMB_TABLE[limb].mEventHash)) continue;
        tLimbTarget& target = targets[limb];
        target.mOffsetMode = 1;
        if (!arm) {
            if (!hasSeats || LegLeftOutWhileSteering(state, limb, vehicle->mSteerInput)) continue;
            const bool ground = state == 132 || state == STATE_DONUT_IDLE;
            if (ground) {
                const COORD3 foot = BoneWorldPosition(*this, mIKRoot, LIMB_TABLE[limb].mEnd);
                // The ray starts above the foot, so ground the foot has already sunk into can
                // still be hit. It reaches IK_GROUND_RAY_LENGTH minus the lift below the foot.
                const COORD3 start = foot + COORD3(0.0f, IK_GROUND_RAY_LIFT, 0.0f);
                const COORD3 end = start - COORD3(0.0f, IK_GROUND_RAY_LENGTH, 0.0f);
                cRayCastHit hit;
                if (WorldRayCast(nullptr, start, end, &hit)) {
                    const COORD3 point = start + (end - start) * hit.mFraction;
                    target.mFlags |= tLimbTarget::FLAG_SOLVE;
                    target.mFlags &= static_cast<uint8_t>(~tLimbTarget::FLAG_ROTATION);
                    target.mOffsetMode = 0;
                    // The locator is copied first because the assignment replaces the whole
                    // matrix; in the other order it would wipe out the ground translation.
                    target.mTarget = locator;
                    target.mTarget.SetTranslation(
                        GroundFootTarget(point, COORD3(0.0f, 1.0f, 0.0f), mFootOffsets, state == STATE_DONUT_IDLE));
                    // Skips the shared assignment below, which would put the foot back on the
                    // locator. A ray that misses falls through to it, so the foot then goes to the
                    // vehicle.
                    continue;
                }
            }
        }
        target.mTarget = locator;
        target.mFlags |= tLimbTarget::FLAG_SOLVE;
    }
}

void cHumanActor::GatherLimbTargets(const MATRIX44& modelToWorld, tLimbTarget (&targets)[NUM_LIMBS]) {
    mIKRoot = modelToWorld;
    mIKFootWorld[0] = BoneWorldPosition(*this, modelToWorld, BONE_LEFT_FOOT);
    mIKFootWorld[1] = BoneWorldPosition(*this, modelToWorld, BONE_RIGHT_FOOT);
    // One or the other: an attached pushable rules out the interaction grip, even when it isn't of
    // the weapon class and sets no target itself.
    if (mStatusInfo.mAttachedPushable.Get() != nullptr)
        TargetsFromGrips(targets);
    else
        (void)ApplyInteractionGrip(targets);
    if (IsSurvivorNPC()) {
        StepInPlace(targets);
        ClimbFootClamp(targets);
    }
    // The vehicle: the partner's under the prologue setting when there is a partner, else the actor's.
    cVehicle* vehicle = mStatusInfo.mVehicle;
    if (gConfig.enable_prolog_experience) {
        const cGameActor* partner = mStatusInfo.mPartner.Get();
        if (partner != nullptr) vehicle = partner->GetStatusInfo().mVehicle;
    }
    // Runs last, so the ridden object's locators win over a grip on the same limb. Survivor NPCs
    // take part only under the prologue setting.
    if (vehicle != nullptr && (!IsSurvivorNPC() || gConfig.enable_prolog_experience))
        TargetsFromRiddenObject(vehicle, targets);
}

void cHumanActor::ApplyPostPoseWorldSpaceIK(const MATRIX44& modelToWorld, const MATRIX44& worldToModel) {
    const tTicks start = ReadTimer();
    // Cleared ahead of the early returns, so the count doesn't show a former frame's solves.
    mLastIKSolves = 0;
    if (!IsLimbIKSkeletonKind(mSkeletonKind) || !HasLimbIKSkeleton() || mPoseBuffer == nullptr) return;
    tLimbTarget targets[NUM_LIMBS];
    GetIKTargets(modelToWorld, targets);
    const bool survivor = IsSurvivorNPC();
    // A scratch array: the grip call below is made for its answer alone, and GatherLimbTargets
    // applies the grip to the real targets later.
    tLimbTarget probe[NUM_LIMBS];
    const bool grip = !survivor && ApplyInteractionGrip(probe);
    const bool vehicle = mStatusInfo.mVehicle != nullptr;
    const bool arms = grip || targets[LIMB_LEFT_ARM].IsSet() || targets[LIMB_RIGHT_ARM].IsSet() ||
                      mStatusInfo.mAttachedPushable.Get() != nullptr || (survivor && IsInIKAimingState()) || vehicle;
    const float phase = mStatusInfo.mLimbIK.mStepPhase;
    const bool turning = survivor && mStatusInfo.IsInAnimStateSet37() && phase >= 1e-20f && phase < 6.2831853f;
    const bool legs = targets[LIMB_LEFT_LEG].IsSet() || targets[LIMB_RIGHT_LEG].IsSet() || vehicle || turning ||
                      (survivor && GetCurrentAnimState(MAIN_ANIM_CONTROLLER) == STATE_SCLIMB);
    if (!arms && !legs) return;
    // Shifts what GetIKTargets set. A source that writes a position afterwards replaces the
    // shifted one, so the offset lasts only on targets that GatherLimbTargets leaves alone.
    if (mIKTargetOffsetActive)
        for (tLimbTarget& target : targets)
            target.mTarget.SetTranslation(target.mTarget.GetTranslation() + mIKTargetOffset);
    GatherLimbTargets(modelToWorld, targets);
    if (gConfig.actor_show_ik)
        if (cDebugRender* debug = GetDebugRender())
            for (const tLimbTarget& target : targets)
                if (target.IsSet()) debug->DrawAxes(target.mTarget, 0.0f, 0);
    mLastIKSolves = SolvePostPoseLimbs(mSkeleton, mSkeletonKind, mPoseBuffer->GetMatrices(),
                                       mPoseBuffer->GetNumBones(), targets, worldToModel, arms, legs);
    // The head look-at of the update shows in the final pose.
    const int32_t head = FindBoneIndex(BONE_HEAD);
    if (head >= 0 && head < mPoseBuffer->GetNumBones()) {
        MATRIX44& matrix = mPoseBuffer->GetMatrices()[head];
        MATRIX44 turned;
        // The look rotation stands on the right of the head's local matrix and has no translation,
        // so the head turns about its own joint without moving off the neck. It comes after the
        // solve and works on the matrices the solver left.
        MATRIX44::Multiply(matrix, MATRIX44::FromQuatTranslation(mHeadLook, COORD3(0.0f, 0.0f, 0.0f)), turned);
        matrix = turned;
    }
    AddSubmitMilliseconds("cGameActor::ApplyPostPoseWorldSpaceIK(ms)", TimerDeltaSeconds(start, ReadTimer()) * 1000.0f);
}

// The aiming, vehicle, scripted and referenced components: the pivot over the shoulder, the point under
// the reticle, the swing behind the movement, the speed effects of driving, the views placed by a
// watched prop, a stage or a fixed point, and the stationary and grapple cameras' own components.
#include <algorithm>
#include <cmath>

#include "library/physicslib/common/physicsobject.h"
#include "library/physicslib/common/physicsproxyobject.h"
#include "library/renderlib/common/boneslots.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/physics/zombieragdoll.h"
#include "source/common/ai/weaponmanager/weaponmanager.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/camera/camerabehavior.h"
#include "source/common/camera/camerabehaviorweapon.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/camera/cameralogiccomponents.h"
#include "source/common/camera/cameralogicevaluator.h"
#include "source/common/camera/cameramanager.h"
#include "source/common/camera/camerarecord.h"
#include "source/common/core/config.h"
#include "source/common/core/controller.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/fe/frontendoptions.h"
#include "source/common/render/renderview.h"

namespace {

constexpr float DEGREES = PI / 180.0f;
const COORD3 UP(0.0f, 1.0f, 0.0f);

// The vector turned about the up axis by a heading: (0, 0, 1) goes to (sin, 0, cos).
COORD3 TurnByHeading(const COORD3& v, float heading) {
    const float s = std::sin(heading), c = std::cos(heading);
    return COORD3(v.x * c + v.z * s, v.y, -v.x * s + v.z * c);
}

// A vector without a horizontal part comes back as zero instead of being divided by its zero
// length; a dot product with it is then 0, which Follow treats as not facing away.
COORD3 Horizontal(const COORD3& v) {
    COORD3 out(v.x, 0.0f, v.z);
    const float length = out.Length();
    return length > 0.0f ? out * (1.0f / length) : out;
}

// The facing of the actor's root bone: its local x axis's heading, turned back to the front.
bool RootBoneFacing(const cGameActor& actor, COORD3& out) {
    const int32_t index = actor.FindBoneIndex(TrackPlayer::BONE_ROOT);
    // Without the bone, its matrix column or a pose built at least once there is no matrix to
    // read. The output is then untouched and the caller must supply a facing of its own.
    if (index < 0 || index == BONE_SLOT_NO_COLUMN || actor.GetPoseBuildCount() == 0) return false;
    const MATRIX44* matrix = actor.FindBoneMatrix(index);
    if (matrix == nullptr) return false;
    const float angle = std::atan2(matrix->m[0], matrix->m[8]);
    // Negating both sine and cosine turns the angle by half a circle: m[0] = 0 and m[8] = 1 give
    // angle 0 and the facing (0, 0, -1).
    out = COORD3(-std::sin(angle), 0.0f, -std::cos(angle));
    return true;
}

// The ridden vehicle and its prop's forward vector; false without both.
bool RiddenVehicle(const cGameActor& actor, cVehicle*& vehicle, COORD3& forward) {
    // The vehicle is written even when the result is false. Callers rely on this to tell a ride
    // without its prop (false, vehicle set) from an actor on foot (false, vehicle null).
    vehicle = actor.GetStatusInfo().GetVehicle();
    const cDynamicProp* prop = vehicle != nullptr ? vehicle->GetOwner() : nullptr;
    if (prop == nullptr) return false;
    forward = prop->GetWorldMatrix().TransformVector(COORD3(0.0f, 0.0f, 1.0f));
    return true;
}

// The kit's speed reading, which the cameras take for kilometres an hour, in metres a second.
float VehicleSpeed(const cVehicle& vehicle) {
    // The sign is dropped, so a caller that cares about driving backwards has to compare the
    // velocity with the forward vector itself.
    return std::fabs(static_cast<float>(vehicle.GetKitSpeedKmh())) / FollowMovementDirection::KMH_PER_METRE_PER_SECOND;
}

cMiniGameManager* MiniGames(cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetMiniGameManager() : nullptr;
}

cWeaponManager* Weapons(cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? static_cast<cWeaponManager*>(ai->GetMember(AI_MEMBER_WEAPON_MANAGER)) : nullptr;
}

// The gameplay view, whose record and manager the stationary camera reads.
cRenderView* GameplayView() {
    cGame* game = cGame::Instance();
    return game != nullptr ? game->GetViewport(cRenderView::MAIN_VIEW) : nullptr;
}

// The reach of the held object's weapon definition: its throw range; false when the actor holds nothing
// or the object is no weapon.
bool HeldWeaponReach(const cGameActor& actor, float* reach) {
    // The reach is written only on success, so the caller's starting value survives a failure.
    const cDynamicProp* held = actor.GetStatusInfo().GetHeldObject();
    const cWeaponItem* weapon =
        held != nullptr && held->mItemDef != nullptr ? held->mItemDef->As<cWeaponItem>() : nullptr;
    if (weapon == nullptr) return false;
    *reach = weapon->mThrowRange;
    return true;
}

}  // namespace

// ---- The referenced node ----

void ReferenceBehavior::OnSnap(CameraBehaviorComponent* parent, tCameraLogicState& state) {
    // The cast gives null both for an unresolved reference and for a target that is no behaviour
    // component; either way the node does nothing.
    if (auto* node = dynamic_cast<CameraBehaviorComponent*>(mResolved)) node->OnSnap(parent, state);
}

void ReferenceBehavior::Update(cCameraRecord& view, CameraBehaviorComponent* parent, tCameraLogicState& state) {
    if (auto* node = dynamic_cast<CameraBehaviorComponent*>(mResolved)) node->Update(view, parent, state);
}

// ---- Over the shoulder ----

float PlaceBehindActor::OpacityFor(float sideClearance) {
    // Linear in the clearance: 1 gives full opacity and 0 gives 1 - OPACITY_DROP. Results above
    // OPAQUE_ABOVE are raised to exactly 1, so a slight squeeze does not leave the actor faintly
    // see-through.
    const float opacity = 1.0f + (1.0f - sideClearance) * -OPACITY_DROP;
    return opacity > OPAQUE_ABOVE ? 1.0f : opacity;
}

void PlaceBehindActor::NoteEntry(int32_t index) {
    // Update calls this on every run, so only a change of entry is logged. Index -1 stands for the
    // component's own placement.
    if (index == mEntryIndex) return;
    mEntryIndex = index;
    if (index >= 0)
        dbLog("[CAMERA] Placement from %s entry %d\n", WEAPON_OVERRIDE_CAMERA, index);
    else
        dbLog("[CAMERA] Placement of its own\n");
}

// Puts the pivot beside the actor's shoulder and pulls it in, together with the camera distance,
// when something blocks that side. One smoothed value, mSideClearance (1 open, 0 blocked), drives
// the sideways offset, the distance behind and the actor's opacity, so the three change in step.
void PlaceBehindActor::Update(cCameraRecord& view, CameraBehaviorComponent*, tCameraLogicState& state) {
    cGameActor* actor = state.mActor;
    if (actor == nullptr) return;
    COORD3 facing;
    if (!mFaceLikeRootBone || !RootBoneFacing(*actor, facing))
        facing = TurnByHeading(COORD3(0.0f, 0.0f, 1.0f), actor->GetHeading());

    COORD3 placement = mIdealDistance;
    const auto* table = dynamic_cast<const cWeaponThrowCamData*>(mWeaponOverrideCamera);
    const cWeaponThrowCamData::tEntry* entry =
        !mIgnoreWeaponOverride && table != nullptr ? table->GetEntryForHeldProp(*actor) : nullptr;
    // An entry overrides piecemeal: an offset of all zeros keeps the component's own placement,
    // and a field of view of zero or less keeps the view's current one.
    if (entry != nullptr) {
        if (entry->mPositionOffset.x != 0.0f || entry->mPositionOffset.y != 0.0f || entry->mPositionOffset.z != 0.0f)
            placement = entry->mPositionOffset;
        if (entry->mFOV > 0.0f) view.SetFieldOfView(entry->mFOV);
    }
    // The pointer difference is the entry's index in the table, which holds only because the entry
    // found is an element of mEntries.
    NoteEntry(entry != nullptr ? static_cast<int32_t>(entry - table->mEntries) : -1);
    if (mForcePitch) state.mPitch = mPitch;

    // For a facing of (0, 0, 1) this is (-1, 0, 0), so a positive placement.x moves the pivot
    // towards negative x and a negative one to the other side.
    const COORD3 side = Cross(facing, UP);
    const COORD3 shoulder = actor->GetPosition() + UP * placement.y;
    tCameraCastHit hit;
    float clear = 1.0f;
    // The cast reaches twice the shoulder offset, so a wall is noticed before it touches the
    // pivot. A hit at fraction 0.75 gives (0.75 - 0.5) * 2 = 0.5; a hit at 0.5 or nearer, at or
    // inside the shoulder point, gives 0. No hit or no evaluator leaves 1.
    if (state.mEvaluator != nullptr &&
        state.mEvaluator->CastAgainstEnvironment(state, nullptr, shoulder, shoulder + side * (placement.x * 2.0f), &hit))
        clear = std::max(hit.mFraction - 0.5f, 0.0f) * 2.0f;
    // Moves a fixed share of the gap per call, without a time step, so the speed of the easing
    // depends on how often Update runs.
    state.mSideClearance += (clear - state.mSideClearance) * SIDE_SMOOTHING;

    // Full clearance gives placement.z and none gives CLOSEST_BACK, with a straight blend between
    // them.
    const float back = (placement.z - CLOSEST_BACK) * state.mSideClearance + CLOSEST_BACK;
    if (auto* human = dynamic_cast<cHumanActor*>(actor)) human->mOpacityOverride = OpacityFor(state.mSideClearance);

    // With no clearance the sideways term vanishes and the pivot stands directly above the actor's
    // position, at shoulder height.
    state.mPivot = state.mCollisionPivot = shoulder + side * (placement.x * state.mSideClearance);
    state.mFocusPointProjection = mFocusPointProjection;
    state.mTargetValid = true;
    state.mPoleLength = state.mIdealPoleLength = back;
}

// ---- The aiming reticle ----

float UseAimingReticle::AimDistance(const cGameActor* actor, bool* skipSweep) {
    // Cleared before the first return, so a caller's flag is defined on every path; callers that
    // do not need it may pass null.
    if (skipSweep != nullptr) *skipSweep = false;
    if (actor == nullptr) return MAX_AIM_DISTANCE;
    // In the short aim state the held weapon's range is ignored and the sweep is skipped, so the
    // aim point is simply the point this far along the look.
    if (actor->GetCurrentAnimState(cGameActor::MAIN_ANIM_CONTROLLER) == STATE_SHORT_AIM) {
        if (skipSweep != nullptr) *skipSweep = true;
        return actor->GetStatusInfo().HasStatusEffect(SHORT_AIM_TIMED_ENTRY) ? SHORT_AIM_TIMED_DISTANCE
                                                                             : SHORT_AIM_DISTANCE;
    }
    float reach = MAX_AIM_DISTANCE;
    if (!HeldWeaponReach(*actor, &reach)) return MAX_AIM_DISTANCE;
    return std::clamp(reach, MIN_AIM_DISTANCE, MAX_AIM_DISTANCE);
}

// Walks from the far point towards the camera to the plane through point. With far (0, 0, 10), the
// camera at the origin, normal (0, 0, 1) and point (0, 0, 2): u is (0, 0, -1), r = -1, d = -2, s =
// 8, and out is (0, 0, 2).
bool UseAimingReticle::MeetPlane(const COORD3& far, const COORD3& camera, const COORD3& normal, const COORD3& point,
                                 COORD3& out) {
    const COORD3 line = camera - far;
    const float length = line.Length();
    // Camera and far point coincide, so the line has no direction. As with a line parallel to the
    // plane below, out keeps the caller's value.
    if (length < 0.0001f) return false;
    const COORD3 u = line * (1.0f / length);
    const float r = Dot(normal, u);
    if (std::fabs(r) < 0.00001f) return false;
    const float d = -Dot(normal, point);
    const float s = -(Dot(normal, far) + d) / r;
    // Behind the camera or beyond the far point counts as well: the meeting point is used in every case.
    out = far + u * s;
    return true;
}

void UseAimingReticle::Update(cCameraRecord& view, CameraBehaviorComponent*, tCameraLogicState& state) {
    // The view is brought up to date with the state first, since both ends of the sweep are
    // measured from its position and look.
    cCameraLogicEvaluator::ComputeViewFromState(view, state, 0);
    cGameActor* actor = state.mActor;
    bool skip = false;
    const float reach = AimDistance(actor, &skip);
    const COORD3 far = view.mPosition + view.mLook * reach;
    COORD3 near = view.mPosition + view.mLook * NEAR_DISTANCE;
    // The sweep starts where the line of sight crosses the plane through the actor's aim height,
    // not at the camera. Otherwise an object standing between the camera and the actor could catch
    // the aim. The NEAR_DISTANCE point remains the start when there is no actor or no meeting
    // point.
    if (actor != nullptr) {
        const COORD3 aim = actor->GetPosition() + UP * actor->GetStatusInfo().mAimHeight;
        MeetPlane(far, view.mPosition, view.mLook, aim, near);
    }

    COORD3 target = far;
    cZombieInfo* zombie = nullptr;
    tCameraCastHit hit;
    // The actor's own physics proxy is left out of the sweep, so the actor cannot become its own
    // target.
    const cPhysicsObject* ignored = actor != nullptr ? actor->mProxy : nullptr;
    if (!skip && state.mEvaluator != nullptr &&
        state.mEvaluator->SweepReticle(state, near, far, SWEEP_RADIUS, ignored, &hit)) {
        target = hit.mPoint;
        zombie = GetRagdollZombie(state.mScene, hit.mObject);
    }

    // The weapon manager gets the point even without an actor; the actor's status gets the same
    // one, so the two agree.
    if (cWeaponManager* weapons = Weapons(state.mScene)) weapons->GetAim().mAimPoint = target;
    if (actor != nullptr) {
        cHumanStatusInfo& status = actor->GetStatusInfo();
        status.mReticleAimPoint = target;
        // Written on every run with an actor, also when nothing was hit, so a zombie no longer
        // under the reticle does not linger here.
        status.mReticleZombie = tZombieHandle::Of(zombie);
    }
}

// ---- Following the movement ----

float FollowMovementDirection::Rate(float speed) const {
    // Gives the share of the remaining angle to turn in one call. With mMinSpeed 2 and mMaxSpeed
    // 10, a speed of 6 gives t = 0.5; the curve's value there is scaled by mMaxTurnFraction.
    // Speeds from mMaxSpeed up stay at t = 1.
    if (speed <= mMinSpeed) return 0.0f;
    // A range of nothing or less from the file would divide by it: the full rate once above the start.
    const float range = mMaxSpeed - mMinSpeed;
    const float t = range > 0.0f ? std::min((speed - mMinSpeed) / range, 1.0f) : 1.0f;
    return HermiteInterpolate(0.0f, 1.0f, mStartTangent, mEndTangent, t) * mMaxTurnFraction;
}

void FollowMovementDirection::Update(cCameraRecord& view, CameraBehaviorComponent*, tCameraLogicState& state) {
    if (cController::GetState() != CONTROLLER_STATE_PLAY) return;
    const cGameActor* actor = state.mActor;
    // A component restricted to animation states runs if the chase camera option is on, the config
    // does not disable the follow camera, or the actor is in the state set. Leaving here skips the
    // view computation below as well.
    if (mRestrictToAnimStates && !gFrontEndOptions.mChaseCam && gConfig.disable_Third_person_follow_cam &&
        (actor == nullptr || !actor->GetStatusInfo().IsInAnimStateSet23()))
        return;
    cCameraLogicEvaluator::ComputeViewFromState(view, state, 0);
    if (gConfig.vehicle_camera_free_look || actor == nullptr) return;

    COORD3 dir;
    float speed = 0.0f;
    cVehicle* vehicle = nullptr;
    if (RiddenVehicle(*actor, vehicle, dir)) {
        speed = VehicleSpeed(*vehicle);
        if (!mFollowWhileReversing) {
            // The speed is a magnitude, so backward motion shows only in the velocity's sign along
            // the forward vector.
            if (Dot(vehicle->GetLinearVelocity(), dir) < 0.0f && !vehicle->IsReversing()) speed = 0.0f;
            if (vehicle->mVehicleFlags & VEHICLE_STOP_FLAG) {
                speed = 0.0f;
                // Clearing the smoothed speed too ends the turning at once; zeroing only the raw
                // speed would let it fade over several calls.
                state.mFollowSpeed = 0.0f;
            }
        }
    } else if (vehicle != nullptr) {
        return;  // a ride without its prop: nothing to follow
    } else {
        dir = actor->GetObjectForwardVector();
        if (const cPhysicsProxyObject* proxy = actor->mProxy) {
            const COORD3 v = proxy->GetLinearVelocity();
            // The vertical part is left out, so falling or jumping on the spot does not swing the
            // camera.
            speed = std::sqrt(v.x * v.x + v.z * v.z);
        }
    }
    Follow(view, state, dir, speed);
}

void FollowMovementDirection::Follow(const cCameraRecord& view, tCameraLogicState& state, const COORD3& dir,
                                     float speed) const {
    // Recent steering by the user only zeroes the target speed; the smoothed speed then decays, so
    // the following lets go gradually and comes back gradually.
    if (!mFollowWhileReversing && state.mTimeSinceUserSteered < STEER_HOLD_SECONDS) speed = 0.0f;

    // Smoothed before the steepness test, so the speed stays current while the direction is too
    // steep to follow.
    state.mFollowSpeed += (speed - state.mFollowSpeed) * mSpeedSmoothing;
    // A nearly vertical direction has hardly any horizontal part, and its heading would jump
    // about.
    if (std::fabs(dir.y) > STEEP_MOVEMENT) return;

    const float k = Rate(state.mFollowSpeed);
    float kh = k;
    if (mSlowWhenFacingAway && !mFollowWhileReversing) {
        const float d = Dot(Horizontal(view.mLook), Horizontal(dir));
        // Slows the turn as the look opposes the movement: d = -0.5 halves the rate and d = -1
        // stops it. The lower bound keeps rounding just below -1 from making the rate negative and
        // turning the camera the wrong way.
        if (d < 0.0f) kh = (std::max(d, -1.0f) + 1.0f) * k;
    }
    // The heading settles half a turn from the movement: moving along (0, 0, 1) aims at 0 + PI.
    // With 1 radian left and kh = 0.1 this call turns 0.1 radian.
    const float step = AngleDifference(std::atan2(dir.x, dir.z) + PI, state.mHeading) * kh;
    state.mHeading += step;
    // Heading and desired heading take the same step, which keeps the gap between them; the pitch
    // pair below is treated alike.
    state.mDesiredHeading += step;

    const cMiniGameManager* minigames = MiniGames(state.mScene);
    const bool noPitch = minigames != nullptr && (minigames->GetCurrentMiniGame() == cMiniGameManager::MINIGAME_LAWNMOWER ||
                                                  minigames->IsBikeTutorialMode());
    if (!noPitch) {
        // The pitch uses k, not kh, so it returns to its target at the full rate even while the
        // heading is slowed for facing away.
        const float pitchStep = AngleDifference(mTargetPitch, state.mPitch) * k;
        state.mPitch += pitchStep;
        state.mDesiredPitch += pitchStep;
    }
}

// ---- Speed effects ----

float VehicleSpeedEffects::Curve(float speed, float start) const {
    // Written as a negated comparison so that a speed that is not a number also gives 0.
    if (!(speed > start)) return 0.0f;
    // A range of nothing or less from the file would divide by it: the full effect once above the start.
    const float range = mFullEffectSpeed - start;
    const float t = range > 0.0f ? std::min((speed - start) / range, 1.0f) : 1.0f;
    return HermiteInterpolate(0.0f, 1.0f, mStartTangent, mEndTangent, t);
}

float VehicleSpeedEffects::SmoothEffect(float effect, float target) const {
    const float next = effect + (target - effect) * mEffectSmoothing;
    if (next < 0.5f) return next;
    const float change = std::fabs(next - effect);
    // From 0.5 up, a dead band takes its width off each change. With a band of 0.01, going from
    // 0.8 to 0.83 yields 0.82, and to 0.805 stays at 0.8, so small speed changes at high effect do
    // not make the camera breathe. The effect can therefore settle short of its target: with a
    // smoothing of 0.1 and a target of 1 it stops at about 0.9.
    return change > mEffectDeadBand ? effect + SignOf(next - effect) * (change - mEffectDeadBand) : effect;
}

void VehicleSpeedEffects::Update(cCameraRecord& view, CameraBehaviorComponent*, tCameraLogicState& state) {
    if (gConfig.vehicle_camera_free_look) return;
    cVehicle* vehicle = nullptr;
    COORD3 fwd;
    if (state.mActor == nullptr || !RiddenVehicle(*state.mActor, vehicle, fwd)) {
        if (vehicle != nullptr) return;  // a ride without its prop leaves the state
        // On foot, or without an actor, only the pole length goes back to its rest value; the
        // other effects are left as they are.
        state.mPoleLength = state.mIdealPoleLength = mRestPoleLength;
        return;
    }
    Apply(view, state, fwd, VehicleSpeed(*vehicle), vehicle->mLeanAngle);
}

void VehicleSpeedEffects::Apply(cCameraRecord& view, tCameraLogicState& state, const COORD3& fwd, float v,
                                float lean) const {
    const float heading = std::atan2(fwd.x, fwd.z);
    // The smoothed effect drives the framing, while the shake below takes its curve straight from
    // the speed and so reacts without delay.
    state.mVehicleEffect = SmoothEffect(state.mVehicleEffect, Curve(v, mEffectStartSpeed));
    const float s = state.mVehicleEffect;
    const float shake = Curve(v, mShakeStartSpeed);

    COORD3 offset = mFullSpeedPivotOffset * s;
    view.SetFieldOfView(view.GetEffectiveFieldOfView() + mFullSpeedExtraFieldOfView * s);
    const float pole = mRestPoleLength + (mFullSpeedPoleLength - mRestPoleLength) * s;
    state.mMinPitch += (mFullSpeedMinPitch * DEGREES - state.mMinPitch) * s;
    state.mMaxPitch += (mFullSpeedMaxPitch * DEGREES - state.mMaxPitch) * s;
    // Closes only a share of the distance to the limits, so a pitch outside them drifts in instead
    // of jumping when they narrow with speed.
    state.mPitch += (std::clamp(state.mPitch, state.mMinPitch, state.mMaxPitch) - state.mPitch) * PITCH_PULL;
    // Taken before the shake is added, so the random offset does not become part of the desired
    // pitch.
    state.mDesiredPitch = state.mPitch;

    const float amplitude = mShakeAmplitude * shake;
    const float max = static_cast<float>(RandMax(SHAKE_RANDOM_STREAM));
    const float r1 = static_cast<float>(Rand(SHAKE_RANDOM_STREAM)) / max;
    const float r2 = static_cast<float>(Rand(SHAKE_RANDOM_STREAM)) / max;
    // Maps a random share of 0 to 1 onto -1 to 1, so the shake has no bias to one side: 0.75 gives
    // half the amplitude, 0.25 minus half. The same two values also move the pivot below, which
    // ties its jolt to the turn.
    const float pitchShake = (2.0f * r1 - 1.0f) * amplitude, headingShake = (2.0f * r2 - 1.0f) * amplitude;
    state.mPitch += pitchShake;
    state.mHeading += headingShake;
    offset.y += pitchShake * SHAKE_OFFSET_SCALE;
    offset.x += headingShake * SHAKE_OFFSET_SCALE;

    state.mRoll = mRollGain * s * lean;
    // The offset is laid out in the vehicle's frame and turned by its heading. When the vehicle
    // points nearly straight up or down that heading is unreliable, so the pivot stays put while
    // the remaining effects still apply.
    if (std::fabs(fwd.y) < STEEP_VEHICLE) state.mPivot = state.mPivot + TurnByHeading(offset, heading);
    state.mPoleLength = state.mIdealPoleLength = pole;
}

// ---- Views placed directly ----

void PropTarget::OnSnap(CameraBehaviorComponent*, tCameraLogicState& state) {
    // The target is taken at the snap and then held, so a new watch target in the evaluator has no
    // effect here until the next snap.
    state.mWatchedObject = state.mEvaluator != nullptr ? state.mEvaluator->GetWatchTarget() : tPropHandle();
}

void PropTarget::Update(cCameraRecord& view, CameraBehaviorComponent*, tCameraLogicState& state) {
    // The held handle: a prop that has gone reads as none watched.
    const cDynamicProp* prop = state.mWatchedObject.Get();
    if (prop == nullptr) return;
    // Both offsets are in the prop's own space, so eye and look point travel and turn with it.
    const MATRIX44 matrix = prop->GetWorldMatrix();
    const COORD3 look = matrix.TransformPoint(mLookOffset);
    view.LookAt(look);
    view.SetPosition(matrix.TransformPoint(mCameraOffset));
    state.mPivot = look;
    state.mTargetValid = true;
    state.mViewPlaced = true;
}

void Stage::Update(cCameraRecord& view, CameraBehaviorComponent*, tCameraLogicState& state) {
    view.SetPosition(mPosition);
    view.SetOrientation(mLook, mUp);
    state.mViewPlaced = true;
    // Stays false without an actor. With one, the target counts as valid only while the point
    // PIVOT_HEIGHT above the actor lies within range of the stage's position; comparing squares
    // avoids a root.
    state.mTargetValid = false;
    if (const cGameActor* actor = state.mActor) {
        state.mPivot = actor->GetPosition() + UP * PIVOT_HEIGHT;
        const COORD3 apart = state.mPivot - mPosition;
        state.mTargetValid = Dot(apart, apart) < VALID_DISTANCE_SQUARED;
    }
}

void FixedPosition::Update(cCameraRecord& view, CameraBehaviorComponent*, tCameraLogicState& state) {
    state.mViewPlaced = true;
    view.SetPosition(mPosition);
    // The look point is the pivot as the state holds it now, so whatever sets the pivot has to run
    // before this component.
    view.LookAt(state.mPivot);
    view.MarkMoved();
}

void StationaryCamComponent::Update(cCameraRecord& view, CameraBehaviorComponent*, tCameraLogicState& state) {
    // Eye, target and field of view come from the gameplay view whichever view is being updated.
    // Without that view or its manager nothing is written and the view is not marked as placed.
    cRenderView* gameplay = GameplayView();
    const cCameraManager* manager = gameplay != nullptr ? gameplay->GetCameraManager() : nullptr;
    if (manager == nullptr) return;
    view.SetPosition(manager->mFixedEye);
    view.LookAt(manager->mFixedTarget);
    view.SetFieldOfView(gameplay->GetCamera().GetEffectiveFieldOfView());
    view.MarkMoved();
    state.mViewPlaced = true;
}

void GrappleCamComponent::Update(cCameraRecord& view, CameraBehaviorComponent*, tCameraLogicState& state) {
    const cCameraDirector* director = state.mScene != nullptr ? state.mScene->GetCameraDirector() : nullptr;
    if (mCamera == nullptr || director == nullptr || !director->GetGrapplePlayer().mActive) return;
    COORD3 eye = view.mPosition;
    mCamera->ComputePosition(state.mScene, nullptr, view, eye);
    // Set before ComputeOrientation, which is passed the view and so finds the new eye in it. Eye,
    // look, up and field of view all start from the view's present values.
    view.SetPosition(eye);
    COORD3 look = view.mLook, up = view.mUp;
    float fieldOfView = view.GetEffectiveFieldOfView();
    mCamera->ComputeOrientation(state.mScene, nullptr, view, look, up, fieldOfView);
    view.SetOrientation(look, up);
    view.SetFieldOfView(fieldOfView);
    // The pivot follows the grapple's target point, so the state agrees with the view just placed.
    state.mPivot = director->GetGrapplePlayer().mTargetPoint;
    state.mTargetValid = true;
    state.mViewPlaced = true;
}

// The logic-composed cameras: their members, run orders, bound properties and constructor changes, and
// the grapple camera's own placement from the director's grapple camera player.
#include "source/common/camera/camerabehaviorlogic.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "library/renderlib/common/boneslots.h"
#include "library/systemlib/common/debug.h"
#include "source/common/assets/assetproperty.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/camera/camerarecord.h"
#include "source/common/core/scene.h"

namespace {

// The span's length comes from strlen, so the terminator is left out and value must be a real,
// terminated string.
void SetKey(cTextNode& node, const char* key, const char* value) {
    node.SetValueForKey(cTextKey(key), cTextSpan(value, static_cast<int32_t>(std::strlen(value))));
}

// A bone name as a bone id: none for an unknown name.
int32_t BoneIdOf(const cStringName& name) {
    const int32_t bone = ParseBoneName(name.GetText());
    // One range test covers a failed parse and an id past the table, so users of the result need
    // to compare with NO_BONE alone.
    return bone >= 0 && bone < NUM_BONE_SLOTS ? bone : cGrappleCam::NO_BONE;
}

}  // namespace

// ---- The base ----

void cComposedLogicCam::RegisterProperties() {
    // Starting the count again lets a second registration refill the table instead of appending to
    // it. The class's own properties go in ahead of the base ones, which do not pass through Bind
    // and so get no stored default.
    mBoundCount = 0;
    BindProperties();
    cBaseCam::RegisterProperties();
}

bool cComposedLogicCam::Finalise() {
    // The repair comes before the base finalises, so that step already finds finite numbers. An
    // override that does not call this method has to do the repair itself, as the poker and
    // grapple cameras do.
    KeepBoundFloatsFinite();
    return cLogicCam::Finalise();
}

// The default is whatever the field holds at this moment, so registration has to happen before the
// file's values are written. A change made in a constructor therefore counts as the default.
void cComposedLogicCam::Bind(const char* name, float* field) {
    RegisterAssetProperty(name, field);
    dbAssert(mBoundCount < MAX_BOUND_FLOATS);
    // The property is registered either way; the test keeps the write inside the table, and a
    // float beyond the limit has no default to return to.
    if (mBoundCount < MAX_BOUND_FLOATS) mBound[mBoundCount++] = {field, *field};
}

void cComposedLogicCam::Bind(const char* name, COORD3* field) {
    RegisterAssetProperty(name, field);
    // A vector takes three entries, so its parts are restored one by one. With a default y of
    // -0.05, a loaded (1, NaN, 3) becomes (1, -0.05, 3).
    for (float* part : {&field->x, &field->y, &field->z})
        if (mBoundCount < MAX_BOUND_FLOATS) mBound[mBoundCount++] = {part, *part};
}

// Flags, integers and names have no non-finite form and take no table entry. An integer that needs
// a range check gets it in the class's Finalise, as the poker camera's target bone does.
void cComposedLogicCam::Bind(const char* name, bool* field) { RegisterAssetProperty(name, field); }

void cComposedLogicCam::Bind(const char* name, int32_t* field) { RegisterAssetProperty(name, field); }

void cComposedLogicCam::Bind(const char* name, cStringName* field) { RegisterAssetProperty(name, field); }

void cComposedLogicCam::KeepBoundFloatsFinite() {
    bool refused = false;
    for (int32_t i = 0; i < mBoundCount; ++i) {
        // Infinities are replaced as well as NaN. A finite number passes however large it is,
        // since no range is applied here.
        if (std::isfinite(*mBound[i].mField)) continue;
        *mBound[i].mField = mBound[i].mDefault;
        refused = true;
    }
    // The name may be null, and a null for %s is undefined behaviour, so an empty string stands
    // in.
    if (refused) dbLog("[CAMERA] Camera %s: a value that is no number keeps its default\n", GetName() ? GetName() : "");
}

// The strings are the keys of the definition data and need not resemble the field names. Without
// withPostDampening the smoothing key is not registered, and mInputSmoothing keeps the value the
// component was built with.
void cComposedLogicCam::BindStick(ThumbStickControl& stick, bool withPostDampening) {
    Bind("Stick_MinPitch", &stick.mMinUserPitch);
    Bind("Stick_MaxPitch", &stick.mMaxUserPitch);
    Bind("Stick_Dampening", &stick.mDampening);
    if (withPostDampening) Bind("Stick_PostDampening", &stick.mInputSmoothing);
    Bind("Stick_Sensitivity", &stick.mBaseTurnRate);
    Bind("Stick_SensitivityHermite_0", &stick.mStartTangent);
    Bind("Stick_SensitivityHermite_1", &stick.mEndTangent);
}

void cComposedLogicCam::BindTracking(TrackPlayer& tracking) {
    Bind("Tracking_VerticalOffset", &tracking.mVerticalOffset);
    Bind("Tracking_VerticalOffsetAtCloseRange", &tracking.mCloseHeight);
    Bind("Tracking_VerticalDampening", &tracking.mSmoothing);
    Bind("Tracking_RayCastLength", &tracking.mGroundProbeLength);
}

void cComposedLogicCam::BindDrive(FollowMovementDirection& follow) {
    Bind("Drive_MinSpeedToStartTracking", &follow.mMinSpeed);
    Bind("Drive_MaxSpeedTrackingSaturation", &follow.mMaxSpeed);
    Bind("Drive_MaxTrackingRate", &follow.mMaxTurnFraction);
    Bind("Drive_TrackingRateHermite_0", &follow.mStartTangent);
    Bind("Drive_TrackingRateHermite_1", &follow.mEndTangent);
    Bind("Drive_Speed_LERP", &follow.mSpeedSmoothing);
}

// The ideal distance is one vector in the component but three keys in the definition, with
// Placement_Distance going to z.
void cComposedLogicCam::BindPlacement(PlaceBehindActor& placement) {
    Bind("Placement_X", &placement.mIdealDistance.x);
    Bind("Placement_Y", &placement.mIdealDistance.y);
    Bind("Placement_Distance", &placement.mIdealDistance.z);
}

// ---- The third-person camera ----

cThirdPersonCam::cThirdPersonCam() {
    // No property is bound to this flag, so the constructor's value is the one the definition
    // leaves in place.
    mFollow.mRestrictToAnimStates = true;
    // The list sets the run order, which differs from the order the members are declared in.
    // Collision and anticipation both come before the pole smoothing, and transparency and
    // clearance follow it.
    Attach({&mFieldOfView, &mStick, &mRunDirPole, &mTracking, &mFollow, &mCorners, &mCollision, &mAnticipation,
            &mSmoothPole, &mTransparency, &mClearance});
}

// The corner, pole smoothing, transparency and clearance members have no keys here and run with
// their own defaults.
void cThirdPersonCam::BindProperties() {
    BindStick(mStick, false);
    Bind("PoleLength_Base", &mRunDirPole.mPoleLengthForward);
    Bind("PoleLength_LengthWhenRunningTowardsCam", &mRunDirPole.mPoleLengthBackwards);
    Bind("PoleLength_Dampening", &mRunDirPole.mDampening);
    BindTracking(mTracking);
    BindDrive(mFollow);
    Bind("FOV", &mFieldOfView.mFieldOfView);
    Bind("Anticipate_CastRadius", &mAnticipation.mRayCastRadius);
    Bind("Anticipate_PlayerSpeedSaturation", &mAnticipation.mPlayerSpeedSaturationPoint);
    Bind("Anticipate_ClosestPoleLengthOffset", &mAnticipation.mObstacleMargin);
    Bind("Anticipate_InfluenceDampeningRate", &mAnticipation.mWeightSmoothing);
    Bind("Anticipate_HitPercentBias", &mAnticipation.mPullInGain);
    Bind("Collide_CastRadius", &mCollision.mRayCastRadius);
    Bind("Collide_NearPlaneGrow", &mCollision.mNearPlaneGrowth);
}

// ---- The vehicle-behaviour camera ----

cVehicleBehaviorCam::cVehicleBehaviorCam() {
    mFollow.mSlowWhenFacingAway = false;
    // Here the follow step runs before tracking, the reverse of the third-person camera, and
    // clearance comes before transparency.
    Attach({&mFieldOfView, &mStick, &mSpeedEffects, &mFollow, &mTracking, &mCollision, &mSmoothPole, &mClearance,
            &mTransparency});
}

void cVehicleBehaviorCam::BindProperties() {
    BindStick(mStick, false);
    BindTracking(mTracking);
    // Despite its prefix this key belongs to the follow component, not to the tracking one.
    Bind("Tracking_TargetPitch", &mFollow.mTargetPitch);
    Bind("FOV", &mFieldOfView.mFieldOfView);
    VehicleSpeedEffects& speed = mSpeedEffects;
    Bind("Speed_BasePoleLength", &speed.mRestPoleLength);
    Bind("Speed_PoleLengthAtMaxSpeed", &speed.mFullSpeedPoleLength);
    Bind("Speed_OffsetAtMaxSpeed", &speed.mFullSpeedPivotOffset);
    Bind("Speed_CameraShakeAtMaxSpeed", &speed.mShakeAmplitude);
    Bind("Speed_MaxPitchAtMaxSpeed", &speed.mFullSpeedMaxPitch);
    Bind("Speed_CameraRollScaleAtMaxSpeed", &speed.mRollGain);
    Bind("Speed_MinPitchAtMaxSpeed", &speed.mFullSpeedMinPitch);
    Bind("Speed_MinSpeedForEffectsToKickIn", &speed.mEffectStartSpeed);
    Bind("Speed_MinSpeedForCameraShakeToKickIn", &speed.mShakeStartSpeed);
    Bind("Speed_SpeedSaturation", &speed.mFullEffectSpeed);
    Bind("Speed_SpeedInfluenceHermite_0", &speed.mStartTangent);
    Bind("Speed_SpeedInfluenceHermite_1", &speed.mEndTangent);
    Bind("Speed_FOVOffsetAtMaxSpeed", &speed.mFullSpeedExtraFieldOfView);
    BindDrive(mFollow);
    Bind("Drive_BladyclesStyle", &mFollow.mFollowWhileReversing);
    Bind("ClipPrevention_TriggerDistance", &mClearance.mClearance);
}

// ---- The aiming cameras ----

cRangeModeCam::cRangeModeCam() {
    // The stick is chosen through the component's text key rather than a field, so the change is
    // not part of the bound defaults.
    SetKey(mStick, "StickToUse", "LEFT");
    mTransparency.mRaysFromNeck = true;
    // The static field of view runs after the reticle here, while the third-person and vehicle
    // cameras run it first.
    Attach({&mStick, &mPlacement, &mCollision, &mAnticipation, &mSmoothPole, &mReticle, &mFieldOfView,
            &mTransparency});
}

void cRangeModeCam::BindProperties() {
    BindStick(mStick, true);
    BindPlacement(mPlacement);
    Bind("FOV", &mFieldOfView.mFieldOfView);
}

cSniperModeCam::cSniperModeCam() {
    SetKey(mStick, "StickToUse", "LEFT");
    mPlacement.mIgnoreWeaponOverride = true;
    mClearance.mHideActorInstead = true;
    // Set before registration, this zero becomes the stored default of Hide_Distance: a NaN in the
    // file comes back to 0, not to the component's own value.
    mClearance.mClearance = 0.0f;
    // The user-driven zoom takes the place of a static field of view, and there is no pole
    // smoothing or transparency step in this camera.
    Attach({&mStick, &mPlacement, &mCollision, &mAnticipation, &mReticle, &mZoom, &mClearance});
}

void cSniperModeCam::BindProperties() {
    BindStick(mStick, false);
    BindPlacement(mPlacement);
    Bind("EnableFocusPointProjection", &mPlacement.mFocusPointProjection);
    Bind("FOV_Min", &mZoom.mMinFieldOfView);
    Bind("FOV_Max", &mZoom.mMaxFieldOfView);
    Bind("FOV_Default", &mZoom.mInitialFieldOfView);
    Bind("FOV_Rate", &mZoom.mStepPerFrame);
    Bind("FOV_Dampen", &mZoom.mDamping);
    Bind("Hide_Distance", &mClearance.mClearance);
}

// The pitch is fixed at -0.0471239 radians, about -2.7 degrees, and has no key in the definition.
// With no stick and no collision member, the view comes from the placement and the field of view
// alone.
cRootRelativePoleCam::cRootRelativePoleCam() {
    mPlacement.mFaceLikeRootBone = true;
    mPlacement.mIgnoreWeaponOverride = true;
    mPlacement.mForcePitch = true;
    mPlacement.mPitch = FORCED_PITCH;
    Attach({&mPlacement, &mFieldOfView});
}

void cRootRelativePoleCam::BindProperties() {
    BindPlacement(mPlacement);
    Bind("FOV", &mFieldOfView.mFieldOfView);
}

// ---- The placed cameras ----

cPokerCam::cPokerCam() { Attach({&mTracking, &mFieldOfView, &mPosition}); }

void cPokerCam::BindProperties() {
    Bind("Position_Pos", &mPosition.mPosition);
    BindTracking(mTracking);
    // The id lands in the camera's own field first, so that Finalise can check it before the
    // tracking sees it.
    Bind("Tracking_TargetBone", &mTargetBone);
    Bind("FOV", &mFieldOfView.mFieldOfView);
    Bind("Tracking_VerticalDampeningAppliesToAllAxises", &mTracking.mSmoothHorizontally);
}

bool cPokerCam::Finalise() {
    // This override goes straight to cBaseCam::Finalise, past the composed version, so the repair
    // must be called here. An id of -5 from the file, for example, ends as BONE_ROOT.
    KeepBoundFloatsFinite();
    // A bone id from the file outside the table would name no bone: the root then.
    mTracking.mTargetBone = mTargetBone >= 0 && mTargetBone < NUM_BONE_SLOTS ? mTargetBone : TrackPlayer::BONE_ROOT;
    return cBaseCam::Finalise();
}

cWatchCam::cWatchCam() {
    mClearance.mHideActorInstead = true;
    Attach({&mPropTarget, &mFieldOfView, &mClearance});
}

// Both offsets are bound part by part because the definition has a key for each axis. The
// clearance distance has no key, unlike in the sniper camera.
void cWatchCam::BindProperties() {
    Bind("Position_X", &mPropTarget.mCameraOffset.x);
    Bind("Position_Y", &mPropTarget.mCameraOffset.y);
    Bind("Position_Z", &mPropTarget.mCameraOffset.z);
    Bind("Target_X", &mPropTarget.mLookOffset.x);
    Bind("Target_Y", &mPropTarget.mLookOffset.y);
    Bind("Target_Z", &mPropTarget.mLookOffset.z);
    Bind("FOV", &mFieldOfView.mFieldOfView);
}

cStationaryCam::cStationaryCam() { Attach({&mStationary, &mTransparency}); }

// ---- The grapple camera ----

cGrappleCam::cGrappleCam() {
    // These names are the defaults when the definition gives none; they turn into ids in Finalise,
    // once loading is done.
    mVardoTargetBone.Set("BONE_NECK");
    mZombieTargetBone.Set("BONE_NECK");
    Attach({&mGrapple, &mTransparency});
}

// mVardoBoneInfluence, mSpringConstants and mUnregisteredFlag have no key, so a definition cannot
// change them.
void cGrappleCam::BindProperties() {
    Bind("Vardo_Target_Bone", &mVardoTargetBone);
    Bind("Zombie_Target_Bone", &mZombieTargetBone);
    Bind("Zombie_Bone_influence", &mZombieBoneInfluence);
    Bind("Target_Point_Offset", &mTargetPointOffset);
    Bind("Pole_Length", &mPoleLength);
    Bind("Initial_Orientation_influence", &mInitialOrientationInfluence);
    Bind("Cinematic_Camera_Override", &mCinematicCameraOverride);
    Bind("Cinematic_Camera_Influence", &mCinematicCameraInfluence);
    Bind("Cinematic_Orbit_Influence", &mCinematicOrbitInfluence);
    Bind("FOV", &mFOV);
    Bind("Transition_Time", &mTransitionTime);
    Bind("Min_Pitch", &mMinPitch);
    Bind("Max_Pitch", &mMaxPitch);
    Bind("Min_Yaw", &mMinYaw);
    Bind("Max_Yaw", &mMaxYaw);
    Bind("Min_Distance", &mMinDistance);
    Bind("Max_Distance", &mMaxDistance);
    Bind("Priority", &mPriority);
    Bind("Grapple_Type", &mGrappleType);
}

bool cGrappleCam::Finalise() {
    KeepBoundFloatsFinite();
    // The ids are taken from the loaded names at this point, so changing a name later leaves the
    // old id until Finalise runs again.
    mVardoTargetBoneId = BoneIdOf(mVardoTargetBone);
    mZombieTargetBoneId = BoneIdOf(mZombieTargetBone);
    // The component keeps a plain pointer back to this camera, which must therefore stay at the
    // same address while the component is in use.
    mGrapple.mCamera = this;
    return cBaseCam::Finalise();
}

// The result points into the director and is not owned by the caller. Both placement methods ask
// for it afresh on each evaluation, as the player can become inactive between two of them.
const cGrappleCameraPlayer* cGrappleCam::ActivePlayer(cSceneBase* context) {
    cScene* scene = context != nullptr ? context->AsGameScene() : nullptr;
    const cCameraDirector* director = scene != nullptr ? scene->GetCameraDirector() : nullptr;
    return director != nullptr && director->GetGrapplePlayer().mActive ? &director->GetGrapplePlayer() : nullptr;
}

void cGrappleCam::ComputePosition(cSceneBase* context, cCameraManager*, cCameraRecord&, COORD3& eye) {
    const cGrappleCameraPlayer* player = ActivePlayer(context);
    if (player == nullptr) return;
    // A copy is turned and moved, so the player's own output view stays as it was for other
    // readers.
    cCameraView view = player->mOutputView;
    view.LookAt(player->mTargetPoint);
    if (!HasCinematicOverride()) {
        eye = view.mPosition;
        return;
    }
    const float d = player->mTranslation.Length();
    // The eye goes back from the target along the look direction by the translation's length less
    // ORBIT_NEAR: a length of 3 puts it 2.8 units away.
    view.mPosition = player->mTargetPoint - view.mLook * (d - ORBIT_NEAR);
    // The two influences multiply, so 0.5 and 0.5 go a quarter of the way to the player's
    // rotation. With the default camera influence of 0 the result is the starting QUAT().
    const QUAT orbit =
        QUAT::Slerp(QUAT(), player->mRotation, mCinematicCameraInfluence * mCinematicOrbitInfluence).GetConjugate();
    view.RotateAroundPoint(player->mTargetPoint, orbit);
    eye = view.mPosition;
}

void cGrappleCam::ComputeOrientation(cSceneBase* context, cCameraManager*, cCameraRecord& record, COORD3& look,
                                     COORD3& up, float& fieldOfView) {
    const cGrappleCameraPlayer* player = ActivePlayer(context);
    if (player == nullptr) return;
    // Working on a copy keeps LookAt from altering the record, whose field of view is still read
    // below.
    cCameraView view = record;
    view.LookAt(player->mTargetPoint);
    look = view.mLook;
    up = view.mUp;
    fieldOfView = record.GetEffectiveFieldOfView();
    if (!HasCinematicOverride()) return;
    // The element is a sine only for a unit rotation: kept within asin's domain.
    const MATRIX44 rotation = MATRIX44::FromQuatTranslation(player->mRotation, COORD3(0.0f, 0.0f, 0.0f));
    // The roll is limited to 60 degrees either way: an element of 0.5 gives 0.5236 radians and
    // passes, while 1 gives 1.5708 and is cut to 1.0471976.
    const float r = std::clamp(std::asin(std::clamp(rotation.m[4], -1.0f, 1.0f)), -MAX_ORBIT_ROLL, MAX_ORBIT_ROLL);
    // The axis is the look direction before the turn, so this has to be built before look is
    // rotated below.
    const QUAT roll = QUAT::FromAxisAngle(look, r, true);
    // The weight is the complement of the orbit influence used for the position. At the default of
    // 1 it is 0, the turn is the starting QUAT(), and the roll alone changes the view.
    const QUAT turn =
        QUAT::Slerp(QUAT(), QUAT::Multiply(player->mRotation.GetConjugate(), roll), 1.0f - mCinematicOrbitInfluence);
    up = turn.RotateVector(up);
    look = turn.RotateVector(look);
    up = roll.RotateVector(up);
}

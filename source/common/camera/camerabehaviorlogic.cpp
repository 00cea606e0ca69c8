// The logic-composed cameras: their members, run orders, bound properties and constructor changes, and
// the grapple camera's own placement from the director's grapple camera player.
#include "source/common/camera/camerabehaviorlogic.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "library/renderlib/common/boneslots.h"
#include "source/common/assets/assetproperty.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/camera/camerarecord.h"
#include "source/common/core/scene.h"

namespace {

void SetKey(cTextNode& node, const char* key, const char* value) {
    node.SetValueForKey(cTextKey(key), cTextSpan(value, static_cast<int32_t>(std::strlen(value))));
}

// A bone name as a bone id: none for an unknown name.
int32_t BoneIdOf(const cStringName& name) {
    const int32_t bone = ParseBoneName(name.GetText());
    return bone >= 0 && bone < NUM_BONE_SLOTS ? bone : cGrappleCam::NO_BONE;
}

}  // namespace

void RegisterStickProperties(ThumbStickControl& stick, bool withPostDampening) {
    RegisterAssetProperty("Stick_MinPitch", &stick.mMinUserPitch);
    RegisterAssetProperty("Stick_MaxPitch", &stick.mMaxUserPitch);
    RegisterAssetProperty("Stick_Dampening", &stick.mDampening);
    if (withPostDampening) RegisterAssetProperty("Stick_PostDampening", &stick.mInputSmoothing);
    RegisterAssetProperty("Stick_Sensitivity", &stick.mBaseTurnRate);
    RegisterAssetProperty("Stick_SensitivityHermite_0", &stick.mStartTangent);
    RegisterAssetProperty("Stick_SensitivityHermite_1", &stick.mEndTangent);
}

void RegisterTrackingProperties(TrackPlayer& tracking) {
    RegisterAssetProperty("Tracking_VerticalOffset", &tracking.mVerticalOffset);
    RegisterAssetProperty("Tracking_VerticalOffsetAtCloseRange", &tracking.mCloseHeight);
    RegisterAssetProperty("Tracking_VerticalDampening", &tracking.mSmoothing);
    RegisterAssetProperty("Tracking_RayCastLength", &tracking.mGroundProbeLength);
}

namespace {

void RegisterDriveProperties(FollowMovementDirection& follow) {
    RegisterAssetProperty("Drive_MinSpeedToStartTracking", &follow.mMinSpeed);
    RegisterAssetProperty("Drive_MaxSpeedTrackingSaturation", &follow.mMaxSpeed);
    RegisterAssetProperty("Drive_MaxTrackingRate", &follow.mMaxTurnFraction);
    RegisterAssetProperty("Drive_TrackingRateHermite_0", &follow.mStartTangent);
    RegisterAssetProperty("Drive_TrackingRateHermite_1", &follow.mEndTangent);
    RegisterAssetProperty("Drive_Speed_LERP", &follow.mSpeedSmoothing);
}

void RegisterPlacementProperties(PlaceBehindActor& placement) {
    RegisterAssetProperty("Placement_X", &placement.mIdealDistance.x);
    RegisterAssetProperty("Placement_Y", &placement.mIdealDistance.y);
    RegisterAssetProperty("Placement_Distance", &placement.mIdealDistance.z);
}

}  // namespace

// ---- The third-person camera ----

cThirdPersonCam::cThirdPersonCam() {
    mFollow.mRestrictToAnimStates = true;
    Attach({&mFieldOfView, &mStick, &mRunDirPole, &mTracking, &mFollow, &mCorners, &mCollision, &mAnticipation,
            &mSmoothPole, &mTransparency, &mClearance});
}

void cThirdPersonCam::RegisterProperties() {
    RegisterStickProperties(mStick, false);
    RegisterAssetProperty("PoleLength_Base", &mRunDirPole.mPoleLengthForward);
    RegisterAssetProperty("PoleLength_LengthWhenRunningTowardsCam", &mRunDirPole.mPoleLengthBackwards);
    RegisterAssetProperty("PoleLength_Dampening", &mRunDirPole.mDampening);
    RegisterTrackingProperties(mTracking);
    RegisterDriveProperties(mFollow);
    RegisterAssetProperty("FOV", &mFieldOfView.mFieldOfView);
    RegisterAssetProperty("Anticipate_CastRadius", &mAnticipation.mRayCastRadius);
    RegisterAssetProperty("Anticipate_PlayerSpeedSaturation", &mAnticipation.mPlayerSpeedSaturationPoint);
    RegisterAssetProperty("Anticipate_ClosestPoleLengthOffset", &mAnticipation.mObstacleMargin);
    RegisterAssetProperty("Anticipate_InfluenceDampeningRate", &mAnticipation.mWeightSmoothing);
    RegisterAssetProperty("Anticipate_HitPercentBias", &mAnticipation.mPullInGain);
    RegisterAssetProperty("Collide_CastRadius", &mCollision.mRayCastRadius);
    RegisterAssetProperty("Collide_NearPlaneGrow", &mCollision.mNearPlaneGrowth);
    cBaseCam::RegisterProperties();
}

// ---- The vehicle-behaviour camera ----

cVehicleBehaviorCam::cVehicleBehaviorCam() {
    mFollow.mSlowWhenFacingAway = false;
    Attach({&mFieldOfView, &mStick, &mSpeedEffects, &mFollow, &mTracking, &mCollision, &mSmoothPole, &mClearance,
            &mTransparency});
}

void cVehicleBehaviorCam::RegisterProperties() {
    RegisterStickProperties(mStick, false);
    RegisterTrackingProperties(mTracking);
    RegisterAssetProperty("Tracking_TargetPitch", &mFollow.mTargetPitch);
    RegisterAssetProperty("FOV", &mFieldOfView.mFieldOfView);
    VehicleSpeedEffects& speed = mSpeedEffects;
    RegisterAssetProperty("Speed_BasePoleLength", &speed.mRestPoleLength);
    RegisterAssetProperty("Speed_PoleLengthAtMaxSpeed", &speed.mFullSpeedPoleLength);
    RegisterAssetProperty("Speed_OffsetAtMaxSpeed", &speed.mFullSpeedPivotOffset);
    RegisterAssetProperty("Speed_CameraShakeAtMaxSpeed", &speed.mShakeAmplitude);
    RegisterAssetProperty("Speed_MaxPitchAtMaxSpeed", &speed.mFullSpeedMaxPitch);
    RegisterAssetProperty("Speed_CameraRollScaleAtMaxSpeed", &speed.mRollGain);
    RegisterAssetProperty("Speed_MinPitchAtMaxSpeed", &speed.mFullSpeedMinPitch);
    RegisterAssetProperty("Speed_MinSpeedForEffectsToKickIn", &speed.mEffectStartSpeed);
    RegisterAssetProperty("Speed_MinSpeedForCameraShakeToKickIn", &speed.mShakeStartSpeed);
    RegisterAssetProperty("Speed_SpeedSaturation", &speed.mFullEffectSpeed);
    RegisterAssetProperty("Speed_SpeedInfluenceHermite_0", &speed.mStartTangent);
    RegisterAssetProperty("Speed_SpeedInfluenceHermite_1", &speed.mEndTangent);
    RegisterAssetProperty("Speed_FOVOffsetAtMaxSpeed", &speed.mFullSpeedExtraFieldOfView);
    RegisterDriveProperties(mFollow);
    RegisterAssetProperty("Drive_BladyclesStyle", &mFollow.mFollowWhileReversing);
    RegisterAssetProperty("ClipPrevention_TriggerDistance", &mClearance.mClearance);
    cBaseCam::RegisterProperties();
}

// ---- The aiming cameras ----

cRangeModeCam::cRangeModeCam() {
    SetKey(mStick, "StickToUse", "LEFT");
    mTransparency.mRaysFromNeck = true;
    Attach({&mStick, &mPlacement, &mCollision, &mAnticipation, &mSmoothPole, &mReticle, &mFieldOfView,
            &mTransparency});
}

void cRangeModeCam::RegisterProperties() {
    RegisterStickProperties(mStick, true);
    RegisterPlacementProperties(mPlacement);
    RegisterAssetProperty("FOV", &mFieldOfView.mFieldOfView);
    cBaseCam::RegisterProperties();
}

cSniperModeCam::cSniperModeCam() {
    SetKey(mStick, "StickToUse", "LEFT");
    mPlacement.mIgnoreWeaponOverride = true;
    mClearance.mHideActorInstead = true;
    mClearance.mClearance = 0.0f;
    Attach({&mStick, &mPlacement, &mCollision, &mAnticipation, &mReticle, &mZoom, &mClearance});
}

void cSniperModeCam::RegisterProperties() {
    RegisterStickProperties(mStick, false);
    RegisterPlacementProperties(mPlacement);
    RegisterAssetProperty("EnableFocusPointProjection", &mPlacement.mFocusPointProjection);
    RegisterAssetProperty("FOV_Min", &mZoom.mMinFieldOfView);
    RegisterAssetProperty("FOV_Max", &mZoom.mMaxFieldOfView);
    RegisterAssetProperty("FOV_Default", &mZoom.mInitialFieldOfView);
    RegisterAssetProperty("FOV_Rate", &mZoom.mStepPerFrame);
    RegisterAssetProperty("FOV_Dampen", &mZoom.mDamping);
    RegisterAssetProperty("Hide_Distance", &mClearance.mClearance);
    cBaseCam::RegisterProperties();
}

cRootRelativePoleCam::cRootRelativePoleCam() {
    mPlacement.mFaceLikeRootBone = true;
    mPlacement.mIgnoreWeaponOverride = true;
    mPlacement.mForcePitch = true;
    mPlacement.mPitch = FORCED_PITCH;
    Attach({&mPlacement, &mFieldOfView});
}

void cRootRelativePoleCam::RegisterProperties() {
    RegisterPlacementProperties(mPlacement);
    RegisterAssetProperty("FOV", &mFieldOfView.mFieldOfView);
    cBaseCam::RegisterProperties();
}

// ---- The placed cameras ----

cPokerCam::cPokerCam() { Attach({&mTracking, &mFieldOfView, &mPosition}); }

void cPokerCam::RegisterProperties() {
    RegisterAssetProperty("Position_Pos", &mPosition.mPosition);
    RegisterTrackingProperties(mTracking);
    RegisterAssetProperty("Tracking_TargetBone", &mTargetBone);
    RegisterAssetProperty("FOV", &mFieldOfView.mFieldOfView);
    RegisterAssetProperty("Tracking_VerticalDampeningAppliesToAllAxises", &mTracking.mSmoothHorizontally);
    cBaseCam::RegisterProperties();
}

bool cPokerCam::Finalise() {
    // A bone id from the file outside the table would name no bone: the root then.
    mTracking.mTargetBone = mTargetBone >= 0 && mTargetBone < NUM_BONE_SLOTS ? mTargetBone : TrackPlayer::BONE_ROOT;
    return cBaseCam::Finalise();
}

cWatchCam::cWatchCam() {
    mClearance.mHideActorInstead = true;
    Attach({&mPropTarget, &mFieldOfView, &mClearance});
}

void cWatchCam::RegisterProperties() {
    RegisterAssetProperty("Position_X", &mPropTarget.mCameraOffset.x);
    RegisterAssetProperty("Position_Y", &mPropTarget.mCameraOffset.y);
    RegisterAssetProperty("Position_Z", &mPropTarget.mCameraOffset.z);
    RegisterAssetProperty("Target_X", &mPropTarget.mLookOffset.x);
    RegisterAssetProperty("Target_Y", &mPropTarget.mLookOffset.y);
    RegisterAssetProperty("Target_Z", &mPropTarget.mLookOffset.z);
    RegisterAssetProperty("FOV", &mFieldOfView.mFieldOfView);
    cBaseCam::RegisterProperties();
}

cStationaryCam::cStationaryCam() { Attach({&mStationary, &mTransparency}); }

// ---- The grapple camera ----

cGrappleCam::cGrappleCam() {
    mVardoTargetBone.Set("BONE_NECK");
    mZombieTargetBone.Set("BONE_NECK");
    Attach({&mGrapple, &mTransparency});
}

void cGrappleCam::RegisterProperties() {
    RegisterAssetProperty("Vardo_Target_Bone", &mVardoTargetBone);
    RegisterAssetProperty("Zombie_Target_Bone", &mZombieTargetBone);
    RegisterAssetProperty("Zombie_Bone_influence", &mZombieBoneInfluence);
    RegisterAssetProperty("Target_Point_Offset", &mTargetPointOffset);
    RegisterAssetProperty("Pole_Length", &mPoleLength);
    RegisterAssetProperty("Initial_Orientation_influence", &mInitialOrientationInfluence);
    RegisterAssetProperty("Cinematic_Camera_Override", &mCinematicCameraOverride);
    RegisterAssetProperty("Cinematic_Camera_Influence", &mCinematicCameraInfluence);
    RegisterAssetProperty("Cinematic_Orbit_Influence", &mCinematicOrbitInfluence);
    RegisterAssetProperty("FOV", &mFOV);
    RegisterAssetProperty("Transition_Time", &mTransitionTime);
    RegisterAssetProperty("Min_Pitch", &mMinPitch);
    RegisterAssetProperty("Max_Pitch", &mMaxPitch);
    RegisterAssetProperty("Min_Yaw", &mMinYaw);
    RegisterAssetProperty("Max_Yaw", &mMaxYaw);
    RegisterAssetProperty("Min_Distance", &mMinDistance);
    RegisterAssetProperty("Max_Distance", &mMaxDistance);
    RegisterAssetProperty("Priority", &mPriority);
    RegisterAssetProperty("Grapple_Type", &mGrappleType);
    cBaseCam::RegisterProperties();
}

bool cGrappleCam::Finalise() {
    mVardoTargetBoneId = BoneIdOf(mVardoTargetBone);
    mZombieTargetBoneId = BoneIdOf(mZombieTargetBone);
    mGrapple.mCamera = this;
    return cBaseCam::Finalise();
}

const tGrappleCameraPlayer* cGrappleCam::ActivePlayer(cSceneBase* context) {
    cScene* scene = context != nullptr ? context->AsGameScene() : nullptr;
    const cCameraDirector* director = scene != nullptr ? scene->GetCameraDirector() : nullptr;
    return director != nullptr && director->GetGrapplePlayer().mActive ? &director->GetGrapplePlayer() : nullptr;
}

void cGrappleCam::ComputePosition(cSceneBase* context, cCameraManager*, cCameraRecord&, COORD3& eye) {
    const tGrappleCameraPlayer* player = ActivePlayer(context);
    if (player == nullptr) return;
    cCameraView view = player->mOutputView;
    view.LookAt(player->mTargetPoint);
    if (!HasCinematicOverride()) {
        eye = view.mPosition;
        return;
    }
    const float d = player->mTranslation.Length();
    view.mPosition = player->mTargetPoint - view.mLook * (d - ORBIT_NEAR);
    const QUAT orbit =
        QUAT::Slerp(QUAT(), player->mRotation, mCinematicCameraInfluence * mCinematicOrbitInfluence).GetConjugate();
    view.RotateAroundPoint(player->mTargetPoint, orbit);
    eye = view.mPosition;
}

void cGrappleCam::ComputeOrientation(cSceneBase* context, cCameraManager*, cCameraRecord& record, COORD3& look,
                                     COORD3& up, float& fieldOfView) {
    const tGrappleCameraPlayer* player = ActivePlayer(context);
    if (player == nullptr) return;
    cCameraView view = record;
    view.LookAt(player->mTargetPoint);
    look = view.mLook;
    up = view.mUp;
    fieldOfView = record.GetEffectiveFieldOfView();
    if (!HasCinematicOverride()) return;
    // The element is a sine only for a unit rotation: kept within asin's domain.
    const MATRIX44 rotation = MATRIX44::FromQuatTranslation(player->mRotation, COORD3(0.0f, 0.0f, 0.0f));
    const float r = std::clamp(std::asin(std::clamp(rotation.m[4], -1.0f, 1.0f)), -MAX_ORBIT_ROLL, MAX_ORBIT_ROLL);
    const QUAT roll = QUAT::FromAxisAngle(look, r, true);
    const QUAT turn =
        QUAT::Slerp(QUAT(), QUAT::Multiply(player->mRotation.GetConjugate(), roll), 1.0f - mCinematicOrbitInfluence);
    up = turn.RotateVector(up);
    look = turn.RotateVector(look);
    up = roll.RotateVector(up);
}

// The camera logic components: small text nodes that each do one step of placing a logic camera for a
// frame, the composite that runs a list of them in order, and the registry of the class names a text
// definition may use. What each class does per frame comes with its own family; here are the base, the
// composite, every class's settings with their defaults, and how the settings are read.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "library/systemlib/common/textnode.h"

class cBaseCam;
class cCameraRecord;
struct tCameraLogicState;

class CameraBehaviorComponent : public cTextNode {
public:
    // A cut to this camera: no smoothing. The base does nothing.
    virtual void OnSnap(CameraBehaviorComponent* parent, tCameraLogicState& state);
    // The frame's step on the working view. The base does nothing.
    virtual void Update(cCameraRecord& view, CameraBehaviorComponent* parent, tCameraLogicState& state);
};

// Runs its members in list order; a member is attached with AddChild, in update order.
class CameraBehavior : public CameraBehaviorComponent {
public:
    ~CameraBehavior() override;
    // Only components join the list: anything else is logged and deleted, as nothing else owns it.
    void AddChild(cTextNode* child) override;
    void OnSnap(CameraBehaviorComponent* parent, tCameraLogicState& state) override;
    // The depth of field is off for the frame, then every member runs.
    void Update(cCameraRecord& view, CameraBehaviorComponent* parent, tCameraLogicState& state) override;
    // Members built in place by their owner: the links are cleared so that the composite's destructor
    // leaves them to the owner.
    void DetachMembers();
    int32_t GetMemberCount() const;
};

class StaticFOV : public CameraBehaviorComponent {
public:
    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override;
    float mFieldOfView = 45.0f;  // degrees
};

class UserDrivenFOV : public CameraBehaviorComponent {
public:
    float mMinFieldOfView = 20.0f;
    float mMaxFieldOfView = 45.0f;
    float mInitialFieldOfView = 30.0f;
    float mStepPerFrame = 0.1f;
    float mDamping = 0.5f;
};

class TrackPlayer : public CameraBehaviorComponent {
public:
    static constexpr int32_t BONE_ROOT = 1;
    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override;
    int32_t mTargetBone = BONE_ROOT;
    float mVerticalOffset = 1.0f;
    float mCloseHeight = 1.6f;
    float mGroundProbeLength = 2.0f;
    float mSmoothing = 0.8f;
    bool mSmoothHorizontally = false;
    float mHeightHysteresis = 0.5f;
};

class ThumbStickControl : public CameraBehaviorComponent {
public:
    static constexpr int32_t STICK_LEFT = 0;
    static constexpr int32_t STICK_RIGHT = 1;
    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override;
    float mMinUserPitch = -90.0f;  // degrees
    float mMaxUserPitch = 90.0f;   // degrees
    float mDampening = 0.0f;
    int32_t mStickToUse = STICK_RIGHT;
    float mInputSmoothing = 0.0f;
    float mBaseTurnRate = 40.0f;  // degrees per second
    float mStartTangent = 1.0f;
    float mEndTangent = 1.0f;
};

class MakePropsTransparent : public CameraBehaviorComponent {
public:
    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override;
    float mOpacity = 0.5f;
    float mRayCastRadius = 0.01f;  // kept, changes nothing
    bool mRaysFromNeck = false;
};

// Runs another named node of the registry's tree.
class ReferenceBehavior : public CameraBehaviorComponent {
public:
    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override;
    // Looks the name up in the registry's tree; whether it was found.
    bool OnBlockEnd() override;
    uint32_t mReference = 0;  // HashName of the referenced node's name
    cTextNode* mResolved = nullptr;
};

class UpdatePoleLengthRelativeToPlayerRunDir : public CameraBehaviorComponent {
public:
    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override;
    float mPoleLengthForward = 3.0f;
    float mPoleLengthBackwards = 3.0f;
    float mDampening = 0.0f;  // kept, changes nothing
};

class CollideWithEnvironment : public CameraBehaviorComponent {
public:
    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override;
    float mRayCastRadius = 0.03f;   // kept: the environment cast has no radius
    float mNearPlaneGrowth = 0.0f;  // kept, changes nothing
};

class AnticipateEnvironmentCollisions : public CameraBehaviorComponent {
public:
    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override;
    float mRayCastRadius = 0.05f;  // kept: the environment cast has no radius
    float mPlayerSpeedSaturationPoint = 6.0f;
    float mObstacleMargin = 0.05f;
    float mWeightSmoothing = 0.15f;
    float mPullInGain = 0.7f;
};

class TurnAroundCorners : public CameraBehaviorComponent {
public:
    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override;
    // The three settings are kept and change nothing.
    float mRotationSmoothingFactor = 0.1f;
    float mRotationScaleFactor = 0.05f;
    float mRayCastRadius = 0.01f;
    float mSpeedScale = 0.3f;
};

class UseAimingReticle : public CameraBehaviorComponent {
public:
    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override;
    bool mPointActorTowardsReticle = true;  // kept, changes nothing
};

class PlaceBehindActor : public CameraBehaviorComponent {
public:
    static constexpr const char* WEAPON_OVERRIDE_CAMERA = "WeaponOverrideCam";
    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override;
    // The weapon override camera is found once its camera's definition is read.
    bool OnBlockEnd() override;
    COORD3 mIdealDistance{0.0f, 2.0f, 1.0f};  // side, height, back
    bool mMakeActorTransparent = true;        // kept: the actor's opacity is set in every case
    cBaseCam* mWeaponOverrideCamera = nullptr;
    bool mFaceLikeRootBone = false;
    bool mIgnoreWeaponOverride = false;
    bool mForcePitch = false;
    float mPitch = 0.0f;
    bool mFocusPointProjection = false;
};

class PropTarget : public CameraBehaviorComponent {
public:
    bool OnBlockEnd() override { return true; }
    COORD3 mCameraOffset{0.0f, 2.0f, 1.0f};
    COORD3 mLookOffset{0.0f, 0.0f, 0.0f};
};

class Stage : public CameraBehaviorComponent {
public:
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    COORD3 mLook{0.0f, 0.0f, 0.0f};
    COORD3 mUp{0.0f, 0.0f, 0.0f};
};

// The classes below are built in place only: no name creates them.
class FixedPosition : public CameraBehaviorComponent {
public:
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
};

class FollowMovementDirection : public CameraBehaviorComponent {
public:
    float mMinSpeed = 5.0f;
    float mMaxSpeed = 20.0f;
    float mMaxTurnFraction = 0.6f;
    float mStartTangent = 0.0f;
    float mEndTangent = 0.0f;
    float mSpeedSmoothing = 0.5f;
    float mTargetPitch = 0.2f;  // radians
    bool mSlowWhenFacingAway = true;
    bool mRestrictToAnimStates = false;
    bool mFollowWhileReversing = false;
};

class VehicleSpeedEffects : public CameraBehaviorComponent {
public:
    float mRestPoleLength = 5.0f;
    float mFullSpeedPoleLength = 1.8f;
    COORD3 mFullSpeedPivotOffset{0.0f, 0.0f, 0.0f};
    float mShakeAmplitude = 0.02f;
    float mRollGain = 1.0f;
    float mFullSpeedMaxPitch = 10.0f;  // degrees
    float mFullSpeedMinPitch = -2.0f;  // degrees
    float mEffectStartSpeed = 5.0f;    // metres per second
    float mShakeStartSpeed = 5.0f;
    float mFullEffectSpeed = 20.0f;
    float mStartTangent = 0.0f;
    float mEndTangent = 1.0f;
    float mFullSpeedExtraFieldOfView = 0.0f;
    float mEffectSmoothing = 0.8f;
    float mEffectDeadBand = 0.15f;
};

class KeepActorClearOfCamera : public CameraBehaviorComponent {
public:
    bool mHideActorInstead = false;
    float mClearance = 0.5f;
};

class SmoothPoleLength : public CameraBehaviorComponent {};

// The camera logic components' registry: the 17 class names.
cTextNodeRegistry& GetCameraComponentRegistry();

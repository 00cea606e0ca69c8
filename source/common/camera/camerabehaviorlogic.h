// The logic-composed cameras: each class builds its camera logic components in place (the members, in
// object order), attaches them to its composite in run order, binds its definition's properties
// straight to the members' fields and changes a few member defaults in its constructor. The view's
// camera logic evaluator runs the composite; only the grapple camera places a view itself.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "library/systemlib/common/stringname.h"
#include "source/common/camera/camerabehavior.h"

class cCameraDirector;
class cGrappleCameraPlayer;

// The base of the nine. Each class lets its composite's members go in its own destructor, before the
// members themselves go, so that each is destroyed once, by its owner. Its properties are bound to the
// members' fields; a bound number the file made no number keeps the field's default.
class cComposedLogicCam : public cLogicCam {
public:
    static constexpr int32_t MAX_BOUND_FLOATS = 40;
    void RegisterProperties() final;
    bool Finalise() override;
    int32_t GetBoundFloatCount() const { return mBoundCount; }

protected:
    // The class's own properties, in registration order; the base properties follow them.
    virtual void BindProperties() {}
    // The members in run order.
    void Attach(std::initializer_list<CameraBehaviorComponent*> members) {
        for (CameraBehaviorComponent* member : members) mBehavior.AddChild(member);
    }
    void Bind(const char* name, float* field);
    void Bind(const char* name, COORD3* field);
    void Bind(const char* name, bool* field);
    void Bind(const char* name, int32_t* field);
    void Bind(const char* name, cStringName* field);
    // The stick settings most stick-driven cameras share, and the tracking settings.
    void BindStick(ThumbStickControl& stick, bool withPostDampening);
    void BindTracking(TrackPlayer& tracking);
    void BindDrive(FollowMovementDirection& follow);
    void BindPlacement(PlaceBehindActor& placement);
    // Every bound number that is no number back to its default, logged once for the camera.
    void KeepBoundFloatsFinite();

private:
    struct tBoundFloat {
        float* mField;
        float mDefault;
    };
    tBoundFloat mBound[MAX_BOUND_FLOATS] = {};
    int32_t mBoundCount = 0;
};

class cThirdPersonCam : public cComposedLogicCam {
public:
    GM_CAMERA_CLASS(cThirdPersonCam)
    cThirdPersonCam();
    ~cThirdPersonCam() override { mBehavior.DetachMembers(); }
    void BindProperties() override;

    ThumbStickControl mStick;
    UpdatePoleLengthRelativeToPlayerRunDir mRunDirPole;
    TrackPlayer mTracking;
    TurnAroundCorners mCorners;
    CollideWithEnvironment mCollision;
    AnticipateEnvironmentCollisions mAnticipation;
    MakePropsTransparent mTransparency;
    StaticFOV mFieldOfView;
    KeepActorClearOfCamera mClearance;
    FollowMovementDirection mFollow;
    SmoothPoleLength mSmoothPole;
};

// The corner-turning and anticipation members are held but never attached: they never run.
class cVehicleBehaviorCam : public cComposedLogicCam {
public:
    GM_CAMERA_CLASS(cVehicleBehaviorCam)
    cVehicleBehaviorCam();
    ~cVehicleBehaviorCam() override { mBehavior.DetachMembers(); }
    void BindProperties() override;

    ThumbStickControl mStick;
    TrackPlayer mTracking;
    TurnAroundCorners mCorners;
    CollideWithEnvironment mCollision;
    AnticipateEnvironmentCollisions mAnticipation;
    MakePropsTransparent mTransparency;
    StaticFOV mFieldOfView;
    VehicleSpeedEffects mSpeedEffects;
    FollowMovementDirection mFollow;
    KeepActorClearOfCamera mClearance;
    SmoothPoleLength mSmoothPole;
};

class cRangeModeCam : public cComposedLogicCam {
public:
    GM_CAMERA_CLASS(cRangeModeCam)
    cRangeModeCam();
    ~cRangeModeCam() override { mBehavior.DetachMembers(); }
    void BindProperties() override;

    ThumbStickControl mStick;
    PlaceBehindActor mPlacement;
    UseAimingReticle mReticle;
    CollideWithEnvironment mCollision;
    AnticipateEnvironmentCollisions mAnticipation;
    StaticFOV mFieldOfView;
    MakePropsTransparent mTransparency;
    SmoothPoleLength mSmoothPole;
};

class cSniperModeCam : public cComposedLogicCam {
public:
    GM_CAMERA_CLASS(cSniperModeCam)
    cSniperModeCam();
    ~cSniperModeCam() override { mBehavior.DetachMembers(); }
    void BindProperties() override;

    ThumbStickControl mStick;
    PlaceBehindActor mPlacement;
    UseAimingReticle mReticle;
    CollideWithEnvironment mCollision;
    AnticipateEnvironmentCollisions mAnticipation;
    UserDrivenFOV mZoom;
    KeepActorClearOfCamera mClearance;
};

class cRootRelativePoleCam : public cComposedLogicCam {
public:
    GM_CAMERA_CLASS(cRootRelativePoleCam)
    static constexpr float FORCED_PITCH = -0.0471239f;  // radians
    cRootRelativePoleCam();
    ~cRootRelativePoleCam() override { mBehavior.DetachMembers(); }
    void BindProperties() override;

    PlaceBehindActor mPlacement;
    StaticFOV mFieldOfView;
};

class cPokerCam : public cComposedLogicCam {
public:
    GM_CAMERA_CLASS(cPokerCam)
    cPokerCam();
    ~cPokerCam() override { mBehavior.DetachMembers(); }
    void BindProperties() override;
    // Only the target bone goes to the tracking: a bone id outside the table gives the root.
    bool Finalise() override;

    TrackPlayer mTracking;
    StaticFOV mFieldOfView;
    FixedPosition mPosition;
    int32_t mTargetBone = TrackPlayer::BONE_ROOT;
};

class cWatchCam : public cComposedLogicCam {
public:
    GM_CAMERA_CLASS(cWatchCam)
    cWatchCam();
    ~cWatchCam() override { mBehavior.DetachMembers(); }
    void BindProperties() override;

    PropTarget mPropTarget;
    StaticFOV mFieldOfView;
    KeepActorClearOfCamera mClearance;
};

class cStationaryCam : public cComposedLogicCam {
public:
    GM_CAMERA_CLASS(cStationaryCam)
    cStationaryCam();
    ~cStationaryCam() override { mBehavior.DetachMembers(); }

    StationaryCamComponent mStationary;
    MakePropsTransparent mTransparency;
};

// The grapple shot: its own placement operations read the camera director's grapple camera player,
// and write nothing while that player is not active.
class cGrappleCam : public cComposedLogicCam {
public:
    GM_CAMERA_CLASS(cGrappleCam)
    static constexpr float MAX_ORBIT_ROLL = 1.0471976f;  // radians
    static constexpr float ORBIT_NEAR = 0.2f;
    static constexpr int32_t NO_BONE = -1;
    cGrappleCam();
    ~cGrappleCam() override { mBehavior.DetachMembers(); }
    int32_t GetCameraTypeId() const override { return TYPE_ID_GRAPPLE; }
    cBaseCam* AsGrappleCam() override { return this; }
    void BindProperties() override;
    // The bone names become bone ids (an unknown name none) and the component is pointed at the camera.
    bool Finalise() override;
    void ComputePosition(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, COORD3& eye) override;
    void ComputeOrientation(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, COORD3& look,
                            COORD3& up, float& fieldOfView) override;
    // The director's player while it is active; null otherwise.
    static const cGrappleCameraPlayer* ActivePlayer(cSceneBase* context);
    bool HasCinematicOverride() const { return mCinematicCameraOverride.GetText()[0] != '\0'; }

    GrappleCamComponent mGrapple;
    MakePropsTransparent mTransparency;
    cStringName mVardoTargetBone;
    cStringName mZombieTargetBone;
    COORD3 mTargetPointOffset{0.0f, -0.05f, 0.0f};
    int32_t mVardoTargetBoneId = NO_BONE;
    int32_t mZombieTargetBoneId = NO_BONE;
    float mInitialOrientationInfluence = 0.0f;
    float mVardoBoneInfluence = 1.0f;
    float mZombieBoneInfluence = 1.0f;
    float mPoleLength = 3.0f;
    float mFOV = 43.0f;
    float mTransitionTime = 0.15f;
    float mSpringConstants[2] = {0.02f, 0.7f};
    float mMinPitch = -0.1f;
    float mMaxPitch = -0.1f;
    bool mUnregisteredFlag = false;
    float mMinYaw = -3.1415927f;
    float mMaxYaw = 3.1415927f;
    float mMinDistance = 0.0f;
    float mMaxDistance = 100.0f;
    cStringName mCinematicCameraOverride;
    float mCinematicCameraInfluence = 0.0f;
    float mCinematicOrbitInfluence = 1.0f;
    float mPriority = 0.0f;
    int32_t mGrappleType = 0;
};

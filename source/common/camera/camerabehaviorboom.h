// The boom cameras that follow the local player: the camera sits on a boom pivoting about a point near
// the player, the boom's heading and pitch are the camera manager's (the stick turns them), and the camera
// looks from the boom's end at a target beside the pivot. When the boom meets the world the camera fades a
// small prop in the way, swings the boom around the obstacle, pulls in, or pushes off a side wall, then
// damps the boom towards the corrected one.
#pragma once

#include <cstdint>

#include "library/systemlib/common/viewvolume.h"
#include "source/common/camera/camerabehavior.h"

class cPhysicsObject;
class cPropDefManager;
struct cRayCastHit;

// Raised when the game state manager resets the gameplay view: the next boom damping takes the desired
// boom at once, and clears it.
extern bool gCameraBoomSnapRequest;

// A hit of the boom's casts.
struct tCameraHit {
    COORD3 mPoint{0.0f, 0.0f, 0.0f};
    COORD3 mNormal{0.0f, 0.0f, 0.0f};
    cPhysicsObject* mBody = nullptr;
};

// The world ray the boom casts: the world's (none while no level is loaded) unless a test installs its
// own. The hit's fraction runs along from-to.
using tCameraWorldCast = bool (*)(cSceneBase* context, const COORD3& from, const COORD3& to, cRayCastHit* hit);
extern tCameraWorldCast gCameraWorldCast;
bool CameraWorldRayCast(cSceneBase* context, const COORD3& from, const COORD3& to, cRayCastHit* hit);
// The table the boom resolves a hit body's id in to its prop definition: the loaded level's unless a
// test installs its own.
using tCameraPropDefinitions = const cPropDefManager* (*)(cSceneBase* context);
extern tCameraPropDefinitions gCameraPropDefinitions;
const cPropDefManager* LevelPropDefinitions(cSceneBase* context);

// The boom collision's steps, shared by the boom cameras (and the weapon view once it comes).
namespace boomcollision {
// Feet to metres, for the fixed tunables given in feet.
inline constexpr float FEET = 0.3048037f;
inline constexpr float CLEARANCE = 1.55f * FEET;
inline constexpr float MIN_BOOM_LENGTH = 1.65f * FEET;
inline constexpr int32_t HEADING_HALVINGS = 8;
inline constexpr float HEADING_FIRST_STEP = 0.08726646f;  // 5 degrees
inline constexpr int32_t PITCH_HALVINGS = 6;
inline constexpr float PITCH_FIRST_STEP = 0.05235988f;  // 3 degrees
inline constexpr float SIDE_INSET = 2.0f;
inline constexpr float SIDE_HALF_WIDTH = 0.5f * FEET;
inline constexpr float FADE_TARGET = 0.3f;
inline constexpr float LOW_CAMERA_LIMIT = 0.18288f;
inline constexpr float ROLLABLE_FADE_DISTANCE = 3.0f;
inline constexpr float ROLLABLE_OPACITY = 0.3f;

// The cast along a boom: a hit on an inactive dynamic prop that has a game object does not count.
bool CameraRayCast(cSceneBase* context, const COORD3& from, const COORD3& to, tCameraHit& hit);
// A static prop whose definition carries flag 0x20 fades towards 0.3 in place of moving the camera.
bool FadeBlockingProp(cSceneBase* context, const tCameraHit& hit);
// The smallest turn of one boom angle that clears the boom, by halving; the start angle when none does.
float FindClearBoomAngle(cSceneBase* context, int32_t count, float step, cOrbit& boom, float& angle);
bool SwingBoomHeading(cSceneBase* context, cCameraRecord& record, cCameraManager* manager, cOrbit& boom);
bool SwingBoomPitch(cSceneBase* context, cCameraRecord& record, cCameraManager* manager, cOrbit& boom);
// With the boom clear: a wall beside the camera pushes it away by the wall's distance from the inset.
void ProbeBoomSides(cSceneBase* context, cCameraRecord& record, cOrbit& boom);
// The record's boom towards its desired boom by the camera's boom dampings.
void DampBoom(cSceneBase* context, const cBaseCam& camera, cCameraRecord& record);
}  // namespace boomcollision

// The over-shoulder camera: the standard follow camera on foot. The vehicle, rollable and anim-view
// cameras share its fields and most of its evaluation.
class cOverShoulderCam : public cBaseCam {
public:
    GM_CAMERA_CLASS(cOverShoulderCam)
    // The elkhorn swing waits this long after the stick rests, and leaves smaller differences alone.
    static constexpr float ELKHORN_IDLE_SECONDS = 1.0f;
    static constexpr float ELKHORN_STICK = 0.5f;
    static constexpr float ELKHORN_MIN_DIFFERENCE = 0.5f;
    static constexpr float ELKHORN_SWING = 0.1f;

    void RegisterProperties() override;
    bool Finalise() override;
    void ComputePosition(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, COORD3& eye) override;
    bool AdjustPosition(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, COORD3& eye) override;
    void ComputeOrientation(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, COORD3& look,
                            COORD3& up, float& fieldOfView) override;
    void DampPosition(cCameraRecord& record, COORD3& eye) override { DampCameraPosition(record, eye, mPosDamp); }
    void DampOrientation(cCameraRecord& record, COORD3& look, COORD3& up, float&) override {
        DampCameraOrientation(record, look, up, mTargetDamp);
    }
    virtual void UpdatePoleLength(cSceneBase* context, cCameraManager* manager);
    virtual void UpdateDefaultHeading(cSceneBase* context, cCameraManager* manager, cCameraRecord& record);

    float mPoleLength = 15.24f;
    float mPoleLengthTowardsCam = 18.288f;
    float mPosDamp = 1.0f;
    COORD3 mTargetOffset{0.0f, 0.0f, 0.0f};
    float mPitch = 0.0f;    // degrees
    float mHeading = 0.0f;  // degrees
    float mRoll = 0.0f;     // degrees, read and not used
    float mTargetDamp = 1.0f;
    float mFOV = 45.0f;
    float mMinUserPitch = -15.0f;  // degrees
    float mMaxUserPitch = 30.0f;   // degrees
    // How long the stick has rested, during the elkhorn minigame.
    float mStickIdleTime = 0.0f;

protected:
    // The over-shoulder boom; the rollable camera runs it after its own step.
    void ComputeBoomPosition(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, COORD3& eye);
    // The boom registration list every boom camera shares.
    void RegisterBoomProperties();
};

// Follows a ridden vehicle: the heading swings behind it and the boom lengthens with its speed.
class cVehicleCam : public cOverShoulderCam {
public:
    GM_CAMERA_CLASS(cVehicleCam)
    // The lawnmower's auto pitch climbs by a twelfth of the pitch limit a frame.
    static constexpr float AUTO_PITCH_STEPS = 12.0f;

    void RegisterProperties() override;
    bool Finalise() override;
    void ComputePosition(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, COORD3& eye) override;
    // The speed fraction's boom length and heading follow rate.
    float BoomLengthAt(float fraction) const;
    float RotationDampingAt(float fraction) const;
    // The engine value over "MaxSpeedForCalcs", within 0 to 1; a divisor of zero or less gives 0.
    float SpeedFraction(float engineValue) const;
    // The lawnmower's pitch step, latched from the first camera that runs it; cleared by tests.
    static void ResetAutoPitchStep() { sAutoPitchStep = -1.0f; }

    float mMaxSpeedForCalcs = 1.0f;
    float mRotationDampingAtStop = 1.0f;
    float mRotationDampingAtSpeed = 0.3f;
    float mPoleLengthAtSpeed = 6.0f;

private:
    static inline float sAutoPitchStep = -1.0f;
};

// The over-shoulder camera with the hamstro ball's behaviour while that minigame runs.
class cRollableCam : public cOverShoulderCam {
public:
    GM_CAMERA_CLASS(cRollableCam)
    static constexpr float HEADING_FOLLOW = 0.1f;
    static constexpr float FIELD_OF_VIEW_EASE = 0.02f;

    void RegisterProperties() override { RegisterBoomProperties(); }
    void ComputePosition(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, COORD3& eye) override;
    bool AdjustPosition(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, COORD3& eye) override;
    void DampOrientation(cCameraRecord& record, COORD3& look, COORD3& up, float& fieldOfView) override;
};

// A viewer camera that flies along its own boom direction, the manager's anim-view distance a frame.
class cAnimViewCam : public cOverShoulderCam {
public:
    GM_CAMERA_CLASS(cAnimViewCam)
    void RegisterProperties() override { RegisterBoomProperties(); }
    void ComputePosition(cSceneBase* context, cCameraManager* manager, cCameraRecord& record, COORD3& eye) override;
    void DampPosition(cCameraRecord&, COORD3&) override {}
    void DampOrientation(cCameraRecord&, COORD3&, COORD3&, float&) override {}
};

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
class cGameActor;
struct tCameraLogicState;

// How the components read the controller: an analog command with whether a keyboard or mouse gave it,
// and a digital command, on a controller slot. The controller's unless a test installs its own.
using tCameraLogicAnalog = float (*)(int32_t action, int32_t slot, bool* fromKeyboardOrMouse);
using tCameraLogicDigital = bool (*)(int32_t action, int32_t slot);
extern tCameraLogicAnalog gCameraLogicAnalog;
extern tCameraLogicDigital gCameraLogicDigital;

// What the stick control last aimed at, for the player's turning on foot: the desired heading and the
// damping it chased it with. Published is set each frame the stick control runs and cleared as a frame
// or a camera change starts without it, so that the player turns by them only while they are current.
struct tCameraTurnValues {
    float mDesiredHeading = 0.0f;
    float mDamping = 0.0f;
    bool mPublished = false;
};
extern tCameraTurnValues gCameraTurnValues;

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
    void Update(cCameraRecord& view, CameraBehaviorComponent* parent, tCameraLogicState& state) override;
    float mFieldOfView = 45.0f;  // degrees
};

class UserDrivenFOV : public CameraBehaviorComponent {
public:
    void OnSnap(CameraBehaviorComponent* parent, tCameraLogicState& state) override;
    void Update(cCameraRecord& view, CameraBehaviorComponent* parent, tCameraLogicState& state) override;
    float mMinFieldOfView = 20.0f;
    float mMaxFieldOfView = 45.0f;
    float mInitialFieldOfView = 30.0f;
    float mStepPerFrame = 0.1f;
    float mDamping = 0.5f;
};

class TrackPlayer : public CameraBehaviorComponent {
public:
    static constexpr int32_t BONE_ROOT = 1;
    // The main controller's state in which the actor is out of the camera's hands.
    static constexpr int32_t STATE_NO_TRACKING = 658;
    static constexpr float RAISE = 0.2f;
    static constexpr float BACK_OFF = 0.5f;
    static constexpr float GROUNDED_BAND = 0.05f;
    static constexpr float HOLD_SECONDS = 0.2f;
    static constexpr float LOW_CAMERA_HEIGHT = 0.5f;
    static constexpr float SIDE_REACH = 0.7f;
    static constexpr float SIDE_SMOOTHING = 0.1f;
    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override;
    void OnSnap(CameraBehaviorComponent* parent, tCameraLogicState& state) override;
    void Update(cCameraRecord& view, CameraBehaviorComponent* parent, tCameraLogicState& state) override;
    // The pivot's height above the ground for the previous pole length.
    float Height(float previousPoleLength) const;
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
    static constexpr float LOW_CAMERA_MIN_PITCH = 0.0523599f;  // 3 degrees
    static constexpr float MOUSE_SCALE = 0.05f;
    static constexpr float MOUSE_SMOOTHING = 0.1f;
    static constexpr float MOUSE_DAMPING = 0.1f;
    static constexpr float DEFAULT_MOUSE_RATE = 650.0f;
    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override;
    void OnSnap(CameraBehaviorComponent* parent, tCameraLogicState& state) override;
    void Update(cCameraRecord& view, CameraBehaviorComponent* parent, tCameraLogicState& state) override;
    // Degrees per second from the options: the pad's and the mouse's.
    float PadRate() const;
    static float MouseRate();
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
    static constexpr int32_t MAX_HITS = 10;
    // A held prop fades only while the camera is this close, and then by how close.
    static constexpr float HELD_FADE_POLE_LENGTH = 2.4f;
    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override;
    void Update(cCameraRecord& view, CameraBehaviorComponent* parent, tCameraLogicState& state) override;
    static float HeldPropOpacity(float poleLength);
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
    // Both pass on to the resolved node, and do nothing while it is unresolved.
    void OnSnap(CameraBehaviorComponent* parent, tCameraLogicState& state) override;
    void Update(cCameraRecord& view, CameraBehaviorComponent* parent, tCameraLogicState& state) override;
    uint32_t mReference = 0;  // HashName of the referenced node's name
    cTextNode* mResolved = nullptr;
};

class UpdatePoleLengthRelativeToPlayerRunDir : public CameraBehaviorComponent {
public:
    static constexpr float DEAD_ZONE = 0.5f;
    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override;
    void Update(cCameraRecord& view, CameraBehaviorComponent* parent, tCameraLogicState& state) override;
    // The weight of the backwards pole length for the angle from the actor's heading to the camera and
    // the movement stick's deflection.
    static float RunDirectionWeight(float angle, float stick);
    float mPoleLengthForward = 3.0f;
    float mPoleLengthBackwards = 3.0f;
    float mDampening = 0.0f;  // kept, changes nothing
};

class CollideWithEnvironment : public CameraBehaviorComponent {
public:
    static constexpr float MIN_RAY_LIMIT = 0.01f;
    static constexpr float SPHERE_MARGIN = 0.7f;
    static constexpr float SPHERE_START = 1.0f;
    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override;
    void Update(cCameraRecord& view, CameraBehaviorComponent* parent, tCameraLogicState& state) override;
    float mRayCastRadius = 0.03f;   // kept: the environment cast has no radius
    float mNearPlaneGrowth = 0.0f;  // kept, changes nothing
};

class AnticipateEnvironmentCollisions : public CameraBehaviorComponent {
public:
    static constexpr int32_t PITCH_RAYS = 4;
    static constexpr int32_t HEADING_RAYS = 6;
    static constexpr int32_t PROBE_RAYS = PITCH_RAYS * HEADING_RAYS;
    static constexpr float HEADING_SPAN = 0.785398f;
    static constexpr float PITCH_SPAN = 0.349066f;
    static constexpr float CEILING_NORMAL_Y = -0.99f;
    static constexpr float HIT_SMOOTHING = 0.1f;
    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override;
    void Update(cCameraRecord& view, CameraBehaviorComponent* parent, tCameraLogicState& state) override;
    // Offset i of the probe fan (pitch 0..3, heading 0..5), radians.
    static float ProbeOffset(int32_t i, float span) { return (0.25f * static_cast<float>(i) - 0.5f) * span; }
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

    static constexpr float TURN_RATE = 3.1384513f;  // radians per second
    static constexpr float HEADING_STEP = 0.0872665f;
    static constexpr float PITCH_STEP = 0.139626f;
    static constexpr int32_t SEARCH_STEPS = 8;
    static constexpr float FAR_LOOKAHEAD = 1.4f;
    static constexpr float NEAR_LOOKAHEAD = 0.1f;
    static constexpr float LOOKAHEAD_SMOOTHING = 0.2f;
    static constexpr float BEYOND_CAMERA = 0.2f;
    // The most rays one frame casts.
    static constexpr int32_t MAX_RAYS = 35;
    void Update(cCameraRecord& view, CameraBehaviorComponent* parent, tCameraLogicState& state) override;
};

// The point under the aiming reticle, each frame, for the weapons and the tracked actor's status.
class UseAimingReticle : public CameraBehaviorComponent {
public:
    static constexpr float MAX_AIM_DISTANCE = 100.0f;
    static constexpr float MIN_AIM_DISTANCE = 1.0f;
    // The main controller's state in which the aim reaches only a little way and meets nothing.
    static constexpr int32_t STATE_SHORT_AIM = 722;
    static constexpr int32_t SHORT_AIM_TIMED_ENTRY = 4;
    static constexpr float SHORT_AIM_TIMED_DISTANCE = 5.0f;
    static constexpr float SHORT_AIM_DISTANCE = 50.0f;
    static constexpr float NEAR_DISTANCE = 0.2f;
    static constexpr float SWEEP_RADIUS = 0.01f;
    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override;
    void Update(cCameraRecord& view, CameraBehaviorComponent* parent, tCameraLogicState& state) override;
    // How far the aim reaches for the tracked actor (none: the full distance); skip is set when the
    // aim meets nothing on its way.
    static float AimDistance(const cGameActor* actor, bool* skipSweep);
    // Where the line from the far point through the camera meets the plane through the point with the
    // normal; false, out untouched, when it does not.
    static bool MeetPlane(const COORD3& far, const COORD3& camera, const COORD3& normal, const COORD3& point,
                          COORD3& out);
    bool mPointActorTowardsReticle = true;  // kept, changes nothing
};

// The pivot over the actor's shoulder for the aiming cameras, pulled in as a wall closes in at the side.
class PlaceBehindActor : public CameraBehaviorComponent {
public:
    static constexpr const char* WEAPON_OVERRIDE_CAMERA = "WeaponOverrideCam";
    static constexpr float SIDE_SMOOTHING = 0.1f;
    static constexpr float CLOSEST_BACK = 0.5f;
    static constexpr float OPACITY_DROP = 0.6f;
    static constexpr float OPAQUE_ABOVE = 0.75f;
    void SetValueForKey(const cTextKey& key, const cTextSpan& value) override;
    // The weapon override camera is found once its camera's definition is read.
    bool OnBlockEnd() override;
    void Update(cCameraRecord& view, CameraBehaviorComponent* parent, tCameraLogicState& state) override;
    // The actor's camera opacity for a side clearance.
    static float OpacityFor(float sideClearance);
    // The throw table entry the placement took last, -1 for its own.
    int32_t GetEntryIndex() const { return mEntryIndex; }
    COORD3 mIdealDistance{0.0f, 2.0f, 1.0f};  // side, height, back
    bool mMakeActorTransparent = true;        // kept: the actor's opacity is set in every case
    cBaseCam* mWeaponOverrideCamera = nullptr;
    bool mFaceLikeRootBone = false;
    bool mIgnoreWeaponOverride = false;
    bool mForcePitch = false;
    float mPitch = 0.0f;
    bool mFocusPointProjection = false;

private:
    // A change of the entry used is logged once.
    void NoteEntry(int32_t index);
    int32_t mEntryIndex = -1;
};

// The view placed in the frame of the object the watch camera watches; the object is taken on a cut.
class PropTarget : public CameraBehaviorComponent {
public:
    bool OnBlockEnd() override { return true; }
    void OnSnap(CameraBehaviorComponent* parent, tCameraLogicState& state) override;
    void Update(cCameraRecord& view, CameraBehaviorComponent* parent, tCameraLogicState& state) override;
    COORD3 mCameraOffset{0.0f, 2.0f, 1.0f};
    COORD3 mLookOffset{0.0f, 0.0f, 0.0f};
};

// A scripted shot: the view as the camera director writes it.
class Stage : public CameraBehaviorComponent {
public:
    static constexpr float PIVOT_HEIGHT = 1.2f;
    static constexpr float VALID_DISTANCE_SQUARED = 400.0f;
    void Update(cCameraRecord& view, CameraBehaviorComponent* parent, tCameraLogicState& state) override;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    COORD3 mLook{0.0f, 0.0f, 0.0f};
    COORD3 mUp{0.0f, 0.0f, 0.0f};
};

// The classes below are built in place only: no name creates them.
class FixedPosition : public CameraBehaviorComponent {
public:
    void Update(cCameraRecord& view, CameraBehaviorComponent* parent, tCameraLogicState& state) override;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
};

// Swings the camera behind the way the actor, or the vehicle it rides, moves.
class FollowMovementDirection : public CameraBehaviorComponent {
public:
    // The controller state of ordinary play, the only one the component runs in.
    static constexpr uint32_t CONTROLLER_STATE_PLAY = 1;
    static constexpr float STEER_HOLD_SECONDS = 0.75f;
    static constexpr float STEEP_MOVEMENT = 0.5f;
    static constexpr float KMH_PER_METRE_PER_SECOND = 3.6f;
    // The vehicle flag that stops the follow.
    static constexpr uint8_t VEHICLE_STOP_FLAG = 0x2;
    void Update(cCameraRecord& view, CameraBehaviorComponent* parent, tCameraLogicState& state) override;
    // The turn rate for a smoothed speed: 0 at or below the minimum, rising to the most at the maximum.
    float Rate(float speed) const;
    // The frame's follow of a movement direction at a speed (metres a second), once both are known.
    void Follow(const cCameraRecord& view, tCameraLogicState& state, const COORD3& dir, float speed) const;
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

// Distance, pitch limits, field of view, shake and roll that grow with the speed of the ridden vehicle.
class VehicleSpeedEffects : public CameraBehaviorComponent {
public:
    static constexpr float PITCH_PULL = 0.2f;
    static constexpr float SHAKE_OFFSET_SCALE = 0.1f;
    static constexpr int32_t SHAKE_RANDOM_STREAM = 3;
    static constexpr float STEEP_VEHICLE = 0.5f;
    void Update(cCameraRecord& view, CameraBehaviorComponent* parent, tCameraLogicState& state) override;
    // The curve from a start speed to the full-effect speed: 0 at or below the start.
    float Curve(float speed, float start) const;
    // The smoothed strength after one frame at the curve value, with the dead band once it is half on.
    float SmoothEffect(float effect, float target) const;
    // The frame's effects for the vehicle's forward vector, speed (metres a second) and lean.
    void Apply(cCameraRecord& view, tCameraLogicState& state, const COORD3& fwd, float speed, float lean) const;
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
    void Update(cCameraRecord& view, CameraBehaviorComponent* parent, tCameraLogicState& state) override;
    bool mHideActorInstead = false;
    float mClearance = 0.5f;
};

class SmoothPoleLength : public CameraBehaviorComponent {
public:
    static constexpr float MIN_RATE = 0.1f;
    static constexpr float EXTRA_RATE = 0.4f;
    static constexpr float APPROACH_SCALE = 1.0f;
    void OnSnap(CameraBehaviorComponent* parent, tCameraLogicState& state) override;
    void Update(cCameraRecord& view, CameraBehaviorComponent* parent, tCameraLogicState& state) override;
};

// The stationary camera's component: the view at the gameplay view's camera manager's fixed eye,
// looking at its fixed target.
class StationaryCamComponent : public CameraBehaviorComponent {
public:
    void Update(cCameraRecord& view, CameraBehaviorComponent* parent, tCameraLogicState& state) override;
};

// The grapple camera's component: the view its camera computes from the camera director's grapple
// camera player, while that player is active.
class GrappleCamComponent : public CameraBehaviorComponent {
public:
    void Update(cCameraRecord& view, CameraBehaviorComponent* parent, tCameraLogicState& state) override;
    cBaseCam* mCamera = nullptr;
};

// What the components read of the tracked actor: the world position of a bone id (the actor's position
// when its skeleton has no such bone or no pose is built yet) and whether its main controller is in a
// state (current, or requested too).
COORD3 GetTrackedBonePosition(const cGameActor& actor, int32_t boneId);
bool IsMainControllerInState(const cGameActor& actor, int32_t state, bool orRequested);

// The camera logic components' registry: the 17 class names.
cTextNodeRegistry& GetCameraComponentRegistry();

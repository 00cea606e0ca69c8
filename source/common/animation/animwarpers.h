// Warpers: the state-graph objects that bend what a state plays. Time warpers change how far a
// workspace's animation advances, position warpers move or turn the actor, pose warpers change bone
// rotations of a pose. Warpers are shared by every actor that plays their state and keep no per-actor
// state. The controller calls them through the passes below, at fixed points of its update and of pose
// building:
//   after both workspaces advanced      RunTimeWarpers (each workspace that plays a state)
//   before the pose is built            RefreshPoseWarperList (each workspace)
//   after the root motion and the hook  RunPositionWarpers (each workspace; the main controller only)
//   pose building                       cAnimStateWorkspace::RunPoseWarpersPreBlend on each sampled
//                                       workspace, RunPoseWarpersPostBlend on LastBlendedWorkspace
//   the actor's late update             RunLateWarpers (each workspace; the main controller only)
#pragma once

#include <cstdint>
#include <string>

#include "library/systemlib/common/math.h"
#include "source/common/animation/stategraphobjects.h"
#include "source/common/assets/gameactors/actorstatusinfo/warperrecords.h"

class cAnimState;
struct tAnimLayerRequest;

// The warpers of a state: GetCategory tells the three kinds apart.
class cTimeWarper : public cAnimWarper {
public:
    int32_t GetCategory() const override { return CATEGORY_TIMEWARPER; }
    // The warper's work of the frame.
    virtual void Apply(cAnimStateWorkspace* workspace, cGameActor* actor) { (void)workspace, (void)actor; }
};

class cPositionWarper : public cAnimWarper {
public:
    int32_t GetCategory() const override { return CATEGORY_POSITIONWARPER; }
    virtual void Apply(cAnimStateWorkspace* workspace, cGameActor* actor) { (void)workspace, (void)actor; }
};

class cPoseWarper : public cAnimWarper {
public:
    int32_t GetCategory() const override { return CATEGORY_POSEWARPER; }
    // Pose warpers have no late step.
    void LateUpdate(cAnimStateWorkspace*, cGameActor*) final {}
    // Changes the workspace's own pose before the controller mixes its two workspaces.
    virtual void ApplyToWorkspacePose(cAnimStateWorkspace* workspace, const MATRIX44& root, cGameActor* actor) {
        (void)workspace, (void)root, (void)actor;
    }
    // Changes the controller's mixed pose.
    virtual void ApplyToBlendedPose(cAnimStateWorkspace* workspace, const MATRIX44& root, cGameActor* actor) {
        (void)workspace, (void)root, (void)actor;
    }
    // The groups of a pass: early first, then those of no group, then late or aim, then last. A warper
    // in two groups runs in both.
    virtual bool IsLateWarper() const { return false; }
    virtual bool IsEarlyWarper() const { return false; }
    virtual bool IsLastWarper() const { return false; }
    virtual bool IsAimWarper() const { return false; }
};

// The two warpers with a property of their own.
// Keeps the actor's animation in step with its animation partner's: the partner's time, or with
// "WarpByFrame" the partner's frame.
class cAnimationPartnerTimeWarper : public cTimeWarper {
public:
    void RegisterProperties() override;
    void Apply(cAnimStateWorkspace* workspace, cGameActor* actor) override;
    bool mWarpByFrame = false;
};

// Plays the step at the speed of the rollable the actor rides.
class cRollableTimeWarper : public cTimeWarper {
public:
    void RegisterProperties() override;
    // A "BaseSpeed" that is not above 0 would divide by nothing or turn the animation back: it is
    // refused, logged, and 1.0 kept.
    bool Finish() override;
    void Apply(cAnimStateWorkspace* workspace, cGameActor* actor) override;
    float mBaseSpeed = 1.0f;
};

// ---- Time warpers (timewarpers.cpp) ----
// Each scales the step the workspace's time took this frame (p = p0 + d x k) by a value the actor's
// status keeps, or holds or ends it.
class cHoldFrameTimeWarper : public cTimeWarper {
public:
    void Apply(cAnimStateWorkspace* workspace, cGameActor* actor) override;
};
class cRunAccelTimeWarper : public cTimeWarper {
public:
    void Apply(cAnimStateWorkspace* workspace, cGameActor* actor) override;
};
class cAnimationTimeWarper : public cTimeWarper {
public:
    void Apply(cAnimStateWorkspace* workspace, cGameActor* actor) override;
};
class cBossRunSpeedTimeWarper : public cTimeWarper {
public:
    void Apply(cAnimStateWorkspace* workspace, cGameActor* actor) override;
};
class cThrowIdleTimeWarper : public cTimeWarper {
public:
    void Apply(cAnimStateWorkspace* workspace, cGameActor* actor) override;
};
// Actors that play the same state drift apart: each draws its own factor when the state begins.
class cDesyncTimeWarper : public cTimeWarper {
public:
    static constexpr float MIN_FACTOR = 0.8f;
    static constexpr float FACTOR_RANGE = 0.4f;
    void OnGainFocus(cAnimStateWorkspace* workspace, cGameActor* actor) override;
    void Apply(cAnimStateWorkspace* workspace, cGameActor* actor) override;
};
class cWheelBarrowPushingTimeWarper : public cTimeWarper {
public:
    void Apply(cAnimStateWorkspace* workspace, cGameActor* actor) override;
};

// The rollable time warper's factor: 1 without a rollable; while airborne the status's factor when the
// rollable is free (state 450), else 1; on the ground its horizontal speed over the smaller of the base
// speed and 0.1. The free and ground cases are raised to 0.01; every case is held to 1.5.
float RollableTimeScale(bool hasRollable, bool airborne, int32_t rollableState, float speedFactor,
                        float horizontalSpeed, float baseSpeed);
// The wheelbarrow's new time from the previous time p0 and the step d: slowed by the zombies it
// carries when it can carry more than one, and 1 once the push nears the end of an animation that
// does not loop.
float WheelBarrowPushTime(float p0, float d, int32_t attachable, int32_t attached, bool looping);
// The throw-idle factor of a stackable prop: the charge time held to 7 s, as a part of 7 s, of the
// theme bonus plus 0.65, plus 1.
float StackableThrowIdleScale(float chargeTime, float themeBonus);
// ---- End of the time warpers ----

// ---- Position and turn warpers (positionwarpers.cpp) ----
// Each moves or turns the actor over a window of its animation; what it keeps of an actor is the
// status's (tWarperRecords). They run on the main controller only.
class cPosWarper : public cPositionWarper {
public:
    static constexpr uint32_t WINDOW_START_EVENT = 0xb84358afu;
    static constexpr uint32_t WINDOW_END_EVENT = 0x9a24a9c0u;
    void OnGainFocus(cAnimStateWorkspace* workspace, cGameActor* actor) override;
    void Apply(cAnimStateWorkspace* workspace, cGameActor* actor) override;
    void OnLoseFocus(cAnimStateWorkspace* workspace, cGameActor* actor) override;
};
class cSimplePosWarper : public cPositionWarper {
public:
    void OnGainFocus(cAnimStateWorkspace* workspace, cGameActor* actor) override;
    void Apply(cAnimStateWorkspace* workspace, cGameActor* actor) override;
    void OnLoseFocus(cAnimStateWorkspace* workspace, cGameActor* actor) override;
};
class cPikePosWarper : public cPositionWarper {
public:
    static constexpr int32_t PIKE_SHUFFLE_STATE = 465;  // PikeShuffleLoop
    void OnGainFocus(cAnimStateWorkspace* workspace, cGameActor* actor) override;
    void Apply(cAnimStateWorkspace* workspace, cGameActor* actor) override;
};
class cLoopTransYWarper : public cPositionWarper {
public:
    void OnGainFocus(cAnimStateWorkspace* workspace, cGameActor* actor) override;
    void Apply(cAnimStateWorkspace* workspace, cGameActor* actor) override;
    void OnLoseFocus(cAnimStateWorkspace* workspace, cGameActor* actor) override;
};
// Turns the actor to the status's desired heading on top of the animation's own turn, over the turn
// window (or up to the turn's end), keeping the window's pivot bone where it was.
class cTurnWarper : public cPositionWarper {
public:
    static constexpr uint32_t TURN_END_EVENT = 0x6e498c91u;
    static constexpr uint32_t TURN_WINDOW_EVENT = 0x4c0a0cfau;
    static constexpr uint32_t OWN_TURN_EVENT = 0x45815cf2u;
    void OnGainFocus(cAnimStateWorkspace* workspace, cGameActor* actor) override;
    void Apply(cAnimStateWorkspace* workspace, cGameActor* actor) override;
};
class cTrackingTurnWarper : public cPositionWarper {
public:
    static constexpr uint32_t NO_TRACKING_EVENT = 0x473472cau;
    void Apply(cAnimStateWorkspace* workspace, cGameActor* actor) override;
};
class cStrafeDirWarper : public cPositionWarper {
public:
    void Apply(cAnimStateWorkspace* workspace, cGameActor* actor) override;
};
class cWheelBarrowDumpingPositionWarper : public cPositionWarper {
public:
    void Apply(cAnimStateWorkspace* workspace, cGameActor* actor) override;
};
// The boss warpers move the boss only on the machine that drives it.
class cBossTurnPositionWarper : public cPositionWarper {
public:
    static constexpr uint32_t STEP_TURN_EVENT = 0xbd9263f1u;
    static constexpr uint32_t TARGET_TURN_EVENT = 0xa3f46029u;
    void Apply(cAnimStateWorkspace* workspace, cGameActor* actor) override;
};
class cBossJumpPositionWarper : public cPositionWarper {
public:
    void Apply(cAnimStateWorkspace* workspace, cGameActor* actor) override;
};
class cRerodiHitWarper : public cPositionWarper {
public:
    void Apply(cAnimStateWorkspace* workspace, cGameActor* actor) override;
};
class cRideableWarper : public cPositionWarper {
public:
    void Apply(cAnimStateWorkspace* workspace, cGameActor* actor) override;
};

// The turn's ease: the cubic from 0 to 1 with start slope 1 and end slope 0.
constexpr float TurnEase(float x) { return x + x * x - x * x * x; }
// An angle brought into -pi..pi by working in turns.
float WrapTurnAngle(float angle);
// The boss's heading after one frame of its turn towards the target over an event of that many frames:
// a step of the remaining turn while it falls short, else the target itself.
float BossTargetTurnHeading(float heading, float accumulated, float target, float duration);
// ---- End of the position and turn warpers ----

// ---- Blend-choosing, attachment and pose warpers (blendwarpers.cpp, attachwarpers.cpp, posewarpers.cpp) ----
// Blend-choosing time warpers: each frame they choose which of the state's animations the workspace
// mixes. Riding modes, bike kinds and lean columns index the bike table.
enum eBikeMode : int32_t {
    BIKE_MODE_WHEELIE = 0,
    BIKE_MODE_IDLE = 1,
    BIKE_MODE_ACCELERATE = 2,
    BIKE_MODE_GLIDE = 3,
    BIKE_MODE_BRAKE = 4,
    NUM_BIKE_MODES = 5,
};
constexpr int32_t NUM_BIKE_KINDS = 6;
constexpr int32_t NUM_BIKE_COLUMNS = 5;
const char* GetBikeModeName(int32_t mode);
// The bike kind of a vehicle type name's hash; 0 for any other.
int32_t GetBikeKind(uint32_t typeNameHash);
// The animation hash of a cell; 0 outside the table.
uint32_t GetBikeAnimHash(int32_t kind, int32_t mode, int32_t column);
struct tBikeCell {
    int32_t mMode;
    int32_t mColumn;
    float mWeight;
};
// The cells of the lean and the two modes, in walk order, without those of no weight; answers the count.
int32_t BikeLeanCells(float lean, int32_t current, int32_t desired, float timer, tBikeCell out[4]);
// Sorted by weight (largest first), cut to the capacity and normalised; answers the count kept.
int32_t NormaliseLayerRequests(tAnimLayerRequest* requests, int32_t count, int32_t capacity);
// What the riding mode follows: pitch (radians), speed (km/h), throttle, speed backwards, the bits.
struct tBikeModeInputs {
    float mPitch = 0.0f;
    float mSpeedKmh = 0.0f;
    float mThrottle = 0.0f;
    float mBackwardSpeed = 0.0f;
    bool mBrake = false;
    bool mAccelerate = false;
    float mFrameTime = 0.0f;
};
// One frame of the riding mode; the trace texts go to the sink as well when one is given.
void StepBikeMode(tBikeLeanRecord& record, const tBikeModeInputs& inputs, std::string* trace);
// The lean moved towards the target by at most 2.8 a second.
float StepBikeLeanValue(float lean, float target, float frameTime);
// The run's fast weight: 0 below 0.35, 1 above 0.9.
float RunSyncWeight(float speed);
struct tBoardPair {
    float mWeight;
    uint32_t mHash;
};
// The board's pairs (weights not yet normalised): backward alone when above 0; else the pre-jump lean,
// the straight stance, or the steering tilt (radians) towards the heading relative to the actor.
int32_t ChooseBoardLayers(float backward, bool preJump, float boardLean, bool straight, float tilt,
                          float relativeHeading, tBoardPair out[4]);

// The class lookup files the two choosers under other categories; both report and run as time warpers.
class cBikeLeanChooserWarper : public cTimeWarper {
public:
    // The cell grid and this frame's chosen cells, while "biker_warper_show_info" is on.
    void LateUpdate(cAnimStateWorkspace* workspace, cGameActor* actor) override;
    void OnGainFocus(cAnimStateWorkspace* workspace, cGameActor* actor) override;
    void Apply(cAnimStateWorkspace* workspace, cGameActor* actor) override;
};
class cRideableChooserWarper : public cTimeWarper {
public:
    void Apply(cAnimStateWorkspace* workspace, cGameActor* actor) override;
};
class cRunSyncWarper : public cTimeWarper {
public:
    void Apply(cAnimStateWorkspace* workspace, cGameActor* actor) override;
};

// Attachment, ledge and vehicle warpers: they fasten the actor to what it rides or holds.
// The seat lag of one frame: p -= dt x (0.04 x velocity + 5.8 x p).
COORD3 StepSeatLag(const COORD3& lag, const COORD3& velocity, float frameTime);
// The seat's frame kept upright: unchanged above an up component of 0.95, upright from 0.7, below
// that leaning with the seat by 0.7 - u.
MATRIX44 KeepSeatUpright(const MATRIX44& seat);
// How far the partner warper moves the actor onto the partner's bone: 1, or in "SHUG" the time over a
// quarter of the animation.
float PartnerAttachFraction(bool inShug, float time);
// The handle step: onto the target within 0.05, else 0.05 towards it.
COORD3 HandleStep(const COORD3& delta);
// The part of t0..t1 inside the window over the window's length; a window of no length moves once,
// when t1 reaches it.
float SwingWindowPart(float t0, float t1, float start, float end);

class cVehicleWarper : public cPositionWarper {
public:
    void LateUpdate(cAnimStateWorkspace* workspace, cGameActor* actor) override;
};
class cRidingMicrogameWarper : public cPositionWarper {
public:
    void LateUpdate(cAnimStateWorkspace* workspace, cGameActor* actor) override;
};
class cRollableWarper : public cPositionWarper {
public:
    static constexpr float SEAT_OFFSET = -1.2f;
    void LateUpdate(cAnimStateWorkspace* workspace, cGameActor* actor) override;
};
class cAnimationPartnerWarper : public cPositionWarper {
public:
    void LateUpdate(cAnimStateWorkspace* workspace, cGameActor* actor) override;
};
class cPushableAttachWarper : public cPositionWarper {
public:
    void Apply(cAnimStateWorkspace* workspace, cGameActor* actor) override;
};
class cPropPushActorWarper : public cPositionWarper {
public:
    void Apply(cAnimStateWorkspace* workspace, cGameActor* actor) override;
};
class cLedgeWarper : public cPositionWarper {
public:
    void OnGainFocus(cAnimStateWorkspace* workspace, cGameActor* actor) override;
    void Apply(cAnimStateWorkspace* workspace, cGameActor* actor) override;
};
class cSwingWarper : public cPositionWarper {
public:
    void OnGainFocus(cAnimStateWorkspace* workspace, cGameActor* actor) override;
    void Apply(cAnimStateWorkspace* workspace, cGameActor* actor) override;
    void OnLoseFocus(cAnimStateWorkspace* workspace, cGameActor* actor) override;
};

// Head-tracking and aiming pose warpers.
// Held items the gun aim never bends for, and those the thrown aim leaves alone.
bool IsAimExcludedItem(uint32_t itemNameHash);
bool IsSprayItem(uint32_t itemNameHash);
// The aim weight of a spine bone (3, 4, 5, 6 or 39..42); 0 for any other.
float SpineAimWeight(int32_t bone);
// The aim record at the start of a pose build of the frame: cleared when more than one frame passed;
// answers whether this build may move the angles (the first of the frame).
bool BeginAimFrame(tAimRecord& record, int32_t frame);
// A value moved towards the target by the rate.
inline float SmoothTowards(float value, float target, float rate) { return value + (target - value) * rate; }
// The head's turn limit (radians): 60 degrees, the survivor's own range, 45 degrees on skeleton kind 7.
float HeadTurnLimit(int32_t skeletonKind, bool survivor, float rangeDegrees);
// An angle wrapped to -pi..pi and held to the limit with its sign.
float LimitHeadAngle(float angle, float limit);
// One frame of the spine twist towards the wanted twist (or back to 0 without a target).
float StepSpineTwist(float twist, bool hasTarget, float wanted);

class cSurvivorHeadTrackingPoseWarper : public cPoseWarper {
public:
    void ApplyToWorkspacePose(cAnimStateWorkspace* workspace, const MATRIX44& root, cGameActor* actor) override;
};
class cAimGunPoseWarper : public cPoseWarper {
public:
    bool IsAimWarper() const override { return true; }
    void ApplyToBlendedPose(cAnimStateWorkspace* workspace, const MATRIX44& root, cGameActor* actor) override;
};
class cSpineAimWarper : public cPoseWarper {
public:
    void ApplyToWorkspacePose(cAnimStateWorkspace* workspace, const MATRIX44& root, cGameActor* actor) override;
};
class cGunStrafeUBMaskPoseWarper : public cPoseWarper {
public:
    void ApplyToBlendedPose(cAnimStateWorkspace* workspace, const MATRIX44& root, cGameActor* actor) override;
};

// Bike, upper-body, wrist and impact pose warpers.
// The rider's effort: the engine samples' average over 0.7 of the maximum (no engine term for a
// maximum not above 0) plus 4 x the steering, held to 0..1.
float BikeRiderEffort(const float* samples, int32_t count, float maxEngine, float steering);
// One frame of the rider's roll and pitch towards the local velocity's, held to 15 and 10 degrees.
void StepBikeRiderLean(tBikePoseRecord& record, const COORD3& localVelocity, float frameTime);
// The upper-body blend's factor now: below 0 the layer plays its own animation (blend-in over).
float UpperBodyBlendFactor(const tUpperBodyBlendRecord& record, float now);
// The start of a blend that gains focus now.
void StartUpperBodyBlend(tUpperBodyBlendRecord& record, float now);
// Impact entries: whether one counts (divisor, duration and the peak not above 0 do not), and how far
// the bone is towards its impact pose with the timer at t.
bool ImpactEntryCounts(float duration, float divisor);
float ImpactWeight(float duration, float divisor, float timer);
// A held "Parasol" takes hits of kinds 0, 3 and 4 only.
bool ParasolTakesHit(int32_t hitKind);

class cBikePoseWarper : public cPoseWarper {
public:
    void ApplyToWorkspacePose(cAnimStateWorkspace* workspace, const MATRIX44& root, cGameActor* actor) override;
};
class cUpperbodyBlendWarper : public cPoseWarper {
public:
    static constexpr float BLEND_SECONDS = 0.2f;
    void OnGainFocus(cAnimStateWorkspace* workspace, cGameActor* actor) override;
    void ApplyToWorkspacePose(cAnimStateWorkspace* workspace, const MATRIX44& root, cGameActor* actor) override;
};
class cPropWristWarper : public cPoseWarper {
public:
    void ApplyToWorkspacePose(cAnimStateWorkspace* workspace, const MATRIX44& root, cGameActor* actor) override;
};
class cWeaponImpactPoseWarper : public cPoseWarper {
public:
    void OnGainFocus(cAnimStateWorkspace* workspace, cGameActor* actor) override;
    void ApplyToWorkspacePose(cAnimStateWorkspace* workspace, const MATRIX44& root, cGameActor* actor) override;
};
// The upper-body pairs (upper-body bone, body bone) the blend mixes.
constexpr int32_t NUM_UPPER_BODY_PAIRS = 21;
extern const int32_t UPPER_BODY_PAIRS[NUM_UPPER_BODY_PAIRS][2];
// ---- End of the blend-choosing, attachment and pose warpers ----

// When set, no pose warper runs (a debug switch, off by default).
extern bool gSkipPoseWarpers;

// The passes. Each takes the workspace's state's own warpers of the kind, then its extra ones in index
// order; a workspace that plays no state runs none.
// Apply on every time warper.
void RunTimeWarpers(cAnimStateWorkspace* workspace, cGameActor* actor);
// Apply on every position warper, only for a workspace of the main controller.
void RunPositionWarpers(cAnimStateWorkspace* workspace, cGameActor* actor);
// LateUpdate on every position warper and then every time warper, only on the main controller.
void RunLateWarpers(cAnimStateWorkspace* workspace, cGameActor* actor);
// Empties the workspace's pose-warper list and fills it from its state; what does not fit the four
// entries is left out, logged.
void RefreshPoseWarperList(cAnimStateWorkspace* workspace, cGameActor* actor);
// Of the workspaces of a pair, in pair order (null for one that is not taken), the last that takes
// part in their mix: one without layers never does, and the second none when its weight and the
// weights before it are all but 0. Null when none takes part.
cAnimStateWorkspace* LastBlendedWorkspace(cAnimStateWorkspace* first, cAnimStateWorkspace* second);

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

#include "library/systemlib/common/math.h"
#include "source/common/animation/stategraphobjects.h"

class cAnimState;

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

class cAimGunPoseWarper : public cPoseWarper {
public:
    bool IsAimWarper() const override { return true; }
};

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

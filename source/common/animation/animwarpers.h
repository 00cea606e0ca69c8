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
class cAnimationPartnerTimeWarper : public cTimeWarper {
public:
    void RegisterProperties() override;
    bool mWarpByFrame = false;
};

class cRollableTimeWarper : public cTimeWarper {
public:
    void RegisterProperties() override;
    float mBaseSpeed = 1.0f;
};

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

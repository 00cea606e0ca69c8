// The warper passes the controller calls, and the two warpers with a property of their own.
#include "source/common/animation/animwarpers.h"

#include "library/systemlib/common/debug.h"
#include "source/common/animation/animstates.h"
#include "source/common/animation/animstateworkspace.h"

// Walks the warpers of the state a workspace plays and calls one step on each of those of a kind.
// Time, position and late passes read the state's lists afresh on every call. Pose warpers take
// two stages: RefreshPoseWarperList copies their pointers into the workspace, and the pre-blend
// and post-blend passes then read only that copy, so the refresh has to come before them whenever
// the state or its extra warpers may have changed. LastBlendedWorkspace picks one workspace out of
// a pair by layers and blend weight.
bool gSkipPoseWarpers = false;

void cAnimationPartnerTimeWarper::RegisterProperties() {
    RegisterAnimProperty("WarpByFrame", ANIM_PROPERTY_BOOL, &mWarpByFrame);
}

void cRollableTimeWarper::RegisterProperties() { RegisterAnimProperty("BaseSpeed", ANIM_PROPERTY_FLOAT, &mBaseSpeed); }

namespace {

// Calls the operation on each warper of the kind of the workspace's state: its own, then its extra ones.
template <typename tWarper, typename tCall>
void ForEachWarper(cAnimStateWorkspace* workspace, cGameActor* actor, int32_t category, tWarperList cAnimState::*own,
                   int32_t (cAnimState::*extraCount)(cGameActor*, cAnimStateWorkspace*) const,
                   cAnimWarper* (cAnimState::*extra)(cGameActor*, cAnimStateWorkspace*, int32_t) const, tCall call) {
    // A null workspace ends here as well, so a pass that reads nothing else from the workspace
    // needs no null test of its own.
    const cAnimState* state = workspace != nullptr ? workspace->mStateNode : nullptr;
    if (state == nullptr) return;
    const tWarperList& list = state->*own;
    // The category test is what makes the static_cast valid: an entry of another kind is passed
    // over silently, as is a null one.
    for (int32_t i = 0; i < list.mCount; ++i)
        if (list.mWarpers[i] != nullptr && list.mWarpers[i]->GetCategory() == category)
            call(static_cast<tWarper*>(list.mWarpers[i]));
    // The count is taken once, before the loop, so a call that changes the number of extra warpers
    // does not change how many indices this pass visits.
    const int32_t count = (state->*extraCount)(actor, workspace);
    for (int32_t i = 0; i < count; ++i) {
        cAnimWarper* warper = (state->*extra)(actor, workspace, i);
        if (warper != nullptr && warper->GetCategory() == category) call(static_cast<tWarper*>(warper));
    }
}

template <typename tCall>
void ForEachTimeWarper(cAnimStateWorkspace* workspace, cGameActor* actor, tCall call) {
    ForEachWarper<cTimeWarper>(workspace, actor, CATEGORY_TIMEWARPER, &cAnimState::mTimeWarpers,
                               &cAnimState::GetExtraTimeWarperCount, &cAnimState::GetExtraTimeWarper, call);
}

template <typename tCall>
void ForEachPositionWarper(cAnimStateWorkspace* workspace, cGameActor* actor, tCall call) {
    ForEachWarper<cPositionWarper>(workspace, actor, CATEGORY_POSITIONWARPER, &cAnimState::mPositionWarpers,
                                   &cAnimState::GetExtraPositionWarperCount, &cAnimState::GetExtraPositionWarper, call);
}

// The four groups of a pass over the list, in list order within each group.
template <typename tCall>
void RunPoseGroups(const cAnimStateWorkspace& workspace, tCall call) {
    // Tested on each pass and not when the list is filled, so switching it takes effect at the
    // next pass without a refresh.
    if (gSkipPoseWarpers) return;
    // Walks the whole list once per group, which keeps list order inside a group. With a list of
    // last, plain, early, the calls go early, plain, last.
    const auto each = [&](auto inGroup) {
        for (int32_t i = 0; i < workspace.mPoseWarperCount; ++i) {
            cAnimWarper* warper = workspace.mPoseWarpers[i];
            if (warper == nullptr || warper->GetCategory() != CATEGORY_POSEWARPER) continue;
            cPoseWarper* pose = static_cast<cPoseWarper*>(warper);
            if (inGroup(*pose)) call(pose);
        }
    };
    each([](const cPoseWarper& w) { return w.IsEarlyWarper(); });
    each([](const cPoseWarper& w) {
        return !w.IsLateWarper() && !w.IsEarlyWarper() && !w.IsLastWarper() && !w.IsAimWarper();
    });
    // One test covers both flags, so a warper that is late and aim runs once here, while one that
    // is early and last runs twice in the pass.
    each([](const cPoseWarper& w) { return w.IsLateWarper() || w.IsAimWarper(); });
    each([](const cPoseWarper& w) { return w.IsLastWarper(); });
}

}  // namespace

void RunTimeWarpers(cAnimStateWorkspace* workspace, cGameActor* actor) {
    ForEachTimeWarper(workspace, actor, [&](cTimeWarper* warper) { warper->Apply(workspace, actor); });
}

void RunPositionWarpers(cAnimStateWorkspace* workspace, cGameActor* actor) {
    // The null test must stand here because mMain is read before ForEachWarper gets to make its
    // own.
    if (workspace == nullptr || !workspace->mMain) return;
    ForEachPositionWarper(workspace, actor, [&](cPositionWarper* warper) { warper->Apply(workspace, actor); });
}

void RunLateWarpers(cAnimStateWorkspace* workspace, cGameActor* actor) {
    if (workspace == nullptr || !workspace->mMain) return;
    // All position warpers finish their late step before the first time warper starts its own.
    ForEachPositionWarper(workspace, actor, [&](cPositionWarper* warper) { warper->LateUpdate(workspace, actor); });
    ForEachTimeWarper(workspace, actor, [&](cTimeWarper* warper) { warper->LateUpdate(workspace, actor); });
}

void RefreshPoseWarperList(cAnimStateWorkspace* workspace, cGameActor* actor) {
    if (workspace == nullptr) return;
    workspace->mPoseWarperCount = 0;
    // Clearing the entries as well as the count leaves no pointer from the previous state behind,
    // even when the workspace now plays no state.
    for (cAnimWarper*& warper : workspace->mPoseWarpers) warper = nullptr;
    bool full = false;
    ForEachWarper<cPoseWarper>(workspace, actor, CATEGORY_POSEWARPER, &cAnimState::mPoseWarpers,
                               &cAnimState::GetExtraPoseWarperCount, &cAnimState::GetExtraPoseWarper,
                               [&](cPoseWarper* warper) {
                                   // The state's own warpers arrive first, so the extra ones are
                                   // the first to be dropped: with three own and two extra, the
                                   // second extra is left out. The flag keeps the log to one line
                                   // per refresh.
                                   if (workspace->mPoseWarperCount < MAX_WORKSPACE_POSE_WARPERS)
                                       workspace->mPoseWarpers[workspace->mPoseWarperCount++] = warper;
                                   else
                                       full = true;
                               });
    // Only the remote-control state adds pose warpers to its own; the list holds four.
    if (full)
        dbLog("[ANIM] State %d has more than %d pose warpers: the rest do not run\n", workspace->mState,
              MAX_WORKSPACE_POSE_WARPERS);
}

cAnimStateWorkspace* LastBlendedWorkspace(cAnimStateWorkspace* first, cAnimStateWorkspace* second) {
    cAnimStateWorkspace* last = nullptr;
    float sum = 0.0f;
    for (cAnimStateWorkspace* workspace : {first, second}) {
        // Skipped before the sum, so the weight of a workspace without layers does not count for
        // the one after it.
        if (workspace == nullptr || !workspace->HasLayers()) continue;
        sum += workspace->mBlendWeight;
        // Weights 1 and 0 still give the second workspace, since the sum is 1; weights 0 and 0
        // give the first, which is taken whatever its weight because nothing precedes it.
        if (last != nullptr && workspace->mBlendWeight <= BLEND_WEIGHT_EPSILON && sum < BLEND_WEIGHT_EPSILON) continue;
        last = workspace;
    }
    return last;
}

void cAnimStateWorkspace::RunPoseWarpersPreBlend(const MATRIX44& root) {
    RunPoseGroups(*this, [&](cPoseWarper* warper) { warper->ApplyToWorkspacePose(this, root, mActor); });
}

void cAnimStateWorkspace::RunPoseWarpersPostBlend(const MATRIX44& root) {
    RunPoseGroups(*this, [&](cPoseWarper* warper) { warper->ApplyToBlendedPose(this, root, mActor); });
}

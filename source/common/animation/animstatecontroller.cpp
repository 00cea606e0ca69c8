// The animation state controller: route steps through the state graph, blends between its two
// workspaces, the events of each frame and the co-op snapshots.
#include "source/common/animation/animstatecontroller.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/animdecompressionbuffer.h"
#include "library/renderlib/common/boneremap.h"
#include "library/systemlib/common/bytestream.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "source/common/animation/animationmanager.h"
#include "source/common/animation/animstates.h"
#include "source/common/animation/animwarpers.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/replay.h"
#include "source/common/core/scene.h"

namespace {

// A start time or start frame at or below this counts as unset, which is how the zeros left by
// Reset read.
constexpr float START_EPSILON = 1e-20f;
// Start frames count at 30 frames a second.
constexpr float FRAME_SECONDS = 0.033333335f;

// Answers null without a manager, for a state that has no node, and for a node of another
// category, so the downcast is only reached by animation states. Callers have to cope with null.
cAnimState* StateNode(int32_t state) {
    cAnimationManager* manager = cAnimationManager::Instance();
    cStateGraphObject* node = manager != nullptr ? manager->GetStateNode(state) : nullptr;
    return node != nullptr && node->GetCategory() == CATEGORY_ANIMSTATE ? static_cast<cAnimState*>(node) : nullptr;
}

}  // namespace

void cAnimRequest::Init() { *this = cAnimRequest{}; }

tAnimStateControllerDesc MakeActorControllerDesc(cGameActor* actor, int32_t index, int32_t buildKind) {
    tAnimStateControllerDesc desc;
    desc.mActor = actor;
    if (index == 3) {
        // The main rig, the actor skeleton, then the hand and facial rigs.
        static constexpr int32_t MAIN_BANK_SETS[NUM_POSE_CHANNELS] = {1, 0, 4, 3};
        // Every channel is present here. The presence of the root channel is what the constructor
        // later reads to mark the controller as the main one.
        for (int32_t channel = 0; channel < NUM_POSE_CHANNELS; ++channel) {
            desc.mChannels[channel].mPresent = true;
            desc.mChannels[channel].mBankSet = MAIN_BANK_SETS[channel];
        }
        desc.mPoseWarpers = true;
        desc.mLayers = buildKind == 1 ? 4 : 2;
        return desc;
    }
    // Upper body, facial and hand controllers play the body channel only, over their own rig's bank set.
    static constexpr int32_t RIG_BANK_SETS[3] = {2, 3, 4};
    desc.mChannels[POSE_CHANNEL_BODY].mPresent = true;
    // An index that is neither 3 nor in 0 to 2 takes the first entry: 7 gives bank set 2. The
    // warper flag below tests the index itself, so 7 gets no pose warpers.
    desc.mChannels[POSE_CHANNEL_BODY].mBankSet = RIG_BANK_SETS[index >= 0 && index < 3 ? index : 0];
    desc.mPoseWarpers = index == 0;
    return desc;
}

// The index names a slot, not a role: whether slot 0 is the current or the outgoing workspace
// depends on mActiveIndex. The answer is null when the controller has no workspaces.
cAnimStateWorkspace* cAnimStateController::GetWorkspace(int32_t index) {
    const bool valid = index == 0 || index == 1;
    dbAssert(valid && "workspace index must be 0 or 1");
    return valid ? mLocal[index] : GetCurrentWorkspace();
}

// A controller that gets no workspaces is still constructed, with every mLocal and mRemote entry
// null; that is why so many methods test mWorkspaces first.
cAnimStateController::cAnimStateController(const tAnimStateControllerDesc& desc)
    : mActor(desc.mActor),
      mMain(desc.mChannels[POSE_CHANNEL_ROOT].mPresent),
      mPoseWarpers(desc.mPoseWarpers),
      mLayerCapacity(std::clamp(desc.mLayers, 0, cAnimStateWorkspace::MAX_LAYERS)) {
    for (int32_t channel = 0; channel < NUM_POSE_CHANNELS; ++channel)
        mBankSets[channel] = desc.mChannels[channel].mPresent ? desc.mChannels[channel].mBankSet : NO_BANK_SET;
    std::copy(std::begin(desc.mRemaps), std::end(desc.mRemaps), mRemaps);
    // All four workspaces are taken as one contiguous run, because they are indexed from a single
    // pointer below. When the pool gives none, the heap is tried next.
    if (gCurrentWorkspacePool != nullptr) {
        mWorkspaces = gCurrentWorkspacePool->Take(NUM_WORKSPACES);
        // The actors of a level must fit the pool the actor manager sized for them.
        if (mWorkspaces == nullptr) dbAssert(0 && "No more slot to allocate! Increase the max count!");
    }
    if (mWorkspaces == nullptr) {
        mWorkspaces = new (MAP_ANIMATION_CORE, 0, MEM_PERM) cAnimStateWorkspace[NUM_WORKSPACES];
        // The destructor deletes the block only under this flag; workspaces taken from the pool
        // must never reach delete[].
        mWorkspacesFromHeap = mWorkspaces != nullptr;
    }
    if (mWorkspaces != nullptr) {
        // Taken in the order local 0, remote 0, local 1, remote 1.
        for (int32_t slot = 0; slot < NUM_SLOTS; ++slot) {
            mLocal[slot] = &mWorkspaces[2 * slot];
            mRemote[slot] = &mWorkspaces[2 * slot + 1];
        }
        for (int32_t i = 0; i < NUM_WORKSPACES; ++i) mWorkspaces[i].Init(desc, this);
    }
    Reset(true);
}

cAnimStateController::~cAnimStateController() {
    if (mWorkspacesFromHeap) delete[] mWorkspaces;
}

// Drops the slot nodes and the blender without calling Exit or EndBlend, and clears both event
// lists without focus calls. A caller that wants active events to lose their focus must do that
// first, as ForceState does. State objects, blend settings and the step and update counters are
// kept.
void cAnimStateController::Reset(bool resetRemoteControlRequest) {
    mSlotNodes[0] = mSlotNodes[1] = nullptr;
    if (mWorkspaces != nullptr)
        for (int32_t i = 0; i < NUM_WORKSPACES; ++i) mWorkspaces[i].Reset();
    // ANIMSTATE_MAX means no state. While both members hold it, TryTransition does nothing.
    mCurrentState = mDesiredState = ANIMSTATE_MAX;
    mActiveIndex = 0;
    mBlender = nullptr;
    mActiveEvents.Clear();
    mPreviousEvents.Clear();
    mPreviousElapsed = 0.0f;
    mStartTime = 0.0f;
    mStartFrame = 0.0f;
    if (resetRemoteControlRequest) mRemoteControl = tRemoteControlRequest{};
    ClearInputs();
}

// Enters nothing itself: it leaves the controller without a current state, so the next Update
// takes the default transitioner straight to the wanted state, with no route in between.
void cAnimStateController::ForceState(int32_t state, float startTime) {
    if (mWorkspaces != nullptr) GetPreviousWorkspace()->mMarker = GetCurrentWorkspace()->mMarker;
    // The focus calls compare the last frame's events with an empty list, so they have to come
    // before Reset, which clears mPreviousEvents.
    mActiveEvents.Clear();
    // Every event that was active loses its focus: the states it belonged to are dropped.
    CallEventFocus(mPreviousEvents, mActiveEvents, mActor);
    Reset(false);
    // Written after Reset, which would otherwise wipe both the desired state and the start time.
    mDesiredState = state;
    mStartTime = startTime;
}

// Works as ForceState does, but the start is a frame number. It can only become a normalized time
// once the entered state has an animation with a length, so TryTransition converts it.
void cAnimStateController::ForceStateAtFrame(int32_t state, float startFrame) {
    mActiveEvents.Clear();
    CallEventFocus(mPreviousEvents, mActiveEvents, mActor);
    Reset(false);
    mDesiredState = state;
    mStartFrame = startFrame;
}

// Puts the state straight into the current workspace with one layer at full weight. No route,
// transitioner, Enter or Exit runs, and the other slot and any blend under way stay as they are.
void cAnimStateController::SetStateImmediate(int32_t state, const cAnimRef* animRef) {
    mCurrentState = mDesiredState = state;
    if (mWorkspaces == nullptr) return;
    cAnimStateWorkspace& workspace = *GetCurrentWorkspace();
    workspace.mState = state;
    // mSlotNodes[i] must be the state playing in mLocal[i]. With mActiveIndex 0 the current
    // workspace is slot 1, so the node goes to slot 1 too.
    workspace.mStateNode = mSlotNodes[(mActiveIndex + 1) & 1] = StateNode(state);
    const tAnimLayerRequest request{1.0f, animRef};
    workspace.SetLayerRequests(1, &request);
    workspace.mBlendWeight = 1.0f;
}

// The remote pair is rebound along with the local one. The full Reset also drops the remote
// control request, and it runs even without workspaces.
void cAnimStateController::RebindModels(int32_t skeletonKind, const cModel* const models[NUM_POSE_CHANNELS]) {
    if (mWorkspaces != nullptr)
        for (int32_t i = 0; i < NUM_WORKSPACES; ++i) mWorkspaces[i].RebindModels(skeletonKind, models);
    Reset(true);
}

// Entry stamps and blend times are both taken from this clock. Without an actor or a scene it
// stands at 0, so time since entry does not grow.
float cAnimStateController::GetActorClock() const {
    const cScene* scene = mActor != nullptr ? mActor->GetGameScene() : nullptr;
    return scene != nullptr ? scene->GetElapsedSeconds() : 0.0f;
}

// Looks only at the direct transitioners of the current state, not at routes through other states,
// and asks them without taking the step.
bool cAnimStateController::HasTransitionFor(int32_t key) {
    cAnimState* state = StateNode(mCurrentState);
    if (state == nullptr || mWorkspaces == nullptr) return false;
    for (cStateGraphObject* child = state->mFirstChild; child != nullptr; child = child->mNextSibling) {
        if (child->GetCategory() != CATEGORY_TRANSITIONER) continue;
        auto* transitioner = static_cast<cAnimStateTransitioner*>(child);
        if (transitioner->mDest == key && transitioner->CanTransition(GetCurrentWorkspace(), GetPreviousWorkspace()))
            return true;
    }
    return false;
}

// Takes one route step and answers whether it did. It refuses while a blender is set, so a route
// of several blended steps advances only as each blend ends.
bool cAnimStateController::TryTransition() {
    cAnimationManager* manager = cAnimationManager::Instance();
    if (mBlender != nullptr || manager == nullptr || mWorkspaces == nullptr) return false;
    int32_t next = mDesiredState;
    if (mCurrentState == ANIMSTATE_MAX) {
        if (next == mCurrentState) return false;
    } else {
        // Without a route the step aims at the desired state directly, unless that is already the
        // current one. A route that leads back to the current state is still taken, and then
        // changed below is false.
        const tNextState route = manager->GetNextState(mCurrentState, mDesiredState);
        if (route.mFound)
            next = route.mState;
        else if (mDesiredState == mCurrentState)
            return false;
    }
    cAnimStateWorkspace* current = GetCurrentWorkspace();
    cAnimStateWorkspace* outgoing = GetPreviousWorkspace();
    const tTransitionerList candidates = mCurrentState == ANIMSTATE_MAX
                                             ? tTransitionerList{{manager->GetDefaultTransitioner()}, 1}
                                             : manager->GetTransitioners(mCurrentState, next);
    cAnimStateTransitioner* chosen = nullptr;
    // The first transitioner that agrees wins, so the order of the list is their priority.
    for (int32_t i = 0; i < candidates.mCount && chosen == nullptr; ++i)
        if (candidates.mTransitioners[i]->CanTransition(current, outgoing)) chosen = candidates.mTransitioners[i];
    // No member has been written up to this point, so a refused step can simply be tried again at
    // the next update.
    if (chosen == nullptr) return false;

    const bool changed = next != mCurrentState;
    const int32_t slot = mActiveIndex & 1;
    // This slot is about to be reused. It still has a node when the previous step had no blender,
    // because UpdateBlend then never emptied it. Exit comes before the Reset below so that the
    // state still finds its workspace filled.
    if (cAnimState* leaving = mSlotNodes[slot]) leaving->Exit(mActor, outgoing, changed);
    cAnimState* entering = StateNode(next);
    mSlotNodes[slot] = entering;
    outgoing->Reset();
    // Copied after Reset so that the current marker is what stands, whatever Reset leaves there.
    outgoing->mMarker = current->mMarker;
    if (entering != nullptr) {
        outgoing->mState = next;
        outgoing->mStateNode = entering;
        outgoing->mStartTime = GetActorClock();
        outgoing->mBlendWeight = 0.0f;
        // A start time is set before Enter, so the state sees it on entry. It is used once and
        // then cleared, so later steps begin normally.
        if (mStartTime > START_EPSILON) {
            outgoing->SetTime(mStartTime);
            mStartTime = 0.0f;
            entering->Enter(mActor, outgoing, changed);
        } else if (mStartFrame > START_EPSILON) {
            // The first Enter and the rebuild are needed to learn the animation's length and data
            // rate. The second Enter then runs with the final time in place, so a state started at
            // a frame is entered twice.
            entering->Enter(mActor, outgoing, changed);
            outgoing->RebuildIfNeeded();
            const float length = outgoing->GetLayerLength(0);
            // A missing animation has no length: it starts at its beginning.
            const float start = length > 0.0f ? mStartFrame * (outgoing->GetDataRate() * FRAME_SECONDS) / length : 0.0f;
            // Start frames are scaled to the data rate, then divided by the length: frame 45 of a
            // 120-frame animation at 60 frames a second gives 45 * 2 / 120 = 0.75.
            outgoing->SetTime(start);
            mStartFrame = 0.0f;
            entering->Enter(mActor, outgoing, changed);
        } else {
            entering->Enter(mActor, outgoing, changed);
        }
    }
    // From here the roles are swapped but the local names are not: outgoing is the workspace just
    // entered, and current is the one to be blended out.
    mActiveIndex = (mActiveIndex + 1) & 1;
    chosen->SetDestinationTime(current, outgoing);
    // Applied after the transitioner has had its say, since it may have moved the new workspace's
    // time.
    outgoing->ApplyTime();
    if (mBlender != nullptr) mBlender->EndBlend(mActor);
    cAnimStateBlender* blender = nullptr;
    if (entering != nullptr && entering->IsRemoteControlState())
        blender = entering->GetPartnerBlender(current, outgoing);
    // The lookup needs the state being left, so mCurrentState must not change before this. A
    // partner's blender, when there is one, goes first.
    if (blender == nullptr) blender = manager->FindBlender(mCurrentState, next);
    mBlender = blender;
    // The same settings are handed to Blend at each update. With no blender there is no blend, and
    // the old state keeps its slot and goes on being updated until a later step reuses it.
    if (mBlender != nullptr) mBlender->Prepare(mActor, mBlendSettings);
    mCurrentState = next;
    ++mRouteSteps;
    return true;
}

// Runs the blend from the time since the current state was entered. A true answer from Blend means
// it is finished; clearing mBlender then lets TryTransition take the next step.
void cAnimStateController::UpdateBlend() {
    if (mBlender == nullptr) return;
    cAnimStateWorkspace* current = GetCurrentWorkspace();
    cAnimStateWorkspace* outgoing = GetPreviousWorkspace();
    const float elapsed = GetActorClock() - current->mStartTime;
    if (!mBlender->Blend(elapsed, outgoing, current, mBlendSettings)) return;
    mBlender->EndBlend(mActor);
    mBlender = nullptr;
    const int32_t slot = mActiveIndex & 1;
    // Exit comes before Reset, while the workspace still holds what the state played. The flag is
    // true when the controller is still on its way to another state.
    if (cAnimState* leaving = mSlotNodes[slot]) leaving->Exit(mActor, outgoing, mCurrentState != mDesiredState);
    outgoing->Reset();
    mSlotNodes[slot] = nullptr;
}

// A false answer from the first slot ends the collection, and the second slot then adds nothing.
void cAnimStateController::CollectActiveEvents() {
    mActiveEvents.Clear();
    for (int32_t slot = 0; slot < NUM_SLOTS; ++slot)
        if (mSlotNodes[slot] != nullptr && !mLocal[slot]->CollectActiveEvents(mActiveEvents)) return;
}

// State objects are tied to an index, not to a slot's node, so they draw even when the slot of
// that index is idle.
void cAnimStateController::DrawStateObjects() {
    for (int32_t i = 0; i < NUM_SLOTS; ++i)
        if (mStateObjects[i] != nullptr) mStateObjects[i]->Draw(mActor, mRemote[i]);
}

void cAnimStateController::Update(float elapsed) {
    if (mWorkspaces == nullptr) return;
    ++mUpdates;
    // A global flag shared by all controllers: cleared here and read at the end, so that only a
    // mismatch raised during this update counts against this controller.
    gAnimSkeletonMismatch = 0;
    // The step comes first so that a state entered now is updated and advanced in the same frame.
    TryTransition();
    for (int32_t slot = 0; slot < NUM_SLOTS; ++slot)
        if (cAnimState* state = mSlotNodes[slot]) state->Update(mActor, mLocal[slot]);
    for (int32_t i = 0; i < NUM_SLOTS; ++i)
        if (mStateObjects[i] != nullptr) mStateObjects[i]->Update(mActor, mLocal[i]);
    // The scene's replay recorder joins here once it is built.
    for (int32_t slot = 0; slot < NUM_SLOTS; ++slot)
        if (mSlotNodes[slot] != nullptr) mLocal[slot]->Advance(elapsed);
    // Time warpers run after Advance so that they work on the new time, and before the wrap below
    // so that a time they push past the end is still brought back.
    for (int32_t slot = 0; slot < NUM_SLOTS; ++slot)
        if (mSlotNodes[slot] != nullptr) RunTimeWarpers(mLocal[slot], mActor);
    for (int32_t slot = 0; slot < NUM_SLOTS; ++slot) {
        cAnimStateWorkspace& workspace = *mLocal[slot];
        if (mSlotNodes[slot] == nullptr || !workspace.HasLayers()) continue;
        workspace.RebuildIfNeeded();
        if (workspace.mTime < 1.0f) continue;
        const cAnimRef* first = workspace.mLayers[0].mAnimRef;
        // The first layer decides for the whole workspace. A looping one goes from 1.25 to 0.25;
        // one that does not loop, or has no animation, holds at 1.
        workspace.mTime = first != nullptr && first->IsLooping() ? workspace.mTime - std::floor(workspace.mTime) : 1.0f;
    }
    // Placed after the times are settled. When the blend ends here, the outgoing slot loses its
    // node and the loops below pass over it.
    UpdateBlend();
    for (int32_t slot = 0; slot < NUM_SLOTS; ++slot)
        if (mSlotNodes[slot] != nullptr) mLocal[slot]->ExtractRootMotion(false);
    for (int32_t slot = 0; slot < NUM_SLOTS; ++slot)
        if (mSlotNodes[slot] != nullptr) RefreshPoseWarperList(mLocal[slot], mActor);
    // The root-pose blend and the actor's per-frame hook join here with the actor's own animation
    // update; the position warpers run on the main controller only.
    for (int32_t slot = 0; mMain && slot < NUM_SLOTS; ++slot)
        if (mSlotNodes[slot] != nullptr) RunPositionWarpers(mLocal[slot], mActor);
    CollectActiveEvents();
    CallEventFocus(mPreviousEvents, mActiveEvents, mActor);
    // Has to follow the focus calls, which need last frame's list to tell which events began and
    // which ended.
    mPreviousEvents = mActiveEvents;
    mPreviousElapsed = elapsed;
    // Done last, when mPreviousEvents already holds this frame's events, so ForceState can take
    // the focus from exactly those. The controller then has no state until a new one is asked for.
    if (gAnimSkeletonMismatch != 0) ForceState(ANIMSTATE_MAX, 0.0f);
}

float cAnimStateController::GetNormalizedTime() const {
    return mWorkspaces != nullptr ? GetCurrentWorkspace()->mTime : 0.0f;
}

float cAnimStateController::GetPreviousNormalizedTime() const {
    return mWorkspaces != nullptr ? GetCurrentWorkspace()->mPreviousTime : 0.0f;
}

float cAnimStateController::GetCurrentLength() const {
    return mWorkspaces != nullptr ? GetCurrentWorkspace()->GetLayerLength(0) : 0.0f;
}

bool cAnimStateController::GetFramesToEvent(uint32_t key, float& frames) const {
    bool found = false;
    // Also the ceiling of the answer: an event further away than this reports this value. The
    // caller's frames is left alone when nothing is found.
    float fewest = 99999.9f;
    for (int32_t slot = 0; mWorkspaces != nullptr && slot < NUM_SLOTS; ++slot) {
        float until = 0.0f;
        if (mSlotNodes[slot] == nullptr || !mLocal[slot]->GetFramesToEvent(key, &until)) continue;
        found = true;
        fewest = std::min(fewest, until);
    }
    if (found) frames = fewest;
    return found;
}

// Asks both local workspaces whether or not their slots have a node. The window is in normalized
// time and the answer in frames.
bool cAnimStateController::GetFramesLeftInEvent(uint32_t key, float& frames) const {
    bool found = false;
    float most = 0.0f;
    for (int32_t slot = 0; mWorkspaces != nullptr && slot < NUM_SLOTS; ++slot) {
        const cAnimStateWorkspace& workspace = *mLocal[slot];
        float start = 0.0f, length = 0.0f;
        if (!workspace.GetEventWindow(key, &start, &length)) continue;
        if (workspace.mTime < start || workspace.mTime > start + length) continue;
        // With 60 frames, a window from 0.5 of length 0.25 and the time at 0.6, this is 60 * (0.75
        // - 0.6) = 9. At the very end of the window it is 0, which still counts as found.
        const float left = workspace.GetLayerLength(0) * (start + length - workspace.mTime);
        most = found ? std::max(most, left) : left;
        found = true;
    }
    if (found) frames = most;
    return found;
}

// Entries already in the list are kept and duplicates are not removed. It reads the requested
// layers, not the built ones. A full list ends it early with the count at capacity.
int32_t cAnimStateController::CollectEventsOfCurrent(const cAnimEvent** list, int32_t count, int32_t capacity) const {
    const cAnimStateWorkspace* workspace = GetCurrentWorkspace();
    if (workspace == nullptr || list == nullptr) return count;
    for (int32_t i = 0; i < workspace->mLayerCount; ++i) {
        const cAnimRef* ref = workspace->mLayerRequests[i].mAnimRef;
        for (int32_t e = 0; ref != nullptr && e < ref->GetEventCount(); ++e) {
            if (count >= capacity) return count;
            list[count++] = ref->GetEvent(e);
        }
    }
    return count;
}

COORD3 cAnimStateController::BlendRootTranslation(const COORD3& outgoing, const COORD3& current) const {
    const cAnimStateWorkspace* from = mWorkspaces != nullptr ? GetPreviousWorkspace() : nullptr;
    const cAnimStateWorkspace* to = mWorkspaces != nullptr ? GetCurrentWorkspace() : nullptr;
    // The blender is never asked with null workspaces: only TryTransition sets one, and it refuses
    // without workspaces.
    const int32_t yMode = mBlender != nullptr ? mBlender->GetYTranslationMode(from, to, mBlendSettings) : 0;
    const int32_t xzMode = mBlender != nullptr ? mBlender->GetXZTranslationMode(from, to, mBlendSettings) : 0;
    const float weight = to != nullptr ? to->mBlendWeight : 0.0f;
    const auto pick = [weight](int32_t mode, float a, float b) {
        // With mode 2 and weight 0.25, an outgoing 2 and a current 6 give 2 + 4 * 0.25 = 3.
        return mode == 0 ? a : mode == 1 ? b : a + (b - a) * weight;
    };
    return COORD3(pick(xzMode, outgoing.x, current.x), pick(yMode, outgoing.y, current.y),
                  pick(xzMode, outgoing.z, current.z));
}

// Replaces a hold already running instead of adding to it.
void cAnimStateController::Freeze(float seconds) {
    for (int32_t slot = 0; mWorkspaces != nullptr && slot < NUM_SLOTS; ++slot)
        if (mSlotNodes[slot] != nullptr) mLocal[slot]->mHoldTime = seconds;
}

// Both slots are cleared, busy or not. With the start time at 0, a blend under way measures its
// elapsed time from the zero of the scene clock.
void cAnimStateController::ResetTimes() {
    for (int32_t slot = 0; mWorkspaces != nullptr && slot < NUM_SLOTS; ++slot) {
        cAnimStateWorkspace& workspace = *mLocal[slot];
        workspace.mTime = workspace.mPreviousTime = workspace.mHoldTime = workspace.mStartTime = 0.0f;
    }
}

// The local slot's node decides for the remote workspace of the same index as well.
void cAnimStateController::ReleaseAnimations(bool rebind) {
    for (int32_t slot = 0; mWorkspaces != nullptr && slot < NUM_SLOTS; ++slot) {
        if (mSlotNodes[slot] == nullptr) continue;
        mLocal[slot]->ReleaseAnimations(rebind);
        mRemote[slot]->ReleaseAnimations(rebind);
    }
}

// Lends the workspace another time, then restores the old one. The time has to be applied again
// after restoring, or the workspace would stay posed at the sampled time.
void cAnimStateController::SampleRootAtTime(float normalizedTime) {
    cAnimStateWorkspace* workspace = GetCurrentWorkspace();
    if (workspace == nullptr) return;
    const float time = workspace->mTime;
    workspace->mTime = normalizedTime;
    workspace->ApplyTimeNoPrevious();
    workspace->ExtractRootMotion(true);
    workspace->mTime = time;
    workspace->ApplyTimeNoPrevious();
}

// ---- Co-op snapshots ----

void cAnimStateController::TakeSnapshots(tWireSnapshot* snapshot) {
    *snapshot = tWireSnapshot{};
    if (mWorkspaces == nullptr) return;
    for (int32_t slot = 0; slot < NUM_SLOTS; ++slot) {
        // Refreshed here because the snapshot carries the pose-warper references, and the list may
        // have changed since the last update.
        RefreshPoseWarperList(mLocal[slot], mActor);
        mLocal[slot]->TakeSnapshot(&snapshot->mWorkspaces[slot]);
    }
}

// The single way onto the remote pair for peer records, replays and the local mirror alike, so the
// marker is cleared for all three.
void cAnimStateController::ApplySnapshots(const tWireSnapshot& snapshot) {
    if (mWorkspaces == nullptr) return;
    for (int32_t slot = 0; slot < NUM_SLOTS; ++slot) {
        tAnimWorkspaceSnapshot played = snapshot.mWorkspaces[slot];
        // The stream does not carry the marker.
        played.mMarker = 0;
        mRemote[slot]->ApplySnapshot(played);
    }
}

int32_t cAnimStateController::WriteSnapshot(uint8_t* buffer, int32_t capacity) {
    tWireSnapshot snapshot;
    TakeSnapshots(&snapshot);
    return EncodeSnapshot(snapshot, buffer, capacity);
}

namespace {

// Compares which animations play, in layer order, and ignores their weights. Two snapshots without
// layers count as the same.
bool SameLayers(const tAnimWorkspaceSnapshot& a, const tAnimWorkspaceSnapshot& b) {
    if (a.mLayerCount != b.mLayerCount) return false;
    for (int32_t i = 0; i < a.mLayerCount; ++i)
        if (a.mLayers[i].mAnimRef != b.mLayers[i].mAnimRef) return false;
    return true;
}

// Snapshots with different layers cannot be mixed, so the previous one is shown whole. Otherwise
// only the weights and the time are mixed; everything else comes from the previous one.
tAnimWorkspaceSnapshot Interpolate(const tAnimWorkspaceSnapshot& previous, const tAnimWorkspaceSnapshot& next,
                                   float blend) {
    if (!SameLayers(previous, next)) return previous;
    tAnimWorkspaceSnapshot result = previous;
    const auto lerp = [blend](float a, float b) { return a + (b - a) * blend; };
    result.mBlendWeight = lerp(previous.mBlendWeight, next.mBlendWeight);
    for (int32_t i = 0; i < result.mLayerCount; ++i)
        result.mLayers[i].mWeight = lerp(previous.mLayers[i].mWeight, next.mLayers[i].mWeight);
    // Time goes the short way forwards, across the loop when the next one is earlier.
    const float nextTime = previous.mTime > next.mTime ? next.mTime + 1.0f : next.mTime;
    // From 0.9 to 0.1 at blend 0.75 the target is 1.1, which gives 1.05 and wraps to 0.05 below. A
    // result of exactly 1 is kept.
    result.mTime = lerp(previous.mTime, nextTime);
    if (result.mTime > 1.0f) result.mTime -= 1.0f;
    return result;
}

}  // namespace

// Both records are decoded before anything is applied, so one bad record leaves the remote pair as
// it was.
bool cAnimStateController::ReadSnapshots(const uint8_t* previous, int32_t previousSize, const uint8_t* next,
                                         int32_t nextSize, float blend) {
    tWireSnapshot from, to;
    if (!DecodeSnapshot(previous, previousSize, mLayerCapacity, &from) ||
        !DecodeSnapshot(next, nextSize, mLayerCapacity, &to))
        return false;
    // A blend that is not a number would pass through clamp unchanged, so it is turned into 0, the
    // previous record.
    const float t = std::isfinite(blend) ? std::clamp(blend, 0.0f, 1.0f) : 0.0f;
    tWireSnapshot result;
    for (int32_t slot = 0; slot < NUM_SLOTS; ++slot) {
        tAnimWorkspaceSnapshot& a = from.mWorkspaces[slot];
        tAnimWorkspaceSnapshot& b = to.mWorkspaces[slot];
        // The workspace ended between the two records. The copy at time 0 lies before the previous
        // time, so Interpolate plays on to the end of the animation: from 0.8 at blend 0.5 it
        // reaches 0.9.
        if (a.mLayerCount > 0 && b.mLayerCount == 0) {
            b = a;
            b.mTime = 0.0f;
        } else if (b.mLayerCount > 0 && a.mLayerCount == 0) {
            // The workspace started between the two records, so it plays from its beginning:
            // towards 0.2 at blend 0.5 it reaches 0.1, at the weights of the next record.
            a = b;
            a.mTime = 0.0f;
        }
        result.mWorkspaces[slot] = Interpolate(a, b, t);
    }
    ApplySnapshots(result);
    return true;
}

// Skips the encoding, so the remote pair gets the values without the rounding a record sent to a
// peer goes through.
void cAnimStateController::MirrorLocalToRemote() {
    tWireSnapshot snapshot;
    TakeSnapshots(&snapshot);
    ApplySnapshots(snapshot);
}

float GetAnimTimeLeft(const cAnimStateController* controller) {
    const cAnimStateWorkspace* workspace = controller != nullptr ? controller->GetCurrentWorkspace() : nullptr;
    if (workspace == nullptr) return 0.0f;
    const float rate = workspace->GetDataRate();
    // Written this way round so that a rate that is not a number also answers 0, and the division
    // below never meets a zero.
    if (!(rate > 0.0f)) return 0.0f;
    // Length over rate is the whole duration in seconds: 90 frames at 30 a second with the time at
    // 0.25 leave 3 * 0.75 = 2.25. For a looping animation this is the time to the end of the
    // present pass.
    return workspace->GetLayerLength(0) / rate * (1.0f - std::clamp(workspace->mTime, 0.0f, 1.0f));
}

// ---- Replays ----

namespace {

// Room for one controller's replay part; its writer's measure below is well inside it.
constexpr uint32_t REPLAY_SNAPSHOT_STAGING_BYTES = 1024;

// The bytes of one controller's replay part, as the writer makes them.
uint32_t ReplaySnapshotBytes() {
    // Measured once by writing empty snapshots. It relies on a snapshot's size not depending on
    // its content: the writer below gets exactly this much room, and the skip passes over exactly
    // this much.
    static const uint32_t bytes = [] {
        uint8_t staged[REPLAY_SNAPSHOT_STAGING_BYTES];
        cByteStreamWriter writer;
        if (!writer.CreateOver(staged, sizeof(staged))) return 0u;
        for (int32_t slot = 0; slot < cAnimStateController::NUM_SLOTS; ++slot) tAnimWorkspaceSnapshot{}.Write(writer);
        return static_cast<uint32_t>(writer.GetDataSize());
    }();
    return bytes;
}

}  // namespace

bool cAnimStateController::WriteReplaySnapshots(cReplayPacket& packet) {
    tWireSnapshot snapshots;
    TakeSnapshots(&snapshots);
    // Every frame, for every controller: the bytes are staged on the stack, never in a heap block.
    uint8_t staged[REPLAY_SNAPSHOT_STAGING_BYTES];
    const uint32_t bytes = ReplaySnapshotBytes();
    cByteStreamWriter writer;
    if (bytes > sizeof(staged) || !writer.CreateOver(staged, static_cast<int32_t>(bytes))) return false;
    for (const tAnimWorkspaceSnapshot& snapshot : snapshots.mWorkspaces) snapshot.Write(writer);
    // The packet is written in one call, and only once both snapshots were staged without error,
    // so a failed staging puts nothing into it.
    return !writer.HasError() && packet.Write(writer.GetData(), static_cast<uint32_t>(writer.GetDataSize()));
}

// Reads the part away in steps of at most 64 bytes; 150 bytes would go as 64, 64 and 22. On a
// failed read the packet stays wherever the earlier steps left it.
bool cAnimStateController::SkipReplaySnapshots(cReplayPacket& packet) {
    uint8_t scratch[64];
    for (uint32_t left = ReplaySnapshotBytes(); left > 0;) {
        const uint32_t step = left < sizeof(scratch) ? left : static_cast<uint32_t>(sizeof(scratch));
        if (!packet.Read(scratch, step)) return false;
        left -= step;
    }
    return true;
}

uint32_t cAnimStateController::GetReplaySnapshotBytes() { return ReplaySnapshotBytes(); }

namespace {

bool ReadReplayPart(cReplayPacket& packet, tWireSnapshot& out) {
    constexpr uint32_t BYTES = cAnimStateController::NUM_SLOTS * tAnimWorkspaceSnapshot::BYTES;
    uint8_t bytes[BYTES];
    // The size the writer makes must match the size the reader expects. If they ever differ, this
    // stops before the packet is touched.
    if (ReplaySnapshotBytes() != BYTES || !packet.Read(bytes, BYTES)) return false;
    cByteStreamReader reader;
    if (!reader.Create(bytes, static_cast<int32_t>(BYTES), 0, BYTE_ORDER_LITTLE_ENDIAN)) return false;
    for (tAnimWorkspaceSnapshot& snapshot : out.mWorkspaces)
        if (!snapshot.Read(reader)) return false;
    return true;
}

}  // namespace

bool cAnimStateController::ReadReplaySnapshots(cReplayPacket& earlier, cReplayPacket& later, float blend) {
    tWireSnapshot from, to;
    // Both parts are read before either result is looked at, so a failure in the earlier packet
    // does not keep the later one from being read.
    const bool readEarlier = ReadReplayPart(earlier, from);
    const bool readLater = ReadReplayPart(later, to);
    if (!readEarlier || !readLater) return false;
    const float t = std::isfinite(blend) ? std::clamp(blend, 0.0f, 1.0f) : 0.0f;
    tWireSnapshot result;
    // An absent workspace is not filled in from the other side as ReadSnapshots does: where the
    // layers differ, the earlier snapshot is shown.
    for (int32_t slot = 0; slot < NUM_SLOTS; ++slot)
        result.mWorkspaces[slot] = Interpolate(from.mWorkspaces[slot], to.mWorkspaces[slot], t);
    ApplySnapshots(result);
    return true;
}

// ---- Pose building ----

void cAnimStateController::BuildPose(cAnimStateWorkspace* const pair[NUM_SLOTS], const MATRIX44& root,
                                     cAnimationPoseBuffer& buffer, bool withPoseWarpers, int32_t workspaceMode,
                                     bool writeWhenEmpty) {
    const bool warp = mPoseWarpers && withPoseWarpers;
    bool hand = false, face = false;
    for (int32_t slot = 0; slot < NUM_SLOTS; ++slot) {
        cAnimStateWorkspace& workspace = *pair[slot];
        // Both slots are sampled whatever the mode, so hand and face below may be set by a slot
        // that the mode then leaves out.
        workspace.SampleLayers(mRemaps);
        hand = hand || workspace.HasChannel3Animation();
        face = face || workspace.HasChannel4Animation();
        // The main controller places the body through the root pose, so the body's own root stays put.
        cAnimationPoser* body = workspace.GetOutput(POSE_CHANNEL_BODY);
        if (mMain && body != nullptr && body->GetJointCount() > 0) {
            // Done before the pre-blend warpers, so that they already work on a body whose root is
            // at rest.
            body->GetJoints()[0].mRotation = QUAT{};
            body->GetJoints()[0].mTranslation = COORD3{0.0f, 0.0f, 0.0f};
        }
        if (warp) workspace.RunPoseWarpersPreBlend(root);
    }
    cAnimStateWorkspace* result = nullptr;
    float sum = 0.0f;
    for (int32_t slot = 0; slot < NUM_SLOTS; ++slot) {
        // Mode 0 keeps slot 0, mode 1 keeps slot 1, and any other value mixes both.
        if ((workspaceMode == 0 && slot != 0) || (workspaceMode == 1 && slot != 1)) continue;
        cAnimStateWorkspace& workspace = *pair[slot];
        if (!workspace.HasLayers()) continue;
        const float weight = workspace.mBlendWeight;
        if (result == nullptr) {
            // The first workspace with layers is taken as it is. Its weight matters only in
            // proportion to the second one's, so alone it shows in full even at weight 0.
            result = &workspace;
            sum = weight;
            continue;
        }
        // With both weights close to 0 the first workspace stays the result, since a ratio of two
        // such small numbers would say nothing useful.
        if (weight <= BLEND_WEIGHT_EPSILON && sum < BLEND_WEIGHT_EPSILON) continue;
        sum += weight;
        // The share of this workspace in the sum so far: weights 0.5 then 0.3 give 0.3 / 0.8 =
        // 0.375, so the two need not add up to 1.
        const float factor = sum > 0.0f ? weight / sum : 1.0f;
        for (const int32_t channel : {POSE_CHANNEL_BODY, POSE_CHANNEL_HAND}) {
            // Each channel from 1 up has two remaps, the even one for blending and the odd one for
            // output: channel 1 uses 0 and 1, channel 2 uses 2 and 3. Channel 0 has none and must
            // not be used here.
            const cBoneRemap* remap = mRemaps[2 * (channel - 1)];
            const cAnimationPoser* earlier = result->GetOutput(channel);
            cAnimationPoser* own = workspace.GetOutput(channel);
            if (remap != nullptr && earlier != nullptr && own != nullptr) remap->Blend(*earlier, *own, factor);
        }
        // The mix was made in this workspace's own posers, so it becomes the result. The face is
        // not mixed and comes from this workspace alone.
        result = &workspace;
    }
    const auto write = [&](const cAnimStateWorkspace& workspace, int32_t channel) {
        const cBoneRemap* remap = mRemaps[2 * (channel - 1) + 1];
        const cAnimationPoser* output = workspace.GetOutput(channel);
        if (remap != nullptr && output != nullptr) remap->Apply(*output, buffer);
    };
    if (result != nullptr) {
        // These warpers run once, on the mixed pose, whereas the pre-blend ones ran on each
        // workspace separately.
        if (warp) result->RunPoseWarpersPostBlend(root);
        write(*result, POSE_CHANNEL_BODY);
        // Hand and face are written only when a sampled workspace animates them; otherwise this
        // call leaves their part of the buffer as it was.
        if (hand) write(*result, POSE_CHANNEL_HAND);
        if (face) write(*result, POSE_CHANNEL_FACE);
    } else if (mMain || writeWhenEmpty) {
        // Nothing had layers, so the body of the first workspace is written as sampling left it,
        // with its root at rest on the main controller.
        write(*pair[0], POSE_CHANNEL_BODY);
    }
}

void cAnimStateController::BuildLocalPose(const MATRIX44& root, cAnimationPoseBuffer& buffer, bool withPoseWarpers,
                                          int32_t workspaceMode) {
    if (mWorkspaces != nullptr) BuildPose(mLocal, root, buffer, withPoseWarpers, workspaceMode, false);
}

void cAnimStateController::BuildRemotePose(const MATRIX44& root, cAnimationPoseBuffer& buffer, bool writeWhenEmpty) {
    // Both remote slots are mixed. Pose warpers are asked for here, but they still run only if the
    // controller was described with them.
    if (mWorkspaces != nullptr) BuildPose(mRemote, root, buffer, true, 2, writeWhenEmpty);
}

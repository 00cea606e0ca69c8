// The animation state controller: route steps through the state graph, blends between its two
// workspaces, the events of each frame and the co-op snapshots.
#include "source/common/animation/animstatecontroller.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "library/renderlib/common/animdecompressionbuffer.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "source/common/animation/animationmanager.h"
#include "source/common/animation/animstates.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/replay.h"
#include "source/common/core/scene.h"

namespace {

constexpr float START_EPSILON = 1e-20f;
// Start frames count at 30 frames a second.
constexpr float FRAME_SECONDS = 0.033333335f;

cAnimState* StateOf(const cStateGraphObject* node) {
    return node != nullptr && node->GetCategory() == CATEGORY_ANIMSTATE
               ? static_cast<cAnimState*>(const_cast<cStateGraphObject*>(node))
               : nullptr;
}

cAnimState* StateNode(int32_t state) {
    cAnimationManager* manager = cAnimationManager::Instance();
    return manager != nullptr ? StateOf(manager->GetStateNode(state)) : nullptr;
}

bool HasLayers(const tAnimWorkspace& workspace) { return workspace.mLayerCount > 0; }

void ResetWorkspace(tAnimWorkspace& workspace) {
    workspace.mState = ANIMSTATE_MAX;
    workspace.mLayerCount = 0;
    for (tAnimLayer& layer : workspace.mLayers) layer = tAnimLayer{};
    workspace.mTime = workspace.mPreviousTime = 0.0f;
    workspace.mBlendWeight = 1.0f;
    workspace.mProgress = 0.0f;
}

// Layers counted but not yet realised are realised first, so that lengths and events are there.
void EnsureLayers(tAnimWorkspace& workspace) {
    if (HasLayers(workspace) && workspace.mLayers[0].mAnimRef == nullptr) workspace.RebuildLayers();
}

void AdvanceWorkspace(tAnimWorkspace& workspace, float elapsed) {
    workspace.mPreviousTime = workspace.mTime;
    EnsureLayers(workspace);
    float frames = 0.0f, rate = 0.0f;
    for (int32_t i = 0; i < workspace.mLayerCount && i < tAnimWorkspace::MAX_LAYERS; ++i) {
        const tAnimLayer& layer = workspace.mLayers[i];
        frames += layer.mWeight * workspace.GetLayerLength(i);
        rate += layer.mWeight * (layer.mAnimRef != nullptr ? layer.mAnimRef->mDataRate : 0.0f);
    }
    if (frames > 0.0f && rate > 0.0f) workspace.mTime += elapsed * rate / frames;
}

float LayerLength(const tAnimWorkspace& workspace) { return workspace.GetLayerLength(0); }

float DataRate(const tAnimWorkspace& workspace) {
    const cAnimRef* ref = HasLayers(workspace) ? workspace.mLayers[0].mAnimRef : nullptr;
    return ref != nullptr ? ref->mDataRate : 0.0f;
}

}  // namespace

void cAnimRequest::Init() { *this = cAnimRequest{}; }

tAnimControllerSetup tAnimControllerSetup::ForActor(cGameActor* actor, int32_t index, int32_t buildKind) {
    tAnimControllerSetup setup;
    setup.mActor = actor;
    if (index == 3) {
        // The main rig, the actor skeleton, then the hand and facial rigs.
        static constexpr int32_t MAIN_BANK_SETS[NUM_CHANNELS] = {1, 0, 4, 3};
        for (int32_t channel = 0; channel < NUM_CHANNELS; ++channel) {
            setup.mChannels[channel].mPresent = true;
            setup.mChannels[channel].mBankSet = MAIN_BANK_SETS[channel];
        }
        setup.mPoseWarpers = true;
        setup.mLayerCount = buildKind == 1 ? 4 : 2;
        return setup;
    }
    // Upper body, facial and hand controllers play channel 2 only, over their own rig's bank set.
    static constexpr int32_t RIG_BANK_SETS[3] = {2, 3, 4};
    setup.mChannels[1].mPresent = true;
    setup.mChannels[1].mBankSet = RIG_BANK_SETS[index >= 0 && index < 3 ? index : 0];
    setup.mPoseWarpers = index == 0;
    return setup;
}

cAnimStateController::cAnimStateController(const tAnimControllerSetup& setup)
    : mActor(setup.mActor),
      mMain(setup.mChannels[0].mPresent),
      mPoseWarpers(setup.mPoseWarpers),
      mLayerCapacity(std::clamp(setup.mLayerCount, 0, tAnimWorkspace::MAX_LAYERS)) {
    for (int32_t channel = 0; channel < tAnimControllerSetup::NUM_CHANNELS; ++channel)
        mBankSets[channel] = setup.mChannels[channel].mBankSet;
    std::copy(std::begin(setup.mRemaps), std::end(setup.mRemaps), mRemaps);
    if (gCurrentWorkspacePool != nullptr) {
        mWorkspaces = gCurrentWorkspacePool->Take(NUM_WORKSPACES);
        // The actors of a level must fit the pool the actor manager sized for them.
        if (mWorkspaces == nullptr) dbAssert(0 && "No more slot to allocate! Increase the max count!");
    }
    if (mWorkspaces == nullptr) {
        mWorkspaces = new (MAP_ANIMATION_CORE, 0, MEM_PERM) tAnimWorkspace[NUM_WORKSPACES];
        mWorkspacesFromHeap = mWorkspaces != nullptr;
    }
    if (mWorkspaces != nullptr) {
        for (int32_t i = 0; i < NUM_WORKSPACES; ++i) {
            tAnimWorkspace& workspace = mWorkspaces[i];
            workspace = tAnimWorkspace{};
            workspace.mPoseLink = gCurrentPoseLinkPool ? gCurrentPoseLinkPool->Take(1) : nullptr;
            if (!workspace.mPoseLink) {
                workspace.mPoseLink = new (MAP_ANIMATION_CORE, 0, MEM_PERM) tPoseLink;
                workspace.mPoseLinkFromHeap = true;
            }
            workspace.mActor = mActor;
            workspace.mController = this;
        }
        for (int32_t slot = 0; slot < NUM_SLOTS; ++slot) {
            mLocal[slot] = &mWorkspaces[2 * slot];
            mRemote[slot] = &mWorkspaces[2 * slot + 1];
        }
    }
    Reset(true);
}

cAnimStateController::~cAnimStateController() {
    if (!mWorkspaces) return;
    for (int32_t i = 0; i < NUM_WORKSPACES; ++i) {
        if (mWorkspaces[i].mPoseLinkFromHeap) delete mWorkspaces[i].mPoseLink;
    }
    if (mWorkspacesFromHeap) delete[] mWorkspaces;
}

void cAnimStateController::Reset(bool resetRemoteControlRequest) {
    mSlotNodes[0] = mSlotNodes[1] = nullptr;
    if (mWorkspaces != nullptr)
        for (int32_t i = 0; i < NUM_WORKSPACES; ++i) ResetWorkspace(mWorkspaces[i]);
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

void cAnimStateController::ForceState(int32_t state, float startTime) {
    if (mWorkspaces != nullptr) GetPreviousWorkspace()->mMarker = GetCurrentWorkspace()->mMarker;
    mActiveEvents.Clear();
    // Every event that was active loses its focus: the states it belonged to are dropped.
    CallEventFocus(mPreviousEvents, mActiveEvents, mActor);
    Reset(false);
    mDesiredState = state;
    mStartTime = startTime;
}

void cAnimStateController::ForceStateAtFrame(int32_t state, float startFrame) {
    mActiveEvents.Clear();
    CallEventFocus(mPreviousEvents, mActiveEvents, mActor);
    Reset(false);
    mDesiredState = state;
    mStartFrame = startFrame;
}

void cAnimStateController::SetStateImmediate(int32_t state, const cAnimRef* animRef) {
    mCurrentState = mDesiredState = state;
    if (mWorkspaces == nullptr) return;
    tAnimWorkspace& workspace = *GetCurrentWorkspace();
    workspace.mState = state;
    mSlotNodes[(mActiveIndex + 1) & 1] = StateNode(state);
    const tAnimLayerRequest request{1.0f, animRef};
    workspace.SetLayerRequests(1, &request);
    workspace.mBlendWeight = 1.0f;
}

float cAnimStateController::GetActorClock() const {
    const cScene* scene = mActor != nullptr ? mActor->GetGameScene() : nullptr;
    return scene != nullptr ? scene->GetElapsedSeconds() : 0.0f;
}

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

bool cAnimStateController::TryTransition() {
    cAnimationManager* manager = cAnimationManager::Instance();
    if (mBlender != nullptr || manager == nullptr || mWorkspaces == nullptr) return false;
    int32_t next = mDesiredState;
    if (mCurrentState == ANIMSTATE_MAX) {
        if (next == mCurrentState) return false;
    } else {
        const tNextState route = manager->GetNextState(mCurrentState, mDesiredState);
        if (route.mFound)
            next = route.mState;
        else if (mDesiredState == mCurrentState)
            return false;
    }
    tAnimWorkspace* current = GetCurrentWorkspace();
    tAnimWorkspace* outgoing = GetPreviousWorkspace();
    const tTransitionerList candidates = mCurrentState == ANIMSTATE_MAX
                                             ? tTransitionerList{{manager->GetDefaultTransitioner()}, 1}
                                             : manager->GetTransitioners(mCurrentState, next);
    cAnimStateTransitioner* chosen = nullptr;
    for (int32_t i = 0; i < candidates.mCount && chosen == nullptr; ++i)
        if (candidates.mTransitioners[i]->CanTransition(current, outgoing)) chosen = candidates.mTransitioners[i];
    if (chosen == nullptr) return false;

    const bool changed = next != mCurrentState;
    const int32_t slot = mActiveIndex & 1;
    if (cAnimState* leaving = StateOf(mSlotNodes[slot])) leaving->Exit(mActor, outgoing, changed);
    cAnimState* entering = StateNode(next);
    mSlotNodes[slot] = entering;
    const uint8_t marker = static_cast<uint8_t>(current->mMarker);
    ResetWorkspace(*outgoing);
    outgoing->mMarker = marker;
    if (entering != nullptr) {
        outgoing->mState = next;
        outgoing->mBlendWeight = 0.0f;
        mSlotStartTimes[slot] = GetActorClock();
        if (mStartTime > START_EPSILON) {
            outgoing->SetTime(mStartTime);
            mStartTime = 0.0f;
            entering->Enter(mActor, outgoing, changed);
        } else if (mStartFrame > START_EPSILON) {
            entering->Enter(mActor, outgoing, changed);
            EnsureLayers(*outgoing);
            const float length = LayerLength(*outgoing);
            // A missing animation has no length: it starts at its beginning.
            const float start = length > 0.0f ? mStartFrame * (DataRate(*outgoing) * FRAME_SECONDS) / length : 0.0f;
            outgoing->SetTime(start);
            mStartFrame = 0.0f;
            entering->Enter(mActor, outgoing, changed);
        } else {
            entering->Enter(mActor, outgoing, changed);
        }
    }
    mActiveIndex = (mActiveIndex + 1) & 1;
    chosen->SetDestinationTime(current, outgoing);
    if (mBlender != nullptr) mBlender->EndBlend(mActor);
    cAnimStateBlender* blender = nullptr;
    if (entering != nullptr && entering->IsRemoteControlState()) blender = entering->GetPartnerBlender(current, outgoing);
    if (blender == nullptr) blender = manager->FindBlender(mCurrentState, next);
    mBlender = blender;
    if (mBlender != nullptr) mBlender->Prepare(mActor, mBlendSettings);
    mCurrentState = next;
    ++mRouteSteps;
    return true;
}

void cAnimStateController::UpdateBlend() {
    if (mBlender == nullptr) return;
    tAnimWorkspace* current = GetCurrentWorkspace();
    tAnimWorkspace* outgoing = GetPreviousWorkspace();
    const float elapsed = GetActorClock() - mSlotStartTimes[(mActiveIndex + 1) & 1];
    if (!mBlender->Blend(elapsed, outgoing, current, mBlendSettings)) return;
    mBlender->EndBlend(mActor);
    mBlender = nullptr;
    const int32_t slot = mActiveIndex & 1;
    if (cAnimState* leaving = StateOf(mSlotNodes[slot]))
        leaving->Exit(mActor, outgoing, mCurrentState != mDesiredState);
    ResetWorkspace(*outgoing);
    mSlotNodes[slot] = nullptr;
}

void cAnimStateController::CollectActiveEvents() {
    mActiveEvents.Clear();
    for (int32_t slot = 0; slot < NUM_SLOTS; ++slot) {
        if (mSlotNodes[slot] == nullptr) continue;
        const tAnimWorkspace& workspace = *mLocal[slot];
        for (int32_t i = 0; i < workspace.mLayerCount && i < tAnimWorkspace::MAX_LAYERS; ++i) {
            const cAnimRef* ref = workspace.mLayers[i].mAnimRef;
            if (ref == nullptr) continue;
            const float length = workspace.GetLayerLength(i);
            if (!mActiveEvents.AddActiveEvents(*ref, &workspace, workspace.mPreviousTime * length,
                                               workspace.mTime * length, length))
                return;
        }
    }
}

void cAnimStateController::Update(float elapsed) {
    if (mWorkspaces == nullptr) return;
    gAnimSkeletonMismatch = 0;
    TryTransition();
    for (int32_t slot = 0; slot < NUM_SLOTS; ++slot)
        if (cAnimState* state = StateOf(mSlotNodes[slot])) state->Update(mActor, mLocal[slot]);
    for (int32_t slot = 0; slot < NUM_SLOTS; ++slot)
        if (mSlotNodes[slot] != nullptr) AdvanceWorkspace(*mLocal[slot], elapsed);
    for (int32_t slot = 0; slot < NUM_SLOTS; ++slot) {
        tAnimWorkspace& workspace = *mLocal[slot];
        if (mSlotNodes[slot] == nullptr || !HasLayers(workspace)) continue;
        EnsureLayers(workspace);
        if (workspace.mTime < 1.0f) continue;
        const cAnimRef* first = workspace.mLayers[0].mAnimRef;
        workspace.mTime = first != nullptr && first->IsLooping() ? workspace.mTime - std::floor(workspace.mTime) : 1.0f;
    }
    UpdateBlend();
    CollectActiveEvents();
    CallEventFocus(mPreviousEvents, mActiveEvents, mActor);
    mPreviousEvents = mActiveEvents;
    mPreviousElapsed = elapsed;
    if (gAnimSkeletonMismatch != 0) ForceState(ANIMSTATE_MAX, 0.0f);
}

float cAnimStateController::GetNormalizedTime() const {
    return mWorkspaces != nullptr ? GetCurrentWorkspace()->mTime : 0.0f;
}

float cAnimStateController::GetPreviousNormalizedTime() const {
    return mWorkspaces != nullptr ? GetCurrentWorkspace()->mPreviousTime : 0.0f;
}

float cAnimStateController::GetCurrentLength() const {
    return mWorkspaces != nullptr ? LayerLength(*GetCurrentWorkspace()) : 0.0f;
}

int32_t cAnimStateController::GetBankSet(int32_t channel) const {
    return channel >= 1 && channel <= tAnimControllerSetup::NUM_CHANNELS ? mBankSets[channel - 1]
                                                                          : tAnimControllerSetup::NO_BANK_SET;
}

// ---- Co-op snapshots ----

void cAnimStateController::TakeWireSnapshot(tWireSnapshot* snapshot) const {
    *snapshot = tWireSnapshot{};
    const cAnimationManager* manager = cAnimationManager::Instance();
    if (mWorkspaces == nullptr || manager == nullptr) return;
    for (int32_t slot = 0; slot < NUM_SLOTS; ++slot) {
        const tAnimWorkspace& workspace = *mLocal[slot];
        tWireWorkspace& wire = snapshot->mWorkspaces[slot];
        wire.mTime = workspace.mTime;
        wire.mState = workspace.mState;
        wire.mBlendWeight = workspace.mBlendWeight;
        wire.mLayerCount = std::clamp(workspace.mLayerCount, 0, tWireWorkspace::MAX_LAYERS);
        for (int32_t i = 0; i < wire.mLayerCount; ++i) {
            // Local snapshots carry no heading offset.
            wire.mLayers[i] = {workspace.mLayerRequests[i].mWeight, 0.0f,
                               GetStateGraphReference(*manager, workspace.mLayerRequests[i].mAnimRef)};
        }
    }
}

void cAnimStateController::ApplyWireSnapshot(const tWireSnapshot& snapshot) {
    const cAnimationManager* manager = cAnimationManager::Instance();
    if (mWorkspaces == nullptr || manager == nullptr) return;
    for (int32_t slot = 0; slot < NUM_SLOTS; ++slot) {
        const tWireWorkspace& wire = snapshot.mWorkspaces[slot];
        tAnimWorkspace& workspace = *mRemote[slot];
        workspace.SetTime(wire.mTime);
        workspace.mState = wire.mState;
        workspace.mBlendWeight = wire.mBlendWeight;
        // A reference that names no animation of the loaded graph leaves its layer out.
        tAnimLayerRequest requests[tAnimWorkspace::MAX_LAYERS];
        int32_t count = 0;
        for (int32_t i = 0; i < wire.mLayerCount && i < mLayerCapacity; ++i) {
            const auto* ref = static_cast<const cAnimRef*>(
                ResolveStateGraphReference(*manager, wire.mLayers[i].mAnimRef, CATEGORY_ANIMREF));
            if (ref != nullptr) requests[count++] = {wire.mLayers[i].mWeight, ref};
        }
        workspace.SetLayerRequests(count, requests);
        workspace.mMarker = 0;
    }
}

int32_t cAnimStateController::WriteSnapshot(uint8_t* buffer, int32_t capacity) {
    tWireSnapshot snapshot;
    TakeWireSnapshot(&snapshot);
    return EncodeSnapshot(snapshot, buffer, capacity);
}

namespace {

bool SameLayers(const tWireWorkspace& a, const tWireWorkspace& b) {
    if (a.mLayerCount != b.mLayerCount) return false;
    for (int32_t i = 0; i < a.mLayerCount; ++i)
        if (a.mLayers[i].mAnimRef != b.mLayers[i].mAnimRef) return false;
    return true;
}

tWireWorkspace Interpolate(const tWireWorkspace& previous, const tWireWorkspace& next, float blend) {
    if (!SameLayers(previous, next)) return previous;
    tWireWorkspace result = previous;
    const auto lerp = [blend](float a, float b) { return a + (b - a) * blend; };
    result.mBlendWeight = lerp(previous.mBlendWeight, next.mBlendWeight);
    for (int32_t i = 0; i < result.mLayerCount; ++i)
        result.mLayers[i].mWeight = lerp(previous.mLayers[i].mWeight, next.mLayers[i].mWeight);
    // Time goes the short way forwards, across the loop when the next one is earlier.
    const float nextTime = previous.mTime > next.mTime ? next.mTime + 1.0f : next.mTime;
    result.mTime = lerp(previous.mTime, nextTime);
    if (result.mTime > 1.0f) result.mTime -= 1.0f;
    return result;
}

}  // namespace

bool cAnimStateController::ReadSnapshots(const uint8_t* previous, int32_t previousSize, const uint8_t* next,
                                         int32_t nextSize, float blend) {
    tWireSnapshot from, to;
    if (!DecodeSnapshot(previous, previousSize, mLayerCapacity, &from) ||
        !DecodeSnapshot(next, nextSize, mLayerCapacity, &to))
        return false;
    const float t = std::isfinite(blend) ? std::clamp(blend, 0.0f, 1.0f) : 0.0f;
    tWireSnapshot result;
    for (int32_t slot = 0; slot < NUM_SLOTS; ++slot) {
        tWireWorkspace& a = from.mWorkspaces[slot];
        tWireWorkspace& b = to.mWorkspaces[slot];
        if (a.mLayerCount > 0 && b.mLayerCount == 0) {
            b = a;
            b.mTime = 0.0f;
        } else if (b.mLayerCount > 0 && a.mLayerCount == 0) {
            a = b;
            a.mTime = 0.0f;
        }
        result.mWorkspaces[slot] = Interpolate(a, b, t);
    }
    ApplyWireSnapshot(result);
    return true;
}

void cAnimStateController::MirrorLocalToRemote() {
    tWireSnapshot snapshot;
    TakeWireSnapshot(&snapshot);
    ApplyWireSnapshot(snapshot);
}

float GetAnimTimeLeft(const cAnimStateController* controller) {
    const tAnimWorkspace* workspace = controller != nullptr ? controller->GetCurrentWorkspace() : nullptr;
    if (workspace == nullptr) return 0.0f;
    const float rate = DataRate(*workspace);
    if (!(rate > 0.0f)) return 0.0f;
    return LayerLength(*workspace) / rate * (1.0f - std::clamp(workspace->mTime, 0.0f, 1.0f));
}

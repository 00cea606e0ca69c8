// The animation workspace: binding layers to the banks' animations, the time step, sampling and
// blending the layers, root motion, event queries, snapshots and the debug lines.
#include "source/common/animation/animstateworkspace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "library/renderlib/common/boneremap.h"
#include "library/renderlib/common/debugrender.h"
#include "library/systemlib/common/bytestream.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "source/common/animation/animationmanager.h"
#include "source/common/animation/animstates.h"
#include "source/common/animation/events/animevent.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/scene.h"

tRecordPool<cAnimStateWorkspace>* gCurrentWorkspacePool = nullptr;
// TakePoseTag draws from this pool while it is set. When it is null or has no tag left, the
// workspace allocates its own tag on the heap and remembers that it must delete it.
tRecordPool<cPoseTag>* gCurrentPoseTagPool = nullptr;

namespace {

// Posers keep their joints in the memory mode of permanent data.
constexpr uint32_t POSER_JOINT_MEMORY = MEM_PERM;
// The animation speed of every game setting, in percent.
constexpr float ANIMATION_SPEED_PERCENT = 100.0f;

// The requested reference, not the bound one: the event queries go by it, so they answer for new
// requests before RebuildLayers has bound them. The layer is not range checked, so callers keep it
// below mLayerCount.
const cAnimRef* RequestRef(const cAnimStateWorkspace& workspace, int32_t layer) {
    return workspace.mLayerRequests[layer].mAnimRef;
}

// The angle about the y axis of the rotated z axis: a root facing +z gives 0, one facing +x gives
// a quarter turn. The arguments are x first, then z, for that reason.
float Heading(const QUAT& rotation) {
    const COORD3 forward = rotation.RotateVector(COORD3{0.0f, 0.0f, 1.0f});
    const float heading = std::atan2(forward.x, forward.z);
    // A root upside down turns the other way.
    return rotation.RotateVector(COORD3{0.0f, 1.0f, 0.0f}).y < 0.0f ? -heading : heading;
}

// Turns the root about the origin of its parent frame: the turn is multiplied in front of the
// joint's rotation and also applied to its translation, so the path the root covers swings round
// with its facing. The other joints are left as they are.
void TurnRoot(cAnimationPoser& poser, float heading) {
    tPoseJoint* joints = poser.GetJoints();
    if (joints == nullptr || poser.GetJointCount() == 0 || heading == 0.0f) return;
    const QUAT turn = QUAT::FromAxisAngle(COORD3{0.0f, 1.0f, 0.0f}, heading, false);
    joints[0].mRotation = QUAT::Multiply(turn, joints[0].mRotation);
    joints[0].mTranslation = turn.RotateVector(joints[0].mTranslation);
}

// Copies as many joints as both posers hold. Joints of the destination beyond that count keep
// their former values, and a poser without joints makes the call do nothing.
void CopyJoints(const cAnimationPoser& from, cAnimationPoser& to) {
    const tPoseJoint* source = from.GetJoints();
    tPoseJoint* destination = to.GetJoints();
    if (source == nullptr || destination == nullptr) return;
    const int32_t count = std::min(from.GetJointCount(), to.GetJointCount());
    std::copy(source, source + count, destination);
}

// The frames of from..to inside events of the key on the requested layers, depth events deep.
float FramesInEvents(const cAnimStateWorkspace& workspace, uint32_t key, float from, float to, int32_t depth);

// The first event that overlaps the range settles it: its overlap is counted, and what sticks out
// on either side is searched again one level less deep. For an event over frames 10 to 20 and a
// range of 5 to 25, that is 10 frames plus whatever 5 to 10 and 20 to 25 find. The pieces merely
// touch the event, and the strict comparisons keep it from being counted twice.
float FramesInFirstOverlap(const cAnimStateWorkspace& workspace, uint32_t key, float from, float to, int32_t depth) {
    for (int32_t i = 0; i < workspace.mLayerCount; ++i) {
        const cAnimRef* ref = RequestRef(workspace, i);
        if (ref == nullptr) continue;
        for (const cStateGraphObject* child = ref->mFirstChild; child != nullptr; child = child->mNextSibling) {
            // The category is tested before the cast below, since a reference's children may be
            // other kinds of graph object.
            if (!IsEventCategory(child->GetCategory()) || child->mNameOrNumber != key) continue;
            const cAnimEvent* event = static_cast<const cAnimEvent*>(child);
            const float start = event->mTime;
            const float end = start + event->mDuration;
            if (!(to > start && from < end)) continue;
            if (from >= start && to <= end) return to - from;
            float frames = std::min(to, end) - std::max(from, start);
            if (from < start) frames += FramesInEvents(workspace, key, from, start, depth - 1);
            if (to > end) frames += FramesInEvents(workspace, key, end, to, depth - 1);
            return frames;
        }
    }
    return 0.0f;
}

float FramesInEvents(const cAnimStateWorkspace& workspace, uint32_t key, float from, float to, int32_t depth) {
    // Ends the recursion: an empty or reversed range, or no depth left, adds nothing. With a depth
    // of 1, just the first overlapping event found counts, as its leftover pieces arrive here with
    // 0.
    if (!(from < to) || depth <= 0 || workspace.mLayerCount <= 0) return 0.0f;
    return FramesInFirstOverlap(workspace, key, from, to, depth);
}

// False when any link from the actor to the cinematic manager is missing, so an actor without a
// scene counts as outside a cinematic.
bool IsExclusiveCinematicPlaying(const cGameActor* actor) {
    const cScene* scene = actor != nullptr ? actor->GetGameScene() : nullptr;
    const cCinematicManager* cinematics = scene != nullptr ? scene->GetCinematicManager() : nullptr;
    return cinematics != nullptr && cinematics->IsExclusiveCinematicPlaying();
}

}  // namespace

// ---- References across peers and replays ----

uint32_t GetStateGraphReference(const cStateGraphObject* object) {
    const cAnimationManager* manager = cAnimationManager::Instance();
    if (object == nullptr || manager == nullptr || object->mClassIndex < 0) return NO_STATE_GRAPH_REFERENCE;
    const int32_t classIndex = object->mClassIndex;
    // A downloaded object's place follows its class's array.
    if (const int32_t downloaded = manager->GetDLCClassIndex(object); downloaded >= 0) {
        // Downloaded objects are numbered on from the class's own: with 40 used, downloaded object
        // 2 gets 42. An index that needs more than 16 bits would spill into the class index, so it
        // gives no reference.
        const int32_t index = manager->GetClassUsedCount(classIndex) + downloaded;
        return index > 0xFFFF ? NO_STATE_GRAPH_REFERENCE : static_cast<uint32_t>(classIndex) << 16 | index;
    }
    const cStateGraphObject* first = manager->GetClassObject(classIndex, 0);
    if (first == nullptr) return NO_STATE_GRAPH_REFERENCE;
    int32_t index = 0;
    // The first object is index 0 without any stride, so a class holding a single object still
    // gets a reference.
    if (object != first) {
        // The class's objects lie one after another in its array: the distance gives the index.
        const cStateGraphObject* second = manager->GetClassObject(classIndex, 1);
        if (second == nullptr) return NO_STATE_GRAPH_REFERENCE;
        const auto stride = reinterpret_cast<const char*>(second) - reinterpret_cast<const char*>(first);
        const auto offset = reinterpret_cast<const char*>(object) - reinterpret_cast<const char*>(first);
        // An offset that is no whole number of strides does not point at the start of an element,
        // so the object is not one of this array.
        if (stride <= 0 || offset % stride != 0) return NO_STATE_GRAPH_REFERENCE;
        index = static_cast<int32_t>(offset / stride);
    }
    // Looks the computed index up again: it counts only if it leads back to the same object, which
    // turns away pointers that merely happen to lie a whole number of strides off.
    if (manager->GetClassObject(classIndex, index) != object || index > 0xFFFF) return NO_STATE_GRAPH_REFERENCE;
    return static_cast<uint32_t>(classIndex) << 16 | static_cast<uint32_t>(index);
}

cStateGraphObject* FindStateGraphReference(uint32_t reference) {
    const cAnimationManager* manager = cAnimationManager::Instance();
    if (manager == nullptr || reference == NO_STATE_GRAPH_REFERENCE) return nullptr;
    const auto classIndex = static_cast<int32_t>(reference >> 16);
    const auto index = static_cast<int32_t>(reference & 0xFFFF);
    const int32_t used = manager->GetClassUsedCount(classIndex);
    // With 40 used, index 42 is downloaded object 2, the reverse of the numbering in
    // GetStateGraphReference.
    return index < used ? manager->GetClassObject(classIndex, index)
                        : manager->GetDLCClassObject(classIndex, index - used);
}

// Gives the number of posers that Init asks for: for each present channel, one per layer and one
// more for the output. Two workspaces of 2 layers with 3 present channels need 2 * (2 + 1) * 3 =
// 18. The clamp matches the one in Init; if the two drift apart, a pool sized by this count no
// longer fits.
int32_t CountControllerPosers(const tAnimStateControllerDesc& desc, int32_t workspaces) {
    int32_t channels = 0;
    for (const tAnimPoseChannelDesc& channel : desc.mChannels) channels += channel.mPresent ? 1 : 0;
    const int32_t layers = std::clamp(desc.mLayers, 0, cAnimStateWorkspace::MAX_LAYERS);
    return workspaces * (layers + 1) * channels;
}

// ---- Life ----

cAnimStateWorkspace::~cAnimStateWorkspace() {
    for (tAnimLayer& layer : mLayers)
        for (cAnimationPoser*& poser : layer.mPosers) ReleaseAnimationPoser(poser);
    for (cAnimationPoser*& poser : mOutputs) ReleaseAnimationPoser(poser);
    delete mRootRemap;
    if (mPoseTagFromHeap) delete mPoseTag;
}

// Does nothing once a tag is held, so Init may be called again without taking a second one.
void cAnimStateWorkspace::TakePoseTag() {
    if (mPoseTag != nullptr) return;
    mPoseTag = gCurrentPoseTagPool != nullptr ? gCurrentPoseTagPool->Take(1) : nullptr;
    if (mPoseTag == nullptr) {
        mPoseTag = new (MAP_ANIMATION_CORE, 0, MEM_PERM) cPoseTag;
        mPoseTagFromHeap = mPoseTag != nullptr;
    }
}

// The first call sets the layer capacity, takes the posers and allocates their joints. Later calls
// keep all that and merely change the actor and controller, tie the tag again and reset the
// playback, so a later description with more layers or other channels does not enlarge the
// workspace.
void cAnimStateWorkspace::Init(const tAnimStateControllerDesc& desc, cAnimStateController* controller) {
    mActor = desc.mActor;
    mController = controller;
    if (!mInitialised) {
        mInitialised = true;
        mLayerCapacity = std::clamp(desc.mLayers, 0, MAX_LAYERS);
        // A workspace with a root channel is the one that extracts root motion: without it,
        // ExtractRootMotion and the heading offsets in RebuildLayers are skipped.
        mMain = desc.mChannels[POSE_CHANNEL_ROOT].mPresent;
        bool exhausted = false;
        for (int32_t channel = 0; channel < NUM_POSE_CHANNELS; ++channel) {
            const tAnimPoseChannelDesc& wanted = desc.mChannels[channel];
            mBankSets[channel] = wanted.mPresent ? wanted.mBankSet : NO_BANK_SET;
            if (!wanted.mPresent) continue;
            // One step past the layers on purpose: the last turn, with i equal to the capacity,
            // creates the channel's output poser.
            for (int32_t i = 0; i <= mLayerCapacity; ++i) {
                cAnimationPoser*& poser = i < mLayerCapacity ? mLayers[i].mPosers[channel] : mOutputs[channel];
                // An empty pool reports each refusal: once refused, the workspace asks no more.
                poser = exhausted ? nullptr : CreateAnimationPoser(nullptr);
                if (poser == nullptr) {
                    // The game's pool is sized for every actor of a level; the channel then plays nothing.
                    if (!exhausted)
                        dbLog("[ANIM] No animation poser left for a workspace: its channels play nothing\n");
                    // The loop goes on after a refusal so that the remaining slots are set to
                    // null; the other methods test for null posers and pass over them.
                    exhausted = true;
                    continue;
                }
                poser->AllocateJoints(wanted.mJointCount, POSER_JOINT_MEMORY);
            }
        }
        if (mMain) {
            const int32_t joints = std::max(desc.mChannels[POSE_CHANNEL_ROOT].mJointCount, 1);
            // This remap blends the root channel of the layers in ExtractRootMotion. It covers at
            // least one joint, even if the description gives none.
            mRootRemap = new (MAP_ANIMATION_CORE, 0, MEM_PERM) cBoneRemap(0, joints, 0);
        }
    }
    TakePoseTag();
    // The character model of the actor's skeleton kind is tied once the actor takes its models
    // (RebindModels); until then the tag holds the output and the buffer.
    if (mPoseTag != nullptr) mPoseTag->Tie(mOutputs[POSE_CHANNEL_BODY], desc.mPoseBuffer, nullptr);
    Reset();
}

// Takes the animations off the posers before clearing the views, since each poser was given the
// view that lies in this layer. The weight and the animation reference stay, so LayerNeedsRebuild
// still sees the layer as bound to its request.
void cAnimStateWorkspace::UnbindLayer(tAnimLayer& layer) {
    for (int32_t channel = 0; channel < NUM_POSE_CHANNELS; ++channel) {
        if (layer.mPosers[channel] != nullptr) layer.mPosers[channel]->SetAnimation(nullptr);
        layer.mAnimations[channel] = tAnimation{};
    }
    // The root caches are recognised by the address of the animation's data. Kept past an unbind,
    // they could match other data loaded later at the same address and give a wrong starting
    // point.
    layer.mRootSampleData = nullptr;
    layer.mRootTracksData = nullptr;
}

// Returns to playing nothing: no state, no layers, no warpers and full blend weight. Clearing each
// layer's reference is what makes RebuildIfNeeded bind again once requests arrive. The layer
// requests, the marker and the times are not touched.
void cAnimStateWorkspace::Reset() {
    mState = ANIMSTATE_MAX;
    mStateNode = nullptr;
    mLayerCount = 0;
    for (tAnimLayer& layer : mLayers) {
        layer.mWeight = 0.0f;
        layer.mAnimRef = nullptr;
        layer.mHeadingOffset = 0.0f;
        layer.mPositionOffset = COORD3{0.0f, 0.0f, 0.0f};
        UnbindLayer(layer);
    }
    for (cAnimationPoser* output : mOutputs)
        if (output != nullptr) output->SetAnimation(nullptr);
    std::memset(mPoseSummary, 0, sizeof(mPoseSummary));
    mPoseWarperCount = 0;
    std::fill(std::begin(mPoseWarpers), std::end(mPoseWarpers), nullptr);
    mStartTime = -1.0f;
    mHoldTime = 0.0f;
    mBlendWeight = 1.0f;
    mPosition = COORD3{0.0f, 0.0f, 0.0f};
    mRotationAngle = 0.0f;
    mRotation = QUAT{};
    mRebuild = false;
}

// A channel without a model keeps the model its posers had. Whatever was playing is dropped, so
// the layers have to be requested again afterwards.
void cAnimStateWorkspace::RebindModels(int32_t skeletonKind, const cModel* const models[NUM_POSE_CHANNELS]) {
    (void)skeletonKind;
    mLayerCount = 0;
    for (int32_t channel = 0; channel < NUM_POSE_CHANNELS; ++channel) {
        const cModel* model = models != nullptr ? models[channel] : nullptr;
        if (model == nullptr) continue;
        for (tAnimLayer& layer : mLayers)
            if (layer.mPosers[channel] != nullptr) layer.mPosers[channel]->Rebind(model);
        if (mOutputs[channel] != nullptr) mOutputs[channel]->Rebind(model);
    }
    if (mPoseTag != nullptr && models != nullptr) mPoseTag->Rebind(models[POSE_CHANNEL_BODY]);
    Reset();
    // Reset leaves the requests alone, so they are cleared here; otherwise references requested
    // for the former models would remain.
    for (tAnimLayerRequest& request : mLayerRequests) request = tAnimLayerRequest{};
}

// Without rebind, the layers stay empty for as long as their requests do not change, because their
// references and weights still match. With it, the next RebuildLayers binds them all again,
// whether or not a request changed.
void cAnimStateWorkspace::ReleaseAnimations(bool rebind) {
    for (tAnimLayer& layer : mLayers) UnbindLayer(layer);
    if (rebind) mRebuild = true;
}

// ---- Layers ----

int32_t cAnimStateWorkspace::SetLayerRequests(int32_t count, const tAnimLayerRequest* requests) {
    const int32_t kept = requests == nullptr ? 0 : std::clamp(count, 0, mLayerCapacity);
    if (requests != nullptr && count > kept) dbLog("[ANIM] %d layers asked of a workspace of %d\n", count, kept);
    for (int32_t i = 0; i < MAX_LAYERS; ++i) mLayerRequests[i] = i < kept ? requests[i] : tAnimLayerRequest{};
    mLayerCount = kept;
    return ++mMarker;
}

// Prefers the bound reference, so between a new request and the rebuild it still names the
// animation that is playing. Returns 0 for a layer out of range or without a reference.
uint32_t cAnimStateWorkspace::GetLayerAnimHash(int32_t layer) const {
    if (layer < 0 || layer >= mLayerCount) return 0;
    const cAnimRef* ref = mLayers[layer].mAnimRef != nullptr ? mLayers[layer].mAnimRef : RequestRef(*this, layer);
    return ref != nullptr ? ref->mAnimHash : 0;
}

// The length in frames, taken from the root animation and, failing that, from the body's. Hand and
// face animations do not count, so a layer bound to those alone has length 0, as has an unbound
// one.
float cAnimStateWorkspace::GetLayerLength(int32_t layer) const {
    if (layer < 0 || layer >= mLayerCount) return 0.0f;
    for (const int32_t channel : {POSE_CHANNEL_ROOT, POSE_CHANNEL_BODY}) {
        const cAnimationPoser* poser = mLayers[layer].mPosers[channel];
        const tAnimation* animation = poser != nullptr ? poser->GetAnimation() : nullptr;
        if (animation != nullptr) return static_cast<float>(animation->mNumFrames);
    }
    return 0.0f;
}

// Layer 0 speaks for the whole workspace here; Advance weighs the rates of all layers instead.
float cAnimStateWorkspace::GetDataRate() const {
    if (mLayerCount <= 0) return 0.0f;
    const cAnimRef* ref = mLayers[0].mAnimRef != nullptr ? mLayers[0].mAnimRef : RequestRef(*this, 0);
    return ref != nullptr ? ref->mDataRate : 0.0f;
}

// Looks the requests up in the channel's bank set, so it can answer before anything is bound. One
// layer with an animation for the channel is enough.
bool cAnimStateWorkspace::HasChannelAnimation(int32_t channel) const {
    const cAssetManager* assets = cAssetManager::Instance();
    if (assets == nullptr || channel < 0 || channel >= NUM_POSE_CHANNELS) return false;
    const int32_t bankSet = mBankSets[channel];
    if (bankSet < 0 || bankSet >= NUM_ANIM_BANK_CHANNELS) return false;
    for (int32_t i = 0; i < mLayerCount; ++i) {
        const cAnimRef* ref = RequestRef(*this, i);
        if (ref != nullptr && assets->FindAnimationEntryInBank(bankSet, ref->mAnimHash) != nullptr) return true;
    }
    return false;
}

// Finds the layer's animation in the channel's bank set, reads it into the layer's view and gives
// it to the poser. The caller unbinds the layer first, so an early return leaves the channel
// without an animation.
void cAnimStateWorkspace::BindPoser(tAnimLayer& layer, int32_t channel) {
    cAnimationPoser* poser = layer.mPosers[channel];
    if (poser == nullptr || layer.mAnimRef == nullptr) return;
    const uint32_t hash = layer.mAnimRef->mAnimHash;
    const int32_t bankSet = mBankSets[channel];
    const cAssetManager* assets = cAssetManager::Instance();
    const tAnimBankEntry* entry = assets != nullptr && bankSet >= 0 && bankSet < NUM_ANIM_BANK_CHANNELS
                                      ? assets->FindAnimationEntryInBank(bankSet, hash)
                                      : nullptr;
    // Many animations may lack hand or face data, so a miss on those channels is passed over
    // quietly; on the root and body it is logged.
    const bool optional = channel == POSE_CHANNEL_HAND || channel == POSE_CHANNEL_FACE;
    if (entry == nullptr) {
        if (optional) return;
        if (IsExclusiveCinematicPlaying(mActor)) {
            dbAssert(0 &&
                     "An exclusive NIS is currently playing while this actor is trying to be updated. This actor "
                     "is likely trying use anims from default.big, however an exclusive NIS unloads those anim "
                     "banks when running. You need to be playing anims from the cinematic banks ONLY during an "
                     "exclusive NIS.");
        }
        dbLog("animation hash: 0x%X, look it up in hashnames.h\n", hash);
        return;
    }
    tAnimation& view = layer.mAnimations[channel];
    if (!tAnimation::Read(entry->mData, entry->mSize, &view, entry->mKeysChecked) || !poser->SetAnimation(&view)) {
        view = tAnimation{};
        return;
    }
    // The poser takes over the workspace's shared time at once, so a layer bound halfway through
    // starts at the same fraction as the layers already playing.
    poser->mLooping = layer.mAnimRef->IsLooping() ? 1 : 0;
    poser->SetNormalizedTime(mTime);
    poser->SetNormalizedPreviousTime(mPreviousTime);
}

// Small weight differences are ignored, since a rebuild is costly in effect: it binds the
// animation anew and works out the heading offset from where the actor faces at that moment. A
// change of weight beyond the epsilon does this even if the animation stays the same.
bool cAnimStateWorkspace::LayerNeedsRebuild(int32_t i) const {
    const tAnimLayer& layer = mLayers[i];
    const tAnimLayerRequest& request = mLayerRequests[i];
    return mRebuild || layer.mAnimRef != request.mAnimRef ||
           std::fabs(layer.mWeight - request.mWeight) > LAYER_WEIGHT_EPSILON;
}

// Brings the bound layers in line with the requests. Layers that already match just receive the
// current and previous time; the others are unbound, take over the request and are bound again
// channel by channel.
void cAnimStateWorkspace::RebuildLayers() {
    for (int32_t i = 0; i < mLayerCount; ++i) {
        tAnimLayer& layer = mLayers[i];
        if (!LayerNeedsRebuild(i)) {
            for (cAnimationPoser* poser : layer.mPosers) {
                if (poser == nullptr || poser->GetAnimation() == nullptr) continue;
                poser->SetNormalizedTime(mTime);
                poser->SetNormalizedPreviousTime(mPreviousTime);
            }
            continue;
        }
        layer.mHeadingOffset = 0.0f;
        layer.mPositionOffset = COORD3{0.0f, 0.0f, 0.0f};
        // Must come before BindPoser, which returns early when a channel has no animation and
        // would otherwise leave the former one playing.
        UnbindLayer(layer);
        layer.mWeight = mLayerRequests[i].mWeight;
        layer.mAnimRef = mLayerRequests[i].mAnimRef;
        for (int32_t channel = 0; channel < NUM_POSE_CHANNELS; ++channel) BindPoser(layer, channel);
        cAnimationPoser* root = layer.mPosers[POSE_CHANNEL_ROOT];
        if (mMain && mActor != nullptr && root != nullptr && root->GetAnimation() != nullptr) {
            // The layer starts where the actor stands, facing where it faces. Its root motion is in the
            // actor's body frame, which the actor turns by its animation heading as it applies it: the
            // offset is what the heading turns beyond that frame (without it, a layer bound after a turn
            // would carry the turn twice, and the actor would run off his facing by it). Mirrored roots
            // come with the actor's kit; until then none mirrors.
            root->Update();
            const tPoseJoint* joints = root->GetJoints();
            if (joints != nullptr && root->GetJointCount() > 0) {
                // With an actor heading of 1.5, a sampled root heading of 0.2 and an animation
                // heading of 1.0, the offset is 0.3. TurnRoot applies it to each sample in
                // ExtractRootMotion.
                layer.mHeadingOffset =
                    WrapAngle(mActor->GetHeading() - Heading(joints[0].mRotation) - mActor->GetAnimHeading());
                layer.mPositionOffset = COORD3{joints[0].mTranslation.x, 0.0f, joints[0].mTranslation.z};
            }
        }
    }
    // Cleared after the loop, since LayerNeedsRebuild reads it for each layer; cleared earlier, it
    // would leave the later layers as they were.
    mRebuild = false;
}

// Covers the first binding, when layer 0 has no reference yet. Requests that change while layer 0
// is bound wait for RebuildLayers in ExtractRootMotion.
void cAnimStateWorkspace::RebuildIfNeeded() {
    if (mLayerCount > 0 && mLayers[0].mAnimRef == nullptr) RebuildLayers();
}

// ---- Time ----

void cAnimStateWorkspace::Advance(float elapsed) {
    if (mHoldTime > 0.0f) mHoldTime = std::max(0.0f, mHoldTime - elapsed);
    // Set before the hold is tested: while time is held, previous and current are equal, so the
    // held frames cover no stretch of the animation.
    mPreviousTime = mTime;
    // Comes before the sums below, which read the bound layers' weights, lengths and rates and
    // would find nothing in layers not yet bound.
    RebuildIfNeeded();
    if (mHoldTime > 0.0f || mLayerCount <= 0) return;
    float lengths = 0.0f;
    float rates = 0.0f;
    for (int32_t i = 0; i < mLayerCount; ++i) {
        const float weight = mLayers[i].mWeight;
        lengths += weight * GetLayerLength(i);
        rates += weight * (mLayers[i].mAnimRef != nullptr ? mLayers[i].mAnimRef->mDataRate : 0.0f);
    }
    // The weights need not add up to 1, as their sum cancels out in rates / lengths. Two layers of
    // 40 and 60 frames at weight 0.5 give a length of 50; at a rate of 30, a step of 0.1 seconds
    // adds 0.1 * 30 / 50 = 0.06. Without lengths or rates the time stands still.
    if (lengths > 0.0f && rates > 0.0f) mTime += ANIMATION_SPEED_PERCENT * 0.01f * elapsed * rates / lengths;
}

void cAnimStateWorkspace::ApplyTime() {
    for (int32_t i = 0; i < mLayerCount; ++i) {
        for (cAnimationPoser* poser : mLayers[i].mPosers) {
            if (poser == nullptr) continue;
            poser->SetNormalizedTime(mTime);
            poser->SetNormalizedPreviousTime(mPreviousTime);
        }
    }
}

// Leaves the posers' previous time as it was, so the stretch from the last frame to the new time
// stays available to whoever reads it.
void cAnimStateWorkspace::ApplyTimeNoPrevious() {
    for (int32_t i = 0; i < mLayerCount; ++i)
        for (cAnimationPoser* poser : mLayers[i].mPosers)
            if (poser != nullptr) poser->SetNormalizedTime(mTime);
}

// ---- Poses ----

void cAnimStateWorkspace::SampleLayers(cBoneRemap* const remaps[NUM_CONTROLLER_REMAPS]) {
    RebuildIfNeeded();
    float sum = 0.0f;
    int32_t blended = -1;  // the layer that holds the blend so far
    for (int32_t i = 0; i < mLayerCount; ++i) {
        tAnimLayer& layer = mLayers[i];
        for (const int32_t channel : {POSE_CHANNEL_BODY, POSE_CHANNEL_HAND, POSE_CHANNEL_FACE})
            if (layer.mPosers[channel] != nullptr) layer.mPosers[channel]->Update();
        // Mirrored poses come with the actor's mirror remap (the actor's kit); until then none mirrors.
        sum += layer.mWeight;
        // Received weights may all be 0: nothing is divided until they add up to something.
        if (sum <= BLEND_WEIGHT_EPSILON) continue;
        if (blended >= 0 && remaps != nullptr) {
            // Dividing by the sum so far gives each layer its proper share in the end. Weights
            // 0.2, 0.3 and 0.5 give factors 0.3 / 0.5 = 0.6 and 0.5 / 1.0 = 0.5; the first layer
            // is left with 0.4 * 0.5 = 0.2 and the second with 0.6 * 0.5 = 0.3.
            const float factor = layer.mWeight / sum;
            for (int32_t channel = POSE_CHANNEL_BODY; channel < NUM_POSE_CHANNELS; ++channel) {
                // Every second remap is used, starting with slot 0 for the body.
                const cBoneRemap* remap = remaps[2 * (channel - POSE_CHANNEL_BODY)];
                const cAnimationPoser* from = mLayers[blended].mPosers[channel];
                cAnimationPoser* to = layer.mPosers[channel];
                if (remap != nullptr && from != nullptr && to != nullptr) remap->Blend(*from, *to, factor);
            }
        }
        // Moves on even if nothing was blended, so without a remap the later layer's pose stands
        // alone.
        blended = i;
    }
    // If the weights never added up to anything, the last layer's pose is shown rather than none.
    // Without layers the outputs keep their former pose.
    if (blended < 0) blended = mLayerCount - 1;
    if (blended < 0) return;
    for (int32_t channel = POSE_CHANNEL_BODY; channel < NUM_POSE_CHANNELS; ++channel) {
        const cAnimationPoser* from = mLayers[blended].mPosers[channel];
        if (from != nullptr && mOutputs[channel] != nullptr) CopyJoints(*from, *mOutputs[channel]);
    }
}

namespace {

// Whether every sample of the animation writes the root joint's translation.
bool WritesRootTranslation(const tAnimation& animation) {
    for (uint32_t t = 0; t < animation.mNumTracks; ++t) {
        if (animation.GetTrackJoint(t) != 0) continue;
        const uint8_t type = animation.GetTrackType(t);
        if (type == ANIM_TRACK_RAW_TRANSLATION || type == ANIM_TRACK_PACKED_TRANSLATION ||
            type == ANIM_TRACK_CONSTANT_TRANSLATION)
            return true;
    }
    return false;
}

}  // namespace

// Leaves in the root output the blended movement since the previous time. Each layer's root is
// sampled at both times, the difference taken in x and z, turned by the heading offset and blended
// by running weight as in SampleLayers. In absolute mode the sampled translation is kept instead.
// The height is the sampled one in either case.
void cAnimStateWorkspace::ExtractRootMotion(bool keepPreviousFrame) {
    // Every layer that needs no rebuilding gets its posers' frames from the workspace's time here: this
    // is where the frame's advance reaches the posers.
    RebuildLayers();
    if (!mMain) return;
    const bool absolute = mStateNode != nullptr && mStateNode->IsAbsoluteTranslationMode(mActor);
    float sum = 0.0f;
    int32_t blended = -1;
    for (int32_t i = 0; i < mLayerCount; ++i) {
        tAnimLayer& layer = mLayers[i];
        cAnimationPoser* poser = layer.mPosers[POSE_CHANNEL_ROOT];
        const tAnimation* animation = poser != nullptr ? poser->GetAnimation() : nullptr;
        if (animation == nullptr || poser->GetJointCount() == 0) continue;
        tPoseJoint* root = poser->GetJoints();
        // Both times are read up front because the previous one is overwritten further down.
        const float previous = poser->mPreviousTime;
        const float current = poser->mTime;
        COORD3 from{0.0f, 0.0f, 0.0f};
        COORD3 wrap{0.0f, 0.0f, 0.0f};
        if (!absolute) {
            // Only the root joint is read from these samples, and the current one below writes every
            // joint they would: the rest of the skeleton is not evaluated for them. The previous time is
            // usually the one the last frame sampled, whose root is kept.
            if (layer.mRootSampleData != nullptr && layer.mRootSampleData == animation->mData &&
                layer.mRootSampleTime == previous) {
                from = layer.mRootSampleTranslation;
            } else {
                poser->SampleFirstJoints(previous, animation, 1);
                from = root[0].mTranslation;
            }
            // A previous time past the current one means the animation has looped. The way to the
            // end goes into wrap and counting restarts from frame 0: with z running from 0 to 100,
            // a previous 90 and a current 5 give wrap 10 and a movement of 5 - 0 + 10 = 15.
            // Without this the root would jump back by 85.
            if (previous > current) {
                poser->SampleFirstJoints(animation->mDuration, animation, 1);
                wrap = root[0].mTranslation - from;
                poser->SampleFirstJoints(0.0f, animation, 1);
                from = root[0].mTranslation;
            }
        }
        if (poser->SampleAnimation(current, animation)) {
            // The tracks are searched once for each animation the layer takes up, not each frame.
            if (layer.mRootTracksData != animation->mData) {
                layer.mRootTracksData = animation->mData;
                layer.mRootTranslated = WritesRootTranslation(*animation);
            }
            layer.mRootSampleData = layer.mRootTranslated ? animation->mData : nullptr;
            layer.mRootSampleTime = current;
            // Saved before the subtraction and the turn below change the joint, as the next frame
            // needs the animation's own position to start from.
            layer.mRootSampleTranslation = root[0].mTranslation;
        } else {
            layer.mRootSampleData = nullptr;
        }
        // With keepPreviousFrame the poser still holds the old previous time, so a later call can
        // extract the same stretch again.
        if (!keepPreviousFrame) poser->mPreviousTime = current;
        if (!absolute) {
            root[0].mTranslation.x = root[0].mTranslation.x - from.x + wrap.x;
            root[0].mTranslation.z = root[0].mTranslation.z - from.z + wrap.z;
        }
        // Comes after the subtraction: both samples are in the animation's own frame, and turning
        // just one of them would falsify the difference.
        TurnRoot(*poser, layer.mHeadingOffset);
        sum += layer.mWeight;
        if (sum <= BLEND_WEIGHT_EPSILON) continue;
        if (blended >= 0 && mRootRemap != nullptr)
            mRootRemap->Blend(*mLayers[blended].mPosers[POSE_CHANNEL_ROOT], *poser, layer.mWeight / sum);
        // Reached only by layers with a root poser and an animation, which is why the blend above
        // and the copy below can use this layer's poser without a null test.
        blended = i;
    }
    if (blended >= 0 && mOutputs[POSE_CHANNEL_ROOT] != nullptr)
        CopyJoints(*mLayers[blended].mPosers[POSE_CHANNEL_ROOT], *mOutputs[POSE_CHANNEL_ROOT]);
}

// ---- Events ----

const cAnimEvent* cAnimStateWorkspace::FindEvent(uint32_t key) const {
    for (int32_t i = mLayerCount - 1; i >= 0; --i) {
        const cAnimRef* ref = RequestRef(*this, i);
        const cAnimEvent* event = ref != nullptr ? ref->FindEvent(key) : nullptr;
        if (event != nullptr) return event;
    }
    return nullptr;
}

// Gives the event's start and length as fractions of layer 0's length, even if the event sits on
// another layer: frame 12 lasting 6 frames in 60 gives 0.2 and 0.1. Both pointers must be valid;
// they are written only when the result is true.
bool cAnimStateWorkspace::GetEventWindow(uint32_t key, float* start, float* length) const {
    for (int32_t i = 0; i < mLayerCount; ++i) {
        const cAnimRef* ref = RequestRef(*this, i);
        const cAnimEvent* event = ref != nullptr ? ref->FindEvent(key) : nullptr;
        if (event == nullptr) continue;
        // Without layer 0's frames there is nothing to place the event among.
        const float frames = GetLayerLength(0);
        if (!(frames > 0.0f)) return false;
        *start = event->mTime / frames;
        *length = event->mDuration / frames;
        return true;
    }
    return false;
}

// The fewest frames until an event of the key starts on any layer, or 0 while one is running. At
// time 0.5 of 60 frames, an event at frame 45 is 15 away, and one at frame 10 that has ended is 40
// away if the animation loops.
bool cAnimStateWorkspace::GetFramesToEvent(uint32_t key, float* frames) const {
    bool found = false;
    float best = 99999.9f;
    for (int32_t i = 0; i < mLayerCount; ++i) {
        const cAnimRef* ref = RequestRef(*this, i);
        const cAnimEvent* event = ref != nullptr ? ref->FindEvent(key) : nullptr;
        if (event == nullptr) continue;
        found = true;
        const float length = GetLayerLength(i);
        const float frame = length * mTime;
        float until = event->mTime - frame;
        if (frame >= event->mTime && frame <= event->mTime + event->mDuration)
            until = 0.0f;
        else if (until < 0.0f && ref->IsLooping())
            until += length;
        // An event that is over and does not come round again stays negative and is left out. If
        // no other remains, the result is still true and frames receives the large starting value,
        // so callers should be ready for it.
        if (until >= 0.0f) best = std::min(best, until);
    }
    if (found && frames != nullptr) *frames = best;
    return found;
}

float cAnimStateWorkspace::GetFramesInEvent(uint32_t key, float from, float to, int32_t depth) const {
    return FramesInEvents(*this, key, from, to, depth);
}

// Gives each layer's stretch of this frame in that layer's own frames, as the shared time means a
// different frame for each length. Stops at the first layer the list refuses, so the layers after
// it are not offered.
bool cAnimStateWorkspace::CollectActiveEvents(cActiveAnimEventList& list) const {
    for (int32_t i = 0; i < mLayerCount; ++i) {
        const cAnimRef* ref = RequestRef(*this, i);
        if (ref == nullptr) continue;
        const float length = GetLayerLength(i);
        if (!list.AddActiveEvents(*ref, this, mPreviousTime * length, mTime * length, length)) return false;
    }
    return true;
}

// ---- Replication ----

void tAnimWorkspaceSnapshot::Write(cByteStreamWriter& writer) const {
    // Snapshots are little-endian whatever the stream's own order.
    const int32_t order = writer.GetByteOrder();
    writer.SetByteOrder(BYTE_ORDER_LITTLE_ENDIAN);
    writer.WriteFloat(mTime);
    writer.WriteS32(mState);
    writer.WriteBytes(mPoseSummary, POSE_SUMMARY_BYTES);
    writer.WriteFloat(mBlendWeight);
    writer.WriteS32(mLayerCount);
    for (const tLayer& layer : mLayers) {
        writer.WriteFloat(layer.mWeight);
        writer.WriteU32(layer.mAnimRef);
        writer.WriteFloat(layer.mHeading);
    }
    writer.WriteS32(mMarker);
    writer.WriteS32(mPoseWarperCount);
    for (const uint32_t warper : mPoseWarpers) writer.WriteU32(warper);
    // The caller's byte order is put back, so whatever it writes next is not affected.
    writer.SetByteOrder(order);
}

// Unlike Write, this does not switch the byte order: a reader not already set to little-endian is
// refused before a byte is consumed. On failure the snapshot is left at its defaults, never half
// filled.
bool tAnimWorkspaceSnapshot::Read(cByteStreamReader& reader) {
    // Fields are gathered here and taken over only once they pass the checks below.
    tAnimWorkspaceSnapshot read;
    if (reader.GetUnread() < BYTES || reader.GetByteOrder() != BYTE_ORDER_LITTLE_ENDIAN) {
        *this = tAnimWorkspaceSnapshot{};
        return false;
    }
    read.mTime = reader.ReadFloat();
    read.mState = reader.ReadS32();
    for (uint8_t& byte : read.mPoseSummary) byte = reader.ReadU8();
    read.mBlendWeight = reader.ReadFloat();
    read.mLayerCount = reader.ReadS32();
    for (tLayer& layer : read.mLayers) {
        layer.mWeight = reader.ReadFloat();
        layer.mAnimRef = reader.ReadU32();
        layer.mHeading = reader.ReadFloat();
    }
    read.mMarker = reader.ReadS32();
    read.mPoseWarperCount = reader.ReadS32();
    for (uint32_t& warper : read.mPoseWarpers) warper = reader.ReadU32();
    // The counts bound loops over fixed arrays, and a NaN time would pass on to the posers.
    // ANIMSTATE_MAX itself is accepted, as it is the value of a workspace without a state.
    const bool valid = !reader.HasError() && std::isfinite(read.mTime) && read.mTime >= 0.0f && read.mTime <= 1.0f &&
                       read.mState >= 0 && read.mState <= ANIMSTATE_MAX && std::isfinite(read.mBlendWeight) &&
                       read.mLayerCount >= 0 && read.mLayerCount <= cAnimStateWorkspace::MAX_LAYERS &&
                       read.mPoseWarperCount >= 0 && read.mPoseWarperCount <= MAX_WORKSPACE_POSE_WARPERS;
    if (!valid) {
        dbLog("[ANIM] A workspace snapshot out of range was dropped\n");
        *this = tAnimWorkspaceSnapshot{};
        return false;
    }
    *this = read;
    return true;
}

// Records the requests rather than the bound layers, so a snapshot taken before a rebuild already
// carries the new animations. Pointers become references, which ApplySnapshot resolves against its
// own graph.
void cAnimStateWorkspace::TakeSnapshot(tAnimWorkspaceSnapshot* snapshot) const {
    *snapshot = tAnimWorkspaceSnapshot{};
    snapshot->mTime = mTime;
    snapshot->mState = mState;
    std::memcpy(snapshot->mPoseSummary, mPoseSummary, sizeof(mPoseSummary));
    snapshot->mBlendWeight = mBlendWeight;
    snapshot->mLayerCount = mLayerCount;
    for (int32_t i = 0; i < mLayerCount; ++i) {
        snapshot->mLayers[i].mWeight = mLayerRequests[i].mWeight;
        snapshot->mLayers[i].mAnimRef = GetStateGraphReference(mLayerRequests[i].mAnimRef);
    }
    snapshot->mMarker = mMarker;
    snapshot->mPoseWarperCount = mPoseWarperCount;
    for (int32_t i = 0; i < mPoseWarperCount; ++i) snapshot->mPoseWarpers[i] = GetStateGraphReference(mPoseWarpers[i]);
}

// Takes over time, state, requests and warpers but binds nothing: the layers follow at the next
// rebuild, which leaves alone those whose animation and weight already match. mPreviousTime is not
// changed.
void cAnimStateWorkspace::ApplySnapshot(const tAnimWorkspaceSnapshot& snapshot) {
    mTime = snapshot.mTime;
    const cAnimationManager* manager = cAnimationManager::Instance();
    mState = snapshot.mState >= 0 && snapshot.mState < ANIMSTATE_MAX ? snapshot.mState : ANIMSTATE_MAX;
    cStateGraphObject* node = manager != nullptr ? manager->GetStateNode(mState) : nullptr;
    // The category is checked before the cast, so a node of another kind leaves the workspace
    // without a state node.
    mStateNode =
        node != nullptr && node->GetCategory() == CATEGORY_ANIMSTATE ? static_cast<cAnimState*>(node) : nullptr;
    std::memcpy(mPoseSummary, snapshot.mPoseSummary, sizeof(mPoseSummary));
    mBlendWeight = snapshot.mBlendWeight;
    // A reference that names no animation reference of the loaded graph leaves its layer out.
    int32_t count = 0;
    const int32_t layers = std::clamp(snapshot.mLayerCount, 0, mLayerCapacity);
    for (int32_t i = 0; i < layers; ++i) {
        const cStateGraphObject* ref = FindStateGraphReference(snapshot.mLayers[i].mAnimRef);
        if (ref == nullptr || ref->GetCategory() != CATEGORY_ANIMREF) continue;
        // Requests close up over dropped ones: if the second of three layers is unknown, the third
        // becomes the second. The weights stay as received, since blending divides by their
        // running sum.
        mLayerRequests[count++] = tAnimLayerRequest{snapshot.mLayers[i].mWeight, static_cast<const cAnimRef*>(ref)};
    }
    for (int32_t i = count; i < MAX_LAYERS; ++i) mLayerRequests[i] = tAnimLayerRequest{};
    mLayerCount = count;
    mMarker = static_cast<uint8_t>(snapshot.mMarker);
    mPoseWarperCount = 0;
    const int32_t warpers = std::clamp(snapshot.mPoseWarperCount, 0, MAX_WORKSPACE_POSE_WARPERS);
    for (int32_t i = 0; i < warpers; ++i) {
        cStateGraphObject* warper = FindStateGraphReference(snapshot.mPoseWarpers[i]);
        if (warper == nullptr || warper->GetCategory() != CATEGORY_POSEWARPER) continue;
        // Warpers close up in the same way, and the slots behind them are set to null below.
        mPoseWarpers[mPoseWarperCount++] = static_cast<cAnimWarper*>(warper);
    }
    for (int32_t i = mPoseWarperCount; i < MAX_WORKSPACE_POSE_WARPERS; ++i) mPoseWarpers[i] = nullptr;
}

// ---- Debug ----

float cAnimStateWorkspace::DebugDraw(float x, float y, float lineHeight, bool showEvents) const {
    cDebugRender* render = GetDebugRender();
    const cAssetManager* assets = cAssetManager::Instance();
    char line[160];
    const auto draw = [&](bool highlight) {
        if (render != nullptr)
            render->DrawText(x, y, 1.0f, highlight ? 0.2f : 1.0f, highlight ? 0.2f : 1.0f, 1.0f, line, 0.0f, false,
                             1.0f);
        // The position moves on without a renderer too, so the returned y does not depend on there
        // being one.
        y += lineHeight;
    };
    std::snprintf(line, sizeof(line), "%0.0f%% (%d)", mBlendWeight * 100.0f, mMarker);
    draw(false);
    for (int32_t i = 0; i < mLayerCount; ++i) {
        const tAnimLayer& layer = mLayers[i];
        const uint32_t hash = GetLayerAnimHash(i);
        const int32_t bankSet = mBankSets[POSE_CHANNEL_BODY];
        const char* name = assets != nullptr && bankSet >= 0 && bankSet < NUM_ANIM_BANK_CHANNELS
                               ? assets->FindAnimationEntry(bankSet, hash)
                               : nullptr;
        // Falls back to 30 frames a second when the layer has no rate, as the rate divides the
        // times printed below.
        const float rate =
            layer.mAnimRef != nullptr && layer.mAnimRef->mDataRate > 0.0f ? layer.mAnimRef->mDataRate : 30.0f;
        const float length = GetLayerLength(i);
        const cAnimationPoser* poser = layer.mPosers[POSE_CHANNEL_BODY];
        const tAnimation* animation = poser != nullptr ? poser->GetAnimation() : nullptr;
        const float frame = poser != nullptr ? poser->GetFramePosition() : 0.0f;
        const float total = animation != nullptr ? static_cast<float>(animation->mNumFrames) : 0.0f;
        // An animation whose name is known takes two lines; otherwise its hash and times share
        // one.
        if (name != nullptr) {
            std::snprintf(line, sizeof(line), "%0.0f%% %s", layer.mWeight * 100.0f, name);
            draw(false);
            std::snprintf(line, sizeof(line), "      %0.2fs/%0.2fs (%0.1f/%0.1f=%.3f)", GetCurrentFrame() / rate,
                          length / rate, frame, total, mTime);
        } else {
            std::snprintf(line, sizeof(line), "%0.0f%% %X %0.4fs/%0.4fs (%0.1f/%0.1f=%.3f)", layer.mWeight * 100.0f,
                          hash, GetCurrentFrame() / rate, length / rate, frame, total, mTime);
        }
        draw(false);
        if (!showEvents || layer.mAnimRef == nullptr) continue;
        const float current = length * mTime;
        for (int32_t e = 0; e < layer.mAnimRef->GetEventCount(); ++e) {
            const cAnimEvent* event = layer.mAnimRef->GetEvent(e);
            const float end = event->mTime + event->mDuration;
            std::snprintf(line, sizeof(line), "%X %0.3f->%0.3f ", event->mNameOrNumber, event->mTime, end);
            // Highlights the event while the layer's current frame lies inside it, both ends
            // included.
            draw(current >= event->mTime && current <= end);
        }
    }
    return y;
}

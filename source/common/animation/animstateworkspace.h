// The animation workspace: what one state of a controller plays. Up to four weighted layers share one
// normalised time; each layer samples its animation through one poser per pose channel, and the layers
// blend into one output pose per channel. The workspace advances time at the animations' data rates,
// extracts root motion, answers the event queries and writes and reads its replication snapshot.
// Workspaces and pose tags come from the pools the actor manager publishes while it builds its actors.
#pragma once

#include <cstdint>

#include "library/renderlib/common/animationposer.h"
#include "library/renderlib/common/animdecompressionbuffer.h"
#include "library/systemlib/common/math.h"
#include "source/common/animation/animstatenames.h"

class cActiveAnimEventList;
class cAnimEvent;
class cAnimRef;
class cAnimState;
class cAnimStateController;
class cAnimWarper;
class cAnimationPoseBuffer;
class cBoneRemap;
class cByteStreamReader;
class cByteStreamWriter;
class cGameActor;
class cModel;
class cStateGraphObject;

// Pose channels, counted from 0 here (the main rig's root channel first): root, body, hand, face.
constexpr int32_t NUM_POSE_CHANNELS = 4;
constexpr int32_t POSE_CHANNEL_ROOT = 0;
constexpr int32_t POSE_CHANNEL_BODY = 1;
constexpr int32_t POSE_CHANNEL_HAND = 2;
constexpr int32_t POSE_CHANNEL_FACE = 3;
// A bank set that holds no animations: the channel is not looked up.
constexpr int32_t NO_BANK_SET = 5;
// Remaps of a controller: a blend and an output remap for each of the body, hand and face channels.
constexpr int32_t NUM_CONTROLLER_REMAPS = 6;

// A weight at or below this counts as none: a request of that weight ends the list, and a weight
// change of that size does not rebuild a layer.
constexpr float LAYER_WEIGHT_EPSILON = 1e-20f;
// Layers and workspaces whose weights sum to no more than this take no part in a blend.
constexpr float BLEND_WEIGHT_EPSILON = 1e-6f;

// What a controller is built from; each of its workspaces takes the channels, the layer capacity and
// the pose buffer from it.
struct tAnimPoseChannelDesc {
    bool mPresent = false;
    int32_t mBankSet = NO_BANK_SET;  // the bank channel its animations are looked up in
    const void* mPoserParameter = nullptr;
    int32_t mJointCount = 0;  // joints of the rig the channel plays
};
struct tAnimStateControllerDesc {
    cGameActor* mActor = nullptr;
    tAnimPoseChannelDesc mChannels[NUM_POSE_CHANNELS];
    bool mExtraPose = false;  // no controller asks for it
    int32_t mUnused = 5;
    cAnimationPoseBuffer* mPoseBuffer = nullptr;
    cBoneRemap* mRemaps[NUM_CONTROLLER_REMAPS] = {};
    bool mPoseWarpers = false;
    int32_t mLayers = 2;
};

// Ties a workspace's body-channel output to the actor's pose buffer and, once the actor has a skeleton
// kind, to that kind's character model. One of the actor manager's pool of 224.
class cPoseTag {
public:
    void Tie(cAnimationPoser* output, cAnimationPoseBuffer* buffer, const cModel* model) {
        mOutput = output;
        mPoseBuffer = buffer;
        mModel = model;
    }
    void Rebind(const cModel* model) { mModel = model; }
    void Release() { Tie(nullptr, nullptr, nullptr); }

    cAnimationPoser* mOutput = nullptr;
    cAnimationPoseBuffer* mPoseBuffer = nullptr;
    const cModel* mModel = nullptr;
};

// One layer: its weight and animation reference, the offsets that align it with the actor, and per
// channel a poser with the view of the animation bound to it.
struct tAnimLayer {
    float mWeight = 0.0f;
    const cAnimRef* mAnimRef = nullptr;
    float mHeadingOffset = 0.0f;
    COORD3 mPositionOffset{0.0f, 0.0f, 0.0f};
    cAnimationPoser* mPosers[NUM_POSE_CHANNELS] = {};
    tAnimation mAnimations[NUM_POSE_CHANNELS];
    // The root joint's translation as the root motion last sampled it, at that time from those bytes: the
    // next frame's motion starts from that time, so it is not sampled a second time there.
    const uint8_t* mRootSampleData = nullptr;
    float mRootSampleTime = 0.0f;
    COORD3 mRootSampleTranslation{0.0f, 0.0f, 0.0f};
    // Whether the animation of those bytes has a track that writes the root's translation: without one
    // the root keeps what the motion left there, which is not the sample's.
    const uint8_t* mRootTracksData = nullptr;
    bool mRootTranslated = false;
};

// What a state asks a workspace to play: one animation reference (or none) with its weight.
struct tAnimLayerRequest {
    float mWeight = 0.0f;
    const cAnimRef* mAnimRef = nullptr;
};

constexpr int32_t POSE_SUMMARY_BYTES = 80;
constexpr int32_t MAX_WORKSPACE_POSE_WARPERS = 4;

// The replication snapshot of a workspace; references are load-order indices of the state graph
// (NO_STATE_GRAPH_REFERENCE for none).
struct tAnimWorkspaceSnapshot {
    static constexpr int32_t BYTES = 168;
    float mTime = 0.0f;
    int32_t mState = ANIMSTATE_MAX;
    uint8_t mPoseSummary[POSE_SUMMARY_BYTES] = {};
    float mBlendWeight = 0.0f;
    int32_t mLayerCount = 0;
    struct tLayer {
        float mWeight = 0.0f;
        uint32_t mAnimRef = 0xFFFFFFFFu;
        float mHeading = 0.0f;
    } mLayers[4];
    int32_t mMarker = 0;
    int32_t mPoseWarperCount = 0;
    uint32_t mPoseWarpers[MAX_WORKSPACE_POSE_WARPERS] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};

    // The 168 bytes, little-endian.
    void Write(cByteStreamWriter& writer) const;
    // False, and the snapshot left cleared, when the bytes run out, the reader is not little-endian, or
    // a count, the state or the time is out of range.
    bool Read(cByteStreamReader& reader);
};

class cAnimStateWorkspace {
public:
    static constexpr int32_t MAX_LAYERS = 4;

    cAnimStateWorkspace() = default;
    ~cAnimStateWorkspace();
    cAnimStateWorkspace(const cAnimStateWorkspace&) = delete;
    cAnimStateWorkspace& operator=(const cAnimStateWorkspace&) = delete;

    // Creates the posers of every layer and of the outputs for the present channels, takes a pose tag,
    // then Reset. Once only: posers are rebound afterwards, never made again.
    void Init(const tAnimStateControllerDesc& desc, cAnimStateController* controller);
    // Idle: no state, no layers, posers unbound, weight 1; the marker stays.
    void Reset();
    // Binds every poser to the character model of its channel (null leaves it), the pose tag to the
    // kind's model; then Reset, with the requests cleared.
    void RebindModels(int32_t skeletonKind, const cModel* const models[NUM_POSE_CHANNELS]);
    // Releases the animation bindings, so that banks can unload; with rebind, every layer binds its
    // animation again from the banks resident at its next sample.
    void ReleaseAnimations(bool rebind = false);

    // ---- Layers ----
    // Copies the requests (a count outside 0 to the layer capacity is held to it), sets the layer count,
    // raises the marker (255 wraps to 0) and answers its new value; the layers follow at the next rebuild.
    int32_t SetLayerRequests(int32_t count, const tAnimLayerRequest* requests);
    void RebuildLayers();
    // Rebuilds when layers are counted but layer 0 has no animation reference yet.
    void RebuildIfNeeded();
    bool HasLayers() const { return mLayerCount > 0; }
    const tAnimLayerRequest* GetLayerRequests(int32_t* count) const {
        if (count != nullptr) *count = mLayerCount;
        return mLayerRequests;
    }
    uint32_t GetCurrentAnimHash() const { return GetLayerAnimHash(0); }
    uint32_t GetLayerAnimHash(int32_t layer) const;
    // Frames of the animation bound to the layer's first bound poser (root, else body); 0 without one.
    float GetLayerLength(int32_t layer) const;
    float GetDataRate() const;
    float GetCurrentFrame() const { return GetLayerLength(0) * mTime; }
    bool HasChannelAnimation(int32_t channel) const;
    bool HasChannel3Animation() const { return HasChannelAnimation(POSE_CHANNEL_HAND); }
    bool HasChannel4Animation() const { return HasChannelAnimation(POSE_CHANNEL_FACE); }
    cAnimationPoser* GetOutput(int32_t channel) const {
        return channel >= 0 && channel < NUM_POSE_CHANNELS ? mOutputs[channel] : nullptr;
    }
    int32_t GetLayerCapacity() const { return mLayerCapacity; }
    // Takes a pose tag from the published pool, else the heap, unless the workspace has one.
    void TakePoseTag();

    // ---- Time ----
    // The time step at the layers' weighted data rate over their weighted length; the hold counts down
    // first and stops the time while above 0. Wrapping and clamping are the controller's.
    void Advance(float elapsed);
    // Every poser's current and previous frame from the time and the previous time.
    void ApplyTime();
    void ApplyTimeNoPrevious();
    bool HasWrapped() const { return mTime < mPreviousTime; }
    // Starts the workspace at a time: the previous time is the same, so nothing counts as wrapped.
    void SetTime(float time) {
        mTime = time;
        mPreviousTime = time;
    }

    // ---- Poses ----
    // Samples every layer's body, hand and face posers and blends the layers per channel into the
    // outputs through the blend remaps (indexed like the controller's: 0 body, 2 hand, 4 face).
    void SampleLayers(cBoneRemap* const remaps[NUM_CONTROLLER_REMAPS]);
    // Rebuilds; on the main controller, samples the root channel of every layer and blends the root
    // motion since the previous frame into the root output.
    void ExtractRootMotion(bool keepPreviousFrame);
    // The pose-warper list in its four groups (early, none, late or aim, last): on the workspace's own
    // pose before the mix, and on the mixed pose (see animwarpers.h).
    void RunPoseWarpersPreBlend(const MATRIX44& root);
    void RunPoseWarpersPostBlend(const MATRIX44& root);

    // ---- Events ----
    // The first event of the key on the last layer that has one; null when none does.
    const cAnimEvent* FindEvent(uint32_t key) const;
    // Start and length of the first event of the key over the requests, over layer 0's length; false
    // when none has it or layer 0 has no length.
    bool GetEventWindow(uint32_t key, float* start, float* length) const;
    // The fewest frames until an event of the key begins (0 inside one, across the loop when looping);
    // false when no layer has one.
    bool GetFramesToEvent(uint32_t key, float* frames) const;
    // Frames of from..to inside events of the key on the requested layers, looking at most depth
    // events deep.
    float GetFramesInEvent(uint32_t key, float from, float to, int32_t depth) const;
    // Appends (event, workspace) pairs for every layer's events whose window this frame touched;
    // false once the list is full (the surplus dropped).
    bool CollectActiveEvents(cActiveAnimEventList& list) const;

    // ---- Replication ----
    void TakeSnapshot(tAnimWorkspaceSnapshot* snapshot) const;
    // References that no longer name an object of the loaded graph are left out.
    void ApplySnapshot(const tAnimWorkspaceSnapshot& snapshot);

    // ---- Debug ----
    // Lines of text from the position down, lineHeight apart; answers the y after the last line.
    float DebugDraw(float x, float y, float lineHeight, bool showEvents) const;

    // The state this workspace plays (ANIMSTATE_MAX none) and its node.
    int32_t mState = ANIMSTATE_MAX;
    cAnimState* mStateNode = nullptr;
    int32_t mLayerCount = 0;
    tAnimLayer mLayers[MAX_LAYERS];
    tAnimLayerRequest mLayerRequests[MAX_LAYERS];
    // The normalised time 0 to 1, and the time it had before the last step: a looping animation that
    // passed its end has wrapped (time below the previous time).
    float mTime = 0.0f;
    float mPreviousTime = 0.0f;
    cAnimationPoser* mOutputs[NUM_POSE_CHANNELS] = {};
    cPoseTag* mPoseTag = nullptr;
    bool mPoseTagFromHeap = false;
    uint8_t mPoseSummary[POSE_SUMMARY_BYTES] = {};
    int32_t mPoseWarperCount = 0;
    cAnimWarper* mPoseWarpers[MAX_WORKSPACE_POSE_WARPERS] = {};
    float mHoldTime = 0.0f;  // while above 0 the time stands
    float mStartTime = -1.0f;
    // The weight against the other workspace of the controller's pair, 1 when fully in.
    float mBlendWeight = 1.0f;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    float mRotationAngle = 0.0f;
    QUAT mRotation{0.0f, 0.0f, 0.0f, 1.0f};
    bool mRebuild = false;
    // The generation count of the layer requests: each new set of requests raises it.
    uint8_t mMarker = 0;
    // The actor and controller that own the workspace; null for a workspace of no actor.
    cGameActor* mActor = nullptr;
    cAnimStateController* mController = nullptr;
    int32_t mLayerCapacity = MAX_LAYERS;
    // From the controller's description: the bank set of each channel, and whether the root channel is
    // present (the main controller).
    int32_t mBankSets[NUM_POSE_CHANNELS] = {NO_BANK_SET, NO_BANK_SET, NO_BANK_SET, NO_BANK_SET};
    bool mMain = false;
    bool mInitialised = false;
    // Blends the layers' root channels: the identity over the root rig's joints.
    cBoneRemap* mRootRemap = nullptr;

private:
    bool LayerNeedsRebuild(int32_t layer) const;
    void BindPoser(tAnimLayer& layer, int32_t channel);
    void UnbindLayer(tAnimLayer& layer);
};

// References to state-graph objects across peers and replays: the object's load-order place in the
// animation manager (class and index in its class), NO_STATE_GRAPH_REFERENCE for none or when there is
// no manager.
constexpr uint32_t NO_STATE_GRAPH_REFERENCE = 0xFFFFFFFFu;
uint32_t GetStateGraphReference(const cStateGraphObject* object);
cStateGraphObject* FindStateGraphReference(uint32_t reference);

// The published pools: workspaces and pose tags come from them while the actor manager builds its
// actors, and from the heap otherwise.
extern tRecordPool<cAnimStateWorkspace>* gCurrentWorkspacePool;
extern tRecordPool<cPoseTag>* gCurrentPoseTagPool;
// Posers an actor's controllers take from the render library's pool: workspaces x (layers + outputs)
// per present channel.
int32_t CountControllerPosers(const tAnimStateControllerDesc& desc, int32_t workspaces);

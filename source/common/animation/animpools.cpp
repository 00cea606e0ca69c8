// The published record pools and the workspaces' least operations.
#include "source/common/animation/animpools.h"

#include <new>

#include "library/systemlib/common/memory.h"
#include "source/common/animation/animstates.h"

// Holds the two published pool pointers, null until something sets them, and the layer operations
// of a workspace. Control goes from request to layer: SetLayerRequests stores what should play and
// empties the layers' animation pointers, and RebuildLayers then copies the requests in. Between
// the two calls both event lookups find nothing, because they search only the layers' animations.
tRecordPool<tAnimWorkspace>* gCurrentWorkspacePool = nullptr;
tRecordPool<tPoseLink>* gCurrentPoseLinkPool = nullptr;

// The first positive length wins: the clip's own, then blend source 0, then source 1. With a clip
// length of 0 and sources of 0 and 1.2 the result is 1.2.
float tAnimWorkspace::GetLayerTime(int32_t layer) const {
    if (layer < 0 || layer >= mLayerCount || layer >= MAX_LAYERS) return 0.0f;
    const tAnimLayer& played = mLayers[layer];
    if (played.mClipLength > 0.0f) return played.mClipLength;
    if (played.mBlendSourceLengths[0] > 0.0f) return played.mBlendSourceLengths[0];
    return played.mBlendSourceLengths[1] > 0.0f ? played.mBlendSourceLengths[1] : 0.0f;
}

float tAnimWorkspace::GetLayerLength(int32_t layer) const {
    // The range is checked here as well as in GetLayerTime, because mLayers is indexed before that
    // call.
    if (layer < 0 || layer >= mLayerCount || layer >= MAX_LAYERS) return 0.0f;
    const cAnimRef* ref = mLayers[layer].mAnimRef;
    return GetLayerTime(layer) * (ref != nullptr ? ref->mDataRate : 30.0f);
}

int32_t tAnimWorkspace::SetLayerRequests(int32_t count, const tAnimLayerRequest* requests) {
    // A null array or negative count keeps no layers, and a count above MAX_LAYERS is cut to it.
    const int32_t kept = requests == nullptr || count < 0 ? 0 : count < MAX_LAYERS ? count : MAX_LAYERS;
    for (int32_t i = 0; i < MAX_LAYERS; ++i) {
        mLayerRequests[i] = i < kept ? requests[i] : tAnimLayerRequest{};
        mLayers[i].mAnimRef = nullptr;
    }
    mLayerCount = kept;
    // The marker rises on every call, even for identical requests, so a caller holding an older
    // value can tell that the layers were requested again.
    return ++mMarker;
}

void tAnimWorkspace::RebuildLayers() {
    for (int32_t i = 0; i < mLayerCount && i < MAX_LAYERS; ++i) {
        mLayers[i].mAnimRef = mLayerRequests[i].mAnimRef;
        mLayers[i].mWeight = mLayerRequests[i].mWeight;
    }
}

// Gives the event's stored time and duration from the lowest layer that has it, whatever that
// layer's weight. The outputs stay untouched when the result is false.
bool tAnimWorkspace::FindEvent(uint32_t hash, float* start, float* length) const {
    for (int32_t i = 0; i < mLayerCount && i < MAX_LAYERS; ++i) {
        const cAnimRef* ref = mLayers[i].mAnimRef;
        const cAnimEvent* event = ref != nullptr ? ref->FindEvent(hash) : nullptr;
        if (event == nullptr) continue;
        *start = event->mTime;
        *length = event->mDuration;
        return true;
    }
    return false;
}

bool tAnimWorkspace::GetEventWindow(uint32_t hash, float* start, float* length) const {
    for (int32_t i = 0; i < mLayerCount && i < MAX_LAYERS; ++i) {
        const cAnimRef* ref = mLayers[i].mAnimRef;
        const cAnimEvent* event = ref != nullptr ? ref->FindEvent(hash) : nullptr;
        if (event == nullptr) continue;
        // A layer of no length has no frames to place the event among.
        const float frames = GetLayerLength(i);
        // The first layer with the event decides, so the search ends here without trying later
        // layers. Otherwise an event at 15 lasting 6 in a layer of 60 frames gives 0.25 and 0.1.
        if (!(frames > 0.0f)) return false;
        *start = event->mTime / frames;
        *length = event->mDuration / frames;
        return true;
    }
    return false;
}

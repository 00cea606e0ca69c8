// The asset interface: what the audio store, the request state and a sound effect's parent use for every
// playable asset a bank holds (sound effect, sample, stream). Each asset keeps an interlocked reference
// count and the list of load requests that own it; owner nodes come from the store's pool.
#pragma once

#include <atomic>
#include <cstdint>

#include "library/audiolib/common/audiopool.h"

class cAudioLoadRequest;
class cAudioObject;
class cAudioRequestState;
class cAudioAssetInstance;

enum : int32_t {
    AUDIO_ASSET_SOUND_EFFECT = 1,
    AUDIO_ASSET_SAMPLE = 2,
    AUDIO_ASSET_STREAM = 3,
};

struct tAssetOwnerNode {
    cAudioLoadRequest* mOwner = nullptr;
    tAssetOwnerNode* mNext = nullptr;
};
using tAssetOwnerNodePool = cAudioPool<tAssetOwnerNode, false>;

class cAudioAsset {
public:
    cAudioAsset() = default;
    virtual ~cAudioAsset();
    cAudioAsset(const cAudioAsset&) = delete;
    cAudioAsset& operator=(const cAudioAsset&) = delete;

    // Gives the asset's data and the asset back to where they came from.
    virtual void Release() = 0;
    virtual int32_t GetKind() const = 0;
    virtual int32_t GetAssetHash() const { return mAssetHash; }
    virtual void SetAssetHash(int32_t hash) { mAssetHash = hash; }
    // A node from the store's owner pool at the head of the list; nothing when the pool is empty.
    virtual void AddOwner(cAudioLoadRequest* request);
    virtual void RemoveOwner(cAudioLoadRequest* request);
    virtual bool IsOwnedBy(const cAudioLoadRequest* request) const;
    // Every owner node back to the store's pool (dropped without a store).
    void ReleaseOwners();
    // Every owning load request's eviction rank becomes the id of the request that now plays the asset.
    virtual void SetEvictionRank(int32_t rank);
    virtual cAudioAssetInstance* CreateInstance(cAudioRequestState* request) = 0;
    virtual bool IsReady() = 0;
    virtual void ReleaseInstance(cAudioAssetInstance* instance) = 0;
    // Both refuse a non-zero selector with ERROR_NOT_IMPLEMENTED.
    virtual int32_t GetChannelCountFloat(int32_t selector, float* count) = 0;
    virtual int32_t GetChannelCount(int32_t selector, int32_t* count) = 0;
    virtual void ResumeInstance(cAudioAssetInstance* instance) = 0;
    virtual void PauseInstance(cAudioAssetInstance* instance) = 0;
    virtual void StopInstance(cAudioAssetInstance* instance, bool graceful) = 0;
    virtual void AdvanceInstance(cAudioAssetInstance* instance, int32_t targetTrack) = 0;
    virtual void UpdateInstance(cAudioAssetInstance* instance, float time) = 0;
    // What a request reads of the asset it resolved: the voices it can use at once, its mixer category
    // (0: none of its own), the object tree the remote tool edits and the child instance that plays one
    // of its objects. The plain kinds have one voice and neither tree nor category.
    virtual int32_t GetVoiceEstimate() const { return 1; }
    virtual int32_t GetMixerCategory() const { return 0; }
    virtual cAudioObject* GetObjectTree() { return nullptr; }
    virtual cAudioAssetInstance* FindInstanceOfObject(cAudioAssetInstance* /*instance*/,
                                                      const cAudioObject* /*object*/) {
        return nullptr;
    }

    int32_t AddReference() { return mRefCount.fetch_add(1) + 1; }
    int32_t DropReference() { return mRefCount.fetch_sub(1) - 1; }

private:
    std::atomic<int32_t> mRefCount{0};
    int32_t mAssetHash = -1;
    tAssetOwnerNode* mOwners = nullptr;
};

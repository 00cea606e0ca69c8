// The level's world-streaming components beside the zone loader: the streaming loader with its two
// priority passes, the zone unloader, the main-thread object creator, the streamed texture manager,
// the volume manager, the prop instance renderer, the prop definition table and the stream rate meter.
// They reach each other and the level through one tStreamingWorld, which the level fills.
#pragma once

#include <cstdint>

#include "library/renderlib/common/assetdefragmanager.h"

class cZoneManager;
class cZoneAsyncLoader;
class cZoneStreamingLoader;
class cZoneUnloader;
class cAsyncObjectCreator;
class cStreamingWorldTextureManager;
class cPropDefManager;
class cVolumeManager;
class cPropInstanceRenderer;
struct tStreamedPropDefinition;
struct tModelInstanceRecord;

// What a streamed prop definition's object is made of, once its files are in.
struct tStreamedPropVisuals {
    int32_t mModel = -1;
    int32_t mTextureSet = -1;
    int32_t mTextureSet2 = -1;
    int32_t mIcon = -1;
    int32_t mAnimation = -1;
    int32_t mIconGroup = -1;
};

// The file names of a streamed prop definition, as its item definition gives them (bare names; empty
// when the definition has none).
struct tStreamedPropFiles {
    static constexpr int32_t NAME_SIZE = 256;
    char mModel[NAME_SIZE] = {};
    char mTextureSet[NAME_SIZE] = {};
    char mTextureSet2[NAME_SIZE] = {};
    char mAnimation[NAME_SIZE] = {};
    char mIcon[NAME_SIZE] = {};
    char mItemName[NAME_SIZE] = {};
    char mMergedVisual[NAME_SIZE] = {};  // the visual's merged archive name, without ".big"
    uint32_t mFlags = 0;
};

// What the streaming components ask of the level and of the managers above the zone code (environment
// manager, character manager, asset manager). The defaults answer as a level without those managers.
class cStreamingWorldServices {
public:
    virtual ~cStreamingWorldServices() = default;
    virtual uint32_t GetLevelId() { return 0; }
    // The level's load counter that object-creator ids carry.
    virtual uint32_t GetLevelCounter() { return 0; }
    virtual bool IsLoadEverything() { return false; }
    virtual bool IsVacatingLoadHeap() { return false; }
    virtual bool IsPrioritySwitchOn() { return true; }
    // The heaps objects are made in: streaming world (models), texture heap and the copied-data heap.
    virtual int32_t GetModelHeap() { return 0; }
    virtual int32_t GetTextureHeap() { return 0; }
    // A finished colour-cube load (data none for a failed one), which the scene's lighting answers; the
    // data stay the loader's.
    virtual void OnColourCubeLoaded(uint32_t id, const void* data, uint32_t size) { (void)id, (void)data, (void)size; }
    virtual int32_t GetCopiedDataHeap() { return 0; }
    // The texture heap's free figures (the unloader's memory monitor).
    // False (nothing measured) without a texture heap.
    virtual bool GetTextureHeapFree(uint32_t* total, uint32_t* largest);
    virtual uint64_t GetTextureHeapSize() { return 0; }
    // The render library's defragmentation flags: no compaction of ours while either is set.
    virtual bool IsDefragmenterBusy() { return IsAssetDefragmentationBusy(); }

    // The shared stand-ins for files that could not be loaded (each answer gains a reference).
    virtual int32_t TakeMissingPropModel() { return -1; }
    virtual int32_t TakeDefaultTextureSet() { return -1; }
    virtual int32_t TakeDefaultIcon() { return -1; }
    // Icon groups of the environment manager's icon group manager: the group, or -1.
    virtual int32_t CreateIconGroup(const int32_t* textures, int32_t count) {
        (void)textures, (void)count;
        return -1;
    }
    virtual void ReleaseIconGroup(int32_t group) { (void)group; }
    // Animation banks in the weapon animation slots; the change counter of a slot (0 to 27).
    virtual bool LoadWeaponAnimationBank(int32_t player, int32_t slot, const void* buffer, uint32_t size) {
        (void)player, (void)slot, (void)buffer, (void)size;
        return false;
    }
    virtual void ReleaseWeaponAnimationBank(int32_t slot) { (void)slot; }
    // The asset manager's item model slot of a named stream record (kind 's'): whether a load is to be
    // issued for it (false when the sender may not name the slot, or its model is issued already), and
    // the state the loader moves it to (2 issued, 3 complete). Without a slot table every load goes.
    virtual bool AttachSlotModel(int32_t player, int32_t slot, const char* name) {
        (void)player, (void)slot, (void)name;
        return true;
    }
    virtual void SetSlotModelState(int32_t slot, int32_t state) { (void)slot, (void)state; }
    virtual void BumpWeaponAnimationSlot(int32_t slot) { (void)slot; }
    virtual int32_t GetCurrentPlayer() { return 0; }
    // Character models and texture sets: an index, or -1.
    virtual int32_t SetCharacterModel(int32_t model, int32_t zoneByte, int32_t heap) {
        (void)model, (void)zoneByte, (void)heap;
        return -1;
    }
    virtual int32_t SetCharacterTextureSet(int32_t textureSet, int32_t zoneByte, int32_t heap) {
        (void)textureSet, (void)zoneByte, (void)heap;
        return -1;
    }
    // Streamed props: their visuals, an alternate texture set (false when the prop is gone), their
    // file names and their streaming score.
    virtual void SetStreamedPropVisuals(uint32_t propId, const tStreamedPropVisuals& visuals) {
        (void)propId, (void)visuals;
    }
    virtual bool SetPropAlternateTextureSet(uint32_t propId, int32_t textureSet) {
        (void)propId, (void)textureSet;
        return false;
    }
    virtual bool GetStreamedPropFiles(const tStreamedPropDefinition& definition, tStreamedPropFiles* files) {
        (void)definition, (void)files;
        return false;
    }
    virtual int32_t GetStreamedPropPriority(const tStreamedPropDefinition& definition) {
        (void)definition;
        return 0;
    }
    virtual void StreamOutStreamedProp(uint32_t propId) { (void)propId; }
    // Whether a file exists loose in the game's file set.
    virtual bool FileExists(const char* path);
    // The files of the item definition of that name (the bulk prop types); false without one.
    virtual bool GetItemFiles(const char* itemName, tStreamedPropFiles* files) {
        (void)itemName, (void)files;
        return false;
    }
    virtual const char* GetLevelBaseName(int32_t levelId) {
        (void)levelId;
        return "";
    }
    // The level's octree: a handle, or -1.
    virtual int32_t AddOctreeEntry(int32_t kind, uint32_t flags, uint32_t key, const float (&box)[6]) {
        (void)kind, (void)flags, (void)key, (void)box;
        return -1;
    }
    virtual void RemoveOctreeEntry(int32_t handle, int32_t kind, uint32_t key) { (void)handle, (void)kind, (void)key; }
};

// The level's streaming members, filled by the level; a null member is a component the level lacks.
struct tStreamingWorld {
    cStreamingWorldServices* mServices = nullptr;
    cZoneManager* mZoneManager = nullptr;
    cZoneAsyncLoader* mLoader = nullptr;
    cZoneStreamingLoader* mStreamingLoader = nullptr;
    cZoneUnloader* mUnloader = nullptr;
    cAsyncObjectCreator* mObjectCreator = nullptr;
    cStreamingWorldTextureManager* mTextureManager = nullptr;
    cPropDefManager* mPropDefs = nullptr;
    cVolumeManager* mVolumes = nullptr;
    cPropInstanceRenderer* mBulkRenderer = nullptr;

    cStreamingWorldServices& Services() const;
};

// The priority an object's zone computes for it now (streamed props through zone 0); the unload
// threshold + 1 when its zone or prop is gone.
int32_t GetStreamingObjectPriority(const tStreamingWorld& world, int32_t zone, int32_t object);
// A static prop's instance record in a loaded zone; null for a zone or index that is not there.
const tModelInstanceRecord* FindStaticPropRecord(const tStreamingWorld& world, int32_t zone, int32_t object);

class cZoneLoadRequest;
struct tAsyncFileOperation;

// What the asynchronous zone loader asks of the streaming world, and where its finished loads go.
class cStreamingWorldLoaderOwner;
void AttachStreamingWorldToLoader(tStreamingWorld& world, cStreamingWorldLoaderOwner& owner);
void DetachStreamingWorldFromLoader(tStreamingWorld& world);

// The streaming rate: at most every 0.1 s the amount counted since the last sample becomes a sample
// (amount x 100 / elapsed seconds) in a ring of 10, and the average of the ring is kept.
class cStreamRateMeter {
public:
    static constexpr int32_t NUM_SAMPLES = 10;
    static constexpr double SAMPLE_SECONDS = 0.1;

    void Count(uint32_t amount) { mCounted += amount; }
    void Update(double now);
    float GetAverage() const { return mAverage; }
    int32_t GetSampleCount() const { return mSampleCount; }

private:
    float mSamples[NUM_SAMPLES] = {};
    int32_t mNext = 0;
    int32_t mSampleCount = 0;
    double mLastSampleTime = -1.0;
    uint64_t mCounted = 0;
    float mAverage = 0.0f;
};

#include "source/common/ai/zonemanager/asyncobjectcreator.h"
#include "source/common/ai/zonemanager/propdefmanager.h"
#include "source/common/ai/zonemanager/propinstancerenderer.h"
#include "source/common/ai/zonemanager/streamingworldtexturemanager.h"
#include "source/common/ai/zonemanager/volumemanager.h"
#include "source/common/ai/zonemanager/zoneasyncloaderqueue.h"
#include "source/common/ai/zonemanager/zonestreamingloader.h"
#include "source/common/ai/zonemanager/zoneunloader.h"

class cStreamingWorldLoaderOwner : public cLoadRequestOwner {
public:
    explicit cStreamingWorldLoaderOwner(tStreamingWorld& world) : mWorld(world) {}
    uint32_t ResolveAsyncObjectId(uint32_t id) override;
    int32_t GetAsyncObjectRowType(uint32_t id) override;
    int32_t GetObjectPriority(uint32_t id) override;
    int32_t GetUnloadThreshold() override;
    bool HasDetailPartner(uint32_t id) override;
    tLoadRequestValidity CheckStreamedTexture(const cZoneLoadRequest& request) override;
    bool IsPrioritySwitchOn() override;
    bool IsResident(const cZoneLoadRequest& request, bool registerAssets) override;
    void AddPendingPiece(const cZoneLoadRequest& request) override;
    // The loader's finish of a request (main thread): cancelled and resident object loads, streamed
    // texture reloads.
    static void OnLoadFinished(void* owner, cZoneLoadRequest& request, const tAsyncFileOperation& result);

private:
    tStreamingWorld& mWorld;
};

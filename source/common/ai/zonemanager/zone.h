// One loaded zone: the live form of its organisation archive (static props, the zone's geometry
// object, instance groups, occluders, lighting probes, lights and volumes), its collision, and the
// streaming of its static props. What the zone hands to the octree, the light manager, physics, the
// volume manager and the event system goes through cZoneServices, which the level fills with the
// real managers.
#pragma once

#include <cstdint>

#include "source/common/ai/zonemanager/zonefile.h"

class cBigFile;
class cZoneManager;
struct tOccluderEntry;
struct tOccluderMesh;
struct tZoneFileCallback;
struct tZonePropState;

// Octree entry kinds the zone registers.
enum eZoneOctreeKind : int32_t {
    ZONE_OCTREE_PROP = 0,
    ZONE_OCTREE_WAITING = 1,
    ZONE_OCTREE_OCCLUDER = 2,
    ZONE_OCTREE_LIGHT = 3,
    ZONE_OCTREE_PROBE = 4,
    ZONE_OCTREE_GROUP = 5,
    ZONE_OCTREE_GROUP_PROP = 6,
};

constexpr int32_t ZONE_MAX_COLLISION_MESHES = 32;
constexpr float ZONE_PROBE_HALF_SIZE = 200.0f;

// Second flag word of a static prop's state.
constexpr uint32_t ZONE_PROP_MODEL_PRESENT = 1u << 0;
constexpr uint32_t ZONE_PROP_TEXTURE_PRESENT = 1u << 1;
constexpr uint32_t ZONE_PROP_SET_UP = 1u << 2;
constexpr uint32_t ZONE_PROP_PLACED = 1u << 3;
constexpr uint32_t ZONE_PROP_FULLY_LOADED = 0xFu;
// First flag word: the zone geometry object.
constexpr uint32_t ZONE_PROP_GEOMETRY_OBJECT = 1u << 8;
// Physics body flags turned by record flag bit 5.
constexpr uint32_t ZONE_BODY_FLAG_MOVABLE = 0x400;
constexpr uint32_t ZONE_BODY_FLAG_FIXED = 0x400000;

// A prop creation request for a dynamic instance (sent as a type-17 event by the services).
struct tZonePropCreation {
    int32_t mInstanceId;
    float mPosition[3];
    float mRotation[4];
    const char* mItemName;
    const char* mInstanceName;
    bool mForce;
    uint32_t mFlags;  // 0xE0
    uint32_t mRecordFlags;
};

// A static prop's collision handed to the physics world: its meshes (in the prop's own space for an
// instance, in world space for the zone's own geometry, which passes instance -1) and the record's
// placement of them.
struct tZoneStaticBody {
    int32_t mZone = -1;
    int32_t mInstance = -1;
    const char* mName = nullptr;
    const tZoneCollisionMesh* mMeshes = nullptr;
    int32_t mMeshCount = 0;
    float mPosition[3] = {0.0f, 0.0f, 0.0f};
    float mRotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};  // x, y, z, w
};

class cZoneServices {
public:
    virtual ~cZoneServices() = default;

    // The level's octree; a handle, or -1.
    virtual int32_t AddOctreeEntry(int32_t, uint32_t, uint32_t, const float (&)[6]) { return -1; }
    virtual void RemoveOctreeEntry(int32_t, int32_t, uint32_t) {}
    // The light manager: an index, or -1.
    virtual int32_t AddProbe(const float*, const float (&)[3]) { return -1; }
    virtual void RemoveProbe(int32_t) {}
    virtual int32_t AddLight(const tZoneLightRecord&) { return -1; }
    virtual void RemoveLight(uint32_t) {}
    // Physics: a prop's bodies made from its meshes and taken out again; the flags come back so the
    // fixed-body rule can turn them. A zone manager without a level (its own tests) places nothing.
    virtual uint32_t PlaceStaticProp(const tZoneStaticBody&, uint32_t flags) { return flags; }
    virtual void RemoveStaticProp(int32_t, int32_t) {}
    // The volume manager: the zone's volumes handed over and taken back when the zone goes.
    virtual void AddVolumes(const tConvexVolume*, const tVolumeRecord*, int32_t) {}
    virtual void ClearVolumes() {}
    virtual void AddToCrowdSprites(int32_t, int32_t) {}
    // A destroyed instance leaves the unloader (true when it held it), else the streaming loader, and
    // the audio manager hears that its point is active.
    virtual bool RemoveFromUnloader(int32_t, int32_t) { return false; }
    virtual void RemoveFromStreamingLoader(int32_t, int32_t) {}
    virtual void SetAudioPointActive(const float (&)[3]) {}  // neutral until game audio
    // Streaming: the positions priorities are measured from, the unload threshold, a streamed prop's
    // priority, and where resident and wanted props go.
    virtual void GetStreamingPosition(float (&position)[3]) { position[0] = position[1] = position[2] = 0.0f; }
    virtual void GetViewPosition(float (&position)[3]) { GetStreamingPosition(position); }
    virtual int32_t GetUnloadThreshold() { return 0; }
    virtual int32_t GetStreamedPropPriority(int32_t) { return GetUnloadThreshold() + 1; }
    virtual void AddToStreamingLoader(int32_t, int32_t, int32_t) {}
    virtual void PushToUnloader(int32_t, int32_t, int32_t) {}
    // A prop's textures arrived at full detail; a prop's wanted detail level changed; a prop lets its
    // model and texture set go.
    virtual void OnPropTexturesReady(int32_t, int32_t, uint32_t, int32_t, int32_t) {}
    virtual void OnPropTextureLevelChanged(int32_t, int32_t, uint32_t, int32_t, int32_t, int32_t) {}
    virtual void ReleasePropResources(int32_t, int32_t, int32_t, int32_t) {}
    // The bulk prop type of a model (-1: the prop draws on its own), and one instance handed to it.
    virtual int32_t FindBulkType(const char*) { return -1; }
    virtual void AddBulkInstance(int32_t, uint32_t, const tZonePropState&) {}
    // A resident prop without a bulk type draws itself, through the static prop the level keeps for it.
    virtual void DrawStaticProp(int32_t /*zone*/, int32_t /*instance*/) {}
    // The zone's frame: each static prop the level keeps for it runs its own frame step.
    virtual void TickStaticProps(int32_t /*zone*/, float /*seconds*/) {}
    // Dynamic instances.
    virtual bool IsLoadEverything() { return false; }
    virtual float StreamingScore(const tModelInstanceRecord&) { return 0.0f; }
    virtual bool HasItem(const char*) { return true; }
    virtual void MakeDefaultItem(const char*, const char*) {}
    virtual bool IsHostOrOffline() { return true; }
    virtual int32_t AllocateDynamicPropInstanceId() { return -1; }
    virtual void BroadcastPropCreation(const tZonePropCreation&) {}
    // The level's id for global object ids.
    virtual uint32_t GetLevelId() { return 0; }

    // ---- The zone manager's side ----
    // True when the asynchronous loader's three priority queues hold no request.
    virtual bool AreLoaderQueuesEmpty();
    virtual void OnZoneLoaded(int32_t) {}
    virtual void OnZoneUnloaded(int32_t) {}
    virtual void OnLightingChanged(const float (&)[6]) {}
    // Starts the read of a zone archive entry (collision) for the callback; the completion reaches
    // cZoneManager::OnZoneFileLoaded on the main thread, with null data when the read failed. The
    // default reads at once.
    virtual void StartZoneFileRead(cZoneManager& manager, tZoneFileCallback* callback, cBigFile& zoneArchive,
                                   int32_t entry);
    // A common texture part through the loader (priority 1, texture set, the kind-9 id); same completion.
    virtual void RequestCommonTexturePart(cZoneManager& manager, tZoneFileCallback* callback, cBigFile& zoneArchive,
                                          const char* entryName, uint32_t globalId);
    // A texture set made from a common texture part or merged from several; a handle, or -1.
    virtual int32_t CreateTextureSet(const char*, const void*, uint32_t) { return -1; }
    virtual int32_t MergeTextureSets(const char*, const int32_t*, int32_t) { return -1; }
    virtual void ReleaseTextureSet(int32_t) {}
};

struct tZoneGroupState {
    int32_t mOctreeHandle = -1;
    int32_t mLoadedMembers = 0;
};

struct tZonePropState {
    int32_t mPriority = 0;
    int32_t mModel = -1;
    int32_t mTextureSet = -1;
    int32_t mTextureLevel = 0;  // the detail level its textures are wanted at
    bool mStreaming = false;    // its files are being loaded
    int32_t mBulkType = -1;
    uint32_t mFlags = 0;
    uint32_t mFlags2 = 0;
    uint32_t mGlobalId = 0;
    int32_t mOctreeHandle = -1;
    int32_t mWaitingHandle = -1;  // its waiting box (octree kind 1) until it streams in
    int32_t mCollisionMeshes = 0;
    uint32_t mBodyFlags = 0;
};

// The streaming world parameters (adjustable at run time): base distance, radius factor and the
// low-detail member's factor.
struct tStreamingWorldParameters {
    float mBaseDistance = 30.0f;
    float mRadiusFactor = 1.0f;
    float mLowDetailFactor = 3.0f;
    float Sum() const { return mBaseDistance + mRadiusFactor + mLowDetailFactor; }
};
extern tStreamingWorldParameters gStreamingWorldParameters;

// A level's streaming tuning: stream distances at or above the far threshold are scaled by the far
// scale, smaller ones by the near scale; near distances below the fade threshold by the fade scale.
struct tStreamingTuning {
    float mFarThreshold;
    float mFarScale;
    float mNearScale;
    float mFadeThreshold;
    float mFadeScale;
};
const tStreamingTuning& GetStreamingTuning(int32_t levelId);

// Priority = trunc((s - d) / s x 10000), at most 10000 and with no floor; a stream distance of 0 or
// less (or a distance that is not a number) gives -10000.
int32_t ComputeStreamPriority(float streamDistance, float distance);

class cZone {
public:
    static constexpr int32_t PATH_SIZE = 256;
    static constexpr int32_t MAX_PRIORITY = 10000;

    // False (logged, the zone left empty with id -1) when the organisation archive is malformed.
    bool Load(int32_t zoneId, cZoneServices* services, cBigFile& organisation, tZoneRecord* record, const char* path);
    // Builds the collision from "MERGED_COLLISION.big"; false when the archive has no collision list.
    bool LoadCollision(cBigFile& mergedCollision);
    // True when done; acts only when the model and texture are both present.
    bool StreamIn(int32_t instance);
    // The waiting box of a prop whose streaming-list entry was issued: the zone keeps it (dropping one
    // it held already) until the prop streams in, is destroyed or the zone unloads.
    void KeepWaitingBox(int32_t instance, int32_t handle);
    void StreamOut(int32_t instance, bool eventFlag);
    void SpawnDynamicInstances(bool force);
    void ClearDynamicSpawnedFlags();
    void DestroyInstance(int32_t instance);
    // The hidden-by-name bit of the first instance record with the name; false when there is none.
    bool SetInstanceHidden(const char* name, bool hidden);
    // Out: whether lights or probes were removed.
    void Unload(bool* lightingRemoved);

    int32_t FindInstanceByName(const char* name) const;

    // ---- Streaming priorities and the per-frame step ----
    static void ComputeStreamDistances(tModelInstanceRecord* records, int32_t count);
    void UpdatePriorities(bool forced);
    // A static prop's priority, or a streamed prop's for an id with bit 30; the unload threshold + 1
    // for an id that is negative or out of range.
    int32_t GetPriority(int32_t objectId) const;
    void Update(float frameTime);
    // 1 the model and texture set are ready (stream in), 2 stream out; -1 for other kinds or a bad index.
    int32_t OnObjectEvent(int32_t kind, int32_t instance, int32_t model, int32_t textureSet);
    void SetStreaming(int32_t instance, bool streaming);
    // One found instance for a view: true when the prop draws on its own, false when it goes to its
    // bulk type (for the viewports of the mask) or is not there to draw.
    bool RenderInstance(int32_t view, int32_t instance, uint32_t viewportMask);
    // Every fully loaded member of a group, as RenderInstance; the number that draw on their own.
    int32_t RenderGroup(int32_t view, int32_t group, uint32_t viewportMask);
    // Whether the prop is beyond its near distance from the view position; prop models never are.
    bool IsBeyondNearDistance(int32_t instance, const float (&view)[3]) const;
    // d = distance to the centre - 1 - radius (at least 0.1); trunc(min(r / d, 100) x 1000).
    int32_t GetOccluderImportance(int32_t occluder, const float (&view)[3]) const;
    // The occluder's entry for the render library's occlusion volume builder (its mesh made from the
    // record when the zone loaded); null for an index out of range.
    const tOccluderEntry* GetOccluderEntry(int32_t occluder) const;
    uint32_t GetGlobalId(int32_t instance) const {
        return instance >= 0 && instance < mContents.mInstances.mCount ? mProps[instance].mGlobalId : 0;
    }
    int32_t GetTextureLevel(int32_t instance) const {
        return instance >= 0 && instance < mContents.mInstances.mCount ? mProps[instance].mTextureLevel : -1;
    }
    bool IsFullyLoaded(int32_t instance) const {
        return instance >= 0 && instance < mContents.mInstances.mCount &&
               (mProps[instance].mFlags2 & ZONE_PROP_FULLY_LOADED) == ZONE_PROP_FULLY_LOADED;
    }

    int32_t GetZoneId() const { return mZoneId; }
    int32_t GetNumStaticProps() const { return mContents.mInstances.mCount; }
    const tZoneOrganisation& GetContents() const { return mContents; }
    tZonePropState& GetPropState(int32_t instance) { return mProps[instance]; }
    const tZonePropState& GetGeometryState() const { return mGeometry; }
    const char* GetGeometryName() const { return mGeometryName; }
    const tZoneGroupState& GetGroupState(int32_t group) const { return mGroupStates[group]; }

private:
    void PlaceProp(int32_t instance, tZonePropState& state, const tModelInstanceRecord* record, const char* name,
                   const tZoneCollisionMesh* meshes, int32_t meshCount);
    void RemoveWaitingBox(tZonePropState& state);
    void RefreshStreamDistances();
    void Clear();

    int32_t mZoneId = -1;
    cZoneServices* mServices = nullptr;
    tZoneRecord* mRecord = nullptr;
    char mPath[PATH_SIZE] = {};
    tZoneOrganisation mContents;
    tZonePropState* mProps = nullptr;
    tZoneGroupState* mGroupStates = nullptr;
    int32_t* mOccluderHandles = nullptr;
    tOccluderMesh* mOccluderMeshes = nullptr;
    tOccluderEntry* mOccluderEntries = nullptr;
    int32_t* mProbeHandles = nullptr;
    int32_t* mLightHandles = nullptr;
    tZonePropState mGeometry;
    char mGeometryName[ZONE_RECORD_NAME_SIZE] = {};
    bool mHasVolumes = false;
    bool mForceLowLOD = false;
    int32_t mLevelId = 0;
    float mParameterSum = 0.0f;
};

// The zone manager: reads a level's zone list, loads the zones whose mask bits meet the level's zone
// mask one at a time (organisation, collision, common texture parts) and unloads the ones the mask no
// longer covers. It also keeps the list of recent streaming messages: what ran out or went wrong
// while the world streamed, kept for the on-screen display until the level unloads.
#pragma once

#include <cstdint>

#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/thread.h"
#include "source/common/ai/zonemanager/zone.h"
#include "source/common/ai/zonemanager/zonefile.h"
#include "source/common/ai/zonemanager/zonetimedentries.h"

// One zone file request: collision (kind 1) or a common texture part (kind 3). The generation is the
// zone load it belongs to, so that a completion arriving after its zone went touches nothing.
struct tZoneFileCallback {
    int32_t mKind = 0;
    int32_t mZoneId = -1;
    int32_t mPart = 0;
    uint32_t mGeneration = 0;
    uint32_t mBufferSize = 0;  // what the read was given room for
    int32_t mIndex = 0;        // in the manager's table
};

enum : int32_t {
    ZONE_FILE_COLLISION = 1,
    ZONE_FILE_COMMON_TEXTURE = 3,
};

enum eZoneLoadStep : int32_t {
    ZONE_LOAD_QUEUED = 0,
    ZONE_LOAD_ORGANISATION = 1,
    ZONE_LOAD_REQUESTED = 2,
    ZONE_LOAD_DONE = 3,
};

class cZoneManager {
public:
    // Stops the timed entries running at now (the main viewport's clock) that refer to the body,
    // before the body goes; the number stopped.
    int32_t StopTimedEntriesFor(const cPhysicsObject* physicsObject, float now) {
        return mTimedEntries.StopEntriesFor(physicsObject, now);
    }

    static constexpr int32_t NUM_CALLBACKS = 64;
    static constexpr int32_t CALLBACK_QUEUE_CAPACITY = 65;
    static constexpr int32_t NUM_SLOTS = ZONE_MAX_ZONES;
    static constexpr int32_t MAX_TEXTURE_PARTS = 8;
    static constexpr uint8_t LOAD_FLAG_TEXTURE = 1u << 0;
    static constexpr uint8_t LOAD_FLAG_COLLISION = 1u << 1;

    cZoneManager();
    ~cZoneManager();
    cZoneManager(const cZoneManager&) = delete;
    cZoneManager& operator=(const cZoneManager&) = delete;

    // Where the level's files and events go; null gives services that do nothing.
    void SetServices(cZoneServices* services) { mServices = services != nullptr ? services : &mNoServices; }
    cZoneServices& GetServices() const { return *mServices; }
    // The folder the "data/..." names are found under (empty: the working folder).
    void SetDataRoot(const char* root);
    // The heap zone files are read into (the level's streaming heap).
    void SetHeap(int32_t heap) { mHeap = heap; }

    void Reset();
    // "data/models/environment/" + the level's zone list file; the box holds every zone box. False
    // (logged, no zones) when the list is missing or malformed.
    bool LoadZoneList(const char* zoneListFile, float (&box)[6]);
    // One step of streaming: the mask's loads and unloads, then at most one zone started.
    void Update(uint32_t zoneMask, bool sync);
    void UnloadAllZones();
    bool IsLoadingZones() const;
    // The completion of a zone file request, on the main thread; data is null when the read failed.
    // The manager frees the data.
    void OnZoneFileLoaded(tZoneFileCallback* callback, void* data, uint32_t size);
    void SpawnDynamicInstancesAll(bool force);
    void ClearDynamicSpawnedFlags();
    // The first loaded zone with an instance of the name acts; false when none has one.
    bool SetInstanceHidden(const char* name);
    bool ClearInstanceHidden(const char* name);
    bool DestroyInstanceByName(const char* name);
    // The level's destruction group of the name. The zone data names no groups, so nothing is
    // destroyed: the name is kept and counted, and the answer is false.
    static constexpr int32_t DESTRUCTION_NAME_SIZE = 32;
    bool RunNamedDestruction(const char* name);
    const char* GetLastDestructionName() const { return mLastDestructionName; }
    int32_t GetDestructionRuns() const { return mDestructionRuns; }

    int32_t GetNumZones() const { return mZoneList.mCount; }
    const tZoneRecord* GetZoneRecord(int32_t zone) const;
    cZone* GetZone(int32_t zone) const;
    // -1 for a zone that is not queued.
    int32_t GetLoadStep(int32_t zone) const;
    bool HasZoneFailed(int32_t zone) const;
    int32_t GetCommonTextureSet(int32_t zone) const;
    int32_t GetCommonTexturePartCount(int32_t zone) const;
    // The zone archive's header (its entry table), null for a zone without a slot.
    const cBigFile* GetZoneArchive(int32_t zone) const;
    cBigFile* GetZoneArchive(int32_t zone);
    void UpdateAllPriorities();
    int32_t GetFreeCallbackCount() const { return mFreeCount; }
    int32_t GetRequestsInFlight() const { return mRequestsInFlight; }
    int32_t GetLoadInfoCount() const { return mLoadInfoCount; }
    uint32_t GetPreviousZoneMask() const { return mPreviousMask; }

    static constexpr int32_t MAX_LOAD_LOG_NAMES = 4;
    static constexpr int32_t LOAD_LOG_NAME_SIZE = 128;

    // Keeps the first four messages (each up to its 127th character) and drops the rest until the list
    // is emptied; nothing is kept while gFinal silences logging.
    static void PushLoadLogName(const char* text);
    // A streaming load of the named file for the object creator's row (the asynchronous-object id of
    // the level counter and the row), the file arriving as the result kind; false when refused. The
    // file is read into the read heap (temporary, from its top end), or with -1 into the current
    // allocation context's.
    bool QueueFileLoad(uint32_t levelCounter, int32_t row, int32_t priority, int32_t resultKind, const char* fileName,
                       int32_t readHeap = -1);
    static void ClearLoadLogNames();
    static int32_t GetLoadLogNameCount() { return sLoadLogNameCount; }
    static const char* GetLoadLogName(int32_t index);

    // The level's side. With a zone list loaded an update streams the zones by the mask and reports
    // whether zones are still loading, and the bounds are the zone list's box; without one an update
    // reports work for the scripted number of calls, then applies the mask it is given.
    bool UpdateZones(int32_t forcedZone, uint32_t zoneMask, uint32_t* appliedMask);
    void ApplyZones() { ++mApplies; }
    void PrepareLoad() { ++mPrepares; }
    void ReleaseZones() {
        ++mReleases;
        UnloadAllZones();
    }
    // Every loaded zone's per-frame step.
    void Update(float frameTime);
    void Render(int32_t) { ++mRenders; }
    void GetLevelBounds(float (&bounds)[6]) const;
    void SetPendingZoneName(const char* name, int32_t value);
    const char* GetPendingZoneName() const { return mPendingZoneName; }
    int32_t GetPendingZoneValue() const { return mPendingZoneValue; }

    int32_t mWorkUpdates = 0;
    char mLastDestructionName[DESTRUCTION_NAME_SIZE] = {};
    int32_t mDestructionRuns = 0;
    float mLevelBounds[6] = {-256.0f, -64.0f, -256.0f, 256.0f, 64.0f, 256.0f};
    int32_t mZoneUpdates = 0;
    int32_t mApplies = 0;
    int32_t mPrepares = 0;
    int32_t mReleases = 0;
    int32_t mFrameUpdates = 0;
    int32_t mRenders = 0;

private:
    cZoneTimedEntryList mTimedEntries;
    struct tZoneSlot {
        int32_t mZoneId = -1;
        uint32_t mGeneration = 0;
        cBigFile mZoneArchive;  // header and entry table only
        cBigFile mOrganisation;
        cBigFile mCollision;
        int32_t mCommonTextureSet = -1;
        int32_t mTextureParts[MAX_TEXTURE_PARTS] = {-1, -1, -1, -1, -1, -1, -1, -1};
        int32_t mTexturePartCount = 0;
        cZone* mZone = nullptr;
    };
    struct tZoneLoadInfo {
        int32_t mZoneID = -1;
        int32_t mStep = ZONE_LOAD_QUEUED;
        uint8_t mFlags = 0;
        bool mFailed = false;
    };

    bool QueueZoneLoad(int32_t zone);
    void LoadPendingZone(bool sync);
    void LoadZoneOrganisation(int32_t zone);
    void LoadZoneCollisionAndTextures(int32_t zone, bool sync);
    void LoadCollisionForZone(void* data, uint32_t size, int32_t zone);
    void RequestCommonTexturePart(const char* name, bool sync, int32_t zone, int32_t part);
    void OnCommonTexturePartLoaded(const void* data, uint32_t size, int32_t zone, int32_t part);
    void FailZone(int32_t zone, const char* why);
    void UnloadZone(int32_t slot, bool* lightingRemoved);
    void RemoveLoadInfo(int32_t zone);
    void FinishStepWhenDone(int32_t zone);
    tZoneLoadInfo* FindLoadInfo(int32_t zone);
    tZoneSlot* FindSlot(int32_t zone);
    tZoneFileCallback* PopCallback();
    void PushCallback(tZoneFileCallback* callback);
    void* ReadZoneEntry(tZoneSlot& slot, const char* name, uint32_t* size);
    void MakePath(char* out, int32_t size, const char* name) const;

    cZoneServices mNoServices;
    cZoneServices* mServices = &mNoServices;
    char mDataRoot[256] = {};
    cBigFile mZoneListArchive;
    tZoneArray<tZoneRecord> mZoneList;
    float mWorldBox[6] = {};
    tZoneFileCallback mCallbacks[NUM_CALLBACKS];
    int32_t mFreeQueue[CALLBACK_QUEUE_CAPACITY] = {};
    int32_t mFreeHead = 0;
    int32_t mFreeCount = 0;
    tZoneSlot mSlots[NUM_SLOTS];
    int32_t mSlotOfZone[ZONE_MAX_ZONES] = {};
    tZoneLoadInfo mZoneLoadInfoArray[ZONE_MAX_ZONES];
    int32_t mLoadInfoCount = 0;
    int32_t mRequestsInFlight = 0;
    int32_t mHeap = 0;
    uint32_t mNextGeneration = 0;
    uint32_t mPreviousMask = 0;
    // The "cZone" pool; the loader's threads reach it through zone lookups, so taking and returning
    // go under its lock.
    cZone mZonePool[NUM_SLOTS];
    bool mZoneInUse[NUM_SLOTS] = {};
    cMutex mPoolMutex{"cZone"};

    char mPendingZoneName[64] = {};
    int32_t mPendingZoneValue = -1;
    static inline char sLoadLogNames[MAX_LOAD_LOG_NAMES][LOAD_LOG_NAME_SIZE] = {};
    static inline int32_t sLoadLogNameCount = 0;
};

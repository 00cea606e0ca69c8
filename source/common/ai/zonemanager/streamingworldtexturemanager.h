// The streaming world texture manager: every texture of the loaded zones by name, with how many users
// want it at full detail (level 0) and at low detail (level 1). When the wanted level changes, the
// texture is reloaded in place (the same handle gets the other level's pixels) through requests of
// the streamed-world-texture kind on the asynchronous zone loader.
#pragma once

#include <atomic>
#include <cstdint>

#include "library/systemlib/common/thread.h"
#include "source/common/ai/zonemanager/zoneasyncloaderqueue.h"

class cBigFile;
class cZoneLoadRequest;
struct tBigFileInfo;
struct tStreamingWorld;

class cStreamingWorldTextureManager {
public:
    static constexpr int32_t NUM_ENTRIES = 4096;
    static constexpr int32_t NAME_SIZE = 48;
    static constexpr int32_t MAX_PENDING = 3072;
    static constexpr int32_t MAX_IN_PROCESS = 20;
    static constexpr int32_t REVALIDATE_COUNT = 512;
    static constexpr uint32_t HASH_START = 131621;
    static constexpr uint32_t HASH_POLYNOMIAL = 0xEDB88320u;
    static constexpr int32_t REQUEST_TEXTURE_RELOAD = 1;
    static constexpr int32_t MAX_QUEUED_REQUESTS = 300;

    // Validity codes of a pending request; 0 and 1 are the wanted level of a prop's reload.
    enum : int32_t {
        VALID_FULL_DETAIL = 100000,
        VALID_COMMON = 100001,
        VALID_LOW_DETAIL_SHORT = 100002,
        VALID_KEEP = 100003,
        VALID_GONE = 100004,
    };

    struct tRecord {
        std::atomic<int32_t> mReferences{0};
        char mName[NAME_SIZE] = {};
        uint32_t mHash = 0;
        int32_t mTexture = -1;
        std::atomic<int32_t> mUsers[2] = {0, 0};
        int32_t mLevel = 0;
        bool mPinned = false;
    };

    struct tReloadRequest {
        int32_t mType = REQUEST_TEXTURE_RELOAD;
        uint32_t mGlobalId = 0;
        int32_t mCode = 0;
        int16_t mLevel = 0;
        uint8_t mKeep = 0;
    };

    cStreamingWorldTextureManager();
    ~cStreamingWorldTextureManager();
    cStreamingWorldTextureManager(const cStreamingWorldTextureManager&) = delete;
    cStreamingWorldTextureManager& operator=(const cStreamingWorldTextureManager&) = delete;

    void SetWorld(tStreamingWorld* world) { mWorld = world; }
    static uint32_t HashTextureName(const char* name);

    // Every texture of the set gets a user at the level; true when one of them must switch level.
    bool AddTextureSetReferences(int32_t textureSet, int32_t level, uint32_t globalId);
    // A texture's record: -1 makes a new one. The record's handle, or -1 when none is free (not tracked).
    int32_t AddReference(int32_t handle, int32_t texture, uint32_t hash, const char* name, int32_t level,
                         uint32_t globalId, bool* needsSwitch);
    void ReleaseTextureSetReferences(int32_t textureSet, int32_t level);
    void ReleaseHandles(const int32_t* handles, int32_t count);
    bool ChangeLevel(const char* name, int32_t oldLevel, int32_t newLevel);
    bool ChangeSetLevel(int32_t textureSet, int32_t oldLevel, int32_t newLevel);
    bool NeedsSwitch(int32_t handle) const;
    // The wanted level of a record: 1 when nobody wants 0 and somebody wants 1, 0 when somebody wants 0,
    // -1 with no users.
    int32_t GetWantedLevel(int32_t handle) const;
    void RestoreFullDetail(const cBigFile& archive);

    // A reload for a static prop (kind 1) or a zone's common textures (kind 9); false when full.
    bool AddReloadRequest(uint32_t globalId, int32_t level, bool keep);
    int32_t Validate(const tReloadRequest& request) const;
    int32_t RevalidatePending();
    // The loader's validity answer for a request of this kind: 0 remove, 1 keep, 2 move.
    int32_t CheckForLoader(int32_t currentPriority, int32_t* newPriority, const cZoneLoadRequest& request) const;
    tLoadRequestValidity CheckValidity(const cZoneLoadRequest& request) const;
    bool CanIssue(bool shortOfMemory);
    void Update();
    // A reload's file arrived (or not: a null archive): its slot is freed and its textures replaced.
    void OnReloadLoaded(const cBigFile* archive, int32_t slot);
    void ProcessDeferredReleases() {}

    // The record of the name: among the records of the hash, the one that stores the name (any of them
    // for a null name); -1 when none.
    int32_t FindHandle(uint32_t hash, const char* name = nullptr) const;
    int32_t FindHandle(const char* name) const;
    const tRecord* GetRecord(int32_t handle) const {
        return handle >= 0 && handle < NUM_ENTRIES && mRecords[handle].mReferences.load() > 0 ? &mRecords[handle]
                                                                                              : nullptr;
    }
    int32_t GetNumRecords() const { return mHandles.GetCount(); }
    int32_t GetInProcessCount();
    bool IsIdle();
    void Reset();

    int32_t mPriorityWord = -1;
    // Work a test scripts on top of the reloads.
    int32_t mPendingTextures = 0;
    int32_t mPendingLods = 0;
    int32_t mUpdates = 0;
    int32_t mResets = 0;

private:
    void InsertHash(uint32_t hash, int32_t handle);
    // The record's own entry: another record may share its hash.
    void RemoveHash(uint32_t hash, int32_t handle);
    bool Issue(const tReloadRequest& request);
    bool IsStillWanted(const tReloadRequest& request) const;
    int32_t TakeSlot(const tReloadRequest& request);
    int32_t WantedLevelOfObject(uint32_t globalId) const;
    // The record's handle of the texture the archive entry holds, or -1.
    int32_t FindEntryHandle(const cBigFile& archive, int32_t entry) const;
    // The record's texture takes the contents of the archive entry's image at the level; false (the old
    // level kept) when the entry holds no image the texture operations accept.
    bool ReloadTexture(tRecord& record, const cBigFile& archive, int32_t entry, int32_t level);

    tStreamingWorld* mWorld = nullptr;
    tRecord* mRecords = nullptr;
    cIndexManager mHandles{NUM_ENTRIES};
    struct tHashEntry {
        uint32_t mHash;
        int32_t mHandle;
    };
    tHashEntry* mHashList = nullptr;  // sorted by hash
    int32_t mHashCount = 0;
    tReloadRequest* mPending = nullptr;
    int32_t mNumPending = 0;
    bool mPendingUnsorted = false;
    tReloadRequest mInProcess[MAX_IN_PROCESS] = {};
    bool mSlotUsed[MAX_IN_PROCESS] = {};
    int32_t mNumInProcess = 0;
    mutable cMutex mMutexForTexReloadRecordInProcess{"cStreamingWorldTextureManager reloads"};
    int32_t mForcedLevel = -1;
    int32_t mReloadsDone = 0;
    uint32_t mTemporaryTextures = 0;  // keeps the names of temporary textures still queued for release apart
};

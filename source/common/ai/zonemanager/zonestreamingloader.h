// The zone streaming loader: the static props and streamed props that are wanted but not resident,
// sorted by priority, handed to the asynchronous zone loader a few a frame. Entries come from zone
// loads, from the unloader when it drops a prop, from pairs of detail levels and, through a small
// locked event queue, from other threads.
#pragma once

#include <cstdint>

#include "library/systemlib/common/thread.h"

class cProp;
class cItemDefinition;
class cZoneLoadRequest;
struct tAsyncFileOperation;

// A finished clothing piece as the clothing manager takes it: the load id, the request's asset type
// (1 model, 2 texture set), the read's status (2 done, 4 failed) and a copy of the file (array new,
// the taker's from then on; none when the read failed).
struct tClothingPieceLoad {
    static constexpr int32_t NAME_SIZE = 256;
    uint32_t mId = 0;
    int32_t mKind = 0;
    int32_t mStatus = 0;
    uint8_t* mData = nullptr;
    uint32_t mSize = 0;
    char mName[NAME_SIZE] = {};
};
struct tAdditionalFileLoadGroup;
struct tStreamingWorld;
struct tStreamedPropFiles;

class cZoneStreamingLoader {
public:
    static constexpr int32_t MAX_ENTRIES = 8192;
    static constexpr int32_t MAX_THREADSAFEEVENTS = 256;
    static constexpr int32_t REMOVED_PRIORITY = 10001;
    static constexpr int32_t MAX_PRIORITY = 10000;
    // The zone the lists file streamed prop definitions under.
    static constexpr int32_t STREAMED_PROP_ZONE = 31;
    static constexpr int32_t MAX_ISSUES_PER_FRAME = 12;
    static constexpr int32_t MAX_QUEUED_REQUESTS = 300;
    static constexpr int32_t NUM_PASSES = 2;
    static constexpr int32_t NAME_SIZE = 256;

    struct tEntry {
        int32_t mZoneId = -1;
        int32_t mObjectId = -1;
        int32_t mPriority = REMOVED_PRIORITY;
        int32_t mOctreeHandle = -1;
        int32_t mWords[2] = {};
    };

    // What IssueEntry answers.
    enum : int32_t {
        ISSUE_NO_NAMES = 0,
        ISSUE_IMMEDIATE = 1,
        ISSUE_NOTHING = 2,
        ISSUE_QUEUED = 3,
    };

    // The file names of one entry, each at most 255 characters.
    struct tEntryFiles {
        char mMerged[NAME_SIZE] = {};
        char mModel[NAME_SIZE] = {};
        char mTextureSet[NAME_SIZE] = {};
        char mTextureSet2[NAME_SIZE] = {};
        char mAnimation[NAME_SIZE] = {};
        char mIcon[NAME_SIZE] = {};
        uint32_t mFlags = 0;
    };

    cZoneStreamingLoader();
    ~cZoneStreamingLoader();
    cZoneStreamingLoader(const cZoneStreamingLoader&) = delete;
    cZoneStreamingLoader& operator=(const cZoneStreamingLoader&) = delete;

    void SetWorld(tStreamingWorld* world) { mWorld = world; }

    // Direct (main thread) adds at once; otherwise the add is queued for the next Update. False when
    // the list or the event queue is full (logged once per fill).
    bool Add(int32_t zone, int32_t object, int32_t priority, bool registerBox, bool direct);
    bool Remove(int32_t zone, int32_t object, bool okIfNotInList, bool direct);
    void RemoveZone(int32_t zone);
    // A streamed prop: registered as a definition and added for zone 31; the id, or -1.
    int32_t AddStreamedProp(cProp* prop, const cItemDefinition* item, int32_t value, bool loadNow, bool registerBox);
    void RemoveStreamedProp(int32_t id, bool okIfNotInList);
    // An object's load ended without it (its request was cancelled): it waits in the list again.
    void OnLoadEnded(int32_t zone, int32_t object);
    void Update(bool force);
    void RefreshPriorities();
    void ReprioritiseAll();
    // One step of an initial pass (1 environment models, 2 props); true while unfinished.
    bool ProcessInitial(bool loadEverything, int32_t pass);
    void Truncate(bool loadEverything);
    void Flush(int32_t margin, bool all);
    int32_t GetHighestPriority() const { return mCount > 0 ? mEntries[mCount - 1].mPriority : -1; }
    bool IsPropModelEntry(const tEntry& entry) const;
    void Reset();

    // ---- Clothing pieces ----
    // Whether a clothing file can be read: a loose file, or an entry of the loader's clothing archive
    // (looked up by its full name, then by its name without folders, as the archive packs them).
    static bool IsClothingFilePresent(const char* fileName);
    // One file of a clothing piece (asset type 1 model, 2 texture set) queued at priority 0 in the
    // asynchronous zone loader under the clothing load id (type 6). False when there is no loader or
    // it refuses the request; the finish comes back through OnClothingPieceFinished.
    static bool RequestClothingPiece(const char* fileName, uint32_t id, int32_t assetType);
    // Who takes finished clothing pieces (the clothing manager); none: they are dropped.
    using tClothingPieceHandler = void (*)(void* context, tClothingPieceLoad& load);
    static void SetClothingPieceHandler(tClothingPieceHandler handler, void* context) {
        sClothingHandler = handler, sClothingContext = context;
    }
    // The streaming world's finish of a clothing request: the file copied out of the load buffer and
    // handed on, the read's handle released.
    static void OnClothingPieceFinished(const cZoneLoadRequest& request, const tAsyncFileOperation& result);

    int32_t IssueEntry(const tEntry& entry, bool immediate);
    bool GetEntryFileNames(const tEntry& entry, bool lod, tEntryFiles* files) const;
    // One read for a model and its texture set when the zone's archive stores them side by side;
    // false (no group) otherwise.
    bool BuildCompanionGroup(tAdditionalFileLoadGroup* group, uint32_t rowId, uint32_t objectId, const char* fileName,
                             int32_t assetType) const;
    // A weapon animation bank for a player's slot ("PropWeaponAnimBankLoad", action 0). The name must
    // be a bare name of letters, digits and '_', the slot below 28 and the player at most 4; false
    // (logged) otherwise or when no file is found.
    bool LoadWeaponAnimationBank(int32_t action, const char* bankName, int32_t player, int32_t slot);

    // The banks behind the weapon animation slots: at most two users share one file.
    struct tWeaponAnimationBank {
        int32_t mState = 0;  // 1 loading
        int32_t mUsers = 0;
        char mFileName[NAME_SIZE] = {};
        uint32_t mNameHash = 0;
    };
    static constexpr int32_t NUM_WEAPON_BANKS = 28;
    // The first bank in use with the file, else the first unused one, else -1.
    int32_t FindWeaponBank(const char* fileName) const;
    void ClaimWeaponBank(int32_t bank, const char* fileName);
    const tWeaponAnimationBank& GetWeaponBank(int32_t bank) const { return mWeaponBanks[bank]; }

    // The level's side: a pass started, each pass's steps, dropping what is left, the statistics.
    void StartPass() { ++mPassesStarted; }
    bool HasPassWork(int32_t pass, bool bigLevel);
    void DropWork(bool bigLevel);
    bool CheckIfPrioritiesAreUpToDate() const { return mPrioritiesUpToDate; }
    int32_t GetCount() const { return mCount; }
    const tEntry* GetEntry(int32_t n) const { return n >= 0 && n < mCount ? &mEntries[n] : nullptr; }
    const tEntry* FindEntry(int32_t zone, int32_t object) const;
    int32_t GetEventCount();
    int32_t GetIssuedCount() const { return mIssued; }
    int32_t GetResidentLoads() const { return mResidentLoads; }

    // Frames of work a test scripts on top of each pass, and the stale-priorities switch it sets.
    int32_t mPassWork[NUM_PASSES] = {};
    bool mPrioritiesUpToDate = true;
    int32_t mPassesStarted = 0;
    int32_t mDrops = 0;
    int32_t mUpdates = 0;
    int32_t mResets = 0;

private:
    static tClothingPieceHandler sClothingHandler;
    static void* sClothingContext;

    struct tEvent {
        int32_t mKind;  // 0 add, 1 remove
        int32_t mZoneId;
        int32_t mObjectId;
        int32_t mPriority;
        uint8_t mRegister;
    };
    bool AddDirect(int32_t zone, int32_t object, int32_t priority, bool registerBox);
    bool RemoveDirect(int32_t zone, int32_t object, bool okIfNotInList);
    void MarkRemoved(tEntry& entry);
    tEntry TakeEntry(tEntry& slot);
    void DrainEvents();
    void Sort();
    void KeepLive();
    bool QueueFile(int32_t row, int32_t assetType, const char* name, int32_t syncLevel,
                   const tAdditionalFileLoadGroup* group);
    bool IsLoadAllowed(bool force) const;
    int32_t PartnerCount(const tEntry& entry, int32_t* partner) const;

    tStreamingWorld* mWorld = nullptr;
    tEntry* mEntries = nullptr;
    int32_t mCount = 0;
    bool mUnsorted = false;
    bool mFullLogged = false;
    tEvent mEvents[MAX_THREADSAFEEVENTS] = {};
    int32_t mNumThreadSafeEvent = 0;
    cMutex mEventMutex{"cZoneStreamingLoader events"};
    int32_t mResume = 0;
    int32_t mWanted = 0;
    int32_t mIssued = 0;
    int32_t mImmediateLoads = 0;
    int32_t mResidentLoads = 0;
    tWeaponAnimationBank mWeaponBanks[NUM_WEAPON_BANKS];
    static inline bool sCompanionGrouping = true;
};

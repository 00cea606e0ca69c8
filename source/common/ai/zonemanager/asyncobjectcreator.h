// The asynchronous object creator: turns loaded files into render resources and then into world
// objects, on the main thread. Every streamed object first takes a row; the load requests of its files
// carry the row in their ids; as each file arrives its model, texture set, icon or animation bank is
// made and kept in the row, and once the row holds everything it expects and no GPU work is pending
// the object is built and the row freed.
#pragma once

#include <cstdint>

#include "library/systemlib/common/thread.h"

class cBigFile;
class cZoneLoadRequest;
struct tSingleFileLoad;
struct tStreamingWorld;

enum : int32_t {
    ASYNCROW_STATIC_GEOMETRY = 1,
    ASYNCROW_ZONE_PROP = 2,
    ASYNCROW_CHARACTER_MODEL = 4,
    ASYNCROW_ALTERNATE_TEXTURE_SET = 5,
    ASYNCROW_WEAPON_ANIMATION = 6,
};

// A pair that can never be satisfied: its request was given up.
constexpr int32_t ASYNCASSET_NEVER = 11;
// CreateObject's flag for a piece of a merged archive: the archive's buffer is the caller's to free.
constexpr uint32_t ASYNCCREATE_MERGED_PIECE = 4;

struct tAsyncObjectRow {
    static constexpr int32_t MAX_PAIRS = 4;
    struct tPair {
        int32_t mKind = 0;
        int32_t mHandle = -1;
    };
    uint8_t mInUse = 0;
    uint8_t mGivenUp = 0;
    int32_t mPending = 0;
    int32_t mRowType = 0;
    uint32_t mId = 0xFFFFFFFFu;
    int32_t mExtra = 0;
    int32_t mModelHeap = 0;
    int32_t mTextureHeap = 0;
    int32_t mThirdHeap = 0;
    int32_t mMode = 0;
    int32_t mGpuBufferHeap = 0;
    uint8_t mAnimationKey = 4;  // bits 0-2 player index (4: all players), bits 3-7 weapon animation slot
    int32_t mPairCount = 0;
    tPair mPairs[MAX_PAIRS];
    int32_t mIconGroup = -1;
};

class cAsyncObjectCreator {
public:
    static constexpr int32_t NUM_ROWS = 1024;
    // One finish per row can be waiting: the ring has room for every row, so it never overflows.
    static constexpr int32_t FINISH_QUEUE_SIZE = NUM_ROWS;
    static constexpr int32_t NUM_WEAPON_ANIMATION_SLOTS = 28;
    static constexpr int32_t MAX_PLAYER_INDEX = 4;

    cAsyncObjectCreator();
    ~cAsyncObjectCreator();
    cAsyncObjectCreator(const cAsyncObjectCreator&) = delete;
    cAsyncObjectCreator& operator=(const cAsyncObjectCreator&) = delete;

    void SetWorld(tStreamingWorld* world) { mWorld = world; }

    // A free row from the cursor on, reset and marked in use; -1 (logged) when all 1024 are taken.
    int32_t AddRequest(int32_t rowType, int32_t modelHeap, int32_t textureHeap, int32_t thirdHeap,
                       int32_t gpuBufferHeap, int32_t mode);
    // A zone's static prop: a model and a texture set, the id of type 1; -1 when no row is free.
    int32_t AddStaticGeometryRequest(uint32_t levelCounter, int32_t zone, int32_t index);
    bool AddExpectedAsset(int32_t row, int32_t kind);
    void SetAsset(int32_t row, int32_t kind, int32_t handle);
    int32_t GetAsset(int32_t row, int32_t kind) const;
    // True when the creator no longer needs the buffer, false while GPU work still reads it.
    bool CreateObject(int32_t row, int32_t kind, const char* name, const void* buffer, uint32_t size, uint32_t flags);
    bool CreateFromArchive(int32_t row, int32_t kind, const char* name, cBigFile& archive, uint32_t flags);
    void LoadMissingAsset(uint32_t id, int32_t kind, const char* name);
    bool CompleteRow(int32_t row);
    // The GPU helper's callback: the row's GPU work has ended. False when the row index is bad.
    bool QueueFinish(int32_t row);
    void Update();
    // A cancelled request: its rows give the kinds up, and the rows that then wait for nothing are freed.
    void RemoveRows(cZoneLoadRequest& request);
    bool ReleaseRowAsset(int32_t row, int32_t kind, bool defer);
    // A resident asset found by name handed to the row; GPU work still pending is waited for.
    void RegisterResident(int32_t row, int32_t kind, int32_t handle, bool complete);
    // One more (or one less) piece of work the row waits for; nothing when the row was given up.
    void AddPending(int32_t row, int32_t delta);
    // Every row back to free (the level's streaming state is reset).
    void Reset();

    // The asynchronous-object id of a row, and back.
    uint32_t MakeRowId(int32_t row) const;
    static int32_t GetRowIndex(uint32_t asyncId);
    const tAsyncObjectRow* GetRow(int32_t row) const { return row >= 0 && row < NUM_ROWS ? &mRows[row] : nullptr; }
    tAsyncObjectRow* GetRow(int32_t row) { return row >= 0 && row < NUM_ROWS ? &mRows[row] : nullptr; }
    int32_t GetRowsInUse() const;
    int32_t GetFinishQueueCount();
    int32_t GetResets() const { return mResets; }

    // The loader's hand-over of one loaded file (see cZoneAsyncLoader::tCreateAssetHandler).
    static bool CreateAssetHandler(void* creator, cZoneLoadRequest& request, tSingleFileLoad& file, const void* data,
                                   uint32_t size, bool main);
    // Whether the request's assets are all loaded already; with registerAssets the row gets them.
    bool IsResident(const cZoneLoadRequest& request, bool registerAssets);
    // Every named asset is loaded: models and texture sets by name, the icon among the textures.
    // Animation banks are never found resident by name here.
    bool AreAssetsResident(const char* model, const char* textureSet, const char* textureSet2, const char* animation,
                           const char* icon) const;

private:
    static void OnGpuWorkDone(void* creator, void* row);
    // A deferred release reaches the main thread through a locked list that Update drains.
    static void OnDeferredRelease(void* creator, void* kindAndHandle);
    bool IsComplete(const tAsyncObjectRow& row) const;
    void ClearRow(tAsyncObjectRow& row);
    uint32_t CreationFlags(const tAsyncObjectRow& row) const;
    bool CreateMergedArchive(int32_t row, const char* name, const void* buffer, uint32_t size);
    bool IsNameResident(int32_t kind, const char* name, int32_t* handle, bool* complete) const;

    tStreamingWorld* mWorld = nullptr;
    tAsyncObjectRow* mRows = nullptr;
    int32_t mCursor = 0;
    cMutex mRowMutex{"cAsyncObjectCreator rows"};
    int32_t* mQueueToFinishObjectCreation = nullptr;
    int32_t mFinishHead = 0;
    int32_t mFinishCount = 0;
    cMutex mFinishMutex{"cAsyncObjectCreator finish queue"};
    static constexpr int32_t MAX_DEFERRED_RELEASES = NUM_ROWS * tAsyncObjectRow::MAX_PAIRS;
    uint32_t* mDeferredReleases = nullptr;  // kind << 24 | handle
    int32_t mDeferredReleaseCount = 0;
    bool mDeferSwitch = false;
    int32_t mResets = 0;
};

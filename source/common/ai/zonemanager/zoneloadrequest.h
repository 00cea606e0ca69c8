// One pooled load request of the asynchronous zone loader: the global object id it loads for, its
// flags and load state, the load buffer and the memory rules that decide whether a read may start.
#pragma once

#include <cstdint>

#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/streamingsystem.h"

// ---- Global object id: type 28-31, level 21-27, zone 16-20 (31 none), index 0-15 ----
enum : uint32_t {
    GLOBALOBJTYPE_STATICGEOMETRY = 1,
    GLOBALOBJTYPE_ZONEPROP = 2,
    GLOBALOBJTYPE_ASYNCOBJ = 3,
    GLOBALOBJTYPE_OCCLUDER = 4,
    GLOBALOBJTYPE_INSTANCEGROUP = 5,
    GLOBALOBJTYPE_CLOTHING = 6,
    GLOBALOBJTYPE_CLOTHING_ALT = 7,
    GLOBALOBJTYPE_STREAMEDWORLDTEXTURE = 8,
    GLOBALOBJTYPE_ZONEPIECE = 9,
    GLOBALOBJTYPE_COLOURCUBE = 10,
    GLOBALOBJTYPE_STREAMINGSYSTEMOBJ = 11,
};

constexpr uint32_t GLOBALOBJ_NO_ZONE = 31;

constexpr uint32_t GLOBALOBJ_GET_TYPE(uint32_t id) { return id >> 28; }
constexpr uint32_t GLOBALOBJ_GET_LEVEL(uint32_t id) { return (id >> 21) & 0x7Fu; }
constexpr uint32_t GLOBALOBJ_GET_ZONEID(uint32_t id) { return (id >> 16) & 0x1Fu; }
constexpr uint32_t GLOBALOBJ_GET_INDEX(uint32_t id) { return id & 0xFFFFu; }
constexpr uint32_t MakeGlobalObjectId(uint32_t type, uint32_t level, uint32_t zone, uint32_t index) {
    return ((type & 0xFu) << 28) | ((level & 0x7Fu) << 21) | ((zone & 0x1Fu) << 16) | (index & 0xFFFFu);
}

// Decodes a zone instance (type 1: the plain index) or a zone prop (type 2: the index with bit 31, or
// with bit 30 for zone 31, the form streamed prop definitions use as instance ids). Other types assert
// and give false with zone -1 and index 0xFFFFFFFF.
bool DecodeGlobalObjectId(uint32_t id, int32_t* zone, uint32_t* index);

// ---- Request flags ----
enum : uint32_t {
    LOADREQ_KEEP = 0x4,
    LOADREQ_IN_ARCHIVE = 0x10000,
    LOADREQ_ALREADY_IN_PROCESS = 0x20000,
    LOADREQ_NAME_REGISTERED = 0x40000,
    LOADREQ_DEFERRED = 0x80000,
    LOADREQ_SPACE_RESERVED = 0x100000,
    LOADREQ_RESIDENT = 0x200000,
    LOADREQ_MAIN_EMPTY = 0x400000,
    LOADREQ_COMPRESSED = 0x800000,
    LOADREQ_SET_TO_IGNORE = 0x1000000,
    LOADREQ_GPU_BUFFER = 0x2000000,
};

// ---- Load states ----
enum : int32_t {
    LOADSTATE_IDLE = 0,
    LOADSTATE_READING = 1,
    LOADSTATE_LOADED = 2,
    LOADSTATE_FINISHED = 3,
    LOADSTATE_NOTHING_TO_LOAD = 4,
    LOADSTATE_ABORTED = 5,
    LOADSTATE_DEFERRED = 6,
};

// Asset types of a request.
enum : int32_t {
    ASSETTYPE_MODEL = 1,
    ASSETTYPE_TEXTURESET = 2,
    ASSETTYPE_TEXTURESET2 = 3,
    ASSETTYPE_ICONTEXTURE = 4,
    ASSETTYPE_ANIMATIONBANK = 5,
    ASSETTYPE_STREAMEDWORLDTEXTURES = 6,
    ASSETTYPE_MERGEDARCHIVE = 9,
    ASSETTYPE_STREAMINGSYSTEM = 10,
};

constexpr int32_t MAX_ADDITIONAL_FILE_LOAD = 11;
constexpr int32_t LOADREQ_FILE_NAME_SIZE = 256;
// A request that has waited this many loader frames for memory fails its deferral check.
constexpr int32_t LOADREQ_DEFERRAL_LIMIT_FRAMES = 256;
// A load buffer must leave this much of its heap free.
constexpr uint32_t LOADREQ_BUFFER_RESERVE = 0x8000;
// The decompressor's working space on top of an entry's uncompressed size, by compression kind.
constexpr uint32_t DecompressionWorkingSpace(int32_t kind) { return kind == 1 ? 6144u : (kind == 2 ? 1024u : 0u); }

// The further entries a request loads after its main one: an object id (-1 unused) and asset type each.
struct tAdditionalFileLoadGroup {
    struct tEntry {
        int32_t mObjID = -1;
        int32_t mAssetType = 0;
    };
    tEntry mEntries[MAX_ADDITIONAL_FILE_LOAD];
    int32_t mNumAdditionFileLoad = 0;
    uint32_t mTotalSize = 0;
};


// One file of a request (its main file or a further entry of the same read): where its data lie in the
// load buffer and the archive reader over them once they are loaded. Pooled by the loader.
struct tSingleFileLoad {
    cBigFile mReader;
    uint32_t mObjID = 0;
    int32_t mAssetType = 0;
    uint32_t mOffset = 0;  // in the load buffer
    uint32_t mSize = 0;
    const char* mName = nullptr;      // the request's name, or the entry's name inside its archive
    bool mReleaseThroughGpu = false;  // the buffer went to the GPU helper, which releases the reader
    bool mInUse = false;
};

// Where a request's file records and group come from and go back to.
class cLoadRequestPools {
public:
    virtual ~cLoadRequestPools() = default;
    virtual tSingleFileLoad* TakeSingleFileLoad() = 0;  // null when the pool is empty
    virtual void GiveSingleFileLoad(tSingleFileLoad* file) = 0;
    virtual tAdditionalFileLoadGroup* TakeGroup() = 0;  // null when the pool is empty
    virtual void GiveGroup(tAdditionalFileLoadGroup* group) = 0;
};

// The result of one file operation as a request sees it, with the request it belongs to (or none).
class cZoneLoadRequest;
struct tLoadCompletion {
    cZoneLoadRequest* mRequest = nullptr;
    tAsyncFileOperation mResult = {-1, 6, 0, nullptr, 0, 0, -1};
};

class cZoneLoadRequest : public cAsyncFileSystemWithCallbacks::cAsyncFileSystemCallback {
public:
    cZoneLoadRequest() = default;
    ~cZoneLoadRequest() override = default;

    // What the asynchronous file system calls when the read ends. A completion that does not belong to
    // the read in flight (the record was released or aborted, or it is an older read's) is dropped,
    // releasing its handle, so every read ends in exactly one delivery.
    void OnFinished(const tAsyncFileOperation& operation) override;
    bool IsReady() override { return true; }

    // Takes the record for a caller: reset and marked in use.
    void Acquire();
    // Back to idle: no buffer, no flags, no deferral, every file record and the group back to their
    // pools, not in use.
    void Release();
    // The main file and one file record per group entry; false when the pool ran dry.
    bool EnsureFiles();
    bool IsInUse() const { return mInUse; }

    // False once the request has waited LOADREQ_DEFERRAL_LIMIT_FRAMES loader frames or more; while the
    // memory state is above 1 the wait does not count.
    bool CheckDeferralLimit(int32_t frameCount, int32_t memoryState);

    // A load buffer under the memory lock: refused (null) when the padded size plus the reserve reaches
    // the heap's total free space or its largest free block, unless forced.
    static void* AllocateLoadBuffer(uint32_t size, const tStreamParams& params, uint32_t granularity, bool force);
    void FreeLoadBuffer();

    void SetFileName(const char* name);
    const char* GetFileName() const { return mFileName; }

    uint32_t mObjID = 0;
    int32_t mAssetType = 0;
    int32_t mPriority = 0;
    tStreamParams mStreamParams;
    char mFileName[LOADREQ_FILE_NAME_SIZE] = {};
    int32_t mLoadState = LOADSTATE_IDLE;
    void* mLoadBuffer = nullptr;
    int32_t mNumAdditionalLoad = 0;
    tAdditionalFileLoadGroup* mAdditionalFileLoadGroup = nullptr;
    uint32_t mFlags = 0;
    int32_t mDeferralFrame = 0;
    int32_t mReadHandle = -1;  // the file operation of the read in flight, -1 none
    uint32_t mReadSize = 0;
    uint32_t mUserWord = 0;  // the streaming system's generation of the asset it loads
    // A clothing request's place among the clothing requests of its priority (0: none).
    uint32_t mOrderTicket = 0;
    tSingleFileLoad* mMainFile = nullptr;
    tSingleFileLoad* mAdditionalFiles[MAX_ADDITIONAL_FILE_LOAD] = {};
    // The archive entry being read (LOADREQ_IN_ARCHIVE): the archive, the entry and the one after it.
    cBigFile* mArchive = nullptr;
    int32_t mArchiveIndex = -1;
    int32_t mArchiveNextIndex = -1;
    uint32_t mDecompressedSize = 0;  // a compressed entry's size once unpacked, with the working space
    cLoadRequestPools* mPools = nullptr;

    // Who takes a delivered completion (the decompress ring or the creation rings); the loader sets it.
    // A failed read is delivered without data (buffer none, size 0) and its name is reported missing.
    using tCompletionSink = void (*)(void* context, const tLoadCompletion& completion);
    tCompletionSink mSink = nullptr;
    void* mSinkContext = nullptr;
    using tMissingFileSink = void (*)(void* context, const char* name);
    tMissingFileSink mMissingSink = nullptr;

private:
    void GiveFile(tSingleFileLoad*& file);

    bool mInUse = false;
};

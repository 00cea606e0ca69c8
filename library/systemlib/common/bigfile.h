// Bigfile archives: the reader of the game's .big files (header, entry table, names and data, each
// entry stored plainly or compressed), the registry of loaded archives that loads by name search
// before the disk, the shared archive, the name index and the indexed archive.
#pragma once

#include <cstdint>

#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/memory.h"

class cBigFile;

// Format versions, by the header's magic.
enum : int32_t {
    BIG_FILE_VERSION_INVALID = -1,
    BIG_FILE_VERSION_0 = 0,
    BIG_FILE_VERSION_1 = 1,
    BIG_FILE_VERSION_2 = 2,
    BIG_FILE_VERSION_LATEST = BIG_FILE_VERSION_2,
};

// Entry compression methods.
enum : uint32_t {
    BIG_FILE_COMPRESSION_NONE = 0,
    BIG_FILE_COMPRESSION_ZLIB = 1,
    BIG_FILE_COMPRESSION_ALTERNATE = 2,  // buffers are reserved for it, but it has no decoder here
};

constexpr uint32_t BIG_FILE_MAGIC_VERSION_0 = 0x01020304u;
constexpr uint32_t BIG_FILE_MAGIC_VERSION_1 = 0x02030405u;
constexpr uint32_t BIG_FILE_MAGIC_VERSION_2 = 0x03040506u;
constexpr uint32_t BIG_FILE_HEADER_SIZE = 24;
constexpr uint32_t BIG_FILE_ENTRY_SIZE_VERSION_0 = 20;
constexpr uint32_t BIG_FILE_ENTRY_SIZE_VERSION_1 = 24;
constexpr uint32_t BIG_FILE_ENTRY_SIZE_VERSION_2 = 28;
constexpr uint32_t BIG_FILE_NO_HASH = 0xFFFFFFFFu;  // a version-2 entry found by its name instead
constexpr int32_t BIG_FILE_PATH_LENGTH = 256;
constexpr int32_t MAX_LOADED_BIG_FILES = 16;

// Room past the uncompressed size that in-place decompression needs, so that the decoder's output
// never overtakes its remaining input.
constexpr uint32_t BIG_FILE_ZLIB_MARGIN = 6144;
constexpr uint32_t BIG_FILE_ALTERNATE_MARGIN = 1024;
uint32_t GetCompressionMargin(uint32_t compression);

// The 24-byte header, little-endian in the file.
struct tBigFileHeader {
    uint32_t mMagic;
    uint32_t mDataOffset;  // size of the header block: header, entry table and names
    uint32_t mTotalSize;   // size of the whole archive file
    uint32_t mNumFiles;
    uint32_t mEntryTableOffset;
    uint32_t mNameTableOffset;  // not used by the reader
};

// An entry in the version-2 shape, which every version is normalised to.
struct tBigFileEntry {
    uint32_t mNameOffset;
    uint32_t mNameHash;  // BIG_FILE_NO_HASH: compare names
    uint32_t mStoredSize;
    uint32_t mUncompressedSize;
    uint32_t mDataOffset;
    uint32_t mAlignment;
    uint32_t mCompression;
};

// What GetFileInfo answers; {null, null, -1, 0, 0, 0, 4} for an absent entry.
struct tBigFileInfo {
    cBigFile* mBigFile;
    const char* mName;  // inside the archive's image
    uint32_t mNameHash;
    uint32_t mStoredSize;
    uint32_t mUncompressedSize;
    uint32_t mDataOffset;
    uint32_t mAlignment;
};

// One entry's decompression buffer, made by pre-allocation or by DecompressAllFiles.
struct tBigFileDecompressedRecord {
    const uint8_t* mSource;  // the stored bytes once copied out of the image, else null
    uint8_t* mData;
    uint32_t mSize;
};

// A caller's record for reading consecutive entries in one request.
struct tBigFileRunSlot {
    uint32_t mOffset;  // in the read buffer
    uint32_t mSize;
    const char* mName;
};
struct tBigFileRun {
    int32_t mFileHandle = -1;  // an operation handle on the already open archive file, or -1
    tBigFileRunSlot* mSlots = nullptr;
    int32_t mNumSlots = 0;
    int32_t mNumFilled = 0;  // out
    bool mUseLoadQueue = false;
};

struct tBigFileCollectedNode;
namespace bigfilelocal {
struct tAddRecord;
}

class cBigFile {
public:
    cBigFile();
    // Attaches an image already in memory, not owned. The size is what the caller's block holds;
    // an image that does not hold what its header declares is refused.
    cBigFile(const void* image, uint64_t imageSize, bool headerOnly);
    virtual ~cBigFile();
    cBigFile(const cBigFile&) = delete;
    cBigFile& operator=(const cBigFile&) = delete;

    // ---- Opening and releasing ----
    // False (and the object reset) when the image is refused.
    bool SetBuffer(const char* path, void* image, uint64_t imageSize, bool ownsImage, bool checkVersion);
    bool Load(const char* path, eMemAnalysisPool pool, int32_t heap, uint32_t mode);
    bool LoadHeader(const char* path, eMemAnalysisPool pool, int32_t heap, uint32_t mode);
    // Loads into the caller's buffer (or a new block the caller frees), not owned.
    bool LoadUnowned(const char* path, void** buffer);
    // Reads the file again into the owned image; refused when the file no longer fits it.
    bool ReloadInPlace(const char* path);
    bool OpenNested(cBigFile* parent, const char* name);
    bool CloneHeader(const cBigFile& source, bool headerOnly, eMemAnalysisPool pool, int32_t heap, uint32_t mode);
    // Copies total-size bytes over the own image; false unless both hold that many bytes.
    bool CopyImageFrom(const void* memory, uint64_t memorySize);
    void Release();
    void Unload();

    // ---- Queries ----
    int32_t GetVersion() const { return mVersion; }
    int32_t GetNumFiles() const;
    tBigFileInfo GetFileInfo(int32_t index) const;
    bool FindFile(const char* name, int32_t* index) const;
    uint32_t GetCompression(int32_t index) const;
    uint32_t GetAlignment(int32_t index) const;
    uint64_t GetTotalOriginalSize(bool withMargins) const;
    const char* GetFileName(int32_t index) const;
    bool GetEntry(int32_t index, tBigFileEntry* entry) const;  // the normalised entry
    const tBigFileHeader& GetHeader() const { return mHeader; }
    const uint8_t* GetImage() const { return mImage; }
    uint64_t GetImageSize() const { return mImageSize; }
    bool IsHeaderOnly() const { return mHeaderOnly; }
    const char* GetPath() const { return mPath; }

    // ---- Data in memory ----
    // The entry's data and size. A compressed entry without the decompressed array comes back in a
    // new block that the caller frees with operator delete[]; heap -1 means the current heap and mode.
    void* GetFileData(int32_t index, uint32_t* size, int32_t heap = -1);
    void* GetFileDataByName(const char* name, uint32_t* size);
    // True when GetFileData of this entry hands out a new block the caller must free.
    bool IsFileDataCopied(int32_t index) const;
    void* CopyFileData(int32_t index, uint32_t* size, eMemAnalysisPool pool, int32_t heap, uint32_t mode,
                       uint32_t alignment);
    void* CopyFileByName(const char* name, uint32_t* size, eMemAnalysisPool pool, int32_t heap, uint32_t mode,
                         uint32_t alignment);

    // ---- In-memory additions (version-2 whole images only) ----
    bool AddFile(const char* name, uint32_t size, const void* data, uint32_t alignment, uint32_t compression);
    bool AddFileFromDisk(const char* path, uint32_t alignment, uint32_t compression);
    bool AddFiles(const char* const* lines, const uint32_t* alignments, const uint32_t* compressions, int32_t count);
    bool AddFilesUncompressed(const char* const* lines, const uint32_t* alignments, int32_t count);
    bool CollectFile(const char* name, uint32_t size, const void* data, uint32_t alignment, uint32_t compression);
    bool FlushCollectedFiles();
    const void* FindCollectedFile(const char* name, uint32_t* storedSize) const;
    void SetAddMode(int32_t mode) { mAddMode = mode; }  // 0 rebuild at once, 1 collect
    void SetKeepPath(bool keepPath) { mKeepPath = keepPath; }
    int32_t GetNumCollectedFiles() const { return mNumCollectedFiles; }

    // ---- Reading entries from the archive file ----
    using cCallback = cAsyncFileSystemWithCallbacks::cAsyncFileSystemCallback;
    bool ReadFileFromDisk(int32_t index, void** buffer, uint32_t* size);
    bool ReadFileFromDiskByName(const char* name, void** buffer, uint32_t* size);
    // The bytes of the entry from offset, the size rounded up to its alignment; past the entry's end
    // the block holds zeros.
    void* ReadFileRange(int32_t index, uint32_t offset, uint32_t size, eMemAnalysisPool pool, int32_t heap,
                        uint32_t mode, uint32_t alignment);
    bool GetNestedHeaderSize(int32_t index, uint32_t* size);
    void* LoadFileData(int32_t index, uint32_t* size, eMemAnalysisPool pool, int32_t heap, uint32_t mode,
                       uint32_t alignment, tBigFileRun* run, bool inPlace);
    void* LoadFileByName(const char* name, uint32_t* size, eMemAnalysisPool pool, int32_t heap, uint32_t mode,
                         uint32_t alignment, tBigFileRun* run, bool inPlace);
    int32_t ReadFileToNewBlockAsync(int32_t index, eMemAnalysisPool pool, int32_t heap, uint32_t mode,
                                    uint32_t alignment);
    int32_t ReadFileToNewBlockAsyncByName(const char* name, eMemAnalysisPool pool, int32_t heap, uint32_t mode,
                                          uint32_t alignment);
    // The number of following entries added to the run, or -1 when the read could not be started. In
    // place, the destination holds destinationCapacity bytes (0: the size of its game-heap block).
    // The bytes one read of the entry and of up to followers uncompressed entries after it covers, as
    // ReadFileAsync and LoadFileData lay them out (followers at most 16); 0 for an absent entry.
    uint32_t GetRunLength(int32_t index, int32_t followers) const;
    int32_t ReadFileAsync(int32_t index, void** destination, cCallback* callback, tBigFileRun* run, bool inPlace,
                          int32_t threadList, uint32_t destinationCapacity = 0);
    int32_t ReadFileAsyncByName(const char* name, void** destination, cCallback* callback, tBigFileRun* run,
                                bool inPlace, int32_t threadList, uint32_t destinationCapacity = 0);
    int32_t ReadFileToNewBlockWithCallback(int32_t index, cCallback* callback, eMemAnalysisPool pool, int32_t heap,
                                           uint32_t mode, uint32_t alignment, tBigFileRun* run);
    int32_t ReadFileToNewBlockWithCallbackByName(const char* name, cCallback* callback, eMemAnalysisPool pool,
                                                 int32_t heap, uint32_t mode, uint32_t alignment, tBigFileRun* run);

    // ---- Whole-archive maintenance ----
    bool PreAllocateSpaceToExtractHeader(bool checkMemory, bool inPlace);
    bool FinishPreAllocationForDecompressing();
    void DecompressAllFiles();
    const tBigFileDecompressedRecord* GetDecompressedArray() const { return mDecompressedArray; }
    bool IsDecompressed() const { return mDecompressed; }

private:
    void Reset();
    bool Attach(const char* path, uint8_t* image, uint64_t imageSize, bool headerOnly, bool owns);
    void FreeOwnedImage();
    void FreeDecompressedArray();
    void FreeCollectedFiles();
    uint32_t GetFileSizeForDecompression(int32_t index, const tBigFileEntry& entry) const;
    uint32_t FillRun(int32_t index, const tBigFileEntry& first, tBigFileRun* run, bool stopAtCompressed) const;
    void* DecompressFromDisk(int32_t index, const tBigFileEntry& entry, eMemAnalysisPool pool, int32_t heap,
                             uint32_t mode, uint32_t alignment, uint32_t extraBytes, uint32_t* size);
    friend void* LoadFromLoadedBigFiles(const char*, eMemAnalysisPool, int32_t, uint32_t, uint32_t, uint32_t*, uint32_t,
                                        int32_t);
    const uint8_t* GetStoredBytes(int32_t index, const tBigFileEntry& entry) const;
    bool CanAddInMemory() const;
    // Replaces the image by a version-2 image of these entries, in order. Records without data are
    // fetched one at a time just before they are placed; until then their stored size is an upper bound.
    using tFetchRecord = bool (*)(void* context, int32_t index, bigfilelocal::tAddRecord* record, void** release);
    bool RebuildImage(bigfilelocal::tAddRecord* records, int32_t count, tFetchRecord fetch = nullptr,
                      void* context = nullptr);
    bool AddLines(const char* const* lines, const uint32_t* alignments, const uint32_t* compressions, int32_t count);
    // The existing entries as add records, followed by room for extra more; null when out of memory.
    bigfilelocal::tAddRecord* GetAddRecords(int32_t extra) const;

    uint8_t* mImage;
    uint64_t mImageSize;  // bytes the image block holds
    tBigFileHeader mHeader;
    const uint8_t* mEntryTable;
    uint32_t mEntrySize;
    tBigFileDecompressedRecord* mDecompressedArray;
    bool mDecompressed;
    bool mSourceCopied;
    uint8_t* mNewHeaderCandidate;
    bool mHeaderOnly;
    bool mOwnsImage;
    bool mKeepPath;
    char mPath[BIG_FILE_PATH_LENGTH];
    int32_t mVersion;
    int32_t mAddMode;
    int32_t mNumCollectedFiles;
    tBigFileCollectedNode* mCollectedFiles;
    int32_t mCollectionHeap;
};

// Checks an archive image once, before anything trusts it: the table and names lie inside the header
// block and are terminated, every entry's data lies inside the archive, alignments are powers of two,
// and the image holds what it declares (the header block, or the whole file unless header-only).
// Gives the version, or BIG_FILE_VERSION_INVALID with a logged reason.
int32_t ValidateBigFileImage(const uint8_t* image, uint64_t imageSize, bool headerOnly);

// ---- Loaded-archive registry: whole-file loads by name search it before the disk ----
bool RegisterLoadedBigFile(cBigFile* bigFile);  // false when 16 are registered
void UnregisterLoadedBigFile(cBigFile* bigFile);
int32_t GetNumLoadedBigFiles();
// The entry of the most recently registered archive that has the name.
bool FindInLoadedBigFiles(const char* name, tBigFileInfo* info);
// A new block holding the entry's uncompressed bytes (plus extraBytes of room after them), or null
// with size 0 when no loaded archive has the name or its data cannot be had.
void* LoadFromLoadedBigFiles(const char* name, eMemAnalysisPool pool, int32_t heap, uint32_t mode, uint32_t alignment,
                             uint32_t* size, uint32_t extraBytes, int32_t decompressionHeap);

// ---- In-place decompression of archive reads ----
// A pool of completion callbacks that take finished reads to the decompression queue.
class cDecompressCallback : public cAsyncFileSystemWithCallbacks::cAsyncFileSystemCallback {
public:
    void OnFinished(const tAsyncFileOperation& info) override;
    bool IsReady() override { return true; }
    bool IsValid() const { return mCallback != nullptr; }
    void Set(cAsyncFileSystemCallback* callback, int32_t list, void* destination, uint32_t capacity,
             uint32_t storedSize, uint32_t compression);
    void Clear();
    cAsyncFileSystemCallback* GetCallback() const { return mCallback; }
    int32_t GetList() const { return mList; }
    // Set, under the pool's lock, while a finished read is on its way to the unpacker (or, refused, to
    // its caller): a cancel waits for that to end, so that it never misses a read in neither place.
    bool IsHandingOver() const { return mHandingOver; }

private:
    cAsyncFileSystemCallback* mCallback = nullptr;  // null: free
    bool mHandingOver = false;
    int32_t mList = 0;
    void* mDestination = nullptr;
    uint32_t mCapacity = 0;
    uint32_t mStoredSize = 0;
    uint32_t mCompression = 0;
};

class cDecompressCallbackPool {
public:
    cDecompressCallbackPool(int32_t count, int32_t heap);
    ~cDecompressCallbackPool();
    cDecompressCallbackPool(const cDecompressCallbackPool&) = delete;
    cDecompressCallbackPool& operator=(const cDecompressCallbackPool&) = delete;

    // The next free callback, or null (asserted) when every one is in use.
    cDecompressCallback* Get();
    // The callback holding that caller's object for that list, or null.
    cDecompressCallback* Find(cAsyncFileSystemWithCallbacks::cAsyncFileSystemCallback* callback, int32_t list);
    cMutex& GetMutex() { return mMutex; }

private:
    cDecompressCallback* mCallbacks = nullptr;
    int32_t mMaxCallbacks = 0;
    int32_t mNext = 0;
    cMutex mMutex{"cDecompressCallbackPool"};
};

extern cDecompressCallbackPool* mDecompressionAsyncFileSystemCallbackPool;
bool CreateInPlaceDecompression(int32_t queueEntries, int32_t callbackCount, int32_t processor, int32_t heap);
void DestroyInPlaceDecompression();
bool CancelInPlaceRead(cAsyncFileSystemWithCallbacks::cAsyncFileSystemCallback* callback, int32_t list);

// ---- The shared archive of the stream files ----
bool LoadSharedBigFile(const char* path, int32_t heap);
void ReleaseSharedBigFile();
void* GetSharedFileData(const char* name, uint32_t* size);
cBigFile& GetSharedBigFile();
int32_t GetSharedFileDataCount();

// ---- A per-archive index from name hash to entry index ----
class cSortedPairArray;

class cBigFileNameIndex {
public:
    cBigFileNameIndex() = default;
    ~cBigFileNameIndex();
    cBigFileNameIndex(const cBigFileNameIndex&) = delete;
    cBigFileNameIndex& operator=(const cBigFileNameIndex&) = delete;

    // Version-2 archives are keyed by their stored hashes; other versions have none (key -1).
    bool Build(const cBigFile& bigFile, eMemAnalysisPool pool, int32_t heap, uint32_t mode);
    bool Find(const char* name, int32_t* index);

private:
    void Free();

    cSortedPairArray* mFileNameHashToIndexMap = nullptr;
    const cBigFile* mBigFile = nullptr;
    bool mBuilt = false;
};

// ---- An archive with a hash list over its entries ----
class cHashList;

class cIndexedBigFile {
public:
    cIndexedBigFile() = default;
    ~cIndexedBigFile();
    cIndexedBigFile(const cIndexedBigFile&) = delete;
    cIndexedBigFile& operator=(const cIndexedBigFile&) = delete;

    // Takes the archive without owning it.
    bool Attach(cBigFile* bigFile, eMemAnalysisPool pool, const char* listName, int32_t heap, uint32_t mode,
                bool buildIndex);
    // Loads the archive into an owned object. A failed load keeps the empty archive and builds no index.
    bool Load(const char* path, eMemAnalysisPool pool, const char* listName, int32_t heap, uint32_t mode,
              bool buildIndex);

    cBigFile* GetBigFile() const { return mBigFile; }
    // Entries are {HashName of the stored name, the entry's data, the entry's index}.
    cHashList* GetIndex() const { return mIndex; }

private:
    void Free();
    void BuildIndex(eMemAnalysisPool pool, const char* listName, int32_t heap, uint32_t mode);

    cBigFile* mBigFile = nullptr;
    cHashList* mIndex = nullptr;
    bool mOwnsBigFile = false;
};

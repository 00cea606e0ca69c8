// The audio store: creation, initialisation, the bank tables and their lookups, the small bank
// messages, the cache archive, the dumps and shutdown. Loading and unloading are in audioload.cpp.
#include "library/audiolib/common/audiostore.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "library/audiolib/common/audioengine.h"
#include "library/audiolib/common/audioinstance.h"
#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/common/audiomixer.h"
#include "library/audiolib/common/audiosample.h"
#include "library/audiolib/common/audiosfx.h"
#include "library/audiolib/common/audiostreammanager.h"
#include "library/audiolib/common/audiosurroundemitter.h"
#include "library/audiolib/xaudio2/hwoutput.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/memorynanny.h"
#include "library/systemlib/common/streamfilecache.h"

namespace {
// Set by Create and cleared by Destroy. Instance hands this pointer out as it is and never makes a
// store, so before Create and after Destroy it returns null. The owner list functions at the end
// test for that.
cAudioStore* gAudioStore = nullptr;
// Kept outside the store, so the switch works before a store exists and holds its value when one
// is destroyed. Being atomic, it can be set on one thread and read on another without a lock.
std::atomic<bool> gStreamLoadPromotion{false};
// The heaps keep a pointer to their name.
char gBankHeapNames[AUDIO_MAX_BANKS][AUDIO_BANK_HEAP_NAME_SIZE];

// Cut to the size, terminator included.
void CopyText(char* out, int32_t size, const char* text) {
    if (size <= 0) return;
    int32_t at = 0;
    for (; text != nullptr && text[at] != '\0' && at < size - 1; ++at) out[at] = text[at];
    out[at] = '\0';
}

// A power of two has a single bit set, and taking 1 away clears it and sets the ones below: 64 &
// 63 is 0, while 96 & 95 is 64. The test for value > 0 keeps out 0, which would otherwise pass the
// bit test.
bool IsPowerOfTwo(int32_t value) { return value > 0 && (value & (value - 1)) == 0; }

// Doubles while the result still fits: for 100 the power climbs 1, 2, 4 up to 64, and stops
// because 64 is above 100 / 2. Comparing with half the value, rather than doubling first, keeps
// the power from overflowing near the top of the range. Anything of 0 or less gives 1, so a pool
// sized from this is never empty.
int32_t RoundDownToPowerOfTwo(int32_t value) {
    if (value <= 0) return 1;
    int32_t power = 1;
    while (power <= value / 2) power *= 2;
    return power;
}

// Returns a pointer to the last dot of the last path part, dot included, or null. A separator
// forgets the dots before it, so "v1.2/shot" has no extension while "guns/shot.a.wav" gives
// ".wav". A name ending in a dot counts as having one, with empty text after it. The name must not
// be null.
const char* ExtensionOf(const char* name) {
    const char* dot = nullptr;
    for (const char* at = name; *at != '\0'; ++at) {
        if (*at == '/' || *at == '\\')
            dot = nullptr;
        else if (*at == '.')
            dot = at;
    }
    return dot;
}

// Folds the letters A to Z and nothing else, so the result does not depend on the locale.
bool EqualNoCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        const char x = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
        const char y = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b - 'A' + 'a') : *b;
        if (x != y) return false;
    }
    // The loop ends at the shorter text, so this is true just when both have ended: "big" and
    // "bigger" agree for three letters but differ here.
    return *a == *b;
}

// The sample extensions the back end reads.
constexpr const char* SAMPLE_EXTENSIONS[] = {"adw", "wav", "xwma"};
// Tried in order for an asset named without one; "pcm" is the default (the first not compressed).
constexpr const char* ASSET_EXTENSIONS[] = {"adw", "xwma", "pcm"};
constexpr const char* DEFAULT_ASSET_EXTENSION = "pcm";

// The two kinds handed to CreateStreamFileCache. OpenArchiveSet picks the cached kind when
// cache.big could be loaded and the plain one otherwise.
constexpr int32_t CACHE_KIND_PLAIN = 1;
constexpr int32_t CACHE_KIND_CACHED = 2;

void SetPoolFigures(tAudioPoolFigures& out, int32_t used, int32_t capacity, int32_t highWaterMark) {
    out.mUsed = used;
    out.mCapacity = capacity;
    out.mHighWaterMark = highWaterMark;
}
}  // namespace

// Banks may be added in any order, since the count follows the highest index: adding bank 3 first
// gives a count of 4, and the records of banks 0 to 2 keep whatever they held until they are added
// too. An index out of range changes nothing and returns 0, which a successful call cannot return.
int32_t tAudioStoreInit::AddBank(int32_t bank, const char* heapName, int32_t maxAssets, int32_t heapSize,
                                 int32_t maxArchives, int32_t policy) {
    if (bank < 0 || bank >= AUDIO_MAX_BANKS) return 0;
    CopyText(mBankHeapName[bank], AUDIO_BANK_HEAP_NAME_SIZE, heapName);
    mBankMaxAssets[bank] = maxAssets;
    mBankHeapSize[bank] = heapSize;
    mBankMaxArchives[bank] = maxArchives;
    mBankArchivePolicy[bank] = policy;
    if (mNumBanks < bank + 1) mNumBanks = bank + 1;
    return mNumBanks;
}

// Judges by the extension alone, in any letter case, and never opens the file. A null name, a name
// without an extension and an extension not listed here all give the unknown type.
int32_t GetAudioFileType(const char* name) {
    if (name == nullptr) return AUDIO_FILE_UNKNOWN;
    const char* dot = ExtensionOf(name);
    if (dot == nullptr) return AUDIO_FILE_UNKNOWN;
    const char* extension = dot + 1;
    if (EqualNoCase(extension, "big")) return AUDIO_FILE_ARCHIVE;
    if (EqualNoCase(extension, "sfx")) return AUDIO_FILE_SOUND_EFFECT;
    for (const char* sample : SAMPLE_EXTENSIONS)
        if (EqualNoCase(extension, sample)) return AUDIO_FILE_SAMPLE;
    return AUDIO_FILE_UNKNOWN;
}

// A null text gives -1, the same value HashAssetName returns for a null name. A negative length is
// passed on as 0.
int32_t HashAudioText(const char* text, int32_t length) {
    if (text == nullptr) return -1;
    return static_cast<int32_t>(HashName(text, length > 0 ? length : 0));
}

// Splits at the last '/': "sfx/guns/shot.wav" gives the folder "sfx/guns" and the file "shot.wav".
// A backslash does not split. Without a slash the folder stays empty and the call still succeeds.
// Texts too long for their buffers are cut, and that is not reported as an error.
int32_t SplitAssetPath(const char* path, char* fileName, int32_t fileNameSize, char* folder, int32_t folderSize) {
    // Both outputs are emptied before the parameters are judged, so a caller that ignores the
    // result reads empty strings rather than old contents, as long as the buffers themselves are
    // usable.
    if (fileName != nullptr && fileNameSize > 0) fileName[0] = '\0';
    if (folder != nullptr && folderSize > 0) folder[0] = '\0';
    if (path == nullptr || fileName == nullptr || folder == nullptr || fileNameSize <= 0 || folderSize <= 0)
        return AudioResult::ERROR_BAD_PARAMETERS;
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr) {
        CopyText(fileName, fileNameSize, path);
        return AudioResult::SUCCESS;
    }
    // A path whose last slash is its first character, such as "/shot.wav", has no folder name to
    // give and is refused with both outputs empty.
    if (slash == path) return AudioResult::ERROR_BAD_PARAMETERS;
    const int32_t folderLength = static_cast<int32_t>(slash - path);
    // Leaves one byte for the terminator: a folder of 10 characters in a buffer of 8 keeps 7.
    const int32_t kept = std::min(folderLength, folderSize - 1);
    std::memcpy(folder, path, static_cast<size_t>(kept));
    folder[kept] = '\0';
    CopyText(fileName, fileNameSize, slash + 1);
    return AudioResult::SUCCESS;
}

void EnableStreamLoadPromotion() { gStreamLoadPromotion.store(true); }
void DisableStreamLoadPromotion() { gStreamLoadPromotion.store(false); }
bool IsStreamLoadPromotionOn() { return gStreamLoadPromotion.load(); }

// ---- Creation and initialisation ----

cAudioStore* cAudioStore::Create() {
    // Made once from the permanent part of the main audio heap; later calls return the same store.
    // Creating it does not initialise it: the banks, pools and streams come with Init.
    if (gAudioStore == nullptr) gAudioStore = new (MAP_AUDIO, GetAudioHeap(), MEM_PERM) cAudioStore;
    return gAudioStore;
}

cAudioStore* cAudioStore::Instance() { return gAudioStore; }

void cAudioStore::Destroy() {
    if (gAudioStore == nullptr) return;
    cAudioStore* store = gAudioStore;
    // The pointer is cleared before the delete, so code reached from the store's destructor gets
    // null from Instance instead of a store that is half gone. Assets released there then unlink
    // their owner nodes without handing them back to the pool.
    gAudioStore = nullptr;
    delete store;
    // The stream manager and the shared instance pools live outside the store and are taken down
    // after it, because its destructor still releases assets and load requests.
    cAudioStreamManager::Destroy();
    GetAudioAssetInstancePool().Destroy();
    GetSoundEffectInstancePool().Destroy();
    cSurroundEmitter::DestroyPool();
    // The pooled texts go after the store whose streams and requests used them.
    DestroyStringPool();
    cAudioMixerParamMap::DestroyEntryBlockPool();
}

// Lets a sender address the store without holding a pointer to it; without a store the token is
// the invalid handle.
int32_t cAudioStore::GetTargetId() { return gAudioStore != nullptr ? gAudioStore->GetToken() : INVALID_HANDLE; }

cAudioStore::cAudioStore() {
    // -1 means that a bank has no heap, as opposed to the main audio heap. Until InitBanks runs,
    // and for banks above the count afterwards, GetBankHeapIndex reports this.
    for (int32_t i = 0; i < AUDIO_MAX_BANKS; ++i) mBankHeap[i] = -1;
}

cAudioStore::~cAudioStore() {
    CloseCacheArchive();
    // Whatever is still registered goes with the store.
    for (int32_t bank = 0; bank < mNumBanks && mAssetBanks != nullptr; ++bank) {
        tAudioAssetBank& record = mAssetBanks[bank];
        for (int32_t i = 0; i < record.mNumAssets; ++i)
            if (record.mEntries[i].mAsset != nullptr) record.mEntries[i].mAsset->Release();
        delete[] record.mEntries;
    }
    delete[] mAssetBanks;
    delete[] mUnresolved;
    // A block is recorded just for the banks whose sub-heap was made by InitBanks. Banks that
    // share the main audio heap, or were given an outside heap by message, are left alone here
    // because the store does not own those. The heap is unregistered before its memory is freed,
    // so no registered heap ever points at freed memory.
    for (int32_t i = 0; i < AUDIO_MAX_BANKS; ++i) {
        if (mBankHeapBlock[i] == nullptr) continue;
        cMemSystem::UnregisterHeap(mBankHeap[i]);
        cMemSystem::Free(mBankHeapBlock[i]);
    }
    cStreamingSystem* streaming = GetAudioStreamingSystem();
    for (int32_t i = 0; i < mLoadRequestPool.GetCount(); ++i) {
        // Walks the whole pool rather than the load lists, so a request is found whichever list it
        // is in.
        if (!mLoadRequestPool.IsInUse(i)) continue;
        cAudioLoadRequest* request = mLoadRequestPool.GetRecord(i);
        request->mCompletion.ReleaseFields();
        // A streamed read never delivered must not call back into a callback that goes with the store.
        if (streaming != nullptr && request->mStreamingHandle != -1) {
            streaming->CancelAsset(request->mStreamingHandle);
            streaming->ReleaseAsset(request->mStreamingHandle);
        }
    }
}

// Builds the store in steps that lean on each other: root path, banks, load heap, tracking slots,
// pools, streams. A second call after success changes nothing and returns true, even with
// different settings. The audio heap must already exist, as nearly everything here is allocated
// from it.
bool cAudioStore::Init(const tAudioStoreInit& init) {
    if (mInitialised) return true;
    // The request count is told every few seconds of the store's own life, not at once when the clock
    // has long been running.
    mLastCountLog = GetAudioTime();
    // 1. The root path: at most 127 characters, ending in a separator.
    // No root keeps asset names as they are given, rather than making them absolute with a lone '/'.
    CopyText(mRootPath, AUDIO_ROOT_PATH_SIZE, init.mRootPath);
    const size_t length = std::strlen(mRootPath);
    // A root that fills the buffer has no room for one more character, so its last kept character
    // is overwritten with the separator. A shorter one such as "data" becomes "data/", and "data/"
    // or a root ending in a backslash stays as it is. The path builders below rely on this and
    // join root and name without adding a separator.
    if (length >= AUDIO_ROOT_PATH_SIZE - 1) {
        mRootPath[AUDIO_ROOT_PATH_SIZE - 2] = '/';
    } else if (length > 0 && mRootPath[length - 1] != '/' && mRootPath[length - 1] != '\\') {
        mRootPath[length] = '/';
        mRootPath[length + 1] = '\0';
    }
    mFlags = init.mFlags;
    mUnloadDefer = false;
    if (!InitBanks(init)) return false;
    // 3. Loads come from the main audio heap unless the record names another.
    mLoadHeap = init.mLoadHeapIndex == -1 ? GetAudioHeap() : init.mLoadHeapIndex;
    // 4. The tracking slots.
    {
        cMutexLock hold(mTrackingLock);
        for (tRequestTrackingSlot& slot : mTrackingSlots) slot = tRequestTrackingSlot();
    }
    if (!InitPools(init)) return false;
    // 6. The streams, as many as the back end plays at once.
    cAudioStreamManager* streams = cAudioStreamManager::GetInstance();
    if (streams == nullptr || !streams->CreateStreams(HWGetMaxStreams())) return false;
    // Set last, so the flag is true only when every step before it succeeded.
    mInitialised = true;
    return true;
}

// Makes the bank tables and settles where each bank's data lives. The size asked for picks the
// heap: 0 shares the main audio heap, a negative size leaves the bank without one, and a positive
// size carves a sub-heap of that many bytes out of the main heap.
bool cAudioStore::InitBanks(const tAudioStoreInit& init) {
    const int32_t heap = GetAudioHeap();
    // There is at least one bank, even when the settings name none.
    mNumBanks = ClampInt(init.mNumBanks, 1, AUDIO_MAX_BANKS);
    mAssetBanks = new (MAP_AUDIO, heap, MEM_PERM) tAudioAssetBank[static_cast<size_t>(mNumBanks)];
    if (mAssetBanks == nullptr) return false;
    for (int32_t i = 0; i < mNumBanks; ++i) {
        tAudioAssetBank& bank = mAssetBanks[i];
        if (bank.mEntries == nullptr) {
            // Room for at least one entry, so a bank with no stated limit still has a valid table.
            // The table is not grown here later; this is its capacity.
            bank.mMaxAssets = std::max(init.mBankMaxAssets[i], 1);
            bank.mNumAssets = 0;
            // An empty table counts as sorted, so the first lookup does not start a sort.
            bank.mIsSorted = true;
            bank.mEntries = new (MAP_AUDIO, heap, MEM_PERM) tAudioBankEntry[static_cast<size_t>(bank.mMaxAssets)];
            if (bank.mEntries == nullptr) return false;
        }
        // Copied to storage that lasts for the whole program, because the registered heap goes on
        // pointing at its name after the settings record is gone.
        CopyText(gBankHeapNames[i], AUDIO_BANK_HEAP_NAME_SIZE, init.mBankHeapName[i]);
        const int32_t size = init.mBankHeapSize[i];
        if (size == 0) {
            mBankHeap[i] = heap;
            AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_INFO, "Storage: Bank %d is using the main audio heap.", i);
        } else if (size < 0) {
            mBankHeap[i] = -1;
        } else {
            void* block = cMemSystem::Allocate(static_cast<size_t>(size), MEM_PERM, heap, MAP_AUDIO, gBankHeapNames[i]);
            const int32_t own = block != nullptr
                                    ? cMemSystem::RegisterHeap(block, static_cast<size_t>(size), gBankHeapNames[i], heap)
                                    : 0;
            // Both failures end here: no block at all, which is turned into 0 above, and a block
            // that could not be registered. The second must give its block back first. The bank
            // then shares the main heap, so a failed sub-heap costs the separation but does not
            // stop Init.
            if (own <= 0) {
                if (block != nullptr) cMemSystem::Free(block);
                mBankHeap[i] = heap;
                AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_ERROR,
                            "Storage Error: Could not create sub-heap for bank %d; using main audio heap.", i);
            } else {
                mBankHeap[i] = own;
                // This pointer marks the heap as the store's own. The destructor frees by it, and
                // HandleSetBankHeap refuses to replace the heap of a bank that has one.
                mBankHeapBlock[i] = block;
                cMemoryNanny::SetHeapUnchecked(own, true);
                AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_INFO, "Storage: Bank %d is using a heap of size %dKB.", i,
                            size / 1024);
            }
        }
        mBankArchiveLimit[i] = std::max(init.mBankMaxArchives[i], 0);
        mBankArchivePolicy[i] = init.mBankArchivePolicy[i];
    }
    return true;
}

// Creates every pool and list with fixed sizes from the main audio heap. Most sizes follow from
// the instance count: settings of 100 are rounded down to 64, giving 64 audio requests, 256 asset
// instances, 256 sound effect instances and 192 pooled strings.
bool cAudioStore::InitPools(const tAudioStoreInit& init) {
    const int32_t heap = GetAudioHeap();
    int32_t instances = init.mMaxAssetInstances;
    if (!IsPowerOfTwo(instances)) {
        instances = RoundDownToPowerOfTwo(instances);
        AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_WARNING,
                    "Warning: init.mMaxAssetInstances is not a power of 2.  Rounding down.");
    }
    mFileSystemLoadLimit = std::max(init.mMaxFileSystemLoads, 1);
    mStreamingLoadLimit = std::max(init.mMaxStreamingLoads, 1);
    // The callback pool and the loading list serve both ways of loading and are sized for the
    // larger limit: with 4 file loads and 8 streamed loads, each gets 8 records.
    const int32_t loading = std::max(mFileSystemLoadLimit, mStreamingLoadLimit);
    const int32_t requests = std::max(init.mMaxLoadRequests, 1);
    // One owner node for each asset the settings allow, summed over all bank slots. The sum is 64
    // bits wide so that large limits cannot wrap before it is clamped to what an int32_t holds;
    // the lower bound of 1 keeps the pool from being empty.
    int64_t owners = 0;
    for (int32_t assets : init.mBankMaxAssets) owners += std::max(assets, 0);
    owners = std::clamp<int64_t>(owners, 1, 0x7FFFFFFF);

    // In this chain each Create stands to the left of "&& made", so it runs even after an earlier
    // one has failed. Turning the operands round would skip the remaining pools after the first
    // failure. The result is true only if all of them succeeded.
    bool made = mLoadRequestPool.Create(requests, MAP_AUDIO, heap, MEM_PERM);
    made = mLoadRequestCallbackPool.Create(loading, MAP_AUDIO, heap, MEM_PERM) && made;
    made = mAssetInstancePool.Create(instances, MAP_AUDIO, heap, MEM_PERM) && made;
    made = mAudioRequestPool.Create(instances, MAP_AUDIO, heap, MEM_PERM) && made;
    made = GetAudioAssetInstancePool().Create(4 * instances, MAP_AUDIO, heap, MEM_PERM) && made;
    made = GetSoundEffectInstancePool().Create(4 * instances, MAP_AUDIO, heap, MEM_PERM) && made;
    made = cSurroundEmitter::CreatePool(std::max(init.mMaxSurroundEmitters, 1), heap) && made;
    made = mOwnerNodePool.Create(static_cast<int32_t>(owners), MAP_AUDIO, heap, MEM_PERM) && made;
    made = mParamCurveStore.Create(PARAM_CURVE_STORE_SIZE, MAP_AUDIO, heap, MEM_PERM) && made;
    made = CreateStringPool(3 * instances, heap) && made;
    made = cAudioMixerParamMap::CreateEntryBlockPool(std::max(init.mMaxParamMapBlocks, 1), heap) && made;
    made = mLoadLists[AUDIO_LOAD_LIST_LOADED].Create(requests, heap) && made;
    made = mLoadLists[AUDIO_LOAD_LIST_LOADING].Create(loading, heap) && made;
    made = mLoadLists[AUDIO_LOAD_LIST_PENDING].Create(requests, heap) && made;
    // Every request list has room for the whole request pool.
    made = mQueuedRequests.Create(instances, heap) && made;
    made = mActiveRequests.Create(instances, heap) && made;
    made = mLingeringRequests.Create(instances, heap) && made;
    for (cAudioRequestList& scratch : mScratchRequests) made = scratch.Create(instances, heap) && made;
    mUnresolvedCapacity = std::max(init.mMaxUnresolvedSfx, 1);
    mUnresolved = new (MAP_AUDIO, heap, MEM_PERM) cAudioAsset*[static_cast<size_t>(mUnresolvedCapacity)];
    // Keeps the capacity true to the array, so that nothing is entered into a list that does not
    // exist.
    if (mUnresolved == nullptr) mUnresolvedCapacity = 0;
    if (!made || mUnresolved == nullptr)
        AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_ERROR, "Storage Error: the main audio heap cannot hold the store's pools.");
    return made && mUnresolved != nullptr;
}

// ---- Banks ----

int32_t cAudioStore::GetBankHeapIndex(int32_t bank) const {
    // Checked against the largest number of banks rather than the number in use, so an unused bank
    // answers with its stored -1.
    return bank >= 0 && bank < AUDIO_MAX_BANKS ? mBankHeap[bank] : -1;
}

void cAudioStore::WriteBankHeapReport(int32_t bank, const char* name) const {
    if (bank >= 0 && bank < AUDIO_MAX_BANKS && name != nullptr) cMemSystem::WriteMem(mBankHeap[bank], name);
}

int32_t cAudioStore::GetBankArchiveLimit(int32_t bank) const {
    return bank >= 0 && bank < AUDIO_MAX_BANKS ? mBankArchiveLimit[bank] : 0;
}

int32_t cAudioStore::GetBankArchivePolicy(int32_t bank) const {
    return bank >= 0 && bank < AUDIO_MAX_BANKS ? mBankArchivePolicy[bank] : 0;
}

// Builds the text that stands for an asset and hashes it; storing and looking up must both go
// through the same rules or the hashes will not meet. With the archive flag on, "Gun.Wav" in
// "weapons" hashes as "weapons.big/Gun.wav"; with it off, as "Gun.wav". A name without an
// extension is taken for a sound effect, so "gun" hashes as "gun.sfx".
int32_t cAudioStore::HashAssetName(const char* name, const char* archiveName) const {
    if (name == nullptr) return -1;
    char text[2 * AUDIO_ROOT_PATH_SIZE + 8];
    int32_t at = 0;
    auto append = [&](const char* part) {
        // Stops one short of the buffer, which leaves room for the terminator written later. A
        // text too long is cut, and names that differ only beyond the cut get the same hash.
        for (; *part != '\0' && at < static_cast<int32_t>(sizeof(text)) - 1; ++part) text[at++] = *part;
    };
    if ((mFlags & AUDIO_STORE_FLAG_ARCHIVE_IN_HASH) != 0 && archiveName != nullptr && archiveName[0] != '\0') {
        append(archiveName);
        if (std::strchr(archiveName, '.') == nullptr) append(".big");
        append("/");
    }
    // The extension is looked for from here on, so the ".big" of the archive part is never
    // mistaken for the asset's own.
    const int32_t nameStart = at;
    append(name);
    text[at] = '\0';
    const char* dot = ExtensionOf(text + nameStart);
    if (dot == nullptr) {
        append(".sfx");
    } else if (std::strcmp(dot, ".Wav") == 0) {
        // Only this one spelling is folded; every other extension hashes as written.
        char* fix = text + (dot - text);
        // Written through an offset into the local buffer, because ExtensionOf returns a const
        // pointer. The length does not change.
        fix[1] = 'w';
    }
    text[at] = '\0';
    return static_cast<int32_t>(HashName(text));
}

// Binary search over one bank, which needs the entries in rising hash order, so an unsorted bank
// is sorted first. That makes a lookup a writing operation: it can move entries and set off the
// resolving of waiting sound effects. Returns a position in the table, or -1 for a bad bank, an
// unknown hash or an entry without an asset.
int32_t cAudioStore::FindEntry(int32_t bank, int32_t hash) {
    if (bank < 0 || bank >= mNumBanks || mAssetBanks == nullptr) return -1;
    tAudioAssetBank& record = mAssetBanks[bank];
    if (!record.mIsSorted) SortBank(bank);
    tAudioBankEntry* begin = record.mEntries;
    tAudioBankEntry* end = record.mEntries + record.mNumAssets;
    tAudioBankEntry* found =
        std::lower_bound(begin, end, hash, [](const tAudioBankEntry& entry, int32_t key) { return entry.mHash < key; });
    if (found == end || found->mHash != hash || found->mAsset == nullptr) return -1;
    return static_cast<int32_t>(found - begin);
}

// The bank parameter works both ways. If it names a bank, that bank alone is searched and the
// value is left as it was. If it holds TRY_ALL, the banks are tried from 0 upwards and the one
// that matched is written back, so an asset present in banks 1 and 3 is reported from bank 1. A
// null pointer also searches all banks. On a miss nothing is written.
cAudioAsset* cAudioStore::FindAsset(int32_t hash, int32_t* bank) {
    const int32_t wanted = bank != nullptr ? *bank : TRY_ALL;
    if (wanted != TRY_ALL) return GetAsset(wanted, hash);
    for (int32_t i = 0; i < mNumBanks; ++i) {
        const int32_t index = FindEntry(i, hash);
        if (index < 0) continue;
        if (bank != nullptr) *bank = i;
        return mAssetBanks[i].mEntries[index].mAsset;
    }
    return nullptr;
}

cAudioAsset* cAudioStore::GetAsset(int32_t bank, int32_t hash) {
    const int32_t index = FindEntry(bank, hash);
    return index < 0 ? nullptr : mAssetBanks[bank].mEntries[index].mAsset;
}

// The position holds until the bank's table changes: a later sort can move the entry, so keep the
// hash rather than the index.
int32_t cAudioStore::FindAssetIndex(int32_t bank, int32_t hash) { return FindEntry(bank, hash); }

int32_t cAudioStore::FindAssetIndexByName(int32_t bank, const char* name, const char* archiveName) {
    return FindEntry(bank, HashAssetName(name, archiveName));
}

// Reads the table in its present order without sorting it, so walking from 0 up to
// GetBankAssetCount visits the entries but in no promised order. Returns null past the end, and
// also for an entry without an asset.
cAudioAsset* cAudioStore::GetAssetAt(int32_t bank, int32_t index) const {
    if (bank < 0 || bank >= mNumBanks || mAssetBanks == nullptr || index < 0) return nullptr;
    const tAudioAssetBank& record = mAssetBanks[bank];
    return index < record.mNumAssets ? record.mEntries[index].mAsset : nullptr;
}

int32_t cAudioStore::GetBankAssetCount(int32_t bank) const {
    return bank >= 0 && bank < mNumBanks && mAssetBanks != nullptr ? mAssetBanks[bank].mNumAssets : 0;
}

void cAudioStore::SortBank(int32_t bank) {
    if (bank < 0 || bank >= mNumBanks || mAssetBanks == nullptr) return;
    tAudioAssetBank& record = mAssetBanks[bank];
    if (!record.mIsSorted) {
        std::stable_sort(record.mEntries, record.mEntries + record.mNumAssets,
                         [](const tAudioBankEntry& a, const tAudioBankEntry& b) { return a.mHash < b.mHash; });
        // Marked before the resolving below, which looks assets up in this very bank. If the mark
        // were still missing, each such lookup would sort the bank again.
        record.mIsSorted = true;
    }
    // Runs even if the bank was already in order, because sound effects may be waiting all the
    // same.
    ResolveUnresolved(bank);
}

void cAudioStore::ResolveUnresolved(int32_t bank) {
    // Each sound effect entered since the last sort looks its tracks' assets up in this bank and the
    // lower ones; the list empties from its end. The lookups sort the lower banks, which would come back
    // here: the outer pass does the work.
    if (mResolving) return;
    mResolving = true;
    while (mUnresolvedCount > 0) {
        // The asset is taken off the list before it is resolved, so the list is consistent while
        // the lookups run, and an asset that is not a sound effect is dropped rather than met
        // again.
        cAudioAsset* asset = mUnresolved[--mUnresolvedCount];
        mUnresolved[mUnresolvedCount] = nullptr;
        if (auto* effect = dynamic_cast<cSoundEffect*>(asset)) effect->ResolveAudioAssets(bank);
    }
    mResolving = false;
}

// ---- Messages ----

void cAudioStore::HandleMessage(cAudioMessage& message) {
    switch (message.GetKind()) {
        case AUDIOMSG_LOAD_ASSET: HandleLoad(message); break;
        case AUDIOMSG_ASSET_LOADED:
            HandleLoadComplete(message);
            message.ReplyComplete();
            break;
        case AUDIOMSG_UNLOAD_ASSET: HandleUnload(message); break;
        case AUDIOMSG_UNLOAD_BANK:
            HandleUnloadBank(message);
            message.ReplyComplete();
            break;
        case AUDIOMSG_RELOCATE_ASSET: HandleRelocateAsset(message); break;
        case AUDIOMSG_SET_BANK_HEAP: HandleSetBankHeap(message); break;
        case AUDIOMSG_SET_UNLOAD_DEFER: mUnloadDefer = message.GetBool("UnloadDeferOn", false); break;
        // Passes no particular request, just the message that asked for the loads to move on.
        case AUDIOMSG_PROCESS_LOADS: StartNextLoad(nullptr, &message); break;
        case AUDIOMSG_SET_LOAD_PRIORITY: HandlePromoteLoad(message); break;
        case AUDIOMSG_SET_STREAMING_TEMP_HEAP: HandleSetStreamingTempHeap(message); break;
        case AUDIOMSG_PLAY:
        case AUDIOMSG_MODIFY:
        case AUDIOMSG_STOP:
        case AUDIOMSG_REQUEST_CONTROL_259:
        case AUDIOMSG_REQUEST_CONTROL_260:
        case AUDIOMSG_EDIT_REQUEST_OBJECT_FIELD:
            HandleStoreMessage(message);
            message.ReplyComplete();
            break;
        case AUDIOMSG_DUMP_ACTIVE_REQUESTS: DumpActiveRequests("DumpActiveRequests"); break;
        default: break;
    }
}

// Hands a moved data block to the sample it belongs to. The message brings ownership of the block
// with it: once the parameters pass the check, the block either goes to a sample or is freed at
// the end, as happens when the asset was unloaded in the meantime.
void cAudioStore::HandleRelocateAsset(cAudioMessage& message) {
    const int32_t bank = message.GetInt("BankId", -1);
    const int32_t index = message.GetInt("AssetIndex", -1);
    void* data = message.GetObject("NewDataPointer", nullptr);
    if (bank < 0 || bank >= AUDIO_MAX_BANKS || index < 0 || data == nullptr) return;
    // The sample loaded with that tracking serial takes the block; without one the block goes.
    if (bank < mNumBanks) {
        const tAudioAssetBank& record = mAssetBanks[bank];
        for (int32_t i = 0; i < record.mNumAssets; ++i) {
            cAudioAsset* asset = record.mEntries[i].mAsset;
            // The kind is tested before the static_cast, which does no check of its own.
            if (asset == nullptr || asset->GetKind() != AUDIO_ASSET_SAMPLE) continue;
            cAudioSample* sample = static_cast<cAudioSample*>(asset);
            // Despite the message's field name, this number is compared with the serial the sample
            // carries, not with its position in the table, so sorting the bank between request and
            // answer does no harm.
            if (sample->GetAssetIndex() != index) continue;
            sample->SwapBufferMem(data);
            return;
        }
    }
    cMemSystem::Free(data);
}

void cAudioStore::HandleSetBankHeap(cAudioMessage& message) {
    const int32_t bank = message.GetInt("BankId", -1);
    if (bank < 0 || bank >= AUDIO_MAX_BANKS) {
        AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_WARNING, "Storage: Invalid Bank ID (%d) for setting heap index", bank);
        message.ReplyComplete();
        return;
    }
    if (mBankHeapBlock[bank] != nullptr) {  // a bank with a sub-heap of its own keeps it
        message.ReplyComplete();
        return;
    }
    const int32_t heap = message.GetInt("HeapIndex", -1);
    // Setting the heap a bank already has keeps its contents; a real change empties the bank
    // first.
    if (heap != mBankHeap[bank]) {
        // What the bank holds lives in the heap it leaves, which its owner is about to take down.
        cAudioMessage unload(AUDIOMSG_UNLOAD_BANK);
        unload.SetInt("BankId", bank, true);
        // Called directly instead of being posted, so the bank is unloaded before the new index is
        // stored below. The message is a local one and serves just to carry the bank number.
        HandleUnloadBank(unload);
    }
    mBankHeap[bank] = heap;
    message.ReplyComplete();
}

void cAudioStore::HandleSetStreamingTempHeap(cAudioMessage& message) {
    // Without the field, or with -1, the temporary heap is unset again, and nothing is logged.
    mStreamingTempHeap = message.GetInt("HeapIndex", -1);
    if (mStreamingTempHeap != -1)
        AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_INFO, "Audio Store set StreamingSystemTempHeapIndex = %d.",
                    mStreamingTempHeap);
}

// ---- The cache archive ----

bool cAudioStore::OpenCacheArchive(int32_t kind, int32_t slots) {
    cMutexLock hold(mCacheLock);
    if (mCacheArchive != nullptr) return true;
    mCacheArchive = CreateStreamFileCache(kind, GetAudioHeap());
    if (mCacheArchive == nullptr) return false;
    if (!mCacheArchive->Init(slots, GetAudioHeap())) {
        // A cache that failed to initialise is removed again, so a non-null mCacheArchive means a
        // usable one and the other functions need no second test.
        delete mCacheArchive;
        mCacheArchive = nullptr;
        return false;
    }
    return true;
}

// Closes the archives before the cache object goes. Without a cache it does nothing, so the
// destructor can call it whether or not one was opened.
void cAudioStore::CloseCacheArchive() {
    cMutexLock hold(mCacheLock);
    if (mCacheArchive == nullptr) return;
    mCacheArchive->CloseAll();
    delete mCacheArchive;
    mCacheArchive = nullptr;
}

bool cAudioStore::OpenArchiveSet(int32_t capacity) {
    char path[2 * AUDIO_ROOT_PATH_SIZE];
    // The root already ends in a separator or is empty: "data/" gives "data/cache.big", and no
    // root gives "cache.big" as a relative name.
    std::snprintf(path, sizeof(path), "%scache.big", mRootPath);
    // A missing cache.big is no failure: the store goes on with the plain kind. The order matters,
    // since the kind must be known before the cache is created.
    const bool cached = LoadSharedBigFile(path, GetAudioHeap());
    const int32_t kind = cached ? CACHE_KIND_CACHED : CACHE_KIND_PLAIN;
    if (!OpenCacheArchive(kind, capacity)) {
        AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_ERROR, "Storage Error: Could not create the stream archive cache.");
        return false;
    }
    AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_INFO, "Storage: Stream archive cache %s (kind %d).",
                cached ? path : "without cache.big", kind);
    return true;
}

// Adds one archive under the root to the cache. The file name is used with its extension as given;
// unlike in FindArchiveAsset, no ".big" is added. Returns false as well when OpenArchiveSet or
// OpenCacheArchive has not yet made a cache.
bool cAudioStore::RegisterArchive(const char* fileName, int32_t readHandles, uint32_t value) {
    if (fileName == nullptr || fileName[0] == '\0') return false;
    char path[2 * AUDIO_ROOT_PATH_SIZE];
    std::snprintf(path, sizeof(path), "%s%s", mRootPath, fileName);
    cMutexLock hold(mCacheLock);
    return mCacheArchive != nullptr && mCacheArchive->OpenStreamFile(path, readHandles, value);
}

// Tells whether an archive holds an asset, and under which full name, size and value. An asset
// name with an extension is looked up just as it is; for "shot" the names "shot.adw", "shot.xwma"
// and "shot.pcm" are tried in that order and the first hit wins. The result is written on a hit
// alone, so after a false return it holds what it held before.
bool cAudioStore::FindArchiveAsset(const char* assetName, const char* archiveName, tAudioArchiveAsset& result) {
    if (assetName == nullptr || archiveName == nullptr) return false;
    cMutexLock hold(mCacheLock);
    if (mCacheArchive == nullptr) return false;
    char archive[2 * AUDIO_ROOT_PATH_SIZE];
    std::snprintf(archive, sizeof(archive), "%s%s%s", mRootPath, archiveName,
                  std::strchr(archiveName, '.') == nullptr ? ".big" : "");
    auto lookup = [&](const char* name) {
        tStreamMemberLocation location;
        if (!mCacheArchive->LocateMember(name, archive, location)) return false;
        // Locating a member takes a read handle along with it. Only the figures are wanted here,
        // so the handle goes back at once; otherwise every query would use one up.
        mCacheArchive->ReleaseReadHandle(location.mHandle);
        // The name that matched is returned, with its extension, so the caller learns which of the
        // tried forms exists.
        CopyText(result.mName, AUDIO_ASSET_NAME_SIZE, name);
        result.mSize = location.mStoredSize;
        result.mValue = location.mValue;
        return true;
    };
    if (ExtensionOf(assetName) != nullptr) return lookup(assetName);
    char name[AUDIO_ASSET_NAME_SIZE + 8];
    for (const char* extension : ASSET_EXTENSIONS) {
        std::snprintf(name, sizeof(name), "%s.%s", assetName, extension);
        if (lookup(name)) return true;
    }
    std::snprintf(name, sizeof(name), "%s.%s", assetName, DEFAULT_ASSET_EXTENSION);
    return lookup(name);
}

// Returns 0 on success and -1 on failure. Unlike FindArchiveAsset, this leaves the read handle in
// the location taken, and the caller must give it back through ReleaseStreamReadHandle. The
// archive path is used as given, with neither root nor extension added.
int32_t cAudioStore::LocateStreamMember(const char* assetName, const char* archivePath, tStreamMemberLocation& location) {
    if (assetName == nullptr || archivePath == nullptr) return -1;
    cMutexLock hold(mCacheLock);
    if (mCacheArchive == nullptr || !mCacheArchive->LocateMember(assetName, archivePath, location)) return -1;
    return 0;
}

void cAudioStore::ReleaseStreamReadHandle(int32_t handle) {
    // Taken by each function that touches mCacheArchive, so the cache cannot be deleted by
    // CloseCacheArchive while a handle is being returned.
    cMutexLock hold(mCacheLock);
    if (mCacheArchive != nullptr) mCacheArchive->ReleaseReadHandle(handle);
}

// ---- Instances ----

void cAudioStore::ReleaseAllInstances() {
    // The started instances end with their requests; then any record still in use.
    StopAllInstances();
    tAudioAssetInstancePool& pool = GetAudioAssetInstancePool();
    for (int32_t i = 0; i < pool.GetCount(); ++i) {
        // Asked again on each turn, because releasing one instance may free others further along.
        if (!pool.IsInUse(i)) continue;
        cAudioAssetInstance* instance = pool.GetRecord(i);
        instance->Release();
        // An asset that keeps its instances elsewhere has not given this record back.
        if (pool.IsInUse(i)) {
            instance->Reset();
            pool.Free(instance);
        }
    }
}

// ---- Dumps ----

int32_t cAudioStore::GetPoolFigures(tAudioPoolFigures* figures, int32_t capacity) const {
    static constexpr const char* NAMES[NUM_DUMPED_POOLS] = {
        "(*gMessageContentPool)",
        "(*gMessageFieldPool)",
        "(*gMessageStringPool)",
        "mLoadRequestPool",
        "mLoadRequestCallbackPool",
        "mOwnerNodePool",
        "mAssetInstancePool",
        "mAudioRequestPool",
        "s_AudioAssetInstancePool",
        "s_SoundEffectInstancePool",
        "cSurroundEmitter::GetPool()",
        "cSoundEffect::GetPool()",
        "cSfxTrack::GetPool()",
        "cSfxTrack::GetCurvePool()",
        "cAudioSample::GetPool()",
        "cSfxTrackModifierVolumeEnvelope::GetPool()",
        "cAudioParamCurve::GetCurveNodePool()",
        "cAudioMixerParamMap::GetEntryBlockPool()",
    };
    const int32_t count = std::min(capacity, NUM_DUMPED_POOLS);
    for (int32_t i = 0; i < count; ++i) {
        figures[i] = tAudioPoolFigures();
        figures[i].mName = NAMES[i];
        // The pools whose records come with later parts of the library read as empty until they exist.
        switch (i) {
            case 0:
                // Pools reached through a pointer may not exist yet; the record then keeps its
                // name and its default figures.
                if (const tAudioFieldListPool* pool = GetFieldListPool())
                    SetPoolFigures(figures[i], pool->GetLiveCount(), pool->GetCount(), pool->GetHighWaterMark());
                break;
            case 1:
                if (const tAudioFieldPool* pool = GetFieldPool())
                    SetPoolFigures(figures[i], pool->GetLiveCount(), pool->GetCount(), pool->GetHighWaterMark());
                break;
            case 2:
                if (const tAudioStringPool* pool = GetMessageStringPoolRecords())
                    SetPoolFigures(figures[i], pool->GetLiveCount(), pool->GetCount(), pool->GetHighWaterMark());
                break;
            case 3:
                SetPoolFigures(figures[i], mLoadRequestPool.GetLiveCount(), mLoadRequestPool.GetCount(),
                               mLoadRequestPool.GetHighWaterMark());
                break;
            case 4:
                SetPoolFigures(figures[i], mLoadRequestCallbackPool.GetLiveCount(), mLoadRequestCallbackPool.GetCount(),
                               mLoadRequestCallbackPool.GetHighWaterMark());
                break;
            case 5:
                SetPoolFigures(figures[i], mOwnerNodePool.GetLiveCount(), mOwnerNodePool.GetCount(),
                               mOwnerNodePool.GetHighWaterMark());
                break;
            case 6:
                SetPoolFigures(figures[i], mAssetInstancePool.GetLiveCount(), mAssetInstancePool.GetCount(),
                               mAssetInstancePool.GetHighWaterMark());
                break;
            case 7:
                SetPoolFigures(figures[i], mAudioRequestPool.GetLiveCount(), mAudioRequestPool.GetCount(),
                               mAudioRequestPool.GetHighWaterMark());
                break;
            case 8: {
                const tAudioAssetInstancePool& pool = GetAudioAssetInstancePool();
                SetPoolFigures(figures[i], pool.GetLiveCount(), pool.GetCount(), pool.GetHighWaterMark());
                break;
            }
            case 9: {
                const tSoundEffectInstancePool& pool = GetSoundEffectInstancePool();
                SetPoolFigures(figures[i], pool.GetLiveCount(), pool.GetCount(), pool.GetHighWaterMark());
                break;
            }
            case 10: {
                const cSurroundEmitter::tPool& pool = cSurroundEmitter::GetPool();
                SetPoolFigures(figures[i], pool.GetLiveCount(), pool.GetCount(), pool.GetHighWaterMark());
                break;
            }
            case 11:
            case 12:
            case 15: {
                int32_t used = 0, capacity = 0, highWater = 0;
                // The sound effect class reports three pools by number: 11 asks for 0, the
                // effects; 12 for 1, the tracks; 15 for 2, the volume envelopes. The three cases
                // share this code, though their names lie apart in the table.
                cSoundEffect::GetPoolFigures(i == 11 ? 0 : (i == 12 ? 1 : 2), &used, &capacity, &highWater);
                SetPoolFigures(figures[i], used, capacity, highWater);
                break;
            }
            case 13:
                if (const tAudioParamCurvePool* pool = GetTrackCurvePool())
                    SetPoolFigures(figures[i], pool->GetLiveCount(), pool->GetCount(), pool->GetHighWaterMark());
                break;
            case 14: {
                const cAudioSample::tPool& pool = cAudioSample::GetPool();
                SetPoolFigures(figures[i], pool.GetLiveCount(), pool.GetCount(), pool.GetHighWaterMark());
                break;
            }
            case 16:
                if (const tAudioCurveNodePool* pool = GetAudioParamCurveNodePool())
                    SetPoolFigures(figures[i], pool->GetLiveCount(), pool->GetCount(), pool->GetHighWaterMark());
                break;
            case 17:
                if (const tAudioMixerParamMapBlockPool* pool = cAudioMixerParamMap::GetEntryBlockPool())
                    SetPoolFigures(figures[i], pool->GetLiveCount(), pool->GetCount(), pool->GetHighWaterMark());
                break;
            default: break;
        }
    }
    return count;
}

void cAudioStore::DumpPools() {
    if (gFinal) return;
    tAudioPoolFigures figures[NUM_DUMPED_POOLS];
    const int32_t count = GetPoolFigures(figures, NUM_DUMPED_POOLS);
    for (int32_t i = 0; i < count; ++i)
        AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_ERROR, "ObjectPool<%s> : %d/%d (%d)", figures[i].mName, figures[i].mUsed,
                    figures[i].mCapacity, figures[i].mHighWaterMark);
    static const char RULE[] = "============================================================";
    for (int32_t list = 0; list < 3; ++list) {
        AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_ERROR, "%s", RULE);
        AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_ERROR, "LoadRequestList %d Contents", list);
        AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_ERROR, "%s", RULE);
        int32_t number = 1;
        const cAudioLoadList& entries = mLoadLists[list];
        // Runs over the capacity and not the count, because removed requests leave holes between
        // the filled slots. The printed number counts just the filled ones.
        for (int32_t slot = 0; slot < entries.GetCapacity(); ++slot) {
            const cAudioLoadRequest* request = entries.GetAt(slot);
            if (request == nullptr) continue;
            AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_ERROR, "%d: %d %d %s", number++, request->mBankId,
                        request->mPriority, request->mAssetName);
        }
    }
}

void cAudioStore::DumpBankMemory() {
    if (gFinal) return;
    for (int32_t bank = 0; bank < AUDIO_MAX_BANKS; ++bank) {
        const int32_t heap = mBankHeap[bank];
        // Skips banks without a heap and those sharing the main audio heap, whose figures would
        // not be the bank's own.
        if (heap < 0 || heap == GetAudioHeap()) continue;
        AudioLibLog(AUDIOLOG_STORAGE, AUDIOLOG_ERROR,
                    "Audio Bank %d Memory : Size = %d, Total Free = %d, Maximum Free Block = %d", bank,
                    static_cast<int32_t>(cMemSystem::GetHeapSize(heap)), static_cast<int32_t>(cMemSystem::GetTotalFree(heap)),
                    static_cast<int32_t>(cMemSystem::GetLargestFree(heap, 4)));
    }
}

// An index out of range is moved to the nearest list, so 7 reads list 2 and -1 reads list 0, and
// the reference returned is always valid.
const cAudioLoadList& cAudioStore::GetLoadList(int32_t list) const { return mLoadLists[ClampInt(list, 0, 2)]; }

// ---- Load lists ----

bool cAudioLoadList::Create(int32_t capacity, int32_t heap) {
    Destroy();
    mSlots = new (MAP_AUDIO, heap, MEM_PERM) cAudioLoadRequest*[static_cast<size_t>(capacity)];
    if (mSlots == nullptr) return false;
    for (int32_t i = 0; i < capacity; ++i) mSlots[i] = nullptr;
    mCapacity = capacity;
    return true;
}

// Frees the slot array and not the requests in it, which belong to the store's request pool.
void cAudioLoadList::Destroy() {
    delete[] mSlots;
    mSlots = nullptr;
    mCapacity = mCount = 0;
}

// Takes the lowest free slot, so the slot order is not the order of arrival: with A, B and C
// entered and B removed, a new D lands between A and C. Whoever needs the oldest or most urgent
// request must compare the requests themselves. Returns false when the list is full.
bool cAudioLoadList::Add(cAudioLoadRequest* request) {
    for (int32_t i = 0; i < mCapacity; ++i) {
        if (mSlots[i] != nullptr) continue;
        mSlots[i] = request;
        ++mCount;
        return true;
    }
    return false;
}

// Empties the slot without moving the others up, so slot numbers of the remaining requests stay
// the same. A request that is not in the list changes nothing.
void cAudioLoadList::Remove(cAudioLoadRequest* request) {
    for (int32_t i = 0; i < mCapacity; ++i) {
        if (mSlots[i] != request) continue;
        mSlots[i] = nullptr;
        --mCount;
        return;
    }
}

// The same asset may be requested for several banks, so bank and hash must both match.
cAudioLoadRequest* cAudioLoadList::Find(int32_t bank, int32_t hash) const {
    for (int32_t i = 0; i < mCapacity; ++i)
        if (mSlots[i] != nullptr && mSlots[i]->mBankId == bank && mSlots[i]->mAssetHash == hash) return mSlots[i];
    return nullptr;
}

// ---- The asset interface's owner list ----

cAudioAsset::~cAudioAsset() { ReleaseOwners(); }

// Empties the owner list and leaves the requests themselves untouched. Each node is unlinked
// before it is freed, so the list is valid at every step, and calling this twice does no harm.
void cAudioAsset::ReleaseOwners() {
    cAudioStore* store = cAudioStore::Instance();
    while (mOwners != nullptr) {
        tAssetOwnerNode* node = mOwners;
        mOwners = node->mNext;
        node->mOwner = nullptr;
        node->mNext = nullptr;
        // During the store's own destruction Instance is already null and the node is just
        // unlinked.
        if (store != nullptr) store->GetOwnerNodePool().Free(node);
    }
}

// Puts the request at the head of the list without looking for it first, so one added twice must
// be removed twice. If there is no store or no free node, the asset simply goes without this
// owner; IsOwnedBy tells whether it was entered.
void cAudioAsset::AddOwner(cAudioLoadRequest* request) {
    cAudioStore* store = cAudioStore::Instance();
    tAssetOwnerNode* node = store != nullptr ? store->GetOwnerNodePool().Allocate() : nullptr;
    if (node == nullptr) return;
    node->mOwner = request;
    node->mNext = mOwners;
    mOwners = node;
}

void cAudioAsset::RemoveOwner(cAudioLoadRequest* request) {
    // Walks the links rather than the nodes: link points at whichever pointer leads to the current
    // node, be it mOwners or the mNext of the one before, so removing the first node needs no case
    // of its own.
    for (tAssetOwnerNode** link = &mOwners; *link != nullptr; link = &(*link)->mNext) {
        if ((*link)->mOwner != request) continue;
        tAssetOwnerNode* node = *link;
        *link = node->mNext;
        node->mOwner = nullptr;
        node->mNext = nullptr;
        if (cAudioStore* store = cAudioStore::Instance()) store->GetOwnerNodePool().Free(node);
        // Ends after the first match, and must, as the link walked so far belongs to a node that
        // has been given back or to the changed list.
        return;
    }
}

bool cAudioAsset::IsOwnedBy(const cAudioLoadRequest* request) const {
    for (const tAssetOwnerNode* node = mOwners; node != nullptr; node = node->mNext)
        if (node->mOwner == request) return true;
    return false;
}

// The rank is stored in the requests that own the asset and not in the asset, so an asset without
// owners keeps no rank, and an owner added later does not receive the one set here.
void cAudioAsset::SetEvictionRank(int32_t rank) {
    for (tAssetOwnerNode* node = mOwners; node != nullptr; node = node->mNext)
        if (node->mOwner != nullptr) node->mOwner->mEvictionRank = rank;
}

// Texture sets over the texture table, and the texture state table.
#include "library/renderlib/common/texturesetmanager.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "library/renderlib/common/factorypools.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/texturesetmanager_local.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/hash.h"

// ---- Texture states ----

cTextureStateManager::cTextureStateManager(int32_t capacity)
    : cRefManager(capacity, MAP_RENDER, "cTextureStateManager") {}

// The floats compare by value, not by bits: -0.0f matches 0.0f, while a state holding a NaN
// matches no record, not even one made from itself.
int32_t cTextureStateManager::FindState(const tTextureState& state) const {
    return FindFirst([&state](const tTextureStateRecord& record) { return record.mState == state; });
}

int32_t cTextureStateManager::Acquire(const tTextureState& state) {
    const int32_t found = FindState(state);
    if (found != -1) {
        AddReference(found);
        return found;
    }
    const int32_t handle = AllocateHandle();
    if (handle == -1) {
        dbPrintf("The texture state table is full (%d states)\n", GetCapacity());
        return -1;
    }
    mRecords[handle].mState = state;
    return handle;
}

const tTextureState* cTextureStateManager::GetState(int32_t handle) const {
    return IsValid(handle) ? &mRecords[handle].mState : nullptr;
}

// ---- Texture sets ----

namespace {
// The most entries a single set has held, over all sets of the process; releasing a set does not
// lower it.
std::atomic<int32_t> gLargestHandleCount{0};

// The arrays of a set: the texture-set allocator's pools first, the current texture heap after.
void* AllocateSetArray(size_t bytes) {
    if (bytes == 0) return nullptr;
    // Requests above MID_BLOCK skip the pools, and a null from the pools falls through to the
    // heap, so callers cannot tell which one served them.
    if (bytes <= cTextureSetBufferAllocator::MID_BLOCK)
        if (void* block = GetTextureSetBufferAllocator().Allocate(static_cast<uint32_t>(bytes))) return block;
    return new (MAP_RENDER, cMemSystem::GetResourceHeap(RENDER_TEXTURE_HEAP_STACK),
                cMemSystem::GetResourceHeapMode(RENDER_TEXTURE_HEAP_STACK), 16) uint8_t[bytes];
}

void FreeSetArray(void* block) {
    // The allocator's Free is asked first; when it answers false the block came from the heap and
    // goes back as the uint8_t array it was allocated as.
    if (block != nullptr && !GetTextureSetBufferAllocator().Free(block)) delete[] static_cast<uint8_t*>(block);
}
}  // namespace

cTextureSet::~cTextureSet() {
    // Has to come before Free, which drops the handle array and would leave the textures'
    // references with nobody to release them.
    ReleaseTextures(true);
    Free();
}

// A capacity of zero or less succeeds without arrays, and AddTexture then refuses every texture.
// mCapacity is set only once both arrays exist, so a failed Init leaves an empty set.
bool cTextureSet::Init(int32_t capacity) {
    Free();
    if (capacity < 0) capacity = 0;
    if (capacity > 0) {
        mHandles = static_cast<int32_t*>(AllocateSetArray(sizeof(int32_t) * static_cast<size_t>(capacity)));
        mPairs = static_cast<tSortedPair*>(AllocateSetArray(sizeof(tSortedPair) * static_cast<size_t>(capacity)));
        if (mHandles == nullptr || mPairs == nullptr) {
            Free();
            return false;
        }
        for (int32_t i = 0; i < capacity; ++i) mHandles[i] = -1;
    }
    mCapacity = capacity;
    return true;
}

void cTextureSet::Free() {
    FreeSetArray(mHandles);
    FreeSetArray(mPairs);
    mHandles = nullptr;
    mPairs = nullptr;
    mCapacity = mPairCount = mHandleCount = 0;
    mPairsSorted = true;
    SetNotCompleted(false);
}

// Adds no reference: the set takes over one the caller already holds, and ReleaseTextures gives it
// up later. On refusal that reference stays with the caller.
void cTextureSet::AddTexture(int32_t texture) {
    if (mHandleCount >= mCapacity) {
        dbAssert(mHandleCount < mCapacity && "cTextureSet::AddTexture past the set's capacity");
        return;
    }
    mHandles[mHandleCount++] = texture;
    // An empty entry has no texture record whose name could be hashed.
    if (texture != -1) {
        // Needs no bound check of its own, since pairs never outnumber handles: adding 5, -1, 9
        // gives three handles and two pairs. The name is hashed now, so a later change of the
        // texture's name is not followed.
        mPairs[mPairCount++] = tSortedPair{static_cast<int32_t>(texturesetlocal::GetTextureNameHash(texture)), texture};
        mPairsSorted = false;
    }
    int32_t largest = gLargestHandleCount.load(std::memory_order_relaxed);
    // A failed exchange reloads largest, so the loop ends as soon as this count is stored or
    // another thread has stored one at least as large.
    while (mHandleCount > largest && !gLargestHandleCount.compare_exchange_weak(largest, mHandleCount)) {
    }
}

// Sorting waits for the first lookup after an addition, so lookups may write to the set. The
// stable sort keeps textures of equal hash in the order they were added.
void cTextureSet::SortPairs() {
    if (mPairsSorted) return;
    sortedpair_detail::StableSort(mPairs, mPairCount);
    mPairsSorted = true;
}

const tSortedPair* cTextureSet::FirstPair(uint32_t hash) {
    SortPairs();
    // The same signed cast as in AddTexture, so the search order agrees with the stored keys: hash
    // 0xFFFFFFFF becomes -1 and lies before 0.
    const int32_t key = static_cast<int32_t>(hash);
    const tSortedPair* begin = mPairs;
    const tSortedPair* end = begin + mPairCount;
    const tSortedPair* pair =
        std::lower_bound(begin, end, key, [](const tSortedPair& p, int32_t k) { return p.mKey < k; });
    return pair != end && pair->mKey == key ? pair : nullptr;
}

// Goes by the hash alone: if several names share it, the texture added first is returned.
int32_t cTextureSet::FindTextureByHash(uint32_t hash) {
    const tSortedPair* pair = FirstPair(hash);
    return pair != nullptr ? pair->mValue : -1;
}

int32_t cTextureSet::FindTexture(const char* name) {
    if (name == nullptr) return -1;
    // The name is not cut here, whereas a texture record stores 47 characters at most, so a longer
    // name finds nothing.
    const uint32_t hash = HashTextCrc(name);
    const tSortedPair* pair = FirstPair(hash);
    if (pair == nullptr) return -1;
    // Different names can share a hash: the texture's own name decides among the pairs of it.
    for (const tSortedPair* end = mPairs + mPairCount; pair != end && pair->mKey == static_cast<int32_t>(hash); ++pair)
        if (std::strcmp(texturesetlocal::GetTextureName(pair->mValue), name) == 0) return pair->mValue;
    return -1;
}

void cTextureSet::ReleaseTextures(bool takeTextureLock) {
    if (mHandleCount > 0) {
        // One lock covers the whole loop, because the release used inside takes none. A caller
        // passing false must already hold the texture lock.
        texturesetlocal::cTextureLockScope lock(takeTextureLock);
        for (int32_t i = 0; i < mHandleCount; ++i) {
            if (mHandles[i] == -1) continue;
            texturesetlocal::ReleaseTextureUnlocked(mHandles[i]);
            mHandles[i] = -1;
        }
    }
    mPairCount = 0;
    mHandleCount = 0;
    mPairsSorted = true;
}

void GetFileBaseNameNoPath(const char* path, char* output, int32_t size) {
    if (output == nullptr || size <= 0) return;
    output[0] = '\0';
    if (path == nullptr) return;
    const char* start = cFileSystem::GetFilenameWithoutPath(path);
    int32_t length = 0;
    // Stops at the first dot, not the last: "level.hd.qzt" gives "level", and ".qzt" gives an
    // empty name.
    while (length < size - 1 && start[length] != '\0' && start[length] != '.') {
        output[length] = start[length];
        ++length;
    }
    output[length] = '\0';
}

uint32_t HashTextureSetName(const char* name) {
    if (name == nullptr) return 0;
    return ComputeCrcBits(name, std::strlen(name), cTextureSetManager::NAME_HASH_SEED, HASH_CRC_POLYNOMIAL);
}

cTextureSetManager::cTextureSetManager(int32_t capacity) : tBase(capacity, MAP_RENDER, "cTextureSetManager") {}

// Done here rather than left to the base destructor, where a virtual call would no longer reach
// this class's OnLastRelease and the sets' textures would not be released through it.
cTextureSetManager::~cTextureSetManager() { ReleaseAll(); }

int32_t cTextureSetManager::FindByName(const char* name) const {
    if (name == nullptr) return -1;
    char reduced[tTextureSetRecord::NAME_LENGTH];
    // Cut to 63 characters just as AllocateTextureSet cuts the stored name, so that hash and
    // comparison agree for long names. Folders and extension are not removed here; the caller
    // passes a reduced name.
    SafeStrCopy(reduced, name, sizeof(reduced));
    const uint32_t hash = HashTextureSetName(reduced);
    // Two names can share a hash: the stored name decides.
    return FindFirst([hash, &reduced](const tTextureSetRecord& record) {
        return record.mNameHash == hash && std::strcmp(record.mName, reduced) == 0;
    });
}

int32_t cTextureSetManager::AllocateTextureSet(const char* name, int32_t capacity) {
    const int32_t handle = AllocateHandle();
    if (handle == -1) {
        texturesetlocal::AssertTextureSet(handle != -1, "Handle != INVALID_HANDLE", __LINE__);
        return -1;
    }
    tTextureSetRecord& record = mRecords[handle];
    // Process-wide, so that a manager made after another does not hand out its generations again.
    static std::atomic<uint32_t> generations{0};
    // Zero stands for no set, so it is skipped when the counter wraps: 0xFFFFFFFF is followed by
    // 0, then 1.
    do {
        record.mGeneration = ++generations;
    } while (record.mGeneration == 0);
    if (!record.mTextureSet.Init(capacity)) {
        dbPrintf("Texture set (%s): no memory for %d textures\n", name != nullptr ? name : "", capacity);
        // Returns the handle through the base class; OnLastRelease then finds no textures and
        // clears the generation just given.
        tBase::Release(handle);
        return -1;
    }
    if (name != nullptr) {
        SafeStrCopy(record.mName, name, sizeof(record.mName));
        record.mNameHash = HashTextureSetName(record.mName);
    } else {
        record.mName[0] = '\0';
        record.mNameHash = 0xFFFFFFFFu;
    }
    return handle;
}

int32_t cTextureSetManager::Release(int32_t handle, bool takeTextureLock) {
    if (const tTextureSetRecord* record = GetRecord(handle)) {
        // Only the last reference is held back; with a count of 2 or more the release goes
        // through. The deferred completion clears the flag before its own reference is queued for
        // release, so that one is not refused.
        if (record->GetRefCount() == 1 && record->mTextureSet.GetNotCompleted()) {
            // The queue still writes its textures: dropping them now would free what it uploads into.
            texturesetlocal::AssertTextureSet(false, "false == texture_set.GetNotCompleted()", __LINE__);
            return 1;
        }
    }
    // OnLastRelease receives only the handle, so the lock choice travels in this member. It
    // returns to true afterwards for releases that enter through the base class, such as
    // ReleaseAll.
    mReleaseTakesTextureLock = takeTextureLock;
    const int32_t count = tBase::Release(handle);
    mReleaseTakesTextureLock = true;
    return count;
}

void cTextureSetManager::OnLastRelease(int32_t handle) {
    tTextureSetRecord& record = mRecords[handle];
    // The textures go while the handle array still exists. Clearing the generation below makes a
    // late completion for this set fail its comparison.
    record.mTextureSet.ReleaseTextures(mReleaseTakesTextureLock);
    record.mTextureSet.Free();
    record.mName[0] = '\0';
    record.mNameHash = 0;
    record.mGeneration = 0;
}

cTextureSet* cTextureSetManager::GetTextureSet(int32_t handle) {
    return IsValid(handle) ? &mRecords[handle].mTextureSet : nullptr;
}

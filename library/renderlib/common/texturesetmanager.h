// Texture sets and texture states. A set is the group of textures one archive of .qzt images gave, found
// by the set file's name and released as a whole; a texture state is a sampling state shared by value, so
// that a draw refers to it by handle.
#pragma once

#include <atomic>
#include <cstdint>

#include "library/systemlib/templates/refmanager.h"

// ---- Texture states ----

// Address U and V, the magnification, minification and mip filter codes, a sixth code and four floats.
// Equal when every code is equal and every float compares equal.
struct tTextureState {
    int32_t mCodes[6] = {1, 1, 2, 2, 1, 0};
    float mFloats[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    bool operator==(const tTextureState&) const = default;
};

struct tTextureStateRecord : public cRefCounted {
    tTextureState mState;
};

// The distinct states in use: acquiring a state that is in use adds a reference to its record.
class cTextureStateManager : public cRefManager<tTextureStateRecord> {
public:
    explicit cTextureStateManager(int32_t capacity);
    // The first record in use holding the state, in iteration order, or -1. No reference is added.
    int32_t FindState(const tTextureState& state) const;
    // The state's handle with one more reference; -1 (logged) and nothing stored when the table is full.
    int32_t Acquire(const tTextureState& state);
    // The state of a handle in use, or null.
    const tTextureState* GetState(int32_t handle) const;
};

// ---- Texture sets ----

// The textures of one set: a handle per archive entry in archive order (-1 for an empty entry), and
// (name hash, handle) pairs to find them by name. The arrays come from the texture-set buffer
// allocator when it can serve them, else from the heap.
class cTextureSet {
public:
    cTextureSet() = default;
    // Releases the textures still held and frees the arrays.
    virtual ~cTextureSet();
    cTextureSet(const cTextureSet&) = delete;
    cTextureSet& operator=(const cTextureSet&) = delete;

    // Room for capacity handles, all -1; false (and no arrays) when the memory could not be had.
    bool Init(int32_t capacity);
    // Frees the arrays; the textures must have been released.
    void Free();

    // Stores the handle at the next place. A texture's name goes into the pairs; an empty entry (-1)
    // keeps its place but has no name to be found by. Refused (asserted) once the set is full.
    void AddTexture(int32_t texture);
    // The texture of the set named so (found by HashDataCrc of the name, then the name itself); -1 when
    // no texture of the set has it.
    int32_t FindTexture(const char* name);
    int32_t FindTextureByHash(uint32_t hash);
    // Every texture of the set loses the set's reference (under the texture lock when asked); the set
    // is then empty.
    void ReleaseTextures(bool takeTextureLock);

    int32_t GetCapacity() const { return mCapacity; }
    int32_t GetHandleCount() const { return mHandleCount; }
    int32_t GetTexture(int32_t n) const { return n >= 0 && n < mHandleCount ? mHandles[n] : -1; }
    // Set by the loader thread, cleared by the thread that runs the GPU asset creation queue.
    bool GetNotCompleted() const { return mNotCompleted.load(std::memory_order_acquire) != 0; }
    void SetNotCompleted(bool notCompleted) { mNotCompleted.store(notCompleted ? 1 : 0, std::memory_order_release); }

private:
    void SortPairs();
    // The first pair of the hash once sorted; null when none has it.
    const tSortedPair* FirstPair(uint32_t hash);

    int32_t mCapacity = 0;
    int32_t* mHandles = nullptr;
    tSortedPair* mPairs = nullptr;
    int32_t mPairCount = 0;
    bool mPairsSorted = true;
    int32_t mHandleCount = 0;
    std::atomic<uint8_t> mNotCompleted{0};
};

struct tTextureSetRecord : public cRefCounted {
    static constexpr int32_t NAME_LENGTH = 64;
    char mName[NAME_LENGTH] = {};
    uint32_t mNameHash = 0;
    // A new number for each set the record holds (never 0): a deferred completion that comes after its
    // set went must not reach the set that took the handle again.
    uint32_t mGeneration = 0;
    cTextureSet mTextureSet;
};

// The set file's name as sets are named: the characters after the last folder separator up to the
// first ".", at most size - 1 of them.
void GetFileBaseNameNoPath(const char* path, char* output, int32_t size);
// The set names' hash: ComputeCrcBits over the name's characters, seed 0x00020225.
uint32_t HashTextureSetName(const char* name);

class cTextureSetManager : public cRefManager<tTextureSetRecord> {
    using tBase = cRefManager<tTextureSetRecord>;

public:
    static constexpr uint32_t NAME_HASH_SEED = 0x00020225u;

    explicit cTextureSetManager(int32_t capacity);
    ~cTextureSetManager() override;

    // The first set in use with that (reduced) name, or -1. No lock and no reference.
    int32_t FindByName(const char* name) const;
    // A new set with one reference and room for capacity textures; no name gives an empty name and
    // hash -1. -1 (asserted) when the table is full or the arrays could not be had.
    int32_t AllocateTextureSet(const char* name, int32_t capacity);
    // The count left. The last reference of a set whose uploads are still queued is kept (asserted):
    // its textures must not go while the queue writes them.
    int32_t Release(int32_t handle, bool takeTextureLock = true);

    cTextureSet* GetTextureSet(int32_t handle);
    const char* GetName(int32_t handle) const { return GetObject(handle).mName; }
    // The generation of the set the handle holds; 0 for none.
    uint32_t GetGeneration(int32_t handle) const { return IsValid(handle) ? GetObject(handle).mGeneration : 0; }

protected:
    void OnLastRelease(int32_t handle) override;

private:
    bool mReleaseTakesTextureLock = true;
};

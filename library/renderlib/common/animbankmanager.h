// Animation banks: archives of up to five nested channel archives of compressed animations, loaded into
// fixed slots of nine groups under per-group budgets, with one sorted index per channel of every loaded
// animation by the hash of its name. Game code finds animations by name hash through those indexes.
#pragma once

#include <cstdint>

#include "library/systemlib/common/bigfile.h"

// The body channels of a bank, in channel order, with their entry names and index capacities.
constexpr int32_t NUM_ANIM_BANK_CHANNELS = 5;
extern const char* const ANIM_BANK_CHANNEL_NAMES[NUM_ANIM_BANK_CHANNELS];
extern const int32_t ANIM_BANK_INDEX_CAPACITIES[NUM_ANIM_BANK_CHANNELS];
// Load flag: the bank's "facial.big" is neither opened nor indexed.
constexpr uint32_t ANIM_BANK_SKIP_FACIAL = 1u;

// When on, a full group whose budgets are all at or above a request's is replaced at slot 0 silently.
extern bool gDebugNPCBudget;

// One animation of the index: its name hash, the entry name and data in the channel archive, and the
// bank slot it came from. The size travels with the data so a user can read it as a `tAnimation`.
struct tAnimBankEntry {
    int32_t mNameHash = 0;
    const char* mName = nullptr;
    const uint8_t* mData = nullptr;
    uint32_t mSize = 0;
    int32_t mGroup = -1;
    int32_t mSlot = -1;
    // The index took the entry only after reading its bytes soundly, keys and all: a controller binding
    // it at every state start need not walk its keys again.
    bool mKeysChecked = false;
};

// The animation index of one channel: entries sorted by hash (signed, ascending).
class cAnimBankFileInfo {
public:
    cAnimBankFileInfo() = default;
    virtual ~cAnimBankFileInfo();
    cAnimBankFileInfo(const cAnimBankFileInfo&) = delete;
    cAnimBankFileInfo& operator=(const cAnimBankFileInfo&) = delete;

    // Room for capacity entries (the old ones go); false without the memory.
    bool Allocate(int32_t capacity);
    void Free();
    // Appends unsorted; refused (asserted) when full.
    bool Add(const tAnimBankEntry& entry);
    // Drops every entry of the slot and sorts again.
    void RemoveSlot(int32_t group, int32_t slot);
    void Sort();
    // Binary search over the used entries; null when the hash is not there.
    const tAnimBankEntry* Find(int32_t nameHash) const;
    // The found entry's animation data and name; null when the hash is not there.
    const uint8_t* GetData(int32_t nameHash) const {
        const tAnimBankEntry* entry = Find(nameHash);
        return entry != nullptr ? entry->mData : nullptr;
    }
    const char* GetName(int32_t nameHash) const {
        const tAnimBankEntry* entry = Find(nameHash);
        return entry != nullptr ? entry->mName : nullptr;
    }

    int32_t GetCapacity() const { return mEntries.Size(); }
    int32_t GetUsed() const { return mEntries.Used(); }
    const tAnimBankEntry& GetEntry(int32_t index) const { return mEntries.mData[index]; }

private:
    struct tEntries {
        int32_t mCapacity = 0;
        tAnimBankEntry* mData = nullptr;
        int32_t mUsed = 0;
        int32_t Size() const { return mCapacity; }
        int32_t Used() const { return mUsed; }
    };
    tEntries mEntries;
};

// One channel of a loaded bank: its nested archive over the bank's entry data.
class cAnimBankChannel {
public:
    cAnimBankChannel() = default;
    virtual ~cAnimBankChannel();
    cAnimBankChannel(const cAnimBankChannel&) = delete;
    cAnimBankChannel& operator=(const cAnimBankChannel&) = delete;

    // Opens the bank's entry of that name as a nested archive; false (closed) when it is missing or
    // does not read as an archive.
    bool Open(cBigFile& bank, const char* entryName);
    void Close();
    bool IsOpen() const { return mArchive != nullptr; }
    cBigFile* GetArchive() const { return mArchive; }
    // An entry's data by name from the channel archive's own name table; null when absent.
    const uint8_t* FindEntry(const char* name, uint32_t* size) const;

private:
    cBigFile* mArchive = nullptr;
    void* mStreamer = nullptr;  // banks do not stream
    bool mOwnsArchive = false;
};

// A bank slot: the bank archive (null while empty) and its five channels.
class cAnimBankSlot {
public:
    cAnimBankSlot() = default;
    virtual ~cAnimBankSlot();
    cAnimBankSlot(const cAnimBankSlot&) = delete;
    cAnimBankSlot& operator=(const cAnimBankSlot&) = delete;

    // True when none of its channels is open.
    bool IsEmpty() const;
    // The bank archive's name, null without an archive.
    const char* GetName() const;
    const cBigFile* GetArchive() const { return mArchive; }
    const cAnimBankChannel& GetChannel(int32_t channel) const { return mChannels[channel]; }
    // An animation's data by name inside this bank's channel; null when absent.
    const uint8_t* FindEntry(int32_t channel, const char* name, uint32_t* size) const;
    int32_t GetIndex() const { return mIndex; }
    // The heap the bank's image lives in.
    int32_t GetHeap() const { return mHeap; }

private:
    friend class cAnimBankManager;
    void CloseChannels();
    // Closes the channels and deletes the archive.
    void Clear();

    cAnimBankChannel mChannels[NUM_ANIM_BANK_CHANNELS];
    cBigFile* mArchive = nullptr;
    int32_t mIndex = 0;
    int32_t mHeap = 0;
};

// The configuration of one of groups 3 to 7: each slot's load buffer size, the slot count, the heap.
struct tAnimBankBudget {
    uint32_t mBufferSize = 0;
    int32_t mNumSlots = 0;
    int32_t mHeap = 0;
};
// The five records in group order, 3 to 7.
struct tAnimBankBudgets {
    tAnimBankBudget mBoss;
    tAnimBankBudget mWeapon;
    tAnimBankBudget mBulkActor;
    tAnimBankBudget mSurvivor;
    tAnimBankBudget mShared;
};

// What the completion of an asynchronous bank load hands over: the file's data (a block of the game's
// allocator that the request gives away), its size and the script's name.
struct tAnimBankLoadRequest {
    uint8_t* mData = nullptr;
    uint32_t mSize = 0;
    const char* mScriptName = nullptr;
};

class cAnimBankManager {
public:
    static constexpr int32_t NUM_BANK_GROUPS = 9;
    static constexpr int32_t MAX_BANKS_PER_GROUP = 32;
    static constexpr int32_t FIRST_CONFIGURED_GROUP = 3;
    static constexpr int32_t NUM_CONFIGURED_GROUPS = 5;
    static constexpr int32_t ASYNC_GROUP = 5;
    static constexpr int32_t SURVIVOR_GROUP = 6;
    static constexpr int32_t NUM_HALF_SLOTS = 14;
    static constexpr const char* CUSTOM_SURVIVOR_PATH = "data/anim/survivor_custom/survivor_custom.big";

    cAnimBankManager();
    virtual ~cAnimBankManager();
    cAnimBankManager(const cAnimBankManager&) = delete;
    cAnimBankManager& operator=(const cAnimBankManager&) = delete;

    // Unloads everything, sets the groups' slot counts, allocates the load buffers of groups 3 to 7 and
    // the five indexes.
    void Init(const tAnimBankBudgets& budgets);
    const tAnimBankBudgets& GetBudgets() const { return mBudgets; }

    // Loads a bank (from the data when given, else from the file) into the given slot or one chosen
    // by budget, and indexes its animations. False when no slot is chosen (already loaded, bad group)
    // or the bank cannot be read; a failed slot is left empty.
    bool Load(const char* path, int32_t group, uint32_t flags, int32_t budget, int32_t memoryPool, int32_t* outSlot,
              const void* data, uint32_t dataSize, cAnimBankSlot* slot);
    // Reads a new file into a loaded slot's archive and indexes it again.
    bool Load(const char* path, int32_t group, uint32_t flags, int32_t slotIndex, int32_t memoryPool);
    // The completion of an asynchronous load into group 5; the request's data is taken over or freed.
    // The slot is not indexed: scripts find their animations through the slot.
    bool Load(tAnimBankLoadRequest& request);

    // The slot a bank gets: the one of the lowest budget below the request's (a free slot has -1), or
    // slot 0 when none is; null when the bank is loaded in the group (which then takes the budget) or
    // in group 0 already.
    cAnimBankSlot* AllocateSlot(const char* fileName, int32_t group, void** outBuffer, int32_t budget);
    // The slot of a bank of that name (case-blind) in the group, -1 when none.
    int32_t FindBank(int32_t group, const char* fileName) const;
    void UnloadBank(int32_t group, int32_t slot);
    void UnloadGroup(int32_t group);
    void UnloadBankByName(const char* fileName);
    // Every slot of every group; with freeBuffers the load buffers go too.
    void UnloadAll(bool freeBuffers = true);

    cAnimBankSlot* GetSlot(int32_t group, int32_t slot);
    const cAnimBankSlot* GetSlot(int32_t group, int32_t slot) const;
    cAnimBankSlot* FindFreeSlot(int32_t group);
    bool IsGroupInUse(int32_t group) const;
    void ResetBudgets(int32_t group);
    int32_t GetBudget(int32_t group, int32_t slot) const;
    int32_t GetNumSlots(int32_t group) const;
    const void* GetLoadBuffer(int32_t group, int32_t slot) const;
    // 0: slots 0 to 14, 1: 14 to 28, any other: 0 to 28 (the end excluded).
    static void GetHalfSlotRange(int32_t index, int32_t* first, int32_t* end);
    // Slots of the group that hold a bank archive, and the index-th of them in slot order.
    int32_t GetBankCount(int32_t group) const;
    const cAnimBankSlot* GetBank(int32_t group, int32_t index) const;

    // ---- Lookups through the indexes ----
    const cAnimBankFileInfo& GetAnimationIndex(int32_t channel) const { return mIndexes[channel]; }
    const tAnimBankEntry* FindAnimationEntryInBank(int32_t channel, uint32_t nameHash) const;
    // The animation data of that hash in the channel's index, or null.
    const uint8_t* FindAnimationInBank(int32_t channel, uint32_t nameHash) const;
    const uint8_t* FindAnimation(int32_t channel, uint32_t nameHash) const {
        return FindAnimationInBank(channel, nameHash);
    }
    // The entry's name, or null.
    const char* FindAnimationEntry(int32_t channel, uint32_t nameHash) const;
    // Channels 0, 1, 4, 3 and 2 in that order.
    bool FindAnimationAnyBank(uint32_t nameHash) const;

private:
    struct tGroup {
        cAnimBankSlot mSlots[MAX_BANKS_PER_GROUP];
        uint8_t* mBuffers[MAX_BANKS_PER_GROUP] = {};
        int32_t mBudgets[MAX_BANKS_PER_GROUP];
        int32_t mNumSlots = 0;
        uint32_t mBufferSize = 0;  // what each load buffer holds
        int32_t mBufferHeap = 0;
    };

    bool IsValidGroup(int32_t group) const { return group >= 0 && group < NUM_BANK_GROUPS; }
    void FreeBuffers();
    // Puts the bank into the slot: from the data or the file, into the load buffer when there is one. Sets
    // kept when the bank was refused before the slot's old bank was touched.
    bool LoadIntoSlot(cAnimBankSlot& slot, int32_t group, uint8_t* buffer, uint32_t bufferSize, int32_t bufferHeap,
                      const char* path, int32_t memoryPool, const void* data, uint32_t dataSize, bool* kept);
    void OpenChannels(cAnimBankSlot& slot, uint32_t flags);
    void IndexSlot(const cAnimBankSlot& slot, int32_t group);
    void RemoveFromIndexes(int32_t group, int32_t slot);

    tGroup mGroups[NUM_BANK_GROUPS];
    tAnimBankBudgets mBudgets;
    cBigFile mCustomSurvivor;
    bool mCustomSurvivorRegistered = false;
    cAnimBankFileInfo mIndexes[NUM_ANIM_BANK_CHANNELS];
};

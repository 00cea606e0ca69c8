// Animation banks: archives of animations loaded into numbered bank groups, each searchable by the
// animations' name hashes.
#pragma once

#include <cstdint>

#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/hashlist.h"

// One animation of a loaded bank: its name hash and the archive entry that holds it.
struct tAnimBankEntry {
    uint32_t mNameHash = 0;
    int32_t mEntry = -1;
    const class cAnimBank* mBank = nullptr;
};

// A loaded bank: the archive image in its heap and a sorted map from name hashes to animations.
class cAnimBank {
public:
    static constexpr int32_t PATH_LENGTH = 256;

    cAnimBank() = default;
    ~cAnimBank();
    cAnimBank(const cAnimBank&) = delete;
    cAnimBank& operator=(const cAnimBank&) = delete;

    // False (nothing kept) when the archive cannot be read or holds no animation.
    bool Load(const char* path, int32_t heap);
    const tAnimBankEntry* Find(uint32_t nameHash);
    const char* GetPath() const { return mPath; }
    uint32_t GetPathHash() const { return mPathHash; }
    int32_t GetNumAnimations() const { return mNumAnimations; }
    int32_t GetHeap() const { return mHeap; }
    const cBigFile& GetArchive() const { return mArchive; }

private:
    char mPath[PATH_LENGTH] = {};
    uint32_t mPathHash = 0;
    int32_t mHeap = 0;
    cBigFile mArchive;
    tAnimBankEntry* mAnimations = nullptr;
    int32_t mNumAnimations = 0;
    cHashList mMap;
};

// The budgets the bank manager is configured with: bytes, in how many pieces, on which heap.
struct tAnimBankBudget {
    uint32_t mBytes = 0;
    int32_t mPieces = 0;
    int32_t mHeap = 0;
};

struct tAnimBankBudgets {
    tAnimBankBudget mBoss;
    tAnimBankBudget mWeapon;
    tAnimBankBudget mBulkActor;
    tAnimBankBudget mSurvivor;
    tAnimBankBudget mShared;
};

class cAnimBankManager {
public:
    static constexpr int32_t NUM_BANK_GROUPS = 9;
    static constexpr int32_t MAX_BANKS_PER_GROUP = 32;

    cAnimBankManager() = default;
    virtual ~cAnimBankManager();
    cAnimBankManager(const cAnimBankManager&) = delete;
    cAnimBankManager& operator=(const cAnimBankManager&) = delete;

    void Configure(const tAnimBankBudgets& budgets) { mBudgets = budgets; }
    const tAnimBankBudgets& GetBudgets() const { return mBudgets; }

    // Loads a bank into a group from the heap; the two options and the time stamp travel with the
    // request for the streaming side. The bank, or null when the group is full or the file unusable.
    cAnimBank* Load(const char* path, int32_t group, int32_t heap, int32_t option1 = 0, int32_t option2 = 0,
                    int32_t timeStamp = 0);
    // Unloads every bank of a group.
    void UnloadBank(int32_t group);
    // Unloads one bank of a group; false when the group does not hold it.
    bool UnloadBank(int32_t group, const cAnimBank* bank);
    void UnloadAll();

    // The animation of that hash among the group's banks, or null.
    const tAnimBankEntry* FindAnimation(int32_t group, uint32_t nameHash);
    // The group's bank of exactly that path, or null.
    cAnimBank* FindBank(int32_t group, const char* path);
    int32_t GetBankCount(int32_t group) const;
    cAnimBank* GetBank(int32_t group, int32_t index) const;

private:
    struct tBankGroup {
        cAnimBank* mBanks[MAX_BANKS_PER_GROUP] = {};
        int32_t mCount = 0;
    };
    tBankGroup* GetGroup(int32_t group);

    tBankGroup mGroups[NUM_BANK_GROUPS];
    tAnimBankBudgets mBudgets;
};

// Animation banks by group. A bank is an archive whose entries are the animations, found by the
// HashName of the entry name.
#include "library/renderlib/common/animbankmanager.h"

#include <cstring>
#include <new>

#include "library/renderlib/common/model.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/stringname.h"

// ---- cAnimBank ----

cAnimBank::~cAnimBank() {
    mMap.Clear();
    delete[] mAnimations;
    mArchive.Unload();
}

bool cAnimBank::Load(const char* path, int32_t heap) {
    if (path == nullptr || path[0] == '\0') return false;
    if (!mArchive.Load(path, MAP_ANIMATION_DATA, heap, MEM_PERM)) {
        dbLog("Animation bank \"%s\" could not be loaded\n", path);
        return false;
    }
    const int32_t count = mArchive.GetNumFiles();
    if (count <= 0) {
        dbLog("Animation bank \"%s\" holds no animation\n", path);
        mArchive.Unload();
        return false;
    }
    mAnimations = new (MAP_ANIMATION_DATA, heap, MEM_PERM) tAnimBankEntry[static_cast<size_t>(count)];
    if (mAnimations == nullptr || !mMap.Reset(count, MAP_ANIMATION_DATA, "cAnimBank", heap, MEM_PERM)) {
        dbLog("Animation bank \"%s\": no room for its map of %d animations\n", path, count);
        delete[] mAnimations;
        mAnimations = nullptr;
        mArchive.Unload();
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        const char* name = mArchive.GetFileName(i);
        tAnimBankEntry& animation = mAnimations[i];
        animation.mNameHash = HashName(name != nullptr ? name : "");
        animation.mEntry = i;
        animation.mBank = this;
        mMap.Add(static_cast<int32_t>(animation.mNameHash), &animation);
    }
    mNumAnimations = count;
    mHeap = heap;
    SafeStrCopy(mPath, path, PATH_LENGTH);
    mPathHash = HashName(mPath);
    return true;
}

const tAnimBankEntry* cAnimBank::Find(uint32_t nameHash) {
    tHashEntry* entry = mNumAnimations > 0 ? mMap.FindItem(static_cast<int32_t>(nameHash)) : nullptr;
    return entry != nullptr ? static_cast<const tAnimBankEntry*>(entry->mValue) : nullptr;
}

// ---- cAnimBankManager ----

cAnimBankManager::~cAnimBankManager() { UnloadAll(); }

cAnimBankManager::tBankGroup* cAnimBankManager::GetGroup(int32_t group) {
    return group >= 0 && group < NUM_BANK_GROUPS ? &mGroups[group] : nullptr;
}

cAnimBank* cAnimBankManager::Load(const char* path, int32_t group, int32_t heap, int32_t, int32_t, int32_t) {
    tBankGroup* bankGroup = GetGroup(group);
    if (bankGroup == nullptr || path == nullptr) return nullptr;
    if (bankGroup->mCount >= MAX_BANKS_PER_GROUP) {
        dbAssert(bankGroup->mCount < MAX_BANKS_PER_GROUP && "Too many animation banks in one group");
        return nullptr;
    }
    cAnimBank* bank = new (MAP_ANIMATION_DATA, heap, MEM_PERM) cAnimBank;
    if (bank == nullptr) return nullptr;
    if (!bank->Load(path, heap)) {
        delete bank;
        return nullptr;
    }
    bankGroup->mBanks[bankGroup->mCount++] = bank;
    return bank;
}

void cAnimBankManager::UnloadBank(int32_t group) {
    tBankGroup* bankGroup = GetGroup(group);
    if (bankGroup == nullptr) return;
    for (int32_t i = bankGroup->mCount - 1; i >= 0; --i) {
        delete bankGroup->mBanks[i];
        bankGroup->mBanks[i] = nullptr;
    }
    bankGroup->mCount = 0;
}

bool cAnimBankManager::UnloadBank(int32_t group, const cAnimBank* bank) {
    tBankGroup* bankGroup = GetGroup(group);
    if (bankGroup == nullptr || bank == nullptr) return false;
    for (int32_t i = 0; i < bankGroup->mCount; ++i) {
        if (bankGroup->mBanks[i] != bank) continue;
        delete bankGroup->mBanks[i];
        // Later banks move up, so searches keep the order of loading.
        for (int32_t k = i + 1; k < bankGroup->mCount; ++k) bankGroup->mBanks[k - 1] = bankGroup->mBanks[k];
        bankGroup->mBanks[--bankGroup->mCount] = nullptr;
        return true;
    }
    return false;
}

void cAnimBankManager::UnloadAll() {
    for (int32_t group = 0; group < NUM_BANK_GROUPS; ++group) UnloadBank(group);
}

const tAnimBankEntry* cAnimBankManager::FindAnimation(int32_t group, uint32_t nameHash) {
    tBankGroup* bankGroup = GetGroup(group);
    if (bankGroup == nullptr) return nullptr;
    for (int32_t i = 0; i < bankGroup->mCount; ++i) {
        if (const tAnimBankEntry* animation = bankGroup->mBanks[i]->Find(nameHash)) return animation;
    }
    return nullptr;
}

cAnimBank* cAnimBankManager::FindBank(int32_t group, const char* path) {
    tBankGroup* bankGroup = GetGroup(group);
    if (bankGroup == nullptr || path == nullptr) return nullptr;
    const uint32_t hash = HashName(path);
    for (int32_t i = 0; i < bankGroup->mCount; ++i) {
        cAnimBank* bank = bankGroup->mBanks[i];
        if (bank->GetPathHash() == hash && std::strcmp(bank->GetPath(), path) == 0) return bank;
    }
    return nullptr;
}

int32_t cAnimBankManager::GetBankCount(int32_t group) const {
    return group >= 0 && group < NUM_BANK_GROUPS ? mGroups[group].mCount : 0;
}

cAnimBank* cAnimBankManager::GetBank(int32_t group, int32_t index) const {
    if (group < 0 || group >= NUM_BANK_GROUPS || index < 0 || index >= mGroups[group].mCount) return nullptr;
    return mGroups[group].mBanks[index];
}

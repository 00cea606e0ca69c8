// The streamed prop definitions: a dense index set under a mutex and the merged archive names.
#include "source/common/ai/zonemanager/propdefmanager.h"

#include <cstdio>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/zonemanager/streamingworld.h"

// Ids and array indices differ only by bit 30: 0x40000005 maps to 5, while a plain 5 lacks the bit
// and gives -1. Negative ids are refused first because -1 has bit 30 set too. 0x40000A00 would be
// index 2560, one past the array, and gives -1 as well.
int32_t cPropDefManager::IndexOf(int32_t id) {
    if (id < 0 || (static_cast<uint32_t>(id) & STREAMED_PROP_ID_BIT) == 0) return -1;
    const int32_t index = static_cast<int32_t>(static_cast<uint32_t>(id) & ~STREAMED_PROP_ID_BIT);
    return index < MAXIMUM_SPAWNED_PROPS ? index : -1;
}

// The caller holds mMutex. The count is tested before Allocate because the definitions array has a
// fixed 2560 entries; a full set gives -1, which Register and Reassign pass on without writing an
// entry.
int32_t cPropDefManager::TakeIndexLocked() {
    if (mStreamedPropDefinitionIndexManager.GetCount() >= MAXIMUM_SPAWNED_PROPS) {
        dbAssert(mStreamedPropDefinitionIndexManager.GetCount() < MAXIMUM_SPAWNED_PROPS &&
                 "mStreamedPropDefinitionIndexManager.NumUsedIndices() < MAXIMUM_SPAWNED_PROPS");
        return -1;
    }
    return mStreamedPropDefinitionIndexManager.Allocate();
}

int32_t cPropDefManager::Register(cProp* prop, const cItemDefinition* item, int32_t value, int32_t asyncObject) {
    // The entry is filled before the id is handed out, so a reader on another thread never sees it
    // half written.
    cMutexLock lock(mMutex);
    const int32_t index = TakeIndexLocked();
    if (index < 0) return -1;
    // The braces follow the struct's field order, so asyncObject comes before value, the reverse
    // of the parameter list.
    mStreamedPropDefinitions[index] = {prop, item, asyncObject, value};
    return static_cast<int32_t>(static_cast<uint32_t>(index) | STREAMED_PROP_ID_BIT);
}

// Moves the prop's entry to another index under one lock: the item definition and creator row are
// carried over, the value is replaced.
int32_t cPropDefManager::Reassign(int32_t oldId, cProp* prop, int32_t value) {
    cMutexLock lock(mMutex);
    const int32_t old = IndexOf(oldId);
    if (old < 0 || !mStreamedPropDefinitionIndexManager.IsInUse(static_cast<int16_t>(old)) ||
        mStreamedPropDefinitions[old].mPropDef != prop) {
        dbAssert(0 && "mStreamedPropDefinitions[old_index].mPropDef == prop_ptr");
        return -1;
    }
    // Taken while the old index is still in use, so the new id differs from the old one. The price
    // is that a full set fails here, with the old id still registered as it was.
    const int32_t index = TakeIndexLocked();
    if (index < 0) return -1;
    mStreamedPropDefinitions[index] = mStreamedPropDefinitions[old];
    mStreamedPropDefinitions[index].mValue = value;
    mStreamedPropDefinitions[old] = {};
    mStreamedPropDefinitionIndexManager.Free(static_cast<int16_t>(old));
    return static_cast<int32_t>(static_cast<uint32_t>(index) | STREAMED_PROP_ID_BIT);
}

// The prop must match the stored one, so a stale id whose index has gone to another prop cannot
// free that prop's entry. Unlike Reassign, a mismatch is an ordinary false with no assert.
bool cPropDefManager::Release(int32_t id, cProp* prop) {
    cMutexLock lock(mMutex);
    const int32_t index = IndexOf(id);
    if (index < 0 || !mStreamedPropDefinitionIndexManager.IsInUse(static_cast<int16_t>(index)) ||
        mStreamedPropDefinitions[index].mPropDef != prop)
        return false;
    mStreamedPropDefinitionIndexManager.Free(static_cast<int16_t>(index));
    mStreamedPropDefinitions[index] = {};
    return true;
}

// The result points into the manager's array, not at a copy, so releasing or reassigning the id
// clears what it shows. IndexOf can run before the lock as it only does arithmetic on the id.
const tStreamedPropDefinition* cPropDefManager::GetStreamedPropDefinition(int32_t id) const {
    const int32_t index = IndexOf(id);
    if (index < 0) return nullptr;
    cMutexLock lock(mMutex);
    if (!mStreamedPropDefinitionIndexManager.IsInUse(static_cast<int16_t>(index))) return nullptr;
    return &mStreamedPropDefinitions[index];
}

cProp* cPropDefManager::GetProp(int32_t id) const {
    const tStreamedPropDefinition* definition = GetStreamedPropDefinition(id);
    return definition != nullptr ? definition->mPropDef : nullptr;
}

// A 0 can be the stored value as well as the answer for a wrong id or prop; only the second case
// asserts.
int32_t cPropDefManager::GetValue(int32_t id, const cProp* prop) const {
    const tStreamedPropDefinition* definition = GetStreamedPropDefinition(id);
    if (definition == nullptr || definition->mPropDef != prop) {
        dbAssert(0 && "mStreamedPropDefinitions[obj_id].mPropDef == prop_ptr");
        return 0;
    }
    return definition->mValue;
}

int32_t cPropDefManager::GetHighWaterMark() {
    // The index set counts demand; the definitions' mark is what was ever in use at once.
    cMutexLock lock(mMutex);
    const int32_t mark = mStreamedPropDefinitionIndexManager.GetHighWaterMark();
    return mark < MAXIMUM_SPAWNED_PROPS ? mark : MAXIMUM_SPAWNED_PROPS;
}

// Entries and index set are cleared under one lock, so no other locked call sees one reset without
// the other.
void cPropDefManager::Reset() {
    cMutexLock lock(mMutex);
    for (tStreamedPropDefinition& definition : mStreamedPropDefinitions) definition = {};
    mStreamedPropDefinitionIndexManager.Reset();
}

bool cPropDefManager::ResolveMergedFileName(const tMergedFileItem& item, char* name, int32_t size,
                                            cStreamingWorldServices* services) {
    if (name == nullptr || size <= 0 || item.mMergedFileNotUsed) return false;
    const char* itemName = item.mItemName != nullptr ? item.mItemName : "";
    int32_t written;
    // The item's own merged filename wins over both folders, cinematic or not. Without one, an
    // item "crate" gives data/dynamicprops/cinematics/crate.big when cinematic and
    // data/dynamicprops/crate.big otherwise.
    if (item.mMergedFilename != nullptr && item.mMergedFilename[0] != '\0')
        written = std::snprintf(name, static_cast<size_t>(size), "%s.big", item.mMergedFilename);
    else if (item.mCinematic)
        written = std::snprintf(name, static_cast<size_t>(size), "data/dynamicprops/cinematics/%s.big", itemName);
    else
        written = std::snprintf(name, static_cast<size_t>(size), "data/dynamicprops/%s.big", itemName);
    // snprintf returns the length it wanted, without the terminator: a 256-byte buffer takes 255
    // characters, not 256. A cut name is emptied so that it cannot pass for a path.
    if (written < 0 || written >= size) {
        name[0] = '\0';
        return false;
    }
    if (!gFinal && services != nullptr && !services->FileExists(name)) {
        dbLog("Merged file (%s) cannot be read! Define build rule or Set MergedFileNotUsed true for (%s)!\n", name,
              itemName);
        dbLog("For cinematic props...  check to make sure the prop names match up in the data files.\n");
        dbAssert(0);
    }
    return true;
}

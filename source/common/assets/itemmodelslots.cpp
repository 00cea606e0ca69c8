// The item model slots of the asset manager: which slot of a player's range a carried item's model
// claims, reuses, keeps and frees.
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/playerweapon.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/assetmanager.h"

namespace {

// Shares a fixed set of model records among the item model slots, where each player has a range of
// slots. A slot points at one record, and the record counts the slots pointing at it. AcquireSlot
// chooses a slot for a model name, while AttachSlotModel puts a model into a slot that was chosen
// elsewhere. ReleaseSlotByName only lowers the slot's use count, so the model stays attached until
// another claim replaces it.
void AddReference(cAssetManager::tItemModelRecord& record) {
    // Two slots at most share a record, one in each player's range.
    if (record.mRefCount <= cAssetManager::MAX_RECORD_REFERENCES - 1) ++record.mRefCount;
}

// Only the count changes; the name, hash and state stay in the record until it is taken again or
// reset.
void DropReference(cAssetManager::tItemModelRecord& record) {
    if (record.mRefCount > 0) --record.mRefCount;
}

// The name a carried weapon claimed its slot with: its item's bank, which the weapon's claim and
// release name too.
const char* ClaimNameOf(const cDynamicProp& object) {
    cDynamicPropExtension* extension = object.GetExtension();
    const cPlayerWeapon* weapon = extension != nullptr ? extension->AsPlayerWeapon() : nullptr;
    const cPlayerWeaponItem* item = weapon != nullptr ? weapon->GetWeaponItem() : nullptr;
    const char* name = item != nullptr ? item->GetAnimBankName() : nullptr;
    // An empty bank name counts as no claim, in line with FindSlot and AcquireSlot, which refuse
    // empty names.
    return name != nullptr && name[0] != '\0' ? name : nullptr;
}

// The end is exclusive: a range with first 10 and count 5 holds slots 10 to 14.
bool IsInRange(int32_t player, int32_t slot) {
    int32_t first = 0, count = 0;
    cAssetManager::GetCustomRowRange(player, first, count);
    return slot >= first && slot < first + count;
}

}  // namespace

// Assigning a default object wipes the index too, so it is written back afterwards. Existing
// references are dropped without asking whether a slot is in use.
void cAssetManager::ResetItemModelSlots() {
    for (int32_t i = 0; i < NUM_ITEM_MODEL_SLOTS; ++i) {
        mItemModelSlots[i] = tItemModelSlot();
        mItemModelSlots[i].mIndex = i;
        mItemModelRecords[i] = tItemModelRecord();
        mItemModelRecords[i].mIndex = i;
    }
}

// Leaves the reference count alone, so the caller has to follow with AddReference; FindModelRecord
// does not see a record with count 0. Lookups compare the hash, so a name cut to fit the buffer is
// still found.
void cAssetManager::TakeRecord(tItemModelRecord& record, uint32_t hash, const char* name) {
    record.mState = MODEL_RECORD_ISSUING;
    std::memset(record.mName, 0, sizeof(record.mName));
    SafeStrCopy(record.mName, name, sizeof(record.mName));
    record.mNameHash = hash;
}

// Looks only in the player's own range, so a model held by another player's slot gives -1 here.
int32_t cAssetManager::FindSlot(int32_t player, const char* name) const {
    if (name == nullptr || name[0] == '\0') return -1;
    const uint32_t hash = HashName(name);
    int32_t first = 0, count = 0;
    GetCustomRowRange(player, first, count);
    for (int32_t slot = first; slot < first + count; ++slot) {
        const tItemModelRecord* record = mItemModelSlots[slot].mRecord;
        if (record != nullptr && record->mNameHash == hash) return slot;
    }
    return -1;
}

cAssetManager::tItemModelRecord* cAssetManager::FindModelRecord(uint32_t hash) {
    for (tItemModelRecord& record : mItemModelRecords) {
        if (record.mRefCount > 0 && record.mNameHash == hash) return &record;
    }
    return nullptr;
}

// A record already in use under this hash comes first, which lets two players' slots share one
// model. Null means there is neither a match nor a free record.
cAssetManager::tItemModelRecord* cAssetManager::FindOrFreeModelRecord(uint32_t hash) {
    if (tItemModelRecord* record = FindModelRecord(hash)) return record;
    for (tItemModelRecord& record : mItemModelRecords) {
        if (record.IsFree()) return &record;
    }
    return nullptr;
}

int32_t cAssetManager::AcquireSlot(int32_t player, const char* name) {
    if (name == nullptr || name[0] == '\0') return -1;
    const uint32_t hash = HashName(name);
    int32_t first = 0, count = 0;
    GetCustomRowRange(player, first, count);
    const int32_t held = FindSlot(player, name);
    // Asking again for a held model changes neither the use count nor the references.
    if (held >= 0) return held;
    for (int32_t slot = first; slot < first + count; ++slot) {
        tItemModelSlot& entry = mItemModelSlots[slot];
        if (entry.mRecord != nullptr) continue;
        tItemModelRecord* record = FindOrFreeModelRecord(hash);
        if (record == nullptr) continue;
        // A record found under the same hash keeps its state and only gains a reference; a free
        // one is first set up for the new name.
        if (record->IsFree()) TakeRecord(*record, hash, name);
        AddReference(*record);
        entry.mRecord = record;
        return slot;
    }
    int32_t chosen = -1;
    for (int32_t slot = first; slot < first + count; ++slot) {
        const tItemModelSlot& entry = mItemModelSlots[slot];
        // A record still being issued or loaded is never taken from under its load.
        if (entry.mRecord == nullptr || entry.mRecord->mState == MODEL_RECORD_ISSUING ||
            entry.mRecord->mState == MODEL_RECORD_ISSUED || entry.mUseCount >= MAX_REPLACE_USES)
            continue;
        if (IsSlotInUse(player, slot)) continue;
        // The least used candidate wins, and a tie keeps the lower slot: with use counts 2, 0 and
        // 0 below the limit, the second slot is chosen.
        if (chosen < 0 || entry.mUseCount < mItemModelSlots[chosen].mUseCount) chosen = slot;
    }
    if (chosen < 0) return -1;
    tItemModelSlot& entry = mItemModelSlots[chosen];
    // The old reference goes before the search, so a record that becomes free by it can serve the
    // new name.
    DropReference(*entry.mRecord);
    entry.mRecord = nullptr;
    tItemModelRecord* record = FindOrFreeModelRecord(hash);
    if (record == nullptr) return chosen;
    if (record->IsFree()) TakeRecord(*record, hash, name);
    AddReference(*record);
    entry.mRecord = record;
    entry.mUseCount = 0;
    return chosen;
}

// A returned record is one whose state has not gone past issuing. Null covers a refused slot, no
// record to be had, and a model whose record was already in use or further along.
cAssetManager::tItemModelRecord* cAssetManager::AttachSlotModel(int32_t slot, const char* name, int32_t sender) {
    // The slot comes from a stream record or a peer's claim: it must be a slot, and the sender's.
    if (slot < 0 || slot >= NUM_ITEM_MODEL_SLOTS || !IsInRange(sender, slot) || name == nullptr || name[0] == '\0') {
        dbPrintf("AttachSlotModel: slot %d of player %d refused\n", slot, sender);
        return nullptr;
    }
    const uint32_t hash = HashName(name);
    tItemModelSlot& entry = mItemModelSlots[slot];
    bool attached = false;
    if (entry.mRecord != nullptr && entry.mRecord->mNameHash == hash) {
        if (entry.mRecord->mState <= MODEL_RECORD_ISSUING) return entry.mRecord;
        attached = true;
    } else if (entry.mRecord != nullptr) {
        // The sender's choice stands: unlike AcquireSlot, this replaces the old model without
        // looking at use counts or the in-use query.
        DropReference(*entry.mRecord);
        entry.mRecord = nullptr;
    }
    if (!attached) {
        if (tItemModelRecord* record = FindOrFreeModelRecord(hash)) {
            const bool wasFree = record->IsFree();
            if (wasFree) TakeRecord(*record, hash, name);
            AddReference(*record);
            entry.mRecord = record;
            entry.mUseCount = 0;
            if (wasFree) return record;
        }
    }
    // Only the local player's slots count uses here. A freshly taken record has already returned
    // above, so its first use is counted by a later call, once its state has moved on.
    if (IsInRange(mLocalSlotPlayer, slot) && entry.mUseCount == 0)
        entry.mUseCount = 1;
    return nullptr;
}

void cAssetManager::ReleaseSlotByName(const char* name) {
    const int32_t slot = FindSlot(mLocalSlotPlayer, name);
    if (slot < 0 || slot >= NUM_ITEM_MODEL_SLOTS) return;
    tItemModelSlot& entry = mItemModelSlots[slot];
    if (entry.mUseCount <= 0) return;
    // The last use is kept while the slot is still in use. A count of 2 always drops to 1, but 1
    // drops to 0 only when the query says no.
    if (entry.mUseCount == 1 && IsSlotInUse(mLocalSlotPlayer, slot)) return;
    --entry.mUseCount;
}

// With no query installed no slot counts as in use, and replacement then rests on the record state
// and the use count.
bool cAssetManager::IsSlotInUse(int32_t player, int32_t slot) const {
    return mSlotUseQuery != nullptr && mSlotUseQuery(mSlotUseContext, player, slot);
}

// A weapon counts only once its animations have been requested; its claim name is then looked up
// in the player's range and must lead to this slot.
bool cAssetManager::ObjectUsesSlot(const cDynamicProp* object, int32_t slot, int32_t player) const {
    const tDynamicPropTransform* record = object != nullptr ? object->GetDynamicTransform() : nullptr;
    if (record == nullptr || (record->mFlag3 & cPlayerWeapon::FLAG3_ANIMS_REQUESTED) == 0) return false;
    const char* name = ClaimNameOf(*object);
    return name != nullptr && FindSlot(player, name) == slot;
}

// The state belongs to the record, so a second slot sharing the model sees the change too.
void cAssetManager::SetSlotModelState(int32_t slot, int32_t state) {
    if (slot < 0 || slot >= NUM_ITEM_MODEL_SLOTS || mItemModelSlots[slot].mRecord == nullptr) return;
    mItemModelSlots[slot].mRecord->mState = state;
}

const cAssetManager::tItemModelSlot* cAssetManager::GetItemModelSlot(int32_t slot) const {
    return slot >= 0 && slot < NUM_ITEM_MODEL_SLOTS ? &mItemModelSlots[slot] : nullptr;
}

// Gives write access to the slot itself; a caller that changes mRecord has to keep the records'
// reference counts in step.
cAssetManager::tItemModelSlot* cAssetManager::GetItemModelSlotForUse(int32_t slot) {
    return slot >= 0 && slot < NUM_ITEM_MODEL_SLOTS ? &mItemModelSlots[slot] : nullptr;
}


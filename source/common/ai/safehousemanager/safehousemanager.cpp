// The safe house manager: the survivor records, their events and their save record.
#include "source/common/ai/safehousemanager/safehousemanager.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/handlersupport.h"
#include "source/common/assets/assetfactory.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/core/runreach.h"

namespace {

// The ids the in-game menus leave out of the rescued count.
constexpr int32_t STATS_EXCLUDED_IDS[] = {50051, 50052, 50065, 50222, 65196, 65636,
                                          65637, 65664, 65666, 66156, 66173, 77510};
// The pair of characters that die together.
constexpr int32_t PAIR_IDS[] = {50247, 50248};
// The proxies that get a record of their own when none stands for them.
constexpr int32_t FIRST_OWN_PROXY_ID = 1600;
constexpr int32_t LAST_OWN_PROXY_ID = 1605;
constexpr const char* INVALID_PROPNAME = "INVALID_PROPNAME";
constexpr const char* SHOPPING_BOXES_SURVIVORS[] = {"srv_bessie", "srv_rosa", "srv_erica"};

// Despite the name, this moves data in whichever direction the stream runs: the saving half of
// Serialise uses it as well as the loading half.
bool ReadsInto(cSerializeStream& stream, uint32_t& position, void* data, uint32_t size) {
    return stream.SerializeBlock(position, static_cast<uint8_t*>(data), size, 0);
}

// The value travels as an unsigned word and is stored back once the stream has succeeded, so a
// failed call leaves it unchanged.
bool Int(cSerializeStream& stream, uint32_t& position, int32_t& value) {
    uint32_t word = static_cast<uint32_t>(value);
    if (!SerializeWord(stream, position, word)) return false;
    value = static_cast<int32_t>(word);
    return true;
}

// The float's bits are copied to and from a word without conversion, so a load can bring in a NaN
// or an infinity. ValidRecord tests for those afterwards.
bool Float(cSerializeStream& stream, uint32_t& position, float& value) {
    uint32_t word = 0;
    std::memcpy(&word, &value, 4);
    if (!SerializeWord(stream, position, word)) return false;
    std::memcpy(&value, &word, 4);
    return true;
}

bool Byte(cSerializeStream& stream, uint32_t& position, uint8_t& value) { return ReadsInto(stream, position, &value, 1); }

bool Flag(cSerializeStream& stream, uint32_t& position, bool& value) {
    uint8_t byte = value ? 1 : 0;
    if (!Byte(stream, position, byte)) return false;
    // Any non-zero byte reads as true, so the bool holds a proper value whatever byte was saved.
    value = byte != 0;
    return true;
}

// Looks for a zero within the fixed buffer and does not read past it, so it can be asked about a
// name straight from a save, before anything treats that name as a string.
bool Terminated(const char (&name)[cNPCPersistentInfo::NAME_BYTES]) {
    return std::memchr(name, '\0', sizeof(name)) != nullptr;
}

// A name as text: the bytes after its end are zero, so the saved form says nothing else.
void Tidy(char (&name)[cNPCPersistentInfo::NAME_BYTES]) {
    // The length is capped one short of the buffer, so at least the last byte is cleared and the
    // result is terminated even if the buffer was full. A name of 2 characters keeps bytes 0 and 1
    // and has the rest zeroed.
    const size_t length = strnlen(name, sizeof(name) - 1);
    std::memset(name + length, 0, sizeof(name) - length);
}

}  // namespace

// ---- The record ----

cNPCPersistentInfo::cNPCPersistentInfo() {
    // CopySurvivorValues later replaces the nature index when the record's item is a survivor. For
    // other items the value set here stays until a save is loaded.
    mPreciousItemHealth = -1.0f;
    mReunited = false;
    mNatureIndex = 3;
    SetName(mFollowItemName, INVALID_PROPNAME);
}

// The whole buffer is cleared and at most NAME_BYTES - 1 characters are copied, so longer text is
// cut and the name still ends in a zero. Null text gives an empty name.
void cNPCPersistentInfo::SetName(char (&name)[NAME_BYTES], const char* text) {
    std::memset(name, 0, sizeof(name));
    if (text != nullptr) std::strncpy(name, text, NAME_BYTES - 1);
}

cNPCItem* cNPCPersistentInfo::GetAlias(int32_t index) const {
    // Valid indices run from 0 to mAliasCount - 1. The test against MAX_ALIASES keeps the access
    // inside the array even if the count were too large.
    if (index < 0 || index >= mAliasCount || index >= MAX_ALIASES) {
        dbAssertFailed("0", __FILE__, __LINE__);
        return nullptr;
    }
    return mAliases[index];
}

// Returns the first alias, in list order, whose item has the survivor type, or null when there is
// none.
cNPCItem* cNPCPersistentInfo::GetSurvivorAlias() const {
    for (cNPCItem* alias : mAliases)
        if (alias != nullptr && alias->mNPCType == cNPCItem::NPC_TYPE_SURVIVOR) return alias;
    return nullptr;
}

// The persistent record wins over the item's own value, so a health state changed during play is
// the one reported. The survivor item is asked when no record is linked, and 0 stands for
// everything else, including a null item.
int32_t GetSurvivorHealthState(const cNPCItem* item, bool ignore) {
    if (ignore || item == nullptr) return 0;
    if (item->mPersistentInfo != nullptr) return item->mPersistentInfo->mHealthState;
    const cSurvivorItem* survivor = item->As<cSurvivorItem>();
    return survivor != nullptr ? survivor->mHealthState : 0;
}

// ---- The poker table's view ----

const tSafehouseRecord* cSafeHouseManager::cRecordsView::GetRecord(int32_t index) const {
    // The bound is the number of records made, not the smaller counted number, so records made for
    // proxies of their own can be seen here too.
    if (index < 0 || index >= mOwner.mRecordsMade) return nullptr;
    const cNPCPersistentInfo& record = mOwner.mRecords[index];
    cSafeHouseWorld* world = mOwner.GetWorld();
    // The answer is rebuilt in one shared scratch record. A returned pointer therefore shows new
    // contents after the next call, and callers must copy what they want to keep.
    mScratch = tSafehouseRecord();
    for (int32_t i = 0; i < record.mAliasCount && i < cNPCPersistentInfo::MAX_ALIASES; ++i) {
        const cNPCItem* alias = record.mAliases[i];
        if (alias == nullptr || !alias->mStripPokerCharacter) continue;
        tSafehouseEntry& entry = mScratch.mEntries[mScratch.mCount++];
        entry.mNameHash = alias->GetNameHash();
        entry.mKind = record.mState;
        entry.mPokerRecord = world != nullptr ? world->GetPokerOpponentValue(alias->GetName())
                                              : tSafehouseEntry::POKER_RECORD_UNSET;
    }
    // A record without any alias marked as a strip poker character gives null, so callers do not
    // receive an empty entry list.
    return mScratch.mCount > 0 ? &mScratch : nullptr;
}

// ---- The manager's life ----

cSafeHouseManager::cSafeHouseManager(cScene* scene) : cPlaceholderManager(scene) {
    Init();
    cItemManager* items = cItemManager::Instance();
    // Records are built here if the items are already loaded. Otherwise they wait for a later call
    // to BuildRecords, which does its work once.
    if (items != nullptr && items->IsLoaded()) BuildRecords(items);
}

cSafeHouseManager::~cSafeHouseManager() = default;

// Resets the room, seat and arrival bookkeeping but leaves the survivor records alone, so their
// states outlast a call to this.
void cSafeHouseManager::Init() {
    mWaitingForCharacters = 0;
    std::memset(mLastAreaName, 0, sizeof(mLastAreaName));
    mSeatRotation = 0;
    mNoRoomLogic = 0;
    mPlayerAreas[0] = mPlayerAreas[1] = 0;
    mFillCursor = 0;
    mArea0Reserve = 0;
    mNoFillingOfArea0 = 0;
    mCurrentGiftProp = nullptr;
    mQuickRescue = 0;
    // Placements hold record indices, where 0 is a valid record, so -1 marks an empty place.
    // Serialise accepts the same range on loading.
    for (auto& row : mRoomPlacements)
        for (int32_t& entry : row) entry = -1;
    for (int32_t& entry : mPokerPlacements) entry = -1;
    mStopIndex = 255;
    mRoomFillingEnabled = 1;
}

bool cSafeHouseManager::IsSafeHouseLevelId(int32_t level) { return IsSafeHouseLevelKind(level); }

bool cSafeHouseManager::IsSafeHouseLevel() {
    cSafeHouseWorld* world = GetWorld();
    return world != nullptr && IsSafeHouseLevelId(world->GetLevelId());
}

// ---- Building the records ----

cNPCPersistentInfo* cSafeHouseManager::NewRecord(cNPCItem* item) {
    // The limit is tested before the count moves on. On a full table the item stays unlinked and
    // the caller gets null.
    if (mRecordsMade >= MAX_RECORDS) {
        dbAssertFailed("0", __FILE__, __LINE__);
        dbLog("[cNPCPersistentInfo] No room for a record of %s\n", item->GetName());
        return nullptr;
    }
    cNPCPersistentInfo& record = mRecords[mRecordsMade++];
    record.mNameId = item->mDisplayName;
    record.mNPCType = item->mNPCType;
    record.mAliases[0] = item;
    record.mAliasCount = 1;
    // Links the item back to its record, which RecordOf and MarkRescued rely on. The pointer stays
    // good because records live in a fixed array and are not moved.
    item->mPersistentInfo = &record;
    CopySurvivorValues(record, item);
    return &record;
}

void cSafeHouseManager::CopySurvivorValues(cNPCPersistentInfo& record, const cNPCItem* item) {
    const cSurvivorItem* survivor = item != nullptr ? item->As<cSurvivorItem>() : nullptr;
    // An item that is not a survivor leaves the record's nature and health as they were, so
    // callers can pass any NPC item.
    if (survivor == nullptr) return;
    record.mNatureIndex = survivor->mNature;
    record.mHealthState = survivor->mHealthState;
}

void cSafeHouseManager::BuildRecords(cProtoAssetFactory* items) {
    // A null factory returns before the built flag is set, so a later call with a real one still
    // builds. After that, further calls do nothing and keep the states gathered in play.
    if (mRecordsBuilt || items == nullptr) return;
    mRecordsBuilt = true;
    mRecordCount = 0;
    mRecordsMade = 0;
    cSafeHouseWorld* world = GetWorld();
    const bool prologue = world != nullptr && world->IsPrologueNoteBook();
    // Proxies are set aside and joined after the scan, because a proxy may be met before the item
    // whose record it belongs to.
    std::unique_ptr<cNPCItem*[]> proxies(new cNPCItem*[MAX_NPCITEM_PROXIES_TO_PROCESS]);
    int32_t proxyCount = 0;
    for (uint32_t type : {cNPCItem::TYPE, cSurvivorItem::TYPE}) {
        for (cAssetFactoryObject* object = items->GetNextObject(type, nullptr); object != nullptr;
             object = items->GetNextObject(type, object)) {
            cNPCItem* item = AsItem<cNPCItem>(object);
            if (item == nullptr) continue;
            // The link is cleared for each item first, so a proxy that finds no record ends with
            // null instead of an old pointer.
            item->mPersistentInfo = nullptr;
            // The prologue notebook has its own flag for who appears. An item that fails the
            // chosen test is not dropped but treated as a proxy.
            if (prologue ? item->mShowUpInPrologueNoteBook : item->mShowUpInNoteBook) {
                // The counted total follows the made total during this pass alone. If 40 items get
                // records here and 2 proxies get their own below, mRecordsMade ends at 42 and
                // mRecordCount stays at 40, which is what the rescued counts run over.
                if (NewRecord(item) != nullptr) mRecordCount = mRecordsMade;
            } else if (proxyCount < MAX_NPCITEM_PROXIES_TO_PROCESS) {
                proxies[proxyCount++] = item;
            } else {
                dbAssertFailed("( NumberOfProxiesToProcess < MAX_NPCITEM_PROXIES_TO_PROCESS && \"FIX ME: We were about "
                               "to exceed our array bounds...\" )",
                               __FILE__, __LINE__);
            }
        }
    }
    for (int32_t i = 0; i < proxyCount; ++i) {
        cNPCItem* proxy = proxies[i];
        // A proxy joins by sharing its display name id with a record. The lookup covers records
        // made earlier in this same loop, so a second proxy with id 1600 becomes an alias of the
        // record the first one was given.
        cNPCPersistentInfo* record = FindPersistentInfoById(proxy->mDisplayName);
        if (record != nullptr) {
            if (record->mAliasCount >= cNPCPersistentInfo::MAX_ALIASES) {
                dbAssertFailed("0", __FILE__, __LINE__);
                dbLog("[cNPCPersistentInfo] No room for alias %s\n", proxy->GetName());
                continue;
            }
            record->mAliases[record->mAliasCount++] = proxy;
            proxy->mPersistentInfo = record;
            // A survivor proxy overwrites the record's nature and health, so with several of them
            // the last one joined sets the values.
            CopySurvivorValues(*record, proxy);
        } else if (proxy->mDisplayName >= FIRST_OWN_PROXY_ID && proxy->mDisplayName <= LAST_OWN_PROXY_ID &&
                   proxy->As<cSurvivorItem>() != nullptr) {
            // Found by the lookups, never counted.
            NewRecord(proxy);
        }
    }
}

// ---- Lookups and counts ----

cNPCPersistentInfo* cSafeHouseManager::GetPersistentInfo(uint32_t index) {
    // The bound is the size of the table, not the number of records made, so an index beyond the
    // made ones gives an unfilled record and not null. A negative index converted to unsigned is
    // very large and fails the test.
    if (index >= static_cast<uint32_t>(MAX_RECORDS)) {
        dbAssertFailed("0", __FILE__, __LINE__);
        return nullptr;
    }
    return &mRecords[index];
}

cNPCPersistentInfo* cSafeHouseManager::FindPersistentInfo(const char* objectName) {
    return objectName != nullptr ? FindPersistentInfoByHash(HashName(objectName)) : nullptr;
}

// Matches any alias, not just the first, so a proxy's object name leads to the same record as the
// main item's. Hash 0 is taken as no name.
cNPCPersistentInfo* cSafeHouseManager::FindPersistentInfoByHash(uint32_t objectNameHash) {
    if (objectNameHash == 0) return nullptr;
    for (cNPCPersistentInfo& record : mRecords)
        for (int32_t i = 0; i < record.mAliasCount && i < cNPCPersistentInfo::MAX_ALIASES; ++i)
            if (record.mAliases[i] != nullptr && record.mAliases[i]->GetNameHash() == objectNameHash)
                return &record;
    return nullptr;
}

cNPCPersistentInfo* cSafeHouseManager::FindPersistentInfoById(int32_t nameId) {
    if (nameId == 0) return nullptr;
    for (int32_t i = 0; i < mRecordsMade; ++i)
        if (mRecords[i].mNameId == nameId) return &mRecords[i];
    // A miss is ordinary while BuildRecords is joining proxies, so this message alone does not
    // mean a failure.
    dbLog("[cNPCPersistentInfo] No persistent info exists for %d\n", nameId);
    return nullptr;
}

// Stops at mRecordCount, which leaves out the records made for proxies of their own, as they were
// made after the counted ones.
int32_t cSafeHouseManager::CountRescued() const {
    int32_t count = 0;
    for (int32_t i = 0; i < mRecordCount; ++i) count += mRecords[i].mState == cNPCPersistentInfo::STATE_RESCUED ? 1 : 0;
    return count;
}

int32_t cSafeHouseManager::CountRescuedForStats() const {
    int32_t count = 0;
    for (int32_t i = 0; i < mRecordCount; ++i) {
        const cNPCPersistentInfo& record = mRecords[i];
        if (record.mState != cNPCPersistentInfo::STATE_RESCUED) continue;
        // Exclusion goes by the record's id, so an excluded character is left out whichever alias
        // was met in play.
        bool excluded = false;
        for (int32_t id : STATS_EXCLUDED_IDS) excluded = excluded || record.mNameId == id;
        count += excluded ? 0 : 1;
    }
    return count;
}

bool cSafeHouseManager::CanSpawnSurvivor(const char* objectName) {
    const cNPCPersistentInfo* record = FindPersistentInfo(objectName);
    // A name without a record is not managed here and is free to spawn.
    if (record == nullptr) return true;
    switch (record->mState) {
        case cNPCPersistentInfo::STATE_ENGAGED:
        case cNPCPersistentInfo::STATE_REMOVED:
        case cNPCPersistentInfo::STATE_AT_LARGE:
        case cNPCPersistentInfo::STATE_DEAD: return false;
        // A rescued survivor may appear in a safe house level but not out in the field, where they
        // would be met a second time.
        case cNPCPersistentInfo::STATE_RESCUED: return IsSafeHouseLevel();
        default: return true;
    }
}

void cSafeHouseManager::MarkRescued(const char* objectName) {
    cItemManager* items = cItemManager::Instance();
    cSurvivorItem* survivor =
        items != nullptr && objectName != nullptr ? AsItem<cSurvivorItem>(items->FindByName(objectName, nullptr)) : nullptr;
    cNPCPersistentInfo* record = survivor != nullptr ? survivor->mPersistentInfo : nullptr;
    // A record already rescued is left untouched, so repeated calls have no further effect. Unlike
    // OnSurvivorDelivered, this queues no arrival and does not add to the delivered count.
    if (record == nullptr || record->mState == cNPCPersistentInfo::STATE_RESCUED) return;
    record->mState = cNPCPersistentInfo::STATE_RESCUED;
    record->MarkMet();
}

int32_t cSafeHouseManager::GetSurvivorState(uint32_t nameHash) const {
    // The cast is there because the lookup is not a const method. The lookup itself changes
    // nothing, so the const promise holds.
    const cNPCPersistentInfo* record = const_cast<cSafeHouseManager*>(this)->FindPersistentInfoByHash(nameHash);
    return record != nullptr ? record->mState : SURVIVOR_STATE_UNCHANGED;
}

bool cSafeHouseManager::SetSurvivorState(uint32_t nameHash, int32_t state) {
    cNPCPersistentInfo* record = FindPersistentInfoByHash(nameHash);
    // The state must pass the same test ValidRecord applies on loading, so a state set here does
    // not get a later save refused.
    if (record == nullptr || !cNPCPersistentInfo::IsValidState(state)) return false;
    record->mState = state;
    return true;
}

void cSafeHouseManager::ClearShoppingBoxesFlag() {
    for (const char* name : SHOPPING_BOXES_SURVIVORS)
        if (cNPCPersistentInfo* record = FindPersistentInfo(name)) record->mKeptFlag2 = 0;
}

// ---- The events of the records ----

cNPCPersistentInfo* cSafeHouseManager::RecordOf(cGameActor* actor) {
    // Goes from actor to character item to record, and gives null if any link is absent. Callers
    // treat null as an actor without a record.
    cSafeHouseWorld* world = GetWorld();
    const cNPCItem* item = world != nullptr && actor != nullptr ? world->GetCharacterItem(actor) : nullptr;
    return item != nullptr ? item->mPersistentInfo : nullptr;
}

// Accepts null so that callers can pass a lookup's result straight in, as the pair handling does
// for both ids.
void cSafeHouseManager::Kill(cNPCPersistentInfo* record) {
    if (record == nullptr) return;
    record->MarkMet();
    record->mState = cNPCPersistentInfo::STATE_DEAD;
}

void cSafeHouseManager::OnNPCDamageKilled(cGameActor* npc) {
    cNPCPersistentInfo* record = RecordOf(npc);
    if (record == nullptr) return;
    // The death of either one marks both: if 50247 is killed, the record of 50248 is set to dead
    // as well, even if that character was not hit.
    if (record->mNameId == PAIR_IDS[0] || record->mNameId == PAIR_IDS[1]) {
        for (int32_t id : PAIR_IDS) Kill(FindPersistentInfoById(id));
        return;
    }
    Kill(record);
}

void cSafeHouseManager::OnSurvivorDelivered(cGameActor* npc, bool skipQueue) {
    ++gRunReach.mNPCsDelivered;
    // Skipping the queue affects the arrival sequence alone. The delivery is still counted, and
    // the record still becomes rescued, even when the queue is full.
    if (!skipQueue) {
        mSequenceTimer = 0.0f;
        if (!mArrival.Push(npc)) dbLog("[SAFEHOUSE] The arrival queue is full: a delivered survivor is not queued\n");
    }
    if (cNPCPersistentInfo* record = RecordOf(npc)) record->mState = cNPCPersistentInfo::STATE_RESCUED;
}

void cSafeHouseManager::OnActorKilled(cGameActor*, cProp*, cGameActor* actor) {
    // Sets the state without marking the character as met, where Kill does both.
    if (cNPCPersistentInfo* record = RecordOf(actor)) record->mState = cNPCPersistentInfo::STATE_DEAD;
}

void cSafeHouseManager::LeaveParty(cNPCPersistentInfo* record) {
    // Dead and removed are final here. If a death is handled before the party is told of the
    // departure, the record stays dead and does not turn to at large.
    if (record == nullptr || record->mState == cNPCPersistentInfo::STATE_DEAD ||
        record->mState == cNPCPersistentInfo::STATE_REMOVED)
        return;
    record->mState = cNPCPersistentInfo::STATE_AT_LARGE;
}

void cSafeHouseManager::OnNPCLeftParty(cGameActor* npc, const char* name) {
    // The name is used when there is no actor. An actor without a record does not fall back to the
    // name.
    LeaveParty(npc != nullptr ? RecordOf(npc) : FindPersistentInfo(name));
}

void cSafeHouseManager::OnWorldUnload() {
    mFirstArrivalDone = 0;
    mSpareFlag = 0;
    mArrivalStoryEnabled = 0;
    // Nature and health go back to the values of the first alias when it is a survivor item. The
    // state and the met flags are not touched, so rescues and deaths carry over to the next world.
    for (int32_t i = 0; i < mRecordsMade; ++i) {
        cNPCPersistentInfo& record = mRecords[i];
        const cNPCItem* first = record.mAliasCount > 0 ? record.mAliases[0] : nullptr;
        if (first != nullptr && first->As<cSurvivorItem>() != nullptr) CopySurvivorValues(record, first);
    }
}

// ---- The save record ----

bool cSafeHouseManager::SerialiseRecord(cSerializeStream& stream, uint32_t& position, cNPCPersistentInfo& record) {
    // One chain serves saving and loading, so the order of these calls is the layout of a saved
    // record; moving, adding or dropping one changes how existing saves are read. The chain stops
    // at the first failure, which on loading can leave the record partly filled, so Serialise
    // reads into a copy.
    return Int(stream, position, record.mNameId) && Int(stream, position, record.mState) &&
           Int(stream, position, record.mNPCType) && Float(stream, position, record.mPreciousItemHealth) &&
           Int(stream, position, record.mKeptInt1) && Int(stream, position, record.mKeptInt2) &&
           Int(stream, position, record.mKeptInt3) && Byte(stream, position, record.mMet) &&
           Byte(stream, position, record.mFirstMet) && Int(stream, position, record.mAliasCount) &&
           ReadsInto(stream, position, record.mDestinationName, cNPCPersistentInfo::NAME_BYTES) &&
           Int(stream, position, record.mNatureIndex) && Flag(stream, position, record.mReunited) &&
           Int(stream, position, record.mHealthState) && Byte(stream, position, record.mKeptFlag2) &&
           Float(stream, position, record.mBudget) &&
           ReadsInto(stream, position, record.mFollowItemName, cNPCPersistentInfo::NAME_BYTES) &&
           Float(stream, position, record.mKeptFloat2) && Float(stream, position, record.mKeptFloat3) &&
           Int(stream, position, record.mKeptInt4) && Float(stream, position, record.mFollowDistance);
}

namespace {

// Checks a record as read, before it replaces a live one. A nature index may be -1 to 255 and a
// health state 0 to 255, so a saved health of 256 refuses the whole save. Names must hold a
// terminator because Tidy and later readers treat them as strings.
bool ValidRecord(const cNPCPersistentInfo& record) {
    constexpr int32_t SMALL = 255;
    return cNPCPersistentInfo::IsValidState(record.mState) && record.mAliasCount >= 0 &&
           record.mAliasCount <= cNPCPersistentInfo::MAX_ALIASES && record.mNatureIndex >= -1 &&
           record.mNatureIndex <= SMALL && record.mHealthState >= 0 && record.mHealthState <= SMALL &&
           std::isfinite(record.mPreciousItemHealth) && std::isfinite(record.mBudget) &&
           std::isfinite(record.mKeptFloat2) && std::isfinite(record.mKeptFloat3) &&
           std::isfinite(record.mFollowDistance) && Terminated(record.mDestinationName) &&
           Terminated(record.mFollowItemName);
}

// What a save carries besides the records.
struct tSavedHead {
    // The bytes stand in the order of the head array written in the saving branch. The assignments
    // after the checks use the same indices, so all three places must change together.
    uint8_t mFlags[5] = {};
};

}  // namespace

bool cSafeHouseManager::Serialise(cSerializeStream* stream, uint32_t* position, uint32_t flags) {
    if (stream == nullptr || position == nullptr) return false;
    // The room data follows the records when this flag is set, and nothing in the stream marks its
    // presence. A save must be loaded with the same flag it was written with.
    const bool coop = (flags & SERIALISE_COOP) != 0;
    if (!stream->IsReading()) {
        uint8_t head[5] = {mFirstArrivalDone, mSpareFlag, mArrivalStoryEnabled, mNoFillingOfArea0, mRoomFillingEnabled};
        if (!ReadsInto(*stream, *position, head, sizeof(head))) return false;
        // Every slot is written, made or not, so the record block has a fixed number of entries
        // and a saved record returns to the slot it came from.
        for (cNPCPersistentInfo& record : mRecords)
            if (!SerialiseRecord(*stream, *position, record)) return false;
        if (!coop) return true;
        for (auto& row : mRoomPlacements)
            for (int32_t& entry : row)
                if (!Int(*stream, *position, entry)) return false;
        // Int stores its value back after a successful call, so a local copy is passed and the
        // shared capacity is left alone while saving.
        int32_t capacity = sRoomCapacity;
        return Int(*stream, *position, mFillCursor) && Int(*stream, *position, capacity);
    }
    // Read whole into a copy, checked once, and applied only when every part holds.
    tSavedHead head;
    if (!ReadsInto(*stream, *position, head.mFlags, sizeof(head.mFlags))) return false;
    std::unique_ptr<cNPCPersistentInfo[]> read(new cNPCPersistentInfo[MAX_RECORDS]);
    for (int32_t i = 0; i < MAX_RECORDS; ++i) {
        if (!SerialiseRecord(*stream, *position, read[i])) return false;
        if (!ValidRecord(read[i])) {
            dbLog("[SAFEHOUSE] Saved survivor record %d is malformed: the save is refused\n", i);
            return false;
        }
    }
    // These stay unset without the coop flag, and they are read under that flag alone. The cursor
    // and capacity start from the current values.
    int32_t placements[NUM_AREAS][ROOM_SEATS];
    int32_t cursor = mFillCursor, capacity = sRoomCapacity;
    if (coop) {
        for (auto& row : placements)
            for (int32_t& entry : row)
                if (!Int(*stream, *position, entry)) return false;
        if (!Int(*stream, *position, cursor) || !Int(*stream, *position, capacity)) return false;
        // The cursor must name a record slot and the capacity must fit the seats of a room.
        // Placements may be -1 for empty, so -1 passes in the loop below while MAX_RECORDS does
        // not.
        bool valid = cursor >= 0 && cursor < MAX_RECORDS && capacity >= 0 && capacity <= ROOM_SEATS;
        for (const auto& row : placements)
            for (int32_t entry : row) valid = valid && entry >= -1 && entry < MAX_RECORDS;
        if (!valid) {
            dbLog("[SAFEHOUSE] Saved room placements are malformed: the save is refused\n");
            return false;
        }
    }
    // From here on nothing can fail. Every refusal above returns before this line, so a bad save
    // leaves the manager's state as it was, though the stream position may have moved.
    mFirstArrivalDone = head.mFlags[0];
    mSpareFlag = head.mFlags[1];
    mArrivalStoryEnabled = head.mFlags[2];
    mNoFillingOfArea0 = head.mFlags[3];
    mRoomFillingEnabled = head.mFlags[4];
    for (int32_t i = 0; i < MAX_RECORDS; ++i) {
        cNPCPersistentInfo& record = mRecords[i];
        const cNPCPersistentInfo& saved = read[i];
        // The aliases are this build's own: their list and count stay as built.
        cNPCItem* aliases[cNPCPersistentInfo::MAX_ALIASES];
        // The assignment below copies the whole record, and the saved copy holds no item pointers
        // from this run. Without setting the list aside, the lookups by name would lose their
        // items.
        std::memcpy(aliases, record.mAliases, sizeof(aliases));
        const int32_t aliasCount = record.mAliasCount;
        record = saved;
        std::memcpy(record.mAliases, aliases, sizeof(aliases));
        record.mAliasCount = aliasCount;
        // Validation asks for a terminator but allows bytes after it. Clearing them makes the next
        // save of the same name come out the same.
        Tidy(record.mDestinationName);
        Tidy(record.mFollowItemName);
    }
    if (coop) {
        std::memcpy(mRoomPlacements, placements, sizeof(placements));
        mFillCursor = cursor;
        sRoomCapacity = capacity;
    }
    return true;
}

bool cSafeHouseManager::SerialiseFirstMetFlags(cSerializeStream* stream, uint32_t* position) {
    if (stream == nullptr || position == nullptr) return false;
    uint8_t flags[MAX_RECORDS];
    // The array starts with the current flags, which is what a saving stream writes. A loading
    // stream replaces them, and the records are updated after all bytes have arrived, so a short
    // read changes none of them.
    for (int32_t i = 0; i < MAX_RECORDS; ++i) flags[i] = mRecords[i].mFirstMet;
    for (uint8_t& flag : flags)
        if (!Byte(*stream, *position, flag)) return false;
    if (stream->IsReading())
        for (int32_t i = 0; i < MAX_RECORDS; ++i) mRecords[i].mFirstMet = flags[i] != 0 ? 1 : 0;
    return true;
}

// The inventory manager: records, queries, slot operations, cycling, stowing and dropping.
#include "source/common/ai/inventorymanager/inventorymanager.h"

#include <algorithm>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/attachmentmanager/attachmentmanager.h"
#include "source/common/ai/broadcasthandlers.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propflags.h"
#include "source/common/ai/environmentmanager/propqueries.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/interface/playerinterface.h"
#include "source/common/ai/tutorialmanager/tutorialmanager.h"
#include "source/common/ai/weaponmanager/weaponmanager.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// The cycle buttons of the player interface.
constexpr int32_t ACTION_CYCLE_LEFT = 20;
constexpr int32_t ACTION_CYCLE_RIGHT = 21;
// Animation states in which a cycle request waits, and those that forbid the inventory.
constexpr int32_t ANIM_STATE_CYCLE_WAIT_A = 458;
constexpr int32_t ANIM_STATE_CYCLE_WAIT_B = 613;
constexpr int32_t ANIM_STATE_NO_INVENTORY = 881;
constexpr int32_t ANIM_STATE_BLOCKED = 471;
// The item the inventory never takes: holding it means a phone call.
constexpr char WALKIE_TALKIE[] = "VardoWalkieTalkie";
// The pickup record's interaction type whose removal notification the inventory ignores.
constexpr int32_t INTERACTION_IGNORED_BY_INVENTORY = 2;
// States sent with the attach event: the first lets the prop go, the second puts it into the
// inventory and is used by StoreOrDropHeldItem alone.
constexpr int32_t ATTACH_DROP = 4;
constexpr int32_t ATTACH_STOW = 6;

// Never returns null, so the result can go straight to a %s in the logs, for an empty slot as
// well.
const char* NameOf(const cDynamicProp* prop) {
    const char* name = prop != nullptr ? prop->GetName() : nullptr;
    return name != nullptr ? name : "NULL";
}

// -1 stands for no prop, the same value SelectSlot takes as nothing to stow.
int32_t IdOf(const cDynamicProp* prop) { return prop != nullptr ? prop->GetInstanceId() : -1; }

const cBaseItem* ItemOf(const cDynamicProp* prop) { return prop != nullptr ? prop->mItemDef : nullptr; }

// Compares the hash of the item definition's name, not the prop's own name. A null prop or one
// without a definition is no walkie-talkie, which lets RemoveItem pass null for the current item.
bool IsWalkieTalkie(const cDynamicProp* prop) {
    const cBaseItem* item = ItemOf(prop);
    return item != nullptr && item->GetName() != nullptr && HashName(item->GetName()) == HashName(WALKIE_TALKIE);
}

// Worn items sit on a body part, not in a hand.
bool IsWorn(const cDynamicProp* prop) {
    // A prop without a definition, or whose item is no physics item, counts as not worn and is
    // treated as something held in a hand.
    const cBaseItem* item = ItemOf(prop);
    const cPhysicsItem* physics = item != nullptr ? item->As<cPhysicsItem>() : nullptr;
    return physics != nullptr && physics->mBodyPartClothingIsAttachedTo != 0;
}

bool IsIgnoredKind(const cDynamicProp*) {
    // No item kind is set aside by the pick-up and release notifications yet; the item definitions
    // name none.
    return false;
}

void SetStowed(cDynamicProp* prop, bool stowed, cScene* scene, bool withPhysics) {
    if (prop != nullptr) prop->SetStowed(stowed, scene, withPhysics);
}

// Asks the prop itself. The record's mHidden is a separate flag that says whether the owner's
// hands are empty of the current item, so code that changes one usually has to set the other.
bool IsStowed(const cDynamicProp* prop) { return prop != nullptr && prop->IsHidden() != 0; }

// Null stays null through the cast, so a prop that is not dynamic reaches the slot operations as
// null and is turned away there.
cDynamicProp* AsDynamic(cProp* prop) {
    return prop != nullptr ? static_cast<cDynamicProp*>(prop->AsDynamicProp()) : nullptr;
}

}  // namespace

// ---- tInventoryInfo ----

cDynamicProp* tInventoryInfo::GetItem(int32_t index) const {
    // Any index may be passed: out of range gives null just like an empty slot, so callers need no
    // check of their own.
    return index >= 0 && index < NUM_SLOTS ? mSlots[index].mItem.Get() : nullptr;
}

int32_t tInventoryInfo::Find(const cProp* prop) const {
    // Without this test a null prop would match the first empty slot and report it as found.
    if (prop == nullptr) return -1;
    for (int32_t i = 0; i < NUM_SLOTS; ++i)
        if (GetItem(i) == prop) return i;
    return -1;
}

int32_t tInventoryInfo::OwnerPlayerIndex() const {
    cGameActor* owner = mOwner.Get();
    return owner != nullptr && owner->IsPlayer() ? owner->GetPlayerIndex() : -1;
}

void tInventoryInfo::LogSlots() const {
    for (int32_t i = 0; i < NUM_SLOTS; ++i) {
        const cDynamicProp* item = GetItem(i);
        dbPrintf("tInventoryInfo >>> %d - %s(%d)\n", i, NameOf(item), IdOf(item));
    }
}

// The index may equal mCount, which appends. With three items and index 1, slots 2 and 1 move up
// to 3 and 2, the prop lands in 1 and the count becomes 4. mCurrent is not touched, so inserting
// at the current slot makes the new item the current one.
bool tInventoryInfo::InsertItemAtIndex(int32_t index, cDynamicProp* prop) {
    dbPrintf("tInventoryInfo::InsertItemAtIndex - Player = %d, Index = %d, Prop = %s(%d)\n", OwnerPlayerIndex(), index,
             NameOf(prop), IdOf(prop));
    // A full record or a gap above the count would overwrite an item that stays stowed for ever.
    if (index < 0 || index >= NUM_SLOTS || mCount >= NUM_SLOTS || index > mCount || prop == nullptr) {
        dbPrintf("tInventoryInfo::InsertItemAtIndex - refused: index %d with %d items\n", index, mCount);
        LogSlots();
        return false;
    }
    // Runs from the top down, so each slot is copied before it is overwritten.
    for (int32_t i = mCount; i > index; --i) {
        mSlots[i].mItem = mSlots[i - 1].mItem;
        mSlots[i].mComboMark = mSlots[i - 1].mComboMark;
        mSlots[i].mValue = mSlots[i - 1].mValue;
    }
    mSlots[index].mItem = tPropHandle::Of(prop);
    mSlots[index].mValue = 0.0f;
    mCount = std::min(mCount + 1, NUM_SLOTS);
    LogSlots();
    return true;
}

// Inside the count the gap is closed: removing slot 1 of four moves 2 and 3 down, and the count
// drops to 3. At or above the count only the handle is cleared. RemoveProp and
// RemovePropEverywhere pass false for updateCurrent because they correct mCurrent by their own
// rules.
void tInventoryInfo::RemoveItemAtIndex(int32_t index, bool updateCurrent) {
    const cDynamicProp* prop = GetItem(index);
    dbPrintf("tInventoryInfo::RemoveItemAtIndex - Player = %d, Index = %d, Prop = %s(%d), Update Current = %s\n",
             OwnerPlayerIndex(), index, NameOf(prop), IdOf(prop), updateCurrent ? "True" : "False");
    if (index < 0 || index >= NUM_SLOTS) {
        LogSlots();
        return;
    }
    if (index < mCount) {
        for (int32_t i = index; i + 1 < mCount; ++i) mSlots[i] = mSlots[i + 1];
        // The last slot still holds a copy of the item that moved down; left alone, that item
        // would sit in two slots.
        mSlots[mCount - 1] = tSlot{};
        --mCount;
        if (updateCurrent) mCurrent = std::max(mCurrent - 1, 0);
    } else {
        mSlots[index].mItem.Clear();
    }
    LogSlots();
}

// Walks upward over all slots and wraps, ignoring the count. With items in 0 to 2 and start 2 it
// passes the empty slots above, wraps and returns 0. The start slot is never returned: -1 means
// that no other slot is occupied.
int32_t tInventoryInfo::NextOccupiedSlot(int32_t start) const {
    if (mCount == 0) return -1;
    int32_t at = start;
    for (int32_t step = 0; step < NUM_SLOTS; ++step) {
        at = at >= NUM_SLOTS - 1 ? 0 : at + 1;
        if (at == start) return -1;
        if (GetItem(at) != nullptr) return at;
    }
    return -1;
}

// The mirror of NextOccupiedSlot: with items in 0 to 2 and start 0 it wraps to the last slot,
// passes the empty ones and returns 2.
int32_t tInventoryInfo::PrevOccupiedSlot(int32_t start) const {
    if (mCount == 0) return -1;
    int32_t at = start;
    for (int32_t step = 0; step < NUM_SLOTS; ++step) {
        at = at <= 0 ? NUM_SLOTS - 1 : at - 1;
        if (at == start) return -1;
        if (GetItem(at) != nullptr) return at;
    }
    return -1;
}

void tInventoryInfo::CycleTarget(int32_t request, int32_t* from, int32_t* to) const {
    *from = -1;
    *to = -1;
    // With an item in hand, from is the current slot. If it is the only item, the search returns
    // -1 for to, and ProcessCycleRequests then sends no event.
    if (request == CYCLE_LEFT) {
        if (!mHidden) {
            *from = mCurrent;
            *to = PrevOccupiedSlot(mCurrent);
        } else {
            // With empty hands a single item is only taken out.
            *to = mCount > 1 ? PrevOccupiedSlot(mCurrent) : mCurrent;
        }
    } else if (request == CYCLE_RIGHT) {
        // With empty hands a step right takes out the current item, whatever the count, while a
        // step left goes to the one before it. With three items, the middle one current and
        // hidden, left gives slot 0 and right gives slot 1.
        if (!mHidden) {
            *from = mCurrent;
            *to = NextOccupiedSlot(mCurrent);
        } else {
            *to = mCurrent;
        }
    } else if (request == CYCLE_RESELECT) {
        *to = mCurrent;
    }
}

// Moves the occupied slots to the front in their order, so A, empty, B becomes A, B. The write
// position never passes the read position, so no unread slot is overwritten. mCount and mCurrent
// are not changed here.
void tInventoryInfo::Compact() {
    int32_t to = 0;
    for (int32_t from = 0; from < NUM_SLOTS; ++from) {
        if (GetItem(from) == nullptr) continue;
        if (to != from) mSlots[to] = mSlots[from];
        ++to;
    }
    for (int32_t i = to; i < NUM_SLOTS; ++i) mSlots[i] = tSlot{};
}

// ---- cInventoryManager: life and notifications ----

cInventoryManager::cInventoryManager(cScene* scene) : cPlaceholderManager(scene) { Init(); }

// Also resets mHandsWereEmpty, which is why the level transition has to carry those flags across
// the call itself.
void cInventoryManager::Init() {
    for (tInventoryInfo& record : mInventories) record.Clear();
    mDropHeldItem = false;
    mLocked = false;
    mSkipRestore = false;
    for (bool& flag : mHandsWereEmpty) flag = false;
}

// Null without a scene. Callers test the result and carry on with what they can do without the AI
// manager.
cAIManager* cInventoryManager::AI() const { return GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr; }

// Goes from the actor through its scene to the manager; a missing link anywhere, a null actor
// included, gives null.
cInventoryManager* ActorInventory(const cGameActor* actor) {
    cScene* scene = actor != nullptr ? actor->GetGameScene() : nullptr;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetInventoryManager() : nullptr;
}

// Requests are handled before the buttons are read, so a press is stored in this update and acted
// on in the next one. Reading first would let a press replace a waiting reselect before it had its
// turn.
void cInventoryManager::Update(float) {
    ProcessCycleRequests();
    ReadCycleButtons();
    KeepItemsWithOwner();
    CheckSingleItemKind();
}

void cInventoryManager::OnPlayerTookObject(cGameActor* actor, cProp* prop) { AddPickedUpProp(actor, AsDynamic(prop)); }

// The notification words carry plain pointers. This path goes straight to AddItem and so skips the
// walkie-talkie test and the single-item check of AddPickedUpProp.
void cInventoryManager::OnNotify15(tAIWord actor, tAIWord pushable) {
    AddItem(reinterpret_cast<cGameActor*>(actor), AsDynamic(reinterpret_cast<cProp*>(pushable)));
}

void cInventoryManager::OnNotify17(tAIWord actor, tAIWord) { DropCurrentItem(reinterpret_cast<cGameActor*>(actor)); }

void cInventoryManager::OnNotify18(tAIWord actor, tAIWord object) {
    AddItem(reinterpret_cast<cGameActor*>(actor), AsDynamic(reinterpret_cast<cProp*>(object)));
}

void cInventoryManager::OnNotify23(cGameActor* actor, cProp* prop) { ReleaseItem(actor, AsDynamic(prop)); }

void cInventoryManager::OnNotify24(tAIWord actorWord, tAIWord) {
    auto* actor = reinterpret_cast<cGameActor*>(actorWord);
    // NPCs are left out; for a player the current item is shown again and reported as taken into
    // empty hands.
    if (actor == nullptr || !actor->IsPlayer()) return;
    cDynamicProp* current = GetCurrentItem(actor);
    if (current == nullptr) return;
    SetStowed(current, false, GetScene(), true);
    TellSwap(actor, nullptr, current);
}

// A null prop makes RemoveProp take the current slot, whatever item it names.
void cInventoryManager::OnNotify25(tAIWord actor, tAIWord) {
    RemoveItem(reinterpret_cast<cGameActor*>(actor), nullptr);
}

void cInventoryManager::OnNotify29(tAIWord actor, tAIWord) {
    RemoveItem(reinterpret_cast<cGameActor*>(actor), nullptr);
}

void cInventoryManager::OnActorDropCheck(cGameActor* actor) {
    if (actor != nullptr && !actor->IsPlayerControlState0()) DropCurrentItem(actor);
}

void cInventoryManager::OnActorRefreshCheck(cGameActor* actor) {
    if (actor != nullptr && !actor->IsPlayerControlState0()) RefreshHeldItem(actor);
}

void cInventoryManager::OnNotify46(cProp* prop) { RemovePropEverywhere(prop); }

void cInventoryManager::OnNotify47(cProp* prop) {
    if (prop != nullptr) RemovePropEverywhere(prop);
}

// Puts away what the owners hold, then resets the manager, keeping only which players had empty
// hands. OnNotify143 uses those flags to hide the current item again.
void cInventoryManager::OnLevelTransitionFinishing() {
    for (int32_t i = 0; i < NUM_PLAYERS; ++i) {
        cGameActor* owner = mInventories[i].mOwner.Get();
        // Must be read before the next loop releases the held objects, or every owner would seem
        // to have had empty hands. A record without an owner counts as false.
        mHandsWereEmpty[i] = owner != nullptr && owner->GetStatusInfo().GetHeldObject() == nullptr;
    }
    for (tInventoryInfo& record : mInventories) {
        cGameActor* owner = record.mOwner.Get();
        if (owner == nullptr) continue;
        cHumanStatusInfo& status = owner->GetStatusInfo();
        if (cDynamicProp* held = status.GetHeldObject()) {
            ReleaseHeldObject(owner, held);
            ++status.mInventory.mPutAwayRequests;
        }
    }
    // Init clears the member flags, so they are saved here and copied back after it. The
    // initialiser names four entries: with a larger NUM_PLAYERS the rest would silently be false.
    const bool handsWereEmpty[NUM_PLAYERS] = {mHandsWereEmpty[0], mHandsWereEmpty[1], mHandsWereEmpty[2],
                                              mHandsWereEmpty[3]};
    Init();
    std::copy(handsWereEmpty, handsWereEmpty + NUM_PLAYERS, mHandsWereEmpty);
}

void cInventoryManager::OnLevelRestart() {
    cScene* scene = GetScene();
    for (int32_t i = 0; i < NUM_PLAYERS; ++i) {
        cGameActor* player = scene != nullptr ? scene->GetPlayerOrNPC(i, 0) : nullptr;
        // Ties record i to player i. GetInventoryInfo compares this owner with the asking actor,
        // so a player who is not bound has no inventory.
        mInventories[i].mOwner = tActorHandle::Of(player);
    }
}

void cInventoryManager::OnNotify143() {
    // Works once: the flag is taken back, so the next notification does the stowing again.
    if (mSkipRestore) {
        mSkipRestore = false;
        return;
    }
    for (int32_t i = 0; i < NUM_PLAYERS; ++i) {
        cGameActor* owner = mInventories[i].mOwner.Get();
        if (owner == nullptr || !mHandsWereEmpty[i]) continue;
        // Only a prop that can go back into the inventory is stowed; any other current item stays
        // as it is.
        if (IsPickupCandidate(mInventories[i].GetCurrentItem())) StowCurrentItem(owner);
    }
}

void cInventoryManager::OnNotify214(int32_t player) { DropAllItemsOfPlayer(player); }

void cInventoryManager::StowRequest(cGameActor* actor, bool stow) {
    // Only the request to stow has an effect; a false one is ignored.
    if (stow) StowCurrentItem(actor);
}

void cInventoryManager::HideCurrentItem(cGameActor* actor) {
    // This also turns away a null actor, so the dereference further down needs no test.
    if (!CanUseInventory(actor)) return;
    tInventoryInfo* record = GetInventoryInfo(actor);
    cDynamicProp* current = record != nullptr ? record->GetCurrentItem() : nullptr;
    // An item already hidden is left alone, so the put-away counter rises once per real change.
    if (record == nullptr || record->mHidden || current == nullptr) return;
    StowCurrentItem(actor);
    ++actor->GetStatusInfo().mInventory.mPutAwayRequests;
    PostAV(AV_INVENTORY_CHANGED);
}

void cInventoryManager::ShowCurrentItem(cGameActor* actor) {
    if (!CanUseInventory(actor)) return;
    tInventoryInfo* record = GetInventoryInfo(actor);
    cDynamicProp* current = record != nullptr ? record->GetCurrentItem() : nullptr;
    if (record == nullptr || !record->mHidden || current == nullptr) return;
    // mHidden is not cleared here; AddItem does that when it is handed a prop the record already
    // holds.
    if (cAIManager* ai = AI()) ai->OnPlayerTookObject(actor, current);
    TellSwap(actor, nullptr, current);
    PostAV(AV_INVENTORY_CHANGED);
}

// ---- Queries ----

tInventoryInfo* cInventoryManager::GetInventoryInfo(cGameActor* actor) {
    if (actor == nullptr) return nullptr;
    const int32_t player = actor->GetPlayerIndex();
    // An index alone is not enough: the record must also be owned by this very actor. A different
    // actor with the same index, or any actor before the owner is set, gets null.
    if (player < 0 || player >= NUM_PLAYERS) return nullptr;
    tInventoryInfo& record = mInventories[player];
    return record.mOwner.Get() == actor ? &record : nullptr;
}

const tInventoryInfo* cInventoryManager::GetInventoryInfo(cGameActor* actor) const {
    // The cast only shares one lookup between both versions; the called one changes nothing.
    return const_cast<cInventoryManager*>(this)->GetInventoryInfo(actor);
}

cDynamicProp* cInventoryManager::GetCurrentItem(cGameActor* actor) const {
    const tInventoryInfo* record = GetInventoryInfo(actor);
    return record != nullptr ? record->GetCurrentItem() : nullptr;
}

cDynamicProp* cInventoryManager::GetInventoryItem(cGameActor* actor, int32_t index) const {
    const tInventoryInfo* record = GetInventoryInfo(actor);
    return record != nullptr ? record->GetItem(index) : nullptr;
}

// The items are packed from out[0] on without the gaps of the record. The caller provides room for
// NUM_SLOTS entries, and those past the returned count are not written.
int32_t cInventoryManager::GetInventoryItems(cGameActor* actor, cDynamicProp* out[NUM_SLOTS]) const {
    const tInventoryInfo* record = GetInventoryInfo(actor);
    int32_t found = 0;
    for (int32_t i = 0; record != nullptr && i < NUM_SLOTS; ++i)
        if (cDynamicProp* item = record->GetItem(i)) out[found++] = item;
    return found;
}

int32_t cInventoryManager::GetInventoryRecordValue(cGameActor* actor) const {
    const tInventoryInfo* record = GetInventoryInfo(actor);
    return record != nullptr ? record->mCount : 0;
}

// Later sources win: the start value, then the profile's count, then the config override if it is
// switched on and above zero. The clamp comes last, so a profile count of 0 still gives one slot
// and an override of 50 gives NUM_SLOTS.
int32_t cInventoryManager::GetCapacity() const {
    int32_t capacity = START_CAPACITY;
    // The profile's inventory slots grow with the level-up rewards.
    const cGameData* data = cGameData::Instance();
    if (const cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr) capacity = tracker->mCount;
    if (gConfig.override_player_inventory_slots && gConfig.number_of_player_inventory_slots > 0)
        capacity = gConfig.number_of_player_inventory_slots;
    // A record holds twelve, whatever the settings say.
    return std::clamp(capacity, 1, NUM_SLOTS);
}

// Can be negative: AddItem and the inventory sync are bound by NUM_SLOTS and not by the capacity,
// so 7 items with a capacity of 5 give -2. An actor without a record gets 0.
int32_t cInventoryManager::GetFreeSlotCount(cGameActor* actor) const {
    const tInventoryInfo* record = GetInventoryInfo(actor);
    return record != nullptr ? GetCapacity() - record->mCount : 0;
}

bool cInventoryManager::HasFreeSlot(cGameActor* actor) const {
    // A remote actor has no free slot by this answer, however few items it carries, so
    // StoreOrDropHeldItem takes the drop path for it.
    if (actor == nullptr || actor->IsRemote()) return false;
    const tInventoryInfo* record = GetInventoryInfo(actor);
    return record != nullptr && record->mCount < GetCapacity();
}

bool cInventoryManager::IsInInventory(int32_t player, const cProp* prop) const {
    return player >= 0 && player < NUM_PLAYERS && prop != nullptr && mInventories[player].Find(prop) >= 0;
}

bool cInventoryManager::IsInAnyInventory(const cProp* prop) const {
    for (int32_t i = 0; i < NUM_PLAYERS; ++i)
        if (IsInInventory(i, prop)) return true;
    return false;
}

bool cInventoryManager::HasItemNamed(int32_t player, const char* name) const {
    if (player < 0 || player >= NUM_PLAYERS || name == nullptr) return false;
    const uint32_t hash = HashName(name);
    for (int32_t i = 0; i < NUM_SLOTS; ++i) {
        const cDynamicProp* item = mInventories[player].GetItem(i);
        // Matches the definition's hash, so any prop made from that definition counts, stowed or
        // in hand.
        if (item != nullptr && item->mItemDefHash == hash) return true;
    }
    return false;
}

// Gate for hiding, showing and cycling. The lock and the animation states come first, then what
// the actor carries or does, and last the time since the previous change.
bool cInventoryManager::CanUseInventory(cGameActor* actor) const {
    if (actor == nullptr) return false;
    const cHumanStatusInfo& status = actor->GetStatusInfo();
    const int32_t state = status.GetCurrentAnimState();
    if (state == ANIM_STATE_NO_INVENTORY) return false;
    if (mLocked) return false;
    // This state decides alone: the answer depends only on the current item's life state, and the
    // busy and interval tests below are not reached.
    if (status.IsInAnimState136()) {
        const cDynamicProp* current = GetCurrentItem(actor);
        return current != nullptr && current->mLifeState == 2;
    }
    if (status.IsInAnimStateSet22() || status.IsInAnimStateSet158() || status.IsInAnimStateSet491()) return false;
    if (status.IsInAnimStateSet21() || status.IsInAnimStateSet53() || status.IsInAnimStateSet49Ext() ||
        status.IsInAnimStateSet291() || status.IsCarryingState() || status.IsInAnimStateSet173())
        return false;
    if (status.mCarriedActor.Get() != nullptr || status.mBusy != 0) return false;
    if (status.IsInAnimState722() || status.IsInAnimStateSet305() || status.IsInAnimState870() ||
        state == ANIM_STATE_BLOCKED)
        return false;
    const cScene* scene = GetScene();
    const float now = scene != nullptr ? scene->GetElapsedSeconds() : 0.0f;
    // TellSwap stamps mLastItemChange from the same clock, so each reported swap closes the
    // inventory for CHANGE_INTERVAL seconds. Without a scene the time is taken as 0.
    return now - status.mInventory.mLastItemChange >= CHANGE_INTERVAL;
}

bool cInventoryManager::CanSwitchItems(cGameActor* actor) const {
    if (actor == nullptr) return false;
    const cHumanStatusInfo& status = actor->GetStatusInfo();
    const bool inState = status.IsInAnimStateSet37() || status.IsInAnimStateSet298() || status.IsInAnimStateSet302() ||
                         status.IsInAnimStateSet467() || status.IsInAnimStateSet652();
    // One of the five state sets is required in any case. A busy switch blocks the change, except
    // in the 49Ext set, where it is not asked.
    return inState && (status.IsInAnimStateSet49Ext() || !status.mInventory.mSwitchBusy);
}

// ---- Helpers ----

void cInventoryManager::SendAttach(cGameActor* actor, cDynamicProp* prop, int32_t state, bool flag, int32_t line) {
    cAIManager* ai = AI();
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    // Without a broadcast manager nothing is sent, and the inventory itself is not changed here
    // either: the handlers of the event do that work.
    if (broadcasts == nullptr) return;
    cPlayerAttachToObjectDataBroadcastEvent event;
    event.Set(actor, prop, state, flag);
    broadcasts->Broadcast(event, __FILE__, line);
}

void cInventoryManager::SendPushableDetach(cGameActor* actor, cDynamicProp* prop, int32_t line) {
    cAIManager* ai = AI();
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr) return;
    cAttachPropToPlayerBroadcastEvent event(20);
    event.mActor = actor;
    event.mProp = prop;
    event.mAttachType = 1;
    broadcasts->Broadcast(event, __FILE__, line);
}

void cInventoryManager::SendCycle(cGameActor* actor, cDynamicProp* prop, int32_t line) {
    cAIManager* ai = AI();
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr) return;
    cPlayerCycleItemsBroadcastEvent event;
    event.mActor = actor;
    event.mProp = prop;
    broadcasts->Broadcast(event, __FILE__, line);
}

void cInventoryManager::PostAV(int32_t id) { broadcasthandlers::PostAVEvent(GetScene(), id, {}); }

// A null from means the hands were empty, and a null to means the item was only put away. The
// counter rises with each call, so a repeat of the same pair can still be told apart from the
// previous one.
void cInventoryManager::TellSwap(cGameActor* actor, cDynamicProp* from, cDynamicProp* to) {
    if (actor == nullptr) return;
    cHumanStatusInfo::tInventoryStatus& status = actor->GetStatusInfo().mInventory;
    status.mSwapFrom = tPropHandle::Of(from);
    status.mSwapTo = tPropHandle::Of(to);
    ++status.mSwaps;
    // Starts the wait that CanUseInventory checks. Each caller thus also delays the next cycle,
    // hide or show for this actor.
    if (const cScene* scene = GetScene()) status.mLastItemChange = scene->GetElapsedSeconds();
}

void cInventoryManager::SetAim(cGameActor* actor, cDynamicProp* prop) {
    // The aiming object takes the held item's reticle (a firearm's), or forgets its weapon.
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    auto* weapons = ai != nullptr ? static_cast<cWeaponManager*>(ai->GetMember(AI_MEMBER_WEAPON_MANAGER)) : nullptr;
    if (weapons != nullptr) weapons->GetAim().SetAimProfile(actor, prop);
}

namespace {
// The tutorials a new item asks for: the weapon, the magazine and the cycling hint.
constexpr int32_t HINT_WEAPON = 23;
constexpr int32_t HINT_MAGAZINE = 6;
constexpr int32_t HINT_CYCLING = 24;
}  // namespace

void cInventoryManager::RequestHints(cGameActor*, cDynamicProp* prop, const tInventoryInfo& record) {
    // The weapon, magazine and cycling hints: the tutorial manager's filter refuses what it has shown
    // or queued already.
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    auto* tutorials = ai != nullptr ? dynamic_cast<cTutorialManager*>(ai->GetMember(AI_MEMBER_TUTORIAL_MANAGER)) : nullptr;
    const cBaseItem* item = prop != nullptr ? prop->mItemDef : nullptr;
    if (tutorials == nullptr || item == nullptr) return;
    if (item->IsA("cPlayerWeaponItem")) tutorials->RequestTutorial(HINT_WEAPON, false, 0, 0.0f);
    if (item->IsA("cKnowledgeItem")) tutorials->RequestTutorial(HINT_MAGAZINE, false, 0, 0.0f);
    // Counts the new item as well, because AddItem calls this after the insert: the hint comes
    // with the second item.
    if (record.mCount > 1) tutorials->RequestTutorial(HINT_CYCLING, false, 0, 0.0f);
}

void cInventoryManager::RecountKnowledge(cGameActor*) {
    // The knowledge bonuses are counted with the item bonuses, over the knowledge tracker.
}

// ---- Slot operations ----

void cInventoryManager::AddItem(cGameActor* actor, cDynamicProp* prop) {
    if (actor == nullptr || prop == nullptr) return;
    // Told before the record is looked up, so the prop's extension also hears of actors without an
    // inventory.
    if (cDynamicPropExtension* extension = prop->GetExtension()) extension->OnPickedUp(actor);
    tInventoryInfo* record = GetInventoryInfo(actor);
    if (actor->IsPlayerControlState2() || record == nullptr) return;
    PostAV(AV_INVENTORY_CHANGED);
    if (!actor->IsRemote()) SetAim(actor, prop);
    // A prop already recorded is only shown again. Inserting it would give it a second slot, and
    // the order and the current index stay as they are.
    if (record->Find(prop) >= 0) {
        // Stowed and taken out again.
        SetStowed(prop, false, GetScene(), true);
        record->mHidden = false;
        return;
    }
    cHumanStatusInfo& status = actor->GetStatusInfo();
    cDynamicProp* pushed = status.mAttachedPushable.Get();
    // The old current item leaves the hand before the new one goes in. It stays visible if it is
    // worn, or if the actor is busy pushing some other prop and the new item will not reach the
    // hand.
    cDynamicProp* current = record->GetCurrentItem();
    if (current != nullptr && (pushed == nullptr || pushed == prop) && !IsWorn(current))
        SetStowed(current, true, GetScene(), false);
    // Goes in at the current slot, so it becomes the current item and the old one moves up: A, B,
    // C with B current becomes A, X, B, C with X current.
    if (!record->InsertItemAtIndex(record->mCurrent, prop)) return;
    record->mHidden = false;
    // The actor is pushing something else, so the new item is stowed straight away instead of
    // appearing in the hand.
    if (pushed != nullptr && pushed != prop) SetStowed(prop, true, GetScene(), true);
    RequestHints(actor, prop, *record);
    PostAV(AV_ITEM_ADDED);
}

void cInventoryManager::AddPickedUpProp(cGameActor* actor, cDynamicProp* prop) {
    // Filtered here and not in AddItem, so the walkie-talkie never takes a slot by way of a
    // pick-up. A null actor is let through, as AddItem turns it away.
    if (prop == nullptr || IsWalkieTalkie(prop) || IsIgnoredKind(prop)) return;
    AddItem(actor, prop);
    if (actor != nullptr && !actor->IsRemote()) RecountKnowledge(actor);
    CheckSingleItemKind();
}

void cInventoryManager::ReleaseItem(cGameActor* actor, cDynamicProp* prop) {
    if (prop == nullptr || actor == nullptr || actor->IsPlayerControlState2() || IsWalkieTalkie(prop) ||
        IsIgnoredKind(prop))
        return;
    const auto* portable = ItemOf(prop) != nullptr ? ItemOf(prop)->As<cPortableItem>() : nullptr;
    // Returns before the aim is cleared, so for this interaction type the item stays recorded and
    // the reticle is kept.
    if (portable != nullptr && portable->mInventoryInteractionType == INTERACTION_IGNORED_BY_INVENTORY) return;
    if (!actor->IsRemote()) SetAim(actor, nullptr);
    RemoveItem(actor, prop);
    if (!actor->IsRemote()) RecountKnowledge(actor);
}

// Changes the record only and sends nothing. A null prop removes the current slot; otherwise the
// first slot holding the prop goes, and a prop that is not recorded changes nothing.
void cInventoryManager::RemoveProp(cGameActor* actor, cDynamicProp* prop) {
    tInventoryInfo* record = GetInventoryInfo(actor);
    if (record == nullptr) return;
    if (prop == nullptr) {
        record->RemoveItemAtIndex(record->mCurrent, false);
        // The next item slides into the current slot, so the index moves only when the last item
        // went. With three items and current 2, the count becomes 2 and current becomes 1.
        if (record->mCurrent == record->mCount && record->mCurrent > 0) --record->mCurrent;
        return;
    }
    for (int32_t i = 0; i < record->mCount; ++i) {
        if (record->GetItem(i) != prop) continue;
        const int32_t current = record->mCurrent;
        record->RemoveItemAtIndex(i, false);
        // The current slot keeps naming the held item: only a slot below it moves it down.
        if (i == current) {
            // When the held item was the last one, the selection starts over at slot 0. Otherwise
            // the item that moved down into this slot becomes the current one.
            if (record->mCount == i) record->mCurrent = 0;
        } else if (i < current) {
            // With current 2, removing slot 0 moves the held item to slot 1, and the index follows
            // it.
            --record->mCurrent;
        }
        return;
    }
}

// Takes the item out of the record and then decides what the hands do next: stay empty after a
// deliberate drop, or bring out the item that is now current.
void cInventoryManager::RemoveItem(cGameActor* actor, cDynamicProp* prop) {
    if (IsWalkieTalkie(prop) || IsIgnoredKind(prop)) return;
    tInventoryInfo* record = GetInventoryInfo(actor);
    if (record == nullptr) return;
    RemoveProp(actor, prop);
    // SwitchSlot and DropAllItems raise this flag before they let a prop go. It is used up here,
    // so it covers one removal, and no next item is drawn after it.
    if (mDropHeldItem) {
        mDropHeldItem = false;
        record->mHidden = true;
    } else if (cDynamicProp* current = record->GetCurrentItem()) {
        // A worn item is not drawn into the hand by a cycle; the player AI is told directly that
        // it has been taken.
        if (IsWorn(current)) {
            if (cAIManager* ai = AI())
                if (cAIInterface* player = ai->GetMember(AI_MEMBER_PLAYER_AI))
                    player->OnPlayerTookObject(actor, current);
        } else {
            // Only a request: ProcessCycleRequests brings the item out once the inventory may be
            // used again. It waits there, because TellSwap below has just started the change
            // interval.
            record->mCycleRequest = tInventoryInfo::CYCLE_RESELECT;
            cHumanStatusInfo::tInventoryStatus& status = actor->GetStatusInfo().mInventory;
            if (!status.mSwitchAnim[0]) status.mSwitchAnim[0] = true;
            status.mSwitchAnim[1] = true;
        }
        TellSwap(actor, prop, current);
    }
    PostAV(AV_INVENTORY_CHANGED);
}

void cInventoryManager::RemovePropEverywhere(const cProp* prop) {
    if (prop == nullptr) return;
    for (tInventoryInfo& record : mInventories) {
        // The index moves on only when nothing was removed, since a removal slides the next item
        // into the same slot. Above the count a removal merely clears the handle, so the same slot
        // is tested once more and then passed.
        for (int32_t i = 0; i < NUM_SLOTS;) {
            if (record.GetItem(i) != prop) {
                ++i;
                continue;
            }
            // A slot above the current one leaves it naming the held item.
            const bool lower = i <= record.mCurrent;
            record.RemoveItemAtIndex(i, false);
            // The current slot itself counts as lower, so losing the held item selects the one
            // before it: current 2 becomes 1, and 0 stays 0.
            if (lower) record.mCurrent = std::max(record.mCurrent - 1, 0);
        }
    }
}

void cInventoryManager::SwitchSlot(cGameActor* actor, int32_t from, int32_t to) {
    tInventoryInfo* record = GetInventoryInfo(actor);
    // -1 is what the slot searches return when there is no other item, so nothing is switched
    // then.
    if (record == nullptr || from == -1 || to == -1) return;
    cDynamicProp* old = record->GetItem(from);
    cDynamicProp* stowable = nullptr;
    if (old != nullptr) {
        // An item the inventory can take back is stowed and keeps its slot. Any other has to be
        // let go, which removes it from the record.
        if (IsPickupCandidate(old)) {
            stowable = old;
        } else {
            // An item that has to be dropped cannot also be the one selected, so asking for the
            // same slot leaves it in the hand.
            if (from == to) return;
            // Raised before the release is announced, so RemoveItem does not ask for a follow-up
            // item while SelectSlot is about to choose one.
            mDropHeldItem = true;
            if (cAIManager* ai = AI()) {
                ai->GetHandlerServices().AttachToActor(old, actor);
                ai->NotifyPropReleased(actor, old, 0);
            }
            if (to == from + 1)
                to = from;
            else if (to == record->mCount)
                to = record->mCount - 1;
        }
        // The hand is freed before SelectSlot hands out the next item.
        ReleaseHeldObject(actor, old);
    }
    const int32_t player = actor->GetPlayerIndex();
    SelectSlot(player, to, stowable != nullptr ? stowable->GetInstanceId() : -1);
}

void cInventoryManager::SelectSlot(int32_t player, int32_t index, int32_t stowedInstanceId) {
    tInventoryInfo* record = GetRecord(player);
    cGameActor* owner = record != nullptr ? record->mOwner.Get() : nullptr;
    if (owner == nullptr) return;
    cAIManager* ai = AI();
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    // The prop to stow arrives as an instance id and is looked up again. An unknown id, or no
    // environment manager, means that nothing is stowed.
    cDynamicProp* stowed = environment != nullptr && stowedInstanceId != -1
                               ? AsDynamic(environment->GetPropByInstanceId(stowedInstanceId))
                               : nullptr;
    cDynamicProp* next = record->GetItem(index);
    // An empty slot leaves the current index and the hidden flag as they were.
    if (next != nullptr) {
        record->mCurrent = index;
        record->mHidden = false;
        // The old item is hidden and the hand slots cleared before the new one is announced as
        // taken, so the new item finds free hands. A worn item is left where it sits.
        if (stowed != nullptr && !IsWorn(stowed)) {
            SetStowed(stowed, true, GetScene(), false);
            owner->GetStatusInfo().ClearHandSlots();
        }
        if (IsWorn(next)) SetStowed(next, true, GetScene(), false);
        if (ai != nullptr) ai->OnPlayerTookObject(owner, next);
    }
    TellSwap(owner, stowed, next);
}

// The event names a prop and not a slot, so the slot is looked up here. A recorded prop is
// switched to, even if it is already the current one, which is how a hidden item comes out again.
void cInventoryManager::OnCycleItems(cGameActor* actor, cDynamicProp* prop) {
    tInventoryInfo* record = GetInventoryInfo(actor);
    if (record == nullptr || prop == nullptr) return;
    for (int32_t i = 0; i < record->mCount; ++i) {
        if (record->GetItem(i) == prop) {
            SwitchSlot(actor, record->mCurrent, i);
            return;
        }
    }
    // A prop in another player's record is refused, as taking it would leave it in two
    // inventories. A prop in no record at all is simply picked up.
    if (IsInAnyInventory(prop)) {
        DesyncAssert(false, "This prop is already in someone else's inventory!", __FILE__, __LINE__);
        return;
    }
    if (cAIManager* ai = AI()) ai->OnPlayerTookObject(actor, prop);
}

void cInventoryManager::ApplyInventorySync(int32_t player, cDynamicProp* const* props, int32_t n) {
    tInventoryInfo* record = GetRecord(player);
    // An impossible count is refused before anything is written, so the record keeps its old
    // content.
    if (record == nullptr || props == nullptr || n < 0 || n > NUM_SLOTS) {
        dbLog("cInventoryManager: inventory sync of %d items refused\n", n);
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        // A missing prop raises the assert, but its slot is still written, so the items after it
        // keep the positions they were sent with.
        if (props[i] == nullptr)
            DesyncAssert(false, "Prop we're being asked to carry in inventory doesn't exist", __FILE__, __LINE__);
        record->mSlots[i].mItem = tPropHandle::Of(props[i]);
    }
    // Clears what the old inventory held above the sent items; otherwise Find would still report
    // those props.
    for (int32_t i = n; i < NUM_SLOTS; ++i) record->mSlots[i].mItem.Clear();
    // The count follows the sender, so later inserts and removals stay inside the sent items.
    record->mCount = n;
    // With three items a current index of 5 becomes 2. The inner max covers an empty inventory,
    // where n - 1 is -1 and the index must be 0.
    record->mCurrent = std::clamp(record->mCurrent, 0, std::max(n - 1, 0));
}

void cInventoryManager::StowCurrentItem(cGameActor* actor) {
    tInventoryInfo* record = GetInventoryInfo(actor);
    cDynamicProp* current = record != nullptr ? record->GetCurrentItem() : nullptr;
    if (current == nullptr) return;
    SetStowed(current, true, GetScene(), false);
    record->mHidden = true;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    // The item may be current without being in the hand. Then it is only marked as hidden; the
    // release, the swap report and the aim reset belong to an item really held.
    if (status.GetHeldObject() == current) {
        ReleaseHeldObject(actor, current);
        TellSwap(actor, current, nullptr);
        if (!actor->IsRemote()) SetAim(actor, nullptr);
    }
}

void cInventoryManager::RefreshHeldItem(cGameActor* actor) {
    if (actor == nullptr) return;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    // An NPC's held object comes from its status and not from a record: it is made visible and
    // then released.
    if (actor->IsNPC()) {
        if (cDynamicProp* held = status.GetHeldObject()) {
            SetStowed(held, false, GetScene(), true);
            ReleaseHeldObject(actor, held);
        }
        return;
    }
    tInventoryInfo* record = GetInventoryInfo(actor);
    cDynamicProp* current = record != nullptr ? record->GetCurrentItem() : nullptr;
    // An item that is not stowed needs no refresh, so calling this repeatedly does not attach it
    // again.
    if (current == nullptr || !IsStowed(current)) return;
    SetStowed(current, false, GetScene(), false);
    if (!actor->IsRemote()) SetAim(actor, current);
    record->mHidden = false;
    // Comes last, when the prop is visible again and the record no longer counts it as hidden.
    SetHeldObjectByBone(actor, current);
}

void cInventoryManager::DropCurrentItem(cGameActor* actor) {
    if (actor == nullptr) return;
    // Starts from what the hand holds and not from the record, so this also works for an actor
    // without an inventory.
    cDynamicProp* held = actor->GetStatusInfo().GetHeldObject();
    if (held == nullptr) return;
    cAIManager* ai = AI();
    cHandlerServices* services = ai != nullptr ? &ai->GetHandlerServices() : nullptr;
    // A prop this actor is pushing gets the pushable detach event in place of the drop event. One
    // that someone else is using falls through to the other cases.
    if (services != nullptr && held->GetExtension() != nullptr && held->GetExtension()->AsPushable() != nullptr &&
        services->GetPushableUser(held) == actor) {
        SendPushableDetach(actor, held, __LINE__);
    } else if (IsWalkieTalkie(held)) {
        if (actor->IsPlayer() && ai != nullptr) ai->OnCinematicStartingAlt(true, actor);
        // The walkie-talkie is not detached here: for a player the AI manager is called instead,
        // and an NPC keeps it.
        return;
    } else if (!IsPickupCandidate(held)) {
        SendAttach(actor, held, ATTACH_DROP, true, __LINE__);
    }
    if (cAttachmentManager* attachments = ai != nullptr ? ai->GetAttachmentManager() : nullptr)
        attachments->DetachHeldObject(actor);
}

void cInventoryManager::DropAllItems(cGameActor* actor) {
    tInventoryInfo* record = GetInventoryInfo(actor);
    if (record == nullptr) return;
    // NUM_SLOTS turns bound the loop, so it ends even if a prop is not taken out of slot 0.
    for (int32_t i = 0; i < NUM_SLOTS; ++i) {
        cDynamicProp* item = record->GetItem(0);
        if (item == nullptr) continue;
        // Set again for each item, because RemoveItem uses the flag up with every removal. Without
        // it the next item would be requested into the hand between two drops.
        mDropHeldItem = true;
        // The event's handler lets the prop go and takes it out of this record, so slot 0 holds
        // the next item each time; the environment then releases the dropped prop.
        SendAttach(actor, item, ATTACH_DROP, true, __LINE__);
        if (cEnvironmentManager* environment = item->GetEnvironment())
            environment->OnPropHit(actor, item, 0.0f, 0, 0);
    }
    CheckSingleItemKind();
}

void cInventoryManager::DropAllItemsOfPlayer(int32_t player) {
    if (player < 0 || player >= NUM_PLAYERS) return;
    cScene* scene = GetScene();
    cGameActor* actor = scene != nullptr ? scene->GetPlayerOrNPC(player, 0) : nullptr;
    if (actor == nullptr) return;
    cAIManager* ai = AI();
    for (int32_t i = 0; i < NUM_SLOTS; ++i) {
        // Reads the record by player index, without the owner test of GetInventoryInfo. As in
        // DropAllItems, slot 0 is asked each time because the items above it move down.
        cDynamicProp* item = mInventories[player].GetItem(0);
        if (item == nullptr) continue;
        // The item is already recorded, so AddItem shows it again instead of inserting it. Stowed
        // items thereby become visible before they are dropped.
        AddPickedUpProp(actor, item);
        if (ai != nullptr && item->GetExtension() != nullptr && item->GetExtension()->AsPushable() != nullptr &&
            ai->GetHandlerServices().GetPushableUser(item) == actor)
            SendPushableDetach(actor, item, __LINE__);
        else
            SendAttach(actor, item, ATTACH_DROP, true, __LINE__);
    }
}

void cInventoryManager::StoreOrDropHeldItem(cGameActor* actor) {
    if (actor == nullptr) return;
    cDynamicProp* held = actor->GetStatusInfo().GetHeldObject();
    if (held == nullptr) return;
    // Stowing needs both a free slot and a prop the inventory accepts; with either missing the
    // prop is dropped.
    if (HasFreeSlot(actor) && IsPickupCandidate(held)) {
        SendAttach(actor, held, ATTACH_STOW, true, __LINE__);
        return;
    }
    SendAttach(actor, held, ATTACH_DROP, false, __LINE__);
    // Only the drop reports a swap to empty hands here; the stow path returns after its event.
    TellSwap(actor, held, nullptr);
}

// ---- Per-frame steps ----

void cInventoryManager::ProcessCycleRequests() {
    cAIManager* ai = AI();
    for (tInventoryInfo& record : mInventories) {
        cGameActor* owner = record.mOwner.Get();
        if (owner == nullptr || owner->IsRemote() || record.mCycleRequest == tInventoryInfo::CYCLE_NONE) continue;
        const int32_t request = record.mCycleRequest;
        // Here dropped refers to the request and not to an item: it will not be carried out in
        // this frame.
        bool dropped = !CanUseInventory(owner) || record.mCount == 0;
        cHumanStatusInfo& status = owner->GetStatusInfo();
        int32_t from = -1;
        int32_t to = -1;
        if (!dropped) {
            // RemoveItem raises both flags together, and they are lowered together once the
            // inventory can be used again.
            if (status.mInventory.mSwitchAnim[0] && status.mInventory.mSwitchAnim[1])
                status.mInventory.mSwitchAnim[0] = status.mInventory.mSwitchAnim[1] = false;
            if (request == tInventoryInfo::CYCLE_LEFT || request == tInventoryInfo::CYCLE_RIGHT) {
                if (!CanSwitchItems(owner)) {
                    dropped = true;
                } else if (status.GetCurrentAnimState() == ANIM_STATE_CYCLE_WAIT_A ||
                           status.GetCurrentAnimState() == ANIM_STATE_CYCLE_WAIT_B) {
                    // Leaves the request in the record untouched, so it is tried again in the next
                    // update when the animation may have moved on.
                    continue;
                } else {
                    record.CycleTarget(request, &from, &to);
                }
            } else {
                record.CycleTarget(request, &from, &to);
                // Cleared only on reaching this point, where the inventory is usable, so a
                // reselect is carried out once.
                record.mCycleRequest = tInventoryInfo::CYCLE_NONE;
            }
        }
        if (!dropped) {
            status.mInventory.mCycleTimer = 0.0f;
            if (to != -1) {
                // Only the event is sent here; OnCycleItems does the switching when it is called
                // with this owner and prop. The last argument tells taking an item out of empty
                // hands from exchanging two items.
                SendCycle(owner, record.GetItem(to), from == -1 ? 1230 : 1222);
                if (status.mOnPhone && ai != nullptr) ai->OnCinematicStartingAlt(true, owner);
            }
        }
        PostAV(AV_INVENTORY_CHANGED);
        // A left or right press that cannot be honoured is forgotten, but a reselect stays. It
        // must outlive the change interval started by the removal that asked for it, or the hands
        // would stay empty.
        if (record.mCycleRequest != tInventoryInfo::CYCLE_RESELECT) record.mCycleRequest = tInventoryInfo::CYCLE_NONE;
    }
}

void cInventoryManager::ReadCycleButtons() {
    cScene* scene = GetScene();
    cPlayerInterface* buttons = scene != nullptr ? scene->GetPlayerInterface() : nullptr;
    if (buttons == nullptr) return;
    for (tInventoryInfo& record : mInventories) {
        cGameActor* owner = record.mOwner.Get();
        // Presses made while the inventory is closed are not stored, so they do not take effect
        // late.
        if (owner == nullptr || !CanUseInventory(owner)) continue;
        if (owner->GetStatusInfo().mAttachedPushable.Get() != nullptr) continue;
        const bool left = buttons->IsActionPressed(owner, ACTION_CYCLE_LEFT, false);
        const bool right = buttons->IsActionPressed(owner, ACTION_CYCLE_RIGHT, false);
        // Both buttons together cancel out and leave any waiting request alone. A single press
        // replaces what was waiting, a reselect included.
        if (left && !right) record.mCycleRequest = tInventoryInfo::CYCLE_LEFT;
        if (right && !left) record.mCycleRequest = tInventoryInfo::CYCLE_RIGHT;
    }
}

void cInventoryManager::KeepItemsWithOwner() {
    for (tInventoryInfo& record : mInventories) {
        cGameActor* owner = record.mOwner.Get();
        if (owner == nullptr || owner->IsInactive()) continue;
        const COORD3 position = owner->GetPosition();
        const bool inVehicle = owner->GetStatusInfo().GetVehicle() != nullptr;
        for (int32_t i = 0; i < NUM_SLOTS; ++i) {
            cDynamicProp* item = record.GetItem(i);
            // The current item is left out while the owner is on foot. In a vehicle it is moved
            // along with the rest, so nothing stays behind where the owner got in.
            if (item == nullptr || (i == record.mCurrent && !inVehicle)) continue;
            item->SetPosition(position);
        }
        UpdateComboMarks(record);
    }
}

// The inventory manager: what the four players carry besides the prop in their hands. Each player
// index has one record of twelve slots; the current slot's prop is the held one, the others are
// stowed (hidden, without physics) and follow their owner every frame.
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/placeholdermanager.h"

class cProp;
class cDynamicProp;
class cGameActor;
class cScene;
class cAIManager;

// One player's inventory. Items are packed in slots 0 to count-1; a stale handle reads as an empty
// slot.
struct tInventoryInfo {
    static constexpr int32_t NUM_SLOTS = 12;
    // The cycle request: left, right, select the current slot again, nothing pending.
    static constexpr int32_t CYCLE_LEFT = 0;
    static constexpr int32_t CYCLE_RIGHT = 1;
    static constexpr int32_t CYCLE_RESELECT = 2;
    static constexpr int32_t CYCLE_NONE = 3;
    // Combo marks: none, an ingredient of a recipe the player may use, a combo with the current item.
    static constexpr int32_t MARK_NONE = 0;
    static constexpr int32_t MARK_INGREDIENT = 1;
    static constexpr int32_t MARK_COMBINABLE = 2;

    struct tSlot {
        tPropHandle mItem;
        int32_t mComboMark = MARK_NONE;
        // The weapon manager's stored value of the item (a gun's ammunition multiplier).
        float mValue = 0.0f;
    };

    tActorHandle mOwner;
    tSlot mSlots[NUM_SLOTS];
    int32_t mCount = 0;
    int32_t mCurrent = 0;
    int32_t mComboState = 0;
    bool mHidden = false;
    // Set when the player takes the item of a take-out combo station.
    bool mTakeOut = false;
    int32_t mCycleRequest = CYCLE_NONE;
    // The interaction prompt's marker mode as the HUD last told it: 2 while the target combines with
    // the item in hand.
    int32_t mPromptMarkerMode = 0;

    void Clear() { *this = tInventoryInfo{}; }
    cDynamicProp* GetItem(int32_t index) const;
    cDynamicProp* GetCurrentItem() const { return GetItem(mCurrent); }
    // The first slot of the twelve that holds the prop, -1 for none.
    int32_t Find(const cProp* prop) const;
    // The player index of the owner when it is a player, else -1 (the logs print it).
    int32_t OwnerPlayerIndex() const;

    // The prop takes the slot and the items from there up move one slot up. Refused (logged, nothing
    // changes) for a full record or an index above the count: the prop stays in the world.
    bool InsertItemAtIndex(int32_t index, cDynamicProp* prop);
    // Below the count the items above move down and the last used slot empties; at or above it only
    // that slot's item is cleared.
    void RemoveItemAtIndex(int32_t index, bool updateCurrent);
    // The next (previous) occupied slot from start, wrapping; -1 when empty or only start is occupied.
    int32_t NextOccupiedSlot(int32_t start) const;
    int32_t PrevOccupiedSlot(int32_t start) const;
    // The items move down over empty slots, keeping their order.
    void Compact();
    // The slots a cycle request switches from (-1: the hands are empty) and to (-1: nowhere).
    void CycleTarget(int32_t request, int32_t* from, int32_t* to) const;

private:
    void LogSlots() const;
};

class cInventoryManager : public cPlaceholderManager {
public:
    static constexpr int32_t NUM_PLAYERS = 4;
    static constexpr int32_t NUM_SLOTS = tInventoryInfo::NUM_SLOTS;
    static constexpr int32_t START_CAPACITY = 4;
    // Inventory changes lie at least this far apart (scene seconds).
    static constexpr float CHANGE_INTERVAL = 0.5f;
    // AV events: the inventory changed; an item was added.
    static constexpr int32_t AV_INVENTORY_CHANGED = 29;
    static constexpr int32_t AV_ITEM_ADDED = 30;
    static constexpr int32_t AV_PROLOGUE_ITEM = 125;
    // Tutorials: the magazine hint, the weapon hint, cycling.
    static constexpr int32_t TUTORIAL_MAGAZINE = 6;
    static constexpr int32_t TUTORIAL_WEAPON = 23;
    static constexpr int32_t TUTORIAL_CYCLING = 24;
    using tSlot = tInventoryInfo::tSlot;

    explicit cInventoryManager(cScene* scene);

    void Init() override;
    void Update(float dt) override;

    // ---- Notifications ----
    void OnPlayerTookObject(cGameActor* actor, cProp* prop) override;  // 13: the actor takes an object
    void OnNotify15(tAIWord actor, tAIWord pushable) override;         // 15: a pushable is attached
    void OnNotify17(tAIWord actor, tAIWord object) override;           // 17: attachment of kind 5
    void OnNotify18(tAIWord actor, tAIWord object) override;           // 18: attachment of kind 6
    void OnNotify23(cGameActor* actor, cProp* prop) override;          // 23: about to pick up / release
    void OnNotify24(tAIWord actor, tAIWord vehicle) override;          // 24: detach of a vehicle
    void OnNotify25(tAIWord actor, tAIWord pushable) override;         // 25: detach of a pushable
    void OnNotify29(tAIWord actor, tAIWord object) override;           // 29: detach of kind 6
    void OnNotify46(cProp* prop) override;                             // 46: a prop goes away
    void OnNotify47(cProp* prop) override;                             // 47: an object goes away
    void OnLevelTransitionFinishing() override;                        // 140: the players are reset
    void OnLevelRestart() override;                                    // 142: the level restarts
    void OnNotify143() override;                // 143: the players are restored
    void OnNotify214(int32_t player) override;  // 214: a player leaves
    // The actor's drop and refresh checks (the actor's control state decides).
    void OnActorDropCheck(cGameActor* actor);
    void OnActorRefreshCheck(cGameActor* actor);
    void StowRequest(cGameActor* actor, bool stow);
    void HideCurrentItem(cGameActor* actor);
    void ShowCurrentItem(cGameActor* actor);

    // ---- Queries ----
    // Null for an actor without a player index 0..3 or that is not the record's owner.
    tInventoryInfo* GetInventoryInfo(cGameActor* actor);
    const tInventoryInfo* GetInventoryInfo(cGameActor* actor) const;
    // The record of a player index whatever its owner; null outside 0..3.
    tInventoryInfo* GetRecord(int32_t player) {
        return player >= 0 && player < NUM_PLAYERS ? &mInventories[player] : nullptr;
    }
    cDynamicProp* GetCurrentItem(cGameActor* actor) const;
    // The HUD's prompt state for the player's record.
    void SetPromptState(cGameActor* actor, int32_t markerMode) {
        if (tInventoryInfo* record = GetInventoryInfo(actor)) record->mPromptMarkerMode = markerMode;
    }
    cDynamicProp* GetInventoryItem(cGameActor* actor, int32_t index) const;
    int32_t GetInventoryItems(cGameActor* actor, cDynamicProp* out[NUM_SLOTS]) const;
    int32_t GetInventoryRecordValue(cGameActor* actor) const;
    // 4 plus the profile's level-up rewards up to 12, or the settings' slot count; always 1..12.
    int32_t GetCapacity() const;
    int32_t GetFreeSlotCount(cGameActor* actor) const;
    bool HasFreeSlot(cGameActor* actor) const;
    bool IsInInventory(int32_t player, const cProp* prop) const;
    // Whether any record holds the prop.
    bool IsInAnyInventory(const cProp* prop) const;
    bool HasItemNamed(int32_t player, const char* name) const;
    bool CanUseInventory(cGameActor* actor) const;
    bool CanSwitchItems(cGameActor* actor) const;

    // The slot of a player index; null outside the table.
    tSlot* GetSlot(int32_t player, int32_t slot) {
        return player >= 0 && player < NUM_PLAYERS && slot >= 0 && slot < NUM_SLOTS ? &mInventories[player].mSlots[slot]
                                                                                    : nullptr;
    }

    // ---- Slot operations ----
    void AddItem(cGameActor* actor, cDynamicProp* prop);
    void AddPickedUpProp(cGameActor* actor, cDynamicProp* prop);
    void ReleaseItem(cGameActor* actor, cDynamicProp* prop);
    void RemoveItem(cGameActor* actor, cDynamicProp* prop);
    void RemoveProp(cGameActor* actor, cDynamicProp* prop);
    void RemovePropEverywhere(const cProp* prop);
    void SwitchSlot(cGameActor* actor, int32_t from, int32_t to);
    void SelectSlot(int32_t player, int32_t index, int32_t stowedInstanceId);
    // The handler of "PlayerCycleItems" once its routing test passed.
    void OnCycleItems(cGameActor* actor, cDynamicProp* prop);
    // The handler of "InventorySync": slots 0 to n-1 from the peer, the count n, current clamped.
    void ApplyInventorySync(int32_t player, cDynamicProp* const* props, int32_t n);
    void StowCurrentItem(cGameActor* actor);
    void RefreshHeldItem(cGameActor* actor);
    void DropCurrentItem(cGameActor* actor);
    void DropAllItems(cGameActor* actor);
    void DropAllItemsOfPlayer(int32_t player);
    void StoreOrDropHeldItem(cGameActor* actor);
    // The per-frame steps of Update, in its order.
    void ProcessCycleRequests();
    void ReadCycleButtons();
    void KeepItemsWithOwner();
    // The combo marks of a record; the marks' rules come with the combo recipes.
    void UpdateComboMarks(tInventoryInfo& record);
    // The knowledge bonuses of the carried magazines and the single-kind check.
    void RecountKnowledge(cGameActor* actor);
    void CheckSingleItemKind();

    // ---- Save games and the co-op snapshot (inventorysave.cpp) ----
    // Players 0 and 1 are saved; values are applied only with this load flag.
    static constexpr int32_t NUM_SAVED_PLAYERS = 2;
    static constexpr uint32_t LOAD_APPLY_FLAG = 0x40000;
    // Each slot's record: byte 0 set for a prop, byte 1 bit 0 the creation flag 4096, the definition
    // name terminated within bytes 4..67, the durability at 68, the uses at 76, the prop's persistent
    // state at 80..99, the reaction word at 100; the rest zero.
    static constexpr uint32_t SLOT_RECORD_SIZE = 116;
    static constexpr uint32_t RECORD_NAME_OFFSET = 4;
    static constexpr uint32_t RECORD_NAME_SIZE = 64;
    static constexpr uint32_t RECORD_DURABILITY_OFFSET = 68;
    static constexpr uint32_t RECORD_USES_OFFSET = 76;
    static constexpr uint32_t RECORD_STATE_OFFSET = 80;
    static constexpr uint32_t RECORD_STATE_SIZE = 20;
    static constexpr uint32_t RECORD_REACTION_OFFSET = 100;
    static constexpr uint8_t RECORD_ASKS_FLAG_4096 = 0x1;
    // The created prop starts this far above its owner.
    static constexpr float CREATE_HEIGHT = 0.6096074f;
    // The count, then twelve slot records, current - 1 down to 0, then 11 down to current. Reading
    // creates each saved prop for its owner; true only when every step succeeded and as many props
    // were made as the count names. A count outside 0..12, an unterminated name or a value that is
    // not finite fails the read.
    bool Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) override;
    // The snapshot a joining peer reads: per player with an actor the item count, an attach record
    // per item, the current item's cycle record, the vehicle flag and its record. Reading re-sends
    // each record locally; counts outside 0..12 and vehicle flags other than 0 and 1 fail with
    // nothing applied.
    bool SyncNetworkState(cSerializeStream& stream, uint32_t& cursor);
    // Props of the owner's unique definitions lying elsewhere in the world, held by nobody, go.
    void RemoveDuplicateUniqueItems(cGameActor* owner);
    // Set on a reading save: the game runs without a world, so nothing is cleaned up after it.
    bool mWithoutWorld = false;

    // The drop flag: set when a player lets go of what it holds (a hit, a switch away from an item that
    // cannot be stowed, dropping everything); the next removal takes it and leaves the hands empty.
    bool mDropHeldItem = false;
    bool mHandsWereEmpty[NUM_PLAYERS] = {};
    // While set, no cycling and no putting away.
    bool mLocked = false;
    // Set when the network snapshot was written; the next restore clears it and does nothing else.
    bool mSkipRestore = false;

private:
    cAIManager* AI() const;
    // The event for this inventory's own sends, or the scene's broadcast.
    void SendAttach(cGameActor* actor, cDynamicProp* prop, int32_t state, bool flag, int32_t line);
    void SendPushableDetach(cGameActor* actor, cDynamicProp* prop, int32_t line);
    void SendCycle(cGameActor* actor, cDynamicProp* prop, int32_t line);
    void PostAV(int32_t id);
    void TellSwap(cGameActor* actor, cDynamicProp* from, cDynamicProp* to);
    void SetAim(cGameActor* actor, cDynamicProp* prop);
    void RequestHints(cGameActor* actor, cDynamicProp* prop, const tInventoryInfo& record);

    tInventoryInfo mInventories[NUM_PLAYERS];
};

// The inventory manager of the actor's scene; null without an actor or a scene's AI manager. The
// process-wide services, which are handed only the actor, reach the inventory through this.
cInventoryManager* ActorInventory(const cGameActor* actor);

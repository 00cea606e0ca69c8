// Dispensers: props that hand the player something when used. A clothing dispenser dresses the
// player (and undresses on the next use), an item dispenser gives minigame items, and a vending
// machine sells one item at a time from a stock that travels with the prop's saved state.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/environmentmanager/singleslotobject.h"

class cBaseItem;
class cClothingDispenserItem;
class cClothingManager;
class cCreatePropAndAttachToPlayerBroadcastEvent;
class cItemDispenserItem;
class cPlayerPutOnClothingBroadcastEvent;
class cVendingMachineItem;

// What the dispensers ask of the player, the clothing manager, the minigames, the inventory, the front
// end and the network, which are not the environment manager's own; neutral answers where those do
// not exist yet, and tests install their own.
class cDispenserServices {
public:
    virtual ~cDispenserServices() = default;
    // ---- Scene and player ----
    virtual float GetElapsedSeconds(const cDynamicProp& prop);
    virtual bool IsRemote(const cGameActor*) { return false; }
    // The player data tracker's money and progress flags (0..23): by default the game data's tracker.
    virtual int32_t GetPlayerMoney(const cGameActor* actor);
    virtual bool IsProgressFlagSet(const cGameActor* actor, int32_t flag);
    virtual void SetProgressFlag(const cGameActor* actor, int32_t flag);
    // The cost after the player's discounts.
    virtual int32_t GetDiscountedCost(const cGameActor*, int32_t cost) { return cost; }
    // The money manager's award (negative: a charge).
    virtual void AwardPlayerMoney(cDynamicProp& prop, cGameActor* actor, int32_t amount);
    virtual void PlayFrontEndSound(const char*, const char*) {}  // neutral until game audio
    // ---- Clothing ----
    virtual cClothingManager* GetClothingManager(const cDynamicProp& prop);
    virtual int32_t GetPlayerSlotOfActor(const cGameActor*) { return 0; }
    // The item manager's clothing dispenser definitions, in order.
    virtual int32_t GetClothingDispenserCount() { return 0; }
    virtual cClothingDispenserItem* GetClothingDispenser(int32_t) { return nullptr; }
    virtual void BroadcastPutOnClothing(cDynamicProp& prop, cPlayerPutOnClothingBroadcastEvent& event);
    // The actor's animation request: the outfit pose (state 451) with what it holds, where it stands.
    virtual void RequestOutfitPose(cGameActor*) {}
    // ---- Minigames and inventory ----
    // Whether a minigame runs (its type is not 11) and its object exists.
    virtual bool IsMiniGameRunning(const cDynamicProp& prop);
    // The minigame hears of the use at the position and answers the actor's item index (0..3).
    virtual int32_t OnDispenserUsed(cGameActor*, const COORD3&) { return 0; }
    // No minigame rule names a sub type for the items a dispenser gives, so each is made with
    // sub type 0.
    virtual void DropAllItems(cGameActor*) {}
    virtual bool HasFreeSlot(cGameActor*) { return false; }
    // Whether the actor holds nothing, or something that is a pickup candidate.
    virtual bool CanTakeIntoHands(cGameActor*) { return true; }
    virtual cBaseItem* FindItemDefinition(uint32_t nameHash);
    virtual int32_t NewLocalInstanceId() { return -1; }
    virtual void SendCreatePropAndAttach(cDynamicProp& prop, cCreatePropAndAttachToPlayerBroadcastEvent& event);
};
void SetDispenserServices(cDispenserServices* services);
cDispenserServices& GetDispenserServices();

// The part name prefixes of the seven clothing parts.
const char* GetClothingPartPrefix(int32_t part);

// cClothingDispenser: the game object of a clothing dispenser prop.
class cClothingDispenser : public cSingleSlotObject {
    GM_GAMEOBJECT_CLASS(cClothingDispenser, cDynamicPropExtension, GAMEOBJECT_CLOTHING_DISPENSER)

public:
    // The outfits whose own boots stay under their legs.
    static constexpr int32_t KNIGHT_OUTFIT_A = 73;
    static constexpr int32_t KNIGHT_OUTFIT_B = 82;
    // The outfit whose legs cover the feet only for two leg names.
    static constexpr int32_t LIMITED_UNDER_OUTFIT = 10;

    explicit cClothingDispenser(cDynamicProp* owner);
    void Reset() override;
    void Update(float seconds) override;
    const char* GetTypeName() const override { return "ClothingDispenser"; }
    const cBaseItem* SetItemDefinition(const cBaseItem* definition) override;

    void Use(cGameActor* actor);
    int32_t GetPrice(const cGameActor* actor) const;
    void Dispense(cGameActor* actor, cClothingDispenserItem* part, bool fromMenu);
    void FitFeetToLegs(cGameActor* actor, const cClothingDispenserItem& definition);
    bool FitFeetUnderLegs(cGameActor* actor, const cClothingDispenserItem& definition, const char* legName);

    bool IsHiddenDone() const { return mHiddenDone; }

private:
    // Puts a part name (with its prefix) on the actor through the clothing event.
    void PutOn(cGameActor* actor, int32_t part, const char* name);
    // The outfit part name, "" outside the table.
    const char* OutfitPart(const cClothingDispenserItem& definition, int32_t part) const;
    const char* CurrentPart(const cGameActor* actor, int32_t part) const;
    void TakeOff(cGameActor* actor, cClothingDispenserItem& part);
    void PutOnParts(cGameActor* actor, cClothingDispenserItem& part);

    cScene* mScene = nullptr;
    cClothingDispenserItem* mDispenserPart = nullptr;
    bool mHiddenDone = false;
};

// cItemDispenser: the game object of a minigame item dispenser prop.
class cItemDispenser : public cSingleSlotObject {
    GM_GAMEOBJECT_CLASS(cItemDispenser, cDynamicPropExtension, GAMEOBJECT_ITEM_DISPENSER)

public:
    static constexpr uint32_t CREATION_FLAGS = 0x20000;

    explicit cItemDispenser(cDynamicProp* owner) : cSingleSlotObject(owner, TYPE_ID) {}
    const char* GetTypeName() const override { return "ItemDispenser"; }
    void Render(void* passes, int32_t passMask, float seconds) override;
    void PrepareRender(float seconds, void* passData) override;

    // How many items were created for the actor.
    int32_t Dispense(cGameActor* actor);

    bool IsAvailable() const { return mAvailable; }
    float GetLastUseTime() const { return mLastUseTime; }

private:
    const cItemDispenserItem* GetItemDefinition() const;

    bool mAvailable = true;
    float mLastUseTime = 0.0f;
};

// cVendingMachine: the game object of a vending machine prop.
class cVendingMachine : public cDynamicPropExtension {
    GM_GAMEOBJECT_CLASS(cVendingMachine, cDynamicPropExtension, GAMEOBJECT_VENDING_MACHINE)

public:
    static constexpr float DISPENSE_DELAY = 0.5f;
    static constexpr uint32_t REACTION_ID_MASK = 0x3FF;
    static constexpr uint32_t INITIAL_REACTION_ID = 1;

    explicit cVendingMachine(cDynamicProp* owner);
    void Init() {}
    void Reset() override;
    void Update(float seconds) override;
    const char* GetTypeName() const override { return "VendingMachine"; }
    // The machine holds nothing.
    int32_t GetNumAttachSlots() const override { return 0; }
    tParentLink* GetAttachSlots() override { return nullptr; }
    void Expire() override;
    bool SerializeChildren(cSerializeStream& stream, uint32_t& cursor, int32_t argument) override;

    void Use(cGameActor* actor);
    // Every machine's part of a sale; false (and the buyer refunded) when the stock was gone.
    bool OnMachineActivate(cGameActor* actor);
    void Dispense();

    const cVendingMachineItem* GetItemDefinition() const;
    // The stock left; a machine not yet updated has its definition's full stock.
    int32_t GetStock() const;
    float GetDispenseTime() const { return mDispenseTime; }

private:
    void ReadStock();

    bool mStockRead = false;
    float mDispenseTime = 0.0f;
    int32_t mStock = 0;
};

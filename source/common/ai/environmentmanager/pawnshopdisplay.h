// cPawnShopDisplay: the game object of a pawn shop display case. It sells its item at the economy value
// less the buyer's bargaining discount, replicates the sale as an event, may show a short camera shot,
// and two seconds later drops the item at the dispense tube on the buyer's machine. A display with
// nothing to sell hides itself.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/economy/economyvalues.h"

class cPawnShopDisplayItem;
struct tPropSpawnRequest;

// What the display asks of the player, the themes, the network, the cinematics, the missions, the
// telemetry and the audio. The game answers the buyer's pad and position, the local player, the AV
// event, the session and the telemetry (gameservices/pawnshopdisplayservices); the player data
// tracker (missions) answers the money, health and progress flags, the player's attributes and
// themes the discount, the cinematics the camera, the missions their event and game audio the
// sounds. Tests install their own.
class cPawnShopDisplayServices {
public:
    virtual ~cPawnShopDisplayServices() = default;
    virtual float GetElapsedSeconds(const cDynamicProp& display);
    // The player data tracker's money and health.
    virtual int32_t GetPlayerMoney() { return 0; }
    virtual float GetPlayerHealth() { return 0.0f; }
    // The actor's controller slot, -1 without an input device (or without an actor).
    virtual int32_t GetControllerSlot(const cGameActor*) { return -1; }
    // The buyer's bargaining discount as a fraction: scaled attributes 23 and 3 and the themes' bonus.
    virtual float GetDiscount(const cGameActor*) { return 0.0f; }
    virtual bool GetProgressFlag(int32_t) { return false; }
    // The scene's local player index and its actor.
    virtual int32_t GetLocalPlayerIndex(const cDynamicProp& display);
    virtual cGameActor* GetLocalPlayerActor() { return nullptr; }
    virtual COORD3 GetActorPosition(const cGameActor*) { return COORD3(0.0f, 0.0f, 0.0f); }
    // The money manager's award (negative: a charge); it does nothing for a remote actor.
    virtual void AwardPlayerMoney(cDynamicProp& display, cGameActor* actor, int32_t amount);
    virtual int32_t PeekNextInstanceId(cDynamicProp& display, int32_t localPlayer);
    // "PawnShopDisplayActivate" (type 95) with the buyer, the display, its local player and the id.
    virtual void SendPurchase(cGameActor* buyer, cDynamicProp& display, int32_t localPlayer, int32_t instanceId);
    virtual void PostAVEvent(cGameActor*, int32_t) {}
    virtual void PlayFrontEndSound(const char*) {}              // neutral until game audio
    virtual void PostAudioEvent(const char*, const COORD3&) {}  // neutral until game audio
    // Whether the active online user's session has a connected peer-to-peer mesh.
    virtual bool IsPeerMeshConnected() { return false; }
    virtual void StartCinematic(const char*, const MATRIX44&, int32_t) {}
    virtual void SendEventToMissions(const char*) {}
    virtual void ReportTelemetry(const char*, const COORD3&, const char*) {}
    virtual int32_t RequestSpawnProp(cDynamicProp& display, const tPropSpawnRequest& request);
};
void SetPawnShopDisplayServices(cPawnShopDisplayServices* services);
cPawnShopDisplayServices& GetPawnShopDisplayServices();

class cPawnShopDisplay : public cDynamicPropExtension {
    GM_GAMEOBJECT_CLASS(cPawnShopDisplay, cDynamicPropExtension, GAMEOBJECT_PAWN_SHOP_DISPLAY)

public:
    static constexpr int16_t CHECK_PERIOD = 150;
    static constexpr float DISPENSE_DELAY = 2.0f;
    static constexpr int32_t NO_BUYER = 4;
    static constexpr int32_t ELKHORN_PROGRESS_FLAG = 23;
    static constexpr int32_t DENY_AV_EVENT = 11;
    static constexpr uint32_t FLAG_BUSY = 0x4000000;      // the owner's mFlag
    static constexpr uint32_t FLAG_DISPLAY = 0x10000000;  // the owner's mFlag
    static constexpr uint32_t FLAG2_HIDDEN = 0x100000;    // the owner's mFlag2: nothing to sell
    static constexpr uint8_t SPAWN_BIT_BLOCKED = 0x2;
    static constexpr float CAMERA_DROP = 3.6f;
    static constexpr float FALLBACK_RAISE = 0.3048f;
    static constexpr float DISPENSE_SOUND_RAISE = 1.524f;
    static constexpr const char* PAWN_CAMERA = "625_pawncam";

    explicit cPawnShopDisplay(cDynamicProp* owner);
    void Init() {}

    void Reset() override;
    void Update(float seconds) override;
    const char* GetTypeName() const override { return "PawnShopDisplay"; }
    int32_t GetNumAttachSlots() const override { return 0; }
    tParentLink* GetAttachSlots() override { return nullptr; }

    const cPawnShopDisplayItem* GetItemDefinition() const;
    int32_t GetPrice(const cGameActor* buyer) const;
    void TryBuy(cGameActor* actor);
    // Every peer's side of a sale; false (nothing changed) while an earlier sale waits to dispense.
    bool OnPurchase(cGameActor* buyer, int32_t localPlayer, int32_t instanceId);
    void Dispense();

    float GetDispenseTime() const { return mDispenseTime; }
    int32_t GetBuyer() const { return mBuyer; }
    int32_t GetInstanceId() const { return mInstanceId; }
    bool IsItemReady() const { return mItemReady; }

    // The camera shot plays on the first sale only: the economy values' first-visit flag, saved with them.
    static void ResetPawnCamera() { cEconomyValues::SetPawnShopFirstVisit(true); }

private:
    void ResetOwner();
    const char* GetItemName() const;
    uint32_t GetTubeKey() const;
    bool IsFreeElkhornItem() const;
    void RunSaleCheck();

    cScene* mScene = nullptr;
    bool mItemReady = false;
    int16_t mCheckCountdown = 0;
    float mDispenseTime = 0.0f;
    int32_t mBuyer = NO_BUYER;
    int32_t mInstanceId = 0;
    // What this machine's player paid for the sale it sent, returned if the sale cannot go ahead.
    int32_t mPaidPrice = 0;
};

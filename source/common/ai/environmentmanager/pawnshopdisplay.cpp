// Pawn shop display cases: the price, the sale on the buyer's machine, its replication to every peer,
// the delayed drop at the tube and the check that hides an empty display.
#include "source/common/ai/environmentmanager/pawnshopdisplay.h"

#include <cmath>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/itemclassqueries.h"
#include "source/common/ai/environmentmanager/propgameobjectops.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/economy/economyvalues.h"

namespace {

cPawnShopDisplayServices gDefaultServices;
cPawnShopDisplayServices* gServices = &gDefaultServices;

// The heading of a rotation: its forward axis turned about the up axis.
float Heading(const QUAT& q) {
    const float x = 2.0f * (q.x * q.z + q.w * q.y);
    const float z = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
    return std::atan2(x, z);
}

int32_t EconomyValueOf(const char* name) {
    const cEconomyValues* values = GetEconomyValues();
    return values != nullptr && name != nullptr ? values->GetValue(HashName(name)) : 0;
}

COORD3 OwnerPosition(const cDynamicProp& prop) {
    return prop.mTransform != nullptr ? prop.mTransform->mPosition : COORD3(0.0f, 0.0f, 0.0f);
}

bool IsQuellix(const char* name) { return name != nullptr && std::strcmp(name, cEconomyValues::QUELLIX_NAME) == 0; }

}  // namespace

void SetPawnShopDisplayServices(cPawnShopDisplayServices* services) {
    gServices = services != nullptr ? services : &gDefaultServices;
}
cPawnShopDisplayServices& GetPawnShopDisplayServices() { return *gServices; }

float cPawnShopDisplayServices::GetElapsedSeconds(const cDynamicProp& display) {
    return display.mScene != nullptr ? display.mScene->GetElapsedSeconds() : 0.0f;
}

int32_t cPawnShopDisplayServices::GetLocalPlayerIndex(const cDynamicProp& display) {
    return display.mScene != nullptr ? display.mScene->GetLocalUserPlayer() : 0;
}

void cPawnShopDisplayServices::AwardPlayerMoney(cDynamicProp& display, cGameActor* actor, int32_t amount) {
    cAIManager* ai = display.mScene != nullptr ? display.mScene->GetAIManager() : nullptr;
    if (ai != nullptr) ai->GetHandlerServices().AwardPlayerMoney(actor, amount, 0);
}

int32_t cPawnShopDisplayServices::PeekNextInstanceId(cDynamicProp& display, int32_t localPlayer) {
    return display.GetEnvironment() != nullptr ? display.GetEnvironment()->PeekNextInstanceId(localPlayer) : -1;
}

void cPawnShopDisplayServices::SendPurchase(cGameActor* buyer, cDynamicProp& display, int32_t localPlayer,
                                            int32_t instanceId) {
    cAIManager* ai = display.mScene != nullptr ? display.mScene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr || IsPropSerialising(display)) return;
    cPawnShopDisplayActivateBroadcastEvent event;
    event.Set(buyer, &display, localPlayer, instanceId);
    broadcasts->Broadcast(event, "pawnshopdisplay", __LINE__);
}

int32_t cPawnShopDisplayServices::RequestSpawnProp(cDynamicProp& display, const tPropSpawnRequest& request) {
    return display.GetEnvironment() != nullptr
               ? display.GetEnvironment()->RequestSpawnProp(request, "pawnshopdisplay", __LINE__)
               : -1;
}

// ---- cPawnShopDisplay ----

cPawnShopDisplay::cPawnShopDisplay(cDynamicProp* owner) : cDynamicPropExtension(owner, TYPE_ID) { ResetOwner(); }

void cPawnShopDisplay::ResetOwner() {
    if (mOwnerProp == nullptr) return;
    mOwnerProp->ResetState();
    mScene = mOwnerProp->mScene;
    if (mOwnerProp->mTransform != nullptr) mOwnerProp->mTransform->mFlag |= FLAG_DISPLAY;
    // No paint overlay on the case.
    mOwnerProp->mPaint = 0.0f;
}

void cPawnShopDisplay::Reset() { ResetOwner(); }

const cPawnShopDisplayItem* cPawnShopDisplay::GetItemDefinition() const {
    const cBaseItem* item = mOwnerProp->mItemDef;
    return item != nullptr && IsPawnShopDisplayItem(item) ? static_cast<const cPawnShopDisplayItem*>(item) : nullptr;
}

const char* cPawnShopDisplay::GetItemName() const {
    const cPawnShopDisplayItem* item = GetItemDefinition();
    return item != nullptr && item->mItemToSpawn[0] != '\0' ? item->mItemToSpawn : nullptr;
}

uint32_t cPawnShopDisplay::GetTubeKey() const {
    const cPawnShopDisplayItem* item = GetItemDefinition();
    return item != nullptr ? item->mTubeToUse : 0;
}

bool cPawnShopDisplay::IsFreeElkhornItem() const {
    const cPawnShopDisplayItem* item = GetItemDefinition();
    return item != nullptr && item->mIsUnlockableElkhornItem &&
           GetPawnShopDisplayServices().GetProgressFlag(ELKHORN_PROGRESS_FLAG);
}

int32_t cPawnShopDisplay::GetPrice(const cGameActor* buyer) const {
    if (IsFreeElkhornItem()) return 0;
    cPawnShopDisplayServices& services = GetPawnShopDisplayServices();
    const int64_t base = EconomyValueOf(GetItemName());
    if (base <= 0) return 0;
    if (services.GetControllerSlot(buyer) == -1) return static_cast<int32_t>(base);
    float discount = services.GetDiscount(buyer);
    // The discount is held to what keeps the price within 0..base: more than the whole price off
    // would make the sale pay the buyer.
    if (!std::isfinite(discount)) discount = 0.0f;
    if (discount < 0.0f) discount = 0.0f;
    if (discount > 1.0f) discount = 1.0f;
    const int64_t percent = 100 - static_cast<int64_t>(discount * 100.0f);
    int64_t price = percent * base / 100;
    if (price < 0) price = 0;
    if (price > base) price = base;
    return static_cast<int32_t>(price);
}

void cPawnShopDisplay::TryBuy(cGameActor* actor) {
    cPawnShopDisplayServices& services = GetPawnShopDisplayServices();
    const uint32_t flag = mOwnerProp->mTransform != nullptr ? mOwnerProp->mTransform->mFlag : 0;
    const bool ok = services.GetPlayerHealth() > 0.0f && (flag & FLAG_BUSY) == 0 &&
                    (mOwnerProp->mSpawnBits & SPAWN_BIT_BLOCKED) == 0 && !(mDispenseTime > 0.0f);
    const int32_t price = ok ? GetPrice(actor) : 0;
    if (ok && services.GetPlayerMoney() >= price) {
        services.AwardPlayerMoney(*mOwnerProp, actor, -price);
        mPaidPrice = price;
        const int32_t localPlayer = services.GetLocalPlayerIndex(*mOwnerProp);
        services.SendPurchase(actor, *mOwnerProp, localPlayer, services.PeekNextInstanceId(*mOwnerProp, localPlayer));
        return;
    }
    services.PostAVEvent(actor, DENY_AV_EVENT);
    services.PlayFrontEndSound("PawnShopDeny");
}

bool cPawnShopDisplay::OnPurchase(cGameActor* buyer, int32_t localPlayer, int32_t instanceId) {
    cPawnShopDisplayServices& services = GetPawnShopDisplayServices();
    const float now = services.GetElapsedSeconds(*mOwnerProp);
    if (mDispenseTime > 0.0f) {
        // A second sale inside the two seconds would replace the first buyer's drop: it is refused, and
        // the buyer's own machine (the award does nothing for a remote actor) gives the money back.
        dbPrintf("PawnShopDisplay: a sale to player %d waits to dispense, the sale to player %d is refused\n", mBuyer,
                 localPlayer);
        if (localPlayer == services.GetLocalPlayerIndex(*mOwnerProp) && mPaidPrice > 0) {
            services.AwardPlayerMoney(*mOwnerProp, buyer, mPaidPrice);
            mPaidPrice = 0;
        }
        return false;
    }
    if (localPlayer == services.GetLocalPlayerIndex(*mOwnerProp)) mPaidPrice = 0;
    mInstanceId = instanceId;
    mBuyer = localPlayer;
    mDispenseTime = now + DISPENSE_DELAY;

    const COORD3 displayPosition = OwnerPosition(*mOwnerProp);
    if (!services.IsPeerMeshConnected() && cEconomyValues::IsPawnShopFirstVisit()) {
        cEconomyValues::SetPawnShopFirstVisit(false);
        float distanceSq = 0.0f;
        const tWorldObjectEntry* tube =
            mOwnerProp->GetEnvironment() != nullptr
                ? mOwnerProp->GetEnvironment()->FindNearestLocator(displayPosition, distanceSq, GetTubeKey())
                : nullptr;
        if (tube != nullptr) {
            const COORD3 at(tube->mPosition.x, tube->mPosition.y - CAMERA_DROP, tube->mPosition.z);
            const QUAT yaw = QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), Heading(tube->mRotation), false);
            services.StartCinematic(PAWN_CAMERA, MATRIX44::FromQuatTranslation(yaw, at), localPlayer);
        }
    }
    const char* itemName = GetItemName();
    if (IsQuellix(itemName)) {
        CountQuellixPurchase();
        services.SendEventToMissions("QuellixPurchased");
    }
    services.ReportTelemetry("pawnshop", services.GetActorPosition(buyer), itemName != nullptr ? itemName : "");
    services.PostAudioEvent("PawnShopDispenseStart",
                            COORD3(displayPosition.x, displayPosition.y + DISPENSE_SOUND_RAISE, displayPosition.z));
    if (itemName != nullptr) {
        if (cEconomyValues* values = GetEconomyValues()) values->SetValue(HashName(itemName), EconomyValueOf(itemName));
    }
    return true;
}

void cPawnShopDisplay::Dispense() {
    cPawnShopDisplayServices& services = GetPawnShopDisplayServices();
    if (services.GetLocalPlayerIndex(*mOwnerProp) != mBuyer) return;
    const char* itemName = GetItemName();
    if (itemName == nullptr) return;
    const COORD3 displayPosition = OwnerPosition(*mOwnerProp);
    float distanceSq = 0.0f;
    const tWorldObjectEntry* tube =
        mOwnerProp->GetEnvironment() != nullptr
            ? mOwnerProp->GetEnvironment()->FindNearestLocator(displayPosition, distanceSq, GetTubeKey())
            : nullptr;
    const COORD3 at = tube != nullptr
                          ? tube->mPosition
                          : COORD3(displayPosition.x, displayPosition.y + FALLBACK_RAISE, displayPosition.z);
    tPropSpawnRequest request;
    request.Set(itemName, at, tPropSpawnRequest::FLAG_HIGHLIGHT | tPropSpawnRequest::FLAG_NOT_LOCAL_COPY, 0);
    services.RequestSpawnProp(*mOwnerProp, request);
    services.PostAudioEvent("PawnShopDispense", at);
    services.PlayFrontEndSound("ExternalBuyPawnshopDialogue");
}

void cPawnShopDisplay::RunSaleCheck() {
    cPawnShopDisplayServices& services = GetPawnShopDisplayServices();
    const bool shown = GetPrice(services.GetLocalPlayerActor()) != 0 || IsFreeElkhornItem();
    if (mOwnerProp->mTransform == nullptr) return;
    if (shown)
        mOwnerProp->mTransform->mFlag2 &= ~FLAG2_HIDDEN;
    else
        mOwnerProp->mTransform->mFlag2 |= FLAG2_HIDDEN;
}

void cPawnShopDisplay::Update(float seconds) {
    (void)seconds;
    if (!mItemReady && mOwnerProp->mItemDef != nullptr) mItemReady = true;
    const float now = GetPawnShopDisplayServices().GetElapsedSeconds(*mOwnerProp);
    if (mDispenseTime > 0.0f && now > mDispenseTime) {
        mDispenseTime = 0.0f;
        Dispense();
    }
    if (mCheckCountdown > 0) {
        --mCheckCountdown;
        return;
    }
    RunSaleCheck();
    mCheckCountdown = CHECK_PERIOD - 1;
}

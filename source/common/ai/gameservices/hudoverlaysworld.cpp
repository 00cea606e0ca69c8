// The interaction overlays HUD answered by the game scene.
#include "source/common/ai/gameservices/hudoverlaysworld.h"

#include <cstdio>

#include "library/frontendlib/common/festringtable.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/dialoguemanager/dialoguemanager.h"
#include "source/common/ai/environmentmanager/dispensers.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/pawnshopdisplay.h"
#include "source/common/ai/gameservices/gamescene.h"
#include "source/common/ai/gameservices/proppassservices.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/ai/playerai/playerai.h"
#include "source/common/ai/safehousemanager/safehousemanager.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/assetfactoryobjects/item/itemdefqueries.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/proximitytracker.h"
#include "source/common/core/scene.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

cGameHudOverlaysWorld gHudOverlays;

// A survivor's prompt stands this far above and beside its feet.
const COORD3 ACTOR_PROMPT_OFFSET{0.12192148f, 1.5849792f, 0.0f};

cGameActor* LocalPlayer() {
    cScene* scene = GetGameServicesScene();
    return scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
}

const cPlayerDataTracker* Tracker() {
    const cGameData* data = cGameData::Instance();
    return data != nullptr ? data->GetTracker() : nullptr;
}

COORD3 PropPosition(const cDynamicProp& prop) {
    const tPropTransform* record = prop.GetEmbeddedRecord();
    return record != nullptr ? record->mPosition : COORD3(0.0f, 0.0f, 0.0f);
}

// A vending machine sells at its definition's cost while its stock lasts; a pawn-shop display at the
// price it asks of the buyer.
void ReadPrice(const cDynamicProp& prop, const cGameActor* player, cHudOverlaysWorld::tPrompt* out) {
    cDynamicPropExtension* object = prop.GetExtension();
    if (object == nullptr) return;
    if (const cVendingMachine* machine = object->AsVendingMachine()) {
        const cVendingMachineItem* item = machine->GetItemDefinition();
        if (item == nullptr) return;
        out->mPrice = item->mCost;
        out->mShop = true;
        out->mStock = machine->GetStock();
        if (item->mSoldOutStringID != 0) out->mSoldOutName = cFEStringTable::GetString(item->mSoldOutStringID);
    } else if (const cPawnShopDisplay* display = object->AsPawnShopDisplay()) {
        out->mPrice = display->GetPrice(player);
    }
}

// An item marked as the HUD's rules give it: its own icon kind, the combination rules' answers (the
// combo-card table has no queries yet, so no item counts as an ingredient).
void ReadItemMarker(cDynamicProp& prop, cHudOverlaysWorld::tMarkerEntry* out) {
    out->mObject = &prop;
    out->mName = prop.GetName();
    out->mPosition = out->mPoint = PropPosition(prop);
    out->mMarkable = prop.mItemDef != nullptr && !prop.IsHeldOrAttached();
    if (prop.mItemDef != nullptr) out->mFrame = GetHudIconKind(*prop.mItemDef);
}

// A prop asking for a marker, unless something holds it; its models carry no transparency set, so the
// marker stands at the prompt's height above it.
void ReadPropMarker(cDynamicProp& prop, cHudOverlaysWorld::tMarkerEntry* out) {
    out->mObject = &prop;
    out->mName = prop.GetName();
    out->mPosition = PropPosition(prop);
    out->mPoint = out->mPosition + ACTOR_PROMPT_OFFSET;
    out->mMarkable = !prop.IsHeldOrAttached();
}

// A listed prop, when it still lives: the lists are the last prop pass's, and a prop may have gone since.
cDynamicProp* LiveProp(const cScene& scene, const cProximityTracker& nearby, int32_t player, int32_t list,
                       int32_t index) {
    const cAIManager* ai = scene.GetAIManager();
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    void* listed = nearby.GetEntry(player, list, index);
    if (environment == nullptr || listed == nullptr) return nullptr;
    const uint64_t key = nearby.GetKey(player, list, index);
    tPropHandle handle;
    handle.mManager = environment;
    handle.mSlot = static_cast<int32_t>(static_cast<uint32_t>(key));
    handle.mGeneration = static_cast<uint32_t>(key >> 32);
    cDynamicProp* prop = handle.Get();
    return prop == listed ? prop : nullptr;
}

}  // namespace

void cGameHudOverlaysWorld::Listen(cAVListener* listener, bool on) { ListenToGameEventHub(listener, on); }

bool cGameHudOverlaysWorld::GetPrompt(tPrompt* out) {
    cGameActor* player = LocalPlayer();
    cAIManager* ai = GetGameServicesAI();
    const auto* playerAI = ai != nullptr ? static_cast<const cPlayerAI*>(ai->GetMember(AI_MEMBER_PLAYER_AI)) : nullptr;
    if (out == nullptr || player == nullptr || playerAI == nullptr) return false;
    const cHumanStatusInfo& status = player->GetStatusInfo();
    const cPlayerAI::tPrompt& record = playerAI->GetPrompt();
    std::snprintf(out->mText, sizeof(out->mText), "%s", record.mText);
    out->mAlpha = record.mValue;
    // A hand-over partner out of range shows its text in red.
    out->mColourMode = record.mTooFar ? 1 : 0;
    const cDialogueManager* dialogue = ai->GetDialogueManager();
    out->mBusy = dialogue != nullptr && dialogue->IsDialoguePending();
    out->mKnockedOut = status.mDowned;
    if (const cPlayerDataTracker* tracker = Tracker()) out->mMoney = tracker->mMoney;
    if (cDynamicProp* target = status.mUseTarget; target != nullptr) {
        out->mTarget = target;
        out->mTargetUsable = record.mText[0] != '\0';
        out->mTargetPoint = PropPosition(*target);
        ReadPrice(*target, player, out);
        ReadItemMarker(*target, &out->mTargetMarker);
    }
    return true;
}

bool cGameHudOverlaysWorld::GetMarkers(tMarkers* out) {
    cScene* scene = GetGameServicesScene();
    cGameActor* player = LocalPlayer();
    if (out == nullptr || scene == nullptr || player == nullptr) return false;
    const int32_t local = scene->GetLocalUserPlayer();
    const cProximityTracker& nearby = GetGameProximityTracker();
    out->mPlayerPosition = player->GetPosition();
    if (const cPlayerDataTracker* tracker = Tracker()) out->mSpecialSkill = tracker->HasSpecialSkill();
    for (int32_t i = 0; i < nearby.GetCount(local, cProximityTracker::ITEMS) && out->mItemCount < LIST_LENGTH; ++i)
        if (cDynamicProp* prop = LiveProp(*scene, nearby, local, cProximityTracker::ITEMS, i))
            ReadItemMarker(*prop, &out->mItems[out->mItemCount++]);
    for (int32_t i = 0; i < nearby.GetCount(local, cProximityTracker::MARKER_PROPS) && out->mPropCount < LIST_LENGTH;
         ++i)
        if (cDynamicProp* prop = LiveProp(*scene, nearby, local, cProximityTracker::MARKER_PROPS, i))
            ReadPropMarker(*prop, &out->mProps[out->mPropCount++]);
    const cHumanStatusInfo& status = player->GetStatusInfo();
    if (const cGameActor* partner = status.FindNearbyPlayerWithFlag()) {
        out->mPartnerNearby = true;
        out->mPartnerInFront = status.IsInFrontOf(partner);
        out->mPartnerPosition = partner->GetPosition();
    }
    return true;
}

void cGameHudOverlaysWorld::NotifyPromptState(int32_t markerMode) {
    cGameActor* player = LocalPlayer();
    if (cInventoryManager* inventory = player != nullptr ? ActorInventory(player) : nullptr)
        inventory->SetPromptState(player, markerMode);
}

// A zombie holding a player who still has health.
bool cGameHudOverlaysWorld::ShowsStrugglePrompt() {
    const cGameActor* player = LocalPlayer();
    const cPlayerDataTracker* tracker = Tracker();
    if (player == nullptr) return tracker != nullptr && tracker->mHealth > 0.0f;
    const cHumanStatusInfo& status = player->GetStatusInfo();
    return status.mGrappled && status.GetHealth() > 0.0f;
}

bool cGameHudOverlaysWorld::SafeHouseBusy() {
    cAIManager* ai = GetGameServicesAI();
    const cSafeHouseManager* safeHouse = ai != nullptr ? ai->GetSafeHouseManager() : nullptr;
    return safeHouse != nullptr && safeHouse->HasQueuedWork();
}

// The queue's waiting flag is the message HUD's to set and clear.
void cGameHudOverlaysWorld::ClearQueueWaiting() {}  // neutral until in-game screens

void InstallHudOverlaysWorld() { cFEIGHudOverlays::SetDefaultWorld(&gHudOverlays); }

void RemoveHudOverlaysWorld() { cFEIGHudOverlays::SetDefaultWorld(nullptr); }

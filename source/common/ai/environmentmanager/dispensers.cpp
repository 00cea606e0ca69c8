// Dispensers: the clothing dispenser's dressing rules, the item dispenser's minigame items and the
// vending machine's sale, which every machine sees and only the buyer pays for.
#include "source/common/ai/environmentmanager/dispensers.h"

#include <cstdio>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/clothingmanager/clothingmanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/ai/environmentmanager/savestream.h"
#include "source/common/ai/environmentmanager/slotmachine.h"
#include "source/common/ai/environmentmanager/staticprop.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

using tPart = cClothingDispenserItem::ePart;
constexpr int32_t NUM_PARTS = cClothingDispenserItem::NUM_PARTS;
constexpr const char* PART_PREFIXES[NUM_PARTS] = {"headwear_", "head_", "facewear_", "chest_",
                                                  "hands_",    "leg_",  "feet_"};
constexpr int32_t NAME_SIZE = 64;
constexpr int32_t DISPENSED_SUB_TYPE = 0;

cDispenserServices gDefaultServices;
cDispenserServices* gServices = &gDefaultServices;

cBroadcastManager* BroadcastsOf(const cDynamicProp& prop) {
    cAIManager* ai = prop.mScene != nullptr ? prop.mScene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetBroadcastManager() : nullptr;
}

bool EndsWith(const char* text, const char* ending) {
    const size_t length = std::strlen(text), endingLength = std::strlen(ending);
    return length >= endingLength && std::strcmp(text + length - endingLength, ending) == 0;
}

// The name with its last "_..." ending replaced (or, with a null ending, cut off).
void ReplaceEnding(char* out, const char* name, const char* ending) {
    SafeStrCopy(out, name, NAME_SIZE);
    if (char* cut = std::strrchr(out, '_')) *cut = '\0';
    if (ending != nullptr && std::strlen(out) + std::strlen(ending) < NAME_SIZE) std::strcat(out, ending);
}

// The name without an "_under" or "_over" ending.
void WithoutLayerEnding(char* out, const char* name) {
    if (EndsWith(name, "_under") || EndsWith(name, "_over"))
        ReplaceEnding(out, name, nullptr);
    else
        SafeStrCopy(out, name, NAME_SIZE);
}

bool IsKnightOutfit(int32_t outfit) {
    return outfit == cClothingDispenser::KNIGHT_OUTFIT_A || outfit == cClothingDispenser::KNIGHT_OUTFIT_B;
}

bool IsSportsHead(const char* head) {
    return std::strcmp(head, "dlc_sportsfan") == 0 || std::strcmp(head, "dlc_sof") == 0;
}

}  // namespace

// ---- Services ----

void SetDispenserServices(cDispenserServices* services) {
    gServices = services != nullptr ? services : &gDefaultServices;
}
cDispenserServices& GetDispenserServices() { return *gServices; }

const char* GetClothingPartPrefix(int32_t part) { return part >= 0 && part < NUM_PARTS ? PART_PREFIXES[part] : ""; }

float cDispenserServices::GetElapsedSeconds(const cDynamicProp& prop) {
    return prop.mScene != nullptr ? prop.mScene->GetElapsedSeconds() : 0.0f;
}

int32_t cDispenserServices::GetPlayerMoney(const cGameActor*) { return GetSlotMachineServices().GetPlayerMoney(); }

bool cDispenserServices::IsProgressFlagSet(const cGameActor*, int32_t flag) {
    const cGameData* data = cGameData::Instance();
    const cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr;
    return tracker != nullptr && tracker->GetProgressFlag(flag) != 0;
}

void cDispenserServices::SetProgressFlag(const cGameActor*, int32_t flag) {
    const cGameData* data = cGameData::Instance();
    cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr;
    if (tracker != nullptr && flag >= 0 && flag < cPlayerDataTracker::NUM_PROGRESS_FLAGS)
        tracker->mProgressFlags[flag] = 1;
}

void cDispenserServices::AwardPlayerMoney(cDynamicProp& prop, cGameActor* actor, int32_t amount) {
    GetSlotMachineServices().AwardPlayerMoney(prop, actor, amount);
}

cClothingManager* cDispenserServices::GetClothingManager(const cDynamicProp& prop) {
    cAIManager* ai = prop.mScene != nullptr ? prop.mScene->GetAIManager() : nullptr;
    return ai != nullptr ? static_cast<cClothingManager*>(ai->GetMember(AI_MEMBER_CLOTHING_MANAGER)) : nullptr;
}

void cDispenserServices::BroadcastPutOnClothing(cDynamicProp& prop, cPlayerPutOnClothingBroadcastEvent& event) {
    if (cBroadcastManager* broadcasts = BroadcastsOf(prop)) broadcasts->Broadcast(event, "clothingdispenser", __LINE__);
}

bool cDispenserServices::IsMiniGameRunning(const cDynamicProp& prop) {
    cAIManager* ai = prop.mScene != nullptr ? prop.mScene->GetAIManager() : nullptr;
    cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    return minigames != nullptr && minigames->GetCurrentMiniGame() != cMiniGameManager::MINIGAME_NONE &&
           minigames->GetMiniGameByType(minigames->GetCurrentMiniGame()) != nullptr;
}

cBaseItem* cDispenserServices::FindItemDefinition(uint32_t nameHash) {
    cItemManager* items = cItemManager::Instance();
    // The item manager's family holds item classes only.
    return items != nullptr ? static_cast<cBaseItem*>(items->FindByHash(nameHash, nullptr)) : nullptr;
}

void cDispenserServices::SendCreatePropAndAttach(cDynamicProp& prop,
                                                 cCreatePropAndAttachToPlayerBroadcastEvent& event) {
    if (cBroadcastManager* broadcasts = BroadcastsOf(prop)) broadcasts->Broadcast(event, "itemdispenser", __LINE__);
}

// ---- Clothing dispenser ----

cClothingDispenser::cClothingDispenser(cDynamicProp* owner) : cSingleSlotObject(owner, TYPE_ID) {
    mScene = owner->mScene;
}

void cClothingDispenser::Reset() {
    mOwnerProp->ResetState();
    mScene = mOwnerProp->mScene;
    mDispenserPart = nullptr;
    mHiddenDone = false;
}

const cBaseItem* cClothingDispenser::SetItemDefinition(const cBaseItem* definition) {
    mDispenserPart = definition != nullptr && definition->IsA("cClothingDispenserItem")
                         ? const_cast<cClothingDispenserItem*>(static_cast<const cClothingDispenserItem*>(definition))
                         : nullptr;
    return cDynamicPropExtension::SetItemDefinition(definition);
}

void cClothingDispenser::Update(float seconds) {
    // An invisible dispenser is only a place to use: once, its body stops and its model hides.
    if (!mHiddenDone && mOwnerProp->mModelInstance != nullptr && mDispenserPart != nullptr &&
        mDispenserPart->mIsInvisible) {
        mOwnerProp->Freeze(mScene, mOwnerProp->mPhysicsObject, false, 0);
        mOwnerProp->SetVisible(false);
        mHiddenDone = true;
    }
    mOwnerProp->Update(seconds);
}

int32_t cClothingDispenser::GetPrice(const cGameActor* actor) const {
    if (mDispenserPart == nullptr) return 0;
    cDispenserServices& services = GetDispenserServices();
    if (services.IsProgressFlagSet(actor, mDispenserPart->mUnlock)) return 0;
    return services.GetDiscountedCost(actor, mDispenserPart->mCost);
}

void cClothingDispenser::Use(cGameActor* actor) {
    if (mDispenserPart == nullptr) return;
    cDispenserServices& services = GetDispenserServices();
    const int32_t price = GetPrice(actor);
    if (services.GetPlayerMoney(actor) < price) {
        services.PlayFrontEndSound("MicroGameDenied", nullptr);
        return;
    }
    services.AwardPlayerMoney(*mOwnerProp, actor, -price);
    if (mDispenserPart->mUnlock != 0) services.SetProgressFlag(actor, mDispenserPart->mUnlock);
    Dispense(actor, mDispenserPart, false);
}

const char* cClothingDispenser::OutfitPart(const cClothingDispenserItem& definition, int32_t part) const {
    const cClothingManager* clothing = GetDispenserServices().GetClothingManager(*mOwnerProp);
    const tOutfitEntry* entry =
        clothing != nullptr ? clothing->GetOutfitTable().GetEntry(definition.mOutfitId) : nullptr;
    return entry != nullptr && part >= 0 && part < NUM_PARTS ? entry->mParts[part].GetText() : "";
}

const char* cClothingDispenser::CurrentPart(const cGameActor* actor, int32_t part) const {
    cDispenserServices& services = GetDispenserServices();
    const cClothingManager* clothing = services.GetClothingManager(*mOwnerProp);
    const cStringName* name =
        clothing != nullptr ? clothing->GetPartName(services.GetPlayerSlotOfActor(actor), part) : nullptr;
    return name != nullptr ? name->GetText() : "";
}

void cClothingDispenser::PutOn(cGameActor* actor, int32_t part, const char* name) {
    // The event carries the name without its part prefix.
    const char* prefix = GetClothingPartPrefix(part);
    const size_t prefixLength = std::strlen(prefix);
    if (std::strncmp(name, prefix, prefixLength) == 0) name += prefixLength;
    cPlayerPutOnClothingBroadcastEvent event;
    event.Set(actor, part, -1, name, true);
    GetDispenserServices().BroadcastPutOnClothing(*mOwnerProp, event);
}

void cClothingDispenser::FitFeetToLegs(cGameActor* actor, const cClothingDispenserItem& definition) {
    cClothingManager* clothing = GetDispenserServices().GetClothingManager(*mOwnerProp);
    if (clothing == nullptr) return;
    const char* feet = CurrentPart(actor, tPart::PART_FEET);
    char legs[NAME_SIZE];
    std::snprintf(legs, sizeof(legs), "leg_%s", OutfitPart(definition, tPart::PART_LEGS));
    const bool knight = IsKnightOutfit(definition.mOutfitId);
    char variant[NAME_SIZE];
    if ((clothing->GetPartFlags(legs) & cClothingManager::LEG_COVERS_FEET) != 0) {
        if (EndsWith(feet, "_under")) {
            if (std::strcmp(feet, "feet_Knight_Boots_under") == 0 && !knight)
                PutOn(actor, tPart::PART_FEET, "Knight_Boots_over");
            return;
        }
        ReplaceEnding(variant, feet, "_under");
        if (std::strcmp(variant, "feet_kxr_outfit_under") == 0) return;
        if (std::strcmp(variant, "feet_Knight_Boots_under") == 0 && !knight) return;
        PutOn(actor, tPart::PART_FEET, variant);
    } else if (EndsWith(feet, "_under")) {
        ReplaceEnding(variant, feet, "_over");
        PutOn(actor, tPart::PART_FEET, variant);
    }
}

bool cClothingDispenser::FitFeetUnderLegs(cGameActor* actor, const cClothingDispenserItem& definition,
                                          const char* legName) {
    cClothingManager* clothing = GetDispenserServices().GetClothingManager(*mOwnerProp);
    if (clothing == nullptr || legName == nullptr) return false;
    if ((clothing->GetPartFlags(legName) & cClothingManager::LEG_COVERS_FEET) == 0) return false;
    if (definition.mOutfitId == LIMITED_UNDER_OUTFIT && std::strcmp(legName, "leg_Toddler_Outfit") != 0 &&
        std::strcmp(legName, "leg_American_Showman_Outfit") != 0)
        return false;
    int32_t outfit = definition.mOutfitId;
    if (const char* name = cClothingTable::GetOutfitName(outfit)) {
        char under[NAME_SIZE];
        std::snprintf(under, sizeof(under), "%s_UNDER", name);
        const int32_t found = cClothingTable::FindByName(under);
        if (found >= 0) outfit = found;
    }
    const tOutfitEntry* entry = clothing->GetOutfitTable().GetEntry(outfit);
    const char* feet = entry != nullptr ? entry->mParts[tPart::PART_FEET].GetText() : "NONE";
    if (std::strcmp(feet, "NONE") != 0) PutOn(actor, tPart::PART_FEET, feet);
    return true;
}

void cClothingDispenser::TakeOff(cGameActor* actor, cClothingDispenserItem& part) {
    cDispenserServices& services = GetDispenserServices();
    cClothingManager* clothing = services.GetClothingManager(*mOwnerProp);
    const int32_t player = services.GetPlayerSlotOfActor(actor);
    char previous[NUM_PARTS][NAME_SIZE], bare[NUM_PARTS][NAME_SIZE];
    for (int32_t p = 0; p < NUM_PARTS; ++p) {
        const tClothingSource* source = clothing->GetSource(player, p);
        SafeStrCopy(previous[p], source != nullptr ? source->mPreviousName.GetText() : "", NAME_SIZE);
        WithoutLayerEnding(bare[p], previous[p]);
    }
    for (int32_t p = 0; p < NUM_PARTS; ++p) {
        if (!part.mParts[p]) continue;
        cClothingDispenserItem* giver = nullptr;
        if (previous[p][0] != '\0' || p == tPart::PART_FACEWEAR) {
            // The dispenser whose outfit has the part that was worn before.
            const int32_t count = services.GetClothingDispenserCount();
            for (int32_t i = 0; i < count && giver == nullptr; ++i) {
                cClothingDispenserItem* candidate = services.GetClothingDispenser(i);
                if (candidate == nullptr) continue;
                char named[NAME_SIZE], bareNamed[NAME_SIZE];
                std::snprintf(named, sizeof(named), "%s%s", PART_PREFIXES[p], OutfitPart(*candidate, p));
                WithoutLayerEnding(bareNamed, named);
                if (std::strcmp(bareNamed, bare[p]) == 0) giver = candidate;
            }
        }
        if (p == tPart::PART_LEGS && !part.mParts[tPart::PART_FEET] && giver != nullptr) FitFeetToLegs(actor, *giver);
        if (p == tPart::PART_FEET && !part.mParts[tPart::PART_LEGS] && giver != nullptr &&
            FitFeetUnderLegs(actor, *giver, CurrentPart(actor, tPart::PART_LEGS)))
            continue;
        if (p == tPart::PART_FACEWEAR) PutOn(actor, tPart::PART_HEAD, previous[tPart::PART_HEAD]);
        PutOn(actor, p, previous[p]);
    }
}

void cClothingDispenser::PutOnParts(cGameActor* actor, cClothingDispenserItem& part) {
    for (int32_t p = 0; p < NUM_PARTS; ++p) {
        if (!part.mParts[p]) continue;
        const char* name = OutfitPart(part, p);
        const char* head = CurrentPart(actor, tPart::PART_HEAD);
        const char* outfitHead = OutfitPart(part, tPart::PART_HEAD);
        const bool changesChest = part.mParts[tPart::PART_CHEST];
        if (p == tPart::PART_HEAD) {
            // The sports heads carry their own hats: they stay under a bare head and change only
            // when the dispenser leaves the chest alone.
            if (std::strcmp(head, "head_dlc_sportsfan") == 0 || std::strcmp(head, "head_dlc_sof") == 0) {
                if (std::strcmp(outfitHead, "naked") == 0 || std::strcmp(outfitHead, "dlc_rerodipath") == 0) continue;
                if (changesChest) continue;
            } else if (IsSportsHead(outfitHead) && changesChest) {
                continue;
            }
        } else if (p == tPart::PART_FACEWEAR) {
            if (IsSportsHead(outfitHead)) {
                PutOn(actor, tPart::PART_FACEWEAR, "");
                PutOn(actor, tPart::PART_HEAD, outfitHead);
                continue;
            }
            if (std::strcmp(head, "head_dlc_rerodipath") != 0) PutOn(actor, tPart::PART_HEAD, "naked");
        } else if (p == tPart::PART_LEGS) {
            if (!part.mParts[tPart::PART_FEET]) FitFeetToLegs(actor, part);
        } else if (p == tPart::PART_FEET) {
            if (!part.mParts[tPart::PART_LEGS] && FitFeetUnderLegs(actor, part, CurrentPart(actor, tPart::PART_LEGS)))
                continue;
        }
        if (std::strcmp(name, "NONE") == 0) {
            if (p == tPart::PART_FACEWEAR) PutOn(actor, p, "");
            continue;
        }
        PutOn(actor, p, name);
    }
}

void cClothingDispenser::Dispense(cGameActor* actor, cClothingDispenserItem* part, bool fromMenu) {
    cDispenserServices& services = GetDispenserServices();
    cClothingManager* clothing = services.GetClothingManager(*mOwnerProp);
    if (actor == nullptr || part == nullptr || clothing == nullptr || clothing->IsChangePending()) return;
    clothing->mClothingChanged = true;
    const int32_t player = services.GetPlayerSlotOfActor(actor);
    if (part->mIsReturnToDefault) {
        clothing->ResetToDefaults(player);
        clothing->RecordClothingSources(part, player);
        services.RequestOutfitPose(actor);
        return;
    }
    int32_t emote = cClothingManager::DEFAULT_EMOTE;
    if (clothing->IsWearing(*part, player)) {
        TakeOff(actor, *part);
        emote = clothing->RecordClothingSources(part, player);
    } else {
        if (!fromMenu) emote = clothing->RecordClothingSources(part, player);
        if (part->mChangeEntireOutfit)
            clothing->ApplyOutfit(player, part->mOutfitId, false);
        else
            PutOnParts(actor, *part);
    }
    cPlayerPutOnClothingBroadcastEvent last;
    last.SetKind1(actor, emote);
    services.BroadcastPutOnClothing(*mOwnerProp, last);
}

// ---- Item dispenser ----

const cItemDispenserItem* cItemDispenser::GetItemDefinition() const {
    const cBaseItem* item = mOwnerProp->mItemDef;
    return item != nullptr && item->IsA("cItemDispenserItem") ? static_cast<const cItemDispenserItem*>(item) : nullptr;
}

void cItemDispenser::Render(void* passes, int32_t passMask, float seconds) {
    // The dispenser's face shows whether it is ready: the first UV pair moves across the texture.
    const float first[2] = {mAvailable ? 0.5f : 1.0f, 0.0f}, zero[2] = {0.0f, 0.0f};
    SetPropUVOffsets(first, zero, zero);
    mOwnerProp->Render(passes, passMask, seconds);
    ReleasePropUVOffsets();
}

void cItemDispenser::PrepareRender(float seconds, void* passData) {
    const float first[2] = {mAvailable ? 0.5f : 1.0f, 0.0f}, zero[2] = {0.0f, 0.0f};
    SetPropUVOffsets(first, zero, zero);
    mOwnerProp->PrepareRender(seconds, passData);
    ReleasePropUVOffsets();
}

int32_t cItemDispenser::Dispense(cGameActor* actor) {
    const cItemDispenserItem* definition = GetItemDefinition();
    cDispenserServices& services = GetDispenserServices();
    if (definition == nullptr || actor == nullptr || services.IsRemote(actor)) return 0;
    const float now = services.GetElapsedSeconds(*mOwnerProp);
    const bool recharged = definition->mRechargeTime <= 0.0f || now > mLastUseTime + definition->mRechargeTime;
    if (!mAvailable || !recharged) {
        services.PlayFrontEndSound("FEMinigameAlarmWarble", "fx_hattrick");
        return 0;
    }
    if (!services.IsMiniGameRunning(*mOwnerProp)) return 0;
    if (definition->mOverwriteInventory) services.DropAllItems(actor);
    const COORD3 at = mOwnerProp->mTransform != nullptr ? mOwnerProp->mTransform->mPosition : COORD3(0.0f, 0.0f, 0.0f);
    const int32_t index = services.OnDispenserUsed(actor, at);
    const char* name = definition->GetItemName(definition->mApplyFirstItemToEveryone ? 0 : index);
    cBaseItem* item = services.FindItemDefinition(HashName(name));
    mLastUseTime = now;
    if (item == nullptr) return 0;
    // Without a count the dispenser fills the inventory: it stops once an item finds no room (or the
    // inventory's slots are all handed out), so items that cannot be carried are not made endlessly.
    const int32_t wanted = definition->mNumToDispense;
    const int32_t limit = wanted > 0 ? wanted : cInventoryManager::NUM_SLOTS;
    int32_t created = 0;
    while (created < limit) {
        const bool room = services.HasFreeSlot(actor);
        if (wanted <= 0 && !room) break;
        cPropCreationParams params;
        params.mInstanceId = services.NewLocalInstanceId();
        params.mPosition = at;
        params.mItemDefinition = item;
        params.mName.Set(name);
        params.mFlags = CREATION_FLAGS | cPropCreationRequestBroadcastEvent::FLAG_SUB_TYPE;
        cPropCreationRequestBroadcastEvent request;
        request.SetFromParams(params);
        request.mSubType = DISPENSED_SUB_TYPE;
        const bool attach = room && services.CanTakeIntoHands(actor);
        cCreatePropAndAttachToPlayerBroadcastEvent event(actor, false, false, request, false);
        event.mAttachOptions[2] = attach;
        services.SendCreatePropAndAttach(*mOwnerProp, event);
        ++created;
        if (wanted <= 0 && !attach) break;
    }
    return created;
}

// ---- Vending machine ----

cVendingMachine::cVendingMachine(cDynamicProp* owner) : cDynamicPropExtension(owner, TYPE_ID) {
    mOwnerProp->ResetState();
    mOwnerProp->mReaction = (mOwnerProp->mReaction & ~REACTION_ID_MASK) | INITIAL_REACTION_ID;
}

const cVendingMachineItem* cVendingMachine::GetItemDefinition() const {
    const cBaseItem* item = mOwnerProp->mItemDef;
    return item != nullptr && item->IsA("cVendingMachineItem") ? static_cast<const cVendingMachineItem*>(item)
                                                               : nullptr;
}

void cVendingMachine::Reset() {
    mOwnerProp->ResetState();
    mStockRead = false;
    mDispenseTime = 0.0f;
    mStock = 0;
    mOwnerProp->mReaction = (mOwnerProp->mReaction & ~REACTION_ID_MASK) | INITIAL_REACTION_ID;
}

void cVendingMachine::ReadStock() {
    const cVendingMachineItem* definition = GetItemDefinition();
    if (mStockRead || definition == nullptr) return;
    mStock = definition->mMaxToDispense;
    mStockRead = true;
}

int32_t cVendingMachine::GetStock() const {
    if (mStockRead) return mStock;
    const cVendingMachineItem* definition = GetItemDefinition();
    return definition != nullptr ? definition->mMaxToDispense : mStock;
}

void cVendingMachine::Update(float seconds) {
    ReadStock();
    mOwnerProp->Update(seconds);
    if (mDispenseTime > 0.0f && GetSlotMachineServices().GetElapsedSeconds(*mOwnerProp) > mDispenseTime) {
        Dispense();
        mDispenseTime = 0.0f;
    }
}

void cVendingMachine::Use(cGameActor* actor) {
    const cVendingMachineItem* definition = GetItemDefinition();
    if (definition == nullptr || mDispenseTime != 0.0f) return;
    cSlotMachineServices& services = GetSlotMachineServices();
    if (services.GetPlayerMoney() < definition->mCost || mStock < 1) {
        const COORD3 at = mOwnerProp->mTransform != nullptr ? mOwnerProp->mTransform->mPosition : COORD3(0, 0, 0);
        services.PostAudioEvent("FEError", "fx_main.big", at, "SubMixPostfix", services.GetPlayerIndex(actor));
        services.PlayEmote("VardoEmoteNegative", services.GetAudioNameHash(actor), services.IsRemote(actor));
        return;
    }
    services.SendMachineActivate(actor, *mOwnerProp);
}

bool cVendingMachine::OnMachineActivate(cGameActor* actor) {
    const cVendingMachineItem* definition = GetItemDefinition();
    if (definition == nullptr) return false;
    cSlotMachineServices& services = GetSlotMachineServices();
    const bool local = services.IsLocalPlayer(actor);
    // Two buyers may both have seen the last item: the later sale finds none and costs nothing.
    if (mStock < 1) {
        dbLog("%s: sold out before this sale arrived\n", mOwnerProp->GetName());
        return false;
    }
    if (local) {
        services.AwardPlayerMoney(*mOwnerProp, actor, -definition->mCost);
        mDispenseTime = services.GetElapsedSeconds(*mOwnerProp) + DISPENSE_DELAY;
    }
    --mStock;
    char sound[NAME_SIZE + 8];
    std::snprintf(sound, sizeof(sound), "%sBuy", definition->GetName() != nullptr ? definition->GetName() : "");
    const COORD3 at = mOwnerProp->mTransform != nullptr ? mOwnerProp->mTransform->mPosition : COORD3(0, 0, 0);
    services.PostAudioEvent(sound, nullptr, at, nullptr, 0);
    return true;
}

void cVendingMachine::Dispense() {
    const cVendingMachineItem* definition = GetItemDefinition();
    if (definition == nullptr || mOwnerProp->mTransform == nullptr) return;
    cSlotMachineServices& services = GetSlotMachineServices();
    cDynamicProp* item = services.SpawnProp(*mOwnerProp, definition->mDispensedItem.GetText());
    if (item != nullptr) {
        services.SetPropNetworkClaim(*item, services.GetLocalPlayerIndex(), 2, true);
        services.EjectItemFromProp(*mOwnerProp, *item);
    }
    services.PlayFrontEndSound("EconomyPropDispense");
}

void cVendingMachine::Expire() {
    cSlotMachineServices& services = GetSlotMachineServices();
    if ((mOwnerProp->mReaction & REACTION_ID_MASK) != 0) {
        services.PlayMoneyReaction(*mOwnerProp, static_cast<int32_t>(mOwnerProp->mReaction & REACTION_ID_MASK), false);
        mOwnerProp->mReaction &= ~REACTION_ID_MASK;
    }
    services.SendSwapPropState(*mOwnerProp, 0);
    mOwnerProp->mReaction &= ~REACTION_ID_MASK;
}

bool cVendingMachine::SerializeChildren(cSerializeStream& stream, uint32_t& cursor, int32_t argument) {
    if (!cDynamicPropExtension::SerializeChildren(stream, cursor, argument)) return false;
    ReadStock();
    uint8_t stock = static_cast<uint8_t>(mStock < 0 ? 0 : (mStock > cVendingMachineItem::MAX_STOCK ? 255 : mStock));
    if (!SerializeU8(stream, cursor, stock)) return false;
    mStock = stock;
    return true;
}

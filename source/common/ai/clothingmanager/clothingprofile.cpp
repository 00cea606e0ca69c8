// The clothing manager beside its outfits: the profile reset, the progress record's clothing-change
// call, collectable clothing, the pairs worn outfits form with carried items, and the poker table's
// clothes.
#include <cstdio>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/clothingmanager/clothingmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/weaponmanager/weaponmanager.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// The hands keep what they wear at the poker table.
constexpr int32_t PART_HANDS = 4;

// Null when there is no game data instance, and possibly also when there is one, so callers test
// the result before using it.
cPlayerDataTracker* GetTracker() {
    const cGameData* data = cGameData::Instance();
    return data != nullptr ? data->GetTracker() : nullptr;
}

}  // namespace

cGameActor* cClothingManager::GetLocalPlayerActor() const {
    cScene* scene = GetScene();
    return scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
}

// Resets the tracker's outfit, then writes the part names held by the manager back into the local
// actor's status record. The tracker step comes before the actor lookup, so it happens even when
// no local player exists. With mSkipReset set, neither step runs.
void cClothingManager::OnProfileReset() {
    if (mSkipReset) return;
    if (cPlayerDataTracker* tracker = GetTracker()) tracker->ResetOutfitToDefaults();
    cGameActor* local = GetLocalPlayerActor();
    if (local == nullptr) return;
    cHumanStatusInfo& status = local->GetStatusInfo();
    // Has to stay ahead of the loop, which reads each part's mStatusValue and hands the same value
    // back to SetClothingPart.
    status.FlushPendingValues();
    // The record is refreshed from what is loaded: the status values it holds stay.
    const int32_t player = GetPlayerSlotOfActor(local);
    for (int32_t part = 0; part < NUM_PARTS; ++part) {
        const char* name = mPartNames[player][part].GetText();
        const size_t prefix = std::strlen(GetPartPrefix(part));
        // A full name is the part's prefix followed by a suffix. With a 6-character prefix, a
        // 9-character name leaves a 3-character suffix; a name of 6 or fewer leaves none, and that
        // part's record stays as it was.
        if (std::strlen(name) <= prefix) continue;
        status.SetClothingPart(part, name + prefix, status.mClothing[part].mStatusValue,
                               GetFoleyType(name + prefix, part));
    }
}

void cClothingManager::NoteClothingChange() {
    if (cPlayerDataTracker* tracker = GetTracker()) tracker->OnClothingChanged(0);
}

// The part range is checked first because part indexes both the status record and mSources. Remote
// actors report nothing.
void cClothingManager::ReportCollectedClothing(const cGameActor* actor, int32_t player, int32_t part) {
    if (actor == nullptr || actor->IsRemote() || part < 0 || part >= NUM_PARTS) return;
    const cGameData* data = cGameData::Instance();
    const cGameModeManager* modes = data != nullptr ? data->GetGameModeManager() : nullptr;
    // Without a mode manager the mode counts as not being the game show, and the report goes on.
    if (modes != nullptr && modes->GetCurrentModeIndex() == GAME_MODE_GAME_SHOW) return;
    // The actor's record names the dispenser a save gave back; the manager's sources the one that
    // dressed the player since.
    const cClothingDispenserItem* dispenser = actor->GetStatusInfo().mClothing[part].mDispenser;
    // A player outside the slot range only loses this fallback; a dispenser found in the actor's
    // record is still reported.
    if (dispenser == nullptr && player >= 0 && player < NUM_PLAYERS) dispenser = mSources[player][part].mGiver;
    if (dispenser == nullptr || dispenser->mAchievementCategory != COLLECTED_CLOTHING_CATEGORY) return;
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr)
        missions->ReportClothingCollected(dispenser->GetName());
}

// Offers every worn outfit except OUTFIT_KXR to the weapon manager with every carried item: two
// such outfits and three items make six calls.
void cClothingManager::ActivateOutfitItemPairs(cGameActor* actor) {
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cInventoryManager* inventory = ai != nullptr ? ai->GetInventoryManager() : nullptr;
    auto* weapons = ai != nullptr ? static_cast<cWeaponManager*>(ai->GetMember(AI_MEMBER_WEAPON_MANAGER)) : nullptr;
    if (actor == nullptr || inventory == nullptr || weapons == nullptr) return;
    cDynamicProp* items[cInventoryManager::NUM_SLOTS] = {};
    const int32_t count = inventory->GetInventoryItems(actor, items);
    if (count <= 0) return;
    // GetWornOutfit is asked for the n-th worn outfit until it answers with a negative value.
    // Skipping an outfit still advances n, so the ones after it are reached.
    for (int32_t n = 0;; ++n) {
        const int32_t outfit = GetWornOutfit(actor, n);
        if (outfit < 0) break;
        // Outfit 5 never pairs with items.
        if (outfit == OUTFIT_KXR) continue;
        for (int32_t i = 0; i < count; ++i) weapons->ActivateOutfitPair(outfit, items[i]);
    }
}

// Returns how many put-on events were sent, 0 without a local player or a callable variantOf.
// Parts at their default and the hands are passed over.
int32_t cClothingManager::SwitchLocalPlayerToPoker(const tPokerVariantOf& variantOf) {
    cGameActor* local = GetLocalPlayerActor();
    if (local == nullptr || !variantOf) return 0;
    const int32_t player = GetPlayerSlotOfActor(local);
    int32_t switched = 0;
    for (int32_t part = 0; part < NUM_PARTS; ++part) {
        if (part == PART_HANDS || IsPartDefault(player, part)) continue;
        const char* name = mPartNames[player][part].GetText();
        const size_t prefix = std::strlen(GetPartPrefix(part));
        if (std::strlen(name) <= prefix) continue;
        const char* suffix = name + prefix;
        // Zeroed anew for each part, so a shorter variant leaves the last byte at zero. A nonzero
        // last byte means the callback filled the whole buffer, and that test must precede strcmp,
        // which would otherwise read past the end.
        char variant[cPlayerPutOnClothingBroadcastEvent::NAME_LENGTH] = {};
        // The variant becomes a model file name: the suffix rule holds for it as for any other.
        if (!variantOf(part, suffix, variant, sizeof(variant)) || variant[sizeof(variant) - 1] != '\0' ||
            std::strcmp(variant, suffix) == 0 || !IsValidClothingSuffix(variant))
            continue;
        cPlayerPutOnClothingBroadcastEvent event;
        // The event carries the bare suffix, without the part prefix that the log line adds back.
        event.Set(local, part, -1, variant, true);
        Send(event, LINE_APPLY_PART);
        dbLog("[CLOTHING] Player slot %d wears %s%s at the poker table\n", player, GetPartPrefix(part), variant);
        ++switched;
    }
    return switched;
}

// The game's answers of the handler services about combo stations, the combo garage and the props
// they work on.
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/combogaragemanager/combogaragemanager.h"
#include "source/common/ai/environmentmanager/combostation.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/gameservices/handlerservices.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/core/scene.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

// Left neutral here: the online synchronisation's new-prop notice (the online session answers it),
// the station's telemetry position text (telemetry names no format for it) and the success reaction on
// the actor (the player's reactions answer it).

void cGameHandlerServices::MarkStation(cGameActor* actor, cDynamicProp* station, bool mark) {
    cDynamicPropExtension* extension = station != nullptr ? station->GetExtension() : nullptr;
    // The garage clears a vehicle's marker with no actor to remember it.
    if (actor == nullptr && !mark && station != nullptr && (extension == nullptr || !extension->AsComboStation())) {
        station->mStateBits &= static_cast<uint8_t>(~cComboGarageManager::STATE_BIT_HELD_FOR_GARAGE);
        return;
    }
    cHandlerServices::MarkStation(actor, station, mark);
}

void cGameHandlerServices::UnlockComboCard(cGameActor* actor, const char* name) {
    // The game data is this machine's player's: a card handed to another player unlocks on its machine.
    if (actor == nullptr || name == nullptr || mScene == nullptr ||
        actor != static_cast<cGameActor*>(mScene->GetPlayer(mScene->GetLocalUserPlayer())))
        return;
    cItemManager* items = cItemManager::Instance();
    cComboCardTracker* cards = items != nullptr ? items->GetComboCardTracker() : nullptr;
    const cGameData* data = cGameData::Instance();
    cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr;
    for (int32_t index = 0; cards != nullptr && tracker != nullptr && index < cComboCardTracker::CARD_COUNT; ++index) {
        const cComboCardTracker::tCardEntry* entry = cards->GetEntry(index);
        const auto* card = entry != nullptr ? static_cast<const cComboCardItem*>(entry->mCard) : nullptr;
        if (card == nullptr || card->GetName() == nullptr || std::strcmp(card->GetName(), name) != 0) continue;
        if (tracker->UnlockComboCard(card->mCardIndexNumber, true))
            dbLog("[PlayerHandlers] Combo card %d (%s) unlocked\n", card->mCardIndexNumber, name);
        return;
    }
}

bool cGameHandlerServices::IsVehicleOrCart(const cDynamicProp* prop) {
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    return extension != nullptr && (extension->AsVehicle() != nullptr || extension->AsPushable() != nullptr);
}

float cGameHandlerServices::GetPropHealth(const cDynamicProp* prop) { return prop != nullptr ? prop->mDurability : 0.0f; }

void cGameHandlerServices::GiveVehicle(cDynamicProp* vehicle, cGameActor* actor) {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    if (cComboGarageManager* garage = ai != nullptr ? ai->GetComboGarageManager() : nullptr)
        garage->LeaveVehicle(actor, vehicle);
}

void cGameHandlerServices::LoadAlternateTexture(cDynamicProp* prop, int32_t index) {
    if (prop != nullptr) prop->LoadAlternateTexture(index);
}

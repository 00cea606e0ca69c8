// The combo stations' questions answered by the props, the actors and the effect spawner.
#include "source/common/ai/gameservices/combostationservices.h"

#include "library/frontendlib/common/festringtable.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avevent.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/explosive.h"
#include "source/common/ai/gameservices/gamescene.h"
#include "source/common/ai/gameservices/playerdatatrackerservices.h"
#include "source/common/ai/tutorialmanager/tutorialmanager.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// The address of this object matters as well: RemoveComboStationServices compares it with the
// installed set to know whether that set is its own.
cGameComboStationServices gComboStationServices;
// The AV reaction of a card's first build, with the card's number past this offset.
constexpr int32_t COMBO_CARD_BUILT_REACTION = 104;
// Added to the card number to form the event's first value: card 7 is sent as 107.
constexpr int32_t COMBO_CARD_BUILT_OFFSET = 100;

// Gives null both for a prop without an extension and for one whose extension is something else,
// so the callers need a single test.
cExplosive* ExplosiveOf(const cDynamicProp& prop) {
    cDynamicPropExtension* extension = prop.GetExtension();
    return extension != nullptr ? extension->AsExplosive() : nullptr;
}

// The actor's own scene comes first; the game scene steps in when there is no actor or the actor
// has no scene. The result is null when neither leads to an AI manager, so each caller has to test
// it.
cAIManager* AIOf(const cGameActor* actor) {
    cScene* scene = actor != nullptr ? actor->GetGameScene() : nullptr;
    if (scene == nullptr) {
        const cGame* game = cGame::Instance();
        scene = game != nullptr ? game->GetGameScene() : nullptr;
    }
    return scene != nullptr ? scene->GetAIManager() : nullptr;
}

}  // namespace

bool cGameComboStationServices::IsLocal(const cGameActor& actor) { return !actor.IsRemote(); }

void cGameComboStationServices::PlaceActor(cGameActor& actor, const COORD3& position, float heading) {
    actor.GetController().Warp(position, heading);
}

// A caller cannot tell a prop without an explosive from an explosive whose fuse state is 0, as
// both answer 0.
int32_t cGameComboStationServices::GetFireState(const cDynamicProp& prop) {
    const cExplosive* explosive = ExplosiveOf(prop);
    return explosive != nullptr ? explosive->GetFuseState() : 0;
}

void cGameComboStationServices::ResetFireState(cDynamicProp& prop) {
    if (cExplosive* explosive = ExplosiveOf(prop)) explosive->SetFuseState(cExplosive::FUSE_IDLE);
}

int32_t cGameComboStationServices::SpawnEffect(int32_t effect, cGameActor* actor, const COORD3& at) {
    cAIManager* ai = AIOf(actor);
    return ai != nullptr ? ai->SpawnEffect(effect, actor, -1, at.x, at.y, at.z, 1, -1) : -1;
}

void cGameComboStationServices::StopEffect(int32_t handle) {
    // SpawnEffect answers -1 when there is no AI manager, so its result can be passed here without
    // a check and a negative handle is simply ignored.
    if (handle < 0) return;
    if (cAIManager* ai = AIOf(nullptr)) ai->StopEffect(handle);
}

bool cGameComboStationServices::IsInAnimState(const cGameActor& actor, int32_t state) {
    return actor.GetStatusInfo().GetCurrentAnimState() == state;
}

void cGameComboStationServices::SetAnimRequest(cGameActor& actor, int32_t state, cDynamicProp* target,
                                               const COORD3& position, float heading, int32_t flags) {
    actor.GetStatusInfo().SetAnimRequest(state, nullptr, target, 0, position.x, position.y, position.z, heading,
                                         static_cast<uint32_t>(flags));
}

void cGameComboStationServices::ClearAnimRequest(cGameActor& actor) { actor.GetStatusInfo().ClearAnimRequest(); }

bool cGameComboStationServices::GetAnimationTimes(const cDynamicProp& prop, float* time, float* length) {
    return prop.GetModelAnimationTimes(time, length);
}

cDynamicProp* cGameComboStationServices::GetHeldObject(cGameActor& actor) {
    return actor.GetStatusInfo().GetHeldObject();
}

// Leads from the built prop to its card by name: the item definition's name finds the entry in the
// card list, the entry gives the card, and the card gives the number the tracker works with. An
// actor that is not local changes nothing, so a remote player's build does not unlock a card here.
void cGameComboStationServices::MarkComboCardBuilt(cGameActor& actor, cDynamicProp& result) {
    if (!IsLocal(actor)) return;
    cItemManager* items = cItemManager::Instance();
    cComboCardTracker* cards = items != nullptr ? items->GetComboCardTracker() : nullptr;
    const cGameData* data = cGameData::Instance();
    cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr;
    const cBaseItem* definition = result.mItemDef;
    cComboCardTracker::tCardEntry* entry =
        cards != nullptr && definition != nullptr ? cards->FindEntryByName(definition->GetName()) : nullptr;
    // The cast is unchecked and relies on the list's entries holding combo card items. An entry
    // without a card gives null here and is caught by the next test together with a failed lookup.
    const auto* card = entry != nullptr ? static_cast<const cComboCardItem*>(entry->mCard) : nullptr;
    if (card == nullptr || tracker == nullptr) return;
    const int32_t number = card->mCardIndexNumber;
    // Only a card in state 0 goes on. Any other state ends the call before the mark and the
    // reaction, which is why building the same weapon again stays quiet once its card has left
    // state 0.
    if (number == cComboCardTracker::UNFINDABLE_CARD || tracker->GetComboCardState(number) != 0) return;
    // The reaction depends on the tracker accepting the mark; when it refuses, no event is raised.
    if (!tracker->MarkComboCardBuilt(number)) return;
    // The card is already marked at this point, so a missing AI or AV manager costs only the
    // reaction and not the progress.
    cAIManager* ai = AIOf(&actor);
    if (cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr) {
        tAVEventData reaction(COMBO_CARD_BUILT_REACTION);
        reaction.mValues[0] = number + COMBO_CARD_BUILT_OFFSET;
        av->DispatchEvent(reaction);
    }
}

void InstallComboStationServices() { SetComboStationServices(&gComboStationServices); }

// Clears the services only while this set is the installed one. If another set has been put in
// since, it stays in place.
void RemoveComboStationServices() {
    if (&GetComboStationServices() == &gComboStationServices) SetComboStationServices(nullptr);
}

const char* cGameComboStationServices::GetString(int32_t id) { return cFEStringTable::GetString(id); }

void cGameComboStationServices::PlaySpeech(cGameActor& actor, const char* line) {
    PlayCharacterAudioEvent(line, &actor);
}

// Only the stove is reported; the cook is not looked at, so a caller that wants to credit just the
// local player has to decide that before the call.
void cGameComboStationServices::AwardCookingPoints(cGameActor&, cDynamicProp& stove) {
    ReportPrestigeCollection(cPlayerDataTracker::COLLECTION_STOVES, stove);
}

void cGameComboStationServices::RequestTutorial(int32_t id) {
    cScene* scene = GetGameServicesScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    // The member is fetched by id under a general type, so the dynamic cast checks that it really
    // is a tutorial manager. A missing or different member gives null and the request is dropped.
    if (auto* tutorials =
            ai != nullptr ? dynamic_cast<cTutorialManager*>(ai->GetMember(AI_MEMBER_TUTORIAL_MANAGER)) : nullptr)
        tutorials->RequestTutorial(id, false, 0, 0.0f);
}

void cGameComboStationServices::NotifyBuildStarted(cGameActor& actor, cDynamicProp& station) {
    // The notification takes the station first and the actor second, the reverse of this method's
    // own order.
    if (cAIManager* ai = AIOf(&actor)) ai->OnNotify199(&station, &actor);
}

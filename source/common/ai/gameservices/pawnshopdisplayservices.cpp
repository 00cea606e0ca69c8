// The pawn shop display's buyer, scene, session, AV events and telemetry.
#include "source/common/ai/gameservices/pawnshopdisplayservices.h"

#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/thememanager/thememanager.h"
#include "source/common/core/playerattributes.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/core/telemetrymanager.h"
#include "source/common/online/onlinesession.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// Lets the pawn shop display read its buyer's money, health, progress and discount, and pass AV
// events, telemetry, cinematics and mission events on to the running game. Money, health and
// progress come from the player data tracker and need no scene, while the rest mostly goes through
// the actor's scene or the current game scene. If a manager is missing, a read gives a neutral
// value and a request is dropped. The single object holds no state and has to be installed before
// the display can use it.
cGamePawnShopDisplayServices gPawnShopDisplayServices;

// Prefers the scene the actor belongs to; a null actor, or one without a scene, falls back to the
// current game scene. Callers may therefore pass null on purpose, as ReportTelemetry does.
cAIManager* AIOf(const cGameActor* actor) {
    cScene* scene = actor != nullptr && actor->GetGameScene() != nullptr ? actor->GetGameScene() : cGame::CurrentGameScene();
    return scene != nullptr ? scene->GetAIManager() : nullptr;
}

}  // namespace

int32_t cGamePawnShopDisplayServices::GetPlayerMoney() {
    const cGameData* data = cGameData::Instance();
    const cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr;
    return tracker != nullptr ? tracker->mMoney : 0;
}

float cGamePawnShopDisplayServices::GetPlayerHealth() {
    const cGameData* data = cGameData::Instance();
    const cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr;
    return tracker != nullptr ? tracker->mHealth : 0.0f;
}

bool cGamePawnShopDisplayServices::GetProgressFlag(int32_t flag) {
    const cGameData* data = cGameData::Instance();
    const cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr;
    return tracker != nullptr && tracker->GetProgressFlag(flag) != 0;
}

int32_t cGamePawnShopDisplayServices::GetControllerSlot(const cGameActor* actor) {
    return actor != nullptr ? actor->mControllerIndex : -1;
}

cGameActor* cGamePawnShopDisplayServices::GetLocalPlayerActor() {
    cScene* scene = cGame::CurrentGameScene();
    return scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
}

// Adds the three parts without limiting the sum: attributes worth 0.10 and 0.05 with a theme bonus
// of 0.10 give 0.25. A null buyer has no attributes, yet the theme bonus still counts, because
// AIOf then uses the current scene.
float cGamePawnShopDisplayServices::GetDiscount(const cGameActor* buyer) {
    const cScene* scene = buyer != nullptr ? buyer->GetGameScene() : nullptr;
    const cPlayerAttributes* attributes = scene != nullptr ? scene->GetPlayerAttributes(buyer->mIndex) : nullptr;
    const float bargaining =
        attributes != nullptr ? attributes->GetScaledAttribute(23) + attributes->GetScaledAttribute(3) : 0.0f;
    const cAIManager* ai = AIOf(buyer);
    const cThemeManager* themes = ai != nullptr ? ai->GetThemeManager() : nullptr;
    return bargaining + (themes != nullptr ? themes->SumBonus176() : 0.0f);
}

COORD3 cGamePawnShopDisplayServices::GetActorPosition(const cGameActor* actor) {
    return actor != nullptr ? actor->GetPosition() : COORD3(0.0f, 0.0f, 0.0f);
}

void cGamePawnShopDisplayServices::PostAVEvent(cGameActor* actor, int32_t event) {
    cAIManager* ai = AIOf(actor);
    if (cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr) av->PostEvent(event);
}

bool cGamePawnShopDisplayServices::IsPeerMeshConnected() { return GetConnectedMesh() != nullptr; }

void cGamePawnShopDisplayServices::ReportTelemetry(const char* report, const COORD3& position, const char* text) {
    cAIManager* ai = AIOf(nullptr);
    // A null text is replaced by an empty string before it reaches the report.
    if (cTelemetryManager* telemetry = ai != nullptr ? ai->GetTelemetryManager() : nullptr)
        telemetry->ReportPosition(report, position, text != nullptr ? text : "", "", "");
}

void InstallPawnShopDisplayServices() { SetPawnShopDisplayServices(&gPawnShopDisplayServices); }

void RemovePawnShopDisplayServices() {
    // The getter returns a reference, so identity is tested by address. Services that someone else
    // installed in the meantime are left in place.
    if (&GetPawnShopDisplayServices() == &gPawnShopDisplayServices) SetPawnShopDisplayServices(nullptr);
}

void cGamePawnShopDisplayServices::StartCinematic(const char* name, const MATRIX44& transform, int32_t player) {
    cScene* scene = cGame::CurrentGameScene();
    cCinematicManager* cinematics = scene != nullptr ? scene->GetCinematicManager() : nullptr;
    if (cinematics == nullptr) return;
    // The stage matrix is set first so that it is already in place when the cinematic starts;
    // swapped, the start would meet whatever matrix was set before.
    cinematics->SetStageMatrix(transform);
    cinematics->StartCinematic(player, name);
}

// Goes to the current game scene and not to an actor's, since the call names no actor.
void cGamePawnShopDisplayServices::SendEventToMissions(const char* name) {
    cScene* scene = cGame::CurrentGameScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr) missions->SendEventToMissions(name);
}

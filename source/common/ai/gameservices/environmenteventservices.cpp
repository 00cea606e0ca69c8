// The environment handlers' players, placements, minigame slot and AV events, answered by the game
// scene, its actors, its minigame manager and its AV manager.
#include "source/common/ai/gameservices/environmenteventservices.h"

#include "library/renderlib/common/model.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avevent.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/playerweapon.h"
#include "source/common/ai/environmentmanager/theatreschedule.h"
#include "source/common/ai/gameservices/gamescene.h"
#include "source/common/ai/interface/playertargetfinder.h"
#include "source/common/ai/playerai/playerai.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/level.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/scene.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// Holds no data of its own; each answer is taken from the game scene at the time of the call.
cGameEnvironmentEventServices gServices;

}  // namespace

cGameActor* cGameEnvironmentEventServices::GetPlayerActor(int32_t player) {
    cScene* scene = GetGameServicesScene();
    return scene != nullptr ? scene->GetPlayer(player) : nullptr;
}

cDynamicProp* cGameEnvironmentEventServices::GetHighlightedProp(int32_t player) {
    cScene* scene = GetGameServicesScene();
    // The scene's target finder follows the local player, so another player's index must not be
    // answered with its prop.
    if (scene == nullptr || player != scene->GetLocalUserPlayer()) return nullptr;
    const cPlayerTargetFinder* finder = scene->GetTargetFinder();
    // The finder hands its prop out as an untyped pointer. The cast back holds only if a
    // cDynamicProp pointer was stored there, as nothing checks it here.
    return finder != nullptr ? static_cast<cDynamicProp*>(const_cast<void*>(finder->GetCurrentProp())) : nullptr;
}

int32_t cGameEnvironmentEventServices::GetPlayerIndex(const cGameActor* actor) {
    // Index 0 is a real player, so -1 has to stand for both no actor and an actor that is no
    // player.
    return actor != nullptr && actor->IsPlayer() ? actor->mIndex : -1;
}

bool cGameEnvironmentEventServices::IsIncapacitated(const cGameActor& actor) { return actor.IsDown(); }

void cGameEnvironmentEventServices::PlaceActor(cGameActor& actor, const COORD3& position, float heading) {
    actor.GetController().Warp(position, heading);
}

bool cGameEnvironmentEventServices::IsMinigameSlotInUse() { return IsGameMinigameRunning(); }

void cGameEnvironmentEventServices::SendExtensionCommand(cDynamicProp& prop, int32_t player, int32_t flag) {
    cDynamicPropExtension* extension = prop.GetExtension();
    // AsPlayerWeapon doubles as the type test: a prop with no extension and one whose extension is
    // no weapon both end with null and no request.
    if (cPlayerWeapon* weapon = extension != nullptr ? extension->AsPlayerWeapon() : nullptr)
        weapon->RequestAnimations(player, flag);
}

namespace {
// Walks from the scene to its AI manager to the player AI, and gives null as soon as one is
// absent. Callers test that single result and don't keep it, because the scene can change between
// calls.
cPlayerAI* GamePlayerAI() {
    cScene* scene = GetGameServicesScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? cPlayerAI::Of(*ai) : nullptr;
}
}  // namespace

int32_t cGameEnvironmentEventServices::GetLocalTriggerAction() {
    const cPlayerAI* players = GamePlayerAI();
    // -1 is the answer when no player AI exists.
    return players != nullptr ? players->GetLocalTriggerAction() : -1;
}

void cGameEnvironmentEventServices::SetLocalTriggerPrompt(int32_t text) {
    if (cPlayerAI* players = GamePlayerAI()) players->SetLocalTriggerPrompt(text);
}

namespace {
// The same walk as GamePlayerAI, ending at the time manager; null means that there is no clock to
// read or move.
cTimeManager* GameClock() {
    cScene* scene = GetGameServicesScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetTimeManager() : nullptr;
}
}  // namespace

bool cGameEnvironmentEventServices::GetStoryClock(int32_t& hour, int32_t& minute) {
    const cTimeManager* clock = GameClock();
    // On false both outputs keep the caller's values, so the result must be checked before they
    // are used.
    if (clock == nullptr) return false;
    hour = clock->mHours;
    minute = clock->mMinutes;
    return true;
}

void cGameEnvironmentEventServices::AdvanceStoryClock(int32_t days, int32_t hours, int32_t minutes, int32_t seconds) {
    if (cTimeManager* clock = GameClock()) clock->AdvanceTime(days, hours, minutes, seconds);
}

void cGameEnvironmentEventServices::DispatchAVEvent(int32_t id) {
    cScene* scene = GetGameServicesScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    // The id is converted to the event type without a range check here.
    if (cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr) av->DispatchEvent(tAVEvent(id));
}

void InstallEnvironmentEventServices() { SetEnvironmentEventServices(&gServices); }

void RemoveEnvironmentEventServices() {
    // The set is taken out only while it is still the installed one. If another set has replaced
    // it, that one stays in place.
    if (&GetEnvironmentEventServices() == &gServices) SetEnvironmentEventServices(nullptr);
}

void cGameEnvironmentEventServices::SnapCamera(float heading, float pitch) {
    if (cCameraDirector* director = GetGameCameraDirector()) director->SnapView(heading, pitch);
}

int32_t cGameEnvironmentEventServices::GetCameraListenerKind() {
    const cCameraDirector* director = GetGameCameraDirector();
    // Without a director the answer is the "no minigame" kind, so callers get a usable value.
    return director != nullptr ? director->GetMinigameType() : cCameraDirector::MINIGAME_NONE;
}

int32_t cGameEnvironmentEventServices::GetCameraListenerMode() {
    const cCameraDirector* director = GetGameCameraDirector();
    // Gameplay is the mode reported when there is no director.
    return director != nullptr ? director->GetMode() : cCameraDirector::MODE_GAMEPLAY;
}

void cGameEnvironmentEventServices::SetCameraListenerMode(int32_t mode, int32_t previous) {
    // Both modes are given back in one call, so the director's previous mode is restored along
    // with the current one.
    if (cCameraDirector* director = GetGameCameraDirector()) director->RestoreModes(mode, previous);
}

void cGameEnvironmentEventServices::RecordMovieWatched(cGameActor& actor, const tMovieShowing& showing) {
    cScene* scene = GetGameServicesScene();
    // Each machine pays only its own player: a showing watched by anyone else's actor ends here.
    if (scene == nullptr || !actor.IsPlayer() || actor.mIndex != scene->GetLocalUserPlayer()) return;
    int32_t kind = -1;
    // The kind is the showing's index in the schedule, found by its cinematic: a match at entry 2
    // gives kind 2. The loop runs to the end, so if two entries share a cinematic the later one
    // counts. Reordering the schedule would change which award a film stands for.
    for (int32_t n = 0; n < NUM_MOVIE_SHOWINGS; ++n)
        if (MOVIE_SCHEDULE[n].mCinematicHash == showing.mCinematicHash) kind = n;
    const cGameData* data = cGameData::Instance();
    cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr;
    // A kind of -1 means that the cinematic isn't in the schedule, and nothing is awarded.
    if (tracker != nullptr && kind >= 0) tracker->AwardOnceByKind({kind, showing.mPoints});
}

void cGameEnvironmentEventServices::ForgetHolder(cDynamicProp& prop) {
    // Works on the prop's extension, where the parent link is kept; a prop without one has no
    // holder to forget.
    if (cDynamicPropExtension* object = prop.GetExtension()) object->ClearParent();
}

void cGameEnvironmentEventServices::RestoreZoneInstances() {
    cScene* scene = GetGameServicesScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    // The level is reached through the game scene's AI manager, so nothing is restored while
    // either is absent.
    if (cLevel* level = ai != nullptr ? ai->GetLevel() : nullptr) level->RestoreZoneInstances();
}

void cGameEnvironmentEventServices::RefreshVisibility(cDynamicProp& prop) {
    // Hands the model the prop's current world matrix; a prop without a model instance is left
    // alone.
    if (prop.mModelInstance != nullptr) prop.mModelInstance->SetRootMatrix(prop.GetWorldMatrix(), true);
}

// A trigger volume's questions answered by the actors, the game scene, the session, the effects and
// the environment manager's spawn requests.
#include "source/common/ai/gameservices/triggervolumeservices.h"

#include <cmath>

#include "library/physicslib/common/physicsproxyobject.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propqueries.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/ai/environmentmanager/rollable.h"
#include "source/common/ai/missionmanager/missioncameraactions.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/gameservices/gamescene.h"
#include "source/common/ai/npcmanager/npcmanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/layoutobjects.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

namespace {

// The effect's spawn word: one effect, started now.
constexpr int32_t EFFECT_SPAWN_WORD = 1;

// The one set of answers, which Install hands to the trigger volumes by address, so it has static
// storage. The class adds no data member of its own: a method that needs the scene, a manager or
// an actor's status fetches it anew on the call, and nothing here goes stale when the game scene
// changes. Requests that alter the world mostly go out as broadcasts, while queries read the
// managers or the actor directly and give a neutral answer when a link in the chain is null.
cGameTriggerVolumeServices gTriggerVolumeServices;

// Null without a game scene, so callers test this one result instead of the scene and the manager
// separately.
cAIManager* GameAI() {
    cScene* scene = cGame::CurrentGameScene();
    return scene != nullptr ? scene->GetAIManager() : nullptr;
}

// Extends the same null chain by one step: a missing scene, AI manager or environment manager all
// come back as null.
cEnvironmentManager* GameEnvironment() {
    cAIManager* ai = GameAI();
    return ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
}

// The sub type flag of a volume's item creation; the request's sub type stays 0.
constexpr uint32_t VOLUME_ITEM_FLAGS = cPropCreationRequestBroadcastEvent::FLAG_SUB_TYPE;

}  // namespace

// Nothing is sent for a null or empty name. The broadcast manager is reached through the game
// scene, so the test on it also covers the scene, which is used further down without a test of its
// own.
void cGameTriggerVolumeServices::SpawnNPC(const char* name, const COORD3& position, float heading, int32_t behaviour,
                                          const char* item) {
    cScene* scene = cGame::CurrentGameScene();
    cAIManager* ai = GameAI();
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr || name == nullptr || name[0] == '\0') return;
    cSpawnNPCBroadcastEvent spawn(name, position, heading, behaviour);
    // Only a null item leaves the event without one; an empty string is still passed on. This has
    // to come before the broadcast, which sends the event as it then stands.
    if (item != nullptr) spawn.SetSpawn(item, scene->GetLocalUserPlayer(), -1);
    broadcasts->Broadcast(spawn, "triggervolume", __LINE__);
}

bool cGameTriggerVolumeServices::NPCExists(const char* name) {
    const cNPCManager* npcs = cNPCManager::Of(cGame::CurrentGameScene());
    return npcs != nullptr && npcs->FindNPCByName(name) != nullptr;
}

// Without an NPC manager the count is 0, the same answer as for a level that has no NPCs.
int32_t cGameTriggerVolumeServices::GetNPCCount() {
    const cNPCManager* npcs = cNPCManager::Of(cGame::CurrentGameScene());
    return npcs != nullptr ? npcs->GetCount() : 0;
}

// The name is resolved to an actor here and the event carries that actor, so a name that no NPC
// bears sends nothing.
void cGameTriggerVolumeServices::DestroyNPC(const char* name) {
    cAIManager* ai = GameAI();
    const cNPCManager* npcs = cNPCManager::Of(cGame::CurrentGameScene());
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    cGameActor* npc = npcs != nullptr ? npcs->FindNPCByName(name) : nullptr;
    if (broadcasts == nullptr || npc == nullptr) return;
    cDestroyNPCBroadcastEvent destroy;
    destroy.mAction = 0;
    destroy.AddNPC(npc);
    broadcasts->Broadcast(destroy, "triggervolume", __LINE__);
}

// On false both outputs are left as the caller had them. Of the point's locations and rotations
// just entry 0 is read; a rotation of 90 degrees there gives a heading of about 1.571 radians.
bool cGameTriggerVolumeServices::FindSpawnPoint(const char* name, COORD3& position, float& heading) {
    const cSpawnPoint* point = FindNamedSpawnPoint(cGame::CurrentGameScene(), name);
    if (point == nullptr) return false;
    position = point->mLocation[0];
    heading = point->mRotation[0] * MISSION_DEGREES_TO_RADIANS;
    return true;
}

// Null and empty names are turned away before the lookup, and without an environment manager no
// name is known.
bool cGameTriggerVolumeServices::IsKnownItem(const char* name) {
    cEnvironmentManager* environment = GameEnvironment();
    return environment != nullptr && name != nullptr && name[0] != '\0' && environment->FindItemToSpawn(name) != nullptr;
}

// Works in three layers: the params describe the prop, the request is filled from them, and the
// attach event wraps the request together with the actor. One broadcast therefore carries both the
// making of the item and the handing over.
void cGameTriggerVolumeServices::CreateItemForActor(cTriggerVolumeProp& volume, cGameActor* actor, const char* name) {
    cEnvironmentManager* environment = GameEnvironment();
    cAIManager* ai = GameAI();
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (environment == nullptr || broadcasts == nullptr || actor == nullptr || name == nullptr || name[0] == '\0')
        return;
    cBaseItem* item = environment->FindItemToSpawn(name);
    if (item == nullptr) return;
    cPropCreationParams params;
    // The id is drawn after all the checks, so a call that is turned down for a missing manager,
    // actor or item uses none up.
    params.mInstanceId = environment->NewPropInstanceId();
    params.mPosition = volume.mPosition;
    // The identity quaternion: the item takes the volume's position but none of its rotation.
    params.mRotation = QUAT(0.0f, 0.0f, 0.0f, 1.0f);
    params.mItemDefinition = item;
    params.mName.Set("TriggerVol");
    params.mFlags = VOLUME_ITEM_FLAGS;
    cPropCreationRequestBroadcastEvent request;
    request.SetFromParams(params);
    cCreatePropAndAttachToPlayerBroadcastEvent give(actor, false, false, request, false);
    broadcasts->Broadcast(give, "triggervolume", __LINE__);
}

bool cGameTriggerVolumeServices::IsInAnimStateSet74(const cGameActor* actor) {
    return actor != nullptr && actor->GetStatusInfo().IsInAnimStateSet74();
}

void cGameTriggerVolumeServices::PlayActorAnimation(cGameActor* actor, int32_t state, const COORD3&, float) {
    if (actor != nullptr) actor->RequestAnimState(state, cGameActor::MAIN_ANIM_CONTROLLER);
}

// The state is fixed, so the point, heading and chooser passed in have no effect on what is
// requested here.
void cGameTriggerVolumeServices::RequestUseAnimation(cGameActor* actor, const COORD3&, float, int32_t) {
    if (actor != nullptr) actor->RequestAnimState(SAVE_PROGRESS_STATE, cGameActor::MAIN_ANIM_CONTROLLER);
}

void cGameTriggerVolumeServices::GetActorMotion(const cGameActor* actor, COORD3& outPrevious, COORD3& outCurrent) {
    // Without an actor or a proxy the base class's answer stands. The qualified name is needed: a
    // plain call would come back to this override and never end.
    if (actor == nullptr || actor->mProxy == nullptr) return cTriggerVolumeServices::GetActorMotion(actor, outPrevious, outCurrent);
    // The two outputs have different sources: the current position is projected from the proxy's
    // own position and the actor's heading, the previous one is what the controller kept from its
    // last step.
    actor->mProxy->ProjectFromGround(outCurrent, actor->mProxy->GetPosition(), actor->GetHeading());
    outPrevious = actor->GetController().GetPreviousStepPosition();
}

float cGameTriggerVolumeServices::GetActorHeight(const cGameActor* actor) {
    return actor != nullptr ? actor->GetController().GetProxyHeight() : 0.0f;
}

void cGameTriggerVolumeServices::TeleportActor(cGameActor* actor, const COORD3& point) {
    if (actor != nullptr) actor->GetController().Warp(point, actor->GetHeading());
}

// The 0 for a null actor or one that is no player is also a real player's index, so the result
// alone doesn't tell whether the actor is a player.
int32_t cGameTriggerVolumeServices::GetPlayerIndex(const cGameActor* actor) {
    return actor != nullptr && actor->IsPlayer() ? actor->mIndex : 0;
}

void cGameTriggerVolumeServices::NotifyPlayersApart(cGameActor* actor) {
    if (cAIManager* ai = GetGameServicesAI()) ai->OnNotify198(actor);
}

int32_t cGameTriggerVolumeServices::GetLocalPlayerIndex() {
    const cScene* scene = cGame::CurrentGameScene();
    return scene != nullptr ? scene->GetLocalUserPlayer() : 0;
}

// The leading :: picks the free function of the same name. Without it the member would call itself
// without end; the same holds for the two methods below.
bool cGameTriggerVolumeServices::IsNetworkGameConnected() { return ::IsNetworkGameConnected(); }

bool cGameTriggerVolumeServices::IsCoopClientWaitingForPeers() { return ::IsCoopClientWaitingForPeers(); }

bool cGameTriggerVolumeServices::ArePlayersWithinRange(const COORD3& point, float range) {
    return ::ArePlayersWithinRange(point, range);
}

// Starts the effect first and turns it afterwards, since the transform is set through the handle
// that the start returns.
int32_t cGameTriggerVolumeServices::SpawnEffect(const char* name, const COORD3& position, const COORD3& forward) {
    cScene* scene = cGame::CurrentGameScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (ai == nullptr || name == nullptr) return -1;
    const void* player = scene->GetPlayer(scene->GetLocalUserPlayer());
    const int32_t handle = ai->SpawnNamedEffect(name, player, position, EFFECT_SPAWN_WORD);
    // Any negative handle is reported as -1, and no transform is set for it. Handle 0 is valid,
    // which is why the tests here and in the methods below compare with zero.
    if (handle < 0) return -1;
    // Heading about the vertical axis, with forward.y ignored: a forward of (0, 0, 1) gives 0 and
    // (1, 0, 0) gives about 1.571 radians.
    const float heading = std::atan2(forward.x, forward.z);
    ai->SetEffectTransform(handle, QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), heading, false), position);
    return handle;
}

// A caller may pass on the -1 of a failed SpawnEffect; negative handles are ignored here and in
// StopEffect.
void cGameTriggerVolumeServices::MoveEffect(int32_t handle, const COORD3& position) {
    if (cAIManager* ai = GameAI(); ai != nullptr && handle >= 0) ai->SetEffectPosition(handle, position);
}

void cGameTriggerVolumeServices::StopEffect(int32_t handle) {
    if (cAIManager* ai = GameAI(); ai != nullptr && handle >= 0) ai->StopEffect(handle);
}

void cGameTriggerVolumeServices::RequestSpawnProp(const char* name, int32_t kind, const COORD3& position) {
    cAIManager* ai = GameAI();
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    if (environment == nullptr || name == nullptr || name[0] == '\0') return;
    tPropSpawnRequest request;
    // The cast keeps the bits of the kind, so a negative value would arrive as a very large flag
    // word: -1 becomes 0xFFFFFFFF.
    request.Set(name, position, static_cast<uint32_t>(kind), 0);
    environment->RequestSpawnProp(request, "triggervolume", __LINE__);
}

bool cGameTriggerVolumeServices::IsBattleRunning(const char* name) {
    cAIManager* ai = GameAI();
    const cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr;
    // The lookup's result goes straight into the query, so what an unknown name answers is decided
    // by the battle manager.
    return battles != nullptr && battles->IsBattleRunning(battles->FindBattleByName(name));
}

void cGameTriggerVolumeServices::StartBattle(const char* name) {
    cAIManager* ai = GameAI();
    if (cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr)
        battles->StartBattle(battles->FindBattleByName(name), 1);
}

// Actor and volume travel as plain integer words holding their addresses. The receiving side must
// read them back in the same order, actor first, and as the same types.
void cGameTriggerVolumeServices::NotifyBattleVolume(cGameActor* actor, cTriggerVolumeProp& volume) {
    cAIManager* ai = GameAI();
    if (cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr)
        battles->OnTriggerVolume(reinterpret_cast<tAIWord>(actor), reinterpret_cast<tAIWord>(&volume));
}

void cGameTriggerVolumeServices::HandToBattleTrigger(cGameActor* actor) {
    cAIManager* ai = GameAI();
    // A volume word of 0 stands for no volume, which is what sets this call apart from
    // NotifyBattleVolume.
    if (cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr)
        battles->OnTriggerVolume(reinterpret_cast<tAIWord>(actor), 0);
}

// Three steps can each end in null: no ball attached, a ball without an extension, or an extension
// that isn't a rollable.
cRollable* cGameTriggerVolumeServices::GetRiddenRollable(const cGameActor* actor) {
    cDynamicProp* ball = actor != nullptr ? actor->GetStatusInfo().mAttachedRollable.Get() : nullptr;
    cDynamicPropExtension* extension = ball != nullptr ? ball->GetExtension() : nullptr;
    return extension != nullptr ? extension->AsRollable() : nullptr;
}

const cProp* cGameTriggerVolumeServices::GetHeldProp(const cGameActor* actor) {
    return actor != nullptr ? actor->GetStatusInfo().GetHeldProp() : nullptr;
}

// A null actor counts as holding nothing and so answers true, unlike the other yes-or-no questions
// about an actor here, which answer false.
bool cGameTriggerVolumeServices::HoldsNothingOrPickable(const cGameActor* actor) {
    const cDynamicProp* held = actor != nullptr ? actor->GetStatusInfo().GetHeldObject() : nullptr;
    return held == nullptr || IsPickupCandidate(held);
}

void InstallTriggerVolumeServices() { SetTriggerVolumeServices(&gTriggerVolumeServices); }

void RemoveTriggerVolumeServices() {
    // Clears the services only while this set is the one installed, so a different set put in
    // since then stays in place.
    if (&GetTriggerVolumeServices() == &gTriggerVolumeServices) SetTriggerVolumeServices(nullptr);
}

void cGameTriggerVolumeServices::CreateRandomizedZombie(const COORD3& position, uint32_t flags) {
    cScene* scene = cGame::CurrentGameScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    cZombieManager* zombies = scene != nullptr ? scene->GetZombieManager() : nullptr;
    if (broadcasts == nullptr || zombies == nullptr) return;
    // The scene is known to exist by now, so this is the scene's local player and not the fallback
    // 0.
    const int32_t player = GetLocalPlayerIndex();
    constexpr int32_t SET = 0;
    cCreateZombieBroadcastEvent event;
    // The variation is drawn for the same player and set that the event names; change one and the
    // other must follow, or the variation would belong to a different pool.
    event.Set(player, position, 0.0f, SET, zombies->PickVariation(player, SET), 0, flags, 0);
    broadcasts->CreateZombie(event, "triggervolume", __LINE__);
}

// Stores the volume's index, not a pointer. NotifyVolumeAction writes the same field, so whichever
// call comes last decides the volume kept.
void cGameTriggerVolumeServices::NotifyPlayerVolume(cGameActor* actor, cTriggerVolumeProp& volume) {
    if (actor != nullptr) actor->GetStatusInfo().mTriggerVolume = volume.mIndex;
}

// Controller 0 counts as one; a negative index means the actor has none.
bool cGameTriggerVolumeServices::HasActiveController(const cGameActor* actor) {
    return actor != nullptr && actor->mControllerIndex >= 0;
}

void cGameTriggerVolumeServices::NotifyVolumeAction(cGameActor* actor, cTriggerVolumeProp& volume) {
    if (actor != nullptr) actor->GetStatusInfo().mTriggerVolume = volume.mIndex;
}

void cGameTriggerVolumeServices::SetActionCameraHeading(float heading) {
    cScene* scene = GetGameServicesScene();
    cCameraDirector* director = scene != nullptr ? scene->GetCameraDirector() : nullptr;
    // The director was reached through the scene, so its test covers the scene used here as well.
    if (director != nullptr) director->OnPropSetsHeading(scene->GetPlayer(scene->GetLocalUserPlayer()), heading);
}

// The game's answers of the handler services about actors, their controllers and the props they
// spawn with.
#include <cmath>
#include <cstdio>

#include "library/physicslib/common/physicsproxyobject.h"
#include "library/renderlib/common/boneslots.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/npcpartymanager/npcpartymanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/gameservices/handlerservices.h"
#include "source/common/ai/prestigepointsmanager/prestigepointsmanager.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorcomponents.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/camera/cameramanager.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

// Left neutral in these sections: the controllers' grips, carry offsets and voice lines (the player
// and NPC controllers answer them), the NPC status, party, script, boss and partner records (NPC AI,
// the bosses and the battles), combat's revive items, achievements and blob tracking (combat and the
// player's profile), and the grapples' zombie side (the zombies). The actors' position and heading are the
// handler services' own answers.

void cGameHandlerServices::Fall(cGameActor* actor) {
    // The call site's file and line go along with the request. An actor for which no components
    // are found gets no fall goal.
    if (cActorComponents* goals = GetActorComponents(actor)) goals->RequestGoalFall({}, __FILE__, __LINE__);
}

// Only an actor with an NPC status takes a name here. For a player, a null actor or a null name
// the call does nothing, so the old name stays.
void cGameHandlerServices::SetDisplayName(cGameActor* actor, const char* name) {
    cNPCStatusInfo* npc = actor != nullptr ? actor->GetNPCStatusInfo() : nullptr;
    if (npc == nullptr || name == nullptr) return;
    // The size of the destination bounds the copy, so a longer name is cut and still ends in a
    // null character. The "%s" format keeps a percent sign within the name from being read as a
    // conversion. sizeof gives the right bound only while mSpawnName is an array, not a pointer.
    std::snprintf(npc->mAIPart.mSpawnName, sizeof(npc->mAIPart.mSpawnName), "%s", name);
}

bool cGameHandlerServices::HasPendingHit(const cGameActor* actor) {
    return actor != nullptr && actor->GetStatusInfo().mPendingHit;
}

// Clears the same flag that HasPendingHit reads, so a caller that has dealt with a hit must call
// this or it will see the hit again.
void cGameHandlerServices::ClearPendingHit(cGameActor* actor) {
    if (actor != nullptr) actor->GetStatusInfo().mPendingHit = false;
}

// The scene comes from the actor and not from mScene, so an award with a null actor, or with one
// that is in no scene, is dropped without notice.
void cGameHandlerServices::AwardPrestigePointsAt(cGameActor* actor, int32_t points, const COORD3& position) {
    // One path for every award: the prestige manager pays the local player.
    cScene* scene = actor != nullptr ? actor->GetGameScene() : nullptr;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (cPrestigePointsManager* prestige = ai != nullptr ? ai->GetPrestigePointsManager() : nullptr)
        prestige->AwardAt(actor, points, position);
}

void cGameHandlerServices::RequestReaction(cGameActor* actor, int32_t kind, float direction, float value) {
    if (actor != nullptr) actor->GetStatusInfo().RequestReaction(kind, direction, value);
}

void cGameHandlerServices::ThrowOffVehicle(cGameActor* actor, float heading, float damage, const COORD3& from) {
    // The cast gives null both for a null actor and for one that is not human, so the one test
    // below covers both.
    auto* human = dynamic_cast<cHumanActor*>(actor);
    if (human == nullptr) return;
    // The knockback goes in before the eject, so the heading, damage and source point are already
    // with the status when the human leaves the vehicle.
    human->GetStatusInfo().ApplyKnockback(heading, 0.0f, 0.0f, damage, from);
    human->Eject(true);
}

void cGameHandlerServices::SetVehicleUseState(cGameActor* actor, int32_t state) {
    if (actor != nullptr) actor->GetController().mVehicleState = state;
}

// A null prop is accepted and leaves the actor with no use target.
void cGameHandlerServices::SetUsedProp(cGameActor* actor, cDynamicProp* prop) {
    if (actor != nullptr) actor->GetStatusInfo().mUseTarget = prop;
}

// The answer comes from the actor's special state, not from a controller object. A null actor
// counts as not idle, so callers do not go on to use it.
bool cGameHandlerServices::HasIdleController(cGameActor* actor) {
    return actor != nullptr && !actor->IsBusyWithSpecialState();
}

bool cGameHandlerServices::IsActorActive(const cGameActor* actor) { return actor != nullptr && actor->IsActive(); }

void cGameHandlerServices::ClearPendingAnimation(cGameActor* actor) {
    if (actor != nullptr) actor->GetStatusInfo().ClearAnimRequest();
}

// Updates the animation controllers of the players and then of the NPCs with a step of zero. Empty
// player and NPC slots are passed over inside the lambda.
void cGameHandlerServices::UpdateAnimationControllers() {
    const cActorManager* actors = mScene != nullptr ? mScene->GetActorManager() : nullptr;
    if (actors == nullptr) return;
    auto step = [](cGameActor* actor) {
        if (actor == nullptr) return;
        // Only controllers 1 and 2 are updated; index 0 is left alone. An actor may lack either
        // one, so each is tested by itself.
        for (int32_t index : {1, 2})
            if (cAnimStateController* controller = actor->GetAnimController(index)) controller->Update(0.0f);
    };
    for (int32_t i = 0; i < MAX_USER_PLAYERS; ++i) step(actors->GetPlayer(i));
    for (int32_t slot = 0; slot < NUM_NPC_SLOTS; ++slot) step(actors->GetNPC(slot));
}

// Asks for the state through the actor's request path, whereas PlayAnimState below forces it.
void cGameHandlerServices::RequestAnimationState(cGameActor* actor, int32_t state, int32_t controller) {
    if (actor != nullptr) actor->RequestAnimState(state, controller);
}

void cGameHandlerServices::PlayAnimState(cGameActor* actor, int32_t state, int32_t controller) {
    if (actor != nullptr) actor->ForceAnimState(state, controller);
}

void cGameHandlerServices::SetPositionAndHeading(cGameActor* actor, const COORD3& position, float heading) {
    if (actor != nullptr) actor->SetAnimFrame(position, heading);
}

// Puts the actor upright along the world's Y axis, whatever tilt it had. Position and heading are
// not passed.
void cGameHandlerServices::SetActorUpVector(cGameActor* actor) {
    if (actor != nullptr) actor->SetUpAxis(COORD3(0.0f, 1.0f, 0.0f));
}

// Turns the actor to the heading its root bone has in the current pose. Whenever the pose gives no
// usable direction the old heading is kept.
void cGameHandlerServices::SetRootFromBone(cGameActor* actor) {
    if (actor == nullptr) return;
    const MATRIX44* root = actor->FindBoneMatrix(actor->FindBoneIndex(BONE_ROOT));
    // A bone matrix means nothing until a pose has been built at least once, so a build count of
    // zero stops here even if a matrix was found.
    if (root == nullptr || actor->GetPoseBuildCount() == 0) return;
    // The pose is in world space: the root bone's forward axis, flattened, gives the heading.
    const COORD3 forward = root->TransformVector(COORD3(0.0f, 0.0f, 1.0f));
    // The finite tests are needed because a NaN compares false with the threshold and would pass
    // it. The limit is on the squared length, so 1e-8 refuses a flattened axis shorter than
    // 0.0001, as when the bone points almost straight up and has no heading.
    if (!std::isfinite(forward.x) || !std::isfinite(forward.z) || forward.x * forward.x + forward.z * forward.z < 1e-8f)
        return;
    // The heading is measured from +Z towards +X, hence x as the first argument: a forward of (0,
    // 0, 1) gives 0 and one of (1, 0, 0) gives about 1.571.
    actor->SetHeading(std::atan2(forward.x, forward.z));
    // Comes after SetHeading, since the root is brought in line with the heading just stored.
    actor->SyncRootToHeading();
}

// Moves the actor and hands its present heading back in, so only the position is meant to change.
void cGameHandlerServices::SetAbsTransPosition(cGameActor* actor, const COORD3& position) {
    if (actor != nullptr) actor->SetAnimPosition(position, actor->GetHeading());
}

void cGameHandlerServices::SetProxyFilter(cGameActor* actor, uint32_t filter) {
    if (actor == nullptr || actor->mProxy == nullptr) return;
    // The mask must be written before the update below, which would otherwise run with the old
    // filter still in the proxy.
    actor->mProxy->mMask = filter;
    actor->UpdateProxyCollisionFilter();
}

void cGameHandlerServices::SetProxyMotionType(cGameActor* actor, int32_t type) {
    if (actor == nullptr || actor->mProxy == nullptr) return;
    // Only the kit's motion types; anything else would leave the proxy in no state it knows.
    if (type != MOTION_DYNAMIC && type != MOTION_SPHERE_INERTIA && type != MOTION_KEYFRAMED && type != MOTION_FIXED)
        return;
    // The cast relies on the check above, which lets through only values that the enum names.
    actor->mProxy->SetMotionType(static_cast<eMotionType>(type));
}

void cGameHandlerServices::RestoreProxyMotionType(cGameActor* actor) {
    if (actor != nullptr && actor->mProxy != nullptr) actor->mProxy->RestoreMotionType();
}

void cGameHandlerServices::UpdateProxyCollisionFilter(cGameActor* actor) {
    if (actor != nullptr) actor->UpdateProxyCollisionFilter();
}

// Zero is the answer for a null actor and for one without a proxy, so a caller cannot tell these
// from a proxy whose mask is zero.
uint32_t cGameHandlerServices::GetProxyFilter(const cGameActor* actor) {
    return actor != nullptr && actor->mProxy != nullptr ? actor->mProxy->mMask : 0;
}

// Writes the durability that GetPropHealth reads back. The value is stored as given, with no
// clamping.
void cGameHandlerServices::SetPropHealth(cDynamicProp* prop, float health) {
    if (prop != nullptr) prop->mDurability = health;
}

void cGameHandlerServices::SetGroupMode(cGameActor* actor, int32_t mode) {
    if (cNPCStatusInfo* npc = actor != nullptr ? actor->GetNPCStatusInfo() : nullptr) npc->SetGroupMode(mode);
}

// Turns the survivor's hash into its item definition, which the AV manager takes together with the
// zombie's index and body type. The zombie and both managers must be there before the lookup is
// tried.
void cGameHandlerServices::TrackZombifiedSurvivor(uint32_t survivorHash, cZombieInfo* zombie) {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr;
    if (zombie == nullptr || environment == nullptr || av == nullptr) return;
    const cAssetFactoryObject* survivor = environment->FindItemDefinitionByHash(survivorHash);
    if (survivor == nullptr) {
        dbLog("TrackZombifiedSurvivor: no survivor definition 0x%x, dropped\n", survivorHash);
        return;
    }
    av->TrackZombifiedSurvivor(survivor, zombie->GetZombieIndex(), zombie->mBodyType);
}

bool cGameHandlerServices::IsDowned(const cGameActor* actor) {
    return actor != nullptr && actor->GetStatusInfo().mDowned;
}

// Turns the camera to the given heading without changing its tilt.
void cGameHandlerServices::SetCarryCameraHeading(float heading) {
    const cCameraDirector* director = mScene != nullptr ? mScene->GetCameraDirector() : nullptr;
    cCameraManager* manager = director != nullptr ? director->GetCameraManager() : nullptr;
    if (manager == nullptr) return;
    // The current and the base orientation each keep their own pitch. With a heading of 1.5, a
    // pitch of 0.2 and a base pitch of 0.1, the camera gets (1.5, 0.2) and the base (1.5, 0.1).
    // Setting only one of them would leave the two headings apart.
    manager->SetHeadingPitch(heading, manager->GetPitch());
    manager->SetBaseHeadingPitch(heading, manager->GetBasePitch());
}

cGameActor* cGameHandlerServices::GetCarrier(const cGameActor* actor) {
    return actor != nullptr ? actor->GetStatusInfo().mCarrier.Get() : nullptr;
}

// Zero covers a null actor and one without a character definition, as well as a definition whose
// kind is zero.
int32_t cGameHandlerServices::GetCarryKind(const cGameActor* actor) {
    const cNPCItem* character = actor != nullptr ? actor->GetCharacterDefinition() : nullptr;
    return character != nullptr ? character->mCarryKind : 0;
}

void cGameHandlerServices::DropCarried(cGameActor* actor, int32_t mode) {
    if (actor != nullptr) actor->GetStatusInfo().DropHeldObject(mode);
}

void cGameHandlerServices::SetActorAnimRequest(cGameActor* actor, int32_t state, cGameActor* target,
                                               const COORD3& position, float heading, int32_t flags) {
    if (actor == nullptr) return;
    // The position is handed over as three separate floats, and the null and zero before it fill
    // arguments this service has no values for. The cast of the flags keeps their bits, so -1
    // becomes 0xFFFFFFFF.
    actor->GetStatusInfo().SetAnimRequest(state, target, nullptr, 0, position.x, position.y, position.z, heading,
                                          static_cast<uint32_t>(flags));
}

// Raises the flag on the scene's time manager and does nothing else. Without a scene or a time
// manager the call has no effect.
void cGameHandlerServices::SetGameOver() {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    if (cTimeManager* clock = ai != nullptr ? ai->GetTimeManager() : nullptr) clock->mGameOver = true;
}

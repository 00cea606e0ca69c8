// A door's questions answered by the physics world, the level and the actors.
#include "source/common/ai/gameservices/doorservices.h"

#include "library/physicslib/common/physicsobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/interface/playerinterface.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/layoutobjects.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

constexpr uint32_t TYPE_VEHICLE = 256;

cGameDoorServices gDoorServices;

}  // namespace

// Only vehicles block the ray; a wall or any other object in between does not. That is why all
// hits are gathered instead of the nearest one, as a vehicle behind something else still has to
// count. Hits without a physics object are passed over, and at most MAX_RAY_HITS are looked at.
bool cGameDoorServices::IsRayBlocked(cScene*, const COORD3& from, const COORD3& to) {
    cRayCastHit hits[cWorldPhysics::MAX_RAY_HITS];
    const int32_t count = WorldRayCastAll(nullptr, from, to, hits, cWorldPhysics::MAX_RAY_HITS);
    for (int32_t i = 0; i < count; ++i)
        if (hits[i].mObject != nullptr && hits[i].mObject->mType == TYPE_VEHICLE) return true;
    return false;
}

// Moves players only; any other actor, a missing name or a scene without a layout ends the call
// without a log line.
void cGameDoorServices::TeleportInLevel(cGameActor* user, const char* spawnPoint) {
    if (user == nullptr || !user->IsPlayer() || spawnPoint == nullptr) return;
    cScene* scene = user->GetGameScene();
    const cLayoutObjectManager* layout = scene != nullptr ? scene->GetLayoutObjectManager() : nullptr;
    if (layout == nullptr) return;
    // Names are compared by hash, and the wanted one is worked out once before the walk. The first
    // spawn point that matches is used, so a second one of the same name is not reached.
    const uint32_t wanted = HashName(spawnPoint);
    for (cAssetFactoryObject* object = layout->GetNextObject(cSpawnPoint::TYPE, nullptr); object != nullptr;
         object = layout->GetNextObject(cSpawnPoint::TYPE, object)) {
        const char* name = object->GetName();
        if (name == nullptr || HashName(name) != wanted) continue;
        const cSpawnPoint& point = *static_cast<const cSpawnPoint*>(object);
        // Each player has a position set of its own at the point.
        int32_t set = user->GetPlayerIndex();
        // An index outside the point's position sets falls back to set 0, which keeps both array
        // reads below in range.
        if (set < 0 || set >= cSpawnPoint::NUM_POSITIONS) set = 0;
        // The point stores its rotation in degrees while the controller gets radians: 90 becomes
        // about 1.571.
        user->GetController().Warp(point.mLocation[set], point.mRotation[set] * DEGREES_TO_RADIANS);
        return;
    }
    dbLog("[Door] No spawn point \"%s\" in this level to teleport to\n", spawnPoint);
}

// The scene is ignored because the level is a single process-wide instance; -1 means that there is
// none.
int32_t cGameDoorServices::GetCurrentLevel(cScene*) {
    const cLevel* level = cLevel::Instance();
    return level != nullptr ? level->GetLevelId() : -1;
}

// The spot and heading are not used: the state is requested wherever the user stands, so a caller
// that needs an exact place has to move the user itself.
void cGameDoorServices::RequestUserAnimation(cGameActor* user, int32_t state, const COORD3&, float) {
    if (user != nullptr) user->RequestAnimState(state, cGameActor::MAIN_ANIM_CONTROLLER);
}

// Gives 0 for a missing actor or one that is no player, the same answer as for the player with
// index 0.
int32_t cGameDoorServices::GetPlayerIndex(const cGameActor* actor) {
    return actor != nullptr && actor->IsPlayer() ? actor->mIndex : 0;
}

void cGameDoorServices::ResetAction(cGameActor* user, int32_t action) {
    cScene* scene = user != nullptr ? user->GetGameScene() : nullptr;
    if (cPlayerInterface* buttons = scene != nullptr ? scene->GetPlayerInterface() : nullptr)
        buttons->ResetAction(user, action);
}

// The key item number is looked up among the tracker's skills. The actor is ignored, so every user
// gets the same answer, and without a tracker the answer is no.
bool cGameDoorServices::HasKeyItem(const cGameActor*, int32_t keyItem) {
    const cGameData* data = cGameData::Instance();
    const cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr;
    return tracker != nullptr && tracker->HasSkill(keyItem);
}

// The door's event goes to the missions of the user's scene, or the game scene's without a user.
bool cGameDoorServices::OfferMissionEvent(uint32_t eventHash, cGameActor* user) {
    cScene* scene = user != nullptr ? user->GetGameScene() : nullptr;
    if (scene == nullptr && cGame::Instance() != nullptr) scene = cGame::Instance()->GetGameScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
    // True only when a mission manager was found and itself answered true; a missing manager looks
    // the same as an event that no mission took.
    return missions != nullptr && missions->SendEventToMissions(eventHash, user);
}

namespace {

// A scene that is passed in wins, and null or no argument means the running game's scene. The
// result is null when no scene or AI manager is there.
cMissionManager* GameSceneMissions(cScene* scene = nullptr) {
    if (scene == nullptr && cGame::Instance() != nullptr) scene = cGame::Instance()->GetGameScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetMissionManager() : nullptr;
}

}  // namespace

bool cGameDoorServices::IsMissionPlayable(uint32_t missionHash) {
    cMissionManager* missions = GameSceneMissions();
    const cMission* mission = missions != nullptr ? missions->FindMissionByHash(missionHash) : nullptr;
    // Only a mission that was found can refuse. An unknown hash or a missing mission manager
    // counts as playable, so a door tied to either is not held shut by this answer.
    return mission == nullptr || mission->IsPlayable();
}

// The state is filed under the hash of the placement's name, so a door without a placement or name
// is not remembered, and two placements sharing a name share one record.
void cGameDoorServices::RecordDoorState(const cDoor& door) {
    const cDoorPlacement* placement = door.GetPlacement();
    const cDynamicProp* owner = door.GetOwner();
    cMissionManager* missions = GameSceneMissions(owner != nullptr ? owner->mScene : nullptr);
    if (placement == nullptr || placement->GetName() == nullptr || missions == nullptr) return;
    missions->RememberDoorState(HashName(placement->GetName()), door.GetState());
}

// Hashes the name the same way as RecordDoorState, so both arrive at the same key. A missing or
// empty name, or no mission manager, gives -1 before anything is looked up.
int32_t cGameDoorServices::GetRecordedDoorState(const char* placementName) {
    cMissionManager* missions = GameSceneMissions();
    if (placementName == nullptr || placementName[0] == '\0' || missions == nullptr) return -1;
    return missions->GetRememberedDoorState(HashName(placementName));
}

// A held prop without a physics object counts as holding nothing physical.
bool cGameDoorServices::HoldsPhysicalObject(const cGameActor* actor) {
    const cDynamicProp* held = actor != nullptr ? actor->GetStatusInfo().GetHeldObject() : nullptr;
    return held != nullptr && held->GetPhysicsObject() != nullptr;
}

// Any value of the bar other than 0 keeps the actor from using doors; a call without an actor is
// allowed through.
bool cGameDoorServices::MayUseDoors(const cGameActor* actor) {
    return actor == nullptr || actor->GetStatusInfo().mDoorUseBar == 0;
}

void InstallDoorServices() { SetDoorServices(&gDoorServices); }

// The comparison protects a set that was installed after this one: only the own set is taken out.
void RemoveDoorServices() {
    if (&GetDoorServices() == &gDoorServices) SetDoorServices(nullptr);
}

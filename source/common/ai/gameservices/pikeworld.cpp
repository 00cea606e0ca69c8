// The game's answer of the pike world: the drop points are the level's trigger volumes
// "drop_point%02d", the launchers its props "zombie_launcher%02d", the zombies the zombie manager's
// and their ragdolls the zombie ragdoll slots, the players the scene's actors and the buttons the
// controller's minigame commands.
#include <cstdio>

#include "library/frontendlib/common/femanager.h"
#include "library/physicslib/common/ragdollphysicsobject.h"
#include "library/renderlib/common/model.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/ai/gameservices/minigameworlds.h"
#include "source/common/ai/interface/playerinterface.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/minigamemanager/minigamepike.h"
#include "source/common/ai/physics/zombieragdoll.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombiequeries.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/assetmanagers/zombieroutines.h"
#include "source/common/assets/gameactors/actorstatusinfo/actorstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/goals/vehiclegoals.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/controller.h"
#include "source/common/core/controlmapdata.h"
#include "source/common/core/playerattributes.h"
#include "source/common/core/scene.h"
#include "source/common/fe/feeventnames.h"

namespace {

// Both record bits go through MarkRecord on the same zombie record. This one is set in
// StartRagdoll, while the one below follows the hold and is set and cleared in Hold.
constexpr uint32_t RECORD_RAGDOLLED = 0x2000;
constexpr uint32_t RECORD_HELD_BY_MINIGAME = minigameworlds::RECORD_HELD_BY_MINIGAME;
constexpr int32_t SHARED_POOL = 4;
constexpr int32_t QUIET_DESTROY = 3;
constexpr int32_t ANIM_CATCH = 466;
constexpr int32_t ANIM_LOSE = 462;
constexpr uint32_t LAUNCH_ANIMATION_KEY = 2;
constexpr uint32_t LAUNCH_NODE = HashName("launch");
constexpr int32_t NODE_TYPE_LOCATOR = 0;
constexpr const char* PIKE_ITEM = "MinigamePike";
// Index 0 and 1 here are the "part" used throughout the marker code: part 0 turns by DrawMarker's
// spinA and part 1 by spinB.
constexpr int32_t MARKER_SHARED_MODELS[2] = {120, 121};
constexpr int32_t MARKER_SHARED_RESOURCE = 28;
constexpr int32_t MARKER_PASSES = 5;
// The landing point strikes the limb whose bones lie within half a metre of it.
constexpr float LIMB_HIT_RADIUS = 0.5f;
// Equal to LIMB_ATTACK below only by number: this is a result ApplyLimbHit returns, the other an
// argument of the limb explosion event.
constexpr int32_t NO_LIMB = 8;
constexpr int32_t LIMB_ATTACK = 8;
constexpr float LIMB_MAGNITUDE = 1.0f;

// Looks the volume up by name on every call and keeps nothing, so a change of level needs no reset
// here. Index 3 gives "drop_point03"; the two digits are a minimum width, so 100 gives
// "drop_point100". The buffer holds the ten letters, up to five digits and the terminator. Null
// comes back when the scene, one of its managers or the volume is missing.
cTriggerVolumeProp* Volume(cScene* scene, int32_t index) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    if (environment == nullptr) return nullptr;
    char name[16];
    std::snprintf(name, sizeof(name), "drop_point%02d", index);
    return environment->FindTriggerVolume(name);
}

// Same lookup as Volume, but the environment manager is asked by the hash of the name: index 7
// hashes "zombie_launcher07". The name must match the level's prop exactly, padding included, or
// the launcher counts as absent.
cDynamicProp* Launcher(cScene* scene, int32_t index) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    if (environment == nullptr) return nullptr;
    char name[24];
    std::snprintf(name, sizeof(name), "zombie_launcher%02d", index);
    return environment->FindPropByName(HashName(name));
}

using minigameworlds::MarkRecord;

// A zombie the pike holds keeps updating wherever it flies: the update selection would otherwise stop
// one far from the players before its ragdoll starts.
void Hold(cScene* scene, int32_t index, bool held) {
    // The record's mark is written before the priority info is looked up, so it changes even when
    // there is no info to carry the update request.
    MarkRecord(scene, index, RECORD_HELD_BY_MINIGAME, held);
    cZombieManager* zombies = minigameworlds::Zombies(scene);
    tZombiePriorityCalcInfo* calc = zombies != nullptr && index >= 0 ? zombies->GetPriorityCalcInfo(index) : nullptr;
    if (calc == nullptr) return;
    // Only the one request bit changes; the other bits of the word belong to other users and must
    // survive, hence the OR and the masked AND rather than an assignment.
    calc->mStateWord = held ? calc->mStateWord | tZombiePriorityCalcInfo::KEEP_UPDATING_REQUEST
                            : calc->mStateWord & ~tZombiePriorityCalcInfo::KEEP_UPDATING_REQUEST;
}
using minigameworlds::Zombie;
using minigameworlds::Zombies;

// Null covers three cases alike: no zombie at the index, a zombie without a ragdoll, and a ragdoll
// without its physics object. GetZombieMotion then reports no speed and ApplyImpulse does nothing.
cRagdollPhysicsObject* Body(cScene* scene, int32_t index) {
    cZombieInfo* zombie = Zombie(scene, index);
    cZombieRagdoll* ragdoll = zombie != nullptr ? zombie->GetRagdoll() : nullptr;
    return ragdoll != nullptr ? ragdoll->mRagdoll : nullptr;
}

// Accepts indices from 0 to NUM_PLAYERS - 1 and gives null for the rest, so a "no winner" value
// such as -1 can be passed in. A valid index may still have no actor; the callers here test the
// result before dereferencing it.
cGameActor* Player(cScene* scene, int32_t player) {
    return scene != nullptr && player >= 0 && player < cMiniGameInterface::NUM_PLAYERS ? scene->GetPlayer(player) : nullptr;
}

// Turns the pike minigame's questions into calls on the scene. Zombies, players, volumes and
// launchers are named by index and looked up afresh on each call, so no pointer to them is kept
// here; the marker models are the only state. A zombie goes from CreateZombie, which holds it,
// through GetRagdollState until it can take a ragdoll, then StartRagdoll, ActivateRagdoll and the
// impulses, and ends in ReleaseZombie. A missing object gives false, -1 or a neutral value, or the
// call does nothing.
class cGamePikeWorld : public cPikeWorld {
public:
    // The current screen hears of the success, event code 7 (the game show's pike screen shows it).
    void ShowPikeSuccess() override { cFEManager::SendEvent({PIKE_SUCCESS_KIND, feevents::HASH_PIKE_SUCCESS, 0, 0}); }
    static constexpr int32_t PIKE_SUCCESS_KIND = 7;
    // On false the caller's position is left as it was, so it must not be read without testing the
    // result.
    bool FindDropPoint(cScene* scene, int32_t index, COORD3* position) override {
        const cTriggerVolumeProp* volume = Volume(scene, index);
        if (volume == nullptr) return false;
        *position = volume->mPosition;
        return true;
    }
    // Writes into the level's own volume, not a copy: FindDropPoint and DropPointContains work
    // from the moved position from then on.
    void PlaceDropPoint(cScene* scene, int32_t index, const COORD3& position, bool active) override {
        if (cTriggerVolumeProp* volume = Volume(scene, index)) {
            volume->mPosition = position;
            volume->mActive = active;
        }
    }
    bool DropPointContains(cScene* scene, int32_t index, const COORD3& point) override {
        const cTriggerVolumeProp* volume = Volume(scene, index);
        return volume != nullptr && volume->ContainsPoint(point);
    }
    bool FindLauncher(cScene* scene, int32_t index) override { return Launcher(scene, index) != nullptr; }
    bool FireLauncher(cScene* scene, int32_t index, COORD3* node, COORD3* forward) override {
        cDynamicProp* launcher = Launcher(scene, index);
        if (launcher == nullptr) return false;
        // Played before the matrices are read, and only once the launcher is known to exist, so a
        // false return means nothing was started.
        launcher->PlayAnimation(LAUNCH_ANIMATION_KEY, 0, 0, 0, false);
        const MATRIX44 world = launcher->GetWorldMatrix();
        // A launcher model without the "launch" locator fires from the prop's own origin and
        // orientation. The forward vector below is the z axis of whichever matrix was chosen: (0,
        // 0, 1) for an unrotated launcher. It is not normalised, so a scaled matrix gives a scaled
        // vector.
        const MATRIX44 at = launcher->FindModelNode(NODE_TYPE_LOCATOR, LAUNCH_NODE) != nullptr
                                ? launcher->GetNodeMatrix(NODE_TYPE_LOCATOR, LAUNCH_NODE, &world, false)
                                : world;
        *node = at.GetTranslation();
        *forward = {at.At(0, 2), at.At(1, 2), at.At(2, 2)};
        return true;
    }
    // Returns the index the other zombie calls take, or -1 when there is no zombie manager or it
    // could not supply a zombie. The body type is passed on as the request's set within the shared
    // pool.
    int32_t CreateZombie(cScene* scene, int32_t bodyType, const COORD3& position) override {
        cZombieManager* zombies = Zombies(scene);
        if (zombies == nullptr) return -1;
        tZombieCreateRequest request;
        request.mPool = SHARED_POOL;
        request.mSet = bodyType;
        request.mPosition = position;
        request.mFlags = tZombieCreateRequest::FLAG_START_UPDATING;
        cZombieInfo* zombie = zombies->CreateRandomizedZombie(request);
        if (zombie == nullptr) return -1;
        // The hold is set before the index is handed out, so the caller never has a zombie that is
        // not held. It lasts until SetZombieHeld clears it or ReleaseZombie ends it.
        Hold(scene, zombie->GetZombieIndex(), true);
        return zombie->GetZombieIndex();
    }
    void SetZombieHeld(cScene* scene, int32_t zombie, bool held) override { Hold(scene, zombie, held); }
    // The state tells the caller which step is due. GONE: no zombie at the index. WAITING: no
    // ragdoll and no active animation yet, so it is too early to start one. NONE: animated, ready
    // for StartRagdoll. STARTED: a ragdoll exists but is not in its active state. ACTIVE: the
    // ragdoll is running.
    int32_t GetRagdollState(cScene* scene, int32_t index) override {
        cZombieInfo* zombie = Zombie(scene, index);
        if (zombie == nullptr) return RAGDOLL_GONE;
        const cZombieRagdoll* ragdoll = zombie->GetRagdoll();
        // A ragdoll takes its bones from the zombie's pose, which its first update gives it.
        const tZombieUpdateInfo* info = zombie->GetUpdateInfo();
        if (ragdoll == nullptr) return info != nullptr && info->mAnimationActive ? RAGDOLL_NONE : RAGDOLL_WAITING;
        return ragdoll->mState == cZombieRagdoll::STATE_ACTIVE ? RAGDOLL_ACTIVE : RAGDOLL_STARTED;
    }
    void StartRagdoll(cScene* scene, int32_t index) override {
        cZombieInfo* zombie = Zombie(scene, index);
        if (zombie == nullptr) return;
        // Marked before the ragdoll starts, so whatever StartRagdoll sets off already finds the
        // record flagged.
        MarkRecord(scene, index, RECORD_RAGDOLLED, true);
        zombie->StartRagdoll(1, 0, true);
    }
    // Does nothing while the zombie has no ragdoll. The request is not remembered, so it has to
    // come after StartRagdoll has produced one.
    void ActivateRagdoll(cScene* scene, int32_t index) override {
        cZombieInfo* zombie = Zombie(scene, index);
        if (cZombieRagdoll* ragdoll = zombie != nullptr ? zombie->GetRagdoll() : nullptr) ragdoll->Activate();
    }
    // The position is the zombie's and the speed its ragdoll's, squared to spare a root: a
    // velocity of (3, 0, 4) gives 25, so a limit of 5 has to be compared as 25.
    bool GetZombieMotion(cScene* scene, int32_t index, COORD3* position, float* speedSq) override {
        const cZombieInfo* zombie = Zombie(scene, index);
        if (zombie == nullptr) return false;
        *position = zombie->GetPosition();
        const cRagdollPhysicsObject* body = Body(scene, index);
        // Without a body the speed reads 0, the same as a body at rest. A caller waiting for a
        // zombie to settle has to check GetRagdollState too.
        const COORD3 velocity = body != nullptr ? body->GetLinearVelocity() : COORD3{0.0f, 0.0f, 0.0f};
        *speedSq = velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z;
        return true;
    }
    // Impulses are dropped, not stored, while there is no physics body; applied too early they are
    // lost.
    void ApplyImpulse(cScene* scene, int32_t index, const COORD3& linear, const COORD3& angular) override {
        if (cRagdollPhysicsObject* body = Body(scene, index)) {
            body->ApplyLinearImpulse(linear);
            body->ApplyAngularImpulse(angular);
        }
    }
    // Finds the limb and bursts nothing; that is left to ExplodeLimbs. A missing zombie gives
    // NO_LIMB.
    int32_t ApplyLimbHit(cScene* scene, int32_t index, const COORD3& point) override {
        const cZombieInfo* zombie = Zombie(scene, index);
        return zombie != nullptr ? zombiequeries::FindNearestLimb(*zombie, point, LIMB_HIT_RADIUS, true) : NO_LIMB;
    }
    void ExplodeLimbs(cScene* scene, int32_t index, uint32_t limbBits) override {
        cZombieInfo* zombie = Zombie(scene, index);
        if (zombie == nullptr) return;
        cZombieExplodeLimbsBroadcastEvent explode;
        // Each machine's ragdoll lands on its own floor, so each bursts its own zombie's limb.
        explode.Set(scene, LIMB_ATTACK, LIMB_MAGNITUDE, COORD3(0.0f, -1.0f, 0.0f), static_cast<int32_t>(limbBits), zombie,
                    nullptr, nullptr);
        BroadcastMiniGameEvent(scene, explode, BROADCAST_LOCAL_ONLY, __FILE__, __LINE__);
    }
    void ReleaseZombie(cScene* scene, int32_t index) override {
        // The zombie is looked up first so that an index whose record is already empty neither
        // changes a mark nor requests a destruction.
        if (cZombieManager* zombies = Zombie(scene, index) != nullptr ? Zombies(scene) : nullptr) {
            // The record's next zombie must not inherit the hold.
            Hold(scene, index, false);
            zombies->RequestDestroyZombie(index, QUIET_DESTROY);
        }
    }
    void CatchZombie(cScene* scene, int32_t index, int32_t winner) override {
        cZombieInfo* zombie = Zombie(scene, index);
        cGameActor* actor = Player(scene, winner);
        // Both sides are needed before anything changes, so a catch never leaves a zombie held by
        // nobody or a player grappling nothing.
        if (zombie == nullptr || actor == nullptr) return;
        // Switched on explicitly, whatever the update and render selection last decided, since the
        // caught zombie must move and be seen on the pike.
        zombie->SetUpdating(true, scene);
        zombie->SetRendered(true);
        // On the winner's pike: held by the winner, who grapples it.
        if (zombie->mUpdateInfo != nullptr) zombie->mUpdateInfo->mHoldingActor = actor;
        // The player's half of the link, matching the holding actor set on the zombie above. It is
        // stored before the animation is requested, so the catch animation finds its zombie in
        // place.
        actor->GetStatusInfo().mGrappledZombie = zombie;
        actor->GetStatusInfo().SetAnimRequest(ANIM_CATCH, nullptr, nullptr, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0);
    }
    // As the wheelbarrow counts its burns: the record's first counter.
    void CountWin(cScene* scene, int32_t winner) override {
        if (cPlayerAttributes* attributes = scene != nullptr ? scene->GetPlayerAttributes(winner) : nullptr)
            ++attributes->mLevels[0];
    }
    // Only the reacting player is required. If the winner's index has no actor, the animation is
    // still requested, with null in the winner's place.
    void ReactToWinner(cScene* scene, int32_t player, int32_t winner) override {
        cGameActor* actor = Player(scene, player);
        if (actor != nullptr)
            actor->GetStatusInfo().SetAnimRequest(ANIM_LOSE, Player(scene, winner), nullptr, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0);
    }
    void ClearReaction(cScene*, cGameActor* actor) override {
        if (actor != nullptr) actor->GetStatusInfo().ClearAnimRequest();
    }
    void HoldPlayerBlend(cScene* scene, int32_t player) override {
        cGameActor* actor = Player(scene, player);
        if (actor == nullptr) return;
        // Value and flag are written together. Nothing in this class resets the flag.
        actor->GetStatusInfo().mMinigameValue = 0.0f;
        actor->GetStatusInfo().mMinigameFlag = 1;
    }
    bool GetPlayerPosition(cScene* scene, int32_t player, COORD3* out) override {
        const cGameActor* actor = Player(scene, player);
        if (actor == nullptr) return false;
        *out = actor->GetPosition();
        return true;
    }
    // A player without an actor counts as having nothing pending, so a wait for animations to
    // finish does not hang on an empty slot.
    bool HasPendingAnimation(cScene* scene, int32_t player) override {
        const cGameActor* actor = Player(scene, player);
        return actor != nullptr && actor->GetStatusInfo().HasAnimRequest();
    }
    void ReadButtons(cScene* scene, int32_t* pressed, int32_t* count) override {
        *pressed = cMiniGamePike::NO_BUTTON;
        *count = 0;
        // The results are already set to "nothing pressed" above, so returning early without a
        // controller slot leaves them valid.
        const int32_t slot = cPlayerInterface::SlotOf(scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr);
        if (slot < 0) return;
        // The order is the numbering the caller receives: A is 0, B 1, X 2 and Y 3.
        static constexpr int32_t COMMANDS[] = {COMMAND_PLAYER_MINIGAME_A, COMMAND_PLAYER_MINIGAME_B,
                                               COMMAND_PLAYER_MINIGAME_X, COMMAND_PLAYER_MINIGAME_Y};
        for (int32_t button = 0; button < 4; ++button) {
            if (!cController::GetDigital(COMMANDS[button], slot)) continue;
            *pressed = button;
            // Counts every button found while the index keeps only the last. A and X together give
            // index 2 and count 2, so the count is what tells a single press from several at once.
            ++*count;
        }
    }
    bool GivePike(cScene* scene, int32_t colourIndex) override {
        cItemManager* items = cItemManager::Instance();
        cBaseItem* item = items != nullptr ? static_cast<cBaseItem*>(items->FindByName(PIKE_ITEM, nullptr)) : nullptr;
        cGameActor* actor = scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
        cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
        cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
        // Everything is resolved before an instance id is drawn, so a failed call has no effect.
        if (item == nullptr || actor == nullptr || environment == nullptr || broadcasts == nullptr) return false;
        cPropCreationParams params;
        params.mInstanceId = environment->NewPropInstanceId();
        params.mPosition = actor->GetPosition();
        params.mItemDefinition = item;
        params.mName.Set(PIKE_ITEM);
        params.mFlags = cPropCreationRequestBroadcastEvent::FLAG_SUB_TYPE;
        cPropCreationRequestBroadcastEvent request;
        request.SetFromParams(params);
        // The colour travels as the request's sub-type, announced by FLAG_SUB_TYPE. It is written
        // after SetFromParams, where filling the request cannot overwrite it.
        request.mSubType = colourIndex;
        // Creation and attachment go out as one event, so the pike is not first created loose in
        // the world. The true below says the event was sent, not that the player already holds the
        // pike.
        cCreatePropAndAttachToPlayerBroadcastEvent event(actor, false, false, request, false);
        event.mRoutingMode = BROADCAST_NORMAL;
        broadcasts->Broadcast(event, __FILE__, __LINE__);
        return true;
    }
    // Each marker is an instance of each of the two shared marker models; a level without them draws
    // no markers.
    void CreateMarkers(cScene*) override {
        // Frees the previous instances first; otherwise a second call would overwrite their
        // pointers and leak them.
        ReleaseMarkers(nullptr);
        cAssetManager* assets = cAssetManager::Instance();
        if (assets == nullptr) return;
        // A negative id means there is no such resource, and the instances then keep the textures
        // they were created with.
        const int32_t resource = assets->GetSharedResourceId(MARKER_SHARED_RESOURCE);
        for (int32_t part = 0; part < 2; ++part) {
            const cModel* model = assets->GetSharedModel(MARKER_SHARED_MODELS[part]);
            // The source model and its id are remembered so that DrawMarker can tell whether the
            // shared model is still the one the instances were made from.
            mMarkerSources[part] = model;
            mMarkerIds[part] = assets->GetSharedModelId(MARKER_SHARED_MODELS[part]);
            for (int32_t marker = 0; model != nullptr && marker < cMiniGamePike::NUM_MARKERS; ++marker) {
                cModel* instance = model->CreateInstance(false);
                if (instance != nullptr && resource >= 0) instance->SetTextureSet(resource);
                mMarkers[marker][part] = instance;
            }
        }
    }
    void ReleaseMarkers(cScene*) override {
        for (auto& marker : mMarkers)
            for (cModel*& instance : marker) {
                // These instances are owned here. Nulling each pointer makes a repeated release
                // harmless, as deleting null does nothing.
                delete instance;
                instance = nullptr;
            }
        mMarkerSources[0] = mMarkerSources[1] = nullptr;
        mMarkerIds[0] = mMarkerIds[1] = -1;
    }
    void DrawMarker(cScene*, int32_t marker, const COORD3& position, float scale, float spinA, float spinB) override {
        if (marker < 0 || marker >= cMiniGamePike::NUM_MARKERS) return;
        cAssetManager* assets = cAssetManager::Instance();
        const float spins[2] = {spinA, spinB};
        for (int32_t part = 0; part < 2; ++part) {
            cModel* instance = mMarkers[marker][part];
            // A level's release frees the shared models: instances of an old one are never drawn.
            if (instance == nullptr || assets == nullptr || assets->GetSharedModel(MARKER_SHARED_MODELS[part]) != mMarkerSources[part] ||
                assets->GetSharedModelId(MARKER_SHARED_MODELS[part]) != mMarkerIds[part])
                continue;
            // Each part has its own angle about the vertical axis, so the two can turn at
            // different rates around the same position and scale.
            const QUAT turn = QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), spins[part], false);
            const MATRIX44 world = MATRIX44::FromScaleQuatTranslation(COORD3(scale, scale, scale), turn, position);
            instance->DrawWithMatrix(world, false, 0, 0, 0, false, MARKER_PASSES);
        }
    }

private:
    // Owned instances, indexed by marker and then by part. A null entry is skipped when drawing.
    cModel* mMarkers[cMiniGamePike::NUM_MARKERS][2] = {};
    // Not owned and never dereferenced by DrawMarker, only compared, since the model may have been
    // freed since.
    const cModel* mMarkerSources[2] = {};
    int32_t mMarkerIds[2] = {-1, -1};
};

// The single instance for the whole process. Its markers are shared too: CreateMarkers called for
// one scene replaces those made for another.
cGamePikeWorld gPikeWorld;

}  // namespace

// The goal hands over an untyped pointer and the cast is unchecked, so it must be exactly a
// cMiniGameManager or null.
bool PikeAdjustingByte(const void* minigames, int32_t player) {
    const auto* manager = static_cast<const cMiniGameManager*>(minigames);
    // Without a running pike, or for an index beyond the four players, the flag reads clear.
    if (manager == nullptr || manager->GetCurrentMiniGame() != cMiniGameManager::MINIGAME_PIKE) return false;
    if (player < 0 || player >= cMiniGameManager::NUM_MINIGAME_PLAYERS) return false;
    return manager->GetPikeMinigame().mPlayerBytes[player] != 0;
}

// Installs two separate hooks, the world for the minigame and the byte reader for the plant-pike
// goal. Both point at things of static lifetime, so calling it again just sets the same values.
void InstallPikeWorld() {
    SetPikeWorld(&gPikeWorld);
    cPlantPikeGoal::sPikeByte = PikeAdjustingByte;
}

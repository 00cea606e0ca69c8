// The game's answer of the lawnmower world: the droppers, gates and bikes are the level's props, the
// riders' bikes the vehicles of their status, the groups the zombie manager's zombies made on this
// machine, and the flowers "lwn_flower" props made on them.
#include "source/common/ai/gameservices/lawnmowerworld.h"

#include <cmath>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/broadcasthandlers.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropphysics.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/gameservices/minigameworlds.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/minigamemanager/minigamelawnmower.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/animation/animstatenames.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/gameactors/actorstatusinfo/actorstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/assets/level.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {

constexpr const char* FLOWER = "lwn_flower";
// Hashed once from the same name AttachFlower gives the prop's item, so FindFlower can compare
// numbers instead of strings.
constexpr uint32_t FLOWER_HASH = HashName(FLOWER);
constexpr uint32_t FLOWER_FILTER = 0x13cdbfb;
// This and the next value are bits of a creation record's mStateFlags and are tested with a mask,
// as other bits may be set beside them.
constexpr uint32_t RECORD_CORPSE = 0x100;
constexpr uint32_t RECORD_NOT_COUNTED = 0x2000;
constexpr int32_t ENTER_VEHICLE_FOR_CINEMATIC = 4;
constexpr int32_t FLOWER_BONE = 14;
constexpr int32_t RELEASE_ACTION = 8;
constexpr int32_t STAND_REQUEST = 62;
constexpr int32_t STAND_VALUE = 3;

using minigameworlds::Broadcasts;
using minigameworlds::Environment;
using minigameworlds::PropById;
using minigameworlds::Zombie;
using minigameworlds::Zombies;

cGameActor* Player(cScene* scene, int32_t player) {
    // The range is checked before the scene is asked, so a player of -1 or NUM_PLAYERS gives null
    // and never reaches GetPlayer.
    return scene != nullptr && player >= 0 && player < cMiniGameInterface::NUM_PLAYERS ? scene->GetPlayer(player) : nullptr;
}

// Null covers both a missing player and one who is on foot; a caller that must tell them apart
// asks HasPlayer as well.
cVehicle* RiddenVehicle(cScene* scene, int32_t player) {
    cGameActor* actor = Player(scene, player);
    return actor != nullptr ? actor->GetStatusInfo().GetVehicle() : nullptr;
}

// Keeps no state of its own: the scene comes with each call and props are named by instance id,
// not by pointer. The id is looked up again each time, so an id that no longer finds a prop makes
// the setters do nothing and the getters return false.
class cGameLawnmowerWorld : public cLawnmowerWorld {
public:
    void CreatePopulation(cScene* scene, int32_t player, const char* warehouse, int32_t count) override {
        cMinigameZombieFactoryCreateBroadcastEvent create;
        create.Set(player, warehouse, count);
        // Sends a request and returns nothing, so the caller learns how many zombies there are
        // through CountZombies.
        BroadcastMiniGameEvent(scene, create, BROADCAST_LOCAL_ONLY, __FILE__, __LINE__);
    }
    int32_t FindProp(cScene* scene, const char* name) override {
        cEnvironmentManager* environment = Environment(scene);
        cDynamicProp* prop = environment != nullptr ? environment->FindPropByName(HashName(name)) : nullptr;
        // The id is what the other prop methods take. A name that is not found gives -1, which
        // EnterExitVehicle reads as the ridden vehicle, so check it before passing it there.
        return prop != nullptr ? prop->GetInstanceId() : -1;
    }
    bool GetPropPosition(cScene* scene, int32_t id, COORD3* position) override {
        cDynamicProp* prop = PropById(scene, id);
        // On false the caller's position is left as it was.
        if (prop == nullptr || prop->mTransform == nullptr) return false;
        *position = prop->mTransform->mPosition;
        return true;
    }
    void SetPropPosition(cScene* scene, int32_t id, const COORD3& position) override {
        cDynamicProp* prop = PropById(scene, id);
        // Writes the transform directly and sends no event, so this call by itself changes the
        // prop on this machine only. The rotation below works the same way.
        if (prop != nullptr && prop->mTransform != nullptr) prop->mTransform->mPosition = position;
    }
    void SetPropRotation(cScene* scene, int32_t id, const QUAT& rotation) override {
        cDynamicProp* prop = PropById(scene, id);
        if (prop != nullptr && prop->mTransform != nullptr) prop->mTransform->mRotation = rotation;
    }
    void SetPropHidden(cScene* scene, int32_t id, bool hidden) override {
        if (cDynamicProp* prop = PropById(scene, id)) prop->SetHidden(hidden, scene, 0);
    }
    void SetPropFlag(cScene* scene, int32_t id, uint32_t flag, bool on) override {
        cDynamicProp* prop = PropById(scene, id);
        if (prop == nullptr || prop->mTransform == nullptr) return;
        // Taken by reference so the next line changes the prop's own word. The flag is a mask:
        // with flags 0x5 and flag 0x4, off gives 0x1 and on leaves 0x5, the other bits being kept.
        uint32_t& flags = prop->mTransform->mFlag2;
        flags = on ? flags | flag : flags & ~flag;
    }
    void SetPropColour(cScene* scene, int32_t id, int32_t colour) override {
        if (cDynamicProp* prop = PropById(scene, id)) prop->LoadAlternateTexture(colour);
    }
    void RemoveProp(cScene* scene, int32_t id) override {
        cEnvironmentManager* environment = Environment(scene);
        cDynamicProp* prop = PropById(scene, id);
        if (environment != nullptr && prop != nullptr) environment->DestroyPropByPointer(prop);
    }
    void ActOnProp(cScene* scene, int32_t id, int32_t kind) override {
        cDynamicProp* prop = PropById(scene, id);
        if (prop == nullptr) return;
        cPropActionBroadcastEvent action;
        action.mAction = kind;
        action.mProp = prop;
        BroadcastMiniGameEvent(scene, action, BROADCAST_LOCAL_ONLY, __FILE__, __LINE__);
    }
    void PrepareFlowers(cScene* scene) override {
        cEnvironmentManager* environment = Environment(scene);
        cDynamicProp* flower = environment != nullptr ? environment->FindPropByName(HashName("preload_flower")) : nullptr;
        cPhysicsObject* body = flower != nullptr ? flower->GetPhysicsObject() : nullptr;
        // The filter is set on the body of the one prop named "preload_flower"; flowers attached
        // later are not touched here. Without that prop or its body the call does nothing.
        if (body != nullptr) GetPropPhysicsKit().SetFilter(*body, FLOWER_FILTER);
    }
    bool HasPlayer(cScene* scene, int32_t player) override { return Player(scene, player) != nullptr; }
    bool IsRemotePlayer(cScene* scene, int32_t player) override {
        cGameActor* actor = Player(scene, player);
        // A missing player reads as not remote, so false alone does not prove a local player is
        // there.
        return actor != nullptr && actor->IsRemote();
    }
    bool GetPlayer(cScene* scene, int32_t player, COORD3* position, float* heading) override {
        cGameActor* actor = Player(scene, player);
        if (actor == nullptr) return false;
        *position = actor->GetPosition();
        *heading = actor->GetHeading();
        return true;
    }
    bool GetRiddenSpeed(cScene* scene, int32_t player, float* speed) override {
        cVehicle* vehicle = RiddenVehicle(scene, player);
        // False means there is no vehicle, which keeps a rider standing still at speed 0 apart
        // from a player on foot.
        if (vehicle == nullptr) return false;
        *speed = vehicle->GetSpeedKmh();
        return true;
    }
    bool GetRiddenBike(cScene* scene, int32_t player, COORD3* position, float* heading) override {
        cVehicle* vehicle = RiddenVehicle(scene, player);
        cDynamicProp* owner = vehicle != nullptr ? vehicle->GetOwner() : nullptr;
        // The position comes from the prop that owns the vehicle, the heading from the vehicle
        // itself. An owner can only have come from a vehicle, so the heading is read below without
        // another null test.
        if (owner == nullptr || owner->mTransform == nullptr) return false;
        *position = owner->mTransform->mPosition;
        *heading = vehicle->GetHeading();
        return true;
    }
    void EnterExitVehicle(cScene* scene, int32_t player, int32_t id, int32_t kind) override {
        cGameActor* actor = Player(scene, player);
        if (actor == nullptr) return;
        cDynamicProp* prop = id >= 0 ? PropById(scene, id) : nullptr;
        // A negative id means the vehicle the player is on now, so a caller can get a player off
        // without knowing the bike's id. On foot this leaves prop null and no event is sent.
        if (id < 0) {
            cVehicle* vehicle = actor->GetStatusInfo().GetVehicle();
            prop = vehicle != nullptr ? vehicle->GetOwner() : nullptr;
        }
        if (prop == nullptr) return;
        cPlayerEnterExitVehicleBroadcastEvent event;
        event.mActor = actor;
        event.mProp = prop;
        event.mAction = kind;
        // Kind 4 is broadcast on this machine only; the other kinds go out as normal broadcasts.
        BroadcastMiniGameEvent(scene, event, kind == ENTER_VEHICLE_FOR_CINEMATIC ? BROADCAST_LOCAL_ONLY : BROADCAST_NORMAL,
                               __FILE__, __LINE__);
    }
    void StandPlayer(cScene* scene, int32_t player) override {
        cGameActor* actor = Player(scene, player);
        cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        if (actor == nullptr || ai == nullptr) return;
        const COORD3 at = actor->GetPosition();
        // The request carries the actor's present position and heading, read just before, so it
        // names the spot where the player already is. It is written before the state is requested
        // through the handler services.
        actor->GetStatusInfo().SetAnimRequest(ANIMSTATE_MAX, nullptr, nullptr, 0, at.x, at.y, at.z, actor->GetHeading(), 0);
        ai->GetHandlerServices().RequestAnimationState(actor, STAND_REQUEST, STAND_VALUE);
    }
    int32_t CountZombies(cScene* scene) override {
        cZombieManager* zombies = Zombies(scene);
        // The manager's total is passed on as it is, without the record test CountZombiesNear
        // makes, so the two counts can differ even for a very large range.
        return zombies != nullptr ? zombies->GetNumZombies() : 0;
    }
    int32_t CountZombiesNear(cScene* scene, const COORD3& position, float range) override {
        cZombieManager* zombies = Zombies(scene);
        if (zombies == nullptr) return 0;
        int32_t near = 0;
        for (int32_t i = 0; i < cZombieManager::MAX_ZOMBIES; ++i) {
            cZombieInfo* zombie = Zombie(scene, i);
            if (zombie == nullptr) continue;
            const tZombieCreationRecord* record = zombies->GetCreationRecord(i);
            // A zombie without a creation record still counts; only a record with the bit set
            // leaves it out.
            if (record != nullptr && (record->mStateFlags & RECORD_NOT_COUNTED) != 0) continue;
            const COORD3 at = zombie->GetPosition();
            // The area is a square in x and z, edges included, and height is ignored. With range
            // 10 around the origin, a zombie at (9, 9) counts although it is about 12.7 away,
            // while one at (11, 0) does not.
            if (std::fabs(at.x - position.x) <= range && std::fabs(at.z - position.z) <= range) ++near;
        }
        return near;
    }
    int32_t CreateZombie(cScene* scene, const COORD3& position, float heading, int32_t bodyType) override {
        return minigameworlds::CreateLocalZombie(scene, position, heading, bodyType);
    }
    bool AttachFlower(cScene* scene, int32_t index) override {
        cZombieInfo* zombie = Zombie(scene, index);
        cEnvironmentManager* environment = Environment(scene);
        cItemManager* items = cItemManager::Instance();
        cBaseItem* item = items != nullptr ? static_cast<cBaseItem*>(items->FindByName(FLOWER, nullptr)) : nullptr;
        // Everything is checked before an instance id is allocated, so a failed call does not use
        // up a shared id.
        if (zombie == nullptr || environment == nullptr || item == nullptr) return false;
        cPropCreationParams params;
        params.mInstanceId = environment->AllocateSharedInstanceId();
        params.mPosition = zombie->GetPosition();
        params.mItemDefinition = item;
        params.mName.Set(FLOWER);
        cCreatePropAndAttachToZombieBroadcastEvent attach;
        attach.mRequest.SetFromParams(params);
        attach.mAttach.mZombie = zombie;
        attach.mAttach.mBoneAttachedTo = FLOWER_BONE;
        BroadcastMiniGameEvent(scene, attach, BROADCAST_LOCAL_ONLY, __FILE__, __LINE__);
        // True says the creation request was sent, not that the flower exists; FindFlower gives
        // its id once it is attached.
        return true;
    }
    int32_t FindFlower(cScene* scene, int32_t index) override {
        cZombieInfo* zombie = Zombie(scene, index);
        if (zombie == nullptr) return -1;
        // The zombie may carry other props, so the list is searched by item hash and the first
        // flower found is returned.
        for (int32_t n = 0; n < zombie->GetAttachedPropCount(); ++n) {
            cDynamicProp* prop = zombie->GetAttachedProp(n);
            if (prop != nullptr && prop->GetItemNameHash() == FLOWER_HASH) return prop->GetInstanceId();
        }
        return -1;
    }
    bool IsCorpse(cScene* scene, int32_t index) override {
        cZombieManager* zombies = Zombies(scene);
        // Reads the creation record rather than the zombie object, so the answer does not depend
        // on Zombie finding one. No record, or a negative index, reads as not a corpse.
        const tZombieCreationRecord* record = zombies != nullptr && index >= 0 ? zombies->GetCreationRecord(index) : nullptr;
        return record != nullptr && (record->mStateFlags & RECORD_CORPSE) != 0;
    }
    void FadeOut(cScene* scene, int32_t index) override {
        cZombieInfo* zombie = Zombie(scene, index);
        if (zombie == nullptr) return;
        cZombieStartFadeOutBroadcastEvent fade(zombie);
        // Unlike the flower events, this one is a normal broadcast, not held to this machine.
        BroadcastMiniGameEvent(scene, fade, BROADCAST_NORMAL, __FILE__, __LINE__);
    }
    void PopFlower(cScene* scene, int32_t id, int32_t effect) override {
        cDynamicProp* flower = PropById(scene, id);
        // A flower that is already gone ends the call here, so a repeated pop plays no second
        // effect or sound.
        if (flower == nullptr) return;
        broadcasthandlers::tPlayHighLevelEffectsWord word;
        word.mImpactEffect = effect;
        cPlayHighLevelEffectsBroadcastEvent effects;
        // Without a transform the event keeps its default position and the effect is still sent.
        if (flower->mTransform != nullptr) effects.mImpactPosition = flower->mTransform->mPosition;
        effects.mPackedDataU64 = broadcasthandlers::PackHighLevelEffects(word);
        BroadcastMiniGameEvent(scene, effects, BROADCAST_LOCAL_ONLY, __FILE__, __LINE__);
        cAudioManager::Instance().PostEventByName("MinigameLawnMowBonusHit");
        cAudioManager::Instance().PostAudioEvent("CrowdYeah", "Type", 2);
        // Comes last because the effect's position is read from the flower, which has to be still
        // in place then. ActOnProp looks the prop up again by its id.
        ActOnProp(scene, id, RELEASE_ACTION);
    }
    void TellFlowerGroup(cScene* scene) override {
        cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        if (cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr) av->LawnMowerBonus();
    }
    void SetZoneMask(cScene* scene, uint32_t mask) override {
        cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        // The AI manager's level comes first, and the global instance stands in when the scene,
        // its AI manager or that level is missing.
        cLevel* level = ai != nullptr && ai->GetLevel() != nullptr ? ai->GetLevel() : cLevel::Instance();
        // The cast keeps the bits: a mask of 0xffffffff is passed as -1. The log line below is
        // written even when no level was found.
        if (level != nullptr) level->SetZoneMask(static_cast<int32_t>(mask));
        dbLog("[Lawnmower] zone mask %08x\n", mask);
    }
};

// One object serves every scene, which works because it has no fields. It has static storage, so
// the pointer handed out on install stays valid until the program shuts down.
cGameLawnmowerWorld gLawnmowerWorld;

}  // namespace

void InstallLawnmowerWorld() { SetLawnmowerWorld(&gLawnmowerWorld); }

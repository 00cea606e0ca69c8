// The game's answer of the bounty hunter world: the pit and the spawn points are the level's trigger
// volumes, the barriers, the jackpot's target and mechanism and the grinder its props, the zombies the
// zombie manager's, the flowers and the sniper rifle items of the item manager, and the pit's pull the
// zombie attraction list's.
#include "source/common/ai/gameservices/bountyhunterworld.h"

#include <cstdio>

#include "library/physicslib/common/physicsobject.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avevent.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/broadcasthandlers.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropphysics.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/ai/gameservices/minigameworlds.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/minigamemanager/minigamebountyhunter.h"
#include "source/common/ai/zombieeventsmanager/zombieattractionlist.h"
#include "source/common/assets/gameactors/actorstatusinfo/actorstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/audio/audiomanager.h"

namespace {

using minigameworlds::Broadcasts;
using minigameworlds::Environment;
using minigameworlds::Zombie;
using minigameworlds::Zombies;

// Turns the bounty hunter minigame's requests into lookups and actions on the scene it passes.
// Volumes and props are found by name on every call and no pointer is kept, so a missing object
// simply makes that call do nothing or report failure. Some requests act directly on a prop, a
// status or the attraction list, while spawning, arming and flower effects go out as broadcasts
// and a kill goes through the AI manager's hit processing. Zombies are named by their index in the
// zombie manager. The world object has no state of its own and is published by the install
// function.
constexpr uint32_t RECORD_ALIVE = 0x100;
constexpr uint32_t RECORD_RAGDOLLED = 0x2000;
// A squared distance: 10000 is a radius of 100.
constexpr float PIT_RADIUS_SQ = 10000.0f;
constexpr int32_t PIT_MAXIMUM = 200;
constexpr int32_t PIT_FLAG = 1;
constexpr uint32_t JACKPOT_ANIMATION_KEY = 3;
constexpr uint32_t MECHANISM_PARKED = 0x40;
constexpr int32_t MECHANISM_NODE_TYPE = 23;
constexpr int32_t SURVIVOR_BEHAVIOUR = 14;
constexpr const char* FLOWER = "lwn_flower";
// Hashed from the same string that creates the flower, so the two can't drift apart.
constexpr uint32_t FLOWER_HASH = HashName(FLOWER);
constexpr const char* SNIPER = "MinigameSniper";
// The first of four consecutive effects; the killer's index picks among them.
constexpr int32_t POP_EFFECT = 135;
constexpr int32_t FLOWER_POP_ACTION = 8;
constexpr int32_t KILL_HIT_TYPE = 15;
constexpr int32_t KILL_REACTION = 50;
constexpr uint32_t STUCK_BODY_FLAG = 0x80;
constexpr int32_t STUCK_QUALITY = FROZEN_QUALITY;

cTriggerVolumeProp* Volume(cScene* scene, const char* name) {
    cEnvironmentManager* environment = Environment(scene);
    return environment != nullptr ? environment->FindTriggerVolume(name) : nullptr;
}

// Names are hashed here, so callers pass the plain prop name.
cDynamicProp* Prop(cScene* scene, const char* name) {
    cEnvironmentManager* environment = Environment(scene);
    return environment != nullptr ? environment->FindPropByName(HashName(name)) : nullptr;
}

// Prop names count players from 1 but take the barrier number as given: player 0 and barrier 2
// look for "p1_blocker_2".
cDynamicProp* Barrier(cScene* scene, int32_t player, int32_t barrier) {
    char name[24];
    std::snprintf(name, sizeof(name), "p%d_blocker_%d", player + 1, barrier);
    return Prop(scene, name);
}

cGameActor* LocalActor(cScene* scene) { return scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr; }

cDynamicProp* FlowerOf(const cZombieInfo* zombie) { return minigameworlds::FindZombieFlower(zombie); }

class cGameBountyHunterWorld : public cBountyHunterWorld {
public:
    bool FindPit(cScene* scene, COORD3* centre) override {
        const cTriggerVolumeProp* pit = Volume(scene, "thepit");
        if (pit == nullptr) return false;
        *centre = pit->mPosition;
        return true;
    }
    void AttractToPit(cScene* scene) override {
        cZombieAttractionList* list = GetZombieAttractionList(scene);
        cTriggerVolumeProp* pit = Volume(scene, "thepit");
        if (list == nullptr || pit == nullptr) return;
        // The local player's entry is taken out as the pit goes in. This comes after the null
        // checks, so a level without the pit leaves the player's entry alone.
        if (cGameActor* local = LocalActor(scene)) list->RemoveObject(local);
        list->AddUnique(pit, pit->mPosition, PIT_RADIUS_SQ, PIT_MAXIMUM, PIT_FLAG);
    }
    bool FindSpawnPoint(cScene* scene, int32_t point, COORD3* position) override {
        char name[24];
        // Unlike the barriers' player number, the point number goes into the name unchanged: point
        // 0 is "spawn_point_0".
        std::snprintf(name, sizeof(name), "spawn_point_%d", point);
        const cTriggerVolumeProp* volume = Volume(scene, name);
        if (volume == nullptr) return false;
        *position = volume->mPosition;
        return true;
    }
    void HoldPlayerBlend(cScene* scene, int32_t player) override {
        cGameActor* actor = scene != nullptr ? scene->GetPlayer(player) : nullptr;
        if (actor == nullptr) return;
        // The value and the flag are written together on the status; nothing in this class sets
        // them back.
        actor->GetStatusInfo().mMinigameValue = 0.0f;
        actor->GetStatusInfo().mMinigameFlag = 1;
    }
    bool FindBarrier(cScene* scene, int32_t player, int32_t barrier) override {
        return Barrier(scene, player, barrier) != nullptr;
    }
    void SetBarrierHeight(cScene* scene, int32_t player, int32_t barrier, float height) override {
        cDynamicProp* prop = Barrier(scene, player, barrier);
        // Only the height changes; the barrier keeps its place on the ground plane.
        if (prop != nullptr && prop->mTransform != nullptr) prop->mTransform->mPosition.y = height;
    }
    // The sound is posted by name alone: scene, player and barrier play no part, so it carries no
    // position.
    void PlayBarrierSound(cScene*, int32_t, int32_t, const char* name) override {
        cAudioManager::Instance().PostEventByName(name);
    }
    // Puts the jackpot in its resting state: target hidden, mechanism parked. Each prop found is
    // prepared even if another is missing. The result speaks for the mechanism and the target
    // only, so a level without the grinder can still succeed.
    bool PrepareJackpot(cScene* scene) override {
        cDynamicProp* mechanism = Prop(scene, "JackpotTargetMechanism");
        cDynamicProp* target = Prop(scene, "JackpotTarget");
        if (target != nullptr) target->SetHidden(true, scene, 0);
        if (mechanism != nullptr) {
            mechanism->PlayAnimation(JACKPOT_ANIMATION_KEY, 1, 0, 0, true);
            if (mechanism->mTransform != nullptr) mechanism->mTransform->mFlag |= MECHANISM_PARKED;
        }
        if (cDynamicProp* grinder = Prop(scene, "grinder")) grinder->PlayAnimation(JACKPOT_ANIMATION_KEY, 1, 0, 0, true);
        return mechanism != nullptr && target != nullptr;
    }
    void SwitchMechanism(cScene* scene, bool on) override {
        cDynamicProp* mechanism = Prop(scene, "JackpotTargetMechanism");
        if (mechanism != nullptr && mechanism->mTransform != nullptr) {
            // Only the parked bit changes and the other flags survive. From 0x41, switching on
            // gives 0x01, and switching off again gives 0x41.
            mechanism->mTransform->mFlag =
                on ? mechanism->mTransform->mFlag & ~MECHANISM_PARKED : mechanism->mTransform->mFlag | MECHANISM_PARKED;
        }
        // The target is shown exactly when the mechanism is on, even if the mechanism has no
        // transform to flag.
        if (cDynamicProp* target = Prop(scene, "JackpotTarget")) target->SetHidden(!on, scene, 0);
    }
    // Copies the mechanism's present place to the target once. Nothing ties the two together, so
    // the call has to be repeated for as long as the mechanism moves.
    void FollowMechanism(cScene* scene) override {
        cDynamicProp* mechanism = Prop(scene, "JackpotTargetMechanism");
        cDynamicProp* target = Prop(scene, "JackpotTarget");
        if (mechanism == nullptr || target == nullptr || target->mTransform == nullptr) return;
        const MATRIX44 world = mechanism->GetWorldMatrix();
        // Without the node the target rides at the mechanism itself.
        const MATRIX44 at = mechanism->FindModelNode(MECHANISM_NODE_TYPE, 0) != nullptr
                                ? mechanism->GetNodeMatrix(MECHANISM_NODE_TYPE, 0, &world, false)
                                : world;
        target->mTransform->mPosition = at.GetTranslation();
        // The rotation comes from the mechanism's own transform, not from the node, so a turn the
        // animation gives the node alone doesn't reach the target.
        if (mechanism->mTransform != nullptr) target->mTransform->mRotation = mechanism->mTransform->mRotation;
    }
    bool IsJackpotTarget(cScene* scene, int32_t propId) override {
        const cDynamicProp* target = Prop(scene, "JackpotTarget");
        // A negative id stands for no prop and must not match, whatever id the target carries.
        return target != nullptr && propId >= 0 && target->GetInstanceId() == propId;
    }
    // The player argument is ignored: the rifle goes to this machine's own player. True means the
    // request was broadcast, not that the rifle is already in hand.
    bool ArmPlayer(cScene* scene, int32_t) override {
        cGameActor* actor = LocalActor(scene);
        cBroadcastManager* broadcasts = Broadcasts(scene);
        if (actor == nullptr || broadcasts == nullptr) return false;
        cPropCreationRequestBroadcastEvent request;
        // The event takes the request when it is constructed, so the request has to be filled
        // first.
        if (!minigameworlds::MakePropRequest(scene, SNIPER, actor->GetPosition(), false, &request)) return false;
        cCreatePropAndAttachToPlayerBroadcastEvent event(actor, false, false, request, false);
        event.mRoutingMode = BROADCAST_NORMAL;
        broadcasts->Broadcast(event, __FILE__, __LINE__);
        return true;
    }
    void SpawnSurvivor(cScene* scene, const char* name, const COORD3& position, float heading) override {
        cSpawnNPCBroadcastEvent spawn(name, position, heading, SURVIVOR_BEHAVIOUR);
        // The NPC is asked for by an event, so there is no actor to hand back to the caller here.
        BroadcastMiniGameEvent(scene, spawn, BROADCAST_NORMAL, __FILE__, __LINE__);
    }
    int32_t GetZombieCount(cScene* scene) override {
        cZombieManager* zombies = Zombies(scene);
        return zombies != nullptr ? zombies->GetNumZombies() : 0;
    }
    int32_t CreateZombie(cScene* scene, int32_t bodyType, const COORD3& position, float heading) override {
        return minigameworlds::CreateLocalZombie(scene, position, heading, bodyType);
    }
    // Creates the flower and attaches it in one event, which names the zombie by pointer. The
    // event stays on this machine, whereas the rifle's goes out with normal routing.
    void AttachFlower(cScene* scene, int32_t index) override {
        cZombieInfo* zombie = Zombie(scene, index);
        cBroadcastManager* broadcasts = Broadcasts(scene);
        if (zombie == nullptr || broadcasts == nullptr) return;
        cCreatePropAndAttachToZombieBroadcastEvent flower;
        if (!minigameworlds::MakePropRequest(scene, FLOWER, zombie->GetPosition(), true, &flower.mRequest)) {
            // A missing flower definition costs the zombie its flower but is not fatal; the zombie
            // stays as it is.
            dbLog("[BountyHunter] no \"%s\" to give a zombie\n", FLOWER);
            return;
        }
        flower.mAttach.mZombie = zombie;
        flower.mRoutingMode = BROADCAST_LOCAL_ONLY;
        broadcasts->Broadcast(flower, __FILE__, __LINE__);
    }
    void SetZombieHeld(cScene* scene, int32_t zombie, bool held) override {
        minigameworlds::MarkRecord(scene, zombie, minigameworlds::RECORD_HELD_BY_MINIGAME, held);
    }
    // Writes the indices of standing zombies inside the pit and returns their number. Nothing is
    // remembered between calls, so a zombie that stays there is reported again, and one left out
    // because the array was full can be found by a later call.
    int32_t CollectPitArrivals(cScene* scene, int32_t* out, int32_t capacity) override {
        cZombieManager* zombies = Zombies(scene);
        const cTriggerVolumeProp* pit = Volume(scene, "thepit");
        if (zombies == nullptr || pit == nullptr) return 0;
        int32_t n = 0;
        // Runs over the slots, not the number of zombies, because live zombies may sit behind
        // empty slots.
        for (int32_t index = 0; index < zombies->GetZombieCapacity() && n < capacity; ++index) {
            cZombieInfo* zombie = Zombie(scene, index);
            const tZombieCreationRecord* record = zombie != nullptr ? zombies->GetCreationRecord(index) : nullptr;
            // The records keep no alive flag of their own yet: the zombie's health stands for it.
            const bool alive = (record != nullptr && (record->mStateFlags & RECORD_ALIVE) != 0) ||
                               (zombie != nullptr && zombie->mHealth > 0.0f);
            // A ragdolled zombie is passed over even when alive: flags of 0x2100 are skipped,
            // while 0x100 goes on to the test against the pit.
            if (record == nullptr || !alive || (record->mStateFlags & RECORD_RAGDOLLED) != 0) continue;
            if (pit->ContainsPoint(zombie->GetPosition())) out[n++] = index;
        }
        return n;
    }
    bool HasFlower(cScene* scene, int32_t zombie) override { return FlowerOf(Zombie(scene, zombie)) != nullptr; }
    // Sends two local events, first the effect at the flower's place and then the action on the
    // flower itself. A zombie without a flower gets neither, so it shows no effect.
    void PopFlower(cScene* scene, int32_t zombie, int32_t killer) override {
        cDynamicProp* flower = FlowerOf(Zombie(scene, zombie));
        if (flower == nullptr || flower->mTransform == nullptr) return;
        cPlayHighLevelEffectsBroadcastEvent effect;
        broadcasthandlers::tPlayHighLevelEffectsWord word;
        // The mask keeps the effect within 135 to 138: killer 2 gives 137, and killer 5 wraps to 1
        // and gives 136. The parentheses are needed, since + binds tighter than &.
        word.mImpactEffect = POP_EFFECT + (killer & 3);
        effect.mPackedDataU64 = broadcasthandlers::PackHighLevelEffects(word);
        // The place is copied before the pop action is sent, so the effect doesn't depend on what
        // that action does to the prop.
        effect.mImpactPosition = flower->mTransform->mPosition;
        BroadcastMiniGameEvent(scene, effect, BROADCAST_LOCAL_ONLY, __FILE__, __LINE__);
        cPropActionBroadcastEvent action;
        action.mAction = FLOWER_POP_ACTION;
        action.mProp = flower;
        BroadcastMiniGameEvent(scene, action, BROADCAST_LOCAL_ONLY, __FILE__, __LINE__);
    }
    // Finds the zombie that wears the given flower by searching backwards from the prop, as only
    // the zombie's side of the link is consulted. The result is -1 for an unknown prop, one that
    // isn't a flower, or a flower no zombie wears.
    int32_t FlowerCarrier(cScene* scene, int32_t propId) override {
        cEnvironmentManager* environment = Environment(scene);
        cZombieManager* zombies = Zombies(scene);
        const cDynamicProp* prop = environment != nullptr && propId >= 0 ? environment->GetDynamicPropByInstanceId(propId) : nullptr;
        // The hash test spares the walk over all zombies for any other kind of prop.
        if (prop == nullptr || zombies == nullptr || prop->mItemDefHash != FLOWER_HASH) return -1;
        for (int32_t index = 0; index < zombies->GetZombieCapacity(); ++index)
            if (FlowerOf(Zombie(scene, index)) == prop) return index;
        return -1;
    }
    // Kills by way of an ordinary hit instead of clearing the health, so the death passes through
    // the AI manager's hit processing with the attacker named.
    void KillZombie(cScene* scene, int32_t index, cGameActor* attacker) override {
        cZombieInfo* zombie = Zombie(scene, index);
        cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        if (zombie == nullptr || ai == nullptr) return;
        const COORD3 at = zombie->GetPosition();
        const COORD3 none(0.0f, 0.0f, 0.0f);
        // The damage is exactly the health left: a zombie at 30 takes 30. The hit lies at the
        // zombie's position, with no bone and zero vectors for the rest.
        tHitInfo hit(nullptr, zombie, attacker, zombie->mHealth, nullptr, KILL_HIT_TYPE, KILL_REACTION, KILL_REACTION, 0,
                     at, none, tHitInfo::NO_BONE, none, 0.0f, nullptr, false, false);
        ai->ProcessHit(hit);
    }
    void PlayFlowerSound(cScene*, int32_t, const char* name) override {
        cAudioManager::Instance().PostEventByName(name);
    }
    void MarkStuckProp(cScene*, cProp* prop) override {
        cPhysicsObject* body = prop != nullptr ? prop->GetPhysicsObject() : nullptr;
        if (body == nullptr) return;
        // The bit is added to the type and the others are kept, so marking a body twice changes
        // nothing more.
        body->mType |= STUCK_BODY_FLAG;
        GetPropPhysicsKit().SetQuality(*body, STUCK_QUALITY);
    }
    void PostAVEvent(cScene* scene, int32_t id, int32_t player) override {
        cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr;
        if (av == nullptr) return;
        tAVEventData event(id);
        // The player travels in the event's first value; the other values stay as the constructor
        // left them.
        event.mValues[0] = player;
        av->DispatchEvent(event);
    }
};

cGameBountyHunterWorld gBountyHunterWorld;

}  // namespace

// Until this runs the minigame does not reach this object; calling it again just sets the same
// pointer.
void InstallBountyHunterWorld() { SetBountyHunterWorld(&gBountyHunterWorld); }

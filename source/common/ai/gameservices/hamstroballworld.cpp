// The game's answer of the hamstro ball world: the level's balls and bouncers by their instance ids,
// the balls' rollables and the bouncers' bumpers, the riders' mobile props, the bouncers' zombies made
// and held by the zombie manager and the physics joints, the limb explosions and effects through the
// broadcasts, the arena light through the level, and the session's machines.
#include "source/common/ai/gameservices/hamstroballworld.h"

#include <cstring>

#include "library/physicslib/common/contactlistener.h"
#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/physicsobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/bouncable.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/rollable.h"
#include "source/common/ai/gameservices/minigameworlds.h"
#include "source/common/ai/minigamemanager/minigamehamstroball.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/minigamemanager/minigameservices.h"
#include "source/common/ai/physics/physicsobjectfactory.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/level.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

namespace {

using minigameworlds::Environment;

constexpr uint32_t BOUNCER_BODY_FLAG = 0x400;
constexpr uint32_t BOUNCER_ANIMATION_KEY = 0x80000001u;
constexpr int32_t LIMB_ATTACK_TYPE = 8;
constexpr float LIMB_MAGNITUDE = 5.0f;
// Size in characters of the buffer PeerHolds hands over for a player's name.
constexpr int32_t NAME_LENGTH = 64;

// Resolves an instance id for the methods below that take a prop. A negative id, such as the -1
// that FindProp and PropId give for no prop, is turned away before the lookup, and a prop that is
// not dynamic gives null, because the cast holds only after IsDynamic.
cDynamicProp* PropById(cScene* scene, int32_t id) {
    cEnvironmentManager* environment = Environment(scene);
    cProp* prop = environment != nullptr && id >= 0 ? environment->GetPropByInstanceId(id) : nullptr;
    return prop != nullptr && prop->IsDynamic() ? static_cast<cDynamicProp*>(prop) : nullptr;
}

// Asks the prop's extension for its object of the wanted type, such as cBumper or cRollable, by
// that type's TYPE_ID. The cast relies on the extension answering with that very type. A null
// prop, a prop without an extension and a null answer all come back as null, so callers test only
// the result.
template <typename tObject>
tObject* ObjectOf(cDynamicProp* prop) {
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    return extension != nullptr ? static_cast<tObject*>(extension->AnswerQuery(tObject::TYPE_ID)) : nullptr;
}

cBroadcastManager* Broadcasts(cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetBroadcastManager() : nullptr;
}

cLevel* LevelOf(cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetLevel() : nullptr;
}

// Props and zombies are named by integers, with -1 for none, and looked up again on each call, so
// no pointer to one is kept here. What does stay between calls is the joint table and the random
// state, both held by the one instance below.
class cGameHamstroBallWorld : public cHamstroBallWorld {
public:
    int32_t FindProp(cScene* scene, const char* name) override {
        cEnvironmentManager* environment = Environment(scene);
        const cDynamicProp* prop = environment != nullptr ? environment->FindPropByName(HashName(name)) : nullptr;
        return prop != nullptr ? prop->GetInstanceId() : -1;
    }
    // The word is a prop pointer carried as an integer, so the prop must still be alive when it is
    // read; a zero word gives -1.
    int32_t PropId(tAIWord word) override {
        const cProp* prop = reinterpret_cast<const cProp*>(word);
        return prop != nullptr ? prop->GetInstanceId() : -1;
    }
    cDynamicProp* GetProp(cScene* scene, int32_t id) override { return PropById(scene, id); }
    // On false the output is left untouched, so test the result before using the position.
    bool GetPosition(cScene* scene, int32_t id, COORD3* out) override {
        cDynamicProp* prop = PropById(scene, id);
        if (prop == nullptr || prop->mTransform == nullptr) return false;
        *out = prop->mTransform->mPosition;
        return true;
    }
    // A missing prop reads as standing still, so a zero velocity does not prove that the prop
    // exists.
    COORD3 GetVelocity(cScene* scene, int32_t id) override {
        cDynamicProp* prop = PropById(scene, id);
        return prop != nullptr ? prop->GetLinearVelocity() : COORD3(0.0f, 0.0f, 0.0f);
    }
    void ApplyImpulse(cScene* scene, int32_t id, const COORD3& impulse) override {
        if (cDynamicProp* prop = PropById(scene, id)) prop->ApplyLinearImpulse(impulse);
    }
    // The force becomes an impulse through the scene's frame time: a force of 300 along one axis
    // over a frame of 0.02 seconds gives an impulse of 6. A lasting push therefore needs a call
    // every frame, and adds up to the same over time at other frame rates.
    void ApplyForce(cScene* scene, int32_t id, const COORD3& force) override {
        cDynamicProp* prop = PropById(scene, id);
        cPhysicsObject* body = prop != nullptr ? prop->GetPhysicsObject() : nullptr;
        const float step = scene != nullptr ? scene->GetFrameTime() : 0.0f;
        // The body takes the force over the frame.
        if (body != nullptr) body->ApplyLinearImpulse(force * step);
    }
    // The kind is the bumper type in the prop's item definition. -1 stands for a missing prop, one
    // without an extension or definition, and one whose definition is no bumper item.
    int32_t ObjectKind(cScene* scene, int32_t id) override {
        cDynamicProp* prop = PropById(scene, id);
        if (prop == nullptr || prop->GetExtension() == nullptr || prop->mItemDef == nullptr) return -1;
        const cBumperItem* bumper = prop->mItemDef->As<cBumperItem>();
        return bumper != nullptr ? bumper->mBumperType : -1;
    }
    // The environment manager takes the prop's slot here, not its instance id, so the id has to be
    // resolved first.
    void RemoveProp(cScene* scene, int32_t id) override {
        cEnvironmentManager* environment = Environment(scene);
        cDynamicProp* prop = PropById(scene, id);
        if (environment != nullptr && prop != nullptr) environment->RequestDestroyProp(prop->GetSlot());
    }
    // The word is the address of a collision report, so call this while that report still exists;
    // a zero word gives false and leaves the output alone.
    bool ContactPoint(tAIWord contact, COORD3* out) override {
        const auto* report = reinterpret_cast<const tCollisionReport*>(contact);
        if (report == nullptr) return false;
        *out = report->mPosition;
        return true;
    }
    // The flag is added to the body's mask, so its other bits stay and marking the same bouncer
    // twice changes nothing.
    void MarkBouncer(cScene* scene, int32_t id) override {
        cDynamicProp* prop = PropById(scene, id);
        if (cPhysicsObject* body = prop != nullptr ? prop->GetPhysicsObject() : nullptr) body->mMask |= BOUNCER_BODY_FLAG;
    }
    void SetBouncerColour(cScene* scene, int32_t id, int32_t colour) override {
        if (cBumper* bumper = ObjectOf<cBumper>(PropById(scene, id))) bumper->mColour = colour;
    }
    // The glow needs a bumper object and the animation only a prop, so the two are tested apart.
    void FireBouncer(cScene* scene, int32_t id) override {
        cDynamicProp* prop = PropById(scene, id);
        cBumper* bumper = ObjectOf<cBumper>(prop);
        if (bumper != nullptr) bumper->mGlowTime = cMiniGameHamstroBall::PUSH_STRENGTH;
        if (prop != nullptr) prop->PlayAnimation(0, 0, 0, BOUNCER_ANIMATION_KEY, true);
    }
    void SetCarrierGlow(cScene* scene, int32_t id, bool on) override {
        if (cRollable* ball = ObjectOf<cRollable>(PropById(scene, id))) ball->SetLightOn(on);
    }
    // A ball is free to enter only if the id leads to a rollable that is not a gyroscope and has
    // no actor inside.
    bool IsBallUsable(cScene* scene, int32_t id) override {
        const cRollable* ball = ObjectOf<cRollable>(PropById(scene, id));
        return ball != nullptr && !ball->IsGyroscope() && ball->GetActorInsideUs() == nullptr;
    }
    bool IsInMobileProp(cScene* scene, cGameActor* actor) override {
        return actor != nullptr && (actor->GetStatusInfo().mEvents.mMobileProp.Get() != nullptr || RiddenRollable(scene, actor) >= 0);
    }
    // Both sides have to agree: the actor's status names the prop as its mobile prop, and the ball
    // names the same actor as the one inside. If the ball holds somebody else or nobody, the
    // answer is -1.
    int32_t RiddenRollable(cScene*, cGameActor* actor) override {
        cDynamicProp* prop = actor != nullptr ? actor->GetStatusInfo().mEvents.mMobileProp.Get() : nullptr;
        const cRollable* ball = ObjectOf<cRollable>(prop);
        return ball != nullptr && ball->GetActorInsideUs() == actor ? prop->GetInstanceId() : -1;
    }
    void SetHeading(cGameActor* actor, float heading) override {
        if (actor != nullptr) actor->SetHeading(heading);
    }
    // The attachment is not made here but sent as an event, with the caller's mode and routing
    // passed on unchanged. Without both an actor and a prop nothing is sent.
    void SendAttach(cScene* scene, cGameActor* actor, int32_t id, int32_t mode, int32_t routing) override {
        cDynamicProp* prop = PropById(scene, id);
        if (actor == nullptr || prop == nullptr) return;
        cAttachPropToPlayerBroadcastEvent attach(cRollable::ATTACH_EVENT_TYPE);
        attach.mActor = actor;
        attach.mProp = prop;
        attach.mAttachType = mode;
        BroadcastMiniGameEvent(scene, attach, routing, __FILE__, __LINE__);
    }
    // Makes the zombie through the broadcast manager, with local routing, already in the bouncer
    // state. The caller gets its index, which GetZombie, ConstrainZombie, PlaceZombie and
    // ExplodeLimbs take, or -1 when none was made.
    int32_t CreateZombie(cScene* scene, int32_t bodyType, const COORD3& position) override {
        cBroadcastManager* broadcasts = Broadcasts(scene);
        if (broadcasts == nullptr) return -1;
        cCreateZombieBroadcastEvent create;
        create.SetAt(position, 0.0f, bodyType, 0, 0, cCreateZombieBroadcastEvent::FLAG_INITIAL_STATE, 0);
        create.mInitialState = cMiniGameHamstroBall::ZOMBIE_STATE_BOUNCER;
        create.mRoutingMode = BROADCAST_LOCAL_ONLY;
        cZombieInfo* zombie = broadcasts->CreateZombie(create, __FILE__, __LINE__);
        if (zombie == nullptr) {
            // The level's zombie sets may hold no class of the body type.
            dbLog("[HamstroBall] no zombie of body type %d made\n", bodyType);
            return -1;
        }
        return zombie->GetZombieIndex();
    }
    cZombieInfo* GetZombie(cScene* scene, int32_t index) override { return minigameworlds::Zombie(scene, index); }
    // A state the zombie is already in is not requested again, so the same call can be repeated
    // each frame without renewing the request.
    void SetZombieState(cScene* scene, int32_t index, int32_t state) override {
        cZombieInfo* zombie = minigameworlds::Zombie(scene, index);
        if (zombie != nullptr && zombie->GetState() != state) zombie->SetDesiredState(state, true);
    }
    // Joins the zombie's body to the bouncer's, with the pivot at the zombie body's position at
    // the time of the call. Both bodies and the factory are checked before anything changes, so a
    // failed check leaves an earlier joint in place.
    bool ConstrainZombie(cScene* scene, int32_t index, int32_t bouncer, float) override {
        cZombieInfo* zombie = minigameworlds::Zombie(scene, index);
        cDynamicProp* prop = PropById(scene, bouncer);
        cPhysicsObject* zombieBody = zombie != nullptr ? zombie->mPhysicsObject : nullptr;
        cPhysicsObject* bouncerBody = prop != nullptr ? prop->GetPhysicsObject() : nullptr;
        cPhysicsObjectFactory* factory = GetPhysicsObjectFactory();
        if (zombieBody == nullptr || bouncerBody == nullptr || factory == nullptr) return false;
        // The kit's ball-and-socket joint has no strength of its own: the zombie is placed on the
        // bouncer every frame besides.
        tJointCinfo joint;
        zombieBody->GetTransform(joint.mTransformA);
        bouncerBody->GetTransform(joint.mTransformB);
        joint.mWorldPivot = zombieBody->GetPosition();
        joint.mObjectA = zombieBody;
        joint.mObjectB = bouncerBody;
        // The zombie's earlier joint goes first, so that constraining it again does not leave two
        // joints on one body. If the new joint then cannot be made, the zombie is left with none.
        Release(index);
        tJointObject* made = factory->CreateJoint(joint);
        if (made == nullptr) return false;
        Keep(index, made);
        return true;
    }
    void PlaceZombie(cScene* scene, int32_t index, const COORD3& position) override {
        if (cZombieInfo* zombie = minigameworlds::Zombie(scene, index)) zombie->StorePosition(position);
    }
    // The joint is released before the zombie is looked up, so its table entry is freed even when
    // the zombie is already gone. The ball is named in the event only together with a source
    // actor; without one the event carries no prop.
    void ExplodeLimbs(cScene* scene, int32_t index, int32_t mask, cGameActor* source, int32_t ball) override {
        // The thrown zombie leaves its bouncer's joint.
        Release(index);
        cZombieInfo* zombie = minigameworlds::Zombie(scene, index);
        if (zombie == nullptr) return;
        cZombieExplodeLimbsBroadcastEvent explode;
        explode.Set(scene, LIMB_ATTACK_TYPE, LIMB_MAGNITUDE, COORD3(0.0f, 1.0f, 0.0f), mask, zombie, source,
                    source != nullptr ? PropById(scene, ball) : nullptr);
        BroadcastMiniGameEvent(scene, explode, BROADCAST_NORMAL, __FILE__, __LINE__);
    }
    void PlayEffect(cScene* scene, int32_t effect, const COORD3& position) override {
        cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        if (ai != nullptr) ai->SpawnEffect(effect, nullptr, -1, position.x, position.y, position.z, 0, -1);
    }
    // The returned number is what MoveLight and RemoveLight take; it is -1 without a level.
    int32_t AddLight(cScene* scene, const char* name, const COORD3& position, const COORD4& colour, float parameter,
                     float range, uint32_t kind) override {
        cLevel* level = LevelOf(scene);
        return level != nullptr ? level->AddPointLight(HashName(name), position, colour, parameter, range, kind) : -1;
    }
    void MoveLight(cScene* scene, int32_t light, const COORD3& position) override {
        if (cLevel* level = LevelOf(scene)) level->MovePointLight(light, position);
    }
    // Joints are released whether or not there is a level. Release takes the zombie index by
    // value, so it can clear the very entry the loop stands on, and it returns at once for the -1
    // of a free entry.
    void RemoveLight(cScene* scene, int32_t light) override {
        if (cLevel* level = LevelOf(scene)) level->RemovePointLight(light);
        // The light goes at the game's end, and the bouncers' joints with it.
        for (tJoint& joint : mJoints) Release(joint.mZombie);
    }
    bool IsMeshConnected() override { return IsNetworkGameConnected(); }
    // The scene's own local player counts as held without asking the session. For others the test
    // is whether the minigame services can give a name for the player; the name itself is thrown
    // away.
    bool PeerHolds(cScene* scene, int32_t player) override {
        if (scene != nullptr && player == scene->GetLocalUserPlayer()) return true;
        cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
        cMiniGameServices* services = minigames != nullptr ? minigames->GetServices() : nullptr;
        char name[NAME_LENGTH];
        return services != nullptr && services->GetNetPlayerName(player, name, NAME_LENGTH);
    }
    // Each call advances the stored state by one step and returns the whole new state, so callers
    // share a single sequence and must reduce the number to their own range.
    uint32_t TimeRandom() override {
        // A state of 0 or of the generator's fixed point would never move.
        if (mTimeRandom.mState == 0 || mTimeRandom.mState >= 0x7FFFFFFFu) mTimeRandom.mState = 1;
        mTimeRandom.mState = RandomStep(mTimeRandom.mState);
        return mTimeRandom.mState;
    }

private:
    // The joints that hold the bouncers' zombies, one per bouncer at most.
    struct tJoint {
        int32_t mZombie = -1;
        // A null joint marks the entry as free; Keep and Release both go by this field.
        tJointObject* mJoint = nullptr;
    };
    // Stores the joint in the first free entry: with entries 0 and 1 taken it goes to 2, and once
    // Release has cleared 0 the next one goes there. From then on the table is responsible for
    // releasing it.
    void Keep(int32_t zombie, tJointObject* joint) {
        for (tJoint& kept : mJoints) {
            if (kept.mJoint != nullptr) continue;
            kept.mZombie = zombie;
            kept.mJoint = joint;
            return;
        }
        // With no free entry the joint goes straight back to the factory, since nothing could find
        // it later to release it.
        if (cPhysicsObjectFactory* factory = GetPhysicsObjectFactory()) factory->ReleaseJoint(joint);
    }
    // Safe to call for a zombie without a joint, as ConstrainZombie and ExplodeLimbs do: nothing
    // matches and nothing happens.
    void Release(int32_t zombie) {
        if (zombie < 0) return;
        for (tJoint& kept : mJoints) {
            if (kept.mJoint == nullptr || kept.mZombie != zombie) continue;
            if (cPhysicsObjectFactory* factory = GetPhysicsObjectFactory()) factory->ReleaseJoint(kept.mJoint);
            // Resetting the entry frees it for Keep and stops a second release of the same joint.
            // The loop runs on, so another entry under the same index would go too.
            kept = tJoint{};
        }
    }

    tJoint mJoints[cMiniGameHamstroBall::NUM_BOUNCERS];
    cRandomGenerator mTimeRandom;
};

cGameHamstroBallWorld gHamstroBallWorld;

}  // namespace

// The world is a static object, so installing it allocates nothing and the receiver has nothing to
// delete; a repeated call sets the same pointer again.
void InstallHamstroBallWorld() { SetHamstroBallWorld(&gHamstroBallWorld); }

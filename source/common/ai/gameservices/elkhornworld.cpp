// The game's answer of the elkhorn world: the drop areas and aim volumes are the level's trigger volumes,
// the droppers, buttons and scales its props (the scales keyframed and driven by their bodies), the
// zombies the zombie manager's, the moose heads items of the item manager and the crush box the debug
// renderer's lines.
#include "source/common/ai/gameservices/elkhornworld.h"

#include <cstdio>

#include "library/physicslib/common/physicsobject.h"
#include "library/renderlib/common/debugrender.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcasthandlers.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropphysics.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/ai/gameservices/minigameworlds.h"
#include "source/common/ai/minigamemanager/minigameelkhorn.h"
#include "source/common/ai/physics/zombieragdoll.h"
#include "library/physicslib/common/ragdollphysicsobject.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/assets/gameactors/actorstatusinfo/actorstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/audio/audiomanager.h"

namespace {

using minigameworlds::Broadcasts;
using minigameworlds::Environment;
using minigameworlds::Zombie;
using minigameworlds::Zombies;

constexpr uint32_t DROPPER_ANIMATION_KEY = 2;
// OR-ed into the button body's type, so the bits the body already has stay set.
constexpr uint32_t BUTTON_BODY_FLAG = 0x400;
// Overwrites a scale body's whole type word, unlike the button and block flags, which are added to
// what is there.
constexpr uint32_t SCALE_BODY_FLAGS = 0x30;
constexpr int32_t KEYFRAMED = PROP_MOTION_KEYFRAMED;
// The elkhorn scale block filter bit: the scale stops a body that landed on it from hitting it again.
constexpr uint32_t SCALE_BLOCK_FLAG = 0x20000;
// Goes into the flag word of the prop's transform, not into its physics body.
constexpr uint32_t SCALE_PROP_FLAG = 0x40000000;
constexpr uint32_t CREATE_FLAGS = 32;
constexpr int32_t CRUSH_EFFECT = 135;
// The hash is compared with a touched prop's item definition hash, so ReadTouch recognises the
// base without a name lookup.
constexpr uint32_t SCALE_BASE = HashName("elkhorn_scale_base");
constexpr const char* ELKHORN_CLASS = "ElkhornZombie";
const float BOX_COLOUR[4] = {1.0f, 0.0f, 0.0f, 1.0f};

// The number goes into the name as given, so callers pass player + 1: player 0 with "zombiedrop%d"
// looks for "zombiedrop1". A name is cut at 31 characters by the buffer. Null comes back when the
// scene has no environment manager, so callers test the result.
cTriggerVolumeProp* Volume(cScene* scene, const char* format, int32_t number) {
    cEnvironmentManager* environment = Environment(scene);
    if (environment == nullptr) return nullptr;
    char name[32];
    std::snprintf(name, sizeof(name), format, number);
    return environment->FindTriggerVolume(name);
}

cDynamicProp* Prop(cScene* scene, const char* format, int32_t number) {
    return minigameworlds::NumberedProp(scene, format, number);
}

// Scales are counted from 0 here and from 1 in the level's names: scale 0 gives "scale1" for the
// plate and "scalecollision1" for any other part value. The prop is looked up again on each call,
// so no pointer outlives a level.
cDynamicProp* ScalePart(cScene* scene, int32_t scale, int32_t part) {
    return Prop(scene, part == cElkhornWorld::PLATE ? "scale%i" : "scalecollision%i", scale + 1);
}

cGameActor* LocalActor(cScene* scene) { return scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr; }

// One object answers for whichever scene is passed in, and finds props, volumes and zombies anew
// by name or index. What is missing is answered with false, 0 or no action, so the minigame can
// run in a level that lacks some of its pieces. The zombie class at the end is the one thing
// remembered between calls.
class cGameElkhornWorld : public cElkhornWorld {
public:
    // The drop area's volume spans the square of its radius about its centre.
    bool FindDropArea(cScene* scene, int32_t player, COORD3 corners[3]) override {
        cTriggerVolumeProp* volume = Volume(scene, "zombiedrop%d", player + 1);
        if (volume == nullptr) return false;
        // The radius used when the volume carries no definition to read one from.
        float radius = 1.0f;
        if (volume->mDefinition != nullptr)
            ReadAssetProperty<PROPERTY_TYPE_FLOAT>(const_cast<cAssetFactoryObject*>(volume->mDefinition), "Radius", &radius);
        const COORD3 c = volume->mPosition;
        // The three corners are the low one, its neighbour along x and its neighbour along z, all
        // at the centre's height; the fourth follows from them. A centre of (10, 2, 20) with
        // radius 3 gives (7, 2, 17), (13, 2, 17) and (7, 2, 23).
        corners[0] = COORD3(c.x - radius, c.y, c.z - radius);
        corners[1] = COORD3(c.x + radius, c.y, c.z - radius);
        corners[2] = COORD3(c.x - radius, c.y, c.z + radius);
        return true;
    }
    bool FindAimVolume(cScene* scene, int32_t player, COORD3* position) override {
        const cTriggerVolumeProp* volume = Volume(scene, "aimvolume%d", player + 1);
        if (volume == nullptr) return false;
        *position = volume->mPosition;
        return true;
    }
    bool FindButton(cScene* scene, int32_t player, COORD3* position) override {
        cDynamicProp* button = Prop(scene, "spawn_button%d", player + 1);
        if (button == nullptr || button->mTransform == nullptr) return false;
        // Finding the button also marks its body. Doing so again changes nothing, and a button
        // without a body is still found, just not marked.
        if (cPhysicsObject* body = button->GetPhysicsObject()) body->mType |= BUTTON_BODY_FLAG;
        *position = button->mTransform->mPosition;
        return true;
    }
    bool FindDropper(cScene* scene, int32_t player, COORD3* position) override {
        cDynamicProp* dropper = Prop(scene, "dropper%d", player + 1);
        if (dropper == nullptr || dropper->mTransform == nullptr) return false;
        *position = dropper->mTransform->mPosition;
        return true;
    }
    void PlaceDropper(cScene* scene, int32_t player, const COORD3& position) override {
        cDynamicProp* dropper = Prop(scene, "dropper%d", player + 1);
        if (dropper == nullptr || dropper->mTransform == nullptr) return;
        // Transform and body have to move together: FindDropper reads the transform, while
        // GetDropperBox prefers the body's box. Moving one alone would make the crush box and the
        // reported position disagree.
        dropper->mTransform->mPosition = position;
        if (cPhysicsObject* body = dropper->GetPhysicsObject()) GetPropPhysicsKit().SetPosition(*body, position);
    }
    void PlayDropperAnimation(cScene* scene, int32_t player) override {
        if (cDynamicProp* dropper = Prop(scene, "dropper%d", player + 1))
            dropper->PlayAnimation(DROPPER_ANIMATION_KEY, 0, 0, 0, true);
    }
    bool GetDropperBox(cScene* scene, int32_t player, COORD3* min, COORD3* max) override {
        cDynamicProp* dropper = Prop(scene, "dropper%d", player + 1);
        if (dropper == nullptr || dropper->mTransform == nullptr) return false;
        if (const cPhysicsObject* body = dropper->GetPhysicsObject()) {
            // The box is filled as the three minimums followed by the three maximums.
            float box[6] = {};
            body->GetAabb(box, 0.0f);
            *min = COORD3(box[0], box[1], box[2]);
            *max = COORD3(box[3], box[4], box[5]);
            // Only the width in x and z decides whether the body's box is usable; a box flat in y
            // still counts. An empty box falls through, and both outputs are then overwritten from
            // the bounding radius.
            if (max->x > min->x && max->z > min->z) return true;
        }
        // A dropper without collision crushes over its bounding radius.
        const COORD3 c = dropper->mTransform->mPosition;
        // A dropper at (4, 6, 8) with radius 2 gives a box from (2, 4, 6) to (6, 8, 10).
        const float r = dropper->GetDynamicTransform()->mBoundingRadius;
        *min = COORD3(c.x - r, c.y - r, c.z - r);
        *max = COORD3(c.x + r, c.y + r, c.z + r);
        return true;
    }
    void DrawBox(cScene*, const COORD3& min, const COORD3& max) override {
        cDebugRender* debug = GetDebugRender();
        if (debug == nullptr) return;
        // Corners 0 to 3 go round the bottom at min.y, and corners 4 to 7 lie above them in the
        // same order. The loop relies on this: corner 4 + i must be straight above corner i.
        const COORD3 corners[8] = {{min.x, min.y, min.z}, {max.x, min.y, min.z}, {max.x, min.y, max.z},
                                   {min.x, min.y, max.z}, {min.x, max.y, min.z}, {max.x, max.y, min.z},
                                   {max.x, max.y, max.z}, {min.x, max.y, max.z}};
        // Each pass draws a bottom edge, the top edge above it and the upright between them, so
        // four passes give the box's 12 edges. The modulo closes the ring: at i = 3 the bottom
        // edge runs from corner 3 back to corner 0.
        for (int32_t i = 0; i < 4; ++i) {
            debug->DrawLineSimple(corners[i], corners[(i + 1) % 4], BOX_COLOUR, 0.0f, 0);
            debug->DrawLineSimple(corners[4 + i], corners[4 + (i + 1) % 4], BOX_COLOUR, 0.0f, 0);
            debug->DrawLineSimple(corners[i], corners[4 + i], BOX_COLOUR, 0.0f, 0);
        }
    }
    bool Dress(cScene* scene, const char* item) override {
        cGameActor* actor = LocalActor(scene);
        cBroadcastManager* broadcasts = Broadcasts(scene);
        if (actor == nullptr || broadcasts == nullptr) return false;
        cPropCreationRequestBroadcastEvent request;
        // The request is filled for the item at the actor's position; when it can't be made,
        // nothing is broadcast and the answer is false.
        if (!minigameworlds::MakePropRequest(scene, item, actor->GetPosition(), false, &request)) return false;
        cCreatePropAndAttachToPlayerBroadcastEvent event(actor, false, false, request, false);
        event.mRoutingMode = BROADCAST_NORMAL;
        broadcasts->Broadcast(event, __FILE__, __LINE__);
        // True means that the event went out, not that the item is already on the player.
        return true;
    }
    void PlayPlayerAnimation(cScene* scene, int32_t request) override {
        cGameActor* actor = LocalActor(scene);
        if (actor == nullptr) return;
        const COORD3 at = actor->GetPosition();
        // The actor's present position and heading are sent with the request, so it names no other
        // place for the animation.
        actor->GetStatusInfo().SetAnimRequest(request, nullptr, nullptr, 0, at.x, at.y, at.z, actor->GetHeading(), 0);
    }
    bool PrepareScale(cScene* scene, int32_t scale, int32_t part, COORD3* position) override {
        cDynamicProp* prop = ScalePart(scene, scale, part);
        if (prop == nullptr || prop->mTransform == nullptr) return false;
        if (cPhysicsObject* body = prop->GetPhysicsObject()) {
            // The filter is updated last, once the type word and the motion type have both
            // changed. A keyframed body follows the velocity it is given and isn't pushed by what
            // lands on it, which is why DriveScale can set the scale's speed outright.
            body->mType = SCALE_BODY_FLAGS;
            GetPropPhysicsKit().SetMotionType(*body, KEYFRAMED);
            GetPropPhysicsKit().UpdateFilter(*body);
        }
        // The mark is set even when the part has no body, and the part still counts as prepared.
        prop->mTransform->mFlag |= SCALE_PROP_FLAG;
        *position = prop->mTransform->mPosition;
        return true;
    }
    float GetScaleHeight(cScene* scene, int32_t scale, int32_t part) override {
        cDynamicProp* prop = ScalePart(scene, scale, part);
        // A missing part reads as height 0, which a caller can't tell from a scale that stands at
        // 0.
        return prop != nullptr && prop->mTransform != nullptr ? prop->mTransform->mPosition.y : 0.0f;
    }
    void DriveScale(cScene* scene, int32_t scale, int32_t part, float verticalSpeed) override {
        cDynamicProp* prop = ScalePart(scene, scale, part);
        cPhysicsObject* body = prop != nullptr ? prop->GetPhysicsObject() : nullptr;
        if (body == nullptr) return;
        // Both velocities are replaced whole. Zero in x and z keeps the scale on its vertical
        // line, and zero spin keeps it from tilting. A vertical speed of 0 stops it.
        GetPropPhysicsKit().SetLinearVelocity(*body, COORD3(0.0f, verticalSpeed, 0.0f));
        GetPropPhysicsKit().SetAngularVelocity(*body, COORD3(0.0f, 0.0f, 0.0f));
    }
    void PlaySound(cScene*, const char* name, const COORD3&) override {
        cAudioManager::Instance().PostEventByName(name);
    }
    int32_t CreateZombie(cScene* scene, int32_t bodyType, const COORD3& position, float heading) override {
        // The body type moves behind position and heading here, an order the compiler won't fully
        // check, since numbers convert silently.
        return minigameworlds::CreateLocalZombie(scene, position, heading, bodyType, CREATE_FLAGS);
    }
    bool GetZombie(cScene* scene, int32_t index, tZombieView* out) override {
        cZombieInfo* zombie = Zombie(scene, index);
        if (zombie == nullptr) return false;
        out->mPosition = zombie->GetPosition();
        out->mState = zombie->GetState();
        out->mBodyType = zombie->mBodyType;
        const cZombieRagdoll* ragdoll = zombie->GetRagdoll();
        // The zombie's ragdoll object alone isn't enough; it must also hold a physics ragdoll,
        // whose position is read next.
        out->mHasRagdoll = ragdoll != nullptr && ragdoll->mRagdoll != nullptr;
        // Without a ragdoll the zombie's own height stands in, so the field is filled whenever the
        // call returns true.
        out->mRagdollHeight = out->mHasRagdoll ? ragdoll->mRagdoll->GetPosition().y : out->mPosition.y;
        return true;
    }
    void CrushZombie(cScene* scene, int32_t index) override {
        cZombieInfo* zombie = Zombie(scene, index);
        cZombieManager* zombies = Zombies(scene);
        if (zombie == nullptr || zombies == nullptr) return;
        cPlayHighLevelEffectsBroadcastEvent effect;
        broadcasthandlers::tPlayHighLevelEffectsWord word;
        word.mImpactEffect = CRUSH_EFFECT;
        effect.mPackedDataU64 = broadcasthandlers::PackHighLevelEffects(word);
        // The position must be read before the release below, after which the index may no longer
        // name this zombie.
        effect.mImpactPosition = zombie->GetPosition();
        BroadcastMiniGameEvent(scene, effect, BROADCAST_LOCAL_ONLY, __FILE__, __LINE__);
        // The pool is asked from the manager by index, so the caller needn't know whose zombie it
        // crushes.
        zombies->ReleaseZombie(zombies->GetPoolOfZombie(index), index);
    }
    int32_t GetPoolZombies(cScene* scene, int32_t player, int32_t* out, int32_t capacity) override {
        cZombieManager* zombies = Zombies(scene);
        return zombies != nullptr ? zombies->GetZombiesOfPool(player, out, capacity) : 0;
    }
    void SetZombieHeld(cScene* scene, int32_t zombie, bool held) override {
        minigameworlds::MarkRecord(scene, zombie, minigameworlds::RECORD_HELD_BY_MINIGAME, held);
    }
    void MarkOnScale(cScene* scene, int32_t index) override {
        cZombieInfo* zombie = Zombie(scene, index);
        cZombieRagdoll* ragdoll = zombie != nullptr ? zombie->GetRagdoll() : nullptr;
        // Added to the ragdoll's type, leaving its other bits alone; a zombie without a physics
        // ragdoll is passed over.
        if (ragdoll != nullptr && ragdoll->mRagdoll != nullptr)
            ragdoll->mRagdoll->mType |= SCALE_BLOCK_FLAG;
    }
    bool SetElkhornClass(cScene*, cZombieInfo* zombie) override {
        if (!mClassLooked) {
            // Set before the search, so a failed search is not repeated either. The item manager
            // and its classes must therefore be loaded before the first call.
            mClassLooked = true;
            cItemManager* items = cItemManager::Instance();
            // An item of this name but of another type casts to null and counts as missing.
            mClass = items != nullptr ? dynamic_cast<cZombieBehaviourItem*>(items->FindByName(ELKHORN_CLASS, nullptr)) : nullptr;
        }
        if (mClass == nullptr) return false;
        zombie->SetClassInfo(mClass);
        return true;
    }
    bool ReadTouch(cScene* scene, tAIWord zombieWord, tAIWord object, tAIWord, tTouch* out) override {
        // The words carry pointers, so the event's sender must have put a zombie in the first and
        // a prop in the second.
        auto* zombie = reinterpret_cast<cZombieInfo*>(zombieWord);
        auto* prop = reinterpret_cast<cProp*>(object);
        // The dynamic test has to come before the cast below, which checks nothing itself.
        if (zombie == nullptr || prop == nullptr || !prop->IsDynamic()) return false;
        const auto* dynamic = static_cast<const cDynamicProp*>(prop);
        out->mZombie = zombie->GetZombieIndex();
        out->mState = zombie->GetState();
        out->mScaleBase = dynamic->mItemDefHash == SCALE_BASE;
        // Stays -1 unless the touched prop is a plate. Touching "scale2" gives 1, while the base
        // or a collision part leaves -1.
        out->mScale = -1;
        for (int32_t i = 0; i < cMiniGameInterface::NUM_PLAYERS; ++i)
            if (ScalePart(scene, i, PLATE) == dynamic) out->mScale = i;
        const cZombieRagdoll* ragdoll = zombie->GetRagdoll();
        out->mHasRagdoll = ragdoll != nullptr;
        // The touch carries only its point: the two bodies' own vertical speeds are the contact's.
        if (ragdoll != nullptr && ragdoll->mRagdoll != nullptr) out->mSpeeds[0] = ragdoll->mRagdoll->GetLinearVelocity().y;
        // A speed is written only when its body exists, so the caller should set both to a
        // starting value before the call.
        if (const cPhysicsObject* body = dynamic->GetPhysicsObject()) out->mSpeeds[1] = body->GetLinearVelocity().y;
        return true;
    }

private:
    // Tells "not searched yet" from "searched and not found", which a null class alone could not.
    bool mClassLooked = false;
    cZombieBehaviourItem* mClass = nullptr;
};

cGameElkhornWorld gElkhornWorld;

}  // namespace

// The object has static storage, so the pointer handed over stays valid while the program runs.
void InstallElkhornWorld() { SetElkhornWorld(&gElkhornWorld); }

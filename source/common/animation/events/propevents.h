// The prop interactions an animation acts out: a hand closing on a prop or a survivor, letting it go,
// throwing it, handing it over, spawning a prop at a bone, and moving a held prop to another bone.
// Each acts only for an actor this machine drives and reaches the peers as a broadcast event; only
// bone changes of held props act locally.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/animation/events/animevent.h"

class cDynamicProp;
class cScene;

class cAttachEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    void RegisterProperties() override;
    void OnActorGainFocus(cGameActor* actor) const override;
    bool mAttachNPC = false;
};

class cDropPropEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    static constexpr int32_t LARGE_BOX_KIND = 5;
    void RegisterProperties() override;
    void OnActorGainFocus(cGameActor* actor) const override;
    // Whether the held prop goes: an NPC always drops; a player by the hard-landing rule (kinds 2, 5
    // and 6 go, others unless they fit the inventory) and then the large-box and non-inventory rules.
    // An item kind below 0 is a prop without an item definition.
    bool ShouldDrop(bool player, int32_t itemKind, bool fitsInventory) const;

    bool mLargeBoxOnly = false;
    bool mNonInventoryableOnly = false;
    bool mHeavyLanding = false;
};

class cAttachPropToNPCEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    void OnActorGainFocus(cGameActor* actor) const override;
};

class cReleaseEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    static constexpr float DEGREES_TO_RADIANS = 0.017453292f;
    void RegisterProperties() override;
    void OnActorGainFocus(cGameActor* actor) const override;
    void OnZombieUpdate(cZombieInfo* zombie) const override;
    // The overriding throw: force x (f.x, f.y + tan(angle), f.z) for the forward vector f.
    static COORD3 ThrowVelocity(const COORD3& forward, float force, float angleDegrees);
    // The elevation that carries a throw of speed v (clamped to 1..1000) over horizontal distance r
    // to height h under vertical gravity G: only when |G r| > 1e-6 and v^4 - G^2 r^2 + 2 G h v^2 > 0;
    // false, the angle untouched, otherwise.
    static bool AimedThrowElevation(float speed, float gravity, float r, float h, float* elevation);

    bool mThrow = false;
    bool mOverrideThrowCharacteristics = false;
    float mThrowForce = 10.0f;
    float mThrowAngle = 0.0f;
    bool mReleaseNPC = false;
    bool mDestroyOnRelease = false;
};

class cSpawnDynamicPropEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    static constexpr float ZOMBIE_SPAWN_RAISE = 0.3048037f;
    void RegisterProperties() override;
    bool Finish() override;
    void OnActorGainFocus(cGameActor* actor) const override;
    void OnZombieBegin(cZombieInfo* zombie) const override;
    // The item a name spawns: the queen's bee stands for the queen.
    static const char* SpawnedItemName(const char* propName);

    cStringName mPropName;
    int32_t mBone = 61;  // no bone
    bool mUseRotation = false;

private:
    cDynamicProp* Spawn(cScene* scene, const char* name, const COORD3& position, const QUAT& rotation) const;
};

class cAttachPropToZombieEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {};

class cPutOnClothingEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    static constexpr int32_t CLOTHING_POSE_STATE = 70;
    void OnActorGainFocus(cGameActor* actor) const override;
};

class cSwitchPropBoneEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    static constexpr int32_t PICKUP_STATE = 458;
    void RegisterProperties() override;
    // True only for a known bone and a locator other than 0.
    bool Finish() override;
    void OnActorGainFocus(cGameActor* actor) const override;
    void OnActorLoseFocus(cGameActor* actor) const override;

    cStringName mPropBoneType;
    cStringName mLocator;
    bool mResetOnExit = false;
    int32_t mBone = 22;
    int32_t mLocatorType = 0;
};

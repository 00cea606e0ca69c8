// What the weapons' attack operations ask of the game around them that has no home of its own yet:
// the combat manager's hit zones and hit records, the zombies' limbs, the world's rays and contacts,
// aiming, targets, animation workspaces and AI notifications. Each answer defaults to a neutral one
// (no limb, no contact, no target, no aiming); the game installs its own world, tests script one.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cBaseItem;
class cGameActor;
class cPlayerWeaponItem;
class cProp;
class cZombieInfo;
struct tHitContext;
struct tHitInfo;

// A contact of the world query at the free spot: where it lies and its body's collision kind bits.
struct tWorldContact {
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    uint32_t mKindBits = 0;
};

// A cone search for a zombie to aim a throw at.
struct tZombieConeSearch {
    const cGameActor* mActor = nullptr;
    float mActorHeading = 0.0f;
    float mSearchHeading = 0.0f;
    uint32_t mKindMask = 0;
    float mDistance = 0.0f;
    float mSecondDistance = 0.0f;
    float mHalfAngle = 0.0f;
    float mAngleLimit = 0.0f;
};

// The arguments an attack that reached a prop hands to the AI notification.
struct tAttackHitNotice {
    cGameActor* mAttacker = nullptr;
    cProp* mHitProp = nullptr;
    cProp* mWeaponProp = nullptr;
    const tHitContext* mContext = nullptr;
    COORD3 mDirection{0.0f, 0.0f, 0.0f};
    COORD3 mPoint{0.0f, 0.0f, 0.0f};
    int32_t mSurface = 0;
    int32_t mPart = 0;
};

class cWeaponAttackWorld {
public:
    static constexpr int32_t NO_LIMB = 8;
    static constexpr int32_t NO_HIT_ZONE = 30;
    static constexpr int32_t NOTIFY_ATTACK_HIT_STATIC_PROP = 101;
    static constexpr int32_t NOTIFY_ATTACK_HIT_PROP = 102;

    virtual ~cWeaponAttackWorld() = default;

    // ---- Combat ----
    virtual int32_t GetHitZone(const cZombieInfo*, const COORD3& /*impact*/) { return 1; }
    virtual bool WasHitByCurrentAction(const cGameActor*, const cZombieInfo*) { return false; }
    virtual void RecordHitByCurrentAction(const cGameActor*, const cZombieInfo*) {}
    // True when the combat manager refuses a hit between the actors, with its answer.
    virtual bool RefusesActorHit(const cGameActor*, const cGameActor*, bool* answer) {
        (void)answer;
        return false;
    }
    virtual float GetRelativeHeading(const cGameActor*, const cGameActor*) { return 0.0f; }
    virtual bool IsAimingActive() { return false; }
    virtual COORD3 GetAimPoint() { return COORD3(0.0f, 0.0f, 0.0f); }
    virtual COORD3 GetCameraDirection() { return COORD3(0.0f, 0.0f, 1.0f); }  // the main view's look
    // The item definition a prop was made from; null when unknown.
    virtual const cBaseItem* GetPropDefinition(const cProp*) { return nullptr; }
    // The player weapon definition of the prop in the actor's hands (right, left, head); null for none.
    virtual const cPlayerWeaponItem* GetHeldWeapon(const cGameActor* actor);

    // ---- The player interface and the actor's animation ----
    // Whether an event of that key plays on any of the actor's four controllers.
    virtual bool HasActiveAnimEvent(const cGameActor* actor, uint32_t keyHash);
    virtual bool IsButtonPressed(const cGameActor*, int32_t) { return false; }
    virtual bool IsButtonDown(const cGameActor*, int32_t) { return false; }
    virtual void PressButton(const cGameActor*, int32_t) {}
    // Whether the prop in the actor's hands is a gun (a projectile-launching or sentry gun too).
    virtual bool HoldsGun(const cGameActor* actor);
    // None of the status conditions that keep the actor from attacking holds, and no manager flags it.
    virtual bool AcceptsAction(const cGameActor*) { return true; }
    // The definition's theme owner exists and has no combo card.
    virtual bool HasThemeOwnerWithoutCard(const cPlayerWeaponItem*) { return false; }

    // ---- Zombies ----
    virtual bool HasNoHitFlag(const cZombieInfo*) { return false; }
    virtual int32_t FindNearestLimb(const cZombieInfo*, const COORD3&) { return NO_LIMB; }
    virtual float GetLimbDistance(const cZombieInfo*, int32_t /*limb*/, const COORD3&) { return 1.0e30f; }
    virtual bool HasLimb(const cZombieInfo*, int32_t) { return true; }
    virtual uint32_t GetKindFlags(const cZombieInfo*) { return 0; }
    virtual bool HasRenderModelSlot(const cZombieInfo*) { return false; }
    virtual bool HasAttachedProp(const cZombieInfo*) { return false; }
    virtual cZombieInfo* FindZombieInCone(const tZombieConeSearch&) { return nullptr; }
    virtual cZombieInfo* GetTargetZombie(const cGameActor*) { return nullptr; }
    virtual cZombieInfo* GetAimedZombie(const cGameActor*) { return nullptr; }

    // ---- World ----
    virtual bool RayHitsWorld(const COORD3&, const COORD3&) { return false; }
    virtual int32_t QueryBodyContacts(const cZombieInfo*, const COORD3&, tWorldContact*, int32_t) { return 0; }
    // A draw in [0, 1).
    virtual float Random01() { return 0.999f; }

    // ---- Props, animation and notifications ----
    // The current workspace of the actor's main controller: one swing plays in one workspace.
    virtual const void* GetMainAnimWorkspace(const cGameActor* actor);
    // A static prop of the world has parts to break off: its zone instance keeps collision meshes.
    virtual bool HasBreakableParts(const cProp*) { return false; }
    // The prop is dying or waits to be destroyed.
    virtual bool IsBeingDestroyed(const cProp*) { return false; }
    virtual void RaiseNotification(int32_t, const tAttackHitNotice&) {}
    // The AI manager's hit processing of the actor's scene; 0 without one.
    virtual int32_t ProcessHit(cGameActor* attacker, tHitInfo& hit);
    // A throw that found its zombie: the prop steers to it once it falls.
    virtual void SetHomingTarget(cProp*, cZombieInfo*) {}
    virtual void OnPropHit(cProp*, cGameActor*, float /*seconds*/) {}
};

// The installed world (a neutral one until the game installs its own); null restores the neutral one.
cWeaponAttackWorld& WeaponAttackWorld();
void SetWeaponAttackWorld(cWeaponAttackWorld* world);

// How the environment manager answers the AI's events about props: a prop or a static part struck,
// an explosion pushing and lighting the props around it, an actor using or dropping an item, and a
// held prop thrown away.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cBaseItem;
class cDynamicProp;
class cEnvironmentManager;
class cGameActor;
class cScene;

// What the AI manager passes with a prop hit or a static part hit.
struct tPropHitRecord {
    COORD3 mImpulse{0.0f, 0.0f, 0.0f};
    cDynamicProp* mVictim = nullptr;
    int32_t mHitType = 0;
    int32_t mAttackerId = -1;  // the striking prop's instance id, -1 for none
    int32_t mPart = 0;         // the struck static part
    int32_t mPartDetail = 0;
    // A decal ray's ends, for a hit a decal ray made.
    COORD3 mStart{0.0f, 0.0f, 0.0f};
    COORD3 mEnd{0.0f, 0.0f, 0.0f};
};

// The blast an explosive item describes, and what it does to the props in reach.
struct tExplosiveInfo {
    float mRadius = 0.0f;
    float mForce = 0.0f;
    bool mPush = false;
    bool mChainIgnition = false;
    bool mUtilityStart = false;
    bool mChain = false;   // this explosive may be lit by another's blast
    bool mSticky = false;  // lit by a blast, it goes off after the shortest fuse
};

// What the reactions ask of managers and game objects that are not the environment manager's own;
// neutral answers until those exist, and tests install their own.
class cPropReactionServices {
public:
    virtual ~cPropReactionServices() = default;
    // The audio-visual manager: an effect of the scene at a position, facing along the direction, and
    // the struck part of a prop broken off on every machine.
    virtual void PlayEffect(cScene* scene, int32_t effectId, const COORD3& position, const COORD3& direction);
    virtual void BreakStaticPart(cDynamicProp& victim, int32_t part, int32_t detail);
    // Who holds a prop, who held it last, and who plays.
    virtual cGameActor* GetHolder(const cDynamicProp& prop);
    virtual void SetHolder(cDynamicProp&, cGameActor*) {}
    virtual cGameActor* GetLastHolder(const cDynamicProp&) { return nullptr; }
    virtual int32_t GetPlayerIndex(const cGameActor*) { return -1; }
    virtual cGameActor* GetPlayerActor(int32_t) { return nullptr; }
    virtual int32_t GetLocalPlayer() { return 0; }
    virtual bool IsActorLocal(const cGameActor*) { return true; }
    // The game object's own reaction to a hit (a prop without one takes the default damage instead).
    virtual void OnGameObjectHit(cDynamicProp&, const tPropHitRecord&) {}
    // Explosives: the blast a prop's item describes (none for a prop that is no explosive), its thrower,
    // whether another's blast may still set it off (its fuse idle, nobody holding it), and lighting it.
    virtual const tExplosiveInfo* GetExplosiveInfo(const cDynamicProp&) { return nullptr; }
    virtual cGameActor* GetExplosiveThrower(const cDynamicProp&) { return nullptr; }
    virtual void SetExplosiveThrower(cDynamicProp&, cGameActor*) {}
    virtual bool CanExplodeInExplosion(const cDynamicProp&) { return false; }
    virtual void Ignite(cDynamicProp&, float defaultFuse, cGameActor* thrower) { (void)defaultFuse, (void)thrower; }
    // A blast sets a utility object that can burn on fire, once.
    virtual void StartUtilityObject(cDynamicProp& prop);
    // The attachment byte's bit 4: attached to an actor, but loosely enough for a blast to move it.
    virtual bool IsLooselyAttached(const cDynamicProp&) { return false; }
    virtual const cDynamicProp* GetComboGarageVehicle() { return nullptr; }
    virtual void WakeFromRest(cDynamicProp&) {}
    // The dynamic prop's damage operation, with no hit point.
    virtual void ApplyDamage(cDynamicProp& prop, float amount);
    virtual void ApplyLinearImpulse(cDynamicProp& prop, const COORD3& impulse);
    virtual void ApplyAngularImpulse(cDynamicProp& prop, const COORD3& impulse);
    // The prestige points manager forgets what it noted of the prop.
    virtual void ForgetTrackedProp(const cDynamicProp& prop);
    // The scene's level is told of the explosion: its point and radius.
    virtual void NotifyLevelExplosion(cScene* scene, const COORD3& point, float radius) {
        (void)scene, (void)point, (void)radius;
    }
    // Item use and discarding.
    virtual void ReturnInventoryItemToHands(cGameActor&) {}
    virtual cDynamicProp* GetHeldObject(cGameActor&) { return nullptr; }
    virtual void DropHeldObject(cGameActor&, cDynamicProp&) {}
    virtual void AnnounceGoingAway(cDynamicProp&) {}
    virtual void LetGo(cGameActor&, cDynamicProp&) {}
    // A fully created prop let go with its effects: the audio-visual manager's breakage reaction.
    virtual void ReportReleasedProp(cDynamicProp&) {}
};
void SetPropReactionServices(cPropReactionServices* services);
cPropReactionServices& GetPropReactionServices();

// The hit types and what they do.
inline constexpr int32_t MACHINE_HIT_EFFECT = 219;
inline constexpr float MACHINE_HIT_DAMAGE = 2.0f;
inline constexpr float HACKER_SHIFT_HEALTH = 2.0f;
inline constexpr float OWNERSHIP_HIT_DAMAGE = 0.5f;
inline constexpr float WALL_OF_FIRE_HIT = 1.0f;
inline constexpr float KNOCK_ANGULAR_SCALE = 5.0f;
inline constexpr float KNOCK_LINEAR_SCALE = 20.0f;
inline constexpr float KNOCK_DAMAGE = 1.0f;
inline constexpr float LIGHT_HIT_COVERAGE_STEP = 0.1f;
// Lit by a blast, an explosive's fuse grows by a second per 8 units of horizontal distance.
inline constexpr float CHAIN_FUSE_BASE = 0.5f;
inline constexpr float CHAIN_FUSE_SPEED = 8.0f;
inline constexpr float VEHICLE_BLAST_SCALE = 7.0f;
inline constexpr float SLOT_MACHINE_BLAST_SCALE = 5.0f;

// The keyed animation a struck or dying prop plays, and its key word.
inline constexpr uint32_t PROP_HIT_ANIMATION = 3;
inline constexpr uint32_t PROP_HIT_ANIMATION_KEY = 0x80000001u;

// The damage step of a blast value: 0, 1, 3, 5, 10 or 20.
float GetBlastDamageStep(float value);

// The reactions themselves are the environment manager's: ReactToPropHit, ReactToStaticPartHit,
// ReactToExplosion, ReactToItemUse, DiscardHeldProp and OnPropHit.

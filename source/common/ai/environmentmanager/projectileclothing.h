// The ranged attack of some costumes: one record per player slot with the queue of prepared
// projectiles; the attack's animation event launches a "Fireball" from the wearer's hand.
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/handlerservices.h"

class cBaseItem;
class cGameActor;

// Prepared projectile props waiting to be launched, oldest first. A prop destroyed meanwhile is
// skipped.
class cProjectileQueue {
public:
    static constexpr int32_t CAPACITY = 8;
    // False when the queue is full.
    bool Add(cDynamicProp* prop);
    // The oldest prop still standing, taken off the queue; null when there is none.
    cDynamicProp* TakeNext();
    int32_t GetCount() const { return mCount; }
    void Clear() { *this = cProjectileQueue(); }

private:
    tPropHandle mProps[CAPACITY];
    int32_t mFirst = 0;
    int32_t mCount = 0;
};

// What the launch asks of the item table, the actor's skeleton, the physics kit and the launcher. The
// game answers the item table and the skeleton (gameservices/projectileclothingservices); the physics kit keeps no
// per-body gravity factor yet (the physics integration answers it once it does) and combat's launcher
// fires. Tests install their own.
class cProjectileClothingServices {
public:
    virtual ~cProjectileClothingServices() = default;
    virtual const cBaseItem* FindItem(const char*) { return nullptr; }
    virtual float GetHeading(const cGameActor& actor);
    // The world position of the actor's skeleton node of a bone id; false without that node.
    virtual bool GetBoneWorldPosition(const cGameActor&, int32_t, COORD3&) { return false; }
    virtual void SetGravityFactor(cDynamicProp&, float) {}
    // The launcher fires the projectile, which carries its own largest damage.
    virtual void Fire(const tProjectileInfo&, cDynamicProp&, float /*maxDamage*/) {}  // neutral until combat
};
void SetProjectileClothingServices(cProjectileClothingServices* services);
cProjectileClothingServices& GetProjectileClothingServices();

struct tProjectileClothing {
    static constexpr int32_t NUM_PLAYERS = 4;
    static constexpr const char* TYPE_NAME = "ProjectileClothing";
    static constexpr const char* FIREBALL = "Fireball";
    static constexpr int32_t NAME_SIZE = 32;
    static constexpr int32_t NO_TARGET_LIMIT = -1;
    static constexpr float SPEED = 5.0f;
    static constexpr float DAMAGE = 80.0f;
    static constexpr int32_t HAND_BONE = 22;
    static constexpr int32_t ATTACK_STATE = 222;

    // One fireball for the actor; false (nothing changed) without the definition, its explosive and
    // weapon parts, or a queued projectile.
    bool Launch(cGameActor& actor);
    // The costume's projectile: the definition it fires, the shots it has, how many targets one shot
    // may take (NO_TARGET_LIMIT for any) and the damage and speed scales. The name is cut to fit.
    void Arm(const char* projectile, int32_t shots, int32_t targetLimit, float damageScale, float speedScale);
    bool IsArmed() const { return mShots > 0 && mProjectile[0] != '\0'; }
    // The frame step while the wearer has the costume on: an armed record counts how long it has been.
    void Update(float seconds);

    cProjectileQueue mQueue;
    float mAttackValue = 0.0f;
    float mDamageScale = 1.0f;
    float mSpeedScale = 1.0f;
    char mProjectile[NAME_SIZE] = {};
    int32_t mShots = 0;
    int32_t mTargetLimit = NO_TARGET_LIMIT;
    float mArmedSeconds = 0.0f;
    int32_t mUpdates = 0;
};

// The four records of the clothing manager, by player index.
tProjectileClothing* GetProjectileClothing(int32_t player);
// The costume attack's animation event: in the attack state with a value of 0 or more, the record of
// the actor's player launches. A player index outside 0..3 launches nothing.
bool OnProjectileClothingEvent(cGameActor& actor, int32_t playerIndex, int32_t animationState, int32_t value);

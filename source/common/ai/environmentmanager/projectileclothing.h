// The ranged attack of some costumes: one record per player slot with the queue of prepared
// projectiles; the attack's animation event launches a "Fireball" from the wearer's hand.
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/handlerservices.h"

class cBaseItem;
class cGameActor;

class cEnvironmentManager;

// The projectiles of a launcher, a projectile-launching gun, a weaponised vehicle or a costume: one
// hidden prop spawned in advance (the next to fly) and the count still to come. Every machine spawns
// its own copy of each projectile under the id the launch event names, so the queues agree.
class cProjectileQueue {
public:
    static constexpr int32_t UNLIMITED = 99999;
    // A queued projectile's transform flag: kept hidden in the queue.
    static constexpr uint32_t QUEUED_FLAG = 0x2000000;
    // The transform flag a taken projectile loses.
    static constexpr uint32_t TAKEN_CLEARED_FLAG = 0x1000000;
    // The owner-record flag of the first projectile spawned.
    static constexpr uint32_t SPAWNED_OWNER_FLAG = 0x4000000;
    // The spawn request's words after the position.
    static constexpr uint32_t SPAWN_FLAGS = 6;
    static constexpr int32_t SPAWN_CATEGORY = -2;
    static constexpr int32_t SPAWN_STATE = 1;

    cProjectileQueue() = default;
    // Destroying a queue destroys its hidden projectile.
    virtual ~cProjectileQueue() { Destroy(); }
    cProjectileQueue(const cProjectileQueue&) = delete;
    cProjectileQueue& operator=(const cProjectileQueue&) = delete;
    // A queue taken over destroys the projectile it held; the one it takes leaves the other queue.
    cProjectileQueue(cProjectileQueue&& other) noexcept { *this = static_cast<cProjectileQueue&&>(other); }
    cProjectileQueue& operator=(cProjectileQueue&& other) noexcept;

    // Takes the item name (owned by the item definition) and the count, and spawns the first projectile
    // under the owner's next id; nothing is spawned for a name that finds no item or while the
    // environment refuses new props.
    void Init(cEnvironmentManager* environment, const char* itemName, int32_t count, int32_t ownerInstanceId);
    // A hidden projectile under that id (-1: a new local id); null when the item cannot be spawned.
    cDynamicProp* SpawnNext(int32_t instanceId);
    // The current projectile, made visible, detached and free to move, with the next one spawned under
    // the given id while any remain; null without a current projectile.
    cDynamicProp* TakeNext(int32_t nextInstanceId);
    // The hidden projectile goes through the environment manager.
    void Destroy();
    // A prop that goes away is no longer the current projectile.
    void Forget(const cDynamicProp* prop);

    bool IsUnlimited() const;
    // The current projectile is loaded (its low four FLAG2 bits set) and one more may fly.
    bool CanLaunch() const;
    cDynamicProp* GetCurrent() const { return mCurrent.Get(); }
    void SetCurrent(cDynamicProp* prop) { mCurrent = tPropHandle::Of(prop); }
    const char* GetItemName() const { return mItemName; }
    int32_t GetRemaining() const { return mRemaining; }
    int32_t GetInitial() const { return mInitial; }
    void SetRemaining(int32_t count) { mRemaining = count; }

private:
    cEnvironmentManager* mEnvironment = nullptr;
    tPropHandle mCurrent;
    const char* mItemName = "";
    int32_t mRemaining = 0;
    int32_t mInitial = 0;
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
    virtual void Fire(const tProjectileInfo& info, cDynamicProp& projectile, float maxDamage);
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

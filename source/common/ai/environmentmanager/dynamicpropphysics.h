// The physics side of dynamic props: the world collision filter table, collision modes, and the
// narrow set of kit operations the props use, behind one interface so that a recording kit can
// stand in for the physics library in tests.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cBaseItem;
class cPhysicsObject;
class cScene;
class cGameActor;

// The filter names the items give, with their 32-bit masks, in table order.
#define WORLD_COLLISION_FILTERS(X)        \
    X(NONE, 0x0)                          \
    X(STATIC_PROP, 0x288DB3E)             \
    X(DYNAMIC_PROP, 0x13CDBFB)            \
    X(PUSHABLE_PHANTOMS, 0x141)           \
    X(PLAYER, 0x131F9DB)                  \
    X(ZOMBIE, 0x229B9FB)                  \
    X(RAGDOLL_BONE, 0x3801B3)             \
    X(LOCOMOTION_COL_GEO, 0x1B85BBE)      \
    X(BULLET, 0x30115B)                   \
    X(VEHICLE, 0x128FDFF)                 \
    X(VEHICLE_PHANTOM, 0x43)              \
    X(CAMERA, 0x503)                      \
    X(USER_ATTACK, 0x135B)                \
    X(NPC_PROXY, 0x31B9DB)                \
    X(NPC_LINE_OF_SIGHT, 0x10014B)        \
    X(LOCOMOTION, 0x141)                  \
    X(ENTEREXITVEHICLE_LOCO, 0x10041)     \
    X(EXPLOSION, 0x41)                    \
    X(ZOMBIE_LOS, 0x115B)                 \
    X(ZOMBIE_LOS_SIMPLE, 0x41)            \
    X(DYNAMIC_OBSTACLES, 0x111B)          \
    X(ACTOR_ZOMBIE_ONGROUND, 0x20A8C3)    \
    X(ACTOR_ALIVE_ONGROUND, 0x20B9DB)     \
    X(ZOMBIE_OBSTACLE, 0x1119)            \
    X(DECALING, 0x101B)                   \
    X(VEHICLE_DETECTION, 0x100)           \
    X(VEHICLE_ENTER_EXIT, 0x143)          \
    X(TRAIN_TUNNEL, 0x128D8BA)            \
    X(BLOCKING_VOLUME, 0x18)              \
    X(JUMPSTUCK, 0x143)                   \
    X(FINDZOMBIE_LOS, 0x13)               \
    X(ELKHORN_SCALE_BLOCK, 0x20000)       \
    X(CAMERAPLUSZOMBIES, 0x453)           \
    X(ZOMBIE_SMASHING, 0x153)             \
    X(CORPSE_ATTRACTOR, 0x41)             \
    X(PLAYER_EJECTED, 0x131E9D3)          \
    X(SGDOOR, 0x2000A2)                   \
    X(WEAPON_PERSISTENT, 0x50000)         \
    X(IN_VEHICLE, 0x1287FBE)              \
    X(BLOB_ONLY, 0x200000)                \
    X(BLOB_OR_PROJECTILE, 0x30115B)       \
    X(WEAPON_HELD, 0x250000)              \
    X(CAMERA_TRANSPARENCY, 0x400003)      \
    X(BOSS_ATTACK, 0x135B)                \
    X(BOSS_LOCOMOTION, 0x13CDBFB)         \
    X(BOSS_LINE_OF_SIGHT, 0x10030B)       \
    X(DYNAMIC_PROP_DECALABLE, 0x13DDBFB)  \
    X(ACTOR_CHECK_SUPPORT, 0xB00345)      \
    X(DYNAMIC_PROP_NO_PLAYER, 0x13CDBF3)  \
    X(PROP_ATTACHED_TO_ZOMBIE, 0x81)      \
    X(BOUNCABLE_PHANTOM, 0x11)            \
    X(OBJECT_PICKUP, 0x10114B)            \
    X(SYNC_ATTACK_LOS_RAY, 0x43)          \
    X(ZOMBIE_INAIR, 0xB95B)               \
    X(ZOMBIE_ONLY, 0x10)                  \
    X(VEHICLE_NPC_DETECTION, 0x1100)      \
    X(DYNAMIC_PROP_NO_BULLETS, 0x13CDB7B) \
    X(EDGEDETECTOR, 0x41)

constexpr int32_t NUM_WORLD_COLLISION_FILTERS = 58;
constexpr uint32_t CARRIED_PROP_FILTER = 0x1111;
constexpr uint32_t HIDDEN_PROP_FILTER = 0x0;
// The motion types of prop bodies: a dynamic body with box inertia, keyframed, fixed.
constexpr int32_t PROP_MOTION_DYNAMIC = 3;
constexpr int32_t PROP_MOTION_KEYFRAMED = 4;
constexpr int32_t PROP_MOTION_FIXED = 5;
// The quality of a frozen body that still reports its contacts.
constexpr int32_t FROZEN_QUALITY = 9;

// The mask of a filter name hash; 0 for a name that is not in the table.
uint32_t GetWorldCollisionFilter(uint32_t nameHash);
// Mode 1 clears 0x400 and sets 0x400000, mode 2 clears 0x400000 and sets 0x400, any other mode
// clears both.
uint32_t ApplyCollisionMode(uint32_t mask, int32_t mode);
// The item's table mask adjusted by its collision mode; 0 without an item.
uint32_t GetItemCollisionFilter(const cBaseItem* item);
int32_t GetItemCollisionMode(const cBaseItem* item);

// A contact of the out-of-wall cast.
struct tPropCastHit {
    cPhysicsObject* mObject = nullptr;
    float mFraction = 0.0f;
    COORD3 mNormal{0.0f, 0.0f, 0.0f};
};

// What dynamic props ask of the physics kit. The default answers through the physics library and
// the kit; tests install a recording one.
class cPropPhysicsKit {
public:
    static constexpr int32_t MAX_CAST_HITS = 8;
    virtual ~cPropPhysicsKit() = default;
    virtual void LockWorld();
    virtual void UnlockWorld();
    virtual bool HasEntity(const cPhysicsObject& object);
    virtual void SetMotionType(cPhysicsObject& object, int32_t motionType);
    virtual void RestoreMotionType(cPhysicsObject& object);
    virtual int32_t GetMotionType(const cPhysicsObject& object);
    // Stores the filter word; UpdateFilter has the kit find the body's pairs again.
    virtual void SetFilter(cPhysicsObject& object, uint32_t filter);
    virtual uint32_t GetFilter(const cPhysicsObject& object);
    virtual void UpdateFilter(cPhysicsObject& object);
    virtual void SetQuality(cPhysicsObject& object, int32_t quality);
    virtual void SetLinearVelocity(cPhysicsObject& object, const COORD3& velocity);
    virtual void SetAngularVelocity(cPhysicsObject& object, const COORD3& velocity);
    virtual void ApplyLinearImpulse(cPhysicsObject& object, const COORD3& impulse);
    virtual void ApplyAngularImpulse(cPhysicsObject& object, const COORD3& impulse);
    virtual void Activate(cPhysicsObject& object);
    // The kit's activation query: whether the body is awake.
    virtual bool IsActive(const cPhysicsObject& object);
    // The world's rigid objects around the body. State 1 wakes those whose boxes meet the body's, so
    // that nothing stays resting on a body that was frozen or hidden; state 0 leaves them to settle.
    virtual void SetWorldActivation(cPhysicsObject& object, int32_t state);
    virtual void SetMaxLinearSpeed(cPhysicsObject& object, float speed);
    virtual void SetMaxAngularSpeed(cPhysicsObject& object, float speed);
    virtual COORD3 GetPosition(const cPhysicsObject& object);
    virtual void SetPosition(cPhysicsObject& object, const COORD3& position);
    // The two objects do not collide for the seconds given from now, on the scene clock: the world
    // collision filter reads the pair, and both bodies' pairs are found again at once.
    virtual void IgnoreCollisions(cPhysicsObject& a, cPhysicsObject& b, float seconds, float now);
    // Casts the object's convex shape from where it is to the end: at most MAX_CAST_HITS contacts,
    // nearest first.
    virtual int32_t CastBody(cPhysicsObject& object, const COORD3& to, tPropCastHit* hits, int32_t maxHits);
    // Whether a sphere at the centre overlaps nothing.
    virtual bool IsSphereClear(const COORD3& centre, float radius);
};
// Null restores the default.
void SetPropPhysicsKit(cPropPhysicsKit* kit);
cPropPhysicsKit& GetPropPhysicsKit();
// The mass of a prop body whose item asks for one, outside minigames.
extern float gGlobalPropMass;

// The sound of a thrown prop: the item's "%sThrow" event at the prop, facing along the throw, in the
// prop's bank and the thrower's sub-mix.
struct tPropThrowSound {
    static constexpr int32_t NAME_LENGTH = 64;
    char mEvent[NAME_LENGTH] = {};
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    COORD3 mFront{0.0f, 0.0f, 1.0f};
    COORD3 mUp{0.0f, 1.0f, 0.0f};
    const char* mBank = "";
    const char* mSubMixPostfix = "";
};
// The facing of a throw: the normalised direction, and the up vector from two cross products with the
// world's up axis. A drop (no direction) faces +z with the world's up; a vertical throw keeps its
// direction and takes +z as its up, since the cross products have nothing to stand on.
void GetThrowSoundBasis(const COORD3& direction, COORD3& front, COORD3& up);
// Where throw sounds go; null restores the audio manager. The debug switch silences them.
void SetPropThrowSoundSink(void (*sink)(const tPropThrowSound& sound));
extern bool gPropThrowSoundsOff;
// The sub-mix postfix of an actor's sounds: "Zombie" for none, "Player" for a player, else "Default".
const char* GetActorAudioRole(const cGameActor* actor);
// Where debug lines go (from, to, seconds shown); null draws nothing.
void SetPropDebugLineSink(void (*sink)(const COORD3& from, const COORD3& to, float seconds));
constexpr float LAUNCH_DEBUG_LINE_SECONDS = 5.0f;

// The frame's step of the ignore pairs on the scene's clock: the pairs that have ended meet again.
void AdvancePropIgnorePairs(const cScene* scene);

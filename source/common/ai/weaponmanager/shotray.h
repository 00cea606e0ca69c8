// One shot as a ray through the world: up to ten ordered hits, each with the game object behind it,
// the cast that fills them with its punch-through limit, and the limb a shot at a zombie strikes.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/weaponmanager/shotworld.h"

class cGameActor;
class cGun;
class cPhysicsObject;
class cScene;
class cZombieInfo;

constexpr int32_t MAX_BULLET_PUNCH_THROUGH = 10;
// The far end of shots that aim by direction alone (NPC, gunship and continuation shots).
constexpr float SHOT_REACH = 203.20247f;

// What stands behind a ray hit.
enum : int32_t {
    SHOT_HIT_NOTHING = 0,
    SHOT_HIT_ACTOR = 1,   // an actor's character proxy: the actor
    SHOT_HIT_ZOMBIE = 2,  // a zombie's body: the zombie
    SHOT_HIT_WORLD = 3,   // static world geometry: its owner record
    SHOT_HIT_PROP = 4,    // a dynamic prop or a vehicle: the prop
};

struct tShotTarget {
    int32_t mKind = SHOT_HIT_NOTHING;
    void* mObject = nullptr;
};

// One shot's record: copied by value into guns, bullets and events.
struct tShotRay {
    COORD3 mHitPoints[MAX_BULLET_PUNCH_THROUGH];
    COORD3 mStart{0.0f, 0.0f, 0.0f};
    COORD3 mDirection{0.0f, 0.0f, 0.0f};
    COORD3 mEnd{0.0f, 0.0f, 0.0f};
    COORD3 mAimEnd{0.0f, 0.0f, 0.0f};
    COORD3 mSpare{0.0f, 0.0f, 0.0f};
    tShotHit mHits[MAX_BULLET_PUNCH_THROUGH];
    tShotTarget mTargets[MAX_BULLET_PUNCH_THROUGH];

    void Init() { *this = tShotRay(); }
};

// The game object behind a hit's collidable; nothing for a collidable of no kind the shots know.
tShotTarget ClassifyShotHit(const cPhysicsObject* collidable);
// The firearm's punch-through count kept inside the record's capacity (1 to 10); 10 without a gun.
int32_t ShotHitLimit(const cGun* gun);
// Casts the record from its start to its end: fills its hits, points and targets, and gives the point
// where the shot stops (the last hit it may take, else the end).
COORD3 CastShotRay(cScene* scene, tShotRay& ray, const cGun* gun);
// The same for a shot of no held gun (a vehicle's mount): the object's body is passed through and at
// most limit hits (kept within 1..10) are taken.
COORD3 CastShotRay(cScene* scene, tShotRay& ray, const cPhysicsObject* ignore, int32_t limit);
// The limb (0 the head, 1 to 4 the limbs) whose bone segment lies nearest the point; 8 for none, also
// when every limb is lost.
int32_t FindShotLimb(const cZombieInfo& zombie, const COORD3& point);
// A hostile NPC: a character whose definition makes it a boss.
bool IsHostileShotNPC(const cGameActor& actor);
// The shooter stands within 3.048037 of the point's height and sees it clearly from 0.7 of his height:
// a shot at a hostile NPC in a protected state lands only then. False without a shooter.
bool WeaponActorHeightCheck(const cGameActor* actor, const COORD3& point);
// The zombie record has a body with a pose to be struck.
bool ShotZombieHasBody(const cZombieInfo& zombie);

// The zombie side's answers to the player side's and other subsystems' questions: which updating zombie a player's skill move or
// melee swing takes, the grab chance and the grapple join, limb distances, the sight ray, weak zombie
// references and point distances. The searches change nothing; they read the zombies of the update list
// in its order, so ties keep the earlier zombie.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cGameActor;
class cZombieInfo;
struct tGrappleInfo;
struct tZombieTarget;

// What the searches read of the acting player.
struct tZombieQueryActor {
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    float mHeading = 0.0f;
    bool mHoldsGrabbedZombie = false;  // the player's logic already holds a grabbed zombie
    bool mInAnimStateSet298 = false;
    bool mInAnimStateSet302 = false;
    bool mHasAimTarget = false;  // the player interface's current aim target
    float mAimHeading = 0.0f;    // the direction towards it
};

// The record of a melee swing's search.
struct tZombieMeleeQuery {
    float mFullReach = 0.0f;
    float mShortReach = 0.0f;
    float mMaxActorAngle = 3.14159265f;  // from the actor's heading
    float mMaxSwingAngle = 3.14159265f;  // from the swing direction
    float mVerticalLimit = 3.14159265f;  // pi: no vertical test
    uint32_t mFilterFlags = 0;
    bool mRequireHeight = false;
    bool mCheckSight = false;
    bool mWidenByFacing = false;
    float mCloseRange = 0.0f;  // 0: none; candidates inside it beat all others
};

// A weak reference: a zombie (kind 0), an actor (kind 1) or nothing (kind 2).
struct tZombieRef {
    static constexpr int32_t KIND_ZOMBIE = 0;
    static constexpr int32_t KIND_ACTOR = 1;
    static constexpr int32_t KIND_EMPTY = 2;
    void* mObject = nullptr;
    int32_t mKind = KIND_EMPTY;

    static tZombieRef Zombie(cZombieInfo* zombie) { return {zombie, zombie != nullptr ? KIND_ZOMBIE : KIND_EMPTY}; }
    static tZombieRef Actor(cGameActor* actor) { return {actor, actor != nullptr ? KIND_ACTOR : KIND_EMPTY}; }
    cZombieInfo* GetZombie() const { return mKind == KIND_ZOMBIE ? static_cast<cZombieInfo*>(mObject) : nullptr; }
    cGameActor* GetActor() const { return mKind == KIND_ACTOR ? static_cast<cGameActor*>(mObject) : nullptr; }
    // A zombie reference holds while its zombie exists and still updates; every other kind but the
    // empty one holds.
    bool IsActive() const;
};

namespace zombiequeries {

// The filter flags of ZombieHitPassesFilter.
inline constexpr uint32_t FILTER_STANDING = 0x1;
inline constexpr uint32_t FILTER_LOW = 0x2;  // crawling, feasting or reacting zombies
inline constexpr uint32_t FILTER_NO_CARRIED_OBJECT = 0x4;
inline constexpr uint32_t FILTER_DEAD = 0x10;
inline constexpr int32_t ATTACHED_OBJECT_KIND_CARRIED = 15;

// Updates, is neither a mercenary nor the looter, is not ragdolling, is neither grabbed nor held by an
// actor and is not frozen.
bool IsOrdinaryCandidate(const cZombieInfo& zombie);

// The skill-move searches over the update list; none while the player already holds a grabbed zombie.
cZombieInfo* FindZombieInGrabReach(const tZombieQueryActor& actor, cZombieInfo* const* zombies, int32_t count);
cZombieInfo* FindNearestZombieInFront(const tZombieQueryActor& actor, cZombieInfo* const* zombies, int32_t count);
cZombieInfo* FindNearestZombieInCone(const tZombieQueryActor& actor, cZombieInfo* const* zombies, int32_t count);
cZombieInfo* FindDownedZombieFromBehind(const tZombieQueryActor& actor, cZombieInfo* const* zombies, int32_t count);
cZombieInfo* FindDownedZombieAtHead(const tZombieQueryActor& actor, cZombieInfo* const* zombies, int32_t count);
// The head point of a lying zombie: 0.75 m along its facing.
COORD3 GetDownedHeadPoint(const cZombieInfo& zombie);

// The melee filter; pointHeight is the swing's point, tested with requireHeight.
bool ZombieHitPassesFilter(const cZombieInfo& zombie, uint32_t flags, float pointHeight, bool requireHeight);
// Whether nothing blocks the ray between the two ends: a line for radius 0, else a sphere of the radius
// swept along it. The sight rays and the grab test's line to its target both go through it.
using tSightRayTest = bool (*)(const COORD3& from, const COORD3& to, float radius, void* context);
// The zombie a melee swing takes; the swing runs along the aim target when the actor has one.
cZombieInfo* FindZombieInCone(const tZombieQueryActor& actor, const tZombieMeleeQuery& query,
                              cZombieInfo* const* zombies, int32_t count, tSightRayTest sight = nullptr,
                              void* sightContext = nullptr);
// The two ends of the sight ray from the actor's eyes to the zombie.
void GetSightRay(const COORD3& actorPosition, const cZombieInfo& zombie, COORD3* from, COORD3* to);

// The chance a zombie's grab takes the actor.
float GetGrabChance(bool actorInAnimStateSet298, bool gasZombie, float grappleReduction, bool playerControlState0);

// True when the zombie's current target is an actor target naming that actor.
bool IsTargetingActor(const cZombieInfo& zombie, const void* actor);
// True when the actor's facing limit (above 0) exceeds the angle between its heading and the
// direction to the zombie.
bool IsActorFacingZombie(float facingLimit, const COORD3& actorPosition, float actorHeading, const cZombieInfo& zombie);

// What the grab test reads of the actor, filled from its status by DescribeGrabActor.
struct tZombieGrabActor {
    const void* mActor = nullptr;  // the zombie's current target names it
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    float mHeading = 0.0f;
    bool mReady = false;           // its grapple readiness and the scene's play state let it be grabbed
    bool mGrabbedByZombie = false;  // a zombie grapples it already
    bool mHoldReported = false;    // its hold record reports a hold
    bool mAlive = false;
    bool mIncapacitated = false;
    int32_t mAnimState = -1;
    bool mInAnimStateSet298 = false;
    bool mPlayerControlState0 = false;
    float mFacingLimit = 0.0f;  // 0: it does not face zombies off
    bool mActionMode3 = false;  // its current action record is in mode 3
    bool mHoldsPushable = false;
    float mScaledRadius = 0.0f;
};
// What the grab test asks of the world beyond the zombie and the actor. The ray and the notice go
// through the same context.
struct tZombieGrabWorld {
    float mRandom01 = 0.0f;  // a uniform draw in 0..1
    float mGrappleReduction = 0.0f;
    bool mPushersGrabbed = false;  // the switch that lets zombies grab an actor holding a pushable
    tSightRayTest mRay = nullptr;  // none: every line is clear
    // Tells the actor's player interface that the zombie grabs it; none: nobody is told.
    void (*mTellGrabbed)(const void* actor, cZombieInfo& zombie, void* context) = nullptr;
    void* mContext = nullptr;
};
inline constexpr float GRAB_REACH = 1.3f;
inline constexpr float GRAB_MAX_RISE = 0.1524018f;  // the actor may stand at most this much above
inline constexpr float GRAB_MAX_ANGLE = 0.78539816f;  // 45 degrees from the zombie's heading
inline constexpr uint32_t GRAB_REFUSED_ANIMATION = 0x11C21307;
// The ray to an actor target: 0.1 m above the zombie's feet, a 0.04 m sphere.
inline constexpr float TARGET_RAY_HEIGHT = 0.1f;
inline constexpr float TARGET_RAY_RADIUS = 0.04f;

// Whether the line from the zombie to its actor target is clear; true for every other kind of
// target and for a zombie without a physics body.
bool CastRayToTarget(const cZombieInfo& zombie, const tZombieTarget* target, tSightRayTest ray, void* context);
// Whether the zombie grabs the actor now, at the squared distance between them: the actor can be
// grabbed, the zombie can grab, the actor stands close, the grab chance's draw, the actor low
// enough, not facing it off and in front of the zombie, and beyond the touching distance a clear line.
// A blocked line sets the update info's grab-blocked bit. On a grab the actor is told.
bool CanGrabPlayer(cZombieInfo& zombie, const tZombieGrabActor& actor, float distanceSq, const tZombieGrabWorld& world);
// The grab test's view of an actor from its status, as the zombie sees it.
void DescribeGrabActor(const cZombieInfo& zombie, const cGameActor& actor, tZombieGrabActor* out);

// An idle zombie near a grabbed actor joins the grapple as one of at most two secondary grapplers:
// within 1 m, within 90 degrees of its heading, on a draw of at most 0.1, with attacks enabled and
// the actor as its target. It is listed in the actor's grapple record and asks for GRAPPLESECONDARY
// unless frozen.
bool TryJoinGrapple(cZombieInfo& zombie, const void* actor, const COORD3& actorPosition,
                    tGrappleInfo& grapple, float random01);
inline constexpr int32_t MAX_SECONDARY_GRAPPLERS = 2;

// The smallest distance from the point to each limb's segments (9999 without one); the bone positions
// come from the zombie's pose. Missing limbs are skipped when asked.
void ZombieLimbDistances(const cZombieInfo& zombie, const COORD3& point, float distances[8], bool skipMissing);
// The limb nearest the point within the radius, 8 for none; rows 5 and 7 only when asked, missing limbs
// never.
int32_t FindNearestLimb(const cZombieInfo& zombie, const COORD3& point, float radius, bool includeRows5And7);
// Rows 0 to 4 by the removed-limb bits; the body rows ask the render model's part table, which is not
// kept here (they count as present).
bool IsLimbMissing(const cZombieInfo& zombie, int32_t row);

// The current animation is one of the four looks tracked only in yaw.
bool IsYawOnlyLookAnimation(const cZombieInfo& zombie);
// The current animation is one of the three launches (thrown by an actor, launched by a vehicle, a
// third launch).
bool IsPlayingHashSet(const cZombieInfo& zombie);
// True when the angle between the actor's heading and the direction to the zombie exceeds the limit
// (the combat tuning's).
bool IsActorLookingAway(const COORD3& actorPosition, float actorHeading, const cZombieInfo& zombie, float limit);

// The squared distance to the point within the radius, else -1.
float DistanceSqToPoint(const cZombieInfo& zombie, const COORD3& point, float radius);

}  // namespace zombiequeries

// Finds the zombie a hand-to-hand skill move (9, 3, 10, 11 or 13) would take and stores it in the
// actor's status info as the move's target; false when there is none. Up-and-over takes the nearest
// zombie in front, hands-off one in grab reach, the face breaker the nearest in the cone, the field goal
// a downed zombie's head and the belly flop a downed zombie from behind.
bool FindSkillMoveZombie(cGameActor& actor, int32_t move);

class cPhysicsObject;
// One row of a zombie kind's hit-region table: a bone and the row's type; rows of type 2 name body regions.
struct tZombieHitRegion {
    int32_t mBone = -1;
    int32_t mType = 0;
};
inline constexpr int32_t NUM_ZOMBIE_HIT_REGIONS = 32;
inline constexpr int32_t ZOMBIE_HIT_REGION_TYPE = 2;
// The region of a hit that no row names.
inline constexpr int32_t ZOMBIE_HIT_REGION_DEFAULT = 30;
// The body region a shape key of a zombie's body falls in: the key's mapped shape gives a bone, and the
// bone the first of rows 2 to 31 of type 2 that holds it; 30 when none does or the key maps no bone.
int32_t FindZombieHitRegion(const cPhysicsObject& body, int32_t shapeKey,
                            const tZombieHitRegion (&regions)[NUM_ZOMBIE_HIT_REGIONS]);

class cScene;
// The local player's kill tally hears of a zombie's death; attribute 19 raises its milestones.
inline constexpr int32_t KILL_MILESTONE_ATTRIBUTE = 19;
void TallyZombieKill(cScene* scene, const cZombieInfo* victim);

// The zombie side's answers to the player side's and other subsystems' questions.
#include "source/common/ai/zombiequeries.h"

#include <cmath>
#include <vector>

#include "library/physicslib/common/physicsobject.h"
#include "source/common/ai/interface/playerinterface.h"
#include "source/common/ai/zombiedamage.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombiestaterules.h"
#include "source/common/ai/zombiestates.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/grapple.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/playerattributes.h"
#include "source/common/core/scene.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

constexpr float PI_F = 3.14159265f;
constexpr float HALF_PI = PI_F / 2.0f;
constexpr float TWO_PI = 2.0f * PI_F;
// A zombie in this state is judged low by ZombieHitPassesFilter, whatever its animation-event
// kind.
constexpr int32_t STATE_FEASTING = 18;
// Stands for a limb none of whose segments could be measured.
constexpr int32_t NO_DISTANCE = 9999;
// The reaches squared as the distances are: a zombie exactly at the reach is inside it.
constexpr float GRAB_REACH_SQ = 1.2f * 1.2f;
constexpr float FRONT_REACH_SQ = 1.35f * 1.35f;

// Brings an angle into -pi to pi, so headings on either side of the wrap compare by the short way
// round: 6.0 minus 0.2 is 5.8, which becomes about -0.48.
float Wrap(float angle) { return std::remainder(angle, TWO_PI); }
// Heading 0 points along +z and pi/2 along +x, hence x before z in atan2.
float HeadingTo(const COORD3& from, const COORD3& to) { return std::atan2(to.x - from.x, to.z - from.z); }
// The result runs from 0 (straight ahead) to pi (straight behind). The order of the points
// matters: swapping them turns an angle a into pi - a. The searches for downed zombies measure
// from the zombie to the actor, so there a value near pi means that the actor looks at the zombie.
float AngleBetween(float heading, const COORD3& from, const COORD3& to) {
    return std::fabs(Wrap(HeadingTo(from, to) - heading));
}
// Height is left out, so callers that care about it test the difference in y themselves.
float FlatDistanceSq(const COORD3& a, const COORD3& b) {
    const float dx = b.x - a.x, dz = b.z - a.z;
    return dx * dx + dz * dz;
}
// A zombie without update info reads as kind 0, the kind the grab and front searches require.
int32_t AnimEventKind(const cZombieInfo& zombie) {
    return zombie.mUpdateInfo != nullptr ? zombie.mUpdateInfo->mAnimEventKind : 0;
}
bool IsLying(const cZombieInfo& zombie) {
    const int32_t kind = AnimEventKind(zombie);
    return kind == 1 || kind == 2;
}
// A lying zombie on its back (animation-event kind 1) faces the other way.
float DownedFacing(const cZombieInfo& zombie) {
    // The sum may pass pi. Its users either wrap it through AngleBetween or feed it to sin and
    // cos, so it is not wrapped here.
    return AnimEventKind(zombie) == 1 ? zombie.mHeading + PI_F : zombie.mHeading;
}
float Min1(float value) { return value < 1.0f ? value : 1.0f; }

// A dead zombie may still take a reaction: the dead bit is set, no hit is pending and it lies in one of
// the reacting animation-event kinds. The reaction switch, fade timer and blend slot are the renderer's
// and animation's; they count as passing here.
bool CanPlayDeadReaction(const cZombieInfo& zombie) {
    if (zombie.mUpdateInfo == nullptr || !zombie.IsDead() || zombie.mUpdateInfo->mMoveRequest.mPendingHit) return false;
    const int32_t kind = AnimEventKind(zombie);
    return kind == 1 || kind == 2 || kind == 5 || kind == 6;
}

// Keeps the last zombie the test accepts, not the first. Each test therefore has to carry its own
// best value and accept only a zombie that beats it.
template <typename tTest>
cZombieInfo* Search(const tZombieQueryActor& actor, cZombieInfo* const* zombies, int32_t count, tTest test) {
    // An actor who already holds a grabbed zombie finds no other.
    if (actor.mHoldsGrabbedZombie || zombies == nullptr) return nullptr;
    cZombieInfo* best = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        cZombieInfo* zombie = zombies[i];
        // IsOrdinaryCandidate has to run before the test: it refuses zombies without update info,
        // and the tests read mUpdateInfo without checking it.
        if (zombie != nullptr && zombiequeries::IsOrdinaryCandidate(*zombie) && test(*zombie)) best = zombie;
    }
    return best;
}

}  // namespace

// A kind other than empty or zombie counts as active without a further look. A zombie has to
// resolve, be in use and be updating.
bool tZombieRef::IsActive() const {
    if (mKind == KIND_EMPTY) return false;
    if (mKind != KIND_ZOMBIE) return true;
    const cZombieInfo* zombie = GetZombie();
    return zombie != nullptr && zombie->IsInUse() && zombie->GetUpdating();
}

namespace zombiequeries {

// The common gate of the searches that go through Search. FindZombieInCone does not use it and
// relies on its filter flags instead.
bool IsOrdinaryCandidate(const cZombieInfo& zombie) {
    if (!zombie.GetUpdating() || zombie.mUpdateInfo == nullptr) return false;
    if (zombie.mBodyType >= 22 && zombie.mBodyType <= 26) return false;
    if (zombie.GetState() == ZOMBIESTATE_RAGDOLL) return false;
    // A zombie busy with an actor on either side of a grab is left out.
    if (zombie.mUpdateInfo->mGrabbingActor != nullptr || zombie.mUpdateInfo->mHoldingActor != nullptr) return false;
    return !zombie.IsFrozen();
}

// Picks the zombie closest to the actor's line of facing, not the nearest one. It must have both
// arms, stand (kind 0), be within 1.2 on the ground and differ by at most 0.15 in height.
cZombieInfo* FindZombieInGrabReach(const tZombieQueryActor& actor, cZombieInfo* const* zombies, int32_t count) {
    float bestAngle = HALF_PI;
    // Lets the first zombie in at exactly pi/2, the starting value of bestAngle. After that an
    // equal angle no longer replaces.
    bool found = false;
    return Search(actor, zombies, count, [&](const cZombieInfo& zombie) {
        // Written as a negated comparison so that a health that is not a number is refused as
        // well.
        if (!(zombie.mHealth > 0.0f) || zombie.IsLeftArmRemoved() || zombie.IsRightArmRemoved()) return false;
        if (zombie.GetState() == ZOMBIESTATE_TAKINGDAMAGE || AnimEventKind(zombie) != 0) return false;
        const COORD3& at = zombie.GetPosition();
        if (std::fabs(at.y - actor.mPosition.y) > 0.15f || FlatDistanceSq(actor.mPosition, at) > GRAB_REACH_SQ) return false;
        const float angle = AngleBetween(actor.mHeading, actor.mPosition, at);
        // Equal angles keep the earlier zombie.
        if (angle > bestAngle || (found && angle == bestAngle)) return false;
        bestAngle = angle;
        found = true;
        return true;
    });
}

namespace {

// Picks the nearest standing zombie within 1.35 and the given angle to either side. The cone rules
// also refuse burning zombies and those taking damage.
cZombieInfo* NearestWithin(const tZombieQueryActor& actor, cZombieInfo* const* zombies, int32_t count,
                           float maxAngle, bool coneRules) {
    float bestSq = FRONT_REACH_SQ;
    bool found = false;
    return Search(actor, zombies, count, [&](const cZombieInfo& zombie) {
        if (!(zombie.mHealth > 0.0f) || AnimEventKind(zombie) != 0) return false;
        if (coneRules && (zombie.mUpdateInfo->mOnFire || zombie.IsTakingDamage())) return false;
        const COORD3& at = zombie.GetPosition();
        if (std::fabs(at.y - actor.mPosition.y) > 0.3f) return false;
        const float distanceSq = FlatDistanceSq(actor.mPosition, at);
        if (distanceSq > bestSq || (found && distanceSq == bestSq)) return false;
        if (AngleBetween(actor.mHeading, actor.mPosition, at) > maxAngle) return false;
        // The best distance moves only after the angle has passed too. A zombie 0.5 away but
        // behind the actor therefore does not shut out one at 1.0 in front.
        bestSq = distanceSq;
        found = true;
        return true;
    });
}

}  // namespace

cZombieInfo* FindNearestZombieInFront(const tZombieQueryActor& actor, cZombieInfo* const* zombies, int32_t count) {
    return NearestWithin(actor, zombies, count, HALF_PI, false);
}

// The limit holds to either side, so the cone is a quarter turn wide in all.
cZombieInfo* FindNearestZombieInCone(const tZombieQueryActor& actor, cZombieInfo* const* zombies, int32_t count) {
    return NearestWithin(actor, zombies, count, PI_F / 4.0f, true);
}

// Among downed zombies that the actor stands behind, picks the one the actor faces most directly.
// The reach depends on both angles, so it is worked out anew for each zombie.
cZombieInfo* FindDownedZombieFromBehind(const tZombieQueryActor& actor, cZombieInfo* const* zombies, int32_t count) {
    float bestT = -1.0f;
    return Search(actor, zombies, count, [&](const cZombieInfo& zombie) {
        if (!(zombie.mHealth > 0.0f) || zombie.GetState() == ZOMBIESTATE_TAKINGDAMAGE) return false;
        if (!IsLying(zombie) && !zombie.IsDead()) return false;
        const COORD3& at = zombie.GetPosition();
        if (std::fabs(at.y - actor.mPosition.y) > 0.3f) return false;
        // Measured at the zombie: above pi/2 the actor is on the side its downed facing points
        // away from.
        const float g = AngleBetween(DownedFacing(zombie), at, actor.mPosition);
        if (!(g > HALF_PI)) return false;
        // The reach grows from 0.7 level with the zombie's side to 1.8 straight behind it: at g =
        // 3pi/4 the factor is 0.5 and the reach 1.25.
        float reach = 0.7f + (1.8f - 0.7f) * Min1((g - HALF_PI) * 2.0f / PI_F);
        // Pi when the actor looks straight at the zombie, 0 when it looks straight away; the
        // largest value wins.
        const float t = AngleBetween(actor.mHeading, at, actor.mPosition);
        if (!(t > bestT)) return false;
        // An actor turned away loses up to half the reach. At t = pi/4 a quarter goes, so 1.25
        // becomes about 0.94.
        if (t < HALF_PI) reach -= (1.0f - Min1(t * 2.0f / PI_F)) * 0.5f * reach;
        if (!(FlatDistanceSq(actor.mPosition, at) < reach * reach)) return false;
        // Set only after the reach test, so a zombie out of reach cannot keep out one that is
        // faced less directly.
        bestT = t;
        return true;
    });
}

// The point lies 0.75 from the zombie's position along its downed facing, at the same height. For
// a zombie at the origin with heading 0 that is z = -0.75 in kind 1 and z = +0.75 in kind 2.
COORD3 GetDownedHeadPoint(const cZombieInfo& zombie) {
    const float facing = DownedFacing(zombie);
    const COORD3& at = zombie.GetPosition();
    return COORD3(at.x + 0.75f * std::sin(facing), at.y, at.z + 0.75f * std::cos(facing));
}

// Ranks downed zombies by how directly the actor faces the head point, and measures height and
// reach to that point rather than to the body. Unlike the search from behind, it also takes a
// zombie without health when that one can still play a reaction.
cZombieInfo* FindDownedZombieAtHead(const tZombieQueryActor& actor, cZombieInfo* const* zombies, int32_t count) {
    const float reference = actor.mHasAimTarget ? actor.mAimHeading : actor.mHeading;
    float bestL = -1.0f;
    return Search(actor, zombies, count, [&](const cZombieInfo& zombie) {
        if (!(zombie.mHealth > 0.0f) && !CanPlayDeadReaction(zombie)) return false;
        if (zombie.GetState() == ZOMBIESTATE_TAKINGDAMAGE || zombie.IsHeadRemoved()) return false;
        if (!IsLying(zombie) && !zombie.IsDead()) return false;
        const COORD3 head = GetDownedHeadPoint(zombie);
        if (std::fabs(head.y - actor.mPosition.y) > 0.3f) return false;
        // As in the search from behind, pi means that the reference heading points straight at the
        // head.
        const float l = AngleBetween(reference, head, actor.mPosition);
        // With an aim target the head must lie within pi/4 of the aim direction.
        if (actor.mHasAimTarget && !(l > 3.0f * PI_F / 4.0f)) return false;
        if (!(l > bestL)) return false;
        float reach = 1.2f;
        // The bonus needs both a fairly direct facing and one of the two animation sets; it lifts
        // the base reach from 1.2 to 1.7.
        if (l > 2.0f * PI_F / 3.0f && (actor.mInAnimStateSet298 || actor.mInAnimStateSet302)) reach += 0.5f;
        // The cut is a share of the plain 1.2 even when the bonus applies. It is 0 at l = pi and
        // 0.33 at l = pi/2, which leaves 0.87 without the bonus.
        reach -= (1.0f - Min1(l / PI_F)) * 0.55f * 1.2f;
        if (!(FlatDistanceSq(actor.mPosition, head) < reach * reach)) return false;
        bestL = l;
        return true;
    });
}

// A dead zombie is judged by FILTER_DEAD alone and must be able to react; a living one needs the
// flag for its posture, low or standing. The height limit applies to both, and pointHeight is a
// world height.
bool ZombieHitPassesFilter(const cZombieInfo& zombie, uint32_t flags, float pointHeight, bool requireHeight) {
    if (zombie.IsDead()) {
        if ((flags & FILTER_DEAD) == 0 || !CanPlayDeadReaction(zombie)) return false;
    } else {
        const int32_t kind = AnimEventKind(zombie);
        const bool pendingHit = zombie.mUpdateInfo != nullptr && zombie.mUpdateInfo->mMoveRequest.mPendingHit;
        // A crawler or a zombie in state 18 is low at any time. Kinds 1, 2, 5 and 6 and a pending
        // hit count only while the zombie is updating.
        const bool low = (zombie.mStatusFlags & cZombieInfo::STATUS_CRAWLER) != 0 ||
                         zombie.GetState() == STATE_FEASTING ||
                         (zombie.GetUpdating() && ((kind >= 1 && kind <= 6 && kind != 3 && kind != 4) || pendingHit));
        if ((flags & (low ? FILTER_LOW : FILTER_STANDING)) == 0) return false;
    }
    // Carried objects of the prop registry: zombies carry none the filter sees until that registry
    // keeps its kinds, so the no-carried-object flag lets every zombie through.
    if (requireHeight && !(pointHeight - zombie.GetPosition().y < 0.91441107f)) return false;
    return true;
}

// The ray runs from 1.7 above the actor's position to a point on the actor's side of the zombie,
// 0.3 short of its centre on the ground plane.
void GetSightRay(const COORD3& actorPosition, const cZombieInfo& zombie, COORD3* from, COORD3* to) {
    const COORD3& at = zombie.GetPosition();
    const int32_t kind = AnimEventKind(zombie);
    // The aim height follows the posture: 1.3 for kind 0, 0.5 for kinds 3 and 4, and the zombie's
    // own position for the others.
    const float height = kind == 0 ? 1.3f : (kind == 3 || kind == 4) ? 0.5f : 0.0f;
    const float dx = actorPosition.x - at.x, dz = actorPosition.z - at.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    // A fraction of the flat offset: at a distance of 2 the step is 0.15, which moves the end by
    // 0.3. The test avoids a division by zero when both stand on the same spot.
    const float step = length > 0.0f ? 0.3f / length : 0.0f;
    *from = COORD3(actorPosition.x, actorPosition.y + 1.7f, actorPosition.z);
    *to = COORD3(at.x + dx * step, at.y + height, at.z + dz * step);
}

// Goes through the zombies once and ranks them in two classes: those in close range by distance,
// the others by the angle from the actor's heading. It does not use Search, so an actor holding a
// grabbed zombie can still find one here.
cZombieInfo* FindZombieInCone(const tZombieQueryActor& actor, const tZombieMeleeQuery& query,
                              cZombieInfo* const* zombies, int32_t count, tSightRayTest sight, void* sightContext) {
    if (zombies == nullptr) return nullptr;
    const float swing = actor.mHasAimTarget ? actor.mAimHeading : actor.mHeading;
    cZombieInfo* best = nullptr;
    // Holds an angle or a squared distance, depending on close. The two are never compared with
    // each other, because a change of class is decided by close alone.
    float bestScore = 999999.0f;
    bool close = false;
    for (int32_t i = 0; i < count; ++i) {
        cZombieInfo* zombie = zombies[i];
        if (zombie == nullptr || !zombie->GetUpdating()) continue;
        // The actor's own height is passed as the point, so with mRequireHeight a zombie too far
        // below the actor is refused.
        if (!ZombieHitPassesFilter(*zombie, query.mFilterFlags, actor.mPosition.y, query.mRequireHeight)) continue;
        const COORD3& at = zombie->GetPosition();
        float reach = query.mFullReach;
        if (query.mWidenByFacing) {
            // Folding at pi/2 treats front and back alike. A zombie facing along the line to the
            // actor gets the full reach, one side-on the short reach: with reaches of 1.0 and 2.0,
            // an angle of pi/4 gives 1.5.
            float a = AngleBetween(zombie->mHeading, actor.mPosition, at);
            if (a > HALF_PI) a = PI_F - a;
            reach = query.mShortReach + (1.0f - Min1(a * 2.0f / PI_F)) * (query.mFullReach - query.mShortReach);
        }
        const float distanceSq = FlatDistanceSq(actor.mPosition, at);
        if (distanceSq > reach * reach) continue;
        // Two limits apply: one from the body's heading, one from the swing, which follows the aim
        // when there is an aim target. Only the body angle is used for ranking.
        const float actorAngle = AngleBetween(actor.mHeading, actor.mPosition, at);
        if (actorAngle > query.mMaxActorAngle || AngleBetween(swing, actor.mPosition, at) > query.mMaxSwingAngle)
            continue;
        const float rise = at.y - actor.mPosition.y;
        // A limit of pi or more turns this test off, and a height difference up to 0.2 is let
        // through. A rise of 0.5 at a flat distance of 0.5 gives an angle of pi/4.
        if (query.mVerticalLimit < PI_F && std::fabs(rise) > 0.2f &&
            std::fabs(std::atan2(rise, std::sqrt(distanceSq))) > query.mVerticalLimit)
            continue;
        const bool inClose = query.mCloseRange > 0.0f && distanceSq < query.mCloseRange * query.mCloseRange;
        // The first zombie in close range replaces any found outside it, even one dead ahead. From
        // then on only a nearer one in close range can replace it.
        bool replaces;
        if (inClose)
            replaces = !close || distanceSq < bestScore;
        else
            replaces = !close && actorAngle < bestScore;
        if (!replaces) continue;
        // Sight is tested last, so rays are spent only on zombies that would become the new best.
        // A blocked one leaves the earlier choice standing.
        if (query.mCheckSight && sight != nullptr) {
            COORD3 from, to;
            GetSightRay(actor.mPosition, *zombie, &from, &to);
            if (!sight(from, to, 0.0f, sightContext)) continue;
        }
        best = zombie;
        bestScore = inClose ? distanceSq : actorAngle;
        close = close || inClose;
    }
    return best;
}

// In player control state 0 the chance is fixed and the reduction is ignored. Otherwise the
// reduction comes off the base and the result is held within 0 to 1: 1.0 less 0.3 gives 0.7, while
// 0.2 less 0.3 gives 0.
float GetGrabChance(bool actorInAnimStateSet298, bool gasZombie, float grappleReduction, bool playerControlState0) {
    if (playerControlState0) return actorInAnimStateSet298 ? 0.1f : 0.4f;
    const float base = actorInAnimStateSet298 && !gasZombie ? 0.2f : 1.0f;
    const float chance = base - grappleReduction;
    return chance < 0.0f ? 0.0f : chance > 1.0f ? 1.0f : chance;
}

// The kind is checked before the pointer, so an object of another kind does not match an actor by
// its address.
bool IsTargetingActor(const cZombieInfo& zombie, const void* actor) {
    const tZombieTarget* target = zombie.mUpdateInfo != nullptr ? zombie.mUpdateInfo->GetCurrentTarget() : nullptr;
    return actor != nullptr && target != nullptr && target->mKind == tZombieTarget::KIND_ACTOR &&
           target->mObject == actor;
}

// A limit of zero or less means that the actor faces no zombie, even one straight ahead.
bool IsActorFacingZombie(float facingLimit, const COORD3& actorPosition, float actorHeading, const cZombieInfo& zombie) {
    return facingLimit > 0.0f && facingLimit > AngleBetween(actorHeading, actorPosition, zombie.GetPosition());
}

// True means that the way is clear. It is also the answer when there is nothing to test: no actor
// target, no physics proxy or no ray function.
bool CastRayToTarget(const cZombieInfo& zombie, const tZombieTarget* target, tSightRayTest ray, void* context) {
    if (target == nullptr || target->mKind != tZombieTarget::KIND_ACTOR || zombie.mPhysicsProxy == nullptr ||
        ray == nullptr)
        return true;
    // Both ends ride the same height: a sphere swept down to the target's feet would meet the ground
    // under them and find every line blocked.
    const COORD3 lift(0.0f, TARGET_RAY_HEIGHT, 0.0f);
    return ray(zombie.GetPosition() + lift, cZombieInfo::GetTargetPosition(*target) + lift, TARGET_RAY_RADIUS, context);
}

// Decides whether the grab starts now: the actor's condition, the zombie's condition, reach,
// chance, height, facings and last the line between them. distanceSq comes from the caller and
// must already be squared.
bool CanGrabPlayer(cZombieInfo& zombie, const tZombieGrabActor& actor, float distanceSq, const tZombieGrabWorld& world) {
    tZombieUpdateInfo* info = zombie.mUpdateInfo;
    if (info == nullptr) return false;
    const int32_t state = actor.mAnimState;
    if (!actor.mReady || actor.mGrabbedByZombie || !actor.mAlive || actor.mIncapacitated ||
        (state >= 158 && state <= 160) || state == 163)
        return false;
    if (zombie.IsLeftArmRemoved() || zombie.IsRightArmRemoved() || info->mOnFire || zombie.mElectrifyActive ||
        zombie.IsFrozen() || (zombie.mFireFlags & cZombieInfo::FIRE_FREEZE_TIMER) != 0 ||
        (info->mFlagByte2 & tZombieUpdateInfo::FLAG2_HIT_WINDOW) == 0 || info->mCurrentAnimation == GRAB_REFUSED_ANIMATION)
        return false;
    if (!(distanceSq < GRAB_REACH * GRAB_REACH) || actor.mHoldReported) return false;
    const float chance =
        GetGrabChance(actor.mInAnimStateSet298, zombie.IsGasZombie(), world.mGrappleReduction, actor.mPlayerControlState0);
    // A strict comparison, so a chance of 0 refuses even a roll of 0.
    if (!(world.mRandom01 < chance)) return false;
    const COORD3& at = zombie.GetPosition();
    // Limits only how far the actor may be above the zombie; an actor below it passes.
    if (!(actor.mPosition.y - at.y < GRAB_MAX_RISE)) return false;
    if (IsActorFacingZombie(actor.mFacingLimit, actor.mPosition, actor.mHeading, zombie) || actor.mActionMode3) return false;
    if (actor.mHoldsPushable && !world.mPushersGrabbed) return false;
    if (!(AngleBetween(zombie.mHeading, at, actor.mPosition) < GRAB_MAX_ANGLE)) return false;
    // At close quarters no ray is cast. With a scaled radius of 0.4 the sum is 0.76 and the bound
    // 0.5776 - 0.1 = 0.4776, so the line is tested from a distance of about 0.69 on.
    const float touching = actor.mScaledRadius + 0.36f;
    if (distanceSq >= touching * touching - 0.1f &&
        !CastRayToTarget(zombie, info->GetCurrentTarget(), world.mRay, world.mContext)) {
        // Of all the refusals, a blocked line is the one that leaves a mark on the zombie.
        info->mStatusBytes[1] |= tZombieUpdateInfo::STATUS_GRAB_BLOCKED;
        return false;
    }
    // The actor is told after the last test has passed, so a refused grab is never announced.
    if (world.mTellGrabbed != nullptr) world.mTellGrabbed(actor.mActor, zombie, world.mContext);
    return true;
}

void DescribeGrabActor(const cZombieInfo& zombie, const cGameActor& actor, tZombieGrabActor* out) {
    *out = tZombieGrabActor();
    tZombieActorView view;
    // The record has been reset by now, so an actor that cannot be described leaves the default
    // values and nothing from an earlier call.
    if (!GetZombieStateServices().DescribeActor(zombie, &actor, &view)) return;
    const cHumanStatusInfo& status = actor.GetStatusInfo();
    out->mActor = &actor;
    out->mPosition = view.mPosition;
    out->mHeading = actor.GetHeading();
    out->mScaledRadius = view.mScaledRadius;
    // The scene's play-state tests belong to the game flow, which keeps none yet: the grapple's own
    // readiness decides.
    out->mReady = status.mGrapple.CanBeGrappled(false);
    // Either sign is enough: a zombie named in the grapple record or the status flag alone.
    out->mGrabbedByZombie = status.mGrapple.GetGrapplingZombie() != nullptr || status.mGrappled;
    out->mHoldReported = status.mHoldMode != 0;
    out->mAlive = !view.mDead;
    out->mIncapacitated = status.mDowned;
    out->mAnimState = view.mAnimState;
    out->mInAnimStateSet298 = status.IsInAnimStateSet298();
    out->mPlayerControlState0 = actor.IsPlayerControlState0();
    out->mHoldsPushable = view.mDrivesPushable;
    // The on-foot logic keeps neither the actor's facing limit nor its action record's mode yet: no
    // actor faces a zombie off and none is in mode 3.
}

// Lets an idle zombie join a grapple that another zombie has begun. It must face the actor within
// pi/2, be no more than 1 away with height included, and have that same actor as its current
// target.
bool TryJoinGrapple(cZombieInfo& zombie, const void* actor, const COORD3& actorPosition, tGrappleInfo& grapple,
                    float random01) {
    if (zombie.mUpdateInfo == nullptr || zombie.IsGasZombie() || zombie.GetState() != ZOMBIESTATE_IDLE) return false;
    // The grapple needs a first zombie that still resolves and a free place for a secondary one;
    // the second test also keeps the write to mExtraZombies within its limit.
    if (grapple.mZombie.Get() == nullptr || grapple.mExtraCount >= MAX_SECONDARY_GRAPPLERS) return false;
    // A roll from 0 to 1 passes at 0.1 or below, about one try in ten if the rolls are even.
    if (!(random01 <= 0.1f)) return false;
    const COORD3& at = zombie.GetPosition();
    if (AngleBetween(zombie.mHeading, at, actorPosition) > HALF_PI) return false;
    const float dx = actorPosition.x - at.x, dy = actorPosition.y - at.y, dz = actorPosition.z - at.z;
    if (dx * dx + dy * dy + dz * dz > 1.0f) return false;
    if (zombie.mUpdateInfo->mAttackEnabled == 0 || !IsTargetingActor(zombie, actor)) return false;
    grapple.mExtraZombies[grapple.mExtraCount++] = tGrappleZombieRef::Of(&zombie);
    // A frozen zombie keeps the place it has just taken and still returns true; only the change of
    // state is left out.
    if (!zombie.IsFrozen()) zombie.SetDesiredState(ZOMBIESTATE_GRAPPLESECONDARY, false);
    return true;
}

namespace {

// On false the output is left untouched, so callers must not read it.
bool BonePoint(const cZombieInfo& zombie, int32_t bone, COORD3* out) {
    MATRIX44 matrix;
    if (!zombie.GetPoseBoneMatrix(bone, &matrix)) return false;
    *out = matrix.GetTranslation();
    return true;
}

float SegmentDistance(const COORD3& a, const COORD3& b, const COORD3& p) {
    const COORD3 ab(b.x - a.x, b.y - a.y, b.z - a.z), ap(p.x - a.x, p.y - a.y, p.z - a.z);
    const float length = ab.x * ab.x + ab.y * ab.y + ab.z * ab.z;
    // Here length is the squared length, which makes t the fraction along the segment. Holding t
    // within 0 to 1 measures to the nearer end beyond it: from (0,0,0)-(2,0,0) to (3,1,0), t is
    // 1.5, becomes 1, and the distance is about 1.41. A segment of no length is treated as a
    // point.
    float t = length > 0.0f ? (ap.x * ab.x + ap.y * ab.y + ap.z * ab.z) / length : 0.0f;
    t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    const COORD3 d(ap.x - ab.x * t, ap.y - ab.y * t, ap.z - ab.z * t);
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

}  // namespace

// Gives each limb the smallest distance over its segments in the table. The parameter is a plain
// pointer despite its bound, so the caller must provide NUM_ZOMBIE_LIMB_PARTS places.
void ZombieLimbDistances(const cZombieInfo& zombie, const COORD3& point, float distances[8], bool skipMissing) {
    for (int32_t limb = 0; limb < NUM_ZOMBIE_LIMB_PARTS; ++limb) distances[limb] = static_cast<float>(NO_DISTANCE);
    for (const tZombieLimbSegment& segment : ZombieLimbSegmentTable) {
        if (skipMissing && IsLimbMissing(zombie, segment.mLimb)) continue;
        COORD3 a, b;
        // A segment with a bone that has no matrix is skipped; if that holds for all of a limb's
        // segments, the limb keeps NO_DISTANCE.
        if (!BonePoint(zombie, segment.mBoneA, &a) || !BonePoint(zombie, segment.mBoneB, &b)) continue;
        const float distance = SegmentDistance(a, b, point);
        if (distance < distances[segment.mLimb]) distances[segment.mLimb] = distance;
    }
}

// Missing limbs are not measured and keep 9999, so with an ordinary radius they cannot win.
// ZOMBIE_LIMB_NONE comes back when no limb is within the radius.
int32_t FindNearestLimb(const cZombieInfo& zombie, const COORD3& point, float radius, bool includeRows5And7) {
    float distances[NUM_ZOMBIE_LIMB_PARTS];
    ZombieLimbDistances(zombie, point, distances, true);
    int32_t best = ZOMBIE_LIMB_NONE;
    float bestDistance = radius;
    for (int32_t limb = 0; limb < NUM_ZOMBIE_LIMB_PARTS; ++limb) {
        if (!includeRows5And7 && (limb == ZOMBIE_LIMB_UPPER_BODY || limb == ZOMBIE_LIMB_WHOLE_BODY)) continue;
        // A limb exactly at the radius counts, and of two limbs at the same distance the later row
        // wins.
        if (distances[limb] <= bestDistance) {
            best = limb;
            bestDistance = distances[limb];
        }
    }
    return best;
}

// The row is the number of the bit in mRemovedLimbs: row 2 tests the value 4. Rows outside the
// range are never missing, and the test also keeps the shift valid.
bool IsLimbMissing(const cZombieInfo& zombie, int32_t row) {
    if (row < 0 || row > ZOMBIE_LIMB_RIGHT_LEG) return false;
    return (zombie.mRemovedLimbs & (1u << row)) != 0;
}

namespace {

// Gives 0 without update info, a value in neither table below, so both questions are then answered
// with false.
uint32_t CurrentAnimation(const cZombieInfo& zombie) {
    return zombie.mUpdateInfo != nullptr ? zombie.mUpdateInfo->mCurrentAnimation : 0u;
}

template <size_t N>
bool IsOneOf(uint32_t key, const uint32_t (&keys)[N]) {
    for (uint32_t candidate : keys)
        if (candidate == key) return true;
    return false;
}

constexpr uint32_t YAW_ONLY_LOOKS[] = {0x6CCEF107, 0x9B986666, 0xD9ED990A, 0xFB6276AB};
constexpr uint32_t LAUNCHES[] = {0x10F5CE92, 0x2AB8EEE8, 0x51EB84E2};

}  // namespace

bool IsYawOnlyLookAnimation(const cZombieInfo& zombie) { return IsOneOf(CurrentAnimation(zombie), YAW_ONLY_LOOKS); }

bool IsPlayingHashSet(const cZombieInfo& zombie) { return IsOneOf(CurrentAnimation(zombie), LAUNCHES); }

bool IsActorLookingAway(const COORD3& actorPosition, float actorHeading, const cZombieInfo& zombie, float limit) {
    return AngleBetween(actorHeading, actorPosition, zombie.GetPosition()) > limit;
}

// -1 stands for out of reach. A squared distance cannot be negative, so callers can test the sign;
// height counts here, and a point exactly at the radius is inside.
float DistanceSqToPoint(const cZombieInfo& zombie, const COORD3& point, float radius) {
    const COORD3& at = zombie.GetPosition();
    const float dx = point.x - at.x, dy = point.y - at.y, dz = point.z - at.z;
    const float distanceSq = dx * dx + dy * dy + dz * dz;
    return distanceSq <= radius * radius ? distanceSq : -1.0f;
}

}  // namespace zombiequeries

// Gathers what the searches need to know about the actor, runs the one that belongs to the move
// and leaves the result in mSkillMoveTarget. The target is cleared first, so an early return does
// not leave one from an earlier move.
bool FindSkillMoveZombie(cGameActor& actor, int32_t move) {
    cHumanStatusInfo& status = actor.GetStatusInfo();
    status.mSkillMoveTarget = nullptr;
    cScene* scene = actor.GetGameScene();
    const cZombieManager* manager = scene != nullptr ? scene->GetZombieManager() : nullptr;
    if (manager == nullptr) return false;
    tZombieQueryActor view;
    view.mPosition = actor.GetPosition();
    view.mHeading = actor.GetHeading();
    // The on-foot logic keeps the grabbed zombie in the status info's grapple record.
    view.mHoldsGrabbedZombie = status.mGrappledZombie != nullptr;
    view.mInAnimStateSet298 = status.IsInAnimStateSet298();
    view.mInAnimStateSet302 = status.IsInAnimStateSet302();
    if (const cPlayerInterface* controls = scene->GetPlayerInterface()) {
        float offset[3] = {0.0f, 0.0f, 0.0f};
        // A zero flat offset has no direction: atan2 would give 0 and pass for an aim along +z.
        // The vertical part is ignored.
        if (controls->GetTargetA(&actor, offset, nullptr) && (offset[0] != 0.0f || offset[2] != 0.0f)) {
            view.mHasAimTarget = true;
            view.mAimHeading = std::atan2(offset[0], offset[2]);
        }
    }
    // The list keeps the manager's order, which settles ties in searches that keep the earlier
    // zombie.
    std::vector<cZombieInfo*> list(static_cast<size_t>(manager->GetUpdatingCount()));
    for (size_t n = 0; n < list.size(); ++n) list[n] = manager->GetUpdatingZombie(static_cast<int32_t>(n));
    cZombieInfo* const* zombies = list.data();
    const int32_t count = static_cast<int32_t>(list.size());
    cZombieInfo* found = nullptr;
    // Any other move number finds nothing, so the target stays null and the result is false.
    switch (move) {
        case 9: found = zombiequeries::FindNearestZombieInFront(view, zombies, count); break;
        case 3: found = zombiequeries::FindZombieInGrabReach(view, zombies, count); break;
        case 10: found = zombiequeries::FindNearestZombieInCone(view, zombies, count); break;
        case 11: found = zombiequeries::FindDownedZombieAtHead(view, zombies, count); break;
        case 13: found = zombiequeries::FindDownedZombieFromBehind(view, zombies, count); break;
        default: break;
    }
    status.mSkillMoveTarget = found;
    return found != nullptr;
}

// Does nothing without a tracker or a victim. A missing scene or missing attributes still count
// the kill, only without the milestone values.
void TallyZombieKill(cScene* scene, const cZombieInfo* victim) {
    const cGameData* data = cGameData::Instance();
    cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr;
    if (tracker == nullptr || victim == nullptr) return;
    cPlayerDataTracker::tZombieKill kill;
    kill.mPosition = victim->GetPosition();
    kill.mGasZombie = victim->IsGasZombie();
    // The attributes are those of the local user's player; the function is not told who made the
    // kill.
    const cPlayerAttributes* attributes =
        scene != nullptr ? scene->GetPlayerAttributes(scene->GetLocalUserPlayer()) : nullptr;
    if (attributes != nullptr && attributes->GetLevel(KILL_MILESTONE_ATTRIBUTE) > 0) {
        kill.mMilestoneAttributeUnlocked = true;
        kill.mMilestoneAttributeScale = attributes->GetScaledAttribute(KILL_MILESTONE_ATTRIBUTE);
    }
    tracker->OnZombieKilled(0, kill, 0);
}

// Goes from the shape key to the mapped shape, from there to its bone, and then to the first row
// of the right type with that bone. A shape without a bone (a negative number) skips the search
// and gets the default region, as does a bone that no row names.
int32_t FindZombieHitRegion(const cPhysicsObject& body, int32_t shapeKey,
                            const tZombieHitRegion (&regions)[NUM_ZOMBIE_HIT_REGIONS]) {
    const int32_t bone = body.GetMappedShapeBone(body.FindMappedShape(shapeKey));
    // Rows 0 and 1 are not regions a hit can land in.
    for (int32_t row = 2; bone >= 0 && row < NUM_ZOMBIE_HIT_REGIONS; ++row) {
        if (regions[row].mType == ZOMBIE_HIT_REGION_TYPE && regions[row].mBone == bone) return row;
    }
    return ZOMBIE_HIT_REGION_DEFAULT;
}

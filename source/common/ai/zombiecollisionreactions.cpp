// The contacts a zombie decides itself rather than through the general contact hits: an impaled zombie
// touching something, a thrown or vehicle-launched ragdoll, props driven, linked or moved by an actor,
// the end of a severed piece, the air-blast reactions and the blast pushes of a launched ragdoll.
#include <cmath>

#include "library/physicslib/common/ragdollphysicsobject.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/itemclassqueries.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/physics/zombieragdoll.h"
#include "source/common/ai/zombiedamage.h"
#include "source/common/ai/zombieeffects.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombiequeries.h"
#include "source/common/assets/assetmanagers/zombieassetphysicsmanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {

// Counted down by the scene's frame time in DrivePhysicsBody, which asks the body for real support
// while some of it is left.
constexpr float COLLISION_TIMER = 2.0f;
constexpr float HALF_TURN = 3.14159265f;
// While this event is active, a zombie already in a damage state can be struck again by a moving
// prop.
constexpr uint32_t ANIM_EVENT_EARLY_OUT = 0xE66014AD;
constexpr int32_t NO_LIMB = ZOMBIE_LIMB_NONE;

// Hit types, reactions and limb-event kinds of these rules.
constexpr int32_t HIT_TYPE_IMPACT = 9;
constexpr int32_t HIT_TYPE_AIR_BLAST = 16;
constexpr int32_t HIT_TYPE_KNOCK = 17;
constexpr int32_t LIMB_EVENT_IMPALED = 7;
constexpr int32_t LIMB_EVENT_RAGDOLL = 4;
constexpr int32_t LAUNCH_HIT_TYPE = 13;
constexpr int32_t LAUNCH_REACTION = 62;

// The weight and the extent must both be reached: a prop of weight 25 and half extent 0.2 tears
// off no limb.
constexpr float IMPALE_MIN_WEIGHT = 20.0f;
constexpr float IMPALE_MIN_EXTENT = 0.3f;
constexpr float IMPALE_PROP_DAMAGE = 10.0f;
constexpr float IMPALED_STRIKE_DAMAGE = 300.0f;
// The mode SetBodyModeHeld picks when both legs are gone; the two values must stay equal.
constexpr int32_t IMPALED_BODY_MODE = 6;
constexpr float LAUNCH_LIMB_SPEED = 7.0f;
constexpr float LAUNCH_DESTROY_SPEED = 2.0f;
constexpr float LAUNCH_LIMB_RADIUS = 0.5f;
constexpr float PROP_FRONT_DISTANCE = 0.75f;
constexpr float MOVING_PROP_OFFSET = 0.07f;
constexpr float DRIVEN_PROP_SPEED = 60.0f;
constexpr int32_t GAMEPLAY_DATA_BYTES = 100;
constexpr int32_t SEVERED_PIECE_EFFECT = 211;
constexpr float BLAST_PUSH = 50.0f;
constexpr float BLAST_PUSH_LOW = 25.0f;
constexpr float BLAST_PUSH_LOW_RISE = 0.6096074f;

// Gives null for a null prop and for one that is not dynamic, so callers test a single result. The
// const is cast away, so a caller holding a const prop should just read through it.
cDynamicProp* AsDynamic(const cProp* prop) {
    return prop != nullptr ? static_cast<cDynamicProp*>(const_cast<cProp*>(prop)->AsDynamicProp()) : nullptr;
}

// Without a scene the time is 0, which the interval checks below then compare with their stored
// times.
float Now(const cZombieInfo& zombie) {
    const cScene* scene = zombie.GetScene();
    return scene != nullptr ? scene->GetElapsedSeconds() : 0.0f;
}

// The fallback is returned as given, so it must already have unit length. (3, 0, 4) gives (0.6, 0,
// 0.8), while a vector no longer than 1e-6 gives the fallback instead of a division by almost
// zero.
COORD3 Normalised(const COORD3& v, const COORD3& fallback) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 1e-6f ? COORD3(v.x / length, v.y / length, v.z / length) : fallback;
}

const COORD3 UP_FALLBACK(0.0f, 0.0f, 1.0f);

// The gates of moving props and of the light air blast use this to keep a reaction under way from
// being started again.
bool IsTakingDamageState(int32_t state) { return state == 5 || state == 28 || state == 45; }

// Limb events caused by one actor are spaced by the interval: true (and the time taken) when it passed.
bool TakeLimbEventTime(cGameActor& actor, float now, float interval) {
    // The reference writes the time back into the actor's status, so a true answer uses up the
    // interval. Test the cheaper conditions first when a refused event should not spend it. The
    // comparison is strict: a gap of exactly the interval is still refused.
    float& last = actor.GetStatusInfo().mLastLimbEventTime;
    if (!(now - last > interval)) return false;
    last = now;
    return true;
}

void BroadcastLimbs(cZombieInfo& zombie, int32_t kind, const COORD3& direction, int32_t mask, cZombieInfo* victim,
                    cGameActor* actor, cProp* prop, int32_t line) {
    // The caller passes its own __LINE__, so the broadcast carries the place the event came from
    // rather than this helper's.
    cZombieExplodeLimbsBroadcastEvent event;
    event.Set(zombie.GetScene(), kind, 1.0f, direction, mask, victim, actor, AsDynamic(prop));
    GetZombieHitServices().Broadcast(zombie, event, line);
}

// The prop is damaged at most once per interval by these contacts.
bool TakePropDamageTime(cProp* prop, float now, float interval) {
    // The time is kept on the prop, so several zombies touching it share one interval. A prop that
    // is not dynamic is refused.
    cDynamicProp* dynamic = AsDynamic(prop);
    if (dynamic == nullptr || !(now - dynamic->mLastZombieContactDamageTime > interval)) return false;
    dynamic->mLastZombieContactDamageTime = now;
    return true;
}

// mLastAttacker is an untyped pointer, and its kind has to be checked before the cast because it
// may point at something other than an actor.
cGameActor* AttachedActor(const tZombieUpdateInfo& info) {
    return info.mLastAttackerKind == tZombieBodyPart::ATTACKER_ACTOR
               ? static_cast<cGameActor*>(const_cast<void*>(info.mLastAttacker))
               : nullptr;
}

}  // namespace

// ---- Services ----

cProp* cZombieHitServices::GetImpalingProp(const cZombieInfo& zombie) { return zombie.GetHoldingProp(); }

int32_t cZombieHitServices::FindNearestLimbWithin(const cZombieInfo& zombie, const COORD3& point, float radius) {
    return zombiequeries::FindNearestLimb(zombie, point, radius, false);
}

cGameActor* cZombieHitServices::GetPropCarrier(const cProp* prop) {
    const cDynamicProp* dynamic = AsDynamic(prop);
    return dynamic != nullptr ? dynamic->GetParentAsActor() : nullptr;
}

float cZombieHitServices::GetPropHealth(const cProp* prop) {
    const cDynamicProp* dynamic = AsDynamic(prop);
    return dynamic != nullptr ? dynamic->mDurability : 0.0f;
}

void cZombieHitServices::DamageProp(cProp* prop, float amount) {
    if (cDynamicProp* dynamic = AsDynamic(prop)) dynamic->ApplyDamage(amount, nullptr);
}

// Callers subtract this from the contact point to get the strike direction; a null prop gives the
// world origin.
COORD3 cZombieHitServices::GetImpalePoint(cProp* prop) {
    constexpr int32_t IMPALE_NODE = 19;
    return prop != nullptr ? prop->GetNodeWorldPosition(IMPALE_NODE, cProp::ANY_NAME) : COORD3(0.0f, 0.0f, 0.0f);
}

COORD3 cZombieHitServices::GetPropPosition(const cProp* prop) {
    const cDynamicProp* dynamic = AsDynamic(prop);
    return dynamic != nullptr && dynamic->mTransform != nullptr ? dynamic->mTransform->mPosition
                                                                : COORD3(0.0f, 0.0f, 0.0f);
}

bool cZombieHitServices::IsBodyInMotionMode(const cZombieInfo& zombie, int32_t mode) {
    return zombie.mPhysicsProxy != nullptr && zombie.mPhysicsProxy->mMode == mode;
}

bool cZombieHitServices::PushRagdoll(cZombieInfo& zombie, const COORD3& push) {
    cZombieRagdoll* ragdoll = zombie.GetRagdoll();
    if (ragdoll == nullptr) return false;
    ragdoll->mPush = push;
    // Decided before Activate, so that a change of state there cannot alter it. A ragdoll pending
    // at this point keeps the push in mPush with the flag set, and gets no impulse here; any other
    // one with a physics ragdoll receives it at once.
    ragdoll->mPushPending = ragdoll->mState == cZombieRagdoll::STATE_PENDING;
    ragdoll->Activate();
    if (ragdoll->mRagdoll != nullptr && !ragdoll->mPushPending) ragdoll->mRagdoll->ApplyLinearImpulse(push);
    return true;
}

bool cZombieHitServices::IsBlastSource(const cProp* prop) {
    constexpr int32_t BLAST_SOURCE_KIND = 266;
    return prop != nullptr && IsActorOfKind(prop, BLAST_SOURCE_KIND);
}

// The connection mesh keeps no budget of gameplay data yet (online sessions): it takes every unit.
// neutral until online sessions
bool cZombieHitServices::AcceptsGameplayData(const cZombieInfo&, int32_t) { return true; }

// ---- Limbs ----

int32_t cZombieInfo::GetNextImpaleLimb() const {
    // The first limb of the order still present is the answer. This is a query alone: the limb
    // stays until a removal is carried out, so asking twice gives the same row.
    for (int32_t row : IMPALE_LIMB_ORDER)
        if (!zombiequeries::IsLimbMissing(*this, row)) return row;
    return NO_LIMB;
}

bool cZombieInfo::RemoveLimb(int32_t row, bool markRemoved) {
    // The range test comes first because the row is then used as a table index and a shift count.
    // Removing a limb already missing returns false and changes nothing.
    if (row < 0 || row >= NUM_ZOMBIE_LIMB_PARTS || zombiequeries::IsLimbMissing(*this, row)) return false;
    const tZombieLimbPart& part = ZombieLimbPartTable[row];
    HideBodySegment(part.mSegment, part.mKeepOnly);
    // Row 3 sets bit 0x08, the bits SetBodyModeHeld reads for the legs. Without markRemoved the
    // segment is hidden but the limb is not recorded here.
    if (markRemoved) mRemovedLimbs = static_cast<uint8_t>(mRemovedLimbs | (1u << row));
    return true;
}

bool cZombieInfo::RemoveHeldLimb(int32_t row) {
    if (row < 0 || row >= NUM_ZOMBIE_LIMB_PARTS || zombiequeries::IsLimbMissing(*this, row)) return false;
    const tZombieLimbPart& part = ZombieLimbPartTable[row];
    // The piece keeps only its own segment.
    HideBodySegment(part.mSegment, !part.mKeepOnly);
    // Here the tear is noted in the fire flags, while mRemovedLimbs is left as it was, unlike in
    // RemoveLimb.
    mFireFlags = static_cast<uint8_t>(mFireFlags | FIRE_LIMB_TORN_WHILE_HELD);
    return true;
}

// ---- Impaled and ragdoll contacts ----

bool cZombieInfo::ReactToContact(const tZombieContactObject& other, const COORD3& point) {
    // One rule needs the held state and the other the ragdoll state, so at most one of them acts.
    // True means the contact has been dealt with here.
    return ReactImpaledContact(other, point) || ReactRagdollContact(other, point);
}

bool cZombieInfo::ReactImpaledContact(const tZombieContactObject& other, const COORD3& point) {
    if (GetState() != ZOMBIESTATE_HELDBYACTOR) return false;
    cZombieHitServices& services = GetZombieHitServices();
    cProp* impaling = services.GetImpalingProp(*this);
    // Contact with the prop that holds the zombie is not this rule's business, otherwise the
    // zombie would lose limbs to its own impaling prop.
    if (impaling == nullptr || other.mProp == impaling) return false;
    cGameActor* carrier = services.GetPropCarrier(impaling);
    // Without a carrier the contact still counts as handled, but no limb goes and no prop is
    // damaged.
    if (carrier == nullptr) return true;
    const float now = Now(*this);
    // Light or small props do not tear limbs off.
    const bool counts =
        other.mProp == nullptr || (other.mItemWeight >= IMPALE_MIN_WEIGHT && other.mHalfExtent >= IMPALE_MIN_EXTENT);
    // The counts test comes first so that a light prop does not use up the carrier's interval and
    // block a heavier contact soon after.
    if (counts && TakeLimbEventTime(*carrier, now, IMPALE_LIMB_INTERVAL)) {
        const int32_t row = GetNextImpaleLimb();
        if (row != NO_LIMB) {
            const COORD3 direction = Normalised(point - services.GetImpalePoint(impaling), UP_FALLBACK);
            BroadcastLimbs(*this, LIMB_EVENT_IMPALED, direction, 1 << row, this, carrier, impaling, __LINE__);
        }
    }
    // This does not depend on counts: light props are damaged as well, spaced by their own
    // interval.
    if (other.mProp != nullptr && TakePropDamageTime(other.mProp, now, IMPALE_PROP_DAMAGE_INTERVAL))
        services.DamageProp(other.mProp, IMPALE_PROP_DAMAGE);
    return true;
}

bool cZombieInfo::ReactRagdollContact(const tZombieContactObject& other, const COORD3& point) {
    if (GetState() != ZOMBIESTATE_RAGDOLL || mUpdateInfo == nullptr) return false;
    tZombieUpdateInfo& info = *mUpdateInfo;
    cZombieHitServices& services = GetZombieHitServices();
    cGameActor* actor = AttachedActor(info);
    const float now = Now(*this);
    const COORD3 direction = Normalised(point - GetPosition(), UP_FALLBACK);
    if (info.mCurrentAnimation == ANIM_THROWN_BY_ACTOR && actor != nullptr && other.mTakesImpacts) {
        constexpr int32_t WHOLE_BODY_MASK = 1 << ZOMBIE_LIMB_WHOLE_BODY;
        // The time is taken before the mask is looked at, so the interval is spent even when the
        // whole-body bit is already set.
        if (TakeLimbEventTime(*actor, now, LAUNCH_LIMB_INTERVAL) && (mRemovedLimbs & WHOLE_BODY_MASK) == 0)
            BroadcastLimbs(*this, LIMB_EVENT_RAGDOLL, direction, WHOLE_BODY_MASK, this, nullptr, nullptr, __LINE__);
        return true;
    }
    if (info.mCurrentAnimation != ANIM_VEHICLE_LAUNCH) return false;
    if (actor != nullptr && !actor->IsDown() && actor->GetStatusInfo().mVehicleLaunchPending) {
        // Cleared before the broadcast, so one launch sends this damage event once however many
        // contacts follow.
        actor->GetStatusInfo().mVehicleLaunchPending = false;
        cZombieTakingDamageBroadcastEvent::tPacked packed;
        packed.mZombieIndex = mZombieIndex;
        packed.mHitType = LAUNCH_HIT_TYPE;
        packed.mReactionKind = LAUNCH_REACTION;
        packed.mAttackerIndex = actor->mIndex;
        packed.mAttackerKind = actor->IsPlayer() ? 0 : 1;
        cZombieTakingDamageBroadcastEvent event;
        event.Set(packed, -1, static_cast<int32_t>(info.mCurrentAnimation), point, COORD3(0.0f, 0.0f, 0.0f), mHealth,
                  mHeading, 1.0f, -1, 0.0f, 0.0f, nullptr, 255);
        services.Broadcast(*this, event, __LINE__);
    }
    // The strength is tested before the interval, so a weak contact does not use it up.
    if (info.mImpactStrength >= LAUNCH_LIMB_SPEED && actor != nullptr &&
        TakeLimbEventTime(*actor, now, LAUNCH_LIMB_INTERVAL)) {
        const int32_t limb = services.FindNearestLimbWithin(*this, point, LAUNCH_LIMB_RADIUS);
        if (limb >= 0 && limb < NUM_ZOMBIE_LIMB_PARTS)
            BroadcastLimbs(*this, LIMB_EVENT_RAGDOLL, direction, 1 << limb, this, actor, nullptr, __LINE__);
    }
    // There is no interval for this damage. A strength of 5 deals 99999 to the prop without
    // tearing off a limb, and a strength of 1 deals just 1 point.
    if (other.mProp != nullptr)
        services.DamageProp(other.mProp, info.mImpactStrength >= LAUNCH_DESTROY_SPEED ? 99999.0f : 1.0f);
    return true;
}

bool cZombieInfo::ReactImpaledZombieContact(cZombieInfo& a, cZombieInfo& b, const COORD3& point) {
    if (&a == &b || !a.GetUpdating() || !b.GetUpdating()) return false;
    cZombieHitServices& services = GetZombieHitServices();
    // The first zombie is tried as the impaled one, then the second. If both hang on props, the
    // first counts as impaled and the second as struck.
    cProp* impaling = services.GetImpalingProp(a);
    cZombieInfo* impaled = &a;
    cZombieInfo* struck = &b;
    if (impaling == nullptr) {
        impaling = services.GetImpalingProp(b);
        impaled = &b;
        struck = &a;
    }
    if (impaling == nullptr) return false;
    const int32_t struckState = struck->GetState();
    // A struck zombie that is held or already taking damage gets no new hit, but the contact still
    // counts as handled.
    if (struckState == ZOMBIESTATE_HELDBYACTOR || struckState == ZOMBIESTATE_TAKINGDAMAGE) return true;
    const float impulse = services.IsBodyInMotionMode(*impaled, IMPALED_BODY_MODE) ? 1.0f : 1.5f;
    const COORD3 direction = Normalised(point - services.GetImpalePoint(impaling), UP_FALLBACK);
    cGameActor* carrier = services.GetPropCarrier(impaling);
    tHitInfo hit;
    FillZombieHit(hit, *struck, HIT_TYPE_KNOCK, 34, 34, IMPALED_STRIKE_DAMAGE);
    hit.mAttacker = carrier;
    hit.mHitBone = services.FindNearestBone(*struck, point);
    hit.mContactPoint = point;
    hit.mImpactDirection = direction;
    hit.mHitMagnitude = impulse;
    services.ProcessHit(*struck, hit);
    // The interval spaces the prop's wear and the torn limb, while the hit on the struck zombie
    // above does not wait for it.
    if (carrier != nullptr && TakeLimbEventTime(*carrier, Now(*impaled), IMPALE_LIMB_INTERVAL)) {
        const float health = services.GetPropHealth(impaling);
        // The damage asked for is capped by what the prop has left: 0.4 when its health is 0.4,
        // and 1 when it is 5.
        services.DamageProp(impaling, health < 1.0f ? health : 1.0f);
        const int32_t row = impaled->GetNextImpaleLimb();
        if (row != NO_LIMB)
            BroadcastLimbs(*impaled, LIMB_EVENT_IMPALED, direction, 1 << row, impaled, carrier, impaling, __LINE__);
    }
    return true;
}

// ---- Moving props ----

bool cZombieInfo::ReactDrivenPropContact(const tZombieMovingProp& prop, const COORD3& point) {
    (void)point;
    if (mUpdateInfo == nullptr) return false;
    tZombieUpdateInfo& info = *mUpdateInfo;
    // Set ahead of the early returns, so a zombie already reacting is also checked for real
    // support in DrivePhysicsBody.
    info.mCollisionTimer = COLLISION_TIMER;
    if (mDesiredState == ZOMBIESTATE_TAKINGDAMAGE || mDesiredState == 28) return true;
    cZombieHitServices& services = GetZombieHitServices();
    if (!services.AcceptsGameplayData(*this, GAMEPLAY_DATA_BYTES)) return true;
    // With this flag DrivePhysicsBody lets a velocity scale above 1 fade with the animation, and
    // reports the body's speed in mSpeed.
    info.mFlagByte2 |= tZombieUpdateInfo::FLAG2_PUSH_BACK;
    info.mImpactStrength = DRIVEN_IMPACT_SPEED;
    const COORD3 offset = GetPosition() - prop.mPosition;
    const COORD3 direction = Normalised(offset, UP_FALLBACK);
    // Thrown off to the side of the prop the zombie stands on.
    const float side = Dot(offset, prop.mSide) < 0.0f ? -1.0f : 1.0f;
    // The constants add up to a quarter turn on top of the owner's heading. The side then gives
    // the sign of the random part, whose argument is a third of a half turn, about 1.05 radians.
    SetDesiredHeading(prop.mOwnerHeading - HALF_TURN * 0.5f + HALF_TURN + side * services.RandomFloat(HALF_TURN / 3.0f),
                      true);
    // Without a pose no hit is built, but the flag, the impact strength and the new heading
    // remain.
    if (mPoseBuffer == nullptr) return true;
    tHitInfo hit;
    FillZombieHit(hit, *this, HIT_TYPE_IMPACT, 66, 66, 1000.0f);
    hit.mSource = prop.mProp;
    // 0.07 times 60 places the contact point 4.2 units from the zombie along the prop's forward
    // direction.
    hit.mContactPoint = GetPosition() + prop.mForward * (MOVING_PROP_OFFSET * DRIVEN_PROP_SPEED);
    hit.mImpactDirection = direction;
    hit.mHitMagnitude = 1.0f;
    services.ProcessHit(*this, hit);
    return true;
}

namespace {

// What the two impact reactions of moving props share: the gate, the dead zombie's ragdoll and the
// side contact; frontHit builds the front contact's hit and answers false when there is none.
template <typename tFrontHit>
int32_t ReactToMovingProp(cZombieInfo& zombie, const tZombieMovingProp& prop, const COORD3& point, tFrontHit frontHit) {
    tZombieUpdateInfo* info = zombie.GetUpdateInfo();
    // The timer starts even when one of the gates below refuses the hit. A result of 0 from those
    // gates means that no hit was processed.
    if (info != nullptr) info->mCollisionTimer = COLLISION_TIMER;
    const int32_t desired = zombie.GetDesiredState();
    if (IsTakingDamageState(desired) || desired == ZOMBIESTATE_FROZENRAGDOLL) return 0;
    // The desired state is refused outright above, while a current damage state may be interrupted
    // during its early-out event.
    if (IsTakingDamageState(zombie.GetState()) && !zombie.HasActiveAnimEvent(ANIM_EVENT_EARLY_OUT)) return 0;
    if (prop.mAttacker == nullptr || prop.mAttackerIncapacitated) return 0;
    cZombieHitServices& services = GetZombieHitServices();
    if (zombie.GetState() == ZOMBIESTATE_DEAD && desired != ZOMBIESTATE_RAGDOLL) {
        // The ragdoll is started before the push, because PushRagdoll does nothing for a zombie
        // without one. A corpse gets no hit, just the record of what struck it and where.
        zombie.StartRagdoll(1, 0, true);
        services.PushRagdoll(zombie, COORD3(0.0f, 0.1f, 0.0f));
        if (info != nullptr) {
            info->mStruckByMovingProp = true;
            info->mStruckPoint = point;
            info->mLastHitProp = AsDynamic(prop.mProp);
        }
        return 0;
    }
    tHitInfo hit;
    hit.mAttacker = prop.mAttacker;
    hit.mSource = prop.mProp;
    // The absolute value takes in both sides of the front plane: a distance of -0.5 is a front
    // contact, 0.8 a side contact.
    if (std::fabs(prop.mFrontPlaneDistance) <= PROP_FRONT_DISTANCE) {
        if (!frontHit(hit)) return 0;
    } else {
        FillZombieHit(hit, zombie, HIT_TYPE_IMPACT, 6, 6, 1.0f);
        hit.mHitMagnitude = 1.0f;
        hit.mImpactDirection = Normalised(prop.mPosition - zombie.GetPosition(), UP_FALLBACK);
        hit.mContactPoint = point;
    }
    return services.ProcessHit(zombie, hit);
}

}  // namespace

int32_t cZombieInfo::OnLinkedPropImpact(const tZombieMovingProp& prop, const COORD3& point) {
    return ReactToMovingProp(*this, prop, point, [&](tHitInfo& hit) {
        const float v = std::sqrt(Dot(prop.mVelocity, prop.mVelocity));
        const float scale = prop.mThresholdScale;
        // The speed bands from the top; at or below the lowest there is no blow.
        struct tBand {
            float mFactor;
            int32_t mReaction;
        };
        // The factors must stay in descending order, because the first one exceeded wins. With a
        // scale of 2 the bounds are 20, 10, 8 and 4, so a speed of 9 gives reaction 32, and a
        // speed of exactly 4 gives no blow.
        constexpr tBand BANDS[] = {{10.0f, 34}, {5.0f, 33}, {4.0f, 32}, {2.0f, 3}};
        int32_t reaction = -1;
        for (const tBand& band : BANDS) {
            if (v > band.mFactor * scale) {
                reaction = band.mReaction;
                break;
            }
        }
        if (reaction < 0) return false;
        // Damage grows with speed on top of a base: a speed of 9, a factor of 2 and a base of 5
        // make 23.
        FillZombieHit(hit, *this, HIT_TYPE_IMPACT, reaction, reaction, v * prop.mDamageFactor + prop.mBaseDamage);
        hit.mContactPoint = GetPosition() + prop.mForward * (MOVING_PROP_OFFSET * v);
        hit.mImpactDirection = Normalised(GetPosition() - prop.mPosition, UP_FALLBACK);
        hit.mHitMagnitude = 1.0f;
        return true;
    });
}

int32_t cZombieInfo::OnActorPropImpact(const tZombieMovingProp& prop, const COORD3& point) {
    return ReactToMovingProp(*this, prop, point, [&](tHitInfo& hit) {
        // Unlike the linked prop, this front hit has a fixed reaction and damage and is not
        // refused at low speed; the speed goes into the magnitude alone. A prop at rest gives
        // magnitude 0 and the fallback direction.
        FillZombieHit(hit, *this, HIT_TYPE_IMPACT, 38, 38, 100.0f);
        hit.mImpactDirection = Normalised(prop.mVelocity, UP_FALLBACK);
        hit.mHitMagnitude = std::sqrt(Dot(prop.mVelocity, prop.mVelocity));
        hit.mContactPoint = point;
        return true;
    });
}

// ---- Severed pieces ----

void cZombieInfo::ReleaseSeveredPiece() {
    if (mUpdateInfo == nullptr || mUpdateInfo->mSeveredParent == nullptr) return;
    // The row, the parent and the callback are all read before ClearSeveredLink drops the link
    // that holds them.
    const int32_t row = mUpdateInfo->mSeveredRow;
    // The parent may have been freed or reused since the piece came off: then the link only drops.
    cZombieInfo* parent = GetSeveredParent();
    const tSeveredLimbCallback callback = mUpdateInfo->mSeveredCallback;
    // Dropping the link before the work below means that a second call, even one made from the
    // callback, finds no parent and returns.
    ClearSeveredLink();
    if (parent == nullptr || row < 0 || row >= NUM_ZOMBIE_LIMB_PARTS) return;
    // The piece is cut down to its own segment here, and the matching limb comes off the parent
    // further down, so that the two together still show one whole body.
    RemoveHeldLimb(row);
    if (cZombieRagdoll* ragdoll = GetRagdoll()) ragdoll->Activate();
    const bool leg = row == ZOMBIE_LIMB_LEFT_LEG || row == ZOMBIE_LIMB_RIGHT_LEG;
    const COORD3 offset = leg ? COORD3(0.2f, 0.0f, 0.0f) : COORD3(0.0f, 0.0f, 0.0f);
    GetZombieHitServices().SpawnEffectOnZombie(*this, SEVERED_PIECE_EFFECT, ZombieLimbPartTable[row].mEffectBone,
                                               offset, !IsDead());
    parent->RemoveLimbWithEffect(row);
    // The callback comes last, when both the piece and the parent are in their final state.
    if (callback != nullptr) callback(parent, this);
}

// ---- Air blasts ----

namespace {

// A hit of an air-blast counter from the prop's holder, along the line from the prop to the zombie.
int32_t AirBlastHit(cZombieInfo& zombie, cProp& prop, int32_t first, int32_t second, float damage) {
    // The carrier may be null when nobody holds the prop; the hit then has no attacker but still
    // names the prop as its source.
    cZombieHitServices& services = GetZombieHitServices();
    tHitInfo hit;
    FillZombieHit(hit, zombie, HIT_TYPE_AIR_BLAST, first, second, damage);
    hit.mAttacker = services.GetPropCarrier(&prop);
    hit.mSource = &prop;
    hit.mContactPoint = zombie.GetPosition();
    hit.mImpactDirection = Normalised(zombie.GetPosition() - services.GetPropPosition(&prop), UP_FALLBACK);
    return services.ProcessHit(zombie, hit);
}

}  // namespace

int32_t cZombieInfo::AirBlastExplodeHead(cZombieInfo* zombie, int32_t propId) {
    if (zombie == nullptr) return 0;
    cProp* prop = GetZombieEffectServices().GetProp(*zombie, propId);
    if (prop == nullptr || zombie->IsDead()) return 0;
    // The damage equals the health left, so a zombie with 80 health takes 80.
    return AirBlastHit(*zombie, *prop, 69, 69, zombie->mHealth);
}

int32_t cZombieInfo::AirBlastLightReaction(cZombieInfo* zombie, int32_t propId) {
    if (zombie == nullptr) return 0;
    cProp* prop = GetZombieEffectServices().GetProp(*zombie, propId);
    // This reaction does not interrupt a damage state, whereas AirBlastExplodeHead checks just for
    // death.
    if (prop == nullptr || IsTakingDamageState(zombie->GetState()) || zombie->IsDead()) return 0;
    constexpr float LIGHT_DAMAGE = 0.001f;
    return AirBlastHit(*zombie, *prop, 81, 51, LIGHT_DAMAGE);
}

// ---- Blast pushes ----

namespace {

bool PushFromBlast(cZombieInfo* launched, cZombieInfo* other, bool low) {
    if (launched == nullptr || other == nullptr || launched->GetUpdateInfo() == nullptr) return false;
    if (low && !launched->GetUpdating()) return false;
    cZombieHitServices& services = GetZombieHitServices();
    cDynamicProp* source = launched->GetUpdateInfo()->mLaunchSource.Get();
    // The transform is checked because GetPropPosition would answer the world origin without one,
    // and the push would then point away from there.
    if (source == nullptr || !services.IsBlastSource(source) || source->mTransform == nullptr) return false;
    COORD3 away = other->GetPosition() - services.GetPropPosition(source);
    // The height is replaced before normalising, so the real height difference has no effect. For
    // a low push, an offset of 3 and 4 along the ground becomes (3, 0.61, 4), about 12 percent of
    // it upward; the nearer the zombie, the steeper the push. The other push is level.
    away.y = low ? BLAST_PUSH_LOW_RISE : 0.0f;
    const COORD3 direction = Normalised(away, UP_FALLBACK);
    // The push goes to the other zombie, not to the launched one, and the result is false when
    // that zombie has no ragdoll.
    return services.PushRagdoll(*other, direction * (low ? BLAST_PUSH_LOW : BLAST_PUSH));
}

}  // namespace

// This and the low variant share one signature so that SetBlastLaunch can store either in
// mLaunchContact.
bool cZombieInfo::PushRagdollFromBlast(cZombieInfo* launched, cZombieInfo* other) {
    return PushFromBlast(launched, other, false);
}

bool cZombieInfo::PushRagdollFromBlastLow(cZombieInfo* launched, cZombieInfo* other) {
    return PushFromBlast(launched, other, true);
}

void cZombieInfo::SetBlastLaunch(cDynamicProp* source, bool low) {
    if (mUpdateInfo == nullptr) return;
    const bool blast = source != nullptr && GetZombieHitServices().IsBlastSource(source);
    // The source and the contact function are set together. A source that is null or not a blast
    // source clears both, which also ends any launch set before.
    mUpdateInfo->mLaunchSource = blast ? tPropHandle::Of(source) : tPropHandle();
    mUpdateInfo->mLaunchContact = !blast ? nullptr : low ? PushRagdollFromBlastLow : PushRagdollFromBlast;
}

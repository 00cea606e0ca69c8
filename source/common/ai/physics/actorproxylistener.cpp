// The actor proxy listener's rules, one kit event at a time.
#include "source/common/ai/physics/actorproxylistener.h"

#include <cmath>
#include <cstring>

#include "library/physicslib/common/collisiongroupmanager.h"
#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/physicsproxyobject.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/physics/physicsobjectfactory.h"
#include "source/common/ai/physics/shapefactory.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"

namespace {

// The empty world's answers: what the listener hears while no game is installed.
class cNeutralActorProxyServices : public cActorProxyServices {
public:
    float GetSceneTime(cGameActor*) override { return 0.0f; }
    cScene* GetScene(cGameActor*) override { return nullptr; }
    bool IsInStateSet(cGameActor*, eProxyStateSet) override { return false; }
    // The listener can get null for an actor's status, a prop or a vehicle, so its rules test each
    // answer before reading it.
    tProxyActorStatus* GetStatus(cGameActor*) override { return nullptr; }
    tProxyPropState* GetProp(cPhysicsObject*) override { return nullptr; }
    tProxyVehicleState* GetVehicle(cPhysicsObject*) override { return nullptr; }
    void ProcessHit(tHitInfo&) override {}
    void Broadcast(cGameActor*, cBroadcastEvent&, const char*, int32_t) override {}
    bool SendPortableCommand(cProp*, int32_t, int32_t, int32_t) override { return false; }
    void ApplyDamage(cProp*, float) override {}
    void WakeFromRest(cProp*) override {}
    void DamagePropTimed(cProp*) override {}
    void DrawMarker(const COORD3&) override {}
};

cNeutralActorProxyServices gNeutralServices;
// Starts at the neutral services and returns to them when null is set, so the rules call through
// it without a test.
cActorProxyServices* gServices = &gNeutralServices;

// cos 45 degrees: a plane flatter than this is a floor.
constexpr float FLOOR_HEIGHT = 0.70710677f;
// The ways the listener tells a move that blocks from one that does not.
constexpr float PLANE_PASSES = 1.0f;
constexpr uint32_t EVENT_GRAB = 0x28966427;
constexpr uint32_t EVENT_STRIKE = 0x94560f48;
constexpr uint32_t EVENT_RELEASE = 0x390B3245;
constexpr int32_t ZOMBIESTATE_ATTACK = 4;
constexpr int32_t MERCSTATE_MELEE = 35;
constexpr int32_t LOOTERSTATE_MELEE = 49;
// Must equal ZOMBIE_PROXY_TYPE in actorproxies.h, the type a zombie's proxy object is constructed
// with; OnSurface picks its zombie rule by it.
constexpr uint32_t ZOMBIE_TYPE = 16;
constexpr uint32_t RAGDOLL_TYPE = 32;
// Must equal NPC_PROXY_TYPE, or OnContactAdded would no longer recognise another NPC and start the
// avoidance turn.
constexpr uint32_t NPC_TYPE = 4096;

// A null actor is in no set. Callers can leave out the null test, but a negated call is then true
// for a missing actor.
bool In(cGameActor* actor, eProxyStateSet set) { return actor && gServices->IsInStateSet(actor, set); }

bool IsPlayerLike(cGameActor* actor) { return actor && (actor->IsPlayer() || actor->IsPlayerControlState0()); }

// Adds to the velocity the plane already has, so a conveyor's motion comes on top of the body's
// own. The fourth value is left alone.
void AddPlaneVelocity(tSurfacePlane& plane, const COORD3& velocity) {
    plane.mVelocity[0] += velocity.x;
    plane.mVelocity[1] += velocity.y;
    plane.mVelocity[2] += velocity.z;
}

void ZeroPlaneVelocity(tSurfacePlane& plane) {
    for (float& value : plane.mVelocity) value = 0.0f;
}

// Turns the plane upright by dropping the normal's height and scaling the rest back to length 1:
// (0.6, 0.8, 0) becomes (1, 0, 0). The fourth plane value stays as it was.
void FlattenPlane(tSurfacePlane& plane) {
    COORD3 normal(plane.mPlane[0], 0.0f, plane.mPlane[2]);
    normal.Normalize();
    plane.mPlane[0] = normal.x;
    plane.mPlane[1] = 0.0f;
    plane.mPlane[2] = normal.z;
}

// The conveyor's velocity, turned with the body; false for a surface that does not move.
bool SurfaceVelocity(cPhysicsObject* other, COORD3& out) {
    const auto* record = static_cast<const tCollisionShape*>(other->mShapeRecord);
    if (!record || record->mSurfaceVelocity.LengthSquared() == 0.0f) return false;
    // The stored velocity is in the body's own frame. It is turned by the rotation with no
    // translation, since a velocity has a direction but no place.
    out = MATRIX44::FromQuatTranslation(other->GetRotation(), COORD3()).TransformVector(record->mSurfaceVelocity);
    return true;
}

// Into [-pi, pi).
float WrapIntoHalfTurn(float angle) {
    while (angle >= PI) angle -= 2.0f * PI;
    while (angle < -PI) angle += 2.0f * PI;
    // PI itself comes out as -PI, and 3.5 as about -2.78.
    return angle;
}

// The fourth word is not an axis of the impulse and is left alone.
void ScaleImpulse(tObjectInteractionOutput& output, float factor) {
    for (int32_t i = 0; i < 3; ++i) output.mWords[i] *= factor;
}

// One group bit in common is enough.
bool ShareGroup(const cPhysicsObject* a, const cPhysicsObject* b) { return (a->mGroupBits & b->mGroupBits) != 0; }

// Called for its effect: the pair shares a group for the lifetime given, and the returned group is
// not needed. Without a manager or with a missing object nothing happens.
void JoinPair(cPhysicsObject* a, cPhysicsObject* b, float lifetime) {
    if (gCollisionGroupManager && a && b) gCollisionGroupManager->GetGroupForPair(a, b, lifetime, nullptr);
}

// What the listener's hits differ in; a rule fills what it knows and the defaults cover the rest.
// The first reaction goes out as the ordinary one, the second as the death reaction.
struct tHitRequest {
    cGameActor* mAttacker = nullptr;
    cGameActor* mVictim = nullptr;
    cZombieInfo* mVictimZombie = nullptr;
    cProp* mSource = nullptr;
    int32_t mType = 0;
    float mDamage = 0.0f;
    bool mFlag = false;
    int32_t mReactions[2] = {0, 0};
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    COORD3 mDirection{0.0f, 0.0f, 1.0f};
    float mStrength = 0.0f;
    float mHeading = 0.0f;
};

// The one way out for the listener's hits. The position serves both as the contact point and as
// the damage source, the flag becomes limb mask 1 or 0, and the attack type is clamped first.
void SendHit(const tHitRequest& request) {
    tHitInfo hit;
    hit.mAttacker = request.mAttacker;
    hit.mVictim = request.mVictim;
    hit.mVictimZombie = request.mVictimZombie;
    hit.mSource = request.mSource;
    hit.mAttackType = tHitInfo::ClampAttackType(request.mType);
    hit.mDamage = request.mDamage;
    hit.mLimbMask = request.mFlag ? 1u : 0u;
    hit.mReaction = request.mReactions[0];
    hit.mDeathReaction = request.mReactions[1];
    hit.mContactPoint = request.mPosition;
    hit.mRerodiHitDamageSourcePos = request.mPosition;
    hit.mImpactDirection = request.mDirection;
    hit.mHitMagnitude = request.mStrength;
    hit.mHitDirection = request.mHeading;
    gServices->ProcessHit(hit);
}

// A hit from a vehicle or a pushed prop: type 2 for a player, 14 otherwise.
void SendImpactHit(cGameActor* attacker, cGameActor* victim, cProp* source, float damage) {
    // Position, direction and strength keep their defaults, and the attacker may be null, as when
    // the vehicle's first seat is empty.
    tHitRequest hit;
    hit.mAttacker = attacker;
    hit.mVictim = victim;
    hit.mSource = source;
    hit.mDamage = damage;
    hit.mFlag = true;
    hit.mType = IsPlayerLike(victim) ? 2 : 14;
    SendHit(hit);
}

// Only an actor's proxy has an actor for its owner: a zombie's proxy is owned by its zombie record.
cGameActor* ProxyActor(cPhysicsObject* object) {
    // The owner pointer carries no type of its own, so the cast is right only after the AsKind9
    // test.
    cPhysicsObject* kind = object ? object->AsKind9() : nullptr;
    return kind ? static_cast<cGameActor*>(static_cast<cPhysicsProxyObject*>(kind)->mProxyOwner) : nullptr;
}

}  // namespace

void SetActorProxyServices(cActorProxyServices* services) { gServices = services ? services : &gNeutralServices; }

cActorProxyServices& GetActorProxyServices() { return *gServices; }

// From here on the library calls this listener for the proxy's events. Without a library it is
// constructed but not registered.
cActorProxyListener::cActorProxyListener(cPhysicsProxyObject* proxy) : mProxy(proxy) {
    if (gLibPhysics) gLibPhysics->AddProxyListener(this, proxy);
}

// Two separate grants. An actor and the object it carries are allowed in either order. Two actors
// are allowed when the first is an NPC meeting the conditions below and the second is a player;
// that pair is not tried the other way round.
bool cNPCProxyContactFilter::Allows(cPhysicsObject* a, cPhysicsObject* b) {
    cGameActor* first = ProxyActor(a);
    cGameActor* second = ProxyActor(b);
    if ((first == nullptr) != (second == nullptr)) {
        const tProxyActorStatus* carrier = gServices->GetStatus(first != nullptr ? first : second);
        // The carried object has to be non-null here. Otherwise an object without a prop record,
        // for which null is found below, would match an actor carrying nothing.
        if (carrier != nullptr && carrier->mCarryMode == 1 && carrier->mCarriedObject != nullptr) {
            // The listener's prop record is one shared buffer: read each answer before the next ask.
            const tProxyPropState* prop = a != nullptr ? gServices->GetProp(a) : nullptr;
            const void* carried = prop != nullptr ? prop->mGameObject : nullptr;
            // The second object is asked about only if the first gave nothing, as the prop can be
            // on either side of the pair.
            if (carried == nullptr && b != nullptr) {
                prop = gServices->GetProp(b);
                carried = prop != nullptr ? prop->mGameObject : nullptr;
            }
            if (carried == carrier->mCarriedObject) return true;
        }
    }
    if (first == nullptr || second == nullptr) return false;
    const tProxyActorStatus* npc = gServices->GetStatus(first);
    if (npc == nullptr || npc->mMode == 9 || npc->mBusyTimer > 0.0f) return false;
    // Any one of the three sets will do.
    if (!In(first, eProxyStateSet::ANIM_STATE_SET_37) && !In(first, eProxyStateSet::ANIM_STATE_704) &&
        !In(first, eProxyStateSet::ANIM_STATE_SET_21))
        return false;
    if (!npc->mFirstPartyFlag || !second->IsPlayer()) return false;
    return In(second, eProxyStateSet::ANIM_STATE_SET_298) && npc->mBumpDisabled == 0;
}

// Casts without the kind test of ProxyActor, so the listener must be attached to an actor's proxy,
// as CreateActorProxy does.
cGameActor* cActorProxyListener::Actor() const {
    return mProxy ? static_cast<cGameActor*>(mProxy->mProxyOwner) : nullptr;
}

// Decides what one contact plane may do to the moving actor, by the type of the body behind it.
// True means the plane was rewritten; false means it stands as the kit made it.
bool cActorProxyListener::OnSurface(cPhysicsObject* other, tSurfacePlane* plane) {
    if (!other || !plane) return false;
    cGameActor* actor = Actor();
    const float now = gServices->GetSceneTime(actor);
    COORD3 conveyor;
    switch (other->mType) {
        case cPhysicsObjectFactory::TYPE_STATIC:
            if (!SurfaceVelocity(other, conveyor)) return false;
            AddPlaneVelocity(*plane, conveyor);
            return true;
        case cPhysicsObjectFactory::TYPE_DYNAMIC_PROP: {
            if (actor && actor->IsPlayerControlState0() &&
                !cWorldPhysics::ShouldActorCollideWith(gServices->GetScene(actor), actor, other)) {
                // The normal is kept; the fourth plane value alone tells that this prop does not
                // block.
                plane->mPlane[3] = PLANE_PASSES;
                return true;
            }
            // Tested ahead of the fixed-motion case, which would clear the velocity: a conveyor
            // that is itself fixed must still move the actor.
            if (SurfaceVelocity(other, conveyor)) {
                AddPlaneVelocity(*plane, conveyor);
                return true;
            }
            if (other->GetMotionType() == MOTION_FIXED) {
                ZeroPlaneVelocity(*plane);
                return true;
            }
            // Grab wins over carry. An actor in ANIM_STATE_SET_162 without the grab event counts
            // as carrying only through ANIM_STATE_770, because CARRYING is ignored while that set
            // holds.
            const bool grab = In(actor, eProxyStateSet::ANIM_STATE_SET_162) && actor->HasActiveAnimEvent(EVENT_GRAB);
            const bool carry =
                !grab && (In(actor, eProxyStateSet::ANIM_STATE_770) ||
                          (In(actor, eProxyStateSet::CARRYING) && !In(actor, eProxyStateSet::ANIM_STATE_SET_162)));
            if ((grab || carry) && plane->mPlane[1] > FLOOR_HEIGHT) {
                // Standing on what it grabs or carries: the prop moves with the actor, never under it.
                tProxyActorStatus* status = gServices->GetStatus(actor);
                if (grab) {
                    // The plane moves 4 units along the actor's forward direction.
                    const COORD3 forward = status ? status->mForward * 4.0f : COORD3();
                    plane->mVelocity[0] = forward.x;
                    plane->mVelocity[1] = forward.y;
                    plane->mVelocity[2] = forward.z;
                    plane->mVelocity[3] = 0.0f;
                } else {
                    ZeroPlaneVelocity(*plane);
                    // In ANIM_STATE_770 the floor normal is kept, so the actor can still stand on
                    // the prop; otherwise the prop turns into a wall.
                    if (!In(actor, eProxyStateSet::ANIM_STATE_770)) FlattenPlane(*plane);
                }
                if (tProxyPropState* prop = gServices->GetProp(other)) {
                    tProxyContactTimes fresh;
                    // A prop without a times record works on a local one, whose changes are lost
                    // when this contact ends.
                    tProxyContactTimes& times = prop->mTimes != nullptr ? *prop->mTimes : fresh;
                    // Contacts less than 0.1 apart form one run. With a run begun at 10.0 and
                    // unbroken, the first contact after 10.25 joins the two for 0.5 and stops the
                    // plane. A gap of 0.1 or more starts a new run. The ShareGroup test keeps a
                    // pair that is already joined from being joined again.
                    if (now - times.mLastContact < 0.1f) {
                        if (now - times.mContactRunStart > 0.25f && !ShareGroup(other, mProxy)) {
                            JoinPair(other, mProxy, 0.5f);
                            ZeroPlaneVelocity(*plane);
                        }
                    } else {
                        times.mContactRunStart = now;
                    }
                    // Stored after the comparison above, which needs the previous contact's time.
                    times.mLastContact = now;
                }
            } else {
                // Any other prop acts as a wall: it holds the actor back sideways, gives no
                // footing, and passes on none of its own motion.
                FlattenPlane(*plane);
                ZeroPlaneVelocity(*plane);
            }
            // The earlier returns, for a prop the actor does not collide with, a conveyor or a
            // fixed body, do not reach this stamp.
            if (tProxyActorStatus* status = gServices->GetStatus(actor)) status->mLastPropContactTime = now;
            return true;
        }
        case ZOMBIE_TYPE: {
            tProxyZombieState* zombie = gServices->GetZombie(other);
            // A zombie that someone holds must not block the actor. For every zombie, held or not,
            // the plane's velocity is cleared below, so a walking zombie does not push the actor
            // along.
            if (zombie && zombie->mUpdating && zombie->mHeldBy) plane->mPlane[3] = PLANE_PASSES;
            ZeroPlaneVelocity(*plane);
            return true;
        }
        case RAGDOLL_TYPE: ZeroPlaneVelocity(*plane); return true;
        default: return false;
    }
}

// Several independent rules run in turn on the same contact: the knock-over, the general notice,
// the held zombie, the overhead contact and the NPC turn. One firing does not keep the others from
// running.
void cActorProxyListener::OnContactAdded(cPhysicsObject* other, const COORD3* position, const COORD3* normal) {
    if (!other || !position || !normal) return;
    cGameActor* actor = Actor();
    tProxyActorStatus* status = gServices->GetStatus(actor);
    tProxyZombieState* zombie = gServices->GetZombie(other);
    // The long test leaves out zombies that are attacking or about to, already taking damage, or
    // in a grapple, so running into those does not knock them over.
    if (status && In(actor, eProxyStateSet::ANIM_STATE_SET_21) && status->mRunSpeed > 0.0f && !status->mIncapacitated &&
        zombie && zombie->mUpdating && !zombie->mTakingDamage && zombie->mState != ZOMBIESTATE_ATTACK &&
        zombie->mState != MERCSTATE_MELEE && zombie->mState != LOOTERSTATE_MELEE &&
        zombie->mDesiredState != ZOMBIESTATE_ATTACK && !zombie->mHasGrapplePartner) {
        // Running into a zombie knocks it over.
        tHitRequest hit;
        hit.mAttacker = actor;
        hit.mVictimZombie = zombie->mZombie;
        hit.mType = 17;
        // The same reaction twice, so the fall looks alike whether or not the hit kills.
        hit.mReactions[0] = hit.mReactions[1] = 39;
        COORD3 direction = other->GetPosition() - mProxy->GetPosition();
        direction.Normalize();
        hit.mDirection = direction;
        hit.mPosition = *position;
        hit.mStrength = status->mRunSpeed;
        // Set before the hit goes out, so its processing already finds the zombie moving at the
        // runner's speed.
        zombie->mRunSpeed = status->mRunSpeed;
        SendHit(hit);
    }
    gServices->OnActorProxyContact(actor, other, *position, *normal);
    if (status && zombie && actor && zombie->mHeldBy == actor) status->mHeldZombieContact = true;
    // Something static touched well above the actor while an NPC is linked to it, such as a low
    // ceiling: the broadcast carries the NPC and the actor.
    if (actor && status && other->mType == cPhysicsObjectFactory::TYPE_STATIC && actor->IsPlayerControlState0() &&
        status->mLinkedNPC && position->y > actor->GetPosition().y + OVERHEAD_HEIGHT) {
        cAttachToNPCBroadcastEvent event;
        event.SetKind1(status->mLinkedNPC, actor);
        gServices->Broadcast(actor, event, "actorproxylistener", 134);
    }
    if (actor && actor->IsNPC() && other->mType == NPC_TYPE) AvoidanceTurn(actor, other);
}

// Steers two NPCs past each other, driven from one side of the contact.
void cActorProxyListener::AvoidanceTurn(cGameActor* actor, cPhysicsObject* other) {
    cGameActor* otherActor = ProxyActor(other);
    const COORD3 v = mProxy->GetLinearVelocity();
    const COORD3 u = other->GetLinearVelocity();
    const COORD3 own = mProxy->GetPosition();
    const COORD3 theirs = other->GetPosition();
    const COORD3 apart = theirs - own;
    // Only the faster of the two acts, and only when it moves towards the other at more than about
    // 0.32 (0.1 squared speed). As the comparison is strict, two listeners hearing the same
    // contact cannot both turn the pair; at equal speeds neither does.
    if (!(v.LengthSquared() > u.LengthSquared() && v.LengthSquared() > 0.1f && Dot(apart, v) > 0.0f)) return;
    COORD3 n = v;
    n.Normalize();
    // Horizontal and at right angles to the motion: moving along +Z gives (-1, 0, 0). If the other
    // stands on that side, at x = -0.3 say, the dot product is 0.3 and the sign is -1.
    const COORD3 side(-n.z, 0.0f, n.x);
    const float sign = Dot(side, apart) >= 0.0f ? -1.0f : 1.0f;
    // The other's direction of travel. The actor aims half a unit ahead of the other along it, and
    // the other aims half a unit behind the actor.
    COORD3 m = u;
    m.Normalize();
    // Both turn the same way, each aiming past the other.
    if (otherActor) gServices->TurnAside(otherActor, sign * AVOIDANCE_TURN, own - m * 0.5f);
    gServices->TurnAside(actor, sign * AVOIDANCE_TURN, theirs + m * 0.5f);
}

// Decides whether the characters that met should stop colliding for a while, and if so puts them
// in one collision group. The first loop looks for a reason, the second collects the members.
void cActorProxyListener::OnCharacterInteraction(tCharacterInteraction* interaction) {
    if (!interaction) return;
    cGameActor* actor = Actor();
    bool stoppedEarly = false;
    bool noted = false;
    cGameActor* last = nullptr;
    for (int32_t i = 0; i < interaction->mNumObjects && i < tCharacterInteraction::MAX_OBJECTS; ++i) {
        cGameActor* other = ProxyActor(interaction->mObjects[i]);
        if (!other || interaction->mObjects[i] == mProxy) continue;
        // Ends as the last other actor seen, or as the first player, since the loop stops there.
        // Only this one is tested for being busy.
        last = other;
        if (other->IsPlayerControlState0() && In(other, eProxyStateSet::ANIM_STATE_SET_636)) noted = true;
        if (other->IsPlayer()) {
            stoppedEarly = true;
            break;
        }
    }
    auto busy = [](cGameActor* a) {
        return In(a, eProxyStateSet::CARRYING_ALT) || In(a, eProxyStateSet::ANIM_STATE_SET_316) ||
               In(a, eProxyStateSet::STATE_161_WITH_EVENT);
    };
    // When neither is busy, the way through is narrow: a control-state-0 actor whose contact timer
    // has passed 0.5, with no player met and someone seen in ANIM_STATE_SET_636. A missing status
    // returns here too, so the write below has one.
    if (!busy(actor) && !busy(last)) {
        tProxyActorStatus* status = gServices->GetStatus(actor);
        if (!(actor && actor->IsPlayerControlState0() && status && status->mContactTimer > 0.5f && !stoppedEarly &&
              noted))
            return;
        // From -0.5 the timer has to rise by more than 1.0 before this way through opens again.
        status->mContactTimer = -0.5f;
    }
    // The actor's own proxy takes the first place, so the search for duplicates below also skips
    // it if the kit lists it.
    cPhysicsObject* group[MAX_GROUP] = {mProxy};
    int32_t count = 1;
    for (int32_t i = 0; i < interaction->mNumObjects && i < tCharacterInteraction::MAX_OBJECTS && count < MAX_GROUP;
         ++i) {
        cPhysicsObject* object = interaction->mObjects[i];
        if (!object || !object->AsKind1()) continue;
        bool known = false;
        for (int32_t k = 0; k < count; ++k) known = known || group[k] == object;
        if (!known) group[count++] = object;
    }
    if (gCollisionGroupManager) gCollisionGroupManager->CreateGroup(group, count, GROUP_LIFETIME, nullptr);
}

// Finds which end of the vehicle was touched, how far off its axis, and whether its motion pushes
// there. With heading 0 and a contact straight behind, the direction is PI: measured from the
// front that wraps to -PI, from the rear to 0, so the rear is taken with angle 0.
cActorProxyListener::tPushResponse cActorProxyListener::ComputePushResponse(const tProxyVehicleState& vehicle,
                                                                            const COORD3& contact) {
    tPushResponse push;
    const float theta = vehicle.mHeading;
    const COORD3 toContact = contact - vehicle.mPosition;
    const float direction = std::atan2(toContact.x, toContact.z);
    const float front = WrapIntoHalfTurn(direction - theta);
    const float rear = WrapIntoHalfTurn(direction - (theta + PI));
    push.mFront = std::fabs(front) < std::fabs(rear);
    push.mAngle = push.mFront ? front : rear;
    // Signed: negative while the vehicle reverses, which the test for mAllowed relies on.
    push.mStrength = vehicle.mForwardSpeedKmh;
    push.mHeading = COORD3(std::sin(theta), 0.0f, std::cos(theta));
    push.mSide = COORD3(-std::cos(theta), 0.0f, std::sin(theta));
    if (push.mAngle < 0.0f) push.mSide = push.mSide * -1.0f;
    const float b = push.mStrength;
    // Driving forwards pushes with the front and reversing with the rear. A standing vehicle, or
    // one moving away from the contact, pushes nobody, apart from a bike in seat state 2.
    push.mAllowed = (b > 0.0f && push.mFront) || (b < 0.0f && !push.mFront) || (vehicle.mBike && vehicle.mSeatState2);
    return push;
}

// Turns the signed speed into two factors, one along the heading and one to the side. The order of
// the cases matters: the two special bike cases must come before the plain bike.
void cActorProxyListener::ComputePushFactors(const tProxyVehicleState& vehicle, const tPushResponse& push,
                                             float& heading, float& side) {
    const float b = push.mStrength;
    // 1.2732395 is 4 / PI, so the weight falls from 1 straight on to 0.1 at 45 degrees and stays
    // there. At 22.5 degrees it is 0.5 * 0.9 + 0.1 = 0.55.
    const float w = std::fmax(0.0f, 1.0f - 1.2732395f * std::fabs(push.mAngle)) * 0.9f + 0.1f;
    if (vehicle.mBike && vehicle.mSeatState2 && vehicle.mActorOnNearSide) {
        heading = b * 0.25f;
        side = w * b * 0.25f;
    } else if (vehicle.mBike && vehicle.mSeatState2) {
        heading = 1.25f;
        side = 0.0f;
    } else if (vehicle.mBike) {
        heading = 0.0f;
        // A plain bike pushes sideways only, reaching the full 1 at 30 km/h either way.
        side = std::fmax(-1.0f, std::fmin(1.0f, b / 30.0f));
    } else if (vehicle.mCart) {
        heading = b * 0.125f;
        side = w * b * 0.125f;
    } else if (vehicle.mWheelchairTank) {
        // The heading gets half the scale of the side: at 16 km/h straight on, 1 along and 2
        // across.
        heading = b * 0.0625f;
        side = w * b * 0.125f;
    } else {
        // At 20 km/h straight on both factors are 5.
        heading = b * 0.25f;
        side = w * b * 0.25f;
    }
}

// The early returns leave the kit's impulse as it came; getting to the end clears its first three
// words.
bool cActorProxyListener::ZombieInteraction(cGameActor* actor, tProxyZombieState& zombie,
                                            tObjectInteractionInput& input, tObjectInteractionOutput& output) {
    tProxyActorStatus* status = gServices->GetStatus(actor);
    // Every zombie touched in this state takes a small hit, except the one the actor is grappling.
    // No attacker is named.
    if (status && status->mActorTypeCode == 9 && In(actor, eProxyStateSet::ANIM_STATE_SET_298) &&
        zombie.mZombie != status->mGrappledZombie) {
        tHitRequest hit;
        hit.mVictimZombie = zombie.mZombie;
        hit.mType = 29;
        hit.mDamage = 0.1f;
        hit.mReactions[0] = 6;
        hit.mReactions[1] = 50;
        hit.mPosition = input.mPosition;
        // The heading of the contact normal on the ground plane: a normal of (1, 0, 0) gives a
        // quarter turn.
        hit.mHeading = std::atan2(input.mNormal.x, input.mNormal.z);
        SendHit(hit);
    }
    if (In(actor, eProxyStateSet::ANIM_STATE_SET_686)) return true;
    const bool strike = actor && actor->HasActiveAnimEvent(EVENT_STRIKE);
    // ANIM_STATE_SET_123 is enough alone; the other three count only while the strike event is
    // active.
    if (zombie.mUsesBodyTypeSelect &&
        (In(actor, eProxyStateSet::ANIM_STATE_SET_123) ||
         ((In(actor, eProxyStateSet::EXTRA_CONTROLLER_857) || In(actor, eProxyStateSet::ANIM_STATE_SET_650) ||
           In(actor, eProxyStateSet::ANIM_STATE_SET_746)) &&
          strike)))
        return true;
    bool joined = false;
    if ((In(actor, eProxyStateSet::ANIM_STATE_770) && !In(actor, eProxyStateSet::CARRYING)) ||
        (In(actor, eProxyStateSet::CARRYING) && !In(actor, eProxyStateSet::ANIM_STATE_SET_162))) {
        JoinPair(zombie.mProxy, mProxy, 0.25f);
        joined = true;
        const COORD3 actorPosition = actor ? actor->GetPosition() : mProxy->GetPosition();
        // Negative when the zombie comes closer: at 2 units along +X with velocity -1 the product
        // is -2. One moving away keeps its velocity.
        if (Dot(zombie.mBodyPosition - actorPosition, zombie.mBodyVelocity) < 0.0f) {
            zombie.mBodyVelocity = COORD3(0.0f, 0.0f, 0.0f);
            // The body is the zombie's character proxy: it stops there, not only in the record.
            if (zombie.mProxy) zombie.mProxy->SetLinearVelocity(zombie.mBodyVelocity);
        }
    }
    // Zombies are never shoved by the proxy itself: joined, the push factor (0) applies; else none.
    constexpr float ZOMBIE_PUSH_FACTOR = 0.0f;
    if (joined)
        ScaleImpulse(output, ZOMBIE_PUSH_FACTOR);
    else
        for (int32_t i = 0; i < 3; ++i) output.mWords[i] = 0.0f;
    return true;
}

// Handles the blow or push between actor and vehicle first, and then, except for the kind-8 actor,
// what is left of the kit's impulse on the vehicle.
void cActorProxyListener::VehicleInteraction(cGameActor* actor, tProxyVehicleState& vehicle,
                                             tObjectInteractionInput& input, tObjectInteractionOutput& output) {
    tProxyActorStatus* status = gServices->GetStatus(actor);
    bool occupied = false;
    for (cGameActor* occupant : vehicle.mOccupants) occupied = occupied || occupant != nullptr;
    // This actor trades blows with the vehicle instead of being pushed: its strike hurts the
    // driver, and a manned vehicle above 5 km/h hurts it. Both can happen in one contact, and the
    // kit's impulse is not changed.
    if (actor && actor->IsPlayerControlState2() && status && status->mActorTypeKind == 8) {
        if (occupied && actor->HasActiveAnimEvent(EVENT_STRIKE)) {
            for (int32_t seat = 0; seat < MAX_VEHICLE_SEATS; ++seat) {
                if (!vehicle.mOccupants[seat] || vehicle.mSeatRoles[seat] != SEAT_ROLE_DRIVER) continue;
                tHitRequest hit;
                hit.mAttacker = actor;
                hit.mVictim = vehicle.mOccupants[seat];
                hit.mType = 14;
                hit.mDamage = 10.0f;
                hit.mFlag = true;
                SendHit(hit);
            }
        }
        if (occupied && vehicle.mSpeedKmh > 5.0f) {
            tHitRequest hit;
            // The first seat may be empty while another is taken, so the attacker can be null.
            hit.mAttacker = vehicle.mOccupants[0];
            hit.mVictim = actor;
            hit.mType = 9;
            hit.mDamage = 25.0f;
            hit.mFlag = true;
            SendHit(hit);
        }
        return;
    }
    // Worked out before the branches because a ridden bike needs its heading and side again at the
    // end.
    const tPushResponse push = ComputePushResponse(vehicle, input.mPosition);
    if (In(actor, eProxyStateSet::ANIM_STATE_SET_137) || In(actor, eProxyStateSet::ANIM_STATE_SET_138) ||
        In(actor, eProxyStateSet::STATE_664)) {
        gServices->OnVehiclePushSpecial(vehicle.mVehicle, actor, input);
    } else {
        gServices->OnVehiclePush(vehicle.mVehicle, actor, input);
        // The actor is moved and hurt only if the vehicle's motion goes towards the contact; the
        // notice above is sent either way.
        if (push.mAllowed) {
            float heading = 0.0f, side = 0.0f;
            ComputePushFactors(vehicle, push, heading, side);
            gServices->RecordPush(actor, push.mHeading * heading + push.mSide * side, 0.1f);
            if (actor && !actor->IsPlayerControlState2() && vehicle.mSpeedKmh > 5.0f)
                SendImpactHit(vehicle.mOccupants[0], actor, vehicle.mProp, 10.0f);
        }
    }
    if (status && In(actor, eProxyStateSet::ANIM_STATE_594)) status->mVehicleContact = true;
    float* impulse = output.mWords;
    if (!vehicle.mBike) {
        // Carrying actors, and any actor against a vehicle with health left, do not shove it.
        // Otherwise the kit's impulse stands.
        if (In(actor, eProxyStateSet::ANIM_STATE_SET_162) || In(actor, eProxyStateSet::CARRYING_ALT) ||
            vehicle.mOwnPropHealth > 0.0f) {
            impulse[0] = impulse[1] = impulse[2] = 0.0f;
            impulse[3] = 1.0f;
        }
        return;
    }
    bool passengerOrPlayer = false;
    for (int32_t seat = 0; seat < MAX_VEHICLE_SEATS; ++seat) {
        cGameActor* occupant = vehicle.mOccupants[seat];
        if (!occupant) continue;
        // One passenger, or one occupant in control state 2 in any seat, settles it for the whole
        // bike.
        passengerOrPlayer =
            passengerOrPlayer || vehicle.mSeatRoles[seat] == SEAT_ROLE_PASSENGER || occupant->IsPlayerControlState2();
    }
    // With nobody in the first seat, or with such an occupant, the bike takes nothing from the
    // contact. All four words are cleared, unlike the case above, which sets the last to 1.
    if (!vehicle.mOccupants[0] || passengerOrPlayer) {
        for (int32_t i = 0; i < 4; ++i) impulse[i] = 0.0f;
        return;
    }
    // A ridden bike keeps a little of the push along its heading and more across it.
    const COORD3 kit(impulse[0], impulse[1], impulse[2]);
    // The flip of the side vector cancels out, as it appears twice. Both vectors are horizontal,
    // so the upward part is lost: heading +Z and an impulse of (10, 5, 10) leave (4, 0, 2).
    const COORD3 kept = push.mHeading * (Dot(push.mHeading, kit) * 0.2f) + push.mSide * (Dot(push.mSide, kit) * 0.4f);
    impulse[0] = kept.x;
    impulse[1] = kept.y;
    impulse[2] = kept.z;
}

// Slows or crashes an actor that rides into a wall. It applies when the surface is steeper than 45
// degrees, the actor faces it, and riding is active.
void cActorProxyListener::WallInteraction(cGameActor* actor, const tObjectInteractionInput& input) {
    tProxyActorStatus* status = gServices->GetStatus(actor);
    if (!status || !actor) return;
    const COORD3& normal = input.mNormal;
    if (!(normal.y > -FLOOR_HEIGHT && normal.y < FLOOR_HEIGHT) || !(Dot(status->mForward, normal) < 0.0f) ||
        !status->mRidingActive || status->mMainControllerState == 689)
        return;
    if (status->mMainControllerNextState == 689) return;
    const COORD3 velocity = status->mForward * status->mRideSpeed;
    // The part of the speed that goes into the wall. At 10 straight on it is 10; against a wall
    // turned 45 degrees it is about 7.07, and below the crash threshold the same 7.07 is kept
    // along the wall.
    const float into = -Dot(velocity, normal);
    if (status->mRideCrashThreshold < into) {
        // A crash sets the flag and leaves the ride speed unchanged.
        status->mFlags |= 1u;
        return;
    }
    // Along the wall only.
    const COORD3 along = velocity - normal * Dot(velocity, normal);
    status->mRideSpeed = along.Length();
}

// Runs for vehicles too, after VehicleInteraction, so its scaling applies to the impulse that call
// left. An object without a prop record is treated as a wall.
void cActorProxyListener::PropInteraction(cGameActor* actor, cPhysicsObject* other, tProxyPropState* prop, bool vehicle,
                                          tObjectInteractionInput& input, tObjectInteractionOutput& output) {
    const float now = gServices->GetSceneTime(actor);
    if (!prop) {
        WallInteraction(actor, input);
        return;
    }
    if (prop->mMarked && prop->mWeaponLike) {
        if (prop->mItemName && std::strcmp(prop->mItemName, "MascotPaintBall") == 0) {
            // Both are needed to stop it: the cleared words take away this contact's push, and the
            // zero velocity the motion it had.
            for (int32_t i = 0; i < 3; ++i) output.mWords[i] = 0.0f;
            other->SetLinearVelocity(COORD3(0.0f, 0.0f, 0.0f));
        }
        if (actor) gServices->DrawMarker(other->GetPosition());
        return;
    }
    if (!actor) return;
    tProxyActorStatus* status = gServices->GetStatus(actor);
    // An actor in this state shoves the prop with an impulse of its own, and then goes on to the
    // common rules unless its status forbids pushing.
    if (actor->IsPlayerControlState2()) {
        if (status) status->mLastPropContactTime = now;
        float strength = 0.6f;
        // Vehicles get a third of the usual strength, except a bike pushed by an actor of kind 1.
        if (prop->mIsVehicle && !(status && status->mActorTypeKind == 1 && prop->mVehicleIsBike)) strength = 0.2f;
        // A push slightly upwards (5 degrees) along the actor's heading.
        const float h = actor->GetHeading();
        const float lift = 0.0872665f;
        const COORD3 direction(std::cos(lift) * std::sin(h), std::sin(lift), std::cos(lift) * std::cos(h));
        // Applied at the actor's position instead of the prop's centre, so an off-centre push can
        // also turn the prop.
        other->ApplyPointImpulse(direction * (prop->mPushValue * strength), actor->GetPosition());
        tProxyContactTimes fresh;
        tProxyContactTimes& times = prop->mTimes != nullptr ? *prop->mTimes : fresh;
        // The command goes out on each such contact, and damage follows only when it is refused.
        // The times record then limits the damage to 10 once in any 1.0 of scene time.
        if (status && status->mDamageOnPush && !gServices->SendPortableCommand(prop->mProp, 1, 0, -1) &&
            now - times.mLastPushDamage >= 1.0f) {
            gServices->ApplyDamage(prop->mProp, 10.0f);
            times.mLastPushDamage = now;
        }
        if (status && status->mNoPush) return;
    }
    if (status) status->mLastPropContactTime = now;
    // The grab counts until the release event becomes active.
    const bool grabTest = In(actor, eProxyStateSet::ANIM_STATE_SET_162) && !actor->HasActiveAnimEvent(EVENT_RELEASE);
    const bool carry = In(actor, eProxyStateSet::CARRYING_ALT) || grabTest;
    const bool fixed = other->GetMotionType() == MOTION_FIXED;
    // Everything not being carried, and every vehicle even while carrying, ends in this branch.
    // What follows it is for carried props alone.
    if (!carry || vehicle || prop->mIsVehicle) {
        if (In(actor, eProxyStateSet::CARRYING)) return;
        float factor;
        // For a vehicle without health of its own, this drops the push from 0.75 to nothing.
        const bool carryingSet =
            In(actor, eProxyStateSet::ANIM_STATE_SET_162) || In(actor, eProxyStateSet::CARRYING_ALT);
        if (prop->mIsVehicle && prop->mVehicleOwnHealth <= 0.0f)
            factor = carryingSet ? 0.0f : 0.75f;
        else if (prop->mIsVehicle)
            factor = 1.0f;
        else if (In(actor, eProxyStateSet::ANIM_STATE_188))
            factor = 0.0f;
        else if (prop->mPushableItem)
            factor = 0.5f;
        else if (prop->mRollableItem)
            factor = 0.0f;
        else if (actor->IsPlayerControlState0())
            factor = 5.0f;
        else
            factor = 1.0f;
        // The first matching case decides, scaled by 0.1: a pushable item keeps 0.05 of the
        // impulse, a rollable one nothing, and another prop 0.5 from a control-state-0 actor or
        // 0.1 from others.
        ScaleImpulse(output, 0.1f * factor);
        if (fixed) return;
        // The speed test alone would also match a jump upwards; the negative vertical motion
        // limits it to coming down.
        if (std::fabs(mProxy->GetLinearVelocity().y) >= 0.5f && status && status->mVerticalMotion < -0.05f) {
            // Landing on it: the two keep apart for a while.
            if (!ShareGroup(other, mProxy)) JoinPair(other, mProxy, 2.0f);
            gServices->SendPortableCommand(prop->mProp, 1, 0, -1);
        }
        return;
    }
    // The steps below wake, damage or slow the body, which is pointless for one that cannot move.
    if (fixed) return;
    if ((prop->mFlags2 & (1u << 27)) && !prop->mItemWithPhysics && !prop->mAttached)
        gServices->WakeFromRest(prop->mProp);
    // For the first 2.25 after the grab the prop gets the command, after that the timed damage.
    if (grabTest && !prop->mPickupCandidate) {
        if (status && now - status->mGrabTimeStamp <= 2.25f)
            gServices->SendPortableCommand(prop->mProp, 1, 0, -1);
        else
            gServices->DamagePropTimed(prop->mProp);
    }
    // Rollable items, and the body held as the prop's first sub-object, keep their own speed
    // limits.
    if (prop->mRollableItem) return;
    if (prop->mHasPushable && prop->mSubObject1 == other) return;
    // Caps how fast a carried prop can move and spin, so contact with the actor cannot fling it
    // away.
    other->SetMaxLinearVelocity(2.0f);
    other->SetMaxAngularVelocity(6.0f);
}

// Sorts each contact by what was touched. A zombie is dealt with and done; a vehicle or a moving
// prop first acts on the actor, and then the prop rules decide what the object itself receives.
void cActorProxyListener::OnObjectInteraction(tObjectInteractionInput* input, tObjectInteractionOutput* output) {
    if (!input || !output || !input->mObject) return;
    cPhysicsObject* other = input->mObject;
    cGameActor* actor = Actor();
    if (other->AsKind3()) {
        if (tProxyZombieState* zombie = gServices->GetZombie(other); zombie && zombie->mZombie)
            ZombieInteraction(actor, *zombie, *input, *output);
        return;
    }
    // This may point into a record that the next GetProp call overwrites, so nothing called before
    // PropInteraction is finished may ask for another prop.
    tProxyPropState* prop = gServices->GetProp(other);
    bool vehicle = false;
    if (other->AsKind11()) {
        // An object of this kind without a vehicle record falls through and is handled as a plain
        // prop.
        if (tProxyVehicleState* state = gServices->GetVehicle(other)) {
            VehicleInteraction(actor, *state, *input, *output);
            vehicle = true;
        }
    } else if (other->mOwner && prop && actor) {
        cGameActor* pusher = nullptr;
        // 20 is a squared speed, about 4.47. A pushed prop hurts only above it, while a rollable
        // one hurts at any speed, even with nobody named as its pusher.
        if (prop->mHasPushable && prop->mPushableUser && prop->mSpeedSquared > 20.0f)
            pusher = prop->mPushableUser;
        else if (prop->mHasRollable)
            pusher = prop->mRollableActor;
        if ((prop->mHasPushable && prop->mPushableUser && prop->mSpeedSquared > 20.0f) || prop->mHasRollable)
            SendImpactHit(pusher, actor, prop->mProp, 10.0f);
    }
    if (!other->mOwner) return;
    PropInteraction(actor, other, prop, vehicle, *input, *output);
}

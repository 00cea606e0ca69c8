// The zombies clinging to a pushable's seats: taking and leaving a seat, being drawn onto it, the
// DoridOvoravu's chipping, being thrown off, and the limbs a tearing pushable takes.
#include <cmath>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/environmentmanager/pushable.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"

namespace {

constexpr int32_t LOCATOR_DRIVER_SEAT = 23;
constexpr int32_t ZOMBIE_HOLD_BONE = 2;
// A blend from 0 to 1 takes a third of a second.
constexpr float BLEND_RATE = 3.0f;
// In metres a second: a zombie that took hold 1.6 m from its seat is drawn onto it in 0.2 seconds.
constexpr float DRAW_RATE = 8.0f;
constexpr float SINK_RATE = 0.6f;
// At SINK_RATE a zombie that has reached the seat needs about 1.7 seconds to sink this far.
constexpr float CHIPPED_DEPTH = -1.0f;
// At this angle about 0.84 of the throw points up and 0.54 along the ground.
constexpr float THROW_ELEVATION = 1.0f;  // radians above the horizontal
constexpr float HARD_THROW_SPEED = 3.5f;
constexpr float SOFT_THROW_SPEED = 1.0f;
constexpr float ARENA_THROW_SPEED = 25.0f;
constexpr float ELECTROCUTION_DAMAGE = 500.0f;
constexpr int32_t ELECTROCUTION_LIMB_KIND = 25;
constexpr int32_t WHEELCHAIR_POINTS = 20;
constexpr int32_t DUMP_HIT_CLASS = 9;
constexpr float LIMB_TOLERANCE = 0.01f;
constexpr float SEATED_UP = 0.75f;
constexpr float SEAT_LIFT = 0.1f;
// An idle ride that has run out throws everyone off on a roll above this: four times in ten.
constexpr float IDLE_DUMP_CHANCE = 0.6f;
constexpr uint32_t ZOMBIE_LETS_GO = 0x2000;
constexpr uint32_t ZOMBIE_OWNED_BY_PLAYER = 0x200;

// The re-attach delay a zombie waits before the next one may cling (a tuning value).
float gZombieReattachDelay = 0.0f;

void SendDetachAll(cDynamicProp& prop) {
    // The null zombie stands for everyone, as the null argument does in AttachZombie.
    cAttachZombieToMoveableBroadcastEvent event;
    event.mZombie = nullptr;
    event.mProp = &prop;
    GetGameObjectServices().Broadcast(prop, event);
}

}  // namespace

// The headings fan out from half the spread on the negative side. Four zombies get -1.5, -0.75, 0
// and +0.75 times DUMP_SPREAD around the heading, while a single one has no spread and flies
// straight along it.
float DumpHeading(float heading, int32_t k, int32_t count) {
    if (count <= 0) return heading;
    const float spread = static_cast<float>(count - 1) * cPushable::DUMP_SPREAD;
    return heading - spread * 0.5f + spread * static_cast<float>(k) / static_cast<float>(count);
}

// The order of the tests is the priority: the arena outranks a hard dump, and harmless matters
// only for a soft one.
int32_t DumpHitType(bool hard, bool harmless, bool arena) {
    if (arena) return 54;
    if (hard) return 11;
    return harmless ? 84 : 55;
}

int32_t cPushable::GetNumZombiesAttachable() const {
    // The item's count bounds every seat loop, so it may never reach past the eight seats.
    const int32_t count = mPushableItem != nullptr ? mPushableItem->mNumberOfZombiesAttachable : 0;
    return count < 0 ? 0 : count > NUM_SEATS ? NUM_SEATS : count;
}

// Counting stops at the first empty seat, which is right only while the occupied seats are packed
// at the front. DetachZombie keeps them so.
int32_t cPushable::GetNumZombiesAttached() const {
    int32_t count = 0;
    while (count < NUM_SEATS && mZombieSlots[count].mZombie != nullptr) ++count;
    return count;
}

cZombieInfo* cPushable::GetAttachedZombie(int32_t seat) const {
    return seat >= 0 && seat < NUM_SEATS ? mZombieSlots[seat].mZombie : nullptr;
}

// The seat number picks among the nodes that share one locator. A model without that many seats
// puts the zombie at the prop's origin.
COORD3 cPushable::GetSeatPosition(int32_t seat) const {
    const MATRIX44 world = GetWorldMatrix();
    const tModelLocator* node = mOwnerProp->FindModelNode(LOCATOR_DRIVER_SEAT, static_cast<uint32_t>(seat));
    return node != nullptr ? world.TransformPoint(node->mTranslation) : world.GetTranslation();
}

// A null zombie empties all seats, a zombie already seated lets go, and any other takes the first
// free seat. False means that no seat was left.
bool cPushable::AttachZombie(cZombieInfo* zombie) {
    cPushableServices& services = GetPushableServices();
    cPhysicsObject* body0 = GetBody(0);
    cPhysicsObject* body1 = GetBody(1);
    if (zombie == nullptr) {
        cPhysicsObject* bodies[NUM_SEATS] = {};
        int32_t numBodies = 0;
        // Seat 0 is taken each time because DetachZombie moves the others forward, so the loop
        // ends when the last one has gone. The body is noted before the detach, while the slot
        // still names its zombie.
        while (cZombieInfo* attached = mZombieSlots[0].mZombie) {
            if (attached->mPhysicsObject != nullptr) bodies[numBodies++] = attached->mPhysicsObject;
            DetachZombie(attached);
        }
        // Zombies let go together fly apart before they collide again.
        if (numBodies >= 2) services.CreateGroup(bodies, numBodies, DETACH_ALL_GROUP_SECONDS);
        return true;
    }
    if (zombie->mPhysicsObject != nullptr && body0 != nullptr && body1 != nullptr) {
        // DetachZombie gives the same three bodies in the same order when it limits the group's
        // lifetime.
        cPhysicsObject* group[3] = {zombie->mPhysicsObject, body1, body0};
        services.CreateGroup(group, 3, -1.0f);
    }
    RestartKeyedTimer(ATTACH_TIMER);
    const int32_t count = GetNumZombiesAttached();
    for (int32_t seat = 0; seat < count; ++seat) {
        // The same event serves for both ways, so a second one for a seated zombie takes it off.
        // DetachZombie also clears the timer restarted above.
        if (mZombieSlots[seat].mZombie != zombie) continue;
        DetachZombie(zombie);
        return true;
    }
    // A peer's event out of step must not take a seat past the ones the item has.
    if (count >= GetNumZombiesAttachable()) {
        dbLog("cPushable: no free seat for a zombie (%d taken)\n", count);
        return false;
    }
    mAttachCooldown = gZombieReattachDelay;
    tPushableZombieSlot& slot = mZombieSlots[count];
    // The slot is reset so that the blend and distance of an earlier zombie do not carry over.
    slot = tPushableZombieSlot();
    slot.mZombie = zombie;
    slot.mRotation = QUAT::FromAxisAngle({0.0f, 1.0f, 0.0f}, zombie->mHeading + PI * 0.5f, false);
    COORD3 bone;
    if (services.GetZombieBonePosition(*zombie, ZOMBIE_HOLD_BONE, bone)) {
        // The slot keeps the way from the seat to the bone as a direction and a length.
        // PlaceOnSeat therefore starts where the zombie took hold, and UpdateZombies shortens the
        // length step by step.
        const COORD3 offset = bone - GetSeatPosition(count);
        slot.mDistance = offset.Length();
        slot.mDirection = COORD3::SafeNormalize(offset);
    }
    if (services.IsMinigameArena()) {
        // The count was taken before this zombie sat down, hence the one added.
        if (const cGameActor* pusher = GetPusher()) services.SubmitZombieCount(count + 1, pusher->mIndex);
    }
    return true;
}

// The flag and the timer are cleared even if the zombie holds no seat here. Only the slots need a
// match.
void cPushable::DetachZombie(cZombieInfo* zombie) {
    if (zombie == nullptr) return;
    zombie->mFlags &= ~ZOMBIE_ATTACHED;
    cPhysicsObject* body0 = GetBody(0);
    cPhysicsObject* body1 = GetBody(1);
    if (zombie->mPhysicsObject != nullptr && body0 != nullptr && body1 != nullptr) {
        cPhysicsObject* group[3] = {zombie->mPhysicsObject, body1, body0};
        GetPushableServices().SetGroupLifetime(group, 3, DETACH_GROUP_SECONDS);
    }
    ClearKeyedTimer(ATTACH_TIMER);
    for (int32_t seat = 0; seat < NUM_SEATS; ++seat) {
        if (mZombieSlots[seat].mZombie != zombie) continue;
        // The occupied seats stay at the front.
        for (int32_t next = seat; next + 1 < NUM_SEATS; ++next) mZombieSlots[next] = mZombieSlots[next + 1];
        // Moving the seats forward leaves the last one doubled, so it is cleared. Otherwise a full
        // row would keep its last zombie twice.
        mZombieSlots[NUM_SEATS - 1] = tPushableZombieSlot();
        return;
    }
}

// Decides which machine may throw zombies off, so that the dump is not carried out by every peer.
// A pusher settles it, and without one the owner in the low three bits of the control word does.
bool cPushable::ControlsPushable() const {
    if (const cGameActor* pusher = GetPusher()) return !GetPushableServices().IsRemote(*pusher);
    const int32_t owner =
        mOwnerProp->mControl != nullptr ? static_cast<int32_t>(*mOwnerProp->mControl & 0x7u) : OWNER_NONE;
    return owner == GetPushableServices().GetLocalPlayerIndex();
}

void cPushable::UpdateZombies(float seconds) {
    cPushableServices& services = GetPushableServices();
    const bool chipping = IsItemNamed("DoridOvoravu");
    // The seat number advances only at the end of the body, because a detach puts the next zombie
    // into the seat just looked at.
    for (int32_t seat = 0; seat < NUM_SEATS && mZombieSlots[seat].mZombie != nullptr;) {
        tPushableZombieSlot& slot = mZombieSlots[seat];
        cZombieInfo& zombie = *slot.mZombie;
        if ((zombie.mFlags & ZOMBIE_RIDING) == 0) {
            DetachZombie(&zombie);  // the next zombie moved into this seat
            continue;
        }
        slot.mBlend = MinF(slot.mBlend + BLEND_RATE * seconds, 1.0f);
        if (slot.mDistance > 0.0f) {
            slot.mDistance = MaxOf(slot.mDistance - DRAW_RATE * seconds, 0.0f);
        } else if (chipping) {
            // With the direction set to up, a negative distance is a depth: at -0.5 the zombie is
            // placed half a metre below its seat.
            slot.mDirection = {0.0f, 1.0f, 0.0f};
            slot.mDistance -= SINK_RATE * seconds;
            cGameActor* pusher = GetPusher();
            const bool controls =
                pusher != nullptr ? !services.IsRemote(*pusher) : services.IsZombieLocallyOwned(zombie);
            // Each machine sinks the zombie, but only the one in control chips it and sends the
            // broadcast.
            if (slot.mDistance < CHIPPED_DEPTH && controls) {
                services.ChipZombie(zombie, pusher != nullptr ? pusher->mIndex : services.GetLocalPlayerIndex());
                // The broadcast empties the seats under this loop.
                SendDetachAll(*mOwnerProp);
                return;
            }
        }
        ++seat;
    }
}

void cPushable::UpdateZombieSeats(float seconds) {
    if (mOwnerProp->mTransform == nullptr) return;
    // The upward part of the prop's own up axis is 1 when it stands level and 0 when it lies on
    // its side.
    const float up = mOwnerProp->mTransform->mRotation.RotateVector({0.0f, 1.0f, 0.0f}).y;
    const cGameActor* pusher = GetPusher();
    for (int32_t seat = 0; seat < NUM_SEATS && mZombieSlots[seat].mZombie != nullptr; ++seat) {
        cZombieInfo& zombie = *mZombieSlots[seat].mZombie;
        // An inactive zombie keeps its seat and is merely not animated or moved.
        if (!zombie.IsActive()) continue;
        // A dump empties the seats under this loop.
        if (!UpdateSeatAnimation(zombie, pusher, up)) return;
        PlaceOnSeat(seat, seconds);
    }
}

// Returns false when a dump was called for, which tells the caller to stop walking the seats. The
// two named items come first, so their animation does not depend on anyone pushing.
bool cPushable::UpdateSeatAnimation(cZombieInfo& zombie, const cGameActor* pusher, float up) {
    cPushableServices& services = GetPushableServices();
    const uint32_t animation = IsItemNamed("ElectrocutionChair")                         ? SEAT_ANIM_ELECTROCUTION
                               : IsItemNamed("DoridOvoravu")                             ? SEAT_ANIM_DORID
                               : pusher == nullptr || services.IsInAnimState602(*pusher) ? SEAT_ANIM_IDLE
                                                                                         : SEAT_ANIM_PUSHED;
    if (zombie.GetGenericAnim() != animation) {
        // A zombie taking damage finishes that reaction first, and the seat animation is tried
        // again on the next call.
        if (zombie.GetState() != ZOMBIESTATE_TAKINGDAMAGE) zombie.PlayGenericAnim(animation);
    } else if (zombie.IsAnimSlotFinished()) {
        zombie.PlayGenericAnim(animation);
        // The chance is rolled once for each idle animation that runs out, not on each frame, and
        // only while the idle one is wanted.
        if (animation == SEAT_ANIM_IDLE && services.RandomFloat(1.0f) > IDLE_DUMP_CHANCE) {
            DumpZombies(false, nullptr, -1, true);
            return false;
        }
    }
    // Below 0.75 the prop leans more than about 41 degrees.
    if ((zombie.mFlags & ZOMBIE_LETS_GO) == 0 && up >= SEATED_UP) {
        zombie.SetDesiredState(ZOMBIESTATE_RIDINGPUSHABLE, false);
        return true;
    }
    // Tipped over, or the zombie lets go: everyone falls off.
    DumpZombies(false, nullptr, -1, true);
    return false;
}

void cPushable::PlaceOnSeat(int32_t seat, float seconds) {
    cPushableServices& services = GetPushableServices();
    tPushableZombieSlot& slot = mZombieSlots[seat];
    cZombieInfo& zombie = *slot.mZombie;
    COORD3 bone;
    if (!services.GetZombieBonePosition(zombie, ZOMBIE_HOLD_BONE, bone)) return;
    // Without a ragdoll there is no body to set on the seat, so the zombie's position just follows
    // the prop.
    if (!services.HasRagdoll(zombie)) {
        zombie.StorePosition(mOwnerProp->mTransform->mPosition);
        return;
    }
    const MATRIX44 world = GetWorldMatrix();
    const tModelLocator* node = mOwnerProp->FindModelNode(LOCATOR_DRIVER_SEAT, static_cast<uint32_t>(seat));
    const QUAT& propRotation = mOwnerProp->mTransform->mRotation;
    // The seat node's rotation is relative to the prop, so it is applied on top of the prop's.
    const QUAT seatRotation = node != nullptr ? QUAT::Multiply(propRotation, node->mRotation) : propRotation;
    const QUAT rotation = QUAT::Slerp(seatRotation, slot.mRotation, slot.mBlend);
    // The distance is zero once the zombie has arrived, which leaves the seat itself. A negative
    // one, from the chipping, puts it below.
    COORD3 target = GetSeatPosition(seat) + slot.mDirection * slot.mDistance;
    if (!services.IsMinigameArena())
        target += world.TransformVector({0.0f, SEAT_LIFT, 0.0f});
    services.PlaceRagdoll(zombie, rotation, target);
    // The zombie stands where its bone 2 now is.
    if (services.GetZombieBonePosition(zombie, ZOMBIE_HOLD_BONE, bone))
        zombie.StorePosition(bone - COORD3{0.0f, services.GetZombieRootHeight(zombie), 0.0f});
    const COORD3 forward = world.TransformVector({0.0f, 0.0f, 1.0f});
    zombie.mHeading = std::atan2(forward.x, forward.z);
    // Held props are moved last, because they follow attach points that the ragdoll has only now
    // brought into place.
    for (int32_t i = 0; i < zombie.GetAttachedPropCount(); ++i) {
        cDynamicProp* held = zombie.GetAttachedProp(i);
        cPortableProp* portable = held != nullptr && held->CheckFlag2(tPropFlags::FLAG2_READY) ? GetPortableProp(held) : nullptr;
        if (portable != nullptr) portable->FollowAttachPoint(seconds);
    }
}

// A negative count, or one above the number seated, throws everyone. With a rider but no seated
// zombies no hit is dealt and only the broadcast goes out.
void cPushable::DumpZombies(bool hard, const COORD3* direction, int32_t count, bool harmless) {
    cPushableServices& services = GetPushableServices();
    const int32_t attached = GetNumZombiesAttached();
    if (!ControlsPushable() || (attached == 0 && mRider == nullptr)) return;
    const bool arena = services.IsMinigameArena();
    const int32_t hitType = DumpHitType(hard, harmless, arena);
    const MATRIX44 world = GetWorldMatrix();
    const COORD3 forward = world.TransformVector({0.0f, 0.0f, 1.0f});
    COORD3 dump = forward;
    if (direction != nullptr) {
        const COORD3 right = world.TransformVector({1.0f, 0.0f, 0.0f});
        const float forwardLength = MaxOf(forward.Length(), 1e-6f);
        const float rightLength = MaxOf(right.Length(), 1e-6f);
        // The direction is added to the forward axis, not put in its place, so a push straight to
        // the right throws the zombies diagonally, forward and right. The lower bound on the
        // lengths guards the divisions.
        dump += forward * (Dot(*direction, forward) / forwardLength) + right * (Dot(*direction, right) / rightLength);
    }
    const float heading = std::atan2(dump.x, dump.z);
    const int32_t thrown = count < 0 || count > attached ? attached : count;
    cGameActor* pusher = GetPusher();
    // The hit is credited to the pusher only if it is not remote. Otherwise it has no attacker.
    cGameActor* attacker = pusher != nullptr && !services.IsRemote(*pusher) ? pusher : nullptr;
    const bool electrocution = IsItemNamed("ElectrocutionChair");
    const bool wheelChair = IsItemNamed("WheelChair");
    // A harmless dump, or a prop without an item, leaves the damage at zero.
    float damage = 0.0f;
    if (!harmless && mPushableItem != nullptr)
        damage = hard ? mPushableItem->mHardDumpDamage : mPushableItem->mSoftDumpDamage;
    const float speed = arena ? ARENA_THROW_SPEED : hard ? HARD_THROW_SPEED : SOFT_THROW_SPEED;
    for (int32_t k = 0; k < thrown; ++k) {
        cZombieInfo* zombie = mZombieSlots[k].mZombie;
        if (zombie == nullptr || !zombie->IsActive()) continue;
        const float angle = DumpHeading(heading, k, thrown);
        // This has a length of one. The speed travels separately in mHitMagnitude.
        const COORD3 throwDirection{std::cos(THROW_ELEVATION) * std::sin(angle), std::sin(THROW_ELEVATION),
                                    std::cos(THROW_ELEVATION) * std::cos(angle)};
        zombie->mHeading = angle;
        tHitInfo hit;
        hit.mVictimZombie = zombie;
        hit.mAttacker = attacker;
        hit.mDamage = damage;
        hit.mSource = mOwnerProp;
        hit.mReaction = DUMP_HIT_CLASS;
        hit.mAttackType = hitType;
        hit.mImpactDirection = throwDirection;
        hit.mHitMagnitude = speed;
        hit.mContactPoint = zombie->GetPosition();
        if (electrocution) {
            services.ElectrifyZombie(*zombie, COORD3{throwDirection.x, 0.0f, throwDirection.z});
            // The chair's damage replaces the item's value, even when the dump was called
            // harmless.
            hit.mDamage = ELECTROCUTION_DAMAGE;
            hit.mDeathReaction = ELECTROCUTION_LIMB_KIND;
        }
        GetGameObjectServices().ProcessHit(*mOwnerProp, hit);
        if (wheelChair && !harmless) services.AwardPoints(*zombie, WHEELCHAIR_POINTS);
    }
    // Sent only after the loop, which still reads the slots. It frees everyone, including those
    // beyond the count that were not thrown.
    SendDetachAll(*mOwnerProp);
}

bool cPushable::TearLimb(cZombieInfo& zombie, const COORD3&) {
    cPushableServices& services = GetPushableServices();
    cGameActor* pusher = GetPusher();
    if (mPushableItem == nullptr || mPushableItem->mAlternateMode != 2 || pusher == nullptr ||
        zombie.mBodyPart == nullptr || mLimbCooldown > 0.0f)
        return false;
    // Kinds 1 and 2 lose a limb to any such pushable, kind 0 to none, and the others only while
    // the pusher is charging.
    const bool kindTears =
        zombie.mKind == 1 || zombie.mKind == 2 || (zombie.mKind != 0 && services.IsCharging(*pusher));
    if (!kindTears) return false;
    const int32_t limb = services.FindNearestLimb(zombie, mOwnerProp->mTransform->mPosition, LIMB_TOLERANCE);
    if (limb < 0 || limb > 7) return false;
    // The cooldown starts only when a limb was found, so a miss does not delay the next try.
    mLimbCooldown = LIMB_COOLDOWN_SECONDS;
    cZombieExplodeLimbsBroadcastEvent event;
    // The limb goes out as a bit mask: limb 3 becomes 8. The range check above keeps the shift
    // within eight bits.
    event.Set(mOwnerProp->mScene, DUMP_HIT_CLASS, 0.5f, {0.0f, 0.0f, 0.0f}, 1 << limb, &zombie, pusher, mOwnerProp);
    GetGameObjectServices().Broadcast(*mOwnerProp, event);
    RestartKeyedTimer(LIMB_TIMER);
    return true;
}

// Hands the seated zombies to a player along with the pushable. For OWNER_NONE the flag for player
// ownership is taken off as well, while the attached flag is set in either case.
void cPushable::TakeSeatsForPlayer(int32_t player) {
    for (int32_t seat = 0; seat < GetNumZombiesAttachable(); ++seat) {
        cZombieInfo* zombie = mZombieSlots[seat].mZombie;
        if (zombie == nullptr) continue;
        zombie->SetOwner(player);
        if (player == OWNER_NONE) zombie->mFlags &= ~ZOMBIE_OWNED_BY_PLAYER;
        zombie->mFlags |= ZOMBIE_ATTACHED;
    }
}

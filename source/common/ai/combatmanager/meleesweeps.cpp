// The combat manager's swing sweeps: between consecutive recorded frames of the attacker's swing record,
// the held weapon moves as a shape cast or as blade rays, and the hands, feet and head as re-cast rays;
// what they touch becomes a hit by the contact rules, with the haymaker finisher and the reduced sweeps
// of attackers another machine drives.
#include <cmath>

#include "library/physicslib/common/physicsproxyobject.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/combatmanager/combatmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/itemclassqueries.h"
#include "source/common/ai/environmentmanager/playerweapon.h"
#include "source/common/ai/gameservices/worldcollisionservices.h"
#include "source/common/ai/gameservices/zombiecontacts.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/physics/actorproxies.h"
#include "source/common/ai/physics/worldcollisionlistener.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/attackinfo.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {

constexpr float HALF_TURN = 3.14159265f;
constexpr float FULL_TURN = 6.28318531f;
// The hold kinds whose weapon rides on the head and on the left hand's prop bone.
constexpr int32_t HOLD_KIND_HEAD = 8;
constexpr int32_t HOLD_KIND_LEFT = 15;
// The item kinds of the item-name table whose held objects strike with a bare-handed blow.
constexpr int32_t KIND_DRILLER = 323;
constexpr int32_t KIND_MEAT_CLEAVER = 13;
constexpr int32_t REGISTER_SKIP_STATES[] = {13, 6};
constexpr uint32_t REGISTER_SKIP_FLAG = 4;

// Brings an angle in radians into the range from -pi up to, but not including, pi, so that
// differences of headings can be compared by size. For 4.0: adding a half turn gives 7.14, the
// remainder is 0.86, and the result is -2.28, the same direction measured the short way round.
float Wrap(float angle) {
    angle = std::fmod(angle + HALF_TURN, FULL_TURN);
    // fmod keeps the sign of its first operand, so a negative sum leaves a negative remainder. For
    // -4.0 the remainder is -0.86; without this step the result would be -4.0 again instead of
    // 2.28.
    if (angle < 0.0f) angle += FULL_TURN;
    return angle - HALF_TURN;
}

// A vector too short to have a direction yields the fallback, which avoids a division by zero for
// a tracked point that did not move between two frames. The fallback is returned as given, so
// callers pass a unit vector.
COORD3 Unit(const COORD3& v, const COORD3& fallback) {
    const float length = v.Length();
    return length > 1e-6f ? v * (1.0f / length) : fallback;
}

// A zombie's ragdoll body part: its owner is the zombie itself.
cZombieInfo* ZombieOfBody(cPhysicsObject* object) {
    if (object == nullptr || object->mType != cWorldCollisionListener::TYPE_RAGDOLL) return nullptr;
    auto* zombie = static_cast<cZombieInfo*>(object->mOwner);
    return zombie != nullptr && zombie->IsInUse() ? zombie : nullptr;
}

// Null for a null prop, for a prop without an item definition and for an item that is not a
// weapon, so callers can chain it straight after a lookup that may fail.
const cWeaponItem* WeaponDefinitionOf(const cDynamicProp* prop) {
    const cBaseItem* item = prop != nullptr ? prop->mItemDef : nullptr;
    return item != nullptr ? item->As<cWeaponItem>() : nullptr;
}

// What a weapon item's handlers are told of the attack block.
tHitContext ContextOf(const cGameActor* attacker, const tAttackInfo& attack) {
    tHitContext context;
    context.mAttackKind = attack.mAttackType;
    context.mHitReaction = cCombatManager::GetAttackReaction(attacker, &attack, false);
    context.mFatalHitReaction = cCombatManager::GetAttackReaction(attacker, &attack, true);
    return context;
}

bool IsInState(int32_t state, const int32_t* first, const int32_t* last) {
    for (; first != last; ++first)
        if (*first == state) return true;
    return false;
}

// The blocking answer kept for the last actor and the last zombie tested: a body that returns many
// contacts costs one blocking ray.
struct tBlockCache {
    const void* mLast = nullptr;
    bool mBlocked = false;
    template <typename tTest>
    bool Ask(const void* who, tTest test) {
        if (who != mLast) {
            // mLast starts as null, so the first real pointer always runs the test. A null pointer
            // would match at once and be answered as not blocked.
            mLast = who;
            mBlocked = test();
        }
        return mBlocked;
    }
};

}  // namespace

cGameActor* cCombatManager::ActorOfBody(cPhysicsObject* object) {
    // A player's character proxy and an NPC's are both an actor's: a blow that meets a survivor or a
    // boss strikes him.
    if (object == nullptr || (object->mType != PLAYER_PROXY_TYPE && object->mType != NPC_PROXY_TYPE)) return nullptr;
    // The type test above admits only the two proxy kinds, and the casts below rely on it: the
    // owner pointer is taken for a game actor without a further check. The result is null when the
    // object yields no proxy or the proxy has no owner.
    cPhysicsObject* proxy = object->AsKind1();
    return proxy != nullptr ? static_cast<cGameActor*>(static_cast<cPhysicsProxyObject*>(proxy)->mProxyOwner) : nullptr;
}

// One row for each limb, in the order of mActiveLimbs; the numbers index the second dimension of
// mSweepSamples. Rows shorter than MAX_LIMB_POINTS are filled with NO_TRACKED_POINT, which
// ForEachLimbContact skips. Points 0 and 1 are absent because GetWeaponTrackedPoint uses them for
// held weapons.
const int32_t cCombatManager::LIMB_TRACKED_POINTS[tAttackInfo::NUM_LIMBS][MAX_LIMB_POINTS] = {
    {5, 4, 3, 2, NO_TRACKED_POINT},
    {9, 8, 7, 6, NO_TRACKED_POINT},
    {14, 13, 12, 11, 10},
    {19, 18, 17, 16, 15},
    {22, 21, 20, NO_TRACKED_POINT, NO_TRACKED_POINT},
};

// The result is the number of recorded poses, not of movements: n frames give n - 1 segments. That
// is why the sweeps return early below two frames and start their loops at index 1.
int32_t cCombatManager::SweepFrames(const cHumanStatusInfo& status) {
    // The actor side writes the count: never read beyond the record's capacity.
    const int32_t count = status.mSweepSampleCount;
    return count < 0 ? 0 : count > cHumanStatusInfo::MAX_SWEEP_SAMPLES ? cHumanStatusInfo::MAX_SWEEP_SAMPLES : count;
}

// Picks which recorded point carries the weapon's motion. A null weapon gets kind 0 and so point
// 1, the same as any hold kind other than the two named ones.
int32_t cCombatManager::GetWeaponTrackedPoint(const cDynamicProp* weapon) {
    const int32_t kind = weapon != nullptr ? weapon->mAttachLocatorType : 0;
    return kind == HOLD_KIND_HEAD ? 22 : kind == HOLD_KIND_LEFT ? 0 : 1;
}

// Decides between the two weapon sweeps: with both nodes present the swing is cast as blade rays,
// otherwise as the weapon's physics shape. ProcessLimbSwing asks the same question to avoid
// sweeping a bladed weapon's blow twice.
bool cCombatManager::HasBladeNodes(const cDynamicProp* weapon) {
    return weapon != nullptr && weapon->FindModelNode(BLADE_START_NODE, cProp::ANY_NAME) != nullptr &&
           weapon->FindModelNode(BLADE_END_NODE, cProp::ANY_NAME) != nullptr;
}

bool cCombatManager::IsBehindAttacker(const cGameActor* attacker, const cZombieInfo* zombie) {
    if (attacker == nullptr || zombie == nullptr) return false;
    // Only x and z count, so a height difference does not matter. The arguments of atan2 are x
    // first, then z, which makes angle 0 point along +z, as the heading is compared with it.
    const COORD3 d = zombie->GetPosition() - attacker->GetPosition();
    // The difference must be wrapped before its size is taken. A bearing of 3.0 and a heading of
    // -3.0 differ by 6.0 as plain numbers, but by only 0.28 radians as directions.
    return std::fabs(Wrap(std::atan2(d.x, d.z) - attacker->GetHeading())) > BEHIND_LIMIT;
}

// Tells whether a limb swing may hand its hit to the weapon item. A zombie in a skip state or with
// the skip flag is left to two named items; with any other item the answer is false, and
// ProcessLimbSwing goes on to its push-aside or bare-handed blow. Without a zombie every weapon
// qualifies.
bool cCombatManager::IsRegisterWeaponTarget(const cBaseItem* weapon, const cZombieInfo* zombie) {
    if (weapon == nullptr) return false;
    if (zombie == nullptr) return true;
    const bool skipped =
        IsInState(zombie->GetState(), std::begin(REGISTER_SKIP_STATES), std::end(REGISTER_SKIP_STATES)) ||
        (zombie->mFlags & REGISTER_SKIP_FLAG) != 0;
    if (!skipped) return true;
    const uint32_t name = HashName(weapon->GetName());
    return name == HashName("CashRegister") || name == HashName("RouletteWheel");
}

// A true result guarantees that WeaponDefinitionOf is not null for this object. ProcessLimbSwing
// depends on that when it uses the definition without a test.
bool cCombatManager::HeldObjectIsWeapon(const cDynamicProp* object) {
    return object != nullptr && object->mPropKind != 2 && WeaponDefinitionOf(object) != nullptr;
}

// Replaces the weapon's movement between two poses by straight rays, so the curve of a swing is
// followed only as finely as the frames were recorded. It returns at most one contact per ray, and
// several rays may report the same object.
int32_t cCombatManager::CastBladeRays(cDynamicProp* weapon, const COORD3& p0, const QUAT& r0, const COORD3& p1,
                                      const QUAT& r1, tSweepContact* contacts, int32_t maxContacts) {
    if (weapon == nullptr) return 0;
    const MATRIX44 start = MATRIX44::FromQuatTranslation(r0, p0);
    const MATRIX44 end = MATRIX44::FromQuatTranslation(r1, p1);
    // Three rays for each blade whose two nodes the model has: its start node, its end node and the
    // point between them; every ray of both blades goes in one batch.
    constexpr int32_t RAYS_PER_BLADE = 3;
    tShapeCastRay rays[NUM_BLADES * RAYS_PER_BLADE];
    int32_t numRays = 0;
    for (int32_t blade = 0; blade < NUM_BLADES; ++blade) {
        const uint32_t name = static_cast<uint32_t>(blade);
        // A model with one blade is normal: the missing blade adds no rays, and numRays, not the
        // array size, bounds the later loops.
        if (weapon->FindModelNode(BLADE_START_NODE, name) == nullptr ||
            weapon->FindModelNode(BLADE_END_NODE, name) == nullptr)
            continue;
        const COORD3 a0 = weapon->GetNodeMatrix(BLADE_START_NODE, name, &start, false).GetTranslation();
        const COORD3 b0 = weapon->GetNodeMatrix(BLADE_END_NODE, name, &start, false).GetTranslation();
        const COORD3 a1 = weapon->GetNodeMatrix(BLADE_START_NODE, name, &end, false).GetTranslation();
        const COORD3 b1 = weapon->GetNodeMatrix(BLADE_END_NODE, name, &end, false).GetTranslation();
        // The index is advanced on the mTo line, so mFrom and mTo of a pair fill the same entry.
        // Keep that order when adding a ray, and raise RAYS_PER_BLADE with it, since it sizes both
        // arrays.
        rays[numRays].mFrom = a0;
        rays[numRays++].mTo = a1;
        rays[numRays].mFrom = b0;
        rays[numRays++].mTo = b1;
        rays[numRays].mFrom = (a0 + b0) * 0.5f;
        rays[numRays++].mTo = (a1 + b1) * 0.5f;
    }
    if (numRays == 0) return 0;
    cRayCastHit hits[NUM_BLADES * RAYS_PER_BLADE];
    // The batch's rays each take their closest hit through the whole world: a phantom's batch would meet
    // only what a phantom overlaps, and the sweep has none.
    for (int32_t n = 0; n < numRays; ++n) WorldRayCast(nullptr, rays[n].mFrom, rays[n].mTo, &hits[n]);
    int32_t count = 0;
    for (int32_t n = 0; n < numRays && count < maxContacts; ++n) {
        // Misses are dropped here, which keeps the contacts packed from index 0; a contact's index
        // is therefore not the index of its ray.
        if (hits[n].mObject == nullptr || hits[n].mFraction < 0.0f) continue;
        tSweepContact& contact = contacts[count++];
        // The hit point is interpolated along its own ray: from z = 0 to z = 2 with a fraction of
        // 0.25 it lies at z = 0.5.
        contact.mPosition = rays[n].mFrom + (rays[n].mTo - rays[n].mFrom) * hits[n].mFraction;
        contact.mNormal = hits[n].mNormal;
        contact.mFraction = hits[n].mFraction;
        contact.mObject = hits[n].mObject;
    }
    return count;
}

// Picks the item whose HitZombie answers for a zombie contact; hits on actors and props use the
// weapon's own definition instead. The result may be null, and the caller then strikes nothing.
const cWeaponItem* cCombatManager::ZombieHitHandler(const cDynamicProp* weapon) {
    const cDynamicPropExtension* extension = weapon != nullptr ? weapon->GetExtension() : nullptr;
    const cDynamicProp* parent = extension != nullptr ? extension->mParentLink.mParent.GetProp() : nullptr;
    // A part of a combo weapon that no one holds reports through the item of its parent's linked object.
    if (parent != nullptr && extension->GetParentActor() == nullptr) return WeaponDefinitionOf(parent->GetLinked());
    return WeaponDefinitionOf(weapon);
}

// Collects several contacts along one line by casting, stepping just past the hit and casting
// again towards the same end. An object can appear more than once, so the callers filter repeats.
// It stops at a miss, at MAX_SEGMENT_CASTS, at a full array, or when the rest is too short.
int32_t cCombatManager::CastLimbSegment(const COORD3& from, const COORD3& to, tSweepContact* contacts,
                                        int32_t maxContacts) {
    int32_t count = 0;
    // The direction is fixed once, from the full segment, because the remaining part shrinks and
    // could lose its direction. For a segment of no length the fallback only keeps the arithmetic
    // defined.
    const COORD3 direction = Unit(to - from, COORD3(0.0f, 0.0f, 1.0f));
    COORD3 start = from;
    for (int32_t casts = 0; casts < MAX_SEGMENT_CASTS && count < maxContacts; ++casts) {
        const COORD3 segment = to - start;
        // The actors' character proxies are phantoms, outside the bodies the world cast meets: the
        // nearer of the two is the contact.
        cRayCastHit hit, proxy;
        // A world hit without an object counts as a miss. Both casts cover the same remaining
        // segment, so their fractions can be compared directly; on a tie the world hit is kept.
        const bool world = WorldRayCast(nullptr, start, to, &hit) && hit.mObject != nullptr;
        if (WorldRayCastCharacterProxies(start, to, &proxy) && proxy.mObject != nullptr &&
            (!world || proxy.mFraction < hit.mFraction))
            hit = proxy;
        else if (!world)
            break;
        tSweepContact& contact = contacts[count++];
        contact.mPosition = start + segment * hit.mFraction;
        contact.mNormal = hit.mNormal;
        // The fraction belongs to the remaining segment, not to the whole from-to line: if a line
        // of length 1 is hit at its middle, the next cast's fractions run over a little less than
        // 0.5. Use mPosition to compare contacts of different casts.
        contact.mFraction = hit.mFraction;
        contact.mObject = hit.mObject;
        // A short segment is not cast again: the ray is done with it.
        if (segment.x * segment.x + segment.y * segment.y + segment.z * segment.z < MIN_RECAST_SQUARED) break;
        // Without this step the next ray would start on the surface just met and could report it
        // again at once.
        start = contact.mPosition + direction * RECAST_STEP;
        // The dot product turns zero or negative when the step has reached or passed the end
        // point; another cast would then run backwards along the path.
        if ((to - start).x * direction.x + (to - start).y * direction.y + (to - start).z * direction.z <= 0.0f) break;
    }
    return count;
}

// The contacts array must hold MAX_SWEEP_CONTACTS entries, as no size is passed. A weapon without
// blades and without a physics body gives no contacts.
int32_t cCombatManager::CastWeaponSegment(cDynamicProp* weapon, cPhysicsObject* body, bool blades, float tolerance,
                                          const MATRIX44& m0, const MATRIX44& m1, tSweepContact* contacts) {
    const COORD3 p0 = m0.GetTranslation();
    const COORD3 p1 = m1.GetTranslation();
    if (blades) return CastBladeRays(weapon, p0, m0.ToQuat(), p1, m1.ToQuat(), contacts, MAX_SWEEP_CONTACTS);
    if (body == nullptr) return 0;
    // This moves the weapon's real physics body to the start pose, so every caller must save the
    // transform before its first segment and restore it after the last. The shape cast is given
    // only the end position; the rotation of m1 matters to the blade rays alone.
    body->SetTransform(m0);
    tShapeCastHit hits[MAX_SWEEP_CONTACTS];
    const int32_t count = WorldConvexShapeCast(nullptr, body, p1, tolerance, hits, MAX_SWEEP_CONTACTS);
    for (int32_t n = 0; n < count; ++n) {
        contacts[n].mPosition = hits[n].mPosition;
        contacts[n].mNormal = hits[n].mNormal;
        contacts[n].mFraction = hits[n].mDistance;
        contacts[n].mObject = hits[n].mObject;
    }
    return count;
}

// Casts the weapon through each pair of recorded frames and sorts each contact by what was
// touched: actor, prop, ragdoll part, then zombie. The first match ends the handling of that
// contact. Damage to actors and live zombies is left to the weapon's item; ragdoll parts go
// through MeleeHitZombieBody.
void cCombatManager::ProcessWeaponSwing(cGameActor* attacker, const tAttackInfo& attack) {
    cHumanStatusInfo& status = attacker->GetStatusInfo();
    cDynamicProp* weapon = GetWeaponInHand(attacker, attack.mActiveLimbs[tAttackInfo::LIMB_LEFT_HAND] != 0);
    const int32_t frames = SweepFrames(status);
    if (weapon == nullptr || frames < 2) return;
    dbLog("[COMBAT] Weapon swing of %s over %d recorded frames\n", weapon->GetName(), frames);
    cPhysicsObject* body = weapon->GetPhysicsObject();
    MATRIX44 saved;
    // The body is saved once for the whole swing, before CastWeaponSegment starts to move it. The
    // loop below has no early return, so the restore at the end is always reached.
    if (body != nullptr) body->GetTransform(saved);
    const bool blades = HasBladeNodes(weapon) && !attacker->HasActiveAnimEvent(NO_BLADE_EVENT);
    const cWeaponItem* definition = WeaponDefinitionOf(weapon);
    const float tolerance = definition != nullptr ? definition->mObjectPaddingRadius : 0.0f;
    const int32_t point = GetWeaponTrackedPoint(weapon);
    const tHitContext context = ContextOf(attacker, attack);
    tBlockCache actorBlock, zombieBlock;
    for (int32_t i = 1; i < frames; ++i) {
        const MATRIX44& m0 = status.mSweepSamples[i - 1][point];
        const MATRIX44& m1 = status.mSweepSamples[i][point];
        const COORD3 p0 = m0.GetTranslation();
        const COORD3 p1 = m1.GetTranslation();
        tSweepContact contacts[MAX_SWEEP_CONTACTS];
        const int32_t count = CastWeaponSegment(weapon, body, blades, tolerance, m0, m1, contacts);
        ++mSweptFrames;
        for (int32_t n = 0; n < count; ++n) {
            const tSweepContact& contact = contacts[n];
            if (cGameActor* victim = cCombatManager::ActorOfBody(contact.mObject)) {
                if (victim == attacker) continue;
                if (actorBlock.Ask(victim, [&] { return IsMeleeBlocked(attacker, victim->GetPosition()); })) continue;
                // For a victim the push points from the contact towards his position; for props
                // and ragdoll parts it follows the weapon's movement between the two frames.
                const COORD3 impact = ClampHitDirection(attacker, victim->GetPosition() - contact.mPosition);
                if (definition != nullptr)
                    definition->HitActor(attacker, victim, weapon, &context, impact, contact.mPosition);
                continue;
            }
            if (cDynamicProp* prop = GetOwningProp(contact.mObject)) {
                // The swung weapon has a body in the world too, and the sweep can meet it.
                if (prop == weapon) continue;
                const COORD3 impact = ClampHitDirection(attacker, p1 - p0);
                if (definition != nullptr)
                    definition->NotifyAttackHitProp(attacker, prop, weapon, &context, impact, contact.mPosition);
                continue;
            }
            if (cZombieInfo* owner = ZombieOfBody(contact.mObject)) {
                MeleeHitZombieBody(attacker, owner, contact.mObject, &attack, ClampHitDirection(attacker, p1 - p0),
                                   contact.mPosition, contact.mBodyPart);
                continue;
            }
            cZombieInfo* zombie = GetZombieOfObject(contact.mObject);
            if (zombie == nullptr) continue;
            // The event overrides two filters: a zombie already taking damage and a dead one can
            // still be hit while it is active. A dead zombie without the event must pass
            // CheckDeadBodyCondition.
            const bool hittable = zombie->HasActiveAnimEvent(STAYS_HITTABLE_EVENT);
            if (zombie->IsTakingDamage() && !hittable) continue;
            if ((zombie->mFlags & cZombieInfo::FLAG_DEAD) != 0 && !zombie->CheckDeadBodyCondition() && !hittable)
                continue;
            if (IsBehindAttacker(attacker, zombie)) continue;
            if (zombieBlock.Ask(zombie, [&] { return IsMeleeBlocked(attacker, zombie->GetPosition()); })) continue;
            // This counts contacts, not zombies or strikes: it rises before the single-target test
            // and before the item has accepted the hit, so three contacts with one zombie can add
            // three.
            ++status.mMeleeHitCount;
            // A single-target swing keeps its first zombie: any other one counts as blocked.
            if (attack.mSingleTarget) {
                // The handle lives in the status, not in this call, so later frames keep the same
                // target, and a limb sweep that reads the same handle is bound to it as well.
                if (status.mSingleTargetZombie.Get() == nullptr) status.mSingleTargetZombie = tZombieHandle::Of(zombie);
                if (status.mSingleTargetZombie.Get() != zombie) continue;
                MarkAttackLanded(attacker);
            }
            const COORD3 impact = ClampHitDirection(attacker, zombie->GetPosition() - contact.mPosition);
            const cWeaponItem* handler = ZombieHitHandler(weapon);
            dbLog("[COMBAT] Weapon swing of %s reaches zombie %d\n", weapon->GetName(), zombie->GetZombieIndex());
            // Only a hit the item accepts counts as a strike and may leave the weapon stuck in the
            // zombie. The stick test gets the raw movement p1 - p0, not the clamped impact.
            if (handler != nullptr && handler->HitZombie(attacker, zombie, weapon, &context, contact.mPosition,
                                                         contact.mPosition, impact)) {
                ++mSweepZombieStrikes;
                dbLog("[COMBAT] Weapon swing of %s strikes zombie %d\n", weapon->GetName(), zombie->GetZombieIndex());
                cPlayerWeapon::TryStickStrikingProp(weapon, zombie, attacker, contact.mPosition, p1 - p0,
                                                    FindNearestBone(zombie, contact.mPosition));
            }
        }
    }
    if (body != nullptr) body->SetTransform(saved);
}

// The reduced sweep handles ragdoll parts and props only; contacts with actors and with zombies
// themselves are passed over, so no damage to them is decided here. Prop hits are passed on as
// notifications, and without an AV manager they are dropped while ragdoll hits still work.
void cCombatManager::ProcessRemoteWeaponSwing(cGameActor* attacker, const tAttackInfo& attack) {
    cHumanStatusInfo& status = attacker->GetStatusInfo();
    cDynamicProp* weapon = GetWeaponInHand(attacker, attack.mActiveLimbs[tAttackInfo::LIMB_LEFT_HAND] != 0);
    const int32_t frames = SweepFrames(status);
    if (weapon == nullptr || frames < 2) return;
    cPhysicsObject* body = weapon->GetPhysicsObject();
    MATRIX44 saved;
    if (body != nullptr) body->GetTransform(saved);
    const bool blades = HasBladeNodes(weapon) && !attacker->HasActiveAnimEvent(NO_BLADE_EVENT);
    const cWeaponItem* definition = WeaponDefinitionOf(weapon);
    const float tolerance = definition != nullptr ? definition->mObjectPaddingRadius : 0.0f;
    const int32_t point = GetWeaponTrackedPoint(weapon);
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr;
    // Notification arguments travel as integer words that hold addresses. Those of impact and the
    // contact position point at locals of the loop, so they are valid only during the call.
    auto word = [](const void* p) { return reinterpret_cast<tAIWord>(p); };
    for (int32_t i = 1; i < frames; ++i) {
        const MATRIX44& m0 = status.mSweepSamples[i - 1][point];
        const MATRIX44& m1 = status.mSweepSamples[i][point];
        const COORD3 p0 = m0.GetTranslation();
        const COORD3 p1 = m1.GetTranslation();
        tSweepContact contacts[MAX_SWEEP_CONTACTS];
        const int32_t count = CastWeaponSegment(weapon, body, blades, tolerance, m0, m1, contacts);
        const COORD3 impact = ClampHitDirection(attacker, p1 - p0);
        for (int32_t n = 0; n < count; ++n) {
            const tSweepContact& contact = contacts[n];
            if (cZombieInfo* owner = ZombieOfBody(contact.mObject)) {
                MeleeHitZombieBody(attacker, owner, contact.mObject, &attack, impact, contact.mPosition,
                                   contact.mBodyPart);
            } else if (cDynamicProp* prop = GetOwningProp(contact.mObject)) {
                if (prop != weapon && av != nullptr)
                    av->OnNotify102(word(attacker), word(prop), word(weapon), word(&attack), word(&impact),
                                    word(&contact.mPosition));
            }
        }
    }
    if (body != nullptr) body->SetTransform(saved);
    // The record is used up: a second remote sweep finds zero frames and returns early until new
    // samples are written. The early return above leaves the count as it was.
    status.mSweepSampleCount = 0;
}

// Visits frames first, then active limbs, then their points, so contacts arrive in the order of
// the swing. Four frames and one limb with four points make 3 x 4 = 12 segments. A return inside
// the visitor ends only that contact; the walk itself cannot be stopped.
template <typename tVisit>
void cCombatManager::ForEachLimbContact(const cHumanStatusInfo& status, const tAttackInfo& attack, int32_t frames,
                                        const COORD3& forward, tVisit visit) {
    for (int32_t g = 1; g < frames; ++g) {
        for (int32_t limb = 0; limb < tAttackInfo::NUM_LIMBS; ++limb) {
            if (attack.mActiveLimbs[limb] == 0) continue;
            for (const int32_t point : LIMB_TRACKED_POINTS[limb]) {
                if (point == NO_TRACKED_POINT) continue;
                const COORD3 from = status.mSweepSamples[g - 1][point].GetTranslation();
                const COORD3 to = status.mSweepSamples[g][point].GetTranslation();
                tSweepContact contacts[MAX_SWEEP_CONTACTS];
                const int32_t count = CastLimbSegment(from, to, contacts, MAX_SWEEP_CONTACTS);
                // The path covers the whole segment and is shared by its contacts. A point that
                // stayed in place uses the attacker's forward direction, so the impact never
                // becomes a zero vector.
                const COORD3 path = Unit(to - from, forward);
                for (int32_t n = 0; n < count; ++n) visit(contacts[n], path);
            }
        }
    }
}

// Sweeps the active limbs and chooses who answers for each contact: the held weapon's item when
// the attack is a weapon attack, otherwise the bare-handed functions. A weapon without blades is
// therefore also served by this sweep, with its item receiving the hits.
void cCombatManager::ProcessLimbSwing(cGameActor* attacker, const tAttackInfo& attack) {
    bool anyLimb = false;
    for (const uint8_t limb : attack.mActiveLimbs) anyLimb = anyLimb || limb != 0;
    if (!anyLimb) return;
    cHumanStatusInfo& status = attacker->GetStatusInfo();
    cDynamicProp* held = status.GetHeldObject();
    const bool heldWeapon = attack.mWeaponAttack && HeldObjectIsWeapon(held);
    // A bladed weapon's own sweep covers the blow.
    if (heldWeapon && HasBladeNodes(held) && !attacker->HasActiveAnimEvent(NO_BLADE_EVENT)) return;
    const int32_t frames = SweepFrames(status);
    if (frames < 2) return;
    dbLog("[COMBAT] Limb swing of %s over %d recorded frames\n", attacker->IsNPC() ? "an NPC" : "a player", frames);
    cDynamicProp* weapon = heldWeapon ? held : nullptr;
    // Without a weapon of the attack, a held driller or cleaver strikes with the bare-handed blow.
    cDynamicProp* bareWeapon = weapon == nullptr && !attack.mWeaponAttack && held != nullptr &&
                                       (IsActorOfKind(held, KIND_DRILLER) || IsActorOfKind(held, KIND_MEAT_CLEAVER))
                                   ? held
                                   : nullptr;
    const bool pushAside = attack.mPushAsideAttack;
    const tHitContext context = ContextOf(attacker, attack);
    const COORD3 forward = attacker->GetObjectForwardVector();
    tBlockCache actorBlock, zombieBlock;
    // Added once per swing, however many limbs and points are active.
    mSweptFrames += frames - 1;
    ForEachLimbContact(status, attack, frames, forward, [&](const tSweepContact& contact, const COORD3& path) {
        // A front kick pushes along the attacker's facing, not the foot's path.
        const COORD3 along = attack.mHitReaction == FRONT_KICK_REACTION ? forward : path;
        if (cGameActor* victim = cCombatManager::ActorOfBody(contact.mObject)) {
            // A push-aside attack affects zombies only: actors, props and ragdoll parts are left
            // alone by the tests in these branches.
            if (victim == attacker || pushAside) return;
            if (actorBlock.Ask(victim, [&] { return IsMeleeBlocked(attacker, victim->GetPosition()); })) return;
            if (weapon != nullptr) {
                // No null test is needed: weapon is set only if HeldObjectIsWeapon found a
                // definition.
                const cWeaponItem* definition = WeaponDefinitionOf(weapon);
                const COORD3 impact = ClampHitDirection(attacker, victim->GetPosition() - contact.mPosition);
                definition->HitActor(attacker, victim, weapon, &context, impact, contact.mPosition);
            } else {
                LimbHitActor(attacker, victim, attack, contact.mPosition);
            }
            return;
        }
        if (cDynamicProp* prop = GetOwningProp(contact.mObject)) {
            // Hands pass close to what they hold, so the held object is excluded even when it is
            // not the weapon of this attack.
            if (pushAside || prop == held) return;
            if (weapon != nullptr)
                WeaponDefinitionOf(weapon)->NotifyAttackHitProp(attacker, prop, weapon, &context, along,
                                                                contact.mPosition);
            else
                MeleeHitProp(attacker, prop, &attack, along, contact.mPosition);
            return;
        }
        if (cZombieInfo* owner = ZombieOfBody(contact.mObject)) {
            if (!pushAside && weapon == nullptr)
                MeleeHitZombieBody(attacker, owner, contact.mObject, &attack, along, contact.mPosition,
                                   contact.mBodyPart);
            return;
        }
        cZombieInfo* zombie = GetZombieOfObject(contact.mObject);
        if (zombie == nullptr) return;
        // A push-aside also reaches zombies behind the attacker; other blows do not.
        if (!pushAside && IsBehindAttacker(attacker, zombie)) return;
        if (zombie->GetRenderModelIndex() != -1) return;
        if (zombieBlock.Ask(zombie, [&] { return IsMeleeBlocked(attacker, zombie->GetPosition()); })) return;
        // The target is claimed only after the rear and blocking tests, so a zombie that cannot be
        // hit does not use up the swing's single target.
        if (attack.mSingleTarget) {
            if (status.mSingleTargetZombie.Get() == nullptr) status.mSingleTargetZombie = tZombieHandle::Of(zombie);
            if (status.mSingleTargetZombie.Get() != zombie) return;
            MarkAttackLanded(attacker);
        }
        cDynamicProp* striking = weapon != nullptr ? weapon : bareWeapon;
        const cWeaponItem* definition = WeaponDefinitionOf(striking);
        // The item comes before the push-aside test: a held object with a valid target takes the
        // hit even in a push-aside attack. When the item is refused, the contact falls through to
        // the bare-handed handling below.
        if (definition != nullptr && IsRegisterWeaponTarget(definition, zombie)) {
            const COORD3 impact = ClampHitDirection(attacker, zombie->GetPosition() - contact.mPosition);
            definition->HitZombie(attacker, zombie, striking, &context, contact.mPosition, contact.mPosition, impact);
            return;
        }
        if (pushAside) {
            PushAsideZombie(attacker, zombie, attack, contact.mPosition);
            return;
        }
        // A haymaker sends the zombie straight away from the attacker, whatever way the fist was
        // moving; forward is used if the two positions coincide.
        COORD3 impact = along;
        if (attack.mAttackType == ATTACK_HAYMAKER)
            impact = Unit(zombie->GetPosition() - attacker->GetPosition(), forward);
        LimbHitZombie(attacker, zombie, attack, impact, contact.mPosition);
    });
}

// Passes ragdoll and prop contacts on as notifications and applies nothing itself. If there is no
// AV manager it returns before the sweep, and the sample count is then not cleared.
void cCombatManager::ProcessRemoteLimbSwing(cGameActor* attacker, const tAttackInfo& attack) {
    bool anyLimb = false;
    for (const uint8_t limb : attack.mActiveLimbs) anyLimb = anyLimb || limb != 0;
    cHumanStatusInfo& status = attacker->GetStatusInfo();
    const int32_t frames = SweepFrames(status);
    if (!anyLimb || frames < 2) return;
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr;
    if (av == nullptr) return;
    auto word = [](const void* p) { return reinterpret_cast<tAIWord>(p); };
    const COORD3 forward = attacker->GetObjectForwardVector();
    ForEachLimbContact(status, attack, frames, forward, [&](const tSweepContact& contact, const COORD3& impact) {
        if (cZombieInfo* owner = ZombieOfBody(contact.mObject))
            av->OnNotify103(word(attacker), word(owner), word(contact.mObject), word(&impact), word(&contact.mPosition),
                            static_cast<tAIWord>(contact.mBodyPart));
        else if (cDynamicProp* prop = GetOwningProp(contact.mObject))
            av->OnNotify104(word(attacker), word(prop), word(&attack), word(&impact), word(&contact.mPosition));
    });
    status.mSweepSampleCount = 0;
}

void cCombatManager::LimbHitActor(cGameActor* attacker, cGameActor* victim, const tAttackInfo& attack,
                                  const COORD3& contact) {
    // Immunity is tested before the hit is built; unlike LimbHitZombie, this function keeps no
    // record of recent hits, so each contact that passes is sent to ProcessHit.
    if (IsHitImmune(victim, attacker)) return;
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    if (ai == nullptr) return;
    tHitInfo hit(&attack, victim, attacker, nullptr, tHitInfo::ClampAttackType(attack.mAttackType),
                 HeadingDifference(attacker->GetHeading(), victim->GetHeading()), contact);
    ai->ProcessHit(hit);
}

// Each zombie is meant to take one blow per swing although up to five points of a limb may touch
// it. The tests come first, then the recent-hit record, and only then the damage, so a rejected
// contact leaves no record.
void cCombatManager::LimbHitZombie(cGameActor* attacker, cZombieInfo* zombie, const tAttackInfo& attack,
                                   const COORD3& impact, const COORD3& contact) {
    if (zombie->mBodyPart != nullptr && zombie->mBodyPart->mNoMelee) return;
    if (zombie->IsTakingDamage() && !zombie->HasActiveAnimEvent(STAYS_HITTABLE_EVENT)) return;
    // The zombie takes its damage state only when the hit's events arrive: until then the other points
    // of the same swing pass it by.
    if (IsRecentHit(zombie, &attack)) return;
    // Recorded before the damage is worked out, so the other points of the swing do not roll the
    // finisher's chance again.
    AddRecentHit(zombie, &attack);
    // The attack type is tested first because HaymakerFinisher has visible effects when it
    // succeeds. A success deals exactly the zombie's current health; anything else deals the
    // attacker's normal melee damage.
    const float damage = attack.mAttackType == ATTACK_HAYMAKER && HaymakerFinisher(attacker, zombie, contact)
                             ? zombie->mHealth
                             : GetMeleeDamage(attacker);
    if (ProcessStandardZombieHit(attacker, zombie, &attack, damage, nullptr, impact, contact,
                                 GetHitMagnitude(attack)) != 0) {
        ++mSweepZombieStrikes;
        dbLog("[COMBAT] Limb swing strikes zombie %d: damage %.1f, attack type %d\n", zombie->GetZombieIndex(), damage,
              attack.mAttackType);
    }
}

// The shove runs through the standard hit with the normal melee damage, no impact direction and a
// fixed magnitude of 1. Dead zombies, those that cannot be grabbed and those in the three listed
// states are left out.
void cCombatManager::PushAsideZombie(cGameActor* attacker, cZombieInfo* zombie, const tAttackInfo& attack,
                                     const COORD3& contact) {
    // Written as a negated comparison, this also rejects a health value that is not a number.
    if (zombie->IsDead() || !(zombie->mHealth > 0.0f)) return;
    if (zombie->mBodyPart != nullptr && zombie->mBodyPart->mNoMelee) return;
    const int32_t state = zombie->GetState();
    if (!zombie->CanBeGrabbed() || state == 5 || state == 28 || state == 45) return;
    if (IsRecentHit(zombie, &attack)) return;
    AddRecentHit(zombie, &attack);
    ProcessStandardZombieHit(attacker, zombie, &attack, GetMeleeDamage(attacker), nullptr, COORD3(0.0f, 0.0f, 0.0f),
                             contact, 1.0f);
}

// Decides whether a haymaker kills outright, and on success also broadcasts the limb explosion and
// shakes the camera. Call it only when the blow is really being dealt, and once per blow, since
// each call that passes the position tests makes a new random draw.
bool cCombatManager::HaymakerFinisher(cGameActor* attacker, cZombieInfo* zombie, const COORD3& contact) {
    (void)contact;
    if (!attacker->HasActiveAnimEvent(HAYMAKER_EVENT)) return false;
    if (zombie->mBodyType >= 22 && zombie->mBodyType <= 26) return false;
    const COORD3 d = zombie->GetPosition() - attacker->GetPosition();
    // The zombie may stand at most 0.3 lower or 0.4 higher than the attacker.
    if (d.y < -0.3f || d.y > 0.4f) return false;
    const int32_t kind = static_cast<int32_t>(zombie->GetKind());
    if (kind != 0 && kind != 3) return false;
    // The distance on the ground is compared squared, which saves the root: 0.81 is 0.9 x 0.9, so
    // a zombie at exactly 0.9 is already too far.
    if (d.x * d.x + d.z * d.z >= 0.81f) return false;
    // The limits are 30 and 45 degrees to either side of the heading. The narrow one applies to
    // kind 0 in a state other than 0; kind 3 gets the wide one in every state.
    const float limit = zombie->GetState() != 0 && kind != 3 ? 0.5235988f : 0.7853982f;
    if (std::fabs(Wrap(std::atan2(d.x, d.z) - attacker->GetHeading())) > limit) return false;
    const float l = GetTuningLerpFactor();
    const float u = RandomFloat(1.0f);
    // With a tuning factor of 0 the chance is 0.5 for kind 3 and 0.35 for kind 0; with a factor of
    // 1 both reach 1, and fmin holds them there for larger factors.
    const float chance = kind == 3 ? std::fmin(1.0f, (l + 1.0f) * 0.5f) : std::fmin(1.0f, 0.65f * l + 0.35f);
    // The draw succeeds in its upper part: with a chance of 0.35, values below 0.65 fail. With a
    // chance of 1 the limit is 0, so no draw from zero upwards can fail.
    if (u < 1.0f - chance) return false;
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    // A missing broadcast manager or camera only drops that effect; the finisher still counts and
    // the caller still deals the full health.
    if (cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr) {
        cZombieExplodeLimbsBroadcastEvent event;
        event.Set(GetScene(), 4, 1.0f, COORD3(0.0f, 0.0f, 1.0f), 1, zombie, attacker, nullptr);
        broadcasts->Broadcast(event, __FILE__, __LINE__);
    }
    if (cCameraDirector* camera = GetScene() != nullptr ? GetScene()->GetCameraDirector() : nullptr)
        camera->ShakePreset(HAYMAKER_SHAKE_PRESET);
    return true;
}

// The combat manager's area stages: the radius attack (kicks, elbow drops, jump kicks, shoves, spins)
// over the updating zombies, the players and the registered NPCs with its blocking ray and object rays,
// and the stomp with its limb finisher and downward object rays.
#include <cmath>

#include "library/renderlib/common/boneslots.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/combatmanager/combatmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/itemclassqueries.h"
#include "source/common/ai/gameservices/worldcollisionservices.h"
#include "source/common/ai/gameservices/zombiecontacts.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/npcmanager/npcmanager.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/attackinfo.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponattackworld.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {

// Angles in this file are in radians, while an attack's window is in degrees and is converted
// where it is read.
constexpr float HALF_TURN = 3.14159265f;
constexpr float FULL_TURN = 6.28318531f;
constexpr float QUARTER_TURN = 1.57079633f;
constexpr int32_t NUM_PLAYER_SLOTS = 4;
// The jump kicks' narrowing per radian off the heading keeps their reach near 1.25.
constexpr float KICK_NARROWING = 0.000048481368f;
// The drop heights at which the elbow drop and the jump kicks reach the attack's full radius.
// Higher falls add nothing.
constexpr float ELBOW_FULL_DROP = 3.0f;
constexpr float KICK_FULL_DROP = 5.8f;
constexpr float KICK_MIN_REACH = 1.25f;
// Reactions and states the stages name.
constexpr int32_t REACTION_ON_BACK = 16;
constexpr int32_t REACTION_ON_BELLY = 21;
constexpr int32_t REACTION_CRUSH_FORWARD = 35;
constexpr int32_t REACTION_FATAL_FRONT_KICK = 37;
constexpr int32_t REACTION_FRONT_KICK = 36;
constexpr int32_t REACTION_STAGGER_MEDIUM = 3;
constexpr int32_t REACTION_LIGHT_STAGGER = 52;
constexpr int32_t REACTION_WEAPON_HEAVY = 34;
// While the attacker is in either of these animation states, the radius attack leaves out its NPC
// pass.
constexpr int32_t NPC_SKIP_STATES[] = {286, 123};
constexpr int32_t DOWN_STATE = 18;
// The six limbs the stomp's finisher visits; limb 7 is the torso.
constexpr int32_t STOMP_LIMBS[] = {0, 1, 2, 3, 4, 7};
constexpr int32_t TORSO_LIMB = 7;
// The full width in degrees, so an NPC must be within 22.5 to either side of the attacker's
// heading.
constexpr float NPC_ARC_WINDOW = 45.0f;

// Brings an angle into the range from minus pi up to pi. For 3.5 the sum 6.64 leaves 0.36 and so
// -2.78. The remainder keeps the sign of its input, hence the added turn: -4 gives -0.86, then
// 5.42, then 2.28.
float Wrap(float angle) {
    angle = std::fmod(angle + HALF_TURN, FULL_TURN);
    if (angle < 0.0f) angle += FULL_TURN;
    return angle - HALF_TURN;
}

// Height is left out, so callers test it on their own, and they compare with a squared radius to
// save the root.
float HorizontalDistanceSquared(const COORD3& a, const COORD3& b) {
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    return dx * dx + dz * dz;
}

// Points closer together than 1e-6 give a zero vector, not a unit one, so the result may hold no
// direction at all.
COORD3 UnitTowards(const COORD3& from, const COORD3& to) {
    COORD3 d = to - from;
    const float length = d.Length();
    return length > 1e-6f ? d * (1.0f / length) : COORD3(0.0f, 0.0f, 0.0f);
}

// A zombie without update info counts as not burning.
bool IsBurning(const cZombieInfo& zombie) {
    return zombie.GetUpdateInfo() != nullptr && zombie.GetUpdateInfo()->mOnFire;
}

// Without body part data melee is allowed; it takes an explicit mark to rule it out.
bool HasNoMelee(const cZombieInfo& zombie) { return zombie.mBodyPart != nullptr && zombie.mBodyPart->mNoMelee; }

// The taking-damage state of the zombie's family: mercenaries and the looter have their own.
int32_t TakingDamageState(const cZombieInfo& zombie) {
    // The three results, 28, 45 and 5, are the same states ProcessStomp tests by number. A new
    // family needs a change in both places.
    if (zombie.mBodyType >= 23 && zombie.mBodyType <= 26) return 28;
    if (zombie.mBodyType == 22) return 45;
    return 5;
}

// Keeps one blow from landing again while the zombie still plays its hurt state, unless an
// animation event says it stays hittable.
bool IsTakingDamageNow(const cZombieInfo& zombie) {
    return zombie.GetState() == TakingDamageState(zombie) &&
           !zombie.HasActiveAnimEvent(cCombatManager::STAYS_HITTABLE_EVENT);
}

// Both tests are needed: a zombie with no health left counts as not alive even before it is marked
// dead.
bool IsAlive(const cZombieInfo& zombie) { return !zombie.IsDead() && zombie.mHealth > 0.0f; }

// A special animation set plays on the zombie in place of its own.
bool IsSpecialAnimType(const cZombieInfo& zombie) {
    return zombie.GetUpdateInfo() != nullptr && zombie.GetUpdateInfo()->mOverrideAnimSet != nullptr;
}

int32_t ZombieKind(const cZombieInfo& zombie) { return static_cast<int32_t>(zombie.GetKind()); }

// A blow without an attack block that ends a lying zombie: its health, on its back or its belly.
void FinishingHit(cGameActor* attacker, cZombieInfo* zombie, int32_t type) {
    cAIManager* ai = attacker->mGameScene != nullptr ? attacker->mGameScene->GetAIManager() : nullptr;
    if (ai == nullptr) return;
    const int32_t kind = ZombieKind(*zombie);
    const int32_t reaction = kind == 2 || kind == 6 ? REACTION_ON_BELLY : REACTION_ON_BACK;
    const COORD3 zero(0.0f, 0.0f, 0.0f);
    tHitInfo hit(nullptr, zombie, attacker, zombie->mHealth, nullptr, type, reaction, reaction, 0, zero, zero,
                 tHitInfo::NO_BONE, zero, 1.0f, nullptr, false, false);
    ai->ProcessHit(hit);
}

// The attacker is a player over its push-aside threshold: 2.5, or 4.0 for one with a linked controller.
bool IsAbovePushAsideThreshold(const cGameActor& attacker) {
    const float threshold = attacker.HasNPCStatusInfo() ? 4.0f : 2.5f;
    return attacker.GetStatusInfo().mPushAsideValue > threshold;
}

// The cast trusts that this member slot of the AI manager holds the NPC manager; a scene without
// an AI manager gives null.
cNPCManager* NPCManagerOf(cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? static_cast<cNPCManager*>(ai->GetMember(AI_MEMBER_NPC_MANAGER)) : nullptr;
}

// The ray's contact point at its hit fraction.
COORD3 AlongRay(const COORD3& from, const COORD3& to, float fraction) { return from + (to - from) * fraction; }

}  // namespace

// Heading 0 looks along z: at a heading of a quarter turn, an offset of 1 moves the centre by 1
// along x. The height stays the attacker's.
COORD3 cCombatManager::GetAttackCentre(const cGameActor* attacker, const tAttackInfo& attack) {
    const float h = attacker->GetHeading();
    return attacker->GetPosition() + COORD3(std::sin(h), 0.0f, std::cos(h)) * attack.mPositionOffsetZ;
}

// The angle is measured from the attack's shifted centre, not from the attacker. A window of 90
// degrees centred on 0 admits 45 to each side. Wrap makes headings of 170 and -170 degrees lie 20
// apart, not 340.
bool cCombatManager::IsInAttackWindow(const cGameActor* attacker, const tAttackInfo& attack, const COORD3& centre,
                                      const COORD3& point) {
    const float centreHeading = attacker->GetHeading() + attack.mAngleWindowCenter * DEGREES;
    const float half = attack.mAngleWindowSize * 0.5f * DEGREES;
    const float heading = std::atan2(point.x - centre.x, point.z - centre.z);
    return std::fabs(Wrap(heading - centreHeading)) <= half;
}

// The reach grows with the fall, from 1.0 to the attack's radius. With a radius of 2.5 and a drop
// of 1.5 it is 1 + 1.5 * 0.5 = 1.75. Beyond it the rule comes back without the struck mark, and
// the caller skips the zombie.
cCombatManager::tAreaHitRule cCombatManager::ElbowDropTest(float distance, float angle, float dropHeight,
                                                           float attackRadius) {
    tAreaHitRule rule;
    const float k = dropHeight < 0.0f ? 0.0f : dropHeight > ELBOW_FULL_DROP ? ELBOW_FULL_DROP : dropHeight;
    const float reach = 1.0f + (attackRadius - 1.0f) * k / ELBOW_FULL_DROP;
    if (distance > reach) return rule;
    rule.mStruck = true;
    // The full crush lands within 50 degrees of the heading and 1.2 units, or in any direction
    // under 0.7. The damage factor keeps its default.
    if ((std::fabs(angle) < 0.8726646f && distance < 1.2f) || distance < 0.7f) {
        rule.mReaction = rule.mDeathReaction = REACTION_CRUSH_FORWARD;
        return rule;
    }
    rule.mDeathReaction = REACTION_FATAL_FRONT_KICK;
    // Bands run from near to far. For a reach of 1.75, zombies under 0.875 take 0.6 of the damage
    // and those under about 1.31 take 0.3.
    if (distance < reach * 0.5f) {
        rule.mReaction = REACTION_FRONT_KICK;
        rule.mDamageFactor = 0.6f;
    } else if (distance < reach * 0.75f) {
        rule.mReaction = REACTION_STAGGER_MEDIUM;
        rule.mDamageFactor = 0.3f;
    } else {
        // The outermost band only staggers; the hit is still sent, with its damage brought to
        // zero.
        rule.mReaction = REACTION_LIGHT_STAGGER;
        rule.mDamageFactor = 0.0f;
    }
    return rule;
}

// The reach grows from 1.25 to the attack's radius over a fall of 5.8, then is narrowed. With a
// radius of 3.25 and a drop of 2.9 the reach is 2.25. Dead ahead the narrowing is about 0.00015,
// so the limit stays close to 1.25.
cCombatManager::tAreaHitRule cCombatManager::JumpKickTest(float distance, float angle, float dropHeight,
                                                          float attackRadius) {
    tAreaHitRule rule;
    const float k = dropHeight < 0.0f ? 0.0f : dropHeight > KICK_FULL_DROP ? KICK_FULL_DROP : dropHeight;
    const float reach = KICK_MIN_REACH + (attackRadius - KICK_MIN_REACH) * k / KICK_FULL_DROP;
    if (distance > reach) return rule;
    const float narrowing = (std::fabs(angle) + HALF_TURN) * KICK_NARROWING;
    if (distance > KICK_MIN_REACH + (reach - KICK_MIN_REACH) * narrowing) return rule;
    rule.mStruck = true;
    // Within 45 degrees of the heading, or closer than 0.4 on any side, the kick lands in full.
    if (std::fabs(angle) < 0.7853982f || distance < 0.4f) {
        rule.mReaction = rule.mDeathReaction = REACTION_WEAPON_HEAVY;
        return rule;
    }
    // A glancing kick staggers without damage and is passed on as a light melee attack, because
    // the caller takes over an attack type of 0 or more.
    rule.mReaction = REACTION_LIGHT_STAGGER;
    rule.mDeathReaction = REACTION_FATAL_FRONT_KICK;
    rule.mDamageFactor = 0.0f;
    rule.mAttackType = ATTACK_MELEE_LIGHT;
    return rule;
}

// Casts a level ray from the attacker, raised off the ground, to above the point. Only the object
// this ray reports is judged: a hit on a zombie, on the world or on an ordinary prop does not
// block the blow.
bool cCombatManager::IsMeleeBlocked(const cGameActor* attacker, const COORD3& point) const {
    if (attacker == nullptr) return false;
    const COORD3 start = attacker->GetPosition() + COORD3(0.0f, BLOCK_RAY_RAISE, 0.0f);
    const COORD3 at = attacker->GetPosition();
    // The ray ends at the point's own horizontal distance: the offset itself, not scaled by it again.
    const COORD3 end = start + COORD3(point.x - at.x, 0.0f, point.z - at.z);
    cRayCastHit hit;
    if (!WorldRayCast(nullptr, start, end, &hit)) return false;
    const cDynamicProp* prop = GetOwningProp(hit.mObject);
    // Blocking volumes and the props that stay where they stand (dispensers, vending machines) stop a
    // blow through them.
    const cBaseItem* item = prop != nullptr ? prop->mItemDef : nullptr;
    return item != nullptr && (IsBlockingVolumeItem(item) || IsFixedInPlaceItem(item));
}

// Used for players and NPCs. Distance is measured in all three axes, while zombies are tested by
// horizontal distance and a height tolerance. The window counts only for arc attacks.
bool cCombatManager::IsActorInAttackRange(const cGameActor* victim, const cGameActor* attacker,
                                          const tAttackInfo& attack) const {
    if (victim == nullptr || attacker == nullptr || victim->IsInactive()) return false;
    const COORD3 centre = GetAttackCentre(attacker, attack);
    const COORD3 offset = victim->GetPosition() - centre;
    if (offset.Length() > attack.mAttackRadius) return false;
    return !attack.mIsArcAttack || IsInAttackWindow(attacker, attack, centre, victim->GetPosition());
}

// Zombies come first, then players, then NPCs, then the object rays. A single target attack stops
// at its first hit but still casts the object rays. A push-aside works on zombies alone.
void cCombatManager::ProcessRadiusAttack(cGameActor* attacker, const tAttackInfo& attack) {
    cHumanStatusInfo& status = attacker->GetStatusInfo();
    if (status.mCombatSuspended != 0) return;
    if (attack.mPushAsideAttack && ((status.IsInAnimStateSet22() && !status.IsInAnimStateSet650()) ||
                                    status.IsInAnimStateSet305()))
        return;
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (ai == nullptr) return;
    const float radiusSquared = attack.mAttackRadius * attack.mAttackRadius;
    // The attack's own height limit can widen the tolerance but not bring it below the minimum.
    const float tolerance = attack.mMaxHeightDiff > MIN_RADIUS_HEIGHT ? attack.mMaxHeightDiff : MIN_RADIUS_HEIGHT;
    // Drawn once for the whole attack, so the push-aside's skip spares all the zombies it applies
    // to or none of them.
    const float u = RandomFloat(1.0f);
    const COORD3 centre = GetAttackCentre(attacker, attack);
    const float heading = attacker->GetHeading();
    const bool pushAside = attack.mPushAsideAttack;
    const bool isPlayer = attacker->GetPlayerIndex() >= 0 && !attacker->IsNPC();
    // How far the attacker has come from where the jump began, taken as a positive height. The
    // elbow drop and the jump kicks turn it into reach.
    const float drop = std::fabs(status.mEventRecords.mJumpStartPosition.y - attacker->GetPosition().y);
    cDynamicProp* held = status.GetHeldObject();
    const cPlayerWeaponItem* heldWeapon =
        held != nullptr && held->mItemDef != nullptr ? held->mItemDef->As<cPlayerWeaponItem>() : nullptr;
    // The held prop counts as the source only when the current action belongs to that weapon. A
    // kick made while holding one names no prop.
    cProp* source = heldWeapon != nullptr && !status.mInUnarmedMove && status.mCurrentAction >= 0 &&
                            GetItemAction(heldWeapon, status.mCurrentAction) != nullptr
                        ? held
                        : nullptr;
    const cZombieManager* zombies = scene->GetZombieManager();
    for (int32_t n = 0; zombies != nullptr && n < zombies->GetUpdatingCount(); ++n) {
        cZombieInfo* zombie = zombies->GetUpdatingZombie(n);
        if (zombie == nullptr || !zombie->IsActive()) continue;
        // The region first: the cheapest test passes most of a crowd by.
        const COORD3 at = zombie->GetPosition();
        // Compares squared distances, and a zombie exactly on the radius is still inside.
        if (HorizontalDistanceSquared(centre, at) > radiusSquared || std::fabs(at.y - centre.y) > tolerance) continue;
        const bool alive = IsAlive(*zombie);
        // A dead zombie goes on only if its body may still be struck; further down only the elbow
        // drop does so.
        if (!alive && !zombie->CheckDeadBodyCondition()) continue;
        // A burning zombie can be struck even if it allows no melee or is already in its hurt
        // state.
        if (!IsBurning(*zombie)) {
            const int32_t damageState = TakingDamageState(*zombie);
            if (HasNoMelee(*zombie) || zombie->GetDesiredState() == damageState || IsTakingDamageNow(*zombie))
                continue;
        }
        if (attack.mIsArcAttack && !IsInAttackWindow(attacker, attack, centre, at)) continue;
        if (pushAside) {
            // Body types 22 to 26 do not give way to a push-aside.
            if (zombie->mBodyType >= 22 && zombie->mBodyType <= 26) continue;
            if (zombie->IsGasZombie() && (zombie->mFlags & 1) == 0 && !IsBurning(*zombie)) continue;
            if (isPlayer && IsAbovePushAsideThreshold(*attacker) && u > PUSH_ASIDE_SKIP_DRAW) continue;
        }
        if (alive) {
            // A push-aside does no damage of its own. The heavy skeleton kind then replaces the
            // figure with a fixed one, whatever the attack.
            float damage = pushAside ? 0.0f : GetMeleeDamage(attacker) * attack.mAttackEffectiveness;
            if (attacker->mSkeletonKind == SKELETON_KIND_HEAVY) damage = SKELETON_KIND_HEAVY_DAMAGE;
            tHitInfo hit = BuildStandardZombieHit(attacker, zombie, &attack, damage, source, UnitTowards(centre, at));
            const int32_t type = attack.mAttackType;
            if (type == ATTACK_ELBOW_DROP || type == ATTACK_DROP_KICK || type == ATTACK_JUMP_KICK) {
                const float distance = std::sqrt(HorizontalDistanceSquared(centre, at));
                // The bearing from the attack's centre to the zombie, relative to the attacker's
                // heading: 0 is straight ahead.
                const float angle = Wrap(std::atan2(at.x - centre.x, at.z - centre.z) - heading);
                const tAreaHitRule rule = type == ATTACK_ELBOW_DROP
                                              ? ElbowDropTest(distance, angle, drop, attack.mAttackRadius)
                                              : JumpKickTest(distance, angle, drop, attack.mAttackRadius);
                // The ray is cast only after the rule says the zombie is struck, which saves a
                // cast for each miss. Other attack types are not tested for blocking here.
                if (!rule.mStruck || IsMeleeBlocked(attacker, at)) continue;
                hit.mReaction = rule.mReaction;
                hit.mDeathReaction = rule.mDeathReaction;
                // Scales the damage built above: 50 with a factor of 0.3 becomes 15.
                hit.mDamage *= rule.mDamageFactor;
                if (rule.mAttackType >= 0) hit.mAttackType = rule.mAttackType;
            }
            hit.mHitMagnitude = GetHitMagnitude(attack);
            ai->ProcessHit(hit);
        } else {
            // A lying body is finished only by the elbow drop.
            if (attack.mAttackType != ATTACK_ELBOW_DROP) continue;
            // Ends a body with its own remaining health, without attack data or the drop's rules.
            FinishingHit(attacker, zombie, ATTACK_DUMMY);
        }
        // Reached only after a hit was sent, since every skipped zombie has already left this
        // pass. A miss therefore does not use up the single target.
        if (attack.mSingleTarget) {
            ProcessRadiusProps(attacker, &attack);
            return;
        }
    }
    // Other players are hit with the attack's own data, and the attacker is left out.
    if (!pushAside) {
        for (int32_t slot = 0; slot < NUM_PLAYER_SLOTS; ++slot) {
            cGameActor* victim = scene->GetPlayer(slot);
            if (victim == nullptr || victim == attacker || !IsActorInAttackRange(victim, attacker, attack)) continue;
            tHitInfo hit(&attack, victim, attacker, nullptr, tHitInfo::ClampAttackType(attack.mAttackType),
                         HeadingDifference(attacker->GetHeading(), victim->GetHeading()), attacker->GetPosition());
            hit.mHitMagnitude = GetHitMagnitude(attack);
            ai->ProcessHit(hit);
            if (attack.mSingleTarget) {
                ProcessRadiusProps(attacker, &attack);
                return;
            }
        }
    }
    const int32_t state = status.GetCurrentAnimState();
    const bool npcSkipped = state == NPC_SKIP_STATES[0] || state == NPC_SKIP_STATES[1];
    const cNPCManager* npcs = NPCManagerOf(scene);
    if (!pushAside && !npcSkipped && npcs != nullptr) {
        // NPCs meet the kicks and drops only ahead of the attacker.
        tAttackInfo copy = attack;
        // The copy takes the changed window, so the caller's attack and the object rays below keep
        // the original.
        const int32_t type = attack.mAttackType;
        if (type == ATTACK_ELBOW_DROP || type == ATTACK_DROP_KICK || type == ATTACK_JUMP_KICK) {
            copy.mIsArcAttack = true;
            copy.mAngleWindowSize = NPC_ARC_WINDOW;
            copy.mAngleWindowCenter = 0.0f;
        }
        // Without the radius mark on the attack the loop does not run at all.
        for (int32_t n = 0; copy.mRadiusAttack && n < npcs->GetCount(); ++n) {
            cGameActor* npc = npcs->GetEntry(n);
            // An NPC linked to the attacker is spared, as is the attacker when an NPC makes the
            // attack.
            if (npc == nullptr || npc == attacker || npc->GetStatusInfo().mLinkedActor.Get() == attacker) continue;
            if (!IsActorInAttackRange(npc, attacker, copy)) continue;
            tHitInfo hit(&copy, npc, attacker, nullptr, tHitInfo::ClampAttackType(copy.mAttackType),
                         HeadingDifference(attacker->GetHeading(), npc->GetHeading()), attacker->GetPosition());
            hit.mHitMagnitude = GetHitMagnitude(copy);
            ai->ProcessHit(hit);
            // Leaves only this loop, so the object rays below are still cast.
            if (copy.mSingleTarget) break;
        }
    }
    ProcessRadiusProps(attacker, &attack);
}

// Casts one level ray ahead for each listed height, and each ray deals its own hit. A push-aside
// touches no objects.
void cCombatManager::ProcessRadiusProps(cGameActor* attacker, const tAttackInfo* attack) {
    if (attacker == nullptr || attack == nullptr || attack->mPushAsideAttack) return;
    const COORD3 forward = attacker->GetObjectForwardVector();
    // The forward vector is flattened and brought back to unit length, so an attacker who leans
    // does not shorten the ray or tilt it.
    const COORD3 flat = UnitTowards(COORD3(0.0f, 0.0f, 0.0f), COORD3(forward.x, 0.0f, forward.z));
    for (const float raise : RADIUS_PROP_RAY_RAISES) {
        const COORD3 from = attacker->GetPosition() + COORD3(0.0f, raise, 0.0f);
        const COORD3 to = from + flat * RADIUS_PROP_RAY_LENGTH;
        cRayCastHit hit;
        if (!WorldRayCast(nullptr, from, to, &hit) || hit.mObject == nullptr) continue;
        const COORD3 contact = AlongRay(from, to, hit.mFraction);
        // A zombie's body is asked for first; only an object that belongs to no zombie is treated
        // as a prop.
        if (cZombieInfo* zombie = GetZombieOfObject(hit.mObject))
            MeleeHitZombieBody(attacker, zombie, hit.mObject, attack, forward, contact, -1);
        else if (cDynamicProp* prop = GetOwningProp(hit.mObject))
            MeleeHitProp(attacker, prop, attack, forward, contact);
    }
}

// A lying zombie is long and narrow, so the reach depends on the side the foot comes from. In line
// with its heading it is 1.10, square to it 0.65, and at 45 degrees 0.55 of one end's share gives
// way to 0.875.
float cCombatManager::StompReach(const COORD3& foot, const cZombieInfo& zombie) {
    const COORD3 at = zombie.GetPosition();
    float a = std::fabs(Wrap(std::atan2(at.x - foot.x, at.z - foot.z) - zombie.GetHeading()));
    // Folds the angle at a quarter turn, so coming from the head end and from the feet end count
    // alike.
    if (a > QUARTER_TURN) a = HALF_TURN - a;
    const float s = std::fmin(1.0f, a * 0.63661975f);
    return (1.0f - s) * 0.45f + 0.65f;
}

// Every downed zombie in reach is stomped. The kick target is only a fallback for when none was,
// and the object rays are cast in either case.
void cCombatManager::ProcessStomp(cGameActor* attacker, const tAttackInfo& attack) {
    cHumanStatusInfo& status = attacker->GetStatusInfo();
    if (status.mCombatSuspended != 0) return;
    cScene* scene = GetScene();
    cZombieInfo* kickTarget = nullptr;
    if (attacker->HasActiveAnimEvent(KICK_TARGET_EVENT)) {
        // Used only while the animation event is active, and dropped if the zombie is no longer
        // active.
        kickTarget = status.mKickTarget.Get();
        if (kickTarget != nullptr && !kickTarget->IsActive()) kickTarget = nullptr;
    }
    const COORD3 foot = attacker->GetPosition() + attacker->GetObjectForwardVector() * STOMP_AHEAD;
    const float tolerance = attack.mMaxHeightDiff > MIN_STOMP_HEIGHT ? attack.mMaxHeightDiff : MIN_STOMP_HEIGHT;
    bool stomped = false;
    const cZombieManager* zombies = scene != nullptr ? scene->GetZombieManager() : nullptr;
    for (int32_t n = 0; zombies != nullptr && n < zombies->GetUpdatingCount(); ++n) {
        cZombieInfo* zombie = zombies->GetUpdatingZombie(n);
        if (zombie == nullptr || !zombie->IsActive()) continue;
        const int32_t desired = zombie->GetDesiredState();
        // Skips zombies already headed for a hurt state, whichever of the three families they
        // belong to.
        if (desired == 5 || desired == 28 || desired == 45) continue;
        const int32_t kind = ZombieKind(*zombie);
        const bool down = (zombie->mFlags & cZombieInfo::FLAG_DEAD) != 0 || (zombie->mFlags & 4) != 0 ||
                          zombie->GetState() == DOWN_STATE;
        // Only zombies that are down, of kind 3 or 4, or playing a special animation set can be
        // stomped. Standing ones are left to the other attacks.
        if (!IsSpecialAnimType(*zombie) && kind != 3 && kind != 4 && !down) continue;
        const COORD3 at = zombie->GetPosition();
        const float reach = StompReach(foot, *zombie);
        if (HorizontalDistanceSquared(foot, at) > reach * reach || std::fabs(at.y - foot.y) > tolerance) continue;
        // The stomp comes first in the expression on purpose: with the flag in front, no zombie
        // after the first success would be struck.
        stomped = StompZombie(attacker, zombie, attack) || stomped;
    }
    if (!stomped && kickTarget != nullptr) StompZombie(attacker, kickTarget, attack);
    ProcessStompProps(attacker, attack);
}

// Returns true when a blow was dealt, either by taking a limb or as a standard hit, and false when
// the zombie cannot be struck now.
bool cCombatManager::StompZombie(cGameActor* attacker, cZombieInfo* zombie, const tAttackInfo& attack) {
    if (attacker == nullptr || zombie == nullptr) return false;
    if (!IsAlive(*zombie)) {
        // A body without health must also carry the dead flag and still be open to blows.
        if ((zombie->mFlags & cZombieInfo::FLAG_DEAD) == 0 || !zombie->CheckDeadBodyCondition()) return false;
    } else if (HasNoMelee(*zombie) || IsTakingDamageNow(*zombie)) {
        return false;
    }
    const float damage = GetMeleeDamage(attacker);
    COORD3 foot = attacker->GetPosition();
    // The striking foot's pose position, at the attacker's height.
    if (const MATRIX44* bone = attacker->FindBoneMatrix(attacker->FindBoneIndex(BONE_RIGHT_FOOT))) {
        foot = bone->GetTranslation();
        // Only the foot's place on the ground is wanted; the attacker's height keeps a raised foot
        // from lying too far off the limbs.
        foot.y = attacker->GetPosition().y;
    }
    const int32_t kind = ZombieKind(*zombie);
    if (IsSpecialAnimType(*zombie) || kind == 3 || kind == 4) {
        const float l = GetTuningLerpFactor();
        const float u = RandomFloat(1.0f);
        // The chance of the limb finisher is 0.35 + 0.9 * l, at most 1: 35 percent at l = 0, 80 at
        // 0.5 and certain from about 0.72. If the draw fails, or no limb is near enough, the
        // standard hit below is dealt instead.
        if (u >= 1.0f - std::fmin(1.0f, 0.9f * l + 0.35f) && StompExplodeLimbs(attacker, zombie, foot, 1, false)) {
            if (cCameraDirector* camera = GetScene() != nullptr ? GetScene()->GetCameraDirector() : nullptr)
                camera->ShakePreset(STOMP_SHAKE_PRESET);
            return true;
        }
    }
    ProcessStandardZombieHit(attacker, zombie, &attack, damage, nullptr, COORD3(0.0f, -1.0f, 0.0f), foot, 1.0f);
    return true;
}

// Takes up to count limbs near the foot, in the order of STOMP_LIMBS, and returns whether any was
// taken.
bool cCombatManager::StompExplodeLimbs(cGameActor* attacker, cZombieInfo* zombie, const COORD3& foot, int32_t count,
                                       bool allowTorso) {
    if (count < 1 || zombie == nullptr || !zombie->IsActive()) return false;
    cWeaponAttackWorld& world = WeaponAttackWorld();
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    // Starts at six and falls by one for each limb missing or taken. At the torso it therefore
    // counts the torso and whatever else still hangs on: 1 means the torso is alone.
    int32_t attached = static_cast<int32_t>(std::size(STOMP_LIMBS));
    int32_t removed = 0;
    for (const int32_t limb : STOMP_LIMBS) {
        if (!world.HasLimb(zombie, limb)) {
            --attached;
            continue;
        }
        // The torso goes last: never while another limb still hangs on.
        if (limb == TORSO_LIMB && !allowTorso && attached > 1) break;
        // A limb out of reach is passed by but stays in the count, so it still protects the torso.
        if (!(world.GetLimbDistance(zombie, limb, foot) < STOMP_LIMB_REACH)) continue;
        if (broadcasts != nullptr) {
            cZombieExplodeLimbsBroadcastEvent event;
            // Each limb goes in an event of its own, with just that limb's bit set.
            event.Set(GetScene(), 4, 1.0f, COORD3(0.0f, 0.0f, 1.0f), 1 << limb, zombie, attacker, nullptr);
            broadcasts->Broadcast(event, __FILE__, __LINE__);
        }
        // The limb event takes the limb, and this hit takes the health left. It is dealt even
        // without a broadcast manager.
        FinishingHit(attacker, zombie, ATTACK_STOMP);
        --attached;
        ++removed;
        if (limb == TORSO_LIMB)
            if (cCameraDirector* camera = GetScene() != nullptr ? GetScene()->GetCameraDirector() : nullptr)
                camera->ShakePreset(STOMP_TORSO_SHAKE_PRESET);
        if (removed >= count) break;
    }
    return removed > 0;
}

// Only a true stomp looks for objects. Each ray starts one unit above the attacker's feet, some
// way ahead, and runs straight down.
void cCombatManager::ProcessStompProps(cGameActor* attacker, const tAttackInfo& attack) {
    if (attack.mAttackType != ATTACK_STOMP) return;
    const COORD3 forward = attacker->GetObjectForwardVector();
    for (const float ahead : STOMP_RAY_AHEAD) {
        const COORD3 from = attacker->GetPosition() + forward * ahead + COORD3(0.0f, 1.0f, 0.0f);
        const COORD3 to = from - COORD3(0.0f, STOMP_RAY_LENGTH, 0.0f);
        cRayCastHit hit;
        if (!WorldRayCast(nullptr, from, to, &hit) || hit.mObject == nullptr) continue;
        // The ray reports only a fraction of its length, from which the contact point is worked
        // out for the hit.
        const COORD3 contact = AlongRay(from, to, hit.mFraction);
        if (cZombieInfo* zombie = GetZombieOfObject(hit.mObject))
            MeleeHitZombieBody(attacker, zombie, hit.mObject, &attack, forward, contact, -1);
        else if (cDynamicProp* prop = GetOwningProp(hit.mObject))
            MeleeHitProp(attacker, prop, &attack, forward, contact);
    }
}

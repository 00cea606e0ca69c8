// Hit processing: every blow, bite, throw, blob and explosion passes through cAIManager::ProcessHit,
// which turns the hit record into a reaction, a damage and the broadcast events that apply them on
// every machine.
#include <algorithm>
#include <cmath>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/combatmanager/combatmanager.h"
#include "source/common/ai/combatmanager/zombiehitreaction.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/playerconditionmanager/playerconditionmanager.h"
#include "source/common/ai/zombiedamage.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/attackinfo.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/level.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"

namespace {

// The file name every hit event's trace names, with the lines the sends have always reported.
constexpr const char* HIT_EVENT_FILE = "source/common/ai/aimanager";
constexpr int32_t LINE_ACTOR_HIT_ACTOR = 6812;
constexpr int32_t LINE_BLOB_HIT_ACTOR = 6823;
constexpr int32_t LINE_SLOT_MACHINE_DETACH = 6831;
constexpr int32_t LINE_ZOMBIE_TAKING_DAMAGE = 6839;
constexpr int32_t LINE_ZOMBIE_HEALTH_CHANGE = 6849;
constexpr int32_t LINE_ZOMBIE_HIT_ACTOR = 6864;
constexpr int32_t LINE_PLAYER_HEALTH_CHANGE = 6870;
constexpr int32_t LINE_WALL_OF_FIRE = 6886;
constexpr int32_t SLOT_MACHINE_DETACH_ZOMBIE = 150;

// An animation event during which a zombie or actor takes no damage at all.
constexpr uint32_t ANIM_EVENT_NO_DAMAGE = 0xdb77fe17u;
// An animation event during which a zombie taking damage still reacts.
constexpr uint32_t ANIM_EVENT_KEEP_REACTING = 0xe66014adu;
// The definition of the grappling zombie whose reacting bite deals 100.
constexpr uint32_t HEAVY_GRAPPLER_DEFINITION = 0x8205409eu;
constexpr int32_t ARENA_LEVEL_ID = 4;
constexpr int32_t MINIGAME_KIND_NO_CLAMP = 5;
constexpr float MASSIVE_DAMAGE = 5000.0f;

// This and the next two helpers accept null and answer false, so callers can pass hit.mAttacker or
// hit.mVictim without a test. A true answer also proves the pointer is set.
bool IsBoss(const cGameActor* actor) { return actor != nullptr && actor->IsPlayerControlState2(); }
bool IsSurvivor(const cGameActor* actor) { return actor != nullptr && actor->IsPlayerControlState0(); }
bool IsPlayer(const cGameActor* actor) { return actor != nullptr && actor->IsPlayer(); }
// Kind 22 is left out because the code handles it separately wherever it matters.
bool IsGrapplerKind(int32_t kind) { return kind >= 23 && kind <= 26; }
bool IsBlobKind25(int32_t kind) { return kind == 3 || kind == 10 || kind == 13 || kind == 46 || kind == 102; }

// mIgnored and the attack type are left alone, so a cleared hit still runs through the rest of
// processing unless the caller also marks it ignored.
void ClearOutcome(tHitInfo& hit) {
    hit.mDamage = 0.0f;
    hit.mCausesReaction = false;
    hit.mReactionBlocked = false;
}

// The arguments are x then z, so heading 0 points along +z and a target at +x gives about 1.57.
// Height plays no part.
float HeadingFromTo(const COORD3& from, const COORD3& to) { return std::atan2(to.x - from.x, to.z - from.z); }

}  // namespace

float cHitServices::RandomUnit() { return RandomFloat(1.0f); }

// Without a condition manager nothing objects, so the reaction is allowed.
bool cHitServices::PlayerConditionAllowsReaction(const tHitInfo& hit) {
    return mConditions ? mConditions->AllowsReaction(hit) : true;
}

cProp* cHitServices::FindPropByInstanceId(int32_t id) {
    return mEnvironment != nullptr && id != -1 ? mEnvironment->GetPropByInstanceId(id) : nullptr;
}

int32_t cHitServices::GetPropInstanceId(const cProp* prop) { return prop != nullptr ? prop->GetInstanceId() : -1; }

cDynamicProp* cHitServices::AsDynamicProp(cProp* prop) {
    return prop != nullptr ? static_cast<cDynamicProp*>(prop->AsDynamicProp()) : nullptr;
}

// A null prop or one without a transform gives the origin, which callers cannot tell from a real
// position there.
COORD3 cHitServices::GetPropPosition(const cProp* prop) {
    return prop != nullptr && prop->mTransform != nullptr ? prop->mTransform->mPosition : COORD3(0.0f, 0.0f, 0.0f);
}

// Both managers are looked up again on each call, so the shared services object follows a manager
// that is replaced or goes away. Fetch the services through here rather than reading mHitServices
// directly.
cHitServices& cAIManager::GetHitServices() {
    mHitServices->mEnvironment = GetEnvironmentManager();
    mHitServices->mConditions = GameMember<cPlayerConditionManager>(AI_MEMBER_PLAYER_CONDITION_MANAGER);
    return *mHitServices;
}

// Returns 1 when an event was broadcast and 0 when the hit was ignored or nothing needed sending.
// The steps write into the same record and each reads what earlier ones left there, so their order
// matters.
int32_t cAIManager::ProcessHit(tHitInfo& hit) {
    cHitServices& services = GetHitServices();
    // This must be saved before the type is rewritten to stagger, knockback or thrown-off below.
    // The actor-hit-actor event carries it beside the final type.
    hit.mOriginalAttackType = hit.mAttackType;
    // A blob that names only a prop is credited to whoever holds the prop, or failing that to its
    // last thrower. Finding an attacker also changes the event sent, from the blob event to the
    // actor-hit-actor one.
    if (hit.mAttacker == nullptr && hit.mAttackType == tHitInfo::HIT_TYPE_BLOB) {
        if (cProp* prop = services.FindPropByInstanceId(hit.mSourcePropId)) {
            hit.mSource = prop;
            hit.mAttacker = services.GetPropHolder(prop);
            if (hit.mAttacker == nullptr) hit.mAttacker = services.GetPropLastThrower(prop);
        }
    }
    // The reported damage is kept because ComputeDamage overwrites it, and the second reaction
    // test further down compares the two.
    const float oldDamage = hit.mDamage;
    // The reaction comes first because the damage functions read mCausesReaction, often giving 0
    // without it. IsHitIgnored then needs both results.
    hit.mCausesReaction = DecideReaction(hit);
    hit.mDamage = ComputeDamage(hit);
    hit.mIgnored = IsHitIgnored(hit);

    cGameActor* victim = hit.mVictim;
    cHumanStatusInfo* status = victim ? &victim->GetStatusInfo() : nullptr;
    // A protected zombie loses damage and reaction, but the hit is not marked ignored, so a slot
    // machine detach can still be sent for it.
    if (hit.mVictimZombie != nullptr && hit.mVictimZombie->HasActiveAnimEvent(ANIM_EVENT_NO_DAMAGE)) ClearOutcome(hit);
    // An actor in this animation state drops the hit altogether. Object hits keep their damage,
    // though DecideReaction has already refused them a reaction.
    if (status != nullptr && status->IsInAnimStateSet376(true) && !hit.mFromObject) {
        hit.mIgnored = true;
        ClearOutcome(hit);
    }
    // Kinds 23 to 26 deal three quarters with a grapple or an object, so 100 becomes 75.
    if (hit.mAttackerZombie != nullptr && IsGrapplerKind(hit.mAttackerZombie->mKind) &&
        (hit.mAttackType == tHitInfo::HIT_TYPE_GRAPPLE || hit.mFromObject)) {
        hit.mDamage *= 0.75f;
    }

    // True when the victim is riding and the hit would use up the remaining health: 80 damage
    // against 80 health counts, 79 does not.
    const bool lethalRideHit =
        status != nullptr && status->mRide != nullptr && status->GetHealth() - hit.mDamage <= 0.0f;
    // The final damage picks between stagger and knockback: 99 staggers, 100 knocks back. Zombie
    // victims keep their type, and a lethal hit on a rider goes to the branch below even when this
    // switch is off.
    if (!gConfig.diable_knockback_reaction &&
        (hit.mAttackType == tHitInfo::HIT_TYPE_KNOCKBACK_REACTION || hit.mFromObject) && hit.mVictimZombie == nullptr &&
        !lethalRideHit) {
        hit.mAttackType = hit.mDamage < 100.0f ? tHitInfo::HIT_TYPE_STAGGER : tHitInfo::HIT_TYPE_KNOCKBACK;
    } else if (lethalRideHit) {
        if (gConfig.enable_prolog_experience) {
            hit.mAttackType = tHitInfo::HIT_TYPE_STAGGER;
            hit.mCausesReaction = false;
        } else {
            // The knockback type matters to both later steps: DecideKnockback applies the push,
            // then RedirectRiderHit turns it into a thrown-off hit unless the rider is a boss.
            hit.mCausesReaction = true;
            hit.mAttackType = tHitInfo::HIT_TYPE_KNOCKBACK;
        }
    }

    // The minigame is offered the hit only if the battle declines it. Both get the record with its
    // type and damage settled, but before the hold and knockback rules below.
    if (!services.OfferHitToBattle(hit)) services.OfferHitToMinigame(hit);

    // A held victim struck by a kind 22 zombie either breaks free or passes to the next hold mode.
    // In online co-op, 40 damage becomes 80 with a reaction and the hold ends. Otherwise mode 1
    // becomes 3 and this hit costs nothing.
    if (status != nullptr && status->mHoldMode == 1 && hit.mAttackerZombie != nullptr &&
        hit.mAttackerZombie->mKind == 22 && hit.mAttackType == tHitInfo::HIT_TYPE_HELD && !hit.mIgnored) {
        if (services.IsOnlineCoop()) {
            status->mHoldMode = 0;
            hit.mDamage *= 2.0f;
            hit.mCausesReaction = true;
            OnNotify100(victim, 0);
        } else {
            status->mHoldMode = 3;
            hit.mDamage = 0.0f;
            hit.mCausesReaction = false;
        }
    }

    // Knockback must come before the rider redirect. DecideKnockback acts only on the knockback
    // type, which RedirectRiderHit replaces, so in the other order a thrown rider would get no
    // push.
    DecideKnockback(hit);
    RedirectRiderHit(hit);
    if (hit.mIgnored) return 0;

    // The damage is recorded on the victim actor, or on the attacking player when a zombie was
    // hit. This happens before the switches and the clamp below, so the record sees the damage
    // ahead of those changes.
    if (status != nullptr) {
        status->RecordDamage(hit);
    } else if (hit.mVictimZombie != nullptr && IsPlayer(hit.mAttacker)) {
        hit.mAttacker->GetStatusInfo().RecordDamage(hit);
    }

    // A player who would be left under 10 health takes nothing instead. At 50 health, 41 damage
    // becomes 0 while 40 stands and leaves 10. The status is set here because IsPlayer is false
    // for a null victim.
    if (gConfig.disable_death_sequence && IsPlayer(victim) && status->GetHealth() - hit.mDamage < 10.0f) {
        hit.mDamage = 0.0f;
    }
    // The massive damage switch applies to zombies as well as bosses. The ignore switch comes
    // second, so for a boss it wins when both are on.
    if (IsBoss(victim) || hit.mVictimZombie != nullptr) {
        if (gConfig.massive_boss_damage) hit.mDamage = MASSIVE_DAMAGE;
        if (IsBoss(victim) && gConfig.ignore_boss_damage) hit.mDamage = 0.0f;
    }
    // A player hit that grew during processing gets a second chance to react. For example, 20
    // reported without an attacker becomes 30 under a damage factor of 1.5, and the shorter list
    // of tests is tried.
    if (IsPlayer(victim) && oldDamage < hit.mDamage && !hit.mCausesReaction)
        hit.mCausesReaction = CoolDownReaction(hit);
    // Clamping follows the reaction test because CoolDownReaction must judge whether the full
    // damage is lethal. From here on a clamped hit no longer looks lethal.
    hit.mDamage = ClampPlayerDamage(victim, hit.mDamage);

    if (IsPlayer(victim) && (status->mCarriedObject != nullptr || status->IsInAnimState729())) {
        if (hit.mAttackType == tHitInfo::HIT_TYPE_THROWN_OFF || hit.mAttackType == tHitInfo::HIT_TYPE_KNOCKBACK) {
            // The carried object may be null here, since the animation state alone is enough to
            // enter this block.
            services.GroupCarrierWithObject(victim, status->mCarriedObject);
            const bool resists = IsBoss(hit.mAttacker) || status->IsInAnimState729();
            // This replaces the earlier decision. Outside the prologue the player reacts to a
            // lethal hit, or to one not from an object when the attacker is a boss or the player
            // is in this animation state.
            hit.mCausesReaction = !gConfig.enable_prolog_experience &&
                                  (status->GetHealth() - hit.mDamage <= 0.0f || (resists && !hit.mFromObject));
        }
    }
    return SendHitEvents(hit);
}

// The record is changed as well as read: a refusal may clear the damage or mark the reaction
// blocked. Lethality is judged here on the damage as reported, since ComputeDamage has not run
// yet.
bool cAIManager::DecideReaction(tHitInfo& hit) {
    cHitServices& services = GetHitServices();
    if (cGameActor* victim = hit.mVictim) {
        const cHumanStatusInfo& status = victim->GetStatusInfo();
        // A blob that the victim's filter turns down has no effect at all. Bosses skip the filter.
        if (!IsBoss(victim) && hit.mAttackType == tHitInfo::HIT_TYPE_BLOB && !status.HitFilterAccepts(hit)) {
            ClearOutcome(hit);
            return false;
        }
        // With mDeathCheck off, no hit is passed on as lethal, whatever its damage.
        const bool lethal = status.mDeathCheck && status.GetHealth() - hit.mDamage <= 0.0f;
        // The reaction lock does not hold back survivors. With the timed cool-down on, more than
        // one second must pass since the stamp: stamped at 10.0, a hit at 10.8 is refused and one
        // at 11.2 may react.
        bool reacts = (!status.mReactionLock || IsSurvivor(victim)) && !status.IsInAnimStateSet33() && !status.mBusy &&
                      (!status.mTimedCoolDown || SceneClock() - status.mCoolDownStamp > 1.0f) &&
                      status.CanReactToHit(lethal, hit);
        if (status.IsInAnimStateSet376(true)) {
            reacts = false;
            hit.mReactionBlocked = true;
        }
        if (reacts) reacts = services.PlayerConditionAllowsReaction(hit);
        // Survivors of kind 8 do not react to zombie attacks, even when all the tests above
        // passed.
        if (IsSurvivor(victim) && victim->mActorKind == 8 && hit.mAttackerZombie != nullptr) reacts = false;
        return reacts;
    }
    cZombieInfo* zombie = hit.mVictimZombie;
    // A zombie without update info cannot react, though SendHitEvents can still lower its health.
    if (zombie == nullptr || zombie->GetUpdateInfo() == nullptr) return false;
    const tZombieUpdateInfo& update = *zombie->GetUpdateInfo();
    // A zombie already reacting, or one being shoved, is not put into a new reaction. Object hits,
    // reaction 38, and a killing hit whose death reaction is 38 skip this test.
    if (!hit.mFromObject && hit.mReaction != 38 && (hit.mDeathReaction != 38 || hit.mDamage < zombie->mHealth) &&
        (update.mReaction || hit.mAttackType == tHitInfo::HIT_TYPE_SHOVE ||
         (zombie->IsTakingDamage() && !zombie->HasActiveAnimEvent(ANIM_EVENT_KEEP_REACTING) &&
          !zombie->IsProtected()))) {
        // Only reactions 11 and 55 may break in on what the zombie is doing.
        return hit.mReaction == 11 || hit.mReaction == 55;
    }
    const bool queenBeeJar = hit.mSource != nullptr && services.IsPropNamed(hit.mSource, "QueenBeeJar");
    // For these zombies the jar does nothing unless their flag is set. The damage must be zeroed
    // here because ComputeDamage passes a zombie victim's damage through.
    if (queenBeeJar && (zombie->mFlags & cZombieInfo::FLAG_QUEEN_BEE_PROOF) == 0 &&
        (zombie->mKind == 22 || zombie->IsBodyType23To26())) {
        hit.mDamage = 0.0f;
        return false;
    }
    if (hit.mAttackDef == nullptr || !hit.mAttackDef->mPushAsideAttack) return true;
    return zombie->CanBeGrabbed();
}

// For an actor victim the first matching source decides: blob, attacking actor, attacking zombie,
// then the damage as reported. For a zombie victim the reported damage stands, as the hitting code
// has already worked it out.
float cAIManager::ComputeDamage(tHitInfo& hit) {
    if (cGameActor* victim = hit.mVictim) {
        float damage;
        if (hit.mAttackType == tHitInfo::HIT_TYPE_BLOB) {
            damage = ComputeBlobDamage(hit);
        } else if (hit.mAttacker != nullptr) {
            damage = ComputeActorAttackDamage(hit);
        } else if (hit.mAttackerZombie != nullptr) {
            damage = ComputeZombieAttackDamage(hit);
        } else {
            damage = hit.mDamage;
        }
        // The victim's factor comes before the player's theme bonus, which removes a share of the
        // result: 100 with factor 0.5 and bonus 0.2 gives 50, then 40.
        damage *= victim->GetStatusInfo().mDamageFactor;
        if (IsPlayer(victim)) damage -= GetHitServices().SumThemeBonus140(victim) * damage;
        return damage;
    }
    // Reaction 46 from a source prop does no damage to a gas zombie, but it does not cancel the
    // reaction.
    if (hit.mVictimZombie != nullptr && hit.mVictimZombie->IsGasZombie() && hit.mSource != nullptr &&
        hit.mReaction == 46) {
        return 0.0f;
    }
    return hit.mDamage;
}

// A missing victim counts as blocked, so callers may use hit.mVictim once this returns false. If a
// player or survivor is the victim, or a survivor attacks, the hit must also cause a reaction,
// while a player's blow on a boss lands without one. DecideReaction must therefore have run.
bool cAIManager::IsHitBlocked(const tHitInfo& hit) {
    const cGameActor* victim = hit.mVictim;
    if (victim == nullptr) return true;
    const cHumanStatusInfo& status = victim->GetStatusInfo();
    const bool open = status.mVulnerable && !status.BlocksHit(hit);
    const bool involvesFriends = IsSurvivor(victim) || IsPlayer(victim) || IsSurvivor(hit.mAttacker);
    return !(open && (hit.mCausesReaction || !involvesFriends));
}

float cAIManager::ComputeBlobDamage(tHitInfo& hit) {
    if (IsHitBlocked(hit)) return 0.0f;
    cHitServices& services = GetHitServices();
    float damage = hit.mDamage;
    // A collision kind from -2 to 105 replaces the reported damage: kind 10 gives 25, kind 11
    // gives 0. The default of -1 is in that range too, so it gives 0. Any other kind, such as 200,
    // keeps the reported value.
    if (hit.mCollisionKind >= -2 && hit.mCollisionKind <= 105) damage = IsBlobKind25(hit.mCollisionKind) ? 25.0f : 0.0f;
    // The prop's own impact damage overrides the figure above, but only when the service reports
    // that it has one.
    if (cProp* prop = services.FindPropByInstanceId(hit.mSourcePropId)) {
        float impact = 0.0f;
        if (services.GetImpactDamage(prop, &impact)) damage = impact;
    }
    if (hit.mVictim != nullptr && !IsBoss(hit.mVictim) && !hit.mVictim->GetStatusInfo().HitFilterAccepts(hit)) {
        return 0.0f;
    }
    // A reduction of 0.25 turns 25 into 18.75, and anything above 1 counts as 1 and leaves 0. A
    // negative reduction skips the scaling, so it cannot raise the damage.
    if (hit.mDamageReduction >= 0.0f) damage *= 1.0f - std::min(hit.mDamageReduction, 1.0f);
    return damage;
}

// The source prop decides first, then a shot, then the zombie class's own attack damage. That last
// one needs a reaction; a bare attack without it deals 0.
float cAIManager::ComputeZombieAttackDamage(tHitInfo& hit) {
    if (IsHitBlocked(hit)) return 0.0f;
    cHitServices& services = GetHitServices();
    cZombieInfo* zombie = hit.mAttackerZombie;
    float damage;
    if (hit.mSource != nullptr) {
        damage = services.GetAttackDamage(hit.mSource, hit.mAttacker, hit, 1, 2);
    } else if (hit.mShot != nullptr) {
        damage = ComputeProjectileDamage(hit);
    } else if (hit.mCausesReaction) {
        // If the scene, its zombie manager or the class entry is missing, the damage reported with
        // the hit is used.
        const cZombieManager* zombies = mScene ? mScene->GetZombieManager() : nullptr;
        const cZombieClassItem* group = zombies && zombie ? zombies->GetZombieGroup(zombie->mKind) : nullptr;
        damage = group ? group->mAttackDamage : hit.mDamage;
    } else {
        damage = 0.0f;
    }
    if (zombie == nullptr) return damage;
    // A reacting hit from kind 22 overrides the figure worked out above: 100 for the one
    // definition, otherwise 50 when a prop delivered it.
    if (hit.mCausesReaction && zombie->mKind == 22) {
        if (zombie->mDefinitionHash == HEAVY_GRAPPLER_DEFINITION) {
            damage = 100.0f;
        } else if (hit.mSource != nullptr) {
            damage = 50.0f;
        }
    }
    // The victim is known to be set because IsHitBlocked answers true without one.
    cHumanStatusInfo& status = hit.mVictim->GetStatusInfo();
    // Zombies outside kinds 22 to 26 can be repelled. Clearing the reaction along with the damage
    // matters: IsHitIgnored needs both gone to drop the hit.
    if ((zombie->mKind < 22 || zombie->mKind > 26) && status.IsRepelling(zombie)) {
        if (status.mHoldsRepellingObject) status.RememberRepelledZombie(zombie);
        damage = 0.0f;
        hit.mCausesReaction = false;
    }
    if (IsSurvivor(hit.mVictim)) damage *= services.GetSurvivorDamageFactor();
    return damage;
}

// hit.mShot must be set, and the callers here test it first.
float cAIManager::ComputeProjectileDamage(tHitInfo& hit) {
    cHitServices& services = GetHitServices();
    const tHitProjectile& projectile = *hit.mShot;
    float damage = projectile.mBaseDamage;
    if (projectile.mOwnerProp != nullptr && services.HasDefinition(projectile.mOwnerProp)) {
        // The flat bonus is added before the best bonus scales the sum: base 40, flat 10 and best
        // 0.5 give 1.5 * 50 = 75.
        damage = (services.GetBestThemeBonus(projectile.mOwnerProp) + 1.0f) *
                 (services.GetThemeBonus136(projectile.mOwnerProp) + damage);
    }
    if (const cZombieInfo* zombie = hit.mVictimZombie) {
        // An attacker without mStrength gets about a third more against zombies, so 30 becomes
        // 39.9.
        if (hit.mAttacker != nullptr && !hit.mAttacker->GetStatusInfo().mStrength) damage *= 1.33f;
        if (zombie->HasActiveAnimEvent(ANIM_EVENT_NO_DAMAGE)) damage = 0.0f;
    } else if (hit.mVictim != nullptr && hit.mVictim->HasActiveAnimEvent(ANIM_EVENT_NO_DAMAGE)) {
        damage = 0.0f;
    }
    return damage;
}

// hit.mAttacker must be set, since a bare blow reads its status. The branches run from most to
// least specific, and the caps after them apply whichever branch set the damage.
float cAIManager::ComputeActorAttackDamage(tHitInfo& hit) {
    if (IsHitBlocked(hit)) return 0.0f;
    cHitServices& services = GetHitServices();
    cGameActor* attacker = hit.mAttacker;
    cGameActor* victim = hit.mVictim;
    const bool friendVictim = IsPlayer(victim) || IsSurvivor(victim);
    float damage = hit.mDamage;
    if (hit.mUseThrowStrength && hit.mSource != nullptr) {
        // An actor struck by their own throw keeps the reported damage. Anyone else takes the
        // prop's throw strength, except that the jar does nothing to a boss.
        if (attacker != victim || attacker == nullptr || victim == nullptr) {
            damage = IsBoss(victim) && services.IsPropNamed(hit.mSource, "QueenBeeJar")
                         ? 0.0f
                         : services.GetThrowStrength(hit.mSource);
            if (attacker != nullptr && victim != nullptr && attacker != victim && friendVictim &&
                !hit.mCausesReaction) {
                damage = 0.0f;
            }
        }
    } else if (hit.mShot != nullptr) {
        damage = ComputeProjectileDamage(hit);
    } else if (hit.mAttackType == tHitInfo::HIT_TYPE_BLOB && victim != nullptr) {
        damage = ComputeBlobDamage(hit);
    } else if (hit.mSource != nullptr) {
        damage = services.GetAttackDamage(hit.mSource, attacker, hit, 1, 1);
        if (friendVictim && !hit.mCausesReaction && !hit.mForceDamage) damage = 0.0f;
        // A special weapon can cost a player 150 at most from this step, before the caps further
        // down.
        if (IsPlayer(victim) && services.IsSpecialWeapon(hit.mSource)) damage = std::min(damage, 150.0f);
    } else if (hit.mAttackType != tHitInfo::HIT_TYPE_NO_MELEE) {
        // A bare blow deals the combat manager's base melee damage of the attacker: the unarmed move's
        // power for a player, the held weapon's damage, or the character's own melee damage.
        const cHumanStatusInfo& attackerStatus = attacker->GetStatusInfo();
        const cCombatManager* combat = GetCombatManager();
        const float base = combat != nullptr ? combat->GetMeleeDamage(attacker) : 0.0f;
        // Without an attack block the base is used unscaled. With one, a base of 40 and an
        // effectiveness of 1.5 give 60. An attacker who cannot attack deals 0.
        const float multiplier = hit.mAttackDef ? hit.mAttackDef->mAttackEffectiveness : 1.0f;
        damage = attackerStatus.mCanAttack ? base * multiplier : 0.0f;
    }

    // A player's hit on a survivor is limited to a fifth of the survivor's maximum health and to
    // 125, whichever is lower. With a maximum of 500, 300 damage becomes 100; with 1000, it
    // becomes 125.
    if (IsSurvivor(victim) && IsPlayer(attacker)) {
        const cHumanStatusInfo& status = victim->GetStatusInfo();
        if (status.IsInAnimStateSet491()) damage *= 0.1f;
        damage = std::min(damage, 0.2f * status.mMaxHealth);
        damage = std::min(damage, 125.0f);
    }
    if (friendVictim && IsSurvivor(attacker)) {
        const float limit = attacker->GetStatusInfo().mWeaponDamageLimit;
        // A limit of 0 or less means no limit, not no damage.
        if (limit > 0.0f) damage = std::min(damage, limit);
        if (IsSurvivor(victim)) {
            const int32_t party = services.GetNPCPartySize();
            // Survivors rarely hurt each other, and less often in a larger party: the damage stays
            // only when the draw is at most 1 / (party + 2). With a party of 2, any draw above
            // 0.25 makes it 0.
            if (!(services.RandomUnit() <= 1.0f / static_cast<float>(party + 2))) damage = 0.0f;
        }
    }
    // One player can cost another at most 100 per hit. Self-inflicted hits and the knockback
    // reaction type are exempt.
    if (IsPlayer(victim) && IsPlayer(attacker) && attacker != victim &&
        hit.mAttackType != tHitInfo::HIT_TYPE_KNOCKBACK_REACTION) {
        damage = std::min(damage, 100.0f);
    }
    return damage;
}

// Without an actor victim the answer is false, so a zombie hit with neither damage nor reaction
// still goes on to SendHitEvents.
bool cAIManager::IsHitIgnored(const tHitInfo& hit) {
    const cGameActor* victim = hit.mVictim;
    if (victim == nullptr) return false;
    const cHumanStatusInfo& status = victim->GetStatusInfo();
    if (status.mIgnoreHits) return true;
    // Comparing with exactly 0 works because the refusing branches return a literal 0, which later
    // scaling leaves unchanged.
    if (!hit.mCausesReaction && hit.mDamage == 0.0f) return true;
    return !IsBoss(victim) && hit.mAttackType == tHitInfo::HIT_TYPE_BLOB && !status.HitFilterAccepts(hit);
}

// At 30 health, 50 damage is cut to 29. A player at 1 health or below gets no such help and can be
// killed. The arena level, the one minigame kind, actors already down and anyone but a player take
// the damage unchanged.
float cAIManager::ClampPlayerDamage(cGameActor* victim, float damage) {
    const cLevel* level = cLevel::Instance();
    if (level != nullptr && level->GetLevelId() == ARENA_LEVEL_ID) return damage;
    if (GetHitServices().GetMinigameKind() == MINIGAME_KIND_NO_CLAMP) return damage;
    if (victim == nullptr || victim->IsDown() || !victim->IsPlayer()) return damage;
    const float health = victim->GetStatusInfo().GetHealth();
    // A player above 1 health survives any single hit with 1 health.
    if (health > 1.0f && health - damage < 1.0f) return health - 1.0f;
    return damage;
}

// A shorter form of DecideReaction for a player whose damage has risen. It leaves out the
// one-second cool-down and the player condition test, and judges lethality without asking
// mDeathCheck.
bool cAIManager::CoolDownReaction(tHitInfo& hit) {
    cGameActor* victim = hit.mVictim;
    if (victim == nullptr) return false;
    const cHumanStatusInfo& status = victim->GetStatusInfo();
    if (!IsBoss(victim) && hit.mAttackType == tHitInfo::HIT_TYPE_BLOB && !status.HitFilterAccepts(hit)) {
        ClearOutcome(hit);
        return false;
    }
    return !status.mReactionLock && !status.IsInAnimStateSet33() && !status.mBusy &&
           status.CanReactToHit(status.GetHealth() - hit.mDamage <= 0.0f, hit);
}

void cAIManager::DecideKnockback(tHitInfo& hit) {
    if (hit.mAttackType != tHitInfo::HIT_TYPE_KNOCKBACK || hit.mIgnored) return;
    cHitServices& services = GetHitServices();
    // The push starts from the object for an object hit, otherwise from the attacker, the zombie
    // or the source, in that order. If none is set, the point already in the record stays.
    if (hit.mFromObject && hit.mSource != nullptr) {
        hit.mRerodiHitDamageSourcePos = services.GetPropPosition(hit.mSource);
    } else if (hit.mAttacker != nullptr) {
        hit.mRerodiHitDamageSourcePos = hit.mAttacker->GetPosition();
    } else if (hit.mAttackerZombie != nullptr) {
        hit.mRerodiHitDamageSourcePos = hit.mAttackerZombie->GetPosition();
    } else if (hit.mSource != nullptr) {
        hit.mRerodiHitDamageSourcePos = services.GetPropPosition(hit.mSource);
    }
    cGameActor* victim = hit.mVictim;
    // A zombie victim gets only the source point; the rest needs an actor's status.
    if (victim == nullptr) return;
    cHumanStatusInfo& status = victim->GetStatusInfo();
    // A rider is pushed away from the mount, not from the attacker. The distance and air time
    // replace the record's defaults of 2.0 and 0.77.
    if (status.mRide != nullptr) {
        hit.mHitDirection = HeadingFromTo(status.mRide->GetPosition(), victim->GetPosition());
        hit.mRerodiHitDistance = 2.5f;
        hit.mRerodiHitAirTime = 0.75f;
    }
    status.ApplyKnockback(hit.mHitDirection, hit.mRerodiHitDistance, hit.mRerodiHitAirTime, hit.mDamage,
                          hit.mRerodiHitDamageSourcePos);
    // A victim on foot who cannot turn to that heading staggers instead. A rider keeps the
    // knockback type, which RedirectRiderHit needs next.
    if (!status.CanTurnToFace(HeadingFromTo(hit.mRerodiHitDamageSourcePos, victim->GetPosition())) &&
        status.mRide == nullptr) {
        hit.mAttackType = tHitInfo::HIT_TYPE_STAGGER;
    }
}

// A knockback throws a rider off whoever dealt it. Other hit types do so only when a boss attacks,
// and not one of type 3 or 15. Boss riders and the prologue keep the type they had.
void cAIManager::RedirectRiderHit(tHitInfo& hit) {
    cGameActor* victim = hit.mVictim;
    if (victim == nullptr || victim->GetStatusInfo().mRide == nullptr) return;
    cHitServices& services = GetHitServices();
    if (hit.mAttackType != tHitInfo::HIT_TYPE_KNOCKBACK) {
        if (!IsBoss(hit.mAttacker)) return;
        const int32_t bossType = services.GetBossType(hit.mAttacker);
        if (bossType == 15 || bossType == 3) return;
    }
    if (IsBoss(victim) || gConfig.enable_prolog_experience) return;
    hit.mAttackType = tHitInfo::HIT_TYPE_THROWN_OFF;
    if (hit.mShot != nullptr) {
        hit.mRerodiHitDamageSourcePos = hit.mShot->mPosition;
    } else if (hit.mFromObject && hit.mSource != nullptr) {
        hit.mRerodiHitDamageSourcePos = services.GetPropPosition(hit.mSource);
    } else if (hit.mAttacker != nullptr) {
        const COORD3& position = hit.mAttacker->GetPosition();
        // The attacker's point is taken at the victim's own height, so a height difference between
        // the two does not tilt the direction away from it.
        hit.mRerodiHitDamageSourcePos = COORD3(position.x, victim->GetPosition().y, position.z);
    } else if (hit.mAttackerZombie != nullptr) {
        hit.mRerodiHitDamageSourcePos = hit.mAttackerZombie->GetPosition();
    }
}

// The first case that fits sends its event and returns, so the order decides which event a hit
// with several references becomes. An attacking actor with an actor victim comes first.
int32_t cAIManager::SendHitEvents(tHitInfo& hit) {
    cBroadcastManager* broadcasts = GetBroadcastManager();
    if (broadcasts == nullptr) return 0;
    cHitServices& services = GetHitServices();
    cGameActor* victim = hit.mVictim;
    cZombieInfo* victimZombie = hit.mVictimZombie;
    const int32_t propId = hit.mSource ? services.GetPropInstanceId(hit.mSource) : -1;
    if (hit.mAttacker != nullptr && victim != nullptr) {
        cActorHitActorBroadcastEvent event;
        event.mAttacker = hit.mAttacker;
        event.mVictim = victim;
        event.mAttackType = hit.mAttackType;
        event.mHitFlag = hit.mCausesReaction;
        event.mProp = services.AsDynamicProp(hit.mSource);
        event.mDamage = hit.mDamage;
        event.mHitDirection = hit.mHitDirection;
        event.mContactPoint = hit.mContactPoint;
        event.mRerodiHitAirTime = hit.mRerodiHitAirTime;
        event.mRerodiHitDistance = hit.mRerodiHitDistance;
        event.mRerodiHitDamageSourcePos = hit.mRerodiHitDamageSourcePos;
        event.mKeptAttackType = hit.mOriginalAttackType;
        broadcasts->Broadcast(event, HIT_EVENT_FILE, LINE_ACTOR_HIT_ACTOR);
        if (victim->GetStatusInfo().IsInMode14()) {
            OnNotify72(hit.mAttacker, victim, hit.mSource, hit.mAttackType, hit.mDamage);
        }
        return 1;
    }
    // Only a blob with no known attacker gets here, as the case above takes the others.
    if (victim != nullptr && hit.mAttackType == tHitInfo::HIT_TYPE_BLOB) {
        cBlobHitActorBroadcastEvent event;
        event.mActor = victim;
        event.mBlobType = hit.mCollisionKind;
        event.mDamage = hit.mDamage;
        event.mHitDirection = hit.mHitDirection;
        broadcasts->Broadcast(event, HIT_EVENT_FILE, LINE_BLOB_HIT_ACTOR);
        return 1;
    }
    if (victimZombie != nullptr) {
        int32_t sent = 0;
        // The zombie is freed from its slot machine before its damage is sent. Setting sent makes
        // the hit count as processed even when no damage event follows.
        if (victimZombie->mSlotMachine != nullptr) {
            cDynamicPropBroadcastEvent detach(SLOT_MACHINE_DETACH_ZOMBIE, victimZombie->mSlotMachine);
            broadcasts->Broadcast(detach, HIT_EVENT_FILE, LINE_SLOT_MACHINE_DETACH);
            sent = 1;
        }
        const float remaining = std::max(victimZombie->mHealth - hit.mDamage, 0.0f);
        if (hit.mCausesReaction) {
            // The zombie picks the reaction its situation allows, combat the animation and the heading
            // it plays at; the event carries both to every machine.
            const int32_t state = victimZombie->GetState();
            // The mask 0x18 picks limbs 3 and 4. The reaction is forced only when one of them is
            // severed, the zombie survives, and its state is outside 22 to 26.
            const bool forced = remaining > 0.0f && (state < 22 || state > 26) && (hit.mLimbMask & 0x18) != 0;
            const int32_t reaction = ChooseZombieHitReactionType(hit, forced, remaining);
            float heading = victimZombie->GetHeading();
            // The reaction chosen above goes in, and the heading starts as the zombie's own so
            // that it is valid even if the selection leaves it unchanged.
            const uint32_t animation = SelectZombieHitReaction(hit, reaction, &heading);
            cZombieTakingDamageBroadcastEvent::tPacked packed;
            packed.mZombieIndex = victimZombie->mZombieIndex;
            // Only the low seven bits travel, so a reaction must stay within 0 to 127 to arrive
            // unchanged.
            packed.mReactionKind = reaction & 0x7F;
            packed.mHitType = hit.mAttackType;
            packed.mHitValue = hit.mReaction;
            if (hit.mAttacker != nullptr) {
                packed.mAttackerIndex = hit.mAttacker->mIndex;
                // The kind tells the receiver how to read the index: 0 for a player, 1 for another
                // actor, 3 for a zombie.
                packed.mAttackerKind = hit.mAttacker->IsPlayer() ? 0 : 1;
            } else if (hit.mAttackerZombie != nullptr) {
                packed.mAttackerIndex = hit.mAttackerZombie->mZombieIndex;
                packed.mAttackerKind = 3;
            }
            packed.mHitFlag = hit.mReactionBlocked;
            cZombieTakingDamageBroadcastEvent event;
            packed.mHitFlags = static_cast<int32_t>(hit.mLimbMask & 0x3FF);
            event.Set(packed, propId, static_cast<int32_t>(animation), hit.mContactPoint, hit.mSliceTravelDir,
                      remaining, heading, hit.mHitMagnitude, -1, hit.mFreezeRate, hit.mFreezeTime,
                      hit.mPropCollidedSnapshot.mTaken ? &hit.mPropCollidedSnapshot : nullptr, 255);
            broadcasts->Broadcast(event, HIT_EVENT_FILE, LINE_ZOMBIE_TAKING_DAMAGE);
            return 1;
        }
        // Without a reaction only the new health is sent, and only when an actor dealt real
        // damage. Otherwise the result depends on whether a detach went out above.
        if (hit.mDamage > 0.0f && hit.mAttacker != nullptr) {
            cZombieHealthChangeBroadcastEvent event(victimZombie, remaining, hit.mAttacker, hit.mAttackerZombie,
                                                    hit.mAttackType, propId);
            broadcasts->Broadcast(event, HIT_EVENT_FILE, LINE_ZOMBIE_HEALTH_CHANGE);
            return 1;
        }
        return sent;
    }
    // A victim who is already down gets no zombie attack event.
    if (hit.mAttackerZombie != nullptr && victim != nullptr && !victim->IsDown()) {
        // Once a run, what a zombie's attack on an actor carries to the peers.
        static bool sTold = false;
        if (!sTold) {
            sTold = true;
            dbLog("[AI] Hit processing: zombie %d hits actor %d, attack type %d, damage %.2f, hit direction %.2f\n",
                  hit.mAttackerZombie->mZombieIndex, victim->mIndex, hit.mAttackType, hit.mDamage, hit.mHitDirection);
        }
        const float health = victim->GetStatusInfo().GetHealth();
        const float remaining = std::max(health - hit.mDamage, 0.0f);
        if (hit.mCausesReaction) {
            // Every machine's handler lowers the health by the event's damage: it carries what takes
            // the health to what remains, not the remaining health itself, which would take it all.
            cZombieHitActorBroadcastEvent event;
            // The damage is capped by the health there is: at 30 health, a hit of 50 leaves 0 and
            // the event carries 30.
            event.Set(hit.mAttackerZombie, victim, hit.mAttackType, std::max(health - remaining, 0.0f),
                      hit.mHitDirection);
            broadcasts->Broadcast(event, HIT_EVENT_FILE, LINE_ZOMBIE_HIT_ACTOR);
            return 1;
        }
        // Unlike the hit event, this one carries the health that remains, not the loss: 80 health
        // and 30 damage send 50.
        if (hit.mDamage > 0.0f) {
            cPlayerHealthChangeBroadcastEvent event;
            event.mActor = victim;
            event.mCurrentHealth = remaining;
            broadcasts->Broadcast(event, HIT_EVENT_FILE, LINE_PLAYER_HEALTH_CHANGE);
            return 1;
        }
        return 0;
    }
    // The fire takes a fixed 50 whatever damage was worked out, so 120 health is sent as 70. This
    // case is reached only when none of the earlier ones applied.
    if (victim != nullptr && hit.mSource != nullptr && services.IsPropNamed(hit.mSource, "WallOfFire")) {
        cPlayerHealthChangeBroadcastEvent event;
        event.mActor = victim;
        event.mCurrentHealth = victim->GetStatusInfo().GetHealth() - 50.0f;
        broadcasts->Broadcast(event, HIT_EVENT_FILE, LINE_WALL_OF_FIRE);
        return 1;
    }
    return 0;
}

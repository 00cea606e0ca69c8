// The combat manager's melee attack frames: the stages an attack frame runs, the rules every melee
// stage shares (damage, reactions, magnitude, the direction clamp, immune victims, the once-per-
// animation rule for objects) and the small stages: worn items, grab, release, held-zombie melee and
// the field-goal kick.
#include <cmath>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/combatmanager/combatmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/playerweapon.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/gameservices/zombiecontacts.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/prestigepointsmanager/prestigepointsmanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/attackinfo.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponattackworld.h"
#include "source/common/assets/assetmanagers/minigamesassetmanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/playerattributes.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

namespace {

// Both angle constants serve Wrap. PI also sizes the grab search, once as a distance and once as
// an angle.
constexpr float PI = 3.14159265f;
constexpr float TWO_PI = 6.28318531f;
// Below this FieldGoalKick treats its damage as not set and falls back on the unarmed figure.
constexpr float TINY_DAMAGE = 1e-20f;
constexpr int32_t NO_ACTION_ID = 95;     // an action that answers no button
constexpr int32_t NO_ANIM_STATE = 891;   // an action that plays no animation
constexpr int32_t IMMUNE_COOP_STATE = 74;
constexpr int32_t IMMUNE_LOGIC_KINDS[] = {1, 2, 3, 7, 13, 15};
// Unlike a match in the logic kinds above, a match here also clears the victim's pending hit in
// IsHitImmune.
constexpr int32_t IMMUNE_STATES[] = {137, 667, 138, 669, 866, 867};
constexpr int32_t WORN_ITEM_SKELETON_KIND = 9;
constexpr int32_t STRENGTH_ATTRIBUTE = 15;
// The zombie states in which a melee blow passes by, unless the zombie shows the stays-hittable event.
constexpr int32_t UNHITTABLE_STATES[] = {5, 28, 45};
constexpr int32_t HELD_STATE_SKIPPED = 2;
// The grab's cone search: its reach, half angle and angle limit.
constexpr float GRAB_SEARCH_DISTANCE = PI;
// 135 degrees in radians, three quarters of PI.
constexpr float GRAB_HALF_ANGLE = 2.3561945f;
constexpr float GRAB_ANGLE_LIMIT = PI;

// Brings an angle into the range from -PI up to, but not including, PI. fmod keeps the sign of its
// input, so a negative remainder needs one more turn: -4 gives -0.858, then 5.425, and returns
// 2.283.
float Wrap(float angle) {
    angle = std::fmod(angle + PI, TWO_PI);
    if (angle < 0.0f) angle += TWO_PI;
    return angle - PI;
}

// Null stands for three cases alike: no prop, a prop without a definition, and a definition of
// another class. The IsA test has to come before the static_cast, which checks nothing itself.
const cPlayerWeaponItem* WeaponItemOf(const cDynamicProp* prop) {
    const cBaseItem* item = prop != nullptr ? prop->mItemDef : nullptr;
    return item != nullptr && item->IsA("cPlayerWeaponItem") ? static_cast<const cPlayerWeaponItem*>(item) : nullptr;
}

// The held weapon the reactions read: the right hand's, else the left's, else the other hold slot's.
const cPlayerWeaponItem* ReactionWeapon(const cHumanStatusInfo& status) {
    const int32_t order[] = {cActorStatusInfo::HOLD_RIGHT_HAND, cActorStatusInfo::HOLD_LEFT_HAND,
                             cActorStatusInfo::HOLD_HEAD, cActorStatusInfo::HOLD_PELVIS};
    // The first filled slot ends the search, whatever it holds. A prop in the right hand that is
    // no weapon gives null even when the left hand holds one.
    for (int32_t slot : order)
        if (const cDynamicProp* prop = status.mHoldSlots[slot].Get()) return WeaponItemOf(prop);
    return nullptr;
}

// The range is half open: last points one past the final value, and an empty range gives false.
bool IsIn(int32_t value, const int32_t* first, const int32_t* last) {
    for (; first != last; ++first)
        if (*first == value) return true;
    return false;
}

// A zombie a melee blow can reach: alive, and in none of the passing states unless it shows the
// stays-hittable event.
bool IsMeleeHittable(const cZombieInfo& zombie) {
    // The negated comparison also turns away a health that is not a number, which a plain "<= 0"
    // test would let through.
    if (zombie.IsDead() || !(zombie.mHealth > 0.0f)) return false;
    const int32_t state = zombie.GetState();
    if (IsIn(state, std::begin(UNHITTABLE_STATES), std::end(UNHITTABLE_STATES)) &&
        !zombie.HasActiveAnimEvent(cCombatManager::STAYS_HITTABLE_EVENT))
        return false;
    return true;
}

}  // namespace

// ---- Dispatch ----

void cCombatManager::HandleAttackEvent(cGameActor* attacker, const tAttackInfo* attack) {
    // Dispatch takes the attack by reference, so null has to be stopped here. The false marks the
    // event as not a boss one.
    if (attacker != nullptr && attack != nullptr) DispatchAttackFrame(attacker, *attack, false);
}

// The same path as HandleAttackEvent, but with the boss flag set. That flag changes the limb rule
// and the event number in the log.
void cCombatManager::HandleNPCAttackEvent(cGameActor* attacker, const tAttackInfo* attack) {
    if (attacker != nullptr && attack != nullptr) DispatchAttackFrame(attacker, *attack, true);
}

// Runs one attack frame. The stages are chosen by independent flags, so a single frame may sweep
// the weapon, sweep the limbs and stomp in turn; only the last pair, held-zombie melee and radius
// attack, exclude each other.
void cCombatManager::DispatchAttackFrame(cGameActor* attacker, const tAttackInfo& attack, bool bossEvent) {
    // Another machine drives this actor: its own frames strike there.
    if (attacker->IsRemote()) return;
    ++mAttackFrames;
    // Compares addresses, so an attack that strikes over many frames is logged once, until a
    // different attack comes through.
    if (mLoggedAttack != &attack) {
        mLoggedAttack = &attack;
        dbLog("[COMBAT] Attack frame of %s: event %d, attack type %d, reaction %d\n",
                  attacker->IsNPC() ? "an NPC" : "a player", bossEvent ? 69 : 48, attack.mAttackType,
                  attack.mHitReaction);
    }
    if (attack.mWearableAttack) WornItemAttack(attacker, attack);
    if (attack.mWeaponAttack) WeaponSwingSweep(attacker, attack);
    // A push-aside sweeps the limbs only for the non-boss event, and only when it is not a radius
    // attack as well. With push-aside and radius both set and hand-to-hand clear, the limbs stay
    // out and RadiusAttack does the work.
    const bool limbs = bossEvent ? attack.mHandToHandAttack
                                 : attack.mHandToHandAttack || (attack.mPushAsideAttack && !attack.mRadiusAttack);
    if (limbs) LimbSweep(attacker, attack);
    // The stomp flag covers two moves, and the attack type tells the field-goal kick from the
    // rest.
    if (attack.mStompAttack) {
        if (attack.mAttackType == ATTACK_FIELD_GOAL_KICK)
            FieldGoalKick(attacker, attack);
        else
            StompAttack(attacker, attack);
    }
    if (attack.mGrabAndGrappleZombie) GrabZombie(attacker, attack);
    if (attack.mReleaseGrabbedZombie) ReleaseGrabbedZombie(attacker);
    // Held-zombie melee takes precedence: an attack that also carries the radius flag does not run
    // its radius stage.
    if (attack.mIsGrabZombieFromBehindMelee || attack.mIsGrabZombieFromFrontMelee)
        HeldZombieMelee(attacker, attack);
    else if (attack.mRadiusAttack)
        RadiusAttack(attacker, attack);
    // The swing record of this frame is tested: the next frame records its own.
    attacker->GetStatusInfo().mSweepSampleCount = 0;
}

// The notification carries the attack as a plain word, so the sender must have made it from a
// tAttackInfo pointer. A zero word becomes null and is dropped by the handler.
void cCombatManager::OnNotify92(cGameActor* attacker, tAIWord attack) {
    OnAttackFocusGained(attacker, reinterpret_cast<const tAttackInfo*>(attack));
}

void cCombatManager::OnNotify93(tAIWord actor, tAIWord attack) {
    OnAttackFocusLost(reinterpret_cast<cGameActor*>(actor), reinterpret_cast<const tAttackInfo*>(attack));
}

// ---- Attack focus ----

void cCombatManager::OnAttackFocusGained(cGameActor* actor, const tAttackInfo* attack) {
    if (actor == nullptr || attack == nullptr) return;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    // A busy actor keeps the record, target and marks of its earlier attack, and its weapon is not
    // told of a start.
    if (status.mBusy != 0) return;
    status.mAttackRecord = cHumanStatusInfo::tAttackRecord{};
    int32_t limbs = 0;
    // Packs the active limbs into one bit each: limbs 0 and 2 active give 1 | 4 = 5.
    for (int32_t limb = 0; limb < tAttackInfo::NUM_LIMBS; ++limb)
        if (attack->mActiveLimbs[limb] != 0) limbs |= 1 << limb;
    status.mAttackRecord.mWords[0] = limbs;
    status.mAttackRecord.mTime = Now();
    // A single-target attack keeps the zombie its handle still resolves to and otherwise takes the
    // one from the event records. The choice is written back only for single-target attacks, so
    // other attacks leave the handle untouched.
    cZombieInfo* target = attack->mSingleTarget ? status.mSingleTargetZombie.Get() : nullptr;
    if (target == nullptr) target = status.mEventRecords.mAttackTargetZombie;
    if (attack->mSingleTarget) status.mSingleTargetZombie = tZombieHandle::Of(target);
    tAttackFocus& focus = AttackFocusOf(actor);
    // Both marks start clear, so a hit or miss from the previous attack cannot answer for this
    // one. The weapon is told only after that.
    focus.mHitLanded = false;
    focus.mMissed = false;
    if (cPlayerWeapon* weapon = HeldPlayerWeapon(*actor)) weapon->OnAttackStarted(*actor, *attack);
}

void cCombatManager::OnAttackFocusLost(cGameActor* actor, const tAttackInfo* attack) {
    if (actor == nullptr || attack == nullptr) return;
    // Only an actor whose focus began has marks to read; a lost focus never takes another's entry.
    tAttackFocus* focus = const_cast<tAttackFocus*>(FindAttackFocus(actor));
    // A miss is recorded only for a single-target attack that asks for the miss animation. Any
    // other attack that strikes nothing ends with both marks false, so HasAttackMissed is not the
    // opposite of HasAttackLanded.
    if (focus != nullptr && attack->mSingleTarget && attack->mPlayMissAnimIfSingleTarget && !focus->mHitLanded) {
        focus->mMissed = true;
        dbLog("[COMBAT] A single-target attack of %s %d missed\n", actor->IsNPC() ? "NPC" : "player",
              static_cast<int>(actor->mIndex));
    }
    // The weapon hears of the end even when the actor has no focus entry.
    if (cPlayerWeapon* weapon = HeldPlayerWeapon(*actor)) weapon->OnAttackEnded(*actor, *attack);
}

// Gives null when the hand is empty, when the prop has no extension, or when the extension is not
// a player weapon.
cPlayerWeapon* cCombatManager::HeldPlayerWeapon(const cGameActor& actor) {
    cDynamicProp* held = actor.GetStatusInfo().GetHeldObject();
    cDynamicPropExtension* extension = held != nullptr ? held->GetExtension() : nullptr;
    return extension != nullptr ? extension->AsPlayerWeapon() : nullptr;
}

const cCombatManager::tAttackFocus* cCombatManager::FindAttackFocus(const cGameActor* actor) const {
    // Needed because a free entry's handle also resolves to null: without this test a null actor
    // would match the first free entry.
    if (actor == nullptr) return nullptr;
    for (const tAttackFocus& focus : mAttackFoci)
        if (focus.mActor.Get() == actor) return &focus;
    return nullptr;
}

// Finds or creates the actor's entry. An existing entry comes first, then the first free one, and
// with the table full entry 0 is taken over and its old marks are lost. The actor must not be
// null; callers check that.
cCombatManager::tAttackFocus& cCombatManager::AttackFocusOf(cGameActor* actor) {
    if (const tAttackFocus* found = FindAttackFocus(actor)) return const_cast<tAttackFocus&>(*found);
    tAttackFocus* entry = &mAttackFoci[0];
    for (tAttackFocus& focus : mAttackFoci) {
        // A handle that no longer resolves counts as free, so entries of actors that are gone are
        // reused without a separate clean-up.
        if (focus.mActor.Get() == nullptr) {
            entry = &focus;
            break;
        }
    }
    *entry = tAttackFocus{};
    entry->mActor = tActorHandle::Of(actor);
    return *entry;
}

// An actor without an entry has landed nothing, so the answer is false rather than an error.
bool cCombatManager::HasAttackLanded(const cGameActor* actor) const {
    const tAttackFocus* focus = FindAttackFocus(actor);
    return focus != nullptr && focus->mHitLanded;
}

bool cCombatManager::HasAttackMissed(const cGameActor* actor) const {
    const tAttackFocus* focus = FindAttackFocus(actor);
    return focus != nullptr && focus->mMissed;
}

void cCombatManager::MarkAttackLanded(cGameActor* actor) {
    // Creates the entry if there is none, so a hit is kept even for an actor whose focus was never
    // recorded.
    if (actor != nullptr) AttackFocusOf(actor).mHitLanded = true;
}

// ---- Shared rules ----

float cCombatManager::GetTuningLerpFactor() const {
    // Maps combat ranks 1 to 7 onto 0 to 1: rank 1 gives 0, rank 4 gives 0.5 and rank 7 gives 1.
    // Ranks outside that span are held at the ends.
    const float factor = static_cast<float>(mCombatRank - 1) / 6.0f;
    return factor < 0.0f ? 0.0f : factor > 1.0f ? 1.0f : factor;
}

// Picks the damage from the first source that applies: the zero-damage animation set, the held
// weapon, a player's bare hands, the NPC's definition, then the default. The order matters, as an
// armed player must be caught before the bare-handed branch.
float cCombatManager::GetMeleeDamage(const cGameActor* attacker) const {
    if (attacker == nullptr) return DEFAULT_MELEE_DAMAGE;
    const cHumanStatusInfo& status = attacker->GetStatusInfo();
    if (status.IsInAnimStateSet650b()) return 0.0f;
    const cPlayerWeaponItem* weapon = WeaponItemOf(status.GetHeldObject());
    // During an unarmed move the weapon in hand is ignored, and the blow is priced as bare-handed.
    if (weapon != nullptr && !status.mInUnarmedMove) {
        float damage = weapon->mMaxDamageDealtPerAttack;
        const tItemAction* action = status.mCurrentAction >= 0 ? GetItemAction(weapon, status.mCurrentAction) : nullptr;
        // A found action replaces the weapon's figure even when its own is zero. A weapon worth 50
        // whose action says 0 therefore goes on to the default damage below.
        if (action != nullptr) damage = action->mAttackDamage;
        if (damage != 0.0f) return damage;
        // A zero from the weapon stays zero only while NO_DAMAGE_MINIGAME is the current minigame;
        // elsewhere, or with no minigame manager, it becomes the default.
        cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
        const cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
        return minigames != nullptr && minigames->GetCurrentMiniGame() == NO_DAMAGE_MINIGAME ? 0.0f
                                                                                           : DEFAULT_MELEE_DAMAGE;
    }
    if (attacker->GetPlayerIndex() >= 0 && !attacker->IsNPC()) {
        const float base = gUnarmedMoveDamage;
        // Rank raises the base by up to its own size: a base of 20 gives 20 at rank 1, 30 at rank
        // 4 and 40 at rank 7.
        float damage = base + base * 1.0f * GetTuningLerpFactor();
        // The strength attribute lifts a bare-handed blow the player's own machine deals.
        const cPlayerAttributes* attributes =
            GetScene() != nullptr ? GetScene()->GetPlayerAttributes(attacker->GetPlayerIndex()) : nullptr;
        // The scaled attribute is a fraction added to one: 0.25 lifts 40 to 50. At level zero or
        // below the blow is left as it is.
        if (!attacker->IsRemote() && attributes != nullptr && attributes->GetLevel(STRENGTH_ATTRIBUTE) > 0)
            damage *= attributes->GetScaledAttribute(STRENGTH_ATTRIBUTE) + 1.0f;
        return damage;
    }
    const cNPCItem* character = attacker->GetCharacterDefinition();
    if (attacker->HasNPCStatusInfo() && character != nullptr) return character->mDamagePerMeleeAttack;
    return DEFAULT_MELEE_DAMAGE;
}

// Chooses the reaction in two tiers: the current action of the held weapon first, then the attack
// block. A push-aside skips the weapon tier, so what the attacker holds has no say in it. The
// fatal flag selects the matching field in either tier.
int32_t cCombatManager::GetAttackReaction(const cGameActor* attacker, const tAttackInfo* attack, bool fatal) {
    if (attacker != nullptr && (attack == nullptr || !attack->mPushAsideAttack)) {
        const cHumanStatusInfo& status = attacker->GetStatusInfo();
        const cPlayerWeaponItem* weapon = ReactionWeapon(status);
        if (weapon != nullptr && status.mCurrentAction >= 0) {
            const tItemAction* action = GetItemAction(weapon, status.mCurrentAction);
            if (action == nullptr || action->mButton == NO_ACTION_ID || action->mDesiredState == NO_ANIM_STATE)
                return WEAPON_ACTION_REACTION;
            // -1 means the action has no reaction of its own, so the attack block decides below.
            const int32_t own = fatal ? action->mFatalHitReaction : action->mHitReaction;
            if (own != -1) return tHitInfo::ClampHitType(own);
        }
    }
    // Reached with no attack block when the weapon gave no answer either, for instance with empty
    // hands.
    if (attack == nullptr) return WEAPON_ACTION_REACTION;
    // A block's "none" (87) is carried as itself and indexes nothing.
    return tHitInfo::ClampHitType(fatal ? attack->mFatalReaction : attack->mHitReaction);
}

float cCombatManager::GetHitMagnitude(const tAttackInfo& attack) const {
    // Straight interpolation by rank: a minimum of 2 and a maximum of 5 give 3.5 at rank 4.
    return attack.mMinHitMagnitude + (attack.mMaxHitMagnitude - attack.mMinHitMagnitude) * GetTuningLerpFactor();
}

// Keeps a blow within HIT_DIRECTION_LIMIT of the attacker's heading. A direction inside the limit
// comes back untouched, with its length and height; one outside is replaced by a flat unit vector
// on the nearer edge. With a limit of 1.0 and heading 0, a direction at angle 2.0 becomes (0.841,
// 0, 0.540).
COORD3 cCombatManager::ClampHitDirection(const cGameActor* attacker, const COORD3& direction) {
    if (attacker == nullptr) return direction;
    const float h = attacker->GetHeading();
    // The difference must be wrapped, or angles on either side of the half turn look far apart:
    // heading 3.0 and direction -3.0 differ by -6.0, which wraps to 0.283.
    const float d = Wrap(std::atan2(direction.x, direction.z) - h);
    if (std::fabs(d) <= HIT_DIRECTION_LIMIT) return direction;
    const float heading = d < 0.0f ? h - HIT_DIRECTION_LIMIT : h + HIT_DIRECTION_LIMIT;
    // The forward axis (0, 0, 1) turned about the up axis.
    return COORD3(std::sin(heading), 0.0f, std::cos(heading));
}

// Tells whether a blow must leave the victim alone. The tests run from the most specific to the
// general, and the last one also changes the victim, so this is more than a query despite being
// const. A null victim counts as not immune.
bool cCombatManager::IsHitImmune(cGameActor* victim, const cGameActor* attacker) const {
    if (victim == nullptr) return false;
    cHumanStatusInfo& status = victim->GetStatusInfo();
    const int32_t state = status.GetCurrentAnimState();
    if (IsOnlineCoop() && victim->GetPlayerIndex() >= 0 && !victim->IsNPC() && state == IMMUNE_COOP_STATE) return true;
    if (const cVehicle* vehicle = status.mVehicle) {
        const cBaseItem* item = vehicle->mItem;
        // Names are matched by hash, and this vehicle shields its occupant at any time. Other
        // vehicles do so only while a minigame is active or running.
        if (item != nullptr && HashName(item->GetName()) == HashName("Hummer")) return true;
        const cMinigamesAssetManager* minigames = GetScene() != nullptr ? GetScene()->GetMinigamesAssetManager() : nullptr;
        if (minigames != nullptr && minigames->IsActiveOrMinigameRunning()) return true;
    }
    // This rule looks at the attacker, not the victim: a survivor NPC in a vehicle hurts nobody by
    // melee.
    if (attacker != nullptr && attacker->IsSurvivorNPC() && attacker->GetStatusInfo().mVehicle != nullptr) return true;
    if (status.mProtectingLink != nullptr) return true;
    if (IsIn(status.mLogicKind, std::begin(IMMUNE_LOGIC_KINDS), std::end(IMMUNE_LOGIC_KINDS))) return true;
    if (IsIn(state, std::begin(IMMUNE_STATES), std::end(IMMUNE_STATES))) {
        // Drops the hit already waiting on the victim, so that it is not left pending once this
        // state ends.
        status.mPendingHit = false;
        return true;
    }
    return false;
}

// Grants one object strike per animation, using the address of the attacker's main animation
// workspace as its identity. Props and zombie bodies share the one record, so a swing that has
// struck a prop is refused a body afterwards unless repeats are allowed. The attacker must not be
// null.
bool cCombatManager::TakeObjectStrike(cGameActor* attacker, bool repeatAllowed) {
    cHumanStatusInfo& status = attacker->GetStatusInfo();
    const void* animation = WeaponAttackWorld().GetMainAnimWorkspace(attacker);
    if (animation == status.mLastObjectStrikeAnimation && !repeatAllowed) return false;
    status.mLastObjectStrikeAnimation = animation;
    return true;
}

void cCombatManager::MeleeHitProp(cGameActor* attacker, cDynamicProp* prop, const tAttackInfo* attack,
                                  const COORD3& impact, const COORD3& contact) {
    if (attacker == nullptr || prop == nullptr) return;
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    auto word = [](const void* p) { return reinterpret_cast<tAIWord>(p); };
    // Sent for every contact, including those the once-per-animation rule refuses on the next
    // line. Notification, prestige, spin and damage below happen only for a granted strike.
    if (ai != nullptr) ai->OnNotify10(word(attacker), word(prop), 1);
    if (!TakeObjectStrike(attacker, false)) return;
    // The vectors travel as addresses of the caller's objects, so a receiver must not keep them
    // beyond the call.
    if (ai != nullptr) ai->OnNotify104(word(attacker), word(prop), word(attack), word(&impact), word(&contact));
    if (cPrestigePointsManager* prestige = ai != nullptr ? ai->GetPrestigePointsManager() : nullptr)
        prestige->OnPropHit(attacker, prop, attacker->GetStatusInfo().GetHeldObject(), impact, contact);
    prop->ApplyHitSpin(contact, impact);
    // Uses the plain unarmed figure, without the rank scaling, strength bonus or weapon damage
    // that GetMeleeDamage would add.
    prop->ApplyDamage(gUnarmedMoveDamage, &contact);
}

void cCombatManager::MeleeHitZombieBody(cGameActor* attacker, cZombieInfo* owner, const void* body,
                                        const tAttackInfo* attack, const COORD3& impact, const COORD3& contact,
                                        int32_t bodyPart) {
    (void)attack;
    if (attacker == nullptr) return;
    // A body part flagged for repeated hits can be struck on several frames of the same animation;
    // a body with no owner or no body part gets one strike.
    const bool repeats = owner != nullptr && owner->mBodyPart != nullptr && owner->mBodyPart->mRepeatedMeleeHits;
    if (!TakeObjectStrike(attacker, repeats)) return;
    dbLog("[COMBAT] Swing strikes the body of zombie %d, part %d\n", owner != nullptr ? owner->GetZombieIndex() : -1,
          bodyPart);
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    auto word = [](const void* p) { return reinterpret_cast<tAIWord>(p); };
    if (ai != nullptr)
        ai->OnNotify103(word(attacker), word(owner), word(body), word(&impact), word(&contact),
                        static_cast<tAIWord>(bodyPart));
}

cDynamicProp* cCombatManager::GetWeaponInHand(const cGameActor* attacker, bool left) {
    if (attacker == nullptr) return nullptr;
    const cHumanStatusInfo& status = attacker->GetStatusInfo();
    return status.mHoldSlots[left ? cActorStatusInfo::HOLD_LEFT_HAND : cActorStatusInfo::HOLD_RIGHT_HAND].Get();
}

// Fills in what the standard hits have in common. Both the ordinary and the fatal reaction are
// worked out here, before it is known whether the blow kills. The contact point and magnitude are
// left for ProcessStandardZombieHit to set.
tHitInfo cCombatManager::BuildStandardZombieHit(cGameActor* attacker, cZombieInfo* zombie, const tAttackInfo* attack,
                                                float damage, cProp* source, const COORD3& impact) const {
    const int32_t type = attack != nullptr ? tHitInfo::ClampAttackType(attack->mAttackType) : tHitInfo::NO_ATTACK_TYPE;
    const COORD3 zero(0.0f, 0.0f, 0.0f);
    return tHitInfo(attack, zombie, attacker, damage, source, type, GetAttackReaction(attacker, attack, false),
                    GetAttackReaction(attacker, attack, true), 0, zero, zero, tHitInfo::NO_BONE, impact, 1.0f, nullptr,
                    false, false);
}

int32_t cCombatManager::ProcessStandardZombieHit(cGameActor* attacker, cZombieInfo* zombie, const tAttackInfo* attack,
                                                 float damage, cProp* source, const COORD3& impact,
                                                 const COORD3& contact, float magnitude) {
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    // Returns 0 with nothing processed when there is no scene, no AI manager or no zombie, so
    // callers need not test for those.
    if (ai == nullptr || zombie == nullptr) return 0;
    tHitInfo hit = BuildStandardZombieHit(attacker, zombie, attack, damage, source, impact);
    hit.mContactPoint = contact;
    hit.mHitMagnitude = magnitude;
    return ai->ProcessHit(hit);
}

// The leading :: selects the global function; without it this method would call itself.
bool cCombatManager::IsOnlineCoop() const { return ::IsOnlineCoop(); }

// ---- Small stages ----

void cCombatManager::WornItemAttack(cGameActor* attacker, const tAttackInfo& attack) {
    cHumanStatusInfo& status = attacker->GetStatusInfo();
    cDynamicProp* held = status.GetHeldObject();
    cPhysicsObject* shape = held != nullptr ? held->GetPhysicsObject() : nullptr;
    // The cast needs a shape to sweep, so an item without a physics object ends the stage.
    if (shape == nullptr) return;
    const bool kind9 = attacker->mSkeletonKind == WORN_ITEM_SKELETON_KIND;
    // The start point is the item's embedded position, or the attacker's when there is none. The
    // big-bodied kind then overrides it with a skeleton node and uses its own radius.
    COORD3 centre = held->GetEmbeddedRecord() != nullptr ? held->GetEmbeddedRecord()->mPosition : attacker->GetPosition();
    const float radius = kind9 ? WORN_ITEM_RADIUS_KIND_9 : WORN_ITEM_RADIUS;
    if (kind9) {
        MATRIX44 node;
        attacker->GetObjectNodeWorldMatrix(node, WORN_ITEM_NODE_KIND_9, false, 0);
        centre = node.GetTranslation();
    }
    const COORD3 forward = attacker->GetObjectForwardVector();
    centre = centre + forward * WORN_ITEM_AHEAD;
    tShapeCastHit hits[WORN_ITEM_MAX_BODIES];
    const int32_t count = WorldConvexShapeCast(nullptr, shape, centre, radius, hits, WORN_ITEM_MAX_BODIES);
    for (int32_t n = 0; n < count; ++n) {
        // Set for each body the cast returns, before it is known whether that body is an actor, a
        // zombie or neither.
        status.mStruckObject = true;
        // Actors are sorted out first, and the attacker's own body is skipped here, so a worn item
        // cannot strike its wearer.
        if (cGameActor* victim = ActorOfBody(hits[n].mObject)) {
            if (victim != attacker) WornItemHitActor(attacker, victim, attack, hits[n]);
            continue;
        }
        cZombieInfo* zombie = GetZombieOfObject(hits[n].mObject);
        // Only the big-bodied kind strikes zombies with what it wears.
        if (zombie == nullptr || !kind9 || !IsMeleeHittable(*zombie)) continue;
        if (zombie->mBodyPart != nullptr && zombie->mBodyPart->mNoMelee) continue;
        ProcessStandardZombieHit(attacker, zombie, &attack, GetMeleeDamage(attacker), held, forward,
                                 hits[n].mPosition, 1.0f);
    }
}

// Makes an actor react to a worn item and reports a knocked player. No damage is dealt here.
void cCombatManager::WornItemHitActor(cGameActor* attacker, cGameActor* victim, const tAttackInfo& attack,
                                      const tShapeCastHit& hit) {
    if (IsHitImmune(victim, attacker)) return;
    const int32_t type = tHitInfo::ClampAttackType(attack.mAttackType);
    cHumanStatusInfo& status = victim->GetStatusInfo();
    // A victim already reacting to a hit plays that reaction out.
    if (!status.IsInAnimStateSet21()) {
        const COORD3 forward = attacker->GetObjectForwardVector();
        // The angle points back along the attacker's forward vector: a forward of (1, 0, 0) gives
        // -PI / 2.
        status.RequestReaction(type, std::atan2(-forward.x, -forward.z), 0.0f);
    }
    // The report goes out even when the victim was already reacting and got no new reaction. It
    // needs a player as victim and an attacker in control state 2.
    if (!victim->IsPlayer() || !attacker->IsPlayerControlState2()) return;
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    auto word = [](const void* p) { return reinterpret_cast<tAIWord>(p); };
    if (ai != nullptr)
        ai->OnPlayerKnockedA(word(attacker), word(victim), 0, static_cast<tAIWord>(type), 0, word(&hit));
}

// Looks for a zombie around the attacker's own heading and announces the hold by broadcast.
// Nothing is changed on the zombie or the attacker here, and finding no zombie ends the stage
// quietly.
void cCombatManager::GrabZombie(cGameActor* attacker, const tAttackInfo&) {
    tZombieConeSearch search;
    search.mActor = attacker;
    search.mActorHeading = attacker->GetHeading();
    search.mSearchHeading = attacker->GetHeading();
    search.mKindMask = GRAB_KIND_MASK;
    search.mDistance = GRAB_SEARCH_DISTANCE;
    search.mSecondDistance = -1.0f;
    search.mHalfAngle = GRAB_HALF_ANGLE;
    search.mAngleLimit = GRAB_ANGLE_LIMIT;
    cZombieInfo* zombie = WeaponAttackWorld().FindZombieInCone(search);
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (zombie == nullptr || broadcasts == nullptr) return;
    cPlayerHoldZombieBroadcastEvent hold;
    hold.Set(attacker, zombie);
    broadcasts->Broadcast(hold, __FILE__, __LINE__);
}

void cCombatManager::ReleaseGrabbedZombie(cGameActor* attacker) {
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr) return;
    cPlayerHoldZombieBroadcastEvent release;  // kind 3 is the release
    // Only the actor is named; the event is sent without checking whether a zombie is held.
    release.mActor = attacker;
    broadcasts->Broadcast(release, __FILE__, __LINE__);
}

void cCombatManager::HeldZombieMelee(cGameActor* attacker, const tAttackInfo& attack) {
    cHumanStatusInfo& status = attacker->GetStatusInfo();
    // Marks the time during which the hit is processed. It is lowered at the end of the method, so
    // an early return added between the two would leave it raised.
    status.mGrabMeleeInProgress = true;
    cZombieInfo* zombie = status.mGrapple.GetHeldZombie();
    // A zombie that is on fire is refused; one with no update info counts as not burning.
    const bool hittable = status.mCombatSuspended == 0 && zombie != nullptr && zombie->IsActive() &&
                          zombie->GetState() != HELD_STATE_SKIPPED && !zombie->IsDead() && zombie->mHealth > 0.0f &&
                          zombie->UsesBodyTypeSelect() &&
                          (zombie->GetUpdateInfo() == nullptr || !zombie->GetUpdateInfo()->mOnFire);
    if (hittable) {
        // By default the blow is worth all the health the zombie has left. The facebreaker
        // replaces that with a fixed amount, and a pickup hits for zero, so it passes through the
        // hit path without costing health.
        float damage = zombie->mHealth;
        if (attack.mAttackType == ATTACK_FACEBREAKER) damage = FACEBREAKER_DAMAGE;
        if (attack.mAttackType == ATTACK_PICKUP_ZOMBIE) damage = 0.0f;
        if (attack.mAttackType == ATTACK_FACEBREAKER || attack.mAttackType == ATTACK_BELLYFLOP ||
            attack.mAttackType == ATTACK_PICKUP_ZOMBIE)
            status.mFinisher = true;
        zombie->ResetGrabState();
        COORD3 towards = zombie->GetPosition() - attacker->GetPosition();
        const float length = towards.Length();
        // When the two stand on the same spot there is no direction to normalise, and dividing by
        // the length would fail, so the attacker's forward vector is used.
        towards = length > 1e-6f ? towards * (1.0f / length) : attacker->GetObjectForwardVector();
        ProcessStandardZombieHit(attacker, zombie, &attack, damage, nullptr, towards, COORD3(0.0f, 0.0f, 0.0f),
                                 HELD_ZOMBIE_MAGNITUDE);
        ++status.mMeleeHitCount;
    }
    status.mGrabMeleeInProgress = false;
}

void cCombatManager::FieldGoalKick(cGameActor* attacker, const tAttackInfo& attack) {
    cHumanStatusInfo& status = attacker->GetStatusInfo();
    // The kick target counts only while it is active and the attacker shows the kick event;
    // otherwise the zombie held in the grapple is kicked.
    cZombieInfo* target = status.mKickTarget.Get();
    if (target == nullptr || !target->IsActive() || !attacker->HasActiveAnimEvent(KICK_TARGET_EVENT))
        target = status.mGrapple.GetHeldZombie();
    if (target == nullptr) return;
    // Live and dead targets are both allowed, under different rules. A live one may be refused by
    // its body part or by state 5, while a dead one must pass the body condition.
    const bool dead = target->IsDead() || !(target->mHealth > 0.0f);
    if (!dead) {
        if (target->mBodyPart != nullptr && target->mBodyPart->mNoMelee) return;
        if (target->GetState() == 5 && !target->HasActiveAnimEvent(STAYS_HITTABLE_EVENT)) return;
    } else if (!target->CheckDeadBodyCondition()) {
        return;
    }
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    float damage = 0.0f;
    COORD3 contact(0.0f, 0.0f, 0.0f);
    const int32_t kind = static_cast<int32_t>(target->GetKind());
    // With the head still on, a dead target or one of kind 1 or 2 takes its full remaining health
    // as damage, and its position becomes the contact point. For the others damage and contact
    // stay zero.
    if (!target->IsHeadRemoved() && (dead || kind == 1 || kind == 2)) {
        damage = target->mHealth;
        if (cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr) {
            cZombieActorInteractBroadcastEvent interact;
            interact.Set(target, attacker);
            broadcasts->Broadcast(interact, __FILE__, __LINE__);
        }
        contact = target->GetPosition();
        // Points are given only for kicking a body that was dead before the kick.
        if (dead)
            if (cPrestigePointsManager* prestige = ai != nullptr ? ai->GetPrestigePointsManager() : nullptr)
                prestige->AwardPointsWithAttributeBonus(KICK_PRESTIGE_KIND, contact);
    }
    // Also catches a dead body whose health is already 0: its damage from above is 0, so the
    // unarmed figure takes over.
    if (damage < TINY_DAMAGE) {
        // Must be set before the call below, since GetMeleeDamage reads this global as the base
        // for a bare-handed player.
        gUnarmedMoveDamage = KICK_DAMAGE;
        damage = GetMeleeDamage(attacker);
    }
    ProcessStandardZombieHit(attacker, target, &attack, damage, nullptr, COORD3(0.0f, -1.0f, 0.0f), contact, 1.0f);
    // The shake follows whatever the hit returned, but not when the kick was refused above.
    if (cCameraDirector* camera = GetScene() != nullptr ? GetScene()->GetCameraDirector() : nullptr)
        camera->ShakePreset(KICK_SHAKE_PRESET);
}

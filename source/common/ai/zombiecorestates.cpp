// The states of a zombie's ordinary life: IDLE, WANDER, CHASE and ATTACK. A handler never changes
// the state itself; it asks for one and the driver carries the change out in the same frame.
#include <cmath>

#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombiestatemachine.h"
#include "source/common/ai/zombiestaterules.h"
#include "source/common/animation/zombieanimnodes.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/levelnames.h"
#include "source/common/core/scene.h"

namespace {

constexpr int32_t POOL_CHASE_TURN = 8;
// The limits ending in _SQ are compared with squared distances, which saves a square root. A new
// limit must be squared before it goes here: 64 in GAS_CHASE_DISTANCE_SQ means 8 units.
constexpr float GAS_STOP_SQ = 1.0f;
constexpr float GAS_CHASE_DISTANCE_SQ = 64.0f;
constexpr float GAS_CHASE_HEIGHT = 1.0f;
constexpr float WANDER_ARRIVED_SQ = 1.0f;
// Plain distance, unlike the _SQ limits: it is squared where it is used, so the comparison is
// against 0.04.
constexpr float CHASE_RESTART_MOVE = 0.2f;
constexpr float LOCATION_CONTACT_RADIUS = 0.6096074f;
// Added to the actor's scaled radius before squaring. A radius of 0.4 gives a contact distance of
// 1.17, compared as about 1.37.
constexpr float ACTOR_CONTACT_MARGIN = 0.5f + 0.27f;
constexpr float REACH_UP_DISTANCE = 1.5f;
constexpr float FEED_NEAR_SQ = 1.0f;
// Used in a chase when the target entry is not valid. It is large enough to fail the close-range
// gas test, which needs less than 1.
constexpr float NO_TARGET_DISTANCE_SQ = 1000.0f;
constexpr float NO_VICTIM_DISTANCE_SQ = 9999.0f;
// Both ends of the window are plain distances squared at use, so an attack may choose between grab
// and swipe from 0.64 to 3.61 squared.
constexpr float CHOICE_WINDOW_NEAR = 0.8f;
constexpr float CHOICE_WINDOW_FAR = 1.9f;
constexpr float VERTICAL_OFFSET = 0.05f;
constexpr float FOLLOW_UP_CHANCE = 0.1f;
// Tested with != 0, so either bit alone is enough to allow a chase.
constexpr uint8_t PROBE_CHASE_BITS = tZombieUpdateInfo::PROBE_HEARD | tZombieUpdateInfo::PROBE_IN_VIEW;
// Tested with != 0 as well: one missing arm already rules out the grab attacks.
constexpr uint8_t REMOVED_ARMS = cZombieInfo::REMOVED_LEFT_ARM | cZombieInfo::REMOVED_RIGHT_ARM;
// Attack keys that are no table's.
constexpr uint32_t GAS_LUNGE_KEY = 0x8177E1A6;
constexpr uint32_t GAS_REACH_KEY = 0x4ACFECE0;
constexpr uint32_t GAS_REACH_ALT_KEY = 0xDA5C64AD;
constexpr uint32_t GAS_CLOSE_KEYS[4] = {0xE70BA48E, 0xC63630F3, 0x553C813E, 0xA8F0A3A1};
constexpr uint32_t GAS_DEFAULT_KEY = 0xC63630F3;
constexpr uint32_t SPECIAL_KEY = 0x9C5A02DB;
constexpr uint32_t SPECIAL_ALT_KEY = 0xBFF6FF56;
constexpr uint32_t HELD_PROP_SWIPE_KEY = 0x3D78D60A;
constexpr uint32_t HELD_PROP_SWIPE_ALT_KEY = 0xEBE0AA07;
constexpr uint32_t FOLLOW_UP_KEY = 0x11C21307;
constexpr uint32_t GAS_FOLLOW_UP_KEY = 0xEDC61A96;
constexpr float FOLLOW_UP_START = 0.2f;
constexpr int32_t ANIM_STATE_GAS_PROOF = 870;
constexpr int32_t ANIM_STATE_HOLDS_BLOW = 136;
constexpr int32_t ANIM_STATE_NPC_BUSY = 617;
const char* const INJURED_NPC = "cast_zaverud_injured";
const char* const NPC = "cast_zaverud";
const char* const NPC_LINE = "ZaverudCareful";

// Height is ignored, so two points directly above each other are at distance 0. Offsets of 3 in x
// and 4 in z give 25.
float HorizontalDistanceSq(const COORD3& a, const COORD3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// Includes height, for the tests where climbing or standing above the target has to count.
float DistanceSq3(const COORD3& a, const COORD3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// The target's point: props name no node of their own for a zombie to turn to, so their position.
COORD3 TargetPoint(const tZombieTarget& target) { return cZombieInfo::GetTargetPosition(target); }

// The facing is also the desired heading: the root motion carries the zombie along its heading, so a
// facing left unapplied would walk it past its target.
void TurnTowards(cZombieInfo* zombie, const COORD3& point) {
    const COORD3 to = point - zombie->GetPosition();
    // With no horizontal offset there is no direction, and atan2(0, 0) would snap the zombie to
    // heading 0. It keeps the facing it has.
    if (to.x == 0.0f && to.z == 0.0f) return;
    // x goes first, so heading 0 looks along +z and a point straight along +x gives a quarter
    // turn.
    const float heading = std::atan2(to.x, to.z);
    zombie->SetFacing(heading);
    zombie->SetDesiredHeading(heading, true);
}

// Targets that are neither actors nor zombies, such as locations, are refused here. Null is
// refused before the distance matters, so callers may pass any distance when there is no target.
bool CanAttackTarget(cZombieInfo* zombie, const tZombieTarget* target, float distanceSq) {
    if (target == nullptr || target->mObject == nullptr) return false;
    cZombieStateServices& services = GetZombieStateServices();
    if (target->mKind == tZombieTarget::KIND_ACTOR) return services.CanAttackActor(*zombie, target->mObject, distanceSq);
    if (target->mKind == tZombieTarget::KIND_ZOMBIE)
        return services.CanAttackZombie(*zombie, *static_cast<const cZombieInfo*>(target->mObject), distanceSq);
    return false;
}

// Nobody owns the zombie: nobody could be attacked on its account.
void RequestAttack(cZombieInfo* zombie) {
    RequestState(zombie, zombie->GetOwner() == tZombieDeadReckonInfo::OWNER_NONE ? ZOMBIESTATE_IDLE : ZOMBIESTATE_ATTACK);
}

bool IsSlipDue(const cZombieInfo* zombie, cScene* scene) {
    // Not checked for null: the callers have already returned if the zombie has no update info.
    const tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    return info->mSlipPending && GetZombieStateServices().Now(scene) > info->mSlipTime;
}

// The kind is tested first, so DescribeActor is not asked about an object of another kind. Use the
// view only when this returns true.
bool DescribeTargetActor(const cZombieInfo* zombie, const tZombieTarget* target, tZombieActorView* actor) {
    return target != nullptr && target->mKind == tZombieTarget::KIND_ACTOR &&
           GetZombieStateServices().DescribeActor(*zombie, target->mObject, actor);
}

// A gas zombie that goes after a far actor first plays its idle-to-chase switch.
void GasChaseSwitch(cZombieInfo* zombie, cScene* scene) {
    // Looks at the desired state, so it has to run after the handler has made its own request. It
    // then replaces the requested CHASE.
    if (!zombie->IsGasZombie() || zombie->GetDesiredState() != ZOMBIESTATE_CHASE) return;
    tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    tZombieActorView actor;
    if (!DescribeTargetActor(zombie, info->GetCurrentTarget(), &actor)) return;
    cZombieStateServices& services = GetZombieStateServices();
    if (!services.IsGasSpacingOver(scene)) return;
    // An actor 10 units away (100 > 64) passes, one 6 units away (36) does not. The height test is
    // one-sided: an actor far below the zombie passes, one a full unit or more above it fails.
    if (!(HorizontalDistanceSq(actor.mPosition, zombie->GetPosition()) > GAS_CHASE_DISTANCE_SQ) ||
        !(actor.mPosition.y - zombie->GetPosition().y < GAS_CHASE_HEIGHT))
        return;
    RequestState(zombie, ZOMBIESTATE_GASIDLE2CHASE);
    // Stamped only once the switch has been requested, so a zombie that fails the tests above does
    // not use up the spacing.
    services.StampGas(scene);
    info->mGasChaseTime = services.Now(scene);
}

// An override set on the update info wins over the zombie's own set. The result can be null, and
// ZombieChaseEnter has a fallback key for that.
const cZombieAnimSetItem* EffectiveAnimSet(const cZombieInfo* zombie) {
    const tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    return info != nullptr && info->mOverrideAnimSet != nullptr ? info->mOverrideAnimSet : zombie->GetAnimSetItem();
}

bool AngleWithin(const cZombieInfo* zombie, const COORD3& point, float degrees) {
    const COORD3 to = point - zombie->GetPosition();
    if (to.x == 0.0f && to.z == 0.0f) return true;
    // The difference is wrapped because headings on either side of the half turn are close: 170
    // and -170 degrees differ by 340 unwrapped but by 20 in truth.
    const float angle = WrapAngle(std::atan2(to.x, to.z) - zombie->GetHeading());
    return std::fabs(angle) / DEGREES_TO_RADIANS <= degrees;
}

}  // namespace

// ---- IDLE ----

void ZombieIdleEnter(cZombieInfo* zombie, cScene* scene, tZombieTransition*) {
    if (zombie == nullptr) return;
    PlayIdleAnimation(zombie, scene);
    // A random part on top of the fixed time keeps zombies that turn idle together from counting
    // down in step.
    if (tZombieUpdateInfo* info = zombie->GetUpdateInfo())
        info->mCountdown = ZOMBIE_IDLE_TIME + GetZombieStateServices().RandomFloat(ZOMBIE_IDLE_TIME_RANGE);
    ApplySpeedFactor(zombie);
}

void ZombieIdleUpdate(cZombieInfo* zombie, cScene* scene) {
    tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    if (info == nullptr) return;
    cZombieStateServices& services = GetZombieStateServices();
    // Read once before anything below can start another animation, so the whole update decides on
    // the same answer.
    const bool finished = IsZombieAnimationFinished(zombie);
    // While zombies are calm or a mini game holds them, the idle animation is just repeated. The
    // common update start is skipped and no state is requested.
    if (services.IsZombieCalm() || services.IsMiniGameHolding(scene)) {
        if (finished) PlayIdleAnimation(zombie, scene);
        return;
    }
    // The target is fetched after the common start, and a false result ends the update without a
    // decision.
    if (!RunCommonUpdateStart(zombie, scene, false)) return;
    // Limits the early chase below to the zombie's turn in the pool. The check at the end of the
    // animation does not wait for a turn.
    const bool chaseTurn = services.IsLowFrequencyPick(*zombie, POOL_CHASE_TURN);
    const tZombieTarget* target = info->GetCurrentTarget();
    bool decided = false;
    // First stage: decisions that may interrupt the idle animation. They need a target, local
    // ownership and no attack cooldown left. With a cooldown running, the second stage can still
    // request a chase when the animation ends.
    if (target != nullptr && zombie->IsLocallyOwned() && !(info->mAttackCooldown > 0.0f)) {
        const float d = HorizontalDistanceSq(cZombieInfo::GetTargetPosition(*target), zombie->GetPosition());
        // A due slip comes before feeding and attacking, and the first branch that matches settles
        // the frame.
        if (IsSlipDue(zombie, scene)) {
            RequestState(zombie, ZOMBIESTATE_SLIPPING);
            decided = true;
        } else if (IsTargetEdible(zombie, false) && zombie->IsTargetInApproachBand() &&
                   !services.IsSpecialAnimSetOfKind(*zombie, 5)) {
            RequestState(zombie, ZOMBIESTATE_FEASTING, true);
            decided = true;
        } else {
            const cZombieBehaviourItem* behaviour = zombie->GetBehaviourItem();
            // A behaviour that waits for its idle holds back attack and chase until the animation
            // ends. Slipping and feasting were tested earlier, so they are not delayed, and the
            // arena mini games ignore the wait.
            if (behaviour != nullptr && behaviour->mWaitForIdleToComplete && !finished &&
                services.GetCurrentLevel() != LEVEL_ARENA_MINIGAMES) {
                decided = true;
            } else if (info->mReachable && CanAttackTarget(zombie, target, d)) {
                RequestAttack(zombie);
                decided = true;
            } else if (zombie->IsGasZombie() && target->mKind == tZombieTarget::KIND_ACTOR && d < GAS_STOP_SQ) {
                // A gas zombie this close to an actor does not start the early chase. Nothing is
                // decided, so the second stage still runs if the animation has finished.
                decided = false;
            } else if ((info->mProbeStatus & PROBE_CHASE_BITS) != 0 && chaseTurn &&
                       ShouldChaseTarget(zombie, target, scene, false)) {
                RequestState(zombie, ZOMBIESTATE_CHASE);
                decided = true;
            }
        }
    }
    // Second stage: nothing was decided and the animation has run out, so the zombie picks a new
    // activity or repeats the idle.
    if (!decided && finished) {
        // Without a manager there is no limit on wanderers, so the test below then depends on the
        // wander target alone.
        const cZombieManager* manager = scene != nullptr ? scene->GetZombieManager() : nullptr;
        if (HasCarriedPropOutsideGroup(zombie)) {
            RequestState(zombie, ZOMBIESTATE_WANDER);
        } else if (ShouldChaseTarget(zombie, target, scene, false)) {
            // Needs neither the probe bits nor the zombie's turn, so a chase the early test
            // skipped can begin here.
            RequestState(zombie, ZOMBIESTATE_CHASE);
        } else if ((manager == nullptr || !manager->HasTooManyWanderers()) && info->mHasWanderTarget) {
            RequestState(zombie, ZOMBIESTATE_WANDER);
        } else {
            PlayIdleAnimation(zombie, scene);
        }
    }
    // Kept last because it reads the state requested above and may turn a CHASE into the gas
    // switch.
    GasChaseSwitch(zombie, scene);
}

// Undoes the ApplySpeedFactor of ZombieIdleEnter, so the factor does not carry over into the next
// state.
void ZombieIdleExit(cZombieInfo* zombie, cScene*) { ResetSpeedFactor(zombie); }

// Idle can be left at any moment. The call only fills in how the animations blend for the pair of
// states.
bool ZombieIdleCanLeave(int32_t desiredState, cZombieInfo* zombie, tZombieTransition* transition, cScene*) {
    ApplyZombieBlendRule(zombie, ZOMBIESTATE_IDLE, desiredState, transition);
    return true;
}

// ---- WANDER ----

void ZombieWanderEnter(cZombieInfo* zombie, cScene*, tZombieTransition*) {
    tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    // Only a missing zombie stops the entry. Without update info the animation and the speed
    // factor are still applied, and just the timers are skipped.
    if (zombie == nullptr) return;
    if (info != nullptr) {
        info->mCountdown = ZOMBIE_WANDER_TIME + GetZombieStateServices().RandomFloat(ZOMBIE_WANDER_TIME_RANGE);
        info->mWanderProgress = 0.0f;
    }
    zombie->PlayWanderAnimation();
    ApplySpeedFactor(zombie);
}

void ZombieWanderUpdate(cZombieInfo* zombie, cScene* scene) {
    tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    if (info == nullptr || !RunCommonUpdateStart(zombie, scene)) return;
    const bool wanderSource = HasCarriedPropOutsideGroup(zombie);
    // The owner steers. A carried prop outside the group takes precedence, and the stored wander
    // target is then neither followed nor cleared.
    if (zombie->IsLocallyOwned() && !wanderSource && info->mHasWanderTarget) {
        TurnTowards(zombie, info->mWanderTarget);
        MarkTurnForResend(zombie);
        // Clearing the flag does not stop the zombie at once. It walks on until its animation
        // ends, and the end-of-animation branch then finds no wander target and requests IDLE.
        if (HorizontalDistanceSq(info->mWanderTarget, zombie->GetPosition()) < WANDER_ARRIVED_SQ)
            info->mHasWanderTarget = false;
    }
    const tZombieTarget* target = info->GetCurrentTarget();
    const float d =
        target != nullptr ? HorizontalDistanceSq(cZombieInfo::GetTargetPosition(*target), zombie->GetPosition()) : 0.0f;
    // A pending slip is requested at once here, whereas idle and chase also wait until mSlipTime
    // has passed.
    if (info->mSlipPending) {
        RequestState(zombie, ZOMBIESTATE_SLIPPING);
    } else if (CanAttackTarget(zombie, target, d)) {
        RequestAttack(zombie);
    } else if (zombie->IsAnimSlotFinished()) {
        // Reached only at the end of the animation, so a chase does not cut a wander step short,
        // although a slip or an attack can.
        if (wanderSource) {
            zombie->PlayWanderAnimation();
        } else if ((info->mProbeStatus & PROBE_CHASE_BITS) != 0 && ShouldChaseTarget(zombie, target, scene, false)) {
            RequestState(zombie, ZOMBIESTATE_CHASE);
        } else if (info->mHasWanderTarget) {
            zombie->PlayWanderAnimation();
        } else {
            RequestState(zombie, ZOMBIESTATE_IDLE);
        }
    }
}

bool ZombieWanderCanLeave(int32_t desiredState, cZombieInfo* zombie, tZombieTransition* transition, cScene*) {
    ApplyZombieBlendRule(zombie, ZOMBIESTATE_WANDER, desiredState, transition);
    return true;
}

// ---- CHASE ----

void ZombieChaseEnter(cZombieInfo* zombie, cScene*, tZombieTransition*) {
    tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    if (info == nullptr) return;
    // Only the owner turns the zombie and picks the animation. Everyone applies the speed factor
    // and the gas flag below.
    if (zombie->IsLocallyOwned()) {
        if (const tZombieTarget* target = info->GetCurrentTarget()) {
            zombie->FaceDirection(cZombieInfo::GetTargetPosition(*target) - zombie->GetPosition());
            // Starting point for the blocked test in ZombieChaseUpdate, which measures how far the
            // zombie got during one run of the animation.
            info->mChaseRestart = zombie->GetPosition();
        }
        const cZombieAnimSetItem* set = EffectiveAnimSet(zombie);
        const bool menu = GetZombieStateServices().GetCurrentLevel() == LEVEL_MAIN_MENU;
        // The main menu uses the wander animation for a chase. With no set, or a set whose key is
        // 0, ZOMBIE_KEY_CHASE is played instead.
        const int32_t key = set == nullptr ? 0 : menu ? set->mWanderAnimation : set->mChaseAnimation;
        PlayZombieStateAnimation(zombie, key != 0 ? static_cast<uint32_t>(key) : ZOMBIE_KEY_CHASE);
    }
    ApplySpeedFactor(zombie);
    // Held for the length of the chase; ZombieChaseExit clears it again.
    if (zombie->IsGasZombie()) info->mFlagByte2 |= tZombieUpdateInfo::FLAG2_PUSH_BACK;
}

void ZombieChaseUpdate(cZombieInfo* zombie, cScene* scene) {
    tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    if (info == nullptr || !RunCommonUpdateStart(zombie, scene)) return;
    cZombieStateServices& services = GetZombieStateServices();
    const bool finished = IsZombieAnimationFinished(zombie);
    const bool feed = IsTargetEdible(zombie, false);
    const tZombieTarget* target = info->GetCurrentTarget();
    if (target == nullptr) {
        // A lost target does not break off the animation: the zombie runs it out and then wanders.
        if (finished) RequestState(zombie, ZOMBIESTATE_WANDER);
        return;
    }
    // While the ledge blocks the way nothing further down runs: no turning, no slip, no attack and
    // no added chase time. The zombie reaches up once its animation is over, if the ledge is
    // nearer than 1.5 units.
    if ((info->mProbeStatus & tZombieUpdateInfo::PROBE_LEDGE_BLOCKED) != 0) {
        if (finished && info->mLedgeBlockedDistance < REACH_UP_DISTANCE) RequestState(zombie, ZOMBIESTATE_REACHUP);
        return;
    }
    info->mChaseTime += scene != nullptr ? scene->GetFrameTime() : 0.0f;
    const bool valid = cZombieInfo::IsTargetEntryValid(*target);
    // Kept when the target entry is not valid, so the tests below see a far target instead of one
    // at distance 0.
    float d = NO_TARGET_DISTANCE_SQ;
    tZombieActorView actor;
    const bool isActor = DescribeTargetActor(zombie, target, &actor);
    if (valid) {
        const COORD3 point = TargetPoint(*target);
        // A burning zombie faces directly away from its target. With the target 5 units along +z,
        // the offset is (0, -5) and the facing a half turn.
        if (info->mOnFire) {
            const COORD3 away = zombie->GetPosition() - point;
            if (away.x != 0.0f || away.z != 0.0f) zombie->SetFacing(std::atan2(away.x, away.z));
        } else if (!(feed && DistanceSq3(point, zombie->GetPosition()) < FEED_NEAR_SQ)) {
            // Skipped for an edible target within 1 unit, height included, so the zombie does not
            // keep turning over what it is about to feed on.
            TurnTowards(zombie, point);
        }
        MarkTurnForResend(zombie);
        if (isActor) services.NoteChaser(target->mObject, *zombie);
        d = HorizontalDistanceSq(cZombieInfo::GetTargetPosition(*target), zombie->GetPosition());
    }
    // The first match wins, so the order is the priority. Slips and carried props come before any
    // attack, and the blocked test is reached only if no branch asked for a state and the
    // animation has finished.
    if (IsSlipDue(zombie, scene)) {
        RequestState(zombie, ZOMBIESTATE_SLIPPING);
    } else if (HasCarriedPropOutsideGroup(zombie)) {
        RequestState(zombie, ZOMBIESTATE_WANDER);
    } else if (isActor && IsActorGrapplingNear(zombie, actor)) {
        // An actor already being grappled nearby is not attacked as well: the zombie stands idle.
        RequestState(zombie, ZOMBIESTATE_IDLE);
    } else if (info->mReachable && CanAttackTarget(zombie, target, d)) {
        RequestAttack(zombie);
    } else if (zombie->IsGasZombie() && isActor && d < GAS_STOP_SQ) {
        // A gas zombie that is this close but could not attack stops, so it does not walk on into
        // the actor.
        RequestState(zombie, ZOMBIESTATE_IDLE);
    } else if (services.PickUpTest(*zombie)) {
        RequestState(zombie, ZOMBIESTATE_PICKUP, true);
    } else if (feed && zombie->IsTargetInApproachBand()) {
        RequestState(zombie, ZOMBIESTATE_FEASTING, true);
    } else if ((info->mProbeStatus & tZombieUpdateInfo::PROBE_LEDGE_AHEAD) != 0 && services.LedgeTest(*zombie)) {
        RequestState(zombie, ZOMBIESTATE_LEDGE);
        // Marks the ledge use only when the ledge state was requested, not on every test.
        services.StampLedge(scene);
    } else if (finished) {
        if (ShouldChaseTarget(zombie, target, scene, true)) {
            // Distance covered since the last start of the animation. After 0.3 units (0.09 >
            // 0.04) the chase goes on; after 0.1 units (0.01) the zombie counts as blocked,
            // provided CanBecomeBlocked agrees. Height is included, so climbing is progress too.
            const float movedSq = DistanceSq3(zombie->GetPosition(), info->mChaseRestart);
            if (movedSq > CHASE_RESTART_MOVE * CHASE_RESTART_MOVE || !CanBecomeBlocked(zombie, movedSq)) {
                PlayZombieStateAnimation(zombie, info->mCurrentAnimation);
                // The measurement starts anew with each replay. Otherwise, early progress would
                // hide a zombie that got stuck later.
                info->mChaseRestart = zombie->GetPosition();
            } else {
                RequestState(zombie, ZOMBIESTATE_BLOCKED);
            }
        } else {
            // A negative value means the target has no contact distance, as with a zombie target,
            // and the test below then fails. With an actor radius of 0.4, a squared distance of
            // 1.2 can lead to BLOCKED, while 2.0 leads to IDLE.
            float contact = -1.0f;
            if (isActor) contact = actor.mScaledRadius + ACTOR_CONTACT_MARGIN;
            if (target->mKind == tZombieTarget::KIND_LOCATION) contact = LOCATION_CONTACT_RADIUS;
            const bool grappling = isActor && IsActorGrapplingNear(zombie, actor);
            if (grappling || (contact > 0.0f && d < contact * contact && CanBecomeBlocked(zombie, d)))
                RequestState(zombie, ZOMBIESTATE_BLOCKED);
            else
                RequestState(zombie, ZOMBIESTATE_IDLE);
        }
    }
}

void ZombieChaseExit(cZombieInfo* zombie, cScene*) {
    tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    if (info == nullptr) return;
    // The chase time goes back to zero along with the factor, so the next chase adds up its own
    // time.
    info->mSpeedFactor = 1.0f;
    info->mChaseTime = 0.0f;
    info->mFlagByte2 &= static_cast<uint8_t>(~tZombieUpdateInfo::FLAG2_PUSH_BACK);
}

bool ZombieChaseCanLeave(int32_t desiredState, cZombieInfo* zombie, tZombieTransition* transition, cScene*) {
    ApplyZombieBlendRule(zombie, ZOMBIESTATE_CHASE, desiredState, transition);
    return true;
}

// ---- ATTACK ----

void ZombieAttackEnter(cZombieInfo* zombie, cScene* scene, tZombieTransition*) {
    tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    // Only the owner chooses the attack and records the victim; elsewhere this entry changes
    // nothing.
    if (info == nullptr || !zombie->IsLocallyOwned()) return;
    cZombieStateServices& services = GetZombieStateServices();
    const int32_t column = GetZombieAttackColumn(zombie->mBodyType);
    // Row for the grab table. The swipe choices below draw a row of their own.
    const int32_t row = services.RandomInt(2);
    const tZombieTarget* target = info->GetCurrentTarget();
    // Cleared first, so a target that is neither an actor nor a zombie leaves no victim from the
    // previous attack behind.
    info->mAttackVictim = tZombieUpdateInfo::tAttackVictim();
    tZombieActorView actor;
    const bool isActor = DescribeTargetActor(zombie, target, &actor);
    const bool isZombie = target != nullptr && target->mKind == tZombieTarget::KIND_ZOMBIE && target->mObject != nullptr;
    if (isActor) {
        info->mAttackVictim.mKind = tZombieUpdateInfo::VICTIM_ACTOR;
        // The victim is held by handle, apart from the current target. If the zombie picks another
        // target during the attack, ZombieAttackExit still takes the count off the actor it was
        // added to.
        info->mAttackVictim.mActor = tActorHandle::Of(const_cast<cGameActor*>(static_cast<const cGameActor*>(target->mObject)));
    } else if (isZombie) {
        info->mAttackVictim.mKind = tZombieUpdateInfo::VICTIM_ZOMBIE;
        info->mAttackVictim.mZombie =
            tZombieHandle::Of(const_cast<cZombieInfo*>(static_cast<const cZombieInfo*>(target->mObject)));
    }
    float d = 0.0f;
    bool facing = false;
    const cZombieBehaviourItem* behaviour = zombie->GetBehaviourItem();
    if (target != nullptr) {
        const COORD3 point = cZombieInfo::GetTargetPosition(*target);
        TurnTowards(zombie, point);
        d = HorizontalDistanceSq(point, zombie->GetPosition());
        // Without a behaviour item, a target up to 90 degrees to either side counts as faced.
        facing = AngleWithin(zombie, point, behaviour != nullptr ? behaviour->mCanSwipeFacingAngle : 90.0f);
    }
    const bool busy = isActor && (actor.mCarriedOrHandled || actor.mControlState2 || actor.mBeingGrabbed ||
                                  actor.mInAnimStateSet316 || actor.mFacesZombieWithinGrabAngle || actor.mGrapplingZombie);
    // Cases in which no grab or lunge is chosen: a zombie target, an actor already busy, a missing
    // arm, or a previous attack that hit. The last comes from a flag set in ZombieAttackUpdate and
    // cleared at the end of this function.
    const bool swipeOnly = isZombie || busy || (zombie->mRemovedLimbs & REMOVED_ARMS) != 0 ||
                           (info->mFlagByte3 & tZombieUpdateInfo::FLAG3_LAST_HIT_PASSED) != 0;
    uint32_t key = 0;
    if (zombie->IsGasZombie()) {
        // The gas attacks go from far to near. At 1.2 units (1.44) the lunge is out, since it
        // needs more than 2.25, and a faced target gets a reach attack, about seven times in ten
        // GAS_REACH_KEY. With swipeOnly set, the close keys are used at any distance.
        if (d > 1.5f * 1.5f && !swipeOnly && isActor && actor.mAnimState != ANIM_STATE_GAS_PROOF &&
            services.IsAttackCooldownOver(scene))
            key = GAS_LUNGE_KEY;
        else if (d > 0.8f * 0.8f && facing && !swipeOnly)
            key = services.RandomFloat(1.0f) > 0.3f ? GAS_REACH_KEY : GAS_REACH_ALT_KEY;
        else if (d > 0.5f * 0.5f || swipeOnly)
            key = GAS_CLOSE_KEYS[services.RandomInt(4)];
        else
            key = GAS_DEFAULT_KEY;
    } else if ((zombie->mStatusFlags & cZombieInfo::STATUS_SPECIAL) != 0) {
        key = services.RandomFloat(1.0f) > 0.5f ? SPECIAL_KEY : SPECIAL_ALT_KEY;
    } else if (swipeOnly || isZombie) {
        // The row is random, while the column follows the body type.
        key = ZombieSwipeAttackKeys[services.RandomInt(NUM_SWIPE_ROWS)][column];
        if (facing && d < 2.25f) {
            if (const void* npc = services.FindNPC(scene, INJURED_NPC)) services.PlayNPCLine(npc, NPC_LINE);
        }
    } else {
        // The grab is the default and stays unless the test below replaces it with a swipe.
        key = ZombieGrabAttackKeys[row][column];
        const bool inWindow =
            d > CHOICE_WINDOW_NEAR * CHOICE_WINDOW_NEAR && d < CHOICE_WINDOW_FAR * CHOICE_WINDOW_FAR;
        if (isActor && inWindow && behaviour != nullptr) {
            const float vertical = actor.mPosition.y - zombie->GetPosition().y;
            const bool raised = vertical > VERTICAL_OFFSET;
            // The actor must be faced and also be near, raised or already grabbed. If it stands
            // more than 0.05 above the zombie, the swipe is certain; otherwise a random draw
            // against mSwipeLikelihood decides.
            if (facing && (zombie->IsTargetNear() || raised || actor.mBeingGrabbed) &&
                (raised || services.RandomFloat(1.0f) < info->mSwipeLikelihood)) {
                if (info->mHeldProp != nullptr)
                    key = services.RandomInt(2) == 1 ? HELD_PROP_SWIPE_ALT_KEY : HELD_PROP_SWIPE_KEY;
                else
                    key = ZombieSwipeAttackKeys[services.RandomInt(NUM_SWIPE_ROWS)][column];
                // A swipe lowers the likelihood and a kept grab raises it, so neither kind of
                // attack goes on for long at the expense of the other.
                LowerSwipeLikelihood(zombie);
            } else {
                RaiseSwipeLikelihood(zombie);
                const void* npc = actor.mIsPlayer ? services.FindNPC(scene, NPC) : nullptr;
                if (npc != nullptr && !services.IsNPCInAnimState(npc, ANIM_STATE_NPC_BUSY))
                    services.PlayNPCLine(npc, NPC_LINE);
            }
        }
    }
    PlayZombieStateAnimation(zombie, key);
    // Each +1 needs its -1, made in ZombieAttackExit or, for a repeated attack, in
    // ZombieAttackUpdate.
    if (isActor) services.AddAttacker(target->mObject, +1);
    // Cleared after swipeOnly has read it, so one hit affects only the next choice of attack.
    info->mFlagByte3 &= static_cast<uint8_t>(~tZombieUpdateInfo::FLAG3_LAST_HIT_PASSED);
}

void ZombieAttackUpdate(cZombieInfo* zombie, cScene* scene) {
    tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    if (info == nullptr || !RunCommonUpdateStart(zombie, scene, true, false)) return;
    cZombieStateServices& services = GetZombieStateServices();
    // A reference, not a copy: the repeated attack below calls ZombieAttackEnter, which rewrites
    // the victim behind it.
    const tZombieUpdateInfo::tAttackVictim& victim = info->mAttackVictim;
    // A handle may give null, and the code below then acts as if there were no victim: no turning,
    // and a distance too large to attack.
    const void* victimObject = victim.mKind == tZombieUpdateInfo::VICTIM_ACTOR    ? static_cast<const void*>(victim.mActor.Get())
                               : victim.mKind == tZombieUpdateInfo::VICTIM_ZOMBIE ? static_cast<const void*>(victim.mZombie.Get())
                                                                                  : nullptr;
    COORD3 victimPosition = zombie->GetPosition();
    tZombieActorView actor;
    const bool actorVictim = victim.mKind == tZombieUpdateInfo::VICTIM_ACTOR && victimObject != nullptr &&
                             services.DescribeActor(*zombie, victimObject, &actor);
    if (actorVictim) victimPosition = actor.mPosition;
    if (victim.mKind == tZombieUpdateInfo::VICTIM_ZOMBIE && victimObject != nullptr)
        victimPosition = static_cast<const cZombieInfo*>(victimObject)->GetPosition();
    if (victimObject != nullptr) {
        // Turns to the victim chosen on entry, even if the current target has changed since. The
        // hit test below uses the current target.
        TurnTowards(zombie, victimPosition);
        MarkTurnForResend(zombie);
    }
    const tZombieTarget* target = info->GetCurrentTarget();
    tZombieActorView targetActor;
    const bool isActor = DescribeTargetActor(zombie, target, &targetActor);
    if (isActor && (info->mFlagByte2 & tZombieUpdateInfo::FLAG2_HIT_WINDOW) != 0 &&
        services.AttackHitTest(*zombie, target->mObject)) {
        // Closing the window at the first hit keeps the same opening from hitting again in later
        // frames.
        info->mFlagByte2 &= static_cast<uint8_t>(~tZombieUpdateInfo::FLAG2_HIT_WINDOW);
        info->mFlagByte3 |= tZombieUpdateInfo::FLAG3_LAST_HIT_PASSED;
        // An actor in this animation state or holding a prop takes damage; any other is reported
        // as grappled.
        if (targetActor.mAnimState == ANIM_STATE_HOLDS_BLOW || targetActor.mHoldsProp) {
            const float damage = services.ComputeAttackDamage(*zombie, target->mObject);
            services.BroadcastZombieHitActor(*zombie, target->mObject, damage);
        } else {
            services.BroadcastGrappledVictim(*zombie, target->mObject);
        }
        // The rest waits for a later frame: after a hit, neither the follow-up nor the end of the
        // animation is looked at.
        return;
    }
    if (zombie->HasActiveAnimEvent(ZOMBIE_EVENT_FOLLOW_UP)) {
        // A draw below 0.1 starts the follow-up, about one time in ten. Otherwise the running
        // animation goes on.
        if (services.RandomFloat(1.0f) < FOLLOW_UP_CHANCE) {
            if (zombie->IsGasZombie())
                PlayZombieStateAnimation(zombie, GAS_FOLLOW_UP_KEY, 0.0f);
            else
                PlayZombieStateAnimation(zombie, FOLLOW_UP_KEY, FOLLOW_UP_START);
        }
    } else if (zombie->IsAnimSlotFinished()) {
        const float d = victimObject != nullptr ? HorizontalDistanceSq(victimPosition, zombie->GetPosition())
                                                : NO_VICTIM_DISTANCE_SQ;
        bool can = false;
        if (actorVictim)
            can = services.CanAttackActor(*zombie, victimObject, d);
        else if (victim.mKind == tZombieUpdateInfo::VICTIM_ZOMBIE && victimObject != nullptr)
            can = services.CanAttackZombie(*zombie, *static_cast<const cZombieInfo*>(victimObject), d);
        if (const cZombieBehaviourItem* behaviour = zombie->GetBehaviourItem()) {
            const float r = services.RandomFloat(1.0f);
            const bool night = services.IsNight(scene);
            const float chance = night ? behaviour->mNightCoolDownChance : behaviour->mCoolDownChance;
            const float low = night ? behaviour->mMinNightCoolDownTimeBetweenAttacks : behaviour->mMinCoolDownTimeBetweenAttacks;
            const float high = night ? behaviour->mMaxNightCoolDownTimeBetweenAttacks : behaviour->mMaxCoolDownTimeBetweenAttacks;
            // With a chance of 0.3 and times from 1 to 3, a draw of 0.2 gives a cooldown of 1 plus
            // up to 2, and a draw of 0.5 gives none. A zombie without a behaviour item keeps its
            // old value.
            info->mAttackCooldown = chance > r ? low + services.RandomFloat(high - low) : 0.0f;
        }
        const bool engaged = isActor && (targetActor.mGrapplingZombie || targetActor.mBeingGrabbed ||
                                         targetActor.mCarriedOrHandled || targetActor.mControlState2);
        // A zombie lying on its belly has to get up first, so this comes before every other way to
        // go on.
        if (zombie->HasActiveAnimEvent(ZOMBIE_EVENT_ON_BELLY)) {
            RequestState(zombie, ZOMBIESTATE_GETUP);
        } else if (engaged && CanBecomeBlocked(zombie, d)) {
            RequestState(zombie, ZOMBIESTATE_BLOCKED);
        } else if (info->mAttackCooldown > 0.0f) {
            // The cooldown is waited out in IDLE, whose early decisions are held back while it is
            // above zero.
            RequestState(zombie, ZOMBIESTATE_IDLE);
        } else if (actorVictim && can) {
            // The attack repeats without leaving the state, so ZombieAttackExit does not run. The
            // victim is released by hand here, and ZombieAttackEnter counts its new one.
            services.AddAttacker(victimObject, -1);
            ZombieAttackEnter(zombie, scene, nullptr);
        } else if (ShouldChaseTarget(zombie, target, scene, false)) {
            RequestState(zombie, ZOMBIESTATE_CHASE);
        } else {
            RequestState(zombie, ZOMBIESTATE_IDLE);
        }
    }
    GasChaseSwitch(zombie, scene);
}

void ZombieAttackExit(cZombieInfo* zombie, cScene*) {
    tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    if (info == nullptr) return;
    if (info->mAttackVictim.mKind == tZombieUpdateInfo::VICTIM_ACTOR) {
        if (cGameActor* actor = info->mAttackVictim.mActor.Get()) GetZombieStateServices().AddAttacker(actor, -1);
    }
    // Emptied after the release, so a second exit would not lower the count again.
    info->mAttackVictim = tZombieUpdateInfo::tAttackVictim();
}

bool ZombieAttackCanLeave(int32_t desiredState, cZombieInfo* zombie, tZombieTransition* transition, cScene*) {
    tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    uint8_t cut = 0;
    // Ragdoll and grapple may break in at any time, even during a committed blow, and leave the
    // cut flag at 0.
    if (desiredState != ZOMBIESTATE_RAGDOLL && desiredState != ZOMBIESTATE_GRAPPLE && IsZombieAnimationStarted(zombie)) {
        // The blow is committed: it plays out before any calmer state.
        if (zombie->HasActiveAnimEvent(ZOMBIE_EVENT_ATTACK_COMMIT) && !IsZombieAnimationFinished(zombie)) return false;
        // The blow is not committed or is already over, so the running attack animation may be cut
        // off.
        cut = 1;
    }
    if (transition != nullptr) {
        transition->Clear();
        transition->mFilled = 1;
        transition->mCutAnimation = cut;
    }
    if (info != nullptr) {
        // Set only once leaving is allowed. Idle, chase and wander blend in over 0.3, the two
        // moving states with root alignment as well; every other state starts without a blend.
        if (desiredState == ZOMBIESTATE_IDLE) {
            info->mBlendTime = 0.3f;
        } else if (desiredState == ZOMBIESTATE_CHASE || desiredState == ZOMBIESTATE_WANDER) {
            info->mBlendTime = 0.3f;
            info->mRootAlign = true;
        } else {
            info->mBlendTime = 0.0f;
        }
    }
    return true;
}

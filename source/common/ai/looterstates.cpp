// The looter's states: it idles or wanders by its post, notices a target, turns to it, points, swaps
// its two carried props, chases, strikes or sprays, taunts when it finds no way to its target, walks
// back to its post, takes hits and gets up. Its squad is told of most states it takes and grants most
// of them; a handler only asks for a state, the driver carries the change out.
#include "source/common/ai/looterstates.h"

#include <algorithm>
#include <cmath>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/bulkactoraimanager/bulkactoraimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/mercstates.h"
#include "source/common/ai/zombiedownstates.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombiesquad.h"
#include "source/common/ai/zombiestatemachine.h"
#include "source/common/ai/zombiestaterules.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

using namespace looter;

namespace {

// Can be null. UseState then does nothing, while CanEnterLooterState refuses whatever state it was
// about to test the squad for.
cBulkActorAIManager* Squad(const cZombieInfo* zombie) {
    return GetZombieSquadServices().GetSquadManager(zombie->GetScene());
}

float Now(const cScene* scene) { return GetZombieStateServices().Now(scene); }

// A time between the two, from the zombie's random stream; a range upside down in the data gives its low
// end.
float RandomTimeBetween(float low, float high) {
    // With low 2 and high 5 the result is 2 plus a draw from RandomFloat(3). When the two are
    // equal nothing is drawn, so the random stream does not advance.
    return high > low ? low + GetZombieStateServices().RandomFloat(high - low) : low;
}

// Either sign of an ended animation is enough: the slot's own flag, which Play clears, or the
// shared test the mercenaries use alone.
bool Finished(const cZombieInfo* zombie) { return zombie->IsAnimSlotFinished() || IsZombieAnimationFinished(zombie); }

uint32_t CurrentKey(const cZombieInfo* zombie) {
    const tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    // Zero stands for "no update info".
    return info != nullptr ? info->mCurrentAnimation : 0;
}

// The key in the node, from its start; the key is the current animation whether or not the bank has
// it, so that the states' tests of the current key hold while the banks are loading.
void Play(cZombieInfo* zombie, int32_t node, uint32_t key, bool withBody) {
    // Cleared before the new animation starts, or Finished would take the previous animation's end
    // for this one's.
    zombie->mAnimSlotFinished = false;
    zombie->PlayAnimation(node, key, 0.0f, withBody);
    if (tZombieUpdateInfo* info = zombie->GetUpdateInfo()) {
        info->mCurrentAnimation = key;
        // LooterTakingDamageCanLeave reads this: while it is set, the hit reaction holds the
        // looter in its state until the animation ends or opens its window.
        info->mAnimationActive = true;
    }
}

// Plays without naming a node. The key is recorded here as in Play, because COMBATIDLE, MELEE and
// RELENT decide by comparing the current key.
void PlayGeneric(cZombieInfo* zombie, uint32_t key) {
    zombie->PlayGenericAnim(key);
    if (tZombieUpdateInfo* info = zombie->GetUpdateInfo()) info->mCurrentAnimation = key;
}

template <int32_t N>
bool IsOneOf(uint32_t key, const uint32_t (&keys)[N]) {
    return std::find(keys, keys + N, key) != keys + N;
}

template <int32_t N>
uint32_t PickKey(const uint32_t (&keys)[N]) {
    // Each slot of the table is one outcome of the draw, so a key listed twice counts twice:
    // STRIKE_KEYS holds its first key in two of its six slots.
    return keys[GetZombieStateServices().RandomInt(N)];
}

void UseState(cZombieInfo* zombie, int32_t state) {
    if (cBulkActorAIManager* squad = Squad(zombie)) UseSquadState(*squad, zombie, state);
}

// [S]: the squad hears of the state whether or not the frozen looter takes it.
void UseAndRequestState(cZombieInfo* zombie, int32_t state) {
    UseState(zombie, state);
    RequestState(zombie, state);
}

// [D]
void SetDesired(cZombieInfo* zombie, int32_t state) { zombie->SetDesiredState(state, false); }

const tZombieTarget* CurrentTarget(const cZombieInfo* zombie) {
    const tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    return info != nullptr ? info->GetCurrentTarget() : nullptr;
}

// What the squad reads of an actor target; invalid for any other target.
tSquadActorView ActorView(const cZombieInfo* zombie) {
    tSquadActorView view;
    const cGameActor* actor = GetSquadActorTarget(zombie);
    // The view is reset on failure, so nothing DescribeActor may have written before it gave up
    // reaches the callers. They need only test mValid.
    if (actor == nullptr || !GetZombieSquadServices().DescribeActor(actor, &view)) view = tSquadActorView();
    return view;
}

// An NPC is attached to the actor target.
bool TargetHoldsNPC(const cZombieInfo* zombie) {
    const tSquadActorView view = ActorView(zombie);
    return view.mValid && view.mHoldMode == HOLD_MODE_NPC_ATTACHED;
}

// Prop B is the one in the looter's hand.
bool HoldsPropB(const cZombieInfo* zombie) {
    const tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    const void* propB = info != nullptr ? info->mWeaponSlots[zombiesquad::GUN] : nullptr;
    // An empty slot is ruled out first: an empty hand and an empty slot are both null and would
    // otherwise compare equal. A non-null propB also proves that info is there to be read.
    return propB != nullptr && info->mHeldProp == propB;
}

// The boss battle's button minigame of the looter's scene (its target's too): the seconds it has left.
float ButtonMiniGameTimeLeft(const cZombieInfo* zombie) {
    cScene* scene = zombie->GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr;
    // Without a scene, AI manager or battle manager the answer is 0, which is within the strike
    // time, so CanEnterLooterState does not hold the strike back.
    return battles != nullptr ? battles->GetButtonMiniGameTimeLeft() : 0.0f;
}

// An interrupt's answer other than none is asked for as [D] asks; true when the update stops.
bool HandleInterrupts(cZombieInfo* zombie, cScene* scene) {
    // Starts as none because CheckLooterInterrupts writes it only when it has an answer. A stop
    // that leaves it at none ends the update with no new state asked for.
    int32_t state = ZOMBIESTATE_NONE;
    if (!CheckLooterInterrupts(zombie, scene, &state)) return false;
    if (state != ZOMBIESTATE_NONE) SetDesired(zombie, state);
    return true;
}

// The same, with the squad told first.
bool HandleInterruptsWithSquad(cZombieInfo* zombie, cScene* scene) {
    int32_t state = ZOMBIESTATE_NONE;
    if (!CheckLooterInterrupts(zombie, scene, &state)) return false;
    if (state != ZOMBIESTATE_NONE) RequestLooterState(zombie, state);
    return true;
}

// Also takes a null zombie. The update handlers test this first in their condition, since the
// interrupt helpers after it use the zombie unchecked.
tZombieUpdateInfo* InfoOf(cZombieInfo* zombie) { return zombie != nullptr ? zombie->GetUpdateInfo() : nullptr; }

}  // namespace

// ---- The shared steps ----

bool CheckLooterInterrupts(cZombieInfo* zombie, cScene* scene, int32_t* state) {
    const tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    // The hit comes first, so a looter owned elsewhere, or one standing in a cinematic, still
    // reacts. TAKINGDAMAGE's own update does not call this check and handles a further hit itself.
    if (info != nullptr && info->mMoveRequest.mPendingHit) {
        *state = LOOTERSTATE_TAKINGDAMAGE;
        return true;
    }
    // A looter that is not local but has no owner either falls through and runs the ordinary
    // logic.
    if (!zombie->IsLocallyOwned() && zombie->GetOwner() != tZombieDeadReckonInfo::OWNER_NONE)
        return GetZombieStateServices().FollowRemoteState(*zombie, scene, state);
    if (GetMercStateServices().IsExclusiveCinematicPlaying(scene)) {
        *state = LOOTERSTATE_IDLE;
        return true;
    }
    return false;
}

void RequestLooterState(cZombieInfo* zombie, int32_t state) {
    UseState(zombie, state);
    zombie->SetDesiredState(state, false);
}

bool CanEnterLooterState(cZombieInfo* zombie, int32_t state) {
    const tZombieTarget* target = CurrentTarget(zombie);
    // This case is settled before the squad is looked up, so a strike at a live zombie goes
    // through with no squad at all.
    if (state == LOOTERSTATE_MELEE && HasLiveTarget(zombie) && target != nullptr &&
        target->mKind == tZombieTarget::KIND_ZOMBIE)
        return true;
    const cBulkActorAIManager* squad = Squad(zombie);
    // No squad means no here, whereas CanEnterMercState lets a mercenary without a squad go ahead.
    if (squad == nullptr || !IsSquadSlotReady(*squad, zombie, state)) return false;
    // Applies to a looter without prop B in hand, whose strike would be the knock-down. With 4
    // seconds left in the minigame it is refused; at 2.5 or less it may go.
    if (state == LOOTERSTATE_MELEE && TargetHoldsNPC(zombie) && !HoldsPropB(zombie))
        return ButtonMiniGameTimeLeft(zombie) <= BUTTON_MINIGAME_STRIKE_TIME;
    return true;
}

bool ShouldLooterRelent(cZombieInfo* zombie) {
    const tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    // RELENT walks along a path, so without one there is nothing to relent on.
    if (info == nullptr || info->mPathTrack.mCount == 0) return false;
    cScene* scene = zombie->GetScene();
    if (IsBattleInSquadMode(scene, zombiesquad::BATTLE_LOOTERS)) {
        const cBattleInterface* battle = GetZombieSquadServices().GetBattle(scene, zombiesquad::BATTLE_LOOTERS);
        // Being outside the battle's volumes sends the looter back even if it is aware of a
        // target. Inside them the ordinary post test below still applies.
        if (battle != nullptr && !IsInBattleVolume(*battle, zombie->GetPosition())) return true;
    }
    const COORD3 away = zombie->GetPosition() - info->mPost.mHome;
    // Distance to the post's home in all three axes, not squared: an unaware looter 2.5 away
    // relents, one 1.5 away does not.
    return !IsAwareOfLiveTarget(zombie) && away.Length() > RELENT_POST_DISTANCE;
}

void PostLooterBark(cZombieInfo* zombie, const char* name) { GetMercStateServices().PostBark(*zombie, name); }

// ---- IDLE ----

void LooterIdleEnter(cZombieInfo* zombie, cScene* scene, tZombieTransition*) {
    tZombieUpdateInfo* info = InfoOf(zombie);
    if (info == nullptr) return;
    // A looter owned elsewhere gets no animation or timer from here. The bark below lies outside
    // this block, so it is posted for such a looter too.
    if (zombie->IsLocallyOwned()) {
        PlayGeneric(zombie, PickKey(IDLE_KEYS));
        const cZombieBehaviourItem* behaviour = zombie->GetBehaviourItem();
        if (behaviour != nullptr)
            info->mStateTimer = RandomTimeBetween(behaviour->mMinTimeIdle, behaviour->mMaxTimeIdle);
    }
    (void)scene;
    // Barks on coming back from WANDER, not on entry from any other state.
    if (info->mPreviousState == LOOTERSTATE_WANDER) PostLooterBark(zombie, "LooterIdle");
}

void LooterIdleUpdate(cZombieInfo* zombie, cScene* scene) {
    if (InfoOf(zombie) == nullptr || HandleInterrupts(zombie, scene)) return;
    const bool aware = IsAwareOfLiveTarget(zombie);
    const bool relent = ShouldLooterRelent(zombie);
    // A looter that should relent is kept out of COMBATIDLE even while it is aware of a target;
    // otherwise one outside the battle's volumes would keep being drawn back into the fight.
    if (aware && !relent) {
        RequestLooterState(zombie, LOOTERSTATE_COMBATIDLE);
        return;
    }
    if (relent && CanEnterLooterState(zombie, LOOTERSTATE_RELENT)) RequestLooterState(zombie, LOOTERSTATE_RELENT);
    if (!Finished(zombie)) return;
    // Asked at the end of an idle animation. If the squad refuses WANDER, the looter draws another
    // of the idle keys and asks again when that one ends.
    if (CanEnterLooterState(zombie, LOOTERSTATE_WANDER))
        RequestLooterState(zombie, LOOTERSTATE_WANDER);
    else if (zombie->IsLocallyOwned())
        PlayGeneric(zombie, PickKey(IDLE_KEYS));
}

// ---- WANDER ----

void LooterWanderEnter(cZombieInfo* zombie, cScene*, tZombieTransition*) {
    if (InfoOf(zombie) == nullptr || !zombie->IsLocallyOwned()) return;
    Play(zombie, LOOTER_NODE, PickKey(WANDER_KEYS), false);
}

void LooterWanderUpdate(cZombieInfo* zombie, cScene* scene) {
    tZombieUpdateInfo* info = InfoOf(zombie);
    if (info == nullptr || HandleInterrupts(zombie, scene)) return;
    // Either probe bit is enough, and this test does not wait for the animation: a looter that
    // hears or sees something breaks off its walk at once.
    if ((info->mProbeStatus & (tZombieUpdateInfo::PROBE_HEARD | tZombieUpdateInfo::PROBE_IN_VIEW)) != 0) {
        UseAndRequestState(zombie, LOOTERSTATE_COMBATIDLE);
        return;
    }
    // WANDER plays a single animation. When it ends the looter goes to RELENT or IDLE, and it is
    // IDLE that may send it wandering again.
    if (Finished(zombie))
        RequestLooterState(zombie, ShouldLooterRelent(zombie) ? LOOTERSTATE_RELENT : LOOTERSTATE_IDLE);
}

// ---- POINT ----

void LooterPointEnter(cZombieInfo* zombie, cScene*, tZombieTransition*) {
    if (InfoOf(zombie) != nullptr && zombie->IsLocallyOwned()) PlayGeneric(zombie, POINT_KEY);
}

void LooterPointUpdate(cZombieInfo* zombie, cScene* scene) {
    if (InfoOf(zombie) == nullptr || HandleInterrupts(zombie, scene)) return;
    if (Finished(zombie)) UseAndRequestState(zombie, LOOTERSTATE_COMBATIDLE);
}

// ---- TAKINGDAMAGE ----

void LooterTakingDamageEnter(cZombieInfo* zombie, cScene* scene, tZombieTransition*) {
    // Runs on entry to the state and again from LooterTakingDamageUpdate for a restart or a
    // chained hit, so each step here must bear being repeated within one stay.
    tZombieUpdateInfo* info = InfoOf(zombie);
    if (info == nullptr) return;
    const cZombieBehaviourItem* behaviour = zombie->GetBehaviourItem();
    // The counter goes back to zero once it passes the limit: with mHitsBeforeDodge at 3, a count
    // of 3 stays and a count of 4 is reset.
    if (zombie->IsLocallyOwned() && !zombie->IsDead() && behaviour != nullptr &&
        info->mReactionHits > behaviour->mHitsBeforeDodge)
        info->mReactionHits = 0;
    // Sent before the fire test below, so a burning looter with prop B in hand sends it as well.
    if (HoldsPropB(zombie) && info->mHeldProp != nullptr) {
        cPropActionBroadcastEvent action;
        action.SetKind3(info->mHeldProp, 0.0f);
        GetZombieDownStateServices().Broadcast(scene, action, "looterstates", __LINE__);
    }
    if (info->mOnFire) {
        // The index picks the variant, so one looter keeps the same death if this runs again:
        // index 7 gives 7 % 3 = 1, the second key.
        Play(zombie, LOOTER_NODE, ON_FIRE_DEATH_KEYS[zombie->GetZombieIndex() % 3], false);
        zombie->SetHealth(0.0f);
        return;
    }
    // A carried prop overrides the reaction that came with the hit, both in key and in node: the
    // carry key plays in the looter's node, the hit's own key in the zombies'.
    const uint32_t key = FindCarriedProp(zombie) != nullptr ? CARRIED_PROP_HIT_KEY : info->mMoveRequest.mAnimation;
    const float heading = info->mMoveRequest.mHeading;
    Play(zombie, FindCarriedProp(zombie) != nullptr ? LOOTER_NODE : REACTION_NODE, key, false);
    // Stores the key really played, which for a looter with a carried prop differs from the one
    // the hit asked for.
    zombie->SetMoveRequest(false, key, heading, false);
    zombie->SetDesiredHeading(heading, true);
}

void LooterTakingDamageUpdate(cZombieInfo* zombie, cScene* scene) {
    tZombieUpdateInfo* info = InfoOf(zombie);
    if (info == nullptr) return;
    if (info->mMoveRequest.mRestart) {
        // Cleared before the reaction is started anew, so one restart request starts it once.
        info->mMoveRequest.mRestart = false;
        LooterTakingDamageEnter(zombie, scene, nullptr);
    }
    // The lookup guards the throw: an active event with no carried prop left does nothing.
    if (zombie->HasActiveAnimEvent(THROW_CARRIED_PROP_EVENT))
        if (cDynamicProp* carried = FindCarriedProp(zombie)) ThrowCarriedProp(zombie, carried, scene);
    // Read after the possible restart above, so it speaks of the reaction now playing.
    const bool finished = Finished(zombie);
    // While a hit is waiting, none of the exits below is reached. The next reaction starts when
    // the current one opens its window or ends, whichever comes first.
    if (info->mMoveRequest.mPendingHit) {
        if (zombie->HasActiveAnimEvent(NEXT_REACTION_EVENT) || finished) {
            ++info->mReactionHits;
            LooterTakingDamageEnter(zombie, scene, nullptr);
        }
        return;
    }
    if (!finished) return;
    // A reaction that ended with no hit waiting breaks the chain, so mReactionHits counts hits
    // that follow on from each other within one stay.
    info->mReactionHits = 0;
    // Death is tested before the missing head and the get-up, so a looter with no health left does
    // not rise. DEAD is asked for when the ragdoll could not be started.
    if (zombie->mHealth <= 0.0f) {
        if (!StartDeathRagdoll(zombie)) RequestLooterState(zombie, LOOTERSTATE_DEAD);
        return;
    }
    if (zombie->IsHeadRemoved()) {
        RequestLooterState(zombie, LOOTERSTATE_DEAD);
        return;
    }
    // An active get-up event tells that the looter ended up down. LooterGetUpEnter goes through
    // the same table in the same order to choose the key.
    for (const tGetUpEntry& entry : GETUP_KEYS) {
        if (zombie->HasActiveAnimEvent(entry.mEvent)) {
            RequestLooterState(zombie, LOOTERSTATE_GETUP);
            return;
        }
    }
    RequestLooterState(zombie, LOOTERSTATE_IDLE);
}

bool LooterTakingDamageCanLeave(int32_t, cZombieInfo* zombie, tZombieTransition* transition, cScene*) {
    const tZombieUpdateInfo* info = zombie->GetUpdateInfo();
    // Leaving is refused while the reaction plays and its window is shut; the transition is then
    // left untouched. With no update info or no active animation it is granted.
    if (info != nullptr && info->mAnimationActive && !zombie->HasActiveAnimEvent(NEXT_REACTION_EVENT) &&
        !Finished(zombie))
        return false;
    if (transition != nullptr) {
        transition->Clear();
        transition->mFilled = 1;
        // An animation still marked active is to be cut, even one that has finished.
        transition->mCutAnimation = info != nullptr && info->mAnimationActive ? 1 : 0;
    }
    return true;
}

// ---- COMBATIDLE ----

void LooterCombatIdleEnter(cZombieInfo* zombie, cScene*, tZombieTransition*) {
    tZombieUpdateInfo* info = InfoOf(zombie);
    if (info == nullptr || !zombie->IsLocallyOwned()) return;
    // The update makes no decision until the entry animation has finished once and set this flag
    // again.
    info->mLooterFlags &= static_cast<uint8_t>(~FLAG_COMBAT_IDLE_READY);
    uint32_t key = COMBAT_IDLE_KEY;
    // Coming from IDLE or WANDER the looter may face anywhere, so the key depends on the target's
    // sector: sector 3, for instance, gives the row for a quarter turn. From CHASE it has a key of
    // its own, and every other state starts with the plain combat idle.
    if (info->mPreviousState == LOOTERSTATE_IDLE || info->mPreviousState == LOOTERSTATE_WANDER)
        key = COMBAT_IDLE_ENTRY[zombie->PickSectorEntryToTarget(NUM_SECTORS)].mKey;
    else if (info->mPreviousState == LOOTERSTATE_CHASE)
        key = COMBAT_IDLE_FROM_CHASE_KEY;
    const int32_t node = zombie->IsBodyType23To26() ? MERCENARY_NODE : zombie->IsLooter() ? LOOTER_NODE : REACTION_NODE;
    Play(zombie, node, key, true);
}

void LooterCombatIdleUpdate(cZombieInfo* zombie, cScene* scene) {
    tZombieUpdateInfo* info = InfoOf(zombie);
    if (info == nullptr || HandleInterruptsWithSquad(zombie, scene)) return;
    // Faced before the next test, so outside is judged after the looter has been told to turn.
    zombie->FaceTarget();
    const bool outside = zombie->IsTargetOutsideFacing();
    const bool finished = Finished(zombie);
    // Once set, the flag stays set through later loops. A turn or a new entry clears it, and the
    // wait begins again.
    if ((info->mLooterFlags & FLAG_COMBAT_IDLE_READY) == 0) {
        if (!finished) return;
        info->mLooterFlags |= FLAG_COMBAT_IDLE_READY;
    }
    const bool holdsPropB = HoldsPropB(zombie);
    const tSquadActorView actor = ActorView(zombie);
    // Bars the strike further down. An attached NPC counts here when the looter holds prop B;
    // without it the strike is left to CanEnterLooterState and its minigame wait.
    const bool shielded = actor.mValid && (actor.mPaired || (actor.mHoldMode == HOLD_MODE_NPC_ATTACHED && holdsPropB));
    const bool unaware = !IsAwareOfLiveTarget(zombie);
    // A path request made at 10.0 counts as stuck from just after 12.0.
    const bool stuck = Now(scene) - info->mPathRequestTime > STUCK_TIME || ShouldLooterRelent(zombie);
    const bool reachable = info->mReachable;
    const bool pursue = zombie->CanLooterPursue();
    const bool melee = (info->mSquadFlags & zombiesquad::MELEE_ALLOWED) != 0;
    const uint32_t key = CurrentKey(zombie);
    // These animations are not broken off. Until the key has ended the update stops here, apart
    // from the facing above.
    if (IsOneOf(key, COMBAT_IDLE_WAIT_KEYS)) {
        if (!finished) return;
        // The prop in hand changes when the swap animation ends, not when it starts. holdsPropB
        // was read before, so the rest of this update still judges by the old prop.
        if (key == PROP_SWAP_KEY) {
            if (holdsPropB)
                zombie->ShowLooterPropA();
            else
                zombie->ShowLooterPropB();
        }
        // Replaces the ended key, so that the next update does not take it for a waiting one and,
        // after a swap, change the props a second time.
        PlayGeneric(zombie, COMBAT_IDLE_KEY);
    }
    cBulkActorAIManager* squad = Squad(zombie);
    const bool free = squad != nullptr && IsLooterFreeToActWithProp(*squad, zombie);
    if (outside) {
        const uint32_t turn = COMBAT_IDLE_TURN[zombie->PickSectorEntryToTarget(NUM_SECTORS)].mKey;
        // The middle sector's key is the combat idle itself, meaning that no turn is needed; the
        // looter then goes on to the decisions below.
        if (turn != COMBAT_IDLE_KEY) {
            info->mLooterFlags &= static_cast<uint8_t>(~FLAG_COMBAT_IDLE_READY);
            PlayGeneric(zombie, turn);
            return;
        }
    } else {
        // Pointing comes before the swap for a looter that is not allowed to melee.
        if (!melee && CanEnterLooterState(zombie, LOOTERSTATE_POINT)) {
            RequestLooterState(zombie, LOOTERSTATE_POINT);
            return;
        }
        if (free) {
            PlayGeneric(zombie, PROP_SWAP_KEY);
            return;
        }
    }
    int32_t next = ZOMBIESTATE_NONE;
    // The first match wins: point, give up, strike, chase, taunt. So the looter taunts as stuck
    // when the earlier choices have all fallen through. Giving up to IDLE needs no slot from the
    // squad.
    if (CanEnterLooterState(zombie, LOOTERSTATE_POINT))
        next = LOOTERSTATE_POINT;
    else if (unaware)
        next = LOOTERSTATE_IDLE;
    else if (!shielded && melee && CanEnterLooterState(zombie, LOOTERSTATE_MELEE))
        next = LOOTERSTATE_MELEE;
    else if (pursue && reachable && CanEnterLooterState(zombie, LOOTERSTATE_CHASE))
        next = LOOTERSTATE_CHASE;
    else if (stuck && CanEnterLooterState(zombie, LOOTERSTATE_TAUNT))
        next = LOOTERSTATE_TAUNT;
    if (next != ZOMBIESTATE_NONE) {
        RequestLooterState(zombie, next);
        return;
    }
    if (finished) PlayGeneric(zombie, COMBAT_IDLE_KEY);
}

// ---- CHASE ----

void LooterChaseEnter(cZombieInfo* zombie, cScene*, tZombieTransition*) {
    if (InfoOf(zombie) != nullptr && zombie->IsLocallyOwned()) PlayGeneric(zombie, CHASE_START_KEY);
}

void LooterChaseUpdate(cZombieInfo* zombie, cScene* scene) {
    tZombieUpdateInfo* info = InfoOf(zombie);
    if (info == nullptr || HandleInterruptsWithSquad(zombie, scene)) return;
    const bool aware = IsAwareOfLiveTarget(zombie);
    const bool pursue = zombie->CanLooterPursue();
    const bool finished = Finished(zombie);
    // An unreachable target ends the chase when the current animation ends, so a short loss of the
    // path does not stop the run midway.
    const bool lost = finished && !info->mReachable;
    const bool melee = (info->mSquadFlags & zombiesquad::MELEE_ALLOWED) != 0;
    // When melee is allowed but the state cannot be entered, the last test of the next branch
    // sends the looter to COMBATIDLE to wait there rather than run on.
    if (melee && CanEnterLooterState(zombie, LOOTERSTATE_MELEE)) {
        RequestLooterState(zombie, LOOTERSTATE_MELEE);
    } else if (!pursue || !aware || lost || melee) {
        UseAndRequestState(zombie, LOOTERSTATE_COMBATIDLE);
    } else if (info->mPathTrack.IsStale()) {
        RequestLooterState(zombie, LOOTERSTATE_COMBATIDLE);
    } else {
        FacePathPoint(zombie);
        // The start key runs out first; from then on the run key is played again at each end.
        if (finished) PlayGeneric(zombie, CHASE_RUN_KEY);
    }
}

// ---- GETUP ----

void LooterGetUpEnter(cZombieInfo* zombie, cScene*, tZombieTransition*) {
    if (InfoOf(zombie) == nullptr || !zombie->IsLocallyOwned()) return;
    uint32_t key = GETUP_DEFAULT_KEY;
    // The first row with an active event wins, so the order of the table settles it when several
    // are active.
    for (const tGetUpEntry& entry : GETUP_KEYS) {
        if (zombie->HasActiveAnimEvent(entry.mEvent)) {
            key = entry.mKey;
            break;
        }
    }
    Play(zombie, LOOTER_NODE, key, true);
}

void LooterGetUpUpdate(cZombieInfo* zombie, cScene* scene) {
    if (InfoOf(zombie) == nullptr || HandleInterrupts(zombie, scene)) return;
    // The squad is not told of this change.
    if (Finished(zombie)) RequestState(zombie, LOOTERSTATE_IDLE);
}

// ---- MELEE ----

void LooterMeleeEnter(cZombieInfo* zombie, cScene* scene, tZombieTransition*) {
    tZombieUpdateInfo* info = InfoOf(zombie);
    if (info == nullptr) return;
    const bool local = zombie->IsLocallyOwned();
    // The prop in hand is asked before the target: with prop B the looter sprays even if an NPC is
    // attached to the target.
    if (HoldsPropB(zombie)) {
        if (local) PlayGeneric(zombie, SPRAY_KEY);
    } else if (TargetHoldsNPC(zombie)) {
        if (local) PlayGeneric(zombie, KNOCK_DOWN_KEY);
        PostLooterBark(zombie, "LooterVardoKnockDown");
    } else {
        if (local) Play(zombie, LOOTER_NODE, PickKey(STRIKE_KEYS), true);
        PostLooterBark(zombie, "LooterAttack");
        info->mLastMeleeTime = Now(scene);
    }
}

void LooterMeleeUpdate(cZombieInfo* zombie, cScene* scene) {
    tZombieUpdateInfo* info = InfoOf(zombie);
    if (info == nullptr || HandleInterrupts(zombie, scene)) return;
    // Calm breaks off the strike without waiting for its animation.
    if (GetZombieStateServices().IsZombieCalm()) {
        UseAndRequestState(zombie, LOOTERSTATE_COMBATIDLE);
        return;
    }
    if (Finished(zombie)) {
        // The spray has two parts. Playing the follow-up changes the current key, so its end takes
        // the other branch and leaves for COMBATIDLE.
        if (CurrentKey(zombie) == SPRAY_KEY) {
            PlayGeneric(zombie, SPRAY_FOLLOW_UP_KEY);
            PostLooterBark(zombie, "LooterSprayPaint");
        } else {
            RequestState(zombie, LOOTERSTATE_COMBATIDLE);
        }
    } else {
        zombie->FaceTarget();
    }
    // Written again on each update that gets this far, so what remains is the time of the strike's
    // last such update, not of its start.
    info->mLastMeleeTime = Now(scene);
}

// ---- TAUNT ----

void LooterTauntEnter(cZombieInfo* zombie, cScene*, tZombieTransition*) {
    if (InfoOf(zombie) == nullptr) return;
    if (zombie->IsLocallyOwned()) PlayGeneric(zombie, PickKey(TAUNT_KEYS));
    PostLooterBark(zombie, "LooterStuck");
}

void LooterTauntUpdate(cZombieInfo* zombie, cScene* scene) {
    if (InfoOf(zombie) == nullptr || HandleInterrupts(zombie, scene)) return;
    if (!Finished(zombie)) return;
    // The way home is tried first; when the squad refuses it, the looter idles instead.
    if (ShouldLooterRelent(zombie) && CanEnterLooterState(zombie, LOOTERSTATE_RELENT))
        RequestLooterState(zombie, LOOTERSTATE_RELENT);
    else
        UseAndRequestState(zombie, LOOTERSTATE_IDLE);
}

// ---- RELENT ----

void LooterRelentEnter(cZombieInfo* zombie, cScene*, tZombieTransition*) {
    tZombieUpdateInfo* info = InfoOf(zombie);
    if (info == nullptr || !zombie->IsLocallyOwned()) return;
    PlayGeneric(zombie, RELENT_START[zombie->PickSectorEntryToPath(NUM_SECTORS)].mKey);
    const cZombieBehaviourItem* behaviour = zombie->GetBehaviourItem();
    const float idle =
        behaviour != nullptr ? RandomTimeBetween(behaviour->mMinTimeIdle, behaviour->mMaxTimeIdle) : 0.0f;
    // A drawn idle time of 3 gives a limit of 13 seconds for the walk; without behaviour data it
    // is 10.
    info->mStateTimer = idle + RELENT_EXTRA_TIME;
}

void LooterRelentUpdate(cZombieInfo* zombie, cScene* scene) {
    tZombieUpdateInfo* info = InfoOf(zombie);
    if (info == nullptr || HandleInterrupts(zombie, scene)) return;
    const float dt = scene != nullptr ? scene->GetFrameTime() : 0.0f;
    // Held at exactly zero, which the equality test below relies on.
    info->mStateTimer = std::max(0.0f, info->mStateTimer - dt);
    // Tested before arrival, so a looter with no reason left to hold back returns to the fight
    // even at its post.
    if (!zombie->ShouldLooterHold()) {
        UseAndRequestState(zombie, LOOTERSTATE_COMBATIDLE);
        return;
    }
    const COORD3 away = zombie->GetPosition() - info->mPatrolPoint;
    const tPathRecord& track = info->mPathTrack;
    // An empty track does not count as a finished one; such a looter goes on until it arrives or
    // its time runs out.
    const bool pathDone = track.mCount != 0 && track.IsStale();
    const bool finished = Finished(zombie);
    // The limit is squared: 1.44 stands for a distance of 1.2. Running out of time counts at the
    // end of an animation, while arrival and the end of the path stop the walk at once.
    if (away.x * away.x + away.y * away.y + away.z * away.z < ARRIVED_DISTANCE_SQ || pathDone ||
        (info->mStateTimer == 0.0f && finished)) {
        RequestLooterState(zombie, LOOTERSTATE_IDLE);
        return;
    }
    FacePathPoint(zombie);
    const uint32_t walk = zombie->IsTargetAwayFromPost() ? RELENT_AWAY_KEY : RELENT_NEAR_KEY;
    const uint32_t key = CurrentKey(zombie);
    const bool walking = key == RELENT_AWAY_KEY || key == RELENT_NEAR_KEY;
    // One walk does not cut the other short; a changed choice takes effect when the current walk
    // ends.
    if (!walking || finished) PlayGeneric(zombie, walk);
}

// The idle goals: the player's idle state from what the actor holds, carries and feels, and the NPC's
// idles by kind, activity and the survivor's party calls.
#include "source/common/assets/gameactors/goals/idlegoal.h"

#include <cmath>

#include "library/physicslib/common/physicsproxyobject.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/goals/goalsteps.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/scene.h"

using namespace goalsteps;

namespace {

// Picks the standing animation for the player or an NPC and turns or places the actor to suit it.
// Both Update methods are priority ladders: a case that applies usually returns at once, so the
// order of the tests decides which state wins. Position and heading come from the parameters,
// while one-shot flags such as mForceIdle, mCryRequest and mImmediatePreJoin sit in the shared
// status and are cleared here when used. The NPC version passes survivors on to UpdateSurvivor and
// handles the other NPCs itself.
constexpr uint32_t PLAYER_STANDING_FILTER = 0x131F9DB;
constexpr uint32_t NPC_STANDING_FILTER = 0x31B9DB;
constexpr float PI_OVER_8 = 0.3926991f;
constexpr float PI_OVER_4 = 0.7853982f;
constexpr float PI_OVER_2 = 1.5707964f;
constexpr int32_t SAFEHOUSE_LEVEL = 40;
constexpr int32_t PROLOGUE_SAFEHOUSE_LEVEL = 18;

// The step-to-idle pairs (plain, with phone) a forced idle keeps its member of.
constexpr int32_t IDLE_PAIRS[][2] = {{652, 654}, {874, 875}, {748, 750}, {872, 873}};

// While one of these states plays, the player's update goes to UpdateHold even if mHoldReset is
// clear.
bool IsHoldState(int32_t state) { return state == 461 || state == 878 || state == 305; }

// The survivors whose safehouse pose is the plain survivor idle.
bool HasPlainSafehousePose(const cNPCItem* definition) {
    if (definition == nullptr) return false;
    const char* name = definition->GetName();
    if (name == nullptr) return false;
    // The three names are hashed on the first call only; the actor's own name is hashed on each
    // call.
    static const uint32_t kNames[] = {HashName("srv_cora_4"), HashName("srv_kristin_5"), HashName("srv_trixielynn_4")};
    const uint32_t hash = HashName(name);
    for (uint32_t entry : kNames)
        if (entry == hash) return true;
    return false;
}

// Compares hashes; an actor with no definition or no name matches nothing.
bool IsNamed(const cHumanActor& actor, const char* name) {
    const cNPCItem* definition = actor.GetCharacterDefinition();
    const char* own = definition != nullptr ? definition->GetName() : nullptr;
    return own != nullptr && HashName(own) == HashName(name);
}

}  // namespace

void cIdleGoal::Enter() {
    if (mActor == nullptr) return;
    cHumanActor& actor = *mActor;
    Status(actor).mIdleTime = 0.0f;
    if (actor.mProxy == nullptr) return;
    const uint32_t filter = actor.IsNPC() ? NPC_STANDING_FILTER : PLAYER_STANDING_FILTER;
    // The filter is refreshed only when the mask changes, so entering idle with the standing mask
    // already set does no collision work.
    if (actor.mProxy->mMask == filter) return;
    actor.mProxy->mMask = filter;
    actor.mProxy->UpdateCollisionFilter(false);
}

// Heading and position are applied independently, but mSetLastPosition counts only together with
// mSetPosition. mActor is not tested here, so callers must have done it.
void cIdleGoal::ApplyPlacement() {
    cHumanActor& actor = *mActor;
    if (mParams.mSetHeading) Face(actor, mParams.mHeading);
    if (!mParams.mSetPosition) return;
    PlaceActor(actor, mParams.mPosition);
    if (mParams.mSetLastPosition) Status(actor).mLastPosition = mParams.mPosition;
}

void cIdleGoal::UpdateHold() {
    if (mActor == nullptr) return;
    cHumanActor& actor = *mActor;
    if (mParams.mHoldRelease) {
        actor.RequestAnimState(62, MAIN);  // CasualIdle
        return;
    }
    actor.RequestAnimState(305, MAIN);  // IdleWithZombie
    // The state is read again after the request. Until 305 is really playing, mHoldReset stays
    // set, which brings the next update back here, and the placement waits.
    if (actor.GetCurrentAnimState(MAIN) != 305) return;
    Status(actor).mHoldReset = false;
    ApplyPlacement();
}

bool cIdleGoal::Update() {
    if (mActor == nullptr) return false;
    cHumanActor& actor = *mActor;
    cHumanStatusInfo& status = Status(actor);
    // This skeleton takes mHeading without asking mSetHeading, so a heading left at its default
    // turns the actor to 0.
    if (actor.mSkeletonKind == 1) {
        actor.RequestAnimState(889, MAIN);  // ZombieIdle
        Face(actor, mParams.mHeading);
        return false;
    }
    if (mParams.mWeaponLost) {
        // The state is requested when the controller has a transition to it and forced otherwise.
        cAnimStateController* main = actor.GetAnimController(MAIN);
        if (main != nullptr && main->HasTransitionFor(881))
            actor.RequestAnimState(881, MAIN);  // WeaponLost
        else
            actor.ForceAnimState(881, MAIN);
        return false;
    }
    // A reset left over after the zombie is gone must not keep the actor in the hold branch; a
    // hold state still playing leads there all the same.
    if (status.mGrappledZombie == nullptr) status.mHoldReset = false;
    const int32_t current = actor.GetCurrentAnimState(MAIN);
    if (IsHoldState(current) || status.mHoldReset) {
        UpdateHold();
        return false;
    }
    if (mParams.mBump) {
        actor.ForceAnimState(60, MAIN);  // BumpIntoZombie
        return false;
    }
    if (mParams.mInteract) {
        actor.RequestAnimState(314, MAIN);  // InteractWithMachine
        return false;
    }

    const bool carrying = Carrying(actor), phone = OnPhone(actor);
    const bool injured = status.mStatusTimer.mRunning || status.mTimedState.mActive;
    int32_t idle = IdleState(carrying, phone, injured);
    // During a landing event the run-to-idle state replaces the idle chosen above. It depends on
    // carrying and phone only, so an injury does not affect it.
    if (status.IsInAnimStateSet162() && LandingEventActive(actor)) idle = RunToIdleState(carrying, phone);
    // The status flag is used up here, but mForce stays set in the parameters, so later updates go
    // on forcing until the parameters are replaced.
    if (status.mForceIdle) {
        mParams.mForce = true;
        status.mForceIdle = false;
    }

    if (!mParams.mForce) {
        actor.RequestAnimState(idle, MAIN);
        KickGuard(actor);
    } else {
        // Read before the state is forced, so the time belongs to the animation being left.
        const float time = MainWorkspaceTime(actor);
        int32_t target = idle;
        // A step-to-idle that is already playing keeps its pair and only switches member: 652 with
        // the phone becomes 654, and 750 without it becomes 748. Any other state gives way to the
        // chosen idle.
        if (current != idle && current != NO_STATE) {
            for (const auto& pair : IDLE_PAIRS)
                if (current == pair[0] || current == pair[1]) target = pair[phone ? 1 : 0];
        }
        ForceMainStateAt(actor, target, time);
        status.mForcedStateSet = true;
        status.mForcedStateCompanion = false;
    }

    static const uint32_t kPitchForkShotgun = HashName("PitchForkShotgun");
    const cDynamicProp* prop = status.GetHeldProp();
    // The aim idle is asked for after the normal idle, in the same update. It needs a held prop
    // with an extension, durability left and ready time running. Returning here skips
    // ApplyPlacement, so only the heading is applied while aiming.
    if (prop != nullptr && status.mReadyWeaponTime > 0.0f && prop->GetExtension() != nullptr &&
        prop->mItemDefHash != kPitchForkShotgun && prop->mDurability > 0.0f) {
        if (mParams.mSetHeading) Face(actor, mParams.mHeading);
        if (current == 301)                   // IdleToThrowIdle
            actor.ForceAnimState(291, MAIN);  // IdleAimGun
        else
            actor.RequestAnimState(291, MAIN);
        return false;
    }

    // current was read before this update's request, so placement starts only once the idle was
    // already playing; the actor is not moved while another state plays.
    if (current == idle) ApplyPlacement();
    return false;
}

// A call is due in two ways: the survivor has party state 0, has not left, and has an open mission
// slot whose timer is at 0 or below; or the survivor has left and shows the vomit reaction. The
// second way ignores slot and timer.
bool cNPCIdleGoal::IsPreJoinCallDue() const {
    if (mActor == nullptr) return false;
    const tSurvivorStatus& s = SurvivorStatusOf(mActor);
    // The range tests come first because they guard the array index that follows.
    const bool slotOpen = s.mMissionSlot >= 0 && s.mMissionSlot < tSurvivorStatus::NO_MISSION_SLOT &&
                          s.mMissionSlotEntries[s.mMissionSlot];
    if (s.mPartyState == 0 && !s.mLeftParty && slotOpen && s.mMissionTimer <= 0.0f) return true;
    return s.mLeftParty && s.mEventReaction == tSurvivorStatus::EVENT_REACTION_VOMIT;
}

// Only records the angle still to turn and restarts the applied part at 0; the actor's heading is
// not changed here.
void cNPCIdleGoal::TurnBySmoothing(float remaining) {
    tSurvivorStatus& s = SurvivorStatusOf(mActor);
    s.mTurnRemaining = remaining;
    s.mTurnApplied = 0.0f;
}

bool cNPCIdleGoal::Update() {
    if (mActor == nullptr) return false;
    cHumanActor& actor = *mActor;
    cHumanStatusInfo& status = Status(actor);
    tSurvivorStatus& s = SurvivorStatusOf(&actor);
    // A poker seat comes before the skeleton and survivor tests, so a seated actor gets no other
    // idle.
    if (s.mPokerSeat != nullptr) {
        actor.RequestAnimState(536, MAIN);  // PokerIdle
        s.mPokerAction = 21;
        return false;
    }
    if (actor.mSkeletonKind == 1) {
        actor.RequestAnimState(889, MAIN);  // ZombieIdle
        const cGameActor* carrier = status.mPartner.Get();
        // With a partner the actor copies its heading, so both face the same way; without one the
        // parameter decides.
        Face(actor, carrier != nullptr ? carrier->GetHeading() : mParams.mHeading);
        return false;
    }
    if (!actor.IsSurvivorNPC()) {
        const int32_t state = mParams.mState == NO_STATE ? 62 : mParams.mState;
        if (mParams.mForce) {
            actor.ForceAnimState(state, MAIN);
            status.mForcedStateCompanion = false;
        } else {
            actor.RequestAnimState(state, MAIN);
        }
        const int32_t current = actor.GetCurrentAnimState(MAIN);
        // The position is set only while one of these states plays, and state 40 counts only with
        // mKneel. The heading below has no such condition.
        const bool placeable = status.IsInAnimStateSet37() || (mParams.mKneel && current == 40) || current == 241 ||
                               current == 242 || current == 243;
        if (placeable && mParams.mSetPosition) PlaceActor(actor, mParams.mPosition);
        if (mParams.mSetHeading) Face(actor, mParams.mHeading);
        return false;
    }
    UpdateSurvivor();
    return false;
}

// Runs from special activities through safehouse, idle kind, facing and calling to the default
// idle; the first case that applies ends the update. Update has already checked mActor.
void cNPCIdleGoal::UpdateSurvivor() {
    cHumanActor& actor = *mActor;
    cHumanStatusInfo& status = Status(actor);
    tSurvivorStatus& s = SurvivorStatusOf(&actor);
    const int32_t current = actor.GetCurrentAnimState(MAIN);
    cAnimStateController* main = actor.GetAnimController(MAIN);

    if (s.mActivity == 22 && mParams.mSweep) {
        actor.RequestAnimState(802, MAIN);  // SWeepingOverBody
        return;
    }
    if (mParams.mReceive) {
        status.mTurnHeadingA = mParams.mHeading;
        // Forced only on the way in; once 727 plays it is merely requested, so it is not forced
        // anew on each update.
        if (current == 727)
            actor.RequestAnimState(727, MAIN);  // SReceiveObject
        else
            actor.ForceAnimState(727, MAIN);
        return;
    }
    if (s.mActivity == 17) {
        actor.RequestAnimState(728, MAIN);  // SRescuedIdle
        return;
    }
    if (mParams.mSafehouse) {
        if (actor.mSkeletonKind == 9) {
            if (current == 660)
                actor.RequestAnimState(660, MAIN);  // SCatLounging
            else
                actor.ForceAnimState(660, MAIN);
            return;
        }
        // The survivor's own safehouse heading wins over the parameter. With neither set the
        // target is the present heading and the turn comes out as 0.
        float target = actor.GetHeading();
        if (s.mSafehouseHeadingSet)
            target = s.mSafehouseHeading;
        else if (mParams.mSetHeading)
            target = mParams.mHeading;
        status.mTurnHeadingA = target;
        const float turn = AngleDifference(target, actor.GetHeading());
        if (mParams.mThank)
            actor.RequestAnimState(s.mMermaidFlag ? 419 : 751, MAIN);  // MermaidSHThanks, SThankPlayer
        else
            actor.RequestAnimState(
                s.mSafehousePose && HasPlainSafehousePose(actor.GetCharacterDefinition()) ? 677 : 733,
                MAIN);  // SIdle, SSafehouseIdle
        TurnBySmoothing(turn);
        return;
    }
    static constexpr int32_t IDLE_KIND_STATES[] = {168, 127, 418, 453};
    // Kinds count from 1, so kind 1 takes 168 and kind 4 takes 453. A kind outside 1 to 4 falls
    // through to the cases below.
    if (s.mIdleKind >= 1 && s.mIdleKind <= 4) {
        actor.RequestAnimState(IDLE_KIND_STATES[s.mIdleKind - 1], MAIN);
        return;
    }
    if (mParams.mFace) {
        status.mTurnHeadingA = mParams.mHeading;
        const float turn = AngleDifference(mParams.mHeading, actor.GetHeading());
        // The pivot starts above 22.5 degrees: a turn of 0.5 radians pivots, 0.3 does not. While a
        // pivot is under way the idle is requested instead, so the pivot is not asked for twice.
        if (!status.IsPivotingInPlace() && std::fabs(turn) > PI_OVER_8) {
            actor.RequestAnimState(723, MAIN);  // SPivot
        } else if (current == 298) {
            actor.ForceAnimState(677, MAIN);
        } else {
            actor.RequestAnimState(677, MAIN);
        }
        return;
    }
    if (mParams.mCall) {
        status.mTurnHeadingA = mParams.mHeading;
        const float turn = AngleDifference(mParams.mHeading, actor.GetHeading());
        if (status.IsInAnimStateSet298() || status.IsInAnimStateSet291()) {
            actor.RequestAnimState(677, MAIN);
        } else if (!status.IsPivotingInPlace() && std::fabs(turn) > PI_OVER_4) {
            // Calling allows a wider angle than facing, 45 degrees: 0.5 radians, which pivots
            // under mFace, does not pivot here.
            actor.RequestAnimState(723, MAIN);
        } else if (mParams.mCry || (main != nullptr && main->mDesiredState == 662 && current != 662)) {
            s.mCryRequest = false;
            actor.RequestAnimState(662, MAIN);  // SCryForHelp
        } else {
            actor.RequestAnimState(677, MAIN);
        }
        return;
    }

    const bool due = IsPreJoinCallDue();
    // A due call or a playing 725 blocks the turn, except for srv_europa, who turns in any case.
    if (mParams.mSetHeading && ((!due && current != 725) || IsNamed(actor, "srv_europa"))) {
        status.mTurnHeadingA = mParams.mHeading;
        const float turn = AngleDifference(mParams.mHeading, actor.GetHeading());
        // This skeleton turns by pivot above 90 degrees and returns here, so it does not reach the
        // pre-join and defection choices below.
        if (actor.mSkeletonKind == 9) {
            actor.RequestAnimState(std::fabs(turn) > PI_OVER_2 ? 723 : 677, MAIN);
            return;
        }
        if (!status.IsPivotingInPlace() && actor.mSkeletonKind != 7) TurnBySmoothing(turn);
    }
    const bool callsOpen = !s.mLeftParty && s.mMissionSlot >= 0 && s.mMissionSlot < tSurvivorStatus::NO_MISSION_SLOT &&
                           s.mMissionSlotEntries[s.mMissionSlot];
    const bool fromState = current == 677 || current == 725 || current == 675 || current == 704;
    const int32_t level = CurrentLevel();
    const bool safehouseLevel = level == SAFEHOUSE_LEVEL || level == PROLOGUE_SAFEHOUSE_LEVEL;
    // Since callsOpen needs mLeftParty clear, only the mission timer's way of being due can lead
    // to a call here.
    if (callsOpen && due && fromState && !safehouseLevel) {
        if (s.mImmediatePreJoin) {
            s.mImmediatePreJoin = false;
            actor.ForceAnimState(725, MAIN);  // SPreJoin
        } else {
            actor.RequestAnimState(725, MAIN);
        }
        // A new wait is drawn only when the timer is below 0; exactly 0 counts as due but keeps
        // its value.
        if (s.mMissionTimer < 0.0f) s.mMissionTimer = RandomFloatRange(s.mPreJoinInterval[0], s.mPreJoinInterval[1]);
        return;
    }
    if (s.mLeftParty && s.mDefectionPose) {
        actor.RequestAnimState(734, MAIN);  // SScaredDefection
        return;
    }
    actor.RequestAnimState(677, MAIN);
    if (mParams.mForce) actor.ForceAnimState(677, MAIN);
}

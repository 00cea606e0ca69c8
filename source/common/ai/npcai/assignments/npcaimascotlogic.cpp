/*
 * Runs the mascot boss as a state machine: Update gathers what happened into the state data block,
 * Arbitrate gives the states priorities, and RunState calls the winner's runner, which requests
 * animations and answers the state to go to. Update has to come before RunState and PostExecute
 * after it, because the block's one-frame requests are raised in the first, read in the second and
 * cleared in the third. Pending flags such as mHatPending and mChargePending outlive the frame and
 * are cleared by the runners. The listener methods add hits while the mascot's battle runs, and
 * the ways of falling share one vulnerable timer, mVulnerableElapsed against mVulnerableLimit.
 */
#include "source/common/ai/npcai/assignments/npcaimascotlogic.h"

#include <algorithm>
#include <cmath>

#include "library/audiolib/common/audioevent.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battleinterface.h"
#include "source/common/ai/battlemanager/battlemascot.h"
#include "source/common/ai/battlemanager/battleutil.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/npcai/bossstates/bosskindblocks.h"
#include "source/common/ai/npcai/bossstates/npcaibossmover.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/util/bossgeometry.h"
#include "source/common/ai/npcai/util/bossnodes.h"
#include "source/common/ai/npcai/util/npcaiaudioutil.h"
#include "source/common/ai/npcai/util/npcaibossutil.h"
#include "source/common/animation/events/bossevents.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/controller.h"
#include "source/common/core/scene.h"

using Logic = cNPCAIMascotLogic;
using Data = cNPCAIMascotStateData;

namespace {

constexpr const char* SOURCE = "npc/assignments/npcaimascotlogic";
constexpr float HALF_TURN = 3.14159265f;

// Keeps a tuned angle within half a turn either way, so 4 radians becomes about 3.14.
float ClampTurn(float angle) { return std::clamp(angle, -HALF_TURN, HALF_TURN); }

using bossgeometry::FlatDistanceSq;
using bossgeometry::HeadingFromTo;

// The quick debug's buttons.
constexpr int32_t DEBUG_SLIP_BUTTON = 91;
constexpr int32_t DEBUG_HEAL_BUTTON = 92;
constexpr int32_t DEBUG_WARP_BUTTON = 93;
constexpr int32_t DEBUG_ADD_ANALOG = 138;
constexpr int32_t DEBUG_CLEAR_ANALOG = 139;
// RunQuickDebug takes this fixed step off the countdown on each call, not the frame's dt, so the
// countdown matches real seconds at 30 calls a second.
constexpr float DEBUG_STEP = 1.0f / 30.0f;
constexpr float DEBUG_HEALTH = 1000.0f;

}  // namespace

Logic::cNPCAIMascotLogic(cScene* scene) : cNPCAIBossLogic(scene) { Reset(); }

// The level objects held in place release their names with them.
Logic::~cNPCAIMascotLogic() = default;

void Logic::Reset() {
    cNPCAIBossLogic::Reset();
    mGetupFlag = mBurnTimeout = mBurnHit = false;
    mJumpUpLoaded = mJumpDownLoaded = false;
    for (tMascotJumpRecord& record : mJumpUp) record = tMascotJumpRecord();
    for (tMascotJumpRecord& record : mJumpDown) record = tMascotJumpRecord();
    mGrottoJump = tMascotJumpRecord();
    mGrottoJumpNode.Reset();
    // Indices use -1 for none, since 0 is a usable index; the shooting priorities, for one, accept
    // a current patrol from 0 upwards.
    for (int32_t& node : mBetterPositionNodes) node = -1;
    mFloorNode = -1;
    for (tPatrolPathRecord& record : mClimbs) record = tPatrolPathRecord();
    for (tPatrolPathRecord& record : mPatrols) record = tPatrolPathRecord();
    for (int32_t& zone : mGrottoZones) zone = -1;
    mClimbCount = mPatrolCount = mGrottoCount = 0;
    mBetterPositionChoice = -1;
    mCurrentPatrol = -1;
    mJumpPhase = JUMP_PHASE_NONE;
    mChargeStart = BOSS_INVALID_POSITION;
    // Negative means the charge has not passed its target yet: RunCharge stamps the time only
    // while this is below 0, and PostExecute acts on it only above 0.
    mChargePassedTime = -1.0f;
    mVulnerableElapsed = mVulnerableLimit = 0.0f;
    mLeftFlameTarget.Reset();
    mRightFlameTarget.Reset();
    mTargetInStoreTime = mTargetOutsideTime = 0.0f;
    mRecordedPath.Reset();
    mRecordedZone.Reset();
    mDebugRemembered = false;
    mDebugPosition = BOSS_INVALID_POSITION;
    mDebugCountdown = DEBUG_COUNTDOWN;
    mRecordedZoneCorners = 0;
}

// ---- Queries ----

Data* Logic::Block() const {
    // Null without state info, so callers test the answer. The cast is unchecked and relies on the
    // block stored under KIND being this class's data.
    return mStateInfo != nullptr ? static_cast<Data*>(mStateInfo->GetKindBlock(KIND)) : nullptr;
}

// Null when the mascot's battle is not running, when the index is out of range or when the handle
// holds nothing. Callers look the prop up afresh and test it, and do not keep the pointer between
// frames.
cDynamicProp* Logic::PartnerProp(int32_t index) const {
    const cBattleInterface* battle = GetActiveBattleWithIndex(BATTLE_INDEX);
    if (battle == nullptr || index < 0 || index >= cBattleInterface::NUM_PARTNERS) return nullptr;
    return battle->mPartners[index].Get();
}

const tMascotBossTuning& Logic::Tuning() const { return gMascotBossTuning; }

bool Logic::IsPlayerInStore() const {
    const cAIManager* ai = mActiveScene != nullptr ? mActiveScene->GetAIManager() : nullptr;
    const cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
    // Store number 0 means no store, and a missing scene or manager also reads as not in a store.
    return missions != nullptr && missions->GetCurrentStore() != 0;
}

bool Logic::IsBattleReadyForShots() const {
    const cBattleInterface* battle = GetActiveBattleWithIndex(BATTLE_INDEX);
    return battle != nullptr && battle->mState == cBattleInterface::STATE_RUNNING &&
           battle->mElapsed > Tuning().mMascotMurderballInitialCooldown;
}

// The smallest of the three times belongs to the latest shot of whatever kind: 40, 12 and 90
// seconds give 12. One kind of shot therefore holds back the cooldowns of the others that ask
// here.
float Logic::TimeSinceLastShot() const {
    return std::min({TimeSinceBossState(mActor, STATE_SHOOT), TimeSinceBossState(mActor, STATE_SHOOT_CLEAROUT),
                     TimeSinceBossState(mActor, STATE_SHOOT_MADLY)});
}

// Adds up shot hits over the records of all candidates, so several players can meet the trigger
// together. It holds on enough hits in the window or on more than the set damage in the lagging
// window, whichever comes first.
bool Logic::HitTriggerHolds() const {
    if (mStateInfo == nullptr) return false;
    const tMascotBossTuning& tuning = Tuning();
    const float window = tuning.mMascotMurderballTriggerWindow;
    int32_t hits = 0;
    float damage = 0.0f;
    for (const tBossTargetCandidate& candidate : mStateInfo->mCandidates) {
        for (const tTimedEntryList::tEntry& entry : candidate.mFirstList.mEntries) {
            // A time of -1 marks an entry not in use.
            if (entry.mTime == -1.0f || entry.mKind != HIT_KIND_SHOT) continue;
            // With a window of 5 and the clock at 100, hits from 95 to 100 are counted here, while
            // the damage below is summed from 94 to 99. A hit half a second old adds to the count
            // but not yet to the damage.
            if (entry.mTime >= mClock - window && entry.mTime <= mClock) ++hits;
            // The damage window lags the count window by a second.
            if (entry.mTime >= mClock - window - DAMAGE_WINDOW_LAG && entry.mTime <= mClock - DAMAGE_WINDOW_LAG)
                damage += entry.mAmount;
        }
    }
    return hits >= tuning.mMascotMurderballTriggerHits || damage > tuning.mMascotMurderballTriggerDamage;
}

bool Logic::IsOnSlipSpot(const COORD3& position) const {
    if (mActiveScene == nullptr) return false;
    for (int32_t kind : SLIP_SPOT_KINDS) {
        const cScene::tSurfaceSpotList* spots = mActiveScene->GetSurfaceSpots(kind);
        if (spots == nullptr) continue;
        // Keeps a count beyond the fixed array, or below zero, from running the loop outside it.
        const int32_t count = std::clamp(spots->mCount, 0, cScene::MAX_SPOTS_PER_KIND);
        for (int32_t i = 0; i < count; ++i) {
            const cScene::tSurfaceSpot& spot = spots->mSpots[i];
            // Both sides are squared, so no root is needed. Spots under the minimum size are
            // passed over, and a position exactly on the rim is not on the spot.
            if (spot.mRadiusSquared >= SLIP_SPOT_MIN_RADIUS_SQUARED &&
                FlatDistanceSq(spot.mPosition, position) < spot.mRadiusSquared)
                return true;
        }
    }
    return false;
}

bool Logic::HasTargetRecord() const {
    return mStateInfo != nullptr && mTarget != nullptr && mStateInfo->FindCandidate(mTarget) != nullptr;
}

// Answers -1 without a record. That is less than any squared range, so a test for "near enough"
// has to ask HasTargetRecord first, as RunMelee does, or a missing record would read as very
// close.
float Logic::TargetDistanceSquared() const {
    const tBossTargetCandidate* candidate =
        mStateInfo != nullptr && mTarget != nullptr ? mStateInfo->FindCandidate(mTarget) : nullptr;
    return candidate != nullptr ? candidate->mDistanceSq : -1.0f;
}

// True when the current locomotion has an in speed, an out speed and a warp angle, none of them
// zero, while the actor is in boss mode. UpdateFlame lets the flames fade during such a turn, and
// RunReactToHit uses it to pick the slip animation.
bool Logic::IsWarpTurn() const {
    if (mMover == nullptr || mActor == nullptr) return false;
    const tBossLocoDef* loco = mMover->GetCurrentLocoDef();
    return loco != nullptr && loco->mInSpeed != 0.0f && loco->mOutSpeed != 0.0f && loco->mWarpTurnAngle != 0.0f &&
           mActor->GetStatusInfo().mNpcMode == cBossMover::BOSS_NPC_MODE;
}

bool Logic::IsDown() const {
    const Data* block = Block();
    return block != nullptr && block->mIsDown;
}

namespace {

// Seconds since the actor's last hit on the boss; -1 without a record or a hit.
float TimeSinceHitOnBoss(const cNPCAIBossStateInfo* info, const cGameActor* actor, float now) {
    // The const is cast away just to call FindCandidate; the record found is only read.
    const tBossTargetCandidate* candidate = info != nullptr ? const_cast<cNPCAIBossStateInfo*>(info)->FindCandidate(actor) : nullptr;
    if (candidate == nullptr || !(candidate->mFirstList.mLastTime > 0.0f)) return -1.0f;
    return now - candidate->mFirstList.mLastTime;
}

// Not hit by the actor for longer than the seconds, or never.
bool QuietFor(const cNPCAIBossStateInfo* info, const cGameActor* actor, float now, float seconds) {
    const float since = TimeSinceHitOnBoss(info, actor, now);
    // The negative case has to be tested by itself: -1 is not above a positive number of seconds,
    // so a boss that was never hit would otherwise not count as quiet.
    return since < 0.0f || since > seconds;
}

}  // namespace

// ---- The frame ----

void Logic::PreExecute() {
    if (mStateInfo == nullptr) return;
    const tMascotBossTuning& tuning = Tuning();
    const float range = tuning.mMascotClearoutRange * FOOT;
    // Stored squared, ready to compare with squared distances, after turning feet into world
    // units. Writing it on each call lets a change of tuning take hold at once.
    mStateInfo->mTuning.mClearoutRangeSquared = range * range;
    mStateInfo->mTuning.mEngagedTimeLimit = tuning.mMascotClearoutTimer;
    mStateInfo->mTuning.mDisengageTime = tuning.mMascotClearoutLeavingTimer;
}

// Holds the target for the length of a clearout, a charge or a shot. RunCharge, for instance,
// measures whether it has passed mTarget from the place where the charge began, and a new target
// halfway would upset that measure.
bool Logic::ShouldSwitchTarget(cGameActor* candidate) {
    (void)candidate;
    switch (CurrentStateId()) {
        case STATE_CLEAROUT:
        case STATE_CHARGE:
        case STATE_CHARGE_PREPARE:
        case STATE_SHOOT:
        case STATE_SHOOT_CLEAROUT:
        case STATE_SHOOT_MADLY: return false;
        default: return true;
    }
}

void Logic::Update(cGameActor* actor, float dt) {
    Data* block = Block();
    if (block == nullptr || actor == nullptr) return;
    LoadArena();
    if (Tuning().mMascotEnableQuickDebug) RunQuickDebug(actor);
    if (cNPCStatusInfo* npc = actor->GetNPCStatusInfo()) npc->mReactionAllowed = false;
    // A dt that is not finite is left out, because adding it would leave the total NaN or infinite
    // until a later state sets it back to 0.
    if (std::isfinite(dt)) mVulnerableElapsed += dt;
    block->mTarget = tActorHandle::Of(mTarget);
    // The fall is the animation event's to tell.
    block->mIsDown = mStateInfo->mLogicRecords.mFallen;
    UpdatePatrol(actor);
    UpdateStoreTiming();
    FindFlameTargets();
    UpdateChaseRequests();
    // RunMelee raises mBurnTimeout when its time runs out, and OnDamagedBy raises mBurnHit when
    // the burn hurt someone. A burn that ran its full time without hurting anybody asks for the
    // blossom, which WindupPriority scores at 6.
    if (mBurnTimeout) {
        block->mBlossomAfterBurn = !mBurnHit;
        mBurnTimeout = mBurnHit = false;
    }
    // Turns the flag left by RunVulnerable into a request for this frame. PostExecute clears the
    // request, so the flag itself must be dropped here or the blossom would be asked for again on
    // the next frame.
    if (mGetupFlag) {
        block->mBlossomAfterGetup = true;
        mGetupFlag = false;
    }
}

// Stamps just one of the two times, so in-store less outside is the length of the present stay:
// last outside at 50 and inside now at 62 makes 12 seconds. ShootMadlyPriority reads that
// difference. A target in a grotto counts as in a store.
void Logic::UpdateStoreTiming() {
    const bool inStore = IsPlayerInStore() || (mTarget != nullptr && IsInGrotto(mTarget->GetPosition()));
    (inStore ? mTargetInStoreTime : mTargetOutsideTime) = mClock;
}

// Once a chase has gone on long enough with the target in view, asks for the burn when the target
// is in range and for the ball when it is farther away, so a call raises one of the two at most.
void Logic::UpdateChaseRequests() {
    Data* block = Block();
    if (block == nullptr || mStateInfo == nullptr || CurrentStateId() != STATE_CHASE) return;
    if (!(TimeInBossState(mActor, STATE_CHASE) > Tuning().mMascotMurderballFromChaseTime)) return;
    const tBossTargetCandidate* candidate = mTarget != nullptr ? mStateInfo->FindCandidate(mTarget) : nullptr;
    if (candidate == nullptr || !candidate->mVisible.IsTrue()) return;
    const float burn = Tuning().mMascotStopandburnRangeFt * FOOT;
    // Only a target with a record is measured: a missing record is out of every range.
    if (candidate->mDistanceSq < burn * burn)
        block->mBurnRequest = true;
    else
        block->mMurderballRequest = true;
}

void Logic::PostExecute(cGameActor* actor, int32_t state) {
    BossUtilClearPendingHit(actor);
    if (Data* block = Block()) {
        // These live for one frame. They go after arbitration has seen them; left standing, a
        // single slip or request would win again on the following frame.
        block->mSlipped = block->mMurderballRequest = block->mBurnRequest = false;
        block->mHitOnPatrol = block->mBlossomAfterBurn = block->mBlossomAfterGetup = false;
        block->mChargeResult = Data::CHARGE_NONE;
    }
    UpdateRightAim();
    UpdateLeftAim();
    UpdateRightFlame();
    UpdateLeftFlame();
    Data* block = Block();
    // Has to follow the clearing above, or the result would be wiped in the same call. Set here,
    // it is still there when the next arbitration offers the charge finish at 14, over the running
    // charge at 13.
    if (block != nullptr && mChargePassedTime > 0.0f &&
        mClock - mChargePassedTime > Tuning().mMascotChargePassTargetTime && state == STATE_CHARGE)
        block->mChargeResult = Data::CHARGE_PASSED;
}

void Logic::OnStateChange(int32_t oldState, int32_t newState) {
    (void)newState;
    // Both flames go out on a change of state whatever the states are; UpdateFlame or RunMelee
    // lights them again if the new state wants them.
    if (cDynamicProp* left = PartnerProp(PROP_LEFT_FLAME)) SendPropAction(left, PROP_ACTION_OFF, __LINE__);
    if (cDynamicProp* right = PartnerProp(PROP_RIGHT_FLAME)) SendPropAction(right, PROP_ACTION_OFF, __LINE__);
    // Placed here and not in RunShoot, so the props are also attached when a higher priority cuts
    // the shot short.
    if ((oldState == STATE_SHOOT || oldState == STATE_SHOOT_CLEAROUT || oldState == STATE_SHOOT_MADLY) &&
        mActor != nullptr)
        cCustomMascotEvent::AttachProps(mActor);
}

void Logic::SendPropAction(cDynamicProp* prop, int32_t action, int32_t line) const {
    // A remote actor sends nothing, so in a shared game the action goes out from one machine and
    // not from both.
    if (prop == nullptr || mActor == nullptr || mActor->IsRemote()) return;
    cBroadcastManager* broadcasts = BattleBroadcasts(mActor->GetGameScene());
    if (broadcasts == nullptr) return;
    cPropActionBroadcastEvent event;
    // Anything other than PROP_ACTION_ON is sent as switching off.
    if (action == PROP_ACTION_ON)
        event.SetKind2(prop);
    else
        event.SetKind3(prop, 0.0f);
    broadcasts->Broadcast(event, SOURCE, line);
}

void Logic::RequestAtTarget(tActorCommand* command, int32_t anim, bool firstFrame) const {
    if (command == nullptr) return;
    cBossGoal::tParams& request = command->RequestAnimState(anim);
    request.mTarget = mTarget;
    request.mForce = firstFrame;
}

bool Logic::IsAnimDone(int32_t anim) const { return tActorCommand::IsAnimStateFinishing(mActor, anim); }

// ---- The arbitration ----

int32_t Logic::Arbitrate(int32_t current, int32_t* priority) {
    const Data* block = Block();
    const tMascotBossTuning& tuning = Tuning();
    // Idle at 1 is the floor. Since a row must score strictly higher, the value 1 that the
    // priority methods answer, and the 0 of ReactToHitPriority, both mean "not wanted".
    int32_t best = STATE_IDLE;
    int32_t bestPriority = 1;
    if (mActor != nullptr && mActor->GetStatusInfo().mDead) {
        // Starting at 27 means a row would need 28 to win over death; react-to-hit and the windup
        // reach 26 at most.
        best = STATE_DEAD;
        bestPriority = 27;
    }
    // Strictly higher replaces: a tie goes to the earlier row.
    auto offer = [&](int32_t state, int32_t value) {
        if (value > bestPriority) {
            best = state;
            bestPriority = value;
        }
    };
    // Tells whether the state data exists, not which state is running. The rows below also test
    // current, because their runners drop the pending flag on entry and the state would otherwise
    // lose its claim on the next frame.
    const bool inState = block != nullptr;
    offer(STATE_REACT_TO_HIT, ReactToHitPriority(current));
    offer(STATE_INTERACTION, InteractionPriority(current));
    // The order of this row and the next matters. While shooting madly it offers 22, and a hit
    // trigger then offers 22 for the clearout shot as well; the tie leaves the running shot in
    // place.
    offer(STATE_SHOOT_MADLY, ShootMadlyPriority(current));
    offer(STATE_SHOOT_CLEAROUT, ShootClearoutPriority(current));
    offer(STATE_SHOOT, ShootPriority(current));
    offer(STATE_CLEAROUT, ClearoutPriority(current));
    offer(STATE_TAUNT, inState && (block->mTauntPending || current == STATE_TAUNT) ? 12 : 1);
    offer(STATE_CHARGE, inState && (block->mChargePending || current == STATE_CHARGE) ? 13 : 1);
    offer(STATE_CHARGE_FINISH,
          inState && (block->mChargeResult != Data::CHARGE_NONE || current == STATE_CHARGE_FINISH) ? 14 : 1);
    // At 24 this stays above clearout, shots and slipping, but below a hit taken while down, which
    // scores 25.
    offer(STATE_VULNERABLE, current == STATE_VULNERABLE || IsDown() ? 24 : 1);
    offer(STATE_CHARGE_PREPARE, inState && (block->mHatPending || current == STATE_CHARGE_PREPARE) ? 15 : 1);
    offer(STATE_PATROL, tuning.mMascotDisablePatrol ? 1 : 2);
    offer(STATE_WINDUP, WindupPriority(current));
    // Depends on the tuning flag alone: while the flag is clear, 17 is offered on each call, above
    // patrol, chase, taunt and the charge rows.
    offer(STATE_THROW_PLAYER, tuning.mMascotDisableIkTest ? 1 : 17);
    offer(STATE_GET_BETTER_POSITION, GetBetterPositionPriority(current));
    offer(STATE_MELEE, !tuning.mMascotDisableStopAndBurn && inState &&
                               (current == STATE_MELEE || block->mBurnRequest || block->mHitOnPatrol)
                           ? 11
                           : 1);
    offer(STATE_JUMP_UP, JumpUpPriority(current));
    offer(STATE_JUMP_DOWN, JumpDownPriority(current));
    offer(STATE_JUMP_UTILITY, JumpUtilityPriority(current));
    offer(STATE_CLIMB_UP, ClimbUpPriority(current));
    offer(STATE_CHASE, ChasePriority(current));
    if (priority != nullptr) *priority = bestPriority;
    return best;
}

// A pending hit scores 19, so it breaks into a patrol or a charge but not into a clearout at 20 or
// a shot at 22. A slip, or a hit while down, scores 25 and gets past the vulnerable state's 24.
// With no hit pending, the running reaction holds on at 26.
int32_t Logic::ReactToHitPriority(int32_t current) {
    const Data* block = Block();
    const bool pending = mActor != nullptr && mActor->GetStatusInfo().mPendingHit;
    if ((block != nullptr && block->mSlipped) || (pending && IsDown())) return 25;
    if (pending) return 19;
    return current == STATE_REACT_TO_HIT ? 26 : 0;
}

// Slipping starts on a slip spot in boss mode. The cooldown counts from the last slip, so standing
// up on the same spot does not throw the mascot down again at once.
int32_t Logic::InteractionPriority(int32_t current) {
    if (current == STATE_INTERACTION) return 23;
    if (mActor != nullptr && mActor->GetStatusInfo().mNpcMode == cBossMover::BOSS_NPC_MODE &&
        TimeSinceBossState(mActor, STATE_INTERACTION) > Tuning().mMascotSlipCooldownTimer &&
        IsOnSlipSpot(mActor->GetPosition()))
        return 23;
    return 1;
}

// Starts at 7 and holds at 22, so it begins only when little else is wanted but is then hard to
// interrupt. A missing launcher prop rules it out, even for a shot already running.
int32_t Logic::ShootMadlyPriority(int32_t current) {
    const tMascotBossTuning& tuning = Tuning();
    if (tuning.mMascotDisableShootMadly || PartnerProp(PROP_LAUNCHER) == nullptr) return 1;
    if (current == STATE_SHOOT_MADLY) return 22;
    const Data* block = Block();
    const tBossTargetCandidate* candidate =
        mStateInfo != nullptr && mTarget != nullptr ? mStateInfo->FindCandidate(mTarget) : nullptr;
    const bool inReach = candidate != nullptr && candidate->mInArea.IsTrue();
    const bool ready = IsBattleReadyForShots();
    const float sinceShot = TimeSinceLastShot();
    const float contact = tuning.mMascotMurderballPatrolContactTime;
    // The mascot has lost contact: the target has not hit him and he has not fired for the same
    // stretch of time, though the target is in the area and not in a store.
    if (ready && !IsPlayerInStore() && QuietFor(mStateInfo, mTarget, mClock, contact) && sinceShot > contact &&
        inReach)
        return 7;
    // The target has stayed in a store or grotto longer than the timer, measured by the two stamps
    // of UpdateStoreTiming.
    if (ready && sinceShot > tuning.mMascotMurderballCooldownTimerInstore &&
        mTargetInStoreTime - mTargetOutsideTime > tuning.mMascotMurderballInStoreTimer && inReach)
        return 7;
    // The request from UpdateChaseRequests is taken without asking for battle time or a shot
    // cooldown; the time spent chasing was its own condition.
    if (block != nullptr && block->mMurderballRequest) return 7;
    if (ready && sinceShot > tuning.mMascotMurderballCooldownTimerNotonfloor && mCurrentPatrol >= 0 &&
        mCurrentPatrol < NUM_PATROLS) {
        const cPatrolPath* path = mPatrols[mCurrentPatrol].GetPath();
        if (path != nullptr && path->mPathType == PATROL_RAISED) return 7;
    }
    return 1;
}

int32_t Logic::ShootClearoutPriority(int32_t current) {
    if (current == STATE_SHOOT_CLEAROUT) return 22;
    const cBattleInterface* battle = GetActiveBattleWithIndex(BATTLE_INDEX);
    const tMascotBossTuning& tuning = Tuning();
    // Offers 22 from the start, unlike the other two shots, so a burst of hits can break into a
    // clearout at 20 or a windup at 21. It waits on its own cooldown and not on the shared
    // TimeSinceLastShot.
    if (TimeSinceBossState(mActor, STATE_SHOOT_CLEAROUT) > tuning.mMascotMurderballCooldownTimerClearout &&
        battle != nullptr && battle->mElapsed > tuning.mMascotMurderballInitialCooldown && HitTriggerHolds())
        return 22;
    return 1;
}

// A shot taken in passing: 4 lies just above chase at 3 and patrol at 2, so it interrupts those
// and gives way to nearly everything else. The patrol path must allow shooting and the target must
// be beyond the minimum range.
int32_t Logic::ShootPriority(int32_t current) {
    const tMascotBossTuning& tuning = Tuning();
    if (tuning.mMascotDisableShootOnPatrol) return 1;
    if (current == STATE_SHOOT) return 4;
    if (!(TimeSinceLastShot() > tuning.mMascotMurderballCooldownTimerOnpatrol) || !IsBattleReadyForShots()) return 1;
    if (mCurrentPatrol < 0 || mCurrentPatrol >= NUM_PATROLS) return 1;
    const cPatrolPath* path = mPatrols[mCurrentPatrol].GetPath();
    const float range = tuning.mMascotMurderballOnpatrolMinRangeFt * FOOT;
    if (path != nullptr && path->mEnableShooting && HasTargetRecord() && TargetDistanceSquared() > range * range)
        return 4;
    return 1;
}

int32_t Logic::ClearoutPriority(int32_t current) {
    if (current == STATE_CLEAROUT) return 20;
    const tBossTargetCandidate* candidate =
        mStateInfo != nullptr && mTarget != nullptr ? mStateInfo->FindCandidate(mTarget) : nullptr;
    // mFalseTime is when the target last did not count as engaged, so the difference is how long
    // it has stayed close. A candidate is found only through mStateInfo, so the pointer needs no
    // second check here.
    if (candidate != nullptr && candidate->mEngaged.IsTrue() &&
        mClock - candidate->mEngaged.mFalseTime > mStateInfo->mTuning.mEngagedTimeLimit)
        return 20;
    return 1;
}

int32_t Logic::WindupPriority(int32_t current) {
    if (Tuning().mMascotDisableDeathBlossom) return 1;
    // Holds at 26 before and after the spin but drops to 18 while the spin event is active, so a
    // pending hit at 19 or a clearout at 20 can interrupt the spin and not the rest of the move.
    if (current == STATE_WINDUP)
        return mActor != nullptr && mActor->HasActiveAnimEvent(EVENT_BLOSSOM_SPIN) ? 18 : 26;
    const Data* block = Block();
    // The two causes differ in weight: after a burn the blossom scores 6 and yields to a shot at
    // 7, while after getting up it scores 21 and goes ahead of a clearout at 20.
    if (block != nullptr && block->mBlossomAfterBurn) return 6;
    if (block != nullptr && block->mBlossomAfterGetup) return 21;
    return 1;
}

// Chasing needs a target on the lower floor, outside stores and grottos, that has not hit the
// mascot for the contact time. At 3 it wins over the patrol's 2.
int32_t Logic::ChasePriority(int32_t current) {
    (void)current;
    if (Tuning().mMascotDisableChase || mTarget == nullptr) return 1;
    const COORD3& at = mTarget->GetPosition();
    if (FloorLevel(at) == LEVEL_LOWER && !IsPlayerInStore() && !IsInGrotto(at) &&
        QuietFor(mStateInfo, mTarget, mClock, Tuning().mMascotChaseContactTime))
        return 3;
    return 1;
}

int32_t Logic::RunState(int32_t state, cGameActor* actor, tActorCommand* command) {
    if (mStateInfo == nullptr || actor == nullptr || command == nullptr) return state;
    // The first frame of a state skips arbitration so that its runner gets to do its entry work,
    // such as dropping the pending flag or starting a timer. After that a different winner is
    // answered at once and the old runner is not called.
    if (!mStateInfo->mStateChanged) {
        const int32_t winner = Arbitrate(state);
        if (winner != state) return winner;
    }
    switch (state) {
        case STATE_IDLE: return RunIdle(actor, command);
        case STATE_DEAD: return RunDead(actor, command);
        case STATE_CHASE: return RunChase(actor, command);
        case STATE_REACT_TO_HIT: return RunReactToHit(actor, command);
        case STATE_GET_BETTER_POSITION: return RunGetBetterPosition(actor, command);
        case STATE_TAUNT: return RunTaunt(actor, command);
        case STATE_CLEAROUT: return RunClearout(actor, command);
        case STATE_MELEE: return RunMelee(actor, command);
        case STATE_CHARGE: return RunCharge(actor, command);
        case STATE_CHARGE_FINISH: return RunChargeFinish(actor, command);
        case STATE_CHARGE_PREPARE: return RunChargePrepare(actor, command);
        case STATE_THROW_PLAYER: return RunThrowPlayer(actor, command);
        case STATE_SHOOT: return RunShoot(actor, command);
        case STATE_SHOOT_CLEAROUT: return RunShootClearout(actor, command);
        case STATE_SHOOT_MADLY: return RunShootMadly(actor, command);
        case STATE_WINDUP: return RunWindup(actor, command);
        case STATE_VULNERABLE: return RunVulnerable(actor, command);
        case STATE_INTERACTION: return RunInteraction(actor, command);
        case STATE_PATROL: return RunPatrol(actor, command);
        case STATE_JUMP_UP: return RunJumpUp(actor, command);
        case STATE_JUMP_DOWN: return RunJumpDown(actor, command);
        case STATE_JUMP_UTILITY: return RunJumpUtility(actor, command);
        case STATE_CLIMB_UP: return RunClimbUp(actor, command);
        default: return state;
    }
}

// ---- Runners ----

int32_t Logic::StopAndFace(cGameActor* actor, tActorCommand* command, bool faceTarget) {
    if (mMover != nullptr && actor != nullptr) {
        const tMascotBossTuning& tuning = Tuning();
        const float heading = faceTarget && mTarget != nullptr
                                  ? HeadingFromTo(actor->GetPosition(), mTarget->GetPosition())
                                  : actor->GetHeading();
        // The goal is the spot the actor stands on, at speed 0, so the mover only settles the
        // heading. The idle answer lets a runner end with this call; those with another follow-up
        // ignore it and answer their own state.
        mMover->SetMoveTarget(actor->GetPosition(), heading, 0.0f, mMover->mTurnSpeed);
        mMover->mArrivalDistance = std::max(0.0f, tuning.mMascotStopDistance);
        mMover->mPivotAngle = ClampTurn(tuning.mMascotPivotTurnLimit);
        mMover->mApproachMode = 0;
    }
    RequestAtTarget(command, ANIM_LOCOMOTION, false);
    return STATE_IDLE;
}

void Logic::FaceTarget() {
    if (mActor == nullptr || mTarget == nullptr) return;
    mActor->SetHeading(HeadingFromTo(mActor->GetPosition(), mTarget->GetPosition()));
}

int32_t Logic::RunDead(cGameActor* actor, tActorCommand* command) {
    (void)actor;
    RequestAtTarget(command, ANIM_DEATH, mStateInfo->mStateChanged && !IsDown());
    return STATE_DEAD;
}

int32_t Logic::RunReactToHit(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    if (block == nullptr) return STATE_IDLE;
    const bool entry = mStateInfo->mStateChanged;
    if (entry) {
        const int32_t previous = mStateInfo->GetPreviousStateId();
        mStateInfo->mChosenVariant = 0;
        // The default state keeps where to go once the hit animation ends, because the previous
        // state is looked at on the entry frame only. Idle stands unless one of the cases below
        // replaces it.
        SetDefaultState(STATE_IDLE);
        // A slip while already vulnerable falls to the last case instead, so it does not start the
        // vulnerable time again.
        if (block->mSlipped && previous != STATE_VULNERABLE) {
            mStateInfo->mChosenVariant = 2;
            const bool turning = IsCurrentLocoFlagged(actor) || IsWarpTurn();
            // The limit is an eighth of a full turn, about 0.785 radians: while turning, a slip at
            // 60 degrees picks 1 and one at 30 degrees picks 0.
            mStateInfo->mSecondVariant = turning && std::fabs(block->mSlipAngle) > HALF_TURN / 4.0f ? 1 : 0;
            mVulnerableElapsed = 0.0f;
            mVulnerableLimit = Tuning().mMascotSlipVulnerableTimer;
            SetDefaultState(STATE_VULNERABLE);
        } else if (previous == STATE_PATROL) {
            mStateInfo->mChosenVariant = 1;
            SetDefaultState(STATE_PATROL);
        } else if (previous == STATE_VULNERABLE) {
            mStateInfo->mChosenVariant = 0;
            SetDefaultState(STATE_VULNERABLE);
        }
        cBossGoal::tParams& request = command->RequestAnimState(ANIM_HIT);
        request.mTarget = mTarget;
        request.mForce = request.mNetworkSync = request.mDefaultForce = true;
    } else if (IsAnimDone(ANIM_HIT_DOWN) || IsAnimDone(ANIM_HIT)) {
        StopAndFace(actor, command, false);
        return GetDefaultState();
    }
    cBossGoal::tParams& request = command->RequestAnimState(IsDown() ? ANIM_HIT_DOWN : ANIM_HIT);
    request.mTarget = mTarget;
    request.mNetworkSync = request.mDefaultForce = true;
    request.mForce = entry;
    return STATE_REACT_TO_HIT;
}

int32_t Logic::RunTaunt(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    // Dropped on entry, since Arbitrate keeps a running taunt at 12 through current. Left set, it
    // would start a second taunt after this one.
    if (mStateInfo->mStateChanged && block != nullptr) block->mTauntPending = false;
    if (!mStateInfo->mStateChanged && IsAnimDone(ANIM_TAUNT)) return StopAndFace(actor, command, false);
    RequestAtTarget(command, ANIM_TAUNT, false);
    return STATE_TAUNT;
}

int32_t Logic::RunClearout(cGameActor* actor, tActorCommand* command) {
    if (mStateInfo->mStateChanged) FaceTarget();
    if (!mStateInfo->mStateChanged && IsAnimDone(ANIM_CLEAROUT)) {
        StopAndFace(actor, command, false);
        const Data* block = Block();
        // A hat that became pending during the swing leads straight into the hat throw and,
        // through that, the charge.
        return block != nullptr && block->mHatPending ? STATE_CHARGE_PREPARE : STATE_IDLE;
    }
    RequestAtTarget(command, ANIM_CLEAROUT, false);
    return STATE_CLEAROUT;
}

int32_t Logic::RunMelee(cGameActor* actor, tActorCommand* command) {
    const Data* block = Block();
    // Forgets hits from an earlier burn, so Update judges this one alone when it decides on the
    // blossom.
    if (mStateInfo->mStateChanged) mBurnHit = false;
    int32_t anim = ANIM_BURN_LEAD_IN;
    // Coming from a burn request, the burning starts directly. After a hit on patrol the lead-in
    // is asked for first, and the burning follows once the lead-in is playing.
    if ((block != nullptr && block->mBurnRequest) || tActorCommand::IsEnteringAnimState(actor, ANIM_BURNING) ||
        tActorCommand::IsInAnimState(actor, ANIM_BURNING) || tActorCommand::IsInAnimState(actor, ANIM_BURN_LEAD_IN))
        anim = ANIM_BURNING;
    RequestAtTarget(command, anim, false);
    if (tActorCommand::IsInAnimState(actor, ANIM_BURNING)) {
        for (int32_t index : {PROP_RIGHT_FLAME, PROP_LEFT_FLAME}) {
            cDynamicProp* prop = PartnerProp(index);
            // Asking whether the effect already runs keeps this from broadcasting on each frame of
            // the burn.
            if (prop != nullptr && !prop->IsCode5EffectRunning()) SendPropAction(prop, PROP_ACTION_ON, __LINE__);
        }
    }
    if (TimeInBossState(actor, STATE_MELEE) > Tuning().mMascotStopandburnTimer) {
        // Only running out of time sets this flag; a burn that ends because the target got away
        // leads to no blossom.
        mBurnTimeout = true;
        return STATE_IDLE;
    }
    const float burn = Tuning().mMascotStopandburnRangeFt * FOOT;
    // A target without a record is out of range.
    const bool inRange = HasTargetRecord() && TargetDistanceSquared() <= burn * burn;
    // A target in range has a record and so is not null, which makes the access valid.
    if (inRange && !mTarget->GetStatusInfo().IsInAnimStateSet291()) return STATE_MELEE;
    return STATE_IDLE;
}

int32_t Logic::RunCharge(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    if (block == nullptr || mMover == nullptr) return STATE_IDLE;
    if (mStateInfo->mStateChanged) {
        NPCAIPlayAudio(actor, "RerodiMascotCharge", 0.0f);
        FaceTarget();
        block->mChargePending = false;
        // The starting point is what passing the target is measured from, and the time is cleared
        // so that an earlier charge cannot end this one.
        mChargeStart = actor->GetPosition();
        mChargePassedTime = -1.0f;
    }
    if (block->mChargeResult != Data::CHARGE_NONE || block->mSlipped ||
        tActorCommand::IsAnimStateDesired(actor, ANIM_CHARGE_END))
        return StopAndFace(actor, command, false);
    // Compares how far the mascot and the target are from the start: 30 against 25 means passed,
    // as 900 is more than 625. The time is stamped once, and PostExecute ends the charge when the
    // tuned delay after it is over.
    if (mChargePassedTime < 0.0f && mTarget != nullptr &&
        FlatDistanceSq(actor->GetPosition(), mChargeStart) > FlatDistanceSq(mTarget->GetPosition(), mChargeStart))
        mChargePassedTime = mClock;
    const COORD3 goal = mTarget != nullptr ? mTarget->GetPosition() : actor->GetPosition();
    mMover->SetMoveTarget(goal, 0.0f, 1.0f, Tuning().mMascotTurnSpeed);
    mMover->Update();
    // A mover that cannot get on gives the charge up for the patrol, without a charge result and
    // so without the finishing animation.
    if (mMover->mStuck) return STATE_PATROL;
    cBossGoal::tParams& request = command->RequestAnimState(ANIM_CHARGE_RUN);
    request.mTarget = mChargePassedTime < 0.0f ? mTarget : nullptr;
    return STATE_CHARGE;
}

int32_t Logic::RunChargeFinish(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    if (mStateInfo->mStateChanged && block != nullptr) {
        // Copied on entry because PostExecute clears the result at the end of the frame, while the
        // variant has to last for the whole animation.
        mStateInfo->mChosenVariant = block->mChargeResult;
        // Hitting an obstacle or running past the target starts a fresh vulnerable time; other
        // results leave the timer as it was.
        if (block->mChargeResult == Data::CHARGE_OBSTACLE || block->mChargeResult == Data::CHARGE_PASSED) {
            mVulnerableElapsed = 0.0f;
            mVulnerableLimit = Tuning().mMascotChargeVulnerableTimer;
        }
        block->mChargePending = false;
    }
    if (!mStateInfo->mStateChanged && IsAnimDone(ANIM_CHARGE_END)) return StopAndFace(actor, command, false);
    RequestAtTarget(command, ANIM_CHARGE_END, false);
    return STATE_CHARGE_FINISH;
}

int32_t Logic::RunChargePrepare(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    if (mStateInfo->mStateChanged) {
        FaceTarget();
        if (block != nullptr) block->mHatPending = false;
        NPCAIPlayAudio(actor, "RerodiMascotHatThrow", 0.0f);
    }
    if (!mStateInfo->mStateChanged && IsAnimDone(ANIM_HAT_THROW)) {
        // The hat throw hands over to the charge both ways, by the flag that Arbitrate scores at
        // 13 and by the state answered here. RunCharge drops the flag on entry.
        if (block != nullptr) block->mChargePending = true;
        StopAndFace(actor, command, false);
        return STATE_CHARGE;
    }
    RequestAtTarget(command, ANIM_HAT_THROW, false);
    return STATE_CHARGE_PREPARE;
}

int32_t Logic::RunThrowPlayer(cGameActor* actor, tActorCommand* command) {
    const tMascotBossTuning& tuning = Tuning();
    // The actor is put back at the start on each call, so he keeps moving towards the goal without
    // getting there, which holds him in place for watching the arm aim.
    actor->SetPosition(IK_TEST_START);
    actor->SetHeading(HeadingFromTo(IK_TEST_START, IK_TEST_GOAL));
    if (mMover != nullptr) {
        mMover->SetMoveTarget(IK_TEST_GOAL, 0.0f, 1.0f, tuning.mMascotTurnSpeed);
        mMover->mArrivalDistance = tuning.mMascotStopDistance;
        mMover->mPivotAngle = mMover->mRunningTurnAngle = ClampTurn(tuning.mMascotPivotTurnLimit);
        mMover->mStopTurnAngle = ClampTurn(tuning.mMascotStopTurnLimit);
        mMover->mApproachMode = 2;
        mMover->SetMode(false);
        mMover->Update();
    }
    RequestAtTarget(command, ANIM_LOCOMOTION, false);
    return STATE_THROW_PLAYER;
}

int32_t Logic::RunShoot(cGameActor* actor, tActorCommand* command) {
    // The three shooting states share this runner, so it answers the state it was called in and
    // not a fixed one.
    const int32_t state = CurrentStateId();
    if (mStateInfo->mStateChanged) FaceTarget();
    if (!mStateInfo->mStateChanged && IsAnimDone(ANIM_MURDERBALL)) {
        // Only the mad shot leads on to a charge, and then only with the target on the lower
        // floor, outside stores and grottos and in a clear line. The state answered is still idle;
        // the flag makes the next arbitration choose the charge.
        if (state == STATE_SHOOT_MADLY && mTarget != nullptr) {
            const COORD3& at = mTarget->GetPosition();
            Data* block = Block();
            if (block != nullptr && FloorLevel(at) == LEVEL_LOWER && !IsPlayerInStore() && !IsInGrotto(at) &&
                IsLineClear(actor->GetPosition(), at))
                block->mChargePending = true;
        }
        return StopAndFace(actor, command, false);
    }
    // The request is forced until the animation has settled, and left to play on from then.
    RequestAtTarget(command, ANIM_MURDERBALL, !tActorCommand::IsInAnimStateSettled(actor, ANIM_MURDERBALL));
    return state;
}

int32_t Logic::RunShootClearout(cGameActor* actor, tActorCommand* command) { return RunShoot(actor, command); }

int32_t Logic::RunShootMadly(cGameActor* actor, tActorCommand* command) { return RunShoot(actor, command); }

int32_t Logic::RunWindup(cGameActor* actor, tActorCommand* command) {
    if (mStateInfo->mStateChanged) NPCAIPlayAudio(actor, "RerodiMascotTwirl", 0.0f);
    if (!mStateInfo->mStateChanged && IsAnimDone(ANIM_DEATH_BLOSSOM)) return StopAndFace(actor, command, false);
    RequestAtTarget(command, ANIM_DEATH_BLOSSOM, false);
    return STATE_WINDUP;
}

int32_t Logic::RunVulnerable(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    if (block == nullptr) return STATE_IDLE;
    // Update adds to the elapsed time; the slip and charge runners set it to 0 together with the
    // limit. With both at 0, as after a Reset, there is no wait.
    if (mVulnerableElapsed < mVulnerableLimit) {
        RequestAtTarget(command, ANIM_VULNERABLE, false);
        return STATE_VULNERABLE;
    }
    // The variant is chosen before the get-up animation is wanted and is then left alone, so it
    // cannot change while the mascot is rising.
    if (!tActorCommand::IsAnimStateDesired(actor, ANIM_GET_UP)) {
        const float range = Tuning().mMascotClearoutRange * FOOT;
        if (Tuning().mMascotEnableHatOnGetup && IsInDistanceBandAndFacing(actor, mTarget, 0.0f, range, HAT_FACING)) {
            mStateInfo->mChosenVariant = 1;
            // Restarts the engagement time of all candidates. Without this, players who stood
            // close during the fall would set off a clearout at once in ClearoutPriority.
            for (tBossTargetCandidate& candidate : mStateInfo->mCandidates) candidate.mEngaged.mFalseTime = mClock;
        } else {
            mStateInfo->mChosenVariant = 0;
        }
    }
    StopAndFace(actor, command, false);
    // Update copies this from mFallen, so the state lasts until the fall record is cleared, even
    // with the time used up.
    if (block->mIsDown) return STATE_VULNERABLE;
    block->mTauntPending = false;
    block->mIsDown = false;
    mStateInfo->mLogicRecords.mFallen = false;
    if (block->mHatPending) return STATE_CHARGE_PREPARE;
    // The next Update turns this into a blossom request worth 21. The hat path above has already
    // left by then, so getting up leads to the hat throw or the blossom, not both.
    mGetupFlag = true;
    return STATE_IDLE;
}

int32_t Logic::RunInteraction(cGameActor* actor, tActorCommand* command) {
    if (!mStateInfo->mStateChanged && IsAnimDone(ANIM_SLIP)) {
        // Sets the time for the fall that follows. The answer is idle, but once the mascot is
        // marked as down, Arbitrate prefers the vulnerable state at 24, and this limit decides how
        // long he stays there.
        mVulnerableElapsed = 0.0f;
        mVulnerableLimit = Tuning().mMascotSlipVulnerableTimer;
        return StopAndFace(actor, command, false);
    }
    RequestAtTarget(command, ANIM_SLIP, false);
    return STATE_INTERACTION;
}

// ---- The listener ----

void Logic::OnPlayerKnockedA(tAIWord attacker, tAIWord victim, tAIWord weapon, tAIWord hitType, tAIWord damage,
                             tAIWord detail) {
    if (GetActiveBattleWithIndex(BATTLE_INDEX) == nullptr) return;
    cNPCAIBossLogic::OnPlayerKnockedA(attacker, victim, weapon, hitType, damage, detail);
    // The words carry pointers, and the last one points to the place of the hit; OnDamagedBy tests
    // it for null before using it.
    OnDamagedBy(ActorOf(attacker), ActorOf(victim), static_cast<int32_t>(hitType),
                reinterpret_cast<const COORD3*>(detail));
}

void Logic::OnDamagedBy(cGameActor* attacker, cGameActor* victim, int32_t hitType, const COORD3* detail) {
    (void)victim;
    // Other bosses' hits on players are ignored, since the flags below speak of this mascot's own
    // burn and patrol.
    if (attacker == nullptr || attacker != mActor) return;
    const int32_t state = CurrentStateId();
    Data* block = Block();
    // Starts the burn through Arbitrate's melee row at 11. Fire hits are left out, so his own
    // flames touching a player on patrol do not set it off.
    if ((state == STATE_PATROL || state == STATE_CHASE) && hitType != HIT_TYPE_FIRE && block != nullptr)
        block->mHitOnPatrol = true;
    if (state == STATE_MELEE) mBurnHit = true;
    if (hitType == HIT_TYPE_CHARGE && state == STATE_CHARGE && detail != nullptr) {
        cAudioEvent event("LegacyEvent");
        event.SetPosition(*detail);
        event.SetAsset("MascotChargeHitBody", "fx_mascot");
        cAudioManager::Instance().PostEvent(event, 0);
    }
}

void Logic::OnWeaponHitObjectB(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType,
                               float damage, const COORD3* detail) {
    (void)weapon;
    (void)detail;
    if (GetActiveBattleWithIndex(BATTLE_INDEX) == nullptr) return;
    OnBossDamagedByPlayer(attacker, victim, hitType, damage);
}

bool Logic::OnBossDamagedByPlayer(cGameActor* attacker, cGameActor* victim, int32_t hitType, float damage) {
    const bool accumulated = AccumulateDamage(attacker, victim, hitType, damage);
    // For another victim the answer is what AccumulateDamage said; for the mascot himself it
    // depends on the attacker's animation state.
    if (victim == nullptr || victim != mActor) return accumulated;
    if (hitType == HIT_TYPE_TAUNT) {
        // A taunting hit is taken back as a hit, so ReactToHitPriority does not see it, and a
        // taunt is asked for instead at 12.
        victim->GetStatusInfo().mPendingHit = false;
        victim->GetStatusInfo().mPendingHitDeferred = false;
        if (Data* block = Block()) block->mTauntPending = true;
    }
    return attacker != nullptr && attacker->GetStatusInfo().IsInAnimStateSet158();
}

// ---- The quick debug ----

void Logic::RunQuickDebug(cGameActor* actor) {
    Data* block = Block();
    if (block == nullptr) return;
    if (!mDebugRemembered) {
        mDebugRemembered = true;
        mDebugPosition = DEBUG_REMEMBERED;
    }
    if (cController::GetDigital(DEBUG_SLIP_BUTTON, 0)) {
        // Sets the same flag as a real slip, so the whole chain of reaction, fall and vulnerable
        // time can be tried out.
        block->mSlipped = true;
    } else if (cController::GetDigital(DEBUG_HEAL_BUTTON, 0)) {
        if (mTarget != nullptr) mTarget->GetStatusInfo().SetHealth(DEBUG_HEALTH);
    } else if (cController::GetDigital(DEBUG_WARP_BUTTON, 0)) {
        const int32_t mode = Tuning().mMascotDebugmodeState ? 1 : 0;
        actor->SetPosition(mode == 0 ? DEBUG_WARP_UPPER : mode == 1 ? mDebugPosition : DEBUG_WARP_OTHER);
    }
    mDebugCountdown -= DEBUG_STEP;
    // Recording waits until the countdown is below 0 and then stays ready. The first press takes
    // effect at once, and holding the buttons repeats it after each new countdown.
    if (mDebugCountdown >= 0.0f) return;
    const bool held = cController::GetDigital(DEBUG_SLIP_BUTTON, 0);
    const bool add = held && cController::GetAnalog(DEBUG_ADD_ANALOG, 0, nullptr) != 0.0f;
    const bool clear = held && cController::GetAnalog(DEBUG_CLEAR_ANALOG, 0, nullptr) != 0.0f;
    const COORD3 camera = mActiveScene != nullptr ? mActiveScene->GetDebugCameraPosition() : actor->GetPosition();
    if (mRecordingMode == RECORD_PATH) {
        if (add) {
            RecordPathPoint(camera);
            mDebugCountdown = DEBUG_COUNTDOWN;
        } else if (clear) {
            mRecordedPath.Reset();
            mDebugCountdown = DEBUG_COUNTDOWN;
        }
    } else if (mRecordingMode == RECORD_ZONE) {
        // Corners are taken up to NUM_POINTS and then refused. Clearing works only on a full zone,
        // so a half-marked one has to be finished first.
        if (add && mRecordedZoneCorners < cMarkedZone::NUM_POINTS) {
            mRecordedZone.mPoints[mRecordedZoneCorners++] = camera;
            mDebugCountdown = DEBUG_COUNTDOWN;
        } else if (clear && mRecordedZoneCorners == cMarkedZone::NUM_POINTS) {
            mRecordedZone.Reset();
            mRecordedZoneCorners = 0;
            mDebugCountdown = DEBUG_COUNTDOWN;
        }
    }
}

bool Logic::RecordPathPoint(const COORD3& point) {
    // A full path takes no more points: the path holds 24.
    if (mRecordedPath.mNumPoints < 0 || mRecordedPath.mNumPoints >= MAX_RECORDED_POINTS) return false;
    return mRecordedPath.AddPoint(point.x, point.y, point.z);
}

// ---- The debug display ----

int32_t Logic::DebugDisplay(cZoneDebugDrawer& drawer) {
    (void)drawer;
    return 0;
}

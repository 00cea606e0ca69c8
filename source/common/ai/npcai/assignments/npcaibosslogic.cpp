// The boss logics' common frame, their target choice and damage accounting, and the shared services
// that other NPC logics call as well.
#include "source/common/ai/npcai/assignments/npcaibosslogic.h"

#include <bit>
#include <cmath>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/npcai/bossstates/bosssortorders.h"
#include "source/common/ai/npcai/bossstates/npcaibossmover.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/util/bossgeometry.h"
#include "source/common/ai/npcai/util/npcaibossutil.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/aitarget.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {

constexpr float RADIANS_PER_TURN = 6.2831853f;
constexpr int32_t NPC_ACTIVITY_OUT_OF_FIGHT = 8;
constexpr int32_t NPC_ACTIVITY_PAUSE = 12;
constexpr int32_t ANIM_STATE_DOWN_HELD = 672;

bool IsInAnyState(int32_t state, std::initializer_list<int32_t> states) {
    for (int32_t s : states)
        if (s == state) return true;
    return false;
}

// Players, null actors and NPCs without a status give -1, so a comparison with the activity
// constants simply fails for them and callers need no check of their own.
int32_t NPCActivity(const cGameActor* actor) {
    const cNPCStatusInfo* npc = actor != nullptr && actor->IsNPC() ? actor->GetNPCStatusInfo() : nullptr;
    return npc != nullptr ? npc->mSurvivor.mActivity : -1;
}

bool IsCoopDowned(const cGameActor* actor) { return actor->IsPlayer() && actor->GetStatusInfo().mDowned; }

float Distance3(const COORD3& a, const COORD3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The turns of an angle, kept to their fraction (truncated toward zero).
float FractionOfTurns(float radians) {
    // The sign of the angle survives: 9.42 radians are 1.5 turns and give 0.5, while -7.85 radians
    // are -1.25 turns and give -0.25. The result therefore lies between -1 and 1, not between 0
    // and 1, and UpdateCandidates wraps differences with that range in mind.
    const float turns = radians / RADIANS_PER_TURN;
    return turns - std::trunc(turns);
}

// A stable sort of the 14 places that needs no buffer: equal values keep the lower index first.
template <int32_t (*COMPARE)(const tBossRankEntry&, const tBossRankEntry&)>
void SortRanking(tBossRankEntry (&ranking)[NUM_BOSS_CANDIDATES]) {
    for (int32_t i = 1; i < NUM_BOSS_CANDIDATES; ++i) {
        const tBossRankEntry entry = ranking[i];
        int32_t j = i;
        // The shift stops at an equal value, and this keeps the order stable as long as the places
        // were filled by index. Sorted descending, the values 5, 9, 9 of indices 0, 1, 2 end as 1,
        // 2, 0: the first 9 passes the 5, the second stops behind the first.
        while (j > 0 && COMPARE(entry, ranking[j - 1]) < 0) {
            ranking[j] = ranking[j - 1];
            --j;
        }
        ranking[j] = entry;
    }
}

using bossgeometry::HeadingFromTo;

cActorManager* ActorsOf(cScene* scene) { return scene != nullptr ? scene->GetActorManager() : nullptr; }

}  // namespace

COORD3 cNPCAIBossLogic::SteerTowards(const tAITarget& agent, const COORD3& goal, float avoidWeight,
                                     float separateWeight) {
    (void)avoidWeight;
    (void)separateWeight;
    const COORD3 from = agent.GetPosition();
    const tPathRecord* plan = agent.GetTrack();
    // A plan counts while it has points and is not stale; otherwise the way leads straight at the
    // goal, with no regard to what lies between.
    COORD3 toward = plan != nullptr && plan->mCount > 0 && !plan->IsStale() ? PlanPointAfterCursor(*plan, 0) : goal;
    COORD3 direction(toward.x - from.x, 0.0f, toward.z - from.z);
    float length = direction.Length();
    if (length <= 1e-4f) {
        // Standing on the plan's point: the goal gives the way on.
        direction = COORD3(goal.x - from.x, 0.0f, goal.z - from.z);
        length = direction.Length();
    }
    // When the agent stands on the goal as well there is no direction to normalise. The fixed +z
    // answer avoids dividing by zero and keeps the promise of a unit vector, so a caller must
    // notice arrival by distance and not by a zero direction.
    return length > 1e-6f ? direction * (1.0f / length) : COORD3(0.0f, 0.0f, 1.0f);
}

int32_t cNPCAIBossLogic::IdleAnimStateOfKind(int32_t kind) {
    // The kind is the index, so the order of the entries matters: kind 3 gives 712. The array
    // takes its size from NO_KIND, and an entry left out at the end would compile and silently
    // become state 0.
    static constexpr int32_t IDLE_STATES[NO_KIND] = {10,  37,  ANIM_IDLE, 712, 588, 237, 266, 281, 411,
                                                     95,  560, 426,       840, 840, 785, 822, 365, 329,
                                                     111, 864, ANIM_IDLE, ANIM_IDLE, 20, 20, 20};
    return kind >= 0 && kind < NO_KIND ? IDLE_STATES[kind] : ANIM_IDLE;
}

// A virtual call made in a constructor runs this class's Reset even if a derived class overrides
// it, so a derived class has to initialise its own fields itself.
cNPCAIBossLogic::cNPCAIBossLogic(cScene* scene) : cPlaceholderManager(scene), cAILogic({scene, nullptr}) { Reset(); }

void cNPCAIBossLogic::Reset() {
    mClock = mTargetTime = 0.0f;
    mCurrentStateDef = nullptr;
    mStateInfo = nullptr;
    mMover = nullptr;
    mNPCStatus = nullptr;
    mTargeting = nullptr;
    mActiveScene = nullptr;
    mActor = nullptr;
    mTarget = nullptr;
    // Init also comes through here, so SetKind must follow Init or Reset. With NO_KIND the logic
    // no longer recognises hits on its boss by kind, and GetIdleAnimState falls back to 72.
    mBossKind = NO_KIND;
}

cBattleInterface* cNPCAIBossLogic::GetActiveBattle() const {
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr;
    return battles != nullptr ? battles->GetActiveBattle() : nullptr;
}

cBattleInterface* cNPCAIBossLogic::GetActiveBattleWithIndex(int32_t index) const {
    cBattleInterface* battle = GetActiveBattle();
    if (battle == nullptr) return nullptr;
    // The scene, AI manager and battle manager are used without checks here because a battle from
    // GetActiveBattle proves that all three exist.
    cAIManager* ai = GetScene()->GetAIManager();
    return ai->GetBattleManager()->GetBattleIndex(battle) == index ? battle : nullptr;
}

// ---- The frame ----

bool cNPCAIBossLogic::PassesBattleGate(cGameActor* actor) const {
    const cBattleInterface* battle = GetActiveBattle();
    return battle != nullptr && battle->mDataLoaded && battle->mReady && actor->IsActive();
}

void cNPCAIBossLogic::RequestGateIdle(cGameActor* actor, tActorCommand* command) const {
    if (!actor->GetStatusInfo().mDead) {
        command->RequestAnimState(ANIM_IDLE);
        return;
    }
    const cAnimStateController* main = actor->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER);
    // Once the main controller already wants the dead state, the request is repeated without a
    // start time, so the running fall is not given a new starting point on each frame.
    if (main != nullptr && main->mDesiredState == ANIM_DEAD) {
        command->RequestAnimState(ANIM_DEAD);
        return;
    }
    // Only the first request after death resumes the fall where its animation stands.
    cBossGoal::tParams& request = command->RequestAnimState(ANIM_DEAD);
    const float start = BossUtilGetAnimResumeValue(actor);
    request.mStartAtTime = start > 0.0f;
    request.mStartTime = start > 0.0f ? start : 0.0f;
}

bool cNPCAIBossLogic::BindBoss(cGameActor* boss) {
    cNPCStatusInfo* status = boss != nullptr ? boss->GetNPCStatusInfo() : nullptr;
    cBossMover* mover = GetBossMover(boss);
    // Binding is all or nothing. On failure the five bound pointers are cleared together, so the
    // movement orders, which check the mover or the boss, do nothing instead of steering the
    // previous boss.
    if (status == nullptr || mover == nullptr) {
        mActor = nullptr;
        mMover = nullptr;
        mStateInfo = nullptr;
        mNPCStatus = nullptr;
        mTargeting = nullptr;
        return false;
    }
    mActor = boss;
    mNPCStatus = status;
    // The pointers lead into the boss's own status and are borrowed, not owned. What must outlast
    // the frame belongs in that state info, because this object is shared by the bosses of a kind
    // and bound anew each time.
    mStateInfo = &status->mBossStateInfo;
    mTargeting = &mStateInfo->mTargeting;
    mTargeting->mOwner = mStateInfo;
    mMover = mover;
    // The events and the blender read the bound boss's own records here, where it is driven.
    status->mBossMover = &mStateInfo->mMover;
    status->mBossLogic = &mStateInfo->mLogicRecords;
    mMover->Bind(boss);
    return true;
}

void cNPCAIBossLogic::RefreshTarget() {
    // The target and its time are copies of the bound records. They do not follow a change by
    // themselves, which is why Execute calls this again after it may have raised a switch.
    mTarget = mTargeting != nullptr ? mTargeting->mTarget.Get() : nullptr;
    mTargetTime = mTargeting != nullptr ? mTargeting->mTimeChosen : 0.0f;
}

int32_t cNPCAIBossLogic::CurrentStateId() const {
    // A missing state info and a negative id both read as Idle, so callers can pass the result to
    // the state machine without testing it.
    const int32_t id = mStateInfo != nullptr ? mStateInfo->GetCurrentStateId() : -1;
    return id >= 0 ? id : STATE_IDLE;
}

void cNPCAIBossLogic::RaiseStateChange(int32_t state, cGameActor* target, int32_t line) {
    cAIManager* ai = mActiveScene != nullptr ? mActiveScene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr || mActor == nullptr) return;
    cBossStateChangeBroadcastEvent change;
    change.Set(mActor, state);
    // The target is set on the event only when there is one, which lets the same call announce a
    // pure state change. With NO_STATE_CHANGE and a target, it announces a pure switch.
    if (target != nullptr) change.SetTarget(mActor, target);
    change.mTime = mClock;
    broadcasts->Broadcast(change, SOURCE_FILE, line);
}

bool cNPCAIBossLogic::Execute(cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr || command == nullptr) return false;
    ++mExecuteCount;
    // 1. Outside a running, started and ready battle the boss only idles (or stays dead).
    if (!PassesBattleGate(actor)) {
        RequestGateIdle(actor, command);
        return true;
    }
    // 2. Binding: the boss's own records, every frame, so a changed status is followed at once.
    cScene* scene = SceneFor(*actor);
    if (scene == nullptr || !BindBoss(actor)) return false;
    mActiveScene = scene;
    // One time is read for the whole frame. The condition clocks, the damage window and the raised
    // events all use it, so their comparisons within the frame agree with one another.
    mClock = scene->GetElapsedSeconds();
    mStateInfo->mClock = mClock;
    RefreshTarget();
    if (const cAnimStateController* main = actor->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER)) {
        mAnimNormalizedTime = main->GetNormalizedTime();
        mAnimState = main->mCurrentState;
        mDesiredAnimState = main->mDesiredState;
    }
    // 3.
    PreExecute();
    // 4. The first frame enters Idle through the event, as every machine does.
    mCurrentStateDef = mStateInfo->mCurrentState;
    if (mCurrentStateDef == nullptr) {
        RaiseStateChange(STATE_IDLE, nullptr, __LINE__);
        // The broadcast is applied before it returns, so the state info can be read again straight
        // away. If it still has no state, nothing could be run and the frame ends as not handled.
        mCurrentStateDef = mStateInfo->mCurrentState;
        if (mCurrentStateDef == nullptr) return false;
    }
    // 5. The candidates.
    BindCandidates();
    // The order of these steps is fixed: binding gives the identities, this step the distances and
    // conditions, the rankings sort distances and recent damage, and the scoring reads the two
    // highest damage sums. Swapping them would score with the values of the frame before.
    UpdateCandidates();
    UpdateRankings();
    ScoreCandidates();
    // 6. The choice.
    cGameActor* best = ChooseTarget();
    // This reads the ranking that the base ChooseTarget has just sorted. A derived ChooseTarget
    // that does not fill it would leave the mark on an earlier order.
    MarkTopCandidate();
    // Validity is judged on the target held before any switch, and the result is still used below.
    // A boss without a target that gains one in this frame therefore idles once more, and its
    // state machine starts on the next frame.
    const bool targetValid = IsValidTarget(mTarget);
    cGameActor* fallback = scene->GetPlayer(scene->GetLocalUserPlayer());
    // The best candidate is taken unless it is the present target and that target is no longer
    // valid. In that case, or when no score reached 1, the local user's player is proposed
    // instead.
    cGameActor* proposed = best != nullptr && (best != mTarget || targetValid) ? best : fallback;
    // 7. The switch. A proposal of nobody never raises one: the handler would read it as a revert.
    const bool change = mTargeting->mTarget.Get() == nullptr || mTarget == nullptr ||
                        mStateInfo->FindCandidate(proposed) == nullptr || ShouldSwitchTarget(proposed) ||
                        (CurrentStateId() == STATE_IDLE && !targetValid);
    // The reasons above merely allow a change; an event still needs a proposal that exists and
    // differs from the present target. Without the last test, a long held target would be
    // announced again each frame.
    if (change && proposed != nullptr && proposed != mTarget) {
        // The derived class hears of the switch before the event is applied, so during this call
        // the bound records still hold the old target.
        OnTargetChanged(mTarget, proposed);
        RaiseStateChange(NO_STATE_CHANGE, proposed, __LINE__);
    }
    RefreshTarget();
    // 8.
    command->RequestAnimState(ANIM_IDLE);
    // 9. A pausing boss, or a target knocked down, starts every engagement again.
    const cHumanStatusInfo& status = actor->GetStatusInfo();
    const int32_t bossState = status.GetCurrentAnimState();
    if (IsInAnyState(bossState, {229, 258, 275}) || NPCActivity(actor) == NPC_ACTIVITY_PAUSE ||
        (mTarget != nullptr && mTarget->GetStatusInfo().IsInAnimStateSet156()))
        ClearEngagements();
    // 10.
    Update(actor, scene->GetFrameTime());
    // The state is read after Update, so a change that a derived Update raised is the one the
    // state machine runs in this same frame.
    int32_t state = CurrentStateId();
    if (!targetValid) {
        // 11. Nobody to fight: idle in place, the state machine rests this frame.
        ForceIdleState(actor, state);
        HoldAndIdle(actor, command);
        state = STATE_IDLE;
    } else {
        // 12. At most three changes a frame, each announced unless the class already did.
        for (int32_t changes = 0; changes < MAX_STATE_CHANGES; ++changes) {
            const int32_t next = RunState(state, actor, command);
            // The mark is cleared after the pass that could read it and before the next change is
            // raised. Clearing it after the raise would wipe out the entry mark that the following
            // pass has to see, for example in RunReactToHit.
            mStateInfo->mStateChanged = false;
            // Answering the same state ends the loop. A machine going 0, 6, 0 uses two passes for
            // the changes and a third to settle; after a third change, the state reached is first
            // run on the next frame.
            if (next == state) break;
            OnStateChange(state, next);
            if (mStateInfo->GetCurrentStateId() != next) RaiseStateChange(next, nullptr, __LINE__);
            mCurrentStateDef = mStateInfo->mCurrentState;
            state = next;
        }
    }
    // 13.
    PostExecute(actor, state);
    return true;
}

void cNPCAIBossLogic::HoldAndIdle(cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr || command == nullptr) return;
    if (actor->GetStatusInfo().mCollisionGroupEnd > mClock) BossUtilEndCollisionGroup(actor);
    BossUtilClearAnimPartner(actor, nullptr);
    BossUtilClearScriptInfo(actor);
    if (mMover != nullptr) {
        // The boss's own position and heading become the goal, which replaces an order left from
        // an earlier state. The mover is then stepped here, since setting the target alone does
        // not act on it.
        mMover->SetMoveTarget(actor->GetPosition(), actor->GetHeading(), mMover->mMoveSpeed, mMover->mTurnSpeed);
        mMover->Update();
    }
    command->RequestAnimState(GetIdleAnimState(actor));
}

void cNPCAIBossLogic::ForceIdleState(cGameActor* boss, int32_t& state) {
    if (mStateInfo == nullptr) return;
    mStateInfo->mStateChanged = false;
    if (state != STATE_IDLE) {
        OnStateChange(state, STATE_IDLE);
        state = STATE_IDLE;
        // The event speaks for the bound boss, so it is raised only if the caller's boss is that
        // one. OnStateChange has already run by then, because a derived class may have to tidy up
        // the old state even when the records show Idle already.
        if (mStateInfo->GetCurrentStateId() != STATE_IDLE && boss == mActor)
            RaiseStateChange(STATE_IDLE, nullptr, FORCE_IDLE_LINE);
    }
    mCurrentStateDef = mStateInfo->mCurrentState;
}

int32_t cNPCAIBossLogic::GetIdleAnimState(const cGameActor* actor) const {
    return actor != nullptr && mActor != nullptr ? IdleAnimStateOfKind(mBossKind) : ANIM_IDLE;
}

int32_t cNPCAIBossLogic::RunReactToHit(cGameActor* actor, tActorCommand* command) {
    (void)actor;
    // On the entry frame the mark is set, so the reaction is requested and the state kept. Execute
    // then clears the mark, and the next run lands here and returns to Idle without a second
    // request.
    if (mStateInfo == nullptr || !mStateInfo->mStateChanged) return STATE_IDLE;
    cBossGoal::tParams& request = command->RequestAnimState(ANIM_HIT_REACTION);
    request.mForce = request.mNetworkSync = request.mDefaultForce = true;
    return STATE_REACT_TO_HIT;
}

int32_t cNPCAIBossLogic::PlayInteraction(cGameActor* actor, tActorCommand* command) {
    // The end is tested before the request; otherwise the finishing animation would be asked for
    // again and the state would not be left.
    if (tActorCommand::IsAnimStateFinishing(actor, ANIM_PLAY_INTERACTION)) return STATE_IDLE;
    cBossGoal::tParams& request = command->RequestAnimState(ANIM_PLAY_INTERACTION);
    request.mTarget = mTarget;
    request.mTurnToTarget = mTarget != nullptr;
    request.mMaxTurn = INTERACTION_MAX_TURN;
    return STATE_INTERACTION;
}

int32_t cNPCAIBossLogic::GetDefaultState() { return mStateInfo != nullptr ? mStateInfo->mDefaultState : STATE_IDLE; }

void cNPCAIBossLogic::SetDefaultState(int32_t state) {
    if (mStateInfo != nullptr) mStateInfo->mDefaultState = state;
}

// ---- The target choice ----

cGameActor* cNPCAIBossLogic::CandidateActor(const tBossTargetCandidate& candidate) const {
    cActorManager* actors = ActorsOf(mActiveScene);
    // The actor is looked up by identity on each call rather than kept as a pointer, so a
    // candidate whose actor has gone gives null.
    return actors != nullptr && candidate.mIdentity >= 0 ? actors->GetActiveActor(candidate.mIdentity) : nullptr;
}

void cNPCAIBossLogic::BindCandidates() {
    if (mStateInfo == nullptr) return;
    cActorManager* actors = ActorsOf(mActiveScene);
    for (int32_t i = 0; i < NUM_BOSS_CANDIDATES; ++i) {
        tBossTargetCandidate& candidate = mStateInfo->mCandidates[i];
        candidate.mCounter = i;
        cGameActor* actor = actors != nullptr ? actors->GetActiveActor(i) : nullptr;
        // The identity is the slot's own index: slot 5 names active actor 5 or nobody. Slots are
        // not compacted, so a candidate's damage lists stay with the same actor index from frame
        // to frame.
        candidate.mIdentity = actor != nullptr && actor->IsActive() ? i : tBossTargetCandidate::NO_IDENTITY;
    }
}

void cNPCAIBossLogic::UpdateCandidates() {
    if (mStateInfo == nullptr || mActor == nullptr) return;
    const float now = mClock;
    const tBossTargetingTuning& tuning = mStateInfo->mTuning;
    const COORD3 from = mActor->GetPosition();
    for (tBossTargetCandidate& candidate : mStateInfo->mCandidates) {
        cGameActor* actor = CandidateActor(candidate);
        if (actor == nullptr || !actor->IsActive()) {
            // The huge distance sorts an absent actor to the end of the distance ranking and
            // outside the scoring bands. Its conditions are left as they were, since there is no
            // actor to judge them by.
            candidate.mDistanceSq = NO_ACTOR_DISTANCE_SQ;
            continue;
        }
        const COORD3 at = actor->GetPosition();
        const float dx = at.x - from.x, dz = at.z - from.z;
        candidate.mDistanceSq = dx * dx + dz * dz;
        float d = FractionOfTurns(std::atan2(dx, dz)) - FractionOfTurns(mActor->GetHeading());
        // The difference can reach about 1.5 turns, so it is wrapped twice, first to within one
        // turn and then to within half a turn. A direction of 0.4 and a heading of -0.9 give 1.3,
        // then 0.3 turns, or about 1.88 radians: the shorter way round.
        if (d > 1.0f) d -= 1.0f;
        if (d < -1.0f) d += 1.0f;
        if (d > 0.5f) d -= 1.0f;
        if (d < -0.5f) d += 1.0f;
        candidate.mRelativeAngle = d * RADIANS_PER_TURN;
        candidate.mVisible.Update(IsTargetVisible(actor), now);
        candidate.mInArea.Update(IsTargetInReach(actor), now);
        const cHumanStatusInfo& status = actor->GetStatusInfo();
        // In these states the condition is not updated and keeps its last value. A target that was
        // down thus stays down for the scoring until it has left them, instead of flickering back
        // to full value halfway.
        if (!status.IsInAnimStateSet173() && status.GetCurrentAnimState() != ANIM_STATE_DOWN_HELD)
            candidate.mDown.Update(status.IsInAnimStateSet156() || IsCoopDowned(actor), now);
        candidate.mInVehicle.Update(status.mVehicle != nullptr, now);
        candidate.mInClearoutRange.Update(tuning.mClearoutRangeSquared > candidate.mDistanceSq, now);
        // Engaged starts only from a hit; it holds in range and for a while out of it.
        tBossConditionClock& engaged = candidate.mEngaged;
        // The range condition was updated just above, so the engagement is judged by this frame's
        // range. The engagement has to stay after it.
        const tBossConditionClock& range = candidate.mInClearoutRange;
        const bool holds = engaged.IsTrue() &&
                           (range.IsTrue() || range.mFalseTime - range.mTrueTime <= tuning.mDisengageTime);
        engaged.Update(holds, now);
    }
}

void cNPCAIBossLogic::UpdateRankings() {
    if (mStateInfo == nullptr) return;
    const float now = mClock;
    // Early in a scene the window would begin before time zero: at 5 seconds with a window of 30,
    // the sum runs from 0 instead of -25.
    const float start = std::fmax(0.0f, now - mStateInfo->mTuning.mDamageWindow);
    for (int32_t i = 0; i < NUM_BOSS_CANDIDATES; ++i) {
        const tBossTargetCandidate& candidate = mStateInfo->mCandidates[i];
        // The names are seen from the boss. The first list holds the candidate's hits on the boss
        // and feeds the damage received; the second holds the boss's hits on the candidate and
        // feeds the damage dealt.
        mStateInfo->mDamageReceivedRanking[i] = {i, candidate.mFirstList.SumInRange(start, now, -1.0f, 1e20f)};
        mStateInfo->mDamageDealtRanking[i] = {i, candidate.mSecondList.SumInRange(start, now, -1.0f, 1e20f)};
        mStateInfo->mDistanceRanking[i] = {i, candidate.mDistanceSq};
    }
    SortRanking<CompareScoreDescending>(mStateInfo->mDamageDealtRanking);
    SortRanking<CompareScoreDescending>(mStateInfo->mDamageReceivedRanking);
    SortRanking<CompareScoreAscending>(mStateInfo->mDistanceRanking);
}

void cNPCAIBossLogic::ScoreCandidates() {
    if (mStateInfo == nullptr) return;
    for (tBossTargetCandidate& candidate : mStateInfo->mCandidates) {
        // The boss can occupy one of the slots itself. It is ruled out here, before the virtual
        // call, so a derived ScoreTarget needs no such test.
        if (mActor != nullptr && CandidateActor(candidate) == mActor)
            candidate.mScore = tBossTargetCandidate::NO_SCORE;
        else
            ScoreTarget(candidate);
    }
}

cGameActor* cNPCAIBossLogic::ChooseTarget() {
    if (mStateInfo == nullptr) return nullptr;
    tBossRankEntry (&ranking)[NUM_BOSS_CANDIDATES] = mStateInfo->mScoreRanking;
    for (int32_t i = 0; i < NUM_BOSS_CANDIDATES; ++i)
        ranking[i] = {i, static_cast<float>(mStateInfo->mCandidates[i].mScore)};
    SortRanking<CompareScoreDescending>(ranking);
    // A score of 1 is the least that can be chosen, which is what a downed candidate gets. Equal
    // scores go to the lower index, as the places were refilled in index order.
    if (ranking[0].mValue < 1.0f) return nullptr;
    return CandidateActor(mStateInfo->mCandidates[ranking[0].mIndex]);
}

void cNPCAIBossLogic::MarkTopCandidate() {
    if (mStateInfo == nullptr) return;
    const int32_t top = mStateInfo->mScoreRanking[0].mIndex;
    // The first place is marked even when its score is below 1, so the mark alone does not mean
    // that ChooseTarget accepted the candidate.
    for (int32_t i = 0; i < NUM_BOSS_CANDIDATES; ++i) mStateInfo->mCandidates[i].mTopScored.Update(i == top, mClock);
}

void cNPCAIBossLogic::ClearEngagements() {
    if (mStateInfo == nullptr) return;
    for (tBossTargetCandidate& candidate : mStateInfo->mCandidates) candidate.mEngaged.mFalseTime = mClock;
}

void cNPCAIBossLogic::ScoreTarget(tBossTargetCandidate& candidate) {
    const tBossTargetingTuning& tuning = mStateInfo->mTuning;
    // The score and its terms are cleared before the early returns, so a candidate that drops out
    // shows no old values. The random term in mBattleZoneScore is left out on purpose here, as it
    // has to carry over between frames.
    candidate.mScore = tBossTargetCandidate::NO_SCORE;
    candidate.mVsBossScore = candidate.mDistanceScore = candidate.mVsBossExcessiveScore =
        candidate.mVisibilityScore = 0;
    cGameActor* actor = CandidateActor(candidate);
    if (!IsValidTarget(actor)) return;
    if (IsCoopDowned(actor) || candidate.mDown.IsTrue()) {
        candidate.mScore = 1;
        return;
    }
    // The share of the recent damage this candidate did to the boss.
    const float window = std::fmax(tuning.mDamageWindow, 1.0f);
    const float recent = candidate.mFirstList.SumInRange(std::fmax(0.0f, mClock - window), mClock, -1.0f, 1e20f);
    const float top1 = mStateInfo->mDamageReceivedRanking[0].mValue;
    const float top2 = mStateInfo->mDamageReceivedRanking[1].mValue;
    // The first rate compares with the top damage, the second with the runner-up. With sums of 300
    // and 100 the leader has 1 and 3, the other 0.33 and 1, so a threshold above 1 singles out a
    // clear leader. With a single attacker the runner-up's sum is 0 and so is the second rate.
    const float rate1 = top1 > 0.0f ? recent / top1 : 0.0f;
    const float rate2 = top2 > 0.0f ? recent / top2 : 0.0f;
    const int32_t unit = tuning.mProximityUnit;
    const float d2 = candidate.mDistanceSq;
    // The bounds are squared distances of 4, 30 and 60. With a unit of 10, a candidate 20 away has
    // 400 and gets 30; one 70 away gets nothing.
    candidate.mDistanceScore = d2 < 16.0f ? 4 * unit : d2 < 900.0f ? 3 * unit : d2 < 3600.0f ? 2 * unit : 0;
    const float sinceHit = mClock - candidate.mFirstList.mLastTime;
    // Both factors are cut to whole numbers before they are multiplied. With weight 50, rate 0.5,
    // a window of 30 and a hit 5 seconds ago, 25 times 2 (from 2.5) gives 50. More than 20 seconds
    // after the last hit, the second factor is below 1 and the term drops to 0.
    candidate.mVsBossScore = static_cast<int32_t>(static_cast<float>(tuning.mDamageWeight) * rate1) *
                             static_cast<int32_t>(3.0f * std::fmax(0.0f, window - sinceHit) / window);
    candidate.mVsBossExcessiveScore = rate2 > tuning.mRecentHitThreshold ? tuning.mRecentHitBonus : 0;
    candidate.mVisibilityScore = candidate.mVisible.IsTrue() ? tuning.mVisibilityBonus : 0;
    if (candidate.mInArea.IsTrue()) {
        const bool heldLong = mClock - mTargetTime > RANDOM_TERM_REDRAW_SECONDS ||
                              mStateInfo->FindCandidate(mTarget) == nullptr;
        // The draw gives 1 up to the unit and is then kept, so the choice does not waver from
        // frame to frame. It is renewed after a long hold or without a present target. A unit of 0
        // draws nothing, which also avoids a remainder by zero.
        if ((candidate.mBattleZoneScore == 0 || heldLong) && unit > 0)
            candidate.mBattleZoneScore = static_cast<int32_t>(Rand(0) % static_cast<uint32_t>(unit)) + 1;
    } else {
        candidate.mBattleZoneScore = 0;
    }
    // The terms are filled by now, but the score remains at NO_SCORE, so such an NPC is not chosen
    // by this scoring.
    if (actor->IsRerodipathNPC()) return;
    if (actor->IsPlayer()) {
        const int32_t random = candidate.mBattleZoneScore;
        // Nearness and sight count only in reach, which the random term shows by being above 0.
        // With random 4, visibility 5, distance 30 and damage 50 the score is 90; out of reach,
        // the same player has 1 plus 50. Other NPCs score by their damage alone, so one that did
        // none recently cannot be chosen.
        candidate.mScore = random + 1 + (random > 0 ? candidate.mVisibilityScore + candidate.mDistanceScore : 0) +
                           candidate.mVsBossExcessiveScore + candidate.mVsBossScore;
    } else {
        candidate.mScore = candidate.mVsBossScore;
    }
}

bool cNPCAIBossLogic::ShouldSwitchTarget(cGameActor* candidate) {
    if (candidate == mTarget) return false;
    if (mTarget == nullptr) return candidate != nullptr;
    // Within the minimum time the target is kept even if another scores higher, unless the state
    // checks below release it. After that time, any different proposal is accepted.
    if (mClock - mTargetTime > (mStateInfo != nullptr ? mStateInfo->mTuning.mMinTargetTime : 1.0f)) return true;
    const cHumanStatusInfo& status = mTarget->GetStatusInfo();
    return status.mDead || IsInAnyState(status.GetCurrentAnimState(), {31, 78, 233, 663}) ||
           NPCActivity(mTarget) == NPC_ACTIVITY_OUT_OF_FIGHT;
}

bool cNPCAIBossLogic::IsValidTarget(cGameActor* actor) {
    // Being found among the candidates is enough here, whatever the actor's health. CanEngage adds
    // the tests for death, animation state, activity and health.
    return actor != nullptr && mStateInfo != nullptr && mStateInfo->FindCandidate(actor) != nullptr;
}

bool cNPCAIBossLogic::CanEngage(cGameActor* actor) {
    if (!IsValidTarget(actor)) return false;
    const cHumanStatusInfo& status = actor->GetStatusInfo();
    const int32_t state = status.GetCurrentAnimState();
    if (status.mDead || IsInAnyState(state, {33, 78, 149, 235, 259, 277, 383, 670}) ||
        NPCActivity(actor) == NPC_ACTIVITY_OUT_OF_FIGHT)
        return false;
    return status.GetHealth() > 0.0f && !IsCoopDowned(actor);
}

bool cNPCAIBossLogic::IsTargetVisible(cGameActor* actor) {
    cBossMoverWorld* world = GetBossMoverWorld();
    // Without a world to test the line in, the target counts as unseen, so it gets no visibility
    // bonus but can still be chosen.
    if (actor == nullptr || mActor == nullptr || world == nullptr) return false;
    COORD3 from = mActor->GetPosition();
    from.y += SIGHT_HEIGHT;
    return world->IsClearLineBetween(*mActor, from, actor->GetStatusInfo().GetPosition(), 0, 0.0f);
}

bool cNPCAIBossLogic::IsMyBoss(const cGameActor* actor) const {
    if (actor == nullptr || mStateInfo == nullptr || !actor->IsRerodipathNPC() || actor->IsRemote()) return false;
    const cNPCItem* definition = actor->GetCharacterDefinition();
    return definition != nullptr && definition->mBossType == mBossKind;
}

// ---- Damage accounting ----

bool cNPCAIBossLogic::AccumulateDamage(cGameActor* attacker, cGameActor* victim, int32_t hitType, float damage) {
    if (!IsMyBoss(victim) || attacker == nullptr) return false;
    tBossTargetCandidate* candidate = mStateInfo->FindCandidate(attacker);
    if (candidate == nullptr) return false;
    // Hits arrive as events, possibly between two runs of this logic, when mClock still shows the
    // last frame. The victim's scene gives the current time, and mClock serves when there is no
    // scene.
    const float now = victim->GetGameScene() != nullptr ? victim->GetGameScene()->GetElapsedSeconds() : mClock;
    candidate->mFirstList.Add(now, damage, hitType, Distance3(victim->GetPosition(), attacker->GetPosition()));
    // The answer is taken before the engagement starts. The first hit in range returns false and
    // engages, a later one returns true; a hit from outside the range is logged but starts
    // nothing.
    const bool wasEngaged = candidate->mEngaged.IsTrue();
    if (!wasEngaged && candidate->mInClearoutRange.IsTrue()) candidate->mEngaged.SetTrueFromNow(now);
    return wasEngaged;
}

void cNPCAIBossLogic::OnPlayerKnockedA(tAIWord attacker, tAIWord victim, tAIWord weapon, tAIWord hitType,
                                       tAIWord damage, tAIWord detail) {
    (void)weapon;
    (void)detail;
    auto* boss = reinterpret_cast<cGameActor*>(attacker);
    auto* player = reinterpret_cast<cGameActor*>(victim);
    // The roles are the reverse of AccumulateDamage: here the attacker must be the boss, and the
    // candidate is the one who was hit.
    if (!IsMyBoss(boss) || player == nullptr) return;
    tBossTargetCandidate* candidate = mStateInfo->FindCandidate(player);
    if (candidate == nullptr) return;
    // The word carries the bits of a float, not its value. A damage of 10 arrives as 0x41200000,
    // and an ordinary numeric conversion would make over a thousand million of it.
    const float amount = std::bit_cast<float>(static_cast<uint32_t>(static_cast<uintptr_t>(damage)));
    cScene* scene = player->GetGameScene();
    candidate->mSecondList.Add(scene != nullptr ? scene->GetElapsedSeconds() : mClock, amount,
                               static_cast<int32_t>(hitType), Distance3(boss->GetPosition(), player->GetPosition()));
}

void cNPCAIBossLogic::OnBossHitByNPC(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType,
                                     float damage, const COORD3* detail) {
    (void)weapon;
    (void)detail;
    AccumulateDamage(attacker, victim, hitType, damage);
}

void cNPCAIBossLogic::OnWeaponHitObjectB(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType,
                                         float damage, const COORD3* detail) {
    // Both kinds of hit take the same virtual path, so a derived class that overrides
    // OnBossHitByNPC receives these as well.
    OnBossHitByNPC(attacker, victim, weapon, hitType, damage, detail);
}

// ---- Movement orders ----

void cNPCAIBossLogic::MoveToFacingActor(const COORD3& destination, const cGameActor* actor, float moveSpeed,
                                        float turnSpeed) {
    if (mActor == nullptr || actor == nullptr) return;
    // The heading is taken from where the boss stands now, not from the destination, and is fixed
    // at the time of the call. To keep facing a moving actor, the order has to be given again.
    SetMoveTarget(destination, HeadingFromTo(mActor->GetPosition(), actor->GetPosition()), moveSpeed, turnSpeed);
}

void cNPCAIBossLogic::MoveToFacingActor(const COORD3& destination, const cGameActor* actor) {
    // The mover is checked before its speeds are read. The call then goes on to the overload with
    // speeds, so overriding that one covers both forms.
    if (mMover != nullptr) MoveToFacingActor(destination, actor, mMover->mMoveSpeed, mMover->mTurnSpeed);
}

void cNPCAIBossLogic::MoveToFacingPoint(const COORD3& destination, const COORD3& point, float moveSpeed,
                                        float turnSpeed) {
    if (mActor == nullptr) return;
    SetMoveTarget(destination, HeadingFromTo(mActor->GetPosition(), point), moveSpeed, turnSpeed);
}

void cNPCAIBossLogic::MoveToFacingPoint(const COORD3& destination, const COORD3& point) {
    if (mMover != nullptr) MoveToFacingPoint(destination, point, mMover->mMoveSpeed, mMover->mTurnSpeed);
}

void cNPCAIBossLogic::SetMoveTarget(const COORD3& point, float heading, float moveSpeed, float turnSpeed) {
    // The movement orders of this class end here, so a derived class can alter or stop them in one
    // place. HoldAndIdle is the exception and speaks to the mover directly. Without a mover, an
    // order is dropped silently.
    if (mMover != nullptr) mMover->SetMoveTarget(point, heading, moveSpeed, turnSpeed);
}

void cNPCAIBossLogic::MoveTo(const COORD3& point, float heading) {
    if (mMover != nullptr) SetMoveTarget(point, heading, mMover->mMoveSpeed, mMover->mTurnSpeed);
}

void cNPCAIBossLogic::MoveToNode(const cBossNode* node, float moveSpeed, float turnSpeed) {
    if (node == nullptr) return;
    // A node placed without a rotation faces straight on.
    const float heading = node->mRotation == BOSS_INVALID_POSITION ? 0.0f : node->mRotation.y;
    SetMoveTarget(node->mLocation, heading, moveSpeed, turnSpeed);
}

void cNPCAIBossLogic::MoveToNode(const cBossNode* node) {
    if (mMover != nullptr) MoveToNode(node, mMover->mMoveSpeed, mMover->mTurnSpeed);
}

void cNPCAIBossLogic::HoldPosition(float moveSpeed, float turnSpeed) {
    if (mActor != nullptr) SetMoveTarget(mActor->GetPosition(), mActor->GetHeading(), moveSpeed, turnSpeed);
}

void cNPCAIBossLogic::HoldPosition() {
    if (mMover != nullptr) HoldPosition(mMover->mMoveSpeed, mMover->mTurnSpeed);
}

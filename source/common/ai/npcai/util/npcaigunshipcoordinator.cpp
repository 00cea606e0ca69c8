/*
 * Runs the gunship's air strikes by alternating triangle barrages with strafing runs. Each Update
 * finds the scene and battle, records actor positions, steps the barrage and the strafe, and
 * starts something new only when neither is under way. Starting one kind of strike sets the next
 * phase to the other, and each waits on a cooldown counted from the other's end time. The recorded
 * positions let a strafe begin where its target stood a while ago. The single and line strikes
 * leave the phase as it is.
 */
#include "source/common/ai/npcai/util/npcaigunshipcoordinator.h"

#include <algorithm>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlegunship.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/util/bossnodes.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"

// Assigning a fresh object also resets the barrage and the strafe, so shells still pending are
// dropped without exploding.
void cGunshipCoordinator::Reset() { *this = cGunshipCoordinator(); }

void cGunshipCoordinator::ResetHistory() {
    mHistoryCount = 0;
    mLastRecordTime = 0.0f;
    for (auto& slot : mHistory)
        for (COORD3& record : slot) record = COORD3(0.0f, 0.0f, 0.0f);
}

cGameActor* cGunshipCoordinator::GetActor(int32_t slot) const {
    cActorManager* actors = mScene != nullptr ? mScene->GetActorManager() : nullptr;
    return actors != nullptr ? actors->GetActiveActor(slot) : nullptr;
}

float cGunshipCoordinator::Now() const { return mScene != nullptr ? mScene->GetElapsedSeconds() : 0.0f; }

int32_t cGunshipCoordinator::FindActorSlot(const cGameActor* actor) const {
    if (actor == nullptr) return -1;
    for (int32_t i = 0; i < NUM_ACTOR_SLOTS; ++i)
        if (GetActor(i) == actor) return i;
    return -1;
}

int32_t cGunshipCoordinator::StrafeLagRecords() {
    const tVodevidaBossTuning& tuning = gVodevidaBossTuning;
    const float back = tuning.mUpdatePlayerlocFrequency * tuning.mStrafeTargetLag;
    // Figures from the file may ask for more records than are kept, or for none at all.
    if (!(back >= 0.0f)) return 0;
    if (back >= static_cast<float>(NUM_RECORDS - 1)) return NUM_RECORDS - 1;
    return static_cast<int32_t>(back);
}

void cGunshipCoordinator::RecordPositions() {
    const float now = Now();
    if (!(now - mLastRecordTime > gVodevidaBossTuning.mUpdatePlayerlocFrequency)) return;
    ++mHistoryCount;
    mLastRecordTime = now;
    for (int32_t slot = 0; slot < NUM_ACTOR_SLOTS; ++slot) {
        COORD3* records = mHistory[slot];
        // Moves records 0 to 8 up to 1 to 9 and drops the oldest. The ranges overlap towards the
        // end, so the copy has to run backward.
        std::copy_backward(records, records + NUM_RECORDS - 1, records + NUM_RECORDS);
        const cGameActor* actor = GetActor(slot);
        // For an empty slot or an inactive actor record 0 keeps its value, so the last known
        // position is repeated and the slot's records stay in step with the others.
        if (actor != nullptr && actor->IsActive()) records[0] = actor->GetPosition();
    }
}

cGameActor* cGunshipCoordinator::PickTarget() {
    if (mBattle == nullptr) return nullptr;
    cGameActor* best = nullptr;
    float bestScore = 0.0f;
    for (int32_t slot = 0; slot < NUM_ACTOR_SLOTS; ++slot) {
        cGameActor* actor = GetActor(slot);
        if (actor == nullptr || !actor->IsActive() || !(actor->GetStatusInfo().GetHealth() > 0.0f)) continue;
        if (GetGunshipZoneClass(*mBattle, actor->GetPosition()) != GUNSHIP_ZONE_BARRAGE) continue;
        // The bonus favours an actor without making it certain: a roll of 4 with the bonus scores
        // 14 and beats a plain 13, but loses to a plain 14.5. On a tie the lower slot stays.
        float score = RandomFloat(TARGET_SCORE_RANGE);
        if (actor->IsPlayerControlState0()) score += CONTROL_STATE0_BONUS;
        if (best == nullptr || score > bestScore) {
            best = actor;
            bestScore = score;
        }
    }
    return best;
}

// The longer of two waits, so both must have run out. If the strafe ended 4 seconds ago with a
// delay of 10, and the battle is 50 seconds old with a first delay of 30, the waits are 6 and -20
// and the result is 6.
float cGunshipCoordinator::BarrageCooldown() const {
    if (mStrafe.IsActive()) return NOT_YET;
    const tVodevidaBossTuning& tuning = gVodevidaBossTuning;
    const float elapsed = mBattle != nullptr ? mBattle->mElapsed : 0.0f;
    return std::max(tuning.mStrafeToBarrageDelay - (Now() - mStrafe.mEndTime),
                    tuning.mDelayBeforeFirstAirstrike - elapsed);
}

// Counts from the end of the last barrage but does not look for one still firing; Update asks only
// after HasScheduledShot has turned false.
float cGunshipCoordinator::StrafeCooldown() const {
    if (mStrafe.IsActive()) return NOT_YET;
    const tVodevidaBossTuning& tuning = gVodevidaBossTuning;
    const float elapsed = mBattle != nullptr ? mBattle->mElapsed : 0.0f;
    return std::max(tuning.mBarrageToStrafeDelay - (Now() - mBarrage.mEndTime),
                    tuning.mDelayBeforeFirstAirstrike - elapsed);
}

tGunshipBarrageRequest cGunshipCoordinator::MakeRequest(int32_t mode, const COORD3& position, cGameActor* owner) const {
    const tVodevidaBossTuning& tuning = gVodevidaBossTuning;
    tGunshipBarrageRequest request;
    request.mBreakables = tuning.mBarragMaxBreakable;
    request.mMaxBetween = tuning.mGunshipMaxBetweenShots;
    request.mMinBetween = tuning.mGunshipMinBetweenShots;
    request.mMinMissRadius = tuning.mGunshipMinMissRadius;
    request.mMaxMissRadius = tuning.mGunshipMaxMissRadius;
    request.mMode = mode;
    if (owner == nullptr && mBattle != nullptr) owner = mBattle->GetGunshipActor();
    request.mOwner = tActorHandle::Of(owner);
    request.mTargetPosition = position;
    return request;
}

// The target's position is taken now, so the shell does not follow an actor who moves during the
// countdown.
void cGunshipCoordinator::RequestSingleStrike(cGameActor* target) {
    if (target == nullptr) return;
    tGunshipBarrageRequest request = MakeRequest(cGunshipBarrage::MODE_SINGLE, target->GetPosition(), nullptr);
    request.mCount = 1;
    request.mTargetActor = tActorHandle::Of(target);
    mBarrage.Fire(request, gVodevidaBossTuning.mDestructionCountdownTimer);
}

void cGunshipCoordinator::RequestLineStrike(const COORD3& position, int32_t count, cGameActor* owner) {
    tGunshipBarrageRequest request = MakeRequest(cGunshipBarrage::MODE_LINE, position, owner);
    request.mCount = count;
    mBarrage.Fire(request, gVodevidaBossTuning.mVodevidaFlareCallToStrikeTimer);
}

void cGunshipCoordinator::RequestTriangleStrike(cGameActor* target) {
    if (target == nullptr) return;
    const tVodevidaBossTuning& tuning = gVodevidaBossTuning;
    mLastBarrageTarget = tActorHandle::Of(target);
    mNextPhase = PHASE_STRAFE;
    tGunshipBarrageRequest request = MakeRequest(cGunshipBarrage::MODE_TRIANGLE, target->GetPosition(), nullptr);
    const int32_t low = tuning.mGunshipMinShots, high = tuning.mGunshipMaxShots;
    // With equal or reversed limits the low figure is used, so RandomInt is not asked for a range
    // of zero or less.
    request.mCount = low < high ? low + RandomInt(high - low + 1) : low;
    request.mTargetActor = tActorHandle::Of(target);
    mBarrage.Fire(request, tuning.mDestructionCountdownTimer);
}

void cGunshipCoordinator::StartStrafe(cGameActor* target) {
    const int32_t slot = FindActorSlot(target);
    // The slot selects the row of recorded positions. Leaving before the phase changes means a
    // strafe that cannot start is tried again later.
    if (slot < 0 || mBattle == nullptr) return;
    mLastStrafeTarget = tActorHandle::Of(target);
    mNextPhase = PHASE_BARRAGE;
    mStrafe.Start(mBattle->GetGunshipActor(), target, mBattle->GetGunnerProp(), mHistory[slot][StrafeLagRecords()]);
}

void cGunshipCoordinator::RequestOffTargetStrike(cGameActor* actor) {
    mOffTargetRequest = true;
    mOffTargetActor = tActorHandle::Of(actor);
}

void cGunshipCoordinator::Update(float seconds) {
    // Looked up afresh each update: a kept pointer would outlive the scene at a level change and keep
    // a battle that has ended.
    mScene = GetGunshipServices().GetGameScene();
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr;
    mBattle = AsGunshipBattle(battles != nullptr ? battles->GetActiveBattle() : nullptr);
    if (mScene == nullptr || mBattle == nullptr || mBattle->GetGunshipActor() == nullptr) return;
    // Recorded before any strafe can start below, so StartStrafe reads a history that includes
    // this update.
    RecordPositions();
    mBarrage.Update(seconds);
    mStrafe.Update(seconds);
    const tVodevidaBossTuning& tuning = gVodevidaBossTuning;
    if (mStrafe.IsActive()) {
        const cGameActor* last = mLastStrafeTarget.Get();
        // A last target that no longer exists counts as the OTHER zone and so does not cancel the
        // run.
        const int32_t zone = last != nullptr ? GetGunshipZoneClass(*mBattle, last->GetPosition()) : GUNSHIP_ZONE_OTHER;
        const cGameActor* target = mStrafe.mTarget.Get();
        if (zone == GUNSHIP_ZONE_MELEE || zone == GUNSHIP_ZONE_SAFE ||
            (target != nullptr && target->GetStatusInfo().IsInAnimStateSet156()))
            mStrafe.Cancel();
    } else if (!mBarrage.HasScheduledShot()) {
        // Two separate draws, so the two targets may differ; with nobody eligible both are null.
        // The off-target shell relies on that and is called down only when the barrage zone holds
        // no one to hit.
        cGameActor* barrageTarget = PickTarget();
        cGameActor* strafeTarget = PickTarget();
        cGameActor* offTarget = mOffTargetActor.Get();
        if (!tuning.mDisableOffTargetBarrage && mOffTargetRequest && barrageTarget == nullptr &&
            strafeTarget == nullptr && offTarget != nullptr) {
            RequestSingleStrike(offTarget);
        } else if (mNextPhase != PHASE_STRAFE) {
            // A disabled phase is skipped by handing the turn over; the other kind can start in
            // the next update at the earliest. With both disabled the phase just swaps back and
            // forth.
            if (tuning.mDisableBarrage)
                mNextPhase = PHASE_STRAFE;
            else if (BarrageCooldown() < 0.0f && barrageTarget != nullptr)
                RequestTriangleStrike(barrageTarget);
        } else {
            if (tuning.mDisableStrafe)
                mNextPhase = PHASE_BARRAGE;
            else if (StrafeCooldown() < 0.0f && strafeTarget != nullptr)
                StartStrafe(strafeTarget);
        }
    }
    // Cleared whether or not it was used, so a request passed over in this update does not fire
    // later.
    mOffTargetRequest = false;
    mOffTargetActor.Clear();
}

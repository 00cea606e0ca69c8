// The train gunner: his post on the train, his turn and his sweeping bursts.
#include "source/common/ai/npcai/assignments/npcaitrainlogic.h"

#include <algorithm>
#include <cmath>

#include "source/common/ai/battlemanager/battletrainb.h"
#include "source/common/ai/battlemanager/battleutil.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/npclogic.h"
#include "source/common/ai/npcai/util/bossgeometry.h"
#include "source/common/ai/npcai/util/bossnodes.h"
#include "source/common/assets/gameactors/gameactor.h"

namespace {
using bossgeometry::FlatDistance;

// Measured from +z towards +x: (0, 0, 1) gives 0 and (1, 0, 0) gives half a turn's half, about
// 1.57. Height is ignored, and a zero vector gives 0.
float HeadingOf(const COORD3& v) { return std::atan2(v.x, v.z); }
}  // namespace

// ---- The rules ----

int32_t cNPCAITrainLogic::ShootScore(const tShootInputs& in) {
    // A burst whose animation is still playing keeps its score before the other tests are read, so
    // a target that leaves the band, or a thrower that starts, does not cut it off.
    if (in.mInShoot && in.mShootAnimPlaying) return 3;
    if (!in.mDelayElapsed) return 0;
    if (in.mTargetHigher || !in.mInBandAndFacing) return 0;
    // Inside this distance a busy thrower no longer holds the gunner back; the delay, height and
    // band tests above still do.
    if (in.mHorizontalDistance < gTrainBossTuning.mAlwaysThrowDist) return 3;
    return in.mThrowerBusy ? 0 : 3;
}

// With the last side at 1, a bearing of 0.1 flips it to -1, while a bearing of 0.5 gives 1 again
// because the target is clearly on that side. A last side of 0 flips to -1.
float cNPCAITrainLogic::EntrySweepSide(float lastSide, float bearing) {
    if (std::fabs(bearing) > SIDE_BEARING) return bearing < 0.0f ? -1.0f : 1.0f;
    return lastSide < 0.0f ? 1.0f : -1.0f;
}

// A target at 10 starts the lead at 5, one at 20 starts it at 4; exactly 15 already counts as far
// and gives 3.
float cNPCAITrainLogic::StartLead(float distance) {
    return distance * (distance < NEAR_LEAD_DISTANCE ? 0.5f : 0.2f);
}

// The step is per call and not scaled by time. At distance 20 with a lead of 4, a running sweep
// gives 4.4, then 4.8, until the lead reaches 20.
float cNPCAITrainLogic::StepLead(float lead, float distance, float progress) {
    const float wanted = distance * (progress > 0.0f ? 1.0f : 0.2f);
    return lead + std::clamp(wanted - lead, -LEAD_STEP, LEAD_STEP);
}

// With times 1 and 3, a state time of 2 gives 0.5. Without a positive minimum the answer stays 0,
// so the aim never leaves the start of the line.
float cNPCAITrainLogic::SweepProgress(float timeInState, float minTime, float maxTime) {
    if (!(minTime > 0.0f) || timeInState < minTime) return 0.0f;
    // A statedef whose max_time is not past its min_time has no sweep to spread: it is at its end.
    if (!(maxTime > minTime)) return 1.0f;
    return (timeInState - minTime) / (maxTime - minTime);
}

// The difference is wrapped before it is clamped: from 3.1 to -3.1 the turn is about 0.083 across
// the half turn, not 6.2 back the other way.
float cNPCAITrainLogic::TurnHeading(float heading, float wanted) {
    const float difference = WrapAngle(wanted - heading);
    return WrapAngle(heading + std::clamp(difference, -MAX_TURN, MAX_TURN));
}

cNPCAITrainLogic::tSweep cNPCAITrainLogic::SweepLine(const COORD3& gunner, const COORD3& trainForward,
                                                     float trainHeading, float side, float lead, float progress) {
    tSweep sweep;
    sweep.mVector = HeadingSideVector(trainHeading) * (side * SWEEP_LENGTH);
    // Half the vector is taken off so that the lead point is the middle of the line: progress 0
    // aims 5 to one side of it, 0.5 straight at it and 1 at 5 to the other side.
    sweep.mStart = gunner + trainForward * lead - sweep.mVector * 0.5f - COORD3(0.0f, SWEEP_DROP, 0.0f);
    sweep.mAimPoint = sweep.mStart + sweep.mVector * progress;
    return sweep;
}

// When the gun and the point coincide the floor on the length avoids a division by zero, and the
// result is a zero vector.
COORD3 cNPCAITrainLogic::ShotDirection(const COORD3& gun, const COORD3& aimPoint) {
    const COORD3 to = aimPoint - gun;
    return to / std::fmax(to.Length(), MIN_SHOT_LENGTH);
}

// ---- The logic ----

cNPCAITrainStateData* cNPCAITrainLogic::Block() const {
    // The cast relies on the block stored under this kind being the train's. RunReload and
    // RunShoot use the result unchecked because RunState has already tested it.
    return mStateInfo != nullptr ? static_cast<cNPCAITrainStateData*>(mStateInfo->GetKindBlock(KIND)) : nullptr;
}

cBattleTrainB* cNPCAITrainLogic::Battle() const {
    return static_cast<cBattleTrainB*>(GetActiveBattleWithIndex(BATTLE_INDEX));
}

void cNPCAITrainLogic::Update(cGameActor* actor, float dt) {
    (void)dt;
    cNPCAITrainStateData* block = Block();
    if (actor == nullptr || block == nullptr) return;
    cBattleTrainB* battle = Battle();
    // The handle is filled while it is empty and tried again on the next update if the battle has
    // no gun yet; until then RunState stays idle.
    if (battle != nullptr && block->mGun.Get() == nullptr) {
        if (cDynamicProp* gun = battle->GetWeapon(cBattleTrainB::WEAPON_GUN)) block->mGun = tPropHandle::Of(gun);
    }
    if (battle != nullptr) battle->AttachGunner(actor);
    // During a burst he turns with the shot direction RunShoot stored last, so his body follows
    // the sweep and not the target.
    const bool shooting = mStateInfo->GetCurrentStateId() == STATE_SHOOT;
    float wanted = actor->GetHeading();
    if (shooting)
        wanted = HeadingOf(block->mShotDirection);
    else if (mTarget != nullptr)
        wanted = HeadingOf(mTarget->GetPosition() - actor->GetPosition());
    actor->SetHeading(TurnHeading(actor->GetHeading(), wanted));
}

int32_t cNPCAITrainLogic::ScoreShoot(cGameActor* actor) const {
    const cNPCAITrainStateData* block = Block();
    if (actor == nullptr || mTarget == nullptr || block == nullptr) return 0;
    tShootInputs in;
    in.mInShoot = mStateInfo->GetCurrentStateId() == STATE_SHOOT;
    in.mShootAnimPlaying = mAnimState == ANIM_SHOOT;
    in.mDelayElapsed = BossStateDelayElapsed(actor, STATE_SHOOT);
    in.mTargetHigher = mTarget->GetPosition().y > actor->GetPosition().y;
    in.mInBandAndFacing = IsInStateDistanceBandAndFacing(actor, mTarget, STATE_SHOOT);
    in.mHorizontalDistance = FlatDistance(actor->GetPosition(), mTarget->GetPosition());
    // One throwing thrower is enough to mark the group busy.
    for (const auto& thrower : block->mThrowers) in.mThrowerBusy = in.mThrowerBusy || thrower.mThrowing;
    return ShootScore(in);
}

int32_t cNPCAITrainLogic::RunState(int32_t state, cGameActor* actor, tActorCommand* command) {
    cNPCAITrainStateData* block = Block();
    if (actor == nullptr || command == nullptr || block == nullptr) return state;
    // These conditions come before the scores, so they also end a burst or a reload that is under
    // way. RunShoot relies on the target test made here.
    if (mTarget == nullptr || block->mGun.Get() == nullptr || mClock < block->mGunCooldownEnd ||
        gTrainBossTuning.mDisableShoot) {
        command->RequestAnimState(ANIM_IDLE);
        return STATE_IDLE;
    }
    // Nothing is scored on a state's first frame, which lets RunShoot do its entry steps. Idle
    // counts 1, a due reload 2 and shooting 3, so a reload waits until shooting scores 0.
    if (!mStateInfo->mStateChanged) {
        int32_t best = 1, pick = STATE_IDLE;
        if (const int32_t shoot = ScoreShoot(actor); shoot > best) best = shoot, pick = STATE_SHOOT;
        if (block->mReloadNeeded && 2 > best) pick = STATE_RELOAD;
        if (pick != state) return pick;
    }
    switch (state) {
        case STATE_IDLE: command->RequestAnimState(ANIM_IDLE); return STATE_IDLE;
        case STATE_RELOAD: return RunReload(command);
        case STATE_SHOOT: return RunShoot(actor, command);
        default: return state;
    }
}

int32_t cNPCAITrainLogic::RunReload(tActorCommand* command) {
    cNPCAITrainStateData* block = Block();
    // The reload is paid off only when its animation is within 0.01 of its end; one that shooting
    // interrupts stays due.
    if (mAnimState == ANIM_RELOAD && std::fabs(1.0f - mAnimNormalizedTime) <= RELOAD_END_TOLERANCE) {
        block->mReloadNeeded = false;
        return STATE_IDLE;
    }
    command->RequestAnimState(ANIM_RELOAD);
    return STATE_RELOAD;
}

int32_t cNPCAITrainLogic::RunShoot(cGameActor* actor, tActorCommand* command) {
    cNPCAITrainStateData* block = Block();
    const cBattleTrainB* battle = Battle();
    const cDynamicProp* car = battle != nullptr ? battle->GetCar(0) : nullptr;
    const QUAT rotation = car != nullptr && car->mTransform != nullptr ? car->mTransform->mRotation : QUAT();
    const COORD3 forward = rotation.RotateVector(COORD3(1.0f, 0.0f, 0.0f));
    const float trainHeading = HeadingOf(forward);
    const float distance = FlatDistance(actor->GetPosition(), mTarget->GetPosition());
    // Entry steps of a burst. The side is read from the previous burst before it is replaced, and
    // the reload falls due at once, however the burst ends.
    if (mStateInfo->mStateChanged) {
        const float bearing = WrapAngle(HeadingOf(mTarget->GetPosition() - actor->GetPosition()) - trainHeading);
        block->mSweepSide = EntrySweepSide(block->mSweepSide, bearing);
        block->mLead = StartLead(distance);
        block->mFiring = true;
        block->mReloadNeeded = true;
    }
    const tBossStateDef* def = GetBossStateDefOf(actor, STATE_SHOOT);
    const float minTime = def != nullptr ? def->mMinTime : tBossStateDef::NO_TIME;
    const float maxTime = def != nullptr ? def->mMaxTime : tBossStateDef::NO_TIME;
    const float inState = TimeInBossState(actor, STATE_SHOOT);
    // Without a positive maximum time the burst has no end of its own here and lasts until
    // RunState picks another state.
    if (maxTime > 0.0f && inState > maxTime) {
        block->mFiring = false;
        return STATE_IDLE;
    }
    // Progress comes first because it decides whether the lead grows towards the full distance or
    // stays near a fifth of it.
    const float progress = SweepProgress(inState, minTime, maxTime);
    block->mLead = StepLead(block->mLead, distance, progress);
    const tSweep sweep =
        SweepLine(actor->GetPosition(), forward, trainHeading, block->mSweepSide, block->mLead, progress);
    block->mSweepStart = sweep.mStart;
    block->mSweepVector = sweep.mVector;
    block->mAimPoint = sweep.mAimPoint;
    const cDynamicProp* gun = block->mGun.Get();
    block->mGunPosition = gun != nullptr && gun->mTransform != nullptr ? gun->mTransform->mPosition : actor->GetPosition();
    block->mShotDirection = ShotDirection(block->mGunPosition, block->mAimPoint);
    // The gun's animation events fire along the state info's shot direction.
    mStateInfo->mLocoWarp.mVectors[2] = block->mShotDirection;
    command->RequestAnimState(ANIM_SHOOT);
    return STATE_SHOOT;
}

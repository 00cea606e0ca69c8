// The thug: his gun, his awareness, his chase and his bursts.
#include "source/common/ai/npcai/assignments/npcaithuglogic.h"

#include <algorithm>
#include <cmath>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battleinterface.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/ai/npcai/bossstates/npcaibossmover.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/npclogic.h"
#include "source/common/ai/npcai/util/bossgeometry.h"
#include "source/common/ai/npcai/util/bossnodes.h"
#include "source/common/ai/npcai/util/bosssight.h"
#include "source/common/ai/npcai/util/npcaibossutil.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {
using bossgeometry::FlatDistance;
using bossgeometry::HeadingFromTo;
}  // namespace

// ---- The rules ----

int32_t cNPCAIThugLogic::ShootScore(const tShootInputs& in) {
    // Scores whether to open or keep up fire, from plain inputs with no look at the actor. The 2
    // outranks the 1 that ChaseScore can give, so he shoots rather than runs whenever both apply.
    const tThugBossTuning& t = gThugBossTuning;
    if (!in.mHasGun || in.mCoolingDown) return 0;
    // Awareness and a clear line are needed to start shooting, not to continue. A target slipping
    // behind cover does not cut a burst short, though leaving the range does.
    if (!in.mInShoot && (!in.mAware || !in.mLineOfSight)) return 0;
    // Both limits are inclusive: a target exactly at the minimum or maximum range can still be
    // shot at.
    if (in.mHorizontalDistance > t.mShootMaxRange || in.mHorizontalDistance < t.mShootMinRange) return 0;
    return 2;
}

int32_t cNPCAIThugLogic::ChaseScore(bool aware, float heightDifference, float horizontalDistance) {
    const tThugBossTuning& t = gThugBossTuning;
    // The negated comparison also turns down a height difference that is not a number.
    if (!aware || !(std::fabs(heightDifference) < t.mMaxHeightDiff)) return 0;
    return horizontalDistance < t.mChaseMaxRange ? 1 : 0;
}

COORD3 cNPCAIThugLogic::ShotSpread(const COORD3& aim, float exactDraw, const float signDraws[3]) {
    const tThugBossTuning& t = gThugBossTuning;
    COORD3 v = aim;
    // A draw below the accuracy leaves the aim exact. Otherwise each axis shifts by the full
    // spread, and the draws choose only the sign: with a spread of 1, an aim of (0, 0, 10) and
    // draws of 0.2, 0.7 and 0.2 it becomes (1, -1, 11). As the shift is added before normalizing,
    // the same spread bends a long aim less than a short one.
    if (!(exactDraw < t.mAccuracy)) {
        v.x += signDraws[0] < 0.5f ? t.mSpread : -t.mSpread;
        v.y += signDraws[1] < 0.5f ? t.mSpread : -t.mSpread;
        v.z += signDraws[2] < 0.5f ? t.mSpread : -t.mSpread;
    }
    const float length = v.Length();
    // A zero-length aim cannot be normalized, so it falls back to +z instead of dividing by zero.
    return length > 0.0f ? v / length : COORD3(0.0f, 0.0f, 1.0f);
}

// ---- The logic ----

cNPCAIThugStateData* cNPCAIThugLogic::Block() const {
    // The cast relies on the block stored under KIND being a cNPCAIThugStateData. Without state
    // info the result is null, which the entry points test before going on.
    return mStateInfo != nullptr ? static_cast<cNPCAIThugStateData*>(mStateInfo->GetKindBlock(KIND)) : nullptr;
}

// The gun prop's own origin serves as the muzzle. With no gun or no transform the result is
// BOSS_INVALID_POSITION, which must not be used as a place; Fire compares against it.
COORD3 cNPCAIThugLogic::GetMuzzlePosition() const {
    const cNPCAIThugStateData* block = Block();
    const cDynamicProp* gun = block != nullptr ? block->mGunObject.Get() : nullptr;
    if (gun == nullptr || gun->mTransform == nullptr) return BOSS_INVALID_POSITION;
    return gun->mTransform->mPosition;
}

// Keeps a gun made and in his hands, one step per frame: ask for the prop, wait until it exists,
// then announce the attachment until he holds it. The caller must have checked the state block,
// which is used here untested.
void cNPCAIThugLogic::UpdateGun(cGameActor* actor) {
    cNPCAIThugStateData* block = Block();
    cAIManager* ai = mActiveScene != nullptr ? mActiveScene->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    if (environment == nullptr) return;
    if (block->mGunProp.Get() == nullptr) {
        // A gun he had and lost is asked for again; one asked for and not made yet is waited for.
        if (block->mGunProp.IsSet()) {
            // A set handle that no longer resolves means the gun is gone. Putting the id back to
            // -1 lets the request below run in this same call.
            block->mGunProp.Clear();
            block->mGunObject.Clear();
            block->mGunPropId = -1;
        }
        if (block->mGunPropId >= 0) {
            // An id without a handle is a request still being filled. Returning here keeps a
            // second gun from being ordered meanwhile.
            cDynamicProp* made = environment->GetDynamicPropByInstanceId(block->mGunPropId);
            if (made == nullptr) return;
            block->mGunProp = tPropHandle::Of(made);
            block->mGunObject = block->mGunProp;
        }
        if (block->mGunPropId < 0) {
            tPropSpawnRequest request;
            request.Set(GUN_NAME, actor->GetPosition(), 0, 0);
            block->mGunPropId = environment->RequestSpawnProp(request, SOURCE_FILE, __LINE__);
            // Nothing made this frame: the next one asks again.
            if (block->mGunPropId < 0) {
                dbLog("[BOSS] Thug: \"%s\" could not be made, asking again\n", GUN_NAME);
                return;
            }
            // The prop may exist at once. If not, the id is kept and a later frame picks the prop
            // up by it.
            if (cDynamicProp* made = environment->GetDynamicPropByInstanceId(block->mGunPropId)) {
                block->mGunProp = tPropHandle::Of(made);
                block->mGunObject = block->mGunProp;
            }
        }
    }
    cDynamicProp* gun = block->mGunProp.Get();
    // Once he holds the gun there is nothing left to do, so the announcement is not repeated.
    if (gun == nullptr || gun->mTransform == nullptr || actor->GetStatusInfo().GetHeldObject() == gun) return;
    if (!gun->CheckFlag2(0x1F)) return;
    gun->mTransform->mFlag &= ~GUN_HAND_OVER_FLAG;
    cBroadcastManager* broadcasts = ai->GetBroadcastManager();
    // A remote copy of the thug stops here, leaving the attachment to be announced where he is not
    // remote.
    if (broadcasts == nullptr || actor->IsRemote()) return;
    cPlayerAttachToObjectDataBroadcastEvent attach;
    attach.Set(actor, gun, 0, false);
    broadcasts->Broadcast(attach, SOURCE_FILE, __LINE__);
}

// Refreshes what the scores read: the gun, the line of sight and the awareness. The order matters,
// since the line starts at the gun and the awareness depends on the line.
void cNPCAIThugLogic::Update(cGameActor* actor, float dt) {
    cNPCAIThugStateData* block = Block();
    if (actor == nullptr || block == nullptr) return;
    // A negative first entry marks the node lookup as not yet done; the results overwrite it.
    if (block->mIds[0] < 0) {
        cBattleInterface* battle = GetActiveBattle();
        cLevelBossNode* nodes[5] = {};
        for (int32_t i = 0; i < 3; ++i)
            block->mIds[i] = battle != nullptr ? battle->FindNodes(NODE_KIND, NODE_SUB_KEYS[i], nodes, NODE_LIMITS[i]) : 0;
    }
    UpdateGun(actor);
    block->mLineOfSight = false;
    if (block->mGunObject.Get() != nullptr && mTarget != nullptr)
        block->mLineOfSight = IsClearLine(mActiveScene, GetMuzzlePosition(), mTarget->GetPosition(), false, nullptr);
    tBossTimer& awareness = block->mTimers[cNPCAIThugStateData::AWARENESS];
    // A clear line is only ever set with a target present, so the short circuit keeps
    // IsFacingTowards from being called without one.
    const bool sees = block->mLineOfSight && IsFacingTowards(actor, mTarget, SIGHT_HALF_ANGLE);
    // A hit or a sighting restarts the full time. With a setting of 5 seconds, a target last seen
    // at second 10 keeps him aware until about second 15.
    if (actor->GetStatusInfo().mPendingHit || sees) Restart(awareness, gThugBossTuning.mLoseAwarenesssTime);
    block->mAware = !Expired(awareness);
    // All the timers advance together, after the awareness was judged. A dt that is not finite is
    // skipped, as adding it would spoil each elapsed time until its next restart.
    if (std::isfinite(dt))
        for (tBossTimer& watch : block->mTimers) watch.mElapsed += dt;
}

void cNPCAIThugLogic::PostExecute(cGameActor* actor, int32_t state) {
    (void)state;
    // The pending hit is cleared only after the state has run, because the awareness, the reaction
    // score and RunReactToHit all read it first.
    BossUtilClearPendingHit(actor);
}

void cNPCAIThugLogic::HoldGround(cGameActor* actor, tActorCommand* command) {
    // The hold target has to be set before the mover updates, so that the update works toward it.
    HoldPosition(1.0f, HOLD_TURN_SPEED);
    if (mMover != nullptr) {
        mMover->mArrivalDistance = ARRIVAL;
        mMover->Update();
    }
    (void)actor;
    command->RequestAnimState(ANIM_HOLD);
}

int32_t cNPCAIThugLogic::ScoreShoot(cGameActor* actor) {
    const cNPCAIThugStateData* block = Block();
    if (block == nullptr || mTarget == nullptr) return 0;
    tShootInputs in;
    in.mHasGun = block->mGunObject.Get() != nullptr;
    in.mCoolingDown = !Expired(block->mTimers[cNPCAIThugStateData::COOLDOWN]);
    // Tells ShootScore whether a burst is already running, which lifts its demand for awareness
    // and sight.
    in.mInShoot = mStateInfo->GetCurrentStateId() == STATE_SHOOT;
    in.mAware = block->mAware;
    in.mLineOfSight = block->mLineOfSight;
    in.mHorizontalDistance = FlatDistance(actor->GetPosition(), mTarget->GetPosition());
    return ShootScore(in);
}

int32_t cNPCAIThugLogic::ScoreChase(cGameActor* actor) {
    const cNPCAIThugStateData* block = Block();
    if (block == nullptr || mTarget == nullptr) return 0;
    return ChaseScore(block->mAware, mTarget->GetPosition().y - actor->GetPosition().y,
                      FlatDistance(actor->GetPosition(), mTarget->GetPosition()));
}

int32_t cNPCAIThugLogic::RunState(int32_t state, cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr || command == nullptr || mStateInfo == nullptr || Block() == nullptr) return state;
    // Holding is written first as the default. A state that returns early, such as Fire without a
    // muzzle, then still leaves a valid request behind.
    HoldGround(actor, command);
    // A state just entered is not scored against the others, so it runs at least once and its
    // entry code, such as the timer restarts in RunShoot, is not skipped.
    if (!mStateInfo->mStateChanged) {
        int32_t best = 0, pick = STATE_IDLE;
        const auto offer = [&](int32_t score, int32_t candidate) {
            // Only a strictly higher score replaces the pick, so on a tie the earlier offer wins,
            // and with all scores at 0 he idles.
            if (score > best) best = score, pick = candidate;
        };
        // Being in the dead state scores by itself, so he stays dead even if his health were to
        // rise again.
        offer(state == STATE_DEAD || actor->GetStatusInfo().mHealth <= 0.0f ? 5 : 0, STATE_DEAD);
        offer(ScoreShoot(actor), STATE_SHOOT);
        offer(ScoreChase(actor), STATE_CHASE);
        offer(ReactScore(state == STATE_REACT_TO_HIT, actor->GetStatusInfo().mPendingHit), STATE_REACT_TO_HIT);
        // The new state is only returned here, not run; this frame keeps the hold request written
        // above.
        if (pick != state) return pick;
    }
    switch (state) {
        case STATE_IDLE: HoldGround(actor, command); return state;
        case STATE_DEAD: command->RequestAnimState(ANIM_DEAD).mForce = mStateInfo->mStateChanged; return STATE_DEAD;
        case STATE_SHOOT: return RunShoot(actor, command);
        case STATE_CHASE: return RunChase(actor, command);
        case STATE_REACT_TO_HIT: return RunReactToHit(actor, command);
        default: return state;
    }
}

int32_t cNPCAIThugLogic::RunShoot(cGameActor* actor, tActorCommand* command) {
    cNPCAIThugStateData* block = Block();
    const tThugBossTuning& t = gThugBossTuning;
    tBossTimer& burst = block->mTimers[cNPCAIThugStateData::BURST];
    tBossTimer& delay = block->mTimers[cNPCAIThugStateData::DELAY];
    // On entry both timers start afresh, so values left from the last burst cannot end this one at
    // once.
    if (mStateInfo->mStateChanged) {
        Restart(burst, t.mBurstFireTime);
        Restart(delay, t.mShootDelayTime);
    }
    if (Expired(burst)) {
        // The cooldown starts as the burst ends and makes ShootScore give 0, which keeps him from
        // going straight back to shooting.
        Restart(block->mTimers[cNPCAIThugStateData::COOLDOWN], t.mBurstCooldownTime);
        return STATE_IDLE;
    }
    if (Expired(delay)) {
        Fire(actor, command);
    } else {
        // The burst's time runs only once the aim is over.
        Restart(burst, t.mBurstFireTime);
        Aim(actor, command);
    }
    return STATE_SHOOT;
}

void cNPCAIThugLogic::Aim(cGameActor* actor, tActorCommand* command) {
    const float heading = mTarget != nullptr ? HeadingFromTo(actor->GetPosition(), mTarget->GetPosition())
                                             : actor->GetHeading();
    // The move target is his own position, so he turns on the spot toward the target, or keeps his
    // heading when there is none.
    SetMoveTarget(actor->GetPosition(), heading, 1.0f, HOLD_TURN_SPEED);
    if (mMover != nullptr) {
        mMover->mArrivalDistance = ARRIVAL;
        mMover->Update();
    }
    command->RequestAnimState(ANIM_HOLD);
}

void cNPCAIThugLogic::Fire(cGameActor* actor, tActorCommand* command) {
    const COORD3 muzzle = GetMuzzlePosition();
    if (mTarget == nullptr || muzzle == BOSS_INVALID_POSITION) return;
    const float exact = RandomFloat(1.0f);
    const float signs[3] = {RandomFloat(1.0f), RandomFloat(1.0f), RandomFloat(1.0f)};
    // The difference is passed on at its full length, since ShotSpread adds its offset before
    // normalizing.
    const COORD3 direction = ShotSpread(mTarget->GetStatusInfo().GetPosition() - muzzle, exact, signs);
    // The request below carries only a flat heading. The full direction, with its height and
    // spread, is left in this vector.
    mStateInfo->mLocoWarp.mVectors[2] = direction;
    cBossGoal::tParams& request = command->RequestAnimState(ANIM_FIRE);
    request.mHeading = HeadingFromTo(actor->GetPosition(), mTarget->GetPosition());
    // A limit of PI lets him turn to any heading for the shot.
    request.mMaxTurn = PI;
    request.mTurnToTarget = true;
}

int32_t cNPCAIThugLogic::RunChase(cGameActor* actor, tActorCommand* command) {
    (void)actor;
    if (mTarget == nullptr) return STATE_IDLE;
    MoveToFacingActor(mTarget->GetPosition(), mTarget, 1.0f, PI);
    bool moving = false;
    if (mMover != nullptr) {
        mMover->mArrivalDistance = ARRIVAL;
        mMover->mPivotAngle = PI;
        moving = mMover->Update();
    }
    command->RequestAnimState(ANIM_HOLD);
    // The chase ends when the mover reports no movement. A missing mover counts the same way, so
    // he idles instead of staying in a chase that cannot advance.
    return moving ? STATE_CHASE : STATE_IDLE;
}

int32_t cNPCAIThugLogic::RunReactToHit(cGameActor* actor, tActorCommand* command) {
    HoldGround(actor, command);
    const auto& status = actor->GetStatusInfo();
    if (status.mPendingHit) {
        cBossGoal::tParams& request = command->RequestAnimState(status.mHealth <= 0.0f ? ANIM_HIT_FATAL : ANIM_HIT);
        // The request is forced, so a new hit during a reaction asks for the animation again.
        request.mForce = true;
        request.mNetworkSync = true;
        return STATE_REACT_TO_HIT;
    }
    // With no new hit he stays in this state until the animation set is reached, and his health
    // then decides between dead and idle.
    if (status.IsInAnimStateSet21()) return status.mHealth <= 0.0f ? STATE_DEAD : STATE_IDLE;
    return STATE_REACT_TO_HIT;
}

/*
 * Drives one boss through a graph of states in which he chases, swings, throws a prop and catches
 * a target with a noose on a rope. Update refreshes sight, area flags, props and timers in the
 * boss's state block, and RunState hands the frame to one runner, which returns the next state.
 * The Should tests propose a state in a fixed order of priority. The noose attack is a chain of
 * states, windup, throw prop, throw player, interaction and minigame, that shares the rope, the
 * held prop and one target; OnStateChange tidies up when the chain breaks. Hits reported to
 * OnWeaponHitObjectB feed the damage records that the tests read.
 */
#include "source/common/ai/npcai/assignments/npcaihangmanlogic.h"

#include <cmath>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlehangman.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/battlemanager/battleutil.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/hangmannooserig.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/interface/kcminigameinterface.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/util/bossgeometry.h"
#include "source/common/ai/npcai/util/bossnodes.h"
#include "source/common/ai/npcai/util/bosssight.h"
#include "source/common/ai/npcai/util/npcaiaudioutil.h"
#include "source/common/ai/npcai/util/npcaibossutil.h"
#include "source/common/ai/physics/physicsobjectfactory.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/levelobjects.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {

constexpr const char* SOURCE = "npc/assignments/npcaihangmanlogic";
constexpr float PI_F = 3.14159265f;
constexpr float HALF_PI_F = 1.5707964f;
constexpr int32_t NODE_KIND = 5;
constexpr int32_t NODE_TYPE_POSITION = 1;
constexpr int32_t NODE_TYPE_AREA = 4;
constexpr int32_t BODY_BONE = 4;
constexpr int32_t NECK_BONE = 7;
constexpr int32_t RIGHT_HAND_BONE = 22;
constexpr int32_t NO_ANIM = 891;
constexpr int32_t ACTION_FLAGS = 10;
constexpr const char* SENTRY_GUN_NAME = "TeddyBearSentryGun";
const COORD3 UP(0.0f, 1.0f, 0.0f);
// Marks a point that has not been taken yet. Test it with IsUnset before doing arithmetic on it,
// since a difference with it would give a velocity or direction of enormous length.
const COORD3 UNSET(1.0e20f, 1.0e20f, 1.0e20f);

const tHangmanBossTuning& Tuning() { return gHangmanBossTuning; }

using bossgeometry::FlatDistance;
using bossgeometry::HeadingFromTo;

// Looks at x alone, against a tenth of the marker's value, so rounding of the stored float does
// not matter. A point is unset as a whole or not at all.
bool IsUnset(const COORD3& point) { return point.x >= 1.0e19f; }

bool RunOut(const tBossTimer& timer) { return timer.HasRunOut(); }

void Restart(tBossTimer& timer, float limit) { timer.Restart(limit); }

// Dead zombies are dropped earlier, in NearestZombie; this sorts out live ones whose state rules
// them out as a reason to swing or as an obstacle to the noose. It reads the zombie without a null
// test, so test the pointer first.
bool IsZombieOutOfPlay(const cZombieInfo* zombie) {
    const int32_t state = zombie->GetState();
    return state == 5 || state == 6 || state == 10 || state == 21;
}

// His swings and clearouts: the attack animations his hits do not interrupt.
bool IsInAttackAnim(const cGameActor* actor) {
    // Reads the main controller's current animation, not the boss state: a swing can still be
    // playing after the graph has moved on, and RunReactToHit must recognise it then too.
    const int32_t state = actor->GetCurrentAnimState(cGameActor::MAIN_ANIM_CONTROLLER);
    for (int32_t attack : {46, 229, 238, 258, 275, 282, 283})
        if (state == attack) return true;
    return false;
}

// A null actor counts as not busy, so this answers nothing about whether there is a target;
// callers test that on their own.
bool IsBusy(const cGameActor* actor) { return actor != nullptr && actor->GetStatusInfo().mBusy != 0; }

bool RidesVehicle(const cGameActor* actor) {
    return actor != nullptr && actor->GetStatusInfo().GetVehicle() != nullptr;
}

cPhysicsObject* SightFilter() {
    cPhysicsObjectFactory* factory = GetPhysicsObjectFactory();
    return factory != nullptr ? factory->GetQueryFilter(QUERY_BOSS_LINE_OF_SIGHT) : nullptr;
}

}  // namespace

// ---- Pure rules ----

COORD3 cNPCAIHangmanLogic::LeadThrowDirection(const COORD3& hand, const COORD3& target, const COORD3& aim,
                                              float secondsSinceAim, float distance, float speed, float accuracy,
                                              float heightMultiplier) {
    // The target's speed is estimated from two samples of its neck: the aim point and its place
    // now. Example: it moved 1 in x over 0.5 seconds, so 2 per second; accuracy 0.5 makes that 1;
    // at distance 10 and speed 20 the flight takes 0.5 seconds, so the throw leads by 0.5 in x.
    COORD3 velocity(0.0f, 0.0f, 0.0f);
    // Without an aim sample, or with one taken at most a hundredth of a second ago, the throw goes
    // at the target's present place: so short a time would blow a tiny movement up into a huge
    // velocity. Vertical movement is left out, so a jump does not bend the lead.
    if (secondsSinceAim > 0.01f && !IsUnset(aim))
        velocity = COORD3((target.x - aim.x) / secondsSinceAim, 0.0f, (target.z - aim.z) / secondsSinceAim);
    velocity = velocity * accuracy;
    // The speed is refused at load when it is 0 or less, so the flight time is always a number.
    const float flight = speed > 0.0f ? distance / speed : 0.0f;
    // The result is not normalised; the launch speed travels beside it in the rope event. The
    // height part is scaled down by the multiplier: with 0.25, a neck 2 above the hand contributes
    // 1.5. A multiplier of 0 keeps the full height, and 1 makes the throw level.
    return COORD3(velocity.x * flight + target.x - hand.x, (target.y - hand.y) * (1.0f - heightMultiplier),
                  velocity.z * flight + target.z - hand.z);
}

// Tests the path the rope end covered since the last frame instead of its present point, so a fast
// rope cannot jump over the target between two frames. It works on the ground plane, with a
// separate height limit, and needs the end position of the previous frame from the caller.
bool cNPCAIHangmanLogic::IsSweptCatch(const COORD3& previousEnd, const COORD3& end, const COORD3& target,
                                      float radius) {
    const float reachedSq =
        (end.x - previousEnd.x) * (end.x - previousEnd.x) + (end.z - previousEnd.z) * (end.z - previousEnd.z);
    const float targetSq = (target.x - previousEnd.x) * (target.x - previousEnd.x) +
                           (target.z - previousEnd.z) * (target.z - previousEnd.z);
    // The target must lie no farther from the start of the sweep than the rope end got. With a
    // sweep of 1 and a target 1.1 ahead, this frame answers no even at radius 0.3; the next sweep
    // starts 0.1 from the target and can catch it. A rope end that stood still catches nothing
    // unless the target is exactly at its point.
    if (targetSq > reachedSq) return false;
    // Limits only how far the target's neck may be above the rope end. At radius 0.5 a neck 0.9
    // above still counts and one 1.1 above does not; a neck below the end passes at any depth.
    if (target.y - 2.0f * radius > end.y) return false;
    // The flat distance from the target to the segment the rope end swept this frame.
    const float sx = end.x - previousEnd.x, sz = end.z - previousEnd.z;
    const float lengthSq = sx * sx + sz * sz;
    // The parameter stays 0 for a sweep without length, which avoids a division by zero.
    float t = 0.0f;
    if (lengthSq > 0.0f) t = ((target.x - previousEnd.x) * sx + (target.z - previousEnd.z) * sz) / lengthSq;
    // A target behind the start projects to a negative value and is measured against the start
    // point itself. Example: start 0, end 2, target at -0.2 gives -0.1, clamped to 0, so the
    // distance is 0.2.
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    const float cx = previousEnd.x + sx * t - target.x, cz = previousEnd.z + sz * t - target.z;
    return std::sqrt(cx * cx + cz * cz) < radius;
}

// ---- Links ----

cNPCAIHangmanStateData* cNPCAIHangmanLogic::Block() const {
    return mStateInfo != nullptr ? static_cast<cNPCAIHangmanStateData*>(mStateInfo->GetKindBlock(KIND)) : nullptr;
}

// The cast to the hangman battle rests on the battle index alone, so BATTLE_INDEX must name that
// battle type. The callers treat null as no such battle running.
cBattleHangman* cNPCAIHangmanLogic::GetHangmanBattle() const {
    return static_cast<cBattleHangman*>(GetActiveBattleWithIndex(BATTLE_INDEX));
}

// The rig belongs to the battle, so it is fetched anew for each use and not kept in the state
// block, where it could outlive the battle.
cHangmanNooseRig* cNPCAIHangmanLogic::GetRope() const {
    cBattleHangman* battle = GetHangmanBattle();
    return battle != nullptr ? battle->GetNooseRig() : nullptr;
}

bool cNPCAIHangmanLogic::IsFirstRun() const { return mStateInfo != nullptr && mStateInfo->mStateChanged; }

// A missing actor gives 0 here but NO_SECONDS, used as a distance beyond all ranges, in
// FlatDistanceToTarget. The height tests then pass while the range tests fail, so it is the range
// test that keeps a rule from holding without a target.
float cNPCAIHangmanLogic::HeightDifference() const {
    if (mActor == nullptr || mTarget == nullptr) return 0.0f;
    return std::fabs(mTarget->GetPosition().y - mActor->GetPosition().y);
}

float cNPCAIHangmanLogic::FlatDistanceToTarget() const {
    if (mActor == nullptr || mTarget == nullptr) return NO_SECONDS;
    return FlatDistance(mActor->GetPosition(), mTarget->GetPosition());
}

bool cNPCAIHangmanLogic::TargetRidesVehicle() const { return RidesVehicle(mTarget); }

bool cNPCAIHangmanLogic::TargetPlaysHitReaction() const {
    return mTarget != nullptr && mTarget->GetStatusInfo().IsInAnimStateSet21();
}

bool cNPCAIHangmanLogic::TargetLiesOnGround() const {
    return mTarget != nullptr && mTarget->GetStatusInfo().IsInAnimStateSet156();
}

// One event carries all rope actions; those that need no actors or launch pass null and zero. The
// line is a parameter because callers hand in their own __LINE__, so the event names the place
// that asked and not this helper.
void cNPCAIHangmanLogic::SendRopeAction(int32_t action, cGameActor* first, cGameActor* second, const COORD3& direction,
                                        float speed, int32_t line) {
    // From the boss's driver only, through his own scene.
    if (mActor == nullptr || mActor->IsRemote()) return;
    cBroadcastManager* broadcasts = BattleBroadcasts(mActor->GetGameScene());
    if (broadcasts == nullptr) return;
    cHangmanNooseActionBroadcastEvent event;
    event.Set(action);
    event.mActors[0] = first;
    event.mActors[1] = second;
    event.mLaunchDirection = direction;
    event.mLaunchSpeed = speed;
    broadcasts->Broadcast(event, SOURCE, line);
}

// A null prop is ignored, so HoldNoose and HoldThrowProp can pass an empty hand without testing
// it. The actor may be null for showing and hiding, which concern the prop alone.
void cNPCAIHangmanLogic::SendAttach(cGameActor* actor, cDynamicProp* prop, int32_t value, int32_t line) {
    if (prop == nullptr || mActor == nullptr || mActor->IsRemote()) return;
    cBroadcastManager* broadcasts = BattleBroadcasts(mActor->GetGameScene());
    if (broadcasts == nullptr) return;
    cPlayerAttachToObjectDataBroadcastEvent event;
    event.Set(actor, prop, value, true);
    broadcasts->Broadcast(event, SOURCE, line);
}

// Asks for an animation that turns him to the target, by up to half a turn either way. If the
// actor or the target is missing, the heading is left as the request came, while the turn flags
// are still set.
void cNPCAIHangmanLogic::RequestFacingTarget(tActorCommand* command, int32_t state, bool lastFlags) {
    if (command == nullptr) return;
    cBossGoal::tParams& request = command->RequestAnimState(state);
    if (mActor != nullptr && mTarget != nullptr)
        request.mHeading = HeadingFromTo(mActor->GetPosition(), mTarget->GetPosition());
    request.mMaxTurn = PI_F;
    request.mTurnToTarget = true;
    if (lastFlags) request.mNetworkSync = request.mDefaultForce = true;
}

// Ends the button game by writing its result and taking its remaining time away. Without a scene
// or a game interface nothing happens, so a hold on a target that is no player must be ended
// through mMinigameResult, as RunMinigame does.
void cNPCAIHangmanLogic::FinishButtonMinigame(bool success, bool secondFlag) {
    cKCMinigameInterface* game = mActiveScene != nullptr ? mActiveScene->GetKCMinigameInterface() : nullptr;
    if (game == nullptr) return;
    game->mSuccess = success;
    game->mSecondFlag = secondFlag;
    game->mTimeLeft = 0.0f;
}

// ---- Support operations ----

float cNPCAIHangmanLogic::ChooseMeleeRange() const {
    // Each call draws anew, so two calls in one frame can give different ranges; keep the result
    // if it must stay the same. With a close percentage of 0.4, a draw of 0.39 gives the close
    // range and 0.4 the normal one. Against a vehicle it is the close range whatever the draw.
    const float draw = BossRandomFloat(1.0f);
    if (draw < Tuning().mMeleeClosePercentage || RidesVehicle(mTarget)) return Tuning().mMeleeCloseRange;
    return Tuning().mMeleeRange;
}

// Either enough damage or enough hits will do, so many weak blows count as much as a few hard
// ones. Only hits dealt from within melee range in the tracking window are counted; fire from afar
// is judged by IsUnderRangedAttack and IsTargetShootingFromAfar.
bool cNPCAIHangmanLogic::IsClearoutNeeded() const {
    if (mStateInfo == nullptr) return false;
    const cBossTargeting& targeting = mStateInfo->mTargeting;
    const float window = Tuning().mTrackDamageTime;
    const float reach = Tuning().mMeleeRange;
    return targeting.SumRecentAll(window, 0.0f, reach) >= Tuning().mDamageForClearout ||
           targeting.CountRecentHitsAll(window, 0.0f, reach) >= Tuning().mHitsForClearout;
}

// The accumulator also keeps the latest amount as mLast, which RunReactToHit reads to build the
// hit chain. Without a state block nothing is recorded.
float cNPCAIHangmanLogic::AddCapped(float amount) {
    cNPCAIHangmanStateData* block = Block();
    return block != nullptr ? block->mDamageTaken.Add(amount) : 0.0f;
}

// ---- Moves ----

bool cNPCAIHangmanLogic::StepTowards(const COORD3& point, cGameActor* actor, tActorCommand* command) {
    // Without a mover no animation is requested either, and the answer is the same as for a mover
    // that has stopped. RunInteraction takes that false as a blocked approach and gives the catch
    // up.
    if (mMover == nullptr) return false;
    if (mTarget != nullptr)
        MoveToFacingActor(point, mTarget, 1.0f, 0.1f);
    else
        SetMoveTarget(point, actor != nullptr ? actor->GetHeading() : 0.0f, 1.0f, 0.1f);
    // These values must be written before the mover's Update to count for this step. The frame's
    // own Update writes the ordinary arrival distance and turn speed back, so those two have to be
    // set again at every step; the pivot angle is not put back there.
    mMover->mArrivalDistance = STEP_ARRIVAL;
    mMover->mPivotAngle = STEP_PIVOT;
    mMover->mTurnSpeed = STEP_TURN;
    const bool moving = mMover->Update();
    if (command != nullptr) command->RequestAnimState(ANIM_LOCOMOTION);
    return moving;
}

// Standing still is a walk to his own position: the mover keeps running, so he still turns to face
// the target, and the locomotion animation stays requested.
bool cNPCAIHangmanLogic::HoldGround(cGameActor* actor, tActorCommand* command) {
    return actor != nullptr && StepTowards(actor->GetPosition(), actor, command);
}

void cNPCAIHangmanLogic::TurnToTarget(cGameActor* actor, tActorCommand* command) {
    (void)actor;
    RequestFacingTarget(command, ANIM_TURN, false);
}

// ---- Upkeep ----

void cNPCAIHangmanLogic::FindBattleNodes() {
    // Nodes are stored as indices into the scene's list instead of pointers. A lookup is made only
    // while a battle runs, and Update resets both counts when none does, so the next battle is
    // searched afresh.
    cNPCAIHangmanStateData* block = Block();
    cBattleInterface* battle = GetActiveBattle();
    if (block == nullptr || battle == nullptr) return;
    cLevelBossNode* found[cNPCAIHangmanStateData::MAX_NODES] = {};
    // For the position nodes -1 means not looked up yet and 0 means looked up and none found, so
    // an arena without them is searched once only.
    if (block->mPositionNodeCount == -1) {
        const int32_t count =
            battle->FindNodes(NODE_KIND, NODE_TYPE_POSITION, found, cNPCAIHangmanStateData::MAX_NODES);
        for (int32_t i = 0; i < count; ++i) block->mPositionNodes[i] = BattleNodeIndexOf(mActiveScene, found[i]);
        block->mPositionNodeCount = count;
    }
    // The area nodes have no such mark: 0 stands for both cases, so the search is repeated each
    // frame until some are found.
    if (block->mAreaNodeCount == 0) {
        const int32_t count = battle->FindNodes(NODE_KIND, NODE_TYPE_AREA, found, cNPCAIHangmanStateData::MAX_NODES);
        for (int32_t i = 0; i < count; ++i) block->mAreaNodes[i] = BattleNodeIndexOf(mActiveScene, found[i]);
        block->mAreaNodeCount = count;
    }
}

void cNPCAIHangmanLogic::BindBattleProps(cGameActor* actor) {
    cNPCAIHangmanStateData* block = Block();
    cBattleHangman* battle = GetHangmanBattle();
    // While the windup's pickup animation plays, RunWindup has taken the noose out of his hand on
    // purpose. Going on here would put it straight back.
    if (block == nullptr || battle == nullptr || block->mNoosePickupPending) return;
    if (!block->mNooseProp.IsSet()) {
        if (cDynamicProp* noose = battle->GetNooseProp()) {
            // The battle's noose counts as held from the moment it is first seen, without an
            // attach event, and the cooldown starts with it, so he does not open the fight with a
            // noose throw.
            block->mNooseProp = tPropHandle::Of(noose);
            block->mHeldProp = block->mNooseProp;
            Restart(block->mNooseCooldown, Tuning().mNooseCooldownTime);
        }
    }
    if (!block->mThrowProp.IsSet())
        if (cDynamicProp* thrown = battle->GetThrowProp()) block->mThrowProp = tPropHandle::Of(thrown);
    cDynamicProp* noose = block->mNooseProp.Get();
    // He holds something only if both the actor's status and the block's own handle say so; a
    // handle whose prop has gone resolves to null and counts as an empty hand. During the windup
    // the empty hand is intended, so the noose is not given back then.
    const bool holds = actor->GetStatusInfo().GetHeldObject() != nullptr && block->mHeldProp.Get() != nullptr;
    if (!holds && noose != nullptr && noose->mTransform != nullptr && (noose->mTransform->mFlag & 0xFu) == 0xFu &&
        CurrentStateId() != STATE_WINDUP)
        HoldNoose(actor);
}

// Tells whether the target and the boss stand inside the polygon spanned by the area nodes. The
// target's flag decides much: ShouldChase needs it, ShouldShoot refuses an unarmed target inside,
// and Update speeds up two cooldowns while it is outside.
void cNPCAIHangmanLogic::UpdateAreaFlags(cGameActor* actor) {
    cNPCAIHangmanStateData* block = Block();
    if (block == nullptr) return;
    const int32_t count = block->mAreaNodeCount;
    const cBossNode* corners[cNPCAIHangmanStateData::MAX_NODES] = {};
    for (int32_t i = 0; i < count && i < cNPCAIHangmanStateData::MAX_NODES; ++i)
        corners[i] = BattleNodeAt(mActiveScene, block->mAreaNodes[i]);
    // No target counts as outside the area, so the shoot and noose cooldowns run at double speed
    // then as well.
    block->mTargetInArea = mTarget != nullptr && IsPointInNodePolygon(mTarget->GetPosition(), corners, count);
    block->mHangmanInArea = actor != nullptr && IsPointInNodePolygon(actor->GetPosition(), corners, count);
}

// Swaps whatever is in his hand for the noose. It returns at once if the noose is there already,
// so runners and OnStateChange can call it on every way out without sending the events twice.
void cNPCAIHangmanLogic::HoldNoose(cGameActor* actor) {
    cNPCAIHangmanStateData* block = Block();
    if (block == nullptr) return;
    cDynamicProp* noose = block->mNooseProp.Get();
    cDynamicProp* held = block->mHeldProp.Get();
    if (noose == nullptr || held == noose) return;
    // The throw prop is let go through its extension before it leaves the hand; the noose needs no
    // such step, which is why HoldThrowProp has none.
    if (held != nullptr && held == block->mThrowProp.Get())
        if (cDynamicPropExtension* extension = held->GetExtension()) extension->Release();
    SendAttach(actor, held, ATTACH_OUT_OF_HAND, __LINE__);
    // The handle changes between the two events and on every machine, while SendAttach sends from
    // the driving one only. The record of what he holds thus stays alike even where nothing is
    // broadcast.
    block->mHeldProp = block->mNooseProp;
    SendAttach(actor, noose, ATTACH_IN_HAND, __LINE__);
}

void cNPCAIHangmanLogic::HoldThrowProp(cGameActor* actor) {
    cNPCAIHangmanStateData* block = Block();
    if (block == nullptr) return;
    cDynamicProp* thrown = block->mThrowProp.Get();
    cDynamicProp* held = block->mHeldProp.Get();
    if (thrown == nullptr || held == thrown) return;
    SendAttach(actor, held, ATTACH_OUT_OF_HAND, __LINE__);
    block->mHeldProp = block->mThrowProp;
    SendAttach(actor, thrown, ATTACH_IN_HAND, __LINE__);
}

// Sends only when the rope is not at rest yet. RunDead and RunReactToHit call this every frame and
// would otherwise flood the network with the same action.
void cNPCAIHangmanLogic::SetNooseAtRest() {
    cHangmanNooseRig* rope = GetRope();
    if (rope != nullptr && !rope->IsAtRest()) SendRopeAction(ROPE_AT_REST, nullptr, nullptr, COORD3(), 0.0f, __LINE__);
}

void cNPCAIHangmanLogic::SetNooseInUse() {
    cHangmanNooseRig* rope = GetRope();
    if (rope != nullptr && rope->IsAtRest()) SendRopeAction(ROPE_IN_USE, nullptr, nullptr, COORD3(), 0.0f, __LINE__);
}

void cNPCAIHangmanLogic::UpdateNooseRope(cGameActor* actor, float dt) {
    (void)actor;
    (void)dt;
    // Keeps the held prop's visibility and the rope's mode in step with the noose phase. The rope
    // rig and the prop stand for the same noose, so while the rope is in use the prop is hidden,
    // except in the lifted phase, when both are shown.
    cNPCAIHangmanStateData* block = Block();
    cHangmanNooseRig* rope = GetRope();
    cDynamicProp* held = block != nullptr ? block->mHeldProp.Get() : nullptr;
    if (rope == nullptr || held == nullptr) return;
    const bool hidden = held->IsHidden() != 0;
    if (!rope->IsAtRest()) {
        if (block->mNoosePhase == cNPCAIHangmanStateData::PHASE_LIFTED) {
            if (hidden) SendAttach(nullptr, held, ATTACH_SHOW, __LINE__);
        } else if (!hidden) {
            SendAttach(nullptr, held, ATTACH_HIDE, __LINE__);
        }
        const int32_t phase = block->mNoosePhase;
        if (phase == cNPCAIHangmanStateData::PHASE_LIFTED || phase == cNPCAIHangmanStateData::PHASE_CAUGHT) {
            const bool lifted = phase == cNPCAIHangmanStateData::PHASE_LIFTED;
            const int32_t mode = lifted ? cHangmanNooseRig::MODE_LEASHED : cHangmanNooseRig::MODE_BOUND;
            // A caught target goes with the bound mode and a lifted one with the leashed mode. The
            // action is sent once when the phase is flagged as changed, and again on each frame in
            // which the rope's mode still differs, so a rope that has not followed is asked again.
            if (block->mNoosePhaseChanged || rope->mMode != mode) {
                block->mNoosePhaseChanged = false;
                SendRopeAction(lifted ? ROPE_HANGING : ROPE_TAUT, nullptr, nullptr, COORD3(), 0.0f, __LINE__);
            }
        }
        return;
    }
    // During the minigame a rope at rest does not bring the prop back into view; whatever was
    // shown or hidden stays so until the state ends.
    if (CurrentStateId() == STATE_MINIGAME) return;
    if (hidden) SendAttach(nullptr, held, ATTACH_SHOW, __LINE__);
}

void cNPCAIHangmanLogic::Update(cGameActor* actor, float dt) {
    cNPCAIHangmanStateData* block = Block();
    if (block == nullptr || actor == nullptr) return;
    // The nodes are indices in a list that goes with the battle: none while no battle runs.
    if (GetActiveBattle() == nullptr) {
        // Must come before FindBattleNodes, whose lookups depend on these two start values, -1 for
        // the positions and 0 for the area.
        block->mPositionNodeCount = -1;
        block->mAreaNodeCount = 0;
    }
    // Nodes and props are settled first because the area flags use the nodes and the rope upkeep
    // uses the held prop. The sight and area flags are then ready before the cooldowns below read
    // them.
    FindBattleNodes();
    BindBattleProps(actor);
    block->mTargetInSight = mTarget != nullptr && HasLineOfSight(actor, mTarget, false);
    UpdateAreaFlags(actor);
    for (tBossTimer* timer : {&block->mCatchDelay, &block->mLandingDelay, &block->mShootCooldown, &block->mWindup,
                              &block->mNooseCooldown, &block->mPullBack, &block->mHitChain, &block->mCaughtDelay,
                              &block->mRandomClearoutCooldown, &block->mThrownPropFlight, &block->mRelentCooldown})
        timer->mElapsed += dt;
    block->mHitHistory.mCurrentTime += dt;
    // The cooldowns run at double speed while the target stays outside the play area.
    if (!block->mTargetInArea) {
        // Adds the same time step a second time. At 0.03 seconds a frame these two timers gain
        // 0.06, so a cooldown of 10 seconds is over after 5 if the target stays outside
        // throughout.
        block->mShootCooldown.mElapsed += dt;
        block->mNooseCooldown.mElapsed += dt;
    }
    const int32_t state = CurrentStateId();
    if (state == STATE_INTERACTION)
        block->mInteractionTime.mElapsed += dt;
    else
        block->mInteractionTime.mElapsed = 0.0f;
    // The idle timer grows only while he idles and is not reset on entering the state. Its limit
    // comes from RunMelee and RunRelent, which restart it, so a wait cut short by another state
    // goes on where it stopped.
    if (state == STATE_IDLE) block->mIdle.mElapsed += dt;
    if (state == STATE_CHASE) block->mChase.mElapsed += dt;
    // Idle, chase and melee leave the chase timer alone, so chasing broken up by short swings adds
    // up. Any other state starts the count over.
    if (state != STATE_IDLE && state != STATE_CHASE && state != STATE_MELEE)
        Restart(block->mChase, Tuning().mChaseBeforeIdleTime);
    if (block->mNooseFlying) block->mNooseFlight.mElapsed += dt;
    UpdateNooseRope(actor, dt);
    if (mMover != nullptr) {
        // Puts back the ordinary mover values that StepTowards may have replaced, so a special
        // step does not leak into the next move.
        mMover->mArrivalDistance = MOVER_ARRIVAL;
        mMover->mTurnSpeed = MOVER_TURN;
        mMover->SetMode(true);
    }
}

// ---- The graph ----

int32_t cNPCAIHangmanLogic::RunState(int32_t state, cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr || mStateInfo == nullptr) return state;
    // Comes before the death test and the runners: while he is disabled by the tuning, he stands
    // idle whatever else is true.
    if (Tuning().mHangmanDisable) {
        HoldGround(actor, command);
        return STATE_IDLE;
    }
    cBattleInterface* battle = GetActiveBattle();
    // He stands idle at the start of a battle so that players can get ready, but a single hit from
    // any distance ends the grace at once. The lower bound of -1 keeps hits dealt from distance 0
    // in the count.
    if (battle != nullptr && battle->mElapsed < BATTLE_GRACE_SECONDS &&
        mStateInfo->mTargeting.CountRecentHitsAll(BATTLE_GRACE_SECONDS, -1.0f, NO_SECONDS) == 0) {
        HoldGround(actor, command);
        return STATE_IDLE;
    }
    // Death overrides whichever runner was due. The dead state itself is let through, or RunDead
    // would never get its turn to play the death.
    if (actor->GetStatusInfo().mDead && state != STATE_DEAD) return STATE_DEAD;
    switch (state) {
        case STATE_IDLE: return RunIdle(actor, command);
        case STATE_DEAD: return RunDead(actor, command);
        case STATE_CHASE: return RunChase(actor, command);
        case STATE_RELENT: return RunRelent(actor, command);
        case STATE_REACT_TO_HIT: return RunReactToHit(actor, command);
        case STATE_TAUNT: return RunTaunt(actor, command);
        case STATE_COVER: return RunCover(actor, command);
        case STATE_CLEAROUT: return RunClearout(actor, command);
        case STATE_MELEE: return RunMelee(actor, command);
        case STATE_THROW_PROP: return RunThrowProp(actor, command);
        case STATE_THROW_PLAYER: return RunThrowPlayer(actor, command);
        case STATE_SHOOT: return RunShoot(actor, command);
        case STATE_WINDUP: return RunWindup(actor, command);
        case STATE_MINIGAME: return RunMinigame(actor, command);
        case STATE_SCRIPTED: return RunScripted(actor, command);
        case STATE_INTERACTION: return RunInteraction(actor, command);
        default: return state;
    }
}

// Tidies up when the chain of noose states ends early. Going on to the next link changes nothing:
// windup to throw prop leaves the hand alone, while windup to clearout gives him the noose back.
// Whoever adds a state to the chain must add its step to both conditions.
void cNPCAIHangmanLogic::OnStateChange(int32_t oldState, int32_t newState) {
    cNPCAIHangmanStateData* block = Block();
    if (block == nullptr) return;
    const bool dead = mActor != nullptr && mActor->GetStatusInfo().mDead;
    // A button game must not outlive the hold it belongs to. His death, a break at one of the two
    // links before the game and leaving the minigame itself all lead here, and the game is closed
    // in the player's favour.
    if (dead || (oldState == STATE_THROW_PLAYER && newState != STATE_INTERACTION) ||
        (oldState == STATE_INTERACTION && newState != STATE_MINIGAME) || oldState == STATE_MINIGAME) {
        if (block->mMinigameResult == 1 || block->mMinigameResult == 2) FinishButtonMinigame(true, false);
    }
    if ((oldState == STATE_WINDUP && newState != STATE_THROW_PROP) ||
        (oldState == STATE_THROW_PROP && newState != STATE_THROW_PLAYER) ||
        (oldState == STATE_THROW_PLAYER && newState != STATE_INTERACTION) ||
        (oldState == STATE_INTERACTION && newState != STATE_MINIGAME))
        if (mActor != nullptr) HoldNoose(mActor);
}

// The rope, the caught animations and the minigame all work on the current target across several
// states. A new target in between would leave the first one bound and posed, so the choice is
// frozen until the chain is over.
bool cNPCAIHangmanLogic::ShouldSwitchTarget(cGameActor* candidate) {
    const int32_t state = CurrentStateId();
    if (state == STATE_THROW_PROP || state == STATE_THROW_PLAYER || state == STATE_WINDUP || state == STATE_MINIGAME ||
        state == STATE_INTERACTION)
        return false;
    return cNPCAIBossLogic::ShouldSwitchTarget(candidate);
}

// The order is the priority: the first test that holds wins and the rest are not asked. The output
// is written only when the answer is true. Windup and chase are absent because they are wishes,
// not interruptions; runners ask for them separately, after this.
bool cNPCAIHangmanLogic::CheckTransitions(cGameActor* actor, int32_t& next) {
    if (Tuning().mHangmanAlwaysDoNooseThrow) {
        next = STATE_WINDUP;
        return true;
    }
    if (!CanEngage(mTarget)) {
        next = STATE_TAUNT;
        return true;
    }
    if (actor->GetStatusInfo().GetHealth() <= 0.0f) {
        next = STATE_DEAD;
        return true;
    }
    return ShouldClearout(actor, next) || ShouldReactToHit(actor, next) || ShouldPlayScripted(actor, next) ||
           ShouldShoot(actor, next) || ShouldRelent(actor, next) || ShouldMelee(actor, next);
}

// Three separate reasons lead to a clearout: a recent blow known to the battle, a zombie close in
// front of him, or enough hits from a target within reach. None counts while the target is already
// reacting to a hit or lying down, as swinging again would gain nothing.
bool cNPCAIHangmanLogic::ShouldClearout(cGameActor* actor, int32_t& next) {
    if (!CanEngage(mTarget) || TargetPlaysHitReaction() || TargetLiesOnGround()) return false;
    bool clearout = false;
    cBattleHangman* battle = GetHangmanBattle();
    // RunClearout clears this hit time on its first frame; without that, one blow would call for
    // clearouts until the tracking time had passed.
    if (battle != nullptr && battle->TimeSinceBossHit() < Tuning().mTrackDamageTime) clearout = true;
    if (!clearout) {
        if (cZombieInfo* zombie = NearestZombie()) {
            const COORD3 at = zombie->GetPosition();
            const float angle = AngleDifference(actor->GetHeading(), HeadingFromTo(actor->GetPosition(), at));
            // The zombie must be in play, within the close melee range and inside the angle around
            // his heading. A zombie behind him does not start a clearout.
            clearout = !IsZombieOutOfPlay(zombie) && (at - actor->GetPosition()).Length() < Tuning().mMeleeCloseRange &&
                       std::fabs(angle) <= ZOMBIE_CLEAROUT_ANGLE;
        }
    }
    if (!clearout)
        clearout = FlatDistanceToTarget() <= GetMeleeReach() && ShouldClearoutFromHits() &&
                   HeightDifference() < Tuning().mMaxHeightDifForMelee && !TargetRidesVehicle();
    if (clearout) next = STATE_CLEAROUT;
    return clearout;
}

// Decides whether a hit may stagger him. Under fire from a distance or from a sentry gun the
// answer is no, so that he is not pinned down by it and ShouldShoot gets the chance to answer.
// IsUnderRangedAttack draws a random number, so the answer can differ between calls.
bool cNPCAIHangmanLogic::ShouldReactToHit(cGameActor* actor, int32_t& next) {
    cNPCAIHangmanStateData* block = Block();
    if (IsUnderRangedAttack() || IsTargetShootingFromAfar() ||
        (block != nullptr && block->mSentryGunDamage.mTotal > SENTRY_GUN_DAMAGE_LIMIT))
        return false;
    const cHumanStatusInfo& status = actor->GetStatusInfo();
    if (!status.mPendingHit && !status.IsInAnimStateSet21()) return false;
    next = STATE_REACT_TO_HIT;
    return true;
}

bool cNPCAIHangmanLogic::ShouldPlayScripted(cGameActor* actor, int32_t& next) {
    if (!actor->GetStatusInfo().HasAnimRequest()) return false;
    next = STATE_SCRIPTED;
    return true;
}

bool cNPCAIHangmanLogic::ShouldShoot(cGameActor* actor, int32_t& next) {
    cNPCAIHangmanStateData* block = Block();
    if (block == nullptr || !CanEngage(mTarget)) return false;
    const tHangmanBossTuning& tuning = Tuning();
    const bool armed = cBattleHangman::CanBeDisarmed(mTarget);
    // Heavy damage from the sentry gun overrides cooldown, sight and range alike. RunShoot empties
    // this total when it ends, or he would start shooting again at once.
    if (block->mSentryGunDamage.mTotal > SENTRY_GUN_DAMAGE_LIMIT) {
        next = STATE_SHOOT;
        return true;
    }
    // From here on the cooldown must have run out, but a target that keeps hitting him from afar
    // is answered without asking for sight or range.
    if (TargetPlaysHitReaction() || TargetLiesOnGround() || !RunOut(block->mShootCooldown)) return false;
    if (IsTargetShootingFromAfar()) {
        next = STATE_SHOOT;
        return true;
    }
    if (!block->mTargetInSight) return false;
    if (block->mThrowPropAway && block->mThrownPropFlight.mElapsed <= tuning.mHangmanThrownPropMaxTimeInAir) {
        next = STATE_SHOOT;
        return true;
    }
    const float distance = FlatDistanceToTarget();
    if (armed) {
        const tBossTargetCandidate* candidate = mStateInfo->FindCandidate(mTarget);
        // An armed target that hit him within the last cooldown's length is fair game at any
        // distance; otherwise it has to be between the minimum and maximum range.
        const bool hitRecently =
            candidate != nullptr &&
            candidate->mFirstList.CountInRange(mClock - tuning.mShootCooldownTime, mClock, -1.0f, NO_SECONDS) > 0;
        if (!hitRecently && (distance > tuning.mShootMaxRange || distance < tuning.mShootMinRange)) return false;
    } else if (CurrentStateId() != STATE_WINDUP) {
        // An unarmed target out of range is still accepted if it stands too high or too low for
        // melee, because he cannot reach it otherwise. During the windup the range is not asked at
        // all.
        if (!IsInDistanceBand(actor, mTarget, tuning.mShootMinRange, tuning.mShootMaxRange) &&
            HeightDifference() < tuning.mMaxHeightDifForMelee)
            return false;
    }
    // Not while the target is incapacitated, nor within two seconds of it (its down clock).
    if (const tBossTargetCandidate* candidate = mStateInfo->FindCandidate(mTarget)) {
        const tBossConditionClock& down = candidate->mDown;
        // A target that has never been down has no time on this clock, so it counts as down
        // infinitely long ago and passes.
        const float since = down.mTrueTime > 0.0f ? mClock - down.mTrueTime : NO_SECONDS;
        if (down.IsTrue() || since < 2.0f) return false;
    }
    // An unarmed target inside the area is left to chase, melee and noose; the prop is for those
    // who stay outside. An armed one may be shot at in either place.
    if (!armed && block->mTargetInArea) return false;
    next = STATE_SHOOT;
    return true;
}

bool cNPCAIHangmanLogic::ShouldRelent(cGameActor* actor, int32_t& next) {
    (void)actor;
    cNPCAIHangmanStateData* block = Block();
    if (block == nullptr || !RunOut(block->mRelentCooldown) || !TargetLiesOnGround() ||
        FlatDistanceToTarget() >= Tuning().mRelentRange)
        return false;
    next = STATE_RELENT;
    return true;
}

// Asks neither for sight nor for a cooldown: level ground and reach are enough. A target still
// reacting to a hit is spared, so he does not strike into a running reaction.
bool cNPCAIHangmanLogic::ShouldMelee(cGameActor* actor, int32_t& next) {
    (void)actor;
    if (!CanEngage(mTarget) || TargetPlaysHitReaction() || HeightDifference() >= Tuning().mMaxHeightDifForMelee ||
        FlatDistanceToTarget() > GetMeleeReach())
        return false;
    next = STATE_MELEE;
    return true;
}

bool cNPCAIHangmanLogic::ShouldChase(cGameActor* actor, int32_t& next) {
    (void)actor;
    cNPCAIHangmanStateData* block = Block();
    if (block == nullptr || !CanEngage(mTarget) || !block->mTargetInArea ||
        HeightDifference() >= Tuning().mMaxHeightDifForMelee || FlatDistanceToTarget() > Tuning().mChaseRange)
        return false;
    next = STATE_CHASE;
    return true;
}

// Decides whether to start swinging the noose. The range band applies in every case; a rider in
// sight then needs nothing more, while a target on foot must also pass the cooldown, the free path
// and the zombie test.
bool cNPCAIHangmanLogic::ShouldWindup(cGameActor* actor, int32_t& next) {
    cNPCAIHangmanStateData* block = Block();
    if (block == nullptr || !CanEngage(mTarget)) return false;
    const tHangmanBossTuning& tuning = Tuning();
    const float distance = FlatDistanceToTarget();
    if (distance < tuning.mNooseMinRange || distance > tuning.mNooseMaxRange) return false;
    if (TargetRidesVehicle() && block->mTargetInSight) {
        next = STATE_WINDUP;
        return true;
    }
    if (!RunOut(block->mNooseCooldown)) return false;
    // At nearly equal height the thrown rope needs a free corridor, so the line between the two
    // necks is checked for width as well. With a larger height difference the plain sight flag has
    // to do.
    if (HeightDifference() < tuning.mNooseTestCollisionRadius) {
        // Three pairs of parallel rays each way beside the line from his neck to the target's.
        const COORD3 from = BossUtilGetBonePosition(actor, NECK_BONE);
        const COORD3 to = BossUtilGetBonePosition(mTarget, NECK_BONE);
        COORD3 d = to - from;
        const float length = d.Length();
        if (length > 0.0f) {
            d = d * (1.0f / length);
            COORD3 side(-d.z, 0.0f, d.x);  // d x up
            // Offsets of 0.1, 0.2 and 0.3 to both sides, each cast both ways, make twelve rays.
            // The second direction finds obstacles that stop a ray from one side only. A single
            // blocked ray refuses the windup.
            for (int32_t n = 1; n <= 3; ++n) {
                const COORD3 offset = side * (0.1f * static_cast<float>(n));
                for (const COORD3& start : {to + offset, to - offset}) {
                    if (!IsClearLine(mActiveScene, start, start - d * length, true, nullptr)) return false;
                    if (!IsClearLine(mActiveScene, start - d * length, start, true, nullptr)) return false;
                }
            }
        }
    } else if (!block->mTargetInSight) {
        return false;
    }
    // NearestZombieDistance also returns 0 for a busy target, so this line refuses both a zombie
    // too close to him and a target that is occupied.
    if (NearestZombieDistance() < tuning.mNooseMinRange) return false;
    next = STATE_WINDUP;
    return true;
}

// Asked once the windup is over. It uses the escape range rather than the range band of
// ShouldWindup, so a target may move away somewhat during the windup before the throw is called
// off.
bool cNPCAIHangmanLogic::ShouldThrowNoose(cGameActor* actor, int32_t& next) {
    (void)actor;
    cNPCAIHangmanStateData* block = Block();
    if (block == nullptr || !CanEngage(mTarget) || !block->mTargetInSight ||
        FlatDistanceToTarget() > Tuning().mNooseEscapeRange)
        return false;
    next = STATE_THROW_PROP;
    return true;
}

// Asked each frame while the noose flies. The caller must store the rope's end after this call and
// not before, or the sweep would have no length. RunThrowProp uses only the answer and changes
// state itself after a short delay.
bool cNPCAIHangmanLogic::IsNooseTouchingTarget(cGameActor* actor, int32_t& next) {
    cNPCAIHangmanStateData* block = Block();
    cHangmanNooseRig* rope = GetRope();
    if (block == nullptr || rope == nullptr || !CanEngage(mTarget)) return false;
    const cHumanStatusInfo& status = actor->GetStatusInfo();
    if (status.mDead || status.mPendingHit) return false;
    if (const tBossTargetCandidate* candidate = mStateInfo->FindCandidate(mTarget)) {
        // A target that has slipped out of sight can still be caught for a short time, so passing
        // behind a narrow post does not undo a good throw.
        if (!candidate->mVisible.IsTrue() && mClock - candidate->mVisible.mTrueTime > OUT_OF_SIGHT_LIMIT) return false;
    }
    if (IsBusy(mTarget) || IsBusy(actor)) return false;
    const COORD3 target = BossUtilGetBonePosition(mTarget, NECK_BONE);
    if (!IsSweptCatch(block->mPreviousRopeEnd, rope->GetEndPosition(), target, Tuning().mNooseCollisionRadius))
        return false;
    next = STATE_THROW_PLAYER;
    return true;
}

// ---- Queries ----

bool cNPCAIHangmanLogic::IsUnderRangedAttack() {
    // Judges only hits from attackers in vehicles, as OnWeaponHitObjectB puts no others into this
    // history. Enough hits or enough damage from beyond melee distance make it true. The near
    // limit is drawn at random, so two calls in one frame may disagree, and each uses up a random
    // number.
    cNPCAIHangmanStateData* block = Block();
    if (block == nullptr) return false;
    const tHangmanBossTuning& tuning = Tuning();
    const bool close = BossRandomFloat(1.0f) < tuning.mMeleeClosePercentage || TargetRidesVehicle();
    const float near = close ? tuning.mMeleeCloseRange : tuning.mMeleeRange;
    const tDamageHistory& history = block->mHitHistory;
    if (history.CountInWindow(tuning.mTrackDamageTime, near, NO_SECONDS) >= tuning.mHitsForClearout) return true;
    return history.SumInWindow(tuning.mTrackDamageTime, GetMeleeReach(), NO_SECONDS) >= tuning.mDamageForClearout;
}

// The time window grows with distance, as shots from farther away come in less densely: at 40 it
// is twice as long as at 20. It takes at least two hits, so one stray shot does not provoke him.
bool cNPCAIHangmanLogic::IsTargetShootingFromAfar() {
    if (mStateInfo == nullptr || mActor == nullptr || !cBattleHangman::CanBeDisarmed(mTarget)) return false;
    const float distance = (mTarget->GetPosition() - mActor->GetPosition()).Length();
    return mStateInfo->mTargeting.CountRecentHitsAll(HIT_WINDOW_PER_METRE * distance, Tuning().mShootMinRange,
                                                     NO_SECONDS) > 1;
}

// Searches what he perceives, not the whole level, and skips dead zombies and handles that no
// longer resolve. It does not look at the zombie's state, so callers apply IsZombieOutOfPlay to
// the result.
cZombieInfo* cNPCAIHangmanLogic::NearestZombie() const {
    if (mNPCStatus == nullptr) return nullptr;
    const cPerceptionList& seen = mNPCStatus->GetPerceptionList();
    cZombieInfo* nearest = nullptr;
    float best = NO_SECONDS;
    for (int32_t i = 0; i < seen.GetCount(); ++i) {
        const tPerceptionCandidate* candidate = seen.GetCandidate(i);
        cZombieInfo* zombie = candidate != nullptr ? candidate->mZombie.Get() : nullptr;
        if (zombie != nullptr && !zombie->IsDead() && candidate->mDistanceSquared < best) {
            best = candidate->mDistanceSquared;
            nearest = zombie;
        }
    }
    return nearest;
}

// The result is meant for comparison with a minimum: NO_SECONDS says that nothing is in the way,
// and 0 for a busy target makes any such test fail. Only the last line returns a measured
// distance.
float cNPCAIHangmanLogic::NearestZombieDistance() {
    if (!CanEngage(mTarget)) return NO_SECONDS;
    if (IsBusy(mTarget)) return 0.0f;
    cZombieInfo* zombie = NearestZombie();
    if (zombie == nullptr || mActor == nullptr || IsZombieOutOfPlay(zombie)) return NO_SECONDS;
    return (zombie->GetPosition() - mActor->GetPosition()).Length();
}

// Finds the position node nearest to the target among those within shooting range of it. A node
// with a clear line to the target beats any hidden one: with a hidden node at 9 and an open one at
// 12, it returns the one at 12. BOSS_NO_ID means no node was in range.
int32_t cNPCAIHangmanLogic::FindThrowingNode() {
    cNPCAIHangmanStateData* block = Block();
    if (block == nullptr || mTarget == nullptr) return BOSS_NO_ID;
    const tHangmanBossTuning& tuning = Tuning();
    // Both ends of the ray are raised by 1 so that it does not run along the floor and catch on
    // it.
    const COORD3 from = mTarget->GetPosition() + UP;
    const float minSq = tuning.mShootMinRange * tuning.mShootMinRange;
    const float maxSq = tuning.mShootMaxRange * tuning.mShootMaxRange;
    int32_t bestSeen = BOSS_NO_ID, bestAny = BOSS_NO_ID;
    float bestSeenSq = NO_SECONDS, bestAnySq = NO_SECONDS;
    // A count of -1, for nodes not looked up yet, is treated as none.
    const int32_t count = block->mPositionNodeCount < 0 ? 0 : block->mPositionNodeCount;
    for (int32_t i = 0; i < count && i < cNPCAIHangmanStateData::MAX_NODES; ++i) {
        const cBossNode* node = BattleNodeAt(mActiveScene, block->mPositionNodes[i]);
        if (node == nullptr) continue;
        const float dx = node->mLocation.x - mTarget->GetPosition().x,
                    dz = node->mLocation.z - mTarget->GetPosition().z;
        const float distanceSq = dx * dx + dz * dz;
        if (!(distanceSq > minSq && distanceSq < maxSq)) continue;
        if (distanceSq < bestAnySq) {
            bestAnySq = distanceSq;
            bestAny = block->mPositionNodes[i];
        }
        // The cheap distance comparison stands before the ray, so a ray is cast only for nodes
        // that would improve on the best open one.
        if (distanceSq < bestSeenSq && IsClearLine(mActiveScene, from, node->mLocation + UP, true, nullptr)) {
            bestSeenSq = distanceSq;
            bestSeen = block->mPositionNodes[i];
        }
    }
    return bestSeen != BOSS_NO_ID ? bestSeen : bestAny;
}

bool cNPCAIHangmanLogic::HasLineOfSight(const cGameActor* boss, const cGameActor* target, bool oneWay) {
    if (boss == nullptr || target == nullptr) return false;
    cPhysicsObject* filter = SightFilter();
    const COORD3 eye = BossUtilGetBonePosition(boss, NECK_BONE);
    const cVehicle* vehicle = target->GetStatusInfo().GetVehicle();
    const cDynamicProp* held = target->GetStatusInfo().GetHeldObject();
    const cDynamicProp* vehicleProp = vehicle != nullptr ? vehicle->GetOwner() : nullptr;
    const cPhysicsObject* vehicleBody = vehicleProp != nullptr ? vehicleProp->GetPhysicsObject() : nullptr;
    const cPhysicsObject* heldBody = held != nullptr ? held->GetPhysicsObject() : nullptr;
    cRayCastHit forward;
    // The body is tried first and the neck second, so a target behind low cover is seen by its
    // neck. Only the neck's hit is kept, because the ray back starts from the neck and has to be
    // compared with the same line.
    for (int32_t bone : {BODY_BONE, NECK_BONE}) {
        cRayCastHit hit;
        if (!WorldRayCast(filter, eye, BossUtilGetBonePosition(target, bone), &hit)) return true;
        if (hit.mObject == nullptr || hit.mObject->IsSeeThrough()) return true;
        // The target's own vehicle or the object in its hands does not hide it, although the ray
        // stops there.
        if ((vehicleBody != nullptr && hit.mObject == vehicleBody) || (heldBody != nullptr && hit.mObject == heldBody))
            return true;
        if (bone == NECK_BONE) forward = hit;
    }
    if (oneWay) return false;
    cRayCastHit back;
    if (!WorldRayCast(filter, BossUtilGetBonePosition(target, NECK_BONE), eye, &back)) return true;
    // When both rays are blocked, the target still counts as seen if they struck the same object
    // with the same material and that material is of the kind that is clear both ways. Two
    // different obstacles on the line block the view.
    return forward.mHasMaterial && back.mHasMaterial && forward.mObject == back.mObject &&
           forward.mMaterial == back.mMaterial && IsTwoWayClearKind(back.mMaterial);
}

bool cNPCAIHangmanLogic::IsTargetFacingHangman() const {
    if (mActor == nullptr || mTarget == nullptr) return false;
    float heading = mTarget->GetHeading();
    // A rider is judged by the vehicle's heading, as that is the way he is moving.
    if (const cVehicle* vehicle = mTarget->GetStatusInfo().GetVehicle()) heading = vehicle->GetOwnerHeading();
    const float towards = HeadingFromTo(mTarget->GetPosition(), mActor->GetPosition());
    // In turns, wrapped to -0.5..0.5, against a quarter turn.
    float turns = (heading - towards) / (2.0f * PI_F);
    // Wrapping matters near the seam: heading 3.0 and direction -3.0 differ by 6.0, which is 0.955
    // turns, wrapped to -0.045, or 0.28 radians. That is well under a quarter turn, so he is
    // facing the boss; without the wrap 6.0 would say the opposite.
    turns -= std::floor(turns + 0.5f);
    return std::fabs(turns * 2.0f * PI_F) < HALF_PI_F;
}

// ---- The runners outside the noose ----

int32_t cNPCAIHangmanLogic::RunIdle(cGameActor* actor, tActorCommand* command) {
    cNPCAIHangmanStateData* block = Block();
    HoldGround(actor, command);
    cHangmanNooseRig* rope = GetRope();
    if (rope != nullptr && !rope->IsAtRest()) SetNooseAtRest();
    const bool idleDone = block != nullptr && RunOut(block->mIdle);
    int32_t next = STATE_IDLE;
    if (CheckTransitions(actor, next)) {
        // Until the idle time is over only death, a hit or a scripted animation gets him out.
        // Other proposals are dropped and not remembered; the tests simply run again next frame.
        if (next == STATE_DEAD || next == STATE_REACT_TO_HIT || next == STATE_SCRIPTED || idleDone) return next;
        return STATE_IDLE;
    }
    if (!idleDone) return STATE_IDLE;
    if (ShouldWindup(actor, next) || ShouldChase(actor, next)) return next;
    // He changes his position only if his last time in cover is long enough ago, which keeps him
    // from wandering between nodes whenever nothing else applies.
    if (TimeSinceBossState(actor, STATE_COVER) > COVER_AFTER_SECONDS) return STATE_COVER;
    return STATE_IDLE;
}

int32_t cNPCAIHangmanLogic::RunDead(cGameActor* actor, tActorCommand* command) {
    cNPCAIHangmanStateData* block = Block();
    BossUtilClearScriptInfo(actor);
    SetNooseAtRest();
    // The death animation is requested for one frame, after which the dead pose takes over.
    // RunReactToHit sets the same flag when a fatal hit has already started the death, so the
    // animation is not begun twice.
    if (block != nullptr && block->mDeathStarted) {
        if (command != nullptr) command->RequestAnimState(ANIM_DEAD);
    } else {
        if (command != nullptr) {
            cBossGoal::tParams& request = command->RequestAnimState(ANIM_DEATH);
            request.mNetworkSync = request.mDefaultForce = true;
        }
        if (block != nullptr) block->mDeathStarted = true;
    }
    return STATE_DEAD;
}

int32_t cNPCAIHangmanLogic::RunChase(cGameActor* actor, tActorCommand* command) {
    cNPCAIHangmanStateData* block = Block();
    if (!CanEngage(mTarget) || block == nullptr) return STATE_IDLE;
    int32_t next = STATE_CHASE;
    if (CheckTransitions(actor, next)) return next;
    if (ShouldWindup(actor, next)) return next;
    if (block->mTargetInArea) {
        // A chase without contact ends after the state's maximum time; a maximum of 0 or less
        // means no limit.
        if (mCurrentStateDef != nullptr && mCurrentStateDef->mMaxTime > 0.0f &&
            IsStateTimeAbove(mCurrentStateDef->mMaxTime))
            return GetDefaultState();
        if (HeightDifference() < Tuning().mMaxHeightDifForMelee && FlatDistanceToTarget() <= Tuning().mChaseRange) {
            StepTowards(mTarget->GetPosition(), actor, command);
            return STATE_CHASE;
        }
    }
    return GetDefaultState();
}

int32_t cNPCAIHangmanLogic::RunCover(cGameActor* actor, tActorCommand* command) {
    cNPCAIHangmanStateData* block = Block();
    HoldGround(actor, command);
    if (block == nullptr) return STATE_IDLE;
    if (IsFirstRun()) {
        // The node is chosen on entry. If none is found, or he already stands at it, the state
        // ends at once, before the transition tests are asked.
        block->mThrowingNode = FindThrowingNode();
        const cBossNode* node = BattleNodeAt(mActiveScene, block->mThrowingNode);
        if (node == nullptr || FlatDistance(actor->GetPosition(), node->mLocation) <= THROWING_NODE_ARRIVAL)
            return STATE_IDLE;
    }
    cHangmanNooseRig* rope = GetRope();
    if (rope != nullptr && !rope->IsAtRest()) SetNooseAtRest();
    int32_t next = STATE_COVER;
    if (CheckTransitions(actor, next) || ShouldWindup(actor, next) || ShouldChase(actor, next)) return next;
    const cBossNode* node = BattleNodeAt(mActiveScene, block->mThrowingNode);
    if (node == nullptr) return STATE_IDLE;
    StepTowards(node->mLocation, actor, command);
    // On arrival he chooses again, because the target has moved meanwhile. If the same node is
    // still best, he is done; otherwise he walks on without leaving the state.
    if (FlatDistance(actor->GetPosition(), node->mLocation) <= THROWING_NODE_ARRIVAL) {
        const int32_t again = FindThrowingNode();
        if (again == BOSS_NO_ID || again == block->mThrowingNode) return STATE_IDLE;
        block->mThrowingNode = again;
    }
    return STATE_COVER;
}

int32_t cNPCAIHangmanLogic::RunMelee(cGameActor* actor, tActorCommand* command) {
    cNPCAIHangmanStateData* block = Block();
    if (!CanEngage(mTarget) || block == nullptr) return STATE_IDLE;
    int32_t next = STATE_MELEE;
    if (ShouldReactToHit(actor, next)) return next;
    if (actor->GetStatusInfo().HasAnimRequest()) return STATE_SCRIPTED;
    if (ShouldRelent(actor, next)) return next;
    const bool timedOut = mCurrentStateDef != nullptr && mCurrentStateDef->mMaxTime > 0.0f &&
                          IsStateTimeAbove(mCurrentStateDef->mMaxTime);
    if (mTarget == nullptr || timedOut || HeightDifference() >= Tuning().mMaxHeightDifForMelee ||
        FlatDistanceToTarget() > GetMeleeReach())
        return GetDefaultState();
    // He waits in place while the target reels from a blow, and begins the next swing only when it
    // has recovered.
    if (TargetPlaysHitReaction()) {
        HoldGround(actor, command);
        return STATE_MELEE;
    }
    // Restarted on every frame of an attack, so the pause after melee counts from the end of the
    // swing and not from its start.
    if (IsInAttackAnim(actor)) Restart(block->mIdle, Tuning().mIdleAfterMeleeTime);
    if (tActorCommand::IsAnimStateFinishing(actor, ANIM_SWING)) return STATE_IDLE;
    // A swing under way is re-aimed only while its animation allows it.
    if (mAnimState == ANIM_SWING && mDesiredAnimState == ANIM_SWING && !actor->HasActiveAnimEvent(EVENT_REAIM)) {
        if (command != nullptr) command->RequestAnimState(ANIM_SWING);
        return STATE_MELEE;
    }
    // A new swing needs the target in front of him; until then he only turns on the spot.
    if (!IsFacingTowards(actor, mTarget, MELEE_FACING_ANGLE)) {
        HoldGround(actor, command);
        return STATE_MELEE;
    }
    const float draw = BossRandomFloat(1.0f);
    // Both must hold: the cooldown is over and the draw is under the chance. At a chance of 0.2, a
    // draw of 0.15 turns the swing into a clearout. The cooldown starts here, so these surprises
    // stay spaced out.
    if (RunOut(block->mRandomClearoutCooldown) && draw < Tuning().mChanceToDoRandomClearout) {
        Restart(block->mRandomClearoutCooldown, Tuning().mRandomClearoutCooldownTime);
        return STATE_CLEAROUT;
    }
    RequestFacingTarget(command, ANIM_SWING, false);
    return STATE_MELEE;
}

int32_t cNPCAIHangmanLogic::RunClearout(cGameActor* actor, tActorCommand* command) {
    cNPCAIHangmanStateData* block = Block();
    if (block == nullptr) return STATE_IDLE;
    if (IsFirstRun()) {
        // The entry frame decides whether this clearout is meant for a zombie and remembers the
        // zombie's position. The position is kept instead of the zombie, so the swing has a
        // direction even if the zombie dies or leaves during it.
        block->mClearoutPending = true;
        if (cBattleHangman* battle = GetHangmanBattle()) battle->ClearBossHitTime();
        block->mZombieClearout = false;
        if (cZombieInfo* zombie = NearestZombie()) {
            if ((zombie->GetPosition() - actor->GetPosition()).Length() <=
                ZOMBIE_CLEAROUT_REACH * Tuning().mMeleeCloseRange) {
                block->mZombieClearout = true;
                block->mZombiePoint = zombie->GetPosition();
            }
        }
    }
    // The swing has ended. If it did not put the target down he goes back to idle; if it did, he
    // gloats, and by chance follows that with a noose. A clearout that came out of a windup does
    // not draw for another noose.
    if (!block->mClearoutPending) {
        if (!TargetLiesOnGround()) return STATE_IDLE;
        if (block->mClearoutFromWindup) return STATE_RELENT;
        if (BossRandomFloat(1.0f) < Tuning().mChanceToNooseAfterClearout) block->mNooseAfterRelent = true;
        return STATE_RELENT;
    }
    int32_t next = STATE_CLEAROUT;
    // A clearout is not interrupted by hits: the pending hit is thrown away and the swing goes on.
    // Only a fatal one is passed to the hit reaction.
    if (ShouldReactToHit(actor, next)) {
        if (actor->GetStatusInfo().GetHealth() <= 0.0f) return STATE_REACT_TO_HIT;
        BossUtilClearPendingHit(actor);
    }
    if (!CanEngage(mTarget)) return STATE_IDLE;
    // A swing at a zombie does not care how high the target stands.
    if (!block->mZombieClearout && HeightDifference() >= Tuning().mMaxHeightDifForMelee) return STATE_IDLE;
    const int32_t anim = block->mZombieClearout ? ANIM_CLEAROUT_ZOMBIE : ANIM_CLEAROUT;
    if (command != nullptr) {
        const COORD3 at = block->mZombieClearout ? block->mZombiePoint : mTarget->GetPosition();
        cBossGoal::tParams& request = command->RequestAnimState(anim);
        request.mHeading = HeadingFromTo(actor->GetPosition(), at);
        // Allows a turn of about ten degrees, against half a turn for his other attacks, so a
        // target can step out of the way once the swing has begun.
        request.mMaxTurn = 0.17453294f;
        request.mTurnToTarget = true;
    }
    // With the target on the ground its earlier hits are settled. Clearing its list and the hit
    // chain keeps them from calling for another clearout right after this one.
    if (TargetLiesOnGround()) {
        BossUtilClearPendingHit(actor);
        if (tBossTargetCandidate* candidate = mStateInfo->FindCandidate(mTarget)) candidate->mFirstList.Init();
        block->mHitChainDamage = 0.0f;
        block->mHitChainCount = 0;
    }
    // Either the event or the end of the animation finishes the swing. What follows is decided on
    // the next frame, in the branch for a clearout no longer pending.
    if (actor->HasActiveAnimEvent(EVENT_CLEAROUT_DONE) || tActorCommand::IsAnimStateFinishing(actor, anim))
        block->mClearoutPending = false;
    return STATE_CLEAROUT;
}

int32_t cNPCAIHangmanLogic::RunRelent(cGameActor* actor, tActorCommand* command) {
    cNPCAIHangmanStateData* block = Block();
    if (command != nullptr) command->RequestAnimState(ANIM_RELENT_START);
    if (block == nullptr) return STATE_IDLE;
    if (IsFirstRun()) block->mRelentPending = false;
    if (actor->GetStatusInfo().GetHealth() <= 0.0f) return STATE_DEAD;
    int32_t next = STATE_RELENT;
    if (ShouldReactToHit(actor, next)) return next;
    // The flag is set once the animation is really playing, not when it is requested, so the check
    // for its end cannot pass before it has begun. The cooldown starts at the same moment.
    if (mAnimState == ANIM_RELENT && !block->mRelentPending) {
        block->mRelentPending = true;
        Restart(block->mRelentCooldown, Tuning().mRelentCooldownTime);
    }
    if (block->mRelentPending) {
        if (!tActorCommand::IsAnimStateFinishing(actor, ANIM_RELENT)) return STATE_RELENT;
        block->mRelentPending = false;
        // What comes next is tested in this order, and just one wish is used up per pass: a noose,
        // a taunt after a scripted ending, or a short idle.
        if (block->mNooseAfterRelent) {
            block->mNooseAfterRelent = false;
            return STATE_WINDUP;
        }
        if (block->mRelentAfterScripted) {
            block->mRelentAfterScripted = false;
            return STATE_TAUNT;
        }
        if (block->mShortIdle) {
            block->mShortIdle = false;
            if (command != nullptr) command->RequestAnimState(ANIM_RELENT_START);
            Restart(block->mIdle, Tuning().mIdleAfterClearoutTime);
            return GetDefaultState();
        }
        // Adding to the elapsed time shortens the idle wait already running: with a limit of 3 and
        // 1 elapsed, adding 1.5 leaves 0.5. The branch above instead starts a new wait of the
        // given length.
        block->mIdle.mElapsed += Tuning().mIdleAfterClearoutTime;
        return GetDefaultState();
    }
    RequestFacingTarget(command, ANIM_RELENT, false);
    return STATE_RELENT;
}

int32_t cNPCAIHangmanLogic::RunReactToHit(cGameActor* actor, tActorCommand* command) {
    cNPCAIHangmanStateData* block = Block();
    BossUtilClearScriptInfo(actor);
    SetNooseAtRest();
    cHumanStatusInfo& status = actor->GetStatusInfo();
    // The state lasts as long as the hit is pending. Once it is gone he returns to the default
    // state, or goes to the dead state if his health is used up while the reaction still plays.
    if (!status.mPendingHit) {
        if (status.IsInAnimStateSet21() && status.GetHealth() <= 0.0f) return STATE_DEAD;
        return GetDefaultState();
    }
    int32_t anim = ANIM_HIT;
    if (status.GetHealth() <= 0.0f) {
        if (block != nullptr) block->mDeathStarted = true;
        anim = ANIM_DEATH;
    } else if (block != nullptr) {
        // Hits that follow each other within the tracking time form one chain, and every hit
        // extends it. With a time of 3 seconds, hits at 0, 2 and 4 seconds make a chain of three;
        // the next at 8 seconds starts a new one with its own damage alone.
        if (RunOut(block->mHitChain)) {
            block->mHitChainDamage = block->mDamageTaken.mLast;
            block->mHitChainCount = 1;
        } else {
            ++block->mHitChainCount;
            block->mHitChainDamage += block->mDamageTaken.mLast;
        }
        Restart(block->mHitChain, Tuning().mTrackDamageTime);
        int32_t next = STATE_CLEAROUT;
        if (ShouldClearoutFromHits() && ShouldClearout(actor, next)) return STATE_CLEAROUT;
        const bool swinging = IsInAttackAnim(actor);
        // At certain moments of a swing a hit has no effect: it is dropped, and the swing plays on
        // instead of breaking into a hit reaction.
        if (swinging && (actor->HasActiveAnimEvent(EVENT_SWING_IGNORES_HITS_A) ||
                         actor->HasActiveAnimEvent(EVENT_SWING_IGNORES_HITS_B))) {
            BossUtilClearPendingHit(actor);
            return GetDefaultState();
        }
    }
    if (command != nullptr) {
        cBossGoal::tParams& request = command->RequestAnimState(anim);
        request.mNetworkSync = request.mDefaultForce = true;
    }
    return STATE_REACT_TO_HIT;
}

int32_t cNPCAIHangmanLogic::RunScripted(cGameActor* actor, tActorCommand* command) {
    cNPCAIHangmanStateData* block = Block();
    if (actor->GetStatusInfo().HasAnimRequest()) {
        ExecuteQueuedAction(actor, command);
        return STATE_SCRIPTED;
    }
    BossUtilClearScriptInfo(actor);
    SetNooseAtRest();
    // The ending of a lost minigame is followed by the relent state, which clears this flag itself
    // and then goes on to the taunt.
    if (block != nullptr && block->mRelentAfterScripted) {
        block->mShortIdle = true;
        return STATE_RELENT;
    }
    // The won and lost flags remain set until the next minigame starts, so a scripted animation
    // that ends before then also leads to a taunt.
    if (block != nullptr && (block->mMinigameWon || block->mMinigameLost)) return STATE_TAUNT;
    return GetDefaultState();
}

int32_t cNPCAIHangmanLogic::RunTaunt(cGameActor* actor, tActorCommand* command) {
    cNPCAIHangmanStateData* block = Block();
    HoldGround(actor, command);
    if (block == nullptr) return GetDefaultState();
    if (IsFirstRun()) block->mTauntPending = true;
    int32_t next = STATE_TAUNT;
    if (ShouldReactToHit(actor, next)) {
        HoldNoose(actor);
        return STATE_REACT_TO_HIT;
    }
    const bool request = actor->GetStatusInfo().HasAnimRequest();
    // The taunt is over only when it has been requested and the queue is empty again. Testing the
    // queue alone would end the state before the request was made.
    if (!block->mTauntPending && !request) {
        HoldNoose(actor);
        return GetDefaultState();
    }
    if (request) {
        ExecuteQueuedAction(actor, command);
        return STATE_TAUNT;
    }
    // Either outcome of the minigame restarts the noose cooldown, so the next noose waits its full
    // time after the taunt. A taunt for another reason, such as having no target to fight, leaves
    // the cooldown as it is.
    if (block->mMinigameWon) {
        BossUtilRequestAction(actor, ANIM_TAUNT_WON, actor->GetPosition(), actor->GetHeading(), 0.0f, ACTION_FLAGS);
        Restart(block->mNooseCooldown, Tuning().mNooseCooldownTime);
    } else {
        BossUtilRequestActionAt(actor, ANIM_TAUNT_LOST, actor->GetPosition(), actor->GetHeading(), ACTION_FLAGS);
        if (block->mMinigameLost) Restart(block->mNooseCooldown, Tuning().mNooseCooldownTime);
    }
    block->mTauntPending = false;
    return STATE_TAUNT;
}

int32_t cNPCAIHangmanLogic::RunShoot(cGameActor* actor, tActorCommand* command) {
    cNPCAIHangmanStateData* block = Block();
    if (block == nullptr) return GetDefaultState();
    // The throw prop replaces the noose for the length of this state. Each way out below gives the
    // noose back, and a new one must do so too, as OnStateChange does not cover this state.
    if (IsFirstRun()) HoldThrowProp(actor);
    int32_t next = STATE_SHOOT;
    if (ShouldReactToHit(actor, next)) {
        HoldNoose(actor);
        return STATE_REACT_TO_HIT;
    }
    // The throw itself is the battle's Shoot step; its least form faces the target for the throw's
    // time and ends the throw, the sentry gun's damage answered with it.
    TurnToTarget(actor, command);
    if (IsStateTimeAbove(Tuning().mHangmanThrownPropMaxTimeInAir)) {
        Restart(block->mShootCooldown, Tuning().mShootCooldownTime);
        // The answer to the sentry gun is given, so its damage starts from zero. Otherwise the
        // first test in ShouldShoot would bring him back here without any cooldown.
        block->mSentryGunDamage = tCappedAccumulator();
        block->mSentryGun = BOSS_NO_ID;
        HoldNoose(actor);
        return GetDefaultState();
    }
    return STATE_SHOOT;
}

// ---- The noose attack ----

int32_t cNPCAIHangmanLogic::RunWindup(cGameActor* actor, tActorCommand* command) {
    cNPCAIHangmanStateData* block = Block();
    if (block == nullptr) return GetDefaultState();
    const tHangmanBossTuning& tuning = Tuning();
    if (IsFirstRun()) {
        NPCAIPlayAudio(actor, "RerodiHangmanLasso", 0.0f);
        block->mClearoutFromWindup = false;
        // The length of the windup is fixed on entry and depends on whether he is under ranged
        // attack at that moment; later fire does not change it.
        Restart(block->mWindup, IsUnderRangedAttack() ? RANGED_WINDUP_SECONDS : tuning.mWindupTime);
        // The pickup animation is played only if the noose is in his hand at the start. Otherwise
        // he goes straight to swinging.
        block->mNoosePickupPending = block->mHeldProp.IsSet() && block->mHeldProp.Get() == block->mNooseProp.Get();
    }
    if (block->mNoosePickupPending) {
        if (command != nullptr) command->RequestAnimState(ANIM_NOOSE_PICKUP);
        cDynamicProp* noose = block->mNooseProp.Get();
        // At this moment of the animation the noose leaves the hand and the handle is cleared,
        // which also keeps the branch from running a second time. The pending flag stops
        // BindBattleProps from returning it meanwhile.
        if (actor->HasActiveAnimEvent(EVENT_NOOSE_TAKEN) && noose != nullptr && block->mHeldProp.Get() == noose) {
            SendAttach(actor, noose, ATTACH_OUT_OF_HAND, __LINE__);
            block->mHeldProp.Clear();
        }
        // Nothing below runs before the pickup is finished, so neither a hit nor a better move
        // interrupts it.
        if (!tActorCommand::IsAnimStateFinishing(actor, ANIM_NOOSE_PICKUP)) return STATE_WINDUP;
        block->mNoosePickupPending = false;
    }
    if (actor->GetStatusInfo().GetHealth() <= 0.0f) {
        SetNooseAtRest();
        return STATE_DEAD;
    }
    int32_t next = STATE_WINDUP;
    if (ShouldClearout(actor, next) || ShouldReactToHit(actor, next) || ShouldShoot(actor, next)) {
        // An interrupted windup costs the full cooldown, so he does not start the next one as soon
        // as the interruption is over.
        Restart(block->mNooseCooldown, tuning.mNooseCooldownTime);
        SetNooseAtRest();
        return next;
    }
    cHangmanNooseRig* rope = GetRope();
    // The rope starts in two steps, each waiting for its own animation event: first it is linked
    // to him and the target, then put to use. The phase set here is the condition for the second
    // step, so the order cannot be reversed.
    if (rope != nullptr && rope->IsAtRest() && actor->HasActiveAnimEvent(EVENT_ROPE_LINKED)) {
        block->mNoosePhase = cNPCAIHangmanStateData::PHASE_SWUNG;
        SendRopeAction(ROPE_LINK, actor, mTarget, COORD3(), 0.0f, __LINE__);
    }
    if (rope != nullptr && block->mNoosePhase == cNPCAIHangmanStateData::PHASE_SWUNG &&
        actor->HasActiveAnimEvent(EVENT_ROPE_IN_USE) && rope->IsAtRest()) {
        SetNooseInUse();
        rope->SetHoldFlag(true);
    }
    if (!RunOut(block->mWindup)) {
        TurnToTarget(actor, command);
        return STATE_WINDUP;
    }
    // The windup is complete, and the cooldown begins whether or not a throw follows.
    Restart(block->mNooseCooldown, tuning.mNooseCooldownTime);
    if (!ShouldThrowNoose(actor, next)) return GetDefaultState();
    // A target this near is struck and not lassoed. The flag tells RunClearout where it came from.
    if (FlatDistanceToTarget() < tuning.mClearoutAfterWindupRange) {
        SetNooseAtRest();
        block->mClearoutFromWindup = true;
        return STATE_CLEAROUT;
    }
    return STATE_THROW_PROP;
}

int32_t cNPCAIHangmanLogic::RunThrowProp(cGameActor* actor, tActorCommand* command) {
    cNPCAIHangmanStateData* block = Block();
    if (block == nullptr || mTarget == nullptr) return STATE_IDLE;
    const tHangmanBossTuning& tuning = Tuning();
    cHangmanNooseRig* rope = GetRope();
    if (IsFirstRun()) {
        block->mThrowPending = true;
        block->mNooseFlying = block->mPullingBack = false;
        block->mAimPoint = UNSET;
        // The first sweep needs a starting point; the flight then moves it along frame by frame.
        block->mPreviousRopeEnd = rope != nullptr ? rope->GetEndPosition() : UNSET;
        block->mNooseCaught = false;
    }
    if (actor->GetStatusInfo().GetHealth() <= 0.0f) return STATE_DEAD;
    int32_t next = STATE_THROW_PROP;
    if (ShouldReactToHit(actor, next)) return next;
    // After a catch he waits a moment before changing state. The same timer is started again on
    // leaving, because RunThrowPlayer waits for it before it sets the rope's hold flag.
    if (block->mNooseCaught) {
        if (!RunOut(block->mCaughtDelay)) return STATE_THROW_PROP;
        if (rope != nullptr) rope->SetHoldFlag(false);
        Restart(block->mCaughtDelay, CAUGHT_DELAY);
        PlayHangmanGrabThrowCue(actor);
        return STATE_THROW_PLAYER;
    }
    const float sinceStart = mStateInfo != nullptr ? mClock - mStateInfo->mCurrentEnterTime : 0.0f;
    if (block->mThrowPending) {
        // The first neck sample is taken a set time after the state began, on one frame only.
        // Together with the neck's place at release it gives the target's speed for the lead.
        if (IsUnset(block->mAimPoint) && sinceStart > AIM_DELAY)
            block->mAimPoint = BossUtilGetBonePosition(mTarget, NECK_BONE);
        // The noose leaves on the animation's event, not on a timer, so rope and arm match. If the
        // event came before the aim sample, the point would still be unset and the throw would
        // have no lead.
        if (actor->HasActiveAnimEvent(EVENT_NOOSE_RELEASED)) {
            const COORD3 direction = LeadThrowDirection(
                BossUtilGetBonePosition(actor, RIGHT_HAND_BONE), BossUtilGetBonePosition(mTarget, NECK_BONE),
                block->mAimPoint, sinceStart - AIM_DELAY, (mTarget->GetPosition() - actor->GetPosition()).Length(),
                tuning.mHangmanNooseSpeed, tuning.mNooseAminingAccuracy, tuning.mCloseThrowHeightMultiplier);
            SendRopeAction(ROPE_LAUNCH, nullptr, nullptr, direction, tuning.mHangmanNooseSpeed, __LINE__);
            block->mThrowPending = false;
            block->mNoosePhase = cNPCAIHangmanStateData::PHASE_THROWN;
            block->mNooseFlying = true;
            Restart(block->mNooseFlight, tuning.mNooseTrackCollisionTime);
        }
    } else if (block->mNooseFlying) {
        // Compare first, store second: the test needs the rope end of the previous frame. The end
        // is stored on a catch as well.
        const bool touching = IsNooseTouchingTarget(actor, next);
        if (rope != nullptr) block->mPreviousRopeEnd = rope->GetEndPosition();
        if (touching) {
            block->mNooseCaught = true;
            Restart(block->mCaughtDelay, CAUGHT_DELAY);
            return STATE_THROW_PROP;
        }
        // A miss. The rope is launched back from its end towards him, raised by the height offset,
        // and he goes to idle; RunIdle then lays the rope to rest, and OnStateChange returns the
        // noose to his hand.
        if (RunOut(block->mNooseFlight)) {
            const COORD3 end = rope != nullptr ? rope->GetEndPosition() : actor->GetPosition();
            const COORD3 back = actor->GetPosition() - end + COORD3(0.0f, tuning.mPullbackHeightOffset, 0.0f);
            SendRopeAction(ROPE_LAUNCH, nullptr, nullptr, back, tuning.mPullbackSpeed, __LINE__);
            block->mNooseFlying = false;
            block->mPullingBack = true;
            Restart(block->mPullBack, tuning.mNoosePullbackTime);
            if (command != nullptr) command->RequestAnimState(ANIM_LOCOMOTION);
            return STATE_IDLE;
        }
    }
    if (command != nullptr) command->RequestAnimState(ANIM_THROW).mTarget = mTarget;
    return STATE_THROW_PROP;
}

void cNPCAIHangmanLogic::StartNooseCatch(cGameActor* actor) {
    cNPCAIHangmanStateData* block = Block();
    if (block == nullptr || mTarget == nullptr) return;
    // Must be read before the target is taken out of the vehicle, since the table row depends on
    // it.
    const bool rides = TargetRidesVehicle();
    if (rides) BossUtilExitVehicle(mTarget);
    block->mTargetFacesHangman = IsTargetFacingHangman();
    // One row supplies the target's animation and both delays, so the three stay matched for each
    // of the cases: facing him or not, riding or on foot.
    const tCatchRow& row = CATCH_TABLE[CatchRowIndex(block->mTargetFacesHangman, rides)];
    Restart(block->mCatchDelay, row.mCatchDelay);
    Restart(block->mLandingDelay, row.mLandingDelay);
    // The target is turned to fit its animation: straight towards him if it was facing him, and
    // exactly away from him if not. At a heading of 0.5 towards him the second case gives 3.64.
    float heading = HeadingFromTo(mTarget->GetPosition(), actor->GetPosition());
    if (!block->mTargetFacesHangman) heading += PI_F;
    BossUtilRequestAction(mTarget, row.mTargetAnim, mTarget->GetPosition(), heading, 0.0f, ACTION_FLAGS);
    if (cBattleHangman* battle = GetHangmanBattle()) battle->RequestDisarm(mTarget, false);
}

int32_t cNPCAIHangmanLogic::RunThrowPlayer(cGameActor* actor, tActorCommand* command) {
    cNPCAIHangmanStateData* block = Block();
    if (block == nullptr || mTarget == nullptr) return STATE_IDLE;
    cHangmanNooseRig* rope = GetRope();
    if (IsFirstRun()) {
        StartNooseCatch(actor);
        block->mNoosePhase = cNPCAIHangmanStateData::PHASE_CAUGHT;
        block->mYankDone = block->mYankStarted = block->mTargetCaughtAnim = false;
        if (rope != nullptr) rope->mBoundSampleParameter = ROPE_SAMPLE_CAUGHT;
    }
    if (RunOut(block->mCaughtDelay) && rope != nullptr) rope->SetHoldFlag(true);
    // The yank waits for the catch delay of the chosen row, so the target's own animation has time
    // to reach the matching pose.
    if (!block->mYankStarted && RunOut(block->mCatchDelay)) {
        RequestFacingTarget(command, ANIM_YANK, false);
        block->mYankStarted = true;
    }
    // The target is pulled at the moment the animation event fires. The flag set with it tells
    // RunInteraction that the target is still being flung and has yet to land.
    if (block->mYankStarted && !block->mYankDone && actor->HasActiveAnimEvent(EVENT_YANK_LANDS)) {
        block->mYankDone = block->mTargetCaughtAnim = true;
        if (rope != nullptr) rope->mBoundSampleParameter = ROPE_SAMPLE_YANKED;
        return STATE_INTERACTION;
    }
    RequestFacingTarget(command, block->mYankStarted ? ANIM_YANK : ANIM_THROW, false);
    return STATE_THROW_PLAYER;
}

void cNPCAIHangmanLogic::PlayTargetFallAnim(cGameActor* actor) {
    BossUtilRequestAction(mTarget, ANIM_TARGET_FALLING, mTarget->GetPosition(),
                          HeadingFromTo(actor->GetPosition(), mTarget->GetPosition()), 0.0f, 12);
}

void cNPCAIHangmanLogic::PlayTargetLandAnim(cGameActor* actor) {
    BossUtilRequestAction(mTarget, ANIM_TARGET_LANDING, mTarget->GetPosition(),
                          HeadingFromTo(actor->GetPosition(), mTarget->GetPosition()), 0.0f, ACTION_FLAGS);
    // The landing delay is used again, now as a pause on the ground before the target is laid out
    // for the approach.
    if (cNPCAIHangmanStateData* block = Block()) Restart(block->mLandingDelay, LANDING_PAUSE);
}

int32_t cNPCAIHangmanLogic::RunInteraction(cGameActor* actor, tActorCommand* command) {
    cNPCAIHangmanStateData* block = Block();
    if (block == nullptr || mTarget == nullptr) return STATE_IDLE;
    if (IsFirstRun()) {
        block->mNoosePhase = cNPCAIHangmanStateData::PHASE_CAUGHT;
        // The state runs through stages: flung, landed, walking up, lifting. These flags record
        // how far it has got, so all are cleared on entry; the aim point is reused here for the
        // place where his approach began.
        block->mWalkingUp = block->mLifting = block->mApproachBlocked = false;
        block->mAimPoint = UNSET;
    }
    // Last stage, tested first so that none of the approach checks can call it off. The minigame
    // starts when the lift animation ends.
    if (block->mLifting) {
        if (command != nullptr) command->RequestAnimState(ANIM_LIFT);
        if (!tActorCommand::IsAnimStateFinishing(actor, ANIM_LIFT)) return STATE_INTERACTION;
        BossUtilClearScriptInfo(mTarget);
        if (command != nullptr) command->RequestAnimState(ANIM_LOCOMOTION);
        return STATE_MINIGAME;
    }
    // Ends the catch. The release animation is given only to a target whose approach was blocked;
    // one that got out by itself is already playing something else.
    const auto giveUp = [&](bool blocked) {
        if (blocked)
            BossUtilRequestAction(mTarget, ANIM_TARGET_RELEASED, mTarget->GetPosition(), mTarget->GetHeading(), 0.0f,
                                  8);
        Restart(block->mPullBack, Tuning().mNoosePullbackTime);
        if (command != nullptr) command->RequestAnimState(ANIM_LOCOMOTION);
        return STATE_IDLE;
    };
    if (block->mTargetCaughtAnim) {
        if (command != nullptr) command->RequestAnimState(ANIM_LOCOMOTION);
    } else {
        if (!block->mApproachBlocked) {
            const COORD3 raised = actor->GetPosition() + UP * APPROACH_HEIGHT;
            const COORD3 targetRaised = mTarget->GetPosition() + UP * APPROACH_HEIGHT;
            const float behind = mTarget->GetHeading() + PI_F;
            // A point behind the target, opposite to its heading. The space there must be free
            // too, as the hold needs room on that side and not only between the two.
            const COORD3 back = targetRaised + COORD3(std::sin(behind), 0.0f, std::cos(behind)) * APPROACH_BEHIND;
            bool clear = IsClearCapsule(mActiveScene, raised, targetRaised, APPROACH_RADIUS, true) &&
                         IsClearLine(mActiveScene, targetRaised, back, true, nullptr) &&
                         IsFacingTowards(actor, mTarget, APPROACH_ANGLE);
            // He has to keep coming from the side he started on. From start (0, 0) to a target at
            // (0, 4), a boss at (0, 2) gives 1, while one pushed to (1, 3) gives 0.71. Standing
            // exactly on the target gives no direction and counts as blocked.
            if (clear && !IsUnset(block->mAimPoint)) {
                COORD3 fromAim = mTarget->GetPosition() - block->mAimPoint;
                COORD3 fromBoss = mTarget->GetPosition() - actor->GetPosition();
                const float a = fromAim.Length(), b = fromBoss.Length();
                clear = a > 0.0f && b > 0.0f && Dot(fromAim * (1.0f / a), fromBoss * (1.0f / b)) >= APPROACH_DOT;
            }
            if (clear) {
                if (IsUnset(block->mAimPoint)) block->mAimPoint = actor->GetPosition();
                // A mover that has stopped counts as blocked, and that is tested before the start
                // range below. The minigame's start range must therefore be reached while he is
                // still walking.
                block->mApproachBlocked = !StepTowards(mTarget->GetPosition(), actor, command);
            } else {
                block->mApproachBlocked = true;
            }
        }
        if (block->mApproachBlocked) return giveUp(true);
    }
    if (block->mWalkingUp) {
        if (FlatDistanceToTarget() < Tuning().mNooseMinigameStartRange) {
            // The changed flag makes UpdateNooseRope send the hanging action, so the rope follows
            // the new phase.
            block->mLifting = block->mNoosePhaseChanged = true;
            block->mAimPoint = mTarget->GetPosition();
            block->mNoosePhase = cNPCAIHangmanStateData::PHASE_LIFTED;
            BossUtilRequestActionAt(mTarget, ANIM_TARGET_LIFTED, mTarget->GetPosition(), mTarget->GetHeading(),
                                    ACTION_FLAGS);
            if (command != nullptr) command->RequestAnimState(ANIM_LIFT);
        }
        return STATE_INTERACTION;
    }
    if (block->mTargetCaughtAnim) {
        const int32_t state = mTarget->GetCurrentAnimState(cGameActor::MAIN_ANIM_CONTROLLER);
        const auto* human = dynamic_cast<const cHumanActor*>(mTarget);
        // A target that is not a human actor has no velocity to read and counts as not moving up
        // or down.
        const float rise = human != nullptr ? human->GetVelocity().y : 0.0f;
        if (state == 515 || state == 516 || state == 510 || state == 509) {
            if (!RunOut(block->mLandingDelay)) return STATE_INTERACTION;
            // Landing needs both a small vertical speed and a height near his own. A target pulled
            // off a ledge fails this and gets the falling animation, which ends below when its
            // fall stops.
            if (rise < LANDING_SPEED &&
                std::fabs(mTarget->GetPosition().y - actor->GetPosition().y) <= LANDING_HEIGHT) {
                PlayTargetLandAnim(actor);
                block->mTargetCaughtAnim = false;
            } else {
                PlayTargetFallAnim(actor);
            }
            return STATE_INTERACTION;
        }
        if (state == ANIM_TARGET_FALLING) {
            if (std::fabs(rise) < LANDING_SPEED) {
                PlayTargetLandAnim(actor);
                block->mTargetCaughtAnim = false;
            }
            return STATE_INTERACTION;
        }
        // The target got out of the catch.
        return giveUp(false);
    }
    // Runs once the pause after landing is over: the target is laid out on the ground and the
    // walk-up stage opens. He has been stepping closer during the pause already.
    if (!RunOut(block->mLandingDelay)) return STATE_INTERACTION;
    BossUtilClearScriptInfo(mTarget);
    block->mYankStarted = false;
    block->mWalkingUp = block->mNoosePhaseChanged = true;
    BossUtilRequestActionAt(mTarget, ANIM_TARGET_LYING, mTarget->GetPosition(), mTarget->GetHeading(), 27);
    return STATE_INTERACTION;
}

void cNPCAIHangmanLogic::PlayEscapeAnims(cGameActor* actor, tActorCommand* command) {
    (void)command;
    // Pending hits on both are dropped and old script data cleared first, because a leftover hit
    // or action would cut into the paired animations requested below.
    mTarget->GetStatusInfo().mPendingHit = false;
    actor->GetStatusInfo().mPendingHit = false;
    BossUtilClearPartnerScriptInfo(actor, mTarget);
    const float heading = HeadingFromTo(actor->GetPosition(), mTarget->GetPosition());
    // The target is put one unit in front of him along the line between them, and both get the
    // same heading, so he looks at its back. With him at the origin and heading 0 the place is (0,
    // 0, 1).
    const COORD3 front = actor->GetPosition() + COORD3(std::sin(heading), 0.0f, std::cos(heading));
    BossUtilRequestAction(mTarget, ANIM_TARGET_ESCAPED, front, heading, 0.0f, ACTION_FLAGS);
    BossUtilRequestAction(actor, ANIM_ESCAPE_BOSS, actor->GetPosition(), heading, 0.0f, ACTION_FLAGS);
}

void cNPCAIHangmanLogic::PlayHangingAnims(cGameActor* actor, tActorCommand* command) {
    (void)command;
    mTarget->GetStatusInfo().mPendingHit = false;
    actor->GetStatusInfo().mPendingHit = false;
    BossUtilClearPartnerScriptInfo(actor, mTarget);
    const float heading = HeadingFromTo(actor->GetPosition(), mTarget->GetPosition());
    const COORD3 front = actor->GetPosition() + COORD3(std::sin(heading), 0.0f, std::cos(heading));
    // A target that can fight on gets a different animation from one that is finished by the
    // hanging.
    const int32_t anim = CanEngage(mTarget) ? ANIM_TARGET_HANGED : ANIM_TARGET_HANGED_OUT;
    BossUtilRequestAction(mTarget, anim, front, heading, 0.0f, 14);
    BossUtilRequestAction(actor, ANIM_HANGING_BOSS, actor->GetPosition(), heading, 0.0f, 14);
}

int32_t cNPCAIHangmanLogic::RunMinigame(cGameActor* actor, tActorCommand* command) {
    cNPCAIHangmanStateData* block = Block();
    HoldGround(actor, command);
    if (block == nullptr || mTarget == nullptr) return STATE_IDLE;
    const tHangmanBossTuning& tuning = Tuning();
    const bool player = mTarget->IsPlayer();
    cBattleHangman* battle = GetHangmanBattle();
    if (IsFirstRun()) {
        if (battle != nullptr) battle->StartGrapplePose(mTarget, actor);
        // The held target is kept by handle, so it can be let go at the end even though the state
        // outlasts many frames.
        mStateInfo->mHeldActor = tActorHandle::Of(mTarget);
        if (player) {
            cAudioManager::Instance().PostEventByName("HudButtonTimerStart");
            BossUtilBeginBossMinigame(actor, mTarget, true, tuning.mHangmanNooseGameWiggles,
                                      tuning.mHangmanNooseGameTime, false);
        } else {
            // Only a player has a button game to play. For any other target the result is set to
            // running here and decided below, by hits on him or by time.
            block->mMinigameResult = cNPCAIHangmanStateData::MINIGAME_RUNNING;
        }
        block->mMinigameWon = block->mMinigameLost = false;
        block->mNoosePhase = cNPCAIHangmanStateData::PHASE_LIFTED;
    }
    const float seconds = mClock - mStateInfo->mCurrentEnterTime;
    // The window is the time since the state began, so hits from before the hold do not count. The
    // first moments are left out, and it takes two hits to break it.
    if (seconds > MINIGAME_HIT_AFTER && mStateInfo->mTargeting.CountRecentHitsAll(seconds, -1.0f, NO_SECONDS) > 1) {
        // Two hits on him during the hanging break the hold.
        FinishButtonMinigame(true, false);
        if (!player) block->mMinigameResult = cNPCAIHangmanStateData::MINIGAME_WON;
    } else if (seconds > MINIGAME_NPC_SECONDS && !player) {
        block->mMinigameResult = cNPCAIHangmanStateData::MINIGAME_LOST;
    }
    // The hold also ends if either of the two is occupied by something else or the battle has
    // recorded a blow on him since it began. Success depends on whether the target can still
    // fight.
    if (IsBusy(mTarget) || IsBusy(actor) || (battle != nullptr && battle->TimeSinceBossHit() < seconds)) {
        const bool engage = CanEngage(mTarget);
        FinishButtonMinigame(engage, !engage);
    }
    // The result is judged only when no button game is running for him: at once for other targets,
    // and after the game has closed for a player.
    if (!player || !actor->GetStatusInfo().mButtonMinigame.mBossGame) {
        BossUtilClearPartnerScriptInfo(actor, mTarget);
        // A target that is out of the fight has lost, whatever the game said.
        if (!CanEngage(mTarget)) block->mMinigameResult = cNPCAIHangmanStateData::MINIGAME_LOST;
        if (block->mMinigameResult == cNPCAIHangmanStateData::MINIGAME_WON) {
            cAudioManager::Instance().PostEventByName("HudGrappleSequenceSuccess");
            BossUtilEndBossMinigame(actor, mTarget, true);
            mStateInfo->mHeldActor.Clear();
            SetNooseAtRest();
            // His script data must be cleared before the animations are requested, not after, or
            // the new request would be wiped out. The scripted state then plays it.
            BossUtilClearScriptInfo(actor);
            PlayEscapeAnims(actor, command);
            block->mMinigameWon = true;
            return STATE_SCRIPTED;
        }
        if (block->mMinigameResult == cNPCAIHangmanStateData::MINIGAME_LOST) {
            cAudioManager::Instance().PostEventByName("HudWrongButtonGrapple");
            BossUtilEndBossMinigame(actor, mTarget, false);
            mStateInfo->mHeldActor.Clear();
            SetNooseAtRest();
            BossUtilClearScriptInfo(actor);
            PlayHangingAnims(actor, command);
            // The second flag leads from the scripted ending to the relent state, which a won game
            // does not do.
            block->mMinigameLost = block->mRelentAfterScripted = true;
            return STATE_SCRIPTED;
        }
    }
    // No result yet: he keeps the hold and plays on whatever has been queued for him.
    if (actor->GetStatusInfo().HasAnimRequest()) ExecuteQueuedAction(actor, command);
    return STATE_MINIGAME;
}

// ---- The listener ----

void cNPCAIHangmanLogic::OnPlayerKnockedA(tAIWord attacker, tAIWord victim, tAIWord weapon, tAIWord hitType,
                                          tAIWord damage, tAIWord detail) {
    // The event passes its arguments as plain words. The pointer is used further only if it equals
    // this boss, so blows by others end here.
    cGameActor* by = reinterpret_cast<cGameActor*>(attacker);
    if (GetHangmanBattle() == nullptr || by == nullptr || by != mActor) return;
    cNPCAIBossLogic::OnPlayerKnockedA(attacker, victim, weapon, hitType, damage, detail);
    const int32_t type = static_cast<int32_t>(hitType);
    if (type == 2 || type == 7) NPCAIPlayAudio(by, "RerodiVardoHealthLoss", 1.0f);
}

void cNPCAIHangmanLogic::OnWeaponHitObjectB(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType,
                                            float damage, const COORD3* detail) {
    (void)detail;
    if (GetHangmanBattle() == nullptr || victim == nullptr || victim != mActor) return;
    cNPCAIHangmanStateData* block = Block();
    // Done before the block is tested, so the damage is credited to the attacker even when this
    // boss has no state block.
    AccumulateDamage(attacker, victim, hitType, damage);
    if (block == nullptr) return;
    AddCapped(damage);
    // Only attackers in vehicles enter this history, with their distance at the moment of the hit;
    // IsUnderRangedAttack relies on both.
    if (attacker != nullptr && attacker->GetStatusInfo().GetVehicle() != nullptr)
        block->mHitHistory.Add(damage, (attacker->GetPosition() - victim->GetPosition()).Length());
    const auto* source = dynamic_cast<const cDynamicProp*>(weapon);
    // The sentry gun is recognised by its name's hash, so a renamed prop would no longer count.
    // Its damage is added here on top of the general record, and once over the limit it makes him
    // shoot and ignore staggering.
    if (source != nullptr && source->GetName() != nullptr && HashName(source->GetName()) == HashName(SENTRY_GUN_NAME)) {
        block->mSentryGunDamage.Add(damage);
        block->mSentryGun = source->GetInstanceId();
    }
}

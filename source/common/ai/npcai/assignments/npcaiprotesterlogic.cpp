// The protester's arbitration, his states and the operations they share.
#include "source/common/ai/npcai/assignments/npcaiprotesterlogic.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "library/audiolib/common/audioevent.h"
#include "library/physicslib/common/physicsproxyobject.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/battlemanager/battleinterface.h"
#include "source/common/ai/battlemanager/battleutil.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/npcai/bossstates/bosskindblocks.h"
#include "source/common/ai/npcai/bossstates/npcaibossmover.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/util/bossgeometry.h"
#include "source/common/ai/npcai/util/bossnodes.h"
#include "source/common/ai/npcai/util/npcaiaudioutil.h"
#include "source/common/ai/npcai/util/npcaibossutil.h"
#include "source/common/ai/physics/actorproxies.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/levelobjects.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/scene.h"

namespace {

using Data = cNPCAIProtesterStateData;

// A point this far out stands for no point at all. FindHidePoint returns it when no node serves,
// and callers test for it with IsSet before they build positions from it.
constexpr COORD3 UNSET{1.0e20f, 1.0e20f, 1.0e20f};
// For this long after he enters the retreat, RateReactToHit returns 0, so a flinch cannot cut off
// the start of the face cover.
constexpr float RETREAT_QUIET_SECONDS = 1.25f;
constexpr float SIGHT_DELAY = 0.25f;
constexpr float CHARGE_SIGHT_DELAY = 0.4f;
constexpr float CLEAROUT_SIGHT_DELAY = 1.0f;
constexpr float TAUNT_SIGHT_DELAY = 1.0f;
constexpr float TAUNT_DODGE_QUIET = 8.0f;
// How recently a clearout or a dodge must have been the running state for RateRelent to count it
// as a reason to run and hide.
constexpr float RECENT_STATE_SECONDS = 0.5f;
constexpr float CHARGE_REPEAT_SECONDS = 0.25f;
constexpr float RELENT_BONUS_SECONDS = 3.0f;
constexpr float AMBUSH_BAND_SCALE = 1.2f;
constexpr float SHOT_MELEE_SCALE = 0.6f;
constexpr float OUT_OF_AREA_SCALE = 1.5f;
constexpr COORD3 OUT_OF_AREA_POINT{-442.0f, -4.0f, -11.5f};
// Past this fraction of the attack animation the attack no longer counts as starting, and
// RateDodge does not answer it.
constexpr float ATTACK_START_FRACTION = 0.35f;
constexpr float ATTACK_FACING = 0.5235988f;  // 30 degrees
constexpr float HIDE_SEARCH_LIMIT = 99999.0f;
constexpr float HIDE_DONE_FRACTION = 0.75f;
// The grab is treated as over slightly before its animation ends, so the target is let go while
// the grab is still the current state.
constexpr float GRAB_END_FRACTION = 0.95f;
constexpr float STAND_SECONDS = 0.5f;
constexpr float RELENT_RUN_TURN = 0.17453294f;  // 10 degrees
constexpr float RELENT_RUN_ARRIVAL = 1.0f;
constexpr float RELENT_RUN_CORNERS = 0.25f;
constexpr float RELENT_TARGET_MOVED = 2.0f;
constexpr float RELENT_EARLY_SECONDS = 2.0f;
constexpr int32_t RELEASE_FLAGS = 14;
constexpr int32_t PARTNER_FLAGS = 14;
constexpr int32_t LOCATOR_JUMP_OUT = 34;
constexpr uint32_t KEEP_VISIBLE_FLAG = 1u << 20;  // an object never hidden while its holder is grabbed
constexpr uint32_t AREA_INSIDE_COLOUR = 0xFF00FF00u;
constexpr uint32_t AREA_OUTSIDE_COLOUR = 0xFFFF0000u;
// The fixed hiding areas of the protester's level, corners in polygon order.
constexpr COORD3 HIDE_AREA_1[] = {
    {-454.3f, 0.0f, -10.7f}, {-456.3f, 0.0f, -8.6f}, {-470.5f, 0.0f, -22.7f}, {-468.4f, 0.0f, -24.8f}};
constexpr COORD3 HIDE_AREA_2[] = {
    {-447.2f, 0.0f, -17.7f}, {-461.2f, 0.0f, -31.9f}, {-459.3f, 0.0f, -34.0f}, {-445.1f, 0.0f, -19.7f}};
// The position-node tables by the index of the node nearest the target (0 beyond them).
constexpr int32_t TABLE_SIZE = 7;
// Read as target's nearest slot to his destination slot: with the target nearest slot 0 he heads
// for slot 3, and with it nearest slot 4 he also heads for slot 3. The values are slots of the
// position group, not scene indices.
constexpr int32_t DESTINATION[TABLE_SIZE] = {3, 2, 1, 0, 3, 2, 1};
// Used instead of DESTINATION when the ambush tuning is on. With the target nearest slot 0 he
// waits at slot 1 rather than slot 3.
constexpr int32_t AMBUSH_DESTINATION[TABLE_SIZE] = {1, 0, 3, 2, 5, 6, 5};
// The slot an ambusher turns towards while he waits, chosen by the same index as his destination.
constexpr int32_t LOOK_OUT[TABLE_SIZE] = {4, 4, 6, 6, 4, 5, 6};
constexpr int32_t FLANK_1[TABLE_SIZE] = {1, 0, 3, 2, 5, 4, 5};
// The second flank slot when the target faces along the axis from slot 4 to slot 5.
// FLANK_2_AGAINST serves the opposite case, and the two tables differ for indices 0 to 3 alone.
constexpr int32_t FLANK_2_ALONG[TABLE_SIZE] = {4, 4, 5, 5, 4, 5, 6};
constexpr int32_t FLANK_2_AGAINST[TABLE_SIZE] = {5, 5, 6, 6, 4, 5, 6};

// An index outside the table gives 0, which is itself a real slot, so the caller gets the place of
// slot 0 and not its fallback position.
int32_t TableEntry(const int32_t (&table)[TABLE_SIZE], int32_t q) { return q >= 0 && q < TABLE_SIZE ? table[q] : 0; }

const tProtesterBossTuning& Tuning() { return gProtesterBossTuning; }

using bossgeometry::Distance3D;
using bossgeometry::FlatDistance;
using bossgeometry::HeadingBetween;
using bossgeometry::IsSet;
using bossgeometry::Raised;

// A zero vector comes back as zero instead of being divided by its length, so a dot product with
// it is 0 and not a NaN.
COORD3 Unit(const COORD3& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0.0f ? COORD3(v.x / length, v.y / length, v.z / length) : COORD3(0.0f, 0.0f, 0.0f);
}

// The best state by priority: a later state replaces the best only with a strictly greater one.
struct tStateChoice {
    // Has no default, so a choice must be created with a state. The first offer with a priority of
    // 0 or more replaces it, because the priority starts at -1.
    int32_t mState;
    int32_t mPriority = -1;
    void Offer(int32_t state, int32_t priority) {
        if (priority > mPriority) {
            mState = state;
            mPriority = priority;
        }
    }
};

// Finds the block through the actor handed in, for the listener methods, which are told of a boss
// by pointer. Null for a null actor, for one without NPC status and for one without a block of
// this kind.
Data* ProtesterBlockOf(cGameActor* actor) {
    cNPCStatusInfo* npc = actor != nullptr ? actor->GetNPCStatusInfo() : nullptr;
    return npc != nullptr ? static_cast<Data*>(npc->mBossStateInfo.GetKindBlock(cNPCAIProtesterLogic::KIND)) : nullptr;
}

// The attacker lies in a fresh attack of the victim: the victim within range of it and within 60
// degrees of its facing, and its attack animation not yet at 0.35.
bool IsStartingAttackOn(const cGameActor* attacker, const cGameActor* victim, float range) {
    if (attacker == nullptr || victim == nullptr) return false;
    if (!IsInDistanceBandAndFacing(attacker, victim, 0.0f, range, 1.0471976f)) return false;
    if (!attacker->GetStatusInfo().IsInAnimStateSet22()) return false;
    const cAnimStateController* main = attacker->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER);
    // An actor without a main controller counts as not attacking. The fraction keeps a swing that
    // is already well under way from setting off a dodge.
    return main != nullptr && main->GetNormalizedTime() < ATTACK_START_FRACTION;
}

}  // namespace

// ---- Reading the bound protester ----

Data* cNPCAIProtesterLogic::Block() const {
    // Null until a state info is bound. RunState checks this once before it calls a state, which
    // is why the Run methods use the block without a check of their own.
    return mStateInfo != nullptr ? static_cast<Data*>(mStateInfo->GetKindBlock(KIND)) : nullptr;
}

// True on the frame after a change of state. The states do their setup under this flag, and
// RunState holds back the arbitration on that frame so that the setup does run.
bool cNPCAIProtesterLogic::IsFirstFrame() const { return mStateInfo != nullptr && mStateInfo->mStateChanged; }

bool cNPCAIProtesterLogic::IsDone(const cGameActor* actor, int32_t animState) const {
    return tActorCommand::IsAnimStateFinishing(actor, animState);
}

// Shot at means that damage from at least about the charge range away was recorded within the hit
// window. RunCharge and RunRetreat empty that history, which turns this false at once. Many
// ratings use it to drop states that would leave him standing under fire.
bool cNPCAIProtesterLogic::IsShotAt() const {
    const Data* block = Block();
    return block != nullptr &&
           block->mHitsTaken.SumInWindow(HIT_WINDOW, Tuning().mProtesterChargeRange, NO_LIMIT) > 0.0f;
}

// Seconds the actor has been in view without a break, taken from the moment it was last not
// visible. Last hidden at 10.0 with the clock at 10.4 gives 0.4, enough for the 0.25 of a melee.
// An unseen or unknown actor gives -1, which fails every test for more than a delay.
float cNPCAIProtesterLogic::TimeSinceSeen(const cGameActor* actor) {
    const tBossTargetCandidate* candidate = mStateInfo != nullptr ? mStateInfo->FindCandidate(actor) : nullptr;
    if (candidate == nullptr || !candidate->mVisible.IsTrue()) return -1.0f;
    return mClock - candidate->mVisible.mFalseTime;
}

// The mirror of TimeSinceSeen. It gives -1 while the actor is visible and also when it is no
// candidate, so RateRelent does not take an unknown target for one that has been hidden a long
// time.
float cNPCAIProtesterLogic::TimeOutOfSight(const cGameActor* actor) {
    const tBossTargetCandidate* candidate = mStateInfo != nullptr ? mStateInfo->FindCandidate(actor) : nullptr;
    if (candidate == nullptr || candidate->mVisible.IsTrue()) return -1.0f;
    return mClock - candidate->mVisible.mTrueTime;
}

// Goes from a slot in a group to a scene index and from there to the node. Any slot value is
// accepted and a bad one gives the fallback, but the group must be a valid index. Callers pass the
// target's position to head for it instead, or UNSET to notice the gap.
COORD3 cNPCAIProtesterLogic::NodePosition(int32_t group, int32_t slot, const COORD3& fallback) const {
    const Data* block = Block();
    // The count is clamped to the array size before it is used as a bound, so a wrong count in the
    // block cannot lead to a read past the slots.
    if (block == nullptr || slot < 0 || slot >= std::clamp(block->mNodeCounts[group], 0, Data::MAX_GROUP_NODES))
        return fallback;
    const cBossNode* node = BattleNodeAt(mActiveScene, block->mNodeGroups[group][slot]);
    return node != nullptr ? node->mLocation : fallback;
}

// Empties the hit list kept with the target candidate. The block's own mHitsTaken is separate, so
// RunCharge and RunRetreat, which want IsShotAt to fall back to false, replace that as well.
void cNPCAIProtesterLogic::ClearTargetHitList() {
    if (tBossTargetCandidate* candidate = mStateInfo != nullptr ? mStateInfo->FindCandidate(mTarget) : nullptr)
        candidate->mFirstList.Init();
}

// ---- Upkeep ----

void cNPCAIProtesterLogic::FindBattleNodes() {
    // Rebuilds all the groups together from the active battle. Without a battle the groups end up
    // empty, and Update tries again on later frames.
    Data* block = Block();
    if (block == nullptr) return;
    const cBattleInterface* battle = GetActiveBattle();
    // The same index picks the key here and the group in the block, so this order must match the
    // group constants of Data.
    constexpr int32_t KEYS[Data::NUM_NODE_GROUPS] = {NODE_POSITION, NODE_HIDING, NODE_AREA};
    for (int32_t group = 0; group < Data::NUM_NODE_GROUPS; ++group) {
        block->mNodeCounts[group] = 0;
        // Every slot is cleared first, since the new search may fill fewer slots than the last one
        // did.
        for (int32_t& slot : block->mNodeGroups[group]) slot = BOSS_NO_ID;
        if (battle == nullptr) continue;
        cLevelBossNode* found[Data::MAX_GROUP_NODES] = {};
        const int32_t count = battle->FindNodes(KIND, KEYS[group], found, Data::MAX_GROUP_NODES);
        for (int32_t i = 0; i < count; ++i) {
            const int32_t index = BattleNodeIndexOf(mActiveScene, found[i]);
            // Scene indices are stored, not node pointers. A node without an index is left out and
            // the next one takes its slot, which matters because the tables above refer to slots
            // by number.
            if (index >= 0) block->mNodeGroups[group][block->mNodeCounts[group]++] = index;
        }
    }
}

// ---- The frame ----

void cNPCAIProtesterLogic::Reset() {
    cNPCAIBossLogic::Reset();
    // A negative time means that no flame threat has been noticed. RateRetreat reads it as
    // endlessly long ago, so a fresh fight does not begin with a retreat.
    mLastFlameThreatTime = -1.0f;
}

void cNPCAIProtesterLogic::Update(cGameActor* actor, float dt) {
    Data* block = Block();
    if (block == nullptr || actor == nullptr) return;
    // Looks for the nodes until the position group holds at least one, then stops, so the search
    // does not repeat on each frame of the fight.
    if (block->mNodeCounts[Data::POSITION_NODES] <= 0) FindBattleNodes();
    // The histories measure their windows against these clocks. One NaN or infinite step would
    // stay in the sum for good and break each later window test, so such a step is skipped.
    if (std::isfinite(dt)) {
        block->mHitsTaken.mCurrentTime += dt;
        block->mHitsDealt.mCurrentTime += dt;
    }
    // The time is stamped anew on each frame of threat, so the retreat rating lasts for the
    // retreat time after the last threatening frame, not after the first.
    if (IsFlamethrowerThreat(GetActiveBattle(), mTarget, actor, Tuning().mProtesterFlamethrowerRange))
        mLastFlameThreatTime = mClock;
    // Cleared on each frame. RunDodge has to write its variant again each time it runs for it to
    // hold.
    mStateInfo->mChosenVariant = 0;
    if (mMover == nullptr) return;
    // These movement defaults are put back on each update because RunChase and RunRelent overwrite
    // some of them. Without this the approach mode, the corner factor or the arrival distance of
    // one state would carry over into the next.
    mMover->mArrivalDistance = std::max(ARRIVAL_DISTANCE, 0.0f);
    mMover->mMoveSpeed = 1.0f;
    mMover->mTurnSpeed = std::max(TURN_SPEED, 0.0f);
    mMover->mApproachMode = 0;
    mMover->mCornerFactor = 0.5f;
    mMover->mLookAheadDistance = 2.0f;
    mMover->SetMode(true);
    // The mover is reset before snapping is switched on, so it does not carry on with what it
    // built up without it. The test keeps the reset from happening on each frame.
    if (!mMover->mNavMeshSnapping) {
        mMover->Reset();
        mMover->mNavMeshSnapping = true;
    }
}

// The target is fixed for the length of a charge. The grab, its release and the hit clearing all
// act on mTarget, so a switch halfway would let go of the wrong actor and leave the grabbed one
// held.
bool cNPCAIProtesterLogic::ShouldSwitchTarget(cGameActor* candidate) {
    if (CurrentStateId() == STATE_CHARGE) return false;
    return cNPCAIBossLogic::ShouldSwitchTarget(candidate);
}

void cNPCAIProtesterLogic::ScoreTarget(tBossTargetCandidate& candidate) {
    cNPCAIBossLogic::ScoreTarget(candidate);
    // A target outside the battle area is worth only its random term.
    const cGameActor* actor = CandidateActor(candidate);
    // This runs after the base scoring because it replaces the total that the base has put
    // together.
    if (actor != nullptr && !IsInBattleArea(actor)) candidate.mScore = candidate.mBattleZoneScore;
}

void cNPCAIProtesterLogic::OnStateChange(int32_t oldState, int32_t newState) {
    (void)newState;
    if (mStateInfo != nullptr) mStateInfo->mChosenVariant = 0;
    // RunRelent sets the mask to 0 for its jumps. If the state is cut short there, for instance by
    // his death, this puts the collision back.
    SetCollisionFilter(mActor, NPC_PROXY_MASK);
    // Covers each way out of a charge, including one in the middle of a grab. After a grab that
    // ran to its end, the target has normally been sent to its release already and the held branch
    // is not taken.
    if (oldState == STATE_CHARGE) ReleaseChargeTarget();
}

// Two ways out. A target still in the grab, and still fit to engage, is sent into the release
// animation. Otherwise the shared script and the pending hits of both are cleared, along with a
// grab request that has not been acted on.
void cNPCAIProtesterLogic::ReleaseChargeTarget() {
    const Data* block = Block();
    if (block == nullptr || mTarget == nullptr) return;
    const int32_t desired = mTarget->GetDesiredAnimState(cGameActor::MAIN_ANIM_CONTROLLER);
    // The grab uses a different target animation when the two face each other, so the state to
    // look for depends on what the charge recorded at contact.
    const int32_t grabbed = block->mFacingEachOther ? ANIM_TARGET_GRABBED_FACING : ANIM_TARGET_GRABBED;
    const bool held = desired == grabbed || desired == ANIM_TARGET_HELD;
    cHumanStatusInfo& status = mTarget->GetStatusInfo();
    if (held && CanEngage(mTarget)) {
        // The release point and heading are the target's own as the grab began.
        const COORD3& at = IsSet(block->mReleasePoint) ? block->mReleasePoint : mTarget->GetPosition();
        // The heading is half a turn from the one the target had when the grab began, since this
        // path uses the facing release whichever grab was running. The request carries the place
        // as well, so the target ends where the grab found it.
        status.SetAnimRequest(ANIM_TARGET_RELEASED_FACING, nullptr, nullptr, 0, at.x, at.y, at.z,
                              WrapAngle(block->mReleaseHeading + PI), RELEASE_FLAGS);
        BossUtilEndBossMinigame(mActor, mTarget, false);
        return;
    }
    BossUtilClearPartnerScriptInfo(mActor, mTarget);
    BossUtilClearPendingHit(mTarget);
    BossUtilClearPendingHit(mActor);
    // Just the charge's own grab requests are dropped. Any other animation the target has asked
    // for in the meantime is left alone.
    if (status.mAnimRequest.mState == ANIM_TARGET_GRABBED || status.mAnimRequest.mState == ANIM_TARGET_GRABBED_FACING)
        status.mAnimRequest.Init();
}

// ---- Movement ----

bool cNPCAIProtesterLogic::MoveTowards(const COORD3& point, float heading, cGameActor* actor, tActorCommand* command,
                                       int32_t animState, const COORD3& lookPoint) {
    // Returns false when there is nothing to move with or when the mover's update says so.
    // RunGetBetterPosition and RunRelent take that as a reason to give up and go idle.
    if (actor == nullptr || command == nullptr || mMover == nullptr) return false;
    mMover->SetMode(true);
    // The target and the look point are set before the update below, so the mover works with this
    // frame's goal and not with the last one.
    mMover->SetMoveTarget(point, heading, mMover->mMoveSpeed, mMover->mTurnSpeed);
    mMover->mLookPoint = lookPoint;
    mMover->mLookWeight = LOOK_WEIGHT;
    const bool moving = mMover->Update();
    command->RequestAnimState(animState);
    return moving;
}

// He moves to one place while he turns to an actor somewhere else, which lets him circle a target
// without looking away. With no actor to face he keeps his present heading.
bool cNPCAIProtesterLogic::MoveFacingActor(const COORD3& point, const cGameActor* faceActor, cGameActor* actor,
                                           tActorCommand* command, int32_t animState, const COORD3& lookPoint) {
    if (actor == nullptr) return false;
    const float heading =
        faceActor != nullptr ? HeadingBetween(actor->GetPosition(), faceActor->GetPosition()) : actor->GetHeading();
    return MoveTowards(point, heading, actor, command, animState, lookPoint);
}

// Uses his own position as the goal, so he turns on the spot through the same mover path as a
// walk.
bool cNPCAIProtesterLogic::HoldFacing(const cGameActor* faceActor, cGameActor* actor, tActorCommand* command,
                                      int32_t animState) {
    if (actor == nullptr) return false;
    return MoveFacingActor(actor->GetPosition(), faceActor, actor, command, animState, UNSET);
}

// Asks for an animation together with a turn to the target. The heading is worked out afresh on
// each call, so a state that calls this on each frame follows a moving target. Without a target
// the heading stays as the request was made. The actor and the command must not be null.
void cNPCAIProtesterLogic::RequestFacingTarget(cGameActor* actor, tActorCommand* command, int32_t animState,
                                               bool firstFrame) {
    cBossGoal::tParams& request = command->RequestAnimState(animState);
    if (mTarget != nullptr) request.mHeading = HeadingBetween(actor->GetPosition(), mTarget->GetPosition());
    // Half a turn is the largest difference two headings can have, so this puts no limit on the
    // turn.
    request.mMaxTurn = PI;
    request.mTurnToTarget = true;
    request.mForce = firstFrame;
}

void cNPCAIProtesterLogic::SetCollisionFilter(cGameActor* actor, uint32_t word) {
    cPhysicsProxyObject* proxy = actor != nullptr ? actor->mProxy : nullptr;
    // Nothing is done when the mask is already right, so states may call this on each frame.
    if (proxy == nullptr || proxy->mMask == word) return;
    proxy->RestoreMotionType();
    // The mask is written before the filter update, which has to see the new value.
    proxy->mMask = word;
    actor->UpdateProxyCollisionFilter();
}

// Moves him at once instead of walking him there. The status, the actor and the proxy are all
// given the same place, and the first two are set even when there is no proxy.
void cNPCAIProtesterLogic::PlaceProxy(cGameActor* actor, const COORD3& point, float heading) {
    if (actor == nullptr) return;
    // Callers pass sums such as h + PI, so the heading is wrapped before it is stored.
    const float h = WrapAngle(heading);
    if (cPhysicsProxyObject* proxy = actor->mProxy) {
        proxy->SetPosition(point);
        proxy->SetRotation(QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), h, false));
        proxy->RestoreMotionType();
    }
    // The actor stands where its proxy is put at once, so the rest of the frame reads the new place.
    actor->GetStatusInfo().mPosition = point;
    actor->SetPosition(point);
    actor->SetHeading(h);
}

// ---- Queries ----

bool cNPCAIProtesterLogic::IsFlamethrowerThreat(const cBattleInterface* battle, const cGameActor* target,
                                                const cGameActor* boss, float range) const {
    (void)battle;
    // A negative range switches the threat off.
    if (target == nullptr || boss == nullptr || range < 0.0f) return false;
    const cHumanStatusInfo& status = target->GetStatusInfo();
    if (!status.IsHoldingFlameThrower() || status.IsInAnimStateSet249()) return false;
    // The target's facing is what counts here, not the boss's: the one with the flamethrower must
    // be pointing it his way.
    if (!IsInDistanceBandAndFacing(target, boss, 0.0f, range, FLAME_CONE)) return false;
    cRayCastHit hit;
    // The ray runs between the two at a raised height. If it hits the world, something solid
    // stands between them and there is no threat, so the result is the negation of the hit.
    return !WorldRayCast(nullptr, Raised(boss->GetPosition(), FLAME_RAISE), Raised(target->GetPosition(), FLAME_RAISE),
                         &hit);
}

// True when the target holds a gun, is in the aiming state, stands strictly between the two ranges
// and points the gun closely enough at him. RateDodge and RateRelent pass the charge range as the
// minimum, so for them nearer aim does not count.
bool cNPCAIProtesterLogic::IsTargetAimingAt(float minRange, float maxRange) const {
    if (mActor == nullptr || mTarget == nullptr) return false;
    const cHumanStatusInfo& status = mTarget->GetStatusInfo();
    cDynamicProp* held = status.GetHeldObject();
    cDynamicPropExtension* extension = held != nullptr ? held->GetExtension() : nullptr;
    const cGun* gun = extension != nullptr ? extension->AsGun() : nullptr;
    if (gun == nullptr || mTarget->GetDesiredAnimState(cGameActor::MAIN_ANIM_CONTROLLER) != ANIM_TARGET_AIMING)
        return false;
    const float distance = FlatDistance(mActor->GetPosition(), mTarget->GetPosition());
    // Written as a negated test so that a NaN distance is turned away too.
    if (!(distance > minRange && distance < maxRange)) return false;
    const COORD3 muzzle = gun->GetMuzzlePosition();
    // The real line of the shot is compared with the direction from the target to him. Both have
    // length 1, so the dot product is the cosine of the angle: an aim of (0, 0, 1) against (0.6,
    // 0, 0.8) gives 0.8, about 37 degrees off.
    const COORD3 aim = Unit(gun->mShotRay.mAimEnd - muzzle);
    const COORD3 towards = Unit(mActor->GetPosition() - mTarget->GetPosition());
    return aim.x * towards.x + aim.y * towards.y + aim.z * towards.z > AIM_DOT;
}

bool cNPCAIProtesterLogic::IsZombieInFront() const {
    if (mActor == nullptr || mNPCStatus == nullptr) return false;
    // The nearest zombie he perceives, horizontally, among those nearer than about 100 units.
    const cPerceptionList& seen = mNPCStatus->GetPerceptionList();
    const cZombieInfo* nearest = nullptr;
    // Compared with squared distances, which saves a square root for each zombie.
    float best = 9999.0f;
    for (int32_t i = 0; i < seen.GetCount(); ++i) {
        const tPerceptionCandidate* candidate = seen.GetCandidate(i);
        cZombieInfo* zombie = candidate != nullptr ? candidate->mZombie.Get() : nullptr;
        if (zombie == nullptr) continue;
        const float dx = zombie->GetPosition().x - mActor->GetPosition().x;
        const float dz = zombie->GetPosition().z - mActor->GetPosition().z;
        if (dx * dx + dz * dz < best) {
            best = dx * dx + dz * dz;
            nearest = zombie;
        }
    }
    if (nearest == nullptr) return false;
    const int32_t state = nearest->GetState();
    // Just the nearest zombie is judged, and in these states it does not count as a reason for a
    // clearout.
    if (state == 5 || state == 6 || state == 10 || state == 21) return false;
    // The search above ignores height, but this test does not, so a zombie close by on another
    // level can still be out of reach.
    if (Distance3D(mActor->GetPosition(), nearest->GetPosition()) >= Tuning().mProtesterMeleeRange) return false;
    const float towards = HeadingBetween(mActor->GetPosition(), nearest->GetPosition());
    return std::fabs(AngleDifference(towards, mActor->GetHeading())) < FRONT_CONE;
}

// Idle here means that no special rule applies. Relent or charge names the state that should bring
// him and the target back to the same ground. Several ratings return 0 unless this is idle,
// RateRelent raises itself to 15 on relent, and RateCharge gives way to it.
int32_t cNPCAIProtesterLogic::GetOutOfAreaState() {
    if (mTarget == nullptr || !CanEngage(mTarget)) return STATE_IDLE;
    const int32_t state = CurrentStateId();
    const bool bossInside = IsInBattleArea(mActor);
    if (IsInBattleArea(mTarget)) {
        if (bossInside) return STATE_IDLE;
        // The target is inside and he is not. A charge under way may finish, otherwise he goes
        // back through a hiding place.
        return state == STATE_CHARGE ? STATE_CHARGE : STATE_RELENT;
    }
    // With the target outside, whichever of the two is running is kept, so the choice below cannot
    // flip between them from frame to frame.
    if (state == STATE_RELENT || state == STATE_CHARGE) return state;
    // Beyond one and a half charge ranges from the fixed point a charge is not tried. With a
    // charge range of 10, a target 16 away gives relent.
    if (Distance3D(mTarget->GetPosition(), OUT_OF_AREA_POINT) > OUT_OF_AREA_SCALE * Tuning().mProtesterChargeRange)
        return STATE_RELENT;
    // The one of the two used longer ago.
    return TimeSinceBossState(mActor, STATE_RELENT) < TimeSinceBossState(mActor, STATE_CHARGE) ? STATE_CHARGE
                                                                                               : STATE_RELENT;
}

bool cNPCAIProtesterLogic::IsInFixedHideArea() const {
    if (mActor == nullptr) return false;
    const COORD3& at = mActor->GetPosition();
    // Low enough counts as being in the hiding place wherever he stands. The outlines below are
    // flat, so they are compared without height.
    if (at.y < HIDE_AREA_HEIGHT) return true;
    return IsPointInPolygonXZ(at, HIDE_AREA_1, 4) || IsPointInPolygonXZ(at, HIDE_AREA_2, 4);
}

// Returns the slot and not the scene index, because the tables are indexed by slot. It gives 0
// when there is no actor or no node, and the first of several equally near nodes wins.
int32_t cNPCAIProtesterLogic::FindNearestPositionNode(const cGameActor* actor) const {
    const Data* block = Block();
    if (actor == nullptr || block == nullptr) return 0;
    const int32_t count = std::clamp(block->mNodeCounts[Data::POSITION_NODES], 0, Data::MAX_GROUP_NODES);
    int32_t nearest = 0;
    float best = NO_LIMIT;
    for (int32_t i = 0; i < count; ++i) {
        const cBossNode* node = BattleNodeAt(mActiveScene, block->mNodeGroups[Data::POSITION_NODES][i]);
        if (node == nullptr) continue;
        const float distance = Distance3D(node->mLocation, actor->GetPosition());
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}

// Finds the nearest hiding node that is at least the minimum distance away. RunRelent uses it from
// his own place with a minimum, so he has some way to run, and from the target's place with 0 to
// find where to come out.
COORD3 cNPCAIProtesterLogic::FindHidePoint(const cGameActor* actor, float minDistance, float* heading) const {
    // Written before any early return, so the caller has a defined heading even when UNSET comes
    // back.
    if (heading != nullptr) *heading = 0.0f;
    const Data* block = Block();
    if (actor == nullptr || block == nullptr) return UNSET;
    const int32_t count = std::clamp(block->mNodeCounts[Data::HIDING_NODES], 0, Data::MAX_GROUP_NODES);
    const cBossNode* nodes[Data::MAX_GROUP_NODES] = {};
    for (int32_t i = 0; i < count; ++i)
        nodes[i] = BattleNodeAt(mActiveScene, block->mNodeGroups[Data::HIDING_NODES][i]);
    const cBossNode* node = FindNearestNode(actor->GetPosition(), nodes, count, minDistance, HIDE_SEARCH_LIMIT);
    if (node == nullptr) return UNSET;
    // A node whose rotation is unset, or whose y holds the huge marker value, gives a heading of
    // 0, so the marker does not reach the sine and cosine of the callers.
    if (heading != nullptr) *heading = IsSet(node->mRotation) && node->mRotation.y < 1.0e19f ? node->mRotation.y : 0.0f;
    return node->mLocation;
}

bool cNPCAIProtesterLogic::ShouldClearoutFromHits() const {
    // The reach is the swing reach the game started with: a file value does not move it.
    const float reach = gProtesterMeleeRangeCopy;
    if (mTargeting == nullptr) return false;
    // Either is enough: much damage from a few hits, or many weak hits. These come from the shared
    // targeting record over all attackers, not from the block's own history.
    return mTargeting->SumRecentAll(CLEAROUT_WINDOW, 0.0f, reach) >= CLEAROUT_DAMAGE ||
           mTargeting->CountRecentHitsAll(CLEAROUT_WINDOW, 0.0f, reach) >= CLEAROUT_HITS;
}

// ---- The arbitration ----

int32_t cNPCAIProtesterLogic::RunState(int32_t state, cGameActor* actor, tActorCommand* command) {
    // Runs one frame of the given state and returns the state for the next. When another state
    // wins the arbitration it is returned at once without running, and it does its setup on its
    // own first frame.
    Data* block = Block();
    if (block == nullptr || actor == nullptr || command == nullptr) return state;
    if (Tuning().mDisable) {
        MoveFacingActor(actor->GetPosition(), mTarget, actor, command, ANIM_LOCOMOTION, UNSET);
        return STATE_IDLE;
    }
    const cBattleInterface* battle = GetActiveBattle();
    // For the first moments of a battle he stands and turns to the target. Neither the arbitration
    // nor a state runs until the grace is over.
    if (battle != nullptr && battle->mElapsed < BATTLE_START_GRACE) {
        HoldFacing(mTarget, actor, command, ANIM_LOCOMOTION);
        RequestFacingTarget(actor, command, ANIM_LOCOMOTION, false);
        return STATE_IDLE;
    }
    // A state that has just been entered is not arbitrated on its first frame. Otherwise it could
    // be replaced before its setup ran, and for a charge that would leave the phase and result of
    // the previous charge in the block.
    if (!IsFirstFrame()) {
        const int32_t winner = ArbitrateState(state);
        if (winner != state) return winner;
    }
    // RunIdle, RunChase, RunCharge and others read mTarget without a check, so they must not be
    // reached without one. RunDead does not need a target and is let through.
    if (mTarget == nullptr && state != STATE_DEAD) {
        HoldFacing(nullptr, actor, command, ANIM_LOCOMOTION);
        return STATE_IDLE;
    }
    switch (state) {
        case STATE_IDLE: return RunIdle(actor, command);
        case STATE_GET_BETTER_POSITION: return RunGetBetterPosition(actor, command);
        case STATE_CHASE: return RunChase(actor, command);
        case STATE_RETREAT: return RunRetreat(actor, command);
        case STATE_DODGE: return RunDodge(actor, command);
        case STATE_MELEE: return RunMelee(actor, command);
        case STATE_RELENT: return RunRelent(actor, command);
        case STATE_CLEAROUT: return RunClearout(actor, command);
        case STATE_DEAD: return RunDead(actor, command);
        case STATE_TAUNT: return RunTaunt(actor, command);
        case STATE_CHARGE: return RunCharge(actor, command);
        case STATE_REACT_TO_HIT: return RunReactToHit(actor, command);
        case STATE_DEBUG: return RunDebug(actor, command);
        default: return state;
    }
}

// Each state rates itself and the highest number wins. With chase at 2, melee at 6 and charge at 8
// he charges. On a tie the earlier offer stays, so the order of these lines matters: relent at 15
// holds against a charge at 15.
int32_t cNPCAIProtesterLogic::ArbitrateState(int32_t state) {
    tStateChoice choice{state};
    // A charge counts as engaged whatever CanEngage says of the target. Otherwise idle would jump
    // to 15 and could break off the charge or its grab.
    const bool engaged = CurrentStateId() == STATE_CHARGE || (mTarget != nullptr && CanEngage(mTarget));
    choice.Offer(STATE_IDLE, engaged ? 1 : 15);
    choice.Offer(STATE_GET_BETTER_POSITION, RateGetBetterPosition());
    choice.Offer(STATE_CHASE, RateChase());
    choice.Offer(STATE_RETREAT, RateRetreat());
    choice.Offer(STATE_DODGE, RateDodge());
    choice.Offer(STATE_MELEE, RateMelee());
    choice.Offer(STATE_RELENT, RateRelent());
    choice.Offer(STATE_CLEAROUT, RateClearout());
    // Above all the other ratings, so death interrupts anything that is arbitrated.
    choice.Offer(STATE_DEAD, mActor != nullptr && mActor->GetStatusInfo().mDead ? 16 : 0);
    choice.Offer(STATE_TAUNT, RateTaunt());
    choice.Offer(STATE_CHARGE, RateCharge());
    choice.Offer(STATE_REACT_TO_HIT, RateReactToHit());
    choice.Offer(STATE_DEBUG, Tuning().mProtesterDebugTask ? 15 : 0);
    return choice.mState;
}

// Rates 3, just above the 2 of a chase, so he moves off after an exchange of blows instead of
// following at once.
int32_t cNPCAIProtesterLogic::RateGetBetterPosition() {
    const Data* block = Block();
    if (block == nullptr || GetOutOfAreaState() != STATE_IDLE || IsShotAt()) return 0;
    if (CurrentStateId() == STATE_GET_BETTER_POSITION) return 3;
    if (!BossStateDelayElapsed(mActor, STATE_GET_BETTER_POSITION)) return 0;
    const tProtesterBossTuning& tuning = Tuning();
    const float window = tuning.mProtesterRepositionTime, reach = tuning.mProtesterMeleeRange;
    // Blows in either direction count, but just those given or taken within melee range. Hits from
    // afar are dealt with by IsShotAt above.
    if (block->mHitsTaken.SumInWindow(window, 0.0f, reach) > 0.0f ||
        block->mHitsDealt.SumInWindow(window, 0.0f, reach) > 0.0f)
        return 3;
    if (TimeSinceBossState(mActor, STATE_RELENT) < window || TimeSinceBossState(mActor, STATE_CHARGE) < window)
        return 3;
    return 0;
}

int32_t cNPCAIProtesterLogic::RateChase() {
    const Data* block = Block();
    if (block == nullptr || GetOutOfAreaState() != STATE_IDLE) return 0;
    const int32_t state = CurrentStateId();
    // An idle walk that has got stuck also turns into a chase, because the chase goes round by the
    // flank points. This is tested before the hits, so fire from afar does not prevent it.
    if (state == STATE_CHASE || (state == STATE_IDLE && mMover != nullptr && mMover->mStuck)) return 2;
    if (block->mHitsTaken.SumInWindow(CHASE_HIT_WINDOW, Tuning().mProtesterChargeRange, NO_LIMIT) > 0.0f) return 0;
    return 2;
}

int32_t cNPCAIProtesterLogic::RateRetreat() {
    const float since = mClock - mLastFlameThreatTime;
    // A threat never noticed, or one stamped later than the clock, counts as endlessly long ago
    // and gives no retreat.
    const float t = since < 0.0f || mLastFlameThreatTime < 0.0f ? NO_LIMIT : since;
    if (t >= Tuning().mProtesterRetreatTime) return 0;
    // The conditional covers the whole of the or. A retreat under way is kept, a new one waits for
    // its delay, and 12 lies above dodge at 9 and below the hit reaction at 13.
    return CurrentStateId() == STATE_RETREAT || BossStateDelayElapsed(mActor, STATE_RETREAT) ? 12 : 0;
}

// The tests run from the most pressing to the least, and the first that holds gives 9.
int32_t cNPCAIProtesterLogic::RateDodge() {
    const Data* block = Block();
    if (block == nullptr || IsShotAt()) return 0;
    if (CurrentStateId() == STATE_DODGE) return 9;
    // His own swing is not broken off by a dodge.
    if (mAnimState == ANIM_SWING) return 0;
    const float chargeRange = Tuning().mProtesterChargeRange;
    // A taunt leaves him open, so aim from afar is answered here ahead of the delay tests below.
    if (mAnimState == ANIM_TAUNT && IsTargetAimingAt(chargeRange, NO_LIMIT)) return 9;
    if (!BossStateDelayElapsed(mActor, STATE_RETREAT)) return 0;
    // After the allowed number of swings he steps back while the melee delay is still running.
    // RunDodge sets the count to 0 on this path, so it does not fire again straight away.
    if (!BossStateDelayElapsed(mActor, STATE_MELEE) && block->mMeleeCount >= Tuning().mProtesterMeleeLimit) return 9;
    if (IsStartingAttackOn(mTarget, mActor, Tuning().mProtesterMeleeRange) &&
        IsFacingTowards(mActor, mTarget, ATTACK_FACING))
        return 9;
    if (IsTargetAimingAt(chargeRange, NO_LIMIT) && BossStateDelayElapsed(mActor, STATE_RELENT)) return 9;
    return 0;
}

int32_t cNPCAIProtesterLogic::RateMelee() {
    if (CurrentStateId() == STATE_MELEE) return 6;
    if (mTarget == nullptr || mTarget->GetStatusInfo().IsInAnimStateSet291()) return 0;
    const float range = Tuning().mProtesterMeleeRange;
    // Under fire from afar he takes just the swings that are close at hand: a range of 3 shrinks
    // to 1.8.
    const float reach = IsShotAt() ? SHOT_MELEE_SCALE * range : range;
    return IsInDistanceBand(mActor, mTarget, 0.0f, reach) && IsFacingTowards(mActor, mTarget, PI) &&
                   TimeSinceSeen(mTarget) > SIGHT_DELAY
               ? 6
               : 0;
}

// Gives 15 where nothing but death should stop him, 11 after a charge that connected, and 10 for
// the ordinary reasons. The order of the tests decides which rule holds when several do.
int32_t cNPCAIProtesterLogic::RateRelent() {
    const Data* block = Block();
    if (block == nullptr) return 0;
    const int32_t state = CurrentStateId();
    if (state == STATE_RELENT) {
        // From phase 3 on he is jumping, hidden or coming out, and a break there would leave him
        // in the hiding place. The run in phase 1 gets past this and can be given up, for instance
        // when he is shot at.
        if (block->mRelentPhase > 2) return 15;
    } else if (IsInFixedHideArea()) {
        return 15;
    }
    const int32_t outOfArea = GetOutOfAreaState();
    if (outOfArea == STATE_CHARGE) return 0;
    if (outOfArea == STATE_RELENT) return 15;
    const cBattleInterface* battle = GetActiveBattle();
    if ((battle != nullptr && battle->mElapsed < RELENT_BATTLE_GRACE) || IsShotAt()) return 0;
    if (state == STATE_RELENT) return 10;
    if (state == STATE_CHARGE) return 0;
    const float sinceCharge = mClock - block->mChargePhaseTime;
    // Result 3 is a charge that struck and 5 one that grabbed. Within 3 seconds of it he makes
    // off, ahead of the relent delay tested further down. The time test leaves out a charge that
    // has not reached the end of its run.
    if (block->mChargePhaseTime > 0.0f && sinceCharge < RELENT_BONUS_SECONDS &&
        (block->mChargeResult == 3 || block->mChargeResult == 5))
        return 11;
    if (TimeSinceBossState(mActor, STATE_CLEAROUT) < RECENT_STATE_SECONDS) return 10;
    if (!BossStateDelayElapsed(mActor, STATE_RELENT)) return 0;
    if (mTarget != nullptr && mTarget->GetStatusInfo().IsInAnimStateSet291()) return 10;
    if (IsTargetAimingAt(Tuning().mProtesterChargeRange, NO_LIMIT) && state != STATE_DODGE &&
        TimeSinceBossState(mActor, STATE_DODGE) < RECENT_STATE_SECONDS)
        return 10;
    // A visible target gives -1 here, so this holds just for one that has been out of sight for
    // twice the retreat time.
    return TimeOutOfSight(mTarget) > 2.0f * Tuning().mProtesterRetreatTime ? 10 : 0;
}

int32_t cNPCAIProtesterLogic::RateClearout() {
    // A clearout can be aimed at a zombie alone. With the delay over, neither the place nor the
    // sight of the target matters.
    if (CurrentStateId() == STATE_CLEAROUT || (IsZombieInFront() && BossStateDelayElapsed(mActor, STATE_CLEAROUT)))
        return 14;
    if (!IsInDistanceBand(mActor, mTarget, 0.0f, Tuning().mProtesterMeleeRange)) return 0;
    // An unseen target gives -1 and is turned away here too, so he does not lash out at someone he
    // has not had in view for a second.
    if (TimeSinceSeen(mTarget) < CLEAROUT_SIGHT_DELAY) return 0;
    return ShouldClearoutFromHits() || IsZombieInFront() ? 14 : 0;
}

int32_t cNPCAIProtesterLogic::RateTaunt() {
    if (IsShotAt() || GetOutOfAreaState() != STATE_IDLE) return 0;
    const int32_t state = CurrentStateId();
    // A running taunt rates 7 while starting one rates 5. A melee at 6 is therefore taken instead
    // of a new taunt, but does not cut off one that has begun. A charge at 8 beats both.
    if (state == STATE_TAUNT) return 7;
    if (IsTargetAimingAt(0.0f, NO_LIMIT) || !BossStateDelayElapsed(mActor, STATE_TAUNT) ||
        TimeSinceBossState(mActor, STATE_DODGE) < TAUNT_DODGE_QUIET || !BossStateDelayElapsed(mActor, STATE_RETREAT))
        return 0;
    const float range = Tuning().mProtesterChargeRange;
    // The taunt is for a target too far away to charge but not out of the scene: between one and
    // two charge ranges, in front of him and in view for over a second.
    if (IsInDistanceBandAndFacing(mActor, mTarget, range, 2.0f * range, FRONT_CONE) &&
        TimeSinceSeen(mTarget) > TAUNT_SIGHT_DELAY)
        return 5;
    if (state != STATE_CHARGE && mTarget != nullptr && !CanEngage(mTarget) &&
        BossStateDelayElapsed(mActor, STATE_TAUNT))
        return 15;
    return 0;
}

int32_t cNPCAIProtesterLogic::RateCharge() {
    const Data* block = Block();
    if (block == nullptr || mActor == nullptr) return 0;
    const tProtesterBossTuning& tuning = Tuning();
    const int32_t state = CurrentStateId();
    // An ambush is a charge from the spot where he lay in wait. He must still be in the
    // repositioning state and within melee range of the goal it stored.
    const bool ambush = tuning.mProtesterUseAmbush && state == STATE_GET_BETTER_POSITION &&
                        FlatDistance(mActor->GetPosition(), block->mPositionGoal) < tuning.mProtesterMeleeRange;
    const bool urgent = IsShotAt() || IsTargetAimingAt(0.0f, NO_LIMIT);
    // The distance band depends on the occasion. With a melee range of 3 and a charge range of 10,
    // a normal charge needs 3 to 10, an urgent one 0 to 3 and an ambush 0 to 12. Urgency comes
    // first when both hold.
    float low = tuning.mProtesterMeleeRange, high = tuning.mProtesterChargeRange;
    if (urgent) {
        low = 0.0f;
        high = tuning.mProtesterMeleeRange;
    } else if (ambush) {
        low = 0.0f;
        high = AMBUSH_BAND_SCALE * tuning.mProtesterChargeRange;
    }
    // The cone follows the ambush even when urgency has set the band.
    const float cone = ambush ? AMBUSH_CONE : FRONT_CONE;
    if (GetOutOfAreaState() == STATE_RELENT) return 0;
    if (state == STATE_CHARGE) {
        const int32_t desired = mDesiredAnimState;
        const bool stopping = desired == ANIM_CHARGE_STOP_B || desired == ANIM_CHARGE_STOP;
        const bool connecting = block->mChargeVariant || desired == ANIM_CHARGE_FINISH_B || desired == ANIM_GRAB ||
                                desired == ANIM_CHARGE_FINISH;
        // A charge of the variant kind, or one that is finishing or grabbing, rates 15 and is held
        // on to. A plain run or a stop rates 11, so a clearout, a hit reaction or a retreat can
        // end it.
        return !stopping && connecting ? 15 : 11;
    }
    if (TimeSinceBossState(mActor, STATE_CHARGE) < CHARGE_REPEAT_SECONDS) return 0;
    // An ordinary charge waits for its delay, except shortly after a retreat: while the retreat
    // delay still runs, the charge delay is not asked for. Urgent charges and ambushes skip it
    // altogether.
    if (!urgent && !ambush && !BossStateDelayElapsed(mActor, STATE_CHARGE) &&
        BossStateDelayElapsed(mActor, STATE_RETREAT))
        return 0;
    if (!IsInDistanceBandAndFacing(mActor, mTarget, low, high, cone)) return 0;
    // An ambush needs the target in view for any time at all, other charges for 0.4 seconds. The
    // -1 of an unseen target fails both.
    return TimeSinceSeen(mTarget) > (ambush ? 0.0f : CHARGE_SIGHT_DELAY) ? 8 : 0;
}

int32_t cNPCAIProtesterLogic::RateReactToHit() {
    const Data* block = Block();
    if (block == nullptr || mActor == nullptr) return 0;
    const int32_t state = CurrentStateId();
    // Hits from beyond melee range within the window. After the third he stops flinching, so
    // steady fire from afar cannot hold him in the reaction for good.
    const int32_t hits = block->mHitsTaken.CountInWindow(HIT_WINDOW, Tuning().mProtesterMeleeRange, NO_LIMIT);
    if (state == STATE_RETREAT && mClock - mStateInfo->mCurrentEnterTime < RETREAT_QUIET_SECONDS) return 0;
    if (!mActor->GetStatusInfo().mPendingHit && state != STATE_REACT_TO_HIT) return 0;
    // During a taunt a hit is answered whatever the number of hits.
    if (mDesiredAnimState == ANIM_TAUNT) return 13;
    const bool stopping = mDesiredAnimState == ANIM_CHARGE_STOP_B || mDesiredAnimState == ANIM_CHARGE_STOP;
    // A charge is not interrupted by a flinch until he is stopping, and damage that calls for a
    // clearout is left to that state.
    return (state != STATE_CHARGE || stopping) && hits <= 2 && !ShouldClearoutFromHits() ? 13 : 0;
}

// ---- The states ----

int32_t cNPCAIProtesterLogic::RunIdle(cGameActor* actor, tActorCommand* command) {
    // Idle is not standing still: he walks to the target while facing it, and the arbitration
    // picks something better on the way.
    MoveFacingActor(mTarget->GetPosition(), mTarget, actor, command, ANIM_LOCOMOTION, UNSET);
    return STATE_IDLE;
}

int32_t cNPCAIProtesterLogic::RunDebug(cGameActor* actor, tActorCommand* command) {
    RunIdle(actor, command);
    // The idle result is dropped so that he stays in this state until the arbitration takes him
    // out of it.
    return STATE_DEBUG;
}

int32_t cNPCAIProtesterLogic::RunDead(cGameActor* actor, tActorCommand* command) {
    (void)actor;
    // Forced on entry so that it breaks into whatever is playing, and then merely asked for again,
    // which does not restart it.
    command->RequestAnimState(ANIM_DEATH).mForce = IsFirstFrame();
    return STATE_DEAD;
}

int32_t cNPCAIProtesterLogic::RunReactToHit(cGameActor* actor, tActorCommand* command) {
    if (!IsDone(actor, ANIM_HIT)) {
        cBossGoal::tParams& request = command->RequestAnimState(ANIM_HIT);
        request.mNetworkSync = true;
        request.mDefaultForce = true;
        return STATE_REACT_TO_HIT;
    }
    // The hit stays pending until the animation is over. If it were left set, RateReactToHit could
    // rate 13 again and he would flinch a second time for the same hit.
    BossUtilClearPendingHit(actor);
    command->RequestAnimState(ANIM_LOCOMOTION);
    return STATE_IDLE;
}

int32_t cNPCAIProtesterLogic::RunMelee(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    // Counted on entry, so one swing adds one however many frames it lasts. RateDodge compares the
    // sum with the melee limit.
    if (IsFirstFrame()) ++block->mMeleeCount;
    if (IsDone(actor, ANIM_SWING)) {
        command->RequestAnimState(ANIM_LOCOMOTION);
        return STATE_IDLE;
    }
    RequestFacingTarget(actor, command, ANIM_SWING, false);
    return STATE_MELEE;
}

int32_t cNPCAIProtesterLogic::RunDodge(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    if (IsFirstFrame()) {
        // Below the limit he takes variant 2 or 3 at random, an even number giving 2 and an odd
        // one 3. At the limit he takes variant 1 and the count starts over. The choice is kept in
        // the block so that it stays the same for the whole dodge.
        if (block->mMeleeCount < Tuning().mProtesterMeleeLimit) {
            block->mDodgeVariant = 2 + static_cast<int32_t>(Rand(0) % 2u);
        } else {
            block->mMeleeCount = 0;
            block->mDodgeVariant = 1;
        }
    }
    if (IsDone(actor, ANIM_SIDESTEP)) {
        mStateInfo->mChosenVariant = 0;
        command->RequestAnimState(ANIM_LOCOMOTION);
        return STATE_IDLE;
    }
    // Written on each frame because Update has set it back to 0.
    mStateInfo->mChosenVariant = block->mDodgeVariant;
    RequestFacingTarget(actor, command, ANIM_SIDESTEP, false);
    return STATE_DODGE;
}

int32_t cNPCAIProtesterLogic::RunTaunt(cGameActor* actor, tActorCommand* command) {
    if (IsDone(actor, ANIM_TAUNT)) {
        command->RequestAnimState(ANIM_LOCOMOTION);
        return STATE_IDLE;
    }
    RequestFacingTarget(actor, command, ANIM_TAUNT, false);
    return STATE_TAUNT;
}

int32_t cNPCAIProtesterLogic::RunClearout(cGameActor* actor, tActorCommand* command) {
    if (mTarget->GetStatusInfo().IsInAnimStateSet249()) ClearTargetHitList();
    if (IsDone(actor, ANIM_CLEAROUT)) {
        command->RequestAnimState(ANIM_LOCOMOTION);
        return STATE_IDLE;
    }
    RequestFacingTarget(actor, command, ANIM_CLEAROUT, false);
    return STATE_CLEAROUT;
}

int32_t cNPCAIProtesterLogic::RunRetreat(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    if (IsFirstFrame()) NPCAIPlayAudio(actor, "RerodiProtestorHideFace", 0.0f);
    // Done on each frame of the retreat, so hits taken behind his hands do not add up and IsShotAt
    // is false when he comes out of it.
    if (mStateInfo->FindCandidate(mTarget) != nullptr) {
        ClearTargetHitList();
        block->mHitsTaken = tDamageHistory();
    }
    if (IsDone(actor, ANIM_FACE_COVER)) {
        command->RequestAnimState(ANIM_LOCOMOTION);
        return STATE_IDLE;
    }
    RequestFacingTarget(actor, command, ANIM_FACE_COVER, false);
    return STATE_RETREAT;
}

int32_t cNPCAIProtesterLogic::RunGetBetterPosition(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    const bool ambush = Tuning().mProtesterUseAmbush;
    // Both the destination and the look-out follow from the slot nearest the target. With slot 0
    // he goes to slot 3, or in an ambush to slot 1 with his eyes on slot 4.
    const int32_t q = FindNearestPositionNode(mTarget);
    const COORD3 destination = NodePosition(
        Data::POSITION_NODES, TableEntry(ambush ? AMBUSH_DESTINATION : DESTINATION, q), mTarget->GetPosition());
    block->mTargetMark = mTarget->GetPosition();
    // An ambusher keeps the goal of his first frame, and RateCharge measures against it. Without
    // the ambush the destination is worked out again on each frame and follows the target from
    // node to node.
    if (IsFirstFrame()) block->mPositionGoal = destination;
    const COORD3 goal = ambush ? block->mPositionGoal : destination;
    // An empty look-out slot leaves him looking at the target.
    const COORD3 lookOut = NodePosition(Data::POSITION_NODES, TableEntry(LOOK_OUT, q), mTarget->GetPosition());
    const float h = HeadingBetween(actor->GetPosition(), lookOut);
    const bool ok = ambush ? MoveTowards(goal, h, actor, command, ANIM_LOCOMOTION, UNSET)
                           : MoveFacingActor(goal, mTarget, actor, command, ANIM_LOCOMOTION, UNSET);
    if (!ok) return STATE_IDLE;
    // Without the ambush he does not stop on arrival. The state lasts until the mover gives up or
    // the arbitration chooses another.
    if (!ambush || FlatDistance(actor->GetPosition(), goal) >= ARRIVAL_DISTANCE) return STATE_GET_BETTER_POSITION;
    // At the ambush spot, a target in view for long enough ends the wait, and so does the
    // reposition time below. Until then he holds the look-out pose.
    if (TimeSinceSeen(mTarget) > SIGHT_DELAY) return STATE_IDLE;
    if (mClock - mStateInfo->mCurrentEnterTime > Tuning().mProtesterRepositionTime) return STATE_IDLE;
    // Asked for after the movement call, whose walking animation it replaces now that he has
    // arrived.
    cBossGoal::tParams& request = command->RequestAnimState(ANIM_LOOK_OUT);
    request.mHeading = h;
    request.mMaxTurn = TURN_SPEED;
    request.mTurnToTarget = true;
    return STATE_GET_BETTER_POSITION;
}

// Approaches by way of two flank points instead of straight on: phase 1 goes to the first, phase 2
// to the second and phase 3 at the target itself. The points are chosen once on entry and do not
// follow the target afterwards.
int32_t cNPCAIProtesterLogic::RunChase(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    const COORD3 target = mTarget->GetPosition();
    if (IsFirstFrame()) {
        const int32_t d = FindNearestPositionNode(mTarget);
        block->mFlankPoints[0] = NodePosition(Data::POSITION_NODES, TableEntry(FLANK_1, d), target);
        block->mChasePhase = 1;
        // Without nodes 4 and 5 the axis runs along z.
        const COORD3 from = NodePosition(Data::POSITION_NODES, 4, UNSET);
        const COORD3 to = NodePosition(Data::POSITION_NODES, 5, UNSET);
        COORD3 u(0.0f, 0.0f, 1.0f);
        // The direction from slot 4 to slot 5, used when both exist and are not the same point,
        // since a zero axis would have no direction.
        if (IsSet(from) && IsSet(to) && !(from == to)) u = Unit(to - from);
        const float a = mTarget->GetHeading();
        // The sign of the dot product between the target's facing and the axis. On the default
        // axis a heading of 0 gives 1 and counts as along, while a heading of PI gives -1 and
        // counts as against.
        const bool along = std::sin(a) * u.x + std::cos(a) * u.z > 0.0f;
        block->mFlankPoints[1] =
            NodePosition(Data::POSITION_NODES, TableEntry(along ? FLANK_2_ALONG : FLANK_2_AGAINST, d), target);
    }
    if (mMover != nullptr) mMover->mApproachMode = 2;
    // Under fire the detour is dropped, whichever phase he is in.
    if (IsShotAt()) block->mChasePhase = 3;
    if (block->mChasePhase == 1) {
        block->mTargetMark = target;
        MoveFacingActor(block->mFlankPoints[0], mTarget, actor, command, ANIM_LOCOMOTION, block->mTargetMark);
        // Tested after the move, so the next point is taken up on the following frame.
        if (FlatDistance(actor->GetPosition(), block->mFlankPoints[0]) < ARRIVAL_DISTANCE) block->mChasePhase = 2;
    } else if (block->mChasePhase == 2) {
        MoveFacingActor(block->mFlankPoints[1], mTarget, actor, command, ANIM_LOCOMOTION, UNSET);
        if (FlatDistance(actor->GetPosition(), block->mFlankPoints[1]) < ARRIVAL_DISTANCE) block->mChasePhase = 3;
    } else {
        MoveFacingActor(target, mTarget, actor, command, ANIM_LOCOMOTION, UNSET);
    }
    return STATE_CHASE;
}

// Runs through numbered phases: 1 is the run to the approach point, 3 the jump down and the wait
// in hiding, 5 the jump out, and 6 a short stand before idle. RateRelent treats the numbers above
// 2 as not to be interrupted.
int32_t cNPCAIProtesterLogic::RunRelent(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    const tProtesterBossTuning& tuning = Tuning();
    if (IsFirstFrame()) {
        if (std::clamp(block->mNodeCounts[Data::HIDING_NODES], 0, Data::MAX_GROUP_NODES) == 0) {
            command->RequestAnimState(ANIM_LOCOMOTION);
            return STATE_IDLE;
        }
        // If he is already in the hiding place he skips the run. The phase time is set back by
        // more than the stall wait: with a wait of 10 and the clock at 50 it becomes 39, so he
        // counts as hidden for 11 seconds and may come out without waiting.
        if (IsInFixedHideArea()) {
            block->mRelentPhase = 3;
            block->mRelentPhaseTime = mClock - tuning.mProtesterStallWait - 1.0f;
            block->mJumped = false;
        } else {
            block->mTargetMark = mTarget->GetPosition();
            NPCAIPlayAudio(actor, "RerodiProtestorRunAway", 0.0f);
            float h = 0.0f;
            const COORD3 node = FindHidePoint(actor, HIDE_SEARCH_DISTANCE, &h);
            if (!IsSet(node)) return STATE_IDLE;
            block->mHideHeading = h;
            // Both points lie along the node's heading, the jump point further out than the
            // approach point. For a heading of 0 the sine is 0 and the cosine 1, so just z
            // changes. The height is fixed and does not come from the node.
            block->mApproachPoint = COORD3(node.x + HIDE_APPROACH_OFFSET * std::sin(h), HIDE_HEIGHT,
                                           node.z + HIDE_APPROACH_OFFSET * std::cos(h));
            block->mJumpPoint =
                COORD3(block->mApproachPoint.x + HIDE_JUMP_DISTANCE * std::sin(h), block->mApproachPoint.y,
                       block->mApproachPoint.z + HIDE_JUMP_DISTANCE * std::cos(h));
            block->mRelentPhase = 1;
            block->mRelentPhaseTime = mClock;
        }
    }
    const float h = block->mHideHeading;
    // Uses the heading read at the start of this call. Phase 3 changes the stored heading further
    // down, and so it fills in its jump-out request by hand.
    const auto requestHide = [&](bool firstFrame, bool atJumpPoint) {
        cBossGoal::tParams& request = command->RequestAnimState(ANIM_HIDE);
        request.mHeading = h;
        request.mMaxTurn = PI;
        request.mTurnToTarget = true;
        request.mForce = firstFrame;
        if (atJumpPoint) {
            request.mPosition = block->mJumpPoint;
            request.mSetPosition = true;
        }
    };
    switch (block->mRelentPhase) {
        case 1: {
            // Once the target has moved more than 2 units from the mark, the mover starts over and
            // the mark is renewed. Smaller moves do not disturb the run.
            if (Distance3D(mTarget->GetPosition(), block->mTargetMark) > RELENT_TARGET_MOVED) {
                block->mTargetMark = mTarget->GetPosition();
                if (mMover != nullptr) mMover->Reset();
            }
            const bool ok =
                MoveFacingActor(block->mApproachPoint, mTarget, actor, command, ANIM_LOCOMOTION, block->mTargetMark);
            if (mMover != nullptr) {
                // Comes after the movement call because it replaces the heading that call set. He
                // should arrive turned to the hiding place and not to the target.
                mMover->SetMoveTarget(block->mApproachPoint, h, 1.0f, mMover->mTurnSpeed);
                mMover->mRunningTurnAngle = RELENT_RUN_TURN;
                mMover->mArrivalDistance = RELENT_RUN_ARRIVAL;
                mMover->mCornerFactor = RELENT_RUN_CORNERS;
                mMover->mApproachMode = 1;
            }
            if (!ok) return STATE_IDLE;
            if (FlatDistance(actor->GetPosition(), block->mApproachPoint) >= RELENT_RUN_ARRIVAL) return STATE_RELENT;
            // From here on the rating is 15. There is no phase 2, which is why RateRelent can test
            // for more than 2.
            block->mRelentPhase = 3;
            block->mRelentPhaseTime = mClock;
            // The collision mask and the fall check are switched off so that neither gets in the
            // way while the animation carries him down.
            SetCollisionFilter(actor, 0);
            actor->GetStatusInfo().mFallCheck.mNoFall = true;
            requestHide(false, false);
            return STATE_RELENT;
        }
        case 3: {
            if (!tActorCommand::IsInAnimState(actor, ANIM_LOCOMOTION)) {
                // Jumping down into the hiding place.
                requestHide(false, false);
                if (mAnimState == ANIM_HIDE && mAnimNormalizedTime > HIDE_DONE_FRACTION)
                    SetCollisionFilter(actor, NPC_PROXY_MASK);
                if (!IsDone(actor, ANIM_HIDE)) return STATE_RELENT;
                // The animation has moved the body, so the actor is now put at the point where the
                // jump ends, facing the other way, ready to come out.
                PlaceProxy(actor, block->mJumpPoint, h + PI);
                actor->GetStatusInfo().mAnimRequest.Init();
                command->RequestAnimState(ANIM_LOCOMOTION);
                // The hidden time counts from the landing, not from the start of the jump.
                block->mRelentPhaseTime = mClock;
                block->mJumped = false;
                return STATE_RELENT;
            }
            // Hidden: out again beside the target once it comes near his nearest hiding place.
            command->RequestAnimState(ANIM_LOCOMOTION);
            float nearHeading = 0.0f;
            // Searched from the target's place, so he may come out of another hole than the one he
            // went into. Without a node the coordinates are so large that the squares overflow to
            // infinity, the nearness test fails, and the stall wait is what brings him out.
            const COORD3 near = FindHidePoint(mTarget, 0.0f, &nearHeading);
            const float dx = near.x - mTarget->GetPosition().x, dz = near.z - mTarget->GetPosition().z;
            const float s = dx * dx + dz * dz;
            const float hidden = mClock - block->mRelentPhaseTime;
            // A hit during the first 2 seconds of hiding lets him leave even if the target is
            // outside the area. The window is the hidden time itself, so older hits do not count,
            // and the minimum of -1 leaves in those from no distance at all.
            const bool early = hidden <= RELENT_EARLY_SECONDS && mTargeting != nullptr &&
                               mTargeting->CountRecentHitsAll(hidden, -1.0f, NO_LIMIT) > 0;
            if (!IsInBattleArea(mTarget) && !early) return STATE_RELENT;
            // The squared distance is held against the range itself, as the fight was tuned.
            if ((hidden <= RELENT_EARLY_SECONDS || !(s < tuning.mProtesterChargeRange)) &&
                hidden <= tuning.mProtesterStallWait && !block->mJumped)
                return STATE_RELENT;
            // Coming out takes two frames. The first moves him to the new hole and sets the flag.
            // On the next, the flag lets him past the waiting test above, and the jump starts from
            // a place that is already settled.
            if (!block->mJumped) {
                block->mJumped = true;
                if (IsSet(near)) {
                    block->mHideHeading = nearHeading;
                    block->mApproachPoint = COORD3(near.x + HIDE_APPROACH_OFFSET * std::sin(nearHeading), HIDE_HEIGHT,
                                                   near.z + HIDE_APPROACH_OFFSET * std::cos(nearHeading));
                    block->mJumpPoint = COORD3(block->mApproachPoint.x + HIDE_JUMP_DISTANCE * std::sin(nearHeading),
                                               block->mApproachPoint.y,
                                               block->mApproachPoint.z + HIDE_JUMP_DISTANCE * std::cos(nearHeading));
                    PlaceProxy(actor, block->mJumpPoint, nearHeading);
                }
                return STATE_RELENT;
            }
            SetCollisionFilter(actor, 0);
            actor->GetStatusInfo().mFallCheck.mNoFall = true;
            block->mRelentPhase = 5;
            block->mRelentPhaseTime = mClock;
            // He jumped in along one heading and comes out along the opposite one. Phase 5 reads
            // the turned value when it repeats the request.
            block->mHideHeading = WrapAngle(block->mHideHeading + PI);
            cBossGoal::tParams& request = command->RequestAnimState(ANIM_HIDE);
            request.mHeading = block->mHideHeading;
            request.mMaxTurn = PI;
            request.mTurnToTarget = true;
            request.mForce = true;
            // The starting place is sent with the request, so the jump begins exactly at the hole.
            request.mPosition = block->mJumpPoint;
            request.mSetPosition = true;
            return STATE_RELENT;
        }
        case 5: {
            requestHide(false, false);
            if (mAnimState == ANIM_HIDE && mAnimNormalizedTime > HIDE_DONE_FRACTION)
                SetCollisionFilter(actor, NPC_PROXY_MASK);
            if (!IsDone(actor, ANIM_HIDE)) return STATE_RELENT;
            // The animation ends away from where the actor still stands, so he is moved to the
            // jump-out locator before the walk takes over. Without this he would snap back to the
            // hole.
            PlaceProxy(actor, BossUtilGetBonePosition(actor, LOCATOR_JUMP_OUT), actor->GetHeading());
            // Falls are looked for again only after he has been put down outside.
            actor->GetStatusInfo().mFallCheck.mNoFall = false;
            block->mRelentPhase = 6;
            block->mRelentPhaseTime = mClock;
            return STATE_RELENT;
        }
        default:
            HoldFacing(mTarget, actor, command, ANIM_LOCOMOTION);
            return mClock - block->mRelentPhaseTime > STAND_SECONDS ? STATE_IDLE : STATE_RELENT;
    }
}

// Phase 1 is the run. On contact it leads to 2, the wait for the grab, or to 3, the striking
// finish; on a miss to 4, the stop. Phase 5 is the grab itself, and 3, 4 and 5 all end in 6, a
// short stand before idle.
int32_t cNPCAIProtesterLogic::RunCharge(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    const bool first = IsFirstFrame();
    if (first) {
        // Must be read before the history is emptied further down, because IsShotAt looks at that
        // history.
        bool variant = TimeSinceBossState(actor, STATE_RETREAT) <= HIT_WINDOW || IsShotAt();
        // The variant ends in a grab and is kept for players. A player outside the battle area
        // gets it whatever the first test said.
        if (!mTarget->IsPlayer())
            variant = false;
        else if (!IsInBattleArea(mTarget))
            variant = true;
        block->mChargeVariant = variant;
        block->mChargePhase = 1;
        block->mChargeResult = 0;
        block->mFacingEachOther = false;
        block->mChargePhaseTime = 0.0f;
        block->mHiddenHeldObject.Clear();
        block->mTargetCarrying = false;
        ClearTargetHitList();
        block->mHitsTaken = tDamageHistory();
    }
    const bool variant = block->mChargeVariant;
    const int32_t run = variant ? ANIM_CHARGE_RUN_B : ANIM_CHARGE_RUN;
    const int32_t finish = variant ? ANIM_CHARGE_FINISH_B : ANIM_CHARGE_FINISH;
    const int32_t stop = variant ? ANIM_CHARGE_STOP_B : ANIM_CHARGE_STOP;
    cHumanStatusInfo& target = mTarget->GetStatusInfo();
    cScene* scene = mActiveScene != nullptr ? mActiveScene : actor->GetGameScene();
    switch (block->mChargePhase) {
        case 1: {
            // Remembered for the whole run, because a target that carried something at any moment
            // of it is not grabbed or struck, even if its state has changed by the end.
            if (target.IsCarryingState()) block->mTargetCarrying = true;
            if (!IsDone(actor, run)) {
                RequestFacingTarget(actor, command, run, first);
                return STATE_CHARGE;
            }
            // Contact is judged once, when the run animation is done: the target either has a hit
            // waiting or is already in a struck state.
            const bool hit = target.mPendingHit || target.IsInAnimStateSet21(target.GetCurrentAnimState());
            if (hit && !block->mTargetCarrying) {
                if (variant) {
                    const float a = actor->GetHeading(), b = mTarget->GetHeading();
                    // The dot product of the two headings. Headings of 0 and PI give -1, so the
                    // two face each other. Equal headings give 1, and he has come from behind. The
                    // result picks the pair of grab animations and the release.
                    block->mFacingEachOther = std::sin(a) * std::sin(b) + std::cos(a) * std::cos(b) < 0.0f;
                    HoldFacing(mTarget, actor, command, ANIM_LOCOMOTION);
                    block->mChargePhase = 2;
                } else {
                    RequestFacingTarget(actor, command, finish, false);
                    block->mChargePhase = 3;
                }
            } else {
                RequestFacingTarget(actor, command, stop, false);
                block->mChargePhase = 4;
            }
            block->mChargePhaseTime = mClock;
            return STATE_CHARGE;
        }
        case 2: {
            HoldFacing(mTarget, actor, command, ANIM_LOCOMOTION);
            // The grab waits until the target is really in its struck state, since the partner
            // action is played on both together.
            if (target.IsInAnimStateSet21(target.GetCurrentAnimState())) {
                const bool facing = block->mFacingEachOther;
                // Where the target stands as the grab begins is where it is let go should the
                // charge end before the hold does.
                block->mReleasePoint = mTarget->GetPosition();
                block->mReleaseHeading = mTarget->GetHeading();
                BossUtilPostBossMinigame(actor, mTarget, 0, 0, 0.0f, 1);
                BossUtilRequestPartnerAction(mTarget, actor, facing ? ANIM_TARGET_GRABBED_FACING : ANIM_TARGET_GRABBED,
                                             facing ? ANIM_CHARGE_FINISH_B : ANIM_GRAB, mTarget->GetPosition(),
                                             facing ? WrapAngle(actor->GetHeading() + PI) : actor->GetHeading(),
                                             PARTNER_FLAGS);
                cDynamicProp* held = target.GetHeldObject();
                // What the target holds is hidden during the grab unless its transform is flagged
                // to stay visible. The handle is kept so that phase 5 can show the same object
                // again.
                if (held != nullptr &&
                    (held->mTransform == nullptr || (held->mTransform->mFlag & KEEP_VISIBLE_FLAG) == 0)) {
                    block->mHiddenHeldObject = tPropHandle::Of(held);
                    held->SetHidden(true, scene, 1);
                }
                block->mChargePhase = 5;
                // Recorded as the grab starts, so RateRelent knows of it however the charge ends.
                block->mChargeResult = 5;
            }
            block->mChargePhaseTime = mClock;
            return STATE_CHARGE;
        }
        case 3:
        case 4: {
            const int32_t anim = block->mChargePhase == 3 ? finish : stop;
            if (!IsDone(actor, anim)) {
                RequestFacingTarget(actor, command, anim, false);
                return STATE_CHARGE;
            }
            HoldFacing(mTarget, actor, command, ANIM_LOCOMOTION);
            // The result takes over the phase number, 3 for a strike and 4 for a miss, and must be
            // stored before the phase moves on. RateRelent answers the 3 and not the 4.
            block->mChargeResult = block->mChargePhase;
            block->mChargePhase = 6;
            block->mChargePhaseTime = mClock;
            return STATE_CHARGE;
        }
        case 5: {
            const bool facing = block->mFacingEachOther;
            const int32_t grab = facing ? ANIM_CHARGE_FINISH_B : ANIM_GRAB;
            // Both the wanted and the current animation must be the grab. Otherwise the time could
            // belong to the animation before it, and a late value there would end the grab before
            // it began.
            if (mDesiredAnimState == grab && mAnimState == grab && mAnimNormalizedTime >= GRAB_END_FRACTION) {
                // The shared script and the pending hits are cleared before the release request,
                // so the old grab does not act on the target after it is let go.
                BossUtilClearPartnerScriptInfo(actor, mTarget);
                BossUtilClearPendingHit(mTarget);
                BossUtilClearPendingHit(actor);
                if (CanEngage(mTarget)) {
                    const COORD3& at = mTarget->GetPosition();
                    target.SetAnimRequest(facing ? ANIM_TARGET_RELEASED_FACING : ANIM_TARGET_RELEASED, nullptr, nullptr,
                                          0, at.x, at.y, at.z, mTarget->GetHeading(), RELEASE_FLAGS);
                }
                BossUtilEndBossMinigame(actor, mTarget, false);
                // The handle gives null if the object has gone in the meantime.
                if (cDynamicProp* hidden = block->mHiddenHeldObject.Get()) hidden->SetHidden(false, scene, 1);
                block->mHiddenHeldObject.Clear();
                HoldFacing(mTarget, actor, command, ANIM_LOCOMOTION);
                block->mChargePhase = 6;
                block->mChargePhaseTime = mClock;
                return STATE_CHARGE;
            }
            // While the grab runs, the command is filled from the animation request he already
            // has, so this frame's command does not replace the grab.
            FillScriptFromRequest(actor->GetStatusInfo().mAnimRequest, *command);
            ClearTargetHitList();
            return STATE_CHARGE;
        }
        default:
            MoveFacingActor(actor->GetPosition(), mTarget, actor, command, ANIM_LOCOMOTION, UNSET);
            return mClock - block->mChargePhaseTime > STAND_SECONDS ? STATE_IDLE : STATE_CHARGE;
    }
}

// ---- The listener ----

void cNPCAIProtesterLogic::OnPlayerKnockedA(tAIWord attacker, tAIWord victim, tAIWord weapon, tAIWord hitType,
                                            tAIWord damage, tAIWord detail) {
    if (GetActiveBattleWithIndex(BATTLE_INDEX) == nullptr) return;
    cNPCAIBossLogic::OnPlayerKnockedA(attacker, victim, weapon, hitType, damage, detail);
    // The listener words carry the two actors as plain pointers.
    auto* boss = reinterpret_cast<cGameActor*>(attacker);
    const auto* player = reinterpret_cast<const cGameActor*>(victim);
    Data* block = IsMyBoss(boss) ? ProtesterBlockOf(boss) : nullptr;
    if (block == nullptr) return;
    // The damage arrives as the bit pattern of a float in the low 32 bits. The word 0x41200000
    // means 10.0, whereas converting it as a number would give 1092616192.
    const float amount = std::bit_cast<float>(static_cast<uint32_t>(static_cast<uintptr_t>(damage)));
    // The distance at the moment of the blow is stored with it, because the ratings later ask for
    // hits within a range. A missing player counts as distance 0.
    block->mHitsDealt.Add(amount, player != nullptr ? Distance3D(boss->GetPosition(), player->GetPosition()) : 0.0f);
    const auto* at = reinterpret_cast<const COORD3*>(detail);
    // A blow dealt during the relent state comes from his jumps, and gets its own sound at the
    // point of the hit.
    if (CurrentStateOf(boss) != STATE_RELENT || at == nullptr) return;
    cAudioEvent event("ProtesterJumpInHitBody");
    event.SetPosition(*at);
    cAudioManager::Instance().PostEvent(event, 0);
}

void cNPCAIProtesterLogic::OnActorKilled(cGameActor* killer, cProp* killerProp, cGameActor* killed) {
    (void)killer;
    (void)killerProp;
    if (GetActiveBattleWithIndex(BATTLE_INDEX) == nullptr || killed == nullptr || mStateInfo == nullptr) return;
    // Done for his present target alone, so that a hit still waiting on it is not acted on after
    // its death.
    if (killed == mStateInfo->mTargeting.mTarget.Get()) BossUtilClearPendingHit(killed);
}

void cNPCAIProtesterLogic::OnBossHitByNPC(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType,
                                          float damage, const COORD3* detail) {
    (void)weapon;
    (void)detail;
    if (GetActiveBattleWithIndex(BATTLE_INDEX) == nullptr) return;
    // The shared damage count is kept for each victim that is reported. The history below is
    // filled just when the victim is this boss.
    AccumulateDamage(attacker, victim, hitType, damage);
    Data* block = IsMyBoss(victim) ? ProtesterBlockOf(victim) : nullptr;
    if (block == nullptr) return;
    // An unknown attacker is entered at distance 0, so the hit cannot pass for a shot from afar in
    // IsShotAt.
    block->mHitsTaken.Add(damage,
                          attacker != nullptr ? Distance3D(victim->GetPosition(), attacker->GetPosition()) : 0.0f);
}

void cNPCAIProtesterLogic::OnWeaponHitObjectB(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType,
                                              float damage, const COORD3* detail) {
    // These hits go into the same history, so the ratings make no difference between the two kinds
    // of report.
    OnBossHitByNPC(attacker, victim, weapon, hitType, damage, detail);
}

// Draws the outline of the battle area, coloured by whether the target is inside, and returns the
// number of lines drawn.
int32_t cNPCAIProtesterLogic::DebugDisplay(cZoneDebugDrawer& drawer) {
    const Data* block = Block();
    if (mClock == 0.0f || block == nullptr) return 0;
    const int32_t count = std::clamp(block->mNodeCounts[Data::AREA_NODES], 0, Data::MAX_GROUP_NODES);
    const uint32_t colour = IsInBattleArea(mTarget) ? AREA_INSIDE_COLOUR : AREA_OUTSIDE_COLOUR;
    int32_t lines = 0;
    for (int32_t i = 0; i < count; ++i) {
        const cBossNode* from = BattleNodeAt(mActiveScene, block->mNodeGroups[Data::AREA_NODES][i]);
        // The remainder closes the outline: with 4 nodes the last line runs from 3 back to 0. With
        // no nodes the loop does not run, so there is no division by 0.
        const cBossNode* to = BattleNodeAt(mActiveScene, block->mNodeGroups[Data::AREA_NODES][(i + 1) % count]);
        // A node that cannot be found leaves a gap of two lines and does not end the drawing.
        if (from == nullptr || to == nullptr) continue;
        drawer.DrawLine(from->mLocation, to->mLocation, colour);
        ++lines;
    }
    return lines;
}

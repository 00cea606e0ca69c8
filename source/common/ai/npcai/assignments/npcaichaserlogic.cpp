// The chaser's desires, his node scoring, his states and his listener.
#include "source/common/ai/npcai/assignments/npcaichaserlogic.h"

#include <algorithm>
#include <cmath>

#include "library/audiolib/common/audioevent.h"
#include "source/common/ai/battlemanager/battlehighrollers.h"
#include "source/common/ai/battlemanager/battleutil.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/npcai/bossstates/bosskindblocks.h"
#include "source/common/ai/npcai/bossstates/npcaibossmover.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/util/bossgeometry.h"
#include "source/common/ai/npcai/util/bossnodes.h"
#include "source/common/ai/npcai/util/bosssight.h"
#include "source/common/ai/npcai/util/npcaibossutil.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/levelobjects.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/scene.h"

namespace {

using Data = cChaserBossData;
using Logic = cNPCAIChaserLogic;

const tMagicianTwoBossTuning& Tuning() { return gMagicianTwoBossTuning; }

using bossgeometry::Distance3D;
using bossgeometry::FlatDistanceSq;
using bossgeometry::HeadingBetween;
using bossgeometry::Raised;

// The unit vector, straight along +z for a zero one.
COORD3 UnitOr(const COORD3& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0.0f ? COORD3(v.x / length, v.y / length, v.z / length) : COORD3(0.0f, 0.0f, 1.0f);
}

// A history emptied of its entries; its clock runs on.
void Empty(tDamageHistory& history) {
    // Assigning a fresh history replaces the clock together with the entries, so the clock is
    // saved first and put back. Update only ever adds dt to it.
    const float clock = history.mCurrentTime;
    history = tDamageHistory();
    history.mCurrentTime = clock;
}

// The best state by desire: a later state replaces the best only with a strictly greater desire.
struct tDesire {
    // A desire of 0 means "not wanted": ChooseState starts the value at 2 or 13, so an offer of 0
    // can't win.
    int32_t mState;
    int32_t mValue;
    void Offer(int32_t state, int32_t value) {
        if (value > mValue) {
            mState = state;
            mValue = value;
        }
    }
};

// Reaches the block through the actor itself instead of mStateInfo, so the listener methods can
// use it for the actor named in an event. The cast relies on KIND being the key under which a
// cChaserBossData is stored.
Data* ChaserBlockOf(const cGameActor* actor) {
    cNPCStatusInfo* npc = actor != nullptr ? const_cast<cGameActor*>(actor)->GetNPCStatusInfo() : nullptr;
    return npc != nullptr ? static_cast<Data*>(npc->mBossStateInfo.GetKindBlock(Logic::KIND)) : nullptr;
}

// The state the actor's main controller is heading for.
int32_t DesiredAnimOf(const cGameActor* actor) {
    // Gives -1 when there is no actor or no main controller. RunTaunt and RunClearout ask it about
    // the chaser himself, RunRelent about the target.
    const cAnimStateController* main =
        actor != nullptr ? actor->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER) : nullptr;
    return main != nullptr ? main->mDesiredState : -1;
}

}  // namespace

// ---- Reading the bound chaser ----

Data* cNPCAIChaserLogic::Block() const {
    // Null while no boss is bound or the block is missing. The Run methods dereference the result
    // unchecked; they may do so because RunState holds the chaser in idle while Block() is null.
    return mStateInfo != nullptr ? static_cast<Data*>(mStateInfo->GetKindBlock(KIND)) : nullptr;
}

bool cNPCAIChaserLogic::IsFirstFrame() const { return mStateInfo != nullptr && mStateInfo->mStateChanged; }

bool cNPCAIChaserLogic::IsDone(const cGameActor* actor, int32_t animState) const {
    return tActorCommand::IsAnimStateFinishing(actor, animState);
}

float cNPCAIChaserLogic::HeightDifference() const {
    // A missing side gives no height difference, so a height limit alone does not rule anything
    // out. FlatDistanceToTarget answers the same case with NO_LIMIT, the value that also serves as
    // the open upper bound of the damage windows.
    if (mActor == nullptr || mTarget == nullptr) return 0.0f;
    return std::fabs(mTarget->GetPosition().y - mActor->GetPosition().y);
}

float cNPCAIChaserLogic::FlatDistanceToTarget() const {
    if (mActor == nullptr || mTarget == nullptr) return NO_LIMIT;
    return std::sqrt(FlatDistanceSq(mActor->GetPosition(), mTarget->GetPosition()));
}

bool cNPCAIChaserLogic::IsTargetDown() const {
    return mTarget != nullptr && mTarget->GetStatusInfo().IsInAnimStateSet156();
}

bool cNPCAIChaserLogic::IsBomberAlive() const {
    const cBattleInterface* battle = GetActiveBattle();
    const cGameActor* bomber = battle != nullptr ? battle->GetBossActor(cBattleHighRollers::BOMBER_SLOT) : nullptr;
    // Also false when there is no battle or the slot is empty. IsEscapeWanted and IsClearoutWanted
    // then use the higher thresholds meant for a chaser without the bomber.
    return bomber != nullptr && !bomber->GetStatusInfo().mDead;
}

bool cNPCAIChaserLogic::IsTargetOutFor(float seconds) const {
    return GetTargetZone() == ZONE_NONE && TimeSinceZoneChange() > seconds;
}

bool cNPCAIChaserLogic::HasNoRecentContact(const Data& block) const {
    // Contact is measured by summed damage, dealt or taken, so a hit of zero damage does not
    // count. The lower distance bound of -1 lies below the 0 that the listener stores when the
    // other actor is unknown, which keeps those hits in the sum.
    const float window = Tuning().mPlayerContactTimer;
    return block.mDamageTaken.SumInWindow(window, -1.0f, NO_LIMIT) == 0.0f &&
           block.mDamageDealt.SumInWindow(window, -1.0f, NO_LIMIT) == 0.0f;
}

cDynamicProp* cNPCAIChaserLogic::BlockingProp(const Data& block) const { return block.mBlockingProp.Get(); }

void cNPCAIChaserLogic::ClearContacts() {
    for (tContact& contact : mContacts) contact = tContact();
}

// ---- The frame ----

void cNPCAIChaserLogic::Reset() {
    // The boss logic's own fields only: the binding must not outlive the boss it was made for. The
    // target zone and the memory the magicians share stay as they are.
    cNPCAIBossLogic::Reset();
    mTargetDistanceSquared = NO_TARGET_DISTANCE_SQ;
}

void cNPCAIChaserLogic::GatherNodes(Data& block) {
    const cBattleInterface* battle = GetActiveBattle();
    // Returning here leaves mNodeCount at NOT_GATHERED, so Update tries again on the next frame.
    // Once a battle has answered, even a count of 0 is kept and the search is not repeated.
    if (battle == nullptr) return;
    cLevelBossNode* found[MAX_NODES] = {};
    const int32_t count = std::clamp(battle->FindNodes(KIND, NODE_TYPE, found, MAX_NODES), 0, MAX_NODES);
    block.mNodeCount = count;
    block.mAmbushNodeCount = 0;
    // Runs over the whole array, not just the found nodes, so that entries past the count hold
    // BOSS_NO_ID and no leftover index.
    for (int32_t i = 0; i < MAX_NODES; ++i) {
        block.mNodes[i] = i < count ? BattleNodeIndexOf(mActiveScene, found[i]) : BOSS_NO_ID;
        const cBossNode* node = i < count ? BattleNodeAt(mActiveScene, block.mNodes[i]) : nullptr;
        // The ambush positions are packed without gaps, so their indices need not match mNodes. If
        // the second of three nodes can't be resolved, mAmbushNodes holds two positions, the first
        // and the third.
        if (node != nullptr) block.mAmbushNodes[block.mAmbushNodeCount++] = node->mLocation;
    }
}

void cNPCAIChaserLogic::Update(cGameActor* actor, float dt) {
    UpdateTargetZone(mTarget);
    if (Data* block = Block()) {
        // Kept squared to spare the root; DesireChase and DesireCharge square their tuning
        // distances before comparing.
        mTargetDistanceSquared = mTarget != nullptr && actor != nullptr
                                     ? FlatDistanceSq(actor->GetPosition(), mTarget->GetPosition())
                                     : NO_TARGET_DISTANCE_SQ;
        if (block->mNodeCount == Data::NOT_GATHERED) GatherNodes(*block);
        block->mSeesTarget = actor != nullptr && mTarget != nullptr &&
                             IsLineOfSightFromActor(actor, mTarget->GetStatusInfo().mPosition, SIGHT_RAISE, false);
        block->mChargeTimer += dt;
        block->mObstacleTimer += dt;
        // The histories have clocks of their own, apart from mClock, and both must advance here
        // for the damage windows to move on.
        block->mDamageTaken.mCurrentTime += dt;
        block->mDamageDealt.mCurrentTime += dt;
        // Bumps are counted by OnNotify10 within one window and dropped at its end, so scattered
        // touches don't add up. The length for the next window is read from the tuning only here.
        if (block->mObstacleTimer >= block->mObstacleWindow) {
            block->mObstacleTimer = 0.0f;
            block->mObstacleWindow = Tuning().mObstacleContactTimer;
            ClearContacts();
        } else {
            // Takes the first entry in table order with more than BLOCKING_CONTACTS bumps, not the
            // one with the most. The handle outlives the window: it stays set until RunMelee or
            // RunMove clears it or the prop is gone.
            for (const tContact& contact : mContacts) {
                cDynamicProp* prop = contact.mProp.Get();
                if (prop == nullptr || contact.mCount <= BLOCKING_CONTACTS) continue;
                block->mBlockingProp = tPropHandle::Of(prop);
                break;
            }
        }
    }
    if (mMover == nullptr) return;
    // These are the defaults for every state. RunChase and RunCharge write their own arrival
    // distance and approach mode over them, and setting them again here keeps a charge's values
    // from lingering in the next state.
    mMover->mArrivalDistance = Tuning().mStopDist;
    mMover->mMoveSpeed = 1.0f;
    mMover->mTurnSpeed = Tuning().mTurnSpeed;
    mMover->mApproachMode = 0;
    mMover->mLookAheadDistance = LOOK_AHEAD;
    // Only the flight steers around players; the other states have to be able to close in on one.
    mMover->mAvoidPlayers = CurrentStateId() == STATE_RELENT;
    mMover->mAvoidBosses = true;
    mMover->mAvoidNPCs = true;
    mMover->SetMode(true);
    // Done once each time the flag is found set: the mover is reset and the flag lowered, so later
    // frames keep their path.
    if (mMover->mNavMeshSnapping) {
        mMover->Reset();
        mMover->mNavMeshSnapping = false;
    }
}

// Returns the state he should be in next. The order is fixed: the hold first, then the desires,
// then the body of the current state. Everything after the hold may count on a target and a block
// being there.
int32_t cNPCAIChaserLogic::RunState(int32_t state, cGameActor* actor, tActorCommand* command) {
    const cBattleInterface* battle = GetActiveBattle();
    // Without a battle he still acts; only a running battle's first seconds hold him.
    const bool held = Tuning().mDisable || mTarget == nullptr || Block() == nullptr ||
                      (battle != nullptr && battle->mElapsed < gMagicianZoneBossTuning.mBattleStartDelay);
    // While held he is sent to his own position with a heading towards the target, so he turns
    // without leaving the spot.
    if (held) {
        if (mTarget != nullptr)
            MoveTo(actor->GetPosition(), HeadingBetween(actor->GetPosition(), mTarget->GetPosition()));
        RequestStance(command);
        return STATE_IDLE;
    }
    // A state's first frame runs its body; the desires are weighed from the next one on.
    if (!IsFirstFrame()) {
        const int32_t winner = ChooseState(state);
        // When another state wins, the current body is skipped for this frame and the winner is
        // returned at once. Work that must happen on leaving therefore belongs in OnStateChange,
        // not at the end of a Run method.
        if (winner != state) return winner;
    }
    switch (state) {
        case STATE_MOVE: return RunMove(actor, command);
        case STATE_CHASE: return RunChase(actor, command);
        case STATE_MELEE: return RunMelee(actor, command);
        case STATE_CHARGE: return RunCharge(actor, command);
        case STATE_RELENT: return RunRelent(actor, command);
        case STATE_TAUNT: return RunTaunt(actor, command);
        case STATE_CLEAROUT: return RunClearout(actor, command);
        case STATE_VULNERABLE: return RunVulnerable(actor, command);
        case STATE_REACT_TO_HIT: return RunHit(actor, command);
        case STATE_DEAD: return RunDead(actor, command);
        case STATE_DEBUG: return RunDebug(actor, command);
        // Idle has no body of its own. ChooseState yields at least STATE_MOVE, so idle lasts only
        // until the desires are weighed again, and returning it from a body means "choose afresh".
        default: RequestStance(command); return STATE_IDLE;
    }
}

void cNPCAIChaserLogic::OnStateChange(int32_t oldState, int32_t newState) {
    (void)newState;
    Data* block = Block();
    if (block == nullptr) return;
    // RunRelent picks a node only when none is chosen, so the old one is dropped here to make the
    // next flight choose again.
    if (oldState == STATE_RELENT) block->mChosenNode = BOSS_NO_ID;
    // A negative time marks the battle's clearout request as served. Left in place, it would make
    // IsClearoutWanted true again for as long as its window lasts.
    if (oldState == STATE_CLEAROUT)
        if (cBattleHighRollers* battle = GetMagiciansBattle())
            battle->mClearoutTime[cBattleHighRollers::CHASER_SLOT] = -1.0f;
    // Damage taken while he was vulnerable is forgotten, so it can't set off a clearout or an
    // escape the moment he recovers.
    if (oldState == STATE_VULNERABLE) Empty(block->mDamageTaken);
}

// ---- The desires ----

int32_t cNPCAIChaserLogic::ChooseState(int32_t state) {
    const bool dead = mActor != nullptr && mActor->GetStatusInfo().mDead;
    // Moving at 2 is the fallback when nothing else is wanted. Death at 13 lies above every offer
    // below, the highest being the debug state's 12, so a dead chaser can't be drawn into another
    // state.
    tDesire best{dead ? STATE_DEAD : STATE_MOVE, dead ? 13 : 2};
    best.Offer(STATE_TAUNT, DesireTaunt(state));
    best.Offer(STATE_CHASE, DesireChase());
    best.Offer(STATE_MELEE, DesireMelee(state));
    best.Offer(STATE_CHARGE, DesireCharge(state));
    best.Offer(STATE_RELENT, DesireRelent(state));
    best.Offer(STATE_VULNERABLE, DesireVulnerable(state));
    best.Offer(STATE_CLEAROUT, DesireClearout(state));
    best.Offer(STATE_REACT_TO_HIT, DesireReactToHit(state));
    if (Tuning().mUseDebugTask) best.Offer(STATE_DEBUG, 12);
    return best.mState;
}

int32_t cNPCAIChaserLogic::DesireTaunt(int32_t state) const {
    // The state holds its own desire until its body ends it. At 7 it beats the flight at 6, which
    // a downed target also calls for, but it does not break off a running charge at 8.
    if (state == STATE_TAUNT) return 7;
    if (!BossStateDelayElapsed(mActor, STATE_TAUNT)) return 0;
    // He taunts over a strike by another attacker, not over his own. The striker and the time come
    // from OnPlayerKnockedA through sMemory.
    return IsTargetDown() && mClock - sMemory.mLastStrikeTime < RECENT_STRIKE_SECONDS &&
                   sMemory.mLastStriker.Get() != mActor
               ? 7
               : 0;
}

int32_t cNPCAIChaserLogic::DesireChase() const {
    const Data* block = Block();
    if (block == nullptr || HeightDifference() > Tuning().mMaxHeightDifForMelee) return 0;
    const float inner = Tuning().mTauntDistanceMin, outer = Tuning().mTauntDistanceMax;
    // Both ends of the band are exclusive and compared as squares: with limits of, say, 10 and 30,
    // the squared distance must lie between 100 and 900.
    if (block->mSeesTarget && mTargetDistanceSquared > inner * inner && mTargetDistanceSquared < outer * outer)
        return 3;
    // Without recent contact he chases at any distance and without seeing the target, so a fight
    // that has gone quiet starts again.
    return HasNoRecentContact(*block) ? 3 : 0;
}

int32_t cNPCAIChaserLogic::DesireMelee(int32_t state) const {
    const Data* block = Block();
    // A blocking prop makes him strike wherever the target is; height and range are not looked at.
    // A melee under way likewise keeps its desire when the target steps out of reach.
    if (state == STATE_MELEE || (block != nullptr && BlockingProp(*block) != nullptr)) return 4;
    if (HeightDifference() > Tuning().mMaxHeightDifForMelee) return 0;
    return FlatDistanceToTarget() <= Tuning().mMeleeRange ? 4 : 0;
}

int32_t cNPCAIChaserLogic::DesireCharge(int32_t state) const {
    // Starting a charge is worth 5 but a running one 8. A flight at 6 or a taunt at 7 can thus
    // keep a charge from beginning, yet neither interrupts it once begun; vulnerability at 9 and
    // anything higher still does.
    if (state == STATE_CHARGE) return 8;
    const Data* block = Block();
    if (block == nullptr || !block->mSeesTarget) return 0;
    const float inner = Tuning().mTauntDistanceMin, outer = Tuning().mTauntDistanceMax;
    const bool inBand = mTargetDistanceSquared > inner * inner && mTargetDistanceSquared < outer * outer;
    // RunCharge resets the timer and sets the interval on its first frame, so the pause is counted
    // from the start of the last charge, not from its end.
    return inBand && block->mChargeTimer >= block->mChargeInterval ? 5 : 0;
}

int32_t cNPCAIChaserLogic::DesireRelent(int32_t state) const {
    if (state == STATE_RELENT) return 6;
    return IsEscapeWanted() ? 6 : 0;
}

int32_t cNPCAIChaserLogic::DesireVulnerable(int32_t state) const {
    if (state == STATE_VULNERABLE) return 9;
    const Data* block = Block();
    if (block == nullptr || !BossStateDelayElapsed(mActor, STATE_VULNERABLE)) return 0;
    // A time of 0 means no request. RunVulnerable writes it back to 0 when its animation ends,
    // which keeps the rest of the window from starting the state again.
    return block->mVulnerableTime > 0.0f && mClock - block->mVulnerableTime < VULNERABLE_SECONDS ? 9 : 0;
}

int32_t cNPCAIChaserLogic::DesireClearout(int32_t state) const {
    if (state == STATE_CLEAROUT) return 11;
    return IsClearoutWanted(state) ? 11 : 0;
}

int32_t cNPCAIChaserLogic::DesireReactToHit(int32_t state) const {
    const Data* block = Block();
    if (block == nullptr || mActor == nullptr || !mActor->GetStatusInfo().mPendingHit) return 0;
    // Flight and clearout shrug hits off. So does a charge for as long as mChargeCooldownUntil,
    // set by a cornered RunRelent, lies ahead of the clock.
    if (state == STATE_RELENT || state == STATE_CLEAROUT) return 0;
    if (state == STATE_CHARGE && block->mChargeCooldownUntil > mClock) return 0;
    // Zero while the hit animation plays or is already being headed for, so a further hit does not
    // ask for it a second time.
    return mAnimState != ANIM_HIT && mDesiredAnimState != ANIM_HIT ? 10 : 0;
}

// The order of the tests matters. A downed target or heavy damage from afar calls for escape even
// when the target stands in the circles zone; the tests after the zone check do not.
bool cNPCAIChaserLogic::IsEscapeWanted() const {
    const Data* block = Block();
    if (block == nullptr) return false;
    if (IsTargetDown()) return true;
    const float window = Tuning().mTakeDamageTimer, range = Tuning().mChargeAttackRange;
    // Counts only damage from hits struck from beyond the charge range, and only while the target
    // is still out there: he retreats from someone he can't reach with a charge strike.
    if (block->mDamageTaken.SumInWindow(window, range, NO_LIMIT) >= ESCAPE_DAMAGE && FlatDistanceToTarget() > range)
        return true;
    if (GetTargetZone() == ZONE_CIRCLES) return false;
    if (IsTargetGone()) return true;
    // With the bomber alive a single hit is enough. Alone he endures more: a tuning value of 3
    // gives 2 * 3 - 2 = 4 hits.
    const int32_t needed = IsBomberAlive() ? 1 : 2 * Tuning().mNumHitsB4Escape - 2;
    // The hits must lie in the longer window while the last QUIET_HIT_SECONDS are free of any, so
    // he slips away in a lull and not in the middle of a combo.
    return block->mDamageTaken.CountInWindow(window, -1.0f, NO_LIMIT) >= needed &&
           block->mDamageTaken.CountInWindow(QUIET_HIT_SECONDS, -1.0f, NO_LIMIT) == 0;
}

bool cNPCAIChaserLogic::IsClearoutWanted(int32_t state) const {
    const Data* block = Block();
    // Clearout at 11 outranks vulnerability at 9, so without this exception the damage he takes
    // while vulnerable would cut that state short.
    if (block == nullptr || state == STATE_VULNERABLE) return false;
    const float window = Tuning().mTakeDamageTimer;
    if (const cBattleHighRollers* battle = GetMagiciansBattle()) {
        // The request is stamped in the battle's own elapsed time and must be compared with
        // mElapsed, not mClock. It comes before the range test and so applies at any distance.
        const float clearout = battle->mClearoutTime[cBattleHighRollers::CHASER_SLOT];
        if (clearout >= 0.0f && battle->mElapsed - clearout < window) return true;
    }
    if (FlatDistanceToTarget() > Tuning().mChargeAttackRange) return false;
    const float factor = IsBomberAlive() ? 1.0f : 2.0f;
    // Either enough damage or enough hits will do. Without the bomber both limits double: 3 hits
    // become 6.
    return block->mDamageTaken.SumInWindow(window, -1.0f, NO_LIMIT) >= Tuning().mTakeDamageB4Clearout * factor ||
           static_cast<float>(block->mDamageTaken.CountInWindow(window, -1.0f, NO_LIMIT)) >=
               static_cast<float>(Tuning().mNumHitsB4Escape) * factor;
}

// ---- The node choice ----

bool cNPCAIChaserLogic::ChooseNode(eNodeScore score) {
    // Scores every gathered node in all three ways, then ranks by the one asked for. On failure it
    // returns false and leaves mChosenNode and mChosenPosition as they were, so callers clear the
    // choice beforehand if an old one must not survive.
    Data* block = Block();
    for (tNodeEntry& entry : mNodes) entry = tNodeEntry();
    if (block == nullptr || mActor == nullptr || mTarget == nullptr) return false;
    const COORD3 chaser = mActor->GetPosition(), target = mTarget->GetPosition();
    const int32_t count = std::clamp(block->mNodeCount, 0, MAX_NODES);
    for (int32_t i = 0; i < count; ++i) {
        const cBossNode* node = BattleNodeAt(mActiveScene, block->mNodes[i]);
        if (node == nullptr) continue;
        // The key is the squared distance to the target. mNode is an index into the block's
        // mNodes, not the scene's node index stored there.
        mNodes[i].mKey = FlatDistanceSq(node->mLocation, target);
        mNodes[i].mNode = i;
    }
    // Farthest from the target first; unused entries (key -1) sink to the end.
    std::stable_sort(mNodes, mNodes + MAX_NODES,
                     [](const tNodeEntry& a, const tNodeEntry& b) { return a.mKey > b.mKey; });
    // The tuning distances are squared and scaled once, so the loop can compare them with squared
    // distances without taking roots.
    const float ambushNear = Tuning().mAmbushTooClose * Tuning().mAmbushTooClose * SQUARE_FEET;
    const float ambushFar = Tuning().mAmbushTooFar * Tuning().mAmbushTooFar * SQUARE_FEET;
    const float escapeNear = Tuning().mEscapeTooClose * Tuning().mEscapeTooClose * SQUARE_FEET;
    const float escapeFar = Tuning().mEscapeTooFar * Tuning().mEscapeTooFar * SQUARE_FEET;
    const float chaserToTarget = FlatDistanceSq(chaser, target);
    const COORD3 toTarget = UnitOr(target - chaser);
    for (int32_t rank = 0; rank < MAX_NODES; ++rank) {
        tNodeEntry& entry = mNodes[rank];
        // Unused entries are skipped before their index is used. The lookup below is not checked
        // for null because the first loop kept only nodes that resolved.
        if (entry.mNode < 0) continue;
        const COORD3 at = BattleNodeAt(mActiveScene, block->mNodes[entry.mNode])->mLocation;
        // Only the farthest few are worth a ray; the rest count as seen from the target.
        entry.mClear = rank < CLEAR_LINE_TESTS &&
                       IsClearLine(mActiveScene, Raised(target, SIGHT_RAISE), Raised(at, SIGHT_RAISE), false, nullptr);
        const float fromChaser = FlatDistanceSq(at, chaser), fromTarget = entry.mKey;
        // A node without a clear line to the target earns 5, and an untested one gets the same.
        // Example: such a node at middle distance from the chaser, nearer to the target than he is
        // and at middle distance from it, scores 5 + 5 + 5 + 1 = 16. Close beside the chaser it
        // would score 5 - 10 + 5 + 1 = 1.
        int32_t ambush = entry.mClear ? 0 : 5;
        if (fromChaser < ambushNear)
            ambush -= 10;
        else if (fromChaser < ambushFar)
            ambush += 5;
        if (fromTarget < chaserToTarget) ambush += 5;
        if (fromTarget < ambushNear)
            ambush += 5;
        else if (fromTarget < ambushFar)
            ambush += 1;
        entry.mAmbushScore = ambush;
        int32_t escape = entry.mClear ? 0 : 13;
        if (fromChaser > escapeNear)
            escape += 7;
        else if (fromChaser < escapeFar)
            escape += 5;
        else
            escape += 1;
        const COORD3 toNode = UnitOr(at - chaser);
        // The cosine of the angle between the way to the node and the way to the target, from -1
        // to 1. Towards the target costs up to 5 points, sideways or away earns 5 to 10: 0.5 gives
        // -2 because the cast drops the fraction, 0 gives 5 and -1 gives 10.
        const float e = toNode.x * toTarget.x + toNode.y * toTarget.y + toNode.z * toTarget.z;
        escape += e > 0.0f ? static_cast<int32_t>(-5.0f * e) : static_cast<int32_t>(5.0f * (1.0f - e));
        entry.mEscapeScore = escape;
        // Prefers nodes near the target and in its view. A clear node at squared distance 300
        // scores 700, while one without a clear line at 100 scores 400 and loses despite being
        // nearer.
        entry.mProximityScore = 1000 - (entry.mClear ? 0 : 500) - static_cast<int32_t>(fromTarget);
    }
    const auto valueOf = [score](const tNodeEntry& entry) {
        return score == eNodeScore::Ambush   ? entry.mAmbushScore
               : score == eNodeScore::Escape ? entry.mEscapeScore
                                             : entry.mProximityScore;
    };
    std::stable_sort(mNodes, mNodes + MAX_NODES, [&valueOf](const tNodeEntry& a, const tNodeEntry& b) {
        // Real scores can be negative, so unused entries are sent to the end by their index and
        // not by their score. Among equal scores the stable sort keeps the earlier order, farthest
        // from the target first.
        if ((a.mNode < 0) != (b.mNode < 0)) return b.mNode < 0;
        return valueOf(a) > valueOf(b);
    });
    // Nothing gathered, or every node gone with its battle: no choice rather than a node of none.
    if (mNodes[0].mNode < 0) return false;
    block->mChosenNode = mNodes[0].mNode;
    // The position is copied, so the states can steer by it without looking the node up again.
    block->mChosenPosition = BattleNodeAt(mActiveScene, block->mNodes[mNodes[0].mNode])->mLocation;
    return true;
}

bool cNPCAIChaserLogic::ChooseEscapeNode() {
    Data* block = Block();
    cBattleInterface* battle = GetActiveBattle();
    // Once the target has been outside all zones long enough, hiding from it has no point and he
    // heads back to the battle's return node instead.
    if (block != nullptr && battle != nullptr && IsTargetOutFor(OUT_OF_ARENA_SECONDS)) {
        // The way back to the battle's return node; without one the nodes are scored as ever.
        cLevelBossNode* found[1] = {};
        const cBossNode* node = battle->FindNodes(RETURN_NODE_KIND, RETURN_NODE_TYPE, found, 1) > 0
                                    ? BattleNodeAt(mActiveScene, BattleNodeIndexOf(mActiveScene, found[0]))
                                    : nullptr;
        if (node != nullptr) {
            block->mChosenNode = Data::RETURN_NODE;
            block->mChosenPosition = node->mLocation;
            return true;
        }
    }
    return ChooseNode(eNodeScore::Escape);
}

// ---- Movement ----

void cNPCAIChaserLogic::RequestStance(tActorCommand* command) { command->RequestAnimState(ANIM_STANCE); }

bool cNPCAIChaserLogic::MoveFacingTarget(cGameActor* actor, tActorCommand* command, const COORD3& point) {
    (void)actor;
    // The goal is set before the mover is updated, so this frame's step already follows it. The
    // stance is requested every time; RunTaunt, RunClearout and RunCharge ask for their own
    // animation after this call.
    MoveToFacingActor(point, mTarget);
    const bool moving = mMover != nullptr && mMover->Update();
    RequestStance(command);
    return moving;
}

void cNPCAIChaserLogic::FaceTargetInPlace(cGameActor* actor, tActorCommand* command) {
    // His own position as the goal leaves only the turn towards the target to be done.
    MoveFacingTarget(actor, command, actor->GetPosition());
}

cBossGoal::tParams& cNPCAIChaserLogic::RequestFacing(cGameActor* actor, tActorCommand* command, int32_t animState) {
    cBossGoal::tParams& request = command->RequestAnimState(animState);
    if (mTarget != nullptr) request.mHeading = HeadingBetween(actor->GetPosition(), mTarget->GetPosition());
    // Half a turn either way covers any heading, so the limit never keeps him from facing the
    // target. Without a target the request's heading stays untouched.
    request.mMaxTurn = PI;
    request.mTurnToTarget = true;
    return request;
}

// ---- The states ----

int32_t cNPCAIChaserLogic::RunMove(cGameActor* actor, tActorCommand* command) {
    // The state has two phases: walking to a chosen node, then waiting there with a timed rush at
    // the target. mAtMoveNode tells them apart and is cleared on the first frame.
    Data& block = *Block();
    if (IsFirstFrame()) {
        block.mAtMoveNode = false;
        block.mChosenNode = BOSS_NO_ID;
        // After recent contact he looks for an ambush spot, otherwise for one near the target. The
        // choice is made only on this frame; if it fails, he stands facing the target until
        // another desire wins.
        ChooseNode(HasNoRecentContact(block) ? eNodeScore::Proximity : eNodeScore::Ambush);
    }
    if (!block.mAtMoveNode) {
        if (block.mChosenNode < 0) {
            FaceTargetInPlace(actor, command);
            return STATE_MOVE;
        }
        MoveFacingTarget(actor, command, block.mChosenPosition);
        if (mMover != nullptr && mMover->HasArrived(1.0f)) {
            // Restarts the state's time on arrival, so the minimum and maximum below count the
            // wait at the node and not the walk to it.
            mStateInfo->mCurrentEnterTime = mClock;
            block.mAtMoveNode = true;
            block.mChosenNode = BOSS_NO_ID;
            block.mBlockingProp.Clear();
            ClearContacts();
        }
        return STATE_MOVE;
    }
    const tBossStateDef* def = mStateInfo->mCurrentState;
    const float lasted = mClock - mStateInfo->mCurrentEnterTime;
    // With a minimum of 2 and a maximum of 6 seconds he waits for 2, walks at the target until 6
    // and then stands facing it again. A maximum of 0 or less leaves the rush open-ended; a
    // minimum of 0 or less means no rush at all.
    const bool rushing = def != nullptr && def->mMinTime > 0.0f && lasted > def->mMinTime &&
                         (def->mMaxTime <= 0.0f || lasted <= def->mMaxTime);
    if (!rushing) {
        FaceTargetInPlace(actor, command);
        return STATE_MOVE;
    }
    MoveFacingTarget(actor, command, mTarget->GetPosition());
    // The target is nearly above or below him and out of reach, so walking on is useless. Going
    // through idle lets the state start over with a new node.
    if (HeightDifference() > Tuning().mUnreachableHeight && FlatDistanceToTarget() <= Tuning().mTauntDistanceMin)
        return STATE_IDLE;
    return STATE_MOVE;
}

int32_t cNPCAIChaserLogic::RunChase(cGameActor* actor, tActorCommand* command) {
    if (mMover != nullptr) {
        mMover->mArrivalDistance = Tuning().mStopDist;
        mMover->mApproachMode = 1;
    }
    MoveToFacingActor(mTarget->GetPosition(), mTarget, 1.0f, Tuning().mTurnSpeed);
    if (mMover != nullptr) mMover->Update();
    RequestStance(command);
    (void)actor;
    // The chase has no end of its own; he leaves it only when ChooseState finds a stronger desire
    // or RunState holds him.
    return STATE_CHASE;
}

int32_t cNPCAIChaserLogic::RunMelee(cGameActor* actor, tActorCommand* command) {
    Data& block = *Block();
    RequestFacing(actor, command, ANIM_MELEE);
    if (IsDone(actor, ANIM_MELEE)) {
        RequestStance(command);
        return STATE_IDLE;
    }
    const cDynamicProp* prop = BlockingProp(block);
    // The prop is released only once the strike is really playing. This does not end the melee,
    // because DesireMelee keeps its 4 by the state alone.
    if (mAnimState == ANIM_MELEE && prop != nullptr && prop->mState != PROP_STATE_IGNORED) {
        block.mBlockingProp.Clear();
        ClearContacts();
    }
    return STATE_MELEE;
}

int32_t cNPCAIChaserLogic::RunCharge(cGameActor* actor, tActorCommand* command) {
    // The phases run from turn through windup and run to strike. A run that ends without a strike
    // returns to idle directly.
    Data& block = *Block();
    if (IsFirstFrame()) {
        block.mChargePoint = mTarget->GetPosition();
        block.mChargeTimer = 0.0f;
        block.mChargeInterval = Tuning().mTauntCooldownTimer;
        // A charge granted by a cornered RunRelent, with the cooldown time still ahead, skips the
        // turn and the windup and runs at once.
        block.mChargePhase = block.mChargeCooldownUntil > mClock ? Data::CHARGE_RUN : Data::CHARGE_TURN;
    }
    switch (block.mChargePhase) {
        case Data::CHARGE_TURN:
            FaceTargetInPlace(actor, command);
            if (mMover != nullptr && mMover->HasArrived(1.0f)) {
                RequestFacing(actor, command, ANIM_CHARGE_WINDUP);
                block.mChargePhase = Data::CHARGE_WINDUP;
            }
            return STATE_CHARGE;
        case Data::CHARGE_WINDUP:
            RequestFacing(actor, command, ANIM_CHARGE_WINDUP);
            if (IsDone(actor, ANIM_CHARGE_WINDUP)) {
                block.mChargePhase = Data::CHARGE_RUN;
                // The target has moved during the windup, so its position is taken again. The run
                // then keeps to this point and does not follow the target.
                block.mChargePoint = mTarget->GetPosition();
            }
            return STATE_CHARGE;
        case Data::CHARGE_RUN: {
            float turn = Tuning().mTurnSpeed;
            if (mMover != nullptr) {
                if (block.mSeesTarget && IsFacingTowards(actor, mTarget, CHARGE_FACING)) {
                    // Straight at him: no more turning, and through the point rather than stopping at it.
                    mMover->mArrivalDistance = CHARGE_ARRIVAL;
                    mMover->mApproachMode = 2;
                    turn = 0.0f;
                } else {
                    mMover->mArrivalDistance = Tuning().mStopDist;
                }
            }
            MoveToFacingActor(block.mChargePoint, mTarget, CHARGE_SPEED, turn);
            bool moving = mMover != nullptr && mMover->Update();
            RequestStance(command);
            const float height = HeightDifference();
            // A target too far above or below counts as the end of the run, whatever the mover
            // reports.
            if (height > Tuning().mMaxHeightDifForMelee) moving = false;
            const bool strike = !IsEscapeWanted() && BlockingProp(block) == nullptr &&
                                height < Tuning().mMaxHeightDifForMelee &&
                                FlatDistanceToTarget() <= Tuning().mChargeAttackRange;
            // From here on mChargePoint holds the unit direction to the target and no longer a
            // position. The strike phase reads it that way to keep the heading it began with.
            if (strike) {
                (mTarget->GetPosition() - actor->GetPosition()).GetNormalized(block.mChargePoint);
                cBossGoal::tParams& request = command->RequestAnimState(ANIM_CHARGE_STRIKE);
                // The heading is measured from +z towards +x: direction (0, 0, 1) gives 0 and (1,
                // 0, 0) gives PI / 2.
                request.mHeading = std::atan2(block.mChargePoint.x, block.mChargePoint.z);
                request.mMaxTurn = PI;
                request.mTurnToTarget = true;
                block.mChargePhase = Data::CHARGE_STRIKE;
                return STATE_CHARGE;
            }
            // Since the point stays fixed, he gives up once the target is farther than melee range
            // from it; running on would only take him to an empty spot.
            const float pointToTarget = std::sqrt(FlatDistanceSq(block.mChargePoint, mTarget->GetPosition()));
            return moving && !IsBossMoverArrived(actor) && pointToTarget <= Tuning().mMeleeRange ? STATE_CHARGE
                                                                                                 : STATE_IDLE;
        }
        case Data::CHARGE_STRIKE: {
            cBossGoal::tParams& request = command->RequestAnimState(ANIM_CHARGE_STRIKE);
            request.mHeading = std::atan2(block.mChargePoint.x, block.mChargePoint.z);
            request.mMaxTurn = PI;
            request.mTurnToTarget = true;
            if (!IsDone(actor, ANIM_CHARGE_STRIKE)) return STATE_CHARGE;
            // The granted charge is used up by a finished strike only. If the run ends earlier,
            // the time stays set and another charge before it expires again starts without a
            // windup.
            block.mChargeCooldownUntil = 0.0f;
            block.mChargePhase = Data::CHARGE_NONE;
            return STATE_IDLE;
        }
        default: RequestStance(command); return STATE_IDLE;
    }
}

int32_t cNPCAIChaserLogic::RunRelent(cGameActor* actor, tActorCommand* command) {
    Data& block = *Block();
    if (IsFirstFrame()) {
        // On fleeing he gives up a recent engagement claim in the memory shared by the magicians.
        // A claim older than the timeout is left alone.
        if (sMemory.mEngagedMagician.Get() == actor &&
            mClock - sMemory.mEngageChangeTime < gMagicianZoneBossTuning.mEngageTimeout)
            sMemory.mEngagedMagician.Clear();
        // Decided once on entry, so a target returning during the taunt doesn't break it off.
        block.mEscapeTaunt =
            IsTargetOutFor(OUT_OF_ARENA_SECONDS) && mClock - block.mLastEscapeTauntTime > ESCAPE_TAUNT_INTERVAL;
    }
    if (block.mEscapeTaunt) {
        command->RequestAnimState(ANIM_ESCAPE_TAUNT).mTarget = mTarget;
        if (!IsDone(actor, ANIM_ESCAPE_TAUNT)) return STATE_RELENT;
        block.mEscapeTaunt = false;
        // Stamped when the taunt ends, so the interval counts from there. The escape node is
        // chosen only now, because the target may have moved in the meantime.
        block.mLastEscapeTauntTime = mClock;
        ChooseEscapeNode();
    } else if (block.mChosenNode < 0) {
        ChooseEscapeNode();
    }
    // Nowhere to flee to: he stands his ground facing the target.
    MoveFacingTarget(actor, command, block.mChosenNode >= 0 ? block.mChosenPosition : actor->GetPosition());
    const tBossStateDef* def = mStateInfo->mCurrentState;
    const float lasted = mClock - mStateInfo->mCurrentEnterTime;
    // The limit counts from entering the state, the escape taunt included. A target being knocked
    // down also ends the flight, so the desires are weighed anew.
    if ((def != nullptr && def->mMaxTime > 0.0f && lasted > def->mMaxTime) ||
        DesiredAnimOf(mTarget) == ANIM_TARGET_KNOCKED_DOWN)
        return STATE_IDLE;
    if (!IsBossMoverArrived(actor)) return STATE_RELENT;
    // Remembered before it is cleared, because ChooseEscapeNode overwrites the choice and the two
    // are compared below.
    const int32_t reached = block.mChosenNode;
    block.mChosenNode = BOSS_NO_ID;
    // Out of the target's sight he stays in the state. With the choice cleared, the next frame
    // picks a node again.
    if (!block.mSeesTarget) return STATE_RELENT;
    // He is seen and the best escape is the very node he stands on, so fleeing further is
    // pointless. He turns to fight, and until the cooldown time passes his charges skip the windup
    // and ignore hits.
    if (ChooseEscapeNode() && reached >= 0 && block.mChosenNode == reached) {
        block.mChargeCooldownUntil = mClock + Tuning().mChargeCooldownTime;
        return STATE_MOVE;
    }
    return STATE_RELENT;
}

int32_t cNPCAIChaserLogic::RunTaunt(cGameActor* actor, tActorCommand* command) {
    Data& block = *Block();
    if (IsFirstFrame()) {
        // Clears both histories so that earlier blows don't drive him to flee or clear out right
        // after the taunt.
        Empty(block.mDamageTaken);
        Empty(block.mDamageDealt);
    }
    FaceTargetInPlace(actor, command);
    const bool heading = DesiredAnimOf(actor) == ANIM_TAUNT;
    // The taunt waits until the mover reports arrival, then is requested again each frame while
    // the controller heads for it. Before that, heading is false and the state just keeps turning.
    if (mMover != nullptr && mMover->HasArrived(1.0f) && !heading) {
        RequestFacing(actor, command, ANIM_TAUNT);
        return STATE_TAUNT;
    }
    if (!heading) return STATE_TAUNT;
    RequestFacing(actor, command, ANIM_TAUNT);
    if (!IsDone(actor, ANIM_TAUNT)) return STATE_TAUNT;
    RequestStance(command);
    return STATE_IDLE;
}

int32_t cNPCAIChaserLogic::RunClearout(cGameActor* actor, tActorCommand* command) {
    Data& block = *Block();
    if (IsFirstFrame()) {
        // The damage that called for the clearout is spent here. The state goes on regardless, as
        // DesireClearout holds it at 11.
        Empty(block.mDamageTaken);
        Empty(block.mDamageDealt);
    }
    FaceTargetInPlace(actor, command);
    const bool heading = DesiredAnimOf(actor) == ANIM_CLEAROUT;
    if (mMover != nullptr && mMover->HasArrived(1.0f) && !heading) {
        command->RequestAnimState(ANIM_CLEAROUT);
    } else if (heading) {
        // Drops any older node, so that the flight that follows chooses one from where he stands
        // now.
        block.mChosenNode = BOSS_NO_ID;
        RequestFacing(actor, command, ANIM_CLEAROUT);
        if (IsDone(actor, ANIM_CLEAROUT)) {
            RequestStance(command);
            // Goes straight into the flight without asking the desires; its first frame runs
            // unweighed as well.
            return STATE_RELENT;
        }
    }
    return STATE_CLEAROUT;
}

int32_t cNPCAIChaserLogic::RunVulnerable(cGameActor* actor, tActorCommand* command) {
    command->RequestAnimState(ANIM_VULNERABLE);
    if (!IsDone(actor, ANIM_VULNERABLE)) return STATE_VULNERABLE;
    // Cleared before leaving, or DesireVulnerable could call him back while the window is still
    // open.
    Block()->mVulnerableTime = 0.0f;
    RequestStance(command);
    return STATE_IDLE;
}

int32_t cNPCAIChaserLogic::RunHit(cGameActor* actor, tActorCommand* command) {
    // Decided by health, not by mDead, and used twice: for the animation requested and for the
    // state that follows.
    const bool dead = actor->GetStatusInfo().GetHealth() <= 0.0f;
    const auto request = [&]() {
        cBossGoal::tParams& params = command->RequestAnimState(dead ? ANIM_DEATH : ANIM_HIT);
        params.mNetworkSync = params.mDefaultForce = true;
    };
    if (IsFirstFrame()) {
        request();
        return STATE_REACT_TO_HIT;
    }
    if (mAnimState == ANIM_HIT) {
        BossUtilClearPendingHit(actor);
        RequestStance(command);
        return STATE_REACT_TO_HIT;
    }
    if (mDesiredAnimState == ANIM_HIT) {
        request();
        return STATE_REACT_TO_HIT;
    }
    // Without this the pending hit would keep DesireReactToHit at 10 and bring him back here.
    BossUtilClearPendingHit(actor);
    if (dead) return STATE_DEAD;
    RequestStance(command);
    return STATE_IDLE;
}

int32_t cNPCAIChaserLogic::RunDead(cGameActor* actor, tActorCommand* command) {
    (void)actor;
    // Forced on the first frame only; later frames repeat the request without force, so the death
    // animation isn't started over.
    command->RequestAnimState(ANIM_DEATH).mForce = IsFirstFrame();
    return STATE_DEAD;
}

int32_t cNPCAIChaserLogic::RunDebug(cGameActor* actor, tActorCommand* command) {
    MoveFacingTarget(actor, command, mTarget->GetPosition());
    return STATE_DEBUG;
}

// ---- The listener ----

void cNPCAIChaserLogic::OnNotify10(tAIWord actor, tAIWord prop, tAIWord fromWeapon) {
    (void)fromWeapon;
    // The event words carry pointers, so these casts hold only while the sender passes them in
    // this order.
    const auto* bumped = reinterpret_cast<const cGameActor*>(actor);
    auto* object = reinterpret_cast<cDynamicProp*>(prop);
    if (object == nullptr || !IsMyBoss(bumped) || object->mState == PROP_STATE_IGNORED) return;
    tContact* empty = nullptr;
    for (tContact& contact : mContacts) {
        // The search does not stop at the first free entry: the same prop may be held further on,
        // and would then be counted in two places.
        cDynamicProp* held = contact.mProp.Get();
        if (held == object) {
            ++contact.mCount;
            return;
        }
        // A prop removed since frees its entry.
        if (held == nullptr && empty == nullptr) empty = &contact;
    }
    // With the table full, a new prop goes uncounted until an entry is freed or the window ends.
    if (empty == nullptr) return;
    empty->mProp = tPropHandle::Of(object);
    empty->mCount = 1;
}

void cNPCAIChaserLogic::OnPlayerKnockedA(tAIWord attacker, tAIWord victim, tAIWord weapon, tAIWord hitType,
                                         tAIWord damage, tAIWord detail) {
    (void)weapon;
    (void)hitType;
    // The three damage handlers record nothing outside a magicians' battle.
    if (GetMagiciansBattle() == nullptr) return;
    auto* boss = reinterpret_cast<cGameActor*>(attacker);
    const auto* player = reinterpret_cast<const cGameActor*>(victim);
    if (Data* block = IsMyBoss(boss) ? ChaserBlockOf(boss) : nullptr) {
        // The distance is stored as it was at the moment of the hit, and is 0 when the player is
        // unknown. The window queries filter by it later.
        block->mDamageDealt.Add(DamageOf(damage),
                                player != nullptr ? Distance3D(boss->GetPosition(), player->GetPosition()) : 0.0f);
        const auto* at = reinterpret_cast<const COORD3*>(detail);
        if (CurrentStateOf(boss) == STATE_CHARGE && at != nullptr) {
            cAudioEvent event(CHARGE_HIT_SOUND);
            event.SetPosition(*at);
            cAudioManager::Instance().PostEvent(event, 0);
        }
    }
    if (boss == nullptr) return;
    // Noted for any attacker, not just the chaser: DesireTaunt needs to know when someone else
    // struck last.
    sMemory.mLastStriker = tActorHandle::Of(boss);
    sMemory.mLastStrikeTime = mClock;
}

void cNPCAIChaserLogic::OnBossHitByNPC(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType,
                                       float damage, const COORD3* detail) {
    (void)weapon;
    (void)detail;
    if (GetMagiciansBattle() == nullptr) return;
    if (Data* block = IsMyBoss(victim) ? ChaserBlockOf(victim) : nullptr)
        block->mDamageTaken.Add(
            damage, attacker != nullptr ? Distance3D(victim->GetPosition(), attacker->GetPosition()) : 0.0f);
    // Passed on even when the victim is not the chaser; the check above guards only his own
    // history.
    AccumulateDamage(attacker, victim, hitType, damage);
}

void cNPCAIChaserLogic::OnWeaponHitObjectB(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType,
                                           float damage, const COORD3* detail) {
    if (GetMagiciansBattle() == nullptr) return;
    if (Data* block = IsMyBoss(victim) ? ChaserBlockOf(victim) : nullptr)
        block->mDamageTaken.Add(
            damage, attacker != nullptr ? Distance3D(victim->GetPosition(), attacker->GetPosition()) : 0.0f);
    // The chaser's history is written first, then the base class gets the event unchanged and does
    // the handling the magicians share.
    cNPCAIMagicianLogic::OnWeaponHitObjectB(attacker, victim, weapon, hitType, damage, detail);
}

// The twins' pair phase, their arbitration, their states and the operations they share.
#include "source/common/ai/npcai/assignments/npcaitwinsduallogic.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "library/audiolib/common/audioevent.h"
#include "library/physicslib/common/physicsproxyobject.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/battlemanager/battletwins.h"
#include "source/common/ai/battlemanager/battleutil.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/npcai/bossstates/bosskindblocks.h"
#include "source/common/ai/npcai/bossstates/npcaibossmover.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/util/bossgeometry.h"
#include "source/common/ai/npcai/util/bossnodes.h"
#include "source/common/ai/npcai/util/npcaiaudioutil.h"
#include "source/common/ai/npcai/util/npcaibossutil.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/render/renderview.h"

namespace {

using Data = cNPCAITwinsStateData;
using Logic = cNPCAITwinsDualLogic;

// Stands for "no point". Movement calls pass it as the look point when the twin should look at
// nothing in particular, and stored points such as the run-up origin and the circle target hold it
// until they are chosen. Code that reads such a stored point tests it with IsSet first.
constexpr COORD3 UNSET{1.0e20f, 1.0e20f, 1.0e20f};
// Serves as a time and as a distance. As a time it means the event has not happened, so "less than
// the window" fails and "longer ago than" passes without a special case. As a distance it leaves
// the far end of a range open, and its negative leaves the near end open.
constexpr float NEVER = 1.0e20f;
constexpr float HALF_PI = 1.5707964f;
// Fixed values of the pair.
constexpr float HURT_WINDOW = 7.0f;
constexpr float HURT_DAMAGE = 50.0f;
// One counted hit from range is enough for IsHurtFromRange, however little it hurt. The damage sum
// of 50 is the alternative way to the same answer.
constexpr int32_t HURT_HITS = 1;
constexpr float PRESSURE_DAMAGE = 300.0f;
constexpr int32_t PRESSURE_HITS = 4;
// While the twin is asked to be in the painting, one close hit counts as pressure instead of four.
// The damage threshold of 300 stays the same in both cases.
constexpr int32_t PRESSURE_HITS_IN_PAINTING = 1;
// Decides who answers a hit with the painting. Below 0.2 seconds RateMeleeSpecial may take it
// while RateReactToHit and the hurt branch of RateDodge mostly stand back; from 0.2 seconds on
// they compete again.
constexpr float PAINTING_HIT_WINDOW = 0.2f;
// Cosine of about 45.6 degrees. Above 0.7 a twin is near the middle of the camera's view; above
// -0.7 it is merely not behind the camera.
constexpr float VIEW_COSINE = 0.7f;
constexpr float FLIP_RATE_FIRST = 1.15f;
// Flips in one chase before the finishing move is forced. The first twin tests this only when a
// flip ends, the second tests it together with the distance on each frame of the flip.
constexpr int32_t FLIP_LIMIT_FIRST = 2;
constexpr int32_t FLIP_LIMIT_SECOND = 4;
constexpr float FLIP_FACING = 0.34906587f;  // 20 degrees
constexpr float STOMP_FACING = 0.7853982f;  // 45 degrees
constexpr float STOMP_DISTANCE = 6.0f;
constexpr float GIGGLE_FACING = 1.3962635f;  // 80 degrees
constexpr float TURN_10 = 0.17453294f;
constexpr float TURN_5 = 0.08726646f;
constexpr float FACING_30 = 0.5235988f;
constexpr float FACING_60 = 1.0471976f;
constexpr float TAUNT_FACING = 0.69813174f;  // 40 degrees
constexpr float RAY_RAISE = 0.25f;

const tTwinsBossTuning& Tuning() { return gTwinsBossTuning; }

using bossgeometry::FlatDistance;
using bossgeometry::HeadingBetween;
using bossgeometry::IsSet;
using bossgeometry::Raised;

float Distance3D(const COORD3& a, const COORD3& b) {
    const COORD3 d = a - b;
    return std::sqrt(Dot(d, d));
}

bool IsIn(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

// Tests the whole span of ids from ANIM_KNOCKDOWN to ANIM_LYING, so it depends on their numeric
// order. An id placed between the two counts as lying, and so forces the pair's phase in
// StepPairPhase.
bool IsLyingState(int32_t state) { return IsIn(state, Logic::ANIM_KNOCKDOWN, Logic::ANIM_LYING); }

// Reads the requested state, not the one being played, so a knockdown counts from the moment it is
// asked for. A null actor gives 0, which lets callers pass the result of OtherTwin directly.
int32_t DesiredOf(const cGameActor* actor) {
    return actor != nullptr ? actor->GetDesiredAnimState(cGameActor::MAIN_ANIM_CONTROLLER) : 0;
}

// Both twins keep the same type of block, fetched under KIND_FIRST whichever twin it is; asking by
// the twin's own kind would break the pairing with Block(). The result can be null, and callers
// test it before reading the other twin's fields.
Data* TwinBlockOf(cGameActor* actor) {
    cNPCStatusInfo* npc = actor != nullptr ? actor->GetNPCStatusInfo() : nullptr;
    return npc != nullptr ? static_cast<Data*>(npc->mBossStateInfo.GetKindBlock(Logic::KIND_FIRST)) : nullptr;
}

// A missing actor is not dead. Without this a twin that has no actor yet would read as fallen, and
// the survivor's branch of RunDead would start.
bool IsDead(const cGameActor* actor) { return actor != nullptr && actor->GetStatusInfo().mDead; }

// Only the machine that owns the boss sends the event; on a remote copy the call does nothing. The
// value is handed to the event as it is, and the line number only tells the broadcast where it was
// sent from.
void SendAttach(cGameActor* boss, cGameActor* actor, cDynamicProp* prop, int32_t value, int32_t line) {
    if (boss == nullptr || actor == nullptr || prop == nullptr || boss->IsRemote()) return;
    cBroadcastManager* broadcasts = BattleBroadcasts(boss->GetGameScene());
    if (broadcasts == nullptr) return;
    cPlayerAttachToObjectDataBroadcastEvent event;
    event.Set(actor, prop, value, true);
    broadcasts->Broadcast(event, Logic::SOURCE_FILE, line);
}

// The best state by priority: a later state replaces the best only with a strictly greater one.
struct tStateChoice {
    int32_t mState = cNPCAIBossLogic::STATE_IDLE;
    int32_t mPriority = -1;
    void Offer(int32_t state, int32_t priority) {
        if (priority > mPriority) {
            mState = state;
            mPriority = priority;
        }
    }
};

}  // namespace

// ---- Reading the bound twin ----

Data* cNPCAITwinsDualLogic::Block() const {
    return mStateInfo != nullptr ? static_cast<Data*>(mStateInfo->GetKindBlock(KIND_FIRST)) : nullptr;
}

// The seconds are set to NO_SECONDS before any test, so the caller has a defined value on every
// early return. A negative time marks a slot that was not stamped, and it is refused even if its
// actor still resolves. With the clock at 12 and a slot stamped at 9.5, the result is the actor
// and 2.5 seconds.
cGameActor* cNPCAITwinsDualLogic::GetTimedSlot(int32_t index, float* secondsOut) const {
    if (secondsOut != nullptr) *secondsOut = NO_SECONDS;
    const Data* block = Block();
    if (block == nullptr || index < 0 || index >= Data::NUM_TIMED_SLOTS) return nullptr;
    const Data::tTimedSlot& slot = block->mTimedSlots[index];
    cGameActor* actor = slot.mActor.Get();
    if (actor == nullptr || slot.mTime < 0.0f) return nullptr;
    if (secondsOut != nullptr) *secondsOut = mClock - slot.mTime;
    return actor;
}

void cNPCAITwinsDualLogic::ResetPaintingSlot() {
    if (Data* block = Block()) block->mPaintingThrow = Data::tPaintingThrow();
}

// The cast has no check at run time; it relies on BATTLE_INDEX belonging to the twins' battle
// alone. The result is null while that battle is not the active one, so callers have to test it.
cBattleTwins* cNPCAITwinsDualLogic::Battle() const {
    return static_cast<cBattleTwins*>(GetActiveBattleWithIndex(BATTLE_INDEX));
}

// The battle's slots decide first, and the boss kind is only the fallback for when there is no
// battle or the actor is in neither slot. In that fallback any kind but KIND_SECOND counts as the
// first twin. The slot choices, the turn tests and the phase stepping all depend on this answer.
bool cNPCAITwinsDualLogic::IsFirstTwin() const {
    const cBattleTwins* battle = Battle();
    if (battle != nullptr && mActor != nullptr) {
        if (battle->GetBossActor(cBattleTwins::SILVER_SLOT) == mActor) return true;
        if (battle->GetBossActor(cBattleTwins::GOLD_SLOT) == mActor) return false;
    }
    return mBossKind != KIND_SECOND;
}

cGameActor* cNPCAITwinsDualLogic::OtherTwin() const {
    const cBattleTwins* battle = Battle();
    if (battle == nullptr) return nullptr;
    return battle->GetBossActor(IsFirstTwin() ? cBattleTwins::GOLD_SLOT : cBattleTwins::SILVER_SLOT);
}

bool cNPCAITwinsDualLogic::IsFirstFrame() const { return mStateInfo != nullptr && mStateInfo->mStateChanged; }

// Looks only at the current target's log of hits on this twin, over the last 7 seconds and from
// the copied melee range outwards. Hits by other candidates do not count, and a target without a
// candidate entry gives false. States that call Init on that log start this count afresh.
bool cNPCAITwinsDualLogic::IsHurtFromRange() const {
    const tBossTargetCandidate* candidate = mStateInfo != nullptr ? mStateInfo->FindCandidate(mTarget) : nullptr;
    if (candidate == nullptr) return false;
    const float from = mClock - HURT_WINDOW;
    const tTimedEntryList& log = candidate->mFirstList;
    return log.SumInRange(from, mClock, gTwinsMeleeRangeCopy, NEVER) >= HURT_DAMAGE ||
           log.CountInRange(from, mClock, gTwinsMeleeRangeCopy, NEVER) >= HURT_HITS;
}

// Unlike IsHurtFromRange this adds up the hits of all attackers, since a crowd around the twin is
// pressure even if the target itself does little. Either the damage or the number of hits is
// enough.
bool cNPCAITwinsDualLogic::IsUnderClosePressure() const {
    if (mStateInfo == nullptr) return false;
    // Hits from closer than the copy of the melee range; the targeting's bands keep both ends.
    const float below = std::nextafter(gTwinsMeleeRangeCopy, 0.0f);
    const cBossTargeting& targeting = mStateInfo->mTargeting;
    const int32_t hits = mDesiredAnimState == ANIM_IN_PAINTING ? PRESSURE_HITS_IN_PAINTING : PRESSURE_HITS;
    return targeting.SumRecentAll(HURT_WINDOW, 0.0f, below) >= PRESSURE_DAMAGE ||
           targeting.CountRecentHitsAll(HURT_WINDOW, 0.0f, below) >= hits;
}

// A pending hit is held back only when both halves are true: a reaction has already been
// requested, and the old attack is still what plays. With ANIM_HIT desired and ANIM_FLIP still
// playing the answer is false, so the same reaction does not start twice. With ANIM_LOCOMOTION
// desired and ANIM_FLIP playing it is true. A charge inside its event window does not hold the hit
// back.
bool cNPCAITwinsDualLogic::IsReactionPending() const {
    if (mActor == nullptr || !mActor->GetStatusInfo().mPendingHit) return false;
    const bool reacting = mDesiredAnimState == ANIM_FLIP_FAIL || IsIn(mDesiredAnimState, ANIM_HIT, ANIM_LYING);
    const bool attacking = mAnimState == ANIM_FLIP || mAnimState == ANIM_FLIP_FINISH ||
                           (mAnimState == ANIM_CHARGE && !mActor->HasActiveAnimEvent(EVENT_CHARGE_WINDOW));
    return !(reacting && attacking);
}

bool cNPCAITwinsDualLogic::IsTargetPinnedNow() const {
    return mTarget != nullptr && IsActorInAnimStateSets(mTarget, true);
}

float cNPCAITwinsDualLogic::PaintingHitAgo() const {
    const cBattleTwins* battle = Battle();
    if (battle == nullptr) return NEVER;
    float seconds = NEVER;
    battle->GetPaintingHit(IsFirstTwin() ? cBattleTwins::SILVER_SLOT : cBattleTwins::GOLD_SLOT, &seconds);
    return seconds;
}

// Looks at the current state, then the previous one, then the table of enter times, so the
// freshest record wins. A negative table entry means the state was not entered. The range test has
// to come before the table is indexed, and NEVER as the answer makes "entered recently" tests
// fail.
float cNPCAITwinsDualLogic::EnteredAgo(int32_t state) const {
    if (mStateInfo == nullptr) return NEVER;
    if (mStateInfo->GetCurrentStateId() == state) return mClock - mStateInfo->mCurrentEnterTime;
    if (mStateInfo->GetPreviousStateId() == state) return mClock - mStateInfo->mPreviousEnterTime;
    if (state < 0 || state >= NUM_BOSS_STATE_SLOTS || mStateInfo->mEnterTimes[state] < 0.0f) return NEVER;
    return mClock - mStateInfo->mEnterTimes[state];
}

// Time since the target last hit this twin. No hit gives -1 and not NEVER, so callers must look at
// the sign before comparing: RateTaunt asks for at least 0, and RateMelee treats a negative value
// as a quiet target.
float cNPCAITwinsDualLogic::TargetHitAgo() const {
    const tBossTargetCandidate* candidate = mStateInfo != nullptr ? mStateInfo->FindCandidate(mTarget) : nullptr;
    if (candidate == nullptr || !(candidate->mFirstList.mLastTime > 0.0f)) return -1.0f;
    return mClock - candidate->mFirstList.mLastTime;
}

// The reverse of TargetHitAgo: it reads the second list, which holds the blows this twin landed on
// the target. It too gives -1 for none. RunChase and RunClearout compare it with their time in
// state to learn whether a blow landed since they began.
float cNPCAITwinsDualLogic::LastHitOnTargetAgo() const {
    const tBossTargetCandidate* candidate = mStateInfo != nullptr ? mStateInfo->FindCandidate(mTarget) : nullptr;
    if (candidate == nullptr || !(candidate->mSecondList.mLastTime > 0.0f)) return -1.0f;
    return mClock - candidate->mSecondList.mLastTime;
}

// Measured from the last moment the target was not visible, so it is the length of the unbroken
// sight. Last hidden at 20.0 with the clock at 20.7 gives 0.7. A hidden target gives -1, which
// fails the callers' "more than half a second" tests without a separate check.
float cNPCAITwinsDualLogic::TargetVisibleFor() const {
    const tBossTargetCandidate* candidate = mStateInfo != nullptr ? mStateInfo->FindCandidate(mTarget) : nullptr;
    if (candidate == nullptr || !candidate->mVisible.IsTrue()) return -1.0f;
    return mClock - candidate->mVisible.mFalseTime;
}

// The returned actor alone proves nothing, because the first candidate with an actor is returned
// even if nobody has hit the twin. Only the seconds tell the cases apart: they stay at NEVER until
// a real hit exists. On equal times the earlier candidate is kept.
cGameActor* cNPCAITwinsDualLogic::GetLastAttacker(float* seconds) const {
    if (seconds != nullptr) *seconds = NEVER;
    if (mStateInfo == nullptr) return nullptr;
    cGameActor* best = nullptr;
    float latest = -1.0f;
    for (const tBossTargetCandidate& candidate : mStateInfo->mCandidates) {
        cGameActor* actor = CandidateActor(candidate);
        if (actor == nullptr) continue;
        // From -1, so the first candidate with an actor is taken even without a hit.
        if (candidate.mFirstList.mLastTime > latest) {
            latest = candidate.mFirstList.mLastTime;
            best = actor;
        }
    }
    if (seconds != nullptr && best != nullptr && latest > 0.0f) *seconds = mClock - latest;
    return best;
}

// ---- Movement and requests ----

bool cNPCAITwinsDualLogic::MoveAndFace(const COORD3& point, float heading, tActorCommand* command, int32_t animState,
                                       const COORD3& lookPoint) {
    // The speeds are read back from the mover, so SetMoverLimits has to come before this call, not
    // after it. The mover makes its step inside the call, and the return value says whether it is
    // still moving; RunClearout uses that to notice that the walk has failed.
    if (mActor == nullptr || command == nullptr || mMover == nullptr) return false;
    mMover->SetMoveTarget(point, heading, mMover->mMoveSpeed, mMover->mTurnSpeed);
    // Written on each call, also with UNSET, so a look point from an earlier state does not stay
    // behind.
    mMover->mLookPoint = lookPoint;
    mMover->mLookWeight = 1.0f;
    const bool moving = mMover->Update();
    command->RequestAnimState(animState);
    return moving;
}

// The heading is taken towards the actor to face, independent of where the point lies, so the twin
// can walk one way while turned another. Without an actor to face it keeps its present heading.
bool cNPCAITwinsDualLogic::MoveFacing(const COORD3& point, const cGameActor* faceActor, tActorCommand* command,
                                      int32_t animState, const COORD3& lookPoint) {
    if (mActor == nullptr) return false;
    const float heading =
        faceActor != nullptr ? HeadingBetween(mActor->GetPosition(), faceActor->GetPosition()) : mActor->GetHeading();
    return MoveAndFace(point, heading, command, animState, lookPoint);
}

// Standing still is a move to the twin's own position: the mover still runs, and the twin keeps
// turning towards the target. Without a target it keeps its heading.
void cNPCAITwinsDualLogic::Hold(tActorCommand* command) {
    if (mActor != nullptr) MoveFacing(mActor->GetPosition(), mTarget, command, ANIM_LOCOMOTION, UNSET);
}

// Zero or a negative value leaves that limit alone. Update writes the defaults back each time it
// runs, so a state has to set its own limits again on each frame it moves.
void cNPCAITwinsDualLogic::SetMoverLimits(float arrival, float moveSpeed, float turnSpeed) {
    if (mMover == nullptr) return;
    if (arrival > 0.0f) mMover->mArrivalDistance = arrival;
    if (moveSpeed > 0.0f) mMover->mMoveSpeed = moveSpeed;
    if (turnSpeed > 0.0f) mMover->mTurnSpeed = turnSpeed;
}

// The animation starts with a turn towards the target of at most the given tolerance; PI therefore
// allows a turn to any side, while FLIP_FACING allows only 20 degrees. Without a target the
// heading is not written. Callers may still change the request afterwards, as RunClearout does
// with the force flag.
void cNPCAITwinsDualLogic::RequestFacing(tActorCommand* command, int32_t animState, float tolerance) {
    cBossGoal::tParams& request = command->RequestAnimState(animState);
    if (mActor != nullptr && mTarget != nullptr)
        request.mHeading = HeadingBetween(mActor->GetPosition(), mTarget->GetPosition());
    request.mMaxTurn = tolerance;
    request.mTurnToTarget = true;
}

// The flag and the physics shape must change together. When immunity ends, the normal shape is
// restored only if the special one is in place, so a shape chosen by other code in the meantime is
// not overwritten.
void cNPCAITwinsDualLogic::SetHitImmune(cGameActor* actor, bool immune) {
    if (actor == nullptr) return;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    if (immune) {
        status.mHitImmune = true;
        actor->ForwardToController(CONTROLLER_SPECIAL);
        return;
    }
    status.mHitImmune = false;
    if (actor->mProxy != nullptr && actor->mProxy->GetShapeIndex() == CONTROLLER_SPECIAL)
        actor->ForwardToController(CONTROLLER_NORMAL);
}

// ---- The paintings and the hold-down ----

void cNPCAITwinsDualLogic::BurstPainting() {
    Data* block = Block();
    const cBattleTwins* battle = Battle();
    if (block == nullptr || battle == nullptr || mActor == nullptr) return;
    cDynamicProp* painting =
        battle->GetPaintingProp(IsFirstTwin() ? cBattleTwins::SILVER_SLOT : cBattleTwins::GOLD_SLOT);
    if (painting == nullptr || painting->IsHidden() != 0) return;
    SendAttach(mActor, mActor, painting, 9, __LINE__);
    block->mPaintingEffect.Start(mActiveScene, painting, PAINTING_BURST_EFFECT, 0);
    // A handle of -1 means no effect was started. Otherwise it is placed at the painting's
    // position and directed along the third column of its world matrix.
    if (block->mPaintingEffect.mHandle != -1) {
        const MATRIX44 world = painting->GetWorldMatrix();
        block->mPaintingEffect.Update(world.GetTranslation(), COORD3(world.At(0, 2), world.At(1, 2), world.At(2, 2)));
    }
}

// Can be called every frame of a state: once this twin holds the target it returns true without
// sending the request again. A false answer tells the caller to give up its follow-up. A target
// that can no longer be engaged also drops a hold that was already running.
bool cNPCAITwinsDualLogic::BeginHoldDown(cGameActor* target) {
    Data* block = Block();
    if (block == nullptr) return false;
    if (target == nullptr || !CanEngage(target)) return block->mHoldingDown = false;
    if (block->mHoldingDown) return true;
    // Only one twin may hold the target. Without this test both would ask for its pose, and the
    // first to let go would make it stand up under the other.
    const Data* other = TwinBlockOf(OtherTwin());
    const bool otherHolds = other != nullptr && other != block && other->mHoldingDown;
    cHumanStatusInfo& status = target->GetStatusInfo();
    if (otherHolds || !target->IsActive() || !status.IsInAnimStateSet249()) return false;
    block->mHoldingDown = true;
    BossUtilRequestActionAt(target, ANIM_TARGET_ON_BACK, target->GetPosition(), target->GetHeading(), 0);
    return true;
}

// May be called on any way out of a state, because the get-up request is sent only if this twin
// really holds the target. The flag is cleared before the request, so a second call in the same
// frame sends nothing. A target that is gone or cannot be engaged only clears the flag.
void cNPCAITwinsDualLogic::EndHoldDown(cGameActor* target) {
    Data* block = Block();
    if (block == nullptr) return;
    if (target == nullptr || !CanEngage(target)) {
        block->mHoldingDown = false;
        return;
    }
    if (!block->mHoldingDown) return;
    block->mHoldingDown = false;
    BossUtilRequestActionAt(target, ANIM_TARGET_GET_UP, target->GetPosition(), target->GetHeading(), 0);
}

// ---- The frame ----

void cNPCAITwinsDualLogic::Update(cGameActor* actor, float dt) {
    Data* block = Block();
    if (block == nullptr || actor == nullptr) return;
    cBattleTwins* battle = Battle();
    // The ring's nodes are looked up again as long as none were found, then kept for the rest of
    // the block's life. They are stored as indices and resolved through BattleNodeAt at each use,
    // and the unused places hold BOSS_NO_ID.
    if (block->mCircleNodeCount == 0 && battle != nullptr) {
        cLevelBossNode* found[Data::MAX_CIRCLE_NODES] = {};
        const int32_t count = battle->FindNodes(KIND_FIRST, 1, found, Data::MAX_CIRCLE_NODES);
        for (int32_t i = 0; i < Data::MAX_CIRCLE_NODES; ++i)
            block->mCircleNodes[i] = i < count ? BattleNodeIndexOf(mActiveScene, found[i]) : BOSS_NO_ID;
        block->mCircleNodeCount = count > 0 ? count : 0;
    }
    // One infinite or NaN step added to these clocks would stay in them for good and spoil each
    // later time window, so such a step is left out.
    if (std::isfinite(dt)) {
        block->mDamage[Data::DAMAGE_TAKEN].mCurrentTime += dt;
        block->mDamage[Data::DAMAGE_DEALT].mCurrentTime += dt;
    }
    if (battle != nullptr) {
        // The phase belongs to the battle, not to one twin, so only the first twin steps it. If
        // both did, it would be stepped twice a frame and the random rolls would be drawn twice.
        if (IsFirstTwin()) StepPairPhase();
        battle->SetTargetPinned(IsTargetPinnedNow(), mClock);
    }
    if (mDesiredAnimState == ANIM_LOCOMOTION) mStateInfo->mChosenVariant = 0;
    // The second twin is exempt during its flip, where RunChase sets the slide speed. That is why
    // RunChase itself puts the rate back to 1 when the second twin goes from the flip to the
    // finish.
    if (IsFirstTwin() || mDesiredAnimState != ANIM_FLIP) actor->GetStatusInfo().mAnimRateScale = 1.0f;
    if (mMover == nullptr) return;
    mMover->mArrivalDistance = 3.0f;
    mMover->mMoveSpeed = 1.0f;
    mMover->mTurnSpeed = TURN_5;
    mMover->mCornerFactor = 0.5f;
    // Only the circling of STATE_RELENT steers around players. In the attacking states the player
    // is the destination, and avoiding them would keep the twin from arriving.
    mMover->mAvoidPlayers = CurrentStateId() == STATE_RELENT;
    mMover->mAvoidBosses = true;
    mMover->mAvoidNPCs = true;
    mMover->mApproachMode = 0;
    mMover->mLookAheadDistance = 2.0f;
    mMover->SetMode(true);
    // The mover is reset only when snapping has to be switched on again. Resetting it each frame
    // would throw away its progress.
    if (!mMover->mNavMeshSnapping) {
        mMover->Reset();
        mMover->mNavMeshSnapping = true;
    }
}

// Decides for both twins whether they regroup (1), attack under one of the phases 2 and 3, or
// attack without turns (4). It reads both twins' damage logs but only the first twin's target and
// candidates, since only the first twin calls it.
void cNPCAITwinsDualLogic::StepPairPhase() {
    cBattleTwins* battle = Battle();
    if (battle == nullptr || mStateInfo == nullptr) return;
    cGameActor* first = battle->GetBossActor(cBattleTwins::SILVER_SLOT);
    cGameActor* second = battle->GetBossActor(cBattleTwins::GOLD_SLOT);
    const Data* blocks[2] = {TwinBlockOf(first), TwinBlockOf(second)};
    const tTwinsBossTuning& tuning = Tuning();
    const float md = tuning.mMeleeDuration;
    // Regroup leaves out a twin with an empty history (-1): counted, a twin that never struck would hold
    // the pair in regroup for good. The attack phases take the plain least, so an empty history ends them.
    const auto least = [](float best, float since) { return since < 0.0f ? best : std::fmin(best, since); };
    float lastHurt = NEVER, lastCloseBlow = NEVER;
    float attackHurt = NEVER, attackCloseBlow = NEVER;
    for (const Data* block : blocks) {
        if (block == nullptr) continue;
        const float hurt = block->mDamage[Data::DAMAGE_TAKEN].TimeSinceLastInRange(-NEVER, NEVER);
        const float closeBlow = block->mDamage[Data::DAMAGE_DEALT].TimeSinceLastInRange(-NEVER, tuning.mMeleeRange);
        // With one twin at -1 and the other at 6 seconds, this keeps 6, while the plain minimum
        // below gives -1. The first value guards the way out of regroup, the second the way out of
        // an attack.
        lastHurt = least(lastHurt, hurt);
        lastCloseBlow = least(lastCloseBlow, closeBlow);
        attackHurt = std::fmin(attackHurt, hurt);
        attackCloseBlow = std::fmin(attackCloseBlow, closeBlow);
    }
    const cGameActor* target = mTarget;
    // Without a target or a twin the distance is NEVER, so that twin counts as out of range and
    // does not block the start of an attack.
    const float toFirst =
        target != nullptr && first != nullptr ? Distance3D(target->GetPosition(), first->GetPosition()) : NEVER;
    const float toSecond =
        target != nullptr && second != nullptr ? Distance3D(target->GetPosition(), second->GetPosition()) : NEVER;
    const bool oneDown = IsDead(first) || IsDead(second);
    const int32_t phase = battle->GetPhase();
    const float phaseTime = battle->GetPhaseTime();

    // A twin down or a second scored player forces both to attack. The rules below still run on the
    // phase the step began with, drawing their number as ever, but cannot undo the forced 4.
    int32_t scored = 0;
    for (const tBossTargetCandidate& candidate : mStateInfo->mCandidates)
        if (CandidateActor(candidate) != nullptr && candidate.mScore > 0) ++scored;
    // The desired state is read, so the partner attacks from the moment a knockdown is requested.
    const bool forced = IsLyingState(DesiredOf(first)) || IsLyingState(DesiredOf(second)) || scored > 1;
    if (forced) battle->SetPhase(4);
    const auto setPhase = [&](int32_t next) {
        if (!forced) battle->SetPhase(next);
    };

    const bool pinned = IsTargetPinnedNow();
    switch (phase) {
        case 0: setPhase(1); return;
        case 1: {
            // Regroup does not end while a twin is in its clearout, nor until the target has been
            // free for longer than one melee duration.
            if (IsInBossState(first, STATE_CLEAROUT) || IsInBossState(second, STATE_CLEAROUT)) return;
            if (!(battle->TimeSincePinnedChange(mClock) > md) || battle->IsTargetPinned()) return;
            const float range = tuning.mChargeRange;
            // There are two ways out of regroup. If the target stands between the twins, one melee
            // duration since the last close blow is enough. Otherwise it takes two durations, and
            // both twins must be beyond the charge range or one must be dead. With a duration of 3
            // seconds that is 3 against 6.
            if (!(lastCloseBlow > md && battle->IsTargetBetween(target, range))) {
                if (!(lastCloseBlow > 2.0f * md)) return;
                if (!oneDown && !(toFirst > range && toSecond > range)) return;
            }
            bool firstLeads = false, secondLeads = false;
            if (!oneDown) {
                const cGame* game = cGame::Instance();
                const cRenderView* view = game != nullptr ? game->GetViewport(CAMERA_VIEWPORT) : nullptr;
                if (view != nullptr && first != nullptr && second != nullptr) {
                    const COORD3& eye = view->GetCamera().mPosition;
                    const COORD3& forward = view->GetCamera().mLook;
                    // Dividing by both lengths gives a true cosine even if the look vector is not
                    // of unit length. A twin exactly at the eye gives 0, which is neither in front
                    // nor behind.
                    const auto cosine = [&](const cGameActor* twin) {
                        const COORD3 to = twin->GetPosition() - eye;
                        const float lengths = std::sqrt(Dot(to, to) * Dot(forward, forward));
                        return lengths > 0.0f ? Dot(to, forward) / lengths : 0.0f;
                    };
                    const float a = cosine(first), b = cosine(second);
                    // A twin leads if it is near the middle of the view and its partner is not
                    // behind the camera. Both can lead at once: with a at 0.9 and b at 0.8 both
                    // flags are true, and the choice below then gives phase 2, because the second
                    // twin is asked first.
                    secondLeads = b > VIEW_COSINE && a > -VIEW_COSINE;
                    firstLeads = a > VIEW_COSINE && b > -VIEW_COSINE;
                }
            }
            const int32_t roll = static_cast<int32_t>(Rand(0) % 100u);
            // Phase 4 is chosen if a twin is dead, if the roll falls below the tuned percentage,
            // or if no twin leads in the view. Even with a leader, phases 2 and 3 need both twins
            // at the charge range or beyond it; otherwise the result is 4 again.
            if (oneDown || roll < tuning.mTwinsDualAttack || (!firstLeads && !secondLeads)) {
                setPhase(4);
            } else if (toFirst >= range && toSecond >= range) {
                setPhase(secondLeads ? 2 : 3);
            } else {
                setPhase(4);
            }
            return;
        }
        case 2:
        case 3:
        case 4: {
            // "Phase time greater than time since the event" means the event happened during this
            // phase. After 5 seconds of phase a hurt 2 seconds ago counts and ends the attack,
            // while one 8 seconds ago belongs to an earlier phase. The phase must also have
            // outlasted one melee duration, but a pinned target ends it at once.
            if ((phaseTime > md && (phaseTime > attackCloseBlow || phaseTime > attackHurt)) || pinned) {
                setPhase(1);
                return;
            }
            // After three melee durations without a result, phase 2 or 3 becomes 4.
            if (phase != 4 && phaseTime > 3.0f * md) setPhase(4);
            return;
        }
        default: return;
    }
}

// These states have committed to one player: a chase has its run-up line. A held target must also
// stay the same actor, because EndHoldDown sends the get-up request to the current target.
bool cNPCAITwinsDualLogic::ShouldSwitchTarget(cGameActor* candidate) {
    const int32_t state = CurrentStateId();
    if (state == STATE_CHASE || state == STATE_MELEE_SPECIAL || state == STATE_CHARGE) return false;
    const Data* block = Block();
    if (mDesiredAnimState == ANIM_CLEAROUT || (block != nullptr && block->mHoldingDown)) return false;
    return cNPCAIBossLogic::ShouldSwitchTarget(candidate);
}

// Runs after the base's scoring so that its -1 is final. Actors that are neither players nor in
// player control state 2 stay out unless they have a score against the boss. The -1 also keeps
// them out of the count of scored players that forces phase 4.
void cNPCAITwinsDualLogic::ScoreTarget(tBossTargetCandidate& candidate) {
    cNPCAIBossLogic::ScoreTarget(candidate);
    const cGameActor* actor = CandidateActor(candidate);
    if (actor != nullptr && !actor->IsPlayer() && !actor->IsPlayerControlState2() && !(candidate.mVsBossScore > 0))
        candidate.mScore = -1;
}

// Undoes what the old state may have left behind. Arbitration can end a state on any frame, before
// its own way out has run, so whatever a state switches on for its duration has to be switched off
// here as well.
void cNPCAITwinsDualLogic::OnStateChange(int32_t oldState, int32_t newState) {
    (void)newState;
    Data* block = Block();
    if (block == nullptr || mActor == nullptr) return;
    mStateInfo->mChosenVariant = 0;
    if (mActor->GetStatusInfo().mHitImmune) SetHitImmune(mActor, false);
    // The clearout puts the twin and the target into a collision group for the stomp. If the state
    // is cut short, this is where both leave it.
    if (oldState == STATE_CLEAROUT) {
        BossUtilEndCollisionGroup(mActor);
        if (mTarget != nullptr) BossUtilEndCollisionGroup(mTarget);
    }
    EndHoldDown(mTarget);
    if (block->mMinigamePosted) {
        block->mMinigamePosted = false;
        BossUtilEndBossMinigame(mActor, mTarget, false);
    }
    block->mApproachStarted = block->mStomping = block->mGiggling = false;
    BurstPainting();
}

// ---- The arbitration ----

int32_t cNPCAITwinsDualLogic::RunState(int32_t state, cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    if (block == nullptr || actor == nullptr || command == nullptr) return state;
    if (mTarget == nullptr || !CanEngage(mTarget) || (!IsFirstTwin() && Tuning().mDisable)) {
        Hold(command);
        return STATE_IDLE;
    }
    // Arbitration comes before the state's own code. If another state wins, its id is returned and
    // the present state does not run on this frame.
    const int32_t winner = ArbitrateState(state);
    if (winner != state) return winner;
    switch (state) {
        case STATE_IDLE: return RunIdle(actor, command);
        case STATE_DEAD: return RunDead(actor, command);
        case STATE_CHASE: return RunChase(actor, command);
        case STATE_DODGE: return RunDodge(actor, command);
        case STATE_RELENT: return RunRelent(actor, command);
        case STATE_REACT_TO_HIT: return RunReactToHit(actor, command);
        case STATE_TAUNT: return RunTaunt(actor, command);
        case STATE_RELOAD:
            MoveFacing(mTarget->GetPosition(), mTarget, command, ANIM_LOCOMOTION, UNSET);
            return STATE_RELOAD;
        case STATE_CLEAROUT: return RunClearout(actor, command);
        case STATE_MELEE: return RunMelee(actor, command);
        case STATE_MELEE_SPECIAL: return RunMeleeSpecial(actor, command);
        case STATE_CHARGE: return RunCharge(actor, command);
        default: Hold(command); return STATE_IDLE;
    }
}

// Each rating gives 0 for "not now", which cannot beat the 1 of idle. On equal ratings the state
// offered first stays. A running dodge at 13 loses to a new clearout at 14, and a running melee at
// 5 loses to a charge at 8. Most states rate themselves highly while they run, so that minor
// changes do not interrupt them.
int32_t cNPCAITwinsDualLogic::ArbitrateState(int32_t state) {
    tStateChoice choice;
    choice.Offer(STATE_IDLE, 1);
    choice.Offer(STATE_REACT_TO_HIT, RateReactToHit(state));
    choice.Offer(STATE_DODGE, RateDodge(state));
    choice.Offer(STATE_TAUNT, RateTaunt(state));
    choice.Offer(STATE_MELEE, RateMelee(state));
    choice.Offer(STATE_MELEE_SPECIAL, RateMeleeSpecial(state));
    choice.Offer(STATE_CHARGE, RateCharge(state));
    choice.Offer(STATE_RELENT, RateRelent(state));
    choice.Offer(STATE_CLEAROUT, RateClearout(state));
    choice.Offer(STATE_CHASE, RateChase(state));
    // The death of either twin leads both into STATE_DEAD, where RunDead tells the fallen one from
    // the survivor. Only the taunt's 18 is rated higher than this 17.
    choice.Offer(STATE_DEAD, IsDead(mActor) || IsDead(OtherTwin()) ? 17 : 0);
    // With the debug flag set, the twin just walks towards its target in STATE_RELOAD; only the
    // opening taunt, rated 18, still gets through.
    if (Tuning().mTwinsDebugTask && choice.mPriority < 18) return STATE_RELOAD;
    return choice.mState;
}

// Reacting is refused in two cases that belong to other states: shots from range within 7 seconds
// of a dodge, and a hit with the painting less than 0.2 seconds ago, which RateMeleeSpecial takes
// at 10. During the flip's success or fail animation the special attack refuses, so the reaction
// applies here after all.
int32_t cNPCAITwinsDualLogic::RateReactToHit(int32_t state) {
    if (state == STATE_REACT_TO_HIT) return 12;
    if (!IsReactionPending() || state == STATE_DODGE) return 0;
    if (IsHurtFromRange() && EnteredAgo(STATE_DODGE) < HURT_WINDOW && state != STATE_TAUNT) return 0;
    if (PaintingHitAgo() < PAINTING_HIT_WINDOW && mDesiredAnimState != ANIM_FLIP_SUCCESS &&
        mDesiredAnimState != ANIM_FLIP_FAIL)
        return 0;
    return 12;
}

// Two separate reasons to dodge. A twin hurt from range dodges at 13 to break out of its
// reactions, either within a second of entering one it has left or after more than 2 seconds in
// it. Otherwise it dodges at 6 from a move the target has just begun at close range.
int32_t cNPCAITwinsDualLogic::RateDodge(int32_t state) {
    if (state == STATE_DODGE) return 13;
    if (state == STATE_MELEE || state == STATE_MELEE_BLOCK || !BossStateDelayElapsed(mActor, STATE_DODGE)) return 0;
    const Data* block = Block();
    if (IsHurtFromRange()) {
        if (!(PaintingHitAgo() >= PAINTING_HIT_WINDOW)) return 0;
        const bool justReacted = state != STATE_REACT_TO_HIT && EnteredAgo(STATE_REACT_TO_HIT) < 1.0f;
        const bool longReacting = state == STATE_REACT_TO_HIT && IsStateTimeAbove(2.0f);
        return justReacted || longReacting ? 13 : 0;
    }
    if (!IsInDistanceBandAndFacing(mTarget, mActor, 0.0f, Tuning().mMeleeRange, FACING_60)) return 0;
    if (!mTarget->GetStatusInfo().IsInAnimStateSet22()) return 0;
    const cAnimStateController* main = mTarget->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER);
    // Only the first 35 percent of the target's animation counts; later than that the dodge is not
    // offered.
    if (main == nullptr || !(main->GetNormalizedTime() < 0.35f)) return 0;
    // RunMelee counts the melees and RunDodge sets the count back to 0, so at least two melees lie
    // between dodges of this kind.
    return IsFacingTowards(mActor, mTarget, FACING_30) && block != nullptr && block->mMeleesSinceDodge >= 2 ? 6 : 0;
}

int32_t cNPCAITwinsDualLogic::RateTaunt(int32_t state) {
    if (!CanEngage(mTarget)) return 16;
    const float hit = TargetHitAgo();
    // A target that has just struck the twin stops the taunt, even one that is running, unless
    // that target is pinned.
    if (hit >= 0.0f && hit < Tuning().mMeleeDuration && !IsTargetPinnedNow()) return 0;
    if (state == STATE_TAUNT) return 4;
    const cBattleTwins* battle = Battle();
    if (battle == nullptr) return 0;
    // A last taunt older than the battle means this twin has not taunted in it yet. Five seconds
    // into the battle, with the last taunt 300 seconds ago, this gives 18, the highest rating
    // there is. Once the taunt has been entered the time is short again and the rule no longer
    // applies.
    if (TimeSinceBossState(mActor, STATE_TAUNT) > battle->mElapsed) return 18;
    // The slots are swapped on purpose here compared with the attack ratings: the twin taunts
    // while it is its partner's turn.
    if (!battle->IsAttackTurn(IsFirstTwin() ? cBattleTwins::GOLD_SLOT : cBattleTwins::SILVER_SLOT)) return 0;
    if (mDesiredAnimState == ANIM_TAUNT) return 4;
    if (!(TargetVisibleFor() > 1.0f)) return 0;
    return FlatDistance(mActor->GetPosition(), mTarget->GetPosition()) > Tuning().mChargeRange ? 2 : 0;
}

int32_t cNPCAITwinsDualLogic::RateMelee(int32_t state) {
    if (state == STATE_MELEE) return 5;
    const cBattleTwins* battle = Battle();
    const Data* block = Block();
    if (battle == nullptr || block == nullptr) return 0;
    const tTwinsBossTuning& tuning = Tuning();
    const float md = tuning.mMeleeDuration;
    // Melee waits for half a second after the target was pinned or released, besides the time it
    // is pinned.
    if (battle->IsTargetPinned() || battle->TimeSincePinnedChange(mClock) < 0.5f || IsTargetPinnedNow()) return 0;
    if (block->mApproachStarted && EnteredAgo(STATE_CHASE) < md) return 0;
    // During regroup, outside the corner zones, a quiet target is left alone until the present
    // state has lasted half a melee duration. With a duration of 4 seconds, a target whose last
    // blow was 3 seconds ago is quiet and gains up to 2 seconds.
    if (!battle->IsInCornerZone(mTarget->GetPosition()) && battle->GetPhase() == 1) {
        const float hit = TargetHitAgo();
        // A target that never struck the boss is as quiet as one whose blow is long past.
        const bool quiet = hit < 0.0f || hit > 0.5f * md;
        if (quiet && !IsStateTimeAbove(0.5f * md)) return 0;
    }
    const float range = tuning.mMeleeRange;
    if (IsInDistanceBandAndFacing(mActor, mTarget, 0.0f, range, FACING_60)) return 5;
    // RunIdle sets mArrived when the mover has reached the target. From then on a fifth more
    // distance is accepted, so a small step back does not send the twin walking again.
    if (block->mArrived && IsInDistanceBandAndFacing(mActor, mTarget, 0.0f, 1.2f * range, FACING_60)) return 5;
    return 0;
}

// Ten is less than the 12 of a reaction, but RateReactToHit gives 0 for the same fresh painting
// hit, so this state gets its chance. During the flip's finish, success and fail animations it is
// not offered.
int32_t cNPCAITwinsDualLogic::RateMeleeSpecial(int32_t state) {
    if (state == STATE_MELEE_SPECIAL) return 10;
    if (!IsReactionPending() || !(PaintingHitAgo() < PAINTING_HIT_WINDOW)) return 0;
    if (mDesiredAnimState == ANIM_FLIP_FAIL || mDesiredAnimState == ANIM_FLIP_FINISH ||
        mDesiredAnimState == ANIM_FLIP_SUCCESS)
        return 0;
    return 10;
}

int32_t cNPCAITwinsDualLogic::RateCharge(int32_t state) {
    if (state == STATE_CHARGE) return 8;
    const cBattleTwins* battle = Battle();
    if (battle == nullptr) return 0;
    const tTwinsBossTuning& tuning = Tuning();
    const int32_t phase = battle->GetPhase();
    const int32_t slot = IsFirstTwin() ? cBattleTwins::SILVER_SLOT : cBattleTwins::GOLD_SLOT;
    // Phases 1 to 3 give the charge to the twin whose turn it is. In phase 4 both may charge, but
    // not at the same time: the next test refuses while the partner is in its charge.
    if (IsIn(phase, 1, 3) && !battle->IsAttackTurn(slot)) return 0;
    if (battle->TimeSincePinnedChange(mClock) < tuning.mMeleeDuration || IsInBossState(OtherTwin(), STATE_CHARGE) ||
        !BossStateDelayElapsed(mActor, STATE_CHASE) || !BossStateDelayElapsed(mActor, STATE_CHARGE))
        return 0;
    const float range = tuning.mChargeRange;
    if (!IsInDistanceBandAndFacing(mActor, mTarget, 0.5f * range, range, tuning.mChargeAngle)) return 0;
    // Being headed at the target and also along the target's own heading means the target faces
    // roughly away, so the charge comes from behind.
    return IsHeadingWithin(mActor, mTarget->GetHeading(), tuning.mChargeAngle) ? 8 : 0;
}

int32_t cNPCAITwinsDualLogic::RateRelent(int32_t state) {
    const cBattleTwins* battle = Battle();
    const Data* block = Block();
    if (battle == nullptr || block == nullptr) return 0;
    const tTwinsBossTuning& tuning = Tuning();
    const float md = tuning.mMeleeDuration, far = 1.5f * tuning.mMeleeRange;
    float attackerAgo = NEVER;
    const cGameActor* attacker = GetLastAttacker(&attackerAgo);
    // During the first 10 seconds the twin does not withdraw unless somebody has already hit it in
    // this battle. A hit older than the battle's own time belongs to before it and does not count.
    if (battle->mElapsed < 10.0f && !(attackerAgo < battle->mElapsed)) return 0;
    // A recent hit from beyond one and a half melee ranges, or a recent attacker standing within
    // that distance, keeps the twin from circling. What remains is the time just after a pin or
    // release, and the regroup phase; in the latter a running chase is not broken off.
    if (block->mDamage[Data::DAMAGE_TAKEN].CountInWindow(md, far, NEVER) > 0) return 0;
    if (attacker != nullptr && attackerAgo < md && FlatDistance(attacker->GetPosition(), mActor->GetPosition()) < far)
        return 0;
    if (battle->TimeSincePinnedChange(mClock) < md) return 3;
    if (battle->GetPhase() == 1) return state == STATE_CHASE ? 0 : 3;
    return 0;
}

int32_t cNPCAITwinsDualLogic::RateClearout(int32_t state) {
    const Data* block = Block();
    if (block == nullptr) return 0;
    // The swing holds its place at 14. The stomp and the giggle after it fall to 11, so a reaction
    // at 12 or a dodge at 13 can interrupt them.
    if (state == STATE_CLEAROUT) return block->mStomping || block->mGiggling ? 11 : 14;
    if (!IsInDistanceBand(mActor, mTarget, 0.0f, Tuning().mMeleeRange) || IsTargetPinnedNow() ||
        IsInBossState(OtherTwin(), STATE_CLEAROUT) || !IsUnderClosePressure())
        return 0;
    // RunReactToHit stamps the knockdown time as the twin falls and again once it has got up, so
    // the 3.5 seconds of grace start anew when it stands.
    return mClock - block->mKnockdownTime < 3.5f ? 0 : 14;
}

int32_t cNPCAITwinsDualLogic::RateChase(int32_t state) {
    const cBattleTwins* battle = Battle();
    const Data* block = Block();
    if (battle == nullptr || block == nullptr) return 0;
    const tTwinsBossTuning& tuning = Tuning();
    float attackerAgo = NEVER;
    GetLastAttacker(&attackerAgo);
    if (battle->mElapsed < 10.0f && !(attackerAgo < battle->mElapsed)) return 0;
    // Seven during the plain approach, so a charge at 8 can replace it. Nine once the run-up or
    // the flip has begun, which beats the charge but still gives way to the painting, the
    // reactions and the clearout.
    if (state == STATE_CHASE) return block->mAttackStep > Data::STEP_APPROACH || block->mApproachStarted ? 9 : 7;
    if (battle->TimeSincePinnedChange(mClock) < tuning.mMeleeDuration ||
        battle->IsInCornerZone(mTarget->GetPosition()) || !BossStateDelayElapsed(mActor, STATE_CHASE) ||
        !BossStateDelayElapsed(mActor, STATE_CHARGE))
        return 0;
    const int32_t slot = IsFirstTwin() ? cBattleTwins::SILVER_SLOT : cBattleTwins::GOLD_SLOT;
    // A recent hit from far away, or the partner's turn, keeps a new chase from starting; one that
    // is running has already returned above.
    if (block->mDamage[Data::DAMAGE_TAKEN].CountInWindow(tuning.mDamageDelay, 1.5f * tuning.mMeleeRange, NEVER) > 0 ||
        !battle->IsAttackTurn(slot))
        return 0;
    if (IsInDistanceBandAndFacing(mActor, mTarget, 1.7f * tuning.mMeleeRange, tuning.mChaseRange, HALF_PI)) return 7;
    // A target standing more than 0.15 above the twin is chased at any distance, unless it is
    // carrying something.
    if (!mTarget->GetStatusInfo().mCarrying && mTarget->GetPosition().y - mActor->GetPosition().y > 0.15f) return 7;
    return 0;
}

// ---- The states ----

int32_t cNPCAITwinsDualLogic::RunIdle(cGameActor* actor, tActorCommand* command) {
    (void)actor;
    Data* block = Block();
    const cBattleTwins* battle = Battle();
    // Cleared on entry, so RateMelee's wider range has to be earned again by an arrival in this
    // stay in idle.
    if (IsFirstFrame()) block->mArrived = false;
    const tTwinsBossTuning& tuning = Tuning();
    const bool turn =
        battle != nullptr && battle->IsAttackTurn(IsFirstTwin() ? cBattleTwins::SILVER_SLOT : cBattleTwins::GOLD_SLOT);
    const bool shotAt =
        block->mDamage[Data::DAMAGE_TAKEN].CountInWindow(tuning.mMeleeDuration, 1.5f * tuning.mMeleeRange, NEVER) > 0;
    // The twin closes in only on its turn or when it was recently hit from range. At other times,
    // and while the target is pinned, it stands and faces the target.
    if (IsTargetPinnedNow() || !(turn || shotAt)) {
        Hold(command);
        return STATE_IDLE;
    }
    SetMoverLimits(0.9f * tuning.mMeleeRange, 1.0f, TURN_10);
    if (mMover != nullptr) mMover->mApproachMode = 1;
    MoveFacing(mTarget->GetPosition(), mTarget, command, ANIM_LOCOMOTION, UNSET);
    if (mMover != nullptr && mMover->HasArrived(1.0f)) block->mArrived = true;
    return STATE_IDLE;
}

// Reached by both twins when one is dead. The dead one asks for the death animation on its first
// frame, unless it is already lying, and the survivor taunts. The force flag is limited to the
// first frame, since forcing it each frame would start the taunt over and over.
int32_t cNPCAITwinsDualLogic::RunDead(cGameActor* actor, tActorCommand* command) {
    if (IsDead(actor)) {
        if (IsFirstFrame() && !IsLyingState(mDesiredAnimState)) command->RequestAnimState(ANIM_DEATH).mForce = true;
        return STATE_DEAD;
    }
    command->RequestAnimState(ANIM_TAUNT).mForce = IsFirstFrame();
    return STATE_DEAD;
}

int32_t cNPCAITwinsDualLogic::RunDodge(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    if (IsFirstFrame()) {
        // Drawn once on entry and left in the state info, so the variant does not change while the
        // dodge plays.
        mStateInfo->mChosenVariant = static_cast<int32_t>(Rand(0) % 2u);
        NPCAIPlayAudio(actor, "RerodiDodge", 0.0f);
        block->mMeleesSinceDodge = 0;
    }
    RequestFacing(command, ANIM_DODGE, PI);
    if (!tActorCommand::IsAnimStateFinishing(actor, ANIM_DODGE)) return STATE_DODGE;
    command->RequestAnimState(ANIM_LOCOMOTION);
    return STATE_IDLE;
}

// The first call picks a starting node and a direction, and each call then moves one node on, so
// the first goal is already the starting node's neighbour. UNSET tells RunRelent that there is no
// ring to walk. RunRelent clears the index on entry, which makes the start be chosen afresh.
COORD3 cNPCAITwinsDualLogic::NextCircleNode() {
    Data* block = Block();
    if (block == nullptr || mActor == nullptr) return UNSET;
    const int32_t count = std::min(block->mCircleNodeCount, Data::MAX_CIRCLE_NODES);
    if (count <= 0) return UNSET;
    const auto position = [&](int32_t index) {
        const cBossNode* node = BattleNodeAt(mActiveScene, block->mCircleNodes[index]);
        return node != nullptr ? node->mLocation : UNSET;
    };
    if (block->mCircleIndex < 0 || block->mCircleIndex >= count) {
        const COORD3& at = mActor->GetPosition();
        const COORD3 facing = mActor->GetObjectForwardVector();
        // The same distance at which RunRelent counts a node as reached; a nearer starting node
        // would be done with before the twin had moved.
        const float least = 2.0f * Tuning().mMeleeRange;
        int32_t front = -1, any = -1, nearest = -1;
        float frontDistance = NEVER, anyDistance = NEVER, nearestDistance = NEVER;
        for (int32_t i = 0; i < count; ++i) {
            const COORD3 node = position(i);
            if (!IsSet(node)) continue;
            const float distance = FlatDistance(at, node);
            if (distance < nearestDistance) nearestDistance = distance, nearest = i;
            if (distance < least) continue;
            if (distance < anyDistance) anyDistance = distance, any = i;
            const COORD3 to = node - at;
            // A non-negative dot product means the node is in the half plane ahead of the twin.
            // The nearest of those is preferred, then the nearest on any side.
            if (to.x * facing.x + to.z * facing.z >= 0.0f && distance < frontDistance)
                frontDistance = distance, front = i;
        }
        // With every node too near, the nearest one starts the ring.
        const int32_t chosen = front >= 0 ? front : any >= 0 ? any : nearest;
        if (chosen < 0) return UNSET;
        cGameActor* other = OtherTwin();
        const Data* otherBlock = TwinBlockOf(other);
        if (IsInBossState(other, STATE_RELENT) && otherBlock != nullptr && otherBlock != block) {
            // If the partner is already circling, this twin goes the opposite way round.
            block->mCircleClockwise = !otherBlock->mCircleClockwise;
        } else {
            const cBattleTwins* battle = Battle();
            const cBossNode* centre = battle != nullptr ? battle->GetCentreNode() : nullptr;
            // Without a centre there is no side to measure; the ring is walked the other way.
            block->mCircleClockwise = false;
            if (centre != nullptr) {
                const COORD3 a = at - centre->mLocation, b = position(chosen) - centre->mLocation;
                // The sign of the flat cross product tells on which side of the twin the starting
                // node lies, as seen from the centre. With the twin at x 0, z 5 and the node at x
                // 5, z 0 the result is 25, so the indices count upwards.
                block->mCircleClockwise = a.z * b.x - a.x * b.z > 0.0f;
            }
        }
        block->mCircleIndex = chosen;
    }
    // The ring is as long as the nodes found.
    block->mCircleIndex = (block->mCircleIndex + (block->mCircleClockwise ? 1 : count - 1)) % count;
    return position(block->mCircleIndex);
}

int32_t cNPCAITwinsDualLogic::RunRelent(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    const tTwinsBossTuning& tuning = Tuning();
    if (IsFirstFrame()) {
        block->mCircleEndTime = 0.0f;
        block->mCircleTarget = UNSET;
        block->mCircleIndex = -1;
        block->mCircleSteps = 0;
    }
    const bool hurt = IsHurtFromRange();
    const tBossTargetCandidate* candidate = mStateInfo->FindCandidate(mTarget);
    // Sight has to be lost for more than a tenth of a second, so a single frame behind cover does
    // not end the pause.
    const bool outOfSight =
        candidate != nullptr && !candidate->mVisible.IsTrue() && mClock - candidate->mVisible.mTrueTime > 0.1f;
    // Being hurt from range, losing sight of the target or having it pinned ends a pause at once,
    // and the twin walks on.
    if (hurt || outOfSight || IsTargetPinnedNow()) block->mCircleEndTime = 0.0f;
    if (block->mCircleEndTime > mClock && !hurt) {
        Hold(command);
        return STATE_RELENT;
    }
    if (!IsSet(block->mCircleTarget)) {
        block->mCircleTarget = NextCircleNode();
        ++block->mCircleSteps;
        if (!IsSet(block->mCircleTarget)) {
            Hold(command);
            return STATE_IDLE;
        }
    }
    // The twin's body is turned towards the next node while it keeps looking at the target.
    block->mCircleLookPoint = mTarget->GetPosition();
    SetMoverLimits(tuning.mMeleeRange, 1.0f, TURN_10);
    if (mMover != nullptr && block->mApproachStarted && EnteredAgo(STATE_CHASE) < tuning.mMeleeDuration)
        mMover->mApproachMode = 2;
    const COORD3 goal = block->mCircleTarget;
    MoveAndFace(goal, HeadingBetween(actor->GetPosition(), goal), command, ANIM_LOCOMOTION, block->mCircleLookPoint);
    // Clearing the goal makes the next frame ask for the next node. With the target far off, about
    // one arrival in three leads to a pause of 2.5 seconds first.
    if (FlatDistance(actor->GetPosition(), goal) <= 2.0f * tuning.mMeleeRange) {
        block->mCircleTarget = UNSET;
        if (FlatDistance(mTarget->GetPosition(), actor->GetPosition()) > 1.5f * tuning.mChargeRange &&
            Rand(0) % 100u < 33u)
            block->mCircleEndTime = mClock + 2.5f;
    }
    return STATE_RELENT;
}

// Runs in two parts divided by mTauntDone: the taunt itself, then a slow walk towards the target.
// RateTaunt keeps the state at only 4, so many other states can cut it short.
int32_t cNPCAITwinsDualLogic::RunTaunt(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    const tTwinsBossTuning& tuning = Tuning();
    if (IsFirstFrame()) {
        block->mTauntDone = false;
        block->mTauntEndTime = 0.0f;
    }
    if (!block->mTauntDone) {
        const bool farOrAside = FlatDistance(actor->GetPosition(), mTarget->GetPosition()) > tuning.mChargeRange ||
                                !IsFacingTowards(actor, mTarget, TAUNT_FACING);
        // The twin walks on before taunting only if all three hold: the target has not been in
        // sight for half a second, the taunt has not begun, and the target is far away or to the
        // side. Once the taunt is requested, losing sight does not break it off.
        if (!(TargetVisibleFor() >= 0.5f) && mDesiredAnimState != ANIM_TAUNT && farOrAside) {
            SetMoverLimits(4.0f, 1.0f, TURN_10);
            MoveFacing(mTarget->GetPosition(), mTarget, command, ANIM_LOCOMOTION, UNSET);
            return STATE_TAUNT;
        }
        mStateInfo->mChosenVariant = 0;
        RequestFacing(command, ANIM_TAUNT, PI);
        if (tActorCommand::IsAnimStateFinishing(actor, ANIM_TAUNT)) {
            command->RequestAnimState(ANIM_LOCOMOTION);
            block->mTauntDone = true;
            block->mTauntEndTime = mClock;
            mStateInfo->mChosenVariant = 1;
        }
        return STATE_TAUNT;
    }
    SetMoverLimits(0.1f, 0.6f, TURN_10);
    MoveFacing(mTarget->GetPosition(), mTarget, command, ANIM_LOCOMOTION, UNSET);
    // The slow walk ends after 3 seconds, within melee range, or as soon as the target has moved
    // more than 30 degrees aside.
    if (mClock - block->mTauntEndTime > 3.0f ||
        FlatDistance(actor->GetPosition(), mTarget->GetPosition()) <= tuning.mMeleeRange ||
        !IsFacingTowards(actor, mTarget, FACING_30)) {
        SetMoverLimits(4.0f, 1.0f, TURN_10);
        Hold(command);
        return STATE_IDLE;
    }
    return STATE_TAUNT;
}

// Each frame works out from the desired animation which link of the chain it is in: hit, or
// knockdown, lying, hit while lying and getting up. There is no step counter in the block, so the
// requested animation is the state's whole memory.
int32_t cNPCAITwinsDualLogic::RunReactToHit(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    cHumanStatusInfo& status = actor->GetStatusInfo();
    const int32_t desired = mDesiredAnimState;
    int32_t a = ANIM_HIT;
    if (desired == ANIM_GET_UP)
        a = ANIM_GET_UP;
    else if (desired == ANIM_KNOCKDOWN || (desired == ANIM_FLIP_FAIL && actor->HasActiveAnimEvent(EVENT_CHARGE_WINDOW)))
        a = ANIM_KNOCKDOWN;
    else if (desired == ANIM_LYING_HIT)
        a = ANIM_LYING_HIT;
    else if (desired == ANIM_LYING)
        a = status.mPendingHit ? ANIM_LYING_HIT : ANIM_LYING;
    // Cleared after the choice above has read it, because a lying twin needs it to pick the hit
    // while lying. Left set, it would keep counting as a new hit in the ratings.
    status.mPendingHit = false;
    if (IsFirstFrame()) {
        if (a == ANIM_KNOCKDOWN) {
            block->mKnockdownTime = mClock;
            // The target's log starts afresh with the knockdown, so the damage that caused it does
            // not count again as hurt from range.
            if (tBossTargetCandidate* candidate = mStateInfo->FindCandidate(mTarget)) candidate->mFirstList.Init();
        }
        BurstPainting();
    }
    const auto request = [&](int32_t state) {
        cBossGoal::tParams& params = command->RequestAnimState(state);
        params.mNetworkSync = params.mDefaultForce = true;
        params.mForce = false;
    };
    request(a);
    // Immunity follows the animation being played, not the requested one, so the twin can still be
    // hit during the fall.
    if ((mAnimState == ANIM_LYING || mAnimState == ANIM_LYING_HIT) && !status.mHitImmune) SetHitImmune(actor, true);
    if (!tActorCommand::IsAnimStateFinishing(actor, a)) return STATE_REACT_TO_HIT;
    switch (a) {
        case ANIM_KNOCKDOWN: request(ANIM_LYING); return STATE_REACT_TO_HIT;
        // Stamped a second time here so that RateClearout counts its 3.5 seconds from standing up.
        case ANIM_GET_UP: block->mKnockdownTime = mClock; return STATE_IDLE;
        case ANIM_HIT: return STATE_IDLE;
        default: break;
    }
    const bool otherDown = IsLyingState(DesiredOf(OtherTwin()));
    const bool long_ = mClock - block->mKnockdownTime > Tuning().mKnockdownDuration;
    // The twin gets up early if the target is pinned, if its partner is down too, or after a hit
    // while lying; otherwise it stays down for the tuned duration. Immunity ends before the get-up
    // is requested.
    if (!(IsTargetPinnedNow() || otherDown || long_ || a == ANIM_LYING_HIT)) return STATE_REACT_TO_HIT;
    SetHitImmune(actor, false);
    request(ANIM_GET_UP);
    return STATE_REACT_TO_HIT;
}

// Gives a point past the target for the twin to run to, so it cuts by instead of stopping in
// front. The blocked flag is written on each path, and the target's own position is returned if no
// line can be found.
COORD3 cNPCAITwinsDualLogic::ComputeRunUpPoint(const COORD3& origin, bool* blocked) const {
    if (blocked != nullptr) *blocked = false;
    const COORD3 target = mTarget->GetPosition();
    const float dx = target.x - origin.x, dz = target.z - origin.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    // A target standing on the origin gives no direction to run along: it is its own run-up point.
    if (!(length > 0.0f)) return target;
    const COORD3 d(dx / length, 0.0f, dz / length);
    // The aim is moved half a unit sideways so the run passes beside the target, then carried 3
    // units beyond it. From the origin to a target at z 10 the aim is x 0.5, z 10, about 10.01
    // away, and the point ends near x 0.65, z 13.0.
    const COORD3 v = target - COORD3(-d.z, 0.0f, d.x) * 0.5f - origin;
    const float lv = std::sqrt(Dot(v, v));
    if (!(lv > 0.0f)) return target;
    const COORD3 along = v * (1.0f / lv);
    COORD3 point = origin + along * (lv + 3.0f);
    cRayCastHit hit;
    if (WorldRayCast(nullptr, Raised(mActor->GetPosition(), RAY_RAISE), Raised(point, RAY_RAISE), &hit) &&
        hit.mFraction >= 0.0f) {
        // An obstacle in the first half of the way makes the run-up useless. The blocked flag then
        // lets RunChase flip without a roll, once its other conditions hold.
        if (hit.mFraction <= 0.5f) {
            if (blocked != nullptr) *blocked = true;
            return target;
        }
        point = origin + along * (hit.mFraction * lv - 0.6f);
    }
    return point;
}

// A sequence kept in mAttackStep: approach, flip, finish, then success or fail, with a giggle
// possible after a success. The step has to live in the block because one call only advances one
// frame. The approach itself is either a run-up past the target or a plain walk to it.
int32_t cNPCAITwinsDualLogic::RunChase(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    cBattleTwins* battle = Battle();
    const tTwinsBossTuning& tuning = Tuning();
    const float mr = tuning.mMeleeRange;
    const COORD3 at = actor->GetPosition(), there = mTarget->GetPosition();
    const float g = LastHitOnTargetAgo();
    const cHumanStatusInfo& targetStatus = mTarget->GetStatusInfo();
    const bool carrying = targetStatus.mCarrying;
    const float distance = FlatDistance(at, there);
    const float height = std::fabs(there.y - at.y);
    bool backstab =
        distance >= 1.2f * mr && !IsFacingTowards(mTarget, actor, HALF_PI) && targetStatus.IsInAnimStateSet298();
    // A run-up line makes no sense across a step of more than half a unit, so the twin goes
    // straight for the target, and the attack from behind is dropped too.
    if (!carrying && height > 0.5f) {
        block->mRunUpSkipped = true;
        backstab = false;
    }
    const bool first = IsFirstTwin();
    const int32_t flipLimit = first ? FLIP_LIMIT_FIRST : FLIP_LIMIT_SECOND;
    const float m = backstab ? 2.5f : 4.5f;
    const float endDistance = first ? 3.5f : carrying ? 0.75f : 2.5f;
    if (IsFirstFrame()) {
        block->mFlipCount = 0;
        block->mAttackStep = Data::STEP_APPROACH;
        block->mApproachStarted = false;
        block->mRunUpOrigin = UNSET;
        block->mAttackVariant = first ? 0 : 2;
        // An attack from behind uses the run-up without a roll. Otherwise the tuned value is the
        // percentage of chases with a run-up: at 30, rolls 0 to 29 use it and 30 to 99 skip it.
        block->mRunUpSkipped = backstab ? false : static_cast<int32_t>(Rand(0) % 100u) >= tuning.mTwinsSlashAttack;
    }
    const float visible = TargetVisibleFor();
    // Fixed once, when the target has been in sight for half a second. Taking it anew each frame
    // would swing the line round as the twin moves along it.
    if (!IsSet(block->mRunUpOrigin) && visible > 0.5f) block->mRunUpOrigin = at;
    const float inState = mClock - mStateInfo->mCurrentEnterTime;
    if (!IsSet(block->mRunUpOrigin) || block->mAttackStep > Data::STEP_APPROACH ||
        (block->mRunUpSkipped && !backstab)) {
        block->mRunUpPoint = there;
        block->mRunUpBlocked = false;
    } else if (!(g >= 0.0f && g < inState)) {
        block->mRunUpPoint = ComputeRunUpPoint(block->mRunUpOrigin, &block->mRunUpBlocked);
    }
    cHumanStatusInfo& status = actor->GetStatusInfo();
    switch (block->mAttackStep) {
        case Data::STEP_APPROACH: {
            const bool turn =
                battle != nullptr && battle->IsAttackTurn(first ? cBattleTwins::SILVER_SLOT : cBattleTwins::GOLD_SLOT);
            // The flip needs a level, visible target inside a band of 20 percent around 4.5, that
            // is 3.6 to 5.4. It also needs this twin's turn, a partner who is not lying down and a
            // target that has been free for a while.
            if (visible > 0.5f && !IsLyingState(DesiredOf(OtherTwin())) && distance >= 0.8f * m &&
                distance <= 1.2f * m && height < 0.15f && !backstab && turn && battle != nullptr &&
                battle->TimeSincePinnedChange(mClock) > tuning.mMeleeDuration) {
                cRayCastHit hit;
                // An obstacle in the last 15 percent of the way does not count, since the ray ends
                // at the target itself.
                const bool clear = !WorldRayCast(nullptr, Raised(at, RAY_RAISE), Raised(there, RAY_RAISE), &hit) ||
                                   hit.mFraction < 0.0f || hit.mFraction > 0.85f;
                if (clear && (block->mRunUpBlocked || static_cast<int32_t>(Rand(0) % 100u) < tuning.mTwinsFlipAttack)) {
                    block->mAttackStep = Data::STEP_FLIP;
                    mStateInfo->mChosenVariant = block->mAttackVariant;
                    RequestFacing(command, ANIM_FLIP, PI);
                    return STATE_CHASE;
                }
            }
            const bool near = visible > 0.5f && distance <= 2.0f * tuning.mChargeRange;
            // Plain walking, used if the run-up is skipped or the target is still too far or out
            // of sight. Only the skipped run-up ends in idle at melee range, where RateMelee can
            // take over; the other case keeps the chase going until a run-up is possible.
            if ((block->mRunUpSkipped || (!block->mApproachStarted && !near)) && !backstab) {
                SetMoverLimits(0.5f * mr, 1.0f, TURN_5);
                if (mMover != nullptr) mMover->mApproachMode = 2;
                MoveFacing(there, mTarget, command, ANIM_LOCOMOTION, UNSET);
                if (IsTargetPinnedNow()) return STATE_IDLE;
                if (!block->mRunUpSkipped) return STATE_CHASE;
                return distance <= mr ? STATE_IDLE : STATE_CHASE;
            }
            // The run goes on until the point is reached or a blow has landed more than 2 seconds
            // into the chase. In state for 5 seconds with the blow 1 second ago, it landed at 4,
            // so the run ends.
            if (FlatDistance(at, block->mRunUpPoint) > 1.0f && (g < 0.0f || !(inState > g + 2.0f))) {
                block->mApproachStarted = true;
                SetMoverLimits(0.5f * mr, 2.0f, FACING_30);
                if (mMover != nullptr) mMover->mApproachMode = 2;
                status.mAnimRateScale = 2.0f;
                MoveAndFace(block->mRunUpPoint, actor->GetHeading(), command, ANIM_LOCOMOTION, UNSET);
                const COORD3 facing = actor->GetObjectForwardVector();
                const COORD3 along = there - (IsSet(block->mRunUpOrigin) ? block->mRunUpOrigin : at);
                // Keeps running while the twin still faces along the line from origin to target.
                // Facing against it means the twin has turned away from the run, and the chase
                // ends.
                if (facing.x * along.x + facing.z * along.z >= 0.0f) return STATE_CHASE;
            }
            command->RequestAnimState(ANIM_LOCOMOTION);
            return STATE_IDLE;
        }
        case Data::STEP_FLIP: {
            mStateInfo->mChosenVariant = block->mAttackVariant;
            status.mAnimRateScale = first ? FLIP_RATE_FIRST : tuning.mTwinsSlideSpeed;
            // The second twin cannot be hit from the start of its slide until the finish ends. If
            // the chase is interrupted before that, OnStateChange takes the immunity away.
            if (!first && mAnimState == ANIM_FLIP_START) SetHitImmune(actor, true);
            // Only the first flip may correct its direction towards the target; later ones go
            // straight on, so a target that steps aside can escape them.
            const bool keepFacing = first ? block->mFlipCount < flipLimit - 1 : block->mFlipCount == 0;
            if (keepFacing)
                RequestFacing(command, ANIM_FLIP, FLIP_FACING);
            else
                command->RequestAnimState(ANIM_FLIP);
            const bool finished = tActorCommand::IsAnimStateFinishing(actor, ANIM_FLIP);
            if (finished) ++block->mFlipCount;
            // The first twin decides only at the end of a flip, while the second may stop in the
            // middle of one as soon as it is near enough. The first twin, still 5 away after one
            // flip, has a count of 1 and flips again; at a count of 2 it finishes wherever it is.
            if (first && !finished) return STATE_CHASE;
            if (block->mFlipCount < flipLimit && distance >= endDistance) return STATE_CHASE;
            block->mAttackStep = Data::STEP_FINISH;
            if (!first) status.mAnimRateScale = 1.0f;
            command->RequestAnimState(ANIM_FLIP_FINISH);
            return STATE_CHASE;
        }
        case Data::STEP_FINISH: {
            RequestFacing(command, ANIM_FLIP_FINISH, FLIP_FACING);
            if (!tActorCommand::IsAnimStateFinishing(actor, ANIM_FLIP_FINISH)) return STATE_CHASE;
            if (!first) SetHitImmune(actor, false);
            // Whether the attack succeeded is read from the target's animation when the finish
            // ends, not from the damage dealt.
            const bool down = IsActorInAnimStateSets(mTarget, false);
            block->mAttackStep = down ? Data::STEP_SUCCESS : Data::STEP_FAIL;
            command->RequestAnimState(down ? ANIM_FLIP_SUCCESS : ANIM_FLIP_FAIL);
            return STATE_CHASE;
        }
        case Data::STEP_SUCCESS:
        case Data::STEP_FAIL: {
            const bool success = block->mAttackStep == Data::STEP_SUCCESS;
            // Called on each frame of the success; the first call takes the hold and later ones
            // confirm it. If the partner holds the target or the target cannot be held, the chase
            // ends without the animation.
            if (success && !BeginHoldDown(mTarget)) {
                command->RequestAnimState(ANIM_LOCOMOTION);
                return STATE_IDLE;
            }
            const int32_t anim = success ? ANIM_FLIP_SUCCESS : ANIM_FLIP_FAIL;
            command->RequestAnimState(anim);
            if (!tActorCommand::IsAnimStateFinishing(actor, anim)) return STATE_CHASE;
            mStateInfo->mChosenVariant = 0;
            if (success && static_cast<int32_t>(Rand(0) % 100u) < tuning.mTwinsKoGiggle && IsTargetPinnedNow() &&
                IsFacingTowards(actor, mTarget, GIGGLE_FACING)) {
                block->mAttackStep = Data::STEP_GIGGLE;
                mStateInfo->mChosenVariant = 1;
                command->RequestAnimState(ANIM_TAUNT).mTarget = mTarget;
                return STATE_CHASE;
            }
            EndHoldDown(mTarget);
            command->RequestAnimState(ANIM_LOCOMOTION);
            return STATE_IDLE;
        }
        case Data::STEP_GIGGLE: {
            mStateInfo->mChosenVariant = 1;
            command->RequestAnimState(ANIM_TAUNT).mTarget = mTarget;
            if (!tActorCommand::IsAnimStateFinishing(actor, ANIM_TAUNT)) return STATE_CHASE;
            EndHoldDown(mTarget);
            command->RequestAnimState(ANIM_LOCOMOTION);
            return STATE_IDLE;
        }
        // An unknown step returns to the approach, so a bad value cannot lock the twin in the
        // chase.
        default: block->mAttackStep = Data::STEP_APPROACH; return STATE_CHASE;
    }
}

// A swing, followed by a stomp or a giggle if the target ends up on the ground. The follow-ups are
// tested first because their flags, once set, take over the rest of the state.
int32_t cNPCAITwinsDualLogic::RunClearout(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    const tTwinsBossTuning& tuning = Tuning();
    if (IsFirstFrame()) {
        block->mStomping = block->mGiggling = block->mMinigamePosted = false;
        // Both rolls are drawn on entry because the swing already needs them: it holds the target
        // down only if a follow-up may come.
        block->mStompChance = static_cast<int32_t>(Rand(0) % 100u) < tuning.mTwinsKoStomp;
        block->mGiggleChance = static_cast<int32_t>(Rand(0) % 100u) < tuning.mTwinsKoGiggle;
    }
    if (block->mGiggling) {
        mStateInfo->mChosenVariant = 1;
        command->RequestAnimState(ANIM_TAUNT).mTarget = mTarget;
        if (!tActorCommand::IsAnimStateFinishing(actor, ANIM_TAUNT)) return STATE_CLEAROUT;
        EndHoldDown(mTarget);
        command->RequestAnimState(ANIM_LOCOMOTION);
        return STATE_IDLE;
    }
    if (block->mStomping) {
        // The angle is PI less 0.2, so the twin stands almost opposite to the target's heading,
        // about 168.5 degrees round from it.
        const float stompHeading = WrapAngle(block->mPinnedHeading + 2.9415927f);
        if (mDesiredAnimState == ANIM_STOMP) {
            // Asked again each frame with the heading stored at the end of the swing, and the
            // twin's own heading is set directly to match, so both bodies stay aligned while the
            // stomp plays.
            BossUtilRequestActionAt(mTarget, ANIM_TARGET_STOMPED, mTarget->GetPosition(), block->mPinnedHeading, 14);
            mStateInfo->mChosenVariant = 0;
            command->RequestAnimState(ANIM_STOMP);
            actor->SetHeading(stompHeading);
            if (!tActorCommand::IsAnimStateFinishing(actor, ANIM_STOMP)) return STATE_CLEAROUT;
            if (block->mMinigamePosted) {
                block->mMinigamePosted = false;
                BossUtilEndBossMinigame(actor, mTarget, false);
            }
            BossUtilEndCollisionGroup(actor);
            BossUtilEndCollisionGroup(mTarget);
            EndHoldDown(mTarget);
            command->RequestAnimState(ANIM_LOCOMOTION);
            return STATE_IDLE;
        }
        // The stomp's standing point lies 0.4 from the target, 25 degrees off its heading. For a
        // heading of 0 that is an offset of about x 0.17, z 0.36.
        const float side = block->mPinnedHeading + 0.43633232f;
        const COORD3 point = block->mPinnedPosition + COORD3(std::sin(side), 0.0f, std::cos(side)) * 0.4f;
        const float distance = FlatDistance(actor->GetPosition(), point);
        // Posted once, while the twin is still walking up, and before the stomp can begin at 0.2.
        // The flag makes sure that the end is sent exactly when a start was, here or in
        // OnStateChange.
        if (distance <= 1.0f && !block->mMinigamePosted) {
            block->mMinigamePosted = true;
            BossUtilPostBossMinigame(actor, mTarget, 0, 0, 0.0f, 1);
        }
        if (distance <= 0.2f) {
            command->RequestAnimState(ANIM_STOMP);
            return STATE_CLEAROUT;
        }
        SetMoverLimits(0.1f, 0.6f, TURN_10);
        const bool moving = MoveAndFace(point, stompHeading, command, ANIM_LOCOMOTION, UNSET);
        // The walk goes on only while the mover moves, has a goal and is not stuck. Otherwise the
        // stomp is given up; the hold on the target is then released by OnStateChange.
        if (moving && mMover != nullptr && IsSet(mMover->mTarget) && !mMover->mStuck) return STATE_CLEAROUT;
        BossUtilEndCollisionGroup(actor);
        BossUtilEndCollisionGroup(mTarget);
        command->RequestAnimState(ANIM_LOCOMOTION);
        return STATE_IDLE;
    }
    if (tActorCommand::IsAnimStateFinishing(actor, ANIM_CLEAROUT)) {
        // Position and heading are stored once at the end of the swing, so the stomp's goal does
        // not shift with the target's own animation.
        block->mPinnedPosition = mTarget->GetPosition();
        block->mPinnedHeading = mTarget->GetHeading();
        if (mTarget->GetStatusInfo().IsInAnimStateSet156())
            if (tBossTargetCandidate* candidate = mStateInfo->FindCandidate(mTarget)) candidate->mFirstList.Init();
        // The stomp needs both to face each other within 45 degrees and the target within 6 units.
        // If any part fails, the giggle gets its chance, and without that the target is released.
        if (block->mStompChance && IsActorInAnimStateSets(mTarget, false) &&
            FlatDistance(actor->GetPosition(), mTarget->GetPosition()) <= STOMP_DISTANCE &&
            IsFacingTowards(actor, mTarget, STOMP_FACING) && IsFacingTowards(mTarget, actor, STOMP_FACING)) {
            block->mStomping = true;
            BossUtilSetCollisionGroup(actor, mTarget, 20.0f);
            command->RequestAnimState(ANIM_LOCOMOTION);
            return STATE_CLEAROUT;
        }
        if (block->mGiggleChance && IsTargetPinnedNow() && IsFacingTowards(actor, mTarget, GIGGLE_FACING)) {
            block->mGiggling = true;
            mStateInfo->mChosenVariant = 1;
            command->RequestAnimState(ANIM_TAUNT).mTarget = mTarget;
            return STATE_CLEAROUT;
        }
        EndHoldDown(mTarget);
        command->RequestAnimState(ANIM_LOCOMOTION);
        return STATE_IDLE;
    }
    if (mDesiredAnimState != ANIM_CLEAROUT) mStateInfo->mChosenVariant = 0;
    RequestFacing(command, ANIM_CLEAROUT, PI);
    // Has to follow RequestFacing, which writes the request this flag belongs to. Only the first
    // frame forces the animation, so it is not started again on later frames.
    command->mBoss.mForce = IsFirstFrame();
    const float g = LastHitOnTargetAgo();
    const float inState = mClock - mStateInfo->mCurrentEnterTime;
    // A blow more recent than the entry into this state was landed by this swing. The target is
    // then held down for the follow-up, and if that is refused the clearout ends here.
    if (g > 0.1f && g < inState && (block->mStompChance || block->mGiggleChance) && !BeginHoldDown(mTarget)) {
        command->RequestAnimState(ANIM_LOCOMOTION);
        return STATE_IDLE;
    }
    return STATE_CLEAROUT;
}

int32_t cNPCAITwinsDualLogic::RunMelee(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    const tTwinsBossTuning& tuning = Tuning();
    if (IsFirstFrame()) {
        // Feeds RateDodge, which wants two melees before its close-range dodge.
        ++block->mMeleesSinceDodge;
        block->mLungeFirst = mDesiredAnimState == ANIM_LOCOMOTION && mMover != nullptr && mMover->mCurrentLocoDef == 3;
        // Stored in the block and written back to the state info each frame, because Update clears
        // the chosen variant whenever the desired animation is locomotion.
        block->mMeleeVariant = static_cast<int32_t>(Rand(0) % 5u);
        cBattleTwins* battle = Battle();
        const cGameActor* first = battle != nullptr ? battle->GetBossActor(cBattleTwins::SILVER_SLOT) : nullptr;
        const cGameActor* second = battle != nullptr ? battle->GetBossActor(cBattleTwins::GOLD_SLOT) : nullptr;
        const float range = tuning.mMeleeRange;
        const bool bothClose =
            IsInDistanceBand(first, mTarget, 0.0f, range) && IsInDistanceBand(second, mTarget, 0.0f, range);
        // If both twins are near the target after a blow, this one may taunt instead of striking.
        // The last time is kept in the battle and not in the block, so the period between such
        // taunts holds for the pair together.
        block->mDualTaunt = bothClose && LastHitOnTargetAgo() < 0.5f * tuning.mMeleeDuration &&
                            mClock - battle->mLastDualTaunt > tuning.mMeleeTauntPeriod;
        if (block->mDualTaunt) battle->mLastDualTaunt = mClock;
    }
    int32_t anim = ANIM_MELEE;
    if (block->mDualTaunt) {
        mStateInfo->mChosenVariant = 1;
        anim = ANIM_TAUNT;
    } else {
        mStateInfo->mChosenVariant = block->mMeleeVariant;
        if (block->mLungeFirst) {
            RequestFacing(command, ANIM_LUNGE, PI);
            // The lunge gives way to the melee animation as soon as it has settled; the frames
            // before that return early, so both are not requested at once.
            if (tActorCommand::IsInAnimStateSettled(actor, ANIM_LUNGE)) block->mLungeFirst = false;
            return STATE_MELEE;
        }
    }
    RequestFacing(command, anim, PI);
    if (!tActorCommand::IsAnimStateFinishing(actor, anim)) return STATE_MELEE;
    command->RequestAnimState(ANIM_LOCOMOTION);
    return STATE_IDLE;
}

// The twin wears its painting for a while, then bursts out of it. The desired animation says which
// part is running: in the painting, or breaking out.
int32_t cNPCAITwinsDualLogic::RunMeleeSpecial(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    const cBattleTwins* battle = Battle();
    if (IsFirstFrame()) {
        // The painting hit that brought the twin here is used up, and the target's log starts
        // afresh. The log matters because being hurt from range is one of the reasons to break out
        // below.
        actor->GetStatusInfo().mPendingHit = false;
        if (tBossTargetCandidate* candidate = mStateInfo->FindCandidate(mTarget)) candidate->mFirstList.Init();
        const int32_t slot = IsFirstTwin() ? cBattleTwins::SILVER_SLOT : cBattleTwins::GOLD_SLOT;
        cGameActor* painter = battle != nullptr ? battle->GetPaintingHit(slot, nullptr) : nullptr;
        cDynamicProp* held = painter != nullptr ? painter->GetStatusInfo().GetHeldObject() : nullptr;
        cDynamicProp* own = battle != nullptr ? battle->GetPaintingProp(slot) : nullptr;
        constexpr uint32_t painting = HashName(cBattleTwins::PAINTING_HIT_PROP);
        // The held object is compared by both of its name hashes, and nothing is swapped unless
        // the player still holds the painting and the twin has one of its own.
        if (held != nullptr && own != nullptr && (held->mNameHash == painting || held->GetItemNameHash() == painting)) {
            // The player holding the painting lets go of it, and the twin wears his own.
            SendAttach(actor, painter, held, 5, __LINE__);
            SendAttach(actor, actor, own, 3, __LINE__);
            // Marks the burst as still to come. The breakout below bursts the painting only while
            // the handle is -1, and BurstPainting sets it, so a long event does not start the
            // effect on each frame.
            block->mPaintingEffect.mHandle = -1;
        }
    }
    if (mDesiredAnimState == ANIM_BREAKOUT) {
        command->RequestAnimState(ANIM_BREAKOUT);
        if (actor->HasActiveAnimEvent(EVENT_PAINTING_BURST) && block->mPaintingEffect.mHandle == -1) BurstPainting();
        if (tActorCommand::IsAnimStateFinishing(actor, ANIM_BREAKOUT)) {
            command->RequestAnimState(ANIM_LOCOMOTION);
            return STATE_IDLE;
        }
        return STATE_MELEE_SPECIAL;
    }
    const tBossStateDef* def = GetBossStateDefOf(actor, STATE_MELEE_SPECIAL);
    // The state's minimum time serves as the time spent in the painting. Without a definition, or
    // with a time of 0, only hits from range bring the twin out.
    const bool timeUp = def != nullptr && def->mMinTime > 0.0f && IsStateTimeAbove(def->mMinTime);
    command->RequestAnimState(timeUp || IsHurtFromRange() ? ANIM_BREAKOUT : ANIM_IN_PAINTING);
    return STATE_MELEE_SPECIAL;
}

int32_t cNPCAITwinsDualLogic::RunCharge(cGameActor* actor, tActorCommand* command) {
    // Set on each frame of the charge, since Update puts the rate back to 1.
    actor->GetStatusInfo().mAnimRateScale = 2.0f;
    cBossGoal::tParams& request = command->RequestAnimState(ANIM_CHARGE);
    // A pinned target is not passed on, so the charge is not aimed at somebody who is already
    // down.
    if (!IsTargetPinnedNow()) request.mTarget = mTarget;
    if (!tActorCommand::IsAnimStateFinishing(actor, ANIM_CHARGE)) return STATE_CHARGE;
    command->RequestAnimState(ANIM_LOCOMOTION);
    return STATE_IDLE;
}

// ---- The listener ----

void cNPCAITwinsDualLogic::OnPlayerKnockedA(tAIWord attacker, tAIWord victim, tAIWord weapon, tAIWord hitType,
                                            tAIWord damage, tAIWord detail) {
    if (GetActiveBattleWithIndex(BATTLE_INDEX) == nullptr) return;
    // The base does its accounting for the event first; the test for this logic's own boss comes
    // only after it.
    cNPCAIBossLogic::OnPlayerKnockedA(attacker, victim, weapon, hitType, damage, detail);
    auto* boss = reinterpret_cast<cGameActor*>(attacker);
    const auto* player = reinterpret_cast<const cGameActor*>(victim);
    // The block is the attacker's, not the one bound to this logic, because the listener can run
    // outside that twin's frame.
    Data* block = IsMyBoss(boss) ? TwinBlockOf(boss) : nullptr;
    if (block == nullptr) return;
    // The broadcast carries the float's bits inside an integer word, so they are taken as they are
    // and not converted. The word 0x42480000 becomes 50.0; a numeric conversion would give more
    // than a billion.
    const float amount = std::bit_cast<float>(static_cast<uint32_t>(static_cast<uintptr_t>(damage)));
    if (static_cast<int32_t>(hitType) == 7) {
        // The broadcast voice event has no room for the damage the sound reads, so it is posted here.
        cAudioEvent loss("RerodiVardoHealthLoss");
        loss.SetFloat("Damage", amount);
        loss.SetPosition(boss->GetPosition());
        cAudioManager::Instance().PostEvent(loss, 0);
    }
    const auto* at = reinterpret_cast<const COORD3*>(detail);
    if (CurrentStateOf(boss) == STATE_CLEAROUT && at != nullptr) {
        cAudioEvent event("TwinsFlipHitBody");
        event.SetPosition(*at);
        cAudioManager::Instance().PostEvent(event, 0);
    }
    // This log feeds StepPairPhase, which asks for the last blow within melee range. Without a
    // player the distance is 0, so the blow counts as a close one.
    block->mDamage[Data::DAMAGE_DEALT].Add(
        amount, player != nullptr ? Distance3D(boss->GetPosition(), player->GetPosition()) : 0.0f);
}

void cNPCAITwinsDualLogic::OnBossHitByNPC(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType,
                                          float damage, const COORD3* detail) {
    (void)weapon;
    (void)detail;
    if (GetActiveBattleWithIndex(BATTLE_INDEX) == nullptr) return;
    // The accumulated damage is passed on for each call, before the test for this logic's own
    // boss; only the timed log below is limited to its twins.
    AccumulateDamage(attacker, victim, hitType, damage);
    Data* block = IsMyBoss(victim) ? TwinBlockOf(victim) : nullptr;
    if (block == nullptr) return;
    // The distance at the moment of the hit is stored with it, since the attacker may have moved
    // by the time the log is read. An unknown attacker counts as distance 0, so such a hit does
    // not count as one from range in RateRelent, RateChase or RunIdle.
    block->mDamage[Data::DAMAGE_TAKEN].Add(
        damage, attacker != nullptr ? Distance3D(attacker->GetPosition(), victim->GetPosition()) : 0.0f);
}

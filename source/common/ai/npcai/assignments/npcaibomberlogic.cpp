/*
 * Runs one boss who shoots volleys from a launcher, charges, swings up close, gets knocked down
 * and hunts for a target he has lost. Update keeps the timers, the mover and the lying pose in the
 * boss's block. RunState then has ChooseState compare one desire per state and either hands over
 * to the winner or runs the current state's body. The bodies ask for animations through the
 * command and return the next state. UpdateAwareness feeds them a remembered target position and
 * facing, which change only when the target is noticed. The listeners at the end add a charge
 * sound and a damage budget per time window.
 */
#include "source/common/ai/npcai/assignments/npcaibomberlogic.h"

#include <cmath>

#include "library/physicslib/common/physicsproxyobject.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/battlemanager/battlehighrollers.h"
#include "source/common/ai/battlemanager/battleutil.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/util/bossgeometry.h"
#include "source/common/ai/npcai/util/bossnodes.h"
#include "source/common/ai/npcai/util/bosssight.h"
#include "source/common/ai/npcai/util/npcaiaudioutil.h"
#include "source/common/ai/npcai/util/npcaibossutil.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/levelobjects.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/scene.h"

namespace {

constexpr float PI_F = 3.14159265f;
constexpr float DEGREES = 0.017453292f;
// Marks a position that is not set, as mAimPoint is between shots.
const COORD3 NONE_POSITION(1.0e20f, 1.0e20f, 1.0e20f);

const tMagicianOneBossTuning& Tuning() { return gMagicianOneBossTuning; }

// The threshold sits a decade below the 1.0e20 marker, so the test needs no exact float
// comparison. Only x is looked at, so a marker must be set as a whole.
bool IsNone(const COORD3& point) { return point.x >= 1.0e19f; }

using bossgeometry::FlatDistance;
using bossgeometry::HeadingFromTo;

// The Shoot statedef of the bomber's kind: its delay, its band and its angle.
const tBossStateDef& ShootDef() {
    // A default definition stands in when the kind has no Shoot entry, so callers can read the
    // reference without a null test.
    static const tBossStateDef none;
    const tBossStateDef* def = GetBossStateDef(cNPCAIBomberLogic::KIND, cNPCAIMagicianLogic::STATE_SHOOT);
    return def != nullptr ? *def : none;
}

// A maximum that is not above the minimum means no upper limit. A band of 5 to 20 gives 20, while
// 5 to 0 gives NO_DISTANCE_LIMIT.
float ShootMaxDist() {
    const tBossStateDef& def = ShootDef();
    return def.mMaxDist > def.mMinDist ? def.mMaxDist : tBossStateDef::NO_DISTANCE_LIMIT;
}

}  // namespace

// ---- Pure rules ----

float cNPCAIBomberLogic::ShotReachFactor(int32_t shotsFired, int32_t shotCount, bool fastAtGoneTarget) {
    // The file refuses a count below 2; a count set otherwise is held to 2 rather than divided by 0.
    const int32_t count = shotCount < 2 ? 2 : shotCount;
    // The factor grows with each shot and passes 1 on the last. With a count of 4 the shots get
    // 1/3, 2/3, 1 and 4/3, so the volley walks up to the aim point and then beyond it. The fast
    // volley at a target that has gone squeezes the same steps to 0.85, 0.95, 1.05 and 1.15, so
    // that every shot lands near the point.
    float factor = static_cast<float>(shotsFired + 1) / static_cast<float>(count - 1);
    if (fastAtGoneTarget) factor = factor * 0.3f + 0.75f;
    return factor;
}

// Only the part of the distance beyond SHOT_MIN_REACH is scaled, so no shot falls shorter than
// that. If the minimum were 5, an aim distance of 20 with factor 1/3 would give 15 / 3 + 5 = 10.
// An aim point nearer than the minimum gives the minimum itself.
float cNPCAIBomberLogic::ShotReach(float aimDistance, float factor) {
    return std::fmax(aimDistance - SHOT_MIN_REACH, 0.0f) * factor + SHOT_MIN_REACH;
}

// Shifts the remembered position sideways by a share of the distance, so the miss grows with
// range. r runs from 0 to 1: 0.5 hits the position itself, 0 and 1 are the two edges of the
// spread, and 0.75 is halfway to one edge.
COORD3 cNPCAIBomberLogic::ShotAimPoint(const COORD3& bomber, const COORD3& remembered, float r) {
    COORD3 d = remembered - bomber;
    const float length = d.Length();
    const float spread = SHOT_SPREAD * length;
    // A zero length would divide by zero, so a bomber standing on the remembered point gets a
    // fixed direction. His spread is 0 then, so the point does not move.
    d = length > 0.0f ? d * (1.0f / length) : COORD3(0.0f, 0.0f, 1.0f);
    COORD3 side(-d.z, 0.0f, d.x);
    const float sideLength = side.Length();
    // Straight above or below the bomber there is no level sideways direction, and the shift is
    // dropped.
    side = sideLength > 0.0f ? side * (1.0f / sideLength) : COORD3(0.0f, 0.0f, 0.0f);
    return remembered + side * (spread * (2.0f * r - 1.0f));
}

// ---- Links ----

cBomberBossData* cNPCAIBomberLogic::Block() const {
    // Null without a state info. RunState checks this before it calls a body, which is why the
    // bodies use the result untested.
    return mStateInfo != nullptr ? static_cast<cBomberBossData*>(mStateInfo->GetKindBlock(KIND)) : nullptr;
}

// The launcher belongs to the battle and is looked up afresh on each call instead of being kept.
// Any missing link gives null: the battle, the weapon prop, its extension, or an extension that is
// no projectile launcher.
cProjectileLauncher* cNPCAIBomberLogic::GetLauncher() const {
    cBattleHighRollers* battle = GetMagiciansBattle();
    cDynamicProp* prop = battle != nullptr ? battle->GetWeapon(cBattleHighRollers::WEAPON_BOMBER) : nullptr;
    cDynamicPropExtension* behaviour = prop != nullptr ? prop->GetExtension() : nullptr;
    return behaviour != nullptr ? behaviour->AsProjectileLauncher() : nullptr;
}

bool cNPCAIBomberLogic::IsFirstFrame() const { return mStateInfo != nullptr && mStateInfo->mStateChanged; }

// Ignores height, unlike DistanceToTarget, so a target on a ledge right above counts as close
// here. Without an actor or target both return NO_TIME, the value that other calls here pass as an
// unlimited distance.
float cNPCAIBomberLogic::FlatDistanceToTarget() const {
    if (mActor == nullptr || mTarget == nullptr) return NO_TIME;
    return FlatDistance(mActor->GetPosition(), mTarget->GetPosition());
}

float cNPCAIBomberLogic::DistanceToTarget() const {
    if (mActor == nullptr || mTarget == nullptr) return NO_TIME;
    return (mActor->GetPosition() - mTarget->GetPosition()).Length();
}

// Opens a new damage budget. Length and cap are read from the tuning again each time, so a changed
// tuning value takes effect with the next window and not in the middle of one.
void cNPCAIBomberLogic::RestartDamageWindow() {
    cBomberBossData* block = Block();
    if (block == nullptr) return;
    block->mDamageWindowTimer = 0.0f;
    block->mDamageWindowLength = Tuning().mMaxDamageTime;
    block->mDamageInWindow = 0.0f;
    block->mDamageCap = Tuning().mMaxDamage;
    block->mAllowedDamage = 0.0f;
}

void cNPCAIBomberLogic::Stance(tActorCommand* command, bool withTarget, bool hold) {
    if (command == nullptr) return;
    cBossGoal::tParams& request = command->RequestAnimState(ANIM_STANCE);
    if (withTarget) request.mTarget = mTarget;
    if (hold) request.mForce = true;
}

// The destination is his own position, so the mover has only the turn left to do. Callers wait for
// HasArrived before they start an animation that must point at the target.
void cNPCAIBomberLogic::FaceTargetInPlace(cGameActor* actor) {
    MoveToFacingActor(actor->GetPosition(), mTarget);
    if (mMover != nullptr) mMover->Update();
}

void cNPCAIBomberLogic::RequestFacingTarget(tActorCommand* command, int32_t state) {
    cBossGoal::tParams& request = command->RequestAnimState(state);
    if (mActor != nullptr && mTarget != nullptr)
        request.mHeading = HeadingFromTo(mActor->GetPosition(), mTarget->GetPosition());
    // Half a turn to either side reaches every heading, so the turn is not limited.
    request.mMaxTurn = PI_F;
    request.mTurnToTarget = true;
}

// Sets the arrival distance together with the fixed speeds and approach mode. It must come before
// the MoveTo it is meant for, as in RunGetBetterPosition.
void cNPCAIBomberLogic::SetMover(float arrival) {
    if (mMover == nullptr) return;
    mMover->mArrivalDistance = arrival;
    mMover->mMoveSpeed = MOVE_SPEED;
    mMover->mTurnSpeed = TURN_SPEED;
    mMover->mApproachMode = 0;
}

// ---- Tests ----

bool cNPCAIBomberLogic::IsTargetDown() const {
    return mTarget != nullptr && mTarget->GetStatusInfo().IsInAnimStateSet156();
}

// Counts the hits recorded for the current target alone, from the last window seconds and from
// attacker distances between the two limits. A target without a candidate entry counts as having
// hit nothing. HasReceivedClearoutDamage asks about all candidates instead.
int32_t cNPCAIBomberLogic::CountTargetHits(float window, float minDistance, float maxDistance) const {
    const tBossTargetCandidate* candidate = mStateInfo != nullptr ? mStateInfo->FindCandidate(mTarget) : nullptr;
    if (candidate == nullptr) return 0;
    return candidate->mFirstList.CountInRange(mClock - window, mClock, minDistance, maxDistance);
}

bool cNPCAIBomberLogic::TargetHitFromAfar(float window) const {
    return CountTargetHits(window, Tuning().mClearoutRange, NO_TIME) > 0;
}

bool cNPCAIBomberLogic::TargetHitFromClose(float window) const {
    // Strictly nearer than the clearout range: the hits from afar take the range itself.
    return CountTargetHits(window, 0.0f, std::nextafter(Tuning().mClearoutRange, 0.0f)) > 0;
}

// Seconds since the target was last not visible, or -1 when it is hidden or has no candidate
// entry. Callers compare with "greater than" a positive time, so -1 fails without a test of its
// own.
float cNPCAIBomberLogic::TimeTargetVisible() const {
    const tBossTargetCandidate* candidate = mStateInfo != nullptr ? mStateInfo->FindCandidate(mTarget) : nullptr;
    if (candidate == nullptr || !candidate->mVisible.IsTrue()) return -1.0f;
    return mClock - candidate->mVisible.mFalseTime;
}

// The counterpart for a hidden target. It also gives -1 when there is no candidate entry, so -1
// from this method does not prove that the target is in view.
float cNPCAIBomberLogic::TimeTargetOutOfSight() const {
    const tBossTargetCandidate* candidate = mStateInfo != nullptr ? mStateInfo->FindCandidate(mTarget) : nullptr;
    if (candidate == nullptr || candidate->mVisible.IsTrue()) return -1.0f;
    return mClock - candidate->mVisible.mTrueTime;
}

bool cNPCAIBomberLogic::IsTargetVisible() const {
    const tBossTargetCandidate* candidate = mStateInfo != nullptr ? mStateInfo->FindCandidate(mTarget) : nullptr;
    return candidate != nullptr && candidate->mVisible.IsTrue();
}

// True when the target keeps shooting him from afar and his last answer was only a flinch. There
// must be a far hit within the damage time limit, one since his last charge and one since his last
// volley, and the reaction must be more recent than both. With the charge 3 s ago, the volley 5 s
// ago and the reaction 1 s ago, a far hit 2 s ago makes it true.
bool cNPCAIBomberLogic::HasRepeatedRangedHits() const {
    if (mActor == nullptr) return false;
    const float range = Tuning().mClearoutRange;
    if (CountTargetHits(Tuning().mDamageTimeLimit, range, NO_TIME) <= 0) return false;
    const float sinceCharge = TimeSinceBossState(mActor, STATE_MELEE_SPECIAL);
    const float sinceShoot = TimeSinceBossState(mActor, STATE_SHOOT);
    // A state that is current counts every hit.
    if (CountTargetHits(sinceCharge > 0.0f ? sinceCharge : NO_TIME, range, NO_TIME) <= 0) return false;
    if (CountTargetHits(sinceShoot > 0.0f ? sinceShoot : NO_TIME, range, NO_TIME) <= 0) return false;
    const float sinceReaction = TimeSinceBossState(mActor, STATE_REACT_TO_HIT);
    return sinceReaction < sinceCharge && sinceReaction < sinceShoot;
}

// Takes the hits of every candidate, not just the target's, so several players crowding him add
// up. Either the damage sum or the number of hits is enough.
bool cNPCAIBomberLogic::HasReceivedClearoutDamage() const {
    if (mTargeting == nullptr) return false;
    const float window = Tuning().mDamageTimeLimit;
    return mTargeting->SumRecentAll(window, 0.0f, window) >= Tuning().mDamageLimit ||
           mTargeting->CountRecentHitsAll(window, 0.0f, Tuning().mClearoutRange) >= Tuning().mHitLimit;
}

bool cNPCAIBomberLogic::IsTargetOutOfVerticalReach() const {
    if (mActor == nullptr || mTarget == nullptr) return false;
    const float difference = std::fabs(mActor->GetPosition().y - mTarget->GetPosition().y);
    // The height limit comes from the other magician's tuning block, not from Tuning(). A target
    // in a carrying state is never out of reach, whatever its height.
    return difference > gMagicianTwoBossTuning.mMaxHeightDifForMelee && !mTarget->GetStatusInfo().IsCarryingState();
}

// Decides whether he knows where the target is, and refreshes the remembered position and facing
// only if he does. An unnoticed target can therefore move off while he still turns to and walks to
// the old spot. The tests only ever add to noticed: vision first, then sight at close range, a
// forced notice on a state's first frame, a downed target, and an attack at close quarters.
bool cNPCAIBomberLogic::UpdateAwareness(cGameActor* actor, bool forced) {
    cBomberBossData* block = Block();
    if (block == nullptr || actor == nullptr || mTarget == nullptr) return false;
    const float vision = Tuning().mPeripheralVision * DEGREES;
    const float range = Tuning().mClearoutRange;
    const float flat = FlatDistanceToTarget();
    bool noticed = false;
    if (tActorCommand::IsAnimStateDesired(actor, ANIM_LOOK_AROUND)) {
        // Looking around he sees through his head's turn; without a reading of it he sees nothing.
        const bool read = block->mHeadHeading < 1.0e19f;
        // The remainder brings the difference into the range from -pi to pi. Headings of 3.0 and
        // -3.0 differ by 6.0 as plain numbers but by only about 0.28 as directions. The vision
        // angle is the full cone, so half of it is allowed to each side.
        const float off =
            std::remainder(HeadingFromTo(actor->GetPosition(), mTarget->GetPosition()) - block->mHeadHeading, 2.0f * PI_F);
        noticed = read && std::fabs(off) <= vision * 0.5f && TimeTargetVisible() > NOTICE_SIGHT_SECONDS;
    } else if (!(TimeTargetOutOfSight() >= NOTICE_SIGHT_SECONDS)) {
        noticed = IsFacingTowards(actor, mTarget, vision);
    }
    if (!noticed) {
        if (TimeTargetVisible() > NOTICE_CLOSE_SIGHT_SECONDS && flat <= range)
            noticed = true;
        else if (forced && IsFirstFrame())
            noticed = true;
        else if (IsTargetDown())
            noticed = true;
    }
    // A target starting an attack on him from close by is noticed whatever he was doing.
    if (flat <= range && IsFacingTowards(mTarget, actor, FACING_60) && mTarget->GetStatusInfo().IsInAnimStateSet22()) {
        const cAnimStateController* main = mTarget->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER);
        if (main != nullptr && main->GetNormalizedTime() > NOTICE_ATTACK_PROGRESS) noticed = true;
    }
    if (noticed) {
        block->mRememberedTargetPosition = mTarget->GetPosition();
        block->mFacingHeading = HeadingFromTo(actor->GetPosition(), mTarget->GetPosition());
    }
    block->mTargetNoticed = noticed;
    return noticed;
}

// ---- The frame ----

void cNPCAIBomberLogic::UpdateLying(cGameActor* actor) {
    cHumanStatusInfo& status = actor->GetStatusInfo();
    // Getting up still counts as lying until the mortal event becomes active, so the low collision
    // shape stays while he is on the floor.
    const bool lying =
        tActorCommand::IsAnimStateDesired(actor, ANIM_LYING) ||
        (tActorCommand::IsAnimStateDesired(actor, ANIM_GETTING_UP) && !actor->HasActiveAnimEvent(EVENT_MORTAL));
    // Without a proxy the shape is -1, which matches neither shape, so the change is forwarded.
    // Otherwise it is sent only when the shape differs.
    const int32_t shape = actor->mProxy != nullptr ? actor->mProxy->GetShapeIndex() : -1;
    if (lying) {
        status.mAnimEvents.mLyingOnGround = true;
        // The standing shape is restored only when the lying flag was set before. A boss who never
        // lay down keeps whatever shape he has.
        if (shape != PROXY_LYING) actor->ForwardToController(PROXY_LYING);
    } else if (status.mAnimEvents.mLyingOnGround) {
        status.mAnimEvents.mLyingOnGround = false;
        if (shape != PROXY_STANDING) actor->ForwardToController(PROXY_STANDING);
    }
}

void cNPCAIBomberLogic::Update(cGameActor* actor, float dt) {
    cBomberBossData* block = Block();
    if (actor == nullptr || block == nullptr) return;
    UpdateTargetZone(mTarget);
    if (mMover != nullptr) {
        // Puts the mover back to the ordinary tolerance on each update, which undoes the radius
        // RunGetBetterPosition sets for its own walk.
        SetMover(Tuning().mPosTolerance);
        mMover->mLookAheadDistance = Tuning().mPosTolerance;
        mMover->SetMode(true);
    }
    // First update for this block. RunState keeps him in Idle until mInitialised is set, so no
    // state runs on timers that have not been started.
    if (!block->mInitialised) {
        RestartDamageWindow();
        block->mOutOfSightTime = 0.0f;
        block->mOutOfSightLimit = Tuning().mMaxOutofsightTime;
        block->mInitialised = true;
    }
    block->mDamageWindowTimer += dt;
    if (block->mDamageWindowTimer >= block->mDamageWindowLength) RestartDamageWindow();
    // The time is added first and cleared when he sees the target, so exactly 0 after an update
    // means that it is in view now. DesireMeleeSpecial relies on this.
    block->mOutOfSightTime += dt;
    if (mTarget != nullptr && CanSeeActor(actor, mTarget, false)) {
        block->mOutOfSightTime = 0.0f;
        block->mOutOfSightLimit = Tuning().mMaxOutofsightTime;
    }
    // Written on every update, so the speed returns to 1 by itself once OnStateChange has cleared
    // mFastShot.
    actor->GetStatusInfo().mWarp.mAnimationSpeedFactor = block->mFastShot ? Tuning().mShotSpeed : 1.0f;
    UpdateLying(actor);
}

// ---- The desires ----

int32_t cNPCAIBomberLogic::DesireGetBetterPosition(int32_t state) const {
    // At 2 this beats only Idle's 1. He moves when the state's delay has run out, or when he has
    // shot, been knocked down or flinched since he last repositioned. Otherwise he stays idle.
    if (state == STATE_GET_BETTER_POSITION) return 2;
    if (BossStateDelayElapsed(mActor, STATE_GET_BETTER_POSITION)) return 2;
    const float since = TimeSinceBossState(mActor, STATE_GET_BETTER_POSITION);
    for (int32_t other : {STATE_SHOOT, STATE_VULNERABLE, STATE_REACT_TO_HIT})
        if (TimeSinceBossState(mActor, other) < since) return 2;
    return 0;
}

int32_t cNPCAIBomberLogic::DesireDead() const { return mActor != nullptr && mActor->GetStatusInfo().mDead ? 13 : 0; }

// A taunt needs a downed target, a recorded striker and a strike that is still fresh. Once begun
// it holds at 7, whatever the target does.
int32_t cNPCAIBomberLogic::DesireTaunt(int32_t state) const {
    if (state == STATE_TAUNT) return 7;
    if (!BossStateDelayElapsed(mActor, STATE_TAUNT)) return 0;
    const bool struck = sMemory.mLastStriker.Get() != nullptr;
    return IsTargetDown() && struck && mClock - sMemory.mLastStrikeTime < TAUNT_AFTER_STRIKE_SECONDS ? 7 : 0;
}

int32_t cNPCAIBomberLogic::DesireClearout(int32_t state) const {
    if (state == STATE_CLEAROUT) return 5;
    if (IsTargetDown()) return 0;
    if (const cBattleHighRollers* battle = GetMagiciansBattle()) {
        const float called = battle->mClearoutTime[cBattleHighRollers::BOMBER_SLOT];
        // A clearout called through the battle skips the distance and damage tests. The call is
        // stamped in the battle's own elapsed time, not in mClock, and a negative stamp means no
        // call. With a limit of 4, a call at 30 counts until just before 34.
        if (called >= 0.0f && battle->mElapsed - called < Tuning().mDamageTimeLimit) return 5;
    }
    if (DistanceToTarget() > Tuning().mClearoutRange) return 0;
    if (!HasReceivedClearoutDamage()) return 0;
    if (IsTargetGone() && TimeSinceBossState(mActor, STATE_CLEAROUT) < CLEAROUT_GONE_SECONDS) return 0;
    return 5;
}

int32_t cNPCAIBomberLogic::DesireMelee(int32_t state) const {
    // While the strike event is active the swing rates 10, so a flinch at 9 cannot cut it off.
    // Outside that part he has to meet the ordinary conditions again to keep his 4.
    if (state == STATE_MELEE && mActor != nullptr && mActor->HasActiveAnimEvent(EVENT_MELEE_STRIKE)) return 10;
    const cBomberBossData* block = Block();
    if (block == nullptr || !BossStateDelayElapsed(mActor, STATE_MELEE)) return 0;
    if (IsTargetDown() || DistanceToTarget() > Tuning().mMeleeRange) return 0;
    if (mClock < block->mMeleeLockedUntil) return 0;
    if (!IsFacingTowards(mActor, mTarget, MELEE_FACING)) return 0;
    return IsTargetVisible() ? 4 : 0;
}

int32_t cNPCAIBomberLogic::DesireMeleeSpecial(int32_t state) const {
    if (state == STATE_MELEE_SPECIAL) return 10;
    const cBomberBossData* block = Block();
    if (block == nullptr || IsTargetDown()) return 0;
    const bool repeated = HasRepeatedRangedHits();
    // Repeated fire from afar doubles the charge's reach. With a shoot minimum of 8, he charges at
    // up to 16 instead of 8.
    const float reach = ShootDef().mMinDist * (repeated ? 2.0f : 1.0f);
    if (!IsInDistanceBand(mActor, mTarget, Tuning().mMeleeRange, reach)) return 0;
    // Under clearout damage with a clearout only just behind him, he may charge before the
    // charge's own delay has run out.
    const bool clearoutCalled = HasReceivedClearoutDamage() && state != STATE_CLEAROUT &&
                                TimeSinceBossState(mActor, STATE_CLEAROUT) < CLEAROUT_CHARGE_SECONDS;
    if (!BossStateDelayElapsed(mActor, STATE_MELEE_SPECIAL) && !repeated && !clearoutCalled) return 0;
    if (IsTargetOutOfVerticalReach()) return 0;
    // One charge since the target left the arena: a later one waits for it to come back.
    if (IsTargetGone() && TimeSinceBossState(mActor, STATE_MELEE_SPECIAL) < TimeSinceZoneChange()) return 0;
    if (!IsFacingTowards(mActor, mTarget, CHARGE_FACING)) return 0;
    // The charge starts only if the last update saw the target.
    return block->mOutOfSightTime <= 0.0f ? 3 : 0;
}

int32_t cNPCAIBomberLogic::DesireShoot(int32_t state) const {
    if (state == STATE_SHOOT) return 6;
    // The delay tested here is the clearout's; the shot's own delay follows below and is halved
    // for a target that has gone. With a minimum delay of 6 that means 3 s. Repeated far hits
    // waive the shot's delay entirely.
    if (IsTargetDown() || !BossStateDelayElapsed(mActor, STATE_CLEAROUT)) return 0;
    const tBossStateDef& def = ShootDef();
    const bool repeated = HasRepeatedRangedHits();
    const bool gone = IsTargetGone();
    const float delay = gone ? def.mMinDelay * 0.5f : def.mMinDelay;
    if (TimeSinceBossState(mActor, STATE_SHOOT) < delay && !repeated) return 0;
    // A target he cannot reach, by height or because it has gone, may be shot from nearer than the
    // usual minimum.
    const float minimum = IsTargetOutOfVerticalReach() || gone ? OUT_OF_REACH_SHOOT_MIN : def.mMinDist;
    if (!IsInDistanceBandAndFacing(mActor, mTarget, minimum, ShootMaxDist(), def.mMaxAngle)) return 0;
    // A recent far hit from the target skips the sight time, the limit for a gone target and the
    // ray test, so he fires back even without a clear line.
    const bool ranged = CountTargetHits(RANGED_SHOT_SECONDS, Tuning().mClearoutRange, NO_TIME) > 0;
    if (!ranged) {
        const float visible = TimeTargetVisible();
        const float needed = repeated ? 0.0f : 1.0f;
        // Holds fire until the target has been in view for a second, or not at all after repeated
        // hits. A hidden target's -1 passes this test and is left to the ray.
        if (visible > 0.0f && visible < needed) return 0;
        // One volley per departure. If the target left 8 s ago and he last shot 5 s ago, he has
        // had his volley and the answer is 0.
        if (gone && TimeSinceZoneChange() > TimeSinceBossState(mActor, STATE_SHOOT)) return 0;
        // The launcher must have a clear line to the target; without a launcher there is no shot.
        cBattleHighRollers* battle = GetMagiciansBattle();
        const cDynamicProp* launcher =
            battle != nullptr ? battle->GetWeapon(cBattleHighRollers::WEAPON_BOMBER) : nullptr;
        if (launcher == nullptr || launcher->mTransform == nullptr) return 0;
        cRayCastHit hit;
        // A hit at or beyond SHOT_CLEAR_FRACTION of the ray is close enough to the target not to
        // count as an obstacle.
        if (BossRayCast(nullptr, launcher->mTransform->mPosition, mTarget->GetStatusInfo().mPosition, &hit) &&
            hit.mFraction < SHOT_CLEAR_FRACTION)
            return 0;
    }
    // The chaser close in front stands in the line of fire.
    const cBattleHighRollers* battle = GetMagiciansBattle();
    const cGameActor* chaser = battle != nullptr ? battle->GetBossActor(cBattleHighRollers::CHASER_SLOT) : nullptr;
    if (chaser != nullptr && IsInDistanceBand(mActor, chaser, 0.0f, def.mMinDist) &&
        IsFacingTowards(mActor, chaser, CHASER_FACING))
        return 0;
    return 6;
}

int32_t cNPCAIBomberLogic::DesireReactToHit(int32_t state) const {
    if (state == STATE_REACT_TO_HIT) return 9;
    if (mActor == nullptr || !mActor->GetStatusInfo().mPendingHit) return 0;
    // A clearout is not interrupted by a flinch. After repeated far hits the flinch is dropped as
    // well, which leaves room for a charge or a volley.
    if (state == STATE_CLEAROUT) return 0;
    return HasRepeatedRangedHits() ? 0 : 9;
}

int32_t cNPCAIBomberLogic::DesireVulnerable(int32_t state) const {
    if (mActor == nullptr) return 0;
    // Lying rates 11, above a flinch. Once the mortal event is active while he gets up the rating
    // falls to 8, and a new hit at 9 can break in.
    if (state == STATE_VULNERABLE)
        return tActorCommand::IsAnimStateDesired(mActor, ANIM_GETTING_UP) && mActor->HasActiveAnimEvent(EVENT_MORTAL)
                   ? 8
                   : 11;
    const cHumanStatusInfo& status = mActor->GetStatusInfo();
    if (!status.mPendingHit || GetMagiciansBattle() == nullptr) return 0;
    // Only a hit from a target he is unaware of knocks him down, and only when its reaction value
    // reaches the threshold. Weaker hits are left to DesireReactToHit.
    if (!cBattleHighRollers::IsUnawareOf(mActor, mTarget)) return 0;
    return status.mRequestedReactionValue >= Tuning().mKnockdownThreshold ? 11 : 0;
}

// Asks every state for its desire and takes the highest; Idle wins when none exceeds 1. Desires
// above 0 never tie here, since the two 10s each need a different current state, so the order of
// the table does not matter. During a volley at 6, a clearout at 5 has to wait, while a pending
// hit at 9 breaks in.
int32_t cNPCAIBomberLogic::ChooseState(int32_t state) const {
    struct tCandidate {
        int32_t mState;
        int32_t mDesire;
    };
    const tCandidate candidates[] = {
        {STATE_GET_BETTER_POSITION, DesireGetBetterPosition(state)},
        {STATE_DEAD, DesireDead()},
        {STATE_TAUNT, DesireTaunt(state)},
        {STATE_CLEAROUT, DesireClearout(state)},
        {STATE_MELEE, DesireMelee(state)},
        {STATE_MELEE_SPECIAL, DesireMeleeSpecial(state)},
        {STATE_SHOOT, DesireShoot(state)},
        {STATE_REACT_TO_HIT, DesireReactToHit(state)},
        {STATE_VULNERABLE, DesireVulnerable(state)},
    };
    int32_t best = STATE_IDLE;
    int32_t bestDesire = 1;
    for (const tCandidate& candidate : candidates) {
        if (candidate.mDesire > bestDesire) {
            best = candidate.mState;
            bestDesire = candidate.mDesire;
        }
    }
    // Only death at 13 outranks the debug state.
    constexpr int32_t DEBUG_DESIRE = 12;
    if (gMagicianTwoBossTuning.mUseDebugTask && DEBUG_DESIRE > bestDesire) best = STATE_DEBUG;
    return best;
}

int32_t cNPCAIBomberLogic::RunState(int32_t state, cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr || command == nullptr) return state;
    cBattleInterface* battle = GetActiveBattle();
    // Past this test the bodies have a target and a battle, which is why most of them use mTarget
    // unchecked. A body called from elsewhere would need the same guard.
    if (Tuning().mDisable || mTarget == nullptr || battle == nullptr) {
        command->RequestAnimState(ANIM_STANCE);
        return STATE_IDLE;
    }
    const cBomberBossData* block = Block();
    // Until the battle's start delay is over he only turns towards the target.
    if (block == nullptr || battle->mElapsed < gMagicianZoneBossTuning.mBattleStartDelay || !block->mInitialised) {
        MoveTo(actor->GetPosition(), HeadingFromTo(actor->GetPosition(), mTarget->GetPosition()));
        command->RequestAnimState(ANIM_STANCE);
        return STATE_IDLE;
    }
    // A state's first frame runs its body; the rating waits for the next.
    if (!IsFirstFrame()) {
        const int32_t winner = ChooseState(state);
        // The winner is returned without running a body, so nothing is requested on the command in
        // this call. The new state's body runs on its first frame.
        if (winner != state) return winner;
    }
    switch (state) {
        case STATE_IDLE: return RunIdle(actor, command);
        case STATE_DEAD: return RunDead(actor, command);
        case STATE_TAUNT: return RunTaunt(actor, command);
        case STATE_CLEAROUT: return RunClearout(actor, command);
        case STATE_MELEE: return RunMelee(actor, command);
        case STATE_MELEE_SPECIAL: return RunMeleeSpecial(actor, command);
        case STATE_SHOOT: return RunShoot(actor, command);
        case STATE_REACT_TO_HIT: return RunReactToHit(actor, command);
        case STATE_VULNERABLE: return RunVulnerable(actor, command);
        case STATE_GET_BETTER_POSITION: return RunGetBetterPosition(actor, command);
        case STATE_DEBUG: return RunDebug(actor, command);
        default:
            // A state he has no body for (one a peer or a replay put him in) gives way to Idle.
            command->RequestAnimState(ANIM_STANCE);
            return STATE_IDLE;
    }
}

void cNPCAIBomberLogic::OnStateChange(int32_t oldState, int32_t newState) {
    (void)newState;
    cBomberBossData* block = Block();
    if (block == nullptr) return;
    // Forgets the head reading, so a later look around cannot judge sight by an old direction
    // before ReadHead has run again.
    if (oldState == STATE_GET_BETTER_POSITION) block->mHeadHeading = 1.0e20f;
    // Leaving the clearout uses up the battle's call. If it stayed, DesireClearout would answer 5
    // again until the call timed out, and he would repeat the move.
    if (oldState == STATE_CLEAROUT)
        if (cBattleHighRollers* battle = GetMagiciansBattle())
            battle->mClearoutTime[cBattleHighRollers::BOMBER_SLOT] = -1.0f;
    block->mFastShot = false;
}

// ---- The bodies ----

int32_t cNPCAIBomberLogic::RunIdle(cGameActor* actor, tActorCommand* command) {
    cBomberBossData* block = Block();
    if (IsTargetGone()) {
        FaceTargetInPlace(actor);
        Stance(command);
        UpdateAwareness(actor, false);
        return STATE_IDLE;
    }
    // Turns to the remembered facing and not to the target itself, so in Idle he does not follow
    // someone he has not noticed. The stance is forced only once the turn is finished.
    MoveTo(actor->GetPosition(), block->mFacingHeading);
    if (mMover != nullptr) mMover->Update();
    Stance(command, mMover != nullptr && mMover->HasArrived(1.0f));
    UpdateAwareness(actor, false);
    return STATE_IDLE;
}

int32_t cNPCAIBomberLogic::RunDead(cGameActor* actor, tActorCommand* command) {
    (void)actor;
    command->RequestAnimState(ANIM_DEATH).mForce = IsFirstFrame();
    return STATE_DEAD;
}

int32_t cNPCAIBomberLogic::RunTaunt(cGameActor* actor, tActorCommand* command) {
    cBomberBossData* block = Block();
    if (mTarget == nullptr) {
        Stance(command);
        return STATE_IDLE;
    }
    // The animation is picked once, because the last striker may change while he taunts. The later
    // frames test for this same animation.
    if (IsFirstFrame())
        block->mTauntAnimation = sMemory.mLastStriker.Get() == actor ? ANIM_TAUNT_OWN_STRIKE : ANIM_TAUNT;
    const int32_t taunt = block->mTauntAnimation;
    FaceTargetInPlace(actor);
    Stance(command);
    // Despite its name, this says whether the taunt animation has been asked for already. Until
    // then he turns on the spot, and the taunt starts when the mover has arrived.
    const bool heading = tActorCommand::IsAnimStateDesired(actor, taunt);
    if (!heading && mMover != nullptr && mMover->HasArrived(1.0f)) {
        command->RequestAnimState(taunt);
        return STATE_TAUNT;
    }
    if (!heading) return STATE_TAUNT;
    RequestFacingTarget(command, taunt);
    if (tActorCommand::IsAnimStateFinishing(actor, taunt)) {
        Stance(command);
        return STATE_IDLE;
    }
    return STATE_TAUNT;
}

int32_t cNPCAIBomberLogic::RunClearout(cGameActor* actor, tActorCommand* command) {
    FaceTargetInPlace(actor);
    Stance(command);
    // First the turn, then the swing: the clearout animation is requested only after the mover has
    // arrived, and until then the state holds.
    if (!tActorCommand::IsAnimStateDesired(actor, ANIM_CLEAROUT)) {
        if (mMover != nullptr && mMover->HasArrived(1.0f)) command->RequestAnimState(ANIM_CLEAROUT);
        return STATE_CLEAROUT;
    }
    // A target knocked down by the swing gives him a fresh damage window.
    if (IsTargetDown()) RestartDamageWindow();
    RequestFacingTarget(command, ANIM_CLEAROUT);
    if (tActorCommand::IsAnimStateFinishing(actor, ANIM_CLEAROUT)) {
        Stance(command);
        return STATE_IDLE;
    }
    return STATE_CLEAROUT;
}

int32_t cNPCAIBomberLogic::RunMelee(cGameActor* actor, tActorCommand* command) {
    cBomberBossData* block = Block();
    if (IsFirstFrame()) {
        // The pause is measured from the start of the latest melee, so swings in quick succession
        // keep the burst alive. After a long enough gap the count starts again at 0 and the lock
        // is removed.
        if (mClock - block->mLastMeleeTime >= MELEE_BURST_SECONDS) {
            block->mMeleeCount = 0;
            block->mLastMeleeTime = block->mMeleeLockedUntil = -1.0e20f;
        }
        ++block->mMeleeCount;
        block->mLastMeleeTime = mClock;
        // The lock is set once, when the count reaches the burst size, and is not extended by
        // later swings. DesireMelee reads it.
        if (block->mMeleeCount == MELEE_BURST_COUNT) block->mMeleeLockedUntil = mClock + MELEE_LOCK_SECONDS;
    }
    RequestFacingTarget(command, ANIM_MELEE);
    if (tActorCommand::IsAnimStateFinishing(actor, ANIM_MELEE)) {
        Stance(command);
        return STATE_IDLE;
    }
    return STATE_MELEE;
}

int32_t cNPCAIBomberLogic::RunMeleeSpecial(cGameActor* actor, tActorCommand* command) {
    cBomberBossData* block = Block();
    if (IsFirstFrame()) {
        RestartDamageWindow();
        block->mChargeStartTime = mClock;
    }
    // Tested before the run, so once the strike has been requested he no longer goes back to
    // running. The state ends when the strike finishes.
    if (tActorCommand::IsAnimStateDesired(actor, ANIM_CHARGE_STRIKE)) {
        command->RequestAnimState(ANIM_CHARGE_STRIKE).mTarget = mTarget;
        if (tActorCommand::IsAnimStateFinishing(actor, ANIM_CHARGE_STRIKE)) {
            Stance(command);
            return STATE_IDLE;
        }
        return STATE_MELEE_SPECIAL;
    }
    command->RequestAnimState(ANIM_CHARGE_RUN).mTarget = mTarget;
    // A target that has shot him from afar within the recent-hit time selects the other run limit.
    const float limit = TargetHitFromAfar(RECENT_HIT_SECONDS) ? CHARGE_LIMIT_RANGED_SECONDS : CHARGE_LIMIT_SECONDS;
    // The run turns into the strike when the target has been out of sight too long, when time is
    // up, or when he is within melee range. The strike therefore also comes when he never reached
    // the target, and the charge cannot go on without end.
    if (block->mOutOfSightTime > NOTICE_SIGHT_SECONDS || mClock - block->mChargeStartTime > limit ||
        FlatDistanceToTarget() <= Tuning().mMeleeRange)
        command->RequestAnimState(ANIM_CHARGE_STRIKE).mTarget = mTarget;
    return STATE_MELEE_SPECIAL;
}

int32_t cNPCAIBomberLogic::RunShoot(cGameActor* actor, tActorCommand* command) {
    cBomberBossData* block = Block();
    const COORD3 position = actor->GetPosition();
    if (IsFirstFrame()) {
        NPCAIPlayAudio(actor, AUDIO_FIREWORKS, 0.0f);
        block->mShotsFired = block->mStaggerShots = 0;
        block->mRememberedTargetPosition = mTarget->GetPosition();
        block->mFacingHeading = HeadingFromTo(position, mTarget->GetPosition());
        // Each volley begins with the launcher set back to its initial ammunition.
        if (cProjectileLauncher* launcher = GetLauncher()) launcher->SetAmmunition(launcher->mQueue.GetInitial());
        // Decided once per volley. Update turns it into the faster animation speed, and together
        // with a gone target it selects the tighter reach factors.
        block->mFastShot = TargetHitFromAfar(RECENT_HIT_SECONDS);
        block->mAimPoint = NONE_POSITION;
    }
    // With tracking on, the remembered position follows a visible target during the volley. An aim
    // point already drawn does not move, so the change shows in the next shot.
    if (Tuning().mShotTracking && IsTargetVisible()) {
        block->mRememberedTargetPosition = mTarget->GetPosition();
        block->mFacingHeading = HeadingFromTo(position, mTarget->GetPosition());
    }
    if (IsNone(block->mAimPoint)) {
        // Gives 0 to 0.9999 in steps of 0.0001, the range ShotAimPoint expects. The draw happens
        // once per shot, or the aim would jitter on every frame of the animation.
        const float r = static_cast<float>(Rand(0) % 10000u) * 0.0001f;
        block->mAimPoint = ShotAimPoint(position, block->mRememberedTargetPosition, r);
    }
    const float factor = ShotReachFactor(block->mShotsFired, Tuning().mShotCount, block->mFastShot && IsTargetGone());
    const COORD3 v = block->mAimPoint - position;
    const float length = v.Length();
    const COORD3 u = length > 0.0f ? v * (1.0f / length) : COORD3(0.0f, 0.0f, 1.0f);
    // The launcher's shot takes its direction from the aim the bomber keeps in his status.
    actor->GetStatusInfo().mAimDirection = u * ShotReach(length, factor);
    actor->SetHeading(HeadingFromTo(position, block->mAimPoint));
    command->RequestAnimState(ANIM_SHOT);
    if (!tActorCommand::IsAnimStateFinishing(actor, ANIM_SHOT)) return STATE_SHOOT;
    // Clearing the point makes the next frame draw a new one for the next shot.
    block->mAimPoint = NONE_POSITION;
    ++block->mShotsFired;
    if (tActorCommand::IsAnimStateDesired(mTarget, ANIM_TARGET_STAGGERED)) ++block->mStaggerShots;
    if (block->mShotsFired >= Tuning().mShotCount) return STATE_IDLE;
    // The volley breaks off early when the target was staggered at the end of more than one shot,
    // or when it has been hidden too long without hitting him from afar. A visible target's -1
    // never exceeds the limit.
    if (block->mStaggerShots > 1 ||
        (TimeTargetOutOfSight() > SHOT_GIVE_UP_SIGHT_SECONDS && !TargetHitFromAfar(Tuning().mDamageTimeLimit))) {
        command->RequestAnimState(ANIM_STANCE).mForce = true;
        return STATE_IDLE;
    }
    return STATE_SHOOT;
}

int32_t cNPCAIBomberLogic::RunReactToHit(cGameActor* actor, tActorCommand* command) {
    cBomberBossData* block = Block();
    // At zero health the same state asks for the death animation. On the next frame the hit
    // animation is neither playing nor requested, so the code falls through to STATE_DEAD.
    const bool dead = actor->GetStatusInfo().GetHealth() <= 0.0f;
    const auto requestReaction = [&]() {
        cBossGoal::tParams& request = command->RequestAnimState(dead ? ANIM_DEATH : ANIM_HIT);
        request.mNetworkSync = true;
        request.mDefaultForce = true;
    };
    if (IsFirstFrame()) {
        block->mFacingHeading = HeadingFromTo(actor->GetPosition(), mTarget->GetPosition());
        UpdateAwareness(actor, true);
        requestReaction();
        return STATE_REACT_TO_HIT;
    }
    // The order of the tests follows the animation: playing, then requested but not yet playing,
    // then over. The pending hit is cleared only from the moment the reaction plays; cleared
    // sooner, the reaction could be lost before it began.
    if (tActorCommand::IsInAnimState(actor, ANIM_HIT)) {
        BossUtilClearPendingHit(actor);
        Stance(command);
        return STATE_REACT_TO_HIT;
    }
    if (tActorCommand::IsAnimStateDesired(actor, ANIM_HIT)) {
        requestReaction();
        return STATE_REACT_TO_HIT;
    }
    BossUtilClearPendingHit(actor);
    if (dead) return STATE_DEAD;
    Stance(command);
    return STATE_IDLE;
}

int32_t cNPCAIBomberLogic::RunVulnerable(cGameActor* actor, tActorCommand* command) {
    // Being knocked down opens a fresh damage budget, so damage taken before it does not count
    // against the hits he takes on the floor.
    if (IsFirstFrame()) RestartDamageWindow();
    if (tActorCommand::IsAnimStateDesired(actor, ANIM_GETTING_UP)) {
        command->RequestAnimState(ANIM_GETTING_UP);
        if (tActorCommand::IsAnimStateFinishing(actor, ANIM_GETTING_UP)) {
            Stance(command);
            return STATE_IDLE;
        }
        return STATE_VULNERABLE;
    }
    command->RequestAnimState(ANIM_LYING).mTarget = mTarget;
    // Counted from the moment the state was entered. When the time is up he asks to get up, and
    // the branch above takes over from there.
    if (mClock - mStateInfo->mCurrentEnterTime > Tuning().mKnockdownDuration)
        command->RequestAnimState(ANIM_GETTING_UP);
    return STATE_VULNERABLE;
}

void cNPCAIBomberLogic::ReadHead(cGameActor* actor) {
    cBomberBossData* block = Block();
    const MATRIX44* head = actor->FindBoneMatrix(actor->FindBoneIndex(HEAD_BONE));
    if (head == nullptr || actor->GetPoseBuildCount() == 0) {
        // No pose yet: he looks from where he stands, along his heading.
        block->mHeadPosition = actor->GetPosition();
        block->mHeadHeading = actor->GetHeading();
        return;
    }
    block->mHeadPosition = head->GetTranslation();
    // The bone's second axis is its matrix's second column.
    block->mHeadHeading = std::atan2(head->m[1], head->m[9]);
}

int32_t cNPCAIBomberLogic::RunGetBetterPosition(cGameActor* actor, tActorCommand* command) {
    cBomberBossData* block = Block();
    // The head must be read before UpdateAwareness, which judges sight by it while he looks
    // around.
    ReadHead(actor);
    UpdateAwareness(actor, true);
    if (tActorCommand::IsAnimStateDesired(actor, ANIM_LOOK_AROUND)) {
        // Noticing the target ends the search at once, with a forced stance instead of waiting for
        // the animation to finish.
        if (block->mTargetNoticed) {
            Stance(command, true, true);
            return STATE_IDLE;
        }
        command->RequestAnimState(ANIM_LOOK_AROUND);
        if (tActorCommand::IsAnimStateFinishing(actor, ANIM_LOOK_AROUND)) {
            Stance(command);
            return STATE_IDLE;
        }
        return STATE_GET_BETTER_POSITION;
    }
    const float meleeRange = Tuning().mMeleeRange;
    SetMover(meleeRange);
    const bool ranged3 = TargetHitFromAfar(RECENT_HIT_SECONDS);
    const bool close3 = TargetHitFromClose(RECENT_HIT_SECONDS);
    COORD3 destination = block->mRememberedTargetPosition;
    const bool gone = IsTargetGone();
    const bool visible = IsTargetVisible();
    const bool outOfReach = IsTargetOutOfVerticalReach();
    // For a target that has left he goes to his own node, unless it has just shot him from afar.
    // In that case he holds his place if it is within shooting distance and otherwise goes after
    // it.
    if (gone) {
        destination = NONE_POSITION;
        if (!ranged3) {
            const cBattleHighRollers* battle = GetMagiciansBattle();
            const cBossNode* node =
                battle != nullptr ? BattleNodeAt(GetScene(), BattleNodeIndexOf(GetScene(), battle->mBomberNode[0]))
                                  : nullptr;
            const float distance = node != nullptr ? (node->mLocation - mTarget->GetPosition()).Length() : 0.0f;
            // A node at zero distance or implausibly far from the target is not used, and he then
            // has no destination.
            if (node != nullptr && distance > 0.0f && distance < 99999.0f) destination = node->mLocation;
        } else {
            destination = FlatDistanceToTarget() <= ShootMaxDist() ? actor->GetPosition() : mTarget->GetPosition();
        }
    } else if (visible && outOfReach && FlatDistanceToTarget() <= 0.75f * ShootDef().mMinDist) {
        return STATE_IDLE;
    }
    const bool near = visible && !outOfReach;
    // When the target is hidden or out of vertical reach he goes twice as close to the remembered
    // spot before the walk counts as done.
    const float radius = near ? meleeRange : meleeRange * 0.5f;
    const bool hasDestination = !IsNone(destination);
    // A recent close hit, or a target that is hidden or out of reach, keeps him walking even
    // inside the radius.
    if (hasDestination && (close3 || !near || FlatDistance(actor->GetPosition(), destination) > radius)) {
        SetMover(radius);
        MoveTo(destination, block->mFacingHeading);
        if (mMover != nullptr) mMover->Update();
        Stance(command);
        return STATE_GET_BETTER_POSITION;
    }
    if (gone) {
        // Without a place to go he faces the target where he stands.
        MoveToFacingActor(hasDestination ? destination : actor->GetPosition(), mTarget);
        if (mMover != nullptr) mMover->Update();
        Stance(command);
    } else if (IsFacingTowards(actor, mTarget, FACING_60)) {
        Stance(command, true);
    } else {
        command->RequestAnimState(ANIM_LOOK_AROUND);
        NPCAIPlayAudio(actor, AUDIO_PATROL, 0.0f);
    }
    return STATE_GET_BETTER_POSITION;
}

int32_t cNPCAIBomberLogic::RunDebug(cGameActor* actor, tActorCommand* command) {
    (void)actor;
    MoveToFacingActor(mTarget->GetPosition(), mTarget);
    if (mMover != nullptr) mMover->Update();
    Stance(command);
    return STATE_DEBUG;
}

// ---- The listener ----

void cNPCAIBomberLogic::OnPlayerKnockedA(tAIWord attacker, tAIWord victim, tAIWord weapon, tAIWord hitType,
                                         tAIWord damage, tAIWord detail) {
    if (GetMagiciansBattle() == nullptr) return;
    // The base keeps its accounts for every report in this battle. The filter below only limits
    // the sound, which plays at the point of impact for one of his own bosses who is charging.
    cNPCAIBossLogic::OnPlayerKnockedA(attacker, victim, weapon, hitType, damage, detail);
    auto* boss = reinterpret_cast<cGameActor*>(attacker);
    const auto* at = reinterpret_cast<const COORD3*>(detail);
    if (!IsMyBoss(boss) || at == nullptr || !IsInBossState(boss, STATE_MELEE_SPECIAL)) return;
    cAudioEvent event(AUDIO_CHARGE_HIT);
    event.SetPosition(*at);
    cAudioManager::Instance().PostEvent(event, 0);
}

void cNPCAIBomberLogic::OnWeaponHitObjectB(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType,
                                           float damage, const COORD3* detail) {
    if (GetMagiciansBattle() == nullptr || !IsMyBoss(victim)) return;
    cNPCStatusInfo* status = victim->GetNPCStatusInfo();
    // Taken from the victim's status and not from Block(), because the boss who was hit need not
    // be the one the logic is bound to at the moment.
    auto* block =
        status != nullptr ? static_cast<cBomberBossData*>(status->mBossStateInfo.GetKindBlock(KIND)) : nullptr;
    if (block != nullptr) {
        // A cap that is not above zero is loaded from the tuning together with a new window, which
        // also covers a hit that arrives before a window has been set up.
        if (!(block->mDamageCap > 0.0f)) {
            block->mDamageWindowTimer = 0.0f;
            block->mDamageWindowLength = Tuning().mMaxDamageTime;
            block->mDamageInWindow = 0.0f;
            block->mDamageCap = Tuning().mMaxDamage;
            block->mAllowedDamage = 0.0f;
        }
        float allowed = damage;
        // A cap still negative after that means no limit. Otherwise the hit gets what is left of
        // the budget: with a cap of 100 and 80 already taken, a hit of 30 is allowed 20 and the
        // next one 0, until a new window opens.
        if (block->mDamageCap < 0.0f)
            allowed = damage;
        else if (block->mDamageInWindow >= block->mDamageCap)
            allowed = 0.0f;
        else if (block->mDamageInWindow + damage > block->mDamageCap)
            allowed = block->mDamageCap - block->mDamageInWindow;
        block->mAllowedDamage = allowed;
        // Only the allowed part is added, so under a positive cap the sum stops at the cap. The
        // base handler still receives the full damage, and the allowed amount is left in the
        // block.
        block->mDamageInWindow += allowed;
    }
    cNPCAIMagicianLogic::OnWeaponHitObjectB(attacker, victim, weapon, hitType, damage, detail);
}

// Vodevida's rating and state handlers, and the operations they share: the step and melee sectors,
// the measured moves, the dodge and combo choices, the gun's aim, the parry and the flare throw.
#include "source/common/ai/npcai/assignments/npcaivodevidalogic.h"

#include <algorithm>
#include <cmath>

#include "library/physicslib/common/physicsproxyobject.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlegunship.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/npcai/bossstates/npcaibossmover.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/util/bossgeometry.h"
#include "source/common/ai/npcai/util/bossnodes.h"
#include "source/common/ai/npcai/util/bosssupport.h"
#include "source/common/ai/npcai/util/npcaiaudioutil.h"
#include "source/common/ai/npcai/util/npcaibossutil.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

namespace {

// Used both as an open upper bound for ranges and as the starting value of a minimum, where the
// first real time replaces it.
constexpr float NEVER = 1.0e20f;
constexpr float HALF_TURN = 3.14159265f;
// The value is pi / 4, or 45 degrees. HALF_TURN above is a full 180.
constexpr float QUARTER_TURN = 0.78539816f;
constexpr int32_t HIT_TYPE_CLOSE = 4;
// The lowest value a recorded hit must have to be counted as distant by CountDodgeHits.
constexpr float DISTANT_HIT = 2.0f;
constexpr float SIGHT_LOST_SECONDS = 1.0f;
constexpr float AIM_WEIGHT = 0.1f;
constexpr float AIM_PITCH_BASE = 2.35f;
constexpr float MUZZLE_REACH = 0.3f;
constexpr float MUZZLE_DROP = -0.11f;
constexpr float LOWERED_AIM = 0.1f;
constexpr float FIRE_BLEND = 0.8f;
constexpr float HOLSTER_GAP = 20.0f;
// Higher than FIRE_BLEND on purpose of order: a shot sets the blends to 0.8, so they must climb
// past 0.9 again before the next one.
constexpr float FIRE_READY_BLEND = 0.9f;
constexpr float DISARM_SPEED = 5.0f;
constexpr float DISARM_LIFT = 3.0f;
constexpr float AUDIO_HALF = 0.5f;
constexpr int32_t NUM_BREAKABLE_PIECES = 15;
// The boss's action categories after which his hit reaction takes its plain variant.
constexpr int32_t PLAIN_REACTION_CATEGORIES[] = {0, 4, 5, 10, 16, 25, 26, 30};
// The quick debug keys.
constexpr int32_t DEBUG_KEY_EXPLOIT = 91;
constexpr int32_t DEBUG_KEY_BREAKABLE = 92;

// A reference to the live tuning, so edited values take effect at the next read.
const tVodevidaBossTuning& Tuning() { return gVodevidaBossTuning; }
float Feet(float feet) { return feet * cNPCAIVodevidaLogic::FEET_TO_METRES; }
float Degrees(float degrees) { return degrees * cNPCAIVodevidaLogic::DEGREES_TO_RADIANS; }

using bossgeometry::FlatDistance;
using bossgeometry::HeadingBetween;

// A local offset (x to the side, z ahead) turned by a heading about the up axis.
COORD3 TurnByHeading(const COORD3& offset, float heading) {
    // At 90 degrees s is 1 and c is 0, so an offset of 2 ahead, (0, 0, 2), becomes (2, 0, 0). The
    // height passes through unchanged.
    const float s = std::sin(heading), c = std::cos(heading);
    return COORD3(offset.x * c + offset.z * s, offset.y, -offset.x * s + offset.z * c);
}

COORD3 Normalised(const COORD3& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector comes back as zero and isn't divided by its length. WillThrowReach relies on
    // this for a prop at rest.
    return length > 0.0f ? v * (1.0f / length) : COORD3(0.0f, 0.0f, 0.0f);
}

// The best state of the rating: a later state replaces the best only with a strictly higher score.
struct tStateChoice {
    int32_t mState = cNPCAIBossLogic::STATE_IDLE;
    int32_t mScore = 0;
    // On equal scores the state offered first stays, so the order of RATED_STATES breaks ties. A
    // score of 0 can never win, because the best starts at 0.
    void Offer(int32_t state, int32_t score) {
        if (score > mScore) {
            mState = state;
            mScore = score;
        }
    }
};

// Takes angles in radians and radii in metres. Tuning values are in degrees and feet, so callers
// convert them first.
void SetSector(tSectorZone& zone, float cone, float inner, float outer, float offset, const COORD3& centre,
               float heading) {
    zone.mArcWidth = cone;
    zone.mInnerRadius = inner;
    zone.mOuterRadius = outer;
    zone.mHeadingOffset = offset;
    zone.mHeading = heading;
    zone.mCentreX = centre.x;
    zone.mBaseHeight = centre.y;
    zone.mCentreZ = centre.z;
}

}  // namespace

// Held in a pointer so that the random draws can be replaced. Callers expect a result from 0 to n
// - 1.
int32_t (*cNPCAIVodevidaLogic::sRandomInt)(int32_t n) = RandomInt;
// Null unless someone sets it, and UpdateQuickDebug then does nothing.
bool (*cNPCAIVodevidaLogic::sDebugButton)(int32_t button) = nullptr;

// The order matters in three places: ArbitrateState lists its scores in it, PickState breaks ties
// by it, and RunHandlerChain can hand over only to a later entry within a frame. Idle must stay
// first, as PickState skips index 0.
const int32_t cNPCAIVodevidaLogic::RATED_STATES[NUM_RATED_STATES] = {STATE_IDLE,
                                                                     STATE_REACT_TO_HIT,
                                                                     STATE_MELEE,
                                                                     STATE_CLEAROUT,
                                                                     STATE_DEAD,
                                                                     STATE_DODGE,
                                                                     STATE_MOVE,
                                                                     STATE_MELEE_MOVE,
                                                                     STATE_RELENT,
                                                                     STATE_APPROACH,
                                                                     STATE_PROJECTILE_BLOCK,
                                                                     STATE_PARRY,
                                                                     STATE_INTERACTION,
                                                                     STATE_MELEE_SPECIAL,
                                                                     STATE_SHOOT,
                                                                     STATE_TAUNT,
                                                                     STATE_THROW_PROP,
                                                                     STATE_VULNERABLE};

cNPCAIVodevidaLogic::cNPCAIVodevidaLogic(cScene* scene) : cNPCAIBossLogic(scene) {}

// ---- Reading the bound boss ----

cNPCAIVodevidaStateData* cNPCAIVodevidaLogic::Block() const {
    // Null until a state info is bound, which is why nearly every method tests the block before it
    // reads anything.
    return mStateInfo != nullptr ? static_cast<cNPCAIVodevidaStateData*>(mStateInfo->GetKindBlock(KIND)) : nullptr;
}

cBattleGunship* cNPCAIVodevidaLogic::Battle() const {
    return static_cast<cBattleGunship*>(GetActiveBattleWithIndex(BATTLE_INDEX));
}

float cNPCAIVodevidaLogic::Now() const { return mClock; }

float cNPCAIVodevidaLogic::TimeInState() const {
    return mStateInfo != nullptr ? mClock - mStateInfo->mCurrentEnterTime : 0.0f;
}

bool cNPCAIVodevidaLogic::IsFirstFrame() const { return mStateInfo != nullptr && mStateInfo->mStateChanged; }

const tBossTargetCandidate* cNPCAIVodevidaLogic::TargetCandidate() const {
    return mStateInfo != nullptr && mTarget != nullptr ? mStateInfo->FindCandidate(mTarget) : nullptr;
}

// The index of the target among the candidates, which also selects its row in mSightTimes and
// mAllowableZoneTimes. Callers must test for -1 before indexing with it.
int32_t cNPCAIVodevidaLogic::TargetSlot() const {
    if (mStateInfo == nullptr || mTarget == nullptr) return -1;
    for (int32_t i = 0; i < NUM_BOSS_CANDIDATES; ++i)
        if (CandidateActor(mStateInfo->mCandidates[i]) == mTarget) return i;
    return -1;
}

bool cNPCAIVodevidaLogic::IsHostOrOffline() const { return GetGunshipServices().IsHostOrOffline(); }

// With a null first argument the hits of all active candidates are counted, otherwise those of
// that one. It is matched by address, so it must point into the state info's own array; a copy
// would match nothing.
void cNPCAIVodevidaLogic::CountDodgeHits(const tBossTargetCandidate* only, int32_t& close, int32_t& distant) const {
    close = distant = 0;
    if (mStateInfo == nullptr) return;
    const tVodevidaBossTuning& tuning = Tuning();
    const float now = Now();
    for (int32_t i = 0; i < NUM_BOSS_CANDIDATES; ++i) {
        const tBossTargetCandidate& candidate = mStateInfo->mCandidates[i];
        if (only != nullptr && &candidate != only) continue;
        const cGameActor* actor = CandidateActor(candidate);
        if (actor == nullptr || actor->IsInactive()) continue;
        // The two counts use separate time windows and separate tests: one by the kind of hit, the
        // other by its value. One hit can be counted in both.
        close += candidate.mFirstList.CountOfKind(now - tuning.mDodgeTimeThreshold, now, HIT_TYPE_CLOSE);
        distant += candidate.mFirstList.CountInRange(now - tuning.mVodevidaDodgeTimeThresholdProjectile, now,
                                                     DISTANT_HIT, NEVER);
    }
}

// ---- The frame ----

void cNPCAIVodevidaLogic::Reset() {
    // The base resets first, then the boss's own flags, clocks and histories. A new member that
    // carries over between frames needs its line here too, or it would leak into the next fight.
    cNPCAIBossLogic::Reset();
    mSpareFlag = false;
    mCoordinator.Reset();
    mCoordinator.ResetHistory();
    mBalcony.Reset();
    mLeanToTarget = mAfterShoot = mLostSightAfterReload = mTauntRequest = mLostSight = false;
    mDodgeRequest = mProjectileBlockRequest = mRadioOn = mRelentAllowed = false;
    mShotMode = 0;
    mNextRadioTime = mLastOffTargetStrike = mExploitUntil = mLastQuickDebug = 0.0f;
    mVulnerableWatch = tBossTimer();
    mUninterruptibleWatch = tBossTimer();
    // Zero means not stamped yet: ScoreShoot ignores an unseen time that isn't above 0.
    for (auto& times : mAllowableZoneTimes) times[0] = times[1] = 0.0f;
    for (auto& times : mSightTimes) times[0] = times[1] = 0.0f;
}

void cNPCAIVodevidaLogic::PreExecute() {
    // Copied from the tuning before every execution, so the engaged limit follows a changed
    // clearout timer.
    if (mStateInfo != nullptr) mStateInfo->mTuning.mEngagedTimeLimit = Tuning().mClearoutTimer;
}

// The dodge and block requests and the parry opportunity last one frame. Whoever raises them must
// do so again, and left standing they would keep winning the rating.
void cNPCAIVodevidaLogic::PostExecute(cGameActor* actor, int32_t state) {
    PostExecuteClearHit(actor, state);
    mDodgeRequest = false;
    mProjectileBlockRequest = false;
    if (cNPCAIVodevidaStateData* block = Block()) block->ParryOpportunity() = false;
}

// Undoes the parry's hold on both actors whichever way the state ends. This matters when a higher
// score, such as death at 20, cuts it off before RunParry reaches its own clean-up.
void cNPCAIVodevidaLogic::OnStateChange(int32_t oldState, int32_t newState) {
    (void)newState;
    mLostSight = false;
    if (oldState != STATE_PARRY || mActor == nullptr) return;
    cGameActor* partner = mActor->GetStatusInfo().mAnimPartner.Get();
    // RunParry clears the partner when it ends normally, so the target is the fallback here.
    if (partner == nullptr) partner = mTarget;
    BossUtilEndCollisionGroup(mActor);
    if (partner != nullptr) BossUtilEndCollisionGroup(partner);
    BossUtilClearAnimPartner(mActor, partner);
    BossUtilClearScriptInfo(mActor);
    // A parry left before its grab ends would keep the boss's body keyframed for good.
    if (mParryBodyHeld) RestoreCollision();
}

// Refuses while an animation request is pending and during a clearout, a shooting or a parry,
// which are built around the present target.
bool cNPCAIVodevidaLogic::ShouldSwitchTarget(cGameActor* candidate) {
    if (mActor != nullptr && mActor->GetStatusInfo().mAnimRequest.mState != BOSS_NO_ANIM_STATE) return false;
    const int32_t state = CurrentStateId();
    if (state == STATE_CLEAROUT || state == STATE_SHOOT || state == STATE_PARRY) return false;
    // A target in reach isn't given up for one out of reach. Every other pairing may switch: out
    // to in, out to out, and in to in.
    return !IsTargetInReach(mTarget) || IsTargetInReach(candidate);
}

bool cNPCAIVodevidaLogic::IsTargetInReach(cGameActor* actor) {
    const cBattleGunship* battle = Battle();
    // Reach is a matter of zones, not of distance: anyone inside the gunship's melee zone counts,
    // however far from the boss.
    return actor != nullptr && battle != nullptr &&
           GetGunshipZoneClass(*battle, actor->GetPosition()) == GUNSHIP_ZONE_MELEE;
}

// One frame of the boss: wait until ready, serve the debug keys, rate the states, then either
// switch or run the handlers. Every path past the readiness test ends in BlendIK, so the aim
// blends move once a frame.
int32_t cNPCAIVodevidaLogic::RunState(int32_t state, cGameActor* actor, tActorCommand* command) {
    cNPCAIVodevidaStateData* block = Block();
    if (block == nullptr || actor == nullptr || command == nullptr) return state;
    // Until the moves are measured he just faces his target, and the idle state that returns holds
    // back all rated behaviour.
    if (!IsReady(actor)) return FaceTarget(actor, command);
    UpdateQuickDebug();
    if (Tuning().mDebugDestoryGeo >= 0 && Tuning().mDebugDestoryGeo < NUM_BREAKABLE_PIECES) {
        if (cBattleGunship* battle = Battle()) battle->DestroyBlast(Tuning().mDebugDestoryGeo);
        // Set back to -1 so that one request breaks one piece and isn't repeated in the next
        // frame.
        gVodevidaBossTuning.mDebugDestoryGeo = -1;
    }
    // The first frame of a state isn't rated, so its handler runs at least once and does its entry
    // work, such as choosing a variant.
    if (!IsFirstFrame()) {
        const int32_t winner = ArbitrateState(state);
        // On a switch no handler runs in this frame. The winner is returned, and its handler
        // starts in the next one.
        if (winner != state) {
            // The flare needs the gun lowered first. This flag makes BlendIK bring the blends
            // down, and RunThrowFlare waits for that.
            if (winner == STATE_THROW_PROP && state == STATE_SHOOT) mAfterShoot = true;
            BlendIK();
            return winner;
        }
    }
    const int32_t result = RunHandlerChain(state, actor, command);
    BlendIK();
    return result;
}

// ---- The rating ----

int32_t cNPCAIVodevidaLogic::PickState(const int32_t (&scores)[NUM_RATED_STATES]) {
    tStateChoice choice;
    // Starts at 1 because idle is the default choice and needs no score. With melee at 6 and a
    // step at 5 the boss attacks; with every score at 0 he idles.
    for (int32_t i = 1; i < NUM_RATED_STATES; ++i) choice.Offer(RATED_STATES[i], scores[i]);
    return choice.mState;
}

int32_t cNPCAIVodevidaLogic::ArbitrateState(int32_t state) {
    (void)state;
    // The entries follow RATED_STATES one for one. A score put at the wrong place would be
    // credited to another state.
    const int32_t scores[NUM_RATED_STATES] = {
        0,
        ScoreReactToHit(),
        ScoreMelee(),
        ScoreClearout(),
        ScoreDead(),
        ScoreDodge(),
        ScoreMove(),
        ScoreMeleeMove(),
        ScoreRelent(),
        ScoreApproach(),
        ScoreProjectileBlock(),
        ScoreParry(),
        ScoreInteraction(),
        ScoreMeleeSpecial(),
        ScoreShoot(),
        ScoreTaunt(),
        ScoreThrowProp(),
        ScoreVulnerable(),
    };
    return PickState(scores);
}

// Lets a handler pass the frame on to a later state in the list. RunReactToHit can return
// STATE_VULNERABLE, entry 17, and its handler then runs at once. RunShoot can return STATE_DODGE,
// entry 5, which lies behind it and waits for the next frame. As the loop moves forward only, two
// states can't pass the frame back and forth.
int32_t cNPCAIVodevidaLogic::RunHandlerChain(int32_t state, cGameActor* actor, tActorCommand* command) {
    int32_t first = -1;
    for (int32_t i = 0; i < NUM_RATED_STATES; ++i)
        if (RATED_STATES[i] == state) first = i;
    // A state outside the list runs alone; RunHandler's default case makes it face the target.
    if (first < 0) return RunHandler(state, actor, command);
    int32_t result = state;
    for (int32_t i = first; i < NUM_RATED_STATES; ++i)
        if (RATED_STATES[i] == result) result = RunHandler(result, actor, command);
    return result;
}

int32_t cNPCAIVodevidaLogic::RunHandler(int32_t state, cGameActor* actor, tActorCommand* command) {
    switch (state) {
        case STATE_IDLE: return RunIdle(actor, command);
        case STATE_REACT_TO_HIT: return RunReactToHit(actor, command);
        case STATE_MELEE: return RunMelee(actor, command);
        case STATE_CLEAROUT: return RunClearout(actor, command);
        case STATE_DEAD: return RunDead(actor, command);
        case STATE_DODGE: return RunDodge(actor, command);
        case STATE_MOVE: return RunMove(actor, command);
        case STATE_MELEE_MOVE: return RunMeleeMove(actor, command);
        case STATE_RELENT: return RunRelent(actor, command);
        case STATE_APPROACH: return RunApproach(actor, command);
        case STATE_PROJECTILE_BLOCK: return RunProjectileBlock(actor, command);
        case STATE_PARRY: return RunParry(actor, command);
        case STATE_INTERACTION: return RunInteraction(actor, command);
        case STATE_MELEE_SPECIAL: return RunMeleeSpecial(actor, command);
        case STATE_SHOOT: return RunShoot(actor, command);
        case STATE_TAUNT: return RunTaunt(actor, command);
        case STATE_THROW_PROP: return RunThrowFlare(actor, command);
        case STATE_VULNERABLE: return RunVulnerable(actor, command);
        default: return FaceTarget(actor, command);
    }
}

int32_t cNPCAIVodevidaLogic::ScoreReactToHit() {
    cNPCAIVodevidaStateData* block = Block();
    if (block == nullptr || mActor == nullptr) return 0;
    // While this watch runs no hit reaction is given, not even for an exploit. RunDodge starts it,
    // and so does RunClearout in a connected co-op game.
    if (mUninterruptibleWatch.mElapsed < mUninterruptibleWatch.mLimit) return 0;
    const bool hit = mActor->GetStatusInfo().mPendingHit;
    // 18 beats everything but a reaction already playing (19) and death (20), so an exploit or a
    // hit during the vulnerable request gets through.
    if (block->Exploit() || (hit && block->VulnerableRequest())) return 18;
    // After a burst of damage the boss shrugs hits off for a while, so that he cannot be held in
    // his reaction.
    if (hit && Now() > mExploitUntil) return 12;
    // Keeps a reaction going against every state but death. It depends on the animation being
    // played, so the score drops by itself once that ends.
    if (CurrentStateId() == STATE_REACT_TO_HIT && tActorCommand::IsInAnimState(mActor, ANIM_REACT)) return 19;
    return 0;
}

// Entering scores 6 and staying scores 11, a pattern many states share. A running combo therefore
// resists a move (8) but gives way to a dodge (13), and a gun in hand rules melee out altogether.
int32_t cNPCAIVodevidaLogic::ScoreMelee() {
    cNPCAIVodevidaStateData* block = Block();
    if (block == nullptr || Tuning().mDisableMelee || HasGunReady()) return 0;
    if (CurrentStateId() == STATE_MELEE) return 11;
    return block->MeleeCone().mContainsTarget && block->mMeleeType == cNPCAIVodevidaStateData::MELEE_ATTACK ? 6 : 0;
}

// Needs two things at once: pressure on the boss, and somebody close enough to be swept away. Once
// running it holds its 15 without testing either again.
int32_t cNPCAIVodevidaLogic::ScoreClearout() {
    if (Tuning().mDisableClearout || mStateInfo == nullptr || mActor == nullptr) return 0;
    const int32_t state = CurrentStateId();
    // A running combo isn't broken off for a clearout, whatever the pressure.
    if (state == STATE_MELEE) return 0;
    if (state == STATE_CLEAROUT) return 15;
    bool pressure = IsClearoutNeeded();
    for (const tBossTargetCandidate& candidate : mStateInfo->mCandidates) {
        const tBossConditionClock& engaged = candidate.mEngaged;
        // The last true time less the last false time is how long the candidate has been engaged
        // without a break. Last false at 10 and true at 16 gives 6 seconds.
        if (engaged.IsTrue() && engaged.mTrueTime - engaged.mFalseTime > Tuning().mClearoutTimer) pressure = true;
    }
    // A hit taken while he can't be interrupted gets no reaction, so it counts as pressure here.
    if (mActor->GetStatusInfo().mHitFlag && mUninterruptibleWatch.mElapsed < mUninterruptibleWatch.mLimit)
        pressure = true;
    if (!pressure) return 0;
    for (const tBossTargetCandidate& candidate : mStateInfo->mCandidates) {
        const cGameActor* actor = CandidateActor(candidate);
        if (actor == nullptr || actor->IsPlayerControlState2()) continue;
        // Both sides are squared, which spares a square root for each candidate.
        if (candidate.mDistanceSq < CLEAROUT_CLOSE_DISTANCE * CLEAROUT_CLOSE_DISTANCE) return 15;
    }
    return 0;
}

// The highest score of all, so nothing outranks death.
int32_t cNPCAIVodevidaLogic::ScoreDead() { return mActor != nullptr && mActor->GetStatusInfo().mDead ? 20 : 0; }

// Dodges under pressure: on request, or when close or distant hits within their windows exceed
// their thresholds. Reaching a threshold exactly isn't enough.
int32_t cNPCAIVodevidaLogic::ScoreDodge() {
    if (Tuning().mDisableDodge || mActor == nullptr) return 0;
    const int32_t state = CurrentStateId();
    if (state == STATE_DODGE) return 13;
    int32_t close = 0, distant = 0;
    CountDodgeHits(nullptr, close, distant);
    const tVodevidaBossTuning& tuning = Tuning();
    const bool pressed =
        mDodgeRequest || close > tuning.mDodgeHitsThreshold || distant > tuning.mVodevidaDodgeHitsThresholdProjectile;
    // The wait since the last dodge applies to this kind of dodge only; the pending hit below is
    // let through without it.
    if (TimeSinceBossState(mActor, STATE_DODGE) > tuning.mDodgeTimeBetween && pressed) return 13;
    // A plain hit in idle scores 12 in ScoreReactToHit, so this 13 makes the idle boss dodge it.
    // With an exploit or a vulnerable request the reaction's 18 still wins.
    return state == STATE_IDLE && mActor->GetStatusInfo().mPendingHit ? 13 : 0;
}

// 8 puts a requested move above a new attack (6 or 7) and below a relent (9).
int32_t cNPCAIVodevidaLogic::ScoreMove() {
    const cNPCAIVodevidaStateData* block = Block();
    if (block == nullptr) return 0;
    if (CurrentStateId() == STATE_MOVE) return 8;
    return block->mMoveRequest == cNPCAIVodevidaStateData::MOVE_TO_POINT ||
                   block->mMoveRequest == cNPCAIVodevidaStateData::MOVE_WALKING
               ? 8
               : 0;
}

int32_t cNPCAIVodevidaLogic::ScoreMeleeMove() {
    const cNPCAIVodevidaStateData* block = Block();
    if (block == nullptr || Tuning().mDisableStep || HasGunReady()) return 0;
    if (CurrentStateId() == STATE_MELEE_MOVE) return 11;
    // Both players of the step must fit: the target stands in the melee zone, and at least one
    // sector that holds it has a step landing on the platform.
    const bool open = block->mTargetZoneClass == GUNSHIP_ZONE_MELEE && ChooseStepZone() != NO_STEP_ZONE;
    return IsTargetInAnyStepZone() && open ? 5 : 0;
}

// Starts when relenting is allowed and the target is down within range. The range is turned from
// feet to metres before it is squared against the stored distance.
int32_t cNPCAIVodevidaLogic::ScoreRelent() {
    if (Tuning().mDisableRelent) return 0;
    if (CurrentStateId() == STATE_RELENT) return 9;
    const tBossTargetCandidate* candidate = TargetCandidate();
    const float range = Feet(Tuning().mMeleeRelentRange);
    return mRelentAllowed && IsTargetDowned() && candidate != nullptr && candidate->mDistanceSq < range * range ? 9 : 0;
}

// Fills the gap beyond the forward step: boss and target share the melee zone, an attack is
// wanted, and the target is up but too far away. There is no higher score for staying, so the
// approach ends as soon as one of these fails.
int32_t cNPCAIVodevidaLogic::ScoreApproach() {
    const cNPCAIVodevidaStateData* block = Block();
    const tBossTargetCandidate* candidate = TargetCandidate();
    if (block == nullptr || candidate == nullptr || Tuning().mDisableApproach) return 0;
    if (block->mBossZoneClass != GUNSHIP_ZONE_MELEE || block->mTargetZoneClass != GUNSHIP_ZONE_MELEE) return 0;
    if (block->mMeleeType != cNPCAIVodevidaStateData::MELEE_ATTACK &&
        block->mMeleeType != cNPCAIVodevidaStateData::MELEE_SPECIAL)
        return 0;
    // The step range is converted from feet, while the stop distance is added as it stands.
    const float far = Feet(Tuning().mStepForwardMaxrange) + Tuning().mStopDistance;
    return std::sqrt(std::max(candidate->mDistanceSq, 0.0f)) > far && !IsTargetDowned() ? 4 : 0;
}

// 10 to start and 11 to stay. The request is cleared after each frame, so the higher score is what
// carries the block on.
int32_t cNPCAIVodevidaLogic::ScoreProjectileBlock() {
    if (CurrentStateId() == STATE_PROJECTILE_BLOCK) return 11;
    return mProjectileBlockRequest ? 10 : 0;
}

// The opportunity lasts a single frame, so cone and melee type must fit in that same frame. At 14
// a parry beats a dodge (13) but not a clearout (15).
int32_t cNPCAIVodevidaLogic::ScoreParry() {
    cNPCAIVodevidaStateData* block = Block();
    if (block == nullptr || Tuning().mDisableParry) return 0;
    if (CurrentStateId() == STATE_PARRY) return 14;
    return block->ParryOpportunity() && block->mMeleeType == cNPCAIVodevidaStateData::MELEE_ATTACK &&
                   block->MeleeCone().mContainsTarget
               ? 14
               : 0;
}

int32_t cNPCAIVodevidaLogic::ScoreInteraction() {
    const cNPCAIVodevidaStateData* block = Block();
    if (block == nullptr || Tuning().mDisableKickProp) return 0;
    if (CurrentStateId() == STATE_INTERACTION) return 11;
    return block->mMeleeType == cNPCAIVodevidaStateData::MELEE_KICK_PROP ? 3 : 0;
}

// The melee type has one value at a time, so this and ScoreMelee can't both ask to start in the
// same frame.
int32_t cNPCAIVodevidaLogic::ScoreMeleeSpecial() {
    cNPCAIVodevidaStateData* block = Block();
    if (block == nullptr || Tuning().mDisableMeleeSpecial || HasGunReady()) return 0;
    if (CurrentStateId() == STATE_MELEE_SPECIAL) return 11;
    return block->MeleeCone().mContainsTarget && block->mMeleeType == cNPCAIVodevidaStateData::MELEE_SPECIAL ? 7 : 0;
}

// Shooting is for when melee is out of the question, so it scores just 2 and almost any other
// state takes over from it.
int32_t cNPCAIVodevidaLogic::ScoreShoot() {
    const tVodevidaBossTuning& tuning = Tuning();
    if (tuning.mDisableShoot) return 0;
    // Holding the gun is enough to score in any state, so after an interruption he comes back to
    // shooting without passing the tests below again.
    if (CurrentStateId() == STATE_SHOOT || HasGunReady()) return 2;
    const cBattleGunship* battle = Battle();
    const tBossTargetCandidate* candidate = TargetCandidate();
    const int32_t slot = TargetSlot();
    if (battle == nullptr || candidate == nullptr || slot < 0 || mTarget == nullptr) return 0;
    if (!(battle->mElapsed > tuning.mShootInitialCooldown)) return 0;
    int32_t inReach = 0;
    float shortestOff = NEVER, longestOn = 0.0f;
    GatherCandidateConditionTimes(inReach, shortestOff, longestOn);
    // Any active candidate in his area forbids starting to shoot, not just the present target.
    if (inReach > 0) return 0;
    const float now = Now();
    // Out of sight for more than a second within the window: the unseen time is stamped then.
    if (mSightTimes[slot][1] > 0.0f && now - mSightTimes[slot][1] < tuning.mShootLosTimer) return 0;
    // The target must have been outside the area for longer than the timer; one that has just
    // stepped out doesn't count.
    if (candidate->mInArea.IsTrue() || !(now - candidate->mInArea.mTrueTime > tuning.mShootOffPlatformTimer)) return 0;
    return battle->IsInAllowableZone(mTarget->GetPosition()) ? 2 : 0;
}

int32_t cNPCAIVodevidaLogic::ScoreTaunt() { return mTauntRequest || CurrentStateId() == STATE_TAUNT ? 1 : 0; }

// First come the conditions that must all hold, then any one of three reasons to throw. At 16 it
// interrupts shooting at 2, which is the state it normally starts from.
int32_t cNPCAIVodevidaLogic::ScoreThrowProp() {
    const tVodevidaBossTuning& tuning = Tuning();
    cNPCAIVodevidaStateData* block = Block();
    if (block == nullptr || tuning.mDisableThrowFlare) return 0;
    if (CurrentStateId() == STATE_THROW_PROP) return 11;
    const cBattleGunship* battle = Battle();
    const int32_t slot = TargetSlot();
    if (battle == nullptr || mTarget == nullptr || mActor == nullptr || slot < 0) return 0;
    const COORD3 at = mTarget->GetPosition();
    // One flare at a time: either a known prop or the in-flight mark rules out another.
    const bool flareOut = block->mFlarePropId != BOSS_NO_ID || block->FlareInFlight();
    const float orbit = battle->GetOrbitAngle();
    // An orbit angle strictly between the two limits forbids the throw. The limits themselves
    // allow it.
    const bool gunshipPlaced =
        !(orbit > tuning.mVodevidaFlareMinOrbitAngle && orbit < tuning.mVodevidaFlareMaxOrbitAngle);
    const bool may = !flareOut && tActorCommand::IsInAnimState(mActor, ANIM_GUN_HOLD) &&
                     TimeSinceBossState(mActor, STATE_THROW_PROP) > tuning.mVodevidaFlareCooldownTimer &&
                     battle->IsInAllowableZone(at) && !battle->IsInZoneGroup2(at) && gunshipPlaced;
    if (!may) return 0;
    const bool onRoof = Now() - mAllowableZoneTimes[slot][1] > tuning.mVodevidaFlareThrowOnRoofTimer;
    return onRoof || battle->IsInZoneGroup1(at) || mLostSight ? 16 : 0;
}

// 17 lies above every attack and below the hit reaction's 18, so a hit can still interrupt him
// while he is vulnerable.
int32_t cNPCAIVodevidaLogic::ScoreVulnerable() {
    cNPCAIVodevidaStateData* block = Block();
    if (block == nullptr) return 0;
    return CurrentStateId() == STATE_VULNERABLE || block->VulnerableRequest() ? 17 : 0;
}

// ---- Moving and facing ----

int32_t cNPCAIVodevidaLogic::FaceTarget(cGameActor* actor, tActorCommand* command) {
    // Returns STATE_IDLE on every path, so a handler that ends with this call both fills the
    // frame's command and finishes its state. A handler that wants to go on must return its own
    // state after calling it.
    if (actor == nullptr || command == nullptr) return STATE_IDLE;
    const tVodevidaBossTuning& tuning = Tuning();
    if (mTarget != nullptr)
        MoveToFacingActor(actor->GetPosition(), mTarget, 0.0f, tuning.mTurnSpeed);
    else
        HoldPosition(0.0f, tuning.mTurnSpeed);
    if (mMover != nullptr) {
        mMover->mArrivalDistance = tuning.mStopDistance;
        // The limit is kept within half a turn either way, whatever the tuning holds.
        mMover->mPivotAngle = std::clamp(tuning.mPivotTurnLimit, -HALF_TURN, HALF_TURN);
        mMover->Update();
    }
    command->RequestAnimState(ANIM_LOCOMOTION).mTarget = mTarget;
    return STATE_IDLE;
}

// Walks to the block's move point, which the caller must have set. The heading is the one to keep
// on the way, at full speed.
void cNPCAIVodevidaLogic::WalkTo(cGameActor* actor, tActorCommand* command, float heading) {
    cNPCAIVodevidaStateData* block = Block();
    if (block == nullptr || actor == nullptr || command == nullptr) return;
    const tVodevidaBossTuning& tuning = Tuning();
    // RunMove accepts an arrival only in this mode, so a move that hasn't started walking can't be
    // taken as finished.
    block->mMoveRequest = cNPCAIVodevidaStateData::MOVE_WALKING;
    SetMoveTarget(block->mMovePoint, heading, 1.0f, tuning.mTurnSpeed);
    if (mMover != nullptr) {
        mMover->mArrivalDistance = tuning.mStopDistance;
        mMover->mPivotAngle = std::clamp(tuning.mPivotTurnLimit, -HALF_TURN, HALF_TURN);
        mMover->Update();
    }
    command->RequestAnimState(ANIM_LOCOMOTION);
}

// ---- The state handlers ----

int32_t cNPCAIVodevidaLogic::RunIdle(cGameActor* actor, tActorCommand* command) {
    // The wait for the radio starts anew each time he enters idle, so he uses it only after an
    // unbroken stretch of idling.
    if (IsFirstFrame()) {
        mRadioOn = false;
        mNextRadioTime = Now() + Tuning().mUseRadioTimer;
    }
    if (!mRadioOn && Now() > mNextRadioTime) mRadioOn = true;
    if (!mRadioOn) return FaceTarget(actor, command);
    // The radio plays the same animation as the taunt state. When it ends, the wait starts over.
    if (tActorCommand::IsAnimStateFinishing(actor, ANIM_TAUNT)) {
        mRadioOn = false;
        mNextRadioTime = Now() + Tuning().mUseRadioTimer;
        return FaceTarget(actor, command);
    }
    command->RequestAnimState(ANIM_TAUNT);
    return STATE_IDLE;
}

int32_t cNPCAIVodevidaLogic::RunDead(cGameActor* actor, tActorCommand* command) {
    cNPCAIVodevidaStateData* block = Block();
    (void)actor;
    int32_t anim = ANIM_DEATH;
    // The vulnerable death takes precedence over the shooting one, which depends on the state he
    // was in just before.
    if (block != nullptr && block->VulnerableRequest())
        anim = ANIM_DEATH_VULNERABLE;
    else if (mStateInfo != nullptr && mStateInfo->GetPreviousStateId() == STATE_SHOOT)
        anim = ANIM_DEATH_SHOOTING;
    // Forced in the first frame only. Forcing it every frame would start the death over and over.
    command->RequestAnimState(anim).mForce = IsFirstFrame();
    return STATE_DEAD;
}

int32_t cNPCAIVodevidaLogic::RunReactToHit(cGameActor* actor, tActorCommand* command) {
    cNPCAIVodevidaStateData* block = Block();
    if (block == nullptr || mStateInfo == nullptr) return STATE_IDLE;
    const tVodevidaBossTuning& tuning = Tuning();
    // Tested in every frame of the reaction, so the end of the exploit time keeps moving out while
    // recent damage stays above the threshold. Until then ScoreReactToHit gives ordinary hits no
    // 12.
    if (mTargeting != nullptr &&
        mTargeting->SumRecentAll(tuning.mVodevidaExploitWindow, -NEVER, NEVER) > tuning.mVodevidaExploitThreshold)
        mExploitUntil = Now() + tuning.mVodevidaExploitTimer;
    if (IsFirstFrame()) {
        const int32_t category = actor->GetStatusInfo().GetActionCategory();
        // 1 is the normal reaction and 0 the plain one after the listed categories. The cases
        // below replace it with 2 for a knockdown or 3 for a hit while vulnerable.
        int32_t variant = 1;
        for (int32_t plain : PLAIN_REACTION_CATEGORIES)
            if (category == plain) variant = 0;
        // The default state is where the reaction leads when its animation ends. It must be set
        // back to idle here, or an earlier knockdown would send every later reaction to
        // STATE_VULNERABLE.
        SetDefaultState(STATE_IDLE);
        const bool fromVulnerable = mStateInfo->GetPreviousStateId() == STATE_VULNERABLE;
        // The knockdown opens the vulnerable time and starts its watch. It is skipped when he is
        // vulnerable already, so repeated hits can't restart the watch and keep him down.
        if (block->KnockdownRequest() && !fromVulnerable) {
            variant = 2;
            block->VulnerableRequest() = true;
            mVulnerableWatch.mElapsed = 0.0f;
            mVulnerableWatch.mLimit = tuning.mVulnerableTimer;
            SetDefaultState(STATE_VULNERABLE);
        }
        if (fromVulnerable) {
            variant = 3;
            SetDefaultState(STATE_VULNERABLE);
        }
        // Cleared even when the knockdown was skipped, so it can't take effect in a later
        // reaction.
        block->KnockdownRequest() = false;
        mStateInfo->mChosenVariant = variant;
    } else if (tActorCommand::IsAnimStateFinishing(actor, ANIM_REACT)) {
        // Only the command is wanted from this call. Its idle result is dropped, and the default
        // state decides what follows.
        FaceTarget(actor, command);
        return GetDefaultState();
    }
    cBossGoal::tParams& request = command->RequestAnimState(ANIM_REACT);
    request.mTarget = mTarget;
    request.mForce = IsFirstFrame();
    return STATE_REACT_TO_HIT;
}

int32_t cNPCAIVodevidaLogic::RunMelee(cGameActor* actor, tActorCommand* command) {
    cNPCAIVodevidaStateData* block = Block();
    if (block == nullptr || mStateInfo == nullptr) return STATE_IDLE;
    if (IsFirstFrame()) {
        // Each combo brings the special closer: a wait of 2 goes to 1, then to 0, and
        // IsMeleeSpecialReady accepts anything below 1. The wait doesn't go below 0.
        block->mMeleeSpecialWait = std::max(block->mMeleeSpecialWait - 1, 0);
        ChooseMeleeCombo();
        // The combo is an index into a table that gives the animation's variant. It must be chosen
        // first.
        mStateInfo->mChosenVariant = MELEE_COMBO_VARIANTS[block->mMeleeCombo];
    } else if (tActorCommand::IsAnimStateFinishing(actor, ANIM_MELEE)) {
        if (IsTargetDowned()) NPCAIPlayAudio(actor, "RerodiVardoHealthLoss", AUDIO_HALF);
        return FaceTarget(actor, command);
    }
    command->RequestAnimState(ANIM_MELEE).mTarget = mTarget;
    return STATE_MELEE;
}

int32_t cNPCAIVodevidaLogic::RunClearout(cGameActor* actor, tActorCommand* command) {
    if (!IsFirstFrame() && tActorCommand::IsAnimStateFinishing(actor, ANIM_CLEAROUT)) {
        // Forgets the hits and engaged times that led to the clearout. Left in place they would
        // count as pressure and set off the next one at once.
        ClearCandidateHistories();
        cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
        // Only in a connected co-op game does he come out of a clearout immune to hit reactions
        // for a while.
        if (ai != nullptr && IsNetworkGameConnected() && ai->GetHandlerServices().IsCoopSession()) {
            mUninterruptibleWatch.mElapsed = 0.0f;
            mUninterruptibleWatch.mLimit = Tuning().mUninterrupbile;
        }
        return FaceTarget(actor, command);
    }
    command->RequestAnimState(ANIM_CLEAROUT).mTarget = mTarget;
    return STATE_CLEAROUT;
}

int32_t cNPCAIVodevidaLogic::RunDodge(cGameActor* actor, tActorCommand* command) {
    cNPCAIVodevidaStateData* block = Block();
    if (block == nullptr) return STATE_IDLE;
    if (IsFirstFrame()) {
        NPCAIPlayAudio(actor, "RerodiDodge", 1.0f);
        // The result is ignored, because a variant is set even when no dodge has room.
        ChooseDodgeVariant();
    } else if (tActorCommand::IsAnimStateFinishing(actor, ANIM_DODGE)) {
        const float hold = Tuning().mVodevidaUninterruptibleAfterDodgeTimer;
        // The same time is kept in two forms: as an end time in the block, and in the watch that
        // ScoreReactToHit and ScoreClearout read.
        block->mUninterruptibleAfterDodge = Now() + hold;
        mUninterruptibleWatch.mElapsed = 0.0f;
        mUninterruptibleWatch.mLimit = hold;
        return FaceTarget(actor, command);
    }
    // Worked out in every frame, so it follows a moving target. The point lies one metre from the
    // target on the boss's side: boss at (4, 0, 0) and target at the origin give (1, 0, 0). The
    // height difference is left out of the direction.
    if (mTarget != nullptr) {
        const COORD3 boss = actor->GetPosition(), target = mTarget->GetPosition();
        COORD3 away(boss.x - target.x, 0.0f, boss.z - target.z);
        away = Normalised(away);
        block->mDodgePoint = target + away;
        block->mDodgeHeading = HeadingBetween(boss, target);
    }
    command->RequestAnimState(ANIM_DODGE).mTarget = mTarget;
    return STATE_DODGE;
}

int32_t cNPCAIVodevidaLogic::RunMove(cGameActor* actor, tActorCommand* command) {
    cNPCAIVodevidaStateData* block = Block();
    if (block == nullptr || mStateInfo == nullptr) return STATE_IDLE;
    if (IsFirstFrame()) {
        mStateInfo->mChosenVariant = 1;
        if (block->mKickPropId != BOSS_NO_ID) GetPointBehindProp(block->mMovePoint, block->mKickPropId);
    } else if (mMover != nullptr && mMover->HasArrived(1.0f) && IsCurrentLocoStationary(actor) &&
               block->mMoveRequest == cNPCAIVodevidaStateData::MOVE_WALKING) {
        // The move is over once he has arrived, has stopped walking, and really was walking.
        // Request and facing are cleared together, so ScoreMove falls to 0.
        block->mMoveRequest = block->mMoveFacing = cNPCAIVodevidaStateData::MOVE_NONE;
        return STATE_IDLE;
    }
    if (block->mMoveRequest == cNPCAIVodevidaStateData::MOVE_NONE) return STATE_IDLE;
    // He walks only in the boss mode of the mover. In any other mode he turns on the spot and the
    // move stays pending.
    if (actor->GetStatusInfo().mNpcMode == cBossMover::BOSS_NPC_MODE) {
        // With facing 1 the heading is renewed each frame so that he keeps looking at the target.
        // Otherwise the requested heading stands.
        if (block->mMoveFacing == 1 && mTarget != nullptr)
            block->mMoveHeading = HeadingBetween(actor->GetPosition(), mTarget->GetPosition());
        WalkTo(actor, command, block->mMoveHeading);
    } else {
        FaceTarget(actor, command);
    }
    return STATE_MOVE;
}

int32_t cNPCAIVodevidaLogic::RunMeleeMove(cGameActor* actor, tActorCommand* command) {
    if (mStateInfo == nullptr) return STATE_IDLE;
    if (IsFirstFrame()) {
        const int32_t zone = ChooseStepZone();
        // The sector's number is also the step's variant. The choice is made again here, one frame
        // after the rating, so the target may have left every sector. Then a step is drawn at
        // random.
        mStateInfo->mChosenVariant = zone != NO_STEP_ZONE ? zone : sRandomInt(cNPCAIVodevidaStateData::NUM_STEP_ZONES);
    } else if (tActorCommand::IsAnimStateFinishing(actor, ANIM_STEP)) {
        return FaceTarget(actor, command);
    }
    command->RequestAnimState(ANIM_STEP).mTarget = mTarget;
    return STATE_MELEE_MOVE;
}

int32_t cNPCAIVodevidaLogic::RunRelent(cGameActor* actor, tActorCommand* command) {
    if (mStateInfo == nullptr) return STATE_IDLE;
    // Variant 3 is the step paired with the step-back sector, so he backs away from a downed
    // target.
    if (IsFirstFrame())
        mStateInfo->mChosenVariant = 3;
    else if (tActorCommand::IsAnimStateFinishing(actor, ANIM_STEP))
        return FaceTarget(actor, command);
    command->RequestAnimState(ANIM_STEP).mTarget = mTarget;
    return STATE_RELENT;
}

int32_t cNPCAIVodevidaLogic::RunApproach(cGameActor* actor, tActorCommand* command) {
    if (mStateInfo == nullptr || mTarget == nullptr) return FaceTarget(actor, command);
    const float heading = HeadingBetween(actor->GetPosition(), mTarget->GetPosition());
    // He turns first and steps afterwards. Stepping while off the heading, or still turning on the
    // spot, would carry him past the target.
    if (!IsHeadingWithin(actor, heading, APPROACH_FACING_TOLERANCE) || IsCurrentLocoTurningInPlace(actor)) {
        FaceTarget(actor, command);
        return STATE_APPROACH;
    }
    mStateInfo->mChosenVariant = 0;
    command->RequestAnimState(ANIM_STEP).mTarget = mTarget;
    // No end of its own: he stays here until the rating picks something else.
    return STATE_APPROACH;
}

int32_t cNPCAIVodevidaLogic::RunProjectileBlock(cGameActor* actor, tActorCommand* command) {
    // The block ends by time, not by its animation.
    if (TimeInState() > Tuning().mBlockCooldownTimer) return FaceTarget(actor, command);
    command->RequestAnimState(ANIM_BLOCK).mTarget = mTarget;
    return STATE_PROJECTILE_BLOCK;
}

int32_t cNPCAIVodevidaLogic::RunParry(cGameActor* actor, tActorCommand* command) {
    // His body is taken out of the normal simulation for the grab. The flag records that, so
    // OnStateChange can give it back if the parry is cut off.
    if (IsFirstFrame() && actor->mProxy != nullptr) {
        actor->mProxy->SetMotionType(static_cast<eMotionType>(PARRY_MOTION_TYPE));
        actor->UpdateProxyCollisionFilter();
        mParryBodyHeld = true;
    }
    // Until the parry animation really plays, the whole set-up is repeated each frame. It ties the
    // two actors together before asking both for their animations.
    if (!tActorCommand::IsInAnimState(actor, ANIM_PARRY)) {
        // With nobody left to grab the parry would never start: he lets his body go and turns away.
        if (mTarget == nullptr) {
            RestoreCollision();
            return FaceTarget(actor, command);
        }
        BossUtilSetCollisionGroup(actor, mTarget, PARRY_GROUP_SECONDS);
        BossUtilSetAnimPartner(actor, mTarget, 1, ANIM_PARRY);
        BossUtilRequestActionInPlace(actor, ANIM_PARRY, PARRY_ACTION_FLAGS);
        BossUtilRequestActionInPlace(mTarget, ANIM_TARGET_PARRIED, PARRY_ACTION_FLAGS);
        DisarmActor(mTarget);
        return STATE_PARRY;
    }
    // At the end the script info, body and partner are let go. RestoreCollision also clears the
    // held flag, so OnStateChange doesn't restore the body a second time.
    if (tActorCommand::IsAnimStateFinishing(actor, ANIM_PARRY)) {
        BossUtilClearScriptInfo(actor);
        NPCAIPlayAudio(actor, "RerodiVardoHealthLoss", AUDIO_HALF);
        RestoreCollision();
        BossUtilClearAnimPartner(actor, mTarget);
        return FaceTarget(actor, command);
    }
    command->RequestAnimState(ANIM_PARRY).mTarget = mTarget;
    return STATE_PARRY;
}

int32_t cNPCAIVodevidaLogic::RunInteraction(cGameActor* actor, tActorCommand* command) {
    if (!IsFirstFrame() && tActorCommand::IsAnimStateFinishing(actor, ANIM_KICK)) return FaceTarget(actor, command);
    command->RequestAnimState(ANIM_KICK);
    return STATE_INTERACTION;
}

int32_t cNPCAIVodevidaLogic::RunMeleeSpecial(cGameActor* actor, tActorCommand* command) {
    cNPCAIVodevidaStateData* block = Block();
    if (block == nullptr) return STATE_IDLE;
    if (IsFirstFrame()) {
        const tVodevidaBossTuning& tuning = Tuning();
        // The limits are sorted, so the tuning may give them either way round. The draw includes
        // both ends: 3 and 5 give 3 plus 0, 1 or 2.
        const int32_t low = std::min(tuning.mMeleeSpecialWaitMeleesMin, tuning.mMeleeSpecialWaitMeleesMax);
        const int32_t high = std::max(tuning.mMeleeSpecialWaitMeleesMin, tuning.mMeleeSpecialWaitMeleesMax);
        block->mMeleeSpecialWait = low + sRandomInt(high - low + 1);
    } else if (tActorCommand::IsAnimStateFinishing(actor, ANIM_MELEE_SPECIAL)) {
        return FaceTarget(actor, command);
    }
    command->RequestAnimState(ANIM_MELEE_SPECIAL).mTarget = mTarget;
    return STATE_MELEE_SPECIAL;
}

// Works from the top down, and the first case that applies returns: giving up for a dodge, drawing
// the gun, coming to rest, putting the gun away, aiming and firing, and at last waiting without a
// target. The shot and reload events are read before any of these.
int32_t cNPCAIVodevidaLogic::RunShoot(cGameActor* actor, tActorCommand* command) {
    cNPCAIVodevidaStateData* block = Block();
    cBattleGunship* battle = Battle();
    if (block == nullptr || battle == nullptr || mStateInfo == nullptr) return FaceTarget(actor, command);
    const tVodevidaBossTuning& tuning = Tuning();
    const bool holding = HasGunReady();
    if (IsFirstFrame()) {
        mShotMode = holding ? 1 : 0;
        // The aim starts lowered each time, so BlendIK has to raise it before the first shot.
        block->mBlends[0] = block->mBlends[1] = 0.0f;
        mLostSightAfterReload = false;
    }
    const tBossTargetCandidate* candidate = TargetCandidate();
    const float now = Now();
    // A moment behind cover isn't enough: the target must have been unseen for longer than the
    // tuned time.
    const bool lostSight = candidate != nullptr && !candidate->mVisible.IsTrue() &&
                           now - candidate->mVisible.mTrueTime > tuning.mLoseLosTime;
    // 1. The shots and the reload by the boss's animation events.
    cActorStatusInfo& status = actor->GetStatusInfo();
    // Shots are counted when the animation reports them, not when ANIM_FIRE is requested, so an
    // interrupted request costs no round.
    if (actor->HasActiveAnimEvent(EVENT_SHOT)) {
        ++block->mShotCount;
        if (block->mShotCount < tuning.mMaxShots) {
            // The pause depends on the rounds left: an even number gives the long one, an odd
            // number the short one. With 6 shots, the first leaves 5 and a short pause, the second
            // leaves 4 and a long one, so shots come in pairs.
            const int32_t left = tuning.mMaxShots - block->mShotCount;
            block->mShotWatch.mElapsed = 0.0f;
            block->mShotWatch.mLimit =
                left % 2 == 0 ? tuning.mInbetweenShootIdleTimerMax : tuning.mInbetweenShootIdleTimerMin;
        }
    }
    if (actor->HasActiveAnimEvent(EVENT_RELOAD)) {
        block->mShotCount = 0;
        block->mShotWatch.mElapsed = 0.0f;
        block->mShotWatch.mLimit = tuning.mInbetweenShootIdleTimerMin;
        // Reloading with the target out of sight stops the firing below. The flag is cleared on
        // entering the state again or by Reset.
        if (lostSight) mLostSightAfterReload = true;
    }
    // ScoreThrowProp takes this as a reason to throw the flare, so it is renewed every frame, also
    // when it is false.
    mLostSight = lostSight;
    // 2. and 3. A target on the roof is shootable; one in reach too long makes him give up and dodge.
    const bool shootable = mTarget != nullptr && block->mTargetZoneClass != GUNSHIP_ZONE_MELEE &&
                           battle->IsInAllowableZone(mTarget->GetPosition());
    int32_t inReach = 0;
    float shortestOff = NEVER, longestOn = 0.0f;
    GatherCandidateConditionTimes(inReach, shortestOff, longestOn);
    // Somebody has stayed in his area too long for shooting to make sense. The second test spaces
    // these dodges by the same timer. The dodge itself starts in the next frame, so the command is
    // filled here.
    if (inReach > 0 && longestOn > tuning.mGiveupApproachTimer &&
        TimeSinceBossState(actor, STATE_DODGE) > tuning.mGiveupApproachTimer) {
        FaceTarget(actor, command);
        return STATE_DODGE;
    }
    if (shootable) {
        // The gun is drawn only when he stands still. The wait set with it delays the first shot.
        const bool still = IsCurrentLocoStationary(actor);
        if (still && !holding) {
            block->mShotWatch.mElapsed = 0.0f;
            block->mShotWatch.mLimit = tuning.mPreShootIdleTimer;
            command->RequestAnimState(ANIM_DRAW_GUN);
            return STATE_SHOOT;
        }
        const bool shooting = tActorCommand::IsInAnimState(actor, ANIM_SHOOT_IDLE) ||
                              tActorCommand::IsInAnimState(actor, ANIM_DRAW_GUN) ||
                              tActorCommand::IsInAnimState(actor, ANIM_HOLSTER);
        if (!still && !shooting && !holding) {
            FaceTarget(actor, command);
            return STATE_SHOOT;
        }
        const bool busy = status.mBusy != 0;
        const int32_t shotsLeft = tuning.mMaxShots - block->mShotCount;
        // Out of rounds, he lowers the aim before he puts the gun away. mAfterShoot makes BlendIK
        // bring the blends down, and until the first is below 0.1 he just holds the gun.
        if (shotsLeft <= 0 && busy) {
            mAfterShoot = true;
            if (block->mBlends[0] < LOWERED_AIM) {
                block->mShotWatch.mLimit = HOLSTER_GAP;
                command->RequestAnimState(ANIM_HOLSTER);
            } else {
                command->RequestAnimState(ANIM_GUN_HOLD);
            }
            return STATE_SHOOT;
        }
        if (holding && !mLostSightAfterReload) {
            // Raises the aim: from here on BlendIK moves the blends towards 1, unless mAfterShoot
            // is set.
            if (busy || status.IsInAnimStateSet49()) mLeanToTarget = true;
            // All of these must hold for a shot: the aim is nearly up, the pause is over, he is
            // leaning to the target, rounds are left, and the last flare was long enough ago.
            const bool ready = block->mBlends[1] > FIRE_READY_BLEND &&
                               block->mShotWatch.mElapsed >= block->mShotWatch.mLimit && mLeanToTarget &&
                               shotsLeft > 0 &&
                               TimeSinceBossState(actor, STATE_THROW_PROP) > tuning.mShootAfterFlareTimer;
            if (ready) {
                // The shot flies from the gun towards where the tracker has the target.
                const cDynamicProp* gun = battle->GetWeaponProp();
                const COORD3 from =
                    gun != nullptr && gun->mTransform != nullptr ? gun->mTransform->mPosition : actor->GetPosition();
                // A tracker not yet following anyone has no point of its own: the target's is taken.
                const bool tracked = block->mShotTracker.GetActor() != nullptr;
                const COORD3 aim =
                    tracked || mTarget == nullptr ? block->mShotTracker.mSmoothed : mTarget->GetPosition();
                block->mShotDirection = Normalised(aim - from);
                cBossGoal::tParams& request = command->RequestAnimState(ANIM_FIRE);
                request.mHeading = std::atan2(block->mShotDirection.x, block->mShotDirection.z);
                // Set below the 0.9 a shot needs, so the aim must recover before he can fire
                // again.
                block->mBlends[0] = block->mBlends[1] = FIRE_BLEND;
            } else if (mTarget != nullptr) {
                command->RequestAnimState(ANIM_GUN_HOLD).mHeading =
                    HeadingBetween(actor->GetPosition(), mTarget->GetPosition());
            }
            return STATE_SHOOT;
        }
        if (mTarget != nullptr)
            command->RequestAnimState(ANIM_GUN_HOLD).mHeading =
                HeadingBetween(actor->GetPosition(), mTarget->GetPosition());
        return STATE_SHOOT;
    }
    // 5. Nothing to shoot at: he waits in his shooting idle and taunts a target out of sight.
    if (tActorCommand::IsAnimStateFinishing(actor, ANIM_SHOOT_IDLE)) {
        // The taunt is asked for only when the target can't be seen. It scores 1, enough to beat
        // plain idle and nothing else.
        command->RequestAnimState(ANIM_SHOOT_IDLE);
        if (candidate == nullptr || !candidate->mVisible.IsTrue()) mTauntRequest = true;
        return STATE_IDLE;
    }
    command->RequestAnimState(ANIM_SHOOT_IDLE);
    return STATE_SHOOT;
}

int32_t cNPCAIVodevidaLogic::RunTaunt(cGameActor* actor, tActorCommand* command) {
    // The request is used up on entry. Left set, it would go on scoring after the taunt has ended.
    if (IsFirstFrame())
        mTauntRequest = false;
    else if (tActorCommand::IsAnimStateFinishing(actor, ANIM_TAUNT))
        return FaceTarget(actor, command);
    command->RequestAnimState(ANIM_TAUNT);
    return STATE_TAUNT;
}

int32_t cNPCAIVodevidaLogic::RunThrowFlare(cGameActor* actor, tActorCommand* command) {
    cNPCAIVodevidaStateData* block = Block();
    cBattleGunship* battle = Battle();
    if (block == nullptr || battle == nullptr) return FaceTarget(actor, command);
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (IsFirstFrame()) {
        // Decided once, on entry, so the throw can't change its kind halfway.
        block->LongThrow() =
            FlatDistance(actor->GetPosition(), block->mFlareLandingPoint) > Feet(Tuning().mFlareThrowRangeThreshold);
        cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
        cItemManager* items = cItemManager::Instance();
        auto* item = items != nullptr ? static_cast<cBaseItem*>(items->FindByName(FLARE_ITEM, nullptr)) : nullptr;
        if (item == nullptr || environment == nullptr || broadcasts == nullptr) {
            dbLog("[BOSS] Vodevida: no \"%s\" to throw\n", FLARE_ITEM);
        } else {
            cPropCreationParams params;
            // He takes the instance id himself, so he can remember the flare before the request to
            // create it has been carried out.
            params.mInstanceId = environment->NewPropInstanceId();
            params.mPosition = actor->GetPosition();
            params.mRotation = QUAT();
            params.mItemDefinition = item;
            params.mName.Set(FLARE_ITEM);
            cPropCreationRequestBroadcastEvent request;
            request.SetFromParams(params);
            request.mActor = actor;
            broadcasts->Broadcast(request, SOURCE_FILE, __LINE__);
            // The id and the in-flight mark are what ScoreThrowProp reads to hold back a second
            // flare.
            block->mFlarePropId = params.mInstanceId;
            block->FlareInFlight() = true;
        }
    } else if (tActorCommand::IsAnimStateFinishing(actor, ANIM_THROW_FLARE)) {
        if (mStateInfo != nullptr) mStateInfo->mLogicRecords.mThrow.mPropIds[0] = 0;
        command->RequestAnimState(ANIM_GUN_HOLD);
        if (broadcasts != nullptr) {
            cPlayerAttachToObjectDataBroadcastEvent attach;
            attach.Set(actor, battle->GetFlareObject(), FLARE_ATTACH_VALUE, true);
            broadcasts->Broadcast(attach, SOURCE_FILE, __LINE__);
        }
        // Shooting comes earlier in the list than this state, so its handler takes over in the
        // next frame.
        return STATE_SHOOT;
    }
    // The gun has to be lowered before the arm can throw. Until the first blend has sunk to 0.1 he
    // holds the gun and lets BlendIK work.
    if (block->mBlends[0] > LOWERED_AIM) {
        mAfterShoot = true;
        command->RequestAnimState(ANIM_GUN_HOLD);
    } else {
        if (mStateInfo != nullptr) mStateInfo->mLogicRecords.mThrow.mTarget = block->mFlareLandingPoint;
        command->RequestAnimState(ANIM_THROW_FLARE);
    }
    return STATE_THROW_PROP;
}

int32_t cNPCAIVodevidaLogic::RunVulnerable(cGameActor* actor, tActorCommand* command) {
    cNPCAIVodevidaStateData* block = Block();
    if (block == nullptr || mStateInfo == nullptr) return STATE_IDLE;
    // While the watch runs he stays down. RunReactToHit starts it at a knockdown, so the time
    // counts from the hit, not from entering this state.
    if (mVulnerableWatch.mElapsed < mVulnerableWatch.mLimit) {
        actor->ForwardToController(1);
        command->RequestAnimState(ANIM_VULNERABLE).mTarget = mTarget;
        return STATE_VULNERABLE;
    }
    // The request also marks that he hasn't begun to get up. It is still set in the first frame
    // after the watch runs out, so this part runs once and later frames just wait for the
    // animation.
    if (block->VulnerableRequest()) {
        block->VulnerableRequest() = false;
        ClearCandidateHistories();
        const float toTarget =
            mTarget != nullptr ? HeadingBetween(actor->GetPosition(), mTarget->GetPosition()) : actor->GetHeading();
        // Picks the side by the shorter turn to the target. Heading 170 degrees with the target at
        // -170 differs by -340, which wraps to 20 and gives variant 1.
        mStateInfo->mChosenVariant = WrapAngle(toTarget - actor->GetHeading()) >= 0.0f ? 1 : 0;
    } else if (tActorCommand::IsAnimStateFinishing(actor, ANIM_GET_UP)) {
        return FaceTarget(actor, command);
    }
    command->RequestAnimState(ANIM_GET_UP);
    return STATE_VULNERABLE;
}

// ---- Support operations ----

bool cNPCAIVodevidaLogic::IsReady(cGameActor* boss) {
    // Measures the moves once and then keeps answering true from the stored flag. The step and
    // dodge records must be filled before UpdateTransitionRecords can give useful landing points.
    cNPCAIVodevidaStateData* block = Block();
    if (block == nullptr || boss == nullptr) return false;
    if (block->Ready()) return true;
    if (!block->StepRecordsMeasured()) {
        for (int32_t i = 0; i < cNPCAIVodevidaStateData::NUM_DODGES; ++i)
            MeasureLocoTransition(boss, ANIM_DODGE, i, &block->DodgeRecord(i).mTranslation, nullptr);
        for (int32_t i = 0; i < cNPCAIVodevidaStateData::NUM_STEP_ZONES; ++i)
            MeasureLocoTransition(boss, ANIM_STEP, i, &block->StepRecord(i).mTranslation, nullptr);
        // Puts him back in locomotion after the measuring, so he doesn't begin the fight in a
        // step.
        boss->RequestAnimState(ANIM_LOCOMOTION, cGameActor::MAIN_ANIM_CONTROLLER);
        block->StepRecordsMeasured() = true;
    }
    tBossLocoDefBlock& loco = gBossLocoDefs[KIND];
    if (loco.mCount > 0 && !loco.mMeasured) MeasureLocoDefs(loco, boss, ANIM_LOCOMOTION);
    // Also waits for the battle to exist and for the clock to have started. A kind without
    // locomotion definitions has nothing to measure and passes.
    block->Ready() = Battle() != nullptr && Now() > 0.0f && (loco.mCount <= 0 || loco.mMeasured);
    if (block->Ready()) dbLog("[BOSS] Vodevida ready at %.2f s\n", Now());
    return block->Ready();
}

void cNPCAIVodevidaLogic::UpdateMeleeCone() {
    cNPCAIVodevidaStateData* block = Block();
    if (block == nullptr || mActor == nullptr) return;
    const tVodevidaBossTuning& tuning = Tuning();
    cNPCAIVodevidaStateData::tSector& cone = block->MeleeCone();
    // The cone is laid at the boss's present place and heading. ScoreMelee and ScoreParry read the
    // stored result, so it is only as fresh as the last call.
    SetSector(cone.mZone, Degrees(tuning.mMeleeConeAngle), Feet(tuning.mMeleeMinRange), Feet(tuning.mMeleeMaxRange),
              0.0f, mActor->GetPosition(), mActor->GetHeading());
    cone.mContainsTarget = mTarget != nullptr && cone.mZone.ContainsPoint(mTarget->GetPosition(), 0.0f, 0.0f);
}

void cNPCAIVodevidaLogic::UpdateStepZones() {
    cNPCAIVodevidaStateData* block = Block();
    if (block == nullptr || mActor == nullptr) return;
    const tVodevidaBossTuning& t = Tuning();
    struct tShape {
        float mCone, mInner, mOuter, mOffset;
    };
    // Ahead, the two sides, close ahead, the two rear sides (the second step-side set, which no key
    // line reaches), behind, far ahead and the two sides ahead.
    const tShape shapes[cNPCAIVodevidaStateData::NUM_STEP_ZONES] = {
        {t.mStepForwardAngleCone, t.mStepForwardMinrange, t.mStepForwardMaxrange, 0.0f},
        {t.mStepSideAngleCone, t.mStepSideMinrange, t.mStepSideMaxrange, -t.mStepSideAngleOffset},
        {t.mStepSideAngleCone, t.mStepSideMinrange, t.mStepSideMaxrange, t.mStepSideAngleOffset},
        {t.mStepBackAngleCone, t.mStepBackMinrange, t.mStepBackMaxrange, 0.0f},
        {t.mStepSideAngleCone2, t.mStepSideMinrange2, t.mStepSideMaxrange2, t.mStepSideAngleOffset2},
        {t.mStepSideAngleCone2, t.mStepSideMinrange2, t.mStepSideMaxrange2, -t.mStepSideAngleOffset2},
        {t.mVodevidaStep180Angcone, t.mVodevidaStep180Minradius, t.mVodevidaStep180Maxradius,
         t.mVodevidaStep180Angoffset},
        {t.mVodevidaStepRollForwardAngcone, t.mVodevidaStepRollForwardMinradius, t.mVodevidaStepRollForwardMaxradius,
         t.mVodevidaStepRollForwardAngoffset},
        {t.mVodevidaStepForwardSideAngcone, t.mVodevidaStepForwardSideMinradius, t.mVodevidaStepForwardSideMaxradius,
         t.mVodevidaStepForwardSideAngoffset},
        {t.mVodevidaStepForwardSideAngcone, t.mVodevidaStepForwardSideMinradius, t.mVodevidaStepForwardSideMaxradius,
         -t.mVodevidaStepForwardSideAngoffset},
    };
    // Each sector's index is also the index of its step record and the variant RunMeleeMove plays.
    // Reordering the shapes would pair a sector with the wrong step.
    for (int32_t i = 0; i < cNPCAIVodevidaStateData::NUM_STEP_ZONES; ++i) {
        cNPCAIVodevidaStateData::tSector& zone = block->StepZone(i);
        const tShape& s = shapes[i];
        SetSector(zone.mZone, Degrees(s.mCone), Feet(s.mInner), Feet(s.mOuter), Degrees(s.mOffset),
                  mActor->GetPosition(), mActor->GetHeading());
        zone.mContainsTarget = mTarget != nullptr && zone.mZone.ContainsPoint(mTarget->GetPosition(), 0.0f, 0.0f);
    }
}

void cNPCAIVodevidaLogic::UpdateTransitionRecords() {
    cNPCAIVodevidaStateData* block = Block();
    if (block == nullptr || mActor == nullptr) return;
    const cBattleGunship* battle = Battle();
    const COORD3 position = mActor->GetPosition();
    const float heading = mActor->GetHeading();
    for (cNPCAIVodevidaStateData::tTransition& record : block->mTransitions) {
        // The measured translation is turned to his heading and added to his place. A step of 2
        // metres ahead at heading 90 degrees lands 2 metres along +x.
        record.mLandingPoint = position + TurnByHeading(record.mTranslation, heading);
        // A move counts only if it lands on the platform. Without a battle there is no platform to
        // test, and none is available.
        record.mAvailable = battle != nullptr && battle->IsOnPlatform(record.mLandingPoint) ? 1 : 0;
    }
    int32_t dodges = 0;
    for (int32_t i = 0; i < cNPCAIVodevidaStateData::NUM_DODGES; ++i)
        if (block->DodgeRecord(i).mAvailable != 0) ++dodges;
    // ChooseDodgeVariant draws among this many, so the count has to match the flags set just
    // above.
    block->mDodgeVariants = dodges;
}

bool cNPCAIVodevidaLogic::IsTargetInAnyStepZone() const {
    const cNPCAIVodevidaStateData* block = Block();
    if (block == nullptr) return false;
    for (int32_t i = 0; i < cNPCAIVodevidaStateData::NUM_STEP_ZONES; ++i)
        if (block->StepZone(i).mContainsTarget) return true;
    return false;
}

int32_t cNPCAIVodevidaLogic::ChooseStepZone() const {
    const cNPCAIVodevidaStateData* block = Block();
    if (block == nullptr || IsTargetDowned()) return NO_STEP_ZONE;
    // Goes from the last sector to the first, so where sectors overlap the higher number wins. If
    // 0 and 7 both hold the target, 7 is taken; if its step would land off the platform, 0 is.
    for (int32_t i = cNPCAIVodevidaStateData::NUM_STEP_ZONES - 1; i >= 0; --i)
        if (block->StepZone(i).mContainsTarget && block->StepRecord(i).mAvailable != 0) return i;
    return NO_STEP_ZONE;
}

bool cNPCAIVodevidaLogic::ChooseDodgeVariant() {
    cNPCAIVodevidaStateData* block = Block();
    if (block == nullptr || mStateInfo == nullptr) return false;
    // The count may come from a replay: never draw past the three dodges.
    const int32_t variants = std::clamp(block->mDodgeVariants, 0, cNPCAIVodevidaStateData::NUM_DODGES);
    const int32_t n = variants > 0 ? sRandomInt(variants) : 0;
    int32_t chosen = -1;
    // Finds the drawn one among the available dodges; the count goes up only for those. With 0 and
    // 2 available and n = 1, dodge 0 raises it to 1, dodge 1 is skipped, and dodge 2 is chosen.
    for (int32_t i = 0, seen = 0; i < cNPCAIVodevidaStateData::NUM_DODGES && chosen < 0; ++i)
        if (block->DodgeRecord(i).mAvailable != 0 && seen++ == n) chosen = i;
    // Nothing has room, yet the animation still needs a variant, so one is drawn. The false result
    // tells the caller so.
    if (chosen < 0) {
        mStateInfo->mChosenVariant = sRandomInt(cNPCAIVodevidaStateData::NUM_DODGES);
        return false;
    }
    int32_t close = 0, distant = 0;
    const tBossTargetCandidate* candidate = TargetCandidate();
    if (candidate != nullptr) CountDodgeHits(candidate, close, distant);
    const tVodevidaBossTuning& tuning = Tuning();
    // When the target itself did the pressing and both stand in the same class of zone, the
    // variant just past the ordinary dodges is used.
    if (candidate != nullptr && block->mBossZoneClass == block->mTargetZoneClass &&
        (close > tuning.mDodgeHitsThreshold || distant > tuning.mVodevidaDodgeHitsThresholdProjectile))
        chosen = cNPCAIVodevidaStateData::NUM_DODGES;
    mStateInfo->mChosenVariant = chosen;
    return true;
}

void cNPCAIVodevidaLogic::ChooseMeleeCombo() {
    cNPCAIVodevidaStateData* block = Block();
    if (block == nullptr) return;
    // The current combo may come from a replay: keep it inside the table.
    const int32_t current = std::clamp(block->mMeleeCombo, 0, cNPCAIVodevidaStateData::NUM_MELEE_COMBOS - 1);
    // Draws from one fewer than there are and skips over the current one, so the same combo never
    // comes twice in a row. With current 1, a draw of 0 stays 0 and a draw of 1 becomes 2.
    const int32_t drawn = sRandomInt(cNPCAIVodevidaStateData::NUM_MELEE_COMBOS - 1);
    block->mMeleeCombo = drawn >= current ? drawn + 1 : drawn;
}

bool cNPCAIVodevidaLogic::IsTargetDowned() const {
    if (mTarget == nullptr) return false;
    const cActorStatusInfo& status = mTarget->GetStatusInfo();
    return status.IsInAnimStateSet156() || status.IsInAnimStateSet249() || status.IsInAnimStateSet173();
}

bool cNPCAIVodevidaLogic::HasGunReady() const {
    const cBattleGunship* battle = Battle();
    const cDynamicProp* gun = battle != nullptr ? battle->GetWeaponProp() : nullptr;
    // The gun counts only while it is attached to him and shown. A hidden gun is as good as none,
    // so melee and steps are open to him again.
    return gun != nullptr && mActor != nullptr && gun->GetParentAsActor() == mActor && gun->IsHidden() == 0;
}

bool cNPCAIVodevidaLogic::IsClearoutNeeded() const {
    if (mTargeting == nullptr) return false;
    const tVodevidaBossTuning& tuning = Tuning();
    const float window = tuning.mClearoutHistoryTimer;
    // The damage must exceed its threshold, while the number of hits needs only to reach its own.
    return mTargeting->SumRecentAll(window, -NEVER, NEVER) > tuning.mClearoutDamageThreshold ||
           mTargeting->CountRecentHitsAll(window, -NEVER, NEVER) >= tuning.mClearoutHitsThreshold;
}

void cNPCAIVodevidaLogic::ClearCandidateHistories() {
    if (mStateInfo == nullptr) return;
    for (tBossTargetCandidate& candidate : mStateInfo->mCandidates) {
        // Marking the candidate as not engaged restarts its clock, so ScoreClearout counts the
        // engaged time from now.
        candidate.mEngaged.Update(false, Now());
        for (tTimedEntryList::tEntry& entry : candidate.mFirstList.mEntries) tTimedEntryList::InitEntry(entry);
        candidate.mFirstList.Init();
    }
}

void cNPCAIVodevidaLogic::GatherCandidateConditionTimes(int32_t& count, float& shortestOff, float& longestOn) const {
    // These are the results when no active candidate is found: nobody in reach, never left, and no
    // time inside.
    count = 0;
    shortestOff = NEVER;
    longestOn = 0.0f;
    if (mStateInfo == nullptr) return;
    const float now = Now();
    for (const tBossTargetCandidate& candidate : mStateInfo->mCandidates) {
        const cGameActor* actor = CandidateActor(candidate);
        if (actor == nullptr || actor->IsInactive()) continue;
        if (candidate.mInArea.IsTrue()) {
            ++count;
            // Time inside runs from the last moment the candidate was outside, and time outside
            // from the last moment it was inside. The longest of the one and the shortest of the
            // other are kept.
            longestOn = std::max(longestOn, now - candidate.mInArea.mFalseTime);
        } else {
            shortestOff = std::min(shortestOff, now - candidate.mInArea.mTrueTime);
        }
    }
}

bool cNPCAIVodevidaLogic::IsMeleeSpecialReady() const {
    const cNPCAIVodevidaStateData* block = Block();
    const tBossTargetCandidate* candidate = TargetCandidate();
    if (block == nullptr || candidate == nullptr || mTarget == nullptr) return false;
    if (block->mTargetZoneClass != GUNSHIP_ZONE_MELEE) return false;
    const tBossConditionClock& inArea = candidate->mInArea;
    // The regular way needs both enough time in the area and enough combos since the last special.
    // A target in animation state 136 is taken without either, though it must still be in the
    // melee zone.
    if (inArea.IsTrue() && Now() - inArea.mFalseTime > Tuning().mMeleeSpecialWaitTime && block->mMeleeSpecialWait < 1)
        return true;
    return mTarget->GetStatusInfo().GetCurrentAnimState() == 136;
}

COORD3& cNPCAIVodevidaLogic::GetPointBehindProp(COORD3& point, int32_t propId) {
    cNPCAIVodevidaStateData* block = Block();
    if (block != nullptr) block->mKickPropId = propId;
    // Written first, so every early return leaves the invalid position in the caller's point. The
    // prop's id is kept in the block in any case.
    point = GUNSHIP_INVALID_POSITION;
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    const cDynamicProp* prop = environment != nullptr ? environment->GetDynamicPropByInstanceId(propId) : nullptr;
    if (prop == nullptr || prop->mTransform == nullptr || mActor == nullptr) return point;
    const COORD3 at = prop->mTransform->mPosition;
    const COORD3 boss = mActor->GetPosition();
    // On the boss's side of the prop, so that his kick sends it away from him.
    const COORD3 toBoss = Normalised(COORD3(boss.x - at.x, 0.0f, boss.z - at.z));
    // One metre from the prop: with the prop at the origin and the boss at (0, 0, 5) he goes to
    // (0, 0, 1).
    point = at + toBoss;
    return point;
}

cDynamicProp* cNPCAIVodevidaLogic::GetFlareProp() const {
    const cNPCAIVodevidaStateData* block = Block();
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    if (block == nullptr || environment == nullptr || block->mFlarePropId == BOSS_NO_ID) return nullptr;
    cDynamicProp* prop = environment->GetDynamicPropByInstanceId(block->mFlarePropId);
    // The prop counts as the flare only once its transform carries the flag. Before that the
    // answer is null, as it is for an unknown id.
    return prop != nullptr && prop->mTransform != nullptr && (prop->mTransform->mFlag & FLARE_PROP_FLAG) != 0 ? prop
                                                                                                              : nullptr;
}

COORD3& cNPCAIVodevidaLogic::GetFlarePosition(COORD3& point) const {
    const cDynamicProp* flare = GetFlareProp();
    // Callers get the invalid position when there is no flare, so they must compare with it before
    // using the point.
    point = flare != nullptr ? flare->mTransform->mPosition : GUNSHIP_INVALID_POSITION;
    return point;
}

COORD3& cNPCAIVodevidaLogic::GetMuzzleAimPoint(COORD3& point, const COORD3& target) const {
    // The gun's muzzle: the battle's gun where he holds it, else his sight height.
    const cBattleGunship* battle = Battle();
    const cDynamicProp* gun = battle != nullptr ? battle->GetWeaponProp() : nullptr;
    // His sight height is the starting point, and the gun's position replaces it while the gun is
    // attached to him. Without an actor it is a default point.
    COORD3 bone = mActor != nullptr ? mActor->GetPosition() + COORD3(0.0f, SIGHT_HEIGHT, 0.0f) : COORD3();
    if (gun != nullptr && gun->mTransform != nullptr && gun->GetParentAsActor() == mActor)
        bone = gun->mTransform->mPosition;
    // Moves 0.3 towards the target and then 0.11 straight down, whatever the direction of the aim.
    point = bone + Normalised(target - bone) * MUZZLE_REACH + COORD3(0.0f, MUZZLE_DROP, 0.0f);
    return point;
}

COORD3& cNPCAIVodevidaLogic::AimGun(COORD3& point, const COORD3& target) {
    cNPCAIVodevidaStateData* block = Block();
    GetMuzzleAimPoint(point, target);
    if (block == nullptr) return point;
    block->mMuzzleAimPoint = point;
    block->mAimWeight = AIM_WEIGHT;
    const COORD3 to = target - point;
    // The pitch falls as the target rises: level gives 2.35, and 45 degrees up gives 2.35 - 0.785
    // = 1.565.
    block->mAimPitch = AIM_PITCH_BASE - std::atan2(to.y, std::sqrt(to.x * to.x + to.z * to.z));
    block->mAimDirection = Normalised(to);
    return point;
}

COORD3& cNPCAIVodevidaLogic::OffsetByHeading(COORD3& point, const COORD3& base) const {
    const float heading = mActor != nullptr ? mActor->GetHeading() : 0.0f;
    // A small fixed offset, 0.1 to the side and 0.05 down, turned with the boss so that it stays
    // on the same side of him.
    point = base + TurnByHeading(COORD3(0.1f, -0.05f, 0.0f), heading);
    return point;
}

void cNPCAIVodevidaLogic::SetIKTarget(const COORD3& target) {
    cNPCAIVodevidaStateData* block = Block();
    if (block == nullptr) return;
    // Copies what AimGun stored, so AimGun has to run first or the IK follows the aim of an
    // earlier call.
    block->mIKAimPoint = block->mMuzzleAimPoint;
    block->mIKWeight = block->mAimWeight;
    OffsetByHeading(block->mIKTarget, target);
}

void cNPCAIVodevidaLogic::BlendIK() {
    cNPCAIVodevidaStateData* block = Block();
    if (block == nullptr) return;
    const float rate = Tuning().mIkBlendRate;
    const bool active = mAfterShoot || mLeanToTarget;
    for (int32_t i = 0; i < 2; ++i) {
        float& blend = block->mBlends[i];
        // Lowering takes precedence over raising when both flags are set. With neither, the blends
        // drop to 0 at once. The rate applies per call, and RunState calls this once a frame.
        if (mAfterShoot)
            blend = std::max(blend - rate, 0.0f);
        else if (mLeanToTarget)
            blend = std::min(blend + rate, 1.0f);
        else
            blend = 0.0f;
        block->mBlendActive[i] = active;
    }
}

void cNPCAIVodevidaLogic::RestoreCollision() {
    // Cleared before the early return, so the hold is over even if he no longer has a body to
    // restore.
    mParryBodyHeld = false;
    if (mActor == nullptr || mActor->mProxy == nullptr) return;
    mActor->mProxy->RestoreMotionType();
    mActor->mProxy->mMask = RESTORED_COLLISION_FILTER;
    // Comes last, after the motion type and the mask are both back in place.
    mActor->UpdateProxyCollisionFilter();
}

void cNPCAIVodevidaLogic::DisarmActor(cGameActor* actor) {
    if (actor == nullptr || mActor == nullptr) return;
    cDynamicProp* held = actor->GetStatusInfo().GetHeldObject();
    // Empty hands and props of the listed kinds are left alone. RunParry calls this in each frame
    // of its set-up, and the test makes a repeat harmless once the hand is empty.
    if (held == nullptr || IsActorOfListedKinds(held)) return;
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr) return;
    const float heading = (mTarget != nullptr ? mTarget->GetHeading() : actor->GetHeading()) - QUARTER_TURN;
    cPropThrownBroadcastEvent thrown;
    thrown.mThrower.mKind = tEventObjectRef::KIND_ACTOR;
    thrown.mThrower.mActor = actor;
    thrown.mProp = held;
    thrown.mPosition = held->mTransform != nullptr ? held->mTransform->mPosition : actor->GetPosition();
    // The prop flies 5 along the heading and 3 upwards. For a target heading of 45 degrees the
    // turned heading is 0, which gives (0, 3, 5).
    thrown.mVelocity = COORD3(std::sin(heading) * DISARM_SPEED, DISARM_LIFT, std::cos(heading) * DISARM_SPEED);
    thrown.mSpin = TurnByHeading(Tuning().mDisarmAngVelocity, actor->GetHeading());
    broadcasts->Broadcast(thrown, SOURCE_FILE, __LINE__);
}

bool cNPCAIVodevidaLogic::WillThrownPropReachBoss(const cProp* prop) const {
    if (prop == nullptr || prop->GetPhysicsObject() == nullptr || mActor == nullptr) return false;
    const cPhysicsObject* body = prop->GetPhysicsObject();
    // The judgement itself is in WillThrowReach, which works on plain points and a velocity and
    // needs no prop.
    return WillThrowReach(body->GetPosition(), body->GetLinearVelocity(), mActor->GetStatusInfo().GetPosition());
}

bool cNPCAIVodevidaLogic::WillThrowReach(const COORD3& at, const COORD3& v, const COORD3& boss) {
    const float horizontal = std::sqrt(v.x * v.x + v.z * v.z);
    const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    float range = 0.0f, time = 0.0f, apex = 0.0f;
    // If no flight can be worked out, the range is 0, and only a prop already within the margin
    // can pass the next test.
    if (!BallisticFlight(at.y, std::atan2(v.y, horizontal), speed, range, time, apex)) range = 0.0f;
    const float d = FlatDistance(at, boss);
    if (!(d < range + THROW_REACH_MARGIN)) return false;
    // A prop flying away from the boss (90 degrees or more off him) never reaches him, though the
    // tangent of its angle would read as a near miss.
    const float cosine = std::clamp(Dot(Normalised(v), Normalised(boss - at)), -1.0f, 1.0f);
    // A prop at rest has no direction, so its cosine is 0 and it ends here too.
    if (!(cosine > 0.0f)) return false;
    // How far to the side the straight line passes him. At 5 metres and 10 degrees off it is 5 *
    // 0.176 = 0.88 metres.
    return d * std::tan(std::acos(cosine)) < THROW_MISS_DISTANCE;
}

void cNPCAIVodevidaLogic::UpdateQuickDebug() {
    cNPCAIVodevidaStateData* block = Block();
    if (block == nullptr || !Tuning().mEnableQuickDebug) return;
    // Spaces the key presses out, so that a held key doesn't act in every frame.
    if (Now() - mLastQuickDebug < QUICK_DEBUG_INTERVAL) return;
    if (sDebugButton == nullptr) return;
    bool pressed = false;
    if (sDebugButton(DEBUG_KEY_EXPLOIT)) {
        block->Exploit() = true;
        pressed = true;
    }
    if (sDebugButton(DEBUG_KEY_BREAKABLE)) {
        // Steps through the pieces and starts over: 14 is followed by 0.
        block->mDebugDestructionIndex = (block->mDebugDestructionIndex + 1) % NUM_BREAKABLE_PIECES;
        pressed = true;
    }
    // Only a press that did something starts the interval, so the first press after a quiet time
    // works at once.
    if (pressed) mLastQuickDebug = Now();
}

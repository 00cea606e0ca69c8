// Grell's frame, his interrupt order, his transition tests and his states.
#include "source/common/ai/npcai/assignments/npcaigrelllogic.h"

#include <cmath>

#include "library/physicslib/common/physicsproxyobject.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battleinterface.h"
#include "source/common/ai/battlemanager/battleutil.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/ai/handlersupport.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/npcai/bossstates/npcaibossmover.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/util/bossgeometry.h"
#include "source/common/ai/npcai/util/bossnodes.h"
#include "source/common/ai/npcai/util/bosssight.h"
#include "source/common/ai/npcai/util/npcaiaudioutil.h"
#include "source/common/ai/npcai/util/npcaibossutil.h"
#include "source/common/ai/pathfinding/pathfinder.h"
#include "source/common/ai/weaponmanager/shotinfo.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/aitarget.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/levelobjects.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {

using Data = cNPCAIGrellStateData;
constexpr float FULL_TURN = 6.2831853f;

// The stopwatches count up towards a limit. Restart gives one a new limit, AdvanceTimers adds the
// frame's time to most of them, and code that adds a whole limit to mElapsed does so to make one
// run out early.
bool Elapsed(const tBossTimer& timer) { return timer.HasRunOut(); }
void Restart(tBossTimer& timer, float limit) { timer.Restart(limit); }
// A stopwatch made to have run out.
void RunOut(tBossTimer& timer) { timer.mElapsed = timer.mLimit; }

using bossgeometry::DistanceSq;
using bossgeometry::FlatDistanceSq;
using bossgeometry::HeadingBetween;

// Height alone is compared. Callers pair this with a flat distance, so that someone on a ledge
// straight above does not count as near.
bool SameHeight(const COORD3& a, const COORD3& b) { return std::fabs(a.y - b.y) < cNPCAIGrellLogic::SAME_HEIGHT; }
// Whether the boss faces the point within the tolerance.
bool Faces(const cGameActor* boss, const COORD3& point, float tolerance) {
    // The difference is wrapped before it is compared: a bearing of 3.1 against a heading of -3.1
    // differs by 6.2, which wraps to about -0.08, so he does face the point.
    return std::fabs(WrapAngle(HeadingBetween(boss->GetPosition(), point) - boss->GetHeading())) < tolerance;
}
// The x coordinate alone carries the mark, so a point meant as "none" must have its x set to
// BOSS_INVALID_COORD. FindReloadPoint and RequestPathTo rely on it.
bool IsValid(const COORD3& point) { return point.x != BOSS_INVALID_COORD; }
// A zombie in this state is no one to shoot at.
constexpr int32_t ZOMBIE_STATE_DOWN = 6;
// The three headings the grab tries for a clear throw, from his own: ahead, then either side.
constexpr float GRAB_HEADINGS[] = {0.0f, 1.5707964f, -1.5707964f};
constexpr float GRAB_RAISE = 0.762f;
constexpr float GRAB_PITCH = -0.8f;
constexpr float GRAB_LENGTH = 12.0f;
constexpr float GRAB_WIDTH = 0.5f;
// The pending hit of this type breaks any mad burst.
constexpr int32_t HEAVY_HIT = 11;
// A melee blow without a weapon.
constexpr int32_t BARE_MELEE_HIT = 7;

float NormalizedTime(const cGameActor* actor) {
    const cAnimStateController* controller =
        actor != nullptr ? actor->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER) : nullptr;
    // Without a controller the animation reads as just begun, so a test for its last part fails.
    return controller != nullptr ? controller->GetNormalizedTime() : 0.0f;
}

// Animation-state set 41 as the enemy-seen cue reads it, and the states it also keeps quiet in.
constexpr int32_t QUIET_STATES[] = {33, 149, 235, 259, 277, 670};
bool IsQuietState(int32_t state) {
    for (int32_t s : QUIET_STATES)
        if (s == state) return true;
    return false;
}
// AdvanceTimers uses this to let a shielded strike swallow a hit, and RunMelee to let a strike
// that has begun go on.
bool IsMeleeStrike(int32_t state) {
    for (int32_t s : {46, 229, 238, 258, 275, 282, 283})
        if (s == state) return true;
    return false;
}

// A scene being built or torn down may have no AI manager yet.
cEnvironmentManager* EnvironmentOf(cScene& scene) {
    cAIManager* ai = scene.GetAIManager();
    return ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
}

}  // namespace

// ---- Reading the bound boss ----

cNPCAIGrellStateData* cNPCAIGrellLogic::Block() const {
    // Null until a state info is bound, so helpers that can be called from outside a runner test
    // it themselves. RunState tests it once on behalf of the runners.
    return mStateInfo != nullptr ? static_cast<Data*>(mStateInfo->GetKindBlock(KIND)) : nullptr;
}

// Callers have to cope with null while the battle is not running: GetZoneBand then answers 0,
// CollectPoints waits for a later frame and StartShootMadly takes the arena as not turned.
cBattleInterface* cNPCAIGrellLogic::GrellBattle() const { return GetActiveBattleWithIndex(BATTLE_INDEX); }

float cNPCAIGrellLogic::Draw(float range) { return BossRandomFloat(range); }

bool cNPCAIGrellLogic::IsFirstFrame() const { return mStateInfo != nullptr && mStateInfo->mStateChanged; }

float cNPCAIGrellLogic::TimeInState() const {
    return mStateInfo != nullptr ? mClock - mStateInfo->mCurrentEnterTime : 0.0f;
}

bool cNPCAIGrellLogic::IsStateTimedOut() const {
    const tBossStateDef* def = mStateInfo != nullptr ? mStateInfo->mCurrentState : nullptr;
    // A mMaxTime of 0 or less means the state has no time limit.
    return def != nullptr && def->mMaxTime > 0.0f && TimeInState() > def->mMaxTime;
}

bool cNPCAIGrellLogic::IsAtPoint(const cGameActor* boss, const COORD3& point) const {
    const tBossStateDef* def = mStateInfo != nullptr ? mStateInfo->mCurrentState : nullptr;
    // The reach comes from the running state's definition, so the same point can count as reached
    // in one state and not in another. Height plays no part.
    const float reach = def != nullptr ? def->mMaxDist : tBossStateDef::NO_DISTANCE_LIMIT;
    return FlatDistanceSq(boss->GetPosition(), point) <= reach * reach;
}

bool cNPCAIGrellLogic::IsAnim(const cGameActor* actor, int32_t state) const {
    return actor != nullptr && actor->GetStatusInfo().GetCurrentAnimState() == state;
}

bool cNPCAIGrellLogic::IsAnimDone(const cGameActor* actor, int32_t state) const {
    return tActorCommand::IsAnimStateFinishing(actor, state);
}

// Any stored count of 0 or below reads as 0, so a loop over a list that was not gathered yet runs
// zero times.
int32_t cNPCAIGrellLogic::CountList(int32_t list) const {
    const Data* block = Block();
    return block != nullptr && block->mCounts[list] > 0 ? block->mCounts[list] : 0;
}

cZombieInfo* cNPCAIGrellLogic::GetChosenZombie() const {
    const Data* block = Block();
    return block != nullptr ? block->mZombie.Get() : nullptr;
}

// ---- Zones, points and zombie mode ----

int32_t cNPCAIGrellLogic::GetZoneBand(const COORD3& point) const {
    // Only the running Grell battle has a frame to read the band in.
    const cBattleInterface* battle = GrellBattle();
    // Band 0 therefore stands both for the lowest part of the arena and for "no battle".
    if (battle == nullptr) return 0;
    // The bands are cut along z in the battle's own frame, so they move and turn with the arena.
    // They are tested from the top down with a strict comparison: a point exactly on ZONE_MIDDLE
    // belongs to band 1, not 2.
    const float z = battle->WorldToLocal(point).z;
    if (z > ZONE_TOP) return 3;
    if (z > ZONE_MIDDLE) return 2;
    if (z > ZONE_LOW) return 1;
    return 0;
}

bool cNPCAIGrellLogic::IsTargetInTopBand() const {
    const Data* block = Block();
    return block != nullptr && block->mTargetZone == 3;
}

bool cNPCAIGrellLogic::IsZombieMode() const {
    const Data* block = Block();
    // A target in the top band outranks the zombies whatever UpdateZombieMode decided, so ask this
    // method and not the raw mZombieAttack flag.
    return block != nullptr && block->mZombieAttack && block->mTargetZone != 3;
}

bool cNPCAIGrellLogic::IsZombieModeSteady() const {
    const Data* block = Block();
    if (block == nullptr) return true;
    // Outside zombie mode, steady means that last frame's flag was off too. Update starts the
    // firing burst over whenever this method answers false.
    if (!IsZombieMode()) return !block->mPreviousZombieAttack;
    // The same record is not enough: the handle's generation says it is the same zombie.
    const cZombieInfo* zombie = block->mZombie.Get();
    return zombie != nullptr && zombie == block->mPreviousZombie.Get() && block->mPreviousZombieAttack;
}

// This is the switch that lets the transition tests serve both kinds of enemy: in zombie mode the
// distances and headings taken from this point are the zombie's, although mTarget stays set.
// FALLBACK_POINT stands in for a missing enemy, so callers can measure without a null test.
COORD3 cNPCAIGrellLogic::GetTargetPoint() const {
    if (IsZombieMode()) {
        const cZombieInfo* zombie = GetChosenZombie();
        return zombie != nullptr ? zombie->GetPosition() : FALLBACK_POINT;
    }
    return mTarget != nullptr ? mTarget->GetPosition() : FALLBACK_POINT;
}

// The point to hit, as opposed to GetTargetPoint, which is the place to measure distances and
// headings from: a zombie's head or the target's status position. Sight lines and shots end here.
COORD3 cNPCAIGrellLogic::GetAimPoint() const {
    if (IsZombieMode()) {
        const cZombieInfo* zombie = GetChosenZombie();
        return zombie != nullptr ? GetZombieHeadPosition(zombie->GetPosition(), zombie->mFlags) : FALLBACK_POINT;
    }
    return mTarget != nullptr ? mTarget->GetStatusInfo().mPosition : FALLBACK_POINT;
}

bool cNPCAIGrellLogic::IsTargetInFront(const cGameActor* boss) const {
    if (boss == nullptr || mTarget == nullptr) return false;
    const float toTarget = HeadingBetween(boss->GetPosition(), mTarget->GetPosition()) / FULL_TURN;
    float turns = toTarget - boss->GetHeading() / FULL_TURN;
    // Taking off the nearest whole turn leaves the short way round. A bearing of 3.0 against a
    // heading of -3.0 is 0.955 turns; less 1 that is -0.045 turns, or about 0.28 radians to one
    // side.
    turns -= std::floor(turns + 0.5f);
    return std::fabs(turns * FULL_TURN) < FRONT_ANGLE;
}

// ---- The frame's bookkeeping ----

void cNPCAIGrellLogic::FindWeapons(cGameActor* boss) {
    Data* block = Block();
    if (block == nullptr || mActiveScene == nullptr) return;
    cEnvironmentManager* environment = EnvironmentOf(*mActiveScene);
    // A handle that resolves to nothing is looked up by name again on the next frame, so a gun
    // that appears late is still found.
    if (block->mMachineGun.Get() == nullptr && environment != nullptr)
        block->mMachineGun = tPropHandle::Of(environment->FindPropByName(HashName(MACHINE_GUN_NAME)));
    if (block->mHandGun.Get() == nullptr && environment != nullptr)
        block->mHandGun = tPropHandle::Of(environment->FindPropByName(HashName(HAND_GUN_NAME)));
    cDynamicProp* gun = block->mMachineGun.Get();
    // Attaching happens once, as mGunInHand stops a repeat. It waits until the gun is ready, and a
    // remote copy of Grell leaves here and broadcasts nothing.
    if (block->mGunInHand || gun == nullptr || !gun->IsReady() || boss->IsRemote()) return;
    if (cBroadcastManager* broadcasts = BattleBroadcasts(mActiveScene)) {
        cPlayerAttachToObjectDataBroadcastEvent attach;
        attach.Set(boss, gun, 0, false);
        broadcasts->Broadcast(attach, SOURCE_FILE, __LINE__);
    }
    // RunIdle keeps him waiting until both flags are set, and TryShoot refuses without the first.
    block->mGunInHand = true;
    block->mHandGunReady = true;
}

void cNPCAIGrellLogic::PrepareGrenades(cGameActor* boss) {
    if (mStateInfo == nullptr) return;
    tBossThrowDescription& grenades = mStateInfo->mLogicRecords.mThrow;
    if (!grenades.mCreationDone) {
        grenades.mPropsToCreate = GRENADES;
        grenades.mPropsCreated = GRENADES;
        grenades.mValues[0] = 2.5f;
        grenades.mCreationDone = true;
    }
    // During a dodge the grenade goes up steeper and slower: 0.96 radians is 55 degrees at speed
    // 2.5, against 45 degrees at speed 4.8 otherwise. RunDodge aims it just above himself.
    const bool dodging = boss != nullptr && CurrentStateId() == STATE_DODGE;
    grenades.mPitch = dodging ? 0.9599311f : 0.7853982f;
    grenades.mSpeed = dodging ? 2.5f : 4.8f;
    grenades.mItemName.Set(GRENADE_NAME);
    grenades.mArc = true;
    grenades.mCollisionCallback = true;
    grenades.mPropsCreated = GRENADES;
}

void cNPCAIGrellLogic::CollectPoints() {
    Data* block = Block();
    cBattleInterface* battle = GrellBattle();
    if (block == nullptr || battle == nullptr) return;
    for (int32_t list = 0; list < NUM_LISTS; ++list) {
        // Each list is gathered once. A search that finds nothing stores 0, which differs from
        // NOT_GATHERED, so it is not repeated either.
        if (block->mCounts[list] != Data::NOT_GATHERED) continue;
        cLevelBossNode* found[Data::MAX_NODES] = {};
        const int32_t count = battle->FindNodes(KIND, NODE_TYPES[list], found, Data::MAX_NODES);
        int32_t kept = 0;
        for (int32_t i = 0; i < count; ++i) {
            // Nodes are kept as indices and not as pointers, and are resolved again at each use. A
            // node without an index is dropped and the rest close up, so kept can be smaller than
            // count but never larger.
            const int32_t index = BattleNodeIndexOf(mActiveScene, found[i]);
            if (index >= 0) block->mNodes[list][kept++] = index;
        }
        block->mCounts[list] = kept;
        if (list == LIST_PATROL) {
            // The first patrol node outside the top band becomes the place he runs to. If every
            // node lies in the top band, both fields keep their earlier values.
            for (int32_t i = 0; i < kept; ++i)
                if (GetZoneBand(GetNodePosition(block->mNodes[list][i])) != 3) {
                    block->mPatrolNode = block->mNodes[list][i];
                    block->mFarNode = block->mPatrolNode;
                    break;
                }
        }
    }
}

void cNPCAIGrellLogic::UpdateZombieMode(cGameActor* boss) {
    Data* block = Block();
    if (block == nullptr || boss == nullptr) return;
    // Last frame's choice is saved before anything below changes it; IsZombieModeSteady compares
    // the two.
    block->mPreviousZombie = block->mZombie;
    block->mPreviousZombieAttack = block->mZombieAttack;
    cZombieInfo* zombie = block->mZombie.Get();
    // The chosen zombie is kept between choices, so that he does not swing between two at about
    // the same distance. A zombie that is gone or dead is replaced at once, without waiting for
    // the stopwatch.
    if (Elapsed(block->mTimers[SW_ZOMBIE_CHOICE]) || zombie == nullptr || zombie->IsDead()) {
        Restart(block->mTimers[SW_ZOMBIE_CHOICE], ZOMBIE_CHOICE_SECONDS);
        block->mZombie.Clear();
        float best = 0.0f;
        if (const cNPCStatusInfo* npc = boss->GetNPCStatusInfo()) {
            const cPerceptionList& list = npc->GetPerceptionList();
            for (int32_t i = 0; i < list.GetCount(); ++i) {
                cZombieInfo* candidate = list.GetCandidate(i)->mZombie.Get();
                if (candidate == nullptr || candidate->IsDead() || candidate->mHealth <= 0.0f ||
                    candidate->GetState() == ZOMBIE_STATE_DOWN)
                    continue;
                const float d = FlatDistanceSq(boss->GetPosition(), candidate->GetPosition());
                // The first zombie that qualifies is taken at any distance, which is why best can
                // start at 0; after that a nearer one replaces it.
                if (!block->mZombie.IsSet() || d < best) {
                    block->mZombie = tZombieHandle::Of(candidate);
                    best = d;
                }
            }
        }
        zombie = block->mZombie.Get();
    }
    // The flag is decided afresh each frame, so an early return below means no zombie mode. A
    // charge is not given up for a zombie.
    block->mZombieAttack = false;
    if (CurrentStateId() == STATE_CHARGE || zombie == nullptr) return;
    const COORD3& at = boss->GetPosition();
    const float zombieSq = DistanceSq(at, zombie->GetPosition());
    if (block->mEnemySeen) {
        // Without a target the distance is made huge, so the zombie's own range is the one test
        // that still decides.
        const float targetSq = mTarget != nullptr ? DistanceSq(at, mTarget->GetPosition()) : 1.0e20f;
        // With an enemy in sight a zombie gets his attention only when the enemy is outside
        // ENGAGE_RANGE and the zombie is both nearer than the enemy and within ZOMBIE_NEAR.
        block->mZombieAttack =
            targetSq > ENGAGE_RANGE * ENGAGE_RANGE && zombieSq < targetSq && zombieSq <= ZOMBIE_NEAR * ZOMBIE_NEAR;
        if (block->mZombieAttack) Restart(block->mTimers[SW_ZOMBIE_SHOT], 0.1f);
    } else {
        // With no enemy seen, nearness alone decides.
        block->mZombieAttack = zombieSq <= ZOMBIE_UNSEEN_NEAR * ZOMBIE_UNSEEN_NEAR;
    }
}

void cNPCAIGrellLogic::UpdateEnemySeen(cGameActor* boss, float dt) {
    Data* block = Block();
    if (block == nullptr || boss == nullptr) return;
    const int32_t state = CurrentStateId();
    // Seeing the enemy is a matter of bands, not of sight lines. The top band counts at once,
    // bands 1 and 2 only when mRunPhase has run out. Otherwise the SECURE_SECONDS run down, and
    // that clock stands still while he reloads or looks for a better position, so he does not
    // forget the enemy meanwhile.
    if (block->mTargetZone == 3 || (block->mTargetZone != 0 && Elapsed(block->mRunPhase)))
        Restart(block->mSecure, SECURE_SECONDS);
    else if (state != STATE_GET_BETTER_POSITION && state != STATE_RELOAD)
        block->mSecure.mElapsed += dt;
    const bool seen = !Elapsed(block->mSecure);
    if (!seen) block->mAlert = false;
    // Everything below happens only on the frame the answer changes, so a cue is not repeated
    // while it stays the same.
    if (seen == block->mEnemySeen) return;
    // Stored before the tests that silence the cue. A change during one of those animations is
    // therefore taken in without a sound and is not announced late.
    block->mEnemySeen = seen;
    const cHumanStatusInfo& status = boss->GetStatusInfo();
    if (status.IsInAnimStateSet41() || status.IsInAnimStateSet123() || IsQuietState(status.GetCurrentAnimState()) ||
        status.IsInAnimState40() || status.mDead)
        return;
    if (seen)
        PlayGrellSeesEnemyCue(boss);
    else
        PlayGrellSecureCue(boss);
}

void cNPCAIGrellLogic::UpdateTargetSnapshot(float dt) {
    Data* block = Block();
    if (block == nullptr) return;
    tBossTimer& watch = block->mTimers[SW_AIM_REFRESH];
    watch.mElapsed += dt;
    if (!Elapsed(watch)) return;
    // The snapshot is taken at intervals, so between two of them it lags behind the enemy by up to
    // about SNAPSHOT_SECONDS.
    block->mSnapshot = GetAimPoint();
    Restart(watch, SNAPSHOT_SECONDS);
}

void cNPCAIGrellLogic::AdvanceTimers(cGameActor* boss, float dt) {
    Data* block = Block();
    if (block == nullptr) return;
    tBossTimer* sw = block->mTimers;
    // These stopwatches count whatever he is doing. One that is counted under a condition further
    // down has to stay out of this list, or it would run at double speed while the condition
    // holds.
    for (int32_t i : {0, 3, 4, 5, 6, 9, 11, 12, 13, 14, 15, 18, 20, 21, 22, 24, 25, 26, 27}) sw[i].mElapsed += dt;
    for (tBossTimer* t : {&block->mFacing, &block->mGrenadeCooldown, &block->mThrowRecovery, &block->mCover,
                          &block->mRunPhase, &block->mReload})
        t->mElapsed += dt;
    // Set by PathMove, so this clock does not start before his first step.
    if (block->mMoving) block->mMove.mElapsed += dt;
    const int32_t state = CurrentStateId();
    // Running out means the line has been clear without a break for the whole limit. A blocked
    // frame sets the time back to 0 but leaves the limit as it was.
    if (block->mLineOfFire)
        sw[SW_LINE_OF_FIRE].mElapsed += dt;
    else
        sw[SW_LINE_OF_FIRE].mElapsed = 0.0f;
    // The same idea for the shot's own line, with the target also in front of him: half a second
    // of both together.
    if (block->mShotLine && IsTargetInFront(boss))
        sw[SW_SHOT_LINE].mElapsed += dt;
    else
        Restart(sw[SW_SHOT_LINE], 0.5f);
    // A chase has 4.5 seconds. Melee neither counts nor restarts them, so going back and forth
    // between the two does not renew the chase; any other state does.
    if (state == STATE_CHASE)
        sw[SW_CHASE].mElapsed += dt;
    else if (state != STATE_MELEE)
        Restart(sw[SW_CHASE], 4.5f);
    const cHumanStatusInfo& status = boss->GetStatusInfo();
    // This watch counts only in animation set 49 and starts over outside it, so it measures one
    // unbroken stretch there.
    if (status.IsInAnimStateSet49())
        sw[SW_BURST].mElapsed += dt;
    else
        Restart(sw[SW_BURST], 0.7f);
    // Sets the rhythm of his fire. After 0.7 seconds in set 49 the pause is held at its start;
    // once he leaves the set the burst restarts and the pause counts its 1.5 seconds, and RunShoot
    // fires again only when they are over.
    if (Elapsed(sw[SW_BURST]))
        Restart(sw[SW_BURST_PAUSE], 1.5f);
    else
        sw[SW_BURST_PAUSE].mElapsed += dt;
    // Stopwatch 16 measures how long the line of fire has stayed blocked on one aim target.
    const cGameActor* aimActor = IsZombieMode() ? nullptr : mTarget;
    // The zombie is compared by its generation as well as its record, since a record can come to
    // hold another zombie.
    const bool aimChanged = block->mAimActor.Get() != aimActor || block->mAimZombie.mZombie != block->mZombie.mZombie ||
                            block->mAimZombie.mGeneration != block->mZombie.mGeneration;
    // A new aim target gets its own full second. On the same target a clear line does not restart
    // the watch, so several short blocks add up to that second.
    if (aimChanged) {
        Restart(sw[SW_AIM_BLOCKED], 1.0f);
        block->mAimActor = tActorHandle::Of(const_cast<cGameActor*>(aimActor));
        block->mAimZombie = block->mZombie;
    } else if (state == STATE_SHOOT && !block->mLineOfFire) {
        sw[SW_AIM_BLOCKED].mElapsed += dt;
    }
    // A strike of his own cannot be broken while the shield event is active: the hit is removed
    // here, before TryReactToHit could find it.
    if (IsMeleeStrike(status.GetCurrentAnimState()) && status.mPendingHit && boss->HasActiveAnimEvent(EVENT_HIT_SHIELD))
        BossUtilClearPendingHit(boss);
    // While this stopwatch is still running after a roll, the grenade cooldown is waived in
    // TryThrowGrenade and RunThrowProp.
    if (status.IsInAnimStateSet123() && boss->HasActiveAnimEvent(EVENT_ROLL_DONE))
        Restart(sw[SW_HIT_RECOVERY], POST_DODGE_SECONDS);
}

void cNPCAIGrellLogic::Update(cGameActor* actor, float dt) {
    Data* block = Block();
    if (block == nullptr || actor == nullptr) return;
    FindWeapons(actor);
    PrepareGrenades(actor);
    CollectPoints();
    // The lines of fire: from chest height to the aim point; at a zombie, the shot's own line.
    cScene* scene = mActiveScene;
    // The sight tests come before UpdateZombieMode, so they go by the enemy chosen on the frame
    // before. The start is raised from his feet by SIGHT_RAISE.
    const COORD3 eye = actor->GetPosition() + COORD3(0.0f, SIGHT_RAISE, 0.0f);
    block->mLineOfFire = mTarget != nullptr && IsClearCapsule(scene, eye, GetAimPoint(), SIGHT_WIDTH * 0.5f, true);
    block->mShotLine = IsZombieMode() ? IsClearLine(scene, eye, GetAimPoint(), true, nullptr) : block->mLineOfFire;
    // Both bands have to be known before the calls below: UpdateEnemySeen reads the target's band,
    // and UpdateZombieMode in turn reads the enemy-seen flag.
    block->mTargetZone = mTarget != nullptr ? GetZoneBand(mTarget->GetPosition()) : 0;
    block->mBossZone = GetZoneBand(actor->GetPosition());
    UpdateEnemySeen(actor, dt);
    UpdateZombieMode(actor);
    UpdateTargetSnapshot(dt);
    AdvanceTimers(actor, dt);
    // A zombie target that changed under him starts the burst over.
    if (!IsZombieModeSteady()) {
        Restart(block->mTimers[SW_BURST], 0.7f);
        Restart(block->mTimers[SW_BURST_PAUSE], 1.5f);
    }
    // A request for one fresh reading: the enemy's place is stored once and the request dropped.
    // FindReloadPoint keeps away from the stored place.
    if (block->mRefreshAim) {
        block->mRefreshedAim = GetTargetPoint();
        block->mRefreshAim = false;
    }
}

// ---- The transition tests ----

bool cNPCAIGrellLogic::TryScripted(cGameActor* boss, int32_t* out) {
    // The Try methods that take an out pointer share a contract: they write it only when they
    // answer true, so a refusal leaves the caller's state as it was and several can be chained
    // with ||.
    const Data* block = Block();
    if (boss == nullptr || mTarget == nullptr || block == nullptr || block->mScriptedCount < 1) return false;
    *out = STATE_SCRIPTED;
    return true;
}

bool cNPCAIGrellLogic::TryMelee(cGameActor* boss, int32_t* out) {
    const Data* block = Block();
    if (boss == nullptr || mTarget == nullptr || block == nullptr) return false;
    if (boss->GetStatusInfo().IsInAnimState40()) return false;
    // These two tests concern the human target only. One still in set 21 is not struck again, and
    // SW_CLOSE holds melee off for 2 seconds after CheckPointEvents sends him on.
    if (!IsZombieMode() && (mTarget->GetStatusInfo().IsInAnimStateSet21() || !Elapsed(block->mTimers[SW_CLOSE])))
        return false;
    const COORD3 point = GetTargetPoint();
    if (!SameHeight(point, boss->GetPosition()) || FlatDistanceSq(point, boss->GetPosition()) > MELEE_RANGE_SQ)
        return false;
    *out = STATE_MELEE;
    return true;
}

bool cNPCAIGrellLogic::TryChase(cGameActor* boss, int32_t* out) {
    const Data* block = Block();
    if (boss == nullptr || mTarget == nullptr || block == nullptr) return false;
    if (IsZombieMode() || boss->GetStatusInfo().IsInAnimState40() || block->mBlockOverride) return false;
    // Bands 0 and 1 are not chased into; RunChase makes the same test each frame and gives up when
    // the target gets there.
    if (block->mTargetZone <= 1) return false;
    const cHumanStatusInfo& target = mTarget->GetStatusInfo();
    const COORD3 point = GetTargetPoint();
    // Carrying a prop (states 650, 651 and 726), the target is chased at any height.
    if (!SameHeight(point, boss->GetPosition()) && !target.IsInAnimStateSet650()) return false;
    const float range = GetChaseRange();
    const float distanceSq = FlatDistanceSq(point, boss->GetPosition());
    if (distanceSq > range * range) return false;
    // A target on its feet that comes within ENGAGE_RANGE during a reload is chased even though
    // the pause since the last chase is not over.
    const bool reloadingNear = CurrentStateId() == STATE_RELOAD && !target.IsInAnimStateSet21() &&
                               !target.IsInAnimStateSet156() && !target.IsInAnimStateSet173() &&
                               distanceSq < ENGAGE_RANGE * ENGAGE_RANGE;
    if (!reloadingNear && !Elapsed(block->mTimers[SW_CHASE_PAUSE])) return false;
    *out = STATE_CHASE;
    return true;
}

bool cNPCAIGrellLogic::TryCharge(cGameActor* boss, int32_t* out) {
    const Data* block = Block();
    if (boss == nullptr || mTarget == nullptr || block == nullptr) return false;
    // Charge and chase share SW_CHASE_PAUSE, so ending either for lack of time holds both back.
    if (IsZombieMode() || !Elapsed(block->mTimers[SW_CHASE_PAUSE]) || block->mBlockOverride || block->mTargetZone <= 1)
        return false;
    const COORD3 point = GetTargetPoint();
    // What sets a charge apart from a chase is the target's animation: it must be in set 249, at
    // his height and within ENGAGE_RANGE.
    if (!SameHeight(point, boss->GetPosition()) ||
        FlatDistanceSq(point, boss->GetPosition()) > ENGAGE_RANGE * ENGAGE_RANGE ||
        !mTarget->GetStatusInfo().IsInAnimStateSet249())
        return false;
    *out = STATE_CHARGE;
    return true;
}

bool cNPCAIGrellLogic::TryThrowGrenade(cGameActor* boss, int32_t* out) {
    const Data* block = Block();
    if (boss == nullptr || mTarget == nullptr || block == nullptr || !block->mEnemySeen) return false;
    // In animation set 53 a throw is allowed only while the throw-open event is active.
    if (boss->GetStatusInfo().IsInAnimStateSet53() && !boss->HasActiveAnimEvent(EVENT_THROW_OPEN)) return false;
    if (mStateInfo->mLogicRecords.mThrow.mPropsCreated <= 0) return false;
    // The cooldown counts only once SW_HIT_RECOVERY has run out, so just after a roll he may throw
    // at once.
    if (!Elapsed(block->mGrenadeCooldown) && Elapsed(block->mTimers[SW_HIT_RECOVERY])) return false;
    const COORD3 point = GetTargetPoint();
    const float distanceSq = DistanceSq(point, boss->GetPosition());
    if (distanceSq < THROW_MIN * THROW_MIN) return false;
    // The nearest distance holds everywhere, but a target in the top band may be thrown at from
    // any distance.
    if (block->mTargetZone != 3 && distanceSq > THROW_MAX * THROW_MAX) return false;
    // A circle of NO_THROW_RADIUS on the ground is kept free of grenades. It is measured from the
    // enemy's place, not from Grell's, and ignores height.
    const float dx = point.x - NO_THROW_X, dz = point.z - NO_THROW_Z;
    if (dx * dx + dz * dz <= NO_THROW_RADIUS * NO_THROW_RADIUS || !block->mGrenadeReady) return false;
    *out = STATE_THROW_PROP;
    return true;
}

bool cNPCAIGrellLogic::TryStomp(cGameActor* boss) {
    const Data* block = Block();
    if (boss == nullptr || mTarget == nullptr || block == nullptr || IsZombieMode()) return false;
    // Asks for a posed target in one of the two upper bands, and not again once mStompDone is set.
    if (block->mTargetZone < 2 || block->mStompDone || !IsAnim(mTarget, TARGET_POSED)) return false;
    const cHumanStatusInfo& status = boss->GetStatusInfo();
    return !status.IsInAnimState40() && !status.IsInAnimStateSet41();
}

bool cNPCAIGrellLogic::TryReactToHit(cGameActor* boss, int32_t* out) {
    if (boss == nullptr || mTarget == nullptr) return false;
    const cHumanStatusInfo& status = boss->GetStatusInfo();
    // Set 21 counts as well as a fresh hit, so he stays in the reaction after the hit itself has
    // been cleared.
    if (!status.mPendingHit && !status.IsInAnimStateSet21()) return false;
    // During a shielded strike the reaction is refused even if set 21 or a hit would call for it.
    if (status.IsInAnimStateSet46() && boss->HasActiveAnimEvent(EVENT_HIT_SHIELD)) return false;
    *out = STATE_REACT_TO_HIT;
    return true;
}

bool cNPCAIGrellLogic::TryShoot(cGameActor* boss, int32_t* out) {
    const Data* block = Block();
    if (boss == nullptr || mTarget == nullptr || block == nullptr || !block->mGunInHand) return false;
    // Armed takes both grenades in stock and rounds in the magazine. When either is gone, shooting
    // is still allowed while mReload has not run out.
    const bool armed = mStateInfo->mLogicRecords.mThrow.mPropsCreated > 0 && block->mShots < MAGAZINE;
    if (!armed && Elapsed(block->mReload)) return false;
    // At a zombie he may fire from here on without further tests. Neither case looks at the line
    // of fire, so callers that care about it test SW_LINE_OF_FIRE first.
    if (!IsZombieMode()) {
        if (!block->mEnemySeen || !Elapsed(block->mTimers[SW_SHOOT_PAUSE]) || IsAnim(mTarget, TARGET_KNOCKED_DOWN))
            return false;
        const COORD3 point = GetTargetPoint();
        const float distanceSq = FlatDistanceSq(point, boss->GetPosition());
        // An enemy this near and at his height is left to melee or chase. While SW_CLOSE runs,
        // melee is held off, so he may shoot at close range instead.
        if (distanceSq < CLOSE_RANGE * CLOSE_RANGE && SameHeight(point, boss->GetPosition()) &&
            block->mTargetZone != 3 && Elapsed(block->mTimers[SW_CLOSE]))
            return false;
        if (block->mTargetZone != 3 && distanceSq > SHOOT_MAX * SHOOT_MAX) return false;
    }
    *out = STATE_SHOOT;
    return true;
}

bool cNPCAIGrellLogic::TryRunToPoint(cGameActor* boss, int32_t* out) {
    const Data* block = Block();
    if (boss == nullptr || mTarget == nullptr || block == nullptr) return false;
    // SetNextState starts mCover with 3 seconds when he takes cover, so he stays for that long
    // before running on.
    if (!Elapsed(block->mCover) || IsZombieMode() || IsOutOfAmmo()) return false;
    *out = STATE_RUN_TO_POINT;
    return true;
}

bool cNPCAIGrellLogic::TryGetBetterPosition(cGameActor* boss, int32_t* out) {
    const Data* block = Block();
    if (boss == nullptr || mTarget == nullptr || block == nullptr) return false;
    if (IsZombieMode() || !block->mEnemySeen) return false;
    int32_t shoot = 0;
    // Once he has been moving, a position he can already shoot from is good enough. The state
    // TryShoot writes is not used.
    if (block->mMoving && TryShoot(boss, &shoot)) return false;
    if (mStateInfo->mLogicRecords.mThrow.mPropsCreated <= 0) return false;
    if (block->mGunInHand && block->mShots >= MAGAZINE) return false;
    // RunGetBetterPosition starts this 5-second wait when no cover node could be reached, which
    // keeps him from trying again each frame.
    if (!Elapsed(block->mTimers[SW_COVER_RETRY])) return false;
    if (DistanceSq(GetTargetPoint(), boss->GetPosition()) > BETTER_POSITION_MAX * BETTER_POSITION_MAX) return false;
    *out = STATE_GET_BETTER_POSITION;
    return true;
}

bool cNPCAIGrellLogic::TryCoverShoot(cGameActor* boss, int32_t* out) {
    const Data* block = Block();
    if (boss == nullptr || mTarget == nullptr || block == nullptr) return false;
    if (DistanceSq(GetTargetPoint(), boss->GetPosition()) < CLOSE_RANGE * CLOSE_RANGE) return false;
    if (!block->mEnemySeen || IsZombieMode() || IsOutOfAmmo()) return false;
    // The strip is measured in world z and on Grell himself, unlike the zone bands, which are read
    // in the battle's frame.
    const float z = boss->GetPosition().z;
    if (!(z > COVER_Z_LOW && z < COVER_Z_HIGH)) return false;
    *out = STATE_SHOOT;
    return true;
}

float cNPCAIGrellLogic::GetChaseRange() const {
    // The first match wins, so the order matters: a knocked-down target in the top band gets
    // TOP_CHASE_RANGE and not KNOCKED_DOWN_CHASE_RANGE.
    if (IsZombieMode()) return CLOSE_RANGE;
    if (IsTargetInTopBand()) return TOP_CHASE_RANGE;
    if (IsAnim(mTarget, TARGET_KNOCKED_DOWN)) return KNOCKED_DOWN_CHASE_RANGE;
    return ENGAGE_RANGE;
}

bool cNPCAIGrellLogic::IsOutOfAmmo() const {
    const Data* block = Block();
    // Having no grenades counts as being out of ammunition even with rounds left in the gun.
    // RunChase uses this answer to chase on beyond its time.
    if (block == nullptr || mStateInfo->mLogicRecords.mThrow.mPropsCreated <= 0) return true;
    return block->mGunInHand && block->mShots > MAGAZINE - 1;
}

bool cNPCAIGrellLogic::IsTargetDownOrPosed(const cGameActor* actor) const {
    if (actor == nullptr) return false;
    // An actor missing from the candidate list can still count through its animation.
    const tBossTargetCandidate* candidate = mStateInfo != nullptr ? mStateInfo->FindCandidate(actor) : nullptr;
    return (candidate != nullptr && candidate->mDown.IsTrue()) || IsAnim(actor, TARGET_POSED);
}

// ---- The runners' shared checks ----

bool cNPCAIGrellLogic::CheckInterrupts(cGameActor* boss, int32_t* inOutState) {
    // True means that the caller must return the state at once. The state may be unchanged, which
    // means "stay and do nothing more this frame". The order is the priority: death, hit, grapple,
    // point events, then melee, charge and chase.
    const Data* block = Block();
    if (boss == nullptr || block == nullptr) return false;
    const cHumanStatusInfo& status = boss->GetStatusInfo();
    // Nothing interrupts him in animation set 123, not even his death, until the animation is
    // over.
    if (status.IsInAnimStateSet123()) return true;
    if (status.GetHealth() <= 0.0f) {
        *inOutState = STATE_DEAD;
        return true;
    }
    if (TryReactToHit(boss, inOutState)) return true;
    // Brings him back to the grapple from any state that asks here, for as long as a phase is
    // open. OnStateChange closes the phase when he leaves it.
    if (block->mGrapplePhase >= 1) {
        *inOutState = STATE_SCRIPTED;
        return true;
    }
    // RunReload is let through because it has work to do in animation state 40; any other state
    // just waits there.
    if (*inOutState != STATE_RELOAD && status.IsInAnimState40()) return true;
    if (CheckPointEvents(boss, inOutState)) return true;
    return TryMelee(boss, inOutState) || TryCharge(boss, inOutState) || TryChase(boss, inOutState);
}

bool cNPCAIGrellLogic::CheckPointEvents(cGameActor* boss, int32_t* out) {
    Data* block = Block();
    if (boss == nullptr || block == nullptr) return false;
    // The third event counts only together with point kind 11.
    const bool any =
        block->mPointEvents[0] || block->mPointEvents[1] || (block->mPointEvents[2] && block->mPointKind == 11);
    if (!any) {
        block->mForcedPoint = false;
        return false;
    }
    // All events are taken together, so several raised at once send him on a single time.
    for (bool& event : block->mPointEvents) event = false;
    const bool forced = block->mForcedPoint;
    block->mForcedPoint = false;
    // With the enemy in one of the two upper bands he stays and fights, and the events are lost,
    // not put off. A forced point skips this test.
    if (!forced && (block->mTargetZone == 2 || block->mTargetZone == 3)) {
        block->mPointActionPending = false;
        return false;
    }
    block->mReachedNode = -1;
    block->mNewPoint = true;
    // These pauses hold back chase, charge, melee, shooting and the cluster grenade, so that he
    // gets away to the next point first. The reload wait is made to run out instead, as a reload
    // may be next.
    Restart(block->mTimers[SW_CHASE_PAUSE], 3.5f);
    Restart(block->mTimers[SW_CLOSE], 2.0f);
    Restart(block->mTimers[SW_SHOOT_PAUSE], 4.0f);
    Restart(block->mTimers[SW_CLUSTER], 4.0f);
    RunOut(block->mTimers[SW_RELOAD_WAIT]);
    if (block->mActionCount >= RELOAD_ACTIONS) {
        FindReloadPoint(boss);
        *out = STATE_RELOAD;
        return true;
    }
    // Without a patrol node he keeps the node he already had.
    if (block->mPatrolNode >= 0) block->mCurrentNode = block->mPatrolNode;
    SetNextState(STATE_RUN_TO_POINT);
    *out = STATE_RUN_TO_POINT;
    return true;
}

bool cNPCAIGrellLogic::NeedsReload(cGameActor* boss, int32_t* out) {
    const Data* block = Block();
    if (boss == nullptr || block == nullptr) return false;
    const bool grenadesLeft = mStateInfo->mLogicRecords.mThrow.mPropsCreated > 0;
    // With grenades in stock, a reload falls due only with the gun in hand and RELOAD_ACTIONS
    // actions done. With none left, it is due whatever the count.
    if (grenadesLeft && (!block->mGunInHand || block->mActionCount <= RELOAD_ACTIONS - 1)) return false;
    // A reload that is due is put off when the enemy stands within 3 units (9 squared) and he can
    // shoot or chase. A target that is down or posed gives no reason to wait.
    if (!IsTargetDownOrPosed(mTarget)) {
        int32_t state = 0;
        if (Elapsed(block->mTimers[SW_RELOAD_WAIT]) && DistanceSq(GetTargetPoint(), boss->GetPosition()) <= 9.0f &&
            (TryShoot(boss, &state) || TryChase(boss, &state)))
            return false;
    }
    // The point has to be chosen before the state is entered, because RunReload asks for the path
    // to it on its first frame.
    FindReloadPoint(boss);
    *out = STATE_RELOAD;
    return true;
}

// ---- Nodes ----

COORD3 cNPCAIGrellLogic::GetNodePosition(int32_t node) const {
    // A negative or unresolved index gives RUN_TO_DEFAULT, so callers can use the answer without
    // testing it.
    const cBossNode* found = node >= 0 ? BattleNodeAt(mActiveScene, node) : nullptr;
    return found != nullptr ? found->mLocation : RUN_TO_DEFAULT;
}

int32_t cNPCAIGrellLogic::ChooseCoverNode(cGameActor* boss) {
    Data* block = Block();
    // An empty or ungathered list has nothing to draw: no destination is set.
    const int32_t count = CountList(LIST_COVER);
    if (boss == nullptr || block == nullptr || count == 0) return -1;
    const cBossNode* current = block->mCoverNode >= 0 ? BattleNodeAt(mActiveScene, block->mCoverNode) : nullptr;
    int32_t chosen = -1;
    // The number of draws is bounded because there may be no suitable node at all. If no draw
    // passes, the last one drawn is used as it is.
    for (int32_t draw = 0; draw < MAX_DRAWS; ++draw) {
        const int32_t pick = static_cast<int32_t>(Draw(static_cast<float>(count)));
        // The clamp covers a draw that comes out as the full count: with 4 nodes a draw of 4.0
        // picks index 3.
        chosen = block->mNodes[LIST_COVER][pick < count ? pick : count - 1];
        const cBossNode* node = BattleNodeAt(mActiveScene, chosen);
        if (node == nullptr) continue;
        if (current != nullptr) {
            // A usable node on the far side: the node's retreat and talk marks are its two cover
            // bytes, its sub id its side.
            const bool usable = node->mIsRetreatNode || node->mIsTalkNode;
            if (usable && node->mSubId != current->mSubId && chosen != block->mCoverNode) break;
        } else if (GetZoneBand(node->mLocation) != 3) {
            break;
        }
    }
    // RunGetBetterPosition runs to this node on later frames, so it is kept in the block and not
    // only returned.
    block->mDestinationNode = chosen;
    block->mNewDestination = true;
    return chosen;
}

int32_t cNPCAIGrellLogic::ChooseFarNode(cGameActor* boss) {
    const Data* block = Block();
    const int32_t count = CountList(LIST_PATROL);
    if (boss == nullptr || block == nullptr || count == 0) return -1;
    const COORD3& at = boss->GetPosition();
    const COORD3 target = GetTargetPoint();
    const bool bothTop = block->mTargetZone == 3 && block->mBossZone == 3;
    int32_t best = -1;
    float bestSq = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t index = block->mNodes[LIST_PATROL][i];
        const cBossNode* node = BattleNodeAt(mActiveScene, index);
        if (node == nullptr) continue;
        const bool top = GetZoneBand(node->mLocation) == 3;
        const float d = DistanceSq(at, node->mLocation);
        // Two searches in one loop. With both fighters in the top band it takes the top node
        // farthest from him. Otherwise it takes the nearest node below that band which is over 4
        // units from him and over 8 from the enemy (16 and 64 squared).
        if (bothTop) {
            if (top && (best < 0 || d > bestSq)) best = index, bestSq = d;
        } else if (!top && d > 16.0f && DistanceSq(target, node->mLocation) > 64.0f && (best < 0 || d < bestSq)) {
            best = index, bestSq = d;
        }
    }
    return best;
}

bool cNPCAIGrellLogic::FindReloadPoint(cGameActor* boss) {
    Data* block = Block();
    if (boss == nullptr || block == nullptr) return false;
    // The invalid point doubles as "none yet" in the loop and as "none found" after it.
    // RequestPathTo refuses it, which makes RunReload fall back to the default state.
    block->mReloadPoint = BOSS_INVALID_POSITION;
    float bestSq = 0.0f;
    for (int32_t i = 0; i < CountList(LIST_RELOAD); ++i) {
        const cBossNode* node = BattleNodeAt(mActiveScene, block->mNodes[LIST_RELOAD][i]);
        if (node == nullptr) continue;
        // Points near the enemy's last stored place are passed over. With no place stored, the
        // nearest reload point wins outright.
        if (IsValid(block->mRefreshedAim) &&
            DistanceSq(node->mLocation, block->mRefreshedAim) <= RELOAD_AWAY_FROM_AIM * RELOAD_AWAY_FROM_AIM)
            continue;
        const float d = DistanceSq(node->mLocation, boss->GetPosition());
        if (!IsValid(block->mReloadPoint) || d < bestSq) {
            block->mReloadPoint = node->mLocation;
            bestSq = d;
        }
    }
    return IsValid(block->mReloadPoint);
}

bool cNPCAIGrellLogic::IsCoverPointUsable(const cGameActor* boss, const COORD3& point) const {
    const Data* block = Block();
    if (boss == nullptr || block == nullptr) return false;
    // The distance tests matter only when both bytes are set. The point must then lie over 16
    // units from him on the flat, or over 5 units from a valid anchor.
    if (!block->mCoverBytes[0] || !block->mCoverBytes[1]) return true;
    return FlatDistanceSq(point, boss->GetPosition()) > 256.0f ||
           (IsValid(block->mCoverAnchor) && DistanceSq(point, block->mCoverAnchor) > 25.0f);
}

bool cNPCAIGrellLogic::HasArrivedFar(const cGameActor* boss) const {
    // Far means at least 5 units on the flat from the enemy, whoever that is in the current mode.
    return boss != nullptr && FlatDistanceSq(GetTargetPoint(), boss->GetPosition()) >= 25.0f;
}

// ---- Weapons ----

void cNPCAIGrellLogic::ConsumeShots() {
    Data* block = Block();
    // Runs once for each pending request, as the flag is cleared right after.
    if (block == nullptr || !block->mReloadPending) return;
    block->mReloadPending = false;
    // The shots already fired stay spent; the magazine never counts below empty.
    const int32_t spent = block->mShotCount > MAGAZINE ? MAGAZINE : (block->mShotCount < 0 ? 0 : block->mShotCount);
    // FireMachineGun adds to mShotCount; TryShoot and IsOutOfAmmo test mShots. The shots fired
    // reach the tested number through this line.
    block->mShots = spent;
}

void cNPCAIGrellLogic::EndShootMadly(cGameActor* boss) {
    Data* block = Block();
    if (block == nullptr) return;
    // The common way out of a mad burst. RunShootMadly calls it before each return that ends a
    // burst under way, so the script, the madness flag and the spent rounds are settled together.
    BossUtilClearScriptInfo(boss);
    block->mTimers[SW_HIT_RECOVERY].mElapsed += POST_DODGE_SECONDS;
    block->mMadness = false;
    ConsumeShots();
}

void cNPCAIGrellLogic::MarkRunDone() {
    Data* block = Block();
    if (block == nullptr) return;
    block->mRunRequest = false;
    block->mRunDone = true;
    // Adding a whole SECURE_SECONDS makes the watch run out at once, so the next UpdateEnemySeen
    // loses the enemy unless his band restarts it.
    block->mSecure.mElapsed += SECURE_SECONDS;
    block->mFacing.mElapsed += FACING_SECONDS;
}

void cNPCAIGrellLogic::SpawnGrenade(cGameActor* boss) {
    Data* block = Block();
    if (boss == nullptr || block == nullptr || mActiveScene == nullptr) return;
    cEnvironmentManager* environment = EnvironmentOf(*mActiveScene);
    if (environment == nullptr) return;
    tPropSpawnRequest request;
    request.Set(GRENADE_NAME, boss->GetPosition() + COORD3(0.0f, 1.0f, 0.0f), 0, 0);
    // A grenade that cannot be made leaves the cooldown as it was.
    if (environment->RequestSpawnProp(request, SOURCE_FILE, __LINE__) < 0) return;
    Restart(block->mGrenadeCooldown, GRENADE_COOLDOWN_SECONDS);
}

void cNPCAIGrellLogic::FireMachineGun(cGameActor* boss, tActorCommand* command, bool aimOnly) {
    Data* block = Block();
    if (boss == nullptr || block == nullptr) return;
    const COORD3 aim = GetTargetPoint();
    // The turn and the animation are asked for even when no shot follows, so he goes on tracking
    // the enemy between shots.
    cBossGoal::tParams& request = command->RequestAnimState(ANIM_FIRE);
    request.mHeading = HeadingBetween(boss->GetPosition(), aim);
    request.mMaxTurn = FACE_TOLERANCE;
    request.mTurnToTarget = true;
    boss->GetStatusInfo().mAimHeading = request.mHeading;
    // No round leaves before he faces the enemy within FIRE_CONE; until then the call just turns
    // him.
    if (aimOnly || !Faces(boss, aim, FIRE_CONE)) return;
    cDynamicProp* gun = block->mMachineGun.Get();
    cGun* shooter = gun != nullptr && gun->GetExtension() != nullptr ? gun->GetExtension()->AsGun() : nullptr;
    // A remote copy plays the animation but broadcasts no shot and counts none.
    if (shooter == nullptr || boss->IsRemote() || mActiveScene == nullptr) return;
    // The shot goes to the aim point by the accuracy's chance, else half a unit off on each axis.
    const COORD3 point = JitterPoint(GetAimPoint(), IsZombieMode() ? ACCURACY_ZOMBIE : ACCURACY, MISS_OFFSET);
    cShotInfo shot;
    cShotInfo::InitFromActor(shot, *boss, *shooter, IsZombieMode() ? GetChosenZombie() : nullptr,
                             IsZombieMode() ? nullptr : mTarget);
    cGunShotFiredBroadcastEvent event;
    shot.FillEvent(event);
    // Set after FillEvent, which writes the shot's own values; set before it, the deliberate miss
    // could be overwritten.
    event.mShotEndPosition = point;
    if (cBroadcastManager* broadcasts = BattleBroadcasts(mActiveScene))
        broadcasts->Broadcast(event, SOURCE_FILE, __LINE__);
    ++block->mShotCount;
}

void cNPCAIGrellLogic::StartShootMadly(cGameActor* boss, tActorCommand* command, bool kneeling) {
    Data* block = Block();
    if (boss == nullptr || block == nullptr || command == nullptr) return;
    float heading = boss->GetHeading();
    int32_t anim = ANIM_SHOOT_MADLY_KNEELING;
    if (!kneeling) {
        Restart(block->mTimers[SW_SHOOT_PAUSE], 0.7f);
        // Standing, he sweeps along the arena's own axis, turned with his battle.
        const cBattleInterface* battle = GrellBattle();
        // atan2(1, 0) is a quarter turn, the arena's x axis. With the battle turned by 0.5 he
        // faces 1.57 - 0.5 = 1.07 radians.
        heading = std::atan2(1.0f, 0.0f) - (battle != nullptr ? battle->mHeading : 0.0f);
        anim = ANIM_SHOOT_MADLY;
    }
    boss->GetStatusInfo().mAimHeading = heading;
    cBossGoal::tParams& request = command->RequestAnimState(anim);
    request.mHeading = heading;
    request.mMaxTurn = 3.14159265f;
    request.mTurnToTarget = true;
    // Forced only if the animation is neither playing nor already asked for, as forcing it each
    // frame would keep starting it over.
    request.mForce = !IsAnim(boss, anim) && !tActorCommand::IsAnimStateDesired(boss, anim);
}

// ---- The grapple ----

bool cNPCAIGrellLogic::CheckGrab(const cGameActor* boss) const {
    // The mGrabMade flag limits this to one grab for each grapple; RunScripted and OnStateChange
    // clear it.
    const Data* block = Block();
    return boss != nullptr && block != nullptr && mTarget != nullptr && !block->mGrabMade &&
           IsAnim(mTarget, TARGET_POSED);
}

void cNPCAIGrellLogic::GrabDownedTarget(cGameActor* boss, bool headingFound, tActorCommand* command) {
    Data* block = Block();
    if (boss == nullptr || block == nullptr || command == nullptr || mTarget == nullptr) return;
    // Only a target still posed for it can be grabbed.
    if (!IsAnim(mTarget, TARGET_POSED)) return;
    // The target is grabbed where it stands and keeps its heading, so it does not jump when the
    // two animations meet.
    BossUtilRequestAction(mTarget, TARGET_GRABBED, mTarget->GetPosition(), mTarget->GetHeading(), 0.0f, SCRIPTED_FLAGS);
    // Remembered by handle so that OnStateChange frees this very actor, even if mTarget has
    // changed by then.
    mStateInfo->mHeldActor = tActorHandle::Of(mTarget);
    cBossGoal::tParams& request = command->RequestAnimState(ANIM_GRAB);
    request.mForce = !IsAnim(boss, ANIM_GRAB) && !tActorCommand::IsAnimStateDesired(boss, ANIM_GRAB);
    // A hit left on Grell would make TryReactToHit break the grapple on its first frame.
    BossUtilClearPendingHit(boss);
    BossUtilClearPendingHit(mTarget);
    block->mGrabMade = true;
    block->mHeadingFound = headingFound;
    // A grab counts towards RELOAD_ACTIONS like a burst of fire does.
    ++block->mActionCount;
}

bool cNPCAIGrellLogic::FindClearFireHeading(const cGameActor* boss, const COORD3& from, float* out) const {
    if (boss == nullptr || out == nullptr) return false;
    const COORD3 start = from + COORD3(0.0f, GRAB_RAISE, 0.0f);
    // The probe points down by 0.8 radians. Of its 12 units cos(0.8) leaves 8.4 on the flat and
    // sin(0.8) takes 8.6 downwards. At heading 0 it therefore ends 8.4 along z and 8.6 below its
    // start.
    const float flat = std::cos(GRAB_PITCH) * GRAB_LENGTH;
    for (float offset : GRAB_HEADINGS) {
        const float heading = WrapAngle(boss->GetHeading() + offset);
        const COORD3 end =
            start + COORD3(std::sin(heading) * flat, std::sin(GRAB_PITCH) * GRAB_LENGTH, std::cos(heading) * flat);
        if (IsClearCapsule(mActiveScene, start, end, GRAB_WIDTH * 0.5f, true)) {
            *out = heading;
            return true;
        }
    }
    // With all three headings blocked out is not written, so the caller has to use the answer and
    // not the value.
    return false;
}

void cNPCAIGrellLogic::StartScriptedThrow(cGameActor* boss, tActorCommand* command) {
    Data* block = Block();
    if (boss == nullptr || block == nullptr || mTarget == nullptr) return;
    (void)command;
    // Both actors get their actions in one call as a pair, so the throw and the hold run together.
    // The target's place anchors them.
    BossUtilRequestPartnerAction(mTarget, boss, TARGET_THROWN, ANIM_HOLD, mTarget->GetPosition(), mTarget->GetHeading(),
                                 SCRIPTED_FLAGS);
    mStateInfo->mHeldActor = tActorHandle::Of(mTarget);
    // His battle throws the held target the way the grab found clear.
    if (!boss->IsRemote()) {
        // Sent from the machine that owns Grell and not from remote copies, so the throw is
        // announced once. The heading is the one RunMelee stored when it made the grab.
        if (cBroadcastManager* broadcasts = BattleBroadcasts(mActiveScene)) {
            cBossBattleActionBroadcastEvent action;
            action.SetThrowDir(block->mThrowHeading);
            action.mBattleType = BATTLE_INDEX;
            broadcasts->Broadcast(action, SOURCE_FILE, __LINE__);
        }
    }
    // The gun is out of sight during the hold. Whatever ends the hold in RunScripted, an
    // interruption or its last phase, shows it again.
    if (cDynamicProp* gun = block->mMachineGun.Get()) gun->SetVisible(false);
    block->mScriptedDone = true;
}

void cNPCAIGrellLogic::ResetStunnedTarget(cGameActor* actor) {
    if (actor == nullptr) return;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    // This undoes a hold completely: the scripted flag, the collision filter and any hit taken
    // meanwhile. Leaving one out would keep the actor stuck, passing through things or reacting
    // late.
    status.mScriptedHold = false;
    // The proxy collides as a free actor again.
    if (actor->mProxy != nullptr) {
        actor->mProxy->mMask = RELEASED_FILTER;
        actor->UpdateProxyCollisionFilter();
    }
    BossUtilClearPendingHit(actor);
}

void cNPCAIGrellLogic::ReleaseTarget(cGameActor* boss) {
    (void)boss;
    if (mTarget != nullptr) ResetStunnedTarget(mTarget);
}

bool cNPCAIGrellLogic::IsZombieCluster(const cZombieInfo* zombie) const {
    const Data* block = Block();
    if (zombie == nullptr || block == nullptr || mActor == nullptr) return false;
    // The stopwatch is restarted for some seconds on entering idle and after a point event, which
    // keeps him from opening with a grenade.
    if (!Elapsed(block->mTimers[SW_CLUSTER])) return false;
    const cNPCStatusInfo* npc = mActor->GetNPCStatusInfo();
    if (npc == nullptr) return false;
    const cPerceptionList& list = npc->GetPerceptionList();
    int32_t near = 0;
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        const cZombieInfo* other = list.GetCandidate(i)->mZombie.Get();
        if (other == nullptr || other == zombie || other->IsDead()) continue;
        // The zombie itself is not counted, so a cluster takes two others within the radius, three
        // in all. The && makes only those inside the radius count.
        if (FlatDistanceSq(other->GetPosition(), zombie->GetPosition()) <= CLUSTER_RADIUS_SQ && ++near >= 2)
            return true;
    }
    return false;
}

void cNPCAIGrellLogic::OnPlayerKnockedA(tAIWord attacker, tAIWord victim, tAIWord weapon, tAIWord hitType,
                                        tAIWord damage, tAIWord detail) {
    cBattleInterface* battle = GrellBattle();
    if (battle == nullptr) return;
    // The base logic hears of the blow in every case while this battle runs; the rest is only
    // about the sound of Grell's own melee.
    cNPCAIBossLogic::OnPlayerKnockedA(attacker, victim, weapon, hitType, damage, detail);
    const auto* boss = reinterpret_cast<const cGameActor*>(attacker);
    if (boss == nullptr || boss != mActor || CurrentStateId() != STATE_MELEE) return;
    // With a weapon named, or another type of hit, this sound does not belong to the blow.
    if (static_cast<int32_t>(hitType) != BARE_MELEE_HIT || weapon != 0) return;
    const auto* at = reinterpret_cast<const COORD3*>(detail);
    const auto* player = reinterpret_cast<const cGameActor*>(victim);
    cAudioEvent event("GrellGunHitBody");
    // The sound is placed at the blow's own point, else at the player, else at Grell, so it has a
    // position even if details are missing.
    event.SetPosition(at != nullptr ? *at : (player != nullptr ? player->GetPosition() : boss->GetPosition()));
    cAudioManager::Instance().PostEvent(event, 0);
}

bool cNPCAIGrellLogic::IsTargetPosed() const {
    const Data* block = Block();
    return block != nullptr && block->mTargetPosed;
}

// ---- The frame's overrides ----

void cNPCAIGrellLogic::SetNextState(int32_t state) {
    Data* block = Block();
    if (mStateInfo == nullptr || block == nullptr) return;
    // This does not change the running state: it stores the one that runners fall back to when
    // they finish or give up. The stopwatches below restart only when the stored state really
    // changes, apart from the cover byte's case, so calling it each frame does no harm.
    const int32_t stored = mStateInfo->mDefaultState;
    if ((state == STATE_RUN_TO_POINT || state == STATE_GET_BETTER_POSITION || state == STATE_RELOAD) &&
        state != stored && CurrentStateId() != STATE_IDLE)
        Restart(block->mMove, 0.1f);
    // Taking cover starts a stay of 3 seconds. Coming from a better position he owes no stay, so
    // TryRunToPoint can send him on as soon as the earlier one is over.
    if (state == STATE_COVER && (state != stored || block->mCoverBytes[0]) && stored != STATE_GET_BETTER_POSITION)
        Restart(block->mCover, 3.0f);
    mStateInfo->mDefaultState = state;
}

bool cNPCAIGrellLogic::ShouldSwitchTarget(cGameActor* candidate) {
    // An animation request under way on either side is tied to the present pair, so the target is
    // kept until it is done.
    if ((mActor != nullptr && mActor->GetStatusInfo().HasAnimRequest()) ||
        (mTarget != nullptr && mTarget->GetStatusInfo().HasAnimRequest()))
        return false;
    // These states act on the target they began with, above all the grapple, where a switch would
    // leave the held player behind.
    switch (CurrentStateId()) {
        case STATE_MELEE:
        case STATE_CHARGE:
        case STATE_THROW_PROP:
        case STATE_SHOOT_MADLY:
        case STATE_SCRIPTED: return false;
        default: return cNPCAIBossLogic::ShouldSwitchTarget(candidate);
    }
}

void cNPCAIGrellLogic::OnStateChange(int32_t oldState, int32_t newState) {
    Data* block = Block();
    if (block == nullptr) return;
    if (oldState == STATE_SCRIPTED && newState != STATE_SCRIPTED) {
        // Whatever ended the grapple, the held target gets its control back.
        if (cGameActor* held = mStateInfo->mHeldActor.Get()) ResetStunnedTarget(held);
        // Done for every way out of the grapple. Clearing the phase matters most: CheckInterrupts
        // returns to the scripted state while it is 1 or more.
        mStateInfo->mHeldActor = tActorHandle();
        block->mGrabMade = false;
        block->mHeadingFound = false;
        BossUtilClearScriptInfo(mActor);
        BossUtilClearScriptInfo(mTarget);
        block->mScriptedCount = 0;
        block->mGrapplePhase = 0;
    }
    if (oldState == STATE_REACT_TO_HIT) block->mReaction = false;
}

int32_t cNPCAIGrellLogic::RunState(int32_t state, cGameActor* actor, tActorCommand* command) {
    // The runners use the block, the actor and the command without testing them again, so they
    // have to be called through here. Each returns the state for the next frame; returning its own
    // means staying.
    if (Block() == nullptr || actor == nullptr || command == nullptr) return state;
    switch (state) {
        case STATE_IDLE: return RunIdle(actor, command);
        case STATE_DEAD: return RunDead(actor, command);
        case STATE_CHASE: return RunChase(actor, command);
        case STATE_DODGE: return RunDodge(actor, command);
        case STATE_REACT_TO_HIT: return RunReactToHit(actor, command);
        case STATE_RUN_TO_POINT: return RunRunToPoint(actor, command);
        case STATE_GET_BETTER_POSITION: return RunGetBetterPosition(actor, command);
        case STATE_TAUNT: return RunTaunt(actor, command);
        case STATE_RELOAD: return RunReload(actor, command);
        case STATE_COVER: return RunCover(actor, command);
        case STATE_MELEE: return RunMelee(actor, command);
        case STATE_CHARGE: return RunCharge(actor, command);
        case STATE_THROW_PROP: return RunThrowProp(actor, command);
        case STATE_SHOOT: return RunShoot(actor, command);
        case STATE_SHOOT_MADLY: return RunShootMadly(actor, command);
        case STATE_SCRIPTED: return RunScripted(actor, command);
        case STATE_INTERACTION: return RunInteraction(actor, command);
        default: return state;
    }
}

// ---- Moving and facing ----

void cNPCAIGrellLogic::FaceAimPoint(cGameActor* boss, tActorCommand* command, int32_t anim) {
    cBossGoal::tParams& request = command->RequestAnimState(anim);
    // Despite the method's name, he turns towards GetTargetPoint, the enemy's place, and not the
    // raised point that shots go to.
    request.mHeading = HeadingBetween(boss->GetPosition(), GetTargetPoint());
    request.mMaxTurn = FACE_TOLERANCE;
    request.mTurnToTarget = true;
}

void cNPCAIGrellLogic::PathMove(cGameActor* boss, tActorCommand* command, const COORD3& goal) {
    const tAITarget agent = tAITarget::OfActor(boss);
    const COORD3 direction = SteerTowards(agent, goal, 1.0f, 2.0f);
    cBossGoal::tParams& request = command->RequestAnimState(ANIM_LOCOMOTION);
    // Headings are measured from +z towards +x, hence x before z: a direction of (1, 0) gives a
    // quarter turn.
    request.mHeading = std::atan2(direction.x, direction.z);
    request.mTurnToTarget = true;
    // Lets mMove count and tells TryGetBetterPosition that he has been on the move.
    if (Data* block = Block()) block->mMoving = true;
}

bool cNPCAIGrellLogic::RequestPathTo(cGameActor* boss, const COORD3& point) {
    if (!IsValid(point)) return false;
    tPathRequest request;
    // Any answer other than 1 is taken as a refusal, and the runners then leave for another state
    // instead of walking without a path.
    return BossRequestPath(boss, point, request) == 1;
}

// ---- The states ----

int32_t cNPCAIGrellLogic::RunIdle(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    if (!CanEngage(mTarget)) {
        command->RequestAnimState(ANIM_AIM);
        return STATE_IDLE;
    }
    // Prepares the first run as soon as he can engage. The stay in cover and the cluster grenade
    // get their first waits from here on.
    if (IsFirstFrame()) {
        SetNextState(STATE_RUN_TO_POINT);
        block->mCurrentNode = block->mPatrolNode;
        block->mNewPoint = true;
        Restart(block->mTimers[SW_CLUSTER], 2.0f);
    }
    FaceAimPoint(actor, command, ANIM_AIM);
    // Until the weapons are in hand and there is a node to run to he only aims, whatever else
    // happens.
    if (!block->mGunInHand || !block->mHandGunReady || block->mCurrentNode < 0) return STATE_IDLE;
    int32_t next = STATE_IDLE;
    if (CheckInterrupts(actor, &next)) return next;
    int32_t shoot = 0;
    // A way on is prepared when he cannot shoot, but the state itself ends through an interrupt or
    // its time limit.
    if (mTarget != nullptr && !TryShoot(actor, &shoot) && TryRunToPoint(actor, &shoot)) {
        SetNextState(STATE_RUN_TO_POINT);
        block->mCurrentNode = block->mPatrolNode;
        block->mNewPoint = true;
    }
    if (IsStateTimedOut()) return STATE_RUN_TO_POINT;
    return STATE_IDLE;
}

int32_t cNPCAIGrellLogic::RunDead(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    BossUtilClearScriptInfo(actor);
    // The fall is played once and the lying pose from then on. RunReactToHit sets the same flag
    // when a blow kills him, so he does not fall twice.
    if (!block->mDeathPlayed) {
        cBossGoal::tParams& request = command->RequestAnimState(ANIM_DEATH);
        request.mForce = true;
        request.mStartAtTime = true;
        block->mDeathPlayed = true;
    } else {
        command->RequestAnimState(ANIM_DEAD);
    }
    return STATE_DEAD;
}

int32_t cNPCAIGrellLogic::RunDodge(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    if (actor->GetStatusInfo().IsInAnimStateSet123()) command->RequestAnimState(ANIM_AIM);
    if (actor->HasActiveAnimEvent(EVENT_ROLL_DONE)) {
        command->RequestAnimState(ANIM_AIM);
        // Coming out of the roll takes 4 seconds off the wait for the next grenade.
        block->mGrenadeCooldown.mElapsed += 4.0f;
        return GetDefaultState();
    }
    // The throw record is aimed one unit above his own place; PrepareGrenades gives it the
    // matching steep, slow arc.
    mStateInfo->mLogicRecords.mThrow.mTarget = actor->GetPosition() + COORD3(0.0f, 1.0f, 0.0f);
    block->mDodge = false;
    return STATE_DODGE;
}

int32_t cNPCAIGrellLogic::RunThrowProp(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    tBossThrowDescription& grenades = mStateInfo->mLogicRecords.mThrow;
    const bool entering = IsFirstFrame();
    if (entering) block->mThrowPending = false;
    if (actor->GetStatusInfo().mPendingHit) return STATE_REACT_TO_HIT;
    if (mTarget == nullptr || IsStateTimedOut() ||
        (actor->GetStatusInfo().IsInAnimStateSet53() && !actor->HasActiveAnimEvent(EVENT_THROW_OPEN)))
        return GetDefaultState();
    if (!Elapsed(block->mGrenadeCooldown) && Elapsed(block->mTimers[SW_HIT_RECOVERY])) return GetDefaultState();
    const COORD3 point = GetTargetPoint();
    // First he turns: while SW_FACE runs, the request asks for at most 5 degrees (0.087 radians)
    // and no grenade leaves.
    if (!Elapsed(block->mTimers[SW_FACE])) {
        cBossGoal::tParams& request = command->RequestAnimState(ANIM_AIM);
        request.mHeading = HeadingBetween(actor->GetPosition(), point);
        request.mMaxTurn = 0.08726647f;
        request.mTurnToTarget = true;
        return STATE_THROW_PROP;
    }
    // The interval and the stock are tested on the entering frame only, since the throw itself
    // sets mLastThrowTime and would otherwise end its own state.
    if (entering && (mClock - block->mLastThrowTime < block->mMinThrowInterval || grenades.mPropsCreated <= 0))
        return GetDefaultState();
    int32_t proposed = 0;
    const bool heading = Faces(actor, point, THROW_ANGLE);
    if (heading && TryThrowGrenade(actor, &proposed)) {
        Restart(block->mThrowRecovery, 2.0f);
        // The enemy's place is fixed at the moment of the throw, so the grenade does not follow
        // him afterwards.
        block->mGrenadeTarget = point;
        grenades.mTarget = block->mGrenadeTarget;
        grenades.mHoldBone = 15;
        cBossGoal::tParams& request = command->RequestAnimState(ANIM_THROW);
        request.mHeading = HeadingBetween(actor->GetPosition(), point);
        request.mMaxTurn = 0.2617994f;
        request.mTurnToTarget = true;
        block->mLastThrowTime = mClock;
        return STATE_THROW_PROP;
    }
    return GetDefaultState();
}

int32_t cNPCAIGrellLogic::RunChase(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    command->RequestAnimState(ANIM_AIM);
    if (mTarget == nullptr) return GetDefaultState();
    int32_t next = STATE_CHASE;
    // A shorter list than CheckInterrupts: point events are left out, so reaching or losing a
    // point does not end a chase.
    if (TryReactToHit(actor, &next)) return next;
    if (block->mGrapplePhase >= 1) return STATE_SCRIPTED;
    if (TryMelee(actor, &next)) return next;
    if (block->mTargetZone <= 1 || IsStateTimedOut()) return GetDefaultState();
    const COORD3 point = GetTargetPoint();
    if (!SameHeight(point, actor->GetPosition()) && !mTarget->GetStatusInfo().IsInAnimStateSet650())
        return GetDefaultState();
    const float range = GetChaseRange();
    // The chase goes on inside its range while its time lasts. Out of ammunition he keeps chasing
    // past that time, having nothing to shoot with.
    if (FlatDistanceSq(point, actor->GetPosition()) <= range * range &&
        (!Elapsed(block->mTimers[SW_CHASE]) || IsOutOfAmmo())) {
        // Within 1.15 units (1.3225 squared) he stands and faces the target, as walking on would
        // push him into it.
        if (FlatDistanceSq(point, actor->GetPosition()) <= 1.3225f) {
            FaceAimPoint(actor, command, ANIM_AIM);
        } else {
            if (IsFirstFrame() && !RequestPathTo(actor, point)) return GetDefaultState();
            PathMove(actor, command, point);
        }
        return STATE_CHASE;
    }
    // Only a chase that ran out of time or range pays this pause of 5.5 seconds; the earlier exits
    // leave him free to chase again at once.
    Restart(block->mTimers[SW_CHASE_PAUSE], 5.5f);
    return GetDefaultState();
}

int32_t cNPCAIGrellLogic::RunReactToHit(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    cHumanStatusInfo& status = actor->GetStatusInfo();
    BossUtilClearScriptInfo(actor);
    // A hit taken during set 123 is dropped without any reaction.
    if (status.IsInAnimStateSet123()) {
        BossUtilClearPendingHit(actor);
        command->RequestAnimState(ANIM_AIM);
        return GetDefaultState();
    }
    // With the hit already cleared, he waits here until the reaction animation, set 21, has ended.
    if (!status.mPendingHit) {
        if (!status.IsInAnimStateSet21()) return GetDefaultState();
        if (status.GetHealth() <= 0.0f) return STATE_DEAD;
        command->RequestAnimState(ANIM_AIM);
        return STATE_REACT_TO_HIT;
    }
    if (status.GetHealth() > 0.0f) {
        // When he survives, the hit is cleared as soon as the recovery watch has run out, and at
        // once in animation state 40 or during a taunt. Until then it stays pending and keeps him
        // in this state.
        if (Elapsed(block->mTimers[SW_HIT_RECOVERY]) || status.IsInAnimState40() || IsAnim(actor, ANIM_TAUNT)) {
            BossUtilClearPendingHit(actor);
            return GetDefaultState();
        }
        return STATE_REACT_TO_HIT;
    }
    cBossGoal::tParams& request = command->RequestAnimState(ANIM_DEATH);
    request.mForce = true;
    request.mStartAtTime = true;
    // Tells RunDead that the fall has been played here, so it goes straight to the lying pose.
    block->mDeathPlayed = true;
    return STATE_REACT_TO_HIT;
}

int32_t cNPCAIGrellLogic::RunRunToPoint(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    command->RequestAnimState(ANIM_AIM);
    const COORD3 point = GetNodePosition(block->mCurrentNode);
    int32_t next = STATE_RUN_TO_POINT;
    if (CheckInterrupts(actor, &next)) {
        // The interrupt may ask him to stay in this very state, with a new point. A path has to be
        // requested here then, because the request further down is not reached.
        if (next == STATE_RUN_TO_POINT && (IsFirstFrame() || block->mNewPoint) && !RequestPathTo(actor, point))
            return GetDefaultState();
        block->mPointActionPending = false;
        return next;
    }
    if (IsZombieMode() && (Elapsed(block->mTimers[SW_ZOMBIE]) && block->mTargetZone != 3)) return STATE_COVER;
    if (!Elapsed(block->mTimers[SW_FACE])) {
        FaceAimPoint(actor, command, ANIM_AIM);
        return STATE_RUN_TO_POINT;
    }
    int32_t shoot = 0;
    // He stops to shoot only after the line has been clear for its full limit, so a glimpse
    // between two obstacles does not halt the run.
    if (Elapsed(block->mTimers[SW_LINE_OF_FIRE]) && TryShoot(actor, &shoot)) {
        block->mPointActionPending = false;
        return shoot;
    }
    // The time limit counts only when there is another state to fall back to; otherwise he would
    // leave this state just to enter it again.
    const bool timeUp = IsStateTimedOut() && GetDefaultState() != STATE_RUN_TO_POINT;
    if (timeUp) return GetDefaultState();
    if (IsFirstFrame() && !RequestPathTo(actor, point)) return GetDefaultState();
    // He keeps running: the better position becomes the stored next state. With an action owed at
    // the point, the point comes first.
    if (!block->mPointActionPending && TryGetBetterPosition(actor, &shoot)) {
        SetNextState(STATE_GET_BETTER_POSITION);
        block->mNewPoint = false;
        return STATE_RUN_TO_POINT;
    }
    if (!IsAtPoint(actor, point)) {
        PathMove(actor, command, point);
        return STATE_RUN_TO_POINT;
    }
    // He has arrived. Cover is what follows unless something below picks another state, and
    // mReachedNode records where he stands.
    SetNextState(STATE_COVER);
    block->mNewPoint = false;
    block->mReachedNode = block->mCurrentNode;
    const cBossNode* node = block->mCurrentNode >= 0 ? BattleNodeAt(mActiveScene, block->mCurrentNode) : nullptr;
    const bool actionPoint = node != nullptr && node->mIsMadShootNode;
    const bool tauntPoint = node != nullptr && node->mIsTalkNode;
    // An action owed at this point is played without a draw. The burst is marked as not chosen by
    // himself, which makes RunShootMadly harder to interrupt.
    if (block->mPointActionPending) {
        Restart(block->mTimers[SW_POINT_ACTION], 4.0f);
        block->mTimers[SW_ZOMBIE].mElapsed += POST_DODGE_SECONDS;
        block->mPointActionPending = false;
        if (actionPoint) {
            block->mMadShootingChosen = false;
            return STATE_SHOOT_MADLY;
        }
        return GetDefaultState();
    }
    // After an action at a point, 4 seconds have to pass before another, 2 if nothing was drawn;
    // in between he goes straight to cover.
    if (!Elapsed(block->mTimers[SW_POINT_ACTION]) || node == nullptr) return GetDefaultState();
    if (tauntPoint) {
        if (Draw(1.0f) < TAUNT_CHANCE) {
            Restart(block->mTimers[SW_POINT_ACTION], 4.0f);
            return STATE_TAUNT;
        }
    } else if (!actionPoint) {
        PlayGrellPointSecureCue(actor);
        block->mPointActionPending = false;
        return GetDefaultState();
    } else if (!block->mHandGunReady) {
        return STATE_INTERACTION;
    } else {
        // One draw decides between three outcomes: a mad burst below MAD_SHOOTING_DRAW, then an
        // interaction below SECOND_INTERACTION_DRAW, else only the cue. Drawing twice would change
        // the chances.
        const float draw = Draw(1.0f);
        if (draw < SECOND_INTERACTION_DRAW) Restart(block->mTimers[SW_POINT_ACTION], 4.0f);
        if (draw < MAD_SHOOTING_DRAW) {
            block->mMadShootingChosen = true;
            ++block->mActionCount;
            return STATE_SHOOT_MADLY;
        }
        if (draw < SECOND_INTERACTION_DRAW) return STATE_INTERACTION;
    }
    PlayGrellPointSecureCue(actor);
    Restart(block->mTimers[SW_POINT_ACTION], 2.0f);
    return GetDefaultState();
}

int32_t cNPCAIGrellLogic::RunGetBetterPosition(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    command->RequestAnimState(ANIM_AIM);
    int32_t next = STATE_GET_BETTER_POSITION;
    if (CheckInterrupts(actor, &next)) return next;
    if (!Elapsed(block->mTimers[SW_FACE])) {
        FaceAimPoint(actor, command, ANIM_AIM);
        return STATE_GET_BETTER_POSITION;
    }
    int32_t shoot = 0;
    if (Elapsed(block->mTimers[SW_LINE_OF_FIRE]) && TryShoot(actor, &shoot)) {
        SetNextState(STATE_COVER);
        return STATE_GET_BETTER_POSITION;
    }
    if (IsStateTimedOut()) return GetDefaultState();
    // The node is chosen and its path asked for once, on entry. A failure blocks further tries for
    // 5 seconds and sends him to cover, so he does not search each frame.
    if (IsFirstFrame()) {
        const int32_t node = ChooseCoverNode(actor);
        if (node < 0 || !RequestPathTo(actor, GetNodePosition(node))) {
            Restart(block->mTimers[SW_COVER_RETRY], 5.0f);
            SetNextState(STATE_COVER);
            return STATE_COVER;
        }
    }
    // Read from the block on each frame, since the choice was made on the first one.
    const COORD3 goal = GetNodePosition(block->mDestinationNode);
    if (!IsAtPoint(actor, goal)) {
        PathMove(actor, command, goal);
        return STATE_GET_BETTER_POSITION;
    }
    SetNextState(STATE_COVER);
    block->mTimers[SW_COVER_BONUS].mElapsed += 0.75f;
    return GetDefaultState();
}

int32_t cNPCAIGrellLogic::RunTaunt(cGameActor* actor, tActorCommand* command) {
    int32_t next = STATE_TAUNT;
    // Tested before the hit, because a reaction would otherwise take a dying boss first.
    if (actor->GetStatusInfo().GetHealth() <= 0.0f) return STATE_DEAD;
    if (TryReactToHit(actor, &next)) return next;
    if (IsAnimDone(actor, ANIM_TAUNT)) return GetDefaultState();
    command->RequestAnimState(ANIM_TAUNT);
    return STATE_TAUNT;
}

int32_t cNPCAIGrellLogic::RunInteraction(cGameActor* actor, tActorCommand* command) {
    int32_t next = STATE_INTERACTION;
    if (actor->GetStatusInfo().GetHealth() <= 0.0f) return STATE_DEAD;
    if (TryReactToHit(actor, &next)) return next;
    if (IsAnimDone(actor, ANIM_PLAY_INTERACTION)) return GetDefaultState();
    command->RequestAnimState(ANIM_PLAY_INTERACTION);
    return STATE_INTERACTION;
}

int32_t cNPCAIGrellLogic::RunReload(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    int32_t next = STATE_RELOAD;
    // No reload point reads as a refused path: the default state.
    if (IsFirstFrame() && !RequestPathTo(actor, block->mReloadPoint)) return GetDefaultState();
    // CheckInterrupts can answer true with the state unchanged; for a reload that is no reason to
    // stop, so the work below goes on.
    if (CheckInterrupts(actor, &next) && next != STATE_RELOAD) {
        command->RequestAnimState(ANIM_AIM);
        return next;
    }
    // Everything is refilled as soon as the reload animation is under way, not at its end. A blow
    // that breaks it off therefore costs him nothing.
    if (actor->GetStatusInfo().IsInAnimState40()) {
        block->mTimers[SW_HIT_RECOVERY].mElapsed += POST_DODGE_SECONDS;
        // The action count drives the next reload, and it starts over only with the gun in hand,
        // the same condition under which NeedsReload looks at it.
        if (block->mGunInHand) {
            block->mActionCount = 0;
            Restart(block->mTimers[SW_POINT_ACTION], 4.0f);
            block->mPointActionPending = false;
        }
        block->mShots = 0;
        block->mShotCount = 0;
        mStateInfo->mLogicRecords.mThrow.mPropsCreated = GRENADES;
        SetNextState(STATE_COVER);
        if (IsAnimDone(actor, ANIM_RELOAD)) return STATE_COVER;
        command->RequestAnimState(ANIM_RELOAD);
        return STATE_RELOAD;
    }
    if (!Elapsed(block->mTimers[SW_FACE])) {
        FaceAimPoint(actor, command, ANIM_AIM);
        return STATE_RELOAD;
    }
    int32_t shoot = 0;
    // On his way to the point he still shoots if he can; the reload then waits.
    if (TryShoot(actor, &shoot)) return shoot;
    // Arriving asks for the animation. Once it shows as state 40, the branch above takes over and
    // does the refill.
    if (IsAtPoint(actor, block->mReloadPoint)) {
        block->mNewPoint = false;
        block->mReachedNode = block->mCurrentNode;
        PlayGrellReloadsCue(actor);
        command->RequestAnimState(ANIM_RELOAD);
        return STATE_RELOAD;
    }
    PathMove(actor, command, block->mReloadPoint);
    return STATE_RELOAD;
}

int32_t cNPCAIGrellLogic::RunCover(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    command->RequestAnimState(ANIM_AIM);
    int32_t next = STATE_COVER;
    if (CheckInterrupts(actor, &next)) return next;
    int32_t proposed = 0;
    // Cover is where the fight is sorted out, in order of urgency: a new point, a reload, a shot,
    // a grenade, then moving. The moves only store the next state and keep him in cover for this
    // frame.
    if (block->mNewPoint && TryRunToPoint(actor, &proposed)) {
        SetNextState(STATE_RUN_TO_POINT);
        return STATE_COVER;
    }
    if (mTarget == nullptr) return STATE_COVER;
    if (NeedsReload(actor, &proposed)) return proposed;
    if (TryShoot(actor, &proposed)) return proposed;
    if (TryThrowGrenade(actor, &proposed)) return proposed;
    if (TryGetBetterPosition(actor, &proposed)) {
        SetNextState(STATE_GET_BETTER_POSITION);
    } else if (TryCoverShoot(actor, &proposed)) {
        // Lifts the pause between shots for the coming RunShoot, which would otherwise send him
        // straight back.
        block->mShootRequested = true;
        return proposed;
    } else if (TryRunToPoint(actor, &proposed)) {
        block->mNewPoint = true;
        if (block->mPatrolNode >= 0) block->mCurrentNode = block->mPatrolNode;
        SetNextState(STATE_RUN_TO_POINT);
    }
    return STATE_COVER;
}

int32_t cNPCAIGrellLogic::RunMelee(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    int32_t next = STATE_MELEE;
    if (TryReactToHit(actor, &next)) return next;
    if (block->mGrapplePhase >= 1) return STATE_SCRIPTED;
    const cHumanStatusInfo& status = actor->GetStatusInfo();
    if (IsAnim(actor, ANIM_MELEE) && NormalizedTime(actor) < 0.02f) ++block->mMeleeStrikes;
    const COORD3 point = GetTargetPoint();
    // Checked on every frame with MELEE_REACH_SQ, a separate limit from the MELEE_RANGE_SQ that
    // lets him in.
    if (mTarget == nullptr || IsStateTimedOut() || !SameHeight(point, actor->GetPosition()) ||
        FlatDistanceSq(point, actor->GetPosition()) > MELEE_REACH_SQ)
        return GetDefaultState();
    if (status.IsInAnimStateSet123()) {
        command->RequestAnimState(ANIM_AIM);
        return GetDefaultState();
    }
    if (IsAnim(actor, ANIM_TURNING)) {
        command->RequestAnimState(ANIM_AIM);
        return STATE_MELEE;
    }
    // More than 60 degrees off (1.0472 radians), he turns by walking towards the enemy instead of
    // striking past him.
    if (!Faces(actor, point, 1.0472f)) {
        PathMove(actor, command, point);
        return STATE_MELEE;
    }
    command->RequestAnimState(ANIM_AIM);
    if (IsZombieMode()) {
        // A zombie gets one finished blow and then he decides afresh; the grab and the charge
        // below are for the target alone.
        if (IsAnimDone(actor, ANIM_MELEE)) return GetDefaultState();
        FaceAimPoint(actor, command, ANIM_MELEE);
        return STATE_MELEE;
    }
    const bool downOrPosed = IsTargetDownOrPosed(mTarget);
    // A target still reeling from a blow is left to fall first.
    if (mTarget->GetStatusInfo().IsInAnimStateSet21() && !downOrPosed) return STATE_MELEE;
    // A strike already playing is carried on, unless the target has gone down or into its pose,
    // when the grab is wanted instead.
    if (IsMeleeStrike(status.GetCurrentAnimState()) && !downOrPosed) {
        command->RequestAnimState(ANIM_MELEE).mTarget = mTarget;
        return STATE_MELEE;
    }
    if (CheckGrab(actor)) {
        float heading = 0.0f;
        // The probe starts at the target, since that is the body to be thrown.
        const bool found = FindClearFireHeading(actor, mTarget->GetPosition(), &heading);
        if (found) block->mThrowHeading = heading;
        // The grab is made even without a clear heading. RunScripted then plays it out but lets
        // the target go instead of throwing it.
        GrabDownedTarget(actor, found, command);
        return STATE_SCRIPTED;
    }
    // With the target down and out of set 249, or the charge still paused, he simply strikes
    // again.
    if (!TryCharge(actor, &next)) {
        command->RequestAnimState(ANIM_MELEE).mTarget = mTarget;
        return STATE_MELEE;
    }
    return STATE_CHARGE;
}

int32_t cNPCAIGrellLogic::RunCharge(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    command->RequestAnimState(ANIM_AIM);
    int32_t exit = STATE_CHARGE;
    const COORD3 point = GetTargetPoint();
    // Both tests write their state into exit, so exit still being STATE_CHARGE means that nothing
    // has ended the charge.
    if (!TryReactToHit(actor, &exit) && !TryMelee(actor, &exit)) {
        const bool downed =
            mTarget != nullptr && (mTarget->GetStatusInfo().IsInAnimStateSet249() || IsAnim(mTarget, TARGET_POSED));
        if (!downed || !SameHeight(point, actor->GetPosition()) ||
            FlatDistanceSq(point, actor->GetPosition()) > ENGAGE_RANGE * ENGAGE_RANGE ||
            !Faces(actor, point, FIRE_CONE))
            exit = STATE_COVER;
    }
    if (exit == STATE_CHARGE) {
        if (IsFirstFrame()) {
            Restart(block->mTimers[SW_CHARGE], CHARGE_SECONDS);
            block->mTargetPosed = false;
        }
        // Ending by time restarts the pause that chase and charge share. It leaves without the
        // release further down.
        if (Elapsed(block->mTimers[SW_CHARGE])) {
            Restart(block->mTimers[SW_CHASE_PAUSE], 5.5f);
            BossUtilClearScriptInfo(mTarget);
            return GetDefaultState();
        }
        // The downed target is held down in its posed animation for the grab, once.
        const bool rising = IsAnim(mTarget, TARGET_KNOCKED_DOWN) && NormalizedTime(mTarget) > 0.9f;
        // Caught either by the pose event or in the last tenth of the knocked-down animation,
        // before the target can stand up. The flag keeps the request from being repeated.
        if (!block->mTargetPosed && (rising || mTarget->HasActiveAnimEvent(EVENT_POSE))) {
            BossUtilRequestActionInPlace(mTarget, TARGET_POSED, POSE_FLAGS);
            block->mTargetPosed = true;
        }
        if (FlatDistanceSq(point, actor->GetPosition()) <= 1.3225f)
            FaceAimPoint(actor, command, ANIM_AIM);
        else
            PathMove(actor, command, point);
        return STATE_CHARGE;
    }
    // The target is let up: no longer posed.
    if (block != nullptr) block->mTargetPosed = false;
    // Reached by every way out except the time limit. The link between the pair is cleared before
    // the target gets its release.
    if (mTarget != nullptr) {
        BossUtilClearPartnerScriptInfo(actor, mTarget);
        BossUtilRequestAction(mTarget, TARGET_RELEASED, mTarget->GetPosition(), mTarget->GetHeading(), 0.0f,
                              POSE_FLAGS);
    }
    command->RequestAnimState(ANIM_AIM);
    return exit;
}

int32_t cNPCAIGrellLogic::RunShoot(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    const bool entering = IsFirstFrame();
    // Marks the start of a burst, so that the burst is counted as an action once and not for each
    // shot.
    if (entering && !actor->GetStatusInfo().IsInAnimStateSet49()) block->mFirstShot = true;
    // On his way somewhere, he keeps looking for the line of fire anew.
    const int32_t standing = GetDefaultState();
    // With a run or a reload still ahead of him, the shot is a stop on the way, and the line has
    // to prove itself clear again for 0.1 seconds.
    if (standing == STATE_RUN_TO_POINT || standing == STATE_RELOAD) Restart(block->mTimers[SW_LINE_OF_FIRE], 0.1f);
    int32_t next = STATE_SHOOT;
    if (CheckInterrupts(actor, &next)) return next;
    if (IsStateTimedOut()) return GetDefaultState();
    // A reload may start on entry or between bursts, not in the middle of one.
    const bool burstOver = entering || Elapsed(block->mTimers[SW_BURST]);
    if (Elapsed(block->mTimers[SW_RELOAD_WAIT]) && burstOver && NeedsReload(actor, &next)) return next;
    if (mStateInfo->mLogicRecords.mThrow.mPropsCreated <= 0 && block->mGunInHand &&
        block->mActionCount >= RELOAD_ACTIONS && Elapsed(block->mTimers[SW_RELOAD_WAIT]) && burstOver)
        return GetDefaultState();
    const bool atZombie = IsZombieMode();
    // A zombie or a request from cover overrides the pause between shots.
    if (!Elapsed(block->mTimers[SW_SHOOT_PAUSE]) && !atZombie && !block->mShootRequested) return GetDefaultState();
    const COORD3 point = GetTargetPoint();
    if (IsAnim(actor, ANIM_TURNING)) {
        command->RequestAnimState(ANIM_AIM);
        return STATE_SHOOT;
    }
    if (!Faces(actor, point, 1.0472f)) {
        PathMove(actor, command, point);
        return STATE_SHOOT;
    }
    command->RequestAnimState(ANIM_AIM);
    // He tracks the target without firing while either wait runs or the target lies knocked down.
    // The next shot then counts as the first of a new burst.
    if (!Elapsed(block->mTimers[SW_SHOOT_HOLD]) || !Elapsed(block->mTimers[SW_FACE]) ||
        (!atZombie && IsAnim(mTarget, TARGET_KNOCKED_DOWN))) {
        block->mFirstShot = true;
        FaceAimPoint(actor, command, ANIM_AIM);
        return STATE_SHOOT;
    }
    int32_t proposed = 0;
    // A crowd of zombies round the one he shoots at earns a grenade.
    if (atZombie && IsZombieCluster(GetChosenZombie()) && burstOver && TryThrowGrenade(actor, &proposed))
        return proposed;
    // A line of fire blocked this long: a grenade, or a pause and on.
    if (Elapsed(block->mTimers[SW_AIM_BLOCKED])) {
        // Started over so that a refused grenade is not tried again on the next frame.
        Restart(block->mTimers[SW_AIM_BLOCKED], 1.0f);
        if (TryThrowGrenade(actor, &proposed)) return proposed;
        Restart(block->mTimers[SW_SHOOT_PAUSE], 1.0f);
        return GetDefaultState();
    }
    if (!atZombie) {
        // The same distance limits as in TryShoot, repeated because the target moves while the
        // state lasts.
        const float distanceSq = FlatDistanceSq(point, actor->GetPosition());
        if (distanceSq < CLOSE_RANGE * CLOSE_RANGE && SameHeight(point, actor->GetPosition()) &&
            block->mTargetZone != 3 && Elapsed(block->mTimers[SW_CLOSE]))
            return GetDefaultState();
        if (block->mTargetZone != 3 && distanceSq > SHOOT_MAX * SHOOT_MAX) return GetDefaultState();
    }
    if (Elapsed(block->mTimers[SW_BURST_PAUSE])) {
        block->mShootRequested = false;
        // Counted when the firing animation is seen playing, so a burst that is broken off before
        // it begins does not bring the reload nearer.
        if (block->mFirstShot && IsAnim(actor, ANIM_FIRE)) {
            block->mFirstShot = false;
            ++block->mActionCount;
        }
        Restart(block->mTimers[SW_FIRE_RESET], 0.0f);
        FireMachineGun(actor, command, false);
        return STATE_SHOOT;
    }
    // In the pause he keeps aiming, and the burst that follows is a new action.
    block->mFirstShot = true;
    FaceAimPoint(actor, command, ANIM_AIM);
    return STATE_SHOOT;
}

int32_t cNPCAIGrellLogic::RunShootMadly(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    cHumanStatusInfo& status = actor->GetStatusInfo();
    if (status.GetHealth() <= 0.0f) {
        EndShootMadly(actor);
        return STATE_DEAD;
    }
    int32_t next = STATE_SHOOT_MADLY;
    if (TryReactToHit(actor, &next)) {
        // A burst he chose himself gives way to any hit; a point's burst only once he has recovered,
        // or to a heavy blow.
        if (block->mMadShootingChosen || Elapsed(block->mTimers[SW_HIT_RECOVERY]) ||
            status.mRequestedReaction == HEAVY_HIT) {
            EndShootMadly(actor);
            return next;
        }
        // The hit is thrown away, so a burst that was set off by a point goes on through light
        // blows while the recovery watch still runs.
        BossUtilClearPendingHit(actor);
    }
    if (Elapsed(block->mTimers[SW_HIT_RECOVERY]) && actor->HasActiveAnimEvent(EVENT_MADNESS_DONE)) {
        EndShootMadly(actor);
        return GetDefaultState();
    }
    if (IsFirstFrame()) {
        BossUtilClearScriptInfo(actor);
        block->mBurstDone = false;
        // A burst owed at a point gives way to an enemy within reach; one he chose himself does
        // not.
        if (!block->mMadShootingChosen && TryMelee(actor, &next)) return next;
        PlayBossAudioCue(actor, "RerodiGrellBattleCry");
        Restart(block->mTimers[SW_BATTLE_CRY], 4.68f);
        block->mMadness = true;
    }
    // The end is remembered in the block, so the burst still finishes if the standing animation is
    // seen on a later frame than its end.
    if (IsAnimDone(actor, ANIM_SHOOT_MADLY)) block->mBurstDone = true;
    if (block->mBurstDone && IsAnim(actor, ANIM_SHOOT_MADLY)) {
        EndShootMadly(actor);
        return GetDefaultState();
    }
    if (IsAnim(actor, ANIM_SHOOT_MADLY_KNEELING) || IsAnim(actor, ANIM_SHOOT_MADLY)) {
        // The playing animation is asked for again with his present heading, which keeps him on
        // his line instead of turning to the target.
        cBossGoal::tParams& request = command->RequestAnimState(status.GetCurrentAnimState());
        request.mHeading = actor->GetHeading();
        request.mTurnToTarget = true;
        return STATE_SHOOT_MADLY;
    }
    StartShootMadly(actor, command, false);
    return STATE_SHOOT_MADLY;
}

int32_t cNPCAIGrellLogic::RunScripted(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    if (IsFirstFrame()) {
        // The grapple runs in three phases: 1 plays the grab, 2 waits facing the target, 3 plays
        // the hold and throw. Phase 0 means no grapple, and mGrappleStart is when the present
        // phase began.
        block->mGrapplePhase = 1;
        block->mGrappleStart = mClock;
    }
    int32_t next = STATE_SCRIPTED;
    // Death or a hit breaks the grapple in any phase. The gun is shown again, as phase 3 may have
    // hidden it, and the pair is parted.
    if (actor->GetStatusInfo().GetHealth() <= 0.0f || TryReactToHit(actor, &next)) {
        BossUtilClearScriptInfo(actor);
        if (cDynamicProp* gun = block->mMachineGun.Get()) gun->SetVisible(true);
        block->mGrabMade = false;
        block->mHeadingFound = false;
        BossUtilClearPartnerScriptInfo(actor, mTarget);
        block->mGrapplePhase = 0;
        return actor->GetStatusInfo().GetHealth() <= 0.0f ? STATE_DEAD : next;
    }
    // The hold's own event parts the two before its animation ends, so the target can fly off
    // while Grell finishes the movement.
    if (tActorCommand::IsAnimStateDesired(actor, ANIM_HOLD) && actor->HasActiveAnimEvent(EVENT_HOLD_DONE)) {
        BossUtilClearAnimPartner(actor, mTarget);
        BossUtilClearScriptInfo(actor);
    }
    switch (block->mGrapplePhase) {
        case 1:
            if (IsAnim(actor, ANIM_GRAB) && IsAnimDone(actor, ANIM_GRAB)) {
                FaceAimPoint(actor, command, ANIM_AIM);
                BossUtilClearScriptInfo(mTarget);
                BossUtilClearPendingHit(mTarget);
                ReleaseTarget(actor);
                // The hold needs a clear throw heading, a player and that player facing Grell
                // within GRAB_FACING. The target has been released just above and is bound again
                // only by the throw.
                if (block->mHeadingFound && mTarget != nullptr && mTarget->IsPlayer() &&
                    IsFacingTowards(mTarget, actor, GRAB_FACING)) {
                    block->mGrapplePhase = 2;
                    block->mGrappleStart = mClock;
                    return STATE_SCRIPTED;
                }
                // The hold fails: the grab's cue, and the fight goes on from the next point.
                PlayBossAudioCue(actor, "RerodiVardoHealthLoss");
                block->mForcedPoint = true;
                block->mGrapplePhase = 0;
                if (CheckPointEvents(actor, &next)) return next;
                return GetDefaultState();
            }
            command->RequestAnimState(ANIM_GRAB);
            return STATE_SCRIPTED;
        case 2:
            FaceAimPoint(actor, command, ANIM_AIM);
            // The wait is measured on the logic's clock from the end of the grab. The step runs
            // once, as the phase changes with it.
            if (mClock - block->mGrappleStart > HOLD_START_SECONDS) {
                StartScriptedThrow(actor, command);
                block->mGrapplePhase = 3;
                block->mGrappleStart = mClock;
                BossUtilBeginBossMinigame(actor, mTarget, false, 0, 0.0f, false);
            }
            return STATE_SCRIPTED;
        case 3:
            // The end undoes what the start set up: the pairing, the hits taken meanwhile, the
            // minigame and the hidden gun.
            if (IsAnimDone(actor, ANIM_HOLD)) {
                BossUtilClearPartnerScriptInfo(actor, mTarget);
                BossUtilClearPendingHit(actor);
                BossUtilClearPendingHit(mTarget);
                BossUtilEndBossMinigame(actor, mTarget, false);
                if (cDynamicProp* gun = block->mMachineGun.Get()) gun->SetVisible(true);
                block->mGrapplePhase = 0;
                command->RequestAnimState(ANIM_AIM);
                // Raising a point event sends him away after the throw, to his patrol node or to a
                // reload. If the enemy is in an upper band the event is dropped and he takes the
                // default state.
                block->mPointEvents[1] = true;
                if (CheckPointEvents(actor, &next)) return next;
                block->mGrabMade = false;
                block->mHeadingFound = false;
                return GetDefaultState();
            }
            if (IsAnim(actor, ANIM_HOLD)) command->RequestAnimState(ANIM_HOLD);
            return STATE_SCRIPTED;
        // A phase lost or reset from outside ends the grapple here and does not leave him standing
        // in it.
        default:
            block->mGrapplePhase = 0;
            command->RequestAnimState(ANIM_AIM);
            return GetDefaultState();
    }
}

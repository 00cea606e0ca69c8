// KC's arbitration, his states on and off the stage, his hit events and the operations they share.
#include "source/common/ai/npcai/assignments/npcaikclogic.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/battlemanager/battlekc.h"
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
#include "source/common/ai/npcai/util/bosspathrecord.h"
#include "source/common/ai/npcai/util/bosssight.h"
#include "source/common/ai/npcai/util/npcaibossutil.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/assets/levelobjects.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {

using Logic = cNPCAIKCLogic;
using Data = cNPCAIKCStateData;

// Passed with a line number to the broadcast calls below, so a broadcast can be traced to the
// place that sent it.
constexpr const char* SOURCE = "npc/assignments/npcaikclogic";
constexpr int32_t PAUSE_NPC_MODE = 12;
// Caps the redraws in RunTaunt and RunMelee. A run of refused draws then ends in a fixed choice
// instead of holding up the frame.
constexpr int32_t MAX_VARIANT_DRAWS = 16;

const tKCBossTuning& Tuning() { return gKCBossTuning; }

using bossgeometry::FlatDistance;
using bossgeometry::HeadingBetween;

// Straight-line distance with height included. The retreat and return searches use it for their
// distance bands, then rank the surviving nodes by FlatDistance.
float Distance(const COORD3& a, const COORD3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// A missing node, or one whose rotation holds the BOSS_INVALID_POSITION marker, gives a yaw of 0,
// so the marker is not used as an angle.
float NodeYaw(const cBossNode* node) {
    return node == nullptr || node->mRotation == BOSS_INVALID_POSITION ? 0.0f : node->mRotation.y;
}

// Null stands for no scene or no asset manager. Callers must test the result before they read
// mCount.
const tSpawnedList* SpawnedList(const cScene* scene, int32_t list) {
    const cBattleAssetManager* assets = scene != nullptr ? scene->GetBattleAssetManager() : nullptr;
    return assets != nullptr ? &assets->GetList(list) : nullptr;
}

// Turns a zone pointer into its slot in the scene's spawned list, the form in which the logic
// stores zones. A null pointer or a zone outside the list gives -1, which ZoneAt later turns back
// into null.
int32_t ZoneIndexOf(const cScene* scene, const void* levelZone) {
    const tSpawnedList* zones = SpawnedList(scene, cBattleAssetManager::SPAWNED_MARKED_ZONES);
    for (int32_t i = 0; zones != nullptr && levelZone != nullptr && i < zones->mCount; ++i)
        if (zones->mObjects[i] == levelZone) return i;
    return -1;
}

// The reverse of ZoneIndexOf. The bounds and the slot are checked on each call, so a stored index
// of -1, or one past the current list, gives null instead of a bad read.
const cMarkedZone* ZoneAt(const cScene* scene, int32_t index) {
    const tSpawnedList* zones = SpawnedList(scene, cBattleAssetManager::SPAWNED_MARKED_ZONES);
    if (zones == nullptr || index < 0 || index >= zones->mCount || zones->mObjects[index] == nullptr) return nullptr;
    return static_cast<const cLevelMarkedZone*>(zones->mObjects[index])->mObject;
}

cNPCStatusInfo* NPCStatus(cGameActor* actor) { return actor != nullptr ? actor->GetNPCStatusInfo() : nullptr; }

}  // namespace

// ---- Reading the bound KC ----

Data* Logic::Block() const {
    // The KC record comes from the bound state info and can be null. RunState tests it before it
    // dispatches, which is why the Run methods dereference it, and mStateInfo, without a test of
    // their own. A new caller of a Run method must keep that precondition.
    return mStateInfo != nullptr ? static_cast<Data*>(mStateInfo->GetKindBlock(KIND)) : nullptr;
}

// The cast relies on BATTLE_INDEX naming KC's battle. Callers treat null as no active battle and
// do nothing.
cBattleKC* Logic::Battle() const { return static_cast<cBattleKC*>(GetActiveBattleWithIndex(BATTLE_INDEX)); }

// True while the state info reports a change of state. The Run methods do their one-time set-up
// under this flag, and RunState skips arbitration under it.
bool Logic::IsFirstFrame() const { return mStateInfo != nullptr && mStateInfo->mStateChanged; }

// Shares the const overload's switch, so the type-to-array mapping lives in one place. Casting
// away const is sound here because this overload is called on a non-const object.
int32_t* Logic::NodeArray(int32_t type) {
    return const_cast<int32_t*>(static_cast<const Logic*>(this)->NodeArray(type));
}

// The arrays hold indices into the battle's nodes, not pointers. A new node type needs a case
// here, a case in NodeCount and an entry in both tables of GatherArena, or it stays empty.
const int32_t* Logic::NodeArray(int32_t type) const {
    switch (type) {
        case NODE_SPARE: return mSpareNodes;
        case NODE_RETURN: return mReturnNodes;
        case NODE_RETREAT: return mRetreatNodes;
        case NODE_STAND: return mStandNodes;
        case NODE_WINCH: return mWinchNodes;
        default: return nullptr;
    }
}

int32_t Logic::NodeCount(int32_t type) const {
    switch (type) {
        case NODE_SPARE: return mSpareNodeCount;
        case NODE_RETURN: return mReturnNodeCount;
        case NODE_RETREAT: return mRetreatNodeCount;
        case NODE_STAND: return mStandNodeCount;
        case NODE_WINCH: return mWinchNodeCount;
        default: return 0;
    }
}

// The index counts within one type: Node(NODE_WINCH, 0) is the first winch node. NodeCount bounds
// it, so entries left in the array past the count can't be reached. Null covers an unknown type,
// an index out of range and a node the scene can't resolve.
const cBossNode* Logic::Node(int32_t type, int32_t index) const {
    const int32_t* nodes = NodeArray(type);
    if (nodes == nullptr || index < 0 || index >= NodeCount(type)) return nullptr;
    return BattleNodeAt(mActiveScene, nodes[index]);
}

const cMarkedZone* Logic::AreaZone() const { return mAreaZoneCount > 0 ? ZoneAt(mActiveScene, mAreaZone) : nullptr; }

const cMarkedZone* Logic::NoThrowZone(int32_t index) const {
    return index >= 0 && index < mNoThrowZoneCount ? ZoneAt(mActiveScene, mNoThrowZones[index]) : nullptr;
}

bool Logic::IsInArea(const COORD3& point) const { return IsPointInMarkedZone(AreaZone(), point, false); }

// Without a target the distance is a huge 1.0e20, so a test for being near enough fails by itself.
// A test for being far enough passes, though, so such a test needs its own target check, as the
// taunt offer in ArbitrateState has.
float Logic::FlatDistanceToTarget() const {
    return mActor != nullptr && mTarget != nullptr ? FlatDistance(mActor->GetPosition(), mTarget->GetPosition())
                                                   : 1.0e20f;
}

// Uses the same huge value when there is no target, so a comparison with a height limit fails
// instead of passing on 0.
float Logic::HeightDifference() const {
    return mActor != nullptr && mTarget != nullptr ? std::fabs(mTarget->GetPosition().y - mActor->GetPosition().y)
                                                   : 1.0e20f;
}

// A null actor reports NO_ANIM_STATE, so callers can compare the result without testing the actor
// first.
int32_t Logic::CurrentAnimState(const cGameActor* actor) {
    return actor != nullptr ? actor->GetStatusInfo().GetCurrentAnimState() : tActorCommand::NO_ANIM_STATE;
}

bool Logic::IsSettledIn(const cGameActor* actor, int32_t state) {
    return tActorCommand::IsInAnimStateSettled(actor, state);
}

bool Logic::IsDone(const cGameActor* actor, int32_t state) { return tActorCommand::IsAnimStateFinishing(actor, state); }

bool Logic::HasEvent(const cGameActor* actor, uint32_t hash) {
    return actor != nullptr && actor->HasActiveAnimEvent(hash);
}

bool Logic::IsInBossMinigame(const cGameActor* actor) {
    if (actor == nullptr) return false;
    const cHumanStatusInfo::tButtonMinigameStatus& game = actor->GetStatusInfo().mButtonMinigame;
    // The crank game marks its player at the crank: that is the battle's boss minigame.
    return game.mBossGame || game.mAtCrank;
}

// Both tests must pass: an actor marked dead is out even with health left, and one at exactly 0
// health is out even before the mark is set.
bool Logic::IsAlive(const cGameActor* actor) {
    return actor != nullptr && !actor->GetStatusInfo().mDead && actor->GetStatusInfo().GetHealth() > 0.0f;
}

// The gun is held through a handle in the record, and Update fills the handle again when it is
// empty. Null is a normal result, which RunShoot and IsGunDrawn both allow for.
cDynamicProp* Logic::GetGun() const {
    const Data* block = Block();
    return block != nullptr ? block->mGun.Get() : nullptr;
}

// There is no separate flag for a drawn gun: it counts as drawn while the prop is not hidden.
// Update sends the hide and show on animation events, so during the unholster animation this stays
// false until the event has taken effect.
bool Logic::IsGunDrawn() const {
    const cDynamicProp* gun = GetGun();
    return gun != nullptr && gun->IsHidden() == 0;
}

// Exactly mPlayerMaxHeight already counts as high. A target in a carrying state is left out, and
// so are KC's own return and retreat. The answer drives two decisions in Update: it rules out the
// interaction and it calls for shooting.
bool Logic::IsTargetHighUp() const {
    if (mTarget == nullptr) return false;
    const int32_t state = CurrentStateId();
    return mTarget->GetPosition().y >= Tuning().mPlayerMaxHeight && !mTarget->GetStatusInfo().IsCarryingState() &&
           state != STATE_RETURN && state != STATE_RETREAT;
}

// ---- Sending ----

void Logic::SendAttach(cGameActor* actor, cProp* object, int32_t value, int32_t line) {
    // A null object, or a prop that is not a dynamic prop, ends up null after this cast and is
    // dropped by the next test, so callers may pass either.
    auto* prop = dynamic_cast<cDynamicProp*>(object);
    // A machine that sees KC as remote sends nothing. Without this test, each machine running the
    // logic could broadcast the same attach.
    if (actor == nullptr || prop == nullptr || mActor == nullptr || mActor->IsRemote()) return;
    cBroadcastManager* broadcasts = BattleBroadcasts(mActor->GetGameScene());
    if (broadcasts == nullptr) return;
    cPlayerAttachToObjectDataBroadcastEvent event;
    event.Set(actor, prop, value, true);
    broadcasts->Broadcast(event, SOURCE, line);
}

void Logic::SendKCPair(cGameActor* boss, cGameActor* player, int32_t state, bool flag) {
    // The ownership test is on the boss passed in, not on the bound mActor, so the call depends on
    // its arguments alone.
    if (boss == nullptr || player == nullptr || boss->IsRemote()) return;
    cBroadcastManager* broadcasts = BattleBroadcasts(boss->GetGameScene());
    if (broadcasts == nullptr) return;
    cKCBroadcastEvent event;
    event.Set(boss, player, state, flag);
    broadcasts->Broadcast(event, SOURCE, __LINE__);
}

void Logic::SendKCTimed(cGameActor* actor, int32_t state, float timeLeft) {
    if (actor == nullptr || mActor == nullptr || mActor->IsRemote()) return;
    cBroadcastManager* broadcasts = BattleBroadcasts(mActor->GetGameScene());
    if (broadcasts == nullptr) return;
    cKCBroadcastEvent event;
    // The timed form names one actor and carries the time left, where SendKCPair names two actors
    // and a flag.
    event.SetKind1(actor, state, timeLeft);
    broadcasts->Broadcast(event, SOURCE, __LINE__);
}

void Logic::AdjustClock(float seconds) {
    if (cBattleKC* battle = Battle()) battle->AdjustClock(seconds);
}

void Logic::ClearCandidateEngagements() { ClearEngagements(); }

// ---- Requests and moves ----

cBossGoal::tParams& Logic::RequestFacingTarget(tActorCommand* command, int32_t state, float tolerance) {
    // The heading falls back in steps: towards the target, else KC's present heading, else 0 with
    // no actor. A state can therefore make its request even when the target has just gone.
    const float heading =
        mActor != nullptr && mTarget != nullptr ? HeadingBetween(mActor->GetPosition(), mTarget->GetPosition())
        : mActor != nullptr                     ? mActor->GetHeading()
                                                : 0.0f;
    return RequestWithHeading(command, state, heading, tolerance);
}

// Returns the request itself, so a caller can add fields before it is used. RunReturn adds the
// landing position that way. The reference points into the command and must not outlive it.
cBossGoal::tParams& Logic::RequestWithHeading(tActorCommand* command, int32_t state, float heading, float tolerance) {
    cBossGoal::tParams& request = command->RequestAnimState(state);
    request.mHeading = heading;
    request.mMaxTurn = tolerance;
    request.mTurnToTarget = true;
    return request;
}

// Copies a scripted action waiting on the actor into this frame's command. False means nothing was
// waiting and the command was left untouched, which RunScripted takes as the end of the script.
bool Logic::TakeOverRequest(cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr || !actor->GetStatusInfo().HasAnimRequest()) return false;
    FillScriptFromRequest(actor->GetStatusInfo().mAnimRequest, *command);
    return true;
}

// Advances the mover one step and asks for locomotion. The destination must already be set through
// MoveTo or MoveToFacingActor. The locomotion request is made even when there is no progress or no
// mover, so false doesn't mean an empty command; callers use it to give up or to try another
// destination.
bool Logic::Moving(cGameActor* actor, tActorCommand* command, bool hold) {
    (void)actor;
    const bool progress = mMover != nullptr && mMover->Update();
    command->RequestAnimState(ANIM_LOCOMOTION).mForce = hold;
    return progress;
}

void Logic::MoveTo(const COORD3& point, float heading) {
    if (mMover == nullptr) return;
    mMover->SetMoveTarget(point, heading, MOVE_SPEED, TURN_SPEED);
    // The approach mode is 0 in Idle and 1 in the other states. It is read from the current state
    // on each call, so the same call gives a different mode once the state changes.
    mMover->mApproachMode = CurrentStateId() != STATE_IDLE ? 1 : 0;
    mMover->mArrivalDistance = ARRIVAL_DISTANCE;
    mMover->mStopTurnAngle = STOP_TURN_ANGLE;
    mMover->mPivotAngle = PIVOT_ANGLE;
    mMover->mCornerFactor = CORNER_FACTOR;
    mMover->SetMode(true);
    mMover->mLookAheadDistance = LOOK_AHEAD;
}

// ---- The frame ----

void Logic::Reset() {
    // The base resets first, then the counts go to zero. GatherArena reads a zero count as not
    // gathered yet, so this also makes the next Update search the stage again. The index arrays
    // need no clearing, because Node and NoThrowZone check the counts.
    cNPCAIBossLogic::Reset();
    mSpareNodeCount = mReturnNodeCount = mRetreatNodeCount = mStandNodeCount = mWinchNodeCount = 0;
    mAreaZoneCount = mNoThrowZoneCount = 0;
    mAreaZone = -1;
    mArenaLogged = false;
}

// Copies KC's tuning into the targeting tuning that the boss logics share, so changed values take
// effect on the next call. The range is stored squared: a range of 6 becomes 36, to be compared
// with a squared distance.
void Logic::PreExecute() {
    if (mStateInfo == nullptr) return;
    tBossTargetingTuning& tuning = mStateInfo->mTuning;
    const tKCBossTuning& kc = Tuning();
    tuning.mEngagedTimeLimit = kc.mTimeBeforeClearout;
    tuning.mDisengageTime = kc.mClearoutOutOfRangeTime;
    tuning.mClearoutRangeSquared = kc.mClearoutRange * kc.mClearoutRange;
}

void Logic::GatherArena() {
    const cBattleInterface* battle = Battle();
    if (battle == nullptr) return;
    // The search ends once spare nodes, area zones and no-throw zones have all been found. While
    // one of these is still missing it runs again on each Update, which lets late-spawned level
    // objects be picked up. On a stage that lacks one of them, the search goes on for the whole
    // fight.
    if (mSpareNodeCount != 0 && mAreaZoneCount != 0 && mNoThrowZoneCount != 0) return;
    const int32_t types[] = {NODE_SPARE, NODE_RETURN, NODE_RETREAT, NODE_STAND, NODE_WINCH};
    // Must stay in the same order as the types above, because the loop pairs the two by position.
    int32_t* counts[] = {&mSpareNodeCount, &mReturnNodeCount, &mRetreatNodeCount, &mStandNodeCount, &mWinchNodeCount};
    for (int32_t t = 0; t < 5; ++t) {
        cLevelBossNode* found[MAX_NODES] = {};
        // The clamp keeps the count within the local array, whatever FindNodes reports.
        const int32_t count = std::clamp(battle->FindNodes(KIND, types[t], found, MAX_NODES), 0, MAX_NODES);
        int32_t* nodes = NodeArray(types[t]);
        *counts[t] = 0;
        for (int32_t i = 0; i < count; ++i) {
            // A node the scene can't index is skipped and the rest close up. If the second of
            // three fails, entries 0 and 1 hold the first and third and the count is 2.
            const int32_t index = BattleNodeIndexOf(mActiveScene, found[i]);
            if (index >= 0) nodes[(*counts[t])++] = index;
        }
    }
    cLevelMarkedZone* zones[MAX_ZONES] = {};
    const int32_t areas = std::clamp(battle->FindZonesOfType(KIND, ZONE_AREA, zones, MAX_ZONES), 0, MAX_ZONES);
    mAreaZoneCount = areas;
    // With several area zones the last one found is used. The count keeps the number found, and
    // ZoneIndexOf can still give -1, so AreaZone may return null although the count is above zero.
    mAreaZone = areas > 0 ? ZoneIndexOf(mActiveScene, zones[areas - 1]) : -1;
    cLevelMarkedZone* noThrow[MAX_ZONES] = {};
    const int32_t count = std::clamp(battle->FindZonesOfType(KIND, ZONE_NO_THROW, noThrow, MAX_ZONES), 0, MAX_ZONES);
    mNoThrowZoneCount = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t index = ZoneIndexOf(mActiveScene, noThrow[i]);
        if (index >= 0) mNoThrowZones[mNoThrowZoneCount++] = index;
    }
    // The gathering may run many times, but the summary is logged once until Reset clears the
    // flag.
    if (!mArenaLogged) {
        dbLog("[BOSS] KC's stage: %d stand, %d return, %d retreat, %d winch and %d spare nodes, %d area and %d "
              "no-throw zones\n",
              mStandNodeCount, mReturnNodeCount, mRetreatNodeCount, mWinchNodeCount, mSpareNodeCount, mAreaZoneCount,
              mNoThrowZoneCount);
        mArenaLogged = true;
    }
}

// Returns a battle node index, ready for BattleNodeAt, or -1 when there is no stand node. The
// search starts from the firework location nearer to the target and takes the usable node closest
// to it. With no target, the origin stands in for the target's position.
int32_t Logic::ChooseStandNode() const {
    if (mStandNodeCount <= 0) return -1;
    const tKCBossTuning& tuning = Tuning();
    const COORD3 target = mTarget != nullptr ? mTarget->GetPosition() : COORD3(0.0f, 0.0f, 0.0f);
    const COORD3& left = tuning.mFireworkLeftLocation;
    const COORD3& right = tuning.mFireworkRightLocation;
    // The comparison is strict, so a target equally far from both takes the left location.
    const COORD3& from = FlatDistance(right, target) < FlatDistance(left, target) ? right : left;
    const bool bossInside = mActor != nullptr && IsInArea(mActor->GetPosition());
    int32_t best = -1;
    float bestDistance = 0.0f;
    for (int32_t i = 0; i < mStandNodeCount; ++i) {
        const cBossNode* node = Node(NODE_STAND, i);
        if (node == nullptr) continue;
        // A node inside the area is usable at any time. One outside it counts only while KC is
        // outside too and the node is farther from the target than mCovernodeMinDistFromPlayer.
        // Once he is inside, this keeps him from being sent back out.
        const bool usable = IsInArea(node->mLocation) ||
                            (!bossInside && FlatDistance(node->mLocation, target) > tuning.mCovernodeMinDistFromPlayer);
        if (!usable) continue;
        const float distance = FlatDistance(node->mLocation, from);
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    // If no node passed, the first gathered one is used, so a stage with stand nodes gives an
    // answer. Here best is a position in mStandNodes, which is why it is looked up before being
    // returned.
    return mStandNodes[best < 0 ? 0 : best];
}

// Finds the single shortest distance between a side and a player, and returns that side. Example:
// player A is 12 from left and 9 from right, so right leads with 9; player B is 7 from left, so
// left wins and the result is 2. With no players, or on a tie for the same player, the answer is
// left.
int32_t Logic::ChooseFireworkSide(const COORD3& left, const COORD3& right, const COORD3* players, int32_t count) {
    constexpr int32_t RIGHT = 1, LEFT = 2;
    int32_t side = LEFT;
    float best = 1.0e30f;
    for (int32_t i = 0; i < count; ++i) {
        const float toLeft = FlatDistance(left, players[i]);
        if (toLeft < best) {
            best = toLeft;
            side = LEFT;
        }
        const float toRight = FlatDistance(right, players[i]);
        if (toRight < best) {
            best = toRight;
            side = RIGHT;
        }
    }
    return side;
}

// Runs the numbered steps in an order that matters: the arena is gathered before the stand node is
// chosen, the area flags come before the decisions that read them, and the interaction is decided
// before the shooting, which gives way to it. ArbitrateState then reads the results from the
// record.
void Logic::Update(cGameActor* actor, float dt) {
    Data* block = Block();
    cBattleKC* battle = Battle();
    if (block == nullptr || actor == nullptr || battle == nullptr) return;
    const tKCBossTuning& tuning = Tuning();
    cNPCStatusInfo* npc = NPCStatus(actor);
    const int32_t state = CurrentStateId();
    const int32_t anim = CurrentAnimState(actor);
    // A record the battle never set up (KC spawned again after his slot was taken) takes its set-up now,
    // or the winch kicks would have no wait at all.
    if (block->Timer(Data::T_KICK_WINCH).mLimit <= 0.0f) cBattleKC::InitBossRecord(actor, true);
    // 1-2: the arena and the gun.
    GatherArena();
    // The handle can come up empty when the gun is not there yet or has gone. Asking the battle
    // again whenever it is empty lets KC pick up a gun that arrives later.
    if (block->mGun.Get() == nullptr) block->mGun = tPropHandle::Of(battle->GetGun());
    // 3: the stand node.
    block->mStandNode = ChooseStandNode();
    // 4: the area flags.
    const bool targetWasInArea = block->mTargetInArea;
    block->mBossInArea = IsInArea(actor->GetPosition());
    block->mTargetInArea = mTarget != nullptr && IsInArea(mTarget->GetPosition());
    // This flag sticks: once KC has been inside, leaving the area doesn't clear it here.
    if (block->mBossInArea) block->mBossWasInArea = 1;
    tBossTimer& away = block->Timer(Data::T_TARGET_AWAY);
    if (block->mTargetInArea && !targetWasInArea) away.mElapsed = 0.0f;
    // 5: the interaction decision.
    if (block->mTargetInArea) {
        // While the target is inside, the time away is held at zero and the limit is set to the
        // short or long wait named by INSIDE_TARGET_AWAY_LIMIT. The count therefore begins on the
        // first frame the target is outside.
        away.mElapsed = 0.0f;
        away.mLimit = INSIDE_TARGET_AWAY_LIMIT;
    } else {
        away.mElapsed += dt;
    }
    const bool highUp = IsTargetHighUp();
    // KC must be inside and the target outside for long enough, not high up, and the winch kicks
    // not held. A target high up is left to the shooting decision instead.
    block->mInteractionWanted = block->mBossInArea && !block->mTargetInArea && block->RunOut(Data::T_TARGET_AWAY) &&
                                !highUp && !block->mKicksHeld;
    // 6: hit immunity.
    if (npc != nullptr) npc->mHitImmune = anim == ANIM_KNOCKDOWN_STUN && HasEvent(actor, EVENT_HIT_IMMUNITY);
    // 7-8: the clear path and the shooting decision.
    block->mClearPath = mTarget != nullptr && IsClearCapsule(mActiveScene, actor->GetStatusInfo().GetPosition(),
                                                             mTarget->GetStatusInfo().GetPosition(),
                                                             CLEAR_PATH_HALF_WIDTH, false);
    // Shooting needs a living target above the height limit and KC in his area. Because a high
    // target already rules out the interaction, the two wishes are not set together.
    block->mShootWanted = block->mBossInArea && !block->mInteractionWanted && highUp && IsAlive(mTarget);
    // 9: the target tracker.
    if (mTarget != nullptr) {
        // The tracker is set up again only when the target changes. Doing it each frame would
        // throw away the smoothed position that makes the aim lag behind a moving player.
        if (block->mTracker.GetActor() != mTarget) block->mTracker.SetTarget(mTarget, tuning.mShootLagRate);
        block->mTracker.Update(dt, true);
    }
    // 10: the grabbed player's held object shows again once his scripted action is over.
    if (cGameActor* grabbed = block->mGrabbedActor.Get()) {
        // The record is cleared after the first frame on which the player is valid and has no
        // scripted action, so the show message goes out once. Until then the handle is kept and
        // the test repeats.
        if (IsValidTarget(grabbed) && !grabbed->GetStatusInfo().HasAnimRequest()) {
            if (cDynamicProp* held = grabbed->GetStatusInfo().GetHeldObject()) SendAttach(grabbed, held, ATTACH_SHOW, __LINE__);
            block->mGrabbedActor.Clear();
        }
    }
    // 11: the stopwatches.
    for (int32_t t : {Data::T_CHARGE_RUN, Data::T_CHARGE_COOLDOWN, Data::T_TAUNT_COOLDOWN, Data::T_RETURN_HIDING,
                      Data::T_CHARGE_OBSTACLE, Data::T_SWITCH_PROXY, Data::T_WINDUP})
        block->Timer(t).mElapsed += dt;
    // Chasing, fighting at close range and charging count as being busy, so the wait for a taunt
    // starts over for as long as they last.
    if (state == STATE_CHASE || state == STATE_MELEE || state == STATE_CHARGE) block->Restart(Data::T_TAUNT_COOLDOWN);
    if (anim == ANIM_GRAB_RUN) block->Timer(Data::T_GRAB_HOLD).mElapsed += dt;
    // The kicks' wait grows in Idle, Taunt and Shoot and drops to zero in any other state, or
    // while the kicks are held. It must therefore be served without a break: a short chase after a
    // long idle starts it again from nothing.
    const bool kickClock = state == STATE_IDLE || state == STATE_TAUNT || state == STATE_SHOOT;
    if (kickClock && !block->mKicksHeld)
        block->Timer(Data::T_KICK_WINCH).mElapsed += dt;
    else
        block->Timer(Data::T_KICK_WINCH).mElapsed = 0.0f;
    // Measures an unbroken stay below the minimum height. Reaching that height, returning or
    // retreating restarts it with the full limit. Being exactly at mMinHeight doesn't count as
    // below.
    if (actor->GetPosition().y < tuning.mMinHeight && state != STATE_RETURN && state != STATE_RETREAT)
        block->Timer(Data::T_BELOW_STAGE).mElapsed += dt;
    else
        block->Restart(Data::T_BELOW_STAGE, tuning.mMaxTimeBelowMinHeight);
    // 12: a stun ends every engagement.
    if (anim == ANIM_STUN) ClearCandidateEngagements();
    // 13: the gun goes away and shows in hand on the animations' events.
    if (state == STATE_IDLE || state == STATE_SHOOT) {
        cDynamicProp* gun = GetGun();
        // Read once, ahead of both tests, so a hide and a show can't both be sent in the same
        // pass.
        const bool drawn = IsGunDrawn();
        if (drawn && HasEvent(actor, EVENT_GUN_AWAY))
            SendAttach(actor, gun, ATTACH_HIDE, __LINE__);
        else if (!drawn && HasEvent(actor, EVENT_GUN_IN_HAND))
            SendAttach(actor, gun, ATTACH_SHOW, __LINE__);
    }
    // 14: the grabbed partner let go.
    if ((state == STATE_CHARGE || state == STATE_THROW_PLAYER || state == STATE_SCRIPTED) &&
        HasEvent(actor, EVENT_RELEASE_PARTNER))
        BossUtilClearAnimPartner(actor, mTarget);
    // 15: the fireworks, launched at the side nearest the players he may engage.
    if (anim == ANIM_START_FIREWORKS && HasEvent(actor, EVENT_LAUNCH_FIREWORKS) && !battle->mFireworksActive &&
        !actor->IsRemote()) {
        // The size matches the four player slots the loop visits. Skipped players leave no gap,
        // because count moves on only when a position is stored.
        COORD3 players[4];
        int32_t count = 0;
        for (int32_t i = 0; i < 4 && mActiveScene != nullptr; ++i) {
            cGameActor* player = mActiveScene->GetPlayer(i);
            if (player != nullptr && CanEngage(player)) players[count++] = player->GetPosition();
        }
        cKCFireworksBroadcastEvent event;
        // Decided on the machine that owns KC and sent in the event, so other machines receive the
        // side instead of working it out from their own player positions.
        event.mFireworksType =
            ChooseFireworkSide(tuning.mFireworkLeftLocation, tuning.mFireworkRightLocation, players, count);
        event.mLocation = mTarget != nullptr ? mTarget->GetPosition() : actor->GetPosition();
        if (cBroadcastManager* broadcasts = BattleBroadcasts(actor->GetGameScene()))
            broadcasts->Broadcast(event, SOURCE, __LINE__);
    }
}

// ---- The arbitration ----

int32_t Logic::ArbitrateState(int32_t state) {
    const Data* block = Block();
    if (block == nullptr || mActor == nullptr) return state;
    const tKCBossTuning& tuning = Tuning();
    const cHumanStatusInfo& boss = mActor->GetStatusInfo();
    const int32_t anim = CurrentAnimState(mActor);
    const bool alive = IsAlive(mTarget);
    const float distance = FlatDistanceToTarget();
    const bool heightOk = mTarget != nullptr && HeightDifference() <= tuning.mMaxHeightDiff;
    const bool inMinigame = IsInBossMinigame(mTarget);
    const bool inArea = block->mTargetInArea;
    const tBossTargetCandidate* candidate = mStateInfo->FindCandidate(mTarget);
    const bool down = candidate != nullptr && candidate->mDown.IsTrue();
    // Engaged now, and for longer than the limit: mFalseTime is read as the last moment the
    // engagement was false. This one value opens the clearout and shuts out new hit reactions.
    const bool engagedLong = candidate != nullptr && candidate->mEngaged.IsTrue() &&
                             mClock - candidate->mEngaged.mFalseTime > tuning.mTimeBeforeClearout;
    const bool queued = boss.mPendingHit;

    // Idle wins by default. As best starts at 1, an offer of 0 means not wanted and the lowest
    // useful priority is 2.
    int32_t winner = STATE_IDLE, best = 1;
    const auto offer = [&](int32_t candidateState, int32_t priority) {
        // The comparison is strict, so on equal priorities the earlier offer stays. With the gun
        // visible during a charge, shoot and charge both offer 18, and shoot wins because it is
        // offered first. Moving an offer in this list can change the result.
        if (priority > best) {
            winner = candidateState;
            best = priority;
        }
    };
    // At 19 death beats the 18 of a state that holds its place, so nothing below can keep a dead
    // boss acting.
    offer(STATE_DEAD, boss.mDead ? 19 : 0);
    // A running taunt holds at 11, so it withstands melee at 5 and charge at 8 but gives way to a
    // clearout at 12, a hit at 13 or a retreat at 16.
    offer(STATE_TAUNT, state == STATE_TAUNT ? 11
                       : block->RunOut(Data::T_TAUNT_COOLDOWN) && mTarget != nullptr &&
                               distance >= tuning.mShootMaxBreakoutRange && !inMinigame
                           ? 3
                           : 0);
    offer(STATE_CHASE, alive && inArea && heightOk ? 2 : 0);
    // A target in the boss minigame may be attacked at whatever distance. Another target must be
    // nearer than mMeleeMaxRange.
    offer(STATE_MELEE, state == STATE_MELEE ? 11
                       : alive && BossStateDelayElapsed(mActor, STATE_MELEE) && inArea && heightOk &&
                               (inMinigame || distance < tuning.mMeleeMaxRange)
                           ? 5
                           : 0);
    // A visible gun outside this state offers 18, so KC comes back here to put it away after an
    // interruption. While the state runs it holds just 11, and RunShoot leaves for Idle once the
    // gun is hidden.
    offer(STATE_SHOOT, state == STATE_SHOOT ? 11 : IsGunDrawn() ? 18 : block->mShootWanted ? 6 : 0);
    offer(STATE_WINDUP, inMinigame ? 0 : state == STATE_WINDUP ? 11 : 0);
    // A running charge holds at 18, which also keeps out the grab request at 17. It has to end or
    // hand over through its own Run method.
    offer(STATE_CHARGE, state == STATE_CHARGE ? 18
                        : alive && !block->mKicksHeld && !down && block->mClearPath && heightOk &&
                                block->RunOut(Data::T_CHARGE_COOLDOWN) && distance >= tuning.mChargeMinRange &&
                                distance <= tuning.mChargeMaxRange
                            ? 8
                            : 0);
    // Asks for a target that is down and close, provided the boss-flagged hit is not set. At 7 it
    // ranks above melee and shooting but below a fresh charge at 8, and the charge in turn refuses
    // a target that is down.
    offer(STATE_RELENT, state == STATE_RELENT ? 11
                        : BossStateDelayElapsed(mActor, STATE_RELENT) && down && !block->mBossFlaggedHit &&
                                distance <= tuning.mRelentMaxRange
                            ? 7
                            : 0);
    // The leap off the stage keeps the retreat at 18 even when the state is no longer Retreat, so
    // the jump isn't cut off halfway.
    const bool leaping = anim == ANIM_LEAP_OFF && tActorCommand::IsAnimStateDesired(mActor, ANIM_LEAP_OFF);
    const bool targetDown = mTarget != nullptr && mTarget->GetStatusInfo().IsInAnimStateSet156();
    // Three things start a retreat at 16: an explicit request, a target in the down animations
    // while KC is in the pause mode, or enough damage gathered since the last retreat. RunRetreat
    // clears the damage and the request on its first frame, or the same causes would call it
    // again.
    offer(STATE_RETREAT, state == STATE_RETREAT || leaping ? 18
                         : block->mRetreatRequest || (targetDown && boss.mNpcMode == PAUSE_NPC_MODE) ||
                                 block->mDamageTaken >= tuning.mMinDamageBeforeRetreat
                             ? 16
                             : 0);
    // Falling to the minimum height or below brings KC back at 15. Standing exactly at that height
    // is enough. A running retreat is exempt, since its leap takes him off the stage.
    offer(STATE_RETURN, state == STATE_RETURN                                                        ? 18
                        : !(mActor->GetPosition().y > tuning.mMinHeight) && state != STATE_RETREAT ? 15
                                                                                                     : 0);
    // The tests run from the strongest: return and retreat refuse a clearout, a running one holds
    // at 18, and a melee swing, a target in the excluded animations or a height gap blocks a new
    // one. What remains starts at 12 against a target engaged too long and within melee range.
    int32_t clearout = 0;
    if (state == STATE_RETREAT || state == STATE_RETURN)
        clearout = 0;
    else if (state == STATE_CLEAROUT)
        clearout = 18;
    else if (anim == ANIM_MELEE || (mTarget != nullptr && mTarget->GetStatusInfo().IsInAnimStateSet21()) || !heightOk)
        clearout = 0;
    else if (distance <= tuning.mMeleeMaxRange && engagedLong)
        clearout = 12;
    offer(STATE_CLEAROUT, clearout);
    offer(STATE_MINIGAME, state == STATE_MINIGAME ? 18 : 0);
    // A pending hit during the minigame-win animation withdraws the offer, so that hit can get its
    // reaction instead of waiting for the script to end.
    offer(STATE_SCRIPTED, queued && anim == ANIM_MINIGAME_WIN ? 0 : state == STATE_SCRIPTED ? 18 : 0);
    offer(STATE_VULNERABLE, state == STATE_VULNERABLE ? 14 : 0);
    offer(STATE_INTERACTION,
          state == STATE_INTERACTION ? 11 : alive && !inArea && block->mInteractionWanted ? 4 : 0);
    // A grab request at 17 beats a retreat that is about to start at 16, but not a state already
    // holding at 18.
    offer(STATE_THROW_PLAYER, state == STATE_THROW_PLAYER ? 18 : block->mGrabRequest ? 17 : 0);
    // A new reaction needs a pending hit, no event forbidding it, and either the state's delay
    // served or an opening event. A target engaged too long blocks it, and also ends a running
    // plain hit reaction, which leaves room for the clearout at 12.
    int32_t react = 0;
    if (state == STATE_REACT_TO_HIT)
        react = engagedLong && anim == ANIM_HIT ? 0 : 18;
    else if (queued && !HasEvent(mActor, EVENT_NO_HIT_REACTION) &&
             (BossStateDelayElapsed(mActor, STATE_REACT_TO_HIT) || HasEvent(mActor, EVENT_OPENING)) && !engagedLong)
        react = 13;
    offer(STATE_REACT_TO_HIT, react);
    return winner;
}

int32_t Logic::RunState(int32_t state, cGameActor* actor, tActorCommand* command) {
    if (Block() == nullptr || actor == nullptr || command == nullptr) return state;
    // The first frame of a state skips the arbitration. States entered by a return value depend on
    // this: Vulnerable, for one, makes no offer until it is the current state. When another state
    // wins, its number is returned and nothing is run in this call.
    if (!IsFirstFrame()) {
        const int32_t winner = ArbitrateState(state);
        if (winner != state) return winner;
    }
    switch (state) {
        case STATE_IDLE: return RunIdle(actor, command);
        case STATE_DEAD: return RunDead(actor, command);
        case STATE_CHASE: return RunChase(actor, command);
        case STATE_RELENT: return RunRelent(actor, command);
        case STATE_REACT_TO_HIT: return RunReactToHit(actor, command);
        case STATE_RETREAT: return RunRetreat(actor, command);
        case STATE_RETURN: return RunReturn(actor, command);
        case STATE_TAUNT: return RunTaunt(actor, command);
        case STATE_CLEAROUT: return RunClearout(actor, command);
        case STATE_MELEE: return RunMelee(actor, command);
        case STATE_CHARGE: return RunCharge(actor, command);
        case STATE_THROW_PLAYER: return RunThrowPlayer(actor, command);
        case STATE_SHOOT: return RunShoot(actor, command);
        // Without a winch node there is nowhere to kick: back to Idle.
        case STATE_WINDUP: return Node(NODE_WINCH, 0) != nullptr ? RunWindup(actor, command) : STATE_IDLE;
        case STATE_MINIGAME: return RunMinigame(actor, command);
        case STATE_SCRIPTED: return RunScripted(actor, command);
        case STATE_VULNERABLE: return RunVulnerable(actor, command);
        case STATE_INTERACTION: return RunInteraction(actor, command);
        default: return STATE_IDLE;
    }
}

// ---- The states ----

int32_t Logic::RunIdle(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    const cBossNode* stand = BattleNodeAt(mActiveScene, block->mStandNode);
    // Without a stand node he holds where he stands.
    const COORD3 point = stand != nullptr ? stand->mLocation : actor->GetPosition();
    const float heading = mTarget != nullptr ? HeadingBetween(actor->GetPosition(), mTarget->GetPosition())
                                             : actor->GetHeading();
    MoveTo(point, heading);
    if (block->RunOut(Data::T_KICK_WINCH) && Node(NODE_WINCH, 0) != nullptr) return STATE_WINDUP;
    // Once the idle animation has settled he stays in it, even if the chosen node shifts a little,
    // so he doesn't switch between walking and standing.
    if ((mMover != nullptr && mMover->HasArrived(1.0f)) || IsSettledIn(actor, ANIM_CASUAL_IDLE)) {
        RequestFacingTarget(command, ANIM_CASUAL_IDLE, PI);
        return STATE_IDLE;
    }
    const bool progress = Moving(actor, command);
    // Progress without being stuck is enough for this frame. Otherwise the destination becomes his
    // own position, so he turns to the target on the spot instead of pushing against an obstacle.
    if (progress && !(mMover != nullptr && mMover->IsStuck(mMover->mSteerPoint))) return STATE_IDLE;
    MoveToFacingActor(actor->GetPosition(), mTarget);
    Moving(actor, command);
    return STATE_IDLE;
}

int32_t Logic::RunDead(cGameActor* actor, tActorCommand* command) {
    (void)actor;
    // Forced on the first frame only, to break into whatever was playing. Forcing it on later
    // frames would ask for the death animation to start over.
    command->RequestAnimState(ANIM_DEAD).mForce = IsFirstFrame();
    return STATE_DEAD;
}

int32_t Logic::RunChase(cGameActor* actor, tActorCommand* command) {
    if (mTarget == nullptr) return STATE_IDLE;
    MoveTo(mTarget->GetPosition(), HeadingBetween(actor->GetPosition(), mTarget->GetPosition()));
    // The destination is set again on each frame, so it follows the target. When the mover makes
    // no progress, KC falls back to Idle instead of running in place.
    return Moving(actor, command) ? STATE_CHASE : STATE_IDLE;
}

int32_t Logic::RunRelent(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    // The choice between the two animations is drawn once on entry. The test for the end below
    // must look at the same animation that was requested, so the choice can't change midway.
    if (IsFirstFrame()) block->mKnockdownRelent = RandomFloat(1.0f) < Tuning().mChanceToKnockdownTaunt;
    mStateInfo->mChosenVariant = RandomInt(2);
    const int32_t anim = block->mKnockdownRelent ? ANIM_KNOCKDOWN_TAUNT : ANIM_RELENT;
    if (IsDone(actor, anim)) return STATE_IDLE;
    RequestFacingTarget(command, anim, FACING_TOLERANCE);
    return STATE_RELENT;
}

int32_t Logic::RunReactToHit(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    BossUtilClearScriptInfo(actor);
    const int32_t current = CurrentAnimState(actor);
    if (current == ANIM_WINCH_TAUNT && mCurrentStateDef != nullptr && mCurrentStateDef->mState == STATE_WINDUP)
        block->mRetreatRequest = true;
    // These four hits lead to the longer vulnerable state. Their flags are left set here on
    // purpose: RunVulnerable reads them to pick its animation and then clears them.
    if (block->mStunHit || block->mKickHit || block->mWallStun || block->mLostGrapple) return STATE_VULNERABLE;
    int32_t anim = ANIM_HIT;
    // A heavy hit or knockdown already playing is kept, so a later, lighter hit doesn't swap the
    // animation in the middle. Otherwise the knockdown flags outrank the freefall flag, and the
    // plain hit is what remains.
    if (current == ANIM_HEAVY_HIT || current == ANIM_KNOCKDOWN_STUN)
        anim = current;
    else if (block->mPlayerFlaggedHit || block->mMooseHeadHit)
        anim = ANIM_KNOCKDOWN_STUN;
    else if (block->mFreefallHit)
        anim = ANIM_HEAVY_HIT;
    if (IsDone(actor, anim)) {
        // The flags are cleared when the animation finishes, not when it starts, because the
        // choice above reads them on each frame.
        block->mPlayerFlaggedHit = block->mMooseHeadHit = block->mFreefallHit = false;
        return STATE_IDLE;
    }
    cBossGoal::tParams& request = command->RequestAnimState(anim);
    request.mNetworkSync = request.mDefaultForce = true;
    return STATE_REACT_TO_HIT;
}

// Returns a battle node index, or -1 when no node fits. A node must lie within the search band
// around KC and farther from the target than the set minimum; of those, the one nearest to KC
// wins. Unlike ChooseStandNode there is no fallback, and RunRetreat then goes back to Idle.
int32_t Logic::ChooseRetreatNode() const {
    const tKCBossTuning& tuning = Tuning();
    if (mActor == nullptr) return -1;
    const COORD3 boss = mActor->GetPosition();
    int32_t best = -1;
    float bestDistance = 0.0f;
    for (int32_t i = 0; i < mRetreatNodeCount; ++i) {
        const cBossNode* node = Node(NODE_RETREAT, i);
        if (node == nullptr) continue;
        const float band = Distance(node->mLocation, boss);
        if (band < tuning.mRetreatnodeMinSearchDist || band > tuning.mRetreatnodeMaxSearchDist) continue;
        if (mTarget != nullptr && !(FlatDistance(node->mLocation, mTarget->GetPosition()) >
                                    tuning.mRetreatnodeMinDistFromPlayer))
            continue;
        const float distance = FlatDistance(node->mLocation, boss);
        if (best < 0 || distance < bestDistance) {
            // Stores the battle index itself and not i, so the result can go straight to
            // BattleNodeAt.
            best = mRetreatNodes[i];
            bestDistance = distance;
        }
    }
    return best;
}

int32_t Logic::RunRetreat(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    const tKCBossTuning& tuning = Tuning();
    cNPCStatusInfo* npc = NPCStatus(actor);
    // The node is chosen once, so KC doesn't change his goal on the way as the target moves.
    // Clearing the damage and the request here stops the same causes from starting a second
    // retreat right after this one.
    if (IsFirstFrame()) {
        block->mDamageTaken = 0.0f;
        block->mRetreatRequest = false;
        block->Restart(Data::T_SWITCH_PROXY, tuning.mTimeBeforeSwitchProxy);
        ClearCandidateEngagements();
        block->mRetreatNode = ChooseRetreatNode();
    }
    const cBossNode* node = BattleNodeAt(mActiveScene, block->mRetreatNode);
    if (node == nullptr) return STATE_IDLE;
    MoveToFacingActor(node->mLocation, mTarget);
    const auto switchProxy = [npc] {
        if (npc != nullptr) npc->mProxySwitch = true;
    };
    if (block->RunOut(Data::T_SWITCH_PROXY)) switchProxy();
    // The end of the leap must be tested before the settled test. From here the retreat carries on
    // as the return, which hides him and brings him back.
    if (IsDone(actor, ANIM_LEAP_OFF)) return STATE_RETURN;
    // Once the leap is under way the walking part below is skipped, so drifting out of the node's
    // range can't put him back into locomotion.
    if (IsSettledIn(actor, ANIM_LEAP_OFF)) {
        switchProxy();
        command->RequestAnimState(ANIM_LEAP_OFF);
        return STATE_RETREAT;
    }
    const COORD3 goal = mMover != nullptr ? mMover->mTarget : node->mLocation;
    if (FlatDistance(actor->GetPosition(), goal) > tuning.mRetreatnodeMaxRange) {
        const bool progress = Moving(actor, command);
        // He gives up the walk when the mover stops making progress or when the target has entered
        // the boss minigame.
        return progress && !IsInBossMinigame(mTarget) ? STATE_RETREAT : STATE_IDLE;
    }
    switchProxy();
    RequestWithHeading(command, ANIM_LEAP_OFF, NodeYaw(node), PI);
    return STATE_RETREAT;
}

// Prefers a node behind the target's back, then the farthest node in the search band, then the
// first return node. The first node is also the answer with no target or a target in the minigame.
// It returns null when that first node can't be found, and RunReturn then uses the place where KC
// left the stage.
const cBossNode* Logic::ChooseReturnNode() const {
    const tKCBossTuning& tuning = Tuning();
    const cBossNode* first = Node(NODE_RETURN, 0);
    if (first == nullptr || mTarget == nullptr || IsInBossMinigame(mTarget)) return first;
    const COORD3 target = mTarget->GetPosition();
    const cBossNode* band[MAX_NODES] = {};
    int32_t count = 0;
    for (int32_t i = 0; i < mReturnNodeCount; ++i) {
        const cBossNode* node = Node(NODE_RETURN, i);
        if (node == nullptr) continue;
        const float distance = Distance(node->mLocation, target);
        if (distance >= tuning.mReturnnodeMinSearchDist && distance <= tuning.mReturnnodeMaxSearchDist)
            band[count++] = node;
    }
    if (count == 0) return first;
    const cBossNode* best = nullptr;
    float bestDistance = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        const cBossNode* node = band[i];
        // Compares the direction from the node to the target with the way the target faces. A node
        // straight behind gives a difference near 0, one straight ahead gives about PI, so a small
        // angle means KC lands out of the player's view.
        const float behind = std::fabs(AngleDifference(HeadingBetween(node->mLocation, target), mTarget->GetHeading()));
        const float distance = FlatDistance(node->mLocation, target);
        if (!(behind < RETURN_BEHIND_ANGLE) || !(distance > tuning.mReturnnodeMinDistFromPlayer)) continue;
        if (best == nullptr || distance < bestDistance) {
            best = node;
            bestDistance = distance;
        }
    }
    // Nothing suitable lies behind the target, so distance decides among the nodes of the band.
    if (best != nullptr) return best;
    const cBossNode* farthest = FindFarthestNode(target, band, count, 0.0f, FAR_SEARCH);
    return farthest != nullptr ? farthest : first;
}

int32_t Logic::RunReturn(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    cNPCStatusInfo* npc = NPCStatus(actor);
    if (npc != nullptr)
        for (bool& flag : npc->mBossReturnFlags) flag = true;
    if (IsFirstFrame()) {
        block->Restart(Data::T_RETURN_HIDING, Tuning().mReturnTime);
        // Where he left the stage, for a stage without return nodes.
        if (actor->GetPosition().y > HIDDEN_POINT.y) block->mLeftStageAt = actor->GetPosition();
        const cBossNode* node = ChooseReturnNode();
        block->mReturnPoint = node != nullptr ? node->mLocation : block->mLeftStageAt;
        block->mReturnHeading = node != nullptr ? NodeYaw(node) : actor->GetHeading();
    }
    // While he hides, the position is written to both the status info and the actor, so the two
    // agree, and the mover is aimed at the same spot. Otherwise it would still be steering for the
    // retreat node.
    if (!block->RunOut(Data::T_RETURN_HIDING)) {
        actor->GetStatusInfo().mPosition = HIDDEN_POINT;
        actor->SetPosition(HIDDEN_POINT);
        MoveTo(actor->GetPosition(), actor->GetHeading());
        Moving(actor, command);
        return STATE_RETURN;
    }
    if (IsDone(actor, ANIM_LEAP_ON)) return STATE_IDLE;
    if (!tActorCommand::IsInAnimState(actor, ANIM_LEAP_ON)) {
        // The landing is chosen as the leap begins, against where the target stands then.
        const cBossNode* node = ChooseReturnNode();
        block->mReturnPoint = node != nullptr ? node->mLocation : block->mLeftStageAt;
        block->mReturnHeading = node != nullptr ? NodeYaw(node) : block->mReturnHeading;
    }
    // The landing point and heading come from the record, so they stay fixed during the leap, even
    // when the player moves.
    cBossGoal::tParams& request = RequestWithHeading(command, ANIM_LEAP_ON, block->mReturnHeading, PI);
    request.mPosition = block->mReturnPoint;
    request.mSetPosition = true;
    request.mForce = true;
    return STATE_RETURN;
}

int32_t Logic::RunTaunt(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    if (IsFirstFrame()) {
        int32_t variant = RandomInt(3);
        // Redraws until the taunt differs from the last one, up to the cap. If the last was 2 and
        // the draws keep giving 2, the next line makes it (2 + 1) % 3 = 0, so the same taunt is
        // not played twice in a row.
        for (int32_t i = 0; i < MAX_VARIANT_DRAWS && variant == block->mTauntVariant; ++i) variant = RandomInt(3);
        if (variant == block->mTauntVariant) variant = (variant + 1) % 3;
        block->mTauntVariant = variant;
    }
    if (IsDone(actor, ANIM_TAUNT)) {
        block->Restart(Data::T_TAUNT_COOLDOWN, Tuning().mTauntCooldownTime);
        return STATE_IDLE;
    }
    // If the mover has not arrived, he goes on walking and the taunt waits. A taunt that has
    // settled is not broken off for this.
    if (!(mMover != nullptr && mMover->HasArrived(1.0f)) && !IsSettledIn(actor, ANIM_TAUNT)) {
        Moving(actor, command);
        return STATE_TAUNT;
    }
    mStateInfo->mChosenVariant = block->mTauntVariant;
    RequestFacingTarget(command, ANIM_TAUNT, FACING_TOLERANCE);
    return STATE_TAUNT;
}

int32_t Logic::RunClearout(cGameActor* actor, tActorCommand* command) {
    // A finished clearout leads to a retreat, whose first frame clears the engagements that had
    // lasted too long.
    if (IsDone(actor, ANIM_CLEAROUT)) return STATE_RETREAT;
    command->RequestAnimState(ANIM_CLEAROUT).mTarget = mTarget;
    return STATE_CLEAROUT;
}

int32_t Logic::RunMelee(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    const tKCBossTuning& tuning = Tuning();
    if (IsFirstFrame()) {
        // A target in the minigame gets the crashing-down attack, even if it was the last one
        // used. The refusal rules below apply to other targets.
        int32_t variant = tuning.mMeleeCrashingdownEnum;
        if (!IsInBossMinigame(mTarget)) {
            const bool near = FlatDistanceToTarget() < tuning.mMeleeHurrahMinRange;
            // Refuses the last variant used and, at close range, the hurrah attack. At most two of
            // the five are refused, so the fallback can find one that is allowed.
            const auto refused = [&](int32_t v) {
                return v == block->mMeleeVariant || (near && v == tuning.mMeleeHurrahEnum);
            };
            variant = RandomInt(5);
            for (int32_t i = 0; i < MAX_VARIANT_DRAWS && refused(variant); ++i) variant = RandomInt(5);
            // Past the draws, the first variant allowed.
            for (int32_t v = 0; v < 5 && refused(variant); ++v) variant = v;
        }
        block->mMeleeVariant = variant;
        mStateInfo->mChosenVariant = variant;
    }
    if (mTarget == nullptr) return STATE_IDLE;
    MoveTo(mTarget->GetPosition(), HeadingBetween(actor->GetPosition(), mTarget->GetPosition()));
    if (IsDone(actor, ANIM_MELEE)) return STATE_IDLE;
    // Outside the attack's distance and facing band he keeps walking towards the target. A swing
    // that has settled is played out even if the target steps away.
    if (!IsSettledIn(actor, ANIM_MELEE) && !IsInStateDistanceBandAndFacingOfKind(actor, mTarget, KIND, STATE_MELEE))
        return Moving(actor, command) ? STATE_MELEE : STATE_IDLE;
    RequestFacingTarget(command, ANIM_MELEE, FACING_TOLERANCE);
    return STATE_MELEE;
}

// The gun's visibility leads through the state: hidden and wanted, he draws; visible and wanted,
// he turns and fires; visible and no longer wanted, he puts it away; hidden and no longer wanted,
// he goes to Idle. Update changes the visibility on the animations' events.
int32_t Logic::RunShoot(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    const tKCBossTuning& tuning = Tuning();
    if (IsFirstFrame()) block->mShots = 0;
    cDynamicProp* gun = GetGun();
    if (mTarget != nullptr && gun != nullptr && gun->mTransform != nullptr) {
        // Aims from the gun at the tracker's smoothed position, not at the target's present one,
        // so a moving player is led by the lag in mShootLagRate.
        COORD3 aim = block->mTracker.mSmoothed - gun->mTransform->mPosition;
        // A draw at or above mAccuracy counts as a miss and turns the aim within the spread angle.
        // The length is tested before the division, because a zero vector has no direction to
        // scale.
        if (!(RandomFloat(1.0f) < tuning.mAccuracy)) {
            aim = RandomDirectionInRing(aim, tuning.mSpreadAngle, 0.0f);
            const float length = aim.Length();
            if (length > 0.0f) aim = aim * (1.0f / length);
        }
        block->mAim = aim;
    }
    if (IsDone(actor, ANIM_SHOOT)) ++block->mShots;
    const bool drawn = IsGunDrawn();
    if (!block->mShootWanted) {
        if (!drawn) return STATE_IDLE;
        // The state is kept until the gun is hidden. Leaving at once would have ArbitrateState
        // call it back at 18 for the gun still in sight.
        command->RequestAnimState(ANIM_HOLSTER_GUN);
        block->Restart(Data::T_TAUNT_COOLDOWN, tuning.mTauntCooldownTime);
        return STATE_SHOOT;
    }
    if (drawn) {
        if (IsFacingTowards(actor, mTarget, tuning.mFacingActorAngle)) {
            RequestFacingTarget(command, ANIM_SHOOT, FACING_TOLERANCE);
        } else {
            MoveToFacingActor(actor->GetPosition(), mTarget);
            Moving(actor, command);
        }
        return STATE_SHOOT;
    }
    RequestFacingTarget(command, ANIM_UNHOLSTER_GUN, PI);
    block->Restart(Data::T_TAUNT_COOLDOWN, tuning.mTauntCooldownTime);
    return STATE_SHOOT;
}

int32_t Logic::RunScripted(cGameActor* actor, tActorCommand* command) {
    // A waiting scripted action comes first. Only when none is left does the result of the grapple
    // decide between the winch kicks and Idle.
    if (TakeOverRequest(actor, command)) return STATE_SCRIPTED;
    Data* block = Block();
    if (!block->mGrappleWon) return STATE_IDLE;
    if (Node(NODE_WINCH, 0) != nullptr) return STATE_WINDUP;
    // A won grapple on a stage without a winch has nothing to kick.
    block->mGrappleWon = false;
    return STATE_IDLE;
}

int32_t Logic::RunVulnerable(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    const tBossStateDef* def = GetBossStateDefOf(actor, STATE_VULNERABLE);
    const float maxTime = def != nullptr ? def->mMaxTime : 0.0f;
    // The state's own time limit ends the stun even if the animation is still running. The
    // locomotion is forced here so that it breaks into that animation. A missing definition or a
    // limit of 0 means no time limit.
    if (maxTime > 0.0f && IsStateTimeAbove(maxTime)) {
        MoveTo(actor->GetPosition(), actor->GetHeading());
        Moving(actor, command, true);
        return STATE_IDLE;
    }
    const bool queued = actor->GetStatusInfo().mPendingHit;
    if (IsFirstFrame()) {
        // Turns the hit flags into one kind, an index into ANIMS below. When several are set, the
        // first in this order wins: stun, kick, wall, lost grapple. The flags are then cleared so
        // the next reaction starts fresh, while the kind stays for the following frames.
        block->mVulnerableKind = block->mStunHit ? 1 : block->mKickHit ? 2 : block->mWallStun ? 3 : block->mLostGrapple ? 4 : 0;
        block->mStunHit = block->mKickHit = block->mWallStun = block->mLostGrapple = false;
    } else if (queued) {
        // A new hit during the state changes it to the plain stun, and the request below is forced
        // so that the animation starts again.
        block->mVulnerableKind = 1;
    }
    constexpr int32_t ANIMS[] = {0, ANIM_STUN, ANIM_KICK_STUN, ANIM_CHARGE_STUN, ANIM_MINIGAME_WIN};
    const int32_t kind = std::clamp(block->mVulnerableKind, 0, 4);
    // Kind 0 means the state was entered without a matching flag. There is no animation for it, so
    // he goes straight back to Idle.
    if (kind == 0) return STATE_IDLE;
    if (IsDone(actor, ANIMS[kind])) return STATE_IDLE;
    command->RequestAnimState(ANIMS[kind]).mForce = queued;
    return STATE_VULNERABLE;
}

// The fireworks start is the boss logics' shared interaction.
int32_t Logic::RunInteraction(cGameActor* actor, tActorCommand* command) { return PlayInteraction(actor, command); }

// ---- Changes of state ----

void Logic::UndoGrab() {
    cGameActor* boss = mActor;
    BossUtilEndBossMinigame(boss, mTarget, false);
    BossUtilClearAnimPartner(boss, mTarget);
    BossUtilEndCollisionGroup(boss);
    BossUtilEndCollisionGroup(mTarget);
    BossUtilClearScriptInfo(boss);
    BossUtilClearScriptInfo(mTarget);
}

void Logic::OnStateChange(int32_t oldState, int32_t newState) {
    Data* block = Block();
    if (block == nullptr || mActor == nullptr) return;
    cNPCStatusInfo* npc = NPCStatus(mActor);
    const auto clearReturnFlags = [npc] {
        if (npc != nullptr)
            for (bool& flag : npc->mBossReturnFlags) flag = false;
    };
    // A retreat that goes on into the return keeps the flags, because RunReturn sets them on each
    // of its frames. They are cleared at the end of the return or when the retreat is broken off.
    if (oldState == STATE_RETURN || (oldState == STATE_RETREAT && newState != STATE_RETURN)) clearReturnFlags();
    if (oldState == STATE_WINDUP && newState != STATE_WINDUP) clearReturnFlags();
    if (oldState == STATE_MINIGAME) {
        if (cCameraDirector* camera = mActiveScene != nullptr ? mActiveScene->GetCameraDirector() : nullptr)
            camera->RestoreDefaultMode();
        // The scripted state is the grapple's normal continuation and still needs the pairing.
        // Another exit undoes the grab.
        if (newState != STATE_SCRIPTED) UndoGrab();
    }
    if ((oldState == STATE_CHARGE && newState != STATE_THROW_PLAYER) || oldState == STATE_SCRIPTED)
        BossUtilEndCollisionGroup(mActor);
    // Going on to the minigame keeps the hold on the player. A throw that ends in another way lets
    // go of both.
    if (oldState == STATE_THROW_PLAYER && newState != STATE_MINIGAME) UndoGrab();
    // Coming from Shoot is left out, since RunShoot restarts this wait itself while drawing and
    // holstering.
    if (newState == STATE_IDLE && oldState != STATE_SHOOT)
        block->Restart(Data::T_TAUNT_COOLDOWN, Tuning().mTauntCooldownTime);
}

// ---- The target choice ----

bool Logic::ShouldSwitchTarget(cGameActor* candidate) {
    // A scripted action waiting on KC is tied to its present partner, so the target is held while
    // one exists.
    if (mActor != nullptr && mActor->GetStatusInfo().HasAnimRequest()) return false;
    switch (CurrentStateId()) {
        case STATE_CLEAROUT:
        case STATE_MELEE:
        case STATE_CHARGE:
        case STATE_THROW_PLAYER:
        case STATE_SHOOT:
        case STATE_MINIGAME:
        // These states have committed to one player, through an attack, a grab or an aimed gun.
        // Changing the target partway would leave the pairing and its clean-up in UndoGrab
        // pointing at the wrong actor.
        case STATE_SCRIPTED: return false;
        default: return cNPCAIBossLogic::ShouldSwitchTarget(candidate);
    }
}

void Logic::ScoreTarget(tBossTargetCandidate& candidate) {
    const cGameActor* actor = CandidateActor(candidate);
    // The player in the minigame gets a fixed score and skips the usual scoring, so distance and
    // damage don't affect it.
    if (actor != nullptr && actor->IsPlayer() && IsInBossMinigame(actor)) {
        candidate.mScore = static_cast<int32_t>(MINIGAME_TARGET_SCORE);
        return;
    }
    cNPCAIBossLogic::ScoreTarget(candidate);
}

// ---- The hit events ----

void Logic::OnPlayerKnockedA(tAIWord attacker, tAIWord victim, tAIWord weapon, tAIWord hitType, tAIWord damage,
                             tAIWord detail) {
    cGameActor* boss = ActorOf(attacker);
    cGameActor* player = ActorOf(victim);
    // The event can name another boss or a victim that can't be resolved. These tests come before
    // any change to the record or the base logic.
    if (!IsMyBoss(boss) || player == nullptr || Battle() == nullptr) return;
    Data* block = Block();
    if (block == nullptr) return;
    cNPCAIBossLogic::OnPlayerKnockedA(attacker, victim, weapon, hitType, damage, detail);
    const bool inMinigame = IsInBossMinigame(player);
    // Set anew by each hit that gets here, so a later hit on a player outside the minigame
    // withdraws an earlier request. A request becomes the throw state at the next arbitration.
    block->mGrabRequest = inMinigame && !block->mBossFlaggedHit;
    cBattleKC* battle = Battle();
    cDynamicProp* special = battle->GetSpecialProp();
    if (inMinigame && special != nullptr && player->GetStatusInfo().GetHeldObject() == special)
        if (cAIManager* ai = mActiveScene != nullptr ? mActiveScene->GetAIManager() : nullptr)
            ai->OnNotify23(player, special);
    const auto* at = reinterpret_cast<const COORD3*>(detail);
    // The charge must be both the reported hit type and the animation now playing, so a late
    // report after the charge has ended doesn't count as a grab.
    if (static_cast<int32_t>(hitType) == HIT_TYPE_CHARGE && CurrentAnimState(boss) == ANIM_CHARGE) {
        block->mGrabHit = true;
        const COORD3 point = at != nullptr ? *at : player->GetPosition();
        dbLog("[BOSS] KC's charge hit player %d at (%.2f, %.2f, %.2f)\n", player->GetPlayerIndex(), double(point.x),
              double(point.y), double(point.z));
        cAudioManager::Instance().PostEventByName("KCMicGrabHitBody");
    }
    // A hit in this variant that arrives without a weapon is credited to the object KC holds. The
    // pointer is converted to cProp first, because a base class address can differ from that of
    // the derived object and the word carries no type.
    if (mStateInfo->mChosenVariant == HELD_OBJECT_VARIANT && weapon == 0) {
        if (cAVManager* av = mActiveScene != nullptr && mActiveScene->GetAIManager() != nullptr
                                 ? mActiveScene->GetAIManager()->GetAVManager()
                                 : nullptr) {
            cDynamicProp* held = boss->GetStatusInfo().GetHeldObject();
            av->OnPlayerKnockedA(attacker, victim, reinterpret_cast<tAIWord>(static_cast<cProp*>(held)), hitType,
                                 damage, detail);
        }
    }
    if (CurrentAnimState(boss) != ANIM_LOCOMOTION) cAudioManager::Instance().PostEventByName("KCMicHitBody");
}

void Logic::OnWeaponHitObjectB(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType, float damage,
                               const COORD3* detail) {
    (void)detail;
    if (!IsMyBoss(victim) || Battle() == nullptr) return;
    Data* block = Block();
    if (block == nullptr) return;
    // Damage is counted before the attacker is tested, so damage without an attacker still counts
    // towards the retreat.
    AccumulateDamage(attacker, victim, hitType, damage);
    block->mDamageTaken += damage;
    const int32_t anim = CurrentAnimState(victim);
    // Kept apart from the retreat total: this counts damage taken during the grapple and the winch
    // loop.
    if (anim == ANIM_MINIGAME || anim == ANIM_WINCH_LOOP) block->mGrappleDamage += damage;
    if (attacker == nullptr) return;
    const bool opening = IsFacingTowards(victim, attacker, PI) && HasEvent(victim, EVENT_OPENING);
    const int32_t by = CurrentAnimState(attacker);
    // These four flags are written anew by each hit with an attacker, so they describe the latest
    // hit. RunReactToHit picks its animation from them.
    block->mFreefallHit = by == ANIM_PLAYER_FREEFALL_ATTACK;
    block->mKickHit = opening && by == ANIM_PLAYER_KICK;
    // A stun needs the opening event and an attack without a weapon that is neither the freefall
    // attack nor the kick, as those two have flags of their own.
    block->mStunHit = opening && by != ANIM_PLAYER_FREEFALL_ATTACK && by != ANIM_PLAYER_KICK && weapon == nullptr;
    block->mMooseHeadHit = !block->mStunHit && cBattleKC::IsElkHorn(weapon) &&
                           (by == ANIM_PLAYER_ATTACK_CHARGE_IDLE || by == ANIM_PLAYER_ATTACK_SEQUENCE);
    // Struck with the horn while charging or winding up to it, KC throws the player back. The
    // heading runs from KC to the player, so the player flies away from him, with the hit's own
    // damage passed on.
    if (block->mMooseHeadHit && (anim == ANIM_CHARGE || anim == ANIM_CHARGE_TELEGRAPH) && attacker->IsPlayer())
        attacker->GetStatusInfo().RequestReaction(
            REACTION_THROWN_BACK, HeadingBetween(victim->GetPosition(), attacker->GetPosition()), damage);
}

// ---- The KC events ----

namespace {

// The KC block of a boss of KC's kind, for the events that name it; null for any other actor.
cNPCAIKCStateData* KCBlockOf(cGameActor* boss) {
    // The kind is checked before the cast. Another boss keeps a different block, and reading it as
    // KC's would be undefined.
    cNPCStatusInfo* npc = boss != nullptr ? boss->GetNPCStatusInfo() : nullptr;
    if (npc == nullptr || npc->mBossStateInfo.mKind != cNPCAIKCLogic::KIND) return nullptr;
    return static_cast<cNPCAIKCStateData*>(npc->mBossStateInfo.GetKindBlock(cNPCAIKCLogic::KIND));
}

}  // namespace

void Logic::OnKCPairStarted(cGameActor* player, cGameActor* boss) {
    (void)player;
    // Clears the last grapple's result as a new one starts, so an old win can't be read as the
    // outcome of this one.
    if (cNPCAIKCStateData* block = KCBlockOf(boss)) block->mMinigameResult = 0;
}

void Logic::OnKCPairEnded(cGameActor* player, cGameActor* boss, int32_t phase) {
    (void)player;
    cNPCAIKCStateData* block = KCBlockOf(boss);
    if (block == nullptr) return;
    // Accepts just the three result phases, 3 to 5. Another value is logged and leaves the stored
    // result as it was, which is 0 if the pair's start was seen.
    if (phase >= RESULT_PLAYER_WON && phase <= RESULT_BOSS_WON)
        block->mMinigameResult = phase;
    else
        dbLog("[BOSS] KC's grapple ended with phase %d, outside 3..5: no result kept\n", phase);
}

void Logic::OnFireworks(tAIWord type, tAIWord point) {
    (void)point;
    const int32_t kind = static_cast<int32_t>(type);
    cBattleKC* battle = Battle();
    // The number arrives as a plain word, so it is checked before use. ChooseFireworkSide sends 1
    // for right and 2 for left; 0 is accepted as well.
    if (battle == nullptr || kind < 0 || kind > 2) return;
    // The volley holds the winch kicks from this frame on, before the battle's copy of its flag.
    if (cNPCAIKCStateData* block = KCBlockOf(battle->GetBossActor(cBattleKC::SLOT_KC))) block->mKicksHeld = true;
}

// Returns how many zones were drawn, leaving out those that resolve to null. A zone's colour shows
// whether KC stands inside it, tested with the same call IsInArea uses.
int32_t Logic::DebugDisplay(cZoneDebugDrawer& drawer) {
    if (!Tuning().mDebugRender || mActor == nullptr) return 0;
    int32_t lines = 0;
    const auto draw = [&](const cMarkedZone* zone) {
        if (zone == nullptr) return;
        const bool inside = IsPointInMarkedZone(zone, mActor->GetPosition(), false);
        zone->DebugDraw(inside ? DEBUG_INSIDE_COLOUR : DEBUG_OUTSIDE_COLOUR, drawer);
        ++lines;
    };
    for (int32_t i = 0; i < mNoThrowZoneCount; ++i) draw(NoThrowZone(i));
    draw(AreaZone());
    return lines;
}

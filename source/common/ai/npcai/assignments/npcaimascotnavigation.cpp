// The mascot's way round its arena: the battle's floor node, patrols, grottos, stairs and jump nodes read
// once, the floor level and zone class of a point, the patrol choice and walk, the chase, the better
// position, the three jumps with their run-up and flight, the stair climb, and the clear line and jump
// arc cast through the battle's query phantom.
#include <algorithm>
#include <cmath>

#include "library/physicslib/common/physicsobject.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/battlemanager/battleinterface.h"
#include "source/common/ai/battlemanager/battleutil.h"
#include "source/common/ai/npcai/assignments/npcaimascotlogic.h"
#include "source/common/ai/npcai/bossstates/bosskindblocks.h"
#include "source/common/ai/npcai/bossstates/npcaibossmover.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/util/bossgeometry.h"
#include "source/common/ai/npcai/util/bossnodes.h"
#include "source/common/ai/npcai/util/npcaiaudioutil.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/assets/levelobjects.h"
#include "source/common/core/scene.h"

namespace {

using Logic = cNPCAIMascotLogic;

// Half a turn in radians; ClampedTurn holds both turn limits handed to the mover within this
// range.
constexpr float HALF_TURN = 3.14159265f;
constexpr const char* JUMP_SOUND = "RerodiMascotJumpDown";

using bossgeometry::FlatDistanceSq;
using bossgeometry::HeadingFromTo;

// A tuned limit of 4.0 comes out as 3.14159265 and one of -4.0 as its negative, so a bad tuning
// value never asks for more than half a turn.
float ClampedTurn(float angle) { return std::clamp(angle, -HALF_TURN, HALF_TURN); }

// The unit horizontal vector from a to b; zero when they stand on one spot.
COORD3 FlatUnit(const COORD3& from, const COORD3& to) {
    const float dx = to.x - from.x;
    const float dz = to.z - from.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    // The length test keeps two points on one vertical line from dividing by zero. Callers that
    // need a real direction must handle the zero vector, as TakeOffPoint does.
    return length > 0.0f ? COORD3(dx / length, 0.0f, dz / length) : COORD3(0.0f, 0.0f, 0.0f);
}

// A marked zone's index in the battle's loaded list and back; -1 and null for none.
int32_t ZoneIndexOf(const cBattleAssetManager* assets, const void* levelZone) {
    if (assets == nullptr || levelZone == nullptr) return -1;
    const tSpawnedList& zones = assets->GetList(cBattleAssetManager::SPAWNED_MARKED_ZONES);
    for (int32_t i = 0; zones.mObjects != nullptr && i < zones.mCount; ++i)
        if (zones.mObjects[i] == levelZone) return i;
    return -1;
}

// The index is checked against the list's present count, so one held from before the battle's data
// was read again gives null instead of reading past the end.
const cMarkedZone* ZoneAt(const cBattleAssetManager* assets, int32_t index) {
    if (assets == nullptr || index < 0) return nullptr;
    const tSpawnedList& zones = assets->GetList(cBattleAssetManager::SPAWNED_MARKED_ZONES);
    if (zones.mObjects == nullptr || index >= zones.mCount || zones.mObjects[index] == nullptr) return nullptr;
    return static_cast<const cLevelMarkedZone*>(zones.mObjects[index])->mObject;
}

bool IsNodeOfType(const cBossNode* node, int32_t type) { return node != nullptr && node->mNodeType == type; }

}  // namespace

// ---- Shared steps ----

bool Logic::IsFirstFrame() const { return mStateInfo != nullptr && mStateInfo->mStateChanged; }

// The point is written to the status info as well as to the actor, so the two positions agree
// after the mascot is moved without walking.
void Logic::PlaceMascot(cGameActor* actor, const COORD3& point, float heading) {
    if (actor == nullptr) return;
    actor->GetStatusInfo().mPosition = point;
    actor->SetPosition(point);
    actor->SetHeading(heading);
}

// ---- The arena ----

void Logic::LoadArena() {
    const cBattleInterface* battle = GetActiveBattle();
    if (battle == nullptr) return;
    const cBattleAssetManager* assets = mActiveScene != nullptr ? mActiveScene->GetBattleAssetManager() : nullptr;
    // The stale check must come before the searches: each block below looks only for what is still
    // empty, and ClearArena is what makes it empty again. It also lets repeated calls fill in
    // whatever an earlier one did not find.
    if (IsArenaStale()) {
        dbLog("[BOSS] Mascot arena: the battle's data changed, read again\n");
        ClearArena();
    }
    // Counted after the clearing, so a reload starts from 0 and is logged even when it finds
    // exactly as many objects as were held before.
    const int32_t before = ArenaObjectCount();
    if (mFloorNode < 0) {
        cLevelBossNode* found = nullptr;
        if (battle->FindNodes(KIND, NODE_FLOOR, &found, 1) > 0) mFloorNode = BattleNodeIndexOf(mActiveScene, found);
    }
    if (mPatrolCount == 0 || mClimbCount == 0) {
        cLevelPatrolPath* found[MAX_PATHS_LOOKED_AT] = {};
        const int32_t count = battle->FindPatrolPaths(KIND, found, MAX_PATHS_LOOKED_AT);
        // Both flags are taken before the loop. Testing the counts inside it would stop the
        // filling after the first record, since the count is then no longer 0.
        const bool patrols = mPatrolCount == 0;
        const bool climbs = mClimbCount == 0;
        for (int32_t i = 0; i < count; ++i) {
            const cPatrolPath* path = found[i] != nullptr ? found[i]->mObject : nullptr;
            if (path == nullptr) continue;
            if (path->mPathType == PATH_STAIRS) {
                // A climb walks from its first point to its second: a stair of fewer is no climb.
                if (!climbs || mClimbCount >= NUM_CLIMBS || path->mNumPoints < 2) continue;
                // Bind must yield two points as well, because RunClimbUp reads points 0 and 1. A
                // record that binds fewer is dropped and its slot stays open for the next path.
                tPatrolPathRecord record;
                if (record.Bind(assets, found[i]) >= 2) mClimbs[mClimbCount++] = record;
            } else if (patrols && mPatrolCount < NUM_PATROLS) {
                // One point is enough for a patrol. Paths of every type but stairs are stored
                // here, and ChoosePatrol sorts out the type later.
                tPatrolPathRecord record;
                if (record.Bind(assets, found[i]) > 0) mPatrols[mPatrolCount++] = record;
            }
        }
    }
    if (mGrottoCount == 0) {
        cLevelMarkedZone* found[MAX_ZONES_LOOKED_AT] = {};
        const int32_t count = battle->FindZones(KIND, found, MAX_ZONES_LOOKED_AT);
        for (int32_t i = 0; i < count && mGrottoCount < NUM_GROTTOS; ++i) {
            const cMarkedZone* zone = found[i] != nullptr ? found[i]->mObject : nullptr;
            // The zone is held by its place in the battle's list, not by pointer, so a later read
            // of the data can be noticed. A zone missing from that list gives -1 and is left out.
            const int32_t index = ZoneIndexOf(assets, found[i]);
            if (zone != nullptr && zone->mZoneType == ZONE_GROTTO && index >= 0) mGrottoZones[mGrottoCount++] = index;
        }
    }
    // The first slot stands for the whole set: slots are filled from 0 upward, so a negative first
    // entry means that none have been loaded yet.
    if (mBetterPositionNodes[0] < 0) {
        cLevelBossNode* found[NUM_BETTER_POSITIONS] = {};
        const int32_t count = battle->FindNodes(KIND, NODE_BETTER_POSITION, found, NUM_BETTER_POSITIONS);
        for (int32_t i = 0; i < count; ++i) mBetterPositionNodes[i] = BattleNodeIndexOf(mActiveScene, found[i]);
    }
    // Fills one kind of jump. The flag is set once any node turns up and ends further searches
    // until ClearArena; nodes beyond the record capacity are dropped. Each record is reset first
    // so no old score stays with a new node.
    const auto loadJumps = [&](int32_t type, tMascotJumpRecord* records, int32_t capacity, bool& loaded) {
        if (loaded) return;
        cLevelBossNode* found[MAX_JUMP_NODES_LOOKED_AT] = {};
        const int32_t count = battle->FindNodes(KIND, type, found, MAX_JUMP_NODES_LOOKED_AT);
        loaded = count > 0;
        for (int32_t i = 0; i < count && i < capacity; ++i) {
            records[i] = tMascotJumpRecord();
            records[i].mNode = BattleNodeIndexOf(mActiveScene, found[i]);
        }
    };
    loadJumps(NODE_JUMP_UP, mJumpUp, NUM_JUMP_UP, mJumpUpLoaded);
    loadJumps(NODE_JUMP_DOWN, mJumpDown, NUM_JUMP_DOWN, mJumpDownLoaded);
    // Logged only when the total changed, so calling this again and again does not fill the log.
    if (ArenaObjectCount() != before)
        dbLog(
            "[BOSS] Mascot arena: floor node %s, %d patrols, %d grottos, %d climbs, %d better positions, "
            "%d jump-up, %d jump-down\n",
            FloorNode() != nullptr ? "found" : "none", mPatrolCount, mGrottoCount, mClimbCount, CountBetterPositions(),
            CountJumps(mJumpUp, NUM_JUMP_UP), CountJumps(mJumpDown, NUM_JUMP_DOWN));
}

// The pointer is looked up from the index on each call and may be null. Callers test it each time
// rather than keeping it.
const cBossNode* Logic::FloorNode() const { return BattleNodeAt(mActiveScene, mFloorNode); }

// The range check lets a choice of -1 through as null, which RunGetBetterPosition relies on when
// no node was chosen.
const cBossNode* Logic::BetterPositionNode(int32_t index) const {
    return index >= 0 && index < NUM_BETTER_POSITIONS ? BattleNodeAt(mActiveScene, mBetterPositionNodes[index])
                                                      : nullptr;
}

// The bound is the number of grottos loaded, not the size of the array, so slots that were never
// filled are not looked up.
const cMarkedZone* Logic::GrottoZone(int32_t index) const {
    const cBattleAssetManager* assets = mActiveScene != nullptr ? mActiveScene->GetBattleAssetManager() : nullptr;
    return index >= 0 && index < mGrottoCount ? ZoneAt(assets, mGrottoZones[index]) : nullptr;
}

const cBossNode* Logic::JumpNode(const tMascotJumpRecord& record) const {
    // The grotto jump has no node in the battle. This marker leads to the mascot's own node, which
    // RunJumpUtility fills on its first frame, so RunJump can serve all three jumps in the same
    // way.
    if (record.mNode == tMascotJumpRecord::GROTTO_NODE) return &mGrottoJumpNode;
    return BattleNodeAt(mActiveScene, record.mNode);
}

// Counts the slots whose node can still be found, not the slots that hold an index, so the total
// falls when nodes go away.
int32_t Logic::CountBetterPositions() const {
    int32_t found = 0;
    for (int32_t i = 0; i < NUM_BETTER_POSITIONS; ++i) found += BetterPositionNode(i) != nullptr ? 1 : 0;
    return found;
}

int32_t Logic::CountJumps(const tMascotJumpRecord* records, int32_t count) const {
    int32_t found = 0;
    for (int32_t i = 0; i < count; ++i) found += JumpNode(records[i]) != nullptr ? 1 : 0;
    return found;
}

// A battle whose data was read again (started anew while the mascot lives) may have other objects at
// the held indices, or none: every held index must still name an object of its own kind.
bool Logic::IsArenaStale() const {
    // A negative index holds nothing and cannot be stale. A held index is stale when its node is
    // gone or is now of another type; a different node of the same type passes.
    const auto wrongNode = [&](int32_t index, int32_t type) {
        return index >= 0 && !IsNodeOfType(BattleNodeAt(mActiveScene, index), type);
    };
    if (wrongNode(mFloorNode, NODE_FLOOR)) return true;
    for (int32_t index : mBetterPositionNodes)
        if (wrongNode(index, NODE_BETTER_POSITION)) return true;
    for (const tMascotJumpRecord& record : mJumpUp)
        if (wrongNode(record.mNode, NODE_JUMP_UP)) return true;
    for (const tMascotJumpRecord& record : mJumpDown)
        if (wrongNode(record.mNode, NODE_JUMP_DOWN)) return true;
    for (int32_t i = 0; i < mGrottoCount; ++i) {
        const cMarkedZone* zone = GrottoZone(i);
        if (zone == nullptr || zone->mZoneType != ZONE_GROTTO) return true;
    }
    for (int32_t i = 0; i < mPatrolCount; ++i)
        if (mPatrols[i].GetPath() == nullptr) return true;
    for (int32_t i = 0; i < mClimbCount; ++i)
        if (mClimbs[i].GetPath() == nullptr) return true;
    return false;
}

// Puts back exactly the values LoadArena takes for empty: negative indices, zero counts and
// cleared flags. A new list added to the arena needs its reset here too, or it would keep its old
// entries after a reload.
void Logic::ClearArena() {
    mFloorNode = -1;
    for (int32_t& node : mBetterPositionNodes) node = -1;
    for (tPatrolPathRecord& record : mPatrols) record = tPatrolPathRecord();
    for (tPatrolPathRecord& record : mClimbs) record = tPatrolPathRecord();
    for (int32_t& zone : mGrottoZones) zone = -1;
    for (tMascotJumpRecord& record : mJumpUp) record = tMascotJumpRecord();
    for (tMascotJumpRecord& record : mJumpDown) record = tMascotJumpRecord();
    mPatrolCount = mClimbCount = mGrottoCount = 0;
    mJumpUpLoaded = mJumpDownLoaded = false;
    // Both choices index lists that were just emptied. With no current patrol, the next
    // UpdatePatrol treats whatever it picks as new and looks for the nearest point again.
    mCurrentPatrol = mBetterPositionChoice = -1;
}

int32_t Logic::ArenaObjectCount() const {
    return (FloorNode() != nullptr ? 1 : 0) + mPatrolCount + mGrottoCount + mClimbCount + CountBetterPositions() +
           CountJumps(mJumpUp, NUM_JUMP_UP) + CountJumps(mJumpDown, NUM_JUMP_DOWN);
}

bool Logic::IsInGrotto(const COORD3& point) const {
    for (int32_t i = 0; i < mGrottoCount; ++i) {
        const cMarkedZone* zone = GrottoZone(i);
        if (zone == nullptr) continue;
        // A cylinder holds its height band; a quad takes the point at any height.
        if (zone->IsCircle() ? IsPointInMarkedZone(zone, point, true) : IsPointInQuadZone(zone, point, false))
            return true;
    }
    return false;
}

// The floor node carries both levels: its location gives the lower height, its target the upper
// one and its radius the tolerance. With heights 0 and 10 and a radius of 2, a y of 1.5 is lower,
// 8.5 is upper, and 5 or exactly 2 is between. A point in a grotto is lower at once, whatever its
// height.
int32_t Logic::FloorLevel(const COORD3& point) const {
    if (IsInGrotto(point)) return LEVEL_LOWER;
    const cBossNode* floor = FloorNode();
    // Without a floor node no point is ever upper, so the jump and climb priorities that need an
    // upper target stay at 1 unless their state is already running.
    if (floor == nullptr) return LEVEL_BETWEEN;
    const float tolerance = floor->mRadius;
    if (std::fabs(point.y - floor->mLocation.y) < tolerance) return LEVEL_LOWER;
    if (std::fabs(point.y - floor->mTargetLocation.y) < tolerance) return LEVEL_UPPER;
    return LEVEL_BETWEEN;
}

int32_t Logic::ZoneClass(const COORD3& point) const {
    // This test ignores the point: while the player is in the store, every point is of the store
    // class, even one in a grotto. ChoosePatrol then goes by floor level alone, and
    // JumpUtilityPriority does not start a grotto jump.
    if (IsPlayerInStore()) return ZONE_CLASS_STORE;
    if (IsInGrotto(point)) return ZONE_CLASS_GROTTO;
    if (FloorLevel(point) == LEVEL_LOWER) return ZONE_CLASS_LOWER;
    // Upper points and points between the levels both end here; callers that must tell them apart
    // ask FloorLevel.
    return ZONE_CLASS_NONE;
}

// ---- Patrols ----

int32_t Logic::ChoosePatrol(const COORD3& point) const {
    // The point's place decides the one patrol type wanted: grotto first, then upper, and
    // everything else, between the levels included, takes the low or raised type. There is no
    // falling back to another type, so the result is -1 when none of that type is loaded.
    int32_t wanted = PATROL_UPPER;
    if (ZoneClass(point) == ZONE_CLASS_GROTTO)
        wanted = PATROL_GROTTO;
    else if (FloorLevel(point) != LEVEL_UPPER)
        wanted = Tuning().mMascotDisableLowPatrols ? PATROL_RAISED : PATROL_LOW;
    int32_t best = -1;
    float bestDistance = 0.0f;
    for (int32_t i = 0; i < mPatrolCount; ++i) {
        const cPatrolPath* path = mPatrols[i].GetPath();
        if (path == nullptr || path->mPathType != wanted) continue;
        const float distance = FlatDistanceSq(mPatrols[i].GetReferencePoint(), point);
        // Squared distances give the same order without a root. The strict comparison keeps the
        // earlier patrol when two are equally far, so the choice does not flip between them.
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

void Logic::UpdatePatrol(cGameActor* actor) {
    if (actor == nullptr) return;
    // The patrol is chosen around the target, so the mascot walks near the player, while the point
    // to start from is chosen by the mascot's own position. Without a target the mascot's position
    // serves for both.
    const cGameActor* target = mTarget != nullptr ? mTarget : actor;
    const int32_t choice = ChoosePatrol(target->GetPosition());
    const COORD3 position = actor->GetPosition();
    // A new patrol is entered at its point nearest the mascot, not at its first point. The frame
    // of the change returns before the advance test, so that point is not skipped at once.
    if (choice != mCurrentPatrol) {
        mCurrentPatrol = choice;
        if (choice < 0) return;
        tPatrolPathRecord& record = mPatrols[choice];
        record.FindNearestPoint(position);
        record.mDirection = record.ChooseDirection(position);
        dbLog("[BOSS] Mascot patrol %d taken at point %d, direction %d\n", choice, record.mCurrentPoint,
              record.mDirection);
        return;
    }
    if (choice < 0) return;
    tPatrolPathRecord& record = mPatrols[choice];
    // The next point is taken a little before this one is reached, so the walk does not have to
    // stop exactly on each point.
    if (FlatDistanceSq(position, record.GetPoint(record.mCurrentPoint)) < PATROL_ADVANCE_SQUARED) record.Advance();
}

void Logic::SetMoverParameters(int32_t moveKind) {
    if (mMover == nullptr) return;
    const tMascotBossTuning& tuning = Tuning();
    // A negative stop distance from the tuning counts as 0 here.
    mMover->mArrivalDistance = std::max(tuning.mMascotStopDistance, 0.0f);
    mMover->mPivotAngle = mMover->mRunningTurnAngle = ClampedTurn(tuning.mMascotPivotTurnLimit);
    mMover->mStopTurnAngle = ClampedTurn(tuning.mMascotStopTurnLimit);
    mMover->mApproachMode = moveKind;
}

// Sets the goal, the limits and the mode, but does not move anything yet: the caller must run the
// mover's Update afterwards in the same frame, as all the runners here do.
void Logic::MoveMascot(const COORD3& point, float heading, float speed, int32_t moveKind) {
    if (mMover == nullptr) return;
    SetMoveTarget(point, heading, std::max(speed, 0.0f), Tuning().mMascotTurnSpeed);
    SetMoverParameters(moveKind);
    mMover->SetMode(true);
}

void Logic::FollowPatrol(cGameActor* actor, tActorCommand* command, float speed) {
    if (actor == nullptr || mMover == nullptr) return;
    // The index is checked against the count again, since a reload may have cleared the patrols
    // after the choice was made.
    const tPatrolPathRecord* record =
        mCurrentPatrol >= 0 && mCurrentPatrol < mPatrolCount ? &mPatrols[mCurrentPatrol] : nullptr;
    // Without a patrol the mascot holds where it stands.
    const COORD3 goal = record != nullptr && record->GetPath() != nullptr ? record->GetPoint(record->mCurrentPoint)
                                                                          : actor->GetPosition();
    MoveMascot(goal, 0.0f, speed, 2);
    mMover->Update();
    RequestAtTarget(command, ANIM_LOCOMOTION, false);
}

int32_t Logic::RunIdle(cGameActor* actor, tActorCommand* command) {
    if (Tuning().mMascotDisablePatrol) {
        RequestAtTarget(command, ANIM_STAND, false);
        return STATE_IDLE;
    }
    // Near its path the mascot strolls at 0.6; away from it, or with no patrol at all, it uses
    // full speed to get back.
    FollowPatrol(actor, command, IsNearCurrentPatrol(actor) ? 0.6f : 1.0f);
    return STATE_IDLE;
}

int32_t Logic::RunPatrol(cGameActor* actor, tActorCommand* command) {
    // Unlike the idle walk, the patrol slows down only when the player is also in the store.
    const float speed = IsPlayerInStore() && IsNearCurrentPatrol(actor) ? 0.6f : 1.0f;
    FollowPatrol(actor, command, speed);
    return STATE_PATROL;
}

bool Logic::IsNearCurrentPatrol(const cGameActor* actor) const {
    if (actor == nullptr || mCurrentPatrol < 0 || mCurrentPatrol >= mPatrolCount) return false;
    return mPatrols[mCurrentPatrol].IsNearPath(actor->GetPosition());
}

// Hands over to the patrol when there is no target or when the mover's Update returns false. The
// other runners ignore that result, so the chase is the only state that gives up on it.
int32_t Logic::RunChase(cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr || mMover == nullptr || mTarget == nullptr) return STATE_PATROL;
    MoveMascot(mTarget->GetPosition(), 0.0f, 1.0f, 2);
    if (!mMover->Update()) return STATE_PATROL;
    RequestAtTarget(command, ANIM_LOCOMOTION, false);
    return STATE_CHASE;
}

// ---- The better position ----

int32_t Logic::GetBetterPositionPriority(int32_t current) {
    if (Tuning().mMascotDisableGetBetterPos || BetterPositionNode(0) == nullptr) return 1;
    // A running move keeps its priority without comparing the levels again, so a target that
    // changes floors on the way does not break it off.
    if (current == STATE_GET_BETTER_POSITION) return 5;
    const bool mascotUp = mActor != nullptr && FloorLevel(mActor->GetPosition()) == LEVEL_UPPER;
    const bool targetUp = mTarget != nullptr && FloorLevel(mTarget->GetPosition()) == LEVEL_UPPER;
    // Only upper against not upper counts here, so a mascot between the levels and a target on the
    // lower floor are already even. A missing target reads as not upper.
    if (mascotUp == targetUp) return 1;
    // Without a node on the mascot's side the runner would only idle, and be chosen again next frame.
    return mActor != nullptr && ChooseBetterPositionNode(mActor->GetPosition()) >= 0 ? 5 : 1;
}

int32_t Logic::ChooseBetterPositionNode(const COORD3& point) const {
    const bool up = FloorLevel(point) == LEVEL_UPPER;
    int32_t best = -1;
    float bestDistance = 0.0f;
    for (int32_t i = 0; i < NUM_BETTER_POSITIONS; ++i) {
        const cBossNode* node = BetterPositionNode(i);
        // The node's start must be on the same side as the point, because the mascot walks there;
        // its target may lie on the other level.
        if (node == nullptr || (FloorLevel(node->mLocation) == LEVEL_UPPER) != up) continue;
        const float distance = FlatDistanceSq(node->mLocation, point);
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

int32_t Logic::RunGetBetterPosition(cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr) return STATE_IDLE;
    // Chosen once on entry and then kept, so the goal does not jump to another node while the
    // mascot is walking.
    if (IsFirstFrame()) mBetterPositionChoice = ChooseBetterPositionNode(actor->GetPosition());
    const cBossNode* node = BetterPositionNode(mBetterPositionChoice);
    // No node on the mascot's side: there is nowhere to go.
    if (node == nullptr) return StopAndFace(actor, command, false);
    // Close enough to the start, the mascot is set straight onto the node's target point with its
    // heading unchanged. That placement is the change of position; no walk or jump covers the
    // stretch between.
    if (FlatDistanceSq(actor->GetPosition(), node->mLocation) < PATROL_ADVANCE_SQUARED) {
        PlaceMascot(actor, node->mTargetLocation, actor->GetHeading());
        return StopAndFace(actor, command, false);
    }
    MoveMascot(node->mLocation, 0.0f, 1.0f, 2);
    if (mMover != nullptr) mMover->Update();
    RequestAtTarget(command, ANIM_LOCOMOTION, false);
    return STATE_GET_BETTER_POSITION;
}

// ---- Priorities of the level changes ----

int32_t Logic::JumpUpPriority(int32_t current) {
    if (Tuning().mMascotDisableJumpUp || !mJumpUpLoaded) return 1;
    if (current == STATE_JUMP_UP) return 8;
    const bool mascotUp = mActor != nullptr && FloorLevel(mActor->GetPosition()) == LEVEL_UPPER;
    const bool targetUp = mTarget != nullptr && FloorLevel(mTarget->GetPosition()) == LEVEL_UPPER;
    // A mascot between the levels counts as not up, so it may jump as well as one on the lower
    // floor.
    return !mascotUp && targetUp ? 8 : 1;
}

int32_t Logic::JumpDownPriority(int32_t current) {
    if (Tuning().mMascotDisableJumpDown || !mJumpDownLoaded) return 1;
    if (current == STATE_JUMP_DOWN) return 9;
    const bool mascotUp = mActor != nullptr && FloorLevel(mActor->GetPosition()) == LEVEL_UPPER;
    const bool targetUp = mTarget != nullptr && FloorLevel(mTarget->GetPosition()) == LEVEL_UPPER;
    // The target is tested for null on its own because a missing one reads as not up, and would
    // otherwise send the mascot down after nobody.
    return mascotUp && mTarget != nullptr && !targetUp ? 9 : 1;
}

int32_t Logic::JumpUtilityPriority(int32_t current) {
    if (Tuning().mMascotDisableJumpGrotto) return 1;
    // Holds the priority after the mascot has left the grotto in flight; going by the zone alone
    // would drop it in mid-air. No loaded node is asked for, since RunJumpUtility builds its own.
    if (current == STATE_JUMP_UTILITY) return 16;
    return mActor != nullptr && ZoneClass(mActor->GetPosition()) == ZONE_CLASS_GROTTO ? 16 : 1;
}

int32_t Logic::ClimbUpPriority(int32_t current) {
    if (Tuning().mMascotDisableClimbUp || mClimbCount == 0) return 1;
    const cNPCAIMascotStateData* block = Block();
    // On the stair itself, phase 2, the value rises from 10 to 26, the highest given by the
    // priorities here. Walking up to the stair and the start animation stay at 10.
    if (current == STATE_CLIMB_UP) return block != nullptr && block->mClimbPhase == 2 ? 26 : 10;
    const bool mascotUp = mActor != nullptr && FloorLevel(mActor->GetPosition()) == LEVEL_UPPER;
    const bool targetUp = mTarget != nullptr && FloorLevel(mTarget->GetPosition()) == LEVEL_UPPER;
    return !mascotUp && targetUp ? 10 : 1;
}

// ---- Jumps ----

float Logic::JumpScore(tMascotJumpRecord& record) const {
    const cBossNode* node = JumpNode(record);
    if (node == nullptr || mActor == nullptr) {
        record.mTotalScore = -1.0f;
        return -1.0f;
    }
    const tMascotBossTuning& tuning = Tuning();
    const COORD3 start = node->mLocation;
    const COORD3 end = node->mTargetLocation;
    const COORD3 mascot = mActor->GetPosition();
    // Without a target the distance is 0 and every jump gets the full target score, which then has
    // no effect on their order.
    const float targetDistance = mTarget != nullptr ? std::sqrt(FlatDistanceSq(mTarget->GetPosition(), end)) : 0.0f;
    const float mascotDistance = std::sqrt(FlatDistanceSq(mascot, start));
    // The thresholds are refused at load unless above 0.
    record.mTargetDistanceScore = (1.0f - std::min(targetDistance / tuning.mMascotJumpTargetDistanceThreshold, 1.0f)) *
                                  tuning.mMascotJumpTargetDistanceWeight;
    // Falls evenly from the full weight at distance 0 to nothing at the threshold and stays 0
    // beyond it. With a threshold of 20 and a weight of 2, a start 5 away scores (1 - 0.25) * 2 =
    // 1.5. The target distance score works the same way.
    record.mDistanceScore = (1.0f - std::min(mascotDistance / tuning.mMascotJumpDistanceThreshold, 1.0f)) *
                            tuning.mMascotJumpDistanceWeight;
    // The flat direction of the jump itself. Its dot product with the way from the mascot to the
    // start is 1 when the run-up already goes the way of the jump and -1 when it goes against it.
    const COORD3 u = FlatUnit(start, end);
    COORD3 v = start - mascot;
    // Written as a negated test so that a length that is not a number is caught too. A mascot
    // standing on the start gets no approach or facing score instead of garbage.
    if (!(v.Normalize() > 0.0f)) v = COORD3(0.0f, 0.0f, 0.0f);
    const float h = mActor->GetHeading();
    record.mApproachScore = Dot(u, v) * tuning.mMascotJumpApproachAngleWeight;
    // Heading 0 looks along +z, so the sine gives x and the cosine z. This part rewards a start
    // that lies in front of the mascot, and goes negative for one behind it.
    record.mFacingScore = Dot(COORD3(std::sin(h), 0.0f, std::cos(h)), v) * tuning.mMascotJumpFacingAngleWeight;
    record.mTotalScore =
        record.mTargetDistanceScore + record.mDistanceScore + record.mApproachScore + record.mFacingScore;
    return record.mTotalScore;
}

bool Logic::JumpScoreGreater(const tMascotJumpRecord& a, const tMascotJumpRecord& b) {
    // Strictly greater, as the sort requires: two equal scores must not each come before the
    // other.
    return a.mTotalScore > b.mTotalScore;
}

// Scores the records and sorts them best first. A record without a node scores -1 but must never
// come before a real jump that scores lower, so those go last whatever their score.
void Logic::SortJumps(tMascotJumpRecord* records, int32_t count) {
    // All records are scored before the sort starts, because the comparison only reads the stored
    // totals.
    for (int32_t i = 0; i < count; ++i) JumpScore(records[i]);
    // The member array itself is reordered and its first record is the one jumped. That is why the
    // runners sort only on the first frame: a new sort in mid-jump could put another node under a
    // flight already begun.
    std::stable_sort(records, records + count, [this](const tMascotJumpRecord& a, const tMascotJumpRecord& b) {
        const bool aNode = JumpNode(a) != nullptr;
        const bool bNode = JumpNode(b) != nullptr;
        if (aNode != bNode) return aNode;
        return JumpScoreGreater(a, b);
    });
}

COORD3 Logic::TakeOffPoint(const tMascotJumpRecord& record, float distance) const {
    const cBossNode* node = JumpNode(record);
    if (node == nullptr) return BOSS_INVALID_POSITION;
    const COORD3 start = node->mLocation;
    // Points from the landing back to the start, so the take-off point lies behind the start on
    // the line of the jump. For a start at z 0, a landing at z 10 and a distance of 3, it is at z
    // -3, and the last run leads straight into the jump.
    COORD3 away = FlatUnit(node->mTargetLocation, start);
    // A jump straight up or down has no flat direction, so the run-up is laid along +z instead.
    if (away.x == 0.0f && away.z == 0.0f) away = COORD3(0.0f, 0.0f, 1.0f);
    return COORD3(start.x + away.x * distance, start.y, start.z + away.z * distance);
}

int32_t Logic::RunJump(cGameActor* actor, tActorCommand* command, tMascotJumpRecord& record, float airTime,
                       float takeOffDistance, int32_t jumpState) {
    const cBossNode* node = JumpNode(record);
    if (actor == nullptr || node == nullptr || mMover == nullptr) return StopAndFace(actor, command, false);
    // The phase is shared by all three jumps and still holds the last jump's value, so it must be
    // reset on entry. It runs from 0, going to the take-off point, through 1, turning, 2, running
    // to the start, 3, taking off, and 4, flying, to 5, landing.
    if (IsFirstFrame()) mJumpPhase = 0;
    const tMascotBossTuning& tuning = Tuning();
    const COORD3 position = actor->GetPosition();
    const COORD3 takeOff = TakeOffPoint(record, takeOffDistance);
    const float heading = HeadingFromTo(position, node->mTargetLocation);
    cHumanStatusInfo& status = actor->GetStatusInfo();
    switch (mJumpPhase) {
        case 0: {
            MoveMascot(takeOff, heading, 1.0f, 1);
            mMover->Update();
            RequestAtTarget(command, ANIM_LOCOMOTION, false);
            const float stop = tuning.mMascotStopDistance;
            // The same stop distance goes to the mover as its arrival distance, so the phase
            // changes about where the mover halts.
            if (FlatDistanceSq(position, takeOff) < stop * stop) mJumpPhase = 1;
            break;
        }
        case 1:
            // The mascot's own position at speed 0 makes this a turn on the spot, and the run to
            // the start begins only once it faces the landing.
            SetMoveTarget(position, heading, 0.0f, tuning.mMascotTurnSpeed);
            SetMoverParameters(1);
            mMover->Update();
            RequestAtTarget(command, ANIM_LOCOMOTION, false);
            if (IsHeadingWithin(actor, heading, JUMP_TURN_TOLERANCE)) mJumpPhase = 2;
            break;
        case 2:
            MoveMascot(node->mLocation, 0.0f, 1.0f, 2);
            mMover->Update();
            RequestAtTarget(command, ANIM_LOCOMOTION, false);
            if (FlatDistanceSq(position, node->mLocation) < APPROACH_SQUARED) {
                mJumpPhase = 3;
                RequestAtTarget(command, ANIM_JUMP_TAKE_OFF, false);
                // The flight starts from where the mascot really stands, not from the node, so it
                // does not snap at take-off. With the clock at 12.0 and an air time of 0.8 it ends
                // at 12.8.
                tBossJumpRecord& jump = status.mWarp.mBossJump;
                jump.mStart = position;
                jump.mTarget = node->mTargetLocation;
                jump.mStartTime = mClock;
                jump.mEndTime = mClock + airTime;
            }
            break;
        case 3:
            RequestAtTarget(command, ANIM_JUMP_TAKE_OFF, false);
            // The movement mode must have left free before the flight phase begins. Phase 4 takes
            // free as the sign that the flight is over, so without this test it could land on the
            // frame after take-off.
            if (tActorCommand::IsAnimStateDesired(actor, ANIM_JUMP_TAKE_OFF) &&
                status.mMovementMode != cAILogic::MOVEMENT_MODE_FREE)
                mJumpPhase = 4;
            break;
        case 4:
            RequestAtTarget(command, status.mWarp.mBossJump.mRising ? ANIM_JUMP_TAKE_OFF : ANIM_JUMP_FLIGHT, false);
            // Landing waits until movement is free again and the falling animation is no longer
            // wanted, so a mascot still dropping after the arc does not land in the air.
            if (status.mMovementMode == cAILogic::MOVEMENT_MODE_FREE &&
                !tActorCommand::IsAnimStateDesired(actor, ANIM_FALLING)) {
                mJumpPhase = 5;
                RequestAtTarget(command, ANIM_JUMP_LANDING, true);
            }
            break;
        default: RequestAtTarget(command, ANIM_JUMP_LANDING, false); break;
    }
    // Only the end of the landing animation finishes the jump by itself; until then the caller's
    // own state is returned, so each of the three jumps stays in its state.
    return IsAnimDone(ANIM_JUMP_LANDING) ? STATE_IDLE : jumpState;
}

int32_t Logic::RunJumpUp(cGameActor* actor, tActorCommand* command) {
    // The best jump is settled on the first frame, and the later frames all use the record that
    // was put in front then.
    if (IsFirstFrame()) SortJumps(mJumpUp, NUM_JUMP_UP);
    return RunJump(actor, command, mJumpUp[0], Tuning().mMascotJumpupAirtime,
                   Tuning().mMascotMoveupTakeoffDistFt * FOOT, STATE_JUMP_UP);
}

int32_t Logic::RunJumpDown(cGameActor* actor, tActorCommand* command) {
    if (IsFirstFrame()) {
        NPCAIPlayAudio(actor, JUMP_SOUND, 0.0f);
        SortJumps(mJumpDown, NUM_JUMP_DOWN);
    }
    // The target came back up before the run-up ended: no jump.
    const bool firstPhase = IsFirstFrame() || mJumpPhase == 0;
    // The first frame is tested separately because the phase still holds the last jump's value
    // until RunJump resets it. Once the turn has begun the jump goes through, even if the target
    // is back up.
    if (firstPhase && mTarget != nullptr && FloorLevel(mTarget->GetPosition()) == LEVEL_UPPER)
        return StopAndFace(actor, command, true);
    // The take-off distance comes from the same tuning value as for the jump up, so a change to it
    // moves both run-ups.
    return RunJump(actor, command, mJumpDown[0], Tuning().mMascotJumpdownAirtime,
                   Tuning().mMascotMoveupTakeoffDistFt * FOOT, STATE_JUMP_DOWN);
}

int32_t Logic::RunJumpUtility(cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr) return STATE_IDLE;
    if (IsFirstFrame()) {
        NPCAIPlayAudio(actor, JUMP_SOUND, 0.0f);
        const COORD3 p = actor->GetPosition();
        const float h = actor->GetHeading();
        const int32_t zone = ZoneClass(p);
        const float d = Tuning().mMascotJumpGrottoDistFt * FOOT;
        // A landing point at the tuned distance and at the mascot's own height, turned by the
        // given angle from its heading.
        const auto candidate = [&](float a) {
            return COORD3(p.x + d * std::sin(h + a), p.y, p.z + d * std::cos(h + a));
        };
        COORD3 landing = candidate(0.0f);
        // The angles go 0, one step, minus one step, two steps, minus two steps. The search stops
        // at the first clear arc that ends in another zone class, which is what brings the mascot
        // out of the grotto.
        for (int32_t k = 0; k < 3; ++k) {
            const float a = static_cast<float>(k) * GROTTO_JUMP_STEP;
            const COORD3 ahead = candidate(a);
            if (IsJumpArcClear(p, ahead)) {
                landing = ahead;
                // A clear landing in the same zone class is held for now while wider angles are
                // tried, and its mirror is not cast. A later try may replace it.
                if (ZoneClass(ahead) != zone) break;
                continue;
            }
            // Straight ahead has no mirror: the next pair is tried.
            if (k == 0) continue;
            const COORD3 mirrored = candidate(-a);
            landing = mirrored;
            if (IsJumpArcClear(p, mirrored) && ZoneClass(mirrored) != zone) break;
        }
        // The node is fixed from the position on the first frame; worked out anew each frame, the
        // landing would move along with the mascot.
        mGrottoJumpNode.mLocation = p;
        mGrottoJumpNode.mTargetLocation = landing;
        mGrottoJump = tMascotJumpRecord();
        mGrottoJump.mNode = tMascotJumpRecord::GROTTO_NODE;
    }
    // With a take-off distance of 0 the take-off point is the very spot the mascot stood on at the
    // start, so there is no run-up to walk and the jump goes almost straight to the turn.
    return RunJump(actor, command, mGrottoJump, Tuning().mMascotJumpGrottoAirtime, 0.0f, STATE_JUMP_UTILITY);
}

// ---- The climb ----

int32_t Logic::NearestClimb(float x, float z) const {
    int32_t best = -1;
    float bestDistance = 0.0f;
    const COORD3 point(x, 0.0f, z);
    for (int32_t i = 0; i < mClimbCount; ++i) {
        if (mClimbs[i].GetPath() == nullptr) continue;
        // Measured to the foot of each stair and on the flat, which is why the caller passes no
        // height.
        const float distance = FlatDistanceSq(mClimbs[i].GetPoint(0), point);
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

int32_t Logic::RunClimbUp(cGameActor* actor, tActorCommand* command) {
    cNPCAIMascotStateData* block = Block();
    if (actor == nullptr || block == nullptr) return STATE_IDLE;
    const COORD3 position = actor->GetPosition();
    if (IsFirstFrame()) {
        // The stair and the phase live in the state data block, where ClimbUpPriority reads the
        // phase too. The stair is picked once on entry, so the climb does not switch stairs
        // halfway.
        block->mClimbRecord = NearestClimb(position.x, position.z);
        block->mClimbPhase = 0;
    }
    const tPatrolPathRecord* climb =
        block->mClimbRecord >= 0 && block->mClimbRecord < mClimbCount ? &mClimbs[block->mClimbRecord] : nullptr;
    // The stairs went with the battle's data: nothing to climb.
    if (climb == nullptr || climb->GetPointCount() < 2) return StopAndFace(actor, command, true);
    const COORD3 start = climb->GetPoint(0);
    const COORD3 end = climb->GetPoint(1);
    const float heading = HeadingFromTo(start, end);
    // In phase 2 the goal is the top of the stair, in the other phases its foot, so the one
    // closeness test below serves both ends.
    const COORD3 goal = block->mClimbPhase == 2 ? end : start;
    const COORD3 offset = goal - position;
    // Height counts here, unlike in the flat distances used elsewhere: standing directly below the
    // top of the stair is not close to it.
    const bool close = offset.LengthSquared() < CLIMB_CLOSE_SQUARED;
    // Once the start animation has begun, phase 1 goes on without asking for closeness again, so a
    // small shift during the animation does not send the mascot back to walking.
    if ((block->mClimbPhase == 0 && close) || block->mClimbPhase == 1) {
        RequestAtTarget(command, ANIM_CLIMB_START, block->mClimbPhase == 0);
        block->mClimbPhase = 1;
        if (IsAnimDone(ANIM_CLIMB_START)) {
            block->mClimbPhase = 2;
            // The time limit of the climb runs from the end of the start animation, so the walk to
            // the stair and the animation do not use it up.
            block->mClimbPhaseStart = mClock;
        }
        return STATE_CLIMB_UP;
    }
    if (block->mClimbPhase == 2) {
        RequestAtTarget(command, ANIM_CLIMB, false);
        if (close) block->mClimbPhase = 3;
        // Ends the climb after the time limit even if the top is never reached; otherwise a mascot
        // stuck on the stair would stay in this state at its raised priority.
        if (mClock - block->mClimbPhaseStart > CLIMB_PHASE_SECONDS) return STATE_IDLE;
        return STATE_CLIMB_UP;
    }
    // Reached only in phases 0 and 3. A mascot already on the upper level has finished the climb
    // or never needed it, so it stops here instead of walking to the foot of the stair.
    if (FloorLevel(position) == LEVEL_UPPER) return StopAndFace(actor, command, true);
    block->mClimbHeading = heading;
    block->mClimbStart = start;
    MoveMascot(start, heading, 1.0f, 1);
    if (mMover != nullptr) mMover->Update();
    command->RequestAnimState(ANIM_LOCOMOTION);
    return block->mClimbPhase == 3 ? STATE_IDLE : STATE_CLIMB_UP;
}

// ---- Casts through the battle's phantom ----

bool Logic::CastClear(const tShapeCastRay* rays, int32_t count) const {
    cBattleInterface* battle = GetActiveBattle();
    cPhysicsPhantomObject* phantom = battle != nullptr ? battle->mAreaPhantom : nullptr;
    // Without a battle, a phantom or a ray nothing can be cast, and the way counts as clear. A
    // true result therefore means that no obstacle was found, not that one was looked for.
    if (phantom == nullptr || count <= 0) return true;
    // Builds one box around both ends of every ray, starting from the first ray's origin so that
    // no made-up corner such as the world's origin gets in.
    COORD3 low = rays[0].mFrom, high = rays[0].mFrom;
    for (int32_t i = 0; i < count; ++i) {
        for (const COORD3& p : {rays[i].mFrom, rays[i].mTo}) {
            low = COORD3(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
            high = COORD3(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
        }
    }
    const COORD3 grow(PHANTOM_GROWTH, PHANTOM_GROWTH, PHANTOM_GROWTH);
    // The box must be set before the cast, so that the phantom covers the space the rays cross.
    // The phantom belongs to the battle and keeps this box afterwards, so no other user may count
    // on an earlier one.
    phantom->SetAabb(low - grow, high + grow);
    cRayCastHit hits[3];
    // At most three rays are cast, matching the hit array; any further ones would widen the box
    // but never be tested.
    const int32_t cast = std::min(count, 3);
    WorldShapeCast(phantom, rays, hits, cast, false);
    for (int32_t i = 0; i < cast; ++i)
        if (hits[i].mObject != nullptr) return false;
    return true;
}

// Tests the arc with three straight rays from one raised point, each at its own pitch and half as
// long as the flat distance, so they probe the first part of the flight and not the landing. For
// points 10 apart each ray is 5 long; at a pitch of 0.5 it reaches about 4.39 forward and 2.40 up.
bool Logic::IsJumpArcClear(const COORD3& from, const COORD3& to) const {
    const COORD3 start(from.x, from.y + ARC_RAISE, from.z);
    const COORD3 along = FlatUnit(from, to);
    const float length = 0.5f * std::sqrt(FlatDistanceSq(from, to));
    tShapeCastRay rays[3];
    for (int32_t i = 0; i < 3; ++i) {
        const float pitch = ARC_PITCHES[i];
        rays[i].mFrom = start;
        rays[i].mTo = COORD3(start.x + along.x * length * std::cos(pitch), start.y + length * std::sin(pitch),
                             start.z + along.z * length * std::cos(pitch));
    }
    return CastClear(rays, 3);
}

// Both ends are raised by the same amount, so the ray keeps the slope between the points and does
// not start or end on the floor itself.
bool Logic::IsLineClear(const COORD3& from, const COORD3& to) const {
    tShapeCastRay ray;
    ray.mFrom = COORD3(from.x, from.y + LINE_RAISE, from.z);
    ray.mTo = COORD3(to.x, to.y + LINE_RAISE, to.z);
    return CastClear(&ray, 1);
}

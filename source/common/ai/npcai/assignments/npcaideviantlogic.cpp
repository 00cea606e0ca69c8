// The deviant's arbitration, his states, his partner's animations and the operations they share.
#include "source/common/ai/npcai/assignments/npcaideviantlogic.h"

#include <algorithm>
#include <cmath>

#include "library/audiolib/common/audioevent.h"
#include "library/physicslib/common/physicsobject.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battleinterface.h"
#include "source/common/ai/battlemanager/battleutil.h"
#include "source/common/ai/npcai/bossstates/bosskindblocks.h"
#include "source/common/ai/npcai/bossstates/npcaibossmover.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/util/bossgeometry.h"
#include "source/common/ai/npcai/util/bossnodes.h"
#include "source/common/ai/npcai/util/npcaiaudioutil.h"
#include "source/common/ai/npcai/util/npcaibossutil.h"
#include "source/common/ai/pathfinding/clearline.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/animation/animstateworkspace.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/assets/levelobjects.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/controller.h"
#include "source/common/core/scene.h"

namespace {

using Data = cDeviantBossData;
using Logic = cNPCAIDeviantLogic;

// Stands for "no point". GetRetreatPoint and GroundPointBelow hand it out, and RunRetreat tests
// for it with IsSet before it moves anywhere.
constexpr COORD3 UNSET{1.0e20f, 1.0e20f, 1.0e20f};
constexpr float FOOT = BOSS_FOOT;
// Pi / 180. The sector arcs and offsets are tuned in degrees and multiplied by this before use; 90
// becomes about 1.5708.
constexpr float DEGREE = 0.017453292f;
// The answer when no hit has been logged. It is so large that a test for a recent hit, such as the
// one in RunRetreat, fails without a special case.
constexpr float NO_TIME = 1.0e20f;
constexpr float HOLD_PIVOT = 0.3490659f;        // 20 degrees
constexpr float MOVE_PIVOT = 0.5235988f;        // 30 degrees
constexpr float MOVE_STOP_TURN = 1.5707964f;    // 90 degrees
constexpr float CHARGE_PIVOT = 0.17453292f;     // 10 degrees
constexpr float CHARGE_STOP_TURN = 1.3089969f;  // 75 degrees
constexpr float CORNER_FACTOR = 0.25f;
// Twice the 1.0 that MoveToPointFacing passes to the mover for the ordinary moves.
constexpr float CHARGE_SPEED = 2.0f;
constexpr float APPROACH_STOP_FEET = 0.3048037f;
constexpr float TAUNT_FACING = 1.5707964f;  // 90 degrees
constexpr int32_t SCENE_FLAGS = 10;
constexpr int32_t PARTNER_FLAGS = 2;
constexpr int32_t PARTNER_IDLE_FLAGS = 16;
constexpr int32_t PARTNER_DEATH_FLAGS = 18;
constexpr uint32_t ZONE_HOLDS_COLOUR = 0xFF00FF00u;
constexpr uint32_t ZONE_OTHER_COLOUR = 0xFFFF0000u;
constexpr uint32_t CIRCLE_COLOUR = 0xFFFFFF00u;
constexpr int32_t CIRCLE_SEGMENTS = 16;

const tDeviantBossTuning& Tuning() { return gDeviantBossTuning; }

using bossgeometry::FlatDistanceSq;
using bossgeometry::HeadingBetween;
using bossgeometry::IsSet;
using bossgeometry::Raised;

// The best state by desire: a later state replaces the best only with a strictly greater one.
struct tStateChoice {
    // Idle with a desire of 0 is the starting value, so a frame in which no state makes an offer
    // ends in Idle.
    int32_t mState = cNPCAIBossLogic::STATE_IDLE;
    int32_t mDesire = 0;
    void Offer(int32_t state, int32_t desire) {
        if (desire > mDesire) {
            mState = state;
            mDesire = desire;
        }
    }
};

// Finds the record through the actor's own status info. The listener methods need this because the
// actor they are told about need not be the one the logic is bound to, which is the one Block
// reads.
Data* DeviantBlockOf(cGameActor* actor) {
    cNPCStatusInfo* npc = actor != nullptr ? actor->GetNPCStatusInfo() : nullptr;
    return npc != nullptr ? static_cast<Data*>(npc->mBossStateInfo.GetKindBlock(Logic::KIND)) : nullptr;
}

bool IsInMode17Or18(const cGameActor* actor) {
    return actor != nullptr && (actor->GetStatusInfo().mNpcMode == 17 || actor->GetStatusInfo().mNpcMode == 18);
}

bool IsInMode19(const cGameActor* actor) { return actor != nullptr && actor->GetStatusInfo().mNpcMode == 19; }

bool IsDown(const cGameActor* actor) { return actor != nullptr && actor->GetStatusInfo().IsInAnimStateSet156(); }

bool HasPendingHit(const cGameActor* actor) { return actor != nullptr && actor->GetStatusInfo().mPendingHit; }

bool IsPresentPlayer(const cGameActor* actor) { return actor != nullptr && actor->IsPlayer() && actor->IsActive(); }

// The NPC data's two ranges closed for the scene, and opened again to their configured sizes.
void ClearNPCRanges(cNPCStatusInfo* npc) {
    // The plain and the squared ranges are separate fields, so both pairs have to be zeroed to
    // stay in step. RestoreNPCRanges undoes this at the end of the scene.
    if (npc == nullptr) return;
    npc->mInnerRange = npc->mOuterRange = 0.0f;
    npc->mInnerRangeSquared = npc->mOuterRangeSquared = 0.0f;
}

void RestoreNPCRanges(cNPCStatusInfo* npc) {
    if (npc == nullptr) return;
    // Works from the squared constants and derives the plain ranges from them; a constant of zero
    // or less gives a range of 0 instead of a root of a negative number.
    npc->mInnerRangeSquared = cNPCStatusInfo::INNER_RANGE_SQUARED;
    npc->mOuterRangeSquared = cNPCStatusInfo::OUTER_RANGE_SQUARED;
    npc->mInnerRange = npc->mInnerRangeSquared > 0.0f ? std::sqrt(npc->mInnerRangeSquared) : 0.0f;
    npc->mOuterRange = npc->mOuterRangeSquared > 0.0f ? std::sqrt(npc->mOuterRangeSquared) : 0.0f;
}

// Null without a scene or without its battle asset manager; callers treat that as an empty list.
const tSpawnedList* SpawnedList(const cScene* scene, int32_t list) {
    const cBattleAssetManager* assets = scene != nullptr ? scene->GetBattleAssetManager() : nullptr;
    return assets != nullptr ? &assets->GetList(list) : nullptr;
}

int32_t IndexInList(const cScene* scene, int32_t list, const void* object) {
    const tSpawnedList* spawned = SpawnedList(scene, list);
    // A null object is never searched for, so an empty slot in the list cannot be taken for a
    // match; the answer is then -1.
    for (int32_t i = 0; spawned != nullptr && object != nullptr && i < spawned->mCount; ++i)
        if (spawned->mObjects[i] == object) return i;
    return -1;
}

// The logic keeps list indices instead of pointers, and each lookup checks the index against the
// current count and the slot against null. An index of -1, or one past the end of a shorter list,
// therefore reads as no zone.
const cMarkedZone* ZoneAt(const cScene* scene, int32_t index) {
    const tSpawnedList* zones = SpawnedList(scene, cBattleAssetManager::SPAWNED_MARKED_ZONES);
    if (zones == nullptr || index < 0 || index >= zones->mCount || zones->mObjects[index] == nullptr) return nullptr;
    return static_cast<const cLevelMarkedZone*>(zones->mObjects[index])->mObject;
}

// A node whose rotation holds the invalid marker faces heading 0, so that the marker's huge value
// never reaches an actor as an angle.
float NodeHeading(const cBossNode* node) { return node->mRotation == BOSS_INVALID_POSITION ? 0.0f : node->mRotation.y; }

}  // namespace

// ---- Reading the bound deviant ----

Data* Logic::Block() const {
    // Null without a bound state info. RunState checks the result once before it calls a state's
    // method, and most of those methods then use the record without checking again.
    return mStateInfo != nullptr ? static_cast<Data*>(mStateInfo->GetKindBlock(KIND)) : nullptr;
}

// True while the state info flags a change of state. The Run methods do their entry work on it,
// and RunState skips the arbitration on it.
bool Logic::IsFirstFrame() const { return mStateInfo != nullptr && mStateInfo->mStateChanged; }

bool Logic::IsDone(const cGameActor* actor, int32_t animState) const {
    return tActorCommand::IsAnimStateFinishing(actor, animState);
}

// Effort is what brings on the wind-up: once it exceeds mDeviantEffortMax, ArbitrateState offers
// that state. The disable switch stops the growth but leaves effort already gathered as it is.
void Logic::AddEffort(float amount) {
    Data* block = Block();
    if (block != nullptr && !Tuning().mDeviantDisableEffort) block->mEffort += amount;
}

// Takes a slot number, not a list index: mZones translates the slot into a position in the spawned
// list, and a slot outside 0 to NUM_ZONES - 1 gives null.
const cMarkedZone* Logic::GetZone(int32_t index) const {
    return index >= 0 && index < NUM_ZONES ? ZoneAt(mActiveScene, mZones[index]) : nullptr;
}

// Asked of the active battle on each call instead of being stored, so callers must be ready for
// null whenever no battle runs or the slot is empty.
cGameActor* Logic::GetPartner() const {
    const cBattleInterface* battle = GetActiveBattle();
    return battle != nullptr ? battle->GetBossActor(PARTNER_SLOT) : nullptr;
}

bool Logic::IsActivityKind19(const cGameActor* actor) {
    const cNPCStatusInfo* status = actor != nullptr ? actor->GetNPCStatusInfo() : nullptr;
    return status != nullptr && status->mSurvivor.mActivity == ACTIVITY_KIND;
}

// Commits both squared ranges together with their roots and then drops the flag. A squared range
// of 25 is committed as 25 with a plain range of 5; zero or a negative value gives a plain range
// of 0.
void Logic::CommitRangeRoots() {
    Data* block = Block();
    if (block == nullptr) return;
    for (int32_t i = 0; i < 2; ++i) {
        block->mCommittedRangesSquared[i] = block->mRangesSquared[i];
        block->mRanges[i] = block->mRangesSquared[i] > 0.0f ? std::sqrt(block->mRangesSquared[i]) : 0.0f;
    }
    block->mRangeFlag = false;
}

// ---- Queries ----

int32_t Logic::GetZoneIndex(const cGameActor* actor) const {
    // Slot 0 stands for the whole set: while it is empty, no zone is reported even if other slots
    // are filled.
    if (actor == nullptr || GetZone(0) == nullptr) return NO_ZONE;
    int32_t found = NO_ZONE;
    // The loop does not stop at the first match, so where zones overlap the one with the highest
    // slot wins.
    for (int32_t i = 0; i < NUM_ZONES; ++i)
        if (IsPointInQuadZone(GetZone(i), actor->GetPosition(), true)) found = i;
    return found;
}

// Here the first matching sector wins, in the order BuildMeleeSectors fills them. The sectors sit
// where the deviant stood when they were last built, so the point is measured against that place
// and heading.
int32_t Logic::GetMeleeSector(const COORD3& point) const {
    const Data* block = Block();
    if (block == nullptr) return Data::SECTOR_NONE;
    for (int32_t i = 0; i < Data::NUM_SECTORS; ++i)
        if (block->mSectors[i].ContainsPoint(point, -1.0f, -1.0f)) return i;
    return Data::SECTOR_NONE;
}

// A missing partner counts as gone here, whereas GetRetreatPoint treats a missing partner as not
// dead.
bool Logic::IsPartnerGone() const {
    const cGameActor* partner = GetPartner();
    return partner == nullptr || partner->GetStatusInfo().mDead;
}

// Node slot 0 is used while the partner lives or is missing, slot 1 once he is dead. An unresolved
// node gives UNSET, on which RunRetreat gives up the retreat.
COORD3 Logic::GetRetreatPoint() const {
    const cGameActor* partner = GetPartner();
    const bool partnerDead = partner != nullptr && partner->GetStatusInfo().mDead;
    const cBossNode* node = BattleNodeAt(mActiveScene, mNodes[partnerDead ? 1 : 0]);
    return node != nullptr ? node->mLocation : UNSET;
}

// The tests are ordered by precedence: lack of room outranks a finished patrol, which outranks
// where the target stands. RunTaunt publishes the number as the animation variant.
int32_t Logic::GetTauntKind() const {
    const Data* block = Block();
    if (!mRoomAhead) return 5;
    if (block != nullptr && block->mTauntAfterPatrol) return 0;
    if (mActor != nullptr && mTarget != nullptr &&
        IsHeadingWithin(mActor, HeadingBetween(mActor->GetPosition(), mTarget->GetPosition()), TAUNT_FACING)) {
        const tBossTargetCandidate* candidate = mStateInfo != nullptr ? mStateInfo->FindCandidate(mTarget) : nullptr;
        const float tooClose = Tuning().mDeviantTauntTooCloseFt * FOOT;
        // Compares squares to avoid a root. With a limit of 3 units, a squared distance of 8 gives
        // 1 and a squared distance of 9 gives 2; a target without a candidate entry also gives 2.
        return candidate != nullptr && candidate->mDistanceSq < tooClose * tooClose ? 1 : 2;
    }
    return 3;
}

// The flag picks which pair of height limits applies, while the facing test is the same for both.
// It reads the bound actor, so OnWeaponHitObjectB binds the actor that was hit before calling.
bool Logic::IsInPigBand(const COORD3& point, bool narrow) const {
    if (mActor == nullptr) return false;
    const tDeviantBossTuning& tuning = Tuning();
    const float base = mActor->GetPosition().y;
    const float bottom = base + (narrow ? tuning.mDeviantPigBottomheight : tuning.mDeviantPigBottomheightMelee);
    const float top = base + (narrow ? tuning.mDeviantPigTopheight : tuning.mDeviantPigTopheightMelee);
    // Both limits are exclusive and measured from the actor's own height. Written as a negated
    // "inside" test, it also rejects a height that is not a number.
    if (!(point.y > bottom && point.y < top)) return false;
    const float towards = HeadingBetween(mActor->GetPosition(), point);
    // The absolute difference makes a point to his left count like one as far to his right.
    return std::fabs(AngleDifference(towards, mActor->GetHeading())) < tuning.mDeviantFacingThresholdNarrow;
}

// Needs the boss mover in charge and a locomotion that speeds up between two non-zero speeds.
// Going from 1 to 3 counts; going from 0 to 3, a start from rest, does not.
bool Logic::IsCurrentLocoAccelerating(const cGameActor* actor) {
    if (actor == nullptr || actor->GetStatusInfo().mNpcMode != cBossMover::BOSS_NPC_MODE) return false;
    const cBossMover* mover = GetBossMover(actor);
    const tBossLocoDef* def = mover != nullptr ? mover->GetCurrentLocoDef() : nullptr;
    return def != nullptr && def->mInSpeed != 0.0f && def->mOutSpeed != 0.0f && def->mInSpeed < def->mOutSpeed;
}

// Starts the ground search a little above the actor, so that a position lying on or slightly under
// the surface can still find it. The height alone is replaced; x and z stay the actor's.
COORD3 Logic::GroundPointBelow(const cGameActor* actor) {
    if (actor == nullptr) return UNSET;
    COORD3 point = Raised(actor->GetPosition(), GROUND_RAISE);
    point.y = FindGroundHeight(point, GROUND_RADIUS, nullptr, nullptr, nullptr, GROUND_DEPTH);
    return point;
}

// Takes the smallest age over the candidates. At clock 50, with last hits at 42 and 47, the ages
// are 8 and 3 and the answer is 3. Unless anyActor is set, candidates that are not players are
// passed over.
float Logic::TimeSinceLastHitDealt(bool anyActor) const {
    if (mStateInfo == nullptr) return NO_TIME;
    float least = NO_TIME;
    for (int32_t i = 0; i < NUM_BOSS_CANDIDATES; ++i) {
        const tBossTargetCandidate& candidate = mStateInfo->mCandidates[i];
        const cGameActor* actor = CandidateActor(candidate);
        if (actor == nullptr || (!anyActor && !actor->IsPlayer())) continue;
        // A last time of zero means that nothing is logged; without this test it would count as a
        // hit made at clock 0.
        if (!(candidate.mSecondList.mLastTime > 0.0f)) continue;
        least = std::min(least, mClock - candidate.mSecondList.mLastTime);
    }
    return least;
}

// ---- Upkeep ----

void Logic::GatherArena() {
    // Update calls this each frame, but each of the three searches runs only while the first entry
    // of its table does not resolve. Arena objects that appear late are therefore still picked up,
    // and a finished table costs one check.
    const cBattleInterface* battle = GetActiveBattle();
    if (battle == nullptr) return;
    if (BattleNodeAt(mActiveScene, mNodes[0]) == nullptr) {
        cLevelBossNode* found[NUM_NODES] = {};
        const int32_t count = battle->FindNodes(KIND, NODE_TYPE, found, NUM_NODES);
        // Slots beyond the number found are set to -1, so an index from an earlier search cannot
        // survive. The slot order matters: 0 and 1 are the retreat nodes, 2 is the scene node.
        for (int32_t i = 0; i < NUM_NODES; ++i) mNodes[i] = i < count ? BattleNodeIndexOf(mActiveScene, found[i]) : -1;
    }
    if (GetZone(0) == nullptr) {
        cLevelMarkedZone* found[MAX_ZONES_SEARCHED] = {};
        const int32_t count = battle->FindZones(KIND, found, MAX_ZONES_SEARCHED);
        // Cleared before filling, because a slot whose type is not found this time would otherwise
        // keep an old index.
        for (int32_t& zone : mZones) zone = -1;
        for (int32_t i = 0; i < count; ++i) {
            // The zone's own type decides its slot, not the order in which the battle returns it.
            // A zone without an object gets -1 and is dropped; of two zones with the same type the
            // later one stays.
            const int32_t type =
                found[i] != nullptr && found[i]->mObject != nullptr ? found[i]->mObject->mZoneType : -1;
            // Zones whose type names no slot are not stored.
            if (type >= 0 && type < NUM_ZONES)
                mZones[type] = IndexInList(mActiveScene, cBattleAssetManager::SPAWNED_MARKED_ZONES, found[i]);
        }
    }
    if (mRoutes[0].GetPath() == nullptr) {
        cLevelPatrolPath* found[MAX_PATHS_SEARCHED] = {};
        const int32_t count = battle->FindPatrolPaths(KIND, found, MAX_PATHS_SEARCHED);
        const cBattleAssetManager* assets = mActiveScene != nullptr ? mActiveScene->GetBattleAssetManager() : nullptr;
        // All records are emptied first, so that a slot left unfilled has a null path, which is
        // how RunPatrol finds the end of the list.
        for (tPatrolPathRecord& route : mRoutes) route = tPatrolPathRecord();
        int32_t filled = 0;
        for (int32_t i = 0; i < count && filled < NUM_ROUTES; ++i) {
            if (found[i] == nullptr || found[i]->mObject == nullptr || found[i]->mObject->mPathType != 0) continue;
            // The slot counts as used only when Bind answers with more than zero; otherwise the
            // next path is bound into the same slot. The filled routes thus stay together from
            // slot 0 without gaps.
            if (mRoutes[filled].Bind(assets, found[i]) > 0) ++filled;
        }
    }
}

// Rebuilds the sectors around the deviant's present place and heading. Update calls it before the
// state runs, so that GetMeleeSector answers for this frame and not the last.
void Logic::BuildMeleeSectors(const cGameActor* actor) {
    Data* block = Block();
    if (block == nullptr || actor == nullptr) return;
    const tDeviantBossTuning& tuning = Tuning();
    // While he runs in the Approach state the front sector gets its own reach, which lets the blow
    // out of a run start at a different distance than one from standing.
    const bool approachRun = CurrentStateId() == STATE_APPROACH && IsCurrentLocoFlagged(actor);
    // These arrays are indexed by sector number. The first and last entries are the two sides,
    // turned by the same angle in opposite directions; the middle one is the front with no offset.
    const float offsets[Data::NUM_SECTORS] = {tuning.mDeviantMeleeSideAngoffset, 0.0f,
                                              -tuning.mDeviantMeleeSideAngoffset};
    const float arcs[Data::NUM_SECTORS] = {tuning.mDeviantMeleeSideAngcone, tuning.mDeviantMeleeFrontAngcone,
                                           tuning.mDeviantMeleeSideAngcone};
    const float reaches[Data::NUM_SECTORS] = {
        tuning.mDeviantMeleeSideRangeMaxFt,
        approachRun ? tuning.mDeviantMeleeFrontRangeMaxFtWhileApproach : tuning.mDeviantMeleeFrontRangeMaxFt,
        tuning.mDeviantMeleeSideRangeMaxFt};
    for (int32_t i = 0; i < Data::NUM_SECTORS; ++i) {
        tSectorZone& sector = block->mSectors[i];
        sector.mInnerRadius = 0.0f;
        // Reaches are tuned in feet and angles in degrees; both are converted here, so the sectors
        // hold world units and radians.
        sector.mOuterRadius = reaches[i] * FOOT;
        sector.mArcWidth = arcs[i] * DEGREE;
        sector.mHeadingOffset = offsets[i] * DEGREE;
        sector.mHeading = actor->GetHeading();
        sector.mCentreX = actor->GetPosition().x;
        sector.mBaseHeight = actor->GetPosition().y;
        sector.mCentreZ = actor->GetPosition().z;
        sector.mUnused = mTarget != nullptr && sector.ContainsPoint(mTarget->GetPosition(), -1.0f, -1.0f) ? 1 : 0;
    }
}

// Answers two questions with one batch of casts: whether something stands between him and the
// target, and whether there is room in front of him. Melee and Charge use the first, GetTauntKind
// the second.
void Logic::RunCasts(const cGameActor* actor) {
    cBattleInterface* battle = GetActiveBattle();
    cPhysicsPhantomObject* phantom = battle != nullptr ? battle->mAreaPhantom : nullptr;
    if (actor == nullptr || phantom == nullptr) {
        // Without the phantom nothing can be cast. The line to the target then counts as clear,
        // but the room ahead does not, which makes GetTauntKind answer 5.
        mBlockedToTarget = false;
        mRoomAhead = false;
        return;
    }
    const COORD3 d = actor->GetPosition();
    // Without a target the ray ends where it starts, which keeps the number and order of the rays
    // the same.
    const COORD3 t = mTarget != nullptr ? mTarget->GetPosition() : d;
    const float reach = Tuning().mDeviantTauntTestRange;
    const float h = actor->GetHeading();
    // Heading 0 points along +z, so x takes the sine and z the cosine. The two points lie at the
    // tuned reach, one to each side of his heading.
    const COORD3 l(d.x + reach * std::sin(h + CAST_SIDE_ANGLE), d.y, d.z + reach * std::cos(h + CAST_SIDE_ANGLE));
    const COORD3 r(d.x + reach * std::sin(h - CAST_SIDE_ANGLE), d.y, d.z + reach * std::cos(h - CAST_SIDE_ANGLE));
    // Grows a box from his position over the target and both side points. The casts go through the
    // phantom, so its box has to enclose every ray before they are made.
    COORD3 low = d, high = d;
    for (const COORD3& p : {t, l, r}) {
        low = COORD3(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high = COORD3(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    const COORD3 grow(CAST_BOX_GROWTH, CAST_BOX_GROWTH, CAST_BOX_GROWTH);
    phantom->SetAabb(low - grow, high + grow);
    tShapeCastRay rays[4];
    // The order is a contract with the results below: ray 0 runs to the target, rays 1 and 2 to
    // the side points, and ray 3 joins these two and closes the triangle.
    const COORD3 ends[4][2] = {{d, t}, {d, l}, {d, r}, {l, r}};
    for (int32_t i = 0; i < 4; ++i) {
        // Both ends are lifted by the same amount, which keeps the cast off the floor the
        // positions stand on without changing its slope.
        rays[i].mFrom = Raised(ends[i][0], CAST_RAISE);
        rays[i].mTo = Raised(ends[i][1], CAST_RAISE);
    }
    cRayCastHit hits[4];
    WorldShapeCast(phantom, rays, hits, 4, false);
    mBlockedToTarget = hits[0].mObject != nullptr;
    // All three sides of the triangle must be free; an obstacle across the far edge alone is
    // enough to deny the room.
    mRoomAhead = hits[1].mObject == nullptr && hits[2].mObject == nullptr && hits[3].mObject == nullptr;
}

// ---- The frame ----

void Logic::Reset() {
    cNPCAIBossLogic::Reset();
    // Leaves the first-time work to Update, which has the actor and the record at hand.
    mFirstUpdate = true;
    mTargetZone = mDeviantZone = NO_ZONE;
    // The value -1 resolves to nothing, and that is what makes GatherArena search the arena again
    // after a reset.
    for (int32_t& node : mNodes) node = -1;
    for (int32_t& zone : mZones) zone = -1;
    mCurrentRoute = 0;
    for (tPatrolPathRecord& route : mRoutes) route = tPatrolPathRecord();
    mBlockedToTarget = false;
    mRoomAhead = false;
    mHitReactLockoutTime = 0.0f;
}

// Copies the tuning into the state info each time, so a changed value takes effect without a
// restart. The range is given in feet and kept squared: 10 feet becomes 100 times FOOT_SQUARED.
void Logic::PreExecute() {
    if (mStateInfo == nullptr) return;
    const tDeviantBossTuning& tuning = Tuning();
    mStateInfo->mTuning.mClearoutRangeSquared =
        tuning.mDeviantClearoutRange * tuning.mDeviantClearoutRange * cBossMover::FOOT_SQUARED;
    mStateInfo->mTuning.mDisengageTime = tuning.mDeviantClearoutRangeLeavingTime;
    mStateInfo->mTuning.mEngagedTimeLimit = tuning.mDeviantClearoutTime;
}

// Prepares what the state code reads: first the arena tables, then sectors, zones and casts. The
// zone indices depend on GatherArena having run, so that call has to stay ahead of them.
void Logic::Update(cGameActor* actor, float dt) {
    Data* block = Block();
    if (block == nullptr || actor == nullptr) return;
    const tDeviantBossTuning& tuning = Tuning();
    // One step that is infinite or not a number would spoil the running sums for good, so such a
    // step is left out of the watches.
    if (std::isfinite(dt)) {
        block->mRunEffortWatch.mElapsed += dt;
        block->mVulnerableWatch.mElapsed += dt;
        block->mKissWatch.mElapsed += dt;
    }
    if (cNPCStatusInfo* npc = actor->GetNPCStatusInfo()) {
        npc->mNoiseMultiplierOn = true;
        npc->mNoiseMultiplier = tuning.mDeviantNoiseMulitplier;
        npc->mReactionAllowed = false;
    }
    GatherArena();
    tBossLocoDefBlock& loco = gBossLocoDefs[KIND];
    // The definitions are held per boss kind in a global table, so the measuring is tied to the
    // table's own flag and not to this logic's reset.
    if (!loco.mMeasured && loco.mCount > 0) MeasureLocoDefs(loco, actor, ANIM_LOCOMOTION);
    BuildMeleeSectors(actor);
    if (tuning.mDeviantEnableQuickDebug) {
        sQuickDebugCountdown -= QUICK_DEBUG_STEP;
        if (sQuickDebugCountdown < 0.0f) {
            if (cController::GetDigital(QUICK_DEBUG_EFFORT_ACTION, 0)) {
                AddEffort(QUICK_DEBUG_EFFORT);
                // The pause puts the countdown above zero again, which spaces out the effort added
                // while the input stays on.
                sQuickDebugCountdown = QUICK_DEBUG_PAUSE;
            } else if (cController::GetDigital(QUICK_DEBUG_RETREAT_ACTION, 0)) {
                block->mMode = Data::MODE_RETREAT;
            }
        }
    }
    // A null target gives NO_ZONE, so the states can test the stored zone without checking the
    // target first.
    mTargetZone = GetZoneIndex(mTarget);
    mDeviantZone = GetZoneIndex(actor);
    if (mFirstUpdate) {
        mFirstUpdate = false;
        // A new fight starts without effort; a value left in the record could otherwise bring on
        // the wind-up at once.
        block->mEffort = 0.0f;
        if (mMover != nullptr) ChooseLocoDefDefault(*mMover);
    }
    RunCasts(actor);
}

void Logic::PostExecute(cGameActor* actor, int32_t state) {
    (void)state;
    // Clearing comes after the state has run, because KeepModeUp, ArbitrateState and RunReactToHit
    // all read the pending hit during the frame. Cleared earlier, the hit would go unnoticed.
    BossUtilClearPendingHit(actor);
    // Only a deviant that acted this frame looks after his partner's hits.
    const cBattleInterface* battle = GetActiveBattle();
    // These are the same conditions under which RunState goes on to arbitrate.
    if (battle != nullptr && battle->GetWeapon(0) != nullptr && !Tuning().mDeviantDisableLogic)
        BossUtilClearPendingHit(GetPartner());
}

void Logic::OnStateChange(int32_t oldState, int32_t newState) {
    (void)oldState;
    (void)newState;
    if (mActor == nullptr) return;
    // Drops the pairing that RequestPartnerScene makes and the script data on each change of
    // state, so that neither carries over from the scene into a fight.
    BossUtilClearAnimPartner(mActor, mActor->GetStatusInfo().mAnimPartner.Get());
    BossUtilClearScriptInfo(mActor);
}

// During a taunt or the scene he may change targets at once; in other states he has to have kept
// the present one for longer than TARGET_HOLD_SECONDS, which stops him from wavering between two
// players.
bool Logic::ShouldSwitchTarget(cGameActor* candidate) {
    (void)candidate;
    const int32_t state = CurrentStateId();
    if (state == STATE_TAUNT || state == STATE_SCRIPTED) return true;
    return mClock - mTargetTime > TARGET_HOLD_SECONDS;
}

// Zones 1 to 3 count as the arena throughout this logic; an actor standing in zone 0 is not in
// reach.
bool Logic::IsTargetInReach(cGameActor* actor) {
    const int32_t zone = GetZoneIndex(actor);
    return zone >= 1 && zone <= 3;
}

void Logic::ScoreTarget(tBossTargetCandidate& candidate) {
    // The base has to run first, since it fills in the separate terms that are combined below.
    cNPCAIBossLogic::ScoreTarget(candidate);
    const cGameActor* actor = CandidateActor(candidate);
    if (actor == nullptr) return;
    if (actor->IsPlayerControlState2()) {
        // The lowest score set here: a player in this state ranks below one whose terms are all
        // zero, who still gets 1 from the sum below.
        candidate.mScore = -1;
    } else if (actor->IsPlayer()) {
        // The sight term has no say in whom the deviant goes for.
        candidate.mScore = candidate.mBattleZoneScore + candidate.mVsBossExcessiveScore + candidate.mDistanceScore +
                           candidate.mVsBossScore + 1;
    } else {
        // Other actors keep the base's total, with the score against the boss added on top.
        candidate.mScore += candidate.mVsBossScore;
    }
}

// ---- The arbitration ----

int32_t Logic::RunState(int32_t state, cGameActor* actor, tActorCommand* command) {
    // Runs one frame of the fight and returns the state to be in next. The order is upkeep of the
    // mode, upkeep of the partner, arbitration, then the current state's own method, which may
    // itself hand over to another state.
    Data* block = Block();
    if (block == nullptr || actor == nullptr || command == nullptr) return state;
    const cBattleInterface* battle = GetActiveBattle();
    // Before the battle is fully set up, or with the logic switched off, he stands still; the
    // partner is still looked after so that his animations go on.
    if (battle == nullptr || battle->GetWeapon(0) == nullptr || Tuning().mDeviantDisableLogic) {
        KeepPartnerUp(state);
        HoldStill(actor, command);
        return STATE_IDLE;
    }
    KeepModeUp(state);
    // Comes after KeepModeUp on purpose: a target without health turns him to retreat even if that
    // call has just chosen to engage.
    if (mTarget != nullptr && mTarget->GetStatusInfo().mHealth <= 0.0f) block->mMode = Data::MODE_RETREAT;
    KeepPartnerUp(state);
    // Every state reads the target; without one he keeps still until one is chosen.
    if (mTarget == nullptr && state != STATE_DEAD) {
        HoldStill(actor, command);
        return STATE_IDLE;
    }
    // A state just entered gets its first run without competition, so that its entry work is done
    // before another state can replace it. When a different state wins later, this one does not
    // run in that frame.
    if (!IsFirstFrame()) {
        const int32_t winner = ArbitrateState(state);
        if (winner != state) return winner;
    }
    switch (state) {
        case STATE_IDLE: return RunIdle(actor, command);
        case STATE_DEAD: return RunDead(actor, command);
        case STATE_CLEAROUT: return RunClearout(actor, command);
        case STATE_RETREAT: return RunRetreat(actor, command);
        case STATE_APPROACH: return RunApproach(actor, command);
        case STATE_PATROL: return RunPatrol(actor, command);
        case STATE_TAUNT: return RunTaunt(actor, command);
        case STATE_MELEE: return RunMelee(actor, command);
        case STATE_CHARGE: return RunCharge(actor, command);
        case STATE_WINDUP: return RunWindup(actor, command);
        case STATE_VULNERABLE: return RunVulnerable(actor, command);
        case STATE_REACT_TO_HIT: return RunReactToHit(actor, command);
        case STATE_SCRIPTED: return RunScripted(actor, command);
        default: return RunIdle(actor, command);
    }
}

// Each state offers a desire if its conditions hold, and the highest is returned. An engaged
// deviant with a close target in a sector is offered Charge 4, Approach 5 and Melee 7, so he
// strikes; a fresh hit then outbids that with 10. A state in progress mostly offers itself again,
// which is what keeps it running. When changing one number, compare it with all the others.
int32_t Logic::ArbitrateState(int32_t state) {
    const Data* block = Block();
    if (block == nullptr) return state;
    const tDeviantBossTuning& tuning = Tuning();
    // The mode splits the offers: engaging opens Charge and Approach, while retreating opens
    // Retreat and Patrol and shuts out a new melee. Approach also stays silent during a charge,
    // since its 5 would cut off the charge's 4.
    const bool engage = block->mMode == Data::MODE_ENGAGE;
    const bool retreat = block->mMode == Data::MODE_RETREAT;
    const bool pendingHit = HasPendingHit(mActor);
    const tBossTargetCandidate* candidate = mStateInfo->FindCandidate(mTarget);
    // A target without a candidate entry gets -1, which is below any squared range. It thus passes
    // the distance test of Approach, in line with KeepModeUp, where a missing entry counts as
    // close.
    const float targetDistanceSq = candidate != nullptr ? candidate->mDistanceSq : -1.0f;
    const float approach = tuning.mDeviantMeleeRangeApproach * FOOT;
    // Retreat is offered first and lowest, with 2, and not at all while the target is in zone 2.
    // Patrol's 3 beats it once the partner is gone and a route is bound.
    tStateChoice choice;
    // Retreat
    if (!tuning.mDeviantDisableRetreat && mTargetZone != 2 && (state == STATE_RETREAT || retreat))
        choice.Offer(STATE_RETREAT, 2);
    // Melee
    if (!tuning.mDeviantDisableMelee && !IsInMode17Or18(mActor) && state != STATE_CHARGE && state != STATE_TAUNT) {
        // Dead, he still arbitrates without a target; nothing is in reach then.
        const bool reach = !retreat && mTarget != nullptr &&
                           GetMeleeSector(mTarget->GetPosition()) != Data::SECTOR_NONE &&
                           !IsDown(mTarget) && !mBlockedToTarget;
        // Reach is needed to start a blow, not to finish it: a running melee keeps its 7 even if
        // the target steps out of the sector.
        if (state == STATE_MELEE || reach) choice.Offer(STATE_MELEE, 7);
    }
    // Clearout
    if (!tuning.mDeviantDisableClearout && !IsInMode17Or18(mActor) && !IsInMode19(mActor)) {
        // A clearout starts with 8, so a wind-up or a hit can still come first. Once begun it
        // holds 14, which among the offers here only Dead exceeds.
        if (state == STATE_CLEAROUT)
            choice.Offer(STATE_CLEAROUT, 14);
        else if (candidate != nullptr && candidate->mEngaged.IsTrue() &&
                 mClock - candidate->mEngaged.mFalseTime > mStateInfo->mTuning.mEngagedTimeLimit)
            choice.Offer(STATE_CLEAROUT, 8);
    }
    // Charge
    if (!tuning.mDeviantDisableCharge && engage) choice.Offer(STATE_CHARGE, 4);
    // Taunt
    if (!tuning.mDeviantDisableTaunting && (state == STATE_TAUNT || block->mTauntOnHit || block->mTauntAfterPatrol))
        choice.Offer(STATE_TAUNT, 6);
    // Vulnerable
    if (state == STATE_VULNERABLE) choice.Offer(STATE_VULNERABLE, 11);
    // ReactToHit
    if (state == STATE_REACT_TO_HIT)
        choice.Offer(STATE_REACT_TO_HIT, 14);
    else if (pendingHit && state == STATE_VULNERABLE)
        choice.Offer(STATE_REACT_TO_HIT, 12);
    else if (pendingHit && mClock > mHitReactLockoutTime)
        choice.Offer(STATE_REACT_TO_HIT, 10);
    else if (block->mPigHit)
        choice.Offer(STATE_REACT_TO_HIT, 12);
    // Scripted
    if (!tuning.mDeviantDisableScript) {
        // A present player in zones 1 to 3 keeps the scene from starting. It does not stop a scene
        // under way, which goes on offering 13 and is ended by RunScripted.
        bool playerInArena = false;
        for (int32_t i = 0; i < 4; ++i) {
            const cGameActor* player = mActiveScene != nullptr ? mActiveScene->GetPlayer(i) : nullptr;
            const int32_t zone = IsPresentPlayer(player) ? GetZoneIndex(player) : NO_ZONE;
            playerInArena = playerInArena || (zone >= 1 && zone <= 3);
        }
        if (state == STATE_SCRIPTED || (block->mScenePending && !IsPartnerGone() && !playerInArena))
            choice.Offer(STATE_SCRIPTED, 13);
    }
    // Dead
    if (mActor->GetStatusInfo().mDead) choice.Offer(STATE_DEAD, 15);
    // Approach
    if (engage && targetDistanceSq < approach * approach && state != STATE_CHARGE) choice.Offer(STATE_APPROACH, 5);
    // Patrol
    if (IsPartnerGone() && retreat && mRoutes[0].GetPath() != nullptr) choice.Offer(STATE_PATROL, 3);
    // Windup
    if (!tuning.mDeviantDisableTaunting &&
        (state == STATE_WINDUP || (block->mEffort > tuning.mDeviantEffortMax && !IsInMode19(mActor))))
        choice.Offer(STATE_WINDUP, 9);
    return choice.mState;
}

// Works in two passes: the first may change the mode either way, the second can only set it to
// engage and so has the last word. A deviant outside all zones is first set to retreat; if he has
// a pending hit and his target is in a zone, he ends up engaged in the same frame. When nothing
// applies the mode stays.
void Logic::KeepModeUp(int32_t state) {
    Data* block = Block();
    if (block == nullptr) return;
    const tDeviantBossTuning& tuning = Tuning();
    bool playerInArena = false;
    for (int32_t i = 0; i < 4; ++i) {
        const cGameActor* player = mActiveScene != nullptr ? mActiveScene->GetPlayer(i) : nullptr;
        const int32_t zone = IsPresentPlayer(player) ? GetZoneIndex(player) : NO_ZONE;
        playerInArena = playerInArena || (zone >= 1 && zone <= 3);
    }
    // A mover that is stuck would keep him on a retreat he cannot complete, so he turns back to
    // the fight.
    if (state == STATE_RETREAT && mMover != nullptr && mMover->mStuck) {
        block->mMode = Data::MODE_ENGAGE;
    } else if (!tuning.mDeviantDisableRetreat && ((mDeviantZone == 0 && IsDown(mTarget)) || mDeviantZone == NO_ZONE)) {
        // Reached when he is outside every zone, or when he is in zone 0 and the target is down.
        block->mMode = Data::MODE_RETREAT;
    }
    const tBossTargetCandidate* candidate = mStateInfo->FindCandidate(mTarget);
    const float approach = tuning.mDeviantMeleeRangeApproach * FOOT;
    // A missing candidate entry counts as close, but only the branch for the scene accepts that;
    // the patrol and timed retreat branches ask for the entry as well.
    const bool close = candidate == nullptr || candidate->mDistanceSq < approach * approach;
    // The branches of this chain all set the same mode, so their order has no effect on the
    // result; each is just one more reason to engage.
    if (state == STATE_RETREAT && playerInArena) {
        block->mMode = Data::MODE_ENGAGE;
    } else if (state == STATE_SCRIPTED && close) {
        block->mMode = Data::MODE_ENGAGE;
    } else if (HasPendingHit(mActor) && mTargetZone != NO_ZONE) {
        block->mMode = Data::MODE_ENGAGE;
    } else if (state == STATE_PATROL && candidate != nullptr && close) {
        block->mMode = Data::MODE_ENGAGE;
    } else if (state == STATE_RETREAT && IsStateTimeAbove(tuning.mDeviantRetreatMinTimer) && candidate != nullptr &&
               close) {
        block->mMode = Data::MODE_ENGAGE;
    } else if (state == STATE_IDLE && IsStateTimeAbove(IDLE_ENGAGE_SECONDS)) {
        // Ends a long idle, in which neither mode may have been chosen, by opening the engaged
        // states to the arbitration.
        block->mMode = Data::MODE_ENGAGE;
    }
}

void Logic::RequestPartnerScene(cGameActor* partner, int32_t action) {
    // The boss is paired with the partner before the partner's animation is requested.
    // OnStateChange takes the pairing away again.
    BossUtilSetAnimPartner(mActor, partner, 1, BOSS_NO_ANIM_STATE);
    BossUtilRequestActionInPlace(partner, action, PARTNER_FLAGS);
}

// Drives the partner's animations outside the scene. The order is the priority: death first, then
// the scene's claim on him, then the end of a hit, a new hit, and finally idle.
void Logic::KeepPartnerUp(int32_t state) {
    cGameActor* partner = GetPartner();
    if (partner == nullptr) return;
    const cHumanStatusInfo& status = partner->GetStatusInfo();
    // The points at which the partner may go into his death: idle, already in it, or at the end of
    // the scene. Until one is reached, a partner without health plays on, so that the scene can
    // close first.
    const bool ended = tActorCommand::IsInAnimState(partner, PARTNER_IDLE) ||
                       tActorCommand::IsInAnimState(partner, PARTNER_DEATH) || IsDone(partner, PARTNER_SCENE_END);
    if (status.mHealth <= 0.0f && ended) {
        cNPCStatusInfo* npc = partner->GetNPCStatusInfo();
        if (npc != nullptr && !npc->mDefeatAnnounced) {
            // The flag is set before the manager is told, so the defeat is reported a single time
            // although this branch runs in every later frame.
            npc->mDefeatAnnounced = true;
            cAIManager* ai = mActiveScene != nullptr ? mActiveScene->GetAIManager() : nullptr;
            cGameActor* player =
                mActiveScene != nullptr ? mActiveScene->GetPlayer(mActiveScene->GetLocalUserPlayer()) : nullptr;
            if (ai != nullptr) ai->OnActorsUnpairedA(player, partner);
        }
        // Without this test the death animation would be requested afresh each frame.
        if (!tActorCommand::IsInAnimState(partner, PARTNER_DEATH))
            BossUtilRequestActionInPlace(partner, PARTNER_DEATH, PARTNER_DEATH_FLAGS);
        return;
    }
    // During the scene RunSceneMain and RunSceneEnd choose the partner's animations; asking for
    // idle here would fight with them.
    if (state == STATE_SCRIPTED) return;
    if (IsDone(partner, PARTNER_HIT))
        BossUtilRequestActionInPlace(partner, PARTNER_IDLE, PARTNER_FLAGS);
    else if (status.mPendingHit) {
        // A further hit during the reaction does not restart it; it plays out and then returns to
        // idle through the branch above.
        if (!tActorCommand::IsInAnimState(partner, PARTNER_HIT))
            BossUtilRequestActionInPlace(partner, PARTNER_HIT, PARTNER_FLAGS);
    } else if (!tActorCommand::IsInAnimState(partner, PARTNER_IDLE)) {
        BossUtilRequestActionInPlace(partner, PARTNER_IDLE, PARTNER_IDLE_FLAGS);
    }
}

// ---- Movement ----

void Logic::HoldStill(cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr || command == nullptr) return;
    if (mMover != nullptr) {
        // The target is his own position at speed 0, so the mover runs as usual but has nowhere to
        // go. Locomotion stays the requested animation, which lets him come to a stop from a run
        // instead of being cut off.
        SetMoveTarget(actor->GetPosition(), actor->GetHeading(), 0.0f, 0.0f);
        mMover->mArrivalDistance = Tuning().mDeviantIdleStopdist * FOOT;
        mMover->mPivotAngle = HOLD_PIVOT;
        mMover->mStopTurnAngle = PI;
        mMover->mCornerFactor = CORNER_FACTOR;
        if (!mMover->mNavMeshSnapping) {
            // Resets only when snapping was off, and sets the flag afterwards, so that whatever
            // the reset does to the flag is overruled.
            mMover->Reset();
            mMover->mNavMeshSnapping = true;
        }
        mMover->SetMode(true);
        // Comes after all the settings above, so that this step already works with them.
        mMover->Update();
    }
    command->RequestAnimState(ANIM_LOCOMOTION);
}

// Writes the mover's fields directly and, unlike HoldStill, does not step the mover. It returns
// Idle in every case, so a state can end by returning this call.
int32_t Logic::StopAndFace(cGameActor* actor, tActorCommand* command, bool faceTarget) {
    if (actor == nullptr || command == nullptr) return STATE_IDLE;
    if (mMover != nullptr) {
        // Without a target, or when not asked to face one, he keeps the heading he has.
        const float heading = faceTarget && mTarget != nullptr
                                  ? HeadingBetween(actor->GetPosition(), mTarget->GetPosition())
                                  : actor->GetHeading();
        mMover->mTarget = actor->GetPosition();
        mMover->mHeading = mMover->mTargetHeading = heading;
        mMover->mMoveSpeed = 0.0f;
        mMover->mArrivalDistance = Tuning().mDeviantIdleStopdist;
        // A tuned limit beyond half a turn in either direction would have no meaning as a pivot
        // angle.
        mMover->mPivotAngle = std::clamp(Tuning().mDeviantIdlePivotTurnLimit, -PI, PI);
        mMover->mCornerFactor = CORNER_FACTOR;
        mMover->mApproachMode = 0;
    }
    command->RequestAnimState(ANIM_LOCOMOTION).mTarget = mTarget;
    return STATE_IDLE;
}

void Logic::MoveToPointFacing(cGameActor* actor, tActorCommand* command, const COORD3& point, float stopFeet,
                              const cGameActor* faceActor) {
    if (actor == nullptr || command == nullptr) return;
    if (mMover != nullptr) {
        // With an actor to face, the mover takes its heading from him; without one, the present
        // heading is kept as the goal. RunRetreat may pass a null partner and relies on this.
        if (faceActor != nullptr)
            MoveToFacingActor(point, faceActor, 1.0f, Tuning().mDeviantLocoTurnspeed);
        else
            SetMoveTarget(point, actor->GetHeading(), 1.0f, Tuning().mDeviantLocoTurnspeed);
        mMover->mArrivalDistance = stopFeet * FOOT;
        mMover->mPivotAngle = MOVE_PIVOT;
        mMover->mStopTurnAngle = MOVE_STOP_TURN;
        mMover->mCornerFactor = CORNER_FACTOR;
        // Copied from the arrival distance, so it has to come after that has been set for this
        // call.
        mMover->mLookAheadDistance = mMover->mArrivalDistance;
        if (!mMover->mNavMeshSnapping) {
            mMover->Reset();
            mMover->mNavMeshSnapping = true;
        }
        mMover->SetMode(true);
        mMover->Update();
    }
    command->RequestAnimState(ANIM_LOCOMOTION);
}

// Like MoveToPointFacing, but with the charge's speed and turning limits and a heading chosen by
// the caller. The hold flag ends up as the force on the animation request; RunCharge sets it on
// the frame in which it commits.
void Logic::ChargeToPoint(cGameActor* actor, tActorCommand* command, const COORD3& point, float heading, bool hold) {
    if (actor == nullptr || command == nullptr) return;
    if (mMover != nullptr) {
        SetMoveTarget(point, heading, CHARGE_SPEED, Tuning().mDeviantChargeTurnspeed);
        mMover->mArrivalDistance = Tuning().mDeviantChargeStopdist * FOOT;
        mMover->mPivotAngle = CHARGE_PIVOT;
        mMover->mStopTurnAngle = CHARGE_STOP_TURN;
        mMover->mCornerFactor = CORNER_FACTOR;
        mMover->mLookAheadDistance = mMover->mArrivalDistance;
        if (!mMover->mNavMeshSnapping) {
            mMover->Reset();
            mMover->mNavMeshSnapping = true;
        }
        mMover->SetMode(true);
        mMover->Update();
    }
    cBossGoal::tParams& request = command->RequestAnimState(ANIM_LOCOMOTION);
    request.mTarget = mTarget;
    request.mForce = hold;
}

// ---- The states ----

int32_t Logic::RunIdle(cGameActor* actor, tActorCommand* command) {
    HoldStill(actor, command);
    return STATE_IDLE;
}

int32_t Logic::RunDead(cGameActor* actor, tActorCommand* command) {
    (void)actor;
    // Offers no way out: the state returns itself, and while he is flagged dead the arbitration's
    // 15 beats every other offer.
    command->RequestAnimState(ANIM_DEAD);
    return STATE_DEAD;
}

int32_t Logic::RunClearout(cGameActor* actor, tActorCommand* command) {
    if (IsDone(actor, ANIM_CLEAROUT)) {
        // The last frame still needs a command, so he is told to stand before the state gives way
        // to Idle.
        HoldStill(actor, command);
        return STATE_IDLE;
    }
    command->RequestAnimState(ANIM_CLEAROUT);
    return STATE_CLEAROUT;
}

int32_t Logic::RunRetreat(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    const COORD3 point = GetRetreatPoint();
    if (!IsSet(point)) {
        // Without the node to go to there is nowhere to retreat: he fights on.
        block->mMode = Data::MODE_ENGAGE;
        HoldStill(actor, command);
        return STATE_IDLE;
    }
    // The stop distance is tuned in feet; it is converted and then compared as a square.
    const float limit = Tuning().mDeviantLocoStopdist * FOOT;
    const bool near = FlatDistanceSq(actor->GetPosition(), point) < limit * limit;
    if (IsFirstFrame()) {
        // A scene wanted earlier is dropped when a retreat starts; it has to be earned again by
        // reaching the node.
        block->mScenePending = false;
        block->mSpareFlag = false;
        // The sound follows a retreat that comes soon after he hurt a player. With no such hit
        // logged the time is NO_TIME and he stays silent.
        if (TimeSinceLastHitDealt(false) < RECENT_HIT_DEALT_SECONDS)
            NPCAIPlayAudio(actor, "RerodiVardoHealthLoss", 1.0f);
    } else if (IsCurrentLocoStationary(actor) && near) {
        // Arrival means being near the node and having come to rest. Setting the flag here is what
        // lets ArbitrateState offer the scene, provided the partner lives and no player is in the
        // arena.
        HoldStill(actor, command);
        block->mScenePending = true;
        return STATE_IDLE;
    }
    MoveToPointFacing(actor, command, point, Tuning().mDeviantLocoStopdist, GetPartner());
    return STATE_RETREAT;
}

int32_t Logic::RunApproach(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    if (IsFirstFrame()) {
        // A taunt still waiting is dropped, since its 6 would beat Approach's 5 at the next
        // arbitration.
        block->mTauntOnHit = block->mTauntAfterPatrol = false;
        const tBossTargetCandidate* candidate = mStateInfo->FindCandidate(mTarget);
        const float approach = Tuning().mDeviantMeleeRangeApproach * FOOT;
        // Variant 1 if the target was at or beyond the approach range when the state began, else
        // 0; a missing candidate entry also gives 0. It is fixed at entry.
        mStateInfo->mChosenVariant = candidate != nullptr && candidate->mDistanceSq >= approach * approach ? 1 : 0;
    }
    // Aims at the ground under the target, so that a target in the air does not give the mover a
    // goal above the floor.
    MoveToPointFacing(actor, command, GroundPointBelow(mTarget), APPROACH_STOP_FEET, mTarget);
    // An active path keeps the approach going. Without one, or without a mover, the target cannot
    // be reached this way and he turns to retreat.
    if (mMover != nullptr && mMover->mPathActive) return STATE_APPROACH;
    block->mMode = Data::MODE_RETREAT;
    return STATE_IDLE;
}

int32_t Logic::RunPatrol(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    if (IsFirstFrame()) {
        // Counting up to the first empty slot is enough, because GatherArena fills the routes
        // without gaps.
        int32_t count = 0;
        while (count < NUM_ROUTES && mRoutes[count].GetPath() != nullptr) ++count;
        // The clamp keeps the index within the bound routes whatever the random call returns at
        // its upper end; with two routes it is 0 or 1.
        mCurrentRoute = count > 0 ? std::clamp(RandomInt(count), 0, count - 1) : 0;
        tPatrolPathRecord& route = mRoutes[mCurrentRoute];
        route.FindNearestPoint(actor->GetPosition());
        route.mDirection = route.ChooseDirection(actor->GetPosition());
    }
    tPatrolPathRecord& route = mRoutes[mCurrentRoute];
    // With no route bound, slot 0 was chosen above and has no path, so the patrol ends here.
    if (route.GetPath() == nullptr) {
        HoldStill(actor, command);
        return STATE_IDLE;
    }
    // Advance is called only once the current point is reached, and the move below then already
    // uses the point it selected. When it answers true, a taunt is requested, which at 6 outbids
    // the patrol's 3.
    if (FlatDistanceSq(actor->GetPosition(), route.GetPoint(route.mCurrentPoint)) < PATROL_POINT_REACH_SQUARED &&
        route.Advance())
        block->mTauntAfterPatrol = true;
    MoveToPointFacing(actor, command, route.GetPoint(route.mCurrentPoint), APPROACH_STOP_FEET, mTarget);
    return STATE_PATROL;
}

int32_t Logic::RunTaunt(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    if (IsFirstFrame()) {
        // Has to come before the flags are cleared: GetTauntKind reads mTauntAfterPatrol to choose
        // kind 0.
        mStateInfo->mChosenVariant = GetTauntKind();
        block->mTauntOnHit = block->mTauntAfterPatrol = false;
        // A taunt lets him recover down to half the limit at most. With a limit of 100, an effort
        // of 80 falls to 50 while one of 30 stays as it is.
        block->mEffort = std::min(block->mEffort, 0.5f * Tuning().mDeviantEffortMax);
        ClearEngagements();
    } else if (IsDone(actor, ANIM_TAUNT)) {
        HoldStill(actor, command);
        return STATE_IDLE;
    }
    // The taunt waits until he stands still or is in the animation set; until then he is braked,
    // and the state holds.
    if (actor->GetStatusInfo().IsInAnimStateSet41() || IsCurrentLocoStationary(actor))
        command->RequestAnimState(ANIM_TAUNT);
    else
        HoldStill(actor, command);
    return STATE_TAUNT;
}

int32_t Logic::RunMelee(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    const bool running = IsCurrentLocoFlagged(actor);
    if (IsFirstFrame()) {
        // The target is set at this point, because RunState keeps every state but Dead from
        // running without one. The sector is chosen once, so the blow does not change sides when
        // the target moves.
        block->mMeleeSector = GetMeleeSector(mTarget->GetPosition());
        block->mTauntOnHit = block->mTauntAfterPatrol = false;
        AddEffort(Tuning().mDeviantEffortMelee);
        // Out of a run there is a single blow, straight ahead, so the target's sector is overruled
        // before the variation is drawn.
        if (running) block->mMeleeSector = Data::SECTOR_FRONT;
        const int32_t sector = block->mMeleeSector;
        block->mMeleeVariation = sector == Data::SECTOR_SIDE_A                                   ? RandomInt(1)
                                 : sector == Data::SECTOR_FRONT || sector == Data::SECTOR_SIDE_B ? RandomInt(2)
                                                                                                 : 0;
    }
    // Published each frame from the record, where the draw made at entry is kept, so the same
    // variation lasts for the whole blow.
    mStateInfo->mChosenVariant = block->mMeleeVariation;
    // While the run lasts the state cannot end here; once the locomotion is no longer flagged, the
    // standing blow takes over and its end finishes the state.
    if (running) {
        command->RequestAnimState(ANIM_RUNNING_BLOW);
        return STATE_MELEE;
    }
    const int32_t blow = block->mMeleeSector == Data::SECTOR_SIDE_A || block->mMeleeSector == Data::SECTOR_SIDE_B
                             ? ANIM_SIDE_BLOW
                             : ANIM_FRONT_BLOW;
    command->RequestAnimState(blow).mTarget = mTarget;
    // StopAndFace replaces the blow just requested with locomotion and returns Idle.
    if (IsDone(actor, blow)) return StopAndFace(actor, command, false);
    return STATE_MELEE;
}

// Has two phases. First he runs after the target, aiming anew each frame; once close with a clear
// line he commits to a fixed point and runs out to a stop there, so a target that moves aside is
// missed.
int32_t Logic::RunCharge(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    const tDeviantBossTuning& tuning = Tuning();
    if (IsFirstFrame()) {
        // The watch starts again with each charge; Update advances it.
        block->mRunEffortWatch = tBossTimer();
        block->mRunEffortWatch.mLimit = tuning.mDeviantEffortRunningTimer;
        block->mChargeCommitted = false;
        NPCAIPlayAudio(actor, "RerodiAttack", 0.0f);
        mStateInfo->mChosenVariant = 1;
    } else if (block->mRunEffortWatch.mElapsed >= block->mRunEffortWatch.mLimit && IsCurrentLocoFlagged(actor)) {
        // Running costs effort in portions: with a limit of 2 seconds, a flagged run of about 6
        // seconds adds three. Restarting the watch begins the next portion.
        AddEffort(tuning.mDeviantEffortCharge);
        block->mRunEffortWatch.mElapsed = 0.0f;
    }
    // Follows the target until he commits and is then frozen; storing it each frame means that the
    // last point is already in the record when that happens.
    const COORD3 point = block->mChargeCommitted ? block->mChargePoint : mTarget->GetPosition();
    block->mChargePoint = point;
    const float end = tuning.mDeviantChargeEndRange * FOOT;
    // Once committed the distance and the obstacle no longer matter, so he cannot slip back into
    // the chase.
    if (block->mChargeCommitted || (FlatDistanceSq(actor->GetPosition(), point) < end * end && !mBlockedToTarget)) {
        if (mMover != nullptr) mMover->mTarget = point;
        // Tested before the standstill, because a locomotion already stopping should run out; it
        // also counts as committed from here on.
        if (IsCurrentLocoStopping(actor)) {
            HoldStill(actor, command);
            block->mChargeCommitted = true;
            return STATE_CHARGE;
        }
        // At rest within the end range the charge is over.
        if (IsCurrentLocoStationary(actor)) {
            HoldStill(actor, command);
            return STATE_IDLE;
        }
        if (!block->mChargeCommitted) {
            // The one frame in which he commits: he is sent to the point on his present heading
            // with the request forced. Later frames brake him instead.
            ChargeToPoint(actor, command, point, actor->GetHeading(), true);
            block->mChargeCommitted = true;
            return STATE_CHARGE;
        }
        HoldStill(actor, command);
        return STATE_CHARGE;
    }
    const COORD3 ground = GroundPointBelow(mTarget);
    if (mMover != nullptr) mMover->mTarget = ground;
    ChargeToPoint(actor, command, ground, HeadingBetween(actor->GetPosition(), ground), false);
    if (mMover != nullptr && !mMover->mPathActive) {
        // Without a path, a target outside zones 1 to 3 is given up. For one inside, the charge
        // goes on, and a mover that has come to rest is reset so that it can try again.
        if (mTargetZone < 1 || mTargetZone > 3) {
            block->mMode = Data::MODE_RETREAT;
            return STATE_IDLE;
        }
        if (IsCurrentLocoStationary(actor)) mMover->Reset();
    }
    return STATE_CHARGE;
}

int32_t Logic::RunWindup(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    if (IsFirstFrame()) {
        // Spends the effort that brought him here. The state does not need it to continue, since a
        // wind-up in progress goes on offering itself.
        block->mEffort = 0.0f;
        NPCAIPlayAudio(actor, "RerodiDeviantResting", 0.0f);
        block->mTauntOnHit = block->mTauntAfterPatrol = false;
    } else if (TimeInBossState(actor, STATE_WINDUP) > Tuning().mDeviantInhalerTimer) {
        command->RequestAnimState(ANIM_REST);
        // When the rest is over a target within a sector is struck at directly, without a pass
        // through Idle.
        return GetMeleeSector(mTarget->GetPosition()) != Data::SECTOR_NONE ? STATE_MELEE : STATE_IDLE;
    }
    // Coming out of a run he needs the transition; from standing or slowing down he goes straight
    // to the rest.
    const bool moving = IsCurrentLocoFlagged(actor) || IsCurrentLocoAccelerating(actor);
    command->RequestAnimState(moving ? ANIM_RUN_TO_REST : ANIM_REST);
    return STATE_WINDUP;
}

int32_t Logic::RunVulnerable(cGameActor* actor, tActorCommand* command) {
    const Data* block = Block();
    if (IsFirstFrame()) NPCAIPlayAudio(actor, "RerodiHealthLoss", 0.0f);
    // The limit is set by RunReactToHit when a pig hit lands, and Update advances the elapsed
    // time, so this state just compares them.
    if (block->mVulnerableWatch.mElapsed >= block->mVulnerableWatch.mLimit) return StopAndFace(actor, command, false);
    command->RequestAnimState(ANIM_VULNERABLE).mTarget = mTarget;
    return STATE_VULNERABLE;
}

int32_t Logic::RunReactToHit(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    const tDeviantBossTuning& tuning = Tuning();
    // Too much damage within the window sets a lockout. Until the clock passes it, an ordinary hit
    // cannot start this state, unless he is vulnerable; a pig hit ignores it.
    if (mTargeting != nullptr &&
        mTargeting->SumRecentAll(tuning.mDeviantExploitWindow, -1.0f, 1.0e20f) > tuning.mDeviantExploitThreshold)
        mHitReactLockoutTime = mClock + tuning.mDeviantExploitTimer;
    if (block->mPigHit) {
        SetDefaultState(STATE_VULNERABLE);
        block->mVulnerableWatch = tBossTimer();
        // The limit is written after the watch is replaced, since the new watch would otherwise
        // overwrite it.
        block->mVulnerableWatch.mLimit = tuning.mDeviantVulnerableTimer;
        // The flag is used up here; left set, it would ask for this reaction again with 12 at each
        // arbitration.
        block->mPigHit = false;
        block->mVulnerableHits = 0;
        cBossGoal::tParams& request = command->RequestAnimState(ANIM_PIG_HIT);
        request.mForce = true;
        request.mNetworkSync = true;
        request.mDefaultForce = true;
    } else if (HasPendingHit(actor)) {
        // A hit that leaves no health gets its own animation.
        cBossGoal::tParams& request =
            command->RequestAnimState(actor->GetStatusInfo().mHealth <= 0.0f ? ANIM_FATAL_HIT : ANIM_HIT);
        request.mNetworkSync = true;
        request.mDefaultForce = false;
    } else {
        return StopAndFace(actor, command, false);
    }
    if (IsDone(actor, ANIM_HIT) || IsDone(actor, ANIM_PIG_HIT)) {
        StopAndFace(actor, command, false);
        return GetDefaultState();
    }
    return STATE_REACT_TO_HIT;
}

void Logic::RunSceneMain(cGameActor* actor, tActorCommand* command, cGameActor* partner) {
    Data* block = Block();
    if (block->mKissWatch.mElapsed >= block->mKissWatch.mLimit) block->mKissWatch.mElapsed = 0.0f;
    // The animation is requested on the actor directly and only when he is not in it, so the loop
    // is not restarted. The command is then filled from that request, which keeps the two in
    // agreement.
    if (!tActorCommand::IsInAnimState(actor, ANIM_SCENE)) BossUtilRequestActionInPlace(actor, ANIM_SCENE, SCENE_FLAGS);
    FillScriptFromRequest(actor->GetStatusInfo().mAnimRequest, *command);
    // A dead partner is given no new animation; RunScripted sees to the end of the scene.
    if (partner->GetStatusInfo().mDead) return;
    // The partner goes from the start to the loop when the start runs out, and stays in the loop.
    // In any other animation he begins with the start.
    if (tActorCommand::IsInAnimState(partner, PARTNER_SCENE_START) ||
        tActorCommand::IsInAnimState(partner, PARTNER_SCENE_LOOP)) {
        if (IsDone(partner, PARTNER_SCENE_START)) RequestPartnerScene(partner, PARTNER_SCENE_LOOP);
    } else {
        RequestPartnerScene(partner, PARTNER_SCENE_START);
    }
}

int32_t Logic::RunSceneEnd(cGameActor* actor, tActorCommand* command, cGameActor* partner) {
    Data* block = Block();
    if (!tActorCommand::IsInAnimState(actor, ANIM_SCENE_END))
        BossUtilRequestActionInPlace(actor, ANIM_SCENE_END, SCENE_FLAGS);
    FillScriptFromRequest(actor->GetStatusInfo().mAnimRequest, *command);
    // The partner is asked to play his end where he stands, so he does not jump.
    if (!tActorCommand::IsInAnimState(partner, PARTNER_SCENE_END))
        BossUtilRequestAction(partner, PARTNER_SCENE_END, partner->GetPosition(), partner->GetHeading(), 0.0f,
                              PARTNER_FLAGS);
    // The scene lasts as long as the boss's own end animation; the partner's is not waited for.
    if (!IsDone(actor, ANIM_SCENE_END)) return STATE_SCRIPTED;
    // Cleared so that the arbitration does not offer the scene again straight away.
    block->mScenePending = false;
    HoldStill(actor, command);
    ClearEngagements();
    // Opens the ranges that RunScripted closed when the scene began.
    RestoreNPCRanges(actor->GetNPCStatusInfo());
    return STATE_IDLE;
}

int32_t Logic::RunScripted(cGameActor* actor, tActorCommand* command) {
    Data* block = Block();
    cGameActor* partner = GetPartner();
    if (partner == nullptr) return StopAndFace(actor, command, false);
    const bool gone = IsPartnerGone();
    // A partner who dies in the loop or in the end animation still gets the scene closed properly.
    // If he is gone in any other animation, the state is left at once.
    const bool ending = gone && (tActorCommand::IsInAnimState(partner, PARTNER_SCENE_LOOP) ||
                                 tActorCommand::IsInAnimState(partner, PARTNER_SCENE_END));
    if (gone && !ending) return STATE_IDLE;
    if (IsFirstFrame()) {
        const cBossNode* scene = BattleNodeAt(mActiveScene, mNodes[2]);
        // Without the scene node there is nowhere to play it: the scene ends before it starts.
        if (scene == nullptr) return StopAndFace(actor, command, false);
        // The partner is placed on the scene node, in his status as well as through the setter,
        // before any animation starts, so that the pair lines up from the first frame.
        partner->GetStatusInfo().mPosition = scene->mLocation;
        partner->SetPosition(scene->mLocation);
        partner->SetHeading(NodeHeading(scene));
        // With the effort at zero, no wind-up is waiting when the scene ends.
        block->mEffort = 0.0f;
        ClearNPCRanges(actor->GetNPCStatusInfo());
        block->mKissWatch = tBossTimer();
        block->mKissWatch.mLimit = Tuning().mDeviantKissDamageTimer;
        RunSceneMain(actor, command, partner);
        return STATE_SCRIPTED;
    }
    // The end begins when he turns to fight or the partner dies. Testing the desired animation
    // keeps an end already begun from falling back into the loop.
    if (block->mMode == Data::MODE_ENGAGE || tActorCommand::IsAnimStateDesired(actor, ANIM_SCENE_END) || ending)
        return RunSceneEnd(actor, command, partner);
    RunSceneMain(actor, command, partner);
    return STATE_SCRIPTED;
}

// ---- The listener ----

void Logic::OnPlayerKnockedA(tAIWord attacker, tAIWord victim, tAIWord weapon, tAIWord hitType, tAIWord damage,
                             tAIWord detail) {
    // The listener may be told of hits outside this battle; those are ignored, the base's log
    // included.
    if (GetActiveBattleWithIndex(BATTLE_INDEX) == nullptr) return;
    cNPCAIBossLogic::OnPlayerKnockedA(attacker, victim, weapon, hitType, damage, detail);
    auto* boss = reinterpret_cast<cGameActor*>(attacker);
    // The hit may come from another boss, so the record is fetched from the attacker and is null
    // unless he is this logic's own kind of boss.
    Data* block = IsMyBoss(boss) ? DeviantBlockOf(boss) : nullptr;
    if (block == nullptr) return;
    const int32_t type = static_cast<int32_t>(hitType);
    // For these two hit types a taunt is wanted afterwards, except in zone 0, where it also takes
    // taunt kind 2.
    if ((type == 11 || type == 7) && (GetZoneIndex(boss) != 0 || GetTauntKind() == 2)) block->mTauntOnHit = true;
    const cAnimStateController* main = boss->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER);
    const cAnimStateWorkspace* workspace = main != nullptr ? main->GetCurrentWorkspace() : nullptr;
    const auto* at = reinterpret_cast<const COORD3*>(detail);
    // The sound needs a place and the slap animation; the taunt flag above has been set by then
    // and is not affected.
    if (workspace == nullptr || at == nullptr || workspace->GetCurrentAnimHash() != SLAP_ANIM_HASH) return;
    cAudioEvent event("LegacyEvent");
    event.SetPosition(*at);
    event.SetAsset("DeviantChainsaw_BossSlap", "fx_deviantchainsaw_boss");
    cAudioManager::Instance().PostEvent(event, 0);
}

void Logic::OnWeaponHitObjectB(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType, float damage,
                               const COORD3* detail) {
    (void)weapon;
    if (GetActiveBattleWithIndex(BATTLE_INDEX) == nullptr) return;
    // Comes before the test for the deviant, so hits on other bosses of the battle are accumulated
    // too.
    AccumulateDamage(attacker, victim, hitType, damage);
    Data* block = IsMyBoss(victim) ? DeviantBlockOf(victim) : nullptr;
    if (block == nullptr) return;
    // Being hit cancels waiting taunts and the scene and turns him to fight, which also makes a
    // scene in progress go to its end.
    block->mTauntOnHit = block->mTauntAfterPatrol = block->mScenePending = false;
    block->mMode = Data::MODE_ENGAGE;
    if (!Tuning().mDeviantDisableEffort) block->mEffort += Tuning().mDeviantEffortHitreact;
    const int32_t state = CurrentStateOf(victim);
    // The count rises only for hits other than pig hits taken while vulnerable, as the increment
    // is the last operand. With a maximum of 3 it is the fourth such hit that passes.
    if ((IsInMode17Or18(victim) || state == STATE_VULNERABLE) && hitType != HIT_TYPE_PIG &&
        ++block->mVulnerableHits > Tuning().mDeviantVulnerableMaxHits)
        block->mVulnerableWatch = tBossTimer();
    // The pig band is measured against the deviant who was hit, whichever boss the logic ran last.
    cGameActor* bound = mActor;
    mActor = victim;
    const COORD3 at = detail != nullptr ? *detail : victim->GetPosition();
    if (hitType == HIT_TYPE_PIG) {
        // A pig hit needs the band chosen by the narrow flag and a pose of the set; during the
        // wind-up any other hit within the second band has the same effect.
        if (IsInPigBand(at, true) && victim->GetStatusInfo().IsInAnimStateSet41()) block->mPigHit = true;
    } else if (state == STATE_WINDUP && IsInPigBand(at, false)) {
        block->mPigHit = true;
    }
    // The bound actor has to be restored on every path, so no return may be placed between the
    // swap and this line.
    mActor = bound;
}

int32_t Logic::DebugDisplay(cZoneDebugDrawer& drawer) {
    const tDeviantBossTuning& tuning = Tuning();
    int32_t lines = 0;
    if (tuning.mDeviantShowZones) {
        const int32_t holds = GetZoneIndex(mActor);
        for (int32_t i = 0; i < NUM_ZONES; ++i) {
            const cMarkedZone* zone = GetZone(i);
            if (zone == nullptr) continue;
            const uint32_t colour = i == holds ? ZONE_HOLDS_COLOUR : ZONE_OTHER_COLOUR;
            // The modulo joins the last corner to the first and closes the outline. Each edge
            // drawn adds one to the count returned.
            for (int32_t corner = 0; corner < cMarkedZone::NUM_POINTS; ++corner, ++lines)
                drawer.DrawLine(zone->mPoints[corner], zone->mPoints[(corner + 1) % cMarkedZone::NUM_POINTS], colour);
        }
    }
    if (mActor != nullptr && tuning.mDeviantShowStopDist) {
        const COORD3 centre = mActor->GetPosition();
        const float radii[2] = {tuning.mDeviantLocoStopdist * FOOT, tuning.mDeviantChargeStopdist * FOOT};
        const char* labels[2] = {"run stop dist", "charge stop dist"};
        for (int32_t c = 0; c < 2; ++c) {
            for (int32_t i = 0; i < CIRCLE_SEGMENTS; ++i, ++lines) {
                // Each of the 16 segments spans 22.5 degrees, and the last ends at a full turn,
                // where the first began.
                const float a = TWO_PI * static_cast<float>(i) / CIRCLE_SEGMENTS;
                const float b = TWO_PI * static_cast<float>(i + 1) / CIRCLE_SEGMENTS;
                drawer.DrawLine(COORD3(centre.x + radii[c] * std::sin(a), centre.y, centre.z + radii[c] * std::cos(a)),
                                COORD3(centre.x + radii[c] * std::sin(b), centre.y, centre.z + radii[c] * std::cos(b)),
                                CIRCLE_COLOUR);
            }
            drawer.DrawText(COORD3(centre.x, centre.y, centre.z + radii[c]), labels[c], CIRCLE_COLOUR);
        }
    }
    const Data* block = Block();
    // The record's own display needs an actor to be placed at, and its lines are added to the
    // total.
    if (mActor != nullptr && block != nullptr) lines += DrawBlockDebug(*block, mActor->GetPosition(), drawer);
    return lines;
}

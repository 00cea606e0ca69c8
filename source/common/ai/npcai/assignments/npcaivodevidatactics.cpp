// Vodevida's per-frame tactics and what he hears: the gunship coordinator's frame, the balcony props,
// the flare's aim and strike, the melee decision, his target score and the flare's notifications.
#include <algorithm>
#include <cmath>

#include "library/physicslib/common/contactlistener.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlegunship.h"
#include "source/common/ai/battlemanager/battleutil.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/explosive.h"
#include "source/common/ai/handlersupport.h"
#include "source/common/ai/npcai/assignments/npcaivodevidalogic.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/util/bossnodes.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/levelobjects.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"

namespace {

// Doubles as the mark of an unset probe: both probe updates skip an offset whose x is this large
// or larger.
constexpr float NEVER = 1.0e20f;
// With 2048 slots and 100 to a sweep, a full search takes at most 21 box queries, starting at
// slots 0, 100 and so on up to 2000.
constexpr int32_t NUM_PROP_SLOTS = 2048;
constexpr int32_t PROP_SWEEP = 100;  // the slots one box query looks at
constexpr float BALCONY_BOX_HEIGHT = 1.0f;
constexpr float FLARE_STRIKE_DAMAGE = 1000.0f;
constexpr float FREE_TO_ACT_APPROACH_SECONDS = 0.5f;
constexpr float APPROACH_MARGIN = 0.5f;
constexpr float SIGHT_LOST_SECONDS = 1.0f;
constexpr int32_t HIT_TYPE_CLOSE = 4;
constexpr int32_t HIT_TYPE_BLOCKED = 13;
constexpr int32_t KNOCKDOWN_CATEGORIES[] = {0, 2, 7};
// The proximity term of a candidate on the melee platform and in the allowable zone.
constexpr int32_t MELEE_ZONE_PROXIMITY = 60;
// Half the melee platform's bonus; ScoreTarget tests the platform first, so a candidate there gets
// 60 and not 90.
constexpr int32_t ALLOWABLE_ZONE_PROXIMITY = 30;

const tVodevidaBossTuning& Tuning() { return gVodevidaBossTuning; }

// Passes null along at each step, so callers have a single pointer to test.
cEnvironmentManager* EnvironmentOf(cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
}

// On failure the output is left untouched. ComputeFlareAim and the balcony tracker read it only
// after a true result.
bool PositionOf(const cProp* prop, COORD3& at) {
    if (prop == nullptr || prop->mTransform == nullptr) return false;
    at = prop->mTransform->mPosition;
    return true;
}

// Drops the height and scales the rest to length one. Two points straight above each other give no
// direction, so it falls back to +z rather than dividing by nearly zero.
COORD3 FlatUnit(const COORD3& v) {
    const float length = std::sqrt(v.x * v.x + v.z * v.z);
    return length > 1e-6f ? COORD3(v.x / length, 0.0f, v.z / length) : COORD3(0.0f, 0.0f, 1.0f);
}

// The box of the melee zone's corners (or circle) in x and z, its base height plus or minus 1.
bool MeleeZoneBox(const cMarkedZone* zone, float box[6]) {
    if (zone == nullptr) return false;
    // The box holds the minimum x, y, z in the first three places and the maximum in the last
    // three. A circle of radius 3 about (10, 5, 20) gives 7, 4, 17 and 13, 6, 23.
    const COORD3& base = zone->mPoints[0];
    if (zone->IsCircle()) {
        const float r = zone->mCircleRadius;
        box[0] = base.x - r, box[2] = base.z - r, box[3] = base.x + r, box[5] = base.z + r;
    } else {
        // Both ends start at the first corner and the loop only widens them, so the corners may
        // come in any order.
        box[0] = box[3] = base.x;
        box[2] = box[5] = base.z;
        for (const COORD3& corner : zone->mPoints) {
            box[0] = std::min(box[0], corner.x), box[3] = std::max(box[3], corner.x);
            box[2] = std::min(box[2], corner.z), box[5] = std::max(box[5], corner.z);
        }
    }
    box[1] = base.y - BALCONY_BOX_HEIGHT;
    box[4] = base.y + BALCONY_BOX_HEIGHT;
    return true;
}

}  // namespace

// ---- The balcony ----

void cBalconyPropTracker::Reset() { *this = cBalconyPropTracker(); }

// Searches only the live part of the list. The slot sweep finds props that are already listed
// again, and this test keeps them from being entered twice with a later time.
bool cBalconyPropTracker::IsTracked(int32_t propId) const {
    for (int32_t i = 0; i < mCount; ++i)
        if (mEntries[i].mPropId == propId) return true;
    return false;
}

// Keeps the list in three steps: drop entries that no longer qualify, sort the oldest to the
// front, then fill the free places by searching the slots. A prop that leaves and returns starts
// its time afresh. Without a scene or battle the old entries stay as they are.
void cBalconyPropTracker::Update(cScene* scene, cBattleGunship* battle, float now) {
    mScene = scene;
    mBattle = battle;
    cEnvironmentManager* environment = EnvironmentOf(scene);
    if (environment == nullptr || battle == nullptr) return;
    // Props that left the balcony, are held or have gone give up their entries.
    int32_t kept = 0;
    for (int32_t i = 0; i < std::clamp(mCount, 0, CAPACITY); ++i) {
        // Looked up again by id each frame because the list keeps no pointers; a null result
        // simply drops the entry.
        const cDynamicProp* prop = environment->GetDynamicPropByInstanceId(mEntries[i].mPropId);
        COORD3 at;
        if (prop != nullptr && !prop->IsHeldOrAttached() && PositionOf(prop, at) &&
            GetGunshipZoneClass(*battle, at) == GUNSHIP_ZONE_MELEE)
            mEntries[kept++] = mEntries[i];
    }
    // The places behind the survivors still hold old copies and are blanked. Compacting in place
    // is sound because the write index never passes the read index.
    for (int32_t i = kept; i < CAPACITY; ++i) mEntries[i] = tEntry();
    mCount = kept;
    // GetKickCandidate looks only at the first entry, so it has to be the oldest. The stable sort
    // leaves props stamped in the same frame in the order they were found.
    std::stable_sort(mEntries, mEntries + mCount, [](const tEntry& a, const tEntry& b) { return a.mTime < b.mTime; });
    // Once the oldest prop has waited long enough the next kick is settled, so the slot search is
    // skipped until that entry leaves the list.
    if (mCount > 0 && now - mEntries[0].mTime >= Tuning().mPropOnBalconyTime) return;
    float box[6];
    if (mCount >= CAPACITY || !MeleeZoneBox(battle->mMeleeZone, box)) return;
    // Every slot once, a sweep at a time, until the list is full. Each sweep hands over all it holds:
    // were it cut at the eight the list keeps, props tracked already (or the dufflebag) could fill it
    // and hide a new prop lying beside them for good.
    for (int32_t start = 0; start < NUM_PROP_SLOTS && mCount < CAPACITY; start += PROP_SWEEP) {
        cDynamicProp* found[PROP_SWEEP] = {};
        int32_t last = 0;
        // The count is held within the array's size, so the loop below cannot read past it
        // whatever the query returns.
        const int32_t count =
            std::clamp(environment->FindPropsInBox(box, start, PROP_SWEEP, found, &last), 0, PROP_SWEEP);
        for (int32_t i = 0; i < count && mCount < CAPACITY; ++i) {
            cDynamicProp* prop = found[i];
            const int32_t id = prop != nullptr ? prop->GetInstanceId() : -1;
            COORD3 at;
            // The null check lives in the id: a null prop gets -1 and is rejected before anything
            // dereferences it.
            if (id < 0 || IsTracked(id) || prop->IsHeldOrAttached() || !PositionOf(prop, at)) continue;
            if (prop->GetName() != nullptr && HashNameNoCase(prop->GetName()) == HashNameNoCase(NEVER_TRACKED))
                continue;
            // The box is only a rough filter. For a polygon its corners may lie outside the zone,
            // so the exact zone test decides.
            if (GetGunshipZoneClass(*battle, at) != GUNSHIP_ZONE_MELEE) continue;
            // Appending with the current time keeps the list in order, since the entries before it
            // were stamped no later than now.
            mEntries[mCount++] = {id, now};
        }
    }
}

// Relies on Update having sorted the list, and returns -1 when there is nothing to kick. The
// comparison is strict: with a wait of 5, a prop listed at 100 is refused at 105.0 and returned at
// 105.1.
int32_t cBalconyPropTracker::GetKickCandidate(float now, float seconds) const {
    if (mCount <= 0 || mEntries[0].mPropId < 0) return -1;
    return now - mEntries[0].mTime > seconds ? mEntries[0].mPropId : -1;
}

// ---- The frame ----

void cNPCAIVodevidaLogic::Update(cGameActor* actor, float dt) {
    cNPCAIVodevidaStateData* block = Block();
    if (block == nullptr || !IsReady(actor)) return;
    // 1.
    mCoordinator.Update(dt);
    // Runs before UpdateEngagement, which asks the tracker for this frame's kick candidate.
    mBalcony.Update(mActiveScene, Battle(), Now());
    mVulnerableWatch.mElapsed += dt;
    mUninterruptibleWatch.mElapsed += dt;
    block->mShotWatch.mElapsed += dt;
    // 2. The shots' tracker follows the target with its lag, told whether he is seen.
    const tBossTargetCandidate* target = TargetCandidate();
    // The target is handed over every frame, so a change of target reaches the tracker before it
    // advances.
    block->mShotTracker.SetTarget(mTarget, Tuning().mShotTargetLag);
    block->mShotTracker.Update(dt, target != nullptr && target->mVisible.IsTrue());
    // 4. The sectors, the moves, the probes, the classes, the strike and the melee decision.
    UpdateMeleeCone();
    UpdateStepZones();
    UpdateTransitionRecords();
    UpdateProbePoints3();
    UpdateProbePoints10();
    // Has to come before UpdateEngagement, UpdateOffTargetStrike and the outside-zone flag below,
    // which all read the target's class.
    UpdateZoneClasses();
    UpdateFlareStrike();
    UpdateEngagement();
    // 5.
    mLeanToTarget = false;
    // Both flags are cleared every frame, so whoever needs one must set it again after this point.
    mAfterShoot = false;
    UpdateOffTargetStrike();
    // 6.
    block->TargetOutsideMeleeZone() = block->mTargetZoneClass != GUNSHIP_ZONE_MELEE;
    // Comes after UpdateFlareStrike, so a flare id forgotten this frame no longer bends the aim
    // round cover.
    ComputeFlareAim();
    // 7.
    UpdateZoneAndSightTimes();
}

// Lets the base fill in the separate terms, then reworks the proximity term by zone and builds the
// total anew for players. The base has to run first because every sum here reads its results.
void cNPCAIVodevidaLogic::ScoreTarget(tBossTargetCandidate& candidate) {
    cNPCAIBossLogic::ScoreTarget(candidate);
    const cGameActor* actor = CandidateActor(candidate);
    const cBattleGunship* battle = Battle();
    // One the base will not have (no valid target) stays out of reach of the sums below.
    if (actor == nullptr || candidate.mScore == tBossTargetCandidate::NO_SCORE) return;
    // On the platform the proximity term gains 60 and elsewhere in the allowable zone 30. Outside
    // both, or with no battle, it is wiped, so being near counts for nothing there.
    const COORD3 at = actor->GetPosition();
    if (battle != nullptr && GetGunshipZoneClass(*battle, at) == GUNSHIP_ZONE_MELEE)
        candidate.mDistanceScore += MELEE_ZONE_PROXIMITY;
    else if (battle != nullptr && battle->IsInAllowableZone(at))
        candidate.mDistanceScore += ALLOWABLE_ZONE_PROXIMITY;
    else
        candidate.mDistanceScore = 0;
    // A player in this control state is ruled out entirely, whatever the terms add up to.
    if (actor->IsPlayerControlState2()) {
        candidate.mScore = tBossTargetCandidate::NO_SCORE;
    } else if (actor->IsPlayer()) {
        // Replaces the base's total rather than adding to it, which is how the zone bonus gets in.
        // With terms 10, 0, 5 and a proximity of 20 + 60, the total is 96.
        candidate.mScore = candidate.mBattleZoneScore + candidate.mVsBossExcessiveScore + candidate.mVsBossScore +
                           candidate.mDistanceScore + 1;
    } else {
        // For anyone but a player the base's total stands and only this term is added. The
        // proximity term changed above is not summed again here.
        candidate.mScore += candidate.mVsBossScore;
    }
}

// ---- The tactics ----

void cNPCAIVodevidaLogic::UpdateZoneClasses() {
    cNPCAIVodevidaStateData* block = Block();
    const cBattleGunship* battle = Battle();
    if (block == nullptr || battle == nullptr || mActor == nullptr) return;
    // Both classes come from positions read in the same frame. With no target the class is OTHER,
    // which also clears the special melee's wait below.
    block->mBossZoneClass = GetGunshipZoneClass(*battle, mActor->GetPosition());
    block->mTargetZoneClass =
        mTarget != nullptr ? GetGunshipZoneClass(*battle, mTarget->GetPosition()) : GUNSHIP_ZONE_OTHER;
    if (block->mTargetZoneClass != GUNSHIP_ZONE_MELEE) block->mMeleeSpecialWait = 0;
}

// Turns each near probe's offset, given relative to the boss, into a world point by his heading,
// then asks whether it lies in the allowable zone. The count starts from zero each frame and takes
// in only the probes that are set.
void cNPCAIVodevidaLogic::UpdateProbePoints3() {
    cNPCAIVodevidaStateData* block = Block();
    const cBattleGunship* battle = Battle();
    if (block == nullptr || battle == nullptr || mActor == nullptr) return;
    block->mFreeNearProbes = 0;
    for (cNPCAIVodevidaStateData::tProbe& probe : block->mNearProbes) {
        // An unset probe keeps whatever point and free flag it had and adds nothing to the count.
        if (!IsFinitePoint(probe.mOffset) || probe.mOffset.x >= NEVER) continue;
        probe.mPoint = mActor->GetPosition() + RotateByHeading(probe.mOffset, mActor->GetHeading());
        // The call needs somewhere to put the clamped point, but only its yes or no is used; the
        // probe keeps its unclamped point.
        COORD3 clamped;
        probe.mFree = battle->ClampToAllowableZone(probe.mPoint, clamped);
        if (probe.mFree) ++block->mFreeNearProbes;
    }
}

// The same test for the far probes, for which no count is kept.
void cNPCAIVodevidaLogic::UpdateProbePoints10() {
    cNPCAIVodevidaStateData* block = Block();
    const cBattleGunship* battle = Battle();
    if (block == nullptr || battle == nullptr || mActor == nullptr) return;
    for (cNPCAIVodevidaStateData::tProbe& probe : block->mFarProbes) {
        if (!IsFinitePoint(probe.mOffset) || probe.mOffset.x >= NEVER) continue;
        probe.mPoint = mActor->GetPosition() + RotateByHeading(probe.mOffset, mActor->GetHeading());
        COORD3 clamped;
        probe.mFree = battle->ClampToAllowableZone(probe.mPoint, clamped);
    }
}

// Picks at most one course per frame, the earliest that applies: walk to a new prop, kick it,
// approach a roof node, then the melees. The early returns leave the melee type as it was or as
// just set, so the order of the blocks is the order of priority.
void cNPCAIVodevidaLogic::UpdateEngagement() {
    cNPCAIVodevidaStateData* block = Block();
    cBattleGunship* battle = Battle();
    const tBossTargetCandidate* target = TargetCandidate();
    if (block == nullptr || battle == nullptr || mActor == nullptr) return;
    const tVodevidaBossTuning& tuning = Tuning();
    const float now = Now();
    // 1. Free to act: nobody in reach, nor for the last 2 s. His own record is left out: he stands on
    // the platform he kicks from, so it would hold him back for good.
    bool free = mStateInfo != nullptr;
    // Stops at the first candidate who holds him back. With no state info he is never free; with
    // no other active actor among the candidates he is.
    for (int32_t i = 0; free && i < NUM_BOSS_CANDIDATES; ++i) {
        const tBossTargetCandidate& candidate = mStateInfo->mCandidates[i];
        const cGameActor* actor = CandidateActor(candidate);
        if (actor == nullptr || actor == mActor || actor->IsInactive()) continue;
        // Someone last in the area at 10.0 keeps him from acting until just after 12.0.
        free = !candidate.mInArea.IsTrue() && now - candidate.mInArea.mTrueTime > FREE_TO_ACT_SECONDS;
    }
    const int32_t kickCandidate = mBalcony.GetKickCandidate(now, tuning.mPropOnBalconyTime);
    // All of it must hold: the target out of sight for over half a second, standing in the
    // allowable zone, and nobody in reach.
    const bool approachReady = target != nullptr && mTarget != nullptr && !target->mVisible.IsTrue() &&
                               now - target->mVisible.mTrueTime > FREE_TO_ACT_APPROACH_SECONDS &&
                               battle->IsInAllowableZone(mTarget->GetPosition()) && free;
    // 2.
    if (block->mTargetZoneClass == GUNSHIP_ZONE_MELEE)
        block->mMoveRequest = block->mMoveFacing = cNPCAIVodevidaStateData::MOVE_NONE;
    // 3.
    if (CurrentStateId() == STATE_INTERACTION) return;
    const bool kicks = !tuning.mDisableKickProp;
    // 4. A new prop to kick: walk to it.
    if (free && kicks && kickCandidate != block->mKickPropId) {
        block->mKickPropId = kickCandidate;
        if (kickCandidate >= 0) {
            COORD3 point;
            GetPointBehindProp(point, kickCandidate);
            block->mMovePoint = point;
            const COORD3 to = point - mActor->GetPosition();
            // With x first and z second, a heading of zero points along +z, and a prop straight
            // along +x gives a quarter turn.
            block->mMoveHeading = std::atan2(to.x, to.z);
            block->mMoveRequest = block->mMoveFacing = cNPCAIVodevidaStateData::MOVE_TO_POINT;
        } else {
            block->mMoveRequest = block->mMoveFacing = cNPCAIVodevidaStateData::MOVE_NONE;
        }
        return;
    }
    // 5. With no move asked for: the kick, or the approach to the target's nearest roof node.
    if (block->mMoveRequest == cNPCAIVodevidaStateData::MOVE_NONE) {
        // Reached only once the walk to this prop is no longer asked for, since a new candidate
        // returned above with its move just set.
        if (free && kicks && kickCandidate >= 0) {
            block->mMeleeType = cNPCAIVodevidaStateData::MELEE_KICK_PROP;
            return;
        }
        if (approachReady) {
            const cLevelBossNode* node = battle->FindNearestRoofNode(mTarget->GetPosition());
            // Within the stop distance plus the margin no move is requested, so he does not keep
            // setting out for a node he already stands at.
            if (node != nullptr &&
                (node->mPosition - mActor->GetPosition()).Length() > Tuning().mStopDistance + APPROACH_MARGIN) {
                block->mMovePoint = node->mPosition;
                block->mMoveRequest = cNPCAIVodevidaStateData::MOVE_TO_POINT;
                block->mMoveFacing = cNPCAIVodevidaStateData::MOVE_WALKING;
            }
            // Returns even when no node was found or he is close enough, so the melee choice below
            // is not touched while an approach is due.
            return;
        }
    }
    const bool targetOnPlatform = block->mTargetZoneClass == GUNSHIP_ZONE_MELEE && !IsTargetDowned();
    // 6. The special melee; 7. the melee; 8. none.
    if (IsMeleeSpecialReady() && !IsTargetDowned() && !tuning.mDisableMeleeSpecial) {
        // The special is tried before the plain attack. Both forget the kick prop, so a prop still
        // waiting counts as new afterwards and he walks to it again.
        block->mMeleeType = cNPCAIVodevidaStateData::MELEE_SPECIAL;
        block->mKickPropId = BOSS_NO_ID;
    } else if (targetOnPlatform && !tuning.mDisableMelee) {
        block->mMeleeType = cNPCAIVodevidaStateData::MELEE_ATTACK;
        block->mKickPropId = BOSS_NO_ID;
    } else {
        // The kick prop's id is kept here, so standing idle does not restart the walk to it.
        block->mMeleeType = cNPCAIVodevidaStateData::MELEE_NONE;
    }
}

// Aims short of the target or beyond him, shifts the aim to one side when he is hidden and a flare
// exists, then looks for something breakable near it to land on. Without a target the last results
// stay.
void cNPCAIVodevidaLogic::ComputeFlareAim() {
    cNPCAIVodevidaStateData* block = Block();
    cBattleGunship* battle = Battle();
    const tBossTargetCandidate* target = TargetCandidate();
    if (block == nullptr || battle == nullptr || mActor == nullptr || mTarget == nullptr) return;
    const tVodevidaBossTuning& tuning = Tuning();
    const COORD3 boss = mActor->GetPosition();
    const COORD3 at = mTarget->GetPosition();
    const COORD3 d = FlatUnit(at - boss);
    const float lead = tuning.mFlareLeadDistance * BOSS_FOOT;
    // Inside zone group 3 the aim falls short of him, elsewhere beyond. For a boss at the origin,
    // a target 20 along z and a lead of 3, that is z 17 or 23.
    COORD3 aim = battle->IsInZoneGroup3(at) ? at - d * lead : at + d * lead;
    const bool seen = target != nullptr && target->mVisible.IsTrue();
    if (!seen && block->mFlarePropId != BOSS_NO_ID) {
        // Round the cover he hides behind, to the side the flare's id picks.
        const COORD3 side(d.z, 0.0f, -d.x);
        // The side vector is the throwing direction turned a quarter turn: throwing along +z, an
        // even id goes to +x and an odd one to -x. Using the id keeps the side steady for as long
        // as the flare lives.
        const float offset = tuning.mVodevidaFlareCoverSideOffset;
        aim = at + side * ((block->mFlarePropId & 1) == 0 ? offset : -offset);
    }
    block->mFlareAimPoint = aim;
    const cDynamicProp* breakable = battle->FindFlareTarget(aim, tuning.mFlareRadiusToTargetBreakable * BOSS_FOOT);
    COORD3 landing;
    // Lands on the breakable itself when it has a position, else on the plain aim point.
    block->mFlareLandingPoint = PositionOf(breakable, landing) ? landing : aim;
    block->FlareAimFound() = breakable != nullptr;
    // The flare picture's long-throw circle is drawn round the boss who throws.
    block->mFlareDebugActive = true;
    block->mFlareDebugCentre = boss;
}

// Waits for the time set by OnFlareLanded, then calls the shells once and clears the flare. Until
// then it only notices when the flare has gone.
void cNPCAIVodevidaLogic::UpdateFlareStrike() {
    cNPCAIVodevidaStateData* block = Block();
    if (block == nullptr || mActor == nullptr) return;
    // A flare whose prop has gone, or that carries the flare flag no more, is forgotten.
    cDynamicProp* flare = GetFlareProp();
    // Written as negated comparisons so that a time below zero, or one that is not a number,
    // counts as no strike due.
    if (!(block->mFlareStrikeTime >= 0.0f) || !(Now() > block->mFlareStrikeTime)) {
        if (flare == nullptr) block->mFlarePropId = BOSS_NO_ID;
        return;
    }
    // The strike is due: a line of shells at the flare, more while the boss is low.
    const tVodevidaBossTuning& tuning = Tuning();
    // His health against the health his character starts with.
    const cNPCItem* character = mActor->GetCharacterDefinition();
    // Without a character definition the fraction falls back to 1, which is full health, and
    // nothing is divided by zero.
    const float maxHealth = character != nullptr ? character->mHealthAmount : 0.0f;
    const float fraction = maxHealth > 0.0f ? mActor->GetStatusInfo().GetHealth() / maxHealth : 1.0f;
    // At 250 of 1000 health the fraction is 0.25, so a step-up of 0.3 gives the larger count.
    const int32_t count =
        fraction < tuning.mVodevidaGunshipBarrageHealthStepup ? tuning.mGunshipMaxShots : tuning.mGunshipMinShots;
    COORD3 at;
    // Only the host or an offline game fires the shells and damages the flare. Other machines fall
    // through and just clear their id and time.
    if (flare != nullptr && PositionOf(flare, at) && IsHostOrOffline()) {
        cBattleGunship* battle = Battle();
        // The owner is the target once a player has picked the flare up, otherwise the gunship, or
        // null when there is no battle.
        cGameActor* owner = block->StrikeOwnerIsTarget() ? mTarget
                            : battle != nullptr          ? battle->GetGunshipActor()
                                                         : nullptr;
        mCoordinator.RequestLineStrike(at, count, owner);
        if (cDynamicPropExtension* extension = flare->GetExtension())
            if (cExplosive* fuse = extension->AsExplosive()) fuse->SetFuseState(cExplosive::FUSE_IDLE);
        flare->ApplyDamage(FLARE_STRIKE_DAMAGE, &at);
    }
    // Without the flare there is no strike: the id and the time only are cleared.
    block->mFlarePropId = BOSS_NO_ID;
    // Clearing the time is what makes the strike happen once; left in place, it would be due again
    // next frame.
    block->mFlareStrikeTime = cNPCAIVodevidaStateData::NO_TIME;
}

// Fires when the target has been on the platform and in the area without a break for longer than
// the set time. The second clock spaces repeats by the same interval while he stays.
void cNPCAIVodevidaLogic::UpdateOffTargetStrike() {
    const cNPCAIVodevidaStateData* block = Block();
    const tBossTargetCandidate* target = TargetCandidate();
    if (block == nullptr || target == nullptr || mTarget == nullptr) return;
    const float now = Now();
    if (block->mTargetZoneClass == GUNSHIP_ZONE_MELEE && target->mInArea.IsTrue() &&
        now - target->mInArea.mFalseTime > OFF_TARGET_STRIKE_SECONDS &&
        now - mLastOffTargetStrike > OFF_TARGET_STRIKE_SECONDS) {
        mCoordinator.RequestOffTargetStrike(mTarget);
        mLastOffTargetStrike = now;
    }
}

void cNPCAIVodevidaLogic::UpdateZoneAndSightTimes() {
    const cBattleGunship* battle = Battle();
    cScene* scene = mActiveScene;
    if (battle == nullptr || scene == nullptr || mStateInfo == nullptr) return;
    const float now = Now();
    for (int32_t slot = 0; slot < MAX_USER_PLAYERS; ++slot) {
        const cGameActor* player = scene->GetPlayer(slot);
        if (player == nullptr || player->IsInactive() || player->IsPlayerControlState2()) continue;
        // The first entry is the last time this player was inside the zone, the second the last
        // time he was outside. One of them is renewed each frame.
        mAllowableZoneTimes[slot][battle->IsInAllowableZone(player->GetPosition()) ? 0 : 1] = now;
        const tBossTargetCandidate* candidate = mStateInfo->FindCandidate(player);
        if (candidate == nullptr) continue;
        // Between losing sight and a full second later neither time moves, so a brief break in
        // sight is not recorded as a loss.
        if (candidate->mVisible.IsTrue())
            mSightTimes[slot][0] = now;
        else if (now - candidate->mVisible.mTrueTime > SIGHT_LOST_SECONDS)
            mSightTimes[slot][1] = now;
    }
}

// ---- The listener ----

bool cNPCAIVodevidaLogic::HearsNotifications() const {
    // The handlers below use the block without testing it again, so this gate has to come first in
    // each of them.
    return Block() != nullptr && mActor != nullptr && IsHostOrOffline() && Battle() != nullptr;
}

// The strike time built from this is compared with Now() in UpdateFlareStrike, so the two clocks
// must share one time base.
float cNPCAIVodevidaLogic::EventTime() const {
    const cScene* scene = mActor != nullptr ? mActor->GetGameScene() : nullptr;
    return scene != nullptr ? scene->GetElapsedSeconds() : mClock;
}

// The id is matched before the cast, so a prop is treated as dynamic only when it carries the
// flare's id. A held or hidden flare does not count.
bool cNPCAIVodevidaLogic::IsLoneFlare(const cProp* prop) const {
    const cNPCAIVodevidaStateData* block = Block();
    if (block == nullptr || prop == nullptr || block->mFlarePropId == BOSS_NO_ID) return false;
    const auto* dynamic =
        prop->GetInstanceId() == block->mFlarePropId ? static_cast<const cDynamicProp*>(prop) : nullptr;
    return dynamic != nullptr && GetFlareProp() == dynamic && !dynamic->IsHeldOrAttached() && dynamic->IsHidden() == 0;
}

// Callers must have passed HearsNotifications, as the block is not tested here. Landing at 40 with
// a timer of 3 sets the strike for 43. Clearing the in-flight flag keeps later bounces from
// starting the timer again.
void cNPCAIVodevidaLogic::OnFlareLanded() {
    cNPCAIVodevidaStateData* block = Block();
    block->mFlareStrikeTime = EventTime() + Tuning().mVodevidaFlareLandToStrikeTimer;
    block->FlareInFlight() = false;
    block->FlarePickedUp() = false;
    block->StrikeOwnerIsTarget() = false;
}

void cNPCAIVodevidaLogic::OnPlayerTookObject(cGameActor* actor, cProp* prop) {
    (void)actor;
    if (!HearsNotifications() || prop == nullptr) return;
    cNPCAIVodevidaStateData* block = Block();
    // The picked-up flag lets the delay be added once per landing: a strike due at 43 with an
    // extension of 2 moves to 45, and taking the flare again changes nothing.
    if (block->mFlarePropId == BOSS_NO_ID || prop->GetInstanceId() != block->mFlarePropId || block->FlarePickedUp())
        return;
    // Once only; a strike not yet timed (the flare caught in flight) has nothing to put off.
    if (block->mFlareStrikeTime >= 0.0f) block->mFlareStrikeTime += Tuning().mVodevidaFlarePickupExtensionTimer;
    block->FlarePickedUp() = true;
    block->StrikeOwnerIsTarget() = true;
}

// The two words carry pointers and are cast back. The boss's own throws and props that will not
// reach him are ignored.
void cNPCAIVodevidaLogic::OnPropThrown(tAIWord thrower, tAIWord prop) {
    auto* actor = reinterpret_cast<cGameActor*>(thrower);
    const auto* thrown = reinterpret_cast<const cProp*>(prop);
    if (!HearsNotifications() || actor == nullptr || actor == mActor || !WillThrownPropReachBoss(thrown)) return;
    // The choice rests on what the thrower holds: with a gun in hand the boss is asked to dodge,
    // otherwise to block, and blocking only from the three states below.
    const cDynamicProp* held = actor->GetStatusInfo().GetHeldObject();
    cDynamicPropExtension* extension = held != nullptr ? held->GetExtension() : nullptr;
    if (extension != nullptr && extension->AsGun() != nullptr) {
        mDodgeRequest = true;
        return;
    }
    const int32_t state = CurrentStateId();
    if (state == STATE_IDLE || state == STATE_MELEE_MOVE || state == STATE_APPROACH) mProjectileBlockRequest = true;
}

void cNPCAIVodevidaLogic::OnPropHitWorld(tAIWord prop, tAIWord other, tAIWord contact, tAIWord extra) {
    (void)other;
    (void)extra;
    const auto* report = reinterpret_cast<const tCollisionReport*>(contact);
    if (!HearsNotifications() || report == nullptr || !Block()->FlareInFlight()) return;
    if (!IsLoneFlare(reinterpret_cast<const cProp*>(prop))) return;
    // Only a surface facing up enough counts as a landing. After any other contact the flare stays
    // in flight, and a later one can still start the timer.
    if (report->mNormal.y > FLARE_LANDING_NORMAL_UP) OnFlareLanded();
}

void cNPCAIVodevidaLogic::OnPropHitActor(tAIWord prop, tAIWord other, tAIWord contact) {
    (void)contact;
    if (!HearsNotifications() || !Block()->FlareInFlight()) return;
    // The flare may be on either side of the contact, so both are tested. Unlike a hit on the
    // world, the direction of the surface does not matter.
    const auto* first = reinterpret_cast<const cDynamicProp*>(prop);
    const auto* second = reinterpret_cast<const cDynamicProp*>(other);
    if (first == nullptr || second == nullptr || first->IsHeldOrAttached() || second->IsHeldOrAttached()) return;
    if (IsLoneFlare(first) || IsLoneFlare(second)) OnFlareLanded();
}

void cNPCAIVodevidaLogic::OnPlayerKnockedA(tAIWord attacker, tAIWord victim, tAIWord weapon, tAIWord hitType,
                                           tAIWord damage, tAIWord detail) {
    // The base does the work; this only keeps it from running where notifications are not heard.
    if (HearsNotifications()) cNPCAIBossLogic::OnPlayerKnockedA(attacker, victim, weapon, hitType, damage, detail);
}

void cNPCAIVodevidaLogic::OnBossHitByNPC(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType,
                                         float damage, const COORD3* detail) {
    cNPCAIBossLogic::OnBossHitByNPC(attacker, victim, weapon, hitType, damage, detail);
}

void cNPCAIVodevidaLogic::OnWeaponHitObjectB(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType,
                                             float damage, const COORD3* detail) {
    (void)detail;
    // Shares the path for damage by players; the detail is not needed there.
    OnBossDamagedByPlayer(attacker, victim, weapon, hitType, damage);
}

void cNPCAIVodevidaLogic::OnBossDamagedByPlayer(cGameActor* attacker, cGameActor* victim, cProp* weapon,
                                                int32_t hitType, float damage) {
    if (!HearsNotifications()) return;
    // Counted before the victim is checked, so hits on others are passed on as well; everything
    // after concerns hits on the boss alone.
    AccumulateDamage(attacker, victim, hitType, damage);
    if (victim == nullptr || victim != mActor || attacker == nullptr) return;
    cNPCAIVodevidaStateData* block = Block();
    const int32_t state = CurrentStateId();
    if (hitType == HIT_TYPE_CLOSE && (state == STATE_TAUNT || state == STATE_SHOOT)) mDodgeRequest = true;
    // A parry opens only for a blocked weapon hit by his current target, and not once he is dead.
    if (hitType == HIT_TYPE_BLOCKED && weapon != nullptr && attacker == mTarget &&
        victim->GetStatusInfo().GetHealth() > 0.0f)
        block->ParryOpportunity() = true;
    // While he is already vulnerable or reacting, or his hit flag is not set, no knockdown is
    // asked for. The dodge and parry above are decided before this, so they still apply.
    if (state == STATE_VULNERABLE || state == STATE_REACT_TO_HIT || !victim->GetStatusInfo().mHitFlag) return;
    const int32_t category = attacker->GetStatusInfo().GetActionCategory();
    // The request is only ever set here, never cleared, so a hit of another category leaves an
    // earlier one standing.
    for (int32_t knockdown : KNOCKDOWN_CATEGORIES)
        if (category == knockdown) block->KnockdownRequest() = true;
}

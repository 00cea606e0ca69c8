// The squad step of mercenaries and looters and the tests their states ask.
#include "source/common/ai/zombiesquad.h"

#include <cmath>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/mercstates.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombieprobes.h"
#include "source/common/ai/zombiestaterules.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/assets/assetmanagers/zombieroutines.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

using namespace zombiesquad;

namespace {

constexpr float TUNING_DEGREES = 0.017453292f;  // the tuning gives degrees
constexpr float EYE_HEIGHT = cBulkActorAIManager::EYE_HEIGHT;
constexpr float HALF_TURN = 1.5707964f;
constexpr float PATH_REACHED_SQ = 0.25f;  // half a metre

float Now(const cScene* scene) { return GetZombieStateServices().Now(scene); }

using zombiesquad::DirectionTo;
using zombiesquad::DistanceSq;
using zombiesquad::HorizontalSq;
COORD3 Raised(const COORD3& point) { return COORD3(point.x, point.y + EYE_HEIGHT, point.z); }

// Yields null for a null zombie, one without update info or one without a target, so the target
// helpers below can chain on it without their own checks.
const tZombieTarget* CurrentTarget(const cZombieInfo* zombie) {
    const tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    return info != nullptr ? info->GetCurrentTarget() : nullptr;
}

const cZombieInfo* GetZombieTarget(const cZombieInfo* zombie) {
    const tZombieTarget* target = CurrentTarget(zombie);
    // The target's object is untyped and only mKind tells what it points to, so the kind must be
    // checked before the cast. GetSquadActorTarget does the same for actors.
    if (target == nullptr || target->mKind != tZombieTarget::KIND_ZOMBIE) return nullptr;
    return static_cast<const cZombieInfo*>(target->mObject);
}

// Clears the view first, so a failed call leaves defaults rather than values from an earlier
// actor. It succeeds only when the service answers true and also marks the view valid, and a null
// actor never reaches the service.
bool Describe(const cGameActor* actor, tSquadActorView* view) {
    *view = tSquadActorView();
    return actor != nullptr && GetZombieSquadServices().DescribeActor(actor, view) && view->mValid;
}

// The target's point: the actor's or zombie's position, the origin without one.
COORD3 TargetPoint(const cZombieInfo* zombie) {
    // The origin is also a legal position, so callers that must tell "no target" from a target
    // standing there test CurrentTarget or HasLiveTarget first.
    const tZombieTarget* target = CurrentTarget(zombie);
    return target != nullptr ? cZombieInfo::GetTargetPosition(*target) : COORD3(0.0f, 0.0f, 0.0f);
}

cZombieSquadServices gGameSquadServices;
// A replacement that is not owned here: whoever sets it must keep it alive while it is set. Null
// means the game's own services above are used, so setting null restores them.
cZombieSquadServices* gSquadServices = nullptr;

}  // namespace

// ---- The world ----

void SetZombieSquadServices(cZombieSquadServices* services) { gSquadServices = services; }
cZombieSquadServices& GetZombieSquadServices() { return gSquadServices != nullptr ? *gSquadServices : gGameSquadServices; }

cBulkActorAIManager* cZombieSquadServices::GetSquadManager(cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? &ai->GetBulkActorAIManager() : nullptr;
}

// Fills the snapshot the squad tests read instead of the actor itself. The vehicle fields are
// written only for a rider, so readers must check mRidesVehicle before using them.
bool cZombieSquadServices::DescribeActor(const cGameActor* actor, tSquadActorView* view) {
    if (actor == nullptr || view == nullptr) return false;
    const cHumanStatusInfo& status = actor->GetStatusInfo();
    view->mValid = true;
    view->mPosition = actor->GetPosition();
    // Written as a negated comparison so that zero, negative and NaN health all count as ignored.
    // HasLiveTarget relies on this to drop dead actors.
    view->mIgnored = !(status.GetHealth() > 0.0f);
    view->mPresent = !actor->IsInactive();
    view->mAnimState = status.GetCurrentAnimState();
    view->mInAnimStateSet156 = status.IsInAnimStateSet156();
    // A consume time of zero or less is turned into -1, so readers have a single "none" value.
    view->mLastConsumeTime = status.mConsumeTime > 0.0f ? status.mConsumeTime : -1.0f;
    view->mBusy = actor->IsBusyWithSpecialState();
    view->mPaired = status.mPartner.Get() != nullptr;
    view->mHoldMode = status.mHoldMode;
    if (const cVehicle* vehicle = status.GetVehicle()) {
        view->mRidesVehicle = true;
        view->mVehicleSpeedKmh = vehicle->GetSpeedKmh();
        view->mVehicleHeading = vehicle->GetHeading();
        const cDynamicProp* owner = vehicle->GetOwner();
        // A vehicle whose owner or transform is absent falls back to the rider's own position,
        // which is why mPosition has to be filled before this point.
        view->mVehiclePosition =
            owner != nullptr && owner->mTransform != nullptr ? owner->mTransform->mPosition : view->mPosition;
    }
    return true;
}

const cBattleInterface* cZombieSquadServices::GetBattle(cScene* scene, int32_t index) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr;
    return battles != nullptr ? battles->GetBattle(index) : nullptr;
}

bool cZombieSquadServices::IsLineClear(const cZombieInfo& zombie, const COORD3& from, const COORD3& to) {
    tZombieProbeHit hit;
    // Only whether something was hit matters; the hit details are dropped.
    return !GetZombieProbeWorld().CastLine(zombie, from, to, &hit);
}

void cZombieSquadServices::SetPropHidden(cScene* scene, const void* prop, bool hidden) {
    if (prop == nullptr) return;
    // Props travel through the squad code as untyped const pointers, so the cast trusts the
    // caller: anything other than a cDynamicProp here would be undefined behaviour.
    const_cast<cDynamicProp*>(static_cast<const cDynamicProp*>(prop))->SetHidden(hidden, scene, 1);
}

bool cZombieSquadServices::IsPropReady(const void* prop) {
    return prop != nullptr && static_cast<const cDynamicProp*>(prop)->IsHidden() == 0;
}

bool cZombieSquadServices::GetPropPosition(const void* prop, COORD3* position) {
    const cDynamicProp* dynamic = static_cast<const cDynamicProp*>(prop);
    // Casting a null pointer keeps it null, so this one test covers both an absent prop and a prop
    // without a transform. On false the caller's position is left unwritten.
    if (dynamic == nullptr || dynamic->mTransform == nullptr) return false;
    *position = dynamic->mTransform->mPosition;
    return true;
}

bool cZombieSquadServices::IsPlayingKey(const cZombieInfo& zombie, uint32_t key) {
    const tZombieUpdateInfo* info = zombie.GetUpdateInfo();
    return info != nullptr && info->mCurrentAnimation == key;
}

// ---- The member record ----

cBulkActorAIManager::tBulkActor* FindSquadMember(cBulkActorAIManager& squad, const cZombieInfo* zombie) {
    return squad.FindBulkActor(zombie);
}

// Unlike FindSquadMember this gives null for a dead zombie even while its record is still in the
// squad. SyncSquadMember uses it so that a dead member takes no more orders.
cBulkActorAIManager::tBulkActor* FindLiveSquadMember(cBulkActorAIManager& squad, const cZombieInfo* zombie) {
    return zombie != nullptr && !zombie->IsDead() ? squad.FindBulkActor(zombie) : nullptr;
}

// Measures from the target, not from the zombie: the squared ground distance between the target
// and the closest other member. Without a target or another member the starting value
// NO_DISTANCE_SQ comes back.
float SquadNearestMemberDistSq(cBulkActorAIManager& squad, const cZombieInfo* zombie) {
    if (CurrentTarget(zombie) == nullptr) return NO_DISTANCE_SQ;
    const COORD3 target = TargetPoint(zombie);
    float nearest = NO_DISTANCE_SQ;
    for (int32_t slot = 0; slot < cBulkActorAIManager::MAX_BULK_ACTORS; ++slot) {
        const cZombieInfo* member = squad.GetBulkActor(slot).mZombie;
        if (member == nullptr || member == zombie) continue;
        const float distance = HorizontalSq(member->GetPosition(), target);
        if (distance < nearest) nearest = distance;
    }
    return nearest;
}

bool IsSquadSlotReady(const cBulkActorAIManager& squad, const cZombieInfo* zombie, int32_t state) {
    if (squad.mStatesHeld || !squad.HasToken(state)) return false;
    // The fighting states pause for each player a member targets (a player who just hit back).
    if (state != MERCSTATE_SHOOT && state != MERCSTATE_MELEE && state != MERCSTATE_GRENADE) return true;
    const cBulkActorAIManager::tStateToken* token = squad.GetToken(state);
    const cBulkActorAIManager::tBulkActor* member =
        zombie != nullptr ? const_cast<cBulkActorAIManager&>(squad).FindBulkActor(zombie) : nullptr;
    // With no token or no member record there is nothing to pause for, so holding the token is
    // enough.
    if (token == nullptr || member == nullptr) return true;
    const cGameActor* target = member->mCandidates[cBulkActorAIManager::CURRENT].mActor;
    for (int32_t claimant = 0; claimant < 2; ++claimant) {
        const cGameActor* player = member->mCandidates[cBulkActorAIManager::PLAYER_0 + claimant].mActor;
        // Each player has his own pause end in mExtra, and it counts only while that player is the
        // member's current target. With mExtra[0] at 12.0, a member targeting player 0 is refused
        // at 11.5 and accepted from 12.0 on, while a member targeting player 1 is not held up by
        // it.
        if (target != nullptr && player == target && squad.GetNow() < token->mExtra[claimant]) return false;
    }
    return true;
}

bool IsGrenadeDistanceOk(cBulkActorAIManager& squad, const cZombieInfo* zombie) {
    const cZombieBehaviourItem* behaviour = zombie != nullptr ? zombie->GetBehaviourItem() : nullptr;
    const float miss = behaviour != nullptr ? behaviour->mGrenadeMinMissTargetDist : 0.0f;
    // Both sides are squared to avoid a root. With a miss distance of 3, another member must stand
    // more than 9 squared units from the target; exactly 3 away still refuses the throw.
    return SquadNearestMemberDistSq(squad, zombie) > miss * miss;
}

// The looter must be near a target that is not busy, and at least one living, updating fellow
// looter must be near him with the same target. A lone looter is therefore never free to act.
bool IsLooterFreeToAct(cBulkActorAIManager& squad, const cZombieInfo* looter) {
    if (looter == nullptr) return false;
    cScene* scene = looter->GetScene();
    if (IsBattleInSquadMode(scene, BATTLE_LOOTERS)) {
        const cBattleInterface* battle = GetZombieSquadServices().GetBattle(scene, BATTLE_LOOTERS);
        // A squad-mode battle that claims this looter takes precedence, whatever the tests below
        // would say.
        if (battle != nullptr && battle->ClaimsEnemy(looter->GetZombieIndex())) return false;
    }
    const cGameActor* target = GetSquadActorTarget(looter);
    tSquadActorView view;
    if (!Describe(target, &view) || view.mBusy) return false;
    // The negated form makes a NaN distance fail the test as well.
    if (!(HorizontalSq(view.mPosition, looter->GetPosition()) <= LOOTER_FELLOW_DISTANCE_SQ)) return false;
    bool fellow = false;
    for (int32_t slot = 0; slot < cBulkActorAIManager::MAX_BULK_ACTORS; ++slot) {
        const cZombieInfo* other = squad.GetBulkActor(slot).mZombie;
        if (other == nullptr || other == looter || !other->IsLooter() || other->IsDead() || !other->GetUpdating()) continue;
        if (GetSquadActorTarget(other) != target) continue;
        if (!(HorizontalSq(other->GetPosition(), looter->GetPosition()) <= LOOTER_FELLOW_DISTANCE_SQ)) continue;
        const tZombieUpdateInfo* info = other->GetUpdateInfo();
        // One fellow already reacting or playing the acting key refuses at once, even if an
        // earlier slot held a suitable fellow. The scan therefore has to run through all slots and
        // cannot stop at the first fellow found.
        if ((info != nullptr && info->mReaction) || GetZombieSquadServices().IsPlayingKey(*other, LOOTER_ACTING_KEY))
            return false;
        fellow = true;
    }
    return fellow;
}

bool IsLooterFreeToActWithProp(cBulkActorAIManager& squad, const cZombieInfo* looter) {
    const tZombieUpdateInfo* info = looter != nullptr ? looter->GetUpdateInfo() : nullptr;
    const void* propB = info != nullptr ? info->mWeaponSlots[GUN] : nullptr;
    // The looter's second prop is its spray can; the spray keeps no flag that would bar it.
    const bool holdsSpray = propB != nullptr && info->mHeldProp == propB;
    return IsLooterFreeToAct(squad, looter) != holdsSpray;
}

// ---- Battles ----

bool IsInBattleVolume(const cBattleInterface& battle, const COORD3& point) { return battle.mVolumePairs[0].Contains(point); }
bool IsInBattleVolumePair(const cBattleInterface& battle, const COORD3& point) { return battle.mVolumePairs[1].Contains(point); }

bool IsBattleInSquadMode(cScene* scene, int32_t index) {
    const cBattleInterface* battle = GetZombieSquadServices().GetBattle(scene, index);
    return battle != nullptr && battle->mMode == BATTLE_MODE_SQUAD;
}

// ---- Targets ----

const cGameActor* GetSquadActorTarget(const cZombieInfo* zombie) {
    const tZombieTarget* target = CurrentTarget(zombie);
    if (target == nullptr || target->mKind != tZombieTarget::KIND_ACTOR) return nullptr;
    return static_cast<const cGameActor*>(target->mObject);
}

// An actor target is judged on the actor alone; if it cannot be described the answer is false. A
// zombie target must be both in use and not dead.
bool HasLiveTarget(const cZombieInfo* zombie) {
    if (const cGameActor* actor = GetSquadActorTarget(zombie)) {
        tSquadActorView view;
        return Describe(actor, &view) && !view.mIgnored;
    }
    const cZombieInfo* other = GetZombieTarget(zombie);
    return other != nullptr && other->IsInUse() && !other->IsDead();
}

bool IsAwareOfLiveTarget(const cZombieInfo* zombie) {
    const tZombieUpdateInfo* info = zombie != nullptr ? zombie->GetUpdateInfo() : nullptr;
    // AWARE is copied from the member record by SyncSquadMember, so this half of the answer is as
    // old as the last sync, while the target's life is checked now.
    return info != nullptr && (info->mSquadFlags & AWARE) != 0 && HasLiveTarget(zombie);
}

// Stricter than IsAwareOfLiveTarget: the target must be an actor, a path must exist and the target
// must not be away from home. A zombie target never satisfies it. CanChase passes this function on
// as a callback.
bool IsSquadChaseTarget(const cZombieInfo& zombie) {
    const tZombieUpdateInfo* info = zombie.GetUpdateInfo();
    return info != nullptr && IsAwareOfLiveTarget(&zombie) && GetSquadActorTarget(&zombie) != nullptr &&
           info->mPathTrack.mCount > 0 && !zombie.IsTargetAwayFromHome();
}

// ---- The squad step ----

void cZombieInfo::SyncSquadMember(cScene* scene) {
    // Nothing is copied for a zombie without pose or update data, a dead one or one without an
    // owner.
    if (mPoseBuffer == nullptr || mUpdateInfo == nullptr || IsDead() || GetOwner() == tZombieDeadReckonInfo::OWNER_NONE)
        return;
    cBulkActorAIManager* squad = GetZombieSquadServices().GetSquadManager(scene);
    const cBulkActorAIManager::tBulkActor* member = squad != nullptr ? FindLiveSquadMember(*squad, this) : nullptr;
    // A zombie outside the squad returns before any write, so its flags, weapon slots and
    // predicted point keep the values they had.
    if (member == nullptr) return;
    tZombieUpdateInfo& info = *mUpdateInfo;
    const tBulkTargetCandidate& ordered = member->mCandidates[cBulkActorAIManager::CURRENT];
    // A zombie in the current candidate wins over an actor. With neither, the previous target
    // stays selected.
    if (ordered.mZombie != nullptr)
        SelectZombieTarget(ordered.mZombie);
    else if (ordered.mActor != nullptr)
        SelectActorTarget(ordered.mActor);

    // The predicted point is refreshed only in some cases and otherwise keeps its last value. For
    // a zombie target, body types 23 to 26 take its eye bone, or its position raised to eye height
    // when the bone is unavailable; other body types leave the point alone.
    if (ordered.mZombie != nullptr) {
        if (IsBodyType23To26()) {
            const MATRIX44* bone = ordered.mZombie->GetBoneMatrix(ZOMBIE_EYE_BONE);
            info.mPredictedTargetPoint = bone != nullptr ? bone->GetTranslation() : Raised(ordered.mZombie->GetPosition());
        }
    } else if (ordered.mActor != nullptr) {
        tSquadActorView view;
        if (Describe(ordered.mActor, &view) && view.mPresent)
            info.mPredictedTargetPoint = ordered.mLastKnownPosition;
        else if (IsBodyType23To26())
            info.mPredictedTargetPoint = ordered.mActor->GetPosition();
    }

    // Bits in COPIED_FLAGS are dropped and rebuilt from the record, so a permission the squad has
    // withdrawn disappears here; bits outside that mask carry over. The work is done on a local
    // copy and stored once all flags are settled.
    uint32_t flags = info.mSquadFlags & ~COPIED_FLAGS;
    if (member->mLeftClear) flags |= SIDE_A_FREE;
    if (member->mRightClear) flags |= SIDE_B_FREE;
    // The view bit lives in the probe status rather than the squad flags, and GrenadeTest reads it
    // there. It is cleared explicitly because that word is not rebuilt like the flags.
    if (ordered.mInView)
        info.mProbeStatus |= tZombieUpdateInfo::PROBE_IN_VIEW;
    else
        info.mProbeStatus &= ~tZombieUpdateInfo::PROBE_IN_VIEW;
    // An order makes the member aware even if he has not noticed the target himself. The retarget
    // time further down advances only on the candidate's own awareness.
    if (ordered.mAware || member->mOrdered) flags |= AWARE;
    info.mLastSeenTargetPoint = member->mSecondTargetPoint;
    if (member->mShotAllowed) flags |= SHOT_ALLOWED;
    // Both entries must allow melee; one alone is not enough.
    if (member->mMeleeAllowed[0] && member->mMeleeAllowed[1]) flags |= MELEE_ALLOWED;
    if (member->mCloseIn) flags |= CLOSE_IN;
    const float now = Now(scene);
    if (mBehaviourItem != nullptr) {
        int32_t recent = 0;
        // Entries with a negative time are skipped, and the window includes its far end. With a
        // dodge timer of 3 and two hits before a dodge, hits at 7.5, 8 and 9 all count at time 10,
        // and 3 > 2 makes the dodge due; two hits would not.
        for (const tTimedEntryList::tEntry& hit : member->mHits.mEntries)
            if (hit.mTime >= 0.0f && now - hit.mTime <= mBehaviourItem->mDodgeTimer) ++recent;
        if (recent > mBehaviourItem->mHitsBeforeDodge) flags |= DODGE_DUE;
    }
    info.mSquadFlags = flags;
    for (int32_t place = 0; place < 2; ++place) info.mWeaponSlots[place] = member->mItems[place];

    // Must follow the update of the predicted point, because the line of fire is tested against
    // it. The result is a zombie index, or -1 for a free line.
    if (IsBodyType23To26()) info.mLineOfFireBlocker = FindMercInLineOfFire(info.mPredictedTargetPoint);
    if (ordered.mAware) info.mLastRetargetTime = now;

    // The track's next point is passed once the zombie stands on it; past the last the path is done.
    tPathRecord& path = info.mPathTrack;
    // A loop rather than a single test, so that several close points are passed in one step. With
    // 3 points, the cursor on 1 and the zombie within half a metre of points 1 and 2, the cursor
    // goes to 2 and then 3, which marks the path finished. The cursor may thus equal the count,
    // and readers must check it before fetching a point.
    while (path.mCount > 0 && !path.mFinished && path.mCursor < path.mCount &&
           HorizontalSq(path.GetPoint(path.mCursor), GetPosition()) <= PATH_REACHED_SQ)
        path.mFinished = ++path.mCursor >= path.mCount;
}

// Finds the living fellow of body types 23 to 26 nearest the shooter whose body the line from the
// shooter's eyes to the point passes through, and returns his zombie index. It gives -1 when
// nobody blocks or there is no squad.
int32_t cZombieInfo::FindMercInLineOfFire(const COORD3& point) const {
    cBulkActorAIManager* squad = GetZombieSquadServices().GetSquadManager(mScene);
    if (squad == nullptr) return -1;
    const COORD3 from = Raised(GetPosition());
    const COORD3 line(point.x - from.x, point.y - from.y, point.z - from.z);
    const float lengthSq = line.x * line.x + line.z * line.z;
    // A point straight above or below has no length over the ground, and the projection below
    // would divide by zero.
    if (!(lengthSq > 0.0f)) return -1;
    int32_t blocker = -1;
    // Accepted fractions are below 1, so 2 loses to the first blocker found.
    float nearest = 2.0f;
    for (int32_t slot = 0; slot < cBulkActorAIManager::MAX_BULK_ACTORS; ++slot) {
        const cZombieInfo* other = squad->GetBulkActor(slot).mZombie;
        if (other == nullptr || other == this || !other->IsBodyType23To26() || other->IsDead()) continue;
        // Where along the line the fellow stands, and how far off it his body is, over the ground; the
        // line must pass between his feet and his eyes there.
        const COORD3& at = other->GetPosition();
        // The fellow's position projected onto the line, as a fraction of its length. For a line
        // from (0, 0) to (10, 0) and a fellow at (4, 0.3), this is 40 / 100 = 0.4; the closest
        // point is (4, 0) and he stands 0.3 off it.
        const float along = ((at.x - from.x) * line.x + (at.z - from.z) * line.z) / lengthSq;
        // Drops fellows behind the shooter or beyond the target, and a NaN fraction too.
        if (!(along > 0.0f && along < 1.0f)) continue;
        const COORD3 closest(from.x + line.x * along, from.y + line.y * along, from.z + line.z * along);
        if (HorizontalSq(closest, at) > BODY_RADIUS * BODY_RADIUS) continue;
        // The height comes from the same fraction. On flat ground, a line from the eyes to a point
        // at foot level passes a fellow at 0.4 at 0.6 of EYE_HEIGHT, so he blocks it.
        if (closest.y < at.y || closest.y > at.y + EYE_HEIGHT) continue;
        if (along < nearest) {
            nearest = along;
            blocker = other->GetZombieIndex();
        }
    }
    return blocker;
}

// ---- Weapon props ----

namespace {

void ShowWeaponProp(cZombieInfo& zombie, int32_t shown) {
    tZombieUpdateInfo* info = zombie.GetUpdateInfo();
    if (info == nullptr) return;
    cZombieSquadServices& services = GetZombieSquadServices();
    // The other slot is found as 1 - shown, so shown must be 0 or 1; any other value would index
    // outside the pair.
    const void* hide = info->mWeaponSlots[1 - shown];
    const void* show = info->mWeaponSlots[shown];
    // Hiding comes before showing, so a prop that sat in both slots would end up visible.
    if (hide != nullptr) services.SetPropHidden(zombie.GetScene(), hide, true);
    if (show != nullptr) services.SetPropHidden(zombie.GetScene(), show, false);
    // An empty slot leaves the zombie holding nothing. IsMeleeDelayElapsed compares this pointer
    // with the GUN slot to recognise a spraying looter, so visibility and held prop have to change
    // together.
    info->mHeldProp = const_cast<cDynamicProp*>(static_cast<const cDynamicProp*>(show));
}

}  // namespace

void cZombieInfo::ShowThrowingProp() { ShowWeaponProp(*this, THROWING_PROP); }
void cZombieInfo::ShowGun() { ShowWeaponProp(*this, GUN); }

// ---- Directions ----

int32_t cZombieInfo::PickSectorEntry(int32_t count, const COORD3& point) const {
    if (count <= 0) return 0;
    // Sectors are counted from straight behind, starting at -pi. With 4 entries each is pi/2 wide:
    // a turn of 0 gives floor(pi / (pi/2)) = 2, a turn of -pi/4 gives 1 and one of -3pi/4 gives 0.
    // Straight ahead is therefore entry count / 2, and animation tables must be laid out in this
    // order.
    const float turn = WrapAngle(DirectionTo(GetPosition(), point) - mHeading);
    const float width = 2.0f * PI / static_cast<float>(count);
    int32_t entry = static_cast<int32_t>(std::floor((turn + PI) / width));
    // Straight behind is -pi and pi alike: the first sector.
    if (entry >= count || entry < 0) entry = 0;
    return entry;
}

int32_t cZombieInfo::PickSectorEntryToTarget(int32_t count) const {
    // Without a target the answer is the straight-ahead entry, as if the target stood in front.
    return CurrentTarget(this) != nullptr ? PickSectorEntry(count, TargetPoint(this)) : count / 2;
}

bool cZombieInfo::GetNextPathPoint(COORD3* point) const {
    if (mUpdateInfo == nullptr) return false;
    const tPathRecord& path = mUpdateInfo->mPathTrack;
    // The count, the finished mark and the cursor are all checked, because a completed path keeps
    // its points and leaves the cursor past the last one.
    if (path.mCount <= 0 || path.mFinished || path.mCursor >= path.mCount) return false;
    // Callers may pass null just to ask whether a point remains. On false nothing is written, so
    // the point must not be used then.
    if (point != nullptr) *point = path.GetPoint(path.mCursor);
    return true;
}

int32_t cZombieInfo::PickSectorEntryToPath(int32_t count) const {
    COORD3 next;
    return GetNextPathPoint(&next) ? PickSectorEntry(count, next) : count / 2;
}

bool cZombieInfo::IsTargetAwayFromPost() const {
    if (!HasLiveTarget(this) || mBehaviourItem == nullptr || mUpdateInfo == nullptr) return false;
    const float range = mBehaviourItem->mRangeChase;
    // Measured from the home point of the post, not from where the zombie stands now, so chasing
    // does not widen the range.
    return DistanceSq(TargetPoint(this), mUpdateInfo->mPost.mHome) > range * range;
}

bool cZombieInfo::IsTargetOutsideFacing() const {
    if (CurrentTarget(this) == nullptr) return false;
    // The wrap matters near pi: a heading of 3.1 and a direction of -3.1 differ by 6.2 as plain
    // numbers but by only about 0.08 as a turn.
    return std::fabs(WrapAngle(DirectionTo(GetPosition(), TargetPoint(this)) - mHeading)) > FACING_LIMIT;
}

// ---- Looters' pursuit ----

bool cZombieInfo::CanLooterPursue() const {
    if (!HasLiveTarget(this)) return false;
    const bool away = IsTargetAwayFromHome();
    const cBattleInterface* battle = GetZombieSquadServices().GetBattle(mScene, BATTLE_LOOTERS);
    // Without a squad-mode battle, only the distance from home decides; a target away from home
    // refuses pursuit in either mode.
    if (battle == nullptr || battle->mMode != BATTLE_MODE_SQUAD || away) return !away;
    // In a squad-mode battle, a looter inside the volume may follow only a target that is also
    // inside, so he is not drawn out. One already outside is not bound by it.
    return !IsInBattleVolume(*battle, GetPosition()) || IsInBattleVolume(*battle, TargetPoint(this));
}

bool cZombieInfo::ShouldLooterHold() const {
    const bool aware = IsAwareOfLiveTarget(this);
    const cBattleInterface* battle = GetZombieSquadServices().GetBattle(mScene, BATTLE_LOOTERS);
    // In a squad-mode battle, awareness alone does not release the looter: he must also stand
    // inside the battle volume. Without such a battle, awareness is enough.
    if (battle != nullptr && battle->mMode == BATTLE_MODE_SQUAD) return !(aware && IsInBattleVolume(*battle, GetPosition()));
    return !aware;
}

// ---- Melee ----

bool cZombieInfo::IsMeleeDelayElapsed() const {
    // Without update info or tuning there is no delay to compare with, so the strike is refused.
    if (mUpdateInfo == nullptr || mBehaviourItem == nullptr) return false;
    const tZombieUpdateInfo& info = *mUpdateInfo;
    const void* propB = info.mWeaponSlots[GUN];
    const bool spraying = IsLooter() && propB != nullptr && info.mHeldProp == propB;
    const float delay = spraying ? mBehaviourItem->mDelayBetweenSpray : mBehaviourItem->mDelayBetweenMelee;
    // A spraying looter's targets keep no time of their last spraying: the reference is 0.
    const float reference = spraying ? 0.0f : info.mLastMeleeTime;
    // A negative reference skips the delay. Otherwise the comparison is strict: with a delay of 2
    // and a last strike at 10.0, the time 12.0 is still refused and 12.1 passes.
    if (!(reference < 0.0f || Now(mScene) - reference > delay)) return false;
    // A target that cannot take a blow now holds the strike off.
    if (const cGameActor* actor = GetSquadActorTarget(this)) {
        tSquadActorView view;
        if (Describe(actor, &view))
            for (int32_t state : BUSY_ACTOR_STATES)
                if (view.mAnimState == state) return false;
    } else if (const cZombieInfo* other = GetZombieTarget(this)) {
        const tZombieUpdateInfo* theirs = other->GetUpdateInfo();
        // A target zombie without update info cannot be checked for a reaction and does not hold
        // the strike off.
        if (theirs != nullptr) {
            const int32_t kind = theirs->mAnimEventKind;
            if (kind == 1 || kind == 2 || kind == 5 || kind == 6 || theirs->mReactionState == BUSY_HIT_REACTION)
                return false;
        }
    }
    return true;
}

// Combines the squad's permission, as of the last sync, with the delay and the target's state
// checked now.
bool cZombieInfo::IsMeleeAllowed() const {
    return HasLiveTarget(this) && mUpdateInfo != nullptr && (mUpdateInfo->mSquadFlags & MELEE_ALLOWED) != 0 &&
           IsMeleeDelayElapsed();
}

// ---- Shooting, chasing and throwing ----

bool cZombieInfo::IsInShootingRange() const {
    if (!HasLiveTarget(this) || mBehaviourItem == nullptr) return false;
    const float distance = HorizontalSq(TargetPoint(this), GetPosition());
    const float shoot = mBehaviourItem->mRangeShoot, melee = mBehaviourItem->mRangePreferMelee;
    // A ring around the zombie, open at both ends: with a shooting range of 20 and a melee
    // preference of 3, squared distances between 9 and 400 pass, and a target at exactly 3 is too
    // near to shoot.
    return distance < shoot * shoot && distance > melee * melee;
}

namespace {
bool MercStateCheck(int32_t state, const cZombieInfo& zombie) {
    // An adapter to the callback form CanZombieChase takes. CanEnterMercState wants a mutable
    // zombie, hence the cast.
    return CanEnterMercState(const_cast<cZombieInfo*>(&zombie), state);
}
}  // namespace

bool cZombieInfo::CanChase() const { return CanZombieChase(*this, IsSquadChaseTarget, MercStateCheck); }

bool cZombieInfo::GrenadeTest() const {
    if (mUpdateInfo == nullptr || mBehaviourItem == nullptr || !IsAwareOfLiveTarget(this)) return false;
    const cGameActor* actor = GetSquadActorTarget(this);
    // Grenades are meant for actor targets only, and the view bit comes from the last sync.
    if (actor == nullptr || (mUpdateInfo->mProbeStatus & tZombieUpdateInfo::PROBE_IN_VIEW) == 0) return false;
    const cZombieBehaviourItem& tuning = *mBehaviourItem;
    // The end of the cooldown is included: with a cooldown of 8 and the last grenade at 20, the
    // time 27.9 is refused and 28 passes.
    if (Now(mScene) - mUpdateInfo->mLastGrenadeTime < tuning.mGrenadeCooldownTime) return false;
    tSquadActorView view;
    if (!Describe(actor, &view)) return false;
    const float distance = HorizontalSq(view.mPosition, GetPosition());
    if (!(distance > tuning.mRangeGrenadeMin * tuning.mRangeGrenadeMin &&
          distance < tuning.mRangeGrenadeMax * tuning.mRangeGrenadeMax))
        return false;
    cBulkActorAIManager* squad = GetZombieSquadServices().GetSquadManager(mScene);
    // Needs a squad, since the position of the other members relative to the target decides
    // whether a throw may go ahead.
    if (squad == nullptr || !IsGrenadeDistanceOk(*squad, this)) return false;
    // A vehicle bearing down on the mercenary would be on him before the grenade lands.
    if (view.mRidesVehicle) {
        const float lead = view.mVehicleSpeedKmh * VEHICLE_LEAD;
        const float toward = WrapAngle(DirectionTo(view.mVehiclePosition, GetPosition()) - view.mVehicleHeading);
        // The lead is squared to match the squared distance. A lead of 12 against a target 10 away
        // gives 144 > 100, so the throw is refused, but only if the vehicle's heading points at
        // the mercenary within FACING_LIMIT.
        if (lead * lead > distance && std::fabs(toward) <= FACING_LIMIT) return false;
    }
    return true;
}

// Starts from the target's position, shifts it for an actor target, and finally replaces a point
// the thrower cannot use. A zombie target fails the Describe call, so its own position goes
// straight to the final check.
COORD3 cZombieInfo::GetThrowTargetPoint() const {
    const float miss = mBehaviourItem != nullptr ? mBehaviourItem->mGrenadeMinMissTargetDist : 0.0f;
    const float minimum = mBehaviourItem != nullptr ? mBehaviourItem->mRangeGrenadeMin : 0.0f;
    const COORD3& from = GetPosition();
    COORD3 point = TargetPoint(this);
    tSquadActorView view;
    if (HasLiveTarget(this) && Describe(GetSquadActorTarget(this), &view)) {
        if (view.mRidesVehicle) {
            // The point lies ahead of the vehicle along its heading, farther the faster it goes
            // and at least the miss distance, so a standing vehicle is not aimed at directly.
            // Heading 0 looks along +z, hence sine for x and cosine for z.
            const float ahead = std::fmax(miss, view.mVehicleSpeedKmh * VEHICLE_LEAD);
            point = COORD3(view.mVehiclePosition.x + std::sin(view.mVehicleHeading) * ahead, view.mVehiclePosition.y,
                           view.mVehiclePosition.z + std::cos(view.mVehicleHeading) * ahead);
        } else {
            // The throw lands short of the target, towards the thrower.
            const float length = std::sqrt(HorizontalSq(view.mPosition, from));
            point = view.mPosition;
            // Guards the division when thrower and target share a spot. With the thrower at x 0,
            // the target at x 10 and a miss distance of 3, the point is 10 - 3 = 7. A target only
            // 2 away gives -1, behind the thrower, which the check below catches.
            if (length > 0.0f)
                point = COORD3(view.mPosition.x + (from.x - view.mPosition.x) / length * miss, view.mPosition.y,
                               view.mPosition.z + (from.z - view.mPosition.z) / length * miss);
        }
    }
    const bool ahead = std::fabs(WrapAngle(DirectionTo(from, point) - mHeading)) <= HALF_TURN;
    // Shortening can bring a valid target under the minimum: with a minimum of 8, the 7 from a
    // target at 10 is rejected, and the point 8 straight ahead is used instead.
    if (ahead && HorizontalSq(point, from) >= minimum * minimum) return point;
    return COORD3(from.x + std::sin(mHeading) * minimum, from.y, from.z + std::cos(mHeading) * minimum);
}

bool cZombieInfo::ProbeLineToTarget(const COORD3& point) const {
    if (mBehaviourItem == nullptr) return false;
    const COORD3& from = GetPosition();
    // The angle and distance tests come first so that the line cast runs only for points that
    // could be noticed.
    if (std::fabs(WrapAngle(DirectionTo(from, point) - mHeading)) > mBehaviourItem->mAwareOfActorToPursueAngle * TUNING_DEGREES)
        return false;
    const float range = mBehaviourItem->mAwareOfActorToPursueLOSDistance;
    if (DistanceSq(from, point) > range * range) return false;
    // Both ends are lifted to eye height, so the point passed in is expected at foot level.
    return GetZombieSquadServices().IsLineClear(*this, Raised(from), Raised(point));
}

// ---- Idle steps ----

void cZombieInfo::MercIdleStep(cScene* scene) {
    if (mUpdateInfo == nullptr) return;
    bool fellowAhead = false;
    if (cBulkActorAIManager* squad = GetZombieSquadServices().GetSquadManager(scene)) {
        tSectorZone ahead;
        const COORD3 at = GetPosition();
        ahead.mCentreX = at.x;
        ahead.mBaseHeight = at.y;
        ahead.mCentreZ = at.z;
        ahead.mHeading = mHeading;
        ahead.mOuterRadius = FELLOW_AHEAD_DISTANCE;
        // The zone takes its full width, so the half angle is doubled.
        ahead.mArcWidth = 2.0f * FELLOW_AHEAD_HALF_ANGLE;
        // Stops at the first fellow found, since only his presence matters.
        for (int32_t slot = 0; slot < cBulkActorAIManager::MAX_BULK_ACTORS && !fellowAhead; ++slot) {
            const cZombieInfo* other = squad->GetBulkActor(slot).mZombie;
            fellowAhead = other != nullptr && other != this && other->IsBodyType23To26() && !other->IsDead() &&
                          ahead.ContainsPoint(other->GetPosition(), 0.0f, 0.0f);
        }
    }
    cZombieStateServices& services = GetZombieStateServices();
    // Drawn once before the choice, so both branches use up the same number of random values.
    const float draw = services.RandomFloat(1.0f);
    uint32_t key = IDLE_KEYS[0];
    if (fellowAhead)
        key = draw < IDLE_FELLOW_CHANCE ? IDLE_KEYS[2] : IDLE_KEYS[3];
    else if (draw < IDLE_SECOND_CHANCE)
        key = IDLE_KEYS[1];
    PlayAnimation(MERCENARY_NODE, key, 0.0f, true);
    // Recorded along with playing it, because IsPlayingKey answers from this field rather than
    // from the animation itself.
    mUpdateInfo->mCurrentAnimation = key;
    mUpdateInfo->mAnimationActive = true;
    const float low = mBehaviourItem != nullptr ? mBehaviourItem->mMinTimeIdle : 0.0f;
    const float high = mBehaviourItem != nullptr ? mBehaviourItem->mMaxTimeIdle : 0.0f;
    // Equal or reversed limits give the lower one without a draw. With 2 and 5 the timer falls
    // between 2 and 5 seconds.
    mUpdateInfo->mStateTimer = high > low ? low + services.RandomFloat(high - low) : low;
}

void cZombieInfo::MercBattleIdleStep(cScene* scene, float dt) {
    if (mUpdateInfo == nullptr) return;
    tZombieUpdateInfo& info = *mUpdateInfo;
    // Held at zero, so a long frame cannot leave a negative rest.
    info.mBattleIdleCountdown = std::fmax(0.0f, info.mBattleIdleCountdown - dt);
    // When the countdown runs out, the battle idle starts even if another idle is still playing,
    // and a countdown of zero starts it at once. In between, a finished animation is followed by
    // an ordinary idle, which leaves the countdown running.
    if (info.mBattleIdleCountdown <= 0.0f) {
        PlayAnimation(BATTLE_IDLE_NODE, BATTLE_IDLE_KEY, 0.0f, true);
        info.mCurrentAnimation = BATTLE_IDLE_KEY;
        info.mAnimationActive = true;
        info.mPatrolling = false;
        info.mBattleIdleCountdown = BATTLE_IDLE_PERIOD;
    } else if (IsZombieAnimationFinished(this)) {
        MercIdleStep(scene);
    }
}

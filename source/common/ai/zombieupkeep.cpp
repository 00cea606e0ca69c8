// The update info's upkeep: building, resetting and copying the record a zombie borrows while it
// updates, its target list and attached props, the facings, the post-physics step, the light refresh,
// the trip bands and the zombie debug drawing.
#include <cmath>
#include <cstdio>

#include "library/renderlib/common/debugrender.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/zombiedamage.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"

namespace {

// Half a turn in radians, added to a step's direction so that a looter faces the opposite way.
constexpr float HALF_TURN = 3.14159265358979f;
constexpr float COPIED_FIRE_TIME = 0.5f;
constexpr float LIGHT_REFRESH_IDLE = 3.0f;
constexpr float LIGHT_REFRESH = 0.5f;
constexpr float DEBUG_INFO_RANGE = 18.2f;
constexpr float GRAPPLE_WINDOW_RANGE = 1.3f;
constexpr float GRAPPLE_WINDOW_RADIUS = 0.04f;
constexpr float DEBUG_TEXT_LIFT = 2.0f;
constexpr float DEBUG_VIEW_LIMIT = 2.12f;
constexpr float DEBUG_TEXT_SCALE = 0.42f;
// The trip bands: the step heights each one takes.
constexpr float TRIP_BAND_LOW[NUM_ZOMBIE_TRIP_BANDS] = {0.17f, 0.54f, 0.84f};
// Both ends are exclusive. Bands 1 and 2 overlap between 0.84 and 0.86, where ChooseTripBand takes
// the first enabled band that fits: a height of 0.85 gives band 1, or band 2 when band 1 is
// disabled.
constexpr float TRIP_BAND_HIGH[NUM_ZOMBIE_TRIP_BANDS] = {0.54f, 0.86f, 1.1f};
constexpr float HEADING_COLOUR[4] = {0.0f, 1.0f, 0.0f, 1.0f};
constexpr float FACING_COLOUR[4] = {1.0f, 1.0f, 0.0f, 1.0f};
constexpr float IN_WINDOW_COLOUR[4] = {1.0f, 0.0f, 0.0f, 1.0f};
constexpr float OUT_OF_WINDOW_COLOUR[4] = {0.0f, 0.0f, 1.0f, 1.0f};

// Without a scene the time reads 0 and stands still, so intervals measured with it do not advance.
float Now(const cScene* scene) { return scene != nullptr ? scene->GetElapsedSeconds() : 0.0f; }

// Identity is kind plus address. The object is stored untyped, so the kind is also what tells
// readers which type to cast it back to. Two objects with equal contents at different addresses
// are different targets.
bool SameTarget(const tZombieTarget& entry, int32_t kind, const void* object) {
    return entry.mKind == kind && entry.mObject == object;
}

}  // namespace

// ---- Building, resetting, copying ----

void cZombieInfo::ConstructUpdateInfo(tZombieUpdateInfo& info) {
    info.mObjectLinks[0] = info.mObjectLinks[1] = nullptr;
    info.mObjectFlag = false;
    for (tZombieTarget& entry : info.mTargets) entry = tZombieTarget();
    info.mAttachedProps.Clear();
    info.mHitCounters.Clear();
    info.mHitEvent = tZombieUpdateInfo::tHitEvent();
    // With no zombie to read from, the position and facing become 0 and the cached heading -1. The
    // reset assigns a whole fresh record, so a value that has to outlast construction must be set
    // after this call.
    ResetUpdateInfo(info, nullptr);
}

// Works in three layers: the whole record goes back to its defaults, then the named fields get
// their starting values, then the facing and position come from the zombie if there is one. The
// whole-record assignment must stay first, or it would wipe what the later layers set.
void cZombieInfo::ResetUpdateInfo(tZombieUpdateInfo& info, const cZombieInfo* zombie) {
    // Everything the table does not name starts from the record's own defaults; the attached props
    // and the hit counters go with the zombie that held them.
    info = tZombieUpdateInfo();
    info.mPreviousState = ZOMBIESTATE_NONE;
    info.mFreezeState = tZombieUpdateInfo::FREEZE_STATE_NONE;
    info.mOnFire = false;
    info.mVelocityScale = 1.0f;
    info.mImpactStrength = 0.0f;
    info.mNumTargets = 0;
    // -1 means no entry is chosen. An index of 0 would make the first target added the current one
    // without any select call.
    info.mCurrentTarget = -1;
    info.mClipInfoHandle = -1;
    info.mAnimEventKind = 0;
    info.mAnimationActive = false;
    info.mMoveRequest.mPendingHit = false;
    info.mAttackEnabled = 0;
    info.mCurrentAnimation = tZombieUpdateInfo::RESET_ANIMATION_KEY;
    info.mBlendValue = tZombieUpdateInfo::RESET_BLEND_VALUE;
    info.mSettleValue = tZombieUpdateInfo::RESET_SETTLE_VALUE;
    info.mGrabbingActor = nullptr;
    info.mHoldingActor = nullptr;
    info.mOverrideAnimSet = nullptr;
    info.mHeldProp = nullptr;
    info.mSeveredParent = nullptr;
    info.mSeveredRow = tZombieUpdateInfo::NO_SEVERED_ROW;
    info.mMatrix = MATRIX44();
    for (int32_t& slot : info.mLowFrequencySlots) slot = -1;
    if (zombie != nullptr) {
        // Facing and heading start equal, so a zombie that has just borrowed the record has no
        // turn pending from whoever held it before.
        info.mFacing = zombie->mHeading;
        info.mCachedPosition = zombie->GetPosition();
        info.mCachedHeading = zombie->mHeading;
        // A mercenary or looter keeps its post, and walks back to it, where it starts to update.
        if (zombie->IsMercenaryOrLooter()) {
            info.mPost.mNameId = zombie->mDefinitionHash;
            // The post, the patrol point and the home point all start at the same spot. This runs
            // at every reset with such a zombie, so the post is wherever it stands at that moment.
            info.mPost.mHome = info.mPatrolPoint = info.mHomePoint = zombie->GetPosition();
            info.mPost.mHeading = zombie->mHeading;
            info.mHasHomePoint = true;
        }
    } else {
        info.mFacing = 0.0f;
        info.mCachedPosition = COORD3(0.0f, 0.0f, 0.0f);
        info.mCachedHeading = -1.0f;
    }
}

// Copies a chosen set of fields, not the whole record: whatever is not named here, such as the
// attached props, the held prop and the post, stays this zombie's own. Does nothing when this
// zombie has no record or when both are the same record.
void cZombieInfo::CopyUpdateInfoFrom(const tZombieUpdateInfo& other) {
    if (mUpdateInfo == nullptr || mUpdateInfo == &other) return;
    tZombieUpdateInfo& info = *mUpdateInfo;
    info.mAttackEnabled = other.mAttackEnabled;
    info.mObjectLinks[0] = other.mObjectLinks[0];
    info.mObjectLinks[1] = other.mObjectLinks[1];
    info.mLookYaw = other.mLookYaw;
    info.mLookPitch = other.mLookPitch;
    info.mMoveRequest.mPendingHit = other.mMoveRequest.mPendingHit;
    info.mVelocityScale = other.mVelocityScale;
    info.mCurrentAnimation = other.mCurrentAnimation;
    info.mBlendValue = other.mBlendValue;
    info.mBlendTime = other.mBlendTime;
    info.mAnimationActive = other.mAnimationActive;
    constexpr uint8_t LOW_FLAG1_BITS = 0x7;
    // Merges under a mask: the low three bits come from the other record and the upper five stay.
    // For example 0xF8 here and 0x05 there give 0xFD.
    info.mFlagByte1 = static_cast<uint8_t>((info.mFlagByte1 & ~LOW_FLAG1_BITS) | (other.mFlagByte1 & LOW_FLAG1_BITS));
    for (int32_t i = 0; i < 4; ++i) info.mAnimValues[i] = other.mAnimValues[i];
    info.mGrabbingActor = other.mGrabbingActor;
    constexpr uint8_t FLAG2_COPIED = 0xE;  // bits 1 to 3
    // The same kind of merge for bits 1 to 3, leaving bit 0 and bits 4 to 7 alone: 0x51 here and
    // 0x0C there give 0x5D.
    info.mFlagByte2 = static_cast<uint8_t>((info.mFlagByte2 & ~FLAG2_COPIED) | (other.mFlagByte2 & FLAG2_COPIED));
    info.mImpactStrength = other.mImpactStrength;
    info.mSettleValue = other.mSettleValue;
    info.mHoldingActor = other.mHoldingActor;
    info.mHolderValue = other.mHolderValue;
    info.mFadeTimer = other.mFadeTimer;
    info.mCachedPosition = other.mCachedPosition;
    info.mFacing = other.mFacing;
    info.mCachedHeading = other.mCachedHeading;
    info.mCachedHeadingScale = other.mCachedHeadingScale;
    for (int32_t i = 0; i < 2; ++i) {
        info.mWanderValues[i] = other.mWanderValues[i];
        info.mReactionValues[i] = other.mReactionValues[i];
    }
    info.mAnimEventKind = other.mAnimEventKind;
    info.mLastAnimationTime = other.mLastAnimationTime;
    info.mOverrideAnimSet = other.mOverrideAnimSet;
    info.mTargetTime = other.mTargetTime;
    constexpr uint8_t PROBE_COPIED = 0x7F;  // bits 0 to 6
    // Only bit 7 keeps this zombie's own value.
    info.mProbeStatus = static_cast<uint8_t>((info.mProbeStatus & ~PROBE_COPIED) | (other.mProbeStatus & PROBE_COPIED));
    // The targets go with the place taken.
    info.mNumTargets = other.mNumTargets;
    // The index is meaningful only with the list it was made for, so count, index and entries have
    // to be copied together.
    info.mCurrentTarget = other.mCurrentTarget;
    // Every slot is copied, not only the listed ones, so no old entry of this zombie is left
    // beyond the new count.
    for (int32_t n = 0; n < tZombieUpdateInfo::MAX_TARGETS; ++n) info.mTargets[n] = other.mTargets[n];
    // A burning zombie's place is taken burning, briefly.
    if (other.mOnFire) {
        // The manager is told before the fire is set, with the same duration that SetOnFire gets.
        // Without a scene or a manager the zombie still catches fire.
        if (cZombieManager* manager = mScene != nullptr ? mScene->GetZombieManager() : nullptr)
            manager->NoteZombieStep(ZOMBIE_STEP_SET_ON_FIRE, this, COPIED_FIRE_TIME);
        // The burning flag is not among the copied fields; the fire starts through SetOnFire with
        // a fixed time instead of what the other zombie had left. If the other is not burning,
        // this zombie's own fire state is left as it is.
        SetOnFire(COPIED_FIRE_TIME, 0, nullptr, nullptr);
    }
}

// ---- Targets ----

bool cZombieInfo::IsTargetEntryValid(const tZombieTarget& entry) {
    // The range test relies on the kinds being numbered in a row, with KIND_PROP lowest and
    // KIND_LOCATION highest. A new kind outside that range would be rejected here.
    if (entry.mKind < tZombieTarget::KIND_PROP || entry.mKind > tZombieTarget::KIND_LOCATION) return false;
    if (entry.mObject == nullptr) return false;
    // A zombie target counts only while it is updating itself. The cast depends on the kind, and
    // the null test above has to come first because the object is read here.
    if (entry.mKind == tZombieTarget::KIND_ZOMBIE) return static_cast<const cZombieInfo*>(entry.mObject)->GetUpdating();
    return true;
}

// Takes only the kind and the object from the given entry. The add method for that kind builds the
// handle or the location data anew, and applies its own refusals, so a false result can mean a
// null object, a duplicate, a full list or an unsuitable target.
bool cZombieInfo::AddTarget(const tZombieTarget& entry) {
    switch (entry.mKind) {
        case tZombieTarget::KIND_PROP:
            return AddPropTarget(static_cast<const cDynamicProp*>(entry.mObject));
        case tZombieTarget::KIND_ACTOR:
            return AddActorTarget(const_cast<cGameActor*>(static_cast<const cGameActor*>(entry.mObject)));
        case tZombieTarget::KIND_ZOMBIE:
            return AddZombieTarget(const_cast<cZombieInfo*>(static_cast<const cZombieInfo*>(entry.mObject)));
        case tZombieTarget::KIND_LOCATION:
            return AddLocationTarget(static_cast<const tZombieLocation*>(entry.mObject));
        default:
            return false;
    }
}

namespace {

// What a peer resolves an actor target by: a player's slot (0 to 3), an NPC's slot plus 10.
constexpr int32_t NPC_TARGET_ID_BASE = 10;
int32_t ActorTargetId(const cGameActor& actor) {
    // The offset keeps the two ranges apart in a single number: player slot 2 gives 2, the NPC
    // with index 2 gives 12.
    return actor.IsNPC() ? actor.mIndex + NPC_TARGET_ID_BASE : actor.GetPlayerIndex();
}

// The free entry for a new target, none when the object is listed or the list holds limit entries.
tZombieTarget* FreeEntry(tZombieUpdateInfo* info, int32_t kind, const void* object, int32_t limit) {
    if (info == nullptr || object == nullptr) return nullptr;
    for (int32_t i = 0; i < info->mNumTargets && i < tZombieUpdateInfo::MAX_TARGETS; ++i)
        if (SameTarget(info->mTargets[i], kind, object)) return nullptr;
    // The second test holds whatever limit the caller passes, so a limit above the array size
    // cannot write past its end.
    if (info->mNumTargets >= limit || info->mNumTargets >= tZombieUpdateInfo::MAX_TARGETS) return nullptr;
    // The entry is counted as listed from here on, before its handle or location is filled in.
    // Callers therefore do all their own refusals before asking for an entry, and complete it
    // straight away.
    tZombieTarget& entry = info->mTargets[info->mNumTargets++];
    // A slot may still hold data from an earlier target, so it is cleared before the new kind and
    // object go in.
    entry = tZombieTarget();
    entry.mKind = kind;
    entry.mObject = object;
    info->mTargetsDirty = true;
    return &entry;
}

int32_t FindEntry(const tZombieUpdateInfo* info, int32_t kind, const void* object) {
    // A null object is never found, so callers can pass one on and treat it like an unlisted
    // target.
    if (info == nullptr || object == nullptr) return -1;
    for (int32_t i = 0; i < info->mNumTargets && i < tZombieUpdateInfo::MAX_TARGETS; ++i)
        if (SameTarget(info->mTargets[i], kind, object)) return i;
    return -1;
}

}  // namespace

bool cZombieInfo::AddPropTarget(const cDynamicProp* prop) {
    tZombieTarget* entry = FreeEntry(mUpdateInfo, tZombieTarget::KIND_PROP, prop, tZombieUpdateInfo::MAX_TARGETS);
    if (entry == nullptr) return false;
    // The handle is kept beside the raw pointer so that ResolveTargets can later check whether the
    // two still lead to the same prop.
    entry->mProp = tPropHandle::Of(prop);
    return true;
}

bool cZombieInfo::AddActorTarget(cGameActor* actor) {
    // An inactive actor cannot be added, though one already listed is not dropped by this test.
    if (actor == nullptr || !actor->IsActive()) return false;
    tZombieTarget* entry = FreeEntry(mUpdateInfo, tZombieTarget::KIND_ACTOR, actor, tZombieUpdateInfo::MAX_TARGETS);
    if (entry == nullptr) return false;
    entry->mActor = tActorHandle::Of(actor);
    return true;
}

bool cZombieInfo::AddZombieTarget(cZombieInfo* zombie) {
    // A zombie may not target itself. Through SelectZombieTarget this also makes selecting itself
    // fail, since it is not found in the list and then cannot be added.
    if (zombie == nullptr || zombie == this || !zombie->IsInUse()) return false;
    tZombieTarget* entry = FreeEntry(mUpdateInfo, tZombieTarget::KIND_ZOMBIE, zombie, tZombieUpdateInfo::MAX_TARGETS);
    if (entry == nullptr) return false;
    entry->mZombie = tZombieHandle::Of(zombie);
    return true;
}

bool cZombieInfo::AddLocationTarget(const tZombieLocation* location) {
    tZombieTarget* entry =
        FreeEntry(mUpdateInfo, tZombieTarget::KIND_LOCATION, location, tZombieUpdateInfo::MAX_TARGETS);
    if (entry == nullptr) return false;
    // Position and value are copied into the entry, so later changes to the location do not reach
    // it. The location is read only after FreeEntry has refused a null one.
    entry->mLocation = location->mPosition;
    entry->mLocationValue = location->mValue;
    return true;
}

namespace {

// The select operations refuse a new target once 14 are listed, keeping a place free.
constexpr int32_t SELECT_LIMIT = tZombieUpdateInfo::MAX_TARGETS - 1;

}  // namespace

// Tries the cheapest answer first: already current, then already listed, then added as new. On
// failure the current target is left unchanged. The other select methods follow the same steps for
// their own kinds.
bool cZombieInfo::SelectActorTarget(cGameActor* actor) {
    if (mUpdateInfo == nullptr || actor == nullptr) return false;
    const tZombieTarget* current = mUpdateInfo->GetCurrentTarget();
    if (current != nullptr && SameTarget(*current, tZombieTarget::KIND_ACTOR, actor)) return true;
    int32_t index = FindEntry(mUpdateInfo, tZombieTarget::KIND_ACTOR, actor);
    if (index < 0) {
        // The limit applies only to new entries, so a listed target can still be chosen when the
        // list is full. With 14 listed this refuses, while a direct AddActorTarget can still take
        // the last place.
        if (mUpdateInfo->mNumTargets >= SELECT_LIMIT || !AddActorTarget(actor)) return false;
        // New entries go at the end, so the one just added is the last in the list.
        index = mUpdateInfo->mNumTargets - 1;
    }
    mUpdateInfo->mCurrentTarget = index;
    return true;
}

bool cZombieInfo::SelectPropTarget(const cDynamicProp* prop) {
    if (mUpdateInfo == nullptr || prop == nullptr) return false;
    const tZombieTarget* current = mUpdateInfo->GetCurrentTarget();
    if (current != nullptr && SameTarget(*current, tZombieTarget::KIND_PROP, prop)) return true;
    int32_t index = FindEntry(mUpdateInfo, tZombieTarget::KIND_PROP, prop);
    if (index < 0) {
        if (mUpdateInfo->mNumTargets >= SELECT_LIMIT || !AddPropTarget(prop)) return false;
        index = mUpdateInfo->mNumTargets - 1;
    }
    // Selecting changes only the index; the order of the list stays as it was.
    mUpdateInfo->mCurrentTarget = index;
    return true;
}

bool cZombieInfo::SelectZombieTarget(cZombieInfo* zombie) {
    if (mUpdateInfo == nullptr || zombie == nullptr) return false;
    const tZombieTarget* current = mUpdateInfo->GetCurrentTarget();
    if (current != nullptr && SameTarget(*current, tZombieTarget::KIND_ZOMBIE, zombie)) return true;
    int32_t index = FindEntry(mUpdateInfo, tZombieTarget::KIND_ZOMBIE, zombie);
    if (index < 0) {
        if (mUpdateInfo->mNumTargets >= SELECT_LIMIT || !AddZombieTarget(zombie)) return false;
        index = mUpdateInfo->mNumTargets - 1;
    }
    mUpdateInfo->mCurrentTarget = index;
    return true;
}

bool cZombieInfo::SelectLocationTarget(const tZombieLocation* location) {
    if (mUpdateInfo == nullptr || location == nullptr) return false;
    const tZombieTarget* current = mUpdateInfo->GetCurrentTarget();
    // Locations are matched by address, so selecting a listed one again keeps the position stored
    // when it was first added.
    if (current != nullptr && SameTarget(*current, tZombieTarget::KIND_LOCATION, location)) return true;
    int32_t index = FindEntry(mUpdateInfo, tZombieTarget::KIND_LOCATION, location);
    if (index < 0) {
        if (mUpdateInfo->mNumTargets >= SELECT_LIMIT || !AddLocationTarget(location)) return false;
        index = mUpdateInfo->mNumTargets - 1;
    }
    mUpdateInfo->mCurrentTarget = index;
    return true;
}

// Closes the gap by moving later entries down, which keeps their order but changes their indices,
// and then corrects the current index. With four entries and entry 2 current, removing entry 0
// makes the current index 1, which is still the same target.
void cZombieInfo::RemoveTargetEntry(tZombieUpdateInfo& info, int32_t index, float now) {
    // The count is capped at the array size so that the shift below stays inside the array.
    const int32_t count = info.mNumTargets < tZombieUpdateInfo::MAX_TARGETS ? info.mNumTargets : tZombieUpdateInfo::MAX_TARGETS;
    if (index < 0 || index >= count) return;
    for (int32_t i = index; i + 1 < count; ++i) info.mTargets[i] = info.mTargets[i + 1];
    // The last slot still holds a copy of the entry that moved down, so it is cleared.
    info.mTargets[count - 1] = tZombieTarget();
    info.mNumTargets = count - 1;
    if (index == info.mCurrentTarget) {
        // Losing the current target counts as a retarget: the time is noted and the time on target
        // starts again from 0.
        info.mLastRetargetTime = now;
        info.mTargetTime = 0.0f;
        // Otherwise the index stays and now means the entry that moved into the gap. If the last
        // of four was current, index 3 is out of range and the choice falls back to entry 0.
        if (info.mCurrentTarget >= info.mNumTargets) info.mCurrentTarget = 0;
    } else if (index < info.mCurrentTarget) {
        --info.mCurrentTarget;
    }
}

void cZombieInfo::RemovePropTarget(const cDynamicProp* prop) {
    const int32_t index = FindEntry(mUpdateInfo, tZombieTarget::KIND_PROP, prop);
    // FindEntry gives -1 when there is no record, so the dereference is reached only with one.
    if (index >= 0) RemoveTargetEntry(*mUpdateInfo, index, Now(mScene));
}

// Compares each stored pointer with what its handle now yields and drops the entries where they
// differ, returning how many went. Locations have no handle and are kept, as are entries whose
// handle was not set.
int32_t cZombieInfo::ResolveTargets() {
    if (mUpdateInfo == nullptr) return 0;
    int32_t dropped = 0;
    // Runs from the end because a removal moves later entries down; going forwards would skip the
    // entry that slides into the gap.
    for (int32_t i = mUpdateInfo->mNumTargets - 1; i >= 0; --i) {
        if (i >= tZombieUpdateInfo::MAX_TARGETS) continue;
        const tZombieTarget& entry = mUpdateInfo->mTargets[i];
        const void* resolved = entry.mObject;
        if (entry.mKind == tZombieTarget::KIND_PROP && entry.mProp.IsSet()) resolved = entry.mProp.Get();
        if (entry.mKind == tZombieTarget::KIND_ACTOR && entry.mActor.IsSet()) resolved = entry.mActor.Get();
        if (entry.mKind == tZombieTarget::KIND_ZOMBIE && entry.mZombie.IsSet()) resolved = entry.mZombie.Get();
        if (resolved == entry.mObject) continue;
        RemoveTargetEntry(*mUpdateInfo, i, Now(mScene));
        ++dropped;
    }
    return dropped;
}

// Clears the references to an object that the record keeps in its target list, held prop, links,
// attached props and, for some body types, weapon slots. Targets are matched by address alone,
// whatever their kind.
void cZombieInfo::ForgetObject(const void* object, int32_t propInstanceId) {
    if (mUpdateInfo == nullptr || object == nullptr) return;
    tZombieUpdateInfo& info = *mUpdateInfo;
    for (int32_t i = info.mNumTargets - 1; i >= 0; --i)
        if (i < tZombieUpdateInfo::MAX_TARGETS && info.mTargets[i].mObject == object)
            RemoveTargetEntry(info, i, Now(mScene));
    if (info.mHeldProp == object) info.mHeldProp = nullptr;
    for (const void*& link : info.mObjectLinks)
        if (link == object) link = nullptr;
    // The tracked prop is remembered by id, not by address, so it needs its own test. A negative
    // id means the caller has none to give.
    if (propInstanceId >= 0 && info.mTrackedPropId == propInstanceId) info.mTrackedPropId = -1;
    info.mAttachedProps.Remove(static_cast<const cDynamicProp*>(object));
    // The weapon slots are touched only for these body types; for other zombies they are left
    // alone.
    if (IsBodyType23To26())
        for (const void*& slot : info.mWeaponSlots)
            if (slot == object) slot = nullptr;
}

// Both out parameters are optional and are filled even when there is no target. A value of 0 does
// not mean there is none, since player slot 0 gives it too; the kind or the returned pointer tells
// them apart.
const void* cZombieInfo::GetCurrentTargetInfo(int32_t* kind, int32_t* value) const {
    const tZombieTarget* target = mUpdateInfo != nullptr ? mUpdateInfo->GetCurrentTarget() : nullptr;
    if (kind != nullptr) *kind = target != nullptr ? target->mKind : tZombieTarget::KIND_NONE;
    if (value != nullptr) *value = 0;
    if (target == nullptr) return nullptr;
    if (value != nullptr) {
        switch (target->mKind) {
            case tZombieTarget::KIND_PROP:
                *value = target->mObject != nullptr ? static_cast<const cDynamicProp*>(target->mObject)->GetInstanceId() : 0;
                break;
            case tZombieTarget::KIND_ACTOR:
                *value =
                    target->mObject != nullptr ? ActorTargetId(*static_cast<const cGameActor*>(target->mObject)) : 0;
                break;
            case tZombieTarget::KIND_ZOMBIE:
                *value = target->mObject != nullptr ? static_cast<const cZombieInfo*>(target->mObject)->GetZombieIndex() : 0;
                break;
            case tZombieTarget::KIND_LOCATION:
                *value = target->mLocationValue;
                break;
            default:
                break;
        }
    }
    return target->mObject;
}

bool cZombieInfo::IsCurrentTargetActor() const {
    const tZombieTarget* target = mUpdateInfo != nullptr ? mUpdateInfo->GetCurrentTarget() : nullptr;
    // The kind test comes before the validity test, so a listed prop, zombie or location gives
    // false however valid it is.
    return target != nullptr && target->mKind == tZombieTarget::KIND_ACTOR && IsTargetEntryValid(*target);
}

bool cZombieInfo::HasAttachedWeapon(bool any) const {
    if (mUpdateInfo == nullptr) return false;
    if (!any) return mUpdateInfo->mAttachedProps.mCount > 0;
    // Prop extensions of kind 29 are worn, not wielded: the player queries answer them; until then every
    // attached prop counts.
    return mUpdateInfo->mAttachedProps.mCount > 0;
}

// ---- Facings ----

void cZombieInfo::SetFacing(float heading) {
    if (mUpdateInfo == nullptr) return;
    if (std::isnan(heading)) {
        // A NaN facing would turn the zombie into NaN headings: keep the old one.
        dbAssertFailed("!IsNan(f)", __FILE__, __LINE__);
        return;
    }
    mUpdateInfo->mFacing = heading;
}

void cZombieInfo::FaceDirection(const COORD3& direction) {
    if (mUpdateInfo == nullptr || mUpdateInfo->GetCurrentTarget() == nullptr || IsHeadRemoved()) return;
    // With no horizontal part there is no direction to face; atan2 would give 0 and turn the
    // zombie to heading 0.
    if (direction.x == 0.0f && direction.z == 0.0f) return;
    // With x first, heading 0 looks along +z and angles grow towards +x: direction (1, 0, 0) gives
    // about 1.57. DrawDebug uses the matching sine for x and cosine for z.
    SetFacing(std::atan2(direction.x, direction.z));
}

void cZombieInfo::FaceTargetOrSnapshot() {
    if (mUpdateInfo == nullptr) {
        // Without a record there is no separate facing to turn towards, so the snapshot's heading
        // is taken at once.
        if (mDeadReckonInfo != nullptr) mHeading = mDeadReckonInfo->GetCurrentSnapshot().mHeading;
        return;
    }
    const tZombieTarget* target = mUpdateInfo->GetCurrentTarget();
    if (target == nullptr || !IsTargetEntryValid(*target)) {
        // Without a target the zombie faces where its owner last said it faces.
        if (mDeadReckonInfo != nullptr) SetFacing(mDeadReckonInfo->GetCurrentSnapshot().mHeading);
        return;
    }
    const COORD3 to = GetTargetPosition(*target) - GetPosition();
    // Standing exactly on the target, or straight above or below it, keeps the old facing.
    if (to.x == 0.0f && to.z == 0.0f) return;
    SetFacing(std::atan2(to.x, to.z));
}

// ---- Trip bands ----

bool cZombieInfo::ChooseTripBand() {
    if (mUpdateInfo == nullptr || mBehaviourItem == nullptr) return false;
    tZombieUpdateInfo& info = *mUpdateInfo;
    const float h = info.mStepHeight;
    for (int32_t band = 0; band < NUM_ZOMBIE_TRIP_BANDS; ++band) {
        if (!mBehaviourItem->mFallCases[band].mEnabled) continue;
        if (!(h > TRIP_BAND_LOW[band] && h < TRIP_BAND_HIGH[band])) continue;
        info.mTripBand = band;
        info.mProbeStatus &= static_cast<uint8_t>(~tZombieUpdateInfo::PROBE_LEDGE_AHEAD);
        // The step's direction plus half a turn, so a direction of 1.0 gives a facing of about
        // 4.14. The sum is not wrapped back into one turn.
        if (IsLooter()) SetFacing(info.mStepDirection + HALF_TURN);
        // A gas zombie is tested first, so it draws no random number and does not get the fall bit
        // here.
        if (!IsGasZombie() && GetZombieHitServices().RandomFloat(1.0f) < mBehaviourItem->mFallCases[band].mFallChance)
            info.mProbeStatus |= tZombieUpdateInfo::PROBE_WILL_FALL;
        return true;
    }
    return false;
}

// ---- After the physics step ----

bool cZombieInfo::PostPhysicsStep(cScene* scene, float dt) {
    // Read once at the start: the early return passes it back unchanged, while a full step returns
    // what UpdateElectrify reports.
    const bool updating = GetUpdating();
    if (!updating || mUpdateInfo == nullptr || mUpdateInfo->mRagdollPoseSource) return updating;
    if (mUpdateInfo->mAnimationActive && mPoseBuffer != nullptr) {
        bool held = false;
        // The zombie stands where its body was let go: what stopped the body stopped the zombie.
        if (IsLocallyOwned()) {
            // The body's position has to be taken over before AttachToHolder runs below, so that
            // the attachment works from where the physics step left the zombie.
            if (mPhysicsProxy != nullptr) SyncPositionFromBody();
        } else {
            const bool applied = mDeadReckonInfo != nullptr &&
                                 (mDeadReckonInfo->mFlags & tZombieDeadReckonInfo::SNAPSHOT_APPLIED) != 0;
            // For a zombie owned elsewhere, an applied snapshot already decides the position;
            // taking the body's as well would overwrite it.
            if (mPhysicsProxy != nullptr && !applied) SyncPositionFromBody();
            held = true;
        }
        AttachToHolder(dt, held);
    }
    // Light and fire are updated only by the owner, but the electrify step below runs for both.
    if (IsLocallyOwned()) {
        UpdateLightContext(false);
        UpdateFireEffects(dt);
    }
    (void)scene;
    return UpdateElectrify(dt);
}

void cZombieInfo::UpdateLightContext(bool force) {
    if (mUpdateInfo == nullptr || mAnimInfo == nullptr) return;
    tZombieUpdateInfo& info = *mUpdateInfo;
    // An idle animation of 0 counts as none, so a zombie whose current animation is also 0 is not
    // taken for idling.
    const bool idling = mAnimSetItem != nullptr && mAnimSetItem->mIdleAnimation != 0 &&
                        info.mCurrentAnimation == static_cast<uint32_t>(mAnimSetItem->mIdleAnimation);
    const float interval = idling ? LIGHT_REFRESH_IDLE : LIGHT_REFRESH;
    const float now = Now(mScene);
    // A negative last time means no refresh has happened yet and lets the first one through. With
    // the last refresh at 10 and the time at 12, an idling zombie waits, since 2 is less than 3,
    // while another refreshes.
    if (!force && info.mLastLightRefresh >= 0.0f && now - info.mLastLightRefresh < interval) return;
    info.mLastLightRefresh = now;
    // The light-context volumes and their six values are scene rendering's; until it answers a box
    // the zombie keeps the neutral lighting.
    for (float& value : info.mLightValues) value = 1.0f;
}

// ---- Debug drawing ----

void cZombieInfo::DrawDebug(cScene* scene) {
    cDebugRender* debug = GetDebugRender();
    if (debug == nullptr) return;
    const COORD3 position = GetPosition();
    if (gConfig.zombie_show_heading) {
        // Facing is the direction the zombie is to turn to and mHeading the one it has, so the two
        // lines part while it is turning.
        const float facing = GetFacing();
        debug->DrawLineSimple(position, position + COORD3(std::sin(facing), 0.0f, std::cos(facing)), FACING_COLOUR,
                              0.0f, 0);
        debug->DrawLineSimple(position, position + COORD3(std::sin(mHeading), 0.0f, std::cos(mHeading)),
                              HEADING_COLOUR, 0.0f, 0);
    }
    const cGameActor* player = scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
    const COORD3 playerPosition = player != nullptr ? player->GetPosition() : COORD3(0.0f, 0.0f, 0.0f);
    const COORD3 toPlayer = position - playerPosition;
    // Kept squared and compared with squared ranges, which avoids a square root: 1.3 becomes 1.69.
    // Without a player it is measured from the origin, so the tests below check for a player as
    // well.
    const float distanceSq = toPlayer.x * toPlayer.x + toPlayer.y * toPlayer.y + toPlayer.z * toPlayer.z;
    const bool special = IsMercenaryOrLooter();
    // Mercenaries and looters have their own switch and no range limit. Other zombies must be
    // within range of the local player, unless there is no player.
    const bool wanted = special ? gConfig.npc_show_debug_info
                                : gConfig.zombie_show_debug_info && (player == nullptr || distanceSq < DEBUG_INFO_RANGE * DEBUG_INFO_RANGE);
    // An updating zombie that has a grabbing actor gets no text. The record is tested for null
    // before it is read.
    if (wanted && (!GetUpdating() || mUpdateInfo == nullptr || mUpdateInfo->mGrabbingActor == nullptr)) {
        // Without a camera's projection the text stands at the centre of the view.
        const float x = 0.0f, y = 0.0f;
        if (std::fabs(x) < DEBUG_VIEW_LIMIT && std::fabs(y) < DEBUG_VIEW_LIMIT) {
            float textX = (x + 1.0f) / 2.0f;
            float textY = 1.0f - (y + 1.0f) / 2.0f + 0.01f;
            (void)DEBUG_TEXT_LIFT;
            (void)DEBUG_TEXT_SCALE;
            WriteDebugText(textX, textY, cDebugRender::GetLineHeight());
        }
    }
    if (gConfig.zombie_plot_zombie_in_grapple_window && player != nullptr &&
        distanceSq < GRAPPLE_WINDOW_RANGE * GRAPPLE_WINDOW_RANGE) {
        const bool inWindow = IsInFrontOrBehindActor(playerPosition, player->GetHeading(), position);
        const float fullCircle = -1.0f;
        debug->DrawCircle(position, 0.0f, GRAPPLE_WINDOW_RADIUS, &fullCircle, inWindow ? IN_WINDOW_COLOUR : OUT_OF_WINDOW_COLOUR,
                          0.0f, 0);
    }
    if (gConfig.zombie_render_skeleton && mPoseBuffer != nullptr) {
        MATRIX44 bone;
        MATRIX44 parent;
        const int32_t bones = GetSkeletonBoneCount();
        // Starts at 1 because each line joins a bone to the one before it in index order. A line
        // is drawn only when both matrices could be read.
        for (int32_t n = 1; n < bones; ++n)
            if (GetPoseBoneMatrix(n, &bone) && GetPoseBoneMatrix(n - 1, &parent))
                debug->DrawLineSimple(parent.GetTranslation(), bone.GetTranslation(), HEADING_COLOUR, 0.0f, 0);
    }
}

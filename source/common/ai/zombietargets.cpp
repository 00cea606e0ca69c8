// A zombie's targets: where they are, how far, whether the zombie sees or hears them, how long it has
// been near them, and their order.
#include <algorithm>
#include <cmath>

#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombieprobes.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

namespace {

// The constants ending in _SQ are squares and are compared with squared distances, so no root is
// taken: 1.44 stands for a distance of 1.2, and 0.3 for about 0.55. The two HEIGHT limits and the
// band height are plain lengths.
constexpr float NEAR_DISTANCE_SQ = 1.0f;
constexpr float APPROACH_BAND_FAR_SQ = 1.44f;
constexpr float APPROACH_BAND_HEIGHT = 0.6096074f;
constexpr float NOISE_WEIGHT = 2.0f;
constexpr float LOCATION_HEARING_SQ = 0.3f;
constexpr float SIGHT_HEIGHT = 4.5720553f;
constexpr float HEARING_HEIGHT = 3.048037f;
constexpr float NEAR_TIME_RESET = 0.1f;
constexpr float DEFAULT_PURSUE_ANGLE = 180.0f;

float Now(const cScene* scene) { return scene != nullptr ? scene->GetElapsedSeconds() : 0.0f; }

// Leaves height out. The sight test pairs it with a height limit of its own, while the personal
// space test ignores height altogether.
float HorizontalSq(const COORD3& a, const COORD3& b) {
    const float dx = b.x - a.x, dz = b.z - a.z;
    return dx * dx + dz * dz;
}

float DistanceSq(const COORD3& a, const COORD3& b) {
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return dx * dx + dy * dy + dz * dz;
}

// 0 the free targets (locations, props nobody holds), 1 the living (actors and zombies), 2 the rest
// (held props, dead actors and zombies); -1 an entry of no kind.
int32_t SortGroup(const tZombieTarget& entry) {
    switch (entry.mKind) {
        case tZombieTarget::KIND_LOCATION:
            return 0;
        case tZombieTarget::KIND_PROP:
            // An entry without an object still gets a group: a prop counts as free (0), an actor
            // or zombie falls in with the dead (2). The casts trust mKind, so it must match what
            // mObject points to.
            return entry.mObject != nullptr && static_cast<const cDynamicProp*>(entry.mObject)->IsHeldOrAttached() ? 2 : 0;
        case tZombieTarget::KIND_ACTOR:
            return entry.mObject != nullptr && !static_cast<const cGameActor*>(entry.mObject)->IsDown() ? 1 : 2;
        case tZombieTarget::KIND_ZOMBIE:
            return entry.mObject != nullptr && !static_cast<const cZombieInfo*>(entry.mObject)->IsDead() ? 1 : 2;
        default:
            return -1;
    }
}

}  // namespace

// The kind is tested before the object because a location carries its own point. A missing object,
// a prop without a transform and an unknown kind give the origin, which a caller can't tell from a
// target that really stands there.
COORD3 cZombieInfo::GetTargetPosition(const tZombieTarget& target) {
    if (target.mKind == tZombieTarget::KIND_LOCATION) return target.mLocation;
    if (target.mObject == nullptr) return COORD3(0.0f, 0.0f, 0.0f);
    switch (target.mKind) {
        case tZombieTarget::KIND_PROP: {
            const cDynamicProp* prop = static_cast<const cDynamicProp*>(target.mObject);
            return prop->mTransform != nullptr ? prop->mTransform->mPosition : COORD3(0.0f, 0.0f, 0.0f);
        }
        case tZombieTarget::KIND_ACTOR:
            return static_cast<const cGameActor*>(target.mObject)->GetPosition();
        case tZombieTarget::KIND_ZOMBIE:
            return static_cast<const cZombieInfo*>(target.mObject)->GetPosition();
        default:
            return COORD3(0.0f, 0.0f, 0.0f);
    }
}

// Stores the squared distance, height included, in the entry, where IsTargetNear and
// IsTargetInApproachBand read it later without measuring again. An entry of no kind gets
// NO_DISTANCE_SQ, or it would be measured to the origin that GetTargetPosition returns for it.
float cZombieInfo::UpdateTargetDistance(tZombieTarget& target) const {
    if (target.mKind < tZombieTarget::KIND_PROP || target.mKind > tZombieTarget::KIND_LOCATION) {
        target.mDistanceSq = tZombieTarget::NO_DISTANCE_SQ;
        return target.mDistanceSq;
    }
    target.mDistanceSq = DistanceSq(GetPosition(), GetTargetPosition(target));
    return target.mDistanceSq;
}

// For an actor the noise factor widens the base distance before squaring. With a hearing distance
// of 5, a factor of 1 and no reduction the result is (5 + 2) squared, 49. An actor entry without
// an object counts with a factor of 1.
float cZombieInfo::GetHearingDistanceSq(const tZombieTarget& target) const {
    if (target.mKind == tZombieTarget::KIND_LOCATION) return LOCATION_HEARING_SQ;
    cZombieProbeWorld& world = GetZombieProbeWorld();
    const float hearing =
        mBehaviourItem != nullptr ? mBehaviourItem->mAwareOfActorToPursueHearingDistance : DEFAULT_HEARING_DISTANCE;
    float distance = hearing;
    if (target.mKind == tZombieTarget::KIND_ACTOR) {
        const cGameActor* actor = static_cast<const cGameActor*>(target.mObject);
        distance += NOISE_WEIGHT * (actor != nullptr ? world.GetNoiseFactor(actor) : 1.0f);
    }
    // The reduction scales the square, not the distance: 0.75 leaves a quarter of the square and
    // so half the reach. At 1 the result is 0, and the strict comparison in UpdateTargetHeard then
    // fails at any distance.
    return distance * distance * (1.0f - world.GetAttractionReduction(*this));
}

float cZombieInfo::GetSightDistanceSq(const tZombieTarget& /*target*/) const {
    const float sight =
        mBehaviourItem != nullptr ? mBehaviourItem->mAwareOfActorToPursueLOSDistance : DEFAULT_SIGHT_DISTANCE;
    return sight * sight;
}

bool cZombieInfo::IsTargetNear() const {
    const tZombieTarget* target = mUpdateInfo != nullptr ? mUpdateInfo->GetCurrentTarget() : nullptr;
    // Reads the stored distance, so the answer is as old as the last UpdateTargetDistance. The
    // comparison is strict here and in the approach band, so a stored value of exactly 1 belongs
    // to neither.
    return target != nullptr && target->mDistanceSq < NEAR_DISTANCE_SQ;
}

bool cZombieInfo::IsTargetInApproachBand() const {
    const int32_t state = GetState();
    if (state != ZOMBIESTATE_IDLE && state != ZOMBIESTATE_CHASE && state != 18) return false;
    const tZombieTarget* target = mUpdateInfo != nullptr ? mUpdateInfo->GetCurrentTarget() : nullptr;
    if (target == nullptr) return false;
    // A distance of 1.1 (1.21 squared) is in the band, 1.3 (1.69) is beyond it. The height
    // difference is signed: a target too far above the zombie fails, one below it passes this
    // part.
    return target->mDistanceSq > NEAR_DISTANCE_SQ && target->mDistanceSq < APPROACH_BAND_FAR_SQ &&
           GetTargetPosition(*target).y - GetPosition().y < APPROACH_BAND_HEIGHT;
}

bool cZombieInfo::IsTargetAwayFromHome() const {
    const tZombieTarget* target = mUpdateInfo != nullptr ? mUpdateInfo->GetCurrentTarget() : nullptr;
    if (target == nullptr || mBehaviourItem == nullptr) return false;
    // A target can be found only through mUpdateInfo, so the pointer needs no second test here.
    // Without a home point the chase range is measured from the origin.
    const COORD3 home = mUpdateInfo->mHasHomePoint ? mUpdateInfo->mHomePoint : COORD3(0.0f, 0.0f, 0.0f);
    const float range = mBehaviourItem->mRangeChase;
    return DistanceSq(home, GetTargetPosition(*target)) > range * range;
}

// Works in two steps: a dirty list is put in order again, then the current target is kept or
// forgotten by its age, on every call. The order is group first and distance second, so a free
// prop at 10 comes before a living actor at 2, and the first entry becomes the current target.
void cZombieInfo::SortTargets() {
    if (mUpdateInfo == nullptr) return;
    tZombieUpdateInfo& info = *mUpdateInfo;
    const float now = Now(mScene);
    cZombieProbeWorld& world = GetZombieProbeWorld();
    if (info.mTargetsDirty) {
        const tZombieTarget* current = info.GetCurrentTarget();
        if (current != nullptr && current->mKind == tZombieTarget::KIND_ACTOR &&
            world.IsZombifiedSurvivor(static_cast<const cGameActor*>(current->mObject)))
            RemoveTargetEntry(info, info.mCurrentTarget, now);
        // Read after the removal above, so that it counts the list as it now is, and capped so
        // that the local array can't be overrun.
        const int32_t count = std::min(info.mNumTargets, tZombieUpdateInfo::MAX_TARGETS);
        tZombieTarget sorted[tZombieUpdateInfo::MAX_TARGETS];
        int32_t placed = 0;
        for (int32_t group = 0; group < 3; ++group) {
            const int32_t first = placed;
            for (int32_t i = 0; i < count; ++i) {
                if (SortGroup(info.mTargets[i]) != group) continue;
                sorted[placed] = info.mTargets[i];
                // The distance is refreshed in the copy. If the new order is not taken over below,
                // the list keeps its old distances too.
                UpdateTargetDistance(sorted[placed]);
                ++placed;
            }
            // An insertion sort: stable like std::stable_sort, without its buffer from the heap (the
            // frame's stepping allocates nothing), and quick for at most fifteen entries.
            for (int32_t i = first + 1; i < placed; ++i) {
                const tZombieTarget entry = sorted[i];
                int32_t j = i;
                // Stops at first, so an entry can't move into the group before it. The strict
                // comparison keeps equals in their earlier order: squares 9, 4, 9 become 4, 9, 9
                // with the two nines unswapped.
                for (; j > first && entry.mDistanceSq < sorted[j - 1].mDistanceSq; --j) sorted[j] = sorted[j - 1];
                sorted[j] = entry;
            }
        }
        // An entry of no kind inside the count would be lost: the list stays as it was.
        if (placed == count) {
            for (int32_t i = 0; i < count; ++i) info.mTargets[i] = sorted[i];
            if (count > 0) info.mCurrentTarget = 0;
        }
        // Cleared even when the list was left as it stood, so the sort isn't tried again until the
        // flag is set anew.
        info.mTargetsDirty = false;
    }
    const float memory = mBehaviourItem != nullptr ? mBehaviourItem->mMemoryOfActorToPursueTime : DEFAULT_MEMORY_TIME;
    if (info.mNumTargets <= 0) return;
    if (IsMercenaryOrLooter()) {
        // Squad members keep their target here and lose just the seen flag, once the memory time
        // has run out. A memory time of 0 or less leaves the flag set.
        if ((info.mProbeStatus & tZombieUpdateInfo::PROBE_IN_VIEW) != 0)
            info.mSquadFlags |= tZombieUpdateInfo::SQUAD_TARGET_SEEN;
        else if (memory > 0.0f && now - info.mLastRetargetTime > memory)
            info.mSquadFlags &= ~tZombieUpdateInfo::SQUAD_TARGET_SEEN;
        return;
    }
    // Fetched again, since the steps above may have removed or moved entries and changed the
    // current index.
    const tZombieTarget* current = info.GetCurrentTarget();
    const bool heldProp = current != nullptr && current->mKind == tZombieTarget::KIND_PROP && current->mObject != nullptr &&
                          static_cast<const cDynamicProp*>(current->mObject)->IsHeldOrAttached();
    // While the target can be reached, or is a prop in someone's hands, the clock restarts.
    // Otherwise it is dropped after the memory time: with 5 seconds and a last mark at 20 it is
    // still kept at 25 and gone at 25.1.
    if (info.mReachable || heldProp)
        info.mLastRetargetTime = now;
    else if (current != nullptr && now - info.mLastRetargetTime > memory)
        RemoveTargetEntry(info, info.mCurrentTarget, now);
}

void cZombieInfo::UpdateTargetInView() {
    if (mUpdateInfo == nullptr || !IsLocallyOwned()) return;
    tZombieUpdateInfo& info = *mUpdateInfo;
    const tZombieTarget* target = info.GetCurrentTarget();
    if (target == nullptr) return;
    // Cleared before the tests, so a test that fails just leaves it off. Without a current target
    // the function has already returned and the bit keeps its last value.
    info.mProbeStatus &= static_cast<uint8_t>(~tZombieUpdateInfo::PROBE_IN_VIEW);
    const COORD3 from = GetPosition();
    const COORD3 to = GetTargetPosition(*target);
    if (IsLooter()) {
        // The looter looks along its line to the target, within its pursuit angle and sight line.
        if (ProbeLineToTarget(to)) info.mProbeStatus |= tZombieUpdateInfo::PROBE_IN_VIEW;
        return;
    }
    // The angle reaches to either side of the heading, as the difference is compared without its
    // sign: 60 degrees covers a cone of 120.
    const float angle =
        (mBehaviourItem != nullptr ? mBehaviourItem->mAwareOfActorToPursueAngle : DEFAULT_PURSUE_ANGLE) * DEGREES_TO_RADIANS;
    // With x first and z second, 0 points along +z and a target along +x lies at +90 degrees.
    // mHeading must use the same convention for the difference to mean anything.
    const float direction = std::atan2(to.x - from.x, to.z - from.z);
    if (std::fabs(WrapAngle(direction - mHeading)) < angle && HorizontalSq(from, to) < GetSightDistanceSq(*target) &&
        std::fabs(to.y - from.y) < SIGHT_HEIGHT)
        info.mProbeStatus |= tZombieUpdateInfo::PROBE_IN_VIEW;
}

void cZombieInfo::UpdateTargetHeard() {
    if (mUpdateInfo == nullptr) return;
    tZombieUpdateInfo& info = *mUpdateInfo;
    const tZombieTarget* target = info.GetCurrentTarget();
    if (target == nullptr) return;
    float hearingSq = 0.0f;
    // Squad members use the bare hearing distance, without noise or attraction reduction, and for
    // locations as well. Without a behaviour item it is 0 and they hear nothing.
    if (IsMercenaryOrLooter()) {
        const float hearing = mBehaviourItem != nullptr ? mBehaviourItem->mAwareOfActorToPursueHearingDistance : 0.0f;
        hearingSq = hearing * hearing;
    } else {
        hearingSq = GetHearingDistanceSq(*target);
    }
    const COORD3 from = GetPosition();
    const COORD3 to = GetTargetPosition(*target);
    // Both limits must hold. The distance already contains the height, but a long hearing distance
    // would otherwise let a target many floors up be heard.
    if (DistanceSq(from, to) < hearingSq && std::fabs(to.y - from.y) < HEARING_HEIGHT)
        info.mProbeStatus |= tZombieUpdateInfo::PROBE_HEARD;
    else
        info.mProbeStatus &= static_cast<uint8_t>(~tZombieUpdateInfo::PROBE_HEARD);
}

void cZombieInfo::UpdateNearTargetTime(float dt) {
    // Written as a negated comparison so that NaN is turned away along with negative steps; the
    // finite test then stops infinity. A bad step would otherwise stay in the running time.
    if (mUpdateInfo == nullptr || !IsLocallyOwned() || !(dt >= 0.0f) || !std::isfinite(dt)) return;
    tZombieUpdateInfo& info = *mUpdateInfo;
    const tZombieTarget* target = info.GetCurrentTarget();
    if (target == nullptr) return;
    const float space = mBehaviourItem != nullptr ? mBehaviourItem->mPersonalSpaceDistance : DEFAULT_PERSONAL_SPACE;
    if (HorizontalSq(GetPosition(), GetTargetPosition(*target)) < space * space) {
        info.mNearTargetTime = std::min(info.mNearTargetTime + dt, MAX_NEAR_TARGET_TIME);
        return;
    }
    // Outside the personal space the time runs back instead of dropping to 0, so a short step away
    // doesn't lose it: 0.5 with steps of 0.2 goes to 0.3, 0.1 and 0. At 0 the reset time is set
    // again on each call.
    if (info.mNearTargetTime > 0.0f) info.mNearTargetTime = std::max(info.mNearTargetTime - dt, 0.0f);
    if (info.mNearTargetTime <= 0.0f) {
        info.mNearTargetTime = 0.0f;
        info.mNearTargetResetTime = NEAR_TIME_RESET;
    }
}

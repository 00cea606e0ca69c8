// The prop tracker's records and the release of props at rest.
#include "source/common/ai/proptracker/proptracker.h"

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/environmentmanager/bouncable.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/explosive.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/itemmanager.h"

namespace {

// The props that keep their thrower when they come loose.
constexpr uint32_t KEEPS_THROWER[] = {HashName("HatRemoverBlue"), HashName("ArcBall"), HashName("ElectricRake")};

// Item name hashes are compared, not the names' text. Update asks this after a release, and a prop
// that matches no entry has its owner cleared there.
bool KeepsThrower(const cDynamicProp& prop) {
    const uint32_t name = prop.GetItemNameHash();
    for (uint32_t kept : KEEPS_THROWER)
        if (kept == name) return true;
    return false;
}

cDynamicProp* AsTrackable(cProp* prop) {
    return prop != nullptr && prop->IsDynamic() ? static_cast<cDynamicProp*>(prop) : nullptr;
}

}  // namespace

// A null prop is turned away first because a record whose prop has been destroyed also resolves to
// null and would otherwise match it.
const cPropTracker::tTrackedProp* cPropTracker::FindTrackedProp(const cProp* prop) const {
    if (prop == nullptr) return nullptr;
    for (int32_t i = 0; i < mCount; ++i)
        if (mProps[i].mProp.Get() == prop) return &mProps[i];
    return nullptr;
}

// The flag follows the weapon's lifetime info, the default one included.
bool cPropTracker::TrackProp(tAIWord value, cProp* prop, bool pendingHit) {
    cDynamicProp* dynamic = AsTrackable(prop);
    const tPropHandle handle = tPropHandle::Of(dynamic);
    // All refusals come before a slot is claimed, so a failed call leaves the count and the
    // records as they were. A prop already tracked is refused too, which keeps it to one record.
    if (!handle.IsSet() || FindTrackedProp(prop) != nullptr || mCount >= MAX_TRACKED_PROPS) return false;
    cItemManager* items = cItemManager::Instance();
    const cPlayerWeaponItem* weapon =
        items != nullptr ? AsItem<cPlayerWeaponItem>(items->FindByHash(prop->GetItemNameHash(), nullptr)) : nullptr;
    tTrackedProp& record = mProps[mCount++];
    // The slot is reset before it is filled, so both timers start from zero whatever the slot held
    // before.
    record = tTrackedProp();
    record.mValue = value;
    record.mProp = handle;
    record.mPendingHit = pendingHit;
    record.mShortLifetime =
        weapon != nullptr && weapon->GetPropLifetimeInfo().mLifetimeModifier == cPropLifetimeInfoItem::SHORT_LIFETIME;
    if (prop->mTransform != nullptr) prop->mTransform->mFlag |= PROP_FLAG_TRACKED;
    return true;
}

// Later records move down one slot to keep the order of tracking. With four records, erasing index
// 1 copies 2 to 1 and 3 to 2, clears slot 3 and leaves a count of 3. The caller must pass an index
// below mCount.
void cPropTracker::EraseRecord(int32_t index) {
    for (int32_t j = index + 1; j < mCount; ++j) mProps[j - 1] = mProps[j];
    mProps[--mCount] = tTrackedProp();
}

void cPropTracker::StopTracking(cProp* prop) {
    if (prop == nullptr) return;
    for (int32_t i = 0; i < mCount; ++i) {
        cDynamicProp* tracked = mProps[i].mProp.Get();
        if (tracked != prop) continue;
        // The pending hit is read before the erase, since afterwards index i holds the next
        // record. The hit is reported once the record is gone, so a call back into the tracker for
        // this prop finds nothing to erase or deliver again.
        const bool pendingHit = mProps[i].mPendingHit;
        EraseRecord(i);
        if (pendingHit)
            if (cEnvironmentManager* environment = tracked->GetEnvironment())
                environment->OnPropHit(nullptr, tracked, 0.0f, PENDING_HIT_KIND, 0);
        break;
    }
    if (prop->mTransform != nullptr) prop->mTransform->mFlag &= ~PROP_FLAG_TRACKED;
}

bool cPropTracker::ShouldRelease(int32_t index, float dt) {
    if (index < 0 || index >= mCount) return false;
    tTrackedProp& record = mProps[index];
    cDynamicProp* prop = record.mProp.Get();
    if (prop == nullptr) return false;
    cDynamicPropExtension* extension = prop->GetExtension();
    float restSquared = REST_SPEED_SQUARED;
    // A bouncable with hits left must fall below about 0.61 units per second, against about 3.05
    // otherwise, so a slow moment between bounces does not count as rest.
    if (const cBouncable* bouncable = extension != nullptr ? extension->AsBouncable() : nullptr)
        if (bouncable->GetHits() < bouncable->GetMaxHits()) restSquared = BOUNCING_REST_SPEED_SQUARED;
    // An armed explosive made to stay where it sticks stays.
    if (const cExplosive* explosive = extension != nullptr ? extension->AsExplosive() : nullptr)
        if (explosive->GetFuseState() != cExplosive::FUSE_IDLE && explosive->mInfo.mSticky) return false;
    if (prop->IsHeldOrAttached()) {
        // Clearing the flag here keeps the StopTracking call that follows from reporting a hit for
        // a prop that is now held or attached.
        record.mPendingHit = false;
        return true;
    }
    if (prop->GetPhysicsObject() == nullptr || prop->GetParentAsActor() != nullptr || prop->GetDebugDurability() <= 0.0f)
        return true;
    const COORD3 velocity = prop->GetLinearVelocity();
    if (velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z >= restSquared) return false;
    // Rest time adds up over slow frames and is not reset by a fast one. With dt at 0.25, two slow
    // frames bring it to 0.5 and the third releases the prop.
    if (record.mRestTime < REST_SECONDS) {
        record.mRestTime += dt;
        return false;
    }
    record.mRestTime = 0.0f;
    return true;
}

void cPropTracker::Update(float dt) {
    for (int32_t i = 0; i < mCount; ++i) mProps[i].mTime += dt;
    // A release moves the later records up, so the same index is looked at again.
    for (int32_t i = 0; i < mCount;) {
        cDynamicProp* prop = mProps[i].mProp.Get();
        if (prop == nullptr) {
            // With the prop gone there is no transform flag to clear and no prop to report a hit
            // for, so the record is dropped directly.
            EraseRecord(i);  // destroyed while tracked
            continue;
        }
        if (!ShouldRelease(i, dt)) {
            ++i;
            continue;
        }
        // The time is copied out first because StopTracking erases the record and shifts the next
        // one into this index.
        const float tracked = mProps[i].mTime;
        StopTracking(prop);
        if (!KeepsThrower(*prop)) prop->SetOwnerActor(nullptr);
        dbLog("[PROPS] Tracked prop %s released after %.2f s, %d still tracked\n", prop->GetName(), tracked, mCount);
    }
}

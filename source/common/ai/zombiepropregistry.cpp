// The registry of props stuck on zombies.
#include "source/common/ai/zombiepropregistry.h"

#include "library/physicslib/common/physicsobject.h"
#include "source/common/ai/aiinterface.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/environmentmanager/itemclassqueries.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/portableprop.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "library/systemlib/common/debug.h"

namespace {

// Bit 24 of a prop's first flag word: a mercenary or the looter carries it. Flag 0x10: let go.
constexpr uint32_t PROP_FLAG_CARRIED_BY_ZOMBIE = 0x1000000;
constexpr uint32_t PROP_FLAG_LET_GO = 0x10;

}  // namespace

// Null and a prop already in the list are both refused with false, which lets AttachProp send its
// notification once per attachment. Gone links are cleared before the count is tested, so a live
// prop is overwritten only when all MAX_PROPS places hold live ones.
bool cZombieAttachedPropInfo::Add(cDynamicProp* prop) {
    if (prop == nullptr || Contains(prop)) return false;
    DropGone();
    // A full list gives up its oldest place rather than lose the newest prop.
    if (mCount >= MAX_PROPS) {
        mProps[0] = tPropHandle::Of(prop);
        return true;
    }
    mProps[mCount++] = tPropHandle::Of(prop);
    return true;
}

// Returns the place the prop had, or the unchanged count when it was not in the list. Compare the
// result with a count taken before the call: removing the last of three returns 2, and the count
// is 2 afterwards as well.
int32_t cZombieAttachedPropInfo::Remove(const cDynamicProp* prop) {
    for (int32_t i = 0; prop != nullptr && i < mCount && i < MAX_PROPS; ++i) {
        if (mProps[i].Get() != prop) continue;
        // The last link fills the hole, so the order of the list is not kept. When the prop is
        // itself the last, this copies the place onto itself and the Clear below empties it.
        mProps[i] = mProps[--mCount];
        mProps[mCount].Clear();
        return i;
    }
    return mCount;
}

// The null test matters: a link whose prop is gone resolves to null and would otherwise match a
// null prop.
bool cZombieAttachedPropInfo::Contains(const cDynamicProp* prop) const {
    for (int32_t i = 0; prop != nullptr && i < mCount && i < MAX_PROPS; ++i)
        if (mProps[i].Get() == prop) return true;
    return false;
}

int32_t cZombieAttachedPropInfo::DropGone() {
    int32_t dropped = 0;
    // Walking down from the end means that the link moved into a hole has been checked already.
    // With A, gone, C, gone, E the walk moves E to place 3, then to place 1, and leaves A, E, C
    // with 2 dropped.
    for (int32_t i = mCount - 1; i >= 0; --i) {
        if (mProps[i].Get() != nullptr) continue;
        mProps[i] = mProps[--mCount];
        mProps[mCount].Clear();
        ++dropped;
    }
    return dropped;
}

// A null predicate chooses every live prop. This method does not take the chosen props off the
// list itself, and the result counts the props chosen, whether or not a broadcast could be sent.
int32_t cZombieAttachedPropInfo::DetachIf(bool (*predicate)(const cDynamicProp& prop), cZombieInfo& zombie) {
    // Letting go may change the list: the props are chosen first.
    cDynamicProp* chosen[MAX_PROPS] = {};
    int32_t count = 0;
    for (int32_t i = 0; i < mCount && i < MAX_PROPS; ++i) {
        cDynamicProp* prop = mProps[i].Get();
        if (prop != nullptr && (predicate == nullptr || predicate(*prop))) chosen[count++] = prop;
    }
    cScene* scene = zombie.GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    // Each step of the chain may be missing. Portable props are still released then, but no detach
    // event goes out.
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    for (int32_t n = 0; n < count; ++n) {
        if (cPortableProp* portable = GetPortableProp(chosen[n])) portable->Release();
        cDetachPropFromZombieBroadcastEvent detach(&zombie, chosen[n]);
        if (broadcasts != nullptr) broadcasts->Broadcast(detach, "zombieattachedpropinfo", __LINE__);
    }
    return count;
}

int32_t cZombieAttachedPropInfo::DetachAll(cZombieInfo& zombie) { return DetachIf(nullptr, zombie); }

namespace {
// A prop without an item definition, or with one that is not a physics item, counts as kind 0 and
// so passes.
bool IsAttachKindNot3Or4(const cDynamicProp& prop) {
    const cPhysicsItem* item = prop.mItemDef != nullptr ? prop.mItemDef->As<cPhysicsItem>() : nullptr;
    const int32_t kind = item != nullptr ? item->mAttachPropToBoneType : 0;
    return kind != 3 && kind != 4;
}
}  // namespace

// With all false, props of attach kinds 3 and 4 stay on the zombie. A zombie without update info
// has no list and sheds 0.
int32_t cZombieInfo::ShedAttachedProps(bool all) {
    tZombieUpdateInfo* info = GetUpdateInfo();
    return info != nullptr ? info->mAttachedProps.DetachIf(all ? nullptr : IsAttachKindNot3Or4, *this) : 0;
}

// Counts different item names, not props: names A, B, A give 2. The count stops at
// MAX_COUNTED_KINDS, which is also the size of the local array, and gone links are passed over
// because a const method cannot drop them.
int32_t cZombieAttachedPropInfo::CountKinds() const {
    uint32_t kinds[MAX_COUNTED_KINDS] = {};
    int32_t count = 0;
    for (int32_t i = 0; i < mCount && i < MAX_PROPS && count < MAX_COUNTED_KINDS; ++i) {
        const cDynamicProp* prop = mProps[i].Get();
        if (prop == nullptr) continue;
        const uint32_t kind = prop->GetItemNameHash();
        bool seen = false;
        for (int32_t k = 0; k < count && !seen; ++k) seen = kinds[k] == kind;
        if (!seen) kinds[count++] = kind;
    }
    return count;
}

void cZombieAttachedPropInfo::Update(float) {
    // The props' own steps run in the environment manager's frame; a prop gone since leaves the list.
    if (mCount > 0) DropGone();
}

bool cZombieInfo::AttachProp(cDynamicProp* prop, cAIInterface* ai) {
    if (prop == nullptr) return false;
    // The part bits are set before the list is asked, so they are set even when false is returned
    // for a prop already attached or a zombie without update info. Setting them twice changes
    // nothing.
    mPartMask |= GetZombieAttachMask(prop);
    if (mUpdateInfo == nullptr || !mUpdateInfo->mAttachedProps.Add(prop)) return false;
    if (ai != nullptr) ai->OnNotify33(this, prop);
    return true;
}

// Undoes AttachProp and clears the held-prop pointers as well. The steps do not depend on the prop
// being in the list, so a prop that is only held can be detached too.
void cZombieInfo::DetachProp(cDynamicProp* prop) {
    if (prop == nullptr) return;
    if (IsMercenaryOrLooter() && prop->mTransform != nullptr) prop->mTransform->mFlag &= ~PROP_FLAG_CARRIED_BY_ZOMBIE;
    // A part whose limb is gone stays hidden: the prop no longer covers it, but nothing is there.
    uint64_t uncovered = GetZombieAttachMask(prop);
    // For a prop over the left arm and the head of a zombie whose left arm is gone, only the head
    // bit is cleared from mPartMask; the arm bit stays set.
    if ((mRemovedLimbs & REMOVED_LEFT_ARM) != 0) uncovered &= ~PART_LEFT_ARM;
    if ((mRemovedLimbs & REMOVED_RIGHT_ARM) != 0) uncovered &= ~PART_RIGHT_ARM;
    if ((mRemovedLimbs & REMOVED_HEAD) != 0) uncovered &= ~PART_HEAD;
    mPartMask &= ~uncovered;
    if (cPhysicsObject* body = prop->GetPhysicsObject()) body->SetMotionType(MOTION_SPHERE_INERTIA);
    if (prop->mTransform != nullptr) prop->mTransform->mFlag |= PROP_FLAG_LET_GO;
    if (cDynamicPropExtension* extension = prop->GetExtension()) extension->ClearParent();
    // Both held-prop pointers are compared first, so detaching one prop leaves another that is
    // held in place.
    if (mBodyPart != nullptr && mBodyPart->mHeldProp == prop) mBodyPart->mHeldProp = nullptr;
    if (mUpdateInfo != nullptr) {
        if (mUpdateInfo->mHeldProp == prop) mUpdateInfo->mHeldProp = nullptr;
        mUpdateInfo->mAttachedProps.Remove(prop);
    }
}

// Gives -1 for null or an unregistered prop. Null is tested because a link whose prop is gone
// resolves to null too.
int32_t cZombiePropRegistry::IndexOf(const cDynamicProp* prop) const {
    for (int32_t i = 0; prop != nullptr && i < mCount; ++i)
        if (mEntries[i].mProp.Get() == prop) return i;
    return -1;
}

// Looking the prop up first keeps one entry per prop, which Find and Remove rely on since they
// stop at the first match.
bool cZombiePropRegistry::Add(cZombieInfo* zombie, cDynamicProp* prop) {
    if (zombie == nullptr || prop == nullptr) return false;
    const int32_t index = IndexOf(prop);
    if (index >= 0) {
        mEntries[index].mZombie = tZombieHandle::Of(zombie);
        return true;
    }
    // Gone links are swept out only when the table is full; the second test then refuses the prop
    // if all the entries were live.
    if (mCount >= MAX_ENTRIES) DropGone();
    if (mCount >= MAX_ENTRIES) return false;
    mEntries[mCount++] = {tPropHandle::Of(prop), tZombieHandle::Of(zombie)};
    return true;
}

// Null can also mean that the entry exists but its zombie's handle no longer resolves.
cZombieInfo* cZombiePropRegistry::Find(const cDynamicProp* prop) const {
    const int32_t index = IndexOf(prop);
    return index >= 0 ? mEntries[index].mZombie.Get() : nullptr;
}

// Entries change places here, so a loop that removes while it walks has to run from the end, as
// ReleaseZombie and DropGone do.
bool cZombiePropRegistry::RemoveAt(int32_t n) {
    if (!(n >= 0 && n < mCount && mCount > 0)) {
        dbAssertFailed("idx >= 0 && idx < mNumZombiePropConnections && mNumZombiePropConnections > 0", __FILE__,
                       __LINE__);
        return false;
    }
    mEntries[n] = mEntries[--mCount];
    mEntries[mCount] = tEntry();
    return true;
}

bool cZombiePropRegistry::Remove(const cDynamicProp* prop) {
    const int32_t index = IndexOf(prop);
    return index >= 0 && RemoveAt(index);
}

bool cZombiePropRegistry::Remove(const cDynamicProp* prop, const cZombieInfo*) { return Remove(prop); }

// The null test comes first because Find answers null for an entry whose zombie is gone; a null
// zombie would match that entry and remove it.
bool cZombiePropRegistry::RemovePair(const cZombieInfo* zombie, const cDynamicProp* prop) {
    return zombie != nullptr && Find(prop) == zombie && Remove(prop);
}

int32_t cZombiePropRegistry::ReleaseZombie(const cZombieInfo* zombie) {
    if (zombie == nullptr || (zombie->mFireFlags & cZombieInfo::FIRE_FREEZE_TIMER) != 0) return 0;
    int32_t released = 0;
    for (int32_t n = mCount - 1; n >= 0; --n) {
        const tZombieHandle& holder = mEntries[n].mZombie;
        // The stored pointer and generation are both compared, so a zombie record that has been
        // reused does not claim the props of its earlier holder.
        if (holder.mZombie != zombie || holder.mGeneration != zombie->GetGeneration()) continue;
        cDynamicProp* prop = mEntries[n].mProp.Get();
        // A live prop without an environment manager counts as one whose removal could not be
        // sent, so its entry stays.
        cEnvironmentManager* environment = prop != nullptr ? prop->GetEnvironment() : nullptr;
        // A prop gone already needs no removal; one whose removal could not be sent keeps its link
        // until it leaves the world or the zombie's record is reused.
        if (prop != nullptr && (environment == nullptr || !environment->SendPropRemoval(*prop))) continue;
        RemoveAt(n);
        ++released;
    }
    return released;
}

int32_t cZombiePropRegistry::DropGone() {
    int32_t dropped = 0;
    for (int32_t n = mCount - 1; n >= 0; --n) {
        if (mEntries[n].mProp.Get() != nullptr && mEntries[n].mZombie.Get() != nullptr) continue;
        RemoveAt(n);
        ++dropped;
    }
    return dropped;
}

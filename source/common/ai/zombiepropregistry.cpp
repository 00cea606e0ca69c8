// The registry of props stuck on zombies.
#include "source/common/ai/zombiepropregistry.h"

#include "library/physicslib/common/physicsobject.h"
#include "source/common/ai/aiinterface.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/environmentmanager/itemclassqueries.h"
#include "source/common/ai/zombieinfo.h"

namespace {

// Bit 24 of a prop's first flag word: a mercenary or the looter carries it. Flag 0x10: let go.
constexpr uint32_t PROP_FLAG_CARRIED_BY_ZOMBIE = 0x1000000;
constexpr uint32_t PROP_FLAG_LET_GO = 0x10;

}  // namespace

bool tZombieAttachedPropList::Add(cDynamicProp* prop) {
    if (prop == nullptr || Contains(prop)) return false;
    // A full list gives up its oldest place rather than lose the newest prop.
    if (mCount >= MAX_PROPS) {
        mProps[0] = prop;
        return true;
    }
    mProps[mCount++] = prop;
    return true;
}

int32_t tZombieAttachedPropList::Remove(const cDynamicProp* prop) {
    for (int32_t i = 0; i < mCount && i < MAX_PROPS; ++i) {
        if (mProps[i] != prop) continue;
        mProps[i] = mProps[--mCount];
        mProps[mCount] = nullptr;
        return i;
    }
    return mCount;
}

bool tZombieAttachedPropList::Contains(const cDynamicProp* prop) const {
    for (int32_t i = 0; prop != nullptr && i < mCount && i < MAX_PROPS; ++i)
        if (mProps[i] == prop) return true;
    return false;
}

bool cZombieInfo::AttachProp(cDynamicProp* prop, cAIInterface* ai) {
    if (prop == nullptr) return false;
    mPartMask |= GetZombieAttachMask(prop);
    if (mUpdateInfo == nullptr || !mUpdateInfo->mAttachedProps.Add(prop)) return false;
    if (ai != nullptr) ai->OnNotify33(this, prop);
    return true;
}

void cZombieInfo::DetachProp(cDynamicProp* prop) {
    if (prop == nullptr) return;
    if (IsMercenaryOrLooter() && prop->mTransform != nullptr) prop->mTransform->mFlag &= ~PROP_FLAG_CARRIED_BY_ZOMBIE;
    // A part whose limb is gone stays hidden: the prop no longer covers it, but nothing is there.
    uint64_t uncovered = GetZombieAttachMask(prop);
    if ((mRemovedLimbs & REMOVED_LEFT_ARM) != 0) uncovered &= ~PART_LEFT_ARM;
    if ((mRemovedLimbs & REMOVED_RIGHT_ARM) != 0) uncovered &= ~PART_RIGHT_ARM;
    if ((mRemovedLimbs & REMOVED_HEAD) != 0) uncovered &= ~PART_HEAD;
    mPartMask &= ~uncovered;
    if (cPhysicsObject* body = prop->GetPhysicsObject()) body->SetMotionType(MOTION_SPHERE_INERTIA);
    if (prop->mTransform != nullptr) prop->mTransform->mFlag |= PROP_FLAG_LET_GO;
    if (cDynamicPropExtension* extension = prop->GetExtension()) extension->mParentLink.mParent.Clear();
    if (mBodyPart != nullptr && mBodyPart->mHeldProp == prop) mBodyPart->mHeldProp = nullptr;
    if (mUpdateInfo != nullptr) {
        if (mUpdateInfo->mHeldProp == prop) mUpdateInfo->mHeldProp = nullptr;
        mUpdateInfo->mAttachedProps.Remove(prop);
    }
}

int32_t cZombiePropRegistry::IndexOf(const cDynamicProp* prop) const {
    for (int32_t i = 0; prop != nullptr && i < mCount; ++i)
        if (mEntries[i].mProp == prop) return i;
    return -1;
}

bool cZombiePropRegistry::Add(cZombieInfo* zombie, cDynamicProp* prop) {
    if (zombie == nullptr || prop == nullptr) return false;
    const int32_t index = IndexOf(prop);
    if (index >= 0) {
        mEntries[index].mZombie = zombie;
        return true;
    }
    if (mCount >= MAX_ENTRIES) return false;
    mEntries[mCount++] = {prop, zombie};
    return true;
}

cZombieInfo* cZombiePropRegistry::Find(const cDynamicProp* prop) const {
    const int32_t index = IndexOf(prop);
    return index >= 0 ? mEntries[index].mZombie : nullptr;
}

bool cZombiePropRegistry::Remove(const cDynamicProp* prop) {
    const int32_t index = IndexOf(prop);
    if (index < 0) return false;
    mEntries[index] = mEntries[--mCount];
    mEntries[mCount] = tEntry();
    return true;
}

bool cZombiePropRegistry::RemovePair(const cZombieInfo* zombie, const cDynamicProp* prop) {
    return zombie != nullptr && Find(prop) == zombie && Remove(prop);
}

int32_t cZombiePropRegistry::ReleaseZombie(const cZombieInfo* zombie) {
    if (zombie == nullptr) return 0;
    int32_t released = 0;
    for (int32_t n = mCount - 1; n >= 0; --n) {
        if (mEntries[n].mZombie != zombie) continue;
        Remove(mEntries[n].mProp);
        ++released;
    }
    return released;
}

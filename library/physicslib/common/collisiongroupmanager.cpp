// The collision groups, kept packed at the front of the table.
#include "library/physicslib/common/collisiongroupmanager.h"

#include "library/physicslib/common/physicsobject.h"
#include "library/systemlib/common/debug.h"

cCollisionGroupManager* gCollisionGroupManager = nullptr;

// Isolates the lowest set bit by combining the mask with its two's complement. The mask 0x14 gives
// outBit 0x4, leaves 0x10 and answers 2, so calling this until it answers -1 visits each group of
// a mask once, in rising order.
int32_t cCollisionGroupManager::PopLowestGroup(uint32_t& mask, uint32_t& outBit) {
    if (mask == 0) return -1;
    outBit = mask & (~mask + 1);
    dbAssert(outBit != 0 && (outBit == 1 || outBit % 2 == 0));
    mask &= ~outBit;
    for (int32_t index = 0; index < MAX_GROUPS; ++index) {
        if (outBit == (1u << index)) return index;
    }
    return -1;
}

// A group's index is also its bit in each member's mGroupBits, so the table and the bits must
// change together. Too many objects or a full table creates nothing, without a report.
void cCollisionGroupManager::CreateGroup(cPhysicsObject* const* objects, int32_t count, float lifetime,
                                         tReleaseCallback callback) {
    if (count > MAX_MEMBERS || mNumGroups >= MAX_GROUPS) return;
    tGroup& group = mGroups[mNumGroups];
    const uint32_t bit = 1u << mNumGroups;
    group.mLifetime = lifetime;
    group.mOnRelease = callback;
    for (int32_t i = 0; i < count; ++i) {
        cPhysicsObject* object = objects[i];
        // A null ends the list early; an object listed twice is caught by its bit on the next line
        // and stored once.
        if (!object) break;
        if (object->mGroupBits & bit) continue;
        group.mObjects[group.mCount++] = object;
        object->mGroupBits |= bit;
        object->UpdateCollisionFilter(true);
    }
    mNumGroups += 1;
}

void cCollisionGroupManager::GetGroupForPair(cPhysicsObject* a, cPhysicsObject* b, float lifetime,
                                             tReleaseCallback callback) {
    if (!a || !b) return;
    uint32_t shared = a->mGroupBits & b->mGroupBits;
    uint32_t bit = 0;
    for (int32_t index = PopLowestGroup(shared, bit); index >= 0; index = PopLowestGroup(shared, bit)) {
        // Only a group of exactly two is the pair's own; renewing a larger one would extend it for
        // its other members too. The renewed group keeps its earlier callback.
        if (mGroups[index].mCount == 2) {
            mGroups[index].mLifetime = lifetime;
            return;
        }
    }
    cPhysicsObject* pair[2] = {a, b};
    CreateGroup(pair, 2, lifetime, callback);
}

void cCollisionGroupManager::ReleaseGroup(int32_t index, bool compact) {
    if (index < 0 || index >= MAX_GROUPS) return;
    tGroup& group = mGroups[index];
    for (int32_t i = 0; i < group.mCount; ++i) {
        cPhysicsObject* object = group.mObjects[i];
        object->mGroupBits &= ~(1u << index);
        object->UpdateCollisionFilter(false);
        if (group.mOnRelease) group.mOnRelease(object);
    }
    // Without compact the slot keeps its count, and the caller has to clear and pack it, as
    // ReleaseGroupsByMask does.
    if (compact) RemoveGroup(index);
}

void cCollisionGroupManager::RemoveGroup(int32_t index) {
    // With no group in use there is nothing to pack, and the last group would be group -1.
    if (mNumGroups <= 0) return;
    mNumGroups -= 1;
    int32_t last = mNumGroups;
    // Drops empty groups off the end first, so that the group moved into the hole has members.
    while (mGroups[last].mCount == 0) {
        mGroups[last] = tGroup();
        mNumGroups -= 1;
        last = mNumGroups;
        if (last < index) {
            mNumGroups = index;
            return;
        }
    }
    if (index > MAX_GROUPS - 1) return;
    if (last > MAX_GROUPS - 1 || last == index) {
        mGroups[index] = tGroup();
        return;
    }
    mGroups[index] = mGroups[last];
    for (int32_t i = 0; i < mGroups[index].mCount; ++i) {
        cPhysicsObject* object = mGroups[index].mObjects[i];
        // The members trade the old index's bit for the new one: a move from slot 5 to slot 2
        // clears 0x20 and sets 0x4.
        object->mGroupBits = (object->mGroupBits & ~(1u << last)) | (1u << index);
    }
    mGroups[last] = tGroup();
}

void cCollisionGroupManager::ReleaseGroupsByMask(uint32_t mask) {
    uint32_t bit = 0;
    // The slots stay in place until the whole mask is done; packing in between would move groups,
    // and the remaining bits would name the wrong ones.
    for (int32_t index = PopLowestGroup(mask, bit); index >= 0; index = PopLowestGroup(mask, bit)) {
        ReleaseGroup(index, false);
        mGroups[index].mCount = 0;
    }
    for (int32_t i = 0; i < mNumGroups; ++i) {
        if (mGroups[i].mCount == 0) RemoveGroup(i);
    }
}

void cCollisionGroupManager::Release(cPhysicsObject* object) {
    if (object && object->mGroupBits) ReleaseGroupsByMask(object->mGroupBits);
}

void cCollisionGroupManager::FindGroup(cPhysicsObject* const* objects, int32_t count, float lifetime) {
    if (count <= 0) return;
    uint32_t shared = 0xFFFFFFFFu;
    for (int32_t i = 0; i < count; ++i) shared &= objects[i] ? objects[i]->mGroupBits : 0;
    if (shared == 0) return;
    // A lifetime of zero or less releases the shared groups at once, so NO_EXPIRY cannot be set
    // through here.
    if (!(lifetime > 0.0f)) {
        ReleaseGroupsByMask(shared);
        return;
    }
    uint32_t bit = 0;
    for (int32_t index = PopLowestGroup(shared, bit); index >= 0; index = PopLowestGroup(shared, bit)) {
        mGroups[index].mLifetime = lifetime;
    }
}

void cCollisionGroupManager::UpdateTimers(float seconds) {
    for (int32_t i = 0; i < mNumGroups; ++i) {
        if (mGroups[i].mLifetime == NO_EXPIRY) continue;
        mGroups[i].mLifetime -= seconds;
        if (mGroups[i].mLifetime < 0.0f) {
            ReleaseGroup(i, true);
            i -= 1;  // another group has moved into this slot
        }
    }
}

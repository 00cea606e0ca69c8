// cIconGroupManager: streamed textures arrive in groups of up to ten that stay loaded while anything
// uses one of them. Each group is reference counted, every texture handle maps to its group, and the
// last release frees the group's textures. The render side may look groups up from other threads.
#pragma once

#include <cstdint>

#include "library/systemlib/common/thread.h"
#include "library/systemlib/templates/refmanager.h"

// One group: its reference count (the base) and its textures.
struct tIconGroup : cRefCounted {
    static constexpr int32_t MAX_ICONS = 10;
    int32_t mIcons[MAX_ICONS] = {};
    int32_t mIconCount = 0;
};

// What a group is made from: the handles and how many of them are valid.
struct tIconGroupDesc {
    int32_t mIcons[tIconGroup::MAX_ICONS] = {};
    int32_t mIconCount = 0;
};

class cIconGroupManager : public cRefManager<tIconGroup> {
public:
    static constexpr int16_t NUM_GROUPS = 256;
    static constexpr int32_t RELEASE_DELAY_FRAMES = 1;  // the draw side may still read a texture

    // The map covers the handles the render back end can hand out.
    explicit cIconGroupManager(int32_t iconMapSize, int16_t capacity = NUM_GROUPS, int32_t heap = 0);
    ~cIconGroupManager() override;

    // A new group with one reference, every valid handle mapped to it; -1 when no group is free or the
    // description holds more than ten handles (nothing taken). A handle outside the map asserts and is
    // not mapped.
    int32_t AddIconGroup(const tIconGroupDesc& desc);
    // The group holding the handle, -1 for none; with addReference a found group gains a reference.
    int32_t GetIconGroup(int32_t icon, bool addReference);
    // The new reference count; the last release unmaps the handles and frees the textures a frame
    // later. -1, a free group and a number outside the table change nothing and answer 0.
    int32_t ReleaseIconGroup(int32_t group);

    const tIconGroup* GetGroup(int32_t group) const { return GetRecord(group); }

private:
    bool IsIconInRange(int32_t icon) const { return icon >= 0 && icon < mIconMapSize; }

    int32_t mIconMapSize = 0;
    int32_t* mMapFromIconHandleToIconGroupHandle = nullptr;
    cMutex mMutex{"mutex for cIconGroupManager"};
};

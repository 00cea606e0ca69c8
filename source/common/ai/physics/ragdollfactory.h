// The ragdoll factory: loads the nine zombie ragdoll files once and hands out ragdoll infos, each a
// private copy of one kind's ragdoll instance with the skeleton mappers that join it to the animation
// skeleton. The world physics manager owns exactly one.
#pragma once

#include <cstdint>

#include "library/systemlib/templates/factory.h"
#include "platform/physics/ragdoll.h"

struct tRagdollInfo {
    tRagdollInfo() = default;
    ~tRagdollInfo() { delete mInstance; }
    tRagdollInfo(const tRagdollInfo&) = delete;
    tRagdollInfo& operator=(const tRagdollInfo&) = delete;

    int32_t mKind = -1;
    physics::cRagdollInstance* mInstance = nullptr;              // the info's own clone
    const physics::cSkeleton* mSkeleton = nullptr;               // the instance's skeleton, shared by the kind
    const physics::cSkeletonMapper* mMapperToRagdoll = nullptr;  // its second skeleton is the ragdoll's
    const physics::cSkeletonMapper* mMapperToAnim = nullptr;     // its first skeleton is the ragdoll's
};

class cRagdollFactory {
public:
    static constexpr int32_t NUM_KINDS = 9;
    static constexpr int32_t MAX_INFOS = 69;
    // The ragdoll writer of the sample data writes under these same names.
    static constexpr const char* FILE_NAMES[NUM_KINDS] = {
        "data/skeleton/zombieragdoll.dat",         "data/skeleton/zombie_larm_ragdoll.dat",
        "data/skeleton/zombie_rarm_ragdoll.dat",   "data/skeleton/zombie_lleg_ragdoll.dat",
        "data/skeleton/zombie_rleg_ragdoll.dat",   "data/skeleton/zombie_head_ragdoll.dat",
        "data/skeleton/zombie_rside_ragdoll.dat",  "data/skeleton/zombie_lside_ragdoll.dat",
        "data/skeleton/zombie_bottom_ragdoll.dat",
    };

    // Loads the nine files; a missing or malformed file is logged and asserted, and its kind gives no infos.
    cRagdollFactory();
    ~cRagdollFactory();
    cRagdollFactory(const cRagdollFactory&) = delete;
    cRagdollFactory& operator=(const cRagdollFactory&) = delete;

    // A new info of the kind, listed; null for a kind without a loaded ragdoll or once 69 exist.
    tRagdollInfo* CreateRagdollInfo(int32_t kind);
    // Makes the info pool again when it has been torn down.
    void AllocatePool();

    int32_t GetInfoCount() const { return mCount; }
    // The files read whole through the file stream reader and taken, and their bytes.
    int32_t GetFilesRead() const { return mFilesRead; }
    uint32_t GetBytesRead() const { return mBytesRead; }
    const physics::cRagdollContainer* GetContainer(int32_t kind) const {
        return kind >= 0 && kind < NUM_KINDS ? mContainers[kind] : nullptr;
    }

private:
    tRagdollInfo** mInfos = nullptr;
    int32_t mCount = 0;
    int32_t mFilesRead = 0;
    uint32_t mBytesRead = 0;
    physics::cRagdollContainer* mContainers[NUM_KINDS] = {};
    cFactory<tRagdollInfo> mInfoPool{"tRagdollInfo"};
};

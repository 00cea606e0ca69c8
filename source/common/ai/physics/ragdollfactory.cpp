// The ragdoll factory. Ragdoll files are outside input: each is read through the file system and
// checked whole by the kit's reader, and a file that fails counts as missing.
#include "source/common/ai/physics/ragdollfactory.h"

#include <cstdint>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/stringname.h"

namespace {

physics::cRagdollContainer* LoadContainer(const char* name) {
    uint32_t size = 0;
    auto* data = static_cast<uint8_t*>(cFileSystem::LoadFile(name, MAP_PHYSICS, 0, MEM_TEMP, 16, &size));
    if (!data) return nullptr;
    char reason[64];
    physics::cRagdollContainer* container = physics::ReadRagdollFile(data, size, reason, sizeof(reason));
    if (!container) dbLog("Ragdoll file %s is malformed: %s\n", name, reason);
    delete[] data;
    return container;
}

}  // namespace

cRagdollFactory::cRagdollFactory() {
    mInfos = new (MAP_AI, 0, MEM_PERM) tRagdollInfo*[MAX_INFOS];
    for (int32_t kind = 0; kind < NUM_KINDS; ++kind) {
        char name[256];
        SafeStrCopy(name, FILE_NAMES[kind], sizeof(name));
        mContainers[kind] = LoadContainer(name);
        if (!mContainers[kind]) {
            dbPrintf("ERROR: Missing Ragdoll File: %s\n", name);
            dbAssert(false && "Failed to find some ragdolls, see sFilenames[i] or output for missing filename");
        }
    }
    AllocatePool();
}

cRagdollFactory::~cRagdollFactory() {
    for (int32_t i = 0; i < mCount; ++i) mInfoPool.Free(mInfos[i]);
    mCount = 0;
    mInfoPool.Shutdown();
    for (physics::cRagdollContainer*& container : mContainers) {
        delete container;
        container = nullptr;
    }
    delete[] mInfos;
}

void cRagdollFactory::AllocatePool() {
    if (mInfoPool.GetMaxCount() == 0) mInfoPool.Init(MAX_INFOS, MAP_PHYSICS, 0);
}

tRagdollInfo* cRagdollFactory::CreateRagdollInfo(int32_t kind) {
    if (kind < 0 || kind >= NUM_KINDS || mCount >= MAX_INFOS) return nullptr;
    const physics::cRagdollContainer* container = mContainers[kind];
    const physics::tRagdollTemplate* instance =
        container && !container->mRagdolls.empty() ? &container->mRagdolls.front() : nullptr;
    if (!instance) {
        dbAssert(instance && "Ragdoll instance not present? Data for this type of ragdoll is likely corrupt.");
        return nullptr;
    }
    tRagdollInfo* info = mInfoPool.Allocate();
    if (!info) return nullptr;
    info->mKind = kind;
    info->mInstance = physics::cRagdollInstance::Clone(*instance);
    info->mSkeleton = instance->skeleton;
    for (const auto& mapper : container->mMappers) {
        if (mapper->mSkeletonA == info->mSkeleton) info->mMapperToAnim = mapper.get();
        if (mapper->mSkeletonB == info->mSkeleton) info->mMapperToRagdoll = mapper.get();
    }
    mInfos[mCount++] = info;
    return info;
}

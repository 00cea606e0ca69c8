// The ragdoll factory. Ragdoll files are outside input: each is read through the file stream reader and
// checked whole by the kit's reader, and a file that fails counts as missing.
#include "source/common/ai/physics/ragdollfactory.h"

#include <cstdint>
#include <memory>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/ai/physics/filestreamreader.h"

namespace {

// The whole file through the stream reader, then checked whole by the kit's reader.
physics::cRagdollContainer* LoadContainer(const char* name, uint32_t& bytesRead) {
    cFileStreamReader reader(name);
    if (!reader.IsOk()) return nullptr;
    const int32_t length = reader.GetLength();
    std::unique_ptr<uint8_t[]> data(new uint8_t[static_cast<size_t>(length)]);
    const int32_t got = reader.Read(data.get(), length);
    // A short read and a reader that failed on the way both end here, so the parser sees only
    // complete data.
    if (got != length || !reader.IsOk()) {
        dbLog("Ragdoll file %s could not be read whole: %d of %d bytes\n", name, got, length);
        return nullptr;
    }
    char reason[64];
    physics::cRagdollContainer* container =
        physics::ReadRagdollFile(data.get(), static_cast<uint32_t>(length), reason, sizeof(reason));
    if (!container) dbLog("Ragdoll file %s is malformed: %s\n", name, reason);
    // Only files that parsed are counted, which keeps the byte total in step with mFilesRead.
    if (container) bytesRead += static_cast<uint32_t>(length);
    return container;
}

}  // namespace

cRagdollFactory::cRagdollFactory() {
    // The array starts uninitialised: only the first mCount entries hold valid pointers.
    mInfos = new (MAP_AI, 0, MEM_PERM) tRagdollInfo*[MAX_INFOS];
    for (int32_t kind = 0; kind < NUM_KINDS; ++kind) {
        char name[256];
        SafeStrCopy(name, FILE_NAMES[kind], sizeof(name));
        mContainers[kind] = LoadContainer(name, mBytesRead);
        if (mContainers[kind]) ++mFilesRead;
        // The slot stays null and the loop goes on, so one bad file costs only its own kind.
        if (!mContainers[kind]) {
            dbPrintf("ERROR: Missing Ragdoll File: %s\n", name);
            dbAssert(false && "Failed to find some ragdolls, see sFilenames[i] or output for missing filename");
        }
    }
    AllocatePool();
}

cRagdollFactory::~cRagdollFactory() {
    // Infos go before the containers because they hold bare pointers to skeletons and mappers that
    // belong to the loaded data.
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
    // A maximum count of 0 marks a pool that is not set up, so a call on a live pool changes
    // nothing.
    if (mInfoPool.GetMaxCount() == 0) mInfoPool.Init(MAX_INFOS, MAP_PHYSICS, 0);
}

tRagdollInfo* cRagdollFactory::CreateRagdollInfo(int32_t kind) {
    if (kind < 0 || kind >= NUM_KINDS || mCount >= MAX_INFOS) return nullptr;
    const physics::cRagdollContainer* container = mContainers[kind];
    // Only the container's first ragdoll is used; a container with an empty list is treated like a
    // missing file.
    const physics::tRagdollTemplate* instance =
        container && !container->mRagdolls.empty() ? &container->mRagdolls.front() : nullptr;
    if (!instance) {
        dbAssert(instance && "Ragdoll instance not present? Data for this type of ragdoll is likely corrupt.");
        return nullptr;
    }
    tRagdollInfo* info = mInfoPool.Allocate();
    if (!info) return nullptr;
    info->mKind = kind;
    // The clone gives each info its own instance, while the skeleton pointer below is shared by
    // infos of the same kind.
    info->mInstance = physics::cRagdollInstance::Clone(*instance);
    info->mSkeleton = instance->skeleton;
    // A mapper is sorted by the side on which the ragdoll's skeleton stands: as A it leads away to
    // the animation, as B it leads to the ragdoll. Skeletons are compared by address, and a later
    // match replaces an earlier one.
    for (const auto& mapper : container->mMappers) {
        if (mapper->mSkeletonA == info->mSkeleton) info->mMapperToAnim = mapper.get();
        if (mapper->mSkeletonB == info->mSkeleton) info->mMapperToRagdoll = mapper.get();
    }
    // The index is in range because mCount was checked against MAX_INFOS on entry, and a failed
    // allocation has already returned without being listed.
    mInfos[mCount++] = info;
    return info;
}

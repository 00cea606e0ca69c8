// The render library's pools: made at program load, given storage at render library start-up, and
// emptied at its shutdown; the small-array allocators in front of them.
#include "library/renderlib/common/factorypools.h"

#include "library/renderlib/common/animationposer.h"
#include "library/systemlib/common/debug.h"

tRenderPoolSettings gRenderPoolSettings;

namespace {

struct tRenderPoolInfo {
    const char* mName;
    uint32_t mObjectBytes;
    uint32_t mAlignment;
    uint32_t tRenderPoolSettings::*mSetting;
    int32_t mFixedCount;
    eMemAnalysisPool mAnalysisPool;
};

constexpr tRenderPoolInfo RENDER_POOL_INFO[NUM_RENDER_POOLS] = {
#define RENDER_POOL_INFO_ROW(id, name, bytes, alignment, setting, fixed, pool) \
    {name, bytes, alignment, setting, fixed, pool},
    RENDER_FACTORY_POOLS(RENDER_POOL_INFO_ROW)
#undef RENDER_POOL_INFO_ROW
};

// Static objects: they exist, named and empty, before any start-up code runs.
FactoryPool gRenderPools[NUM_RENDER_POOLS] = {
#define RENDER_POOL_OBJECT(id, name, bytes, alignment, ...) FactoryPool(name, bytes, alignment),
    RENDER_FACTORY_POOLS(RENDER_POOL_OBJECT)
#undef RENDER_POOL_OBJECT
};

bool gRenderPoolsInitialised = false;

FactoryPool& Pool(eRenderPool pool) { return gRenderPools[static_cast<int32_t>(pool)]; }

// From the pool while the array fits an object (the pool's report when it is empty), else the heap.
void* AllocateSmallArray(eRenderPool pool, uint32_t bytes, uint32_t limit, int32_t heap) {
    if (bytes == 0) return nullptr;
    if (bytes <= limit && bytes <= Pool(pool).GetObjectSize()) {
        if (void* block = Pool(pool).Allocate()) return block;
    }
    return new (RENDER_POOL_INFO[static_cast<int32_t>(pool)].mAnalysisPool, heap, MEM_PERM, 16) unsigned char[bytes];
}

// A block inside the pool's storage goes back to the pool (an address there that is not a handed-out
// object asserts and is left alone: it is not the heap's either); any other goes to the heap.
bool FreeToPool(eRenderPool pool, void* block) {
    if (block == nullptr) return true;
    if (!Pool(pool).InStorage(block)) return false;
    Pool(pool).Free(block);
    return true;
}

void FreeSmallArray(eRenderPool pool, void* block) {
    if (!FreeToPool(pool, block)) delete[] static_cast<unsigned char*>(block);
}

eRenderPool PointerArrayPool(ePointerArray kind) {
    switch (kind) {
        case ePointerArray::HWMaterial: return eRenderPool::HWMaterialPointers;
        case ePointerArray::HWDrawInfo: return eRenderPool::HWDrawInfoPointers;
        case ePointerArray::RenderMesh: return eRenderPool::RenderMeshPointers;
    }
    return eRenderPool::HWMaterialPointers;
}

cTextureSetBufferAllocator gTextureSetBufferAllocator;

}  // namespace

FactoryPool& GetRenderPool(eRenderPool pool) { return Pool(pool); }

int32_t GetRenderPoolCount(eRenderPool pool) {
    const tRenderPoolInfo& info = RENDER_POOL_INFO[static_cast<int32_t>(pool)];
    if (info.mSetting == nullptr) return info.mFixedCount;
    const uint32_t count = gRenderPoolSettings.*info.mSetting;
    return count > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>(count);
}

void InitRenderLibraryPools(int32_t heap) {
    if (gRenderPoolsInitialised) {
        dbLog("The render library's pools already exist\n");
        return;
    }
    for (int32_t i = 0; i < NUM_RENDER_POOLS; ++i) {
        const eRenderPool pool = static_cast<eRenderPool>(i);
        if (!gRenderPools[i].Init(GetRenderPoolCount(pool), RENDER_POOL_INFO[i].mAnalysisPool, heap)) {
            dbLog("Pool \"%s\" could not be made: its blocks come from the heap\n", RENDER_POOL_INFO[i].mName);
        }
    }
    gRenderPoolsInitialised = true;
    // Posers of a few joints take their joints from the texture set buffers; the decompression buffers'
    // manager exists before the first model.
    SetPoserJointAllocator(&gTextureSetBufferAllocator);
    GetAnimDecompressionBufferManager();
}

void ShutdownRenderLibraryPools() {
    if (GetPoserJointAllocator() == &gTextureSetBufferAllocator) SetPoserJointAllocator(nullptr);
    for (FactoryPool& pool : gRenderPools) pool.Shutdown();
    gRenderPoolsInitialised = false;
}

bool AreRenderLibraryPoolsInitialised() { return gRenderPoolsInitialised; }

void* AllocateDrawInfoArray(int32_t count, int32_t heap) {
    if (count <= 0) return nullptr;
    return AllocateSmallArray(eRenderPool::HWDrawInfo, static_cast<uint32_t>(count) * DRAW_INFO_BYTES,
                              MAX_POOLED_DRAW_INFOS * DRAW_INFO_BYTES, heap);
}

void FreeDrawInfoArray(void* array) { FreeSmallArray(eRenderPool::HWDrawInfo, array); }

int32_t GetMaxPooledPointers(ePointerArray kind) { return kind == ePointerArray::RenderMesh ? 16 : 32; }

void** AllocatePointerArray(ePointerArray kind, int32_t count, int32_t heap) {
    if (count <= 0) return nullptr;
    const uint32_t limit = static_cast<uint32_t>(GetMaxPooledPointers(kind)) * sizeof(void*);
    return static_cast<void**>(
        AllocateSmallArray(PointerArrayPool(kind), static_cast<uint32_t>(count) * sizeof(void*), limit, heap));
}

void FreePointerArray(ePointerArray kind, void** array) { FreeSmallArray(PointerArrayPool(kind), array); }

void* AllocateMeshDataCopy(uint32_t size, uint32_t alignment, eMemAnalysisPool pool, int32_t heap) {
    if (size == 0) return nullptr;
    if (alignment == 0) alignment = 1;
    FactoryPool& copies = Pool(eRenderPool::MeshDataCopies);
    // Only an alignment every object keeps: the stride and the storage block are multiples of it.
    const bool aligned = copies.GetAlignment() % alignment == 0;
    if (size <= MAX_POOLED_MESH_DATA && aligned) {
        if (void* block = copies.TryAllocate()) return block;
    }
    const uint32_t mode = heap < 0 ? ModelHeapMode() : MEM_PERM;
    return new (pool, heap < 0 ? ModelHeap() : heap, mode, alignment < 16 ? 16u : alignment) unsigned char[size];
}

namespace {
thread_local int32_t tModelHeap = 0;
thread_local uint32_t tModelHeapMode = MEM_PERM;
}  // namespace

int32_t ModelHeap() { return tModelHeap; }
uint32_t ModelHeapMode() { return tModelHeapMode; }

cModelHeapScope::cModelHeapScope(int32_t heap, uint32_t mode) : mSavedHeap(tModelHeap), mSavedMode(tModelHeapMode) {
    tModelHeap = heap;
    tModelHeapMode = mode;
}
cModelHeapScope::~cModelHeapScope() {
    tModelHeap = mSavedHeap;
    tModelHeapMode = mSavedMode;
}

void FreeMeshDataCopy(void* block) { FreeSmallArray(eRenderPool::MeshDataCopies, block); }

void* cTextureSetBufferAllocator::Allocate(uint32_t size) {
    if (size <= SMALL_BLOCK) {
        if (void* block = Pool(eRenderPool::BufForTextureSet).TryAllocate()) return block;
    }
    if (size <= MID_BLOCK) return Pool(eRenderPool::MidBufForTextureSet).TryAllocate();
    return nullptr;
}

bool cTextureSetBufferAllocator::Free(void* block) {
    if (block == nullptr) return false;
    return FreeToPool(eRenderPool::BufForTextureSet, block) || FreeToPool(eRenderPool::MidBufForTextureSet, block);
}

cSmallBlockAllocator& GetTextureSetBufferAllocator() { return gTextureSetBufferAllocator; }

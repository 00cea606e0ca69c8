// The render library's fixed-count object pools, sized by the pool settings the game writes at engine
// start-up, and the small-array allocators over them that spare the heap the many small, short blocks
// of draw infos, pointer arrays, mesh data copies and texture-set arrays.
#pragma once

#include <cstdint>

#include "library/systemlib/common/memory.h"
#include "library/systemlib/templates/factory.h"

// The sixteen words of pool sizes; the values here are the render library's defaults. The game copies
// its own record over them before the render library starts.
struct tRenderPoolSettings {
    uint32_t mHWDrawInfos = 1024;           // 1 "tHWDrawInfo"
    uint32_t mHWMaterialPointers = 512;     // 2 "tHWMaterial ptr"
    uint32_t mMeshDataCopies = 512;         // 3 "Copied data in Mesh"
    uint32_t mNextGenMeshes = 1024;         // 4 "cNextGenMesh"
    uint32_t mModels = 512;                 // 5 "cModel"
    uint32_t mHWDrawInfoPointers = 512;     // 6 "tHWDrawInfo ptr"
    uint32_t mRenderMeshPointers = 128;     // 7 "cRenderMesh ptr"
    uint32_t mAnimationPosers = 1024;       // 8 "cAnimationPoser"
    uint32_t mAnimationPoseBuffers = 1024;  // 9 "cAnimationPoseBuffer"
    uint32_t mParametricBonesMaps = 16;     // 10 "ParametricBonesMap"
    uint32_t mAnimatedGeometries = 1024;    // 11 "cAnimatedGeometryManager"
    uint32_t mUnread12 = 0;                 // 12 to 15: no pool reads them
    uint32_t mUnread13 = 0;
    uint32_t mUnread14 = 0;
    uint32_t mUnread15 = 256;
    uint32_t mTextureSetBuffers = 0;  // 16 "gFactory_BufForTextureSet"
};
static_assert(sizeof(tRenderPoolSettings) == 16 * sizeof(uint32_t), "the pool settings are sixteen words");
extern tRenderPoolSettings gRenderPoolSettings;

// A poser's object: 68 bytes with 32-bit pointers; the 64-bit poser is larger.
constexpr uint32_t ANIMATION_POSER_POOL_BYTES = sizeof(void*) == 4 ? 68u : 192u;
// A pose buffer's object: 116 bytes with 32-bit pointers; the 64-bit one is larger.
constexpr uint32_t ANIMATION_POSE_BUFFER_POOL_BYTES = sizeof(void*) == 4 ? 116u : 192u;

// An animated geometry manager's object: 64 bytes with 32-bit pointers; the 64-bit one is larger.
constexpr uint32_t ANIMATED_GEOMETRY_POOL_BYTES = sizeof(void*) == 4 ? 64u : 128u;

// The pools in the order the render library initialises them: the table's rows, "cNextGenMesh" last.
// X(id, name, object bytes, alignment, settings word or null for a fixed count, fixed count, analysis pool)
// Objects lie on 16-byte strides (they hold pointers and vectors); the mesh data copies on 256-byte ones,
// the alignment the model archives ask of them. A pointer pool's object holds its 32 or 16 pointers at
// this platform's pointer size.
#define RENDER_FACTORY_POOLS(X)                                                                                       \
    X(HWDrawInfo, "tHWDrawInfo", 512, 16, &tRenderPoolSettings::mHWDrawInfos, 0, MAP_RENDER)                          \
    X(HWMaterialPointers, "tHWMaterial ptr", 32 * sizeof(void*), 16, &tRenderPoolSettings::mHWMaterialPointers, 0,    \
      MAP_RENDER)                                                                                                     \
    X(MeshDataCopies, "Copied data in Mesh", 1024, 256, &tRenderPoolSettings::mMeshDataCopies, 0, MAP_RENDER)         \
    X(Model, "cModel", 492, 16, &tRenderPoolSettings::mModels, 0, MAP_RENDER)                                         \
    X(HWDrawInfoPointers, "tHWDrawInfo ptr", 32 * sizeof(void*), 16, &tRenderPoolSettings::mHWDrawInfoPointers, 0,    \
      MAP_RENDER)                                                                                                     \
    X(RenderMeshPointers, "cRenderMesh ptr", 16 * sizeof(void*), 16, &tRenderPoolSettings::mRenderMeshPointers, 0,    \
      MAP_RENDER)                                                                                                     \
    X(AnimationPoser, "cAnimationPoser", ANIMATION_POSER_POOL_BYTES, 16, &tRenderPoolSettings::mAnimationPosers, 0,   \
      MAP_ANIMATION_CORE)                                                                                             \
    X(AnimationPoseBuffer, "cAnimationPoseBuffer", ANIMATION_POSE_BUFFER_POOL_BYTES, 16,                              \
      &tRenderPoolSettings::mAnimationPoseBuffers, 0, MAP_ANIMATION_CORE)                                             \
    X(ParametricBonesMap, "ParametricBonesMap", 80, 16, &tRenderPoolSettings::mParametricBonesMaps, 0,                \
      MAP_ANIMATION_CORE)                                                                                             \
    X(AnimatedGeometry, "cAnimatedGeometryManager", ANIMATED_GEOMETRY_POOL_BYTES, 16,                                 \
      &tRenderPoolSettings::mAnimatedGeometries, 0, MAP_RENDER)                                                       \
    X(BufForTextureSet, "gFactory_BufForTextureSet", 64, 16, &tRenderPoolSettings::mTextureSetBuffers, 0, MAP_RENDER) \
    X(MidBufForTextureSet, "gFactory_MidBufForTextureSet", 256, 16, nullptr, 512, MAP_RENDER)                         \
    X(NextGenMesh, "cNextGenMesh", 132, 16, &tRenderPoolSettings::mNextGenMeshes, 0, MAP_RENDER)

enum class eRenderPool : uint8_t {
#define RENDER_POOL_ID(id, ...) id,
    RENDER_FACTORY_POOLS(RENDER_POOL_ID)
#undef RENDER_POOL_ID
        COUNT
};
constexpr int32_t NUM_RENDER_POOLS = static_cast<int32_t>(eRenderPool::COUNT);
static_assert(NUM_RENDER_POOLS == 13, "the render library has 13 fixed-count pools");

FactoryPool& GetRenderPool(eRenderPool pool);
// The count a pool is made with from the current settings.
int32_t GetRenderPoolCount(eRenderPool pool);

// Render library start-up: every pool from gRenderPoolSettings, in the table's order. A second call
// while the pools exist changes nothing.
void InitRenderLibraryPools(int32_t heap = 0);
// The last step of the render library's shutdown: every pool's storage goes back and it leaves the
// factory report.
void ShutdownRenderLibraryPools();
bool AreRenderLibraryPoolsInitialised();

// Small arrays from the pools. Each gives null for a count of 0 or less; a longer array than the pool's
// objects hold, and any array while its pool is empty (after the pool's report), comes from the heap
// given. The free routines take either kind of block and null.
constexpr int32_t MAX_POOLED_DRAW_INFOS = 32;  // of 16 bytes each
constexpr uint32_t DRAW_INFO_BYTES = 16;
void* AllocateDrawInfoArray(int32_t count, int32_t heap = 0);
void FreeDrawInfoArray(void* array);

enum class ePointerArray : uint8_t { HWMaterial, HWDrawInfo, RenderMesh };
// Up to 32 pointers from "tHWMaterial ptr" or "tHWDrawInfo ptr", up to 16 from "cRenderMesh ptr".
int32_t GetMaxPooledPointers(ePointerArray kind);
void** AllocatePointerArray(ePointerArray kind, int32_t count, int32_t heap = 0);
void FreePointerArray(ePointerArray kind, void** array);

// A mesh data copy: up to 1024 bytes from "Copied data in Mesh" while that pool has a free object and
// its objects keep the alignment asked for, else from the heap at that alignment, charged to the pool
// given (no report: the heap is the ordinary home of such a block).
constexpr uint32_t MAX_POOLED_MESH_DATA = 1024;
// The heap given, or with -1 the model heap below (and its mode).
void* AllocateMeshDataCopy(uint32_t size, uint32_t alignment, eMemAnalysisPool pool, int32_t heap = -1);

// Models, their instances and their poses are made on the model heap, in its mode: the primary heap,
// permanent, unless a scope on this thread names another. Code that makes models while a level plays
// (when the primary heap takes no permanent blocks) names the top end, or a heap of its own.
int32_t ModelHeap();
uint32_t ModelHeapMode();
// The models, instances and poses this thread makes in its scope go to the heap, in the mode, given.
class cModelHeapScope {
public:
    cModelHeapScope(int32_t heap, uint32_t mode);
    ~cModelHeapScope();
    cModelHeapScope(const cModelHeapScope&) = delete;
    cModelHeapScope& operator=(const cModelHeapScope&) = delete;

private:
    int32_t mSavedHeap;
    uint32_t mSavedMode;
};
void FreeMeshDataCopy(void* block);

// A small allocator that the owner of a block asks first; null from Allocate and false from Free send
// the owner to the heap. This base serves nothing.
class cSmallBlockAllocator {
public:
    virtual ~cSmallBlockAllocator() = default;
    virtual void* Allocate(uint32_t) { return nullptr; }
    virtual bool Free(void*) { return false; }
};

// The texture-set arrays' allocator: up to 64 bytes from "gFactory_BufForTextureSet" while that pool has
// a free object, else up to 256 bytes from "gFactory_MidBufForTextureSet" while that one has, else
// nothing. Free takes back any address inside either pool's storage (true), and leaves every other
// address to the heap (false).
class cTextureSetBufferAllocator : public cSmallBlockAllocator {
public:
    static constexpr uint32_t SMALL_BLOCK = 64;
    static constexpr uint32_t MID_BLOCK = 256;
    void* Allocate(uint32_t size) override;
    bool Free(void* block) override;
};
cSmallBlockAllocator& GetTextureSetBufferAllocator();

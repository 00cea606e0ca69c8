// The model archive: the entries a model file holds (scene description, materials and texture slots,
// node hierarchy, buffers, meshes, collision, locators, mirrors and the nested "persistent.big") and the
// loader that validates them once and turns them into a loaded model's data.
#pragma once

#include <bit>
#include <cstdint>

#include "library/renderlib/common/rendertargets.h"
#include "library/renderlib/common/vertexbuffermanager.h"
#include "library/renderlib/nextgen/hwinstancemanager.h"
#include "library/renderlib/nextgen/nextgenmesh.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/math.h"
#include "library/systemlib/common/memory.h"

class cModel;
class cAnimatedGeometryManager;
struct tHWMaterial;
struct tModelNode;
struct tModelLocator;
struct tModelMesh;

// Record sizes and fixed values of the archive's entries.
namespace modelarchive {
constexpr uint32_t NO_OFFSET = 0x80000000u;  // an offset field that names nothing
constexpr uint32_t SCENE_HEADER_BYTES = 20;
constexpr uint32_t SCENE_DESCRIPTION_BYTES = 36;
constexpr uint32_t SCENE_NAME_BYTES = 32;
constexpr int32_t NUM_SCENE_TYPES = 32;
constexpr uint32_t MATERIAL_BYTES = 36;
constexpr uint32_t TEXTURE_SLOT_BYTES = 100;
constexpr uint32_t HIERARCHY_ENTRY_BYTES = 8;
constexpr uint32_t NODE_ENTRY_BYTES = 52;
constexpr uint32_t NODE_RECORD_BYTES = 92;  // "mRenderTransforms" room per node
constexpr uint32_t BUFFER_HEADER_BYTES = 52;
constexpr uint32_t BUFFER_NAME_BYTES = 32;
constexpr uint32_t MESH_HEADER_BYTES = 60;
constexpr uint32_t DECLARATION_HEADER_BYTES = 8;
constexpr uint32_t RENDER_STRIP_BYTES = 28;
constexpr uint32_t COLLISION_PRIMITIVE_BYTES = 96;
constexpr uint32_t MATRIX_BLEND_BYTES = 24;
constexpr uint32_t LOCATOR_BYTES = 52;
constexpr uint32_t MIRROR_BYTES = 36;
constexpr int32_t MAX_COLLISION_MESHES = 32;
constexpr int32_t NUM_COLLISION_PRIMITIVE_KINDS = 4;
constexpr uint32_t COPY_ALIGNMENT = 256;

// Scene description types the loaders act on.
enum : uint32_t {
    SCENE_MESH = 0,
    SCENE_NODE = 2,
    SCENE_COLLISION_MESH = 11,
    SCENE_PARTICLE_EFFECT = 13,
    SCENE_NODE_ANIMATION = 16,
    SCENE_TEXTURE_SWAP = 17,
    SCENE_VERTEX_ANIMATION = 18,
};

// Mesh header flags.
enum : uint32_t {
    MDFLAG_INSTANCED = 1u << 0,
    MDFLAG_KEEP_VB = 1u << 1,
    MDFLAG_DEPTH_PASS = 1u << 2,
    MDFLAG_ALWAYS_POSER = 1u << 3,
    MDFLAG_TRANSLUCENT_GROUP = 1u << 4,
    MDFLAG_NO_COLOUR_PASS = 1u << 7,
    MDFLAG_FIXED_TRANSLUCENT_KEY = 1u << 8,
    MDFLAG_KEEP_SOURCE_VB = 1u << 9,
};

// Load flags.
enum : uint32_t {
    LOAD_READ_WHOLE_FILE = 0x2,
    LOAD_CALLER_KEEPS_MEMORY = 0x4,
    LOAD_ASYNCHRONOUS = 0x10,
};

// Bits of the model's ownership flags.
enum : uint8_t {
    OWNS_TRANSLUCENT_GROUP = 0x1,  // some mesh has MDFLAG_TRANSLUCENT_GROUP
    OWNS_BONE_MAP = 0x2,
    OWNS_NODE_RECORDS = 0x4,
    OWNS_BONE_HIERARCHY = 0x8,
};
}  // namespace modelarchive

// A texture slot of a material, decoded from its 100-byte record.
struct tTextureSlot {
    static constexpr int32_t NAME_LENGTH = 48;
    static constexpr int32_t STATE_WORDS = 10;
    char mName[NAME_LENGTH] = {};
    int32_t mTexture = 0;  // 0 none; set when a texture set is applied
    uint32_t mNameHash = 0;
    // The sampler state key; words 5 to 9 also carry the UV animation: mode, U and V rates, U and V steps.
    uint32_t mTextureState[STATE_WORDS] = {};
};

// One "_BONEHIERARCHY_" entry: a node and its parent (-1 a root); parents come first.
struct tBoneHierarchyEntry {
    int32_t mNode = 0;
    int32_t mParent = -1;
};

// An extra skinning matrix blended from three node matrices.
struct tMatrixBlend {
    int32_t mNodes[3] = {};
    float mWeights[3] = {};
};

// One "MirrorData" record (the mirror record the render object's mirror views take).
using tModelMirror = tSceneMirror;

// A blob the model copies and hands on without reading it.
struct tModelBlob {
    uint8_t* mData = nullptr;
    uint32_t mSize = 0;
};

// An entry's bytes in place in its archive's image; every read is inside mSize once the caller checked
// Holds. Readers of model entries share it.
struct tModelEntry {
    uint8_t* mData = nullptr;
    uint32_t mSize = 0;
    int32_t mIndex = -1;
    explicit operator bool() const { return mData != nullptr; }
    bool Holds(uint64_t bytes) const { return mData != nullptr && bytes <= mSize; }
    uint32_t Word(uint64_t offset) const;  // little-endian
    int32_t Int(uint64_t offset) const { return static_cast<int32_t>(Word(offset)); }
    float Float(uint64_t offset) const { return std::bit_cast<float>(Word(offset)); }
    // The entry used in place as an array of T when it is aligned for it.
    template <typename T>
    bool AlignedFor() const {
        return mData != nullptr && reinterpret_cast<uintptr_t>(mData) % alignof(T) == 0;
    }
};
// A model keeps pointers into its archives, so an entry stored compressed (which would be a new block at
// every lookup) is taken as missing, logged.
tModelEntry FindModelEntry(cBigFile& archive, const char* name);
// The entry "<object> <suffix>", or "<object> <suffix> <number>" for a number of 0 or more.
tModelEntry FindModelEntryOf(cBigFile& archive, const char* object, const char* suffix, int32_t number = -1);
// One 52-byte buffer header record at that offset of a header entry the caller checked holds it: its name
// (terminated), count and element size; no data and no handle yet.
void DecodeBufferHeader(const tModelEntry& entry, uint64_t record, tBufferDescription& out);

// What a loaded model owns of its archive. The model frees it with itself.
struct tModelArchiveData {
    tModelArchiveData();
    ~tModelArchiveData();
    tModelArchiveData(const tModelArchiveData&) = delete;
    tModelArchiveData& operator=(const tModelArchiveData&) = delete;

    eMemAnalysisPool mPool = MAP_RENDER;
    char mName[32] = {};                 // the file name without its directory
    cBigFile mPersistent;                // "persistent.big": over its copy, or over the caller's buffer
    uint8_t* mPersistentCopy = nullptr;  // "Copied:persistent.big", owned
    int32_t mCommandRegion = -1;         // persistent.big as a command region: the meshes patch in place
    int32_t mSceneTypeCounts[modelarchive::NUM_SCENE_TYPES] = {};
    uint32_t mAttribute = 0;
    const uint8_t* mBoundingBox = nullptr;

    // Materials: the table is indexed by material number - 1.
    int32_t mNumMaterials = 0;
    tHWMaterial* mMaterials = nullptr;
    tHWMaterial** mMaterialTable = nullptr;
    int32_t mNumTextureSlots = 0;
    tTextureSlot* mTextureSlots = nullptr;

    // Nodes: hierarchy, map (node to hierarchy position) and records; one node lives in the object.
    int32_t mNumNodes = 0;
    tBoneHierarchyEntry* mHierarchy = nullptr;
    int32_t* mBoneMap = nullptr;
    tModelNode* mNodes = nullptr;
    tBoneHierarchyEntry mOneHierarchyEntry;
    int32_t mOneBoneMapEntry = 0;
    tModelNode* mOneNode = nullptr;  // the record inside the object, made with it
    uint8_t mOwnership = 0;
    tModelBlob mAnimationChannelInfo;
    tModelBlob mAnimation;
    tModelBlob mReverseAnimation;

    // Combined buffers, kept in "persistent.big".
    tBufferDescription* mCombinedVertexBuffers = nullptr;
    int32_t mNumCombinedVertexBuffers = 0;
    tBufferDescription* mCombinedIndexBuffers = nullptr;
    int32_t mNumCombinedIndexBuffers = 0;

    // Meshes in load order, then the collision meshes (at most 32, each with its enabled byte).
    int32_t mNumMeshes = 0;
    tModelMesh* mMeshes = nullptr;
    // Each mesh's render mesh (a mesh that cannot be built is not loaded).
    cNextGenMesh** mRenderMeshes = nullptr;
    cNextGenMesh* mCollisionRenderMeshes[modelarchive::MAX_COLLISION_MESHES] = {};
    tMeshModelContext mMeshContext;  // what the meshes read of the model, over the storage above
    tModelInstancing mInstancing;
    int32_t mTotalStrips = 0;
    int32_t mTotalCommandWords = 0;
    int32_t mNumCollisionMeshes = 0;
    tModelMesh* mCollisionMeshes = nullptr;
    uint8_t mCollisionEnabled[modelarchive::MAX_COLLISION_MESHES] = {};

    int32_t mCollisionPrimitiveCounts[modelarchive::NUM_COLLISION_PRIMITIVE_KINDS] = {};
    uint8_t* mCollisionPrimitives[modelarchive::NUM_COLLISION_PRIMITIVE_KINDS] = {};
    uint32_t mNumLightObjects = 0;
    const uint8_t* mLightObjects = nullptr;
    const uint8_t* mInstanceHeaders = nullptr;

    int32_t mNumMatrixBlends = 0;
    tMatrixBlend* mMatrixBlends = nullptr;
    int32_t mNumLocators = 0;
    tModelLocator* mLocators = nullptr;
    int32_t mNumMirrors = 0;
    tModelMirror* mMirrors = nullptr;
    const uint8_t* mBreakable = nullptr;
    // Node animations, texture swaps and vertex animations (types 16 to 18), when the model has any.
    cAnimatedGeometryManager* mAnimatedGeometry = nullptr;
};

// A path's file name: what follows its last '/' or '\\' ("" for null).
const char* ModelFileName(const char* path);

// The model name hash: HashDataCrc of the lower-cased file name without its directory.
uint32_t GetModelNameHash(const char* path);

// The texture prefix rename of one slot name: names starting '~' or containing the spared text keep
// theirs; others become the prefix and the name's last three characters, at most 47 characters. A name
// under three characters is kept whole: there are no three last characters to take.
void RenameTextureSlot(char (&name)[tTextureSlot::NAME_LENGTH], const char* prefix, const char* spared);

// Fills the model from the open outer archive. persistent (with its size) is a buffer the caller already
// holds "persistent.big" in, else null. Every offset and count is checked once before anything is built:
// a part that fails is absent as if missing, a failing mesh is not loaded; nothing is read outside its
// entry. False only when the model cannot hold the data at all (out of memory). With LOAD_ASYNCHRONOUS the
// buffer fills read the outer image later, from the GPU asset creation queue: the caller keeps the image
// (LOAD_CALLER_KEEPS_MEMORY) until the queue has run.
bool LoadModelResource(cModel& model, cBigFile& outer, eMemAnalysisPool pool, void* persistent, uint32_t persistentSize,
                       const char* texturePrefix, uint32_t flags);
// Refreshes a loaded model from a new image of the same archive: the counts are compared first, and a
// mismatch refuses (logged) and keeps the model as it was.
bool ReloadModelResource(cModel& model, cBigFile& outer, void* persistent, uint32_t persistentSize,
                         const char* texturePrefix);

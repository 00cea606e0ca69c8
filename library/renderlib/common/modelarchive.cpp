// The model archive loader: every entry is checked against its own size once, in 64-bit arithmetic,
// before anything is allocated or built from it; a part that fails is absent as if it were missing.
#include "library/renderlib/common/modelarchive.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "library/renderlib/common/animatedgeometrymanager.h"
#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/factorypools.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/particleeffectfile.h"
#include "library/renderlib/common/particleeffectmanager.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/nextgen/shaderarchives.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/stringname.h"

using namespace modelarchive;

// LoadNodes may build its node records straight into the bytes of the mRenderTransforms entry,
// having checked only that the entry holds count times NODE_RECORD_BYTES. The records are laid out
// sizeof(tModelNode) apart, so a smaller type leaves some bytes unused, while a larger one would
// run past the end of the entry. Adding a field to tModelNode has to keep this true.
static_assert(sizeof(tModelNode) <= NODE_RECORD_BYTES, "a node record fits the archive's node storage");

namespace {
// Whether two byte ranges overlap (a null range overlaps nothing).
bool SharesBytes(const void* a, uint64_t aBytes, const void* b, uint64_t bBytes) {
    // The ranges are half open, so neighbours that merely touch do not overlap: with 16 bytes at
    // 100 and a second range at 116, the test 116 < 100 + 16 fails. LoadNodes passes pointers that
    // are null when the model has no valid hierarchy, and that must count as no conflict.
    if (a == nullptr || b == nullptr) return false;
    const uintptr_t first = reinterpret_cast<uintptr_t>(a);
    const uintptr_t second = reinterpret_cast<uintptr_t>(b);
    return first < second + bBytes && second < first + aBytes;
}
}  // namespace

namespace {

using tEntry = tModelEntry;

// The search stops at the given room, so a name field filled to its last byte is detected without
// reading beyond it. Names have to pass this before any string function sees them, since those run
// on until they meet a zero.
bool Terminated(const uint8_t* bytes, size_t room) { return std::memchr(bytes, 0, room) != nullptr; }

// A copy from the mesh data pool (small blocks) or the heap, 256-aligned.
tModelBlob CopyBlob(const tEntry& entry, eMemAnalysisPool pool) {
    tModelBlob blob;
    // An empty blob is the result for a missing entry, an entry of zero bytes and a refused
    // allocation alike. LoadNodes stores the result without testing it, so an animation there was
    // no memory for looks the same as one the archive does not have.
    if (!entry || entry.mSize == 0) return blob;
    blob.mData = static_cast<uint8_t*>(AllocateMeshDataCopy(entry.mSize, COPY_ALIGNMENT, pool));
    if (blob.mData == nullptr) return blob;
    std::memcpy(blob.mData, entry.mData, entry.mSize);
    blob.mSize = entry.mSize;
    return blob;
}

// Resetting the blob after the free leaves neither a dangling pointer nor a stale size behind.
void FreeBlob(tModelBlob& blob) {
    FreeMeshDataCopy(blob.mData);
    blob = {};
}

// The bound constant sets while a model loads.
cBoundShaderConstantSetManager* BoundSets() {
    // There are no shader archives until the submit side has been given some, so null is a normal
    // answer and LoadMaterials then gives its materials no bound set.
    cShaderArchives* archives = cSubmitRender::Instance().GetShaderArchives();
    return archives ? &archives->GetBoundConstantSets() : nullptr;
}

// Reads one model archive into a tModelArchiveData that the caller has made. The bool results
// follow one rule: false means that memory ran out and the whole load is to be given up, while a
// missing or malformed part is logged where needed, left empty, and still returns true. Load fixes
// the order of the steps, because later ones check their indices against counts that earlier ones
// stored: strips against materials and nodes, blends and locators against nodes. The loader owns
// nothing; whatever it allocates for keeps hangs on mData and goes with it.
class cModelLoader {
public:
    cModelLoader(cModel& model, tModelArchiveData& data, cBigFile& outer, const char* texturePrefix, const char* spared,
                 uint32_t flags)
        : mModel(model), mData(data), mOuter(outer), mPrefix(texturePrefix), mSpared(spared), mFlags(flags) {
        // This name is used for messages only and keeps the full path; the short name that the
        // model stores is set separately by SetModelName.
        const char* path = outer.GetPath();
        mName = path != nullptr && path[0] != '\0' ? path : "model";
    }

    bool Load(void* persistent, uint32_t persistentSize);

private:
    bool ReadSceneDescription();
    bool OpenPersistent(void* persistent, uint32_t persistentSize);
    bool LoadMaterials(int32_t count);
    bool LoadNodes();
    void FillNodeRecords();
    bool LoadCombinedHeaders(const char* headerName, tBufferDescription*& headers, int32_t& count);
    bool ValidateMesh(const char* name, tModelMesh& mesh);
    bool LoadMeshes();
    bool LoadCollisionPrimitives();
    void LoadParticleEffects();
    void LoadAnimatedGeometry();
    bool LoadMatrixBlends();
    bool LoadLocators();
    bool LoadMirrors();
    void ReadBoundingBox(const tEntry& box);
    // No range check is made here. The loops that call this stay below mNumRecords, which is set
    // only once the entry is known to hold that many records with terminated names.
    const uint8_t* SceneName(int32_t record) const { return mScene.mData + record * SCENE_DESCRIPTION_BYTES; }
    uint32_t SceneType(int32_t record) const {
        return mScene.Word(record * SCENE_DESCRIPTION_BYTES + SCENE_NAME_BYTES);
    }
    // The elements are default-initialised, so arrays of numbers or pointers start with
    // indeterminate contents and the caller must fill them before reading. A refused allocation
    // comes back as null, which callers test before use.
    template <typename T>
    T* NewArray(size_t count, eMemAnalysisPool pool, uint32_t alignment = 16) {
        return new (pool, ModelHeap(), ModelHeapMode(), alignment) T[count];
    }

    cNextGenMesh* BuildRenderMesh(const char* name);

    cModel& mModel;
    tModelArchiveData& mData;
    cBigFile& mOuter;
    // Null leaves the texture names as the archive has them.
    const char* mPrefix;
    // Text that exempts a texture from renaming when its name contains it; the first load and the
    // reload pass different texts.
    const char* mSpared;
    uint32_t mFlags;
    const char* mName;
    tEntry mScene;
    // Stays 0 until every scene record has passed its checks, so a bad scene description makes all
    // loops over records run zero times.
    int32_t mNumRecords = 0;
    // Taken from the scene header, with negative values read as 0. It may be set although the
    // records were refused, but Load uses it only when there are records.
    int32_t mMaterialCount = 0;
};

// Fills the per-type counts that the other steps use to size their arrays and to decide whether
// they have anything to do. Every early return leaves those counts untouched, so a model with a
// bad description loads with no scene parts.
bool cModelLoader::ReadSceneDescription() {
    const tEntry header = FindModelEntry(mOuter, "SceneHeader");
    mScene = FindModelEntry(mOuter, "SceneDescription");
    if (!header.Holds(SCENE_HEADER_BYTES)) return true;
    const int32_t records = header.Int(12);
    mMaterialCount = header.Int(16) > 0 ? header.Int(16) : 0;
    if (records <= 0 || !mScene) return true;
    // The product is formed in 64 bits because the record count comes from the archive: a large
    // 32-bit count times the record size could otherwise wrap to a small number and pass.
    if (!mScene.Holds(static_cast<uint64_t>(records) * SCENE_DESCRIPTION_BYTES)) {
        dbPrintf("Model %s: the scene description does not hold its %d records\n", mName, records);
        return true;
    }
    // All names are checked before mNumRecords is published, so one bad record drops the whole
    // description and not just itself. The later steps can then use the names as C strings without
    // further tests.
    for (int32_t i = 0; i < records; ++i) {
        if (!Terminated(mScene.mData + static_cast<size_t>(i) * SCENE_DESCRIPTION_BYTES, SCENE_NAME_BYTES)) {
            dbPrintf("Model %s: scene description record %d has no terminated name\n", mName, i);
            return true;
        }
    }
    mNumRecords = records;
    for (int32_t i = 0; i < records; ++i) {
        const uint32_t type = SceneType(i);
        // A type beyond the known ones would index outside the count array. Such a record is not
        // counted, and the later loops pass over it because they compare for the types they want.
        if (type < static_cast<uint32_t>(NUM_SCENE_TYPES)) ++mData.mSceneTypeCounts[type];
    }
    return true;
}

// Makes the inner archive available either from the caller's memory or from the outer archive's
// persistent.big entry. An image that cannot be opened is logged and does not stop the load; what
// is looked up there is then treated as absent.
bool cModelLoader::OpenPersistent(void* persistent, uint32_t persistentSize) {
    if (persistent != nullptr) {
        if (!mData.mPersistent.SetBuffer(nullptr, persistent, persistentSize, false, false))
            dbPrintf("Model %s: the given persistent.big is not an archive\n", mName);
        return true;
    }
    const tEntry entry = FindModelEntry(mOuter, "persistent.big");
    if (!entry) return true;
    if (entry.mSize == 0) {
        // An empty entry is no archive: the model loads without it, as without the entry.
        dbPrintf("Model %s: its persistent.big is not an archive\n", mName);
        return true;
    }
    // The model needs its own image: the loader writes node data into it and the strips' command
    // lists are patched in it, and LoadModelResource may release the outer archive once loading is
    // done. The pointer is stored in mData at once, so the destructor frees the copy whichever way
    // the load ends.
    mData.mPersistentCopy = static_cast<uint8_t*>(AllocateMeshDataCopy(entry.mSize, COPY_ALIGNMENT, mData.mPool));
    if (mData.mPersistentCopy == nullptr) return false;
    std::memcpy(mData.mPersistentCopy, entry.mData, entry.mSize);
    if (!mData.mPersistent.SetBuffer(nullptr, mData.mPersistentCopy, entry.mSize, false, false))
        dbPrintf("Model %s: its persistent.big is not an archive\n", mName);
    return true;
}

// Works in two passes: the first checks every slot name and material record without changing the
// model, the second allocates and fills. A single bad record therefore leaves the model with no
// materials at all, never with a partly filled table.
bool cModelLoader::LoadMaterials(int32_t count) {
    if (count <= 0) return true;
    const tEntry materials = FindModelEntry(mOuter, "MatArray");
    const tEntry slots = FindModelEntry(mOuter, "MatTextureInfoArray");
    if (!materials) return true;
    if (!materials.Holds(static_cast<uint64_t>(count) * MATERIAL_BYTES)) {
        dbPrintf("Model %s: MatArray does not hold its %d materials\n", mName, count);
        return true;
    }
    // Only whole records count; spare bytes at the end are ignored. Without the slot entry the
    // number is 0, and a material that names even one slot then fails the range check below.
    const int32_t numSlots = slots ? static_cast<int32_t>(slots.mSize / TEXTURE_SLOT_BYTES) : 0;
    for (int32_t i = 0; i < numSlots; ++i) {
        if (!Terminated(slots.mData + static_cast<size_t>(i) * TEXTURE_SLOT_BYTES + 4, tTextureSlot::NAME_LENGTH)) {
            dbPrintf("Model %s: texture slot %d has no terminated name\n", mName, i);
            return true;
        }
    }
    // Numbers 1..count, each once, so that every table slot is taken exactly once; slots inside the
    // slot entry as whole records.
    bool* seen = NewArray<bool>(count, MAP_TEMP);
    if (seen == nullptr) return false;
    // The array comes uninitialised, and the duplicate test below reads a flag before anything in
    // this loop has set it.
    std::memset(seen, 0, static_cast<size_t>(count));
    bool valid = true;
    for (int32_t i = 0; i < count && valid; ++i) {
        const uint64_t record = static_cast<uint64_t>(i) * MATERIAL_BYTES;
        const int32_t number = materials.Int(record);
        const int32_t slotCount = materials.Int(record + 8);
        const uint32_t slotOffset = materials.Word(record + 12);
        // With count 3 the numbers 2, 1, 3 pass and fill table places 1, 0 and 2. The numbers 2,
        // 2, 3 fail at the second record, since place 1 is taken and place 0 would stay unset. The
        // range test has to come first because it guards the index into seen.
        if (number < 1 || number > count || seen[number - 1]) {
            dbPrintf("Model %s: material %d has number %d, outside 1..%d or given twice\n", mName, i, number, count);
            valid = false;
            break;
        }
        seen[number - 1] = true;
        // A material without slots may carry any offset, as it is never used. Otherwise the offset
        // must be the start of a whole record, and first record plus count must stay within the
        // entry: an offset of 2 * TEXTURE_SLOT_BYTES with 3 slots needs at least 5 records. The
        // sum is 64-bit so that it cannot wrap.
        if (slotCount < 0 || (slotCount > 0 && (slotOffset == NO_OFFSET || slotOffset % TEXTURE_SLOT_BYTES != 0 ||
                                                slotOffset / TEXTURE_SLOT_BYTES + static_cast<uint64_t>(slotCount) >
                                                    static_cast<uint64_t>(numSlots)))) {
            dbPrintf("Model %s: material %d names texture slots outside MatTextureInfoArray\n", mName, number);
            valid = false;
        }
    }
    delete[] seen;
    if (!valid) return true;

    if (numSlots > 0) {
        mData.mTextureSlots = NewArray<tTextureSlot>(numSlots, mData.mPool);
        if (mData.mTextureSlots == nullptr) return false;
        mData.mNumTextureSlots = numSlots;
        for (int32_t i = 0; i < numSlots; ++i) {
            const uint64_t record = static_cast<uint64_t>(i) * TEXTURE_SLOT_BYTES;
            tTextureSlot& slot = mData.mTextureSlots[i];
            std::memcpy(slot.mName, slots.mData + record + 4, tTextureSlot::NAME_LENGTH);
            // Renaming relies on the name being terminated, which the first pass has checked for
            // every slot.
            if (mPrefix != nullptr) RenameTextureSlot(slot.mName, mPrefix, mSpared);
            slot.mTexture = slots.Int(record + 52);
            slot.mNameHash = slots.Word(record + 56);
            for (int32_t w = 0; w < tTextureSlot::STATE_WORDS; ++w)
                slot.mTextureState[w] = slots.Word(record + 60 + 4 * w);
        }
    }
    mData.mMaterials = NewArray<tHWMaterial>(count, mData.mPool);
    // The pointer pool only once the render library has made its pools (tools and tests load without).
    mData.mMaterialTable = AreRenderLibraryPoolsInitialised()
                               ? reinterpret_cast<tHWMaterial**>(AllocatePointerArray(ePointerArray::HWMaterial, count))
                               : NewArray<tHWMaterial*>(count, mData.mPool);
    // Either allocation may have failed on its own. The count is stored only after this test, so
    // the destructor never walks a material array that is not there.
    if (mData.mMaterials == nullptr || mData.mMaterialTable == nullptr) return false;
    mData.mNumMaterials = count;
    cBoundShaderConstantSetManager* boundSets = BoundSets();
    for (int32_t i = 0; i < count; ++i) {
        const uint64_t record = static_cast<uint64_t>(i) * MATERIAL_BYTES;
        tHWMaterial& material = mData.mMaterials[i];
        material.mNumber = materials.Int(record);
        material.mNumTextureSlots = materials.Int(record + 8);
        // The byte offset becomes an index into the decoded array. The division leaves no
        // remainder and the index is in range, because the first pass refused everything else.
        material.mTextureSlots = material.mNumTextureSlots > 0
                                     ? mData.mTextureSlots + materials.Word(record + 12) / TEXTURE_SLOT_BYTES
                                     : nullptr;
        material.mEnvironment = {materials.Float(record + 16), materials.Float(record + 20),
                                 materials.Float(record + 24), materials.Float(record + 28)};
        const uint32_t key = materials.Word(record + 32);
        // The key is looked up among the sets currently registered, which is why Load registers
        // the model's own value sets before it calls this.
        const int32_t bound = boundSets ? boundSets->FindHandle(key) : -1;
        // This reference keeps the set alive when Load unloads the value sets at its end. The
        // material holds it through mConstants until ReleaseConstants is called.
        if (bound >= 0) boundSets->AddReference(bound);
        // Two 16-bit halves share the word: the bound set's handle above and NO_SET below. A
        // handle of 5 gives (5 << 16) | NO_SET, and a material with no bound set has NO_SET in
        // both halves.
        material.mConstants =
            ((bound >= 0 ? static_cast<uint32_t>(bound) & tHWMaterial::NO_SET : tHWMaterial::NO_SET) << 16) |
            tHWMaterial::NO_SET;
        // The queue is handed the material's address, so the array must stay where it is from here
        // on. A reload takes such entries out of the queue again before it gives the array away.
        cSubmitRender::Instance().QueueMaterialBuild(&material);
        // Numbers start at 1 and the table at 0, so material 3 is found at index 2, wherever its
        // record stood in the archive.
        mData.mMaterialTable[material.mNumber - 1] = &material;
    }
    return true;
}

// Sets up three arrays of the same length: the hierarchy, its inverse map and the node records.
// Each uses the storage inside the persistent image when that fits, a single built-in element when
// the model has one node, or an allocation otherwise. Only the last case sets an ownership bit,
// and the destructor frees by those bits.
bool cModelLoader::LoadNodes() {
    const int32_t count = mData.mSceneTypeCounts[SCENE_NODE];
    if (count <= 0) return true;
    cBigFile& persistent = mData.mPersistent;
    // The hierarchy: every node once, every parent a root (-1) or a node listed earlier, which also
    // rules out cycles. A bad hierarchy is left out and the nodes keep their own parents.
    bool inPersistent = true;
    tEntry hierarchy = FindModelEntry(persistent, "_BONEHIERARCHY_");
    if (!hierarchy) {
        hierarchy = FindModelEntry(mOuter, "_BONEHIERARCHY_");
        inPersistent = false;
    }
    bool hierarchyValid = hierarchy.Holds(static_cast<uint64_t>(count) * HIERARCHY_ENTRY_BYTES);
    if (hierarchy && !hierarchyValid) dbPrintf("Model %s: _BONEHIERARCHY_ does not hold its %d nodes\n", mName, count);
    int32_t* position = nullptr;
    if (hierarchyValid) {
        position = NewArray<int32_t>(count, MAP_TEMP);
        if (position == nullptr) return false;
        for (int32_t i = 0; i < count; ++i) position[i] = -1;
        for (int32_t i = 0; i < count && hierarchyValid; ++i) {
            const int32_t node = hierarchy.Int(static_cast<uint64_t>(i) * 8);
            const int32_t parent = hierarchy.Int(static_cast<uint64_t>(i) * 8 + 4);
            // position holds -1 for nodes not met yet, so it finds both duplicates and parents
            // listed too late. The entries (0, -1), (1, 0), (2, 1) pass; starting with (1, 0)
            // fails because node 0 has no position yet. A node that names itself as parent fails
            // the same way. The range tests stand before the lookups they protect.
            if (node < 0 || node >= count || position[node] != -1 ||
                (parent != -1 && (parent < 0 || parent >= count || position[parent] == -1))) {
                dbPrintf("Model %s: _BONEHIERARCHY_ entry %d (node %d, parent %d) is out of order\n", mName, i, node,
                         parent);
                hierarchyValid = false;
                break;
            }
            position[node] = i;
        }
        delete[] position;
    }
    // The node count is set even when the hierarchy was refused, because the node records are
    // built in either case and the mesh checks depend on it.
    mData.mNumNodes = count;
    if (hierarchyValid) {
        // Only the persistent image may be used in place. A hierarchy found in the outer archive
        // is copied, since that archive can be released after loading.
        if (inPersistent && hierarchy.AlignedFor<tBoneHierarchyEntry>()) {
            tBoneHierarchyEntry* entries = reinterpret_cast<tBoneHierarchyEntry*>(hierarchy.mData);
            for (int32_t i = 0; i < count; ++i) {
                // Both numbers are read out before the object is constructed, as construction
                // writes over the very bytes they come from. The rewrite also turns the archive's
                // byte order into the machine's own.
                const tBoneHierarchyEntry value{hierarchy.Int(static_cast<uint64_t>(i) * 8),
                                                hierarchy.Int(static_cast<uint64_t>(i) * 8 + 4)};
                new (&entries[i]) tBoneHierarchyEntry(value);
            }
            mData.mHierarchy = entries;
        } else {
            tBoneHierarchyEntry* entries =
                count == 1 ? &mData.mOneHierarchyEntry : NewArray<tBoneHierarchyEntry>(count, MAP_ANIMATION_CORE);
            if (entries == nullptr) return false;
            // The single entry is a member of the data object and must not reach delete[], hence
            // no ownership bit for a count of 1.
            if (count > 1) mData.mOwnership |= OWNS_BONE_HIERARCHY;
            for (int32_t i = 0; i < count; ++i)
                entries[i] = {hierarchy.Int(static_cast<uint64_t>(i) * 8),
                              hierarchy.Int(static_cast<uint64_t>(i) * 8 + 4)};
            mData.mHierarchy = entries;
        }
        const tEntry map = FindModelEntry(persistent, "mBoneIDHierarchyMapIndex");
        // Entries of a malformed archive may share bytes: an array used in place must not lie over
        // another one in place, or writing one would change the other.
        if (map.Holds(static_cast<uint64_t>(count) * 4) && map.AlignedFor<int32_t>() &&
            !SharesBytes(map.mData, static_cast<uint64_t>(count) * 4, mData.mHierarchy,
                         static_cast<uint64_t>(count) * sizeof(tBoneHierarchyEntry))) {
            mData.mBoneMap = reinterpret_cast<int32_t*>(map.mData);
        } else if (count == 1) {
            mData.mBoneMap = &mData.mOneBoneMapEntry;
        } else {
            mData.mBoneMap = NewArray<int32_t>(count, MAP_ANIMATION_CORE);
            if (mData.mBoneMap == nullptr) return false;
            mData.mOwnership |= OWNS_BONE_MAP;
        }
        // Builds the inverse of the hierarchy, from node number to place in the list. Entries (2,
        // -1), (0, 2), (1, 0) give map[2] = 0, map[0] = 1 and map[1] = 2. As the hierarchy holds
        // each node exactly once, every map element is written, so whatever the storage contained
        // before does not matter.
        for (int32_t i = 0; i < count; ++i) mData.mBoneMap[mData.mHierarchy[i].mNode] = i;
    }
    const tEntry transforms = FindModelEntry(persistent, "mRenderTransforms");
    const uint64_t transformBytes = static_cast<uint64_t>(count) * NODE_RECORD_BYTES;
    // The node records are written in full, so their storage must overlap neither the hierarchy
    // nor the map, both of which are finished by now. If it does, or is too small or misaligned,
    // the model gets separate storage and the entry is left alone.
    if (transforms.Holds(transformBytes) && transforms.AlignedFor<tModelNode>() &&
        !SharesBytes(transforms.mData, transformBytes, mData.mHierarchy,
                     static_cast<uint64_t>(count) * sizeof(tBoneHierarchyEntry)) &&
        !SharesBytes(transforms.mData, transformBytes, mData.mBoneMap, static_cast<uint64_t>(count) * 4)) {
        tModelNode* nodes = reinterpret_cast<tModelNode*>(transforms.mData);
        // Only the space of the entry is used here, not its contents: the values are written by
        // FillNodeRecords.
        for (int32_t i = 0; i < count; ++i) new (&nodes[i]) tModelNode;
        mData.mNodes = nodes;
    } else if (count == 1) {
        mData.mNodes = mData.mOneNode;
    } else {
        mData.mNodes = NewArray<tModelNode>(count, MAP_ANIMATION_CORE);
        if (mData.mNodes == nullptr) return false;
        mData.mOwnership |= OWNS_NODE_RECORDS;
    }
    FillNodeRecords();
    // The three animation blocks are copied because they lie in the outer archive, whose image may
    // be gone once the model is loaded.
    mData.mAnimationChannelInfo = CopyBlob(FindModelEntry(mOuter, "_ANIMCHANNELINFO_"), mData.mPool);
    mData.mAnimation = CopyBlob(FindModelEntry(mOuter, "_ANIM_"), mData.mPool);
    mData.mReverseAnimation = CopyBlob(FindModelEntry(mOuter, "_REV_ANIM_"), mData.mPool);
    return true;
}

// Matches the nodes to the scene's node records in order: the first record of that type is node 0,
// the second node 1, whatever other records stand between them. Parent numbers in the entries
// refer to this numbering.
void cModelLoader::FillNodeRecords() {
    const int32_t count = mData.mNumNodes;
    for (int32_t i = 0; i < count; ++i) {
        tModelNode& node = mData.mNodes[i];
        // Every record gets defined values first, since the storage may be raw archive bytes. A
        // node without a usable entry of its own keeps these defaults, with a scale of zero.
        node = tModelNode{};
        node.mScale = {0.0f, 0.0f, 0.0f};
    }
    int32_t next = 0;
    for (int32_t record = 0; record < mNumRecords && next < count; ++record) {
        if (SceneType(record) != SCENE_NODE) continue;
        tModelNode& node = mData.mNodes[next];
        const char* name = reinterpret_cast<const char*>(SceneName(record));
        SafeStrCopy(node.mName, name, tModelNode::NAME_LENGTH);
        // The hash is taken from the stored copy of the name, so the two agree; the archive lookup
        // below uses the full name of the scene record instead.
        node.mNameHash = HashName(node.mName);
        const tEntry entry = FindModelEntry(mOuter, name);
        if (entry.Holds(NODE_ENTRY_BYTES)) {
            const int32_t parent = entry.Int(0);
            // A parent the node table does not hold, or the node itself, would make the pose walk loop or
            // read past the table: such a node is a root.
            if (parent == -1 || (parent >= 0 && parent < count && parent != next)) {
                node.mParent = parent;
            } else {
                dbPrintf("Model %s: node %s names parent %d, outside its %d nodes\n", mName, node.mName, parent, count);
                node.mParent = -1;
            }
            node.mValue = entry.Word(4);
            node.mFlag = entry.Word(8) != 0;
            node.mScale = {entry.Float(12), entry.Float(16), entry.Float(20)};
            node.mBindTranslation = {entry.Float(24), entry.Float(28), entry.Float(32)};
            node.mBindRotation = {entry.Float(36), entry.Float(40), entry.Float(44), entry.Float(48)};
        }
        // Advances also for a node whose entry is missing. Skipping the step would shift all later
        // nodes by one and make the parent numbers point at the wrong ones.
        ++next;
    }
}

// Used for the vertex and the index headers alike. The number of records follows from the entry's
// size, and the two output arguments are set only when every record is well formed, so after a
// refusal the caller still has what it passed in.
bool cModelLoader::LoadCombinedHeaders(const char* headerName, tBufferDescription*& headers, int32_t& count) {
    const tEntry entry = FindModelEntry(mData.mPersistent, headerName);
    const int32_t records = entry ? static_cast<int32_t>(entry.mSize / BUFFER_HEADER_BYTES) : 0;
    if (records <= 0) return true;
    for (int32_t i = 0; i < records; ++i) {
        const uint64_t record = static_cast<uint64_t>(i) * BUFFER_HEADER_BYTES;
        if (!Terminated(entry.mData + record, BUFFER_NAME_BYTES) || entry.Int(record + 40) < 0 ||
            entry.Int(record + 44) < 0) {
            dbPrintf("Model %s: %s record %d is malformed\n", mName, headerName, i);
            return true;
        }
    }
    // The array is stored through the reference before it is filled, so it already belongs to the
    // model data and the destructor frees it.
    headers = NewArray<tBufferDescription>(records, mData.mPool);
    if (headers == nullptr) return false;
    count = records;
    // The data is the outer entry named by the element size; the buffer loads check that it holds them.
    for (int32_t i = 0; i < records; ++i)
        DecodeBufferHeader(entry, static_cast<uint64_t>(i) * BUFFER_HEADER_BYTES, headers[i]);
    return true;
}

// Checks everything the mesh's header refers to before cNextGenMesh::Load reads it, and fills mesh
// only when all of it is in order. False here means that this one mesh is left out, unlike the
// false of the loading steps.
bool cModelLoader::ValidateMesh(const char* name, tModelMesh& mesh) {
    cBigFile& persistent = mData.mPersistent;
    const tEntry header = FindModelEntry(persistent, name);
    if (!header.Holds(MESH_HEADER_BYTES)) {
        dbPrintf("Model %s: mesh %s has no header\n", mName, name);
        return false;
    }
    const int32_t vertexBuffers = header.Int(8), declarations = header.Int(12), indexBuffers = header.Int(16);
    const int32_t strips = header.Int(20), node = header.Int(24);
    if (vertexBuffers < 0 || declarations < 0 || indexBuffers < 0 || strips < 0) {
        dbPrintf("Model %s: mesh %s has negative counts\n", mName, name);
        return false;
    }
    const struct {
        const char* mSuffix;
        int32_t mCount;
        uint32_t mBytes;
    } tables[] = {{"VBHeader", vertexBuffers, BUFFER_HEADER_BYTES},
                  {"VDHeader", declarations, DECLARATION_HEADER_BYTES},
                  {"IBHeader", indexBuffers, BUFFER_HEADER_BYTES},
                  {"RenderStrip", strips, RENDER_STRIP_BYTES}};
    // Each table must hold the number of records the header claims. A count of zero needs no entry
    // at all, so a mesh without, say, index buffers is not refused for lacking that table.
    for (const auto& table : tables) {
        if (table.mCount == 0) continue;
        if (!FindModelEntryOf(persistent, name, table.mSuffix)
                 .Holds(static_cast<uint64_t>(table.mCount) * table.mBytes)) {
            dbPrintf("Model %s: mesh %s: %s does not hold its %d records\n", mName, name, table.mSuffix, table.mCount);
            return false;
        }
    }
    // The mesh node places the mesh; a model without nodes places every mesh at node 0, its root.
    const int32_t nodes = mData.mNumNodes;
    // Without nodes the limit is taken as 1, so 0 is then the only valid placement. The same
    // substitute limit is used for the strips' node ranges below.
    if (node < 0 || node >= (nodes > 0 ? nodes : 1)) {
        dbPrintf("Model %s: mesh %s is placed by node %d, outside its %d nodes\n", mName, name, node, nodes);
        return false;
    }
    const tEntry stripEntry = FindModelEntryOf(persistent, name, "RenderStrip");
    const tEntry commands = FindModelEntryOf(persistent, name, "CommandBuffer");
    for (int32_t i = 0; i < strips; ++i) {
        const uint64_t record = static_cast<uint64_t>(i) * RENDER_STRIP_BYTES;
        const int32_t material = stripEntry.Int(record);
        const int32_t firstNode = stripEntry.Int(record + 12), nodeCount = stripEntry.Int(record + 16);
        const uint32_t offset = stripEntry.Word(record + 20);
        const int32_t block = stripEntry.Int(record + 24);
        const bool materialValid = material == -1 || (material >= 0 && material < mData.mNumMaterials);
        // The range is first node plus count, summed in 64 bits because two large positive 32-bit
        // numbers could overflow. With 10 nodes, first 8 and count 2 just fits, while count 3 does
        // not.
        const bool nodesValid =
            firstNode >= 0 && nodeCount >= 0 && static_cast<int64_t>(firstNode) + nodeCount <= (nodes > 0 ? nodes : 1);
        // A strip may have no command list, marked by NO_OFFSET. Otherwise the list starts on a
        // word boundary and needs one word more than block says: offset 8 with a block of 3 takes
        // 8 + 12 + 4 = 24 bytes of the entry.
        const bool listValid = offset == NO_OFFSET ||
                               (offset % 4 == 0 && commands.Holds(static_cast<uint64_t>(offset) + 4) && block >= 0 &&
                                static_cast<uint64_t>(offset) + 4 * static_cast<uint64_t>(block) + 4 <= commands.mSize);
        if (!materialValid || !nodesValid || !listValid) {
            dbPrintf("Model %s: mesh %s strip %d names a material, nodes or commands it does not have\n", mName, name,
                     i);
            return false;
        }
    }
    // Up to this point the caller's record is untouched, so a refused mesh leaves nothing half
    // filled. The name and header pointers stored below refer to the persistent archive, which
    // therefore has to outlive the mesh records.
    mesh = tModelMesh{};
    mesh.mName = persistent.GetFileName(header.mIndex);
    mesh.mNameHash = HashName(mesh.mName);
    mesh.mFlags = header.Word(0);
    mesh.mNode = node;
    mesh.mBoxMin = {header.Float(36), header.Float(40), header.Float(44)};
    mesh.mBoxMax = {header.Float(48), header.Float(52), header.Float(56)};
    mesh.mNumStrips = strips;
    // Whole 32-bit words only: 70 bytes count as 17.
    mesh.mNumCommandWords = commands ? static_cast<int32_t>(commands.mSize / 4) : 0;
    mesh.mHeader = header.mData;
    return true;
}

// Walks the scene records once and sorts meshes and collision meshes into separate lists. The
// arrays are sized by the records counted, while the stored counts cover only what was built.
bool cModelLoader::LoadMeshes() {
    const int32_t meshes = mData.mSceneTypeCounts[SCENE_MESH];
    const int32_t collision = mData.mSceneTypeCounts[SCENE_COLLISION_MESH];
    if (meshes > 0) {
        mData.mMeshes = NewArray<tModelMesh>(meshes, mData.mPool);
        mData.mRenderMeshes = NewArray<cNextGenMesh*>(meshes, mData.mPool);
        if (mData.mMeshes == nullptr || mData.mRenderMeshes == nullptr) return false;
    }
    if (collision > 0) {
        mData.mCollisionMeshes = NewArray<tModelMesh>(MAX_COLLISION_MESHES, mData.mPool);
        if (mData.mCollisionMeshes == nullptr) return false;
    }
    int32_t seenCollision = 0;
    for (int32_t record = 0; record < mNumRecords; ++record) {
        const uint32_t type = SceneType(record);
        const char* name = reinterpret_cast<const char*>(SceneName(record));
        if (type == SCENE_MESH) {
            tModelMesh mesh;
            // A refused mesh leaves no gap: if the second of three records fails, the other two
            // sit at 0 and 1 and mNumMeshes is 2. Indices into the mesh arrays are therefore not
            // the order of the scene records.
            if (!ValidateMesh(name, mesh)) continue;
            cNextGenMesh* render = BuildRenderMesh(name);
            if (render == nullptr) continue;
            // The render mesh and its description share one index, so both are stored before the
            // count moves on. The rest of the pointer array is uninitialised, and the destructor
            // deletes only up to mNumMeshes.
            mData.mRenderMeshes[mData.mNumMeshes] = render;
            mData.mMeshes[mData.mNumMeshes++] = mesh;
            mData.mTotalStrips += mesh.mNumStrips;
            mData.mTotalCommandWords += mesh.mNumCommandWords;
            if (mesh.mFlags & MDFLAG_TRANSLUCENT_GROUP) mData.mOwnership |= OWNS_TRANSLUCENT_GROUP;
        } else if (type == SCENE_COLLISION_MESH) {
            // The collision list has room for 32: the rest are left out.
            if (seenCollision++ >= MAX_COLLISION_MESHES) {
                dbPrintf("Model %s: collision mesh %s is past the first %d and is not loaded\n", mName, name,
                         MAX_COLLISION_MESHES);
                continue;
            }
            tModelMesh mesh;
            if (!ValidateMesh(name, mesh)) continue;
            mesh.mCollision = true;
            cNextGenMesh* render = BuildRenderMesh(name);
            if (render == nullptr) continue;
            mData.mCollisionRenderMeshes[mData.mNumCollisionMeshes] = render;
            mData.mCollisionEnabled[mData.mNumCollisionMeshes] = 1;
            mData.mCollisionMeshes[mData.mNumCollisionMeshes++] = mesh;
        }
    }
    return true;
}

// Null stands both for a refused allocation and for a mesh that could not load. The callers skip
// the mesh in either case, so running short of memory here costs one mesh and does not fail the
// model. The mesh context must be complete before the first call.
cNextGenMesh* cModelLoader::BuildRenderMesh(const char* name) {
    cNextGenMesh* mesh = new (mData.mPool, ModelHeap(), ModelHeapMode(), 16) cNextGenMesh;
    if (mesh == nullptr) return nullptr;
    if (!mesh->Load(mOuter, mData.mPersistent, name, &mModel, mData.mMeshContext, mFlags)) {
        dbPrintf("Model %s: mesh %s could not be built and is not loaded\n", mName, name);
        delete mesh;
        return nullptr;
    }
    return mesh;
}

// The entry starts with one count per kind, followed by the primitives of all kinds packed one
// after another in the same order. A first pass adds up the sizes and a second copies, so nothing
// is allocated for an entry that is too short.
bool cModelLoader::LoadCollisionPrimitives() {
    const tEntry entry = FindModelEntry(mOuter, "_COLLPRIMS_");
    if (!entry) return true;
    if (!entry.Holds(16)) {
        dbPrintf("Model %s: _COLLPRIMS_ has no header\n", mName);
        return true;
    }
    uint64_t total = 16;
    for (int32_t kind = 0; kind < NUM_COLLISION_PRIMITIVE_KINDS; ++kind) {
        const int32_t count = entry.Int(4 * kind);
        if (count < 0)
            total = UINT64_MAX;
        else if (total != UINT64_MAX)
            total += static_cast<uint64_t>(count) * COLLISION_PRIMITIVE_BYTES;
    }
    if (!entry.Holds(total)) {
        dbPrintf("Model %s: _COLLPRIMS_ does not hold the primitives it counts\n", mName);
        return true;
    }
    uint64_t offset = 16;
    for (int32_t kind = 0; kind < NUM_COLLISION_PRIMITIVE_KINDS; ++kind) {
        const int32_t count = entry.Int(4 * kind);
        // A kind without primitives keeps its null pointer and takes up no bytes, so the offset
        // stays right for the next kind.
        if (count == 0) continue;
        const size_t bytes = static_cast<size_t>(count) * COLLISION_PRIMITIVE_BYTES;
        uint8_t* copy = NewArray<uint8_t>(bytes, mData.mPool, 128);
        if (copy == nullptr) return false;
        std::memcpy(copy, entry.mData + offset, bytes);
        mData.mCollisionPrimitives[kind] = copy;
        mData.mCollisionPrimitiveCounts[kind] = count;
        offset += bytes;
    }
    return true;
}

// The effect definitions the model brings, read from their effect records; the effect manager keeps
// them by name.
void cModelLoader::LoadParticleEffects() {
    if (mData.mSceneTypeCounts[SCENE_PARTICLE_EFFECT] == 0) return;
    // Each of the two managers gets a copy of its own: the scene's manager is re-created and destroyed
    // apart from the game's.
    for (int32_t kind : {1, 2}) {
        cParticleEffectManager* effects = cParticleEffectManager::GetManager(kind);
        if (effects == nullptr) continue;
        int32_t count = 0;
        // The definitions are read from the archive again for each manager, so that no two of them
        // share an array.
        cParticleEffect* definitions = ::LoadParticleEffects(mOuter, &count);
        if (definitions == nullptr) continue;
        effects->SetDefinitions(definitions, count);
        effects->UpdateDefaultDefinition();
    }
}

// The manager takes the node animations of persistent.big, then the texture swaps and vertex animations of
// the outer archive, then the frames; the meshes' lists are patched at once, so that command copies made
// from them draw the animated stream too. A model whose records all fail keeps no manager.
void cModelLoader::LoadAnimatedGeometry() {
    const int32_t nodes = mData.mSceneTypeCounts[SCENE_NODE_ANIMATION];
    const int32_t swaps = mData.mSceneTypeCounts[SCENE_TEXTURE_SWAP];
    const int32_t vertices = mData.mSceneTypeCounts[SCENE_VERTEX_ANIMATION];
    if (nodes == 0 && swaps == 0 && vertices == 0) return;
    // The three record counts are upper limits for the manager, as records whose entries are
    // missing or refused add nothing.
    cAnimatedGeometryManager* manager = CreateAnimatedGeometryManager(&mModel, nodes, swaps, vertices);
    if (manager == nullptr) {
        dbPrintf("Model %s: no animated geometry manager is left; its animations are not loaded\n", mName);
        return;
    }
    // One pass per type keeps the order fixed whatever the order of the scene records. Node
    // animations are looked up in the persistent archive, the other two types in the outer one.
    // The node and mesh counts handed over are those actually loaded, so this has to run after
    // LoadNodes and LoadMeshes.
    for (uint32_t type : {SCENE_NODE_ANIMATION, SCENE_TEXTURE_SWAP, SCENE_VERTEX_ANIMATION}) {
        for (int32_t record = 0; record < mNumRecords; ++record) {
            if (SceneType(record) != type) continue;
            const char* name = reinterpret_cast<const char*>(SceneName(record));
            const tEntry entry = FindModelEntry(type == SCENE_NODE_ANIMATION ? mData.mPersistent : mOuter, name);
            if (!entry) continue;
            if (type == SCENE_NODE_ANIMATION)
                manager->AddNodeAnimation(entry, mData.mNumNodes);
            else if (type == SCENE_TEXTURE_SWAP)
                manager->AddTextureSwap(entry, mData.mNumMeshes);
            else
                manager->AddVertexAnimation(entry, mData.mRenderMeshes, mData.mNumMeshes);
        }
    }
    manager->LoadVertexAnimData(mOuter);
    manager->PatchCommandBuffers();
    if (manager->GetNumNodeAnimations() == 0 && manager->GetNumTextureSwaps() == 0 &&
        manager->GetNumVertexAnimations() == 0) {
        ReleaseAnimatedGeometryManager(manager);
        return;
    }
    mData.mAnimatedGeometry = manager;
}

// Each record holds three node numbers followed by three weights. All records are checked before
// the array is made, and a single bad one leaves the model without any blends. A model with no
// nodes cannot have blends either, because every node number is then out of range.
bool cModelLoader::LoadMatrixBlends() {
    const tEntry entry = FindModelEntry(mOuter, "_MATRIXBLENDINFO_");
    const int32_t count = entry ? static_cast<int32_t>(entry.mSize / MATRIX_BLEND_BYTES) : 0;
    if (count <= 0) return true;
    for (int32_t i = 0; i < count; ++i) {
        for (int32_t k = 0; k < 3; ++k) {
            const int32_t node = entry.Int(static_cast<uint64_t>(i) * MATRIX_BLEND_BYTES + 4 * k);
            if (node < 0 || node >= mData.mNumNodes) {
                dbPrintf("Model %s: matrix blend %d names node %d, outside its %d nodes\n", mName, i, node,
                         mData.mNumNodes);
                return true;
            }
            // An infinite weight or a NaN would spread through every matrix blended with it, so it
            // is refused here and the code that uses the blends need not test for it.
            if (!std::isfinite(entry.Float(static_cast<uint64_t>(i) * MATRIX_BLEND_BYTES + 12 + 4 * k))) {
                dbPrintf("Model %s: matrix blend %d has a weight that is not finite\n", mName, i);
                return true;
            }
        }
    }
    mData.mMatrixBlends = NewArray<tMatrixBlend>(count, mData.mPool);
    if (mData.mMatrixBlends == nullptr) return false;
    mData.mNumMatrixBlends = count;
    for (int32_t i = 0; i < count; ++i) {
        const uint64_t record = static_cast<uint64_t>(i) * MATRIX_BLEND_BYTES;
        for (int32_t k = 0; k < 3; ++k) {
            mData.mMatrixBlends[i].mNodes[k] = entry.Int(record + 4 * k);
            mData.mMatrixBlends[i].mWeights[k] = entry.Float(record + 12 + 4 * k);
        }
    }
    return true;
}

// Takes the count from an entry of its own and checks it against the size of the array entry. All
// text offsets are checked before anything is allocated.
bool cModelLoader::LoadLocators() {
    cBigFile& persistent = mData.mPersistent;
    const tEntry countEntry = FindModelEntry(persistent, "NumLocatorArray");
    const tEntry locators = FindModelEntry(persistent, "LocatorArray");
    if (!countEntry.Holds(4) || !locators) return true;
    const int32_t count = countEntry.Int(0);
    if (count <= 0) return true;
    if (!locators.Holds(static_cast<uint64_t>(count) * LOCATOR_BYTES)) {
        dbPrintf("Model %s: LocatorArray does not hold its %d locators\n", mName, count);
        return true;
    }
    const tEntry strings = FindModelEntry(persistent, "__STRING_STORAGE__");
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t offset = locators.Word(static_cast<uint64_t>(i) * LOCATOR_BYTES + 36);
        if (offset == NO_OFFSET || !strings) continue;
        // The offset test must come first: the remaining room is an unsigned subtraction and would
        // wrap to a huge number for an offset beyond the end.
        if (offset >= strings.mSize || !Terminated(strings.mData + offset, strings.mSize - offset)) {
            dbPrintf("Model %s: locator %d names text outside __STRING_STORAGE__\n", mName, i);
            return true;
        }
    }
    mData.mLocators = NewArray<tModelLocator>(count, mData.mPool);
    if (mData.mLocators == nullptr) return false;
    mData.mNumLocators = count;
    for (int32_t i = 0; i < count; ++i) {
        const uint64_t record = static_cast<uint64_t>(i) * LOCATOR_BYTES;
        tModelLocator& locator = mData.mLocators[i];
        locator.mNameHash = locators.Word(record);
        locator.mRotation = {locators.Float(record + 4), locators.Float(record + 8), locators.Float(record + 12),
                             locators.Float(record + 16)};
        locator.mTranslation = {locators.Float(record + 20), locators.Float(record + 24), locators.Float(record + 28)};
        const int32_t bone = locators.Int(record + 32);
        // An invalid bone does not cost the locator; it becomes -1, the value for no bone. This
        // needs the node count, so LoadNodes has to have run.
        locator.mBone = bone >= 0 && bone < mData.mNumNodes ? bone : -1;
        const uint32_t offset = locators.Word(record + 36);
        if (offset != NO_OFFSET && strings) {
            // This pointer leads into the string storage of the persistent image and is valid only
            // as long as that image; the copy in mName stands on its own.
            locator.mStoredName = reinterpret_cast<const char*>(strings.mData + offset);
            SafeStrCopy(locator.mName, locator.mStoredName, tModelLocator::NAME_LENGTH);
        }
        locator.mType = locators.Int(record + 40);
        locator.mGameWords[0] = locators.Word(record + 44);
        locator.mGameWords[1] = locators.Word(record + 48);
    }
    return true;
}

// The number of mirrors comes from the entry's size alone, and the values are taken over as they
// are, without range checks.
bool cModelLoader::LoadMirrors() {
    const tEntry entry = FindModelEntry(mData.mPersistent, "MirrorData");
    const int32_t count = entry ? static_cast<int32_t>(entry.mSize / MIRROR_BYTES) : 0;
    if (count <= 0) return true;
    mData.mMirrors = NewArray<tModelMirror>(count, mData.mPool);
    if (mData.mMirrors == nullptr) return false;
    mData.mNumMirrors = count;
    for (int32_t i = 0; i < count; ++i) {
        const uint64_t record = static_cast<uint64_t>(i) * MIRROR_BYTES;
        tModelMirror& mirror = mData.mMirrors[i];
        mirror.mCentre = {entry.Float(record), entry.Float(record + 4), entry.Float(record + 8)};
        mirror.mNormal = {entry.Float(record + 12), entry.Float(record + 16), entry.Float(record + 20)};
        mirror.mWidth = entry.Float(record + 24);
        mirror.mHeight = entry.Float(record + 28);
        mirror.mIdentifier = entry.Word(record + 32);
    }
    return true;
}

// The model's collision box: three floats, the half extents of a box about the model's origin. A prop
// whose model has one stands on that box (a vehicle's chassis is it); a record that gives no solid box
// is left out, logged, and the props fall back to the model's meshes.
void cModelLoader::ReadBoundingBox(const tEntry& box) {
    if (!box) return;
    // A record too short for three floats gives a zero box, so that the floats are not read past
    // its end.
    const COORD3 half = box.Holds(12) ? COORD3(box.Float(0), box.Float(4), box.Float(8)) : COORD3(0.0f, 0.0f, 0.0f);
    // The finite test is needed besides the comparison because positive infinity is greater than
    // zero; a NaN fails both.
    const auto solid = [](float extent) { return std::isfinite(extent) && extent > 0.0f; };
    if (!box.Holds(12) || !solid(half.x) || !solid(half.y) || !solid(half.z)) {
        dbPrintf("Model %s: its bounding box record gives no box and is ignored\n", mName);
        return;
    }
    // Extents and flag are set together, after all three have passed, so a model with the flag set
    // always has usable extents.
    mModel.mBoxHalfExtents = half;
    mModel.mFlags |= cModel::FLAG_BOUNDING_BOX;
}

// Runs the steps in the order they depend on: the persistent archive first, the value sets before
// the materials, then nodes, shared buffers, meshes, and last the parts that refer to them. After
// the first step there is no early return, since the value sets have to be unloaded on every path.
bool cModelLoader::Load(void* persistent, uint32_t persistentSize) {
    if (!OpenPersistent(persistent, persistentSize)) return false;
    tEntry attribute = FindModelEntry(mOuter, "_ATTRIBUTE_");
    // The outer archive's attribute wins; the persistent one is asked only if the first is missing
    // or too short, and 0 is used if both are.
    if (!attribute.Holds(4)) attribute = FindModelEntry(mData.mPersistent, "_ATTRIBUTE_");
    mData.mAttribute = attribute.Holds(4) ? attribute.Word(0) : 0;
    const tEntry box = FindModelEntry(mData.mPersistent, "_BOUNDINGBOX_");
    mData.mBoundingBox = box.mData;
    ReadBoundingBox(box);

    // The value sets are registered for the load only: the materials take their own references, and
    // what none took goes again at the end.
    cBigFile valueSets;
    cShaderArchives* archives = cSubmitRender::Instance().GetShaderArchives();
    const bool haveValueSets = archives != nullptr && FindModelEntry(mOuter, "valuesets.big") &&
                               valueSets.OpenNested(&mOuter, "valuesets.big");
    int32_t takenSets = 0;
    if (haveValueSets) archives->LoadBoundConstantSets(valueSets, &takenSets);

    bool loaded = ReadSceneDescription();
    if (loaded && mNumRecords > 0) {
        // The chain stops at the first step that runs out of memory. What the earlier steps made
        // stays in mData and is freed by its destructor.
        loaded =
            LoadMaterials(mMaterialCount) && LoadNodes() &&
            LoadCombinedHeaders("Combined_VBHeader", mData.mCombinedVertexBuffers, mData.mNumCombinedVertexBuffers) &&
            LoadCombinedHeaders("Combined_IBHeader", mData.mCombinedIndexBuffers, mData.mNumCombinedIndexBuffers);
        if (loaded) {
            // The shared buffers have to be loaded before the context is filled and the meshes are
            // built, because the meshes reach them through that context.
            cNextGenMesh::LoadCombinedVertexBuffers(mOuter, mData.mCombinedVertexBuffers,
                                                    mData.mNumCombinedVertexBuffers, mFlags);
            cNextGenMesh::LoadCombinedIndexBuffers(mOuter, mData.mName, mData.mCombinedIndexBuffers,
                                                   mData.mNumCombinedIndexBuffers, mFlags);
            tMeshModelContext& context = mData.mMeshContext;
            context.mName = mData.mName;
            context.mPool = mData.mPool;
            context.mMaterials = mData.mMaterialTable;
            context.mNumMaterials = mData.mNumMaterials;
            context.mCombinedVertexBuffers = mData.mCombinedVertexBuffers;
            context.mNumCombinedVertexBuffers = mData.mNumCombinedVertexBuffers;
            context.mCombinedIndexBuffers = mData.mCombinedIndexBuffers;
            context.mNumCombinedIndexBuffers = mData.mNumCombinedIndexBuffers;
            // The strips' lists are patched where they lie, so the draw side reaches them through the
            // region of the whole persistent image.
            const uint64_t words = mData.mPersistent.GetImageSize() / 4;
            // The image size must be positive and within the limit for a region; otherwise none is
            // registered and the destructor finds -1 and has nothing to unregister. The limit is
            // tested on the 64-bit value before it is narrowed for the call.
            if (mData.mPersistent.GetImage() != nullptr && words > 0 && words <= MAX_COMMAND_REGION_WORDS)
                mData.mCommandRegion =
                    RegisterCommandRegion(mData.mPersistent.GetImage(), static_cast<uint32_t>(words));
            loaded = LoadMeshes() && LoadCollisionPrimitives();
        }
        if (loaded) {
            LoadParticleEffects();
            const tEntry lights = FindModelEntry(mOuter, "NumLightObjects");
            mData.mNumLightObjects = lights.Holds(4) ? lights.Word(0) : 0;
            mData.mLightObjects = FindModelEntry(mData.mPersistent, "LightObjects").mData;
            LoadAnimatedGeometry();
            const tEntry instanceHeaders = FindModelEntry(mData.mPersistent, "_INSTANCEHEADERS_");
            mData.mInstanceHeaders = instanceHeaders.mData;
            if (instanceHeaders)
                cSubmitRender::Instance().GetHWInstanceManager().Load(mOuter, mData.mPersistent, mData.mInstancing);
        }
    }
    if (loaded) {
        // These three run even when there are no scene records. Locators then get no bone and
        // matrix blends are refused, as the model has no nodes.
        loaded = LoadMatrixBlends() && LoadLocators() && LoadMirrors();
        mData.mBreakable = FindModelEntry(mData.mPersistent, "_BREAKABLE_").mData;
    }
    // Has to come after the materials have taken their references and must also happen when the
    // load failed, or the sets registered above would stay behind.
    if (haveValueSets) archives->UnloadBoundConstantSets(valueSets, takenSets);
    return loaded;
}

}  // namespace

// Puts the word together byte by byte with the lowest first, so it works at any alignment and on
// any machine: the bytes 01 02 00 00 give 0x0201, which is 513. The range is not checked; the
// caller must have made sure that offset + 4 lies within the entry.
uint32_t tModelEntry::Word(uint64_t offset) const {
    const uint8_t* bytes = mData + offset;
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// Copies one byte less than the name field and adds the terminator itself. The data pointer and
// the handle start out as none, to be filled when the buffers are loaded. The caller must have
// checked that the entry holds the record.
void DecodeBufferHeader(const tModelEntry& entry, uint64_t record, tBufferDescription& out) {
    std::memcpy(out.mName, entry.mData + record, sizeof(out.mName) - 1);
    out.mName[sizeof(out.mName) - 1] = '\0';
    out.mData = nullptr;
    out.mHandle = -1;
    out.mCount = entry.Int(record + 40);
    out.mElementSize = entry.Int(record + 44);
}

// The result points into the archive's own image, so it is good only while that image stays
// loaded. An entry can be found and still have size 0, which is why callers test the size apart
// from the presence.
tModelEntry FindModelEntry(cBigFile& archive, const char* name) {
    int32_t index = -1;
    if (name == nullptr || !archive.FindFile(name, &index)) return {};
    // Every caller expects a pointer into the image itself, and some write through it or keep it.
    // Data that the archive would have to unpack into a copy does not fit that and counts as
    // missing.
    if (archive.IsFileDataCopied(index)) {
        dbPrintf("Model entry %s is stored compressed and is read as missing\n", name);
        return {};
    }
    uint32_t size = 0;
    void* data = archive.GetFileData(index, &size);
    if (data == nullptr) return {};
    return {static_cast<uint8_t*>(data), size, index};
}

// Builds the name from the object, a blank and the suffix, and appends a number only if it is not
// negative: "door", "VBHeader" and 2 make "door VBHeader 2". A name longer than the buffer is cut
// short and then looked up as it stands.
tModelEntry FindModelEntryOf(cBigFile& archive, const char* object, const char* suffix, int32_t number) {
    char name[128];
    if (number >= 0)
        std::snprintf(name, sizeof(name), "%s %s %d", object, suffix, number);
    else
        std::snprintf(name, sizeof(name), "%s %s", object, suffix);
    return FindModelEntry(archive, name);
}

// The one-node record goes where its archive data goes: a model made in a heap of its own leaves
// nothing of itself in the primary heap.
tModelArchiveData::tModelArchiveData() : mOneNode(new (MAP_RENDER, ModelHeap(), ModelHeapMode()) tModelNode) {}

tModelArchiveData::~tModelArchiveData() {
    // The animations patched the meshes' lists and hold buffers beside the meshes'.
    ReleaseAnimatedGeometryManager(mAnimatedGeometry);
    // The meshes' lists lie in persistent.big and their buffers are the device's: they go first.
    if (mInstancing.mNumSections > 0) cSubmitRender::Instance().GetHWInstanceManager().Release(mInstancing);
    for (int32_t i = 0; i < mNumMeshes; ++i) delete mRenderMeshes[i];
    delete[] mRenderMeshes;
    for (cNextGenMesh* mesh : mCollisionRenderMeshes) delete mesh;
    cNextGenMesh::ReleaseCombinedVertexBuffers(mCombinedVertexBuffers, mNumCombinedVertexBuffers);
    cNextGenMesh::ReleaseCombinedIndexBuffers(mCombinedIndexBuffers, mNumCombinedIndexBuffers);
    if (mCommandRegion != -1) UnregisterCommandRegion(mCommandRegion);
    // Gives back the constant set references, which are known only from the materials and so must
    // be released before the array is deleted.
    for (int32_t i = 0; i < mNumMaterials; ++i) mMaterials[i].ReleaseConstants();
    delete[] mMaterials;
    FreePointerArray(ePointerArray::HWMaterial, reinterpret_cast<void**>(mMaterialTable));
    delete[] mTextureSlots;
    // Without the ownership bit the array lies in the persistent image or is a one-element member
    // of this object, and deleting it would corrupt the heap. The same holds for the next two.
    if (mOwnership & OWNS_BONE_HIERARCHY) delete[] mHierarchy;
    if (mOwnership & OWNS_BONE_MAP) delete[] mBoneMap;
    if (mOwnership & OWNS_NODE_RECORDS) delete[] mNodes;
    delete mOneNode;
    FreeBlob(mAnimationChannelInfo);
    FreeBlob(mAnimation);
    FreeBlob(mReverseAnimation);
    delete[] mCombinedVertexBuffers;
    delete[] mCombinedIndexBuffers;
    delete[] mMeshes;
    delete[] mCollisionMeshes;
    for (uint8_t* primitives : mCollisionPrimitives) delete[] primitives;
    delete[] mMatrixBlends;
    delete[] mLocators;
    delete[] mMirrors;
    // Comes near the end because mesh lists, names and in-place node arrays lie in this image. The
    // archive is unloaded first, and only then is the memory it was opened on freed.
    mPersistent.Unload();
    FreeMeshDataCopy(mPersistentCopy);
}

namespace {
void SetModelName(tModelArchiveData& data, const cBigFile& outer) {
    SafeStrCopy(data.mName, ModelFileName(outer.GetPath()), sizeof(data.mName));
}
}  // namespace

// Returns a pointer into the given path, just past its last slash of either kind, so "a/b\c.big"
// gives "c.big". Nothing is copied, and the result lives as long as the path does. A null path
// gives an empty name.
const char* ModelFileName(const char* path) {
    const char* name = path != nullptr ? path : "";
    for (const char* c = name; *c != '\0'; ++c)
        if (*c == '/' || *c == '\\') name = c + 1;
    return name;
}

// Folder and letter case do not matter: "Data/Truck.BIG" and "truck.big" hash alike. Only the
// letters A to Z are lowered, independent of the locale. A name longer than the buffer is hashed
// by its first 256 characters.
uint32_t GetModelNameHash(const char* path) {
    const char* name = ModelFileName(path);
    char lower[256];
    size_t length = 0;
    for (; name[length] != '\0' && length < sizeof(lower); ++length) {
        const char c = name[length];
        lower[length] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return HashDataCrc(lower, length);
}

// Replaces all but the last three characters with the prefix: "head_01" with prefix "bob" becomes
// "bob_01". Names that begin with '~', contain the spared text or have fewer than three characters
// stay as they are.
void RenameTextureSlot(char (&name)[tTextureSlot::NAME_LENGTH], const char* prefix, const char* spared) {
    if (prefix == nullptr || name[0] == '~' || (spared != nullptr && std::strstr(name, spared) != nullptr)) return;
    const size_t length = std::strlen(name);
    if (length < 3) return;
    // The new name is built in a second buffer because its ending is read from the old one. The
    // buffer starts zeroed and is copied back whole, so nothing of the old name remains behind the
    // terminator.
    char renamed[tTextureSlot::NAME_LENGTH] = {};
    std::snprintf(renamed, sizeof(renamed), "%s%s", prefix, name + length - 3);
    std::memcpy(name, renamed, sizeof(renamed));
}

// Loads into a fresh data object and hands it to the model only on success. After a failure the
// model has not been given new data, though its bounding box may already have been set. A
// malformed part does not count as failure; false means that memory ran out.
bool LoadModelResource(cModel& model, cBigFile& outer, eMemAnalysisPool pool, void* persistent, uint32_t persistentSize,
                       const char* texturePrefix, uint32_t flags) {
    tModelArchiveData* data = new (pool, ModelHeap(), ModelHeapMode(), 16) tModelArchiveData;
    if (data == nullptr) return false;
    data->mPool = pool;
    SetModelName(*data, outer);
    cModelLoader loader(model, *data, outer, texturePrefix, "generic", flags);
    if (!loader.Load(persistent, persistentSize)) {
        dbPrintf("Model %s could not be loaded: out of memory\n", outer.GetPath());
        delete data;
        return false;
    }
    model.AdoptArchiveData(data);
    // The bulk vertex and index data is in the device buffers now, so the outer image can go, unless the
    // caller keeps it.
    if (persistent == nullptr && (flags & (LOAD_CALLER_KEEPS_MEMORY | LOAD_ASYNCHRONOUS)) == 0) outer.Release();
    return true;
}

// Replaces the data of a loaded model while materials and texture slots keep their addresses, as
// other code may point at them. The new archive is loaded completely beside the old data and
// compared before the old data is changed, so a refusal leaves the old arrays as they were.
bool ReloadModelResource(cModel& model, cBigFile& outer, void* persistent, uint32_t persistentSize,
                         const char* texturePrefix) {
    tModelArchiveData* old = model.GetArchiveData();
    if (old == nullptr) return false;
    if (model.GetInstanceCount() > 0) {
        // The instances point at the loaded data the reload would free.
        dbPrintf("Model %s: %d live instances read the loaded model; the reload is refused\n", outer.GetPath(),
                 model.GetInstanceCount());
        return false;
    }
    tModelArchiveData* fresh = new (old->mPool, ModelHeap(), ModelHeapMode(), 16) tModelArchiveData;
    if (fresh == nullptr) return false;
    fresh->mPool = old->mPool;
    SetModelName(*fresh, outer);
    cModelLoader loader(model, *fresh, outer, texturePrefix, "generic_eye", 0);
    bool same = loader.Load(persistent, persistentSize);
    // The kept arrays are written element by element with the new values, so their lengths must
    // agree. The other counts are compared as well, so that indices into nodes, meshes, locators
    // and collision primitives remain valid after the change.
    same = same && fresh->mNumMaterials == old->mNumMaterials && fresh->mNumTextureSlots == old->mNumTextureSlots &&
           fresh->mNumNodes == old->mNumNodes && fresh->mNumMeshes == old->mNumMeshes &&
           fresh->mNumCollisionMeshes == old->mNumCollisionMeshes && fresh->mNumLocators == old->mNumLocators;
    for (int32_t kind = 0; same && kind < NUM_COLLISION_PRIMITIVE_KINDS; ++kind)
        same = fresh->mCollisionPrimitiveCounts[kind] == old->mCollisionPrimitiveCounts[kind];
    if (!same) {
        dbPrintf("Model %s: the new archive's counts differ from the loaded model's; the reload is refused\n",
                 outer.GetPath());
        delete fresh;
        return false;
    }
    // The materials and texture slots others point at keep their storage and take the new values; the
    // rest of the model is the new archive's.
    for (int32_t i = 0; i < old->mNumTextureSlots; ++i) old->mTextureSlots[i] = fresh->mTextureSlots[i];
    for (int32_t i = 0; i < old->mNumMaterials; ++i) {
        tHWMaterial& target = old->mMaterials[i];
        tHWMaterial& source = fresh->mMaterials[i];
        // The old constants have to be released before mConstants is overwritten below, or their
        // references would be lost.
        target.ReleaseConstants();
        // Loading queued the new material under its own address, and that array is given up at the
        // end of the reload. The kept material is queued in its place.
        cSubmitRender::Instance().RemoveQueuedMaterial(&source);
        target.mNumber = source.mNumber;
        target.mEnvironment = source.mEnvironment;
        target.mNumTextureSlots = source.mNumTextureSlots;
        // Moves the pointer to the same index in the kept slots: a source at the fresh slot 3
        // becomes old slot 3. This must be done before the arrays are swapped, while both bases
        // still belong to their own data.
        target.mTextureSlots =
            source.mTextureSlots ? old->mTextureSlots + (source.mTextureSlots - fresh->mTextureSlots) : nullptr;
        // The reference moves with the value. Leaving NO_CONSTANTS behind keeps it from being
        // released a second time when the source array is destroyed.
        target.mConstants = std::exchange(source.mConstants, tHWMaterial::NO_CONSTANTS);
        cSubmitRender::Instance().QueueMaterialBuild(&target);
    }
    // The new table (which the new meshes read) points at the kept materials.
    std::swap(old->mMaterials, fresh->mMaterials);
    // After both swaps the kept arrays belong to the new data, and the old object holds the fresh
    // arrays, which it then frees in its own destructor.
    std::swap(old->mTextureSlots, fresh->mTextureSlots);
    for (int32_t i = 0; i < fresh->mNumMaterials; ++i)
        fresh->mMaterialTable[fresh->mMaterials[i].mNumber - 1] = &fresh->mMaterials[i];
    model.AdoptArchiveData(fresh);
    return true;
}

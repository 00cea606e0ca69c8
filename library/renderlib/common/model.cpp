// Model resources and the instances made from them.
#include "library/renderlib/common/model.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/animationposer.h"
#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/factorypools.h"
#include "library/renderlib/common/model_local.h"
#include "library/renderlib/common/modelarchive.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/renderlib/common/transmodel.h"
#include "library/renderlib/nextgen/hwinstancemanager.h"
#include "library/renderlib/nextgen/nextgenmesh.h"
#include "library/renderlib/nextgen/shaderarchives.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/timer.h"

// ---- The render library's random stream ----

namespace {
// Started as a random stream is, from the clock; SeedRenderRand sets it the way SeedRand does.
cRandomGenerator gRenderRandom;

// Holds loaded models and the instances made from them. A loaded model owns its archive data and
// inverse bind matrices; an instance points at both, counts itself on its source and adds its own
// pose, boxes and mesh flags. A source released early therefore stays until its last instance
// leaves. A root matrix and the joints give the pose buffer's matrices, and the world boxes can be
// computed from those. Texture changes walk the strips' draw infos through ForEachMesh, while
// environment constants are built from a locked queue of waiting materials.
int32_t CurrentFrameNumber() { return static_cast<int32_t>(cSubmitRender::Instance().GetFrameNumber()); }
}  // namespace

namespace modelinternal {
// Before the library's pools exist the array comes from the heap instead. Callers give back either
// kind through FreePointerArray, so they need not remember which they got. On the heap path a
// count of 0 or less gives null.
void** TakePointerArray(ePointerArray kind, int32_t count, eMemAnalysisPool pool) {
    if (AreRenderLibraryPoolsInitialised()) return AllocatePointerArray(kind, count);
    const size_t bytes = static_cast<size_t>(count > 0 ? count : 0) * sizeof(void*);
    return bytes > 0 ? reinterpret_cast<void**>(new (pool, 0, MEM_PERM, 16) unsigned char[bytes]) : nullptr;
}

void* TakeDrawInfoArray(int32_t count, eMemAnalysisPool pool) {
    if (AreRenderLibraryPoolsInitialised()) return AllocateDrawInfoArray(count);
    // The heap path hands out raw bytes, not constructed records; CopyCommands writes every record
    // before a strip is pointed at it.
    const size_t bytes = static_cast<size_t>(count > 0 ? count : 0) * sizeof(tHWDrawInfo);
    return bytes > 0 ? new (pool, 0, MEM_PERM, 16) unsigned char[bytes] : nullptr;
}
}  // namespace modelinternal

uint32_t RenderRand() {
    // The new state is also the number returned, so seeding with the same value repeats the same
    // sequence.
    gRenderRandom.mState = RandomStep(gRenderRandom.mState);
    return gRenderRandom.mState;
}

void SeedRenderRand(uint32_t seed) {
    // Keeps 31 bits and never stores 0: the seeds 0 and 0x80000000 both start the stream at 1.
    const uint32_t state = seed & 0x7FFFFFFFu;
    gRenderRandom.mState = state == 0 ? 1 : state;
}

// ---- Loaded model ----

cModel::cModel(int32_t numMaterials, int32_t numNodes)
    : mNumMaterials(numMaterials < 0 ? 0 : (numMaterials > MAX_MATERIALS ? MAX_MATERIALS : numMaterials)),
      mNumNodes(numNodes < 0 ? 0 : numNodes) {}

cModel::~cModel() {
    // The two kinds own different things. An instance only points at the archive data, so it must
    // take the first path and leave that data to its source.
    if (mIsInstance) {
        ReleaseInstance();
        return;
    }
    ReleaseLoadedData();
}

void ReleaseLoadedModel(cModel* model) {
    if (model == nullptr) return;
    if (model->mInstanceCount > 0) {
        // Instances still read this model and its data: it stays until the last of them goes.
        dbAssertFailed("0 == model->mInstanceCount", "library/renderlib/common/model", __LINE__);
        dbPrintf("[RL] model %s released with %d live instances: it goes with the last one\n", model->mName,
                 model->mInstanceCount);
        // The caller has given the model up either way. From here LeaveSource deletes it when the
        // instance count reaches 0.
        model->mOrphaned = true;
        return;
    }
    delete model;
}

void cModel::ReleaseLoadedData() {
    if (mInstanceCount > 0) {
        // Destroyed in place under live instances (a caller's fault): its data is left to them.
        dbAssertFailed("0 == mInstanceCount", "library/renderlib/common/model", __LINE__);
        mArchiveData = nullptr;
        mOwnNodeMatrices = nullptr;
        return;
    }
    delete[] mOwnNodeMatrices;
    mOwnNodeMatrices = nullptr;
    // This pointed into the matrices just deleted, as mAnimatedGeometry below points into the
    // archive data, so both are cleared with their owners.
    mNodeMatrices = nullptr;
    delete mArchiveData;
    mArchiveData = nullptr;
    mAnimatedGeometry = nullptr;
}

cModel::cModel(cModel&& other) noexcept { MoveLoadedFrom(other); }

cModel& cModel::operator=(cModel&& other) noexcept {
    if (this != &other) {
        ReleaseLoadedData();
        MoveLoadedFrom(other);
    }
    return *this;
}

void cModel::MoveLoadedFrom(cModel& other) {
    // Only a loaded model moves: an instance's arrays may live inside it, and its source counts it.
    if (mIsInstance || other.mIsInstance) {
        dbAssertFailed("!mIsInstance && !other.mIsInstance", "library/renderlib/common/model", __LINE__);
        return;
    }
    if (other.mInstanceCount > 0) {
        dbAssertFailed("0 == other.mInstanceCount", "library/renderlib/common/model", __LINE__);
        return;
    }
    CopySharedPart(other);
    // The exchange empties the other model's owning pointers, so that only one of the two ever
    // deletes the data.
    mArchiveData = std::exchange(other.mArchiveData, nullptr);
    mOwnNodeMatrices = std::exchange(other.mOwnNodeMatrices, nullptr);
    for (int32_t i = 0; i < MAX_MATERIALS; ++i) mMaterialData[i] = other.mMaterialData[i];
    other.mNodeMatrices = nullptr;
    other.mAnimatedGeometry = nullptr;
}

void cModel::CopySharedPart(const cModel& source) {
    // Copies pointers and counts, not the tables behind them: those stay with the source, so the
    // copy may be used only as long as the source's data lives. mMaterialData is not part of this;
    // a caller that wants it copies it separately.
    mFlags = source.mFlags;
    mBoxHalfExtents = source.mBoxHalfExtents;
    mNumMaterials = source.mNumMaterials;
    mNumNodes = source.mNumNodes;
    mNodes = source.mNodes;
    mLocators = source.mLocators;
    mNumLocators = source.mNumLocators;
    mAnimationRecords = source.mAnimationRecords;
    mNumAnimationRecords = source.mNumAnimationRecords;
    mMeshes = source.mMeshes;
    mNumMeshes = source.mNumMeshes;
    mRenderMeshes = source.mRenderMeshes;
    mHierarchy = source.mHierarchy;
    mBoneMap = source.mBoneMap;
    mNumHWMaterials = source.mNumHWMaterials;
    mMaterialTable = source.mMaterialTable;
    mTotalStrips = source.mTotalStrips;
    mTotalCommandWords = source.mTotalCommandWords;
    mMirrors = source.mMirrors;
    mNumMirrors = source.mNumMirrors;
    mAnimationChannelInfo = source.mAnimationChannelInfo;
    mAnimation = source.mAnimation;
    mReverseAnimation = source.mReverseAnimation;
    mOwnership = source.mOwnership;
    mNodeMatrices = source.mNodeMatrices;
    mAnimatedGeometry = source.mAnimatedGeometry;
    std::memcpy(mName, source.mName, sizeof(mName));
    // The data stays the loaded model's: an instance only points at it.
    if (mIsInstance) mArchiveData = source.mArchiveData;
}

void cModel::AdoptArchiveData(tModelArchiveData* data) {
    // The model takes ownership of the data. Adopting the data it already has must do nothing,
    // because the next step would delete what is about to be read.
    if (data == mArchiveData || mIsInstance) return;
    delete mArchiveData;
    mArchiveData = data;
    mAnimatedGeometry = nullptr;
    if (data == nullptr) return;
    mNumMaterials = data->mNumMaterials < MAX_MATERIALS ? data->mNumMaterials : MAX_MATERIALS;
    SetNodes(data->mNodes, data->mNumNodes);
    SetLocators(data->mLocators, data->mNumLocators);
    SetMeshes(data->mMeshes, data->mNumMeshes);
    mRenderMeshes = data->mRenderMeshes;
    mHierarchy = data->mHierarchy;
    mBoneMap = data->mBoneMap;
    // This count covers the whole hardware table, while mNumMaterials above is capped to what the
    // fixed mMaterialData array can hold. The two can therefore differ for a model with many
    // materials.
    mNumHWMaterials = data->mNumMaterials;
    mMaterialTable = data->mMaterialTable;
    mTotalStrips = data->mTotalStrips;
    mTotalCommandWords = data->mTotalCommandWords;
    mMirrors = data->mMirrors;
    mNumMirrors = data->mNumMirrors;
    // A blob without bytes becomes a null pointer here, so the code that builds a pose can test
    // the pointer alone to learn whether there is an animation.
    mAnimationChannelInfo = data->mAnimationChannelInfo.mData ? &data->mAnimationChannelInfo : nullptr;
    mAnimation = data->mAnimation.mData ? &data->mAnimation : nullptr;
    mReverseAnimation = data->mReverseAnimation.mData ? &data->mReverseAnimation : nullptr;
    mOwnership = data->mOwnership;
    mAnimatedGeometry = data->mAnimatedGeometry;
    if (data->mName[0] != '\0') SetName(data->mName);
    // New data: the inverse bind pose of the old one no longer fits. A skinned model (a bone hierarchy
    // over more than one node) is bound with its own, so that its pose skins against the bind pose.
    delete[] mOwnNodeMatrices;
    mOwnNodeMatrices = nullptr;
    mNodeMatrices = nullptr;
    if (mHierarchy != nullptr && mNumNodes > 1) AllocateNodeMatrices(0);
}

void cModel::SetName(const char* name) { SafeStrCopy(mName, name != nullptr ? name : "", NAME_LENGTH); }

// An instance points at its source's archive data, so its own allocations are counted in the same
// pool as the loaded model's.
eMemAnalysisPool cModel::GetPool() const { return mArchiveData ? mArchiveData->mPool : MAP_RENDER; }

tHWMaterial* cModel::GetHWMaterial(int32_t slot) const {
    if (!mMaterialTable || slot < 0 || slot >= mNumHWMaterials) return nullptr;
    return mMaterialTable[slot];
}

const tModelMaterialData* cModel::GetMaterialData() const {
    // An instance without its own copy reads the source's array directly, so later changes to the
    // loaded model show in it at once.
    if (mIsInstance && !mOwnMaterialData) return mSource != nullptr ? mSource->GetMaterialData() : nullptr;
    // An instance that was made without a source has no material data, even though the array
    // exists inside the object.
    return mIsInstance && mSource == nullptr ? nullptr : mMaterialData;
}

tModelMaterialData* cModel::GetMaterialData() {
    // On an instance without its own copy this hands out the loaded model's array. Writing through
    // it changes every other instance that shares that array.
    return const_cast<tModelMaterialData*>(static_cast<const cModel*>(this)->GetMaterialData());
}

namespace {
// A table of the model's: an empty one holds nothing.
template <typename tEntry>
void AssignTable(const tEntry*& table, int32_t& count, const tEntry* entries, int32_t n) {
    table = n > 0 ? entries : nullptr;
    count = n > 0 ? n : 0;
}
}  // namespace

void cModel::SetNodes(const tModelNode* nodes, int32_t count) {
    // The array is pointed at and not copied, here and in the other setters, so it must outlive
    // the model and its instances.
    mNodes = count > 0 ? nodes : nullptr;
    mNumNodes = count > 0 ? count : 0;
}
void cModel::SetLocators(const tModelLocator* locators, int32_t count) {
    AssignTable(mLocators, mNumLocators, locators, count);
}
void cModel::SetAnimationRecords(const tModelAnimationRecord* records, int32_t count) {
    AssignTable(mAnimationRecords, mNumAnimationRecords, records, count);
}
void cModel::SetMeshes(const tModelMesh* meshes, int32_t count) { AssignTable(mMeshes, mNumMeshes, meshes, count); }
void cModel::SetMaterials(tHWMaterial* const* table, int32_t count) {
    mMaterialTable = table != nullptr && count > 0 ? table : nullptr;
    // The count follows the stored table: a null table with a count of 4 leaves 0 slots, and
    // GetHWMaterial then returns null for all of them.
    mNumHWMaterials = mMaterialTable != nullptr ? count : 0;
}

int32_t cModel::GetNumAnimatedEntries() const {
    // Every texture slot of every material counts, whether or not it has an animation mode.
    // GetAnimatedEntry numbers the slots in the same order, so its valid indices run from 0 to
    // this count less 1.
    int32_t count = 0;
    for (int32_t slot = 0; slot < mNumHWMaterials; ++slot)
        if (const tHWMaterial* material = GetHWMaterial(slot); material != nullptr && material->mTextureSlots != nullptr)
            count += std::max(material->mNumTextureSlots, 0);
    return count;
}

tTextureSlot* cModel::GetAnimatedEntry(int32_t index) const {
    if (index < 0) return nullptr;
    for (int32_t slot = 0; slot < mNumHWMaterials; ++slot) {
        const tHWMaterial* material = GetHWMaterial(slot);
        if (material == nullptr || material->mTextureSlots == nullptr || material->mNumTextureSlots <= 0) continue;
        if (index < material->mNumTextureSlots) return &material->mTextureSlots[index];
        // The index becomes relative to the next material. With materials of 2 and 3 slots, index
        // 3 passes the first as 3 - 2 = 1 and gives the second slot of the second.
        index -= material->mNumTextureSlots;
    }
    return nullptr;
}

uint32_t cModel::GetAnimatedEntryKind(const tTextureSlot& entry) { return entry.mTextureState[modeldraw::SLOT_UV_MODE]; }

void cModel::SetAnimatedEntryRate(tTextureSlot& entry, float rate) {
    // The state words are integers, so the float is stored by its bits and not converted: a rate
    // of 1.0 is written as 0x3F800000 in both words.
    entry.mTextureState[modeldraw::SLOT_U_RATE] = std::bit_cast<uint32_t>(rate);
    entry.mTextureState[modeldraw::SLOT_V_RATE] = std::bit_cast<uint32_t>(rate);
}

const tModelNode* cModel::GetNode(int32_t index) const {
    return mNodes && index >= 0 && index < mNumNodes ? &mNodes[index] : nullptr;
}

int32_t cModel::FindNodeIndex(uint32_t nameHash) const {
    // The first node with the hash wins and no text is compared; FindNode is the stricter search
    // when the name itself is at hand.
    for (int32_t node = 0; mNodes && node < mNumNodes; ++node)
        if (mNodes[node].mNameHash == nameHash) return node;
    return -1;
}

const tModelLocator* cModel::GetLocator(int32_t index) const {
    return index >= 0 && index < mNumLocators ? &mLocators[index] : nullptr;
}

int32_t cModel::FindLocatorIndex(int32_t type, uint32_t nameHash) const {
    for (int32_t i = 0; i < mNumLocators; ++i) {
        const tModelLocator& locator = mLocators[i];
        // A negative type and the hash 0xFFFFFFFF each match anything. Passing both gives the
        // first locator, or -1 when the model has none.
        if ((type < 0 || locator.mType == type) && (nameHash == 0xFFFFFFFFu || locator.mNameHash == nameHash)) return i;
    }
    return -1;
}

const tModelAnimationRecord* cModel::GetAnimationRecord(int32_t index) const {
    return index >= 0 && index < mNumAnimationRecords ? &mAnimationRecords[index] : nullptr;
}

const tModelMesh* cModel::GetMesh(int32_t index) const {
    return index >= 0 && index < mNumMeshes ? &mMeshes[index] : nullptr;
}

int32_t cModel::FindNode(const char* name) const {
    if (name == nullptr || mNodes == nullptr) return -1;
    // The hash is the quick test. Where a node has its text, the comparison below separates two
    // names that happen to share a hash.
    const uint32_t hash = HashName(name);
    for (int32_t i = 0; i < mNumNodes; ++i) {
        const tModelNode& node = mNodes[i];
        // A record without its text (a builder's) is known by its hash alone.
        if (node.mNameHash == hash && (node.mName[0] == '\0' || std::strcmp(node.mName, name) == 0)) return i;
    }
    return -1;
}

namespace {
int32_t FindMeshByName(const tModelMesh* meshes, int32_t count, const char* name) {
    if (name == nullptr || meshes == nullptr) return -1;
    const uint32_t hash = HashName(name);
    for (int32_t i = 0; i < count; ++i) {
        const tModelMesh& mesh = meshes[i];
        // A record without its name text is accepted on the hash alone, the same rule FindNode
        // follows.
        if (mesh.mNameHash == hash && (mesh.mName == nullptr || std::strcmp(mesh.mName, name) == 0)) return i;
    }
    return -1;
}
}  // namespace

int32_t cModel::FindMeshIndex(const char* name) const { return FindMeshByName(mMeshes, mNumMeshes, name); }

int32_t cModel::FindCollisionMeshIndex(const char* name) const {
    if (mArchiveData == nullptr) return -1;
    // The index returned counts within the archive's collision meshes and must not be passed to
    // GetMesh, which reads mMeshes.
    return FindMeshByName(mArchiveData->mCollisionMeshes, mArchiveData->mNumCollisionMeshes, name);
}

const tModelMesh* cModel::FindCollisionMesh(const char* name) const {
    const int32_t index = FindCollisionMeshIndex(name);
    return index >= 0 ? &mArchiveData->mCollisionMeshes[index] : nullptr;
}

int32_t cModel::FindStripsWithTexture(const char* mesh, const char* texture, const tRenderStrip** out,
                                      int32_t capacity) const {
    // An unknown mesh name gives -1, which GetDrawMesh turns into null, so the search ends with 0
    // strips found.
    const cNextGenMesh* render = GetDrawMesh(FindMeshIndex(mesh));
    if (render == nullptr || out == nullptr || capacity <= 0) return 0;
    return render->FindStripsWithTexture(texture, out, capacity);
}

// ---- The drawing list ----

cNextGenMesh* cModel::GetDrawMesh(int32_t mesh) const {
    // Render meshes share their index with the records in mMeshes. An entry may be null even when
    // the index is in range, so callers test the result.
    return mRenderMeshes != nullptr && mesh >= 0 && mesh < mNumMeshes ? mRenderMeshes[mesh] : nullptr;
}

int32_t cModel::GetStripCount() const {
    int32_t strips = 0;
    for (int32_t i = 0; i < GetNumDrawMeshes(); ++i)
        if (const cNextGenMesh* mesh = mRenderMeshes[i]) strips += mesh->GetStripCount();
    return strips;
}

int32_t cModel::GetFirstStripOfMesh(int32_t mesh) const {
    // Strips are numbered through the whole model, mesh by mesh. With meshes of 2, 0 and 3 strips,
    // mesh 2 starts at strip 2; a mesh index past the end gives the total of 5.
    int32_t first = 0;
    for (int32_t i = 0; i < mesh && i < GetNumDrawMeshes(); ++i)
        if (const cNextGenMesh* render = mRenderMeshes[i]) first += render->GetStripCount();
    return first;
}

tHWDrawInfo* cModel::GetStripDrawInfo(int32_t strip) const {
    return mStripDrawInfos != nullptr && strip >= 0 && strip < mNumStrips ? mStripDrawInfos[strip] : nullptr;
}

bool cModel::IsTranslucentGroup() const { return (mOwnership & modelarchive::OWNS_TRANSLUCENT_GROUP) != 0; }

const tModelMirror* cModel::GetMirror(int32_t index) const {
    return mMirrors != nullptr && index >= 0 && index < mNumMirrors ? &mMirrors[index] : nullptr;
}

void cModel::SetStripTranslucency(uint32_t bit) {
    // The flags sit in strip records that belong to the meshes, so the change shows in the loaded
    // model and in all its instances.
    for (int32_t i = 0; i < GetNumDrawMeshes(); ++i) {
        cNextGenMesh* mesh = mRenderMeshes[i];
        for (int32_t s = 0; mesh != nullptr && s < mesh->GetStripCount(); ++s) {
            // The strip records are the mesh's; the flag word is what drawing reads of them.
            auto* strip = const_cast<tRenderStrip*>(mesh->GetStrip(s));
            uint32_t& flags = reinterpret_cast<uint32_t&>(strip->mWords[tRenderStrip::FLAGS]);
            // Only bit 0x1000 is replaced: passing 0x1000 sets it, passing 0 clears it, and the
            // other flags stay as they were.
            flags = (flags & ~0x1000u) | (bit & 0x1000u);
        }
    }
}

// ---- Node matrices ----

bool cModel::AllocateNodeMatrices(int32_t heap) {
    // Makes the inverse bind matrices in three passes: each node's local matrix, then its product
    // with the parent's, then the inverse. Instances are refused because they read their source's
    // matrices.
    if (mIsInstance || mNumNodes <= 0) return false;
    if (mInstanceCount > 0) {
        // The instances point at the matrices this would free.
        dbPrintf("[RL] model %s: %d live instances read its node matrices; they are not made again\n", mName,
                 mInstanceCount);
        return false;
    }
    delete[] mOwnNodeMatrices;
    mOwnNodeMatrices = new (GetPool(), heap, ModelHeapMode(), 16) MATRIX44[mNumNodes];
    mNodeMatrices = mOwnNodeMatrices;
    if (mOwnNodeMatrices == nullptr) return false;
    for (int32_t i = 0; i < mNumNodes; ++i) {
        const tModelNode* node = GetNode(i);
        mOwnNodeMatrices[i] = node != nullptr ? MATRIX44::FromScaleQuatTranslation(node->mScale, node->mBindRotation,
                                                                                   node->mBindTranslation)
                                              : MATRIX44{};
    }
    // Parents come first, so each parent's matrix is already in model space when its child is reached.
    for (int32_t i = 0; mHierarchy != nullptr && i < mNumNodes; ++i) {
        const tBoneHierarchyEntry& entry = mHierarchy[i];
        // A node without a valid parent keeps its local matrix, which for a root already is its
        // model-space matrix.
        if (entry.mNode < 0 || entry.mNode >= mNumNodes || entry.mParent < 0 || entry.mParent >= mNumNodes) continue;
        MATRIX44 product;
        MATRIX44::Multiply(mOwnNodeMatrices[entry.mParent], mOwnNodeMatrices[entry.mNode], product);
        // Multiplied into a separate matrix first, because the entry being replaced is also one of
        // the factors.
        mOwnNodeMatrices[entry.mNode] = product;
    }
    for (int32_t i = 0; i < mNumNodes; ++i) {
        const float determinant = mOwnNodeMatrices[i].Invert();
        // A nearly singular matrix inverts to entries that are not finite.
        bool finite = determinant != 0.0f && std::isfinite(determinant);
        for (int32_t e = 0; finite && e < 16; ++e) finite = std::isfinite(mOwnNodeMatrices[i].m[e]);
        if (!finite) {
            // A node that starts at zero scale has no inverse: it skins as if unposed.
            dbPrintf("[RL] model %s: node %d has a singular bind matrix; its inverse is identity\n", mName, i);
            mOwnNodeMatrices[i] = MATRIX44{};
        }
    }
    return true;
}

// ---- Instances ----

cModel::cModel(const cModel* source, bool withPose, bool ownMaterialData) {
    // Set before anything else, because CopySharedPart and GetMaterialData below behave
    // differently for an instance.
    mIsInstance = true;
    mOwnMaterialData = ownMaterialData;
    // An instance of an instance is one of its loaded model.
    if (source != nullptr && source->mIsInstance) source = source->mSource;
    // Without a source the instance stays empty: nothing is counted, no pose is built, and
    // LeaveSource later has nothing to undo.
    if (source == nullptr) return;
    mSource = source;
    mRandomValue = RenderRand();
    // From here the source may not free its data. LeaveSource takes this count back when the
    // instance is released or bound to another model.
    ++source->mInstanceCount;
    // For an instance this also brings the archive data pointer, from which GetPool chooses the
    // pool of all allocations in BuildInstance.
    CopySharedPart(*source);
    if (ownMaterialData)
        for (int32_t i = 0; i < MAX_MATERIALS; ++i) mMaterialData[i] = source->mMaterialData[i];
    BuildInstance(withPose);
}

void cModel::BuildInstance(bool withPose) {
    const eMemAnalysisPool pool = GetPool();
    // Points the strips at the meshes' own draw infos. This has to come before
    // MarkUVAnimatedStrips at the end, which sets its flags through these pointers.
    FillStripDrawInfos(nullptr);
    // Mesh entries: one per mesh, the single one inside the object.
    mNumMeshEntries = mNumMeshes;
    if (mNumMeshEntries == 1)
        mMeshEntries = &mOneMeshEntry;
    else if (mNumMeshEntries > 1)
        mMeshEntries = new (pool, ModelHeap(), ModelHeapMode()) tMeshInstanceEntry[mNumMeshEntries];
    // A failed allocation counts as no entries, so the loops over mNumMeshEntries never touch an
    // array that does not exist.
    if (mMeshEntries == nullptr) mNumMeshEntries = 0;
    mPerMeshBoxes = false;
    ResetBoxes();

    BuildPose(withPose);
    ComputeLocalBox();
    MarkUVAnimatedStrips();
}

void cModel::BuildPose(bool withPose) {
    if (withPose && mNumNodes > 0) {
        // The model's own animation, the game's keyed animations, a mesh that asks for one, or a single
        // node that is not at the origin: a poser. Otherwise the rest pose is the pose.
        bool needsPoser = mAnimation != nullptr || mNumNodes != 1 || mNumAnimationRecords > 0 ||
                          (mFlags & FLAG_ANIMATION_PLAYER) != 0;
        for (int32_t i = 0; i < mNumMeshes && !needsPoser; ++i)
            needsPoser = (mMeshes[i].mFlags & modelarchive::MDFLAG_ALWAYS_POSER) != 0;
        if (!needsPoser) {
            const tModelNode* node = GetNode(0);
            const QUAT r = node != nullptr ? node->mBindRotation : QUAT{};
            const COORD3 t = node != nullptr ? node->mBindTranslation : COORD3{0.0f, 0.0f, 0.0f};
            // A single node at rest needs no poser. No float other than 1 lies within 1e-20 of 1,
            // so the rotation test is exact; the translation may be off by about 1e-10. Written as
            // negated comparisons, both tests also ask for a poser when a value is not a number.
            needsPoser = !(std::fabs(r.w - 1.0f) < 1e-20f) || !(t.x * t.x + t.y * t.y + t.z * t.z < 1e-20f);
        }
        if (needsPoser) {
            mPoser = CreateAnimationPoser(mSource);
            if (mPoser != nullptr) {
                // The game turns a joint per node: a poser that could not hold them all is not used.
                if (mPoser->AllocateJoints(mNumNodes, ModelHeapMode()) != mNumNodes) {
                    dbPrintf("Model %s: no poser joints for its %d nodes\n", GetName(), mNumNodes);
                    ReleaseAnimationPoser(mPoser);
                } else if (mAnimation != nullptr) {
                    mPoser->PlayModelAnimation(mAnimation->mData, mAnimation->mSize);
                }
            }
        }
        // Made with or without a poser. When there is none, UpdatePose fills the buffer from the
        // rest pose instead of the joints.
        mPoseBuffer = CreateAnimationPoseBuffer(mSource);
        if (mPoseBuffer != nullptr) {
            mPoseBuffer->AllocateMatrices(mNumNodes);
            mPoseBuffer->SetFrameStamp(CurrentFrameNumber());
        }
    }

    // The joints the game turns and its node matrices in the world.
    if (mNumNodes > 0) {
        if (mPoser != nullptr && mPoser->GetJoints() != nullptr) {
            // The poser's own joints are used directly, so a joint turned by the game is the same
            // one that UpdatePose reads.
            mJoints = mPoser->GetJoints();
        } else {
            mJoints = new (GetPool(), ModelHeap(), ModelHeapMode()) tModelPoseJoint[mNumNodes];
            // Remembers that these joints belong to the model. Joints borrowed from the poser are
            // released with it and must not be deleted by ReleasePose.
            mOwnsJoints = mJoints != nullptr;
            for (int32_t i = 0; i < mNumNodes && mJoints != nullptr; ++i) {
                if (const tModelNode* node = GetNode(i)) {
                    mJoints[i].mRotation = node->mBindRotation;
                    mJoints[i].mTranslation = node->mBindTranslation;
                }
            }
        }
        // A second set of node matrices beside the pose buffer. SetWorldMatrix fills it from the
        // joints, and it is made even for an instance without a pose buffer.
        mOwnPose = new (GetPool(), ModelHeap(), ModelHeapMode()) MATRIX44[mNumNodes];
    }
    mPose = mOwnPose;
    if (mPoseBuffer != nullptr) {
        // The initial pose under an identity root; the first draw, in any frame, poses it again.
        UpdatePose(MATRIX44{}, true);
        mPoseStamp = -1;
    }
}

void cModel::ReleasePose() {
    if (mOwnsJoints) delete[] mJoints;
    // Cleared before the poser goes, since the joints may be the poser's and would vanish with it.
    mJoints = nullptr;
    mOwnsJoints = false;
    ReleaseAnimationPoser(mPoser);
    ReleaseAnimationPoseBuffer(mPoseBuffer);
    delete[] mOwnPose;
    mOwnPose = mPose = nullptr;
}

void cModel::FillStripDrawInfos(tHWDrawInfo* copies) {
    const int32_t strips = GetStripCount();
    // The pointer array is made again only when the strip count changes; otherwise just its
    // entries are rewritten. One strip uses the pointer inside the object and takes no array.
    if (strips != mNumStrips) {
        if (mStripDrawInfos != &mOneStripDrawInfo)
            FreePointerArray(ePointerArray::HWDrawInfo, reinterpret_cast<void**>(mStripDrawInfos));
        mStripDrawInfos = nullptr;
        mNumStrips = 0;
        if (strips == 1)
            mStripDrawInfos = &mOneStripDrawInfo;
        else if (strips > 1)
            mStripDrawInfos = reinterpret_cast<tHWDrawInfo**>(
                modelinternal::TakePointerArray(ePointerArray::HWDrawInfo, strips, GetPool()));
        // The count is still 0 here, so a failed allocation makes GetStripDrawInfo return null for
        // every strip.
        if (mStripDrawInfos == nullptr) return;
        mNumStrips = strips;
    }
    // Counts strips across all meshes, the same numbering as GetFirstStripOfMesh. A set of copies
    // must hold its records in this order too, because the entry at this position points at the
    // copy with the same number.
    int32_t at = 0;
    for (int32_t m = 0; m < GetNumDrawMeshes(); ++m) {
        cNextGenMesh* mesh = mRenderMeshes[m];
        for (int32_t s = 0; mesh != nullptr && s < mesh->GetStripCount() && at < mNumStrips; ++s, ++at)
            mStripDrawInfos[at] = copies != nullptr ? &copies[at] : const_cast<tHWDrawInfo*>(mesh->GetDrawInfo(s));
    }
}

void cModel::ResetBoxes() {
    mWorldBox = tModelBox{};
    for (int32_t i = 0; i < mNumMeshEntries; ++i) mMeshEntries[i].mWorldBox = tModelBox{};
    // Forgets which pose stamp and which root the boxes belong to, so the next query computes them
    // again.
    mBoxStamp = -1;
    mHasRootMatrix = false;
}

void cModel::ComputeLocalBox() {
    mLocalBox = tModelBox{};
    for (int32_t i = 0; i < mNumMeshes; ++i) {
        const tModelMesh& mesh = mMeshes[i];
        // Collision meshes are left out, so the box covers only the other meshes, in model space
        // before any node matrix is applied.
        if (!mesh.mCollision) mLocalBox.Add(tModelBox{mesh.mBoxMin, mesh.mBoxMax});
    }
}

void cModel::MarkUVAnimatedStrips() {
    // Bits are only added: a mode in slot 0 sets bit 17 (0x20000) and one in slot 7 sets bit 24.
    // While the strips still use the meshes' own draw infos the bits land in shared records, where
    // setting them again changes nothing.
    int32_t at = 0;
    for (int32_t m = 0; m < GetNumDrawMeshes(); ++m) {
        const cNextGenMesh* mesh = mRenderMeshes[m];
        for (int32_t s = 0; mesh != nullptr && s < mesh->GetStripCount(); ++s, ++at) {
            tHWDrawInfo* info = GetStripDrawInfo(at);
            const tRenderStrip* strip = mesh->GetStrip(s);
            const tHWMaterial* material =
                strip != nullptr ? GetHWMaterial(strip->mWords[tRenderStrip::MATERIAL]) : nullptr;
            if (info == nullptr || material == nullptr || material->mTextureSlots == nullptr) continue;
            // Texture state word 5 is the slot's UV animation mode; the node flags carry it from bit 17.
            for (int32_t slot = 0; slot < material->mNumTextureSlots && slot < 8; ++slot)
                if (material->mTextureSlots[slot].mTextureState[5] != 0) info->mNodeFlags |= 1u << (17 + slot);
        }
    }
}

void cModel::ReleaseInstance() {
    ReleasePose();
    // The single pointer inside the object did not come from an allocation and must not be given
    // back.
    if (mStripDrawInfos != &mOneStripDrawInfo)
        FreePointerArray(ePointerArray::HWDrawInfo, reinterpret_cast<void**>(mStripDrawInfos));
    mStripDrawInfos = nullptr;
    mNumStrips = 0;
    if (mMeshEntries != &mOneMeshEntry) delete[] mMeshEntries;
    mMeshEntries = nullptr;
    mNumMeshEntries = 0;
    // Comes last, because leaving may delete the loaded model. mSource is already null by the time
    // that happens.
    LeaveSource(std::exchange(mSource, nullptr));
}

namespace {
constexpr int32_t DRAWN_FRAMES = 2;  // the frame being drawn and the one queued behind it

class cOrphanRelease : public cSubmitRender::cDeferredDelete {
public:
    explicit cOrphanRelease(cModel* model) : mModel(model) {}
    // The release queue only has to delete this record; the orphaned model goes with it.
    ~cOrphanRelease() override { delete mModel; }

private:
    cModel* mModel;
};
}  // namespace

void cModel::LeaveSource(const cModel* source) {
    // The count drops for every instance that leaves. Only the last one of a model marked orphaned
    // goes on; a model that was not released yet stays with its owner.
    if (source == nullptr || --source->mInstanceCount != 0 || !source->mOrphaned) return;
    // A loaded model released before its instances left its data to the last of them; the draw thread
    // may still draw its meshes.
    auto* orphan = const_cast<cModel*>(source);
    auto* release = new (MAP_RENDER, 0, MEM_PERM) cOrphanRelease(orphan);
    if (release != nullptr && cSubmitRender::Instance().QueueMemoryRelease(release, DRAWN_FRAMES)) return;
    dbPrintf("[RL] model %s: no room to defer its release; waiting for the draws\n", source->mName);
    cDrawRender::WaitForAllDrawsFinished();
    // A record that exists deletes the model in its destructor, so the model is deleted directly
    // only when no record could be made.
    if (release != nullptr)
        delete release;
    else
        delete orphan;
}

cModel* cModel::CreateInstance(bool withPose) const {
    // An instance answers null here, although the constructor itself would accept it and go back
    // to its loaded model.
    if (mIsInstance) return nullptr;
    return new (GetPool(), ModelHeap(), ModelHeapMode()) cModel(this, withPose);
}

cModel* cModel::CreateMaterialInstance(bool withPose) const {
    if (mIsInstance) return nullptr;
    return new (GetPool(), ModelHeap(), ModelHeapMode()) cMaterialModel(this, withPose);
}

cModel* cModel::CreateCommandCopyInstance(bool withPose) const {
    if (mIsInstance) return nullptr;
    return new (GetPool(), ModelHeap(), ModelHeapMode()) cCommandCopyModel(this, withPose);
}

tHWDrawInfo* cModel::GetCopiedDrawInfos(int32_t* count) {
    // Only a command copy has draw infos of its own; any other kind reports none, and the count is
    // written even then.
    if (count != nullptr) *count = 0;
    return nullptr;
}

void cModel::Rebind(const cModel* source) {
    if (!mIsInstance || source == nullptr || source->mIsInstance) return;
    // The new source is counted before the old one is left. Rebinding to the model already in use
    // then goes from 1 to 2 and back to 1, and never reaches the 0 that could release it.
    ++source->mInstanceCount;
    LeaveSource(std::exchange(mSource, source));
    // Kept before CopySharedPart overwrites the count, to tell below whether the new skeleton has
    // the same number of nodes.
    const int32_t nodes = mNumNodes;
    CopySharedPart(*source);
    // The strips go back to the new meshes' own draw infos. A command copy redirects them to its
    // copies after this method returns.
    FillStripDrawInfos(nullptr);
    // The mesh entries follow the new mesh count.
    if (mNumMeshEntries != mNumMeshes) {
        // New entries are made only when the mesh count differs. With an equal count the old
        // entries stay, and with them their hidden and pass flags.
        if (mMeshEntries != &mOneMeshEntry) delete[] mMeshEntries;
        mMeshEntries = nullptr;
        mNumMeshEntries = mNumMeshes;
        if (mNumMeshEntries == 1)
            mMeshEntries = &mOneMeshEntry;
        else if (mNumMeshEntries > 1)
            mMeshEntries = new (GetPool(), ModelHeap(), ModelHeapMode()) tMeshInstanceEntry[mNumMeshEntries];
        if (mMeshEntries == nullptr) mNumMeshEntries = 0;
    }
    if (nodes != mNumNodes) {
        // Another skeleton: the pose is made again for it (with a pose buffer when there was one).
        const bool withPose = mPoseBuffer != nullptr;
        ReleasePose();
        BuildPose(withPose);
    } else {
        if (mPoseBuffer != nullptr) mPoseBuffer->Rebind(source);
        if (mPoser != nullptr) {
            // The old source's own animation goes with it; the new source's starts as at construction.
            mPoser->Rebind(source);
            if (mAnimation != nullptr) mPoser->PlayModelAnimation(mAnimation->mData, mAnimation->mSize);
        }
    }
    ResetBoxes();
    ComputeLocalBox();
    MarkUVAnimatedStrips();
}

// ---- Pose ----

void cModel::UpdatePose(const MATRIX44& world, bool force) {
    if (mPoseBuffer == nullptr) return;
    const int32_t frame = CurrentFrameNumber();
    // Poses once per frame unless forced, so the first root matrix of a frame stands and a later
    // call with another one changes nothing.
    if (!force && mPoseStamp == frame) return;
    mPoseStamp = frame;
    if (mPoser != nullptr)
        mPoseBuffer->SetFromJoints(world, mPoser->GetJoints(), mPoser->GetJointCount());
    else {
        // Without a poser there are no joints to apply: the buffer returns to the rest pose and
        // only the root matrix moves it.
        mPoseBuffer->ResetToRestPose();
        mPoseBuffer->ComputeModelMatrices(world);
    }
    // Uses the matrices just computed, so it must follow both branches. mNodeMatrices holds the
    // inverse bind matrices and is null for a model that was never given any.
    mPoseBuffer->BuildSkinningMatrices(mNodeMatrices, mSource);
    mPoseBuffer->SetFrameStamp(frame);
}

void cModel::SetWorldMatrix(const MATRIX44& world, bool force, bool keepStamp) {
    mWorldMatrix = world;
    if (mPose != nullptr) {
        for (int32_t i = 0; i < mNumNodes; ++i) {
            const MATRIX44 local = MATRIX44::FromQuatTranslation(mJoints[i].mRotation, mJoints[i].mTranslation);
            const tModelNode* node = GetNode(i);
            // Parents come before their children, so a parent's matrix is already this frame's.
            const int32_t parent = node ? node->mParent : -1;
            // A parent that does not come earlier in the list falls back to the world matrix,
            // because its own matrix has not been computed in this pass yet.
            const MATRIX44& root = parent >= 0 && parent < i ? mPose[parent] : world;
            MATRIX44::Multiply(root, local, mPose[i]);
        }
    }
    if (mPoseBuffer == nullptr) return;
    UpdatePose(world, force);
    // Without the stamp a later UpdatePose in the same frame poses again, perhaps under another
    // root. Passing keepStamp holds this pose for the rest of the frame.
    if (!keepStamp) mPoseStamp = -1;
}

const MATRIX44* cModel::SetNodeMatrix(const MATRIX44& matrix, int32_t mesh) {
    // Not forced: when the frame is already posed the given matrix has no effect on the pose and
    // serves only as the fallback below.
    UpdatePose(matrix, false);
    const cNextGenMesh* render = GetDrawMesh(mesh);
    const tRenderStrip* strip = render != nullptr && render->GetStripCount() > 0 ? render->GetStrip(0) : nullptr;
    // The first strip's node stands for the whole mesh. Without a strip the index is -1.
    const int32_t node = strip != nullptr ? strip->mWords[tRenderStrip::FIRST_NODE_MATRIX] : -1;
    const MATRIX44* result = mPoseBuffer != nullptr ? mPoseBuffer->GetMatrix(node) : nullptr;
    if (result != nullptr) return result;
    // A mesh without strips, outside the model, or a node the pose does not have: the root.
    mRootMatrix = matrix;
    // Points at a member, so the result holds only until the root matrix is next set on this
    // instance.
    return &mRootMatrix;
}

bool cModel::PlayOwnAnimation(bool reverse) {
    const tModelBlob* animation = reverse ? mReverseAnimation : mAnimation;
    // Without a poser nothing can play, and an animation the model does not have is refused,
    // leaving whatever is playing untouched.
    if (mPoser == nullptr || animation == nullptr || animation->mData == nullptr) return false;
    return mPoser->PlayModelAnimation(animation->mData, animation->mSize);
}

bool cModel::IsPlayingOwnAnimation() const {
    // Answers for the reverse animation only, by comparing the address of the bytes the poser
    // plays with those of mReverseAnimation.
    return mPoser != nullptr && mReverseAnimation != nullptr && mReverseAnimation->mData != nullptr &&
           mPoser->GetModelAnimationBytes() == mReverseAnimation->mData;
}

// ---- Boxes ----

void tModelBox::Add(const tModelBox& other) {
    mMin = {std::min(mMin.x, other.mMin.x), std::min(mMin.y, other.mMin.y), std::min(mMin.z, other.mMin.z)};
    mMax = {std::max(mMax.x, other.mMax.x), std::max(mMax.y, other.mMax.y), std::max(mMax.z, other.mMax.z)};
}

tModelBox tModelBox::Transformed(const MATRIX44& matrix) const {
    // An empty box stays empty instead of turning into a box around its transformed corners.
    if (IsEmpty()) return tModelBox{};
    tModelBox out;
    for (int32_t corner = 0; corner < 8; ++corner) {
        // Bits 0, 1 and 2 of the corner number choose the maximum in x, y and z: corner 5 is (max
        // x, min y, max z). All eight are needed because a rotation can make any of them an
        // extreme. The result is aligned to the axes, so a square of side 1 turned by 45 degrees
        // gives a box about 1.41 wide.
        const COORD3 p{corner & 1 ? mMax.x : mMin.x, corner & 2 ? mMax.y : mMin.y, corner & 4 ? mMax.z : mMin.z};
        const COORD3 q = matrix.TransformPoint(p);
        out.Add(tModelBox{q, q});
    }
    return out;
}

const tModelBox& cModel::SetRootMatrix(const MATRIX44& root, bool force) {
    // The matrices are compared byte by byte. A difference such as 0.0 against -0.0 only costs a
    // computation that was not needed.
    if (!force && mHasRootMatrix && std::memcmp(&root, &mRootMatrix, sizeof(MATRIX44)) == 0) return mWorldBox;
    mRootMatrix = root;
    mHasRootMatrix = true;
    ++mWorldBoxComputations;
    // Every mesh box goes under the same root here, while GetWorldBox uses the matrix of each
    // mesh's own node.
    if (mPerMeshBoxes && mMeshEntries != nullptr) {
        mWorldBox = tModelBox{};
        for (int32_t i = 0; i < mNumMeshEntries; ++i) {
            const tModelMesh& mesh = mMeshes[i];
            mMeshEntries[i].mWorldBox = tModelBox{mesh.mBoxMin, mesh.mBoxMax}.Transformed(root);
            mWorldBox.Add(mMeshEntries[i].mWorldBox);
        }
        return mWorldBox;
    }
    mWorldBox = mLocalBox.Transformed(root);
    return mWorldBox;
}

const tModelBox& cModel::GetWorldBox(const cAnimationPoseBuffer* pose, bool force) {
    // Without a pose the last computed box stands, wherever it came from.
    if (pose == nullptr) return mWorldBox;
    // The box is tied to the stamp of the pose buffer: asked twice for the same stamp it is
    // computed once. A caller that changed the pose without a new stamp has to force it.
    if (!force && pose->GetFrameStamp() == mBoxStamp) return mWorldBox;
    mBoxStamp = pose->GetFrameStamp();
    ++mWorldBoxComputations;
    mWorldBox = tModelBox{};
    if (!mPerMeshBoxes) {
        // The whole model under the box node's matrix (the first node when none is set).
        mWorldBox = mLocalBox.Transformed(pose->GetRenderMatrix44(mBoxNode >= 0 ? mBoxNode : 0));
        return mWorldBox;
    }
    for (int32_t i = 0; i < mNumMeshEntries; ++i) {
        const tModelMesh& mesh = mMeshes[i];
        mMeshEntries[i].mWorldBox =
            tModelBox{mesh.mBoxMin, mesh.mBoxMax}.Transformed(pose->GetRenderMatrix44(mesh.mNode));
        mWorldBox.Add(mMeshEntries[i].mWorldBox);
    }
    return mWorldBox;
}

const tModelBox& cModel::GetMeshWorldBox(int32_t mesh, const cAnimationPoseBuffer* pose) {
    // A lasting empty box, so that a reference can be returned for a mesh index out of range.
    static const tModelBox empty;
    // This refreshes the entries only while mPerMeshBoxes is set. Otherwise the mesh's box is the
    // one SetRootMatrixForMesh last stored, or the empty one left by ResetBoxes.
    GetWorldBox(pose, false);
    const tMeshInstanceEntry* entry = GetMeshEntry(mesh);
    return entry != nullptr ? entry->mWorldBox : empty;
}

const tModelBox& cModel::SetRootMatrixForMesh(int32_t mesh, const MATRIX44& matrix) {
    static const tModelBox empty;
    tMeshInstanceEntry* entry = GetMeshEntry(mesh);
    if (entry == nullptr) return empty;
    const tModelMesh& record = mMeshes[mesh];
    // Only this mesh's box changes; the model's mWorldBox does not take it in.
    entry->mWorldBox = tModelBox{record.mBoxMin, record.mBoxMax}.Transformed(matrix);
    return entry->mWorldBox;
}

// ---- Name patterns and mesh entries ----

uint64_t GetNamePatternMask(const tNamePatternMask* table, int32_t count, const char* name) {
    if (table == nullptr || name == nullptr) return 0;
    uint64_t mask = 0;
    uint64_t fallback = 0;
    for (int32_t i = 0; i < count; ++i) {
        const char* pattern = table[i].mPattern != nullptr ? table[i].mPattern : "";
        const uint64_t entry = (static_cast<uint64_t>(table[i].mMaskHigh) << 32) | table[i].mMaskLow;
        if (pattern[0] == '*') {
            // A pattern that begins with '*' applies only when the other entries leave the mask at
            // 0. If there are several, the last one counts.
            fallback = entry;
            continue;
        }
        // Tries the comma-separated items in turn; one match is enough for the entry. For the
        // pattern "door,win*" and the name "window_1", "door" fails, the scan moves past the comma
        // and "win" matches.
        for (const char* item = pattern;;) {
            // The item's characters up to its ',' or its '*' must begin the name.
            int32_t length = 0;
            while (item[length] != '\0' && item[length] != ',' && item[length] != '*') ++length;
            // Each item is a prefix test, with or without its '*': "door" also matches
            // "doorframe". An empty item has length 0 and matches every name.
            if (std::strncmp(item, name, static_cast<size_t>(length)) == 0) {
                mask |= entry;
                break;
            }
            while (*item != '\0' && *item != ',') ++item;
            if (*item == '\0') break;
            ++item;
        }
    }
    // An entry that matches but carries a mask of 0 adds nothing, so the fallback still applies.
    return mask != 0 ? mask : fallback;
}

const tMeshInstanceEntry* cModel::GetMeshEntry(int32_t mesh) const {
    return mMeshEntries != nullptr && mesh >= 0 && mesh < mNumMeshEntries ? &mMeshEntries[mesh] : nullptr;
}

tMeshInstanceEntry* cModel::GetMeshEntry(int32_t mesh) {
    return mMeshEntries != nullptr && mesh >= 0 && mesh < mNumMeshEntries ? &mMeshEntries[mesh] : nullptr;
}

void cModel::HideMesh(int32_t mesh) {
    tMeshInstanceEntry* entry = GetMeshEntry(mesh);
    if (entry == nullptr) return;
    entry->mFlags |= tMeshInstanceEntry::HIDDEN;
    // The bit mask repeats the flag for the meshes it covers. Later meshes have the entry's flag
    // alone, and that flag is what IsMeshHidden reads.
    if (mesh < MAX_DAMAGE_MESHES) mHiddenMeshes |= uint64_t{1} << mesh;
}

void cModel::ShowMesh(int32_t mesh) {
    tMeshInstanceEntry* entry = GetMeshEntry(mesh);
    if (entry == nullptr) return;
    entry->mFlags &= ~tMeshInstanceEntry::HIDDEN;
    if (mesh < MAX_DAMAGE_MESHES) mHiddenMeshes &= ~(uint64_t{1} << mesh);
}

bool cModel::IsMeshHidden(int32_t mesh) const {
    const tMeshInstanceEntry* entry = GetMeshEntry(mesh);
    return entry != nullptr && (entry->mFlags & tMeshInstanceEntry::HIDDEN) != 0;
}

bool cModel::IsMeshSkipped(int32_t mesh, uint32_t passMask) const {
    const tMeshInstanceEntry* entry = GetMeshEntry(mesh);
    // A mesh without an entry counts as skipped here, although IsMeshHidden answers false for it.
    return entry == nullptr || (entry->mFlags & (passMask | tMeshInstanceEntry::HIDDEN)) != 0;
}

void cModel::ClearMeshPassMasks() {
    // Keeps the hidden flag alone, so clearing the passes does not bring hidden meshes back.
    for (int32_t i = 0; i < mNumMeshEntries; ++i) mMeshEntries[i].mFlags &= tMeshInstanceEntry::HIDDEN;
}

void cModel::SetMeshPassMasksByName(const tNamePatternMask* table, int32_t count) {
    for (int32_t i = 0; i < mNumMeshEntries; ++i) {
        const tModelMesh& mesh = mMeshes[i];
        // A mesh without a name gets no pass bits at all, not even those of the table's fallback
        // entry.
        const uint64_t mask = mesh.mName != nullptr ? GetNamePatternMask(table, count, mesh.mName) : 0;
        // Old pass bits are replaced and the hidden flag is kept. Only the low half of the 64-bit
        // mask is used here, limited to PASS_MASK, so a table cannot hide a mesh.
        mMeshEntries[i].mFlags = (mMeshEntries[i].mFlags & tMeshInstanceEntry::HIDDEN) |
                                 (static_cast<uint32_t>(mask) & tMeshInstanceEntry::PASS_MASK);
    }
}

bool cModel::GetNodeChain(int32_t node, int32_t capacity, int32_t* out, int32_t* count) const {
    // Starts at -1 so that each failure leaves it there. The list runs from the node itself up to
    // its root, and after a failure it may be partly written.
    if (count != nullptr) *count = -1;
    const int32_t nodes = GetNumNodes();
    if (out == nullptr || node < 0 || node >= nodes) return false;
    int32_t length = 0;
    // At most one entry a node: a parent that is not listed earlier cannot make it loop for ever.
    for (int32_t current = node; current >= 0 && current < nodes;) {
        // A chain that does not fit fails instead of being cut short: three nodes with a capacity
        // of 2 return false.
        if (length == capacity || length == nodes) return false;
        out[length++] = current;
        const tModelNode* record = GetNode(current);
        current = record != nullptr ? record->mParent : -1;
    }
    if (count != nullptr) *count = length;
    return true;
}

void cModel::ShowMeshDamage(int32_t mesh, int32_t level, int32_t materialVariant) {
    if (mesh < 0 || mesh >= MAX_DAMAGE_MESHES || mesh >= GetNumMeshes()) return;
    // Held to what one byte can store, so a level of 300 becomes 255 instead of wrapping to 44.
    mMeshDamageLevels[mesh] = static_cast<uint8_t>(level < 0 ? 0 : level > 255 ? 255 : level);
    // Kept one higher so that a stored 0 can mean none: variant 4 is stored as 5 and read back as
    // 4. The upper limit lets the raised value still fit 16 signed bits, and a variant out of
    // range leaves the earlier choice in place.
    if (materialVariant >= 0 && materialVariant < 0x7FFF)
        mMeshMaterialVariants[mesh] = static_cast<int16_t>(materialVariant + 1);
}

int32_t cModel::GetMeshMaterialVariant(int32_t mesh) const {
    if (mesh < 0 || mesh >= MAX_DAMAGE_MESHES) return -1;
    // A stored 0 becomes -1, the same answer as for a mesh index out of range.
    return mMeshMaterialVariants[mesh] - 1;
}

int32_t cModel::GetShownGeometries(int32_t mesh, int32_t* out, int32_t room) const {
    const tModelMesh* record = GetMesh(mesh);
    if (mSource == nullptr || record == nullptr || out == nullptr || room <= 0 || record->mNumGeometries <= 0) return 0;
    const int32_t geometries = record->mNumGeometries;
    int32_t level = mesh < MAX_DAMAGE_MESHES ? mMeshDamageLevels[mesh] : 0;
    // An undamaged mesh draws its whole geometry; the data's stage count may pass the geometries the
    // mesh has, so the list stops there.
    if (level < 1) level = 1;
    if (level > geometries) level = geometries;
    if (level > room) level = room;
    out[0] = 0;
    // After geometry 0 come the last level - 1 geometries. With 5 geometries and level 3 the list
    // is 0, 3, 4; at level 1 it is 0 alone, and at level 5 it holds all five.
    for (int32_t i = 1; i < level; ++i) out[i] = geometries - (level - 1) + (i - 1);
    return level;
}

// ---- Textures ----

void cModel::GetTextureContext(tMeshModelContext& context) const {
    context.mName = mName;
    context.mPool = GetPool();
    context.mMaterials = mMaterialTable;
    context.mNumMaterials = mNumHWMaterials;
}

template <typename tCall>
int32_t cModel::ForEachMesh(tHWDrawInfo* const* drawInfos, tCall call) {
    // Without a table from the caller the instance's own strips are used, which for a command copy
    // are its private draw infos.
    tHWDrawInfo* const* infos = drawInfos != nullptr ? drawInfos : mStripDrawInfos;
    tMeshModelContext context;
    GetTextureContext(context);
    // Counts the meshes whose call returned true, which is what the texture setters report: meshes
    // changed, not strips.
    int32_t hit = 0;
    int32_t first = 0;
    for (int32_t m = 0; m < GetNumDrawMeshes(); ++m) {
        cNextGenMesh* mesh = mRenderMeshes[m];
        if (mesh == nullptr) continue;
        // A mesh's strips' draw infos lie side by side (the mesh's own, or a command copy's).
        tHWDrawInfo* base =
            infos != nullptr && first < mNumStrips && mesh->GetStripCount() > 0 ? infos[first] : nullptr;
        if (call(*mesh, m, base, context)) ++hit;
        // Added whatever the call returned, so that the next mesh starts at its own first strip.
        first += mesh->GetStripCount();
    }
    return hit;
}

int32_t cModel::SetTextureByName(const char* name, int32_t texture) { return SetTextureByName(nullptr, name, texture); }

int32_t cModel::SetTextureByName(tHWDrawInfo* const* drawInfos, const char* name, int32_t texture) {
    // A handle of -1 means no texture and is refused, so a failed load cannot wipe out the texture
    // a strip already has.
    if (texture == -1 || name == nullptr) return 0;
    return ForEachMesh(drawInfos,
                       [&](cNextGenMesh& mesh, int32_t, tHWDrawInfo* base, const tMeshModelContext& context) {
                           // A mesh without strips arrives with a null base and counts as not
                           // changed.
                           return base != nullptr && mesh.SetTextureByName(base, name, texture, context);
                       });
}

int32_t cModel::SetTextureByHash(uint32_t nameHash, int32_t texture) {
    return SetTextureByHash(nullptr, nameHash, texture);
}

int32_t cModel::SetTextureByHash(tHWDrawInfo* const* drawInfos, uint32_t nameHash, int32_t texture) {
    if (texture == -1) return 0;
    return ForEachMesh(drawInfos,
                       [&](cNextGenMesh& mesh, int32_t, tHWDrawInfo* base, const tMeshModelContext& context) {
                           return base != nullptr && mesh.SetTextureByHash(base, nameHash, texture, context);
                       });
}

void cModel::SetStripTexture(int32_t mesh, int32_t strip, int32_t slot, int32_t texture) {
    if (texture == -1) return;
    ForEachMesh(nullptr, [&](cNextGenMesh& render, int32_t index, tHWDrawInfo* base, const tMeshModelContext& context) {
        // The mesh bounds the strip and the slot.
        if (index == mesh && base != nullptr) render.SetStripTexture(base, strip, texture, context, slot);
        return index == mesh;
    });
}

void cModel::SetTextureSlotHandle(int32_t slot, int32_t texture) {
    if (texture == -1) return;
    ForEachMesh(nullptr, [&](cNextGenMesh& mesh, int32_t, tHWDrawInfo*, const tMeshModelContext& context) {
        mesh.SetTextureSlotHandle(slot, texture, context);
        return true;
    });
}

void cModel::ReplaceTextureState(int32_t texture, int32_t textureState) {
    if (texture == -1) return;
    ForEachMesh(nullptr, [&](cNextGenMesh& mesh, int32_t, tHWDrawInfo* base, const tMeshModelContext&) {
        if (base != nullptr) mesh.ReplaceTextureState(base, texture, textureState);
        return true;
    });
}

void cModel::ResolveTexturesByName(uint32_t usage, uint32_t owner) {
    ForEachMesh(nullptr, [&](cNextGenMesh& mesh, int32_t, tHWDrawInfo* base, const tMeshModelContext& context) {
        if (base != nullptr) mesh.ResolveTexturesByName(base, context, usage, owner);
        return true;
    });
}

void cModel::SetTextureSet(int32_t textureSet) {
    ForEachMesh(nullptr, [&](cNextGenMesh& mesh, int32_t, tHWDrawInfo* base, const tMeshModelContext& context) {
        if (base != nullptr) mesh.ApplyTextureSet(base, context, textureSet);
        return true;
    });
}

void cModel::RepatchTextures() {
    tMeshModelContext context;
    GetTextureContext(context);
    ForEachMesh(nullptr, [&](cNextGenMesh& mesh, int32_t, tHWDrawInfo* base, const tMeshModelContext&) {
        for (int32_t s = 0; base != nullptr && s < mesh.GetStripCount(); ++s) {
            const tRenderStrip* strip = mesh.GetStrip(s);
            const tHWMaterial* material =
                strip != nullptr ? context.GetMaterial(strip->mWords[tRenderStrip::MATERIAL]) : nullptr;
            // Strips whose material slot is empty or out of range keep their present textures.
            if (material != nullptr) mesh.RepatchStripTextures(base, s, material);
        }
        return true;
    });
}

void cModel::ApplyTextureSet(int32_t textureSet, bool useMissing) {
    cSubmitRender& render = cSubmitRender::Instance();
    cTextureSetManager* sets = render.GetTextureSetManager();
    cTextureSet* set = sets != nullptr ? sets->GetTextureSet(textureSet) : nullptr;
    // Changes the slots of the materials and leaves the strips' draw infos alone, unlike
    // SetTextureSet, which hands them to the meshes.
    for (int32_t m = 0; m < mNumHWMaterials; ++m) {
        tHWMaterial* material = GetHWMaterial(m);
        for (int32_t s = 0; material != nullptr && material->mTextureSlots != nullptr && s < material->mNumTextureSlots;
             ++s) {
            tTextureSlot& slot = material->mTextureSlots[s];
            // An unknown set finds nothing for any slot. A slot that finds nothing keeps its
            // handle, except that with useMissing a handle of 0 is replaced by the missing
            // texture.
            const int32_t found = set != nullptr ? set->FindTextureByHash(slot.mNameHash) : -1;
            if (found != -1)
                slot.mTexture = found;
            else if (useMissing && slot.mTexture == 0)
                slot.mTexture = render.GetMissingTexture();
        }
    }
}

void cModel::SetTextureHandleOnMaterials(uint32_t nameHash, int32_t texture) {
    if (texture == -1) return;
    // The slots are reached through the material table. An instance that shares its source's table
    // changes the source and the other instances with it.
    for (int32_t m = 0; m < mNumHWMaterials; ++m) {
        tHWMaterial* material = GetHWMaterial(m);
        for (int32_t s = 0; material != nullptr && material->mTextureSlots != nullptr && s < material->mNumTextureSlots;
             ++s)
            if (material->mTextureSlots[s].mNameHash == nameHash) material->mTextureSlots[s].mTexture = texture;
    }
}

void cModel::ReplaceStreamBuffers(int32_t mesh, int32_t stream, const int32_t* handles, int32_t count) {
    const cNextGenMesh* render = GetDrawMesh(mesh);
    // The handles form a chain in which each is replaced by the next, so fewer than two hold no
    // replacement.
    if (render == nullptr || handles == nullptr || count < 2) return;
    const int32_t first = GetFirstStripOfMesh(mesh);
    for (int32_t s = 0; s < render->GetStripCount(); ++s) {
        const tHWDrawInfo* info = GetStripDrawInfo(first + s);
        const tCommandListShape* shape = render->GetStripShape(s);
        if (info == nullptr || shape == nullptr || info->mCommands == NO_COMMAND_REFERENCE) continue;
        // The words are edited in place. A command copy changes only its own list; an instance
        // that draws the shared lists changes them for everyone who uses them.
        auto* words =
            static_cast<uint32_t*>(const_cast<void*>(ResolveCommandReference(info->mCommands, shape->mWords * 4u)));
        if (words == nullptr) continue;
        // The checked list: every command whole inside it, so the walk stays inside.
        for (uint32_t at = 0; at < shape->mWords;) {
            const uint32_t word = words[at];
            const uint32_t opcode = CommandOpcode(word);
            if (opcode == CMD_END || opcode == CMD_RET || opcode == CMD_REF_FAR) break;
            if (opcode == SET_VERTEX_BUFFER && CommandSlot(word) == static_cast<uint32_t>(stream)) {
                const uint32_t stored = CommandSlotHandle(word);
                // The packed field has 16 bits, and 0xFFFF in it stands for no buffer, the handle
                // -1.
                const int32_t handle = stored == 0xFFFFu ? -1 : static_cast<int32_t>(stored);
                for (int32_t k = 0; k + 1 < count; ++k) {
                    // One step along the chain for each command: with the handles 10, 11 and 12, a
                    // stored 10 becomes 11 and a stored 11 becomes 12. The break below keeps the
                    // new value from being moved on again, and 12 stays because nothing follows
                    // it.
                    if (handles[k] != handle) continue;
                    const int32_t next = handles[k + 1];
                    const uint32_t packed = next >= 0 && next < 0xFFFF ? static_cast<uint32_t>(next) : 0xFFFFu;
                    words[at] = MakeCommand(SET_VERTEX_BUFFER, PackSlotHandle(CommandSlot(word), packed));
                    break;
                }
            }
            const uint32_t length = GetCommandLength(word);
            // A command reported as 0 words long still moves the walk on by one, so the loop comes
            // to an end.
            at += length > 0 ? length : 1;
        }
    }
}

// ---- Command-copy instance ----

namespace {
// A command copy's lists, freed once the draw thread can no longer read them; their region goes with them.
class cCommandCopyRelease : public cSubmitRender::cDeferredDelete {
public:
    cCommandCopyRelease(uint32_t* commands, tHWDrawInfo* drawInfos, int32_t region)
        : mCommands(commands), mDrawInfos(drawInfos), mRegion(region) {}
    ~cCommandCopyRelease() override {
        // The region is unregistered before its words are freed, so that it never names memory
        // that is gone.
        if (mRegion != -1) UnregisterCommandRegion(mRegion);
        delete[] mCommands;
        FreeDrawInfoArray(mDrawInfos);
    }

private:
    uint32_t* mCommands;
    tHWDrawInfo* mDrawInfos;
    int32_t mRegion;
};
}  // namespace

cCommandCopyModel::cCommandCopyModel(const cModel* source, bool withPose) : cModel(source, withPose) {
    mKind = eKind::CommandCopy;
    // The base constructor has already pointed the strips at the shared lists, so an instance
    // whose copies cannot be made still has something to draw.
    if (source != nullptr) MakeCopies();
}

void cCommandCopyModel::MakeCopies() {
    if (mNumStrips <= 0) return;
    mCopiedDrawInfos = static_cast<tHWDrawInfo*>(modelinternal::TakeDrawInfoArray(mNumStrips, GetPool()));
    // At least one word is allocated, so a model whose lists count no words still gets a region to
    // register.
    const int32_t words = mTotalCommandWords > 0 ? mTotalCommandWords : 1;
    // These two are the room the copies have, not what is in use; Rebind compares a new source
    // with them.
    mCopyStrips = mNumStrips;
    mCopyWords = static_cast<uint32_t>(words);
    mCopiedCommands = new (GetPool(), ModelHeap(), ModelHeapMode()) uint32_t[words];
    mRegion = mCopiedCommands != nullptr ? RegisterCommandRegion(mCopiedCommands, static_cast<uint32_t>(words)) : -1;
    // The copies are kept only as a pair. A missing command array also leaves mRegion at -1, so
    // this test covers all three failures.
    if (mCopiedDrawInfos == nullptr || mRegion == -1) {
        dbPrintf("[RL] model %s: no room for a command copy; the instance draws the shared lists\n", mName);
        FreeDrawInfoArray(mCopiedDrawInfos);
        delete[] mCopiedCommands;
        mCopiedDrawInfos = nullptr;
        mCopiedCommands = nullptr;
        mRegion = -1;
        mCopyStrips = 0;
        mCopyWords = 0;
        return;
    }
    CopyCommands();
}

void cCommandCopyModel::CopyCommands() {
    // The next free word in mCopiedCommands. It grows by what each mesh's copy reports: after a
    // first mesh of 40 words the next one is written from word 40.
    uint32_t used = 0;
    int32_t first = 0;
    for (int32_t m = 0; m < GetNumDrawMeshes(); ++m) {
        const cNextGenMesh* mesh = GetDrawMesh(m);
        if (mesh == nullptr) continue;
        // A strip without a draw info of its own draws nothing rather than reading what the pool held.
        for (int32_t s = 0; s < mesh->GetStripCount(); ++s) {
            const tHWDrawInfo* info = mesh->GetDrawInfo(s);
            mCopiedDrawInfos[first + s] = info != nullptr ? *info : tHWDrawInfo{};
            if (info == nullptr) mCopiedDrawInfos[first + s].mCommands = NO_COMMAND_REFERENCE;
        }
        // The copy takes what the archive counted; a mesh whose lists would not fit draws the shared ones.
        if (used + static_cast<uint32_t>(mesh->GetCommandWordCount()) <= mCopyWords)
            used += static_cast<uint32_t>(mesh->CopyCommandLists(&mCopiedDrawInfos[first], mCopiedCommands + used));
        first += mesh->GetStripCount();
    }
    // Done after the copying, so that no strip points at a record that has not been written yet.
    FillStripDrawInfos(mCopiedDrawInfos);
    // Repeated although the base class has marked the strips before, because they now use other
    // draw infos. The bits set here go into this instance's copies.
    MarkUVAnimatedStrips();
}

// Runs before the base destructor, which then frees only the array of pointers to these records.
cCommandCopyModel::~cCommandCopyModel() { ReleaseCopies(); }

void cCommandCopyModel::ReleaseCopies() {
    if (mCopiedDrawInfos == nullptr && mCopiedCommands == nullptr) return;
    // The draw thread may still read the copies in the frame being drawn and the one queued behind it.
    // The record lives those two frames, and models go while a level plays: the heap's top end.
    auto* release = new (MAP_RENDER, 0, MEM_TEMP) cCommandCopyRelease(mCopiedCommands, mCopiedDrawInfos, mRegion);
    if (release == nullptr || !cSubmitRender::Instance().QueueMemoryRelease(release, DRAWN_FRAMES)) {
        dbPrintf("[RL] model %s: no room to defer the command copy's release; waiting for the draws\n", mName);
        // With the draws finished the release happens on the spot: deleting the record frees the
        // copies, and without one a local object does the same at the end of its statement.
        cDrawRender::WaitForAllDrawsFinished();
        if (release != nullptr)
            delete release;
        else
            cCommandCopyRelease now(mCopiedCommands, mCopiedDrawInfos, mRegion);
    }
    // The copies now belong to the release. Clearing every field lets MakeCopies start anew and
    // makes a second call return at once.
    mCopiedCommands = nullptr;
    mCopiedDrawInfos = nullptr;
    mRegion = -1;
    mCopyStrips = 0;
    mCopyWords = 0;
}

tHWDrawInfo* cCommandCopyModel::GetCopiedDrawInfos(int32_t* count) {
    if (count != nullptr) *count = mCopiedDrawInfos != nullptr ? mNumStrips : 0;
    return mCopiedDrawInfos;
}

void cCommandCopyModel::Rebind(const cModel* source) {
    cModel::Rebind(source);
    // An instance that has no copies stays on the shared lists, to which the base class has just
    // bound it.
    if (mCopiedDrawInfos == nullptr) return;
    // A source with more strips or words than the copies hold gets copies of its size; the old ones go
    // once the draw thread can no longer read them.
    if (mNumStrips > mCopyStrips || mTotalCommandWords > static_cast<int32_t>(mCopyWords)) {
        ReleaseCopies();
        MakeCopies();
        return;
    }
    CopyCommands();
}

// ---- Material constants ----

namespace {
// One word holds two handles: the environment set in the low 16 bits and the bound constant set in
// the high 16. 0x0003000A means bound set 3 and environment set 10, and NO_SET in either half
// means none.
uint32_t EnvironmentHalf(uint32_t constants) { return constants & tHWMaterial::NO_SET; }
uint32_t BoundSetHalf(uint32_t constants) { return constants >> 16; }
}  // namespace

void tHWMaterial::BuildEnvironmentSet() {
    cSubmitRender& render = cSubmitRender::Instance();
    cShaderConstantSetStack* stack = render.GetShaderConstantSetStack();
    cShaderConstantNameRegistry* names = render.GetShaderConstantNameRegistry();
    // Without the stack or the name registry the material stays as it is, and its environment half
    // is not touched.
    if (!stack || !names) return;
    int32_t handle = -1;
    for (int32_t i = 0; i < cSubmitRender::NUM_PRESET_MATERIAL_SETS && handle == -1; ++i) {
        const int32_t preset = render.GetPresetMaterialSet(i);
        // An environment equal to a preset shares that set instead of making another. The
        // reference taken here lets ReleaseConstants give back shared and private sets in the same
        // way.
        if (preset != -1 && mEnvironment == cSubmitRender::PRESET_MATERIAL_ENVIRONMENTS[i]) {
            stack->GetManager().AddReference(preset);
            handle = preset;
        }
    }
    if (handle == -1) {
        const uint32_t hash = HashTextCrc("gEnvVar");
        stack->BeginSet(__FILE__, __LINE__);
        stack->SetConstant(hash, names->GetConstantIndex(hash), 1, &mEnvironment);
        handle = stack->EndSet();
    }
    // Replaces only the low half, so a bound set already stored stays. A negative handle is
    // written as NO_SET.
    mConstants = (mConstants & ~NO_SET) | (handle < 0 ? NO_SET : static_cast<uint32_t>(handle) & NO_SET);
}

void tHWMaterial::ReleaseConstants() {
    cSubmitRender& render = cSubmitRender::Instance();
    // A model deleted before the queue is drained must leave no material behind in it.
    render.RemoveQueuedMaterial(this);
    if (EnvironmentHalf(mConstants) != NO_SET) {
        if (cShaderConstantSetStack* stack = render.GetShaderConstantSetStack())
            stack->ReleaseSet(static_cast<int32_t>(EnvironmentHalf(mConstants)));
        // Marked as none after the release, as is the other half below, so a second call does not
        // give up the same reference twice.
        mConstants |= NO_SET;
    }
    if (BoundSetHalf(mConstants) != NO_SET) {
        if (cShaderArchives* archives = render.GetShaderArchives())
            archives->GetBoundConstantSets().Release(static_cast<int32_t>(BoundSetHalf(mConstants)));
        mConstants |= NO_SET << 16;
    }
}

int32_t tHWMaterial::GetEnvironmentSet() const {
    const uint32_t handle = EnvironmentHalf(mConstants);
    return handle == NO_SET ? -1 : static_cast<int32_t>(handle);
}

void tHWMaterial::SetMaterialShaderIndex(int32_t index) {
    // A negative index is stored as NO_SET; the environment half is carried over unchanged.
    const uint32_t high = index < 0 ? NO_SET : static_cast<uint32_t>(index) & NO_SET;
    mConstants = (high << 16) | EnvironmentHalf(mConstants);
}

int32_t GetMaterialConstantSetIndex(const tHWMaterial& material) {
    const uint32_t index = BoundSetHalf(material.mConstants);
    return index == tHWMaterial::NO_SET ? -1 : static_cast<int32_t>(index);
}

bool cMaterialBuildQueue::Add(tHWMaterial& material) {
    cMutexLock hold(mMutex);
    tMaterialBuildLink& link = material.mBuildLink;
    // The links live inside the material, so queueing takes no memory, but a material can wait
    // only once. Adding it again would overwrite links that its neighbours still depend on.
    if (link.mQueued) return false;
    link.mQueued = true;
    link.mPrevious = mTail;
    link.mNext = nullptr;
    (mTail ? mTail->mBuildLink.mNext : mHead) = &material;
    mTail = &material;
    if (++mCount > mHighWaterMark) mHighWaterMark = mCount;
    return true;
}

bool cMaterialBuildQueue::Remove(tHWMaterial& material) {
    cMutexLock hold(mMutex);
    tMaterialBuildLink& link = material.mBuildLink;
    // A material that is not waiting is no error: nothing changes and the answer is false. For one
    // that is, a missing neighbour means the head or the tail moves instead; taking out the only
    // entry leaves both null.
    if (!link.mQueued) return false;
    (link.mPrevious ? link.mPrevious->mBuildLink.mNext : mHead) = link.mNext;
    (link.mNext ? link.mNext->mBuildLink.mPrevious : mTail) = link.mPrevious;
    link.mPrevious = link.mNext = nullptr;
    link.mQueued = false;
    --mCount;
    return true;
}

tHWMaterial* cMaterialBuildQueue::TakeFirst() {
    // Takes no lock itself: BuildAll and DropAll hold the mutex around their whole loop.
    tHWMaterial* material = mHead;
    if (!material) return nullptr;
    tMaterialBuildLink& link = material->mBuildLink;
    mHead = link.mNext;
    (mHead ? mHead->mBuildLink.mPrevious : mTail) = nullptr;
    link.mPrevious = link.mNext = nullptr;
    // Cleared so that the material can be queued again later.
    link.mQueued = false;
    --mCount;
    return material;
}

void cMaterialBuildQueue::BuildAll() {
    // Held while the sets are built, so another thread that removes a material before deleting it
    // waits until it is no longer being used.
    cMutexLock hold(mMutex);
    while (tHWMaterial* material = TakeFirst()) material->BuildEnvironmentSet();
}

void cMaterialBuildQueue::DropAll() {
    cMutexLock hold(mMutex);
    // The materials leave the queue without an environment set being built for them, and their
    // links are reset for a later Add.
    while (TakeFirst()) {
    }
}

// ---- Instance models of hardware instancing ----

namespace {
// Supplies the instancing code with command copies, so that the textures resolved for one go into
// its own draw infos and not into those shared by the model's other instances.
class cCommandCopyMaker : public cInstanceModelMaker {
public:
    cModel* CreateCommandCopy(cModel& source) override { return source.CreateCommandCopyInstance(true); }
    tHWDrawInfo* GetCopiedDrawInfos(cModel& copy, int32_t* count) override { return copy.GetCopiedDrawInfos(count); }
    // Every texture of any usage and owner may serve.
    void ResolveTexturesByName(cModel& copy) override { copy.ResolveTexturesByName(0, 0); }
    void Destroy(cModel* copy) override { delete copy; }
};
}  // namespace

cInstanceModelMaker& GetModelInstanceMaker() {
    // Made on the first call and shared by all callers; it has no data members that could carry
    // anything from one call to the next.
    static cCommandCopyMaker maker;
    return maker;
}

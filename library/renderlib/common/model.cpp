// Model resources and the instances made from them.
#include "library/renderlib/common/model.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "library/renderlib/common/modelarchive.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/renderlib/nextgen/shaderarchives.h"
#include "library/systemlib/common/hash.h"

cModel::cModel(int32_t numMaterials, int32_t numNodes)
    : mNumMaterials(numMaterials < 0 ? 0 : (numMaterials > MAX_MATERIALS ? MAX_MATERIALS : numMaterials)),
      mNumNodes(numNodes < 0 ? 0 : numNodes) {}

cModel::~cModel() { delete mArchiveData; }

cModel::cModel(cModel&& other) noexcept { *this = std::move(other); }

cModel& cModel::operator=(cModel&& other) noexcept {
    if (this == &other) return *this;
    delete mArchiveData;
    mFlags = other.mFlags;
    mBoxHalfExtents = other.mBoxHalfExtents;
    mNumMaterials = other.mNumMaterials;
    mNumNodes = other.mNumNodes;
    for (int32_t i = 0; i < MAX_MATERIALS; ++i) mMaterialData[i] = other.mMaterialData[i];
    mNodes = other.mNodes;
    mLocators = other.mLocators;
    mNumLocators = other.mNumLocators;
    mAnimationRecords = other.mAnimationRecords;
    mNumAnimationRecords = other.mNumAnimationRecords;
    mMeshes = other.mMeshes;
    mNumMeshes = other.mNumMeshes;
    mArchiveData = std::exchange(other.mArchiveData, nullptr);
    return *this;
}

void cModel::AdoptArchiveData(tModelArchiveData* data) {
    if (data == mArchiveData) return;
    delete mArchiveData;
    mArchiveData = data;
    if (data == nullptr) return;
    mNumMaterials = data->mNumMaterials < MAX_MATERIALS ? data->mNumMaterials : MAX_MATERIALS;
    SetNodes(data->mNodes, data->mNumNodes);
    SetLocators(data->mLocators, data->mNumLocators);
    SetMeshes(data->mMeshes, data->mNumMeshes);
}

int32_t cModel::GetNumHWMaterials() const { return mArchiveData ? mArchiveData->mNumMaterials : 0; }

tHWMaterial* cModel::GetHWMaterial(int32_t slot) const {
    if (!mArchiveData || !mArchiveData->mMaterialTable || slot < 0 || slot >= mArchiveData->mNumMaterials)
        return nullptr;
    return mArchiveData->mMaterialTable[slot];
}

uint32_t cModel::GetAttribute() const { return mArchiveData ? mArchiveData->mAttribute : 0; }

namespace {
// A table of the model's: an empty one holds nothing.
template <typename tEntry>
void AssignTable(const tEntry*& table, int32_t& count, const tEntry* entries, int32_t n) {
    table = n > 0 ? entries : nullptr;
    count = n > 0 ? n : 0;
}
}  // namespace

void cModel::SetNodes(const tModelNode* nodes, int32_t count) { AssignTable(mNodes, mNumNodes, nodes, count); }
void cModel::SetLocators(const tModelLocator* locators, int32_t count) {
    AssignTable(mLocators, mNumLocators, locators, count);
}
void cModel::SetAnimationRecords(const tModelAnimationRecord* records, int32_t count) {
    AssignTable(mAnimationRecords, mNumAnimationRecords, records, count);
}
void cModel::SetMeshes(const tModelMesh* meshes, int32_t count) { AssignTable(mMeshes, mNumMeshes, meshes, count); }

const tModelNode* cModel::GetNode(int32_t index) const {
    return mNodes && index >= 0 && index < mNumNodes ? &mNodes[index] : nullptr;
}

int32_t cModel::FindNodeIndex(uint32_t nameHash) const {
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
        if (locator.mType == type && (nameHash == 0xFFFFFFFFu || locator.mNameHash == nameHash)) return i;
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
    if (name == nullptr) return -1;
    const uint32_t hash = HashName(name);
    for (int32_t i = 0; i < mNumNodes; ++i) {
        const tModelNode& node = mNodes[i];
        // A record without its text (a builder's) is known by its hash alone.
        if (node.mNameHash == hash && (node.mName[0] == '\0' || std::strcmp(node.mName, name) == 0)) return i;
    }
    return -1;
}

int32_t cModel::FindMeshIndex(const char* name) const {
    if (name == nullptr) return -1;
    const uint32_t hash = HashName(name);
    for (int32_t i = 0; i < mNumMeshes; ++i) {
        const tModelMesh& mesh = mMeshes[i];
        if (mesh.mNameHash == hash && (mesh.mName == nullptr || std::strcmp(mesh.mName, name) == 0)) return i;
    }
    return -1;
}

void tModelBox::Add(const tModelBox& other) {
    mMin = {std::min(mMin.x, other.mMin.x), std::min(mMin.y, other.mMin.y), std::min(mMin.z, other.mMin.z)};
    mMax = {std::max(mMax.x, other.mMax.x), std::max(mMax.y, other.mMax.y), std::max(mMax.z, other.mMax.z)};
}

tModelBox tModelBox::Transformed(const MATRIX44& matrix) const {
    if (IsEmpty()) return tModelBox{};
    tModelBox out;
    for (int32_t corner = 0; corner < 8; ++corner) {
        const COORD3 p{corner & 1 ? mMax.x : mMin.x, corner & 2 ? mMax.y : mMin.y, corner & 4 ? mMax.z : mMin.z};
        const COORD3 q = matrix.TransformPoint(p);
        out.Add(tModelBox{q, q});
    }
    return out;
}

uint64_t GetNamePatternMask(const tNamePatternMask* table, int32_t count, const char* name) {
    if (table == nullptr || name == nullptr) return 0;
    uint64_t mask = 0;
    uint64_t fallback = 0;
    for (int32_t i = 0; i < count; ++i) {
        const char* pattern = table[i].mPattern != nullptr ? table[i].mPattern : "";
        const uint64_t entry = (static_cast<uint64_t>(table[i].mMaskHigh) << 32) | table[i].mMaskLow;
        if (pattern[0] == '*') {
            fallback = entry;
            continue;
        }
        for (const char* item = pattern;;) {
            // The item's characters up to its ',' or its '*' must begin the name.
            int32_t length = 0;
            while (item[length] != '\0' && item[length] != ',' && item[length] != '*') ++length;
            if (std::strncmp(item, name, static_cast<size_t>(length)) == 0) {
                mask |= entry;
                break;
            }
            while (*item != '\0' && *item != ',') ++item;
            if (*item == '\0') break;
            ++item;
        }
    }
    return mask != 0 ? mask : fallback;
}

cModelInstance::cModelInstance(const cModel& model) : mModel(&model) {
    const int32_t meshes = model.GetNumMeshes();
    if (meshes > 0) mMeshEntries = new tMeshInstanceEntry[meshes];
    for (int32_t i = 0; i < meshes; ++i) {
        const tModelMesh* mesh = model.GetMesh(i);
        if (mesh != nullptr && !mesh->mCollision) mLocalBox.Add(tModelBox{mesh->mBoxMin, mesh->mBoxMax});
    }
    const int32_t count = model.GetNumNodes();
    if (count > 0) {
        mJoints = new tModelPoseJoint[count];
        mOwnPose = new MATRIX44[count];
        for (int32_t i = 0; i < count; ++i) {
            if (const tModelNode* node = model.GetNode(i)) {
                mJoints[i].mRotation = node->mBindRotation;
                mJoints[i].mTranslation = node->mBindTranslation;
            }
        }
    }
    mPose = mOwnPose;
}

cModelInstance::~cModelInstance() {
    delete[] mMeshEntries;
    delete[] mJoints;
    delete[] mOwnPose;
}

void cModelInstance::SetWorldMatrix(const MATRIX44& world) {
    mWorldMatrix = world;
    if (mPose == nullptr) return;
    const int32_t count = GetNumNodes();
    for (int32_t i = 0; i < count; ++i) {
        const MATRIX44 local = MATRIX44::FromQuatTranslation(mJoints[i].mRotation, mJoints[i].mTranslation);
        const tModelNode* node = mModel->GetNode(i);
        // Parents come before their children, so a parent's matrix is already this frame's.
        const int32_t parent = node ? node->mParent : -1;
        const MATRIX44& root = parent >= 0 && parent < i ? mPose[parent] : world;
        MATRIX44::Multiply(root, local, mPose[i]);
    }
}

const tMeshInstanceEntry* cModelInstance::GetMeshEntry(int32_t mesh) const {
    return mMeshEntries != nullptr && mesh >= 0 && mesh < GetNumMeshes() ? &mMeshEntries[mesh] : nullptr;
}

tMeshInstanceEntry* cModelInstance::GetMeshEntry(int32_t mesh) {
    return mMeshEntries != nullptr && mesh >= 0 && mesh < GetNumMeshes() ? &mMeshEntries[mesh] : nullptr;
}

void cModelInstance::HideMesh(int32_t mesh) {
    tMeshInstanceEntry* entry = GetMeshEntry(mesh);
    if (entry == nullptr) return;
    entry->mFlags |= tMeshInstanceEntry::HIDDEN;
    if (mesh < MAX_DAMAGE_MESHES) mHiddenMeshes |= uint64_t{1} << mesh;
}

void cModelInstance::ShowMesh(int32_t mesh) {
    tMeshInstanceEntry* entry = GetMeshEntry(mesh);
    if (entry == nullptr) return;
    entry->mFlags &= ~tMeshInstanceEntry::HIDDEN;
    if (mesh < MAX_DAMAGE_MESHES) mHiddenMeshes &= ~(uint64_t{1} << mesh);
}

bool cModelInstance::IsMeshHidden(int32_t mesh) const {
    const tMeshInstanceEntry* entry = GetMeshEntry(mesh);
    return entry != nullptr && (entry->mFlags & tMeshInstanceEntry::HIDDEN) != 0;
}

bool cModelInstance::IsMeshSkipped(int32_t mesh, uint32_t passMask) const {
    const tMeshInstanceEntry* entry = GetMeshEntry(mesh);
    return entry == nullptr || (entry->mFlags & (passMask | tMeshInstanceEntry::HIDDEN)) != 0;
}

void cModelInstance::ClearMeshPassMasks() {
    for (int32_t i = 0; i < GetNumMeshes() && mMeshEntries != nullptr; ++i)
        mMeshEntries[i].mFlags &= tMeshInstanceEntry::HIDDEN;
}

void cModelInstance::SetMeshPassMasksByName(const tNamePatternMask* table, int32_t count) {
    for (int32_t i = 0; i < GetNumMeshes() && mMeshEntries != nullptr; ++i) {
        const tModelMesh* mesh = mModel->GetMesh(i);
        const uint64_t mask = mesh != nullptr && mesh->mName != nullptr ? GetNamePatternMask(table, count, mesh->mName) : 0;
        mMeshEntries[i].mFlags = (mMeshEntries[i].mFlags & tMeshInstanceEntry::HIDDEN) |
                                 (static_cast<uint32_t>(mask) & tMeshInstanceEntry::PASS_MASK);
    }
}

bool cModelInstance::GetNodeChain(int32_t node, int32_t capacity, int32_t* out, int32_t* count) const {
    if (count != nullptr) *count = -1;
    const int32_t nodes = GetNumNodes();
    if (out == nullptr || node < 0 || node >= nodes) return false;
    int32_t length = 0;
    // At most one entry a node: a parent that is not listed earlier cannot make it loop for ever.
    for (int32_t current = node; current >= 0 && current < nodes;) {
        if (length == capacity || length == nodes) return false;
        out[length++] = current;
        const tModelNode* record = mModel->GetNode(current);
        current = record != nullptr ? record->mParent : -1;
    }
    if (count != nullptr) *count = length;
    return true;
}

const tModelBox& cModelInstance::SetRootMatrix(const MATRIX44& root, bool force) {
    if (!force && mHasRootMatrix && std::memcmp(&root, &mRootMatrix, sizeof(MATRIX44)) == 0) return mWorldBox;
    mRootMatrix = root;
    mHasRootMatrix = true;
    mWorldBox = mLocalBox.Transformed(root);
    ++mWorldBoxComputations;
    return mWorldBox;
}

cTransModel::cTransModel(const cModel& model) : cModelInstance(model) {
    for (int32_t i = 0; i < model.GetNumMaterials(); ++i) mMaterialData[i] = model.GetMaterialData()[i];
}

void cModelInstance::ShowMeshDamage(int32_t mesh, int32_t level, int32_t materialVariant) {
    if (mesh < 0 || mesh >= MAX_DAMAGE_MESHES || mesh >= GetNumMeshes()) return;
    mMeshDamageLevels[mesh] = static_cast<uint8_t>(level < 0 ? 0 : level > 255 ? 255 : level);
    if (materialVariant >= 0 && materialVariant < 0x7FFF)
        mMeshMaterialVariants[mesh] = static_cast<int16_t>(materialVariant + 1);
}

int32_t cModelInstance::GetMeshMaterialVariant(int32_t mesh) const {
    if (mesh < 0 || mesh >= MAX_DAMAGE_MESHES) return -1;
    return mMeshMaterialVariants[mesh] - 1;
}

int32_t cModelInstance::GetShownGeometries(int32_t mesh, int32_t* out, int32_t room) const {
    const tModelMesh* record = mModel != nullptr ? mModel->GetMesh(mesh) : nullptr;
    if (record == nullptr || out == nullptr || room <= 0 || record->mNumGeometries <= 0) return 0;
    const int32_t geometries = record->mNumGeometries;
    int32_t level = mesh < MAX_DAMAGE_MESHES ? mMeshDamageLevels[mesh] : 0;
    // An undamaged mesh draws its whole geometry; the data's stage count may pass the geometries the
    // mesh has, so the list stops there.
    if (level < 1) level = 1;
    if (level > geometries) level = geometries;
    if (level > room) level = room;
    out[0] = 0;
    for (int32_t i = 1; i < level; ++i) out[i] = geometries - (level - 1) + (i - 1);
    return level;
}

// ---- Material constants ----

namespace {
uint32_t EnvironmentHalf(uint32_t constants) { return constants & tHWMaterial::NO_SET; }
uint32_t BoundSetHalf(uint32_t constants) { return constants >> 16; }
}  // namespace

void tHWMaterial::BuildEnvironmentSet() {
    cSubmitRender& render = cSubmitRender::Instance();
    cShaderConstantSetStack* stack = render.GetShaderConstantSetStack();
    cShaderConstantNameRegistry* names = render.GetShaderConstantNameRegistry();
    if (!stack || !names) return;
    int32_t handle = -1;
    for (int32_t i = 0; i < cSubmitRender::NUM_PRESET_MATERIAL_SETS && handle == -1; ++i) {
        const int32_t preset = render.GetPresetMaterialSet(i);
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
    mConstants = (mConstants & ~NO_SET) | (handle < 0 ? NO_SET : static_cast<uint32_t>(handle) & NO_SET);
}

void tHWMaterial::ReleaseConstants() {
    cSubmitRender& render = cSubmitRender::Instance();
    // A model deleted before the queue is drained must leave no material behind in it.
    render.RemoveQueuedMaterial(this);
    if (EnvironmentHalf(mConstants) != NO_SET) {
        if (cShaderConstantSetStack* stack = render.GetShaderConstantSetStack())
            stack->ReleaseSet(static_cast<int32_t>(EnvironmentHalf(mConstants)));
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
    if (!link.mQueued) return false;
    (link.mPrevious ? link.mPrevious->mBuildLink.mNext : mHead) = link.mNext;
    (link.mNext ? link.mNext->mBuildLink.mPrevious : mTail) = link.mPrevious;
    link.mPrevious = link.mNext = nullptr;
    link.mQueued = false;
    --mCount;
    return true;
}

tHWMaterial* cMaterialBuildQueue::TakeFirst() {
    tHWMaterial* material = mHead;
    if (!material) return nullptr;
    tMaterialBuildLink& link = material->mBuildLink;
    mHead = link.mNext;
    (mHead ? mHead->mBuildLink.mPrevious : mTail) = nullptr;
    link.mPrevious = link.mNext = nullptr;
    link.mQueued = false;
    --mCount;
    return material;
}

void cMaterialBuildQueue::BuildAll() {
    cMutexLock hold(mMutex);
    while (tHWMaterial* material = TakeFirst()) material->BuildEnvironmentSet();
}

void cMaterialBuildQueue::DropAll() {
    cMutexLock hold(mMutex);
    while (TakeFirst()) {
    }
}

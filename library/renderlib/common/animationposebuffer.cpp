#include "library/renderlib/common/animationposebuffer.h"

#include <algorithm>
#include <new>

#include "library/renderlib/common/animationposer.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/modelarchive.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/memory.h"

namespace {
// The first three rows of a matrix, as drawing uploads them.
void StoreRows(const MATRIX44& matrix, COORD4* rows) {
    for (int32_t r = 0; r < cAnimationPoseBuffer::ROWS; ++r)
        rows[r] = COORD4{matrix.m[4 * r], matrix.m[4 * r + 1], matrix.m[4 * r + 2], matrix.m[4 * r + 3]};
}

MATRIX44 LoadRows(const COORD4* rows) {
    MATRIX44 matrix;
    for (int32_t r = 0; r < cAnimationPoseBuffer::ROWS; ++r) {
        matrix.m[4 * r] = rows[r].x;
        matrix.m[4 * r + 1] = rows[r].y;
        matrix.m[4 * r + 2] = rows[r].z;
        matrix.m[4 * r + 3] = rows[r].w;
    }
    return matrix;
}

int32_t BlendCount(const cModel* model) {
    const tModelArchiveData* data = model != nullptr ? model->GetArchiveData() : nullptr;
    return data != nullptr && data->mMatrixBlends != nullptr && data->mNumMatrixBlends > 0 ? data->mNumMatrixBlends : 0;
}
}  // namespace

cAnimationPoseBuffer::cAnimationPoseBuffer(const cModel* model) : mModel(model) { ResetToIdentity(); }

cAnimationPoseBuffer::~cAnimationPoseBuffer() {
    FreeMatrices();
    delete[] mSkinningMatrices;
    mSkinningMatrices = nullptr;
    mNumSkinningMatrices = 0;
}

void cAnimationPoseBuffer::Stamp() { mFrameStamp = static_cast<int32_t>(cSubmitRender::Instance().GetFrameNumber()); }

void cAnimationPoseBuffer::FreeMatrices() {
    if (mOwnsMatrices) delete[] mMatrices;
    mMatrices = nullptr;
    mOwnsMatrices = false;
}

void cAnimationPoseBuffer::Rebind(const cModel* model) {
    mModel = model;
    if (mNumAllocated > 0) {
        const int32_t nodes = model != nullptr ? model->GetNumNodes() : 0;
        mNumBones = nodes < mNumAllocated ? nodes : mNumAllocated;
    }
    ResetToIdentity();
}

bool cAnimationPoseBuffer::AllocateMatrices(int32_t count) {
    Stamp();
    FreeMatrices();
    mNumAllocated = mNumBones = 0;
    if (count <= 0) return true;
    if (count == 1) {
        mMatrices = &mInlineMatrix;
    } else {
        mMatrices = new (MAP_ANIMATION_CORE, 0, MEM_PERM, 16) MATRIX44[count];
        if (mMatrices == nullptr) return false;
        mOwnsMatrices = true;
    }
    mNumAllocated = mNumBones = count;
    ResetToIdentity();
    return true;
}

void cAnimationPoseBuffer::ResetToIdentity() {
    Stamp();
    for (int32_t i = 0; i < mNumBones; ++i) mMatrices[i] = MATRIX44{};
}

void cAnimationPoseBuffer::ResetToRestPose() {
    for (int32_t i = 0; i < mNumBones; ++i) {
        const tModelNode* node = mModel != nullptr ? mModel->GetNode(i) : nullptr;
        mMatrices[i] = node != nullptr ? MATRIX44::FromScaleQuatTranslation(node->mScale, node->mBindRotation,
                                                                            node->mBindTranslation)
                                       : MATRIX44{};
    }
}

void cAnimationPoseBuffer::SetFromJoints(const MATRIX44& root, const tPoseJoint* joints, int32_t count) {
    for (int32_t i = 0; joints != nullptr && i < std::min(count, mNumBones); ++i)
        mMatrices[i] = MATRIX44::FromQuatTranslation(joints[i].mRotation, joints[i].mTranslation);
    ComputeModelMatrices(root);
}

void cAnimationPoseBuffer::ComputeModelMatrices(const MATRIX44& root) {
    Stamp();
    mNumSkinningMatrices = 0;
    const tBoneHierarchyEntry* hierarchy = mModel != nullptr ? mModel->GetBoneHierarchy() : nullptr;
    if (hierarchy == nullptr) {
        // Without a hierarchy every node hangs from the root.
        for (int32_t i = 0; i < mNumBones; ++i) {
            MATRIX44 product;
            MATRIX44::Multiply(root, mMatrices[i], product);
            mMatrices[i] = product;
        }
        return;
    }
    for (int32_t i = 0; i < mNumBones; ++i) {
        const tBoneHierarchyEntry& entry = hierarchy[i];
        // The loader checked the hierarchy; a node outside this buffer is left alone.
        if (entry.mNode < 0 || entry.mNode >= mNumBones || entry.mParent >= mNumBones) continue;
        MATRIX44 product;
        MATRIX44::Multiply(entry.mParent < 0 ? root : mMatrices[entry.mParent], mMatrices[entry.mNode], product);
        mMatrices[entry.mNode] = product;
    }
}

const COORD4* cAnimationPoseBuffer::BuildSkinningMatrices(const MATRIX44* offsets, const cModel* model) {
    mNumBlendMatrices = BlendCount(model);
    const int32_t count = mNumBones + mNumBlendMatrices;
    if (count > mSkinningCapacity) {
        delete[] mSkinningMatrices;
        mSkinningMatrices = new (MAP_ANIMATION_CORE, 0, MEM_PERM, 16) COORD4[static_cast<size_t>(count) * ROWS];
        mSkinningCapacity = mSkinningMatrices != nullptr ? count : 0;
        if (mSkinningMatrices == nullptr) {
            mNumSkinningMatrices = 0;
            return nullptr;
        }
    }
    Stamp();
    for (int32_t i = 0; i < mNumBones; ++i) {
        MATRIX44 skinning = mMatrices[i];
        if (offsets != nullptr) MATRIX44::Multiply(mMatrices[i], offsets[i], skinning);
        StoreRows(skinning, &mSkinningMatrices[static_cast<size_t>(i) * ROWS]);
    }
    const tModelArchiveData* data = model != nullptr ? model->GetArchiveData() : nullptr;
    for (int32_t b = 0; b < mNumBlendMatrices; ++b) {
        const tMatrixBlend& blend = data->mMatrixBlends[b];
        MATRIX44 sum;
        for (float& value : sum.m) value = 0.0f;
        sum.m[15] = 1.0f;
        for (int32_t k = 0; k < 3; ++k) {
            const int32_t node = blend.mNodes[k];
            // The third term counts only with a positive weight; a node outside the pose adds nothing.
            if ((k == 2 && !(blend.mWeights[2] > 0.0f)) || node < 0 || node >= mNumBones) continue;
            const MATRIX44 term = LoadRows(&mSkinningMatrices[static_cast<size_t>(node) * ROWS]);
            for (int32_t e = 0; e < 12; ++e) sum.m[e] += blend.mWeights[k] * term.m[e];
        }
        StoreRows(sum, &mSkinningMatrices[static_cast<size_t>(mNumBones + b) * ROWS]);
    }
    mNumSkinningMatrices = count;
    return mSkinningMatrices;
}

const COORD4* cAnimationPoseBuffer::GetRenderMatrix(int32_t node) const {
    if (mSkinningMatrices == nullptr || node < 0 || node >= mNumSkinningMatrices) return nullptr;
    return &mSkinningMatrices[static_cast<size_t>(node) * ROWS];
}

MATRIX44 cAnimationPoseBuffer::GetRenderMatrix44(int32_t node) const {
    const COORD4* rows = GetRenderMatrix(node);
    return rows != nullptr ? LoadRows(rows) : MATRIX44{};
}

const MATRIX44* cAnimationPoseBuffer::GetMatrix(int32_t node) const {
    return mMatrices != nullptr && node >= 0 && node < mNumBones ? &mMatrices[node] : nullptr;
}

COORD3 cAnimationPoseBuffer::GetBonePosition(int32_t node) const {
    const MATRIX44* matrix = GetMatrix(node);
    return matrix != nullptr ? matrix->GetTranslation() : COORD3{0.0f, 0.0f, 0.0f};
}

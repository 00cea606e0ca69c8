// The pose buffer of a model instance: one matrix per node (local, then model or world space once
// computed) and the render matrices drawing reads, the first three rows of each node's matrix times its
// offset (the model's inverse bind pose) followed by the model's blended matrices.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cModel;
struct tPoseJoint;

class cAnimationPoseBuffer {
public:
    static constexpr int32_t ROWS = 3;  // COORD4 rows of one render matrix

    explicit cAnimationPoseBuffer(const cModel* model = nullptr);
    virtual ~cAnimationPoseBuffer();
    cAnimationPoseBuffer(const cAnimationPoseBuffer&) = delete;
    cAnimationPoseBuffer& operator=(const cAnimationPoseBuffer&) = delete;

    // The model whose nodes and hierarchy the matrices follow; the matrices in use become its node
    // count (never more than were allocated) and reset to identity.
    void Rebind(const cModel* model);
    const cModel* GetModel() const { return mModel; }
    // Room for count nodes (one lives inside the buffer); false when it cannot be had.
    bool AllocateMatrices(int32_t count);
    int32_t GetNumBones() const { return mNumBones; }

    void ResetToIdentity();
    // Every node at its rest scale, rotation and translation.
    void ResetToRestPose();
    // Node i from joint i, then ComputeModelMatrices.
    void SetFromJoints(const MATRIX44& root, const tPoseJoint* joints, int32_t count);
    // Each hierarchy entry in order: matrix[node] = (root, or matrix[parent]) x matrix[node].
    void ComputeModelMatrices(const MATRIX44& root);

    // The render matrices from the node matrices times the offsets (null: none), then the blended
    // matrices of the model (null: none). The array, ROWS COORD4s a matrix.
    const COORD4* BuildSkinningMatrices(const MATRIX44* offsets, const cModel* model);
    const COORD4* GetSkinningMatrices() const { return mSkinningMatrices; }
    int32_t GetNumSkinningMatrices() const { return mNumSkinningMatrices; }
    int32_t GetNumBlendMatrices() const { return mNumBlendMatrices; }
    // The render matrix of a node: ROWS COORD4s, or null outside the last build.
    const COORD4* GetRenderMatrix(int32_t node) const;
    // The same as a 4x4 (bottom row 0, 0, 0, 1); identity outside the last build.
    MATRIX44 GetRenderMatrix44(int32_t node) const;

    MATRIX44* GetMatrices() { return mMatrices; }
    const MATRIX44* GetMatrices() const { return mMatrices; }
    const MATRIX44* GetMatrix(int32_t node) const;
    COORD3 GetBonePosition(int32_t node) const;

    // The render object's frame number when the matrices were last written.
    int32_t GetFrameStamp() const { return mFrameStamp; }
    void SetFrameStamp(int32_t stamp) { mFrameStamp = stamp; }

    // The render matrices of the previous frame, for the velocity path; the pose buffer never writes it.
    COORD4* mPreviousSkinningMatrices = nullptr;

private:
    void Stamp();
    void FreeMatrices();

    const cModel* mModel = nullptr;
    int32_t mNumAllocated = 0;
    int32_t mNumBones = 0;
    int32_t mNumBlendMatrices = 0;
    MATRIX44* mMatrices = nullptr;
    COORD4* mSkinningMatrices = nullptr;
    int32_t mNumSkinningMatrices = 0;
    int32_t mSkinningCapacity = 0;
    MATRIX44 mInlineMatrix;
    bool mOwnsMatrices = false;
    int32_t mFrameStamp = -1;
};

// The pose buffer of a model instance: one matrix per node (local, then model or world space once
// computed) and the skinning matrices drawing reads: the first three rows of each node's matrix times its
// offset (the model's inverse bind pose), followed by the model's blended matrices. Skinning arrays live
// in frame memory unless the buffer owns one or a caller lends one (crowds share one set that way).
// Pose buffers come from the "cAnimationPoseBuffer" pool or live inside their owners.
#pragma once

#include <cstdint>

#include "library/renderlib/common/animationposer.h"
#include "library/systemlib/common/math.h"

class cModel;
struct tBoneHierarchyEntry;
struct tJobTaskData;

class cAnimationPoseBuffer {
public:
    static constexpr int32_t ROWS = 3;  // COORD4 rows of one skinning matrix
    // The longest chain SetChainToNode walks, the closing -1 included.
    static constexpr int32_t MAX_CHAIN = 100;

    explicit cAnimationPoseBuffer(const cModel* model = nullptr);
    virtual ~cAnimationPoseBuffer();
    cAnimationPoseBuffer(const cAnimationPoseBuffer&) = delete;
    cAnimationPoseBuffer& operator=(const cAnimationPoseBuffer&) = delete;

    // ---- Matrices ----
    // The model whose nodes and hierarchy the matrices follow; the matrices in use become its node
    // count (never more than were allocated) and reset to identity.
    void Rebind(const cModel* model);
    const cModel* GetModel() const { return mModel; }
    // Room for count nodes (none or one live inside the buffer; more come from the matrix arena when one is
    // installed, else the heap); false when they cannot be had.
    bool AllocateMatrices(int32_t count);
    int32_t GetNumBones() const { return mNumBones; }
    int32_t GetNumAllocated() const { return mNumAllocated; }
    bool OwnsMatrices() const { return mOwnsMatrices != 0; }

    void ResetToIdentity();
    // Every node at its rest scale, rotation and translation.
    void ResetToRestPose();
    // The other buffer's matrices, its skinning matrices into an array of this buffer's that persists or
    // was taken this frame, and between two external arrays their node matrices; each as far as both
    // hold.
    void CopyFrom(const cAnimationPoseBuffer& other);
    // The translation of a node's matrix; zero outside the matrices in use.
    COORD3 GetBonePosition(int32_t node) const;

    MATRIX44* GetMatrices() { return mMatrices; }
    const MATRIX44* GetMatrices() const { return mMatrices; }
    const MATRIX44* GetMatrix(int32_t node) const;

    // ---- Model-space matrices ----
    // Each stamps the frame and drops the skinning pointer, so the next build converts again. "root" is
    // the matrix of nodes whose parent is -1. Hierarchy entries naming a node outside the matrices in
    // use are skipped.
    // Each hierarchy entry in order: matrix[node] = (root, or matrix[parent]) x matrix[node].
    void ComputeModelMatrices(const MATRIX44& root);
    // As above; node n (and so its descendants) moves by the offset.
    void ComputeModelMatricesWithOffset(const MATRIX44& root, const COORD3& offset, int32_t node);
    // The matrices stay local; output[node] = (root, or output[parent]) x matrix[node].
    void ComputeModelMatricesInto(const MATRIX44& root, MATRIX44* output);
    // Only nodes first .. last, by node index.
    void ComputeModelMatricesRange(const MATRIX44& root, int32_t first, int32_t last);
    // A node whose override (one pointer per node, null: none) is set takes it as its model-space matrix.
    void ComputeModelMatricesWithOverrides(const MATRIX44& root, const MATRIX44* const* overrides);
    // Node i from joint i (below count), then ComputeModelMatrices.
    void SetFromJoints(const MATRIX44& root, const tPoseJoint* joints, int32_t count);

    // ---- Chains ----
    // The listed nodes from the chain's top down: each from its joint, under the previous listed node
    // (the first under parent's matrix, or root when parent is -1).
    void SetChainFromJoints(const MATRIX44& root, const tPoseJoint* joints, int32_t parent, const int32_t* nodes,
                            int32_t count);
    // A chain as the model's chain search gives it, closed by -1 (count includes it): from entry
    // start - 1 down to 0, matrix[list[k]] = (root, or matrix[list[k + 1]]) x matrix[list[k]].
    void RecomputeChain(const int32_t* list, int32_t count, int32_t start, const MATRIX44& root);
    // The chain's nodes from their joints, then RecomputeChain over all of it.
    void SetChainFromJointsOnly(const int32_t* list, int32_t count, const MATRIX44& root, const tPoseJoint* joints);
    // The chain from the node up to its root, from the joints; false when it does not fit MAX_CHAIN.
    bool SetChainToNode(int32_t node, const MATRIX44& root, const tPoseJoint* joints);
    // Matrix 0 (model space) into output; then every matrix parent-relative (roots identity), for the
    // ragdoll's start pose. Asserts past 31 matrices and carries on.
    MATRIX44& MakeParentRelative(MATRIX44& output);

    // ---- Skinning matrices ----
    // The node matrices times the offsets (null: none) into frame memory, an own array or an external
    // one, then the blended matrices of the first and the second model (null: none). The array, ROWS
    // COORD4s a matrix; null when no frame memory could be had (the draw then skips).
    const COORD4* BuildSkinningMatrices(const MATRIX44* offsets, const cModel* model,
                                        const cModel* secondModel = nullptr);
    // skinning[i] = rows of (matrix[i] x offset[i]) into the current array, as far as it holds.
    void ConvertToSkinningMatrices(const MATRIX44* offsets);
    // An own array for the nodes and this buffer's model's blended matrices, then converted; false when
    // the heap refuses it.
    bool AllocateSkinningMatrices(const MATRIX44* offsets);
    // Rigid models draw with one matrix: skinning matrix 0 from matrix 0 (frame memory unless owned).
    void BuildRigidSkinningMatrix(const cModel* model);
    // skinning[i] = rows of (matrix x skinning[i]) for the node matrices.
    void TransformSkinningMatrices(const MATRIX44& matrix);
    // A caller's array of capacity matrices; the next build writes into it (blends past the capacity
    // are skipped).
    void SetExternalMatrices(COORD4* array, int32_t capacity);
    // The previous external array; the skinning pointer and count clear.
    COORD4* ClearExternalMatrices();
    // Points the skinning array at the external one: false when it was not yet (set now), true when it
    // already was. The count becomes the node count, no blends; the array into out.
    bool BindExternalSkinningMatrices(COORD4** out);
    COORD4* GetExternalSkinningMatrices() const { return mExternalSkinningMatrices; }
    bool OwnsSkinningMatrices() const { return mOwnsSkinningMatrices != 0; }

    const COORD4* GetSkinningMatrices() const { return mSkinningMatrices; }
    int32_t GetNumSkinningMatrices() const { return mNumSkinningMatrices; }
    int32_t GetNumBlendMatrices() const { return mNumBlendMatrices; }
    // The skinning matrix of a node: ROWS COORD4s, or null outside the last build.
    const COORD4* GetRenderMatrix(int32_t node) const;
    // The same as a 4x4 (bottom row 0, 0, 0, 1); identity outside the last build.
    MATRIX44 GetRenderMatrix44(int32_t node) const;

    // The render object's frame number when the matrices were last written.
    int32_t GetFrameStamp() const { return mFrameStamp; }
    void SetFrameStamp(int32_t stamp) { mFrameStamp = stamp; }

    // The skinning matrices of the previous frame, for the velocity path, and how many the array holds
    // (the velocity path reads no further); the pose buffer never writes them.
    COORD4* mPreviousSkinningMatrices = nullptr;
    int32_t mNumPreviousSkinningMatrices = 0;

private:
    void Stamp();
    void FreeMatrices();
    void FreeOwnSkinningMatrices();
    void DropSkinningPointer();
    const tBoneHierarchyEntry* Hierarchy(int32_t* count) const;
    // Node's model matrix from the given parent matrices (root for -1); false for an entry to skip.
    bool ComputeEntry(const tBoneHierarchyEntry& entry, const MATRIX44& root, const MATRIX44* parents,
                      MATRIX44& out) const;
    // Whether the skinning array may still be written: it persists, or frame memory of this frame.
    bool SkinningWritable() const;
    void WriteBlends(const cModel* model, int32_t first);

    const cModel* mModel = nullptr;
    int32_t mNumAllocated = 0;
    int32_t mNumBones = 0;
    int32_t mNumBlendMatrices = 0;
    MATRIX44* mMatrices = nullptr;
    COORD4* mSkinningMatrices = nullptr;
    int32_t mNumSkinningMatrices = 0;
    MATRIX44 mInlineMatrix;
    uint8_t mOwnsMatrices = 0;
    int32_t mFrameStamp = -1;
    uint8_t mOwnsSkinningMatrices = 0;
    COORD4* mExternalSkinningMatrices = nullptr;
    // How many matrices the array the skinning pointer names holds, and the frame a frame-memory array
    // was taken in. The own block is kept apart from the pointer, which the model-space builds drop.
    int32_t mSkinningCapacity = 0;
    int32_t mExternalCapacity = 0;
    COORD4* mOwnSkinningMatrices = nullptr;
    int32_t mOwnSkinningCapacity = 0;
    uint32_t mSkinningFrame = 0;
    // Without a render object (tools, tests) there is no frame memory: a heap block stands in for it.
    COORD4* mScratchSkinningMatrices = nullptr;
    int32_t mScratchCapacity = 0;
};

// The installed matrix arena, like the posers' joint arena (null: none); set on the main thread only.
extern tRecordPool<MATRIX44>* gCurrentMatrixArena;

// Pose buffers from the "cAnimationPoseBuffer" pool (the heap while the pools do not exist); Release runs
// the destructor, gives the storage back and clears the pointer.
cAnimationPoseBuffer* CreateAnimationPoseBuffer(const cModel* model);
void ReleaseAnimationPoseBuffer(cAnimationPoseBuffer*& buffer);

// skinning[i] = first three rows of matrix[i] x offset[i] (offsets null: the matrix alone).
void ConvertToSkinningMatrixArray(int32_t count, COORD4* skinning, const MATRIX44* matrices, const MATRIX44* offsets);

// The skinning conversion job: each item is a (matrices, skinning array) pair; every pair converts the
// globally set count of matrices with the globally set offsets.
struct tSkinningConversionPair {
    const MATRIX44* mMatrices = nullptr;
    COORD4* mSkinningMatrices = nullptr;
};
void SetSkinningConversionParameters(int32_t count, const MATRIX44* offsets);
// The job function: the task's user value is the pair array.
void SkinningConversionJob(const tJobTaskData* data);

// A node's model-space matrix from a joint array: M = identity; from the node up through its parents,
// M = local(node) x M; output = root x M. A node without a hierarchy entry ends the walk.
void ComputeNodeMatrixFromJoints(MATRIX44& output, const tPoseJoint* joints, const MATRIX44& root, int32_t node,
                                 const tBoneHierarchyEntry* hierarchy, int32_t count);

// One node's model-space matrix without a pose buffer.
class cBoneMatrixProvider {
public:
    explicit cBoneMatrixProvider(const cModel* model = nullptr);
    void SetModel(const cModel* model);
    // Without a model or hierarchy the output is root.
    void GetMatrix(MATRIX44& output, const tPoseJoint* joints, const MATRIX44& root, int32_t node) const;

private:
    const cModel* mModel = nullptr;
    int32_t mNumHierarchyEntries = 0;
};

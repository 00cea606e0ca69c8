/*
 * Holds one matrix per model node, carries local matrices into model space along the bone
 * hierarchy and writes the three-row skinning matrices that drawing reads. A pose goes in as local
 * matrices, a model-space pass multiplies parents into children, and BuildSkinningMatrices
 * converts the result and appends the model's blended matrices. The model-space passes drop the
 * skinning pointer, and a lent array is converted again only after such a drop. Arrays may be
 * inline, arena, frame, heap or lent memory, so the ownership rules decide what is freed. The rest
 * covers pooled creation, a batch conversion job and a single-node walk that needs no buffer.
 */
#include "library/renderlib/common/animationposebuffer.h"

#include <algorithm>
#include <new>

#include "library/renderlib/common/factorypools.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/modelarchive.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/jobmanager.h"
#include "library/systemlib/common/memory.h"

tRecordPool<MATRIX44>* gCurrentMatrixArena = nullptr;

namespace {
// Indexes by matrix, not by COORD4: matrix 5 starts at element 5 * 3 = 15. The 3 must stay equal
// to ROWS.
float* Rows(COORD4* skinning, int32_t index) { return &skinning[static_cast<size_t>(index) * 3].x; }

// Zero covers a null model, no archive data and an empty or absent table alike, so a positive
// count also tells WriteBlends that it may dereference the model and its records.
int32_t BlendCount(const cModel* model) {
    const tModelArchiveData* data = model != nullptr ? model->GetArchiveData() : nullptr;
    return data != nullptr && data->mMatrixBlends != nullptr && data->mNumMatrixBlends > 0 ? data->mNumMatrixBlends : 0;
}

MATRIX44 Local(const tPoseJoint& joint) { return MATRIX44::FromQuatTranslation(joint.mRotation, joint.mTranslation); }

COORD4* NewSkinningArray(int32_t matrices) {
    return new (MAP_ANIMATION_CORE, 0, MEM_PERM, 16) COORD4[static_cast<size_t>(matrices) * cAnimationPoseBuffer::ROWS];
}
}  // namespace

// ---- Construction ----

cAnimationPoseBuffer::cAnimationPoseBuffer(const cModel* model) : mModel(model) { ResetToIdentity(); }

// Frees only heap blocks this buffer allocated. An external array stays with its lender, and frame
// memory is simply forgotten.
cAnimationPoseBuffer::~cAnimationPoseBuffer() {
    FreeMatrices();
    FreeOwnSkinningMatrices();
    delete[] mScratchSkinningMatrices;
    mScratchSkinningMatrices = nullptr;
    mScratchCapacity = 0;
}

void cAnimationPoseBuffer::Stamp() { mFrameStamp = static_cast<int32_t>(cSubmitRender::Instance().GetFrameNumber()); }

// Only a heap array is deleted; inline and arena matrices are just let go. The counts are left
// alone, so a caller that goes on using the buffer must reset them, as AllocateMatrices does.
void cAnimationPoseBuffer::FreeMatrices() {
    if (mOwnsMatrices) delete[] mMatrices;
    mMatrices = nullptr;
    mOwnsMatrices = 0;
}

void cAnimationPoseBuffer::FreeOwnSkinningMatrices() {
    // The comparison has to come before the delete, or the skinning pointer would be left naming a
    // freed block. A pointer to frame, scratch or external memory is kept.
    if (mSkinningMatrices != nullptr && mSkinningMatrices == mOwnSkinningMatrices) DropSkinningPointer();
    delete[] mOwnSkinningMatrices;
    mOwnSkinningMatrices = nullptr;
    mOwnSkinningCapacity = 0;
    mOwnsSkinningMatrices = 0;
    mNumSkinningMatrices = 0;
}

// Forgets which array is current without freeing it. With the count at zero GetRenderMatrix
// returns null until the next build, and an external array no longer counts as already built.
void cAnimationPoseBuffer::DropSkinningPointer() {
    mSkinningMatrices = nullptr;
    mSkinningCapacity = 0;
    mNumSkinningMatrices = 0;
}

void cAnimationPoseBuffer::Rebind(const cModel* model) {
    mModel = model;
    if (mNumAllocated > 0) {
        // Callers allocate for the largest model first; a larger one uses no more than was allocated.
        const int32_t nodes = model != nullptr ? model->GetNumNodes() : 0;
        // With 80 matrices allocated, a model of 30 nodes uses 30, one of 100 uses 80, and a later
        // one of 60 uses 60 again, because mNumAllocated itself does not shrink.
        mNumBones = std::min(nodes, mNumAllocated);
    }
    ResetToIdentity();
}

// Tries the inline matrix, then the arena, then the heap. Earlier contents are lost and the new
// matrices start as identity. Skinning arrays are not resized here, so conversions clip to their
// capacity.
bool cAnimationPoseBuffer::AllocateMatrices(int32_t count) {
    Stamp();
    FreeMatrices();
    // Zeroed before anything is requested, so a refused allocation leaves an empty buffer whose
    // loops do nothing rather than a null array with an old count.
    mNumAllocated = mNumBones = 0;
    if (count <= 1) {
        // No node or one: the matrix inside the buffer, so the array is never null.
        mMatrices = &mInlineMatrix;
    } else if (MATRIX44* arena = gCurrentMatrixArena != nullptr ? gCurrentMatrixArena->Take(count) : nullptr) {
        // mOwnsMatrices stays 0 here, which keeps FreeMatrices from deleting arena memory. The
        // arena's storage must therefore outlast this buffer's use of it.
        mMatrices = arena;
    } else {
        mMatrices = new (MAP_ANIMATION_CORE, ModelHeap(), ModelHeapMode(), 16) MATRIX44[count];
        if (mMatrices == nullptr) return false;
        mOwnsMatrices = 1;
    }
    // A negative count ends up as 0 nodes, while the pointer still names the inline matrix.
    mNumAllocated = mNumBones = std::max(count, 0);
    ResetToIdentity();
    return true;
}

void cAnimationPoseBuffer::ResetToIdentity() {
    Stamp();
    for (int32_t i = 0; i < mNumBones; ++i) mMatrices[i] = MATRIX44{};
}

// Leaves local matrices, so a model-space pass must follow before skinning. A node the model
// cannot supply gets identity. Neither the frame stamp nor the skinning pointer changes.
void cAnimationPoseBuffer::ResetToRestPose() {
    for (int32_t i = 0; i < mNumBones; ++i) {
        const tModelNode* node = mModel != nullptr ? mModel->GetNode(i) : nullptr;
        mMatrices[i] = node != nullptr ? MATRIX44::FromScaleQuatTranslation(node->mScale, node->mBindRotation,
                                                                            node->mBindTranslation)
                                       : MATRIX44{};
    }
}

// Own, external and scratch arrays persist and may be rewritten at any time. Frame memory may be
// written only in the frame it was taken: an array from frame 120 is refused in frame 121.
bool cAnimationPoseBuffer::SkinningWritable() const {
    if (mSkinningMatrices == nullptr) return false;
    if (mSkinningMatrices == mOwnSkinningMatrices || mSkinningMatrices == mExternalSkinningMatrices ||
        mSkinningMatrices == mScratchSkinningMatrices)
        return true;
    // Frame memory of an earlier frame may be in the draw thread's hands.
    return mSkinningFrame == cSubmitRender::Instance().GetFrameNumber();
}

void cAnimationPoseBuffer::CopyFrom(const cAnimationPoseBuffer& other) {
    if (&other == this) return;
    // Only the nodes both buffers have are copied; further nodes here keep their matrices. Sizes
    // and ownership do not change.
    const int32_t bones = std::min(mNumBones, other.mNumBones);
    for (int32_t i = 0; i < bones && other.mMatrices != nullptr; ++i) mMatrices[i] = other.mMatrices[i];
    if (other.mSkinningMatrices != nullptr && SkinningWritable() && mSkinningMatrices != other.mSkinningMatrices) {
        // Limited by this array's capacity, so trailing blends may be cut off, and the count then
        // reports just what was copied.
        const int32_t count = std::min(other.mNumSkinningMatrices, mSkinningCapacity);
        std::copy_n(other.mSkinningMatrices, static_cast<size_t>(count) * ROWS, mSkinningMatrices);
        mNumSkinningMatrices = count;
    }
    if (mExternalSkinningMatrices != nullptr && other.mExternalSkinningMatrices != nullptr &&
        mExternalSkinningMatrices != other.mExternalSkinningMatrices) {
        // Lent arrays are copied apart from the current skinning pointer, node matrices only. With
        // 60 nodes here and capacities of 50 and 64, 50 matrices are copied.
        const int32_t count = std::min({mNumBones, mExternalCapacity, other.mExternalCapacity});
        if (count > 0)
            std::copy_n(other.mExternalSkinningMatrices, static_cast<size_t>(count) * ROWS, mExternalSkinningMatrices);
    }
}

const MATRIX44* cAnimationPoseBuffer::GetMatrix(int32_t node) const {
    return mMatrices != nullptr && node >= 0 && node < mNumBones ? &mMatrices[node] : nullptr;
}

COORD3 cAnimationPoseBuffer::GetBonePosition(int32_t node) const {
    const MATRIX44* matrix = GetMatrix(node);
    return matrix != nullptr ? matrix->GetTranslation() : COORD3{0.0f, 0.0f, 0.0f};
}

// ---- Model-space matrices ----

const tBoneHierarchyEntry* cAnimationPoseBuffer::Hierarchy(int32_t* count) const {
    // The table is taken to have one entry per node, so its length is the model's node count. That
    // may exceed mNumBones after a clipped Rebind, which is why ComputeEntry checks ranges.
    const tBoneHierarchyEntry* hierarchy = mModel != nullptr ? mModel->GetBoneHierarchy() : nullptr;
    *count = hierarchy != nullptr ? mModel->GetNumNodes() : 0;
    return hierarchy;
}

// The parent is read from the array passed in, so its model-space matrix must already be there:
// entries have to list parents before children. On false, out is left unwritten and the caller
// must not store it.
bool cAnimationPoseBuffer::ComputeEntry(const tBoneHierarchyEntry& entry, const MATRIX44& root, const MATRIX44* parents,
                                        MATRIX44& out) const {
    // The loader checked the hierarchy against its own model; a buffer of fewer nodes skips the rest.
    if (entry.mNode < 0 || entry.mNode >= mNumBones || entry.mParent >= mNumBones) return false;
    MATRIX44::Multiply(entry.mParent < 0 ? root : parents[entry.mParent], mMatrices[entry.mNode], out);
    return true;
}

// Works in place and expects local matrices. Running it twice without setting the pose again would
// apply the parents a second time.
void cAnimationPoseBuffer::ComputeModelMatrices(const MATRIX44& root) {
    Stamp();
    DropSkinningPointer();
    int32_t entries = 0;
    const tBoneHierarchyEntry* hierarchy = Hierarchy(&entries);
    if (hierarchy == nullptr) {
        // Without a hierarchy every node hangs from the root.
        for (int32_t i = 0; i < mNumBones; ++i) MATRIX44::Multiply(root, mMatrices[i], mMatrices[i]);
        return;
    }
    // For entries (0, -1), (1, 0), (2, 1), matrix 0 becomes root x L0, matrix 1 becomes root x L0
    // x L1 and matrix 2 becomes root x L0 x L1 x L2, each step reading the result of the one
    // before.
    for (int32_t i = 0; i < entries; ++i) {
        MATRIX44 product;
        if (ComputeEntry(hierarchy[i], root, mMatrices, product)) mMatrices[hierarchy[i].mNode] = product;
    }
}

void cAnimationPoseBuffer::ComputeModelMatricesWithOffset(const MATRIX44& root, const COORD3& offset, int32_t node) {
    Stamp();
    DropSkinningPointer();
    int32_t entries = 0;
    const tBoneHierarchyEntry* hierarchy = Hierarchy(&entries);
    const MATRIX44 shift = MATRIX44::MakeTranslation(offset);
    for (int32_t i = 0; i < (hierarchy != nullptr ? entries : mNumBones); ++i) {
        const tBoneHierarchyEntry entry = hierarchy != nullptr ? hierarchy[i] : tBoneHierarchyEntry{i, -1};
        MATRIX44 product;
        if (!ComputeEntry(entry, root, mMatrices, product)) continue;
        // The shift multiplies from the left, so the offset is in the space root leads to, not
        // along the node's own axes. It is applied before the result is stored, so children read
        // the moved parent and follow it.
        if (entry.mNode == node) MATRIX44::Multiply(shift, product, product);
        mMatrices[entry.mNode] = product;
    }
}

// Parents are read from output rather than from mMatrices, which is what keeps the local matrices
// intact. Output is indexed by node and needs room for mNumBones matrices; skipped entries leave
// their slots untouched.
void cAnimationPoseBuffer::ComputeModelMatricesInto(const MATRIX44& root, MATRIX44* output) {
    Stamp();
    DropSkinningPointer();
    if (output == nullptr) return;
    int32_t entries = 0;
    const tBoneHierarchyEntry* hierarchy = Hierarchy(&entries);
    for (int32_t i = 0; i < (hierarchy != nullptr ? entries : mNumBones); ++i) {
        const tBoneHierarchyEntry entry = hierarchy != nullptr ? hierarchy[i] : tBoneHierarchyEntry{i, -1};
        MATRIX44 product;
        if (ComputeEntry(entry, root, output, product)) output[entry.mNode] = product;
    }
}

// Goes by node index, not hierarchy order, and uses a parent's matrix as it stands. Parents below
// first must already be in model space, and a parent inside the range needs a lower index than its
// child.
void cAnimationPoseBuffer::ComputeModelMatricesRange(const MATRIX44& root, int32_t first, int32_t last) {
    Stamp();
    DropSkinningPointer();
    int32_t entries = 0;
    const tBoneHierarchyEntry* hierarchy = Hierarchy(&entries);
    const int32_t* map = mModel != nullptr ? mModel->GetBoneMap() : nullptr;
    for (int32_t node = std::max(first, 0); node <= last && node < mNumBones; ++node) {
        tBoneHierarchyEntry entry{node, -1};
        if (hierarchy != nullptr) {
            // The bone map gives the node's place in the hierarchy; without one it is searched for.
            int32_t at = map != nullptr && node < entries ? map[node] : -1;
            // The map is only a shortcut: its answer counts if the entry there really names this
            // node, otherwise a linear search decides. A node with no entry at all is left as it
            // was.
            if (at < 0 || at >= entries || hierarchy[at].mNode != node) {
                at = -1;
                for (int32_t i = 0; i < entries && at < 0; ++i)
                    if (hierarchy[i].mNode == node) at = i;
            }
            if (at < 0) continue;
            entry = hierarchy[at];
        }
        MATRIX44 product;
        if (ComputeEntry(entry, root, mMatrices, product)) mMatrices[node] = product;
    }
}

// An override is stored as it is, with neither root nor parent applied, and later children
// multiply under it. The override array is indexed by node and needs a pointer for each matrix in
// use.
void cAnimationPoseBuffer::ComputeModelMatricesWithOverrides(const MATRIX44& root, const MATRIX44* const* overrides) {
    Stamp();
    DropSkinningPointer();
    int32_t entries = 0;
    const tBoneHierarchyEntry* hierarchy = Hierarchy(&entries);
    for (int32_t i = 0; i < (hierarchy != nullptr ? entries : mNumBones); ++i) {
        const tBoneHierarchyEntry entry = hierarchy != nullptr ? hierarchy[i] : tBoneHierarchyEntry{i, -1};
        // Checked here as well as in ComputeEntry because the override lookup below indexes by
        // node first.
        if (entry.mNode < 0 || entry.mNode >= mNumBones) continue;
        if (overrides != nullptr && overrides[entry.mNode] != nullptr) {
            mMatrices[entry.mNode] = *overrides[entry.mNode];
            continue;
        }
        MATRIX44 product;
        if (ComputeEntry(entry, root, mMatrices, product)) mMatrices[entry.mNode] = product;
    }
}

void cAnimationPoseBuffer::SetFromJoints(const MATRIX44& root, const tPoseJoint* joints, int32_t count) {
    // Nodes from count upward keep what they hold, and the pass below then treats that as a local
    // matrix.
    for (int32_t i = 0; joints != nullptr && i < std::min(count, mNumBones); ++i) mMatrices[i] = Local(joints[i]);
    ComputeModelMatrices(root);
}

// ---- Chains ----

void cAnimationPoseBuffer::SetChainFromJoints(const MATRIX44& root, const tPoseJoint* joints, int32_t parent,
                                              const int32_t* nodes, int32_t count) {
    Stamp();
    DropSkinningPointer();
    if (joints == nullptr || nodes == nullptr) return;
    // The parent's matrix must already be in model space, as it is used without being recomputed.
    const MATRIX44* above = parent >= 0 && parent < mNumBones ? &mMatrices[parent] : &root;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t node = nodes[k];
        // A bad index is passed over without breaking the chain: the next valid node hangs from
        // the last valid one.
        if (node < 0 || node >= mNumBones) continue;
        MATRIX44::Multiply(*above, Local(joints[node]), mMatrices[node]);
        above = &mMatrices[node];
    }
}

// The list runs from the node up to its root, so walking it backwards handles parents first. For
// {7, 3, 0, -1} with start 4, the -1 is skipped, then 0 goes under root, 3 under 0 and 7 under 3.
// With start 2 only 3 and 7 are redone, and matrix 0 must already be in model space.
void cAnimationPoseBuffer::RecomputeChain(const int32_t* list, int32_t count, int32_t start, const MATRIX44& root) {
    Stamp();
    DropSkinningPointer();
    if (list == nullptr || count < start) return;
    for (int32_t k = start - 1; k >= 0; --k) {
        const int32_t node = list[k];
        if (node < 0 || node >= mNumBones) continue;
        // A list that is not closed by -1 ends at the root.
        const int32_t parent = k + 1 < count ? list[k + 1] : -1;
        MATRIX44::Multiply(parent < 0 || parent >= mNumBones ? root : mMatrices[parent], mMatrices[node],
                           mMatrices[node]);
    }
}

void cAnimationPoseBuffer::SetChainFromJointsOnly(const int32_t* list, int32_t count, const MATRIX44& root,
                                                  const tPoseJoint* joints) {
    if (list == nullptr || joints == nullptr) return;
    // Stops before the last place, which holds the closing -1. These nodes must be local again
    // before RecomputeChain, since it multiplies in place; nodes off the chain are not touched.
    for (int32_t k = 0; k < count - 1; ++k)
        if (list[k] >= 0 && list[k] < mNumBones) mMatrices[list[k]] = Local(joints[list[k]]);
    RecomputeChain(list, count, count, root);
}

bool cAnimationPoseBuffer::SetChainToNode(int32_t node, const MATRIX44& root, const tPoseJoint* joints) {
    if (mModel == nullptr) return false;
    int32_t chain[MAX_CHAIN];
    int32_t count = 0;
    // The model's search lists the nodes; the closing -1 takes the last place.
    if (!mModel->GetNodeChain(node, MAX_CHAIN - 1, chain, &count) || count < 0) return false;
    chain[count++] = -1;
    SetChainFromJointsOnly(chain, count, root, joints);
    return true;
}

// Undoes a model-space pass: each child becomes inverse(parent) x child. Output keeps matrix 0 as
// it was, because roots turn into identity here and their placement would otherwise be lost. With
// no matrices in use, output is left unchanged.
MATRIX44& cAnimationPoseBuffer::MakeParentRelative(MATRIX44& output) {
    if (mNumBones > 0) output = mMatrices[0];
    dbAssert(mNumBones <= 31);
    int32_t entries = 0;
    const tBoneHierarchyEntry* hierarchy = Hierarchy(&entries);
    // Backwards, so that a parent is still in model space when its children need it.
    for (int32_t i = (hierarchy != nullptr ? entries : mNumBones) - 1; i >= 0; --i) {
        const tBoneHierarchyEntry entry = hierarchy != nullptr ? hierarchy[i] : tBoneHierarchyEntry{i, -1};
        if (entry.mNode < 0 || entry.mNode >= mNumBones || entry.mParent >= mNumBones) continue;
        if (entry.mParent < 0) {
            mMatrices[entry.mNode] = MATRIX44{};
            continue;
        }
        MATRIX44 inverse;
        GetInverseMatrix(mMatrices[entry.mParent], inverse);
        MATRIX44::Multiply(inverse, mMatrices[entry.mNode], mMatrices[entry.mNode]);
    }
    return output;
}

// ---- Skinning matrices ----

void ConvertToSkinningMatrixArray(int32_t count, COORD4* skinning, const MATRIX44* matrices, const MATRIX44* offsets) {
    if (skinning == nullptr || matrices == nullptr) return;
    for (int32_t i = 0; i < count; ++i) {
        if (offsets == nullptr) {
            matrices[i].ToSkinningMatrix(Rows(skinning, i));
            continue;
        }
        MATRIX44 product;
        MATRIX44::Multiply(matrices[i], offsets[i], product);
        product.ToSkinningMatrix(Rows(skinning, i));
    }
}

namespace {
// Shared by every task of the conversion job. They must be set before the job starts and stay
// unchanged, with the offsets array alive, until it has finished.
int32_t gConversionCount = 0;
const MATRIX44* gConversionOffsets = nullptr;
}  // namespace

void SetSkinningConversionParameters(int32_t count, const MATRIX44* offsets) {
    gConversionCount = count;
    gConversionOffsets = offsets;
}

void SkinningConversionJob(const tJobTaskData* data) {
    if (data == nullptr || data->mUserValue == 0) return;
    const auto* pairs = reinterpret_cast<const tSkinningConversionPair*>(data->mUserValue);
    // The user value is the whole pair array, not this task's share of it: a first item of 8 and a
    // count of 4 converts pairs 8 to 11.
    for (int32_t i = data->mFirstItem; i < data->mFirstItem + data->mItemCount; ++i)
        ConvertToSkinningMatrixArray(gConversionCount, pairs[i].mSkinningMatrices, pairs[i].mMatrices,
                                     gConversionOffsets);
}

void cAnimationPoseBuffer::ConvertToSkinningMatrices(const MATRIX44* offsets) {
    Stamp();
    // Silently does nothing without a current array or with frame memory of an earlier frame, so
    // callers set the pointer, the capacity and, for frame memory, the frame first.
    if (!SkinningWritable()) return;
    ConvertToSkinningMatrixArray(std::min(mNumBones, mSkinningCapacity), mSkinningMatrices, mMatrices, offsets);
}

// Sums already converted skinning matrices, so the offsets are included and
// ConvertToSkinningMatrices has to run first. Sources lie below the node count and results go from
// first upward, so no blend reads another blend's result.
void cAnimationPoseBuffer::WriteBlends(const cModel* model, int32_t first) {
    const int32_t blends = BlendCount(model);
    const tMatrixBlend* records = blends > 0 ? model->GetArchiveData()->mMatrixBlends : nullptr;
    // Blends past the array (an own or a lent one too small for them) are skipped; a node outside the
    // converted matrices adds nothing.
    const int32_t converted = std::min(mNumBones, mSkinningCapacity);
    for (int32_t b = 0; b < blends && first + b < mSkinningCapacity; ++b) {
        const tMatrixBlend& blend = records[b];
        MATRIX44 sum;
        // A default MATRIX44 is identity, which would add itself to the weighted sum.
        for (float& value : sum.m) value = 0.0f;
        for (int32_t k = 0; k < 3; ++k) {
            const int32_t node = blend.mNodes[k];
            // The third term counts only with a positive weight.
            if ((k == 2 && !(blend.mWeights[2] > 0.0f)) || node < 0 || node >= converted) continue;
            // Weights are used as stored, without normalising: nodes 2 and 5 at 0.25 and 0.75 give
            // 0.25 x S2 + 0.75 x S5, where S is a node's skinning matrix.
            MATRIX44 term = MATRIX44::FromSkinningMatrix(Rows(mSkinningMatrices, node));
            term.Scale(blend.mWeights[k]);
            sum.AddInPlace(term);
        }
        sum.ToSkinningMatrix(Rows(mSkinningMatrices, first + b));
    }
}

// Picks the target array in a fixed order: external, own, then frame memory, or scratch when there
// is no render object. The layout is nodes, first model's blends, second model's blends. With 40
// nodes and 6 and 4 blends, 50 matrices take 150 COORD4s, and the blends start at 40 and 46.
const COORD4* cAnimationPoseBuffer::BuildSkinningMatrices(const MATRIX44* offsets, const cModel* model,
                                                          const cModel* secondModel) {
    const int32_t blendsA = BlendCount(model);
    const int32_t blendsB = BlendCount(secondModel);
    mNumBlendMatrices = blendsA;
    const int32_t wanted = mNumBones + blendsA + blendsB;
    if (mExternalSkinningMatrices != nullptr) {
        // Another buffer bound to the same array may have built it this frame.
        if (mSkinningMatrices != mExternalSkinningMatrices) {
            mSkinningMatrices = mExternalSkinningMatrices;
            mSkinningCapacity = mExternalCapacity;
            ConvertToSkinningMatrices(offsets);
        }
    } else if (mOwnSkinningMatrices != nullptr) {
        mSkinningMatrices = mOwnSkinningMatrices;
        mSkinningCapacity = mOwnSkinningCapacity;
        ConvertToSkinningMatrices(offsets);
    } else {
        // Dropped first so that every early return below leaves no stale pointer, including one to
        // the scratch block that may be deleted.
        DropSkinningPointer();
        cSubmitRender& render = cSubmitRender::Instance();
        if (wanted <= 0) return nullptr;
        if (RenderObjectExists()) {
            mSkinningMatrices = render.AllocateCOORD4s(wanted * ROWS);
        } else {
            // The scratch block only grows, and its old contents need no copy because each build
            // converts afresh. A failed allocation records capacity 0, so the next build tries
            // again.
            if (wanted > mScratchCapacity) {
                delete[] mScratchSkinningMatrices;
                mScratchSkinningMatrices = NewSkinningArray(wanted);
                mScratchCapacity = mScratchSkinningMatrices != nullptr ? wanted : 0;
            }
            mSkinningMatrices = mScratchSkinningMatrices;
        }
        // No frame memory: no array, and the draw skips this pose.
        if (mSkinningMatrices == nullptr) return nullptr;
        mSkinningCapacity = wanted;
        // Must be set before the conversion, because SkinningWritable compares it with the current
        // frame and would refuse the new array.
        mSkinningFrame = render.GetFrameNumber();
        ConvertToSkinningMatrices(offsets);
    }
    mNumSkinningMatrices = std::min(wanted, mSkinningCapacity);
    if (model == nullptr) return mSkinningMatrices;
    WriteBlends(model, mNumBones);
    WriteBlends(secondModel, mNumBones + blendsA);
    return mSkinningMatrices;
}

// Any earlier own array is freed first, so on failure the buffer has none. Room is reserved for
// the blends of the bound model, but only node matrices are written and counted here;
// BuildSkinningMatrices adds the blends.
bool cAnimationPoseBuffer::AllocateSkinningMatrices(const MATRIX44* offsets) {
    FreeOwnSkinningMatrices();
    const int32_t count = mNumBones + BlendCount(mModel);
    if (count <= 0) return false;
    mOwnSkinningMatrices = NewSkinningArray(count);
    if (mOwnSkinningMatrices == nullptr) return false;
    mOwnSkinningCapacity = count;
    mOwnsSkinningMatrices = 1;
    mSkinningMatrices = mOwnSkinningMatrices;
    mSkinningCapacity = count;
    mNumSkinningMatrices = mNumBones;
    ConvertToSkinningMatrices(offsets);
    return true;
}

// Unlike BuildSkinningMatrices this passes over an external array and applies no offset: the
// model-space matrix 0 goes in directly.
void cAnimationPoseBuffer::BuildRigidSkinningMatrix(const cModel* model) {
    mNumBlendMatrices = BlendCount(model);
    if (mOwnSkinningMatrices != nullptr) {
        // The model-space builds dropped the count along with the pointer.
        mSkinningMatrices = mOwnSkinningMatrices;
        mSkinningCapacity = mOwnSkinningCapacity;
        mNumSkinningMatrices = std::min(mNumBones, mOwnSkinningCapacity);
    } else {
        DropSkinningPointer();
        cSubmitRender& render = cSubmitRender::Instance();
        if (mNumBones <= 0) return;
        if (RenderObjectExists()) {
            mSkinningMatrices = render.AllocateCOORD4s(mNumBones * ROWS);
        } else {
            if (mNumBones > mScratchCapacity) {
                delete[] mScratchSkinningMatrices;
                mScratchSkinningMatrices = NewSkinningArray(mNumBones);
                mScratchCapacity = mScratchSkinningMatrices != nullptr ? mNumBones : 0;
            }
            mSkinningMatrices = mScratchSkinningMatrices;
        }
        if (mSkinningMatrices == nullptr) return;
        mSkinningCapacity = mNumBones;
        mSkinningFrame = render.GetFrameNumber();
        mNumSkinningMatrices = mNumBones;
    }
    Stamp();
    if (mNumBones > 0 && mSkinningCapacity > 0) mMatrices[0].ToSkinningMatrix(Rows(mSkinningMatrices, 0));
}

// Multiplies from the left into what is already there, so repeated calls accumulate. Blended
// matrices behind the node matrices are not changed.
void cAnimationPoseBuffer::TransformSkinningMatrices(const MATRIX44& matrix) {
    Stamp();
    if (!SkinningWritable()) return;
    for (int32_t i = 0; i < std::min(mNumBones, mSkinningCapacity); ++i) {
        MATRIX44 product;
        MATRIX44::Multiply(matrix, MATRIX44::FromSkinningMatrix(Rows(mSkinningMatrices, i)), product);
        product.ToSkinningMatrix(Rows(mSkinningMatrices, i));
    }
}

// The array stays the lender's and must remain valid until it is cleared or replaced. Dropping the
// pointer makes the next build convert into it even if the same array is lent again.
void cAnimationPoseBuffer::SetExternalMatrices(COORD4* array, int32_t capacity) {
    mExternalSkinningMatrices = array;
    mExternalCapacity = array != nullptr ? std::max(capacity, 0) : 0;
    DropSkinningPointer();
}

COORD4* cAnimationPoseBuffer::ClearExternalMatrices() {
    COORD4* previous = mExternalSkinningMatrices;
    mExternalSkinningMatrices = nullptr;
    mExternalCapacity = 0;
    DropSkinningPointer();
    return previous;
}

bool cAnimationPoseBuffer::BindExternalSkinningMatrices(COORD4** out) {
    // Read before the pointer is overwritten, as it reports the earlier state. Once bound,
    // BuildSkinningMatrices no longer converts the nodes, so on false the array's node matrices
    // have to be filled by other means. With no external array the result is false and the count
    // 0.
    const bool bound = mExternalSkinningMatrices != nullptr && mSkinningMatrices == mExternalSkinningMatrices;
    mSkinningMatrices = mExternalSkinningMatrices;
    mSkinningCapacity = mExternalCapacity;
    mNumSkinningMatrices = std::min(mNumBones, mExternalCapacity);
    mNumBlendMatrices = 0;
    if (out != nullptr) *out = mExternalSkinningMatrices;
    return bound;
}

const COORD4* cAnimationPoseBuffer::GetRenderMatrix(int32_t node) const {
    // The limit includes the blends of the last build, so with 40 nodes and 6 blends, index 41
    // gives the second blend, at element 123.
    if (mSkinningMatrices == nullptr || node < 0 || node >= mNumSkinningMatrices) return nullptr;
    return &mSkinningMatrices[static_cast<size_t>(node) * ROWS];
}

MATRIX44 cAnimationPoseBuffer::GetRenderMatrix44(int32_t node) const {
    const COORD4* rows = GetRenderMatrix(node);
    return rows != nullptr ? MATRIX44::FromSkinningMatrix(&rows->x) : MATRIX44{};
}

// ---- Pool ----

static_assert(sizeof(void*) == 4 || sizeof(cAnimationPoseBuffer) <= ANIMATION_POSE_BUFFER_POOL_BYTES,
              "a pose buffer fits its pool's objects");

// The heap is used only when the pool is not set up or its objects are too small. An exhausted
// pool gives null instead of falling back, so callers must handle that.
cAnimationPoseBuffer* CreateAnimationPoseBuffer(const cModel* model) {
    FactoryPool& pool = GetRenderPool(eRenderPool::AnimationPoseBuffer);
    if (pool.GetMaxCount() > 0 && sizeof(cAnimationPoseBuffer) <= pool.GetObjectSize()) {
        void* storage = pool.Allocate();  // an empty pool reports and asserts
        return storage != nullptr ? new (storage) cAnimationPoseBuffer(model) : nullptr;
    }
    // Before the render library's start-up (tools, tests) pose buffers come from the heap.
    return new (MAP_ANIMATION_CORE, 0, MEM_PERM) cAnimationPoseBuffer(model);
}

void ReleaseAnimationPoseBuffer(cAnimationPoseBuffer*& buffer) {
    if (buffer == nullptr) return;
    FactoryPool& pool = GetRenderPool(eRenderPool::AnimationPoseBuffer);
    // The address tells where the buffer came from, so buffers created before and after the pool's
    // start-up can be released the same way. Pool storage needs the destructor run by hand before
    // it is handed back.
    if (pool.InStorage(buffer)) {
        buffer->~cAnimationPoseBuffer();
        void* storage = buffer;
        pool.Free(storage);
    } else {
        delete buffer;
    }
    // Makes a second release through the same pointer do nothing.
    buffer = nullptr;
}

// ---- Bone matrix provider ----

void ComputeNodeMatrixFromJoints(MATRIX44& output, const tPoseJoint* joints, const MATRIX44& root, int32_t node,
                                 const tBoneHierarchyEntry* hierarchy, int32_t count) {
    MATRIX44 m;
    // At most one step a hierarchy entry: a malformed table cannot make the walk loop for ever.
    for (int32_t steps = 0; joints != nullptr && hierarchy != nullptr && node >= 0 && node < count && steps < count;
         ++steps) {
        // Each ancestor multiplies from the left: for node 7 under 3 under 0, m goes L7, L3 x L7,
        // L0 x L3 x L7, and root is applied last. A null joint array or a node out of range skips
        // the loop, so the output is root alone.
        MATRIX44::Multiply(Local(joints[node]), m, m);
        int32_t parent = -1;
        // Entries need not be in node order, so the node is searched for; the first match wins,
        // and no match leaves -1, which ends the walk.
        for (int32_t i = 0; i < count; ++i)
            if (hierarchy[i].mNode == node) {
                parent = hierarchy[i].mParent;
                break;
            }
        node = parent;
    }
    MATRIX44::Multiply(root, m, output);
}

cBoneMatrixProvider::cBoneMatrixProvider(const cModel* model) { SetModel(model); }

void cBoneMatrixProvider::SetModel(const cModel* model) {
    mModel = model;
    // The entry count is taken once here, while GetMatrix asks the model for the table itself, so
    // SetModel must be called again if the model's hierarchy changes. The count also bounds the
    // joint index, so joints need one element per node.
    mNumHierarchyEntries = model != nullptr && model->GetBoneHierarchy() != nullptr ? model->GetNumNodes() : 0;
}

void cBoneMatrixProvider::GetMatrix(MATRIX44& output, const tPoseJoint* joints, const MATRIX44& root,
                                    int32_t node) const {
    const tBoneHierarchyEntry* hierarchy = mModel != nullptr ? mModel->GetBoneHierarchy() : nullptr;
    if (hierarchy == nullptr || mNumHierarchyEntries <= 0) {
        output = root;
        return;
    }
    ComputeNodeMatrixFromJoints(output, joints, root, node, hierarchy, mNumHierarchyEntries);
}

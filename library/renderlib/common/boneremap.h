// Bone remaps: lists of (source joint, destination joint) pairs between two skeletons or within one, through
// which one model's matrices follow another model's poser and joints are copied or blended between posers;
// the mirror form pairs each joint with its left or right partner and mirrors a pose across the centre line.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "library/systemlib/common/memory.h"

class cModel;
class cAnimationPoser;
class cAnimationPoseBuffer;

// A pair of joint indices; (-1, -1) names no joint.
struct tBoneRemapPair {
    int32_t mSource = -1;
    int32_t mDestination = -1;
};

// A joint's rest pose as mirroring reads it: the inverse of its rest rotation and its rest translation.
struct alignas(16) tBoneRestInverse {
    QUAT mInverseRotation;
    COORD3 mTranslation{0.0f, 0.0f, 0.0f};
};

class cBoneRemap {
public:
    // The partner table of mirroring has this many entries: larger skeletons are not mirrored.
    static constexpr int32_t MAX_MIRROR_NODES = 128;

    cBoneRemap() = default;
    // The linear remap of count pairs from the first source and destination, permanent memory.
    cBoneRemap(int32_t firstSource, int32_t count, int32_t firstDestination);
    virtual ~cBoneRemap();
    cBoneRemap(const cBoneRemap&) = delete;
    cBoneRemap& operator=(const cBoneRemap&) = delete;

    // ---- Building ----
    // Every operation that allocates does so once: with pairs already allocated it writes into those,
    // never past their capacity. False when the pairs cannot be had.
    // n pairs of (-1, -1); the count is not changed.
    bool Allocate(int32_t n, uint32_t memoryMode = MEM_PERM);
    // Pair i = (first source + i, first destination + i).
    void InitLinear(int32_t firstSource, int32_t n, int32_t firstDestination, uint32_t memoryMode);
    // Pair i = (i, i) for every allocated pair.
    void InitIdentity();
    void SetPairs(const tBoneRemapPair* pairs, int32_t n);
    // Pair i = (i, j) for each node i of a and the first node j of b with the same name (case-sensitive);
    // a node without namesake keeps its pair. The pair count (a's node count), or 0 without pairs or when
    // they have no room for a's nodes.
    int32_t MatchByName(const cModel& a, const cModel& b);
    int32_t AllocateAndMatchByName(const cModel& a, const cModel& b);
    // For each pair of the other, the first pair here with its destination goes.
    void RemovePairsOf(const cBoneRemap& other);

    // ---- Using ----
    // Pairs that name no joint of a poser or matrix of the buffer (outside its matrices in use) are
    // skipped by all three.
    // matrix[destination] = the source joint as a matrix.
    void Apply(const cAnimationPoser& poser, cAnimationPoseBuffer& buffer) const;
    void CopyJoints(const cAnimationPoser& source, cAnimationPoser& destination) const;
    // The destination's joints move from the source's pose (weight 0) to their own (weight 1).
    void Blend(const cAnimationPoser& source, cAnimationPoser& destination, float weight) const;

    // ---- Mirroring ----
    // n pairs (count 0), n channel classes and n rest records (identity).
    bool AllocateMirror(int32_t n);
    // Channel classes and rest poses from the model, and the left and right partners paired by name, each
    // node in one pair (lower index first, centre joints with themselves). False for a model of more than
    // MAX_MIRROR_NODES nodes or when the arrays cannot be had or hold fewer joints.
    bool BuildMirror(const cModel& model);
    // Mirrors the poser's pose across the centre line, with the model the poser is bound to.
    void MirrorPose(cAnimationPoser& poser) const;

    int32_t GetCount() const { return mCount; }
    int32_t GetCapacity() const { return mCapacity; }
    const tBoneRemapPair* GetPairs() const { return mPairs; }
    tBoneRemapPair GetPair(int32_t index) const;
    // The channel class of a joint (mirror remaps only; 0 outside them).
    int32_t GetChannelClass(int32_t joint) const;
    const tBoneRestInverse* GetRestInverse(int32_t joint) const;

private:
    bool AllocatePairs(int32_t n, uint32_t memoryMode);

    int32_t mCount = 0;
    int32_t mCapacity = 0;
    tBoneRemapPair* mPairs = nullptr;
    int32_t* mChannelClasses = nullptr;
    tBoneRestInverse* mRestInverse = nullptr;
};

// The text of a node's name after its last '.'.
const char* GetBoneShortName(const char* name);
// 2 for a short name beginning "Right", 1 for "Left", else 3.
int32_t GetBoneSide(const char* shortName);

// The bone chain solver: bends a chain of a model's nodes so that its end reaches a target point, by a
// two-bone solve about one hinge (law of cosines within the hinge's limits) or by turning nodes one at a
// time to point the end at the target, and blends the solved rotations into a poser's joints by a weight
// through the global table of per-node target rotations.
#pragma once

#include <cstdint>

#include "library/renderlib/common/animationposer.h"
#include "library/systemlib/common/math.h"

class cAnimationPoseBuffer;

// ---- The target table ----
constexpr int32_t MAX_CHAIN_TARGETS = 16;
// Nodes 0 to this one have a place in the node map; higher nodes have no entry.
constexpr int32_t MAX_CHAIN_TARGET_NODE = 100;

struct tChainTarget {
    int32_t mNode = -1;
    QUAT mRotation;
};

// Every entry to (-1, identity), the whole node map to none.
void ResetChainTargets();
// Entry i = (chain[i], identity) for i below n, mapped from its node; false (nothing set) when n is not
// below count, above MAX_CHAIN_TARGETS, or a node is negative or above MAX_CHAIN_TARGET_NODE.
bool SetChainTargets(const int32_t* chain, int32_t count, int32_t n);
// The rotation of the node's entry; nothing for a node without one.
void StoreChainTarget(int32_t node, const QUAT& rotation);
// The node's entry, null when it has none (a map left pointing at an entry since given to another node
// counts as none).
const tChainTarget* FindChainTarget(int32_t node);
const tChainTarget& GetChainTargetEntry(int32_t index);  // index 0 .. MAX_CHAIN_TARGETS - 1

// ---- The solver ----
enum : int32_t {
    CHAIN_NODE_FREE = 0,
    CHAIN_NODE_LOCKED = 1,
    CHAIN_NODE_HINGE = 2,
    CHAIN_NODE_AIM_WINDOW = 5,
};

// How the solver treats one node.
struct tChainNodeRecord {
    int32_t mClass = CHAIN_NODE_FREE;
    COORD3 mHingeAxis{1.0f, 0.0f, 0.0f};  // in the hinge's parent space
    float mMinAngle = 0.0f;               // radians
    float mMaxAngle = PI;
};

struct tChainSolveParameters {
    int32_t mEndNode = -1;
    int32_t mTopNode = -1;
    float mWeight = 0.0f;  // nothing at 0 or below
    COORD3 mTargetOffset{0.0f, 0.0f, 0.0f};
    // Turned by the end node's matrix and added to the offset: with a zero point the offset is the target.
    COORD3 mTargetPoint{0.0f, 0.0f, 0.0f};
    bool mUseOrientation = false;  // the end node then takes this orientation in model space
    QUAT mOrientation;
    // With a non-negative selector the effector is the point this far along the end node's y axis, and
    // the two bones are found from the node after the end (the end only carries the effector).
    float mEffectorDistance = 0.0f;
    int32_t mEffectorSelector = -1;
};

class cBoneChainSolver {
public:
    static constexpr int32_t MAX_CHAIN = MAX_CHAIN_TARGETS;  // entries of a chain list, the closing -1 included
    static constexpr int32_t NUM_NODE_RECORDS = MAX_CHAIN_TARGET_NODE + 1;
    // Rounds of the iterative form.
    static constexpr int32_t ITERATIONS = 5;

    // The pose buffer of the model and the joints (one per node) the solved rotations are blended into.
    cBoneChainSolver(cAnimationPoseBuffer* poseBuffer, tPoseJoint* joints, int32_t numJoints);

    // The record of a node (null above the records); all start free.
    tChainNodeRecord* GetNodeRecord(int32_t node);

    // A two-bone chain from the end node up to the top node: the hinge bent to reach the target, the top
    // turned to point the end at it, and the solved rotations blended into the joints by the weight.
    // Chains of another shape are not solved.
    void Solve(const MATRIX44& root, const tChainSolveParameters& parameters);
    // Any chain: five rounds of turning each node above the end (locked nodes excepted) to point the end
    // at the target, then blended into the joints by the weight.
    void SolveIterative(const MATRIX44& root, const tChainSolveParameters& parameters);

private:
    struct tChain {
        int32_t mNodes[MAX_CHAIN];
        int32_t mCount = 0;   // the closing -1 included
        int32_t mSolved = 0;  // nodes end .. top
    };
    // Steps shared by both forms: the chain, the table from the joints and the chain's matrices from them;
    // false when nothing is to be done.
    bool Prepare(const MATRIX44& root, const tChainSolveParameters& parameters, tChain& chain) const;
    void Blend(const tChain& chain, float weight);
    // The chain's matrices from the table rotations and the joint translations.
    void RecomputeFromTable(const tChain& chain, const MATRIX44& root);
    COORD3 Position(int32_t node) const;
    MATRIX44 ParentMatrix(const tChain& chain, int32_t k, const MATRIX44& root) const;
    COORD3 Effector(const tChainSolveParameters& parameters) const;
    COORD3 Target(const tChainSolveParameters& parameters) const;
    // Turns node chain[k] so that the effector points at the target; its new local rotation into the table.
    void PointNode(const tChain& chain, int32_t k, const COORD3& effector, const COORD3& target, const MATRIX44& root);

    tChainNodeRecord mRecords[NUM_NODE_RECORDS];
    tPoseJoint* mJoints = nullptr;
    int32_t mNumJoints = 0;
    cAnimationPoseBuffer* mPoseBuffer = nullptr;
};

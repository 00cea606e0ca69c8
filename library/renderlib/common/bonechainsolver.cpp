/*
 * Bends a chain of joints so that its effector reaches a target, either in closed form for a
 * two-bone chain with one hinge or by turning node after node in rounds. Both ways first compute
 * the chain's matrices from the joints and copy the joint rotations into a target table. They then
 * work on that table and the pose buffer's matrices, and only the last step blends the table into
 * the joints by the weight. The table is global and shared by all solvers, so one solve must end
 * before the next begins.
 */
#include "library/renderlib/common/bonechainsolver.h"

#include <cmath>

#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/model.h"

namespace {

// A bone shorter than this has no direction to bend or turn.
constexpr float MIN_BONE_LENGTH = 1e-6f;
// The pointing step needs the effector this far (squared) from the node it turns.
constexpr float MIN_POINTING_DISTANCE_SQUARED = 1e-6f;
// Directions closer than this (squared length of their cross product) give no axis to turn about.
constexpr float MIN_AXIS_SQUARED = 1e-12f;

tChainTarget gChainTargets[MAX_CHAIN_TARGETS];
// Node -> entry, -1 for none; every node of the map, the last one included.
int32_t gChainTargetMap[MAX_CHAIN_TARGET_NODE + 1];

// Zero-initialised, the map would send every node to entry 0. This object's constructor fills it
// with -1 at program start, and it stands after both tables so that they are constructed before
// it.
struct tChainTargetsReset {
    tChainTargetsReset() { ResetChainTargets(); }
} gChainTargetsReset;

// SetChainTargets does not clear the map entries of earlier chains, so an entry counts only if it
// still names the node. If node 7 once had entry 2 and node 4 has it now, looking up 7 gives -1.
int32_t FindEntry(int32_t node) {
    if (node < 0 || node > MAX_CHAIN_TARGET_NODE) return -1;
    const int32_t entry = gChainTargetMap[node];
    if (entry < 0 || entry >= MAX_CHAIN_TARGETS || gChainTargets[entry].mNode != node) return -1;
    return entry;
}

// Rounding can push a cosine slightly past 1, where acos would return NaN.
float ClampCosine(float c) { return c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c); }

}  // namespace

void ResetChainTargets() {
    for (tChainTarget& target : gChainTargets) target = tChainTarget{};
    for (int32_t& entry : gChainTargetMap) entry = -1;
}

// Fills entries 0 to n - 1 from the first n nodes. n must be below count because the chain's last
// place holds the closing -1. All nodes are checked before the first write, so a refusal leaves
// the table as it was.
bool SetChainTargets(const int32_t* chain, int32_t count, int32_t n) {
    if (chain == nullptr || n < 0 || n >= count || n > MAX_CHAIN_TARGETS) return false;
    for (int32_t i = 0; i < n; ++i)
        if (chain[i] < 0 || chain[i] > MAX_CHAIN_TARGET_NODE) return false;
    for (int32_t i = 0; i < n; ++i) {
        gChainTargets[i] = tChainTarget{chain[i], QUAT{}};
        gChainTargetMap[chain[i]] = i;
    }
    return true;
}

void StoreChainTarget(int32_t node, const QUAT& rotation) {
    const int32_t entry = FindEntry(node);
    if (entry >= 0) gChainTargets[entry].mRotation = rotation;
}

const tChainTarget* FindChainTarget(int32_t node) {
    const int32_t entry = FindEntry(node);
    return entry >= 0 ? &gChainTargets[entry] : nullptr;
}

// An index out of range yields entry 0, so the reference is valid for any argument.
const tChainTarget& GetChainTargetEntry(int32_t index) {
    return gChainTargets[index >= 0 && index < MAX_CHAIN_TARGETS ? index : 0];
}

// ---- The solver ----

cBoneChainSolver::cBoneChainSolver(cAnimationPoseBuffer* poseBuffer, tPoseJoint* joints, int32_t numJoints)
    : mJoints(joints), mNumJoints(joints != nullptr && numJoints > 0 ? numJoints : 0), mPoseBuffer(poseBuffer) {}

tChainNodeRecord* cBoneChainSolver::GetNodeRecord(int32_t node) {
    return node >= 0 && node < NUM_NODE_RECORDS ? &mRecords[node] : nullptr;
}

// Builds the chain from the end node up to the root. With nodes 5, 4, 3, 0 and top node 3, mNodes
// becomes 5, 4, 3, 0, -1, mCount is 5 and mSolved is 3, the end and top included. A top node that
// is not on the chain leaves mSolved at 0 and is refused.
bool cBoneChainSolver::Prepare(const MATRIX44& root, const tChainSolveParameters& parameters, tChain& chain) const {
    // Written as a negation so that a NaN weight is refused too.
    if (!(parameters.mWeight > 0.0f)) return false;
    const cModel* model = mPoseBuffer != nullptr ? mPoseBuffer->GetModel() : nullptr;
    if (model == nullptr || mJoints == nullptr || mPoseBuffer->GetMatrices() == nullptr) return false;
    // The model's search lists the nodes; the closing -1 takes the last place.
    int32_t count = 0;
    if (!model->GetNodeChain(parameters.mEndNode, MAX_CHAIN - 1, chain.mNodes, &count) || count < 1) return false;
    chain.mNodes[count++] = -1;
    chain.mCount = count;
    chain.mSolved = 0;
    for (int32_t k = 0; k + 1 < count; ++k) {
        const int32_t node = chain.mNodes[k];
        // The whole chain up to the root is computed from the joints into the buffer.
        if (node >= mNumJoints || node >= mPoseBuffer->GetNumBones()) return false;
        if (node == parameters.mTopNode && chain.mSolved == 0) chain.mSolved = k + 1;
    }
    if (chain.mSolved == 0 || !SetChainTargets(chain.mNodes, count, chain.mSolved)) return false;
    // Starting from the joints' own rotations means that nodes the solver never turns are blended
    // with themselves and keep their pose.
    for (int32_t k = 0; k < chain.mSolved; ++k) StoreChainTarget(chain.mNodes[k], mJoints[chain.mNodes[k]].mRotation);
    mPoseBuffer->SetChainFromJointsOnly(chain.mNodes, count, root, mJoints);
    return true;
}

// Both solvers write the joints only here, so a solve that returns early leaves them unchanged.
// The buffer's matrices are working state and are not recomputed from the blended joints.
void cBoneChainSolver::Blend(const tChain& chain, float weight) {
    for (int32_t k = 0; k < chain.mSolved; ++k) {
        const int32_t node = chain.mNodes[k];
        const tChainTarget* target = FindChainTarget(node);
        const QUAT& rotation = target != nullptr ? target->mRotation : GetChainTargetEntry(0).mRotation;
        mJoints[node].mRotation = QUAT::Slerp(mJoints[node].mRotation, rotation, weight);
    }
}

// Writes parent-relative matrices for the solved nodes and has the buffer chain them up again.
// Translations come from the joints, so bone lengths do not change. Call it after a table change
// and before reading positions that depend on it.
void cBoneChainSolver::RecomputeFromTable(const tChain& chain, const MATRIX44& root) {
    MATRIX44* matrices = mPoseBuffer->GetMatrices();
    for (int32_t k = 0; k < chain.mSolved; ++k) {
        const int32_t node = chain.mNodes[k];
        const tChainTarget* target = FindChainTarget(node);
        const QUAT& rotation = target != nullptr ? target->mRotation : mJoints[node].mRotation;
        matrices[node] = MATRIX44::FromQuatTranslation(rotation, mJoints[node].mTranslation);
    }
    mPoseBuffer->RecomputeChain(chain.mNodes, chain.mCount, chain.mSolved, root);
}

COORD3 cBoneChainSolver::Position(int32_t node) const { return mPoseBuffer->GetMatrices()[node].GetTranslation(); }

MATRIX44 cBoneChainSolver::ParentMatrix(const tChain& chain, int32_t k, const MATRIX44& root) const {
    // The chain runs upwards, so the next place holds the parent; at the topmost node it holds the
    // closing -1, and root stands in.
    const int32_t parent = chain.mNodes[k + 1];
    return parent < 0 ? root : mPoseBuffer->GetMatrices()[parent];
}

COORD3 cBoneChainSolver::Effector(const tChainSolveParameters& parameters) const {
    const MATRIX44& end = mPoseBuffer->GetMatrices()[parameters.mEndNode];
    COORD3 effector = end.GetTranslation();
    if (parameters.mEffectorSelector >= 0)
        effector += COORD3(end.m[1], end.m[5], end.m[9]) * parameters.mEffectorDistance;
    return effector;
}

COORD3 cBoneChainSolver::Target(const tChainSolveParameters& parameters) const {
    const MATRIX44& end = mPoseBuffer->GetMatrices()[parameters.mEndNode];
    // Subtracting the translation leaves the target point only rotated by the end node, and the
    // offset then places it. Solvers take the target once, right after Prepare, because turning
    // the chain changes the end node's matrix.
    return end.TransformPoint(parameters.mTargetPoint) - end.GetTranslation() + parameters.mTargetOffset;
}

// Turns node k so that the effector's direction swings onto the target's. The result goes only
// into the table; the matrices stay old until RecomputeFromTable.
void cBoneChainSolver::PointNode(const tChain& chain, int32_t k, const COORD3& effector, const COORD3& target,
                                 const MATRIX44& root) {
    const int32_t node = chain.mNodes[k];
    const MATRIX44& current = mPoseBuffer->GetMatrices()[node];
    const COORD3 position = current.GetTranslation();
    const COORD3 toEffector = effector - position;
    if (!(toEffector.LengthSquared() > MIN_POINTING_DISTANCE_SQUARED)) return;
    COORD3 u = toEffector;
    COORD3 v = target - position;
    u.Normalize();
    if (v.Normalize() <= 0.0f) return;  // the target on the node: no direction to point
    COORD3 axis = Cross(u, v);
    // Parallel or opposite directions give no axis: the node is not turned.
    if (!(axis.LengthSquared() > MIN_AXIS_SQUARED)) return;
    axis.Normalize();
    const float angle = std::acos(ClampCosine(Dot(u, v)));
    // Turned about the axis through the node's position: the rotation changes, the position stays.
    MATRIX44 turned;
    // Multiplying from the left turns about the origin and so moves the translation as well, which
    // is why the position is put back afterwards. The parent's inverse then makes the rotation
    // parent-relative, as the table holds it.
    MATRIX44::Multiply(MatrixFromAxisAngle(axis, angle), current, turned);
    turned.SetTranslation(position);
    MATRIX44 parentInverse;
    GetInverseMatrix(ParentMatrix(chain, k, root), parentInverse);
    MATRIX44 local;
    MATRIX44::Multiply(parentInverse, turned, local);
    StoreChainTarget(node, local.ToQuat());
}

void cBoneChainSolver::Solve(const MATRIX44& root, const tChainSolveParameters& parameters) {
    tChain chain;
    if (!Prepare(root, parameters, chain)) return;
    const int32_t n = chain.mSolved;

    // A two-bone chain: a free top, and between it and the end locked nodes and exactly one hinge. The
    // effector form measures the chain from the node after the end: the end only carries the effector.
    const int32_t last = parameters.mEffectorSelector >= 0 ? 1 : 0;
    // The smallest chain is end, hinge, top (n = 3), or n = 4 in the effector form.
    if (n - last < 3 || mRecords[chain.mNodes[n - 1]].mClass != CHAIN_NODE_FREE) return;
    int32_t hinge = -1;
    for (int32_t k = last + 1; k < n - 1; ++k) {
        const int32_t nodeClass = mRecords[chain.mNodes[k]].mClass;
        if (nodeClass == CHAIN_NODE_HINGE) {
            if (hinge >= 0) return;
            hinge = k;
        } else if (nodeClass != CHAIN_NODE_LOCKED) {
            return;
        }
    }
    if (hinge < 0) return;
    const tChainNodeRecord& record = mRecords[chain.mNodes[hinge]];
    // A hinge without an axis (or with a NaN one) cannot bend, and limits that are not numbers hold none.
    COORD3 axis = record.mHingeAxis;
    if (!std::isfinite(axis.x) || !std::isfinite(axis.y) || !std::isfinite(axis.z) || !(axis.Normalize() > 0.0f))
        return;
    if (!std::isfinite(record.mMinAngle) || !std::isfinite(record.mMaxAngle)) return;

    const COORD3 target = Target(parameters);
    const COORD3 top = Position(chain.mNodes[n - 1]);
    const COORD3 middle = Position(chain.mNodes[hinge]);
    const float upper = (middle - top).Length();
    const float lower = (Effector(parameters) - middle).Length();
    const float distance = (target - top).Length();
    // A bone of no length has no angle to solve for.
    if (!(upper > MIN_BONE_LENGTH) || !(lower > MIN_BONE_LENGTH)) return;

    float angle = 0.0f;
    // Law of cosines: c belongs to the inner angle at the hinge, and the bend is what that angle
    // lacks to a straight line. Bones of 1 and 1 with distance 1 give c = 0.5, an inner angle of
    // 60 degrees and a bend of 120. A target out of reach keeps angle 0; one too near clamps c to
    // 1 and gives a bend of PI.
    if (distance <= upper + lower) {
        const float c = ClampCosine((upper * upper + lower * lower - distance * distance) / (2.0f * upper * lower));
        angle = PI - std::acos(c);
    }
    // Outside its limits the angle takes the nearer one, and the maximum on a tie.
    if (angle < record.mMinAngle || angle > record.mMaxAngle) {
        const float toMin = std::fabs(AngleDifference(angle, record.mMinAngle));
        const float toMax = std::fabs(AngleDifference(angle, record.mMaxAngle));
        angle = toMin < toMax ? record.mMinAngle : record.mMaxAngle;
    }
    StoreChainTarget(chain.mNodes[hinge], QUAT::FromAxisAngle(axis, angle, false));
    // The pointing step below measures the effector, so the matrices must already contain the new
    // bend.
    RecomputeFromTable(chain, root);

    PointNode(chain, n - 1, Effector(parameters), target, root);
    if (parameters.mUseOrientation) {
        // The end's parent must include both the bend and the turned top. Its inverse times the
        // wanted orientation is the local rotation that gives the end node that orientation.
        RecomputeFromTable(chain, root);
        const QUAT parent = mPoseBuffer->GetMatrices()[chain.mNodes[1]].ToQuat();
        StoreChainTarget(chain.mNodes[0], QUAT::Multiply(parent.GetInverse(), parameters.mOrientation));
    }
    Blend(chain, parameters.mWeight);
}

void cBoneChainSolver::SolveIterative(const MATRIX44& root, const tChainSolveParameters& parameters) {
    tChain chain;
    if (!Prepare(root, parameters, chain) || chain.mSolved < 2) return;
    const COORD3 target = Target(parameters);
    for (int32_t round = 0; round < ITERATIONS; ++round) {
        // Starts at 1, since turning the end node does not move its own position, and goes up to
        // the top. Hinge axes and limits are not applied here; only locked nodes are skipped.
        for (int32_t k = 1; k < chain.mSolved; ++k) {
            if (mRecords[chain.mNodes[k]].mClass == CHAIN_NODE_LOCKED) continue;
            PointNode(chain, k, Effector(parameters), target, root);
            // The next node up measures the effector where this turn has left it.
            RecomputeFromTable(chain, root);
        }
    }
    Blend(chain, parameters.mWeight);
}

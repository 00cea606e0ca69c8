/*
 * Builds lists of joint pairs and runs poses through them: source joints are written into another
 * model's matrices, copied or blended into another poser, or a pose is mirrored within one poser.
 * The pair array is allocated once and sets the capacity, so a pair builder has to run before the
 * using methods have anything to do. A mirror remap also holds two arrays of that same capacity,
 * indexed by joint rather than by pair, and these must be allocated before any plain pairs exist.
 * The using methods check both indices of a pair against the joints at hand and skip those that do
 * not fit.
 */
#include "library/renderlib/common/boneremap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/animationposer.h"
#include "library/renderlib/common/animdecompressionbuffer.h"
#include "library/renderlib/common/model.h"
#include "library/systemlib/common/debug.h"

namespace {

// The two joints whose mirror rules differ from the rest of the skeleton's, by joint number.
constexpr int32_t MIRROR_CENTRE_SPECIAL_JOINT = 1;
constexpr int32_t MIRROR_PAIR_SPECIAL_JOINT = 39;

// Beyond this the blended rotation is renormalised.
constexpr float BLEND_NORM_TOLERANCE = 0.005f;

// Class 1 rotates only, 2 translates only and 4 does both; any other value, including the initial
// 0, does neither.
bool RotatesClass(int32_t channelClass) { return channelClass == 1 || channelClass == 4; }
bool TranslatesClass(int32_t channelClass) { return channelClass == 4 || channelClass == 2; }

// The inverse of a rest rotation; identity for a zero quaternion, which no rotation is.
QUAT RestInverseOf(const QUAT& rotation) {
    // A NaN fails the comparison and an infinite length fails the second test, so both end as
    // identity instead of spreading through every pose that is mirrored later.
    const float squared = rotation.Dot(rotation);
    if (!(squared > 0.0f) || !std::isfinite(squared)) return QUAT{};
    return rotation.GetInverse();
}

// A node's name as stored (the record's text need not end inside it).
bool SameNodeName(const tModelNode& a, const tModelNode& b) {
    // The length limit stops the comparison at the end of the field, so two names that fill it
    // without a terminator still compare correctly.
    return std::strncmp(a.mName, b.mName, tModelNode::NAME_LENGTH) == 0;
}

}  // namespace

// The result points into the given text, or is that text itself when it has no dot, so it lives
// only as long as the caller's string. "Root.Arm.LeftHand" gives "LeftHand", and a name ending in
// a dot gives an empty one.
const char* GetBoneShortName(const char* name) {
    if (name == nullptr) return "";
    const char* dot = std::strrchr(name, '.');
    return dot != nullptr ? dot + 1 : name;
}

// A case-sensitive prefix test on a name that must not be null: "LeftHand" gives 1, while
// "leftHand" and "Spine" give 3.
int32_t GetBoneSide(const char* shortName) {
    if (std::strncmp(shortName, "Right", 5) == 0) return 2;
    if (std::strncmp(shortName, "Left", 4) == 0) return 1;
    return 3;
}

cBoneRemap::cBoneRemap(int32_t firstSource, int32_t count, int32_t firstDestination) {
    // A constructor cannot report failure: when the allocation fails, the remap simply stays empty
    // with a count of 0.
    InitLinear(firstSource, count, firstDestination, MEM_PERM);
}

// The remap is the sole owner of its arrays. The two mirror arrays are null in a plain remap,
// which delete[] accepts.
cBoneRemap::~cBoneRemap() {
    delete[] mPairs;
    delete[] mChannelClasses;
    delete[] mRestInverse;
}

bool cBoneRemap::AllocatePairs(int32_t n, uint32_t memoryMode) {
    // Success here says nothing about size: the existing array may be smaller than n, so callers
    // clamp to mCapacity or compare with it before writing.
    if (mPairs != nullptr) return true;  // a remap is built once
    if (n <= 0) return false;
    mPairs = new (MAP_ANIMATION_CORE, 0, memoryMode, 16) tBoneRemapPair[n];
    if (mPairs == nullptr) {
        dbPrintf("Bone remap: no memory for %d pairs\n", n);
        return false;
    }
    mCapacity = n;
    return true;
}

bool cBoneRemap::Allocate(int32_t n, uint32_t memoryMode) { return AllocatePairs(n, memoryMode); }

void cBoneRemap::InitLinear(int32_t firstSource, int32_t n, int32_t firstDestination, uint32_t memoryMode) {
    if (!AllocatePairs(n, memoryMode)) return;
    // Pairs that existed already keep their capacity: only what they hold is written.
    mCount = std::clamp(n, 0, mCapacity);
    // First source 10, first destination 40 and n of 3 give (10, 40), (11, 41) and (12, 42).
    for (int32_t i = 0; i < mCount; ++i) mPairs[i] = tBoneRemapPair{firstSource + i, firstDestination + i};
}

// Allocates nothing itself: before any allocation the capacity is 0 and the remap stays empty.
void cBoneRemap::InitIdentity() {
    for (int32_t i = 0; i < mCapacity; ++i) mPairs[i] = tBoneRemapPair{i, i};
    mCount = mCapacity;
}

void cBoneRemap::SetPairs(const tBoneRemapPair* pairs, int32_t n) {
    if (pairs == nullptr || !AllocatePairs(n, MEM_PERM)) return;
    // Pairs beyond an existing capacity are dropped: 10 pairs given to a remap with room for 8
    // leave the first 8.
    mCount = std::clamp(n, 0, mCapacity);
    std::copy(pairs, pairs + mCount, mPairs);
}

int32_t cBoneRemap::MatchByName(const cModel& a, const cModel& b) {
    if (mPairs == nullptr) return 0;
    const int32_t nodes = a.GetNumNodes();
    if (nodes > mCapacity) {
        dbPrintf("Bone remap: %d pairs have no room for the %d nodes of %s\n", mCapacity, nodes, a.GetName());
        return 0;
    }
    // The count covers all of a's nodes, matched or not. After a plain Allocate an unmatched node
    // still holds (-1, -1), which the using methods skip.
    mCount = nodes;
    for (int32_t i = 0; i < nodes; ++i) {
        const tModelNode* node = a.GetNode(i);
        for (int32_t j = 0; node != nullptr && j < b.GetNumNodes(); ++j) {
            const tModelNode* other = b.GetNode(j);
            if (other != nullptr && SameNodeName(*node, *other)) {
                mPairs[i] = tBoneRemapPair{i, j};
                break;
            }
        }
    }
    return mCount;
}

int32_t cBoneRemap::AllocateAndMatchByName(const cModel& a, const cModel& b) {
    if (!AllocatePairs(a.GetNumNodes(), MEM_PERM)) return 0;
    return MatchByName(a, b);
}

void cBoneRemap::RemovePairsOf(const cBoneRemap& other) {
    for (int32_t o = 0; o < other.mCount; ++o) {
        const int32_t destination = other.mPairs[o].mDestination;
        for (int32_t i = 0; i < mCount; ++i) {
            if (mPairs[i].mDestination != destination) continue;
            // Closing the gap keeps the remaining pairs in order. With 5 pairs and a hit at index
            // 1, the 3 that follow move down one place.
            const int32_t following = mCount - i - 1;
            std::memmove(mPairs + i, mPairs + i + 1, sizeof(tBoneRemapPair) * following);
            if (mChannelClasses != nullptr)
                std::memmove(mChannelClasses + i, mChannelClasses + i + 1, sizeof(int32_t) * following);
            if (mRestInverse != nullptr) std::copy(mRestInverse + i + 1, mRestInverse + mCount, mRestInverse + i);
            --mCount;
            // One removal for each pair of the other: if two pairs here share destination 5 and
            // the other names it once, the second stays.
            break;
        }
    }
}

void cBoneRemap::Apply(const cAnimationPoser& poser, cAnimationPoseBuffer& buffer) const {
    const tPoseJoint* joints = poser.GetJoints();
    MATRIX44* matrices = buffer.GetMatrices();
    if (joints == nullptr || matrices == nullptr) return;
    for (int32_t i = 0; i < mCount; ++i) {
        const tBoneRemapPair& pair = mPairs[i];
        // Both ends are checked, since a remap may have been built for models with more joints
        // than this poser or buffer has. Matrices that no valid pair names keep their contents.
        if (pair.mSource < 0 || pair.mSource >= poser.GetJointCount() || pair.mDestination < 0 ||
            pair.mDestination >= buffer.GetNumBones())
            continue;
        const tPoseJoint& joint = joints[pair.mSource];
        matrices[pair.mDestination] = MATRIX44::FromQuatTranslation(joint.mRotation, joint.mTranslation);
    }
}

void cBoneRemap::CopyJoints(const cAnimationPoser& source, cAnimationPoser& destination) const {
    const tPoseJoint* from = source.GetJoints();
    tPoseJoint* to = destination.GetJoints();
    if (from == nullptr || to == nullptr) return;
    for (int32_t i = 0; i < mCount; ++i) {
        const tBoneRemapPair& pair = mPairs[i];
        if (pair.mSource < 0 || pair.mSource >= source.GetJointCount() || pair.mDestination < 0 ||
            pair.mDestination >= destination.GetJointCount())
            continue;
        // Pairs are handled in order, so if both posers are the same one, (0, 1) followed by (1,
        // 2) carries joint 0 into both 1 and 2.
        to[pair.mDestination] = from[pair.mSource];
    }
}

void cBoneRemap::Blend(const cAnimationPoser& source, cAnimationPoser& destination, float weight) const {
    const tPoseJoint* from = source.GetJoints();
    tPoseJoint* to = destination.GetJoints();
    if (from == nullptr || to == nullptr) return;
    for (int32_t i = 0; i < mCount; ++i) {
        const tBoneRemapPair& pair = mPairs[i];
        if (pair.mSource < 0 || pair.mSource >= source.GetJointCount() || pair.mDestination < 0 ||
            pair.mDestination >= destination.GetJointCount())
            continue;
        // The source's values are taken before the destination is written, so a pair may name the
        // same joint at both ends.
        const QUAT s = from[pair.mSource].mRotation;
        const COORD3 sourceTranslation = from[pair.mSource].mTranslation;
        tPoseJoint& joint = to[pair.mDestination];
        // The same orientation on the other hemisphere: interpolating towards it would pass through zero.
        QUAT r = joint.mRotation;
        if (s.Dot(r) < 0.0f) r = -r;
        // A straight component-wise interpolation, which shortens the quaternion between two
        // different rotations. Unit rotations with a dot product of 0 at weight 0.5 give a squared
        // length of 0.5 and are divided by about 0.707; with a dot product of 0.995 it is 0.9975,
        // within the tolerance, and is left as it is.
        QUAT q{s.x + weight * (r.x - s.x), s.y + weight * (r.y - s.y), s.z + weight * (r.z - s.z),
               s.w + weight * (r.w - s.w)};
        const float squared = q.Dot(q);
        if (std::fabs(1.0f - squared) > BLEND_NORM_TOLERANCE) {
            // Opposite rotations blended half way leave nothing to divide by: the source's pose stands.
            if (squared > 0.0f && std::isfinite(squared)) {
                const float length = std::sqrt(squared);
                q = QUAT{q.x / length, q.y / length, q.z / length, q.w / length};
            } else {
                q = s;
            }
        }
        joint.mRotation = q;
        // The weight belongs to the destination and is not clamped: at 0.25, its own x of 8 and a
        // source x of 4 give 2 + 3 = 5.
        joint.mTranslation = joint.mTranslation * weight + sourceTranslation * (1.0f - weight);
    }
}

bool cBoneRemap::AllocateMirror(int32_t n) {
    // Pairs allocated in the plain way cannot be turned into a mirror remap later; only one that
    // already has its mirror arrays passes.
    if (mPairs != nullptr) return mChannelClasses != nullptr && mRestInverse != nullptr;
    if (n <= 0) return false;
    mChannelClasses = new (MAP_ANIMATION_CORE, 0, MEM_PERM, 16) int32_t[n];
    mRestInverse = new (MAP_ANIMATION_CORE, 0, MEM_PERM, 16) tBoneRestInverse[n];
    // The pairs come last, so mPairs stays null on any failure here. With both other arrays
    // released and nulled, a later call can start afresh.
    if (mChannelClasses == nullptr || mRestInverse == nullptr || !AllocatePairs(n, MEM_PERM)) {
        dbPrintf("Bone remap: no memory to mirror %d joints\n", n);
        delete[] mChannelClasses;
        delete[] mRestInverse;
        mChannelClasses = nullptr;
        mRestInverse = nullptr;
        return false;
    }
    // A new array of plain integers has no defined contents, while the rest records initialise
    // themselves through their member defaults.
    std::fill(mChannelClasses, mChannelClasses + n, 0);
    mCount = 0;
    return true;
}

bool cBoneRemap::BuildMirror(const cModel& model) {
    const int32_t nodes = model.GetNumNodes();
    // The name, side and partner tables below are fixed arrays on the stack, so this limit must be
    // checked before they are filled.
    if (nodes > MAX_MIRROR_NODES) {
        dbPrintf("Bone remap: %s has %d nodes, more than the %d a mirror pairs\n", model.GetName(), nodes,
                 MAX_MIRROR_NODES);
        return false;
    }
    // Arrays kept from an earlier build may be too small for this model, so the capacity is
    // checked as well.
    if (!AllocateMirror(nodes) || mCapacity < nodes) return false;

    // Channel classes: each run's class for its joints in order, as far as the model has nodes.
    tAnimChannelInfo description;
    if (GetModelAnimChannelInfo(&model, &description)) {
        int32_t joint = 0;
        // Runs of 3 joints of class 1 and 2 joints of class 4 give 1, 1, 1, 4, 4. Both loops stop
        // at the node count, so a description with more joints cannot write past the array.
        for (uint32_t run = 0; run < description.mNumRuns && joint < nodes; ++run)
            for (int32_t k = 0; k < description.GetRunJoints(run) && joint < nodes; ++k)
                mChannelClasses[joint++] = description.GetRunClass(run);
    }

    for (int32_t i = 0; i < nodes; ++i) {
        const tModelNode* node = model.GetNode(i);
        // Resetting first leaves an identity record for a node that cannot be had, also when the
        // arrays are reused.
        mRestInverse[i] = tBoneRestInverse{};
        if (node == nullptr) continue;
        mRestInverse[i].mInverseRotation = RestInverseOf(node->mBindRotation);
        mRestInverse[i].mTranslation = node->mBindTranslation;
    }

    // Partners by name: LeftX with RightX, and on the centre line names that differ in their first
    // character only.
    char shortNames[MAX_MIRROR_NODES][tModelNode::NAME_LENGTH + 1] = {};
    int32_t sides[MAX_MIRROR_NODES];
    int32_t partners[MAX_MIRROR_NODES];
    for (int32_t i = 0; i < nodes; ++i) {
        const tModelNode* node = model.GetNode(i);
        // One character longer than the field and zeroed, so that a name filling the whole field
        // is still terminated for the string functions that follow.
        char name[tModelNode::NAME_LENGTH + 1] = {};
        if (node != nullptr) std::memcpy(name, node->mName, tModelNode::NAME_LENGTH);
        std::strcpy(shortNames[i], GetBoneShortName(name));
        sides[i] = GetBoneSide(shortNames[i]);
        partners[i] = -1;
    }
    // The first free match with a higher index wins, and both nodes are then marked as taken, so
    // no node lands in two pairs.
    for (int32_t i = 0; i < nodes; ++i) {
        if (partners[i] != -1) continue;
        const char* own = shortNames[i];
        for (int32_t j = i + 1; j < nodes; ++j) {
            if (partners[j] != -1) continue;
            const char* other = shortNames[j];
            bool match = false;
            // The offsets skip the prefixes that the side values guarantee: "LeftArm" from 4 and
            // "RightArm" from 5 both leave "Arm". On the centre line, any two names of at least
            // two characters that agree after the first become partners, as "LHand" and "RHand"
            // do, so unrelated node names of that form would pair too.
            if (sides[i] == 1)
                match = sides[j] == 2 && std::strcmp(other + 5, own + 4) == 0;
            else if (sides[i] == 2)
                match = sides[j] == 1 && std::strcmp(other + 4, own + 5) == 0;
            else  // a name of one character has nothing after its first to compare
                match = sides[j] == 3 && own[0] != '\0' && own[1] != '\0' && other[0] != '\0' && other[1] != '\0' &&
                        std::strcmp(other + 1, own + 1) == 0;
            if (match) {
                partners[i] = j;
                partners[j] = i;
            }
        }
    }

    // A pair is written only at its lower index, so partners of -1, 2, 1 give (0, 0) and (1, 2).
    // MirrorPose exchanges both joints of a pair in one step, and a second pair (2, 1) would
    // exchange them back.
    mCount = 0;
    for (int32_t j = 0; j < nodes; ++j) {
        if (partners[j] == -1)
            mPairs[mCount++] = tBoneRemapPair{j, j};
        else if (partners[j] > j)
            mPairs[mCount++] = tBoneRemapPair{j, partners[j]};
    }
    return true;
}

void cBoneRemap::MirrorPose(cAnimationPoser& poser) const {
    const cModel* model = poser.GetModel();
    tPoseJoint* joints = poser.GetJoints();
    if (model == nullptr || joints == nullptr || mChannelClasses == nullptr || mRestInverse == nullptr) return;
    // Joints that the poser, the model's nodes and this remap's records all have.
    const int32_t limit = std::min({poser.GetJointCount(), model->GetNumNodes(), mCapacity});
    auto restRotation = [model](int32_t joint) {
        const tModelNode* node = model->GetNode(joint);
        return node != nullptr ? node->mBindRotation : QUAT{};
    };
    for (int32_t i = 0; i < mCount; ++i) {
        const int32_t e = mPairs[i].mSource;
        const int32_t f = mPairs[i].mDestination;
        if (e < 0 || e >= limit || f < 0 || f >= limit) continue;
        // Each joint's rotation relative to its rest rotation.
        const QUAT le = QUAT::Multiply(mRestInverse[e].mInverseRotation, joints[e].mRotation);
        const QUAT lf = QUAT::Multiply(mRestInverse[f].mInverseRotation, joints[f].mRotation);
        const int32_t classE = mChannelClasses[e];
        const int32_t classF = mChannelClasses[f];
        if (e == f) {
            if (RotatesClass(classE)) {
                // Keeping w and negating two axis components keeps the angle and reflects the
                // axis. A turn of 90 degrees about z becomes one of -90 degrees, while a turn
                // about y is unchanged; the special joint keeps z in place of y.
                const QUAT mirrored =
                    e == MIRROR_CENTRE_SPECIAL_JOINT ? QUAT{-le.x, -le.y, le.z, le.w} : QUAT{-le.x, le.y, -le.z, le.w};
                joints[e].mRotation = QUAT::Multiply(restRotation(e), mirrored);
            }
            if (TranslatesClass(classE)) joints[e].mTranslation.x = -joints[e].mTranslation.x;
            continue;
        }
        QUAT me = le;
        QUAT mf = lf;
        // Only the pair's source is tested, which BuildMirror makes the lower index, so the rule
        // applies when this joint is the lower of its pair. It keeps x and flips whatever the
        // channel class.
        if (e == MIRROR_PAIR_SPECIAL_JOINT) {
            me = QUAT{le.x, -le.y, -le.z, le.w};
            mf = QUAT{lf.x, -lf.y, -lf.z, lf.w};
        } else {
            if (RotatesClass(classE)) me = QUAT{-le.x, le.y, -le.z, le.w};
            if (RotatesClass(classF)) mf = QUAT{-lf.x, lf.y, -lf.z, lf.w};
        }
        // The crossing: each joint takes its partner's mirrored rotation on top of its own rest
        // rotation. A partner whose class does not rotate hands its rotation over unflipped.
        joints[e].mRotation = QUAT::Multiply(restRotation(e), mf);
        joints[f].mRotation = QUAT::Multiply(restRotation(f), me);
        // Translations cross over for this pair alone; in other pairs each joint keeps its own.
        if (e == MIRROR_PAIR_SPECIAL_JOINT && classE == 4) {
            std::swap(joints[e].mTranslation, joints[f].mTranslation);
            joints[e].mTranslation.y = -joints[e].mTranslation.y;
            joints[f].mTranslation.y = -joints[f].mTranslation.y;
        }
    }
}

tBoneRemapPair cBoneRemap::GetPair(int32_t index) const {
    // Bounded by the count, not the capacity, so pairs that are allocated but not in use read as
    // (-1, -1).
    return index >= 0 && index < mCount ? mPairs[index] : tBoneRemapPair{};
}

int32_t cBoneRemap::GetChannelClass(int32_t joint) const {
    // Indexed by joint, so the limit is the capacity: a mirror remap has fewer pairs than joints
    // as soon as two joints are partners.
    return mChannelClasses != nullptr && joint >= 0 && joint < mCapacity ? mChannelClasses[joint] : 0;
}

const tBoneRestInverse* cBoneRemap::GetRestInverse(int32_t joint) const {
    // The pointer leads into the remap's own array and is valid only while the remap lives.
    return mRestInverse != nullptr && joint >= 0 && joint < mCapacity ? &mRestInverse[joint] : nullptr;
}

// The actor's kit skeleton, its poses and the two-joint solver.
#include "platform/physics/pose.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace physics;

// Only the translation is filled in; the rest keeps the defaults of tQsTransform, so a bone built
// with it has no turn of its own.
tQsTransform At(float x, float y, float z) {
    tQsTransform t;
    t.translation = {x, y, z};
    return t;
}
// Builds the quaternion from an axis and an angle in radians, using half the angle for both sine
// and cosine. The axis must have unit length, or the quaternion won't. A turn of 0.3 about z gives
// z = sin(0.15), about 0.149, and w = cos(0.15), about 0.989.
tQsTransform Turned(float x, float y, float z, const tVector& axis, float angle) {
    tQsTransform t = At(x, y, z);
    const float s = std::sin(angle * 0.5f);
    t.rotation = {axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f)};
    return t;
}
float Distance(const tVector& a, const tVector& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}
tVector Minus(const tVector& a, const tVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
// Gives 1 for vectors along the same line, 0 at a right angle and -1 when they are opposed. It
// divides by both lengths, so neither vector may be zero.
float CosineBetween(const tVector& a, const tVector& b) {
    const float la = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    const float lb = std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z);
    return (a.x * b.x + a.y * b.y + a.z * b.z) / (la * lb);
}
// The sign is dropped because q and -q are the same rotation. For unit quaternions a result of 1
// means the same orientation, whichever sign each one carries.
float QuaternionDot(const tQuaternion& a, const tQuaternion& b) {
    return std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
}

TEST(KitSkeleton, GrowsItsArraysToTheNeedOrTwiceTheCapacity) {
    cSkeleton skeleton;
    EXPECT_EQ(skeleton.mReferenceCount, 1);
    EXPECT_EQ(skeleton.GetNumBones(), 0);
    EXPECT_EQ(skeleton.mFloatSlots.size(), 0);
    struct tCase {
        int32_t count;
        int32_t capacity;
    };
    // 3 from nothing: the need; 4 from 3: twice; 20 from 6: the need; 21 from 20: twice; smaller keeps it.
    const tCase cases[] = {{3, 3}, {4, 6}, {20, 20}, {21, 40}, {5, 40}};
    // The rows share one skeleton, so their order matters: a count of 4 ends with room for 6 only
    // because the row before left room for 3.
    for (const tCase& c : cases) {
        skeleton.SetNumBones(c.count);
        EXPECT_EQ(skeleton.GetNumBones(), c.count);
        EXPECT_EQ(skeleton.mParentIndices.size(), c.count);
        EXPECT_EQ(skeleton.mReferencePose.size(), c.count);
        EXPECT_EQ(skeleton.mBones.capacity(), c.capacity) << c.count;
        EXPECT_EQ(skeleton.mParentIndices.capacity(), c.capacity) << c.count;
        EXPECT_EQ(skeleton.mReferencePose.capacity(), c.capacity) << c.count;
    }
}

TEST(KitSkeleton, NewBonesAreEmptyUnlockedRootsAtTheIdentity) {
    cSkeleton skeleton;
    skeleton.SetNumBones(2);
    // Bone 1 is marked by hand, so a name or a lock that survived the trip through zero bones
    // would show in the checks below.
    std::snprintf(skeleton.mBones[1].name, BONE_NAME_SIZE, "kept");
    skeleton.mBones[1].lockTranslation = 1;
    skeleton.SetNumBones(0);
    skeleton.SetNumBones(3);  // the memory is the same, the bones are new
    for (int32_t b = 0; b < 3; ++b) {
        EXPECT_STREQ(skeleton.mBones[b].name, "");
        EXPECT_EQ(skeleton.mBones[b].lockTranslation, 0);
        // A parent of -1 is how a bone says that it is a root.
        EXPECT_EQ(skeleton.mParentIndices[b], -1);
        EXPECT_EQ(skeleton.mReferencePose[b].rotation.w, 1.0f);
    }
}

TEST(KitSkeleton, AddBoneKeepsParentsBelowTheirBones) {
    cSkeleton skeleton;
    // AddBone answers with the new bone's index, or -1 when it refuses. Here the bone would itself
    // be number 0, so parent 0 is not yet there to hang from.
    EXPECT_EQ(skeleton.AddBone("root", 0, At(0, 0, 0)), -1);  // the first bone has no parent
    EXPECT_EQ(skeleton.AddBone("root", -1, At(0, 0, 0)), 0);
    EXPECT_EQ(skeleton.AddBone("spine", 0, At(0, 1, 0)), 1);
    // The new bone would take index 2, so parent 2 would be the bone itself. A parent needs a
    // lower index than its child.
    EXPECT_EQ(skeleton.AddBone("late", 2, At(0, 1, 0)), -1);  // a parent after its bone
    // SetNumBones leaves -1 as the parent of each new bone, but AddBone accepts that value for the
    // first bone alone.
    EXPECT_EQ(skeleton.AddBone("second root", -1, At(0, 1, 0)), -1);
    // Three of the five calls were refused, and none of them left a bone behind.
    EXPECT_EQ(skeleton.GetNumBones(), 2);
    EXPECT_EQ(skeleton.GetParent(1), 0);
    EXPECT_EQ(skeleton.FindBone("spine"), 1);
    EXPECT_EQ(skeleton.FindBone("tail"), -1);
}

TEST(KitSkeleton, ArraysComeFromTheKitsMemory) {
    // The test compares against a starting figure rather than zero, since other users of the same
    // memory may hold some already.
    const size_t before = GetMemoryStatistics().bytesInUse;
    {
        // The inner block ends the skeleton's life before the last check, which then sees whether
        // its arrays were given back.
        cSkeleton skeleton;
        skeleton.SetNumBones(10);
        // This is a lower bound: it sums the elements of the three arrays for ten bones, and the
        // statistics may count more than that.
        EXPECT_GE(GetMemoryStatistics().bytesInUse,
                  before + 10 * (sizeof(int16_t) + sizeof(tBone) + sizeof(tQsTransform)));
    }
    EXPECT_EQ(GetMemoryStatistics().bytesInUse, before);
}

// A planar arm along x: root, shoulder (1), elbow (2), wrist (3), each bone one unit long, the elbow
// bent a little about z so the hinge has its side.
class TwoJoints : public ::testing::Test {
protected:
    // The joint numbers in the setup are the indices AddBone hands out, so the order of these
    // calls is part of the fixture. Root and shoulder both sit at the origin. The elbow is at (1,
    // 0, 0) and turned by 0.3, which puts the wrist at (1 + cos 0.3, sin 0.3, 0), about (1.955,
    // 0.296, 0).
    void SetUp() override {
        mSkeleton.AddBone("root", -1, At(0, 0, 0));
        mSkeleton.AddBone("shoulder", 0, At(0, 0, 0));
        mSkeleton.AddBone("elbow", 1, Turned(1, 0, 0, {0, 0, 1}, 0.3f));
        mSkeleton.AddBone("wrist", 2, At(1, 0, 0));
        mSetup.mFirstJoint = 1;
        mSetup.mSecondJoint = 2;
        mSetup.mEndBone = 3;
        mSetup.mHingeAxis = {0, 0, 1};
    }
    tVector Joint(const cPose& pose, int32_t bone) const { return pose.GetBoneModelSpace(bone).translation; }
    // Compares the direction of the upper bone with that of the lower one: 1 is a straight arm, -1
    // an arm folded back on itself. The reference pose gives cos(0.3), about 0.955.
    float HingeCosine(const cPose& pose) const {
        return CosineBetween(Minus(Joint(pose, 2), Joint(pose, 1)), Minus(Joint(pose, 3), Joint(pose, 2)));
    }
    cSkeleton mSkeleton;
    tTwoJointsSetup mSetup;
};

TEST_F(TwoJoints, PoseStartsAtTheReferenceAndKeepsBothSpacesInStep) {
    cPose pose(mSkeleton);
    EXPECT_NEAR(Joint(pose, 3).x, 1.0f + std::cos(0.3f), 1e-5f);
    EXPECT_NEAR(Joint(pose, 3).y, std::sin(0.3f), 1e-5f);
    // The elbow placed in model space: its local follows, the wrist follows it.
    pose.SetBoneModelSpace(2, At(0, 2, 0), cPose::ePropagate::PROPAGATE);
    // The shoulder is at the origin without a turn, so the elbow's local transform equals its
    // model transform.
    EXPECT_NEAR(pose.GetBoneLocalSpace(2).translation.y, 2.0f, 1e-5f);
    // At() carries no rotation, so placing the elbow also removes its turn of 0.3. The wrist's
    // local (1, 0, 0) then lands at (1, 2, 0).
    EXPECT_NEAR(Joint(pose, 3).x, 1.0f, 1e-5f);
    EXPECT_NEAR(Joint(pose, 3).y, 2.0f, 1e-5f);
    // Moved without propagation the wrist stays where it is and takes a new local transform.
    pose.SetBoneModelSpace(2, At(0, 3, 0), cPose::ePropagate::DONT_PROPAGATE);
    EXPECT_NEAR(Joint(pose, 3).y, 2.0f, 1e-5f);
    // The wrist is still at height 2 and its parent is now at 3, which leaves -1 between them.
    EXPECT_NEAR(pose.GetBoneLocalSpace(3).translation.y, -1.0f, 1e-5f);
    // A local set carries its descendants.
    pose.SetBoneLocalSpace(1, At(0, 0, 5));
    // Elbow and wrist keep their local transforms and ride along with the shoulder, so z becomes 5
    // while the height of 2 stays.
    EXPECT_NEAR(Joint(pose, 3).z, 5.0f, 1e-5f);
    EXPECT_NEAR(Joint(pose, 3).y, 2.0f, 1e-5f);
    // Indices outside read the identity and are ignored.
    pose.SetBoneModelSpace(9, At(7, 7, 7), cPose::ePropagate::PROPAGATE);
    EXPECT_EQ(pose.GetBoneModelSpace(9).translation.x, 0.0f);
    EXPECT_EQ(pose.GetBoneModelSpace(-1).rotation.w, 1.0f);
    // Returning to the reference must undo the model and the local edits alike, including the
    // elbow's lost turn.
    pose.SetToReferencePose();
    EXPECT_NEAR(Joint(pose, 3).x, 1.0f + std::cos(0.3f), 1e-5f);
    EXPECT_NEAR(Joint(pose, 3).z, 0.0f, 1e-5f);
}

TEST_F(TwoJoints, ReachesWhatItCanAndStopsAtTheHingeLimits) {
    struct tCase {
        const char* name;
        tVector target;
        float hingeCosine;  // the hinge as it must end, or 2 for "whatever reaches the target"
    };
    // Two unit bones whose hinge cosine is c span sqrt(2 + 2c). The limits 0.96 and -0.9 therefore
    // allow distances from about 0.447 to 1.98. The first three targets lie about 1.44, 1.35 and
    // 1.17 away and can be reached; the last two, at 5 and about 0.11, cannot.
    const tCase cases[] = {
        {"in the plane", {1.2f, 0.8f, 0.0f}, 2.0f},           {"out of the plane", {0.6f, 0.5f, 1.1f}, 2.0f},
        {"behind the shoulder", {-1.0f, 0.6f, 0.0f}, 2.0f},   {"too far: straightest", {5.0f, 0.0f, 0.0f}, 0.96f},
        {"too close: most bent", {0.1f, 0.05f, 0.0f}, -0.9f},
    };
    for (const tCase& c : cases) {
        // Each case solves a fresh pose, so no result builds on the bend left by the one before.
        cPose pose(mSkeleton);
        mSetup.mEndTarget = c.target;
        ASSERT_TRUE(SolveTwoJoints(mSetup, pose)) << c.name;
        const float cosine = HingeCosine(pose);
        // The fixture sets no hinge limits, so these are the ones in force by default. The small
        // slack is for rounding.
        EXPECT_GE(cosine, -0.9f - 1e-4f) << c.name;
        EXPECT_LE(cosine, 0.96f + 1e-4f) << c.name;
        // Bone lengths never change.
        EXPECT_NEAR(Distance(Joint(pose, 1), Joint(pose, 2)), 1.0f, 1e-4f) << c.name;
        EXPECT_NEAR(Distance(Joint(pose, 2), Joint(pose, 3)), 1.0f, 1e-4f) << c.name;
        // No cosine exceeds 1, so the value 2 can't be mistaken for a wanted hinge angle.
        if (c.hingeCosine > 1.0f) {
            EXPECT_LT(Distance(Joint(pose, 3), c.target), 1e-3f) << c.name;
        } else {
            EXPECT_NEAR(cosine, c.hingeCosine, 1e-3f) << c.name;
            // Out of reach, the end still points at the target from the shoulder.
            EXPECT_NEAR(CosineBetween(Minus(Joint(pose, 3), Joint(pose, 1)), Minus(c.target, Joint(pose, 1))), 1.0f,
                        1e-4f)
                << c.name;
        }
    }
}

TEST_F(TwoJoints, GainsOffsetAndEndRotation) {
    mSetup.mEndTarget = {1.2f, 0.8f, 0.0f};
    {
        cPose pose(mSkeleton);
        // With both gains at zero the solve still reports success, but the arm must stay in its
        // reference pose. The blocks of this test share mSetup, so the gains are put back
        // afterwards.
        mSetup.mFirstJointGain = 0.0f;
        mSetup.mSecondJointGain = 0.0f;
        ASSERT_TRUE(SolveTwoJoints(mSetup, pose));
        EXPECT_NEAR(Joint(pose, 3).x, 1.0f + std::cos(0.3f), 1e-5f);
        EXPECT_NEAR(Joint(pose, 3).y, std::sin(0.3f), 1e-5f);
        mSetup.mFirstJointGain = 1.0f;
        mSetup.mSecondJointGain = 1.0f;
    }
    {
        // Half the hinge's turn: the hinge ends between where it was and where it would go.
        cPose full(mSkeleton), half(mSkeleton);
        ASSERT_TRUE(SolveTwoJoints(mSetup, full));
        mSetup.mSecondJointGain = 0.5f;
        ASSERT_TRUE(SolveTwoJoints(mSetup, half));
        const float start = std::cos(0.3f);
        // The target is about 1.44 away, so the full solve ends near a cosine of 0.04, from about
        // 0.955 at the start.
        const float end = HingeCosine(full);
        const float between = HingeCosine(half);
        // The margin of 0.001 on both sides rules out a gain that is ignored as well as one that
        // is treated as zero.
        EXPECT_GT(between, std::min(start, end) + 1e-3f);
        EXPECT_LT(between, std::max(start, end) - 1e-3f);
        mSetup.mSecondJointGain = 1.0f;
    }
    {
        // The point the offset names reaches the target, not the wrist's origin.
        cPose pose(mSkeleton);
        // The offset is given in the wrist's own space, a quarter unit along its x axis.
        mSetup.mEndBoneOffset = {0.25f, 0.0f, 0.0f};
        ASSERT_TRUE(SolveTwoJoints(mSetup, pose));
        const tQsTransform& wrist = pose.GetBoneModelSpace(3);
        // Carries the offset through the solved wrist transform into model space, where the target
        // is given.
        const tVector tip = MultiplyTransforms(wrist, At(0.25f, 0, 0)).translation;
        EXPECT_LT(Distance(tip, mSetup.mEndTarget), 1e-3f);
        // The wrist itself should end about 0.25 from the target, so 0.2 shows that the offset was
        // really used.
        EXPECT_GT(Distance(wrist.translation, mSetup.mEndTarget), 0.2f);
        mSetup.mEndBoneOffset = {};
    }
    {
        cPose pose(mSkeleton);
        mSetup.mEnforceEndRotation = true;
        // Only the rotation of this transform is used. It turns about y, while the arm bends about
        // z, so bending the two joints in their plane would not produce it.
        mSetup.mEndTargetRotation = Turned(0, 0, 0, {0, 1, 0}, 1.0f).rotation;
        ASSERT_TRUE(SolveTwoJoints(mSetup, pose));
        EXPECT_NEAR(QuaternionDot(pose.GetBoneModelSpace(3).rotation, mSetup.mEndTargetRotation), 1.0f, 1e-5f);
        EXPECT_LT(Distance(Joint(pose, 3), mSetup.mEndTarget), 1e-3f);  // turning the wrist keeps its origin
    }
}

TEST_F(TwoJoints, RefusesWhatIsNotAChain) {
    mSkeleton.AddBone("other", 0, At(0, 1, 0));  // 4, beside the arm
    struct tCase {
        int32_t first, second, end;
    };
    // In order: an end that hangs from the root instead of the elbow, the two joints swapped, an
    // end past the last bone, a negative joint, and a second joint that is neither below the first
    // nor above the end.
    const tCase cases[] = {{1, 2, 4}, {2, 1, 3}, {1, 2, 9}, {-1, 2, 3}, {1, 4, 3}};
    for (const tCase& c : cases) {
        cPose pose(mSkeleton);
        mSetup.mFirstJoint = c.first;
        mSetup.mSecondJoint = c.second;
        mSetup.mEndBone = c.end;
        mSetup.mEndTarget = {1.2f, 0.8f, 0.0f};
        EXPECT_FALSE(SolveTwoJoints(mSetup, pose)) << c.first << c.second << c.end;
        // A refused solve must leave the pose alone, so the wrist keeps its reference height.
        EXPECT_NEAR(Joint(pose, 3).y, std::sin(0.3f), 1e-6f);
    }
}

}  // namespace

// Bone remaps on models our writer makes: linear, identity, explicit and by-name pairs, removing pairs,
// driving matrices and joints through them, blending, and the mirror form with its partners by name.
#include "library/renderlib/common/boneremap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/animationposer.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/testing/testsupport.h"
#include "tools/renderdata/renderdata.h"

// Pairs compare and print in the global namespace, where lookup from the standard containers finds them.
bool operator==(const tBoneRemapPair& a, const tBoneRemapPair& b) {
    // Both ends must match, so the order within a pair counts: {0, 2} and {2, 0} name different
    // remaps and do not compare equal.
    return a.mSource == b.mSource && a.mDestination == b.mDestination;
}

// With this a failed comparison of pair lists prints entries such as (0, 2) rather than raw bytes.
std::ostream& operator<<(std::ostream& out, const tBoneRemapPair& pair) {
    return out << "(" << pair.mSource << ", " << pair.mDestination << ")";
}

namespace {

using renderdata::tBytes;
using testsupport::cAssertRecorder;

cSubmitRender& Render() { return cSubmitRender::Instance(); }

// Reads up to the count and not the capacity. A remap that has been allocated but not filled
// therefore gives an empty list, and the list keeps the remap's order, so comparisons against it
// check the order too.
std::vector<tBoneRemapPair> Pairs(const cBoneRemap& remap) {
    return std::vector<tBoneRemapPair>(remap.GetPairs(), remap.GetPairs() + remap.GetCount());
}

QUAT AxisAngle(float x, float y, float z, float angle) { return QUAT::FromAxisAngle(COORD3(x, y, z), angle, true); }

// Compares component by component, so q and -q do not match here although they are the same
// orientation. The callers check the sign a method returns as well as the rotation.
void ExpectNear(const QUAT& actual, const QUAT& expected, const char* what, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
    EXPECT_NEAR(actual.w, expected.w, tolerance) << what;
}

// A node of a chain (each under the one before) with its rest rotation.
renderdata::tModelNodeFile NamedNode(const std::string& name, int32_t parent, const QUAT& rest = QUAT{}) {
    renderdata::tModelNodeFile node;
    node.mName = name;
    node.mParent = parent;
    // MirrorReadsClassesAndRestPosesAndRefusesLargeSkeletons expects this offset back as (0, 0.5,
    // 0) from the rest data, so the two have to change together.
    node.mTranslation[1] = 0.5f;
    node.mRotation[0] = rest.x;
    node.mRotation[1] = rest.y;
    node.mRotation[2] = rest.z;
    node.mRotation[3] = rest.w;
    return node;
}

class BoneRemapTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The recorder outlives a test. Clearing it here means that TearDown reports only what
        // this test raised.
        cAssertRecorder::Clear();
        Render().Clear();
    }
    void TearDown() override {
        // The posers were built on models that the render object holds, so they go before it is
        // cleared.
        mPosers.clear();
        Render().Clear();
        // Any assertion still recorded fails the test, even when each expectation in its body
        // held.
        for (const std::string& assertion : cAssertRecorder::Take()) ADD_FAILURE() << assertion;
    }
    // The sample character with the nodes given (each under the one before unless told) and, when given,
    // the channel runs of its skeleton.
    const cModel* Load(const std::vector<renderdata::tModelNodeFile>& nodes,
                       const std::vector<renderdata::tAnimChannelRun>& runs = {}) {
        renderdata::tModelFile file = renderdata::SampleCharacter();
        file.mNodes = nodes;
        file.mLocators.clear();
        file.mEntries.clear();
        // Without runs the file gets no channel entry at all, which is the case for the models
        // made by LoadNamed.
        if (!runs.empty())
            file.mEntries.push_back(
                {"_ANIMCHANNELINFO_", renderdata::MakeAnimChannelInfo(0x1234u, 4 * 8 * 64, runs), false});
        tBytes image;
        EXPECT_TRUE(renderdata::MakeModelImage(file, &image));
        // CreateModel gets a pointer into these bytes, so they are kept until the fixture goes.
        // Each image has its own heap object, so growth of mImages moves the owners and leaves the
        // bytes where they are.
        mImages.push_back(std::make_unique<tBytes>(std::move(image)));
        const tBytes& kept = *mImages.back();
        // The count is taken after the push, so the loads of one test are named remap1.big,
        // remap2.big and so on, and two models never share a name.
        const std::string name = "remap" + std::to_string(mImages.size()) + ".big";
        return Render().GetModel(
            Render().CreateModel(kept.data(), static_cast<uint32_t>(kept.size()), name.c_str(), 0, 0));
    }
    const cModel* LoadNamed(const std::vector<std::string>& names) {
        std::vector<renderdata::tModelNodeFile> nodes;
        // Node 0 gets parent -1 and is the root; node 3 gets parent 2.
        for (size_t i = 0; i < names.size(); ++i) nodes.push_back(NamedNode(names[i], static_cast<int32_t>(i) - 1));
        return Load(nodes);
    }
    // The reference stays good when further posers are added, because the list holds pointers to
    // them. Tests rely on this when they hold a source and a destination at once.
    cAnimationPoser& Poser(const cModel* model, int32_t joints) {
        mPosers.push_back(std::make_unique<cAnimationPoser>(model));
        EXPECT_EQ(mPosers.back()->AllocateJoints(joints, MEM_PERM), joints);
        return *mPosers.back();
    }
    std::vector<std::unique_ptr<tBytes>> mImages;
    std::vector<std::unique_ptr<cAnimationPoser>> mPosers;
};

TEST(BoneRemapPairs, LinearIdentityAndExplicitPairs) {
    cBoneRemap linear;
    // The arguments are first source, count and first destination, so pair i is (5 + i, 10 + i).
    // The remap had no pairs yet, and the call allocates exactly the three it needs.
    linear.InitLinear(5, 3, 10, MEM_PERM);
    EXPECT_EQ(Pairs(linear), (std::vector<tBoneRemapPair>{{5, 10}, {6, 11}, {7, 12}}));
    EXPECT_EQ(linear.GetCapacity(), 3);
    EXPECT_EQ(Pairs(cBoneRemap(2, 2, 0)), (std::vector<tBoneRemapPair>{{2, 0}, {3, 1}}));

    cBoneRemap fresh;
    // Allocating sets the capacity and leaves the count at zero. The slots can already be read and
    // hold -1 at both ends, which names no joint.
    ASSERT_TRUE(fresh.Allocate(4));
    EXPECT_EQ(fresh.GetCount(), 0);
    EXPECT_EQ(fresh.GetCapacity(), 4);
    EXPECT_EQ(fresh.GetPairs()[3], (tBoneRemapPair{-1, -1}));
    // Identity takes its length from the capacity: four slots give four pairs, although the count
    // was zero before.
    fresh.InitIdentity();
    EXPECT_EQ(Pairs(fresh), (std::vector<tBoneRemapPair>{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));

    const tBoneRemapPair given[] = {{4, 1}, {0, 7}};
    cBoneRemap set;
    set.SetPairs(given, 2);
    EXPECT_EQ(Pairs(set), (std::vector<tBoneRemapPair>{{4, 1}, {0, 7}}));
}

TEST(BoneRemapPairs, ARemapIsAllocatedOnceAndNeverWrittenPastItsPairs) {
    cBoneRemap remap;
    ASSERT_TRUE(remap.Allocate(2));
    EXPECT_TRUE(remap.Allocate(8));  // nothing: the pairs exist
    EXPECT_EQ(remap.GetCapacity(), 2);
    remap.InitLinear(0, 5, 3, MEM_PERM);  // five asked of two pairs
    EXPECT_EQ(Pairs(remap), (std::vector<tBoneRemapPair>{{0, 3}, {1, 4}}));
    const tBoneRemapPair many[] = {{9, 9}, {8, 8}, {7, 7}};
    // Three pairs into two slots: the first two are kept in order, the third is dropped and the
    // count stays at two.
    remap.SetPairs(many, 3);
    EXPECT_EQ(Pairs(remap), (std::vector<tBoneRemapPair>{{9, 9}, {8, 8}}));
}

TEST(BoneRemapPairs, RemovePairsOfTakesTheFirstPairOfEachDestination) {
    const tBoneRemapPair pairs[] = {{0, 5}, {1, 6}, {2, 5}, {3, 7}};
    cBoneRemap remap;
    remap.SetPairs(pairs, 4);
    cBoneRemap empty;
    // An empty list on the other side, with no pairs allocated, removes nothing.
    remap.RemovePairsOf(empty);
    EXPECT_EQ(remap.GetCount(), 4);

    const tBoneRemapPair others[] = {{9, 5}, {9, 7}, {9, 8}};
    cBoneRemap other;
    other.SetPairs(others, 3);
    // Destination 5 takes out {0, 5} and leaves the later {2, 5}, 7 takes out {3, 7}, and 8
    // matches nothing. Only destinations are compared: the source 9 occurs nowhere in this remap.
    // The pairs left over close up and keep their order.
    remap.RemovePairsOf(other);
    EXPECT_EQ(Pairs(remap), (std::vector<tBoneRemapPair>{{1, 6}, {2, 5}}));
}

TEST_F(BoneRemapTest, MatchByNameIsExactAndNeedsRoomForEveryNode) {
    const cModel* a = LoadNamed({"hips", "Spine", "head", "tail"});
    const cModel* b = LoadNamed({"head", "spine", "hips", "Spine"});
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);

    cBoneRemap none;
    EXPECT_EQ(none.MatchByName(*a, *b), 0);  // no pairs allocated

    cBoneRemap remap;
    // The result counts the nodes of the first model and not the matches: it is 4 although only
    // three names are found.
    EXPECT_EQ(remap.AllocateAndMatchByName(*a, *b), 4);
    // "Spine" takes the namesake of its case; "tail" has none and keeps its fresh pair.
    EXPECT_EQ(Pairs(remap), (std::vector<tBoneRemapPair>{{0, 2}, {1, 3}, {2, 0}, {-1, -1}}));

    cBoneRemap small;
    ASSERT_TRUE(small.Allocate(3));
    // Matching is all or nothing. The three names that would fit are not written either, so the
    // count stays at zero.
    EXPECT_EQ(small.MatchByName(*a, *b), 0);  // four nodes do not fit three pairs
    EXPECT_EQ(small.GetCount(), 0);
}

TEST_F(BoneRemapTest, ApplyAndCopyJointsSkipPairsThatNameNoJoint) {
    const cModel* model = LoadNamed({"a", "b", "c"});
    ASSERT_NE(model, nullptr);
    cAnimationPoser& source = Poser(model, 3);
    cAnimationPoser& destination = Poser(model, 3);
    for (int32_t i = 0; i < 3; ++i) {
        // Each joint gets its own angle and its own x, so a joint copied from the wrong source
        // shows.
        source.GetJoints()[i] = tPoseJoint(AxisAngle(0, 1, 0, 0.3f * (i + 1)), COORD3(1.0f * i, 2.0f, 3.0f));
        destination.GetJoints()[i] = tPoseJoint();
    }
    // Only {0, 2} and {2, 0} have both ends within 0 to 2. The others fail in three ways: both
    // ends negative, a source of 3 that is one past the end, and a destination of 9.
    const tBoneRemapPair pairs[] = {{0, 2}, {-1, -1}, {2, 0}, {3, 1}, {1, 9}};
    cBoneRemap remap;
    remap.SetPairs(pairs, 5);

    remap.CopyJoints(source, destination);
    EXPECT_EQ(destination.GetJoints()[2].mRotation, source.GetJoints()[0].mRotation);
    EXPECT_EQ(destination.GetJoints()[0].mTranslation, source.GetJoints()[2].mTranslation);
    EXPECT_EQ(destination.GetJoints()[1].mRotation, QUAT{});  // only out-of-range pairs name it

    cAnimationPoseBuffer buffer(model);
    ASSERT_TRUE(buffer.AllocateMatrices(3));
    remap.Apply(source, buffer);
    const tPoseJoint& joint = source.GetJoints()[0];
    EXPECT_TRUE(buffer.GetMatrices()[2].Equals(MATRIX44::FromQuatTranslation(joint.mRotation, joint.mTranslation)));
    // Matrix 1 is named only by {3, 1}, whose source does not exist, so it must still equal a
    // default matrix.
    EXPECT_TRUE(buffer.GetMatrices()[1].Equals(MATRIX44{}));
}

TEST_F(BoneRemapTest, BlendStaysOnOneHemisphereAndWeighsTheDestination) {
    const cModel* model = LoadNamed({"a", "b", "c"});
    ASSERT_NE(model, nullptr);
    cAnimationPoser& source = Poser(model, 3);
    cAnimationPoser& destination = Poser(model, 3);
    const QUAT q = AxisAngle(1, 2, 3, 0.8f);
    const QUAT p = AxisAngle(0, 0, 1, -0.6f);
    source.GetJoints()[0] = tPoseJoint(q, COORD3(0, 0, 0));
    // This is the opposite sign of the source's rotation. Blending the raw components at 0.25
    // would give q * 0.75 - q * 0.25, and at 0.5 nothing at all, so the sign has to be settled
    // before the blend.
    destination.GetJoints()[0] = tPoseJoint(-q, COORD3(4, 8, 12));
    source.GetJoints()[1] = tPoseJoint(q, COORD3(1, 1, 1));
    destination.GetJoints()[1] = tPoseJoint(p, COORD3(3, 3, 3));
    source.GetJoints()[2] = tPoseJoint(QUAT(0, 0, 0, 0), COORD3(0, 0, 0));  // nothing to renormalise
    destination.GetJoints()[2] = tPoseJoint(QUAT(0, 0, 0, 0), COORD3(0, 0, 0));
    cBoneRemap remap;
    remap.InitLinear(0, 3, 0, MEM_PERM);

    // The weight belongs to the destination. Joint 0 moves to 0 * 0.75 + (4, 8, 12) * 0.25 = (1,
    // 2, 3).
    remap.Blend(source, destination, 0.25f);
    EXPECT_EQ(destination.GetJoints()[0].mRotation, q);  // -q is q's orientation: exactly q
    EXPECT_EQ(destination.GetJoints()[0].mTranslation, COORD3(1, 2, 3));
    EXPECT_EQ(destination.GetJoints()[2].mRotation, QUAT(0, 0, 0, 0));  // the source's, not a division by 0
    EXPECT_FALSE(std::isnan(destination.GetJoints()[2].mRotation.w));

    // The two ends of the range: weight 1 keeps the destination's joint and weight 0 gives the
    // source's.
    struct tCase {
        float mWeight;
        QUAT mExpected;
        COORD3 mTranslation;
    } cases[] = {{1.0f, p, COORD3(3, 3, 3)}, {0.0f, q, COORD3(1, 1, 1)}};
    for (const tCase& c : cases) {
        // Blend writes its result over the destination it reads, so the joint is set again before
        // each case.
        destination.GetJoints()[1] = tPoseJoint(p, COORD3(3, 3, 3));
        remap.Blend(source, destination, c.mWeight);
        ExpectNear(destination.GetJoints()[1].mRotation, c.mExpected, "weight end");
        EXPECT_EQ(destination.GetJoints()[1].mTranslation, c.mTranslation);
    }
    destination.GetJoints()[1] = tPoseJoint(p, COORD3(3, 3, 3));
    remap.Blend(source, destination, 0.5f);
    const QUAT half = destination.GetJoints()[1].mRotation;
    // A component-wise mean of two different unit quaternions is shorter than one, so a squared
    // length of 1 shows that the result was scaled back.
    EXPECT_NEAR(half.Dot(half), 1.0f, 1e-5f);  // renormalised
}

TEST_F(BoneRemapTest, MirrorPairsLeftWithRightAndCentreJointsWithThemselves) {
    // A left and right couple yields one pair, from the lower index to the higher, whichever side
    // comes first: a hand at 0 and its partner at 2 give {0, 2} and no {2, 0}. A name without a
    // partner is paired with itself, and so are LeftArm and RightLeg, whose limbs differ.
    struct tCase {
        std::vector<std::string> mNames;
        std::vector<tBoneRemapPair> mPairs;
    } cases[] = {
        {{"Bip01.LeftHand", "Bip01.Spine", "Bip01.RightHand"}, {{0, 2}, {1, 1}}},
        {{"RightFoot", "LeftFoot", "Head"}, {{0, 1}, {2, 2}}},
        // Centre-line partners differ in their first character only; one-character names have none.
        {{"a.Lthigh", "a.Rthigh", "x", "y"}, {{0, 1}, {2, 2}, {3, 3}}},
        {{"LeftArm", "RightLeg", "Neck"}, {{0, 0}, {1, 1}, {2, 2}}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mNames[0]);
        const cModel* model = LoadNamed(c.mNames);
        ASSERT_NE(model, nullptr);
        cBoneRemap remap;
        ASSERT_TRUE(remap.BuildMirror(*model));
        EXPECT_EQ(Pairs(remap), c.mPairs);
        // There is room for one pair per node even when couples use fewer: three nodes with one
        // couple fill two of three slots.
        EXPECT_EQ(remap.GetCapacity(), static_cast<int32_t>(c.mNames.size()));
    }
}

TEST_F(BoneRemapTest, MirrorReadsClassesAndRestPosesAndRefusesLargeSkeletons) {
    // A rest rotation other than the identity is needed here, as the identity is its own inverse
    // and would hide a missing inversion.
    const QUAT rest = AxisAngle(0, 0, 1, 0.4f);
    // The runs list more joints than the model has nodes: the classes stop at the last node.
    const cModel* model = Load({NamedNode("LeftHand", -1, rest), NamedNode("Spine", 0), NamedNode("RightHand", 1)},
                               {{4, 1}, {2, 1}, {1, 200}});
    ASSERT_NE(model, nullptr);
    cBoneRemap remap;
    ASSERT_TRUE(remap.BuildMirror(*model));
    // Each run is a class and the number of joints it covers, laid end to end: {4, 1} is joint 0,
    // {2, 1} is joint 1, and the first of the 200 joints in {1, 200} is joint 2.
    EXPECT_EQ(remap.GetChannelClass(0), 4);
    EXPECT_EQ(remap.GetChannelClass(1), 2);
    EXPECT_EQ(remap.GetChannelClass(2), 1);
    // For a unit quaternion the conjugate is the inverse.
    ExpectNear(remap.GetRestInverse(0)->mInverseRotation, rest.GetConjugate(), "rest inverse");
    // Only the rotation is inverted. The translation is the node's own, with its sign kept.
    EXPECT_EQ(remap.GetRestInverse(0)->mTranslation, COORD3(0.0f, 0.5f, 0.0f));

    std::vector<renderdata::tModelNodeFile> many;
    for (int32_t i = 0; i < 129; ++i) many.push_back(NamedNode("n" + std::to_string(i), i - 1));
    const cModel* large = Load(many);
    ASSERT_NE(large, nullptr);
    cBoneRemap refused;
    EXPECT_FALSE(refused.BuildMirror(*large));
    EXPECT_EQ(refused.GetCount(), 0);
    cAnimationPoser& poser = Poser(large, 129);
    // A turn about x is one that the centre rule would reverse, since it negates x, so a mirror
    // applied after the refusal would show.
    poser.GetJoints()[5].mRotation = AxisAngle(1, 0, 0, 0.5f);
    refused.MirrorPose(poser);  // nothing to mirror with
    ExpectNear(poser.GetJoints()[5].mRotation, AxisAngle(1, 0, 0, 0.5f), "untouched");
}

// Forty-one joints: 0 and 1 on the centre line (1 with its own rule), 2 a centre joint that only moves, 3 a
// centre joint that rotates and moves, 4 and 5 a left and right pair, joints 6 to 38 plain centre
// joints, and 39 and 40 the pair with its own rule.
std::vector<renderdata::tModelNodeFile> MirrorSkeleton() {
    std::vector<renderdata::tModelNodeFile> nodes;
    for (int32_t i = 0; i < 41; ++i) {
        std::string name = "Bip.C" + std::to_string(100 + i);
        if (i == 4) name = "Bip.LeftArm";
        if (i == 5) name = "Bip.RightArm";
        if (i == 39) name = "Bip.LeftLeg";
        if (i == 40) name = "Bip.RightLeg";
        // The rest rotations differ along the chain, so using one joint's rest rotation for its
        // partner gives a visibly wrong result.
        nodes.push_back(NamedNode(name, i - 1, AxisAngle(0.2f, 1.0f, 0.1f * static_cast<float>(i % 5), 0.1f * i)));
    }
    return nodes;
}

TEST_F(BoneRemapTest, MirrorPoseFollowsItsRulesAndTwiceGivesThePoseBack) {
    // The runs add up to the 41 joints: class 1 for joints 0 and 1, class 2 for joint 2, class 4
    // for joint 3, class 1 for joints 4 to 38, and class 4 for 39 and 40.
    const cModel* model = Load(MirrorSkeleton(), {{1, 2}, {2, 1}, {4, 1}, {1, 35}, {4, 2}});
    ASSERT_NE(model, nullptr);
    cBoneRemap remap;
    ASSERT_TRUE(remap.BuildMirror(*model));
    ASSERT_EQ(remap.GetPair(4), (tBoneRemapPair{4, 5}));
    // Joint 5 has no pair of its own, as {4, 5} covers it, so from joint 6 on the pair index lags
    // one behind: joint 38 is pair 37 and the second couple is pair 38. Two couples among 41
    // joints leave 39 pairs.
    ASSERT_EQ(remap.GetPair(38), (tBoneRemapPair{39, 40}));
    ASSERT_EQ(remap.GetCount(), 39);

    cAnimationPoser& poser = Poser(model, 41);
    std::vector<tPoseJoint> start;
    for (int32_t i = 0; i < 41; ++i) {
        const QUAT rest = model->GetNode(i)->mBindRotation;
        const QUAT local = AxisAngle(1.0f, 0.5f * i, -0.3f, 0.05f * (i + 3));
        poser.GetJoints()[i] = tPoseJoint(QUAT::Multiply(rest, local), COORD3(0.1f * i, 1.0f + i, -2.0f));
        // MirrorPose works in place, so the pose is copied first. The expected values are all
        // computed from this copy.
        start.push_back(poser.GetJoints()[i]);
    }
    // The rotation relative to the rest rotation, mirrored as the rule says, back under the rest rotation.
    auto expected = [&](int32_t joint, int32_t from, float sx, float sy, float sz) {
        // The local turn is taken out with the rest rotation of the joint it comes from, and below
        // it is put back under the rest rotation of the joint that receives it. For a couple these
        // are two different joints.
        const QUAT l = QUAT::Multiply(model->GetNode(from)->mBindRotation.GetInverse(), start[from].mRotation);
        return QUAT::Multiply(model->GetNode(joint)->mBindRotation, QUAT(sx * l.x, sy * l.y, sz * l.z, l.w));
    };

    remap.MirrorPose(poser);
    const tPoseJoint* joints = poser.GetJoints();
    ExpectNear(joints[0].mRotation, expected(0, 0, -1, 1, -1), "centre joint");
    ExpectNear(joints[1].mRotation, expected(1, 1, -1, -1, 1), "joint 1");
    EXPECT_EQ(joints[1].mTranslation, start[1].mTranslation);
    // Exact equality is meant: the rotation is not taken through the rest pose and back, which
    // would leave rounding.
    EXPECT_EQ(joints[2].mRotation, start[2].mRotation);  // class 2 only moves
    EXPECT_EQ(joints[2].mTranslation, COORD3(-start[2].mTranslation.x, start[2].mTranslation.y, -2.0f));
    ExpectNear(joints[3].mRotation, expected(3, 3, -1, 1, -1), "class 4 centre");
    EXPECT_EQ(joints[3].mTranslation.x, -start[3].mTranslation.x);
    ExpectNear(joints[4].mRotation, expected(4, 5, -1, 1, -1), "left from right");
    ExpectNear(joints[5].mRotation, expected(5, 4, -1, 1, -1), "right from left");
    // Joints 4 and 5 are of class 1, so they trade rotations only and their translations stay
    // where they were.
    EXPECT_EQ(joints[4].mTranslation, start[4].mTranslation);
    ExpectNear(joints[39].mRotation, expected(39, 40, 1, -1, -1), "joint 39");
    ExpectNear(joints[40].mRotation, expected(40, 39, 1, -1, -1), "joint 40");
    const COORD3 t39 = start[39].mTranslation;
    const COORD3 t40 = start[40].mTranslation;
    // This couple is of class 4 and trades translations too, with y negated where the centre
    // joints negate x. Joint 40 starts at about (4, 41, -2), so joint 39 ends at (4, -41, -2).
    EXPECT_EQ(joints[39].mTranslation, COORD3(t40.x, -t40.y, t40.z));
    EXPECT_EQ(joints[40].mTranslation, COORD3(t39.x, -t39.y, t39.z));

    // Each sign flip undoes itself and each couple trades back, so a second pass restores the
    // pose. The rotations get a wider tolerance because they go through the rest rotations twice.
    remap.MirrorPose(poser);
    for (int32_t i = 0; i < 41; ++i) {
        SCOPED_TRACE(i);
        ExpectNear(joints[i].mRotation, start[i].mRotation, "twice", 1e-4f);
        EXPECT_NEAR(joints[i].mTranslation.x, start[i].mTranslation.x, 1e-6f);
        EXPECT_NEAR(joints[i].mTranslation.y, start[i].mTranslation.y, 1e-6f);
        EXPECT_NEAR(joints[i].mTranslation.z, start[i].mTranslation.z, 1e-6f);
    }
}

}  // namespace

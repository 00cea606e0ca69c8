// Pose buffers on models our writer makes: node matrices, the model-space builds and chains, the
// parent-relative form, skinning matrices in frame memory, own and lent arrays with the blended matrices,
// the bone matrix provider and the pool.
#include "library/renderlib/common/animationposebuffer.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "library/renderlib/common/factorypools.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/modelarchive.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/jobmanager.h"
#include "library/systemlib/testing/testsupport.h"
#include "tools/renderdata/renderdata.h"

namespace {

using renderdata::tBytes;
using testsupport::cAssertRecorder;

cSubmitRender& Render() { return cSubmitRender::Instance(); }

// One blend record: up to three node indices and the weight of each. It reaches the model file as
// six 32-bit words, nodes first and weights after, so a record takes 24 bytes.
struct tBlend {
    int32_t mNodes[3];
    float mWeights[3];
};

// A model of `count` nodes: node i under `parents[i]` (default: a chain, each node under the one before),
// one unit up from its parent and turned a little about z, with the blend records given.
renderdata::tModelFile NodesModel(int32_t count, const std::vector<tBlend>& blends = {},
                                  const std::vector<int32_t>& parents = {}) {
    // The sample character supplies the rest of a valid model file. Its nodes and locators are
    // dropped so that the hierarchy is the one built here.
    renderdata::tModelFile model = renderdata::SampleCharacter();
    model.mNodes.clear();
    model.mLocators.clear();
    for (int32_t i = 0; i < count; ++i) {
        renderdata::tModelNodeFile node;
        node.mName = "node" + std::to_string(i);
        // A list shorter than `count` falls back to the chain for the nodes past its end. Node 0
        // then gets -1, which marks a root.
        node.mParent = i < static_cast<int32_t>(parents.size()) ? parents[i] : i - 1;
        node.mTranslation[0] = 0.1f * static_cast<float>(i);
        node.mTranslation[1] = 1.0f;
        // A quaternion holds the sine and cosine of half the angle, so node i is turned by 0.1 i
        // about z: node 3 stores sin 0.15 and cos 0.15. The joints made below turn about x
        // instead, so a build that took the rest pose by mistake would give other matrices.
        node.mRotation[2] = std::sin(0.05f * static_cast<float>(i));
        node.mRotation[3] = std::cos(0.05f * static_cast<float>(i));
        model.mNodes.push_back(node);
    }
    // Without blends the entry is left out altogether instead of being written empty.
    if (!blends.empty()) {
        tBytes bytes;
        // Writes the low byte first: 0x01020304 becomes 04 03 02 01.
        auto word = [&bytes](uint32_t value) {
            for (int32_t b = 0; b < 4; ++b) bytes.push_back(static_cast<uint8_t>(value >> (8 * b)));
        };
        for (const tBlend& blend : blends) {
            for (int32_t node : blend.mNodes) word(static_cast<uint32_t>(node));
            // The float's bit pattern is stored, not its value turned into an integer: 0.25 is
            // 0x3E800000 and goes out as 00 00 80 3E.
            for (float weight : blend.mWeights) word(std::bit_cast<uint32_t>(weight));
        }
        model.mEntries.push_back({"_MATRIXBLENDINFO_", bytes, false});
    }
    return model;
}

// A joint of each node: a turn about x by 0.1 (i + 1) and a step along y.
std::vector<tPoseJoint> Joints(int32_t count) {
    std::vector<tPoseJoint> joints;
    for (int32_t i = 0; i < count; ++i) {
        // Half of the angle 0.1 (i + 1), as a quaternion needs it. Counting from i + 1 gives joint
        // 0 a turn too, so no local rotation is the identity.
        const float half = 0.05f * static_cast<float>(i + 1);
        joints.emplace_back(QUAT(std::sin(half), 0.0f, 0.0f, std::cos(half)),
                            COORD3(0.0f, 1.0f + 0.1f * static_cast<float>(i), 0.2f));
    }
    return joints;
}

// Both turned and moved, so that a build that leaves the root out, or multiplies it on the wrong
// side, gives a visibly different result.
MATRIX44 Root() {
    MATRIX44 root = MatrixFromAxisAngle({0.0f, 1.0f, 0.0f}, 0.7f);
    root.SetTranslation({3.0f, -1.0f, 2.0f});
    return root;
}

MATRIX44 Local(const tPoseJoint& joint) { return MATRIX44::FromQuatTranslation(joint.mRotation, joint.mTranslation); }

// Returns a x b. With the parent as `a` and the local matrix as `b`, this is one step down the
// hierarchy.
MATRIX44 Product(const MATRIX44& a, const MATRIX44& b) {
    MATRIX44 out;
    MATRIX44::Multiply(a, b, out);
    return out;
}

// Compares element by element with an absolute tolerance, because a chain of float products may
// round differently from the reference. Where a matrix should merely be copied or left alone, the
// tests use Equals instead.
void ExpectNear(const MATRIX44& actual, const MATRIX44& expected, const char* what, float tolerance = 1e-4f) {
    for (int32_t e = 0; e < 16; ++e) EXPECT_NEAR(actual.m[e], expected.m[e], tolerance) << what << " element " << e;
}

// The skinning matrix at an index of an array as a 4x4.
MATRIX44 Skin(const COORD4* array, int32_t index) { return MATRIX44::FromSkinningMatrix(&array[3 * index].x); }

// Each test loads its models into the one shared cSubmitRender, so the fixture empties that before
// and after. Any assertion still in the recorder at the end fails the test, so a test that expects
// one has to take it out itself.
class AnimationPoseBufferTest : public ::testing::Test {
protected:
    void SetUp() override {
        cAssertRecorder::Clear();
        Render().Clear();
    }
    void TearDown() override {
        // Clearing comes before the recorder is read, so assertions raised by the clearing are
        // reported too. It also comes before `mImages` is destroyed, while the model bytes still
        // exist.
        Render().Clear();
        for (const std::string& assertion : cAssertRecorder::Take()) ADD_FAILURE() << assertion;
    }
    const cModel* Load(const renderdata::tModelFile& file) {
        tBytes image;
        EXPECT_TRUE(renderdata::MakeModelImage(file, &image));
        // CreateModel gets just a pointer and a size, so the fixture keeps the bytes alive until
        // the test is over. Holding each vector through a unique_ptr keeps its address fixed when
        // `mImages` grows.
        mImages.push_back(std::make_unique<tBytes>(std::move(image)));
        const tBytes& kept = *mImages.back();
        // The size is read after the push, so the names run model1.big, model2.big and stay
        // distinct when a test loads two models.
        const std::string name = "model" + std::to_string(mImages.size()) + ".big";
        return Render().GetModel(
            Render().CreateModel(kept.data(), static_cast<uint32_t>(kept.size()), name.c_str(), 0, 0));
    }
    // Every node's model matrix by walking up from it, as the provider does.
    std::vector<MATRIX44> Expected(const cModel& model, const std::vector<tPoseJoint>& joints, const MATRIX44& root) {
        // Each node is worked out on its own, with no use of a pose buffer, which makes this a
        // reference for the buffer's builds. `joints` must have an entry for every node of the
        // model.
        std::vector<MATRIX44> out(static_cast<size_t>(model.GetNumNodes()));
        cBoneMatrixProvider provider(&model);
        for (int32_t n = 0; n < model.GetNumNodes(); ++n) provider.GetMatrix(out[n], joints.data(), root, n);
        return out;
    }
    std::vector<std::unique_ptr<tBytes>> mImages;
};

TEST_F(AnimationPoseBufferTest, OneNodeLivesInsideTheBufferAndHangsFromTheRoot) {
    const cModel* model = Load(NodesModel(1));
    ASSERT_NE(model, nullptr);
    cAnimationPoseBuffer buffer(model);
    ASSERT_TRUE(buffer.AllocateMatrices(1));
    // The address must fall between the start of the buffer object and its end, which proves that
    // a single matrix needs no separate memory. Nothing has to be freed for it, hence OwnsMatrices
    // is false.
    const auto* inside = reinterpret_cast<const uint8_t*>(buffer.GetMatrices());
    EXPECT_GE(inside, reinterpret_cast<const uint8_t*>(&buffer));
    EXPECT_LT(inside, reinterpret_cast<const uint8_t*>(&buffer) + sizeof(buffer));
    EXPECT_FALSE(buffer.OwnsMatrices());

    const std::vector<tPoseJoint> joints = Joints(1);
    // The builds work in place: the array holds local matrices before the call and model matrices
    // after it. Calling again without writing the locals anew would apply the parents twice.
    buffer.GetMatrices()[0] = Local(joints[0]);
    buffer.ComputeModelMatrices(Root());
    ExpectNear(buffer.GetMatrices()[0], Product(Root(), Local(joints[0])), "root x matrix 0");
    cBoneMatrixProvider provider(model);
    MATRIX44 single;
    provider.GetMatrix(single, joints.data(), Root(), 0);
    ExpectNear(single, Product(Root(), Local(joints[0])), "the provider of a root");
    cBoneMatrixProvider none;
    none.GetMatrix(single, joints.data(), Root(), 0);
    EXPECT_TRUE(single.Equals(Root())) << "without a model the provider gives the root";

    // Out of range: zero positions; a rest pose from the node record.
    EXPECT_EQ(buffer.GetBonePosition(1).x, 0.0f);
    EXPECT_EQ(buffer.GetBonePosition(-1).y, 0.0f);
    // Under the root, node 0 stood at y = -1 + 1 = 0. The 1 expected after the reset is the node
    // record's own translation, with no root applied.
    buffer.ResetToRestPose();
    EXPECT_NEAR(buffer.GetBonePosition(0).y, 1.0f, 1e-6f);

    // No node: still the matrix inside the buffer, none in use, nothing allocated.
    ASSERT_TRUE(buffer.AllocateMatrices(0));
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(buffer.GetMatrices()), inside);
    EXPECT_EQ(buffer.GetNumBones(), 0);
    EXPECT_EQ(buffer.GetNumAllocated(), 0);
    EXPECT_FALSE(buffer.OwnsMatrices());
    // A build over no bones has to return quietly. Index 0 is now out of range as well, so its
    // position reads as zero.
    buffer.ComputeModelMatrices(Root());
    EXPECT_EQ(buffer.GetBonePosition(0).x, 0.0f);
}

TEST_F(AnimationPoseBufferTest, ModelSpaceBuildsFollowTheHierarchy) {
    // 0 the root; 1 and 3 under 0; 2 under 1; 4 under 3.
    const cModel* model = Load(NodesModel(5, {}, {-1, 0, 1, 0, 3}));
    ASSERT_NE(model, nullptr);
    const std::vector<tPoseJoint> joints = Joints(5);
    const std::vector<MATRIX44> expected = Expected(*model, joints, Root());
    cAnimationPoseBuffer buffer(model);
    ASSERT_TRUE(buffer.AllocateMatrices(5));
    EXPECT_TRUE(buffer.OwnsMatrices());
    // Puts the local matrices back, since the in-place builds below overwrite them. SetFromJoints
    // needs no such step because it takes the joints itself.
    auto local = [&] {
        for (int32_t n = 0; n < 5; ++n) buffer.GetMatrices()[n] = Local(joints[n]);
    };

    buffer.SetFromJoints(Root(), joints.data(), 5);
    for (int32_t n = 0; n < 5; ++n) ExpectNear(buffer.GetMatrices()[n], expected[n], "full build");
    // Elements 3, 7 and 11 of a matrix hold the x, y and z of its translation.
    EXPECT_NEAR(buffer.GetBonePosition(4).x, expected[4].m[3], 1e-5f);

    // An offset on node 1 moves it and node 2, not the others.
    local();
    const COORD3 offset{0.5f, 0.0f, -2.0f};
    // The offset is added along the model-space axes: x grows by 0.5 and z falls by 2 although the
    // root is turned by 0.7. Node 2 shifts by the same amount because it hangs from node 1.
    buffer.ComputeModelMatricesWithOffset(Root(), offset, 1);
    for (int32_t n = 0; n < 5; ++n) {
        const bool moved = n == 1 || n == 2;
        const COORD3 at = buffer.GetBonePosition(n);
        EXPECT_NEAR(at.x, expected[n].m[3] + (moved ? offset.x : 0.0f), 1e-4f) << n;
        EXPECT_NEAR(at.z, expected[n].m[11] + (moved ? offset.z : 0.0f), 1e-4f) << n;
    }

    // Into another array: the buffer stays local.
    local();
    std::vector<MATRIX44> into(5);
    buffer.ComputeModelMatricesInto(Root(), into.data());
    for (int32_t n = 0; n < 5; ++n) {
        ExpectNear(into[n], expected[n], "into");
        EXPECT_TRUE(buffer.GetMatrices()[n].Equals(Local(joints[n])));
    }

    // A range by node index: nodes 0 .. 2 only (their parents lie inside it).
    local();
    // Both ends of the range count, so 0 and 2 build three nodes. Nodes 3 and 4 must keep their
    // locals exactly.
    buffer.ComputeModelMatricesRange(Root(), 0, 2);
    for (int32_t n = 0; n < 3; ++n) ExpectNear(buffer.GetMatrices()[n], expected[n], "range");
    for (int32_t n = 3; n < 5; ++n) EXPECT_TRUE(buffer.GetMatrices()[n].Equals(Local(joints[n]))) << n;

    // An override of node 3 stands for its model matrix, and node 4 hangs from it.
    local();
    // A default matrix is the identity, so this one is a plain move to x = 10.
    MATRIX44 held;
    held.SetTranslation({10.0f, 0.0f, 0.0f});
    // One pointer per node, where null means that the node is computed as usual.
    std::vector<const MATRIX44*> overrides(5, nullptr);
    overrides[3] = &held;
    buffer.ComputeModelMatricesWithOverrides(Root(), overrides.data());
    // Exact equality: the override is taken as it stands, with neither the root nor node 0
    // multiplied onto it.
    EXPECT_TRUE(buffer.GetMatrices()[3].Equals(held));
    ExpectNear(buffer.GetMatrices()[4], Product(held, Local(joints[4])), "under the override");
    ExpectNear(buffer.GetMatrices()[2], expected[2], "others as usual");
}

TEST_F(AnimationPoseBufferTest, ChainsComputeOnlyTheirNodes) {
    const cModel* model = Load(NodesModel(5, {}, {-1, 0, 1, 0, 3}));
    ASSERT_NE(model, nullptr);
    const std::vector<tPoseJoint> joints = Joints(5);
    const std::vector<MATRIX44> expected = Expected(*model, joints, Root());
    cAnimationPoseBuffer buffer(model);
    ASSERT_TRUE(buffer.AllocateMatrices(5));

    // From node 2 up to the root: 2, 1, 0; nodes 3 and 4 keep what they held.
    MATRIX44 marker;
    // A recognisable value that no build here would produce, so an untouched node can be told from
    // one that was recomputed.
    marker.SetTranslation({7.0f, 7.0f, 7.0f});
    buffer.GetMatrices()[3] = marker;
    buffer.GetMatrices()[4] = marker;
    ASSERT_TRUE(buffer.SetChainToNode(2, Root(), joints.data()));
    for (int32_t n = 0; n < 3; ++n) ExpectNear(buffer.GetMatrices()[n], expected[n], "chain to node 2");
    EXPECT_TRUE(buffer.GetMatrices()[3].Equals(marker));
    EXPECT_TRUE(buffer.GetMatrices()[4].Equals(marker));
    // The model has nodes 0 to 4, so node 9 is refused and the call returns false.
    EXPECT_FALSE(buffer.SetChainToNode(9, Root(), joints.data()));

    // Recomputing from entry 1 (node 3's parent chain 4, 3, 0, -1 with start 2): nodes 3 then 4 over
    // node 0 as it stands.
    const int32_t list[] = {4, 3, 0, -1};
    // Just the two nodes to be recomputed go back to locals. Node 0 keeps its model matrix from
    // the chain above, because it serves as the finished parent.
    buffer.GetMatrices()[3] = Local(joints[3]);
    buffer.GetMatrices()[4] = Local(joints[4]);
    // The list runs from child to parent, so the walk goes backwards from the entry before the
    // start: entry 1 is node 3, then entry 0 is node 4. Entry 2, node 0, is read as the parent of
    // node 3.
    buffer.RecomputeChain(list, 4, 2, Root());
    ExpectNear(buffer.GetMatrices()[4], expected[4], "recomputed chain");
    // Node 4 already holds its model matrix, so any work done here would multiply its parent in a
    // second time and show up below.
    buffer.RecomputeChain(list, 4, 5, Root());  // a start past the list: nothing
    ExpectNear(buffer.GetMatrices()[4], expected[4], "untouched");

    // Top down under a given parent: 3 then 4 under node 0's matrix.
    buffer.GetMatrices()[3] = marker;
    buffer.GetMatrices()[4] = marker;
    // Parents come first here, the reverse of the list above, since each node needs the finished
    // matrix of the one before it.
    const int32_t down[] = {3, 4};
    // No locals are written first: the call makes them from the joints, which is why the markers
    // in nodes 3 and 4 must be gone afterwards.
    buffer.SetChainFromJoints(Root(), joints.data(), 0, down, 2);
    ExpectNear(buffer.GetMatrices()[3], expected[3], "top down");
    ExpectNear(buffer.GetMatrices()[4], expected[4], "top down child");
    // Under the root when the parent is -1.
    buffer.SetChainFromJoints(Root(), joints.data(), -1, down, 1);
    // Node 3 hangs straight from the root this time, so node 0's matrix has no part in the result.
    ExpectNear(buffer.GetMatrices()[3], Product(Root(), Local(joints[3])), "under the root");
}

TEST_F(AnimationPoseBufferTest, ParentRelativeMatricesGiveBackTheLocalsAndAssertPast31) {
    // The two sides of the limit: 31 bones pass silently, while 32 record one assertion and must
    // still give the right matrices.
    for (const int32_t count : {31, 32}) {
        SCOPED_TRACE(count);
        const cModel* model = Load(NodesModel(count));
        ASSERT_NE(model, nullptr);
        const std::vector<tPoseJoint> joints = Joints(count);
        cAnimationPoseBuffer buffer(model);
        ASSERT_TRUE(buffer.AllocateMatrices(count));
        buffer.SetFromJoints(Root(), joints.data(), count);
        // A copy, not a reference, because the next call replaces matrix 0 with the identity and
        // hands the old value back through `output`.
        const MATRIX44 first = buffer.GetMatrices()[0];
        MATRIX44 output;
        EXPECT_EQ(&buffer.MakeParentRelative(output), &output);
        EXPECT_TRUE(output.Equals(first));
        EXPECT_TRUE(buffer.GetMatrices()[0].Equals(MATRIX44{})) << "a root becomes identity";
        // A node's model matrix is parent x local, so taking the parent out again must leave the
        // local matrix made from its joint.
        for (int32_t n = 1; n < count; ++n) ExpectNear(buffer.GetMatrices()[n], Local(joints[n]), "parent-relative");
        // Taking the assertions also empties the recorder, so the one expected for 32 bones does
        // not fail the test in TearDown.
        const std::vector<std::string> seen = cAssertRecorder::Take();
        if (count == 31) {
            EXPECT_TRUE(seen.empty());
        } else {
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen[0], "mNumBones <= 31");
        }
    }
}

TEST_F(AnimationPoseBufferTest, BlendedMatricesFollowTheNodeMatrices) {
    // Record 0: nodes 3 and 7 at 0.25 and 0.75, the third weight 0 and then -1 (not counted); record 1
    // adds half of node 12's matrix.
    struct tCase {
        float mThirdWeight;
        bool mCounted;
    } cases[] = {{0.0f, false}, {-1.0f, false}, {0.5f, true}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mThirdWeight);
        const cModel* model =
            Load(NodesModel(20, {{{3, 7, 12}, {0.25f, 0.75f, 0.0f}}, {{1, 2, 12}, {0.5f, 0.25f, c.mThirdWeight}}}));
        ASSERT_NE(model, nullptr);
        ASSERT_EQ(model->GetArchiveData()->mNumMatrixBlends, 2);
        const std::vector<tPoseJoint> joints = Joints(20);
        std::vector<MATRIX44> offsets(20);
        // Each node gets a different shift, so using the offset of a neighbouring node would be
        // noticed.
        for (int32_t n = 0; n < 20; ++n) offsets[n].SetTranslation({0.0f, -static_cast<float>(n), 0.0f});
        cAnimationPoseBuffer buffer(model);
        ASSERT_TRUE(buffer.AllocateMatrices(20));
        buffer.SetFromJoints(Root(), joints.data(), 20);
        const COORD4* skinning = buffer.BuildSkinningMatrices(offsets.data(), model);
        ASSERT_NE(skinning, nullptr);
        // 20 node matrices and then 2 blended ones, so the blends sit at indices 20 and 21.
        EXPECT_EQ(buffer.GetNumSkinningMatrices(), 22);
        EXPECT_EQ(buffer.GetNumBlendMatrices(), 2);
        // The offset stands on the right and so acts on a point first, before the node's model
        // matrix.
        auto S = [&](int32_t n) { return Product(buffer.GetMatrices()[n], offsets[n]); };
        for (int32_t n = 0; n < 20; ++n) ExpectNear(Skin(skinning, n), S(n), "node times offset");
        MATRIX44 first = S(3), second = S(7);
        first.Scale(0.25f);
        second.Scale(0.75f);
        MATRIX44 blend0;
        MATRIX44::Add(first, second, blend0);
        // A skinning matrix stores three rows, and Skin fills the fourth with 0 0 0 1. The
        // expected sum is given the same last row, whatever the scaling and adding left there.
        for (int32_t e = 12; e < 16; ++e) blend0.m[e] = e == 15 ? 1.0f : 0.0f;
        ExpectNear(Skin(skinning, 20), blend0, "the 21st");
        MATRIX44 a = S(1), b = S(2), third = S(12);
        a.Scale(0.5f);
        b.Scale(0.25f);
        // A weight that is not counted adds nothing, so -1 must not subtract node 12. The weights
        // are not brought to a sum of one either: record 1 adds up to 0.75 without its third term
        // and to 1.25 with 0.5.
        third.Scale(c.mCounted ? c.mThirdWeight : 0.0f);
        MATRIX44 blend1;
        MATRIX44::Add(a, b, blend1);
        blend1.AddInPlace(third);
        for (int32_t e = 12; e < 16; ++e) blend1.m[e] = e == 15 ? 1.0f : 0.0f;
        ExpectNear(Skin(skinning, 21), blend1, "the 22nd");
        // A model-space build drops the array, so that the next build converts again.
        buffer.ComputeModelMatrices(MATRIX44{});
        EXPECT_EQ(buffer.GetSkinningMatrices(), nullptr);
        EXPECT_EQ(buffer.GetRenderMatrix(0), nullptr);
    }
}

TEST_F(AnimationPoseBufferTest, ASecondModelsBlendsFollowTheFirstsAndNoModelMeansNoBlends) {
    const cModel* first = Load(NodesModel(4, {{{1, 2, 0}, {1.0f, 0.0f, 0.0f}}}));
    const cModel* second = Load(NodesModel(4, {{{2, 3, 0}, {0.0f, 1.0f, 0.0f}}, {{0, 0, 0}, {1.0f, 0.0f, 0.0f}}}));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const std::vector<tPoseJoint> joints = Joints(4);
    cAnimationPoseBuffer buffer(first);
    ASSERT_TRUE(buffer.AllocateMatrices(4));
    buffer.SetFromJoints(Root(), joints.data(), 4);
    // Null offsets mean that the node matrices are converted as they are.
    const COORD4* skinning = buffer.BuildSkinningMatrices(nullptr, first, second);
    ASSERT_NE(skinning, nullptr);
    // 4 nodes, 1 blend of the first model and 2 of the second make 7. The blend count below covers
    // the first model alone.
    EXPECT_EQ(buffer.GetNumSkinningMatrices(), 7);
    EXPECT_EQ(buffer.GetNumBlendMatrices(), 1);
    // Each record puts weight 1 on a single node, so its blend must equal that node: index 4 is
    // node 1, index 5 is node 3 and index 6 is node 0.
    ExpectNear(Skin(skinning, 4), Skin(skinning, 1), "first model's blend");
    ExpectNear(Skin(skinning, 5), Skin(skinning, 3), "second model's first");
    ExpectNear(Skin(skinning, 6), Skin(skinning, 0), "second model's second");

    // Setting the pose again drops the finished array. Without this the next call could hand back
    // the seven matrices already built.
    buffer.SetFromJoints(Root(), joints.data(), 4);
    ASSERT_NE(buffer.BuildSkinningMatrices(nullptr, nullptr), nullptr);
    EXPECT_EQ(buffer.GetNumSkinningMatrices(), 4);
    EXPECT_EQ(buffer.GetNumBlendMatrices(), 0);
}

TEST_F(AnimationPoseBufferTest, ABufferSmallerThanItsModelStaysInsideItsMatrices) {
    // Allocated for 3 nodes and bound to a model of 20 whose blends name nodes past 3: the hierarchy
    // entries and blend terms past the buffer are skipped (the address sanitizer sees any write past it).
    const cModel* small = Load(NodesModel(3));
    const cModel* large = Load(NodesModel(20, {{{1, 15, 0}, {1.0f, 1.0f, 0.0f}}}));
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    cAnimationPoseBuffer buffer(small);
    ASSERT_TRUE(buffer.AllocateMatrices(3));
    // The model changes but the allocation does not, so the bone count is the smaller of 20 nodes
    // and 3 matrices.
    buffer.Rebind(large);
    EXPECT_EQ(buffer.GetNumBones(), 3) << "never more than were allocated";
    EXPECT_EQ(buffer.GetModel(), large);
    const std::vector<tPoseJoint> joints = Joints(20);
    buffer.SetFromJoints(Root(), joints.data(), 20);
    const std::vector<MATRIX44> expected = Expected(*large, joints, Root());
    for (int32_t n = 0; n < 3; ++n) ExpectNear(buffer.GetMatrices()[n], expected[n], "inside");
    const COORD4* skinning = buffer.BuildSkinningMatrices(nullptr, large);
    ASSERT_NE(skinning, nullptr);
    // 3 nodes and 1 blend. The blend names nodes 1 and 15, each with weight 1; node 15 lies past
    // the buffer, so node 1 remains as the whole sum.
    EXPECT_EQ(buffer.GetNumSkinningMatrices(), 4);
    ExpectNear(Skin(skinning, 3), Skin(skinning, 1), "node 15 adds nothing");
    buffer.MakeParentRelative(*std::make_unique<MATRIX44>());
    buffer.Rebind(small);
    EXPECT_EQ(buffer.GetNumBones(), 3);
}

TEST_F(AnimationPoseBufferTest, OwnAndLentArraysHoldTheBlendsOrSkipThem) {
    const cModel* model = Load(NodesModel(20, {{{3, 7, 0}, {0.5f, 0.5f, 0.0f}}, {{1, 2, 0}, {1.0f, 0.0f, 0.0f}}}));
    ASSERT_NE(model, nullptr);
    const std::vector<tPoseJoint> joints = Joints(20);

    // An own array made after the build has room for the model's blends and survives the next builds.
    cAnimationPoseBuffer own(model);
    ASSERT_TRUE(own.AllocateMatrices(20));
    own.SetFromJoints(Root(), joints.data(), 20);
    ASSERT_TRUE(own.AllocateSkinningMatrices(nullptr));
    EXPECT_TRUE(own.OwnsSkinningMatrices());
    // Kept to compare with the later build: the same address shows that the own array was filled
    // again and not replaced.
    const COORD4* array = own.GetSkinningMatrices();
    ExpectNear(Skin(array, 5), own.GetMatrices()[5], "converted at once");
    // A different root changes the node matrices, so the next build has new values to convert.
    own.SetFromJoints(MATRIX44{}, joints.data(), 20);
    EXPECT_EQ(own.BuildSkinningMatrices(nullptr, model), array);
    EXPECT_EQ(own.GetNumSkinningMatrices(), 22);
    ExpectNear(Skin(array, 21), Skin(array, 1), "the blend lands in the own array");

    // A lent array of 21: the first blend fits, the second is skipped.
    std::vector<COORD4> lent(21 * 3);
    // The lent array has 63 rows: 20 nodes and one blend. A second blend would start at row 63,
    // just past its end. Filling the rows with 9 keeps stale values from passing as results.
    const COORD4 untouched{9.0f, 9.0f, 9.0f, 9.0f};
    cAnimationPoseBuffer first(model), second(model);
    for (cAnimationPoseBuffer* buffer : {&first, &second}) {
        ASSERT_TRUE(buffer->AllocateMatrices(20));
        buffer->SetExternalMatrices(lent.data(), 21);
    }
    for (COORD4& row : lent) row = untouched;
    first.SetFromJoints(Root(), joints.data(), 20);
    EXPECT_EQ(first.BuildSkinningMatrices(nullptr, model), lent.data());
    EXPECT_EQ(first.GetNumSkinningMatrices(), 21);
    ExpectNear(Skin(lent.data(), 0), first.GetMatrices()[0], "the first converts");
    // The two weights add up to one, so the last row comes back as 0 0 0 1 by itself and needs no
    // repair as in the blend test above.
    MATRIX44 half3 = Skin(lent.data(), 3), half7 = Skin(lent.data(), 7);
    half3.Scale(0.5f);
    half7.Scale(0.5f);
    half3.AddInPlace(half7);
    ExpectNear(Skin(lent.data(), 20), half3, "the blend that fits the lent array");

    // The second binds to the array the first built: it does not convert again.
    second.SetFromJoints(MATRIX44{}, joints.data(), 20);
    COORD4* bound = nullptr;
    // False says that the buffer was not bound yet; the same call further down returns true.
    // Binding counts the 20 node matrices and no blends.
    EXPECT_FALSE(second.BindExternalSkinningMatrices(&bound));
    EXPECT_EQ(bound, lent.data());
    EXPECT_EQ(second.GetNumSkinningMatrices(), 20);
    EXPECT_EQ(second.GetNumBlendMatrices(), 0);
    EXPECT_TRUE(second.BindExternalSkinningMatrices(&bound));
    EXPECT_EQ(second.BuildSkinningMatrices(nullptr, model), lent.data());
    ExpectNear(Skin(lent.data(), 0), first.GetMatrices()[0], "the second did not convert");

    // Hands the lent array back to its owner and forgets it, so a second call has nothing to
    // return.
    EXPECT_EQ(second.ClearExternalMatrices(), lent.data());
    EXPECT_EQ(second.GetSkinningMatrices(), nullptr);
    EXPECT_EQ(second.GetNumSkinningMatrices(), 0);
    EXPECT_EQ(second.ClearExternalMatrices(), nullptr);

    // Copies: the matrices, the skinning matrices into an own array (blends too), and between lent arrays.
    std::vector<COORD4> other(20 * 3, untouched);
    cAnimationPoseBuffer copy(model);
    ASSERT_TRUE(copy.AllocateMatrices(20));
    // This buffer has both a lent array of 20 and an own array with room for the blends. Copying
    // must fill the two of them.
    copy.SetExternalMatrices(other.data(), 20);
    ASSERT_TRUE(copy.AllocateSkinningMatrices(nullptr));
    copy.CopyFrom(first);
    for (int32_t n = 0; n < 20; ++n) EXPECT_TRUE(copy.GetMatrices()[n].Equals(first.GetMatrices()[n])) << n;
    EXPECT_EQ(copy.GetNumSkinningMatrices(), 21);
    // Index 20 does not exist in the lent array of 20, so GetSkinningMatrices has to return the
    // own array here.
    ExpectNear(Skin(copy.GetSkinningMatrices(), 20), Skin(lent.data(), 20), "into the own array");
    ExpectNear(Skin(other.data(), 19), Skin(lent.data(), 19), "lent to lent");
}

TEST_F(AnimationPoseBufferTest, RigidAndTransformedSkinningMatrices) {
    const cModel* model = Load(NodesModel(3, {{{1, 2, 0}, {1.0f, 0.0f, 0.0f}}}));
    ASSERT_NE(model, nullptr);
    const std::vector<tPoseJoint> joints = Joints(3);
    cAnimationPoseBuffer buffer(model);
    ASSERT_TRUE(buffer.AllocateMatrices(3));
    buffer.SetFromJoints(Root(), joints.data(), 3);
    // Converts matrix 0 alone, yet reports all 3 nodes and the model's one blend.
    buffer.BuildRigidSkinningMatrix(model);
    ASSERT_NE(buffer.GetSkinningMatrices(), nullptr);
    EXPECT_EQ(buffer.GetNumSkinningMatrices(), 3);
    EXPECT_EQ(buffer.GetNumBlendMatrices(), 1);
    ExpectNear(buffer.GetRenderMatrix44(0), buffer.GetMatrices()[0], "matrix 0 only");

    // The rigid build must not pass for a complete one: nodes 1 and 2 are checked next, so this
    // call has to convert them.
    buffer.BuildSkinningMatrices(nullptr, nullptr);
    MATRIX44 move;
    move.SetTranslation({0.0f, 0.0f, 5.0f});
    // Multiplies `move` on the left of the skinning matrices and leaves the node matrices as they
    // were, so those can serve as the reference.
    buffer.TransformSkinningMatrices(move);
    for (int32_t n = 0; n < 3; ++n)
        ExpectNear(buffer.GetRenderMatrix44(n), Product(move, buffer.GetMatrices()[n]), "moved");
    EXPECT_TRUE(buffer.GetRenderMatrix44(3).Equals(MATRIX44{})) << "outside the build: identity";

    // Into an own array: the model-space build drops the count, the rigid build gives it back.
    ASSERT_TRUE(buffer.AllocateSkinningMatrices(nullptr));
    // The array holds model matrices, not locals, so this applies the parents once more. That does
    // no harm here, as the checks below compare with whatever the buffer then holds.
    buffer.ComputeModelMatrices(Root());
    EXPECT_EQ(buffer.GetNumSkinningMatrices(), 0);
    buffer.BuildRigidSkinningMatrix(model);
    ASSERT_NE(buffer.GetRenderMatrix(0), nullptr);
    EXPECT_EQ(buffer.GetNumSkinningMatrices(), 3);
    ExpectNear(buffer.GetRenderMatrix44(0), buffer.GetMatrices()[0], "matrix 0 into the own array");
}

TEST_F(AnimationPoseBufferTest, SkinningMatricesLiveInFrameMemoryWhileTheRenderObjectRuns) {
    // While this object lives, skinning arrays come from the frame's memory, which the counters
    // below measure.
    rendertesting::cNullRenderObject render;
    ASSERT_TRUE(render.IsCreated());
    const cModel* model = Load(NodesModel(20, {{{3, 7, 0}, {0.5f, 0.5f, 0.0f}}}));
    ASSERT_NE(model, nullptr);
    const std::vector<tPoseJoint> joints = Joints(20);
    cAnimationPoseBuffer buffer(model);
    ASSERT_TRUE(buffer.AllocateMatrices(20));
    buffer.SetFromJoints(Root(), joints.data(), 20);
    const int32_t used = Render().GetUsedCOORD4s();
    const COORD4* skinning = buffer.BuildSkinningMatrices(nullptr, model);
    ASSERT_NE(skinning, nullptr);
    // 20 nodes and 1 blend at three rows each: 63 COORD4s taken.
    EXPECT_EQ(Render().GetUsedCOORD4s(), used + 21 * 3);
    const COORD4* frame0 = Render().GetCOORD4Buffer(0);
    const COORD4* frame1 = Render().GetCOORD4Buffer(1);
    // There are two frame buffers and either may be the current one, so an address in either range
    // is accepted.
    const bool inFrame = (skinning >= frame0 && skinning < frame0 + Render().GetMaxCOORD4s()) ||
                         (skinning >= frame1 && skinning < frame1 + Render().GetMaxCOORD4s());
    EXPECT_TRUE(inFrame);
    EXPECT_EQ(buffer.GetFrameStamp(), static_cast<int32_t>(Render().GetFrameNumber()));

    // The frame's memory runs out: no array, and the draw skips the pose.
    ASSERT_NE(Render().AllocateCOORD4s(Render().GetMaxCOORD4s() - Render().GetUsedCOORD4s() - 10), nullptr);
    // Drops the array built before, so the next call has to allocate again and meets the full
    // frame memory.
    buffer.SetFromJoints(Root(), joints.data(), 20);
    EXPECT_EQ(buffer.BuildSkinningMatrices(nullptr, model), nullptr);
    EXPECT_EQ(buffer.GetNumSkinningMatrices(), 0);
    EXPECT_EQ(buffer.GetRenderMatrix(0), nullptr);
    const std::vector<std::string> seen = cAssertRecorder::Take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "fits && \"mUsedCOORD4s + count < mMaxCOORD4s\"");
}

TEST_F(AnimationPoseBufferTest, ConversionArraysAndTheConversionJob) {
    const std::vector<tPoseJoint> joints = Joints(4);
    std::vector<MATRIX44> matrices, offsets(4);
    for (const tPoseJoint& joint : joints) matrices.push_back(Local(joint));
    for (int32_t n = 0; n < 4; ++n) offsets[n].SetTranslation({1.0f, 0.0f, static_cast<float>(n)});
    std::vector<COORD4> plain(4 * 3), a(4 * 3), b(4 * 3);
    // With no offsets the conversion just copies rows, so exact equality is expected.
    ConvertToSkinningMatrixArray(4, plain.data(), matrices.data(), nullptr);
    for (int32_t n = 0; n < 4; ++n) EXPECT_TRUE(Skin(plain.data(), n).Equals(matrices[n])) << n;

    tSkinningConversionPair pairs[2] = {{matrices.data(), a.data()}, {matrices.data(), b.data()}};
    // The count and the offsets are shared settings that the job reads, so they must be set before
    // it runs.
    SetSkinningConversionParameters(3, offsets.data());
    tJobTaskData task;
    // The task covers one pair starting at index 1, so `b` is filled and `a` stays zero.
    task.mFirstItem = 1;
    task.mItemCount = 1;
    task.mUserValue = reinterpret_cast<uintptr_t>(pairs);
    SkinningConversionJob(&task);
    // Resets the shared settings, so that no pointer to this test's local offsets outlives it.
    SetSkinningConversionParameters(0, nullptr);
    EXPECT_EQ(a[0].x, 0.0f) << "the task's batch only";
    for (int32_t n = 0; n < 3; ++n) ExpectNear(Skin(b.data(), n), Product(matrices[n], offsets[n]), "job");
    // Three rows per matrix put row 9 at the start of matrix 3, which a count of 3 leaves out.
    EXPECT_EQ(b[9].x, 0.0f) << "the set count of matrices";

    float rows[12];
    matrices[2].ToSkinningMatrix(rows);
    MATRIX44 back = MATRIX44::FromSkinningMatrix(rows);
    EXPECT_TRUE(back.Equals(matrices[2]));
    // A change to one element, the x translation, has to be enough for Equals to say no.
    back.m[3] += 1.0f;
    EXPECT_FALSE(back.Equals(matrices[2]));
}

TEST_F(AnimationPoseBufferTest, BuffersComeFromThePoolAndMatricesFromTheArena) {
    InitRenderLibraryPools();
    cAnimationPoseBuffer* buffer = nullptr;
    // Even when an assertion below ends the test early, no later test sees the arena or the pools.
    struct tRestore {
        // A reference, so the destructor sees the buffer created later on, or the null left by an
        // earlier release.
        cAnimationPoseBuffer*& mBuffer;
        ~tRestore() {
            // `block` and `arena` are declared after this guard and so are already destroyed when
            // it runs; the global pointer to them has to go first. The buffer is then released
            // before the pools shut down, because it lives in pool storage.
            gCurrentMatrixArena = nullptr;
            ReleaseAnimationPoseBuffer(mBuffer);
            Render().Clear();
            ShutdownRenderLibraryPools();
        }
    } restore{buffer};
    const cModel* model = Load(NodesModel(4));
    ASSERT_NE(model, nullptr);
    FactoryPool& pool = GetRenderPool(eRenderPool::AnimationPoseBuffer);
    ASSERT_GT(pool.GetMaxCount(), 0);
    // The later counts are compared with this starting value, so the test does not depend on an
    // empty pool.
    const int32_t live = pool.GetCurrent();
    buffer = CreateAnimationPoseBuffer(model);
    ASSERT_NE(buffer, nullptr);
    EXPECT_TRUE(pool.InStorage(buffer));
    EXPECT_EQ(pool.GetCurrent(), live + 1);
    EXPECT_EQ(buffer->GetModel(), model);

    std::vector<MATRIX44> block(6);
    tRecordPool<MATRIX44> arena{block.data(), 6, 0};
    gCurrentMatrixArena = &arena;
    ASSERT_TRUE(buffer->AllocateMatrices(4));
    EXPECT_EQ(buffer->GetMatrices(), block.data());
    EXPECT_FALSE(buffer->OwnsMatrices());
    cAnimationPoseBuffer second(model);
    ASSERT_TRUE(second.AllocateMatrices(4));  // two left in the arena: the heap
    EXPECT_TRUE(second.OwnsMatrices());
    gCurrentMatrixArena = nullptr;
    // The request that did not fit took nothing: 4 of 6 are used, just as after the first buffer.
    EXPECT_EQ(arena.mUsed, 4);

    // Gives the slot back to the pool and sets the caller's pointer to null, so the guard's own
    // release at the end finds nothing to do.
    ReleaseAnimationPoseBuffer(buffer);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(pool.GetCurrent(), live);
    ReleaseAnimationPoseBuffer(buffer);  // null: nothing
}

}  // namespace

// The bone chain solver on a three-node arm our writer makes: the target table, the two-bone solve with
// its hinge limits, the pointing step, the end's orientation, the effector form and the iterative form.
#include "library/renderlib/common/bonechainsolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/testing/testsupport.h"
#include "tools/renderdata/renderdata.h"

namespace {

using renderdata::tBytes;
using testsupport::cAssertRecorder;

// The renderer is one shared instance, so models made by one test would still be there for the
// next; the fixture clears it before and after each test.
cSubmitRender& Render() { return cSubmitRender::Instance(); }

// The node numbers double as indices into mJoints, and each node's parent is the number just below
// it.
constexpr int32_t TOP = 0, HINGE = 1, END = 2, GRIP = 3;

// The same orientation: q and -q both count.
void ExpectSameRotation(const QUAT& actual, const QUAT& expected, const char* what, float tolerance = 1e-4f) {
    // For unit quaternions the dot product is the cosine of half the angle between them, so its
    // absolute value is 1 for q and for -q. Near 1 the cosine is flat: a tolerance of 1e-4 still
    // lets through a difference of about 0.028 radians.
    EXPECT_NEAR(std::fabs(actual.Dot(expected)), 1.0f, tolerance) << what;
}

void ExpectNear(const COORD3& actual, const COORD3& expected, const char* what, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// The root is both turned and moved, so a solver that mixed up root space and world space would
// miss the expected positions. Solve, Towards and the position checks have to use this same
// matrix.
MATRIX44 Root() {
    MATRIX44 root = MatrixFromAxisAngle({0.0f, 1.0f, 0.0f}, 0.5f);
    root.SetTranslation({1.0f, 2.0f, 3.0f});
    return root;
}

// Arm builds the model, joints, buffer and solver, Towards fills in the solve parameters, and
// PositionOf and AlongY measure the result from the joints the solver has changed.
class BoneChainSolverTest : public ::testing::Test {
protected:
    void SetUp() override {
        cAssertRecorder::Clear();
        Render().Clear();
        ResetChainTargets();
    }
    void TearDown() override {
        // The buffer was built on mModel, which belongs to the renderer, so it goes before the
        // renderer is cleared.
        mBuffer.reset();
        ResetChainTargets();
        Render().Clear();
        // An assertion recorded during the test fails it, even when the expectations hold. The
        // chains and hinges that are meant to be refused must therefore be refused quietly.
        for (const std::string& assertion : cAssertRecorder::Take()) ADD_FAILURE() << assertion;
    }
    // An arm: the top at the root, a hinge one unit up, the end `lower` units above the hinge (the first
    // bone `upper` long), and with a grip length a fourth node that far above the end; the joints at
    // rest, the hinge turning about x.
    cBoneChainSolver& Arm(float upper = 1.0f, float lower = 1.0f, float grip = -1.0f) {
        // Each call replaces the joints, the buffer and the solver, so a reference returned by an
        // earlier call must not be used after the next one. The sample character supplies the rest
        // of the file; its nodes and locators give way to the arm's.
        renderdata::tModelFile file = renderdata::SampleCharacter();
        file.mNodes.clear();
        file.mLocators.clear();
        const char* names[4] = {"shoulder", "elbow", "hand", "grip"};
        const float rise[4] = {0.0f, upper, lower, grip};
        // A negative grip length, the default, leaves the fourth node out; a length of zero would
        // still add it.
        mNodes = grip >= 0.0f ? 4 : 3;
        for (int32_t i = 0; i < mNodes; ++i) {
            renderdata::tModelNodeFile node;
            node.mName = names[i];
            // The first node gets parent -1, which makes it the root of the chain.
            node.mParent = i - 1;
            // The translation is relative to the parent: with the default lengths the end is at 1
            // + 1 = 2 units above the top.
            node.mTranslation[1] = rise[i];
            file.mNodes.push_back(node);
        }
        tBytes image;
        EXPECT_TRUE(renderdata::MakeModelImage(file, &image));
        // The image bytes live as long as the fixture, so they outlast the model made from them.
        // Holding each image by pointer also keeps the reference below valid when the vector
        // grows.
        mImages.push_back(std::make_unique<tBytes>(std::move(image)));
        const tBytes& kept = *mImages.back();
        // Models are shared by name: each arm has its own.
        const std::string name = "arm" + std::to_string(mImages.size()) + ".big";
        mModel = Render().GetModel(
            Render().CreateModel(kept.data(), static_cast<uint32_t>(kept.size()), name.c_str(), 0, 0));
        EXPECT_NE(mModel, nullptr);
        mJoints.clear();
        // The joints repeat the translations written to the model, with identity rotations, so
        // QUAT{} means "not turned" throughout these tests.
        for (int32_t i = 0; i < mNodes; ++i) mJoints.emplace_back(QUAT{}, COORD3(0.0f, rise[i], 0.0f));
        mBuffer = std::make_unique<cAnimationPoseBuffer>(mModel);
        EXPECT_TRUE(mBuffer->AllocateMatrices(mNodes));
        // The solver gets raw pointers to the buffer and the joint array and writes its rotations
        // into that array. mJoints must not be resized while this solver is in use.
        mSolver = std::make_unique<cBoneChainSolver>(mBuffer.get(), mJoints.data(), mNodes);
        tChainNodeRecord* hinge = mSolver->GetNodeRecord(HINGE);
        hinge->mClass = CHAIN_NODE_HINGE;
        hinge->mHingeAxis = COORD3(2.0f, 0.0f, 0.0f);  // normalised by the solver
        // A range of 0 to PI holds any bend the law of cosines can give, so the limits play no
        // part unless a test narrows them.
        hinge->mMinAngle = 0.0f;
        hinge->mMaxAngle = PI;
        return *mSolver;
    }
    // A solve towards a target given in the root's space.
    tChainSolveParameters Towards(const COORD3& local, float weight = 1.0f) const {
        tChainSolveParameters parameters;
        parameters.mEndNode = END;
        parameters.mTopNode = TOP;
        parameters.mWeight = weight;
        // The parameters carry the target in world space, so the local point goes through the same
        // root that the tests pass to Solve.
        parameters.mTargetOffset = Root().TransformPoint(local);
        return parameters;
    }
    // A node's position from the joints as they are now.
    COORD3 PositionOf(int32_t node) {
        // A fresh buffer is filled from the joints alone, so the check does not depend on matrices
        // the solver may have left in mBuffer.
        cAnimationPoseBuffer check(mModel);
        EXPECT_TRUE(check.AllocateMatrices(mNodes));
        check.SetFromJoints(Root(), mJoints.data(), mNodes);
        return check.GetBonePosition(node);
    }
    // The point this far along the y axis of the node's matrix, from the joints as they are now.
    COORD3 AlongY(int32_t node, float distance) {
        cAnimationPoseBuffer check(mModel);
        EXPECT_TRUE(check.AllocateMatrices(mNodes));
        check.SetFromJoints(Root(), mJoints.data(), mNodes);
        const MATRIX44& matrix = *check.GetMatrix(node);
        // Elements 1, 5 and 9 are the node's y axis in world space; with a rigid root and rigid
        // joints it has unit length, so distance is in world units.
        return matrix.GetTranslation() + COORD3(matrix.m[1], matrix.m[5], matrix.m[9]) * distance;
    }
    std::vector<std::unique_ptr<tBytes>> mImages;
    // Not owned: the renderer holds the model, and the pointer is of no use after
    // Render().Clear().
    const cModel* mModel = nullptr;
    std::vector<tPoseJoint> mJoints;
    std::unique_ptr<cAnimationPoseBuffer> mBuffer;
    std::unique_ptr<cBoneChainSolver> mSolver;
    int32_t mNodes = 3;
};

TEST(ChainTargets, SetRefusesChainsThatDoNotFitTheTable) {
    // These table tests do not use the fixture, so they reset the shared table themselves.
    ResetChainTargets();
    std::vector<int32_t> chain;
    // Nodes 20 to 36 and the closing -1 make 18 numbers; the count passed below includes the -1,
    // the last argument does not.
    for (int32_t i = 0; i < 17; ++i) chain.push_back(20 + i);
    chain.push_back(-1);
    EXPECT_FALSE(SetChainTargets(chain.data(), 18, 17));  // 17 nodes
    EXPECT_EQ(FindChainTarget(20), nullptr);
    // Taking 16 nodes stops at node 35, so node 36, although present in the array, gets no entry.
    EXPECT_TRUE(SetChainTargets(chain.data(), 18, 16));
    EXPECT_EQ(FindChainTarget(35)->mNode, 35);
    EXPECT_EQ(FindChainTarget(36), nullptr);

    // 101 is one past the highest node number the table accepts; the edge chain below shows that
    // 100 and 0 are both allowed.
    const int32_t high[] = {3, 101, -1};
    const int32_t negative[] = {4, -5, 6, -1};
    const int32_t edge[] = {100, 0, -1};
    EXPECT_FALSE(SetChainTargets(high, 3, 2));
    EXPECT_FALSE(SetChainTargets(negative, 4, 3));
    EXPECT_FALSE(SetChainTargets(edge, 3, 3));  // n must be below the count
    EXPECT_TRUE(SetChainTargets(edge, 3, 2));
    EXPECT_EQ(FindChainTarget(100)->mRotation, QUAT{});
    ResetChainTargets();
}

TEST(ChainTargets, StoreReachesOnlyTheNodesOfTheLastChain) {
    ResetChainTargets();
    const QUAT turn = QUAT::FromAxisAngle({0.0f, 0.0f, 1.0f}, 0.7f, false);
    const int32_t first[] = {5, 6, 100, -1};
    ASSERT_TRUE(SetChainTargets(first, 4, 3));
    StoreChainTarget(100, turn);
    // Entries follow the order of the chain: node 100 is third, so its rotation lands in entry 2.
    EXPECT_EQ(GetChainTargetEntry(2).mRotation, turn);

    // Nodes 5 and 6 still map to entries that now belong to 8 and 9.
    const int32_t second[] = {8, 9, -1};
    // The new chain reuses entries 0 and 1, which nodes 5 and 6 had, and starts them again at the
    // identity. Without a check that an entry still belongs to the node asked for, the stores
    // below would turn nodes 8 and 9.
    ASSERT_TRUE(SetChainTargets(second, 3, 2));
    StoreChainTarget(5, turn);
    StoreChainTarget(6, turn);
    // 101 lies outside the range of node numbers and must be ignored.
    StoreChainTarget(101, turn);
    EXPECT_EQ(GetChainTargetEntry(0).mRotation, QUAT{});
    EXPECT_EQ(GetChainTargetEntry(1).mRotation, QUAT{});
    EXPECT_EQ(FindChainTarget(5), nullptr);

    // The reset clears the whole map, node 100 included.
    ResetChainTargets();
    StoreChainTarget(100, turn);
    EXPECT_EQ(FindChainTarget(100), nullptr);
    for (int32_t i = 0; i < MAX_CHAIN_TARGETS; ++i) {
        EXPECT_EQ(GetChainTargetEntry(i).mNode, -1);
        EXPECT_EQ(GetChainTargetEntry(i).mRotation, QUAT{});
    }
}

TEST_F(BoneChainSolverTest, AWeightOfOneBringsTheEndToAReachableTarget) {
    cBoneChainSolver& solver = Arm();
    // The target is sqrt(2.05), about 1.43 units from the top, within the two units the arm can
    // reach.
    const COORD3 target(0.5f, 1.2f, 0.6f);
    const std::vector<tPoseJoint> start = mJoints;

    solver.Solve(Root(), Towards(target, 0.0f));
    // The comparison is exact: a weight of 0 must leave the rotations untouched, not merely close.
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(mJoints[i].mRotation, start[i].mRotation) << "weight 0, joint " << i;

    solver.Solve(Root(), Towards(target));
    ExpectNear(PositionOf(END), Root().TransformPoint(target), "end on the target");
    // The law of cosines for two bones of one unit: the hinge bends by pi - acos((2 - d^2) / 2).
    const float d2 = target.LengthSquared();
    // Here d^2 = 0.25 + 1.44 + 0.36 = 2.05, so the cosine is -0.025, the angle between the bones
    // about 1.596 and the bend about 1.546, inside the hinge's limits.
    const float angle = PI - std::acos((2.0f - d2) / 2.0f);
    ExpectSameRotation(mJoints[HINGE].mRotation, QUAT::FromAxisAngle({1.0f, 0.0f, 0.0f}, angle, false), "hinge");
    EXPECT_EQ(mJoints[END].mRotation, start[END].mRotation);  // the end keeps its rotation
    EXPECT_EQ(mJoints[TOP].mTranslation, start[TOP].mTranslation);
}

TEST_F(BoneChainSolverTest, AFarTargetStraightensTheHingeAndPointsTheArmAtIt) {
    cBoneChainSolver& solver = Arm();
    // The distance is sqrt(14), about 3.74, well beyond the reach of 2, so the end can only stop
    // two units along the line to the target.
    const COORD3 target(3.0f, 1.0f, -2.0f);
    solver.Solve(Root(), Towards(target));
    ExpectSameRotation(mJoints[HINGE].mRotation, QUAT{}, "straight hinge");
    const COORD3 direction = COORD3::SafeNormalize(target);
    ExpectNear(PositionOf(END), Root().TransformPoint(direction * 2.0f), "end towards the target");

    // A target straight along the straight arm gives no axis to turn about: the top is not turned.
    cBoneChainSolver& straight = Arm();
    straight.Solve(Root(), Towards(COORD3(0.0f, 3.0f, 0.0f)));
    for (int32_t i = 0; i < 3; ++i) ExpectSameRotation(mJoints[i].mRotation, QUAT{}, "straight arm");
    ExpectNear(PositionOf(END), Root().TransformPoint(COORD3(0.0f, 2.0f, 0.0f)), "end in place");
}

TEST_F(BoneChainSolverTest, HingeLimitsTakeTheNearerLimit) {
    struct tCase {
        float mSolved;
        // 2.5 lies above the maximum of 2.0 and 0.1 below the minimum of 0.2, so each ends on the
        // limit it passed; 1.3 lies between them and stays.
        float mExpected;
    } cases[] = {{2.5f, 2.0f}, {0.1f, 0.2f}, {1.3f, 1.3f}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mSolved);
        cBoneChainSolver& solver = Arm();
        tChainNodeRecord* hinge = solver.GetNodeRecord(HINGE);
        hinge->mMinAngle = 0.2f;
        hinge->mMaxAngle = 2.0f;
        // Two unit bones reach the distance sqrt(2 + 2 cos a) with the hinge at angle a.
        const float distance = std::sqrt(2.0f + 2.0f * std::cos(c.mSolved));
        // (0, 0.6, 0.8) has unit length, so the target lies exactly at the computed distance:
        // about 0.63 for an angle of 2.5 and about 2.0 for 0.1. The direction affects the top's
        // turn, not the hinge angle.
        solver.Solve(Root(), Towards(COORD3(0.0f, 0.6f, 0.8f) * distance));
        ExpectSameRotation(mJoints[HINGE].mRotation, QUAT::FromAxisAngle({1.0f, 0.0f, 0.0f}, c.mExpected, false),
                           "hinge");
    }
}

TEST_F(BoneChainSolverTest, ChainsThatCannotBeSolvedAreLeftAlone) {
    struct tCase {
        const char* mWhat;
        float mUpper;
        int32_t mHingeClass;
        int32_t mTopClass;
        int32_t mTop;
    } cases[] = {
        {"no hinge", 1.0f, CHAIN_NODE_FREE, CHAIN_NODE_FREE, TOP},
        {"a locked top", 1.0f, CHAIN_NODE_HINGE, CHAIN_NODE_LOCKED, TOP},
        {"too short a chain", 1.0f, CHAIN_NODE_HINGE, CHAIN_NODE_FREE, HINGE},
        {"a top off the chain", 1.0f, CHAIN_NODE_HINGE, CHAIN_NODE_FREE, 7},
        {"a bone of no length", 0.0f, CHAIN_NODE_HINGE, CHAIN_NODE_FREE, TOP},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        cBoneChainSolver& solver = Arm(c.mUpper);
        solver.GetNodeRecord(HINGE)->mClass = c.mHingeClass;
        solver.GetNodeRecord(TOP)->mClass = c.mTopClass;
        const std::vector<tPoseJoint> start = mJoints;
        // The target is about 0.87 units away, which the unit arm could reach, so in those cases
        // unturned joints show that the chain was refused, not that the target was out of range.
        tChainSolveParameters parameters = Towards(COORD3(0.5f, 0.5f, 0.5f));
        parameters.mTopNode = c.mTop;
        solver.Solve(Root(), parameters);
        for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(mJoints[i].mRotation, start[i].mRotation) << "joint " << i;
        for (int32_t i = 0; i < 3; ++i) EXPECT_FALSE(std::isnan(mJoints[i].mRotation.w));
    }
}

TEST_F(BoneChainSolverTest, TheEndTakesTheOrientationAndTheEffectorReachesTheTarget) {
    cBoneChainSolver& solver = Arm();
    const QUAT orientation = QUAT::FromAxisAngle(COORD3(0.3f, 1.0f, -0.2f), 1.1f, true);
    tChainSolveParameters parameters = Towards(COORD3(0.4f, 1.1f, 0.9f));
    parameters.mUseOrientation = true;
    // The orientation is given in world space. It is checked against the end's full matrix, so the
    // end's own joint rotation has to make up for the root, the top and the hinge.
    parameters.mOrientation = orientation;
    solver.Solve(Root(), parameters);
    ExpectNear(PositionOf(END), Root().TransformPoint(COORD3(0.4f, 1.1f, 0.9f)), "end on the target");
    cAnimationPoseBuffer check(mModel);
    ASSERT_TRUE(check.AllocateMatrices(3));
    check.SetFromJoints(Root(), mJoints.data(), 3);
    ExpectSameRotation(check.GetMatrix(END)->ToQuat(), orientation, "end orientation");

    // The effector half a unit along the end's y axis, the end a grip a quarter above the hand: the
    // lower bone acts 1.75 long.
    cBoneChainSolver& arm = Arm(1.0f, 1.0f, 0.25f);
    tChainSolveParameters reach = Towards(COORD3(-0.7f, 1.5f, 0.5f));
    reach.mEndNode = GRIP;
    // Selector 0 puts the effector on the end's y axis; the case table of the next test uses -1
    // for the plain form, which has no effector.
    reach.mEffectorSelector = 0;
    reach.mEffectorDistance = 0.5f;
    arm.Solve(Root(), reach);
    // The effector point is measured here, not the grip itself, which stops half a unit short of
    // the target.
    ExpectNear(AlongY(GRIP, 0.5f), Root().TransformPoint(COORD3(-0.7f, 1.5f, 0.5f)), "effector on the target");
}

TEST_F(BoneChainSolverTest, TheEffectorFormFindsItsBonesFromTheNodeAfterTheEnd) {
    // The grip carries the effector; the hand after it closes the two bones, whatever its class.
    const COORD3 target(-0.7f, 1.5f, 0.5f);
    cBoneChainSolver& solver = Arm(1.0f, 1.0f, 0.25f);
    tChainSolveParameters reach = Towards(target);
    reach.mEndNode = GRIP;
    reach.mEffectorSelector = 0;
    reach.mEffectorDistance = 0.5f;
    solver.Solve(Root(), reach);
    ExpectNear(AlongY(GRIP, 0.5f), Root().TransformPoint(target), "effector on the target");
    // The hinge to the hand is 1, the hand to the grip 0.25 and the effector a further 0.5, all in
    // one straight line.
    const float lower = 1.75f;
    // The law of cosines with bones of 1 and 1.75: d^2 is 2.99, so c = (1 + 3.0625 - 2.99) / 3.5,
    // about 0.306, and the hinge bends by about 1.88.
    const float c = (1.0f + lower * lower - target.LengthSquared()) / (2.0f * lower);
    ExpectSameRotation(mJoints[HINGE].mRotation, QUAT::FromAxisAngle({1.0f, 0.0f, 0.0f}, PI - std::acos(c), false),
                       "hinge");
    // The hand and the grip must stay straight, or the lower bone would no longer be 1.75 long.
    EXPECT_EQ(mJoints[END].mRotation, QUAT{});
    EXPECT_EQ(mJoints[GRIP].mRotation, QUAT{});

    struct tCase {
        const char* mWhat;
        float mGrip;
        int32_t mEnd;
        int32_t mSelector;
        int32_t mHandClass;
        int32_t mElbowClass;
    } cases[] = {
        {"plain form: a free hand between the end and the top", 0.25f, GRIP, -1, CHAIN_NODE_FREE, CHAIN_NODE_HINGE},
        {"effector form: the only hinge is the node after the end", 0.25f, GRIP, 0, CHAIN_NODE_HINGE,
         CHAIN_NODE_LOCKED},
        {"effector form: two bones need a node before the one after the end", -1.0f, END, 0, CHAIN_NODE_FREE,
         CHAIN_NODE_HINGE},
    };
    for (const tCase& k : cases) {
        SCOPED_TRACE(k.mWhat);
        cBoneChainSolver& arm = Arm(1.0f, 1.0f, k.mGrip);
        // END is the hand in every case, even where the grip is the end of the solve, and HINGE is
        // the elbow. In the last case the hand is the end and the elbow closes the lower bone,
        // which leaves the shoulder as the hinge with no node above it for the upper bone.
        arm.GetNodeRecord(END)->mClass = k.mHandClass;
        arm.GetNodeRecord(HINGE)->mClass = k.mElbowClass;
        tChainSolveParameters parameters = Towards(target);
        parameters.mEndNode = k.mEnd;
        parameters.mEffectorSelector = k.mSelector;
        parameters.mEffectorDistance = 0.5f;
        arm.Solve(Root(), parameters);
        for (int32_t i = 0; i < mNodes; ++i) EXPECT_EQ(mJoints[i].mRotation, QUAT{}) << "joint " << i;
    }
}

TEST_F(BoneChainSolverTest, HingesWithoutANumberAxisOrLimitsAreLeftAlone) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each case spoils one value and leaves the others usable. Scaling an infinite axis to unit
    // length gives infinity over infinity, a NaN, and a NaN limit compares false with everything,
    // so an ordinary clamp would not hold the angle.
    struct tCase {
        const char* mWhat;
        COORD3 mAxis;
        float mMin;
        float mMax;
    } cases[] = {
        {"a NaN axis", {nan, 0.0f, 0.0f}, 0.0f, PI},
        {"an infinite axis", {inf, 0.0f, 0.0f}, 0.0f, PI},
        {"a NaN minimum", {1.0f, 0.0f, 0.0f}, nan, PI},
        {"a NaN maximum", {1.0f, 0.0f, 0.0f}, 0.0f, nan},
        {"an infinite maximum", {1.0f, 0.0f, 0.0f}, 0.0f, inf},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        cBoneChainSolver& solver = Arm();
        tChainNodeRecord* hinge = solver.GetNodeRecord(HINGE);
        hinge->mHingeAxis = c.mAxis;
        hinge->mMinAngle = c.mMin;
        hinge->mMaxAngle = c.mMax;
        // This is the reachable target of the test for a weight of one, so the joints stay at rest
        // because of the hinge's values and not the target.
        solver.Solve(Root(), Towards(COORD3(0.5f, 1.2f, 0.6f)));
        for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(mJoints[i].mRotation, QUAT{}) << "joint " << i;
    }
}

TEST_F(BoneChainSolverTest, TheIterativeFormTurnsTheChainTowardsTheTarget) {
    cBoneChainSolver& solver = Arm();
    // The two-bone form needs a hinge, while this form is run here with free nodes only.
    solver.GetNodeRecord(HINGE)->mClass = CHAIN_NODE_FREE;
    const COORD3 target = Root().TransformPoint(COORD3(0.8f, 1.0f, 0.6f));
    const float before = (PositionOf(END) - target).Length();
    solver.SolveIterative(Root(), Towards(COORD3(0.8f, 1.0f, 0.6f)));
    const float after = (PositionOf(END) - target).Length();
    // The end starts at (0, 2, 0), about 1.41 from the target, so it must come within about 0.07.
    // The iterations approach the target rather than compute it, so the test bounds the remaining
    // share of the distance.
    EXPECT_LT(after, 0.05f * before);

    // Locked nodes are not turned: with the top locked only the hinge points.
    cBoneChainSolver& locked = Arm();
    locked.GetNodeRecord(HINGE)->mClass = CHAIN_NODE_FREE;
    locked.GetNodeRecord(TOP)->mClass = CHAIN_NODE_LOCKED;
    locked.SolveIterative(Root(), Towards(COORD3(0.8f, 1.0f, 0.6f)));
    EXPECT_EQ(mJoints[TOP].mRotation, QUAT{});
    // The hinge sits at (0, 1, 0), one unit from the target, so the lower bone has to swing a
    // quarter turn from upright to point at it.
    EXPECT_NE(mJoints[HINGE].mRotation, QUAT{});
}

}  // namespace

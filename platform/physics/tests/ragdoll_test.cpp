/*
 * Checks that ragdoll files survive writing and reading, that spoiled ones are refused, that a
 * mapper carries a pose between skeletons, and that a ragdoll behaves in a physics world. The data
 * is made in memory: a chain ragdoll is turned into bytes by WriteRagdollFile and comes back
 * through Read as a container. The world tests clone the container's first ragdoll, and clones
 * share one skeleton while having bodies of their own. The fixture therefore deletes its ragdoll
 * before the world goes, and the container that supplied it goes last.
 */
#include "platform/physics/ragdoll.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "tools/ragdollwrite/ragdollwrite.h"

namespace {

using namespace physics;

cSkeleton Chain(const char* name, int32_t bones, float step) {
    return ragdollwrite::MakeChainSkeleton(name, bones, step);
}

// An animation chain of four bones and a ragdoll of three over its first three.
tRagdollFile ThreeBones() { return ragdollwrite::MakeChainRagdoll(4, 3, 0.3f); }

// Takes ownership of the container that the reader returns. A refused file gives null, and the
// error text is dropped because the tests only ask whether the file was accepted.
std::unique_ptr<cRagdollContainer> Read(const std::vector<uint8_t>& bytes) {
    char error[64];
    return std::unique_ptr<cRagdollContainer>(ReadRagdollFile(bytes.data(), bytes.size(), error, sizeof(error)));
}

TEST(RagdollFile, RoundTripsSkeletonsBodiesJointsAndMappers) {
    auto container = Read(WriteRagdollFile(ThreeBones()));
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(container->mSkeletons.size(), 2u);
    // Skeleton 0 is the animation chain of four bones and skeleton 1 the ragdoll's chain of three.
    EXPECT_STREQ(container->mSkeletons[1]->mBones[2].name, "rag2");
    EXPECT_EQ(container->mSkeletons[0]->mParentIndices[3], 2);
    ASSERT_EQ(container->mRagdolls.size(), 1u);
    EXPECT_EQ(container->mRagdolls[0].skeleton, container->mSkeletons[1].get());
    // The root body has no joint, so three bodies make two joints.
    EXPECT_EQ(container->mRagdolls[0].joints.size(), 2u);
    ASSERT_EQ(container->mMappers.size(), 2u);
    // Mapper 0 goes from the animation to the ragdoll, and mapper 1 goes back.
    EXPECT_EQ(container->mMappers[0]->mSkeletonB, container->mSkeletons[1].get());
    EXPECT_EQ(container->mMappers[1]->MapBoneAToB(2), 2);
    // The animation's fourth bone has no partner in the ragdoll, which reads as -1.
    EXPECT_EQ(container->mMappers[0]->MapBoneAToB(3), -1);
}

TEST(RagdollFile, RefusesEveryMalformedCountParentIndexNameAndValue) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* what;
        std::function<void(tRagdollFile&)> spoil;
    } cases[] = {
        {"parent after its bone", [](tRagdollFile& f) { f.skeletons[1].mParentIndices[1] = 2; }},
        {"parent of itself", [](tRagdollFile& f) { f.skeletons[0].mParentIndices[2] = 2; }},
        {"second root", [](tRagdollFile& f) { f.skeletons[1].mParentIndices[2] = -1; }},
        {"empty bone name", [](tRagdollFile& f) { f.skeletons[0].mBones[1].name[0] = '\0'; }},
        {"no bones", [](tRagdollFile& f) { f.skeletons[0].SetNumBones(0); }},
        {"ragdoll skeleton out of range", [](tRagdollFile& f) { f.ragdollSkeleton = 2; }},
        {"a body short", [](tRagdollFile& f) { f.bodies.pop_back(); }},
        {"no mass", [](tRagdollFile& f) { f.bodies[1].mass = 0.0f; }},
        {"not a number", [nan](tRagdollFile& f) { f.skeletons[1].mReferencePose[1].translation.y = nan; }},
        {"zero rotation",
         [](tRagdollFile& f) {
             // A quaternion of length zero can't be normalised and stands for no rotation at all.
             f.skeletons[1].mReferencePose[1].rotation = {0, 0, 0, 0};
         }},
        {"joint on the root", [](tRagdollFile& f) { f.joints[0].bone = 0; }},
        {"joint past the bones", [](tRagdollFile& f) { f.joints[0].bone = 3; }},
        {"two joints on a bone", [](tRagdollFile& f) { f.joints[1].bone = 1; }},
        {"mapping past the target", [](tRagdollFile& f) { f.mappers[0].mappings[0].boneB = 3; }},
        {"negative mapping", [](tRagdollFile& f) { f.mappers[1].mappings[0].boneA = -1; }},
        {"mapper onto itself", [](tRagdollFile& f) { f.mappers[0].skeletonB = 0; }},
        {"no mapper to the ragdoll", [](tRagdollFile& f) { f.mappers.erase(f.mappers.begin()); }},
        {"no mapper from the ragdoll", [](tRagdollFile& f) { f.mappers.pop_back(); }},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh good file and spoils one thing, so a refusal can be put
        // down to that change.
        tRagdollFile file = ThreeBones();
        c.spoil(file);
        EXPECT_EQ(Read(WriteRagdollFile(file)), nullptr) << c.what;
    }
    // Every cut of a good file, a byte too many, a wrong magic and a huge count.
    std::vector<uint8_t> bytes = WriteRagdollFile(ThreeBones());
    // Runs through each length from empty to one byte short of the whole file, so a cut inside a
    // field and a cut between two fields are both covered.
    for (size_t size = 0; size < bytes.size(); ++size)
        EXPECT_EQ(Read(std::vector<uint8_t>(bytes.begin(), bytes.begin() + size)), nullptr) << size;
    std::vector<uint8_t> longer = bytes;
    // The data must end exactly where the content does; bytes left over are refused too.
    longer.push_back(0);
    EXPECT_EQ(Read(longer), nullptr);
    std::vector<uint8_t> magic = bytes;
    // Flipping one bit changes the byte whatever its value is.
    magic[0] ^= 1;
    EXPECT_EQ(Read(magic), nullptr);
    // After the magic, the version, the skeleton count and the ragdoll skeleton: the first skeleton's
    // name, then its bone count.
    std::vector<uint8_t> unterminated = bytes;
    // Four fields of four bytes come first, so the name starts at 16. Filling the whole name field
    // leaves no terminating zero inside it.
    std::memset(unterminated.data() + 16, 'a', BONE_NAME_SIZE);
    EXPECT_EQ(Read(unterminated), nullptr);
    std::vector<uint8_t> huge = bytes;
    // Setting the lowest and the highest byte turns the count of 4 into 0x7f0000ff, more than two
    // thousand million bones. It is still positive as a signed number, so a test for negative
    // counts alone would let it through.
    huge[16 + BONE_NAME_SIZE] = 0xff;
    huge[16 + BONE_NAME_SIZE + 3] = 0x7f;
    EXPECT_EQ(Read(huge), nullptr);
    char error[64];
    EXPECT_EQ(ReadRagdollFile(nullptr, 0, error, sizeof(error)), nullptr);
}

TEST(SkeletonMapper, MappedBonesTakeTheSourceAndUnmappedOnesFollowTheirParents) {
    cSkeleton anim = Chain("anim", 3, 0.5f);
    cSkeleton rag = Chain("rag", 3, 0.5f);
    cSkeletonMapper mapper;
    mapper.mSkeletonA = &anim;
    mapper.mSkeletonB = &rag;
    // Bone 2 is left out on purpose, to show what happens to a bone without a mapping.
    mapper.mMappings = {{0, 0, tQsTransform{}}, {1, 1, tQsTransform{}}};
    std::vector<tQsTransform> source(anim.mReferencePose.begin(), anim.mReferencePose.end());
    source[0].translation = {2.0f, 1.0f, 0.0f};
    source[1].translation = {0.0f, 0.0f, 0.5f};  // the second bone now points along z
    // The target starts from its own reference pose, because an unmapped bone keeps the local
    // transform it already has.
    std::vector<tQsTransform> target(rag.mReferencePose.begin(), rag.mReferencePose.end());
    mapper.MapLocalPose(source.data(), target.data());
    EXPECT_FLOAT_EQ(target[0].translation.x, 2.0f);
    EXPECT_FLOAT_EQ(target[1].translation.z, 0.5f);
    std::vector<tQsTransform> model(3);
    // Adding up the chain gives bone 2 the position (2, 1, 0) + (0, 0, 0.5) + (0, 0.5, 0) = (2,
    // 1.5, 0.5). Its own step still points along y, but it starts from the moved parent.
    rag.LocalToModel(target.data(), model.data());
    EXPECT_FLOAT_EQ(model[2].translation.x, 2.0f);
    EXPECT_FLOAT_EQ(model[2].translation.y, 1.5f);
    EXPECT_FLOAT_EQ(model[2].translation.z, 0.5f);
}

class RagdollWorld : public ::testing::Test {
protected:
    // Gravity is off, so a body that moves was moved by the ragdoll's joints, motors or
    // controller.
    void SetUp() override {
        tWorldInfo info;
        info.gravity = {0.0f, 0.0f, 0.0f};
        mWorld = cWorld::Create(info);
        ASSERT_NE(mWorld, nullptr);
        mContainer = Read(WriteRagdollFile(ThreeBones()));
        ASSERT_NE(mContainer, nullptr);
        mRagdoll = cRagdollInstance::Clone(mContainer->mRagdolls[0]);
        ASSERT_NE(mRagdoll, nullptr);
    }
    // The ragdoll goes while the world still exists. If SetUp stopped early the pointer is still
    // null, and deleting null does nothing.
    void TearDown() override {
        delete mRagdoll;
        cWorld::Destroy();
    }
    cWorld* mWorld = nullptr;
    std::unique_ptr<cRagdollContainer> mContainer;
    cRagdollInstance* mRagdoll = nullptr;
};

TEST_F(RagdollWorld, ClonesHaveTheirOwnBodiesAndJoinTheWorldWithTheirJoints) {
    cRagdollInstance* other = cRagdollInstance::Clone(mContainer->mRagdolls[0]);
    EXPECT_NE(other->GetBody(0), mRagdoll->GetBody(0));
    EXPECT_EQ(other->GetSkeleton(), mRagdoll->GetSkeleton());
    delete other;
    // Deleting the other clone has not disturbed this one's bodies.
    EXPECT_FLOAT_EQ(GetTransform(mRagdoll->GetBody(2)).position.y, 1.6f);
    mRagdoll->AddToWorld(*mWorld);
    EXPECT_TRUE(mRagdoll->IsInWorld());
    EXPECT_EQ(mWorld->GetNumBodies(), 3);
    EXPECT_EQ(mWorld->GetNumJoints(), 2);
    // The target pose holds one transform for each ragdoll bone, three here, so it comes from the
    // ragdoll's skeleton and not from the animation's.
    mRagdoll->SetMotors(*mWorld, true, mContainer->mSkeletons[1]->mReferencePose.data());
    EXPECT_TRUE(mWorld->IsJointMotorEnabled(mRagdoll->GetJointId(0)));
    mRagdoll->RemoveFromWorld(*mWorld);
    EXPECT_EQ(mWorld->GetNumBodies(), 0);
    EXPECT_EQ(mWorld->GetNumJoints(), 0);
}

TEST_F(RagdollWorld, TheControllerBringsTheBodiesOntoThePoseWithoutGravity) {
    mRagdoll->AddToWorld(*mWorld);
    const cSkeleton& skeleton = *mRagdoll->GetSkeleton();
    std::vector<tQsTransform> model(3);
    skeleton.LocalToModel(skeleton.mReferencePose.data(), model.data());
    tQsTransform worldFromModel;
    worldFromModel.translation = {0.5f, 0.0f, -0.3f};  // the bodies start half a metre away
    cRagdollController controller(mRagdoll);
    controller.mControlData.positionGain = 0.4f;
    controller.mControlData.velocityGain = 0.75f;
    float stress[3] = {};
    for (int32_t step = 0; step < 240; ++step) {
        // Drive comes before Step, so the step moves the bodies as the controller has just asked.
        // At 60 steps a second the loop covers four seconds.
        controller.Drive(1.0f / 60.0f, model.data(), worldFromModel, stress);
        mWorld->Step(1.0f / 60.0f);
    }
    for (int32_t b = 0; b < 3; ++b) {
        const tVector p = GetTransform(mRagdoll->GetBody(b)).position;
        EXPECT_NEAR(p.x, 0.5f, 0.02f) << b;
        EXPECT_NEAR(p.y, model[b].translation.y, 0.02f) << b;
        EXPECT_NEAR(p.z, -0.3f, 0.02f) << b;
        // The array holds what the last Drive wrote, one value for each body. It has to be small
        // once the bodies sit on their pose.
        EXPECT_LT(stress[b], 0.02f);
    }
}

TEST_F(RagdollWorld, ACheckedJointPullsItsChildBackByTheFactor) {
    SetTransform(mRagdoll->GetBody(2), tTransform{{0.0f, 1.6f + 0.5f, 0.0f}, {}});
    // Joint 0 ties body 1 to body 0, and neither was moved, so there is nothing to pull back.
    EXPECT_FALSE(mRagdoll->CheckJoint(0, 0.1f, 0.8f));
    EXPECT_TRUE(mRagdoll->CheckJoint(1, 0.1f, 0.8f));
    // The body was 0.5 too high. The factor 0.8 takes away 0.4 of that, and 0.1 remains.
    EXPECT_NEAR(GetTransform(mRagdoll->GetBody(2)).position.y, 1.6f + 0.1f, 1e-5f);
    // The limit is now 0.11 because the remaining error is about 0.1, where rounding could decide
    // the answer either way.
    EXPECT_FALSE(mRagdoll->CheckJoint(1, 0.11f, 0.8f));
    // Two joints have the indices 0 and 1, so index 2 is outside and answers false.
    EXPECT_FALSE(mRagdoll->CheckJoint(2, 0.1f, 0.8f));
}

}  // namespace

/*
 * Writes sample ragdoll files to a temp folder, makes it the working directory and lets
 * cRagdollFactory load them by their relative paths. Loading happens in the constructor, so files
 * are damaged and output is captured before a factory is built. An info then pairs a ragdoll
 * instance of its own with a skeleton and mappers shared by its kind. The last test hands such an
 * info to the object factory, which builds a physics object on it and later gives the instance
 * back.
 */
#include "source/common/ai/physics/ragdollfactory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/ragdollphysicsobject.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/common/timer.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/physics/physicsobjectfactory.h"
#include "tools/ragdollwrite/ragdollwrite.h"

namespace {

using testsupport::cAssertRecorder;

// The sample ragdolls in a folder of their own, which the test runs in.
class RagdollFactory : public ::testing::Test {
protected:
    // The files must be written before the working directory changes and before a test builds a
    // factory. The old directory is saved first, because it belongs to the whole process.
    void SetUp() override {
        InitTimer();
        InitThreads();
        ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
        std::string error;
        ASSERT_TRUE(ragdollwrite::WriteSampleRagdolls(mFolder.Path(), error)) << error;
        mSaved = std::filesystem::current_path();
        std::filesystem::current_path(mFolder.Path());
        cAssertRecorder::Clear();
    }
    void TearDown() override {
        // Goes back first, so that the process has left the temp folder by the time mFolder is
        // destroyed after TearDown.
        std::filesystem::current_path(mSaved);
        DestroyAsyncFileSystem();
        ShutdownThreads();
        cAssertRecorder::Clear();
    }
    testsupport::cTempFolder mFolder;
    std::filesystem::path mSaved;
};

TEST_F(RagdollFactory, LoadsTheNineFilesSilentlyAndHandsOutSeparateInstancesOverSharedSkeletons) {
    // The sample writer and the loader each have a name list; this compares their first entries.
    EXPECT_STREQ(cRagdollFactory::FILE_NAMES[0], ragdollwrite::FILE_NAMES[0]);
    // The capture must start before the constructor, since load errors are printed there.
    testing::internal::CaptureStdout();
    {
        cRagdollFactory factory;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(cAssertRecorder::Count(), 0u);
        for (int32_t kind = 0; kind < cRagdollFactory::NUM_KINDS; ++kind)
            EXPECT_NE(factory.GetContainer(kind), nullptr) << kind;
        tRagdollInfo* a = factory.CreateRagdollInfo(0);
        tRagdollInfo* b = factory.CreateRagdollInfo(0);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(a->mKind, 0);
        // Two infos of one kind may move independently, as instance and bodies differ, but the
        // skeleton and mappers are shared and must not be changed through one info.
        EXPECT_NE(a->mInstance, b->mInstance);
        EXPECT_NE(a->mInstance->GetBody(0), b->mInstance->GetBody(0));
        EXPECT_EQ(a->mSkeleton, b->mSkeleton);
        EXPECT_EQ(a->mInstance->GetSkeleton(), a->mSkeleton);
        EXPECT_EQ(a->mMapperToRagdoll, b->mMapperToRagdoll);
        // The mappers run in opposite directions: the ragdoll skeleton is side B of the one to the
        // ragdoll and side A of the one to the animation.
        EXPECT_EQ(a->mMapperToRagdoll->mSkeletonB, a->mSkeleton);
        EXPECT_EQ(a->mMapperToAnim->mSkeletonA, a->mSkeleton);
        EXPECT_EQ(a->mMapperToRagdoll->mSkeletonA->GetNumBones(), 32);
        tRagdollInfo* head = factory.CreateRagdollInfo(5);
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(head->mInstance->GetNumBones(), 2);
        // Kinds run from 0 to 8, so 9 is the first beyond the end. The refused call is not
        // counted: two infos of kind 0 and one of kind 5 make 3.
        EXPECT_EQ(factory.CreateRagdollInfo(9), nullptr);
        EXPECT_EQ(factory.GetInfoCount(), 3);
    }
}

TEST_F(RagdollFactory, AtMostSixtyNineInfosExist) {
    cRagdollFactory factory;
    for (int32_t i = 0; i < cRagdollFactory::MAX_INFOS; ++i) ASSERT_NE(factory.CreateRagdollInfo(1), nullptr) << i;
    // The 70th request is refused and leaves the count at 69.
    EXPECT_EQ(factory.CreateRagdollInfo(1), nullptr);
    EXPECT_EQ(factory.GetInfoCount(), 69);
}

TEST_F(RagdollFactory, AMissingOrMalformedFileIsLoggedAssertedAndGivesNoInfos) {
    std::filesystem::remove(mFolder.Path() + "/data/skeleton/zombie_head_ragdoll.dat");
    {
        // A cut file is as good as missing.
        std::filesystem::resize_file(mFolder.Path() + "/data/skeleton/zombie_lleg_ragdoll.dat", 40);
    }
    testing::internal::CaptureStdout();
    cRagdollFactory factory;
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("ERROR: Missing Ragdoll File: data/skeleton/zombie_head_ragdoll.dat\n"), std::string::npos);
    EXPECT_NE(log.find("ERROR: Missing Ragdoll File: data/skeleton/zombie_lleg_ragdoll.dat\n"), std::string::npos);
    EXPECT_TRUE(cAssertRecorder::Saw("Failed to find some ragdolls"));
    // Cleared so that the next check sees the assertion of CreateRagdollInfo and not the one from
    // loading.
    cAssertRecorder::Clear();
    EXPECT_EQ(factory.CreateRagdollInfo(5), nullptr);
    EXPECT_TRUE(cAssertRecorder::Saw("Ragdoll instance not present?"));
    EXPECT_EQ(factory.CreateRagdollInfo(3), nullptr);
    // The two bad files cost only their own kinds, 5 and 3; kind 4 still works and is the one info
    // counted.
    EXPECT_NE(factory.CreateRagdollInfo(4), nullptr);
    EXPECT_EQ(factory.GetInfoCount(), 1);
}

TEST_F(RagdollFactory, TheObjectFactoryBuildsARagdollBoneObjectFromAnInfoAndTakesItBack) {
    // The fixture does not create the physics library, so this test does. The inner scope makes
    // both factories go before DestroyLibPhysics.
    ASSERT_TRUE(CreateLibPhysics(PhysicsHeapSize(false)));
    ASSERT_TRUE(gLibPhysics->Setup(false));
    {
        // Declared before the object factory and so destroyed after it: the infos outlive the
        // objects built on their instances.
        cRagdollFactory ragdolls;
        cPhysicsObjectFactory objects;
        tRagdollInfo* info = ragdolls.CreateRagdollInfo(0);
        ASSERT_NE(info, nullptr);
        cRagdollPhysicsObject* ragdoll = objects.CreateRagdollObject(*info);
        ASSERT_NE(ragdoll, nullptr);
        EXPECT_EQ(ragdoll->mType, 32u);
        EXPECT_EQ(ragdoll->mMask, 0x3801B3u);
        EXPECT_TRUE(objects.IsLive(ragdoll));
        EXPECT_EQ(ragdoll->GetNumBones(), 32);
        EXPECT_EQ(ragdoll->MapBoneByName("l_calf"), 9);
        ragdoll->AddToWorld();
        EXPECT_TRUE(info->mInstance->IsInWorld());
        // Ends the object only. The instance belongs to the info, so the release takes it out of
        // the world without freeing it.
        objects.ReleaseObject(ragdoll, 0);
        // The info keeps its instance, out of the world, for the next object.
        EXPECT_FALSE(info->mInstance->IsInWorld());
        tRagdollInfo empty;
        // A default info has no ragdoll to build on and gives null.
        EXPECT_EQ(objects.CreateRagdollObject(empty), nullptr);
    }
    DestroyLibPhysics();
}

}  // namespace

// The cinematic event family: its archives, and which cinematic names it reads.
#include "source/common/cinematic/cinematicobjectmanager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/bigfilewriter.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/tests/zombiepools.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/cinematic/cinematicevents.h"
#include "source/common/core/broadcastevents.h"

namespace {

class CinematicObjectManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        mSavedFolder = std::filesystem::current_path();
        std::filesystem::current_path(mFolder.Path());
        std::filesystem::create_directories("data/cinematics");
        InitThreads();
        ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
        cGameObjectFactory::CreateInstance();
    }
    void TearDown() override {
        cGameObjectFactory::DestroyInstance();
        cFileSystem::Shutdown();
        ShutdownThreads();
        std::filesystem::current_path(mSavedFolder);
    }
    // An archive of one entry.
    void WriteArchive(const char* path, const char* name, const std::string& text) {
        const char* names[] = {name};
        tBigFileConstruction* construction = BeginBigFileConstruction(path, 1, names);
        ASSERT_NE(construction, nullptr);
        ASSERT_TRUE(AddDataToBigFile(construction, name, static_cast<int32_t>(text.size()), text.data(), 4, 0));
        ASSERT_TRUE(EndBigFileConstruction(construction, nullptr));
    }

    testsupport::cTempFolder mFolder;
    std::filesystem::path mSavedFolder;
};

TEST_F(CinematicObjectManagerTest, ReadsOnlyCinematicsTheArchivesHold) {
    WriteArchive("data/cinematics/permanent.big", "opening.txt", " \n");
    cCinematicObjectManager cinematics;
    EXPECT_TRUE(cinematics.IsPermanentLoaded());
    EXPECT_FALSE(cinematics.IsCinematicsOpen());
    EXPECT_TRUE(cinematics.LoadCinematic("opening"));
    EXPECT_FALSE(cinematics.LoadCinematic("closing"));
    // A name from data never leaves the archives' own files.
    const char* const refused[] = {"", "../opening", "/opening", "C:opening", nullptr};
    for (const char* name : refused)
        EXPECT_FALSE(cinematics.LoadCinematic(name)) << (name != nullptr ? name : "(null)");
}

TEST_F(CinematicObjectManagerTest, WithoutArchivesNothingLoads) {
    cCinematicObjectManager cinematics;
    EXPECT_FALSE(cinematics.IsPermanentLoaded());
    EXPECT_FALSE(cinematics.LoadCinematic("opening"));
    EXPECT_EQ(GetNumLoadedBigFiles(), 0);
}

// ---- The cinematic's item list ----

TEST_F(CinematicObjectManagerTest, ItemLinksTakeTheValuesOfTheRecordOfExactlyTheirName) {
    cCinematicObjectManager cinematics;
    EXPECT_TRUE(cinematics.AddCinematicItem("Guitar", 7, 9));
    EXPECT_TRUE(cinematics.AddCinematicItem("Guitar_dmg", 1, 2));
    EXPECT_FALSE(cinematics.AddCinematicItem("", 1, 2));
    tCinematicItemLink link;
    link.mItemName.Set("Guitar");
    EXPECT_TRUE(cinematics.ResolveCinematicItem(link));
    EXPECT_EQ(link.mValues[0], 7u);
    EXPECT_EQ(link.mValues[1], 9u);
    tCinematicItemLink other;
    other.mItemName.Set("guitar");  // names are compared exactly
    other.mValues[0] = 42;
    EXPECT_FALSE(cinematics.ResolveCinematicItem(other));
    EXPECT_EQ(other.mValues[0], 42u);
    tCinematicItemLink unnamed;
    EXPECT_FALSE(cinematics.ResolveCinematicItem(unnamed));
    // The list stops when full, and the unload empties it.
    for (int32_t i = 2; i < cCinematicObjectManager::MAX_CINEMATIC_ITEMS; ++i)
        EXPECT_TRUE(cinematics.AddCinematicItem(("Item" + std::to_string(i)).c_str(), 0, 0));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(cinematics.AddCinematicItem("OneTooMany", 0, 0));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("cinematic item list is full (275)"), std::string::npos);
    cinematics.Unload();
    EXPECT_EQ(cinematics.GetCinematicItemCount(), 0);
    EXPECT_FALSE(cinematics.ResolveCinematicItem(link));
}

// ---- A zombie of the cinematic's choosing ----

TEST_F(CinematicObjectManagerTest, ZombieSpawnSpecificAsksTheZombieManagerForItsZombie) {
    WriteArchive("data/cinematics/permanent.big", "horde.txt",
                 "cCineZombieSpawnSpecific Lead {\n"
                 "  Time = 1.5\n"
                 "  ZombieLocation = 1x2x3\n"
                 "  ZombieHeading = 0.5\n"
                 "  BodyType = 12\n"
                 "  ZombieNumber = 12884901893\n"  // 3 << 32 | 5
                 "  ShaderVariation = 4\n"
                 "}\n");
    cCinematicObjectManager cinematics;
    ASSERT_TRUE(cinematics.LoadCinematic("horde"));
    auto* spawn = static_cast<cCineZombieSpawnSpecific*>(cinematics.FindByName("Lead", nullptr));
    ASSERT_NE(spawn, nullptr);
    EXPECT_EQ(spawn->GetType(), cCineZombieSpawnSpecific::TYPE);
    EXPECT_FLOAT_EQ(spawn->mTime, 1.5f);

    cZombieManager zombies;
    ASSERT_TRUE(testsupport::PrepareZombiePools(zombies));
    cZombieInfo* made = spawn->Spawn(&zombies);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(spawn->GetSpawnedZombie(), made);
    EXPECT_EQ(zombies.GetPoolOfZombie(made->GetZombieIndex()), cZombieManager::SHARED_POOL) << "made by no player";
    EXPECT_EQ(made->GetPosition(), COORD3(1.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(made->GetHeading(), 0.5f);
    EXPECT_EQ(made->mBodyType, 12);
    EXPECT_EQ(made->GetAppearanceVariation(), 4);
    EXPECT_EQ(made->mPartMask, (uint64_t{3} << 32) | 5u);
    // A creation that fails leaves the event with no zombie, not the one it made before.
    zombies.SetBodyTypeLoaded(12, false);
    EXPECT_EQ(spawn->Spawn(&zombies), nullptr);
    EXPECT_EQ(spawn->GetSpawnedZombie(), nullptr);
    EXPECT_EQ(zombies.GetCreateRequestCount(), 2);
    EXPECT_EQ(spawn->Spawn(nullptr), nullptr);
    cinematics.Unload();
}

}  // namespace

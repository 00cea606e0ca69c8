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

}  // namespace

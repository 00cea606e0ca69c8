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
#include "source/common/cinematic/cinematic.h"
#include "source/common/cinematic/cinematicevents.h"
#include "source/common/core/broadcastevents.h"

namespace {

// No object manager is made in the fixture. It opens the permanent archive when it is constructed,
// so each test first writes the archive it needs, or none, and then creates its own.
class CinematicObjectManagerTest : public ::testing::Test {
protected:
    // The relative archive paths depend on the directory change coming first. The threads start
    // before the file system, and TearDown takes them down in the opposite order.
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
        // An ASSERT in a helper returns from the helper alone, so after a failure here the calling
        // test goes on and its own checks fail too. The count 1 must match the names array.
        tBigFileConstruction* construction = BeginBigFileConstruction(path, 1, names);
        ASSERT_NE(construction, nullptr);
        ASSERT_TRUE(AddDataToBigFile(construction, name, static_cast<int32_t>(text.size()), text.data(), 4, 0));
        ASSERT_TRUE(EndBigFileConstruction(construction, nullptr));
    }

    testsupport::cTempFolder mFolder;
    std::filesystem::path mSavedFolder;
};

TEST_F(CinematicObjectManagerTest, ReadsOnlyCinematicsTheArchivesHold) {
    // The entry holds nothing but white space, and it still loads: an empty file is valid, while a
    // missing one is not. Load takes the name without the extension, so "opening" finds
    // "opening.txt".
    WriteArchive("data/cinematics/permanent.big", "opening.txt", " \n");
    cCinematicObjectManager cinematics;
    EXPECT_TRUE(cinematics.IsPermanentLoaded());
    EXPECT_FALSE(cinematics.IsCinematicsOpen());
    EXPECT_TRUE(cinematics.Load("opening"));
    EXPECT_FALSE(cinematics.Load("closing"));
    // A name from data never leaves the archives' own files.
    const char* const refused[] = {"", "../opening", "/opening", "C:opening", nullptr};
    for (const char* name : refused)
        EXPECT_FALSE(cinematics.Load(name)) << (name != nullptr ? name : "(null)");
}

TEST_F(CinematicObjectManagerTest, WithoutArchivesNothingLoads) {
    cCinematicObjectManager cinematics;
    EXPECT_FALSE(cinematics.IsPermanentLoaded());
    EXPECT_FALSE(cinematics.Load("opening"));
    // The failed open leaves no archive registered behind it.
    EXPECT_EQ(GetNumLoadedBigFiles(), 0);
}

// ---- The cinematic object ----

TEST_F(CinematicObjectManagerTest, ACinematicLeftBareTakesItsDefaults) {
    // LoadText needs no archive. It takes the text and a file name, and FindCinematicOf is then
    // asked for that name without its extension.
    cCinematicObjectManager cinematics;
    ASSERT_TRUE(cinematics.LoadText("cCinematic cinematic {\n}\n", "bare.txt"));
    cCinematic* bare = cinematics.FindCinematicOf("bare");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetType(), HashName("cCinematic"));
    EXPECT_TRUE(bare->mExclusive && bare->mHideZombies && bare->mFlushAudio && bare->mSkippable);
    EXPECT_FALSE(bare->mRelativeCamera || bare->mLoop || bare->mIgnore || bare->mIdle || bare->mIsStreamingWorldFixed ||
                 bare->mStreamingWorldOn);
    EXPECT_EQ(bare->mDuration, 0.0f) << "a cinematic without Duration ends on its first update";
    EXPECT_STREQ(bare->mLoadingScreenName.GetText(), "");
    EXPECT_EQ(bare->mStreamingWorldFixedPos, COORD3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(bare->GetEventCount(), 0);

    // Gives values unlike the defaults, plus one unknown key, which does not make the load fail.
    // "no" turns HideZombies off because a flag is true just for the text "true".
    ASSERT_TRUE(cinematics.LoadText("cCinematic cinematic {\n Duration = 12.5\n Exclusive = \"false\"\n HideZombies = \"no\"\n"
                                    " Loop = \"true\"\n LoadingScreenName = \"wait\"\n PreferedLevel = \"arena\"\n"
                                    " StreamingWorldFixedPos = 1x2x3\n Unknown = 4\n}\n",
                                    "set.txt"));
    cCinematic* set = cinematics.FindCinematicOf("set");
    ASSERT_NE(set, nullptr);
    EXPECT_FLOAT_EQ(set->mDuration, 12.5f);
    EXPECT_FALSE(set->mExclusive);
    EXPECT_FALSE(set->mHideZombies) << "only \"true\" is true";
    EXPECT_TRUE(set->mLoop);
    EXPECT_STREQ(set->mLoadingScreenName.GetText(), "wait");
    EXPECT_STREQ(set->mPreferedLevel.GetText(), "arena");
    EXPECT_EQ(set->mStreamingWorldFixedPos, COORD3(1.0f, 2.0f, 3.0f));
    // Giving a fixed position does not switch it on; the flag is a setting of its own.
    EXPECT_FALSE(set->mIsStreamingWorldFixed);
}

TEST_F(CinematicObjectManagerTest, EventsAreGatheredInTimeOrderKeepingFileOrderOnTies) {
    cCinematicObjectManager cinematics;
    // The file order is deliberately not the time order. The three events at time 2 must come out
    // as tieA, tieB, tieC, which an unstable sort would not guarantee, and tieC is of another type
    // to show that the type plays no part.
    ASSERT_TRUE(cinematics.LoadText("cCinematic cinematic {\n Duration = 10\n"
                                    " cCineVignette late { Time = 5 }\n"
                                    " cCineAnnotation note { Name = \"Note\" Time = 0 Duration = 1 }\n"
                                    " cCineScreenTint tieA { Time = 2 }\n"
                                    " cCineFadeToBlack first { Time = 0.5 Duration = 1 }\n"
                                    " cCineScreenTint tieB { Time = 2 }\n"
                                    " cCineVignette tieC { Time = 2 }\n"
                                    "}\n",
                                    "order.txt"));
    cCinematic* cinematic = cinematics.FindCinematicOf("order");
    ASSERT_NE(cinematic, nullptr);
    const char* const expected[] = {"first", "tieA", "tieB", "tieC", "late"};
    ASSERT_EQ(cinematic->GetEventCount(), 5) << "the annotation is read but is no event";
    for (int32_t i = 0; i < 5; ++i) EXPECT_STREQ(cinematic->GetEvent(i)->GetName(), expected[i]) << i;
    auto* note = static_cast<cCineAnnotation*>(cinematics.FindByName("note"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->GetType(), HashName("cCineAnnotation"));
    EXPECT_FLOAT_EQ(note->mDuration, 1.0f);
    // An index equal to the count gives null instead of reading past the end.
    EXPECT_EQ(cinematic->GetEvent(5), nullptr);
}

TEST_F(CinematicObjectManagerTest, TimesThatAreNoOrderReadAsZero) {
    struct tCase {
        const char* mTime;
        const char* mDuration;
        float mExpectedTime, mExpectedDuration;
    };
    // Negative values become 0, and so do the exponents of 999999, which are far beyond the range
    // of a float and would read as infinities. Ordinary values pass unchanged, each field on its
    // own: "3" is kept beside a duration of "-0.5".
    const tCase cases[] = {
        {"-1", "2", 0.0f, 2.0f},
        {"1.000000e999999", "-1.000000e999999", 0.0f, 0.0f},
        {"3", "-0.5", 3.0f, 0.0f},
        {"1.25", "0", 1.25f, 0.0f},
    };
    cCinematicObjectManager cinematics;
    for (const tCase& c : cases) {
        // The cinematic's own Duration is negative as well, to show that it is cleaned the same
        // way. The second event sits at 1, so v sorts before it in the first two cases and after
        // it in the last two.
        const std::string text = std::string("cCinematic cinematic {\n Duration = -5\n cCineVignette v { Time = ") +
                                 c.mTime + " Duration = " + c.mDuration + " }\n cCineVignette w { Time = 1 }\n}\n";
        ASSERT_TRUE(cinematics.LoadText(text.c_str(), "times.txt")) << c.mTime;
        cCinematic* cinematic = cinematics.FindCinematicOf("times");
        ASSERT_NE(cinematic, nullptr);
        EXPECT_EQ(cinematic->mDuration, 0.0f);
        auto* v = static_cast<cCineEvent*>(cinematics.FindByName("v"));
        EXPECT_EQ(v->mTime, c.mExpectedTime) << c.mTime;
        EXPECT_EQ(v->mDuration, c.mExpectedDuration) << c.mDuration;
        ASSERT_EQ(cinematic->GetEventCount(), 2);
        // Holds just when the sort uses the cleaned times; an infinite or NaN time could break the
        // ordering.
        EXPECT_LE(cinematic->GetEvent(0)->mTime, cinematic->GetEvent(1)->mTime);
    }
}

TEST_F(CinematicObjectManagerTest, AFileWithoutAUsableCinematicFallsBackToThePlaceholder) {
    // These four names pair by position with the texts below, and the count 4 is repeated in the
    // construction call and the loop.
    const char* names[] = {"named.txt", "evented.txt", "movie_placeholder.txt", "broken.txt"};
    const std::string texts[] = {
        "cCinematic named { Duration = 2 }\n",
        // An event that calls itself "cinematic" is never taken for the cinematic.
        "cCinematic other { Duration = 3 cCineVignette cinematic { Time = 1 } }\n",
        "cCinematic movie_placeholder { Duration = 7 }\n",
        "cCinematic cinematic { Duration = 1\n",
    };
    tBigFileConstruction* construction = BeginBigFileConstruction("data/cinematics/permanent.big", 4, names);
    ASSERT_NE(construction, nullptr);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(AddDataToBigFile(construction, names[i], static_cast<int32_t>(texts[i].size()), texts[i].data(), 4,
                                     0));
    ASSERT_TRUE(EndBigFileConstruction(construction, nullptr));
    cCinematicObjectManager cinematics;
    // The cinematic here is called after its file instead of "cinematic", and that is enough for
    // it to be found.
    ASSERT_TRUE(cinematics.Load("named"));
    cCinematic* named = cinematics.FindCinematicOf("named");
    ASSERT_NE(named, nullptr);
    EXPECT_FLOAT_EQ(named->mDuration, 2.0f);
    ASSERT_TRUE(cinematics.Load("evented"));
    cCinematic* placeholder = cinematics.FindCinematicOf("evented");
    ASSERT_NE(placeholder, nullptr);
    // 7 is the placeholder's duration; 3 would mean that "other" had been taken. Since the
    // fallback replaces the family, a pointer such as named must not be used after it.
    EXPECT_FLOAT_EQ(placeholder->mDuration, 7.0f);
    EXPECT_EQ(cinematics.FindByName("other"), nullptr) << "the placeholder's file replaced the family";
    // A file that does not parse leaves nothing half read.
    EXPECT_FALSE(cinematics.Load("broken"));
    EXPECT_EQ(cinematics.GetRoot(), nullptr);
    // Clearing with nothing loaded is allowed and changes nothing.
    cinematics.Clear();
    EXPECT_EQ(cinematics.GetRoot(), nullptr);
}

// ---- The cinematic's item list ----

TEST_F(CinematicObjectManagerTest, ItemLinksTakeTheValuesOfTheRecordOfExactlyTheirName) {
    cCinematicObjectManager cinematics;
    // One name is the beginning of the other and their values differ, so a match on the prefix
    // alone would be noticed.
    EXPECT_TRUE(cinematics.AddCinematicItem("Guitar", 7, 9));
    EXPECT_TRUE(cinematics.AddCinematicItem("Guitar_dmg", 1, 2));
    // An empty name is refused and takes up no slot; the filling loop below counts on just two
    // being used.
    EXPECT_FALSE(cinematics.AddCinematicItem("", 1, 2));
    tCinematicItemLink link;
    link.mItemName.Set("Guitar");
    EXPECT_TRUE(cinematics.ResolveCinematicItem(link));
    EXPECT_EQ(link.mValues[0], 7u);
    EXPECT_EQ(link.mValues[1], 9u);
    tCinematicItemLink other;
    other.mItemName.Set("guitar");  // names are compared exactly
    // A marker value: a lookup that finds nothing must leave the link's values as they were.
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
    // The link resolved earlier still has its name, but after the unload there is no record left
    // to match it.
    EXPECT_EQ(cinematics.GetCinematicItemCount(), 0);
    EXPECT_FALSE(cinematics.ResolveCinematicItem(link));
}

// ---- A zombie of the cinematic's choosing ----

TEST_F(CinematicObjectManagerTest, ZombieSpawnSpecificAsksTheZombieManagerForItsZombie) {
    // The event stands at the top level with no cinematic around it, and the file still loads.
    // ZombieNumber is 3 * 4294967296 + 5, too large for 32 bits, so reading it through a narrower
    // type would lose the 3.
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
    ASSERT_TRUE(cinematics.Load("horde"));
    // The cast is unchecked and relies on "Lead" being of this class in the text above. The type
    // check below cannot confirm that, as it compares with the type of cinematic events in
    // general.
    auto* spawn = static_cast<cCineZombieSpawnSpecific*>(cinematics.FindByName("Lead", nullptr));
    ASSERT_NE(spawn, nullptr);
    EXPECT_EQ(spawn->GetType(), cCineEvent::CINE_EVENT_TYPE) << "the cinematic finds it among its events";
    EXPECT_FLOAT_EQ(spawn->mTime, 1.5f);

    cZombieManager zombies;
    // The pools have to be prepared before the first spawn, since creation takes its record from
    // them.
    ASSERT_TRUE(testsupport::PrepareZombiePools(zombies));
    cZombieInfo* made = spawn->Spawn(&zombies);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(spawn->GetSpawnedZombie(), made);
    EXPECT_EQ(zombies.GetPoolOfZombie(made->GetZombieIndex()), cZombieManager::SHARED_POOL) << "made by no player";
    EXPECT_EQ(made->GetPosition(), COORD3(1.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(made->GetHeading(), 0.5f);
    EXPECT_EQ(made->mBodyType, 12);
    EXPECT_EQ(made->GetAppearanceVariation(), 4);
    // The 64-bit number from the file arrives whole as the part mask, with 3 in the upper half and
    // 5 in the lower.
    EXPECT_EQ(made->mPartMask, (uint64_t{3} << 32) | 5u);
    // A creation that fails leaves the event with no zombie, not the one it made before.
    zombies.SetBodyTypeLoaded(12, false);
    EXPECT_EQ(spawn->Spawn(&zombies), nullptr);
    EXPECT_EQ(spawn->GetSpawnedZombie(), nullptr);
    // The failed creation counts as a request too, so the total is 2 and not 1.
    EXPECT_EQ(zombies.GetCreateRequestCount(), 2);
    // Without a manager the spawn gives null instead of using the pointer.
    EXPECT_EQ(spawn->Spawn(nullptr), nullptr);
    // Unloads while the zombie manager still exists. Locals are destroyed in reverse order, so
    // zombies would otherwise go before cinematics and its events.
    cinematics.Unload();
}

}  // namespace

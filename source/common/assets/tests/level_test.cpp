// The level: its tables, its five heaps, a whole load through states 1 to 11 on a clock of the test's
// from a small data folder, the out-of-memory and lost-peer ends of a load, the settled-load test, the
// streaming focus, the level-kind tunables, the render and the unload.
#include "source/common/assets/level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "library/audiolib/common/audiomessagehandler.h"
#include "library/renderlib/common/bulkrenderer.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/texturesetmanager.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/datafilemanager.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/zonemanager/propdefmanager.h"
#include "source/common/ai/zonemanager/propinstancerenderer.h"
#include "source/common/ai/zonemanager/streamingworld.h"
#include "source/common/ai/zonemanager/zoneasyncloader.h"
#include "source/common/ai/zonemanager/zonemanager.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/tests/datafolder.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"
#include "source/common/render/protolightmanager.h"
#include "source/common/render/spritecrowd.h"
#include "tools/zonewrite/zonewrite.h"

namespace {

using testsupport::cAssertRecorder;
using testsupport::cTestHeap;

// ---- Tables ----

TEST(LevelTables, LevelSetsFlagWordsAndPerLevelSizes) {
    std::vector<int32_t> arenas;
    std::vector<int32_t> casinos;
    // The loop starts one below the table and ends one past it, so both tests also meet an id on
    // either side that must belong to neither set.
    for (int32_t id = -1; id <= LEVEL_COUNT; ++id) {
        if (IsArenaLevel(id)) arenas.push_back(id);
        if (IsCasinoLevel(id)) casinos.push_back(id);
    }
    EXPECT_EQ(arenas, (std::vector<int32_t>{3, 4, 5, 7, 8, 9, 10, 11, 13, 19, 20, 21, 22, 23, 44}));
    EXPECT_EQ(casinos, (std::vector<int32_t>{1, 6, 47}));

    EXPECT_EQ(GetLevelFlags(LEVEL_NONE), 0u);
    EXPECT_EQ(GetLevelFlags(LEVEL_ARENA_BACKSTAGE), 0x02u);
    EXPECT_EQ(GetLevelFlags(LEVEL_GLIMMER_EXTERIOR), 0x12u);
    EXPECT_EQ(GetLevelFlags(LEVEL_ROOFTOP_ZOVUZIR), 0x12u);
    EXPECT_EQ(GetLevelFlags(LEVEL_SAFEHOUSE), 0u);
    EXPECT_EQ(GetLevelFlags(LEVEL_X_SHADER_ZOO), 0x12u);
    EXPECT_EQ(GetLevelFlags(LEVEL_X_TAPE_DIE), 0x02u);
    EXPECT_EQ(GetLevelFlags(LEVEL_TESTLEVEL_01), 0x02u);
    EXPECT_EQ(GetLevelFlagTableEntry(LEVEL_TESTLEVEL_16), 0x02u);
    // LEVEL_COUNT is one past the last level. The answer is 0, not whatever lies behind the table.
    EXPECT_EQ(GetLevelFlags(LEVEL_COUNT), 0u);

    for (int32_t id = 0; id < LEVEL_COUNT; ++id) {
        // Starts as true, the opposite of what the ordinary levels expect, so a call that does not
        // write it fails for them.
        bool fromTexture = true;
        const bool large = id == 49 || id == 52 || id == 53;
        // The sizes are 30 MB for the three large levels and 22 MB for the others. Only the larger
        // size goes with the flag for the texture heap.
        EXPECT_EQ(cLevel::GetPropAudioHeapSize(id, &fromTexture), large ? 0x1E00000u : 0x1600000u) << id;
        EXPECT_EQ(fromTexture, large) << id;
    }
    EXPECT_EQ(cLevel::GetTuningA(LEVEL_TANK), 70.0f);
    EXPECT_EQ(cLevel::GetTuningB(LEVEL_SOUTH_PLAZA), 2.5f);
    EXPECT_EQ(cLevel::GetTuningB(LEVEL_TANK), 1.0f);
    char path[256];
    // The path is built in the caller's buffer, so it lasts as long as that buffer does.
    EXPECT_STREQ(GetLevelNavMeshPath(LEVEL_ARENA_MINIGAMES, path, sizeof(path)),
                 "data/datafile/nav_mesh/nm_arena_minigames.txt");
}

// Zone list files are shared where levels share a world; every accessor answers "none" for ids
// outside the table, which arrive from peers and saves.
TEST(LevelTables, ZoneListFilesBaseNamesAndNameLookups) {
    for (int32_t id : {LEVEL_GLIMMER_EXTERIOR, LEVEL_ROOFTOP_MAREMONT, LEVEL_ROOFTOP_CROWN, LEVEL_ROOFTOP_SAFEHOUSE,
                       LEVEL_ROOFTOP_THEATER})
        EXPECT_STREQ(GetLevelZoneListFile(id), "glimmer_exterior/zonelist.big") << id;
    // These two rooftops use the folder of the shared exterior but have a list of their own, so
    // the folder alone does not tell which list a level uses.
    EXPECT_STREQ(GetLevelZoneListFile(LEVEL_ROOFTOP_HOTEL), "glimmer_exterior/zonelist_rooftop_hotel.big");
    EXPECT_STREQ(GetLevelZoneListFile(LEVEL_ROOFTOP_ZOVUZIR), "glimmer_exterior/zonelist_rooftop_zovuzir.big");
    for (int32_t id : {3, 4, 7, 9, 10, 11, 13, 19, 20, 21, 22})
        EXPECT_STREQ(GetLevelZoneListFile(id), "arena_stadium/zonelist_minigames.big") << id;
    for (int32_t id : {LEVEL_ARENA_STADIUM, LEVEL_BOUNTYHUNTER, LEVEL_TANK})
        EXPECT_STREQ(GetLevelZoneListFile(id), "arena_stadium/zonelist.big") << id;
    // The folder keeps the capitals of the level's name, which matters on a file system that tells
    // case apart.
    EXPECT_STREQ(GetLevelZoneListFile(LEVEL_BOSSBATTLE_KCOT), "boss_battle_KCOT/zonelist.big");
    EXPECT_STREQ(GetLevelZoneListFile(LEVEL_X_TAPE_DIE), "x_tape_die/zonelist.big");
    EXPECT_STREQ(GetLevelBaseName(LEVEL_MADHATTER), "gs_hattrick.txt");
    EXPECT_STREQ(GetLevelBaseName(LEVEL_TESTLEVEL_09), "testlevel.txt");
    for (int32_t id = LEVEL_TESTLEVEL_01; id < LEVEL_COUNT; ++id) EXPECT_STRNE(GetLevelZoneListFile(id), "") << id;
    // Id 0 is LEVEL_NONE, a valid id without files, and the rest lie outside the table. The
    // comparison with "" also fails on a null pointer, so the accessors must return an empty
    // string and not null.
    for (int32_t id : {0, -1, static_cast<int32_t>(LEVEL_COUNT), 1 << 30}) {
        EXPECT_STREQ(GetLevelZoneListFile(id), "") << id;
        EXPECT_STREQ(GetLevelBaseName(id), "") << id;
        EXPECT_STREQ(GetLevelShortName(id), "") << id;
        EXPECT_EQ(GetLevelFlagTableEntry(id), 0u) << id;
    }

    // The table is indexed by level id, and the hashes are taken of the full name with its LEVEL_
    // prefix.
    EXPECT_EQ(GetLevelNameHashes()[0], HashTextCrc("LEVEL_NONE"));
    EXPECT_EQ(GetLevelNameHashes()[LEVEL_MAIN_MENU], HashTextCrc("LEVEL_MAIN_MENU"));
    EXPECT_EQ(GetLevelIdFromName("LEVEL_ROOFTOP_CROWN"), LEVEL_ROOFTOP_CROWN);
    // The prefix may be left out and case does not matter, so "rooftop_CROWN" finds the same level
    // as the full name.
    EXPECT_EQ(GetLevelIdFromName("rooftop_CROWN"), LEVEL_ROOFTOP_CROWN);
    // An unknown name gives the same answer as an explicit NONE, so a caller cannot tell a
    // misspelt name from a deliberate "no level".
    for (const char* none : {"", "NONE", "none", "LEVEL_NONE", "level_none", "LEVEL_NOWHERE"})
        EXPECT_EQ(GetLevelIdFromName(none), LEVEL_NONE) << none;
}

// ---- The level with its streaming world ----

// A data folder of the test's own, the asynchronous file system, a parent heap for the level's heaps,
// a clock that the test moves, and every service recorded in the order it is called.
class LevelTest : public ::testing::Test {
protected:
    // Has to hold one level's heaps at their largest: 9830400 for loading, 44134400 for the
    // streaming world in preview mode and 43049984 for textures, 97014784 in all out of 104857600
    // bytes. The other two heaps come out of the streaming world's. A second level would not fit
    // beside the first.
    static constexpr size_t PARENT_HEAP_SIZE = 100u * 1024 * 1024;

    void SetUp() override {
        mSavedFolder = std::filesystem::current_path();
        // The tests use paths relative to the working directory, such as data/datafile. The move
        // therefore comes before the first folder is created and before the file system starts.
        std::filesystem::current_path(mFolder.Path());
        std::filesystem::create_directories("data/datafile/preloaded_props");
        InitThreads();
        ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
        ASSERT_GT(mParent.Index(), 0);
        cAssertRecorder::Clear();
        cSubmitRender::Instance().Clear();
        // The state without a peer, the same one the lost-peer test falls back to. It is set again
        // on the way out because it is global.
        SetOnlineSessionState(true, nullptr);
    }
    void TearDown() override {
        // The level goes first, while the file system, the threads and the parent heap it uses
        // still exist. Deleting null is allowed, so tests that deleted their level and cleared the
        // pointer pass here as well.
        delete mLevel;
        mLevel = nullptr;
        EXPECT_EQ(cZoneAsyncLoader::Instance(), nullptr);
        SetOnlineSessionState(true, nullptr);
        // From here on the services are taken down in the reverse of their order of creation, with
        // the threads after the file system that was started on them.
        cDataFileManager::DestroyInstance();
        cFileSystem::Shutdown();
        ShutdownThreads();
        // Leaves the temporary folder before mFolder is destroyed, which happens after TearDown,
        // so that the process does not stand in a folder being removed.
        std::filesystem::current_path(mSavedFolder);
        cSubmitRender::Instance().Clear();
        cAssertRecorder::Clear();
    }

    void Write(const char* path, const std::string& text) { datafolder::Write(path, text); }
    void MountData() { datafolder::Mount(); }

    // Overrides three of the caller's settings and keeps the rest. The level belongs to mLevel,
    // and this does not delete an earlier one: a test that wants a second level deletes the first
    // beforehand.
    cLevel& MakeLevel(tLevelSettings settings = {}) {
        settings.mCreateStreamingWorld = true;
        settings.mParentHeap = mParent.Index();
        // Without loader threads nothing runs between two frames. RunLoad does the loader's work
        // itself, which makes the sequence of states repeatable.
        settings.mStartLoaderThreads = false;
        mLevel = new cLevel(nullptr, settings);
        tLevelServices services;
        // The callbacks capture nothing and reach the fixture through this pointer, so changing a
        // member such as mHour in a test takes effect at the next call.
        services.mContext = this;
        services.mClock = [](void* c) { return static_cast<LevelTest*>(c)->mNow; };
        services.mGameTime = [](void* c) { return static_cast<float>(static_cast<LevelTest*>(c)->mNow); };
        services.mLoadLevelAssets = [](void* c, int32_t level) { Say(c, "LoadLevelAssets " + std::to_string(level)); };
        services.mReleaseLevelAssets = [](void* c) { Say(c, "ReleaseLevelAssets"); };
        services.mLoadZombieAssets = [](void* c, int32_t level) {
            Say(c, "LoadZombieAssets " + std::to_string(level));
        };
        // The old value is compared and then lowered. With 1 the first poll answers no and the
        // second yes; with 0 the first already answers yes, and later polls stay at yes.
        services.mIsZombieSetLoaded = [](void* c, int32_t) { return Self(c).mZombieSetPolls-- <= 0; };
        services.mFinishZombieLevelSetup = [](void* c) { Say(c, "FinishZombieLevelSetup"); };
        services.mCompleteZombieLevelStart = [](void* c) { Say(c, "CompleteZombieLevelStart"); };
        services.mResetPropPool = [](void* c) { Say(c, "ResetPropPool"); };
        services.mSpawnItemPlacements = [](void* c) { Say(c, "SpawnItemPlacements"); };
        services.mPreloadProp = [](void* c, const char* name) { Say(c, std::string("PreloadProp ") + name); };
        services.mDestroyPreloadedProps = [](void* c) { Say(c, "DestroyPreloadedProps"); };
        services.mGetStartPosition = [](void* c, COORD3* position) {
            *position = Self(c).mStart;
            return true;
        };
        services.mGetClockHour = [](void* c) { return Self(c).mHour; };
        services.mGetGameMode = [](void* c) { return Self(c).mGameMode; };
        // Makes the mask depend on the level, so a test can see which level was asked for: level 1
        // gives 16, which is 0x10, and level 4 gives 64.
        services.mGetDefaultZoneMask = [](void*, int32_t level) { return level * 16; };
        services.mGetCurrentMinigameLevel = [](void* c) { return Self(c).mMinigameLevel; };
        services.mGetMinigameZoneMask = [](void*) { return 0x70; };
        // Heap indices can differ from run to run, so the record only says whether there was a
        // heap.
        services.mSetAudioHeap = [](void* c, int32_t slot, int32_t heap) {
            Say(c, "SetAudioHeap " + std::to_string(slot) + (heap > 0 ? " heap" : " none"));
        };
        services.mHasReadyClient = [](void* c) { return Self(c).mClient; };
        services.mClientWaitsForHost = [](void* c) { return Self(c).mClientWaits; };
        services.mSendClientReady = [](void* c) { Say(c, "SendClientReady"); };
        services.mGetCamera = [](void* c, COORD3* forward, COORD3* target) {
            *forward = Self(c).mCameraForward;
            *target = Self(c).mTarget;
        };
        // The services come after construction, so nothing the constructor does can appear in
        // mCalls.
        mLevel->SetServices(services);
        return *mLevel;
    }
    // Static helpers, because the callbacks have no this and hold the fixture as a void pointer.
    static LevelTest& Self(void* c) { return *static_cast<LevelTest*>(c); }
    static void Say(void* c, const std::string& text) { Self(c).mCalls.push_back(text); }

    // Frames of the load until it runs (at most `limit`), one clock second each; the state after each.
    std::vector<int32_t> RunLoad(int32_t limit = 40) {
        // Can be called again to go on with the same load, which tests use to change something
        // between two frames. The state is recorded before the loop decides to stop, so the final
        // one is included.
        std::vector<int32_t> states;
        for (int32_t frame = 0; frame < limit; ++frame) {
            // The clock moves before the work, so everything in one frame sees the same time and a
            // step that ends in the frame it began takes 0 seconds.
            mNow += 1.0;
            // The loader's threads are off in these tests: each frame runs one pass of each here.
            if (cZoneAsyncLoader* loader = mLevel->GetAsyncLoader()) {
                // The loader issues its work, then decompression runs until nothing is left, all
                // ahead of UpdateLoad. The level thus sees the finished reads in the same frame.
                loader->Update();
                while (loader->DecompressStep()) {
                }
            }
            const bool loading = mLevel->UpdateLoad();
            states.push_back(mLevel->GetLoadState());
            // A false result means the load has nothing more to do. A load that waits for
            // something that does not come is ended by limit, and the test then checks the state
            // it is stuck in.
            if (!loading) break;
        }
        return states;
    }

    // Declared first, so the folder is destroyed last, after the parent heap.
    testsupport::cTempFolder mFolder;
    std::filesystem::path mSavedFolder;
    cTestHeap mParent{PARENT_HEAP_SIZE, "level test parent heap"};
    cLevel* mLevel = nullptr;
    double mNow = 100.0;
    std::vector<std::string> mCalls;
    // How many polls for the zombie set answer no before the first yes.
    int32_t mZombieSetPolls = 0;
    COORD3 mStart{0.0f, 0.0f, 0.0f};
    int32_t mHour = 12;
    int32_t mGameMode = 0;
    int32_t mMinigameLevel = 0;
    bool mClient = false;
    bool mClientWaits = false;
    COORD3 mCameraForward{0.0f, 0.0f, 1.0f};
    COORD3 mTarget{0.0f, 0.0f, 0.0f};
};

TEST_F(LevelTest, FiveHeapsOfExactSizesFromTheirParents) {
    struct tCase {
        bool mPreview;
        bool mDev;
        uint32_t mStreamingWorld;
        uint32_t mTexture;
    };
    // Preview mode adds 0x200000, which is 2 MB, to the streaming world heap alone. Dev features
    // change the texture heap alone, to 0x2800000, which is 40 MB.
    const tCase cases[] = {
        {false, false, 0x2817000, 0x290E400},
        {true, false, 0x2A17000, 0x290E400},
        {false, true, 0x2817000, 0x2800000},
    };
    for (const tCase& c : cases) {
        tLevelSettings settings;
        settings.mCharacterPreviewMode = c.mPreview;
        settings.mEnableDevFeatures = c.mDev;
        cLevel& level = MakeLevel(settings);
        ASSERT_TRUE(level.HasStreamingWorld());
        EXPECT_EQ(cLevel::Instance(), &level);
        ASSERT_NE(level.GetAsyncLoader(), nullptr);
        EXPECT_EQ(cZoneAsyncLoader::Instance(), level.GetAsyncLoader());
        struct tHeap {
            int32_t mHeap;
            const char* mName;
            uint32_t mSize;
            int32_t mParent;
        };
        // Read ahead of the table because the copied data heap is a child of this heap and not of
        // the test's parent heap.
        const int32_t world = level.GetHeapIndex(cLevel::HEAP_STREAMING_WORLD);
        const tHeap heaps[] = {
            {cLevel::HEAP_LOAD_AND_DECOMP, "Load & Decomp heap", 0x960000, mParent.Index()},
            {cLevel::HEAP_STREAMING_WORLD, "Streaming world heap", c.mStreamingWorld, mParent.Index()},
            {cLevel::HEAP_SW_TEXTURE, "SW Texture heap", c.mTexture, mParent.Index()},
            {cLevel::HEAP_SW_COPIED_DATA, "SW copied data heap", 5493760, world},
        };
        for (const tHeap& heap : heaps) {
            const int32_t index = level.GetHeapIndex(heap.mHeap);
            ASSERT_GT(index, 0) << heap.mName;
            EXPECT_STREQ(cMemSystem::GetHeapName(index), heap.mName);
            // The size is checked in the level's own record and again in the memory system, so the
            // two cannot drift apart.
            EXPECT_EQ(level.GetHeap(heap.mHeap).mSize, heap.mSize) << heap.mName;
            EXPECT_EQ(cMemSystem::GetHeapSize(index), heap.mSize) << heap.mName;
            EXPECT_EQ(cMemSystem::GetHeapParent(index), heap.mParent) << heap.mName;
        }
        // The fifth heap depends on the level being loaded, so it does not exist after
        // construction. The index -1 stands for no heap.
        EXPECT_EQ(level.GetHeapIndex(cLevel::HEAP_PROP_AUDIO), -1);
        // The heaps of this level must be gone before the next case builds its own, and both
        // instance pointers must go with it.
        delete mLevel;
        mLevel = nullptr;
        EXPECT_EQ(cLevel::Instance(), nullptr);
        EXPECT_EQ(cZoneAsyncLoader::Instance(), nullptr);
    }
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

// The level's loader reads for the audio library: its streaming system is made with the loader, let go
// when the loader empties, attached again when the level streams, and taken back with the level.
TEST_F(LevelTest, TheLoadersStreamingSystemIsTheAudioLibrarysWhileTheLevelStreams) {
    cLevel& level = MakeLevel();
    cZoneStreamingBridge* bridge = level.GetStreamingBridge();
    ASSERT_NE(bridge, nullptr);
    EXPECT_EQ(GetAudioStreamingSystem(), bridge);
    EXPECT_EQ(level.GetAsyncLoader()->GetStreamingBridge(), bridge);
    EXPECT_TRUE(bridge->IsAvailable());
    // Emptying the loader leaves the bridge object in place and only makes it unavailable, so the
    // pointer held here can still be asked.
    level.GetAsyncLoader()->Shutdown();
    EXPECT_FALSE(bridge->IsAvailable());
    // Starting a load attaches the same bridge again. The pointer check below would catch a second
    // one being made.
    level.StartInitialLoad();
    EXPECT_TRUE(bridge->IsAvailable());
    EXPECT_EQ(level.GetAsyncLoader()->GetStreamingBridge(), bridge);
    delete mLevel;
    mLevel = nullptr;
    // The audio library must not keep the pointer once the level that owned the bridge is gone.
    EXPECT_EQ(GetAudioStreamingSystem(), nullptr);
}

// The level's point lights: in its octree and chosen for the boxes they reach, and the debug light
// made through the level while its switch is on and taken out again when it goes off.
TEST_F(LevelTest, PointLightsReachTheOctreeAndTheDebugLightComesAndGoes) {
    cLevel& level = MakeLevel();
    cProtoLightManager* lights = level.GetLightManager();
    ASSERT_NE(lights, nullptr);
    EXPECT_EQ(lights->GetMaxLights(), cLevel::LIGHT_CAPACITY);
    // The order is the three minima, then the three maxima, as in the other boxes of this test.
    // The octree needs its root before it can take a light.
    const float bounds[6] = {-256.0f, -64.0f, -256.0f, 256.0f, 64.0f, 256.0f};
    ASSERT_TRUE(level.GetOctree().CreateRoot(bounds));
    // The stamp must rise when a light is added, which lets a user of the lighting notice that an
    // earlier choice of lights is out of date.
    const int32_t stamp = level.GetLightingStamp();
    const int32_t lamp = level.AddPointLight(HashName("lamp"), COORD3(40, 0, 0), COORD4(1, 0, 0, 1), 1.0f, 3.0f, 0);
    ASSERT_NE(lamp, -1);
    EXPECT_GT(level.GetLightingStamp(), stamp);
    // Index 3 is the largest x: position 40 plus range 3 gives 43. The smallest is 37, so the box
    // around the origin, which ends at 1, is out of reach.
    EXPECT_EQ(lights->GetLight(lamp)->mBounds[3], 43.0f);

    const float nearLamp[6] = {39, -1, -1, 41, 1, 1};
    const float nearOrigin[6] = {-1, -1, -1, 1, 1, 1};
    int32_t found[3] = {-1, -1, -1};
    // A value that is not a valid answer here, so that the -1 expected below has to be written by
    // the call.
    int32_t probe = 5;
    EXPECT_EQ(level.SelectLights(nearLamp, found, 3, &probe), 1);
    EXPECT_EQ(found[0], lamp);
    EXPECT_EQ(probe, -1);
    EXPECT_EQ(level.SelectLights(nearOrigin, found, 3, &probe), 0);

    gProtoLightDebug.mDebugPointLight = true;
    gProtoLightDebug.mDebugLightPosition = COORD3(0, 1, 0);
    // The switch is read in Update, so the light appears with the next update and not when the
    // flag is set.
    lights->Update(0.0f);
    const int32_t debug = lights->GetDebugLightId();
    ASSERT_NE(debug, -1);
    EXPECT_EQ(lights->FindLight(HashName("debugpointlight")), debug);
    const tLightDesc& desc = *lights->GetLight(debug);
    EXPECT_EQ(desc.mFlags, 7u);
    EXPECT_EQ(desc.mParameter, 10.0f);
    EXPECT_EQ(desc.mRange, 10.0f);
    EXPECT_EQ(desc.mBaseColour.w, 1.0f);
    // Index 4 is the largest y: height 1 plus range 10 gives 11.
    EXPECT_EQ(desc.mBounds[4], 11.0f);
    EXPECT_EQ(level.SelectLights(nearOrigin, found, 3, &probe), 1);
    EXPECT_EQ(found[0], debug);
    // It follows its position every frame.
    gProtoLightDebug.mDebugLightPosition = COORD3(0, 2, 0);
    lights->Update(0.0f);
    // The id stays the same while the light moves, so it is updated in place and not made anew.
    // Its smallest y becomes 2 - 10 = -8.
    EXPECT_EQ(lights->GetDebugLightId(), debug);
    EXPECT_EQ(lights->GetLight(debug)->mBounds[1], -8.0f);

    gProtoLightDebug.mDebugPointLight = false;
    lights->Update(0.0f);
    EXPECT_EQ(lights->GetDebugLightId(), -1);
    EXPECT_FALSE(lights->IsLightActive(debug));
    EXPECT_EQ(level.SelectLights(nearOrigin, found, 3, &probe), 0) << "its octree entry went with it";
    level.RemovePointLight(lamp);
    // A second removal of the same id must change nothing; the count below would show it.
    level.RemovePointLight(lamp);
    EXPECT_EQ(lights->GetLightCount(), 0);
    EXPECT_EQ(level.SelectLights(nearLamp, found, 3, &probe), 0);
    // The debug settings are global, so they go back to their defaults for the tests that follow.
    gProtoLightDebug = tProtoLightDebug();
}

TEST_F(LevelTest, LoadsALevelFromTheDataFolderThroughEveryStateWithItsTimings) {
    Write("data/datafile/corvane_casino.txt", "// the layout\n");
    Write("data/datafile/waypoint_corvane_casino.txt", "// the waypoints\n");
    // The names are parted by two spaces, by a newline with a tab and by a final newline. Any run
    // of white space therefore separates names, and three of them come out.
    Write("data/datafile/preloaded_props/pp_corvane_casino.txt", "Chair  Slot_Machine\n\tTable\n");
    // The files are written first, because mounting fills the file information cache and later
    // files would not be in it.
    MountData();
    cLevel& level = MakeLevel();
    // This and the settings after it give several steps something to wait for, so that waiting can
    // be told from passing straight through.
    level.GetZoneManager()->mWorkUpdates = 2;
    mZombieSetPolls = 1;
    mStart = COORD3(10.0f, 2.0f, -4.0f);

    // No mask is given, so the default for level 1 applies: 1 * 16 = 16.
    ASSERT_TRUE(level.StartTransition(LEVEL_CORVANE_CASINO, false, 0, 0x0101));
    EXPECT_EQ(level.GetLoadState(), LEVEL_LOAD_TRANSITION);
    EXPECT_EQ(level.GetLevelInfo().mZoneMask, LEVEL_CORVANE_CASINO * 16);
    // The applied mask stays at -1 until the load has put the wanted mask into effect, so the two
    // differ for as long as the load runs.
    EXPECT_EQ(level.GetLevelInfo().mAppliedZoneMask, -1);
    EXPECT_TRUE(level.IsLoadInProgress());

    // Taken before the load pushes its heaps. The same value must be back on top once the load has
    // finished.
    const int32_t stackBefore = cMemSystem::GetResourceHeap(0);
    testing::internal::CaptureStdout();
    // One frame on its own, to look at the heap stacks between the steps. The first step also
    // resets the streaming loader, so the pass work can only be set after it.
    std::vector<int32_t> states = RunLoad(1);
    // The first step's heaps stay pushed until the zombie assets.
    EXPECT_EQ(cMemSystem::GetResourceHeap(0), level.GetHeapIndex(cLevel::HEAP_STREAMING_WORLD));
    EXPECT_EQ(cMemSystem::GetResourceHeap(3), level.GetHeapIndex(cLevel::HEAP_SW_TEXTURE));
    // The streaming loader was reset by the first step; each pass then has a frame of work.
    level.GetStreamingLoader()->mPassWork[0] = 1;
    level.GetStreamingLoader()->mPassWork[1] = 1;
    for (int32_t state : RunLoad()) states.push_back(state);
    const std::string log = testing::internal::GetCapturedStdout();
    // States 3 to 6 show twice because each was given something to wait for: a poll of the zombie
    // set, zone work, and a frame in each of the two passes. With no client there is no stop
    // between state 8 and the finish.
    EXPECT_EQ(states, (std::vector<int32_t>{2, 3, 3, 4, 4, 5, 5, 6, 6, 8, LEVEL_LOAD_FINISHED}));
    EXPECT_TRUE(level.IsWorldLoaded());
    EXPECT_FALSE(level.IsLoadInProgress());
    EXPECT_EQ(level.GetLevelInfo().mAppliedZoneMask, level.GetLevelInfo().mZoneMask);
    EXPECT_TRUE(level.IsLoadComplete(true, false, true));
    EXPECT_EQ(cMemSystem::GetResourceHeap(0), stackBefore);

    // Each label reports the clock seconds of the work that ends at it.
    const char* const labels[] = {
        "[LOAD] <Dummy> took ",
        "[LOAD] <Beginning of cLevel::LevelLoadStep1> took 0.000 seconds.\n",
        "[LOAD] <Zombie assets> took 1.000 seconds.\n",
        "[LOAD] <Load Level Assets> took 2.000 seconds.\n",
        "[LOAD] <Waypoint> took 0.000 seconds.\n",
        "SW Initial load happens at (10.000, 2.000, -4.000)\n",
        "[LOAD] <Remaining cLevel::LevelLoadStep1> took 0.000 seconds.\n",
        "Preloading prop: Chair\n",
        "Preloading prop: Slot_Machine\n",
        "Preloading prop: Table\n",
    };
    // The search goes on from the last hit, so the lines must come in this order. The zombie
    // assets end one frame after the first step, hence 1 second. The level assets end two frames
    // later, because the zombie set says no once, hence 2 seconds.
    size_t at = 0;
    for (const char* label : labels) {
        const size_t found = log.find(label, at);
        ASSERT_NE(found, std::string::npos) << label << "\n" << log;
        at = found + 1;
    }
    // The whole sequence is compared, so order and repeats count. The audio heap is there before
    // the placements spawn, the preloaded props are destroyed at the very end, and
    // CompleteZombieLevelStart is expected twice.
    EXPECT_EQ(mCalls, (std::vector<std::string>{
                          "LoadLevelAssets 1", "LoadZombieAssets 1", "SetAudioHeap 5 heap", "ResetPropPool",
                          "SpawnItemPlacements", "PreloadProp Chair", "PreloadProp Slot_Machine", "PreloadProp Table",
                          "FinishZombieLevelSetup", "CompleteZombieLevelStart", "CompleteZombieLevelStart",
                          "DestroyPreloadedProps"}));
    // The prop audio heap of the level comes from the streaming-world heap.
    const int32_t audio = level.GetHeapIndex(cLevel::HEAP_PROP_AUDIO);
    ASSERT_GT(audio, 0);
    EXPECT_STREQ(cMemSystem::GetHeapName(audio), "Prop audio heap");
    EXPECT_EQ(cMemSystem::GetHeapSize(audio), 0x1600000u);
    EXPECT_EQ(cMemSystem::GetHeapParent(audio), level.GetHeapIndex(cLevel::HEAP_STREAMING_WORLD));
    // The focus starts at the player's start; the octree's root is the level box and an eighth more.
    EXPECT_EQ(level.GetFocus(), COORD3(10.0f, 2.0f, -4.0f));
    EXPECT_EQ(level.GetLookAhead(), COORD3(10.0f, 2.0f, -4.0f));
    EXPECT_EQ(level.GetLevelInfo().mFlags, 0x0100u);  // byte 0 is the big-level flag, clear here
    EXPECT_FALSE(cSubmitRender::Instance().IsRenderLayerEnabled(5));
    EXPECT_FALSE(cSubmitRender::Instance().IsRenderLayerEnabled(6));
    // A single pass is counted, even though the load went through the states of both passes.
    EXPECT_EQ(level.GetStreamingLoader()->mPassesStarted, 1);
    EXPECT_EQ(level.GetZoneManager()->mApplies, 1);
    EXPECT_EQ(level.GetZoneManager()->mPrepares, 1);
    // A running level's load has nothing more to do.
    EXPECT_FALSE(level.UpdateLoad());
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

// The first load step makes the sprite crowd for the arena, minigame and battle levels only, with its
// two render targets on, and the unload takes it away; elsewhere the targets stay off.
TEST_F(LevelTest, TheFirstLoadStepMakesTheSpriteCrowdOfTheCrowdLevelsOnly) {
    MountData();
    struct tCase {
        int32_t mLevel;
        bool mCrowd;
    };
    // The ids are taken from both sides of the rule. Level 6 is a casino, not an arena, while 13
    // and 44 are in the arena set checked at the top.
    const tCase cases[] = {{LEVEL_ARENA_KCOT, true},
                           {LEVEL_ARENA_STADIUM, true},
                           {6, false},
                           {13, true},
                           {14, false},
                           {LEVEL_CORVANE_CASINO, false},
                           {44, true}};
    for (const tCase& c : cases) {
        // The static rule is checked first and then what the load really does, so that the two
        // must agree.
        EXPECT_EQ(cLevel::HasSpriteCrowd(c.mLevel), c.mCrowd) << c.mLevel;
        cLevel& level = MakeLevel();
        ASSERT_TRUE(level.StartTransition(c.mLevel, false, 0, 0x0101)) << c.mLevel;
        // One frame is enough, since the crowd is made in the first step. The unload below then
        // meets a load that is only partly done.
        RunLoad(1);
        EXPECT_EQ(level.GetSpriteCrowd() != nullptr, c.mCrowd) << c.mLevel;
        EXPECT_EQ(cSubmitRender::Instance().IsRenderLayerEnabled(5), c.mCrowd) << c.mLevel;
        EXPECT_EQ(cSubmitRender::Instance().IsRenderLayerEnabled(6), c.mCrowd) << c.mLevel;
        if (c.mCrowd) {
            EXPECT_EQ(level.GetSpriteCrowd()->GetKind(), cSpriteCrowd::SCENE_KIND);
            EXPECT_EQ(level.GetSpriteCrowd()->GetFirstRenderTarget(), 5);
            EXPECT_EQ(cSpriteCrowd::Current(), level.GetSpriteCrowd());
        }
        level.Unload();
        EXPECT_EQ(level.GetSpriteCrowd(), nullptr) << c.mLevel;
        EXPECT_EQ(cSpriteCrowd::Current(), nullptr) << c.mLevel;
        // MakeLevel does not delete the previous level, and the parent heap has no room for two.
        delete mLevel;
        mLevel = nullptr;
    }
}

// A level whose zone list is in the data folder streams the zones its mask meets while it loads,
// and its bounds are the zone list's box.
TEST_F(LevelTest, ALevelWithAZoneListLoadsTheZonesOfItsMask) {
    Write("data/datafile/corvane_casino.txt", "// the layout\n");
    MountData();
    // The default mask of level 1 is 0x10. It shares a bit with hall and none with roof, so hall
    // alone should load.
    std::vector<tZoneRecord> zones = {zonewrite::MakeZoneRecord("corvane_casino/hall", 0x10),
                                      zonewrite::MakeZoneRecord("corvane_casino/roof", 0x20)};
    // Hall spans -10 to 10 and roof 0 to 40 on each axis. Their union, -10 to 40, is what the
    // level bounds must give, although roof is not loaded.
    for (int32_t axis = 0; axis < 3; ++axis) {
        zones[0].mBox[axis] = -10.0f;
        zones[0].mBox[axis + 3] = 10.0f;
        zones[1].mBox[axis] = 0.0f;
        zones[1].mBox[axis + 3] = 40.0f;
    }
    zonewrite::tZone hall;
    hall.mInstances = {zonewrite::MakeInstance("table_01", "table")};
    hall.mCollision = {zonewrite::MakeCollisionEntry("table_col", "table", 3)};
    ASSERT_TRUE(zonewrite::WriteZone("data/models/environment/corvane_casino/hall.big", hall));
    // Roof gets a valid file with the same contents, so if it stays unloaded the mask is the
    // reason and not a missing file.
    ASSERT_TRUE(zonewrite::WriteZone("data/models/environment/corvane_casino/roof.big", hall));
    ASSERT_TRUE(zonewrite::WriteZoneList("data/models/environment/corvane_casino/zonelist.big", zones));

    cLevel& level = MakeLevel();
    ASSERT_TRUE(level.StartTransition(LEVEL_CORVANE_CASINO, false, 0, 0x0101));
    RunLoad();
    EXPECT_TRUE(level.IsWorldLoaded());
    cZoneManager& manager = *level.GetZoneManager();
    ASSERT_EQ(manager.GetNumZones(), 2);
    EXPECT_EQ(manager.GetZoneRecord(0)->mState, ZONE_STATE_LOADED);
    EXPECT_EQ(manager.GetZoneRecord(1)->mState, ZONE_STATE_UNLOADED);
    EXPECT_FALSE(manager.IsLoadingZones());
    EXPECT_EQ(level.GetLevelBounds()[0], -10.0f);
    EXPECT_EQ(level.GetLevelBounds()[3], 40.0f);
    // The waiting static prop is in the level's octree.
    tOctreeEntry entries[8];
    // The last argument picks the kinds of entry: 2 finds the waiting boxes and 0xFF finds
    // everything.
    EXPECT_EQ(level.GetOctree().CollectAll(entries, 8, 2), 1);
    // The total before the cycles. It has to be the same afterwards, which would reveal an entry
    // of any kind left behind.
    const int32_t all = level.GetOctree().CollectAll(entries, 8, 0xFF);

    // Streaming the prop in and out again leaves one waiting box at most, however often it happens,
    // and whichever way the streaming list issues it.
    cZone& zone = *manager.GetZone(0);
    cZoneStreamingLoader& streaming = *level.GetStreamingLoader();
    // One way of issuing for each of the four cycles. Update appears twice so that the same path
    // is also taken a second time in a row.
    const std::function<void()> issues[] = {[&] { streaming.Update(true); }, [&] { streaming.Update(true); },
                                            [&] { streaming.Flush(0, true); }, [&] { streaming.Flush(0, false); }};
    for (int32_t cycle = 0; cycle < 4; ++cycle) {
        SCOPED_TRACE(cycle);
        // Streams the prop in. It gets an octree entry of its own, and its waiting box must be
        // gone at the same moment, or the prop would be in the tree twice.
        ASSERT_EQ(zone.OnObjectEvent(1, 0, -1, -1), 0);
        EXPECT_NE(zone.GetPropState(0).mOctreeHandle, -1);
        EXPECT_EQ(level.GetOctree().CollectAll(entries, 8, 2), 0);
        // The unloader puts it back on the streaming list, which issues it again.
        level.GetUnloader()->UnloadOne();
        EXPECT_EQ(level.GetOctree().CollectAll(entries, 8, 2), 1);
        ASSERT_EQ(streaming.GetCount(), 1);
        // Issuing the request takes it off the list and leaves the waiting box as it is. Adding
        // the box again here would give a count of 2.
        issues[cycle]();
        EXPECT_EQ(streaming.GetCount(), 0);
        EXPECT_EQ(level.GetOctree().CollectAll(entries, 8, 2), 1);
    }
    EXPECT_EQ(level.GetOctree().CollectAll(entries, 8, 0xFF), all);
    // A prop that goes for good takes its waiting box with it.
    zone.DestroyInstance(0);
    EXPECT_EQ(level.GetOctree().CollectAll(entries, 8, 2), 0);
}

// The step that ends the initial zone load spawns the loaded zones' dynamic instances near the streaming
// position at once, and leaves the streaming list's priorities current.
TEST_F(LevelTest, TheInitialZoneLoadsLastStepSpawnsTheZonesDynamicInstances) {
    Write("data/datafile/corvane_casino.txt", "// the layout\n");
    MountData();
    std::vector<tZoneRecord> zones = {zonewrite::MakeZoneRecord("corvane_casino/hall", 0x10)};
    for (int32_t axis = 0; axis < 3; ++axis) {
        zones[0].mBox[axis] = -10.0f;
        zones[0].mBox[axis + 3] = 10.0f;
    }
    zonewrite::tZone hall;
    hall.mInstances = {zonewrite::MakeInstance("table_01", "table")};
    hall.mCollision = {zonewrite::MakeCollisionEntry("table_col", "table", 3)};
    // Both benches are alike except for the position. The far one lies 5000 units along x, while
    // the streaming position starts at the origin.
    tModelInstanceRecord near = zonewrite::MakeInstance("bench_near", "bench");
    tModelInstanceRecord far = zonewrite::MakeInstance("bench_far", "bench");
    far.mPosition[0] = 5000.0f;
    hall.mDynamicInstances = {near, far};
    ASSERT_TRUE(zonewrite::WriteZone("data/models/environment/corvane_casino/hall.big", hall));
    ASSERT_TRUE(zonewrite::WriteZoneList("data/models/environment/corvane_casino/zonelist.big", zones));

    cLevel& level = MakeLevel();
    ASSERT_TRUE(level.StartTransition(LEVEL_CORVANE_CASINO, false, 0, 0x0101));
    // Goes one frame at a time and stops in the first frame after the initial zone load. A spawn
    // done by a later state therefore cannot be mistaken for the work of this step.
    bool sawInitialZones = false;
    for (int32_t frame = 0; frame < 40; ++frame) {
        const std::vector<int32_t> states = RunLoad(1);
        if (level.GetLoadState() == LEVEL_LOAD_INITIAL_ZONES) sawInitialZones = true;
        if (sawInitialZones && level.GetLoadState() != LEVEL_LOAD_INITIAL_ZONES) break;
    }
    // Without this check, a load that never reached the state would leave the loop after 40 frames
    // and the checks below would say nothing about the step.
    ASSERT_TRUE(sawInitialZones);
    ASSERT_NE(level.GetLoadState(), LEVEL_LOAD_INITIAL_ZONES);
    const cZone* zone = level.GetZoneManager()->GetZone(0);
    ASSERT_NE(zone, nullptr);
    const tZoneOrganisation& contents = zone->GetContents();
    ASSERT_EQ(contents.mDynamicInstances.mCount, 2);
    // The flag word is masked before the comparison, so other run-time flags do not matter.
    EXPECT_EQ(contents.mDynamicInstances[0].mRunTimeFlags & ZONE_RUNTIME_SPAWNED, ZONE_RUNTIME_SPAWNED);
    EXPECT_EQ(contents.mDynamicInstances[1].mRunTimeFlags & ZONE_RUNTIME_SPAWNED, 0u);
    EXPECT_TRUE(level.GetStreamingLoader()->CheckIfPrioritiesAreUpToDate());
}

TEST_F(LevelTest, RunningOutOfMemoryEndsTheLoadOnlyWhileStreaming) {
    cLevel& level = MakeLevel();
    struct tCase {
        const char* mWhat;
        int32_t mPassWork[2];
        bool mClientWaits;
        int32_t mFramesBeforeShortage;
        int32_t mStateAfter;
    };
    const tCase cases[] = {
        // Frames: 1 first step, 2 zombie assets, 3 the rest of the first step, 4 to pass 1. The load
        // ends in the frame of the shortage: settled, and without a peer it runs at once.
        {"in pass 1", {5, 0}, false, 4, LEVEL_LOAD_FINISHED},
        {"in pass 2", {1, 5}, false, 6, LEVEL_LOAD_FINISHED},
        // Waiting for the host, a shortage must not send the load back to state 8.
        {"waiting for the peer", {0, 0}, true, 8, LEVEL_LOAD_NETWORK_READY},
    };
    for (const tCase& c : cases) {
        mClient = c.mClientWaits;
        mClientWaits = c.mClientWaits;
        ASSERT_TRUE(level.StartTransition(LEVEL_LABORATORY, true, 3, 0));
        // The level is reused from case to case. UpdateLoad has nothing to do for a level that
        // runs, so the flag left by the previous case is cleared.
        level.SetRunning(false);
        // The first step resets the streaming loader and would wipe the pass work, so that is set
        // after this frame. It counts as one of the frames before the shortage.
        RunLoad(1);
        level.GetStreamingLoader()->mPassWork[0] = c.mPassWork[0];
        level.GetStreamingLoader()->mPassWork[1] = c.mPassWork[1];
        RunLoad(c.mFramesBeforeShortage - 1);
        const int32_t before = level.GetLoadState();
        const int32_t warnings = level.GetWarningCount();
        // The texture heap runs short: its largest free block falls to 3.5 MB.
        const int32_t textureHeap = level.GetHeapIndex(cLevel::HEAP_SW_TEXTURE);
        const uint32_t largest = cMemSystem::GetLargestFree(textureHeap, 4);
        // Takes all but 3670016 bytes, which is 3.5 MB, of the largest free block. The load must
        // see the shortage in the next frame.
        void* filler = cMemSystem::Allocate(largest - 3670016u, MEM_PERM, textureHeap, MAP_MISC, "filler");
        ASSERT_NE(filler, nullptr);
        mNow += 1.0;
        const bool ends = c.mStateAfter == LEVEL_LOAD_FINISHED;
        // UpdateLoad returns true while the load goes on, so the two streaming cases expect false
        // and the one waiting for the host expects true.
        EXPECT_EQ(level.UpdateLoad(), !ends) << c.mWhat;
        EXPECT_EQ(level.GetLoadState(), c.mStateAfter) << c.mWhat << " from state " << before;
        EXPECT_EQ(level.GetWarningCount(), warnings + (ends ? 1 : 0)) << c.mWhat;
        if (ends) {
            // The cases still have passes of up to five frames of work open. Ending the load must
            // drop that work and not leave it for later.
            EXPECT_EQ(level.GetStreamingLoader()->mPassWork[0] + level.GetStreamingLoader()->mPassWork[1], 0)
                << c.mWhat;
        }
        // Out of memory counts as settled.
        EXPECT_EQ(level.IsLoadComplete(false, true, false), true) << c.mWhat;
        // Gives the block back, so that the next case starts with a whole texture heap.
        cMemSystem::Free(filler);
    }
    // Two of the three cases end by shortage and warn once each. The wait for the host adds no
    // warning.
    EXPECT_EQ(level.GetWarningCount(), 2);
    EXPECT_STREQ(level.GetWarning(0), "WE RAN OUT OF MEMORY!!!");
}

TEST_F(LevelTest, ALostPeerEndsTheWaitsForItAndTheLoadFinishes) {
    cLevel& level = MakeLevel();
    struct tCase {
        const char* mWhat;
        bool mClientWaits;
        bool mSyncPointStaysOpen;
        int32_t mWaitingState;
    };
    const tCase cases[] = {
        {"the client waits for its host", true, false, LEVEL_LOAD_NETWORK_READY},
        {"the sync point never completes", false, true, LEVEL_LOAD_SYNC_SENT},
    };
    // The smallest mesh that can be made: it only has to exist as the session's peer, and its
    // events are ignored.
    class cMesh : public cP2PConnMesh {
    public:
        void BroadcastEventCallback(const tBroadcastMessage&, const uint8_t*, int32_t) override {}
    } mesh;
    for (const tCase& c : cases) {
        mClient = true;
        mClientWaits = c.mClientWaits;
        tLevelServices services = level.GetServices();
        // Records that the sync point was sent and does nothing to complete it, so the load stays
        // in the state after sending.
        void (*keepOpen)(void*, int32_t) = [](void* t, int32_t) { Say(t, "SyncPoint 18"); };
        services.mSendSyncPoint = c.mSyncPointStaysOpen ? keepOpen : nullptr;
        level.SetServices(services);
        SetOnlineSessionState(false, &mesh);
        ASSERT_TRUE(level.StartTransition(LEVEL_LABORATORY, true, 3, 0));
        level.SetRunning(false);
        // Twenty frames are more than the load needs to reach its wait, so the state checked next
        // is where it is stuck and not one it passes through.
        RunLoad(20);
        EXPECT_EQ(level.GetLoadState(), c.mWaitingState) << c.mWhat;
        EXPECT_TRUE(level.UpdateLoad()) << c.mWhat;
        // Drops the peer, while mClient still says there is a client. The next update must finish
        // the load at once. It also removes the pointer to mesh from the global state before mesh
        // goes out of scope.
        SetOnlineSessionState(true, nullptr);
        EXPECT_FALSE(level.UpdateLoad()) << c.mWhat;
        EXPECT_TRUE(level.IsWorldLoaded()) << c.mWhat;
    }
}

TEST_F(LevelTest, AZoneRecordsItemIsLookedUpAmongTheItemDefinitions) {
    cLevel& level = MakeLevel();
    ASSERT_NE(level.GetZoneManager(), nullptr);
    cZoneServices& services = level.GetZoneManager()->GetServices();
    // Without item definitions nothing is missing.
    EXPECT_TRUE(services.HasItem("SampleCrate"));
    testsupport::cBorrowedItems items;
    auto crate = testsupport::MakeItem<cBaseItem>("SampleCrate");
    items.AddTopLevel(crate.get());
    // The service asks the current item manager at each call, so the definitions can be put in
    // after the level was made.
    cItemManager::SetInstance(&items);
    // A longer name that begins with a known one must not match, and neither an empty nor a null
    // name counts as known.
    const struct {
        const char* mName;
        bool mKnown;
    } cases[] = {{"SampleCrate", true}, {"SampleCrateX", false}, {"", false}, {nullptr, false}};
    for (const auto& c : cases)
        EXPECT_EQ(services.HasItem(c.mName), c.mKnown) << (c.mName != nullptr ? c.mName : "(null)");
    // The item manager is a local of this test and the level outlives it, so the global pointer is
    // cleared here.
    cItemManager::SetInstance(nullptr);
}

// The bulk types' and the streamed props' file answers name an item's merged archive alike, without
// its ".big": the item's "MergedFilename", else the dynamic props' folder by the item's name, none
// when the item uses none. A missing archive asserts; the streamed props' answer, asked on the
// loader's threads, knows only what the file information cache holds.
TEST_F(LevelTest, BothFileAnswersNameTheItemsMergedArchiveWithoutItsExtension) {
    testsupport::cFinalSwitch logging(0);
    cLevel& level = MakeLevel();
    ASSERT_NE(level.GetStreamingWorld(), nullptr);
    cStreamingWorldServices& services = level.GetStreamingWorld()->Services();
    // Says when the archive is written in relation to the mount: not at all, before it, or after
    // it. The last kind is on disk but not in the file information cache.
    enum class eArchive { MISSING, CACHED, WRITTEN_AFTER_THE_CACHE };
    const struct {
        const char* mName;
        const char* mMergedFilename;
        bool mNotUsed;
        eArchive mArchive;
        const char* mVisual;
        size_t mBulkAsserts;
        size_t mStreamedAsserts;
    } cases[] = {
        {"Crate", nullptr, false, eArchive::CACHED, "data/dynamicprops/Crate", 0, 0},
        {"Barrel", "data/shared/barrels", false, eArchive::CACHED, "data/shared/barrels", 0, 0},
        {"Tyre", nullptr, true, eArchive::MISSING, "", 0, 0},
        {"Bench", nullptr, false, eArchive::MISSING, "data/dynamicprops/Bench", 1, 1},
        {"Stool", nullptr, false, eArchive::WRITTEN_AFTER_THE_CACHE, "data/dynamicprops/Stool", 0, 1},
    };
    testsupport::cBorrowedItems items;
    // Owns the names that the items point to. It is declared before made, so the items are
    // destroyed first.
    std::vector<std::unique_ptr<cStringName>> mergedNames;
    std::vector<std::unique_ptr<cPhysicsItem>> made;
    for (const auto& c : cases) {
        auto item = testsupport::MakeItem<cPhysicsItem>(c.mName);
        const std::string model = std::string("data/models/") + c.mName;
        item->mAssetFilename.Set(model.c_str());
        // Every item gets its model file, so an assert in this test can only be about the merged
        // archive.
        Write((model + ".big").c_str(), "model");
        item->mMergedFileNotUsed = c.mNotUsed;
        if (c.mMergedFilename != nullptr) {
            mergedNames.push_back(std::make_unique<cStringName>(c.mMergedFilename));
            item->mMergedFilename = mergedNames.back().get();
        }
        if (c.mArchive == eArchive::CACHED) Write((std::string(c.mVisual) + ".big").c_str(), "archive");
        items.AddTopLevel(item.get());
        // Moving the pointer does not move the item, so the address already handed to items stays
        // valid.
        made.push_back(std::move(item));
    }
    // The mount falls between the two rounds of writing, which is what separates the cached
    // archives from the late one.
    MountData();
    for (const auto& c : cases)
        if (c.mArchive == eArchive::WRITTEN_AFTER_THE_CACHE)
            Write((std::string(c.mVisual) + ".big").c_str(), "archive");
    cItemManager::SetInstance(&items);
    for (size_t n = 0; n < made.size(); ++n) {
        const auto& c = cases[n];
        cAssertRecorder::Clear();
        tStreamedPropFiles bulk;
        EXPECT_TRUE(services.GetItemFiles(c.mName, &bulk)) << c.mName;
        EXPECT_STREQ(bulk.mMergedVisual, c.mVisual) << c.mName;
        EXPECT_EQ(cAssertRecorder::Count(), c.mBulkAsserts) << c.mName;

        cAssertRecorder::Clear();
        tStreamedPropDefinition definition;
        // The inner cast goes to the cBaseItem part first, and the outer one then changes only the
        // type. Reinterpreting the derived pointer directly would leave out any offset between the
        // two.
        definition.mItemDefinition =
            reinterpret_cast<const cItemDefinition*>(static_cast<const cBaseItem*>(made[n].get()));
        tStreamedPropFiles streamed;
        EXPECT_TRUE(services.GetStreamedPropFiles(definition, &streamed)) << c.mName;
        EXPECT_STREQ(streamed.mMergedVisual, c.mVisual) << c.mName;
        EXPECT_EQ(cAssertRecorder::Count(), c.mStreamedAsserts) << c.mName;
    }
    cItemManager::SetInstance(nullptr);
    // The names belong to mergedNames, so the items let go of them before they are destroyed.
    for (auto& item : made) item->mMergedFilename = nullptr;
    cAssertRecorder::Clear();
}

TEST_F(LevelTest, SetLevelRefusesIdsOutsideTheLevelTable) {
    cLevel& level = MakeLevel();
    // Sets a valid level first, the last of the test levels, so that the refused calls have an id
    // and a mask that they must leave alone.
    ASSERT_TRUE(level.SetLevel(LEVEL_TESTLEVEL_16, 1, 5, -1, 0));
    for (int32_t id : {-1, LEVEL_COUNT, 1000}) {
        EXPECT_FALSE(level.SetLevel(id, 2, 9, 9, 1)) << id;
        // A refused transition must not start a load either, so the state has to remain idle.
        EXPECT_FALSE(level.StartTransition(id, true, 9, 1)) << id;
        EXPECT_EQ(level.GetLevelId(), LEVEL_TESTLEVEL_16) << id;
        EXPECT_EQ(level.GetLevelInfo().mZoneMask, 5) << id;
        EXPECT_EQ(level.GetLoadState(), LEVEL_LOAD_IDLE) << id;
    }
}

TEST_F(LevelTest, TransitionsChooseTheArenaTheNightAndTheZoneMask) {
    cLevel& level = MakeLevel();
    struct tCase {
        const char* mWhat;
        int32_t mLevel;
        bool mHasMask;
        int32_t mMask;
        int32_t mHour;
        int32_t mMinigame;
        tLevelInfo mExpected;
    };
    // The mask is taken after the level has been swapped: level 9 without a mask becomes 4, so the
    // default is 4 * 16 = 64 and not 144. If 9 is the current minigame, its own mask 0x70 is used.
    // The second number is 1 for day and 2 for night; hour 18 is still day, and hour 6 is still
    // night.
    const tCase cases[] = {
        {"a minigame without its own mask plays in the arena", 9, false, 0, 12, 0, {4, 1, 64, -1, 0}},
        {"with a mask it keeps its level", 9, true, 7, 12, 0, {9, 1, 7, -1, 0}},
        {"the current minigame's mask", 9, false, 0, 12, 9, {4, 1, 0x70, -1, 0}},
        {"night after 18", 12, true, 1, 19, 0, {12, 2, 1, -1, 0}},
        {"night before 7", 12, true, 1, 6, 0, {12, 2, 1, -1, 0}},
        {"day at 18", 12, true, 1, 18, 0, {12, 1, 1, -1, 0}},
        {"never night in the minigame arena", 4, true, 1, 23, 0, {4, 1, 1, -1, 0}},
    };
    for (const tCase& c : cases) {
        mHour = c.mHour;
        mMinigameLevel = c.mMinigame;
        // Each row starts a new transition while the last one is still waiting to begin. No load
        // is run, so the state stays at the transition.
        ASSERT_TRUE(level.StartTransition(c.mLevel, c.mHasMask, c.mMask, 0)) << c.mWhat;
        const tLevelInfo& info = level.GetLevelInfo();
        EXPECT_EQ(info.mLevelId, c.mExpected.mLevelId) << c.mWhat;
        EXPECT_EQ(info.mTimeOfDay, c.mExpected.mTimeOfDay) << c.mWhat;
        EXPECT_EQ(info.mZoneMask, c.mExpected.mZoneMask) << c.mWhat;
        EXPECT_EQ(info.mAppliedZoneMask, -1) << c.mWhat;
        EXPECT_EQ(level.GetLoadState(), LEVEL_LOAD_TRANSITION) << c.mWhat;
    }
}

TEST_F(LevelTest, LevelKindTunables) {
    cLevel& level = MakeLevel();
    struct tCase {
        int32_t mLevel;
        int32_t mGameMode;
        float mLod;
        float mScale;
        bool mBig;
    };
    // The laboratory appears three times to show that game modes 6 and 7 make a level big which is
    // not big in mode 0. The big flag is separate from the other two values: the train battle is
    // big with a scale of 1.
    const tCase cases[] = {
        {LEVEL_ARENA_MINIGAMES, 0, 40.0f, 25.0f, true}, {LEVEL_KCOT_BATTLE, 0, 40.0f, 25.0f, true},
        {LEVEL_ARENA_KCOT, 0, 30.0f, 1.0f, false},      {LEVEL_BOSSBATTLE_TRAIN, 0, 30.0f, 1.0f, true},
        {LEVEL_SAFEHOUSE, 0, 40.0f, 1.0f, false},       {LEVEL_LABORATORY, 0, 30.0f, 1.0f, false},
        {LEVEL_LABORATORY, 6, 30.0f, 1.0f, true},       {LEVEL_LABORATORY, 7, 30.0f, 1.0f, true},
    };
    for (const tCase& c : cases) {
        mGameMode = c.mGameMode;
        // The flags carry 0x0200 in the upper byte. The load rewrites the low byte with the
        // big-level flag, and the last check shows that the upper byte is kept.
        ASSERT_TRUE(level.StartTransition(c.mLevel, true, 1, 0x0200));
        level.SetRunning(false);
        RunLoad();
        ASSERT_TRUE(level.IsWorldLoaded()) << c.mLevel;
        EXPECT_EQ(level.GetLodDistanceBase(), c.mLod) << c.mLevel;
        EXPECT_EQ(level.GetLoadDistanceScale(), c.mScale) << c.mLevel;
        EXPECT_EQ(level.IsBigLevel(), c.mBig) << c.mLevel;
        // A big level streams everything: its zones spawn every dynamic record and its loader
        // issues every request, whatever the distance.
        ASSERT_NE(level.GetStreamingWorld(), nullptr);
        EXPECT_EQ(level.GetStreamingWorld()->Services().IsLoadEverything(), c.mBig) << c.mLevel;
        ASSERT_NE(level.GetZoneManager(), nullptr);
        EXPECT_EQ(level.GetZoneManager()->GetServices().IsLoadEverything(), c.mBig) << c.mLevel;
        EXPECT_EQ(level.GetLevelInfo().mFlags & 0xFF00u, 0x0200u) << c.mLevel;
    }
}

TEST_F(LevelTest, IsLoadCompleteWaitsForTheZonesTheLoadersAndTheTextures) {
    cLevel& level = MakeLevel();
    ASSERT_TRUE(level.SetLevel(LEVEL_LABORATORY, 1, 6, 6, 0));
    // The base case: the wanted and the applied mask are both 6 and nothing is pending. Each row
    // below departs from this state.
    EXPECT_TRUE(level.IsLoadComplete(true, false, true));
    struct tCase {
        const char* mWhat;
        int32_t mApplied;
        bool mLoaderPriorities;
        bool mUnloaderPriorities;
        int32_t mUnloaderPending;
        int32_t mOutOfMemory;
        int32_t mTextures;
        bool mWaitForTextures;
        bool mAcceptOutOfMemory;
        bool mComplete;
    };
    const tCase cases[] = {
        {"the applied mask differs, everything idle", 2, true, true, 0, 0, 0, false, true, false},
        {"the streaming loader's priorities are old", 6, false, true, 0, 0, 0, false, true, false},
        {"the unloader's priorities are old", 6, true, false, 0, 0, 0, false, true, false},
        {"the unloader has work", 6, true, true, 1, 0, 0, false, true, false},
        {"out of memory, accepted", 6, true, true, 1, 2, 0, false, true, true},
        {"out of memory, not accepted", 6, true, true, 1, 2, 0, false, false, false},
        {"textures pending, waited for", 6, true, true, 0, 0, 3, true, false, false},
        {"textures pending, not waited for", 6, true, true, 0, 0, 3, false, false, true},
    };
    for (const tCase& c : cases) {
        // Every row sets all the inputs again, so no row depends on what the one before it left.
        ASSERT_TRUE(level.SetLevel(LEVEL_LABORATORY, 1, 6, c.mApplied, 0));
        level.GetStreamingLoader()->mPrioritiesUpToDate = c.mLoaderPriorities;
        level.GetUnloader()->mPrioritiesUpToDate = c.mUnloaderPriorities;
        level.GetUnloader()->mPending = c.mUnloaderPending;
        level.GetUnloader()->mOutOfMemoryLevel = c.mOutOfMemory;
        level.GetTextureManager()->mPendingTextures = c.mTextures;
        // A shortage counts as complete only if the caller accepts it. The two rows for it differ
        // in that argument alone, and in both the unloader still has work.
        EXPECT_EQ(level.IsLoadComplete(c.mWaitForTextures, c.mAcceptOutOfMemory, false), c.mComplete) << c.mWhat;
    }
    // Finishing a load while the load and decompression heap is vacated asserts.
    level.SetLoadAndDecompHeapVacatingMode(true);
    // The third argument says that a load is being finished. The calls in the loop pass false
    // there and so do not test this condition.
    level.IsLoadComplete(false, false, true);
    EXPECT_TRUE(cAssertRecorder::Saw("this could lead to hangs"));
    // The loader starts no read meanwhile: it hears of the mode from the level.
    ASSERT_NE(level.GetAsyncLoader(), nullptr);
    EXPECT_TRUE(level.GetAsyncLoader()->IsLoadAndDecompHeapVacating());
    level.SetLoadAndDecompHeapVacatingMode(false);
    EXPECT_FALSE(level.GetAsyncLoader()->IsLoadAndDecompHeapVacating());
}

TEST_F(LevelTest, TheFocusFollowsMovesAboveATenthAndSmoothsItsVelocity) {
    cLevel& level = MakeLevel();
    mNow = 10.0;
    level.UpdateStreamingFocus();
    // Kept so that the ignored move can be shown to leave the time alone as well as the position.
    const float time = level.GetFocusTime();
    // A move of 0.03 on each axis (0.09 in all) is not followed; 0.05 on each (0.15) is.
    mTarget = COORD3(0.03f, 0.03f, 0.03f);
    mNow = 10.1;
    level.UpdateStreamingFocus();
    EXPECT_EQ(level.GetFocus(), COORD3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(level.GetFocusTime(), time);
    mTarget = COORD3(0.05f, 0.05f, 0.05f);
    // The clock has not moved since the ignored call. It is the larger distance, measured from the
    // focus still at the origin, that makes this move count.
    level.UpdateStreamingFocus();
    EXPECT_EQ(level.GetFocus(), mTarget);
    EXPECT_FLOAT_EQ(level.GetFocusTime(), 10.1f);

    struct tCase {
        float mMove;
        float mVelocityStep;  // 0.2 x move / max(4, move / 4)
    };
    // For a move of 40 the divisor is max(4, 10) = 10, so 0.2 * 40 / 10 = 0.8. For 8 it is max(4,
    // 2) = 4, so 0.2 * 8 / 4 = 0.4. One row thus takes each side of the maximum.
    const tCase cases[] = {{40.0f, 0.8f}, {8.0f, 0.4f}};
    for (const tCase& c : cases) {
        delete mLevel;
        // The new level is made a second before its first sample, so the later samples are
        // measured from a known time and from the origin.
        mNow = 19.0;
        cLevel& fresh = MakeLevel();
        mTarget = COORD3(0.0f, 0.0f, 0.0f);
        mNow = 20.0;
        fresh.UpdateStreamingFocus();
        mNow = 20.25;
        mTarget = COORD3(c.mMove, 0.0f, 0.0f);
        mCameraForward = COORD3(0.0f, 5.0f, -2.0f);
        fresh.UpdateStreamingFocus();
        EXPECT_NEAR(fresh.GetVelocity().x, c.mVelocityStep, 1e-5f) << c.mMove;
        EXPECT_NEAR(fresh.GetSpeed(), c.mMove / 0.25f, 1e-3f) << c.mMove;
        // The look-ahead is ten velocity steps in front of the focus: 40 + 8 = 48 for the first
        // row and 8 + 4 = 12 for the second.
        EXPECT_NEAR(fresh.GetLookAhead().x, c.mMove + 10.0f * c.mVelocityStep, 1e-4f) << c.mMove;
        // The factor is 2.4 for the first row and 1.2 for the second. Its half-way value lies
        // midway between it and 1, so 1.7 and 1.1.
        const float f = 3.0f * c.mVelocityStep;
        EXPECT_NEAR(fresh.GetSpeedFactor(), f, 1e-5f) << c.mMove;
        EXPECT_NEAR(fresh.GetSpeedFactorInverse(), 1.0f / f, 1e-5f) << c.mMove;
        EXPECT_NEAR(fresh.GetSpeedFactorHalf(), (f + 1.0f) / 2.0f, 1e-5f) << c.mMove;
        // The camera looks along (0, 5, -2). The height is dropped before the vector is
        // normalised, which leaves (0, 0, -1).
        EXPECT_EQ(fresh.GetFacing(), COORD3(0.0f, 0.0f, -1.0f)) << c.mMove;
        // Samples are at least 0.2 s apart: a move sooner leaves the velocity as it is.
        mNow = 20.3;
        mTarget = COORD3(c.mMove + 5.0f, 0.0f, 0.0f);
        // Only 0.05 s have passed since the last sample, and dividing by so short a time would
        // make the velocity jump.
        fresh.UpdateStreamingFocus();
        EXPECT_NEAR(fresh.GetVelocity().x, c.mVelocityStep, 1e-5f) << c.mMove;
    }
    // Standing still faces along x.
    delete mLevel;
    // The camera still points along (0, 5, -2) from the loop above, so a facing along x shows that
    // the camera is not used while the focus stands still.
    cLevel& still = MakeLevel();
    mTarget = COORD3(0.0f, 0.0f, 0.0f);
    still.UpdateStreamingFocus();
    EXPECT_EQ(still.GetFacing(), COORD3(1.0f, 0.0f, 0.0f));
}

TEST_F(LevelTest, RendersOnlyWhileRunningAndUnloadsBackToNoLevel) {
    cLevel& level = MakeLevel();
    const int32_t stackBefore = cMemSystem::GetResourceHeap(0);
    // With no level running, Render must return before it pushes any view state.
    level.Render(0);
    EXPECT_EQ(cSubmitRender::Instance().CountCalls(eSubmitCall::PushViewRenderState), 0);

    // Unloading with no level releases the per-frame state only.
    level.Unload();
    EXPECT_EQ(level.GetZoneManager()->mReleases, 0);
    EXPECT_EQ(level.GetUnloader()->mResets, 0);

    // A load cut short in its first step gives its heap stacks back.
    ASSERT_TRUE(level.StartTransition(LEVEL_ARENA_BACKSTAGE, true, 1, 0));
    RunLoad(1);
    EXPECT_NE(cMemSystem::GetResourceHeap(0), stackBefore);
    level.Unload();
    EXPECT_EQ(cMemSystem::GetResourceHeap(0), stackBefore);

    ASSERT_TRUE(level.StartTransition(LEVEL_ARENA_BACKSTAGE, true, 1, 0));
    RunLoad();
    ASSERT_TRUE(level.IsWorldLoaded());
    const float box[6] = {0, 0, 0, 1, 1, 1};
    // The octree has its root by now, so it can take an object for the render to query.
    ASSERT_NE(level.GetOctree().AddObject(box, 0, 7, 1), OCTREE_NO_NODE);
    level.Render(3);
    EXPECT_EQ(level.GetQueryCount(), 1);
    const cSubmitRender& render = cSubmitRender::Instance();
    EXPECT_EQ(render.CountCalls(eSubmitCall::PushViewRenderState), 1);
    EXPECT_EQ(render.CountCalls(eSubmitCall::PopViewRenderState), 1);
    // Push and pop must balance. A depth other than 0 would leak this view's state into whatever
    // is drawn next.
    EXPECT_EQ(render.GetViewRenderStateDepth(), 0);
    EXPECT_EQ(level.GetZoneManager()->mRenders, 1);

    // Drops the records of the two loads, so that the comparison below sees the calls of the
    // unload alone.
    mCalls.clear();
    level.OnLevelTransitionFinishing();
    EXPECT_EQ(cMemSystem::GetResourceHeap(0), stackBefore);
    EXPECT_EQ(level.GetLevelId(), LEVEL_NONE);
    EXPECT_FALSE(level.IsWorldLoaded());
    EXPECT_EQ(level.GetZoneManager()->mReleases, 2);  // the cut-short load and this one
    EXPECT_EQ(level.GetHeapIndex(cLevel::HEAP_PROP_AUDIO), -1);
    EXPECT_EQ(mCalls, (std::vector<std::string>{"ReleaseLevelAssets", "SetAudioHeap 5 none"}));
    // The octree's root, made with the level's load in the level's memory, goes with the level.
    EXPECT_EQ(level.GetOctree().GetRoot(), nullptr);
    // The count of pushes stays at 1, so this second render did nothing.
    level.Render(3);
    EXPECT_EQ(render.CountCalls(eSubmitCall::PushViewRenderState), 1);

    // The environment's shutdown first shuts streaming down.
    tLevelServices services = level.GetServices();
    services.mResetAssetMember = [](void* c) { Say(c, "ResetAssetMember"); };
    level.SetServices(services);
    // The creator has already been reset during this test, so the check looks for one more and not
    // for a fixed number.
    const int32_t resets = level.GetObjectCreator()->GetResets();
    level.ShutdownStreaming();
    EXPECT_EQ(mCalls.back(), "ResetAssetMember");
    EXPECT_EQ(level.GetObjectCreator()->GetResets(), resets + 1);
}

// The bulk props a frame collected for a viewport that frame did not draw are not drawn into the
// next frame's viewport: each frame's views start the collection afresh.
TEST_F(LevelTest, EachFramesViewsStartTheBulkCollectionAfresh) {
    cLevel& level = MakeLevel();
    rendertesting::cNullRenderObject renderObject;
    cSubmitRender& render = cSubmitRender::Instance();
    // The model and the texture set are registered by hand under the chair's name, so the bulk
    // type can be loaded without files.
    render.CreateModel(nullptr, 0, "Chair_1.big", 3, 0);
    render.GetTextureSetManager()->AllocateTextureSet("Chair_1", 0);
    testsupport::cBorrowedItems items;
    auto chair = testsupport::MakeItem<cPhysicsItem>("Chair_1");
    chair->mAssetFilename.Set("Chair_1");
    chair->mMergedFileNotUsed = true;
    items.AddTopLevel(chair.get());
    cItemManager::SetInstance(&items);
    cPropInstanceRenderer& bulk = *level.GetPropInstanceRenderer();
    cBulkRenderer::Instance().Clear();
    bulk.LoadForLevel(LEVEL_CORVANE_CASINO, "");
    // The definitions are needed only while the types are loaded. The manager is taken out at
    // once, as it is a local of this test.
    cItemManager::SetInstance(nullptr);
    ASSERT_EQ(bulk.FindType("Chair_1"), 0);
    tViewList views;
    views.mCount = 3;
    // Frame 1 sees a chair in viewport 2 but draws viewport 0 only.
    level.SetFrameViews(&views);
    // Bit 2 stands for viewport 2 and the draw below asks for bit 0, so the masks do not meet and
    // the chair stays collected but not drawn.
    ASSERT_TRUE(bulk.AddInstance(0, nullptr, 1u << 2, 0, 0, 0, 0, 0));
    bulk.DrawAll(1u << 0, true);
    level.SetFrameViews(nullptr);
    EXPECT_EQ(cBulkRenderer::Instance().GetDrawCount(), 0);
    // Frame 2 sees a chair in viewport 0 only and draws every viewport: one draw.
    level.SetFrameViews(&views);
    ASSERT_TRUE(bulk.AddInstance(0, nullptr, 1u << 0, 0, 0, 0, 0, 0));
    bulk.DrawAll(0xFFFFFFFFu, true);
    level.SetFrameViews(nullptr);
    ASSERT_EQ(cBulkRenderer::Instance().GetDrawCount(), 1);
    // A mask of 1 is viewport 0 alone. With the old chair still there, bit 2 would turn up as
    // well, in this draw or in a second one.
    EXPECT_EQ(cBulkRenderer::Instance().GetDraw(0)->mViewportMask, 1u);
    // The renderer belongs to the level and outlives this test's null render object and chair, so
    // it lets go of its types here.
    bulk.Release();
}

TEST_F(LevelTest, TheAutomaticTestWalksTheLevelOnceStreamingSettles) {
    cLevel& level = MakeLevel();
    const float bounds[6] = {0.0f, 0.0f, 0.0f, 2.5f, 10.0f, 1.0f};
    // The bounds are written straight into the zone manager, which gives the walk a small box
    // without needing a zone list.
    for (int32_t i = 0; i < 6; ++i) level.GetZoneManager()->mLevelBounds[i] = bounds[i];
    ASSERT_TRUE(level.StartTransition(LEVEL_LABORATORY, true, 1, 0));
    RunLoad();
    ASSERT_TRUE(level.IsWorldLoaded());
    testing::internal::CaptureStdout();
    // The walk goes over whole numbers. A largest x of 2.5 starts it at 2 and a step of 1.5
    // advances it by 1, so x runs 2, 1, 0 at z = 1 and again at z = 0, six stops in all. The
    // height is the middle of 0 and 10.
    level.StartAutomaticTest(1.5f);
    EXPECT_EQ(level.GetFocus(), COORD3(2.0f, 5.0f, 1.0f));
    // Not settled: the test waits.
    level.GetUnloader()->mPending = 1;
    level.Update(0.1f);
    EXPECT_EQ(level.GetAutomaticTestPosition(), COORD3(2.0f, 5.0f, 1.0f));
    level.GetUnloader()->mPending = 0;
    // The limit of 20 frames leaves room for the six stops and still ends the loop if the walk
    // gets stuck.
    for (int32_t frame = 0; frame < 20 && level.IsAutomaticTestRunning(); ++frame) level.Update(0.1f);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(level.IsAutomaticTestRunning());
    size_t at = 0;
    // Each step reports the texture heap as the unloader measured it.
    char memory[64];
    // Formats the expected text from the unloader's own figures, because the amounts depend on the
    // heap and not on the test.
    std::snprintf(memory, sizeof(memory), " %dkb/%dkb\n", level.GetUnloader()->GetUsedKilobytes(),
                  level.GetUnloader()->GetAvailableKilobytes());
    for (std::string line : {std::string("-------------- Streaming World Automatic Test ("),
                             "( 2, 5, 1)" + std::string(memory), "( 1, 5, 1)" + std::string(memory),
                             "( 0, 5, 1)" + std::string(memory), "( 2, 5, 0)" + std::string(memory),
                             "( 1, 5, 0)" + std::string(memory), "( 0, 5, 0)" + std::string(memory),
                             std::string("-------------- The end (")}) {
        // Each search starts behind the last hit, so the stops have to be reported in walking
        // order.
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << log;
        at = found + 1;
    }
}

TEST(LevelSerialise, WritesTheLevelIdAndReadsAValidOneIntoTheUserRecordsLevelToLoad) {
    cLevel saved;
    ASSERT_TRUE(saved.SetLevel(LEVEL_CROWN_POINT, 1, -1, -1, 0));
    uint8_t buffer[4] = {};
    cAIMemoryStream writer(buffer, sizeof(buffer), false);
    uint32_t position = 0;
    ASSERT_TRUE(saved.Serialise(&writer, &position, 0));
    // The stream holds nothing but the id, as four bytes with the lowest first. The level's id
    // fits in the first byte.
    EXPECT_EQ(position, 4u);
    EXPECT_EQ(buffer[0], LEVEL_CROWN_POINT);

    // A save file's read is a game-mode record that is applied; the in-place restores are a cinematic's
    // snapshot (applied, no game-mode record) and the state carried across a level change.
    constexpr uint32_t APPLY = 0x40000u;
    // The level to load is set only for this combination. Leaving out the record flag, or adding
    // the arriving-party flag, makes it one of the restores below.
    constexpr uint32_t SAVE_READ = cAIManager::GAME_MODE_RECORD | APPLY;
    constexpr uint32_t CINEMATIC_RESTORE = APPLY;
    constexpr uint32_t LEVEL_CHANGE_RESTORE = cAIManager::GAME_MODE_RECORD | APPLY | cLevel::SERIALISE_ARRIVING_PARTY;
    const struct {
        int32_t mId;
        uint32_t mFlags;
        bool mResult, mToLoad;
    } cases[] = {{LEVEL_CROWN_POINT, SAVE_READ, true, true},
                 {1, SAVE_READ, true, true},
                 {82, SAVE_READ, true, true},
                 {0, SAVE_READ, false, false},
                 {83, SAVE_READ, false, false},
                 {-1, SAVE_READ, false, false},
                 {LEVEL_CROWN_POINT, CINEMATIC_RESTORE, true, false},
                 {0, CINEMATIC_RESTORE, true, false},
                 {LEVEL_CROWN_POINT, LEVEL_CHANGE_RESTORE, true, false},
                 {0, LEVEL_CHANGE_RESTORE, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mId << " flags " << std::hex << c.mFlags);
        ResetLocalUserRecords();
        tLocalUserRecord& user = *GetLocalUserRecord(0);
        user.mHasStartLevel = false;
        // A level that no row reads from the stream, so any unwanted write to the record shows.
        user.mStartLevel = LEVEL_SAFEHOUSE;
        cLevel restored;
        ASSERT_TRUE(restored.SetLevel(LEVEL_MAIN_MENU, 1, -1, -1, 0));
        const uint32_t word = static_cast<uint32_t>(c.mId);
        // Writes the id lowest byte first, as the writer did above. Going through an unsigned word
        // makes -1 four bytes of 0xFF.
        for (int32_t i = 0; i < 4; ++i) buffer[i] = static_cast<uint8_t>(word >> (8 * i));
        cAIMemoryStream reader(buffer, sizeof(buffer), true);
        position = 0;
        EXPECT_EQ(restored.Serialise(&reader, &position, c.mFlags), c.mResult);
        EXPECT_EQ(position, 4u) << "the id is always taken from the stream";
        EXPECT_EQ(user.mStartLevel, c.mToLoad ? c.mId : LEVEL_SAFEHOUSE);
        EXPECT_EQ(user.mHasStartLevel, c.mToLoad);
        // The running level stays what it is.
        EXPECT_EQ(restored.GetLevelId(), LEVEL_MAIN_MENU);
    }
    // The user records are global, so the last row's values are cleared for the tests that follow.
    ResetLocalUserRecords();
}

// Global, because the drawing callback captures nothing and has no context argument to reach a
// fixture by.
std::vector<std::string> gDebugLines;

TEST_F(LevelTest, TheStreamingDebugDisplayGrowsWithItsLevel) {
    cLevel& level = MakeLevel();
    ASSERT_TRUE(level.StartTransition(LEVEL_LABORATORY, true, 1, 0));
    RunLoad();
    // The text is copied into a string at once, since the pointer need not stay valid after the
    // call.
    auto record = [](float, float, const float*, float, const char* text) { gDebugLines.push_back(text); };
    struct tCase {
        int32_t mLevel;
        std::vector<std::string> mStarts;
    };
    // Each display level repeats the lines of the one below and adds its own: 4, then 6, then 8
    // lines. The 22528kb of the audio heap are the 22 MB of an ordinary level. One node and no
    // objects means the octree has just its root.
    const tCase cases[] = {
        {1, {"MEM : ", "SW Heap : ", "SW Audio : 0kb / 22528kb", "Decomp[ ]"}},
        {2,
         {"MEM : ", "SW Heap : ", "SW Audio : ", "Decomp[ ]", "Nodes : 1 ( 1, 0, 0, 0, 0, 0,)",
          "Objects : 0 ( 0, 0, 0, 0, 0, 0,)"}},
        {3,
         {"MEM : ", "SW Heap : ", "SW Audio : ", "Decomp[ ]", "Nodes : ", "Objects : ", "Pace : 0, Speed : 0.0",
          "Time : "}},
    };
    for (const tCase& c : cases) {
        level.SetStreamingDebug(c.mLevel);
        // The lines add up over calls, so they are cleared before each render.
        gDebugLines.clear();
        level.RenderStreamingDebug(record);
        // Has to stop the test when it fails, because the loop below uses the same index for both
        // lists.
        ASSERT_EQ(gDebugLines.size(), c.mStarts.size()) << c.mLevel;
        for (size_t i = 0; i < c.mStarts.size(); ++i)
            EXPECT_EQ(gDebugLines[i].rfind(c.mStarts[i], 0), 0u) << gDebugLines[i] << " / " << c.mStarts[i];
    }
    // Not settled: it says so.
    level.GetUnloader()->mPending = 1;
    gDebugLines.clear();
    level.RenderStreamingDebug(record);
    // Compared as a whole line and not by its start, since this message has no changing part.
    EXPECT_NE(std::find(gDebugLines.begin(), gDebugLines.end(), "LOADING"), gDebugLines.end());
}

}  // namespace

// The lighting manager over volumes of the scene's layout and tables of a data archive of our own: the
// tables a level's volumes bring (shared files, override tables, the default entry), the hour blend, the
// volume query and the cross-fade between tables (as a table of cases), cinematic mode, table selection
// and the cinematic light override; the colour-cube slots' requests, completions and step on the main
// view's block.
#include "source/common/render/lightingmanager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/datafilemanager.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/render/colourcubes.h"
#include "source/common/render/postprocess.h"
#include "tools/bigpack/bigpack.h"
#include "tools/renderdata/renderdata.h"

namespace {

// Four quads side by side along x (each 10 wide, z from -10 to 10), and one over the right half of the
// second: A and B have their own tables, C overlaps B with a third, D shares A's file from another folder.
constexpr const char LAYOUT[] = R"(
cPolygonLarge QuadA { NumVertex = 4 Vertex0 = "0,0,-10" Vertex1 = "10,0,-10" Vertex2 = "10,0,10" Vertex3 = "0,0,10" }
cPolygonLarge QuadB { NumVertex = 4 Vertex0 = "10,0,-10" Vertex1 = "20,0,-10" Vertex2 = "20,0,10" Vertex3 = "10,0,10" }
cPolygonLarge QuadC { NumVertex = 4 Vertex0 = "15,0,-10" Vertex1 = "20,0,-10" Vertex2 = "20,0,10" Vertex3 = "15,0,10" }
cPolygonLarge QuadD { NumVertex = 4 Vertex0 = "30,0,-10" Vertex1 = "40,0,-10" Vertex2 = "40,0,10" Vertex3 = "30,0,10" }
cLightContextVolume VolumeA { QuadName = "QuadA" ContextFileName = "a.csv" }
cLightContextVolume VolumeB { QuadName = "QuadB" ContextFileName = "lighting/b.csv" }
cLightContextVolume VolumeC { QuadName = "QuadC" ContextFileName = "c.csv" }
cLightContextVolume VolumeD { QuadName = "QuadD" ContextFileName = "elsewhere/a.csv" }
cLightContextVolume VolumeNoShape { QuadName = "NoSuchQuad" ContextFileName = "c.csv" }
)";
const COORD3 IN_A(5.0f, 50.0f, 0.0f);  // high above: the test is in plan
const COORD3 IN_B(12.0f, 0.0f, 0.0f);
const COORD3 IN_B_AND_C(17.0f, 0.0f, 0.0f);
const COORD3 IN_D(35.0f, 0.0f, 0.0f);
const COORD3 OUTSIDE(-50.0f, 0.0f, 0.0f);

std::string Table(float fogStart, int32_t cube) {
    return "x\nmFogStart," + std::to_string(fogStart) + ",\nmColourCubeIdx," + std::to_string(cube) + ",\n";
}
std::string Path(const char* file) { return std::string("data/datafile/shader_settings/") + file; }

// A game scene over a running level, a data archive of tables and the scene's layout.
class LightingManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        mSavedFolder = std::filesystem::current_path();
        std::filesystem::current_path(mFolder.Path());
        InitThreads();
        ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
        // The layout's objects come from the game object factory.
        if (cGameObjectFactory::Instance() == nullptr) mOwnFactory = cGameObjectFactory::CreateInstance() != nullptr;
        mLevel.SetRunning(true);
        mLevel.SetLevel(5, 1, -1, -1, 0);
        cLevel::SetInstance(&mLevel);
        cTimeManager::SetDebugHour(12);
        gLightContextVolumesOn = 1;
        gCinematicLightOverride = tCinematicLightOverride{};
    }
    void TearDown() override {
        cTimeManager::SetDebugHour(-1);
        cLightingManager::sFadeSeconds = 3.0f;
        gCinematicLightOverride = tCinematicLightOverride{};
        cLevel::SetInstance(nullptr);
        Scene().GetLayoutObjectManager()->Clear();
        if (mOwnFactory) cGameObjectFactory::DestroyInstance();
        cDataFileManager::DestroyInstance();
        cFileSystem::Shutdown();
        ShutdownThreads();
        std::filesystem::current_path(mSavedFolder);
    }
    void OpenArchive(const std::vector<std::pair<const char*, std::string>>& tables) {
        std::vector<bigpack::tEntry> entries;
        for (const auto& [name, text] : tables) entries.push_back({name, {text.begin(), text.end()}, 0});
        std::filesystem::create_directories("data");
        ASSERT_TRUE(bigpack::WriteArchive(mFolder.File("data/datafile.big"), entries));
        ASSERT_NE(cDataFileManager::CreateInstance("data/datafile.big"), nullptr);
    }
    void LoadLayout(const char* text) {
        const char* cursor = text;
        ASSERT_TRUE(Scene().GetLayoutObjectManager()->ParseFile(text, &cursor, nullptr, 0, "layout"));
    }
    // The standard level: the layout above over tables a (fog 10, cube 1), b (20, cube 2), c (30), and
    // b's override (25).
    void LoadStandardLevel() {
        ASSERT_NO_FATAL_FAILURE(OpenArchive({{"a.csv", Table(10, 1)},
                                             {"b.csv", Table(20, 2)},
                                             {"b.override.csv", Table(25, 2)},
                                             {"c.csv", Table(30, 0)}}));
        ASSERT_NO_FATAL_FAILURE(LoadLayout(LAYOUT));
        Lighting().LoadLevel();
    }
    // One scene frame of that length with the main camera there.
    void Frame(const COORD3& camera, float seconds = 0.2f) {
        mWorld.Game().GetViewport(cGame::MAIN_VIEWPORT)->GetCamera().mPosition = camera;
        Scene().Update(seconds);
    }
    cScene& Scene() { return mWorld.Scene(); }
    cLightingManager& Lighting() { return *Scene().GetLightingManager(); }
    static float Fog() { return gCurrentLightingSettings.mFogStart; }

    testsupport::cTempFolder mFolder;
    std::filesystem::path mSavedFolder;
    gametest::cGameWorld mWorld;
    cLevel mLevel;
    bool mOwnFactory = false;
};

TEST_F(LightingManagerTest, ALevelWithoutVolumesLightsByTheTestTableUnlessTheGameSwitchesItOff) {
    std::string hourly = "name,0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23\nmFogStart";
    for (int32_t hour = 0; hour < 24; ++hour) hourly += "," + std::to_string(hour * 10);
    ASSERT_NO_FATAL_FAILURE(OpenArchive({{"table_lighting_test.csv", hourly + ",\n"}}));
    struct tCase {
        uint8_t mSwitch;
        int32_t mDebugHour;
        float mFog;
    };
    const tCase cases[] = {{0, 5, 50.0f}, {0, 12, 120.0f}, {1, 5, 40.0f}};
    for (const tCase& c : cases) {
        mWorld.Game().mTestLightingTableOff = c.mSwitch;
        cTimeManager::SetDebugHour(c.mDebugHour);
        Lighting().LoadLevel();
        ASSERT_EQ(Lighting().GetEntryCount(), 1);
        EXPECT_EQ(Lighting().GetEntry(0).mIsDefault, 1);
        EXPECT_EQ(Lighting().GetTableCount(), 1);
        EXPECT_FALSE(Lighting().HasVolumes());
        EXPECT_EQ(Lighting().GetTransitionState(), cLightingManager::TRANSITION_STEADY) << "the first update ran";
        EXPECT_FLOAT_EQ(Fog(), c.mFog) << int(c.mSwitch) << " " << c.mDebugHour;
        EXPECT_EQ(Lighting().GetMaxShadowCascades(), 4);
    }
    Lighting().UnloadLevel();
    EXPECT_EQ(Lighting().GetTableCount(), 0);
    EXPECT_EQ(Lighting().GetEntryCount(), 0);
    EXPECT_EQ(Lighting().GetMaxShadowCascades(), 0);
}

TEST_F(LightingManagerTest, VolumesNumberTheirTablesByFirstAppearanceWithOverrideTablesAfter) {
    ASSERT_NO_FATAL_FAILURE(LoadStandardLevel());
    cLightingManager& lighting = Lighting();
    ASSERT_EQ(lighting.GetEntryCount(), 5);
    EXPECT_TRUE(lighting.HasVolumes());
    const int32_t tables[5] = {0, 1, 2, 0, 2};
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(lighting.GetEntry(i).mTable, tables[i]) << i;
    EXPECT_STREQ(lighting.GetEntry(1).mName.GetText(), "VolumeB");
    EXPECT_EQ(lighting.GetEntry(4).mVolume, nullptr);
    // a, b and c once each, then b's override.
    ASSERT_EQ(lighting.GetTableCount(), 4);
    EXPECT_EQ(lighting.GetTable(0).mKey, HashTextCrc(Path("a.csv").c_str()));
    EXPECT_EQ(lighting.GetTable(1).mKey, HashTextCrc(Path("b.csv").c_str()));
    EXPECT_EQ(lighting.GetTable(1).mOverrideTable, 3);
    EXPECT_EQ(lighting.GetTable(0).mOverrideTable, -1);
    EXPECT_FLOAT_EQ(lighting.GetTable(3).mHours[0].mFogStart, 25.0f);
    cLightingSettings out;
    lighting.GetHourBlend(1, 3, 0.5f, out);
    EXPECT_FLOAT_EQ(out.mFogStart, 20.0f);
    lighting.mUseOverrides = 1;
    lighting.GetHourBlend(1, 3, 0.5f, out);
    EXPECT_FLOAT_EQ(out.mFogStart, 25.0f);
    lighting.mUseOverrides = 0;

    EXPECT_TRUE(lighting.SelectTable(HashTextCrc(Path("c.csv").c_str())));
    EXPECT_EQ(lighting.GetSelectedTable(), 2);
    EXPECT_FALSE(lighting.SelectTable(HashTextCrc("data/datafile/shader_settings/none.csv")));
    EXPECT_EQ(lighting.GetSelectedTable(), 0);
}

TEST_F(LightingManagerTest, TheTwentySixthFileLightsByTableZeroAndTableDataIsKeptInBounds) {
    std::string layout =
        "cPolygonLarge Quad { NumVertex = 4 Vertex0 = \"0,0,0\" Vertex1 = \"1,0,0\" "
        "Vertex2 = \"1,0,1\" Vertex3 = \"0,0,1\" }\n";
    std::vector<std::pair<const char*, std::string>> files;
    static std::vector<std::string> names;
    names.clear();
    for (int32_t i = 0; i < 26; ++i) names.push_back("t" + std::to_string(i) + ".csv");
    for (int32_t i = 0; i < 26; ++i) {
        layout += "cLightContextVolume V" + std::to_string(i) + " { QuadName = \"Quad\" ContextFileName = \"" +
                  names[i] + "\" }\n";
        // Cube numbers past 31 and cascades past 4 come from the tables, and are read 0 and 4.
        files.push_back({names[i].c_str(), "x\nmNumActiveShadowCascades,9,\nmColourCubeIdx,40,\n"});
    }
    ASSERT_NO_FATAL_FAILURE(OpenArchive(files));
    ASSERT_NO_FATAL_FAILURE(LoadLayout(layout.c_str()));
    Lighting().LoadLevel();
    EXPECT_EQ(Lighting().GetTableCount(), cLightingManager::MAX_TABLE_FILES);
    EXPECT_EQ(Lighting().GetEntry(24).mTable, 24);
    EXPECT_EQ(Lighting().GetEntry(25).mTable, 0);
    EXPECT_EQ(Lighting().GetMaxShadowCascades(), cLightingManager::MAX_SHADOW_CASCADES);
    EXPECT_EQ(Lighting().GetTable(3).mHours[7].mColourCubeIdx, 0);
}

// The cross-fade from the current table to the one volume the camera enters: its steps, what holds it
// and what starts none.
TEST_F(LightingManagerTest, TheCrossFadeReachesItsTargetOnTheNinetiethAdvancingUpdateAndEndsOnTheNinetyFirst) {
    ASSERT_NO_FATAL_FAILURE(LoadStandardLevel());
    cLightingManager& lighting = Lighting();
    Frame(IN_A);
    ASSERT_EQ(lighting.GetCurrentTable(), 0);
    ASSERT_FLOAT_EQ(Fog(), 10.0f);
    Frame(IN_B);
    ASSERT_EQ(lighting.GetTransitionState(), cLightingManager::TRANSITION_FADING);
    EXPECT_EQ(lighting.GetTargetTable(), 1);
    EXPECT_FLOAT_EQ(Fog(), 10.0f) << "the fade starts with the next update";
    // Frames of any length; a loading cube slot holds the fade where it is.
    for (int32_t update = 1; update <= 89; ++update) {
        Frame(IN_B, update % 2 == 0 ? 0.001f : 1.5f);
        if (update == 45) {
            lighting.GetColourCubes().mSlots[2].mLoading = 1;
            for (int32_t held = 0; held < 3; ++held) Frame(IN_B);
            EXPECT_EQ(lighting.GetTransitionFrame(), 45) << "held while a cube loads";
            lighting.GetColourCubes().mSlots[2].mLoading = 0;
        }
    }
    EXPECT_NEAR(Fog(), 10.0f + 10.0f * 89.0f / 90.0f, 1e-3f);
    Frame(IN_B);
    EXPECT_FLOAT_EQ(Fog(), 20.0f) << "the 90th update gives the target its full weight";
    EXPECT_EQ(lighting.GetTransitionState(), cLightingManager::TRANSITION_FADING);
    Frame(IN_B);
    EXPECT_EQ(lighting.GetTransitionState(), cLightingManager::TRANSITION_STEADY) << "the 91st ends the fade";
    EXPECT_EQ(lighting.GetCurrentTable(), 1);
    EXPECT_FLOAT_EQ(Fog(), 20.0f);
}

TEST_F(LightingManagerTest, OnlyOneVolumeOfAnotherTableStartsAFade) {
    struct tCase {
        const char* mWhat;
        COORD3 mFrom;
        COORD3 mTo;
        int32_t mTable;  // the current table after the move
        int32_t mState;
    };
    const tCase cases[] = {
        {"into one volume of another table", IN_A, IN_B, 0, cLightingManager::TRANSITION_FADING},
        {"into two overlapping volumes", IN_A, IN_B_AND_C, 0, cLightingManager::TRANSITION_STEADY},
        {"into a volume of the same file", IN_A, IN_D, 0, cLightingManager::TRANSITION_STEADY},
        {"out of every volume", IN_A, OUTSIDE, 0, cLightingManager::TRANSITION_STEADY},
    };
    ASSERT_NO_FATAL_FAILURE(LoadStandardLevel());
    for (const tCase& c : cases) {
        // The load's own update asks the volumes at the main camera's place.
        mWorld.Game().GetViewport(cGame::MAIN_VIEWPORT)->GetCamera().mPosition = c.mFrom;
        Lighting().LoadLevel();
        Frame(c.mFrom);
        Frame(c.mTo);
        EXPECT_EQ(Lighting().GetCurrentTable(), c.mTable) << c.mWhat;
        EXPECT_EQ(Lighting().GetTransitionState(), c.mState) << c.mWhat;
    }
}

TEST_F(LightingManagerTest, TheVolumesAreAskedOnlyAfterATenthOfASecondAndAnotherModeOnlyCountsTime) {
    ASSERT_NO_FATAL_FAILURE(LoadStandardLevel());
    cLightingManager& lighting = Lighting();
    Frame(IN_A);
    const float before = lighting.GetQueryTimer();
    // Frames of 0.04 s: the query comes on the third, and keeps the remainder.
    Frame(IN_B, 0.04f);
    Frame(IN_B, 0.04f);
    EXPECT_EQ(lighting.GetTransitionState(), cLightingManager::TRANSITION_STEADY);
    Frame(IN_B, 0.04f);
    EXPECT_EQ(lighting.GetTransitionState(), cLightingManager::TRANSITION_FADING);
    EXPECT_NEAR(lighting.GetQueryTimer(), std::fmod(before + 0.12f, 0.1f), 1e-4f);

    // A cinematic-mode update in gameplay mode changes nothing but the timer.
    gCurrentLightingSettings.mFogStart = 77.0f;
    const float timer = lighting.GetQueryTimer();
    const int32_t frame = lighting.GetTransitionFrame();
    lighting.Update(cLightingManager::MODE_CINEMATIC, 3.0f, IN_A);
    EXPECT_FLOAT_EQ(Fog(), 77.0f);
    EXPECT_EQ(lighting.GetTransitionFrame(), frame);
    EXPECT_FLOAT_EQ(lighting.GetQueryTimer(), timer + Scene().GetFrameTime());
    // With the volume switch off gameplay lighting stands still.
    gLightContextVolumesOn = 0;
    Frame(IN_B);
    EXPECT_FLOAT_EQ(Fog(), 77.0f);
    gLightContextVolumesOn = 1;
}

// Hours from the clock or a cinematic: wrapped into [0, 24), hour 24 blending hour 0 with fraction 0.
TEST_F(LightingManagerTest, CinematicModeBlendsTheSelectedTableAtItsHourWrappedIntoTheDay) {
    std::string hourly = "name,0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23\nmFogStart";
    for (int32_t hour = 0; hour < 24; ++hour) hourly += "," + std::to_string(hour * 10);
    ASSERT_NO_FATAL_FAILURE(OpenArchive({{"a.csv", Table(10, 0)}, {"c.csv", hourly + ",\n"}}));
    ASSERT_NO_FATAL_FAILURE(LoadLayout(LAYOUT));
    Lighting().LoadLevel();
    cCinematicManager& cinematics = *Scene().GetCinematicManager();
    testsupport::cRegisteredTestArchive files({{"lit.txt", "cCinematic cinematic { Duration = 1000 Exclusive = \"false\" }\n"}});
    ASSERT_TRUE(cinematics.StartCinematic(0, "lit"));
    cinematics.TakeOverLighting();
    EXPECT_EQ(Lighting().mMode, cLightingManager::MODE_CINEMATIC);
    ASSERT_TRUE(Lighting().SelectTable(HashTextCrc(Path("c.csv").c_str())));
    struct tCase {
        float mHour;
        float mFog;
    };
    const tCase cases[] = {{24.0f, 0.0f},
                           {23.5f, 115.0f},
                           {-1.0f, 230.0f},
                           {48.25f, 2.5f},
                           {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                           {6.5f, 65.0f}};
    for (const tCase& c : cases) {
        Lighting().Update(cLightingManager::MODE_CINEMATIC, c.mHour, COORD3(0.0f, 0.0f, 0.0f));
        EXPECT_NEAR(Fog(), c.mFog, 1e-3f) << c.mHour;
        EXPECT_GE(Lighting().GetHour(), 0.0f);
        EXPECT_LT(Lighting().GetHour(), 24.0f);
    }
    // The scene's gameplay updates leave the cinematic's lighting alone; its end gives gameplay back.
    gLightContextVolumesOn = 0;
    Frame(IN_A);
    EXPECT_NEAR(Fog(), 65.0f, 1e-3f);
    cinematics.StopCinematic();
    EXPECT_EQ(Lighting().mMode, cLightingManager::MODE_GAMEPLAY);
    EXPECT_EQ(gLightContextVolumesOn, 1);
    Frame(IN_A);
    EXPECT_FLOAT_EQ(Fog(), 10.0f);
}

TEST_F(LightingManagerTest, TheCinematicLightOverrideReplacesTheKeyLightAndShadowFieldsWhileOn) {
    cLightingSettings before;
    before.mFogStart = 12.0f;
    gCurrentLightingSettings = before;
    ApplyLightingSettings();
    EXPECT_EQ(std::memcmp(&gCurrentLightingSettings, &before, sizeof(before)), 0) << "off: nothing changes";
    tCinematicLightOverride& light = gCinematicLightOverride;
    light.mOn = true;
    light.mKeyLightColour = COORD4(0.1f, 0.2f, 0.3f, 0.4f);
    light.mKeyLightDirection = COORD3(0.0f, -1.0f, 0.5f);
    light.mKeyLightMinSpecularColour = COORD4(0.5f, 0.5f, 0.5f, 1.0f);
    light.mCascadedShadowDistances = COORD4(1.0f, 2.0f, 3.0f, 4.0f);
    light.mCSMMaxYHeight = 9.0f;
    light.mShadowDepthBiases = COORD4(0.1f, 0.2f, 0.3f, 0.4f);
    light.mCSMAttenuationParameters = COORD4(5.0f, 6.0f, 7.0f, 8.0f);
    ApplyLightingSettings();
    const cLightingSettings& now = gCurrentLightingSettings;
    EXPECT_EQ(now.mKeyLightColour, light.mKeyLightColour);
    EXPECT_EQ(now.mKeyLightDirection, light.mKeyLightDirection);
    EXPECT_EQ(now.mKeyLightMinSpecularColour, light.mKeyLightMinSpecularColour);
    EXPECT_EQ(now.mCascadedShadowDistances, light.mCascadedShadowDistances);
    EXPECT_FLOAT_EQ(now.mCSMMaxYHeight, 9.0f);
    EXPECT_EQ(now.mAttenuatedLightDirection, COORD4(0.0f, -1.0f, 0.5f, 1.0f));
    EXPECT_EQ(now.mShadowDepthBiases, light.mShadowDepthBiases);
    EXPECT_EQ(now.mCSMAttenuationParameters, light.mCSMAttenuationParameters);
    EXPECT_FLOAT_EQ(now.mFogStart, 12.0f) << "the other fields stay";
}

// ---- Colour cubes ----

TEST_F(LightingManagerTest, CubeStepsPublishTheHoursCubesWithTheirBlendsAndRequestOnlyWhatChanged) {
    // Cubes 1 and 2 exist; cube 3 has no file.
    ASSERT_TRUE(renderdata::WriteQztFile("data/misc/textures/cc_01.qzt",
                                         renderdata::MakeColourCube(renderdata::eColourGrading::Warm)));
    ASSERT_TRUE(renderdata::WriteQztFile("data/misc/textures/cc_02.qzt",
                                         renderdata::MakeColourCube(renderdata::eColourGrading::Cold)));
    std::string hourly = "name,0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23\nmColourCubeIdx";
    for (int32_t hour = 0; hour < 24; ++hour) hourly += hour == 23 ? ",3" : hour == 0 ? ",2" : ",0";
    cLightingTable current;
    ASSERT_TRUE(current.Parse((hourly + ",\n").c_str()));
    cLightingTable target;
    ASSERT_TRUE(target.Parse("x\nmColourCubeIdx,1,\n"));
    tColourCubeState& cubes = Lighting().GetColourCubes();
    tColourCubeBlock* block = tColourCubeState::MainBlock();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->mState, &cubes);
    cubes.Reset();
    const int32_t identity = cubes.GetDefaultCube();

    // 23:30 blends hours 23 and 0 half and half; cube 3 is missing (the slot keeps its texture under
    // the new number) and cube 2 goes to the zone loader, which is not there: the slot stays as it was.
    cubes.Step(23.5f, &current, nullptr, 0.0f);
    EXPECT_EQ(cubes.mSlots[0].mCube, 3);
    EXPECT_EQ(cubes.mSlots[0].mTexture, identity);
    EXPECT_FALSE(cubes.mSlots[0].mLoading);
    EXPECT_EQ(cubes.mSlots[1].mCube, 2);
    EXPECT_FLOAT_EQ(block->mHourBlend, 0.5f);
    EXPECT_EQ(block->mBlendContexts, 0);
    EXPECT_FLOAT_EQ(block->mContextBlend, 0.0f);
    // With a target at weight 0.25 the context blend is 0.75.
    cubes.Step(12.0f, &current, &target, 0.25f);
    EXPECT_EQ(cubes.mSlots[2].mCube, 1);
    EXPECT_EQ(block->mBlendContexts, 1);
    EXPECT_FLOAT_EQ(block->mContextBlend, 0.75f);
    EXPECT_FLOAT_EQ(block->mHourBlend, 0.0f);

    // Unchanged values leave the block clean; a changed fraction marks it.
    block->mDirty = 0;
    cubes.Step(12.0f, &current, &target, 0.25f);
    EXPECT_EQ(block->mDirty, 0);
    cubes.Step(12.25f, &current, &target, 0.25f);
    EXPECT_EQ(block->mDirty, 1);
    // A loading slot holds the block: nothing is published.
    block->mDirty = 0;
    cubes.mSlots[3].mLoading = 1;
    cubes.Step(12.5f, &current, &target, 0.5f);
    EXPECT_FLOAT_EQ(block->mHourBlend, 0.25f);
    EXPECT_EQ(block->mDirty, 0);
    cubes.RequestCube(3, 2);
    EXPECT_EQ(cubes.mSlots[3].mCube, 1) << "a request for a loading slot is ignored";
    cubes.mSlots[3].mLoading = 0;
    // Neither entry: the default cube everywhere.
    cubes.Step(12.0f, nullptr, nullptr, 1.0f);
    for (int32_t texture : block->mTextures) EXPECT_EQ(texture, identity);
}

TEST_F(LightingManagerTest, CubeRequestsCarryTheirSlotAndCubeAndCompletionsFillTheSlot) {
    EXPECT_EQ(tColourCubeState::RequestId(0, 1), 0xA0010000u);
    EXPECT_EQ(tColourCubeState::RequestId(3, 31), 0xA07F0000u);
    EXPECT_EQ(tColourCubeState::RequestId(2, 5), 0xA0000000u + (2u << 21) + (5u << 16));
    tColourCubeState& cubes = Lighting().GetColourCubes();
    cubes.Reset();
    const int32_t identity = cubes.GetDefaultCube();
    // A completion naming a slot past the four is dropped; a failed one keeps the slot's texture.
    cubes.mSlots[1].mLoading = 1;
    cubes.OnCubeLoaded(tColourCubeState::RequestId(5, 2), nullptr, 0);
    for (const tColourCubeSlot& slot : cubes.mSlots) EXPECT_EQ(slot.mTexture, identity);
    EXPECT_TRUE(cubes.mSlots[1].mLoading);
    cubes.OnCubeLoaded(tColourCubeState::RequestId(1, 2), nullptr, 0);
    EXPECT_FALSE(cubes.mSlots[1].mLoading);
    EXPECT_EQ(cubes.mSlots[1].mTexture, identity);
    // Cube 0 is the default cube, without any file.
    cubes.mSlots[0].mCube = 7;
    cubes.RequestCube(0, 0);
    EXPECT_EQ(cubes.mSlots[0].mCube, 0);
    EXPECT_EQ(cubes.mSlots[0].mTexture, identity);
    EXPECT_FALSE(cubes.IsLoading());
    // The sample identity cube is ours, texel for texel.
    const renderdata::tQztFile sample = renderdata::MakeColourCube(renderdata::eColourGrading::Identity);
    ASSERT_EQ(sample.mWidth, COLOUR_CUBE_WIDTH);
    ASSERT_EQ(sample.mHeight, COLOUR_CUBE_HEIGHT);
    const renderdata::tBytes& texels = sample.mSurfaces[0];
    for (int32_t y = 0; y < COLOUR_CUBE_HEIGHT; y += 7) {
        for (int32_t x = 0; x < COLOUR_CUBE_WIDTH; x += 13) {
            const size_t at = (static_cast<size_t>(y) * COLOUR_CUBE_WIDTH + x) * 4;
            const uint32_t argb =
                texels[at] | texels[at + 1] << 8 | texels[at + 2] << 16 | uint32_t{texels[at + 3]} << 24;
            ASSERT_EQ(argb, IdentityCubeTexel(x, y)) << x << " " << y;
        }
    }
}

}  // namespace

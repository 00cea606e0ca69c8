// The scenes: the game scene's managers in their fixed order, the reduced update behind the loading
// screen or a halt, the hour of day, replay ids of registered objects, the shared helpers, the seed, and the shutdown order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <cmath>
#include <string>
#include <vector>

#include "library/renderlib/common/particleblobmanager.h"
#include "library/renderlib/common/particleeffectmanager.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/files/files.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/effectspawner/effectspawner.h"
#include "source/common/ai/recordingaiinterface.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/level.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/sceneobject.h"
#include "source/common/core/telemetrymanager.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/render/lightingmanager.h"
#include "source/common/render/zombierenderer.h"
#include "tools/renderdata/renderdata.h"

namespace {

using gametest::cCallRecorder;
using gametest::cGameWorld;

// The list is taken by value, so erasing leaves the caller's copy alone, and the other entries
// keep their order. With these entries gone, a comparison holds however many actor updates were
// recorded.
std::vector<std::string> WithoutActorUpdates(std::vector<std::string> calls) {
    calls.erase(std::remove(calls.begin(), calls.end(), "cGameActor::Update"), calls.end());
    return calls;
}

// Each test gets a fresh world and a level of its own. The level is installed as the global
// instance, and a test changes what the scene sees by setting mLevel directly.
class SceneUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        mLevel.SetRunning(true);
        // The first argument is the level: the hour-of-day test passes LEVEL_MAIN_MENU in the same
        // place to move to the menu.
        mLevel.SetLevel(5, 1, -1, -1, 0);
        cLevel::SetInstance(&mLevel);
    }
    cGameWorld mWorld;
    cLevel mLevel;
};

// The whole vector is compared, so a missing, extra, repeated or swapped call fails. A manager
// added to the update needs its line here at the place where it runs.
TEST_F(SceneUpdate, FullUpdateRunsTheManagersInTheirFixedOrder) {
    cCallRecorder recorder;
    mWorld.Scene().Update(0.02f);
    const std::vector<std::string> expected = {
        "PhysicsLibraryFrameStep",          // the physics library's frame step
        "cLightingManager::Update",         // the hour of day
        "cCinematicManager::Update",        //
        "ApplyLightingSettings",            //
        "cAIManager::Update",               // every gameplay manager
        "cZombieManager::Update",           //
        "cActorManager::Update",            //
        "cAIManager::PrePhysicsUpdate",     //
        "cWorldPhysics::Update",            //
        "cAIManager::PostPhysicsUpdate",    //
        "cActorManager::PostUpdate",        //
        "cZombieManager::PopulationStep",   //
        "cWorldPhysics::PostStep",          //
        "PlayerInterface0::Update",         // the interaction-target table
        "cAIManager::UpdatePathScheduler",  //
        "cAIManager::UpdateEffects",        //
        "cScene::RunStateRunner",           //
    };
    EXPECT_EQ(WithoutActorUpdates(recorder.Take()), expected);
    // The phase is still set after Update has returned, so it cannot be used to tell whether the
    // call is running at this moment.
    EXPECT_TRUE(mWorld.Scene().IsInUpdatePhase());
    // A full update counts one frame from zero. The reduced update leaves this count alone, which
    // the loading-screen test relies on.
    EXPECT_EQ(mWorld.Scene().GetFrameCount(), 1u);
}

TEST_F(SceneUpdate, TheScenesEffectManagerLivesAndRunsWithTheScene) {
    cParticleEffectManager* effects = cParticleEffectManager::GetManager(2);
    ASSERT_NE(effects, nullptr);  // made empty with the scene
    EXPECT_EQ(effects->GetDefinitionCount(), 0);
    // AddDefinition returns the index that StartEffectAt takes, while StartEffectAt returns a
    // handle to the running effect. The two numbers are not interchangeable.
    const int32_t index = effects->AddDefinition("scene_smoke");
    const int32_t handle = effects->StartEffectAt(index, nullptr, COORD3(0.0f, 0.0f, 0.0f), 0, 0);
    ASSERT_NE(effects->GetEffect(handle), nullptr);
    // Starting an effect only marks it. Nothing is emitted until the scene's next update reaches
    // this manager.
    EXPECT_TRUE(effects->GetEffect(handle)->IsStartPending());
    mWorld.Scene().Update(0.02f);
    EXPECT_FALSE(effects->GetEffect(handle)->IsStartPending());  // its first burst began in the update
}

// The scene's elapsed seconds, which the effect spawner reads, follow the clock its effects run on: an
// end time set from them comes when the scene's clock passes it, as the burning zombie's 0.1 s does.
TEST_F(SceneUpdate, TheElapsedSecondsFollowTheClockSoThatEffectEndTimesCome) {
    cScene& scene = mWorld.Scene();
    cParticleEffectManager& particles = cParticleEffectManager::Instance();
    // The manager instance is shared beyond this scene, so effects left by earlier work are
    // dropped before the test and its own are dropped at the end.
    particles.ResetAll();
    cParticleEffect* definition = particles.GetDefinition(particles.AddDefinition("scene_clock_fire"));
    ASSERT_NE(definition, nullptr);
    // With 10 s of emission the effect could not end by itself within the 2.3 s stepped after it
    // is spawned, so its death below must come from the end time.
    definition->mBurstLength = 300;  // 10 s of emission, far beyond the end time set below
    definition->mParticleLife = 1.0f;
    // The clock is moved before the update, so the update already sees the new time, and both move
    // by the same number of seconds.
    auto advance = [&scene](float seconds) {
        scene.SetClock(scene.GetClock() + SecondsToTicks(seconds));
        scene.Update(seconds);
    };
    // A large first step takes the clock far from zero. Elapsed seconds that stood still or
    // counted from another start would then be plainly off.
    advance(100.0f);
    EXPECT_NEAR(scene.GetElapsedSeconds(), TicksToSeconds(scene.GetClock()), 1e-3f);
    EXPECT_GT(scene.GetElapsedSeconds(), 99.0f);

    cEffectSpawner spawner(&scene);
    // A handle of -1 means that nothing was spawned, so it is ruled out before the handle is used.
    const int32_t handle = spawner.SpawnByName("scene_clock_fire", nullptr, COORD3(0.0f, 0.0f, 0.0f), 0, -1);
    ASSERT_NE(handle, -1);
    advance(0.1f);
    ASSERT_TRUE(particles.IsAlive(handle));
    // Spawned at 100 s and stepped by 0.1 s, the effect gets an end time of about 100.6 s. The
    // next step reaches 100.3 s, still before it.
    spawner.SetEffectEndTime(handle, scene.GetElapsedSeconds() + 0.5f);
    advance(0.2f);
    EXPECT_TRUE(particles.IsAlive(handle)) << "the end time lies ahead on the scene's clock";
    // This reaches about 102.3 s, 1.7 s past the end time. That is longer than the 1 s a particle
    // lives, so particles already emitted cannot keep the effect alive.
    advance(2.0f);
    EXPECT_FALSE(particles.IsAlive(handle)) << "the end time and the particles' life have passed";
    particles.ResetAll();
}

// The two zombie steps have different conditions. A busy user record or an unloaded world stops
// both, minigame state 3 stops only the update, and state 7 stops neither, so it is not enough to
// ask whether the minigame state is nonzero.
TEST_F(SceneUpdate, ZombieStepsWaitForTheLocalUserRecordAndTheMinigames) {
    struct tCase {
        const char* mName;
        uint8_t mState;
        int32_t mMinigameState;
        bool mWorldLoaded;
        bool mUpdate;
        bool mPopulation;
    };
    const tCase cases[] = {
        {"all clear", 0, 0, true, true, true},           {"user record busy", 1, 0, true, false, false},
        {"minigame holds", 0, 3, true, false, true},     {"minigame state 7", 0, 7, true, true, true},
        {"world not loaded", 0, 0, false, false, false},
    };
    for (const tCase& entry : cases) {
        // Each row sets all three inputs, so nothing carries over from the row before. The last
        // row also leaves the user record's state at 0.
        GetLocalUserRecord(0)->mState = entry.mState;
        mWorld.Scene().GetMinigamesAssetManager()->SetState(entry.mMinigameState);
        mLevel.SetRunning(entry.mWorldLoaded);
        // A new recorder for each row keeps the calls of earlier rows out of the search below.
        cCallRecorder recorder;
        mWorld.Scene().Update(0.02f);
        std::vector<std::string> calls = recorder.Take();
        auto has = [&](const char* name) { return std::find(calls.begin(), calls.end(), name) != calls.end(); };
        EXPECT_EQ(has("cZombieManager::Update"), entry.mUpdate) << entry.mName;
        EXPECT_EQ(has("cZombieManager::PopulationStep"), entry.mPopulation) << entry.mName;
    }
}

TEST_F(SceneUpdate, LoadingScreenOrHaltLeavesOnlyTheCinematicAndTheLoads) {
    // The text stands in for a data file, so the cinematic can be started by its name without the
    // extension. It is not exclusive and its duration is 1000.
    gametest::cTestCinematics files(mWorld, {{"intro.txt", "cCinematic cinematic { Duration = 1000 Exclusive = \"false\" }\n"}});
    ASSERT_TRUE(mWorld.Scene().GetCinematicManager()->StartCinematic(0, "intro"));
    cFEScreenManager frontEnd(0);
    frontEnd.ActivateLoading(0, false);
    cCallRecorder recorder;
    mWorld.Scene().Update(0.5f);
    const std::vector<std::string> reduced = {"PhysicsLibraryFrameStep", "cCinematicManager::Update",
                                              "UpdateAsyncLoadManager"};
    // The list is compared without filtering, so even a single actor update behind the loading
    // screen would fail here.
    EXPECT_EQ(recorder.Take(), reduced);
    EXPECT_EQ(mWorld.Scene().GetFrameCount(), 0u);  // actors, zombies and physics stood still

    // Bulk-actor work keeps the full update going behind the loading screen.
    mWorld.Scene().GetAIManager()->GetBulkActorAIManager().mTimer = 1.0f;
    mWorld.Scene().Update(0.5f);
    EXPECT_EQ(mWorld.Scene().GetFrameCount(), 1u);
    // Back to zero, or the pending bulk work could hold off the reduced update that the halted
    // case expects.
    mWorld.Scene().GetAIManager()->GetBulkActorAIManager().mTimer = 0.0f;

    // A halted game without a loading screen: reduced too.
    frontEnd.BeginLoading();
    tGameStateHooks hooks;
    // The hook ignores its argument, which is why a null game state manager is enough in the call
    // below.
    hooks.mIsHalted = [](void*) { return true; };
    mWorld.Game().SetGameStateManager(nullptr, hooks);
    // Take also empties the recorder. Without this call the full update made for the bulk actors
    // would still stand in front of the reduced list.
    recorder.Take();
    mWorld.Scene().Update(0.5f);
    EXPECT_EQ(recorder.Take(), reduced);
    // Still 1 from the bulk-actor update: the halted one added no frame.
    EXPECT_EQ(mWorld.Scene().GetFrameCount(), 1u);
}

TEST_F(SceneUpdate, HourOfDayFromTheMainMenuClockTheGameClockOrNone) {
    mLevel.SetLevel(LEVEL_MAIN_MENU, 1, -1, -1, 0);
    mWorld.Scene().Update(1.0f);
    // The menu clock starts at 43200 s, which is noon, and one update of 1 s moves it by 75 s. The
    // hour is then 43275 / 3600, about 12.02.
    EXPECT_FLOAT_EQ(mWorld.Scene().GetMainMenuSeconds(), 43200.0f + 75.0f);
    EXPECT_NEAR(mWorld.Scene().GetHour(), 43275.0f / 3600.0f, 1e-4f);

    mLevel.SetLevel(5, 1, -1, -1, 0);
    // The 1 and 30 before the last argument read as half past one, so the hour is 1.5. On an
    // ordinary level the hour comes from this clock and not from the menu's.
    mWorld.Scene().GetAIManager()->GetTimeManager()->SetClock(1, 1, 30, 0);
    mWorld.Scene().Update(1.0f);
    EXPECT_NEAR(mWorld.Scene().GetHour(), 1.5f, 1e-4f);

    gConfig.disable_time_of_day = 1;
    mWorld.Scene().Update(1.0f);
    // With the time of day disabled the hour is exactly 0, whatever the game clock says.
    EXPECT_EQ(mWorld.Scene().GetHour(), 0.0f);

    // The time manager's debug hour fixes the hour on either clock; the lighting manager is lit by it.
    cTimeManager::SetDebugHour(17);
    for (int32_t level : {static_cast<int32_t>(LEVEL_MAIN_MENU), 5}) {
        mLevel.SetLevel(level, 1, -1, -1, 0);
        mWorld.Scene().Update(1.0f);
        EXPECT_EQ(mWorld.Scene().GetHour(), 17.0f) << level;
    }
    mWorld.Scene().GetLightingManager()->LoadLevel();
    EXPECT_EQ(mWorld.Scene().GetLightingManager()->GetHour(), 17.0f);
    // The debug hour is static and would outlive this scene. Setting it to -1 turns it off, so
    // later tests get their hour from the clocks again.
    cTimeManager::SetDebugHour(-1);
}

// A scene with no managers of its own, enough to register objects. GetObjectIndex is the one
// member it has to supply.
class cTestScene : public cSceneBase {
public:
    int32_t GetObjectIndex() const override { return 1; }
};

// Registration happens in the base constructor, which gets the scene and the kind. The kind picks
// the list the object joins and whether it gets a replay id.
class cTestObject : public cSceneObject {
public:
    cTestObject(cSceneBase* scene, int32_t kind) : cSceneObject(scene, kind) {}
};

// Resetting a scene must be repeatable: the telemetry manager is kept, not replaced, and must not
// join the listeners again.
TEST(SceneManagers, OneTelemetryManagerIsListedForTheSceneLife) {
    cGameWorld world;
    cAIManager* ai = world.Scene().GetAIManager();
    ASSERT_NE(ai, nullptr);
    cTelemetryManager* telemetry = ai->GetTelemetryManager();
    ASSERT_NE(telemetry, nullptr);
    // Later resets initialise again but keep the same manager, listed once.
    world.Scene().Reset();
    world.Scene().Reset();
    EXPECT_EQ(ai->GetTelemetryManager(), telemetry);
    int32_t listed = 0;
    for (cAIInterface* listener = ai->GetListeners(); listener; listener = listener->mNext) {
        // Matches are counted rather than the walk ending at the first, so a second listing would
        // show up as 2.
        listed += listener == telemetry ? 1 : 0;
    }
    EXPECT_EQ(listed, 1);
}

TEST(SceneManagers, TheSceneLendsItsBlobsToTheEffectManagerForItsLife) {
    // Taken before the world exists and used after it has gone: the effect manager outlives any
    // one scene, so a borrowed pointer has to be withdrawn.
    cParticleEffectManager& particles = cParticleEffectManager::Instance();
    {
        // The inner block sets the scene's life. The destructor runs at its closing brace, before
        // the last check.
        cGameWorld world;
        cParticleBlobManager* blobs = world.Scene().GetParticleBlobManager();
        ASSERT_NE(blobs, nullptr);
        EXPECT_EQ(blobs->GetCapacity(), 32);
        EXPECT_EQ(particles.GetBlobManager(), blobs);
    }
    // Torn down, the scene leaves no pointer to its freed blobs behind.
    EXPECT_EQ(particles.GetBlobManager(), nullptr);
}

// A game that quits while the level's zombie sets are still reading: the reads' buffers lie in the
// level's load heap, so the zombie renderer must go before the level's heaps do (under the sanitizer
// a freed read buffer in a heap already given back is a use of poisoned memory).
TEST(SceneShutdown, ZombieSetsStillReadingGoBeforeTheLevelsHeaps) {
    testsupport::cTempFolder folder;
    // Declared before the world, so the parent heap is still there when the level gives its own
    // heaps back.
    testsupport::cTestHeap parent{100u * 1024 * 1024, "scene shutdown parent heap"};
    std::filesystem::path savedFolder;
    // A fatal failure inside a helper only returns from that helper. The wrapper makes it stop
    // this test too.
    ASSERT_NO_FATAL_FAILURE(rendertesting::BeginFrameTest(folder, parent, &savedFolder));
    renderdata::tBytes archive;
    ASSERT_TRUE(renderdata::MakeSampleZombieArchive(&archive));
    const std::filesystem::path path = folder.File(renderdata::SAMPLE_ZOMBIE_ARCHIVE_PATH);
    // Opening an output stream does not create missing folders, so they are made first.
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary and closes at the end of this statement, so the archive is
    // complete on disk before anything reads it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
    // A copy, since StartupSettings hands out the shared settings by reference and the lines below
    // change them in place.
    const tLevelSettings savedSettings = cLevel::StartupSettings();
    cLevel::StartupSettings().mCreateStreamingWorld = true;
    // The level's heaps come out of the test's own parent heap. These settings must be in place
    // before the world is built.
    cLevel::StartupSettings().mParentHeap = parent.Index();
    cLevel::StartupSettings().mStartLoaderThreads = false;
    testing::internal::CaptureStdout();
    {
        cGameWorld world;
        // A scene over an empty folder misses its data files: only what follows counts here.
        testsupport::cAssertRecorder::Clear();
        cLevel* level = world.Scene().GetAIManager()->GetLevel();
        ASSERT_NE(level, nullptr);
        const int32_t loadHeap = level->GetHeapIndex(cLevel::HEAP_LOAD_AND_DECOMP);
        ASSERT_GT(loadHeap, 0);
        const uint64_t usedBefore = cMemSystem::GetTotalUsed(loadHeap);
        // One byte for each set, all zero at first. Sets 0 and 2 are forced, which is why exactly
        // two reads are expected below.
        uint8_t forced[cZombieRenderer::NUM_SETS] = {};
        forced[0] = forced[2] = 1;
        world.Scene().GetZombieManager()->CreateRenderer(forced, true);
        const cZombieRenderer* renderer = world.Scene().GetZombieManager()->GetRenderer();
        ASSERT_NE(renderer, nullptr);
        // Both reads started and no frame has taken them: their buffers are in the level's load heap.
        EXPECT_EQ(renderer->GetReadsInFlight(), 2);
        // The growth shows that the read buffers really lie in the load heap. Without it the
        // shutdown below would prove nothing about the order.
        EXPECT_GT(cMemSystem::GetTotalUsed(loadHeap), usedBefore);
    }
    // The world was destroyed at the brace above with both reads unfinished. Stdout is collected
    // only now, so the log covers the shutdown too.
    const std::string log = testing::internal::GetCapturedStdout();
    cLevel::StartupSettings() = savedSettings;
    // Asserts recorded during the run or the shutdown do not fail a test by themselves. Each one
    // is turned into a failure here, with the log beside it.
    for (const std::string& failed : testsupport::cAssertRecorder::Take()) ADD_FAILURE() << failed << "\n" << log;
    rendertesting::EndFrameTest(savedFolder);
}

// Ids are single bits of a 64-bit word, handed out in order of construction. Kind 1 gets none and
// uses none up.
TEST(SceneObjects, ReplayIdsAreBitsAndRunOutSafely) {
    cTestScene scene;
    cTestObject kindOne(&scene, 1);
    EXPECT_EQ(kindOne.GetRegistration(), 0u);
    cTestObject first(&scene, 0);
    cTestObject second(&scene, 3);
    // Ids start at bit 3, so object n gets bit n + 2: the first has 1 << 3 = 8 and the second 1 <<
    // 4 = 16.
    EXPECT_EQ(first.GetRegistration(), 8u);
    EXPECT_EQ(second.GetRegistration(), 16u);
    // The object of kind 1 is not counted, though it was registered with the same scene.
    EXPECT_EQ(scene.GetRegisteredCount(), 2);
    std::vector<cTestObject*> more;
    // These are objects 3 to 62. Entry 0 takes bit 5, so entry 58 takes bit 63 and entry 59 finds
    // no bit left.
    for (int32_t i = 0; i < 60; ++i) more.push_back(new cTestObject(&scene, 2));
    // Objects 61 and 62: the last bit of the word, then no id at all rather than a repeated one.
    EXPECT_EQ(more[58]->GetRegistration(), uint64_t{1} << 63);
    EXPECT_EQ(more[59]->GetRegistration(), 0u);
    // The newest object stands first in its kind's list, and an object without an id is listed all
    // the same.
    EXPECT_EQ(scene.GetFirstObject(2), more.back());
    // Destruction takes an object off its list, so the scene holds no pointer to it. The list of
    // kind 0 is untouched.
    for (cTestObject* object : more) delete object;
    EXPECT_EQ(scene.GetFirstObject(2), nullptr);
    EXPECT_EQ(scene.GetFirstObject(0), &first);
}

TEST(SceneObjects, InvalidPositionIsRefusedAndTheOldOneKept) {
    cTestScene scene;
    cTestObject object(&scene, 0);
    object.SetPosition(COORD3(1.0f, 2.0f, 3.0f));
    // One coordinate that is not a number is enough to refuse the whole position. The two valid
    // zeros are not stored either.
    object.SetPosition(COORD3(std::nanf(""), 0.0f, 0.0f));
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("bad param, this will lead to crashes"));
    // The assert was provoked on purpose, so it is cleared and cannot count against a later check.
    testsupport::cAssertRecorder::Clear();
    EXPECT_EQ(object.GetPosition(), COORD3(1.0f, 2.0f, 3.0f));
}

TEST(SceneHelpers, TablesOfNamesLettersAndRandomEdges) {
    cGameWorld world;
    // Valid NPC indices end at 9 and player indices at 3. The first index past either table gives
    // null instead of reading beyond it.
    EXPECT_EQ(world.Scene().GetNPC(10), nullptr);
    EXPECT_NE(world.Scene().GetNPC(9), nullptr);
    EXPECT_EQ(world.Scene().GetPlayerAttributes(4), nullptr);
    EXPECT_NE(world.Scene().GetPlayerAttributes(3), nullptr);
    EXPECT_EQ(world.Scene().GetPlayerOrNPC(10, 1), nullptr);
    // Index 0 is valid in both tables, so it is the 2 that is refused here.
    EXPECT_EQ(world.Scene().GetPlayerOrNPC(0, 2), nullptr);
    world.Scene().SetLocalUserPlayer(4);
    EXPECT_EQ(world.Scene().GetLocalUserPlayer(), 0);
    world.Scene().SetLocalUserPlayer(3);
    EXPECT_EQ(world.Scene().GetLocalUserPlayer(), 3);

    // Index 4 has a tag of its own, UN, after the four players. From 5 on, and below 0, the tag is
    // an empty string and not null.
    const char* const tags[] = {"U1", "U2", "U3", "U4", "UN", ""};
    for (int32_t i = 0; i < 6; ++i) EXPECT_STREQ(GetPlayerTag(i), tags[i]) << i;
    EXPECT_STREQ(GetPlayerTag(-1), "");
    const char* const modes[] = {"Normal",       "Local-only",      "Net-only",     "Host-only",
                                 "To-host-only", "Skip-Completely", "bad broadcast"};
    for (int32_t i = 0; i < 7; ++i) EXPECT_STREQ(GetRoutingModeName(i), modes[i]) << i;
    const char letters[] = {'N', 'P', 'I', '*'};
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(GetOwnerKindLetter(i), letters[i]) << i;
    EXPECT_EQ(GetPlayerDebugColour(1, 0.5f).z, 1.0f);
    EXPECT_EQ(GetPlayerDebugColour(7, 0.5f).x, 1.0f);
    EXPECT_EQ(GetPlayerDebugColour(7, 0.5f).w, 0.5f);
    // An owner index may be 4, one more than a player index. Code that accepts an owner must not
    // use it to index a table of four players.
    EXPECT_TRUE(IsValidOwnerIndex(4));
    EXPECT_FALSE(IsValidPlayerIndex(4));
    // A count of zero gives 0, and a range whose ends are equal gives that end.
    EXPECT_EQ(RandomInt(0), 0);
    EXPECT_EQ(RandomIntRange(7, 7), 7);
    EXPECT_EQ(RandomFloatRange(5.0f, 5.0f), 5.0f);
    for (int32_t i = 0; i < 100; ++i) {
        int32_t value = RandomInt(3);
        // The upper bound is excluded: RandomInt(3) gives 0, 1 or 2.
        EXPECT_TRUE(value >= 0 && value < 3);
    }
}

TEST(FrontEndScene, SeedFromTheSettingElseTheFileTimeClock) {
    // The whole configuration is copied and put back at the end, so neither seed set here reaches
    // another test.
    tConfig saved = gConfig;
    gConfig.random_seed = 1234;
    {
        cFrontEndScene scene;
        EXPECT_EQ(scene.GetRandomSeed(), 1234);
        EXPECT_EQ(scene.GetObjectIndex(), 0);
        EXPECT_EQ(scene.AsFrontEndScene(), &scene);
        EXPECT_EQ(scene.AsGameScene(), nullptr);
    }
    // A seed of 0 means that none is set, and the clock is used instead.
    gConfig.random_seed = 0;
    uint64_t before = files::GetSystemTimeAsFileTime();
    int32_t seed = ChooseFrontEndRandomSeed();
    uint64_t after = files::GetSystemTimeAsFileTime();
    EXPECT_GE(seed, 0);
    // The seed is the low 31 bits of a count of 100 ns steps, which wraps about every 215 s. If it
    // wraps between the two readings, the first is the larger and no bounds can be checked.
    if ((before & 0x7FFFFFFFu) <= (after & 0x7FFFFFFFu)) {
        EXPECT_GE(static_cast<uint32_t>(seed), static_cast<uint32_t>(before & 0x7FFFFFFFu));
        EXPECT_LE(static_cast<uint32_t>(seed), static_cast<uint32_t>(after & 0x7FFFFFFFu));
    }
    gConfig = saved;
}

}  // namespace

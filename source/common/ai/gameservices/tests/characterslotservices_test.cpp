// The character slots in a started game scene with a streaming level, nothing faked: the slot heaps as
// the back end's entry reserves them, tier-2 slots carved from a free tier-1 slot and given back, load
// references and model instances; and the sample survivor loaded into a tier-2 slot through the
// level's zone loader and object creator, whose character rows the level's streaming services answer.
#include "source/common/render/charactermanager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "library/renderlib/common/gpuassetcreationhelper.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/decompressqueue.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/icongroupmanager.h"
#include "source/common/ai/zonemanager/asyncobjectcreator.h"
#include "source/common/ai/zonemanager/streamingworld.h"
#include "source/common/ai/zonemanager/zone.h"
#include "source/common/ai/zonemanager/zonemanager.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/ai/zonemanager/zoneasyncloader.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/level.h"
#include "source/common/core/config.h"
#include "source/common/core/tests/gametestworld.h"
#include "tools/renderdata/renderdata.h"

namespace {

// Fixture that builds the real pieces in order of dependence: threads, file system, null renderer,
// game world, slot manager and its heaps, then the level. The tests reach the slots through
// Slots() and let loads progress only by calling Pump.
class CharacterSlots : public ::testing::Test {
protected:
    void SetUp() override {
        // The working directory belongs to the whole process, so the old one is kept for TearDown.
        // Relative file names in the tests resolve inside the temporary folder.
        mSavedFolder = std::filesystem::current_path();
        std::filesystem::current_path(mFolder.Path());
        InitThreads();
        ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
        mRender = std::make_unique<rendertesting::cNullRenderObject>();
        ASSERT_TRUE(mRender->IsCreated());
        mWorld = std::make_unique<gametest::cGameWorld>();
        // The back end's entry: the slot manager with its heaps.
        cAssetManager::DestroyCharacterManagers();
        cAssetManager::CreateCharacterManagers(true);
        ASSERT_NE(Slots(), nullptr);
        tLevelSettings settings;
        settings.mCreateStreamingWorld = true;
        settings.mParentHeap = mParent.Index();
        // Without loader threads, nothing advances the loader behind a test's back: Pump runs
        // those steps on the test's own thread, so a load stays pending until a test pumps frames.
        settings.mStartLoaderThreads = false;
        mLevel = std::make_unique<cLevel>(&mWorld->Scene(), settings);
        ASSERT_NE(mLevel->GetObjectCreator(), nullptr);
        // Drops whatever was recorded while setting up, so that the recorder starts empty for the
        // test body.
        testsupport::cAssertRecorder::Clear();
    }
    // Undoes SetUp by hand because the slot managers, file system and threads are global and no
    // member's destructor stands for them. GoogleTest also calls this after a failed assertion in
    // SetUp, when some pointers may still be null; resetting those does nothing.
    void TearDown() override {
        // The level's loads still queued go with it, before the slot heaps they would load into.
        mLevel.reset();
        cAssetManager::DestroyCharacterManagers();
        // The level was built on this world's scene, so the world may go only after the level has.
        mWorld.reset();
        mRender.reset();
        cFileSystem::Shutdown();
        ShutdownThreads();
        std::filesystem::current_path(mSavedFolder);
        testsupport::cAssertRecorder::Clear();
    }
    static cCharacterSlotManager* Slots() { return cAssetManager::GetCharacterSlotManager(); }
    // Frames of the streaming world's main-thread steps, with one pass of the loader's threads each (its
    // update thread's loop: the loader's step, then the finished reads and decompressions).
    void Pump(int32_t frames) {
        for (int32_t frame = 0; frame < frames; ++frame) {
            // A level without a loader skips the whole loader pass, but the rest of the frame
            // still runs.
            if (cZoneAsyncLoader* loader = mLevel->GetAsyncLoader()) {
                loader->Update();
                if (cAsyncFileSystemWithCallbacks* callbacks = GetAsyncFileSystemWithCallbacks())
                    callbacks->Update(0, false);
                if (cAsyncDecompressQueue* queue = GetAsyncDecompressQueue()) queue->DispatchCompleted(0, false);
                // Empties the decompression work in one frame: the step is called until it returns
                // false, which is why the body is empty.
                while (loader->DecompressStep()) {
                }
                loader->CheckLowMemory();
            }
            GetGPUAssetCreationHelper().ProcessQueue();
            mLevel->GetObjectCreator()->Update();
            // Pump never calls EndFrame, so the frame counter is moved on by hand.
            ++cSubmitRender::Instance().mFrameCounter;
        }
    }
    // Frames until the slot is loaded, at most the limit; whether it is. The reads finish on the file
    // system's own thread, which each frame gives a moment.
    bool PumpUntilLoaded(const tCharacterSlot& slot, int32_t limit = 2000) {
        // The loop tests the flag before each frame, so a slot that is already loaded pumps none.
        // With the default limit, a load that never completes costs 2000 sleeps of a millisecond,
        // at least two seconds, before the caller sees false.
        for (int32_t frame = 0; frame < limit && !slot.mLoaded; ++frame) {
            Pump(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Reads the flag again instead of the frame count, so a load that lands in the very last
        // frame still counts.
        return slot.mLoaded != 0;
    }

    testsupport::cTempFolder mFolder;
    std::filesystem::path mSavedFolder;
    // Parent heap for the level, 104,857,600 bytes. It is declared before mLevel, so member
    // destruction too would end the level first.
    testsupport::cTestHeap mParent{100u * 1024 * 1024, "character slots test parent heap"};
    std::unique_ptr<rendertesting::cNullRenderObject> mRender;
    std::unique_ptr<gametest::cGameWorld> mWorld;
    std::unique_ptr<cLevel> mLevel;
};

TEST_F(CharacterSlots, TheDefaultSlotsAreThreeTier1AndThirteenTier2WithFourStandaloneHeaps) {
    cCharacterSlotManager& slots = *Slots();
    ASSERT_EQ(slots.GetNumTier1Slots(), 3);
    ASSERT_EQ(slots.GetNumTier2Slots(), 13);
    for (int32_t i = 0; i < 3; ++i) {
        const tCharacterSlot& slot = *slots.GetSlot(1, i);
        ASSERT_GT(slot.mHeapIndex, 0);
        EXPECT_STREQ(cMemSystem::GetHeapName(slot.mHeapIndex), "NPC heap");
        EXPECT_EQ(cMemSystem::GetHeapSize(slot.mHeapIndex), cCharacterSlotManager::TIER1_HEAP_SIZE);
        EXPECT_EQ(cMemSystem::GetHeapParent(slot.mHeapIndex), 0);
    }
    // Comes to 10,256,384 bytes: one heap that is the parent of the first four tier-2 heaps, as
    // the loop below checks.
    EXPECT_EQ(cMemSystem::GetHeapSize(slots.GetStandaloneHeap()), 0x272000u * 4);
    // The 13 slots are four with a heap from the start and three for each of the three tier-1
    // slots. Those nine have neither heap nor memory until their tier-1 slot is converted.
    for (int32_t i = 0; i < 13; ++i) {
        const tCharacterSlot& slot = *slots.GetSlot(2, i);
        EXPECT_EQ(slot.mModelHandle, -1) << i;
        EXPECT_EQ(slot.mTextureSetHandle, -1) << i;
        EXPECT_EQ(slot.mLoadRefCount, 0) << i;
        if (i < 4) {
            EXPECT_EQ(cMemSystem::GetHeapParent(slot.mHeapIndex), slots.GetStandaloneHeap()) << i;
            EXPECT_EQ(cMemSystem::GetHeapSize(slot.mHeapIndex), cCharacterSlotManager::TIER2_HEAP_SIZE) << i;
        } else {
            EXPECT_EQ(slot.mHeapIndex, -1) << i;
            EXPECT_EQ(slot.mHeapMemory, nullptr) << i;
        }
    }
    EXPECT_TRUE(slots.AreAllSlotsFree());
    // Empty slots count as loaded as well as free, so a true result here does not prove that any
    // character is present.
    EXPECT_TRUE(slots.AreAllSlotsLoaded());
    // A tier or an index out of range gives null, not an assertion: there is no tier 3, and tier-1
    // indices end at 2.
    EXPECT_EQ(slots.GetSlot(3, 0), nullptr);
    EXPECT_EQ(slots.GetSlot(1, 3), nullptr);

    // The settings choose the tier-1 count; the character preview wins.
    const tConfig saved = gConfig;
    struct tCase {
        bool mVideoCapture, mPreview;
        int32_t mTier1;
    };
    // The tier-2 count follows from the tier-1 count: 3 gives 13, 4 gives 16 and 10 gives 34. The
    // last case sets both switches to show which one takes precedence.
    for (const tCase& c : {tCase{false, false, 3}, tCase{true, false, 4}, tCase{false, true, 10}, tCase{true, true, 10}}) {
        gConfig.enable_no_zombie_video_capture_mode = c.mVideoCapture;
        gConfig.CharacterPreviewMode = c.mPreview;
        // Each case builds its own manager after both settings are written, leaving the fixture's
        // manager and its slots alone.
        cCharacterSlotManager counted(false);
        EXPECT_EQ(counted.GetNumTier1Slots(), c.mTier1);
        EXPECT_EQ(counted.GetNumTier2Slots(), 4 + 3 * c.mTier1);
    }
    // The configuration is global. The loop uses EXPECT and not ASSERT, so a failed case cannot
    // return early and skip this restore.
    gConfig = saved;
}

// The slots are followed through one long sequence, where each step relies on the occupancy left
// by the one before. Tier-1 slot 0 is the parent of tier-2 slots 4 to 6, and tier-1 slot 1 of
// slots 7 to 9.
TEST_F(CharacterSlots, AFifthTier2LoadCarvesAFreeTier1SlotWhichComesBackWhenAllThreeAreFree) {
    cCharacterSlotManager& slots = *Slots();
    static const char* const NAMES[] = {"npc_a", "npc_b", "npc_c", "npc_d", "npc_e", "npc_f", "npc_g", "npc_h"};
    for (int32_t i = 0; i < 4; ++i) ASSERT_TRUE(slots.LoadIntoSlot(NAMES[i], 2, false)) << i;
    for (int32_t i = 0; i < 4; ++i) EXPECT_STREQ(slots.GetSlot(2, i)->mName, NAMES[i]);
    // Only one capture of stdout may be open at a time, so each one is read back before the next
    // begins. This one starts after the four ordinary loads, so the log holds just the fifth.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(slots.LoadIntoSlot(NAMES[4], 2, false));
    std::string log = testing::internal::GetCapturedStdout();
    tCharacterSlot& parent = *slots.GetSlot(1, 0);
    EXPECT_NE(log.find("CharacterManager:    Converting tier 1 slot into three tier 2s\n"), std::string::npos) << log;
    for (int32_t i = 4; i < 7; ++i) {
        const tCharacterSlot& child = *slots.GetSlot(2, i);
        EXPECT_EQ(child.mParent, &parent) << i;
        EXPECT_EQ(cMemSystem::GetHeapParent(child.mHeapIndex), parent.mHeapIndex) << i;
        // Heap numbers are handed out at run time, so the expected line is built from the indices
        // the slots really hold.
        char line[128];
        std::snprintf(line, sizeof(line), "CharacterManager:    Allocated Tier 2 heap #%d inside parent Tier 1 heap #%d\n",
                      child.mHeapIndex, parent.mHeapIndex);
        EXPECT_NE(log.find(line), std::string::npos) << line << log;
    }
    EXPECT_EQ(slots.GetSlot(2, 7)->mHeapMemory, nullptr) << "three carved, no more";
    EXPECT_STREQ(slots.GetSlot(2, 4)->mName, NAMES[4]);
    EXPECT_EQ(parent.mConverted, 1);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(slots.LoadIntoSlot(NAMES[5], 2, false));
    ASSERT_TRUE(slots.LoadIntoSlot(NAMES[6], 2, false));
    log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log.find("Converting tier 1"), std::string::npos) << "the sixth and seventh use the carved slots";
    EXPECT_STREQ(slots.GetSlot(2, 6)->mName, NAMES[6]);
    // Slots 4, 5 and 6 now hold npc_e, npc_f and npc_g, so all the room carved from this parent is
    // in use.
    EXPECT_EQ(parent.mChildrenInUse, 3);
    // An eighth carves the next free tier-1 slot.
    ASSERT_TRUE(slots.LoadIntoSlot(NAMES[7], 2, false));
    EXPECT_EQ(slots.GetSlot(2, 7)->mParent, slots.GetSlot(1, 1));

    // A name held already, in either tier, adds a load reference whatever tier is asked.
    testing::internal::CaptureStdout();
    // The name differs in case from the npc_e that was loaded, yet matches it. The request for
    // tier 1 takes no tier-1 slot; slot 4 of tier 2 goes from one load reference to two.
    EXPECT_TRUE(slots.LoadIntoSlot("NPC_E", 1, false));
    log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("CharacterManager:    Incrementing refcount\n"), std::string::npos) << log;
    EXPECT_EQ(slots.GetSlot(2, 4)->mLoadRefCount, 2);

    // Freeing two of the three keeps the tier-1 slot converted; the third gives it back.
    for (int32_t i : {4, 4, 5}) slots.ReleaseSlot(slots.GetSlot(2, i), -1);
    EXPECT_EQ(parent.mConverted, 1);
    EXPECT_GT(slots.GetSlot(2, 6)->mHeapIndex, 0);
    testing::internal::CaptureStdout();
    slots.ReleaseSlot(slots.GetSlot(2, 6), -1);
    log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("CharacterManager:    Converting back to tier 1 slot\n"), std::string::npos) << log;
    EXPECT_EQ(parent.mConverted, 0);
    for (int32_t i = 4; i < 7; ++i) EXPECT_EQ(slots.GetSlot(2, i)->mHeapIndex, -1) << i;
    // The tier-1 slot takes a tier-1 load again.
    ASSERT_TRUE(slots.LoadIntoSlot("npc_big", 1, false));
    EXPECT_STREQ(parent.mName, "npc_big");
    // No frames have been pumped, so the requested loads are still pending although their slots
    // already carry names.
    EXPECT_FALSE(slots.AreAllSlotsLoaded());
    EXPECT_FALSE(slots.AreAllSlotsFree());
    // With every tier-1 slot taken or converted a tier-1 load finds none.
    ASSERT_TRUE(slots.LoadIntoSlot("npc_big2", 1, false));
    EXPECT_FALSE(slots.LoadIntoSlot("npc_big3", 1, false));

    // The debug table's lines, as drawn.
    char lines[32][128];
    const int32_t count = slots.GetSlotDebugLines(lines, 32);
    ASSERT_EQ(count, 2 + 3 + 13);
    EXPECT_STREQ(lines[0], "Tier 1 Slots");
    EXPECT_STREQ(lines[1], "   npc_big, Load refcount: 1, Actor refcount: 0");
    EXPECT_STREQ(lines[2], "   Converted to tier 2 slots (1 used)");
    EXPECT_STREQ(lines[4], "Tier 2 Slots");
    EXPECT_STREQ(lines[5], "   npc_a, Load refcount: 1, Actor refcount: 0");
    EXPECT_STREQ(lines[9], "   Unallocated slot");
    EXPECT_STREQ(lines[12], "   npc_h, Load refcount: 1, Actor refcount: 0");
    EXPECT_STREQ(lines[13], "   Available for use");
    EXPECT_STREQ(lines[15], "   Unallocated slot");
}

TEST_F(CharacterSlots, NamesTooLongForTheFileNamesAndCompletionsForNoSlotAreRefused) {
    cCharacterSlotManager& slots = *Slots();
    const std::string longest(cCharacterSlotManager::MAX_NAME_LENGTH, 'n');
    const std::string tooLong(cCharacterSlotManager::MAX_NAME_LENGTH + 1, 'n');
    EXPECT_FALSE(slots.LoadIntoSlot(tooLong.c_str(), 2, false));
    // The refused load leaves no name behind, so the next load, with a name of exactly the maximum
    // length, still goes into slot 0.
    EXPECT_EQ(slots.GetSlot(2, 0)->mName, nullptr);
    EXPECT_TRUE(slots.LoadIntoSlot(longest.c_str(), 2, false));
    EXPECT_EQ(slots.ModelLoaded(5, 2, 126), -1) << "no slot has that heap";
    // The heap does belong to a slot, but one of the other tier. A completion is accepted only
    // where tier and heap both match.
    EXPECT_EQ(slots.TexturesLoaded(5, 1, slots.GetSlot(2, 0)->mHeapIndex), -1) << "not a tier-1 heap";
    slots.ReleaseSlot(slots.GetSlot(2, 0), -1);
}

TEST_F(CharacterSlots, TheSampleSurvivorLoadsIntoATier2SlotThroughTheZoneLoaderAndTheObjectCreator) {
    // The files go into the temporary folder, which is also the working directory, so the loader
    // finds them by relative name.
    ASSERT_TRUE(renderdata::WriteSampleSurvivor(mFolder.Path()));
    cCharacterSlotManager& slots = *Slots();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(slots.LoadIntoSlot("sample_survivor", 2, false));
    const tCharacterSlot& slot = *slots.GetSlot(2, 0);
    // The scratch memory exists only while the load is under way; it is checked again as null once
    // the slot is loaded.
    EXPECT_NE(slot.mLoadScratch, nullptr);
    // The result is kept and the capture closed before the assertion, so a load that fails can
    // still show its log.
    const bool loaded = PumpUntilLoaded(slot);
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(loaded) << log;
    char line[160];
    // The log prints only the low 32 bits of the slot's address, so the expected text cuts the
    // pointer down in the same way on 64-bit builds.
    std::snprintf(line, sizeof(line), "CharacterManager: Received ModelLoaded() callback for slot 0x%08x (sample_survivor)\n",
                  static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&slot)));
    EXPECT_NE(log.find(line), std::string::npos) << log;
    std::snprintf(line, sizeof(line),
                  "CharacterManager: Received TexturesLoaded() callback for slot 0x%08x (sample_survivor)\n",
                  static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&slot)));
    EXPECT_NE(log.find(line), std::string::npos) << log;
    EXPECT_NE(log.find("Rendering: NPC character \"sample_survivor\" is using "), std::string::npos) << log;
    EXPECT_NE(log.find("K of its budget of 2500.0K, leaving "), std::string::npos) << log;
    EXPECT_GE(slot.mModelHandle, 0);
    EXPECT_GE(slot.mTextureSetHandle, 0);
    EXPECT_EQ(slot.mLoadScratch, nullptr);
    EXPECT_GT(slot.mBytesUsed, 0u);
    EXPECT_GT(cMemSystem::GetTotalUsed(slot.mHeapIndex), 0u) << "the model lives in the slot's own heap";
    EXPECT_TRUE(slots.AreAllSlotsLoaded());

    // Six actors take the six instances (given the texture set as the slot was loaded); a seventh finds none.
    cModel* instances[6] = {};
    for (cModel*& instance : instances) {
        // Starting values that differ from the expected tier 2 and index 0 prove that the call
        // wrote both.
        int32_t tier = 0, index = -1;
        ASSERT_TRUE(slots.AcquireModelInstance(&tier, &index, &instance, "SAMPLE_SURVIVOR"));
        EXPECT_EQ(tier, 2);
        EXPECT_EQ(index, 0);
        ASSERT_NE(instance, nullptr);
    }
    for (int32_t a = 0; a < 6; ++a)
        for (int32_t b = a + 1; b < 6; ++b) EXPECT_NE(instances[a], instances[b]);
    cModel* seventh = nullptr;
    // Null is accepted for the tier and index when the caller does not want them. The failed
    // request adds no actor reference, so the count stays at six.
    EXPECT_FALSE(slots.AcquireModelInstance(nullptr, nullptr, &seventh, "sample_survivor"));
    EXPECT_EQ(slot.mActorRefCount, 6);
    EXPECT_TRUE(slots.RemoveSlotUser(2, 0, instances[3]));
    // The instance belongs to slot 0, so naming slot 1 is refused and the count falls by one only,
    // from six to five.
    EXPECT_FALSE(slots.RemoveSlotUser(2, 1, instances[3]));
    EXPECT_EQ(slot.mActorRefCount, 5);
    cModel* again = nullptr;
    EXPECT_TRUE(slots.AcquireModelInstance(nullptr, nullptr, &again, "sample_survivor"));
    // With the other five still taken, the instance just given back is the only one that can be
    // handed out.
    EXPECT_EQ(again, instances[3]);

    // The last reference frees the assets; the heap empties once the deferred releases have run.
    testing::internal::CaptureStdout();
    // Load references alone decide when the assets go: six actor references are still counted
    // here, yet the release frees the model and clears the instances. Instance pointers must not
    // be used after this.
    EXPECT_TRUE(slots.ReleaseSlot(slots.GetSlot(2, 0), -1));
    const std::string released = testing::internal::GetCapturedStdout();
    EXPECT_NE(released.find("CharacterManager:    Refcount zero, freeing assets\n"), std::string::npos) << released;
    EXPECT_EQ(slot.mName, nullptr);
    EXPECT_EQ(slot.mModelHandle, -1);
    EXPECT_EQ(slot.mInstances[0], nullptr);
    // The release is deferred, so the heap still holds memory until some frames have ended; asking
    // whether all slots are free comes after that.
    for (int32_t frame = 0; frame < 3; ++frame) cSubmitRender::Instance().EndFrame();
    EXPECT_TRUE(slots.AreAllSlotsFree());
}

}  // namespace

namespace {

// The level's streaming services keep a row's icon textures as one group of the scene's environment
// manager, whose last release unmaps them again.
TEST_F(CharacterSlots, TheLevelsIconGroupsAreTheEnvironmentManagers) {
    tStreamingWorld* world = mLevel->GetStreamingWorld();
    ASSERT_NE(world, nullptr);
    cIconGroupManager* groups = mWorld->Scene().GetAIManager()->GetEnvironmentManager()->GetIconGroupManager();
    ASSERT_NE(groups, nullptr);
    const int32_t icons[] = {5, 6, 7};
    const int32_t group = world->Services().CreateIconGroup(icons, 3);
    ASSERT_GE(group, 0);
    // The group is looked up by its middle icon, 6, so any match on the first icon alone would
    // fail here.
    EXPECT_EQ(groups->GetIconGroup(6, false), group);
    // One icon more than a group can hold: creation gives -1 instead of a shortened group.
    const int32_t tooMany[tIconGroup::MAX_ICONS + 1] = {};
    EXPECT_EQ(world->Services().CreateIconGroup(tooMany, tIconGroup::MAX_ICONS + 1), -1);
    world->Services().ReleaseIconGroup(group);
    EXPECT_EQ(groups->GetIconGroup(6, false), -1);
}

// The loader reads the level's own priority switch.
TEST_F(CharacterSlots, TheLoadersPrioritySwitchIsTheLevels) {
    tStreamingWorld* world = mLevel->GetStreamingWorld();
    ASSERT_NE(world, nullptr);
    EXPECT_TRUE(world->Services().IsPrioritySwitchOn());
    // The services object was fetched before this change, so the next check shows that it reads
    // the level's switch at each call and keeps no copy.
    mLevel->SetPrioritySwitch(false);
    EXPECT_FALSE(world->Services().IsPrioritySwitchOn());
    mLevel->SetPrioritySwitch(true);
}

// A dynamic record naming an unknown item gets a definition of that name over the record's model.
TEST_F(CharacterSlots, AnUnknownItemOfAZoneRecordBecomesADefinitionOverItsModel) {
    // The definitions come from the game object factory's pools.
    const bool ownFactory = cGameObjectFactory::Instance() == nullptr;
    if (ownFactory) cGameObjectFactory::CreateInstance();
    const bool ownItems = cItemManager::Instance() == nullptr;
    if (ownItems) cItemManager::CreateInstance();
    // Destroys only the singletons this test created. As a destructor it also runs when an ASSERT
    // returns early, and the items go before the factory whose pools their definitions came from.
    struct tCleanup {
        bool mItems, mFactory;
        ~tCleanup() {
            if (mItems) cItemManager::DestroyInstance();
            if (mFactory) cGameObjectFactory::DestroyInstance();
        }
    } cleanup{ownItems, ownFactory};
    cItemManager* items = cItemManager::Instance();
    ASSERT_NE(items, nullptr);
    ASSERT_NE(mLevel->GetZoneManager(), nullptr);
    cZoneServices& services = mLevel->GetZoneManager()->GetServices();
    // Shows that the name is unknown at the start, so the definition found later must come from
    // MakeDefaultItem.
    EXPECT_FALSE(services.HasItem("UnlistedCrate"));
    services.MakeDefaultItem("UnlistedCrate", "data/models/environment/props/crate01.big");
    auto* made = static_cast<cBaseItem*>(items->FindByName("UnlistedCrate", nullptr));
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made->As<cPhysicsItem>(), nullptr);
    // The record's model path ends in .big, while the definition keeps it without the extension.
    EXPECT_STREQ(made->As<cPhysicsItem>()->mAssetFilename.GetText(), "data/models/environment/props/crate01");
    EXPECT_TRUE(services.HasItem("UnlistedCrate"));
    // An item manager that existed before the test outlives it, so the made definition is taken
    // out again by name.
    items->Remove("UnlistedCrate");
}

}  // namespace

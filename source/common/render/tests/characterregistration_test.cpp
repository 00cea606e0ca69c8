// Character registrations in a started game scene with a streaming level and the asynchronous load
// manager, nothing faked: the scene's NPCs register with their character models and skeleton rows, the
// rows that are not resident load in the background through the ring of deferred registrations, and
// deregistrations wait for loads in flight.
#include "source/common/render/charactermanager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "library/renderlib/common/asyncloadmanager.h"
#include "library/renderlib/common/gpuassetcreationhelper.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/decompressqueue.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/zonemanager/asyncobjectcreator.h"
#include "source/common/ai/zonemanager/zoneasyncloader.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/level.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/testcharacter.h"
#include "source/common/online/onlinesession.h"
#include "tools/renderdata/renderdata.h"

namespace {

// Row 0 is resident, so a registration on it finishes inside the call. Rows 6, 7 and 13 are not,
// and have to come through the asynchronous load manager; the tests pick a row by which of these
// paths they need.
constexpr int32_t ROW_PLAYER = 0;
constexpr int32_t ROW_LARGE = 6;
constexpr int32_t ROW_CHILD = 7;
constexpr int32_t ROW_CINELARGE = 13;

std::string Address(const void* pointer) {
    char text[16];
    // Only the low 32 bits are printed, to match the addresses in the manager's log: a pointer
    // 0x7ff612345678 gives "0x12345678". The text takes 11 characters with its terminator.
    std::snprintf(text, sizeof(text), "0x%08x", static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer)));
    return text;
}

// Builds a running game scene for each test and leaves the loading to be driven by hand. A test
// describes a character with Info(), gives it to an actor with Npc(), calls Register(), and then
// lets the loads arrive through Pump() or PumpUntil(), so it can look at the state between two
// arrivals. The character manager and the assets are reached through the global asset manager,
// which is why TearDown() has to undo everything before the next test.
class CharacterRegistration : public ::testing::Test {
protected:
    void SetUp() override {
        mSavedFolder = std::filesystem::current_path();
        // The sample files are written to the temporary folder and loaded by relative names, so
        // the process has to work from there. The old folder is kept because this setting is
        // shared by the whole process.
        std::filesystem::current_path(mFolder.Path());
        ASSERT_TRUE(renderdata::WriteSampleSurvivor(mFolder.Path()));
        ASSERT_TRUE(renderdata::WriteSampleCharacter(mFolder.Path()));
        // The sample character's writer gives each row its cinematic file ("cinelarge.big" among them).
        InitThreads();
        ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
        mRender = std::make_unique<rendertesting::cNullRenderObject>();
        ASSERT_TRUE(mRender->IsCreated());
        ASSERT_NE(cAssetManager::Create(), nullptr);
        mWorld = std::make_unique<gametest::cGameWorld>();
        // The back end's entry: the slot manager with its heaps; the global assets, with the resident
        // skeleton rows and the dynamic skeleton pools.
        cAssetManager::DestroyCharacterManagers();
        cAssetManager::CreateCharacterManagers(true);
        cAssetManager::Instance()->LoadGlobalAssets();
        tLevelSettings settings;
        settings.mCreateStreamingWorld = true;
        settings.mParentHeap = mParent.Index();
        // Without loader threads the level's loading advances only when Pump() runs its steps, so
        // a model cannot arrive between two checks.
        settings.mStartLoaderThreads = false;
        mLevel = std::make_unique<cLevel>(&mWorld->Scene(), settings);
        ASSERT_NE(mLevel->GetObjectCreator(), nullptr);
        for (int32_t i = 0; i < 3; ++i) mInfos[i] = std::make_unique<gametest::cTestCharacter>(NAMES[i]);
        // Asserts raised during set-up are dropped, so a test that expects a count of 0 sees only
        // its own.
        testsupport::cAssertRecorder::Clear();
    }
    void TearDown() override {
        // A test that stops early leaves actors registered. They are dropped first, while the
        // scene, its actors and the level still exist; the level then goes before the character
        // managers, and the asset manager before the file system.
        for (int32_t i = 0; i < NUM_NPC_SLOTS; ++i)
            if (cNPCActor* npc = Actors().GetNPC(i)) Characters().ForgetActor(npc);
        Characters().Clear();
        mLevel.reset();
        cAssetManager::DestroyCharacterManagers();
        mWorld.reset();
        cAssetManager::Destroy();
        mRender.reset();
        cFileSystem::Shutdown();
        ShutdownThreads();
        // mFolder is a member and is destroyed after this function, so the process has left the
        // folder by then.
        std::filesystem::current_path(mSavedFolder);
        testsupport::cAssertRecorder::Clear();
    }
    static cCharacterManager& Characters() { return *cAssetManager::GetCharacterManager(); }
    static cAssetManager& Assets() { return *cAssetManager::Instance(); }
    cActorManager& Actors() { return *mWorld->Scene().GetActorManager(); }
    cScene& Scene() { return mWorld->Scene(); }
    // Character i: its model (none for ""), tier and skeleton rows.
    gametest::cTestCharacter& Info(int32_t i, const char* model, int32_t gameplayRow, int32_t cinematicRow = 11) {
        // There is one definition for each i, and it is changed in place: a second call with the
        // same i rewrites the object that an earlier Npc() was given.
        gametest::cTestCharacter& info = *mInfos[i];
        info.mAssetFilename.Set(model);
        info.mTier = 2;
        info.mSkeletonSlot = gameplayRow;
        info.mCinematicSkeletonSlot = cinematicRow;
        return info;
    }
    cNPCActor* Npc(int32_t slot, cNPCItem& info) {
        // The actor belongs to the scene's actor manager, and the same slot number gives the same
        // actor again. Tests that loop over cases therefore reuse one actor and have to put back
        // what they changed.
        cNPCActor* npc = Actors().GetNPC(slot);
        npc->SetCharacterDefinition(&info);
        return npc;
    }
    bool Register(cGameActor* actor, bool cinematic = false) {
        return Characters().RegisterActor(actor, &Scene(), COORD3(10.0f, 0.0f, 20.0f), 0.5f, cinematic ? 1 : 0);
    }
    // Frames of the streaming world's steps (the character slots' loads) and, when asked, the asynchronous
    // load manager's (the skeleton rows').
    void Pump(bool streaming, bool skeletons) {
        // The two flags let a test advance one kind of load while the other stands still, which
        // fixes the order in which model and skeleton arrive.
        if (streaming) {
            cZoneAsyncLoader* loader = mLevel->GetAsyncLoader();
            // The steps follow the path of the data: start reads, deliver finished ones, hand on
            // what was decompressed, then create the GPU assets and the objects. In this order a
            // read that is done can get through in one frame.
            loader->Update();
            if (cAsyncFileSystemWithCallbacks* callbacks = GetAsyncFileSystemWithCallbacks()) callbacks->Update(0, false);
            if (cAsyncDecompressQueue* queue = GetAsyncDecompressQueue()) queue->DispatchCompleted(0, false);
            // The step does its work in the condition and is repeated until it reports that
            // nothing is left.
            while (loader->DecompressStep()) {
            }
            loader->CheckLowMemory();
            GetGPUAssetCreationHelper().ProcessQueue();
            mLevel->GetObjectCreator()->Update();
        }
        if (skeletons) {
            // File callbacks are delivered in either mode. What sets this branch apart is
            // UpdateAsyncLoadManager(), without which the skeleton rows do not complete.
            if (cAsyncFileSystemWithCallbacks* callbacks = GetAsyncFileSystemWithCallbacks()) callbacks->Update(0, false);
            UpdateAsyncLoadManager();
        }
        // No frame is drawn in these tests, so the counter has to be moved on by hand.
        ++cSubmitRender::Instance().mFrameCounter;
    }
    bool PumpUntil(const std::function<bool()>& done, bool streaming, bool skeletons) {
        // The condition is tested before each frame, so one that already holds pumps nothing. The
        // limit of 3000 frames, each with a sleep of at least 1 ms to let the background threads
        // work, makes a load that never arrives fail the test instead of hanging it.
        for (int32_t frame = 0; frame < 3000 && !done(); ++frame) {
            Pump(streaming, skeletons);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // Null once the slot has been emptied, because the search goes by name and emptying clears it.
    // The tests use this to see both that a load took a slot and that the slot was given back.
    tCharacterSlot* SurvivorSlot() { return Characters().GetSlotManager()->FindSlotByName("sample_survivor"); }

    static constexpr const char* NAMES[3] = {"HeavyOne", "HeavyTwo", "Survivor"};
    testsupport::cTempFolder mFolder;
    std::filesystem::path mSavedFolder;
    // The level's settings name this heap as their parent heap, so it is declared before mLevel
    // and outlives it.
    testsupport::cTestHeap mParent{100u * 1024 * 1024, "character registration test parent heap"};
    std::unique_ptr<rendertesting::cNullRenderObject> mRender;
    std::unique_ptr<gametest::cGameWorld> mWorld;
    std::unique_ptr<cLevel> mLevel;
    std::unique_ptr<gametest::cTestCharacter> mInfos[3];
};

// A resident row finishes at once, whether the model still loads (the instance comes with it) or is in
// (the instance comes now); the last deregistration frees the slot.
TEST_F(CharacterRegistration, AResidentRowFinishesAtOnceAndTheModelsInstanceFollowsTheSlot) {
    // Row 0 is resident, so the skeleton side is finished within Register() while the model has
    // yet to stream in. That separates the two: the actor is shown before its model instance
    // exists.
    gametest::cTestCharacter& info = Info(2, "sample_survivor", ROW_PLAYER);
    cNPCActor* first = Npc(0, info);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(Register(first));
    std::string log = testing::internal::GetCapturedStdout();
    for (const std::string& line :
         {"CharacterManager: Register actor " + Address(first) + " (Survivor)\n",
          std::string("CharacterManager: Load NPC sample_survivor\n"), std::string("CharacterManager:    Loading into slot "),
          "CharacterManager: Load gameplay skeleton 0 for Survivor, actor " + Address(first) + "\n",
          "CharacterManager: FinishActorRegistration() on actor " + Address(first) + " (Survivor), skeleton slot 0\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << log;
    EXPECT_FALSE(first->IsInactive()) << "finished: shown";
    EXPECT_TRUE(Scene().GetAIManager()->GetOnlineAISync().HasActor(first));
    // Starts as a dummy value that is not null, so the null expected below must have been written
    // by FindRegistration().
    cModel* instance = reinterpret_cast<cModel*>(1);
    EXPECT_TRUE(Characters().FindRegistration(first, &instance));
    EXPECT_EQ(instance, nullptr) << "the model still loads";
    bool pending = false;
    // A null instance alone would not tell "still loading" from "none to be had"; the pending flag
    // does. It turns false once the instance is handed out.
    EXPECT_EQ(Characters().RequestModelInstance(first, &pending), nullptr);
    EXPECT_TRUE(pending);

    tCharacterSlot* slot = SurvivorSlot();
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(Characters().GetSlotManager()->TierOf(slot), 2);
    testing::internal::CaptureStdout();
    // Only the streaming side is pumped, as the skeleton row is already in.
    const bool loaded = PumpUntil([&] { return slot->mLoaded != 0; }, true, false);
    log = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(loaded) << log;
    EXPECT_NE(log.find("CharacterManager:    Assigning cTransModel to actor " + Address(first) + " (Survivor)\n"),
              std::string::npos)
        << log;
    ASSERT_TRUE(Characters().FindRegistration(first, &instance));
    ASSERT_NE(instance, nullptr);
    // Instances are handed out in order: the first actor gets number 0 when the load arrives, the
    // second gets number 1 on registering.
    EXPECT_EQ(instance, slot->mInstances[0]);
    EXPECT_EQ(Characters().RequestModelInstance(first, &pending), instance);
    EXPECT_FALSE(pending);
    EXPECT_TRUE(Characters().IsActorModelLoaded(first));
    EXPECT_TRUE(Characters().IsModelLoaded(&info));

    cNPCActor* second = Npc(1, info);
    ASSERT_TRUE(Register(second));
    cModel* secondInstance = nullptr;
    ASSERT_TRUE(Characters().FindRegistration(second, &secondInstance));
    EXPECT_EQ(secondInstance, slot->mInstances[1]) << "a loaded slot hands the next instance out at once";
    // Each registration adds one actor reference and one load reference. The two deregistrations
    // below take the load count from 2 to 1, which keeps the assets, and then to 0, which frees
    // them and the slot.
    EXPECT_EQ(slot->mActorRefCount, 2);
    EXPECT_EQ(slot->mLoadRefCount, 2);

    testing::internal::CaptureStdout();
    EXPECT_TRUE(Characters().DeregisterActor(first, 0));
    EXPECT_TRUE(Characters().DeregisterActor(second, 0));
    log = testing::internal::GetCapturedStdout();
    for (const std::string& line : {"CharacterManager: Deregister actor " + Address(first) + " (Survivor) (Deferred = N)\n",
                                    "CharacterManager: Completing deregistration of actor " + Address(first) + " (Survivor)\n",
                                    std::string("CharacterManager: Unload NPC sample_survivor\n"),
                                    std::string("CharacterManager:    Load refcount at 1, NOT freeing assets\n"),
                                    std::string("CharacterManager:    Refcount zero, freeing assets\n")})
        EXPECT_NE(log.find(line), std::string::npos) << line << log;
    EXPECT_FALSE(Characters().FindRegistration(first, nullptr));
    EXPECT_FALSE(Characters().DeregisterActor(first, 0)) << "no registration";
    EXPECT_FALSE(Scene().GetAIManager()->GetOnlineAISync().HasActor(first));
    EXPECT_EQ(SurvivorSlot(), nullptr);
}

// Two NPCs on one row that is not resident: the first starts the row's five parts, the second waits as
// a batch entry; the one completion finishes both and the ring drains.
TEST_F(CharacterRegistration, TwoNPCsOnOneUnloadedRowShareOneLoadAndTheRingDrains) {
    // With an empty model name there is only the skeleton to wait for, so this test never pumps
    // the streaming side.
    cNPCActor* first = Npc(0, Info(0, "", ROW_LARGE));
    cNPCActor* second = Npc(1, Info(1, "", ROW_LARGE));
    // The queue is compared with its length before the registrations, so entries that were already
    // waiting do not matter.
    const int32_t queuedBefore = GetAsyncLoadManager().GetNumQueued();
    // This machine's loaded flag goes with the load's start and comes back with its finish.
    const int32_t here = Scene().GetLocalUserPlayer();
    // Set before registering, since otherwise the check below that the flag is off would hold even
    // if the load's start never cleared it.
    first->SetLoadedFor(here);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(Register(first));
    EXPECT_EQ(GetAsyncLoadManager().GetNumQueued() - queuedBefore, 5);
    ASSERT_TRUE(Register(second));
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(GetAsyncLoadManager().GetNumQueued() - queuedBefore, 5) << "one load serves both";
    EXPECT_NE(log.find("CharacterManager:    Begin async skeleton load\n"), std::string::npos) << log;
    EXPECT_NE(log.find("CharacterManager:    Using \"batch process\"\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("FinishActorRegistration"), std::string::npos) << log;
    ASSERT_EQ(Characters().GetNumDeferredRegistrations(), 2);
    // Entries follow the head in the order they were asked for. The first carries the load; the
    // second is marked as batch and waits for the same completion.
    EXPECT_FALSE(Characters().GetDeferredRegistration(Characters().GetFirstDeferredRegistration()).mBatch);
    EXPECT_TRUE(Characters().GetDeferredRegistration(Characters().GetFirstDeferredRegistration() + 1).mBatch);
    EXPECT_TRUE(first->IsInactive());
    EXPECT_TRUE(second->IsInactive());
    EXPECT_FALSE(first->IsLoadedFor(here));
    EXPECT_FALSE(IsActorLoadedByAllPlayers(first));
    // One load, but one reference for each registration, so the row cannot be released while
    // either actor needs it.
    EXPECT_EQ(Assets().GetSkeletonRow(ROW_LARGE)->mRefCount, 2);

    testing::internal::CaptureStdout();
    const bool drained = PumpUntil([&] { return Characters().GetNumDeferredRegistrations() == 0; }, false, true);
    log = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(drained) << log;
    EXPECT_NE(log.find("CharacterManager: cLoadNPCSkeletonCallback on actor " + Address(first) + " (HeavyOne)\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("CharacterManager:    Batch process for actor " + Address(second) + " (HeavyTwo)\n"),
              std::string::npos)
        << log;
    for (cNPCActor* npc : {first, second}) {
        EXPECT_NE(log.find("CharacterManager: FinishActorRegistration() on actor " + Address(npc)), std::string::npos)
            << log;
        EXPECT_FALSE(npc->IsInactive());
        EXPECT_TRUE(npc->IsLoadedFor(here));
        EXPECT_EQ(npc->mSkeletonKind, ROW_LARGE);
    }
    const cModel* body = Assets().GetSharedModelVariant(ROW_LARGE, cAssetManager::PART_FULL_BODY);
    ASSERT_NE(body, nullptr);
    // The sample writer knows how many bones it gave this row, so a match shows that the right
    // file ended up in the row.
    EXPECT_EQ(body->GetNumNodes(), renderdata::SampleCharacterBoneCount(ROW_LARGE));
    for (int32_t part = 1; part < cAssetManager::NUM_SKELETON_PARTS; ++part)
        EXPECT_NE(Assets().GetSharedModelVariant(ROW_LARGE, part), nullptr) << part;
    EXPECT_EQ(Assets().GetSkeletonRow(ROW_LARGE)->mNumBones, body->GetNumNodes());
    EXPECT_GE(Assets().GetSkeletonRow(ROW_LARGE)->mPool, 0);

    // The first deregistration lowers the count from 2 to 1 and the row stays; the second brings
    // it to 0 and the shared body model is gone.
    EXPECT_TRUE(Characters().DeregisterActor(first, 0));
    EXPECT_EQ(Assets().GetSkeletonRow(ROW_LARGE)->mRefCount, 1);
    EXPECT_TRUE(Characters().DeregisterActor(second, 0));
    EXPECT_EQ(Assets().GetSkeletonRow(ROW_LARGE)->mRefCount, 0);
    EXPECT_EQ(Assets().GetSharedModelVariant(ROW_LARGE, cAssetManager::PART_FULL_BODY), nullptr);
}

// A cinematic registration with neither row in: the cinematic entry only loads (mode 2), the gameplay
// entry finishes (mode 1), on the second completion.
TEST_F(CharacterRegistration, ACinematicRegistrationWithNeitherRowLoadedFinishesOnTheSecondCompletion) {
    cNPCActor* npc = Npc(0, Info(0, "", ROW_LARGE, ROW_CINELARGE));
    // The cinematic flag makes one registration take two ring entries, one for each row that is
    // missing.
    ASSERT_TRUE(Register(npc, true));
    ASSERT_EQ(Characters().GetNumDeferredRegistrations(), 2);
    const int32_t head = Characters().GetFirstDeferredRegistration();
    // The cinematic row stands at the head and completes first. Only the last entry carries the
    // finish, so both rows are in by the time the actor is shown.
    EXPECT_EQ(Characters().GetDeferredRegistration(head).mMode, tDeferredRegistration::MODE_SKELETON_ONLY);
    EXPECT_EQ(Characters().GetDeferredRegistration(head).mSkeletonRow, ROW_CINELARGE);
    EXPECT_TRUE(Characters().GetDeferredRegistration(head).mCinematic);
    EXPECT_EQ(Characters().GetDeferredRegistration(head + 1).mMode, tDeferredRegistration::MODE_FINISH);
    EXPECT_EQ(Characters().GetDeferredRegistration(head + 1).mSkeletonRow, ROW_LARGE);
    // Pumping stops with one entry left, so the state between the two completions can be checked.
    ASSERT_TRUE(PumpUntil([&] { return Characters().GetNumDeferredRegistrations() == 1; }, false, true));
    EXPECT_NE(Assets().GetSharedModelVariant(ROW_CINELARGE, cAssetManager::PART_FULL_BODY), nullptr);
    EXPECT_TRUE(npc->IsInactive()) << "the first completion only loads";
    ASSERT_TRUE(PumpUntil([&] { return Characters().GetNumDeferredRegistrations() == 0; }, false, true));
    EXPECT_FALSE(npc->IsInactive());
    EXPECT_EQ(npc->mSkeletonKind, ROW_LARGE);
}

// Deregistering while the model loads defers: without a ring entry the textures' arrival completes it;
// with one, the finish completes it and the actor stays hidden.
TEST_F(CharacterRegistration, DeregisteringWhileTheModelLoadsDefersUntilTheLoadsArrive) {
    struct tCase {
        int32_t mRow;
        // The letter expected after "wait =" in the log: "Y" when a ring entry still has to finish
        // before the deregistration can complete, "N" when the model's arrival is enough.
        const char* mWait;
    };
    // Row 0 is resident and leaves no ring entry; row 6 has to load and leaves one. The model
    // streams in both cases.
    for (const tCase& c : {tCase{ROW_PLAYER, "N"}, tCase{ROW_LARGE, "Y"}}) {
        SCOPED_TRACE(c.mRow);
        cNPCActor* npc = Npc(0, Info(2, "sample_survivor", c.mRow));
        ASSERT_TRUE(Register(npc));
        testing::internal::CaptureStdout();
        EXPECT_TRUE(Characters().DeregisterActor(npc, 0));
        std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find(std::string("(Deferred = ") + (c.mRow == ROW_LARGE ? "Y" : "N") + ")\n"), std::string::npos)
            << log;
        EXPECT_NE(log.find("CharacterManager:    Load in progress, deferring deregistration\n"), std::string::npos)
            << log;
        ASSERT_TRUE(Characters().FindRegistration(npc, nullptr)) << "deferred";
        tCharacterSlot* slot = SurvivorSlot();
        ASSERT_NE(slot, nullptr);
        // The character's files first, then (with a ring entry) the skeleton row.
        testing::internal::CaptureStdout();
        // Two ways to end, because with row 0 the arrival completes the deregistration at once and
        // empties the slot, which clears its loaded flag as well. Waiting for the flag alone would
        // run to the frame limit.
        const bool loaded = PumpUntil([&] { return slot->mLoaded != 0 || SurvivorSlot() == nullptr; }, true, false);
        log = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(loaded) << log;
        EXPECT_NE(log.find("CharacterManager:    Deferred deregistration because of aborted load on actor " +
                           Address(npc) + " (Survivor) (wait = " + c.mWait + ")\n"),
                  std::string::npos)
            << log;
        // After the model's arrival the registration is gone for row 0, but for row 6 it has to
        // last until the ring entry finishes, which still refers to the actor.
        EXPECT_EQ(Characters().FindRegistration(npc, nullptr), c.mRow == ROW_LARGE);
        if (c.mRow == ROW_LARGE) {
            testing::internal::CaptureStdout();
            // The model's files are in, so only the skeleton side is pumped from here.
            ASSERT_TRUE(PumpUntil([&] { return Characters().GetNumDeferredRegistrations() == 0; }, false, true));
            log = testing::internal::GetCapturedStdout();
            EXPECT_NE(log.find("CharacterManager:    Load was aborted, hiding actor " + Address(npc) + " (Survivor)\n"),
                      std::string::npos)
                << log;
            EXPECT_NE(log.find("CharacterManager:    mDeregisterUponFinishRegistration for actor " + Address(npc)),
                      std::string::npos)
                << log;
            EXPECT_TRUE(npc->IsInactive()) << "stays hidden";
            EXPECT_FALSE(Scene().GetAIManager()->GetOnlineAISync().HasActor(npc));
            EXPECT_EQ(Assets().GetSkeletonRow(ROW_LARGE)->mRefCount, 0);
        }
        EXPECT_FALSE(Characters().FindRegistration(npc, nullptr));
        EXPECT_EQ(SurvivorSlot(), nullptr) << "the slot is free again";
        // A slot released below zero raises an assert, so a count of 0 also shows that the
        // deferred path did not release the slot twice.
        EXPECT_EQ(testsupport::cAssertRecorder::Count(), 0u);
    }
}

// The finish starts the actor's animation: the spawn state with its sub-state when its status info is
// marked for it (after the registration's reset, before the finish), else a survivor's idle for an NPC in
// control state 0 and the default idle otherwise (a boss, whom the registration puts in control state 2);
// the record keeps the hash of the character's name.
TEST_F(CharacterRegistration, TheFinishStartsTheMarkedSpawnStateTheSurvivorsIdleOrTheDefault) {
    // The first two members set up a case; the other two are the animation state and sub-state
    // expected from it.
    struct tCase {
        bool mMarker;
        int32_t mControlState;
        int32_t mState;
        int32_t mSubState;
    };
    // The marker goes before the control state: with it, control states 0 and 2 both give state
    // 536 and sub-state 21. Without it the control state decides, 0 giving 677 and 2 giving 62,
    // both with sub-state 0.
    for (const tCase& c : {tCase{true, 0, 536, 21}, tCase{true, 2, 536, 21}, tCase{false, 0, 677, 0},
                           tCase{false, 2, 62, 0}}) {
        SCOPED_TRACE(testing::Message() << "marker " << c.mMarker << ", control state " << c.mControlState);
        gametest::cTestCharacter& info = Info(0, "", ROW_LARGE);
        const int32_t npcType = info.mNPCType;
        // The control state is reached through the character's type, because it is the
        // registration that sets it.
        if (c.mControlState == 2) info.mNPCType = cNPCItem::NPC_TYPE_BOSS_RERODIPATH;
        cNPCActor* npc = Npc(0, info);
        // The same actor serves all four cases, so the last message is wiped to keep an earlier
        // case's animation from passing for this one's.
        npc->mLastMessage[0] = npc->mLastMessage[1] = 0;
        ASSERT_TRUE(Register(npc));
        cActorStatusInfo::tSpawnAnimation& start = npc->GetStatusInfo().mSpawnAnimation;
        EXPECT_EQ(start.mNameHash, 0u) << "the registration's reset clears the record";
        // The marker has to be set between the reset in Register() and the finish. Row 6 leaves
        // that gap, since its finish waits for the pump below; on a resident row the animation
        // would already have been started.
        start.mMarker = c.mMarker;
        ASSERT_TRUE(PumpUntil([&] { return Characters().GetNumDeferredRegistrations() == 0; }, false, true));
        EXPECT_EQ(npc->mControlState, c.mControlState);
        EXPECT_EQ(npc->mLastMessage[0], c.mState);
        EXPECT_EQ(npc->mLastMessage[1], 3);
        EXPECT_EQ(start.mSubState, c.mSubState);
        EXPECT_EQ(start.mNameHash, HashName("HeavyOne"));
        EXPECT_TRUE(Characters().DeregisterActor(npc, 0));
        // The actor and the definition are used again by the next case, so both get their former
        // values back. The deregistration above has released the row, so the next case waits for a
        // load again.
        npc->mControlState = 0;
        info.mNPCType = npcType;
    }
}

// A skeleton-only request (no actor) for a row already loading queues nothing; for another row it takes
// a mode-2 entry of its own.
TEST_F(CharacterRegistration, ASkeletonOnlyRequestForARowUnderWayQueuesNothing) {
    cNPCActor* npc = Npc(0, Info(0, "", ROW_LARGE));
    ASSERT_TRUE(Register(npc));
    const int32_t queued = GetAsyncLoadManager().GetNumQueued();
    // The false returned here does not tell whether a load was started: the request for row 7
    // below returns false too, yet queues one. The ring and queue counts tell the two apart.
    EXPECT_FALSE(Characters().RequestSkeleton(nullptr, &Info(1, "", ROW_LARGE), ROW_LARGE, &Scene(), nullptr, 0.0f,
                                              false));
    EXPECT_EQ(Characters().GetNumDeferredRegistrations(), 1);
    EXPECT_EQ(GetAsyncLoadManager().GetNumQueued(), queued);
    EXPECT_FALSE(Characters().RequestSkeleton(nullptr, &Info(1, "", ROW_CHILD), ROW_CHILD, &Scene(), nullptr, 0.0f,
                                              false));
    ASSERT_EQ(Characters().GetNumDeferredRegistrations(), 2);
    EXPECT_EQ(Characters().GetDeferredRegistration(Characters().GetFirstDeferredRegistration() + 1).mMode,
              tDeferredRegistration::MODE_SKELETON_ONLY);
    // Five parts for the new row, on top of those already waiting for row 6.
    EXPECT_EQ(GetAsyncLoadManager().GetNumQueued(), queued + 5);
    ASSERT_TRUE(PumpUntil([&] { return Characters().GetNumDeferredRegistrations() == 0; }, false, true));
    EXPECT_FALSE(npc->IsInactive());
    EXPECT_NE(Assets().GetSharedModelVariant(ROW_CHILD, cAssetManager::PART_FULL_BODY), nullptr);
    // A request without an actor leaves no registration that could give the row back later, so the
    // test releases it itself.
    Assets().ReleaseSkeletonRow(ROW_CHILD);
}

// Registrations that cannot be had are refused before any model load starts or any part is queued: a
// full ring, a full table, a skeleton row outside the table.
TEST_F(CharacterRegistration, RefusedRegistrationsQueueNothingAndGiveTheirReferencesBack) {
    // Five cinematic registrations on two unloaded rows fill the ring's ten entries.
    gametest::cTestCharacter& heavy = Info(0, "", ROW_LARGE, ROW_CINELARGE);
    // Each registration takes an entry for both rows, so 5 times 2 makes the full 10. The later
    // ones start no load of their own but take their places in the ring all the same.
    for (int32_t i = 0; i < 5; ++i) ASSERT_TRUE(Register(Npc(i, heavy), true)) << i;
    ASSERT_EQ(Characters().GetNumDeferredRegistrations(), cCharacterManager::MAX_DEFERRED_REGISTRATIONS);
    const int32_t queued = GetAsyncLoadManager().GetNumQueued();
    // This character needs a model as well as the missing row, so a refusal that came too late
    // would leave a model load running and a slot taken.
    gametest::cTestCharacter& survivor = Info(2, "sample_survivor", ROW_LARGE);
    cNPCActor* refused = Npc(5, survivor);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Register(refused));
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("the deferred registrations are full"), std::string::npos) << log;
    EXPECT_FALSE(Characters().FindRegistration(refused, nullptr));
    EXPECT_EQ(GetAsyncLoadManager().GetNumQueued(), queued);
    EXPECT_EQ(SurvivorSlot(), nullptr) << "no model load was started";
    testsupport::cAssertRecorder::Clear();
    ASSERT_TRUE(PumpUntil([&] { return Characters().GetNumDeferredRegistrations() == 0; }, false, true));

    // Ten registrations on a resident row fill the table.
    Characters().Clear();
    // The table was emptied above, because the five finished registrations would still take up
    // places in it. Row 0 is resident, so the ring plays no part from here on.
    gametest::cTestCharacter& plain = Info(1, "", ROW_PLAYER);
    std::unique_ptr<cGameActor> extras[5];
    for (int32_t i = 0; i < 5; ++i) ASSERT_TRUE(Register(Npc(5 + i, plain))) << i;
    for (int32_t i = 0; i < 5; ++i) {
        // Five scene NPCs and these five plain actors make up the ten registrations.
        extras[i] = std::make_unique<cGameActor>(&Scene());
        extras[i]->SetSpawnCharacter(&plain);
        ASSERT_TRUE(Characters().RegisterActor(extras[i].get(), nullptr, COORD3(), 0.0f, 0)) << i;
    }
    ASSERT_EQ(Characters().GetCount(), cCharacterManager::MAX_REGISTRATIONS);
    // Moved to the resident row, so a full table is the only reason left for refusing it.
    survivor.mSkeletonSlot = ROW_PLAYER;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Register(Npc(0, survivor)));
    log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("all 10 registrations are taken"), std::string::npos) << log;
    EXPECT_EQ(SurvivorSlot(), nullptr) << "no model load was started";
    // The extra actors are locals that go at the end of this test, before TearDown() runs, so the
    // manager has to forget them while they still exist.
    for (auto& extra : extras) Characters().ForgetActor(extra.get());
    Characters().Clear();

    // A row outside the table (a definition naming none, -1, keeps the skeleton the actor has).
    for (int32_t row : {-2, cAssetManager::NUM_SKELETON_ROWS}) {
        // The two values lie on either side of the table: -2 below it, and the row count itself,
        // one past the last valid index.
        EXPECT_FALSE(Register(Npc(0, Info(1, "", row)))) << row;
        EXPECT_FALSE(Characters().FindRegistration(Actors().GetNPC(0), nullptr));
    }
    EXPECT_EQ(GetAsyncLoadManager().GetNumQueued(), 0);
}

// A level shutdown with a deregistration whose load never comes waits only so long, then completes it.
TEST_F(CharacterRegistration, TheShutdownsWaitForAnAbortedLoadIsBounded) {
    cNPCActor* npc = Npc(0, Info(0, "", ROW_LARGE));
    ASSERT_TRUE(Register(npc));
    ASSERT_TRUE(Characters().DeregisterActor(npc, 0)) << "deferred: its skeleton loads";
    // A short limit keeps the test quick, and its value comes back in the "did not finish in 0.2
    // seconds" message checked below.
    Characters().SetAbortedLoadWaitLimit(0.2f);
    // The file system is stopped, so the row's parts never arrive.
    GetAsyncLoadManager().SetHold(true, 77);
    testing::internal::CaptureStdout();
    Characters().AsyncLoaderTerminated();
    const std::string log = testing::internal::GetCapturedStdout();
    GetAsyncLoadManager().SetHold(false, 77);
    EXPECT_NE(log.find("CharacterManager: AsyncLoaderTerminated()\n"), std::string::npos) << log;
    EXPECT_NE(log.find("CharacterManager: Entering loop waiting for aborted load (HeavyOne) to finished...\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("CharacterManager: Done.  Waited for "), std::string::npos) << log;
    EXPECT_NE(log.find("did not finish in 0.2 seconds"), std::string::npos) << log;
    // The registration is dropped when the wait runs out, but the ring entry stays behind with its
    // load, which is why the ring still has to be drained below.
    EXPECT_FALSE(Characters().FindRegistration(npc, nullptr));
    // The load still completes later, finds nobody waiting, and its parts go back: the row was released.
    ASSERT_TRUE(PumpUntil([&] { return Characters().GetNumDeferredRegistrations() == 0; }, false, true));
    EXPECT_TRUE(npc->IsInactive());
    // The late parts find a row that nobody refers to, so they must not be kept: the reference
    // count stays at 0 and neither bones nor models remain.
    EXPECT_EQ(Assets().GetSkeletonRow(ROW_LARGE)->mRefCount, 0);
    EXPECT_EQ(Assets().GetSkeletonRow(ROW_LARGE)->mBones, nullptr);
    EXPECT_EQ(Assets().GetSharedModelVariant(ROW_LARGE, cAssetManager::PART_FULL_BODY), nullptr);
    // Each row owns a run of consecutive model ids, one for each part. With five parts, row 6
    // covers offsets 30 to 34 from the first skeleton model, and -1 means that no model is held
    // there.
    for (int32_t part = 0; part < cAssetManager::NUM_SKELETON_PARTS; ++part)
        EXPECT_EQ(Assets().GetSharedModelId(cAssetManager::FIRST_SKELETON_MODEL +
                                            cAssetManager::NUM_SKELETON_PARTS * ROW_LARGE + part),
                  -1)
            << "the arrived part " << part << " was released";
}

}  // namespace

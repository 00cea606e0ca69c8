// Clothing parts loading through the zone loader: the file search in a clothing archive from our own
// writers, the default part when a file is missing, completions in a scripted order, and a model two
// player slots share surviving one player's unload.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/common/timer.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/clothingmanager/clothingmanager.h"
#include "source/common/ai/clothingmanager/clothingnfsuser.h"
#include "source/common/ai/zonemanager/streamingworld.h"
#include "source/common/ai/zonemanager/zoneasyncloader.h"
#include "source/common/ai/zonemanager/zonestreamingloader.h"
#include "tools/bigpack/bigpack.h"
#include "tools/renderdata/renderdata.h"

namespace {

// This is the part number. CLOTHING_PART_CHEST, used further down, is the model slot number that
// the part loads into, and the two are passed in different argument places.
constexpr int32_t CHEST = cClothingManager::PART_CHEST;

// Each test gets a fresh archive, load heap, loader and manager. The loader and its clothing
// handler are reached through static calls, so whatever SetUp installs there TearDown must take
// out again before the members are destroyed.
class ClothingPartLoading : public ::testing::Test {
protected:
    // A failed ASSERT leaves SetUp at once, but gtest still runs TearDown, which therefore checks
    // the loader pointer and the heap number before using them.
    void SetUp() override {
        InitTimer();
        InitThreads();
        ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
        mRender = std::make_unique<rendertesting::cNullRenderObject>();
        ASSERT_TRUE(mRender->IsCreated());
        // The recorder is static and shared between tests, so entries left from before this point
        // must not count in the checks on it below.
        testsupport::cAssertRecorder::Clear();
        // The default chest whole; a vest whose texture set is missing.
        std::vector<uint8_t> model, textures;
        ASSERT_TRUE(renderdata::MakeModelImage(renderdata::SampleStaticProp(), &model));
        const renderdata::tQztFile grey =
            renderdata::MakeTexture(renderdata::QZT_A8R8G8B8, 4, 4, renderdata::SolidPixels(4, 4, 0xFF808080u), 0);
        ASSERT_TRUE(renderdata::MakeTextureSetImage({{"chest_default", renderdata::QztBytes(grey)}}, &textures));
        const std::string path = mFolder.File("clothing.big");
        // The entries have bare names. The default chest has both its files and the vest only its
        // model, which is what the fallback test relies on.
        ASSERT_TRUE(bigpack::WriteArchive(
            path, {{"chest_default.big", model}, {"chest_default.tex", textures}, {"chest_vest.big", model}}));
        ASSERT_TRUE(mArchive.LoadHeader(path.c_str(), MAP_TEMP, 0, MEM_PERM));

        // The loader reads into the allocation context's heap, as the level's load heap is in the game.
        mHeapMemory.resize(LOAD_HEAP_SIZE + 64);
        // The heap lives inside the vector's storage, so mHeapMemory must not be resized while it
        // is registered. The heap is told 1,048,576 bytes, 64 fewer than the vector holds.
        mLoadHeap = cMemSystem::RegisterHeap(mHeapMemory.data(), LOAD_HEAP_SIZE, "Load & Decomp heap", 0);
        ASSERT_GT(mLoadHeap, 0);
        cMemSystem::PushResourceHeap(ALLOCATION_CONTEXT, mLoadHeap, MEM_PERM);
        tZoneAsyncLoaderSettings settings;
        // With no loader threads and reads done at once, a load has completed when
        // LoadClothingPart returns, so the tests can check results without waiting.
        settings.mStartThreads = false;
        settings.mReadAtOnce = true;
        mWorld.mLoader = cZoneAsyncLoader::Create(settings);
        ASSERT_NE(mWorld.mLoader, nullptr);
        AttachStreamingWorldToLoader(mWorld, mOwner);
        mWorld.mLoader->SetClothingArchive(&mArchive);
        // The handler is static and keeps a raw pointer to this fixture's manager, so it must be
        // cleared before mClothing goes away.
        cZoneStreamingLoader::SetClothingPieceHandler(cClothingManager::OnPieceLoaded, &mClothing);
        ASSERT_TRUE(mClothing.BuildModelSlots());
        mClothing.SetMode(cClothingManager::MODE_COOP);
    }
    // Undoes SetUp by hand, because member destructors run only after this returns, when the file
    // system and threads are already shut down.
    void TearDown() override {
        // Cleared first, so that nothing the loader completes while shutting down reaches the
        // manager.
        cZoneStreamingLoader::SetClothingPieceHandler(nullptr, nullptr);
        DetachStreamingWorldFromLoader(mWorld);
        if (mWorld.mLoader != nullptr) mWorld.mLoader->CheckLowMemory();
        cZoneAsyncLoader::Destroy();
        // The number is above zero only if SetUp got past its check and pushed the heap, so the
        // pop always has a matching push. The pop comes first, while the heap is still registered.
        if (mLoadHeap > 0) {
            cMemSystem::PopResourceHeap(ALLOCATION_CONTEXT);
            cMemSystem::UnregisterHeap(mLoadHeap);
        }
        // The model slots hold references to renderer models, so they are released while the
        // render object still exists.
        mClothing.ReleaseModelSlots();
        mArchive.Release();
        mRender.reset();
        DestroyAsyncFileSystem();
        ShutdownThreads();
        testsupport::cAssertRecorder::Clear();
    }
    // Returns a reference into the manager, not a copy, so a test can hold it across an unload and
    // see the slot change. The indices must name an existing slot, as the pointer is not checked.
    const tClothingModelSlot& Slot(int32_t player, int32_t slot) const { return *mClothing.GetModelSlot(player, slot); }
    // Builds a completion by hand so a test can choose its order and status. Only a finished read
    // carries a buffer. It comes from new[] and is handed over with the piece. The four bytes are
    // no real model or texture set, so no test here completes a part with them.
    static tClothingPieceLoad Piece(uint32_t id, int32_t kind, int32_t status) {
        tClothingPieceLoad load;
        load.mId = id;
        load.mKind = kind;
        load.mStatus = status;
        if (status == ASYNCFILESTATUS_DONE) {
            load.mData = new uint8_t[4]{1, 2, 3, 4};
            load.mSize = 4;
        }
        return load;
    }

    static constexpr int32_t ALLOCATION_CONTEXT = 6;
    static constexpr size_t LOAD_HEAP_SIZE = 1 << 20;
    std::vector<uint8_t> mHeapMemory;
    int32_t mLoadHeap = -1;
    std::unique_ptr<rendertesting::cNullRenderObject> mRender;
    // Declared before mArchive, so the folder outlives the archive object that reads a file in it.
    testsupport::cTempFolder mFolder;
    cBigFile mArchive;
    tStreamingWorld mWorld;
    // Holds a reference to mWorld, so it must stay declared after it.
    cStreamingWorldLoaderOwner mOwner{mWorld};
    cClothingManager mClothing{nullptr};
};

// Covers the id layout, the file search and one full load and unload. In MakeLoadId the first
// argument is the model slot, the fourth the part and the last the player slot. The expected
// fields share no bits and add up to 0x62700003.
TEST_F(ClothingPartLoading, ThePartLoadsFromTheClothingArchiveIntoItsSlot) {
    EXPECT_EQ(cClothingManager::MakeLoadId(CHEST, 0, 1, CHEST, 1),
              3u | (1u << 20) | (3u << 21) | (1u << 25) | (3u << 29));
    // The directory is given here though the archive stores only the file name, so the search must
    // match on the name alone.
    EXPECT_TRUE(cZoneStreamingLoader::IsClothingFilePresent("data/models/clothing/chest_default.tex"));
    EXPECT_FALSE(cZoneStreamingLoader::IsClothingFilePresent("data/models/clothing/chest_vest.tex"));

    // The caller gives the short name "default", and the manager puts the part's prefix before it
    // to get "chest_default".
    mClothing.LoadClothingPart(0, CHEST, "default", false);
    EXPECT_STREQ(mClothing.GetPartName(0, CHEST)->GetText(), "chest_default");
    EXPECT_STREQ(mClothing.GetPendingName(0, CHEST), "");
    EXPECT_EQ(mClothing.GetLoadsInFlight(), 0);
    EXPECT_EQ(mClothing.GetQueuedCompletions(), 0);
    EXPECT_EQ(mClothing.GetCurrentModelSlot(0, CHEST), CLOTHING_PART_CHEST);
    const tClothingModelSlot& slot = Slot(0, CLOTHING_PART_CHEST);
    EXPECT_EQ(slot.mLoadedPart, CHEST);
    EXPECT_STREQ(slot.mName.GetText(), "chest_default");
    EXPECT_EQ(slot.mNumPieces, 1);
    // Zero is a valid index. An empty slot holds -1, as the checks after the unload show.
    EXPECT_GE(slot.mModels[0], 0);
    EXPECT_GE(slot.mTextureSets[0], 0);
    EXPECT_NE(slot.mInstances[0], nullptr);

    mClothing.UnloadClothingPart(0, CHEST);
    EXPECT_STREQ(mClothing.GetPartName(0, CHEST)->GetText(), "");
    EXPECT_EQ(slot.mLoadedPart, tClothingModelSlot::HEAP_STATE_NONE);
    EXPECT_EQ(slot.mModels[0], -1);
    EXPECT_EQ(slot.mInstances[0], nullptr);
}

// A part needs both its model and its texture set, and the fallback is tried once: if the default
// is missing too, the request ends with an empty name and nothing in flight.
TEST_F(ClothingPartLoading, AMissingFileLoadsTheDefaultPartAndAMissingDefaultNothing) {
    // The vest's model is there, its texture set is not: the default chest goes on instead.
    mClothing.LoadClothingPart(0, CHEST, "vest", false);
    EXPECT_STREQ(mClothing.GetPartName(0, CHEST)->GetText(), "chest_default");
    // Neither the jeans nor the default legs exist: nothing loads and nothing stays pending.
    mClothing.LoadClothingPart(0, 5, "jeans", false);
    EXPECT_STREQ(mClothing.GetPartName(0, 5)->GetText(), "");
    EXPECT_STREQ(mClothing.GetPendingName(0, 5), "");
    EXPECT_EQ(Slot(0, CLOTHING_PART_LEGS).mLoadedPart, tClothingModelSlot::HEAP_STATE_NONE);
    EXPECT_EQ(mClothing.GetLoadsInFlight(), 0);
}

TEST_F(ClothingPartLoading, AModelBothPlayersShareSurvivesOnePlayersUnload) {
    mClothing.LoadClothingPart(0, CHEST, "default", false);
    mClothing.LoadClothingPart(1, CHEST, "default", false);
    const int32_t model = Slot(0, CLOTHING_PART_CHEST).mModels[0];
    ASSERT_GE(model, 0);
    ASSERT_EQ(Slot(1, CLOTHING_PART_CHEST).mModels[0], model);
    // The same index with a count of two means one renderer model with two users, not two equal
    // copies.
    EXPECT_EQ(cSubmitRender::Instance().GetReferences(model), 2);
    // Taken before the unload, while player 0's slot still holds the file. Only the address is
    // compared later.
    const uint8_t* firstFile = Slot(0, CLOTHING_PART_CHEST).mPieceData[0];

    mClothing.UnloadClothingPart(0, CHEST);
    const tClothingModelSlot& staying = Slot(1, CLOTHING_PART_CHEST);
    EXPECT_EQ(staying.mModels[0], model);
    EXPECT_EQ(cSubmitRender::Instance().GetReferences(model), 1);
    ASSERT_NE(staying.mInstances[0], nullptr);
    // The file the shared model was made from went to the staying user.
    EXPECT_EQ(staying.mPieceData[0], firstFile);
    EXPECT_STREQ(mClothing.GetPartName(1, CHEST)->GetText(), "chest_default");
    EXPECT_EQ(Slot(0, CLOTHING_PART_CHEST).mLoadedPart, tClothingModelSlot::HEAP_STATE_NONE);
}

// Calls the completion handler directly, without the loader. The ids chest0 and chest1 differ only
// in the player slot, which is enough to make a piece foreign to the queue.
TEST_F(ClothingPartLoading, CompletionsOfAnotherPartAFailedReadOrABadIdAreRefused) {
    const uint32_t chest0 = cClothingManager::MakeLoadId(CLOTHING_PART_CHEST, 0, 1, CHEST, 0);
    const uint32_t chest1 = cClothingManager::MakeLoadId(CLOTHING_PART_CHEST, 0, 1, CHEST, 1);
    tClothingPieceLoad first = Piece(chest0, 1, ASYNCFILESTATUS_DONE);
    mClothing.OnClothingLoadComplete(first);
    // One piece is not enough to build the part, so it waits in the queue for the second.
    EXPECT_EQ(mClothing.GetQueuedCompletions(), 1);
    // Another player slot's piece while the first part's are queued: refused, the queue kept.
    tClothingPieceLoad foreign = Piece(chest1, 2, ASYNCFILESTATUS_DONE);
    mClothing.OnClothingLoadComplete(foreign);
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("More than one multi-piece clothing item"));
    EXPECT_EQ(mClothing.GetQueuedCompletions(), 1);
    EXPECT_EQ(Slot(1, CLOTHING_PART_CHEST).mLoadedPart, tClothingModelSlot::HEAP_STATE_NONE);
    // A failed read empties the queue, releasing what it held.
    tClothingPieceLoad failed = Piece(chest0, 2, ASYNCFILESTATUS_ERROR);
    mClothing.OnClothingLoadComplete(failed);
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("The load has failed. Did you remove a memory unit?"));
    EXPECT_EQ(mClothing.GetQueuedCompletions(), 0);
    EXPECT_EQ(Slot(0, CLOTHING_PART_CHEST).mLoadedPart, tClothingModelSlot::HEAP_STATE_NONE);
    // A read the loader cancelled (as its shutdown does) is dropped the same way, but it has not failed.
    testsupport::cAssertRecorder::Clear();
    tClothingPieceLoad queued = Piece(chest0, 1, ASYNCFILESTATUS_DONE);
    mClothing.OnClothingLoadComplete(queued);
    // Must hold before going on: with an empty queue, the zero expected after the cancellation
    // would prove nothing.
    ASSERT_EQ(mClothing.GetQueuedCompletions(), 1);
    tClothingPieceLoad cancelled = Piece(chest0, 2, ASYNCFILESTATUS_CANCELLED);
    mClothing.OnClothingLoadComplete(cancelled);
    // The recorder was cleared just before, so a count of zero shows that cancelling raises no
    // assert, unlike the failed read above.
    EXPECT_EQ(testsupport::cAssertRecorder::Count(), 0u);
    EXPECT_EQ(mClothing.GetQueuedCompletions(), 0);
    // Ids naming no player slot, part or model slot are dropped before anything is indexed.
    for (uint32_t id : {cClothingManager::MakeLoadId(CLOTHING_PART_CHEST, 0, 1, CHEST, 5),
                        cClothingManager::MakeLoadId(CLOTHING_PART_CHEST, 0, 1, 9, 0),
                        cClothingManager::MakeLoadId(CLOTHING_PART_NONE, 0, 1, CHEST, 0)}) {
        // Marked as done so that it carries a buffer. The null pointer checked afterwards shows
        // that the handler took the buffer even though it refused the piece.
        tClothingPieceLoad bad = Piece(id, 1, ASYNCFILESTATUS_DONE);
        mClothing.OnClothingLoadComplete(bad);
        EXPECT_EQ(mClothing.GetQueuedCompletions(), 0) << std::hex << id;
        EXPECT_EQ(bad.mData, nullptr);
    }
}

// Follows one request from registration to delivery, then checks that its entry can be used again
// and that the table has a fixed size.
TEST_F(ClothingPartLoading, ANetworkDeliveryFinishesItsRequestOnlyForAPendingKey) {
    cClothingNFSUser user(mClothing);
    const uint32_t id = cClothingManager::MakeLoadId(CLOTHING_PART_CHEST, 0, 1, CHEST, 0);
    EXPECT_FALSE(user.AddRequest(cClothingNFSUser::NO_KEY, static_cast<int32_t>(id), "chest_default.tex"));
    ASSERT_TRUE(user.AddRequest(7, static_cast<int32_t>(id), "chest_default.tex"));
    // Key 7 is still pending, so a second request under it is refused and the first keeps its load
    // id.
    EXPECT_FALSE(user.AddRequest(7, 0, "again.tex"));
    const uint8_t bytes[4] = {9, 8, 7, 6};
    EXPECT_FALSE(user.OnFileDelivered(cClothingNFSUser::NO_KEY, 0, bytes, sizeof(bytes)));
    EXPECT_FALSE(user.OnFileDelivered(8, 0, bytes, sizeof(bytes)));
    EXPECT_EQ(mClothing.GetQueuedCompletions(), 0);
    // The pending key: a texture-set completion under the request's load id, and the entry is free.
    EXPECT_TRUE(user.OnFileDelivered(7, 123, bytes, sizeof(bytes)));
    EXPECT_EQ(mClothing.GetQueuedCompletions(), 1);
    EXPECT_EQ(user.GetPendingCount(), 0);
    // The first delivery used up the request, so the same delivery again finds no pending key and
    // queues nothing.
    EXPECT_FALSE(user.OnFileDelivered(7, 123, bytes, sizeof(bytes)));
    // Filling every entry works only because the delivery above freed its own. With all
    // MAX_REQUESTS taken, the next request is refused.
    for (int32_t key = 0; key < cClothingNFSUser::MAX_REQUESTS; ++key) EXPECT_TRUE(user.AddRequest(key, 0, "x.tex"));
    EXPECT_FALSE(user.AddRequest(99, 0, "x.tex"));
}

}  // namespace

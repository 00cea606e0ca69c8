// Level placements: each is sent once with the fields its placement gives, ids from the chosen
// counter, far placements of the game-show flows wait, a client without a partner spawns nothing, and
// invalid item names are reported at most ten times.
#include "source/common/ai/environmentmanager/levelplacements.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/tests/spawnitemenvironment.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/layoutobjects.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using gametest::cGameWorld;
using testsupport::MakeItem;

// Holds the checked fields of one creation request. The name is copied into a string, so the
// record stays valid after the event is gone.
struct tSentRequest {
    int32_t mInstanceId;
    std::string mName;
    uint32_t mFlags;
    int32_t mSubType;
    int32_t mPropState;
    int32_t mCategory;
    int32_t mRouting;
};

// Captures creation requests instead of sending them, so a test can read exactly what a placement
// asked for.
class cRecordingEnvironment : public testsupport::cSpawnItemEnvironment {
public:
    using cSpawnItemEnvironment::cSpawnItemEnvironment;
    void SendPropCreationRequest(cPropCreationRequestBroadcastEvent& event, const char*, int32_t) override {
        // The values must follow the member order of tSentRequest. Most are plain integers, so a
        // swapped pair would still compile.
        mSent.push_back({event.mParams.mInstanceId, event.mParams.mName.GetText(), event.mParams.mFlags, event.mSubType,
                         event.mPropState, event.mBreakableSpawnCategory, event.mRoutingMode});
    }
    std::vector<tSentRequest> mSent;
};

// The sub-type 6 is what a placement without its own sub-type should get, and the visible distance
// of 50 lets the distance test tell near from far.
class cSubTypeItem : public cPhysicsItem {
public:
    int32_t GetTextureSubType() const override { return 6; }
    float GetVisibleDistance() const override { return 50.0f; }
};

class LevelPlacementsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The count of reported lines is global and outlives a test, so it is reset on both sides
        // of each one.
        ResetInvalidPlacementItemLines();
        mEnvironment = std::make_unique<cRecordingEnvironment>(&mWorld.Scene());
        mItem = MakeItem<cSubTypeItem>("Crate");
        mEnvironment->mItems["Crate"] = mItem.get();
    }
    void TearDown() override { ResetInvalidPlacementItemLines(); }
    template <typename T = cItemPlacement>
    T* Place(const char* name, const char* item, const COORD3& position = COORD3()) {
        // mOwned keeps the placement alive, while mObjects lists it in the form the source needs.
        // Moving the unique_ptr leaves the object where it is, so the returned pointer stays good
        // for the whole test.
        auto placement = std::make_unique<T>();
        placement->SetName(name, static_cast<int32_t>(std::string(name).size()));
        placement->mItemName.Set(item);
        placement->mLocation = position;
        T* raw = placement.get();
        mObjects.push_back(raw);
        mOwned.push_back(std::move(placement));
        return raw;
    }
    tLevelPlacementSource Source() {
        tLevelPlacementSource source;
        // The source borrows the array of mObjects. Another Place may reallocate that array, so a
        // test calls Source again after adding a placement.
        source.mObjects = mObjects.data();
        source.mNumObjects = static_cast<int32_t>(mObjects.size());
        return source;
    }

    // Declared before mEnvironment, which is built on its scene and must be destroyed first.
    cGameWorld mWorld;
    std::unique_ptr<cRecordingEnvironment> mEnvironment;
    std::unique_ptr<cSubTypeItem> mItem;
    std::vector<cAssetFactoryObject*> mObjects;
    std::vector<std::unique_ptr<cAssetFactoryObject>> mOwned;
};

TEST_F(LevelPlacementsTest, EachPlacementIsSentOnceWithItsFields) {
    cItemPlacement* item = Place("crate_01", "Crate");
    // -1 means the placement has no sub-type of its own, so the item's 6 is sent; the door's 2 is
    // sent unchanged.
    item->mTextureSubType = -1;
    // State 1 has bit 0 alone and is sent as 0. The door's state 3 has both bits and goes out as
    // 3.
    item->mPropState = 1;
    item->mSpawnPropFromCategory = 9;
    item->mNonInteractableProp = true;
    item->mIsStatic = true;
    item->mFixedOnInitialPlacement = true;
    cDoorPlacement* door = Place<cDoorPlacement>("door_01", "Crate");
    door->mTextureSubType = 2;
    door->mPropState = 3;
    door->mIsDispenser = true;

    EXPECT_EQ(mEnvironment->SpawnLevelPlacements(Source(), SPAWN_PLACEMENTS_AT_OBJECT_CREATION), 2);
    ASSERT_EQ(mEnvironment->mSent.size(), 2u);
    const tSentRequest& first = mEnvironment->mSent[0];
    EXPECT_EQ(first.mName, "crate_01");
    EXPECT_EQ(first.mSubType, 6);    // the item's own
    EXPECT_EQ(first.mPropState, 0);  // bit 0 only with bit 1
    EXPECT_EQ(first.mCategory, 9);
    // The three switches set above give three bits, and the door's dispenser switch gives 0x8.
    // PLACEMENT_OPTIONAL_FIELDS is expected in both requests.
    EXPECT_EQ(first.mFlags, 0x4u | 0x2000u | 0x10000u | PLACEMENT_OPTIONAL_FIELDS);
    EXPECT_EQ(first.mRouting, BROADCAST_LOCAL_ONLY);
    const tSentRequest& second = mEnvironment->mSent[1];
    EXPECT_EQ(second.mSubType, 2);
    EXPECT_EQ(second.mPropState, 3);
    EXPECT_EQ(second.mFlags, 0x8u | PLACEMENT_OPTIONAL_FIELDS);
    EXPECT_NE(first.mInstanceId, second.mInstanceId);
    // This mark is what keeps a placement from being sent again.
    EXPECT_TRUE(item->mSpawned);

    // A second call outside the game-show flows finds nothing left.
    EXPECT_EQ(mEnvironment->SpawnLevelPlacements(Source(), SPAWN_PLACEMENTS_AT_MINIGAME_ASSETS), 0);
    EXPECT_EQ(mEnvironment->mSent.size(), 2u);
}

TEST_F(LevelPlacementsTest, ModesChooseTheRoutingAndTheIdCounter) {
    // The local player is 1, so the two counters can be told apart. The minigame mode draws from
    // counter 0 regardless, while mode 3 draws from the local player's counter and is passed on as
    // the routing.
    mEnvironment->SetLocalPlayerIndex(1);
    Place("a", "Crate");
    mEnvironment->SpawnLevelPlacements(Source(), SPAWN_PLACEMENTS_AT_MINIGAME_ASSETS);
    EXPECT_EQ(mEnvironment->GetNextRawInstanceId(0), 1);
    Place("b", "Crate");
    mEnvironment->SpawnLevelPlacements(Source(), 3);
    // Two in total: "a" was marked by the first call, so the second sends "b" alone.
    ASSERT_EQ(mEnvironment->mSent.size(), 2u);
    EXPECT_EQ(mEnvironment->mSent[1].mRouting, 3);
    EXPECT_EQ(mEnvironment->GetNextRawInstanceId(1), 1);
}

TEST_F(LevelPlacementsTest, FarPlacementsOfTheGameShowFlowsWaitUntilTheyAreDue) {
    // The near placement is 10 units out and goes at once, the far one at 200 waits, and the
    // forced one at 300 goes despite its distance.
    Place("near", "Crate", COORD3(10.0f, 0.0f, 0.0f));
    cItemPlacement* far = Place("far", "Crate", COORD3(200.0f, 0.0f, 0.0f));
    cItemPlacement* forced = Place("forced", "Crate", COORD3(300.0f, 0.0f, 0.0f));
    forced->mForceExplicitSpawnAtStart = true;
    tLevelPlacementSource source = Source();
    source.mGameShowFlow = true;
    EXPECT_EQ(mEnvironment->SpawnLevelPlacements(source, SPAWN_PLACEMENTS_AT_OBJECT_CREATION), 2);
    EXPECT_FALSE(far->mSpawned);
    // Moves the reference point to within 20 units of the far placement, which makes it due. The
    // other two are already marked, so the call returns 1.
    source.mReferencePoint = COORD3(180.0f, 0.0f, 0.0f);
    EXPECT_EQ(mEnvironment->SpawnLevelPlacements(source, SPAWN_PLACEMENTS_AT_OBJECT_CREATION), 1);
    EXPECT_EQ(mEnvironment->mSent.back().mName, "far");
    // Always spawning lifts the distance rule but not the mark, so nothing is sent a second time.
    source.mLevelAlwaysSpawn = true;
    EXPECT_EQ(mEnvironment->SpawnLevelPlacements(source, SPAWN_PLACEMENTS_AT_OBJECT_CREATION), 0);
}

TEST_F(LevelPlacementsTest, AClientWithoutAPartnerSpawnsAndMarksNothing) {
    cItemPlacement* placement = Place("a", "Crate");
    tLevelPlacementSource source = Source();
    source.mHostOrOffline = false;
    EXPECT_EQ(mEnvironment->SpawnLevelPlacements(source, SPAWN_PLACEMENTS_AT_OBJECT_CREATION), 0);
    // The placement must stay unmarked, or the later call with a partner would find nothing to
    // spawn.
    EXPECT_FALSE(placement->mSpawned);
    mEnvironment->SetLocalPlayerIndex(1);
    source.mCoopSessionHeldTwoPlayers = true;
    EXPECT_EQ(mEnvironment->SpawnLevelPlacements(source, SPAWN_PLACEMENTS_AT_OBJECT_CREATION), 1);
    EXPECT_EQ(mEnvironment->GetNextRawInstanceId(0), 1);  // player 0's ids, as on the host
}

TEST_F(LevelPlacementsTest, InvalidItemNamesAreRetriedAndReportedAtMostTenTimes) {
    cItemPlacement* placement = Place("bad", "NoSuchItem");
    // A placement with an unknown item is not marked, so all 14 calls try it again, while the
    // reports stop at the limit.
    for (int32_t call = 0; call < 14; ++call) mEnvironment->SpawnLevelPlacements(Source(), 2);
    EXPECT_EQ(GetInvalidPlacementItemLines(), MAX_INVALID_ITEM_LINES);
    EXPECT_FALSE(placement->mSpawned);
    // The limit applies to reports and not to attempts: once the name resolves, the same placement
    // spawns.
    mEnvironment->mItems["NoSuchItem"] = mItem.get();
    EXPECT_EQ(mEnvironment->SpawnLevelPlacements(Source(), 2), 1);
}

TEST_F(LevelPlacementsTest, NpcDefinitionsAreMarkedAndSkipped) {
    auto npc = MakeItem<cNPCItem>("Survivor");
    mEnvironment->mItems["Survivor"] = npc.get();
    cItemPlacement* placement = Place("npc", "Survivor");
    // Cleared first so that the assert seen below must come from this call.
    testsupport::cAssertRecorder::Clear();
    EXPECT_EQ(mEnvironment->SpawnLevelPlacements(Source(), 2), 0);
    // Marked although nothing was spawned, so later calls pass over it.
    EXPECT_TRUE(placement->mSpawned);
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("we should not be spawning NPCs outside of missions"));
    testsupport::cAssertRecorder::Clear();
}

}  // namespace

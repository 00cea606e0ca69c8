// The combo garage: a held item turns the parked bike into its recipe's bike (the old one removed
// first), a spray can repaints it, a second item waits for the first build, and the parked bike
// travels to a joining machine by its instance id.
#include "source/common/ai/combogaragemanager/combogaragemanager.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "source/common/ai/aistreams.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/tests/spawnitemenvironment.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using gametest::cGameWorld;
using testsupport::MakeItem;

// Creation finishes inside the send itself, so a test finds the recipe's bike parked right after
// the Update that asked for it, with no further frame or message pump.
class cBikeEnvironment : public testsupport::cSpawnItemEnvironment {
public:
    using cSpawnItemEnvironment::cSpawnItemEnvironment;
    // The request is handled at once, as on a machine without a broadcast manager.
    void SendPropCreationRequest(cPropCreationRequestBroadcastEvent& event, const char*, int32_t) override {
        HandleItemCreationRequestEx(event);
    }
};

// A flat copy of one sent event, taken during Send because the event is only passed by reference.
// mDetail has a meaning only together with mType: the same number stands for different things in
// different event types.
struct tSent {
    int32_t mType;
    int32_t mDetail;  // the action, the interaction type or the attach state
    cDynamicProp* mProp;
    int32_t mRouting;
};

// Answers the garage's questions from public fields that a test sets, and records what the garage
// sends, so a test steers and checks the garage without real actors, animations or a network.
class cRecordingGarageServices : public cComboGarageServices {
public:
    // A case-sensitive test of the name's last four letters: "SuperBike" and "ChainsawBike" pass,
    // "Chainsaw" and "Plank" fail. The length is checked first because size() - 4 is unsigned and
    // would wrap for a shorter name.
    bool IsBike(const cDynamicProp& vehicle) override {
        const std::string name = vehicle.GetName();
        return name.size() >= 4 && name.compare(name.size() - 4, 4, "Bike") == 0;
    }
    void Send(cBroadcastEvent& event, int32_t routing, int32_t) override {
        // The detail starts at 0 and the prop at null, so an event type with no branch below is
        // still logged, in its place in the order.
        tSent sent{event.mBroadcastType, 0, nullptr, routing};
        if (event.mBroadcastType == cPropActionBroadcastEvent::TYPE) {
            // The casts rely on mBroadcastType naming the event's real class, so a new branch must
            // test the type before it casts.
            auto& action = static_cast<cPropActionBroadcastEvent&>(event);
            sent.mDetail = action.mAction;
            sent.mProp = action.mProp;
            // A removal takes the prop away at once, as its handler would.
            if (action.mAction == 8 && action.mProp != nullptr) mRemovedWhileParked.push_back(mParkedAtSend());
        } else if (event.mBroadcastType == cComboGarageInteractionBroadcastEvent::TYPE) {
            auto& interaction = static_cast<cComboGarageInteractionBroadcastEvent&>(event);
            sent.mDetail = interaction.mType;
            sent.mProp = interaction.mProp;
            // The texture variant is read from interaction 11 alone; a later one overwrites the
            // value of an earlier one.
            if (interaction.mType == 11) mVariantSent = interaction.mTextureSubType;
        } else if (event.mBroadcastType == cPlayerAttachToObjectDataBroadcastEvent::TYPE) {
            sent.mDetail = static_cast<cPlayerAttachToObjectDataBroadcastEvent&>(event).mState;
        }
        mSent.push_back(sent);
    }
    // Player 0 is the only one with an actor here; another index gets null.
    cGameActor* GetPlayerActor(int32_t player) override { return player == 0 ? mPlayer : nullptr; }
    cDynamicProp* GetHeldObject(cGameActor&) override { return mHeld; }
    int32_t GetStreamedSubType(const cDynamicProp&) override { return mCanSubType; }
    bool IsBuildAnimationFinished(cGameActor&) override { return mAnimationFinished; }
    void SwitchTextureVariant(cDynamicProp&, int32_t variant) override { mVariant = variant; }
    bool IsCoopSession() override { return mCoop; }

    std::vector<tSent> mSent;
    // What the garage had parked at the moment of each removal (action 8 with a prop). The old
    // bike in here proves that the removal went out before the swap.
    std::vector<cDynamicProp*> mRemovedWhileParked;
    // A callback rather than a pointer, because the parked vehicle changes during a test and must
    // be read at the time of the send. The default returns null until SetUp installs the real one.
    std::function<cDynamicProp*()> mParkedAtSend = [] { return nullptr; };
    cGameActor* mPlayer = nullptr;
    cDynamicProp* mHeld = nullptr;
    int32_t mCanSubType = -1;
    bool mAnimationFinished = false;
    bool mCoop = false;
    // No case expects -100, so a variant that was never switched or sent cannot pass for a right
    // one.
    int32_t mVariant = -100;
    int32_t mVariantSent = -100;
};

class ComboGarageTest : public ::testing::Test {
protected:
    void SetUp() override {
        mEnvironment = std::make_unique<cBikeEnvironment>(&mWorld.Scene());
        mGarage = std::make_unique<cComboGarageManager>(&mWorld.Scene());
        mGarage->SetEnvironment(mEnvironment.get());
        mGarage->SetServices(&mServices);
        mGarage->Init();
        mPlayer = std::make_unique<cPlayerActor>(&mWorld.Scene(), 0, 0);
        mServices.mPlayer = mPlayer.get();
        mServices.mParkedAtSend = [this] { return mGarage->GetVehicle(); };
        // Make looks an item up by name, so the names the tests pass to it are registered here.
        // "ChainsawBike" is not made by a test directly: it is there for the garage's own creation
        // request.
        for (const char* name : {"SuperBike", "ChainsawBike", "Chainsaw", "Spraypaint", "Plank"}) {
            mItems.push_back(MakeItem<cPhysicsItem>(name));
            // The environment gets a raw pointer and mItems keeps the ownership. Growing the
            // vector moves the unique_ptrs but not the items, so the pointers stay valid.
            mEnvironment->mItems[name] = mItems.back().get();
        }
    }
    // Members are destroyed in reverse order of declaration, which would free the items and the
    // player first. Resetting here lets the garage go first, then the environment it points to,
    // while both are still alive.
    void TearDown() override {
        mGarage.reset();
        mEnvironment.reset();
    }
    // Builds a prop from a registered item. An id of -1 keeps the instance id that the creation
    // gave it.
    cDynamicProp* Make(const char* name, int32_t id = -1) {
        tDynamicPropParams params;
        params.mItem = mEnvironment->mItems[name];
        cDynamicProp* prop = mEnvironment->CreateDynamicProp(params);
        if (id != -1) prop->mTransform->mInstanceId = id;
        return prop;
    }
    int32_t Count(int32_t type, int32_t detail) const {
        int32_t count = 0;
        // The conditional covers the whole && expression, so an event counts 1 when both its type
        // and its detail match, otherwise 0.
        for (const tSent& sent : mServices.mSent) count += sent.mType == type && sent.mDetail == detail ? 1 : 0;
        return count;
    }

    cGameWorld mWorld;
    cRecordingGarageServices mServices;
    std::unique_ptr<cBikeEnvironment> mEnvironment;
    std::unique_ptr<cComboGarageManager> mGarage;
    std::unique_ptr<cPlayerActor> mPlayer;
    std::vector<std::unique_ptr<cPhysicsItem>> mItems;
};

TEST_F(ComboGarageTest, RecipesAreFoundInTableOrder) {
    ASSERT_NE(FindComboGarageRecipe(HashName("WheelChair")), nullptr);
    EXPECT_STREQ(FindComboGarageRecipe(HashName("WheelChair"))->mBikeName, "WheelchairBike");
    // Comparing addresses pins the spray can to index 5 of the table, so reordering the recipes
    // breaks this line.
    EXPECT_EQ(FindComboGarageRecipe(SPRAYPAINT_HASH), &COMBO_GARAGE_RECIPES[5]);
    EXPECT_EQ(FindComboGarageRecipe(HashName("Plank")), nullptr);
    // Hash 0 is what an empty build record holds, so it must not find a recipe.
    EXPECT_EQ(FindComboGarageRecipe(0), nullptr);
}

TEST_F(ComboGarageTest, AChainsawTurnsTheParkedBikeIntoAChainsawBikeRemovingTheOldOneFirst) {
    cDynamicProp* bike = Make("SuperBike");
    mGarage->SetGarageVehicle(mPlayer.get(), bike);
    ASSERT_EQ(mGarage->GetVehicle(), bike);
    cDynamicProp* chainsaw = Make("Chainsaw");
    mServices.mHeld = chainsaw;
    // Applying the item only fills the player's build record and sends its events; the parked bike
    // stays as it is until Update.
    mGarage->ApplyHeldItem(mPlayer.get(), bike);
    EXPECT_EQ(mGarage->GetBuildRecord(0).mHeldItemHash, HashName("Chainsaw"));
    EXPECT_EQ(mGarage->GetBuildRecord(0).mVehicleNameHash, HashName("SuperBike"));
    EXPECT_EQ(Count(cPlayerAttachToObjectDataBroadcastEvent::TYPE, 4), 1);
    EXPECT_EQ(Count(cPropActionBroadcastEvent::TYPE, 0), 1);

    // A second item while the first is pending changes nothing.
    mServices.mHeld = Make("Spraypaint");
    mGarage->ApplyHeldItem(mPlayer.get(), bike);
    EXPECT_EQ(mGarage->GetBuildRecord(0).mHeldItemHash, HashName("Chainsaw"));
    EXPECT_EQ(Count(cPropActionBroadcastEvent::TYPE, 0), 1);

    // One Update does the whole swap: removal, creation and parking of the new bike. The record
    // stays in use with mBuilding at 1, because the build animation has not finished yet.
    mGarage->Update(0.1f);
    ASSERT_NE(mGarage->GetVehicle(), nullptr);
    EXPECT_STREQ(mGarage->GetVehicle()->GetName(), "ChainsawBike");
    ASSERT_EQ(mServices.mRemovedWhileParked.size(), 1u);
    EXPECT_EQ(mServices.mRemovedWhileParked[0], bike);  // removed while still parked, before the swap
    EXPECT_EQ(mGarage->GetBuildRecord(0).mBuilding, 1);

    // Once the animation reports its end, the next Update empties the record and sends interaction
    // 7 once.
    mServices.mAnimationFinished = true;
    mGarage->Update(0.1f);
    EXPECT_EQ(mGarage->GetBuildRecord(0).mHeldItemHash, 0u);
    EXPECT_EQ(mGarage->GetBuildRecord(0).mBuilding, 0);
    EXPECT_EQ(Count(cComboGarageInteractionBroadcastEvent::TYPE, 7), 1);
    // This looks at the last event sent, so an event added after the closing interaction would be
    // the one tested here.
    EXPECT_EQ(mServices.mSent.back().mRouting, BROADCAST_TO_HOST_ONLY);
}

TEST_F(ComboGarageTest, ASprayCanRepaintsTheSameBikeWithItsVariantOrOne) {
    // Sub types 2 and 5 are kept as the variant, while 0, 6 and -1 fall back to 1.
    const struct {
        int32_t mCan;
        int32_t mVariant;
    } cases[] = {{2, 2}, {5, 5}, {0, 1}, {1, 1}, {6, 1}, {-1, 1}};
    for (const auto& c : cases) {
        // Init and the cleared log give each can a fresh garage, and limit the removal count at
        // the end of the loop to the case at hand.
        mGarage->Init();
        mServices.mSent.clear();
        // In a co-op session the variant is expected twice: applied locally through
        // SwitchTextureVariant and sent in interaction 11.
        mServices.mCoop = true;
        cDynamicProp* bike = Make("SuperBike");
        mGarage->SetGarageVehicle(mPlayer.get(), bike);
        mServices.mHeld = Make("Spraypaint");
        mServices.mCanSubType = c.mCan;
        mGarage->ApplyHeldItem(mPlayer.get(), bike);
        mGarage->Update(0.1f);
        // The same pointer and no action 8 show that a repaint neither replaces nor removes the
        // prop.
        EXPECT_EQ(mGarage->GetVehicle(), bike) << c.mCan;
        EXPECT_EQ(mServices.mVariant, c.mVariant) << c.mCan;
        EXPECT_EQ(mServices.mVariantSent, c.mVariant) << c.mCan;
        EXPECT_EQ(Count(cPropActionBroadcastEvent::TYPE, 8), 0);
    }
}

TEST_F(ComboGarageTest, AnItemWithoutARecipeOrABikeLeavesNothingPending) {
    cDynamicProp* plank = Make("Plank");
    mServices.mHeld = plank;
    mGarage->ApplyHeldItem(mPlayer.get(), nullptr);  // nothing parked
    EXPECT_EQ(mGarage->GetBuildRecord(0).mHeldItemHash, 0u);
    mGarage->SetGarageVehicle(mPlayer.get(), Make("SuperBike"));
    mGarage->ApplyHeldItem(mPlayer.get(), nullptr);
    EXPECT_EQ(mGarage->GetBuildRecord(0).mHeldItemHash, 0u);
    // Parking the bike in between has sent nothing either.
    EXPECT_TRUE(mServices.mSent.empty());
    // Only a bike is parked.
    cDynamicProp* parked = mGarage->GetVehicle();
    // The plank fails IsBike; the refusal must leave the earlier bike parked rather than empty the
    // garage.
    mGarage->SetGarageVehicle(mPlayer.get(), plank);
    EXPECT_EQ(mGarage->GetVehicle(), parked);
}

TEST_F(ComboGarageTest, TheParkedBikeTravelsToAJoiningMachineByItsId) {
    cDynamicProp* bike = Make("SuperBike", 0x1234);
    mGarage->SetGarageVehicle(mPlayer.get(), bike);
    uint8_t buffer[4] = {};
    uint32_t cursor = 0;
    // The last argument picks the direction, false to write and true to read; SerialiseJoinState
    // serves both, so the two sides cannot drift apart in layout.
    cAIMemoryStream writer(buffer, sizeof(buffer), false);
    ASSERT_TRUE(mGarage->SerialiseJoinState(writer, cursor));
    EXPECT_EQ(cursor, 4u);

    cComboGarageManager joining(&mWorld.Scene());
    // Both garages share one environment, which is why the id 0x1234 leads back to the very same
    // prop.
    joining.SetEnvironment(mEnvironment.get());
    joining.SetServices(&mServices);
    joining.Init();
    cursor = 0;
    cAIMemoryStream reader(buffer, sizeof(buffer), true);
    ASSERT_TRUE(joining.SerialiseJoinState(reader, cursor));
    EXPECT_EQ(joining.GetVehicle(), bike);

    cComboGarageManager empty(&mWorld.Scene());
    empty.SetEnvironment(mEnvironment.get());
    empty.Init();
    cursor = 0;
    cAIMemoryStream emptyWriter(buffer, sizeof(buffer), false);
    ASSERT_TRUE(empty.SerialiseJoinState(emptyWriter, cursor));
    // An empty garage writes -1 as its id. The buffer still held 0x1234 before, so the 0xFF bytes
    // were really written here.
    EXPECT_EQ(buffer[0], 0xFF);
    EXPECT_EQ(buffer[3], 0xFF);
    cursor = 0;
    // The id takes four bytes; with two available the read must report failure.
    cAIMemoryStream shortReader(buffer, 2, true);
    EXPECT_FALSE(joining.SerialiseJoinState(shortReader, cursor));
}

TEST_F(ComboGarageTest, ARemovedBikeOrABuildResetEmptiesWhatItHeld) {
    cDynamicProp* bike = Make("SuperBike");
    mGarage->SetGarageVehicle(mPlayer.get(), bike);
    // The flag is set by hand so that its clearing can be seen as the work of ResetPlayerBuild.
    bike->mTransform->mFlag |= cComboGarageManager::FLAG_HELD_FOR_GARAGE;
    mServices.mHeld = Make("Chainsaw");
    mGarage->ApplyHeldItem(mPlayer.get(), bike);
    mGarage->ResetPlayerBuild(0);
    EXPECT_EQ(mGarage->GetBuildRecord(0).mHeldItemHash, 0u);
    EXPECT_EQ(bike->mTransform->mFlag & cComboGarageManager::FLAG_HELD_FOR_GARAGE, 0u);
    // The garage refers to the parked prop by pointer, so it has to let go when the prop is
    // removed.
    mGarage->OnObjectRemoved(bike);
    EXPECT_EQ(mGarage->GetVehicle(), nullptr);
}

}  // namespace

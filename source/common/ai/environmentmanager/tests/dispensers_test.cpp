// Dispensers: what the clothing dispenser charges and puts on (and takes off again), the feet that fit
// long and short legs, the item dispenser's counts and recharge, and the vending machine's sale, stock
// and saved byte.
#include "source/common/ai/environmentmanager/dispensers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "library/renderlib/common/model.h"
#include "source/common/ai/clothingmanager/clothingmanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/savestream.h"
#include "source/common/ai/environmentmanager/slotmachine.h"
#include "source/common/ai/environmentmanager/tests/propmodelbuilder.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

using tPart = cClothingDispenserItem::ePart;

// The player, the clothing manager and the minigame as the dispensers see them; clothing events are
// applied at once, as the clothing manager does on every machine.
class cRecordingDispenserServices : public cDispenserServices {
public:
    // The manager is held by reference, so it has to outlive this object; the fixture declares its
    // clothing manager ahead of its services for that reason.
    explicit cRecordingDispenserServices(cClothingManager& clothing) : mClothing(clothing) {}
    float GetElapsedSeconds(const cDynamicProp&) override { return mNow; }
    bool IsRemote(const cGameActor*) override { return mRemote; }
    int32_t GetPlayerMoney(const cGameActor*) override { return mMoney; }
    bool IsProgressFlagSet(const cGameActor*, int32_t flag) override { return mFlags[flag]; }
    void SetProgressFlag(const cGameActor*, int32_t flag) override { mFlags[flag] = true; }
    // The amount is signed and a purchase arrives as a negative number: with 500 in hand, -300
    // leaves 200. The balance really changes here, so a later price check sees what is left.
    void AwardPlayerMoney(cDynamicProp&, cGameActor*, int32_t amount) override {
        mCharges.push_back(amount);
        mMoney += amount;
    }
    void PlayFrontEndSound(const char* sound, const char*) override { mSounds.push_back(sound); }
    cClothingManager* GetClothingManager(const cDynamicProp&) override { return &mClothing; }
    int32_t GetClothingDispenserCount() override { return static_cast<int32_t>(mDefinitions.size()); }
    cClothingDispenserItem* GetClothingDispenser(int32_t index) override { return mDefinitions[index]; }
    // Every call is logged in order as one line of text. Action 1 carries nothing but an emote, so
    // it returns before the clothing manager is touched; other actions change the one body part
    // the event names.
    void BroadcastPutOnClothing(cDynamicProp&, cPlayerPutOnClothingBroadcastEvent& event) override {
        if (event.mAction == 1) {
            mEvents.push_back("emote " + std::to_string(event.mEmoteId));
            return;
        }
        // Events name a part without its prefix, while the clothing manager stores the full name:
        // Yellow_Sneakers for the feet is stored as feet_Yellow_Sneakers. An empty name stays
        // empty, so that a prefix with nothing behind it is not stored as a part.
        const std::string name = event.mClothingName[0] != '\0'
                                     ? std::string(GetClothingPartPrefix(event.mBodyPart)) + event.mClothingName
                                     : std::string();
        // The log keeps the name as it travelled, without the prefix, behind the part number, as
        // in "6 Yellow_Sneakers".
        mEvents.push_back(std::to_string(event.mBodyPart) + " " + event.mClothingName);
        mClothing.SetPartName(0, event.mBodyPart, name.c_str());
    }
    bool IsMiniGameRunning(const cDynamicProp&) override { return mMiniGame; }
    int32_t OnDispenserUsed(cGameActor*, const COORD3&) override { return mItemIndex; }
    bool HasFreeSlot(cGameActor*) override { return mFreeSlots > 0; }
    bool CanTakeIntoHands(cGameActor*) override { return mHandsFree; }
    // The same definition answers any hash, so a caller cannot fail here through a wrong name;
    // clearing mItemKnown is what makes the lookup fail. The unique_ptr keeps ownership.
    cBaseItem* FindItemDefinition(uint32_t nameHash) override {
        mLookedUp.push_back(nameHash);
        return mItemKnown ? mItem.get() : nullptr;
    }
    // Option 2 decides whether the new prop uses up a slot. Lowering the free count here is what
    // lets HasFreeSlot turn false while a dispenser is filling an inventory. The creation flags
    // are overwritten on each call, so the last prop's flags remain.
    void SendCreatePropAndAttach(cDynamicProp&, cCreatePropAndAttachToPlayerBroadcastEvent& event) override {
        mAttached.push_back(event.mAttachOptions[2]);
        mCreationFlags = event.mRequest.mParams.mFlags;
        if (event.mAttachOptions[2]) --mFreeSlots;
    }

    cClothingManager& mClothing;
    float mNow = 10.0f;
    bool mRemote = false;
    int32_t mMoney = 1000;
    // Flags are indexed directly, so an unlock number used with this class has to lie between 0
    // and 23.
    bool mFlags[24] = {};
    std::vector<int32_t> mCharges;
    std::vector<std::string> mSounds, mEvents;
    std::vector<cClothingDispenserItem*> mDefinitions;
    bool mMiniGame = true;
    int32_t mItemIndex = 1;
    int32_t mFreeSlots = 12;
    bool mHandsFree = true;
    bool mItemKnown = true;
    std::unique_ptr<cVendingMachineItem> mItem = testsupport::MakeItem<cVendingMachineItem>("Pie");
    std::vector<uint32_t> mLookedUp;
    std::vector<bool> mAttached;
    uint32_t mCreationFlags = 0;
};

// The vending machine's side of the shared machine services.
class cRecordingMachineServices : public cSlotMachineServices {
public:
    float GetElapsedSeconds(const cDynamicProp&) override { return mNow; }
    int32_t GetPlayerMoney() override { return mMoney; }
    bool IsLocalPlayer(const cGameActor*) override { return mLocal; }
    // Unlike the clothing side above, a charge is logged but not taken from mMoney. A test that
    // needs a poor buyer sets the balance itself.
    void AwardPlayerMoney(cDynamicProp&, cGameActor*, int32_t amount) override { mCharges.push_back(amount); }
    void SendMachineActivate(cGameActor*, cDynamicProp&) override { ++mActivateSent; }
    // The bank is added after a space when there is one, giving "FEError fx_main.big". The null
    // check matters because a std::string must not be built from a null pointer.
    void PostAudioEvent(const char* asset, const char* bank, const COORD3&, const char*, int32_t) override {
        mLog.push_back(std::string(asset) + (bank != nullptr ? std::string(" ") + bank : std::string()));
    }
    void PlayEmote(const char* emote, uint32_t, bool) override { mLog.push_back(emote); }
    void PlayFrontEndSound(const char* sound) override { mLog.push_back(sound); }
    // Returning the machine's own prop gives the caller a valid prop to claim and eject without a
    // second one having to be created.
    cDynamicProp* SpawnProp(cDynamicProp& machine, const char* itemName) override {
        mLog.push_back(std::string("spawn ") + itemName);
        return &machine;
    }
    void SetPropNetworkClaim(cDynamicProp&, int32_t, int32_t claim, bool) override { mClaims.push_back(claim); }
    void EjectItemFromProp(cDynamicProp&, cDynamicProp&) override { mLog.push_back("eject"); }
    void PlayMoneyReaction(cDynamicProp&, int32_t hundreds, bool) override { mReactions.push_back(hundreds); }
    void SendSwapPropState(cDynamicProp&, int32_t state) override { mSwaps.push_back(state); }

    // Starting above zero keeps real times apart from 0.0, the dispense time a machine reports
    // when nothing is waiting.
    float mNow = 10.0f;
    int32_t mMoney = 1000;
    bool mLocal = true;
    int32_t mActivateSent = 0;
    std::vector<int32_t> mCharges, mClaims, mReactions, mSwaps;
    std::vector<std::string> mLog;
};

class DispensersTest : public ::testing::Test {
protected:
    // Both service pointers are global and point at members of this fixture, so they are valid for
    // one test and TearDown has to clear them.
    void SetUp() override {
        cGameObjectFactory::CreateInstance();
        mManager = std::make_unique<cEnvironmentManager>(&mWorld.Scene());
        SetDispenserServices(&mServices);
        SetSlotMachineServices(&mMachineServices);
        mActor = std::make_unique<cGameActor>(&mWorld.Scene());
    }
    void TearDown() override {
        // The manager and its props go first, while the services and the factory are still in
        // place. The item definitions are fixture members and are freed after TearDown, so they
        // outlast the props created from them.
        mManager.reset();
        SetDispenserServices(nullptr);
        SetSlotMachineServices(nullptr);
        cGameObjectFactory::DestroyInstance();
    }
    // The definition is passed as a raw pointer and stays owned by the caller. A failed creation
    // comes back as null, which the helpers below pass on, so each test asserts on the result
    // before using it.
    cDynamicPropExtension* MakeProp(cBaseItem* item) {
        tDynamicPropParams params;
        params.mItem = item;
        params.mName = item->GetName();
        cDynamicProp* prop = mManager->CreateDynamicProp(params);
        return prop != nullptr ? prop->GetExtension() : nullptr;
    }
    // A clothing dispenser definition whose outfit row names the parts given.
    cClothingDispenserItem* Clothing(const char* name, int32_t outfit,
                                     std::vector<std::pair<int32_t, const char*>> parts) {
        // The vector owns the definition through a unique_ptr, so the raw pointer returned below
        // stays valid when the vector grows and moves its elements.
        mClothingItems.push_back(testsupport::MakeItem<cClothingDispenserItem>(name));
        cClothingDispenserItem* item = mClothingItems.back().get();
        item->mOutfitId = outfit;
        tOutfitEntry* entry = mClothing.GetOutfitTable().GetEntry(outfit);
        for (auto& [part, partName] : parts) {
            // The part's name goes into the outfit table, shared by all items with the same outfit
            // id, while the item merely flags which parts it gives. A second item with the same id
            // and part overwrites the name, so an earlier item would then hand out the newer one.
            entry->mParts[part].Set(partName);
            item->mParts[part] = true;
        }
        mServices.mDefinitions.push_back(item);
        return item;
    }
    cClothingDispenser* Dispenser(cClothingDispenserItem* item) {
        cDynamicPropExtension* extension = MakeProp(item);
        return extension != nullptr ? extension->AsClothingDispenser() : nullptr;
    }
    // Reads the full, prefixed name from slot 0, the same slot that clothing events are applied
    // to.
    std::string Worn(int32_t part) const { return mClothing.GetPartName(0, part)->GetText(); }

    gametest::cGameWorld mWorld;
    std::unique_ptr<cEnvironmentManager> mManager;
    cClothingManager mClothing{nullptr};
    cRecordingDispenserServices mServices{mClothing};
    cRecordingMachineServices mMachineServices;
    std::unique_ptr<cGameActor> mActor;
    std::vector<std::unique_ptr<cClothingDispenserItem>> mClothingItems;
};

// The four cases sit around a price of 300: 500 and 300 are enough, 299 is one short, and an item
// already unlocked costs nothing even with no money at all.
TEST_F(DispensersTest, ClothingChargesItsPriceOnlyWhenTheMoneyCoversIt) {
    const struct {
        int32_t mMoney;
        bool mUnlocked;
        int32_t mCharged;  // -1: nothing charged, denied
    } cases[] = {{500, false, 300}, {299, false, -1}, {300, false, 300}, {0, true, 0}};
    for (const auto& c : cases) {
        cClothingDispenserItem* hat = Clothing("hat", 25, {{tPart::PART_HEADWEAR, "Wild_Frontier_Hat"}});
        hat->mCost = 300;
        hat->mUnlock = 7;
        cClothingDispenser* dispenser = Dispenser(hat);
        ASSERT_NE(dispenser, nullptr);
        mServices.mMoney = c.mMoney;
        // Set anew in each round, because the purchase in the round before leaves this flag on and
        // would make the next hat free.
        mServices.mFlags[7] = c.mUnlocked;
        mServices.mCharges.clear();
        mServices.mSounds.clear();
        // Gives the refused case a known starting point: the headwear must still be this
        // afterwards.
        mClothing.SetPartName(0, tPart::PART_HEADWEAR, "headwear_none");
        EXPECT_EQ(dispenser->GetPrice(mActor.get()), c.mUnlocked ? 0 : 300);
        dispenser->Use(mActor.get());
        if (c.mCharged < 0) {
            // A refusal makes no charge call at all, which differs from the free case, where one
            // charge of 0 is logged.
            EXPECT_TRUE(mServices.mCharges.empty()) << c.mMoney;
            EXPECT_EQ(mServices.mSounds, std::vector<std::string>{"MicroGameDenied"});
            EXPECT_EQ(Worn(tPart::PART_HEADWEAR), "headwear_none");
        } else {
            EXPECT_EQ(mServices.mCharges, std::vector<int32_t>{-c.mCharged}) << c.mMoney;
            EXPECT_TRUE(mServices.mFlags[7]) << "buying unlocks it";
            EXPECT_EQ(Worn(tPart::PART_HEADWEAR), "headwear_Wild_Frontier_Hat");
        }
        if (c.mCharged >= 0) mClothing.RecordClothingSources(hat, 0);  // off again for the next case
    }
}

// Using the dispenser again while its clothing is worn works as an undo. What was worn before, the
// emote and the item's prompt all have to come back.
TEST_F(DispensersTest, ASecondUseRestoresThePartsTheEmoteAndThePrompt) {
    cClothingDispenserItem* shoes = Clothing("shoes", 98, {{tPart::PART_FEET, "Yellow_Sneakers"}});
    shoes->mClothingEmote = 6;
    shoes->mPromptTextId = 1234;
    cClothingDispenser* dispenser = Dispenser(shoes);
    ASSERT_NE(dispenser, nullptr);
    mClothing.SetPartName(0, tPart::PART_FEET, "feet_Bare_Feet_Vardo");
    mClothing.SetPartName(0, tPart::PART_LEGS, "leg_Shorts");

    dispenser->Use(mActor.get());
    EXPECT_EQ(Worn(tPart::PART_FEET), "feet_Yellow_Sneakers");
    // Comparing the whole list fixes the order too: the clothing event goes out first, then the
    // emote.
    EXPECT_EQ(mServices.mEvents, (std::vector<std::string>{"6 Yellow_Sneakers", "emote 6"}));
    // The prompt is changed on the definition itself, so the original id has to be remembered
    // elsewhere for the 1234 to return below.
    EXPECT_EQ(shoes->mPromptTextId, cClothingManager::WORN_PROMPT_TEXT_ID);
    // The giver recorded for a part ties the worn piece to its dispenser; it is cleared once the
    // old part is back.
    EXPECT_EQ(mClothing.GetSource(0, tPart::PART_FEET)->mGiver, shoes);

    mServices.mEvents.clear();
    dispenser->Use(mActor.get());
    EXPECT_EQ(Worn(tPart::PART_FEET), "feet_Bare_Feet_Vardo");
    // Undoing sends the same two kinds of event: the earlier part by its unprefixed name, then
    // emote 0 in place of 6.
    EXPECT_EQ(mServices.mEvents, (std::vector<std::string>{"6 Bare_Feet_Vardo", "emote 0"}));
    EXPECT_EQ(shoes->mPromptTextId, 1234);
    EXPECT_EQ(mClothing.GetSource(0, tPart::PART_FEET)->mGiver, nullptr);
    // No cost was set on the shoes, yet each use logs one charge of 0, the one that takes them off
    // included.
    EXPECT_EQ(mServices.mCharges, (std::vector<int32_t>{0, 0}));
}

TEST_F(DispensersTest, LongLegsPutTheFeetUnderAndShortLegsBringThemOver) {
    // Either bit alone counts as long legs: the robe has 0x800, the pants 0x1000, and both put
    // sandals under. The shorts get neither. Flags are looked up by the full part name, prefix
    // included.
    mClothing.SetPartFlags("leg_Long_Robe", 0x800);
    mClothing.SetPartFlags("leg_Wide_Pants", 0x1000);
    // Sandals follow the legs, and feet already on the right side stay put. The kxr outfit's feet
    // stay over even with the robe. Knight boots depend on the outfit id: with the same robe, 60
    // leaves or brings them over, 73 moves them under and 82 keeps them under.
    const struct {
        int32_t mOutfit;
        // Written without a prefix because it goes through the outfit table; the two feet names
        // below carry theirs because they are set and compared directly.
        const char* mLegs;
        const char* mFeet;
        const char* mExpected;
    } cases[] = {
        {60, "Long_Robe", "feet_Sandals_over", "feet_Sandals_under"},
        {60, "Wide_Pants", "feet_Sandals_over", "feet_Sandals_under"},
        {60, "Shorts", "feet_Sandals_under", "feet_Sandals_over"},
        {60, "Shorts", "feet_Sandals_over", "feet_Sandals_over"},
        {60, "Long_Robe", "feet_Sandals_under", "feet_Sandals_under"},
        {60, "Long_Robe", "feet_kxr_outfit_over", "feet_kxr_outfit_over"},
        {60, "Long_Robe", "feet_Knight_Boots_over", "feet_Knight_Boots_over"},
        {73, "Long_Robe", "feet_Knight_Boots_over", "feet_Knight_Boots_under"},
        {60, "Long_Robe", "feet_Knight_Boots_under", "feet_Knight_Boots_over"},
        {82, "Long_Robe", "feet_Knight_Boots_under", "feet_Knight_Boots_under"},
    };
    for (const auto& c : cases) {
        cClothingDispenserItem* legs = Clothing("legs", c.mOutfit, {{tPart::PART_LEGS, c.mLegs}});
        cClothingDispenser* dispenser = Dispenser(legs);
        ASSERT_NE(dispenser, nullptr);
        // The feet have to be on before the legs are dispensed, since the change of legs is what
        // refits the feet already worn. The outfit names no feet of its own.
        mClothing.SetPartName(0, tPart::PART_FEET, c.mFeet);
        dispenser->Dispense(mActor.get(), legs, true);
        EXPECT_EQ(Worn(tPart::PART_FEET), c.mExpected) << c.mOutfit << " " << c.mLegs << " " << c.mFeet;
        EXPECT_EQ(Worn(tPart::PART_LEGS), std::string("leg_") + c.mLegs);
    }
}

TEST_F(DispensersTest, NothingIsDressedWhileAClothingChangeWaits) {
    cClothingDispenserItem* hat = Clothing("hat", 25, {{tPart::PART_HEADWEAR, "Fedora"}});
    cClothingDispenser* dispenser = Dispenser(hat);
    ASSERT_NE(dispenser, nullptr);
    // With a change pending, the dispenser must neither send an event nor record itself as the
    // giver; a giver without its clothing would make the hat look worn.
    mClothing.mChangePending = true;
    dispenser->Dispense(mActor.get(), hat, false);
    EXPECT_TRUE(mServices.mEvents.empty());
    EXPECT_EQ(mClothing.GetSource(0, tPart::PART_HEADWEAR)->mGiver, nullptr);
}

TEST_F(DispensersTest, AnInvisibleDispenserHidesOnceItHasAModel) {
    cClothingDispenserItem* booth = Clothing("booth", 25, {{tPart::PART_HEADWEAR, "Fedora"}});
    booth->mIsInvisible = true;
    cClothingDispenser* dispenser = Dispenser(booth);
    ASSERT_NE(dispenser, nullptr);
    // An update without a model must leave the hiding marked as not done, or the later update that
    // has a model would have nothing left to do.
    dispenser->Update(0.0f);
    EXPECT_FALSE(dispenser->IsHiddenDone()) << "no model yet";
    EXPECT_EQ(dispenser->GetOwner()->IsHidden(), 0);
    // The builder holds the meshes the model points at.
    testsupport::cPropModelBuilder builder;
    builder.Mesh("booth", false);
    cModel model = builder.Build();
    cTransModel instance(&model);
    dispenser->GetOwner()->mModelInstance = &instance;
    dispenser->Update(0.0f);
    EXPECT_TRUE(dispenser->IsHiddenDone());
    EXPECT_EQ(dispenser->GetOwner()->IsHidden(), 1);
    // The instance, model and builder are locals, while the prop lives until TearDown, so the
    // pointer has to be dropped before they go out of scope.
    dispenser->GetOwner()->mModelInstance = nullptr;
}

TEST(DispenserServicesTest, TheDefaultsReadAndSetTheGameDataTracker) {
    // The game data is global and may already exist. It is initialised and destroyed here just
    // when this test brought it into being, and otherwise the changed fields are put back at the
    // end.
    const bool hadGameData = cGameData::Instance() != nullptr;
    cGameData::Create();
    if (!hadGameData) cGameData::Instance()->Init();
    cPlayerDataTracker* tracker = cGameData::Instance()->GetTracker();
    ASSERT_NE(tracker, nullptr);
    const int32_t money = tracker->mMoney;
    const uint8_t flags[2] = {tracker->mProgressFlags[5], tracker->mProgressFlags[23]};
    tracker->mMoney = 700;
    tracker->mProgressFlags[5] = 1;
    tracker->mProgressFlags[23] = 0;
    // The plain base class is under test here. The null actor passed below shows that these
    // defaults answer from the tracker without needing an actor.
    cDispenserServices services;
    EXPECT_EQ(services.GetPlayerMoney(nullptr), 700);
    EXPECT_TRUE(services.IsProgressFlagSet(nullptr, 5));
    EXPECT_FALSE(services.IsProgressFlagSet(nullptr, 23));
    services.SetProgressFlag(nullptr, 23);
    services.SetProgressFlag(nullptr, 24);  // no such flag: nothing written
    EXPECT_TRUE(services.IsProgressFlagSet(nullptr, 23));
    tracker->mMoney = money;
    tracker->mProgressFlags[5] = flags[0];
    tracker->mProgressFlags[23] = flags[1];
    if (!hadGameData) cGameData::Destroy();
}

class ItemDispenserTest : public DispensersTest {
protected:
    // A count of 0 means filling the inventory instead of giving a fixed number. The recharge time
    // is in seconds and defaults to no wait.
    cItemDispenser* MakeDispenser(int32_t count, float recharge = 0.0f) {
        mItem = testsupport::MakeItem<cItemDispenserItem>("pies");
        mItem->mNumToDispense = count;
        mItem->mRechargeTime = recharge;
        cDynamicPropExtension* extension = MakeProp(mItem.get());
        return extension != nullptr ? extension->AsItemDispenser() : nullptr;
    }
    std::unique_ptr<cItemDispenserItem> mItem;
};

TEST_F(ItemDispenserTest, GivesItsCountOrFillsTheInventoryUntilAnItemFindsNoRoom) {
    // The last case has more free slots than an inventory holds, so the filling must stop at
    // NUM_SLOTS by itself. In the case with hands not free, one item is still created before the
    // filling ends, hence 1 and not 0.
    const struct {
        int32_t mCount;
        int32_t mFreeSlots;
        bool mHandsFree;
        int32_t mCreated;
    } cases[] = {
        {3, 0, true, 3},   // a count is given even when nothing can be carried
        {0, 0, true, 0},   // a full inventory gets nothing
        {0, 4, true, 4},   // filled up to the last free slot
        {0, 4, false, 1},  // an item that cannot be taken stops the filling
        {0, 50, true, cInventoryManager::NUM_SLOTS},
    };
    for (const auto& c : cases) {
        cItemDispenser* dispenser = MakeDispenser(c.mCount);
        ASSERT_NE(dispenser, nullptr);
        mServices.mFreeSlots = c.mFreeSlots;
        mServices.mHandsFree = c.mHandsFree;
        mServices.mAttached.clear();
        EXPECT_EQ(dispenser->Dispense(mActor.get()), c.mCreated) << c.mCount << " " << c.mFreeSlots;
        // The returned number has to match the creation events actually sent.
        EXPECT_EQ(static_cast<int32_t>(mServices.mAttached.size()), c.mCreated);
    }
    EXPECT_EQ(mServices.mCreationFlags, cItemDispenser::CREATION_FLAGS | 0x20u);
}

TEST_F(ItemDispenserTest, GivesNothingToARemoteActorOrOutsideAMinigameAndWarblesWhileRecharging) {
    cItemDispenser* dispenser = MakeDispenser(1, 5.0f);
    ASSERT_NE(dispenser, nullptr);
    mServices.mRemote = true;
    // Neither this refusal nor the one outside a minigame starts the recharge or makes a sound:
    // the valid attempt below succeeds at the very same clock time.
    EXPECT_EQ(dispenser->Dispense(mActor.get()), 0);
    mServices.mRemote = false;
    mServices.mMiniGame = false;
    EXPECT_EQ(dispenser->Dispense(mActor.get()), 0);
    EXPECT_TRUE(mServices.mSounds.empty());
    mServices.mMiniGame = true;
    EXPECT_EQ(dispenser->Dispense(mActor.get()), 1);
    // Four of the five seconds have passed, so this attempt is refused with the sound.
    mServices.mNow += 4.0f;
    EXPECT_EQ(dispenser->Dispense(mActor.get()), 0);
    EXPECT_EQ(mServices.mSounds, std::vector<std::string>{"FEMinigameAlarmWarble"});
    // Six seconds after the last item. The refused attempt in between must not have restarted the
    // wait, or just two seconds would count and this would fail too.
    mServices.mNow += 2.0f;
    EXPECT_EQ(dispenser->Dispense(mActor.get()), 1);
    // Without the item's definition nothing is given, but the wait starts again.
    mServices.mItemKnown = false;
    mServices.mNow += 6.0f;
    EXPECT_EQ(dispenser->Dispense(mActor.get()), 0);
    // The clock stands at 10 + 4 + 2 + 6 = 22, and the use time moves there although nothing was
    // handed out.
    EXPECT_FLOAT_EQ(dispenser->GetLastUseTime(), mServices.mNow);
}

class VendingMachineTest : public DispensersTest {
protected:
    cVendingMachine* MakeMachine(int32_t stock) {
        // Each machine keeps its own definition in the vector, because one test runs two machines
        // side by side.
        mItems.push_back(testsupport::MakeItem<cVendingMachineItem>("Soda"));
        cVendingMachineItem* item = mItems.back().get();
        item->mCost = 50;
        item->mMaxToDispense = stock;
        item->mDispensedItem.Set("SodaCan");
        cDynamicPropExtension* extension = MakeProp(item);
        cVendingMachine* machine = extension != nullptr ? extension->AsVendingMachine() : nullptr;
        if (machine != nullptr) machine->Update(0.0f);
        return machine;
    }
    std::vector<std::unique_ptr<cVendingMachineItem>> mItems;
};

TEST_F(VendingMachineTest, SellsOnceFromAStockOfOneAndTheBuyerAloneGetsTheItemHalfASecondLater) {
    cVendingMachine* machine = MakeMachine(1);
    ASSERT_NE(machine, nullptr);
    EXPECT_EQ(machine->GetStock(), 1);
    // Use merely sends the activation. Stock and money change when the activation is handled,
    // which the handler call below does by hand.
    machine->Use(mActor.get());
    EXPECT_EQ(mMachineServices.mActivateSent, 1);
    cHandlerServices handlers;
    EXPECT_TRUE(handlers.ActivateMachine(machine->GetOwner(), mActor.get()));
    EXPECT_EQ(mMachineServices.mCharges, std::vector<int32_t>{-50});
    EXPECT_EQ(machine->GetStock(), 0);
    EXPECT_EQ(mMachineServices.mLog, std::vector<std::string>{"SodaBuy"});
    machine->Use(mActor.get());  // waiting to dispense: ignored
    EXPECT_EQ(mMachineServices.mActivateSent, 1);
    // The wait is read from the services' clock, not from Update's argument, which stays 0. The
    // steps give 0.4 and then 0.6 seconds, so both checks keep clear of the half-second limit and
    // of rounding.
    mMachineServices.mNow += 0.4f;
    machine->Update(0.0f);
    EXPECT_EQ(mMachineServices.mLog.size(), 1u);
    mMachineServices.mNow += 0.2f;
    machine->Update(0.0f);
    EXPECT_EQ(mMachineServices.mLog,
              (std::vector<std::string>{"SodaBuy", "spawn SodaCan", "eject", "EconomyPropDispense"}));
    EXPECT_EQ(mMachineServices.mClaims, std::vector<int32_t>{2});
    // Back at 0, so the pending sale is finished and a further update has nothing to dispense.
    EXPECT_EQ(machine->GetDispenseTime(), 0.0f);

    mMachineServices.mLog.clear();
    // With the stock at 0 the refusal comes in Use itself, before any activation is sent, so the
    // count stays at 1.
    machine->Use(mActor.get());
    EXPECT_EQ(mMachineServices.mActivateSent, 1) << "sold out";
    EXPECT_EQ(mMachineServices.mLog, (std::vector<std::string>{"FEError fx_main.big", "VardoEmoteNegative"}));
}

TEST_F(VendingMachineTest, ARemoteSaleLowersTheStockOnlyAndTheLastItemSellsOnce) {
    cVendingMachine* machine = MakeMachine(1);
    ASSERT_NE(machine, nullptr);
    mMachineServices.mLocal = false;
    // Handling another player's purchase succeeds and takes one from the stock, but the charge and
    // the dispensing are left to the buyer's own machine.
    EXPECT_TRUE(machine->OnMachineActivate(mActor.get()));
    EXPECT_TRUE(mMachineServices.mCharges.empty());
    EXPECT_EQ(machine->GetDispenseTime(), 0.0f);
    EXPECT_EQ(machine->GetStock(), 0);
    // A second buyer who saw the same last item gets nothing and pays nothing.
    mMachineServices.mLocal = true;
    // The stock is checked again when an activation is handled, since two may be sent while one
    // item is left. The check comes before the charge, and the stock does not fall below 0.
    EXPECT_FALSE(machine->OnMachineActivate(mActor.get()));
    EXPECT_TRUE(mMachineServices.mCharges.empty());
    EXPECT_EQ(machine->GetStock(), 0);
    // Ten is less than the cost of 50, so once the stock is back, money is the one thing that
    // stops the sale.
    mMachineServices.mMoney = 10;
    machine->Reset();
    EXPECT_EQ(machine->GetStock(), 1) << "a machine not yet updated shows its full stock";
    machine->Update(0.0f);
    EXPECT_EQ(machine->GetStock(), 1) << "a reset fills it again";
    machine->Use(mActor.get());
    EXPECT_EQ(mMachineServices.mActivateSent, 0) << "too poor";
}

TEST_F(VendingMachineTest, TheStockTravelsAsOneByteAndExpiringPlaysTheReactionOnce) {
    // A stock above 127 shows that the byte is unsigned: one sale leaves 199, which a signed byte
    // could not hold.
    cVendingMachine* machine = MakeMachine(200);
    ASSERT_NE(machine, nullptr);
    machine->OnMachineActivate(mActor.get());
    uint8_t area[8] = {};
    cSaveStream writing = cSaveStream::Writing(area, sizeof(area));
    uint32_t cursor = 0;
    ASSERT_TRUE(machine->SerializeChildren(writing, cursor, 0));
    ASSERT_EQ(writing.GetPosition(), 1u);
    EXPECT_EQ(area[0], 199);
    // Its own maximum of 3 is far below the saved 199, which shows that the loaded number replaces
    // the stock without being cut to that maximum.
    cVendingMachine* copy = MakeMachine(3);
    ASSERT_NE(copy, nullptr);
    cSaveStream reading = cSaveStream::Reading(area, 1);
    cursor = 0;
    ASSERT_TRUE(copy->SerializeChildren(reading, cursor, 0));
    EXPECT_EQ(copy->GetStock(), 199);
    // With no byte to read, the call must report failure and leave the stock as it was.
    cSaveStream empty = cSaveStream::Reading(area, 0);
    cursor = 0;
    EXPECT_FALSE(copy->SerializeChildren(empty, cursor, 0));
    EXPECT_EQ(copy->GetStock(), 199);

    machine->Expire();
    // The second call still sends the swap to state 0, so two swaps are logged, but the money
    // reaction is not repeated.
    machine->Expire();
    EXPECT_EQ(mMachineServices.mReactions, std::vector<int32_t>{1});
    EXPECT_EQ(mMachineServices.mSwaps, (std::vector<int32_t>{0, 0}));
}

// The game's dispenser finds what it gives in the item manager, by the name's hash.
// A forest of items the test owns: the manager lets go of them before it goes.
TEST(DispenserServices, ItemDefinitionsComeFromTheItemManager) {
    auto crate = testsupport::MakeItem<cUtilityItem>("Crate");
    auto sodaItem = testsupport::MakeItem<cUtilityItem>("Soda");
    // Declared after the two items, so it is destroyed before them and does not outlive what it
    // borrowed.
    testsupport::cBorrowedItems items;
    // Crate goes in first, so finding Soda means getting past an item that does not match.
    items.AddTopLevel(crate.get());
    items.AddTopLevel(sodaItem.get());
    cDispenserServices services;
    EXPECT_EQ(services.FindItemDefinition(HashName("Soda")), nullptr) << "no item manager, no item";
    cItemManager::SetInstance(&items);
    cBaseItem* soda = services.FindItemDefinition(HashName("Soda"));
    EXPECT_EQ(soda, sodaItem.get());
    EXPECT_EQ(services.FindItemDefinition(HashName("Lemonade")), nullptr);
    // The instance is a global pointer to a local object and has to be cleared before that object
    // goes out of scope.
    cItemManager::SetInstance(nullptr);
}

}  // namespace

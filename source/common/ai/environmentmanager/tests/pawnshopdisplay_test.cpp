// Pawn shop displays: the price with its discount and the escalating medicine, the sale and its
// refusals, the purchase on every peer (one camera shot a run, no second sale while one waits), the drop
// at the nearest tube on the buyer's machine only and the check that hides an empty display.
#include "source/common/ai/environmentmanager/pawnshopdisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/economy/economyvalues.h"

namespace {

// A bare asset that carries only a name and reports the type hash of a tube, enough for a display
// to find it among the manager's world locators.
class cTubeDefinition : public cNamedAssetObject {
public:
    explicit cTubeDefinition(const char* name) : cNamedAssetObject(name) {}
    uint32_t GetType() const override { return HashName("cTubeDefinition"); }
};

// Answers a display's questions from members that a test sets and records its commands. Sounds,
// events, camera shots and mission events share mLog, so their order can be compared; money, sent
// sales and spawns have lists of their own.
class cRecordingPawnShopServices : public cPawnShopDisplayServices {
public:
    float GetElapsedSeconds(const cDynamicProp&) override { return mNow; }
    int32_t GetPlayerMoney() override { return mMoney; }
    float GetPlayerHealth() override { return mHealth; }
    int32_t GetControllerSlot(const cGameActor*) override { return mController; }
    float GetDiscount(const cGameActor*) override { return mDiscount; }
    bool GetProgressFlag(int32_t flag) override { return flag == 23 && mElkhornFlag; }
    int32_t GetLocalPlayerIndex(const cDynamicProp&) override { return mLocalPlayer; }
    // The sign tells the direction: a sale arrives as a negative amount, a refund as a positive
    // one.
    void AwardPlayerMoney(cDynamicProp&, cGameActor*, int32_t amount) override { mAwards.push_back(amount); }
    int32_t PeekNextInstanceId(cDynamicProp&, int32_t) override { return 77; }
    // Only recorded, never delivered. A test calls OnPurchase itself, which lets it decide whose
    // sale reaches the display first.
    void SendPurchase(cGameActor*, cDynamicProp&, int32_t localPlayer, int32_t instanceId) override {
        mSent.push_back({localPlayer, instanceId});
    }
    void PostAVEvent(cGameActor*, int32_t event) override { mLog.push_back("av " + std::to_string(event)); }
    void PlayFrontEndSound(const char* sound) override { mLog.push_back(sound); }
    void PostAudioEvent(const char* name, const COORD3& at) override {
        mLog.push_back(name);
        mAudioAt.push_back(at);
    }
    void StartCinematic(const char* name, const MATRIX44& transform, int32_t) override {
        mLog.push_back(name);
        mCameraAt = transform.GetTranslation();
    }
    void SendEventToMissions(const char* name) override { mLog.push_back(name); }
    int32_t RequestSpawnProp(cDynamicProp&, const tPropSpawnRequest& request) override {
        mSpawned.push_back(request.mItemName);
        mSpawnAt.push_back(request.mPosition);
        return 1;
    }
    int32_t Count(const std::string& entry) const {
        int32_t count = 0;
        for (const std::string& line : mLog) count += line == entry ? 1 : 0;
        return count;
    }

    struct tSent {
        int32_t mLocalPlayer;
        int32_t mInstanceId;
    };
    // Starts above 0 because a dispense time of 0 means that no sale is waiting.
    float mNow = 10.0f;
    int32_t mMoney = 100000;
    float mHealth = 100.0f;
    int32_t mController = 0;
    float mDiscount = 0.0f;
    bool mElkhornFlag = false;
    int32_t mLocalPlayer = 0;
    std::vector<int32_t> mAwards;
    std::vector<tSent> mSent;
    std::vector<std::string> mLog, mSpawned;
    std::vector<COORD3> mAudioAt, mSpawnAt;
    COORD3 mCameraAt{0.0f, 0.0f, 0.0f};
};

class PawnShopDisplayTest : public ::testing::Test {
protected:
    // The purchase count, the camera state and the economy values are global, so they are reset
    // before each test and again in TearDown. The economy table has to exist before the item's
    // price can be set in it.
    void SetUp() override {
        cGameObjectFactory::CreateInstance();
        cEconomyValues::Create();
        GetEconomyValues()->Clear();
        gQuellixPurchaseCount = 0;
        cPawnShopDisplay::ResetPawnCamera();
        mManager = std::make_unique<cEnvironmentManager>(&mWorld.Scene());
        SetPawnShopDisplayServices(&mServices);
        mItem = testsupport::MakeItem<cPawnShopDisplayItem>("pawn_case");
        SetItem("Katana");
        mItem->mTubeToUse = HashName("Tube_A");
        GetEconomyValues()->SetValue(HashName("Katana"), 1000);
    }
    void TearDown() override {
        mManager.reset();
        SetPawnShopDisplayServices(nullptr);
        gQuellixPurchaseCount = 0;
        cPawnShopDisplay::ResetPawnCamera();
        cEconomyValues::Destroy();
        cGameObjectFactory::DestroyInstance();
    }
    // Copies one byte less than the array holds and so leaves its last byte alone. strncpy fills
    // the rest with zeros, so nothing of an earlier, longer name remains.
    void SetItem(const char* name) { std::strncpy(mItem->mItemToSpawn, name, sizeof(mItem->mItemToSpawn) - 1); }
    // Returns null if the prop or its extension was not made. All displays share mItem, so a
    // change to the item or its price reaches those already made.
    cPawnShopDisplay* MakeDisplay(const COORD3& at = COORD3(0.0f, 0.0f, 0.0f)) {
        tDynamicPropParams params;
        params.mItem = mItem.get();
        params.mName = "pawn_case";
        params.mPosition = at;
        cDynamicProp* prop = mManager->CreateDynamicProp(params);
        if (prop == nullptr || prop->GetExtension() == nullptr) return nullptr;
        prop->mTransform->mPosition = at;
        return prop->GetExtension()->AsPawnShopDisplay();
    }
    // The manager receives a raw pointer while mTubes keeps the ownership. TearDown resets the
    // manager first, so it does not outlive the tubes registered with it.
    void AddTube(const char* name, const COORD3& at) {
        mTubes.push_back(std::make_unique<cTubeDefinition>(name));
        mTubes.back()->SetNameHash(HashName(name));
        mManager->RegisterWorldLocator(mTubes.back().get(), at);
    }
    bool Hidden(const cPawnShopDisplay& display) const {
        return (display.GetOwner()->mTransform->mFlag2 & cPawnShopDisplay::FLAG2_HIDDEN) != 0;
    }

    gametest::cGameWorld mWorld;
    std::unique_ptr<cEnvironmentManager> mManager;
    cRecordingPawnShopServices mServices;
    std::unique_ptr<cPawnShopDisplayItem> mItem;
    std::vector<std::unique_ptr<cTubeDefinition>> mTubes;
    cGameActor mBuyer{nullptr};
};

TEST_F(PawnShopDisplayTest, TakesTheDiscountOffInWholePercentsAndHoldsThePriceWithinTheBase) {
    cPawnShopDisplay* display = MakeDisplay();
    ASSERT_NE(display, nullptr);
    EXPECT_STREQ(display->GetTypeName(), "PawnShopDisplay");
    EXPECT_EQ(display->GetNumAttachSlots(), 0);
    // The discount is cut to whole percents: 0.257 counts as 25, so 1000 becomes 750 and not 743.
    // The result is then held in range: 3.5 would give -2500 and becomes 0, while -2.0 would give
    // 3000 and becomes 1000. A discount that is not a number leaves the base price.
    const struct {
        float mDiscount;
        int32_t mController;
        int32_t mPrice;
    } cases[] = {
        {0.25f, 0, 750},
        {0.257f, 0, 750},
        {0.0f, 0, 1000},
        {0.25f, -1, 1000},  // no input device: no discount
        {1.0f, 0, 0},
        {3.5f, 0, 0},
        {-2.0f, 0, 1000},  // held to 0..base
        {std::numeric_limits<float>::quiet_NaN(), 0, 1000},
    };
    for (const auto& c : cases) {
        mServices.mDiscount = c.mDiscount;
        mServices.mController = c.mController;
        EXPECT_EQ(display->GetPrice(&mBuyer), c.mPrice) << c.mDiscount << " " << c.mController;
    }
    // The price is worked out in 64 bits: a large value takes its discount without overflow.
    GetEconomyValues()->SetValue(HashName("Katana"), 2000000000);
    mServices.mDiscount = 0.5f;
    // Multiplied by 50 percent before the division, the value would reach 100,000,000,000, far
    // above the 32-bit limit of 2,147,483,647.
    EXPECT_EQ(display->GetPrice(&mBuyer), 1000000000);

    // The Elkhorn item is free while progress flag 23 is set.
    mItem->mIsUnlockableElkhornItem = true;
    mServices.mElkhornFlag = true;
    // The discount of one half is still set and would give 1000000000, so the 0 can only come from
    // the unlocked item.
    EXPECT_EQ(display->GetPrice(&mBuyer), 0);
}

TEST_F(PawnShopDisplayTest, SellsTheMedicineAtItsEscalatingPrices) {
    SetItem("Quellix");
    cPawnShopDisplay* display = MakeDisplay();
    ASSERT_NE(display, nullptr);
    std::vector<int32_t> paid;
    for (int32_t sale = 0; sale < 6; ++sale) {
        paid.push_back(display->GetPrice(&mBuyer));
        // Player 1 is the buyer while this machine's player is 0. The purchase count still rises,
        // so a sale made elsewhere raises the price here as well.
        ASSERT_TRUE(display->OnPurchase(&mBuyer, 1, 5));
        // Three seconds are more than the wait of two, so the update completes this sale. Without
        // it the display would still be waiting and would refuse the next purchase.
        mServices.mNow += 3.0f;
        display->Update(0.0f);
    }
    // No value was set for this item; its price follows the number of purchases made before. The
    // steps end after the fourth purchase, so the fifth and sixth sale both cost 200000.
    EXPECT_EQ(paid, (std::vector<int32_t>{25000, 50000, 75000, 100000, 200000, 200000}));
    EXPECT_EQ(mServices.Count("QuellixPurchased"), 6);
    EXPECT_EQ(GetEconomyValues()->GetValue(HashName("Quellix")), 200000);
}

TEST_F(PawnShopDisplayTest, ABuyerPaysAndSendsTheSaleOrIsDenied) {
    cPawnShopDisplay* display = MakeDisplay();
    ASSERT_NE(display, nullptr);
    // Differs from the default 0, so the sent sale shows that the index really came from the
    // services.
    mServices.mLocalPlayer = 2;
    mServices.mMoney = 1000;  // exactly the price
    display->TryBuy(&mBuyer);
    EXPECT_EQ(mServices.mAwards, (std::vector<int32_t>{-1000}));
    ASSERT_EQ(mServices.mSent.size(), 1u);
    EXPECT_EQ(mServices.mSent[0].mLocalPlayer, 2);
    EXPECT_EQ(mServices.mSent[0].mInstanceId, 77);

    // Each row spoils one condition and leaves the others good. The money row is a single unit
    // short of the price of 1000, next to the accepted purchase above that had exactly the price.
    const struct {
        const char* mWhat;
        int32_t mMoney;
        float mHealth;
        uint32_t mFlag;
        uint8_t mSpawnBits;
    } refusals[] = {{"money", 999, 100.0f, 0, 0},
                    {"health", 5000, 0.0f, 0, 0},
                    {"busy", 5000, 100.0f, cPawnShopDisplay::FLAG_BUSY, 0},
                    {"spawn bit", 5000, 100.0f, 0, cPawnShopDisplay::SPAWN_BIT_BLOCKED}};
    for (const auto& r : refusals) {
        mServices.mMoney = r.mMoney;
        mServices.mHealth = r.mHealth;
        // The flag is added to the prop's own flags and taken off again after the check, so a row
        // cannot be refused because of the one before it. The spawn bits need no such step, as
        // each row overwrites them.
        display->GetOwner()->mTransform->mFlag |= r.mFlag;
        display->GetOwner()->mSpawnBits = r.mSpawnBits;
        mServices.mLog.clear();
        display->TryBuy(&mBuyer);
        EXPECT_EQ(mServices.mLog, (std::vector<std::string>{"av 11", "PawnShopDeny"})) << r.mWhat;
        display->GetOwner()->mTransform->mFlag &= ~r.mFlag;
    }
    EXPECT_EQ(mServices.mSent.size(), 1u);
    // Still the single payment and the single sale from the start of the test: a refusal neither
    // takes money nor sends anything.
    EXPECT_EQ(mServices.mAwards.size(), 1u);
}

TEST_F(PawnShopDisplayTest, DropsTheItemAtTheNearestTubeTwoSecondsLaterOnTheBuyersMachineOnly) {
    // From the display at the origin this tube is about 10.8 away and the other Tube_A is 5 away.
    // The nearer one is registered last, so taking the first match would fail.
    AddTube("Tube_A", COORD3(10.0f, 4.0f, 0.0f));
    AddTube("Tube_B", COORD3(1.0f, 0.0f, 0.0f));  // nearer, but another tube
    AddTube("Tube_A", COORD3(3.0f, 4.0f, 0.0f));
    cPawnShopDisplay* display = MakeDisplay();
    ASSERT_NE(display, nullptr);
    ASSERT_TRUE(display->OnPurchase(&mBuyer, 0, 9));
    EXPECT_EQ(display->GetInstanceId(), 9);
    EXPECT_EQ(mServices.Count("625_pawncam"), 1);
    // The camera is placed 3.6 below the chosen tube, here at a height of 0.4, and directly under
    // it in x.
    EXPECT_FLOAT_EQ(mServices.mCameraAt.y, 4.0f - 3.6f);
    EXPECT_FLOAT_EQ(mServices.mCameraAt.x, 3.0f);
    mServices.mNow += 2.0f;
    // Exactly two seconds have passed, and that is not yet enough: the comparison is strict, and
    // the drop comes 0.01 later.
    display->Update(0.0f);
    EXPECT_TRUE(mServices.mSpawned.empty()) << "not before the two seconds have passed";
    mServices.mNow += 0.01f;
    display->Update(0.0f);
    ASSERT_EQ(mServices.mSpawned, (std::vector<std::string>{"Katana"}));
    EXPECT_FLOAT_EQ(mServices.mSpawnAt[0].x, 3.0f);
    EXPECT_EQ(mServices.Count("ExternalBuyPawnshopDialogue"), 1);
    // Back at 0, the display is free for another sale. The purchase that follows depends on it.
    EXPECT_FLOAT_EQ(display->GetDispenseTime(), 0.0f);

    // Another player's purchase: the display takes it, but only that player's machine drops the item;
    // the camera shot is not shown again this run.
    ASSERT_TRUE(display->OnPurchase(&mBuyer, 1, 10));
    mServices.mNow += 2.5f;
    display->Update(0.0f);
    EXPECT_EQ(mServices.mSpawned.size(), 1u);
    EXPECT_EQ(mServices.Count("625_pawncam"), 1);
}

TEST_F(PawnShopDisplayTest, DropsJustAboveTheDisplayWithoutATube) {
    cPawnShopDisplay* display = MakeDisplay(COORD3(1.0f, 2.0f, 3.0f));
    ASSERT_NE(display, nullptr);
    ASSERT_TRUE(display->OnPurchase(&mBuyer, 0, 1));
    EXPECT_EQ(mServices.Count("625_pawncam"), 0) << "no tube, no shot";
    mServices.mNow += 2.5f;
    display->Update(0.0f);
    ASSERT_EQ(mServices.mSpawnAt.size(), 1u);
    // The item names Tube_A, but none is registered, so the drop falls back on the display's own
    // position, raised a little: 2.0 becomes 2.3048.
    EXPECT_FLOAT_EQ(mServices.mSpawnAt[0].y, 2.0f + 0.3048f);
}

TEST_F(PawnShopDisplayTest, RefusesASecondSaleWhileTheFirstWaitsAndReturnsTheMoney) {
    cPawnShopDisplay* display = MakeDisplay();
    ASSERT_NE(display, nullptr);
    // Player 1 buys on a peer; this machine's player 0 pays before that sale arrives.
    ASSERT_TRUE(display->OnPurchase(&mBuyer, 1, 20));
    cPawnShopDisplay* other = MakeDisplay();
    ASSERT_NE(other, nullptr);
    // The money is taken at once, but the sale has only been sent. In that gap another player's
    // sale can still reach the display first.
    other->TryBuy(&mBuyer);
    ASSERT_EQ(mServices.mAwards, (std::vector<int32_t>{-1000}));
    ASSERT_TRUE(other->OnPurchase(&mBuyer, 1, 21));  // the peer's sale arrives first here
    EXPECT_FALSE(other->OnPurchase(&mBuyer, 0, 22));
    // The refund equals the price paid, so the two entries cancel out. It is paid because the
    // refused buyer, 0, is this machine's own player.
    EXPECT_EQ(mServices.mAwards, (std::vector<int32_t>{-1000, 1000})) << "the local buyer is paid back";
    EXPECT_EQ(other->GetBuyer(), 1) << "the first buyer keeps the drop";
    EXPECT_EQ(other->GetInstanceId(), 21);
    // A remote buyer's refused sale pays nothing back here: its own machine does.
    EXPECT_FALSE(display->OnPurchase(&mBuyer, 3, 23));
    EXPECT_EQ(mServices.mAwards.size(), 2u);

    // A peer's sale naming no player is dropped at the handler.
    cHandlerServices handlers;
    // The first display still holds the sale of player 1. Five seconds let it finish, so the
    // handler calls below are judged by their player index and not refused because a sale is
    // waiting.
    mServices.mNow += 5.0f;
    display->Update(0.0f);
    handlers.ActivatePawnShopDisplay(display->GetOwner(), &mBuyer, 4, 30);
    handlers.ActivatePawnShopDisplay(display->GetOwner(), &mBuyer, -1, 30);
    EXPECT_FLOAT_EQ(display->GetDispenseTime(), 0.0f);
    // 3 is accepted where 4 and -1 were dropped, so the valid player indices are 0 to 3.
    handlers.ActivatePawnShopDisplay(display->GetOwner(), &mBuyer, 3, 31);
    EXPECT_EQ(display->GetBuyer(), 3);
}

TEST_F(PawnShopDisplayTest, HidesAnEmptyDisplayFromTheFirstFrameAndChecksEveryHundredAndFiftyFrames) {
    GetEconomyValues()->SetValue(HashName("Katana"), 0);
    cPawnShopDisplay* display = MakeDisplay();
    ASSERT_NE(display, nullptr);
    display->Update(0.0f);
    // A value of 0 marks the display as empty. It has to be hidden by the very first update, not
    // only after a full interval.
    EXPECT_TRUE(Hidden(*display));
    EXPECT_TRUE(display->IsItemReady());
    GetEconomyValues()->SetValue(HashName("Katana"), 500);
    // Frames 2 to 150 are 149 updates without a check, so the new value of 500 goes unnoticed
    // until the next one.
    for (int32_t frame = 2; frame <= 150; ++frame) display->Update(0.0f);
    EXPECT_TRUE(Hidden(*display)) << "the next check is on frame 151";
    display->Update(0.0f);
    EXPECT_FALSE(Hidden(*display));

    // The Elkhorn item stays shown while flag 23 is set, whatever its value.
    GetEconomyValues()->SetValue(HashName("Katana"), 0);
    mItem->mIsUnlockableElkhornItem = true;
    mServices.mElkhornFlag = true;
    // These 150 updates run from frame 152 to 301, and 301 is again a check. It sees the value 0
    // and would hide the display if the flag were not set.
    for (int32_t frame = 0; frame < 150; ++frame) display->Update(0.0f);
    EXPECT_FALSE(Hidden(*display));
}

// Works without the fixture, so it creates and destroys the table itself and sets the global
// purchase count back to 0 at both ends.
TEST(EconomyValues, HoldsFiftyKeysAndPricesTheMedicineByItsPurchases) {
    cEconomyValues::Create();
    cEconomyValues& values = *GetEconomyValues();
    values.Clear();
    for (uint32_t key = 1; key <= 50; ++key) EXPECT_TRUE(values.SetValue(key, static_cast<int32_t>(key * 10)));
    EXPECT_FALSE(values.SetValue(51, 1)) << "full";
    // Key 7 held 70 and now holds 5. An existing key is looked up before room is asked for, so a
    // full table refuses only new keys.
    EXPECT_TRUE(values.SetValue(7, 5)) << "a held key is replaced even when full";
    EXPECT_EQ(values.GetValue(7), 5);
    // The refused key was not stored, and a key that is not held reads as 0, the same value a
    // display takes as empty.
    EXPECT_EQ(values.GetValue(51), 0);
    gQuellixPurchaseCount = 0;
    for (int32_t i = 0; i < 6; ++i) CountQuellixPurchase();
    // Six purchases are counted but the counter stops at 4, which keeps the price on its last
    // step.
    EXPECT_EQ(gQuellixPurchaseCount, 4);
    // The table is full and was not given this key, so the medicine's price is worked out from the
    // count and needs no entry.
    EXPECT_EQ(values.GetValue(HashName("Quellix")), 200000);
    gQuellixPurchaseCount = 0;
    cEconomyValues::Destroy();
}

}  // namespace

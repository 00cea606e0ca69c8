// The inventory HUD on the null device, read from its sample layout: the hand item's amount at its
// ends, the column's border by the owned slots and its entries in a minigame, the column's collapse and
// the missions' state that holds it out; the item definitions' answers the HUD reads.
#include "source/common/fe/screen/custom/ig/feighudinventory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "library/frontendlib/common/fenavigationhandler.h"
#include "library/frontendlib/common/widget/feanim.h"
#include "library/frontendlib/common/widget/fetext.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetfactoryobjects/item/itemdefqueries.h"
#include "source/common/fe/tests/samplelayouts.h"

namespace {

// Tests write the public fields and the HUD reads them through the overrides, so a new value
// counts from the next call the HUD makes. Listen() registers nothing, so an event reaches the HUD
// only when a test hands it over.
class cScriptedInventoryWorld : public cHudInventoryWorld {
public:
    void Listen(cAVListener*, bool) override {}
    float GetNow() override { return mNow; }
    bool GetInventory(tInventory* out) override {
        *out = mInventory;
        return true;
    }
    int32_t GetOwnedSlots() override { return mOwned; }
    int32_t GetMedicineCount() override { return 3; }
    bool HidesMedicineContainer() override { return false; }
    // Writes the out value in both cases, so the caller has a defined answer even outside a
    // minigame.
    bool InMinigame(bool* keepColumn) override {
        *keepColumn = false;
        return mMinigame;
    }
    bool HoldsColumn() override { return mHold; }
    int32_t GetAttributeLevel(int32_t) override { return 0; }
    tInventory mInventory;
    float mNow = 0.0f;
    int32_t mOwned = 4;
    bool mMinigame = false;
    bool mHold = false;
};

class cNoFlow : public cFENavigationHandler {
public:
    bool CanGoTo(uint32_t) override { return true; }
    void GoTo(uint32_t, const tFENavParams*) override {}
};

// The world is set as the default before Open() makes the HUD, whose constructor takes no world.
// gtest builds a new fixture for each test, so the scripted fields start from their defaults every
// time.
class FEIGHudInventoryTest : public ::testing::Test {
protected:
    void SetUp() override { cFEIGHudInventory::SetDefaultWorld(&mWorld); }
    void TearDown() override {
        // The screen goes while the default world is still set. A test that never opened one
        // deletes null, which does nothing.
        delete mScreen;
        cFEIGHudInventory::SetDefaultWorld(nullptr);
    }
    void Open() {
        const std::string layout = samplelayouts::Read("hud_inventory.txt");
        cFEWidget* root =
            LoadLayoutText(layout.c_str(), static_cast<int32_t>(layout.size()), "hud_inventory.txt", 0, MEM_TEMP);
        ASSERT_NE(root, nullptr);
        // The cast below is static, so the type has to be settled first.
        ASSERT_EQ(root->GetType(), FE_TYPE_SCREEN);
        mScreen = static_cast<cFEScreen*>(root);
        mHud = new cFEIGHudInventory;
        // The custom screen and the navigation handler are both in place before Activate() runs.
        mScreen->SetCustomScreen(mHud, cFEIGHudInventory::SCREEN_ID);
        mScreen->SetNavigationHandler(&mFlow);
        ASSERT_TRUE(mScreen->Activate(nullptr, nullptr, nullptr));
    }
    // The clock moves before the update, so the HUD sees the new time and the matching step in the
    // same frame.
    void Frame(float seconds = 1.0f / 30.0f) {
        mWorld.mNow += seconds;
        mScreen->Update(seconds);
    }
    // n items in slots 0..n-1, the first in the hand.
    void Hold(int32_t n, const cHudInventoryWorld::tItem& hand) {
        // Starts from a fresh inventory, so no slot of an earlier case stays present.
        mWorld.mInventory = cHudInventoryWorld::tInventory();
        mWorld.mInventory.mCount = n;
        for (int32_t i = 0; i < n; ++i) mWorld.mInventory.mSlots[i].mPresent = true;
        // Written after the loop, so the hand's own mPresent replaces the true set for slot 0 and
        // the caller has to set it. With n = 0 the slot still takes the given item.
        mWorld.mInventory.mSlots[0] = hand;
    }
    // The name has to exist in the layout, because Shown() uses the result without a null check.
    cFEWidget* Widget(const char* name) const { return mScreen->FindChild(HashName(name)); }
    bool Shown(const char* name) const { return Widget(name)->HasFlag(cFEWidget::VISIBLE); }
    std::string AmmoText() const {
        return static_cast<cFEText*>(mScreen->FindChildByNameAndType(HashName("w_ammo_text"), FE_TYPE_TEXT))->GetText();
    }
    // False means either that the column has no "Out" animation or that it is not playing.
    bool Collapsing() const {
        cFEWidget* anim = Widget("w_weapon_slots")->FindChildByNameAndType(HashName("Out"), FE_TYPE_ANIM);
        return anim != nullptr && static_cast<cFEAnim*>(anim)->IsPlaying();
    }

    cScriptedInventoryWorld mWorld;
    cNoFlow mFlow;
    cFEScreen* mScreen = nullptr;
    cFEIGHudInventory* mHud = nullptr;
};

}  // namespace

TEST_F(FEIGHudInventoryTest, TheHandItemsAmountShowsTheInfiniteSignAndKeepsItsPercentInRange) {
    struct tCase {
        int32_t mAmount;
        int32_t mAmmo;
        // Fills both the durability and the uses value, so one column serves both kinds of amount.
        float mValue;
        bool mShowUses;
        const char* mText;  // null: the number is hidden
        bool mInfinite;
    };
    // An ammo count of 99999 gives the sign instead of a number. Durability is cut to whole
    // percents and held between 1 and 100: 0 gives 1%, 55.7 gives 55% and 140 gives 100%. Uses
    // without mShowUses also give the sign.
    const tCase cases[] = {
        {cHudInventoryWorld::AMOUNT_AMMO, 99999, 0.0f, true, nullptr, true},
        {cHudInventoryWorld::AMOUNT_AMMO, 12, 0.0f, true, "12", false},
        {cHudInventoryWorld::AMOUNT_DURABILITY, 0, 0.0f, true, "1%", false},
        {cHudInventoryWorld::AMOUNT_DURABILITY, 0, 140.0f, true, "100%", false},
        {cHudInventoryWorld::AMOUNT_DURABILITY, 0, 55.7f, true, "55%", false},
        {cHudInventoryWorld::AMOUNT_USES, 0, 10.0f, true, "5", false},
        {cHudInventoryWorld::AMOUNT_USES, 0, 10.0f, false, nullptr, true},
    };
    Open();
    EXPECT_FALSE(Shown("w_ammo_text"));
    for (const tCase& c : cases) {
        cHudInventoryWorld::tItem hand;
        hand.mPresent = true;
        hand.mAmount = c.mAmount;
        hand.mAmmo = c.mAmmo;
        hand.mDurability = c.mValue;
        hand.mUsesValue = c.mValue;
        // Scales the uses only: 10.0 * 0.5 shows as 5, while a durability of 55.7 still shows as
        // 55%.
        hand.mRemaining = 0.5f;
        hand.mShowUses = c.mShowUses;
        // One screen serves all the cases, so each also checks that the widgets of the case before
        // it are switched back.
        Hold(1, hand);
        Frame();
        SCOPED_TRACE(::testing::Message() << "amount " << c.mAmount << " value " << c.mAmmo << "/" << c.mValue);
        EXPECT_EQ(Shown("w_ammo_text"), c.mText != nullptr);
        if (c.mText != nullptr) EXPECT_EQ(AmmoText(), c.mText);
        EXPECT_EQ(Shown("w_infinite_ammo"), c.mInfinite);
    }
    // Empty hands show no amount.
    Hold(0, cHudInventoryWorld::tItem());
    Frame();
    EXPECT_FALSE(Shown("w_ammo_text"));
    EXPECT_FALSE(Shown("w_infinite_ammo"));
    EXPECT_FALSE(Shown("frame_image"));
}

TEST_F(FEIGHudInventoryTest, TheBorderFollowsTheOwnedSlotsAndAMinigameBindsFourEntries) {
    struct tCase {
        int32_t mOwned;
        bool mMinigame;
        bool mLarge;
        int32_t mBound;
        int32_t mEntriesShown;
    };
    // The large border starts at 8 owned slots, also in a minigame. Outside one, 12 slots are
    // bound and one entry fewer than owned shows: 8 gives 7 and 7 gives 6. In a minigame 12 owned
    // slots still give 4 and 4.
    const tCase cases[] = {{8, false, true, 12, 7}, {7, false, false, 12, 6}, {12, true, true, 4, 4}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.mOwned << " owned, minigame " << c.mMinigame);
        mWorld.mOwned = c.mOwned;
        mWorld.mMinigame = c.mMinigame;
        cHudInventoryWorld::tItem hand;
        hand.mPresent = true;
        Hold(3, hand);
        delete mScreen;
        // Cleared at once, so that TearDown() cannot delete the old screen again if Open() stops
        // before it stores a new one.
        mScreen = nullptr;
        Open();
        Frame();
        EXPECT_EQ(mHud->GetBoundSlots(), c.mBound);
        EXPECT_EQ(Shown("w_largeborder"), c.mLarge);
        EXPECT_EQ(Shown("w_smallborder"), !c.mLarge);
        int32_t shown = 0;
        for (int32_t i = 0; i < cFEIGHudInventory::MAX_SLOTS; ++i)
            shown += Shown(("slot" + std::to_string(i)).c_str()) ? 1 : 0;
        EXPECT_EQ(shown, c.mEntriesShown);
    }
}

TEST_F(FEIGHudInventoryTest, TheColumnCollapsesAfterThreeSecondsUnlessTheMissionsHoldIt) {
    cHudInventoryWorld::tItem hand;
    hand.mPresent = true;
    Hold(2, hand);
    mWorld.mHold = true;
    Open();
    // Five seconds is past the delay, so only the hold can keep the column out.
    for (int32_t i = 0; i < 5; ++i) Frame(1.0f);
    EXPECT_FALSE(mHud->IsCollapsed());
    mWorld.mHold = false;
    // The delay runs from the release of the hold: 2 seconds leave the column out, 3.5 seconds
    // collapse it.
    Frame(1.0f);
    Frame(1.0f);
    EXPECT_FALSE(mHud->IsCollapsed());
    Frame(1.5f);
    EXPECT_TRUE(mHud->IsCollapsed());
    EXPECT_TRUE(Collapsing());
    // A change brings the column back and starts the delay again.
    tAVEventData changed(29);
    // The column is back within the call itself, with no frame between.
    mHud->OnAVEvent(&changed);
    EXPECT_FALSE(mHud->IsCollapsed());
    // Two seconds is under the delay only if the count began again at the event.
    Frame(2.0f);
    EXPECT_FALSE(mHud->IsCollapsed());
}

TEST(ItemDefinitionHudQueriesTest, DurabilityIsAPercentOfTheItemsAndTheLastThirdIsNearlyUsedUp) {
    cPhysicsItem item;
    item.mDurability = 40.0f;
    // 10 left of 40 is 25 percent.
    EXPECT_FLOAT_EQ(GetDurabilityPercent(item, 10.0f), 25.0f);
    // The two checks place the limit between 0.35 and 0.36.
    EXPECT_TRUE(IsNearlyUsedUp(item, 0.35f));
    EXPECT_FALSE(IsNearlyUsedUp(item, 0.36f));
    item.mUnlimitedDurability = true;
    // A negative percent marks an item that does not wear out, and such an item is not nearly used
    // up even at 0.1.
    EXPECT_LT(GetDurabilityPercent(item, 10.0f), 0.0f);
    EXPECT_FALSE(IsNearlyUsedUp(item, 0.1f));
    EXPECT_FALSE(HasWeaponRecord(item));
    EXPECT_FALSE(IsFoodKind(item));
}

// The definitions of props with game objects: the checks that fail a block, the interaction reach
// set on completion, the shared strings and their carry-over, the dispensers' names and parts, and
// the load distances.
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"

#include <gtest/gtest.h>

#include <string>

#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/tests/itemstest.h"

namespace {

using GameObjectItemsTest = testfamily::cItemsTest;

TEST_F(GameObjectItemsTest, EachKindFailsWithoutWhatItNeeds) {
    // Two blocks of the same class. The one that loads shows that the class and the syntax are
    // accepted, so the other must fail on what it lacks or on its value.
    struct tCase {
        const char* mFailing;
        const char* mLoading;
    };
    // A vending machine needs both keys, but any cost will do: -5 loads. An outfit may go up to
    // 190; 191 and -2 fail, unless IsReturnToDefault is set, which lets 191 through. An item
    // dispenser needs its first name, and a second name alone is not enough.
    const tCase cases[] = {
        {"cApplianceItem A { }", "cApplianceItem A { Type = 1 }"},
        {"cRollableItem A { }", "cRollableItem A { Type = 1 }"},
        {"cCannonItem A { ItemName = \"Ball\" }", "cCannonItem A { Type = 3 }"},
        {"cComboStationItem A { }", "cComboStationItem A { Type = 1 }"},
        {"cPushableItem A { }", "cPushableItem A { Type = 1 }"},
        {"cMicroGameItem A { }", "cMicroGameItem A { Type = 1 }"},
        {"cVendingMachineItem A { DispensedItem = \"Soda\" }",
         "cVendingMachineItem A { Cost = 5 DispensedItem = \"Soda\" }"},
        {"cVendingMachineItem A { Cost = 5 }", "cVendingMachineItem A { Cost = -5 DispensedItem = \"Soda\" }"},
        {"cClothingDispenserItem A { OutfitId = 191 }", "cClothingDispenserItem A { OutfitId = 190 }"},
        {"cClothingDispenserItem A { OutfitId = -2 }",
         "cClothingDispenserItem A { OutfitId = 191 IsReturnToDefault = \"true\" }"},
        {"cItemDispenserItem A { ItemName2 = \"Pie\" }", "cItemDispenserItem A { ItemName1 = \"Pie\" }"},
        {"cPawnShopDisplayItem A { ItemToSpawn = \"Bat\" }", "cPawnShopDisplayItem A { TubeToUse = \"tube\" }"},
        {"cSlotMachineHugeItem A { }", "cSlotMachineHugeItem A { Function = 2 }"},
        // A door's speed must be above zero, or its movement would never end.
        {"cDoorItem A { SpeedFactor = 0 }", "cDoorItem A { SpeedFactor = 0.5 }"},
        {"cDoorItem A { SpeedFactor = -1 }", "cDoorItem A { SpeedFactor = 2 }"},
    };
    for (const tCase& c : cases) {
        // The pawn shop's tube carries over from the last display read, so each case starts clean.
        cPawnShopDisplayItem::sTubeToUse.Set("");
        EXPECT_FALSE(ParseQuietly(std::string(c.mFailing) + "\n")) << c.mFailing;
        // A block that fails can leave its object behind, and the second block uses the name A
        // again.
        mItems.DeleteAll();
        EXPECT_TRUE(Parse(std::string(c.mLoading) + "\n")) << c.mLoading;
        mItems.DeleteAll();
    }
    // The static outlives the test, and a tube left in it would let a display without one load in
    // a later test.
    cPawnShopDisplayItem::sTubeToUse.Set("");
}

// A casino game's cost or payout outside 0 to a million dollars (-1 would pay for a play, 2^31 - 1
// overflows the payout's multipliers) is logged with the file and key and reads as 0; the block loads.
TEST_F(GameObjectItemsTest, CasinoCostsAndPayoutsOutsideTheirRangeReadAsZero) {
    // mKept is the number the member must hold afterwards: the written one when it is in range,
    // otherwise 0.
    struct tCase {
        const char* mClass;
        const char* mKey;
        const char* mValue;
        int32_t mKept;
    };
    // The upper end belongs to the range: 1000000 is kept as written.
    const tCase cases[] = {
        {"cSlotMachineItem", "Cost", "25", 25},
        {"cSlotMachineItem", "Cost", "1000000", 1000000},
        {"cSlotMachineItem", "Cost", "-1", 0},
        {"cSlotMachineItem", "Cost", "2147483647", 0},
        {"cSlotMachineItem", "PayoutAmount", "500", 500},
        {"cSlotMachineItem", "PayoutAmount", "-1", 0},
        {"cSlotMachineItem", "PayoutAmount", "2147483647", 0},
        {"cPokerTableItem", "Cost", "100", 100},
        {"cPokerTableItem", "Cost", "-1", 0},
        {"cPokerTableItem", "Cost", "2147483647", 0},
    };
    for (const tCase& c : cases) {
        const std::string text = std::string(c.mClass) + " Game { " + c.mKey + " = " + c.mValue + " }\n";
        testing::internal::CaptureStdout();
        const bool parsed = Parse(text);
        const std::string log = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(parsed) << text;
        // Fetched through the base class the two kinds share. The casts below are unchecked and
        // rely on mClass to pick the right type.
        const cPhysicsItem* item = Find<cPhysicsItem>("Game");
        ASSERT_NE(item, nullptr) << text;
        const bool slot = std::string(c.mClass) == "cSlotMachineItem";
        int32_t value = 0;
        if (!slot)
            value = static_cast<const cPokerTableItem*>(item)->mCost;
        else if (std::string(c.mKey) == "Cost")
            value = static_cast<const cSlotMachineItem*>(item)->mCost;
        else
            value = static_cast<const cSlotMachineItem*>(item)->mPayoutAmount;
        EXPECT_EQ(value, c.mKept) << text;
        const std::string line = std::string("[LOAD] Game in file items_test.txt: ") + c.mKey + " " + c.mValue +
                                 " is outside 0 to 1000000; the default 0 is kept";
        // The message must appear exactly when the value was changed. A cost of 25 is kept as 25,
        // both texts are equal and no message may be there; -1 is kept as 0, the texts differ and
        // it must be. This works because the table writes its numbers the way to_string does.
        EXPECT_EQ(log.find(line) != std::string::npos, std::to_string(c.mKept) != c.mValue) << text << log;
        // Each case calls its object Game, so the last one has to go first.
        mItems.DeleteAll();
    }
}

TEST_F(GameObjectItemsTest, MachinesAndDoorsAreUsedFromTheirOwnReach) {
    // Several blocks ask for a reach of their own, and completion overwrites it: Vend writes 4 and
    // 300 and ends with 1 and 90. Had the blocks left these keys out, the test could not tell an
    // overwritten value from a default.
    ASSERT_TRUE(
        Parse("cVendingMachineItem Vend { Cost = 5 DispensedItem = \"Soda\" InteractDistance = 4 "
              "PlayerInteractVisionAngle = 300 }\n"
              "cSlotMachineItem Slots { InteractDistance = 4 }\ncSlotMachineHugeItem Huge { Function = 1 }\n"
              "cDoorItem Door { PlayerInteractVisionAngle = 300 }\n"
              "cComboStationItem Wide { Type = 2 PlayerInteractVisionAngle = 20 }\n"
              "cComboStationItem Narrow { Type = 1 PlayerInteractVisionAngle = 20 }\n"));
    struct tCase {
        const char* mName;
        float mDistance;
        float mAngle;
    };
    // The two combo stations differ only in Type. Type 2 is opened to 180 degrees, while Type 1
    // keeps the 20 it was given; the distance is the same for both.
    const tCase cases[] = {{"Vend", 1.0f, 90.0f}, {"Slots", 2.0f, 180.0f},     {"Huge", 2.0f, 180.0f},
                           {"Door", 1.0f, 35.0f}, {"Wide", 0.914411f, 180.0f}, {"Narrow", 0.914411f, 20.0f}};
    for (const tCase& c : cases) {
        const cPhysicsItem* item = Find<cPhysicsItem>(c.mName);
        ASSERT_NE(item, nullptr) << c.mName;
        EXPECT_FLOAT_EQ(item->mInteractDistance, c.mDistance) << c.mName;
        EXPECT_FLOAT_EQ(item->mPlayerInteractVisionAngle, c.mAngle) << c.mName;
    }
    // A door that gives no snap positions keeps the table's.
    const cDoorItem* door = Find<cDoorItem>("Door");
    EXPECT_EQ(door->mPushOpenSnapPosition, COORD3(-0.2f, 0.0f, 0.65f));
    EXPECT_EQ(door->mPushClosed2SnapPosition, COORD3(-3.0f, 0.0f, 4.5f));
}

TEST_F(GameObjectItemsTest, SharedStringsAreCutAndCarryOverButTheScreenDoesNot) {
    // Statics keep their text between tests, so the tube is emptied to make sure the name found
    // below comes from this text.
    cPawnShopDisplayItem::sTubeToUse.Set("");
    ASSERT_TRUE(
        Parse("cSlotMachineItem First { Assets = \"slot_machine_assets_long\" }\ncSlotMachineItem Second { }\n"
              "cPawnShopDisplayItem Display { ItemToSpawn = \"Bat\" TubeToUse = \"tube_a\" }\n"
              "cPawnShopDisplayItem Again { }\n"
              "cMicroGameItem Game { Type = 1 FEScreen = \"screen\" AudioAttrackRadius = -5 AudioAttrackTimeGap = 2 }\n"
              "cMicroGameItem Next { Type = 1 }\n"));
    // The text is cut to its first 15 characters.
    EXPECT_STREQ(Find<cSlotMachineItem>("First")->mAssets.mText, "slot_machine_as");
    // Second names no assets and takes over the shared text, already cut, from the block before
    // it.
    EXPECT_STREQ(Find<cSlotMachineItem>("Second")->mAssets.mText, "slot_machine_as");
    // Again gives neither key. It loads only because the tube carried over from Display meets the
    // check that fails a display without one.
    EXPECT_STREQ(Find<cPawnShopDisplayItem>("Again")->mItemToSpawn, "Bat");
    EXPECT_EQ(Find<cPawnShopDisplayItem>("Again")->mTubeToUse, HashName("tube_a"));
    const cMicroGameItem* game = Find<cMicroGameItem>("Game");
    EXPECT_EQ(game->mFEScreen, HashName("screen"));
    // A negative radius reads as 0, and the time gap beside it is kept as written.
    EXPECT_EQ(game->mAudioAttrackRadius, 0.0f);
    EXPECT_EQ(game->mAudioAttrackTimeGap, 2.0f);
    // Next follows a block that set a screen and still gets the hash of an empty name: the shared
    // text is emptied once a block has taken it, as the next line confirms.
    EXPECT_EQ(Find<cMicroGameItem>("Next")->mFEScreen, HashName(""));
    EXPECT_STREQ(cMicroGameItem::sFEScreen.GetText(), "");
    // A microgame is no weapon a player holds.
    EXPECT_EQ(Find<cBaseItem>("Game")->As<cPlayerWeaponItem>(), nullptr);
    // These three carry over by design, so the test must empty them itself or the next definitions
    // read would inherit its names.
    cSlotMachineItem::sAssets.Set("");
    cPawnShopDisplayItem::sItemToSpawn.Set("");
    cPawnShopDisplayItem::sTubeToUse.Set("");
}

TEST_F(GameObjectItemsTest, DispensersKeepTheirNamesAndParts) {
    // The names live in a pool shared by the whole program, so the test compares its fill before
    // and after and expects no fixed number.
    const int32_t before = cGameObjectFactory::Instance()->GetStringNamePool().GetCurrent();
    ASSERT_TRUE(
        Parse("cItemDispenserItem Dispenser { ItemName1 = \"Pie\" ItemName2 = \"\" ItemName3 = \"Soda\" "
              "ItemName4 = \"Cake\" }\ncClothingDispenserItem Shirt { IsChest = \"true\" OutfitId = -1 }\n"));
    const cItemDispenserItem* dispenser = Find<cItemDispenserItem>("Dispenser");
    // The keys count from 1 and the index from 0, so ItemName1 is index 0 and ItemName4 is index
    // 3.
    EXPECT_STREQ(dispenser->GetItemName(0), "Pie");
    // An empty name takes no string and is stored as null. GetItemName turns that into an empty
    // text, so a caller can read the result without a null check, but code that uses mItemNames
    // directly needs one.
    EXPECT_EQ(dispenser->mItemNames[1], nullptr);
    EXPECT_STREQ(dispenser->GetItemName(1), "");
    EXPECT_STREQ(dispenser->GetItemName(3), "Cake");
    const cClothingDispenserItem* shirt = Find<cClothingDispenserItem>("Shirt");
    using tPart = cClothingDispenserItem::ePart;
    // IsChest is the only part the block names, yet head, hands and legs are on as well. Headwear,
    // facewear and feet stay off.
    for (tPart part : {tPart::PART_HEAD, tPart::PART_CHEST, tPart::PART_HANDS, tPart::PART_LEGS})
        EXPECT_TRUE(shirt->mParts[part]) << part;
    for (tPart part : {tPart::PART_HEADWEAR, tPart::PART_FACEWEAR, tPart::PART_FEET}) EXPECT_FALSE(shirt->mParts[part]);
    mItems.DeleteAll();
    // Deleting the items must give each name back to the pool. A name that was not released would
    // leave the count above its starting value.
    EXPECT_EQ(cGameObjectFactory::Instance()->GetStringNamePool().GetCurrent(), before);
}

TEST_F(GameObjectItemsTest, AThemeKeepsItsFirstSevenClothingDispensers) {
    // Builds nine dispensers, D0 to D8, inside the theme's block, two more than it keeps.
    std::string text = "cThemeItem Theme { ";
    for (int32_t i = 0; i < 9; ++i) text += "cClothingDispenserItem D" + std::to_string(i) + " { } ";
    text += "}\n";
    ASSERT_TRUE(Parse(text));
    cThemeItem* theme = Find<cThemeItem>("Theme");
    ASSERT_NE(theme, nullptr);
    // The parse does not fill the list by itself here; this call does, and the getters below
    // depend on it.
    theme->CollectClothingDispensers(mItems);
    // The first seven in file order stay, D0 to D6. D7 and D8 are left out without an error.
    ASSERT_EQ(theme->GetClothingDispenserCount(), 7);
    EXPECT_STREQ(theme->GetClothingDispenser(0)->GetName(), "D0");
    EXPECT_STREQ(theme->GetClothingDispenser(6)->GetName(), "D6");
    // Index 7 is one past the last entry and gives null, so a caller may run past the count
    // without reading outside the list.
    EXPECT_EQ(theme->GetClothingDispenser(7), nullptr);
}

TEST_F(GameObjectItemsTest, LoadDistancesFallBackPerClass) {
    // The blocks without a LoadDistance show the fallback of their class. FarCart and FarDoor give
    // one, to show that a written value wins.
    ASSERT_TRUE(
        Parse("cApplianceItem Fridge { Type = 1 }\ncSlotMachineItem Slots { }\ncSlotMachineHugeItem Huge { Function = "
              "1 }\ncPawnShopDisplayItem Display { TubeToUse = \"tube\" }\ncMicroGameItem Game { Type = 1 }\n"
              "cDoorItem Door { }\ncPushableItem Cart { Type = 1 }\ncPushableItem FarCart { Type = 1 LoadDistance = 30 "
              "}\ncDoorItem FarDoor { LoadDistance = 30 }\n"));
    struct tCase {
        const char* mName;
        float mDistance;
    };
    // The written 30 lies above the cart's 25 and below the door's 110, so it replaces the
    // fallback in both directions and is not merely a minimum or a maximum.
    const tCase cases[] = {{"Fridge", 25.0f},   {"Slots", 50.0f},   {"Huge", 25.0f},
                           {"Display", 100.0f}, {"Game", 100.0f},   {"Door", 110.0f},
                           {"Cart", 25.0f},     {"FarCart", 30.0f}, {"FarDoor", 30.0f}};
    for (const tCase& c : cases) EXPECT_EQ(Find<cBaseItem>(c.mName)->GetLoadDistance(), c.mDistance) << c.mName;
    // Display left its tube in the static, which would carry over into the next test.
    cPawnShopDisplayItem::sTubeToUse.Set("");
}

// A dispenser's numbers that index tables or travel in a byte are held to their range at load.
TEST_F(GameObjectItemsTest, DispenserStockAndUnlockAreHeldToTheirRange) {
    ASSERT_TRUE(Parse(
        "cVendingMachineItem Big { Cost = 5 DispensedItem = \"Soda\" MaxToDispense = 300 }\n"
        "cVendingMachineItem Odd { Cost = 5 DispensedItem = \"Soda\" MaxToDispense = -4 }\n"
        "cVendingMachineItem Full { Cost = 5 DispensedItem = \"Soda\" MaxToDispense = 255 }\n"
        "cClothingDispenserItem Far { OutfitId = 3 Unlock = 24 Description = 77 }\n"
        "cClothingDispenserItem Last { OutfitId = 3 Unlock = 23 }\n"));
    // The stock is moved to the nearest end of its range: 300 becomes 255 and -4 becomes 0, while
    // 255 itself is kept.
    EXPECT_EQ(Find<cVendingMachineItem>("Big")->mMaxToDispense, 255);
    EXPECT_EQ(Find<cVendingMachineItem>("Odd")->mMaxToDispense, 0);
    EXPECT_EQ(Find<cVendingMachineItem>("Full")->mMaxToDispense, 255);
    // Unlock behaves differently from the stock: 24 is one past the highest value accepted and
    // falls back to 0, not to 23.
    EXPECT_EQ(Find<cClothingDispenserItem>("Far")->mUnlock, 0);
    EXPECT_EQ(Find<cClothingDispenserItem>("Far")->mPromptTextId, 77) << "the prompt starts as the description";
    // The highest value accepted is kept as it is, which fixes the limit between 23 and 24.
    EXPECT_EQ(Find<cClothingDispenserItem>("Last")->mUnlock, 23);
}

}  // namespace

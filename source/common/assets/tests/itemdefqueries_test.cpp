// The item definition queries the HUD, the audio layer and the poker tables ask: the HUD icon kind's
// order of rules, the vehicle sound names and the NPC's stage cameras and meshes to switch off.
#include "source/common/assets/assetfactoryobjects/item/itemdefqueries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/tests/itemstest.h"

namespace {

using ItemDefQueriesTest = testfamily::cItemsTest;

// Walks one small definition per row through GetHudIconKind. Rows that differ only in a value pin
// what a rule looks at: KeyItemID 85001 answers 13 but 85002 answers 4, and ItemToSpawn "Quellix"
// answers 13 but "quellix" answers 5, so that match is case-sensitive.
TEST_F(ItemDefQueriesTest, HudIconKindTakesTheFirstRuleThatHolds) {
    const struct {
        const char* mDefinition;
        int32_t mKind;
    } cases[] = {
        {"cVehicleItem I { }", 5},
        {"cBikeItem I { }", 5},
        {"cKnowledgeItem I { }", 12},
        {"cFoodItem I { }", 1},
        {"cMicroGameItem I { Type = 2 }", 5},
        {"cPlayerWeaponItem I { }", 0},
        {"cPushableItem I { Type = 1 }", 0},  // a weapon-like item before the pushable rule
        {"cApplianceItem I { Type = 1 }", 5},
        {"cRollableItem I { Type = 1 }", 0},
        {"cCannonItem I { Type = 3 }", 0},
        {"cComboStationItem I { Type = 1 }", 5},
        {"cClothingDispenserItem I { OutfitId = 190 }", 8},
        {"cItemDispenserItem I { ItemName1 = \"Pie\" }", 0},
        {"cButtonPropItem I { }", 5},
        {"cUtilityItem I { BodyPartClothingIsAttachedTo = 2 }", 8},
        {"cToolItem I { }", 3},
        {"cMoneyItem I { }", 10},
        {"cKeyItem I { KeyItemID = 85001 }", 13},
        {"cKeyItem I { KeyItemID = 85002 }", 4},
        {"cPawnShopDisplayItem I { ItemToSpawn = \"Quellix\" TubeToUse = \"tube\" }", 13},
        {"cPawnShopDisplayItem I { ItemToSpawn = \"quellix\" TubeToUse = \"tube\" }", 5},
        {"cUtilityItem I { }", 5},  // a plain item
    };
    int32_t index = 0;
    for (const auto& c : cases) {
        // Each case under a name of its own: the manager keeps the definitions read before.
        std::string definition = c.mDefinition;
        // The first " I " is the item's name, because the class name before it holds no spaces.
        // Row 3 thus turns from "cFoodItem I { }" into "cFoodItem Item3 { }". A new row must keep
        // the spaces around I, or find has nothing to replace.
        const std::string name = "Item" + std::to_string(index++);
        definition.replace(definition.find(" I "), 3, " " + name + " ");
        // A failed parse or lookup ends the whole test, since there would be no item to ask; a
        // wrong kind below lets the remaining rows run.
        ASSERT_TRUE(Parse(definition + "\n")) << c.mDefinition;
        const cBaseItem* item = Find<cBaseItem>(name.c_str());
        ASSERT_NE(item, nullptr) << c.mDefinition;
        EXPECT_EQ(GetHudIconKind(*item), c.mKind) << c.mDefinition;
    }
}

// The prefix comes from AudioItemName alone: Cart sets none, so its names are the bare suffixes
// and not "CartSuspension". Both getters write into the caller's buffer and return it, so each
// result must be compared before the next call overwrites it.
TEST_F(ItemDefQueriesTest, VehicleSoundNamesFollowTheAudioItemNameAndFitTheBuffer) {
    ASSERT_TRUE(Parse("cVehicleItem Van { AudioItemName = \"Van\" }\ncVehicleItem Cart { }\n"));
    const cVehicleItem* van = Find<cVehicleItem>("Van");
    const cVehicleItem* cart = Find<cVehicleItem>("Cart");
    ASSERT_NE(van, nullptr);
    ASSERT_NE(cart, nullptr);
    char buffer[32];
    EXPECT_STREQ(van->GetSuspensionSoundName(buffer, sizeof(buffer)), "VanSuspension");
    EXPECT_STREQ(van->GetTransmissionSoundName(buffer, sizeof(buffer)), "VanTransmission");
    EXPECT_STREQ(cart->GetSuspensionSoundName(buffer, sizeof(buffer)), "Suspension");
    EXPECT_STREQ(cart->GetTransmissionSoundName(buffer, sizeof(buffer)), "Transmission");
    // Seven x characters and a terminator, so a write past the size passed in shows up. With size
    // 6 the name is cut to five characters, "VanTr", its terminator lands at index 5, and index 6
    // must still hold x.
    char small[8] = "xxxxxxx";
    EXPECT_STREQ(van->GetTransmissionSoundName(small, 6), "VanTr");
    EXPECT_EQ(small[6], 'x');
    // A null buffer gives null back even when the size claims 32 bytes.
    EXPECT_EQ(van->GetSuspensionSoundName(nullptr, 32), nullptr);
    EXPECT_STREQ(van->GetIconFilename(), "");
}

// The getters count from 0 while the definition's keys count from 1: StripPokerCamera1 is index 0,
// StripPokerCamera5 is index 4, and StripPokerCameraFinal follows as index 5.
TEST_F(ItemDefQueriesTest, NPCStageCamerasAndMeshesAnswerOnlyInsideTheirTables) {
    ASSERT_TRUE(
        Parse("cNPCItem Tiger { SkeletonSlotName = \"SkeletonTiger\" CinematicSkeletonSlotName = "
              "\"SkeletonCinematicTiger\" StripPokerCamera1 = 11 StripPokerCamera5 = 15 "
              "StripPokerCameraFinal = 16 GeoToDisable_5 = \"hat\" }\n"));
    const cNPCItem* tiger = Find<cNPCItem>("Tiger");
    ASSERT_NE(tiger, nullptr);
    EXPECT_EQ(tiger->GetStripPokerCamera(0), 11);
    EXPECT_EQ(tiger->GetStripPokerCamera(4), 15);
    EXPECT_EQ(tiger->GetStripPokerCamera(5), 16);
    EXPECT_EQ(tiger->GetStripPokerCamera(6), 0);
    EXPECT_EQ(tiger->GetStripPokerCamera(-1), 0);
    EXPECT_STREQ(tiger->GetGeoToDisable(4), "hat");
    // An unset entry inside the table reads as an empty string, while an index outside it gives
    // null, so a caller must check for null before using the text.
    EXPECT_STREQ(tiger->GetGeoToDisable(0), "");
    EXPECT_EQ(tiger->GetGeoToDisable(5), nullptr);
    EXPECT_EQ(tiger->GetGeoToDisable(-1), nullptr);
}

}  // namespace

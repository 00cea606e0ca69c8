// The vehicle definitions: the sound values brought into range on completion, the counts a vehicle
// object could not build from, axle sets, load distances, the shared type ids and the tank's card.
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "source/common/assets/assetfactoryobjects/item/infoitems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/tests/itemstest.h"

namespace {

using VehicleItemsTest = testfamily::cItemsTest;

// Each row gives one Van's properties and the four values that completion must leave. The empty
// row shows the defaults, which already lie in range. The next two push gears, volume and
// bottom-out limit past both ends, giving 1 to 2, -100 to 12 and 0 to 1. The last two concern the
// limiter, whose ceiling is the up-shift RPM less one tick's decrease: 5000 - 900 = 4100, so 4500
// drops to 4100 while 3000 stays.
TEST_F(VehicleItemsTest, CompletionClampsTheSoundValuesAndLimitsTheLimiter) {
    struct tCase {
        const char* mProperties;
        int32_t mAudioGears;
        float mEngineVolume;
        float mBottomOut;
        int32_t mLimiter;
    };
    const tCase cases[] = {
        {"", 1, 0.0f, 0.2f, 4500},
        {"NumberOfGearsForAudio = 0 AudioEngineVolume = -150 SuspensionBottomOutLimit = 1.5", 1, -100.0f, 1.0f, 4500},
        {"NumberOfGearsForAudio = 7 AudioEngineVolume = 20 SuspensionBottomOutLimit = -1", 2, 12.0f, 0.0f, 4500},
        {"AudioUpShiftRPM = 5000 EngineRpmDecreasePerTick = 900 AudioLimiterRPM = 4500", 1, 0.0f, 0.2f, 4100},
        {"AudioUpShiftRPM = 5000 EngineRpmDecreasePerTick = 900 AudioLimiterRPM = 3000", 1, 0.0f, 0.2f, 3000},
    };
    for (const tCase& c : cases) {
        // The property text goes into each failure message, because the loop would otherwise not
        // tell which row broke.
        ASSERT_TRUE(Parse(std::string("cVehicleItem Van { ") + c.mProperties + " }\n")) << c.mProperties;
        const cVehicleItem* van = Find<cVehicleItem>("Van");
        ASSERT_NE(van, nullptr);
        EXPECT_EQ(van->mNumberOfGearsForAudio, c.mAudioGears) << c.mProperties;
        EXPECT_EQ(van->mAudioEngineVolume, c.mEngineVolume) << c.mProperties;
        EXPECT_FLOAT_EQ(van->mSuspensionBottomOutLimit, c.mBottomOut) << c.mProperties;
        EXPECT_EQ(van->mAudioLimiterRPM, c.mLimiter) << c.mProperties;
        // Every row names its vehicle Van, so the old one has to go before the next parse or the
        // lookup by name would be ambiguous.
        mItems.DeleteAll();
    }
}

// Seats, doors and gears are each one past the largest count that loads. Seven wheels at two per
// axle would need a fourth axle set, and there is room for three. An engine model of 2 is refused
// with a maximum RPM of 0, while model 1 with the same RPM loads further down.
TEST_F(VehicleItemsTest, CountsTheVehicleObjectCannotBuildFromFailCompletion) {
    for (const char* properties :
         {"NumberOfWheelsPerAxle = 0", "NumberOfWheels = 7 NumberOfWheelsPerAxle = 2", "NumberOfSeats = 5",
          "NumberOfDoors = 5", "Gears_NumberOfGears = 6", "Engine_EngineModel = 2 Engine_MaxRPM = 0"}) {
        EXPECT_FALSE(ParseQuietly(std::string("cVehicleItem Van { ") + properties + " }\n")) << properties;
        // A failed parse may leave objects behind, so the factory is emptied after failures as
        // well as after successes.
        mItems.DeleteAll();
    }
    // The largest counts that fit load.
    ASSERT_TRUE(
        Parse("cVehicleItem Van { NumberOfWheels = 6 NumberOfSeats = 4 NumberOfDoors = 4 Gears_NumberOfGears = 5 "
              "Engine_EngineModel = 1 Engine_MaxRPM = 0 }\n"));
    mItems.DeleteAll();
    // Wheels per axle near the 32-bit limit put every wheel in the first set: the check of three sets'
    // room must not overflow on the way (three times 1431655766 wraps to 2).
    for (const char* perAxle : {"1431655766", "2147483647"}) {
        ASSERT_TRUE(
            Parse(std::string("cVehicleItem Van { NumberOfWheels = 4 NumberOfWheelsPerAxle = ") + perAxle + " }\n"))
            << perAxle;
        // Wheel 3 divided by either huge count is 0, so the last of the four wheels still falls in
        // the first set.
        EXPECT_EQ(Find<cVehicleItem>("Van")->GetAxleSetOfWheel(3), 0) << perAxle;
        mItems.DeleteAll();
    }
}

// The set of a wheel is its index divided by the wheels per axle. Van doesn't give that count and
// gets pairs: wheels 0 and 1 use set 0, wheels 2 and 3 use set 1. Trike has one wheel per axle, so
// its wheel 2 uses set 2.
TEST_F(VehicleItemsTest, EachWheelUsesTheAxleSetOfItsPair) {
    ASSERT_TRUE(
        Parse("cVehicleItem Van { NumberOfWheels = 4 Radius0 = 0.3 Radius1 = 0.4 DoesWheelSteer0 = \"true\" "
              "Susp_Length2 = 9 }\ncVehicleItem Trike { NumberOfWheels = 3 NumberOfWheelsPerAxle = 1 }\n"));
    const cVehicleItem* van = Find<cVehicleItem>("Van");
    ASSERT_NE(van, nullptr);
    const int32_t expected[] = {0, 0, 1, 1, -1};
    // Wheel 4 is one past the last of Van's four wheels and must give -1, not set 2.
    for (int32_t wheel = 0; wheel < 5; ++wheel) EXPECT_EQ(van->GetAxleSetOfWheel(wheel), expected[wheel]) << wheel;
    EXPECT_FLOAT_EQ(van->GetAxleSetForWheel(1)->mRadius, 0.3f);
    EXPECT_FLOAT_EQ(van->GetAxleSetForWheel(2)->mRadius, 0.4f);
    EXPECT_TRUE(van->mAxleSets[0].mDoesWheelSteer);
    // The numbered properties fill their set even when no wheel uses it: Van's wheels reach sets 0
    // and 1 only, yet Susp_Length2 is stored.
    EXPECT_FLOAT_EQ(van->mAxleSets[2].mSuspLength, 9.0f);
    // A wheel out of range gives a null set here, where the index lookup gives -1, so callers have
    // to check before reading through the pointer.
    EXPECT_EQ(van->GetAxleSetForWheel(-1), nullptr);
    EXPECT_EQ(Find<cVehicleItem>("Trike")->GetAxleSetOfWheel(2), 2);
}

// A definition without LoadDistance takes its class's fallback: 100 for vehicles and bikes, 1000
// for helicopters, 25 for trains and rideables.
TEST_F(VehicleItemsTest, LoadDistancesFallBackPerClass) {
    ASSERT_TRUE(
        Parse("cVehicleItem Van { }\ncHelicopterItem Chopper { }\ncKCTrainItem Train { }\ncRideableItem Board { }\n"
              "cBikeItem Bike { }\ncVehicleItem FarVan { LoadDistance = 30 }\ncHelicopterItem FarChopper { "
              "LoadDistance = 30 }\ncRideableItem FarBoard { LoadDistance = 30 }\n"));
    // Without a level the scale is 1.
    EXPECT_EQ(Find<cBaseItem>("Van")->GetLoadDistance(), 100.0f);
    EXPECT_EQ(Find<cBaseItem>("Bike")->GetLoadDistance(), 100.0f);
    EXPECT_EQ(Find<cBaseItem>("Chopper")->GetLoadDistance(), 1000.0f);
    EXPECT_EQ(Find<cBaseItem>("Train")->GetLoadDistance(), 25.0f);
    EXPECT_EQ(Find<cBaseItem>("Board")->GetLoadDistance(), 25.0f);
    EXPECT_EQ(Find<cBaseItem>("FarVan")->GetLoadDistance(), 30.0f);
    // The 30 lies below the helicopter's fallback of 1000 and above the rideable's 25, so the two
    // checks together show that a given distance replaces the fallback and isn't merely a lower or
    // upper bound.
    EXPECT_EQ(Find<cBaseItem>("FarChopper")->GetLoadDistance(), 30.0f);
    EXPECT_EQ(Find<cBaseItem>("FarBoard")->GetLoadDistance(), 30.0f);
}

TEST_F(VehicleItemsTest, TypeSearchesFindTanksAsVehiclesAndBothBikesAsBikes) {
    ASSERT_TRUE(
        Parse("cVehicleItem Van { IconFilename = \"van\" }\ncZombieTankItem ZTank { }\ncWheelchairTankItem WTank { }\n"
              "cBikeItem Bike { }\ncWheelchairBikeItem Chair { }\ncHelicopterItem Chopper { IconFilename = \"heli\" "
              "}\n"));
    int32_t count = 0;
    mItems.CountObjectsOfType(HashName("cVehicleItem"), mItems.GetRoot(), nullptr, &count, false);
    // The three are Van and the two tanks. Neither the bikes nor the helicopter count under this
    // type.
    EXPECT_EQ(count, 3);
    count = 0;
    mItems.CountObjectsOfType(HashName("cBikeItem"), mItems.GetRoot(), nullptr, &count, false);
    EXPECT_EQ(count, 2);
    // Vehicles have no icon; the helicopter keeps the item rule.
    EXPECT_STREQ(Find<cPhysicsItem>("Van")->GetIconFilename(), "");
    EXPECT_STREQ(Find<cPhysicsItem>("Chopper")->GetIconFilename(), "heli");
    // The wheelchair bike is searched for as a bike, but code that asks the object itself still
    // learns that it is a vehicle definition.
    EXPECT_EQ(Find<cVehicleItem>("Chair")->IsVehicleDefinition(), 1);
}

// Carded puts a texture child in front of its cards, so the search has to pass over children of
// other classes and stop at the first card. A tank with no children gives null.
TEST_F(VehicleItemsTest, TheWheelchairTankKeepsItsFirstComboCard) {
    ASSERT_TRUE(
        Parse("cWheelchairTankItem Plain { }\ncWheelchairTankItem Carded { cAlternateTextureInfoItem Tex { } "
              "cComboCardItem First { CardIndexNumber = 3 } cComboCardItem Second { CardIndexNumber = 4 } }\n"));
    EXPECT_EQ(Find<cBaseItem>("Plain")->GetComboCard(), nullptr);
    const cComboCardItem* card = Find<cBaseItem>("Carded")->GetComboCard();
    ASSERT_NE(card, nullptr);
    EXPECT_STREQ(card->GetName(), "First");
}

// The lean settings are written in degrees, apart from MaxLeaningAtStop, which is in radians; the
// results are in radians. The factor 0.0174533 in the checks is one degree.
TEST_F(VehicleItemsTest, BikesLeanByTheirOwnFieldsAndFindTheirPrestigeRules) {
    ASSERT_TRUE(
        Parse("cBikeItem Bike { LeaningAtStop = 10 LeaningFactorAtStop = 20 MaxLeaningAtStop = 0.3 LeaningFactor = 2 "
              "LeaningInDonut = 3 FootDownMode = 2 VehicleJumpImpulse = 1x2x3 FlipImpulse = 10 "
              "cLimbDestroyInfoItem Limbs { } cPrestigePointInfoItem Prestige { } }\n"
              "cBikeItem Donut { LeaningInDonut = 5 }\ncZombieTankItem ZTank { VehicleJumpImpulse = 4x5x6 }\n"));
    const cBikeItem* bike = Find<cBikeItem>("Bike");
    ASSERT_NE(bike, nullptr);
    EXPECT_EQ(bike->GetFootDownMode(), 2);
    // (10 - 20 x) degrees within 0.3 radians.
    EXPECT_NEAR(bike->GetLeanAtStop(0.0f), 10.0f * 0.0174533f, 1e-5f);
    // 10 - 20 * 2 is -30 degrees, about -0.52 radians, and is held at -0.3. The opposite input
    // gives 50 degrees, about 0.87, held at 0.3.
    EXPECT_FLOAT_EQ(bike->GetLeanAtStop(2.0f), -0.3f);
    EXPECT_FLOAT_EQ(bike->GetLeanAtStop(-2.0f), 0.3f);
    EXPECT_NEAR(bike->GetLeanWhileMoving(2.0f, 1.0f, false), -4.0f * 0.0174533f, 1e-5f);
    // The moving lean is -(2 * 2 * 1) = -4 degrees. With the last argument true it is also
    // multiplied by LeaningInDonut, 3, which gives -12.
    EXPECT_NEAR(bike->GetLeanWhileMoving(2.0f, 1.0f, true), -12.0f * 0.0174533f, 1e-5f);
    EXPECT_EQ(bike->mVehicleJumpImpulse.y, 2.0f);
    EXPECT_EQ(bike->mFlip.mFlipImpulse, 10.0f);
    EXPECT_EQ(Find<cZombieTankItem>("ZTank")->mVehicleJumpImpulse.z, 6.0f);
    // ZTank gives no FlipImpulse, so this is the default, unlike the 10 written for Bike.
    EXPECT_EQ(Find<cZombieTankItem>("ZTank")->mFlip.mFlipImpulse, 3250.0f);
    // The prestige rules, not the first info child.
    const cPrestigePointInfoItem* prestige = Find<cBaseItem>("Bike")->As<cPrestigePointInfoItem>();
    ASSERT_NE(prestige, nullptr);
    EXPECT_STREQ(prestige->GetName(), "Prestige");
    // Setting the donut lean leaves the lean at a stop alone.
    EXPECT_EQ(Find<cBikeItem>("Donut")->mMaxLeaningAtStop, 0.0f);
    // Donut has no prestige child, and the conversion gives null instead of falling back to
    // something else.
    EXPECT_EQ(Find<cBikeItem>("Donut")->As<cPrestigePointInfoItem>(), nullptr);
}

}  // namespace

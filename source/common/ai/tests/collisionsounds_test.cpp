// The contact sound rules: surface names and classes (also for indices from peers outside the table),
// banks, the size sound and which props break static parts.
#include "source/common/ai/avmanager/collisionsounds.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using namespace collisionsounds;

TEST(CollisionSounds, SurfaceNamesAndClassesAndIndicesOutsideTheTable) {
    EXPECT_STREQ(GetSurfaceName(0), "Generic");
    EXPECT_STREQ(GetSurfaceName(14), "--Invalid--");
    EXPECT_STREQ(GetSurfaceName(32), "BankMachine");
    for (int32_t surface : {33, -1, INT_MIN, INT_MAX}) {
        EXPECT_EQ(GetSurfaceName(surface), nullptr) << surface;
        EXPECT_STREQ(GetSurfaceClass(surface), "HardSurface") << surface;
    }
    for (int32_t soft : {4, 5, 7, 18, 28}) EXPECT_STREQ(GetSurfaceClass(soft), "SoftSurface") << soft;
    EXPECT_STREQ(GetSurfaceClass(11), "Water");
    for (int32_t hard : {0, 6, 10, 27, 32}) EXPECT_STREQ(GetSurfaceClass(hard), "HardSurface") << hard;
}

TEST(CollisionSounds, BanksTakeThePVariantAndEmptyOrUnderscoreNamesAreMissing) {
    char bank[BANK_NAME_LENGTH];
    EXPECT_TRUE(FormatBankName("fx_chair", AUDIO_P_BANK, bank));
    EXPECT_STREQ(bank, "fx_chair_p");
    EXPECT_TRUE(FormatBankName("fx_chair", AUDIO_SOFT, bank));
    EXPECT_STREQ(bank, "fx_chair");
    for (const char* missing : {"_none", "", static_cast<const char*>(nullptr)}) {
        EXPECT_FALSE(FormatBankName(missing, AUDIO_P_BANK, bank));
        EXPECT_STREQ(bank, "");
    }
    const std::string longName(200, 'a');
    EXPECT_TRUE(FormatBankName(longName.c_str(), AUDIO_P_BANK, bank));
    EXPECT_EQ(std::string(bank).size(), static_cast<size_t>(BANK_NAME_LENGTH - 1));
}

TEST(CollisionSounds, TheSizeSoundGoesByVolumeOnGrassAndGlassOnly) {
    char name[BANK_NAME_LENGTH];
    ASSERT_TRUE(FormatSizeSound(SURFACE_GRASS, 1.0f, 1.0f, 0.5f, name));
    EXPECT_STREQ(name, "MediumPropHitGrass");
    ASSERT_TRUE(FormatSizeSound(SURFACE_GLASS, 0.95f, 0.95f, 0.95f, name));  // 1.05^3 with the margin
    EXPECT_STREQ(name, "LargePropHitGlass");
    ASSERT_TRUE(FormatSizeSound(SURFACE_GRASS, 0.2f, 0.2f, 0.2f, name));
    EXPECT_STREQ(name, "SmallPropHitGrass");
    EXPECT_FALSE(FormatSizeSound(1, 1.0f, 1.0f, 1.0f, name));
    EXPECT_FALSE(FormatSizeSound(99, 1.0f, 1.0f, 1.0f, name));
}

TEST(CollisionSounds, ListedPropsBreakPartsAtAnySpeedOthersNeedWeightAndSpeed) {
    EXPECT_TRUE(BreaksStaticPart("Golfball", 0.1f, 0.0f));
    EXPECT_TRUE(BreaksStaticPart("BowlingPin", 1.0f, 0.0f));
    EXPECT_FALSE(BreaksStaticPart("Chair", 5.0f, 10.0f));
    EXPECT_TRUE(BreaksStaticPart("Chair", 6.0f, 4.01f));
    EXPECT_FALSE(BreaksStaticPart("Chair", 6.0f, 4.0f));
    EXPECT_FALSE(BreaksStaticPart(nullptr, 1.0f, 100.0f));
}

TEST(CollisionSounds, BulletTypeIsTheItemsOnlyWithItsBit) {
    EXPECT_STREQ(GetBulletType("Keg", AUDIO_BULLET_TYPE), "Keg");
    EXPECT_STREQ(GetBulletType("Keg", 0), "Generic");
    EXPECT_STREQ(GetBulletType("", AUDIO_BULLET_TYPE), "Generic");
}

}  // namespace

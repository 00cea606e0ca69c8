// The body sound rules: zombie ranges, unarmed hit sounds, falls, deaths, held-item and vocal names,
// the random motion divisor and the subtitle time.
#include "source/common/ai/avmanager/actoraudio.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace actoraudio;

TEST(ActorAudio, ZombiesAreHeardByBodyTypeAndFootstepsCloser) {
    EXPECT_FALSE(IsZombieEventAudible(AUDIOEVENT_FOOTSTEP, 1, 6.0f));  // an ordinary zombie
    EXPECT_TRUE(IsZombieEventAudible(AUDIOEVENT_FOOTSTEP, 22, 6.0f));  // a looter
    EXPECT_TRUE(IsZombieEventAudible(AUDIOEVENT_FOOTSTEP, 1, 5.0f));
    EXPECT_FALSE(IsZombieEventAudible(AUDIOEVENT_FOOTSTEP, 26, 15.5f));
    EXPECT_TRUE(IsZombieEventAudible(AUDIOEVENT_MOTION, 1, 10.0f));
    EXPECT_FALSE(IsZombieEventAudible(AUDIOEVENT_MOTION, 1, 10.5f));
    EXPECT_TRUE(IsZombieEventAudible(AUDIOEVENT_VOCALFX, 24, 25.0f));
    EXPECT_FALSE(IsZombieEventAudible(AUDIOEVENT_VOCALFX, 27, 25.0f));
    EXPECT_TRUE(IsZombieEventAudible(AUDIOEVENT_VOICEGASP, 1, 1000.0f));
    EXPECT_FALSE(IsZombieEventAudible(AUDIOEVENT_INWATER, 1, 1.0f));  // types above 5 are not a zombie's
    EXPECT_FALSE(IsZombieEventAudible(AUDIOEVENT_MOTION, 1, std::numeric_limits<float>::quiet_NaN()));
}

TEST(ActorAudio, UnarmedHitBodySoundByHitType) {
    struct tCase {
        int32_t mHitType;
        bool mAttacker;
        const char* mSound;
    };
    const tCase cases[] = {{0, true, "ZombieImpactLightPunch"},
                           {0, false, "ZombieImpactSwipe"},
                           {1, true, "ZombieImpactHeavyPunch"},
                           {2, false, "ZombieImpactHeavyPunch"},
                           {10, true, "CrunchZombieBack"},
                           {11, true, "ZombieImpactRoundhouse"},
                           {14, true, "ZombieImpactRoundhouse"},
                           {22, true, "ZombieImpactRoundhouse"},
                           {35, true, "ZombieImpactRoundhouse"},
                           {17, true, "ZombieHitZombie"},
                           {33, true, "ZombieHitZombie"},
                           {21, true, "ZombieImpactSpecialPunch"},
                           {23, true, "ZombieImpactSpecialPunch"},
                           {24, true, "ZombieImpactSpecialPunch"},
                           {25, true, "BodySpark"},
                           {3, true, nullptr},
                           {-1, true, nullptr},
                           {86, true, nullptr}};
    for (const tCase& c : cases) {
        const char* sound = GetUnarmedHitBodySound(c.mHitType, c.mAttacker);
        if (c.mSound == nullptr) {
            EXPECT_EQ(sound, nullptr) << c.mHitType;
        } else {
            EXPECT_STREQ(sound, c.mSound) << c.mHitType;
        }
    }
}

TEST(ActorAudio, FallsDeathsAndTheDeathBigChance) {
    EXPECT_EQ(GetBodyFallName(-6.0f, 0), nullptr);
    EXPECT_STREQ(GetBodyFallName(-6.1f, 0), "BodyFall");
    EXPECT_EQ(GetBodyFallName(-39.0f, 3), nullptr);
    EXPECT_STREQ(GetBodyFallName(-41.0f, 1), "BodyFallHead");
    EXPECT_EQ(GetBodyFallName(-19.0f, 5), nullptr);
    EXPECT_STREQ(GetBodyFallName(-21.0f, 5), "BodyFallHead");
    EXPECT_FALSE(IsZombieDeathAudible(17.9f));
    EXPECT_TRUE(IsZombieDeathAudible(18.0f));
    EXPECT_FLOAT_EQ(GetDeathBigChance(15.9f), 0.0f);
    EXPECT_FLOAT_EQ(GetDeathBigChance(16.0f), 0.45f);
    EXPECT_FLOAT_EQ(GetDeathBigChance(143.9f), 0.45f);
    EXPECT_FLOAT_EQ(GetDeathBigChance(144.0f), 0.2f);
    EXPECT_FLOAT_EQ(GetSubtitleSeconds(10), 1.06f);
    EXPECT_FLOAT_EQ(GetSubtitleSeconds(35), 2.06f);
    EXPECT_STREQ(GetFootstepSurfaceName(7), "Grass");
    EXPECT_STREQ(GetFootstepSurfaceName(33), "Cement");
    EXPECT_STREQ(GetFootstepSurfaceName(-4), "Cement");
}

TEST(ActorAudio, TheRandomMotionDivisorIsClampedAndAStandingActorGetsTheLargest) {
    EXPECT_EQ(GetMotionRandomDivisor(0.0f, false), 30);
    EXPECT_EQ(GetMotionRandomDivisor(0.0f, true), 15);
    EXPECT_EQ(GetMotionRandomDivisor(1.0f, false), 30);
    EXPECT_EQ(GetMotionRandomDivisor(2.5f, false), 16);
    EXPECT_EQ(GetMotionRandomDivisor(10.0f, false), 3);
    EXPECT_EQ(GetMotionRandomDivisor(10.0f, true), 2);
    EXPECT_EQ(GetMotionRandomDivisor(1e-20f, false), 30);
    EXPECT_EQ(GetMotionRandomDivisor(std::numeric_limits<float>::quiet_NaN(), false), 30);
}

TEST(ActorAudio, VocalNamesSplitAtTheFirstMinus) {
    char bank[NAME_LENGTH];
    char asset[NAME_LENGTH];
    ASSERT_TRUE(SplitVocalFXName("fx_vocals-Grunt-2", bank, asset));
    EXPECT_STREQ(bank, "fx_vocals");
    EXPECT_STREQ(asset, "Grunt-2");
    EXPECT_FALSE(SplitVocalFXName("Grunt", bank, asset));
    EXPECT_STREQ(asset, "");
}

TEST(ActorAudio, HeldItemNamesTakeTheItemsSoundAndCarryNeedsItsBit) {
    char asset[NAME_LENGTH];
    char bank[NAME_LENGTH];
    EXPECT_FALSE(ResolveHeldItemSound("-helditem-Carry", AUDIOEVENT_MOTION, "Bat", "fx_bat", 0x100, asset, bank));
    ASSERT_TRUE(ResolveHeldItemSound("-helditem-Carry", AUDIOEVENT_MOTION, "Bat", "fx_bat", 0x2, asset, bank));
    EXPECT_STREQ(asset, "BatCarry");
    ASSERT_TRUE(ResolveHeldItemSound("-helditem-Swing", AUDIOEVENT_MOTION_HELD, "Bat", "fx_bat", 0x100, asset, bank));
    EXPECT_STREQ(asset, "BatSwing");
    EXPECT_STREQ(bank, "fx_bat_p");
    ASSERT_TRUE(ResolveHeldItemSound("-helditem-Swing", AUDIOEVENT_MOTION, "Bat", "fx_bat", 0x100, asset, bank));
    EXPECT_STREQ(bank, "fx_bat");
    EXPECT_FALSE(ResolveHeldItemSound("Swing", AUDIOEVENT_MOTION, "Bat", "fx_bat", 0, asset, bank));
}

TEST(ActorAudio, BodyDestroyedSounds) {
    EXPECT_EQ(GetBodyDestroyedSound(0, false), nullptr);
    EXPECT_STREQ(GetBodyDestroyedSound(0, true), "BodyFrozenShatter");
    EXPECT_STREQ(GetBodyDestroyedSound(1, false), "HeadExplode");
    EXPECT_STREQ(GetBodyDestroyedSound(32, false), "BodyExplode");
    EXPECT_STREQ(GetBodyDestroyedSound(128, false), "BodyExplode");
    EXPECT_STREQ(GetBodyDestroyedSound(4, false), "LimbExplode");
}

}  // namespace

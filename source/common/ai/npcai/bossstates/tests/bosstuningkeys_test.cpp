// The tuning key lines of the boss definition files: key matching, the four value readers, the key
// lists' shapes and their unreachable entries, the parser table and the run-time writers.
#include "source/common/ai/npcai/bossstates/bosstuningkeys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "library/systemlib/common/textscan.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/npcai/bossstates/bosslogic.h"
#include "source/common/ai/npcai/bosstuning.h"

namespace {

class BossTuningKeys : public ::testing::Test {
protected:
    void SetUp() override { ResetBossDefinitionsForTest(); }
    void TearDown() override { ResetBossDefinitionsForTest(); }
};

struct tKeyLineCase {
    const char* mText;  // a whole definition text
    std::function<bool()> mHolds;
};

TEST_F(BossTuningKeys, KeyLinesReadAsWritten) {
    const tKeyLineCase cases[] = {
        // Case-blind, and a token that begins a key name reaches the first such entry.
        {"bossdef boss_hangman { HANGMAN_NOOSE_GAME_TIME = 12 }",
         [] { return gHangmanBossTuning.mHangmanNooseGameTime == 12.0f; }},
        {"bossdef boss_hangman { hangman_noose_game_time = 11 }",
         [] { return gHangmanBossTuning.mHangmanNooseGameTime == 11.0f; }},
        {"bossdef boss_hangman { melee = 3 }",
         [] { return gHangmanBossTuning.mMeleeRange == 3.0f && gHangmanBossTuning.mMeleeCloseRange == 1.5f; }},
        // A key name shorter than the token never matches.
        {"bossdef boss_tundra_t1 { start_delay_x = 7 }", [] { return gTundraBossTuning.mStartDelay == 2.0f; }},
        // Bools: the int reading, so the word true reads 0.
        {"bossdef boss_twinsilver { use_camera = true }", [] { return !gTwinsBossTuning.mUseCamera; }},
        {"bossdef boss_tundra_t1 { disable = 2 }", [] { return gTundraBossTuning.mDisable; }},
        // Ints: up to the first non-digit, no digit 0, saturating at the 32-bit limits.
        {"bossdef boss_tundra_t1 { wiggle_count = 2.5 }", [] { return gTundraBossTuning.mWiggleCount == 2; }},
        {"bossdef boss_tundra_t1 { wiggle_count = many }", [] { return gTundraBossTuning.mWiggleCount == 0; }},
        {"bossdef boss_tundra_t1 { wiggle_count = 5000000000 }",
         [] { return gTundraBossTuning.mWiggleCount == 2147483647; }},
        {"bossdef boss_tundra_t1 { wiggle_count = -5000000000 }",
         [] { return gTundraBossTuning.mWiggleCount == -2147483647 - 1; }},
        // Floats: the decimal grammar only; anything else, or beyond the float range, 0.
        {"bossdef boss_tundra_t1 { start_delay = 3 }", [] { return gTundraBossTuning.mStartDelay == 3.0f; }},
        {"bossdef boss_tundra_t1 { start_delay = -2.5e1 }", [] { return gTundraBossTuning.mStartDelay == -25.0f; }},
        {"bossdef boss_tundra_t1 { start_delay = nan }", [] { return gTundraBossTuning.mStartDelay == 0.0f; }},
        {"bossdef boss_tundra_t1 { start_delay = inf }", [] { return gTundraBossTuning.mStartDelay == 0.0f; }},
        {"bossdef boss_tundra_t1 { start_delay = 0x1p4 }", [] { return gTundraBossTuning.mStartDelay == 0.0f; }},
        {"bossdef boss_tundra_t1 { start_delay = 1e60 }", [] { return gTundraBossTuning.mStartDelay == 0.0f; }},
        {"bossdef boss_tundra_t1 { start_delay = 1e-60 }", [] { return gTundraBossTuning.mStartDelay == 0.0f; }},
        // Vectors: one character stepped over before each component, whatever it is.
        {"bossdef boss_magician1 { zone1_center = -1, 0.5, 7 }",
         [] { return gMagicianZoneBossTuning.mZone1Center == COORD3(-1.0f, 0.5f, 7.0f); }},
        {"bossdef boss_magician1 { zone1_center = 1 2 3 ,4 }",
         [] { return gMagicianZoneBossTuning.mZone1Center == COORD3(1.0f, 3.0f, 4.0f); }},
        // A key token that ends the text reads an empty value: 0.
        {"bossdef boss_tundra_t1 { start_delay", [] { return gTundraBossTuning.mStartDelay == 0.0f; }},
        // Blanks in key names: the first word reaches the key; the second word is then the value.
        {"bossdef boss_magician1 { knockdown = 3 }", [] { return gMagicianOneBossTuning.mKnockdownDuration == 3.0f; }},
        {"bossdef boss_magician1 { knockdown duration = 3 }",
         [] {
             return gMagicianOneBossTuning.mKnockdownDuration == 0.0f &&
                    gMagicianOneBossTuning.mKnockdownThreshold == 150.0f;
         }},
        // A misspelt key changes nothing and the next line reads as usual.
        {"bossdef boss_tundra_t1 { strat_delay = 7 stop_distance = 9 }",
         [] { return gTundraBossTuning.mStartDelay == 2.0f && gTundraBossTuning.mStopDistance == 9.0f; }},
        // The worked prefix cases of the long lists.
        {"bossdef boss_chef { Chef Grapple Chance = 40 }",
         [] { return !gChefBossTuning.mChefDisable && gChefBossTuning.mChefGrappleChance == 25.0f; }},
        {"bossdef boss_chef { chef_disable = 1 Chef Grapple Chance = 40 }",
         [] { return !gChefBossTuning.mChefDisable && gChefBossTuning.mChefGrappleChance == 25.0f; }},
        {"bossdef boss_kc { charge_time = 1.5 }",
         [] { return gKCBossTuning.mChargeTimeWhenStoppable == 1.5f && gKCBossTuning.mChargeTime == 2.0f; }},
        {"bossdef cast_vodevida_boss { vodevida_exploit_timer = 9 }",
         [] { return gVodevidaBossTuning.mVodevidaExploitTimer == 9.0f; }},
        // Shared values: the twins' two kinds, the three army kinds, the magicians' zones.
        {"bossdef boss_twinsilver { melee_range = 4 } bossdef boss_twingold { melee_range = 5 }",
         [] { return gTwinsBossTuning.mMeleeRange == 5.0f; }},
        {"bossdef boss_army_3 { health = 7 }", [] { return gArmyBossTuning.mHealth == 7; }},
        {"bossdef boss_magician2 { zone1_radius = 9 } bossdef boss_magician2 { stop_dist = 1 }",
         [] { return gMagicianZoneBossTuning.mZone1Radius == 9.0f && gMagicianTwoBossTuning.mStopDist == 1.0f; }},
        // The helicopter's attack row survives only as the block's last key.
        {"bossdef boss_helicopter { target_anim = 5 }", [] { return gHelicopterBossTuning.mTargetAnim == 5; }},
        {"bossdef boss_helicopter { target_anim = 5 cable_length = 2 }",
         [] { return gHelicopterBossTuning.mTargetAnim == 21 && gHelicopterBossTuning.mCableLength == 2.0f; }},
        // The values the boss events, the helicopter and the train cars read are list entries.
        {"bossdef boss_postman { mailbomb_throw_delay = 2.5 }",
         [] { return gBossEventTuning.mMailBombThrowDelay == 2.5f; }},
        {"bossdef cast_vodevida_boss { flare_ang_velocity = 1, 2, 3 }",
         [] { return gBossEventTuning.mFlareAngularVelocity == COORD3(1.0f, 2.0f, 3.0f); }},
        {"bossdef boss_mascot { MASCOT_PAINTBALL_ENABLE_PTYPE = 0 }", [] { return !gBossEventTuning.mPaintBallsOn; }},
        {"bossdef boss_helicopter { accuracy_mid_dist = 12 }",
         [] { return gHelicopterBossTuning.mAccuracyMidDist == 12.0f; }},
        {"bossdef boss_train { train_height_offset = 4 }", [] { return gTrainBossTuning.mTrainHeightOffset == 4.0f; }},
        {"bossdef boss_army_1 { army_heli_gun_offse = 1, 1, 1 }",
         [] { return gArmyBossTuning.mArmyHeliGunOffset == COORD3(1.0f, 1.0f, 1.0f); }},
    };
    for (const tKeyLineCase& c : cases) {
        ResetBossDefinitionsForTest();
        ParseBossDefinitionText(c.mText);
        EXPECT_TRUE(c.mHolds()) << c.mText;
    }
}

TEST_F(BossTuningKeys, AnEmptyTokenOrAnEmptyKeyNeverMatches) {
    EXPECT_FALSE(BossTuningKeyMatches("", 0, "disable"));
    EXPECT_FALSE(BossTuningKeyMatches("d", 1, ""));
    EXPECT_TRUE(BossTuningKeyMatches("DIS", 3, "disable"));
    float value = 4.0f;
    const char* text = " = 9";
    const char* cursor = text;
    EXPECT_FALSE(ReadTuningFloat(&cursor, text, 0, "disable", &value));
    EXPECT_EQ(cursor, text);
    EXPECT_EQ(value, 4.0f);
    EXPECT_TRUE(ReadTuningFloat(&cursor, "dis", 3, "disable", &value));
    EXPECT_EQ(value, 9.0f);
    EXPECT_EQ(*cursor, '\0');
}

// The shape of each list as the game gives it: entries, keys a file line reaches, and the reachable keys
// by type (bool, int, float, vector) where the list gives them.
struct tListShape {
    eBossTuningList mList;
    int32_t mEntries;
    int32_t mKeys;
    int32_t mByType[4];
};

// Whether an earlier entry's name begins with this one's, so that its own name reaches the other.
bool IsShadowed(const tBossTuningList& list, int32_t index) {
    const char* key = list.mEntries[index].mKey;
    for (int32_t i = 0; i < index; ++i)
        if (BossTuningKeyMatches(key, static_cast<int32_t>(std::strlen(key)), list.mEntries[i].mKey)) return true;
    return false;
}

bool IsReachable(const tBossTuningList& list, int32_t index) {
    const char* key = list.mEntries[index].mKey;
    if (key[0] == '\0') return false;
    for (int32_t i = 0; i < index; ++i)
        if (CompareTextNoCase(list.mEntries[i].mKey, key, 0) == 0) return false;
    return true;
}

TEST_F(BossTuningKeys, EveryListHoldsItsEntriesKeysAndTypes) {
    using L = eBossTuningList;
    const tListShape shapes[] = {
        {L::Chef, 52, 52, {2, 6, 42, 2}},          {L::Helicopter, 100, 73, {11, 4, 45, 13}},
        {L::Hangman, 57, 57, {3, 4, 50, 0}},       {L::Mascot, 91, 91, {24, 3, 64, 0}},
        {L::Deviant, 61, 61, {14, 2, 45, 0}},      {L::Postman, 49, 49, {5, 4, 40, 0}},
        {L::Vodevida, 172, 145, {25, 12, 105, 3}}, {L::Train, 76, 74, {6, 2, 59, 7}},
        {L::KC, 151, 150, {8, 14, 113, 15}},       {L::Diva, 43, 43, {3, 5, 32, 3}},
        {L::UltimateFan, 41, 41, {6, 2, 32, 1}},   {L::Tundra, 38, 38, {4, 2, 32, 0}},
        {L::Protester, 10, 10, {3, 1, 6, 0}},      {L::MagicianOne, 29, 29, {6, 4, 19, 0}},
        {L::MagicianTwo, 29, 29, {3, 1, 25, 0}},   {L::MagicianZone, 7, 7, {0, 0, 5, 2}},
        {L::Militia, 40, 38, {2, 7, 29, 0}},       {L::Twins, 31, 30, {6, 6, 18, 0}},
        {L::Thug, 11, 11, {0, 0, 11, 0}},          {L::Army, 9, 8, {0, 1, 3, 4}},
    };
    for (const tListShape& shape : shapes) {
        const tBossTuningList& list = GetBossTuningList(shape.mList);
        SCOPED_TRACE(list.mName);
        EXPECT_EQ(list.mCount, shape.mEntries);
        int32_t keys = 0;
        int32_t byType[4] = {};
        for (int32_t i = 0; i < list.mCount; ++i) {
            const tBossTuningEntry& entry = list.mEntries[i];
            const bool pointsAtItsType = (entry.mType == eBossTuningType::Bool && entry.mBool != nullptr) ||
                                         (entry.mType == eBossTuningType::Int && entry.mInt != nullptr) ||
                                         (entry.mType == eBossTuningType::Float && entry.mFloat != nullptr) ||
                                         (entry.mType == eBossTuningType::Vector && entry.mVector != nullptr);
            EXPECT_TRUE(pointsAtItsType) << entry.mKey;
            if (!IsReachable(list, i)) continue;
            ++keys;
            ++byType[static_cast<int32_t>(entry.mType)];
        }
        EXPECT_EQ(keys, shape.mKeys);
        for (int32_t type = 0; type < 4; ++type) EXPECT_EQ(byType[type], shape.mByType[type]) << type;
    }
}

// Every entry sets a value of its own.
TEST_F(BossTuningKeys, NoTwoEntriesShareAValue) {
    std::vector<const void*> values;
    for (int32_t l = 0; l < NUM_BOSS_TUNING_LISTS; ++l) {
        const tBossTuningList& list = GetBossTuningList(static_cast<eBossTuningList>(l));
        for (int32_t i = 0; i < list.mCount; ++i) {
            const tBossTuningEntry& e = list.mEntries[i];
            const void* value = e.mBool != nullptr    ? static_cast<const void*>(e.mBool)
                                : e.mInt != nullptr   ? static_cast<const void*>(e.mInt)
                                : e.mFloat != nullptr ? static_cast<const void*>(e.mFloat)
                                                      : static_cast<const void*>(e.mVector);
            for (const void* seen : values) ASSERT_NE(seen, value) << list.mName << " " << e.mKey;
            values.push_back(value);
        }
    }
}

TEST_F(BossTuningKeys, UnreachableEntriesKeepTheirDefaultsWhateverTheFilesSay) {
    EXPECT_EQ(gArmyBossTuning.mSweepTime, 5.0f);
    EXPECT_EQ(gMilitiaBossTuning.mClearoutHitLimit2, 1);
    EXPECT_EQ(gMilitiaBossTuning.mClearoutDamageLimit2, 100.0f);
    EXPECT_FALSE(gTwinsBossTuning.mDisable2);
    EXPECT_EQ(gHelicopterBossTuning.mWinchPosition2, COORD3(-137.7f, 71.6f, 42.1f));
    EXPECT_EQ(gHelicopterBossTuning.mTailBoxCentre, COORD3(0.25f, 0.6f, -7.0f));
    EXPECT_EQ(gHelicopterBossTuning.mLightPropDamage[2], 150.0f);
    EXPECT_EQ(gVodevidaBossTuning.mBlockCooldownTimer2, 2.0f);
    EXPECT_EQ(gVodevidaBossTuning.mBarrageWarningTime2, 10.0f);
    EXPECT_EQ(gVodevidaBossTuning.mStepSideAngleOffset2, 123.75f);
    EXPECT_EQ(gVodevidaBossTuning.mStepSideAngleCone2, 67.5f);
    EXPECT_EQ(gVodevidaBossTuning.mStepSideMaxrange2, 8.0f);
    EXPECT_EQ(gTrainBossTuning.mSideThrowRange2, 40.0f);
    EXPECT_EQ(gTrainBossTuning.mSideThrowAngle2, 0.69813174f);
    EXPECT_EQ(gKCBossTuning.mFireworkmodeCooldownTime2, 1.0f);

    // A block that writes every name of every list: the unreachable entries do not move, the first
    // entry of each name does.
    const char* const kindOf[NUM_BOSS_TUNING_LISTS] = {
        "boss_chef",      "boss_helicopter", "boss_tundra_t1",  "boss_protester",     "boss_hangman",
        "boss_magician1", "boss_magician2",  "boss_magician1",  "boss_mascot",        "boss_sexdeviant",
        "boss_postman",   "boss_militia",    "boss_twinsilver", "cast_vodevida_boss", "boss_train",
        "boss_thug",      "boss_kc",         "boss_diva",       "boss_ultimatefan",   "boss_army_1"};
    for (int32_t l = 0; l < NUM_BOSS_TUNING_LISTS; ++l) {
        const tBossTuningList& list = GetBossTuningList(static_cast<eBossTuningList>(l));
        SCOPED_TRACE(list.mName);
        ResetBossDefinitionsForTest();
        std::vector<COORD3> before;
        std::string text = std::string("bossdef ") + kindOf[l] + " {\n";
        for (int32_t i = 0; i < list.mCount; ++i) {
            const tBossTuningEntry& e = list.mEntries[i];
            before.push_back(e.mBool    ? COORD3(*e.mBool, 0, 0)
                             : e.mInt   ? COORD3(static_cast<float>(*e.mInt), 0, 0)
                             : e.mFloat ? COORD3(*e.mFloat, 0, 0)
                                        : *e.mVector);
            // Blanks in a name: only its first word is a token.
            if (e.mKey[0] != '\0' && std::strchr(e.mKey, ' ') == nullptr) text += std::string(e.mKey) + " = 7, 7, 7\n";
        }
        ParseBossDefinitionText((text + "}\n").c_str());
        for (int32_t i = 0; i < list.mCount; ++i) {
            const tBossTuningEntry& e = list.mEntries[i];
            const COORD3 now = e.mBool    ? COORD3(*e.mBool, 0, 0)
                               : e.mInt   ? COORD3(static_cast<float>(*e.mInt), 0, 0)
                               : e.mFloat ? COORD3(*e.mFloat, 0, 0)
                                          : *e.mVector;
            if (!IsReachable(list, i)) {
                EXPECT_EQ(now, before[static_cast<size_t>(i)]) << i << " " << e.mKey;
            } else if (std::strchr(e.mKey, ' ') == nullptr && std::strcmp(e.mKey, "target_anim") != 0 &&
                       !IsShadowed(list, i)) {
                const COORD3 seven = e.mBool ? COORD3(1, 0, 0) : e.mVector ? COORD3(7, 7, 7) : COORD3(7, 0, 0);
                EXPECT_EQ(now, seven) << e.mKey;
            }
        }
    }
}

TEST_F(BossTuningKeys, ParsersByKindAndTheirSharing) {
    for (const tBossKind kind : {1, 20, 21}) EXPECT_EQ(BossTuningParsers[kind], nullptr) << kind;
    EXPECT_EQ(BossTuningParsers[12], BossTuningParsers[13]);
    EXPECT_EQ(BossTuningParsers[22], BossTuningParsers[23]);
    EXPECT_EQ(BossTuningParsers[22], BossTuningParsers[24]);
    for (tBossKind kind = 0; kind < NUM_BOSS_KINDS; ++kind) {
        if (kind != 1 && kind != 20 && kind != 21) {
            EXPECT_NE(BossTuningParsers[kind], nullptr) << kind;
        }
    }
    // A parser that knows no key leaves the cursor; the helicopter's resets the attack map first.
    gHelicopterAttackMap[3] = 0;
    gHelicopterBossTuning.mTargetAnim = 4;
    const char* text = "= 1";
    const char* cursor = text;
    EXPECT_FALSE(BossTuningParsers[2](&cursor, "unknown_key", 11));
    EXPECT_EQ(cursor, text);
    EXPECT_EQ(gHelicopterAttackMap[3], 13);
    EXPECT_EQ(gHelicopterBossTuning.mTargetAnim, 21);
}

TEST_F(BossTuningKeys, RunTimeWritersOfTheMilitiaValues) {
    tMilitiaPhaseTuning phase;
    phase.mRunSpeedWarp = 1.5f;
    phase.mReloadSpeedWarp = 0.5f;
    phase.mMeleeStopDistance = 3.0f;
    phase.mMaxMeleeChaseTime = 4.0f;
    phase.mMeleeSpecialCount = 6;
    ApplyMilitiaPhaseTuning(phase);
    EXPECT_EQ(gMilitiaBossTuning.mRunSpeedWarp, 1.5f);
    EXPECT_EQ(gMilitiaBossTuning.mReloadSpeedWarp, 0.5f);
    EXPECT_EQ(gMilitiaBossTuning.mMeleeStopDistance, 3.0f);
    EXPECT_EQ(gMilitiaBossTuning.mMaxMeleeChaseTime, 4.0f);
    EXPECT_EQ(gMilitiaBossTuning.mMeleeSpecialCount, 6);
    EXPECT_EQ(gMilitiaBossTuning.mGeoTestLength, 2.0f);
    // "debug_jump": none asked, the current phase, then a jump that is taken once.
    EXPECT_EQ(TakeMilitiaDebugJump(0), -1);
    ParseBossDefinitionText("bossdef boss_militia { debug_jump = 2 }");
    EXPECT_EQ(TakeMilitiaDebugJump(2), -1);
    EXPECT_EQ(gMilitiaBossTuning.mDebugJump, 2);
    EXPECT_EQ(TakeMilitiaDebugJump(1), 2);
    EXPECT_EQ(gMilitiaBossTuning.mDebugJump, -1);
}

}  // namespace

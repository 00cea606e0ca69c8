// The boss kinds and states, the tables' start values and the definition file loader, run over small
// files in a temporary data folder through the data file manager.
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/datafilemanager.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/npcai/bossstates/bosstuningkeys.h"
#include "source/common/ai/npcai/bosstuning.h"

namespace {

// Feeds short bossdef texts to the parser and the loader, then compares the global tables and
// tunings they fill with expected values. Some tests look at the start values alone, some write
// loose files under a temporary working folder and run LoadBossDefinitions over them, and some
// hand a string straight to ParseBossDefinitionText. The tables, the tunings and the load summary
// outlive a test, so the tests that parse or load reset them first and again when done. The
// table-driven tests repeat the fixture's whole tear-down and set-up for each case.
constexpr float PI = 3.14159265f;
constexpr tBossKind CHEF = 0, HELICOPTER = 2, HANGMAN = 5, TWIN_SILVER = 12;
constexpr tBossStateId CHASE = 3, MELEE = 16, MELEE_BLOCK = 17;

TEST(BossKindsAndStates, NamesAndGuardAreTheGamesOwn) {
    EXPECT_STREQ(BOSS_KIND_NAMES[14], "cast_vodevida_boss");
    EXPECT_STREQ(BOSS_KIND_NAMES[20], "");
    // The count doubles as the "no kind" value, so it must never be used to index a table by kind.
    EXPECT_EQ(BOSS_KIND_NONE, NUM_BOSS_KINDS);
    EXPECT_EQ(BOSS_KIND_TABLE_GUARD, 0xB055B055u);
    EXPECT_STREQ(BOSS_STATE_NAMES[0], "Idle");
    EXPECT_STREQ(BOSS_STATE_NAMES[MELEE_BLOCK], "MeleeBlock");
    EXPECT_STREQ(BOSS_STATE_NAMES[51], "ZombieClearout");
    // The name table has an entry for "no state" too, and it is null; the loop below checks that
    // no real state shares that null.
    EXPECT_EQ(BOSS_STATE_NAMES[BOSS_STATE_NONE], nullptr);
    for (int32_t state = 0; state < NUM_BOSS_STATES; ++state) ASSERT_NE(BOSS_STATE_NAMES[state], nullptr) << state;
}

TEST(BossStartUpDefaults, TablesHoldTheirStartValuesBeforeAnyFile) {
    ResetBossDefinitionsForTest();
    // An arbitrary record. Before a load it names no kind and no state; the loader fills both in,
    // even when it finds no file.
    const tBossStateDef& def = BossStateDefTable[7][30];
    EXPECT_EQ(def.mKind, BOSS_KIND_NONE);
    EXPECT_EQ(def.mState, BOSS_STATE_NONE);
    EXPECT_EQ(def.mMinTime, -1.0f);
    EXPECT_EQ(def.mMaxTime, -1.0f);
    EXPECT_EQ(def.mMinDelay, -1.0f);
    EXPECT_EQ(def.mMinDist, 0.0f);
    EXPECT_EQ(def.mMaxDist, 1.0e20f);
    EXPECT_FLOAT_EQ(def.mMaxAngle, PI);
    // Each call is one past the end, as kinds run from 0 to 24 and states from 0 to 51; the lookup
    // answers null instead of reading outside the table.
    EXPECT_EQ(GetBossStateDef(25, 0), nullptr);
    EXPECT_EQ(GetBossStateDef(0, 52), nullptr);
    const tBossLocoDef& loco = gBossLocoDefs[3].mDefs[31];
    EXPECT_EQ(loco.mId, -1);
    EXPECT_EQ(loco.mName, 0u);
    EXPECT_EQ(loco.mSpeedWarp, 1.0f);
    EXPECT_EQ(loco.mTurnAngle, 0.0f);
    // A position no file has set holds this marker, so that a real offset of zero can be told from
    // a missing one.
    EXPECT_EQ(loco.mTrans, BOSS_INVALID_POSITION);
    EXPECT_EQ(gBossLocoDefs[3].mCount, 0);
    const tHelicopterAnimRecord& record = HelicopterAnimRecords[20];
    // The record at index 20 holds 21, so this field can't be used as the record's index.
    EXPECT_EQ(record.mKind, 21);
    EXPECT_STREQ(record.mName, "");
    EXPECT_EQ(record.mValueA, 2);
    EXPECT_EQ(record.mValueB, 2);
    EXPECT_FALSE(record.mFlag);
    EXPECT_EQ(record.mValueC, 0);
    EXPECT_EQ(gHelicopterAttackMap[0], 21);
    EXPECT_EQ(gHelicopterAttackMap[10], 20);
}

TEST(BossStartUpDefaults, DerivedCopiesComeFromTheDefaultsNotFromFiles) {
    ResetBossDefinitionsForTest();
    EXPECT_EQ(gHangmanBossTuning.mPullbackSpeed, 60.0f);
    EXPECT_EQ(gBastienClearoutAttackerBound, 2.0f);
    EXPECT_EQ(gGrellZombieChaseRange, 3.75f);
    EXPECT_EQ(gTwinsMeleeRangeCopy, 2.0f);
    EXPECT_EQ(gProtesterMeleeRangeCopy, 2.5f);
    EXPECT_EQ(gBossBattleUnsetPosition, COORD3(1.0e20f, 1.0e20f, 1.0e20f));
    // Parsing moves the noose speed from its default of 40 to 50, while the pullback speed stays
    // at 60: it was fixed from the defaults and isn't worked out again when a file changes the
    // tuning.
    EXPECT_TRUE(ParseBossDefinitionText("bossdef boss_hangman { hangman_noose_speed = 50 }"));
    EXPECT_EQ(gHangmanBossTuning.mHangmanNooseSpeed, 50.0f);
    EXPECT_EQ(gHangmanBossTuning.mPullbackSpeed, 60.0f);
    // Without this the noose speed of 50 would stay in the global tuning for the tests that
    // follow.
    ResetBossDefinitionsForTest();
}

// The loader over a temporary working folder whose "data" holds the case's loose files.
class BossDefinitionLoad : public ::testing::Test {
protected:
    // The order matters. The working folder changes before anything touches "data", as the paths
    // used here are relative, and the threads are started before the asynchronous file system is
    // created.
    void SetUp() override {
        ResetBossDefinitionsForTest();
        mSavedFolder = std::filesystem::current_path();
        std::filesystem::current_path(mFolder.Path());
        // The temporary folder lives as long as the fixture, and a table-driven test runs this
        // once per case, so the files of the case before must go or they would be loaded again.
        std::filesystem::remove_all("data");
        std::filesystem::create_directories("data/datafile/battles");
        InitThreads();
        ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
    }
    // Undoes SetUp backwards: the data file manager goes before the file system, and the threads
    // go last.
    void TearDown() override {
        cDataFileManager::DestroyInstance();
        cFileSystem::Shutdown();
        ShutdownThreads();
        // Must come before the fixture's temporary folder is destroyed, since some platforms
        // refuse to delete the current working folder.
        std::filesystem::current_path(mSavedFolder);
        ResetBossDefinitionsForTest();
    }
    static void Write(const std::string& name, const std::string& text) {
        // Binary mode keeps the line breaks exactly as the case wrote them on every platform.
        std::ofstream("data/datafile/battles/" + name, std::ios::binary) << text;
    }
    // Loads with the loose files the folder holds now; the run's log.
    static std::string Load() {
        // The file cache is rebuilt on each call, after the test has written its files, so that
        // the loader can see them.
        cFileSystem::CreateFileInfoCache(64, 0);
        cFileSystem::RefreshFileInfoCache("data", true, false);
        // A test may load twice within one set-up, and the second call must keep the manager it
        // has. No test writes the archive named here, so the definitions come from the loose
        // files.
        if (!cDataFileManager::HasInstance()) cDataFileManager::CreateInstance("data/missing.big");
        // Capturing starts only now, so that messages from the set-up of the cache and the manager
        // stay out of the text the tests search.
        testing::internal::CaptureStdout();
        LoadBossDefinitions();
        return testing::internal::GetCapturedStdout();
    }
    testsupport::cTempFolder mFolder;
    std::filesystem::path mSavedFolder;
};

// One run of the loader: the files to write, by name, and what must hold afterwards. A file counts
// as read or as refused, not both, and a refused file may still have changed the tables: entries
// parsed before the error stay. With one broken file and one good one the counts are 1 and 1.
struct tLoadCase {
    const char* mName;
    std::map<std::string, std::string> mFiles;
    int32_t mFilesRead;
    int32_t mFilesRefused;
    std::function<void()> mCheck;
    const char* mLogged = nullptr;  // a text the log holds
};

TEST_F(BossDefinitionLoad, EdgeCasesOfTheDefinitionFiles) {
    const tLoadCase cases[] = {
        {"no file keeps every default, with each record's kind and state set",
         {},
         0,
         0,
         [] {
             // With nothing to read, the load still stamps every record with its own kind and
             // state and leaves the limits at their start values.
             for (tBossKind kind = 0; kind < NUM_BOSS_KINDS; ++kind) {
                 EXPECT_EQ(gBossLocoDefs[kind].mCount, 0);
                 EXPECT_FALSE(gBossLocoDefs[kind].mStartsWithTurn || gBossLocoDefs[kind].mMovingWarpTurn);
                 for (tBossStateId state = 0; state < NUM_BOSS_STATES; ++state) {
                     const tBossStateDef& def = BossStateDefTable[kind][state];
                     ASSERT_EQ(def.mKind, kind);
                     ASSERT_EQ(def.mState, state);
                     ASSERT_EQ(def.mMinTime, -1.0f);
                     ASSERT_EQ(def.mMaxDist, 1.0e20f);
                 }
             }
         }},
        {"the hangman example: a statedef and a starting turn",
         {{"boss_hangman.txt",
           "bossdef boss_hangman {\n statedef Chase { min_time = 2 max_dist = 15 }\n"
           " locodef { name = walk_start id = 3 in_speed = 0 out_speed = 1.2 turn_angle = 90 }\n}\n"}},
         1,
         0,
         [] {
             const tBossStateDef& chase = BossStateDefTable[HANGMAN][CHASE];
             EXPECT_EQ(chase.mMinTime, 2.0f);
             EXPECT_EQ(chase.mMaxDist, 15.0f);
             // The block never mentions max_time or max_angle, so both keep their defaults: a
             // statedef changes only the fields it names.
             EXPECT_EQ(chase.mMaxTime, -1.0f);
             EXPECT_FLOAT_EQ(chase.mMaxAngle, PI);
             const tBossLocoDefBlock& block = gBossLocoDefs[HANGMAN];
             ASSERT_EQ(block.mCount, 1);
             // The table keeps the hash of the name, not its text, so a locodef has to be looked
             // up by hash.
             EXPECT_EQ(block.mDefs[0].mName, HashName("walk_start"));
             EXPECT_EQ(block.mDefs[0].mId, 3);
             // Files give angles in degrees and the table holds radians: 90 becomes PI / 2.
             EXPECT_FLOAT_EQ(block.mDefs[0].mTurnAngle, PI / 2.0f);
             // An in_speed of 0 with an out_speed of 1.2 is a start from standstill, and its turn
             // angle isn't zero, so only the starting-turn flag of the block is set.
             EXPECT_TRUE(block.mStartsWithTurn);
             EXPECT_FALSE(block.mStopsWithTurn || block.mMovingTurn || block.mMovingWarpTurn);
         }},
        {"state names match by prefix in id order",
         {{"boss_hangman.txt",
           "bossdef boss_hangman { statedef MeleeBlock { min_time = 1 }"
           " statedef Melee { min_time = 2 } statedef m { max_time = 4 } }"}},
         1,
         0,
         [] {
             // The word in the file has to be the beginning of a state's name, and the lowest id
             // wins. "Melee" begins both Melee (16) and MeleeBlock (17), so its 2 goes to 16 and
             // leaves the 1 at 17 alone. Reordering the names would change what a short word
             // selects. Letter case is ignored, as "m" shows.
             EXPECT_EQ(BossStateDefTable[HANGMAN][MELEE_BLOCK].mMinTime, 1.0f);
             EXPECT_EQ(BossStateDefTable[HANGMAN][MELEE].mMinTime, 2.0f);
             EXPECT_EQ(BossStateDefTable[HANGMAN][2].mMaxTime, 4.0f);  // "Move" is the first name beginning with m
         }},
        {"a kind's data may come from another kind's file; boss_twin names kind 12",
         {{"boss_chef.txt", "BOSSDEF boss_twin { statedef Idle { min_dist = 3 } }"}},
         1,
         0,
         [] {
             // The name after the bossdef keyword picks the kind and the file name plays no part,
             // so the chef's own record is untouched. The keyword is accepted in capitals as well.
             EXPECT_EQ(BossStateDefTable[TWIN_SILVER][0].mMinDist, 3.0f);
             EXPECT_EQ(BossStateDefTable[CHEF][0].mMinDist, 0.0f);
         }},
        {"field rules: negatives, angles, the speed warp clamp and the later id",
         {{"boss_chef.txt",
           "bossdef boss_chef { statedef Idle { min_dist = -5 min_delay = -5 max_angle = 270 }\n"
           " locodef { id = 3 chooser_value = 7 speed_warp = 0 in_angle = -90 }\n"
           " locodef { speed_warp = 25 out_angle = 720 trans = 1, 2, 3 } }"}},
         1,
         0,
         [] {
             const tBossStateDef& idle = BossStateDefTable[CHEF][0];
             // A negative value is not stored: the distance ends at 0 and the delay at -1, which
             // are also their start values.
             EXPECT_EQ(idle.mMinDist, 0.0f);
             EXPECT_EQ(idle.mMinDelay, -1.0f);
             // A statedef angle is brought into the range from -PI to PI, so 270 degrees becomes
             // -90. A locodef angle goes into 0 to 2 PI instead, so the -90 below becomes 270 and
             // 720 becomes 0.
             EXPECT_FLOAT_EQ(idle.mMaxAngle, -PI / 2.0f);
             const tBossLocoDefBlock& block = gBossLocoDefs[CHEF];
             ASSERT_EQ(block.mCount, 2);
             // Both id and chooser_value write this one field, so the later of the two, 7,
             // replaces the 3.
             EXPECT_EQ(block.mDefs[0].mId, 7);
             // The speed warp is clamped to the range from 1.0e-20 to 10: the 0 is raised just
             // enough not to be zero, and the 25 of the second locodef is lowered to 10.
             EXPECT_EQ(block.mDefs[0].mSpeedWarp, 1.0e-20f);
             EXPECT_FLOAT_EQ(block.mDefs[0].mInAngle, 3.0f * PI / 2.0f);
             EXPECT_EQ(block.mDefs[0].mTrans, BOSS_INVALID_POSITION);
             EXPECT_EQ(block.mDefs[1].mSpeedWarp, 10.0f);
             EXPECT_FLOAT_EQ(block.mDefs[1].mOutAngle, 0.0f);
             EXPECT_EQ(block.mDefs[1].mTrans, COORD3(1.0f, 2.0f, 3.0f));
         }},
        {"a later block overwrites statedef fields and appends locodefs; warp-turn is only set",
         {{"boss_chef.txt",
           "bossdef boss_chef { statedef Dead { min_time = 1 max_time = 5 }"
           " locodef { in_speed = 1 out_speed = 1 warp_turn_angle = 10 } }\n"
           "bossdef boss_chef { statedef Dead { min_time = 3 } locodef { id = 9 } }"}},
         1,
         0,
         [] {
             // The second block replaces only min_time, 1 by 3; the max_time of 5 from the first
             // block survives because the second doesn't name it.
             EXPECT_EQ(BossStateDefTable[CHEF][1].mMinTime, 3.0f);
             EXPECT_EQ(BossStateDefTable[CHEF][1].mMaxTime, 5.0f);
             ASSERT_EQ(gBossLocoDefs[CHEF].mCount, 2);
             EXPECT_EQ(gBossLocoDefs[CHEF].mDefs[1].mId, 9);
             // The first locodef sets this flag with its warp_turn_angle while moving at speed 1
             // in and out. The second has no such turn, but it doesn't clear the flag, so the flag
             // tells that at least one locodef of the kind has one.
             EXPECT_TRUE(gBossLocoDefs[CHEF].mMovingWarpTurn);
             EXPECT_FALSE(gBossLocoDefs[CHEF].mMovingTurn);
         }},
        {"an unknown kind ends that file only; what came before stays",
         {{"boss_chef.txt",
           "bossdef boss_chef { statedef Idle { min_time = 4 } }\n"
           "bossdef boss_nobody { }\nbossdef boss_chef { statedef Idle { min_time = 9 } }"},
          {"boss_hangman.txt", "bossdef boss_hangman { statedef Idle { min_time = 6 } }"}},
         1,
         1,
         [] {
             // Still 4, not 9: parsing stops at the unknown kind, so the third block of that file
             // is never reached. The hangman's file is parsed on its own and isn't affected.
             EXPECT_EQ(BossStateDefTable[CHEF][0].mMinTime, 4.0f);
             EXPECT_EQ(BossStateDefTable[HANGMAN][0].mMinTime, 6.0f);
         },
         "\"data/datafile/battles/boss_chef.txt\": unknown boss kind \"boss_nobody\""},
        {"an unknown state ends the file",
         {{"boss_chef.txt", "bossdef boss_chef { statedef Sleeping { min_time = 4 } statedef Idle { min_time = 2 } }"}},
         0,
         1,
         [] { EXPECT_EQ(BossStateDefTable[CHEF][0].mMinTime, -1.0f); },
         "unknown boss state \"Sleeping\""},
        {"a file cut inside an entry ends the read there",
         {{"boss_chef.txt", "bossdef boss_chef { statedef Idle { max_time = 8 min_time ="}},
         0,
         1,
         [] {
             // Each field is stored as soon as its value is read, so max_time is kept although the
             // file breaks off right after it, and min_time keeps its default.
             EXPECT_EQ(BossStateDefTable[CHEF][0].mMaxTime, 8.0f);
             EXPECT_EQ(BossStateDefTable[CHEF][0].mMinTime, -1.0f);
         },
         "\"data/datafile/battles/boss_chef.txt\": the file ends before the value of \"min_time\""},
        {"a locodef cut before its brace is not kept",
         {{"boss_chef.txt", "bossdef boss_chef { locodef { id = 4 in_speed = 2"}},
         0,
         1,
         [] { EXPECT_EQ(gBossLocoDefs[CHEF].mCount, 0); },
         "the file ends inside a locodef of \"boss_chef\""},
        {"values beyond the float range keep the field; words read as 0",
         {{"boss_chef.txt", "bossdef boss_chef { statedef Idle { min_time = 1e999 max_time = nan max_dist = 0x10 } }"}},
         1,
         0,
         [] {
             // 1e999 can't be held by a float, so the field isn't written and the default of -1
             // stays.
             EXPECT_EQ(BossStateDefTable[CHEF][0].mMinTime, -1.0f);
             // "nan" is treated as a word and gives 0, which keeps a NaN out of the table. "0x10"
             // gives 0 as well, because hexadecimal isn't understood and the number ends at the x.
             EXPECT_EQ(BossStateDefTable[CHEF][0].mMaxTime, 0.0f);
             EXPECT_EQ(BossStateDefTable[CHEF][0].mMaxDist, 0.0f);
             EXPECT_TRUE(std::isfinite(BossStateDefTable[CHEF][0].mMaxAngle));
         },
         "the value \"1e999\" of \"min_time\" is beyond the float range; the field is kept"},
        {"a huge angle is reduced without looping",
         {{"boss_chef.txt", "bossdef boss_chef { statedef Idle { max_angle = 1e30 } locodef { turn_angle = -1e30 } }"}},
         1,
         0,
         [] {
             // Taking off 2 PI at a time would never finish here: neighbouring floats near 1e30
             // lie so far apart that the subtraction leaves the value unchanged. The small margin
             // allows for rounding in the reduction.
             EXPECT_LE(std::fabs(BossStateDefTable[CHEF][0].mMaxAngle), PI + 1e-6f);
             const float turn = gBossLocoDefs[CHEF].mDefs[0].mTurnAngle;
             EXPECT_TRUE(turn >= 0.0f && turn < 2.0f * PI + 1e-6f) << turn;
         }},
    };
    for (const tLoadCase& c : cases) {
        SCOPED_TRACE(c.mName);
        // The framework has already run SetUp for this test, so each pass first tears that down. A
        // fresh set-up per case is needed because a second load within the same one reads no
        // files.
        TearDown();
        SetUp();
        for (const auto& [name, text] : c.mFiles) Write(name, text);
        const std::string log = Load();
        const tBossDefinitionSummary& summary = GetBossDefinitionSummary();
        EXPECT_EQ(summary.mFilesRead, c.mFilesRead);
        EXPECT_EQ(summary.mFilesRefused, c.mFilesRefused);
        c.mCheck();
        // A null text means the case expects no particular message; the closing summary line is
        // still required of every case, refused files or not.
        if (c.mLogged != nullptr) {
            EXPECT_NE(log.find(c.mLogged), std::string::npos) << log;
        }
        EXPECT_NE(log.find("[BOSS] Boss definitions: "), std::string::npos) << log;
    }
}

TEST_F(BossDefinitionLoad, TheThirtyThirdLocoDefIsRefusedWithOneLogLine) {
    std::string text = "bossdef boss_hangman {\n";
    // The limit of 32 applies to the kind, not to one block: 20 locodefs here and 13 in the next
    // block make 33, so id 31 takes the last place and id 32 is refused.
    for (int32_t i = 0; i < 20; ++i) text += "locodef { id = " + std::to_string(i) + " }\n";
    text += "}\nbossdef boss_hangman {\n";
    for (int32_t i = 20; i < 33; ++i) text += "locodef { id = " + std::to_string(i) + " }\n";
    Write("boss_hangman.txt", text + "}\n");
    const std::string log = Load();
    ASSERT_EQ(gBossLocoDefs[HANGMAN].mCount, NUM_BOSS_LOCODEFS);
    EXPECT_EQ(gBossLocoDefs[HANGMAN].mDefs[31].mId, 31);
    const std::string refusal = "kind boss_hangman already holds 32 locodefs; the locodef is refused";
    const size_t at = log.find(refusal);
    ASSERT_NE(at, std::string::npos) << log;
    // Searching on from just after the first match proves that the refusal was logged once.
    EXPECT_EQ(log.find(refusal, at + 1), std::string::npos) << log;
    EXPECT_NE(log.find("boss_hangman.txt"), std::string::npos);
    EXPECT_EQ(GetBossDefinitionSummary().mLocoDefsKept, 32);
}

TEST_F(BossDefinitionLoad, OnlyTheFirstLoadReadsTheFiles) {
    Write("boss_chef.txt", "bossdef boss_chef { statedef Idle { min_time = 4 } }");
    Load();
    // The file now says 7, but the second load must neither take it nor log anything, so the table
    // keeps the 4 of the first load.
    Write("boss_chef.txt", "bossdef boss_chef { statedef Idle { min_time = 7 } }");
    const std::string second = Load();
    EXPECT_EQ(BossStateDefTable[CHEF][0].mMinTime, 4.0f);
    EXPECT_EQ(second.find("[BOSS]"), std::string::npos) << second;
}

TEST_F(BossDefinitionLoad, WithLoggingSilencedTheLoaderSaysNothing) {
    Write("boss_chef.txt", "bossdef boss_nobody { }");
    // The logging switch is global, so it is saved here and put back before the checks, where a
    // failure can no longer leave later tests silent.
    const uint8_t savedFinal = gFinal;
    gFinal = 1;
    std::string log = Load();
    testing::internal::CaptureStdout();
    // The parser is called directly as well as through the loader. Silence covers only the log:
    // the refusal must still come back as false.
    const bool refused = ParseBossDefinitionText("bossdef boss_nobody { }", "x.txt");
    log += testing::internal::GetCapturedStdout();
    gFinal = savedFinal;
    EXPECT_FALSE(refused);
    EXPECT_EQ(log.find("[BOSS]"), std::string::npos) << log;
}

// One tuning line and the value it should leave behind. The value is fetched by a function because
// it can be read only after the load, and as a double so that integer and float tunings fit one
// table. For a refused value, mExpected is the tuning's default.
struct tTuningCheckCase {
    const char* mName;
    const char* mText;
    std::function<double()> mValue;
    double mExpected;
    bool mRefused;
};

TEST_F(BossDefinitionLoad, TuningValuesThatBreakTheirChecksKeepTheirDefaults) {
    // The cases sit on both sides of each limit where they can: a shot_count of 1 is refused and 2
    // is taken; 0 cable segments are refused and 256 are taken. A count too large for its integer
    // saturates instead of wrapping, so -99999999999 stays negative and is refused.
    const tTuningCheckCase cases[] = {
        {"a noose speed of 0 would divide by zero", "bossdef boss_hangman { hangman_noose_speed = 0 }",
         [] { return gHangmanBossTuning.mHangmanNooseSpeed; }, 40.0, true},
        {"a negative noose speed", "bossdef boss_hangman { hangman_noose_speed = -3.5 }",
         [] { return gHangmanBossTuning.mHangmanNooseSpeed; }, 40.0, true},
        {"a positive noose speed is taken", "bossdef boss_hangman { hangman_noose_speed = 55 }",
         [] { return gHangmanBossTuning.mHangmanNooseSpeed; }, 55.0, false},
        {"the bomber divides by shot_count less one", "bossdef boss_magician1 { shot_count = 1 }",
         [] { return gMagicianOneBossTuning.mShotCount; }, 6.0, true},
        {"two shots are enough", "bossdef boss_magician1 { shot_count = 2 }",
         [] { return gMagicianOneBossTuning.mShotCount; }, 2.0, false},
        {"a jump threshold of 0", "bossdef boss_mascot { MASCOT_JUMP_TARGET_DISTANCE_THRESHOLD = 0 }",
         [] { return gMascotBossTuning.mMascotJumpTargetDistanceThreshold; }, 50.0, true},
        {"a negative jump distance threshold", "bossdef boss_mascot { MASCOT_JUMP_DISTANCE_THRESHOLD = -5 }",
         [] { return gMascotBossTuning.mMascotJumpDistanceThreshold; }, 50.0, true},
        {"a fireworks lead time of 0", "bossdef boss_diva { DIVA_FIREWORKS_BUTTON_LEAD_TIME = 0 }",
         [] { return gDivaBossTuning.mDivaFireworksButtonLeadTime; }, tDivaBossTuning{}.mDivaFireworksButtonLeadTime,
         true},
        {"a negative gesture window", "bossdef boss_diva { DIVA_WIRE_GESTURE_WINDOW_LENGTH = -1 }",
         [] { return gDivaBossTuning.mDivaWireGestureWindowLength; }, tDivaBossTuning{}.mDivaWireGestureWindowLength,
         true},
        {"a fireworks start speed of 0", "bossdef boss_diva { DIVA_FIREWORKS_INIT_SPEED = 0 }",
         [] { return gDivaBossTuning.mDivaFireworksInitSpeed; }, tDivaBossTuning{}.mDivaFireworksInitSpeed, true},
        {"a negative fireworks top speed", "bossdef boss_diva { DIVA_FIREWORKS_MAX_SPEED = -2 }",
         [] { return gDivaBossTuning.mDivaFireworksMaxSpeed; }, tDivaBossTuning{}.mDivaFireworksMaxSpeed, true},
        {"a positive fireworks speed is taken", "bossdef boss_diva { DIVA_FIREWORKS_INIT_SPEED = 1.5 }",
         [] { return gDivaBossTuning.mDivaFireworksInitSpeed; }, 1.5, false},
        {"a negative ammo count", "bossdef boss_chef { pan_max_ammo = -1 }", [] { return gChefBossTuning.mPanMaxAmmo; },
         tChefBossTuning{}.mPanMaxAmmo, true},
        {"a count that saturates below", "bossdef boss_kc { rope_segments = -99999999999 }",
         [] { return gKCBossTuning.mRopeSegments; }, tKCBossTuning{}.mRopeSegments, true},
        // A rope's or cable's segment count sizes its chain: past the chain's limit it would overflow the
        // point count or hang the run, and a chain needs a segment.
        {"a cable of 2^31 - 1 segments", "bossdef boss_helicopter { cable_segments = 2147483647 }",
         [] { return gHelicopterBossTuning.mCableSegments; }, 30.0, true},
        {"a cable of 100,000 segments", "bossdef boss_helicopter { cable_segments = 100000 }",
         [] { return gHelicopterBossTuning.mCableSegments; }, 30.0, true},
        {"a cable of no segment", "bossdef boss_helicopter { cable_segments = 0 }",
         [] { return gHelicopterBossTuning.mCableSegments; }, 30.0, true},
        {"a cable at the chain's limit is taken", "bossdef boss_helicopter { cable_segments = 256 }",
         [] { return gHelicopterBossTuning.mCableSegments; }, 256.0, false},
        {"a rope of 2^31 - 1 segments", "bossdef boss_kc { rope_segments = 2147483647 }",
         [] { return gKCBossTuning.mRopeSegments; }, tKCBossTuning{}.mRopeSegments, true},
        {"a count of 0 is a count", "bossdef boss_militia { clearout_shot_count = 0 }",
         [] { return gMilitiaBossTuning.mClearoutShotCount; }, 0.0, false},
        {"the militia's first clearout_hit_limit is checked, the unreachable second keeps 1",
         "bossdef boss_militia { clearout_hit_limit = -4 }", [] { return gMilitiaBossTuning.mClearoutHitLimit; },
         tMilitiaBossTuning{}.mClearoutHitLimit, true},
        {"a value not checked keeps what the file says", "bossdef boss_militia { debug_jump = -7 }",
         [] { return gMilitiaBossTuning.mDebugJump; }, -7.0, false},
    };
    for (const tTuningCheckCase& c : cases) {
        SCOPED_TRACE(c.mName);
        TearDown();
        SetUp();
        // The texts name various kinds, yet one file name serves them all, because the kind comes
        // from the text.
        Write("boss_chef.txt", c.mText);
        const std::string log = Load();
        EXPECT_EQ(c.mValue(), c.mExpected);
        // Each text sets a single tuning value, so the count can only be 1 or 0, and the log
        // speaks of a default exactly when the value was refused.
        EXPECT_EQ(GetBossDefinitionSummary().mTuningValuesRefused, c.mRefused ? 1 : 0);
        EXPECT_EQ(log.find("its default") != std::string::npos, c.mRefused) << log;
    }
    EXPECT_EQ(gMilitiaBossTuning.mClearoutHitLimit2, 1);
}

TEST(BossTuningChecks, EveryCheckNamesANumericEntryWhoseDefaultHoldsItsRule) {
    ResetBossTuningToDefaults();
    int32_t count = 0;
    const tBossTuningCheck* checks = GetBossTuningChecks(&count);
    ASSERT_GT(count, 0);
    for (int32_t i = 0; i < count; ++i) {
        // A check finds its tuning entry by key, so a misspelt or renamed key would give null
        // here.
        EXPECT_NE(FindBossTuningCheckEntry(checks[i]), nullptr) << checks[i].mKey;
    }
    testing::internal::CaptureStdout();
    // The defaults are captured and then checked as they stand. A result of 0 and an empty log
    // mean that no default breaks its own rule, which matters because a refused value falls back
    // to its default.
    EXPECT_EQ(EnforceBossTuningChecks(CaptureBossTuningCheckedValues()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(BossDefinitionText, AMissingBraceOrAStrayCharacterIsSteppedOverNotReported) {
    ResetBossDefinitionsForTest();
    // "Expecting a character" consumes whatever stands there: here the "x".
    EXPECT_TRUE(ParseBossDefinitionText("junk bossdef boss_chef x statedef Idle ( min_time = 5 } }"));
    // The "(" is consumed in the same way in place of the statedef's brace, and the leading "junk"
    // is skipped, so min_time is still reached.
    EXPECT_EQ(BossStateDefTable[CHEF][0].mMinTime, 5.0f);
    // Nothing past the terminator: a lone quote or keyword at the end stops cleanly.
    EXPECT_FALSE(ParseBossDefinitionText("bossdef"));
    // Running out of text inside a bossdef's body is accepted, whereas a bossdef without a kind
    // name or a locodef without its closing brace is refused.
    EXPECT_TRUE(ParseBossDefinitionText("bossdef boss_chef { \"unclosed"));
    EXPECT_FALSE(ParseBossDefinitionText("bossdef boss_chef { locodef"));
    ResetBossDefinitionsForTest();
}

TEST(BossDefinitionText, KindsWithoutAParserIgnoreTheirKeyLines) {
    ResetBossDefinitionsForTest();
    EXPECT_TRUE(
        ParseBossDefinitionText("bossdef boss_grell { melee_range = 9 disable = 1 statedef Idle { min_time = 1 } }"
                                "bossdef boss_mechanic { health = 5 }"));
    // Kind 1 has no tuning keys of its own, so melee_range and disable are stepped over, and the
    // statedef after them is still read.
    EXPECT_EQ(BossStateDefTable[1][0].mMinTime, 1.0f);
    // Other kinds do have tunings with these key names, and the ignored lines must not end up in
    // them: health stays 10000, not 5, and the twins' range stays 2, not 9.
    EXPECT_EQ(gArmyBossTuning.mHealth, 10000);
    EXPECT_EQ(gTwinsBossTuning.mMeleeRange, 2.0f);
    ResetBossDefinitionsForTest();
}

}  // namespace

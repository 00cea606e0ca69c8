// The zombie manager's sets, level tuning, seeded picks, pre-posed idles and spawn placer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/timer.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/tests/zombiepools.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/assets/level.h"
#include "source/common/assets/tests/testfamily.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// The order and the doubles matter to the tests. SlowSet and OtherSlowSet share idle 101, so four
// animation sets have three distinct idles; MAIN_MENU is tuned twice so that the later entry can
// win; and Lunge has no animation sets, which gives the picks an empty case.
const char* const ZOMBIE_DEFINITIONS =
    "cZombieAnimSetItem SlowSet { IdleAnimation = 101 }\n"
    "cZombieAnimSetItem FastSet { IdleAnimation = 102 }\n"
    "cZombieAnimSetItem OtherSlowSet { IdleAnimation = 101 }\n"
    "cZombieAnimSetItem QueenSet { IdleAnimation = 103 }\n"
    "cZombieBehaviourItem Shamble { AnimSetNames0 = \"SlowSet\" AnimSetNames1 = \"FastSet\" "
    "AnimSetNames2 = \"OtherSlowSet\" }\n"
    "cZombieBehaviourItem Lunge { }\n"
    "cZombieBehaviourItem GasZombie1 { }\n"
    "cZombieBehaviourItem QueenInfectedZombie { AnimSetNames0 = \"QueenSet\" }\n"
    "cZombieClassItem zombie_fat { BehaviourNames0 = \"Shamble\" ChanceOfBehaviour0 = 30 "
    "BehaviourNames1 = \"Lunge\" ChanceOfBehaviour1 = 70 }\n"
    "cZombieClassItem zombie_cop { BehaviourNames0 = \"Lunge\" ChanceOfBehaviour0 = 100 }\n"
    "cZombieLevelTuningItem MenuTuning { Level = \"MAIN_MENU\" WanderingZombies = 0.25 }\n"
    "cZombieLevelTuningItem LaterMenuTuning { Level = \"MAIN_MENU\" WanderingZombies = 0.5 }\n"
    "cZombieLevelTuningItem ArenaTuning { Level = \"ARENA_MINIGAMES\" WanderingZombies = 0.75 }\n"
    "cZombieLevelTuningItem KcotTuning { Level = \"ARENA_KCOT\" WanderingZombies = 0.8 }\n";

// A scene with its zombie manager over an item forest of the definitions given.
class ZombieSets : public ::testing::Test {
protected:
    // The instance is set before a test loads any sets, and googletest builds a new fixture for
    // each test, so definitions parsed by one test do not reach another. A failed parse in here
    // keeps the test body from running.
    void SetUp() override {
        cItemManager::SetInstance(&mItems);
        Parse(ZOMBIE_DEFINITIONS);
    }
    // The global pointer is cleared while mItems still exists; the members are destroyed after
    // this, and the pointer would otherwise refer to a destroyed manager.
    void TearDown() override { cItemManager::SetInstance(nullptr); }
    // Adds to the definitions already parsed, so a test can call it again for more items. The
    // assertion leaves just this helper: called from a test body, a failed parse is recorded but
    // the body goes on.
    void Parse(const std::string& text) {
        const char* cursor = text.c_str();
        ASSERT_TRUE(mItems.ParseFile(text.c_str(), &cursor, nullptr, 0, "zombiesets_test.txt"));
    }
    // Returns the parsed item itself. The tests compare pointers, so they check that the manager
    // chose this very item and not one with equal values.
    template <typename T>
    T* Find(const char* name) {
        return AsItem<T>(mItems.FindByName(name, nullptr));
    }
    cZombieManager& Zombies() { return *mWorld.Scene().GetZombieManager(); }
    cAIManager& AI() { return *mWorld.Scene().GetAIManager(); }
    // Replaces the second seed, the one the zombie picks depend on, and passes the AI seed back
    // unchanged.
    void SetSeed(uint32_t seed) { AI().SetRandomizerSeeds(AI().GetAIRandomizerSeed(), seed, 0); }

    testfamily::cFamilyFixture mFamily;
    gametest::cGameWorld mWorld;
    cItemManager mItems;
};

// Just two sets have a class in the definitions: zombie_fat belongs to set 0 and zombie_cop to set
// 9.
TEST_F(ZombieSets, TheTableHoldsTheNamedClassesAndSpecialSetsTakeSetZero) {
    Zombies().LoadZombieSets();
    cZombieClassItem* fat = Find<cZombieClassItem>("zombie_fat");
    cZombieClassItem* cop = Find<cZombieClassItem>("zombie_cop");
    ASSERT_NE(fat, nullptr);
    // Counts the classes that were found, not the length of the table, which reaches at least to
    // set 31.
    EXPECT_EQ(Zombies().GetNumZombieSets(), 2);
    struct tCase {
        int32_t mSet;
        cZombieClassItem* mExpected;
    };
    // Sets 32 to 35 are the special ones and answer with the class of set 0. The neighbours 31 and
    // 36, together with -1, mark the limits, where the answer is null and not an out-of-range
    // read.
    const tCase cases[] = {{0, fat},  {9, cop},  {1, nullptr},  {31, nullptr},
                           {32, fat}, {35, fat}, {36, nullptr}, {-1, nullptr}};
    for (const tCase& c : cases) EXPECT_EQ(Zombies().GetZombieSetItem(c.mSet), c.mExpected) << c.mSet;
    EXPECT_TRUE(fat->mBehavioursResolved);
    EXPECT_EQ(Zombies().GetGasZombieBehaviour(), Find<cZombieBehaviourItem>("GasZombie1"));
    cZombieBehaviourItem* queen = Find<cZombieBehaviourItem>("QueenInfectedZombie");
    EXPECT_EQ(Zombies().GetQueenInfectedBehaviour(), queen);
    ASSERT_NE(queen, nullptr);
    // Loading also turns the animation set names of this behaviour into pointers, although no
    // class lists it.
    EXPECT_TRUE(queen->mAnimSetsResolved);
    EXPECT_EQ(queen->GetAnimSet(0, 0), Find<cZombieAnimSetItem>("QueenSet"));
}

TEST_F(ZombieSets, TheLastTuningOfTheLevelWinsAndTheArenaIsTunedByItsMinigame) {
    cLevel* level = AI().GetLevel();
    cMiniGameManager* minigames = AI().GetMiniGameManager();
    ASSERT_NE(level, nullptr);
    ASSERT_NE(minigames, nullptr);
    struct tCase {
        int32_t mLevel;
        // In the arena level, 0 leaves the level's own tuning in force, while a running minigame
        // is matched by its level value: LEVEL_ARENA_KCOT finds the entry with Level "ARENA_KCOT".
        int32_t mMiniGame;
        const char* mExpected;  // null: none matches
        float mWandering;
    };
    // The row without a match comes last on purpose. The same manager still holds the arena's
    // tuning by then, so null and 0.1 show that a load clears the earlier choice instead of
    // keeping it.
    const tCase cases[] = {
        {LEVEL_MAIN_MENU, cMiniGameManager::MINIGAME_NONE, "LaterMenuTuning", 0.5f},
        {LEVEL_ARENA_MINIGAMES, 0, "ArenaTuning", 0.75f},
        {LEVEL_ARENA_MINIGAMES, LEVEL_ARENA_KCOT, "KcotTuning", 0.8f},
        {LEVEL_SAFEHOUSE, cMiniGameManager::MINIGAME_NONE, nullptr, 0.1f},
    };
    for (const tCase& c : cases) {
        // Level and minigame must both be set before LoadZombieSets, which picks the tuning from
        // them; a change made afterwards would not show until the next load.
        ASSERT_TRUE(level->SetLevel(c.mLevel, 1, -1, -1, 0));
        minigames->SetCurrentMiniGame(c.mMiniGame);
        Zombies().LoadZombieSets();
        const cZombieLevelTuningItem* expected = c.mExpected ? Find<cZombieLevelTuningItem>(c.mExpected) : nullptr;
        EXPECT_EQ(Zombies().GetLevelTuning(), expected) << c.mLevel << " " << c.mMiniGame;
        EXPECT_FLOAT_EQ(Zombies().GetWanderingZombies(), c.mWandering);
    }
    // Puts the minigame back to none, since the loop leaves it changed.
    minigames->SetCurrentMiniGame(cMiniGameManager::MINIGAME_NONE);
}

// The test repeats the manager's seeding by hand and compares the picks, so a change to the
// formula or the order of draws shows up as a different behaviour for some index.
TEST_F(ZombieSets, TheBehaviourDrawFollowsTheSeededStreamAndTheWeights) {
    Zombies().LoadZombieSets();
    cZombieBehaviourItem* shamble = Find<cZombieBehaviourItem>("Shamble");
    cZombieBehaviourItem* lunge = Find<cZombieBehaviourItem>("Lunge");
    // The last seed tests the wrap: 0xFFFFFFF0 + 49 becomes 33 in 32 bits. For set 0 and index 1
    // the stream is then seeded with 33 x 11 x 11 = 3993; with seed 0 it is 49 x 121 = 5929.
    const uint32_t seeds[] = {0u, 7u, 0xFFFFFFF0u};
    int32_t firsts = 0;
    int32_t seconds = 0;
    for (uint32_t seed : seeds) {
        SetSeed(seed);
        // Set 33 uses the class of set 0 but enters the seed with its own number, 33 + 11 = 44, so
        // both sets share the weights and not the draws.
        for (int32_t set : {0, 33}) {
            for (int32_t index = 0; index < 200; ++index) {
                // Seed (level seed + 49) x (set + 11)^2 x index, wrapping; weights 30/70 split the draw
                // modulo 100 after 30.
                const uint32_t factor = static_cast<uint32_t>(set) + 11u;
                // The arithmetic is unsigned on purpose: it wraps in a defined way, where signed
                // overflow would be undefined. Index 0 seeds the stream with 0 whatever the level
                // seed is.
                SeedRand(1, (seed + 49u) * factor * factor * static_cast<uint32_t>(index));
                const uint32_t draw = Rand(1) % 100u;
                // A draw of exactly 30 still goes to Shamble, so the values 0 to 30 pick it and 31
                // to 99 pick Lunge.
                cZombieBehaviourItem* expected = draw <= 30u ? shamble : lunge;
                (draw <= 30u ? firsts : seconds)++;
                EXPECT_EQ(Zombies().PickAnimSetItem(index, set), expected) << seed << " " << set << " " << index;
            }
        }
    }
    // Makes sure that both branches were met; if the draws had fallen on one side, the comparisons
    // above would not have tested the weights.
    EXPECT_GT(firsts, 0);
    EXPECT_GT(seconds, 0);
    // The class of set 9 has one behaviour with weight 100, so the draw cannot change the result.
    EXPECT_EQ(Zombies().PickAnimSetItem(5, 9), lunge);
    EXPECT_EQ(Zombies().PickAnimSetItem(5, 1), nullptr);   // no class for the set
    EXPECT_EQ(Zombies().PickAnimSetItem(5, 36), nullptr);  // no such set
}

// The sets are not loaded here, so the pick has to work from the parsed behaviour alone.
TEST_F(ZombieSets, TheAnimationSetIsTheIndexPlusTheSeedModuloTheEntries) {
    cZombieBehaviourItem* shamble = Find<cZombieBehaviourItem>("Shamble");
    cZombieAnimSetItem* entries[] = {Find<cZombieAnimSetItem>("SlowSet"), Find<cZombieAnimSetItem>("FastSet"),
                                     Find<cZombieAnimSetItem>("OtherSlowSet")};
    struct tCase {
        uint32_t mSeed;
        int32_t mIndex;
        int32_t mEntry;
    };
    // 0xFFFFFFFF + 2 wraps to 1.
    const tCase cases[] = {{0u, 0, 0}, {0u, 4, 1}, {5u, 0, 2}, {0xFFFFFFFFu, 2, 1}, {10u, 7000, 2}};
    for (const tCase& c : cases) {
        SetSeed(c.mSeed);
        EXPECT_EQ(Zombies().PickAnimSetEntry(shamble, c.mIndex), entries[c.mEntry]) << c.mSeed << " " << c.mIndex;
    }
    // A behaviour without entries must answer null before the modulo, which would otherwise divide
    // by 0.
    EXPECT_EQ(Zombies().PickAnimSetEntry(Find<cZombieBehaviourItem>("Lunge"), 3), nullptr);
    EXPECT_EQ(Zombies().PickAnimSetEntry(nullptr, 3), nullptr);
}

TEST_F(ZombieSets, ANewZombieTakesItsDrawnBehaviourAndAnimationSetAndAQueenInfectedOneTheQueens) {
    // The seed comes before the first creation because a zombie draws its behaviour and animation
    // set while it is created. The comparison below repeats the picks with the same seed.
    SetSeed(77u);
    Zombies().LoadZombieSets();
    ASSERT_TRUE(testsupport::PrepareZombiePools(Zombies()));
    for (int32_t i = 0; i < 6; ++i) {
        tZombieCreateRequest request;
        request.mPool = cZombieManager::SHARED_POOL;
        request.mSet = 0;
        cZombieInfo* zombie = Zombies().CreateZombie(request);
        ASSERT_NE(zombie, nullptr);
        // The draws go by the index the manager gave the zombie, not by the loop counter, so the
        // expected values can be worked out only after the creation.
        const int32_t index = zombie->GetZombieIndex();
        cZombieBehaviourItem* behaviour = Zombies().PickAnimSetItem(index, 0);
        ASSERT_NE(behaviour, nullptr);
        EXPECT_EQ(zombie->GetBehaviourItem(), behaviour) << index;
        EXPECT_EQ(zombie->GetAnimSetItem(), Zombies().PickAnimSetEntry(behaviour, index)) << index;
    }
    tZombieCreateRequest queen;
    queen.mPool = cZombieManager::SHARED_POOL;
    // Set 9 by itself would give Lunge, which has no animation set. Getting the queen's behaviour
    // and QueenSet therefore shows that the flag takes precedence over the set.
    queen.mSet = 9;
    queen.mFlags = tZombieCreateRequest::FLAG_QUEEN_INFECTED;
    cZombieInfo* infected = Zombies().CreateZombie(queen);
    ASSERT_NE(infected, nullptr);
    EXPECT_EQ(infected->GetBehaviourItem(), Find<cZombieBehaviourItem>("QueenInfectedZombie"));
    EXPECT_EQ(infected->GetAnimSetItem(), Find<cZombieAnimSetItem>("QueenSet"));
}

TEST_F(ZombieSets, SetTypeKeepsTheIndexAndTakesTheTypeRecordByTheGroupRule) {
    Zombies().LoadZombieSets();
    ASSERT_TRUE(testsupport::PrepareZombiePools(Zombies()));
    tZombieCreateRequest request;
    request.mPool = cZombieManager::SHARED_POOL;
    request.mSet = 9;
    cZombieInfo* zombie = Zombies().CreateZombie(request);
    ASSERT_NE(zombie, nullptr);
    cZombieClassItem* fat = Find<cZombieClassItem>("zombie_fat");
    cZombieClassItem* cop = Find<cZombieClassItem>("zombie_cop");
    // Without this check a missing class would make the rows expecting zombie_fat compare null
    // with null and pass.
    ASSERT_NE(fat, nullptr);
    // The creation gives the zombie the record of its set.
    EXPECT_EQ(zombie->GetTypeRecord(), cop);
    struct tCase {
        int32_t mType;
        const cZombieClassItem* mRecord;
    };
    // One zombie goes through the rows in order. Type 1 follows type 9, so the null record there
    // shows that an unknown type clears the old record and does not leave the previous one in
    // place.
    const tCase cases[] = {{0, fat}, {9, cop}, {1, nullptr}, {33, fat}, {35, fat}, {36, nullptr}, {-1, nullptr}};
    for (const tCase& c : cases) {
        zombie->SetType(c.mType);
        // The type is stored exactly as given, also for 33, 36 and -1; the mapping of special sets
        // to set 0 and the range check affect just the record.
        EXPECT_EQ(zombie->mBodyType, c.mType);
        EXPECT_EQ(zombie->GetTypeRecord(), c.mRecord) << c.mType;
    }
    // The manager's 600 bounds records are made with it, each initialised.
    for (int32_t slot : {0, 599}) {
        ASSERT_NE(Zombies().GetBoundsInfo(slot), nullptr);
        EXPECT_EQ(Zombies().GetBoundsInfo(slot)->mInverseCellSize, 2.0f);
        EXPECT_EQ(Zombies().GetBoundsInfo(slot)->mIndex, -1);
    }
    // Slots 0 and 599 are the first and last valid ones; one step outside on either side must give
    // null.
    EXPECT_EQ(Zombies().GetBoundsInfo(600), nullptr);
    EXPECT_EQ(Zombies().GetBoundsInfo(-1), nullptr);
}

// The idles' animations: a fixed length per hash, none for hash 102.
bool ScriptedIdleAnimation(uint32_t hash, tAnimation* out) {
    // Static because the animation handed out keeps a pointer to these bytes, which must stay
    // valid after the function returns.
    static const uint8_t BYTES[4] = {};
    // Refuses before writing anything, so the caller's animation is left as it was.
    if (hash == 102u) return false;
    *out = tAnimation();
    out->mData = BYTES;
    // The length follows from the hash: 101 modulo 7 is 3, which gives 4.5 s, and 103 modulo 7 is
    // 5, which gives 6.5 s. The added 1.5 keeps it above 0, so a time can be taken modulo the
    // length.
    out->mDuration = static_cast<float>(hash % 7u) + 1.5f;
    return true;
}

TEST_F(ZombieSets, EachDistinctIdleIsPosedOnceAtTheSceneTime) {
    // Empties the recorder so that the assertion looked for below must come from this test.
    testsupport::cAssertRecorder::Clear();
    // The sources must be set before the load, which gets the idles' animations from them.
    Zombies().SetIdleSources({ScriptedIdleAnimation, nullptr});
    Zombies().LoadPrePosedIdleAnimations(0);
    const tPrePosedIdleAnimations* idles = Zombies().GetPrePosedIdles();
    ASSERT_NE(idles, nullptr);
    ASSERT_EQ(idles->mCount, 3);  // 101, 102 and 103, in order of first appearance
    const uint32_t hashes[] = {101u, 102u, 103u};
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(idles->mIdles[i].mAnimationHash, hashes[i]);
    for (int32_t kind = 0; kind < 4; ++kind)
        EXPECT_EQ(Zombies().GetDefaultIdlePose(kind)->mAnimationHash, DEFAULT_IDLE_POSE_HASHES[kind]);
    EXPECT_EQ(Zombies().GetDefaultIdlePose(4), nullptr);
    // Animation sets of one idle share its pose and instance.
    const cZombieAnimSetItem* slow = Find<cZombieAnimSetItem>("SlowSet");
    // The animation set points into the manager's own array, not to a copy, so its pointer is good
    // just as long as the idles are loaded.
    EXPECT_EQ(slow->mPrePosedIdle, &idles->mIdles[0]);
    EXPECT_EQ(Find<cZombieAnimSetItem>("OtherSlowSet")->mPrePosedIdle, &idles->mIdles[0]);
    EXPECT_EQ(slow->mPrePosedIdleInstance, idles->mIdles[0].mInstance);
    ASSERT_NE(idles->mIdles[0].mInstance, nullptr);

    // Posing reads the scene's clock, so the time is set first. At 20 s the 4.5 s idle is at 2 s
    // after four full rounds, and the 6.5 s idle at 0.5 s after three.
    mWorld.Scene().SetElapsedSeconds(20.0f);
    Zombies().PosePrePosedIdles();
    // 101 lasts 4.5 s, 103 lasts 6.5 s; 102 has no animation and stays at time 0.
    EXPECT_FLOAT_EQ(idles->mIdles[0].mInstance->mTime, std::fmod(20.0f, 4.5f));
    EXPECT_FLOAT_EQ(idles->mIdles[1].mInstance->mTime, 0.0f);
    EXPECT_FLOAT_EQ(idles->mIdles[2].mInstance->mTime, std::fmod(20.0f, 6.5f));

    // Loading twice is refused; a release lets the sets go.
    Zombies().LoadPrePosedIdleAnimations(0);
    // The refusal is an assertion that the recorder catches, and the call then returns with the
    // first idles untouched.
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("! mPrePosedIdleAnimations"));
    EXPECT_EQ(Zombies().GetPrePosedIdles(), idles);
    Zombies().ReleasePrePosedIdles();
    EXPECT_EQ(Zombies().GetPrePosedIdles(), nullptr);
    // The release must also clear the pointers in the animation sets, which would otherwise refer
    // to the freed poses. The local idles pointer is no longer usable at this point.
    EXPECT_EQ(slow->mPrePosedIdle, nullptr);
}

// The 120 new hashes, 1000 to 1119, differ from each other and from the three of the fixture, so
// 123 distinct idles compete for the places. They are taken in order of appearance: Many10 gets
// one, while Many119 comes too late and stays without a pose.
TEST_F(ZombieSets, NoMoreThanNinetyNineIdlesArePosed) {
    std::string text;
    for (int32_t i = 0; i < 120; ++i)
        text +=
            "cZombieAnimSetItem Many" + std::to_string(i) + " { IdleAnimation = " + std::to_string(1000 + i) + " }\n";
    Parse(text);
    Zombies().LoadPrePosedIdleAnimations(0);
    ASSERT_NE(Zombies().GetPrePosedIdles(), nullptr);
    EXPECT_EQ(Zombies().GetPrePosedIdles()->mCount, cZombieManager::MAX_PRE_POSED_IDLES);
    EXPECT_EQ(Find<cZombieAnimSetItem>("Many119")->mPrePosedIdle, nullptr);
    EXPECT_NE(Find<cZombieAnimSetItem>("Many10")->mPrePosedIdle, nullptr);
}

// ---- The spawn placer over a scripted world: flat ground at y = 0 except a hole and a wall ----

struct tScriptedWorld {
    // Filled by the overlap test in the order of the questions, so the first entry is the box of
    // the first spot tried.
    std::vector<COORD3> mBoxes;   // centres of the boxes asked
    float mWallX = 1000.0f;       // boxes at or beyond x overlap
    float mOpenFromX = -1000.0f;  // and boxes short of this x
    float mHoleMinX = 1000.0f;    // no ground for x from here up to the wall
};
// The world functions given to the placer have no parameter for a context, so they find their
// script through this pointer. They do not check it, so it must be set before a placer is used.
tScriptedWorld* gScripted = nullptr;

// A ray hits the ground if it starts at or above y = 0 and ends at or below it, outside the hole.
// The fraction is the part of the way down to the ground: from y = 3 to y = -1 it is 3 / 4.
bool FlatDownRay(const COORD3& from, const COORD3& to, float* fraction) {
    if (from.x >= gScripted->mHoleMinX || from.y < 0.0f || to.y > 0.0f) return false;
    *fraction = from.y / (from.y - to.y);
    return true;
}
bool WallOverlaps(const COORD3& centre, const COORD3&) {
    gScripted->mBoxes.push_back(centre);
    // The wall begins at mWallX itself, while a box exactly at mOpenFromX is already free. With
    // the default limits of 1000 and -1000, spots near the origin are open.
    return centre.x >= gScripted->mWallX || centre.x < gScripted->mOpenFromX;
}
// The yes-or-no form of the ray above, with the same hole and the same ground, so both of the
// placer's ground questions get matching answers.
bool FlatGroundRay(const COORD3& from, const COORD3& to) {
    return from.x < gScripted->mHoleMinX && from.y >= 0.0f && to.y <= 0.0f;
}

class ZombieSpawnPlacer : public ::testing::Test {
protected:
    void SetUp() override {
        // The script has to be in place before the first search, and TearDown takes it away again
        // before mScript is destroyed.
        gScripted = &mScript;
        mPlacer.SetWorld({FlatDownRay, {WallOverlaps, FlatGroundRay}});
    }
    void TearDown() override { gScripted = nullptr; }
    static float Distance(const COORD3& a, const COORD3& b) {
        const COORD3 d = a - b;
        return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    }
    tScriptedWorld mScript;
    cZombieSpawnPlacer mPlacer;
};

TEST_F(ZombieSpawnPlacer, SpawnsAtOnePointInOneFrameStandApart) {
    std::vector<COORD3> spots;
    // The first argument is the time. Holding it at 3.0 keeps the twelve requests in one frame, in
    // which the placer remembers the spots it has given out.
    for (int32_t i = 0; i < 12; ++i) {
        COORD3 spot;
        ASSERT_TRUE(mPlacer.FindSpawnPosition(3.0f, 2.0f, 1.0f, 4.0f, &spot)) << i;
        spots.push_back(spot);
    }
    // The first lands on the ground below the point, just above it.
    EXPECT_FLOAT_EQ(spots[0].x, 2.0f);
    EXPECT_NEAR(spots[0].y, cZombieSpawnPlacer::GROUND_LIFT, 1e-5f);
    EXPECT_FLOAT_EQ(spots[0].z, 4.0f);
    // Compares each pair once. The small allowance covers rounding in spots that stand exactly one
    // spacing apart.
    for (size_t a = 0; a < spots.size(); ++a)
        for (size_t b = a + 1; b < spots.size(); ++b)
            EXPECT_GE(Distance(spots[a], spots[b]), cZombieSpawnPlacer::SPACING - 1e-4f) << a << " " << b;
    EXPECT_EQ(mPlacer.GetSuccessCount(), 12);
    EXPECT_EQ(mPlacer.GetUsedCount(), 12);
    // The spot test's box stands over the spot, clear of its ground.
    ASSERT_FALSE(mScript.mBoxes.empty());
    EXPECT_NEAR(mScript.mBoxes[0].y, cZombieSpawnPlacer::GROUND_LIFT + cZombieSpawnPlacer::BOX_LIFT, 1e-5f);

    // A new frame forgets the spots given out: the point is free again.
    COORD3 again;
    // Half a second later counts as a new frame, so the original point can be given out again
    // instead of a place further along the spiral.
    ASSERT_TRUE(mPlacer.FindSpawnPosition(3.5f, 2.0f, 1.0f, 4.0f, &again));
    EXPECT_FLOAT_EQ(again.x, 2.0f);
    EXPECT_FLOAT_EQ(again.z, 4.0f);
}

TEST_F(ZombieSpawnPlacer, RefusesWithoutGroundBlockedSpotsAndOutsideTheRegion) {
    struct tCase {
        const char* mName;
        float mWallX;
        float mHoleMinX;
        bool mRegionRefuses;
        bool mFound;
        bool mGround;  // the ground step alone
    };
    const tCase cases[] = {
        {"open ground", 1000.0f, 1000.0f, false, true, true},
        {"no ground below", 1000.0f, -1000.0f, false, false, false},
        {"walls everywhere", -1000.0f, 1000.0f, false, false, true},
        {"the region refuses", 1000.0f, 1000.0f, true, false, true},
    };
    for (const tCase& c : cases) {
        // A new placer for each row, so the failure count starts at 0 and no remembered spot
        // influences the result.
        cZombieSpawnPlacer placer;
        placer.SetWorld({FlatDownRay, {WallOverlaps, FlatGroundRay}});
        mScript.mWallX = c.mWallX;
        mScript.mHoleMinX = c.mHoleMinX;
        // The region test gets its answer through the context pointer, since a lambda used as a
        // plain function cannot capture. The const_cast just fits the untyped pointer; the flag is
        // read and must not be written, as the rows are const.
        tZombieSpawnRegion region{[](const COORD3&, void* refuses) { return !*static_cast<bool*>(refuses); },
                                  const_cast<bool*>(&c.mRegionRefuses)};
        COORD3 spot;
        EXPECT_EQ(placer.FindSpawnPosition(1.0f, 0.0f, 0.5f, 0.0f, &spot, &region), c.mFound) << c.mName;
        EXPECT_EQ(placer.GetFailureCount(), c.mFound ? 0 : 1) << c.mName;
        // Starts at 9 so that the height checked below can come only from FindGround having
        // written its result.
        COORD3 ground(9.0f, 9.0f, 9.0f);
        EXPECT_EQ(placer.FindGround(0.0f, 0.5f, 0.0f, &ground), c.mGround) << c.mName;
        if (c.mGround) {
            EXPECT_NEAR(ground.y, cZombieSpawnPlacer::GROUND_LIFT, 1e-5f) << c.mName;
        }
        // FindGround is used alone here and must leave the counters as the full search left them,
        // also in the row where it finds no ground.
        EXPECT_EQ(placer.GetFailureCount(), c.mFound ? 0 : 1) << "the ground step counts nothing: " << c.mName;
    }
}

TEST_F(ZombieSpawnPlacer, ABlockedSpotMovesAlongTheSpiralAwayFromTheWall) {
    // Boxes short of x = 0.35 overlap: the spot at x = 0.3 is blocked, and so is the spiral's first
    // step (+z); its second step (+x, +z) is free.
    mScript.mOpenFromX = 0.35f;
    COORD3 spot;
    ASSERT_TRUE(mPlacer.FindSpawnPosition(1.0f, 0.3f, 0.0f, 0.0f, &spot));
    EXPECT_FLOAT_EQ(spot.x, 0.575f);
    EXPECT_FLOAT_EQ(spot.z, 0.825f);
    // The spiral goes on from where it stopped for the same point: the next spot is its third step.
    ASSERT_TRUE(mPlacer.FindSpawnPosition(1.0f, 0.3f, 0.0f, 0.0f, &spot));
    EXPECT_GE(Distance(spot, COORD3(0.575f, spot.y, 0.825f)), cZombieSpawnPlacer::SPACING - 1e-4f);
    mScript.mOpenFromX = -1000.0f;
    // And ground that ends: a spot past the edge is not taken.
    mScript.mWallX = 1000.0f;
    // The hole begins 0.2 m beyond the requested x of 5, so the first spot has ground while spiral
    // steps towards +x soon have none. The new time of 2.0 also drops the spots remembered from
    // the first half.
    mScript.mHoleMinX = 5.2f;
    for (int32_t i = 0; i < 6; ++i) {
        ASSERT_TRUE(mPlacer.FindSpawnPosition(2.0f, 5.0f, 0.0f, 0.0f, &spot));
        EXPECT_LT(spot.x, 5.2f + 1e-4f) << i;
    }
}

// The requests share one time and lie on a grid, 100 to a row: number 205 goes to x = 10, z = 4.
// No request needs the spiral, so a refusal must come from the number of stored points.
TEST_F(ZombieSpawnPlacer, AFrameHandsOutAtMostTheStoredPointsAndOneMore) {
    COORD3 spot;
    int32_t found = 0;
    // Points 2 m apart are each free at once.
    for (int32_t i = 0; i < cZombieSpawnPlacer::MAX_USED_POINTS + 3; ++i)
        if (mPlacer.FindSpawnPosition(1.0f, static_cast<float>(i % 100) * 2.0f, 0.5f,
                                      static_cast<float>(i / 100) * 2.0f, &spot))
            ++found;
    // Of the MAX_USED_POINTS + 3 requests, one beyond the stored points still succeeds and the
    // last two are refused, which is what the failure count then shows.
    EXPECT_EQ(found, cZombieSpawnPlacer::MAX_USED_POINTS + 1);
    EXPECT_EQ(mPlacer.GetFailureCount(), 2);
}

TEST_F(ZombieSpawnPlacer, AnIdleRequestAndTheUpdateResetThePlacer) {
    COORD3 spot;
    ASSERT_TRUE(mPlacer.FindSpawnPosition(1.0f, 0.0f, 0.5f, 0.0f, &spot));
    ASSERT_TRUE(mPlacer.FindSpawnPosition(7.0f, 0.0f, 0.5f, 0.0f, &spot));
    // The requests are 6 s apart, so the reset clears the success count before the second one is
    // counted, and the result is 1 instead of 2.
    EXPECT_EQ(mPlacer.GetSuccessCount(), 1);  // more than 5 s later everything starts afresh

    // The manager's update resets its placer once after each of the placer's own resets.
    gametest::cGameWorld world;
    cZombieManager& zombies = *world.Scene().GetZombieManager();
    testsupport::cFinalSwitch finalOff(0);
    // This is the manager's own placer, separate from the fixture's mPlacer, so it needs the
    // scripted functions too. They read the same script as before.
    zombies.GetSpawnPlacer().SetWorld({FlatDownRay, {WallOverlaps, FlatGroundRay}});
    ASSERT_TRUE(zombies.GetSpawnPlacer().FindSpawnPosition(1.0f, 0.0f, 0.5f, 0.0f, &spot));
    zombies.Update(0.016f);
    EXPECT_EQ(zombies.GetSpawnPlacer().GetSuccessCount(), 0);
    EXPECT_TRUE(zombies.GetSpawnPlacer().GetResetFlag());
    // The reset flag is set at this point, so the next update must leave the placer alone and this
    // success must still be counted afterwards.
    ASSERT_TRUE(zombies.GetSpawnPlacer().FindSpawnPosition(1.0f, 0.0f, 0.5f, 0.0f, &spot));
    zombies.Update(0.016f);
    EXPECT_EQ(zombies.GetSpawnPlacer().GetSuccessCount(), 1);
    // Silenced logging keeps the placer as it is.
    zombies.GetSpawnPlacer().SetResetFlag(false);
    testsupport::cFinalSwitch finalOn(1);
    zombies.Update(0.016f);
    EXPECT_EQ(zombies.GetSpawnPlacer().GetSuccessCount(), 1);
}

}  // namespace

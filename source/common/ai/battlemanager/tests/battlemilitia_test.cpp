// The militia battle's spawn rule over a sequence of visits: the front row first, a back-row man only
// once his partner is beaten, each later level only its own man; and the spawn question by name.
#include "source/common/ai/battlemanager/battlemilitia.h"

#include <gtest/gtest.h>

#include "source/common/ai/aimanager.h"
#include "source/common/assets/level.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

TEST(BattleMilitiaTest, TheBackRowComesOnlyAfterItsPartnerIsBeaten) {
    gametest::cGameWorld world;
    cBattleMilitia battle(tBattleRecord{&world.Scene(), "Militia", cBattleMilitia::INDEX, 29});
    auto use = [&](int32_t slot, float health) {
        battle.mBosses[slot].mUsed = true;
        battle.mBosses[slot].mBossKind = 11;
        battle.mBosses[slot].mHealth = health;
    };
    struct tVisit {
        const char* mWhat;
        int32_t mLevelIndex;
        bool mExpected[4];
    };
    bool bytes[4] = {};
    // Nothing registered: the front row, whatever the level.
    const tVisit first[] = {{"first visit", 0, {true, true, false, false}}, {"first, outside", 5, {true, true, false, false}}};
    for (const tVisit& v : first) {
        SCOPED_TRACE(v.mWhat);
        battle.ComputeSpawnBytes(v.mLevelIndex, bytes);
        for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(bytes[k], v.mExpected[k]) << k;
    }
    use(0, 100.0f);
    use(1, 100.0f);
    battle.ComputeSpawnBytes(0, bytes);
    EXPECT_TRUE(bytes[0] && bytes[1] && !bytes[2] && !bytes[3]) << "both standing";
    battle.mBosses[0].mHealth = 0.0f;  // slot 0's man beaten
    const tVisit later[] = {
        {"back in the first level", 0, {false, true, true, false}},
        {"level 1 stages slot 0 only", 1, {false, false, false, false}},
        {"level 2 stages slot 1 only", 2, {false, true, false, false}},
        {"level 3 stages slot 2 only", 3, {false, false, true, false}},
        {"level 4 stages slot 3 only", 4, {false, false, false, false}},
        {"outside the five", 5, {false, false, false, false}},
    };
    for (const tVisit& v : later) {
        SCOPED_TRACE(v.mWhat);
        battle.ComputeSpawnBytes(v.mLevelIndex, bytes);
        for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(bytes[k], v.mExpected[k]) << k;
    }
    battle.mBosses[1].mDead = true;  // slot 1's man beaten too
    battle.ComputeSpawnBytes(0, bytes);
    EXPECT_TRUE(!bytes[0] && !bytes[1] && bytes[2] && bytes[3]);
    battle.ComputeSpawnBytes(4, bytes);
    EXPECT_TRUE(bytes[3] && !bytes[2]);

    // The spawn question in the first level (29): by base name without case, with or without "_t1".
    world.Scene().GetAIManager()->GetLevel()->SetLevel(29, 0, 0, 0, 0);
    battle.mBosses[1].mDead = false;
    battle.mBosses[1].mHealth = 100.0f;
    EXPECT_TRUE(battle.ShouldSpawnBoss("BOSS_MILITIAMEN1")) << "slot 2, its partner beaten";
    EXPECT_FALSE(battle.ShouldSpawnBoss("boss_militiamen2")) << "slot 3, its partner standing";
    EXPECT_FALSE(battle.ShouldSpawnBoss("boss_militiamen3_t1")) << "slot 0, beaten";
    EXPECT_TRUE(battle.ShouldSpawnBoss("boss_militiamen4")) << "slot 1, standing";
    EXPECT_TRUE(battle.ShouldSpawnBoss("boss_militiamen3x")) << "another name";
    EXPECT_EQ(cBattleMilitia::LevelIndexOf(29), 0);
    EXPECT_EQ(cBattleMilitia::LevelIndexOf(33), 4);
    EXPECT_EQ(cBattleMilitia::LevelIndexOf(42), cBattleMilitia::NO_LEVEL);
    EXPECT_TRUE(battle.ShouldSpawnBoss("someone_else"));
    EXPECT_TRUE(battle.ShouldSpawnBoss(nullptr));
    EXPECT_FALSE(battle.IsEnding());
    EXPECT_FLOAT_EQ(battle.GetEndDelay(), 7.0f);
}

}  // namespace

// The postman battle: the preloaded mail bomb is held hidden and the shotgun is not, registration waits
// for both, and with the shot-damage switch off the boss's shots do nothing.
#include "source/common/ai/battlemanager/battlepostman.h"

#include <gtest/gtest.h>

#include "source/common/ai/battlemanager/tests/battlecharacters.h"

#include <cstring>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/tests/factoryscope.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using battletest::cCharacter;

TEST(BattlePostmanTest, TheBombIsHeldHiddenAndShotsDoNothingWhileSwitchedOff) {
    testsupport::tGameObjectFactoryScope factory;
    gametest::cGameWorld world;
    cCharacter definition{"boss_postman"};
    cNPCActor* boss = battletest::SpawnNPC(world, definition, 2, 2);
    ASSERT_NE(boss, nullptr);
    cBattlePostman battle(tBattleRecord{&world.Scene(), "Postman", cBattlePostman::INDEX, 39});
    cDynamicProp* shotgun = world.MakeProp("PostmanShotgun");
    ASSERT_NE(shotgun, nullptr);
    battle.RegisterBosses();
    EXPECT_FALSE(battle.CheckRegistration()) << "the bomb is not there yet";
    cDynamicProp* bomb = world.MakeProp("PreloadPostmanMailbomb");
    ASSERT_NE(bomb, nullptr);
    battle.RegisterBosses();
    EXPECT_TRUE(battle.CheckRegistration());
    EXPECT_EQ(bomb->IsHidden(), 1);
    EXPECT_EQ(shotgun->IsHidden(), 0);

    gametest::cTestActor player(world);
    struct tCase {
        const char* mWhat;
        cGameActor* mAttacker;
        int32_t mType;
        bool mDisabled;
        bool mIgnored;
    };
    const tCase cases[] = {
        {"a shot while switched off", boss, 4, true, true},
        {"a shot while on", boss, 4, false, false},
        {"another blow while off", boss, 2, true, false},
        {"a player's shot while off", &player, 4, true, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        gPostmanBossTuning.mDisableShotDamage = c.mDisabled;
        tHitInfo hit;
        hit.mAttacker = c.mAttacker;
        hit.mVictim = c.mAttacker == boss ? static_cast<cGameActor*>(&player) : boss;
        hit.mAttackType = c.mType;
        hit.mDamage = 15.0f;
        hit.mCausesReaction = true;
        battle.OnHit(hit);
        EXPECT_EQ(hit.mIgnored, c.mIgnored);
        EXPECT_FLOAT_EQ(hit.mDamage, c.mIgnored ? 0.0f : 15.0f);
    }
    gPostmanBossTuning.mDisableShotDamage = false;
}

}  // namespace

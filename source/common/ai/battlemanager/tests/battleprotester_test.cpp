// The protester battle's hit rule: the boss's blows on an active victim while he is in his animation
// state 586 are ignored without a reaction; others pass.
#include "source/common/ai/battlemanager/battleprotester.h"

#include <gtest/gtest.h>

#include "source/common/ai/battlemanager/tests/battlecharacters.h"

#include <cstring>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/tests/factoryscope.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using battletest::cCharacter;

// The first row meets all three conditions (attacker, state, active victim) and each later row
// breaks exactly one, so a failing row names the condition at fault.
TEST(BattleProtesterTest, TheBossesBlowsInState586OnActiveVictimsAreIgnored) {
    testsupport::tGameObjectFactoryScope factory;
    gametest::cGameWorld world;
    cCharacter definition{"boss_protester"};
    cNPCActor* boss = battletest::SpawnNPC(world, definition, 2, 0);
    ASSERT_NE(boss, nullptr);
    // The record must outlive the battle built from it; declared first, it is destroyed after it.
    tBattleRecord record;
    record.mScene = &world.Scene();
    record.mIndex = cBattleProtester::INDEX;
    cBattleProtester battle(record);
    // The boss goes straight into slot 0, as this test never starts the battle or runs a frame of
    // it.
    battle.mBosses[0] = {true, tActorHandle::Of(boss), 13};
    gametest::cTestActor victim(world);
    gametest::cTestActor inactive(world);
    inactive.SetInactive(true);
    gametest::cTestActor player(world);
    struct tCase {
        const char* mWhat;
        cGameActor* mAttacker;
        cGameActor* mVictim;
        int32_t mBossState;
        bool mIgnored;
    };
    const tCase cases[] = {
        {"the boss in 586 on an active victim", boss, &victim, 586, true},
        {"the boss in another state", boss, &victim, 585, false},
        {"the boss in 586 on an inactive victim", boss, &inactive, 586, false},
        {"another attacker", &player, &victim, 586, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // All rows share one boss, so the state is set on each pass; otherwise the second row's
        // 585 would carry into the third.
        boss->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER)->mCurrentState = c.mBossState;
        tHitInfo hit;
        hit.mAttacker = c.mAttacker;
        hit.mVictim = c.mVictim;
        hit.mAttackType = 2;
        // This starts true so that the ignored row shows OnHit clearing it, and the other rows
        // show it left alone.
        hit.mCausesReaction = true;
        battle.OnHit(hit);
        EXPECT_EQ(hit.mIgnored, c.mIgnored);
        EXPECT_EQ(hit.mCausesReaction, !c.mIgnored);
    }
}

}  // namespace

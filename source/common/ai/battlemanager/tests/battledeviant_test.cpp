// The deviant battle's hit rules: bullets only sting the deviant, a grapple blow deals a fixed amount,
// his blows on the survivor are kisses or nothing, his thrown-off blows repeat sooner, and the chainsaw
// takes its item state when it is registered.
#include "source/common/ai/battlemanager/battledeviant.h"

#include <gtest/gtest.h>

#include "source/common/ai/battlemanager/tests/battlecharacters.h"

#include <cstring>

#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/tests/factoryscope.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/tests/gametestworld.h"
#include "library/systemlib/common/hash.h"

namespace {

using battletest::cCharacter;

// Holds one world and the two definitions for the tests below. Each test builds its own battle
// from Record(), so slots and weapons set up in one test don't reach the next.
class BattleDeviantTest : public ::testing::Test {
protected:
    // Starts the actor at 100 health, so a victim spawned here is alive when a hit rule looks at
    // it. A failed spawn comes back as null, which the callers assert on before using the actor.
    cNPCActor* Spawn(cNPCItem& definition, int32_t slot, int32_t controlState) {
        cNPCActor* actor = battletest::SpawnNPC(mWorld, definition, slot, controlState);
        if (actor != nullptr) actor->GetStatusInfo().SetHealth(100.0f);
        return actor;
    }
    // Sets scene, name and index by hand; the record's remaining fields keep their defaults.
    tBattleRecord Record() {
        tBattleRecord record;
        record.mScene = &mWorld.Scene();
        record.mName = "Deviant";
        record.mIndex = cBattleDeviant::INDEX;
        return record;
    }

    // Declared before the world, so it is built first and destroyed last, and covers the world's
    // whole life.
    testsupport::tGameObjectFactoryScope mFactory;
    gametest::cGameWorld mWorld;
    // The spawn request takes the definition's address, so the definitions are fixture members
    // that last through the test body.
    cCharacter mDeviantDefinition{"boss_sexdeviant"};
    cCharacter mSurvivorDefinition{"srv_danni"};
};

TEST_F(BattleDeviantTest, BulletsStingTheDeviantAndHisBlowsOnTheSurvivorAreKisses) {
    cBattleDeviant battle(Record());
    cNPCActor* deviant = Spawn(mDeviantDefinition, 2, 2);
    cNPCActor* survivor = Spawn(mSurvivorDefinition, 3, 0);
    ASSERT_NE(deviant, nullptr);
    ASSERT_NE(survivor, nullptr);
    // The slots are filled directly, without RegisterBosses, so OnHit has both characters to match
    // attacker and victim against.
    battle.mBosses[cBattleDeviant::BOSS_SLOT] = {true, tActorHandle::Of(deviant), 3};
    battle.mBosses[cBattleDeviant::SURVIVOR_SLOT] = {true, tActorHandle::Of(survivor), tBattleBossSlot::KIND_NONE};
    gametest::cTestActor player(mWorld);
    cDynamicProp* thrown = mWorld.MakeProp("Brick");

    struct tCase {
        const char* mWhat;
        cGameActor* mAttacker;
        cGameActor* mVictim;
        int32_t mType;
        float mDamage;
        // Sets both the hit's source prop and its from-object flag.
        bool mFromThrownProp;
        float mExpectedDamage;
        bool mExpectedReaction;
        bool mExpectedBlocked;
    };
    // The bullet rule is a cap: 40 becomes 10, while 4 stays 4. The grapple rule is a fixed
    // amount, so 55 and 2 both become 10. The last two rows swap one party of the pair to show
    // that the kiss rule needs the deviant as attacker and the survivor as victim together.
    const tCase cases[] = {
        {"a heavy bullet on the deviant is capped", &player, deviant, 3, 40.0f, false, 10.0f, false, false},
        {"a light bullet on the deviant keeps its damage", &player, deviant, 3, 4.0f, false, 4.0f, false, false},
        {"a free thrown prop keeps its values", &player, deviant, 3, 40.0f, true, 40.0f, true, false},
        {"a grapple blow deals exactly ten", &player, deviant, 4, 55.0f, false, 10.0f, false, false},
        {"a low grapple blow is raised to ten", &player, deviant, 4, 2.0f, false, 10.0f, false, false},
        {"another type on the deviant passes", &player, deviant, 2, 40.0f, false, 40.0f, true, false},
        {"his kiss on the survivor", deviant, survivor, 13, 30.0f, false, 1.0f, true, true},
        {"his other blow on the survivor", deviant, survivor, 2, 30.0f, false, 0.0f, false, true},
        {"his blow on a player passes", deviant, &player, 2, 30.0f, false, 30.0f, true, false},
        {"a player's blow on the survivor passes", &player, survivor, 13, 30.0f, false, 30.0f, true, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // OnHit edits the hit in place, so each row needs a new one.
        tHitInfo hit;
        hit.mAttacker = c.mAttacker;
        hit.mVictim = c.mVictim;
        hit.mAttackType = c.mType;
        hit.mDamage = c.mDamage;
        // Starts true so that a false afterwards can only come from the battle.
        hit.mCausesReaction = true;
        hit.mSource = c.mFromThrownProp ? thrown : nullptr;
        hit.mFromObject = c.mFromThrownProp;
        battle.OnHit(hit);
        EXPECT_FLOAT_EQ(hit.mDamage, c.mExpectedDamage);
        EXPECT_EQ(hit.mCausesReaction, c.mExpectedReaction);
        EXPECT_EQ(hit.mReactionBlocked, c.mExpectedBlocked);
    }
}

// The boss slots stay empty here. The attackers differ in control state, 2 for the deviant and 0
// for the other, and each later row changes one condition of the first.
TEST_F(BattleDeviantTest, OnlyTheDeviantsThrownOffBlowsOnTheLivingRepeatSooner) {
    cBattleDeviant battle(Record());
    cNPCActor* deviant = Spawn(mDeviantDefinition, 2, 2);
    cNPCActor* other = Spawn(mSurvivorDefinition, 3, 0);
    ASSERT_NE(deviant, nullptr);
    ASSERT_NE(other, nullptr);
    gametest::cTestActor victim(mWorld);
    victim.GetStatusInfo().SetHealth(50.0f);
    gametest::cTestActor dead(mWorld);
    dead.GetStatusInfo().SetHealth(0.0f);
    struct tCase {
        const char* mWhat;
        cGameActor* mAttacker;
        cGameActor* mVictim;
        int32_t mType;
        float mExpected;
    };
    const tCase cases[] = {
        {"thrown off by the deviant", deviant, &victim, 11, 0.15f},
        {"another type", deviant, &victim, 3, 0.5f},
        {"an attacker in another control state", other, &victim, 11, 0.5f},
        {"a dead victim", deviant, &dead, 11, 0.5f},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        tHitInfo hit;
        hit.mAttacker = c.mAttacker;
        hit.mVictim = c.mVictim;
        hit.mAttackType = c.mType;
        // The delay is both input and output, so it restarts at 0.5 for each row; a rule that
        // doesn't apply must leave exactly that value.
        float delay = 0.5f;
        battle.AdjustHitRepeatDelay(&delay, hit);
        EXPECT_FLOAT_EQ(delay, c.mExpected);
    }
}

// The chainsaw takes its item state when the battle registers it, on top of the state bits it has.
TEST_F(BattleDeviantTest, TheChainsawTakesItsItemStateWhenItIsRegistered) {
    cDynamicProp* chainsaw = mWorld.MakeProp(cBattleDeviant::CHAINSAW_NAME);
    ASSERT_NE(chainsaw, nullptr);
    ASSERT_NE(chainsaw->mTransform, nullptr);
    // Clears the low five bits, then sets only the fifth, leaving higher bits alone. Registration
    // must then add 0x0F to 0x10 and give 0x1F; overwriting the bits would give 0x0F and fail the
    // check below.
    chainsaw->mTransform->mFlag2 = (chainsaw->mTransform->mFlag2 & ~0x1Fu) | 0x10u;
    cBattleDeviant battle(Record());
    // Runs after the prop exists and its bits are set, since registration both finds the chainsaw
    // and changes its state.
    battle.RegisterBosses();
    ASSERT_EQ(battle.GetWeapon(cBattleDeviant::WEAPON_CHAINSAW), chainsaw);
    EXPECT_EQ(chainsaw->mTransform->mFlag2 & 0x1Fu, 0x1Fu) << "state 15 with the fifth bit kept";
}

}  // namespace
